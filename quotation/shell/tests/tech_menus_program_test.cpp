// The technical menu's windows in the running program against the
// simulated quote server, walked as a user walks them: the indicator lists
// of 趋势指标, 摆动指标 and 量仓指标 from the program folder's own file, an
// indicator taken there drawn on the chart, the modeless 板块分析 computing
// its blocks, and the trade systems of 交易优选 in a folder that started
// before the program had them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/winstr.h"
#include "quotation/chart/tests/formula_files.h"
#include "../../../tradeapi/tests/peers.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace tech_menus_program {

using testsupport::ReadFile;
using testsupport::WriteFile;

class TechMenusProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  static std::string u(const char* gbk) { return platform::GbkToUtf8(gbk); }
  // The lines of `out` that begin with `head`, what follows it on each.
  static std::vector<std::string> Lines(const std::string& out, const std::string& head) {
    std::vector<std::string> lines;
    for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1))
      lines.push_back(out.substr(at + head.size(), out.find('\n', at) - at - head.size()));
    return lines;
  }
  static std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    for (size_t from = 0;;) {
      const size_t bar = row.find(" | ", from);
      cells.push_back(row.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
      if (bar == std::string::npos) return cells;
      from = bar + 3;
    }
  }
};

// The program folder's indicator lists fill the pop-ups of 趋势指标, 摆动指标
// and 量仓指标 on a fresh folder, every item naming a formula the formula
// library starts with; the one taken goes to the chart page's active pane
// (its trend pane) as a dragged formula, which draws its lines.
TEST_F(TechMenusProgramTest, TheIndicatorPopupsListTheShippedIndicatorsAndTheOneTakenIsDrawn) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  const std::string shipped = ReadFile(testsupport::ProgramFolder() + "Setting/TechList.ini");
  ASSERT_FALSE(shipped.empty()) << "the build writes Setting/TechList.ini";
  ASSERT_TRUE(WriteFile(bin_ + "Setting/TechList.ini", shipped));
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CLOSE_MODALS=1", "QUOTATION_COMMAND_MENU=28775:0,28777:0,28776:1,28775:2"});
  EXPECT_EQ(0, status) << out;
  EXPECT_EQ((std::vector<std::string>{u("MA\t均线 | MACD\t平滑异同平均"), u("VOL\t成交量 | OPI\t持仓量"),
                                      u("KDJ\t随机指标"), u("MA\t均线 | MACD\t平滑异同平均")}),
            Lines(out, "Quotation: the page frame's pop-up lists "))
      << out;
  EXPECT_EQ((std::vector<std::string>{"28775 tracked 1 menu, closed", "28777 tracked 1 menu, closed",
                                      "28776 tracked 1 menu, item 1 taken", "28775 tracked 1 menu, item 2 taken"}),
            Lines(out, "Quotation: the command "))
      << out;
  // the formulas the items name, with their lines
  const std::vector<std::string> drops = Lines(out, "Quotation: formula ");
  ASSERT_EQ(2u, drops.size()) << out;
  const struct {
    const char* head;
    const char* lines;
  } dropped[] = {{"KDJ dropped on the trend pane of AUTD, ", ", lines of K D J"},
                 {"MACD dropped on the trend pane of AUTD, ", ", lines of DIFF DEA MACD"}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(0u, drops[i].find(dropped[i].head)) << drops[i];
    EXPECT_EQ(drops[i].size() - strlen(dropped[i].lines), drops[i].rfind(dropped[i].lines)) << drops[i];
  }
  EXPECT_NE(std::string::npos, out.find("Quotation: closed in order\n")) << out;
}

// The tool band's buttons 趋势指标 and 摆动指标 list the same entries as the
// menu's commands and take the same formula of an entry, its name (the key),
// not its description after the tab: the menu's MACD, then the buttons'
// MACD and KDJ are drawn.
TEST_F(TechMenusProgramTest, TheToolButtonsTakeTheIndicatorOfAnEntryAsTheMenuDoes) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  ASSERT_TRUE(
      WriteFile(bin_ + "Setting/TechList.ini", ReadFile(testsupport::ProgramFolder() + "Setting/TechList.ini")));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CLOSE_MODALS=1", "QUOTATION_COMMAND_MENU=28775:2",
                                        "QUOTATION_TOOL_BUTTON_MENU=28775:2,28776:1,28777:0"});
  EXPECT_EQ(0, status) << out;
  const std::string trend = u("MA\t均线 | MACD\t平滑异同平均");
  EXPECT_EQ(std::vector<std::string>{trend}, Lines(out, "Quotation: the page frame's pop-up lists ")) << out;
  EXPECT_EQ((std::vector<std::string>{trend, u("KDJ\t随机指标"), u("VOL\t成交量 | OPI\t持仓量")}),
            Lines(out, "Quotation: the tool button's pop-up lists "))
      << out;
  EXPECT_EQ((std::vector<std::string>{"28775 tracked 1 menu, item 2 taken", "28776 tracked 1 menu, item 1 taken",
                                      "28777 tracked 1 menu, closed"}),
            Lines(out, "Quotation: the tool button "))
      << out;
  const std::vector<std::string> drops = Lines(out, "Quotation: formula ");
  ASSERT_EQ(3u, drops.size()) << out;
  const char* const dropped[] = {"MACD dropped on the trend pane of AUTD, ", "MACD dropped on the trend pane of AUTD, ",
                                 "KDJ dropped on the trend pane of AUTD, "};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(0u, drops[i].find(dropped[i])) << drops[i];
  EXPECT_NE(std::string::npos, out.find("Quotation: closed in order\n")) << out;
}

// 板块分析 is a modeless window: opened from the menu it lists the blocks
// of 所有板块 with their stock counts; 开始分析 computes its project columns
// over every stock's stored days (a constant 1 and the close, each as the
// mean and the total of the block), and once its buttons come back the rows
// show the aggregates; 关闭 closes it and keeps its columns for the next
// start.
TEST_F(TechMenusProgramTest, TheBlockAnalysisComputesItsBlocksAndShowsTheirRows) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  int status = 0;
  // the gold market's day history in the store, as the data download
  // window writes it
  const std::string download =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30036", "QUOTATION_DOWNLOAD_DEMO=1"});
  ASSERT_NE(std::string::npos, download.find(u("instruments: 顺利完成\n"))) << download;
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"ONE", "X:C-C+1;"}, {"LASTC", "X:C;"}}, true)));
  ASSERT_TRUE(WriteFile(bin_ + "Setting/blockanalyse.def",
                        u("[个数]\n;ONE\n1-0\n[合计]\n;ONE\n0-2\n[均价]\n;LASTC\n1-0\n[总价]\n;LASTC\n1-2\n")));
  mkdir((bin_ + "Block").c_str(), 0755);
  ASSERT_TRUE(WriteFile(bin_ + "Block/UsrDefblock.def", u("[自定义板块]\n黄金=-\n白银=-\n")));
  const std::string magic("\x78\x03\x00\x00", 4);
  auto gold = [](const char* code) {
    return std::string("\x01\x61", 2) + std::string(code).append(6, '\0').substr(0, 6);
  };
  ASSERT_TRUE(WriteFile(bin_ + u("Block/黄金.blk"), magic + gold("AU9999") + gold("AU9995") + gold("AUTD")));
  ASSERT_TRUE(WriteFile(bin_ + u("Block/白银.blk"), magic + gold("AG9999") + gold("AGTD")));
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=29808",
                    "QUOTATION_DIALOG_STEPS=" + u("板块分析 |rows:1104|click:7036|wait:7036|rows:1104|click:7057")});
  EXPECT_EQ(0, status) << out;
  const std::vector<std::string> rows = Lines(out, u("Quotation: [板块分析 ] row "));
  // before and after the computation: the same blocks in the same order
  ASSERT_EQ(6u, rows.size()) << out;
  const struct {
    const char* name;
    int count;
  } blocks[] = {{"自选板块", 0}, {"白银", 2}, {"黄金", 3}};  // in the order of their names
  double means[3] = {};
  for (size_t i = 0; i < 3; ++i) {
    const std::string place = std::to_string(i) + " of 1104: ";
    ASSERT_EQ(0u, rows[i].find(place)) << rows[i];
    ASSERT_EQ(0u, rows[i + 3].find(place)) << rows[i + 3];
    const std::vector<std::string> before = Cells(rows[i].substr(place.size()));
    const std::vector<std::string> after = Cells(rows[i + 3].substr(place.size()));
    // 板块名 | 股票数 | the four project columns
    ASSERT_EQ(6u, before.size()) << rows[i];
    ASSERT_EQ(6u, after.size()) << rows[i + 3];
    EXPECT_EQ(u(blocks[i].name), before[0]);
    EXPECT_EQ(u(blocks[i].name), after[0]);
    EXPECT_EQ(std::to_string(blocks[i].count), before[1]);
    EXPECT_EQ(std::to_string(blocks[i].count), after[1]);
    for (size_t column = 2; column < 6; ++column) EXPECT_EQ("", before[column]) << "nothing computed yet";
    if (blocks[i].count == 0) {
      EXPECT_EQ((std::vector<std::string>{"0.00", "0", "0.00", "0.00"}),
                std::vector<std::string>(after.begin() + 2, after.end()))
          << rows[i + 3];
      continue;
    }
    // every stock of the block had its days: the mean of 1 is 1, the total
    // the block's count; the block's total close is its mean times its count
    EXPECT_EQ("1.00", after[2]) << rows[i + 3];
    EXPECT_EQ(std::to_string(blocks[i].count), after[3]) << rows[i + 3];
    const double mean = atof(after[4].c_str()), total = atof(after[5].c_str());
    means[i] = mean;
    EXPECT_GT(mean, 0) << rows[i + 3];
    EXPECT_NEAR(mean * blocks[i].count, total, 0.01 * blocks[i].count) << rows[i + 3];
  }
  // each stock with its own close: the codes of letters are told apart
  EXPECT_GT(means[2], 2 * means[1]) << "gold above silver";
  // the window went with 关闭, and its columns were kept
  EXPECT_EQ(std::string::npos, out.find(u("[板块分析 ] step wait:7036 could not"))) << out;
  EXPECT_EQ(u("[个数]\n;ONE\n1-0\n[合计]\n;ONE\n0-2\n[均价]\n;LASTC\n1-0\n[总价]\n;LASTC\n1-2\n"),
            ReadFile(bin_ + "Setting/blockanalyse.def"));
  EXPECT_NE(std::string::npos, out.find("Quotation: closed in order\n")) << out;
}

// The same code on the simulated server's two bourses: a Shanghai and a
// Shenzhen share of the digits 000001, each with a close of its own, each in
// a block of its own and both in a third. Each block's values are its own
// shares', where the Shenzhen block took the Shanghai share's. The kinds of
// project column: an indicator of the formula library as the mean, the
// total and the mean weighted by the tradable shares (the server gives the
// shares no figures: no weight), and a column whose name is no formula.
class TwoBoursesBlockTest : public TechMenusProgramTest {
 protected:
  TwoBoursesBlockTest() {
    const std::string market = dir_.File("market");
    mkdir(market.c_str(), 0755);
    mkdir((market + "/1200").c_str(), 0755);
    // code type, code, name, previous close; the second market's files in
    // a folder of its own
    WriteFile(market + "/instruments.txt", "4353 000001 沪同码 2000\n4609 000001 深同码 800\n");
    const struct {
      const char* folder;
      int close;
    } shares[] = {{"/", 2000}, {"/1200/", 800}};
    for (const auto& share : shares) {
      std::string days, trend;
      for (int d = 0; d < 30; ++d) {
        const std::string c = std::to_string(share.close);
        days += "20260101 " + c + " " + c + " " + c + " " + c + " 1000\n";
      }
      for (int m = 0; m < 10; ++m) trend += std::to_string(share.close) + " 10\n";
      WriteFile(market + share.folder + "day-000001.txt", days);
      WriteFile(market + share.folder + "trend-000001.txt", trend);
    }
    serverOptions_ = {"--data", market};
  }
};

TEST_F(TwoBoursesBlockTest, EachBlockTakesTheValuesOfItsOwnBoursesShares) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  int status = 0;
  const std::string download = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30036",
                                             "QUOTATION_DOWNLOAD_DEMO=1", "QUOTATION_DOWNLOAD_MARKETS=1100,1200"});
  ASSERT_NE(std::string::npos, download.find(u("instruments: 顺利完成\n"))) << download;
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"LASTC", "X:C;"}}, true)));
  // format 1 ("123.45"), methods 0 (mean), 2 (total) and 1 (weighted)
  ASSERT_TRUE(WriteFile(bin_ + "Setting/blockanalyse.def",
                        u("[均价]\n;LASTC\n1-0\n[总价]\n;LASTC\n1-2\n[加权]\n;LASTC\n1-1\n[无此]\n;NOSUCH\n1-0\n")));
  mkdir((bin_ + "Block").c_str(), 0755);
  ASSERT_TRUE(WriteFile(bin_ + "Block/UsrDefblock.def", u("[自定义板块]\n沪市=-\n深市=-\n两市=-\n")));
  const std::string magic("\x78\x03\x00\x00", 4);
  const std::string shanghai = std::string("\x01\x11", 2) + "000001", shenzhen = std::string("\x01\x12", 2) + "000001";
  ASSERT_TRUE(WriteFile(bin_ + u("Block/沪市.blk"), magic + shanghai));
  ASSERT_TRUE(WriteFile(bin_ + u("Block/深市.blk"), magic + shenzhen));
  ASSERT_TRUE(WriteFile(bin_ + u("Block/两市.blk"), magic + shenzhen + shanghai));
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=29808",
                    "QUOTATION_DIALOG_STEPS=" + u("板块分析 |click:7036|wait:7036|rows:1104|click:7057")});
  EXPECT_EQ(0, status) << out;
  std::vector<std::string> rows;
  for (const std::string& row : Lines(out, u("Quotation: [板块分析 ] row ")))
    rows.push_back(row.substr(row.find(": ") + 2));
  std::sort(rows.begin(), rows.end());
  // 板块名 | 股票数 | 均价 | 总价 | 加权 | 无此
  std::vector<std::string> expected = {
      u("自选板块 | 0 | 0.00 | 0.00 | 0.00 | 0.00"), u("沪市 | 1 | 20.00 | 20.00 | 0.00 | 0.00"),
      u("深市 | 1 | 8.00 | 8.00 | 0.00 | 0.00"), u("两市 | 2 | 14.00 | 28.00 | 0.00 | 0.00")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, rows) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: closed in order\n")) << out;
}

// A folder the program started in before it had its trade systems (its
// trade-system tree holds only the user's own, its default store the
// indicators' sources): at the next start 交易优选 lists the user's system
// first, then MATS and BRKTS; the start after lists them the same.
TEST_F(TechMenusProgramTest, AFolderFromBeforeTheTradeSystemsGetsThemAndKeepsTheUsersOwn) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  int status = 0;
  const std::string fresh = Run(&status, {"QUOTATION_CHARTS=0"});
  ASSERT_EQ(0, status) << fresh;
  const std::string defaults = bin_ + "Setting/FomulaDefault.cfg";
  ASSERT_NE(std::string::npos, ReadFile(defaults).find("1MACD=")) << "a fresh folder is given the set";
  for (const char* key : {"2MATS", "2BRKTS"})
    ASSERT_TRUE(WritePrivateProfileStringA("公式管理", key, nullptr, defaults.c_str()));
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/交易系统.exp").c_str()),
                        KindTreeImage({{"JYTEST", "ENTERLONG:CROSS(C,MA(C,5));EXITLONG:CROSS(MA(C,5),C);"}}, true, 4,
                                      u("交易系统").c_str())));
  for (const char* start : {"next", "after"}) {
    const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_BATCH_EVALUATION=1"});
    EXPECT_EQ(0, status) << start << "\n" << out;
    EXPECT_NE(std::string::npos, out.find(u("Quotation: [交易优选] lists JYTEST | MATS | BRKTS\n"))) << start << "\n"
                                                                                                     << out;
  }
}

}  // namespace tech_menus_program
