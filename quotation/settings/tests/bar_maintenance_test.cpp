// The bar maintenance dialog: the futures series codes, the bar dates in
// words, the upload request, and the dialog's edits of a chart's bars and
// its bar files, driven as a user does on a chart of its own.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/tests/modal_runner.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/settings/BarMaintenance.h"

namespace bar_maintenance_tests {

namespace t = platform::test;
using namespace barmaintenance;

// All four prices are equal, so a test that changes one field can tell it from the rest. The
// amount of 7 is what the dialog shows as 7000.
KLineBar Bar(uint32_t date, int32_t close) {
  KLineBar bar{};
  bar.date = date;
  bar.open = bar.high = bar.low = bar.close = close;
  bar.volume = 100;
  bar.amount = 7;
  return bar;
}

// Keeps the bars in memory and counts the calls to ReplaceBars and Reload, so a test can tell a
// save that did nothing from one that wrote the same bars. It starts on daily bars, period 6, with
// the cursor on the third bar.
class FakeChart : public BarChart {
 public:
  int PeriodKind() const override { return period; }
  int CursorIndex() const override { return cursor; }
  StockUserInfo* Stock() const override { return stock; }
  void SetStock(StockUserInfo* s) override { stock = s; }
  const std::vector<KLineBar>* Bars() const override { return &bars; }
  void ReplaceBars(const std::vector<KLineBar>& b) override {
    bars = b;
    ++replaced;
  }
  void Reload() override { ++reloads; }
  const void* Object() const override { return this; }
  int period = 6, cursor = 2, replaced = 0, reloads = 0;
  StockUserInfo* stock = nullptr;
  std::vector<KLineBar> bars;
};

// Lists the instrument in a market of its bourse (price unit 1).
void ListInstrument(const CodeInfo& code) {
  // The high byte of the type names the bourse, and the kinds up to the instrument's own slot are
  // filled in. For type 0x1101 and slot 1 these are 0x1100 and 0x1101, and the one stock belongs
  // to the second.
  const uint16_t type = static_cast<uint16_t>(code.type);
  auto* record = new CQVBourseInfo(static_cast<short>(type & 0xFF00));
  const int slot = GetKindIndex(static_cast<short>(type));
  record->kindCount = static_cast<short>(slot + 1);
  for (int k = 0; k <= slot; ++k) record->kinds[k].type = static_cast<short>((type & 0xFF00) | k);
  std::vector<StockUserInfo*>* stocks = record->EnsureStockCount(1);
  KindRecord& kind = record->kinds[slot];
  kind.stockCount = 1;
  kind.firstIndex = 0;
  kind.priceUnit = 1;
  (*stocks)[0]->codeInfo = code;
  // The key is taken from the stock's code, so codeInfo has to be set before this.
  record->AddStockKeys((*stocks)[0]->GetCode(), "", "", 0);
  AddBourseInfo(record);
}

std::vector<uint32_t> Dates(const std::vector<KLineBar>& bars) {
  std::vector<uint32_t> dates;
  for (const KLineBar& b : bars) dates.push_back(b.date);
  return dates;
}

// Opens the dialog on a FakeChart with four daily bars and records message boxes as
// "caption|text". The dialog owns the chart, so the chart pointer is good only while the dialog
// lives. holder is the opener's pointer that the dialog clears on closing; the destructor destroys
// the window only if it is still set.
class BarDialog : public ::testing::Test {
 protected:
  BarDialog() {
    // The members are built before this body runs, so the store roots are reset with the temporary
    // program folder already in place.
    store::ResetStoreRoots();
    stock.codeInfo.type = 0x1101;
    memcpy(stock.codeInfo.code, "600000", 6);
    auto fake = std::make_unique<FakeChart>();
    chart = fake.get();
    chart->stock = &stock;
    chart->bars = {Bar(20100104, 1000), Bar(20100105, 1010), Bar(20100106, 1020), Bar(20100107, 1030)};
    t::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, UINT) {
      boxes.push_back(caption + "|" + text);
      return IDOK;
    });
    dialog = new CDayDataUpdate(std::move(fake), nullptr, &holder);
    holder = dialog;
  }
  ~BarDialog() override {
    if (holder) holder->DestroyWindow();
    t::SetMessageBoxHandler(nullptr);
    t::SetModalHandler(nullptr);
    store::ResetStoreRoots();
  }
  std::string Text(int id) { return t::Text(::GetDlgItem(dialog->GetSafeHwnd(), id)); }
  void Type(int id, const char* text) {
    ::SetDlgItemText(dialog->GetSafeHwnd(), id, text);
    // SendMessage returns after the dialog has handled the change, so a test can press a button or
    // read a field right after it.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), (LPARAM)::GetDlgItem(dialog->GetSafeHwnd(), id));
  }
  // A drawn button tells its press, release and double click before its
  // click: only the click may act.
  void Press(int id) {
    const LPARAM button = (LPARAM)::GetDlgItem(dialog->GetSafeHwnd(), id);
    // These messages go straight to the dialog and would arrive even if the button were disabled,
    // so tests check Enabled separately.
    for (WORD notice : {BN_HILITE, BN_UNHILITE, BN_DOUBLECLICKED, BN_CLICKED})
      dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, notice), button);
  }
  bool Enabled(int id) { return ::IsWindowEnabled(::GetDlgItem(dialog->GetSafeHwnd(), id)) != FALSE; }
  // A file dialog answered with `file`, inside a dispatched message; the
  // count of the dialogs shown.
  int WithFile(const CString& file, const std::function<void()>& command) {
    int shown = 0;
    t::SetModalHandler([file, &shown](HWND modal) {
      // Cancelling a second dialog keeps the modal loop from hanging, and the count above 1 still
      // shows that it opened.
      if (++shown > 1) {  // a second one is cancelled
        ::SendMessage(modal, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      ::SetDlgItemText(modal, edt1, file);
      ::SendMessage(modal, WM_COMMAND, IDOK, 0);
    });
    quotetests::RunInHandler([&] {
      command();
      return 0;
    });
    // The handler holds a reference to the local count, so it must be gone before this returns.
    t::SetModalHandler(nullptr);
    return shown;
  }

  TempProgramFolder folder;
  StockUserInfo stock;
  FakeChart* chart = nullptr;
  CWnd* holder = nullptr;
  CDayDataUpdate* dialog = nullptr;
  std::vector<std::string> boxes;
};

}  // namespace bar_maintenance_tests

using namespace bar_maintenance_tests;

// The code table pairs near alike inputs: A1005 and A0905 end in the same two digits but give A05A
// and A05, and au0906 has the shape of cu0905 but is refused for its type. A code of digits alone
// is refused too.
TEST(BarMaintenanceRules, SeriesCodesDatesInWordsAndTheUploadRequest) {
  const struct {
    uint16_t type;
    const char* code;
    bool rewritten;
    const char* series;
  } codes[] = {
      {0x4200, "cu0905", true, "cu05"}, {0x4100, "A1005", true, "A05A"}, {0x4100, "A0905", true, "A05"},
      {0x4300, "SR005", true, "SR05A"}, {0x4300, "CF905", true, "CF05"}, {0x4600, "AB1234", true, "AB34"},
      {0x4100, "1005", false, ""},      {0x4401, "au0906", false, ""},   {0x1101, "600000", false, ""},
  };
  for (const auto& c : codes) {
    CodeInfo code{}, out{};
    code.type = static_cast<short>(c.type);
    // The code field holds six characters with no room for a closing zero, as AB1234 shows, so
    // copying and reading back are both bounded by 6.
    memcpy(code.code, c.code, std::min<size_t>(6, strlen(c.code)));
    EXPECT_EQ(c.rewritten, ContractSeriesCode(code, out)) << c.code;
    if (c.rewritten) {
      EXPECT_EQ(std::string(c.series), std::string(out.code, strnlen(out.code, 6))) << c.code;
      EXPECT_EQ(code.type, out.type);
    }
  }
  // Minute dates count years from 1990: 2012311500 splits into 20, 12, 31, 15 and 00, which gives
  // 2010, and 501020931 starts with 5, which gives 1995. Daily dates carry the full year, and
  // period 3 gives no text.
  EXPECT_EQ("2010年12月31日-15:00", std::string(FormatBarDate(2012311500u, 2)));
  EXPECT_EQ("1995年01月02日-09:31", std::string(FormatBarDate(501020931u, 1)));
  EXPECT_EQ("2010年12月31日", std::string(FormatBarDate(20101231u, 6)));
  EXPECT_EQ("", std::string(FormatBarDate(20101231u, 3)));

  CodeInfo code{};
  code.type = 0x1101;
  memcpy(code.code, "600000", 6);
  const std::vector<uint8_t> upload = BuildUpload(code, 16, {Bar(1, 1), Bar(2, 2), Bar(3, 3)});
  // The bars start at byte 40 and take 40 bytes each, so the third starts at 120 and ends at 160,
  // with four bytes after it. The length stored at byte 4 is 140, which is 24 less than the whole.
  ASSERT_EQ(164u, upload.size());
  // Both helpers read the low byte first, whatever the byte order of the machine.
  auto u16 = [&](size_t at) { return upload[at] | upload[at + 1] << 8; };
  auto u32 = [&](size_t at) { return uint32_t(u16(at) | u16(at + 2) << 16); };
  EXPECT_EQ(0x0C01, u16(0));
  EXPECT_EQ(140u, u32(4));
  EXPECT_EQ(0xFFFF, u16(16));
  EXPECT_EQ(4, u16(18));
  EXPECT_EQ(3, u16(28));
  EXPECT_EQ(16, u16(30));
  EXPECT_EQ(0, memcmp(upload.data() + 32, &code, 8));
  EXPECT_EQ(1u, u32(40));
  EXPECT_EQ(3u, u32(120));
  EXPECT_EQ(0u, u32(148)) << "a written bar's last bytes are zero";
}

// The bar under the chart's cursor is shown; saving without a change does
// nothing; a changed close replaces the bar; an insert at the first bar puts
// the new one first; deleting the last leaves one bar less and the buttons
// off until a bar is shown again.
TEST_F(BarDialog, ShowsTheCursorsBarAndSavesInsertsAndDeletesBars) {
  // Nothing has been chosen yet, so index 2 comes from the fake chart's cursor.
  EXPECT_EQ(2, dialog->ShownIndex());
  EXPECT_EQ("20100106", Text(DateEdit));
  EXPECT_EQ("2010年01月06日", Text(DateWords));
  EXPECT_EQ("7000", Text(AmountEdit)) << "the amount is kept in thousands";
  EXPECT_TRUE(Enabled(SaveButton));
  Press(SaveButton);
  EXPECT_EQ(0, chart->replaced) << "nothing changed";

  Type(CloseEdit, "1234");
  Press(SaveButton);
  ASSERT_EQ(1, chart->replaced);
  ASSERT_EQ(4u, chart->bars.size());
  EXPECT_EQ(20100106u, chart->bars[2].date);
  EXPECT_EQ(1234, chart->bars[2].close) << "the instrument has no price unit of its own";
  EXPECT_EQ(0u, chart->bars[2].mark);
  // A save leaves no bar shown, so the next edit has to start with ShowBar.
  EXPECT_EQ(-1, dialog->ShownIndex());
  EXPECT_FALSE(Enabled(SaveButton));
  EXPECT_EQ("", Text(CloseEdit));

  dialog->ShowBar(0);
  Type(DateEdit, "20100101");
  Type(OpenEdit, "9");
  Press(InsertButton);
  EXPECT_EQ((std::vector<uint32_t>{20100101, 20100104, 20100105, 20100106, 20100107}), Dates(chart->bars));

  // The insert made five bars, so index 4 is the last.
  dialog->ShowBar(4);
  Press(DeleteButton);
  EXPECT_EQ((std::vector<uint32_t>{20100101, 20100104, 20100105, 20100106}), Dates(chart->bars));
  EXPECT_FALSE(Enabled(DeleteButton));
  // Four bars are left, and an index past them shows nothing instead of the nearest bar.
  dialog->ShowBar(9);
  EXPECT_EQ(-1, dialog->ShownIndex()) << "no bar there";
}

// The chart's bars go to a file of 40-byte bars and come back from it; a
// file of another length is refused; other periods are not maintained;
// closing clears the opener's pointer.
TEST_F(BarDialog, SavesTheBarsToAFileLoadsOnlyWholeBarsAndClearsItsOpener) {
  const CString file = folder.Windows("bars.day");
  EXPECT_EQ(1, WithFile(file, [&] { Press(SaveFileButton); })) << "one file dialog, on the click";
  // Four bars of 40 bytes.
  EXPECT_EQ(160, FileSize(folder.Native("bars.day")));
  EXPECT_TRUE(FileExists(folder.Native("修改数据/日线"))) << "the period's folder is made";

  // Emptied so that bars found later can only have come from the file.
  chart->bars.clear();
  WithFile(file, [&] { dialog->LoadFromFile(); });
  EXPECT_EQ((std::vector<std::string>{"提示|无此代码！"}), boxes) << "an instrument the program does not list";
  EXPECT_TRUE(chart->bars.empty());
  // Cleared so that the torn file's message is the only one counted below.
  boxes.clear();
  ListInstrument(stock.codeInfo);
  WithFile(file, [&] { dialog->LoadFromFile(); });
  ASSERT_EQ((std::vector<uint32_t>{20100104, 20100105, 20100106, 20100107}), Dates(chart->bars));
  EXPECT_EQ(1030, chart->bars[3].close);

  // 50 bytes are one whole bar and 10 bytes of another; the load is refused as a whole and the
  // four bars stay.
  WriteFileBytes(folder.Native("torn.day"), std::string(50, '\1'));
  WithFile(folder.Windows("torn.day"), [&] { dialog->LoadFromFile(); });
  EXPECT_EQ((std::vector<std::string>{"提示|无效的文件格式！"}), boxes);
  EXPECT_EQ(4u, chart->bars.size());

  // No file dialog is answered here, so the refusal has to come before one opens. The torn file's
  // message is still boxes[0].
  chart->period = 3;
  dialog->LoadFromFile();
  dialog->SaveToFile();
  ASSERT_EQ(3u, boxes.size());
  EXPECT_EQ("提示|只有一分钟、五分钟、日线才能够装入！", boxes[1]);
  EXPECT_EQ("提示|只有一分钟、五分钟、日线才能够保存，其他周期只是参照产生！", boxes[2]);

  // The close is handled before SendMessage returns, so holder is already null here and the
  // fixture's destructor skips DestroyWindow.
  dialog->SendMessage(WM_CLOSE);
  EXPECT_EQ(nullptr, holder);
}
