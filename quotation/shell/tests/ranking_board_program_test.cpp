// The comprehensive ranking board of the running market program against the
// quote server: the arrows walk the focus row between its tables.
#include <gtest/gtest.h>

#include <string>

#include "platform/winstr.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace ranking_board_program {

class RankingBoardProgramTest : public spawnedprogram::SimProgramTest<> {};

// On the board of the market in front (27331), Down at the last row of
// 今日涨幅排名 moves the focus row to the first row of the table below it,
// 今日跌幅排名, and Up there brings it back to the last row; inside a table
// Down moves one row.
TEST_F(RankingBoardProgramTest, DownAtTheLastRowOfATableMovesToTheTableBelowAndUpComesBack) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_FINANCE_PAGE=AUTD", "QUOTATION_PAGE_COMMANDS=27331", "QUOTATION_PAGE_PANES=1",
                    "QUOTATION_RANKING_KEYS=40,38,40,40", "QUOTATION_PANES_SHOWING=the ranking board took answer"});
  EXPECT_EQ(0, status) << out;
  const std::string after = "Quotation: after the ranking key ";
  const size_t first = out.find(after + "40 ");
  ASSERT_NE(std::string::npos, first) << out;
  // the rows per table, as the answer gave them
  const std::string of = " of ";
  const size_t rowsAt = out.find(of, first);
  ASSERT_NE(std::string::npos, rowsAt) << out;
  const std::string rows = out.substr(rowsAt + of.size(), out.find('\n', rowsAt) - rowsAt - of.size());
  ASSERT_GT(std::stoi(rows), 1) << out;
  const std::string rise = platform::GbkToUtf8("今日涨幅排名"), fall = platform::GbkToUtf8("今日跌幅排名");
  const std::string expected = after + "40 the focus is on " + fall + " row 1 of " + rows + "\n" + after +
                               "38 the focus is on " + rise + " row " + rows + " of " + rows + "\n" + after +
                               "40 the focus is on " + fall + " row 1 of " + rows + "\n" + after +
                               "40 the focus is on " + fall + " row 2 of " + rows + "\n";
  EXPECT_EQ(first, out.find(expected)) << out.substr(first, 600);
}

}  // namespace ranking_board_program
