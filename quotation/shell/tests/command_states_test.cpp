// The command states of the page frames (command x page kind -> enable,
// check, radio and text) and their run-time menus from ini fixtures.
#include <gtest/gtest.h>

#include <string>

#include "platform/winstr.h"
#include "quotation/controls/menus/ButtonXP.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/shell/FrameMarketCommands.h"
#include "quotation/shell/PageViews.h"
#include "quotation/shell/tests/main_frame_fixture.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/shell/CommandStates.h"

using namespace qshell;

namespace {

// A command interface that records what the rules did.
struct RecordingCmdUI : CCmdUI {
  // The menu is optional because the text rules ask for one: a recorder without a menu stands for
  // a command shown elsewhere, such as on a button.
  explicit RecordingCmdUI(UINT id, CMenu* menu = nullptr) {
    m_nID = id;
    m_pMenu = menu;
  }
  // The four overrides store the last value and do not call the base class, so no real menu or
  // button changes. A recorder used for several calls keeps an earlier result where the later call
  // leaves that state alone.
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  void SetCheck(int c) override { checked = c; }
  void SetRadio(BOOL on) override { radio = on ? 1 : 0; }
  void SetText(LPCSTR t) override { text = t; }
  // The text has no such mark: an empty string stands both for a text left alone and for one set
  // to nothing.
  int enabled = -1, checked = -1, radio = -1;  // -1: left as it was
  std::string text;
};

// Sets the page kind only. The shown kind, the stored request and the pane keep their defaults, so
// a test has to fill in whatever else its rule reads.
CommandPageState Page(int kind) {
  CommandPageState page;
  page.present = true;
  page.pageKind = kind;
  return page;
}

// Runs one command against one page state per row and compares both the enable and the check
// state. A -1 in a row is therefore a demand too: the rule must not touch that state.
TEST(CommandStates, TheRulesOfTheFrameCommandsByPageKind) {
  CommandPageState none;
  CommandPageState trend = Page(3), kline = Page(4), gann = Page(5), table = Page(15), other = Page(7);
  // The same page kind as the trend page, set apart only by its stored request of kind 144.
  // Command 30023 shows the difference: enabled on the plain trend page, disabled here.
  CommandPageState hot = Page(3);
  hot.storedKind = 144;
  hot.hasStoredRequest = true;
  // The active pane's style turns the trend page's answer round: 30024 is disabled on kind 3
  // without a pane and enabled with a pane of style 0x400000.
  CommandPageState trendPane = Page(3);
  trendPane.hasActivePane = true;
  trendPane.paneStyle = 0x400000;
  // pages without a page record (the chart page) and one with a record,
  // each showing a K-line or a trend request
  CommandPageState shownKLine = Page(0), shownTrend = Page(0), trendShowingKLine = Page(3);
  // The shown kind counts only where the page kind is 0. With shown kind 4, line study 30097 is
  // enabled on page kind 0 but stays disabled on page kind 3, whose own record decides.
  shownKLine.shownKind = trendShowingKLine.shownKind = 4;
  shownTrend.shownKind = 3;
  // Copied after the shown kind was set, so it differs from shownTrend by the active pane alone.
  // That pane moves 30049 from disabled to enabled.
  CommandPageState shownTrendPane = shownTrend;
  shownTrendPane.hasActivePane = true;
  // One default frame state serves all the rows, so their differing results come from the command
  // and the page.
  CommandFrameState frame;
  // The page is held by reference. The unnamed Page(0) in one row still lives as long as the
  // array, because brace initialisation of an aggregate extends the life of a temporary bound to a
  // reference member. Giving Case a constructor would end that and leave the reference dangling.
  struct Case {
    const char* name;
    UINT id;
    const CommandPageState& page;
    int enabled, checked;
  } cases[] = {
      // without a page the listed commands are enabled, line studies left alone
      {"trend, no page", 30024, none, 1, -1},
      {"technical analysis, no page", 30023, none, 1, -1},
      {"line study, no page", 30100, none, -1, -1},
      {"cross cursor, no page", 29802, none, -1, -1},
      {"Gann, no page", 29888, none, 0, -1},
      // line studies and the chart tools on chart kinds only
      {"line study, K-line", 30100, kline, 1, -1},
      {"line study, Gann", 30123, gann, 1, -1},
      {"line study, trend", 30095, trend, 0, -1},
      {"line study, no record, K-line shown", 30097, shownKLine, 1, -1},
      {"line study, no record, trend shown", 30097, shownTrend, 0, -1},
      {"line study, trend record, K-line shown", 30097, trendShowingKLine, 0, -1},
      {"cross cursor, trend", 29802, trend, 0, -1},
      {"cross cursor, K-line", 29802, kline, 1, 0},
      {"pan, K-line", 29992, kline, 1, 0},
      {"pan, table", 29992, table, 0, 0},
      // the page switches
      {"technical analysis, K-line", 30023, kline, 0, -1},
      {"technical analysis, trend", 30023, trend, 1, -1},
      {"technical analysis, hot blocks", 30023, hot, 0, -1},
      {"statistics, kind 7", 28716, other, 1, -1},
      {"statistics, table", 28716, table, 0, -1},
      {"trend, trend without a pane", 30024, trend, 0, -1},
      {"trend, trend pane of style 0x400000", 30024, trendPane, 1, -1},
      {"trend, K-line", 30024, kline, 1, -1},
      {"trend, kind 7", 30024, other, 0, -1},
      {"tick chart, trend pane of style 0x400000", 30049, trendPane, 0, -1},
      {"tick chart, K-line", 30049, kline, 1, -1},
      {"tick chart, Gann", 30049, gann, 0, -1},
      {"tick chart, no record, K-line shown", 30049, shownKLine, 1, -1},
      {"tick chart, no record, trend shown", 30049, shownTrend, 0, -1},
      {"tick chart, no record, trend pane shown", 30049, shownTrendPane, 1, -1},
      {"tick chart, trend record, K-line shown", 30049, trendShowingKLine, 0, -1},
      {"recent days, no record, trend shown", 29950, shownTrend, 1, -1},
      {"recent days, no record, nothing shown", 29950, Page(0), 0, -1},
      {"recent days, table", 29950, table, 1, -1},
      {"recent days, Gann", 29950, gann, 0, -1},
      {"30081, kind 7", 30081, other, 1, -1},
      {"30081, table", 30081, table, 0, -1},
      {"30082, Gann", 30082, gann, 1, -1},
      {"multi-period, hot blocks", 29868, hot, 0, -1},
      {"multi-period, trend", 29868, trend, 1, -1},
      {"page manager bar", 29803, trend, -1, 0},
      {"F10, hot blocks", 30025, hot, 0, -1},
      {"trade detail, hot blocks", 28402, hot, 0, -1},
      {"price table, hot blocks", 28407, hot, 0, -1},
      {"trade detail, trend", 28402, trend, -1, -1},
      {"price table, K-line", 28407, kline, -1, -1},
  };
  for (const Case& c : cases) {
    // A new recorder for each row; a shared one would carry values over and hide a state that the
    // rule left alone.
    RecordingCmdUI cmd(c.id);
    ApplyFrameCommandState(&cmd, c.page, frame);
    EXPECT_EQ(c.enabled, cmd.enabled) << c.name;
    EXPECT_EQ(c.checked, cmd.checked) << c.name;
  }
}

// Keeps one page of kind 4 and changes one input at a time: first the instrument, then the chart
// flags, then period and table mode, and last the frame's connections and windows. Later steps
// still see the values set earlier.
TEST(CommandStates, InstrumentsFlagsAndFramesDecideTheirCommands) {
  CommandFrameState frame;
  CommandPageState page = Page(4);
  page.hasStoredRequest = true;
  page.hasCurrentInstrument = true;
  // The last three columns are the expected enable states of 30087, 30025 and 30035 for the
  // instrument.
  struct Case {
    uint16_t codeType;
    bool index;
    int gann, f10, star;
  } cases[] = {
      {0x1101, false, 1, 1, 1},                            // Shanghai A shares
      {0x1100, true, 1, 0, 0},                             // its index kind: no F10, no star field
      {0x1401, false, 0, 1, 1},                            // the block market: no Gann
      {0x2801, false, 0, 1, 0}, {0x6101, false, 1, 1, 0},  // gold
  };
  for (const Case& c : cases) {
    // The page state carries a code type for the current instrument and one for the stored
    // request. Both get the same value, so the expected results do not depend on which of them a
    // rule reads.
    page.currentCodeType = page.storedCodeType = c.codeType;
    page.currentIsIndex = c.index;
    RecordingCmdUI gann(30087), f10(30025), star(30035);
    ApplyFrameCommandState(&gann, page, frame);
    ApplyFrameCommandState(&f10, page, frame);
    ApplyFrameCommandState(&star, page, frame);
    EXPECT_EQ(c.gann, gann.enabled) << std::hex << c.codeType;
    EXPECT_EQ(c.f10, f10.enabled) << std::hex << c.codeType;
    EXPECT_EQ(c.star, star.enabled) << std::hex << c.codeType;
  }
  // ex-rights marks from the chart flags
  struct Flags {
    // Exactly one of the three marks is checked for each flag value. 0xC0000 contains the bit
    // 0x40000, yet forward must be off there, so testing that bit alone is not enough to check the
    // forward command.
    uint64_t flags;
    int forward, backward, none;
  } modes[] = {{0, 0, 0, 1}, {0x40000, 1, 0, 0}, {0xC0000, 0, 1, 0}};
  for (const Flags& m : modes) {
    frame.chartFlags = m.flags;
    RecordingCmdUI f(29936), b(29937), n(29939);
    for (RecordingCmdUI* cmd : {&f, &b, &n}) ApplyFrameCommandState(cmd, page, frame);
    EXPECT_EQ(m.forward, f.checked);
    EXPECT_EQ(m.backward, b.checked);
    EXPECT_EQ(m.none, n.checked);
  }
  // periods and table modes are radios; the connection count enables 30016
  page.period = 3;
  page.tableMode = 2;
  // The commands that do not match must record 0, not -1: with period 3, 29857 gets the radio mark
  // and 29858 has its mark taken away. The same holds for 30042 and 30039 with table mode 2.
  RecordingCmdUI p3(29857), p4(29858), t2(30042), t0(30039), modes0(30038), disconnect(30016);
  for (RecordingCmdUI* cmd : {&p3, &p4, &t2, &t0, &modes0, &disconnect}) ApplyFrameCommandState(cmd, page, frame);
  EXPECT_EQ(1, p3.radio);
  EXPECT_EQ(0, p4.radio);
  EXPECT_EQ(1, t2.radio);
  EXPECT_EQ(0, t0.radio);
  EXPECT_EQ(1, modes0.enabled);
  EXPECT_EQ(-1, disconnect.enabled);  // nobody counts the connections
  // Zero is a known count and disables the command, unlike the default state, which leaves it
  // alone. The recorder can be reused because each further call has to replace the value before
  // it: -1, then 0, then 1.
  frame.connections = 0;
  ApplyFrameCommandState(&disconnect, page, frame);
  EXPECT_EQ(0, disconnect.enabled);
  frame.connections = 2;
  ApplyFrameCommandState(&disconnect, page, frame);
  EXPECT_EQ(1, disconnect.enabled);
  // the status bar and the marquee
  frame.statusBarVisible = true;
  RecordingCmdUI status(29800), marquee(29798);
  ApplyFrameCommandState(&status, page, frame);
  ApplyFrameCommandState(&marquee, page, frame);
  EXPECT_EQ(1, status.checked);
  EXPECT_EQ(-1, marquee.enabled);  // without the marquee and the alarm notice windows
  frame.marqueeExists = frame.alarmNoticeExists = true;
  ApplyFrameCommandState(&marquee, page, frame);
  EXPECT_EQ(1, marquee.enabled);
  EXPECT_EQ(0, marquee.checked);
}

// The texts name what the command would do next, so paging that is switched on reads as "stop".
// The recorder catches the text itself; the pop-up stays empty and matters only as a menu pointer
// that is not null.
TEST(CommandStates, MenuTextsFollowTheStates) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  CommandFrameState frame;
  CommandPageState page = Page(4);
  page.hasActivePane = true;
  page.autoPaging = true;
  RecordingCmdUI paging(29804, &menu), full(30007, &menu), right(29985, &menu);
  // With both flags set, the full-screen and right-bar items offer to close and to hide. The
  // second round clears both and expects the opposite texts from the same recorders.
  frame.chartFlags = 0x100 | 0x80;
  for (RecordingCmdUI* cmd : {&paging, &full, &right}) ApplyFrameCommandState(cmd, page, frame);
  EXPECT_EQ("停止自动换页", paging.text);
  EXPECT_EQ("关闭全屏显示\tALT+ENTER", full.text);
  EXPECT_EQ("隐藏右边信息栏", right.text);  // no bar: the flag decides
  frame.rightBarExists = true;
  frame.chartFlags = 0;
  page.autoPaging = false;
  for (RecordingCmdUI* cmd : {&paging, &full, &right}) ApplyFrameCommandState(cmd, page, frame);
  EXPECT_EQ("自动换页", paging.text);
  EXPECT_EQ("全屏显示\tALT+ENTER", full.text);
  EXPECT_EQ("显示右边信息栏", right.text);
  // outside a menu the texts stay
  RecordingCmdUI button(29985);
  ApplyFrameCommandState(&button, page, frame);
  EXPECT_EQ("", button.text);
}

// Covers the menus built from ini files: the indicator categories by direct call, the same through
// the tool band's host, and the user block list that is rebuilt in place.
TEST(CommandMenus, IndicatorItemsKeepConsecutiveIdsAndUserBlocksStopAtEleven) {
  TempProgramFolder folder;
  WriteFileBytes(folder.Native("TechList.ini"),
                 "[趋势指标]\r\nMA=均线\r\nEMPTY=\r\nMACD=平滑异同\r\n[量仓指标]\r\nVOL=成交量\r\n");
  struct Case {
    int button;
    std::vector<std::string> items;
  } cases[] = {{28775, {"MA\t均线", "MACD\t平滑异同"}}, {28776, {}}, {28777, {"VOL\t成交量"}}};
  // An item's id is the button's id plus its place among the items kept: for 28775, MA gets 28775
  // and MACD 28776, although an empty key stands between them. Button 28776 has no section in the
  // file; that still counts as built and gives an empty menu.
  for (const Case& c : cases) {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    EXPECT_TRUE(BuildIndicatorCategoryMenu(&menu, c.button, folder.Windows("TechList.ini")));
    ASSERT_EQ(c.items.size(), (size_t)menu.GetMenuItemCount()) << c.button;
    for (size_t i = 0; i < c.items.size(); ++i) {
      CString text;
      menu.GetMenuString((UINT)i, text, MF_BYPOSITION);
      EXPECT_EQ(c.items[i], std::string(text));
      EXPECT_EQ(UINT(c.button + i), menu.GetMenuItemID((int)i));  // the empty key leaves no gap
    }
  }

  // the program's host of the tool band's buttons reads the Setting folder's
  WriteFileBytes(folder.Native("Setting/TechList.ini"), "[摆动指标]\r\nKDJ=随机指标\r\nRSI=\r\nWR=威廉\r\n");
  // The host is global to the process and is taken out again below, so that later tests do not
  // meet it. It is given no path and has to find the file in the program folder itself.
  InstallToolButtonHost();
  {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // RSI has no value and is dropped, so WR is the second item and takes id 28777, the button's
    // id plus 1.
    GetButtonXPHost().BuildIndicatorMenu(menu, 28776);
    ASSERT_EQ(2, menu.GetMenuItemCount());
    CString text;
    menu.GetMenuString(1, text, MF_BYPOSITION);
    EXPECT_EQ("WR\t威廉", std::string(text));
    EXPECT_EQ(28777u, menu.GetMenuItemID(1));
    // The menu lists WR from the ini file alone; an item there does not mean that a formula of
    // that name can be found.
    EXPECT_EQ(nullptr, GetButtonXPHost().FindIndicator("WR")) << "no such formula";
  }
  SetButtonXPHost(nullptr);

  std::string blocks = "[自定义板块]\r\n";
  // These keys have no value and still count as blocks, whereas the indicator menu drops such
  // keys. Fifteen are written so that the limit of eleven is really reached.
  for (int i = 1; i <= 15; ++i) blocks += "板块" + std::to_string(i) + "=\r\n";
  WriteFileBytes(folder.Native("UsrDefblock.def"), blocks);
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 29800, "状态条(&S)");
  // This item only marks the place at position 1. The rebuild replaces it, which is why the count
  // is 12, the status bar item plus eleven blocks, and not 13.
  menu.AppendMenu(MF_STRING, UserBlockCommand, "自选板块...");
  for (int round = 0; round < 2; ++round) {  // rebuilt, not doubled
    EXPECT_EQ(11, RebuildUserBlockMenu(&menu, 1, false, folder.Windows("UsrDefblock.def")));
    ASSERT_EQ(12, menu.GetMenuItemCount());
    EXPECT_EQ(29800u, menu.GetMenuItemID(0));
    EXPECT_EQ(UserBlockFirstId, menu.GetMenuItemID(1));
    EXPECT_EQ(UserBlockLastId, menu.GetMenuItemID(11));
    CString last;
    menu.GetMenuString(11, last, MF_BYPOSITION);
    EXPECT_EQ("板块11", std::string(last));
  }
  // A missing file still clears the old block items and leaves just the fixed item in front of
  // them.
  EXPECT_EQ(0, RebuildUserBlockMenu(&menu, 1, false, folder.Windows("none.def")));
  EXPECT_EQ(1, menu.GetMenuItemCount());
}

}  // namespace

namespace {

// Builds a market the way an answer from the server would: the description is encoded to bytes and
// read back into the global market table, where it stays until removed. A failed ASSERT in here
// leaves only this helper, so the caller has to check that its markets exist.
void AddMarket(const char* name, uint16_t type, const std::vector<KindSpec>& kinds) {
  MarketSpec market{name, type, 20100615, kinds, {}};
  // The number runs on across the kinds, so codes do not repeat within a market: counts of 2, 1, 0
  // and 1 give 00001 to 00004.
  int n = 0;
  for (const KindSpec& kind : kinds)
    for (int i = 0; i < kind.count; ++i)
      market.instruments.push_back({MakeKey(kind.type, ("0000" + std::to_string(++n)).c_str()), "名", 1000, 0});
  const std::string bytes = EncodeMarket(market);
  ASSERT_EQ(1, BuildMarketFromAnswer(bytes.data(), int(bytes.size()),
                                     GetMarketAnswerStockCount(bytes.data(), int(bytes.size())), nullptr, nullptr, 1));
}

}  // namespace

// This button takes its items from the loaded markets 0x2100 and 0x2200 and not from the ini file,
// whose name here belongs to no file the test writes.
TEST(CommandMenus, TheFuturesButtonListsTheNamedKindsWithInstrumentsOfBothMarkets) {
  CMenu menu;
  menu.CreatePopupMenu();
  // The market table outlives a single test, so both markets are removed first to make sure of the
  // case with neither.
  RemoveBourseInfo(0x2100);
  RemoveBourseInfo(0x2200);
  EXPECT_FALSE(BuildIndicatorCategoryMenu(&menu, FuturesCategoryButton, "none.ini")) << "neither market";
  const std::vector<std::pair<short, short>> day{{570, 690}, {780, 960}};
  AddMarket("港股", 0x2100,
            {{"主板", 0x2101, 2, 1000, 3, day},
             {"  ", 0x2102, 1, 1000, 3, day},
             {"创业板", 0x2103, 0, 1000, 3, day},
             {"权证", 0x2104, 1, 1000, 3, day}});
  AddMarket("港指", 0x2200, {{"指数", 0x2201, 1, 1000, 2, day}});
  CQVBourseInfo* first = GetBourseInfo(0x2100);
  CQVBourseInfo* second = GetBourseInfo(0x2200);
  ASSERT_TRUE(first && second);
  // Item ids are derived from these command ids, so they must be set before the menu is built.
  // Skipped kinds leave gaps here: 26703 gives 27108 + 66 = 27174 though the two kinds before it
  // have no item, and 26710 gives 27181.
  for (int k = 0; k < 4; ++k) first->kindCommandIds[k] = 26700 + k;
  second->kindCommandIds[0] = 26710;
  EXPECT_TRUE(BuildIndicatorCategoryMenu(&menu, FuturesCategoryButton, "none.ini"));
  std::vector<std::pair<UINT, std::string>> items;
  for (int i = 0; i < static_cast<int>(menu.GetMenuItemCount()); ++i) {
    CString text;
    menu.GetMenuString(i, text, MF_BYPOSITION);
    items.emplace_back(menu.GetMenuItemID(i), static_cast<const char*>(text));
  }
  // 27108 + (26700 - 26637): a blank name and a kind without instruments
  // give no item
  EXPECT_EQ((std::vector<std::pair<UINT, std::string>>{{27171, "主板"}, {27174, "权证"}, {27181, "指数"}}), items);
  // the same menu under the tool band's button 30060
  InstallToolButtonHost();
  CMenu button;
  button.CreatePopupMenu();
  GetButtonXPHost().BuildMarketKindMenu(button);
  EXPECT_EQ(3, button.GetMenuItemCount());
  EXPECT_EQ(27181u, button.GetMenuItemID(2));
  SetButtonXPHost(nullptr);
  RemoveBourseInfo(0x2100);
  RemoveBourseInfo(0x2200);
}

namespace {

// A page frame whose page the test stands in for: what the page views
// would report and what reaches the page.
class FrameMarketTest : public ::testing::Test {
 protected:
  // Clears the global frame flags and page list before the main frame starts, then creates one
  // page frame and puts recording functions in place of the page, the state reader and the
  // document services.
  void SetUp() override {
    ResetFirstFrameFlags();
    ClearOpenPages();
    FrameHooks hooks;
    hooks.openFormulary = [](HWND) { return false; };
    hooks.connectAll = [](CQVChildFrame*) { return true; };
    main_ = shelltest::StartMainFrame(app_, hooks, boxes_);
    ASSERT_NE(nullptr, main_);
    frame_ = new CChildFrame;
    FramePage record;
    record.name = "行情";
    ASSERT_TRUE(frame_->CreatePageFrame(main_, record));
    stock_.codeInfo = MakeKey(0x1101, "600000");
    MarketPageServices services;
    // Reads hasPage_ at each call, so a test can take the page away and give it back while the
    // frame lives on.
    services.hasPage = [this](CQVChildFrame* frame) { return frame == frame_ && hasPage_; };
    services.marketCommand = [this](CQVChildFrame*, UINT id) {
      toPage_.push_back(id);
      return 1;
    };
    // Hands out the address of the fixture's own record, so a change to stock_ shows at the next
    // call without installing the services again.
    services.currentStock = [this](CQVChildFrame*) { return &stock_; };
    services.indexDisplay = [this](CQVChildFrame*, UINT id) { indexDisplays_.push_back(id); };
    services.showFinanceGraph = [this](CQVChildFrame*) { ++financeGraphs_; };
    services.runItemCommand = [this](CQVChildFrame*, const CString& item) { items_.push_back(std::string(item)); };
    SetMarketPageServices(services);
    // The whole of page_ is copied first and then present is overwritten, so a test switches the
    // page with hasPage_; setting page_.present has no effect.
    SetPageStateReader([this](CQVChildFrame*, CommandPageState& state) {
      state = page_;
      state.present = hasPage_;
    });
    DocumentServices documents;
    // Notes the page asked for and returns null, as if it could not be opened. Commands that need
    // the new page therefore end here.
    documents.openSystemPage = [this](int id, bool, int) -> CQVChildFrame* {
      opened_.push_back(id);
      return nullptr;
    };
    InstallDocumentServices(documents);
  }
  // The installed functions capture this fixture. They are replaced by empty ones before the main
  // frame stops, so that nothing calls into the fixture during or after the shutdown.
  void TearDown() override {
    SetMarketPageServices(MarketPageServices());
    SetPageStateReader(nullptr);
    InstallDocumentServices(DocumentServices());
    shelltest::StopMainFrame(app_, main_);
  }
  std::string BlockFile(const char* name) { return folder_.Native(std::string("Block/") + name); }

  // Declared first, so the folder exists before the application object and is removed after it.
  TempProgramFolder folder_;
  CWinApp app_{"Quotation"};
  CMainFrame* main_ = nullptr;
  CChildFrame* frame_ = nullptr;
  std::vector<std::string> boxes_, items_;
  bool hasPage_ = true;
  CommandPageState page_;
  StockUserInfo stock_;
  std::vector<UINT> toPage_, indexDisplays_;
  std::vector<int> opened_;
  int financeGraphs_ = 0;
};

TEST_F(FrameMarketTest, BlockCommandsAddThePagesInstrumentAndTheRestGoToThePage) {
  WriteFileBytes(BlockFile("UsrDefblock.def"), "[常用板块]\r\n我的一=\r\n");
  // With this file 26265 is 热门, 26266 is 行业0 and 26565 is 行业299. The 301 blocks of the last
  // section and the one common block make 302, so 26566 is the last valid id and 26265 + 302 lies
  // just past the end.
  std::string def = "[常用板块]\r\n热门=\r\n[自定义板块]\r\n不算=\r\n[行业]\r\n";
  for (int i = 0; i < 301; ++i) def += "行业" + std::to_string(i) + "=\r\n";
  WriteFileBytes(BlockFile("block.def"), def);
  // The user's file comes before the system's, which makes 热门 the second name although it is the
  // first in its own file.
  EXPECT_EQ((std::vector<CString>{"我的一", "热门"}), CommonBlockNames());
  CString name;
  // the system blocks count from 26265 over the sections, "自定义板块" left out
  ASSERT_TRUE(ResolveSystemBlock(26265, name));
  EXPECT_STREQ("热门", name);
  ASSERT_TRUE(ResolveSystemBlock(26266, name));
  EXPECT_STREQ("行业0", name);
  EXPECT_FALSE(ResolveSystemBlock(26265 + 302, name));

  // Only two common blocks exist, so 26260, the third, has nothing to select. It must not fall
  // through to the page either, as the check on toPage_ shows.
  for (UINT id : {26257u, 26259u, 26260u, 26565u}) frame_->SendMessage(WM_COMMAND, id);
  EXPECT_TRUE(FileExists(BlockFile("热门.blk"))) << "26259: the second common block";
  EXPECT_FALSE(FileExists(BlockFile("我的一.blk"))) << "26257 selects none";
  EXPECT_TRUE(FileExists(BlockFile("行业299.blk"))) << "26565: the 301st system block";
  const long long size = FileSize(BlockFile("热门.blk"));
  frame_->SendMessage(WM_COMMAND, 26259);
  EXPECT_EQ(size, FileSize(BlockFile("热门.blk"))) << "an instrument is not written twice";
  EXPECT_TRUE(toPage_.empty()) << "the block commands stay with the frame";

  // the others go to the page; the index displays to the page's own handler
  frame_->SendMessage(WM_COMMAND, 26202);
  frame_->SendMessage(WM_COMMAND, 28465);
  frame_->SendMessage(WM_COMMAND, 27331);
  // Each of the three commands reaches one recorder only: the page gets 26202 and sees neither the
  // index display nor the item command.
  EXPECT_EQ(std::vector<UINT>{26202}, toPage_);
  EXPECT_EQ(std::vector<UINT>{28465}, indexDisplays_);
  EXPECT_EQ(std::vector<std::string>{"272;74"}, items_);
  EXPECT_EQ(27331u, LastMarketCommand(frame_));
  // 27221-27280 go to the market quote page, which does not open here
  frame_->SendMessage(WM_COMMAND, 27230);
  // Command 27230 asks for page 26201 and is then dropped because no page came back; toPage_ keeps
  // its single entry.
  EXPECT_EQ(std::vector<int>{26201}, opened_);
  EXPECT_EQ(std::vector<UINT>{26202}, toPage_);
  // without a page the market quote page is opened first
  hasPage_ = false;
  frame_->SendMessage(WM_COMMAND, 26203);
  EXPECT_EQ((std::vector<int>{26201, 26201}), opened_);
  EXPECT_EQ(std::vector<UINT>{26202}, toPage_);
  // The page must be back before the finance graph command, which is meant for a frame that has
  // one.
  hasPage_ = true;
  frame_->SendMessage(WM_COMMAND, 30648);
  EXPECT_EQ(1, financeGraphs_);
}

TEST_F(FrameMarketTest, MarketCommandStatesAndTheSystemBlockMenu) {
  // One section with two blocks, one without any, and the user's own section, which is left out of
  // the menu.
  WriteFileBytes(BlockFile("block.def"), "[行业]\r\n银行=\r\n保险=\r\n[空组]\r\n[自定义板块]\r\n我的=\r\n");
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 26262, "加入常用");
  menu.AppendMenu(MF_STRING, 26263, "系统板块");
  RecordingCmdUI blocks(26263, &menu);
  // MFC's menu update loop walks m_nIndex up to m_nIndexMax. A handler that replaces one item with
  // several has to write the new count back, here 2 - 1 + 3 = 4, or the loop would stop too early.
  blocks.m_nIndex = 1;
  blocks.m_nIndexMax = 2;
  UpdateFrameMarketCommand(frame_, &blocks);
  // the item goes; a separator, then one pop-up per section from 27497
  ASSERT_EQ(4, menu.GetMenuItemCount());
  EXPECT_EQ(26262u, menu.GetMenuItemID(0));
  EXPECT_EQ(0u, menu.GetMenuItemID(1));
  CMenu* industry = menu.GetSubMenu(2);
  ASSERT_NE(nullptr, industry);
  EXPECT_EQ(27497u, industry->GetMenuItemID(0));
  EXPECT_EQ(27498u, industry->GetMenuItemID(1));
  EXPECT_TRUE(menu.GetMenuState(3, MF_BYPOSITION) & MF_GRAYED) << "a section without blocks";
  EXPECT_EQ(4u, blocks.m_nIndexMax);

  page_.pageKind = 15;
  page_.currentKind = 272;
  page_.requestFlags = 0x0140 | 0x100;
  page_.storedKind = 144;
  page_.largeTextTable = true;
  // Makes 27820 the frame's last market command before the states are read; the rows expect its
  // check mark set and that of 27821 cleared.
  frame_->SendMessage(WM_COMMAND, 27820);
  struct Case {
    UINT id;
    int enabled, checked, radio;
  } cases[] = {{27820, -1, 1, -1}, {27821, -1, 0, -1}, {27332, -1, 1, -1}, {26233, 0, -1, -1}, {27321, -1, -1, 0}};
  // The radio of 27321 is 0 because 27321 | 0x100 is 27577, while the request's flags are 0x0140,
  // that is 320.
  for (const Case& c : cases) {
    RecordingCmdUI cmd(c.id);
    UpdateFrameMarketCommand(frame_, &cmd);
    EXPECT_EQ(c.enabled, cmd.enabled) << c.id;
    EXPECT_EQ(c.checked, cmd.checked) << c.id;
    EXPECT_EQ(c.radio, cmd.radio) << c.id;
  }
  // the ranking radio: (id | 0x100) against the request's flags
  page_.requestFlags = 27322 | 0x100;
  // 27322 | 0x100 is 27578, the very value now in the request's flags, so this command gets the
  // radio mark.
  RecordingCmdUI ranking(27322);
  UpdateFrameMarketCommand(frame_, &ranking);
  EXPECT_EQ(1, ranking.radio);
  // the finance graph: instruments of market 0x1000 that are not indices
  for (const auto& c : std::vector<std::pair<uint16_t, int>>{{0x1101, 1}, {0x1100, 0}, {0x8100, 0}}) {
    // Changed in place in the record that the currentStock service hands out. 0x1100 fails as an
    // index and 0x8100 as an instrument of another market.
    stock_.codeInfo.type = static_cast<short>(c.first);
    RecordingCmdUI graph(30648);
    UpdateFrameFinanceGraph(frame_, &graph);
    EXPECT_EQ(c.second, graph.enabled) << std::hex << c.first;
  }
}

}  // namespace
