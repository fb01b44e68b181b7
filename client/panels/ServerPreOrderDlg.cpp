/*
 * Shows the conditional orders held by the server, with a bar for filtering, refreshing and
 * cancelling them. Queries and cancels asked from the page are queued on the worker thread; each
 * task leaves its result in a slot under a lock and posts a message, and the page then takes the
 * result on its own thread. Page and tasks share ownership of the slot, so a task that outlives
 * the page still has somewhere to write and finds no window to post to. The bar's timer asks for
 * refreshes only while orders are known to be present, and repeated failed answers make the page
 * switch the timer off.
 */
#include "client/panels/ServerPreOrderDlg.h"

#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "client/business/CodeTableMgr.h"
#include "client/business/CodeTexts.h"
#include "client/business/InstMgr.h"
#include "client/business/PreOrderMgr.h"
#include "client/business/SystemParamMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/MyLog.h"
#include "client/panels/EntryFlowDlg.h"
#include "client/panels/HoldingParts.h"
#include "client/panels/PanelsResource.h"
#include "client/trade/TradeHandler.h"
#include "client/trade/WorkThreadHandler.h"

namespace {

constexpr const char kSerPreOrderListName[] = "SerPreOrder";
constexpr UINT_PTR kRefreshTimer = 1000;
constexpr int kBarWidth = 500;
constexpr int kMsPerSecond = 1000;
constexpr int kQueryFlag = 1;
constexpr int kCancelFlag = 4;
constexpr int kNoPriceType = 26;
constexpr unsigned kRowsWithNumbers = 28;

// Drives both the column file and the filling of rows. Each key needs a branch in
// ServerPreOrderCell, which returns an empty text for a key it doesn't know.
const std::vector<std::pair<const char*, const char*>> kSerColumns = {
    {"Type", "类型"},
    {"State", "状态"},
    {"TriCondition", "触发条件"},
    {"ProdCode", "合约代码"},
    {"ExchType", "交易方式"},
    {"Price", "价格"},
    {"hand", "手数"},
    {"Time", "时间"},
    {"serial_no", "流水号"},
    {"src_match_no", "成交编号"},
    {"send_status", "发送状态"},
    {"rsp_msg", "信息"},
    {"seq_no", "序号"},
    {"order_no", "报单号"},
};

// A column of a server row by position; empty past the row's end.
std::string At(const ArrayListMsg& row, unsigned column) {
  return column < row.size() ? row.GetStringEx(column) : std::string();
}

// Maps the server's code to the client's price type: "2" gives 1, "0" gives 2, "1" gives 3, and
// anything else, an empty code included, gives kNoPriceType.
int PriceTypeOfValueType(const std::string& code) {
  return code == "2" ? 1 : code == "0" ? 2 : code == "1" ? 3 : kNoPriceType;
}

}  // namespace

// Makes a cell's text from a server row whose columns are known only by position, so the numbers
// used here must follow the server's layout. A short row gives empty texts through At, not an
// error.
std::string ServerPreOrderCell(const ArrayListMsg& row, const std::string& key) {
  if (key == "Type") return GetPreOrderKindText(std::atoi(At(row, 3).c_str()), true);
  if (key == "State") return CCodeTableMgr::GetCodeName("trigger_status", At(row, 15));
  // Fills a temporary record with just the trigger's fields so that GetPreOrderConditionText can
  // word the condition.
  if (key == "TriCondition") {
    PreOrderInfo record;
    record.kind = kPreOrderCondition;
    record.serverFlag = 1;
    record.order.key = InstKey(At(row, 6));
    record.trigger.triggerBasis = PriceTypeOfValueType(At(row, 11));
    record.trigger.comparison = DecodeTriggerCondition(At(row, 10));
    double tick = 0;
    const double base = std::atof(At(row, 12).c_str());
    // The trigger price is a base plus an offset in ticks: base 400, offset 5 and a tick of 0.01
    // give 400.05. Without a known tick size the offset can't be priced and the base is shown
    // alone.
    record.trigger.triggerPrice =
        CInstMgr::Instance().GetTickSize(tick, record.order.key) ? base + std::atof(At(row, 13).c_str()) * tick : base;
    return GetPreOrderConditionText(record);
  }
  if (key == "ProdCode") return At(row, 6);
  if (key == "ExchType") return CCodeTableMgr::GetCodeName("exch_code", At(row, 5));
  if (key == "Price") {
    // With "9" column 7 holds the price itself. With other codes the text is the price type
    // followed by the tick offset: an offset of 3 adds "+3T", -2 adds "-2T" and 0 adds nothing.
    if (At(row, 9) == "9") return At(row, 7);
    std::string text = GetCompareTypeText(PriceTypeOfValueType(At(row, 9)));
    const int ticks = std::atoi(At(row, 14).c_str());
    if (ticks > 0) text += "+" + std::to_string(ticks) + "T";
    else if (ticks < 0) text += "-" + std::to_string(-ticks) + "T";
    return text;
  }
  if (key == "hand") return At(row, 8);
  if (key == "Time") {
    const std::string time = At(row, 16);
    // Cuts the fraction off at the last dot, so "10:15:30.123" becomes "10:15:30"; a time without
    // a dot stays whole.
    const std::string::size_type dot = time.rfind('.');
    return dot == std::string::npos ? time : time.substr(0, dot);
  }
  if (key == "serial_no") return At(row, 0);
  if (key == "src_match_no") return At(row, 4);
  if (key == "send_status") return CCodeTableMgr::GetCodeName("send_status", At(row, 26));
  if (key == "rsp_msg") return At(row, 27);
  if (key == "seq_no") return row.size() > kRowsWithNumbers ? At(row, 28) : std::string();
  if (key == "order_no") return row.size() > kRowsWithNumbers ? At(row, 29) : std::string();
  return std::string();
}

// ---- the bar ----

static UINT g_closeAutoRefresh = ::RegisterWindowMessage("CSerPreOrderCtrlDlg::sm_CloseAutoRefresh");

BEGIN_MESSAGE_MAP(CSerPreOrderCtrlDlg, CBaseDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(g_closeAutoRefresh, OnCloseAutoRefresh)
END_MESSAGE_MAP()

CSerPreOrderCtrlDlg::CSerPreOrderCtrlDlg(CWnd* parent) : CBaseDialog(IDD_SER_PRE_ORDER_BAR, parent, false) {}

UINT CSerPreOrderCtrlDlg::CloseAutoRefreshMessage() { return g_closeAutoRefresh; }

// One flag for the whole process, shared by the bar and the list. ApplyAnswer sets it from the
// last answer, ApplyCheckBox sets it to true, and OnTimer asks for nothing while it is false.
bool& CSerPreOrderCtrlDlg::OrdersPresent() {
  static bool present = false;
  return present;
}

// The parent is the window the bar sits in, the owner is the one that receives its requests. The
// owner is stored before Create because creating the dialog can already send commands to
// OnCommand.
BOOL CSerPreOrderCtrlDlg::CreateBar(CWnd* parent, CWnd* owner) {
  m_owner = owner;
  if (!Create(IDD_SER_PRE_ORDER_BAR, parent)) return FALSE;
  ShowWindow(SW_SHOW);
  return TRUE;
}

void CSerPreOrderCtrlDlg::DoDataExchange(CDataExchange* dx) {
  CBaseDialog::DoDataExchange(dx);
  DDX_Control(dx, kIdSerFilter, m_filter);
}

BOOL CSerPreOrderCtrlDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  const struct {
    const char* text;
    const char* code;
  } states[] = {{"全部", ""}, {"未触发", "0"}, {"已触发", "1"}, {"已撤销", "2"}, {"已失效", "3"}};
  int index = 0;
  for (const auto& state : states) m_filter.InsertItem(index++, state.text, state.code);
  m_filter.SetCurSel(0);
  // Eight typed digits reach at most 99999999, which keeps the conversion in ApplyPeriod within an
  // int.
  SendDlgItemMessage(kIdSerInterval, EM_LIMITTEXT, 8, 0);
  bool autoRefresh = false;
  int period = 0;
  CConfigMgr::Instance().GetServerPreOrderSetting(autoRefresh, period);
  m_period = period < kMinRefreshSeconds ? kMinRefreshSeconds : period;
  CheckDlgButton(kIdSerAuto, autoRefresh ? BST_CHECKED : BST_UNCHECKED);
  // Setting the text sends EN_CHANGE, which leads to ApplyPeriod. That call must still find
  // m_initialised false, because it would store auto refresh as switched on whatever the check box
  // says.
  SetDlgItemInt(kIdSerInterval, static_cast<UINT>(m_period), FALSE);
  // The limit is asked when the panel is first shown (ShowLimit): the
  // panel is made with the main window, often never to be looked at.
  ApplyCheckBox();
  m_initialised = true;
  return TRUE;
}

// Asks for the limit once per bar. The mark is set before the question, so showing the panel again
// doesn't repeat it.
void CSerPreOrderCtrlDlg::ShowLimit() {
  if (m_limitShown || !m_hWnd) return;
  m_limitShown = true;
  const std::string limit = CSystemParamMgr::Instance().GetParamValue("MaxEntrAmount", "0", false);
  SetDlgItemText(kIdSerLimit, ("您的服务器预报单数量最多为" + limit + "条").c_str());
}

bool CSerPreOrderCtrlDlg::IsAutoRefresh() const { return ::IsDlgButtonChecked(m_hWnd, kIdSerAuto) == BST_CHECKED; }

void CSerPreOrderCtrlDlg::SetAutoRefreshTimer(bool on, int period) {
  CMyLog::Instance().Log("CSerPreOrderCtrlDlg::SetAutoRefreshTimer", __LINE__, 1, 0,
                         "[服务器预埋单]自动刷新设置改变，自动刷新%s，刷新间隔%d秒，失败最大次数%d次",
                         on ? "开启" : "关闭", period, CConfigMgr::Instance().GetRefreshFailMaxCount());
  // The old timer goes first in every case: a new period replaces it, and switching off or a
  // period of zero or less leaves none. The period is in seconds, so 30 becomes a timer of 30000
  // ms.
  KillTimer(kRefreshTimer);
  m_timer = false;
  if (on && period > 0) {
    SetTimer(kRefreshTimer, static_cast<UINT>(period * kMsPerSecond), nullptr);
    m_timer = true;
  }
}

// Runs at start-up and on each click of the check box. Setting the flag to true lets the timer ask
// again even if the last answer held no orders.
void CSerPreOrderCtrlDlg::ApplyCheckBox() {
  OrdersPresent() = true;
  const bool on = IsAutoRefresh();
  if (CWnd* edit = GetDlgItem(kIdSerInterval)) edit->EnableWindow(on);
  // The period the configuration returns, not the one passed in, is what the timer runs with.
  m_period = CConfigMgr::Instance().SetServerPreOrderSetting(on, m_period);
  SetAutoRefreshTimer(on, m_period);
}

// Called on each change of the field, so typing 15 applies 1 and then 15. An empty text or one
// with anything but digits leaves the current period running. Auto refresh is stored as on because
// the field can be edited only while the box is checked.
void CSerPreOrderCtrlDlg::ApplyPeriod() {
  if (!m_initialised) return;
  CString text;
  GetDlgItemText(kIdSerInterval, text);
  const std::string digits = text.GetString();
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return;
  m_period = CConfigMgr::Instance().SetServerPreOrderSetting(true, std::atoi(digits.c_str()));
  SetAutoRefreshTimer(true, m_period);
}

void CSerPreOrderCtrlDlg::CloseAutoRefresh() {
  m_period = CConfigMgr::Instance().SetServerPreOrderSetting(false, m_period);
  SetAutoRefreshTimer(false, m_period);
  // CheckDlgButton sends no BN_CLICKED, so ApplyCheckBox doesn't run; the setting, the timer and
  // the field are therefore changed here one by one.
  CheckDlgButton(kIdSerAuto, BST_UNCHECKED);
  if (CWnd* edit = GetDlgItem(kIdSerInterval)) edit->EnableWindow(FALSE);
}

LRESULT CSerPreOrderCtrlDlg::OnCloseAutoRefresh(WPARAM, LPARAM) {
  CloseAutoRefresh();
  return 1;
}

BOOL CSerPreOrderCtrlDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // The owner may be gone before the bar; the buttons' commands then count as handled but are sent
  // nowhere.
  const bool owned = m_owner && ::IsWindow(m_owner->GetSafeHwnd());
  if (id == kIdSerCancel && code == BN_CLICKED) {
    if (owned) m_owner->SendMessage(kMsgServerPreOrderCancel, 0, 0);
    return TRUE;
  }
  if (id == kIdSerRefresh && code == BN_CLICKED) {
    if (owned) m_owner->SendMessage(kMsgServerPreOrderRefresh, 0, 0);
    return TRUE;
  }
  if (id == kIdSerAuto && code == BN_CLICKED) {
    ApplyCheckBox();
    return TRUE;
  }
  if (id == kIdSerInterval && code == EN_CHANGE) {
    ApplyPeriod();
    return TRUE;
  }
  return CBaseDialog::OnCommand(wParam, lParam);
}

void CSerPreOrderCtrlDlg::OnTimer(UINT_PTR id) {
  // A skipped tick doesn't stop the timer; it goes on and asks again once orders are present.
  if (id != kRefreshTimer || !OrdersPresent() || !m_owner || !::IsWindow(m_owner->GetSafeHwnd())) return;
  // The page is called directly, which only queues the query; another kind of owner gets the
  // refresh message.
  if (auto* page = dynamic_cast<CServerPreOrderFlowDlg*>(m_owner)) page->RequestRefresh();
  else m_owner->SendMessage(kMsgServerPreOrderRefresh, 0, 0);
}

void CSerPreOrderCtrlDlg::OnDestroy() {
  KillTimer(kRefreshTimer);
  m_timer = false;
  CBaseDialog::OnDestroy();
}

// ---- the list ----

BEGIN_MESSAGE_MAP(CServerPreOrderFlowDlg, CAutoAdjustScrollCtrlBaseDlg)
ON_MESSAGE(kMsgServerCondOrders, OnOrdersChanged)
ON_MESSAGE(kMsgServerPreOrderAnswer, OnQueryAnswer)
ON_MESSAGE(kMsgServerPreOrderRefresh, OnRefreshRequest)
ON_MESSAGE(kMsgServerPreOrderCancel, OnCancelRequest)
ON_MESSAGE(kMsgServerPreOrderCancelAnswer, OnCancelAnswer)
ON_MESSAGE(kMsgSystemInit, OnSystemInit)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

// The transactions queued on the worker thread and their answers, handed
// over under the lock: the page's window (none once it is gone), whether a
// query waits to run and the request it will send (the latest asked), the
// answer of the last one run, the orders whose cancel awaits its answer and
// the cancels' answers not yet shown.
struct CServerPreOrderFlowDlg::QuerySlot {
  struct Cancelled {
    // Kept with the answer so that OnCancelAnswer can take the order out of the cancelling set.
    std::string serial;
    int result = 0;
    RspAlmList rsp;
  };
  std::mutex lock;
  HWND page = nullptr;
  bool waiting = false;
  ReqServerCondOrder req;
  // Cleared when the page takes the answer, so a second message for the same answer finds nothing
  // to do.
  bool answered = false;
  int result = 0;
  RspAlmList rsp;
  std::set<std::string> cancelling;
  std::deque<Cancelled> cancelled;
};

CServerPreOrderFlowDlg::CServerPreOrderFlowDlg(CWnd* parent)
    : CAutoAdjustScrollCtrlBaseDlg(parent), m_query(std::make_shared<QuerySlot>()) {
  SetPageKind(kServerPreOrderPanelKind);
  SetListName(kSerPreOrderListName);
}

BOOL CServerPreOrderFlowDlg::OnInitDialog() {
  CAutoAdjustScrollCtrlBaseDlg::OnInitDialog();
  // The page also works without the bar, which is why the other methods test the bar's window
  // before using it.
  if (m_bar.CreateBar(&m_list, this)) {
    m_list.SetCompanionWnd(&m_bar);
    m_list.SetCompanionWidth(kBarWidth);
    // Its buttons need the template's height, more than the scroll bar's.
    CRect bar;
    m_bar.GetWindowRect(&bar);
    m_list.SetCompanionHeight(bar.Height());
    SetCompanionWnd(&m_bar);
  }
  // Remembered separately because m_hWnd is already null when PostNcDestroy has to unregister.
  m_registered = m_hWnd;
  {
    std::lock_guard<std::mutex> g(m_query->lock);
    m_query->page = m_hWnd;
  }
  CMsgNotifyMgr::Instance().Register(kGroupServerCondOrders, m_hWnd);
  CMsgNotifyMgr::Instance().Register(kGroupSystemInit, m_hWnd);
  return TRUE;
}

void CServerPreOrderFlowDlg::PostNcDestroy() {
  {
    // Cleared under the lock, so a task either posts before this point or finds no window; it
    // can't post to a handle that has gone in between.
    std::lock_guard<std::mutex> g(m_query->lock);
    m_query->page = nullptr;
  }
  if (m_registered) {
    CMsgNotifyMgr::Instance().Unregister(kGroupServerCondOrders, m_registered);
    CMsgNotifyMgr::Instance().Unregister(kGroupSystemInit, m_registered);
    m_registered = nullptr;
  }
  CAutoAdjustScrollCtrlBaseDlg::PostNcDestroy();
}

void CServerPreOrderFlowDlg::LoadListColumns() {
  HoldingColumnFile(kSerPreOrderListName, kSerColumns);
  CAutoAdjustScrollCtrlBaseDlg::LoadListColumns();
}

ReqServerCondOrder CServerPreOrderFlowDlg::MakeQuery() const {
  ReqServerCondOrder req;
  req.oper_flag = kQueryFlag;
  // Start and end are the same exchange date, so the query covers that one day.
  req.start_date = req.end_date = CAppContext::Instance().GetExchDate();
  if (::IsWindow(m_bar.GetSafeHwnd())) req.trigger_status = m_bar.GetFilter();
  return req;
}

// The blocking way: it queries on the calling thread and returns the result, while RequestRefresh
// leaves the query to the worker. Both end in ApplyAnswer.
int CServerPreOrderFlowDlg::Refresh() {
  ReqServerCondOrder req = MakeQuery();
  RspAlmList rsp;
  return ApplyAnswer(CTradeHandler::Instance().QueryServerCondOrders(rsp, req, 2), rsp);
}

void CServerPreOrderFlowDlg::RequestRefresh() {
  {
    std::lock_guard<std::mutex> g(m_query->lock);
    // Stored even when a query is already waiting, so requests merge: three notices before the
    // worker gets to it give one query, sent with the latest filter.
    m_query->req = MakeQuery();
    if (m_query->waiting) return;
    m_query->waiting = true;
  }
  // A query the worker drops unrun (the worker stopping) waits no more.
  std::shared_ptr<void> queued(nullptr, [slot = m_query](void*) {
    std::lock_guard<std::mutex> g(slot->lock);
    slot->waiting = false;
  });
  CWorkThreadHandler::Instance().QueueTask([slot = m_query, queued]() mutable {
    ReqServerCondOrder req;
    {
      std::lock_guard<std::mutex> g(slot->lock);
      // Cleared when the query starts, not when it ends. A change arriving while it runs then
      // queues another query instead of being missed.
      slot->waiting = false;
      req = slot->req;
    }
    // Lets go of the guard before the slow query; held until afterwards, it would clear the
    // waiting mark of a newer request. This has to stay outside the block above, because the
    // guard's deleter takes the same lock, which can't be taken twice by one thread.
    queued.reset();
    RspAlmList rsp;
    const int result = CTradeHandler::Instance().QueryServerCondOrders(rsp, req, 2);
    // The lock isn't held during the query, so the page never waits for the server here. An
    // earlier answer not yet taken is overwritten by this newer one.
    std::lock_guard<std::mutex> g(slot->lock);
    slot->result = result;
    slot->rsp = std::move(rsp);
    slot->answered = true;
    // Posted while the lock is held, so the window can't be cleared between the test and the post;
    // PostMessage doesn't wait for the page.
    if (slot->page) ::PostMessage(slot->page, kMsgServerPreOrderAnswer, 0, 0);
  });
}

// Lists an answer and returns its result. The list is emptied on failure too, and the
// orders-present flag ends up true only for a successful answer with rows.
int CServerPreOrderFlowDlg::ApplyAnswer(int result, const RspAlmList& rsp) {
  CSerPreOrderCtrlDlg::OrdersPresent() = false;
  m_list.DeleteAllItems();
  if (result != 0) {
    const int limit = CConfigMgr::Instance().GetRefreshFailMaxCount();
    // Counts failures in a row, as a success sets the count back to zero. With a limit of 3, the
    // third one switches auto refresh off and counting starts over.
    if (++m_failures >= limit) {
      CMyLog::Instance().Log("CServerPreOrderFlowDlg::Refresh", __LINE__, 1, 0,
                             "[服务器预埋单]查询服务器预埋单连续失败%d次，关闭自动刷新", m_failures);
      if (::IsWindow(m_bar.GetSafeHwnd())) m_bar.SendMessage(CSerPreOrderCtrlDlg::CloseAutoRefreshMessage(), 0, 0);
      m_failures = 0;
    }
    return result;
  }
  m_failures = 0;
  if (rsp.list.size() > 0) CSerPreOrderCtrlDlg::OrdersPresent() = true;
  // Goes from the last row to the first because each is inserted at the top: for A, B, C the C
  // goes in first and A ends up above it, as in the answer. An empty list skips the loop without
  // the unsigned index wrapping.
  for (unsigned i = rsp.list.size(); i-- > 0;) {
    const ArrayListMsg row = rsp.list.GetValue(i);
    if (m_list.InsertItem(0, "") < 0) continue;
    for (const auto& column : kSerColumns) SetCellByKey(m_list, 0, column.first, ServerPreOrderCell(row, column.first));
  }
  return 0;
}

void CServerPreOrderFlowDlg::CancelSelection() {
  CAppContext& app = CAppContext::Instance();
  int row = -1;
  // Stops at the first selected row, so one call cancels one order even if several are selected.
  for (int i = 0; i < m_list.GetItemCount() && row < 0; ++i)
    if (m_list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) row = i;
  if (row < 0) {
    app.ShowMessage(TipsText("SelNull", "当前没有选中项！"), this);
    return;
  }
  ReqServerCondOrder req;
  req.oper_flag = kCancelFlag;
  req.serial_no = m_list.GetCellTextById(row, "serial_no").GetString();
  {
    std::lock_guard<std::mutex> g(m_query->lock);
    // The insert fails if this order's cancel still awaits its answer; a repeated click then sends
    // nothing.
    if (!m_query->cancelling.insert(req.serial_no).second) return;
  }
  // A cancel the worker drops unrun (the worker stopping) awaits no answer;
  // one that ran awaits it until the page has taken it.
  auto ran = std::make_shared<bool>(false);
  std::shared_ptr<void> queued(nullptr, [slot = m_query, ran, serial = req.serial_no](void*) {
    std::lock_guard<std::mutex> g(slot->lock);
    // The task sets the mark under the same lock, so an order whose cancel has run stays in the
    // set until OnCancelAnswer removes it.
    if (!*ran) slot->cancelling.erase(serial);
  });
  CWorkThreadHandler::Instance().QueueTask([slot = m_query, queued, ran, req]() mutable {
    QuerySlot::Cancelled answer;
    answer.serial = req.serial_no;
    answer.result = CTradeHandler::Instance().CancelServerCondOrder(answer.rsp, req, 2);
    // This lock is released when the body ends, before the task lets go of its guard, whose
    // deleter needs the lock as well.
    std::lock_guard<std::mutex> g(slot->lock);
    *ran = true;
    // Answers are collected, not overwritten as a query's are, since each order must be released
    // from the cancelling set.
    slot->cancelled.push_back(std::move(answer));
    if (slot->page) ::PostMessage(slot->page, kMsgServerPreOrderCancelAnswer, 0, 0);
  });
}

// Stays true after the server has answered, until the page has handled the answer.
bool CServerPreOrderFlowDlg::IsCancelling() const {
  std::lock_guard<std::mutex> g(m_query->lock);
  return !m_query->cancelling.empty();
}

// The list follows through the change notice the trade handler sends after
// a successful cancel; here only its message is shown.
LRESULT CServerPreOrderFlowDlg::OnCancelAnswer(WPARAM, LPARAM) {
  std::deque<QuerySlot::Cancelled> answers;
  {
    std::lock_guard<std::mutex> g(m_query->lock);
    // Takes all the answers at once, so one message may serve several cancels and the later ones
    // find none and return 0. The texts are shown after the lock is released, so an open message
    // doesn't hold up the worker.
    answers.swap(m_query->cancelled);
    for (const auto& answer : answers) m_query->cancelling.erase(answer.serial);
  }
  for (const auto& answer : answers)
    if (answer.result == 0) CAppContext::Instance().ShowMessage("撤销成功", this);
  return answers.empty() ? 0 : 1;
}

LRESULT CServerPreOrderFlowDlg::OnRefreshRequest(WPARAM, LPARAM) {
  RequestRefresh();
  return 1;
}

// The trade handler tells of a change from whichever thread made it, the
// worker among them while it still sends the stop orders of a match.
LRESULT CServerPreOrderFlowDlg::OnOrdersChanged(WPARAM, LPARAM) {
  ++m_changeNotices;
  // Only queues the query, so notices close together end in a single one.
  RequestRefresh();
  return 1;
}

LRESULT CServerPreOrderFlowDlg::OnQueryAnswer(WPARAM, LPARAM) {
  int result = 0;
  RspAlmList rsp;
  {
    std::lock_guard<std::mutex> g(m_query->lock);
    // Two finished queries post two messages but leave one answer, the latest; the first message
    // takes it and the second ends here.
    if (!m_query->answered) return 0;
    m_query->answered = false;
    result = m_query->result;
    rsp = std::move(m_query->rsp);
  }
  ApplyAnswer(result, rsp);
  return 1;
}

LRESULT CServerPreOrderFlowDlg::OnCancelRequest(WPARAM, LPARAM) {
  CancelSelection();
  return 1;
}

void CServerPreOrderFlowDlg::OnShowWindow(BOOL show, UINT status) {
  CAutoAdjustScrollCtrlBaseDlg::OnShowWindow(show, status);
  if (show && ::IsWindow(m_bar.GetSafeHwnd())) m_bar.ShowLimit();
}

LRESULT CServerPreOrderFlowDlg::OnSystemInit(WPARAM, LPARAM) {
  // Rows from before the initialisation are dropped without a new query; the next refresh fills
  // the list again.
  m_list.DeleteAllItems();
  return 0;
}
