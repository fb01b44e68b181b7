#include "client/pledge/LendDlg.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "client/business/CodeTableMgr.h"
#include "client/business/DateControls.h"
#include "client/business/InputLimits.h"
#include "client/business/StorInfoMgr.h"
#include "client/business/VarietyTables.h"
#include "client/foundation/AppContext.h"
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

constexpr int kFormInputs[] = {IDC_LEND_NO,       IDC_LEND_CONTACT_NO, IDC_LEND_IN_ACCT,    IDC_LEND_OUT_ACCT,
                               IDC_LEND_RATE,     IDC_LEND_DUE_DATE,   IDC_LEND_FLAG,       IDC_LEND_DAYS,
                               IDC_LEND_OUT_SEAT, IDC_LEND_IN_SEAT,    IDC_LEND_PRINCIPAL,  IDC_LEND_IN_NAME,
                               IDC_LEND_OUT_NAME, IDC_LEND_IN_CUST_ID, IDC_LEND_OUT_CUST_ID};

const std::vector<ListColumn>& FlowColumns() {
  static const std::vector<ListColumn> columns = {{"local_lend_no", "本地租借申报编号", kCellPlain},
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
                                                  {"acct_no", "客户号", kCellPlain}};
  return columns;
}

const std::vector<ListColumn>& DetailColumns() {
  static const std::vector<ListColumn> columns = {{"acct_no", "客户号", kCellPlain},
                                                  {"variety_id", "交割品种", kCellVariety},
                                                  {"stor_id", "仓库名称", kCellStor},
                                                  {"lend_std_amt", "标准重量(克)", kCellPlain}};
  return columns;
}
}  // namespace

BEGIN_MESSAGE_MAP(CLendDlg, CBaseDialog)
ON_BN_CLICKED(IDC_LEND_QUERY, OnBnClickedQuery)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_LEND_FLOW_LIST, OnLvnItemchangedList)
ON_CBN_SELCHANGE(IDC_LEND_FLAG, OnCbnSelchangeLendFlag)
ON_BN_CLICKED(IDC_LEND_NEW, OnBnClickedNew)
ON_BN_CLICKED(IDC_LEND_MODIFY, OnBnClickedModify)
ON_BN_CLICKED(IDC_LEND_ABANDON, OnBnClickedCancel)
ON_BN_CLICKED(IDC_LEND_CLOSE, OnBnClickedClose)
ON_BN_CLICKED(IDC_LEND_ADD_DETAIL, OnBnClickedAddDetail)
ON_BN_CLICKED(IDC_LEND_EDIT_DETAIL, OnBnClickedEditDetail)
ON_BN_CLICKED(IDC_LEND_REMOVE_DETAIL, OnBnClickedRemoveDetail)
ON_BN_CLICKED(IDOK, OnBnClickedOk)
ON_BN_CLICKED(IDC_LEND_DELETE, OnBnClickedDelete)
ON_BN_CLICKED(IDC_LEND_APPLY, OnBnClickedApply)
ON_BN_CLICKED(IDC_LEND_REVOKE, OnBnClickedRevoke)
END_MESSAGE_MAP()

CLendDlg::CLendDlg(CWnd* parent, bool hosted) : CBaseDialog(IDD_LEND, parent, hosted) {
  m_stat.SetCodeType("apply_stat", true);
  m_flag.SetCodeType("lend_flag", false);
  m_checkStat.SetCodeType("check_stat", true);
}

BOOL CLendDlg::Create(CWnd* parent) { return CDialog::Create(IDD_LEND, parent); }

void CLendDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_LEND_FLOW_LIST, m_flowList);
  DDX_Control(exchange, IDC_LEND_DETAIL_LIST, m_detailList);
  DDX_Control(exchange, IDC_LEND_Q_STAT, m_stat);
  DDX_Control(exchange, IDC_LEND_Q_CHECK_STAT, m_checkStat);
  DDX_Control(exchange, IDC_LEND_FLAG, m_flag);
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

void CLendDlg::LoadTexts() {
  CLanguageMgr& language = CLanguageMgr::Instance();
  SetWindowText(language.Menu.LendApplication.empty() ? "租借申请" : language.Menu.LendApplication.c_str());
  CIniSection texts;
  texts.LoadLanguageSection("Lend");
  const std::string mark = language.GetStar();
  struct Label {
    int id;
    const char* key;
    const char* text;
    bool required;
  };
  static const Label labels[] = {
      {IDC_LEND_L_Q_LOCAL_NO, "local_lend_no", "本地租借申报编号", false},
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
      {IDC_LEND_L_IN_ACCT, "in_cust_id", "借入方客户号", true},
  };
  for (const Label& label : labels)
    SetDlgItemText(label.id,
                   ((label.required ? mark : std::string()) + texts.GetString(label.key, label.text)).c_str());
  const CustomTexts& custom = language.Custom;
  const std::pair<int, const std::string*> buttons[] = {
      {IDC_LEND_QUERY, &custom.query},    {IDC_LEND_ADD_DETAIL, &custom.add},
      {IDC_LEND_NEW, &custom.add},        {IDC_LEND_EDIT_DETAIL, &custom.modify},
      {IDC_LEND_MODIFY, &custom.modify},  {IDC_LEND_REMOVE_DETAIL, &custom.delete_},
      {IDC_LEND_DELETE, &custom.delete_}, {IDOK, &custom.ok},
      {IDC_LEND_ABANDON, &custom.cancel}, {IDC_LEND_CLOSE, &custom.close}};
  for (const auto& button : buttons) SetDlgItemText(button.first, button.second->c_str());
}

void CLendDlg::ApplyColors() {
  if (m_flowList.GetSafeHwnd()) ApplyListStyle(&m_flowList, 24);
  if (m_detailList.GetSafeHwnd()) ApplyListStyle(&m_detailList, 24);
}

void CLendDlg::InitLayoutRules() {
  SetMateTopCtrl(IDC_LEND_L_NO);
  const std::pair<int, int> pairs[] = {{IDC_LEND_L_NO, IDC_LEND_NO},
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
                                       {IDC_LEND_L_IN_NAME, IDC_LEND_IN_NAME}};
  for (const auto& pair : pairs) AddMateCtrl(pair.first, pair.second);
}

BOOL CLendDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  PrepareList(m_flowList, kLendFlowList, FlowColumns());
  PrepareList(m_detailList, kLendDetailList, DetailColumns());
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
  SetDlgDateToNow(this, IDC_LEND_APPLY_DATE);
  Enable(IDC_LEND_APPLY_DATE, false);
  InitAutoLayout();
  m_mode = kBrowsing;
  SetButtonState(kBrowsing);
  return TRUE;
}

void CLendDlg::Enable(int id, bool on) {
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

std::string CLendDlg::Text(int id) const {
  CString text;
  if (CWnd* control = GetDlgItem(id)) control->GetWindowText(text);
  return text.GetString();
}

void CLendDlg::SetText(int id, const std::string& text) { SetDlgItemText(id, text.c_str()); }

void CLendDlg::EnableInputs(bool on) {
  for (int id : kFormInputs) Enable(id, on);
}

void CLendDlg::SetButtonState(int mode) {
  const int detailButtons[] = {IDC_LEND_ADD_DETAIL, IDC_LEND_EDIT_DETAIL, IDC_LEND_REMOVE_DETAIL};
  switch (mode) {
    case kBrowsing:
      Enable(IDC_LEND_QUERY, true);
      Enable(IDC_LEND_NEW, true);
      for (int id : detailButtons) Enable(id, false);
      for (int id : {IDC_LEND_MODIFY, IDC_LEND_DELETE, IDOK, IDC_LEND_ABANDON}) Enable(id, false);
      EnableInputs(false);
      break;
    case kNew:
    case kModify:
      for (int id : detailButtons) Enable(id, true);
      Enable(IDOK, true);
      Enable(IDC_LEND_ABANDON, true);
      for (int id : {IDC_LEND_NEW, IDC_LEND_MODIFY, IDC_LEND_DELETE}) Enable(id, false);
      EnableInputs(true);
      if (mode == kModify) {
        const std::string flag = m_flag.GetCurCode();
        if (flag == "1" || flag == "2") {
          const bool ownIsLender = flag == "1";
          for (int id : {IDC_LEND_IN_SEAT, IDC_LEND_IN_CUST_ID, IDC_LEND_IN_ACCT, IDC_LEND_IN_NAME})
            Enable(id, ownIsLender);
          for (int id : {IDC_LEND_OUT_SEAT, IDC_LEND_OUT_CUST_ID, IDC_LEND_OUT_ACCT, IDC_LEND_OUT_NAME})
            Enable(id, !ownIsLender);
        }
      }
      break;
    case kRowSelected:
      Enable(IDC_LEND_NEW, true);
      for (int id : detailButtons) Enable(id, false);
      for (int id : {IDC_LEND_MODIFY, IDC_LEND_DELETE, IDOK}) Enable(id, false);
      EnableInputs(false);
      break;
    default:
      break;
  }
  // While an entry is open the list is locked: a selection would refill the
  // form and lose the entry.
  if (mode >= kBrowsing && mode <= kRowSelected && mode != kDeleting)
    Enable(IDC_LEND_FLOW_LIST, mode != kNew && mode != kModify);
  for (int id : {IDC_LEND_APPLY, IDC_LEND_REVOKE, IDC_LEND_NO}) Enable(id, false);
}

void CLendDlg::ClearForm() {
  m_detailList.DeleteAllItems();
  for (int id : {IDC_LEND_NO, IDC_LEND_CONTACT_NO, IDC_LEND_RATE, IDC_LEND_DAYS, IDC_LEND_PRINCIPAL, IDC_LEND_IN_SEAT,
                 IDC_LEND_OUT_SEAT, IDC_LEND_IN_CUST_ID, IDC_LEND_OUT_CUST_ID, IDC_LEND_IN_ACCT, IDC_LEND_OUT_ACCT,
                 IDC_LEND_IN_NAME, IDC_LEND_OUT_NAME})
    SetText(id, "");
  SetDlgDateToNow(this, IDC_LEND_DUE_DATE);
  SetDlgDateToNow(this, IDC_LEND_APPLY_DATE);
  m_flag.SetCurSel(-1);
  m_flowList.SetSelectionMark(-1);
}

void CLendDlg::OnBnClickedQuery() {
  ReqQueryLendTransferFlow req;
  req.oper_flag = 1;
  req.local_lend_no = Text(IDC_LEND_Q_LOCAL_NO);
  req.lend_no = Text(IDC_LEND_Q_NO);
  req.lend_stat = m_stat.GetCurCode();
  req.out_cust_id = Text(IDC_LEND_Q_OUT_CUST);
  req.in_cust_id = Text(IDC_LEND_Q_IN_CUST);
  req.start_date = GetDlgDateText(this, IDC_LEND_Q_BEGIN);
  req.end_date = GetDlgDateText(this, IDC_LEND_Q_END);
  if (req.start_date > req.end_date) {
    CAppContext::Instance().ShowMessage("查询起始日期不能大于结束日期!", this);
    if (CWnd* end = GetDlgItem(IDC_LEND_Q_END)) end->SetFocus();
    return;
  }
  m_flowList.DeleteAllItems();
  m_detailList.DeleteAllItems();
  RspLendFlowDetail rsp;
  if (CTradeHandler::Instance().QueryLendTransferFlow(rsp, req, "查询租借流水信息", kDisplayOnFailure) == 0)
    FillListFromTable(m_flowList, rsp.htm_lend_flow_detail, FlowColumns());
  m_mode = kBrowsing;
  SetButtonState(kBrowsing);
  ClearForm();
}

void CLendDlg::OnLvnItemchangedList(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  if (change->uNewState != (LVIS_SELECTED | LVIS_FOCUSED) || change->iItem < 0) return;
  SelectRow(change->iItem);
}

std::string CLendDlg::Cell(int row, const char* key) const { return m_flowList.GetCellTextById(row, key).GetString(); }

int CLendDlg::SelectedRow() {
  const int row = m_flowList.GetSelectionMark();
  return row >= 0 && row < m_flowList.GetItemCount() ? row : -1;
}

void CLendDlg::SelectRow(int row) {
  m_flowList.SetSelectionMark(row);
  m_mode = kRowSelected;
  SetButtonState(kRowSelected);
  m_stateCode = CCodeTableMgr::FindCodeName("apply_stat", Cell(row, "lend_stat"));
  if (m_stateCode == "1") {
    Enable(IDC_LEND_MODIFY, true);
    Enable(IDC_LEND_DELETE, true);
  } else if (m_stateCode == "2") {
    Enable(IDC_LEND_APPLY, true);
    Enable(IDC_LEND_DELETE, true);
  } else if (m_stateCode == "3") {
    Enable(IDC_LEND_REVOKE, true);
  }
  FillFormFromRow(row);
  QueryDetails(row);
}

void CLendDlg::FillFormFromRow(int row) {
  CAppContext& context = CAppContext::Instance();
  SetText(IDC_LEND_NO, Cell(row, "lend_no"));
  m_flag.SetCurSel(-1);
  m_flag.SelectCode(CCodeTableMgr::FindCodeName("lend_flag", Cell(row, "lend_flag")));
  SetText(IDC_LEND_IN_CUST_ID, Cell(row, "in_cust_id"));
  SetText(IDC_LEND_OUT_CUST_ID, Cell(row, "out_cust_id"));
  const std::string flag = m_flag.GetCurCode();
  if (flag == "1") {
    SetText(IDC_LEND_IN_NAME, context.GetCustAbbrOf(Cell(row, "in_cust_id")));
    SetText(IDC_LEND_OUT_NAME, context.GetCustAbbr());
    SetText(IDC_LEND_IN_SEAT, Cell(row, "op_member_id"));
    SetText(IDC_LEND_OUT_SEAT, context.GetMemberId());
    SetText(IDC_LEND_OUT_ACCT, OwnCustomerNumber());
    SetText(IDC_LEND_IN_ACCT, "");
  } else if (flag == "2") {
    SetText(IDC_LEND_IN_NAME, context.GetCustAbbr());
    SetText(IDC_LEND_OUT_NAME, context.GetCustAbbrOf(Cell(row, "out_cust_id")));
    SetText(IDC_LEND_IN_SEAT, context.GetMemberId());
    SetText(IDC_LEND_OUT_SEAT, Cell(row, "op_member_id"));
    SetText(IDC_LEND_IN_ACCT, OwnCustomerNumber());
    SetText(IDC_LEND_OUT_ACCT, "");
  } else {
    for (int id : {IDC_LEND_IN_NAME, IDC_LEND_OUT_NAME, IDC_LEND_IN_SEAT, IDC_LEND_OUT_SEAT, IDC_LEND_IN_ACCT,
                   IDC_LEND_OUT_ACCT})
      SetText(id, "");
  }
  SetText(IDC_LEND_PRINCIPAL, Cell(row, "notional_principal"));
  SetText(IDC_LEND_CONTACT_NO, Cell(row, "contact_no"));
  SetText(IDC_LEND_RATE, RemoveCommas(Cell(row, "lend_rate")));
  SetText(IDC_LEND_DAYS, Cell(row, "days"));
  SetDlgDate(this, IDC_LEND_DUE_DATE, CellDate(Cell(row, "due_date")));
  SetDlgDate(this, IDC_LEND_APPLY_DATE, CellDate(Cell(row, "o_date")));
}

void CLendDlg::QueryDetails(int row) {
  ReqQueryLendTransferDetail req;
  req.oper_flag = 1;
  req.local_lend_no = Cell(row, "local_lend_no");
  m_detailList.DeleteAllItems();
  RspLendFlowDetail rsp;
  if (CTradeHandler::Instance().QueryLendTransferDetail(rsp, req, "查询租借品种明细", kDisplayOnFailure) == 0)
    FillListFromTable(m_detailList, rsp.htm_lend_flow_detail, DetailColumns());
}

void CLendDlg::OnCbnSelchangeLendFlag() {
  if (m_mode != kNew && m_mode != kModify) return;
  CAppContext& context = CAppContext::Instance();
  const std::string flag = m_flag.GetCurCode();
  if (flag != "1" && flag != "2") return;
  struct Side {
    int seat, custId, acct, name;
  };
  const Side lender{IDC_LEND_OUT_SEAT, IDC_LEND_OUT_CUST_ID, IDC_LEND_OUT_ACCT, IDC_LEND_OUT_NAME};
  const Side borrower{IDC_LEND_IN_SEAT, IDC_LEND_IN_CUST_ID, IDC_LEND_IN_ACCT, IDC_LEND_IN_NAME};
  const Side& own = flag == "1" ? lender : borrower;
  const Side& other = flag == "1" ? borrower : lender;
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

void CLendDlg::OnBnClickedNew() {
  m_mode = kNew;
  SetButtonState(kNew);
  ClearForm();
}

void CLendDlg::OnBnClickedModify() {
  if (SelectedRow() < 0) {
    CAppContext::Instance().ShowMessage("请选择需要修改的租借流水!", this);
    return;
  }
  m_mode = kModify;
  SetButtonState(kModify);
}

void CLendDlg::OnBnClickedCancel() {
  ClearForm();
  m_mode = kBrowsing;
  SetButtonState(kBrowsing);
}

void CLendDlg::OnBnClickedClose() { CDialog::OnCancel(); }

void CLendDlg::SetDetailRow(int row, const ImpawnLendDetailInfo& detail) {
  char weight[32];
  std::snprintf(weight, sizeof weight, "%" PRId64, detail.weight);
  m_detailList.SetItemText(row, "acct_no", detail.acct_no.c_str());
  m_detailList.SetItemText(row, "stor_id", CStorInfoMgr::GetStorName(detail.stor_id).c_str());
  m_detailList.SetItemText(row, "variety_id", CVarietyMgr::GetVarietyName(detail.variety_id).c_str());
  m_detailList.SetItemText(row, "lend_std_amt", weight);
}

void CLendDlg::OnBnClickedAddDetail() {
  ImpawnLendDetailInfo detail;
  CImpawnLendDetailDlg editor(this);
  editor.SetDetail(kDetailLend, &detail);
  if (editor.DoModal() != IDOK) return;
  const int row = m_detailList.InsertItem(m_detailList.GetItemCount(), "");
  if (row >= 0) SetDetailRow(row, detail);
}

void CLendDlg::OnBnClickedEditDetail() {
  const int row = m_detailList.GetSelectionMark();
  if (row < 0 || row >= m_detailList.GetItemCount()) {
    CAppContext::Instance().ShowMessage("请选择编辑行！", this);
    return;
  }
  ImpawnLendDetailInfo detail;
  detail.acct_no = m_detailList.GetCellTextById(row, "acct_no").GetString();
  detail.variety_id =
      CVarietyMgr::GetInstance().GetVarietyId(m_detailList.GetCellTextById(row, "variety_id").GetString());
  detail.stor_id = CStorInfoMgr::GetStorId(m_detailList.GetCellTextById(row, "stor_id").GetString());
  detail.weight = ReadWeight(m_detailList.GetCellTextById(row, "lend_std_amt").GetString());
  CImpawnLendDetailDlg editor(this);
  editor.SetDetail(kDetailLend, &detail);
  if (editor.DoModal() == IDOK) SetDetailRow(row, detail);
}

void CLendDlg::OnBnClickedRemoveDetail() {
  const int row = m_detailList.GetSelectionMark();
  if (row < 0 || row >= m_detailList.GetItemCount()) {
    CAppContext::Instance().ShowMessage("请选择操作行！", this);
    return;
  }
  m_detailList.DeleteItem(row);
  m_detailList.SetSelectionMark(-1);
}

std::vector<DetailRow> CLendDlg::ReadDetailRows() {
  std::vector<DetailRow> rows;
  for (int row = 0; row < m_detailList.GetItemCount(); ++row)
    rows.push_back(DetailRow{m_detailList.GetCellTextById(row, "acct_no").GetString(),
                             m_detailList.GetCellTextById(row, "stor_id").GetString(),
                             m_detailList.GetCellTextById(row, "variety_id").GetString(),
                             m_detailList.GetCellTextById(row, "lend_std_amt").GetString()});
  return rows;
}

LendForm CLendDlg::ReadForm() {
  LendForm form;
  form.detailRows = m_detailList.GetItemCount();
  form.contactNo = Text(IDC_LEND_CONTACT_NO);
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

void CLendDlg::FillRequestFromForm(ReqQueryLendTransferDetail& req) {
  req.lend_flag = m_flag.GetCurCode();
  req.lend_no = Text(IDC_LEND_NO);
  req.contact_no = Text(IDC_LEND_CONTACT_NO);
  req.acct_no = req.lend_flag == "1" ? Text(IDC_LEND_OUT_ACCT) : Text(IDC_LEND_IN_ACCT);
  req.in_member_id = Text(IDC_LEND_IN_SEAT);
  req.out_member_id = Text(IDC_LEND_OUT_SEAT);
  req.out_cust_id = Text(IDC_LEND_OUT_CUST_ID);
  req.in_cust_id = Text(IDC_LEND_IN_CUST_ID);
  req.lend_std_amt = 0;
  req.lend_rate = RemoveCommas(Text(IDC_LEND_RATE));
  req.days = std::atoi(Text(IDC_LEND_DAYS).c_str());
  req.due_date = GetDlgDateText(this, IDC_LEND_DUE_DATE);
  req.o_date = GetDlgDateText(this, IDC_LEND_APPLY_DATE);
  req.notional_principal = Text(IDC_LEND_PRINCIPAL);
}

bool CLendDlg::Ask(const std::string& question) {
  return CAppContext::Instance().ShowMessageBox(question, CLanguageMgr::Instance().Tips.tip, this,
                                                MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

void CLendDlg::OnBnClickedOk() {
  if (m_mode != kNew && m_mode != kModify) return;
  CAppContext& context = CAppContext::Instance();
  const FormFault fault = CheckLendForm(ReadForm());
  if (!fault.message.empty()) {
    context.ShowMessage(fault.message, this);
    if (CWnd* focus = GetDlgItem(fault.focusId)) focus->SetFocus();
    return;
  }
  const bool adding = m_mode == kNew;
  ReqQueryLendTransferDetail req;
  req.oper_flag = m_mode;
  req.lend_type = "1";
  req.o_teller_id = context.GetUserId();
  FillRequestFromForm(req);
  const std::vector<DetailRow> rows = ReadDetailRows();
  const DetailList details = BuildDetailList(rows, req.lend_no);
  if (details.count == 0) {
    context.ShowMessage("请至少添加一条明细数据！", this);
    return;
  }
  if (!DetailsAreDistinct(rows)) {
    context.ShowMessage("申报明细中不允许同一客户号且仓库号码和合约品种完全相同，请检查！", this);
    return;
  }
  if (details.total > INT_MAX) {
    context.ShowMessage("标准重量合计超出范围！", this);
    return;
  }
  req.alm_lend_flow_detail = details.list;
  req.lend_std_amt = static_cast<int>(details.total);
  req.variety_id = details.varietyId;
  req.stor_id = details.storId;
  req.count = details.count;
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
                                                        kDisplayOnFailure) != 0)
    return;
  context.ShowMessage("操作成功!", this);
  m_mode = kBrowsing;
  SetButtonState(kBrowsing);
  ClearForm();
  OnBnClickedQuery();
}

void CLendDlg::OnBnClickedDelete() {
  CAppContext& context = CAppContext::Instance();
  const int row = SelectedRow();
  if (row < 0) {
    context.ShowMessage("请选择需要删除的租借流水!", this);
    return;
  }
  if (!Ask("确定删除？")) return;
  m_mode = kDeleting;
  ReqQueryLendTransferDetail req;
  req.oper_flag = 4;
  req.lend_no = Cell(row, "lend_no");
  req.local_lend_no = Cell(row, "local_lend_no");
  req.acct_no = Cell(row, "acct_no");
  m_detailList.DeleteAllItems();
  RspLendFlowDetail rsp;
  if (CTradeHandler::Instance().QueryLendTransferDetail(rsp, req, "删除租借申请单", kDisplayOnFailure) != 0) return;
  m_mode = kBrowsing;
  SetButtonState(kBrowsing);
  ClearForm();
  OnBnClickedQuery();
  context.ShowMessage("删除成功", this);
}

void CLendDlg::OnBnClickedApply() { SendAction(5); }
void CLendDlg::OnBnClickedRevoke() { SendAction(6); }

void CLendDlg::SendAction(int kind) {
  CAppContext& context = CAppContext::Instance();
  const int row = SelectedRow();
  if (row < 0) {
    context.ShowMessage("请选择一租借流水编号！", this);
    return;
  }
  const std::string title = kind == 5 ? "租借划转申请" : "租借划转撤消";
  ReqQueryLendTransferDetail req;
  req.oper_flag = kind;
  req.local_lend_no = Cell(row, "local_lend_no");
  FillRequestFromForm(req);
  req.count = 0;
  const DetailList details = BuildDetailList(ReadDetailRows(), req.lend_no);
  if (details.count == 0) {
    context.ShowMessage("没有明细数据！", this);
    return;
  }
  req.alm_lend_flow_detail = details.list;
  if (!Ask(title)) return;
  RspLendFlowDetail rsp;
  if (CTradeHandler::Instance().QueryLendTransferDetail(rsp, req, title.c_str(), kDisplayOnFailure) != 0) return;
  context.ShowMessage("操作成功!", this);
  OnBnClickedQuery();
  ClearForm();
}
