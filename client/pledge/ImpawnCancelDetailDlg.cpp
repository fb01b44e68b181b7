/*
 * Edits one pledge cancellation in a modal dialog. The caller's row is spread over the header
 * controls when the dialog opens, and the later requests read their keys back from those controls,
 * so the controls must be filled before a query runs. Loading the cancellable amounts, loading
 * existing lines and saving all use the same CancelImpawn call and differ in oper_flag. The detail
 * lines stay in the list until the OK handler collects, checks and sends them. A failed save
 * leaves the dialog open with its lines; a successful one ends it with IDOK.
 */
#include "client/pledge/ImpawnCancelDetailDlg.h"

#include <cstdio>

#include "client/business/CodeTableMgr.h"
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
// One table serves both to set up the list and to fill it from an answer, so a changed key or
// order takes effect in both places. The amount key c_impawn_amt is also passed to the base editor
// by the constructor and has to stay the same there.
const std::vector<ListColumn>& ImpawnCancelDetailColumns() {
  static const std::vector<ListColumn> columns = {{"acct_no", "客户号", kCellPlain},
                                                  {"variety_id", "交割品种", kCellVariety},
                                                  {"stor_id", "仓库名称", kCellStor},
                                                  {"c_impawn_amt", "标准重量(克)", kCellPlain}};
  return columns;
}
}  // namespace

// Change and Remove go to inherited handlers; Add and OK are supplied by this class. Mapping IDOK
// here keeps the Enter key and the button from closing the dialog before the lines are checked and
// saved.
BEGIN_MESSAGE_MAP(CImpawnCancelDetailDlg, CDetailEditorDlg)
ON_BN_CLICKED(IDC_CDETAIL_ADD, OnBnClickedAdd)
ON_BN_CLICKED(IDC_CDETAIL_CHANGE, OnBnClickedChange)
ON_BN_CLICKED(IDC_CDETAIL_REMOVE, OnBnClickedRemove)
ON_BN_CLICKED(IDOK, OnBnClickedOk)
END_MESSAGE_MAP()

CImpawnCancelDetailDlg::CImpawnCancelDetailDlg(CWnd* parent)
    : CDetailEditorDlg(IDD_IMPAWN_CANCEL_DETAIL, parent, "impawn_flag", "c_impawn_amt", kDetailImpawnCancel) {}

// Keeps the pointer and copies nothing, so the row must outlive DoModal. A null row is accepted
// and leaves the header unfilled.
void CImpawnCancelDetailDlg::SetCancelInfo(const std::string&, int mode, ImpawnCancelRow* row) {
  m_mode = mode;
  m_row = row;
}

// Binds inherited members. The remaining header fields have no member variable and are reached by
// control id, both when they are filled and when a request is built.
void CImpawnCancelDetailDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_CDETAIL_FLAG, m_flag);
  DDX_Control(exchange, IDC_CDETAIL_STAT, m_stat);
  DDX_Control(exchange, IDC_CDETAIL_LIST, m_detailList);
}

void CImpawnCancelDetailDlg::LoadTexts() {
  CIniSection texts;
  texts.LoadLanguageSection("ImpawnCancelDetail");
  struct Label {
    int id;
    const char* key;
    const char* text;
  };
  static const Label labels[] = {
      {IDC_CDETAIL_L_LOCAL_NO, "local_impawn_no", "本地质押注销申报编号"},
      {IDC_CDETAIL_L_FLAG, "impawn_flag", "申报方"},
      {IDC_CDETAIL_L_IMPAWN_NO, "impawn_no", "原质押申报编号"},
      {IDC_CDETAIL_L_CHECK_NO, "impawn_check_no", "原质押登记单编号"},
      {IDC_CDETAIL_L_NO, "cimpawn_no", "质押注销申报编号"},
      {IDC_CDETAIL_L_STAT, "impawn_stat", "质押注销单状态"},
      {IDC_CDETAIL_L_IN_SEAT, "in_member_id", "质权方席位代码"},
      {IDC_CDETAIL_L_OUT_SEAT, "out_member_id", "出质方席位代码"},
      {IDC_CDETAIL_L_IN_CUST_ID, "in_cust_code", "质权方客户代码"},
      {IDC_CDETAIL_L_OUT_CUST_ID, "out_cust_code", "出质方客户代码"},
      {IDC_CDETAIL_L_IN_ACCT, "out_cust_id", "质权方客户号"},
      {IDC_CDETAIL_L_OUT_ACCT, "in_cust_id", "出质方客户号"},
      {IDC_CDETAIL_L_IN_NAME, "in_cust_name", "质权方客户名称"},
      {IDC_CDETAIL_L_OUT_NAME, "out_cust_name", "出质方客户名称"},
      {IDC_CDETAIL_G_LIST, "cancel_info", "注销明细"},
  };
  for (const Label& label : labels) SetDlgItemText(label.id, texts.GetString(label.key, label.text).c_str());
  const CustomTexts& custom = CLanguageMgr::Instance().Custom;
  const std::pair<int, const std::string*> buttons[] = {{IDC_CDETAIL_ADD, &custom.add},
                                                        {IDC_CDETAIL_CHANGE, &custom.modify},
                                                        {IDC_CDETAIL_REMOVE, &custom.delete_},
                                                        {IDOK, &custom.ok},
                                                        {IDCANCEL, &custom.cancel}};
  for (const auto& button : buttons) SetDlgItemText(button.first, button.second->c_str());
}

// Ties each label to its field. A field added to the template needs an entry here as well as a
// label text in LoadTexts. Without a mate layout the widths and spacing are skipped, but the pairs
// are still registered.
void CImpawnCancelDetailDlg::InitLayoutRules() {
  if (CMateLayoutMgr* mate = GetMateLayout()) {
    mate->SetLabelWidth(130);
    mate->SetSpacing(20, 3);
  }
  SetMateTopCtrl(IDC_CDETAIL_L_LOCAL_NO);
  const std::pair<int, int> pairs[] = {{IDC_CDETAIL_L_LOCAL_NO, IDC_CDETAIL_LOCAL_NO},
                                       {IDC_CDETAIL_L_FLAG, IDC_CDETAIL_FLAG},
                                       {IDC_CDETAIL_L_NO, IDC_CDETAIL_NO},
                                       {IDC_CDETAIL_L_IMPAWN_NO, IDC_CDETAIL_IMPAWN_NO},
                                       {IDC_CDETAIL_L_CHECK_NO, IDC_CDETAIL_CHECK_NO},
                                       {IDC_CDETAIL_L_STAT, IDC_CDETAIL_STAT},
                                       {IDC_CDETAIL_L_IN_SEAT, IDC_CDETAIL_IN_SEAT},
                                       {IDC_CDETAIL_L_OUT_SEAT, IDC_CDETAIL_OUT_SEAT},
                                       {IDC_CDETAIL_L_IN_CUST_ID, IDC_CDETAIL_IN_CUST_ID},
                                       {IDC_CDETAIL_L_OUT_CUST_ID, IDC_CDETAIL_OUT_CUST_ID},
                                       {IDC_CDETAIL_L_IN_ACCT, IDC_CDETAIL_IN_ACCT},
                                       {IDC_CDETAIL_L_OUT_ACCT, IDC_CDETAIL_OUT_ACCT},
                                       {IDC_CDETAIL_L_IN_NAME, IDC_CDETAIL_IN_NAME},
                                       {IDC_CDETAIL_L_OUT_NAME, IDC_CDETAIL_OUT_NAME}};
  for (const auto& pair : pairs) AddMateCtrl(pair.first, pair.second);
}

// The order matters: the list needs its columns and the hint panel must exist before the queries
// deliver into them, and the queries take their keys from the header controls filled in between.
BOOL CImpawnCancelDetailDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  PrepareList(m_detailList, kImpawnCancelDetailList, ImpawnCancelDetailColumns());
  m_hint = CreateHintPanel(this, IDC_CDETAIL_HINT_PLACE);
  if (m_row) {
    ImpawnCancelRow& row = *m_row;
    const std::pair<int, const std::string*> fields[] = {{IDC_CDETAIL_LOCAL_NO, &row.c_local_impawn_no},
                                                         {IDC_CDETAIL_IMPAWN_NO, &row.impawn_no},
                                                         {IDC_CDETAIL_NO, &row.c_impawn_no},
                                                         {IDC_CDETAIL_CHECK_NO, &row.impawn_check_no},
                                                         {IDC_CDETAIL_OUT_CUST_ID, &row.out_cust_id},
                                                         {IDC_CDETAIL_IN_CUST_ID, &row.in_cust_id}};
    for (const auto& field : fields) SetDlgItemText(field.first, field.second->c_str());
    m_flag.SelectCode(row.impawn_flag);
    m_stat.SelectCode(row.c_impawn_stat);
    CAppContext& context = CAppContext::Instance();
    // The flag tells which side is the own one. With "2" it is the pledgee: own seat and account
    // go to the in fields, op_member_id to the out seat. With "1" the sides swap, so an
    // op_member_id of 0021 appears as the pledgee's seat. The other side's account stays blank.
    // Another flag fills neither seats nor accounts and leaves the names as the row brought them.
    if (row.impawn_flag == "2") {
      SetDlgItemText(IDC_CDETAIL_IN_SEAT, context.GetMemberId().c_str());
      SetDlgItemText(IDC_CDETAIL_OUT_SEAT, row.op_member_id.c_str());
      SetDlgItemText(IDC_CDETAIL_IN_ACCT, row.acct_no.c_str());
      row.in_cust_name = context.GetCustAbbr();
      row.out_cust_name = context.GetCustAbbrOf(row.out_cust_id);
    } else if (row.impawn_flag == "1") {
      SetDlgItemText(IDC_CDETAIL_IN_SEAT, row.op_member_id.c_str());
      SetDlgItemText(IDC_CDETAIL_OUT_SEAT, context.GetMemberId().c_str());
      SetDlgItemText(IDC_CDETAIL_OUT_ACCT, row.acct_no.c_str());
      row.in_cust_name = context.GetCustAbbrOf(row.in_cust_id);
      row.out_cust_name = context.GetCustAbbr();
    }
    m_acctNo = row.acct_no;
    SetDlgItemText(IDC_CDETAIL_IN_NAME, row.in_cust_name.c_str());
    SetDlgItemText(IDC_CDETAIL_OUT_NAME, row.out_cust_name.c_str());
  }
  InitAutoLayout();
  QueryCancelableDetails();
  // A new application starts with an empty list; only a change has saved lines to load.
  if (m_mode == kChange) QueryCancelDetails();
  return TRUE;
}

// Builds a heading and one line per matching row from fixed positions of the answer: 0 customer
// code, 2 variety, 3 pledged, 4 frozen, 5 already cancelled, 6 still cancellable. The weights are
// shown as received, nothing is calculated. Three rows of which two carry the pledgee's code give
// the heading and two lines.
std::string CImpawnCancelDetailDlg::CancelHint(const ArrayListMsg& rows, const std::string& pledgeeCustId) {
  if (rows.size() == 0) return std::string();
  std::string text = "提示：\n";
  for (unsigned int row = 0; row < rows.size(); ++row) {
    auto at = [&](unsigned int position) { return rows.GetStringEx(row, position); };
    if (at(0) != pledgeeCustId) continue;
    text += "   对于主板品种" + CVarietyMgr::GetVarietyName(at(2)) + ", 质押申报重量为" + at(3) + ", 已注销重量为" +
            at(5) + ", 质押注销冻结为" + at(4) + ", 可注销重量为" + at(6) + "\n";
  }
  // Removes the last line break. The text cannot be empty here: if no row matched, it ends with
  // the heading's own break and the heading alone is returned.
  text.pop_back();
  return text;
}

// Asks with oper_flag 8 what can still be cancelled of the registration and shows it in the hint.
// Without a registration number it returns early and leaves the hint untouched. The old rows are
// dropped before the call, so a failed query clears the hint instead of leaving outdated weights.
void CImpawnCancelDetailDlg::QueryCancelableDetails() {
  ReqCancelImpawn req;
  req.oper_flag = 8;
  req.impawn_flag = m_flag.GetCurCode();
  req.impawn_check_no = Text(IDC_CDETAIL_CHECK_NO);
  req.out_cust_id = Text(IDC_CDETAIL_OUT_CUST_ID);
  req.in_cust_id = Text(IDC_CDETAIL_IN_CUST_ID);
  req.acct_no = m_acctNo;
  req.count = 0;
  req.c_impawn_amt = 0;
  if (req.impawn_check_no.empty()) return;
  m_cancelable = ArrayListMsg();
  RspCancelImpawn rsp;
  if (CTradeHandler::Instance().CancelImpawn(rsp, req, "查询质押注销还金可申请明细", kShowFailures) == 0)
    m_cancelable = rsp.alm_impawn_flow_detail_can_cancel;
  if (m_hint && m_hint->GetSafeHwnd()) m_hint->SetText(CancelHint(m_cancelable, Text(IDC_CDETAIL_IN_CUST_ID)).c_str());
}

// Loads the saved lines of an application with oper_flag 1, keyed by its local number alone. If
// the call fails the list stays empty, because it is cleared beforehand.
void CImpawnCancelDetailDlg::QueryCancelDetails() {
  ReqCancelImpawn req;
  req.oper_flag = 1;
  req.c_local_impawn_no = Text(IDC_CDETAIL_LOCAL_NO);
  req.count = 0;
  req.c_impawn_amt = 0;
  if (req.c_local_impawn_no.empty()) return;
  m_detailList.DeleteAllItems();
  RspCancelImpawn rsp;
  if (CTradeHandler::Instance().CancelImpawn(rsp, req, "查询质押撤销可修改明细", kShowFailures) == 0)
    FillListFromTable(m_detailList, rsp.htm_impawn_flow_detail_cancel, ImpawnCancelDetailColumns());
}

// ---- detail lines ----

void CImpawnCancelDetailDlg::OnBnClickedAdd() {
  // A new line is preset with the account of the pledge only; the user supplies the rest.
  ImpawnLendDetailInfo preset;
  preset.acct_no = m_acctNo;
  Lines().Add(this, preset);
}

// ---- save ----

void CImpawnCancelDetailDlg::OnBnClickedOk() {
  CAppContext& context = CAppContext::Instance();
  const std::string title = m_mode == kChange ? "质押注销修改" : "质押注销申请";
  const std::vector<DetailRow> rows = Lines().Rows();
  const DetailList details = BuildDetailList(rows, Text(IDC_CDETAIL_NO));
  // A null result means the lines may be sent; otherwise it is the text to show. An empty list and
  // two lines with the same customer number and variety are refused, before the user is asked to
  // confirm.
  if (const char* refusal = RefusedDetails(rows, details, "请至少添加一条明细数据！",
                                           "申报明细中不允许同一客户号和合约品种完全相同，请检查！")) {
    context.ShowMessage(refusal, this);
    return;
  }
  ReqCancelImpawn req;
  req.oper_flag = m_mode == kChange ? 3 : 2;
  req.alm_impawn_flow_detail_cancel = details.list;
  // Amount, count and variety come from the same BuildDetailList result as the lines, so they must
  // not be taken from elsewhere.
  req.c_impawn_amt = static_cast<int>(details.total);
  req.count = details.count;
  req.variety_id = details.varietyId;
  req.impawn_flag = m_flag.GetCurCode();
  req.c_impawn_stat = m_stat.GetCurCode();
  req.in_member_id = Text(IDC_CDETAIL_IN_SEAT);
  req.out_member_id = Text(IDC_CDETAIL_OUT_SEAT);
  req.in_cust_id = Text(IDC_CDETAIL_IN_CUST_ID);
  req.out_cust_id = Text(IDC_CDETAIL_OUT_CUST_ID);
  req.acct_no = m_acctNo;
  req.impawn_check_no = Text(IDC_CDETAIL_CHECK_NO);
  req.c_local_impawn_no = Text(IDC_CDETAIL_LOCAL_NO);
  req.c_impawn_no = Text(IDC_CDETAIL_IMPAWN_NO);
  if (context.ShowMessageBox("是否执行" + title + "？", CLanguageMgr::Instance().Tips.tip, this,
                             MB_YESNO | MB_ICONINFORMATION) != IDYES)
    return;
  RspCancelImpawn rsp;
  // Returning here keeps the editor open, so the user can correct the lines and press OK again.
  if (CTradeHandler::Instance().CancelImpawn(rsp, req, title.c_str(), kShowFailures) != 0) return;
  context.ShowMessage("操作执行成功！", this);
  // Ends the dialog with IDOK, on which the calling window repeats its query.
  CBaseDialog::OnOK();
}
