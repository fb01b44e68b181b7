// The trade systems a fresh program folder starts with, in the running
// program against the simulated quote server: "交易优选" lists them and runs
// each over the instrument's stored day bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/tests/child_environment.h"
#include "platform/winstr.h"
#include "../../../tradeapi/tests/peers.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace trade_systems_program {

class TradeSystemsProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  static std::string u(const char* gbk) { return platform::GbkToUtf8(gbk); }
};

// "交易优选" on a fresh folder lists the two trade systems; all ticked and
// started on the default test stock (the instrument of the page in front,
// AUTD), the batch ends, and each row shows its best run: the values of the
// parameters it was optimised over and the trades the day bars gave.
TEST_F(TradeSystemsProgramTest, TheBatchListsTheTradeSystemsAndRunsEach) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_BATCH_EVALUATION=1"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find(u("Quotation: [交易优选] lists MATS | BRKTS\n"))) << out;
  ASSERT_NE(std::string::npos, out.find("Quotation: the batch evaluation ended\n")) << out;
  // name | parameters | 利润率 | 年回报 | 胜率 | 交易数 | 成功率
  const struct {
    const char* name;
    size_t params;
  } systems[] = {{"MATS", 2}, {"BRKTS", 1}};
  for (const auto& system : systems) {
    const char* name = system.name;
    const std::string head = std::string("Quotation: the batch evaluation's row ") + name + " | ";
    const size_t at = out.find(head);
    ASSERT_NE(std::string::npos, at) << name << "\n" << out;
    const std::string row = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
    std::vector<std::string> cells;
    for (size_t from = 0;;) {
      const size_t bar = row.find(" | ", from);
      cells.push_back(row.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
      if (bar == std::string::npos) break;
      from = bar + 3;
    }
    ASSERT_EQ(6u, cells.size()) << row;
    // the best run's parameter values, "(5,20)"
    ASSERT_GE(cells[0].size(), 3u) << row;
    EXPECT_EQ('(', cells[0].front()) << row;
    EXPECT_EQ(system.params, 1 + static_cast<size_t>(std::count(cells[0].begin(), cells[0].end(), ','))) << row;
    EXPECT_GE(atof(cells[4].c_str()), 1.0) << "trades: " << row;
  }
}

}  // namespace trade_systems_program
