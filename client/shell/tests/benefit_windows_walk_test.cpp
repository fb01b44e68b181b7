// The real Corvane program's fee rate, activity and points redemption
// windows against the exchange on loopback: each lists what the exchange
// answers in the columns of its column file, whole.
#include <gtest/gtest.h>

#include <string>

#include "exchange_fixture.h"

namespace {

class BenefitWindowsWalk : public shelltest::ExchangeClientTest {};

TEST_F(BenefitWindowsWalk, EachWindowListsWhatTheExchangeAnswers) {
  const std::string out = Run("1280x1024", {"CORVANE_DEMO_WINDOWS=1125,1126,1139",
                                            "CORVANE_DEMO_PRESS=1125:999,1125:1231?,1126:999,1126:1231?,1139:999,"
                                            "1139:1231?"});
  struct Case {
    int command;
    int rows;
    const char* firstRow;
  };
  const Case cases[] = {
      {1125, 8, u8"Au(T+D) | 01 | 交易手续费 | 按成交金额比例 | 0.040% | "},
      {1126, 1, u8"HD202601 | 延期交易冬季奖励 | "},
      {1139, 3, u8"S01 | 金条(10克) | 足金金条一根，于指定仓库提取 | 5,000.00 | 积分系统"},
  };
  for (const Case& c : cases) {
    const std::string command = "command " + std::to_string(c.command);
    EXPECT_NE(out.find(command + " lists " + std::to_string(c.rows) + " rows after button 999"), std::string::npos)
        << out;
    const std::size_t row = out.find(command + " control 1231 row 0: ");
    ASSERT_NE(row, std::string::npos) << out;
    const std::string line = out.substr(row, out.find('\n', row) - row);
    EXPECT_NE(line.find(c.firstRow), std::string::npos) << line;
    EXPECT_EQ(out.find(command + " prompt"), std::string::npos) << out;
  }
  EXPECT_EQ(out.find("does not fit"), std::string::npos) << out;
  EXPECT_EQ(out.find("cut off"), std::string::npos) << out;
}

}  // namespace
