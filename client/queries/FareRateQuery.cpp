/*
 * Queries the fee rates that apply to the customer, for one instrument code taken from the combo,
 * and lists them with the rate as a percentage. InitControls loads the columns and sets a hidden
 * date control to the exchange date, and BuildRequest later reads that control for the request.
 * OnQuery then clears the list, runs the trade call and turns each complete record into a row.
 * InitControls therefore has to run after the controls are created and before the first query.
 */
#include "client/queries/FareRateQuery.h"

#include <cstdlib>

#include "client/business/CodeTableMgr.h"
#include "client/business/DateControls.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/Formatting.h"
#include "client/queries/PageQuery.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr UINT kIdDateLabel = 2484, kIdDate = 1430, kIdInstLabel = 2430, kIdInst = 1051, kIdList = 1231;
}

BEGIN_MESSAGE_MAP(CAcctFareFlowQueryDlg, CQueryWindow)
ON_BN_CLICKED(kIdQuery, OnQuery)
END_MESSAGE_MAP()

CAcctFareFlowQueryDlg::CAcctFareFlowQueryDlg(CWnd* parent, bool hosted)
    : CQueryWindow(15028, parent, hosted, QueryText("Menu", "AcctFareFlowQuery", "实际费率查询")) {}

void CAcctFareFlowQueryDlg::LoadTexts() {
  SetWindowText(QueryText("Menu", "AcctFareFlowQuery", "实际费率查询").c_str());
}

// Does nothing while the list window does not exist.
void CAcctFareFlowQueryDlg::ApplyColors() {
  if (m_list.GetSafeHwnd()) ApplyListStyle(&m_list, 24);
}

BOOL CAcctFareFlowQueryDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // The fixed layout of the window: the date (hidden: always the last
  // exchange date), the instrument, the query button, the list.
  m_dateLabel.Create("查询日期：", WS_CHILD | SS_RIGHT, CRect(10, 10, 80, 32), this, kIdDateLabel);
  // Created without WS_VISIBLE, so the user cannot change it, yet it must exist because
  // BuildRequest reads the date through its control id.
  m_date.Create(WS_CHILD | WS_TABSTOP, CRect(85, 10, 215, 32), this, kIdDate);
  m_instLabel.Create("合约代码：", WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE, CRect(10, 10, 80, 32), this,
                     kIdInstLabel);
  m_inst.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, CRect(85, 10, 215, 210), this, kIdInst);
  m_query.Create(QueryText("Custom", "Query", "查询").c_str(), WS_CHILD | WS_VISIBLE, CRect(230, 10, 300, 35), this,
                 kIdQuery);
  CRect client;
  GetClientRect(&client);
  // The list is sized from the client area at this moment, leaving a margin of 10 pixels at the
  // sides and bottom.
  m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS,
                CRect(10, 45, client.right - 10, client.bottom - 10), this, kIdList);
  SkinChildControls();
  InitControls();
  return TRUE;
}

void CAcctFareFlowQueryDlg::InitControls() {
  m_list.ResetList();
  m_list.LoadColumns(CConfigMgr::Instance().GetListIniPath("AcctFareFlowQuery").c_str());
  ApplyListStyle(&m_list, 24);
  // This is the date every request carries, since the control is hidden.
  SetDateCtrlToExchDate(&m_date);
  m_inst.SetOptions(1, 7, true, 0, nullptr, nullptr, false, "");
  m_inst.ReloadItems(false);
}

// For example, "0.00015" becomes 0.015 after the multiplication and is shown as "0.015%". Text
// that is not a number is read by atof as 0.
std::string CAcctFareFlowQueryDlg::FareValueText(const std::string& value) {
  return FormatAmount(atof(value.c_str()) * 100, 3) + "%";
}

ReqQueryCustFareRate CAcctFareFlowQueryDlg::BuildRequest() {
  ReqQueryCustFareRate req;
  req.oper_flag = 1;
  req.exch_date = GetDlgDateText(this, static_cast<int>(kIdDate));
  req.acct_no = CAppContext::Instance().GetUserId();
  req.member_id = CAppContext::Instance().GetSessionText();
  req.prod_code = m_inst.GetSelInst().instId;
  return req;
}

// The request is built before the list is cleared. Old rows are gone whatever the outcome, so rows
// on screen never come from an earlier query.
void CAcctFareFlowQueryDlg::OnQuery() {
  ReqQueryCustFareRate req = BuildRequest();
  m_list.DeleteAllItems();
  RspQueryCustFareRate rsp;
  int outcome = -1;
  if (!RunWhileBusy(this,
                    [&] { outcome = CTradeHandler::Instance().QueryCustFareRate(rsp, req, "客户实际费率查询", 3); }))
    return;
  if (outcome != 0) {
    if (CTradeHandler::NeedShowResult(outcome, 2)) {
      const TipStyle style;
      CTradeHandler::ShowResultTip(outcome, style.kind, style.popup, "客户实际费率查询", rsp, style.append);
    }
    return;
  }
  // Counted apart from i because short records are skipped: if record 1 of 0 to 2 is dropped,
  // record 2 goes into row 1 and no gap appears.
  int row = 0;
  for (unsigned i = 0; i < rsp.alm_fare_info.size(); ++i) {
    const ArrayListMsg values = rsp.alm_fare_info.GetValue(i);
    // Field 7 is the last one read below, so a record needs at least eight fields.
    if (values.size() <= 7) continue;
    m_list.InsertItem(row, "");
    m_list.SetItemText(row, "exch_date", FormatDateText(values.GetStringEx(0)).c_str());
    const char* plain[] = {"fare_date", "prod_code", "fare_code", "fare_name"};
    // Fields 1 to 4 are shown unchanged; the offset of 1 steps over the date in field 0.
    for (unsigned k = 0; k < 4; ++k) m_list.SetItemText(row, plain[k], values.GetStringEx(k + 1).c_str());
    m_list.SetItemText(row, "fare_mode", CCodeTableMgr::GetCodeName("fare_mode", values.GetStringEx(5)).c_str());
    m_list.SetItemText(row, "fare_value", FareValueText(values.GetStringEx(6)).c_str());
    m_list.SetItemText(row, "fare_term", values.GetStringEx(7).c_str());
    ++row;
  }
}
