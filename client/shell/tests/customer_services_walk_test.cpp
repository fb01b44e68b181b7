// The real Corvane program's customer-service windows against the exchange
// on loopback: the points, the operators and the persons entitled to take
// delivery are listed from the customer's records the exchange keeps.
#include <gtest/gtest.h>

#include <string>

#include "exchange_fixture.h"
#include "peers.h"
#include "program.h"

using namespace testsupport;

namespace {

class CustomerServicesWalk : public shelltest::ExchangeClientTest {
 protected:
  // Like Run, logged in as `user`.
  std::string RunAs(const std::string& user, const std::string& password, const std::vector<std::string>& more) {
    shelltest::XServer x;
    if (!x.Start(dir.File("xvfb.out"), {"-screen", "0", "1280x1024x24"})) {
      ADD_FAILURE() << ReadFile(dir.File("xvfb.out"));
      return "";
    }
    const std::vector<std::string> env =
        shelltest::DemoLogin(x.Display(), dir.File(user + ".png"), user, password, more);
    EXPECT_EQ(0, shelltest::RunClient(bin, env, dir.File(user + ".out"))) << ReadFile(dir.File(user + ".out"));
    return ReadFile(dir.File(user + ".out"));
  }
};

// The points window lists the day's change of points when its query is
// pressed, in columns that hold their texts.
TEST_F(CustomerServicesWalk, ThePointsWindowListsTheDaysChange) {
  const std::string out = Run("1280x1024", {"CORVANE_DEMO_WINDOWS=1140", "CORVANE_DEMO_PRESS=1140:999"});
  EXPECT_NE(out.find(u8"command 1140 window \"客户积分查询\""), std::string::npos) << out;
  EXPECT_NE(out.find("command 1140 lists 1 rows after button 999"), std::string::npos) << out;
  EXPECT_EQ(out.find("does not fit"), std::string::npos) << out;
}

// The operators window lists the seat's two operators, and the first one's
// details open from its row.
TEST_F(CustomerServicesWalk, TheOperatorsWindowListsTheSeatsOperators) {
  const std::string out = Run("1280x1024", {"CORVANE_DEMO_WINDOWS=1119", "CORVANE_DEMO_PRESS=1119:1167@0"});
  EXPECT_NE(out.find(u8"command 1119 window \"操作员信息查看\""), std::string::npos) << out;
  EXPECT_NE(out.find("command 1119 lists 2 rows after button 1167"), std::string::npos) << out;
  EXPECT_EQ(out.find("does not fit"), std::string::npos) << out;
}

// The signing window lists the documents of the seat's open business types,
// never that of the type not open.
TEST_F(CustomerServicesWalk, TheSigningWindowListsTheSeatsDocuments) {
  const std::string out = Run("1280x1024", {"CORVANE_DEMO_WINDOWS=1121", "CORVANE_DEMO_PRESS=1121:2467@0"});
  EXPECT_NE(out.find("command 1121 lists 2 rows after button 2467"), std::string::npos) << out;
}

// A corporate customer's persons entitled to take delivery are listed from
// the exchange's records, again after the query is pressed.
TEST_F(CustomerServicesWalk, ACorporateCustomersTakersAreListed) {
  const std::string out = RunAs("demo02", "demo5678", {"CORVANE_DEMO_WINDOWS=1155", "CORVANE_DEMO_PRESS=1155:999"});
  EXPECT_NE(out.find("command 1155 lists 2 rows after button 999"), std::string::npos) << out;
  EXPECT_EQ(out.find("does not fit"), std::string::npos) << out;
}

// The take-delivery window opens with its city box on the empty entry in
// front of the exchange's cities (picking the first and the second shows
// them) and with no warehouse until a city is picked; a city picked lists
// its warehouses.
TEST_F(CustomerServicesWalk, TheTakeWindowListsTheCitiesAndACitysWarehouses) {
  const std::string out = Run(
      "1280x1024",
      {"CORVANE_DEMO_WINDOWS=1035", "CORVANE_DEMO_PRESS=1035:1040?,1035:1041#1,1035:1040#2,1035:1040#1,1035:1041#1"});
  EXPECT_NE(out.find("command 1035 control 1040 shows \"\""), std::string::npos) << out;
  EXPECT_NE(out.find("command 1035 picked in 1041 now \"\"\n"), std::string::npos)
      << "no warehouse before a city" << out;
  EXPECT_NE(out.find(u8"command 1035 picked in 1040 now \"北京\""), std::string::npos) << out;
  EXPECT_NE(out.find(u8"command 1035 picked in 1040 now \"上海\""), std::string::npos) << out;
  EXPECT_NE(out.find(u8"command 1035 picked in 1041 now \"上海一号库\""), std::string::npos) << out;
}

}  // namespace
