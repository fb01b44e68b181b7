// Fee rates and the client's fee estimates: the single-fee formula, the
// breakdown of an order by market and trade kind, the fixing-price
// breakdown, and the rates of transaction 2040.
#include <gtest/gtest.h>

#include "client/business/FareMgr.h"
#include "client/business/InstMgr.h"
#include "support.h"

using namespace businesstest;
using std::string;

namespace {

// Turns the mode's code into the index a loaded rate carries: "1" to 0, "2" to 1, "3" to 2 and
// anything else to 3.
FareRate Rate(const char* mode, double value) {
  FareRate rate;
  rate.key = InstKey("X");
  rate.fareMode = string(mode) == "1" ? 0 : string(mode) == "2" ? 1 : string(mode) == "3" ? 2 : 3;
  rate.fareValue = value;
  return rate;
}

// Mode "1" takes a share of the turnover: 100000 * 0.0008 = 80. Mode "3" charges per hand, 5 * 3 =
// 15, and mode "2" per unit of goods, 0.02 * 1000 * 2 = 40. Each result carries an extra 1e-8,
// which is all that an unknown mode gives. The rate 1e-7 would come to 0.01, yet the fee is 0, so
// a rate that small counts as none.
TEST(Fees, SingleFeeByMode) {
  struct {
    const char* mode;
    double value, turnover, unit;
    int count;
    double fee;
  } cases[] = {
      {"1", 0.0008, 100000, 1, 1, 80.00000001},
      {"3", 5, 0, 1, 3, 15.00000001},
      {"2", 0.02, 0, 1000, 2, 40.00000001},
      {"1", 1e-7, 100000, 1, 1, 0},
      {"9", 5, 100000, 1, 1, 1e-8},
  };
  for (const auto& row : cases)
    EXPECT_DOUBLE_EQ(CFareTemplateMgr::CalcFee(row.turnover, row.unit, row.count, Rate(row.mode, row.value)), row.fee)
        << row.mode << " " << row.value;
  // Compared exactly, to show that the extra 1e-8 is not added when the rate counts as zero.
  EXPECT_EQ(CFareTemplateMgr::CalcFee(100000, 1, 1, Rate("1", 1e-7)), 0.0) << "exactly 0";
}

// Every rate is per hand: in the b list the code's number, in the m list
// 1000 more; the m list lacks "106".
string Rates(const std::vector<string>& instruments, bool mList) {
  string text;
  for (const string& inst : instruments)
    for (int code : {101, 102, 103, 104, 105, 106, 108, 125, 401, 402, 403, 404, 411, 412}) {
      // The gap lets a test see what happens when a code is found in one list and not in the
      // other.
      if (mList && code == 106) continue;
      // Each row holds seven fields, with the instrument first, the code third, the mode fifth and
      // the value last. Mode 3 is per hand, so a fee divided by the number of lots shows which
      // code and list it came from.
      text +=
          inst + "｜x｜" + std::to_string(code) + "｜x｜3｜t｜" + std::to_string(mList ? 1000 + code : code) + "｜∧";
    }
  return text;
}

class FeeBreakdowns : public ::testing::Test {
 protected:
  void SetUp() override {
    // The instruments must be in the table as well as in the rates, because the breakdown depends
    // on the instrument's market. The three rows differ in their last field to cover three
    // markets.
    CInstMgr::Instance().LoadFromList(
        ParseList("FeDef｜延期｜1｜Au｜0.01｜1｜1｜1｜克｜1｜02｜∧"
                  "FeSpot｜现货｜2｜Au｜0.01｜1｜1｜1｜克｜1｜00｜∧"
                  "FeFwd｜远期｜1｜Au｜0.01｜1｜1｜1｜克｜1｜01｜∧"));
    const std::vector<string> all = {"FeDef", "FeSpot", "FeFwd"};
    fees.SetRates(ParseList(Rates(all, false)), ParseList(Rates(all, true)));
  }
  CFareMgr fees;
};

// Amounts not written stay at -1.
TEST_F(FeeBreakdowns, OrdersByMarketAndTradeKind) {
  // No rate here can produce a negative fee, so -1 tells an amount that was never written from one
  // that came out as 0.
  constexpr double n = -1;
  // Every fee is for two lots: 210 is code 105 twice, and 2210 is the m list's 1105 twice. Kind 3
  // takes code 125 in place of 105 on the short side, giving 250. The 600 is no fee but the price
  // 300 times 2, and it has no second amount. An instrument without rates still returns true with
  // nothing written, while direction 0 returns false.
  struct {
    const char* inst;
    int bs, kind;
    bool result;
    double part1[2], part2[2], part3[2];
  } cases[] = {
      {"FeDef", 2, 9, true, {n, n}, {210, 2210}, {n, n}},
      {"FeDef", 1, 9, true, {n, n}, {250, 2250}, {216, 2216}},
      {"FeDef", 1, 3, true, {206, 2206}, {210, 2210}, {n, n}},  // the long side
      {"FeDef", 2, 3, true, {206, 2206}, {250, 2250}, {n, n}},
      {"FeDef", 1, 5, true, {208, 2208}, {n, n}, {n, n}},
      {"FeDef", 1, 8, true, {n, n}, {n, n}, {n, n}},
      {"FeSpot", 1, 1, true, {202, 2202}, {600, n}, {212, n}},  // the goods' price, and "106" only in b
      {"FeSpot", 2, 1, true, {204, 2204}, {n, n}, {n, n}},
      {"FeFwd", 2, 2, true, {206, 2206}, {210, 2210}, {n, n}},
      {"FeNone", 1, 3, true, {n, n}, {n, n}, {n, n}},
      {"FeDef", 0, 3, false, {n, n}, {n, n}, {n, n}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(string(row.inst) + " bs " + std::to_string(row.bs) + " kind " + std::to_string(row.kind));
    OrderParam order;
    order.key = InstKey(row.inst);
    order.tradeType.Set(row.bs, row.kind);
    order.amount = 2;
    order.price = 300;
    FareAmounts out;
    for (double* part : {out.part1, out.part2, out.part3}) part[0] = part[1] = n;
    EXPECT_EQ(fees.CalcOrderFees(out, order), row.result);
    // The tolerance is wide enough to absorb the 1e-8 that CalcFee adds.
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(out.part1[i], row.part1[i], 1e-6) << "part 1, amount " << i;
      EXPECT_NEAR(out.part2[i], row.part2[i], 1e-6) << "part 2, amount " << i;
      EXPECT_NEAR(out.part3[i], row.part3[i], 1e-6) << "part 3, amount " << i;
    }
  }
}

// The fixing-price breakdown: the goods fee and the trade fee of the kind,
// first amounts from the b list and second amounts from the m list; a
// missing rate gives exactly 0.
TEST_F(FeeBreakdowns, FixingPriceByKindAndType) {
  constexpr double n = -1;
  // The type picks the goods fee and the kind picks the trade fee: type "8" with kind 1 reads
  // codes 403 and 411, type "1" with kind 2 reads 402 and 412. Unlike CalcOrderFees, this returns
  // false for an instrument the table lacks.
  struct {
    const char* inst;
    const char* type;
    int kind;
    bool result;
    double part1[2], part2[2];
  } cases[] = {
      {"FeSpot", "8", 1, true, {403, 1403}, {411, 1411}}, {"FeSpot", "1", 1, true, {401, 1401}, {411, 1411}},
      {"FeSpot", "8", 2, true, {404, 1404}, {412, 1412}}, {"FeSpot", "1", 2, true, {402, 1402}, {412, 1412}},
      {"FeNone", "1", 1, false, {n, n}, {n, n}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(string(row.inst) + " type " + row.type + " kind " + std::to_string(row.kind));
    FareAmounts out;
    for (double* part : {out.part1, out.part2, out.part3}) part[0] = part[1] = n;
    EXPECT_EQ(fees.CalcFixingFees(out, InstKey(row.inst), 5000.5, row.type, row.kind, 1), row.result);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(out.part1[i], row.part1[i], 1e-6);
      EXPECT_NEAR(out.part2[i], row.part2[i], 1e-6);
      // The fixing breakdown has only two parts, so the third must keep exactly what the caller
      // put there.
      EXPECT_EQ(out.part3[i], n);
    }
  }
  // With both lists empty the call still succeeds, because FeSpot is still in the instrument
  // table. The false result above therefore comes from an unknown instrument and not from a
  // missing rate.
  fees.SetRates(ArrayListMsg(), ArrayListMsg());
  FareAmounts out;
  ASSERT_TRUE(fees.CalcFixingFees(out, InstKey("FeSpot"), 5000, "1", 1, 1));
  EXPECT_EQ(out.GetTotal(), 0.0);
}

using FeeRates = ServerTest;

// 2040 fills both lists and writes them to the cache file; a later load
// replaces the rates; a failed load keeps them; short rows are skipped.
TEST_F(FeeRates, LoadedRatesReplaceTheEarlierOnes) {
  CFareMgr fees;
  server.Answer("2040",
                "@code=00000000\n"
                "@list alm_b_fare_list\nFrAu|x|101|x|3|t|5\nFrAu|x|102\n@end\n"
                "@list alm_m_fare_list\nFrAu|x|101|x|1|t|0.0008\n@end\n");
  ASSERT_TRUE(fees.LoadFareRates());
  // The last argument selects the list: true reads the b list and false the m list, where the same
  // code has mode "1" and so index 0.
  EXPECT_EQ(fees.FindFare(InstKey("FrAu"), "101", true).fareValue, 5);
  EXPECT_EQ(fees.FindFare(InstKey("FrAu"), "101", false).fareMode, 0);
  // A lookup that finds nothing returns a rate with an empty instrument id, so callers have to
  // check the key and not the value.
  EXPECT_EQ(fees.FindFare(InstKey("FrAu"), "102", true).key.instId, "") << "a short row is no rate";
  const auto requests = server.Requests("2040");
  // One request brings both lists.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].find("#acct_no=u01#"), string::npos) << requests[0];
  EXPECT_NE(requests[0].find("#oper_flag=1#"), string::npos) << requests[0];
  const string cache = folder.ServerData();
  EXPECT_NE(cache.find("[FeeTemplate]"), string::npos) << cache;
  EXPECT_NE(cache.find("alm_b_fare_list=FrAu｜x｜101｜x｜3｜t｜5｜∧"), string::npos) << cache;

  // This answer has no m list at all, so the m rate from the first load must be gone afterwards. A
  // load replaces both lists and does not merge into them.
  server.Answer("2040", "@code=00000000\n@list alm_b_fare_list\nFrAu|x|101|x|3|t|7\n@end\n");
  ASSERT_TRUE(fees.LoadFareRates());
  EXPECT_EQ(fees.FindFare(InstKey("FrAu"), "101", true).fareValue, 7) << "the new rate, not the stale one";
  EXPECT_EQ(fees.FindFare(InstKey("FrAu"), "101", false).key.instId, "");
  // An empty answer makes the load fail, and the 7 from the load before it must survive.
  server.Answer("2040", "");
  EXPECT_FALSE(fees.LoadFareRates());
  EXPECT_EQ(fees.FindFare(InstKey("FrAu"), "101", true).fareValue, 7);
}

}  // namespace
