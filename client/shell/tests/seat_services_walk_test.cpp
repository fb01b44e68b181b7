// The real Corvane program's seat services against the exchange on
// loopback, which answers a seat query only for the seat the customer trades
// through: the fund account, the partner institution, the business types and
// the legal documents of the seat the login named, a failed query's tip
// told.
#include <gtest/gtest.h>

#include <string>

#include "exchange_fixture.h"
#include "peers.h"
#include "program.h"

using namespace testsupport;

namespace {

class SeatServicesWalk : public shelltest::ExchangeClientTest {
 protected:
  static bool Has(const std::string& out, const std::string& part) { return out.find(part) != std::string::npos; }
};

// The fund account and the bound institution of the login's seat are shown,
// without a tip of a refused query.
TEST_F(SeatServicesWalk, TheFundAccountAndTheInstitutionAreTheSeats) {
  const std::string out =
      Run("1280x1024", {"CORVANE_DEMO_WINDOWS=1117,1118", "CORVANE_DEMO_PRESS=1117:2439?,1118:2447?,1118:2448?"});
  EXPECT_TRUE(Has(out, "command 1117 control 2439 shows \"6222000000000001\"")) << out;
  EXPECT_TRUE(Has(out, u8"command 1118 control 2447 shows \"[100001]演示期货经纪有限公司\"")) << out;
  EXPECT_TRUE(Has(out, u8"command 1118 control 2448 shows \"变更\"")) << out;
  EXPECT_FALSE(Has(out, " prompt ")) << out;
}

// The institution shown is the one the exchange's answer names: changed at
// the exchange to another, the window reads it again and shows that one,
// whichever institutions the client saw before.
TEST_F(SeatServicesWalk, TheInstitutionWindowShowsTheOneTheExchangeBinds) {
  const std::string out = Run("1280x1024", {"CORVANE_DEMO_WINDOWS=1118", "CORVANE_DEMO_INSTITUTION=100003",
                                            "CORVANE_DEMO_PRESS=1118:2448,1118:2447?,1118:2448?"});
  EXPECT_TRUE(Has(out, u8"typing the institution \"100003\" into \"第三方机构变更\"")) << out;
  EXPECT_TRUE(Has(out, u8"第三方机构变更成功")) << out;
  EXPECT_TRUE(Has(out, u8"command 1118 control 2447 shows \"[100003]样例投资咨询有限公司\"")) << out;
  EXPECT_TRUE(Has(out, u8"command 1118 control 2448 shows \"变更\"")) << out;
  const std::string log = server.Log();
  EXPECT_NE(log.find("#mid_branch_id=100003#oper_flag=3#"), std::string::npos) << log;
}

// A fund account query the exchange answers short fails: its tip is told
// and the window shows no account.
TEST_F(SeatServicesWalk, AFailedFundAccountQueryTellsItsTip) {
  ASSERT_EQ(shelltest::Control(control, "fault short code=2031 n=1").rfind("OK", 0), 0u);
  const std::string out = Run("1280x1024", {"CORVANE_DEMO_WINDOWS=1117", "CORVANE_DEMO_PRESS=1117:2439?"});
  EXPECT_TRUE(Has(out, u8"command 1117 prompt \"获取资金账户信息")) << out;
  EXPECT_TRUE(Has(out, "command 1117 control 2439 shows \"\"")) << out;
}

// The business types window opens on the login's seat and lists its
// business types by name, the fixed one without a box; the seat is bound,
// so the change is offered and the binding not. Unticking an open type and
// changing closes it at the exchange, which lists it closed again.
TEST_F(SeatServicesWalk, TheBusinessTypesWindowOpensOnTheLoginsSeat) {
  const std::string out =
      Run("1280x1024",
          {"CORVANE_DEMO_WINDOWS=1120", "CORVANE_DEMO_PRESS=1120:2456?,1120:1231?,1120:2448?,1120:2216@1,1120:1231?"});
  EXPECT_TRUE(Has(out, u8"command 1120 control 2456 shows \"演示会员\"")) << out;
  EXPECT_TRUE(Has(out, "command 1120 control 1231 lists 3 rows")) << out;
  EXPECT_TRUE(Has(out, u8"command 1120 control 1231 row 0: 0 | 现货交易业务 |")) << out;
  EXPECT_TRUE(Has(out, u8"command 1120 control 1231 row 1: 2 | 延期交收交易业务 |")) << out;
  EXPECT_TRUE(Has(out, u8"command 1120 control 1231 row 2: 1 | 黄金质押业务 |")) << out;
  EXPECT_TRUE(Has(out, "command 1120 control 2448 shows \"" + std::string(u8"绑定") + "\", disabled")) << out;
  const size_t changed = out.find(u8"command 1120 pressing 2216 \"修改\"\n");
  ASSERT_NE(changed, std::string::npos) << out;
  EXPECT_NE(out.find(u8"客户业务类型变更成功", changed), std::string::npos) << out;
  EXPECT_NE(out.find(u8"command 1120 control 1231 row 1: 1 | 延期交收交易业务 |", changed), std::string::npos) << out;
  EXPECT_NE(out.find(u8"command 1120 control 1231 row 0: 0 | 现货交易业务 |", changed), std::string::npos) << out;
  EXPECT_FALSE(Has(out, " prompt ")) << out;
  EXPECT_FALSE(Has(out, "does not fit")) << out;
}

// The signing window lists the documents of the seat's open business types,
// signed, with their names and business names whole.
TEST_F(SeatServicesWalk, TheSigningWindowShowsTheSeatsDocumentsWhole) {
  const std::string out = Run("1280x1024", {"CORVANE_DEMO_WINDOWS=1121", "CORVANE_DEMO_PRESS=1121:1231?"});
  EXPECT_TRUE(Has(out, "command 1121 control 1231 lists 2 rows")) << out;
  EXPECT_TRUE(Has(out, u8"command 1121 control 1231 row 0: 0 | 1.0 | 现货交易风险揭示书 | 现货交易业务 |")) << out;
  EXPECT_TRUE(Has(out, u8"command 1121 control 1231 row 1: 0 | 2.1 | 延期交收交易风险揭示书 | 延期交收交易业务 |"))
      << out;
  EXPECT_FALSE(Has(out, "does not fit")) << out;
  EXPECT_FALSE(Has(out, " prompt ")) << out;
}

}  // namespace
