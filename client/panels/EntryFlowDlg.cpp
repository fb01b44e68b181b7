/*
 * Shows the orders as a tree list with each order's deals under it, and lets the user filter,
 * cancel and modify them. Notices arrive as window messages carrying record pointers; the current
 * filter mode decides whether they add, update or remove a row, and a filter change rebuilds the
 * list from COrderHandler. Rows own heap data that has to be freed before their nodes go. A timer
 * blinks matched orders from a locked map keyed by local order number. Modifying is a cancel
 * followed by a new order, joined by a pending key that the cancel notice resolves while a busy
 * dialog waits.
 */
#include "client/panels/EntryFlowDlg.h"

#include <cstdio>
#include <iterator>

#include "client/business/CodeTableMgr.h"
#include "client/business/CodeTexts.h"
#include "client/business/OrderHandler.h"
#include "client/business/PriceText.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/ConfirmDlg.h"
#include "client/panels/ModifyOrderDlg.h"
#include "client/panels/OrderChecks.h"
#include "client/panels/PanelsResource.h"
#include "client/trade/BroadcastHandler.h"
#include "client/trade/TradeHandler.h"

namespace {

constexpr UINT_PTR kActiveOrderTimer = 1000;
constexpr UINT_PTR kBlinkTimer = 1001;
constexpr UINT kMsgFilterBarPlaced = 3110;
constexpr int kFilterBarWidth = 260;
// Used when m_ModifyOrderDelay is 0, so that a modification still waits for the cancel notice
// instead of giving up at once.
constexpr int kDefaultModifyWaitMs = 300;
constexpr int kEntryMsPerSecond = 1000;
constexpr int kPromptKind = 2;
// These values travel as the WPARAM of kMsgFilterChosen and are also handed to
// CollectOrdersByState and MatchOrderStateFilter, so the numbers must agree with what those
// functions expect.
constexpr int kFilterAll = 0;
constexpr int kFilterValid = 1;
constexpr int kFilterInvalid = 2;
constexpr int kFilterMatched = 3;
// Compared with the status field of order records; "d" is also written into a row when its cancel
// notice arrives.
const char kStateCancelled[] = "d";
const char kStateMatched[] = "c";
const char kStatePartMatched[] = "p";

std::string EntryTips(const char* key, const char* text) { return CLanguageMgr::Instance().GetTipsText(key, text); }
std::string Colon() { return CLanguageMgr::Instance().GetColon(); }

// Uses the same filter test as the valid view, so the buttons, the notices and the view agree on
// which orders count as valid.
bool IsValidState(const std::string& state) { return MatchOrderStateFilter(state, kFilterValid); }

// The order's description in the modification prompts.
std::string OrderText(const OrderParam& order) { return FormatOrderLine(order); }

}  // namespace

// ---- the filter bar ----

BEGIN_MESSAGE_MAP(CEntryFlowCtrlDlg, CBaseDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CEntryFlowCtrlDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // Only sets the button's look: no click is reported and so no kMsgFilterChosen goes out. The
  // panel's m_filterMode has to start at the valid filter too, or button and rows would disagree.
  CheckRadioButton(IDC_FILTER_VALID, IDC_FILTER_ALL, IDC_FILTER_VALID);
  HFONT font = SchemeFont("System");
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    ::SendMessage(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return TRUE;
}

void CEntryFlowCtrlDlg::LoadTexts() {
  SetDlgItemText(IDC_FILTER_VALID, EntryTips("ValidOrder", "有效单").c_str());
  SetDlgItemText(IDC_FILTER_INVALID, EntryTips("InvalidOrder", "无效单").c_str());
  SetDlgItemText(IDC_FILTER_MATCHED, EntryTips("MatchOrder", "成交单").c_str());
  SetDlgItemText(IDC_FILTER_ALL, EntryTips("AllOrder", "全部").c_str());
}

// Tab leaves the bar for the owner panel instead of moving between the radio buttons. Returning
// TRUE consumes the key, so the dialog's own tab handling does not move the focus again.
BOOL CEntryFlowCtrlDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && IsWindowAlive(m_owner)) {
    m_owner->SetFocus();
    return TRUE;
  }
  return CBaseDialog::PreTranslateMessage(msg);
}

BOOL CEntryFlowCtrlDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    // -1 stands for "not a filter button"; 0 cannot, because it is kFilterAll.
    int mode = -1;
    switch (LOWORD(wParam)) {
      case IDC_FILTER_VALID:
        mode = kFilterValid;
        break;
      case IDC_FILTER_INVALID:
        mode = kFilterInvalid;
        break;
      case IDC_FILTER_MATCHED:
        mode = kFilterMatched;
        break;
      case IDC_FILTER_ALL:
        mode = kFilterAll;
        break;
      default:
        break;
    }
    if (mode >= 0 && IsWindowAlive(m_owner)) {
      // SendMessage returns only after the panel has handled the choice, so the rows are already
      // rebuilt when the click is done.
      m_owner->SendMessage(kMsgFilterChosen, WPARAM(mode), 0);
      return TRUE;
    }
  }
  return CBaseDialog::OnCommand(wParam, lParam);
}

void CEntryFlowCtrlDlg::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  constexpr int kRadioWidth = 65;
  constexpr int kLastRadioWidth = 55;
  // Shares the spare width among the buttons, keeping each gap within 0 to 20 and the left margin
  // at no more than 10. At cx = 340 the gap is (340 - 260 - 10 - 20) / 4 = 12 and the buttons
  // start at 10, 87, 164 and 241. At cx = 260 the result is -7, raised to 0, and they start at 0,
  // 65, 130 and 195, the last ending at 250.
  int gap = (cx - 4 * kRadioWidth - 10 - 2 * 10) / 4;
  gap = gap < 0 ? 0 : gap > 20 ? 20 : gap;
  int x = gap < 10 ? gap : 10;
  for (int id : {IDC_FILTER_VALID, IDC_FILTER_INVALID, IDC_FILTER_MATCHED, IDC_FILTER_ALL}) {
    const int width = id == IDC_FILTER_ALL ? kLastRadioWidth : kRadioWidth;
    // Leaves one pixel free above and below unless the bar is too low for that. A button that does
    // not exist is passed over but keeps its place in the row.
    if (CWnd* radio = GetDlgItem(id)) radio->MoveWindow(x, 1, width, cy > 2 ? cy - 2 : cy);
    x += width + gap;
  }
}

// ---- the panel ----

BEGIN_MESSAGE_MAP(CEntryFlowDlg, CAutoAdjustScrollCtrlBaseDlg)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_BN_CLICKED(IDC_FLOW_CANCEL, OnCancelButton)
ON_BN_CLICKED(IDC_FLOW_CANCEL_ALL, OnCancelAllButton)
ON_BN_CLICKED(IDC_FLOW_MODIFY, OnModifyButton)
ON_COMMAND(kCommandModifyOrder, OnModifyButton)
ON_NOTIFY(NM_DBLCLK, IDC_FLOW_LIST, OnListDoubleClick)
ON_MESSAGE(kMsgOrderChanged, OnOrderChanged)
ON_MESSAGE(kMsgMatchAdded, OnMatchAdded)
ON_MESSAGE(kMsgOrderCancelled, OnOrderCancelled)
ON_MESSAGE(kMsgFilterChosen, OnFilterChosen)
ON_MESSAGE(kMsgActiveOrderOptions, OnActiveOrderOptions)
ON_MESSAGE(kMsgSystemInit, OnSystemInit)
END_MESSAGE_MAP()

CEntryFlowDlg::CEntryFlowDlg(CWnd* parent) : CAutoAdjustScrollCtrlBaseDlg(parent), m_filterBar(nullptr) {
  SetPageKind(kEntryFlowPanelKind);
  SetListName(kEntryFlowListName);
  SetListId(kEntryFlowListId);
  // Needed for the deals, which AddMatchRow inserts as children of their order's node.
  m_list.SetTreeMode(true);
}

BOOL CEntryFlowDlg::OnInitDialog() {
  CAutoAdjustScrollCtrlBaseDlg::OnInitDialog();
  // Enter is a double click of the selected row, Up and Down click the
  // neighbouring rows.
  m_list.SetKeyNotify(true, true);
  // The filter bar sits in the list's horizontal bar strip while the list
  // shows one, else under the list.
  m_filterBar.Create(IDD_ENTRY_FLOW_FILTER, &m_list);
  // The bar is created as a child of the list, so its parent is not the panel. Filter clicks and
  // the Tab key reach the panel through this pointer.
  m_filterBar.SetOwnerPanel(this);
  m_filterBar.ShowWindow(SW_SHOW);
  SetCompanionWnd(&m_filterBar);
  m_list.SetCompanionWnd(&m_filterBar);
  m_list.SetCompanionWidth(kFilterBarWidth);
  m_list.UpdateScrollLayout();
  // Both intervals are configured in seconds, so 3 becomes a 3000 ms timer. The two flags record
  // which timers run, for OnDestroy to stop.
  const CConfigMgr& config = CConfigMgr::Instance();
  if (config.m_ActiveOrder) {
    SetTimer(kActiveOrderTimer, UINT(config.m_ActiveOrderCheckInterval * kEntryMsPerSecond), nullptr);
    m_activeTimer = true;
  }
  if (config.m_MatchBrisk) {
    SetTimer(kBlinkTimer, UINT(config.m_MatchCheckInterval * kEntryMsPerSecond), nullptr);
    m_blinkTimer = true;
  }
  // The groups registered here must match those OnDestroy unregisters; a group left over would
  // keep naming a window that no longer exists.
  CMsgNotifyMgr& notify = CMsgNotifyMgr::Instance();
  for (int group : {kGroupActiveOrderOptions, kGroupOrders, kGroupMatches, kGroupCancels, kGroupSystemInit})
    notify.Register(group, m_hWnd);
  RelayoutList();
  return TRUE;
}

// Timers and notices are stopped first so that nothing adds or recolours rows during the teardown.
// The filter bar is then detached from list and panel, and the row data is freed while the list
// window still exists, since a parent gets WM_DESTROY before its children are destroyed.
void CEntryFlowDlg::OnDestroy() {
  if (m_activeTimer) KillTimer(kActiveOrderTimer);
  if (m_blinkTimer) KillTimer(kBlinkTimer);
  CMsgNotifyMgr& notify = CMsgNotifyMgr::Instance();
  for (int group : {kGroupActiveOrderOptions, kGroupOrders, kGroupMatches, kGroupCancels, kGroupSystemInit})
    notify.Unregister(group, m_hWnd);
  m_list.SetCompanionWnd(nullptr);
  SetCompanionWnd(nullptr);
  DeleteAllRows();
  CAutoAdjustScrollCtrlBaseDlg::OnDestroy();
}

void CEntryFlowDlg::AppendMenuItems(CMenu* menu) {
  CAutoAdjustScrollCtrlBaseDlg::AppendMenuItems(menu);
  // Shares its handler with the modify button through the message map, so menu and button run the
  // same checks.
  menu->AppendMenu(MF_STRING, kCommandModifyOrder,
                   TextOrDefault(CLanguageMgr::Instance().Custom.ModifyOrder, "改单").c_str());
}

// The rows go before the columns are reloaded, because their cells were filled for the old
// columns. Nothing is filled in again here; Refresh does that.
void CEntryFlowDlg::LoadListColumns() {
  DeleteAllRows();
  FlowColumnFile(kEntryFlowListName);
  CAutoAdjustScrollCtrlBaseDlg::LoadListColumns();
}

void CEntryFlowDlg::LoadTexts() {
  const CustomTexts& custom = CLanguageMgr::Instance().Custom;
  SetDlgItemText(IDC_FLOW_CANCEL, TextOrDefault(custom.CancelOrder, "撤单").c_str());
  SetDlgItemText(IDC_FLOW_CANCEL_ALL, TextOrDefault(custom.CancelAllOrder, "全撤").c_str());
  SetDlgItemText(IDC_FLOW_MODIFY, TextOrDefault(custom.ModifyOrder, "改单").c_str());
}

void CEntryFlowDlg::ApplyColors() {
  CAutoAdjustScrollCtrlBaseDlg::ApplyColors();
  // Colours may be applied before the list window has been created; there is nothing to report
  // then.
  if (::IsWindow(m_list.GetSafeHwnd())) {
    // The colour pass reports the active state with force.
    std::vector<OrderRecord> active;
    COrderHandler::Instance().CollectOrdersByState(active, kFilterValid);
    SetActiveOrderShown(this, !active.empty(), true);
  }
}

BOOL CEntryFlowDlg::PreTranslateMessage(MSG* msg) {
  // Tab from the modify button goes to the filter bar.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && ::GetFocus() == ::GetDlgItem(m_hWnd, IDC_FLOW_MODIFY)) {
    m_filterBar.SetFocus();
    return TRUE;
  }
  return CAutoAdjustScrollCtrlBaseDlg::PreTranslateMessage(msg);
}

void CEntryFlowDlg::RelayoutList() { PlaceListBesideButtons({IDC_FLOW_CANCEL, IDC_FLOW_CANCEL_ALL, IDC_FLOW_MODIFY}); }

void CEntryFlowDlg::AutoAdjust() {
  // Moving the list and the bar can lead back into this function. m_adjusting turns such a nested
  // call away instead of letting it start the layout again.
  if (m_adjusting || !::IsWindow(m_list.GetSafeHwnd())) return;
  m_adjusting = true;
  PlaceListAboveBar(m_filterBar);
  m_adjusting = false;
}

// ---- rows ----

namespace {

// Frees the data of a top-level node and of its children.
void FreeNodeData(const RowNode* node) {
  // Frees only the data, not the nodes, whose itemData pointers dangle afterwards. The caller has
  // to remove the nodes straight away without reading their data.
  for (const RowNode* child : node->children) delete reinterpret_cast<FlowRowData*>(child->itemData);
  delete reinterpret_cast<FlowRowData*>(node->itemData);
}

}  // namespace

// Deal rows carry their order's local number as well, but they stand below the order, so the first
// hit from the top is the order row. Returns -1 when the order is not listed.
int CEntryFlowDlg::FindOrderRow(const std::string& localOrderNo) {
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    const FlowRowData* data = FlowData(m_list, row);
    if (data != nullptr && data->local_order_no == localOrderNo) return row;
  }
  return -1;
}

// Puts the order at the top, so after a Refresh the order collected last stands first. The row
// takes ownership of the FlowRowData, which DeleteOrderRow or DeleteAllRows frees.
void CEntryFlowDlg::AddOrderRow(const OrderRecord& order) {
  auto* data = new FlowRowData;
  data->inst = order.key;
  data->local_order_no = order.localOrderNo;
  data->order_no = order.orderNo;
  data->state = order.status;
  // Rows move: their colours are given again by the next blink tick.
  m_list.ClearCellColors();
  m_list.InsertItem(0, "");
  // An order's deals show below it until the user closes its box.
  m_list.GetCurrentNode()->expanded = 1;
  // Has to come before the deals are added: AddMatchRow finds its order through the local number
  // in this data.
  m_list.SetItemData(0, reinterpret_cast<DWORD_PTR>(data));
  FillFlowCells(m_list, 0, [&order](const std::string& key) { return OrderCellText(order, key); });
  std::vector<MatchRecord> matches;
  // An order that has no order number yet has nothing to look its deals up by. Later deals come in
  // through OnMatchAdded.
  if (!order.orderNo.empty()) COrderHandler::Instance().CollectMatchesOfOrder(matches, order.orderNo);
  for (const MatchRecord& match : matches) AddMatchRow(match);
  CBroadcastHandler::Instance().AddLocalOrderNo(order.localOrderNo);
}

void CEntryFlowDlg::UpdateOrderRow(int row, const OrderRecord& order) {
  FlowRowData* data = FlowData(m_list, row);  // the row's node becomes the current one
  if (data == nullptr) return;
  // Rewrites only the cells listed here; the others keep what AddOrderRow put there. A column that
  // can change during an order's life has to be added to this list.
  for (const char* key : {"remainAmount", "state", "applyTime", "rspMsg", "orderNo"})
    m_list.SetItemText(row, key, OrderCellText(order, key).c_str());
  data->order_no = order.orderNo;
  // The cancel functions judge a row by this copy and not by the cell text, so it must change
  // together with the state cell.
  data->state = order.status;
}

void CEntryFlowDlg::AddMatchRow(const MatchRecord& match) {
  const int orderRow = FindOrderRow(match.localOrderNo);
  RowNode* order = m_list.FindNode(orderRow);
  if (order == nullptr || order->parent != nullptr) return;  // the deal's order is not listed
  // The same deal is listed once under its order.
  for (const RowNode* child : order->children) {
    const auto* deal = reinterpret_cast<const FlowRowData*>(child->itemData);
    if (deal != nullptr && deal->match_no == match.matchNo && deal->order_no == match.orderNo) return;
  }
  auto* data = new FlowRowData;
  data->inst = match.key;
  data->local_order_no = match.localOrderNo;
  data->order_no = match.orderNo;
  data->match_no = match.matchNo;
  data->is_deal = true;
  // Under a closed order the new deal stays hidden and no visible row shifts, so the colours can
  // stay.
  if (order->expanded) m_list.ClearCellColors();  // rows below move
  const int row = orderRow + 1;
  m_list.InsertItem(row, "", order);
  // The newest deal comes first under its order.
  order->children.splice(order->children.begin(), order->children, std::prev(order->children.end()));
  // The row index stands for the new node only after the splice. With an open order at row 4 and
  // deals at 5 and 6, the new node is appended behind them and then moved to the front, becoming
  // row 5; set before the splice, the data would land on the older deal.
  m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(data));
  FillFlowCells(m_list, row, [&match](const std::string& key) { return MatchCellText(match, key); });
}

void CEntryFlowDlg::DeleteOrderRow(int row) {
  // The order row goes with its deal rows and their data.
  const RowNode* node = m_list.FindNode(row);
  // Refuses deal rows. A deal leaves the list only together with its order, whose node still
  // refers to it.
  if (node == nullptr || node->parent != nullptr) return;
  // Must precede DeleteItem, after which the node and its children can no longer be read.
  FreeNodeData(node);
  m_list.ClearCellColors();
  m_list.DeleteItem(row);
}

void CEntryFlowDlg::DeleteAllRows() {
  // The data goes first, while the nodes can still be walked; then the list's items and the nodes
  // themselves. The window test covers calls made when the list window does not exist.
  for (const RowNode* node : m_list.GetNodes()) FreeNodeData(node);
  if (::IsWindow(m_list.GetSafeHwnd())) m_list.DeleteAllItems();
  m_list.FreeNodes();
  m_list.ClearCellColors();
}

void CEntryFlowDlg::Refresh() {
  // Comes before the rows are deleted, because ResetBlinks looks them up to restore their colours.
  // Blinking is not resumed after the rebuild; an order blinks again only with its next match
  // notice.
  ResetBlinks();
  DeleteAllRows();
  std::vector<OrderRecord> orders;
  COrderHandler::Instance().CollectOrdersByState(orders, m_filterMode);
  for (const OrderRecord& order : orders) AddOrderRow(order);
}

// ---- colours and blinking ----

COLORREF CEntryFlowDlg::RowBack(int row) const { return SchemeColor(row % 2 == 0 ? "clrListOdd" : "clrListEven"); }

// The background follows the row's index: row 0 is the first line and takes clrListOdd, row 1
// takes clrListEven. Colours set earlier are therefore wrong once rows have moved.
void CEntryFlowDlg::NormalColors(int row) { SetFlowRowColors(m_list, row, SchemeColor("clrText"), RowBack(row)); }

// The functions that take m_blinkLock do not call one another while holding it. Keep it so, as
// nothing here shows that the lock may be taken twice by one thread.
bool CEntryFlowDlg::IsBlinking(const std::string& localOrderNo) {
  CVeltraGuard guard(m_blinkLock);
  return m_blinks.count(localOrderNo) != 0;
}

// A further match restarts the time and stores the new state, which decides the limit BlinkTick
// applies. The phase is carried over so that the alternation of colours goes on without a jump.
void CEntryFlowDlg::StartBlink(const OrderRecord& order) {
  CVeltraGuard guard(m_blinkLock);
  BlinkEntry entry;
  entry.start_tick = ::GetTickCount();
  entry.state = order.status;
  entry.local_order_no = order.localOrderNo;
  const auto old = m_blinks.find(order.localOrderNo);
  if (old != m_blinks.end()) entry.phase = old->second.phase;
  m_blinks[order.localOrderNo] = entry;
}

void CEntryFlowDlg::EndBlink(const std::string& localOrderNo) {
  CVeltraGuard guard(m_blinkLock);
  // An order that was not blinking keeps its colours untouched.
  if (m_blinks.erase(localOrderNo) == 0) return;
  const int row = FindOrderRow(localOrderNo);
  if (row >= 0) NormalColors(row);
}

void CEntryFlowDlg::ResetBlinks() {
  CVeltraGuard guard(m_blinkLock);
  for (const auto& entry : m_blinks) {
    const int row = FindOrderRow(entry.first);
    if (row >= 0) NormalColors(row);
  }
  m_blinks.clear();
}

// Goes through the rows, not the map, and swaps the text colour of blinking orders once per tick,
// so the timer's interval sets the blinking speed. Colours dropped by ClearCellColors when rows
// moved come back here for these orders and their deals.
void CEntryFlowDlg::BlinkTick() {
  const CConfigMgr& config = CConfigMgr::Instance();
  std::vector<int> rowsToDelete;
  {
    CVeltraGuard guard(m_blinkLock);
    const DWORD now = ::GetTickCount();
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
      const FlowRowData* data = FlowData(m_list, row);
      if (data == nullptr) continue;
      const auto it = m_blinks.find(data->local_order_no);
      if (it == m_blinks.end()) continue;
      // Deals share the local number of their order and would otherwise blink with it.
      if (data->is_deal) {
        NormalColors(row);
        continue;
      }
      BlinkEntry& entry = it->second;
      // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
      // gives 0x200, that is 512 ms.
      const DWORD elapsed = now - entry.start_tick;
      bool blink = false;
      if (entry.state == kStatePartMatched) {
        const int limit = config.m_PartMatchTime;
        // For a part match, 0 means blinking without end, -1 no blinking, and any other value the
        // number of seconds. With 5 the row still blinks at 5000 ms and stops at 5001.
        blink = !(limit != 0 && (limit == -1 || elapsed > DWORD(limit) * kEntryMsPerSecond));
      } else if (entry.state == kStateMatched) {
        const int limit = config.m_AllMatchTime;
        // For a complete match 0 means no blinking at all, the opposite of its meaning for a part
        // match.
        blink = limit != 0 && elapsed <= DWORD(limit) * kEntryMsPerSecond;
        // Only noted here, because deleting inside the loop would shift the rows still to be
        // visited. The rows are later removed from the bottom up: with 3 and 7 noted, removing 7
        // and its deals leaves 3 valid.
        if (!blink && m_filterMode == kFilterValid) rowsToDelete.push_back(row);
      }
      if (blink) {
        SetFlowRowColors(m_list, row, SchemeColor(entry.phase ? "clrBrisk" : "clrText"), RowBack(row));
        entry.phase = !entry.phase;
      } else {
        // Makes both it and entry invalid, so neither may be used after this line.
        m_blinks.erase(it);
        NormalColors(row);
      }
    }
  }
  // A completed order leaves the valid view once its blinking ends.
  for (auto row = rowsToDelete.rbegin(); row != rowsToDelete.rend(); ++row) DeleteOrderRow(*row);
}

void CEntryFlowDlg::OnTimer(UINT_PTR id) {
  if (id == kActiveOrderTimer) RefreshActiveState();
  else if (id == kBlinkTimer) BlinkTick();
  else CAutoAdjustScrollCtrlBaseDlg::OnTimer(id);
}

// ---- active orders ----

void CEntryFlowDlg::RefreshActiveState() {
  std::vector<OrderRecord> active;
  COrderHandler::Instance().CollectOrdersByState(active, kFilterValid);
  // Passes false where the colour pass passes true to force the report.
  SetActiveOrderShown(this, !active.empty(), false);
}

bool CEntryFlowDlg::IsActiveOrder(const std::string& localOrderNo) {
  OrderRecord probe;
  // The probe is both key and answer: FindOrder looks it up by local number and fills in the
  // record. The status is therefore tested only after a hit.
  probe.localOrderNo = localOrderNo;
  return COrderHandler::Instance().FindOrder(probe) && IsValidState(probe.status);
}

LRESULT CEntryFlowDlg::OnActiveOrderOptions(WPARAM, LPARAM) {
  const CConfigMgr& config = CConfigMgr::Instance();
  if (config.m_ActiveOrder) {
    // Setting a timer under an id already in use replaces it, so a changed interval takes effect
    // without stopping the old timer first.
    SetTimer(kActiveOrderTimer, UINT(config.m_ActiveOrderCheckInterval * kEntryMsPerSecond), nullptr);
    m_activeTimer = true;
  } else {
    KillTimer(kActiveOrderTimer);
    m_activeTimer = false;
    // Once the timer is stopped no tick would clear the indication, so it is withdrawn here.
    SetActiveOrderShown(this, false, false);
  }
  return 0;
}

// ---- notifications ----

LRESULT CEntryFlowDlg::OnOrderChanged(WPARAM wParam, LPARAM) {
  // The record is read only during this call; rows and blink entries copy what they keep.
  const OrderRecord* order = reinterpret_cast<const OrderRecord*>(wParam);
  if (order == nullptr) return 0;
  const std::string& state = order->status;
  const bool brisk = CConfigMgr::Instance().m_MatchBrisk;
  const bool blinking = brisk && (state == kStateMatched || state == kStatePartMatched);
  const int row = FindOrderRow(order->localOrderNo);
  switch (m_filterMode) {
    case kFilterAll:
      if (row >= 0) UpdateOrderRow(row, *order);
      else AddOrderRow(*order);
      break;
    case kFilterValid:
      if (row >= 0) {
        // Tested before validity so that an order just completed stays in the valid view to blink;
        // BlinkTick removes it when its time is over. With m_MatchBrisk off, validity alone
        // decides and an order no longer valid leaves at once.
        if (blinking) {
          UpdateOrderRow(row, *order);
          StartBlink(*order);
        } else if (IsValidState(state)) {
          UpdateOrderRow(row, *order);
        } else if (!order->localOrderNo.empty()) {
          DeleteOrderRow(row);
        }
      } else {
        if (IsValidState(state)) AddOrderRow(*order);
        if (blinking) StartBlink(*order);
      }
      break;
    case kFilterInvalid:
      if (MatchOrderStateFilter(state, kFilterInvalid)) {
        if (row >= 0) UpdateOrderRow(row, *order);
        else AddOrderRow(*order);
      }
      break;
    case kFilterMatched:
      if (state == kStateMatched) {
        if (row >= 0) UpdateOrderRow(row, *order);
        else AddOrderRow(*order);
      }
      break;
    default:
      break;
  }
  if ((m_filterMode == kFilterAll || m_filterMode == kFilterMatched) && blinking) StartBlink(*order);
  if (m_filterMode == kFilterInvalid && blinking) EndBlink(order->localOrderNo);
  return 0;
}

LRESULT CEntryFlowDlg::OnMatchAdded(WPARAM wParam, LPARAM) {
  if (const MatchRecord* match = reinterpret_cast<const MatchRecord*>(wParam)) AddMatchRow(*match);
  return 0;
}

LRESULT CEntryFlowDlg::OnOrderCancelled(WPARAM wParam, LPARAM) {
  const OrderCancelRecord* cancel = reinterpret_cast<const OrderCancelRecord*>(wParam);
  if (cancel == nullptr) return 0;
  const int row = FindOrderRow(cancel->localOrderNo);
  if (row >= 0) {
    // The valid and matched views drop a cancelled order, while the other views keep the row and
    // mark it "d", in its data as well as in the cell, because the cancel functions read the data.
    if (m_filterMode == kFilterValid || m_filterMode == kFilterMatched) DeleteOrderRow(row);
    else if (FlowRowData* data = FlowData(m_list, row)) {
      data->state = kStateCancelled;
      m_list.SetItemText(row, "state", CCodeTableMgr::GetCodeName("b_entr_stat", kStateCancelled).c_str());
    }
  }
  // Answers a modification waiting in ModifySelected, whose busy dialog lets this notice through.
  // The notice alone is not enough: the order book must also show the order as cancelled before
  // the dialog is closed with true and the replacement may be sent.
  if (!m_pendingModifyKey.empty() && m_pendingModifyKey == cancel->localOrderNo) {
    OrderRecord probe;
    probe.localOrderNo = cancel->localOrderNo;
    if (COrderHandler::Instance().FindOrder(probe) && probe.status == kStateCancelled) {
      CAppContext::Instance().CloseBusyDialog(true);
      m_pendingModifyKey.clear();
    }
  }
  return 0;
}

LRESULT CEntryFlowDlg::OnFilterChosen(WPARAM mode, LPARAM) {
  // Choosing the current filter again does nothing; a rebuild would end the blinking and open all
  // the orders the user had closed.
  if (int(mode) != m_filterMode) {
    m_filterMode = int(mode);
    Refresh();
  }
  return 0;
}

LRESULT CEntryFlowDlg::OnSystemInit(WPARAM, LPARAM) {
  DeleteAllRows();
  return 0;
}

// ---- cancelling ----

void CEntryFlowDlg::CancelOrders(const std::vector<std::string>& orderNos) {
  CConfigMgr& config = CConfigMgr::Instance();
  const CustomTexts& custom = CLanguageMgr::Instance().Custom;
  const std::string cancelText = TextOrDefault(custom.CancelOrder, "撤单");
  // One question covers all the orders, with a line for each, and a No returns before any request
  // has been sent.
  if (config.m_CancelOrderConfirm) {
    std::string lines;
    for (const std::string& orderNo : orderNos) {
      char line[256];
      std::snprintf(line, sizeof line, "%s: %s%s", cancelText.c_str(), TextOrDefault(custom.OrderNo, "报单号").c_str(),
                    orderNo.c_str());
      lines += std::string(line) + "\r\n";
    }
    if (!ConfirmWithOption(cancelText, lines, config.m_CancelOrderConfirm, "CancelOrderConfirm", this)) return;
  }
  // Each order is a request of its own, and a failure does not stop the remaining ones. The same
  // mode goes to the call and to KeepUnshownCancelFailure, so both judge alike what was shown.
  for (const std::string& orderNo : orderNos) {
    ReqCancelOrder req;
    req.cancel_order_no = orderNo;
    RspHeader rsp;
    const int mode = CancelTipMode();
    KeepUnshownCancelFailure(CallCancelOrder(rsp, req, mode), mode, rsp);
  }
}

void CEntryFlowDlg::CancelSelected() {
  const std::vector<int> rows = SelectedRows(m_list);
  if (rows.empty()) {
    CAppContext::Instance().ShowMessage(EntryTips("SelNull", "当前没有选中项！"), this);
    return;
  }
  std::vector<std::string> orderNos;
  for (int row : rows) {
    const FlowRowData* data = FlowData(m_list, row);
    // Selected rows that are deals or no longer valid are passed over silently. With a valid
    // order, its deal and a cancelled order selected, one number is sent; the message below
    // appears only when none is left.
    if (data != nullptr && !data->is_deal && IsValidState(data->state)) orderNos.push_back(data->order_no);
  }
  if (orderNos.empty()) {
    CAppContext::Instance().ShowMessage(EntryTips("OrderInvalid", "请选择有效报单！"), this);
    return;
  }
  CancelOrders(orderNos);
}

// Works on the listed rows, so "all" is bounded by the current filter: orders the view does not
// show are not cancelled.
void CEntryFlowDlg::CancelAll() {
  if (m_list.GetItemCount() == 0) {
    CAppContext::Instance().ShowMessage(EntryTips("EntryFlowNull", "当前没有报单流水！"), this);
    return;
  }
  std::vector<std::string> orderNos;
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    const FlowRowData* data = FlowData(m_list, row);
    if (data != nullptr && !data->is_deal && IsValidState(data->state)) orderNos.push_back(data->order_no);
  }
  if (orderNos.empty()) {
    CAppContext::Instance().ShowMessage(EntryTips("AllOrderInvalid", "当前没有有效报单！"), this);
    return;
  }
  CancelOrders(orderNos);
}

void CEntryFlowDlg::OnCancelButton() { CancelSelected(); }
void CEntryFlowDlg::OnCancelAllButton() { CancelAll(); }
void CEntryFlowDlg::OnModifyButton() { ModifySelected(); }

void CEntryFlowDlg::OnListDoubleClick(NMHDR* header, LRESULT* result) {
  const NMITEMACTIVATE* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
  // iItem is -1 for a double click on empty space. Enter arrives here too, as set up in
  // OnInitDialog, so it also starts a cancel.
  if (activate != nullptr && activate->iItem >= 0) CancelSelected();
  *result = 0;
}

// ---- modifying ----

void CEntryFlowDlg::AddPopupPrompt(const std::string& title, const std::string& body, bool popup) {
  PromptMsg tip;
  tip.kind = kPromptKind;
  // With 0 the prompt is still added to the kept prompts, only without popping up.
  tip.popup = popup ? 1 : 0;
  tip.title = title;
  tip.body = body;
  CAppContext::Instance().AddPrompt(tip);
}

// Replaces an order in strict sequence: edit a copy, check it, cancel the old order, wait for the
// confirmed cancel, then place the new one. Up to the cancel, leaving has no effect on the old
// order. Afterwards nothing restores it, so the prompts carry both order texts for entering it
// again by hand.
void CEntryFlowDlg::ModifySelected() {
  CAppContext& context = CAppContext::Instance();
  const std::vector<int> rows = SelectedRows(m_list);
  if (rows.empty()) {
    context.ShowMessage(EntryTips("SelNull", "当前没有选中项！"), this);
    return;
  }
  if (rows.size() > 1) {
    context.ShowMessage(EntryTips("ModifyOrderSelMore", "改单仅支持选中一个，当前选中过多！"), this);
    return;
  }
  const FlowRowData* data = FlowData(m_list, rows[0]);
  if (data == nullptr) return;
  // Works on a fresh copy from the order book. The row's data must not be used once the dialog is
  // open, because notices handled meanwhile can delete the row and free it.
  OrderRecord old;
  old.localOrderNo = data->local_order_no;  // a deal row stands for its order
  if (!COrderHandler::Instance().FindOrder(old)) return;
  if (!IsValidState(old.status)) {
    context.ShowMessage(EntryTips("SelInvalid", "请选择有效报单！"), this);
    return;
  }
  CModifyOrderDlg dialog(this);
  dialog.SetOrder(old);
  if (dialog.DoModal() != IDOK) return;
  OrderParam changed = dialog.GetOrder();
  // The book keeps the instruction the order notice reported apart from the
  // order's own code; the replacement takes it when the record has none.
  if (changed.orderCmd.empty()) changed.orderCmd = dialog.GetOrder().text;
  // A replacement that could not be sent is refused before the old order
  // is cancelled.
  const std::string refusal = OrderRefusal(changed);
  if (!refusal.empty()) {
    context.ShowMessage(refusal, this);
    return;
  }

  CConfigMgr& config = CConfigMgr::Instance();
  const CustomTexts& custom = CLanguageMgr::Instance().Custom;
  const std::string modify = EntryTips("ModifyOrder", "改单");
  const std::string failed = TextOrDefault(custom.failed, "失败");
  const std::string colon = Colon();
  const std::string original = EntryTips("OriginalOrder", "原报单");
  const std::string tipsText = EntryTips("Tips", "提示信息");
  const std::string title = modify + failed;

  ReqCancelOrder req;
  req.cancel_order_no = old.orderNo;
  RspHeader cancelRsp;
  const int cancelled = CallCancelOrder(cancelRsp, req, config.m_TipsAndFeedBackCancelSucceed ? 1 : 3);
  // A failure the options do not pop up is still kept among the prompts.
  if (cancelled != 0) {
    AddPopupPrompt(title,
                   modify + failed + colon + original + "(" + old.orderNo + ")" +
                       EntryTips("CancelFailed", "撤单失败，不执行新报单下单！") + "\r\n" + tipsText + colon +
                       cancelRsp.rsp_msg + "\r\n",
                   config.m_TipsAndFeedBackCancelFail != 0);
    return;
  }
  // Set before the wait because OnOrderCancelled ignores cancels while it is empty, and cleared
  // right after so that a late notice cannot close a busy dialog opened for something else.
  m_pendingModifyKey = old.localOrderNo;
  const int wait = config.m_ModifyOrderDelay != 0 ? config.m_ModifyOrderDelay : kDefaultModifyWaitMs;
  const bool confirmed = context.ShowBusyDialog(wait);
  m_pendingModifyKey.clear();
  const std::string oldInfo = EntryTips("OriginalOrderInfo", "原报单信息") + colon + OrderText(old) + "\r\n";
  const std::string newInfo = EntryTips("ModifyOrderInfo", "改单信息") + colon + OrderText(changed) + "\r\n";
  // Without a confirmed cancel the old order may still be working and could match, so sending the
  // replacement now might leave two orders in the market.
  if (!confirmed) {
    AddPopupPrompt(
        title,
        modify + failed + colon + original + "(" + old.orderNo + ")" +
            EntryTips("CancelSus", "撤单发出成功，因回报超时导致新报单未发出，请等待撤单状态成功后再次手动报单！") +
            "\r\n" + oldInfo + newInfo);
    return;
  }
  RspPlaceOrder rsp;
  const int placed = SendCheckedOrder(rsp, changed, 3, false);
  // As tested below, modes 0 and 1 tell of a success and 0 and 2 pop up a failure. The two are not
  // treated alike: a success in mode 2 or 3 leaves no prompt, while a failure is always kept and
  // the mode only decides whether it pops up.
  const int mode = OrderTipMode();
  if (placed == 0 && (mode == 0 || mode == 1))
    AddPopupPrompt(modify + TextOrDefault(custom.sus, "成功"), modify + TextOrDefault(custom.sus, "成功") + "！\r\n" +
                                                                   oldInfo + newInfo + tipsText + colon + rsp.rsp_msg +
                                                                   "\r\n");
  else if (placed != 0)
    AddPopupPrompt(title,
                   modify + failed + colon + original + "(" + old.orderNo + ")" +
                       EntryTips("CancelSus", "撤单成功，新报单下单失败！") + "\r\n" + oldInfo + newInfo + tipsText +
                       colon + rsp.rsp_msg + "\r\n",
                   mode == 0 || mode == 2);
}
