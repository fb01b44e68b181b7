// The tool and analysis windows in the running program against the
// simulated server serving the Shanghai A shares besides gold: the data
// download fetches the markets the user ticks, and the interval report and
// the phase sort then calculate over the A shares from the store's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/tests/child_environment.h"
#include "platform/winstr.h"
#include "../../../tradeapi/tests/peers.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace tools_program {

using testsupport::ReadFile;
using testsupport::WriteFile;

class ToolsProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  ToolsProgramTest() { serverOptions_ = {"--log", dir_.File("quotesrv.log"), "--stocks"}; }
  void SetUp() override {
    SimProgramTest::SetUp();
    if (!Ready()) return;
    // the history warning ticked away before
    ASSERT_TRUE(WriteFile(bin_ + "Setting/again.ini", "[强弱排序报价分析]\n33554432=0\n33554432-answer=1\n"));
  }

  static std::string u(const char* gbk) { return platform::GbkToUtf8(gbk); }
  // The download window of the menu with the A shares and gold ticked; its
  // output.
  std::string DownloadSharesAndGold(int* status) {
    return Run(status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30036", "QUOTATION_DOWNLOAD_DEMO=1",
                        "QUOTATION_DOWNLOAD_MARKETS=1100,6100"});
  }
};

// The user ticks the A shares and gold in the download window: both
// markets' day histories reach the store, and the interval report over the
// A shares lists every share with its figures.
TEST_F(ToolsProgramTest, TheDownloadFetchesTheTickedMarketsAndTheIntervalReportShowsTheShares) {
  int status = 0;
  const std::string download = DownloadSharesAndGold(&status);
  EXPECT_EQ(0, status) << download;
  EXPECT_NE(std::string::npos,
            download.find(u("Quotation: the download window ticks 黄金-上海现货, 国内股票-上证证券\n")))
      << download;
  const std::string wrote = "Quotation: the download window wrote ";
  const size_t at = download.find(wrote);
  ASSERT_NE(std::string::npos, at) << download;
  int written = 0, expected = 0;
  ASSERT_EQ(2, sscanf(download.c_str() + at + wrote.size(), "%d of %d", &written, &expected)) << download;
  EXPECT_GE(written, 9) << "eight shares and gold: " << download;
  EXPECT_EQ(expected, written) << download;

  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1",
                                        "QUOTATION_PAGE_COMMANDS=29924", "QUOTATION_ANALYSIS_RANGE=1101"});
  EXPECT_EQ(0, status) << out;
  const std::string ended = u("Quotation: the report \"区间分析-涨跌幅度\" over \"");
  const size_t report = out.find(ended);
  ASSERT_NE(std::string::npos, report) << out;
  const std::string line = out.substr(report, out.find('\n', report) - report);
  const size_t with = line.find("ended with ");
  ASSERT_NE(std::string::npos, with) << line;
  EXPECT_EQ(8, atoi(line.c_str() + with + 11)) << line;
  EXPECT_NE(std::string::npos, out.find("600000", report)) << out.substr(report, 400);
}

// "阶段排序" from the menu, taken at once with OK: its range is the two
// default markets and its dates the 30 days up to today, so the ranking
// shows every share with the figures of its stored bars.
TEST_F(ToolsProgramTest, ThePhaseSortTakenAtOnceRanksTheSharesOverTheirStoredBars) {
  int status = 0;
  ASSERT_NE(std::string::npos, DownloadSharesAndGold(&status).find(u("instruments: 顺利完成\n")));
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1",
                                        "QUOTATION_PAGE_COMMANDS=29906", "QUOTATION_DIALOG_STEPS=" + u("阶段排序|ok")});
  EXPECT_EQ(0, status) << out;
  const std::string ended =
      u("Quotation: the report \"区间分析-涨跌幅度\" over \"上证A股,深证A股\" ended with 8 rows: ");
  const size_t at = out.find(ended);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string rows = out.substr(at + ended.size(), out.find('\n', at) - at - ended.size());
  for (int share = 0; share < 8; ++share) {
    const std::string code = "60000" + std::to_string(share) + "=";
    const size_t row = rows.find(code);
    ASSERT_NE(std::string::npos, row) << rows;
    EXPECT_EQ(8u, strspn(rows.c_str() + row + code.size(), "0123456789")) << "its last bar's date: " << rows;
  }
}

}  // namespace tools_program
