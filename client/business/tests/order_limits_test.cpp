// The largest order amounts from the funds (with the netting of a product
// group) and from the storage of a held substitute variety.
#include <gtest/gtest.h>

#include "client/business/tests/fill.h"
#include "client/business/VarietyTables.h"

namespace {

// The whole cost of a lot is split over slot 0 of both parts, so PerLot(100, 1500) stores 100 and
// 1400; a total below first would make the second part negative.
FareAmounts PerLot(double first, double total) {
  FareAmounts f;
  f.part1[0] = first;
  f.part2[0] = total - first;
  return f;
}

// Both long amounts come before both short ones, and all four are plain doubles, so swapped pairs
// still compile and turn a long-heavy group into a short-heavy one.
FrozenEntry Frozen(double mLong, double bLong, double mShort, double bShort) {
  FrozenEntry e;
  e.m_long_froz = mLong;
  e.b_long_froz = bLong;
  e.m_short_froz = mShort;
  e.b_short_froz = bShort;
  return e;
}

// The netted rows fit funds plus the opposite side's frozen amounts over the whole lot cost: (1000
// + 5000 + 1000) / 1500 = 4.67, cut to 4. Where the order's own side leads, the funds pay alone:
// 4500 / 1500 = 3.
TEST(OrderLimitsTest, OpenLotsFromFundsWorkedExamples) {
  const FrozenEntry shortHeavy = Frozen(0, 0, 5000, 1000);
  const FrozenEntry shortOnM = Frozen(0, 0, 5000, 0);
  const FrozenEntry longHeavy = Frozen(4000, 2000, 0, 0);
  struct {
    const char* name;
    FareAmounts perLot;
    double funds;
    bool inGroup;
    const FrozenEntry* group;
    int bs, kind;
    bool counted;
    int lots;
  } rows[] = {
      {"no group: 10000 / 3000", PerLot(1000, 3000), 10000, false, nullptr, 1, 3, true, 3},
      {"no group: below one lot", PerLot(1000, 3000), 2000, false, nullptr, 1, 3, true, 0},
      {"group without an entry", PerLot(1000, 3000), 10000, true, nullptr, 1, 3, true, 3},
      {"buy nets both short sides", PerLot(100, 1500), 1000, true, &shortHeavy, 1, 3, true, 4},
      {"buy nets the larger side", PerLot(100, 1500), 1000, true, &shortOnM, 1, 3, true, 4},
      {"sell nets both long sides", PerLot(100, 1500), 1000, true, &longHeavy, 2, 3, true, 4},
      {"buy that leads needs no netting", PerLot(100, 1500), 4500, true, &longHeavy, 1, 3, true, 3},
      {"funds of 0", PerLot(100, 1500), 0, true, &shortHeavy, 1, 3, true, 0},
      {"trade kind 4 in a group", PerLot(100, 1500), 1000, true, &shortHeavy, 1, 4, false, -5},
      {"zero amounts", PerLot(0, 0), 1000, false, nullptr, 1, 3, false, -5},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // No real count is -5, so it shows whether lots was written: rows returning false must leave
    // it, rows returning true must overwrite it, even with 0.
    int lots = -5;
    TradeType t;
    t.Set(r.bs, r.kind);
    EXPECT_EQ(OpenLotsFromFunds(lots, r.perLot, r.funds, r.inGroup, r.group, t), r.counted);
    EXPECT_EQ(lots, r.lots);
  }
}

TEST(OrderLimitsTest, NettingTest) {
  const FrozenEntry longHeavy = Frozen(4000, 2000, 0, 0);
  // Long leads 4000 to 2000 in total, yet a buy is not free here: the b amounts lean short, so a
  // larger total is not enough.
  const FrozenEntry mixed = Frozen(4000, 0, 0, 2000);
  struct {
    const FrozenEntry* group;
    int bs, kind;
    bool free;
  } rows[] = {
      {nullptr, 1, 4, true}, {&longHeavy, 1, 3, true}, {&longHeavy, 2, 3, false},
      {&mixed, 1, 3, false}, {&mixed, 2, 3, false},    {&longHeavy, 1, 4, false},
  };
  for (const auto& r : rows) {
    TradeType t;
    t.Set(r.bs, r.kind);
    EXPECT_EQ(IsNettingFree(r.group, t), r.free) << r.bs << "," << r.kind;
  }
}

TEST(OrderLimitsTest, LotsFromTheHeldSubstituteStorage) {
  CVarietyMgr::GetInstance().Reset();
  ArrayListMsg varieties;
  // The instrument leads to V1 in the substitute table, V1 to the name Au9999 here, and that name
  // keys the storage set below; all three must agree.
  varieties.Parse("V1｜Au9999｜金｜1｜1｜1｜g｜0｜∧", 0);
  CVarietyMgr::GetInstance().ParseList(varieties);
  SubstituteTable().Parse("prod_code｜seq_no｜variety_id｜∧Au(T+D)ˇ1ˇV1ˇ｜");
  tablefill::ResetTables();
  OrderParam order;
  order.key = InstKey("Au(T+D)");
  EXPECT_EQ(CCustPosiCache::Instance().CalcLotsFromSubstituteStorage(order, 1000), 0) << "nothing held";
  StorageEntry held;
  held.counts[0] = 5000;
  held.counts[1] = 4500;
  held.counts[7] = 1200;
  tablefill::SetStorage("Au9999", held);
  // At 1000 per lot, 4500 alone would give 4; taking off the 1200 in slot 7 leaves 3300, so 3.
  EXPECT_EQ(CCustPosiCache::Instance().CalcLotsFromSubstituteStorage(order, 1000), 3);
  EXPECT_EQ(CCustPosiCache::Instance().CalcLotsFromSubstituteStorage(order, 0), 0);

  // The fee stand-in costs nothing per lot: the funds give no count.
  int lots = 7;
  order.tradeType.Set(1, 3);
  CCustPosiCache::Instance().CalcOpenLotsFromFunds(lots, order, 10000);
  EXPECT_EQ(lots, 7);
  // These tables outlive the test, so rows left behind would reach later tests.
  tablefill::ResetTables();
  SubstituteTable().clear();
  CVarietyMgr::GetInstance().Reset();
}

}  // namespace
