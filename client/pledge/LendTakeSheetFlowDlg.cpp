/*
 * Lists the lendings from which metal can be taken, with their varieties and take sheets, and
 * starts the application, revocation, printing and password reset. Selecting a lending drives the
 * other two lists: its LVN_ITEMCHANGED handler queries the sheets by registration number and the
 * varieties by the lend numbers. No records are kept besides the lists, so the actions read their
 * request fields back from the cells of the chosen rows. An application needs a marked lending and
 * selected detail rows of one variety before the editor opens.
 */
#include "client/pledge/LendTakeSheetFlowDlg.h"

#include <cstdlib>

#include "client/business/CodeTableMgr.h"
#include "client/business/DateControls.h"
#include "client/business/VarietyTables.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/LanguageMgr.h"
#include "client/messages/MsgFund.h"
#include "client/messages/MsgLend.h"
#include "client/pledge/LendTakeDetailDlg.h"
#include "client/pledge/PledgeLists.h"
#include "client/pledge/PledgeResource.h"
#include "client/queries/ReportPreview.h"
#include "client/services/ResetTakeGoodPswDlg.h"
#include "client/trade/CommHandler.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
// The keys do more than name columns: OnLendFlowChanged and OnApply read cells by them to build
// requests. Dropping or renaming one breaks those requests as well as the display.
const std::vector<ListColumn>& LendColumns() {
  static const std::vector<ListColumn> columns = {{"lend_check_no", "租借登记编号", kCellPlain},
                                                  {"local_lend_no", "本地租借申报编号", kCellPlain},
                                                  {"lend_no", "租借申报编号", kCellPlain},
                                                  {"in_cust_id", "借入方客户代码", kCellPlain},
                                                  {"out_cust_id", "借出方客户代码", kCellPlain}};
  return columns;
}
const std::vector<ListColumn>& LendTakeDetailColumns() {
  static const std::vector<ListColumn> columns = {{"variety_id", "品种", kCellVariety},
                                                  {"lend_std_amt", "租借重量(克)", kCellPlain}};
  return columns;
}
// The stat column is bound to the code table b_sheet_stat; OnTakeSheetChanged and AppliedSheet
// look its cell text up in the same table, so the two names must stay equal.
const std::vector<ListColumn>& SheetColumns() {
  static const std::vector<ListColumn> columns = {{"local_sheet_no", "本地提货单号", kCellPlain},
                                                  {"sheet_no", "提货单号", kCellPlain},
                                                  {"stat", "状态", kCellCode, "b_sheet_stat"},
                                                  {"lend_check_no", "租借登记编号", kCellPlain},
                                                  {"take_man", "提货人", kCellPlain}};
  return columns;
}
}  // namespace

BEGIN_MESSAGE_MAP(CLendTakeSheetFlowDlg, CHostedDialog)
ON_BN_CLICKED(IDC_LTS_QUERY, OnQuery)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_LTS_LEND_LIST, OnLendFlowChanged)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_LTS_SHEET_LIST, OnTakeSheetChanged)
ON_BN_CLICKED(IDC_LTS_APPLY, OnApply)
ON_BN_CLICKED(IDC_LTS_REVOKE, OnRevoke)
ON_BN_CLICKED(IDC_LTS_PRINT, OnPrint)
ON_BN_CLICKED(IDC_LTS_RESET_PWD, OnResetPassword)
END_MESSAGE_MAP()

CLendTakeSheetFlowDlg::CLendTakeSheetFlowDlg(CWnd* parent, bool hosted)
    : CHostedDialog(IDD_LEND_TAKE_SHEETS, parent, hosted) {
  StyleLists({&m_lendList, &m_detailList, &m_sheetList});
}

void CLendTakeSheetFlowDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_LTS_LEND_LIST, m_lendList);
  DDX_Control(exchange, IDC_LTS_DETAIL_LIST, m_detailList);
  DDX_Control(exchange, IDC_LTS_SHEET_LIST, m_sheetList);
}

void CLendTakeSheetFlowDlg::LoadTexts() {
  CLanguageMgr& language = CLanguageMgr::Instance();
  const std::string& caption = language.Menu.LendTakeApplication;
  // A language without this menu text falls back to the built-in title.
  SetWindowText(caption.empty() ? "租借提货申请" : caption.c_str());
  SetSectionTexts(this, "LendTakeSheet",
                  {{IDC_LTS_L_BEGIN, "start_date", "申报起始日期", false},
                   {IDC_LTS_L_END, "end_date", "申报结束日期", false},
                   {IDC_LTS_G_LENDS, "take_can_flow", "可提货租借流水及明细", false},
                   {IDC_LTS_G_SHEETS, "take_in_flow", "提货流水", false},
                   {IDC_LTS_PRINT, "print", "提货单打印", false},
                   {IDC_LTS_APPLY, "apply", "申请提货", false},
                   {IDC_LTS_REVOKE, "return", "撤销申请", false},
                   {IDC_LTS_RESET_PWD, "modify_pwd", "提货密码重置", false}});
  SetDlgItemText(IDCANCEL, language.Custom.close.c_str());
  SetDlgItemText(IDC_LTS_QUERY, language.Custom.query.c_str());
}

BOOL CLendTakeSheetFlowDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  PrepareList(m_lendList, kLendTakeCanFlowList, LendColumns());
  PrepareList(m_detailList, kLendTakeDetailList, LendTakeDetailColumns());
  PrepareList(m_sheetList, kLendTakeInFlowList, SheetColumns());
  m_detailList.ModifyStyle(0, LVS_SINGLESEL);
  // Stays disabled until OnTakeSheetChanged sees a sheet in a state that can be revoked.
  if (CWnd* revoke = GetDlgItem(IDC_LTS_REVOKE)) revoke->EnableWindow(FALSE);
  // The take sheets are dated by the exchange's day.
  for (int id : {IDC_LTS_BEGIN, IDC_LTS_END}) SetDlgDateToExchDay(this, id);
  return TRUE;
}

// The order matters. QueryLendFlows selects the first lending, whose handler loads the sheets of
// that lending alone; the second call then replaces them with the result for no particular
// lending, while the details of the first lending remain.
void CLendTakeSheetFlowDlg::OnQuery() {
  QueryLendFlows();
  QueryTakeSheets("");
  // The sheet for which the button was enabled is no longer in the list, so the button must not
  // stay enabled for it.
  if (CWnd* revoke = GetDlgItem(IDC_LTS_REVOKE)) revoke->EnableWindow(FALSE);
}

void CLendTakeSheetFlowDlg::QueryLendFlows() {
  ReqQueryReturnableLends req;
  req.oper_flag = 2;
  req.start_date = GetDlgDateText(this, IDC_LTS_BEGIN);
  req.end_date = GetDlgDateText(this, IDC_LTS_END);
  // The dates are compared as text, which matches calendar order only while they come in a
  // fixed-width, year-first form. Equal dates pass and give a range of one day.
  if (req.start_date > req.end_date) {
    CAppContext::Instance().ShowMessage("查询起始日期不能小于开始日期!", this);
    if (CWnd* picker = GetDlgItem(IDC_LTS_BEGIN)) picker->SetFocus();
    return;
  }
  // Cleared after the date check but before the request: a refused range keeps the rows on screen,
  // while a failed request leaves none of the earlier ones to act on.
  for (CMulLanListCtl* list : {&m_lendList, &m_detailList, &m_sheetList}) list->DeleteAllItems();
  RspLendFlowDetail rsp;
  if (CTradeHandler::Instance().QueryReturnableLends(rsp, req, "查询可租借提货流水信息", kShowFailures) != 0) return;
  FillListFromTable(m_lendList, rsp.htm_lend_flow_detail, LendColumns());
  if (m_lendList.GetItemCount() > 0) {
    // Setting the state raises LVN_ITEMCHANGED, so OnLendFlowChanged loads the sheets and details
    // of the first row as if the user had clicked it. An empty result selects nothing and starts
    // no further query.
    m_lendList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_lendList.SetSelectionMark(0);
  }
}

void CLendTakeSheetFlowDlg::OnLendFlowChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  // LVN_ITEMCHANGED also reports lost selection and focus changes; without this filter one click
  // could send both queries several times.
  if (!NewlySelected(header)) return;
  const int row = reinterpret_cast<const NMLISTVIEW*>(header)->iItem;
  m_lendList.SetSelectionMark(row);
  QueryTakeSheets(CellText(m_lendList, row, "lend_check_no"));
  QueryLendDetails(CellText(m_lendList, row, "local_lend_no"), CellText(m_lendList, row, "lend_no"));
}

void CLendTakeSheetFlowDlg::QueryTakeSheets(const std::string& lendCheckNo) {
  m_sheetList.DeleteAllItems();
  ReqApplyTakeDelivery req;
  // The same request type and handler call serve three operations, told apart by this flag: 1
  // queries here, 2 applies in the editor and 3 revokes in OnRevoke.
  req.oper_flag = 1;
  req.acct_no = CCommHandler::Instance().GetHeaderUserId();
  // An empty number, as passed by OnQuery, is sent as "any" to ask without naming a lending.
  req.lend_check_no = lendCheckNo.empty() ? "any" : lendCheckNo;
  RspApplyTakeDelivery rsp;
  if (CTradeHandler::Instance().QueryLendTakeFlow(rsp, req, "查询租借提货流水", kShowFailures) == 0)
    FillListFromTable(m_sheetList, rsp.htm_take_sheet_detail, SheetColumns());
}

// The answer has the same type as that of QueryLendFlows but is shown through the detail columns,
// one variety and weight per row. The list is emptied first, so a failure leaves it blank.
void CLendTakeSheetFlowDlg::QueryLendDetails(const std::string& localLendNo, const std::string& lendNo) {
  m_detailList.DeleteAllItems();
  ReqQueryLendTransferDetail req;
  req.oper_flag = 10;
  req.local_lend_no = localLendNo;
  req.lend_no = lendNo;
  req.count = 0;
  req.lend_std_amt = 0;
  req.days = 0;
  RspLendFlowDetail rsp;
  if (CTradeHandler::Instance().QueryLendTransferDetail(rsp, req, "查询可租借提货流水品种信息", kShowFailures) == 0)
    FillListFromTable(m_detailList, rsp.htm_lend_flow_detail, LendTakeDetailColumns());
}

void CLendTakeSheetFlowDlg::OnTakeSheetChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (!NewlySelected(header)) return;
  const int row = reinterpret_cast<const NMLISTVIEW*>(header)->iItem;
  m_sheetList.SetSelectionMark(row);
  // State code "1" is the one that permits revoking; AppliedSheet demands the same code for
  // printing and password reset.
  const bool applied = CCodeTableMgr::FindCodeName("b_sheet_stat", CellText(m_sheetList, row, "stat")) == "1";
  if (CWnd* revoke = GetDlgItem(IDC_LTS_REVOKE)) revoke->EnableWindow(applied);
}

// The first non-blank variety among the selected rows becomes the reference. Blank cells before it
// are skipped, but a blank after it counts as a difference: blank, A, A gives true and A, blank
// gives false. No selection, or blanks alone, gives false.
bool CLendTakeSheetFlowDlg::IsSingleVariety() {
  std::string reference;
  bool any = false;
  for (int row = m_detailList.GetNextItem(-1, LVNI_SELECTED); row >= 0;
       row = m_detailList.GetNextItem(row, LVNI_SELECTED)) {
    const std::string variety = CellText(m_detailList, row, "variety_id");
    if (!any) {
      if (variety.empty()) continue;
      reference = variety;
      any = true;
    } else if (variety != reference) {
      return false;
    }
  }
  return any;
}

// Relies on lend_std_amt being shown as bare digits. A thousands separator would cut the number
// short, "1,000" counting as 1. With nothing selected the sum is 0.
std::int64_t CLendTakeSheetFlowDlg::SumLentWeight() {
  std::int64_t sum = 0;
  for (int row = m_detailList.GetNextItem(-1, LVNI_SELECTED); row >= 0;
       row = m_detailList.GetNextItem(row, LVNI_SELECTED))
    sum += std::strtoll(CellText(m_detailList, row, "lend_std_amt").c_str(), nullptr, 10);
  return sum;
}

void CLendTakeSheetFlowDlg::OnApply() {
  CAppContext& context = CAppContext::Instance();
  const int lend = MarkedRow(m_lendList);
  if (lend < 0) {
    context.ShowMessage("未选择可租借提货流水!", this);
    return;
  }
  if (!IsSingleVariety()) {
    context.ShowMessage("只能选择一个或多个相同合约的租借流水明细!", this);
    return;
  }
  const std::int64_t sum = SumLentWeight();
  // The detail list shows the variety's name.
  const int detail = m_detailList.GetNextItem(-1, LVNI_SELECTED);
  // The row cannot be -1 here, because IsSingleVariety returns true only when a selected row names
  // a variety. The lookup leads from the displayed name to the variety_id that the editor's
  // request needs.
  const VarietyInfo* variety =
      CVarietyMgr::GetInstance().FindVariety(CellText(m_detailList, detail, "variety_id"), false);
  if (!variety) {
    context.ShowMessage("未找到提货品种的信息，不能申请提货!", this);
    return;
  }
  const std::int64_t minimum = static_cast<std::int64_t>(variety->min_pickup);
  // The editor refuses weights under the same minimum, so opening it for less would be pointless.
  // With a minimum of 1000, a sum of 500 stops here and 1000 goes on.
  if (sum < minimum) {
    char text[160];
    std::snprintf(text, sizeof text, "可提货重量【%lld】小于最小提货重量【%lld】不能申请提货",
                  static_cast<long long>(sum), static_cast<long long>(minimum));
    context.ShowMessage(text, this);
    return;
  }
  LendTakeInput input;
  input.variety_id = variety->variety_id;
  input.can_take_weight = sum;
  input.lend_check_no = CellText(m_lendList, lend, "lend_check_no");
  input.in_cust_id = CellText(m_lendList, lend, "in_cust_id");
  CLendTakeDetailDlg editor;
  // The editor keeps this pointer, so input has to stay in scope until DoModal returns, as it does
  // here.
  editor.SetInput(&input);
  // Querying again selects the first lending, so the sheets shown afterwards are those of that
  // row, whichever lending was applied for.
  if (editor.DoModal() == IDOK) QueryLendFlows();
}

// Sends the revocation but leaves the sheet list alone: the row keeps its old state until the user
// queries again, as the closing message says.
void CLendTakeSheetFlowDlg::OnRevoke() {
  CAppContext& context = CAppContext::Instance();
  const int row = MarkedRow(m_sheetList);
  if (row < 0) {
    context.ShowMessage("请选择提货申请流水！", this);
    return;
  }
  if (context.ShowMessageBox("确认撤销提货？", CLanguageMgr::Instance().Tips.tip, this, MB_YESNO) != IDYES) return;
  ReqApplyTakeDelivery req;
  req.oper_flag = 3;
  req.local_sheet_no = CellText(m_sheetList, row, "local_sheet_no");
  req.lend_check_no = CellText(m_sheetList, row, "lend_check_no");
  req.take_man = CellText(m_sheetList, row, "take_man");
  req.acct_no = context.GetUserId();
  RspApplyTakeDelivery rsp;
  if (CTradeHandler::Instance().QueryLendTakeFlow(rsp, req, "租借提货撤销申请", kShowFailures) != 0) return;
  context.ShowMessage("已向交易所发送撤销提货申请，您可以点击查询按钮重新查询提货申请列表！", this);
}

// Gives the marked sheet's row, or -1 once the user has been told why, so callers just return. The
// parameter is the caller's own wording for a sheet that was not applied for successfully.
int CLendTakeSheetFlowDlg::AppliedSheet(const char* notApplied) {
  CAppContext& context = CAppContext::Instance();
  const int row = MarkedRow(m_sheetList);
  if (row < 0) {
    context.ShowMessage("请选择提货申请流水！", this);
    return -1;
  }
  // Both conditions are needed: the callers pass sheet_no on, so it may not be blank, and the
  // state must be code "1".
  if (CellText(m_sheetList, row, "sheet_no").empty() ||
      CCodeTableMgr::FindCodeName("b_sheet_stat", CellText(m_sheetList, row, "stat")) != "1") {
    context.ShowMessage(notApplied, this);
    return -1;
  }
  return row;
}

void CLendTakeSheetFlowDlg::OnPrint() {
  const int row = AppliedSheet("该提货单没有申请成功！不能打印");
  if (row < 0) return;
  ReqPrintTakeSheet req;
  req.oper_flag = 1;
  req.sheet_no = CellText(m_sheetList, row, "sheet_no");
  RspAlmList rsp;
  // A failed request returns before the preview, which therefore never opens without an answer to
  // show.
  if (CTradeHandler::Instance().PrintTakeSheet(rsp, req, kShowFailures) != 0) return;
  OpenTakeGoodsPreview(this, rsp);
}

void CLendTakeSheetFlowDlg::OnResetPassword() {
  const int row = AppliedSheet("该提货单没有申请成功！不能修改密码");
  if (row < 0) return;
  CResetTakeGoodPswDlg reset(nullptr, false);
  // The number has to be set before DoModal, which returns only when the reset window is closed.
  reset.SetSheetNo(CellText(m_sheetList, row, "sheet_no"));
  reset.DoModal();
}
