// The quick order panel through its window: the fractions of the closable
// position, the limits text and a click on one of its numbers, orders sent
// through the order checks (with the daily-statement question), the price
// following the market or the typed price, another panel's instrument and
// the one switch to an instrument with a position.
#include <gtest/gtest.h>

#include "client/business/tests/fill.h"
#include "client/business/tests/support.h"
#include "client/controls/tests/support.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/BriskBuyDlg.h"
#include "client/panels/OrderChecks.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/TradeDlg.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using panelstest::OrderRecorder;
using platform::test::FindControl;
using platform::test::Text;

// Eight pixels a byte.
int ByteWidth(const std::string&, size_t bytes, void*) { return int(bytes) * 8; }

void Hold(const char* id, int longUsable, int shortUsable, int longToday = 0, int shortToday = 0) {
  PosiEntry entry{InstKey(id)};
  entry.longSide.counts[kPosiAmount] = entry.longSide.counts[kPosiCanUse] = longUsable;
  entry.shortSide.counts[kPosiAmount] = entry.shortSide.counts[kPosiCanUse] = shortUsable;
  entry.longSide.counts[kPosiTodayOpen] = longToday;
  entry.shortSide.counts[kPosiTodayOpen] = shortToday;
  tablefill::SetPosition(entry, false);
}

class BriskBuyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panelstest::ResetOptions();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    panelstest::AddInstWithQuote("Au(T+D)", 100, 99.9, 100.1, 90, 110);
    panelstest::AddInstWithQuote("Ag(T+D)", 5000, 4999, 5001, 4000, 6000);
    panelstest::AddInstWithQuote("Ag99.9", 5000, 4999, 5001, 4000, 6000, 0);
    CConfigMgr::Instance().SetLastOrderInst("Au(T+D)");
    MessageBoxStandIn::Reset();
    MessageBoxStandIn::SetAnswer(IDYES);
  }
  void TearDown() override {
    if (panel.m_hWnd) panel.DestroyWindow();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    MessageBoxStandIn::Reset();
  }
  void Open() {
    ASSERT_TRUE(panel.Create(IDD_BRISK_BUY, &parent));
    panel.ShowWindow(SW_SHOW);
  }
  HWND Item(int id) { return FindControl(panel.m_hWnd, id); }
  std::string EditText(int id) { return Text(::GetWindow(Item(id), GW_CHILD)); }
  void Type(int id, const char* text) { ::SetWindowText(::GetWindow(Item(id), GW_CHILD), text); }
  void Command(int id) { ::SendMessage(panel.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(Item(id))); }
  void Fraction(UINT id) {
    ::SendMessage(panel.GetFractions().m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                  LPARAM(FindControl(panel.GetFractions().m_hWnd, id)));
  }
  // A quote of gold within the limits 90 to 110, stored and told to the
  // windows.
  void QuoteGold(double last, double bid, double ask) {
    QuoteRecord quote;
    quote.key = InstKey("Au(T+D)");
    quote.SetField(QuoteRecord::kLast, last);
    quote.SetField(QuoteRecord::kBid1, bid);
    quote.SetField(QuoteRecord::kAsk1, ask);
    quote.SetField(QuoteRecord::kLowLimit, 90);
    quote.SetField(QuoteRecord::kHighLimit, 110);
    CQuoteCache::Instance().UpdateQuote(quote);
    CMsgNotifyMgr::Instance().Notify(kGroupQuotes, kMsgQuoteUpdated, WPARAM(&quote), 0);
  }
  businesstest::ProgramFolderScope folder;
  ParentWindow parent;
  CBriskBuyDlg panel{&parent};
};

TEST(BriskLimits, TheFractionsTruncateAndOtherIdsGiveNothing) {
  const struct {
    int id, closable, expected;
  } cases[] = {{1001, 7, 1}, {1002, 7, 2}, {1003, 7, 3}, {1004, 7, 7}, {1001, 3, 0}, {1005, 7, 0}, {1000, 7, 0}};
  for (const auto& c : cases) EXPECT_EQ(BriskFraction(c.id, c.closable), c.expected) << c.id << " " << c.closable;
}

// The numbers are found by GBK byte offsets: "可开<=" is six bytes, "可平/今 "
// eight; each line measured from its own start.
TEST(BriskLimits, AClickPicksTheNumberUnderItOnEitherLine) {
  BriskLimits limits;
  limits.buyOpen = 12;
  limits.sellClose = 7;
  limits.longToday = 2;
  limits.sellOpen = 345;
  limits.buyClose = 0;
  limits.shortToday = 9;
  const std::string text = BriskLimitsText(limits);
  EXPECT_EQ(text, "可开<=12 可平/今 7/2\n可开<=345 可平/今 0/9");
  const RECT client{0, 0, 300, 40};
  // Line one: "可开<=" bytes 0-5, "12" 6-7, " " 8, "可平/今 " 9-16, "7" 17,
  // "/" 18, "2" 19.
  const struct {
    int x, y, expected;
  } cases[] = {{6 * 8 + 1, 5, 12},    {8 * 8 - 1, 5, 12},  {8 * 8 + 1, 5, -1},  {17 * 8 + 2, 5, 7},
               {18 * 8 + 2, 5, -1},   {19 * 8 + 2, 5, 2},  {20 * 8 + 2, 5, -1}, {2, 5, -1},
               {6 * 8 + 20, 25, 345}, {18 * 8 + 2, 25, 0}, {20 * 8 + 2, 25, 9}, {6 * 8 + 1, 45, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(PickBriskLimit(text, POINT{c.x, c.y}, client, ByteWidth, nullptr), c.expected) << c.x << "," << c.y;
  // A text whose separators are missing changes nothing.
  EXPECT_EQ(PickBriskLimit("可开 12\n可开 3", POINT{50, 5}, client, ByteWidth, nullptr), -1);
  EXPECT_EQ(PickBriskLimit("one line", POINT{50, 5}, client, ByteWidth, nullptr), -1);
}

TEST_F(BriskBuyTest, FractionsOfAOneSidedPositionAndTheDisabledGroup) {
  Hold("Au(T+D)", 7, 0, 2, 0);
  Open();
  EXPECT_EQ(panel.GetCurrentInst().instId, "Au(T+D)") << "the last ordered instrument";
  // No funds: nothing may be opened, a long position only: the close.
  EXPECT_EQ(panel.GetOpenCloseKind(), kKindClose);
  EXPECT_EQ(EditText(IDC_BRISK_AMOUNT), "1") << "one lot to close";
  EXPECT_EQ(Text(Item(IDC_BRISK_LIMITS)), "可开<=0 可平/今 7/2\n可开<=0 可平/今 0/0")
      << "the long line shows the long side's today";
  ASSERT_TRUE(panel.GetFractions().IsWindowEnabled());
  // The four buttons side by side, each as wide as its text, none over another.
  int right = -1;
  for (UINT id = 1001; id <= 1004; ++id) {
    const RECT r = platform::test::ScreenRect(FindControl(panel.GetFractions().m_hWnd, id));
    EXPECT_GT(r.right - r.left, 20) << id;
    EXPECT_GE(r.left, right) << id;
    right = r.right;
  }
  const struct {
    UINT id;
    const char* amount;
  } fractions[] = {{1001, "1"}, {1002, "2"}, {1003, "3"}, {1004, "7"}};
  for (const auto& f : fractions) {
    Fraction(f.id);
    EXPECT_EQ(EditText(IDC_BRISK_AMOUNT), f.amount) << f.id;
  }
  // Both sides held: the fractions are off.
  Hold("Au(T+D)", 3, 2);
  panel.SendMessage(kMsgPositionsUpdated);
  EXPECT_FALSE(panel.GetFractions().IsWindowEnabled());
  // No position at all: off, the selector on open and no quantity.
  tablefill::ResetPositions();
  Command(IDC_BRISK_RESET);
  EXPECT_FALSE(panel.GetFractions().IsWindowEnabled());
  EXPECT_EQ(panel.GetOpenCloseKind(), kKindOpen);
  EXPECT_EQ(EditText(IDC_BRISK_AMOUNT), "0");
  EXPECT_EQ(EditText(IDC_BRISK_PRICE), "100.00") << "the last price";
  EXPECT_EQ(Text(Item(IDC_BRISK_ASK)), "100.10");
  EXPECT_EQ(Text(Item(IDC_BRISK_BID)), "99.90");
}

TEST_F(BriskBuyTest, AClickOnTheLimitsTextPutsTheNumberIntoTheQuantity) {
  Hold("Au(T+D)", 7, 0, 2, 0);
  Open();
  HWND limits = Item(IDC_BRISK_LIMITS);
  HDC dc = ::GetDC(limits);
  HGDIOBJ old = ::SelectObject(dc, HGDIOBJ(::SendMessage(limits, WM_GETFONT, 0, 0)));
  SIZE before{}, upTo{};
  const std::string line = "可开<=0 可平/今 7/2";
  ::GetTextExtentPoint32(dc, line.c_str(), 16, &before);  // up to the "7"
  ::GetTextExtentPoint32(dc, line.c_str(), 17, &upTo);
  ::SelectObject(dc, old);
  ::ReleaseDC(limits, dc);
  platform::test::Click(limits, (before.cx + upTo.cx) / 2, 2);
  platform::test::Pump();
  EXPECT_EQ(EditText(IDC_BRISK_AMOUNT), "7");
  // Beside the numbers nothing changes.
  Type(IDC_BRISK_AMOUNT, "4");
  platform::test::Click(limits, 1, 2);
  platform::test::Pump();
  EXPECT_EQ(EditText(IDC_BRISK_AMOUNT), "4");
}

TEST_F(BriskBuyTest, TheButtonsSendThroughTheChecksAndTheDailyStatementQuestion) {
  OrderRecorder recorder;
  Open();
  Type(IDC_BRISK_AMOUNT, "2");
  Type(IDC_BRISK_PRICE, "100.126");
  Command(IDC_BRISK_BUY);
  ASSERT_EQ(recorder.orders.size(), 1u) << MessageBoxStandIn::LastText();
  const OrderParam& sent = recorder.orders[0].order;
  EXPECT_EQ(sent.key.instId, "Au(T+D)");
  EXPECT_EQ(sent.tradeType.bs, 1);
  EXPECT_EQ(sent.tradeType.kind, 3);
  EXPECT_EQ(sent.amount, 2);
  EXPECT_NEAR(sent.price, 100.13, 1e-6);
  EXPECT_EQ(sent.orderCmd, "0");
  // No quantity: the order entry panel's refusal, nothing sent.
  Type(IDC_BRISK_AMOUNT, "0");
  Command(IDC_BRISK_SELL);
  EXPECT_EQ(recorder.orders.size(), 1u);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "手数必须大于0！");
  // A price outside the limits: refused.
  Type(IDC_BRISK_AMOUNT, "1");
  Type(IDC_BRISK_PRICE, "120");
  Command(IDC_BRISK_SELL);
  EXPECT_EQ(recorder.orders.size(), 1u);
  // The daily statement is not confirmed: No leaves everything as it was.
  CConfigMgr::Instance().SetLastOrderInst("");
  recorder.code = "HJ4034";
  recorder.result = 1;
  MessageBoxStandIn::SetAnswer(IDNO);
  Type(IDC_BRISK_PRICE, "100");
  Command(IDC_BRISK_SELL);
  ASSERT_EQ(recorder.orders.size(), 2u);
  EXPECT_EQ(recorder.orders[1].order.tradeType.bs, 2);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "未确认日结单，请确认日结单后再下单。是否现在确认日结单？");
  EXPECT_EQ(CConfigMgr::Instance().GetLastOrderInst(), "") << "only a sent order is remembered";
  recorder.code = "00000000";
  recorder.result = 0;
  Command(IDC_BRISK_BUY);
  EXPECT_EQ(CConfigMgr::Instance().GetLastOrderInst(), "Au(T+D)");
}

TEST_F(BriskBuyTest, ThePriceFollowsTheMarketUntilOneIsTyped) {
  OrderRecorder recorder;
  Open();
  CDataComb* commands = static_cast<CDataComb*>(CWnd::FromHandlePermanent(Item(IDC_BRISK_CMD)));
  ASSERT_NE(commands, nullptr);
  EXPECT_EQ(commands->GetCount(), 6) << "every order instruction";
  // A market instruction after a sale takes the best bid on every quote.
  Type(IDC_BRISK_AMOUNT, "1");
  Command(IDC_BRISK_SELL);
  ASSERT_TRUE(commands->SelectByData("4"));
  for (double bid : {99.5, 99.7}) {
    QuoteGold(100, bid, bid + 0.4);
    EXPECT_EQ(EditText(IDC_BRISK_PRICE), FormatAmount(bid, 2)) << bid;
    EXPECT_EQ(Text(Item(IDC_BRISK_BID)), FormatAmount(bid, 2));
  }
  // Another instrument's quote changes nothing.
  QuoteRecord other;
  other.key = InstKey("Ag(T+D)");
  other.SetField(QuoteRecord::kBid1, 4000);
  CMsgNotifyMgr::Instance().Notify(kGroupQuotes, kMsgQuoteUpdated, WPARAM(&other), 0);
  EXPECT_EQ(EditText(IDC_BRISK_PRICE), "99.70");
  // A typed price stops the following; both quote texts show it.
  ASSERT_TRUE(commands->SelectByData("0"));
  ::SendMessage(panel.m_hWnd, WM_CUT, 1, LPARAM(CWnd::FromHandlePermanent(Item(IDC_BRISK_PRICE))));
  EXPECT_FALSE(panel.IsFollowingMarket());
  EXPECT_EQ(Text(Item(IDC_BRISK_FOLLOW)), "指定价");
  EXPECT_EQ(Text(Item(IDC_BRISK_ASK)), "99.70");
  EXPECT_EQ(Text(Item(IDC_BRISK_BID)), "99.70");
  Type(IDC_BRISK_PRICE, "101.5");
  CMsgNotifyMgr::Instance().Notify(kGroupQuotes, kMsgQuoteUpdated, WPARAM(&other), 0);
  other.key = InstKey("Au(T+D)");
  CMsgNotifyMgr::Instance().Notify(kGroupQuotes, kMsgQuoteUpdated, WPARAM(&other), 0);
  EXPECT_EQ(EditText(IDC_BRISK_PRICE), "101.5") << "not following";
  // The switch on again: the last price.
  Command(IDC_BRISK_FOLLOW);
  EXPECT_TRUE(panel.IsFollowingMarket());
  EXPECT_EQ(Text(Item(IDC_BRISK_FOLLOW)), "跟盘价");
  EXPECT_EQ(EditText(IDC_BRISK_PRICE), "100.00");
}

// A quote that comes while the user types into the following price, before
// the keystroke's notification, neither replaces nor mixes into the typed
// text: it ends the following, as the notification would.
TEST_F(BriskBuyTest, AQuoteBeforeTheTypedKeysNotificationLeavesTheTypedPrice) {
  Open();
  ASSERT_TRUE(panel.IsFollowingMarket());
  HWND edit = ::GetWindow(Item(IDC_BRISK_PRICE), GW_CHILD);
  ::SendMessage(edit, EM_SETSEL, 0, -1);
  for (const char c : std::string("101.2")) ::SendMessage(edit, WM_CHAR, WPARAM(c), 0);  // notifications queued
  QuoteGold(100.3, 100.2, 100.4);
  EXPECT_EQ(EditText(IDC_BRISK_PRICE), "101.2");
  EXPECT_FALSE(panel.IsFollowingMarket());
  platform::test::Pump();  // the queued notifications change nothing more
  EXPECT_EQ(EditText(IDC_BRISK_PRICE), "101.2");
  EXPECT_FALSE(panel.IsFollowingMarket());
  EXPECT_EQ(Text(Item(IDC_BRISK_ASK)), "101.2");
}

// A quote that comes between the selection of the price and the first key
// leaves the selection: the keys replace the price, as the user meant.
TEST_F(BriskBuyTest, AQuoteAfterThePriceIsSelectedLeavesItForTheKeys) {
  Open();
  ASSERT_TRUE(panel.IsFollowingMarket());
  HWND edit = ::GetWindow(Item(IDC_BRISK_PRICE), GW_CHILD);
  ::SetFocus(edit);
  ::SendMessage(edit, EM_SETSEL, 0, -1);
  QuoteGold(100.3, 100.2, 100.4);
  for (const char c : std::string("101.2")) ::SendMessage(edit, WM_CHAR, WPARAM(c), 0);
  platform::test::Pump();
  EXPECT_EQ(EditText(IDC_BRISK_PRICE), "101.2");
  EXPECT_FALSE(panel.IsFollowingMarket());
  // Out of the price, the quotes set it again once following is back on.
  ::SetFocus(panel.m_hWnd);
  Command(IDC_BRISK_FOLLOW);
  QuoteGold(100.3, 100.2, 100.4);
  EXPECT_EQ(EditText(IDC_BRISK_PRICE), "100.40") << "the ask an opening buy takes";
}

TEST_F(BriskBuyTest, AnotherPanelsInstrumentOfTheDeferredMarketIsFollowed) {
  Open();
  OrderParam chosen;
  chosen.key = InstKey("Ag(T+D)");
  CMsgNotifyMgr::Instance().Notify(kGroupOrderProposal, kMsgOrderProposal, WPARAM(&chosen), 1);
  EXPECT_EQ(panel.GetCurrentInst().instId, "Au(T+D)") << "a proposal to send is not for this panel";
  panel.SendMessage(kMsgOrderProposal, WPARAM(&chosen), 0);
  EXPECT_EQ(panel.GetCurrentInst().instId, "Ag(T+D)");
  EXPECT_EQ(EditText(IDC_BRISK_PRICE), "5000.00") << "its last price, without the grouping commas";
  // A spot instrument chosen elsewhere leaves the panel as it is.
  chosen.key = InstKey("Ag99.9");
  EXPECT_EQ(panel.SendMessage(kMsgOrderProposal, WPARAM(&chosen), 0), 1);
  EXPECT_EQ(panel.GetCurrentInst().instId, "Ag(T+D)");
  EXPECT_EQ(panel.SendMessage(kMsgOrderProposal, 0, 0), 1);
  // Hidden, it hears nothing.
  panel.ShowWindow(SW_HIDE);
  chosen.key = InstKey("Au(T+D)");
  EXPECT_EQ(panel.SendMessage(kMsgOrderProposal, WPARAM(&chosen), 0), 0);
  EXPECT_EQ(panel.GetCurrentInst().instId, "Ag(T+D)");
}

TEST_F(BriskBuyTest, ThePositionsChooseAnInstrumentWithAPositionOnce) {
  Open();
  ASSERT_EQ(panel.GetCurrentInst().instId, "Au(T+D)");
  Hold("Ag(T+D)", 0, 4);
  panel.SendMessage(kMsgPositionsUpdated);
  EXPECT_EQ(panel.GetCurrentInst().instId, "Ag(T+D)");
  EXPECT_EQ(panel.GetOpenCloseKind(), kKindClose);
  EXPECT_EQ(panel.GetLimits().buyClose, 4);
  // Once only: a later position elsewhere does not move it.
  Hold("Au(T+D)", 5, 0);
  panel.SendMessage(kMsgPositionsUpdated);
  EXPECT_EQ(panel.GetCurrentInst().instId, "Ag(T+D)");
  // A destroyed panel hears no more.
  panel.DestroyWindow();
  QuoteRecord quote;
  quote.key = InstKey("Ag(T+D)");
  CMsgNotifyMgr::Instance().Notify(kGroupQuotes, kMsgQuoteUpdated, WPARAM(&quote), 0);
}

}  // namespace
