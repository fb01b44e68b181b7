// The rules of the pledge windows without a window: the weight of a detail
// line against its variety, the hint, the form's sixteen checks in their
// order, the request's detail list and its 64-bit total, repeated lines.
#include <gtest/gtest.h>

#include <vector>

#include "client/business/StorInfoMgr.h"
#include "client/business/VarietyTables.h"
#include "client/pledge/EtfRules.h"
#include "client/pledge/PledgeResource.h"
#include "client/pledge/PledgeRules.h"

namespace {

// Builds the variety the weight and hint tests check against. The minimum and step are doubles, so
// a case can pass fractions such as 1000.9 and see how the rules cut them.
VarietyInfo Variety(double minimum, double step) {
  VarietyInfo v;
  v.variety_id = "Au99.99";
  v.name = "黄金9999";
  v.min_pickup = minimum;
  v.pickup_base = step;
  v.weight_unit = "g";
  return v;
}

// Some rows break several rules at once and so fix the order of the checks. A weight of 999
// against a minimum of 1000 and a step of 100 is both too low and off the step, and the minimum's
// message is expected. A weight of 0 is also below the minimum but has a message of its own. The
// kind changes only the wording: a lend return speaks of 还金, the other kinds used here of 提货.
TEST(Rules, pledge_DetailWeightAgainstMinimumAndStep) {
  struct Case {
    const char* weight;
    double minimum, step;
    int kind;
    const char* message;  // empty: accepted
  } cases[] = {
      {"1000", 1000, 100, kDetailImpawn, ""},
      {"1300", 1000, 100, kDetailImpawn, ""},
      {"1301", 1000, 100, kDetailImpawn, "标准重量不满足步长要求！"},
      {"999", 1000, 100, kDetailImpawn, "标准重量小于最小提货重量！"},
      {"999", 1000, 100, kDetailLendReturn, "标准重量小于最小还金重量！"},
      {"999", 1000, 100, kDetailLendTake, "标准重量小于最小提货重量！"},
      {"0", 1000, 100, kDetailImpawn, "标准重量不能为0！"},
      {"", 1000, 100, kDetailImpawn, "请输入标准重量！"},
      // A minimum of 1000.9 g counts as 1000 g.
      {"1000", 1000.9, 100, kDetailImpawn, ""},
      {"1100", 1000.9, 100.7, kDetailImpawn, ""},
      // No step rule for a step of 0 or below: no division, accepted.
      {"1234", 1000, 0, kDetailImpawn, ""},
      {"1234", 1000, -5, kDetailImpawn, ""},
      // Ten digits and more than 32 bits: read whole, never as 0.
      {"4294967296", 1000, 1, kDetailImpawn, ""},
      {"9999999999", 1000, 1, kDetailImpawn, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weight);
    EXPECT_EQ(CheckDetailWeight(c.weight, Variety(c.minimum, c.step), c.kind), c.message);
  }
}

// The fractions are cut, not rounded: 1000.9 is shown as 1000, where rounding would give 1001. The
// hint therefore shows the same whole minimum that the weight check applies.
TEST(Rules, pledge_HintTruncatesMinimumAndStepAndNamesTheKindsWord) {
  EXPECT_EQ(WeightHint(Variety(1000.9, 100.5), kDetailImpawn), "最小提货重量:1000  提货步长:100  提货单位:g");
  EXPECT_EQ(WeightHint(Variety(50, 1), kDetailLendReturn), "最小还金重量:50  还金步长:1  还金单位:g");
  EXPECT_STREQ(DetailKindCaptionKey(kDetailImpawnCancel), "impawn_cancel_title");
}

// A form that passes all checks, so a case can spoil a field and see the message for it. The
// values depend on each other: 1 to 31 January is 30 days, just the days entered, and the two
// customer numbers differ. Changing a date here can make the days check speak in cases meant for
// another rule.
ImpawnForm GoodForm() {
  ImpawnForm f;
  f.detailRows = 1;
  f.contactNo = "HT01";
  f.loanNo = "DK01";
  f.applyDate = "20260101";
  f.startDate = "20260101";
  f.dueDate = "20260131";
  f.days = "30";
  f.impawnFlag = "1";
  f.inSeat = "000002";
  f.outSeat = "000001";
  f.inCustId = "2000000001";
  f.outCustId = "1000000001";
  f.outAcct = "1000000001";
  f.inAcct = "2000000001";
  f.loanBal = "1200000.5";
  return f;
}

// The case that sets the due date to the apply date also makes it equal to the start date,
// 20260101, and leaves 30 days over an interval of 0. The message about the apply date is
// expected, so that check has to run before the other two. The focus id is the control the window
// should send the user to for the message.
TEST(Rules, pledge_FormChecksInTheirOrderWithTheirFocus) {
  EXPECT_EQ(CheckImpawnForm(GoodForm()).message, "");
  struct Case {
    void (*change)(ImpawnForm&);
    const char* message;
    int focus;
  } cases[] = {
      {[](ImpawnForm& f) { f.detailRows = 0; }, "没有明细数据！", IDC_IMPAWN_ADD_DETAIL},
      {[](ImpawnForm& f) { f.contactNo.clear(); }, "请输入质押合约编号！", IDC_IMPAWN_CONTACT_NO},
      {[](ImpawnForm& f) { f.loanNo.clear(); }, "请输入贷款合约编号！", IDC_IMPAWN_LOAN_NO},
      {[](ImpawnForm& f) { f.dueDate = f.applyDate; }, "到期日必须大于申报日！", IDC_IMPAWN_DUE_DATE},
      {[](ImpawnForm& f) {
         // The due date of 10 January is after the apply date of 5 January, so the first date
         // check passes and the one against the start date is reached. The days are still 30 over
         // an interval of 0, which shows that the dates are checked before the days.
         f.startDate = "20260110";
         f.dueDate = "20260110";
         f.applyDate = "20260105";
       },
       "到期日必须大于起始日！", IDC_IMPAWN_DUE_DATE},
      {[](ImpawnForm& f) { f.days.clear(); }, "请输质押天数必须大于0！", IDC_IMPAWN_DAYS},
      {[](ImpawnForm& f) { f.days = "0"; }, "请输质押天数必须大于0！", IDC_IMPAWN_DAYS},
      {[](ImpawnForm& f) { f.days = "31"; }, "质押天数不能大于质押起始和到期间隔天数！", IDC_IMPAWN_DAYS},
      {[](ImpawnForm& f) { f.impawnFlag.clear(); }, "请选择申报方！", IDC_IMPAWN_FLAG},
      {[](ImpawnForm& f) { f.inSeat = "00002"; }, "请填写正确的质权方席位代码！", IDC_IMPAWN_IN_SEAT},
      {[](ImpawnForm& f) { f.outSeat = "00001"; }, "请填写正确的出质方席位代码！", IDC_IMPAWN_OUT_SEAT},
      {[](ImpawnForm& f) { f.inCustId = "200000000"; }, "请填写正确的质权方客户代码！", IDC_IMPAWN_IN_CUST_ID},
      {[](ImpawnForm& f) { f.outCustId = "100000000"; }, "请填写正确的出质方客户代码！", IDC_IMPAWN_OUT_CUST_ID},
      {[](ImpawnForm& f) { f.outAcct = "100000000"; }, "请填写正确的出质方客户号！", IDC_IMPAWN_OUT_ACCT},
      {[](ImpawnForm& f) { f.inAcct = "200000000"; }, "请填写正确的质权方客户号！", IDC_IMPAWN_IN_ACCT},
      {[](ImpawnForm& f) { f.inAcct = f.outAcct; }, "出质方客户号和质权方客户号不能相同！", IDC_IMPAWN_IN_ACCT},
      {[](ImpawnForm& f) { f.loanBal.clear(); }, "请输入贷款金额！", IDC_IMPAWN_LOAN_BAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Each case starts from a fresh good form, so a spoiled field doesn't carry over and hide the
    // rule of the next case.
    ImpawnForm form = GoodForm();
    c.change(form);
    const FormFault fault = CheckImpawnForm(form);
    EXPECT_EQ(fault.message, c.message);
    EXPECT_EQ(fault.focusId, c.focus);
  }
  // Days equal to the whole days between start and due date pass.
  ImpawnForm form = GoodForm();
  // The upper limit is inclusive: 20260101 to 20260131 is 30 days, so 30 passes while 31 is
  // refused in the table above.
  form.days = "30";
  EXPECT_EQ(CheckImpawnForm(form).message, "");
  // The count follows the calendar: 2026 is not a leap year, so 1 March is the day after 28
  // February.
  EXPECT_EQ(DaysBetween("20260228", "20260301"), 1);
  // A date of seven digits gives 0 days rather than a count from a misread date.
  EXPECT_EQ(DaysBetween("2026022", "20260301"), 0);
}

// The detail list is built from displayed names, which are turned into ids through the variety and
// warehouse managers. Both are shared instances, so they are filled before each test and emptied
// after it; otherwise entries would leak into other tests.
class DetailLists : public ::testing::Test {
 protected:
  void SetUp() override {
    ArrayListMsg varieties(
        std::string("Au99.99｜黄金9999｜金｜1｜1000｜100｜g｜0｜∧Ag99.9｜白银999｜银｜1｜1000｜1000｜g｜0｜∧"), 0);
    CVarietyMgr::GetInstance().Reset();
    CVarietyMgr::GetInstance().ParseList(varieties);
    // The part before ∧ names the columns; after it each row ends with ｜ and each cell with ˇ.
    // This differs from the variety list above, where ｜ ends a field and ∧ a record.
    HashtableMsg stores(std::string("stor_id｜stor_name｜∧S01ˇ上海一号库ˇ｜S02ˇ深圳库ˇ｜"));
    CStorInfoMgr::GetInstance().Clear();
    CStorInfoMgr::GetInstance().LoadFromTable(stores);
  }
  void TearDown() override {
    CVarietyMgr::GetInstance().Reset();
    CStorInfoMgr::GetInstance().Clear();
  }
};

TEST_F(DetailLists, pledge_OneLineCarriesItsIdsTwoLinesOnlyTheTotal) {
  // These two asserts stop the test if the managers were not filled, so a loading problem isn't
  // mistaken for a wrong detail list.
  ASSERT_NE(CVarietyMgr::GetInstance().FindById("Au99.99"), nullptr);
  ASSERT_EQ(CStorInfoMgr::GetStorId("深圳库"), "S02");
  // The row holds customer, warehouse name, variety name and weight. The request line puts the
  // contract number first, then the customer, and swaps both names for their ids.
  DetailList one = BuildDetailList({{"1000000001", "深圳库", "黄金9999", "3000"}}, "ZY01");
  EXPECT_EQ(one.count, 1);
  EXPECT_EQ(one.total, 3000);
  EXPECT_EQ(one.varietyId, "Au99.99");
  EXPECT_EQ(one.storId, "S02");
  EXPECT_EQ(one.list.ToString(), "ZY01｜1000000001｜S02｜Au99.99｜3000｜∧");

  // With more than one line no single variety or warehouse stands for the whole list, so both ids
  // stay empty and only the count and the total, 1000 + 2000 = 3000, are filled.
  DetailList two = BuildDetailList(
      {{"1000000001", "深圳库", "黄金9999", "1000"}, {"1000000001", "上海一号库", "白银999", "2000"}}, "");
  EXPECT_EQ(two.count, 2);
  EXPECT_EQ(two.total, 3000);
  EXPECT_EQ(two.varietyId, "");
  EXPECT_EQ(two.storId, "");

  // Ten-digit weights sum beyond 32 bits.
  DetailList big = BuildDetailList(
      {{"1000000001", "深圳库", "黄金9999", "9999999999"}, {"1000000001", "上海一号库", "黄金9999", "9999999999"}}, "");
  EXPECT_EQ(big.total, 19999999998LL);

  // A name no longer in the caches leaves its id empty.
  EXPECT_EQ(BuildDetailList({{"1000000001", "旧库", "旧品种", "1"}}, "").list.ToString(), "｜1000000001｜｜｜1｜∧");
  EXPECT_EQ(BuildDetailList({}, "").count, 0);
}

TEST(Rules, pledge_RepeatedLinesShareCustomerVarietyAndWarehouse) {
  EXPECT_TRUE(DetailsAreDistinct({}));
  // The weights differ, 1000 and 2000, yet the lines still count as repeated: weight is not part
  // of what makes a line distinct.
  EXPECT_FALSE(DetailsAreDistinct({{"1", "A库", "金", "1000"}, {"1", "A库", "金", "2000"}}));
  EXPECT_TRUE(DetailsAreDistinct({{"1", "A库", "金", "1000"}, {"1", "B库", "金", "1000"}}));
  EXPECT_TRUE(DetailsAreDistinct({{"1", "A库", "金", "1000"}, {"2", "A库", "金", "1000"}}));
}

// The refusals come in their order, each only once the one before passes.
TEST(Rules, pledge_ADetailListIsRefusedForNoLinesThenAlikeLinesThenItsTotal) {
  const std::vector<DetailRow> alike = {{"1", "A库", "金", "1000"}, {"1", "A库", "金", "2000"}};
  const std::vector<DetailRow> distinct = {{"1", "A库", "金", "1000"}, {"1", "B库", "金", "1000"}};
  DetailList none, two, huge;
  two.count = huge.count = 2;
  two.total = 2000;
  // One more than the largest signed 32-bit number, 2147483647, which is tried further down and
  // passes. The totals are set by hand and don't match the rows, so the limit is seen to apply to
  // the list's total.
  huge.total = 2147483648LL;
  const char* const noLines = "none";
  const char* const twice = "alike";
  EXPECT_EQ(RefusedDetails({}, none, noLines, twice), noLines);
  // These rows are alike and the total is too large as well; the alike message must win.
  EXPECT_EQ(RefusedDetails(alike, huge, noLines, twice), twice);
  // This text belongs to RefusedDetails, so its content is compared. The two messages above are
  // the caller's own pointers and are expected back unchanged; nullptr means the list is accepted.
  EXPECT_STREQ(RefusedDetails(distinct, huge, noLines, twice), "标准重量合计超出范围！");
  huge.total = 2147483647LL;
  EXPECT_EQ(RefusedDetails(distinct, huge, noLines, twice), nullptr);
  EXPECT_EQ(RefusedDetails(distinct, two, noLines, twice), nullptr);
}

// Dates with and without dashes both become eight digits. A day that doesn't exist, such as 30
// February, reads as empty, and so does the real day 1899-12-31, which lies before the accepted
// years.
TEST(Rules, pledge_ListDatesReadBackOnlyAsCalendarDays) {
  EXPECT_EQ(CellDate("2015-03-02"), "20150302");
  EXPECT_EQ(CellDate("20150302"), "20150302");
  EXPECT_EQ(CellDate(""), "");
  EXPECT_EQ(CellDate("2015-02-30"), "");
  EXPECT_EQ(CellDate("1899-12-31"), "");
}

// The good form leaves the flags for shown fields at their defaults. The case with an empty
// principal expects a refusal, so by default a field counts as shown.
TEST(Rules, lending_FormChecksInTheirOrder) {
  LendForm good;
  good.detailRows = 1;
  good.contactNo = "HT1";
  good.principal = "500000";
  good.applyDate = "20260101";
  good.dueDate = "20260111";
  good.days = "10";
  good.rate = "2.5";
  good.lendFlag = "1";
  good.inSeat = "000002";
  good.outSeat = "000001";
  good.inCustId = "2000000001";
  good.outCustId = "1000000001";
  good.outAcct = "1000000001";
  good.inAcct = "2000000001";
  EXPECT_EQ(CheckLendForm(good).message, "");
  struct Case {
    void (*change)(LendForm&);
    const char* message;
  } cases[] = {
      {[](LendForm& f) { f.detailRows = 0; }, "没有明细数据！"},
      {[](LendForm& f) { f.contactNo.clear(); }, "请输入租借合约编号！"},
      {[](LendForm& f) { f.principal.clear(); }, "请填写正确的名义本金！"},
      {[](LendForm& f) { f.dueDate = f.applyDate; }, "到期日必须大于申报日！"},
      {[](LendForm& f) { f.days.clear(); }, "请输入租借天数！"},
      {[](LendForm& f) {
         // Both the days and the rate are 0 here, and the message about the days is expected,
         // which fixes the order of the two checks.
         f.days = "0";
         f.rate = "0";
       },
       "租借天数不能为0！"},
      {[](LendForm& f) { f.rate.clear(); }, "请输入租借年利率！"},
      {[](LendForm& f) { f.rate = "0.00"; }, "租借年利率不能为0！"},
      {[](LendForm& f) { f.lendFlag.clear(); }, "请选择申报方！"},
      {[](LendForm& f) { f.inSeat = "1"; }, "请填写正确的借入方席位代码！"},
      {[](LendForm& f) { f.outSeat = "1"; }, "请填写正确的借出方席位代码！"},
      {[](LendForm& f) { f.inCustId = "1"; }, "请填写正确的借入方客户代码！"},
      {[](LendForm& f) { f.outCustId = "1"; }, "请填写正确的借出方客户代码！"},
      {[](LendForm& f) { f.outAcct = "1"; }, "请填写正确的借出方客户号！"},
      {[](LendForm& f) { f.inAcct = "1"; }, "请填写正确的借入方客户号！"},
      {[](LendForm& f) { f.inAcct = f.outAcct; }, "借入方、借出方客户号不能相同！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    LendForm form = good;
    c.change(form);
    EXPECT_EQ(CheckLendForm(form).message, c.message);
  }
  // A hidden notional or seat field is not checked.
  LendForm hidden = good;
  // Both fields are emptied as well as hidden; if they were still checked, each would bring its
  // own refusal.
  hidden.principalShown = false;
  hidden.principal.clear();
  hidden.inSeatShown = false;
  hidden.inSeat.clear();
  EXPECT_EQ(CheckLendForm(hidden).message, "");
}

// The expected differences work out as kilograms times the cash balance in the same slot: 1000 g
// at 3 and 2000 g at -4 give 3 - 8 = -5, cut to 0 for a purchase, while 2000 g at 3 gives 6. A
// redemption gets its weight from the shares, 10 × 100 g = 1000 g, and takes only the lowest
// negative balance, here -3.
TEST(Rules, cancel_etf_TradeSummaryOfEachTypeWithItsCashDifferenceCut) {
  struct Case {
    const char* type;
    std::vector<const char*> weights, cash;
    const char* shares;
    const char* perShare;
    double weight, shares_, difference;
    const char* text;
    const char* fault;
  };
  const Case cases[] = {
      // Subscription: no cash difference, shares by grams per share.
      {"020",
       {"1000"},
       {"5"},
       "",
       "100",
       1000,
       10,
       0,
       "购买总重量为: 1000.00克, 预估总份额为: 10.00, 预估现金差额为: 0.00元",
       ""},
      // Purchase: 3 - 8 = -5 is cut to 0; a positive difference stays.
      {"022",
       {"1000", "2000"},
       {"3", "-4"},
       "",
       "100",
       3000,
       30,
       0,
       "购买总重量为: 3000.00克, 预估总份额为: 30.00, 预估现金差额为: 0.00元",
       ""},
      {"022",
       {"2000"},
       {"3"},
       "",
       "1000",
       2000,
       2,
       6,
       "购买总重量为: 2000.00克, 预估总份额为: 2.00, 预估现金差额为: 6.00元",
       ""},
      // Redemption: the lowest negative balance; a negative difference stays.
      {"024",
       {},
       {"2", "-1", "-3", "0", "0"},
       "10",
       "100",
       1000,
       10,
       -3,
       "赎回总份额为: 10, 预估总重量为: 1000.00克, 预估现金差额为: -3.00元",
       ""},
      {"024",
       {},
       {"2"},
       "10",
       "100",
       1000,
       10,
       0,
       "赎回总份额为: 10, 预估总重量为: 1000.00克, 预估现金差额为: 0.00元",
       ""},
      // Weights of 0 or below are left out; none left is refused.
      {"022",
       {"0", "-500", "1000"},
       {"1", "1", "1"},
       "",
       "100",
       1000,
       10,
       1,
       "购买总重量为: 1000.00克, 预估总份额为: 10.00, 预估现金差额为: 1.00元",
       ""},
      {"020",
       {"0"},
       {},
       "",
       "100",
       0,
       0,
       0,
       "购买总重量为: 0.00克, 预估总份额为: 0.00, 预估现金差额为: 0.00元",
       "请输入有效重量"},
      {"024",
       {},
       {},
       "0",
       "100",
       0,
       0,
       0,
       "赎回总份额为: 0, 预估总重量为: 0.00克, 预估现金差额为: 0.00元",
       "请输入有效赎回份额"},
      // Without grams per share nothing is estimated and nothing submitted.
      {"020",
       {"1000"},
       {},
       "",
       "0",
       1000,
       0,
       0,
       "购买总重量为: 1000.00克, 预估总份额为: 0.00, 预估现金差额为: 0.00元",
       "基金每份重量无效，不能交易！"},
      {"024",
       {},
       {},
       "10",
       "",
       0,
       10,
       0,
       "赎回总份额为: 10, 预估总重量为: 0.00克, 预估现金差额为: 0.00元",
       "基金每份重量无效，不能交易！"},
  };
  for (const Case& c : cases) {
    EtfTradeInput input;
    input.tradeType = c.type;
    // Only the slots a case lists are set; the others keep the defaults of the input. An empty
    // list thus stands for a user who entered nothing.
    for (std::size_t i = 0; i < c.weights.size(); ++i) input.weights[i] = c.weights[i];
    for (std::size_t i = 0; i < c.cash.size(); ++i) input.cashBalances[i] = c.cash[i];
    input.shares = c.shares;
    input.weightOfShare = c.perShare;
    const EtfSummary summary = ComputeEtfSummary(input);
    EXPECT_DOUBLE_EQ(summary.totalWeight, c.weight) << c.text;
    EXPECT_DOUBLE_EQ(summary.totalShares, c.shares_) << c.text;
    EXPECT_DOUBLE_EQ(summary.cashDifference, c.difference) << c.text;
    EXPECT_EQ(summary.text, c.text);
    // The fault is separate from the figures: an input that is refused still gets its summary
    // text, as with 1000 g and no grams per share, where the weight stays 1000 and the shares are
    // 0.
    EXPECT_EQ(summary.fault, c.fault) << c.text;
  }
}

}  // namespace
