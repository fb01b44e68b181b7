// Pages the user makes of views in the running program, against the
// simulated quote server: a content chosen for a unit of a new page shows
// the instrument of the page seen last with the server's bars and comes
// back under its title after a restart; a page's K-line pane follows a
// formula renamed in the formula manager, lets go of it deleted for good,
// and the page saved at the exit names the formula by its new name when it
// opens after a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/winbase.h"
#include "platform/winstr.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace page_formulas_program {

using testsupport::ProgramFolder;

class PageFormulasProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  PageFormulasProgramTest() { xOptions_ = {"-noreset"}; }
  void SetUp() override {
    if (!std::filesystem::exists(ProgramFolder() + "libFormulary.so")) GTEST_SKIP() << "libFormulary.so is not built";
    SimProgramTest::SetUp();
    if (Ready()) std::filesystem::create_directories(bin_ + "SelfDir");
  }

  // Runs the program to its end; the output of this run alone.
  std::string Run(int* status, const std::vector<std::string>& more) {
    std::vector<std::string> options = {"QUOTATION_CLOSE_MODALS=1"};
    options.insert(options.end(), more.begin(), more.end());
    const std::vector<std::string> env =
        spawnedprogram::RunEnvironment(display_, dir_.Path(), dir_.File("main.png"), options);
    return spawnedprogram::RunToEnd(bin_, port_, env, dir_.File("quotation" + std::to_string(++runs_) + ".out"),
                                    status);
  }

  // The lines in this order in `out`, each a GBK text; the first one
  // missing, or empty.
  static std::string MissingInOrder(const std::string& out, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
      const size_t found = out.find(platform::GbkToUtf8(line.c_str()), at);
      if (found == std::string::npos) return line;
      at = found;
    }
    return "";
  }

  int runs_ = 0;
};

// The chart page saved as the user's page "我的图" opens again as a page of
// views whose K-line pane draws MACD over the server's bars (the walk waits
// for them: the pane shows no bar before its history). Renamed by its label
// in the manager's tree, the pane's figure takes the new name and still
// draws its lines;
// deleted for good, it draws nothing, also when the page calculates again.
// The page saved at the exit names MACDX, and opens so after a restart.
TEST_F(PageFormulasProgramTest, AUsersPageFollowsAFormulaRenamedAndLetsGoOfItDeletedForGood) {
  int status = 0;
  const std::string out = Run(
      &status,
      {"QUOTATION_PAGE_COMMANDS=40505,shown", "QUOTATION_PAGE_PANES=1",
       "QUOTATION_PANES_SHOWING=page CViewQuote shows AUTD in its K-line pane", "QUOTATION_FORMULA_RENAME=MACD,MACDX",
       "QUOTATION_DIALOG_STEPS=" + platform::GbkToUtf8("页面另保存为...|set:10269=我的图|set:10151=WDT|ok")});
  EXPECT_EQ(0, status) << out;
  const std::string walk = "Quotation: the rename walk ",
                    heard =
                        "Quotation: the page CViewQuote heard of the formulas compiled again: "
                        "KLINE[]+MA[MA5/MA10/MA20]+净值[] | VOL[VOLUME/MA5/MA10] | ";
  EXPECT_EQ("", MissingInOrder(out, {"Quotation: page file 我的图.qte loaded: CViewQuote", walk + "began",
                                     heard + "MACDX[DIFF/DEA/MACD]\n", walk + "renamed it", heard + "MACDX[]\n",
                                     walk + "deleted it for good", heard + "MACDX[]\n",
                                     walk + "calculated the page again", "Quotation: page file 我的图.qte saved"}))
      << out;
  EXPECT_EQ(std::string::npos, out.find(platform::GbkToUtf8(heard.c_str()) + "MACD[")) << out;

  // the next start opens no page of the exit before; the page comes from
  // its file
  WritePrivateProfileStringA("页面", nullptr, nullptr, (bin_ + "Setting/Orionel.ini").c_str());
  const std::string again =
      Run(&status, {"QUOTATION_PAGE_COMMANDS=40506",
                    "QUOTATION_DIALOG_STEPS=" + platform::GbkToUtf8("打开页面|set:10269=我的图|ok")});
  EXPECT_EQ(0, status) << again;
  EXPECT_EQ("", MissingInOrder(again, {"Quotation: the K-line pane of AUTD read its page record: KLINE+MA+净值 | VOL | "
                                       "MACDX\n",
                                       "Quotation: page file 我的图.qte loaded: CViewQuote"}))
      << again;
}

// The smallest screen the program is made for.
class SmallScreenPagesProgramTest : public PageFormulasProgramTest {
 protected:
  SmallScreenPagesProgramTest() { xOptions_.insert(xOptions_.end(), {"-screen", "0", "800x600x24"}); }
};

// A new page saved at once, its empty unit given 日线图 from 插入内容 of its
// menu: the chart shows AUTD, the instrument of the chart page seen before,
// with the bars the server sends (a unit's page that had no frame made no
// pane and asked nothing; the placeholder code of the item showed nothing
// either). The unit keeps its number. After a restart the page opens again
// with its tab titled as before and the chart asks its bars again.
TEST_F(SmallScreenPagesProgramTest, AChartChosenForANewPagesUnitShowsTheServersBarsAndComesBackAfterARestart) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_PAGE_COMMANDS=40502,40504", "QUOTATION_PAGE_MENU=3", "QUOTATION_PAGE_PANES=1",
                    "QUOTATION_DIALOG_STEPS=" + platform::GbkToUtf8("新建页面|set:10269=组合一|set:10151=ZH1|ok")});
  EXPECT_EQ(0, status) << out;
  const std::string bars = "Quotation: page CViewQuote shows AUTD in its K-line pane, ";
  EXPECT_EQ("", MissingInOrder(
                    out, {"Quotation: page file 组合一.qte saved: CQVSplitViewBase#2 ",
                          "Quotation: a right click on the page CQVSplitViewBase opened 2 menu, an item taken", bars,
                          "Quotation: page file 组合一.qte saved: CQVSplitViewBase#2 ", " tabs[日线图=CViewQuote*]\n"}))
      << out;
  EXPECT_EQ(std::string::npos, out.find("the demonstration did not end")) << out;

  const std::string again = Run(&status, {"QUOTATION_PAGE_PANES=1", "QUOTATION_PANES_EARLIER=1"});
  EXPECT_EQ(0, status) << again;
  EXPECT_EQ("", MissingInOrder(again, {"Quotation: page file lastDisplay组合一.pgn loaded: CQVSplitViewBase#2 ",
                                       " tabs[日线图=CViewQuote*]\n",
                                       "Quotation: last page 组合一 opened again, showing AUTD", bars}))
      << again;
}

}  // namespace page_formulas_program
