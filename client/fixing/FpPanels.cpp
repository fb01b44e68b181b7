/*
 * Fills the list pages for declarations and fixing rounds of both metals. A panel's FpFlowKind
 * decides where its rows come from: the order kinds subscribe to notifications and update m_table
 * from them, while the round kinds subscribe to nothing and are fed through AddRound. Either way
 * m_table changes first and the whole list is then redrawn from it. ReloadOrders fills an order
 * panel from the shared order book, and later notifications build on those rows.
 */
#include "client/fixing/FpPanels.h"

#include "client/business/FpSessionMgr.h"
#include "client/fixing/FixingResource.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/MsgNotifyMgr.h"

BEGIN_MESSAGE_MAP(CFPFlowPanel, CBaseDialog)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_MESSAGE(fpmsg::kOrder.message, OnOrderChanged)
ON_MESSAGE(fpmsg::kOrderPhaseRemoved.message, OnOrderRemovedByPhase)
ON_MESSAGE(fpmsg::kOrderSideRemoved.message, OnOrderRemovedBySide)
ON_MESSAGE(fpmsg::kAgOrder.message, OnOrderChanged)
ON_MESSAGE(fpmsg::kAgOrderPhaseRemoved.message, OnOrderRemovedByPhase)
END_MESSAGE_MAP()

CFPFlowPanel::CFPFlowPanel(UINT templateId, FpFlowKind kind, const char* listName)
    : CBaseDialog(templateId, nullptr, false), m_templateId(templateId), m_table(kind), m_listName(listName) {}

BOOL CFPFlowPanel::Create(CWnd* parent) { return CDialog::Create(m_templateId, parent); }

void CFPFlowPanel::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_FP_FLOW_LIST, m_list);
}

// OnInitDialog registers these ids and OnDestroy unregisters them, so the answer must stay the
// same for the life of the window; it depends on the table's kind alone.
std::vector<int> CFPFlowPanel::NotifyIds() const {
  switch (m_table.Kind()) {
    case FpFlowKind::kGoldOrders:
      return {fpmsg::kOrder.id, fpmsg::kOrderPhaseRemoved.id, fpmsg::kOrderSideRemoved.id};
    case FpFlowKind::kSilverOrders:
      return {fpmsg::kAgOrder.id, fpmsg::kAgOrderPhaseRemoved.id};
    default:
      return {};
  }
}

BOOL CFPFlowPanel::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  for (int id : NotifyIds()) CMsgNotifyMgr::Instance().Register(id, m_hWnd);
  m_list.SetOwnItemData(false);
  m_list.ResetList();
  ApplyListStyle(&m_list, 24);
  const bool loaded =
      m_list.LoadColumns(CConfigMgr::Instance().GetListIniPath(m_listName).c_str()) && m_list.GetColumnCount() > 0;
  if (!loaded) {
    // Without a column file the keys serve as captions.
    std::vector<CString> keys;
    for (const std::string& key : m_table.Keys()) {
      m_list.InsertColumn(int(keys.size()), key.c_str(), LVCFMT_LEFT, 80);
      keys.push_back(key.c_str());
    }
    // Render addresses cells by column key, so the fallback columns need their keys set too.
    m_list.SetColumnKeys(keys);
  }
  // Round rows stay in the order the table holds them, so sorting is switched off for both round
  // kinds.
  const bool rounds = m_table.Kind() == FpFlowKind::kGoldRounds || m_table.Kind() == FpFlowKind::kSilverRounds;
  m_list.SetSortable(!rounds);
  return TRUE;
}

void CFPFlowPanel::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  // WM_SIZE can arrive while the dialog is still being created, before DDX_Control has attached
  // the list.
  if (::IsWindow(m_list.GetSafeHwnd())) m_list.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER);
}

void CFPFlowPanel::OnDestroy() {
  CBaseDialog::OnDestroy();
  for (int id : NotifyIds()) CMsgNotifyMgr::Instance().Unregister(id, m_hWnd);
}

void CFPFlowPanel::Render() {
  if (!::IsWindow(m_list.GetSafeHwnd())) return;
  m_list.DeleteAllItems();
  for (size_t row = 0; row < m_table.Rows().size(); ++row) {
    const int item = m_list.InsertItem(int(row), "");
    for (const auto& cell : m_table.Rows()[row]) m_list.SetItemText(item, cell.first.c_str(), cell.second.c_str());
  }
}

LRESULT CFPFlowPanel::OnOrderChanged(WPARAM wParam, LPARAM) {
  const auto* order = reinterpret_cast<const FpFields*>(wParam);
  if (!order) return 1;
  if (m_table.Kind() == FpFlowKind::kSilverOrders) {
    // The cast requires that a panel of kind kSilverOrders is a CFPAGOrderFlowDlg, as that class's
    // constructor arranges. An order for another instrument is dropped here, before it reaches the
    // table.
    auto* self = static_cast<CFPAGOrderFlowDlg*>(this);
    if ((*order)[fp::kAgOrderProd] != self->m_inst) return 1;
    m_table.OrderChanged(*order, GetFpAgSessionMgr().GetCurrentText());
  } else {
    m_table.OrderChanged(*order, GetFpSessionMgr().GetCurrentText());
  }
  Render();
  return 1;
}

LRESULT CFPFlowPanel::OnOrderRemovedByPhase(WPARAM wParam, LPARAM) {
  if (const auto* record = reinterpret_cast<const FpFields*>(wParam)) {
    m_table.RemoveByPhase(*record);
    Render();
  }
  return 1;
}

LRESULT CFPFlowPanel::OnOrderRemovedBySide(WPARAM wParam, LPARAM) {
  if (const auto* record = reinterpret_cast<const FpFields*>(wParam)) {
    m_table.RemoveBySide(*record);
    Render();
  }
  return 1;
}

void CFPFlowPanel::ClearRounds() {
  m_table.Clear();
  Render();
}

// Hands back the values the table worked out for the round, so the caller need not read them from
// the list.
FpRoundValues CFPFlowPanel::AddRound(const FpFields& round) {
  const FpRoundValues values = m_table.AddRound(round);
  Render();
  return values;
}

CFPOrderFlowDlg::CFPOrderFlowDlg() : CFPFlowPanel(IDD_FP_ORDER_FLOW, FpFlowKind::kGoldOrders, "TransFpOrderFlow") {}
CFPAGOrderFlowDlg::CFPAGOrderFlowDlg()
    : CFPFlowPanel(IDD_FP_AG_ORDER_FLOW, FpFlowKind::kSilverOrders, "TransFpAGOrderFlow") {}
CFPFixingPriceFlowDlg::CFPFixingPriceFlowDlg()
    : CFPFlowPanel(IDD_FP_FIXING_FLOW, FpFlowKind::kGoldRounds, "FPFixingPriceFlow") {}
CFPAGFixingPriceFlowDlg::CFPAGFixingPriceFlowDlg()
    : CFPFlowPanel(IDD_FP_AG_FIXING_FLOW, FpFlowKind::kSilverRounds, "FPAGFixingPriceFlow") {}

// Applies the filters from SetInstFilter and SetSessionFilter, which do not redraw by themselves.
// The book is first kept to the present login; otherwise CopyOrders could return declarations of
// the customer logged in before.
void CFPAGOrderFlowDlg::ReloadOrders() {
  KeepFpOrdersToLogin();
  m_table.ReloadOrders(SilverFpTables().CopyOrders(), m_inst, m_game);
  Render();
}

void CFPOrderFlowDlg::ReloadOrders(const std::string& inst, const std::string& game) {
  KeepFpOrdersToLogin();
  m_table.ReloadOrders(GoldFpTables().CopyOrders(), inst, game);
  Render();
}
