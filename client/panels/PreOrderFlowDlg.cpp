/*
 * Shows the pre-order manager's orders as list rows and turns the customer's delete, send and
 * modify actions into calls on that manager. A row keeps just the pre-order id as item data, so an
 * action looks the order up again by that id instead of trusting what the row displays. Changes in
 * the manager arrive as one notification with an id and a change code, which patches, inserts or
 * removes a single row or refills the list. The filter decides which orders a refill collects and
 * which new orders get a row. A trigger price is edited in a modal dialog that works on its own
 * copy, and the list hands the result to the manager while the stop pair is frozen.
 */
#include "client/panels/PreOrderFlowDlg.h"

#include <cstdlib>

#include "client/business/CodeTableMgr.h"
#include "client/business/CodeTexts.h"
#include "client/controls/InputLimits.h"
#include "client/business/PreOrderMgr.h"
#include "client/business/PriceText.h"
#include "client/business/QuoteCache.h"
#include "client/controls/SchemeLink.h"
#include "client/controls/Selectors.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/MyLog.h"
#include "client/panels/ConfirmDlg.h"
#include "client/panels/EntryFlowDlg.h"
#include "client/panels/OrderChecks.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/TradeDlg.h"

namespace {

constexpr const char kPreOrderListName[] = "PreOrder";
constexpr UINT_PTR kActiveTimer = 1002;
// The check interval setting is multiplied by this for SetTimer, which takes milliseconds: a
// setting of 5 gives 5000.
constexpr int kPreOrderMsPerSecond = 1000;
constexpr int kFilterHeight = 18;
constexpr int kPreOrderBarWidth = 320;

// The first of each pair is the column key that FillRow writes to and ColourStates looks up. A key
// renamed here has to be renamed there as well.
const std::vector<std::pair<const char*, const char*>> kPreOrderColumns = {
    {"Type", "类型"},         {"State", "状态"},        {"TriCondition", "触发条件"},
    {"ProdCode", "合约代码"}, {"ExchType", "交易方式"}, {"Price", "价格"},
    {"hand", "手数"},         {"Time", "时间"},         {"OrderType", "指令类型"},
};

// One radio button of the filter strip: the message id its click sends, the key and text for its
// caption, its width, and the value SetFilter gets for it.
struct FilterButton {
  UINT id;
  const char* key;
  const char* text;
  int width;
  int filter;
};
// The position in this table is also the index into m_filters, but it is not the filter value: the
// button at index 1 stands for filter 2 and the one at index 2 for filter 1. Index 0 has to match
// the initial m_filter of 0, because OnInitDialog checks that button without calling SetFilter.
constexpr FilterButton kFilterButtons[] = {{kIdFilterUnsent, "readysend", "未发送", 70, 0},
                                           {kIdFilterFailed, "sendfailed", "发送失败", 80, 2},
                                           {kIdFilterSent, "sended", "已发送", 70, 1},
                                           {kIdFilterAll, "AllOrder", "全部", 60, kPreOrderFilterAll}};

// Stop kinds are the ones with an editable trigger price. They also show a price type and slippage
// in the price column instead of a fixed order price.
bool IsStopKind(int kind) { return kind == kPreOrderStopLoss || kind == kPreOrderTakeProfit; }

// A stop loss of a buy order and a take profit of a sell order fire above
// the current price; the other two below it.
bool FiresAbove(const PreOrderInfo& order) {
  // The inequality works as an exclusive or. A stop loss that buys gives true != false, so above;
  // a stop loss that sells gives true != true, so below; take profit is the mirror image of both.
  const bool sells = order.order.tradeType.bs == kSideSell;
  return (order.kind == kPreOrderStopLoss) != sells;
}

// For a stop order the cell holds the price type followed by the slippage in ticks: 3 appends
// "+3T", -2 appends " -2T", and 0 appends nothing.
std::string PriceCell(const PreOrderInfo& order) {
  if (!IsStopKind(order.kind)) return FormatOrderPrice(order.order);
  std::string text = GetCompareTypeText(order.trigger.orderPriceType);
  const int ticks = order.trigger.slippageTicks;
  if (ticks > 0) text += "+" + std::to_string(ticks) + "T";
  else if (ticks < 0) text += " -" + std::to_string(-ticks) + "T";
  return text;
}

}  // namespace

std::string CheckNewTriggerPrice(const PreOrderInfo& order, double price) {
  // This also catches an empty or unreadable edit field, for which atof in the dialog's OnOK
  // yields 0.
  if (DoubleSign(price) <= 0) return "修改价格必须大于0";
  double current = 0;
  // Without a current quote there is nothing to compare with, so any positive price is accepted.
  if (!CQuoteCache::Instance().GetQuoteValue(current, order.trigger.triggerBasis, order.order.key)) return "";
  const std::string name = GetCompareTypeText(order.trigger.triggerBasis);
  // The result is 5 when the new price is higher than the current one, 4 when it is lower and 3
  // when they are equal. Equality is refused in both directions: with a current price of 500, an
  // order that fires above needs more than 500, and 500 itself is turned down.
  const int op = ComparePriceOp(price, current);
  if (FiresAbove(order) && op != 5) return "修改价格必须大于" + name;
  if (!FiresAbove(order) && op != 4) return "修改价格必须小于" + name;
  return "";
}

// ---- the modification dialog ----

BEGIN_MESSAGE_MAP(CPreModifyDlg, CBaseDialog)
END_MESSAGE_MAP()

CPreModifyDlg::CPreModifyDlg(const PreOrderInfo& order, CWnd* parent)
    : CBaseDialog(IDD_PRE_MODIFY, parent, false), m_order(order) {}

void CPreModifyDlg::DoDataExchange(CDataExchange* dx) {
  CBaseDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_PRE_MODIFY_PRICE, m_price);
}

// Fills the dialog from the copied order. The price starts at the present trigger price, while the
// trigger basis and the comparison are shown as plain text and cannot be changed here.
BOOL CPreModifyDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  const std::string word = m_order.kind == kPreOrderStopLoss ? "止损" : "止盈";
  SetWindowText((word + "单触发价格修改").c_str());
  const std::string& id = m_order.order.key.instId;
  m_price.SetDecimalFormat(kRangeBoth, 2, 0.01, 0, 0, 99999999, false);
  SetPriceSpinByTick(&m_price, id);
  m_price.SetText(FormatInstPricePlain(m_order.trigger.triggerPrice, id).c_str(), false);
  m_price.SetTextColor(SchemeColor("clrText"));
  m_price.SetBkColor(SchemeColor("clrbk"));
  const std::string type = GetCompareTypeText(m_order.trigger.triggerBasis);
  SetDlgItemText(IDC_PRE_MODIFY_TYPE, type.c_str());
  SetDlgItemText(IDC_PRE_MODIFY_COMPARE, GetCompareOpText(m_order.trigger.comparison).c_str());
  // The direction comes from FiresAbove, the same function CheckNewTriggerPrice uses, so the hint
  // and the refusal cannot disagree.
  const std::string hint = "提示：修改" + word + "价格需" + (FiresAbove(m_order) ? "大于" : "小于") + "当前" + type;
  SetDlgItemText(IDC_PRE_MODIFY_HINT, hint.c_str());
  return TRUE;
}

// The dialog closes with IDOK only after the price passes the check and the customer answers yes.
// Both early returns skip the base OnOK, which leaves the dialog open with the typed price still
// in it.
void CPreModifyDlg::OnOK() {
  CAppContext& app = CAppContext::Instance();
  const double price = std::atof(m_price.GetText().c_str());
  const std::string refusal = CheckNewTriggerPrice(m_order, price);
  if (!refusal.empty()) {
    app.ShowMessage(refusal, this);
    return;
  }
  const std::string word = m_order.kind == kPreOrderStopLoss ? "止损" : "止盈";
  const std::string question = "确认修改" + word + "单，触发条件为：\n\n\t当" +
                               GetCompareTypeText(m_order.trigger.triggerBasis) + " " +
                               GetCompareOpText(m_order.trigger.comparison) + " " +
                               FormatInstPrice(price, m_order.order.key.instId) + " 时发出\n";
  if (app.ShowMessageBox(question, "修改提醒", this, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
  // Only the dialog's own copy changes. The caller reads it through GetTriggerPrice after DoModal
  // and passes it to the manager.
  m_order.trigger.triggerPrice = price;
  CBaseDialog::OnOK();
}

// ---- the list ----

BEGIN_MESSAGE_MAP(CPreOrderFlowDlg, CAutoAdjustScrollCtrlBaseDlg)
ON_WM_TIMER()
ON_NOTIFY(NM_DBLCLK, kListControlId, OnListDoubleClick)
ON_MESSAGE(kMsgPreOrderChanged, OnPreOrderChanged)
ON_MESSAGE(kMsgPositionsUpdated, OnPositionsUpdated)
ON_MESSAGE(kIdFilterUnsent, OnFilterUnsent)
ON_MESSAGE(kIdFilterFailed, OnFilterFailed)
ON_MESSAGE(kIdFilterSent, OnFilterSent)
ON_MESSAGE(kIdFilterAll, OnFilterAll)
ON_MESSAGE(kMsgActiveOrderOptions, OnActiveOrderOptions)
END_MESSAGE_MAP()

CPreOrderFlowDlg::CPreOrderFlowDlg(CWnd* parent) : CAutoAdjustScrollCtrlBaseDlg(parent) {
  SetPageKind(kPreOrderPanelKind);
  SetListName(kPreOrderListName);
  // A row's item data is the pre-order id, nothing to free.
  m_list.SetOwnItemData(false);
}

// Builds the filter strip, registers for notifications and does the first fill. The strip comes
// before the layout call because the list has to know its companion window by then, and FillList
// comes last, when the columns and the filter are in place.
BOOL CPreOrderFlowDlg::OnInitDialog() {
  CAutoAdjustScrollCtrlBaseDlg::OnInitDialog();
  CConfigMgr& config = CConfigMgr::Instance();
  if (config.m_ActiveOrder) {
    SetTimer(kActiveTimer, UINT(config.m_ActiveOrderCheckInterval * kPreOrderMsPerSecond), nullptr);
    m_activeTimer = true;
  }
  if (m_bar.CreateStrip(&m_list, this)) {
    for (size_t i = 0; i < 4; ++i) {
      const FilterButton& b = kFilterButtons[i];
      DWORD style = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
      // Only the first button opens a group, so all four form one radio group and Windows unchecks
      // the others on a click. A WS_GROUP on a later button would split them.
      if (i == 0) style |= WS_GROUP | WS_TABSTOP;
      m_filters[i].Create(TipsText(b.key, b.text).c_str(), style, CRect(0, 0, b.width, kFilterHeight), &m_bar, b.id);
      m_bar.AddChild(&m_filters[i]);
    }
    m_filters[0].SetCheck(BST_CHECKED);
    m_bar.LayoutChildren();
    m_bar.SendMessage(kMsgFontsChanged);
    m_list.SetCompanionWnd(&m_bar);
    m_list.SetCompanionWidth(kPreOrderBarWidth);
    SetCompanionWnd(&m_bar);
  }
  ShowButtonPage(false);
  // The handle is kept separately because MFC has already cleared m_hWnd when PostNcDestroy runs,
  // and unregistering needs the same value that was registered.
  m_registered = m_hWnd;
  CMsgNotifyMgr::Instance().Register(kGroupPreOrderChanges, m_hWnd);
  CMsgNotifyMgr::Instance().Register(kGroupHoldings, m_hWnd);
  FillList();
  return TRUE;
}

// Both groups are left here with the stored handle. It stays null when OnInitDialog never got as
// far as registering, and then there is nothing to undo.
void CPreOrderFlowDlg::PostNcDestroy() {
  if (m_registered) {
    CMsgNotifyMgr::Instance().Unregister(kGroupPreOrderChanges, m_registered);
    CMsgNotifyMgr::Instance().Unregister(kGroupHoldings, m_registered);
    m_registered = nullptr;
  }
  CAutoAdjustScrollCtrlBaseDlg::PostNcDestroy();
}

void CPreOrderFlowDlg::ShowButtonPage(bool shown) {
  // The flag is set before the layout calls, since RelayoutList and AutoAdjust both branch on it.
  m_buttonPage = shown;
  for (UINT id : {kIdPreOrderDelete, kIdPreOrderSend})
    if (CWnd* button = GetDlgItem(id)) button->ShowWindow(shown ? SW_SHOW : SW_HIDE);
  RelayoutList();
  AutoAdjust();
}

void CPreOrderFlowDlg::RelayoutList() {
  if (!m_buttonPage) {
    CAutoAdjustScrollCtrlBaseDlg::RelayoutList();
    return;
  }
  PlaceListBesideButtons({kIdPreOrderDelete, kIdPreOrderSend});
}

void CPreOrderFlowDlg::AutoAdjust() {
  if (!m_buttonPage) {
    CAutoAdjustScrollCtrlBaseDlg::AutoAdjust();
    return;
  }
  // Placing the list can trigger another size adjustment, so the flag stops this method from
  // entering itself again. The window test covers calls that come before the list exists or after
  // it is gone.
  if (m_adjustingPage || !::IsWindow(m_list.GetSafeHwnd())) return;
  m_adjustingPage = true;
  PlaceListAboveBar(m_bar);
  m_adjustingPage = false;
}

BOOL CPreOrderFlowDlg::PreTranslateMessage(MSG* msg) {
  // Tab on the send button wraps round to the delete button instead of leaving the page. This
  // applies only while the button page is shown; other keys go to the base class.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && m_buttonPage &&
      ::GetFocus() == ::GetDlgItem(m_hWnd, kIdPreOrderSend)) {
    if (CWnd* first = GetDlgItem(kIdPreOrderDelete)) first->SetFocus();
    return TRUE;
  }
  return CAutoAdjustScrollCtrlBaseDlg::PreTranslateMessage(msg);
}

void CPreOrderFlowDlg::LoadListColumns() {
  // The column set is handed over under the list's name before the base class loads the columns.
  HoldingColumnFile(kPreOrderListName, kPreOrderColumns);
  CAutoAdjustScrollCtrlBaseDlg::LoadListColumns();
}

// The filter values 0, 1 and 2 are compared directly with the order's state, so they have to stay
// equal to the state constants. kPreOrderFilterAll lets every state through.
bool CPreOrderFlowDlg::Passes(const PreOrderInfo& order) const {
  return m_filter == kPreOrderFilterAll || m_filter == order.state;
}

void CPreOrderFlowDlg::FillList() {
  m_list.DeleteAllItems();
  std::vector<PreOrderInfo> orders;
  CPreOrderMgr::Instance().CollectPreOrders(orders, m_filter);
  // Each order goes in at row 0, so the last one collected ends up on top. A newly added order is
  // also inserted at row 0, which keeps the two paths consistent.
  for (const PreOrderInfo& order : orders) InsertRow(0, order);
  ColourStates();
}

void CPreOrderFlowDlg::InsertRow(int row, const PreOrderInfo& order) {
  // The control returns the index it really used, or a negative value on failure, so the id and
  // the cells are written to the returned row.
  row = m_list.InsertItem(row, "");
  if (row < 0) return;
  m_list.SetItemData(row, static_cast<DWORD_PTR>(order.id));
  FillRow(row, order);
}

void CPreOrderFlowDlg::FillRow(int row, const PreOrderInfo& order) {
  SetCellByKey(m_list, row, "Type", GetPreOrderTypeText(order));
  SetCellByKey(m_list, row, "State", GetPreOrderStateText(order.state));
  SetCellByKey(m_list, row, "TriCondition", GetPreOrderConditionText(order));
  SetCellByKey(m_list, row, "ProdCode", order.order.key.instId);
  SetCellByKey(m_list, row, "ExchType", GetTradeTypeName(order.order.tradeType));
  SetCellByKey(m_list, row, "Price", PriceCell(order));
  SetCellByKey(m_list, row, "hand", std::to_string(order.order.amount));
  SetCellByKey(m_list, row, "Time", order.createText);
  SetCellByKey(m_list, row, "OrderType", CCodeTableMgr::GetCodeName("b_order_type", order.order.orderCmd));
}

// Recolours the whole state column: red text for sent orders, black for the rest, over alternating
// backgrounds. Colours are stored by row index, so after an insertion or deletion the stored ones
// no longer match their rows and this has to run again.
void CPreOrderFlowDlg::ColourStates() {
  m_list.ClearCellColors();
  const int column = m_list.FindColumnById("State");
  if (column < 0) return;
  const std::string sent = GetPreOrderStateText(kPreOrderSent);
  for (int row = 0; row < m_list.GetItemCount(); ++row) {
    const COLORREF back = SchemeColor(row % 2 == 0 ? "clrListOdd" : "clrListEven");
    // The state is recognised by comparing the cell's text with the text for a sent order, so the
    // cell must be filled by GetPreOrderStateText before this runs.
    const bool isSent = std::string(m_list.GetItemText(row, column).GetString()) == sent;
    m_list.StoreCellColor(row, column, isSent ? RGB(255, 0, 0) : RGB(0, 0, 0), back);
  }
  m_list.Invalidate(FALSE);
}

int CPreOrderFlowDlg::RowId(int row) {
  // An index out of range gives -1, so callers can pass a row without checking it first.
  if (row < 0 || row >= m_list.GetItemCount()) return -1;
  return static_cast<int>(m_list.GetItemData(row));
}

int CPreOrderFlowDlg::FindRowOfId(int id) {
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    if (RowId(row) == id) return row;
  return -1;
}

// Returns the selected rows in ascending order. DeleteSelection depends on that order when it
// walks them backwards.
std::vector<int> CPreOrderFlowDlg::Selection() {
  std::vector<int> rows;
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    if (m_list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) rows.push_back(row);
  return rows;
}

// Applies one change from the manager to the list. The order is fetched afresh by id, because the
// message carries only the id and a code: 0 added, 1 state, 2 trigger condition, 3 removed, 4
// refill, 5 quantity. Codes that do not concern a shown row have no effect on the rows.
LRESULT CPreOrderFlowDlg::OnPreOrderChanged(WPARAM wParam, LPARAM change) {
  const int id = static_cast<int>(wParam);
  PreOrderInfo order;
  const bool known = CPreOrderMgr::Instance().FindPreOrder(order, id);
  const int row = FindRowOfId(id);
  switch (change) {
    case 0:
      // The row test keeps an order that is already listed from appearing twice, for example when
      // a refill picked it up before this message was handled.
      if (known && Passes(order) && row < 0) InsertRow(0, order);
      break;
    case 1:
      if (row < 0 || !known) break;
      // Under the unsent filter a row stays only while its order is waiting or revoked; once it
      // has another state, such as sent, the row is removed. Under the other filters only the text
      // is updated.
      if (m_filter != 0 || order.state == kPreOrderWaiting || order.state == kPreOrderRevoked)
        SetCellByKey(m_list, row, "State", GetPreOrderStateText(order.state));
      else m_list.DeleteItem(row);
      break;
    case 2:
      if (row >= 0 && known) SetCellByKey(m_list, row, "TriCondition", GetPreOrderConditionText(order));
      break;
    case 3:
      // This case does not ask whether the manager still knows the order, since a removed one may
      // no longer be found. The row test covers an order that is filtered out or whose row is
      // already gone.
      if (row >= 0) m_list.DeleteItem(row);
      break;
    case 4:
      // FillList recolours by itself, so this case returns without the common ColourStates below.
      FillList();
      return 1;
    case 5:
      if (row >= 0 && known) SetCellByKey(m_list, row, "hand", std::to_string(order.order.amount));
      break;
    default:
      return 1;
  }
  ColourStates();
  return 1;
}

// The buttons are set here as well because the filter can be changed from code without a click.
// The window test allows for a strip that was not created.
void CPreOrderFlowDlg::SetFilter(int filter) {
  m_filter = filter;
  for (size_t i = 0; i < 4; ++i)
    if (::IsWindow(m_filters[i].GetSafeHwnd()))
      m_filters[i].SetCheck(kFilterButtons[i].filter == filter ? BST_CHECKED : BST_UNCHECKED);
  FillList();
}

BOOL CPreOrderFlowDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The filter buttons' clicks come from the strip as messages 3120 to 3124.
  // Only a button's click acts: its drawn press and double click are no command.
  if (lParam && HIWORD(wParam) != BN_CLICKED) return CAutoAdjustScrollCtrlBaseDlg::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case kIdPreOrderDelete:
      DeleteSelection();
      return TRUE;
    case kIdPreOrderSend: {
      const std::vector<int> rows = Selection();
      // Several rows may be selected, but only the topmost is sent. With none selected, -1 leads
      // to the "nothing selected" message in SendSelection.
      SendSelection(rows.empty() ? -1 : rows[0]);
      return TRUE;
    }
    case kIdPreOrderModify:
      ModifySelection();
      return TRUE;
    default:
      return CAutoAdjustScrollCtrlBaseDlg::OnCommand(wParam, lParam);
  }
}

void CPreOrderFlowDlg::DeleteSelection() {
  CAppContext& app = CAppContext::Instance();
  const std::vector<int> rows = Selection();
  if (rows.empty()) {
    app.ShowMessage(TipsText("SelNull", "当前没有选中项！"), this);
    return;
  }
  if (app.ShowMessageBox(TipsText("DelSelPreOrder", "确认删除所选预埋单？"), TipsText("Confirm", "确认"), this,
                         MB_YESNO | MB_ICONINFORMATION) != IDYES)
    return;
  // Rows are deleted from the bottom up so that the remaining indices stay valid. With rows 1 and
  // 3 selected, deleting 1 first would move the old row 3 to index 2. The id is read before the
  // row goes, because the row is the only place the list keeps it.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    CPreOrderMgr::Instance().RemovePreOrder(RowId(*it));
    m_list.DeleteItem(*it);
  }
  if (m_list.GetItemCount() > 0) m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  ColourStates();
}

// Sends the order of one row after checking that it still exists and may be sent, and after an
// optional confirmation. Both the send button and a double click on a row end up here.
void CPreOrderFlowDlg::SendSelection(int row) {
  CAppContext& app = CAppContext::Instance();
  PreOrderInfo order;
  if (row < 0 || !CPreOrderMgr::Instance().FindPreOrder(order, RowId(row))) {
    app.ShowMessage(TipsText("SelNull", "当前没有选中项！"), this);
    return;
  }
  // Besides waiting orders, the manager can allow some orders in another state to be sent again.
  if (order.state != kPreOrderWaiting && !CPreOrderMgr::Instance().IsSendableAgain(order.id)) {
    app.ShowMessage(TipsText("statusIsNotNoSend", "当前项不处于未发送状态!"), this);
    return;
  }
  CConfigMgr& config = CConfigMgr::Instance();
  if (config.m_PreOrderConfirm) {
    // Only the confirmation text is built from this local copy. The sending below goes by id and
    // lets the manager use its own order.
    CPreOrderMgr::Instance().GetStopOrderToSend(order, order.id);
    const OrderParam& o = order.order;
    std::string text =
        "下单: " + o.key.instId + " " + GetTradeTypeName(o.tradeType) + " " + std::to_string(o.amount) + "手";
    // Delivery kinds are confirmed without a price.
    if (!IsDeliveryTradeKind(o.tradeType.kind)) text += " 价格: " + FormatOrderPrice(o);
    if (!ConfirmWithOption(GetTradeTypeName(o.tradeType), text, config.m_PreOrderConfirm, "PreOrderConfirm", this))
      return;
  }
  CMyLog::Instance().Log("CPreOrderFlowDlg::SendSelection", __LINE__, 1, 0, "%s", "手动发送预埋单.");
  // Sent by hand at once: a refusal is told as the user's options ask,
  // else kept among the prompts with the server's reason.
  constexpr bool kByHand = true;
  if (!CPreOrderMgr::Instance().SendPreOrderNow(order.id, kByHand))
    app.ShowMessage(TipsText("withoutPriceCannotSend", "当前项已不存在, 无法发送报单!"), this);
}

// Changes the trigger price of exactly one stop order. The checks run from cheap to binding: the
// selection, the order's kind, and then the freeze, which has to succeed before the dialog opens.
void CPreOrderFlowDlg::ModifySelection() {
  CAppContext& app = CAppContext::Instance();
  const std::vector<int> rows = Selection();
  if (rows.empty()) {
    app.ShowMessage(TipsText("SelNull", "当前没有选中项！"), this);
    return;
  }
  if (rows.size() > 1) {
    app.ShowMessage(TipsText("ModifyOrderSelMore", "改单仅支持选中一个，当前选中过多！"), this);
    return;
  }
  PreOrderInfo order;
  if (!CPreOrderMgr::Instance().FindPreOrder(order, RowId(rows[0]))) return;
  if (!IsStopKind(order.kind)) {
    app.ShowMessage(TipsText("PreModifyTypeConditions", "只支持止盈止损单修改!"), this);
    return;
  }
  CPreOrderMgr& manager = CPreOrderMgr::Instance();
  const std::string pair = order.trigger.matchNoText;
  // The modal dialog keeps dispatching messages, so the program goes on working while the customer
  // types. Freezing both orders of the pair first keeps them on hold meanwhile. A failed freeze
  // ends here, with nothing to release.
  if (!manager.SetStopOrdersFrozen(pair, true)) {
    app.ShowMessage(TipsText("statusIsNotNoSend", "当前项不处于未发送状态!"), this);
    return;
  }
  CPreModifyDlg dialog(order, this);
  // A result of 3 means the price is unchanged, in which case the manager is not called. The
  // comparison uses the order read before the dialog opened.
  if (dialog.DoModal() == IDOK && ComparePriceOp(dialog.GetTriggerPrice(), order.trigger.triggerPrice) != 3)
    manager.ModifyTriggerPrice(order.id, dialog.GetTriggerPrice());
  // Reached after OK and after cancel alike. A new return added between the freeze and this line
  // would leave the pair frozen.
  manager.SetStopOrdersFrozen(pair, false);
}

void CPreOrderFlowDlg::OnListDoubleClick(NMHDR* header, LRESULT* result) {
  const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
  // A double click on the empty part of the list reports item -1 and is ignored.
  if (activate && activate->iItem >= 0) SendSelection(activate->iItem);
  *result = 0;
}

// Reports whether unsent pre-orders exist, judged by the manager and not by the visible rows, so
// the active filter has no influence.
void CPreOrderFlowDlg::RefreshActiveState() {
  SetActiveOrderShown(this, CPreOrderMgr::Instance().HasUnsentPreOrders(), false);
}

void CPreOrderFlowDlg::OnTimer(UINT_PTR id) {
  if (id == kActiveTimer) RefreshActiveState();
  else CAutoAdjustScrollCtrlBaseDlg::OnTimer(id);
}

// Applies changed options while the panel is open. Calling SetTimer again with the same id
// replaces the running timer, so a new interval takes effect without killing the old one first.
LRESULT CPreOrderFlowDlg::OnActiveOrderOptions(WPARAM, LPARAM) {
  CConfigMgr& config = CConfigMgr::Instance();
  if (config.m_ActiveOrder) {
    SetTimer(kActiveTimer, UINT(config.m_ActiveOrderCheckInterval * kPreOrderMsPerSecond), nullptr);
    m_activeTimer = true;
  } else {
    if (m_activeTimer) KillTimer(kActiveTimer);
    m_activeTimer = false;
    // With the timer stopped no further tick would withdraw the indication, so it is switched off
    // here explicitly.
    SetActiveOrderShown(this, false, true);
  }
  return 1;
}
