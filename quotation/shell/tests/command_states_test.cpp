// The command states of the page frames (command x page kind -> enable,
// check, radio and text) and their run-time menus from ini fixtures.
#include <gtest/gtest.h>

#include <string>

#include "platform/winstr.h"
#include "quotation/controls/menus/ButtonXP.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/shell/CommandStates.h"

using namespace qshell;

namespace {

// A command interface that records what the rules did.
struct RecordingCmdUI : CCmdUI {
  explicit RecordingCmdUI(UINT id, CMenu* menu = nullptr) {
    m_nID = id;
    m_pMenu = menu;
  }
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  void SetCheck(int c) override { checked = c; }
  void SetRadio(BOOL on) override { radio = on ? 1 : 0; }
  void SetText(LPCSTR t) override { text = t; }
  int enabled = -1, checked = -1, radio = -1;  // -1: left as it was
  std::string text;
};

CommandPageState Page(int kind) {
  CommandPageState page;
  page.present = true;
  page.pageKind = kind;
  return page;
}

TEST(CommandStates, TheRulesOfTheFrameCommandsByPageKind) {
  CommandPageState none;
  CommandPageState trend = Page(3), kline = Page(4), gann = Page(5), table = Page(15), other = Page(7);
  CommandPageState hot = Page(3);
  hot.storedKind = 144;
  hot.hasStoredRequest = true;
  CommandPageState trendPane = Page(3);
  trendPane.hasActivePane = true;
  trendPane.paneStyle = 0x400000;
  CommandFrameState frame;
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
      {"recent days, table", 29950, table, 1, -1},
      {"recent days, Gann", 29950, gann, 0, -1},
      {"30081, kind 7", 30081, other, 1, -1},
      {"30081, table", 30081, table, 0, -1},
      {"30082, Gann", 30082, gann, 1, -1},
      {"multi-period, hot blocks", 29868, hot, 0, -1},
      {"multi-period, trend", 29868, trend, 1, -1},
      {"page manager bar", 29803, trend, -1, 0},
      {"F10, hot blocks", 30025, hot, 0, -1},
  };
  for (const Case& c : cases) {
    RecordingCmdUI cmd(c.id);
    ApplyFrameCommandState(&cmd, c.page, frame);
    EXPECT_EQ(c.enabled, cmd.enabled) << c.name;
    EXPECT_EQ(c.checked, cmd.checked) << c.name;
  }
}

TEST(CommandStates, InstrumentsFlagsAndFramesDecideTheirCommands) {
  CommandFrameState frame;
  CommandPageState page = Page(4);
  page.hasStoredRequest = true;
  page.hasCurrentInstrument = true;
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
  RecordingCmdUI p3(29857), p4(29858), t2(30042), t0(30039), modes0(30038), disconnect(30016);
  for (RecordingCmdUI* cmd : {&p3, &p4, &t2, &t0, &modes0, &disconnect}) ApplyFrameCommandState(cmd, page, frame);
  EXPECT_EQ(1, p3.radio);
  EXPECT_EQ(0, p4.radio);
  EXPECT_EQ(1, t2.radio);
  EXPECT_EQ(0, t0.radio);
  EXPECT_EQ(1, modes0.enabled);
  EXPECT_EQ(-1, disconnect.enabled);  // nobody counts the connections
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

TEST(CommandStates, MenuTextsFollowTheStates) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  CommandFrameState frame;
  CommandPageState page = Page(4);
  page.hasActivePane = true;
  page.autoPaging = true;
  RecordingCmdUI paging(29804, &menu), full(30007, &menu), right(29985, &menu);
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

TEST(CommandMenus, IndicatorItemsKeepConsecutiveIdsAndUserBlocksStopAtEleven) {
  TempProgramFolder folder;
  WriteFileBytes(folder.Native("TechList.ini"),
                 "[趋势指标]\r\nMA=均线\r\nEMPTY=\r\nMACD=平滑异同\r\n[量仓指标]\r\nVOL=成交量\r\n");
  struct Case {
    int button;
    std::vector<std::string> items;
  } cases[] = {{28775, {"MA\t均线", "MACD\t平滑异同"}}, {28776, {}}, {28777, {"VOL\t成交量"}}};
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
  InstallToolButtonHost();
  {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    GetButtonXPHost().BuildIndicatorMenu(menu, 28776);
    ASSERT_EQ(2, menu.GetMenuItemCount());
    CString text;
    menu.GetMenuString(1, text, MF_BYPOSITION);
    EXPECT_EQ("WR\t威廉", std::string(text));
    EXPECT_EQ(28777u, menu.GetMenuItemID(1));
    EXPECT_EQ(nullptr, GetButtonXPHost().FindIndicator("WR")) << "no such formula";
  }
  SetButtonXPHost(nullptr);

  std::string blocks = "[自定义板块]\r\n";
  for (int i = 1; i <= 15; ++i) blocks += "板块" + std::to_string(i) + "=\r\n";
  WriteFileBytes(folder.Native("UsrDefblock.def"), blocks);
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 29800, "状态条(&S)");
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
  EXPECT_EQ(0, RebuildUserBlockMenu(&menu, 1, false, folder.Windows("none.def")));
  EXPECT_EQ(1, menu.GetMenuItemCount());
}

}  // namespace

namespace {

void AddMarket(const char* name, uint16_t type, const std::vector<KindSpec>& kinds) {
  MarketSpec market{name, type, 20100615, kinds, {}};
  int n = 0;
  for (const KindSpec& kind : kinds)
    for (int i = 0; i < kind.count; ++i)
      market.instruments.push_back({MakeKey(kind.type, ("0000" + std::to_string(++n)).c_str()), "名", 1000, 0});
  const std::string bytes = EncodeMarket(market);
  ASSERT_EQ(1, BuildMarketFromAnswer(bytes.data(), int(bytes.size()),
                                     GetMarketAnswerStockCount(bytes.data(), int(bytes.size())), nullptr, nullptr, 1));
}

}  // namespace

TEST(CommandMenus, TheFuturesButtonListsTheNamedKindsWithInstrumentsOfBothMarkets) {
  CMenu menu;
  menu.CreatePopupMenu();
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
