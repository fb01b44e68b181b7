// The local order and match book: which order broadcasts apply, how an order
// is merged, cancels, repeated matches, the collections and the exit check
// for working deferred orders with stop settings; every change is told to
// its window group after the book is unlocked.
#include <gtest/gtest.h>

#include "client/business/OrderHandler.h"
#include "client/business/StopPLMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/tests/wnd_fixture.h"
#include "support.h"

using std::string;

namespace {

OrderRecord Order(const string& localNo, const string& status, const string& orderNo, int remain,
                  const string& applyTime = "", const string& message = "") {
  OrderRecord order;
  order.key = InstKey("Au(T+D)");
  order.tradeType.Set(1, 3);
  order.localOrderNo = localNo;
  order.status = status;
  order.orderNo = orderNo;
  order.remainAmount = remain;
  order.applyTime = applyTime;
  order.rspMsg = message;
  return order;
}

MatchRecord Match(const string& matchNo, const string& orderNo) {
  MatchRecord match;
  match.matchNo = matchNo;
  match.orderNo = orderNo;
  return match;
}

class OrderBook : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingWindows::Clear();
    listener = windows.Create();
    for (int group : {1, 2, 3}) CMsgNotifyMgr::Instance().Register(group, listener);
  }
  void TearDown() override {
    for (int group : {1, 2, 3}) CMsgNotifyMgr::Instance().Unregister(group, listener);
    DestroyWindow(listener);
  }
  // The broadcast handler's road: applied only when the book says so.
  bool Broadcast(const OrderRecord& order) {
    if (!book.ShouldApplyOrderUpdate(order.localOrderNo, order.status)) return false;
    book.AddOrUpdateOrder(order);
    return true;
  }
  OrderRecord Stored(const string& localNo) {
    OrderRecord probe;
    probe.localOrderNo = localNo;
    EXPECT_TRUE(book.FindOrder(probe)) << localNo;
    return probe;
  }
  RecordingWindows windows;
  HWND listener = nullptr;
  COrderHandler book;
};

TEST_F(OrderBook, OrderBroadcastsApplyByTheStoredStatus) {
  struct {
    const char* stored;
    const char* incoming;
    bool applied;
  } cases[] = {
      {nullptr, "1", true}, {"p", "o", false}, {"p", "1", false}, {"p", "c", true},
      {"o", "p", true},     {"1", "1", false}, {"1", "o", true},  {"d", "o", false},
      {"c", "p", false},    {"2", "o", false}, {"s", "o", false}, {"3", "o", true},
  };
  // The broadcast's road, and the one-lock merge of an order a query
  // brought, which must decide alike and tell the windows only what it
  // applied.
  int number = 0;
  for (bool queried : {false, true})
    for (const auto& row : cases) {
      const string localNo = "L" + std::to_string(++number);
      SCOPED_TRACE(string(queried ? "queried: " : "broadcast: ") + (row.stored ? row.stored : "none") + " then " +
                   row.incoming);
      if (row.stored) book.AddOrUpdateOrder(Order(localNo, row.stored, "", 5));
      RecordingWindows::Clear();
      const OrderRecord incoming = Order(localNo, row.incoming, "", 5);
      EXPECT_EQ(queried ? book.MergeOrderIfApplies(incoming) : Broadcast(incoming), row.applied);
      EXPECT_EQ(Stored(localNo).status, row.applied ? row.incoming : row.stored);
      EXPECT_EQ(RecordingWindows::Log().size(), row.applied ? 1u : 0u);
    }
}

// A stored order takes the new status, a non-empty order number, a remaining
// amount that is not larger (with its apply time) and a message longer than
// three characters; each change is told to group 1 with the incoming record.
TEST_F(OrderBook, MergingAnOrder) {
  const OrderRecord first = Order("L1", "1", "", 10, "09:00:00", "已报入");
  book.AddOrUpdateOrder(first);
  const OrderRecord second = Order("L1", "o", "E77", 4, "09:01:00", "OK");
  book.AddOrUpdateOrder(second);
  OrderRecord stored = Stored("L1");
  EXPECT_EQ(stored.status, "o");
  EXPECT_EQ(stored.orderNo, "E77");
  EXPECT_EQ(stored.remainAmount, 4);
  EXPECT_EQ(stored.applyTime, "09:01:00");
  EXPECT_EQ(stored.rspMsg, "已报入") << "a message of three bytes or fewer is not taken";

  book.AddOrUpdateOrder(Order("L1", "p", "", 6, "09:02:00", "部分成交了"));
  stored = Stored("L1");
  EXPECT_EQ(stored.orderNo, "E77");
  EXPECT_EQ(stored.remainAmount, 4) << "a larger remaining amount never raises it";
  EXPECT_EQ(stored.applyTime, "09:01:00");
  EXPECT_EQ(stored.rspMsg, "部分成交了");

  const auto log = RecordingWindows::Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].msg, 3028u);
  // Each window got the address of a copy, sent by the window thread.
  EXPECT_NE(log[0].wParam, 0u);
  EXPECT_NE(log[0].wParam, reinterpret_cast<WPARAM>(&first));
  OrderRecord byNumber;
  byNumber.orderNo = "E77";
  EXPECT_TRUE(book.FindOrderByOrderNo(byNumber));
  EXPECT_EQ(byNumber.localOrderNo, "L1");
  EXPECT_TRUE(book.HasOrder("L1"));
  EXPECT_FALSE(book.HasOrder("L2"));
}

TEST_F(OrderBook, CancelsMatchesAndCollections) {
  book.AddOrUpdateOrder(Order("L1", "o", "E1", 5));
  book.AddOrUpdateOrder(Order("L2", "c", "E2", 0));
  book.AddOrUpdateOrder(Order("L3", "s", "E3", 5));
  RecordingWindows::Clear();

  OrderCancelRecord unknown;
  unknown.localOrderNo = "L9";
  book.CancelOrder(unknown);
  EXPECT_TRUE(RecordingWindows::Log().empty()) << "a cancel of an unknown order tells nobody";
  OrderCancelRecord cancel;
  cancel.localOrderNo = "L1";
  cancel.rspMsg = "撤单成功";
  book.CancelOrder(cancel);
  EXPECT_EQ(Stored("L1").status, "d");
  EXPECT_EQ(Stored("L1").rspMsg, "撤单成功");
  ASSERT_EQ(RecordingWindows::Log().size(), 1u);
  EXPECT_EQ(RecordingWindows::Log()[0].msg, 3030u);
  EXPECT_NE(RecordingWindows::Log()[0].wParam, 0u);

  RecordingWindows::Clear();
  const MatchRecord match = Match("M1", "E2");
  book.AddMatch(match);
  book.AddMatch(Match("M1", "E2"));
  book.AddMatch(Match("M1", "E3"));
  book.AddMatch(Match("M2", "E2"));
  const auto log = RecordingWindows::Log();
  ASSERT_EQ(log.size(), 3u) << "a repeated match is not announced";
  EXPECT_EQ(log[0].msg, 3029u);
  EXPECT_NE(log[0].wParam, 0u);
  EXPECT_TRUE(book.HasMatch("M1", "E3"));
  EXPECT_FALSE(book.HasMatch("M1", "E1"));
  std::vector<MatchRecord> matches;
  book.CopyMatches(matches);
  ASSERT_EQ(matches.size(), 3u);
  EXPECT_EQ(matches[2].matchKey, "M2E2");
  matches.clear();
  book.CollectMatchesOfOrder(matches, "E2");
  EXPECT_EQ(matches.size(), 2u);

  const std::pair<int, std::vector<string>> filters[] = {
      {0, {"L1", "L2", "L3"}}, {1, {}}, {2, {"L1", "L3"}}, {3, {"L2"}}, {7, {}}};
  for (const auto& filter : filters) {
    std::vector<OrderRecord> orders;
    book.CollectOrdersByState(orders, filter.first);
    std::vector<string> ids;
    for (const OrderRecord& order : orders) ids.push_back(order.localOrderNo);
    EXPECT_EQ(ids, filter.second) << "filter " << filter.first;
  }

  EXPECT_EQ(book.QueryInterface(1), &book);
  EXPECT_EQ(book.QueryInterface(2), nullptr);
  book.Clear();
  EXPECT_FALSE(book.HasOrder("L2"));
  EXPECT_FALSE(book.HasMatch("M1", "E2"));
}

// Every working deferred order counts, not only the first.
TEST_F(OrderBook, OpenStopCandidatesAmongAllWorkingDeferredOrders) {
  StopPLInstSetting setting;
  setting.key = InstKey("ObAg(T+D)");
  setting.stopLossTicks = 5;
  std::map<InstKey, StopPLInstSetting> settings{{setting.key, setting}};
  setting.key = InstKey("ObSpot");
  settings[setting.key] = setting;
  businesstest::ProgramFolderScope folder;
  CStopPLMgr& stops = CStopPLMgr::Instance();
  stops.SaveStopPLSetting(0, 0, 0, false);
  stops.WriteInstSetting(settings);
  stops.LoadSettings();

  EXPECT_FALSE(book.HasOpenStopCandidate());
  OrderRecord spot = Order("S1", "o", "E0", 1);
  spot.key = InstKey("ObSpot");
  spot.tradeType.Set(1, 1);
  book.AddOrUpdateOrder(spot);
  EXPECT_FALSE(book.HasOpenStopCandidate()) << "a spot order is no deferred order";
  book.AddOrUpdateOrder(Order("L1", "o", "E1", 1));  // no settings for its instrument
  OrderRecord withSettings = Order("L2", "p", "E2", 1);
  withSettings.key = InstKey("ObAg(T+D)");
  book.AddOrUpdateOrder(withSettings);
  EXPECT_TRUE(book.HasOpenStopCandidate());
  OrderCancelRecord cancel;
  cancel.localOrderNo = "L2";
  book.CancelOrder(cancel);
  EXPECT_FALSE(book.HasOpenStopCandidate());
  stops.Reset();
}

}  // namespace
