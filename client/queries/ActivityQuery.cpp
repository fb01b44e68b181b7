/*
 * Lets the user search marketing activities by id, seat, state and period and shows the answer in
 * a list. A press of the query button checks the two dates, packs the controls into one request,
 * runs the trade call through RunWhileBusy and writes each received record as a list row. A table
 * ties each column key to a position in the record and to a form of display. Cells are addressed
 * by key, so the columns have to be loaded, as OnInitDialog does, before a query fills them.
 */
#include "client/queries/ActivityQuery.h"

#include "client/business/CodeTableMgr.h"
#include "client/business/DateControls.h"
#include "client/controls/InputLimits.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/Formatting.h"
#include "client/trade/TradeHandler.h"

namespace {
// Chooses how Shown turns a received field into cell text; a form without a case of its own there
// leaves the text as received.
enum ActivityForm { kActivityAsReceived, kActivityDate, kActivityMarket, kActivityState };
struct ActivityColumn {
  // Index of the field in the received record, which is not the column's place in the list.
  unsigned position;
  const char* key;
  ActivityForm form;
};
// The positions jump from 4 to 9 because fields 5 to 8 of the record are not shown: market_id_info
// is the sixth entry here but is read from field 9. OnQuery walks this table for every row, so the
// order of the entries does not matter, while each position and key must stay paired.
const ActivityColumn kColumns[] = {{0, "activity_id", kActivityAsReceived},
                                   {1, "activity_name", kActivityAsReceived},
                                   {2, "activity_start_date", kActivityDate},
                                   {3, "activity_end_date", kActivityDate},
                                   {4, "activity_desc", kActivityAsReceived},
                                   {9, "market_id_info", kActivityMarket},
                                   {10, "prod_code_info", kActivityAsReceived},
                                   {11, "activity_status_id", kActivityState},
                                   {12, "using_market_id_info", kActivityMarket},
                                   {13, "using_prod_code_info", kActivityAsReceived},
                                   {14, "limit_valid_date", kActivityDate},
                                   {15, "o_start_date", kActivityDate},
                                   {16, "o_end_date", kActivityDate},
                                   {17, "annual_monthly_average_vol_floor", kActivityAsReceived},
                                   {18, "annual_monthly_average_vol_top", kActivityAsReceived},
                                   {19, "year_monthly_average_vol_floor", kActivityAsReceived},
                                   {20, "year_monthly_average_vol_top", kActivityAsReceived},
                                   {21, "last_monthly_vol_floor", kActivityAsReceived},
                                   {22, "last_monthly_vol_top", kActivityAsReceived}};

// Dates are reformatted, and market and state codes are looked up in the code table under their
// own type name, so the same code can mean different things in the two columns.
std::string Shown(const ActivityColumn& column, const std::string& text) {
  switch (column.form) {
    case kActivityDate:
      return FormatDateText(text);
    case kActivityMarket:
      return CCodeTableMgr::GetCodeName("market_id", text);
    case kActivityState:
      return CCodeTableMgr::GetCodeName("activity_status_id", text);
    default:
      return text;
  }
}
}  // namespace

CActivityQueryDlg::CActivityQueryDlg(CWnd* parent, bool hosted) : CQueryWindow(15029, parent, hosted, "活动查询") {
  m_template = QueryWindowTemplate("活动查询", 543, 305);
}

// The handle test skips the styling while the list window does not exist.
void CActivityQueryDlg::ApplyColors() {
  if (m_list.GetSafeHwnd()) ApplyListStyle(&m_list, 24);
}

BOOL CActivityQueryDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  const DWORD label = WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE;
  const DWORD combo = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  m_labels[0].Create("活动编号：", label, CRect(10, 10, 100, 32), this, 2489);
  m_activity.CreateEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                      CRect(105, 10, 225, 32), this, kIdActivity);
  m_labels[1].Create("席位编号：", label, CRect(230, 10, 320, 32), this, 2457);
  // For a drop-down combo the height covers the opened list too, so 200 pixels here still give a
  // closed box of normal height.
  m_seat.Create(combo, CRect(325, 10, 445, 210), this, kIdSeat);
  m_labels[2].Create("活动状态：", label, CRect(450, 10, 540, 32), this, 2493);
  m_state.Create(combo, CRect(545, 10, 665, 210), this, kIdState);
  m_labels[3].Create("活动开始日期：", label, CRect(10, 40, 100, 62), this, 2491);
  m_start.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(105, 40, 225, 62), this, kIdStart);
  m_labels[4].Create("活动结束日期：", label, CRect(230, 40, 320, 62), this, 2492);
  m_end.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(325, 40, 445, 62), this, kIdEnd);
  m_query.Create("查询", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(460, 38, 530, 63), this, kIdQuery);
  m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS,
                CRect(10, 75, 800, 450), this, kIdList);
  SkinChildControls();
  m_list.ResetList();
  m_list.LoadColumns(CConfigMgr::Instance().GetListIniPath("ActivityQuery").c_str());
  ApplyListStyle(&m_list, 24);
  FillSeatCombo(&m_seat, false);
  // The code type has to be known before the items are filled; choosing the first item afterwards
  // gives BuildRequest a current code even if the user never touches the combo.
  m_state.SetCodeType("activity_status_id", true);
  m_state.FillItems();
  m_state.SetCurSel(0);
  SetEditLimit12(&m_activity);
  return TRUE;
}

// Compares the dates as text, which matches calendar order only while both have the same width
// with the year first, as in 20240131 before 20240201. Equal dates pass, so a period of one day is
// allowed.
bool CActivityQueryDlg::CheckDates() {
  if (GetDlgDateText(this, kIdStart) > GetDlgDateText(this, kIdEnd)) {
    CAppContext::Instance().ShowMessage("查询起始日期不能小于开始日期!", this);
    m_end.SetFocus();
    return false;
  }
  return true;
}

ReqQueryActivities CActivityQueryDlg::BuildRequest() {
  ReqQueryActivities req;
  req.oper_flag = 1;
  CString id;
  m_activity.GetWindowText(id);
  req.activity_id = id.GetString();
  // The seat chosen; the session's seat while the combo offers none.
  req.member_id =
      m_seat.GetCount() > 0 && m_seat.GetCurSel() >= 0 ? m_seat.GetCurData() : CAppContext::Instance().GetSessionText();
  req.activity_status_id = m_state.GetCurCode();
  req.activity_start_date = GetDlgDateText(this, kIdStart);
  req.activity_end_date = GetDlgDateText(this, kIdEnd);
  req.paginal_num = kActivityPageSize;
  req.curr_page = 1;
  req.page_count = 1;
  return req;
}

// The dates are checked before the list is cleared, so a refused period leaves the earlier rows on
// screen. Once the check has passed the old rows go, and a failed query leaves the list empty.
void CActivityQueryDlg::OnQuery() {
  if (!CheckDates()) return;
  ReqQueryActivities req = BuildRequest();
  m_list.DeleteAllItems();
  RspQueryActivities rsp;
  int outcome = -1;
  // The lambda fills rsp and outcome by reference; a false result from RunWhileBusy ends the query
  // without a tip.
  if (!RunWhileBusy(this, [&] { outcome = CTradeHandler::Instance().QueryActivities(rsp, req, "查询活动信息", 3); }))
    return;
  // A nonzero outcome means there are no rows to show; NeedShowResult decides whether the user is
  // told about it.
  if (outcome != 0) {
    if (CTradeHandler::NeedShowResult(outcome, 2)) {
      const TipStyle style;
      CTradeHandler::ShowResultTip(outcome, style.kind, style.popup, "查询活动信息", rsp, style.append);
    }
    return;
  }
  for (unsigned i = 0; i < rsp.alm_result.size(); ++i) {
    const ArrayListMsg values = rsp.alm_result.GetValue(i);
    const int row = static_cast<int>(i);
    // The row must exist before its cells can be set, so it is inserted empty first.
    m_list.InsertItem(row, "");
    for (const ActivityColumn& column : kColumns)
      m_list.SetItemText(row, column.key, Shown(column, values.GetStringEx(column.position)).c_str());
  }
}

BOOL CActivityQueryDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kIdQuery && HIWORD(wParam) == BN_CLICKED) {
    OnQuery();
    return TRUE;
  }
  return CQueryWindow::OnCommand(wParam, lParam);
}
