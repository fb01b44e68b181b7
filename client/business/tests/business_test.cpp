/*
 * These tests pin the fixed mappings between trade codes, kinds, directions and display texts,
 * along with the small records that carry them. Most are tables of rows run through one function,
 * with the failing row printed. The match history tests share singletons, so their fixture moves
 * the program folder to a temporary one and switches the option on before each test. The last test
 * installs the business objects first, then constructs them and checks the resulting order.
 */
#include <gtest/gtest.h>

#include "client/business/CodeTexts.h"
#include "client/trade/TradeRecords.h"
#include "client/foundation/LanguageMgr.h"

namespace {

// Takes the direction first and the kind second, the same order as the bs and kind columns of the
// tables below.
TradeType TT(int bs, int kind) {
  TradeType t;
  t.Set(bs, kind);
  return t;
}

// Among the listed kinds the member and the free function disagree only at 10, where the member
// gives 1 and the free function 6. One therefore cannot replace the other for that kind.
TEST(TradeTypeTest, MarketIndexDiffersFromKindMapOnlyForKind10) {
  struct {
    int kind;
    int member;
    int freeFn;
  } rows[] = {{0, 7, 7}, {1, 0, 0}, {2, 2, 2}, {3, 1, 1}, {5, 1, 1}, {9, 1, 1}, {10, 1, 6}, {11, 1, 1}};
  for (const auto& r : rows) {
    EXPECT_EQ(TT(1, r.kind).GetMarketIndex(), r.member) << r.kind;
    EXPECT_EQ(TradeKindToMarketIndex(r.kind), r.freeFn) << r.kind;
  }
}

// Direction alone does not decide the side. Kind 3 is long with direction 1, while kind 4 is long
// with direction 2, and kind 8 is long with direction 0.
TEST(TradeTypeTest, LongPositionSide) {
  struct {
    int bs, kind;
    bool want;
  } rows[] = {{1, 3, true},  {2, 3, false}, {2, 4, true},  {1, 4, false}, {1, 2, true},
              {2, 2, false}, {1, 1, false}, {2, 10, true}, {0, 8, true},  {1, 0, false}};
  for (const auto& r : rows) EXPECT_EQ(TT(r.bs, r.kind).IsLongPosition(), r.want) << r.bs << "," << r.kind;
}

TEST(PositionRecordsTest, FreshEntryAndPriceChoice) {
  PosiEntry e(InstKey("Au(T+D)"));
  EXPECT_EQ(e.unitFactor, -1.0);
  EXPECT_EQ(e.lastPrice, 0.0);
  EXPECT_EQ(e.longSide.isLong, 1);
  EXPECT_EQ(e.shortSide.isLong, 0);
  EXPECT_EQ(e.longSide.key.instId, "Au(T+D)");
  EXPECT_EQ(e.shortSide.key.instId, "Au(T+D)");

  InstPriceRecord p;
  p.prices[1] = 400.5;
  // A value this close to zero counts as no price, so GetPrice falls back to slot 1 and gives
  // 400.5. The -3.0 below is taken as it stands, so the test is on distance from zero and not on
  // sign.
  p.prices[10] = 0.0000005;
  EXPECT_EQ(p.GetPrice(), 400.5);
  p.prices[10] = -3.0;
  EXPECT_EQ(p.GetPrice(), -3.0);

  FundSummary f;
  // The sum takes slots 1 and 7: 100 + 25.5 = 125.5.
  f.values[1] = 100;
  f.values[7] = 25.5;
  EXPECT_DOUBLE_EQ(f.GetCanUseWithOffsetQuota(), 125.5);

  // The instrument id is compared first and the number only breaks ties: "Ag" sorts before "Ag"
  // with 2, and that still sorts before "Au". A key is empty when either its id is empty or its
  // number is 0.
  InstKey a("Ag"), b("Ag", 2), c("Au");
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(b < c);
  EXPECT_TRUE(InstKey("", 1).IsEmpty());
  EXPECT_TRUE(InstKey("x", 0).IsEmpty());
}

// Kind 4 runs crosswise to kind 3: direction 1 gives 4044 and direction 2 gives 4043. Kind 8 pairs
// directions 1 and 0 instead of 1 and 2, and kind 10 steps from 4110 to 4112. Kinds without a code
// give an empty text.
TEST(CodeTextsTest, OrderCodesPerKindAndDirection) {
  struct {
    int bs, kind;
    const char* code;
  } rows[] = {{1, 1, "4011"}, {2, 1, "4012"}, {1, 2, "4021"},  {2, 2, "4022"},  {1, 3, "4041"}, {2, 3, "4042"},
              {1, 4, "4044"}, {2, 4, "4043"}, {1, 5, ""},      {1, 7, ""},      {1, 8, "4045"}, {0, 8, "4046"},
              {1, 9, "4047"}, {2, 9, "4048"}, {1, 10, "4110"}, {2, 10, "4112"}, {1, 0, ""},     {1, 12, ""}};
  for (const auto& r : rows) EXPECT_EQ(GetOrderCode(TT(r.bs, r.kind)), r.code) << r.bs << "," << r.kind;
}

TEST(CodeTextsTest, CodeMapsRoundTripWhereTheyShould) {
  for (int i = 0; i <= 6; ++i) {
    const int back = MarketIdToIndex(GetMarketId(i));
    EXPECT_EQ(back, (i == 3 || i == 4) ? 7 : i) << i;  // "03" and "99" have no index
  }
  // 7 is the answer for an id without an index, and turning it back into an id gives an empty
  // text.
  EXPECT_EQ(GetMarketId(7), "");
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(VarietyTypeCodeToKind(GetVarietyTypeCode(k)), k);
  // The round trip above would also pass if both maps were changed in the same way, so one code is
  // pinned by its value.
  EXPECT_EQ(GetVarietyTypeCode(2), "3");
  for (int k = 3; k <= 7; ++k) EXPECT_EQ(OffsetFlagToKind(KindToOffsetFlag(k)), k);
  EXPECT_EQ(OffsetFlagToKind(" 0"), 0);  // no trimming
  EXPECT_EQ(MiddleFlagToKind("1"), 9);
  EXPECT_EQ(BsCodeToBs("B"), 0);  // case-sensitive
  EXPECT_EQ(GetOppositeBs(GetOppositeBs(1)), 1);
  EXPECT_EQ(GetOppositeBs(0), 0);
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(DecodeTriggerCondition(EncodeTriggerCondition(c)), c);
    EXPECT_EQ(DecodeTriggerValueType(EncodeTriggerValueType(c)), c);
  }
  // An unknown code decodes to 26, a value for which GetCompareTypeText has no text.
  EXPECT_EQ(DecodeTriggerValueType("9"), 26);
  EXPECT_EQ(EncodeTriggerCondition(4), "");
  EXPECT_EQ(TwoFlagsToIndex(true, true), 0);
  EXPECT_EQ(TwoFlagsToIndex(false, true), 2);
  EXPECT_EQ(FareModeToIndex("9"), 3);
}

TEST(CodeTextsTest, ComparisonsAndStates) {
  // Prices 0.0009 apart count as equal (3), while 0.002 apart gives 4 when the first is lower and
  // 5 when it is higher. The tolerance keeps rounding noise from deciding a comparison.
  EXPECT_EQ(ComparePriceOp(10.0, 10.0009), 3);
  EXPECT_EQ(ComparePriceOp(10.0, 10.002), 4);
  EXPECT_EQ(ComparePriceOp(10.002, 10.0), 5);
  EXPECT_EQ(GetCompareOpText(ComparePriceOp(1, 1)), "=");
  EXPECT_EQ(GetCompareOpText(0), "");
  EXPECT_TRUE(IsOrderableInState(TT(2, 4), "7"));
  EXPECT_FALSE(IsOrderableInState(TT(1, 8), "5"));
  EXPECT_TRUE(IsOrderableInState(TT(0, 9), "9"));
  EXPECT_FALSE(IsOrderableInState(TT(1, 5), "5"));
  EXPECT_TRUE(MatchOrderStateFilter("p", 1));
  EXPECT_FALSE(MatchOrderStateFilter("c", 2));
  EXPECT_TRUE(MatchOrderStateFilter("3", 2));
  EXPECT_FALSE(MatchOrderStateFilter("c", 4));
  EXPECT_TRUE(IsAlnumText("aZ09"));
  EXPECT_FALSE(IsAlnumText(""));
  EXPECT_FALSE(IsAlnumText("a-b"));
  EXPECT_FALSE(IsAlnumText("金"));
}

TEST(CodeTextsTest, LanguageTexts) {
  // The texts must be loaded before the lookups below.
  CLanguageMgr::Instance().LoadAllTexts();
  EXPECT_EQ(GetTabTitle(0), "竞价行情");
  EXPECT_EQ(GetTabTitle(16), "帮助");
  EXPECT_EQ(GetTabTitle(18), "报价行情");
  // The titles have a gap: 16 and 18 exist but 17 does not. It gives an empty text, as an index
  // below zero does.
  EXPECT_EQ(GetTabTitle(17), "");
  EXPECT_EQ(GetTabTitle(-1), "");
  EXPECT_EQ(GetOrderKindText("1"), "正常报单");
  EXPECT_EQ(GetOrderKindText("A29"), "失败报单");
  EXPECT_EQ(GetOrderKindText("82"), "强平报单");
  EXPECT_EQ(GetPosiSideText(false), "空仓");
  EXPECT_EQ(GetCompareTypeText(25), "最新买价");
  EXPECT_EQ(GetCompareTypeText(26), "");
  EXPECT_EQ(GetPreOrderKindText(2, true), "止盈单（服务器）");
  EXPECT_EQ(GetPreOrderKindText(7, false), "条件单（本地）");
  // The key sits in the low 16 bits and the modifier above them: 17 * 65536 + 65 = 1114177 reads
  // as "Ctrl+A". The modifier 20 adds no prefix, so only the key name is left.
  EXPECT_EQ(GetShortcutText((17u << 16) | 'A', "A"), "Ctrl+A");
  EXPECT_EQ(GetShortcutText((20u << 16) | 'A', "A"), "A");
}

TEST(CodeTextsTest, RiskGradeAndPrefixes) {
  std::string text, colour;
  // A degree without a text of its own is shown as the code itself, with the colour RiskDegree4.
  GetRiskDegreeText("99", text, colour);
  EXPECT_EQ(text, "99");
  EXPECT_EQ(colour, "RiskDegree4");
  GetRiskDegreeText("41", text, colour);
  EXPECT_EQ(text, "绝对强平");
  EXPECT_EQ(colour, "RiskDegree3");
  // The second argument chooses which prefix may go. The same name loses its prefix under 1 and
  // keeps it under 0.
  EXPECT_EQ(StripMarketPrefix("现货延期交收开多", 1), "开多");
  EXPECT_EQ(StripMarketPrefix("现货延期交收开多", 0), "现货延期交收开多");
  EXPECT_EQ(StripMarketPrefix("买入", 2), "买入");
  EXPECT_EQ(StripMarketPrefix("现货实盘买", 6), "现货实盘买");
}

// The prefix goes only from the front of a name; a name that carries it
// further in, or whose bytes hold it across two GBK characters, stays whole.
TEST(CodeTextsTest, MarketPrefixLeavesOnlyTheFront) {
  struct Case {
    std::string name;
    int market;
    std::string expected;
  };
  const std::string spot = "现货即期";
  // The prefix's bytes, led by one byte that pairs with its first byte into
  // another GBK character.
  const std::string straddling = std::string("\x81") + spot + "买";
  // A name that is nothing but the prefix becomes empty, and one shorter than the prefix stays
  // whole.
  const Case cases[] = {
      {"现货即期买", 2, "买"},
      {"现货即期", 2, ""},
      {"延期现货即期买", 2, "延期现货即期买"},
      {"卖出现货实盘", 0, "卖出现货实盘"},
      {straddling, 2, straddling},
      {"现货", 1, "现货"},
      {"", 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StripMarketPrefix(c.name, c.market), c.expected) << c.market;
}

TEST(CodeTextsTest, IdCardNumbers) {
  EXPECT_FALSE(IsValidIdCardNo("12345"));
  EXPECT_FALSE(IsValidIdCardNo(""));
  // The text is filled beforehand so that the check below can tell whether the call wrote to it.
  std::string err = "keep";
  EXPECT_TRUE(CheckPasswordRule("", err));
  EXPECT_EQ(err, "keep");
}

}  // namespace

#include <stdlib.h>

#include "client/business/FareMgr.h"
#include "client/trade/HisMatchNo.h"
#include "client/trade/PreOrderInfo.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/IniSection.h"
#include "client/trade/BroadcastRecords.h"

TEST(CodeTextsTest, PreOrderTypeTextAndFeeManager) {
  PreOrderInfo p;
  EXPECT_EQ(GetPreOrderTypeText(p), "条件单（本地）");  // the initial kind 7
  p.kind = 1;
  p.serverFlag = 1;
  EXPECT_EQ(GetPreOrderTypeText(p), "止损单（服务器）");
  p.kind = 4;
  p.serverFlag = 0;
  EXPECT_EQ(GetPreOrderTypeText(p), "自动预埋单（本地）");

  ASSERT_NE(GetExchFareMgr(1), nullptr);
  // Repeated calls must hand out the same object, since rates loaded through one caller have to be
  // seen by the next.
  EXPECT_EQ(GetExchFareMgr(1), GetExchFareMgr(1));
  for (int other : {0, 2, -1}) EXPECT_EQ(GetExchFareMgr(other), nullptr);
  OrderParam order;
  FareAmounts fare;
  EXPECT_FALSE(GetExchFareMgr(1)->CalcOrderFees(fare, order));  // no direction
  order.tradeType.Set(1, 3);
  // The order names no instrument, so nothing is written and the 9 stays. A caller that reuses a
  // breakdown must clear it first, or old amounts end up in the total.
  fare.part1[0] = 9;
  EXPECT_TRUE(GetExchFareMgr(1)->CalcOrderFees(fare, order));
  EXPECT_EQ(fare.GetTotal(), 9) << "an instrument the table lacks leaves the breakdown as it was";
}

namespace {
struct HistoryFixture : ::testing::Test {
  void SetUp() override {
    // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/hismatch_XXXXXX";
    dir = mkdtemp(tmpl);
    dir += "/";
    old = CConfigMgr::Instance().GetInstallDir();
    CConfigMgr::Instance().BuildPaths(dir);
    CConfigMgr::Instance().m_LocalMatchHis = true;
    CAppContext::Instance().SetExchDate("20261215");
  }
  void TearDown() override {
    // The option goes off and the history is reloaded while the paths still name the temporary
    // folder, so the reload cannot touch the ini file of the restored one. The folder is removed
    // last.
    CConfigMgr::Instance().m_LocalMatchHis = false;
    CHisMatchNo::Instance().LoadHistory();  // option off: keeps nothing new
    CConfigMgr::Instance().BuildPaths(old);
    std::string rm = "rm -rf '" + dir + "'";
    (void)system(rm.c_str());
  }
  static MatchRecord Match(const char* matchNo, const char* orderNo) {
    MatchRecord m;
    m.matchNo = matchNo;
    m.orderNo = orderNo;
    return m;
  }
  // Reads the ini file afresh through its own section object, so the tests see what was written
  // and not what the history holds in memory.
  std::string Saved() {
    CIniSection ini;
    ini.Load(CConfigMgr::Instance().GetUserIniPath(), "LocalMatchHis");
    return ini.GetString("MatchNo");
  }
  std::string dir, old;
};
}  // namespace

TEST_F(HistoryFixture, AnnouncedMatchesSurviveARestartOnTheSameDay) {
  CHisMatchNo& h = CHisMatchNo::Instance();
  // The history is a singleton, so entries from earlier tests must go before the counts mean
  // anything.
  h.Reset();
  // The question also records: the first call answers false and stores the match, so the same call
  // again answers true.
  EXPECT_FALSE(h.IsHisMatchFlow(Match("M1", "O1")));
  EXPECT_TRUE(h.IsHisMatchFlow(Match("M1", "O1")));
  EXPECT_FALSE(h.IsHisMatchFlow(Match("M1", "O2")));  // the key is match and order number
  EXPECT_EQ(h.Count(), 2u);

  // Loaded again (as after the next login) on the same exchange date.
  h.LoadHistory();
  EXPECT_EQ(h.Count(), 2u);
  EXPECT_TRUE(h.IsHisMatchFlow(Match("M1", "O2")));

  // A new exchange date drops the old history, in memory and on file.
  CAppContext::Instance().SetExchDate("20261216");
  h.LoadHistory();
  EXPECT_EQ(h.Count(), 0u);
  EXPECT_EQ(Saved(), "");
  EXPECT_FALSE(h.IsHisMatchFlow(Match("M1", "O1")));
  // The match just asked about is now stored under the new date, so this Reset has something to
  // clear in memory and on file.
  h.Reset();
  EXPECT_EQ(h.Count(), 0u);
  EXPECT_EQ(Saved(), "");
}

TEST_F(HistoryFixture, OptionOffNeverRemembers) {
  CHisMatchNo& h = CHisMatchNo::Instance();
  h.Reset();
  CConfigMgr::Instance().m_LocalMatchHis = false;
  EXPECT_FALSE(h.IsHisMatchFlow(Match("M9", "O9")));
  // The repeated call is the real check: with the option on it would answer true.
  EXPECT_FALSE(h.IsHisMatchFlow(Match("M9", "O9")));
  EXPECT_EQ(h.Count(), 0u);
  EXPECT_EQ(Saved(), "");
}

#include <algorithm>

#include "client/business/BusinessGlobals.h"
#include "client/foundation/GlobalObjects.h"

TEST(BusinessGlobals, CodeTablesAndFeeManagerTakeTheirSlots) {
  // Installing must come before constructing, which returns the names in the order the objects
  // were built.
  InstallBusinessGlobalObjects();
  const std::vector<std::string> done = ConstructGlobalObjects();
  const auto fee = std::find(done.begin(), done.end(), "CSGEFareMgr");
  // This has to stop the test on failure, because the lines below step to the neighbours of the
  // found entry.
  ASSERT_NE(fee, done.end());
  EXPECT_EQ(*(fee + 1), "CAppContext");
  EXPECT_EQ(*(fee - 1), "CCodeTableMgr");
  EXPECT_EQ(*(fee - 2), "broadcast command table");
  // These four only have to be present; their position is not checked.
  for (const char* name : {"CSystemParamMgr", "CInstMgr", "CInstListMgr", "CQuoteCache"})
    EXPECT_NE(std::find(done.begin(), done.end(), name), done.end()) << name;
}
