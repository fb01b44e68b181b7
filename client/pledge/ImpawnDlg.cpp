/*
 * Runs the pledge application window on top of CApplicationFlowDlg, which gets its control ids,
 * texts, list columns and prompts from one layout table and calls back here for what is particular
 * to a pledge. A query fills the list of registrations, the selected row fills the form and the
 * detail lines, and saving, deleting or sending builds a request from form, row and details. The
 * detail query and those actions go through the same QueryImpawnDetail call and differ by
 * oper_flag. m_mode decides whether a save adds or modifies, and a result other than 0 ends an
 * action before its finishing step.
 */
#include "client/pledge/ImpawnDlg.h"

#include <cstdint>
#include <cstdlib>

#include "client/business/CodeTableMgr.h"
#include "client/business/DateControls.h"
#include "client/controls/InputLimits.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/LanguageMgr.h"
#include "client/pledge/PledgeResource.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
// Built on the first call and kept for the life of the program, so the reference handed to the
// base constructor stays valid. It has to be a function and not a member, because the base class
// is constructed before the members of CImpawnDlg exist.
const FlowWindowLayout& ImpawnLayout() {
  // The values are matched to the fields of FlowWindowLayout by position alone. Two neighbours of
  // the same type, such as the pair false and true or the prompts at the end, can be swapped
  // without a compile error, so a new field must go in at the same place in each layout. The
  // column keys are also used as text further down: Cell(row, "days_count") and Cell(row,
  // "op_seat_id") depend on the spelling in this table.
  static const FlowWindowLayout layout = {
      IDD_IMPAWN,
      IDC_IMPAWN_Q_STAT,
      IDC_IMPAWN_Q_BEGIN,
      IDC_IMPAWN_Q_END,
      IDC_IMPAWN_FLAG,
      IDC_IMPAWN_NO,
      IDC_IMPAWN_APPLY_DATE,
      IDC_IMPAWN_APPLY,
      IDC_IMPAWN_REVOKE,
      {IDC_IMPAWN_NO, IDC_IMPAWN_FLAG, IDC_IMPAWN_OUT_ACCT, IDC_IMPAWN_IN_ACCT, IDC_IMPAWN_CONTACT_NO,
       IDC_IMPAWN_LOAN_NO, IDC_IMPAWN_LOAN_BAL, IDC_IMPAWN_DUE_DATE, IDC_IMPAWN_START_DATE, IDC_IMPAWN_OUT_SEAT,
       IDC_IMPAWN_IN_SEAT, IDC_IMPAWN_IN_CUST_ID, IDC_IMPAWN_OUT_CUST_ID, IDC_IMPAWN_DAYS, IDC_IMPAWN_IN_NAME,
       IDC_IMPAWN_OUT_NAME},
      {IDC_IMPAWN_IN_ACCT, IDC_IMPAWN_OUT_ACCT, IDC_IMPAWN_LOAN_NO, IDC_IMPAWN_LOAN_BAL, IDC_IMPAWN_IN_NAME,
       IDC_IMPAWN_OUT_NAME, IDC_IMPAWN_NO, IDC_IMPAWN_CONTACT_NO, IDC_IMPAWN_IN_SEAT, IDC_IMPAWN_OUT_SEAT,
       IDC_IMPAWN_IN_CUST_ID, IDC_IMPAWN_OUT_CUST_ID, IDC_IMPAWN_DAYS},
      {IDC_IMPAWN_DUE_DATE, IDC_IMPAWN_APPLY_DATE, IDC_IMPAWN_START_DATE},
      {IDC_IMPAWN_OUT_SEAT, IDC_IMPAWN_OUT_CUST_ID, IDC_IMPAWN_OUT_ACCT, IDC_IMPAWN_OUT_NAME},
      {IDC_IMPAWN_IN_SEAT, IDC_IMPAWN_IN_CUST_ID, IDC_IMPAWN_IN_ACCT, IDC_IMPAWN_IN_NAME},
      false,
      true,
      IDC_IMPAWN_L_NO,
      {{IDC_IMPAWN_L_NO, IDC_IMPAWN_NO},
       {IDC_IMPAWN_L_CONTACT_NO, IDC_IMPAWN_CONTACT_NO},
       {IDC_IMPAWN_L_LOAN_NO, IDC_IMPAWN_LOAN_NO},
       {IDC_IMPAWN_L_APPLY_DATE, IDC_IMPAWN_APPLY_DATE},
       {IDC_IMPAWN_L_START_DATE, IDC_IMPAWN_START_DATE},
       {IDC_IMPAWN_L_DUE_DATE, IDC_IMPAWN_DUE_DATE},
       {IDC_IMPAWN_L_LOAN_BAL, IDC_IMPAWN_LOAN_BAL},
       {IDC_IMPAWN_L_DAYS, IDC_IMPAWN_DAYS},
       {IDC_IMPAWN_L_FLAG, IDC_IMPAWN_FLAG},
       {IDC_IMPAWN_L_IN_SEAT, IDC_IMPAWN_IN_SEAT},
       {IDC_IMPAWN_L_IN_CUST_ID, IDC_IMPAWN_IN_CUST_ID},
       {IDC_IMPAWN_L_IN_ACCT, IDC_IMPAWN_IN_ACCT},
       {IDC_IMPAWN_L_IN_NAME, IDC_IMPAWN_IN_NAME},
       {IDC_IMPAWN_L_OUT_SEAT, IDC_IMPAWN_OUT_SEAT},
       {IDC_IMPAWN_L_OUT_CUST_ID, IDC_IMPAWN_OUT_CUST_ID},
       {IDC_IMPAWN_L_OUT_ACCT, IDC_IMPAWN_OUT_ACCT},
       {IDC_IMPAWN_L_OUT_NAME, IDC_IMPAWN_OUT_NAME}},
      "Impawn",
      {{IDC_IMPAWN_TIPS, "tips", "申请失败/已撤销报单可点击修改按钮重新填写申请单", false},
       {IDC_IMPAWN_L_Q_LOCAL_NO, "local_impawn_no", "本地质押申报编号", false},
       {IDC_IMPAWN_L_Q_NO, "impawn_no", "质押申报编号", false},
       {IDC_IMPAWN_L_Q_STAT, "impawn_stat", "质押单状态", false},
       {IDC_IMPAWN_L_Q_OUT_CUST, "out_cust_id", "出质方客户代码", false},
       {IDC_IMPAWN_L_Q_BEGIN, "begin_date", "申报起始日期", false},
       {IDC_IMPAWN_L_Q_END, "end_date", "申报结束日期", false},
       {IDC_IMPAWN_L_Q_CHECK_STAT, "check_stat", "复核状态", false},
       {IDC_IMPAWN_L_Q_IN_CUST, "in_cust_id", "质权方客户代码", false},
       {IDC_IMPAWN_L_NO, "impawn_no", "质押申报编号", true},
       {IDC_IMPAWN_L_CONTACT_NO, "impawn_code_no", "质押合约编号", true},
       {IDC_IMPAWN_L_LOAN_NO, "loan_no", "贷款合约编号", true},
       {IDC_IMPAWN_L_APPLY_DATE, "apply_date", "申报日期", false},
       {IDC_IMPAWN_L_START_DATE, "start_date", "质押起始日", true},
       {IDC_IMPAWN_L_DUE_DATE, "impawn_end_date", "质押到期日", true},
       {IDC_IMPAWN_L_LOAN_BAL, "loan_bal", "贷款金额", true},
       {IDC_IMPAWN_L_DAYS, "days_count", "质押天数", true},
       {IDC_IMPAWN_L_FLAG, "impawn_flag", "申报方", true},
       {IDC_IMPAWN_L_IN_SEAT, "in_member_id", "质权方席位代码", true},
       {IDC_IMPAWN_L_IN_CUST_ID, "in_cust_id", "质权方客户代码", true},
       {IDC_IMPAWN_L_IN_ACCT, "in_cust", "质权方客户号", true},
       {IDC_IMPAWN_L_IN_NAME, "in_cust_name", "质权方客户名称", false},
       {IDC_IMPAWN_L_OUT_SEAT, "out_member_id", "出质方席位代码", true},
       {IDC_IMPAWN_L_OUT_CUST_ID, "out_cust_id", "出质方客户代码", true},
       {IDC_IMPAWN_L_OUT_ACCT, "out_cust", "出质方客户号", true},
       {IDC_IMPAWN_L_OUT_NAME, "out_cust_name", "出质方客户名称", false},
       {IDC_IMPAWN_APPLY, "impawn_apply", "质押申请", false},
       {IDC_IMPAWN_REVOKE, "impawn_cancel", "质押撤销", false}},
      kImpawnFlowList,
      kImpawnDetailList,
      {{"local_impawn_no", "本地质押申报编号", kCellPlain},
       {"impawn_no", "质押申报编号", kCellPlain},
       {"impawn_stat", "质押单状态", kCellCode, "apply_stat"},
       {"check_stat", "复核状态", kCellCode, "check_stat"},
       {"impawn_flag", "申报方", kCellCode, "impawn_flag"},
       {"in_cust_id", "质权方客户代码", kCellPlain},
       {"out_cust_id", "出质方客户代码", kCellPlain},
       {"op_seat_id", "对方席位代码", kCellPlain},
       {"contact_no", "质押合约编号", kCellPlain},
       {"loan_no", "贷款合约编号", kCellPlain},
       {"loan_bal", "贷款金额", kCellAmount},
       {"start_date", "质押起始日", kCellDate},
       {"due_date", "质押到期日", kCellDate},
       {"days_count", "质押天数", kCellPlain},
       {"o_date", "申报日期", kCellDate}},
      {{"acct_no", "客户号", kCellPlain},
       {"variety_id", "交割品种", kCellVariety},
       {"stor_id", "仓库名称", kCellStor},
       {"impawn_std_amt", "标准重量(克)", kCellPlain}},
      "local_impawn_no",
      "impawn_no",
      "impawn_stat",
      "impawn_flag",
      "op_seat_id",
      "impawn_std_amt",
      kDetailImpawn,
      nullptr,
      "请选择一质押流水编号！",
      "质押申请",
      "是否执行质押申请？",
      "质押撤销",
      "是否执行质押撤销？"};
  return layout;
}
}  // namespace

// The three handlers are inherited, and only the control ids belong to this window, which is why
// they are mapped here and not in the base class. Messages without an entry go on to the map of
// CApplicationFlowDlg.
BEGIN_MESSAGE_MAP(CImpawnDlg, CApplicationFlowDlg)
ON_CBN_SELCHANGE(IDC_IMPAWN_FLAG, OnCbnSelchangeFlag)
ON_BN_CLICKED(IDC_IMPAWN_APPLY, OnBnClickedApply)
ON_BN_CLICKED(IDC_IMPAWN_REVOKE, OnBnClickedRevoke)
END_MESSAGE_MAP()

CImpawnDlg::CImpawnDlg(CWnd* parent, bool hosted) : CApplicationFlowDlg(ImpawnLayout(), parent, hosted) {}

// Ties the edit members to their controls; until this has run for the first time during dialog
// initialisation, the members have no window. Each id must exist in the dialog template, since
// DDX_Control fails on a missing one. The base call comes first so that the inherited controls are
// bound as well.
void CImpawnDlg::DoDataExchange(CDataExchange* exchange) {
  CApplicationFlowDlg::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_IMPAWN_Q_LOCAL_NO, m_qLocalNo);
  DDX_Control(exchange, IDC_IMPAWN_Q_NO, m_qNo);
  DDX_Control(exchange, IDC_IMPAWN_Q_OUT_CUST, m_qOutCust);
  DDX_Control(exchange, IDC_IMPAWN_Q_IN_CUST, m_qInCust);
  DDX_Control(exchange, IDC_IMPAWN_NO, m_no);
  DDX_Control(exchange, IDC_IMPAWN_CONTACT_NO, m_contactNo);
  DDX_Control(exchange, IDC_IMPAWN_LOAN_NO, m_loanNo);
  DDX_Control(exchange, IDC_IMPAWN_LOAN_BAL, m_loanBal);
  DDX_Control(exchange, IDC_IMPAWN_DAYS, m_days);
  DDX_Control(exchange, IDC_IMPAWN_IN_ACCT, m_inAcct);
  DDX_Control(exchange, IDC_IMPAWN_OUT_ACCT, m_outAcct);
  DDX_Control(exchange, IDC_IMPAWN_IN_NAME, m_inName);
  DDX_Control(exchange, IDC_IMPAWN_OUT_NAME, m_outName);
  DDX_Control(exchange, IDC_IMPAWN_OUT_SEAT, m_outSeat);
  DDX_Control(exchange, IDC_IMPAWN_IN_SEAT, m_inSeat);
  DDX_Control(exchange, IDC_IMPAWN_OUT_CUST_ID, m_outCustId);
  DDX_Control(exchange, IDC_IMPAWN_IN_CUST_ID, m_inCustId);
}

// An empty menu text in the language data falls back to the built-in caption, so the window does
// not appear without a title.
std::string CImpawnDlg::Caption() const {
  const std::string& caption = CLanguageMgr::Instance().Menu.ImpawnApplication;
  return caption.empty() ? "质押申请" : caption;
}

// Search fields and form fields that hold the same sort of number get the same helper, so a number
// accepted in the form can also be typed as a filter. Change such a rule for both groups together.
void CImpawnDlg::InitControls() {
  for (CLimitInputEdit* edit : {&m_qLocalNo, &m_qNo, &m_no}) SetEditLimit16(edit);
  for (CLimitInputEdit* edit : {&m_contactNo, &m_loanNo}) SetAlnumEditLimit20(edit);
  for (CLimitInputEdit* edit : {&m_qOutCust, &m_qInCust, &m_inAcct, &m_outAcct, &m_inCustId, &m_outCustId})
    SetDigitEditLimit10(edit);
  SetAmountEditLimit(&m_loanBal);
  for (CLimitInputEdit* edit : {&m_inSeat, &m_outSeat}) SetDigitEditLimit6(edit);
  SetEditLimit10(&m_days);
}

// Stops at the first filter that breaks its entry rule, and false keeps the query from going
// ahead.
bool CImpawnDlg::CheckQueryInput() {
  for (CLimitInputEdit* edit : {&m_qLocalNo, &m_qNo, &m_qInCust, &m_qOutCust}) {
    // A field without a window, disabled or hidden is skipped, since the user could not correct it
    // and the query would be blocked for good.
    if (!edit->GetSafeHwnd() || !edit->IsWindowEnabled() || !edit->IsWindowVisible()) continue;
    if (!edit->ShowRuleTip()) return false;
  }
  return true;
}

// Sends the filters as they stand on the screen, with the period passed in by the caller. The
// table is assigned only after a result of 0, so on failure the caller's table keeps its former
// content.
bool CImpawnDlg::QueryFlows(const std::string& begin, const std::string& end, HashtableMsg& table) {
  ReqQueryImpawnFlow req;
  req.oper_flag = 1;
  req.local_impawn_no = Text(IDC_IMPAWN_Q_LOCAL_NO);
  req.impawn_no = Text(IDC_IMPAWN_Q_NO);
  req.impawn_stat = m_stat.GetCurCode();
  req.check_stat = m_checkStat.GetCurCode();
  req.in_cust_id = Text(IDC_IMPAWN_Q_IN_CUST);
  req.out_cust_id = Text(IDC_IMPAWN_Q_OUT_CUST);
  req.start_date = begin;
  req.end_date = end;
  RspImpawnFlowDetail rsp;
  if (CTradeHandler::Instance().QueryImpawnFlow(rsp, req, "查询质押流水信息", kShowFailures) != 0) return false;
  table = rsp.htm_impawn_flow_detail;
  return true;
}

// Reads the lines of one registration by its local number. This is the call that also saves and
// deletes, so oper_flag must be 1 here; the other request fields keep their initial values.
bool CImpawnDlg::QueryDetailLines(const std::string& localNo, HashtableMsg& table) {
  ReqQueryImpawnDetail req;
  req.oper_flag = 1;
  req.local_impawn_no = localNo;
  RspQueryImpawnDetail rsp;
  if (CTradeHandler::Instance().QueryImpawnDetail(rsp, req, "查询质押品种明细", kShowFailures) != 0) return false;
  table = rsp.htm_impawn_flow_detail;
  return true;
}

// Copies the pledge fields of a list row into the form. The cells hold display text, so amounts
// and dates are converted back before they reach the controls.
void CImpawnDlg::FillFormRest(int row) {
  SetText(IDC_IMPAWN_DAYS, Cell(row, "days_count"));
  SetText(IDC_IMPAWN_CONTACT_NO, Cell(row, "contact_no"));
  SetText(IDC_IMPAWN_LOAN_NO, Cell(row, "loan_no"));
  // The amount column may show separators, which the edit should not receive: "12,500.00" becomes
  // "12500.00".
  SetText(IDC_IMPAWN_LOAN_BAL, RemoveCommas(Cell(row, "loan_bal")));
  const std::pair<const char*, int> dates[] = {
      {"start_date", IDC_IMPAWN_START_DATE}, {"due_date", IDC_IMPAWN_DUE_DATE}, {"o_date", IDC_IMPAWN_APPLY_DATE}};
  for (const auto& date : dates) SetDlgDate(this, date.second, CellDate(Cell(row, date.first)));
}

// Collects the raw texts without judging or converting them, so CheckImpawnForm can tell an empty
// field from a zero. The number of detail rows goes along because it is part of what is checked.
ImpawnForm CImpawnDlg::ReadForm() {
  ImpawnForm form;
  form.detailRows = m_detailList.GetItemCount();
  form.contactNo = Text(IDC_IMPAWN_CONTACT_NO);
  form.loanNo = Text(IDC_IMPAWN_LOAN_NO);
  form.applyDate = GetDlgDateText(this, IDC_IMPAWN_APPLY_DATE);
  form.startDate = GetDlgDateText(this, IDC_IMPAWN_START_DATE);
  form.dueDate = GetDlgDateText(this, IDC_IMPAWN_DUE_DATE);
  form.days = Text(IDC_IMPAWN_DAYS);
  form.impawnFlag = m_flag.GetCurCode();
  form.inSeat = Text(IDC_IMPAWN_IN_SEAT);
  form.outSeat = Text(IDC_IMPAWN_OUT_SEAT);
  form.inCustId = Text(IDC_IMPAWN_IN_CUST_ID);
  form.outCustId = Text(IDC_IMPAWN_OUT_CUST_ID);
  form.outAcct = Text(IDC_IMPAWN_OUT_ACCT);
  form.inAcct = Text(IDC_IMPAWN_IN_ACCT);
  form.loanBal = Text(IDC_IMPAWN_LOAN_BAL);
  return form;
}

// Shared by Save and SendAction. It leaves oper_flag, local_impawn_no and the detail list alone,
// so those remain the caller's task, and it may run before or after local_impawn_no is set.
void CImpawnDlg::FillRequestFromForm(ReqQueryImpawnDetail& req) {
  req.impawn_flag = m_flag.GetCurCode();
  req.impawn_no = Text(IDC_IMPAWN_NO);
  // The account follows the applying side. With flag "1" the out account is sent; with "2", or
  // with no flag chosen, it is the in account.
  req.acct_no = req.impawn_flag == "1" ? Text(IDC_IMPAWN_OUT_ACCT) : Text(IDC_IMPAWN_IN_ACCT);
  req.in_member_id = Text(IDC_IMPAWN_IN_SEAT);
  req.out_member_id = Text(IDC_IMPAWN_OUT_SEAT);
  req.out_cust_id = Text(IDC_IMPAWN_OUT_CUST_ID);
  req.in_cust_id = Text(IDC_IMPAWN_IN_CUST_ID);
  // atof stops at the first character it cannot read, so without removing the commas "1,250.50"
  // would be sent as 1 instead of 1250.5. An empty text gives 0.
  req.loan_bal = std::atof(RemoveCommas(Text(IDC_IMPAWN_LOAN_BAL)).c_str());
  req.contact_no = Text(IDC_IMPAWN_CONTACT_NO);
  req.loan_no = Text(IDC_IMPAWN_LOAN_NO);
  // Total and count start at zero. Save replaces both after building the detail list, while
  // SendAction sends them as they are.
  req.impawn_std_amt = 0;
  req.count = 0;
  req.days_count = Text(IDC_IMPAWN_DAYS);
  req.impawn_stat = m_stateCode;
  req.start_date = GetDlgDateText(this, IDC_IMPAWN_START_DATE);
  req.due_date = GetDlgDateText(this, IDC_IMPAWN_DUE_DATE);
  req.o_date = GetDlgDateText(this, IDC_IMPAWN_APPLY_DATE);
}

// Adds or modifies a registration according to m_mode. The form is checked first, then the
// details, then the selection, and the user is asked last, so nobody confirms a request that is
// refused afterwards. FinishSaved runs only when the transaction returned 0.
void CImpawnDlg::Save() {
  if (!PassFault(CheckImpawnForm(ReadForm()))) return;
  CAppContext& context = CAppContext::Instance();
  const bool adding = m_mode == kNew;
  ReqQueryImpawnDetail req;
  // The mode itself travels as the operation code, so the values of the mode constants are part of
  // the message and cannot be renumbered freely.
  req.oper_flag = m_mode;
  req.o_teller_id = context.GetUserId();
  FillRequestFromForm(req);
  // A new registration has no state yet.
  if (adding) req.impawn_stat.clear();
  const std::vector<DetailRow> rows = ReadDetailRows();
  // Needs req.impawn_no, so the request must have been filled from the form before this point.
  const DetailList details = BuildDetailList(rows, req.impawn_no);
  // The sum is held in a wider type than the request field. Two lines of 1,500,000,000 give
  // 3,000,000,000, which is above 2,147,483,647 and would be spoiled by the cast to int below.
  if (details.total > INT32_MAX) {
    context.ShowMessage("标准重量合计超出范围！", this);
    return;
  }
  req.alm_impawn_flow_detail = details.list;
  req.impawn_std_amt = static_cast<int>(details.total);
  req.variety_id = details.varietyId;
  req.stor_id = details.storId;
  req.count = details.count;
  if (!DetailsAreDistinct(rows)) {
    context.ShowMessage("相同客户号不能添加多条相同的品种！", this);
    return;
  }
  if (!adding) {
    // A modification names its target by the local number, which is taken from the list and not
    // from the form, so a row must still be selected. A new registration is sent without one.
    const int row = SelectedRow();
    if (row < 0) {
      context.ShowMessage("请选择要修改的质押单!", this);
      return;
    }
    req.local_impawn_no = Cell(row, "local_impawn_no");
  }
  if (!Ask(adding ? "是否新增该质押单？" : "是否修改该质押单？")) return;
  RspQueryImpawnDetail rsp;
  if (CTradeHandler::Instance().QueryImpawnDetail(rsp, req, adding ? "新增质押单" : "修改质押单", kShowFailures) != 0)
    return;
  FinishSaved();
}

// Deletes the registration in the given row after confirmation; a negative row is ignored
// silently. The numbers come from the row, but customer codes and account come from the form, so
// the form must be showing that same row.
void CImpawnDlg::Delete(int row) {
  if (row < 0) return;
  if (!Ask("确定删除？")) return;
  // Set only after the confirmation, so answering no leaves the mode as it was.
  m_mode = kDeleting;
  CAppContext& context = CAppContext::Instance();
  ReqQueryImpawnDetail req;
  req.oper_flag = 4;
  req.impawn_no = Cell(row, "impawn_no");
  req.local_impawn_no = Cell(row, "local_impawn_no");
  req.out_cust_id = Text(IDC_IMPAWN_OUT_CUST_ID);
  req.in_cust_id = Text(IDC_IMPAWN_IN_CUST_ID);
  // The list shows the name of the flag, so it is turned back into its code before the comparisons
  // below.
  req.impawn_flag = CCodeTableMgr::FindCodeName("impawn_flag", Cell(row, "impawn_flag"));
  // The row stores only the other party's seat, and the flag tells which side that is. With flag
  // "1", own member 0456 and op_seat_id 0123, the request gets out_member_id 0456 and in_member_id
  // 0123; with "2" the two are exchanged.
  if (req.impawn_flag == "1") {
    req.in_member_id = Cell(row, "op_seat_id");
    req.out_member_id = context.GetMemberId();
    req.acct_no = Text(IDC_IMPAWN_OUT_ACCT);
  } else if (req.impawn_flag == "2") {
    req.in_member_id = context.GetMemberId();
    req.out_member_id = Cell(row, "op_seat_id");
    req.acct_no = Text(IDC_IMPAWN_IN_ACCT);
  } else {
    // Without a known side neither seat can be assigned, so both stay unset and the customer's own
    // number is used.
    req.acct_no = OwnCustomerNumber();
  }
  RspQueryImpawnDetail rsp;
  if (CTradeHandler::Instance().QueryImpawnDetail(rsp, req, "查询质押申请删除", kShowFailures) != 0) return;
  FinishDeleted();
}

// Sends the registration with kind as the operation code and hands the result back, 0 meaning
// success, so follow-up work is left to the caller. The row is used unchecked and must be valid.
int CImpawnDlg::SendAction(int kind, int row, const DetailList& details, const char* title) {
  ReqQueryImpawnDetail req;
  req.oper_flag = kind;
  req.local_impawn_no = Cell(row, "local_impawn_no");
  FillRequestFromForm(req);
  req.alm_impawn_flow_detail = details.list;
  RspQueryImpawnDetail rsp;
  return CTradeHandler::Instance().QueryImpawnDetail(rsp, req, title, kShowFailures);
}
