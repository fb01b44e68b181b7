// The conditional-order window: the take-profit / stop-loss pair of a held
// position (compare operators by side, negated ticks for a short position,
// the held quantity checked on a copy of the order) and the timed order
// (a passed clock time moves to tomorrow; the time fields' bounds).
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "client/business/CustPosiCache.h"
#include "client/business/PreOrderMgr.h"
#include "client/business/tests/fill.h"
#include "client/business/tests/support.h"
#include "client/controls/tests/support.h"
#include "client/foundation/ConfigMgr.h"
#include "client/panels/ConDlg.h"
#include "client/panels/PanelsResource.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using platform::test::FindControl;

// Tests the two calculations on their own first, BuildStopPair for the order pair and
// TimedTriggerTime for the clock, then the window whose pages use such orders. A page's Place
// reads the typed fields, refuses bad input with a message box, asks for confirmation and, on Yes,
// stores the order in CPreOrderMgr, where ConditionStored reads it back. Caches, manager and
// configuration are process-wide singletons, so the fixture clears the data before and after each
// test and fills it before creating the window. Times are built from today's date in local time,
// and the timed page gets a fixed clock.
std::time_t LocalTime(int hour, int minute, int second) {
  std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // -1 lets mktime work out daylight saving for the wanted hour instead of keeping the flag of the
  // present moment.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// Collects afresh on each call, so a later call sees what Place has added since.
std::vector<PreOrderInfo> ConditionStored() {
  std::vector<PreOrderInfo> all;
  CPreOrderMgr::Instance().CollectPreOrders(all, 6);
  return all;
}

TEST(StopPair, ComparisonsSidesBasesAndTicksFollowThePosition) {
  StopPairInput in;
  in.base.key = InstKey("Au(T+D)");
  in.base.amount = 3;
  in.pairKey = StopPairKey(1700000000);
  // The number is padded with zeros to twelve digits after HSPL: 1700000000 has ten, so two zeros
  // lead.
  EXPECT_EQ(in.pairKey, "HSPL001700000000");
  struct Case {
    bool isLong;
    double profit, loss;
    int profitBasis;
    double profitTicks;
    // expected
    size_t count;
    // Side 1 buys and 2 sells; comparison 1 is ">=" and 2 is "<=". The ticks are rounded, not cut:
    // 2.95 gives a slip of 3, and a short position turns 3 into -3.
    int side, profitCompare, lossCompare, profitPriceType, profitSlip;
  } cases[] = {
      {true, 290, 270, 0, 2.95, 2, 2, 1, 2, 2, 3},  // long: sell at the bid, ">=" then "<="
      {false, 270, 290, 0, 3, 2, 1, 2, 1, 3, -3},   // short: buy at the ask, "<=" then ">=", ticks negated
      {true, 0, 270, 0, 0, 1, 2, 0, 2, 0, 0},       // only a stop loss
      {false, 270, 0, 1, 1, 1, 1, 2, 0, 1, -1},     // only a take profit, at the last price
      {true, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},         // neither
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.isLong << " " << c.profit << " " << c.loss);
    in.positionLong = c.isLong;
    in.profitPrice = c.profit;
    in.lossPrice = c.loss;
    in.profitBasis = c.profitBasis;
    in.profitTicks = c.profitTicks;
    const std::vector<PreOrderInfo> orders = BuildStopPair(in);
    // Fatal, because orders[0] and back() below need an element. In the row without prices the
    // count is 0 and neither is reached.
    ASSERT_EQ(orders.size(), c.count);
    for (const PreOrderInfo& o : orders) {
      EXPECT_EQ(o.order.tradeType.bs, c.side);
      EXPECT_EQ(o.order.tradeType.kind, 4);
      EXPECT_EQ(o.order.amount, 3);
      EXPECT_EQ(o.trigger.triggerBasis, 1);
      EXPECT_EQ(o.trigger.positionIsLong, c.isLong ? 1 : 0);
      // Both orders of a pair carry the same key, which ties them together.
      EXPECT_STREQ(o.trigger.matchNoText, "HSPL001700000000");
    }
    // A price of 0 means that half is not wanted; its expected values in the table are fillers and
    // are not compared.
    if (c.profit != 0) {
      EXPECT_EQ(orders[0].kind, kPreOrderTakeProfit) << "take profit first";
      EXPECT_EQ(orders[0].trigger.comparison, c.profitCompare);
      EXPECT_EQ(orders[0].trigger.orderPriceType, c.profitPriceType);
      EXPECT_EQ(orders[0].trigger.slippageTicks, c.profitSlip);
    }
    if (c.loss != 0) {
      // back() fits both shapes: the second of a pair, or the only order when there is no take
      // profit.
      EXPECT_EQ(orders.back().kind, kPreOrderStopLoss);
      EXPECT_EQ(orders.back().trigger.comparison, c.lossCompare);
    }
  }
}

TEST(TimedOrder, APassedClockTimeMovesToTomorrow) {
  bool moved = false;
  const std::time_t late = LocalTime(23, 59, 59);
  // Midnight today lies 86399 seconds back, so the next one is a single second ahead.
  EXPECT_EQ(TimedTriggerTime(late, 0, 0, 0, moved), late + 1);
  EXPECT_TRUE(moved);
  // moved still holds true from the call before, so this also shows that the function resets it.
  EXPECT_EQ(TimedTriggerTime(late, 23, 59, 59, moved), late);
  EXPECT_FALSE(moved) << "now is not past";
  const std::time_t noon = LocalTime(12, 0, 0);
  // From 12:00 to 13:30 is 90 minutes, 5400 seconds, on the same day.
  EXPECT_EQ(TimedTriggerTime(noon, 13, 30, 0, moved), noon + 5400);
  EXPECT_FALSE(moved);
}

class ConditionWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panelstest::ResetOptions();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    CCustPosiCache::Instance().Clear();
    CPreOrderMgr::Instance().ClearPreOrders();
    // Last price 280, with 250 and 310 as the limits a stop price must lie between.
    panelstest::AddInstWithQuote("Au(T+D)", 280, 279.9, 280.1, 250, 310);
    PosiEntry held(InstKey("Au(T+D)"));
    held.longSide.counts[kPosiAmount] = 5;
    // The usable lots are filled as well as the held ones, since the order quantity is measured
    // against what is available.
    held.longSide.counts[kPosiCanUse] = 5;
    CCustPosiCache::Instance().PutPosition(held, false);
    // Set before Create, because the pages open on this instrument and the tests never type one.
    CConfigMgr::Instance().SetLastOrderInst("Au(T+D)");
    ASSERT_TRUE(window.Create(IDD_CON, &parent));
    window.MoveWindow(0, 0, 600, 340);
    window.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    // The window goes first, while the caches it shows still hold their data.
    window.DestroyWindow();
    CPreOrderMgr::Instance().ClearPreOrders();
    CCustPosiCache::Instance().Clear();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    MessageBoxStandIn::Reset();
  }
  // The id names an outer control whose first child is the edit, so the text has to be set on that
  // child.
  static void Type(CWnd& page, int id, const char* text) {
    ::SetWindowText(::GetWindow(FindControl(page.m_hWnd, id), GW_CHILD), text);
  }
  static std::string Edit(CWnd& page, int id) {
    char text[64] = {};
    ::GetWindowText(::GetWindow(FindControl(page.m_hWnd, id), GW_CHILD), text, sizeof text);
    return text;
  }
  // Declared ahead of parent and window, so it is in place before they are built and outlasts
  // them.
  businesstest::ProgramFolderScope folder;
  ParentWindow parent;
  CConDlg window{&parent};
};

TEST_F(ConditionWindowTest, TheStopPageChecksTheHeldQuantityOnACopyAndAsksFirst) {
  CPreBuy& page = window.GetStopPage();
  ASSERT_EQ(window.GetTabCtrl().GetTabCount(), 2);
  EXPECT_EQ(Edit(page, IDC_CON_PROFIT_PRICE), "280.00") << "the last price";
  EXPECT_EQ(Edit(page, IDC_CON_AMOUNT), "1");
  // With both prices at 0 neither half is wanted, and Place refuses before it looks at limits or
  // quantity.
  Type(page, IDC_CON_PROFIT_PRICE, "0");
  Type(page, IDC_CON_LOSS_PRICE, "0");
  page.Place();
  EXPECT_EQ(MessageBoxStandIn::LastText(), "止盈止损必须至少设置一个有效的价格！");
  // 320 lies above the upper limit of 310; 270 further down is within 250 to 310.
  Type(page, IDC_CON_LOSS_PRICE, "320");
  page.Place();
  EXPECT_EQ(MessageBoxStandIn::LastText(), "止损价格要在涨跌停板之间！");
  Type(page, IDC_CON_LOSS_PRICE, "270");
  Type(page, IDC_CON_AMOUNT, "6");
  page.Place();
  EXPECT_EQ(MessageBoxStandIn::LastText(), "下单手数超过最大可用持仓") << "5 held";
  // Three of five: the pair is for three lots, not for the one the
  // measurement leaves in the order it is given.
  Type(page, IDC_CON_AMOUNT, "3");
  MessageBoxStandIn::SetAnswer(IDNO);
  page.Place();
  EXPECT_EQ(MessageBoxStandIn::LastCaption(), "止盈止损单下单确认");
  const std::string text = MessageBoxStandIn::LastText();
  EXPECT_EQ(text.find("【止盈单】"), std::string::npos);
  // Position 0: the question begins with the stop loss, as the take profit price is still 0 and
  // its section is left out.
  EXPECT_EQ(text.find("【止损单】合约代码：Au(T+D)"), 0u) << text;
  EXPECT_NE(text.find("报单手数：3"), std::string::npos) << text;
  EXPECT_TRUE(ConditionStored().empty()) << "No adds nothing";
  MessageBoxStandIn::SetAnswer(IDYES);
  page.Place();
  ASSERT_EQ(ConditionStored().size(), 1u);
  EXPECT_EQ(ConditionStored()[0].kind, kPreOrderStopLoss);
  EXPECT_EQ(ConditionStored()[0].order.amount, 3);
  EXPECT_EQ(ConditionStored()[0].trigger.comparison, 2);
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(std::string(ConditionStored()[0].trigger.matchNoText).rfind("HSPL00", 0), 0u);
  // The short radio's press shows nothing yet (the check set without a
  // notice stays unshown), its click flips the shown comparisons.
  char shown[8] = {};
  // CheckRadioButton changes the check marks without sending a click to the page, which leaves the
  // comparisons as they were.
  page.CheckRadioButton(IDC_CON_LONG, IDC_CON_SHORT, IDC_CON_SHORT);
  const LPARAM shortRadio = (LPARAM)FindControl(page.m_hWnd, IDC_CON_SHORT);
  for (WORD notice : {BN_HILITE, BN_UNHILITE, BN_DOUBLECLICKED})
    ::SendMessage(page.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_CON_SHORT, notice), shortRadio);
  ::GetWindowText(FindControl(page.m_hWnd, IDC_CON_PROFIT_COMPARE), shown, sizeof shown);
  EXPECT_STREQ(shown, ">=");
  // Back to long first, so that the click below is a real change; BM_CLICK sends the BN_CLICKED
  // that the loop above left out.
  page.CheckRadioButton(IDC_CON_LONG, IDC_CON_SHORT, IDC_CON_LONG);
  ::SendMessage(FindControl(page.m_hWnd, IDC_CON_SHORT), BM_CLICK, 0, 0);
  ::GetWindowText(FindControl(page.m_hWnd, IDC_CON_PROFIT_COMPARE), shown, sizeof shown);
  EXPECT_STREQ(shown, "<=");
}

TEST_F(ConditionWindowTest, TheTimedPageBoundsTheClockAndMovesAPassedTimeToTomorrow) {
  CTimePreDlg& page = window.GetTimedPage();
  // At the last second of the day any earlier clock time has passed, whatever the real time of the
  // test run.
  page.SetClock([] { return LocalTime(23, 59, 59); });
  EXPECT_EQ(Edit(page, IDC_CON_PRICE), "0") << "opens with price 0";
  page.Place();
  EXPECT_EQ(MessageBoxStandIn::LastText(), "请输入价格！");
  Type(page, IDC_CON_PRICE, "281");
  // Each row puts a single field one past its highest value, 23 or 59, so the refusal names the
  // field at fault.
  const struct {
    const char *hour, *minute, *second, *refusal;
  } fields[] = {{"24", "0", "0", "触发时间【小时】输入不合法！"},
                {"0", "60", "0", "触发时间【分钟】输入不合法！"},
                {"0", "0", "60", "触发时间【秒钟】输入不合法！"}};
  for (const auto& f : fields) {
    Type(page, IDC_CON_HOUR, f.hour);
    Type(page, IDC_CON_MINUTE, f.minute);
    Type(page, IDC_CON_SECOND, f.second);
    page.Place();
    EXPECT_EQ(MessageBoxStandIn::LastText(), f.refusal);
  }
  EXPECT_TRUE(ConditionStored().empty());
  // 0:00:00 is the lowest allowed time and already past for the fixed clock: accepted, but moved,
  // and the question says so.
  Type(page, IDC_CON_HOUR, "0");
  Type(page, IDC_CON_MINUTE, "0");
  Type(page, IDC_CON_SECOND, "0");
  MessageBoxStandIn::SetAnswer(IDYES);
  page.Place();
  EXPECT_EQ(MessageBoxStandIn::LastCaption(), "预埋单下单确认");
  EXPECT_NE(MessageBoxStandIn::LastText().find("自动转换为第二天该时间触发！"), std::string::npos)
      << MessageBoxStandIn::LastText();
  ASSERT_EQ(ConditionStored().size(), 1u);
  EXPECT_EQ(ConditionStored()[0].kind, kPreOrderTimed);
  EXPECT_EQ(ConditionStored()[0].trigger.triggerTime, LocalTime(23, 59, 59) + 1);
  // The test sets neither side nor kind, so these are the values the page opens with.
  EXPECT_EQ(ConditionStored()[0].order.tradeType.bs, 1);
  EXPECT_EQ(ConditionStored()[0].order.tradeType.kind, 3);
  // The last second of the day is accepted and not moved.
  Type(page, IDC_CON_HOUR, "23");
  Type(page, IDC_CON_MINUTE, "59");
  Type(page, IDC_CON_SECOND, "59");
  // The Yes from above still answers. 23:59:59 equals the clock, which does not count as passed,
  // and the order joins the first one.
  page.Place();
  EXPECT_EQ(MessageBoxStandIn::LastText().find("第二天"), std::string::npos);
  EXPECT_EQ(ConditionStored().size(), 2u);
}

}  // namespace
