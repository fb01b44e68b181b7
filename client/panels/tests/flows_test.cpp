// The order flow and the match flows over the local order book: rows added
// on top with their deals below, blinking after matches, the filter views,
// cancelling and modifying with their questions, and the deal detail.
#include <gtest/gtest.h>

#include "client/business/CodeTableMgr.h"
#include "client/business/OrderHandler.h"
#include "client/business/tests/fill.h"
#include "client/business/tests/support.h"
#include "client/controls/SchemeLink.h"
#include "client/controls/tests/support.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/TipsStore.h"
#include "client/panels/EntryFlowDlg.h"
#include "client/panels/MatchFlowDlg.h"
#include "client/panels/PanelsResource.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using panelstest::Cell;
using panelstest::DialogAnswers;
using panelstest::OrderRecorder;
using panelstest::SelectRows;

OrderRecord Order(const std::string& local, const std::string& orderNo, const std::string& status, int amount = 5,
                  int remain = 5) {
  OrderRecord order;
  order.key = InstKey("Au(T+D)");
  order.tradeType.Set(1, 3);
  order.price = 100.5;
  order.amount = amount;
  order.remainAmount = remain;
  order.orderCmd = "0";
  order.localOrderNo = local;
  order.orderNo = orderNo;
  order.status = status;
  order.applyTime = "093005";
  return order;
}

MatchRecord Match(const std::string& local, const std::string& orderNo, const std::string& matchNo, int amount,
                  int kind = 3) {
  MatchRecord match;
  match.key = InstKey("Au(T+D)");
  match.tradeType.Set(1, kind);
  match.price = 100.5;
  match.amount = amount;
  match.localOrderNo = local;
  match.orderNo = orderNo;
  match.matchNo = matchNo;
  match.matchTime = "093010";
  return match;
}

void Cancel(const std::string& local, const std::string& orderNo) {
  OrderCancelRecord cancel;
  cancel.key = InstKey("Au(T+D)");
  cancel.localOrderNo = local;
  cancel.orderNo = orderNo;
  cancel.status = "d";
  COrderHandler::Instance().CancelOrder(cancel);
}

class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panelstest::ResetOptions();
    tablefill::ResetTables();
    COrderHandler::Instance().Clear();
    CQuoteCache::Instance().Clear();
    panelstest::AddInstWithQuote("Au(T+D)", 100, 99.9, 100.1, 90, 110);
    MessageBoxStandIn::SetAnswer(IDYES);
    ASSERT_TRUE(flow.Create(IDD_ENTRY_FLOW, &parent));
    flow.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    flow.DestroyWindow();
    COrderHandler::Instance().Clear();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
  }
  CMulLanListCtl& list() { return flow.List(); }
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int row = 0; row < list().GetItemCount(); ++row) {
      const FlowRowData* data = FlowData(list(), row);
      keys.push_back((data->is_deal ? "  " : "") + data->local_order_no);
    }
    return keys;
  }
  void Select(std::initializer_list<int> rows) { SelectRows(list(), rows); }
  // A click into the first column of a tree row, as the user opens or
  // closes its box; quick clicks go to places apart, so that they make no
  // double click.
  void ClickFirstColumn(int row, int x) {
    CRect rect;
    ASSERT_TRUE(list().GetItemRect(row, &rect, LVIR_BOUNDS));
    platform::test::Click(list().m_hWnd, x, rect.CenterPoint().y);
    platform::test::Pump();
  }
  businesstest::ProgramFolderScope folder;
  ParentWindow parent;
  CEntryFlowDlg flow{&parent};
};

TEST_F(FlowTest, NewOrdersGoOnTopWithTheirDealsBelowOnce) {
  COrderHandler& book = COrderHandler::Instance();
  book.AddOrUpdateOrder(Order("L1", "E1", "o"));
  book.AddOrUpdateOrder(Order("L2", "E2", "o"));
  EXPECT_EQ(Keys(), (std::vector<std::string>{"L2", "L1"}));
  EXPECT_EQ(Cell(list(), 0, "instID"), "Au(T+D)");
  EXPECT_EQ(Cell(list(), 0, "applyTime"), "09:30:05");
  EXPECT_EQ(Cell(list(), 0, "amount"), "5");
  // A partial match: the order is updated, the deal goes under it, once.
  book.AddOrUpdateOrder(Order("L1", "E1", "p", 5, 3));
  book.AddMatch(Match("L1", "E1", "M1", 2));
  ::SendMessage(flow.m_hWnd, kMsgMatchAdded, WPARAM(&static_cast<const MatchRecord&>(Match("L1", "E1", "M1", 2))), 0);
  book.AddMatch(Match("L1", "E1", "M2", 1));
  EXPECT_EQ(Keys(), (std::vector<std::string>{"L2", "L1", "  L1", "  L1"}));
  EXPECT_EQ(Cell(list(), 2, "matchNo"), "M2");  // the newest deal first
  EXPECT_EQ(Cell(list(), 3, "matchNo"), "M1");
  EXPECT_EQ(Cell(list(), 1, "remainAmount"), "3");
  EXPECT_TRUE(flow.IsBlinking("L1"));
  // The deals are the order's child rows, the newest first.
  const RowNode* node = list().FindNode(1);
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->children.size(), 2u);
  EXPECT_EQ(reinterpret_cast<const FlowRowData*>(node->children.front()->itemData)->match_no, "M2");
  EXPECT_EQ(list().FindNode(2), node->children.front());
  // A deal of an order that is not listed adds nothing.
  book.AddMatch(Match("L9", "E9", "M9", 1));
  EXPECT_EQ(list().GetItemCount(), 4);
  // A click on the order's first column closes its box, a deal then waits
  // inside, and the next click shows them all again.
  ClickFirstColumn(1, 4);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"L2", "L1"}));
  book.AddMatch(Match("L1", "E1", "M3", 1));
  EXPECT_EQ(list().GetItemCount(), 2);
  ClickFirstColumn(1, 40);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"L2", "L1", "  L1", "  L1", "  L1"}));
  EXPECT_EQ(Cell(list(), 2, "matchNo"), "M3");
  // A refresh lists the same orders and deals from the book.
  flow.Refresh();
  EXPECT_EQ(Keys(), (std::vector<std::string>{"L2", "L1", "  L1", "  L1", "  L1"}));
  EXPECT_FALSE(flow.IsBlinking("L1"));
  // The system initialisation empties the list.
  ::SendMessage(flow.m_hWnd, kMsgSystemInit, 1, 0);
  EXPECT_EQ(list().GetItemCount(), 0);
}

TEST_F(FlowTest, MatchedOrdersBlinkForTheirTimeAndThenLeaveTheValidView) {
  CConfigMgr& config = CConfigMgr::Instance();
  COrderHandler& book = COrderHandler::Instance();
  config.m_AllMatchTime = 1;
  book.AddOrUpdateOrder(Order("L1", "E1", "o"));
  book.AddOrUpdateOrder(Order("L1", "E1", "c", 5, 0));
  ASSERT_EQ(flow.FindOrderRow("L1"), 0);
  flow.BlinkTick();
  EXPECT_EQ(panelstest::RowTextColor(list(), 0), SchemeColor("clrBrisk"));
  flow.BlinkTick();
  EXPECT_EQ(panelstest::RowTextColor(list(), 0), SchemeColor("clrText"));
  platform::test::PumpFor(1100);
  flow.BlinkTick();
  EXPECT_EQ(flow.FindOrderRow("L1"), -1);

  // Partly matched: -1 never blinks, 0 blinks until the state changes.
  config.m_PartMatchTime = -1;
  book.AddOrUpdateOrder(Order("L2", "E2", "p", 5, 4));
  flow.BlinkTick();
  EXPECT_FALSE(flow.IsBlinking("L2"));
  config.m_PartMatchTime = 0;
  book.AddOrUpdateOrder(Order("L2", "E2", "p", 5, 3));
  platform::test::PumpFor(1100);
  flow.BlinkTick();
  EXPECT_TRUE(flow.IsBlinking("L2"));
  // "AllMatchTime" 0: a complete match never blinks and leaves at once.
  config.m_AllMatchTime = 0;
  book.AddOrUpdateOrder(Order("L2", "E2", "c", 5, 0));
  flow.BlinkTick();
  EXPECT_EQ(flow.FindOrderRow("L2"), -1);
  // Without "MatchBrisk" a matched order leaves the valid view at once.
  config.m_MatchBrisk = false;
  book.AddOrUpdateOrder(Order("L3", "E3", "o"));
  book.AddOrUpdateOrder(Order("L3", "E3", "c", 5, 0));
  EXPECT_EQ(flow.FindOrderRow("L3"), -1);
}

TEST_F(FlowTest, TheFilterViewsAndCancellationNotices) {
  COrderHandler& book = COrderHandler::Instance();
  book.AddOrUpdateOrder(Order("L1", "E1", "o"));
  book.AddOrUpdateOrder(Order("L2", "E2", "o"));
  book.AddOrUpdateOrder(Order("L3", "E3", "c", 5, 0));
  EXPECT_EQ(Keys(), (std::vector<std::string>{"L2", "L1"}));  // a matched order never listed is not added
  Cancel("L1", "E1");
  EXPECT_EQ(flow.FindOrderRow("L1"), -1);
  ::SendMessage(flow.m_hWnd, kMsgFilterChosen, 0, 0);  // all
  EXPECT_EQ(list().GetItemCount(), 3);
  Cancel("L2", "E2");
  EXPECT_EQ(flow.FindOrderRow("L2"), 1);
  ::SendMessage(flow.m_hWnd, kMsgFilterChosen, 2, 0);  // invalid
  EXPECT_EQ(Keys(), (std::vector<std::string>{"L2", "L1"}));
  ::SendMessage(flow.m_hWnd, kMsgFilterChosen, 3, 0);  // matched
  EXPECT_EQ(Keys(), (std::vector<std::string>{"L3"}));
  // The filter bar's radio buttons choose the mode.
  HWND all = platform::test::FindControl(flow.m_hWnd, IDC_FILTER_ALL);
  ASSERT_NE(all, nullptr);
  ::SendMessage(::GetParent(all), WM_COMMAND, MAKEWPARAM(IDC_FILTER_ALL, BN_CLICKED), LPARAM(all));
  EXPECT_EQ(flow.GetFilterMode(), 0);
  EXPECT_EQ(list().GetItemCount(), 3);
}

TEST_F(FlowTest, CancellingAsksFirstAndSendsOnlyValidOrders) {
  OrderRecorder recorder;
  CConfigMgr& config = CConfigMgr::Instance();
  COrderHandler& book = COrderHandler::Instance();
  flow.CancelAll();
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当前没有报单流水！");
  flow.CancelSelected();
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当前没有选中项！");
  book.AddOrUpdateOrder(Order("L1", "E1", "o"));
  book.AddOrUpdateOrder(Order("L2", "E2", "p", 5, 4));
  book.AddMatch(Match("L2", "E2", "M1", 1));
  ASSERT_EQ(Keys(), (std::vector<std::string>{"L2", "  L2", "L1"}));
  // A deal row is no order to cancel.
  Select({1});
  flow.CancelSelected();
  EXPECT_EQ(MessageBoxStandIn::LastText(), "请选择有效报单！");
  EXPECT_TRUE(recorder.cancels.empty());
  // Asked first: Cancel sends nothing and keeps the option.
  config.m_CancelOrderConfirm = true;
  {
    DialogAnswers answers({DialogAnswers::kCancel});
    flow.CancelAll();
    ASSERT_EQ(answers.bodies.size(), 1u);
    EXPECT_EQ(answers.titles[0], "撤单");
    EXPECT_EQ(answers.bodies[0], "撤单: 报单号E2\r\n撤单: 报单号E1\r\n");
  }
  EXPECT_TRUE(recorder.cancels.empty());
  EXPECT_TRUE(config.m_CancelOrderConfirm);
  // "下次不再提醒" and OK: cancelled, and the option is written off.
  {
    DialogAnswers answers({DialogAnswers::kOkNoAsk});
    Select({0, 2});
    flow.CancelSelected();
  }
  EXPECT_EQ(recorder.cancels, (std::vector<std::string>{"E2", "E1"}));
  EXPECT_FALSE(config.m_CancelOrderConfirm);
  EXPECT_EQ(panelstest::UserOption("CancelOrderConfirm"), "0");
  // A double click (or Enter) on a row cancels the selection.
  recorder.cancels.clear();
  Select({2});
  NMITEMACTIVATE activate = {};
  activate.hdr.hwndFrom = list().m_hWnd;
  activate.hdr.idFrom = IDC_FLOW_LIST;
  activate.hdr.code = NM_DBLCLK;
  activate.iItem = 2;
  ::SendMessage(flow.m_hWnd, WM_NOTIFY, IDC_FLOW_LIST, LPARAM(&activate));
  EXPECT_EQ(recorder.cancels, (std::vector<std::string>{"E1"}));
  activate.iItem = -1;
  ::SendMessage(flow.m_hWnd, WM_NOTIFY, IDC_FLOW_LIST, LPARAM(&activate));
  EXPECT_EQ(recorder.cancels.size(), 1u);
}

// Modification: the modify dialog answered with new values, then the busy
// wait, during which the cancellation arrives (or not).
class ModifyFlowTest : public FlowTest {
 protected:
  void Modify(bool cancellationArrives, int row) {
    int step = 0;
    platform::test::SetModalHandler([&, cancellationArrives](HWND modal) {
      if (step == 0) {
        ++step;
        ::SetWindowText(::GetWindow(platform::test::FindControl(modal, IDC_MODIFY_AMOUNT), GW_CHILD), "7");
        ::SetWindowText(::GetWindow(platform::test::FindControl(modal, IDC_MODIFY_PRICE), GW_CHILD), "101.5");
        ::PostMessage(modal, WM_COMMAND, IDOK, 0);
      } else if (step == 1) {  // the busy dialog
        ++step;
        if (cancellationArrives) Cancel("L1", "E1");
      }
    });
    Select({row});
    flow.ModifySelected();
    platform::test::SetModalHandler(nullptr);
  }
  std::string LastTipBody() {
    std::list<PromptMsg> tips;
    CTipsStore::Instance().GetTips(tips, 0);
    return tips.empty() ? std::string() : tips.back().body;
  }
};

TEST_F(ModifyFlowTest, AModificationConfirmedInTimeSendsTheNewOrder) {
  OrderRecorder recorder;
  COrderHandler& book = COrderHandler::Instance();
  book.AddOrUpdateOrder(Order("L1", "E1", "p", 5, 4));
  book.AddMatch(Match("L1", "E1", "M1", 1));
  CConfigMgr::Instance().m_ModifyOrderDelay = 5000;
  Modify(true, 1);  // the deal row stands for its order
  EXPECT_EQ(recorder.cancels, (std::vector<std::string>{"E1"}));
  EXPECT_EQ(recorder.cancelModes, (std::vector<int>{3}));
  ASSERT_EQ(recorder.orders.size(), 1u);
  EXPECT_EQ(recorder.orders[0].order.amount, 7);
  EXPECT_NEAR(recorder.orders[0].order.price, 101.5, 1e-6);
  EXPECT_EQ(recorder.orders[0].order.key.instId, "Au(T+D)");
  EXPECT_EQ(recorder.orders[0].mode, 3);
}

// With the feedback options off, a modification that fails still tells
// why: a refused cancellation, and a replacement refused after the old
// order was cancelled (the customer has lost the order), each kept unread
// among the prompts without popping up; with the options on they pop up.
TEST_F(ModifyFlowTest, AFailedModificationIsKeptAmongThePromptsWhenTheOptionsShowNoTip) {
  OrderRecorder recorder;
  CConfigMgr& config = CConfigMgr::Instance();
  config.m_ModifyOrderDelay = 5000;
  const struct {
    int cancelResult, orderResult;
    bool optionsOn;
    const char* says;
  } cases[] = {
      {1, 0, false, "撤单失败，不执行新报单下单！"},
      {0, 1, false, "撤单成功，新报单下单失败！"},
      {0, 1, true, "撤单成功，新报单下单失败！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    COrderHandler::Instance().Clear();
    COrderHandler::Instance().AddOrUpdateOrder(Order("L1", "E1", "o"));
    flow.FillList();
    config.m_TipsAndFeedBackCancelFail = config.m_TipsAndFeedBackOrderFail = c.optionsOn;
    recorder.cancelResult = c.cancelResult;
    recorder.result = c.orderResult;
    const int from = CTipsStore::Instance().GetCount();
    Modify(c.cancelResult == 0, 0);
    std::list<PromptMsg> tips;
    CTipsStore::Instance().GetTips(tips, 0);
    ASSERT_FALSE(tips.empty());
    const PromptMsg& tip = tips.back();
    ASSERT_GE(tip.id, from);
    EXPECT_EQ(tip.title, "改单失败");
    EXPECT_NE(tip.body.find(c.says), std::string::npos) << tip.body;
    EXPECT_NE(tip.body.find("原报单(E1)"), std::string::npos) << tip.body;
    EXPECT_EQ(tip.popup, c.optionsOn ? 1 : 0);
  }
  config.m_TipsAndFeedBackCancelFail = config.m_TipsAndFeedBackOrderFail = 0;
}

TEST_F(ModifyFlowTest, TheContextMenuModifiesTheOrderUnderTheMouse) {
  OrderRecorder recorder;
  COrderHandler::Instance().AddOrUpdateOrder(Order("L1", "E1", "o"));
  CConfigMgr::Instance().m_ModifyOrderDelay = 5000;
  int step = 0;
  platform::test::SetModalHandler([&](HWND modal) {
    if (step == 0) {  // the menu: the column settings, then "改单"
      ++step;
      platform::test::Key(VK_DOWN);
      platform::test::Key(VK_DOWN);
      platform::test::Key(VK_RETURN);
    } else if (step == 1) {
      ++step;
      ::SetWindowText(::GetWindow(platform::test::FindControl(modal, IDC_MODIFY_AMOUNT), GW_CHILD), "4");
      ::PostMessage(modal, WM_COMMAND, IDOK, 0);
    } else if (step == 2) {  // the busy wait
      ++step;
      Cancel("L1", "E1");
    }
  });
  CRect row;
  list().GetItemRect(0, &row, LVIR_BOUNDS);
  platform::test::Click(list().m_hWnd, 20, row.CenterPoint().y, 1);
  platform::test::Pump();
  platform::test::SetModalHandler(nullptr);
  EXPECT_EQ(step, 3);
  EXPECT_EQ(recorder.cancels, (std::vector<std::string>{"E1"}));
  ASSERT_EQ(recorder.orders.size(), 1u);
  EXPECT_EQ(recorder.orders[0].order.amount, 4);
}

TEST_F(ModifyFlowTest, AModificationConfirmedLateSendsNothingAndNamesTheOldOrder) {
  OrderRecorder recorder;
  COrderHandler::Instance().AddOrUpdateOrder(Order("L1", "E1", "o"));
  CConfigMgr::Instance().m_ModifyOrderDelay = 300;
  Modify(false, 0);
  EXPECT_EQ(recorder.cancels.size(), 1u);
  EXPECT_TRUE(recorder.orders.empty());
  const std::string body = LastTipBody();
  EXPECT_NE(body.find("原报单(E1)"), std::string::npos) << body;
  EXPECT_NE(body.find("因回报超时导致新报单未发出"), std::string::npos) << body;
  // A refused cancellation never sends the replacement.
  recorder.cancelResult = 1;
  CConfigMgr::Instance().m_TipsAndFeedBackCancelFail = 1;
  Modify(false, 0);
  EXPECT_TRUE(recorder.orders.empty());
  EXPECT_NE(LastTipBody().find("撤单失败，不执行新报单下单！"), std::string::npos);
  // Nothing selected, or more than one.
  Select({});
  flow.ModifySelected();
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当前没有选中项！");
}

TEST_F(FlowTest, ColumnsComeFromTheColumnFileAndAReloadKeepsTheRows) {
  // A new program folder gets the file with every column, in order.
  const std::string file = CConfigMgr::Instance().GetListIniPath("EntrFlow");
  EXPECT_EQ(CListCtlEx::ReadConfigTexts(file.c_str(), "AllColumnIDs").size(), 13u);
  ASSERT_EQ(list().GetColumnCount(), 13);
  EXPECT_EQ(list().GetColumnKey(0), CString("instID"));
  EXPECT_EQ(list().GetColumnKey(12), CString("matchTime"));
  COrderHandler& book = COrderHandler::Instance();
  book.AddOrUpdateOrder(Order("L1", "E1", "p", 5, 4));
  book.AddMatch(Match("L1", "E1", "M1", 1));
  // The user keeps three columns in an order of their own; cells follow
  // their keys, hidden columns take nothing.
  ::WritePrivateProfileStringA("Info", "UserColumnIndexs", "10∧0∧11∧", file.c_str());
  ::SendMessage(flow.m_hWnd, kMsgReloadList, kMatchFlowListId, 0);  // another list's reload
  EXPECT_EQ(list().GetColumnCount(), 13);
  ::SendMessage(flow.m_hWnd, kMsgReloadList, kEntryFlowListId, 0);
  ASSERT_EQ(list().GetColumnCount(), 3);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"L1", "  L1"}));
  EXPECT_EQ(list().GetItemText(0, 0), CString("E1"));
  EXPECT_EQ(list().GetItemText(0, 1), CString("Au(T+D)"));
  EXPECT_EQ(list().GetItemText(1, 2), CString("M1"));
  EXPECT_EQ(Cell(list(), 0, "state"), "");
  // The user's file is kept as it is.
  EXPECT_EQ(CListCtlEx::ReadConfigNumbers(file.c_str(), "UserColumnIndexs"), (std::vector<int>{10, 0, 11}));

  // The context menu: the column settings, then the modification.
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  flow.AppendMenuItems(&menu);
  ASSERT_EQ(menu.GetMenuItemCount(), 2);
  EXPECT_EQ(menu.GetMenuItemID(0), kCommandColumnSettings);
  EXPECT_EQ(menu.GetMenuItemID(1), kCommandModifyOrder);
  CString caption;
  menu.GetMenuString(1, caption, MF_BYPOSITION);
  EXPECT_EQ(caption, CString("改单"));
  menu.DestroyMenu();
  Select({});
  ::SendMessage(flow.m_hWnd, WM_COMMAND, kCommandModifyOrder, 0);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当前没有选中项！");
}

TEST_F(FlowTest, TheFilterBarSitsInTheListsBarStripOrUnderTheList) {
  auto placed = [this](CWnd& window) {
    CRect rect;
    window.GetWindowRect(&rect);
    flow.ScreenToClient(&rect);
    return rect;
  };
  flow.MoveWindow(0, 0, 400, 150);
  platform::test::Pump();
  // Thirteen columns need a horizontal bar: the filter bar takes the
  // bar's right end inside the list, the list the whole height.
  ASSERT_TRUE(list().GetStyle() & WS_HSCROLL);
  EXPECT_TRUE(list().IsCompanionInside());
  EXPECT_EQ(flow.FilterBar().GetParent(), &list());
  EXPECT_EQ(placed(list()), CRect(0, 0, 348, 150));
  CRect bar;
  flow.FilterBar().GetWindowRect(&bar);
  EXPECT_EQ(bar.Width(), 260);
  EXPECT_EQ(placed(*flow.GetDlgItem(IDC_FLOW_CANCEL)), CRect(350, 0, 400, 50));
  EXPECT_EQ(placed(*flow.GetDlgItem(IDC_FLOW_MODIFY)), CRect(350, 100, 400, 150));
  // Two columns fit: the bar goes under the list, as wide as the list.
  const std::string file = CConfigMgr::Instance().GetListIniPath("EntrFlow");
  ::WritePrivateProfileStringA("Info", "UserColumnIndexs", "0∧1∧", file.c_str());
  ::SendMessage(flow.m_hWnd, kMsgReloadList, kEntryFlowListId, 0);
  flow.MoveWindow(0, 0, 400, 160);
  platform::test::Pump();
  ASSERT_FALSE(list().GetStyle() & WS_HSCROLL);
  EXPECT_FALSE(list().IsCompanionInside());
  EXPECT_EQ(flow.FilterBar().GetParent(), &flow);
  EXPECT_EQ(placed(list()), CRect(0, 0, 348, 142));
  EXPECT_EQ(placed(flow.FilterBar()), CRect(0, 142, 348, 160));
  // Tab in the filter bar goes back to the panel.
  ::SetFocus(platform::test::FindControl(flow.FilterBar().m_hWnd, IDC_FILTER_ALL));
  KeyTranslated(parent.m_hWnd, VK_TAB);
  const HWND focus = ::GetFocus();
  EXPECT_TRUE(focus == flow.m_hWnd || ::IsChild(flow.m_hWnd, focus));
  EXPECT_FALSE(focus == flow.FilterBar().m_hWnd || ::IsChild(flow.FilterBar().m_hWnd, focus));
}

class MatchFlowTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    ASSERT_TRUE(matches.Create(IDD_MATCH_FLOW, &parent));
  }
  void TearDown() override {
    matches.DestroyWindow();
    FlowTest::TearDown();
  }
  CMatchFlowDlg matches{&parent};
};

TEST_F(MatchFlowTest, EachDealOnceNewestOnTopAndItsDetail) {
  COrderHandler& book = COrderHandler::Instance();
  book.AddOrUpdateOrder(Order("L1", "E1234", "p", 5, 3));
  book.AddMatch(Match("L1", "E1234", "M1", 1));
  book.AddMatch(Match("L1", "E1234", "M2", 1, 8));
  const MatchRecord again = Match("L1", "E1234", "M1", 1);
  ::SendMessage(matches.m_hWnd, kMsgMatchAdded, WPARAM(&again), 0);
  matches.Refresh();
  CMulLanListCtl& rows = matches.List();
  ASSERT_EQ(rows.GetItemCount(), 2);
  EXPECT_EQ(Cell(rows, 0, "matchNo"), "M2");
  EXPECT_EQ(Cell(rows, 0, "price"), "--");  // a delivery deal
  EXPECT_EQ(Cell(rows, 1, "price"), "100.50");
  EXPECT_EQ(FlowData(rows, 1)->local_order_no, "M1E1234");
  // The detail shows the order and its deals, the last one on top.
  std::string orderNo, topMatch, title;
  int dealRows = 0;
  platform::test::SetModalHandler([&](HWND modal) {
    title = platform::test::Text(modal);
    CEntryMatchFlowDlg* detail = static_cast<CEntryMatchFlowDlg*>(CWnd::FromHandlePermanent(modal));
    orderNo = Cell(detail->OrderList(), 0, "orderNo");
    dealRows = detail->MatchList().GetItemCount();
    topMatch = Cell(detail->MatchList(), 0, "matchNo");
    ::SendMessage(modal, WM_COMMAND, IDCANCEL, 0);
  });
  matches.OpenDetail(1);
  platform::test::SetModalHandler(nullptr);
  EXPECT_EQ(title, "同一报单下的所有成交单");
  EXPECT_EQ(orderNo, "E1234");
  EXPECT_EQ(dealRows, 2);
  EXPECT_EQ(topMatch, "M2");
  // The context menu offers the detail only with a selected deal.
  for (bool selected : {false, true}) {
    SelectRows(rows, selected ? std::initializer_list<int>{1} : std::initializer_list<int>{});
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    matches.AppendMenuItems(&menu);
    EXPECT_EQ(menu.GetMenuItemCount(), selected ? 2 : 1);
    EXPECT_EQ(menu.GetMenuItemID(menu.GetMenuItemCount() - 1),
              selected ? kCommandViewMoreMatch : kCommandColumnSettings);
    menu.DestroyMenu();
  }
  EXPECT_EQ(matches.List().GetColumnKey(0), CString("instID"));
  EXPECT_EQ(matches.List().GetColumnCount(), 7);
  // The system initialisation empties the list.
  ::SendMessage(matches.m_hWnd, kMsgSystemInit, 1, 0);
  EXPECT_EQ(rows.GetItemCount(), 0);
}

}  // namespace

namespace {

TEST_F(ModifyFlowTest, AReplacementThatCannotBeSentKeepsTheOldOrder) {
  OrderRecorder recorder;
  OrderRecord order = Order("L1", "E1", "o");
  order.orderCmd.clear();  // no instruction known for the order
  COrderHandler::Instance().AddOrUpdateOrder(order);
  Modify(true, 0);
  EXPECT_TRUE(recorder.cancels.empty());
  EXPECT_TRUE(recorder.orders.empty());
  EXPECT_EQ(MessageBoxStandIn::LastText(), "请选择指令类型！");
}

// A new program folder's order flow shows every state the login's code
// table names whole in its state column, the longest among them.
TEST_F(FlowTest, TheDefaultStateColumnHoldsTheLongestStateWhole) {
  ArrayListMsg codes;
  codes.Parse("b_entr_stat｜c｜已成交｜∧b_entr_stat｜o｜报入一级系统成功｜∧b_entr_stat｜3｜部分成交已撤销｜∧", 0);
  ASSERT_TRUE(CCodeTableMgr::Instance().Load(&codes));
  const std::string file = CConfigMgr::Instance().GetListIniPath("EntrFlow");
  ASSERT_TRUE(::DeleteFileA(file.c_str()));
  ::SendMessage(flow.m_hWnd, kMsgReloadList, kEntryFlowListId, 0);
  COrderHandler::Instance().AddOrUpdateOrder(Order("L1", "E1", "o"));
  const int column = list().FindColumnById("state");
  ASSERT_GE(column, 0);
  ASSERT_EQ(Cell(list(), 0, "state"), "报入一级系统成功");
  for (const char* state : {"报入一级系统成功", "部分成交已撤销", "状态"})
    EXPECT_GE(list().GetColumnWidth(column), list().GetStringWidth(state) + 12) << state;
  // The other columns keep the default width.
  EXPECT_EQ(list().GetColumnWidth(list().FindColumnById("price")), 100);
}

}  // namespace
