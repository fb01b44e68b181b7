// The order entry panel through its window: an instrument loaded from the
// caches, orders sent by the button with the values typed, market and
// delivery orders, fills (and fill-and-send) from other windows, and the
// rows shown and hidden by the options.
#include <algorithm>
#include <gtest/gtest.h>

#include "client/business/CommandBase.h"
#include "client/business/tests/fill.h"
#include "client/business/tests/support.h"
#include "client/controls/tests/support.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/PreOrderSettingDlg.h"
#include "client/panels/TradeDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using panelstest::OrderRecorder;
using platform::test::FindControl;
using platform::test::Text;

class TradePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panelstest::ResetOptions();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    panelstest::AddInstWithQuote("Au(T+D)", 100, 99.9, 100.1, 90, 110);
    panelstest::AddInstWithQuote("Ag99.9", 5000, 4999, 5001, 4000, 6000, 0);
    MessageBoxStandIn::SetAnswer(IDYES);  // the largest quantity is 0 without funds: go on
    ASSERT_TRUE(panel.Create(IDD_TRADE, &parent));
    panel.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    panel.DestroyWindow();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
  }
  HWND Item(int id) { return FindControl(panel.m_hWnd, id); }
  HWND EditOf(int id) { return ::GetWindow(Item(id), GW_CHILD); }
  void Type(int id, const char* text) { ::SetWindowText(EditOf(id), text); }
  void ClickOrder() {
    ::SendMessage(panel.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TRADE_ORDER, BN_CLICKED), LPARAM(Item(IDC_TRADE_ORDER)));
  }
  void SelectCommand(const char* code) {
    CDataComb* combo = static_cast<CDataComb*>(CWnd::FromHandlePermanent(Item(IDC_TRADE_CMD)));
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->SelectByData(code));
    ::SendMessage(panel.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TRADE_CMD, CBN_SELCHANGE), LPARAM(Item(IDC_TRADE_CMD)));
  }
  businesstest::ProgramFolderScope folder;
  ParentWindow parent;
  CTradeDlg panel{&parent};
};

TEST_F(TradePanelTest, AnInstrumentShowsItsQuoteAndTheDefaultPrice) {
  panel.LoadInstrument(InstKey("Au(T+D)"));
  EXPECT_EQ(Text(Item(IDC_TRADE_UP_LIMIT)), "110.00");
  EXPECT_EQ(Text(Item(IDC_TRADE_DOWN_LIMIT)), "90.00");
  EXPECT_EQ(Text(Item(IDC_TRADE_ASK)), "100.10");
  EXPECT_EQ(Text(Item(IDC_TRADE_BID)), "99.90");
  EXPECT_EQ(Text(Item(IDC_TRADE_ASK_LOT)), "9");
  EXPECT_EQ(Text(Item(IDC_TRADE_BID_LOT)), "7");
  EXPECT_EQ(Text(EditOf(IDC_TRADE_PRICE)), "100.10");  // buying: the best ask
  EXPECT_EQ(Text(Item(IDC_TRADE_POSI)), "多:0 空:0");
  EXPECT_EQ(panel.GetTradeKind(), 3);
  // A quote of the instrument moves the followed price; another's does not.
  QuoteRecord quote;
  quote.key = InstKey("Au(T+D)");
  quote.SetField(QuoteRecord::kAsk1, 101.5);
  quote.SetField(QuoteRecord::kBid1, 101.3);
  CMsgNotifyMgr::Instance().Notify(kGroupQuotes, kMsgQuoteUpdated, WPARAM(&quote), 0);
  EXPECT_EQ(Text(EditOf(IDC_TRADE_PRICE)), "101.50");
  quote.key = InstKey("Ag99.9");
  quote.SetField(QuoteRecord::kAsk1, 7);
  CMsgNotifyMgr::Instance().Notify(kGroupQuotes, kMsgQuoteUpdated, WPARAM(&quote), 0);
  EXPECT_EQ(Text(EditOf(IDC_TRADE_PRICE)), "101.50");
  // Close today has no order code: its button is not offered.
  CWnd* closeToday = CWnd::FromHandle(FindControl(Item(IDC_TRADE_KP), kCloseTodayButtonId));
  EXPECT_TRUE(closeToday == nullptr || closeToday->m_hWnd == nullptr || !closeToday->IsWindowVisible());
  // A spot instrument shows its storage.
  panel.LoadInstrument(InstKey("Ag99.9"));
  EXPECT_EQ(panel.GetTradeKind(), 1);
  EXPECT_EQ(Text(Item(IDC_TRADE_POSI)), "0.000 千克");
}

// A quote that comes while the user types into the followed price, before
// the keystroke's notification, neither replaces nor mixes into the typed
// text: it ends the following, as the notification would.
TEST_F(TradePanelTest, AQuoteBeforeTheTypedKeysNotificationLeavesTheTypedPrice) {
  panel.LoadInstrument(InstKey("Au(T+D)"));
  ASSERT_TRUE(panel.IsFollowingMarket());
  HWND edit = EditOf(IDC_TRADE_PRICE);
  ::SendMessage(edit, EM_SETSEL, 0, -1);
  for (const char c : std::string("101.2")) ::SendMessage(edit, WM_CHAR, WPARAM(c), 0);  // notifications queued
  QuoteRecord quote;
  quote.key = InstKey("Au(T+D)");
  quote.SetField(QuoteRecord::kAsk1, 100.4);
  quote.SetField(QuoteRecord::kBid1, 100.2);
  CMsgNotifyMgr::Instance().Notify(kGroupQuotes, kMsgQuoteUpdated, WPARAM(&quote), 0);
  EXPECT_EQ(Text(edit), "101.2");
  EXPECT_FALSE(panel.IsFollowingMarket());
  platform::test::Pump();  // the queued notifications change nothing more
  EXPECT_EQ(Text(edit), "101.2");
  EXPECT_FALSE(panel.IsFollowingMarket());
}

TEST_F(TradePanelTest, TheOrderButtonSendsWhatWasTypedAfterTheChecks) {
  OrderRecorder recorder;
  panel.LoadInstrument(InstKey("Au(T+D)"));
  // No quantity: refused, the quantity edit has the focus.
  Type(IDC_TRADE_AMOUNT, "0");
  ClickOrder();
  EXPECT_TRUE(recorder.orders.empty());
  EXPECT_EQ(MessageBoxStandIn::LastText(), "手数必须大于0！");
  EXPECT_EQ(::GetFocus(), EditOf(IDC_TRADE_AMOUNT));
  // Prices are rounded to two decimals on the way out.
  for (const char* typed : {"100.125", "100.126"}) {
    Type(IDC_TRADE_AMOUNT, "2");
    Type(IDC_TRADE_PRICE, typed);
    ClickOrder();
  }
  ASSERT_EQ(recorder.orders.size(), 2u);
  EXPECT_NEAR(recorder.orders[0].order.price, 100.12, 1e-6);
  EXPECT_NEAR(recorder.orders[1].order.price, 100.13, 1e-6);
  const OrderParam& sent = recorder.orders[0].order;
  EXPECT_EQ(sent.key.instId, "Au(T+D)");
  EXPECT_EQ(sent.tradeType.bs, 1);
  EXPECT_EQ(sent.tradeType.kind, 3);
  EXPECT_EQ(sent.amount, 2);
  EXPECT_EQ(sent.orderCmd, "0");
  EXPECT_EQ(recorder.orders[0].mode, 3);  // neither feedback option: no tip
  // A price outside the limits is refused with the focus on the price.
  Type(IDC_TRADE_PRICE, "120");
  ClickOrder();
  EXPECT_EQ(recorder.orders.size(), 2u);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "报单价格不在涨跌范围之内！");
  EXPECT_EQ(::GetFocus(), EditOf(IDC_TRADE_PRICE));
}

TEST_F(TradePanelTest, MarketAndDeliveryOrdersHaveNoPriceOfTheirOwn) {
  OrderRecorder recorder;
  panel.LoadInstrument(InstKey("Au(T+D)"));
  SelectCommand("4");
  EXPECT_FALSE(::IsWindowEnabled(EditOf(IDC_TRADE_PRICE)));
  EXPECT_EQ(Text(EditOf(IDC_TRADE_PRICE)), "100.10");
  Type(IDC_TRADE_AMOUNT, "1");
  ClickOrder();
  ASSERT_EQ(recorder.orders.size(), 1u);
  EXPECT_DOUBLE_EQ(recorder.orders[0].order.price, 0);
  EXPECT_EQ(recorder.orders[0].order.orderCmd, "4");

  // Delivery: "--", only the ordinary instruction, no price check.
  SelectCommand("0");
  ::SendMessage(panel.m_hWnd, kMsgTradeTypeChosen, 0, 8);
  EXPECT_EQ(panel.GetTradeKind(), 8);
  EXPECT_EQ(Text(EditOf(IDC_TRADE_PRICE)), "--");
  EXPECT_EQ(::SendMessage(Item(IDC_TRADE_CMD), CB_GETCOUNT, 0, 0), 1);
  ClickOrder();
  ASSERT_EQ(recorder.orders.size(), 2u);
  EXPECT_EQ(recorder.orders[1].order.tradeType.kind, 8);
  // Back to deferred: every instruction, an empty price to fill.
  ::SendMessage(panel.m_hWnd, kMsgTradeTypeChosen, 0, 3);
  EXPECT_EQ(::SendMessage(Item(IDC_TRADE_CMD), CB_GETCOUNT, 0, 0), 6);
  EXPECT_TRUE(::IsWindowEnabled(EditOf(IDC_TRADE_PRICE)));
}

TEST_F(TradePanelTest, OtherWindowsFillThePanelOrFillAndSend) {
  OrderRecorder recorder;
  OrderParam proposal;
  proposal.key = InstKey("Au(T+D)");
  proposal.tradeType.Set(2, 4);
  proposal.price = 101.126;
  proposal.amount = 4;
  proposal.orderCmd = "0";
  // Hidden: ignored.
  panel.ShowWindow(SW_HIDE);
  EXPECT_EQ(::SendMessage(panel.m_hWnd, kMsgOrderProposal, WPARAM(&proposal), 1), 0);
  EXPECT_TRUE(panel.GetCurrentInst().instId.empty());
  EXPECT_TRUE(recorder.orders.empty());
  panel.ShowWindow(SW_SHOW);
  // Fill only.
  EXPECT_EQ(::SendMessage(panel.m_hWnd, kMsgOrderProposal, WPARAM(&proposal), 0), 1);
  EXPECT_EQ(panel.GetCurrentInst().instId, "Au(T+D)");
  EXPECT_EQ(panel.GetSide(), 2);
  EXPECT_EQ(panel.GetTradeKind(), 4);
  EXPECT_EQ(Text(EditOf(IDC_TRADE_PRICE)), "101.13");
  EXPECT_EQ(Text(EditOf(IDC_TRADE_AMOUNT)), "4");
  EXPECT_FALSE(panel.IsFollowingMarket());
  EXPECT_TRUE(recorder.orders.empty());
  // Fill and send, through the same checks.
  proposal.price = 101.126;
  EXPECT_EQ(CMsgNotifyMgr::Instance().Notify(kGroupOrderProposal, kMsgOrderProposal, WPARAM(&proposal), 1), 1);
  ASSERT_EQ(recorder.orders.size(), 1u);
  EXPECT_NEAR(recorder.orders[0].order.price, 101.13, 1e-6);
  EXPECT_EQ(recorder.orders[0].order.tradeType.bs, 2);
  proposal.amount = 0;  // a proposal without quantity is refused
  ::SendMessage(panel.m_hWnd, kMsgOrderProposal, WPARAM(&proposal), 1);
  EXPECT_EQ(recorder.orders.size(), 1u);
}

// The largest quantity follows the holdings as they come, not only the next
// quote: in a closed market no quote comes after the login's answers.
TEST_F(TradePanelTest, TheLargestQuantityFollowsTheHoldingsAsTheyCome) {
  CCustPosiCache& cache = CCustPosiCache::Instance();
  cache.Clear();
  panel.LoadInstrument(InstKey("Au(T+D)"));
  EXPECT_EQ(Text(Item(IDC_TRADE_MAX)), "0");
  // a close of long lots: the lots the holdings can close
  ::SendMessage(panel.m_hWnd, kMsgBuySellChosen, 0, kSideSell);
  ::SendMessage(panel.m_hWnd, kMsgOpenCloseChosen, 0, kKindClose);
  EXPECT_EQ(Text(Item(IDC_TRADE_MAX)), "0");
  PosiEntry held(InstKey("Au(T+D)"));
  held.longSide.counts[kPosiAmount] = 4;
  held.longSide.counts[kPosiCanUse] = 4;
  cache.PutPosition(held, false);
  CMsgNotifyMgr::Instance().Notify(kGroupHoldings, kMsgPositionsUpdated, 0, 0);
  EXPECT_EQ(Text(Item(IDC_TRADE_MAX)), "4");
  cache.Clear();
}

TEST_F(TradePanelTest, ADestroyedPanelLeavesNoneOfItsNoticeRegistrations) {
  CMsgNotifyMgr& notify = CMsgNotifyMgr::Instance();
  const int groups[] = {kGroupQuotes, kGroupTradeOptions, kGroupHoldings, kGroupFundSummary, kGroupOrderProposal};
  std::vector<int> before;
  for (int group : groups) before.push_back(notify.Notify(group, WM_NULL, 0, 0));
  {
    CTradeDlg second(&parent);
    ASSERT_TRUE(second.Create(IDD_TRADE, &parent));
    for (size_t i = 0; i < std::size(groups); ++i) EXPECT_EQ(notify.Notify(groups[i], WM_NULL, 0, 0), before[i] + 1);
    second.DestroyWindow();
  }
  for (size_t i = 0; i < std::size(groups); ++i) EXPECT_EQ(notify.Notify(groups[i], WM_NULL, 0, 0), before[i]) << i;
}

TEST_F(TradePanelTest, AProposalWithoutAnInstructionIsSentAsAnOrdinaryOrder) {
  OrderRecorder recorder;
  OrderParam proposal;  // as the depth ladder proposes: no instruction
  proposal.key = InstKey("Au(T+D)");
  proposal.tradeType.Set(1, 3);
  proposal.price = 100.05;
  proposal.amount = 1;
  ::SendMessage(panel.m_hWnd, kMsgOrderProposal, WPARAM(&proposal), 1);
  ASSERT_EQ(recorder.orders.size(), 1u);
  EXPECT_EQ(recorder.orders[0].order.orderCmd, "0");
}

TEST_F(TradePanelTest, ClearModesAndThePreOrderButton) {
  OrderRecorder recorder;
  panel.LoadInstrument(InstKey("Au(T+D)"));
  CConfigMgr::Instance().m_RiskClearMode = 3;
  Type(IDC_TRADE_AMOUNT, "2");
  ClickOrder();
  EXPECT_EQ(Text(EditOf(IDC_TRADE_AMOUNT)), "");
  EXPECT_EQ(Text(EditOf(IDC_TRADE_PRICE)), "100.10");
  CConfigMgr::Instance().m_RiskClearMode = 1;
  Type(IDC_TRADE_AMOUNT, "2");
  ClickOrder();
  EXPECT_TRUE(panel.GetCurrentInst().instId.empty());
  EXPECT_EQ(Text(EditOf(IDC_TRADE_PRICE)), "");
  EXPECT_EQ(recorder.orders.size(), 2u);
  // A failed order leaves everything in place.
  CConfigMgr::Instance().m_RiskClearMode = 1;
  recorder.result = 1;
  panel.LoadInstrument(InstKey("Au(T+D)"));
  Type(IDC_TRADE_AMOUNT, "2");
  ClickOrder();
  EXPECT_EQ(Text(EditOf(IDC_TRADE_AMOUNT)), "2");
  // The pre-order button checks without confirming and opens the dialog.
  int opened = 0;
  std::string summary;
  platform::test::SetModalHandler([&](HWND modal) {
    ++opened;
    char text[256] = {};
    ::GetWindowText(platform::test::FindControl(modal, IDC_PRE_SET_SUMMARY), text, sizeof text);
    summary = text;
    ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
  });
  ::SendMessage(panel.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TRADE_PREORDER, BN_CLICKED), 0);
  EXPECT_EQ(opened, 1);
  EXPECT_NE(summary.find("2手"), std::string::npos) << summary;
  SelectCommand("1");
  ::SendMessage(panel.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TRADE_PREORDER, BN_CLICKED), 0);
  platform::test::SetModalHandler(nullptr);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "预埋单只支持普通下单指令！");
}

// The rows hide and come back; the least height the panel asks of its pane
// is the preferred one of the options shown, or where the dialog font makes
// the rows taller, the room down to its order buttons.
TEST_F(TradePanelTest, RowOptionsHideAndRestoreTheRows) {
  auto least = [&](int preferred) {
    RECT button;
    ::GetWindowRect(Item(IDC_TRADE_ORDER), &button);
    ::MapWindowPoints(nullptr, panel.m_hWnd, reinterpret_cast<POINT*>(&button), 2);
    return std::max(preferred, static_cast<int>(button.bottom) + 4);
  };
  RECT before;
  ::GetWindowRect(Item(IDC_TRADE_ORDER), &before);
  CConfigMgr& config = CConfigMgr::Instance();
  config.m_ShowOrderType = false;
  ::SendMessage(panel.m_hWnd, kMsgTradeOptionsSaved, 0, 0);
  RECT hidden;
  ::GetWindowRect(Item(IDC_TRADE_ORDER), &hidden);
  EXPECT_FALSE(::IsWindowVisible(Item(IDC_TRADE_CMD)));
  EXPECT_EQ(hidden.top, before.top - 17);
  EXPECT_EQ(panel.GetMinHeight(), least(220));
  config.m_ShowOrderType = true;
  config.m_ShowDeferMode = false;
  ::SendMessage(panel.m_hWnd, kMsgTradeOptionsSaved, 0, 0);
  RECT shifted;
  ::GetWindowRect(Item(IDC_TRADE_ORDER), &shifted);
  EXPECT_TRUE(::IsWindowVisible(Item(IDC_TRADE_CMD)));
  EXPECT_FALSE(::IsWindowVisible(Item(IDC_TRADE_TYPE)));
  EXPECT_EQ(shifted.top, before.top - 15);
  EXPECT_EQ(panel.GetMinHeight(), least(230));
  config.m_ShowDeferMode = true;
  ::SendMessage(panel.m_hWnd, kMsgTradeOptionsSaved, 0, 0);
  RECT restored;
  ::GetWindowRect(Item(IDC_TRADE_ORDER), &restored);
  EXPECT_EQ(restored.top, before.top);
  EXPECT_EQ(panel.GetMinHeight(), least(250));
}

}  // namespace

namespace {

TEST_F(TradePanelTest, PriceLimitPicturesAndTheInstructionHelp) {
  // The upper limit's red arrow is centred in its picture, the lower
  // limit's green one starts at the corner.
  for (int id : {IDC_TRADE_UP_PICTURE, IDC_TRADE_DOWN_PICTURE}) {
    HBITMAP image = reinterpret_cast<HBITMAP>(::SendMessage(Item(id), STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(image, nullptr) << id;
    BITMAP info = {};
    ::GetObject(image, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 9);
    EXPECT_EQ(info.bmHeight, 9);
  }
  platform::test::Pump();
  RECT up;
  ::GetClientRect(Item(IDC_TRADE_UP_PICTURE), &up);
  EXPECT_EQ(ClientPixelAt(Item(IDC_TRADE_UP_PICTURE), up.right / 2, up.bottom / 2), RGB(220, 0, 0));
  EXPECT_EQ(ClientPixelAt(Item(IDC_TRADE_DOWN_PICTURE), 4, 0), RGB(0, 160, 0));

  // The help button: 24 x 24, drawn from the first of its four looks.
  HWND help = Item(IDC_TRADE_HELP);
  RECT button;
  ::GetClientRect(help, &button);
  EXPECT_EQ(button.right, 24);
  EXPECT_EQ(button.bottom, 24);
  ASSERT_NE(panel.GetHelpImage(), nullptr);
  ::InvalidateRect(help, nullptr, TRUE);
  platform::test::Pump();
  EXPECT_EQ(ClientPixelAt(help, 12, 12), RGB(66, 120, 190));

  // Title and text come from section [Trade] of the language file, an
  // escaped line break becoming a real one.
  const std::string language = CConfigMgr::Instance().GetLanguageFilePath();
  ::CreateDirectoryA(language.substr(0, language.find_last_of("\\/")).c_str(), nullptr);
  ::WritePrivateProfileStringA("Trade", "order_type_help_title", "指令说明", language.c_str());
  ::WritePrivateProfileStringA("Trade", "order_type_help", "限价指令\\r\\n市价指令", language.c_str());
  CTradeDlg second(&parent);
  ASSERT_TRUE(second.Create(IDD_TRADE, &parent));
  ::SendMessage(second.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TRADE_HELP, BN_CLICKED),
                LPARAM(FindControl(second.m_hWnd, IDC_TRADE_HELP)));
  EXPECT_EQ(MessageBoxStandIn::LastCaption(), "指令说明");
  EXPECT_EQ(MessageBoxStandIn::LastText(), "限价指令\r\n市价指令");
  second.DestroyWindow();
  // Without the keys the title is the built-in one and the text empty.
  ::SendMessage(panel.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TRADE_HELP, BN_CLICKED), LPARAM(help));
  EXPECT_EQ(MessageBoxStandIn::LastCaption(), "指令类型说明");
  EXPECT_EQ(MessageBoxStandIn::LastText(), "");
}

// The main window tells order panels by the class this folder names.
TEST(OrderPanelClass, TheMainWindowsCommandBaseKnowsTheOrderPanel) {
  class CDerivedTradeDlg : public CTradeDlg {};
  CTradeDlg panel;
  CDerivedTradeDlg derived;
  CDialog other(0u);
  const CCommandMgr mgr;
  EXPECT_TRUE(mgr.IsOrderPanel(&panel));
  EXPECT_TRUE(mgr.IsOrderPanel(&derived));
  EXPECT_FALSE(mgr.IsOrderPanel(&other));
}

}  // namespace
