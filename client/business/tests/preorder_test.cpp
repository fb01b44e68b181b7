// The pre-order store and its triggers: saving and reloading every kind,
// damaged saved records, firing on quotes, trailing stops, instrument states
// and a fake clock, the one way out of the waiting state, the back-off after
// a refusal, and many threads at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <set>
#include <thread>

#include "client/business/CodeTexts.h"
#include "client/business/InstMgr.h"
#include "client/business/OrderHandler.h"
#include "client/business/PreOrderMgr.h"
#include "client/business/QuoteCache.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ContextServices.h"
#include "utility/VeltraTimer.h"
#include "support.h"

using namespace businesstest;
using std::string;

namespace {

PreOrderInfo Record(int kind, const string& inst = "PoAu(T+D)") {
  PreOrderInfo record;
  record.kind = kind;
  record.order.key = InstKey(inst);
  record.order.tradeType.Set(1, 3);
  record.order.price = 401.256;
  record.order.amount = 2;
  record.order.price2 = 1.23456;
  record.order.orderCmd = "1";
  record.createText = "09:30:00";
  return record;
}

PreOrderInfo Condition(double price, int comparison, int basis = 1) {
  PreOrderInfo record = Record(kPreOrderCondition);
  record.trigger.triggerBasis = basis;
  record.trigger.triggerPrice = price;
  record.trigger.comparison = comparison;
  return record;
}

QuoteRecord PreOrderQuote(double last, const string& inst = "PoAu(T+D)", int marketKind = 1) {
  QuoteRecord quote;
  quote.key = InstKey(inst, marketKind);
  quote.SetField(QuoteRecord::kLast, last);
  return quote;
}

// The ids queued for the worker thread, in order.
std::vector<int> Queued() {
  std::vector<int> ids;
  for (const ActionPara& action : ContextServicesRecorder::QueuedActions()) ids.push_back(action.id);
  ContextServicesRecorder::Reset();
  return ids;
}

class PreOrders : public ::testing::Test {
 protected:
  void SetUp() override {
    ContextServicesRecorder::Reset();
    CInstMgr::Instance().LoadFromList(
        ParseList("PoAu(T+D)｜黄金延期｜1｜Au｜0.01｜1｜1｜1｜克｜1000｜02｜∧"
                  "PoAg(T+D)｜白银延期｜1｜Ag｜1｜1｜1｜1｜克｜1｜02｜∧"));
    store.SetClock([this] { return now; });
  }
  std::time_t now = 1765000000;
  CPreOrderMgr store;
};

// 14 December 2024, 09:30 and the seconds, local time.
std::int64_t December14At0930(int seconds) {
  std::tm local{};
  local.tm_year = 124;
  local.tm_mon = 11;
  local.tm_mday = 14;
  local.tm_hour = 9;
  local.tm_min = 30;
  local.tm_sec = seconds;
  local.tm_isdst = -1;
  return mktime(&local);
}

void SetExchDate(const string& date) {
  RspLogin login;
  login.exch_date = date;
  CAppContext::Instance().SetLoginInfo(login);
}

// Every kind 0 to 5 comes back with every field, grouped by kind; the
// instrument's decimals, "B" for automatic records, the outcome of a record
// in flight unknown; kind 6 and server records are not saved.
TEST_F(PreOrders, SaveAndReloadKeepEveryKind) {
  ProgramFolderScope folder;
  ASSERT_EQ(mkdir((folder.Path() + "Setting").c_str(), 0755), 0);
  ASSERT_TRUE(CConfigMgr::Instance().SetPreOrderIniName("u01"));
  SetExchDate("20261215");

  std::vector<PreOrderInfo> added;
  for (int kind : {5, 4, 3, 2, 1, 0, 6}) {
    PreOrderInfo record = Record(kind, kind == 4 ? "PoAg(T+D)" : "PoAu(T+D)");
    record.trigger.triggerBasis = kind == 4 ? 'A' : 2;
    record.trigger.triggerPrice = 399.5;
    record.trigger.comparison = 4;
    record.trigger.orderPriceType = 3;
    record.trigger.positionIsLong = 1;
    SetRelateMatchNo(record, "成交M0001");
    record.trigger.slippageTicks = -2;
    record.trigger.basePrice = 400;
    record.trigger.stopLossPrice = 395.5;
    record.trigger.dynamicPrice = 396.25;
    record.trigger.triggerTime = December14At0930(0);
    record.id = store.AddPreOrder(record);
    added.push_back(record);
  }
  store.SetPreOrderState(added[2].id, kPreOrderSending);  // the manual record is in flight
  PreOrderInfo server = Record(kPreOrderCondition);
  server.serverFlag = 1;
  store.AddPreOrder(server);
  store.SavePreOrders();

  CPreOrderMgr reloaded;
  EXPECT_EQ(reloaded.LoadPreOrders(), 0);
  std::vector<PreOrderInfo> records;
  reloaded.CollectPreOrders(records, 6);
  std::vector<int> kinds;
  for (const PreOrderInfo& record : records) kinds.push_back(record.kind);
  EXPECT_EQ(kinds, (std::vector<int>{3, 4, 5, 0, 2, 1})) << "grouped as Hand, Auto, Time, Cond, Profit, Loss";
  for (const PreOrderInfo& record : records) {
    SCOPED_TRACE(record.kind);
    const auto original =
        std::find_if(added.begin(), added.end(), [&](const PreOrderInfo& a) { return a.id == record.id; });
    ASSERT_NE(original, added.end());
    EXPECT_EQ(record.order.key, original->order.key);
    EXPECT_EQ(record.order.tradeType, original->order.tradeType);
    EXPECT_DOUBLE_EQ(record.order.price, record.kind == 4 ? 401 : 401.26) << "the instrument's decimals";
    EXPECT_EQ(record.order.amount, 2);
    EXPECT_DOUBLE_EQ(record.order.price2, 1.235);
    EXPECT_EQ(record.createText, "09:30:00");
    EXPECT_EQ(record.order.orderCmd, "1");
    EXPECT_EQ(record.state, record.kind == 3 ? kPreOrderOutcomeUnknown : kPreOrderWaiting);
    const PreOrderTrigger& t = record.trigger;
    if (record.kind == 4) {
      EXPECT_EQ(t.triggerBasis, 'B');
    }
    if (record.kind == 5) {
      EXPECT_EQ(t.triggerTime, original->trigger.triggerTime) << "14 December 2024, 09:30:00";
    }
    if (record.kind == 0 || record.kind == 1 || record.kind == 2) {
      EXPECT_EQ(t.triggerBasis, 2);
      EXPECT_DOUBLE_EQ(t.triggerPrice, 399.5);
      EXPECT_EQ(t.comparison, 4);
    }
    if (record.kind == 1 || record.kind == 2) {
      EXPECT_EQ(t.orderPriceType, 3);
      EXPECT_EQ(t.positionIsLong, 1);
      EXPECT_STREQ(t.matchNoText, "成交M0001");
      EXPECT_EQ(t.slippageTicks, -2);
    }
    if (record.kind == 1) {
      EXPECT_DOUBLE_EQ(t.basePrice, 400);
      EXPECT_DOUBLE_EQ(t.stopLossPrice, 395.5);
      EXPECT_DOUBLE_EQ(t.dynamicPrice, 396.25);
    }
  }
  EXPECT_EQ(reloaded.AddPreOrder(Record(3)), added[5].id + 1) << "ids go on after the largest loaded one";

  // Settled after the next login: no order of the day.
  EXPECT_EQ(reloaded.SettleUnknownPreOrders({}), 1);
  PreOrderInfo manual;
  ASSERT_TRUE(reloaded.FindPreOrder(manual, added[2].id));
  EXPECT_EQ(manual.state, kPreOrderSendFailed);

  // Another exchange date: nothing is loaded and the kinds are cleared.
  SetExchDate("20261216");
  CPreOrderMgr nextDay;
  EXPECT_EQ(nextDay.LoadPreOrders(), 0);
  EXPECT_FALSE(nextDay.HasUnsentPreOrders());
  const string saved = testsupport::ReadFile(folder.Path() + "Setting/u01.ini");
  EXPECT_NE(saved.find("Hand=\r\n"), string::npos) << saved;
  EXPECT_NE(saved.find("ExchDate=20261215"), string::npos) << saved;
}

// A damaged file keeps the records it can read and reports the rest.
TEST_F(PreOrders, DamagedSavedRecordsAreReported) {
  ProgramFolderScope folder;
  ASSERT_EQ(mkdir((folder.Path() + "Setting").c_str(), 0755), 0);
  ASSERT_TRUE(CConfigMgr::Instance().SetPreOrderIniName("u02"));
  SetExchDate("20261215");
  testsupport::WriteFile(folder.Path() + "Setting/u02.ini",
                         "[PreOrder]\nExchDate=20261215\n"
                         "Hand=7|PoAu(T+D)|1|1|3|401.00|2|0.000|3|0|09:30:00||∧8|PoAu(T+D)|1|1|∧\n"
                         "Time=9|PoAu(T+D)|1|1|3|401.00|2|0.000|5|0|09:30:00|1|124:11:14:9:30|∧\n"
                         "Cond=10|PoAu(T+D)|1|1|3|401.00|2|0.000|0|0|09:30:00|1|1|400.00|1|∧"
                         "11|PoAu(T+D)|1|1|3|401.00|2|0.000|0|0|09:30:00|1|1|400.00|∧\n");
  const std::size_t mark = LogMark();
  EXPECT_EQ(store.LoadPreOrders(), 3);
  std::vector<PreOrderInfo> records;
  store.CollectPreOrders(records, 6);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].id, 7);
  EXPECT_EQ(records[0].order.orderCmd, "0") << "a record without an order type gets \"0\"";
  EXPECT_EQ(records[1].id, 10);
  const string log = LogSince(mark);
  EXPECT_NE(log.find("预埋单记录[Time]不完整"), string::npos) << log;
  EXPECT_NE(log.find("预埋单记录[Hand]不完整"), string::npos) << log;
}

// Conditions with their tolerance, quotes without a price, another market
// kind, and the stop-loss that trails favourable moves.
TEST_F(PreOrders, QuoteTriggers) {
  struct {
    const char* name;
    PreOrderInfo record;
    QuoteRecord quote;
    bool fires;
  } cases[] = {
      {"<= within the tolerance", Condition(100, 2), PreOrderQuote(100.0005), true},
      {"<= below", Condition(100, 2), PreOrderQuote(99.5), true},
      {"<= above", Condition(100, 2), PreOrderQuote(100.002), false},
      {"> within the tolerance", Condition(100, 5), PreOrderQuote(100.0005), false},
      {"> above", Condition(100, 5), PreOrderQuote(100.002), true},
      {"= within", Condition(100, 3), PreOrderQuote(99.9995), true},
      {"no price never fires", Condition(100, 4), PreOrderQuote(0), false},
      {"another market kind", Condition(100, 1), PreOrderQuote(101, "PoAu(T+D)", 0), false},
      {"another instrument", Condition(100, 1), PreOrderQuote(101, "PoAg(T+D)"), false},
      {"bid price type", Condition(100, 1, 2), PreOrderQuote(101), false},
  };
  for (const auto& row : cases) {
    CPreOrderMgr fresh;
    fresh.SetClock([this] { return now; });
    const int id = fresh.AddPreOrder(row.record);
    fresh.HandleRevQuotation(row.quote);
    EXPECT_EQ(Queued(), row.fires ? std::vector<int>{id} : std::vector<int>{}) << row.name;
  }

  // A long trailing stop: reference 100, stop 95; without activation the
  // trigger follows the stop, with activation 98 only once beyond it.
  for (double activation : {0.0, 98.0}) {
    SCOPED_TRACE(activation);
    PreOrderInfo stop = Record(kPreOrderStopLoss);
    stop.trigger.triggerBasis = 1;
    stop.trigger.comparison = 2;
    stop.trigger.triggerPrice = 95;
    stop.trigger.positionIsLong = 1;
    stop.trigger.basePrice = 100;
    stop.trigger.dynamicPrice = 95;
    stop.trigger.stopLossPrice = activation;
    const int id = store.AddPreOrder(stop);
    auto trigger = [&] {
      PreOrderInfo out;
      store.FindPreOrder(out, id);
      return out.trigger.triggerPrice;
    };
    store.HandleRevQuotation(PreOrderQuote(102));
    EXPECT_DOUBLE_EQ(trigger(), activation == 0 ? 97 : 95);
    store.HandleRevQuotation(PreOrderQuote(101));
    EXPECT_DOUBLE_EQ(trigger(), activation == 0 ? 97 : 95) << "an adverse move changes nothing";
    store.HandleRevQuotation(PreOrderQuote(104));
    EXPECT_DOUBLE_EQ(trigger(), activation == 0 ? 99 : 99);
    EXPECT_TRUE(Queued().empty());
    store.HandleRevQuotation(PreOrderQuote(98.5));
    EXPECT_EQ(Queued(), std::vector<int>{id});
  }
}

// Kind 6 tests the quoted prices of its instrument, never the depth quote;
// the condition "now" reads whichever the cache holds; the log line of a
// price trigger names what it saw.
TEST_F(PreOrders, QuotedPriceTriggersAndTheConditionNow) {
  auto onQuotedPrice = [](int type, double price, int comparison) {
    PreOrderInfo record = Condition(price, comparison, type);
    record.kind = kPreOrderExtCondition;
    return record;
  };
  ExtQuoteRecord quoted;
  quoted.key = InstKey("PoAu(T+D)");
  quoted.askPrice = 402;
  quoted.bidPrice = 401;
  ExtQuoteRecord none;
  struct {
    const char* name;
    PreOrderInfo record;
    ExtQuoteRecord ext;
    bool fires;
  } cases[] = {
      {"sell price >=", onQuotedPrice(ExtQuoteRecord::kAskPriceType, 402, 1), quoted, true},
      {"buy price >", onQuotedPrice(ExtQuoteRecord::kBidPriceType, 401, 5), quoted, false},
      {"buy price <=", onQuotedPrice(ExtQuoteRecord::kBidPriceType, 401.5, 2), quoted, true},
      {"no quoted prices", onQuotedPrice(ExtQuoteRecord::kAskPriceType, 1, 1), none, false},
      {"a depth price type has none here", onQuotedPrice(1, 1, 1), quoted, false},
      {"kind 0 ignores the quoted prices", Condition(402, 1, ExtQuoteRecord::kAskPriceType), quoted, false},
  };
  for (const auto& row : cases) {
    CPreOrderMgr fresh;
    fresh.SetClock([this] { return now; });
    const int id = fresh.AddPreOrder(row.record);
    fresh.HandleRevQuotation(PreOrderQuote(500), row.ext);
    EXPECT_EQ(Queued(), row.fires ? std::vector<int>{id} : std::vector<int>{}) << row.name;
  }

  CQuoteCache& cache = CQuoteCache::Instance();
  cache.Clear();
  const PreOrderInfo onAsk = onQuotedPrice(ExtQuoteRecord::kAskPriceType, 402, 1);
  EXPECT_FALSE(CPreOrderMgr::IsConditionMetNow(onAsk)) << "nothing cached";
  EXPECT_FALSE(CPreOrderMgr::IsConditionMetNow(Condition(100, 1)));
  cache.UpdateExtQuote(quoted);
  cache.UpdateQuote(PreOrderQuote(101));
  EXPECT_TRUE(CPreOrderMgr::IsConditionMetNow(onAsk));
  EXPECT_TRUE(CPreOrderMgr::IsConditionMetNow(Condition(100, 1)));
  EXPECT_FALSE(CPreOrderMgr::IsConditionMetNow(Condition(102, 1)));
  cache.Clear();

  EXPECT_EQ(GetPreOrderTriggerScene(Condition(100, 1), PreOrderQuote(101.5)), GetCompareTypeText(1) + ":101.50");
  EXPECT_EQ(GetPreOrderTriggerScene(Record(kPreOrderTimed), PreOrderQuote(101.5)), "");
  EXPECT_EQ(GetPreOrderTriggerScene(onAsk, PreOrderQuote(101.5)), "");
}

// The send-now of the pre-order list: an unknown record is refused; a
// direct send of a record that is not waiting finds it, tells the user and
// sends nothing.
TEST_F(PreOrders, SendNowByHand) {
  CPreOrderMgr& shared = CPreOrderMgr::Instance();
  shared.ClearPreOrders();
  EXPECT_FALSE(shared.SendPreOrderNow(12345, true));
  EXPECT_FALSE(shared.SendPreOrderNow(12345, false));
  const int id = shared.AddPreOrder(Condition(100, 1));
  ASSERT_TRUE(shared.SendPreOrderNow(id, false));
  EXPECT_EQ(Queued(), std::vector<int>{id});
  EXPECT_TRUE(shared.SendPreOrderNow(id, true)) << "found, though already sending";
  EXPECT_TRUE(Queued().empty()) << "and not queued again";
  shared.ClearPreOrders();
}

// A record whose sending was in flight at the last exit fails only when no
// order of the day can be its order; then it can be sent by hand again.
TEST_F(PreOrders, UnknownOutcomesAreSettledAgainstTheDaysOrders) {
  PreOrderInfo limit = Record(kPreOrderManual);
  limit.order.price = 401.26;
  PreOrderInfo market = limit;
  market.order.orderCmd = "4";
  PreOrderInfo stop = Record(kPreOrderStopLoss);
  stop.order.price = 401.26;
  const DayOrder same{"PoAu(T+D)", "b", "401.26", "2"};
  const struct {
    const char* name;
    PreOrderInfo record;
    std::vector<DayOrder> day;
    int state;
  } cases[] = {
      {"no order of the day", limit, {}, kPreOrderSendFailed},
      {"its order", limit, {{"PoAg(T+D)", "b", "401.26", "2"}, same}, kPreOrderOutcomeUnknown},
      {"its price written longer", limit, {{"PoAu(T+D)", "b", "401.260", "2"}}, kPreOrderOutcomeUnknown},
      {"another price", limit, {{"PoAu(T+D)", "b", "401.27", "2"}}, kPreOrderSendFailed},
      {"other lots", limit, {{"PoAu(T+D)", "b", "401.26", "3"}}, kPreOrderSendFailed},
      {"a sell", limit, {{"PoAu(T+D)", "s", "401.26", "2"}}, kPreOrderSendFailed},
      {"another instrument", limit, {{"PoAg(T+D)", "b", "401.26", "2"}}, kPreOrderSendFailed},
      {"a row without its fields", limit, {{"", "", "", ""}}, kPreOrderOutcomeUnknown},
      {"a market order at another price", market, {{"PoAu(T+D)", "b", "398", "2"}}, kPreOrderOutcomeUnknown},
      {"a stop order at another price", stop, {{"PoAu(T+D)", "b", "398", "2"}}, kPreOrderOutcomeUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPreOrderMgr mgr;
    PreOrderInfo unknown = c.record;
    unknown.id = 7;
    unknown.state = kPreOrderOutcomeUnknown;
    mgr.RestorePreOrder(unknown);
    // Records in other states are left alone.
    PreOrderInfo failed = limit;
    failed.id = 8;
    failed.state = kPreOrderSendFailed;
    mgr.RestorePreOrder(failed);
    EXPECT_TRUE(mgr.HasUnknownPreOrders());
    EXPECT_EQ(mgr.SettleUnknownPreOrders(c.day), c.state == kPreOrderSendFailed ? 1 : 0);
    PreOrderInfo after;
    ASSERT_TRUE(mgr.FindPreOrder(after, 7));
    EXPECT_EQ(after.state, c.state);
    EXPECT_EQ(mgr.IsSendableAgain(7), c.state == kPreOrderSendFailed);
    EXPECT_FALSE(mgr.IsSendableAgain(8)) << "a failed send's order may exist";
    ASSERT_TRUE(mgr.FindPreOrder(after, 8));
    EXPECT_EQ(after.state, kPreOrderSendFailed);
  }

  // The user's send takes a record the settlement failed; a failed send's
  // record it refuses.
  CPreOrderMgr& shared = CPreOrderMgr::Instance();
  shared.ClearPreOrders();
  PreOrderInfo unknown = limit;
  unknown.id = 3;
  unknown.state = kPreOrderOutcomeUnknown;
  shared.RestorePreOrder(unknown);
  PreOrderInfo failed = limit;
  failed.id = 4;
  failed.state = kPreOrderSendFailed;
  shared.RestorePreOrder(failed);
  ASSERT_EQ(shared.SettleUnknownPreOrders({}), 1);
  EXPECT_FALSE(shared.SendPreOrderNow(4, false));
  ASSERT_TRUE(shared.SendPreOrderNow(3, false));
  EXPECT_EQ(Queued(), std::vector<int>{3});
  PreOrderInfo sending;
  ASSERT_TRUE(shared.FindPreOrder(sending, 3));
  EXPECT_EQ(sending.state, kPreOrderSending);
  EXPECT_FALSE(shared.IsSendableAgain(3));
  EXPECT_FALSE(shared.HasUnknownPreOrders());
  shared.ClearPreOrders();
}

// Automatic records fire on a change into a tradable state; timed records
// on the first tick at or after their time; the timer goes away without
// waiting timed records.
TEST_F(PreOrders, StateAndClockTriggers) {
  PreOrderInfo automatic = Record(kPreOrderAutomatic);
  automatic.order.tradeType.Set(1, 1);
  const int autoId = store.AddPreOrder(automatic);
  const std::pair<const char*, std::vector<int>> states[] = {{"1", {}}, {"1", {}}, {"5", {autoId}}, {"5", {}}};
  for (const auto& state : states) {
    store.HandleRevInstStateUpdate("PoAu(T+D)", state.first);
    EXPECT_EQ(Queued(), state.second) << state.first;
  }

  EXPECT_EQ(store.PreOrderTimeout(), -1) << "no timed record: the timer goes away";
  PreOrderInfo timed = Record(kPreOrderTimed);
  timed.trigger.triggerTime = now + 1;
  const int timedId = store.AddPreOrder(timed);
  EXPECT_EQ(store.PreOrderTimeout(), 0);
  EXPECT_TRUE(Queued().empty());
  now += 1;
  EXPECT_EQ(store.PreOrderTimeout(), 0);
  EXPECT_EQ(Queued(), std::vector<int>{timedId});
  EXPECT_EQ(store.PreOrderTimeout(), -1);
}

// A refusal backs off every trigger, not only the price triggers: the
// timer, an instrument state and a queued send-now leave the record alone
// until the back-off has passed, and only the first refusal in a row is the
// one to tell.
TEST_F(PreOrders, ARefusalBacksOffTheTimerTheStateAndSendNow) {
  PreOrderInfo timed = Record(kPreOrderTimed);
  timed.trigger.triggerTime = now;
  const int timedId = store.AddPreOrder(timed);
  PreOrderInfo automatic = Record(kPreOrderAutomatic);
  automatic.order.tradeType.Set(1, 1);
  const int autoId = store.AddPreOrder(automatic);
  const int manualId = store.AddPreOrder(Record(kPreOrderManual));
  ASSERT_EQ(store.PreOrderTimeout(), 0);
  store.HandleRevInstStateUpdate("PoAu(T+D)", "5");
  ASSERT_TRUE(store.SendPreOrderNow(manualId));
  EXPECT_EQ(Queued(), (std::vector<int>{timedId, autoId, manualId}));
  for (int id : {timedId, autoId, manualId}) EXPECT_TRUE(store.OnSendRefused(id)) << "the first refusal is told";

  const char* states[] = {"1", "5"};
  for (int tick = 0; tick < 10; ++tick) {
    now += 1;
    store.PreOrderTimeout();
    store.HandleRevInstStateUpdate("PoAu(T+D)", states[tick % 2]);
    store.SendPreOrderNow(manualId);
  }
  EXPECT_TRUE(Queued().empty()) << "ten ticks within the back-off send nothing";
  now += 30;
  store.PreOrderTimeout();
  EXPECT_EQ(Queued(), std::vector<int>{timedId});
  EXPECT_FALSE(store.OnSendRefused(timedId)) << "a second refusal in a row is not told again";
  now += 30;
  store.PreOrderTimeout();
  EXPECT_TRUE(Queued().empty()) << "the back-off doubles";
  now += 30;
  store.PreOrderTimeout();
  EXPECT_EQ(Queued(), std::vector<int>{timedId});
}

// One way out of waiting for every path; a refusal backs off; bounded match
// numbers; trigger prices only of records that have one.
TEST_F(PreOrders, EachRecordIsQueuedOnceAndRefusalsBackOff) {
  const int id = store.AddPreOrder(Condition(100, 1));
  store.HandleRevQuotation(PreOrderQuote(101));
  EXPECT_FALSE(store.SendPreOrderNow(id)) << "already sending";
  store.HandleRevQuotation(PreOrderQuote(102));
  EXPECT_EQ(Queued(), std::vector<int>{id});

  store.OnSendRefused(id);
  store.HandleRevQuotation(PreOrderQuote(103));
  EXPECT_TRUE(Queued().empty()) << "backing off after HJ4013";
  now += 31;
  store.HandleRevQuotation(PreOrderQuote(103));
  EXPECT_EQ(Queued(), std::vector<int>{id});
  store.OnSendRefused(id);
  now += 31;
  store.HandleRevQuotation(PreOrderQuote(103));
  EXPECT_TRUE(Queued().empty()) << "a second refusal backs off longer";
  now += 30;
  store.HandleRevQuotation(PreOrderQuote(103));
  EXPECT_EQ(Queued(), std::vector<int>{id});

  EXPECT_FALSE(store.ModifyTriggerPrice(999, 1)) << "an unknown id";
  EXPECT_FALSE(store.ModifyTriggerPrice(store.AddPreOrder(Record(kPreOrderManual)), 1));
  EXPECT_TRUE(store.ModifyTriggerPrice(id, 120));

  PreOrderInfo record;
  SetRelateMatchNo(record, string(300, '7'));
  EXPECT_EQ(string(record.trigger.matchNoText).size(), 130u);

  // Stop orders of one match: frozen together, the sibling removed once
  // one of them is sent.
  PreOrderInfo loss = Record(kPreOrderStopLoss);
  SetRelateMatchNo(loss, "M1");
  PreOrderInfo profit = Record(kPreOrderTakeProfit);
  SetRelateMatchNo(profit, "M1");
  const int lossId = store.AddPreOrder(loss);
  const int profitId = store.AddPreOrder(profit);
  EXPECT_TRUE(store.SetStopOrdersFrozen("M1", true));
  EXPECT_FALSE(store.SetStopOrdersFrozen("M9", true));
  PreOrderInfo frozen;
  store.FindPreOrder(frozen, lossId);
  EXPECT_EQ(frozen.state, kPreOrderFrozen);
  store.SetStopOrdersFrozen("M1", false);
  store.FindPreOrder(frozen, profitId);
  store.RemoveSiblingStopOrder(frozen);
  EXPECT_FALSE(store.FindPreOrder(frozen, lossId));
  EXPECT_TRUE(store.FindPreOrder(frozen, profitId));
}

// PreOrderQuote, timer, worker and user-interface threads over 1,000 records: each
// record is queued at most once.
TEST_F(PreOrders, ManyThreadsQueueEachRecordAtMostOnce) {
  constexpr int kRecords = 1000;
  std::vector<int> ids;
  for (int i = 0; i < kRecords; ++i) {
    PreOrderInfo record = i % 2 ? Condition(100, 1) : Record(kPreOrderTimed);
    record.trigger.triggerTime = now;
    ids.push_back(store.AddPreOrder(record));
  }
  Queued();
  std::atomic<bool> done{false};
  std::thread quotes([&] {
    for (int round = 0; round < 200; ++round) store.HandleRevQuotation(PreOrderQuote(100.5 + round % 3));
  });
  std::thread timer([&] {
    for (int round = 0; round < 200; ++round) store.PreOrderTimeout();
  });
  std::thread ui([&] {
    for (int i = 0; i < kRecords; i += 3) store.SendPreOrderNow(ids[i]);
    std::vector<PreOrderInfo> records;
    store.CollectPreOrders(records, 6);
  });
  std::thread worker([&] {
    // The worker stores each outcome back: sent.
    while (!done.load()) {
      std::vector<PreOrderInfo> sending;
      store.CollectPreOrders(sending, kPreOrderSending);
      for (const PreOrderInfo& record : sending) store.SetPreOrderState(record.id, kPreOrderSent);
    }
  });
  quotes.join();
  timer.join();
  ui.join();
  done = true;
  worker.join();
  const std::vector<int> queued = Queued();
  const std::set<int> distinct(queued.begin(), queued.end());
  EXPECT_EQ(distinct.size(), queued.size()) << "a record was queued twice";
  EXPECT_EQ(queued.size(), static_cast<size_t>(kRecords)) << "every record fired";
}

}  // namespace

namespace {

// The texts that describe a record.
TEST(PreOrderTexts, ConditionPriceStateAndDescription) {
  CInstMgr::Instance().LoadFromList(ParseList("PtAu(T+D)｜黄金延期｜1｜Au｜0.01｜1｜1｜1｜克｜1000｜02｜∧"));
  PreOrderInfo record = Record(kPreOrderCondition, "PtAu(T+D)");
  record.trigger.triggerBasis = 1;
  record.trigger.comparison = 1;
  record.trigger.triggerPrice = 400;
  EXPECT_EQ(GetPreOrderConditionText(record), "当" + GetCompareTypeText(1) + ">=400.00时发出");
  EXPECT_EQ(GetPreOrderPriceText(record), "401.26");
  record.order.orderCmd = "4";
  EXPECT_EQ(GetPreOrderPriceText(record), "--") << "a market order";
  record.order.tradeType.Set(1, 8);
  EXPECT_EQ(GetPreOrderPriceText(record), "");

  PreOrderInfo stop = Record(kPreOrderStopLoss, "PtAu(T+D)");
  stop.trigger.orderPriceType = 1;
  for (const auto& row : std::vector<std::pair<int, string>>{{2, "+2T"}, {-3, "-3T"}, {0, ""}}) {
    stop.trigger.slippageTicks = row.first;
    EXPECT_EQ(GetPreOrderPriceText(stop), GetCompareTypeText(1) + row.second);
  }
  SetRelateMatchNo(stop, "M77");
  const string description = GetPreOrderDescription(stop);
  EXPECT_NE(description.find("预埋单类型"), string::npos) << description;
  EXPECT_NE(description.find("关联成交单号"), string::npos) << description;
  EXPECT_NE(description.find("M77\r\n"), string::npos) << description;
  size_t lines = 0;
  for (size_t at = description.find("\r\n"); at != string::npos; at = description.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 7u);

  EXPECT_EQ(GetPreOrderConditionText(Record(kPreOrderManual)), "手动");
  EXPECT_EQ(GetPreOrderConditionText(Record(kPreOrderAutomatic)), "自动");
  PreOrderInfo timed = Record(kPreOrderTimed);
  timed.trigger.triggerTime = December14At0930(5);
  EXPECT_EQ(GetPreOrderConditionText(timed), "当本地时间到达14日9:30:5时发出");
  EXPECT_EQ(GetPreOrderStateText(4), "冻结");
  EXPECT_EQ(GetPreOrderStateText(kPreOrderOutcomeUnknown), "发送结果未知");
  EXPECT_EQ(GetPreOrderStateText(9), "未发送");
}

}  // namespace

// The pre-order records and the manager's timer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "client/trade/PreOrderInfo.h"
#include "client/business/PreOrderRecords.h"
#include "support.h"

namespace {

TEST(PreOrderRecordsTest, DateTextsAsLocalMidnight) {
  businesstest::FixedZone zone;
  // 2024-01-31 00:00 at UTC+8 is 2024-01-30 16:00 UTC.
  constexpr std::time_t kJan31 = 1706630400;
  struct {
    const char* text;
    std::time_t want;
  } rows[] = {
      {"20240131", kJan31}, {"20240201", kJan31 + 24 * 3600},
      {"2024013", 0},       {"", 0},
      {"202401311", 0},     {"2024AB31", 0},
      {"20241301", 0},      {"20240231", 0},
      {"18991231", 0},
  };
  for (const auto& r : rows) EXPECT_EQ(DateStrToTime(r.text), r.want) << "\"" << r.text << "\"";
  EXPECT_EQ(FormatInt(-42), "-42");
}

TEST(PreOrderRecordsTest, FreshRecordsAndAskBidPrices) {
  const PreOrderInfo p;
  EXPECT_EQ(p.kind, 7);
  EXPECT_EQ(p.state, 0);
  EXPECT_EQ(p.id, 0);
  EXPECT_TRUE(p.createText.empty());
  EXPECT_EQ(p.serverFlag, 0);
  EXPECT_EQ(p.trigger.triggerBasis, 0);
  EXPECT_EQ(p.trigger.triggerPrice, 0);
  EXPECT_EQ(p.trigger.comparison, 0);
  EXPECT_EQ(p.trigger.matchNoText[0], '\0');
  EXPECT_EQ(p.trigger.dynamicPrice, 0);
  EXPECT_EQ(p.trigger.triggerTime, 0);

  AskBidQuoteRecord q;
  EXPECT_EQ(q.key.marketKind, 1);
  EXPECT_TRUE(q.key.instId.empty());
  q.askPrice = 301.5;
  q.bidPrice = 300.5;
  EXPECT_EQ(q.GetPriceByKind(24), 301.5);
  EXPECT_EQ(q.GetPriceByKind(25), 300.5);
  EXPECT_EQ(q.GetPriceByKind(1), 0);
}

// The timer manager of the utility library, its ticks run by hand, with a
// clock that stands still.
class StillClock : public CVeltraTimerClock {
 public:
  unsigned long long NowMs() override { return 1000000; }
  time_t NowSeconds() override { return 1000; }
  void SleepMs(unsigned long) override {}
};

class HandTimerMgr : public CVeltraTimerMgrImp {
 public:
  HandTimerMgr() {
    SetClock(&m_clock);
    Init(1);
  }
  void RunTick() { OnTimeout(); }
  bool Holds(const std::string& key) { return ToString().find("key:" + key + " ") != std::string::npos; }

 private:
  StillClock m_clock;
};

// The time-triggered pre-orders of an owner: each has a trigger time; a tick
// sends the due ones and answers -1 when none waits.
struct TimedOrders {
  std::mutex lock;
  std::vector<std::pair<int, std::time_t>> waiting;
  std::vector<int> sent;
  std::time_t now = 0;

  int OnTick() {
    std::lock_guard<std::mutex> g(lock);
    if (waiting.empty()) return -1;
    for (auto it = waiting.begin(); it != waiting.end();) {
      if (it->second <= now) {
        sent.push_back(it->first);
        it = waiting.erase(it);
      } else {
        ++it;
      }
    }
    return 0;
  }
  void Add(int id, std::time_t at) {
    std::lock_guard<std::mutex> g(lock);
    waiting.push_back({id, at});
  }
};

TEST(PreOrderTimerTest, RemovedWhenNothingWaitsAndCreatedAgainForANewOrder) {
  HandTimerMgr mgr;
  TimedOrders orders;
  CPreOrderTimer timer;
  unsigned long interval = 1;
  EXPECT_EQ(timer.TimeOut(CPreOrderTimer::kName, interval), -1) << "without an owner";
  timer.SetOwner([&orders](const std::string&, unsigned long&) { return orders.OnTick(); });

  ASSERT_TRUE(timer.StartIfStopped(mgr));
  EXPECT_TRUE(mgr.Holds(CPreOrderTimer::kName));
  EXPECT_TRUE(timer.StartIfStopped(mgr)) << "a running timer is left alone";
  mgr.RunTick();  // nothing waits: the timer goes
  EXPECT_FALSE(mgr.Holds(CPreOrderTimer::kName));
  EXPECT_FALSE(timer.IsRunning());

  // A new order starts it again; it fires at the first tick at or after
  // the trigger time.
  orders.now = 100;
  orders.Add(7, 102);
  ASSERT_TRUE(timer.StartIfStopped(mgr));
  for (int tick = 0; tick < 6 && orders.sent.empty(); ++tick) {
    mgr.RunTick();
    ++orders.now;
  }
  EXPECT_EQ(orders.sent, std::vector<int>{7});
  EXPECT_GE(orders.now, 102);
  mgr.RunTick();
  mgr.RunTick();
  EXPECT_FALSE(mgr.Holds(CPreOrderTimer::kName));
  mgr.DestroyTimer(&timer, CPreOrderTimer::kName);
}

// An order added after a tick has found nothing waiting but before the tick
// has removed the timer: the timer runs afterwards and fires the order.
TEST(PreOrderTimerTest, OrderAddedDuringRemovalStillFires) {
  for (int round = 0; round < 20; ++round) {
    HandTimerMgr mgr;
    TimedOrders orders;
    CPreOrderTimer timer;
    std::promise<void> checked;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool first = true;
    timer.SetOwner([&](const std::string&, unsigned long&) {
      const int answer = orders.OnTick();
      if (first) {
        first = false;
        checked.set_value();
        released.wait();
      }
      return answer;
    });
    ASSERT_TRUE(timer.StartIfStopped(mgr));
    std::thread tick([&mgr] { mgr.RunTick(); });
    checked.get_future().wait();
    std::thread add([&] {
      orders.Add(9, 0);
      timer.StartIfStopped(mgr);
    });
    release.set_value();
    tick.join();
    add.join();
    ASSERT_TRUE(mgr.Holds(CPreOrderTimer::kName)) << "round " << round;
    mgr.RunTick();
    mgr.RunTick();
    EXPECT_EQ(orders.sent, std::vector<int>{9}) << "round " << round;
    mgr.DestroyTimer(&timer, CPreOrderTimer::kName);
  }
}

// A timed record added while the real timer manager runs a tick of the
// store: the tick holds the manager's lock and takes the store's, so adding
// must never wait for the manager while holding the store's lock. Run in a
// child process, which a deadlock would leave hanging.
TEST(PreOrderTimerThread, ATimedRecordAddedDuringATickDoesNotDeadlock) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    CVeltraTimerMgrImp* timers = CSingleton<CVeltraTimerMgrImp>::Instance();
    timers->Init(1);
    if (timers->Start() != 0) _exit(3);
    const std::time_t now = 1765000000;
    const std::thread::id main = std::this_thread::get_id();
    std::mutex lock;
    std::condition_variable changed;
    bool inTick = false;
    CPreOrderMgr store;
    store.SetClock([&] {
      if (std::this_thread::get_id() != main) {
        std::unique_lock<std::mutex> g(lock);
        if (!inTick) {
          inTick = true;
          changed.notify_all();
          // Long enough for the add below to reach the store.
          changed.wait_for(g, std::chrono::milliseconds(300));
        }
      }
      return now;
    });
    store.Start();
    PreOrderInfo due = Record(kPreOrderTimed);
    due.trigger.triggerTime = now;
    const int dueId = store.AddPreOrder(due);
    {
      std::unique_lock<std::mutex> g(lock);
      if (!changed.wait_for(g, std::chrono::seconds(10), [&] { return inTick; })) _exit(4);
    }
    PreOrderInfo later = Record(kPreOrderTimed);
    later.trigger.triggerTime = now + 3600;
    store.AddPreOrder(later);  // during the tick
    for (int i = 0; i < 100; ++i) {
      PreOrderInfo seen;
      if (store.FindPreOrder(seen, dueId) && seen.state == kPreOrderSending) _exit(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    _exit(5);
  }
  int status = -1;
  for (int i = 0; i < 300 && waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the tick and the add wait for each other";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no timer thread, 4: no tick, 5: the due record was not sent";
}

}  // namespace
