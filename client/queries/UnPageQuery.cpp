/*
 * Shows a filter bar above a result list and fills the list from a single server answer. The base
 * class creates the list and the button, loads the columns, lets the derived class add its filters
 * and then lays the window out. A press of the button runs the derived Query, which checks the
 * dates, clears the list, waits for the answer and writes its rows through a map from column id to
 * answer position. Saved column settings arrive as a message that reloads the columns and queries
 * again.
 */
#include "client/queries/UnPageQuery.h"

#include "client/business/CodeTableMgr.h"
#include "client/business/DateControls.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/queries/ListBase.h"
#include "client/queries/ListExport.h"
#include "client/queries/QueryLayout.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"

namespace {
// Skips a window that does not exist yet, since a WM_SIZE can arrive before OnInitDialog has
// created the list. The move does not repaint; OnSize invalidates the whole window afterwards.
void PlaceUnpaged(CWnd& window, const RECT& r) {
  if (window.GetSafeHwnd()) window.MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}
}  // namespace

BEGIN_MESSAGE_MAP(CUnPageQuery, CQueryWindow)
ON_WM_SIZE()
ON_BN_CLICKED(kIdQuery, OnQueryClicked)
ON_NOTIFY(NM_RCLICK, kIdResultList, OnListRightClick)
ON_COMMAND(kIdColumnSettings, OnColumnSettingsCommand)
ON_COMMAND(kIdExport, OnExportCommand)
END_MESSAGE_MAP()

// The main window hosts every window of this family.
CUnPageQuery::CUnPageQuery(UINT templateId, CWnd* parent, bool, const std::string& caption)
    : CQueryWindow(templateId, parent, true, caption) {}

// The order matters: the list must exist before its columns load, and the filters must be
// registered before the size message places them.
BOOL CUnPageQuery::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  CreateResultList(this, m_list);
  CreateQueryButton(this, m_queryButton);
  ReloadColumns();
  RegisterFilters();
  CRect client;
  GetClientRect(&client);
  // The controls were created after the window got its size, so a size message with the current
  // client area is sent by hand to place them.
  SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  FollowColumnSettings();
  return TRUE;
}

void CUnPageQuery::ApplyColors() { StyleResultList(m_list); }

void CUnPageQuery::ApplyFonts() { ApplySystemFontToChildren(m_hWnd); }

// Keeps plain pointers and takes no ownership: the controls must live as long as the window. The
// forced-close query passes its own members.
void CUnPageQuery::AddFilterPair(CWnd* label, CWnd* control) { m_filterPairs.emplace_back(label, control); }

// A null pointer or a control without a window is dropped silently, so create the control before
// adding it.
void CUnPageQuery::AddFilterControl(CWnd* window) {
  if (window && window->GetSafeHwnd()) m_singleItems.push_back(window);
}

// The list name must already be set; the derived constructor does that.
void CUnPageQuery::ReloadColumns() { LoadListColumns(m_list, m_listName); }

void CUnPageQuery::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  // The list's top depends on how the filter bar was placed, so the bar goes first. With cx 800
  // and a top of 45 the list spans x 10 to 790, from y 45 down to the bottom edge.
  const int listTop = PlaceFilterBar(cx, m_filterPairs, m_queryButton, m_singleItems);
  PlaceUnpaged(m_list, RECT{10, listTop, cx - 10, cy});
  Invalidate();
}

void CUnPageQuery::OnQueryClicked() { Query(); }

// Both the menu on screen and ContextMenuItems are filled here, so an override changes the two
// together.
void CUnPageQuery::AppendMenuItems(CMenu& menu) {
  menu.AppendMenu(MF_STRING, kIdColumnSettings, "设置显示列");
  menu.AppendMenu(MF_STRING, kIdExport, "导出Excel");
}

// Fills a throwaway menu and reads it back by position. A text is cut to what fits the 128-byte
// buffer.
std::vector<std::pair<UINT, std::string>> CUnPageQuery::ContextMenuItems() {
  CMenu menu;
  menu.CreatePopupMenu();
  AppendMenuItems(menu);
  std::vector<std::pair<UINT, std::string>> items;
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    char text[128] = {};
    menu.GetMenuString(i, text, sizeof text, MF_BYPOSITION);
    items.emplace_back(menu.GetMenuItemID(static_cast<int>(i)), text);
  }
  menu.DestroyMenu();
  return items;
}

void CUnPageQuery::OnListRightClick(NMHDR*, LRESULT* result) {
  POINT point;
  ::GetCursorPos(&point);
  CMenu menu;
  menu.CreatePopupMenu();
  AppendMenuItems(menu);
  // The menu takes screen coordinates, as GetCursorPos gives them. The choice comes back to this
  // window as a WM_COMMAND, which the message map routes to the column settings or the export.
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
  menu.DestroyMenu();
  *result = 1;
}

void CUnPageQuery::OnColumnSettingsCommand() { OpenColumnSettings(); }
void CUnPageQuery::OnExportCommand() { ExportToExcel(); }

void CUnPageQuery::OpenColumnSettings() {
  CAppContext::Instance().SendMainWndMsg(kMsgShowOptionPage, static_cast<WPARAM>(m_listId), 0);
}

// These columns hold numbers that must stay text in the export: as a number, "000777" would lose
// its zeros.
bool CUnPageQuery::IsKeyColumn(const std::string& id) const {
  return id == "order_no" || id == "local_order_no" || id == "serial_no" || id == "match_no" || id == "batch_no";
}

void CUnPageQuery::ExportToExcel() {
  ListExportSheet sheet;
  CString title;
  GetWindowText(title);
  sheet.sheetName = title.GetString();
  ReadListTexts(m_list, sheet.captions, sheet.rows);
  // The lambda goes through the virtual IsKeyColumn, so a derived window can choose its own text
  // columns.
  DescribeExportColumns(sheet, m_list, m_listName, [this](const std::string& id) { return IsKeyColumn(id); });
  WriteListWorkbook(sheet);
}

// ---- forced-close orders ----

BEGIN_MESSAGE_MAP(CQueryForceCosOrderDlg, CUnPageQuery)
ON_MESSAGE(kMsgColumnsSaved, OnColumnsSaved)
END_MESSAGE_MAP()

CQueryForceCosOrderDlg::CQueryForceCosOrderDlg(CWnd* parent, bool hosted)
    : CUnPageQuery(133, parent, hosted, QueryText("Menu", "ForcedLiqInquiry", "强平单查询")) {
  // The name selects the column definitions for loading and for the export. The id 49 goes to the
  // option page and must equal the number OnColumnsSaved compares with.
  m_listName = "QueryForceCosOrder";
  m_listId = 49;
}

void CQueryForceCosOrderDlg::LoadTexts() { SetWindowText(QueryText("Menu", "ForcedLiqInquiry", "强平单查询").c_str()); }

void CQueryForceCosOrderDlg::ApplyColors() {
  CUnPageQuery::ApplyColors();
  for (CBaseDateTimeCtrl* picker : {&m_begin, &m_end})
    if (picker->GetSafeHwnd()) ApplyDateTimeColors(picker);
}

void CQueryForceCosOrderDlg::RegisterFilters() {
  // The rectangles only give starting sizes, as OnSize positions the controls later. The combo's
  // height of 200 includes its drop-down list. The ids 1171 and 1174 are the ones the date reads
  // in Query and BuildRequest use.
  const DWORD label = WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE;
  m_instLabel.Create(QueryText("Custom", "Inst", "合约代码").c_str(), label, CRect(0, 0, 60, 22), this, 1159);
  m_inst.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, CRect(0, 0, 100, 200), this, 1168);
  m_beginLabel.Create(QueryText("Custom", "BeginDate", "开始日期").c_str(), label, CRect(0, 0, 60, 22), this, 1162);
  m_begin.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 100, 22), this, 1171);
  m_endLabel.Create(QueryText("Custom", "EndDate", "结束日期").c_str(), label, CRect(0, 0, 60, 22), this, 1165);
  m_end.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 100, 22), this, 1174);
  AddFilterPair(&m_instLabel, &m_inst);
  AddFilterPair(&m_beginLabel, &m_begin);
  AddFilterPair(&m_endLabel, &m_end);
}

BOOL CQueryForceCosOrderDlg::OnInitDialog() {
  // The base call comes first because it runs RegisterFilters, which creates the combo and the
  // date pickers set up below.
  CUnPageQuery::OnInitDialog();
  m_inst.SetOptions(1, 1, true, 0, nullptr, nullptr, false, "");
  m_inst.ReloadItems(false);
  // Column id to zero-based position in an answer row. Positions that are not listed, such as 10
  // or 13, are never shown.
  m_columns = {{"inst", 4},
               {"order_type", 5},
               {"order_price", 6},
               {"amount", 7},
               {"order_no", 8},
               {"state", 9},
               {"match_avg_price", 11},
               {"match_amount", 12},
               {"order_time", 15},
               {"cancel_time", 16},
               {"batch_no", 19},
               {"curr_bal", 20},
               {"then_profit_loss", 21},
               {"then_risk", 22},
               {"then_total_margin", 26},
               {"then_inst_price", 27}};
  SetDateCtrlToExchDate(&m_begin);
  SetDateCtrlToExchDate(&m_end);
  return TRUE;
}

// Rewrites the value in place, chosen by column id: an order_price of "1234.5" becomes "1,234.50"
// and a then_risk of "0.5" becomes "50.00%". Columns not named here, such as then_inst_price, keep
// the server's text.
void CQueryForceCosOrderDlg::FormatValue(std::string& value, const std::string& columnId) {
  if (columnId == "order_type") {
    value = CCodeTableMgr::GetCodeName("b_buyorsell", value);
  } else if (columnId == "order_price" || columnId == "match_avg_price" || columnId == "then_profit_loss" ||
             columnId == "then_total_margin" || columnId == "curr_bal") {
    value = FormatAmountText(value, 2);
  } else if (columnId == "state") {
    value = CCodeTableMgr::GetCodeName("fc_order_state", value);
  } else if (columnId == "then_risk") {
    value = FormatPercentText(value, 2);
  }
}

ReqQueryForceCloseOrders CQueryForceCosOrderDlg::BuildRequest() const {
  ReqQueryForceCloseOrders req;
  req.oper_flag = 1;
  req.acct_no = CCommHandler::Instance().GetHeaderUserId();
  req.instid = m_inst.GetSelInst().instId;
  req.gene_type = "";
  // The cast lets this const method hand the window to GetDlgDateText.
  auto* self = const_cast<CQueryForceCosOrderDlg*>(this);
  req.begin_date = GetDlgDateText(self, 1171);
  req.end_date = GetDlgDateText(self, 1174);
  req.order_status_set = ArrayListMsg("2∧3∧", 0);
  return req;
}

void CQueryForceCosOrderDlg::Query() {
  const std::string first = GetDlgDateText(this, 1171);
  const std::string last = GetDlgDateText(this, 1174);
  // The dates are compared as text, which orders them correctly because they have the form
  // 20240105. Equal days pass. A refusal returns before the list is cleared, so the old rows stay.
  if (first > last) {
    ShowDateOrderMessage();
    return;
  }
  // Cleared before the request, so a failed query leaves an empty list and not the rows of an
  // earlier one.
  m_list.DeleteAllItems();
  ReqQueryForceCloseOrders req = BuildRequest();
  RspAlmList rsp;
  int outcome = -1;
  // On false, return without touching a member: the window may have been destroyed and deleted
  // during the wait. The answer and the outcome are locals for the same reason.
  if (!RunWhileBusy(this, [&] { outcome = CTradeHandler::Instance().QueryForceCloseOrders(rsp, req, 3); })) return;
  if (CTradeHandler::NeedShowResult(outcome, 2)) {
    const TipStyle style;
    CTradeHandler::ShowResultTip(outcome, style.kind, style.popup, "获取强平单信息", rsp, style.append);
  }
  for (unsigned i = 0; i < rsp.list.size(); ++i) {
    const ArrayListMsg row = rsp.list.GetValue(i);
    m_list.InsertItem(static_cast<int>(i), "");
    for (const auto& column : m_columns) {
      // A position beyond the end of the row reads as empty: in a row of 23 values,
      // then_inst_price at 27 shows nothing.
      std::string value = column.second < static_cast<int>(row.size()) ? row.GetStringEx(column.second) : "";
      FormatValue(value, column.first);
      m_list.SetItemText(static_cast<int>(i), column.first.c_str(), value.c_str());
    }
  }
}

// Ignores the settings of other lists by returning 0. The columns are reloaded first so that the
// new query fills the new layout.
LRESULT CQueryForceCosOrderDlg::OnColumnsSaved(WPARAM listId, LPARAM) {
  if (static_cast<int>(listId) != 49) return 0;
  ReloadColumns();
  Query();
  return 1;
}
