/*
 * Runs one lend-return editor from prefill to save. OnInitDialog copies the record handed over by
 * SetReturnInfo into the controls, then the mode decides which of two queries run: one for what
 * the lending still allows to be returned, one for the lines already entered under this
 * application. Both queries build their requests from the controls, so the prefill has to come
 * first. The returnable rows feed the upper list and the text of the hint panel, while the detail
 * lines are edited through the inherited editor. OK checks interest and lines, asks for
 * confirmation and sends everything in one request; the dialog closes with IDOK only after that
 * request succeeds.
 */
#include "client/pledge/LendReturnDetailDlg.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "client/business/CodeTableMgr.h"
#include "client/controls/InputLimits.h"
#include "client/business/StorInfoMgr.h"
#include "client/business/VarietyTables.h"
#include "client/controls/LayoutMgr.h"
#include "client/controls/TextDlg.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/pledge/DetailLines.h"
#include "client/pledge/ImpawnLendDetailDlg.h"
#include "client/pledge/PledgeLists.h"
#include "client/pledge/PledgeResource.h"
#include "client/pledge/PledgeRules.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
// One caption of the form: the control it goes to, its key in the language section, and the
// built-in text handed over as the default for that key.
struct FormLabelText {
  int id;
  const char* key;
  const char* text;
};

// QueryReturnable writes cells under these keys by hand, so a key renamed here must be renamed
// there too. The keys are list names only; the answer itself is read by position.
const std::vector<ListColumn>& LendCanReturnColumns() {
  static const std::vector<ListColumn> columns = {{"acct_no", "客户号", kCellPlain},
                                                  {"variety_id", "品种类型", kCellPlain},
                                                  {"lend_std_amt", "租借重量", kCellPlain},
                                                  {"can_cancel_amt", "还须还金重量", kCellPlain}};
  return columns;
}

// The same vector prepares the list and later fills it in QueryDetails, which keeps the columns
// and the table keys in step. Weights here come from c_lend_amt, the field also named in the
// constructor.
const std::vector<ListColumn>& LendReturnDetailColumns() {
  static const std::vector<ListColumn> columns = {{"acct_no", "客户号", kCellPlain},
                                                  {"variety_id", "交割品种", kCellVariety},
                                                  {"stor_id", "仓库名称", kCellStor},
                                                  {"c_lend_amt", "标准重量(克)", kCellPlain}};
  return columns;
}

// Position 2 of a returnable row holds a variety type code, which is shown by its name from the
// b_variety_type table behind a fixed prefix.
std::string VarietyTypeText(const ArrayListMsg& rows, unsigned int row) {
  return "主板品种" + CCodeTableMgr::GetCodeName("b_variety_type", rows.GetStringEx(row, 2));
}
}  // namespace

// Change and delete are routed to handlers inherited from the base editor; this class supplies
// only those for add and OK.
BEGIN_MESSAGE_MAP(CLendReturnDetailDlg, CDetailEditorDlg)
ON_BN_CLICKED(IDC_RETURN_ADD, OnBnClickedAdd)
ON_BN_CLICKED(IDC_RETURN_CHANGE, OnBnClickedChange)
ON_BN_CLICKED(IDC_RETURN_DELETE, OnBnClickedRemove)
ON_BN_CLICKED(IDOK, OnBnClickedOk)
END_MESSAGE_MAP()

CLendReturnDetailDlg::CLendReturnDetailDlg(CWnd* parent)
    : CDetailEditorDlg(IDD_LEND_RETURN_DETAIL, parent, "lend_flag", "c_lend_amt", kDetailLendReturn) {}

// Keeps the pointer, not a copy, so the record must stay alive until OnInitDialog has run. A null
// record is allowed and leaves the form without prefilled values.
void CLendReturnDetailDlg::SetReturnInfo(int mode, const LendReturnFlowInfo* info) {
  m_mode = mode;
  m_info = info;
}

// The flag, state and detail list members are inherited, but they are bound here because the
// control ids belong to this dialog's own template.
void CLendReturnDetailDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_RETURN_FLAG, m_flag);
  DDX_Control(exchange, IDC_RETURN_STAT, m_stat);
  DDX_Control(exchange, IDC_RETURN_INTEREST, m_interest);
  DDX_Control(exchange, IDC_RETURN_RETURNABLE_LIST, m_returnableList);
  DDX_Control(exchange, IDC_RETURN_DETAIL_LIST, m_detailList);
}

void CLendReturnDetailDlg::LoadTexts() {
  CIniSection texts;
  texts.LoadLanguageSection("LendReturnDetail");
  const FormLabelText labels[] = {
      {IDC_RETURN_L_LOCAL_NO, "clocal_lend_no", "本地租借还金申报编号"},
      {IDC_RETURN_L_FLAG, "lend_flag", "申报方"},
      {IDC_RETURN_L_OUT_SEAT, "out_member_id", "收金方席位代码"},
      {IDC_RETURN_L_IN_SEAT, "in_member_id", "还金方席位代码"},
      {IDC_RETURN_L_OUT_CUST, "out_cust_id", "收金方客户代码"},
      {IDC_RETURN_L_IN_CUST, "in_cust", "还金方客户代码"},
      {IDC_RETURN_L_OUT_NAME, "out_cust_name", "收金方客户简称"},
      {IDC_RETURN_L_IN_NAME, "in_cust_name", "还金方客户简称"},
      {IDC_RETURN_L_CHECK_NO, "lend_check_no", "原租借登记单编号"},
      {IDC_RETURN_L_NO, "clend_no", "租借还金申报编号"},
      {IDC_RETURN_L_STAT, "lend_stat", "租借还金单状态"},
      {IDC_RETURN_L_RETURN_CHECK_NO, "c_lend_check_no", "租借还金登记编号"},
      {IDC_RETURN_L_INTEREST, "interest", "租借利息"},
      {IDC_RETURN_G_RETURNABLE, "can_return_detail", "已还明细"},
      {IDC_RETURN_G_DETAIL, "return_detail", "品种明细"},
      {IDC_RETURN_G_INFO, "info", "详细信息"},
  };
  for (const FormLabelText& label : labels) SetDlgItemText(label.id, texts.GetString(label.key, label.text).c_str());
  // Button captions come from the texts shared between windows rather than from this dialog's
  // language section.
  const CustomTexts& custom = CLanguageMgr::Instance().Custom;
  const std::pair<int, const std::string*> buttons[] = {{IDC_RETURN_ADD, &custom.add},
                                                        {IDC_RETURN_CHANGE, &custom.modify},
                                                        {IDC_RETURN_DELETE, &custom.delete_},
                                                        {IDOK, &custom.ok},
                                                        {IDCANCEL, &custom.cancel}};
  for (const auto& button : buttons) SetDlgItemText(button.first, button.second->c_str());
}

void CLendReturnDetailDlg::ApplyColors() {
  // The handle checks let this run before the lists are attached to their windows; it then does
  // nothing for them.
  if (m_returnableList.GetSafeHwnd()) ApplyListStyle(&m_returnableList, 24);
  if (m_detailList.GetSafeHwnd()) ApplyListStyle(&m_detailList, 24);
}

void CLendReturnDetailDlg::InitLayoutRules() {
  if (CMateLayoutMgr* mate = GetMateLayout()) {
    mate->SetLabelWidth(130);
    mate->SetSpacing(15, 2);
  }
  SetMateTopCtrl(IDC_RETURN_L_LOCAL_NO);
  const std::pair<int, int> pairs[] = {
      {IDC_RETURN_L_LOCAL_NO, IDC_RETURN_LOCAL_NO}, {IDC_RETURN_L_FLAG, IDC_RETURN_FLAG},
      {IDC_RETURN_L_OUT_SEAT, IDC_RETURN_OUT_SEAT}, {IDC_RETURN_L_IN_SEAT, IDC_RETURN_IN_SEAT},
      {IDC_RETURN_L_OUT_CUST, IDC_RETURN_OUT_CUST}, {IDC_RETURN_L_IN_CUST, IDC_RETURN_IN_CUST},
      {IDC_RETURN_L_OUT_NAME, IDC_RETURN_OUT_NAME}, {IDC_RETURN_L_IN_NAME, IDC_RETURN_IN_NAME},
      {IDC_RETURN_L_CHECK_NO, IDC_RETURN_CHECK_NO}, {IDC_RETURN_L_NO, IDC_RETURN_NO},
      {IDC_RETURN_L_STAT, IDC_RETURN_STAT},         {IDC_RETURN_L_RETURN_CHECK_NO, IDC_RETURN_RETURN_CHECK_NO},
      {IDC_RETURN_L_INTEREST, IDC_RETURN_INTEREST}};
  for (const auto& pair : pairs) AddMateCtrl(pair.first, pair.second);
}

// The base call comes first because it attaches the member controls, which the list setup, the
// input limit and the code selection below all work on.
BOOL CLendReturnDetailDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  PrepareList(m_returnableList, kLendCanReturnList, LendCanReturnColumns());
  PrepareList(m_detailList, kLendReturnDetailList, LendReturnDetailColumns());
  SetFloatEditLimit8(&m_interest);
  m_hint = CreateHintPanel(this, IDC_RETURN_HINT_PLACE);
  if (m_info) {
    const LendReturnFlowInfo& info = *m_info;
    const std::pair<int, const std::string*> fields[] = {{IDC_RETURN_LOCAL_NO, &info.c_local_lend_no},
                                                         {IDC_RETURN_NO, &info.c_lend_no},
                                                         {IDC_RETURN_CHECK_NO, &info.lend_check_no},
                                                         {IDC_RETURN_INTEREST, &info.interest},
                                                         {IDC_RETURN_IN_CUST, &info.in_cust_id},
                                                         {IDC_RETURN_OUT_CUST, &info.out_cust_id},
                                                         {IDC_RETURN_RETURN_CHECK_NO, &info.c_lend_check_no},
                                                         {IDC_RETURN_IN_NAME, &info.in_cust_name},
                                                         {IDC_RETURN_OUT_NAME, &info.out_cust_name}};
    for (const auto& field : fields) SetDlgItemText(field.first, field.second->c_str());
    m_flag.SelectCode(info.lend_flag);
    m_stat.SelectCode(info.c_lend_stat);
    // The form has no control for this customer number, so it is kept aside for the request sent
    // on OK.
    m_acctNo = info.acct_no;
    const std::string own = CAppContext::Instance().GetMemberId();
    // The record carries only the other party's seat. With flag 1 this member is the lender and
    // receives the gold, so its own seat is the out seat and the other one the in seat; flag 2
    // swaps them. Another flag leaves both seats unfilled.
    if (info.lend_flag == "1") {
      SetDlgItemText(IDC_RETURN_IN_SEAT, info.op_member_id.c_str());
      SetDlgItemText(IDC_RETURN_OUT_SEAT, own.c_str());
    } else if (info.lend_flag == "2") {
      SetDlgItemText(IDC_RETURN_IN_SEAT, own.c_str());
      SetDlgItemText(IDC_RETURN_OUT_SEAT, info.op_member_id.c_str());
    }
  }
  // Viewing locks the editing buttons, OK and the interest but still loads both lists. A new
  // application has no stored lines yet, so it loads only the returnable weights and hides the
  // registration number it cannot have. A change needs both queries.
  if (m_mode == kView) {
    for (int id : {IDC_RETURN_ADD, IDC_RETURN_CHANGE, IDC_RETURN_DELETE, IDOK})
      if (CWnd* button = GetDlgItem(id)) button->EnableWindow(FALSE);
    m_interest.SendMessage(EM_SETREADONLY, TRUE, 0);
    QueryReturnable();
    QueryDetails();
  } else if (m_mode == kNew) {
    for (int id : {IDC_RETURN_RETURN_CHECK_NO, IDC_RETURN_L_RETURN_CHECK_NO})
      if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
    QueryReturnable();
  } else if (m_mode == kChange) {
    QueryReturnable();
    QueryDetails();
  }
  InitAutoLayout();
  return TRUE;
}

// Asks with operation 9 for the weights of the original lending, identified by its registration
// number. The flag, the parties and that number are read from the form, so calling this before the
// prefill would send nothing.
void CLendReturnDetailDlg::QueryReturnable() {
  m_returnableList.DeleteAllItems();
  ReqReturnLend req;
  req.oper_flag = 9;
  req.lend_flag = m_flag.GetCurCode();
  req.in_cust_id = Text(IDC_RETURN_IN_CUST);
  req.out_cust_id = Text(IDC_RETURN_OUT_CUST);
  req.lend_check_no = Text(IDC_RETURN_CHECK_NO);
  // The own customer number is the same in every request of the folder.
  req.acct_no = OwnCustomerNumber();
  req.count = 0;
  req.c_lend_amt = 0;
  if (req.lend_check_no.empty()) return;
  // Emptied before the request so that a failed query leaves no rows of an earlier answer; the
  // hint refresh at the end then works on an empty set.
  m_returnable = ArrayListMsg();
  RspReturnLend rsp;
  if (CTradeHandler::Instance().ReturnLend(rsp, req, "查询租借还金可撤销的品种明细", kShowFailures) == 0) {
    m_returnable = rsp.alm_lend_flow_detail_can_cancel;
    // Each row goes to the top, so the list shows the answer reversed.
    for (unsigned int row = 0; row < m_returnable.size(); ++row) {
      const int item = m_returnableList.InsertItem(0, "");
      if (item < 0) continue;
      m_returnableList.SetItemText(item, "acct_no", m_returnable.GetStringEx(row, 0).c_str());
      m_returnableList.SetItemText(item, "variety_id", VarietyTypeText(m_returnable, row).c_str());
      m_returnableList.SetItemText(item, "lend_std_amt", m_returnable.GetStringEx(row, 3).c_str());
      m_returnableList.SetItemText(item, "can_cancel_amt", m_returnable.GetStringEx(row, 6).c_str());
    }
  }
  RefreshHint();
}

// Builds one paragraph per row from fixed positions: 3 lent, 5 already returned, 4 frozen, 10 and
// 11 status changes applied for and done, 13 goods return applied for, 6 still to return. For
// example, 1000 at position 3, 400 at 5 and 600 at 6 read as 1000 lent, 400 moved and 600
// outstanding; the figures are quoted, not calculated.
std::string CLendReturnDetailDlg::ReturnableHint(const ArrayListMsg& rows, const std::string& lendFlag) {
  if (rows.size() == 0) return std::string();
  // The wording follows the declaring side: flag 1 speaks of lending out and receiving, flag 2 of
  // borrowing and giving back. Other codes leave these words out.
  const char* lent = lendFlag == "1" ? "借出" : lendFlag == "2" ? "借入" : "";
  const char* moved = lendFlag == "1" ? "收金" : lendFlag == "2" ? "还金" : "";
  std::string text = "提示：\n";
  for (unsigned int row = 0; row < rows.size(); ++row) {
    auto at = [&](unsigned int position) { return rows.GetStringEx(row, position); };
    const std::string type = CCodeTableMgr::GetCodeName("b_variety_type", at(2));
    text += std::string("    对于主板品种") + type + ", 租借" + lent + "重量为" + at(3) + ", 已" + moved + "重量为" +
            at(5) + ", 租借" + moved + "冻结为" + at(4) + "\n\t    已申请状态变更重量为" + at(10) + ", 已变更重量为" +
            at(11) + ", 已申请退货重量为" + at(13) + ", 还须" + moved + "重量为" + at(6) + "\n";
  }
  // Drops the line break after the last row. The early return for no rows guarantees there is one
  // to drop.
  text.pop_back();
  return text;
}

void CLendReturnDetailDlg::RefreshHint() {
  // The panel may be missing or have no window yet, in which case the text is skipped.
  if (m_hint && m_hint->GetSafeHwnd()) m_hint->SetText(ReturnableHint(m_returnable, m_flag.GetCurCode()).c_str());
}

// Operation 1 fetches the stored lines by the local application number. Without that number the
// list is just cleared and no request goes out; after a failed request the list and m_details both
// stay empty.
void CLendReturnDetailDlg::QueryDetails() {
  m_detailList.DeleteAllItems();
  ReqReturnLend req;
  req.oper_flag = 1;
  req.c_local_lend_no = Text(IDC_RETURN_LOCAL_NO);
  req.count = 0;
  req.c_lend_amt = 0;
  if (req.c_local_lend_no.empty()) return;
  m_details = HashtableMsg();
  RspReturnLend rsp;
  if (CTradeHandler::Instance().ReturnLend(rsp, req, "查询租借还金已撤销的品种明细", kShowFailures) != 0) return;
  m_details = rsp.htm_lend_flow_detail_cancel;
  FillListFromTable(m_detailList, m_details, LendReturnDetailColumns());
}

// ---- detail lines ----

void CLendReturnDetailDlg::OnBnClickedAdd() { Lines().Add(this); }

// ---- save ----

void CLendReturnDetailDlg::OnBnClickedOk() {
  // A viewed application has nothing to save, so OK merely closes the dialog.
  if (m_mode != kNew && m_mode != kChange) {
    CBaseDialog::OnOK();
    return;
  }
  CAppContext& context = CAppContext::Instance();
  const std::string title = m_mode == kNew ? "租借还金申请" : "租借还金修改";
  const std::string interest = Text(IDC_RETURN_INTEREST);
  if (interest.empty()) {
    context.ShowMessage("请输入租借利息！", this);
    m_interest.SetFocus();
    return;
  }
  // Compares with a small tolerance instead of exact zero: "0.00" and "0.0000001" are refused,
  // "0.01" passes. Text that does not start with a number is read by atof as 0 and is refused as
  // well.
  if (std::fabs(std::atof(interest.c_str())) < 1e-6) {
    context.ShowMessage("租借利息不能为0！", this);
    m_interest.SetFocus();
    return;
  }
  const std::vector<DetailRow> rows = Lines().Rows();
  const DetailList details = BuildDetailList(rows, Text(IDC_RETURN_NO));
  // The two texts cover an application without lines and lines repeating the same customer,
  // warehouse and variety. A null result means the lines are accepted.
  if (const char* refusal = RefusedDetails(rows, details, "请填写租借还金明细",
                                           "申报明细中不允许同一客户号且仓库号码和合约品种完全相同，请检查！")) {
    context.ShowMessage(refusal, this);
    return;
  }
  ReqReturnLend req;
  // The mode doubles as the operation code, 2 for new and 3 for change, so the enumerator values
  // must not be renumbered.
  req.oper_flag = m_mode;
  req.alm_lend_flow_detail_cancel = details.list;
  req.c_lend_amt = static_cast<int>(details.total);
  req.count = details.count;
  req.stor_id = details.storId;
  req.variety_id = details.varietyId;
  req.acct_no = m_acctNo;
  req.lend_flag = m_flag.GetCurCode();
  req.lend_type = "1";
  req.c_lend_stat = m_stat.GetCurCode();
  req.lend_check_no = Text(IDC_RETURN_CHECK_NO);
  req.in_cust_id = Text(IDC_RETURN_IN_CUST);
  req.out_cust_id = Text(IDC_RETURN_OUT_CUST);
  req.in_member_id = Text(IDC_RETURN_IN_SEAT);
  req.out_member_id = Text(IDC_RETURN_OUT_SEAT);
  req.c_lend_no = Text(IDC_RETURN_NO);
  req.interest = interest;
  // A new application is sent without a local number; a change has to name the record it replaces.
  if (m_mode == kChange) req.c_local_lend_no = Text(IDC_RETURN_LOCAL_NO);
  if (context.ShowMessageBox("是否执行" + title + "？", CLanguageMgr::Instance().Tips.tip, this,
                             MB_YESNO | MB_ICONINFORMATION) != IDYES)
    return;
  RspReturnLend rsp;
  // On failure the dialog stays open with the input intact, so the user can correct it and press
  // OK again.
  if (CTradeHandler::Instance().ReturnLend(rsp, req, title.c_str(), kShowFailures) != 0) return;
  context.ShowMessage("操作执行成功！", this);
  // The IDOK result is what tells the calling window to reload its lists.
  CBaseDialog::OnOK();
}
