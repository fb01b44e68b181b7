// The real Corvane program's offset windows against the exchange on
// loopback: the offset products, the offsets in force and the history of
// applications are listed from what the exchange keeps of the customer's
// stored gold, every cell the column file shows filled; the foreign
// currency pledges and the settlement's quote from what it keeps of the
// customer's currencies.
#include <gtest/gtest.h>

#include <string>

#include "exchange_fixture.h"

namespace {

class OffsetWindowsWalk : public shelltest::ExchangeClientTest {};

TEST_F(OffsetWindowsWalk, EachWindowListsTheCustomersOffsets) {
  const std::string out =
      Run("1280x1024", {"CORVANE_DEMO_WINDOWS=1096,1097,1098",
                        "CORVANE_DEMO_PRESS=1096:2308,1096:1231?,1097:2308,1097:1231?,1098:2308,1098:1231?"});
  struct Case {
    int command;
    const char* caption;
    int rows;
    const char* firstRow;
  };
  const Case cases[] = {
      {1096, u8"充抵物参数查询", 2, u8"Au | 黄金 | 黄金 | 1.00 | 0.80 | 3.00 | 180 | 是 | "},
      {1097, u8"已生效冲抵流水查询", 1, u8"OA00011 | "},
      {1098, u8"历史申请流水查询", 1, u8"CM00012 | OA00012 | "},
  };
  for (const Case& c : cases) {
    const std::string command = "command " + std::to_string(c.command);
    EXPECT_NE(out.find(command + " window \"" + c.caption + "\""), std::string::npos) << out;
    EXPECT_NE(out.find(command + " lists " + std::to_string(c.rows) + " rows after button 2308"), std::string::npos)
        << out;
    const std::size_t row = out.find(command + " control 1231 row 0: ");
    ASSERT_NE(row, std::string::npos) << out;
    const std::string line = out.substr(row, out.find('\n', row) - row);
    EXPECT_NE(line.find(c.firstRow), std::string::npos) << line;
    // no cell the column file shows is left empty
    EXPECT_EQ(line.find("|  |"), std::string::npos) << line;
    EXPECT_EQ(out.find(command + " prompt"), std::string::npos) << out;
  }
  EXPECT_EQ(out.find("does not fit"), std::string::npos) << out;
}

// The foreign currency pledge windows fill their boxes from the exchange's
// goods, sub-types and states without a failure tip, and list the
// application the customer made today.
TEST_F(OffsetWindowsWalk, TheForexPledgeWindowsListTodaysApplication) {
  const std::string out =
      Run("1280x1024", {"CORVANE_DEMO_WINDOWS=1111,1112",
                        "CORVANE_DEMO_PRESS=1111:2308,1111:1231?,1111:2356?,1112:2308,1112:1231?,1112:2157?"});
  EXPECT_NE(out.find("command 1111 control 1231 row 0: FP00012 | 1000000001 | F01 | 01 | HKD | 20000.00 | "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(u8"command 1112 control 1231 row 0: FP00012 | F01 | 01 | 20,000.00 | "), std::string::npos) << out;
  EXPECT_EQ(out.find(" prompt "), std::string::npos) << out;
}

// The settlement window lists the customer's currencies from the exchange
// and shows the bank's quote of the one picked, without a failure tip.
TEST_F(OffsetWindowsWalk, TheSettlementWindowShowsTheBanksQuote) {
  const std::string out =
      Run("1280x1024",
          {"CORVANE_DEMO_WINDOWS=1114", "CORVANE_DEMO_PRESS=1114:2339#0,1114:1572,1114:2326?,1114:2327?,1114:2328?"});
  EXPECT_NE(out.find(u8"command 1114 picked in 2339 now \"美元\""), std::string::npos) << out;
  EXPECT_NE(out.find(u8"command 1114 control 2326 shows \"模拟银行上海分行\""), std::string::npos) << out;
  EXPECT_NE(out.find("command 1114 control 2327 shows \"7.08\""), std::string::npos) << out;
  EXPECT_NE(out.find("command 1114 control 2328 shows \"7.12\""), std::string::npos) << out;
  EXPECT_EQ(out.find(" prompt "), std::string::npos) << out;
}

// A pledge of foreign currency that is pledged and whose review has passed
// can be cancelled: its row selected enables 注销, the cancellation is
// asked for and confirmed, and the exchange takes it.
TEST_F(OffsetWindowsWalk, AReviewedPledgeIsCancelled) {
  const std::string out =
      Run("1280x1024",
          {"CORVANE_DEMO_WINDOWS=1112", "CORVANE_DEMO_PRESS=1112:2308,1112:1231?,1112:2374@0,1112:2374@1,1112:1231?"});
  // Today's pledges: the Hong Kong dollars applied for, and those pledged
  // and reviewed.
  EXPECT_NE(out.find(u8"command 1112 control 1231 row 1: FP00013 | F01 | 01 | 10,000.00 | "), std::string::npos) << out;
  EXPECT_NE(out.find(u8"command 1112 pressing 2374 \"注销\", disabled"), std::string::npos) << out;
  EXPECT_NE(out.find(u8"command 1112 pressing 2374 \"注销\"\n"), std::string::npos) << out;
  const std::string log = server.Log();
  EXPECT_NE(log.find("oper_flag=2#orig_pledge_no=FP00013#"), std::string::npos) << log;
  EXPECT_EQ(log.find("oper_flag=2#orig_pledge_no=FP00012#"), std::string::npos)
      << "no cancellation of the pledge applied for";
  EXPECT_EQ(out.find(" prompt "), std::string::npos) << out;
}

// The settlement window tells what of the currency picked can be converted:
// what the customer holds of it less what its pledges hold (of demo01's
// 20,000 dollars 10,000 are pledged; of its 50,000 Hong Kong dollars
// 30,000), and "--" for a currency it holds none of.
TEST_F(OffsetWindowsWalk, TheSettlementWindowShowsTheCurrencyAvailable) {
  const std::string out = Run("1280x1024", {"CORVANE_DEMO_WINDOWS=1114",
                                            "CORVANE_DEMO_PRESS=1114:2339#0,1114:2332?,1114:2339#1,1114:2332?,"
                                            "1114:2339#2,1114:2332?"});
  EXPECT_NE(out.find(u8"command 1114 picked in 2339 now \"美元\""), std::string::npos) << out;
  EXPECT_NE(out.find("command 1114 control 2332 shows \"10,000.00\""), std::string::npos) << out;
  EXPECT_NE(out.find("command 1114 control 2332 shows \"20,000.00\""), std::string::npos) << out;
  EXPECT_NE(out.find("command 1114 control 2332 shows \"--\""), std::string::npos) << out;
  EXPECT_EQ(out.find(" prompt "), std::string::npos) << out;
}

}  // namespace
