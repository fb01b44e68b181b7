// The customer position and fund cache: rebuilds from a 1020 answer, the
// floating profit and loss from quotes, usable funds and the frozen sides of
// a product group.
#include <gtest/gtest.h>

#include "client/business/CustPosiCache.h"
#include "client/business/FareMgr.h"
#include "client/business/InstMgr.h"
#include "client/business/VarietyTables.h"
#include "support.h"

using namespace businesstest;
using std::string;

namespace {

TEST(Positions, FloatingProfitAndLoss) {
  struct {
    double price, cost;
    int amount;
    double unit;
    bool isLong;
    double profit;
  } cases[] = {
      {281.20, 280.50, 3, 1000, true, 2100}, {281.20, 280.50, 3, 1000, false, -2100},  {0, 280.50, 3, 1000, true, 0},
      {100.0005, 100, 1, 1, true, 0},        {100.001, 100, 1000, 0.001, true, 0.001},
  };
  for (const auto& row : cases)
    EXPECT_NEAR(CCustPosiCache::CalcFloatPL(row.price, row.cost, row.amount, row.unit, row.isLong), row.profit, 1e-6)
        << row.price << " " << row.cost << " " << row.isLong;
  EXPECT_EQ(CCustPosiCache::CalcFloatPL(100.0005, 100, 1, 1, true), 0.0);
}

HashtableMsg DeferTable() {
  return ParseTable(
      "td_prod_code｜td_long_amt｜td_day_open_long｜td_can_use_long｜td_long_posi_avg_price｜td_short_amt｜"
      "td_can_use_short｜td_short_posi_avg_price｜∧"
      "PsAu(T+D)ˇ3ˇ5ˇ2ˇ280.50ˇ-2ˇ0ˇ0ˇ｜PsUnknownˇ2ˇ0ˇ2ˇ100ˇ0ˇ0ˇ0ˇ｜ˇ9ˇ0ˇ0ˇ0ˇ0ˇ0ˇ0ˇ｜∧");
}

// Amounts never negative, today's opening at most the amount; quotes move
// the profit and loss only beyond 0.001; an instrument without a known unit
// shows none until its unit is known.
TEST(Positions, RebuildAndQuotes) {
  CInstMgr::Instance().LoadFromList(ParseList("PsAu(T+D)｜黄金延期｜1｜Au｜0.01｜1｜1｜1｜克｜1000｜02｜G1｜∧"));
  CCustPosiCache cache;
  cache.ReplaceDeferPosi(DeferTable());
  PosiEntry entry(InstKey("PsAu(T+D)"));
  ASSERT_TRUE(cache.GetPosiEntry(entry));
  EXPECT_EQ(entry.longSide.counts[kPosiAmount], 3);
  EXPECT_EQ(entry.longSide.counts[kPosiPrevAmount], 0);
  EXPECT_EQ(entry.longSide.counts[kPosiTodayOpen], 3);
  EXPECT_EQ(entry.shortSide.counts[kPosiAmount], 0) << "a negative amount is stored as 0";
  EXPECT_EQ(entry.unitFactor, 1000);
  EXPECT_EQ(cache.CopyPosiMap().size(), 2u) << "a row without an id is skipped";
  EXPECT_EQ(cache.GetDeferCanUse(InstKey("PsAu(T+D)"), true), 2);
  OrderParam order;
  order.key = InstKey("PsAu(T+D)");
  order.tradeType.Set(1, 3);
  EXPECT_EQ(cache.GetTodayOpen(order), 3);

  auto quote = [](const char* id, double last) {
    QuoteRecord q;
    q.key = InstKey(id);
    q.SetField(QuoteRecord::kLast, last);
    return q;
  };
  cache.OnQuote(quote("PsAu(T+D)", 281.20));
  ASSERT_TRUE(cache.GetPosiEntry(entry));
  EXPECT_NEAR(entry.longSide.prices[kPosiFloatPL], 2100, 1e-6);
  EXPECT_NEAR(cache.CalcTotalFloatPL(), 2100, 1e-6);
  EXPECT_NEAR(cache.GetFundSummary().values[kFundTotalFloatPL], 2100, 1e-6);
  cache.OnQuote(quote("PsAu(T+D)", 281.201));
  ASSERT_TRUE(cache.GetPosiEntry(entry));
  EXPECT_NEAR(entry.longSide.prices[kPosiFloatPL], 2100, 1e-6) << "a move of 0.001 changes nothing";

  // The unknown instrument keeps no profit and loss, not one of the wrong
  // sign, and gets one once the table knows its unit.
  const PosiMap positions = cache.CopyPosiMap();
  const PosiEntry& unknown = positions.at(InstKey("PsUnknown"));
  EXPECT_EQ(unknown.unitFactor, -1);
  EXPECT_EQ(unknown.longSide.prices[kPosiFloatPL], 0);
  CInstMgr::Instance().LoadFromList(ParseList("PsUnknown｜新合约｜1｜Au｜0.01｜1｜1｜1｜克｜10｜02｜∧"));
  cache.OnQuote(quote("PsUnknown", 101));
  PosiEntry known(InstKey("PsUnknown"));
  ASSERT_TRUE(cache.GetPosiEntry(known));
  EXPECT_NEAR(known.longSide.prices[kPosiFloatPL], 20, 1e-6);
}

// Usable funds fall by a floating loss, not rise by a gain; the frozen side
// of a product group.
TEST(Positions, FundsAndFrozenSides) {
  CInstMgr::Instance().LoadFromList(
      ParseList("PfAu(T+D)｜黄金延期｜1｜Au｜0.01｜1｜1｜1｜克｜1｜02｜G7｜∧"
                "PfAg(T+D)｜白银延期｜1｜Ag｜1｜1｜1｜1｜克｜1｜02｜G8｜∧"));
  CCustPosiCache cache;
  RspUserInfo answer;
  answer.f_can_use_bal = "10000";
  answer.f_avaliable_offset_quota = "500";
  answer.c_account_no = "6222";
  answer.htm_td_info = ParseTable("td_prod_code｜td_long_amt｜td_long_posi_avg_price｜∧PfAu(T+D)ˇ1ˇ100ˇ｜∧");
  answer.htm_large_info = ParseTable("group_id｜m_long_froz｜b_long_froz｜m_short_froz｜b_short_froz｜∧G7ˇ5ˇ5ˇ2ˇ2ˇ｜∧");
  ReqUserInfo request;
  request.qry_defer = request.qry_large = request.qry_fund = request.qry_cust_info = "1";
  cache.HandleUserInfo(answer, request);
  EXPECT_EQ(cache.GetAcctNo(), "6222");
  EXPECT_DOUBLE_EQ(cache.GetUsableFunds(), 10500);
  QuoteRecord quote;
  quote.key = InstKey("PfAu(T+D)");
  quote.SetField(QuoteRecord::kLast, 600);
  cache.OnQuote(quote);
  EXPECT_DOUBLE_EQ(cache.GetUsableFunds(), 10500) << "a gain adds nothing";
  quote.SetField(QuoteRecord::kLast, 99.5);
  cache.OnQuote(quote);
  EXPECT_NEAR(cache.GetUsableFunds(), 10499.5, 1e-6) << "a loss lowers the usable funds";

  struct {
    const char* inst;
    int bs, kind;
    bool large;
  } sides[] = {
      {"PfAu(T+D)", 1, 3, true}, {"PfAu(T+D)", 2, 3, false}, {"PfAu(T+D)", 1, 4, false}, {"PfAg(T+D)", 2, 4, true}};
  for (const auto& row : sides) {
    OrderParam order;
    order.key = InstKey(row.inst);
    order.tradeType.Set(row.bs, row.kind);
    EXPECT_EQ(cache.IsOnLargeSide(order), row.large) << row.inst << " " << row.bs << " " << row.kind;
  }
}

// The largest order by market and trade kind: hands the funds pay for at
// 20 per hand (a spot buy also pays the goods), hands that may be closed, no
// divisor for a measure unit below 1, none without direction, instrument or
// storage behind a delivery.
TEST(Positions, MaximumOrderAmounts) {
  CInstMgr::Instance().LoadFromList(
      ParseList("MaDef｜延期｜1｜Au｜0.01｜1｜1｜1｜克｜1｜02｜∧"
                "MaSpot｜现货｜1｜Au｜0.01｜1｜1｜1｜克｜1000｜00｜∧"
                "MaSmall｜小单位｜1｜Au｜0.01｜1｜1｜1｜克｜0.4｜00｜∧"
                "MaFwd｜远期｜1｜Au｜0.01｜1｜1｜1｜克｜1｜01｜∧"));
  string rates;
  for (const char* inst : {"MaDef", "MaSpot", "MaFwd"})
    for (const char* code : {"101", "102", "103", "104", "105", "125"})
      rates += string(inst) + "｜x｜" + code + "｜x｜3｜t｜10｜∧";
  CSGEFareMgr::Instance().SetRates(ParseList(rates), ArrayListMsg());
  CCustPosiCache cache;
  RspUserInfo answer;
  answer.f_can_use_bal = "1010";
  answer.htm_td_info = ParseTable(
      "td_prod_code｜td_long_amt｜td_can_use_long｜td_short_amt｜td_can_use_short｜∧"
      "MaDefˇ9ˇ7ˇ4ˇ3ˇ｜∧");
  answer.hlm_stor_info = ParseTable("s_variety_id｜s_can_use_amt｜∧xˇ5000ˇ｜∧");
  ReqUserInfo request;
  request.qry_defer = request.qry_fund = "1";
  cache.HandleUserInfo(answer, request);

  struct {
    const char* inst;
    int bs, kind;
    int lots;
  } cases[] = {
      {"MaDef", 1, 3, 50}, {"MaDef", 2, 4, 7},  {"MaDef", 1, 4, 3},   {"MaDef", 1, 8, 7}, {"MaDef", 2, 8, 0},
      {"MaSpot", 1, 1, 0}, {"MaFwd", 1, 2, 50}, {"MaSmall", 2, 1, 0}, {"MaDef", 0, 3, 0}, {"MaNone", 1, 3, 0},
  };
  for (const auto& row : cases) {
    OrderParam order;
    order.key = InstKey(row.inst);
    order.tradeType.Set(row.bs, row.kind);
    order.amount = 9;
    order.price = 300;
    EXPECT_EQ(cache.CalcMaxOrderAmount(order), row.lots) << row.inst << " " << row.bs << " " << row.kind;
    EXPECT_EQ(order.amount, 1);
  }
}

// Storage is held under the variety's name: asked for by an instrument, the
// lookups answer its variety's storage (a spot sale of Au99.99 sells the
// customer's gold), asked for by the name they answer it as well, and an
// instrument without storage of its variety has none.
TEST(Positions, AnInstrumentsStorageIsItsVarietys) {
  CInstMgr::Instance().LoadFromList(
      ParseList("SvAu99.99｜黄金99.99｜1｜Au｜0.01｜1｜1｜1｜克｜1000｜00｜∧"
                "SvAg99.9｜白银99.9｜3｜Ag｜1｜1｜1｜1｜克｜1000｜00｜∧"));
  const ArrayListMsg varieties =
      ParseList("Au｜黄金｜金｜1｜1000｜1000｜克｜0｜∧Ag｜白银｜银｜3｜1000｜1000｜克｜0｜∧");
  CVarietyMgr::GetInstance().Load(&varieties);
  CCustPosiCache cache;
  RspUserInfo answer;
  answer.hlm_stor_info = ParseTable(
      "s_variety_id｜s_curr_amt｜s_can_use_amt｜∧"
      "Auˇ3000ˇ2500ˇ｜∧");
  ReqUserInfo request;
  request.qry_storage = "1";
  cache.HandleUserInfo(answer, request);

  for (const char* key : {"SvAu99.99", "黄金"}) {
    SCOPED_TRACE(key);
    EXPECT_DOUBLE_EQ(cache.GetStorCanUse(InstKey(key)), 2500);
    int current = 0, value = 0;
    EXPECT_TRUE(cache.GetStorCurrAmt(current, InstKey(key)));
    EXPECT_EQ(current, 3000);
    EXPECT_TRUE(cache.GetInstPosiValue(InstKey(key), value));
    EXPECT_EQ(value, 3000);
  }
  EXPECT_EQ(cache.GetStorCanUseLots(InstKey("SvAu99.99")), 2);
  OrderParam sale;
  sale.key = InstKey("SvAu99.99");
  sale.tradeType.Set(2, 1);
  EXPECT_EQ(cache.CalcMaxOrderAmount(sale), 2);
  // Silver has no storage, nor has an instrument the table lacks.
  int none = -1;
  EXPECT_DOUBLE_EQ(cache.GetStorCanUse(InstKey("SvAg99.9")), 0);
  EXPECT_FALSE(cache.GetStorCurrAmt(none, InstKey("SvAg99.9")));
  EXPECT_FALSE(cache.GetStorCurrAmt(none, InstKey("SvNone")));
  EXPECT_EQ(none, -1);
  sale.key = InstKey("SvAg99.9");
  EXPECT_EQ(cache.CalcMaxOrderAmount(sale), 0);
  CVarietyMgr::GetInstance().Reset();
}

// The order panels' funds limit with frozen product groups: a buy against a
// group frozen on its short side nets the frozen amounts (bounded by the
// first fee part), a side that leads or a group without frozen amounts pays
// the whole fee per hand, and the count is the one of CalcOpenLotsFromFunds.
TEST(Positions, TheFundsLimitNetsTheFrozenAmountsOfTheProductGroup) {
  CInstMgr::Instance().LoadFromList(
      ParseList("GrShort｜组一｜1｜Au｜0.01｜1｜1｜1｜克｜1｜02｜G1｜∧"
                "GrNone｜组二｜1｜Au｜0.01｜1｜1｜1｜克｜1｜02｜G2｜∧"
                "GrFree｜无组｜1｜Au｜0.01｜1｜1｜1｜克｜1｜02｜∧"));
  string rates;
  for (const char* inst : {"GrShort", "GrNone", "GrFree"})
    for (const char* code : {"101", "102", "103", "104", "105", "125"})
      rates += string(inst) + "｜x｜" + code + "｜x｜3｜t｜10｜∧";
  CSGEFareMgr::Instance().SetRates(ParseList(rates), ArrayListMsg());
  CCustPosiCache& cache = CCustPosiCache::Instance();
  cache.Clear();
  RspUserInfo answer;
  answer.f_can_use_bal = "1010";
  answer.htm_large_info =
      ParseTable("group_id｜m_long_froz｜b_long_froz｜m_short_froz｜b_short_froz｜∧G1ˇ0ˇ0ˇ500ˇ100ˇ｜∧");
  ReqUserInfo request;
  request.qry_large = request.qry_fund = "1";
  cache.HandleUserInfo(answer, request);

  struct {
    const char* inst;
    int bs, kind;
    int lots;
  } cases[] = {
      {"GrShort", 1, 3, 80}, {"GrShort", 2, 3, 50}, {"GrNone", 1, 3, 50}, {"GrFree", 1, 3, 50}, {"GrShort", 1, 9, 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(string(row.inst) + " " + std::to_string(row.bs) + " " + std::to_string(row.kind));
    OrderParam order;
    order.key = InstKey(row.inst);
    order.tradeType.Set(row.bs, row.kind);
    order.price = 300;
    EXPECT_EQ(cache.CalcMaxOrderAmount(order), row.lots);
    int lots = 0;
    cache.CalcOpenLotsFromFunds(lots, order, cache.GetUsableFunds());
    EXPECT_EQ(cache.CalcMaxLotsByFunds(order, cache.GetUsableFunds()), lots);
  }
  cache.Clear();
}

}  // namespace
