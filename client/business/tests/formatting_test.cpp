// Number, price, weight and order texts, and the default order of an
// instrument, by tables of cases.
#include <gtest/gtest.h>

#include <cstdlib>

#include "client/foundation/AmountText.h"
#include "client/business/tests/fill.h"
#include "client/business/CodeTexts.h"
#include "client/business/NameLookup.h"
#include "client/business/PriceText.h"
#include "client/business/QuoteCache.h"
#include "client/business/VarietyTables.h"
#include "client/business/InstMgr.h"
#include "support.h"

namespace {

// Each test starts from the same five instruments and empty caches. The tables are process-wide,
// so they are also emptied afterwards, or entries would leak into other tests.
class FormattingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tablefill::ResetTables();
    tablefill::AddInst("T05", 1, 0.05, 0, 0, 1000);
    tablefill::AddInst("T1", 1, 1, 0, 0, 1000);
    tablefill::AddInst("Spot", 0, 0.01, 0, 0, 1000);
    tablefill::AddInst("Fwd", 2, 0.01, 0, 0, 1);
    // The unit of 0.4 rounds to 0 lots weight, and the market kind 5 is one for which
    // FillDefaultOrder changes nothing.
    tablefill::AddInst("Other", 5, 0.01, 0, 0, 0.4);
    tablefill::ResetPositions();
    CQuoteCache::Instance().Clear();
  }
  void TearDown() override {
    tablefill::ResetTables();
    tablefill::ResetPositions();
    CQuoteCache::Instance().Clear();
  }
};

// Only an upper-case E followed by a valid exponent is accepted. A plain number such as 12 returns
// false too, so false means "no exponent form", not "no number".
TEST_F(FormattingTest, ExponentNumbers) {
  struct {
    const char* text;
    bool ok;
    double value;
  } rows[] = {
      {"1.5E3", true, 1500}, {"2E-2", true, 0.02}, {"-3E2", true, -300}, {"1.5e3", false, 0},
      {"15E.3", false, 0},   {"12", false, 0},     {"", false, 0},
  };
  for (const auto& r : rows) {
    double v = 0;
    EXPECT_EQ(ParseScientific(r.text, v), r.ok) << r.text;
    if (r.ok) {
      EXPECT_DOUBLE_EQ(v, r.value) << r.text;
    }
  }
}

// Normalizing adds a missing leading zero but keeps the decimals as written, while the money text
// rounds to two and groups by thousands: -1234567.891 becomes -1,234,567.89. Exponent forms are
// expanded by both. A null money column skips that check.
TEST_F(FormattingTest, NumberAndMoneyTexts) {
  struct {
    const char* text;
    const char* normal;
    const char* money;
  } rows[] = {
      {".5", "0.5", "0.50"},
      {"-.5", "-0.5", "-0.50"},
      {"-", "-", nullptr},
      {"2468.5", "2468.5", "2,468.50"},
      {"-1234567.891", "-1234567.891", "-1,234,567.89"},
      {"1.5E3", "1500.00", "1,500.00"},
      {"15E.3", "15E.3", nullptr},
      {"", "", ""},
  };
  for (const auto& r : rows) {
    std::string t = r.text;
    NormalizeNumberText(t);
    EXPECT_EQ(t, r.normal) << r.text;
    if (r.money) {
      EXPECT_EQ(FormatMoneyText(r.text), r.money) << r.text;
    }
  }
}

// The tick decides the decimals: 0.05 gives two, 1 gives none, and an unknown instrument falls
// back to two. So 2468.5 reads 2,468.50 for T05, and -1234.567 is rounded to -1,234.57 without a
// known tick.
TEST_F(FormattingTest, PriceTextsFollowTheTick) {
  struct {
    double value;
    const char* inst;
    const char* shown;
    const char* plain;
  } rows[] = {
      {2468.5, "T05", "2,468.50", "2468.50"},          {2468, "T1", "2,468", "2468"},
      {2468.5, "unknown", "2,468.50", "2468.50"},      {0.004, "T05", "0.00", "0.00"},
      {-1234.567, "unknown", "-1,234.57", "-1234.57"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(FormatInstPrice(r.value, r.inst), r.shown) << r.value << " " << r.inst;
    EXPECT_EQ(FormatInstPricePlain(r.value, r.inst), r.plain) << r.value << " " << r.inst;
  }
  // An empty price stays empty instead of turning into 0.00.
  EXPECT_EQ(FormatPriceText("", "T05"), "");
  EXPECT_EQ(FormatPriceText(".5", "T05"), "0.50");
  EXPECT_EQ(FormatPriceText("2.4685E3", "T05"), "2,468.50");

  // The dashes replace the price for commands 4 and 5 and for trade kind 8, even though the order
  // carries 2468.5. Command 3 still shows its price here, unlike in FormatOrderSummary.
  struct {
    int kind;
    const char* cmd;
    const char* want;
  } orders[] = {
      {3, "0", "2,468.50"}, {3, "4", "--"}, {3, "5", "--"}, {3, "3", "2,468.50"}, {8, "0", "--"}, {9, "3", "2,468.50"},
  };
  for (const auto& o : orders) {
    OrderParam p;
    p.key = InstKey("T05");
    p.tradeType.Set(1, o.kind);
    p.orderCmd = o.cmd;
    p.price = 2468.5;
    EXPECT_EQ(FormatOrderPrice(p), o.want) << o.kind << " " << o.cmd;
  }
  // Three ticks of 0.05 on 100 give 100.15. Without a known tick the price comes back unchanged.
  EXPECT_DOUBLE_EQ(AddTicksToPrice(100, 3, "T05"), 100.15);
  EXPECT_DOUBLE_EQ(AddTicksToPrice(100, -2, "T1"), 98);
  EXPECT_DOUBLE_EQ(AddTicksToPrice(100, 3, "unknown"), 100);
  EXPECT_TRUE(IsZeroPrice(0.0000005));
  EXPECT_FALSE(IsZeroPrice(0.00001));
}

// Kilograms are rounded to three decimals and lose trailing zeros, so 1234.5678 g reads 1.235.
// Lots are cut, not rounded: 2500 g in units of 1000 g make 2, and 999 g make 0. An unknown
// instrument or a unit that rounds to 0 yields 0 lots.
TEST_F(FormattingTest, WeightsAndLots) {
  EXPECT_EQ(FormatGramsAsKg(1500), "1.5");
  EXPECT_EQ(FormatGramsAsKg(1000), "1");
  EXPECT_EQ(FormatGramsAsKg(1234.5678), "1.235");
  EXPECT_EQ(FormatGramsAsKg(0), "0");
  EXPECT_EQ(GetLotsFromWeight(2500, "T05"), 2);
  EXPECT_EQ(GetLotsFromWeight(999, "T05"), 0);
  EXPECT_EQ(GetLotsFromWeight(2500, "unknown"), 0);
  EXPECT_EQ(GetLotsFromWeight(2500, "Other"), 0) << "a unit that rounds to 0";
}

TEST_F(FormattingTest, VarietyKeyOfAnInstrument) {
  // The fixture doesn't reset the variety table, so this test does it at both ends.
  CVarietyMgr::GetInstance().Reset();
  ArrayListMsg varieties;
  varieties.Parse("V1｜Au9999｜金｜1｜1｜1｜g｜0｜∧", 0);
  CVarietyMgr::GetInstance().ParseList(varieties);
  InstInfo info;
  info.key = InstKey("Au(T+D)");
  info.varietyId = "V1";
  CInstMgr::Instance().AddInst(info);
  info.key = InstKey("Ag(T+D)");
  info.varietyId = "V9";
  CInstMgr::Instance().AddInst(info);

  EXPECT_EQ(GetVarietyKeyOfInst("Au(T+D)"), InstKey("Au9999", 1));
  // A missing variety still yields a key with second part 1 and an empty name.
  EXPECT_EQ(GetVarietyKeyOfInst("Ag(T+D)"), InstKey("", 1)) << "a variety the table lacks";
  EXPECT_TRUE(GetVarietyKeyOfInst("unknown").instId.empty());
  CVarietyMgr::GetInstance().Reset();
}

TEST_F(FormattingTest, DefaultOrderFromPositionsAndStorage) {
  // Slot 3 of each side's counts is the usable amount from which the default order is filled.
  auto position = [](const char* inst, int usableLong, int usableShort, bool forward) {
    PosiEntry e{InstKey(inst)};
    e.longSide.counts[3] = usableLong;
    e.shortSide.counts[3] = usableShort;
    tablefill::SetPosition(e, forward);
  };
  position("T05", 3, 5, false);
  position("T1", 0, 5, false);
  position("Fwd", 0, 0, true);
  StorageEntry stored;
  stored.counts[1] = 2500;
  tablefill::SetStorage("Spot", stored);
  // Only T05 gets a quote, so the other default orders keep price 0. Its default is a sale, which
  // takes the bid of 299 and not the ask of 301.
  QuoteRecord q;
  q.key = InstKey("T05");
  q.SetField(QuoteRecord::kBid1, 299);
  q.SetField(QuoteRecord::kAsk1, 301);
  CQuoteCache::Instance().UpdateQuote(q);

  struct {
    const char* inst;
    bool ok;
    int bs, kind, amount;
    double price;
  } rows[] = {
      {"T05", true, 2, 4, 3, 299},                                // usable long first
      {"T1", true, 1, 4, 5, 0},                                   // else a usable short is closed
      {"Fwd", true, 1, 3, 1, 0},                                  // nothing usable: open a buy
      {"unheld", false, 0, 0, 0, 0}, {"Spot", true, 2, 1, 2, 0},  // storage of 2500 g in lots of 1000
      {"Other", true, 0, 0, 7, 0},                                // another market kind keeps the order
  };
  for (const auto& r : rows) {
    OrderParam o;
    o.key = InstKey(r.inst);
    // The preset 7 shows whether the amount was overwritten: the Spot row ends with 2, from 2500 g
    // in lots of 1000 g, while Other still has 7.
    o.amount = 7;
    EXPECT_EQ(FillDefaultOrder(o), r.ok) << r.inst;
    if (!r.ok) continue;
    EXPECT_EQ(o.tradeType.bs, r.bs) << r.inst;
    EXPECT_EQ(o.tradeType.kind, r.kind) << r.inst;
    EXPECT_EQ(o.amount, r.amount) << r.inst;
    EXPECT_DOUBLE_EQ(o.price, r.price) << r.inst;
  }
  // No position line at all: open a buy of one lot; no storage: buy one.
  tablefill::ResetPositions();
  OrderParam fresh;
  fresh.key = InstKey("T05");
  ASSERT_TRUE(FillDefaultOrder(fresh));
  EXPECT_EQ(fresh.tradeType, (TradeType{1, 3}));
  EXPECT_EQ(fresh.amount, 1);
  OrderParam spot;
  spot.key = InstKey("Spot");
  ASSERT_TRUE(FillDefaultOrder(spot));
  EXPECT_EQ(spot.tradeType, (TradeType{1, 1}));
  EXPECT_EQ(spot.amount, 1);
  OrderParam empty;
  // The second key part differs from that of the stored T05, so the order can't be filled although
  // the name is known.
  empty.key = InstKey("T05", 0);
  EXPECT_FALSE(FillDefaultOrder(empty));
}

TEST_F(FormattingTest, OrderDescriptions) {
  OrderParam o;
  o.key = InstKey("T05");
  o.tradeType.Set(1, 3);
  o.amount = 2;
  o.price = 2468.5;
  o.orderCmd = "0";
  // The summary and the one-line text use the code table's name, the confirmation uses
  // GetTradeTypeName. Both are looked up here instead of written out, so the test doesn't depend
  // on which code tables are loaded.
  const std::string name = GetTradeTypeName(o.tradeType);
  const std::string codeName = CCodeTableMgr::GetCodeName("exch_code", "4041");
  EXPECT_EQ(FormatOrderSummary(o), "下单: T05 " + codeName + " 2手 价格: 2,468.50");
  EXPECT_EQ(FormatOrderLine(o), "T05以价格2,468.50 " + codeName + " 2手");
  EXPECT_EQ(FormatOrderConfirm(o), "合约代码：T05 \r\n交易方式：" + name + " \r\n价格：2,468.50 \r\n手数：2 \r\n");
  o.orderCmd = "3";
  EXPECT_EQ(FormatOrderSummary(o), "下单: T05 " + codeName + " 2手") << "a market instruction, 3 included";
  // Back to command 0, so that the dashes below can come only from trade kind 8.
  o.orderCmd = "0";
  o.tradeType.Set(1, 8);
  EXPECT_EQ(FormatOrderConfirm(o).find("价格：-- \r\n") != std::string::npos, true);

  businesstest::FixedZone zone;
  const std::string serial = MakeTimeSerial("U01");
  // Guards the substr and back calls below against a serial without digits.
  ASSERT_GT(serial.size(), 3u);
  EXPECT_EQ(serial.substr(0, 3), "U01");
  const long tenths = std::atol(serial.c_str() + 3);
  // The limit is ten times the 86400 seconds of a day. Together with the final 0, the largest
  // number that passes is 863990.
  EXPECT_LT(tenths, 864000);
  EXPECT_EQ(serial.back(), '0');
}

}  // namespace
