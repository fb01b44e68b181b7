/*
 * Lists deals in two windows: a panel with all of them and a modal detail with one order and its
 * deals. Both add deals through InsertDealRow, which attaches a FlowRowData to the row; the panel
 * later reads it to recognise listed deals and to find the order number for the detail. The panel
 * is filled once when it opens, then grows by messages until a system init message empties it. The
 * detail needs its order number before DoModal, because its lists are filled during
 * initialisation.
 */
#include "client/panels/MatchFlowDlg.h"

#include <vector>

#include "client/business/CodeTexts.h"
#include "client/trade/HisMatchNo.h"
#include "client/business/OrderHandler.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/EntryFlowDlg.h"
#include "client/panels/OrderChecks.h"
#include "client/panels/PanelsResource.h"

namespace {

constexpr int kDetailRowHeight = 24;

// One deal row at the top of a list that owns its rows' data.
void InsertDealRow(CMulLanListCtl& list, const MatchRecord& match) {
  // Ownership passes to the list with SetItemData, so the list must have been given
  // SetOwnedItemType for FlowRowData.
  auto* data = new FlowRowData;
  data->inst = match.key;
  // In a deal row this field holds the match key, not an order number; AddMatch compares against
  // it.
  data->local_order_no = CHisMatchNo::MatchKey(match);
  data->order_no = match.orderNo;
  data->match_no = match.matchNo;
  // Each deal goes in at row 0, so A, B and C added in that order stand as C, B, A. The row starts
  // empty and gets its texts by column key.
  list.InsertItem(0, "");
  list.SetItemData(0, reinterpret_cast<DWORD_PTR>(data));
  FillFlowCells(list, 0, [&match](const std::string& key) { return MatchCellText(match, key); });
}

}  // namespace

// ---- the deal detail ----

BEGIN_MESSAGE_MAP(CEntryMatchFlowDlg, CBaseDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CEntryMatchFlowDlg::CEntryMatchFlowDlg(CWnd* parent) : CBaseDialog(IDD_ENTRY_MATCH_FLOW, parent, false) {
  // Set in the constructor, before a row can carry data.
  m_orderList.SetOwnedItemType<FlowRowData>();
  m_matchList.SetOwnedItemType<FlowRowData>();
}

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
  // The base call comes first because MFC's dialog initialisation runs DoDataExchange, which binds
  // the two list members to their controls.
  CBaseDialog::OnInitDialog();
  ApplyListStyle(&m_orderList, kDetailRowHeight);
  ApplyListStyle(&m_matchList, kDetailRowHeight);
  // The columns must be loaded before FillLists, which writes cells by column key.
  m_orderList.LoadColumns(FlowColumnFile(kEntryFlowListName).c_str());
  m_matchList.LoadColumns(FlowColumnFile(kMatchFlowListName).c_str());
  FillLists();
  return TRUE;
}

void CEntryMatchFlowDlg::FillLists() {
  OrderRecord order;
  // The record is both question and answer: only the order number is set before the lookup, and
  // the other fields are read from it afterwards.
  order.orderNo = m_orderNo;
  COrderHandler::Instance().FindOrderByOrderNo(order);
  auto* data = new FlowRowData;
  data->inst = order.key;
  data->local_order_no = order.localOrderNo;
  data->order_no = order.orderNo;
  data->state = order.status;
  m_orderList.InsertItem(0, "");
  m_orderList.SetItemData(0, reinterpret_cast<DWORD_PTR>(data));
  FillFlowCells(m_orderList, 0, [&order](const std::string& key) {
    // Only the price cell of a delivery order is replaced; its other cells take the usual order
    // texts.
    if (key == "price" && IsDeliveryTradeKind(order.tradeType.kind)) return std::string("--");
    return OrderCellText(order, key);
  });
  std::vector<MatchRecord> matches;
  COrderHandler::Instance().CollectMatchesOfOrder(matches, m_orderNo);
  for (const MatchRecord& match : matches) InsertDealRow(m_matchList, match);
}

void CEntryMatchFlowDlg::OnDestroy() {
  // A parent gets WM_DESTROY before its children do, so the list controls still exist here and can
  // delete their rows.
  m_orderList.DeleteAllItems();
  m_matchList.DeleteAllItems();
  CBaseDialog::OnDestroy();
}

// ---- the match flow ----

BEGIN_MESSAGE_MAP(CMatchFlowDlg, CListBaseDlg)
ON_COMMAND(kCommandViewMoreMatch, OnViewMoreMatch)
ON_NOTIFY(NM_DBLCLK, IDC_FLOW_LIST, OnListDoubleClick)
ON_MESSAGE(kMsgMatchAdded, OnMatchAdded)
ON_MESSAGE(kMsgSystemInit, OnSystemInit)
END_MESSAGE_MAP()

CMatchFlowDlg::CMatchFlowDlg(CWnd* parent) : CListBaseDlg(parent) {
  SetPageKind(kMatchFlowPanelKind);
  SetListName(kMatchFlowListName);
  SetListId(kMatchFlowListId);
  m_list.SetOwnedItemType<FlowRowData>();
}

BOOL CMatchFlowDlg::OnInitDialog() {
  CListBaseDlg::OnInitDialog();
  // Registration comes before Refresh, so a deal arriving around that time may come both in the
  // copy and as a message; AddMatch then keeps one row.
  CMsgNotifyMgr::Instance().Register(kGroupMatches, m_hWnd);
  CMsgNotifyMgr::Instance().Register(kGroupSystemInit, m_hWnd);
  Refresh();
  return TRUE;
}

void CMatchFlowDlg::PostNcDestroy() {
  const HWND window = m_hWnd;
  CListBaseDlg::PostNcDestroy();
  CMsgNotifyMgr::Instance().Unregister(kGroupMatches, window);
  CMsgNotifyMgr::Instance().Unregister(kGroupSystemInit, window);
}

void CMatchFlowDlg::LoadListColumns() {
  // The returned path is dropped: the call is made for its effect on the column file, and so must
  // precede the base class's loading.
  FlowColumnFile(kMatchFlowListName);
  CListBaseDlg::LoadListColumns();
}

void CMatchFlowDlg::AppendMenuItems(CMenu* menu) {
  CListBaseDlg::AppendMenuItems(menu);
  // The entry is offered only with a row selected, and OnViewMoreMatch checks the selection again.
  if (!SelectedRows(m_list).empty())
    menu->AppendMenu(MF_STRING, kCommandViewMoreMatch,
                     CLanguageMgr::Instance().GetTipsText("ViewMoreMatch", "查看同一报单下的所有成交单").c_str());
}

void CMatchFlowDlg::AddMatch(const MatchRecord& match) {
  const std::string key = CHisMatchNo::MatchKey(match);
  // The scan stops at the first row with the same key. Filling an empty list with 1000 different
  // deals takes 0 + 1 + ... + 999 = 499500 comparisons.
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    if (const FlowRowData* data = FlowData(m_list, row))
      if (data->local_order_no == key) return;  // listed already
  InsertDealRow(m_list, match);
}

// This only adds: rows already listed stay, even if their deal is not in the copy.
void CMatchFlowDlg::Refresh() {
  std::vector<MatchRecord> matches;
  COrderHandler::Instance().CopyMatches(matches);
  for (const MatchRecord& match : matches) AddMatch(match);
}

LRESULT CMatchFlowDlg::OnMatchAdded(WPARAM wParam, LPARAM) {
  // The record is read only during this call, as the row gets its own data; a null pointer is
  // ignored.
  if (const MatchRecord* match = reinterpret_cast<const MatchRecord*>(wParam)) AddMatch(*match);
  return 0;
}

LRESULT CMatchFlowDlg::OnSystemInit(WPARAM, LPARAM) {
  // Nothing is refilled here; new rows come through OnMatchAdded.
  m_list.DeleteAllItems();
  return 0;
}

void CMatchFlowDlg::OpenDetail(int row) {
  const FlowRowData* data = FlowData(m_list, row);
  if (data == nullptr) return;
  CEntryMatchFlowDlg detail(this);
  // The order number is handed over before DoModal, which pumps messages: OnSystemInit may empty
  // the list meanwhile, so data must not be used after it returns.
  detail.SetOrderNo(data->order_no);
  detail.DoModal();
}

void CMatchFlowDlg::OnViewMoreMatch() {
  const std::vector<int> selected = SelectedRows(m_list);
  // With several rows selected, only the first opens.
  if (!selected.empty()) OpenDetail(selected[0]);
}

void CMatchFlowDlg::OnListDoubleClick(NMHDR* header, LRESULT* result) {
  const NMITEMACTIVATE* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
  // The item is -1 when the double click hits no row.
  if (activate != nullptr && activate->iItem >= 0) OpenDetail(activate->iItem);
  *result = 0;
}
