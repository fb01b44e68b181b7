// The statistics of an evaluation: one stock's figures from its deals, the
// totals of several stocks, and the lists that show runs, stocks and deals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formulary/analysis/ExchCalcMain.h"
#include "formulary/analysis/ExchResults.h"
#include "formulary/manager/FormularyState.h"
#include "platform/base/tests/temp_folder.h"

namespace exch_stats_tests {

// One deal written as a row. The tests fill it by position, so the field order is part of every
// table below; rows that leave out the date fall on 2024-01-02.
struct Deal {
  short kind;
  double price;
  int volume;
  double profit;
  int periods;
  int date = 20240102;
};

// Each row becomes its own heap item, added in the order given. The tests never delete the items,
// they only hand the pointers to the flow's array.
void AddDeals(TDealFlowStock& flow, const std::vector<Deal>& deals) {
  for (const Deal& d : deals) {
    auto* item = new TDealFlowItem;
    item->m_nKind = d.kind;
    item->m_dPrice = d.price;
    item->m_nVolume = d.volume;
    item->m_dProfit = d.profit;
    item->m_nPeriods = d.periods;
    item->m_nDate = d.date;
    flow.m_arFlow.Add(item);
  }
}

// The statistics read the fee rate, the funds, the forced-close switch and the period from
// globals, so the fixture fixes them for each test and puts the old values back afterwards.
class ExchStats : public ::testing::Test {
 protected:
  void SetUp() override {
    // The values go in by position and must follow the order of the fields of saved_. They are
    // taken before the lines below overwrite the globals.
    saved_ = {g_dFeeRate, g_dInitFunds, g_bCountForcedClose, g_nBeginDate, g_nEndDate};
    // With no fee an amount is simply price times volume, which keeps the expected figures round.
    g_dFeeRate = 0;
    g_dInitFunds = 100000;
    g_bCountForcedClose = 1;
    g_nBeginDate = 20240101;
    g_nEndDate = 20241231;
  }
  void TearDown() override {
    g_dFeeRate = saved_.fee;
    g_dInitFunds = saved_.funds;
    g_bCountForcedClose = saved_.forced;
    g_nBeginDate = saved_.begin;
    g_nEndDate = saved_.end;
  }
  struct {
    double fee, funds;
    int forced, begin, end;
  } saved_{};
};

// The profits hold win runs of 2 and 3 and loss runs of 1 and 2, the last being -1 followed by 0.
// The longest runs are therefore 3 and 2, and 25 won less 2 lost leaves 23.
TEST_F(ExchStats, RunsOfWinsAndLossesAreCountedAcrossTheCloses) {
  TDealFlowStock flow;
  std::vector<Deal> deals;
  for (double profit : {5.0, 5.0, -1.0, 5.0, 5.0, 5.0, -1.0, 0.0}) {
    // The buy also carries a profit of 0, but only closes count: 16 deals make 8 trades, and the
    // buys add nothing to the losses.
    deals.push_back({DEAL_BUY, 10, 100, 0, 0});
    deals.push_back({DEAL_CLOSE_PERIODS, 10, 100, profit, 4});
  }
  AddDeals(flow, deals);
  flow.m_nBars = 250;
  TCaclOneStockResult r;
  ComputeStockResult(flow, r);
  EXPECT_EQ(3, r.m_nMaxWinRun);
  EXPECT_EQ(2, r.m_nMaxLossRun) << "a profit of exactly 0 is a loss";
  EXPECT_EQ(8, r.m_nTrades);
  EXPECT_EQ(5, r.m_nWinTrades);
  EXPECT_EQ(3, r.m_nLossTrades);
  EXPECT_DOUBLE_EQ(25, r.m_dTotalProfit);
  EXPECT_DOUBLE_EQ(-2, r.m_dTotalLoss);
  EXPECT_DOUBLE_EQ(23, r.m_dNetProfit);
  EXPECT_DOUBLE_EQ(-1, r.m_dMaxLoss);
  EXPECT_DOUBLE_EQ(5, r.m_dMaxProfit);
  EXPECT_DOUBLE_EQ(8, r.m_dTradesPerYear) << "250 bars make one year";
  // 5 wins of 8 trades.
  EXPECT_DOUBLE_EQ(62.5, r.m_dWinRate);
  EXPECT_DOUBLE_EQ(1000, r.m_dInvest) << "the largest position";
  // The rate is taken on the 1000 invested and not on the funds of 100000: 23 of 1000 is 2.3
  // percent.
  EXPECT_DOUBLE_EQ(2.3, r.m_dNetProfitRate);
  EXPECT_DOUBLE_EQ(4, r.m_dAvgPeriods);
}

// Each divisor that would be 0 has a stand-by here. With the first close taken as 1, the last
// close of 2 gives (2 - 1) / 1, which is 100 percent.
TEST_F(ExchStats, AStockWithoutClosesDividesByOneAndZeroBarsCountAsOneYear) {
  TDealFlowStock flow;
  flow.m_nSignals = 0;
  flow.m_dFirstClose = 0;
  flow.m_dLastClose = 2;
  flow.m_dCash = 100000;
  TCaclOneStockResult r;
  ComputeStockResult(flow, r);
  EXPECT_EQ(0, r.m_nTrades);
  EXPECT_DOUBLE_EQ(0, r.m_dAvgPeriods);
  EXPECT_DOUBLE_EQ(0, r.m_dWinRate);
  EXPECT_DOUBLE_EQ(0, r.m_dSuccessRate);
  EXPECT_DOUBLE_EQ(100, r.m_dHoldReturn) << "a first close of 0 counts as 1";
  EXPECT_DOUBLE_EQ(100, r.m_dHoldYearReturn) << "no bars: one year";
  // Without deals the dates come from the global period that SetUp chose.
  EXPECT_EQ(20240101, r.m_nBeginDate);
  EXPECT_EQ(20241231, r.m_nEndDate);
}

// A stock of which the run read no bar has no buy-and-hold return (not a
// loss of everything) and a stock with prices keeps its own.
TEST_F(ExchStats, AStockWithoutAnyPriceHasNoBuyAndHoldReturn) {
  // Two closes of 0 must be told apart from a fall to 0: counting the first close as 1 alone would
  // turn 0 to 0 into -100 percent.
  const struct { double first, last, hold; } cases[] = {{0, 0, 0}, {10, 0, -100}, {10, 15, 50}};
  for (const auto& c : cases) {
    TDealFlowStock flow;
    flow.m_dFirstClose = c.first;
    flow.m_dLastClose = c.last;
    flow.m_dCash = 100000;
    TCaclOneStockResult r;
    ComputeStockResult(flow, r);
    EXPECT_DOUBLE_EQ(c.hold, r.m_dHoldReturn) << c.first << " to " << c.last;
    EXPECT_DOUBLE_EQ(c.hold, r.m_dHoldYearReturn) << c.first << " to " << c.last;
  }
}

// The amounts are 10000, 11000, 20000 and 24000, together 65000, and a rate of 0.001 makes the fee
// 65. Both figures keep the forced close even when it does not count as a trade.
TEST_F(ExchStats, AForcedCloseOutsideTheCountLeavesTurnoverAndFeesButNoTrade) {
  g_dFeeRate = 0.001;
  TDealFlowStock flow;
  AddDeals(flow, {{DEAL_BUY, 10, 1000, 0, 0},
                  {DEAL_CLOSE_SIGNAL, 11, 1000, 900, 3},
                  {DEAL_BUY, 10, 2000, 0, 0},
                  {DEAL_FORCED_CLOSE, 12, 2000, 3000, 5}});
  TCaclOneStockResult counted, uncounted;
  ComputeStockResult(flow, counted);
  g_bCountForcedClose = 0;
  // The same flow is computed again, so the two results can differ by the switch alone.
  ComputeStockResult(flow, uncounted);
  EXPECT_EQ(2, counted.m_nTrades);
  EXPECT_EQ(1, uncounted.m_nTrades);
  EXPECT_DOUBLE_EQ(counted.m_dTurnover, uncounted.m_dTurnover);
  EXPECT_DOUBLE_EQ(10000 + 11000 + 20000 + 24000, uncounted.m_dTurnover);
  EXPECT_DOUBLE_EQ(65, uncounted.m_dFee);
  EXPECT_DOUBLE_EQ(10000.0 / 1 * 100 / 100000, uncounted.m_dAvgPosition) << "the open buys leave the position";
  // Counted, both buys enter the mean: 30000 over 2 trades is 15000, or 15 percent of the funds.
  // Uncounted, only the first 10000 remains, or 10 percent.
  EXPECT_DOUBLE_EQ(30000.0 / 2 * 100 / 100000, counted.m_dAvgPosition);
  // The forced close's profit of 3000 stays out, which leaves the 900 of the signal's close.
  EXPECT_DOUBLE_EQ(900, uncounted.m_dNetProfit);
  // The largest position is the second buy, here with its fee: 20000 plus 20.
  EXPECT_DOUBLE_EQ(20000 * 1.001, counted.m_dInvest);
}

// The two stocks differ in every figure, so a sum, a mean and an extreme cannot be mistaken for
// one another: the net profits add up to 60, while the rates 10 and -4 average to 3.
TEST_F(ExchStats, TotalsAverageTheRatesSumTheAmountsAndKeepTheExtremes) {
  TCaclOneStockResult total;
  EXPECT_EQ(1, SummariseResults(total, TRUE));
  EXPECT_EQ(1, total.GetStockCount()) << "no stock result reports one stock";

  auto* a = new TCaclOneStockResult;
  a->m_dNetProfit = 100;
  a->m_dNetProfitRate = 10;
  a->m_nTrades = 2;
  a->m_dWinRate = 50;
  a->m_dMaxProfit = 80;
  a->m_dMaxLoss = -5;
  a->m_dInvest = 1000;
  a->m_nBars = 100;
  a->m_nBeginDate = 20240105;
  a->m_nEndDate = 20241201;
  auto* b = new TCaclOneStockResult;
  b->m_dNetProfit = -40;
  b->m_dNetProfitRate = -4;
  b->m_nTrades = 3;
  b->m_dWinRate = 100;
  b->m_dMaxProfit = 30;
  b->m_dMaxLoss = -20;
  b->m_dInvest = 3000;
  b->m_nBars = 51;
  b->m_nBeginDate = 20240102;
  b->m_nEndDate = 20241130;
  total.m_arStocks.Add(a);
  total.m_arStocks.Add(b);
  SummariseResults(total, FALSE);
  EXPECT_EQ(2, total.GetStockCount());
  EXPECT_DOUBLE_EQ(60, total.m_dNetProfit);
  EXPECT_DOUBLE_EQ(3, total.m_dNetProfitRate);
  // 400 over 5 trades is 80, where a plain mean of the two rates would be 75.
  EXPECT_DOUBLE_EQ((2 * 50 + 3 * 100) / 5.0, total.m_dWinRate) << "weighted by trades";
  EXPECT_EQ(5, total.m_nTrades);
  // 151 bars over 2 stocks is 75.5, cut to 75.
  EXPECT_EQ(75, total.m_nBars) << "integer mean";
  EXPECT_DOUBLE_EQ(2000, total.m_dInvest) << "the whole market's mean investment";
  EXPECT_DOUBLE_EQ(80, total.m_dMaxProfit);
  EXPECT_DOUBLE_EQ(-20, total.m_dMaxLoss);
  // The extremes may come from different stocks: the earliest begin is the second's, the latest
  // end the first's.
  EXPECT_EQ(20240102, total.m_nBeginDate);
  EXPECT_EQ(20241201, total.m_nEndDate);
  // GetValue reaches the same figures by number: 1 is the net profit rate and 4 the trade count.
  EXPECT_DOUBLE_EQ(3, total.GetValue(1));
  EXPECT_DOUBLE_EQ(5, total.GetValue(4));
}

class ListHost : public CWnd {
 public:
  // The popup comes first, because the list needs an existing parent window.
  ListHost() {
    CreateEx(0, AfxRegisterWndClass(0), "lists", WS_POPUP, CRect(0, 0, 600, 400), nullptr, 0);
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 600, 400), this, 1);
  }
  // The window goes while the list member is still alive; destroying the parent takes the child
  // window with it, before the list object's own destructor runs.
  ~ListHost() override { DestroyWindow(); }
  CListCtrl list;
};

std::vector<std::string> Column(CListCtrl& list, int column) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.GetItemCount(); i++) texts.push_back(list.GetItemText(i, column).GetString());
  return texts;
}

// The first stock's deals fall on the 3rd and the 5th and the second's on the 4th, so a list that
// merely joined the flows would come out in the wrong order.
TEST_F(ExchStats, TheListsShowTheTotalsFirstAndEveryStocksDealsByDate) {
  suitepaths::TempFolder folder("exch-lists");
  // Set before the evaluation is made, so that it finds the temporary folder from its start.
  Library().settingFolder = (folder.path() + "/").c_str();
  CExchCalcMain calc;
  calc.m_strSettingsPath.Empty();
  auto* run = new TExchCaclResult;
  calc.AddRun(run);
  auto* first = new TDealFlowStock;
  memcpy(first->m_Code.code, "600000", 6);
  first->m_strName = "浦发";
  AddDeals(*first, {{DEAL_BUY, 10, 100, 0, 0, 20240103}, {DEAL_STOP_LOSS, 9, 100, -100, 2, 20240105}});
  auto* second = new TDealFlowStock;
  memcpy(second->m_Code.code, "000001", 6);
  second->m_strName = "平安";
  AddDeals(*second, {{DEAL_BUY, 10, 200, 0, 0, 20240104}});
  // The order of adding is the order of the stock rows, and the index that FillDeals takes.
  run->m_arFlows.Add(first);
  run->m_arFlows.Add(second);
  calc.ComputeStatistics();

  ListHost host;
  calc.InitStockResultList(&host.list);
  calc.FillStockResults(&host.list);
  EXPECT_EQ((std::vector<std::string>{"全市场", "600000", "000001"}), Column(host.list, 0));
  // Row 0 holds the totals: three deals, but only the stop loss closes a trade.
  EXPECT_EQ("1次", Column(host.list, 4)[0]);

  // One control serves all three lists in turn. The comparisons cover the whole column, so rows
  // left over from the list before would fail them.
  calc.InitDealList(&host.list);
  // -1 asks for the deals of every stock, a number from 0 for those of one flow.
  calc.FillDeals(&host.list, -1);
  EXPECT_EQ((std::vector<std::string>{"20240103", "20240104", "20240105"}), Column(host.list, 0));
  EXPECT_EQ((std::vector<std::string>{"浦发", "平安", "浦发"}), Column(host.list, 1));
  EXPECT_EQ((std::vector<std::string>{"买入", "买入", "止损"}), Column(host.list, 2));
  EXPECT_EQ((std::vector<std::string>{"", "", "-100.00"}), Column(host.list, 5)) << "no profit for a buy";
  calc.FillDeals(&host.list, 1);
  EXPECT_EQ((std::vector<std::string>{"20240104"}), Column(host.list, 0));

  calc.InitRunList(&host.list);
  // -1 is the state without a running evaluation, which the run list is filled in here.
  ASSERT_TRUE(g_RunState.Is(-1));
  EXPECT_EQ(1, calc.FillRuns(&host.list));
  EXPECT_EQ((std::vector<std::string>{"无参数"}), Column(host.list, 0));
  // The library outlives the test, so it must not keep pointing at the temporary folder.
  Library() = FormularyLibrary();
}

}  // namespace exch_stats_tests
