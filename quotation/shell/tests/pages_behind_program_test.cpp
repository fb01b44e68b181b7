// Pages in the running program, against the simulated quote server: a page
// that asked for its data while another page was in front takes its answer
// there and shows it when it comes forward; the user's Enter on the trend
// page turns it to the K-line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/winstr.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace pages_behind_program {

using testsupport::ProgramFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

class PagesBehindProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  PagesBehindProgramTest() { xOptions_ = {"-noreset"}; }

  // Runs the program to its end; the output of this run alone.
  std::string Run(int* status, const std::vector<std::string>& more) {
    std::vector<std::string> options = {"QUOTATION_CLOSE_MODALS=1"};
    options.insert(options.end(), more.begin(), more.end());
    const std::vector<std::string> env =
        spawnedprogram::RunEnvironment(display_, dir_.Path(), dir_.File("main.png"), options);
    return spawnedprogram::RunToEnd(bin_, port_, env, dir_.File("quotation" + std::to_string(++runs_) + ".out"),
                                    status);
  }

  // Where the line beginning with `text` (GBK) is in `out`; npos when it is
  // not.
  static size_t LineAt(const std::string& out, const std::string& text) {
    return out.find(platform::GbkToUtf8(("Quotation: " + text).c_str()));
  }

  int runs_ = 0;
};

// Two technical-analysis pages of different instruments kept at the exit
// open again behind each other. The one behind (AGTD) asked for its bars
// as the one in front did and takes them while it stays behind: its K-line
// pane shows the server's bars, ready for when it comes forward, though it
// never came to the front to ask again.
TEST_F(PagesBehindProgramTest, ARestoredPageBehindTheFrontOneTakesItsOwnBarsThere) {
  int status = 0;
  const std::string first = Run(&status, {"QUOTATION_PAGE_COMMANDS=57613,codeAGTD,57613,codeAU9999"});
  EXPECT_EQ(0, status) << first;
  ASSERT_NE(std::string::npos, LineAt(first, "page file lastDisplay技术分析-AGTD.pgn saved")) << first;
  ASSERT_NE(std::string::npos, LineAt(first, "page file lastDisplay技术分析-AU9999.pgn saved")) << first;

  // the run ends once both pages' K-line panes show their bars
  const std::string bars = "page CViewQuote shows AGTD in its K-line pane, ";
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_PANES=2", "QUOTATION_PANES_EARLIER=1",
                                        "QUOTATION_PANES_SHOWING=page CViewQuote shows AGTD in its K-line pane|"
                                        "page CViewQuote shows AU9999 in its K-line pane"});
  EXPECT_EQ(0, status) << out;
  const size_t behind = LineAt(out, "last page 技术分析-AGTD opened again");
  const size_t front = LineAt(out, "last page 技术分析-AU9999 opened again");
  ASSERT_NE(std::string::npos, behind) << out;
  ASSERT_NE(std::string::npos, front) << out;
  EXPECT_LT(behind, front) << "AU9999's page opens last, in front";
  const size_t shown = LineAt(out, bars);
  ASSERT_NE(std::string::npos, shown) << out;
  EXPECT_GT(atoi(out.c_str() + shown + strlen("Quotation: ") + bars.size()), 0) << out.substr(shown, 100);
  EXPECT_EQ(std::string::npos, out.find("the demonstration did not end")) << out;
  EXPECT_NE(std::string::npos, LineAt(out, "at the end the page tabs show 市场报价, AGTD, AU9999+*\n")) << out;
}

// The trend page opened from the quote table's row: the user's Enter on it,
// nothing typed, turns the page to the instrument's K-line, which shows the
// server's bars.
TEST_F(PagesBehindProgramTest, EnterOnTheTrendPageTurnsItToTheInstrumentsKLine) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1",
                                        "QUOTATION_PAGE_COMMANDS=30024,shown,key13", "QUOTATION_PAGE_PANES=2",
                                        "QUOTATION_PANES_SHOWING=page CViewQuote shows AU9999 in its trend pane|"
                                        "page CViewQuote shows AU9999 in its K-line pane"});
  EXPECT_EQ(0, status) << out;
  const size_t trend = LineAt(out, "page CViewQuote shows AU9999 in its trend pane, 241 points");
  const size_t enter = LineAt(out, "the key 13 went to the page in front, it shows AU9999\n");
  const std::string bars = "page CViewQuote shows AU9999 in its K-line pane, ";
  const size_t kline = LineAt(out, bars);
  ASSERT_NE(std::string::npos, trend) << out;
  ASSERT_NE(std::string::npos, enter) << out;
  ASSERT_NE(std::string::npos, kline) << out;
  EXPECT_LT(trend, enter) << out;
  EXPECT_LT(enter, kline) << out;
  EXPECT_GT(atoi(out.c_str() + kline + strlen("Quotation: ") + bars.size()), 0) << out.substr(kline, 100);
}

}  // namespace pages_behind_program
