// Stop profit and loss: the settings' saved forms, and the local stop orders
// of an opening match (the worked example, dynamic distances, a sell, a
// match seen twice, a missing base price).
#include <gtest/gtest.h>

#include <future>

#include "client/business/PreOrderMgr.h"
#include "client/business/StopPLMgr.h"
#include "client/business/tests/fill.h"
#include "client/foundation/ConfigMgr.h"
#include "client/trade/BroadcastRecords.h"
#include "client/trade/WorkThreadHandler.h"
#include "support.h"

namespace {

using businesstest::ProgramFolderScope;

// The match number is what marks a match as already handled, so a test that wants a second match
// to count must pass another number. For bs, 1 is a buy and 2 a sell; the 3 beside it marks the
// opening of a deferred position.
MatchRecord OpeningMatch(int bs, double price, const char* matchNo = "M1") {
  MatchRecord match;
  match.key = InstKey("SpAu(T+D)");
  match.tradeType.Set(bs, 3);
  match.price = price;
  match.amount = 2;
  match.matchNo = matchNo;
  match.localOrderNo = "L1";
  return match;
}

// The trigger settings ("base^price kind^adjust^server^") and the one
// instrument's distances in ticks.
void ConfigureStops(const char* setting, int profit, int loss, int dynamic) {
  // Both settings are written first and LoadSettings comes last, because the manager takes its
  // values from what was saved. The user file must already lie in a test folder, or the real
  // settings would be overwritten.
  CConfigMgr::Instance().WriteIniString("PreOrder", "StopPLSetting", CConfigMgr::Instance().GetUserIniPath(), setting);
  StopPLInstSetting s;
  s.key = InstKey("SpAu(T+D)");
  s.stopProfitTicks = profit;
  s.stopLossTicks = loss;
  s.dynamicTicks = dynamic;
  CStopPLMgr::Instance().WriteInstSetting({{s.key, s}});
  CStopPLMgr::Instance().LoadSettings();
}

// The managers and tables are process-wide, so they are emptied both before and after each test.
// The folder member is built before SetUp and destroyed after TearDown, so it exists whenever
// settings are read or written.
class StopPL : public ::testing::Test {
 protected:
  void SetUp() override {
    tablefill::ResetTables();
    // The tick of 0.01 turns the distances into prices: 20 ticks are 0.20.
    tablefill::AddInst("SpAu(T+D)", 1, 0.01);
    CPreOrderMgr::Instance().ClearPreOrders();
    stops.Reset();
  }
  void TearDown() override {
    CPreOrderMgr::Instance().ClearPreOrders();
    stops.Reset();
    tablefill::ResetTables();
  }
  void Configure(const char* setting, int profit, int loss, int dynamic) {
    ConfigureStops(setting, profit, loss, dynamic);
  }
  // The tests index the result, and rely on the take profit coming before the stop loss.
  std::vector<PreOrderInfo> Stops() {
    std::vector<PreOrderInfo> out;
    CPreOrderMgr::Instance().CollectPreOrders(out, 6);
    return out;
  }
  ProgramFolderScope folder;
  CStopPLMgr& stops = CStopPLMgr::Instance();
};

TEST_F(StopPL, TheWorkedExampleMakesOneTakeProfitAndOneStopLossOnce) {
  // Base 0 is the match price. The profit trigger is 300.00 + 20 * 0.01 = 300.20, and the loss
  // trigger is 300.00 - 10 * 0.01 = 299.90. The comparison is 1 for the trigger above the base and
  // 2 for the one below.
  Configure("0^0^2^0^", 20, 10, 0);
  stops.HandleOpenPosiMatch(OpeningMatch(1, 300.00));
  stops.HandleOpenPosiMatch(OpeningMatch(1, 300.00));
  const std::vector<PreOrderInfo> made = Stops();
  ASSERT_EQ(made.size(), 2u) << "a match seen twice is handled once";
  const PreOrderInfo& profit = made[0];
  const PreOrderInfo& loss = made[1];
  EXPECT_EQ(profit.kind, kPreOrderTakeProfit);
  EXPECT_NEAR(profit.trigger.triggerPrice, 300.20, 1e-9);
  EXPECT_EQ(profit.trigger.comparison, 1);
  EXPECT_EQ(loss.kind, kPreOrderStopLoss);
  EXPECT_NEAR(loss.trigger.triggerPrice, 299.90, 1e-9);
  EXPECT_EQ(loss.trigger.comparison, 2);
  for (const PreOrderInfo& p : made) {
    EXPECT_EQ(p.order.tradeType, (TradeType{2, 4})) << "a sell that closes the deferred position";
    // The adjustment of 2 ticks is negated because the closing order is a sell and gives way
    // downwards.
    EXPECT_EQ(p.trigger.slippageTicks, -2);
    EXPECT_EQ(p.trigger.orderPriceType, 1);
    EXPECT_EQ(p.trigger.positionIsLong, 1);
    EXPECT_STREQ(p.trigger.matchNoText, "M1");
    EXPECT_EQ(p.order.amount, 2);
  }
  // The handled match is kept with the exchange date.
  EXPECT_NE(CConfigMgr::Instance()
                .ReadIniString("PreOrder", "HandledMatchNo", CConfigMgr::Instance().GetUserIniPath(), "")
                .find("∧M11^"),
            std::string::npos);
}

TEST_F(StopPL, DynamicDistancesAndASellMirrorEverySign) {
  // In the first row only the dynamic distance is set: 300.00 - 5 * 0.01 = 299.95, and the fixed
  // stop price stays 0. In the second both are set, and the trigger is 299.95 rather than 299.90,
  // the one a falling price meets first. The third is a sell, so the stop lies above at 300.10,
  // with comparison 1 and a positive slippage.
  struct Case {
    int bs, loss, dynamic;
    double trigger, stopLoss, dynamicPrice;
    int comparison, slippage;
  } cases[] = {
      {1, 0, 5, 299.95, 0, 299.95, 2, -1},
      {1, 10, 5, 299.95, 299.90, 299.95, 2, -1},
      {2, 10, 0, 300.10, 300.10, 0, 1, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    CPreOrderMgr::Instance().ClearPreOrders();
    Configure("0^0^1^0^", 0, c.loss, c.dynamic);
    // Each case gets its own number, D0 to D2, because the manager is not reset between cases and
    // would skip a number it has handled.
    stops.HandleOpenPosiMatch(OpeningMatch(c.bs, 300.00, ("D" + std::to_string(n++)).c_str()));
    const std::vector<PreOrderInfo> made = Stops();
    ASSERT_EQ(made.size(), 1u) << "no take profit without its distance";
    EXPECT_EQ(made[0].kind, kPreOrderStopLoss);
    EXPECT_NEAR(made[0].trigger.triggerPrice, c.trigger, 1e-9);
    EXPECT_NEAR(made[0].trigger.stopLossPrice, c.stopLoss, 1e-9);
    EXPECT_NEAR(made[0].trigger.dynamicPrice, c.dynamicPrice, 1e-9);
    EXPECT_EQ(made[0].trigger.comparison, c.comparison);
    EXPECT_EQ(made[0].trigger.slippageTicks, c.slippage);
    EXPECT_EQ(made[0].order.tradeType.bs, c.bs == 1 ? 2 : 1);
  }
}

TEST_F(StopPL, SavedSettingsAndMissingBasePrices) {
  // Negative base and price kinds are read back as 0, while the adjustment may be negative and
  // stays -3.
  Configure("-1^-2^-3^1^", 5, 5, 0);
  EXPECT_EQ(stops.GetBaseKind(), 0);
  EXPECT_EQ(stops.GetOrderPriceKind(), 0);
  EXPECT_EQ(stops.GetAdjustTicks(), -3);
  EXPECT_TRUE(stops.IsServerMode());
  ASSERT_TRUE(stops.FindInstSetting(InstKey("SpAu(T+D)")).has_value());
  EXPECT_EQ(stops.FindInstSetting(InstKey("SpAu(T+D)"))->stopProfitTicks, 5);

  CConfigMgr::Instance().WriteIniString("PreOrder", "StopPLSetting", CConfigMgr::Instance().GetUserIniPath(), "1^1^4^");
  // The saved text lacks its fourth value, so it is refused as a whole: the adjustment stays -3
  // and does not become 4.
  stops.LoadSettings();
  EXPECT_TRUE(stops.IsServerMode()) << "three values change nothing";
  EXPECT_EQ(stops.GetAdjustTicks(), -3);

  // The holding price of a position the cache does not hold: nothing.
  Configure("1^0^0^0^", 20, 10, 0);
  // Base 1 asks for the holding price, and SetUp left no position in the tables. Without a base
  // neither order is made, even though both distances are set.
  stops.HandleOpenPosiMatch(OpeningMatch(1, 300.00, "B1"));
  EXPECT_TRUE(Stops().empty());
  // With price kind 1 the flag chooses between 2 and 3. Kind 0 gives 1, the type the orders of the
  // worked example carry.
  EXPECT_EQ(CStopPLMgr::GetOrderPriceType(1, true), 2);
  EXPECT_EQ(CStopPLMgr::GetOrderPriceType(1, false), 3);
  EXPECT_EQ(CStopPLMgr::GetOrderPriceType(0, false), 1);
}

// In the server mode an opening match becomes two server stop orders
// (4074), sent by the worker thread, not the thread that saw the match.
using ServerStopPL = businesstest::ServerTest;

TEST_F(ServerStopPL, AnOpeningMatchSendsTheTwoServerStopOrdersFromTheWorker) {
  // This fixture is not StopPL, so the test does the resetting of tables and manager itself, here
  // and at its end.
  tablefill::ResetTables();
  tablefill::AddInst("SpAu(T+D)", 1, 0.01);
  CStopPLMgr::Instance().Reset();
  // The answer has to be in place before the match is handled, since the worker may send at once.
  server.Answer("4074", "@code=00000000\nrsp_msg=成功\n");
  ConfigureStops("0^0^2^1^", 20, 10, 0);
  CWorkThreadHandler& worker = CWorkThreadHandler::Instance();
  worker.BeginThread();
  CStopPLMgr::Instance().HandleOpenPosiMatch(OpeningMatch(1, 300.00));
  std::promise<void> done;
  // This task is queued behind the stop orders and serves as a marker: the queue runs in order, so
  // once it has run the orders before it are done. Only then is the worker stopped and the request
  // log read.
  worker.QueueTask([&done] { done.set_value(); });
  done.get_future().wait();
  worker.Stop();
  const std::vector<std::string> sent = server.Requests("4074");
  ASSERT_EQ(sent.size(), 2u) << server.Log();
  // The take profit goes first, with its 20 ticks as a positive step; the stop loss follows, with
  // its 10 ticks as -10. Both carry the adjustment of 2 as -2, since both close a bought position.
  struct {
    const char* delegateType;
    const char* baseSteps;
  } expected[] = {{"#delegate_type=2#", "#base_adjust_step=20#"}, {"#delegate_type=1#", "#base_adjust_step=-10#"}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(sent[i].find(expected[i].delegateType), std::string::npos) << sent[i];
    EXPECT_NE(sent[i].find(expected[i].baseSteps), std::string::npos) << sent[i];
    EXPECT_NE(sent[i].find("#src_match_no=M1#"), std::string::npos) << sent[i];
    EXPECT_NE(sent[i].find("#entr_adjust_step=-2#"), std::string::npos) << sent[i];
  }
  // Otherwise the server mode would stay on in the shared manager for whichever test runs next.
  CStopPLMgr::Instance().Reset();
  tablefill::ResetTables();
}

}  // namespace
