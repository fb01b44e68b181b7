// A page's system page names, display switches, market and chart-mode
// messages, print title and printing, linked pages with their requests,
// formula groups, and links that end with a page.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formulary/engine/Expression.h"
#include "quotation/kline/KLineIndicators.h"
#include "quotation/kline/KLineFigure.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/trend/StockTrendPane.h"
#include "formulary/engine/ValueNodes.h"
#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/controls/dialogs/Bars.h"
#include "quotation/controls/dialogs/QVListBox.h"
#include "quotation/controls/palette/ColorPalette.h"
#include "quotation/controls/palette/CutPageBox.h"
#include "quotation/foundation/config/Favorites.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/views/FinanceView.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageLists.h"
#include "quotation/views/TabManagerView.h"
#include "quotation/views/ViewRight.h"

#include "platform/user_test.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_record.h"

using namespace cutpage;

namespace {

CodeInfo Code(uint16_t type, const char* text) {
  CodeInfo code{};
  code.type = static_cast<short>(type);
  SetFixedText(code.code, sizeof code.code, text);
  return code;
}

class SwitchFrame : public CWnd {
 public:
  SwitchFrame() {
    CreateEx(0, AfxRegisterWndClass(0), "黄金页面", WS_POPUP, 0, 0, 800, 600, nullptr, 0);
    RegisterPageFrame(this, &state);
  }
  ~SwitchFrame() override {
    UnregisterPageFrame(this);
    DestroyWindow();
  }
  CPageFrameState state;
};

class SwitchPane : public CQVDrawObj {
 public:
  SwitchPane() : CQVDrawObj(RECT{0, 0, 100, 100}) { Show(1, nullptr); }
  std::vector<UINT> commands;
  int OnCommand(UINT command, CQVView*) override {
    commands.push_back(command);
    return 1;
  }
};

class SwitchPage : public CViewCutPage {
 public:
  std::vector<UINT> marketCommands;
  std::vector<std::pair<WPARAM, int>> paneMessages;  // wParam, first byte of the record
  int reminders = 0;
  int applied = 0;
  uint16_t requestTag = 0;  // non-zero: this page asks a 24-byte request with the tag
  int OnMarketCommand(UINT command) override {
    marketCommands.push_back(command);
    return 1;
  }
  int ShowPanReminder() override { return ++reminders; }
  LRESULT PassToPane(CQVBase*, WPARAM wParam, LPARAM lParam) override {
    paneMessages.emplace_back(wParam, lParam ? *reinterpret_cast<const uint8_t*>(lParam) : -1);
    return 7;
  }
  void ApplyRequest() override { ++applied; }
  uint8_t* MakeAskData(int serial, int16_t* length) override {
    *length = 0;
    if (!requestTag) return nullptr;
    uint8_t* record = new uint8_t[24]();
    memcpy(record, &requestTag, 2);
    *length = 24;
    return record;
  }
};

class RecordingFrame : public CQVBaseMainFrame {
 public:
  void SendRequestPacket(const void* packet, int length, int, int) override {
    const uint8_t* bytes = static_cast<const uint8_t*>(packet);
    sent.emplace_back(bytes, bytes + length);
  }
  std::vector<std::vector<uint8_t>> sent;
};

bool Holds(const std::vector<uint8_t>& packet, uint16_t tag) {
  for (size_t at = 0; at + 24 <= packet.size(); ++at)
    if (packet[at] == (tag & 0xFF) && packet[at + 1] == (tag >> 8) && packet[at + 2] == 0 && packet[at + 3] == 0)
      return true;
  return false;
}

}  // namespace

TEST(SystemPages, NamesByStyleAndMarket) {
  struct Case {
    uint16_t type;  // 0: no instrument
    UINT command;
    uint32_t style;
    const char* name;  // null: no system page
  } cases[] = {
      {0x8100, TechAnalysisCommand, 0x80, "外汇技术"},
      {0x6100, TrendPageCommand, 0x80, "黄金分时"},
      {0x2300, TrendPageCommand, 0x80, "港股指数"},
      {0x6100, TrendPageCommand, 4, "黄金大利市"},
      {0x6100, TrendPageCommand, 2, "黄金分时页"},
      {0x6100, TechAnalysisCommand, 4, "技术分析图"},
      {0x1100 | 1, TechAnalysisCommand, 2, "股票技术页"},
      {0x2100 | 3, TechAnalysisCommand, 2, "股证技术页"},
      {0x2300, TechAnalysisCommand, 2, "港股指数"},
      {0x4100, TrendPageCommand, 0, "期货分时"},
      {0x5100, TrendPageCommand, 2, "期货分时页"},
      {0, TechAnalysisCommand, 0, "期货技术"},
      {0, TrendPageCommand, 4, "股票大利市"},
      {0x6100, 26201, 2, "报价页"},
      {0x6100, 28402, 4, "成交明细图"},
      {0x6100, 30025, 0, "资料"},
      {0x6100, TrendPageCommand, 1, nullptr},
      {0x6100, 26201, 1, nullptr},
      {0x6100, 12345, 0, nullptr},
      {0x1100, TrendPageCommand, 0, nullptr},  // an index code has no system page
  };
  for (const Case& c : cases) {
    CodeInfo code = Code(c.type, "AUTD");
    CString name = "unchanged";
    const bool found = GetSystemPageFileName(c.type ? &code : nullptr, c.command, name, c.style);
    EXPECT_EQ(c.name != nullptr, found) << std::hex << c.type << " " << std::dec << c.command << " " << c.style;
    if (c.name) {
      EXPECT_EQ(CString(c.name), name) << c.command << " " << c.style;
    }
  }
}

TEST(DisplaySwitch, KindsFlagsAndPaneStyles) {
  struct Case {
    UINT command;
    uint32_t flags;
    int32_t kind;
    uint32_t newFlags;
  } cases[] = {
      {30088, 0x00030006, 116, 0x00030071},  // 113 in the low half
      {30087, 0, 116, 112},
      {30093, 0, 116, 118},
      {30035, 6, 114, 6},
      {30049, 0x00010000, 113, 0x00010030},
      {29950, 0, 115, 0x30},
      {30024, 6, 96, 0x36},
  };
  for (const Case& c : cases) {
    const DisplaySwitch result = SwitchedDisplay(Code(0x6100, "AUTD"), c.command, c.flags);
    EXPECT_EQ(c.kind, result.kind) << c.command;
    EXPECT_EQ(c.newFlags, result.flags) << c.command;
  }

  SwitchFrame frame;
  SwitchPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 400, 300), 1));
  SwitchPane pane;
  page.AddObject(&pane);
  page.activePane = &pane;
  StockUserInfo stock;
  stock.codeInfo = Code(0x6100, "AUTD");
  page.displayRequest.kind = 96;
  page.displayRequest.flags = 0x30;
  page.SwitchDisplay(&stock, 29950);
  EXPECT_EQ(115, page.displayRequest.kind);
  EXPECT_TRUE(pane.GetStyle() & MultiDayPaneStyle);
  EXPECT_EQ((std::vector<UINT>{29950}), pane.commands) << "the pane takes the number of days";
  EXPECT_EQ(&page, frame.state.currentPage);

  pane.AddStyle(TickPaneStyle | MultiDayPaneStyle);
  page.SwitchDisplay(&stock, TodayTrendCommand);
  EXPECT_EQ(96, page.displayRequest.kind);
  EXPECT_TRUE(pane.GetStyle() & MultiDayPaneStyle) << "29869 clears only the tick style";
  EXPECT_FALSE(pane.GetStyle() & TickPaneStyle);
  page.SwitchDisplay(&stock, TickChartCommand);
  EXPECT_EQ(113, page.displayRequest.kind);
  EXPECT_TRUE(pane.GetStyle() & TickPaneStyle);
  EXPECT_FALSE(pane.GetStyle() & MultiDayPaneStyle);
  page.SwitchDisplay(&stock, 30088);
  EXPECT_EQ(116, page.displayRequest.kind);
  EXPECT_EQ(113u, page.displayRequest.flags & 0xFFFF);
  // "参数设置..." of the Gann views goes to the pane shown; the display stays
  pane.commands.clear();
  page.SendMessage(WM_COMMAND, 30093, 0);
  EXPECT_EQ(std::vector<UINT>{30093}, pane.commands);
  EXPECT_EQ(116, page.displayRequest.kind);
  EXPECT_EQ(113u, page.displayRequest.flags & 0xFFFF);

  // "000001" without a name is ignored.
  StockUserInfo unnamed;
  unnamed.codeInfo = Code(0x1100, "000001");
  const int applied = page.applied;
  page.SwitchDisplay(&unnamed, 30035);
  EXPECT_EQ(applied, page.applied);
  EXPECT_EQ(116, page.displayRequest.kind);
  page.RemoveAllObjects();
}

TEST(PageMessages, MarketCodesAndThePanSwitch) {
  SwitchFrame frame;
  SwitchPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 400, 300), 1));
  struct Case {
    int code;
    LRESULT command;
  } cases[] = {{1, 26203}, {2, 26204}, {3, 26206}, {4, -1}, {5, 26201}, {6, 26202}, {7, 26205}, {8, -1}, {10, 26221}};
  std::vector<UINT> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(c.command, page.SendMessage(MarketMessage, c.code, 0)) << c.code;
    if (c.command > 0) expected.push_back(static_cast<UINT>(c.command));
  }
  EXPECT_EQ(expected, page.marketCommands);

  SwitchPane pane;
  page.AddObject(&pane);
  page.activePane = &pane;
  EXPECT_EQ(0, page.SendMessage(ChartModeMessage, PanSwitch, 0));
  EXPECT_TRUE(pane.GetStyle() & PanPaneStyle);
  EXPECT_EQ(0, page.SendMessage(ChartModeMessage, PanSwitch, 0));
  EXPECT_FALSE(pane.GetStyle() & PanPaneStyle);
  EXPECT_EQ(1, page.reminders) << "the reminder shows on the way in only";
  ASSERT_EQ(2u, page.paneMessages.size());
  EXPECT_EQ(static_cast<WPARAM>(-1), page.paneMessages[0].first);
  EXPECT_EQ(PanOnStep, page.paneMessages[0].second);
  EXPECT_EQ(PanOffStep, page.paneMessages[1].second);
  page.RemoveAllObjects();
}

TEST(PagePrinting, TitleAndOnePageWithItsFooter) {
  EXPECT_EQ(CString("上证分时走势"), PrintKindText(3, 0x1101, 0));
  EXPECT_EQ(CString("大盘分时走势"), PrintKindText(6, 0x6100, 0));
  EXPECT_EQ(CString("黄金"), PrintKindText(0, 0x6100, 0));

  SwitchFrame frame;
  SwitchPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 400, 300), 1));
  EXPECT_EQ(CString("黄金页面"), page.GetPrintTitle()) << "no instrument: the nearest caption";
  StockUserInfo stock;
  stock.codeInfo = Code(0x1101, "600000");
  page.currentStock = &stock;
  page.pageKind = 3;
  const CString title = page.GetPrintTitle();
  CString expected;
  expected.Format(" %s-%s %s ", static_cast<const char*>(stock.GetName()), "600000", "上证分时走势");
  EXPECT_EQ(expected, title);

  // The page on a recording printer: the title in the header, page 1 of 1.
  HDC recorder = PlatformCreateRecordingDC(nullptr);
  CDC dc;
  dc.Attach(recorder);
  CPrintInfo info;
  page.GetViewDrawRect(info.m_rectDraw);
  page.OnPrint(&dc, &info);
  std::vector<std::string> texts;
  for (const GdiRecord& record : PlatformRecordsOf(PlatformTakeRecords(recorder), "DrawText"))
    texts.push_back(record.text);
  dc.Detach();
  ::DeleteDC(recorder);
  ASSERT_EQ(4u, texts.size());
  EXPECT_EQ(std::string(static_cast<const char*>(title)), texts[0]);
  EXPECT_EQ("第 1 页,共 1 页", texts[2]);
  EXPECT_EQ(1u, info.GetMaxPage());

  // "QEL PRINT ONPRINT" prints on the DC and information it carries; the
  // print window's (0, 0) as it closes prints nothing.
  for (const bool given : {true, false}) {
    HDC target = PlatformCreateRecordingDC(nullptr);
    CDC printed;
    printed.Attach(target);
    CPrintInfo job;
    page.GetViewDrawRect(job.m_rectDraw);
    EXPECT_EQ(0, page.SendMessage(RegisteredMessage(MessageId::PrintOnPrint), given ? WPARAM(&printed) : 0,
                                  given ? LPARAM(&job) : 0));
    EXPECT_EQ(given ? 4u : 0u, PlatformRecordsOf(PlatformTakeRecords(target), "DrawText").size());
    printed.Detach();
    ::DeleteDC(target);
  }

  // A print job on the PDF printer makes a file of one page.
  const std::string pdf = "/tmp/qviews_" + std::to_string(getpid()) + ".pdf";
  HDC printer = ::CreateDC("PDF", nullptr, pdf.c_str(), nullptr);
  ASSERT_TRUE(printer);
  ASSERT_TRUE(page.PrintTo(printer, "page"));
  EXPECT_EQ(1, PlatformPrinterPageCount(printer));
  ::DeleteDC(printer);
  const std::string command = "pdfinfo " + pdf + " 2>/dev/null | grep -c '^Pages: *1$'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  char line[16] = {0};
  fgets(line, sizeof line, pipe);
  pclose(pipe);
  EXPECT_EQ(std::string("1\n"), line);
  remove(pdf.c_str());

  // Without a printer the user is told and nothing is printed.
  static std::string shown;
  shown.clear();
  platform::test::SetModalHandler([&](HWND modal) {
    ::EnumChildWindows(
        modal,
        [](HWND child, LPARAM) -> BOOL {
          shown += platform::test::Text(child);
          return TRUE;
        },
        0);
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  });
  EXPECT_FALSE(page.PrintTo(nullptr, "page"));
  platform::test::SetModalHandler(nullptr);
  EXPECT_NE(std::string::npos, shown.find("指定的打印机不能打开")) << shown;
  page.currentStock = nullptr;
}

TEST(LinkedPages, ARefreshAsksEveryLinkedPageAndThisPageInOneSend) {
  RecordingFrame mainFrame;
  SwitchFrame frame;
  CQVSplitViewBase root;
  ASSERT_TRUE(root.CreateView(&frame, CRect(0, 0, 600, 400), 1));
  ASSERT_EQ(1, root.ResplitPage(TwoColumns));
  ASSERT_EQ(2u, frame.state.pages.size());
  // A requesting page in each unit.
  std::vector<SwitchPage*> pages;
  uint16_t tag = 0x0301;
  for (CViewCutPage* half : {root.m_pFirstPage, root.m_pSecondPage}) {
    auto* page = new SwitchPage;
    page->SetAutoDelete(true);
    ASSERT_TRUE(page->CreateView(half, CRect(0, 0, 100, 100), 1));
    page->requestTag = tag++;
    pages.push_back(page);
  }
  // The pages the units hold are the frame's pages.
  ASSERT_EQ(2, pages[0]->GetPageId());
  ASSERT_EQ(3, pages[1]->GetPageId());
  frame.state.pages = {pages[0], pages[1]};

  StockUserInfo stock;
  stock.codeInfo = Code(0x6100, "AUTD");
  EXPECT_EQ(2, pages[0]->SyncLinkedPages(RefreshChar, &stock, true));
  ASSERT_FALSE(mainFrame.sent.empty());
  const std::vector<uint8_t>& group = mainFrame.sent.back();
  EXPECT_TRUE(Holds(group, 0x0301)) << "the page's own request";
  EXPECT_TRUE(Holds(group, 0x0302)) << "the linked page's request";
  size_t containers = 0;
  for (const auto& packet : mainFrame.sent)
    if (Holds(packet, 0x0301) || Holds(packet, 0x0302)) ++containers;
  EXPECT_EQ(1u, containers) << "one send";

  // Requests only: the linked page keeps its instrument.
  mainFrame.sent.clear();
  pages[1]->displayRequest.code = Code(0x6100, "AGTD");
  EXPECT_EQ(2, pages[0]->SyncLinkedPages(RequestsOnlyChar, &stock, true));
  EXPECT_EQ(CString("AGTD"), FixedText(pages[1]->displayRequest.code.code, 6));
  ASSERT_FALSE(mainFrame.sent.empty());
  EXPECT_TRUE(Holds(mainFrame.sent.back(), 0x0301));
  EXPECT_TRUE(Holds(mainFrame.sent.back(), 0x0302));

  // The frame's refresh (requests only) leaves out a unit the frame does
  // not show (another unit's zoom hides it); a change of instrument asks it.
  root.m_pSecondPage->ShowWindow(SW_HIDE);
  mainFrame.sent.clear();
  EXPECT_EQ(2, pages[0]->SyncLinkedPages(RequestsOnlyChar, &stock, true));
  ASSERT_FALSE(mainFrame.sent.empty());
  EXPECT_TRUE(Holds(mainFrame.sent.back(), 0x0301));
  EXPECT_FALSE(Holds(mainFrame.sent.back(), 0x0302)) << "the hidden unit's page";
  mainFrame.sent.clear();
  EXPECT_EQ(2, pages[0]->SyncLinkedPages(RefreshChar, &stock, true));
  ASSERT_FALSE(mainFrame.sent.empty());
  EXPECT_TRUE(Holds(mainFrame.sent.back(), 0x0302)) << "the hidden page takes the instrument and asks";
  root.m_pSecondPage->ShowWindow(SW_SHOW);

  // A page without a frame propagates nothing.
  SwitchPage alone;
  EXPECT_EQ(0, alone.SyncLinkedPages(RefreshChar, &stock, true));
  frame.state.pages.clear();
}

TEST(LinkedPages, APageThatGoesLeavesNoLinkBehind) {
  SwitchFrame frame;
  SwitchPage chart;
  ASSERT_TRUE(chart.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  {
    SwitchPage panel;
    ASSERT_TRUE(panel.CreateView(&frame, CRect(0, 0, 100, 200), 2));
    chart.LinkPages(&panel);
    EXPECT_EQ(&panel, chart.GetLinkedPage());
    EXPECT_EQ(&chart, panel.GetLinkedPage());
    panel.DestroyWindow();
  }
  EXPECT_EQ(nullptr, chart.GetLinkedPage());
  chart.LinkPages(nullptr);
  EXPECT_EQ(nullptr, chart.GetLinkedPage());
}

TEST(FormulaTabs, GroupsOfATabText) {
  std::vector<FormulaGroup> groups;
  ASSERT_EQ(2, SplitFormulaGroups("A,MACD,KDJ;B,RSI", groups));
  EXPECT_EQ(CString("A"), groups[0].name);
  EXPECT_EQ((std::vector<CString>{"MACD", "KDJ"}), groups[0].formulas);
  EXPECT_EQ(CString("B"), groups[1].name);
  EXPECT_EQ((std::vector<CString>{"RSI"}), groups[1].formulas);
  EXPECT_EQ(0, SplitFormulaGroups("", groups));
  EXPECT_EQ(1, SplitFormulaGroups("C", groups));
  EXPECT_TRUE(groups[0].formulas.empty());
}

namespace {

// A frame that keeps the commands it receives.
class SwitchCommandFrame : public SwitchFrame {
 public:
  std::vector<WPARAM> commands;
  std::vector<WPARAM> dragCodes;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) commands.push_back(wParam);
    if (message == RegisteredMessage(MessageId::CompileDragData)) dragCodes.push_back(wParam);
    return SwitchFrame::WindowProc(message, wParam, lParam);
  }
};

}  // namespace

TEST(FormulaTabs, TabsFromAMenuAndWhatTheyDo) {
  TempProgramFolder folder;
  ::CreateDirectoryA(folder.Windows("Setting"), nullptr);
  ASSERT_TRUE(
      ::WritePrivateProfileStringA(FormulaGroupSection, "分组", "A,MACD,KDJ;B,RSI", GetSettingFilePath("Orionel.ini")));
  SwitchCommandFrame frame;
  SwitchPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 400, 300), 1));
  EXPECT_EQ(-1, page.FillTabsFromMenu(nullptr));
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenu(menu, MF_STRING, 30024, "分时");
  ::AppendMenu(menu, MF_STRING, 28800, "指标^");
  ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenu(menu, MF_STRING, 0xFFFC, "分组");
  ::AppendMenu(menu, MF_STRING, tabstrip::OnlineInfoItem, "品种资料");
  ::AppendMenu(menu, MF_STRING, 0xFFFD, "MACD");
  ASSERT_EQ(1, page.FillTabsFromMenu(menu));
  ::DestroyMenu(menu);
  const PageTabStrip* strip = page.GetTabStrip();
  ASSERT_TRUE(strip);
  struct Expected {
    const char* text;
    int kind;
    uint32_t flags;
  } expected[] = {{"分时", -2, 8203}, {"指标^", -2, 8203 | 0x1000}, {"分组", -4, 8203}, {"MACD", -3, 8203}};
  ASSERT_EQ(4u, strip->tabs.size()) << "no separator, no online information without its lists";
  for (size_t at = 0; at < 4; ++at) {
    EXPECT_EQ(CString(expected[at].text), strip->tabs[at].text);
    EXPECT_EQ(expected[at].kind, strip->tabs[at].kind) << at;
    EXPECT_EQ(expected[at].flags, strip->tabs[at].flags) << at;
  }
  EXPECT_EQ(30024, strip->tabs[0].data);

  // Without an active page frame a tab does nothing.
  SetActivePageFrame(nullptr);
  page.OnTabChanged(0, tabstrip::FromStripCode);
  EXPECT_TRUE(frame.commands.empty());
  SetActivePageFrame(&frame);
  page.OnTabChanged(0, tabstrip::FromStripCode);
  EXPECT_EQ((std::vector<WPARAM>{30024}), frame.commands);
  EXPECT_EQ(&page, frame.state.currentPage);
  page.OnTabChanged(0, -2);
  EXPECT_EQ(1u, frame.commands.size()) << "the strip's own codes are ignored";
  page.OnTabChanged(3, tabstrip::FromStripCode);
  EXPECT_EQ((std::vector<WPARAM>{tabstrip::IndicatorCode}), frame.dragCodes);

  // A group tab selects the last group in the second row and gives the
  // groups to the pane.
  SwitchPane pane;
  page.AddObject(&pane);
  page.activePane = &pane;
  page.ShowTabStrip(tabstrip::ShowFlag)->hasSecondRow = true;
  page.GetTabStrip()->secondRow = {"A", "B"};
  page.OnTabChanged(2, tabstrip::FromStripCode);
  EXPECT_EQ(1, page.GetTabStrip()->secondSelected);
  EXPECT_TRUE(page.GetTabStrip()->secondRowShown);
  ASSERT_EQ(1u, page.paneMessages.size());
  EXPECT_EQ(tabstrip::PaneGroupsCode, page.paneMessages[0].first);

  // Drag notifications: 4111 is ignored, other records reach the pane
  // wrapped as compile data.
  const UINT drag = RegisteredMessage(MessageId::CompileDragData);
  int value = 99;
  EXPECT_EQ(0, page.SendMessage(drag, tabstrip::IgnoredCode, reinterpret_cast<LPARAM>(&value)));
  EXPECT_EQ(7, page.SendMessage(drag, 4100, reinterpret_cast<LPARAM>(&value)));
  ASSERT_EQ(2u, page.paneMessages.size());
  EXPECT_EQ(tabstrip::CompileDataKind, page.paneMessages[1].second);
  SetActivePageFrame(nullptr);
  page.RemoveAllObjects();
}

TEST(PageMenus, MenuIdsByDisplayKind) {
  struct Case {
    int32_t kind;
    int menu;
  } cases[] = {{36, 30863},  {105, 30863}, {96, 30864},  {113, 30864}, {115, 30864}, {130, 30862},
               {137, 30862}, {144, 30862}, {153, 30862}, {272, 30862}, {133, -1},    {0, -1}};
  CViewCutPage page;
  for (const Case& c : cases) {
    page.displayRequest.kind = c.kind;
    EXPECT_EQ(c.menu, page.GetMenuIdByKind()) << c.kind;
  }
}

namespace {

class PanelFrame : public SwitchFrame {
 public:
  struct PanelState : CPageFrameState {
    std::vector<std::pair<bool, int>> calls;
    std::vector<std::pair<int, StockUserInfo*>> rightPanel;
    void ShowSidePanel(bool show, int kind) override { calls.emplace_back(show, kind); }
    void NotifyRightPanel(int kind, StockUserInfo* stock) override { rightPanel.emplace_back(kind, stock); }
  } panels;
  PanelFrame() { RegisterPageFrame(this, &panels); }
};

class TipPage : public SwitchPage {
 public:
  std::vector<CString> tips;
  void ShowDataTip(const CString& title, const CString& text) override { tips.push_back(title + "|" + text); }
};

}  // namespace

TEST(PaneNotices, TheSidePanelSwitchTipsAndPaging) {
  PanelFrame frame;
  TipPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  page.pageKind = 4;
  uint64_t& flags = GetPublicData()->chartFlags;
  const uint64_t saved = flags;
  flags &= ~(SidePanelSwitch | SidePanelAllowed);
  const int32_t sidePanel[2] = {SidePanelSwitchValue, 0};
  EXPECT_EQ(2, page.OnPaneNotify(IndicatorNotify, sidePanel));
  EXPECT_TRUE(flags & SidePanelSwitch);
  EXPECT_TRUE(frame.panels.calls.empty()) << "showing needs the allowing flag";
  EXPECT_EQ(2, page.OnPaneNotify(IndicatorNotify, sidePanel));
  ASSERT_EQ(1u, frame.panels.calls.size()) << "hiding always passes";
  EXPECT_EQ(std::make_pair(false, 4), frame.panels.calls[0]);
  flags |= SidePanelAllowed;
  page.OnPaneNotify(IndicatorNotify, sidePanel);
  ASSERT_EQ(2u, frame.panels.calls.size());
  EXPECT_EQ(std::make_pair(true, 4), frame.panels.calls[1]);
  flags = saved;

  // the panes' tip record, through the view services' command entry
  DataTipInfo empty, full;
  empty.flags = full.flags = 0x1000000;
  empty.title = full.title = "标题";
  full.text = "内容";
  EXPECT_EQ(0, page.OnObjectCommand(DataTipNotify, &empty));
  EXPECT_EQ(0, page.OnObjectCommand(DataTipNotify, nullptr));
  EXPECT_EQ(1, page.OnObjectCommand(DataTipNotify, &full));
  EXPECT_EQ((std::vector<CString>{"标题|内容"}), page.tips);
  EXPECT_EQ(0, page.OnPaneNotify(99999, &full));
  // a command whose argument is a key code, not a record: the key comes to
  // the page as pressed (here taken out of the queue again)
  EXPECT_EQ(1, page.OnObjectCommand(0x100, reinterpret_cast<void*>(static_cast<uintptr_t>(VK_F5))));
  MSG key;
  EXPECT_TRUE(::PeekMessage(&key, page.GetSafeHwnd(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(WPARAM{VK_F5}, key.wParam);

  StockUserInfo a, b, c;
  EXPECT_EQ(nullptr, page.StepStockList(&a, true)) << "no list";
  page.pagingList = {&a, &b, &c};
  page.pagingIndex = 2;
  EXPECT_EQ(&a, page.StepStockList(&c, true));
  EXPECT_EQ(&c, page.StepStockList(&a, false));
  EXPECT_EQ(&b, page.StepStockList(&c, false));
  page.pagingList.clear();
}

// A pane's new stock (the star field's selection) goes to the frame's right
// panel while the page is the frame's current one (or none is), not from
// another page of the frame, and not for no stock.
TEST(PaneNotices, APanesNewStockGoesToTheRightPanelOfTheCurrentPage) {
  PanelFrame frame;
  SwitchPage page, other;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  ASSERT_TRUE(other.CreateView(&frame, CRect(0, 0, 300, 200), 2));
  page.pageKind = 4;
  StockUserInfo stock;
  frame.panels.currentPage = nullptr;
  page.OnStockChanged(&stock);
  page.OnStockChanged(nullptr);
  ASSERT_EQ(1u, frame.panels.rightPanel.size());
  EXPECT_EQ(std::make_pair(4, &stock), frame.panels.rightPanel[0]);
  frame.panels.currentPage = &other;
  page.OnStockChanged(&stock);
  EXPECT_EQ(1u, frame.panels.rightPanel.size()) << "another page is the frame's";
  frame.panels.currentPage = &page;
  page.OnStockChanged(&stock);
  EXPECT_EQ(2u, frame.panels.rightPanel.size());
  frame.panels.currentPage = nullptr;
}

TEST(LinkedPages, ActivatingAPageMovesTheFramesCurrentPage) {
  PanelFrame frame;
  SwitchPage one, two;
  ASSERT_TRUE(one.CreateView(&frame, CRect(0, 0, 100, 100), 1));
  ASSERT_TRUE(two.CreateView(&frame, CRect(0, 0, 100, 100), 2));
  EXPECT_EQ(0, one.ActivatePage(0, nullptr, 0, &one));
  EXPECT_EQ(&one, frame.panels.currentPage);
  EXPECT_EQ(1, one.m_bActive);
  EXPECT_EQ(0, two.ActivatePage(0, nullptr, 0, &two));
  EXPECT_EQ(&two, frame.panels.currentPage);
  EXPECT_EQ(0, one.m_bActive) << "the old page is deactivated";
  EXPECT_EQ(1, two.m_bActive);
  EXPECT_TRUE(frame.panels.calls.empty()) << "no linked page: nothing more";
  two.pageKind = 3;
  two.LinkPages(&one);
  GetPublicData()->chartFlags |= SidePanelAllowed;
  two.ActivatePage(5, nullptr, 0, &two);
  ASSERT_EQ(1u, frame.panels.calls.size());
  EXPECT_EQ(std::make_pair(true, 5), frame.panels.calls[0]) << "a trend page shows the side panel of the type";
  GetPublicData()->chartFlags &= ~SidePanelAllowed;
  // the frame's right panel follows the linked activation and the current
  // page's new instrument, not another page's
  ASSERT_EQ(1u, frame.panels.rightPanel.size());
  EXPECT_EQ(5, frame.panels.rightPanel[0].first);
  StockUserInfo gold;
  gold.codeInfo = Code(0x6101, "AU9999");
  EXPECT_EQ(1, one.ChangeStock(&gold, 0, nullptr));
  EXPECT_EQ(1u, frame.panels.rightPanel.size()) << "the page is not the current one";
  EXPECT_EQ(1, two.ChangeStock(&gold, 0, nullptr));
  ASSERT_EQ(2u, frame.panels.rightPanel.size());
  EXPECT_EQ(std::make_pair(3, &gold), frame.panels.rightPanel[1]);
}

namespace {
// A page whose pane menus note their items (a check after the text) instead
// of being shown.
class SwitchMenuPage : public SwitchPage {
 public:
  std::vector<std::string> items;
  CWnd* owner = nullptr;
  UINT defaultItem = 0;
  UINT TrackPaneMenu(CMenu* popup, CPoint, CWnd* menuOwner) override {
    items.clear();
    owner = menuOwner;
    defaultItem = 0;
    for (int at = 0; at < static_cast<int>(popup->GetMenuItemCount()); ++at)
      if (popup->GetMenuState(at, MF_BYPOSITION) & MF_DEFAULT) defaultItem = popup->GetMenuItemID(at);
    for (int at = 0; at < static_cast<int>(popup->GetMenuItemCount()); ++at) {
      CString text;
      popup->GetMenuString(at, text, MF_BYPOSITION);
      items.push_back(std::string(text) + ((popup->GetMenuState(at, MF_BYPOSITION) & MF_CHECKED) ? "*" : ""));
    }
    return 1;
  }
};
}  // namespace

// The panes' menus: the indicator button's pop-up ends with "选择其他指标...";
// the indicator, bar-style and overlay menus open at the pane's point with
// the page as their owner, the bar-style menu with the K-line's style
// checked; without a point nothing opens.
TEST(PaneNotices, ThePanesMenusOpenWithTheBarStyleChecked) {
  SwitchFrame frame;
  SwitchMenuPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  const int32_t button[2] = {IndicatorMenuValue, 0};
  EXPECT_EQ(2, page.OnObjectCommand(IndicatorNotify, const_cast<int32_t*>(button)));
  ASSERT_FALSE(page.items.empty());
  EXPECT_EQ("选择其他指标...", page.items.back());
  POINT at{40, 30};
  EXPECT_EQ(0, page.OnObjectCommand(IndicatorMenu, nullptr));
  EXPECT_EQ(1, page.OnObjectCommand(IndicatorMenu, &at));
  EXPECT_EQ("复制数据", page.items.front());
  EXPECT_EQ(6u, page.items.size());
  EXPECT_EQ(&page, page.owner);
  EXPECT_EQ(1, page.OnObjectCommand(OverlayMenu, &at));
  EXPECT_EQ("删除叠加", page.items[1]);
  // the K-line's bars drawn as 美国线 (the style is the item's command id)
  StockUserInfo gold;
  gold.codeInfo = Code(0x6100, "AUTD");
  CCutTechAnalysis kline(&page, &gold, 3, 6, 0);
  page.AddObject(&kline);
  page.activePane = &kline;
  auto* bars =
      kline.GetMainFigure() ? dynamic_cast<CTechAnalysisKLine*>(kline.GetMainFigure()->GetIndicator()) : nullptr;
  ASSERT_NE(nullptr, bars);
  bars->SetBarStyle(BarStyle::Ohlc);
  EXPECT_EQ(1, page.OnObjectCommand(BarStyleMenu, &at));
  ASSERT_EQ(8u, page.items.size());
  EXPECT_EQ("美国线*", page.items[2]);
  EXPECT_EQ("Ｋ线图", page.items[0]);
  // each style of the menu marks its own item, and only it; the
  // point-and-figure bars have no item and mark none
  const struct {
    int style;
    int marked;
  } styles[] = {{BarStyle::Candles, 0},
                {BarStyle::CloseLine, 1},
                {BarStyle::Tower, 3},
                {BarStyle::EquiVolume, 4},
                {BarStyle::PointFigure, -1}};
  for (const auto& c : styles) {
    bars->SetBarStyle(c.style);
    page.items.clear();
    EXPECT_EQ(1, page.OnObjectCommand(BarStyleMenu, &at));
    ASSERT_EQ(8u, page.items.size());
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(i == c.marked, page.items[i].back() == '*') << "style " << c.style << ", item " << i;
  }
  page.activePane = nullptr;
  page.RemoveAllObjects();
}

// A K-line figure's value-axis and period menus open with the marks the
// figure asks for and without the items it removes; the value axis's
// commands come back to the page, the periods' go to the main window; a
// record of another menu or none opens nothing.
TEST(PaneNotices, TheKLineFiguresValueAxisAndPeriodMenusOpenWithTheirMarks) {
  SwitchFrame frame;
  SwitchMenuPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  CWinThread* thread = AfxGetThread();
  CWnd* before = thread ? thread->m_pMainWnd : nullptr;
  if (thread) thread->m_pMainWnd = &frame;
  FigureMenuRequest axis;
  axis.menu = FigureMenu::ValueAxis;
  axis.point = POINT{40, 30};
  axis.checked = {28746, 28736};
  axis.removed = {28734};
  EXPECT_EQ(0, page.OnObjectCommand(FigureMenu::ValueAxis, nullptr));
  EXPECT_EQ(0, page.OnObjectCommand(FigureMenu::Periods, &axis)) << "the record of another menu";
  EXPECT_EQ(1, page.OnObjectCommand(FigureMenu::ValueAxis, &axis));
  EXPECT_EQ((std::vector<std::string>{"普通K线", "百分比线", "等比K线", "等分K线", "对数K线*", "黄金分割K线", "",
                                      "坐标翻转*"}),
            page.items);
  EXPECT_EQ(&page, page.owner);
  FigureMenuRequest periods;
  periods.menu = FigureMenu::Periods;
  periods.checked = {29861};
  periods.toMainFrame = true;
  EXPECT_EQ(1, page.OnObjectCommand(FigureMenu::Periods, &periods));
  EXPECT_EQ((std::vector<std::string>{"分时走势\tF5", "分笔图(&0)", "", "1分钟图(&1)", "5分钟图(&5)", "15分钟图(&Q)",
                                      "30分钟图(&3)", "60分钟图(&6)", "180分钟线", "日线图(&D)", "周线图(&W)*",
                                      "月线图(&M)", "多周期图(&K)"}),
            page.items);
  // (a test program without a thread object has no main window: the page)
  EXPECT_EQ(thread ? static_cast<CWnd*>(&frame) : static_cast<CWnd*>(&page), page.owner);
  // a selected line study's menu: its properties the default item, its
  // commands the page's
  FigureMenuRequest study;
  study.menu = FigureMenu::LineStudy;
  study.point = POINT{20, 20};
  EXPECT_EQ(1, page.OnObjectCommand(FigureMenu::LineStudy, &study));
  EXPECT_EQ((std::vector<std::string>{"属性", "删除", "全部删除"}), page.items);
  EXPECT_EQ(30116u, page.defaultItem);
  EXPECT_EQ(&page, page.owner);
  if (thread) thread->m_pMainWnd = before;
}

// The trend's sub-figures (28403-28406): the page's trend pane switches
// and the request carries the sub-figure's code in its low word; a tick
// chart refuses them with a message and changes nothing.
TEST(PaneNotices, TheTrendSubFigureCommandsSwitchThePaneAndTheRequestButNotATickChart) {
  SwitchFrame frame;
  SwitchPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  StockUserInfo gold;
  gold.codeInfo = Code(0x6100, "AUTD");
  CCutStockTrend trend(RECT{0, 0, 300, 200}, &page, &gold, 0x3000);
  page.AddObject(&trend);
  page.activePane = &trend;
  page.displayRequest.flags = 0x20030;
  std::vector<std::string> boxes;
  platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  const struct {
    UINT command;
    uint32_t flags;
    int figure;
  } cases[] = {{28404, 0x20032, '2'}, {28405, 0x20031, '1'}, {28406, 0x20033, '3'}, {28403, 0x20030, -1}};
  for (const auto& c : cases) {
    page.SendMessage(WM_COMMAND, c.command, 0);
    EXPECT_EQ(c.flags, page.displayRequest.flags) << c.command;
    if (c.figure != -1) EXPECT_EQ(c.figure, trend.m_nSubFigure) << c.command;
  }
  EXPECT_TRUE(boxes.empty());
  const int figure = trend.m_nSubFigure;
  trend.AddStyle(TickPaneStyle);
  page.SendMessage(WM_COMMAND, 28404, 0);
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(std::string(TickChartRefusal), boxes[0]);
  EXPECT_EQ(0x20030u, page.displayRequest.flags);
  EXPECT_EQ(figure, trend.m_nSubFigure);
  platform::test::SetMessageBoxHandler(nullptr);
  page.activePane = nullptr;
  page.RemoveAllObjects();
}

// Interval statistics: the trend pane fills the range; on a K-line page the
// full dialog gets the K-line's first bar and whether its period counts in
// days (15 minutes: no; a week: yes; the multi-period by the profile's
// type), on other pages the short dialog.
TEST(PaneNotices, IntervalStatisticsTakeTheDialogOfThePageKind) {
  TempProgramFolder folder;
  CWinApp app("Quotation");
  SwitchFrame frame;
  SwitchPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  StockUserInfo gold;
  gold.codeInfo = Code(0x6100, "AUTD");
  CCutStockTrend trend(RECT{0, 0, 300, 200}, &page, &gold, 0x3000);
  trend.ChangeStockTo(&gold);
  // ten minutes of prices
  ASSERT_GE(trend.m_nCapacity, 10);
  ASSERT_GE(static_cast<int>(trend.m_pPoints.size()), 10);
  for (int i = 0; i < 10; ++i) trend.m_pPoints[i].lPrice = 39000 + i;
  trend.m_nCount = 10;
  // the range lives while the dialog is shown: its count is read there
  std::vector<IntervalStatistics> shown;
  std::vector<int> counts;
  SetStatisticsDialog([&](const IntervalStatistics& statistics) {
    shown.push_back(statistics);
    counts.push_back(statistics.range ? static_cast<const TrendRangeStats*>(statistics.range)->count : -1);
  });
  const struct {
    int pageKind, period, multiType;
    int templateId;
    bool dayBased;
  } cases[] = {{4, 3, 0, FullStatisticsTemplate, false},
               {4, 7, 0, FullStatisticsTemplate, true},
               {5, 9, 0, FullStatisticsTemplate, true},
               {4, 9, 1, FullStatisticsTemplate, false},
               {3, 7, 0, ShortStatisticsTemplate, false}};
  for (const auto& c : cases) {
    CCutTechAnalysis kline(&page, &gold, 3, c.period, 0);
    page.activePane = &kline;
    page.pageKind = c.pageKind;
    AfxGetApp()->WriteProfileInt("多日线天数", "多周期类型", c.multiType);
    shown.clear();
    counts.clear();
    EXPECT_EQ(0, page.OnObjectCommand(RangeStatisticsNotify, &trend));
    ASSERT_EQ(1u, shown.size()) << c.period;
    EXPECT_EQ(c.templateId, shown[0].templateId) << c.period;
    EXPECT_EQ(c.dayBased, shown[0].dayBased) << c.period;
    ASSERT_NE(nullptr, shown[0].range);
    EXPECT_EQ(10, counts[0]);
    page.activePane = nullptr;
  }
  // a pane that refuses the range shows nothing
  trend.m_nCount = 0;
  shown.clear();
  EXPECT_EQ(0, page.OnObjectCommand(RangeStatisticsNotify, &trend));
  EXPECT_TRUE(shown.empty());
  // so does a pane that has no range operation (a K-line pane)
  CCutTechAnalysis kline(&page, &gold, 3, 3, 0);
  EXPECT_EQ(0, page.OnObjectCommand(RangeStatisticsNotify, static_cast<CCutBase*>(&kline)));
  EXPECT_TRUE(shown.empty());
  // a K-line pane with bars has its K-line statistics on a page of any kind
  std::vector<KLineBar> days(40);
  for (size_t i = 0; i < days.size(); ++i) {
    days[i].date = static_cast<uint32_t>(20260101 + i);
    days[i].open = days[i].close = days[i].high = days[i].low = 39000 + static_cast<int32_t>(i);
  }
  CCutTechAnalysis asking(&page, &gold, 3, 6, 0);
  asking.SetRect(RECT{0, 0, 600, 400}, &page);
  asking.SetKLineData(days);
  asking.RecalcLayout(RECT{0, 0, 600, 400}, &page, false);
  page.pageKind = 3;
  EXPECT_EQ(0, page.OnObjectCommand(RangeStatisticsNotify, static_cast<CCutBase*>(&asking)));
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ(FullStatisticsTemplate, shown[0].templateId);
  EXPECT_TRUE(shown[0].dayBased);
  EXPECT_EQ(static_cast<int>(days.size()), shown[0].barCount);
  EXPECT_GT(counts[0], 0);
  AfxGetApp()->WriteProfileInt("多日线天数", "多周期类型", 0);
  SetStatisticsDialog(nullptr);
}

namespace {
// A right-hand panel manager that keeps what it is told.
class PanelManager : public CCutBase, public PanelRolePane {
 public:
  short codeType = 0x1100;
  int panelType = 2, typeChanges = 0;
  const StockUserInfo* stock = nullptr;
  short PanelCodeType() const override { return codeType; }
  void SetPanelCodeType(short type) override { codeType = type; }
  int PanelType() const override { return panelType; }
  void SetPanelType(int type) override {
    panelType = type;
    ++typeChanges;
  }
  const StockUserInfo* PanelStock() const override { return stock; }
  void ShowPanelStock(StockUserInfo* shown) override { stock = shown; }
};
class BarFrame : public PanelFrame {
 public:
  struct BarState : PanelState {
    bool bar = true;
    bool HasRightPanel() override { return bar; }
  } bars;
  BarFrame() { RegisterPageFrame(this, &bars); }
};
}  // namespace

// With a panel manager on the linked page, activating a page keeps the
// panel in step: a new market or another panel type changes it (beside the
// frame's right bar only), a trend page's instrument goes to it unless the
// flag is set, and the answer says whether the panel changed for a trend
// page.
TEST(LinkedPages, ActivatingATrendPageKeepsThePanelManagerInStep) {
  BarFrame frame;
  SwitchPage chart, panelPage;
  ASSERT_TRUE(chart.CreateView(&frame, CRect(0, 0, 100, 100), 1));
  ASSERT_TRUE(panelPage.CreateView(&frame, CRect(0, 0, 100, 100), 2));
  PanelManager manager;
  panelPage.SetRolePane(&manager);
  chart.LinkPages(&panelPage);
  chart.pageKind = 3;
  StockUserInfo gold, silver;
  gold.codeInfo = Code(0x6100, "AUTD");
  silver.codeInfo = Code(0x6100, "AGTD");
  // from market 0x1000 to 0x6000: the new market and the given type
  EXPECT_EQ(1, chart.ActivatePage(3, &gold, 0, &chart));
  EXPECT_EQ(0x6100, manager.codeType);
  EXPECT_EQ(3, manager.panelType);
  EXPECT_EQ(&gold, manager.stock);
  EXPECT_EQ(&chart, frame.bars.currentPage);
  // the same market, type and instrument change nothing
  EXPECT_EQ(0, chart.ActivatePage(3, &gold, 0, &chart));
  EXPECT_EQ(1, manager.typeChanges);
  // another instrument of the market: taken, unless the flag is set
  EXPECT_EQ(0, chart.ActivatePage(3, &silver, 1, &chart));
  EXPECT_EQ(&gold, manager.stock);
  EXPECT_EQ(1, chart.ActivatePage(3, &silver, 0, &chart));
  EXPECT_EQ(&silver, manager.stock);
  // another type without the frame's right bar: a change, but no switch
  frame.bars.bar = false;
  EXPECT_EQ(1, chart.ActivatePage(5, &silver, 1, &chart));
  EXPECT_EQ(3, manager.panelType);
  // a page of no trend kind takes the market but never changes the panel
  frame.bars.bar = true;
  chart.pageKind = 1;
  StockUserInfo share;
  share.codeInfo = Code(0x1100, "600000");
  EXPECT_EQ(0, chart.ActivatePage(5, &share, 0, &chart));
  EXPECT_EQ(0x1100, manager.codeType);
  EXPECT_EQ(&silver, manager.stock);
  EXPECT_EQ(1, manager.typeChanges);
  panelPage.SetRolePane(nullptr);
}

namespace {
// A page that notes the choices handed to it.
class ChoicePage : public SwitchPage {
 public:
  std::vector<std::pair<WPARAM, std::string>> choices;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == RegisteredMessage(MessageId::CompileDragData) && lParam)
      choices.emplace_back(wParam, reinterpret_cast<const char*>(lParam));
    return SwitchPage::WindowProc(message, wParam, lParam);
  }
};
}  // namespace

// The favourites list a pane asks for: one for the program, at the cursor,
// with the names of the favourites section; Escape keeps it, Enter hands
// the chosen name to the page the user works in, and it goes when it loses
// the focus.
TEST(PaneNotices, TheFavouritesListOpensAtTheCursorAndHandsItsChoiceToThePage) {
  TempProgramFolder folder;
  CWinApp app("Quotation");
  const CString profile = folder.Windows("Setting/Orionel.ini");
  app.m_pszProfileName = profile;
  WriteFileBytes(folder.Native("Setting/Orionel.ini"), "");
  app.WriteProfileString(FavoritesSection, "均线", "MA");
  app.WriteProfileString(FavoritesSection, "成交量", "VOL");
  pagelists::InstallSettingsListHost();
  SwitchFrame frame;
  ChoicePage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  frame.state.currentPage = &page;
  SetActivePageFrame(&frame);
  ::SetCursorPos(120, 80);

  const int32_t favourites[2] = {FavouriteListValue, 0};
  EXPECT_EQ(2, page.OnPaneNotify(IndicatorNotify, favourites));
  CQVListBox* list = pagelists::FavouriteList();
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(nullptr, list->GetParent()) << "a pop-up";
  EXPECT_TRUE(list->GetExStyle() & WS_EX_TOPMOST);
  CRect place;
  list->GetWindowRect(&place);
  EXPECT_EQ(CRect(120, 80, 180, 180), place);
  ASSERT_EQ(2, list->GetCount());
  EXPECT_EQ(2, list->m_items.GetSize());

  // asked again, the list is made afresh
  EXPECT_EQ(2, page.OnPaneNotify(IndicatorNotify, favourites));
  list = pagelists::FavouriteList();
  ASSERT_NE(nullptr, list);
  ASSERT_EQ(2, list->GetCount());
  list->SetFocus();
  list->SendMessage(WM_KEYDOWN, VK_ESCAPE);
  ASSERT_EQ(list, pagelists::FavouriteList()) << "Escape keeps it";
  list->SetCurSel(0);
  CString chosen;
  list->GetText(0, chosen);
  list->SendMessage(WM_KEYDOWN, VK_RETURN);
  ASSERT_EQ(1u, page.choices.size());
  EXPECT_EQ(4102u, page.choices[0].first);
  EXPECT_EQ(std::string(chosen), page.choices[0].second);
  page.SetFocus();
  EXPECT_EQ(nullptr, pagelists::FavouriteList()) << "it goes with the focus";
  SetActivePageFrame(nullptr);
}

// The program's settings lists edit the chart settings: a colour row's cell
// opens the palette on the setting's colour and the chosen cell becomes the
// setting's colour; a switch row toggles its bit of the chart flags, twice
// back to where it was; a row of an unknown setting does nothing.
TEST(PaneNotices, TheSettingsListsOfTheProgramEditTheChartSettings) {
  if (!GetPublicData()->FindSettingProperty(4000)) GetPublicData()->InitProperties();
  pagelists::InstallSettingsListHost();
  ColorProperty* rising = nullptr;
  for (ColorProperty* item : GetPublicData()->GetColorList())
    if (item && item->name == "上涨") rising = item;
  ASSERT_NE(nullptr, rising);
  const COLORREF keptColour = rising->colour;
  uint64_t& flags = GetPublicData()->chartFlags;
  const uint64_t keptFlags = flags;
  rising->colour = RGB(200, 0, 0);
  CWnd owner;
  owner.CreateEx(0, AfxRegisterWndClass(0), "设置", WS_POPUP | WS_VISIBLE, 20, 20, 400, 300, nullptr, nullptr);
  CQVListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOTIFY, CRect(0, 0, 300, 200), &owner, 100));
  auto add = [&](BYTE kind, BYTE sub, int id, const char* text) {
    CQVListBox::ListData row;
    row.kind = kind;
    row.subKind = sub;
    row.itemId = id;
    row.text = text;
    list.InsertItem(-1, row);
  };
  add(CQVListBox::Colour, 0, rising->id, "上涨");
  add(CQVListBox::Option, 1, 4000, "分时图, 横坐标");
  add(CQVListBox::Option, 1, 4018, "无此设置");
  auto click = [&](int row, int x) {
    CRect r;
    list.GetItemRect(row, &r);
    platform::test::Click(list.m_hWnd, x, r.CenterPoint().y);
    platform::test::Pump();
  };
  click(0, 30);
  ASSERT_NE(nullptr, list.m_pPalette);
  EXPECT_EQ(RGB(200, 0, 0), list.m_pPalette->m_pControl->m_crCurrent);
  EXPECT_EQ(rising->penStyle >= 0, bool(list.m_pPalette->m_pControl->m_bSplit));
  const CRect green = list.m_pPalette->m_pControl->m_cells[20].m_rcCell;
  platform::test::Click(list.m_pPalette->m_hWnd, green.CenterPoint().x, green.CenterPoint().y);
  platform::test::Pump();
  EXPECT_EQ(RGB(0, 255, 0), rising->colour);
  flags &= ~uint64_t(0x8);
  for (const bool set : {true, false}) {
    click(1, 8);
    EXPECT_EQ(set, (flags & 0x8) != 0);
    EXPECT_EQ(set ? 0x8 : 0, list.Record(1)->value);
    click(0, 100);
  }
  const uint64_t before = flags;
  click(2, 8);
  EXPECT_EQ(before, flags) << "an unknown setting";
  rising->colour = keptColour;
  flags = keptFlags;
  owner.DestroyWindow();
  platform::test::Pump();
  SetSettingsListHost(nullptr);
}

namespace {

// A page whose page style and page openers the test chooses.
class TechPage : public SwitchPage {
 public:
  uint32_t style = NoSystemPageStyle;
  bool recorded = true;  // the page store has the pages the style names
  CWnd* frameByName = nullptr;
  CWnd* systemFrame = nullptr;
  std::vector<CString> opened;
  std::vector<int> systemPages;
  uint32_t CurrentPageStyle() const override { return style; }
  CWnd* OpenPageInFrame(const CString& name, const StockUserInfo*) override {
    opened.push_back(name);
    return frameByName;
  }
  bool PageRecorded(const CString&) override { return recorded; }
  CWnd* OpenInstrumentPage(const StockUserInfo*) override { return nullptr; }
  CWnd* OpenSystemPageById(int id) override {
    systemPages.push_back(id);
    return systemFrame;
  }
};

std::string ShownText(const std::function<void()>& action) {
  static std::string shown;
  shown.clear();
  platform::test::SetModalHandler([](HWND modal) {
    shown += platform::test::Text(modal);
    ::EnumChildWindows(
        modal,
        [](HWND child, LPARAM) -> BOOL {
          shown += platform::test::Text(child);
          return TRUE;
        },
        0);
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  });
  action();
  platform::test::SetModalHandler(nullptr);
  return shown;
}

}  // namespace

// The pages the default style names for 技术分析 and 分时走势 are the
// user's own: one never made leaves the command to the page itself (the
// technical analysis, the trend switched in place); one recorded whose
// file is missing is reported and the page stays as it was.
TEST(TechAnalysis, AStylePageTheUserNeverMadeLeavesTheCommandToThePage) {
  StockUserInfo gold;
  gold.codeInfo = Code(0x6100, "AUTD");
  strcpy(gold.name, "黄金延期");
  const struct {
    UINT command;
    bool recorded;
    int32_t before, after;
    const char* message;  // the report, or none
  } cases[] = {
      {TrendPageCommand, false, 105, StockTrendKind, nullptr},
      {TrendPageCommand, true, 105, 105, "页面文件 [黄金分时] 不存在,请重新建立！"},
      {TechAnalysisCommand, false, StockTrendKind, 105, nullptr},
      {TechAnalysisCommand, true, StockTrendKind, StockTrendKind, "页面文件 [期货技术] 不存在,请重新建立！"},
  };
  for (const auto& c : cases) {
    SwitchFrame frame;
    TechPage page;
    ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
    page.style = 0x80;  // the default style: the short names
    page.recorded = c.recorded;
    page.currentStock = &gold;
    page.displayRequest.kind = c.before;
    const std::string shown = ShownText([&] { page.OnPageCommand(c.command); });
    EXPECT_EQ(c.after, page.displayRequest.kind) << c.command << " " << c.recorded;
    EXPECT_EQ(c.after == c.before ? 0 : 1, page.applied) << c.command << " " << c.recorded;
    if (c.message) EXPECT_NE(std::string::npos, shown.find(c.message)) << c.command << ": " << shown;
    else EXPECT_EQ("", shown) << c.command;
    EXPECT_EQ(c.recorded ? 1u : 0u, page.opened.size()) << c.command << ": a page never made is not opened";
    page.currentStock = nullptr;
  }
}

TEST(TechAnalysis, ThePageItselfOrTheSystemPageTakesTheInstrument) {
  SwitchFrame frame;
  TechPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  StockUserInfo gold;
  gold.codeInfo = Code(0x6100, "AUTD");
  strcpy(gold.name, "黄金延期");
  page.currentStock = &gold;
  // no system page by the style: this page shows the technical analysis;
  // the low byte of each half of the flags is replaced
  page.displayRequest.kind = 96;
  page.displayRequest.flags = 0x12341234;
  page.OpenTechAnalysis(nullptr);
  EXPECT_EQ(105, page.displayRequest.kind);
  EXPECT_EQ(0x12031206u, page.displayRequest.flags);
  EXPECT_EQ(1, page.applied);
  EXPECT_EQ(&page, frame.state.currentPage);
  EXPECT_TRUE(page.opened.empty());
  // "000001" without a name is ignored
  StockUserInfo unnamed;
  unnamed.codeInfo = Code(0x1100, "000001");
  page.OpenTechAnalysis(&unnamed);
  EXPECT_EQ(1, page.applied);

  // the short names: the gold page "期货技术" shows it in its frame
  page.style = 0x80;
  SwitchFrame other;
  SwitchPage target;
  ASSERT_TRUE(target.CreateView(&other, CRect(0, 0, 300, 200), 1));
  other.state.frameView = &target;
  page.frameByName = &other;
  StockUserInfo silver;
  silver.codeInfo = Code(0x6100, "AGTD");
  page.pagingList = {&gold, &silver};
  page.OpenTechAnalysis(&silver);
  ASSERT_EQ((std::vector<CString>{"期货技术"}), page.opened);
  EXPECT_EQ(1, page.applied) << "this page stays";
  EXPECT_EQ(1, target.applied);
  EXPECT_EQ(105, target.displayRequest.kind);
  EXPECT_EQ("AGTD", FixedText(target.displayRequest.code.code, sizeof target.displayRequest.code.code));
  EXPECT_EQ(0x30006u, target.displayRequest.flags & 0x00FF00FFu);
  EXPECT_EQ(2u, target.pagingList.size()) << "the paging list goes with it";
  EXPECT_EQ(&target, other.state.currentPage);
  // a page file that is not there is reported, and nothing changes
  page.frameByName = nullptr;
  const std::string shown = ShownText([&] { page.OpenTechAnalysis(&gold); });
  EXPECT_NE(std::string::npos, shown.find("页面文件 [期货技术] 不存在,请重新建立！")) << shown;
  EXPECT_EQ(1, page.applied);
  EXPECT_EQ(1, target.applied);
  page.currentStock = nullptr;
  page.pagingList.clear();
  target.pagingList.clear();
}

namespace switches_test {
// A page that shows a table, whose instrument's own page is another frame.
class TablePage : public TechPage {
 public:
  CWnd* instrumentFrame = nullptr;
  int instrumentOpened = 0;
  bool IsReportPage() const override { return true; }
  CWnd* OpenInstrumentPage(const StockUserInfo*) override {
    ++instrumentOpened;
    return instrumentFrame;
  }
};
}  // namespace switches_test

// A page showing a table switches no display of its own: the trend, tick
// chart and trend page commands show on the instrument's own page (or the
// trend page of the page style), which takes the paging list; without such
// a page, and for a star field the table page shows, the switch stays on
// the page.
TEST(DisplaySwitch, APageShowingATableHasTheInstrumentsOwnPageSwitch) {
  SwitchFrame frame, other;
  switches_test::TablePage page;
  SwitchPage target;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  ASSERT_TRUE(target.CreateView(&other, CRect(0, 0, 300, 200), 1));
  other.state.frameView = &target;
  page.instrumentFrame = &other;
  StockUserInfo gold, silver;
  gold.codeInfo = Code(0x6100, "AUTD");
  strcpy(gold.name, "黄金延期");
  silver.codeInfo = Code(0x6100, "AGTD");
  page.currentStock = &gold;
  page.pagingList = {&gold, &silver};
  page.displayRequest.kind = 130;
  const struct {
    UINT command;
    int32_t kind;
  } cases[] = {{TickChartCommand, TickKind}, {TrendPageCommand, StockTrendKind}};
  for (const auto& c : cases) {
    target.displayRequest.kind = 105;
    target.pagingList.clear();
    const int applied = target.applied;
    page.SwitchDisplay(nullptr, c.command);
    EXPECT_EQ(130, page.displayRequest.kind) << c.command << ": the table page stays";
    EXPECT_EQ(0, page.applied) << c.command;
    EXPECT_EQ(applied + 1, target.applied) << c.command;
    EXPECT_EQ(c.kind, target.displayRequest.kind) << c.command;
    EXPECT_EQ("AUTD", FixedText(target.displayRequest.code.code, sizeof target.displayRequest.code.code));
    EXPECT_EQ(2u, target.pagingList.size()) << c.command;
  }
  EXPECT_EQ(2, page.instrumentOpened);
  // the trend page of the style: its frame switches, the instrument's own
  // page is not opened
  page.style = 0x80;
  page.frameByName = &other;
  target.displayRequest.kind = 105;
  page.OnOpenTrendPage();
  EXPECT_EQ((std::vector<CString>{"黄金分时"}), page.opened);
  EXPECT_EQ(StockTrendKind, target.displayRequest.kind);
  EXPECT_EQ(2, page.instrumentOpened);
  // no instrument page to be had: the switch stays on this page
  page.instrumentFrame = nullptr;
  target.displayRequest.kind = 105;
  page.SwitchDisplay(nullptr, TickChartCommand);
  EXPECT_EQ(TickKind, page.displayRequest.kind);
  EXPECT_EQ(1, page.applied);
  EXPECT_EQ(105, target.displayRequest.kind);
  // a star field shown in the table page switches in place
  page.instrumentFrame = &other;
  page.displayRequest.kind = StarFieldKind;
  page.SwitchDisplay(nullptr, StarFieldCommand);
  EXPECT_EQ(2, page.applied);
  EXPECT_EQ(StarFieldKind, page.displayRequest.kind);
  EXPECT_EQ(3, page.instrumentOpened);
  page.currentStock = nullptr;
  page.pagingList.clear();
  target.pagingList.clear();
}

// The right-hand view has no display of its own: its trend command goes to
// the page in front of its frame, which switches; the view itself keeps
// what it shows, and in front of its frame itself nothing switches.
TEST(DisplaySwitch, TheRightHandViewsTrendCommandSwitchesThePageInFront) {
  SwitchFrame frame;
  TechPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  frame.state.frameView = &page;
  std::unique_ptr<CWnd> made(CViewRight::MakeInPanel(&frame, 2));
  auto* right = dynamic_cast<CViewRight*>(made.get());
  ASSERT_NE(nullptr, right);
  StockUserInfo gold;
  gold.codeInfo = Code(0x6100, "AUTD");
  strcpy(gold.name, "黄金延期");
  page.currentStock = &gold;
  right->currentStock = &gold;
  page.displayRequest.kind = 105;
  const int32_t shown = right->displayRequest.kind;
  right->SendMessage(WM_COMMAND, TrendPageCommand, 0);
  EXPECT_EQ(StockTrendKind, page.displayRequest.kind);
  EXPECT_EQ(1, page.applied);
  EXPECT_EQ(shown, right->displayRequest.kind);
  EXPECT_EQ(&page, frame.state.currentPage);
  // the view in front of its frame: no page to hand it to
  frame.state.currentPage = right;
  page.displayRequest.kind = 105;
  right->SwitchDisplay(nullptr, TrendPageCommand);
  EXPECT_EQ(105, page.displayRequest.kind);
  EXPECT_EQ(1, page.applied);
  EXPECT_EQ(shown, right->displayRequest.kind);
  frame.state.currentPage = nullptr;
  frame.state.frameView = nullptr;
  right->currentStock = nullptr;
  page.currentStock = nullptr;
  made->DestroyWindow();
}

namespace switches_test {
// A pane that counts the times it was asked to request its data.
class AskingPane : public SwitchPane {
 public:
  int asked = 0;
  void RequestData() override { ++asked; }
};
// A page whose applied request shows the asking pane.
class AskingPage : public TechPage {
 public:
  AskingPane pane;
  void ApplyRequest() override {
    TechPage::ApplyRequest();
    activePane = &pane;
  }
};
}  // namespace switches_test

// The chart a page turns to for 技术分析, 分时走势, the tick chart, more
// days (also from the frame's command) or a Gann tool asks the server for
// its data once, in place or on the page of the frame opened for it; a
// star field shown in place asks nothing more than the pane itself does.
TEST(TechAnalysis, TheChartAPageTurnsToAsksForItsData) {
  using switches_test::AskingPage;
  StockUserInfo gold;
  gold.codeInfo = Code(0x6100, "AUTD");
  strcpy(gold.name, "黄金延期");
  const struct {
    const char* what;
    std::function<void(AskingPage&)> command;
    int asked;
  } cases[] = {
      {"技术分析", [&](AskingPage& page) { page.OpenTechAnalysis(&gold); }, 1},
      {"分时走势", [&](AskingPage& page) { page.OnOpenTrendPage(&gold); }, 1},
      {"星空图", [&](AskingPage& page) { page.SwitchDisplay(&gold, StarFieldCommand, nullptr); }, 0},
      {"分笔图", [&](AskingPage& page) { page.OnPageCommand(TickChartCommand); }, 1},
      {"最近4日", [&](AskingPage& page) { page.OnPageCommand(29950); }, 1},
      {"当日分时", [&](AskingPage& page) { page.OnPageCommand(TodayTrendCommand); }, 1},
      {"江恩六角", [&](AskingPage& page) { page.OnPageCommand(30088); }, 1},
  };
  for (const auto& c : cases) {
    SwitchFrame frame;
    AskingPage page;
    ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
    page.currentStock = &gold;
    c.command(page);
    EXPECT_EQ(1, page.applied) << c.what;
    EXPECT_EQ(c.asked, page.pane.asked) << c.what;
    page.activePane = nullptr;
    page.currentStock = nullptr;
  }
  // the frame opened by name: its page asks, this one stays as it was
  SwitchFrame frame, other;
  AskingPage page, target;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  ASSERT_TRUE(target.CreateView(&other, CRect(0, 0, 300, 200), 1));
  other.state.frameView = &target;
  page.style = 0x80;
  page.frameByName = &other;
  page.OpenTechAnalysis(&gold);
  EXPECT_EQ(0, page.pane.asked);
  EXPECT_EQ(1, target.pane.asked);
  target.activePane = nullptr;
}

// A new window's empty page shows the instrument's technical analysis and
// asks for its data; a page that shows something, or no instrument, stays.
TEST(TechAnalysis, AnEmptyPageShowsTheInstrumentItIsGiven) {
  using switches_test::AskingPage;
  StockUserInfo gold;
  gold.codeInfo = Code(0x6100, "AUTD");
  strcpy(gold.name, "黄金延期");
  const struct {
    int32_t kind;  // what the page shows before
    const StockUserInfo* given;
    int32_t shown;
    int asked;
  } cases[] = {{0, &gold, 105, 1}, {96, &gold, 96, 0}, {0, nullptr, 0, 0}};
  for (const auto& c : cases) {
    SwitchFrame frame;
    AskingPage page;
    ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
    page.displayRequest.kind = c.kind;
    page.ShowInstrumentOnEmptyPage(c.given);
    EXPECT_EQ(c.shown, page.displayRequest.kind) << c.kind;
    EXPECT_EQ(c.asked, page.pane.asked) << c.kind;
    if (c.asked) EXPECT_EQ(0, memcmp(page.displayRequest.code.code, "AUTD", 4));
    page.activePane = nullptr;
  }
}

TEST(TechAnalysis, TheFinanceGraphTakesTheCurrentPagesInstrument) {
  SwitchFrame frame;
  TechPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  frame.state.currentPage = &page;
  // without an instrument nothing opens
  page.ShowFinanceGraph();
  EXPECT_TRUE(page.systemPages.empty());
  StockUserInfo gold;
  gold.codeInfo = Code(0x6100, "AUTD");
  strcpy(gold.name, "黄金延期");
  page.currentStock = &gold;
  SwitchFrame financeFrame;
  CQVGraphicFinanceView finance;
  ASSERT_TRUE(finance.CreateView(&financeFrame, CRect(0, 0, 400, 300), 1));
  financeFrame.state.frameView = &finance;
  page.systemFrame = &financeFrame;
  page.ShowFinanceGraph();
  EXPECT_EQ((std::vector<int>{30649}), page.systemPages);
  ASSERT_TRUE(finance.GetCurrentStock());
  EXPECT_EQ(CString("AUTD"), finance.GetCurrentStock()->GetCode());
  page.currentStock = nullptr;
}

TEST(FormulaTabs, TheCommonIndicatorsBecomeFormulaTabs) {
  CPublicData::CommonIndicatorCallback(nullptr, 0, 0, 'd');
  std::vector<std::unique_ptr<CExpValue>> values;
  for (const char* name : {"MACD", "KDJ"}) {
    auto* formula = new CExpression;
    formula->SetName(name);
    formula->m_cKind = 1;
    values.emplace_back(new CExpValue(formula));
    CPublicData::CommonIndicatorCallback(values.back().get(), 0, 0, '+');
  }
  SwitchFrame frame;
  SwitchPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  page.ShowTabStrip(tabstrip::ShowFlag);
  page.AddTabItem("旧", 1, tabstrip::CommandTab, true, 0);
  EXPECT_EQ(1, page.SendMessage(FillFormulaTabsMessage));
  const PageTabStrip* strip = page.GetTabStrip();
  ASSERT_EQ(2u, strip->tabs.size()) << "the strip was emptied first";
  EXPECT_EQ(CString("MACD"), strip->tabs[0].text);
  EXPECT_EQ(CString("KDJ"), strip->tabs[1].text);
  for (const StripTab& tab : strip->tabs) {
    EXPECT_EQ(tabstrip::FormulaTab, tab.kind);
    EXPECT_EQ(28827, tab.data);
    EXPECT_EQ(8203u, tab.flags);
  }
  CPublicData::CommonIndicatorCallback(nullptr, 0, 0, 'd');
  EXPECT_EQ(0, page.FillFormulaTabs());
  EXPECT_TRUE(page.GetTabStrip()->tabs.empty());
}

// A K-line page's own request is its K-line pane's: the page's request
// gives the pane's 0x402 request under the page's serial, and a refresh of
// the linked pages sends it under a serial whose answers the pane takes.
TEST(TechAnalysis, AKLinePagesRequestIsItsPanesKLineRequest) {
  class PlainPage : public CViewCutPage {};
  RecordingFrame mainFrame;
  SwitchFrame frame;
  PlainPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 400, 300), 1));
  StockUserInfo gold;
  gold.codeInfo = Code(0x6100, "AUTD");
  CCutTechAnalysis pane(&page, &gold, 2, 6, 0);
  page.AddObject(&pane);
  int16_t length = -1;
  EXPECT_EQ(nullptr, page.MakeAskData(5, &length)) << "no active pane";
  EXPECT_EQ(0, length);
  page.activePane = &pane;
  std::unique_ptr<uint8_t[]> request(page.MakeAskData(5, &length));
  ASSERT_TRUE(request);
  ASSERT_EQ(44, length);
  EXPECT_EQ(0x0402, request[0] | request[1] << 8);
  EXPECT_EQ(5, request[2]);
  EXPECT_EQ(0, memcmp(request.get() + 8, &gold.codeInfo, sizeof gold.codeInfo));

  frame.state.pages = {&page};
  EXPECT_EQ(1, page.SyncLinkedPages(RequestsOnlyChar, nullptr, true));
  bool sent = false;
  for (const auto& packet : mainFrame.sent)
    for (size_t at = 0; at + 44 <= packet.size() && !sent; ++at)
      sent = packet[at] == 0x02 && packet[at + 1] == 0x04 && pane.Road().Asked(packet[at + 2]) &&
             memcmp(packet.data() + at + 8, &gold.codeInfo, sizeof gold.codeInfo) == 0;
  EXPECT_TRUE(sent) << "the refresh sends the pane's request";
  frame.state.pages.clear();
  page.RemoveAllObjects();
}

TEST(TechAnalysis, AnActivatedPagesKLinePanesTakeItsPeriod) {
  SwitchFrame frame;
  SwitchPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 400, 300), 1));
  StockUserInfo gold;
  gold.codeInfo = Code(0x6100, "AUTD");
  CCutTechAnalysis shown(&page, &gold, 2, 6, 0), hidden(&page, &gold, 2, 6, 0);
  hidden.Show(0, nullptr);
  page.AddObject(&shown);
  page.AddObject(&hidden);
  page.displayRequest.flags = 0x30000 | 5;  // five-minute bars
  EXPECT_EQ(1, page.SyncTechPeriods());
  EXPECT_EQ(5, shown.PeriodKind());
  EXPECT_EQ(6, hidden.PeriodKind()) << "a hidden pane keeps its period";
  EXPECT_EQ(0, page.SyncTechPeriods()) << "nothing changes twice";
  page.RemoveAllObjects();
}

namespace {

// A page whose export dialog answers as the test says.
class ExportPage : public SwitchPage {
 public:
  CString file;
  int kind = 0;
  bool confirm = true;
  std::vector<std::pair<CString, int>> tables;
  bool report = false;
  bool AskExportFile(CString& chosen, int& chosenKind) override {
    chosen = file;
    chosenKind = kind;
    return !file.IsEmpty();
  }
  bool IsReportPage() const override { return report; }
  bool ExportTable(const CString& to, int withKind, CWnd*) override {
    tables.emplace_back(to, withKind);
    return true;
  }
};

class ExportPane : public CQVDrawObj {
 public:
  ExportPane() : CQVDrawObj(RECT{0, 0, 100, 100}) { Show(1, nullptr); }
  std::vector<int> kinds;
  int Export(const char*, int kind, CWnd*) override {
    kinds.push_back(kind);
    return 0;
  }
};

}  // namespace

TEST(PageTitles, TheCaptionIsTheInstrumentsNameOrTheFundamentalsTitle) {
  SwitchFrame frame;
  SwitchPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  page.UpdateMainTitle();
  EXPECT_TRUE(frame.state.caption.IsEmpty()) << "no instrument: an empty caption";
  StockUserInfo gold;
  gold.codeInfo = Code(0x6100, "AUTD");
  strcpy(gold.name, "黄金延期");
  page.currentStock = &gold;
  page.UpdateMainTitle();
  EXPECT_EQ(CString("黄金延期"), frame.state.caption);
  // the fundamentals style: the frame's current page's instrument, else its title
  page.m_dwViewStyle |= FundamentalsStyle;
  SwitchPage other;
  ASSERT_TRUE(other.CreateView(&frame, CRect(0, 0, 300, 200), 2));
  frame.state.currentPage = &other;
  page.UpdateMainTitle();
  EXPECT_EQ(CString("基本面分析"), frame.state.caption);
  StockUserInfo silver;
  silver.codeInfo = Code(0x6100, "AGTD");
  strcpy(silver.name, "白银延期");
  other.currentStock = &silver;
  page.UpdateMainTitle();
  EXPECT_EQ(CString("白银延期"), frame.state.caption);
  page.currentStock = other.currentStock = nullptr;
}

TEST(PageExport, TheUserConfirmsTheFileAndThePageGoesOutByKind) {
  TempProgramFolder folder;
  SwitchFrame frame;
  ExportPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  ExportPane pane;
  page.AddObject(&pane);
  page.activePane = &pane;
  std::vector<std::string> asked;
  int answer = IDYES;
  platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, UINT type) {
    asked.push_back(caption + "|" + text);
    EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION), type);
    return answer;
  });
  // a cancelled dialog asks nothing
  page.ExportData();
  EXPECT_TRUE(asked.empty());
  // a picture of the page: a bitmap file of its drawing
  page.file = folder.Windows("page.bmp");
  page.kind = ExportPictureKind;
  page.ExportData();
  ASSERT_EQ(1u, asked.size());
  EXPECT_EQ("确认提示|确定输出文件到：" + std::string(page.file) + "吗？", asked[0]);
  const std::string picture = ReadFileBytes(folder.Native("page.bmp"));
  ASSERT_GE(picture.size(), 58u);
  EXPECT_EQ("BM", picture.substr(0, 2));
  int32_t width = 0, height = 0;
  memcpy(&width, picture.data() + 18, 4);
  memcpy(&height, picture.data() + 22, 4);
  EXPECT_EQ(300, width);
  EXPECT_EQ(200, std::abs(height));
  EXPECT_EQ(58u + 300u * 200u * 4u, picture.size()) << "32 bits a pixel behind one colour entry";
  // the file is there now: overwriting is asked; No writes nothing
  answer = IDNO;
  page.kind = 1;
  page.ExportData();
  ASSERT_EQ(2u, asked.size());
  EXPECT_EQ("确认提示|文件：" + std::string(page.file) + "已存在，确定要覆盖吗？", asked[1]);
  EXPECT_TRUE(pane.kinds.empty());
  // Yes: other kinds go to the active pane; a report page to its table
  answer = IDYES;
  page.ExportData();
  EXPECT_EQ((std::vector<int>{1}), pane.kinds);
  page.report = true;
  page.ExportData();
  ASSERT_EQ(1u, page.tables.size());
  EXPECT_EQ(1, page.tables[0].second);
  EXPECT_EQ((std::vector<int>{1}), pane.kinds);
  platform::test::SetMessageBoxHandler(nullptr);
  page.RemoveAllObjects();
}

TEST(PageBox, AMultiChartPageKeepsItsOwnBoxOtherPagesTheirFrames) {
  SwitchFrame frame;
  SwitchPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  EXPECT_EQ(nullptr, page.GetPageBox()) << "a frame without a box";
  EXPECT_EQ(0, page.ShowPageBox(1));
  EXPECT_EQ(nullptr, page.GetPageBox()) << "not a multi-chart page: the frame's box";
  page.m_dwViewStyle |= 0x1000000;
  CCutPageBox* box = page.GetPageBox();
  ASSERT_NE(nullptr, box);
  EXPECT_TRUE(::IsWindow(box->GetSafeHwnd()));
  EXPECT_EQ(&page, box->GetParent());
  page.ShowPageBox(1);
  EXPECT_EQ(box, page.GetPageBox()) << "made once";
}

// The cancel key nothing else takes hides the page's visible data box
// first; once the box is hidden the key takes the page's usual way.
TEST(PageBox, TheCancelKeyHidesAVisibleBoxFirst) {
  pagelists::InstallDataBoxHost();
  SwitchFrame frame;
  frame.ShowWindow(SW_SHOWNA);
  SwitchPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  page.ShowWindow(SW_SHOWNA);
  page.m_dwViewStyle |= 0x1000000;  // a multi-chart page keeps its own box
  CStringArray values;
  for (const char* text : {"+202412161030", "+39050", "+12", "-39000", "+100"}) values.Add(text);
  EXPECT_EQ(0, page.ShowCutPageBox(&values, nullptr, BoxModeTrend, &page, 0));
  CCutPageBox* box = page.GetPageBox();
  ASSERT_TRUE(box && box->IsWindowVisible());
  EXPECT_EQ(1, page.OnKeyFallback(1));
  EXPECT_FALSE(box->IsWindowVisible());
  EXPECT_EQ(0, page.OnKeyFallback(1)) << "nothing more to hide";
  EXPECT_EQ(0, page.ShowCutPageBox(&values, nullptr, BoxModeTrend, &page, 0));
  ASSERT_TRUE(box->IsWindowVisible());
  page.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(box->IsWindowVisible()) << "the key typed on the page";
  SetCutPageBoxHost(nullptr);
}

// The panes' page-box service: mode 8 only makes the box, the window of a
// drawing object has it show the values in the program's chart colours and
// font, and a split of the page hides it.
TEST(PageBox, TheServiceShowsTheValuesInTheChartColoursAndASplitHidesTheBox) {
  pagelists::InstallDataBoxHost();
  GetPublicData()->InitProperties();
  ColorProperty* background = nullptr;
  for (ColorProperty* item : GetPublicData()->GetColorList())
    if (item && item->name == "背景") background = item;
  ASSERT_NE(nullptr, background);
  const COLORREF saved = background->colour;
  background->colour = RGB(10, 20, 30);
  EXPECT_EQ(RGB(10, 20, 30), GetCutPageBoxHost().ChartColor("背景"));
  background->colour = saved;
  FontProperty* font = GetPublicData()->GetFontItem(2015);
  ASSERT_TRUE(font && font->font);
  EXPECT_EQ(HFONT(font->font->GetSafeHandle()), GetCutPageBoxHost().BoxFont());

  SwitchFrame frame;
  frame.ShowWindow(SW_SHOWNA);
  SwitchPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  page.ShowWindow(SW_SHOWNA);
  page.m_dwViewStyle |= 0x1000000;  // a multi-chart page keeps its own box
  CStringArray values;
  EXPECT_EQ(0, page.ShowCutPageBox(&values, nullptr, MakeBoxOnly, &page, 0));
  CCutPageBox* box = page.GetPageBox();
  ASSERT_NE(nullptr, box);
  EXPECT_TRUE(box->m_values[1].IsEmpty()) << "only made";
  for (const char* text : {"+202412161030", "+39050", "+12", "-39000", "+100"}) values.Add(text);
  EXPECT_EQ(0, page.ShowCutPageBox(&values, nullptr, BoxModeTrend, &page, 0));
  EXPECT_TRUE(box->IsWindowVisible());
  EXPECT_EQ("+39050", box->m_values[1]);
  EXPECT_EQ(BoxModeTrend, box->m_nMode & 0xFF);
  EXPECT_EQ(0, page.ShowCutPageBox(nullptr, nullptr, BoxModeTrend, nullptr, 0)) << "only redrawn";
  EXPECT_TRUE(box->IsWindowVisible());
  ASSERT_EQ(1, page.SplitPage(TwoColumns));
  EXPECT_FALSE(box->IsWindowVisible()) << "the split hides it";
  SetCutPageBoxHost(nullptr);
}
