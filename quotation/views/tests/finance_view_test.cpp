// The finance chart view off-screen: the request it sends, the answers it
// takes (the last record of each year, only of its own serial), the three
// charts it lays out and draws, and scrolling through the 19 items.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <cstdio>

#include <string>
#include <vector>

#include "platform/idtable.h"
#include "platform/wingdi_record.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/views/FinanceView.h"
#include "quotation/views/PageRecords.h"
// after the window layer
#include "platform/user_test.h"

using namespace finance;

namespace {

class FinanceParent : public CWnd {
 public:
  FinanceParent() { CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 800, 700, nullptr, 0); }
  ~FinanceParent() override { DestroyWindow(); }
};

// The technical-analysis page F2 to F5 go to.
class AnalysisPage : public CViewCutPage {
 public:
  CodeInfo shown{};
  std::vector<UINT> keys;
  int ChangeStock(const StockUserInfo* stock, uint32_t, const std::vector<StockUserInfo*>*) override {
    shown = stock->codeInfo;
    return 1;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN) keys.push_back(static_cast<UINT>(wParam));
    return CViewCutPage::WindowProc(message, wParam, lParam);
  }
};

class FinanceTestView : public CQVGraphicFinanceView {
 public:
  std::vector<FinanceRequest> sent;
  std::vector<CString> tips, helpTips;
  CViewCutPage* analysis = nullptr;
  CViewCutPage* wizardPage = nullptr;
  CString typed;
  CViewCutPage* FunctionKeyPage() override { return analysis; }
  CViewCutPage* WizardKeyPage() override { return wizardPage; }
  CString WizardText() override { return typed; }
  void ShowHelpTip(const CString& id, const CString& text, CPoint) override { helpTips.push_back(id + "|" + text); }
  bool SendFinanceRequest(const FinanceRequest& request) override {
    sent.push_back(request);
    return true;
  }
  void ShowTipAt(const CString& title, const CString& text, CPoint) override { tips.push_back(title + "|" + text); }
};

FinanceRecord Record(int date, float scale) {
  FinanceRecord record{};
  record.date = date;
  for (int n = 0; n < FieldCount; ++n) record.values[n] = scale * (n + 1);
  return record;
}

std::vector<uint8_t> Answer(uint8_t serial, const std::vector<FinanceRecord>& records, int16_t count) {
  std::vector<uint8_t> answer(AnswerRecordsOffset + records.size() * sizeof(FinanceRecord), 0);
  const uint16_t type = AnswerType;
  memcpy(answer.data(), &type, sizeof type);
  answer[2] = serial;
  memcpy(answer.data() + AnswerCountOffset, &count, sizeof count);
  if (!records.empty()) memcpy(answer.data() + AnswerRecordsOffset, records.data(), records.size() * sizeof records[0]);
  return answer;
}

class FinanceViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(view.CreateView(&parent, CRect(0, 0, 600, 660), 1));
    stock.codeInfo.type = 0x1101;
    memcpy(stock.codeInfo.code, "600000", 6);
    strcpy(stock.name, "浦发银行");
  }
  void TearDown() override { view.DestroyWindow(); }
  LRESULT Deliver(std::vector<uint8_t>& answer) {
    quotepackets::CommNotifyData note{};
    note.size = sizeof note;
    note.kind = quotepackets::NotifyReceive;
    note.status = quotepackets::StatusComplete;
    note.data = platform::IdOf(answer.data());
    note.done = static_cast<int32_t>(answer.size());
    const LRESULT taken = view.OnAnswerData(&note);
    platform::ReleaseId(answer.data());
    return taken;
  }
  std::vector<CString> Titles() {
    std::vector<CString> titles;
    for (CQVGraphicFinanceFigure* figure : view.m_figures) titles.push_back(figure->GetTitleText());
    return titles;
  }
  FinanceParent parent;
  FinanceTestView view;
  StockUserInfo stock;
};

TEST(FinanceRecords, SizesTablesAndTheLastRecordOfEachYear) {
  EXPECT_EQ(sizeof(FinanceRecord), 160u);
  EXPECT_EQ(sizeof(FinanceRequest), 28u);
  EXPECT_STREQ(ItemOf(1)->name, "应收款");
  EXPECT_STREQ(ItemOf(39)->unit, "％");
  EXPECT_EQ(ItemOf(0), nullptr);
  EXPECT_EQ(ItemOf(40), nullptr);
  EXPECT_EQ(ItemAtPosition(0), 1);
  EXPECT_EQ(ItemAtPosition(18), 18);
  EXPECT_EQ(ItemAtPosition(19), 0);
  EXPECT_EQ(BarColour(11), BarColour(0));
  const std::vector<FinanceRecord> kept =
      LastOfEachYear({Record(20060630, 1), Record(20061231, 2), Record(20070630, 3)});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].date, 20061231);
  EXPECT_EQ(kept[1].date, 20070630);
  // an answer claiming more records than it carries reads what it carries
  std::vector<uint8_t> answer = Answer(1, {Record(20061231, 1)}, 5);
  EXPECT_EQ(ReadFinanceAnswer(answer.data(), answer.size()).size(), 1u);
  EXPECT_TRUE(ReadFinanceAnswer(answer.data(), 10).empty());
  EXPECT_TRUE(GetViewClass("CQVGraphicFinanceView") || RegisterViewClass(RUNTIME_CLASS(CQVGraphicFinanceView)));
  EXPECT_EQ(GetViewClass("CQVGraphicFinanceView"), RUNTIME_CLASS(CQVGraphicFinanceView));
}

TEST_F(FinanceViewTest, ChoosingAnInstrumentSendsTheFinanceRequest) {
  EXPECT_EQ(view.GetDisplayRequest()->kind, finance::DisplayKind);
  ASSERT_EQ(view.m_figures.size(), 3u);
  EXPECT_FALSE(view.RequestFinanceData());  // no code yet
  EXPECT_TRUE(view.sent.empty());
  view.SetStock(&stock, 1);
  ASSERT_EQ(view.sent.size(), 1u);
  const FinanceRequest& request = view.sent[0];
  EXPECT_EQ(request.type, 2050);
  EXPECT_EQ(request.size, 1);
  EXPECT_EQ(request.option, 0);
  EXPECT_EQ(request.marketClass, 0);
  EXPECT_EQ(request.serial, view.m_requestSerial);
  EXPECT_EQ(platform::Resolve(request.key), static_cast<void*>(&view));
  EXPECT_EQ(memcmp(&request.code, &stock.codeInfo, 8), 0);
  EXPECT_EQ(memcmp(&request.payload, &stock.codeInfo, 8), 0);
  CString caption;
  view.GetWindowText(caption);
  EXPECT_EQ(caption, "浦发银行 600000 - 多股财务图");
  // the figures show the first three items of the display order
  const std::vector<CString> titles = Titles();
  EXPECT_EQ(titles[0].Find("应收款"), 0);
  EXPECT_EQ(titles[1].Find("主营收入"), 0);
  EXPECT_EQ(titles[2].Find("利润总额"), 0);
}

TEST_F(FinanceViewTest, AnAnswerOfItsSerialFillsTheChartsWithTheLastRecordOfEachYear) {
  view.SetStock(&stock, 1);
  const uint8_t serial = view.m_requestSerial;
  const std::vector<FinanceRecord> records = {Record(20060630, 1000), Record(20061231, 2000), Record(20070630, 3000)};
  std::vector<uint8_t> older = Answer(static_cast<uint8_t>(serial - 1), records, 3);
  EXPECT_EQ(Deliver(older), cutpage::NotTaken);
  std::vector<uint8_t> empty = Answer(serial, {}, 0);
  EXPECT_NE(Deliver(empty), 1);
  EXPECT_TRUE(view.m_records.empty());

  std::vector<uint8_t> answer = Answer(serial, records, 3);
  EXPECT_EQ(Deliver(answer), 1);
  ASSERT_EQ(view.m_records.size(), 2u);
  for (CQVGraphicFinanceFigure* figure : view.m_figures) {
    ASSERT_EQ(figure->GetItemCount(), 2);
    EXPECT_EQ(figure->GetItem(0)->date, 20061231);
    EXPECT_EQ(figure->GetItem(1)->date, 20070630);
  }
  // chart 1 shows item 22 (主营收入): value 22 of the record
  EXPECT_DOUBLE_EQ(view.m_figures[1]->GetItem(1)->value, 3000.0 * 22);
  EXPECT_EQ(view.m_figures[1]->GetItem(0)->barColour, BarColour(1));

  // a newer request forgets the records; the old serial's answer is ignored
  view.RequestFinanceData();
  EXPECT_TRUE(view.m_records.empty());
  EXPECT_EQ(Deliver(answer), cutpage::NotTaken);
  EXPECT_TRUE(view.m_records.empty());
}

TEST_F(FinanceViewTest, ScrollingWalksTheNineteenItemsAndStopsAtTheLast) {
  view.SetStock(&stock, 1);
  for (int i = 0; i < 16; ++i) view.SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(view.m_nFirstItem, 16);
  EXPECT_EQ(view.m_scrollBar.GetScrollPos(), 16);
  std::vector<CString> titles = Titles();
  EXPECT_EQ(titles[0].Find("长期投资"), 0);
  EXPECT_EQ(titles[1].Find("流动负债"), 0);
  EXPECT_EQ(titles[2].Find("长期负债"), 0);
  view.SendMessage(WM_KEYDOWN, VK_NEXT, 1);
  EXPECT_EQ(view.m_nFirstItem, 18);
  titles = Titles();
  EXPECT_EQ(titles[0].Find("长期负债"), 0);
  EXPECT_TRUE(titles[1].IsEmpty());  // past the last item
  view.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  view.SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(view.m_nFirstItem, 18);
  view.SendMessage(WM_KEYDOWN, VK_HOME, 1);
  EXPECT_EQ(view.m_nFirstItem, 0);
  view.SendMessage(WM_KEYDOWN, VK_UP, 1);
  EXPECT_EQ(view.m_nFirstItem, 0);
  view.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 9), 0);
  EXPECT_EQ(view.m_nFirstItem, 9);
  EXPECT_EQ(Titles()[0].Find("每股收益"), 0);
  view.SendMessage(WM_KEYDOWN, VK_PRIOR, 1);
  EXPECT_EQ(view.m_nFirstItem, 6);
}

TEST_F(FinanceViewTest, TheWheelPagesAndFunctionKeysShowTheInstrumentInTheAnalysisPage) {
  // an instrument given through the view services is taken as chosen
  view.SetCurrentStock(&stock);
  ASSERT_EQ(view.sent.size(), 1u);
  view.SetCurrentStock(&stock);  // the same one asks nothing again
  EXPECT_EQ(view.sent.size(), 1u);

  view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0);
  MSG message;
  while (::PeekMessage(&message, view.GetSafeHwnd(), WM_VSCROLL, WM_VSCROLL, PM_REMOVE)) ::DispatchMessage(&message);
  EXPECT_EQ(view.m_nFirstItem, 6);  // two notches, two pages down
  view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  while (::PeekMessage(&message, view.GetSafeHwnd(), WM_VSCROLL, WM_VSCROLL, PM_REMOVE)) ::DispatchMessage(&message);
  EXPECT_EQ(view.m_nFirstItem, 3);

  AnalysisPage page;
  ASSERT_TRUE(page.CreateView(&parent, CRect(0, 0, 100, 100), 2));
  view.analysis = &page;
  view.SendMessage(WM_KEYDOWN, VK_F4, 1);
  EXPECT_EQ(memcmp(&page.shown, &stock.codeInfo, sizeof stock.codeInfo), 0);
  ASSERT_EQ(page.keys.size(), 1u);
  EXPECT_EQ(page.keys[0], static_cast<UINT>(VK_F4));
  page.DestroyWindow();
}

TEST_F(FinanceViewTest, DrawingShowsTheHeaderAndThreeChartsUnderIt) {
  CDC dc;
  dc.Attach(PlatformCreateRecordingDC(nullptr));
  HBITMAP bitmap = PlatformCreateBitmap32(600, 660, nullptr);
  HGDIOBJ old = SelectObject(dc.m_hDC, bitmap);
  // without an instrument: no header, no charts laid out
  view.DrawAll(&dc, 0);
  EXPECT_TRUE(PlatformRecordsOf(PlatformTakeRecords(dc.m_hDC), "DrawText").empty());

  view.SetStock(&stock, 1);
  std::vector<uint8_t> answer =
      Answer(view.m_requestSerial, {Record(20051231, 500), Record(20061231, 700), Record(20070630, 900)}, 3);
  ASSERT_EQ(Deliver(answer), 1);
  view.DrawAll(&dc, 0);
  const std::vector<GdiRecord> texts = PlatformRecordsOf(PlatformTakeRecords(dc.m_hDC), "DrawText");
  auto drawn = [&](const std::string& text) {
    for (const GdiRecord& r : texts)
      if (r.text.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(drawn("浦发银行"));
  EXPECT_TRUE(drawn("600000"));
  for (const char* title : {"应收款", "主营收入", "利润总额"}) EXPECT_TRUE(drawn(title)) << title;
  EXPECT_TRUE(drawn("2005"));
  EXPECT_TRUE(drawn("20070630"));
  // the charts lie under the header, one under the other, left of the bar
  const int header = view.GetHeaderHeight();
  RECT previous{0, 0, 0, header};
  for (CQVGraphicFinanceFigure* figure : view.m_figures) {
    RECT rect;
    figure->GetObjectRect(rect);
    EXPECT_GE(rect.top, previous.bottom);
    EXPECT_LE(rect.right, 600 - ScrollBarWidth);
    previous = rect;
  }
  EXPECT_GE(previous.bottom, 600);
  // a tip of the chart under the mouse
  RECT first;
  view.m_figures[0]->GetObjectRect(first);
  view.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(first.left + 5, first.bottom - 40));
  ASSERT_FALSE(view.tips.empty());
  EXPECT_EQ(view.tips.back().Find("财务图示提示|"), 0);
  SelectObject(dc.m_hDC, old);
  DeleteObject(bitmap);
}

// The export: the dialog of option 4 names the file and the format, the
// user confirms, and only the picture format writes the page; another
// format is refused and writes nothing, as a cancelled dialog or a "No" do.
TEST_F(FinanceViewTest, TheExportWritesThePageOnlyAsAPicture) {
  struct ExportView : FinanceTestView {
    CString file;
    int kind = 0, option = 0;
    bool answer = true;
    bool AskExportFile(CString& chosen, int& chosenKind) override {
      option = ExportDialogOption();
      chosen = file;
      chosenKind = kind;
      return answer;
    }
  } exporter;
  ASSERT_TRUE(exporter.CreateView(&parent, CRect(0, 0, 600, 660), 2));
  exporter.SetStock(&stock, 1);
  char folder[] = "/tmp/finance-export-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(folder));
  std::vector<std::string> boxes;
  int reply = IDYES;
  platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    return reply;
  });
  const struct {
    int kind;
    bool dialogOk;
    int reply;
    const char* message;  // the last message box, null for the question only
    bool written;
  } cases[] = {
      {1, true, IDYES, "对不起，不支持此种格式输出！", false},
      {3, true, IDYES, "对不起，不支持此种格式输出！", false},
      {2, false, IDYES, nullptr, false},
      {2, true, IDNO, nullptr, false},
      {2, true, IDYES, nullptr, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string path = std::string(folder) + "/page" + std::to_string(n++) + ".bmp";
    exporter.file = path.c_str();
    exporter.kind = c.kind;
    exporter.answer = c.dialogOk;
    reply = c.reply;
    boxes.clear();
    exporter.ExportData();
    EXPECT_EQ(4, exporter.option);
    if (!c.dialogOk) {
      EXPECT_TRUE(boxes.empty()) << "cancelled: no question";
    } else {
      ASSERT_FALSE(boxes.empty()) << c.kind;
      EXPECT_EQ(std::string("确定输出文件到：") + path + "吗？", boxes[0]);
      if (c.message) EXPECT_EQ(c.message, boxes.back()) << c.kind;
      else EXPECT_EQ(1u, boxes.size()) << c.kind;
    }
    EXPECT_EQ(c.written, access(path.c_str(), F_OK) == 0) << c.kind << " " << c.reply;
  }
  // the written file is there: the question names it as existing
  exporter.file = (std::string(folder) + "/page4.bmp").c_str();
  reply = IDNO;
  boxes.clear();
  exporter.ExportData();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(std::string("文件：") + folder + "/page4.bmp已存在，确定要覆盖吗？", boxes[0]);
  platform::test::SetMessageBoxHandler(nullptr);
  exporter.DestroyWindow();
  std::remove((std::string(folder) + "/page4.bmp").c_str());
  rmdir(folder);
}

}  // namespace

// The keyboard wizard's Enter (repeat count 4096): a typed code of one or
// two characters is looked up by its letters, then by name; a longer text
// takes the wizard's choice; "04" that names nothing is F4; without a page
// in the active frame the key is ignored.
TEST_F(FinanceViewTest, TheKeyboardWizardsEnterShowsTheTypedOrChosenInstrumentOrTurnsIntoAFunctionKey) {
  TempProgramFolder folder;  // its market table goes with it
  auto* market = new CQVBourseInfo(static_cast<short>(0x1100));
  market->kindCount = 2;
  for (int slot = 0; slot < 2; ++slot) market->kinds[slot].type = static_cast<short>(0x1100 | slot);
  market->kinds[1].stockCount = 2;
  std::vector<StockUserInfo*>* stocks = market->EnsureStockCount(2);
  const char* codes[] = {"600000", "600036"};
  const char* letters[] = {"PF", "ZS"};
  const char* names[] = {"浦发", "招商"};
  for (int i = 0; i < 2; ++i) {
    StockUserInfo* entry = (*stocks)[static_cast<size_t>(i)];
    entry->codeInfo.type = 0x1101;
    memcpy(entry->codeInfo.code, codes[i], 6);
    strcpy(entry->name, names[i]);
    market->AddStockKeys(entry->GetCode(), names[i], letters[i], i);
  }
  AddBourseInfo(market);
  AnalysisPage page;
  ASSERT_TRUE(page.CreateView(&parent, CRect(0, 0, 100, 100), 2));
  view.analysis = &page;
  const LPARAM wizard = 4096;
  auto shown = [this] { return view.m_pStock ? std::string(view.m_pStock->GetCode().GetString()) : std::string(); };

  view.typed = "PF";
  view.SendMessage(WM_KEYDOWN, VK_RETURN, wizard);
  EXPECT_TRUE(view.sent.empty()) << "no page in the active frame: ignored";
  view.wizardPage = &view;
  view.SendMessage(WM_KEYDOWN, VK_RETURN, wizard);
  EXPECT_EQ(shown(), "600000");
  ASSERT_EQ(view.sent.size(), 1u);
  EXPECT_EQ(memcmp(view.sent[0].code.code, "600000", 6), 0);
  view.typed = "招商";  // two GBK characters are more than two bytes: the wizard's choice
  CodeInfo chosen{};
  chosen.type = 0x1101;
  memcpy(chosen.code, "600036", 6);
  CopyDragData(&chosen);
  view.SendMessage(WM_KEYDOWN, VK_RETURN, wizard);
  CopyDragData(nullptr);
  EXPECT_EQ(shown(), "600036");
  EXPECT_EQ(view.sent.size(), 2u);
  view.typed = "ZS";
  view.SendMessage(WM_KEYDOWN, VK_F10, wizard);  // F10 looks the typed text up too
  EXPECT_EQ(shown(), "600036");
  EXPECT_EQ(view.sent.size(), 3u);

  view.typed = "04";
  view.SendMessage(WM_KEYDOWN, VK_RETURN, wizard);
  EXPECT_EQ(view.sent.size(), 3u);
  EXPECT_EQ(memcmp(page.shown.code, "600036", 6), 0);
  ASSERT_EQ(page.keys.size(), 1u);
  EXPECT_EQ(page.keys[0], static_cast<UINT>(VK_F4));
  view.typed = "07";  // another number is no function key
  view.SendMessage(WM_KEYDOWN, VK_RETURN, wizard);
  EXPECT_EQ(page.keys.size(), 1u);
  EXPECT_EQ(shown(), "600036");
  page.DestroyWindow();
}

// In context-help mode a click shows the help text of the charts (the
// first one's help id) and ends the mode; out of it a click shows nothing.
TEST_F(FinanceViewTest, AClickInContextHelpModeShowsTheChartsHelpTextAndEndsTheMode) {
  TempProgramFolder folder;
  WriteFileBytes(folder.Native("Setting/HelpID.cfg"), "[其他]\r\nx\r\n[财务图示]\r\n各年财务数据的柱状图\r\n");
  const uint64_t helpMode = 0x10000000;
  uint64_t& flags = GetPublicData()->chartFlags;
  const uint64_t before = flags;
  flags &= ~helpMode;
  view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 100));
  EXPECT_TRUE(view.helpTips.empty());
  flags |= helpMode;
  view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 100));
  ASSERT_EQ(view.helpTips.size(), 1u);
  EXPECT_EQ(view.helpTips[0].Find("[财务图示]|各年财务数据的柱状图"), 0) << view.helpTips[0].GetString();
  EXPECT_EQ(flags & helpMode, 0u);
  flags = before;
}
