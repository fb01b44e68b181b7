/*
 * Runs the lending application window on the same base class and flow as the pledge window: a
 * layout table describes the window, and the overrides translate between the screen and the
 * lending messages. Listing uses QueryLendTransferFlow, while detail lines, saving, deleting and
 * sending share QueryLendTransferDetail and are told apart by oper_flag. Save takes its data from
 * the form and the detail list, Delete works from the selected row alone, and SendAction combines
 * row, form and the details passed in. The finishing steps of the base class run only after a
 * result of 0.
 */
#include "client/pledge/LendDlg.h"

#include <cstdlib>

#include "client/business/DateControls.h"
#include "client/controls/InputLimits.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/LanguageMgr.h"
#include "client/pledge/PledgeResource.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
// One shared instance, created on first use and never destroyed before program end, so the base
// class can be given a reference to it while this window is still being constructed.
const FlowWindowLayout& LendLayout() {
  // Position decides which field each value lands in, and the two switches after the party groups
  // are true and false here but false and true for pledges. The column keys must agree with the
  // names passed to Cell below: "days", "due_date" and "notional_principal" fill the form, and
  // "acct_no" is listed because Delete reads it from the row.
  static const FlowWindowLayout layout = {
      IDD_LEND,
      IDC_LEND_Q_STAT,
      IDC_LEND_Q_BEGIN,
      IDC_LEND_Q_END,
      IDC_LEND_FLAG,
      IDC_LEND_NO,
      IDC_LEND_APPLY_DATE,
      IDC_LEND_APPLY,
      IDC_LEND_REVOKE,
      {IDC_LEND_NO, IDC_LEND_CONTACT_NO, IDC_LEND_IN_ACCT, IDC_LEND_OUT_ACCT, IDC_LEND_RATE, IDC_LEND_DUE_DATE,
       IDC_LEND_FLAG, IDC_LEND_DAYS, IDC_LEND_OUT_SEAT, IDC_LEND_IN_SEAT, IDC_LEND_PRINCIPAL, IDC_LEND_IN_NAME,
       IDC_LEND_OUT_NAME, IDC_LEND_IN_CUST_ID, IDC_LEND_OUT_CUST_ID},
      {IDC_LEND_NO, IDC_LEND_CONTACT_NO, IDC_LEND_RATE, IDC_LEND_DAYS, IDC_LEND_PRINCIPAL, IDC_LEND_IN_SEAT,
       IDC_LEND_OUT_SEAT, IDC_LEND_IN_CUST_ID, IDC_LEND_OUT_CUST_ID, IDC_LEND_IN_ACCT, IDC_LEND_OUT_ACCT,
       IDC_LEND_IN_NAME, IDC_LEND_OUT_NAME},
      {IDC_LEND_DUE_DATE, IDC_LEND_APPLY_DATE},
      {IDC_LEND_OUT_SEAT, IDC_LEND_OUT_CUST_ID, IDC_LEND_OUT_ACCT, IDC_LEND_OUT_NAME},
      {IDC_LEND_IN_SEAT, IDC_LEND_IN_CUST_ID, IDC_LEND_IN_ACCT, IDC_LEND_IN_NAME},
      true,
      false,
      IDC_LEND_L_NO,
      {{IDC_LEND_L_NO, IDC_LEND_NO},
       {IDC_LEND_L_CONTACT_NO, IDC_LEND_CONTACT_NO},
       {IDC_LEND_L_PRINCIPAL, IDC_LEND_PRINCIPAL},
       {IDC_LEND_L_APPLY_DATE, IDC_LEND_APPLY_DATE},
       {IDC_LEND_L_DUE_DATE, IDC_LEND_DUE_DATE},
       {IDC_LEND_L_DAYS, IDC_LEND_DAYS},
       {IDC_LEND_L_RATE, IDC_LEND_RATE},
       {IDC_LEND_L_FLAG, IDC_LEND_FLAG},
       {IDC_LEND_L_OUT_SEAT, IDC_LEND_OUT_SEAT},
       {IDC_LEND_L_OUT_CUST_ID, IDC_LEND_OUT_CUST_ID},
       {IDC_LEND_L_OUT_ACCT, IDC_LEND_OUT_ACCT},
       {IDC_LEND_L_OUT_NAME, IDC_LEND_OUT_NAME},
       {IDC_LEND_L_IN_SEAT, IDC_LEND_IN_SEAT},
       {IDC_LEND_L_IN_CUST_ID, IDC_LEND_IN_CUST_ID},
       {IDC_LEND_L_IN_ACCT, IDC_LEND_IN_ACCT},
       {IDC_LEND_L_IN_NAME, IDC_LEND_IN_NAME}},
      "Lend",
      {{IDC_LEND_L_Q_LOCAL_NO, "local_lend_no", "本地租借申报编号", false},
       {IDC_LEND_L_Q_NO, "lend_no", "租借申报编号", false},
       {IDC_LEND_L_Q_STAT, "lend_stat", "租借单状态", false},
       {IDC_LEND_L_Q_OUT_CUST, "out_cust_code", "借出方客户代码", false},
       {IDC_LEND_L_Q_BEGIN, "date_begin", "申报起始日期", false},
       {IDC_LEND_L_Q_END, "date_end", "申报结束日期", false},
       {IDC_LEND_L_Q_CHECK_STAT, "check_stat", "复核状态", false},
       {IDC_LEND_L_Q_IN_CUST, "in_cust_code", "借入方客户代码", false},
       {IDC_LEND_TIPS, "tips", "未申请报单/申请失败报单/已撤销报单可点击修改按钮重新填写申请单", false},
       {IDC_LEND_APPLY, "lend_apply", "租借划转申请", false},
       {IDC_LEND_REVOKE, "apply_cancel", "撤销申请", false},
       {IDC_LEND_L_NO, "lend_no", "租借申报编号", false},
       {IDC_LEND_L_APPLY_DATE, "date_application", "申报日期", false},
       {IDC_LEND_L_OUT_NAME, "out_cust_name", "借出方简称", false},
       {IDC_LEND_L_IN_NAME, "in_cust_name", "借入方简称", false},
       {IDC_LEND_L_CONTACT_NO, "lend_code_no", "租借合约编号", true},
       {IDC_LEND_L_PRINCIPAL, "notional_principal", "名义本金", true},
       {IDC_LEND_L_DUE_DATE, "lend_end_date", "租借到期日", true},
       {IDC_LEND_L_DAYS, "lend_stdamt", "天数", true},
       {IDC_LEND_L_RATE, "lend_rate", "租借年费率", true},
       {IDC_LEND_L_FLAG, "lend_flag", "申报方", true},
       {IDC_LEND_L_OUT_SEAT, "out_member_id", "借出方席位代码", true},
       {IDC_LEND_L_OUT_CUST_ID, "out_cust_code", "借出方客户代码", true},
       {IDC_LEND_L_OUT_ACCT, "out_cust_id", "借出方客户号", true},
       {IDC_LEND_L_IN_SEAT, "in_member_id", "借入方席位代码", true},
       {IDC_LEND_L_IN_CUST_ID, "in_cust_code", "借入方客户代码", true},
       {IDC_LEND_L_IN_ACCT, "in_cust_id", "借入方客户号", true}},
      kLendFlowList,
      kLendDetailList,
      {{"local_lend_no", "本地租借申报编号", kCellPlain},
       {"lend_no", "租借申报编号", kCellPlain},
       {"lend_stat", "租借单状态", kCellCode, "apply_stat"},
       {"check_stat", "复核状态", kCellCode, "check_stat"},
       {"lend_flag", "申报方", kCellCode, "lend_flag"},
       {"out_cust_id", "借出方客户代码", kCellPlain},
       {"in_cust_id", "借入方客户代码", kCellPlain},
       {"op_member_id", "对方席位代码", kCellPlain},
       {"contact_no", "租借合约编号", kCellPlain},
       {"notional_principal", "名义本金", kCellPlain},
       {"lend_rate", "租借年费率", kCellAmount},
       {"days", "天数", kCellPlain},
       {"due_date", "租借到期日", kCellDate},
       {"o_date", "申报日期", kCellDate},
       {"acct_no", "客户号", kCellPlain}},
      {{"acct_no", "客户号", kCellPlain},
       {"variety_id", "交割品种", kCellVariety},
       {"stor_id", "仓库名称", kCellStor},
       {"lend_std_amt", "标准重量(克)", kCellPlain}},
      "local_lend_no",
      "lend_no",
      "lend_stat",
      "lend_flag",
      "op_member_id",
      "lend_std_amt",
      kDetailLend,
      "请选择需要修改的租借流水!",
      "请选择一租借流水编号！",
      "租借划转申请",
      "租借划转申请",
      "租借划转撤消",
      "租借划转撤消"};
  return layout;
}
}  // namespace

// Connects this window's own control ids to handlers inherited from CApplicationFlowDlg. A new
// button needs an entry here as well as a handler, otherwise its click has no effect.
BEGIN_MESSAGE_MAP(CLendDlg, CApplicationFlowDlg)
ON_CBN_SELCHANGE(IDC_LEND_FLAG, OnCbnSelchangeFlag)
ON_BN_CLICKED(IDC_LEND_APPLY, OnBnClickedApply)
ON_BN_CLICKED(IDC_LEND_REVOKE, OnBnClickedRevoke)
END_MESSAGE_MAP()

CLendDlg::CLendDlg(CWnd* parent, bool hosted) : CApplicationFlowDlg(LendLayout(), parent, hosted) {}

// Gives each edit member its window, which has to happen before entry rules are set on it or its
// visibility is asked for, as InitControls and ReadForm do. The base class binds its own controls
// in the call at the top.
void CLendDlg::DoDataExchange(CDataExchange* exchange) {
  CApplicationFlowDlg::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_LEND_Q_LOCAL_NO, m_qLocalNo);
  DDX_Control(exchange, IDC_LEND_Q_NO, m_qNo);
  DDX_Control(exchange, IDC_LEND_Q_OUT_CUST, m_qOutCust);
  DDX_Control(exchange, IDC_LEND_Q_IN_CUST, m_qInCust);
  DDX_Control(exchange, IDC_LEND_NO, m_no);
  DDX_Control(exchange, IDC_LEND_CONTACT_NO, m_contactNo);
  DDX_Control(exchange, IDC_LEND_PRINCIPAL, m_principal);
  DDX_Control(exchange, IDC_LEND_DAYS, m_days);
  DDX_Control(exchange, IDC_LEND_RATE, m_rate);
  DDX_Control(exchange, IDC_LEND_OUT_SEAT, m_outSeat);
  DDX_Control(exchange, IDC_LEND_OUT_CUST_ID, m_outCustId);
  DDX_Control(exchange, IDC_LEND_OUT_ACCT, m_outAcct);
  DDX_Control(exchange, IDC_LEND_OUT_NAME, m_outName);
  DDX_Control(exchange, IDC_LEND_IN_SEAT, m_inSeat);
  DDX_Control(exchange, IDC_LEND_IN_CUST_ID, m_inCustId);
  DDX_Control(exchange, IDC_LEND_IN_ACCT, m_inAcct);
  DDX_Control(exchange, IDC_LEND_IN_NAME, m_inName);
}

// Uses the translated menu text when there is one and the built-in caption when it is empty.
std::string CLendDlg::Caption() const {
  const std::string& caption = CLanguageMgr::Instance().Menu.LendApplication;
  return caption.empty() ? "租借申请" : caption;
}

// Sets the entry rules once the controls exist. The rate gets a rule for decimals and the
// principal one for positive whole numbers, so the two cannot share a helper. Customer codes and
// accounts have the same rule in the filter and in the form.
void CLendDlg::InitControls() {
  SetEditLimit16(&m_no);
  SetAlnumEditLimit20(&m_contactNo);
  m_principal.SetIntegerMode(14, kSignPositive);
  SetEditLimit10(&m_days);
  SetFloatEditLimit8(&m_rate);
  for (CLimitInputEdit* edit : {&m_outSeat, &m_inSeat}) SetDigitEditLimit6(edit);
  for (CLimitInputEdit* edit : {&m_outCustId, &m_outAcct, &m_inCustId, &m_inAcct, &m_qOutCust, &m_qInCust})
    SetDigitEditLimit10(edit);
  for (CLimitInputEdit* edit : {&m_qLocalNo, &m_qNo}) SetEditLimit16(edit);
  // The review state cannot be sent with the query (5036 has no field for
  // it), so it is not offered as a filter.
  for (int id : {IDC_LEND_Q_CHECK_STAT, IDC_LEND_L_Q_CHECK_STAT})
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
}

// Passes the filters on unchanged and hands over the table only when the call returned 0, so a
// failed query does not overwrite what the caller holds. Both dates come from the caller, not from
// the controls.
bool CLendDlg::QueryFlows(const std::string& begin, const std::string& end, HashtableMsg& table) {
  ReqQueryLendTransferFlow req;
  req.oper_flag = 1;
  req.local_lend_no = Text(IDC_LEND_Q_LOCAL_NO);
  req.lend_no = Text(IDC_LEND_Q_NO);
  req.lend_stat = m_stat.GetCurCode();
  req.out_cust_id = Text(IDC_LEND_Q_OUT_CUST);
  req.in_cust_id = Text(IDC_LEND_Q_IN_CUST);
  req.start_date = begin;
  req.end_date = end;
  RspLendFlowDetail rsp;
  if (CTradeHandler::Instance().QueryLendTransferFlow(rsp, req, "查询租借流水信息", kShowFailures) != 0) return false;
  table = rsp.htm_lend_flow_detail;
  return true;
}

// The local number alone selects the lines. The value 1 in oper_flag is what makes this a read,
// since the same call with other values changes data.
bool CLendDlg::QueryDetailLines(const std::string& localNo, HashtableMsg& table) {
  ReqQueryLendTransferDetail req;
  req.oper_flag = 1;
  req.local_lend_no = localNo;
  RspLendFlowDetail rsp;
  if (CTradeHandler::Instance().QueryLendTransferDetail(rsp, req, "查询租借品种明细", kShowFailures) != 0) return false;
  table = rsp.htm_lend_flow_detail;
  return true;
}

// Takes over the lending fields of the row. The keys must be spelled as in the column table of the
// layout.
void CLendDlg::FillFormRest(int row) {
  SetText(IDC_LEND_PRINCIPAL, Cell(row, "notional_principal"));
  SetText(IDC_LEND_CONTACT_NO, Cell(row, "contact_no"));
  // The rate column is formatted as an amount, so separators are removed: "1,234.50" becomes
  // "1234.50". The principal column is plain and is copied as it stands.
  SetText(IDC_LEND_RATE, RemoveCommas(Cell(row, "lend_rate")));
  SetText(IDC_LEND_DAYS, Cell(row, "days"));
  SetDlgDate(this, IDC_LEND_DUE_DATE, CellDate(Cell(row, "due_date")));
  SetDlgDate(this, IDC_LEND_APPLY_DATE, CellDate(Cell(row, "o_date")));
}

// Gathers what CheckLendForm needs and leaves the values as text, so an empty entry stays
// recognisable.
LendForm CLendDlg::ReadForm() {
  LendForm form;
  form.detailRows = m_detailList.GetItemCount();
  form.contactNo = Text(IDC_LEND_CONTACT_NO);
  // The visibility is passed along so that the check can treat a field the user cannot see
  // differently from one left empty. IsWindowVisible is false also when a parent window is hidden,
  // so the form must be read while the window is on screen.
  form.principalShown = m_principal.IsWindowVisible() != FALSE;
  form.principal = Text(IDC_LEND_PRINCIPAL);
  form.applyDate = GetDlgDateText(this, IDC_LEND_APPLY_DATE);
  form.dueDate = GetDlgDateText(this, IDC_LEND_DUE_DATE);
  form.days = Text(IDC_LEND_DAYS);
  form.rate = Text(IDC_LEND_RATE);
  form.lendFlag = m_flag.GetCurCode();
  form.inSeatShown = m_inSeat.IsWindowVisible() != FALSE;
  form.outSeatShown = m_outSeat.IsWindowVisible() != FALSE;
  form.inSeat = Text(IDC_LEND_IN_SEAT);
  form.outSeat = Text(IDC_LEND_OUT_SEAT);
  form.inCustId = Text(IDC_LEND_IN_CUST_ID);
  form.outCustId = Text(IDC_LEND_OUT_CUST_ID);
  form.outAcct = Text(IDC_LEND_OUT_ACCT);
  form.inAcct = Text(IDC_LEND_IN_ACCT);
  return form;
}

// Fills the part of the request that Save and SendAction have in common. The operation code, local
// number and detail list are not touched, so the callers supply them.
void CLendDlg::FillRequestFromForm(ReqQueryLendTransferDetail& req) {
  req.lend_flag = m_flag.GetCurCode();
  req.lend_no = Text(IDC_LEND_NO);
  req.contact_no = Text(IDC_LEND_CONTACT_NO);
  // The account sent is that of the applying side: flag "1" takes the out account, and every other
  // value, an empty one included, takes the in account.
  req.acct_no = req.lend_flag == "1" ? Text(IDC_LEND_OUT_ACCT) : Text(IDC_LEND_IN_ACCT);
  req.in_member_id = Text(IDC_LEND_IN_SEAT);
  req.out_member_id = Text(IDC_LEND_OUT_SEAT);
  req.out_cust_id = Text(IDC_LEND_OUT_CUST_ID);
  req.in_cust_id = Text(IDC_LEND_IN_CUST_ID);
  req.lend_std_amt = 0;
  // The rate is sent as text, so the commas must go, but no conversion to a number takes place and
  // the digits arrive as typed.
  req.lend_rate = RemoveCommas(Text(IDC_LEND_RATE));
  // atoi turns "30" into 30 and an empty text into 0, so a missing entry has to be caught earlier,
  // on the text that ReadForm delivers.
  req.days = std::atoi(Text(IDC_LEND_DAYS).c_str());
  req.due_date = GetDlgDateText(this, IDC_LEND_DUE_DATE);
  req.o_date = GetDlgDateText(this, IDC_LEND_APPLY_DATE);
  req.notional_principal = Text(IDC_LEND_PRINCIPAL);
}

// Saves a new or changed application. Checks run from the form over the details to the selected
// row, and each refusal returns before the question is put and before anything is sent.
void CLendDlg::Save() {
  if (!PassFault(CheckLendForm(ReadForm()))) return;
  CAppContext& context = CAppContext::Instance();
  const bool adding = m_mode == kNew;
  ReqQueryLendTransferDetail req;
  // The current mode serves as the operation code, so kNew and its counterpart for changes must
  // keep the values the transaction expects.
  req.oper_flag = m_mode;
  req.lend_type = "1";
  req.o_teller_id = context.GetUserId();
  FillRequestFromForm(req);
  const std::vector<DetailRow> rows = ReadDetailRows();
  // The lending number put into the request by FillRequestFromForm is passed on here, so these two
  // steps cannot change places.
  const DetailList details = BuildDetailList(rows, req.lend_no);
  // RefusedDetails returns the text to show, or null when the lines can be sent. The first text is
  // for an empty list, the second for lines that repeat customer number, warehouse and variety.
  if (const char* refusal = RefusedDetails(rows, details, "请至少添加一条明细数据！",
                                           "申报明细中不允许同一客户号且仓库号码和合约品种完全相同，请检查！")) {
    context.ShowMessage(refusal, this);
    return;
  }
  req.alm_lend_flow_detail = details.list;
  // Replaces the zero that FillRequestFromForm put there with the sum over the detail lines.
  req.lend_std_amt = static_cast<int>(details.total);
  req.variety_id = details.varietyId;
  req.stor_id = details.storId;
  req.count = details.count;
  // A change must name the existing application by its local number, which only the list row
  // supplies; for a new one the field stays unset.
  if (!adding) {
    const int row = SelectedRow();
    if (row < 0) {
      context.ShowMessage("请选择需要修改的租借流水!", this);
      return;
    }
    req.local_lend_no = Cell(row, "local_lend_no");
  }
  if (!Ask(adding ? "是否新增该租借单？" : "是否修改该租借单？")) return;
  RspLendFlowDetail rsp;
  if (CTradeHandler::Instance().QueryLendTransferDetail(rsp, req, adding ? "新增租借单" : "修改租借单",
                                                        kShowFailures) != 0)
    return;
  FinishSaved();
}

// Unlike the pledge window, this one tells the user when no row is selected. The row alone
// supplies the numbers and the account, so the request does not depend on what the form shows.
void CLendDlg::Delete(int row) {
  if (row < 0) {
    CAppContext::Instance().ShowMessage("请选择需要删除的租借流水!", this);
    return;
  }
  if (!Ask("确定删除？")) return;
  // The mode changes only after the user has agreed, so a refused confirmation leaves the window
  // in its former state.
  m_mode = kDeleting;
  ReqQueryLendTransferDetail req;
  req.oper_flag = 4;
  req.lend_no = Cell(row, "lend_no");
  req.local_lend_no = Cell(row, "local_lend_no");
  req.acct_no = Cell(row, "acct_no");
  m_detailList.DeleteAllItems();
  RspLendFlowDetail rsp;
  if (CTradeHandler::Instance().QueryLendTransferDetail(rsp, req, "删除租借申请单", kShowFailures) != 0) return;
  FinishDeleted();
}

// Sends an existing application with the given operation code. The row must be valid, because its
// local number is read without a check. Weight and count go out as zero, and the lines themselves
// travel in the list. The caller gets the raw result and decides what follows, with 0 as success.
int CLendDlg::SendAction(int kind, int row, const DetailList& details, const char* title) {
  ReqQueryLendTransferDetail req;
  req.oper_flag = kind;
  req.local_lend_no = Cell(row, "local_lend_no");
  FillRequestFromForm(req);
  req.count = 0;
  req.alm_lend_flow_detail = details.list;
  RspLendFlowDetail rsp;
  return CTradeHandler::Instance().QueryLendTransferDetail(rsp, req, title, kShowFailures);
}
