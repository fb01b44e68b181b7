// The trade-system evaluation's run over a small fixture of day bars: the
// test host answers the data requests as the market program does (the
// formula's lines by line name from the test's table, the stored bars, the
// price units), an owner window receives the notifications, and the worker
// runs on its own thread as in the program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "formulary/analysis/ExchBatchCalc.h"
#include "formulary/analysis/ExchCalcMain.h"
#include "formulary/analysis/ExchResource.h"
#include "formulary/analysis/tests/exch_host.h"
#include "formulary/engine/tests/support.h"
#include "formulary/manager/FormularyState.h"
#include "platform/base/tests/temp_folder.h"
#include "platform/user_test.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace exch_run_tests {

using exch_host_support::ExchTestHost;
using exch_host_support::PumpUntil;

// Records the notifications of the worker.
class Owner : public CWnd {
 public:
  // A hidden window on the test's thread; what the worker posts to it waits in the queue until the
  // test pumps messages.
  Owner() { CreateEx(0, AfxRegisterWndClass(0), "exch owner", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }
  ~Owner() override { DestroyWindow(); }
  // The notifications other than progress, whose number depends on the run, so that a test can
  // compare the whole list.
  std::vector<WPARAM> codes;
  std::vector<LPARAM> progress;
  LPARAM failure = -1;
  bool ended = false;
  // Every notification in the order handled, how many came by a send, and
  // what the end found: the run state and the evaluation's runs.
  std::vector<WPARAM> all;
  // Counts messages handled while InSendMessage is true, that is, sent from another thread. A
  // posted message does not count.
  int sent = 0;
  // The start values of this and the next field are ones no end should record: an idle worker is
  // -1, and a cleared evaluation has 0 runs.
  int stateAtEnd = -2;
  int runsAtEnd = -1;
  // Read when the end is handled, so it has to be null or point to a living evaluation; TearDown
  // clears it before the evaluation goes.
  CExchCalcMain* calc = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != RegisteredMessage(MessageId::CompileData)) return CWnd::WindowProc(message, wParam, lParam);
    all.push_back(wParam);
    if (::InSendMessage()) sent++;
    // Sampled for the first end of a run only, and before anything else reacts to it, so the
    // values show what a real owner would find at that moment. Run clears ended, which arms this
    // again for the next run.
    if ((wParam == EXCH_NOTIFY_FAILED || wParam == EXCH_NOTIFY_FINISHED) && !ended) {
      stateAtEnd = g_RunState.Get();
      runsAtEnd = calc ? calc->GetRunCount() : -1;
    }
    if (wParam == EXCH_NOTIFY_PROGRESS) {
      progress.push_back(lParam);
      return 0;
    }
    codes.push_back(wParam);
    if (wParam == EXCH_NOTIFY_FAILED) failure = lParam;
    if (wParam == EXCH_NOTIFY_FAILED || wParam == EXCH_NOTIFY_FINISHED) ended = true;
    return 0;
  }
};

// Holds an evaluation wired to the test host, which answers for the market program, and to the
// owner window. A test adds bars and lines to the host, changes the rules through SetBuy and
// SetSell, calls Run, and reads the deals and totals from calc_.
class ExchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    Library().settingFolder = (folder_.path() + "/").c_str();
    // The host window has to be known before the evaluation starts, since the start asks it
    // questions.
    Library().hostWindow = host_.GetSafeHwnd();
    saved_ = {g_dFeeRate, g_nBeginDate, g_nEndDate};
    g_dFeeRate = 0.0003;
    g_nBeginDate = 20240101;
    g_nEndDate = 20241231;
    calc_ = std::make_unique<CExchCalcMain>();
    calc_->m_strSettingsPath.Empty();
    calc_->m_Notify.m_hWnd = owner_.GetSafeHwnd();
    calc_->m_Notify.m_nMessage = RegisteredMessage(MessageId::CompileData);
    owner_.calc = calc_.get();
    // N=3 is the formula's own value; the optimisation tests expect it back after their runs.
    calc_->SetFormula(engine_.AddFormula("SIG", "C;", KIND_SELECTION, "N=3"));
    TExchBuy buy;
    buy.m_nDataCount = 365;
    buy.m_cCond = EXCH_COND_SELECTION;
    // With the selection condition and no line name the signals are asked for under the empty
    // name, which is why most tests store them in lines[""].
    buy.m_strLine.Empty();
    calc_->SetParam(&buy);
    TExchModel model;
    calc_->SetParam(&model);
  }
  void TearDown() override {
    // The owner outlives the evaluation, so its pointer is cleared first.
    owner_.calc = nullptr;
    calc_.reset();
    g_dFeeRate = saved_.fee;
    g_nBeginDate = saved_.begin;
    g_nEndDate = saved_.end;
    Library() = FormularyLibrary();
  }
  // Replaces the list with the host's own records; a code has to be added to the host before it is
  // named here.
  void Stocks(std::initializer_list<const char*> codes) {
    calc_->m_Model.m_arStocks.RemoveAll();
    for (const char* code : codes) calc_->m_Model.m_arStocks.Add(host_.Info(code));
  }
  // Changes a copy and hands it back through SetParam, so the fields the test does not touch keep
  // their values from SetUp or an earlier call.
  void SetBuy(std::function<void(TExchBuy&)> change) {
    TExchBuy buy = calc_->m_Buy;
    change(buy);
    calc_->SetParam(&buy);
  }
  void SetSell(std::function<void(TExchSell&)> change) {
    TExchSell sell = calc_->m_Sell;
    change(sell);
    calc_->SetParam(&sell);
  }
  // Starts the worker and handles the messages until it reports its end.
  void Run() {
    // Only these fields start afresh. failure and sent keep what an earlier run left, so a test
    // that runs more than once has to reset them itself if it reads them.
    owner_.codes.clear();
    owner_.all.clear();
    owner_.progress.clear();
    owner_.ended = false;
    ASSERT_EQ(0, calc_->Start(calc_.get()));
    // The pump is what lets the posted notifications reach the owner; without it ended would stay
    // false however long the worker had been done.
    PumpUntil([this] { return owner_.ended; });
    ASSERT_TRUE(owner_.ended) << "the worker reported no end";
    // the worker sets the state to idle before it reports
    EXPECT_TRUE(g_RunState.Is(-1));
  }
  // Copies of a stock's deals in the order booked. A stock without a flow gives an empty list, the
  // same as one with a flow but no deals. The key needs the type as well as the six characters of
  // the code.
  std::vector<TDealFlowItem> Deals(const char* code) {
    CodeInfo key{};
    key.type = 0x1101;
    memcpy(key.code, code, 6);
    std::vector<TDealFlowItem> deals;
    if (TDealFlowStock* flow = calc_->FindFlow(&key))
      for (INT_PTR i = 0; i < flow->m_arFlow.GetSize(); i++) deals.push_back(*flow->m_arFlow[i]);
    return deals;
  }

  suitepaths::TempFolder folder_{"exch-run"};
  EngineSetup engine_;
  ExchTestHost host_;
  Owner owner_;
  std::unique_ptr<CExchCalcMain> calc_;
  struct {
    double fee;
    int begin, end;
  } saved_{};
};

// The funds of 100000 less the fee are 99970; 30% of that is 29991, which at 12.34 pays for 2430
// shares, cut to 2400. Bought on the first bar and held for two, they are sold at the third bar's
// close of 13.0.
TEST_F(ExchRun, AFirstBuyTakesWholeLotsOfItsShareOfTheFundsAndTheHoldRuleClosesIt) {
  host_.Add("600000", {12.34, 12.5, 13.0, 13.1, 13.2}).lines[""] = {1, 0, 0, 0, 0};
  Stocks({"600000"});
  SetBuy([](TExchBuy& b) {
    b.m_nBuyMethod = 1;
    b.m_fBuyParam = 30;
  });
  SetSell([](TExchSell& s) { s.m_fHoldPeriods = 2; });
  Run();
  EXPECT_EQ((std::vector<WPARAM>{EXCH_NOTIFY_STARTED, EXCH_NOTIFY_FINISHED}), owner_.codes);
  EXPECT_FALSE(owner_.progress.empty());
  EXPECT_EQ(100, owner_.progress.back());
  const auto deals = Deals("600000");
  ASSERT_EQ(2u, deals.size());
  EXPECT_EQ(DEAL_BUY, deals[0].m_nKind);
  EXPECT_EQ(20240102, deals[0].m_nDate);
  EXPECT_EQ(2400, deals[0].m_nVolume) << "2430 affordable shares make 24 whole lots";
  EXPECT_DOUBLE_EQ(12.34, deals[0].m_dPrice);
  EXPECT_EQ(DEAL_CLOSE_PERIODS, deals[1].m_nKind);
  EXPECT_EQ(20240104, deals[1].m_nDate) << "after two bars held";
  EXPECT_EQ(2400, deals[1].m_nVolume);
  EXPECT_EQ(2, deals[1].m_nPeriods);
  // The fee is taken on both sides: 31200 - 9.36 received, 29616 + 8.8848 paid, a profit of
  // 1565.7552.
  EXPECT_NEAR(13.0 * 2400 * (1 - 0.0003) - (1 + 0.0003) * 12.34 * 2400, deals[1].m_dProfit, 1e-6);

  TCaclOneStockResult* total = calc_->GetTotal(-1);
  ASSERT_NE(nullptr, total);
  EXPECT_EQ(1, total->GetStockCount());
  // A buy and its close make one trade, while the bars count the whole series and not just the
  // three the position touched.
  EXPECT_EQ(1, total->m_nTrades);
  EXPECT_EQ(1, total->m_nWinTrades);
  EXPECT_EQ(5, total->m_nBars);
  EXPECT_DOUBLE_EQ(100, total->m_dWinRate);
  TDealFlowStock* flow = calc_->FindFlow(&host_.Info("600000")->codeInfo);
  ASSERT_NE(nullptr, flow);
  EXPECT_EQ(CString("股600000"), flow->m_strName);
  // The first and last closes belong to the whole series: 13.2 is the fifth bar's, two bars after
  // the sale.
  EXPECT_DOUBLE_EQ(12.34, flow->m_dFirstClose);
  EXPECT_DOUBLE_EQ(13.2, flow->m_dLastClose);
}

// 99970 / 10 gives 9997 shares, cut to 9900. With the hold rule off and no later sell, the
// position lasts to the fourth bar and is closed there at 11.5.
TEST_F(ExchRun, APositionOpenAtTheEndIsClosedAtTheLastCloseAndAStockBelowOneLotIsNeverBought) {
  host_.Add("600001", {10, 10.5, 11, 11.5}).lines[""] = {1, 0, 0, 0};
  host_.Add("600002", {2000, 2000, 2000, 2000}).lines[""] = {1, 1, 1, 1};  // one lot costs 200000 yuan
  Stocks({"600001", "600002"});
  SetSell([](TExchSell& s) { s.m_bHoldPeriods = 0; });
  Run();
  const auto deals = Deals("600001");
  ASSERT_EQ(2u, deals.size());
  EXPECT_EQ(DEAL_FORCED_CLOSE, deals[1].m_nKind);
  EXPECT_EQ(20240105, deals[1].m_nDate);
  EXPECT_DOUBLE_EQ(11.5, deals[1].m_dPrice);
  EXPECT_EQ((int)(99970 / 10.0) / 100 * 100, deals[0].m_nVolume) << "all the funds, less the fee";
  EXPECT_TRUE(Deals("600002").empty());
  TCaclOneStockResult* total = calc_->GetTotal(-1);
  ASSERT_NE(nullptr, total);
  EXPECT_EQ(2, total->GetStockCount()) << "a stock without deals still has a result";
  EXPECT_EQ(1, total->m_nTrades);
}

// Signals stand on the first four bars, 2 to 5 January. The first buys, the second is passed over,
// the third and fourth add to the position. The hold rule is off so that no close comes in
// between.
TEST_F(ExchRun, IgnoringRepeatsSkipsTheSecondSignalAndAddsFromTheThirdOnInTheSingleStockModel) {
  host_.Add("600003", {10, 10, 10, 10, 10, 10}).lines[""] = {1, 1, 1, 1, 0, 0};
  Stocks({"600003"});
  SetBuy([](TExchBuy& b) {
    b.m_nBuyMethod = 3;
    b.m_fBuyParam = 500;
    b.m_nRepeatMethod = 1;
    b.m_bIgnoreRepeat = 1;
    b.m_nIgnorePeriods = 3;
  });
  SetSell([](TExchSell& s) { s.m_bHoldPeriods = 0; });
  Run();
  std::vector<int> dates;
  // The list also holds the closing deal, so only the buys are compared.
  for (const TDealFlowItem& deal : Deals("600003"))
    if (deal.m_nKind == DEAL_BUY) dates.push_back(deal.m_nDate);
  EXPECT_EQ((std::vector<int>{20240102, 20240104, 20240105}), dates);
}

// Both stocks signal on the same bar, and the one listed first takes the only place.
TEST_F(ExchRun, TheWholeMarketSharesOneAccountAndHoldsNoMoreStocksThanAllowed) {
  host_.Add("600004", {10, 11, 12}).lines[""] = {1, 0, 0};
  host_.Add("600005", {10, 11, 12}).lines[""] = {1, 0, 0};
  Stocks({"600004", "600005"});
  TExchModel model = calc_->m_Model;
  model.m_bStockByStock = 0;
  // The limit on held stocks does not change the split of the funds: 9997 shares are still halved
  // to 4998 and cut to 4900, as two stocks are tested.
  model.m_nMaxHoldStocks = 1;
  calc_->SetParam(&model);
  SetSell([](TExchSell& s) { s.m_bHoldPeriods = 0; });
  Run();
  ASSERT_EQ((std::vector<WPARAM>{EXCH_NOTIFY_STARTED, EXCH_NOTIFY_FINISHED}), owner_.codes);
  const auto first = Deals("600004");
  ASSERT_EQ(2u, first.size());
  // the funds are split into the smaller of the buy limit and the stock count
  EXPECT_EQ((int)(99970 / 10.0) / 2 / 100 * 100, first[0].m_nVolume);
  EXPECT_EQ(DEAL_FORCED_CLOSE, first[1].m_nKind);
  EXPECT_TRUE(Deals("600005").empty()) << "one stock held at most";
  // One account for the whole run: 100000 - 49014.70 for the buy + 58782.36 for the close at 12 =
  // 109767.66 in cash.
  const double expected = 100000 - 10.0 * 4900 * 1.0003 + 12.0 * 4900 * 0.9997;
  EXPECT_NEAR(expected, g_dCash, 1e-6);
}

TEST_F(ExchRun, AStopDuringTheRunFailsWith106AndClearsTheRuns) {
  host_.Add("600006", {10, 11, 12}).lines[""] = {1, 0, 0};
  host_.Add("600007", {10, 11, 12}).lines[""] = {1, 0, 0};
  Stocks({"600006", "600007"});
  // the user stops while the first stock is being loaded
  host_.onCalc = [](const indicators::ExchCalcRequest&) { g_RunState.Set(0); };
  Run();
  EXPECT_EQ((std::vector<WPARAM>{EXCH_NOTIFY_STARTED, EXCH_NOTIFY_FAILED}), owner_.codes);
  EXPECT_EQ(EXCH_FAIL_STOPPED, owner_.failure);
  EXPECT_EQ(CString(""), ExchResultText(EXCH_FAIL_STOPPED)) << "no message for a stop";
  EXPECT_EQ(0, calc_->GetRunCount());
  // The second stock was never asked for: the worker sees the stop before it goes on to the next
  // one.
  EXPECT_EQ((std::vector<std::string>{"600006"}), host_.calcs);
}

// The market lists are rebuilt while the worker loads the first stock: the
// records the model named are gone, their memory holding other instruments
// now. The run, in either model, still calculates the codes it started
// with and books their deals under them.
TEST_F(ExchRun, ARebuildOfTheMarketListsDuringTheRunLeavesItsStocksCodes) {
  for (int stockByStock : {1, 0}) {
    SCOPED_TRACE(stockByStock ? "stock by stock" : "whole market");
    // The host's list of requests grows from run to run; it is cleared so that each model is
    // compared with its own two.
    host_.calcs.clear();
    // Added anew in each pass, since the pass before wrote another code into these records.
    host_.Add("600040", {10, 11, 12}).lines[""] = {1, 0, 0};
    host_.Add("600041", {10, 11, 12}).lines[""] = {1, 0, 0};
    // The stock that the overwritten records name. It has bars of its own, so a run that read the
    // records again would calculate it and show up in the host's list.
    host_.Add("600049", {10, 11, 12}).lines[""] = {0, 0, 0};
    Stocks({"600040", "600041"});
    TExchModel model = calc_->m_Model;
    model.m_bStockByStock = stockByStock;
    calc_->SetParam(&model);
    StockUserInfo* named[] = {host_.Info("600040"), host_.Info("600041")};
    host_.onCalc = [&](const indicators::ExchCalcRequest&) {
      // Written in place: the pointers in the model stay valid but now lead to another code, as
      // when a rebuilt list reuses its memory.
      for (StockUserInfo* record : named) memcpy(record->codeInfo.code, "600049", 6);
    };
    Run();
    // The hook refers to named, which ends with this pass, so it must not stay set.
    host_.onCalc = nullptr;
    EXPECT_EQ((std::vector<std::string>{"600040", "600041"}), host_.calcs);
    EXPECT_FALSE(Deals("600040").empty());
    EXPECT_FALSE(Deals("600041").empty());
    EXPECT_TRUE(Deals("600049").empty());
  }
}

// The worker posts its notifications (none is a send), in the order made:
// started, the progress, finished; each carries a number only, and the end
// finds the worker idle and the runs complete. The worker asks its data of
// the host's service on its own thread; the host window only answers the
// start's questions.
TEST_F(ExchRun, TheWorkersNotificationsArePostedInOrderAndTheEndFindsTheRunsReady) {
  // Signals on the first and third bars with a hold of one period give a buy and a close twice
  // over, the four deals expected below.
  host_.Add("600020", {10, 11, 12, 13}).lines[""] = {1, 0, 1, 0};
  host_.Add("600021", {10, 11, 12, 13}).lines[""] = {0, 1, 0, 0};
  Stocks({"600020", "600021"});
  SetSell([](TExchSell& s) { s.m_fHoldPeriods = 1; });
  // Drops what was asked while the test was being set up, so that the list holds the questions of
  // this run alone.
  host_.asked.clear();
  Run();
  EXPECT_EQ(0, owner_.sent);
  ASSERT_GE(owner_.all.size(), 3u);
  EXPECT_EQ(EXCH_NOTIFY_STARTED, owner_.all.front());
  EXPECT_EQ(EXCH_NOTIFY_FINISHED, owner_.all.back());
  // Looks at everything between the first and the last, so a second start or an early end among
  // the progress would fail here.
  for (size_t i = 1; i + 1 < owner_.all.size(); i++) EXPECT_EQ(EXCH_NOTIFY_PROGRESS, owner_.all[i]) << i;
  // Strictly rising: the worker does not post the same progress twice.
  for (size_t i = 1; i < owner_.progress.size(); i++) EXPECT_LT(owner_.progress[i - 1], owner_.progress[i]);
  EXPECT_EQ(100, owner_.progress.back());
  EXPECT_EQ(-1, owner_.stateAtEnd);
  EXPECT_EQ(1, owner_.runsAtEnd);
  ASSERT_EQ(4u, Deals("600020").size()) << "two buys, each closed a bar later";
  EXPECT_EQ(CString("股600021"), calc_->GetFlows(-1)->GetAt(1)->m_strName) << "the host's name, asked at the start";
  EXPECT_EQ((std::vector<std::string>{"600020", "600021"}), host_.calcs);
  // These two are the requests for a stock's lines and bars. They go to the data service, and
  // finding one here would mean that the worker had waited on the window's thread.
  for (WPARAM code : host_.asked) {
    EXPECT_NE(EXCH_HOST_CALC, code);
    EXPECT_NE((WPARAM)HOST_DAY_HISTORY, code);
  }
  EXPECT_EQ(4u, host_.dataThreads.size()) << "lines and bars of each stock";
  // The test runs on the thread that owns the windows, so no data request may carry its id.
  for (std::thread::id id : host_.dataThreads) EXPECT_NE(std::this_thread::get_id(), id);
}

// A failure is posted once the runs are cleared and the worker is idle.
TEST_F(ExchRun, AFailureIsPostedWithItsCodeOnceTheRunsAreCleared) {
  host_.Add("600022", {10, 11, 12}).lines[""] = {1, 0, 0};
  Stocks({"600022"});
  host_.onCalc = [](const indicators::ExchCalcRequest&) { g_RunState.Set(0); };
  Run();
  // Compared with all and not codes: the stop came before the only stock was done, so no progress
  // was posted either.
  EXPECT_EQ((std::vector<WPARAM>{EXCH_NOTIFY_STARTED, EXCH_NOTIFY_FAILED}), owner_.all);
  EXPECT_EQ(0, owner_.sent);
  EXPECT_EQ(EXCH_FAIL_STOPPED, owner_.failure);
  EXPECT_EQ(-1, owner_.stateAtEnd);
  EXPECT_EQ(0, owner_.runsAtEnd);
}

// The owner's thread handles nothing while the worker runs (busy with
// something else): the worker still goes through every stock and every
// combination to its end, and the owner then gets what it posted.
TEST_F(ExchRun, TheWorkerRunsToItsEndWhileTheOwnersThreadIsBusy) {
  // Three stocks and the three values 2, 3 and 4 of N make the nine calculations expected below.
  for (const char* code : {"600023", "600024", "600025"}) host_.Add(code, {10, 11, 12, 13}).lines[""] = {1, 0, 1, 0};
  Stocks({"600023", "600024", "600025"});
  CExpression* formula = calc_->m_Exp.m_pExpression;
  calc_->SetOptimizeFormula(formula, FALSE);
  calc_->m_Optimize.m_pItems[0].m_dMin = 2;
  calc_->m_Optimize.m_pItems[0].m_dMax = 4;
  calc_->m_Optimize.m_pItems[0].m_dStep = 1;
  calc_->m_Optimize.m_pSelected[0] = 'y';
  // Started directly, because Run would pump messages and the owner's thread would not be busy.
  ASSERT_EQ(0, calc_->Start(calc_.get()));
  // Taken after Start returns, since the start itself asks the host window on this thread; from
  // here on the count must not move.
  const size_t askedAtStart = host_.asked.size();
  // busy: no message is handled until the worker is idle again
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!g_RunState.Is(-1) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_TRUE(g_RunState.Is(-1)) << "the worker waited on the owner's thread";
  // The notifications have been posted but still wait in the queue, as nothing on this thread has
  // taken them out.
  EXPECT_TRUE(owner_.all.empty());
  EXPECT_EQ(askedAtStart, host_.asked.size()) << "the worker asked the host window";
  EXPECT_EQ(9u, host_.calcs.size());
  PumpUntil([this] { return owner_.ended; });
  ASSERT_TRUE(owner_.ended);
  EXPECT_EQ((std::vector<WPARAM>{EXCH_NOTIFY_STARTED, EXCH_NOTIFY_FINISHED}), owner_.codes);
  EXPECT_EQ(100, owner_.progress.back());
  EXPECT_EQ(3, calc_->GetRunCount());
  // The worker leaves the formula at the value it tried last; bringing back the 3 is up to the
  // caller, through RestoreParams.
  EXPECT_EQ(4, ExchParamAt(formula, 0)->GetValue(nullptr)) << "the last combination's value";
  calc_->RestoreParams();
  EXPECT_EQ(3, ExchParamAt(formula, 0)->GetValue(nullptr)) << "the start saved the formula's own value";
}

// A host without the data service: the worker has no stock's data and asks
// the host window for none.
TEST_F(ExchRun, WithoutTheHostsDataServiceNoStockIsCalculated) {
  host_.Add("600026", {10, 11, 12}).lines[""] = {1, 0, 0};
  Stocks({"600026"});
  // The host still answers its window's questions, so the start goes through and it is the worker
  // that comes up empty.
  host_.offerData = false;
  host_.asked.clear();
  Run();
  EXPECT_TRUE(host_.calcs.empty());
  EXPECT_TRUE(Deals("600026").empty());
  for (WPARAM code : host_.asked) EXPECT_NE(EXCH_HOST_CALC, code);
}

// The test stocks are known but none has bars (the host's record of the
// default stock on a market without it): in either model the run ends with
// the message that there was no data, not with empty results.
TEST_F(ExchRun, ARunWhoseStocksHaveNoBarsFailsForLackOfDataInEitherModel) {
  // Known to the host but without bars, in contrast to a code the host has never heard of.
  host_.Add("000001", "", 0x1201);
  host_.Add("600027", {10, 11, 12}).lines[""] = {1, 0, 0};
  struct Case {
    int stockByStock;
    std::vector<const char*> stocks;
    int failure;
  } cases[] = {
      {1, {"000001"}, EXCH_FAIL_NO_DATA},
      {0, {"000001"}, EXCH_FAIL_NO_DATA},
      {1, {"000001", "600027"}, 0},  // one stock with bars is enough
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stockByStock) + " " + std::to_string(c.stocks.size()));
    calc_->m_Model.m_arStocks.RemoveAll();
    // Added one by one, as Stocks takes a braced list and not a vector.
    for (const char* code : c.stocks) calc_->m_Model.m_arStocks.Add(host_.Info(code));
    TExchModel model = calc_->m_Model;
    model.m_bStockByStock = c.stockByStock;
    calc_->SetParam(&model);
    // Run does not reset this and a finished run does not write it, so without the 0 the third
    // case would still see the failure of the second.
    owner_.failure = 0;
    Run();
    EXPECT_EQ(c.failure, owner_.failure);
    EXPECT_EQ(c.failure ? EXCH_NOTIFY_FAILED : EXCH_NOTIFY_FINISHED, owner_.codes.back());
  }
}

// The only notification is the failure: a run with no formula never reports that it started.
TEST_F(ExchRun, WithoutAFormulaTheRunFailsForLackOfData) {
  calc_->SetFormula(nullptr);
  Run();
  EXPECT_EQ((std::vector<WPARAM>{EXCH_NOTIFY_FAILED}), owner_.codes);
  EXPECT_EQ(EXCH_FAIL_NO_DATA, owner_.failure);
  EXPECT_EQ(CString("计算失败:没有用于计算的数据!"), ExchResultText(owner_.failure));
}

TEST_F(ExchRun, EveryCombinationIsOneRunWithItsParametersAppliedToTheFormula) {
  host_.Add("600008", {10, 11, 12, 13}).lines[""] = {1, 0, 0, 0};
  Stocks({"600008"});
  std::vector<double> seen;
  CExpression* formula = calc_->m_Exp.m_pExpression;
  host_.onCalc = [&](const indicators::ExchCalcRequest&) {
    // Read while the request is being answered, so each entry is the value the formula has at the
    // moment of its calculation. One stock means one request for each combination.
    seen.push_back(ExchParamAt(formula, 0)->GetValue(nullptr));
  };
  calc_->SetOptimizeFormula(formula, FALSE);
  calc_->m_Optimize.m_pItems[0].m_dMin = 2;
  calc_->m_Optimize.m_pItems[0].m_dMax = 4;
  calc_->m_Optimize.m_pItems[0].m_dStep = 1;
  calc_->m_Optimize.m_pSelected[0] = 'y';
  // Keeps the 3 that RestoreParams brings back after the runs.
  calc_->SaveParams();
  Run();
  calc_->RestoreParams();
  EXPECT_EQ((std::vector<double>{2, 3, 4}), seen);
  ASSERT_EQ(3, calc_->GetRunCount());
  // Runs stand in the order of the combinations: run 0 had N=2, so run 1 had N=3.
  EXPECT_EQ(CString("(3)"), calc_->GetResult(1)->GetParamText());
  EXPECT_EQ(3, ExchParamAt(formula, 0)->GetValue(nullptr)) << "the formula's own value is back";
  EXPECT_EQ(CString("(2)"), calc_->GetOptimizeParamText(0, FALSE));
  EXPECT_NE(nullptr, calc_->GetBest(1));
}

// The placeholder for the first line is replaced by the formula's own name for it, here Y from
// "Y:C;Z:O;". The bound 0.5 is a number and so is not asked for as a line. The first bar's 1 lies
// above it and buys, the zeros after it do not.
TEST_F(ExchRun, TheFirstLineIsAskedForByTheFormulasFirstLineName) {
  host_.Add("600014", {10, 11, 12}).lines["Y"] = {1, 0, 0};
  Stocks({"600014"});
  calc_->SetFormula(engine_.AddFormula("NAMED", "Y:C;Z:O;", KIND_TECHNICAL, ""));
  SetBuy([](TExchBuy& b) {
    b.m_strLine = kExchFirstLine;
    b.m_cCond = EXCH_COND_GREATER;
    b.m_strParam1 = "0.5";
  });
  std::vector<std::string> asked;
  host_.onCalc = [&](const indicators::ExchCalcRequest& r) {
    asked = {r.lineNames[0].GetString(), r.lineNames[1].GetString(), r.lineNames[2].GetString()};
  };
  Run();
  EXPECT_EQ((std::vector<std::string>{"Y", "", ""}), asked) << "numbers are no lines";
  ASSERT_FALSE(Deals("600014").empty());
  EXPECT_EQ(20240102, Deals("600014")[0].m_nDate);
}

TEST_F(ExchRun, AResultFileReadBackHoldsTheRunsTotalsFlowsAndSettings) {
  host_.Add("600009", {10, 11, 12, 13}).lines[""] = {1, 0, 1, 0};
  Stocks({"600009"});
  SetSell([](TExchSell& s) { s.m_fHoldPeriods = 1; });
  Run();
  // Storing needs no formula list. Loading gets one, and the expression found is the very object
  // the run used, as the comparison of the pointers shows.
  const std::string bytes = StoreBytes([&](CArchive& ar) { calc_->SerializeResultFile(ar, nullptr); });
  CExchCalcMain loaded;
  loaded.m_strSettingsPath.Empty();
  LoadBytes(bytes, [&](CArchive& ar) { loaded.SerializeResultFile(ar, engine_.formulas); });
  ASSERT_EQ(1, loaded.GetRunCount());
  EXPECT_EQ(calc_->m_Exp.m_pExpression, loaded.m_Exp.m_pExpression);
  EXPECT_EQ(1.0f, loaded.m_Sell.m_fHoldPeriods);
  TCaclOneStockResult* a = calc_->GetTotal(-1);
  TCaclOneStockResult* b = loaded.GetTotal(-1);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->m_nTrades, b->m_nTrades);
  EXPECT_EQ(a->m_dNetProfit, b->m_dNetProfit);
  ASSERT_EQ(1, b->m_arStocks.GetSize());
  // The result of a single stock is read back too, not only the total above it.
  EXPECT_EQ(a->m_arStocks[0]->m_dYearReturn, b->m_arStocks[0]->m_dYearReturn);
  ASSERT_EQ(1, loaded.GetFlows(-1)->GetSize());
  TDealFlowStock* flow = loaded.GetFlows(-1)->GetAt(0);
  EXPECT_EQ(4, flow->m_arFlow.GetSize());
  EXPECT_EQ(CString("股600009"), flow->m_strName);

  TCaclOneStockResult values;
  // The sizes are part of the file's layout: a field added to or taken from either record changes
  // what is written, and files stored before would no longer match.
  EXPECT_EQ((size_t)kStockResultValuesSize, StoreBytes([&](CArchive& ar) { values.SerializeValues(ar); }).size());
  TDealFlowItem item;
  EXPECT_EQ(30u, StoreBytes([&](CArchive& ar) { item.Serialize(ar); }).size());
}

// The batch dialog's part: it passes the worker's notifications on.
class BatchOwner : public CWnd {
 public:
  BatchOwner() { CreateEx(0, AfxRegisterWndClass(0), "batch owner", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }
  ~BatchOwner() override { DestroyWindow(); }
  // While this is null the owner only records; once set, each notification is answered by the
  // batch.
  CExchBatchCalc* batch = nullptr;
  std::vector<WPARAM> codes;
  bool ended = false;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != RegisteredMessage(MessageId::CompileData)) return CWnd::WindowProc(message, wParam, lParam);
    // Recorded before it is passed on, so a notification sent from inside OnNotify would still
    // come after this one in the list.
    if (wParam != EXCH_NOTIFY_PROGRESS) codes.push_back(wParam);
    if (wParam == EXCH_NOTIFY_BATCH_FINISHED || wParam == EXCH_NOTIFY_BATCH_STOPPED) ended = true;
    return batch ? batch->OnNotify(wParam, lParam) : 0;
  }
};

// Gives the batch a real list control in report view, as the results are written into its columns.
class ListWindow : public CWnd {
 public:
  ListWindow() {
    CreateEx(0, AfxRegisterWndClass(0), "batch list", WS_POPUP, CRect(0, 0, 600, 300), nullptr, 0);
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 600, 300), this, 1);
  }
  ~ListWindow() override { DestroyWindow(); }
  CListCtrl list;
};

// Three trading systems are listed and two ticked. The batch runs each ticked one as an evaluation
// of its own over N = 1, 2, 3, writes the kept run into the formula's row, and puts the formula's
// own value back.
TEST_F(ExchRun, ABatchEvaluatesEveryTickedFormulaWithItsParametersOptimisedAndKeepsTheBestRun) {
  host_.Add("600010", {10, 11, 12, 13, 14}).lines["ENTERLONG"] = {1, 0, 0, 0, 0};
  host_.Stock("600010").lines["EXITLONG"] = {0, 0, 1, 0, 0};
  auto makeSystem = [&](const char* name) {
    CExpression* formula = engine_.AddFormula(name, "C;", KIND_TRADING_SYSTEM, "N=2");
    CNumericValue* n = ExchParamAt(formula, 0);
    // The range of the optimisation comes from the formula's parameter itself; nothing else in
    // this test names it.
    n->SetMin(1);
    n->SetMax(3);
    n->SetStep(1);
    return formula;
  };
  CExpression* first = makeSystem("TSA");
  CExpression* second = makeSystem("TSB");
  CExpression* skipped = makeSystem("TSC");
  // The batch is an evaluation with its own owner and takes the place of the fixture's.
  calc_.reset();
  CExchBatchCalc batch;
  batch.m_strSettingsPath.Empty();
  BatchOwner owner;
  owner.batch = &batch;
  batch.m_Notify.m_hWnd = owner.GetSafeHwnd();
  batch.m_Notify.m_nMessage = RegisteredMessage(MessageId::CompileData);
  TExchBuy buy;
  buy.m_nDataCount = 365;
  buy.m_cCond = EXCH_COND_TRADE_SYSTEM;
  // For a trading system the two names are the lines of the buy and the sell signals. The host has
  // one signal on each: in on the first bar, out on the third.
  buy.m_strLine = "ENTERLONG";
  buy.m_strParam1 = "EXITLONG";
  buy.m_strParam2.Empty();
  batch.SetParam(&buy);
  TExchSell sell;
  // Off, so that the close comes from the formula's exit line and from no rule of time.
  sell.m_bHoldPeriods = 0;
  batch.SetParam(&sell);
  batch.m_arTestStocks.Add(host_.Info("600010"));
  batch.m_arFormulas.Add(first);
  batch.m_arFormulas.Add(second);
  batch.m_arFormulas.Add(skipped);
  ListWindow window;
  batch.InitList(&window.list);
  batch.FillList(&window.list);
  ASSERT_EQ(3, window.list.GetItemCount());
  window.list.SetCheck(0, TRUE);
  window.list.SetCheck(1, TRUE);
  // Only now do the ticks reach the batch; ticking a row in the control alone does not choose its
  // formula.
  batch.TakeTicked(&window.list);
  ASSERT_EQ(2, batch.m_arTicked.GetSize());

  ASSERT_EQ(0, batch.StartBatch());
  PumpUntil([&] { return owner.ended; }, 30);
  ASSERT_TRUE(owner.ended);
  // Each formula's start and finish lie inside those of the batch, and the second begins after the
  // first has ended.
  EXPECT_EQ((std::vector<WPARAM>{EXCH_NOTIFY_BATCH_STARTED, EXCH_NOTIFY_STARTED, EXCH_NOTIFY_FINISHED,
                                 EXCH_NOTIFY_STARTED, EXCH_NOTIFY_FINISHED, EXCH_NOTIFY_BATCH_FINISHED}),
            owner.codes);
  EXPECT_EQ(6u, host_.calcs.size()) << "three combinations of each ticked formula";
  EXPECT_EQ(2, ExchParamAt(first, 0)->GetValue(nullptr)) << "the formula's own value is back";
  // the buy at 10 and the formula's sell at 12 on the third bar
  EXPECT_EQ(std::string("(3)"), window.list.GetItemText(0, 1).GetString()) << "criterion 0: the last combination";
  EXPECT_EQ(std::string("1.00"), window.list.GetItemText(0, 5).GetString()) << "one trade";
  EXPECT_EQ(std::string("1.00"), window.list.GetItemText(1, 5).GetString());
  EXPECT_EQ(std::string("0.00"), window.list.GetItemText(2, 5).GetString()) << "not ticked, not evaluated";
  EXPECT_EQ(1, batch.GetBestOf(first)->m_Total.m_nTrades);
  // The runs are gone once the batch has ended; the best one is kept apart from them, as the line
  // above could still read it.
  EXPECT_EQ(0, batch.GetRunCount());
}

TEST_F(ExchRun, ABatchWithNothingTickedFinishesAtOnce) {
  calc_.reset();
  CExchBatchCalc batch;
  batch.m_strSettingsPath.Empty();
  BatchOwner owner;
  owner.batch = &batch;
  batch.m_Notify.m_hWnd = owner.GetSafeHwnd();
  batch.m_Notify.m_nMessage = RegisteredMessage(MessageId::CompileData);
  EXPECT_EQ(0, batch.StartBatch());
  // No messages are pumped here, so the finish has reached the owner before StartBatch returns,
  // with no start before it.
  EXPECT_EQ((std::vector<WPARAM>{EXCH_NOTIFY_BATCH_FINISHED}), owner.codes);
  // The two searches report a miss differently: -2 for no formula at all, -1 for an index that is
  // not among the ticked ones.
  EXPECT_EQ(-2, batch.FindFormula(nullptr));
  EXPECT_EQ(-1, batch.FindTicked(0));
}

}  // namespace exch_run_tests
