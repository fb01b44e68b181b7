// The pre-order dialogs of the order panels: the three ways of sending
// with the condition row, the question on a tradable state, the refusal of
// a condition that already holds, the quoted-price dialog's side and
// summary, and its server conditional order against the trading server.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/business/CodeTexts.h"
#include "client/business/PreOrderMgr.h"
#include "client/business/tests/fill.h"
#include "client/business/tests/support.h"
#include "client/controls/tests/support.h"
#include "client/foundation/ConfigMgr.h"
#include "client/panels/OrderBoards.h"
#include "client/panels/OrderChecks.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/PreOrderSettingDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/trade/BroadcastRecords.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using platform::test::FindControl;

// The buffer holds 511 bytes and a terminator, so a longer text comes back cut short; a window
// without text gives an empty string.
std::string EntryText(HWND window) {
  char text[512] = {};
  ::GetWindowText(window, text, sizeof text);
  return text;
}

// Screen coordinates are mapped into the dialog's client area, the RECT being passed as its two
// corner points. Positions taken before and after a resize can then be compared wherever the
// dialog stands on the screen.
RECT ClientRectOf(HWND dialog, int id) {
  RECT rect;
  ::GetWindowRect(FindControl(dialog, id), &rect);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The shared order: two hands at 281.5 on side 1, which the quoted-price test below reads as
// buying. Callers vary the kind, which decides whether a condition may be set, and the amount.
OrderParam EntryOrder(int kind = 3, int amount = 2) {
  OrderParam order;
  order.key = InstKey("Au(T+D)");
  order.tradeType.Set(1, kind);
  order.price = 281.5;
  order.amount = amount;
  order.orderCmd = "0";
  return order;
}

// Writes the state straight into the quote cache, so it has to be called before the dialog action
// that depends on it.
void SetState(const char* state) {
  InstStateInfo info;
  info.instID = "Au(T+D)";
  info.tradeState = state;
  CQuoteCache::Instance().HandleInstState(info);
}

// Each call collects a new copy from the manager. To see a pre-order's state change, call it again
// instead of looking at a record taken earlier.
std::vector<PreOrderInfo> EntryStored() {
  std::vector<PreOrderInfo> all;
  CPreOrderMgr::Instance().CollectPreOrders(all, 6);
  return all;
}

// These tests run against the process-wide quote cache and pre-order manager without a trading
// server. Both are cleared before and after each test, because a leftover pre-order would upset
// the checks on how many are stored.
class PreOrderEntryTest : public ::testing::Test {
 protected:
  // The quote goes in last, since the clearing steps before it would wipe it out. Its last price
  // of 280 is what the condition row proposes and what typed trigger prices are compared with.
  void SetUp() override {
    panelstest::ResetOptions();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    CPreOrderMgr::Instance().ClearPreOrders();
    panelstest::AddInstWithQuote("Au(T+D)", 280, 279.9, 280.1, 250, 310);
  }
  // The modal handler goes first: the one set by Run refers to Run's own arguments and must not be
  // called once Run has returned.
  void TearDown() override {
    platform::test::SetModalHandler(nullptr);
    CPreOrderMgr::Instance().ClearPreOrders();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    MessageBoxStandIn::Reset();
  }
  // Runs the dialog; `step` acts on it and returns true to press OK once
  // more and then Cancel (a refusal keeps it open).
  template <typename Dialog>
  int Run(Dialog& dialog, std::function<void(HWND)> step) {
    // The handler runs while DoModal is waiting, so the step works on a live dialog. The cancel is
    // posted, not sent, so it is handled only after the handler has returned. The result therefore
    // shows what became of the step's OK: IDOK if it was accepted, IDCANCEL if the dialog refused
    // it or the step never pressed it.
    platform::test::SetModalHandler([&](HWND modal) {
      step(modal);
      if (::IsWindow(modal)) ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    });
    return int(dialog.DoModal());
  }
  // Sent, not posted: the dialog has finished handling the click when this returns, so the next
  // line can check its effect.
  static void Click(HWND modal, int id) { ::SendMessage(FindControl(modal, id), BM_CLICK, 0, 0); }
  // Also synchronous, so a refusal, its message box and the stored pre-orders can be checked
  // straight afterwards.
  static void Ok(HWND modal) { ::SendMessage(modal, WM_COMMAND, IDOK, 0); }
  // The price control is a container whose first child is the edit; the text has to go to that
  // child.
  static void TypePrice(HWND modal, const char* text) {
    ::SetWindowText(::GetWindow(FindControl(modal, IDC_PRE_SET_PRICE), GW_CHILD), text);
  }
  businesstest::ProgramFolderScope folder;
  ParentWindow parent;
};

TEST_F(PreOrderEntryTest, OpensManualWithTheRowHiddenAndTheConditionRadioGrowsIt) {
  CPreOrderSettingDlg dialog(EntryOrder(), &parent);
  const int result = Run(dialog, [&](HWND modal) {
    EXPECT_EQ(EntryText(modal), "预埋单");
    EXPECT_EQ(::SendMessage(FindControl(modal, IDC_PRE_SET_MANUAL), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_FALSE(::IsWindowVisible(FindControl(modal, IDC_PRE_SET_PRICE_TYPE)));
    EXPECT_FALSE(::IsWindowVisible(FindControl(modal, IDC_PRE_SET_USE_SERVER)));
    // The summary is built from contract, price, trade type and amount; 281.5 is shown with two
    // decimals as 281.50.
    EXPECT_EQ(EntryText(FindControl(modal, IDC_PRE_SET_SUMMARY)),
              "Au(T+D)按价格281.50" + GetTradeTypeName(EntryOrder().tradeType) + "2手");
    RECT window, ok;
    ::GetWindowRect(modal, &window);
    // Taken while the row is still hidden, as the base for the later position checks.
    ok = ClientRectOf(modal, IDOK);
    // the condition radio's press and double click show no row, its click does
    const LPARAM onCondition = (LPARAM)FindControl(modal, IDC_PRE_SET_ON_CONDITION);
    // All of these notices arrive with the radio's id, so the dialog has to look at the
    // notification code as well and act on the click alone.
    for (WORD notice : {BN_HILITE, BN_UNHILITE, BN_DOUBLECLICKED})
      ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(IDC_PRE_SET_ON_CONDITION, notice), onCondition);
    EXPECT_FALSE(::IsWindowVisible(FindControl(modal, IDC_PRE_SET_PRICE_TYPE)));
    Click(modal, IDC_PRE_SET_ON_CONDITION);
    EXPECT_TRUE(::IsWindowVisible(FindControl(modal, IDC_PRE_SET_PRICE_TYPE)));
    EXPECT_TRUE(::IsWindowVisible(FindControl(modal, IDC_PRE_SET_WHEN)));
    EXPECT_FALSE(::IsWindowVisible(FindControl(modal, IDC_PRE_SET_USE_SERVER))) << "left alone";
    RECT grown;
    ::GetWindowRect(modal, &grown);
    // The window's height and the OK button's position must move by the same kRowHeight, or the
    // buttons would be cut off or leave a gap.
    EXPECT_EQ(grown.bottom - grown.top, window.bottom - window.top + CPreOrderSettingDlg::kRowHeight);
    EXPECT_EQ(ClientRectOf(modal, IDOK).top, ok.top + CPreOrderSettingDlg::kRowHeight);
    EXPECT_EQ(EntryText(::GetWindow(FindControl(modal, IDC_PRE_SET_PRICE), GW_CHILD)), "280.00") << "the last price";
    Click(modal, IDC_PRE_SET_ON_CONDITION);  // already shown: nothing moves again
    EXPECT_EQ(ClientRectOf(modal, IDOK).top, ok.top + CPreOrderSettingDlg::kRowHeight);
    // Going back to manual takes the row away again, and OK returns to exactly where it started.
    Click(modal, IDC_PRE_SET_MANUAL);
    EXPECT_EQ(ClientRectOf(modal, IDOK).top, ok.top);
    Ok(modal);
  });
  EXPECT_EQ(result, IDOK);
  const std::vector<PreOrderInfo> stored = EntryStored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].kind, kPreOrderManual);
  EXPECT_EQ(stored[0].order.amount, 2);
  EXPECT_FALSE(stored[0].createText.empty());
}

// For kinds 8 and 9 the condition radio is disabled and the summary leaves out the price part,
// although the order still carries 281.5. The step never presses OK, so Run's cancel closes the
// dialog and nothing may be stored.
TEST_F(PreOrderEntryTest, DeliveryKindsOfferNoConditionAndShowNoPrice) {
  for (int kind : {8, 9}) {
    SCOPED_TRACE(kind);
    OrderParam order = EntryOrder(kind);
    CPreOrderSettingDlg dialog(order, &parent);
    Run(dialog, [&](HWND modal) {
      EXPECT_FALSE(::IsWindowEnabled(FindControl(modal, IDC_PRE_SET_ON_CONDITION)));
      EXPECT_EQ(EntryText(FindControl(modal, IDC_PRE_SET_SUMMARY)),
                "Au(T+D)" + GetTradeTypeName(order.tradeType) + "2手");
    });
  }
  EXPECT_TRUE(EntryStored().empty()) << "cancelled";
}

// The same choice is confirmed three times: tradable and answered No, tradable and answered Yes,
// and not tradable. Only the first leaves nothing behind.
TEST_F(PreOrderEntryTest, OnTheNextTradableStateAsksWhenTradableNow) {
  SetState("5");  // continuous trading: an opening order is tradable
  CPreOrderSettingDlg dialog(EntryOrder(), &parent);
  // The answer must be in place before the dialog runs, because the question comes up inside the
  // OK handling.
  MessageBoxStandIn::SetAnswer(IDNO);
  int result = Run(dialog, [&](HWND modal) {
    Click(modal, IDC_PRE_SET_ON_STATE);
    Ok(modal);
    EXPECT_TRUE(::IsWindow(modal)) << "No keeps the dialog open";
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当前合约处于可交易状态，下一次进入可交易状态才会发出！\n是否继续？");
  EXPECT_EQ(MessageBoxStandIn::LastCaption(), "提示");
  EXPECT_TRUE(EntryStored().empty());
  MessageBoxStandIn::SetAnswer(IDYES);
  CPreOrderSettingDlg again(EntryOrder(), &parent);
  result = Run(again, [&](HWND modal) {
    Click(modal, IDC_PRE_SET_ON_STATE);
    Ok(modal);
  });
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(EntryStored().size(), 1u);
  EXPECT_EQ(EntryStored()[0].kind, kPreOrderAutomatic);
  // The basis is the character '5', taken from the state text, not the number 5. A price condition
  // keeps a small number in the same field.
  EXPECT_EQ(EntryStored()[0].trigger.triggerBasis, '5') << "the state it was made in";
  // Not tradable now: no question.
  SetState("2");
  // Resets the count of boxes shown, so that the zero checked below proves this run asked nothing.
  MessageBoxStandIn::Reset();
  CPreOrderSettingDlg closed(EntryOrder(), &parent);
  result = Run(closed, [&](HWND modal) {
    Click(modal, IDC_PRE_SET_ON_STATE);
    Ok(modal);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(MessageBoxStandIn::Count(), 0);
  // The pre-order from the Yes run is still waiting, so this one makes two.
  EXPECT_EQ(EntryStored().size(), 2u);
}

TEST_F(PreOrderEntryTest, AConditionThatAlreadyHoldsIsRefused) {
  CPreOrderSettingDlg dialog(EntryOrder(), &parent);
  const int result = Run(dialog, [&](HWND modal) {
    Click(modal, IDC_PRE_SET_ON_CONDITION);
    TypePrice(modal, "270");  // last 280 >= 270 holds
    Ok(modal);
    EXPECT_TRUE(::IsWindow(modal));
    EXPECT_EQ(MessageBoxStandIn::LastText(), "当前合约已满足当前设置条件，不能添加本地条件预埋单！");
    EXPECT_TRUE(EntryStored().empty());
    // The refused dialog stays usable, so the price is corrected in place: 280 >= 290.5 is false,
    // and this time OK is accepted.
    TypePrice(modal, "290.5");
    Ok(modal);
  });
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(EntryStored().size(), 1u);
  const PreOrderInfo stored = EntryStored()[0];
  EXPECT_EQ(stored.kind, kPreOrderCondition);
  EXPECT_EQ(stored.trigger.triggerBasis, 1);
  // Comparison 1 is "at or above", as the two attempts show: with the last price at 280, a trigger
  // of 270 was refused and 290.5 accepted.
  EXPECT_EQ(stored.trigger.comparison, 1);
  EXPECT_DOUBLE_EQ(stored.trigger.triggerPrice, 290.5);
  // End to end: a quote crossing the trigger makes the manager fire it.
  QuoteRecord quote;
  quote.key = InstKey("Au(T+D)");
  // Fills the record from the cache by its key, so only the last price differs from the quote
  // already known.
  ASSERT_TRUE(CQuoteCache::Instance().FindQuote(quote));
  // 291 >= 290.5, so the stored condition now holds.
  quote.SetField(QuoteRecord::kLast, 291);
  // The quote is handed to the manager directly; the cache keeps its last price of 280.
  CPreOrderMgr::Instance().HandleRevQuotation(quote);
  // Collected again, because the copy in `stored` was taken before the quote and still has the old
  // state.
  EXPECT_NE(EntryStored()[0].state, kPreOrderWaiting) << "taken for sending";
}

// Here the price type decides the side: the latest buy price goes with buying, the latest sell
// price with selling. Price edit, summary and order side have to change together.
TEST_F(PreOrderEntryTest, QuotedPriceDialogFlipsTheSideWithThePriceType) {
  ExtQuoteRecord prices;
  prices.key = InstKey("Au(T+D)");
  prices.askPrice = 281.2;
  prices.bidPrice = 280.8;
  // The prices must be in the cache before the dialog opens, as it fills its price edit from them:
  // 280.80 when buying, 281.20 when selling.
  CQuoteCache::Instance().UpdateExtQuote(prices);
  OrderParam order = EntryOrder(3, 4);
  // The order comes in selling, to show that the dialog sets the side itself instead of keeping
  // the caller's.
  order.tradeType.bs = 2;
  CQuotePreOrderSettingDlg dialog(order, &parent);
  const int result = Run(dialog, [&](HWND modal) {
    EXPECT_EQ(dialog.GetOrder().tradeType.bs, 1) << "opens buying";
    // CB_SETCURSEL does not notify the parent, so the test sends CBN_SELCHANGE itself after
    // changing the entry; without it the side would not flip.
    HWND combo = FindControl(modal, IDC_PRE_SET_PRICE_TYPE);
    EXPECT_EQ(EntryText(::GetWindow(FindControl(modal, IDC_PRE_SET_PRICE), GW_CHILD)), "280.80");
    const std::string buying = EntryText(FindControl(modal, IDC_PRE_SET_SUMMARY));
    EXPECT_TRUE(::IsWindowVisible(FindControl(modal, IDC_PRE_SET_USE_SERVER)));
    // The other entry: the latest sell price, selling.
    const int current = int(::SendMessage(combo, CB_GETCURSEL, 0, 0));
    ::SendMessage(combo, CB_SETCURSEL, current == 0 ? 1 : 0, 0);
    ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(IDC_PRE_SET_PRICE_TYPE, CBN_SELCHANGE), LPARAM(combo));
    EXPECT_EQ(dialog.GetOrder().tradeType.bs, 2);
    EXPECT_EQ(EntryText(::GetWindow(FindControl(modal, IDC_PRE_SET_PRICE), GW_CHILD)), "281.20");
    EXPECT_NE(EntryText(FindControl(modal, IDC_PRE_SET_SUMMARY)), buying);
    TypePrice(modal, "281.5");  // 281.2 >= 281.5 does not hold yet
    Ok(modal);
  });
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(EntryStored().size(), 1u);
  EXPECT_EQ(EntryStored()[0].kind, kPreOrderExtCondition);
  // The trigger watches the quoted sell price, the type chosen in the combo, and not the last
  // price.
  EXPECT_EQ(EntryStored()[0].trigger.triggerBasis, ExtQuoteRecord::kAskPriceType);
  EXPECT_EQ(EntryStored()[0].order.tradeType.bs, 2);
}

// The server's conditional order: a 4074 add with the order price as the
// price of type 9 and a plain trigger value; nothing is kept locally.
class QuotePreOrderServerTest : public businesstest::ServerTest {
 protected:
  void SetUp() override {
    businesstest::ServerTest::SetUp();
    // A skip or fatal failure in the base set-up only returns from that function, so it has to be
    // checked here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    panelstest::ResetOptions();
    tablefill::ResetTables();
    CPreOrderMgr::Instance().ClearPreOrders();
    tablefill::AddInst("Au(T+D)", 1, 0.01, 0, 0, 1000);
  }
  void TearDown() override {
    platform::test::SetModalHandler(nullptr);
    CPreOrderMgr::Instance().ClearPreOrders();
    tablefill::ResetTables();
    MessageBoxStandIn::Reset();
  }
  ParentWindow parent;
};

TEST_F(QuotePreOrderServerTest, UseServerSendsA4074AddAndKeepsNothingLocally) {
  OrderParam order = EntryOrder(3, 2);
  order.price = 1281.5;
  // The first answer carries an error code and must leave the dialog open; the second has none and
  // must close it. Each gets a new dialog.
  for (const char* answer : {"@code=HJ0001\nrsp_msg=条件单已满\n", "rsp_msg=ok\n"}) {
    SCOPED_TRACE(answer);
    server.Answer("4074", answer);
    CQuotePreOrderSettingDlg dialog(order, &parent);
    bool stillOpen = false;
    platform::test::SetModalHandler([&](HWND modal) {
      ::SendMessage(FindControl(modal, IDC_PRE_SET_USE_SERVER), BM_CLICK, 0, 0);
      ::SetWindowText(::GetWindow(FindControl(modal, IDC_PRE_SET_PRICE), GW_CHILD), "1290");
      ::SendMessage(modal, WM_COMMAND, IDOK, 0);
      // Read before the cancel is posted, which would close the dialog in either case. Visibility
      // is checked too, since a dialog that has ended can still have its window for a moment.
      stillOpen = ::IsWindow(modal) && ::IsWindowVisible(modal);
      if (::IsWindow(modal)) ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    });
    dialog.DoModal();
    EXPECT_EQ(stillOpen, std::string(answer).find("HJ0001") != std::string::npos);
  }
  EXPECT_EQ(MessageBoxStandIn::LastText(), "添加服务器条件单成功！");
  const std::vector<std::string> sent = server.Requests("4074");
  // The refused attempt reached the server as well, so there are two requests; the accepted one is
  // the second.
  ASSERT_EQ(sent.size(), 2u);
  // The two prices must not be mixed up: 1281.5 is the order's own price, 1290 the trigger typed
  // in. The order price pair has no closing mark, so 1281.50 would match too, while the trigger
  // must have exactly two decimals.
  for (const char* pair : {"#oper_flag=2#", "#delegate_type=0#", "#entr_price_type=9#", "#entr_price=1281.5",
                           "#trigger_value=1290.00#", "#trigger_condition=0#", "#prod_code=Au(T+D)#"})
    EXPECT_NE(sent[1].find(pair), std::string::npos) << pair << " in " << sent[1];
  EXPECT_TRUE(EntryStored().empty());
}

// The quote-driven board's pre-order button: the server's conditional order
// buys at the quoted buy price or, switched to the latest sell price,
// sells at the quoted sell price, with the market's order code of that side.
TEST_F(QuotePreOrderServerTest, TheBoardsConditionalOrderGoesAtThePriceOfItsSide) {
  tablefill::AddInst("Au100g", kQuoteDrivenMarketKind, 0.01);
  QuotePriceRecord prices;
  prices.key = InstKey("Au100g");
  prices.bidPrice = 599.01;  // the customer buys here
  prices.askPrice = 598.59;  // and sells here
  // Published before the board is created, so that the board and its dialog find both quoted
  // prices.
  PublishQuotedPrice(prices);
  server.Answer("4074", "rsp_msg=ok\n");
  CTradeBlockDlg board(InstKey("Au100g"), &parent, true);
  ASSERT_TRUE(board.Create(IDD_TRADE_BLOCK, &parent));
  ::SetWindowText(::GetWindow(FindControl(board.m_hWnd, IDC_BLOCK_AMOUNT), GW_CHILD), "3");
  // One row for each side with the order code and price the request must carry: buying 4110 at
  // 599.01, selling 4112 at 598.59.
  const struct {
    bool sell;
    const char* code;
    const char* price;
  } sides[] = {{false, "4110", "599.01"}, {true, "4112", "598.59"}};
  for (const auto& side : sides) {
    SCOPED_TRACE(side.code);
    // The checks inside the handler run only if a dialog appears. This flag makes the test fail,
    // not pass silently, when the button opens none.
    bool opened = false;
    platform::test::SetModalHandler([&](HWND modal) {
      opened = true;
      HWND combo = FindControl(modal, IDC_PRE_SET_PRICE_TYPE);
      const auto typeAt = [&](LRESULT index) { return int(::SendMessage(combo, CB_GETITEMDATA, index, 0)); };
      // Checked on both rounds: each press of the button opens a new dialog, which starts at the
      // buy price whatever was chosen before.
      EXPECT_EQ(typeAt(::SendMessage(combo, CB_GETCURSEL, 0, 0)), ExtQuoteRecord::kBidPriceType)
          << "the latest buy price chosen";
      if (side.sell) {
        // The sell entry is found by its item data, so the test does not depend on the order of
        // the entries.
        for (LRESULT i = 0; i < ::SendMessage(combo, CB_GETCOUNT, 0, 0); ++i)
          if (typeAt(i) == ExtQuoteRecord::kAskPriceType) ::SendMessage(combo, CB_SETCURSEL, i, 0);
        ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(IDC_PRE_SET_PRICE_TYPE, CBN_SELCHANGE), LPARAM(combo));
      }
      ::SendMessage(FindControl(modal, IDC_PRE_SET_USE_SERVER), BM_CLICK, 0, 0);
      ::SendMessage(modal, WM_COMMAND, IDOK, 0);
      if (::IsWindow(modal)) ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    });
    ::SendMessage(board.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BLOCK_SWITCH, BN_CLICKED), 0);
    ASSERT_TRUE(opened);
    const std::vector<std::string> sent = server.Requests("4074");
    ASSERT_FALSE(sent.empty()) << MessageBoxStandIn::LastText();
    // The log grows by one request a round, so the last entry belongs to the side being tested.
    for (const std::string& pair : {std::string("#exch_type=") + side.code + "#",
                                    std::string("#entr_price=") + side.price, std::string("#entr_amount=3#")})
      EXPECT_NE(sent.back().find(pair), std::string::npos) << pair << " in " << sent.back();
  }
  EXPECT_EQ(server.Requests("4074").size(), 2u);
  // The board is modeless and stays open through both rounds, so it is closed here, while its
  // parent window still exists.
  board.DestroyWindow();
}

}  // namespace
