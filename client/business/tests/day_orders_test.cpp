// The pre-orders whose sending was in flight at the last exit, settled
// against the day's orders the simulated exchange lists page by page: a
// record whose order is listed stays unknown, one without fails and can be
// sent again, and a list cut short settles nothing.
#include <gtest/gtest.h>

#include "client/business/DayOrders.h"
#include "client/business/PreOrderMgr.h"
#include "client/trade/TradeHandler.h"
#include "support.h"

using namespace businesstest;
using std::string;

namespace {

class DayOrdersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::TradeServer::Binary().empty()) GTEST_SKIP() << "tradesrv is not built";
    // The exchange, its market still and open all day; the second page of
    // the first paged query is cut off.
    ASSERT_TRUE(server.Start({"--exchange", "--customers", "u01:Secret#01", "--seed", "42", "--tick-rate", "0.01",
                              "--sections", "0000-2400", "--fault", "close code=6002 skip=1 n=1"}));
    ASSERT_EQ(server.Login(login), 0) << login.rsp_code << " " << login.rsp_msg;
  }
  void TearDown() override { CPreOrderMgr::Instance().ClearPreOrders(); }

  static OrderParam Buy(const string& inst, double price, int lots) {
    OrderParam order;
    order.key = InstKey(inst);
    order.tradeType.Set(1, 3);
    order.price = price;
    order.amount = lots;
    order.orderCmd = "0";
    return order;
  }
  // A record saved while its sending was in flight.
  static void Unknown(int id, const OrderParam& order) {
    PreOrderInfo record;
    record.id = id;
    record.kind = kPreOrderManual;
    record.order = order;
    record.state = kPreOrderOutcomeUnknown;
    CPreOrderMgr::Instance().RestorePreOrder(record);
  }
  static int State(int id) {
    PreOrderInfo record;
    return CPreOrderMgr::Instance().FindPreOrder(record, id) ? record.state : -1;
  }

  ProgramFolderScope folder;
  SimServer server;
  RspLogin login;
};

TEST_F(DayOrdersTest, OnlyARecordNoOrderOfTheDayCanBeFailsOnceTheWholeListHasCome) {
  // Three resting buys at the lower limits.
  for (const OrderParam& order : {Buy("Au(T+D)", 540, 1), Buy("Au(T+D)", 541, 2), Buy("mAu(T+D)", 540, 1)}) {
    RspPlaceOrder placed;
    ASSERT_EQ(CTradeHandler::Instance().PlaceOrder(placed, order, 3), 0) << placed.rsp_msg;
  }
  CPreOrderMgr& store = CPreOrderMgr::Instance();
  store.ClearPreOrders();
  Unknown(1, Buy("Au(T+D)", 541, 2));  // its order is the second
  Unknown(2, Buy("Au(T+D)", 542, 2));  // never placed

  // Three pages of one order each; the second is lost: nothing settles.
  EXPECT_EQ(SettleUnknownPreOrdersWithDayOrders(store, 1), -1);
  EXPECT_EQ(server.Requests("6002").size(), 2u) << server.Log();
  EXPECT_EQ(State(1), kPreOrderOutcomeUnknown);
  EXPECT_EQ(State(2), kPreOrderOutcomeUnknown);
  EXPECT_FALSE(store.IsSendableAgain(2));

  // The whole list: the record without an order fails, the other stays.
  EXPECT_EQ(SettleUnknownPreOrdersWithDayOrders(store, 1), 1);
  const auto asked = server.Requests("6002");
  ASSERT_EQ(asked.size(), 5u) << server.Log();
  for (const char* pair : {"#query_id=AcctEntrFlow#", "#curr_page=3#", "#paginal_num=1#", "#prod_code=#"})
    EXPECT_NE(asked.back().find(pair), string::npos) << pair << " in " << asked.back();
  EXPECT_EQ(State(1), kPreOrderOutcomeUnknown);
  EXPECT_EQ(State(2), kPreOrderSendFailed);
  EXPECT_TRUE(store.IsSendableAgain(2));
  EXPECT_FALSE(store.IsSendableAgain(1));

  // The failed one is sent by hand and is now an order of the day.
  EXPECT_TRUE(store.SendPreOrderNow(2, true));
  EXPECT_EQ(State(2), kPreOrderSent);
  std::vector<DayOrder> day;
  ASSERT_TRUE(QueryDayOrders(day));
  ASSERT_EQ(day.size(), 4u);
  EXPECT_EQ(day[3].instId, "Au(T+D)");
  EXPECT_EQ(day[3].bs, "b");
  EXPECT_EQ(day[3].price, "542.00");
  EXPECT_EQ(day[3].amount, "2");
  // Nothing left unknown that no order can be: no further query.
  EXPECT_EQ(SettleUnknownPreOrdersWithDayOrders(store), 0);
  EXPECT_EQ(State(1), kPreOrderOutcomeUnknown);
}

}  // namespace
