// The local pre-order list over the pre-order manager: the state filters,
// the manager's change notifications, deleting, sending at once and the
// trigger price modification of a stop order with its pair frozen.
#include <gtest/gtest.h>

#include <cstring>

#include "client/business/CodeTexts.h"
#include "client/business/PreOrderMgr.h"
#include "client/business/tests/fill.h"
#include "client/business/tests/support.h"
#include "client/controls/SchemeLink.h"
#include "client/controls/tests/support.h"
#include "client/foundation/ConfigMgr.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/PreOrderFlowDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using panelstest::Cell;
using platform::test::FindControl;

// Builds pre-orders, puts them into the process-wide manager and checks what a real list window
// makes of them. The fixture starts each test with an emptied manager, one quoted instrument and a
// shown panel, and undoes this afterwards. A test changes the manager, lets the panel hear of it
// through a posted or directly sent notification, then reads rows, cell texts and message boxes
// back. Rows are addressed by position, newest order first, so the order of the Add calls decides
// which row number a later step must use.
PreOrderInfo Manual(int amount) {
  PreOrderInfo order;
  order.kind = kPreOrderManual;
  order.order.key = InstKey("Au(T+D)");
  order.order.tradeType.Set(1, 3);
  order.order.price = 280;
  order.order.amount = amount;
  order.order.orderCmd = "0";
  return order;
}

// A stop loss protecting a long position: a sale when the last price falls
// to the trigger.
PreOrderInfo StopLoss(double trigger, const char* pair) {
  // Starts from the one-lot manual order and replaces just the kind, the side and the trigger, so
  // the key, the price 280 and the amount 1 stay those of Manual.
  PreOrderInfo order = Manual(1);
  order.kind = kPreOrderStopLoss;
  order.order.tradeType.Set(2, 4);
  order.trigger.triggerBasis = 1;
  order.trigger.comparison = 2;
  order.trigger.triggerPrice = trigger;
  order.trigger.orderPriceType = 2;
  order.trigger.positionIsLong = 1;
  // The count leaves the field's last byte alone. A short text such as "M1" is padded with zeros
  // by strncpy, a longer one is cut.
  std::strncpy(order.trigger.matchNoText, pair, sizeof order.trigger.matchNoText - 1);
  return order;
}

class PreOrderListTest : public ::testing::Test {
 protected:
  // Tables, quotes and pre-orders live in singletons that outlast a test, so they are emptied here
  // before the panel is created and again in TearDown. The confirmation is switched off, and a
  // test that wants it turns it on itself.
  void SetUp() override {
    panelstest::ResetOptions();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    CPreOrderMgr::Instance().ClearPreOrders();
    CConfigMgr::Instance().m_PreOrderConfirm = false;
    // The trigger checks further down depend on the last price 280: 275 passes for the stop loss,
    // 280 and 281 do not.
    panelstest::AddInstWithQuote("Au(T+D)", 280, 279.9, 280.1, 250, 310);
    ASSERT_TRUE(panel.Create(IDD_PRE_ORDER_FLOW, &parent));
    panel.MoveWindow(0, 0, 700, 200);
    panel.ShowWindow(SW_SHOW);
  }
  // The modal handler goes first because a test's handler captures that test's locals by
  // reference, and they are gone by now.
  void TearDown() override {
    platform::test::SetModalHandler(nullptr);
    panel.DestroyWindow();
    CPreOrderMgr::Instance().ClearPreOrders();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    MessageBoxStandIn::Reset();
  }
  // Returns the manager's id, which the tests compare with RowId. Without the pump the posted
  // change would still be queued and the new row missing.
  int Add(const PreOrderInfo& order) {
    const int id = CPreOrderMgr::Instance().AddPreOrder(order);
    platform::test::Pump();  // the manager posts its change
    return id;
  }
  // Hands the panel a notification synchronously, so the rows can be read on the next line. The
  // codes used below are 1 after a state change, 2 after a new trigger price, 3 after a removal
  // and 4 after a reload.
  void Changed(int id, int change) { ::SendMessage(panel.m_hWnd, kMsgPreOrderChanged, WPARAM(id), change); }
  // Reads the ids from the top row down, so one comparison checks both which orders are listed and
  // their order.
  std::vector<int> Ids() {
    std::vector<int> ids;
    for (int row = 0; row < panel.GetList().GetItemCount(); ++row) ids.push_back(panel.RowId(row));
    return ids;
  }
  void Select(std::initializer_list<int> rows) { panelstest::SelectRows(panel.GetList(), rows); }
  // Asks the manager, not the list, so the answer doesn't depend on the filter. -1 means that the
  // manager has no such order.
  int State(int id) {
    PreOrderInfo order;
    return CPreOrderMgr::Instance().FindPreOrder(order, id) ? order.state : -1;
  }
  // The members are built in this order and destroyed in reverse: the panel takes the parent's
  // address, so the parent must be declared before it.
  businesstest::ProgramFolderScope folder;
  ParentWindow parent;
  CPreOrderFlowDlg panel{&parent};
};

TEST_F(PreOrderListTest, FiltersAndChangeNotificationsKeepTheRows) {
  const int a = Add(Manual(1));
  const int b = Add(Manual(2));
  const int c = Add(Manual(3));
  EXPECT_EQ(Ids(), (std::vector<int>{c, b, a})) << "new orders on top";
  EXPECT_EQ(Cell(panel.GetList(), 0, "hand"), "3");
  EXPECT_EQ(Cell(panel.GetList(), 0, "State"), "未发送");
  // Sent: gone from "未发送", red under "全部".
  CPreOrderMgr::Instance().SetPreOrderState(b, kPreOrderSent);
  Changed(b, 1);
  // The list starts under the filter for unsent orders, so b drops out while c and a keep their
  // places.
  EXPECT_EQ(Ids(), (std::vector<int>{c, a}));
  ::SendMessage(panel.m_hWnd, kIdFilterAll, 0, 0);
  // b comes back between c and a, at its place by age and not at the end.
  EXPECT_EQ(Ids(), (std::vector<int>{c, b, a}));
  const int state = panel.GetList().FindColumnById("State");
  // Row 1 is b. The pointer is asserted because the next line reads through it; c in row 0 is
  // still unsent and stays black.
  ASSERT_NE(panel.GetList().FindCellColor(1, state), nullptr);
  EXPECT_EQ(panel.GetList().FindCellColor(1, state)->text, RGB(255, 0, 0));
  EXPECT_EQ(panel.GetList().FindCellColor(0, state)->text, RGB(0, 0, 0));
  ::SendMessage(panel.m_hWnd, kIdFilterSent, 0, 0);
  EXPECT_EQ(Ids(), (std::vector<int>{b}));
  ::SendMessage(panel.m_hWnd, kIdFilterAll, 0, 0);
  // Trigger, quantity, deletion and reload.
  const int stop = Add(StopLoss(270, "M1"));
  EXPECT_EQ(Ids().front(), stop);
  CPreOrderMgr::Instance().ModifyTriggerPrice(stop, 271);
  Changed(stop, 2);
  // The cell holds a whole condition text, so just the new number is looked for in it.
  EXPECT_NE(Cell(panel.GetList(), 0, "TriCondition").find("271"), std::string::npos)
      << Cell(panel.GetList(), 0, "TriCondition");
  CPreOrderMgr::Instance().RemovePreOrder(a);
  Changed(a, 3);
  EXPECT_EQ(Ids(), (std::vector<int>{stop, c, b}));
  CPreOrderMgr::Instance().ClearPreOrders();
  // A reload concerns no single order, so the id passed is 0.
  Changed(0, 4);
  EXPECT_TRUE(Ids().empty());
}

TEST_F(PreOrderListTest, TheFilterBarTakesTheSchemeFontAtOnceAndOnEveryFontChange) {
  HFONT font = SchemeFont("System");
  ASSERT_NE(font, nullptr);
  HWND unsent = FindControl(panel.m_hWnd, kIdFilterUnsent);
  ASSERT_NE(unsent, nullptr);
  // The font must be there straight after creation, with no font change message sent yet.
  EXPECT_EQ(HFONT(::SendMessage(unsent, WM_GETFONT, 0, 0)), font);
  ::SendMessage(unsent, WM_SETFONT, 0, FALSE);
  ::SendMessage(::GetParent(unsent), kMsgFontsChanged, 0, 0);
  // The button's font was taken away above and the message sent to its parent, the filter bar. The
  // bar has to hand the font on to its buttons, the untouched one and the emptied one alike.
  EXPECT_EQ(HFONT(::SendMessage(FindControl(panel.m_hWnd, kIdFilterAll), WM_GETFONT, 0, 0)), font);
  EXPECT_EQ(HFONT(::SendMessage(unsent, WM_GETFONT, 0, 0)), font);
}

TEST_F(PreOrderListTest, DeleteAsksThenRemovesEverySelectedOrder) {
  std::vector<int> ids;
  // Row and index run against each other: ids[3], the order of 4 lots, is in row 0 and ids[0] in
  // row 3.
  for (int i = 1; i <= 4; ++i) ids.push_back(Add(Manual(i)));
  // With nothing selected the call ends in this notice instead of the question.
  panel.DeleteSelection();
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当前没有选中项！");
  Select({0, 1, 3});
  MessageBoxStandIn::SetAnswer(IDNO);
  panel.DeleteSelection();
  // The answer No leaves all four orders in place.
  EXPECT_EQ(Ids().size(), 4u);
  MessageBoxStandIn::SetAnswer(IDYES);
  // 删除's drawn press, release and double click delete nothing, its click does
  const LPARAM button = (LPARAM)FindControl(panel.m_hWnd, kIdPreOrderDelete);
  // The handle travels as the lParam of WM_COMMAND, as a real button sends it. Zero would mean
  // that the control was not found.
  ASSERT_NE(button, 0);
  for (WORD notice : {BN_HILITE, BN_UNHILITE, BN_DOUBLECLICKED, BN_CLICKED})
    panel.SendMessage(WM_COMMAND, MAKEWPARAM(kIdPreOrderDelete, notice), button);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "确认删除所选预埋单？");
  // Row 2, which held ids[1], was left out of the selection. Its survival also shows that the four
  // notices caused one deletion: the row left over is selected afterwards, so a second deletion
  // would have had it as its target.
  EXPECT_EQ(Ids(), (std::vector<int>{ids[1]}));  // rows 0, 1 and 3 were the 4th, 3rd and 1st
  EXPECT_EQ(State(ids[3]), -1);
  EXPECT_EQ(State(ids[0]), -1);
  EXPECT_TRUE(panel.GetList().GetItemState(0, LVIS_SELECTED) & LVIS_SELECTED);
}

TEST_F(PreOrderListTest, SendNowTakesOnlyAWaitingOrder) {
  const int id = Add(Manual(2));
  // -1 stands for no row.
  panel.SendSelection(-1);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当前没有选中项！");
  CConfigMgr::Instance().m_PreOrderConfirm = true;
  panelstest::DialogAnswers answers({panelstest::DialogAnswers::kCancel});
  panel.SendSelection(0);
  EXPECT_EQ(State(id), kPreOrderWaiting) << "a cancelled confirmation sends nothing";
  ASSERT_EQ(answers.bodies.size(), 1u);
  // The confirmation text is composed from the order itself: instrument, trade type, lots, and the
  // price 280 with two decimals.
  EXPECT_EQ(answers.bodies[0], "下单: Au(T+D) " + GetTradeTypeName(Manual(2).order.tradeType) + " 2手 价格: 280.00");
  CConfigMgr::Instance().m_PreOrderConfirm = false;
  panel.SendSelection(0);
  // Which state follows is left open here; what counts is that the order no longer waits.
  EXPECT_NE(State(id), kPreOrderWaiting) << "taken for sending";
  // Clears the recorded text, so that the refusal read below can come from the second send alone.
  MessageBoxStandIn::Reset();
  panel.SendSelection(0);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当前项不处于未发送状态!");
}

// A record whose sending was in flight at the last exit and that the day's
// orders show never placed is sent again; a failed send's record is not.
TEST_F(PreOrderListTest, SendNowTakesAnOrderTheSettlementFoundNeverPlaced) {
  const int failed = Add(Manual(1));
  CPreOrderMgr::Instance().SetPreOrderState(failed, kPreOrderSendFailed);
  const int unknown = Add(Manual(2));
  CPreOrderMgr::Instance().SetPreOrderState(unknown, kPreOrderOutcomeUnknown);
  ::SendMessage(panel.m_hWnd, kIdFilterAll, 0, 0);
  // Neither order is waiting, so the list was switched to all orders first; SendSelection needs a
  // row number.
  ASSERT_EQ(Ids(), (std::vector<int>{unknown, failed}));
  EXPECT_EQ(Cell(panel.GetList(), 0, "State"), "发送结果未知");
  // While the outcome is unknown the order might have been placed already, so a second send is
  // refused.
  panel.SendSelection(0);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当前项不处于未发送状态!");
  // The empty list says that the day's orders hold none of ours. The result 1 counts the unknown
  // order; the failed one is not part of the settlement.
  ASSERT_EQ(CPreOrderMgr::Instance().SettleUnknownPreOrders({}), 1);
  MessageBoxStandIn::Reset();
  panel.SendSelection(1);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当前项不处于未发送状态!");
  EXPECT_EQ(State(failed), kPreOrderSendFailed);
  CConfigMgr::Instance().m_PreOrderConfirm = false;
  MessageBoxStandIn::Reset();
  panel.SendSelection(0);
  // The missing refusal is what shows that the order was taken this time. The state alone would
  // not tell, since the send fails without a server.
  EXPECT_NE(MessageBoxStandIn::LastText(), "当前项不处于未发送状态!");
  EXPECT_EQ(State(unknown), kPreOrderSendFailed) << "sent at once by hand, with no server here to take it";
}

TEST_F(PreOrderListTest, ATriggerPriceMovesOnlyTheRightWayWithThePairFrozen) {
  const int manual = Add(Manual(1));
  const int stop = Add(StopLoss(270, "M7"));
  // Both rows are selected, the stop order in row 0 and the manual one in row 1.
  Select({0, 1});
  panel.ModifySelection();
  EXPECT_EQ(MessageBoxStandIn::LastText(), "改单仅支持选中一个，当前选中过多！");
  Select({panel.GetList().GetItemCount() - 1});
  // Guards the next step: the refusal is about the order's kind, so the selected last row must
  // really be the manual order.
  ASSERT_EQ(panel.RowId(panel.GetList().GetItemCount() - 1), manual);
  panel.ModifySelection();
  EXPECT_EQ(MessageBoxStandIn::LastText(), "只支持止盈止损单修改!");
  // The sale of a long position's stop loss fires below the last price.
  PreOrderInfo order;
  ASSERT_TRUE(CPreOrderMgr::Instance().FindPreOrder(order, stop));
  EXPECT_EQ(CheckNewTriggerPrice(order, 0), "修改价格必须大于0");
  // The refusal names the price that the trigger is compared with, here the one for triggerBasis
  // 1.
  const std::string below = "修改价格必须小于" + GetCompareTypeText(1);
  // Equality is refused too: at a last price of 280 a new trigger of 280 is not below it.
  EXPECT_EQ(CheckNewTriggerPrice(order, 280), below);
  EXPECT_EQ(CheckNewTriggerPrice(order, 281), below);
  PreOrderInfo profit = order;  // the take profit of the same sale fires above
  profit.kind = kPreOrderTakeProfit;
  // The same sale with the other kind turns the comparison round: 275 lies below 280 and is
  // refused, 290 passes.
  EXPECT_EQ(CheckNewTriggerPrice(profit, 275), "修改价格必须大于" + GetCompareTypeText(1));
  EXPECT_EQ(CheckNewTriggerPrice(profit, 290), "");
  EXPECT_EQ(CheckNewTriggerPrice(order, 275), "");
  // Through the dialog: frozen while it runs, unfrozen after, the new
  // price stored only when it differs.
  for (const char* typed : {"270", "275"}) {
    SCOPED_TRACE(typed);
    int frozen = -1;
    platform::test::SetModalHandler([&](HWND modal) {
      // Read while the dialog is open, the one moment at which the freeze can be seen.
      frozen = State(stop);
      // The text goes into the first child window of the price control, its edit field.
      HWND edit = ::GetWindow(platform::test::FindControl(modal, IDC_PRE_MODIFY_PRICE), GW_CHILD);
      ::SetWindowText(edit, typed);
      ::PostMessage(modal, WM_COMMAND, IDOK, 0);
    });
    MessageBoxStandIn::SetAnswer(IDYES);
    Select({0});
    panel.ModifySelection();
    EXPECT_EQ(frozen, kPreOrderFrozen);
    EXPECT_EQ(State(stop), kPreOrderWaiting);
  }
  // Fetched again, because the order read earlier still holds the trigger price 270.
  ASSERT_TRUE(CPreOrderMgr::Instance().FindPreOrder(order, stop));
  EXPECT_DOUBLE_EQ(order.trigger.triggerPrice, 275);
}

TEST_F(PreOrderListTest, TheButtonPageStacksBesideTheListAndKeepsTabFromSend) {
  // Gives a window's rectangle in the panel's client coordinates, so that the expected numbers
  // don't depend on where the parent stands on the screen.
  auto placed = [this](CWnd& window) {
    CRect rect;
    window.GetWindowRect(&rect);
    panel.ScreenToClient(&rect);
    return rect;
  };
  CWnd& remove = *panel.GetDlgItem(kIdPreOrderDelete);
  CWnd& send = *panel.GetDlgItem(kIdPreOrderSend);
  EXPECT_FALSE(panel.IsButtonPageShown());
  EXPECT_FALSE(remove.IsWindowVisible());
  EXPECT_FALSE(send.IsWindowVisible());
  // Hidden, Tab from "立即发送" is the dialog's own.
  ::SetFocus(send.m_hWnd);
  KeyTranslated(parent.m_hWnd, VK_TAB);
  EXPECT_NE(::GetFocus(), remove.m_hWnd);
  // The odd height shows where the spare pixel goes: 201 halves to 100, so the upper button gets
  // 100 pixels and the lower one 101.
  panel.MoveWindow(0, 0, 700, 201);
  panel.ShowButtonPage(true);
  platform::test::Pump();
  EXPECT_TRUE(remove.IsWindowVisible());
  EXPECT_TRUE(send.IsWindowVisible());
  EXPECT_FALSE(panel.GetDlgItem(kIdPreOrderModify)->IsWindowVisible());
  EXPECT_EQ(placed(remove), CRect(650, 0, 700, 100));
  EXPECT_EQ(placed(send), CRect(650, 100, 700, 201));
  CRect list = placed(panel.GetList());
  // The page takes the right 50 of 700 pixels and a gap of 2 stays before it: 700 - 50 - 2 = 648.
  EXPECT_EQ(list.right, 648);
  // With a horizontal scroll bar the list itself reaches the bottom edge; without one the filter
  // bar fills the strip beneath it.
  if (panel.GetList().GetStyle() & WS_HSCROLL) {
    EXPECT_EQ(list.bottom, 201);
  } else {
    EXPECT_EQ(placed(panel.FilterBar()), CRect(0, list.bottom, 648, 201));
  }
  // Tab from "立即发送" goes to the top of the page, not out of it.
  ::SetFocus(send.m_hWnd);
  KeyTranslated(parent.m_hWnd, VK_TAB);
  EXPECT_EQ(::GetFocus(), remove.m_hWnd);
  // A resize keeps the page; hiding gives the list the width back.
  panel.MoveWindow(0, 0, 500, 160);
  platform::test::Pump();
  // The same rule at the new size: 500 - 50 = 450 for the left edge, 160 / 2 = 80 for the top.
  EXPECT_EQ(placed(send), CRect(450, 80, 500, 160));
  panel.ShowButtonPage(false);
  platform::test::Pump();
  EXPECT_FALSE(send.IsWindowVisible());
  // The gap goes together with the page, so the list ends at the full 500.
  EXPECT_EQ(placed(panel.GetList()).right, 500);
}

}  // namespace
