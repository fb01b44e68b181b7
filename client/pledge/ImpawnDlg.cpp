#include "client/pledge/ImpawnDlg.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "client/business/CodeTableMgr.h"
#include "client/business/DateControls.h"
#include "client/business/InputLimits.h"
#include "client/business/StorInfoMgr.h"
#include "client/business/VarietyTables.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ControlStyling.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/pledge/ImpawnLendDetailDlg.h"
#include "client/pledge/PledgeLists.h"
#include "client/pledge/PledgeResource.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kDisplayOnFailure = 2;

// The sixteen form inputs, in the order they are switched.
constexpr int kFormInputs[] = {IDC_IMPAWN_NO,          IDC_IMPAWN_FLAG,     IDC_IMPAWN_OUT_ACCT, IDC_IMPAWN_IN_ACCT,
                               IDC_IMPAWN_CONTACT_NO,  IDC_IMPAWN_LOAN_NO,  IDC_IMPAWN_LOAN_BAL, IDC_IMPAWN_DUE_DATE,
                               IDC_IMPAWN_START_DATE,  IDC_IMPAWN_OUT_SEAT, IDC_IMPAWN_IN_SEAT,  IDC_IMPAWN_IN_CUST_ID,
                               IDC_IMPAWN_OUT_CUST_ID, IDC_IMPAWN_DAYS,     IDC_IMPAWN_IN_NAME,  IDC_IMPAWN_OUT_NAME};

const std::vector<ListColumn>& FlowColumns() {
  static const std::vector<ListColumn> columns = {{"local_impawn_no", "本地质押申报编号", kCellPlain},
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
                                                  {"o_date", "申报日期", kCellDate}};
  return columns;
}

const std::vector<ListColumn>& DetailColumns() {
  static const std::vector<ListColumn> columns = {{"acct_no", "客户号", kCellPlain},
                                                  {"variety_id", "交割品种", kCellVariety},
                                                  {"stor_id", "仓库名称", kCellStor},
                                                  {"impawn_std_amt", "标准重量(克)", kCellPlain}};
  return columns;
}
}  // namespace

BEGIN_MESSAGE_MAP(CImpawnDlg, CBaseDialog)
ON_BN_CLICKED(IDC_IMPAWN_QUERY, OnBnClickedQuery)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_IMPAWN_FLOW_LIST, OnLvnItemchangedList)
ON_CBN_SELCHANGE(IDC_IMPAWN_FLAG, OnCbnSelchangeImpawnFlag)
ON_BN_CLICKED(IDC_IMPAWN_NEW, OnBnClickedNew)
ON_BN_CLICKED(IDC_IMPAWN_MODIFY, OnBnClickedModify)
ON_BN_CLICKED(IDC_IMPAWN_ABANDON, OnBnClickedCancel)
ON_BN_CLICKED(IDC_IMPAWN_CLOSE, OnBnClickedClose)
ON_BN_CLICKED(IDC_IMPAWN_ADD_DETAIL, OnBnClickedAddDetail)
ON_BN_CLICKED(IDC_IMPAWN_EDIT_DETAIL, OnBnClickedEditDetail)
ON_BN_CLICKED(IDC_IMPAWN_REMOVE_DETAIL, OnBnClickedRemoveDetail)
ON_BN_CLICKED(IDOK, OnBnClickedOk)
ON_BN_CLICKED(IDC_IMPAWN_DELETE, OnBnClickedDelete)
ON_BN_CLICKED(IDC_IMPAWN_APPLY, OnBnClickedImpawnApply)
ON_BN_CLICKED(IDC_IMPAWN_REVOKE, OnBnClickedImpawnCancel)
END_MESSAGE_MAP()

CImpawnDlg::CImpawnDlg(CWnd* parent, bool hosted) : CBaseDialog(IDD_IMPAWN, parent, hosted) {
  m_stat.SetCodeType("apply_stat", true);
  m_checkStat.SetCodeType("check_stat", true);
  m_flag.SetCodeType("impawn_flag", false);
}

BOOL CImpawnDlg::Create(CWnd* parent) { return CDialog::Create(IDD_IMPAWN, parent); }

void CImpawnDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_IMPAWN_FLOW_LIST, m_flowList);
  DDX_Control(exchange, IDC_IMPAWN_DETAIL_LIST, m_detailList);
  DDX_Control(exchange, IDC_IMPAWN_Q_STAT, m_stat);
  DDX_Control(exchange, IDC_IMPAWN_Q_CHECK_STAT, m_checkStat);
  DDX_Control(exchange, IDC_IMPAWN_Q_LOCAL_NO, m_qLocalNo);
  DDX_Control(exchange, IDC_IMPAWN_Q_NO, m_qNo);
  DDX_Control(exchange, IDC_IMPAWN_Q_OUT_CUST, m_qOutCust);
  DDX_Control(exchange, IDC_IMPAWN_Q_IN_CUST, m_qInCust);
  DDX_Control(exchange, IDC_IMPAWN_FLAG, m_flag);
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

void CImpawnDlg::LoadTexts() {
  CLanguageMgr& language = CLanguageMgr::Instance();
  SetWindowText(language.Menu.ImpawnApplication.empty() ? "质押申请" : language.Menu.ImpawnApplication.c_str());
  CIniSection texts;
  texts.LoadLanguageSection("Impawn");
  const std::string mark = language.GetStar();
  struct Label {
    int id;
    const char* key;
    const char* text;
    bool required;
  };
  static const Label labels[] = {
      {IDC_IMPAWN_TIPS, "tips", "申请失败/已撤销报单可点击修改按钮重新填写申请单", false},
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
      {IDC_IMPAWN_REVOKE, "impawn_cancel", "质押撤销", false},
  };
  for (const Label& label : labels)
    SetDlgItemText(label.id,
                   ((label.required ? mark : std::string()) + texts.GetString(label.key, label.text)).c_str());
  const CustomTexts& custom = language.Custom;
  const std::pair<int, const std::string*> buttons[] = {
      {IDC_IMPAWN_QUERY, &custom.query},    {IDC_IMPAWN_ADD_DETAIL, &custom.add},
      {IDC_IMPAWN_NEW, &custom.add},        {IDC_IMPAWN_EDIT_DETAIL, &custom.modify},
      {IDC_IMPAWN_MODIFY, &custom.modify},  {IDC_IMPAWN_REMOVE_DETAIL, &custom.delete_},
      {IDC_IMPAWN_DELETE, &custom.delete_}, {IDOK, &custom.ok},
      {IDC_IMPAWN_ABANDON, &custom.cancel}, {IDC_IMPAWN_CLOSE, &custom.close}};
  for (const auto& button : buttons) SetDlgItemText(button.first, button.second->c_str());
}

void CImpawnDlg::ApplyColors() {
  if (m_flowList.GetSafeHwnd()) ApplyListStyle(&m_flowList, 24);
  if (m_detailList.GetSafeHwnd()) ApplyListStyle(&m_detailList, 24);
}

void CImpawnDlg::InitLayoutRules() {
  SetMateTopCtrl(IDC_IMPAWN_L_NO);
  const std::pair<int, int> pairs[] = {{IDC_IMPAWN_L_NO, IDC_IMPAWN_NO},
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
                                       {IDC_IMPAWN_L_OUT_NAME, IDC_IMPAWN_OUT_NAME}};
  for (const auto& pair : pairs) AddMateCtrl(pair.first, pair.second);
}

BOOL CImpawnDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  InitControls();
  m_mode = kBrowsing;
  SetButtonState(1);
  return TRUE;
}

void CImpawnDlg::InitControls() {
  PrepareList(m_flowList, kImpawnFlowList, FlowColumns());
  PrepareList(m_detailList, kImpawnDetailList, DetailColumns());
  for (CLimitInputEdit* edit : {&m_qLocalNo, &m_qNo, &m_no}) SetEditLimit16(edit);
  for (CLimitInputEdit* edit : {&m_contactNo, &m_loanNo}) SetAlnumEditLimit20(edit);
  for (CLimitInputEdit* edit : {&m_qOutCust, &m_qInCust, &m_inAcct, &m_outAcct, &m_inCustId, &m_outCustId})
    SetDigitEditLimit10(edit);
  SetAmountEditLimit(&m_loanBal);
  for (CLimitInputEdit* edit : {&m_inSeat, &m_outSeat}) SetDigitEditLimit6(edit);
  SetEditLimit10(&m_days);
  SetDlgDateToNow(this, IDC_IMPAWN_APPLY_DATE);
  Enable(IDC_IMPAWN_APPLY_DATE, false);
  InitAutoLayout();
}

void CImpawnDlg::Enable(int id, bool on) {
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

std::string CImpawnDlg::Text(int id) const {
  CString text;
  if (CWnd* control = GetDlgItem(id)) control->GetWindowText(text);
  return text.GetString();
}

void CImpawnDlg::SetText(int id, const std::string& text) { SetDlgItemText(id, text.c_str()); }

void CImpawnDlg::EnableInputs(bool on) {
  for (int id : kFormInputs) Enable(id, on);
}

void CImpawnDlg::SetButtonState(int state) {
  struct Row {
    int query, details, inputs, add, ok, abandon, applyDate;  // 1 on, 0 off, -1 unchanged
  };
  Row row;
  switch (state) {
    case 1:
      row = {1, 0, 0, 1, 0, 0, 0};
      break;
    case 2:
    case 3:
      row = {-1, 1, 1, 0, 1, 1, -1};
      break;
    case 5:
      row = {-1, 0, 0, 1, 0, 0, -1};
      break;
    default:
      Enable(IDC_IMPAWN_APPLY, false);
      Enable(IDC_IMPAWN_NO, false);
      return;
  }
  if (row.query >= 0) Enable(IDC_IMPAWN_QUERY, row.query != 0);
  for (int id : {IDC_IMPAWN_ADD_DETAIL, IDC_IMPAWN_EDIT_DETAIL, IDC_IMPAWN_REMOVE_DETAIL}) Enable(id, row.details != 0);
  EnableInputs(row.inputs != 0);
  Enable(IDC_IMPAWN_NEW, row.add != 0);
  Enable(IDC_IMPAWN_MODIFY, false);
  Enable(IDC_IMPAWN_DELETE, false);
  Enable(IDOK, row.ok != 0);
  Enable(IDC_IMPAWN_ABANDON, row.abandon != 0);
  Enable(IDC_IMPAWN_REVOKE, false);
  if (row.applyDate >= 0) Enable(IDC_IMPAWN_APPLY_DATE, row.applyDate != 0);
  // While an entry is open the registration list is locked: a selection
  // would refill the form and lose the entry.
  Enable(IDC_IMPAWN_FLOW_LIST, state != 2 && state != 3);
  if (state == 3) {
    const std::string flag = m_flag.GetCurCode();
    const bool ownIsPledgor = flag == "1";
    if (flag == "1" || flag == "2") {
      for (int id : {IDC_IMPAWN_IN_SEAT, IDC_IMPAWN_IN_CUST_ID, IDC_IMPAWN_IN_ACCT}) Enable(id, ownIsPledgor);
      for (int id : {IDC_IMPAWN_OUT_SEAT, IDC_IMPAWN_OUT_CUST_ID, IDC_IMPAWN_OUT_ACCT}) Enable(id, !ownIsPledgor);
    }
  }
  Enable(IDC_IMPAWN_APPLY, false);
  Enable(IDC_IMPAWN_NO, false);
}

void CImpawnDlg::ClearForm() {
  m_detailList.DeleteAllItems();
  for (int id : {IDC_IMPAWN_IN_ACCT, IDC_IMPAWN_OUT_ACCT, IDC_IMPAWN_LOAN_NO, IDC_IMPAWN_LOAN_BAL, IDC_IMPAWN_IN_NAME,
                 IDC_IMPAWN_OUT_NAME})
    SetText(id, "");
  m_flag.SetCurSel(-1);
  m_flowList.SetSelectionMark(-1);
  for (int id : {IDC_IMPAWN_DUE_DATE, IDC_IMPAWN_APPLY_DATE, IDC_IMPAWN_START_DATE}) SetDlgDateToNow(this, id);
  for (int id : {IDC_IMPAWN_NO, IDC_IMPAWN_CONTACT_NO, IDC_IMPAWN_IN_SEAT, IDC_IMPAWN_OUT_SEAT, IDC_IMPAWN_IN_CUST_ID,
                 IDC_IMPAWN_OUT_CUST_ID, IDC_IMPAWN_DAYS})
    SetText(id, "");
}

bool CImpawnDlg::CheckQueryInput() {
  for (CLimitInputEdit* edit : {&m_qLocalNo, &m_qNo, &m_qInCust, &m_qOutCust}) {
    if (!edit->GetSafeHwnd() || !edit->IsWindowEnabled() || !edit->IsWindowVisible()) continue;
    if (!edit->ShowRuleTip()) return false;
  }
  return true;
}

void CImpawnDlg::OnBnClickedQuery() {
  if (!CheckQueryInput()) return;
  ReqQueryImpawnFlow req;
  req.oper_flag = 1;
  req.local_impawn_no = Text(IDC_IMPAWN_Q_LOCAL_NO);
  req.impawn_no = Text(IDC_IMPAWN_Q_NO);
  req.impawn_stat = m_stat.GetCurCode();
  req.check_stat = m_checkStat.GetCurCode();
  req.in_cust_id = Text(IDC_IMPAWN_Q_IN_CUST);
  req.out_cust_id = Text(IDC_IMPAWN_Q_OUT_CUST);
  req.start_date = GetDlgDateText(this, IDC_IMPAWN_Q_BEGIN);
  req.end_date = GetDlgDateText(this, IDC_IMPAWN_Q_END);
  if (req.start_date > req.end_date) {
    CAppContext::Instance().ShowMessage("查询起始日期不能大于结束日期!", this);
    if (CWnd* end = GetDlgItem(IDC_IMPAWN_Q_END)) end->SetFocus();
    return;
  }
  m_flowList.DeleteAllItems();
  m_detailList.DeleteAllItems();
  RspImpawnFlowDetail rsp;
  if (CTradeHandler::Instance().QueryImpawnFlow(rsp, req, "查询质押流水信息", kDisplayOnFailure) == 0)
    FillListFromTable(m_flowList, rsp.htm_impawn_flow_detail, FlowColumns());
  m_mode = kBrowsing;
  SetButtonState(1);
  ClearForm();
}

void CImpawnDlg::OnLvnItemchangedList(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  if (change->uNewState != (LVIS_SELECTED | LVIS_FOCUSED) || change->iItem < 0) return;
  SelectRow(change->iItem);
}

std::string CImpawnDlg::Cell(int row, const char* key) const {
  return m_flowList.GetCellTextById(row, key).GetString();
}

void CImpawnDlg::SelectRow(int row) {
  // The row the requests act on is the one selected last, however it was.
  m_flowList.SetSelectionMark(row);
  m_mode = kRowSelected;
  SetButtonState(5);
  m_stateCode = CCodeTableMgr::FindCodeName("apply_stat", Cell(row, "impawn_stat"));
  if (m_stateCode == "1") {
    Enable(IDC_IMPAWN_DELETE, true);
    Enable(IDC_IMPAWN_MODIFY, true);
  } else if (m_stateCode == "2") {
    Enable(IDC_IMPAWN_DELETE, true);
    Enable(IDC_IMPAWN_APPLY, true);
  } else if (m_stateCode == "3") {
    Enable(IDC_IMPAWN_REVOKE, true);
  }
  FillFormFromRow(row);
  QueryDetails(row);
}

void CImpawnDlg::FillFormFromRow(int row) {
  CAppContext& context = CAppContext::Instance();
  SetText(IDC_IMPAWN_NO, Cell(row, "impawn_no"));
  m_flag.SetCurSel(-1);
  m_flag.SelectCode(CCodeTableMgr::FindCodeName("impawn_flag", Cell(row, "impawn_flag")));
  SetText(IDC_IMPAWN_IN_CUST_ID, Cell(row, "in_cust_id"));
  SetText(IDC_IMPAWN_OUT_CUST_ID, Cell(row, "out_cust_id"));
  const std::string flag = m_flag.GetCurCode();
  if (flag == "1") {
    SetText(IDC_IMPAWN_IN_SEAT, Cell(row, "op_seat_id"));
    SetText(IDC_IMPAWN_OUT_SEAT, context.GetMemberId());
    SetText(IDC_IMPAWN_IN_NAME, context.GetCustAbbrOf(Cell(row, "in_cust_id")));
    SetText(IDC_IMPAWN_OUT_NAME, context.GetCustAbbr());
    SetText(IDC_IMPAWN_IN_ACCT, "");
    SetText(IDC_IMPAWN_OUT_ACCT, OwnCustomerNumber());
  } else if (flag == "2") {
    SetText(IDC_IMPAWN_IN_SEAT, context.GetMemberId());
    SetText(IDC_IMPAWN_OUT_SEAT, Cell(row, "op_seat_id"));
    SetText(IDC_IMPAWN_IN_NAME, context.GetCustAbbr());
    SetText(IDC_IMPAWN_OUT_NAME, context.GetCustAbbrOf(Cell(row, "out_cust_id")));
    SetText(IDC_IMPAWN_IN_ACCT, OwnCustomerNumber());
    SetText(IDC_IMPAWN_OUT_ACCT, "");
  } else {
    for (int id : {IDC_IMPAWN_IN_SEAT, IDC_IMPAWN_OUT_SEAT, IDC_IMPAWN_IN_NAME, IDC_IMPAWN_OUT_NAME, IDC_IMPAWN_IN_ACCT,
                   IDC_IMPAWN_OUT_ACCT})
      SetText(id, "");
  }
  SetText(IDC_IMPAWN_DAYS, Cell(row, "days_count"));
  SetText(IDC_IMPAWN_CONTACT_NO, Cell(row, "contact_no"));
  SetText(IDC_IMPAWN_LOAN_NO, Cell(row, "loan_no"));
  SetText(IDC_IMPAWN_LOAN_BAL, RemoveCommas(Cell(row, "loan_bal")));
  const std::pair<const char*, int> dates[] = {
      {"start_date", IDC_IMPAWN_START_DATE}, {"due_date", IDC_IMPAWN_DUE_DATE}, {"o_date", IDC_IMPAWN_APPLY_DATE}};
  for (const auto& date : dates) SetDlgDate(this, date.second, CellDate(Cell(row, date.first)));
}

void CImpawnDlg::QueryDetails(int row) {
  ReqQueryImpawnDetail req;
  req.oper_flag = 1;
  req.local_impawn_no = Cell(row, "local_impawn_no");
  m_detailList.DeleteAllItems();
  RspQueryImpawnDetail rsp;
  if (CTradeHandler::Instance().QueryImpawnDetail(rsp, req, "查询质押品种明细", kDisplayOnFailure) == 0)
    FillListFromTable(m_detailList, rsp.htm_impawn_flow_detail, DetailColumns());
}

void CImpawnDlg::OnCbnSelchangeImpawnFlag() {
  if (m_mode != kNew && m_mode != kModify) return;
  CAppContext& context = CAppContext::Instance();
  const std::string flag = m_flag.GetCurCode();
  struct Side {
    int seat, custId, acct, name;
  };
  const Side pledgor{IDC_IMPAWN_OUT_SEAT, IDC_IMPAWN_OUT_CUST_ID, IDC_IMPAWN_OUT_ACCT, IDC_IMPAWN_OUT_NAME};
  const Side pledgee{IDC_IMPAWN_IN_SEAT, IDC_IMPAWN_IN_CUST_ID, IDC_IMPAWN_IN_ACCT, IDC_IMPAWN_IN_NAME};
  if (flag != "1" && flag != "2") return;
  const Side& own = flag == "1" ? pledgor : pledgee;
  const Side& other = flag == "1" ? pledgee : pledgor;
  SetText(own.seat, context.GetMemberId());
  SetText(own.custId, context.GetCustId());
  SetText(own.acct, OwnCustomerNumber());
  SetText(own.name, context.GetCustAbbr());
  for (int id : {own.seat, own.custId, own.acct, own.name}) Enable(id, false);
  for (int id : {other.seat, other.custId, other.acct, other.name}) {
    SetText(id, "");
    Enable(id, true);
  }
}

void CImpawnDlg::OnBnClickedNew() {
  m_mode = kNew;
  SetButtonState(2);
  ClearForm();
}

void CImpawnDlg::OnBnClickedModify() {
  m_mode = kModify;
  SetButtonState(3);
}

void CImpawnDlg::OnBnClickedCancel() {
  ClearForm();
  if (m_mode == kNew) {
    SetButtonState(1);
  } else if (m_mode == kModify) {
    m_mode = kRowSelected;
    SetButtonState(5);
  }
  m_mode = kBrowsing;
}

void CImpawnDlg::OnBnClickedClose() { CDialog::OnCancel(); }

void CImpawnDlg::OnCancel() { CBaseDialog::OnCancel(); }

// ---- detail lines ----

void CImpawnDlg::AppendDetailRow(int row, const ImpawnLendDetailInfo& detail) {
  char weight[32];
  std::snprintf(weight, sizeof weight, "%" PRId64, detail.weight);
  m_detailList.SetItemText(row, "acct_no", detail.acct_no.c_str());
  m_detailList.SetItemText(row, "stor_id", CStorInfoMgr::GetStorName(detail.stor_id).c_str());
  m_detailList.SetItemText(row, "variety_id", CVarietyMgr::GetVarietyName(detail.variety_id).c_str());
  m_detailList.SetItemText(row, "impawn_std_amt", weight);
}

void CImpawnDlg::OnBnClickedAddDetail() {
  ImpawnLendDetailInfo detail;
  CImpawnLendDetailDlg editor(this);
  editor.SetDetail(kDetailImpawn, &detail);
  if (editor.DoModal() != IDOK) return;
  const int row = m_detailList.InsertItem(m_detailList.GetItemCount(), "");
  if (row >= 0) AppendDetailRow(row, detail);
}

void CImpawnDlg::OnBnClickedEditDetail() {
  const int row = m_detailList.GetSelectionMark();
  if (row < 0 || row >= m_detailList.GetItemCount()) {
    CAppContext::Instance().ShowMessage("请选择编辑行！", this);
    return;
  }
  ImpawnLendDetailInfo detail;
  detail.variety_id =
      CVarietyMgr::GetInstance().GetVarietyId(m_detailList.GetCellTextById(row, "variety_id").GetString());
  detail.stor_id = CStorInfoMgr::GetStorId(m_detailList.GetCellTextById(row, "stor_id").GetString());
  detail.acct_no = m_detailList.GetCellTextById(row, "acct_no").GetString();
  detail.weight = ReadWeight(m_detailList.GetCellTextById(row, "impawn_std_amt").GetString());
  CImpawnLendDetailDlg editor(this);
  editor.SetDetail(kDetailImpawn, &detail);
  if (editor.DoModal() != IDOK) return;
  AppendDetailRow(row, detail);
}

void CImpawnDlg::OnBnClickedRemoveDetail() {
  const int row = m_detailList.GetSelectionMark();
  if (row < 0 || row >= m_detailList.GetItemCount()) {
    CAppContext::Instance().ShowMessage("请选择操作行！", this);
    return;
  }
  m_detailList.DeleteItem(row);
  m_detailList.SetSelectionMark(-1);
}

std::vector<DetailRow> CImpawnDlg::ReadDetailRows() {
  std::vector<DetailRow> rows;
  for (int row = 0; row < m_detailList.GetItemCount(); ++row)
    rows.push_back(DetailRow{m_detailList.GetCellTextById(row, "acct_no").GetString(),
                             m_detailList.GetCellTextById(row, "stor_id").GetString(),
                             m_detailList.GetCellTextById(row, "variety_id").GetString(),
                             m_detailList.GetCellTextById(row, "impawn_std_amt").GetString()});
  return rows;
}

// ---- the form and its requests ----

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

bool CImpawnDlg::CheckInput() {
  const FormFault fault = CheckImpawnForm(ReadForm());
  if (fault.message.empty()) return true;
  CAppContext::Instance().ShowMessage(fault.message, this);
  if (CWnd* focus = GetDlgItem(fault.focusId)) focus->SetFocus();
  return false;
}

void CImpawnDlg::FillRequestFromForm(ReqQueryImpawnDetail& req) {
  req.impawn_flag = m_flag.GetCurCode();
  req.impawn_no = Text(IDC_IMPAWN_NO);
  req.acct_no = req.impawn_flag == "1" ? Text(IDC_IMPAWN_OUT_ACCT) : Text(IDC_IMPAWN_IN_ACCT);
  req.in_member_id = Text(IDC_IMPAWN_IN_SEAT);
  req.out_member_id = Text(IDC_IMPAWN_OUT_SEAT);
  req.out_cust_id = Text(IDC_IMPAWN_OUT_CUST_ID);
  req.in_cust_id = Text(IDC_IMPAWN_IN_CUST_ID);
  req.loan_bal = std::atof(RemoveCommas(Text(IDC_IMPAWN_LOAN_BAL)).c_str());
  req.contact_no = Text(IDC_IMPAWN_CONTACT_NO);
  req.loan_no = Text(IDC_IMPAWN_LOAN_NO);
  req.impawn_std_amt = 0;
  req.count = 0;
  req.days_count = Text(IDC_IMPAWN_DAYS);
  req.impawn_stat = m_stateCode;
  req.start_date = GetDlgDateText(this, IDC_IMPAWN_START_DATE);
  req.due_date = GetDlgDateText(this, IDC_IMPAWN_DUE_DATE);
  req.o_date = GetDlgDateText(this, IDC_IMPAWN_APPLY_DATE);
}

bool CImpawnDlg::Ask(const std::string& question) {
  return CAppContext::Instance().ShowMessageBox(question, CLanguageMgr::Instance().Tips.tip, this,
                                                MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

void CImpawnDlg::OnBnClickedOk() {
  if (m_mode != kNew && m_mode != kModify) return;
  if (!CheckInput()) return;
  const bool adding = m_mode == kNew;
  const char* question = adding ? "是否新增该质押单？" : "是否修改该质押单？";
  const char* operation = adding ? "新增质押单" : "修改质押单";
  ReqQueryImpawnDetail req;
  req.oper_flag = m_mode;
  req.o_teller_id = CAppContext::Instance().GetUserId();
  FillRequestFromForm(req);
  // A new registration has no state yet.
  if (adding) req.impawn_stat.clear();
  const std::vector<DetailRow> rows = ReadDetailRows();
  const DetailList details = BuildDetailList(rows, req.impawn_no);
  if (details.total > INT32_MAX) {
    CAppContext::Instance().ShowMessage("标准重量合计超出范围！", this);
    return;
  }
  req.alm_impawn_flow_detail = details.list;
  req.impawn_std_amt = static_cast<int>(details.total);
  req.variety_id = details.varietyId;
  req.stor_id = details.storId;
  req.count = details.count;
  if (!DetailsAreDistinct(rows)) {
    CAppContext::Instance().ShowMessage("相同客户号不能添加多条相同的品种！", this);
    return;
  }
  if (!adding) {
    const int row = m_flowList.GetSelectionMark();
    if (row < 0 || row >= m_flowList.GetItemCount()) {
      CAppContext::Instance().ShowMessage("请选择要修改的质押单!", this);
      return;
    }
    req.local_impawn_no = Cell(row, "local_impawn_no");
  }
  if (!Ask(question)) return;
  RspQueryImpawnDetail rsp;
  if (CTradeHandler::Instance().QueryImpawnDetail(rsp, req, operation, kDisplayOnFailure) != 0) return;
  CAppContext::Instance().ShowMessage("操作成功!", this);
  m_mode = kBrowsing;
  SetButtonState(1);
  ClearForm();
  OnBnClickedQuery();
}

void CImpawnDlg::OnBnClickedDelete() {
  const int row = m_flowList.GetSelectionMark();
  if (row < 0 || row >= m_flowList.GetItemCount()) return;
  if (!Ask("确定删除？")) return;
  m_mode = kDeleting;
  CAppContext& context = CAppContext::Instance();
  ReqQueryImpawnDetail req;
  req.oper_flag = 4;
  req.impawn_no = Cell(row, "impawn_no");
  req.local_impawn_no = Cell(row, "local_impawn_no");
  req.out_cust_id = Text(IDC_IMPAWN_OUT_CUST_ID);
  req.in_cust_id = Text(IDC_IMPAWN_IN_CUST_ID);
  req.impawn_flag = CCodeTableMgr::FindCodeName("impawn_flag", Cell(row, "impawn_flag"));
  if (req.impawn_flag == "1") {
    req.in_member_id = Cell(row, "op_seat_id");
    req.out_member_id = context.GetMemberId();
    req.acct_no = Text(IDC_IMPAWN_OUT_ACCT);
  } else if (req.impawn_flag == "2") {
    req.in_member_id = context.GetMemberId();
    req.out_member_id = Cell(row, "op_seat_id");
    req.acct_no = Text(IDC_IMPAWN_IN_ACCT);
  } else {
    req.acct_no = OwnCustomerNumber();
  }
  RspQueryImpawnDetail rsp;
  if (CTradeHandler::Instance().QueryImpawnDetail(rsp, req, "查询质押申请删除", kDisplayOnFailure) != 0) return;
  m_mode = kBrowsing;
  SetButtonState(1);
  ClearForm();
  OnBnClickedQuery();
  context.ShowMessage("删除成功", this);
}

void CImpawnDlg::OnBnClickedImpawnApply() { SendAction(5); }
void CImpawnDlg::OnBnClickedImpawnCancel() { SendAction(6); }

void CImpawnDlg::SendAction(int kind) {
  CAppContext& context = CAppContext::Instance();
  const int row = m_flowList.GetSelectionMark();
  if (row < 0 || row >= m_flowList.GetItemCount()) {
    context.ShowMessage("请选择一质押流水编号！", this);
    return;
  }
  const std::string operation = kind == 5 ? "质押申请" : "质押撤销";
  ReqQueryImpawnDetail req;
  req.oper_flag = kind;
  req.local_impawn_no = Cell(row, "local_impawn_no");
  FillRequestFromForm(req);
  const DetailList details = BuildDetailList(ReadDetailRows(), req.impawn_no);
  if (details.count == 0) {
    context.ShowMessage("没有明细数据！", this);
    return;
  }
  req.alm_impawn_flow_detail = details.list;
  if (!Ask("是否执行" + operation + "？")) return;
  RspQueryImpawnDetail rsp;
  if (CTradeHandler::Instance().QueryImpawnDetail(rsp, req, operation.c_str(), kDisplayOnFailure) != 0) return;
  context.ShowMessage("操作成功!", this);
  OnBnClickedQuery();
  ClearForm();
}
