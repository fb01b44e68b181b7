// The history window's day trend in the running program against the
// simulated quote server: the day's volumes are counted in the
// instrument's lots (a share's in lots of 100, a contract's one by one),
// whatever the day answer's quote holds past its prices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "quotation/shell/tests/sim_program_fixture.h"

namespace day_trend_lots_program {

class DayTrendLotsProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  DayTrendLotsProgramTest() { serverOptions_ = {"--stocks"}; }
};

TEST_F(DayTrendLotsProgramTest, TheHistoryWindowsDayTrendCountsItsVolumesInTheInstrumentsLots) {
  const struct {
    const char* code;
    int lot;
  } cases[] = {{"600000", 100}, {"AUTD", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    int status = 0;
    const std::string out =
        Run(&status, {std::string("QUOTATION_HISTORY_DAY=") + c.code + ",20261216", "QUOTATION_PAGE_PANES=1",
                      "QUOTATION_PANES_SHOWING=the history window shows "});
    unlink(dir_.File("quotation.out").c_str());
    EXPECT_EQ(0, status) << out;
    // the window's title is the day with its weekday, as the trace writes it
    const std::string head =
        std::string("Quotation: the history window shows 2026/12/16 三 of ") + c.code + ": trend pane, ";
    const size_t at = out.find(head);
    ASSERT_NE(std::string::npos, at) << out;
    const std::string line = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
    EXPECT_GT(atoi(line.c_str()), 0) << line;
    const std::string lots = " points, its volumes in lots of " + std::to_string(c.lot);
    EXPECT_EQ(lots, line.substr(line.find(' '))) << line;
  }
}

// The trend page of the quote table's first row (a gold contract) turned to
// its last four days ("最近4日"): the days count their volumes one by one,
// as the contract's minutes do.
TEST_F(DayTrendLotsProgramTest, TheMultiDayTrendCountsItsVolumesInTheInstrumentsLots) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                    "QUOTATION_PAGE_COMMANDS=30024,29950", "QUOTATION_PAGE_PANES=1",
                    "QUOTATION_PANES_SHOWING=page CViewQuote shows AU9999 in its trend pane, 3 days"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the multi-day trend counts its volumes in lots of 1\n")) << out;
}

}  // namespace day_trend_lots_program
