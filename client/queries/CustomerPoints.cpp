/*
 * Provides two windows about a customer's points: one with the point changes, balance and expiry
 * dates, the other with goods that can be exchanged for points. Each query clears its list, builds
 * a request from the user id and session text in the application context, runs the trade call
 * through RunQueryStep and fills the rows when the outcome is 0. The first window queries as soon
 * as it opens, while the second waits for a button. A redemption takes its goods id from the
 * selected list row, so the goods have to be queried first.
 */
#include "client/queries/CustomerPoints.h"

#include <cstdio>
#include <cstdlib>

#include "client/business/DateControls.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/Formatting.h"
#include "client/panels/ConfirmDlg.h"
#include "client/trade/TradeHandler.h"

namespace {
// Must match the number of date and amount pairs that QueryExpiry takes from the response.
constexpr int kExpiryRows = 6;

// Drops any old columns before loading those of the named list file, then applies the style; the
// name selects the file, so it has to fit the column keys used when the rows are filled.
void LoadList(CMulLanListCtl& list, const char* name) {
  list.ResetList();
  list.LoadColumns(CConfigMgr::Instance().GetListIniPath(name).c_str());
  ApplyListStyle(&list, 24);
}
}  // namespace

// ---- the points and their expiry ----

CQueryCustIntegralDlg::CQueryCustIntegralDlg(CWnd* parent, bool hosted)
    : CQueryWindow(15030, parent, hosted, QueryText("Menu", "Query_Cust_Integral", "客户积分查询")) {
  m_template = QueryWindowTemplate(QueryText("Menu", "Query_Cust_Integral", "客户积分查询"), 539, 279);
}

// Sets just the window title; the labels and frames keep the texts given in OnInitDialog.
void CQueryCustIntegralDlg::LoadTexts() {
  SetWindowText(QueryText("Menu", "Query_Cust_Integral", "客户积分查询").c_str());
}

// Each list is tested on its own, so a list without a window is skipped and the other is still
// styled.
void CQueryCustIntegralDlg::ApplyColors() {
  if (m_flow.GetSafeHwnd()) ApplyListStyle(&m_flow, 24);
  if (m_expiry.GetSafeHwnd()) ApplyListStyle(&m_expiry, 24);
}

// The order matters: controls are created, the type combo gets its items, the lists get their
// columns, and the two queries come last because they read the combo and dates and write cells by
// column key.
BOOL CQueryCustIntegralDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  const DWORD label = WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE;
  // Three frames: the conditions, the flow and the points' information.
  AddGroupBox("查询条件", CRect(4, 2, 806, 46));
  AddGroupBox("客户积分流水", CRect(4, 48, 806, 302));
  AddGroupBox("客户积分信息", CRect(4, 304, 806, 450));
  m_typeLabel.Create("变动类型：", label, CRect(10, 18, 80, 40), this, 2498);
  m_type.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(85, 18, 205, 218), this,
                kIdType);
  m_startLabel.Create("开始交易时间：", label, CRect(210, 18, 310, 40), this, 2499);
  m_start.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(315, 18, 435, 40), this, kIdStart);
  m_endLabel.Create("交易结束时间：", label, CRect(440, 18, 540, 40), this, 2500);
  m_end.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(545, 18, 665, 40), this, kIdEnd);
  m_query.Create("查询", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(680, 16, 750, 41), this, kIdQuery);
  const DWORD list = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
  m_flow.Create(list, CRect(10, 66, 800, 296), this, kIdFlow);
  m_balanceLabel.Create("当前积分信息：", label, CRect(10, 320, 110, 342), this, 2495);
  m_balance.Create("***", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE, CRect(115, 320, 300, 342), this,
                   kIdBalance);
  m_expiryLabel.Create("积分到期提醒信息：", label, CRect(310, 320, 440, 342), this, 2496);
  m_expiry.Create(list, CRect(10, 346, 800, 444), this, kIdExpiry);
  SkinChildControls();
  m_type.SetCodeType("integral_change_type_id", true);
  m_type.FillItems();
  // QueryFlow runs a few lines below and reads the current code, so an item has to be chosen by
  // then.
  m_type.SetCurSel(0);
  LoadList(m_flow, "IntegralChangeInfo");
  LoadList(m_expiry, "IntegralDueReminderInfo");
  // Shown until a balance arrives; QueryExpiry replaces it after a successful answer.
  m_balance.SetWindowText("--");
  QueryFlow();
  QueryExpiry();
  return TRUE;
}

std::string CQueryCustIntegralDlg::GetBalanceText() const {
  CString text;
  m_balance.GetWindowText(text);
  return text.GetString();
}

// Compares the dates as numbers, so 20240131 is less than 20240201 and equal dates pass. A text
// that does not start with a number counts as 0: an empty end date is refused when a start date is
// set, while an empty start date lets an ordinary end date pass.
bool CQueryCustIntegralDlg::CheckDates() {
  const std::string start = GetDlgDateText(this, kIdStart), end = GetDlgDateText(this, kIdEnd);
  if (atol(end.c_str()) < atol(start.c_str())) {
    CAppContext::Instance().ShowMessage("结束日期不能小于开始日期！", this);
    m_start.SetFocus();
    return false;
  }
  return true;
}

// The date check comes before the list is cleared, so a refused range keeps the earlier rows; a
// query that fails later leaves the list empty.
void CQueryCustIntegralDlg::QueryFlow() {
  if (!CheckDates()) return;
  m_flow.DeleteAllItems();
  CAppContext& context = CAppContext::Instance();
  ReqQueryIntegralFlow req;
  req.oper_flag = 1;
  req.integral_change_type_id = m_type.GetCurCode();
  req.exch_start_date = GetDlgDateText(this, kIdStart);
  req.exch_end_date = GetDlgDateText(this, kIdEnd);
  req.cust_id = context.GetUserId();
  req.member_id = context.GetSessionText();
  RspQueryIntegralFlow rsp;
  int outcome = -1;
  // Two things can stop the fill: RunQueryStep returning false, or a trade outcome other than 0.
  // The outcome starts at -1, so it cannot be taken for success unless the call has set it.
  if (!RunQueryStep(
          this, "客户积分流水查询", rsp,
          [&] { return CTradeHandler::Instance().QueryIntegralFlow(rsp, req, "客户积分流水查询", 3); }, outcome) ||
      outcome != 0)
    return;
  // Each cell from the table field of its column's key.
  for (unsigned row = 0; row < rsp.htm_list_info.size(); ++row) {
    m_flow.InsertItem(static_cast<int>(row), "");
    // The field names of the answer serve directly as column keys, so the columns in the list file
    // decide which fields can appear.
    for (const auto& [key, value] : rsp.htm_list_info.GetMap(row))
      m_flow.SetItemText(static_cast<int>(row), key.c_str(), value.c_str());
  }
}

// Does not depend on the date controls, which is why it can run whatever CheckDates says. The
// balance text changes only after an answer with outcome 0.
void CQueryCustIntegralDlg::QueryExpiry() {
  m_expiry.DeleteAllItems();
  CAppContext& context = CAppContext::Instance();
  ReqQueryIntegralExpiry req;
  req.oper_flag = 1;
  req.cust_id = context.GetUserId();
  req.member_id = context.GetSessionText();
  // The expiry is asked for as of the exchange date held by the context, not the computer's clock.
  req.query_date = context.GetExchDate();
  RspQueryIntegralExpiry rsp;  // every number starts at 0
  int outcome = -1;
  if (!RunQueryStep(
          this, "客户积分信息查询", rsp,
          [&] { return CTradeHandler::Instance().QueryIntegralExpiry(rsp, req, "客户积分信息查询", 3); }, outcome) ||
      outcome != 0)
    return;
  m_balance.SetWindowText(FormatAmount(rsp.integral_total, 2).c_str());
  m_balance.Invalidate();
  // Holds pointers to the date strings inside rsp, so the array must not outlive rsp; the amounts
  // are copied.
  const std::pair<const std::string*, double> expiries[kExpiryRows] = {
      {&rsp.expire_date_1, rsp.expire_date_1_integral}, {&rsp.expire_date_2, rsp.expire_date_2_integral},
      {&rsp.expire_date_3, rsp.expire_date_3_integral}, {&rsp.expire_date_4, rsp.expire_date_4_integral},
      {&rsp.expire_date_5, rsp.expire_date_5_integral}, {&rsp.expire_date_6, rsp.expire_date_6_integral}};
  // All six rows are added on success, even if the answer leaves some dates empty and amounts at
  // 0.
  for (int row = 0; row < kExpiryRows; ++row) {
    m_expiry.InsertItem(row, "");
    m_expiry.SetItemText(row, "expire_date", FormatDateText(*expiries[row].first).c_str());
    m_expiry.SetItemText(row, "expire_integral", FormatAmount(expiries[row].second, 2).c_str());
  }
}

BOOL CQueryCustIntegralDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kIdQuery && HIWORD(wParam) == BN_CLICKED) {
    QueryFlow();
    QueryExpiry();  // also after a refused date range
    return TRUE;
  }
  return CQueryWindow::OnCommand(wParam, lParam);
}

// ---- the goods for points ----

CCustIntegralTradeDlg::CCustIntegralTradeDlg(CWnd* parent, bool hosted)
    : CQueryWindow(15031, parent, hosted, QueryText("Menu", "Cust_Integral_Trade", "标的物兑换申请")) {
  m_template = QueryWindowTemplate(QueryText("Menu", "Cust_Integral_Trade", "标的物兑换申请"), 551, 281);
}

void CCustIntegralTradeDlg::LoadTexts() {
  SetWindowText(QueryText("Menu", "Cust_Integral_Trade", "标的物兑换申请").c_str());
}

void CCustIntegralTradeDlg::ApplyColors() {
  if (m_list.GetSafeHwnd()) ApplyListStyle(&m_list, 24);
}

// Sends no query, unlike the points window, so the list stays empty until the query button is
// pressed.
BOOL CCustIntegralTradeDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // Two frames: the commands and the goods.
  AddGroupBox("操作", CRect(4, 2, 806, 46));
  AddGroupBox("可兑换标的物信息", CRect(4, 48, 806, 450));
  m_query.Create("查询", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 16, 80, 41), this, kIdQuery);
  m_redeem.Create("兑换", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(90, 16, 160, 41), this, kIdRedeem);
  m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS,
                CRect(10, 66, 800, 444), this, kIdList);
  SkinChildControls();
  LoadList(m_list, "CustIntegral");
  return TRUE;
}

void CCustIntegralTradeDlg::QuerySubjects() {
  m_list.DeleteAllItems();
  CAppContext& context = CAppContext::Instance();
  ReqQueryExchangeSubjects req;
  req.oper_flag = 1;
  req.member_id = context.GetSessionText();
  req.cust_id = context.GetUserId();
  RspAlmList rsp;
  int outcome = -1;
  if (!RunQueryStep(
          this, "兑换标的物查询", rsp,
          [&] { return CTradeHandler::Instance().QueryExchangeSubjects(rsp, req, "兑换标的物查询", 3); }, outcome) ||
      outcome != 0)
    return;
  // The order of the keys follows the order of the fields in each record: field 0 is matter_id and
  // field 4 is matter_system. The loop bound of 5 must change together with this array.
  const char* const keys[] = {"matter_id", "matter_name", "matter_desc", "matter_price", "matter_system"};
  for (unsigned i = 0; i < rsp.list.size(); ++i) {
    const ArrayListMsg values = rsp.list.GetValue(i);
    const int row = static_cast<int>(i);
    m_list.InsertItem(row, "");
    for (unsigned k = 0; k < 5; ++k) {
      std::string text = values.GetStringEx(k);
      // Field 3 is matter_price, the one value here that is formatted as a number; the rest are
      // shown as received.
      if (k == 3) text = FormatNumberText(text, true, 2, 2);
      m_list.SetItemText(row, keys[k], text.c_str());
    }
  }
}

// Asks for confirmation before anything is sent. The request is filled from the row before the
// dialog opens, so the goods id sent belongs to the row whose name and price the user is shown.
void CCustIntegralTradeDlg::OnRedeem() {
  const int row = m_list.GetSelectionMark();
  // The selection mark is -1 when no row has been marked, as in an empty list.
  if (row < 0) {
    CAppContext::Instance().ShowMessage("请选择要申请兑换的标的物!", this);
    return;
  }
  CAppContext& context = CAppContext::Instance();
  ReqApplySubjectExchange req;
  req.oper_flag = 2;
  req.member_id = context.GetSessionText();
  req.cust_id = context.GetUserId();
  req.subject_matter_id = m_list.GetCellTextById(row, "matter_id").GetString();
  char text[512];
  // snprintf cuts a longer text to 511 bytes plus the terminator, which shortens the prompt but
  // does not touch the request.
  snprintf(text, sizeof text, "%s：%s\r\n%s：%s", "标的物名称", m_list.GetCellTextById(row, "matter_name").GetString(),
           "标的物价格", m_list.GetCellTextById(row, "matter_price").GetString());
  CConfirmDlg confirm(this, false);
  confirm.SetText("标的物兑换申请确认", text);
  // Any result other than IDOK ends here with no request sent.
  if (confirm.DoModal() != IDOK) return;
  RspHeader rsp;
  int outcome = -1;
  if (!RunQueryStep(
          this, "标的物兑换申请", rsp,
          [&] { return CTradeHandler::Instance().ApplySubjectExchange(rsp, req, "标的物兑换申请", 3); }, outcome))
    return;
  // Success is reported here and the goods list is left as it was; it is not queried again.
  if (outcome == 0) CAppContext::Instance().ShowMessage("标的物兑换申请成功!", this);
}

BOOL CCustIntegralTradeDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The two calls are tried in order, and a click taken by the first is not offered to the second.
  if (HandleClick(wParam, kIdQuery, [this] { QuerySubjects(); }) ||
      HandleClick(wParam, kIdRedeem, [this] { OnRedeem(); }))
    return TRUE;
  return CQueryWindow::OnCommand(wParam, lParam);
}
