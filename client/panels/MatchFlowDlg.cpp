#include "client/panels/MatchFlowDlg.h"

#include <vector>

#include "client/business/CodeTexts.h"
#include "client/business/HisMatchNo.h"
#include "client/business/OrderHandler.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/EntryFlowDlg.h"
#include "client/panels/OrderChecks.h"
#include "client/panels/PanelsResource.h"

namespace {
constexpr UINT kCommandViewMoreMatch = 1074;
constexpr int kDetailRowHeight = 24;
}  // namespace

// ---- the deal detail ----

BEGIN_MESSAGE_MAP(CEntryMatchFlowDlg, CBaseDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CEntryMatchFlowDlg::CEntryMatchFlowDlg(CWnd* parent) : CBaseDialog(IDD_ENTRY_MATCH_FLOW, parent, false) {}

void CEntryMatchFlowDlg::DoDataExchange(CDataExchange* dx) {
  CBaseDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_DETAIL_ORDER_LIST, m_orderList);
  DDX_Control(dx, IDC_DETAIL_MATCH_LIST, m_matchList);
}

void CEntryMatchFlowDlg::LoadTexts() {
  CConfigMgr& config = CConfigMgr::Instance();
  const std::string title =
      config.ReadIniString("EntryMatchFlowDlg", "title", config.GetLanguageFilePath(), "同一报单下的所有成交单");
  SetWindowText(title.c_str());
  SetDlgItemText(IDC_DETAIL_ORDER_CAPTION, GetTabTitle(kEntryFlowPanelKind).c_str());
  SetDlgItemText(IDC_DETAIL_MATCH_CAPTION, GetTabTitle(kMatchFlowPanelKind).c_str());
}

BOOL CEntryMatchFlowDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  for (CFlowList* list : {&m_orderList, &m_matchList}) list->SetItemHeight(kDetailRowHeight);
  std::vector<std::string> orderColumns(OrderFlowColumns().begin(), OrderFlowColumns().end() - 2);
  m_orderList.SetColumns(orderColumns);
  m_matchList.SetColumns(MatchFlowColumns());
  FillLists();
  return TRUE;
}

void CEntryMatchFlowDlg::FillLists() {
  OrderRecord order;
  order.orderNo = m_orderNo;
  COrderHandler::Instance().FindOrderByOrderNo(order);
  FlowRowData data;
  data.inst = order.key;
  data.local_order_no = order.localOrderNo;
  data.order_no = order.orderNo;
  data.state = order.status;
  const int row = m_orderList.InsertRow(0, data);
  for (const std::string& key : m_orderList.Columns()) {
    std::string text = OrderCellText(order, key);
    if (key == "price" && IsDeliveryTradeKind(order.tradeType.kind)) text = "--";
    m_orderList.SetCell(row, key, text);
  }
  std::vector<MatchRecord> matches;
  COrderHandler::Instance().CollectMatchesOfOrder(matches, m_orderNo);
  for (const MatchRecord& match : matches) {
    FlowRowData deal;
    deal.inst = match.key;
    deal.local_order_no = CHisMatchNo::MatchKey(match);
    deal.order_no = match.orderNo;
    const int dealRow = m_matchList.InsertRow(0, deal);
    for (const std::string& key : m_matchList.Columns()) m_matchList.SetCell(dealRow, key, MatchCellText(match, key));
  }
}

void CEntryMatchFlowDlg::OnDestroy() {
  m_orderList.DeleteAllRows();
  m_matchList.DeleteAllRows();
  CBaseDialog::OnDestroy();
}

// ---- the match flow ----

BEGIN_MESSAGE_MAP(CMatchFlowDlg, CDragBaseDlg)
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_CONTEXTMENU()
ON_COMMAND(kCommandViewMoreMatch, OnViewMoreMatch)
ON_NOTIFY(NM_DBLCLK, IDC_FLOW_LIST, OnListDoubleClick)
ON_MESSAGE(kMsgMatchAdded, OnMatchAdded)
ON_MESSAGE(kMsgSystemInit, OnSystemInit)
END_MESSAGE_MAP()

CMatchFlowDlg::CMatchFlowDlg(CWnd* parent) : CDragBaseDlg(IDD_MATCH_FLOW, parent, false) {
  SetPageKind(kMatchFlowPanelKind);
}

void CMatchFlowDlg::DoDataExchange(CDataExchange* dx) {
  CDragBaseDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_FLOW_LIST, m_list);
}

BOOL CMatchFlowDlg::OnInitDialog() {
  CDragBaseDlg::OnInitDialog();
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  m_list.SetColumns(MatchFlowColumns());
  CMsgNotifyMgr::Instance().Register(kGroupMatches, m_hWnd);
  CMsgNotifyMgr::Instance().Register(kGroupSystemInit, m_hWnd);
  Refresh();
  return TRUE;
}

void CMatchFlowDlg::OnDestroy() {
  m_list.DeleteAllRows();
  CDragBaseDlg::OnDestroy();
}

void CMatchFlowDlg::PostNcDestroy() {
  const HWND window = m_hWnd;
  CDragBaseDlg::PostNcDestroy();
  CMsgNotifyMgr::Instance().Unregister(kGroupMatches, window);
  CMsgNotifyMgr::Instance().Unregister(kGroupSystemInit, window);
}

void CMatchFlowDlg::OnSize(UINT type, int cx, int cy) {
  CDragBaseDlg::OnSize(type, cx, cy);
  if (::IsWindow(m_list.GetSafeHwnd())) m_list.MoveWindow(0, 0, cx, cy);
}

void CMatchFlowDlg::AddMatch(const MatchRecord& match) {
  const std::string key = CHisMatchNo::MatchKey(match);
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    if (const FlowRowData* data = m_list.Data(row))
      if (data->local_order_no == key) return;  // listed already
  FlowRowData data;
  data.inst = match.key;
  data.local_order_no = key;
  data.order_no = match.orderNo;
  const int row = m_list.InsertRow(0, data);
  for (const std::string& column : m_list.Columns()) m_list.SetCell(row, column, MatchCellText(match, column));
}

void CMatchFlowDlg::Refresh() {
  std::vector<MatchRecord> matches;
  COrderHandler::Instance().CopyMatches(matches);
  for (const MatchRecord& match : matches) AddMatch(match);
}

LRESULT CMatchFlowDlg::OnMatchAdded(WPARAM wParam, LPARAM) {
  if (const MatchRecord* match = reinterpret_cast<const MatchRecord*>(wParam)) AddMatch(*match);
  return 0;
}

LRESULT CMatchFlowDlg::OnSystemInit(WPARAM, LPARAM) {
  m_list.DeleteAllRows();
  return 0;
}

void CMatchFlowDlg::OpenDetail(int row) {
  const FlowRowData* data = m_list.Data(row);
  if (data == nullptr) return;
  CEntryMatchFlowDlg detail(this);
  detail.SetOrderNo(data->order_no);
  detail.DoModal();
}

void CMatchFlowDlg::OnContextMenu(CWnd*, CPoint point) {
  const std::vector<int> selected = m_list.SelectedRows();
  if (selected.empty()) return;  // the only item needs a selected deal
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.AppendMenu(MF_STRING, kCommandViewMoreMatch,
                  CLanguageMgr::Instance().GetTipsText("ViewMoreMatch", "查看同一报单下的所有成交单").c_str());
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CMatchFlowDlg::OnViewMoreMatch() {
  const std::vector<int> selected = m_list.SelectedRows();
  if (!selected.empty()) OpenDetail(selected[0]);
}

void CMatchFlowDlg::OnListDoubleClick(NMHDR* header, LRESULT* result) {
  const NMITEMACTIVATE* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
  if (activate != nullptr && activate->iItem >= 0) OpenDetail(activate->iItem);
  *result = 0;
}
