// The settings and tool windows of the main menu walked as a user walks
// them, in the running program against the simulated server serving the
// Shanghai A shares besides gold: what a window shows, what its buttons do
// and what it keeps for the next start.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/winstr.h"
#include "../../../tradeapi/tests/peers.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace menu_walk_program {

using testsupport::ReadFile;
using testsupport::WriteFile;

class MenuWalkProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  MenuWalkProgramTest() { serverOptions_ = {"--log", dir_.File("quotesrv.log"), "--stocks"}; }

  static std::string u(const char* gbk) { return platform::GbkToUtf8(gbk); }
  // The menu command given on the market page, with the steps of its
  // dialogs (lines "CAPTION|STEP|STEP", GBK); its output.
  std::string Walk(int* status, const std::string& command, const std::string& steps) {
    return Run(status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=" + command,
                        "QUOTATION_DIALOG_STEPS=" + u(steps.c_str())});
  }
  // The text of the trace line of control `id` of the dialog `caption`
  // after `from`, empty when there is none.
  static std::string Control(const std::string& out, const char* caption, int id, size_t from = 0) {
    const std::string head = u("Quotation: [") + u(caption) + "] control " + std::to_string(id) + " ";
    const size_t at = out.find(head, from);
    return at == std::string::npos ? std::string()
                                   : out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  }
};

// The archive form of a strip instrument: code type, code, name and
// letters as counted strings, the previous close and the five-day volume.
std::string StripInstrument(uint16_t type, const std::string& code) {
  std::string record(reinterpret_cast<const char*>(&type), 2);
  record += static_cast<char>(code.size()) + code + std::string(2, '\0');
  return record + std::string(8, '\0');
}

// "指数条设置" lists the groups of the strip's file, which begins with its
// 16-byte header; an instrument the user adds to the third list with the
// picker is there again at the next start, in a file of the same form.
TEST_F(MenuWalkProgramTest, TheIndexStripSettingsShowTheStripsFileAndKeepTheUsersPickAfterARestart) {
  const std::string header("\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16);
  // the current market 0x1000 and one group: market 0x4000 with 600001
  std::string file = header + std::string("\x00\x10\x01\x00\x00\x00\x00\x40", 8);
  file += StripInstrument(0x1101, "600001") + StripInstrument(0, "") + StripInstrument(0, "");
  mkdir((bin_ + "UserDefineIndex").c_str(), 0755);
  const std::string strips = bin_ + "UserDefineIndex/UserDefineIndex.dat";
  ASSERT_TRUE(WriteFile(strips, file));

  int status = 0;
  std::string out = Walk(&status, "30003",
                         "指数条设置|dump|focus:10317|click:10066|ok\n"
                         "选择股票|row:1037=2|ok");
  EXPECT_EQ(0, status) << out;
  EXPECT_EQ(u("ListBox \"\" 1 items: 600001 东海钢铁"), Control(out, "指数条设置", 16134)) << out;
  EXPECT_EQ("ListBox \"\" 0 items", Control(out, "指数条设置", 10317)) << out;
  EXPECT_EQ(header, ReadFile(strips).substr(0, 16));

  out = Walk(&status, "30003", "指数条设置|dump|cancel");
  EXPECT_EQ(0, status) << out;
  EXPECT_EQ(u("ListBox \"\" 1 items: 600001 东海钢铁"), Control(out, "指数条设置", 16134)) << out;
  EXPECT_EQ(u("ListBox \"\" 1 items: 1A0001 上证指数"), Control(out, "指数条设置", 10317)) << out;
}

// "期货计算器": the user adds a contract of 8% margin, 1.5‰ fee and 1000
// a lot and works out two lots long from 300 to 310; at the next start the
// contract and the profit and stop-loss percentages are there, and the
// prices of those percentages follow them.
TEST_F(MenuWalkProgramTest, TheFuturesCalculatorWorksOutATradeOfTheUsersContractAndKeepsItAfterARestart) {
  int status = 0;
  std::string out = Walk(&status, "29818",
                         "期货计算器|click:10430|set:10342=300|set:10343=310|set:10344=2|click:1|dump|click:10433\n"
                         "费率设置|set:10432=Au99|set:10036=8|set:10037=1.5|check:10307=1|set:10038=1000|ok\n"
                         "修改盈亏止损|set:10036=2|set:10037=1|ok");
  EXPECT_EQ(0, status) << out;
  const struct {
    int id;
    const char* shown;
  } results[] = {{10325, "48000"}, {10326, "49600"},   {10327, "1830"},    {10328, "600000"},  {10329, "620000"},
                 {10330, "18170"}, {10331, "18.2742"}, {10332, "300.915"}, {10333, "300.915"}, {10334, "300.915"}};
  for (const auto& result : results)
    EXPECT_EQ(std::string("Static \"") + result.shown + "\"", Control(out, "期货计算器", result.id)) << result.id;
  const std::string kept = ReadFile(bin_ + "Setting/FuturesCalc.ini");
  EXPECT_NE(std::string::npos, kept.find("Au99=8.000;1.500;1000.000000;0;0.000;0")) << kept;

  out = Walk(&status, "29818", "期货计算器|set:10342=300|set:10343=310|set:10344=2|click:1|dump");
  EXPECT_EQ(0, status) << out;
  EXPECT_EQ("ComboBox \"Au99\" 1 items: *Au99", Control(out, "期货计算器", 10340)) << out;
  EXPECT_EQ("Static \"306.915\"", Control(out, "期货计算器", 10333)) << "2% of 300 above break-even\n" << out;
  EXPECT_EQ("Static \"297.915\"", Control(out, "期货计算器", 10334)) << "1% of 300 below break-even\n" << out;
}

// "板块组合计算": the user picks the blocks 甲 and 乙 with the block
// manager, works out their union (甲's order, then what only 乙 holds) and
// adds it to 自选板块, whose file then holds the four shares.
TEST_F(MenuWalkProgramTest, TheBlockCalculationListsTheUnionOfTwoBlocksAndAddsItToABlock) {
  mkdir((bin_ + "Block").c_str(), 0755);
  ASSERT_TRUE(WriteFile(bin_ + "Block/UsrDefblock.def", "[自定义板块]\n自选板块=-\n甲=-\n乙=-\n"));
  const std::string magic("\x78\x03\x00\x00", 4);
  auto share = [](const char* code) { return std::string("\x01\x11", 2) + code; };
  ASSERT_TRUE(WriteFile(bin_ + u("Block/甲.blk"), magic + share("600000") + share("600001") + share("600002")));
  ASSERT_TRUE(WriteFile(bin_ + u("Block/乙.blk"), magic + share("600003") + share("600001")));
  int status = 0;
  const std::string out = Walk(&status, "29810",
                               "板块组合计算|click:10194|click:10195|click:10197|dump|click:10198|cancel\n"
                               "选择板块...|row:1038=1|ok\n"
                               "选择板块...|row:1038=2|ok\n"
                               "保存到板块...|row:1038=0|ok");
  EXPECT_EQ(0, status) << out;
  EXPECT_EQ(u("Static \"甲\""), Control(out, "板块组合计算", 10200)) << out;
  EXPECT_EQ(u("Static \"乙\""), Control(out, "板块组合计算", 10201)) << out;
  EXPECT_EQ(u("Static \"计算结果:共    4 只股票\""), Control(out, "板块组合计算", 10202)) << out;
  EXPECT_EQ("SysListView32 \"\" 4 rows: 600000, 600001, 600002, 600003", Control(out, "板块组合计算", 10193)) << out;
  EXPECT_EQ(magic + share("600000") + share("600001") + share("600002") + share("600003"),
            ReadFile(bin_ + u("Block/自选板块.blk")));
}

// "排名菜单设置..." and "星空图选项...": the fields the user chooses, with
// the ranking names he types and on both axes of the star field, are there
// again at the next start, marked as chosen in the list of fields.
TEST_F(MenuWalkProgramTest, TheRankingMenuAndStarFieldSettingsKeepTheChosenFieldsForTheNextStart) {
  int status = 0;
  std::string out = Walk(&status, "27220,29232",
                         "显示字段|row:10004=2|click:10009|row:10008=0|set:10185=价高|set:10186=价低|ok\n"
                         "选项|row:10004=1|click:10009|check:10292=1|row:10004=3|click:10009|ok");
  EXPECT_EQ(0, status) << out;
  out = Walk(&status, "27220,29232",
             "显示字段|row:10008=0|dump|cancel\n"
             "选项|dump|check:10292=1|dump|cancel");
  EXPECT_EQ(0, status) << out;
  EXPECT_EQ(u("ListBox \"\" 1 items: *现价"), Control(out, "显示字段", 10008)) << out;
  EXPECT_EQ(u("Edit \"价高\""), Control(out, "显示字段", 10185)) << out;
  EXPECT_EQ(u("Edit \"价低\""), Control(out, "显示字段", 10186)) << out;
  const std::string axisX = Control(out, "选项", 10008);
  EXPECT_EQ(u("ListBox \"\" 1 items: 现价"), axisX) << out;
  const size_t second = out.find(u("[选项] control 10008 ")) + 1;
  EXPECT_EQ(u("ListBox \"\" 1 items: 总手"), Control(out, "选项", 10008, second)) << out;
  // the marks of the axis shown
  EXPECT_EQ(0u, Control(out, "选项", 10004).find(u("ListBox \"\" 25 items: 开盘, 现价*, 涨跌, 总手, "))) << out;
}

// "设置常用指标..." of the K-line's menu opens "定义常用指标": the user takes
// KDJ out of the common indicators, and at the next start the page lists
// the other four in their order, with KDJ no longer marked among all.
TEST_F(MenuWalkProgramTest, TheCommonIndicatorsTheUserKeepsAreThereAtTheNextStart) {
  int status = 0;
  auto walk = [&](const char* steps) {
    return Run(&status,
               {"QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=28826", "QUOTATION_DIALOG_STEPS=" + u(steps)});
  };
  std::string out = walk("系统设置|row:10008=3|click:1218|ok");
  EXPECT_EQ(0, status) << out;
  out = walk("系统设置|dump|cancel");
  EXPECT_EQ(0, status) << out;
  EXPECT_EQ(u("#32770 \"定义常用指标\""), Control(out, "系统设置", 0)) << out;
  EXPECT_EQ(u("ListBox \"\" 4 items: *MA-均线, VOL-成交量, MACD-平滑异同平均, OPI-持仓量"),
            Control(out, "系统设置", 10008))
      << out;
  EXPECT_EQ(u("ListBox \"\" 5 items: KDJ-随机指标, MA-均线*, MACD-平滑异同平均*, OPI-持仓量*, VOL-成交量*"),
            Control(out, "系统设置", 10004))
      << out;
}

// The pop-up "自选板块" of the menu "系统" lists the user's blocks as the
// menu opens, and keeps "自选板块..." while there is none; the menu itself
// still ends with 退出.
TEST_F(MenuWalkProgramTest, TheUserBlocksPopupOfTheSystemMenuListsTheBlocksInsideIt) {
  const struct {
    const char* blocks;  // UsrDefblock.def, none for nullptr
    const char* popup;   // the pop-up's items as the menu shows them
  } cases[] = {{"[自定义板块]\n自选板块=-\n甲=-\n", "  > 自选板块\n    29832 自选板块\n    29833 甲\n  29813 "},
               {nullptr, "  > 自选板块\n    29898 自选板块...\n  29813 "}};
  for (const auto& c : cases) {
    mkdir((bin_ + "Block").c_str(), 0755);
    if (c.blocks) ASSERT_TRUE(WriteFile(bin_ + "Block/UsrDefblock.def", c.blocks));
    else unlink((bin_ + "Block/UsrDefblock.def").c_str());
    int status = 0;
    // the menu's trace is in the program's own encoding
    const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_MAIN_MENU=1"});
    EXPECT_EQ(0, status) << out;
    const size_t menu = out.find("Quotation: the main menu's popup 系统(&S) shows\n");
    ASSERT_NE(std::string::npos, menu) << out;
    const size_t end = out.find("Quotation: ", menu + 1);
    const std::string items = out.substr(menu, end - menu);
    EXPECT_NE(std::string::npos, items.find(c.popup)) << items;
    EXPECT_EQ(items.size() - strlen("  57665 退出(&X)\n"), items.rfind("  57665 退出(&X)\n")) << items;
  }
}

// The pop-ups of the main menu that the program fills from files keep an
// item when there is nothing to list (no colour scheme, no information
// configuration), so that they fill again once there is.
TEST_F(MenuWalkProgramTest, ThePopupsOfTheMainMenuKeepTheirItemWhenNothingFillsThem) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_MAIN_MENU=1"});
  EXPECT_EQ(0, status) << out;
  for (const char* popup : {"  > 配色方案\n    28879 无\n", "    > 定制资讯\n      28513 服务端没有定制项目\n",
                            "  > 字体方案\n    28878 无\n"})
    EXPECT_NE(std::string::npos, out.find(popup)) << popup << "\n" << out;
}

}  // namespace menu_walk_program
