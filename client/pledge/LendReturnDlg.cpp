/*
 * Drives the lend-return window, whose upper list shows lendings that can still be returned and
 * whose lower list shows the return applications made for them. A query fills the upper list first
 * and then the lower one; selecting a lending narrows the lower list to its registration number.
 * The state of the selected return decides which action buttons are enabled. New, change and view
 * open the modal editor with a record read from a list row, while delete, send and revoke go out
 * directly from the row. The lists are the only store of the records, so whatever a request needs
 * must be a column.
 */
#include "client/pledge/LendReturnDlg.h"

#include "client/business/CodeTableMgr.h"
#include "client/business/DateControls.h"
#include "client/controls/InputLimits.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/LanguageMgr.h"
#include "client/messages/MsgLend.h"
#include "client/pledge/PledgeLists.h"
#include "client/pledge/PledgeResource.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
// FillInput reads these cells by key to start a new return, so even columns of little interest to
// the user, such as the other seat and the customer number, must stay. Code columns show names,
// which FillInput turns back into codes.
const std::vector<ListColumn>& LendCanReturnFlowColumns() {
  static const std::vector<ListColumn> columns = {
      {"local_lend_no", "本地租借申报编号", kCellPlain},    {"lend_check_no", "租借登记编号", kCellPlain},
      {"lend_stat", "租借单状态", kCellCode, "apply_stat"}, {"lend_flag", "申报方", kCellCode, "lend_flag"},
      {"out_cust_id", "借出方客户代码", kCellPlain},        {"out_cust_name", "借出方客户名称", kCellPlain},
      {"in_cust_id", "借入方客户代码", kCellPlain},         {"in_cust_name", "借入方客户名称", kCellPlain},
      {"op_member_id", "对方席位代码", kCellPlain},         {"acct_no", "客户号", kCellPlain}};
  return columns;
}

// Besides filling the list, these keys serve FillInput for view and change and RunAction for the
// direct requests. Removing or renaming one affects those readers too.
const std::vector<ListColumn>& LendReturnFlowColumns() {
  static const std::vector<ListColumn> columns = {{"c_local_lend_no", "本地还金申报编号", kCellPlain},
                                                  {"c_lend_no", "还金申报编号", kCellPlain},
                                                  {"c_lend_stat", "还金单状态", kCellCode, "apply_stat"},
                                                  {"c_lend_check_no", "还金登记编号", kCellPlain},
                                                  {"lend_check_no", "租借登记编号", kCellPlain},
                                                  {"lend_flag", "申报方", kCellCode, "lend_flag"},
                                                  {"interest", "利息", kCellPlain},
                                                  {"out_cust_id", "借出方客户代码", kCellPlain},
                                                  {"out_cust_name", "借出方客户名称", kCellPlain},
                                                  {"in_cust_id", "借入方客户代码", kCellPlain},
                                                  {"in_cust_name", "借入方客户名称", kCellPlain},
                                                  {"op_member_id", "对方席位代码", kCellPlain},
                                                  {"acct_no", "客户号", kCellPlain}};
  return columns;
}

// Only the buttons that depend on the selected return belong here. Query, new and close stay out,
// since they must work without such a selection.
const int kActionButtons[] = {IDC_LR_REVOKE, IDC_LR_SEND, IDC_LR_MODIFY, IDC_LR_DELETE};
}  // namespace

BEGIN_MESSAGE_MAP(CLendReturnDlg, CHostedDialog)
ON_BN_CLICKED(IDC_LR_QUERY, OnQuery)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_LR_RETURNABLE_LIST, OnLendChanged)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_LR_FLOW_LIST, OnReturnFlowChanged)
ON_NOTIFY(NM_DBLCLK, IDC_LR_FLOW_LIST, OnViewDetail)
ON_BN_CLICKED(IDC_LR_NEW, OnApplyReturn)
ON_BN_CLICKED(IDC_LR_MODIFY, OnModify)
ON_BN_CLICKED(IDC_LR_DELETE, OnDelete)
ON_BN_CLICKED(IDC_LR_SEND, OnSendApplication)
ON_BN_CLICKED(IDC_LR_REVOKE, OnRevokeApplication)
ON_BN_CLICKED(IDC_LR_CLOSE, OnClose)
END_MESSAGE_MAP()

CLendReturnDlg::CLendReturnDlg(CWnd* parent, bool hosted) : CHostedDialog(IDD_LEND_RETURN, parent, hosted) {
  // Only the addresses of the members are handed over here; their windows are attached later, in
  // DoDataExchange.
  StyleLists({&m_returnableList, &m_flowList});
}

void CLendReturnDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_LR_RETURNABLE_LIST, m_returnableList);
  DDX_Control(exchange, IDC_LR_FLOW_LIST, m_flowList);
  DDX_Control(exchange, IDC_LR_LOCAL_NO, m_localNo);
  DDX_Control(exchange, IDC_LR_OUT_CUST, m_outCust);
  DDX_Control(exchange, IDC_LR_IN_CUST, m_inCust);
}

void CLendReturnDlg::LoadTexts() {
  CLanguageMgr& language = CLanguageMgr::Instance();
  const std::string& caption = language.Menu.LendReturnApplication;
  // An empty menu text would leave the window without a title, so the built-in caption steps in.
  SetWindowText(caption.empty() ? "租借还金申请" : caption.c_str());
  SetSectionTexts(this, "LendReturn",
                  {{IDC_LR_SEND, "lend_return_apply", "租借还金申请", false},
                   {IDC_LR_TIPS, "tips", "租借还金流水经审核后，点击“租借还金申请”按钮向交易所发送申请", false},
                   {IDC_LR_G_RETURNABLE, "can_lend_return_list", "可还金租借流水及明细", false},
                   {IDC_LR_G_FLOW, "lend_return_list", "租借还金流水及明细", false},
                   {IDC_LR_L_LOCAL_NO, "local_lend_no", "本地租借申报编号", false},
                   {IDC_LR_L_BEGIN, "begin_date", "申报起始日期", false},
                   {IDC_LR_NEW, "gold_application", "收金/还金申请", false},
                   {IDC_LR_REVOKE, "lend_return_revoke", "租借还金撤销", false},
                   {IDC_LR_L_END, "end_date", "申报结束日期", false},
                   {IDC_LR_L_OUT_CUST, "out_cust_code", "借出方客户代码", false},
                   {IDC_LR_L_IN_CUST, "in_cust_code", "借入方客户代码", false}});
  const CustomTexts& custom = language.Custom;
  const std::pair<int, const std::string*> buttons[] = {{IDC_LR_MODIFY, &custom.modify},
                                                        {IDC_LR_DELETE, &custom.delete_},
                                                        {IDC_LR_CLOSE, &custom.close},
                                                        {IDC_LR_QUERY, &custom.query}};
  for (const auto& button : buttons) SetDlgItemText(button.first, button.second->c_str());
}

// The base call attaches the controls before they are used. The action buttons start disabled
// because no return is selected yet.
BOOL CLendReturnDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  PrepareList(m_returnableList, kLendCanReturnFlowList, LendCanReturnFlowColumns());
  PrepareList(m_flowList, kLendReturnFlowList, LendReturnFlowColumns());
  SetEditLimit16(&m_localNo);
  SetDigitEditLimit10(&m_outCust);
  SetDigitEditLimit10(&m_inCust);
  // The returns are dated by the exchange's day.
  for (int id : {IDC_LR_BEGIN, IDC_LR_END}) SetDlgDateToExchDay(this, id);
  DisableActionButtons();
  return TRUE;
}

// A missing control yields an empty string, the same as an empty field.
std::string CLendReturnDlg::Text(int id) const {
  CString text;
  if (CWnd* control = GetDlgItem(id)) control->GetWindowText(text);
  return text.GetString();
}

void CLendReturnDlg::DisableActionButtons() {
  for (int id : kActionButtons)
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(FALSE);
}

// Hands the dates back through its parameters, which lets the callers pass the fields of their
// request directly. The dates are compared as text, which matches calendar order only for
// fixed-width text with the year first. Equal dates pass, so a single day can be queried;
// otherwise the end date gets the focus.
bool CLendReturnDlg::DatesInOrder(std::string& begin, std::string& end) {
  begin = GetDlgDateText(this, IDC_LR_BEGIN);
  end = GetDlgDateText(this, IDC_LR_END);
  if (begin <= end) return true;
  CAppContext::Instance().ShowMessage("查询起始日期不能小于开始日期!", this);
  if (CWnd* picker = GetDlgItem(IDC_LR_END)) picker->SetFocus();
  return false;
}

// Returns true only when the upper list was filled from an answer, which the callers use to decide
// whether the returns are worth asking for.
bool CLendReturnDlg::QueryReturnableLends() {
  ReqQueryReturnableLends req;
  req.oper_flag = 1;
  req.local_lend_no = Text(IDC_LR_LOCAL_NO);
  req.out_cust_id = Text(IDC_LR_OUT_CUST);
  req.in_cust_id = Text(IDC_LR_IN_CUST);
  if (!DatesInOrder(req.start_date, req.end_date)) return false;
  // Clearing waits until the dates are accepted, so a refused range leaves the lists as they were.
  // The lower list goes too, because its rows belong to the old set of lendings.
  m_returnableList.DeleteAllItems();
  m_flowList.DeleteAllItems();
  RspLendFlowDetail rsp;
  if (CTradeHandler::Instance().QueryReturnableLends(rsp, req, "查询可租借还金流水信息", kShowFailures) != 0)
    return false;
  FillListFromTable(m_returnableList, rsp.htm_lend_flow_detail, LendCanReturnFlowColumns());
  return true;
}

// Fills the lower list for one lending, or without that restriction when the number is empty.
// Customer codes and dates still apply in both cases, whereas the local number field restricts the
// upper list only.
void CLendReturnDlg::QueryReturnFlows(const std::string& lendCheckNo) {
  ReqQueryLendReturnDetail req;
  req.oper_flag = 1;
  req.lend_check_no = lendCheckNo;
  req.out_cust_id = Text(IDC_LR_OUT_CUST);
  req.in_cust_id = Text(IDC_LR_IN_CUST);
  if (!DatesInOrder(req.start_date, req.end_date)) return;
  // The selection disappears with the rows, so the buttons that act on it are disabled until
  // another return is picked.
  DisableActionButtons();
  m_flowList.DeleteAllItems();
  RspQueryLendReturnDetail rsp;
  if (CTradeHandler::Instance().QueryLendReturnDetail(rsp, req, "查询租借还金流水信息", kShowFailures) == 0)
    FillListFromTable(m_flowList, rsp.htm_lend_flow_detail_cancel, LendReturnFlowColumns());
}

// The order matters: the first query empties both lists, so running the second one earlier would
// lose its result. If the first fails, the second is not sent.
void CLendReturnDlg::OnQuery() {
  if (QueryReturnableLends()) QueryReturnFlows("");
}

void CLendReturnDlg::OnLendChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  // The list reports this notification for lost selection and focus changes as well; without the
  // filter one click could start several queries.
  if (!NewlySelected(header)) return;
  const int row = reinterpret_cast<const NMLISTVIEW*>(header)->iItem;
  m_returnableList.SetSelectionMark(row);
  QueryReturnFlows(CellText(m_returnableList, row, "lend_check_no"));
}

// Starts from all action buttons disabled and enables only what the state of the newly selected
// return permits, so nothing is carried over from the previous row.
void CLendReturnDlg::OnReturnFlowChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (!NewlySelected(header)) return;
  const int row = reinterpret_cast<const NMLISTVIEW*>(header)->iItem;
  m_flowList.SetSelectionMark(row);
  DisableActionButtons();
  // The cell holds the displayed name of the state, so it is translated back to its code before
  // the comparisons.
  const std::string state = CCodeTableMgr::FindCodeName("apply_stat", CellText(m_flowList, row, "c_lend_stat"));
  std::vector<int> enabled;
  // State 1 allows changing and deleting, state 2 deleting and sending to the exchange, state 3
  // only revoking. In any other state all four buttons remain disabled.
  if (state == "1") enabled = {IDC_LR_DELETE, IDC_LR_MODIFY};
  if (state == "2") enabled = {IDC_LR_DELETE, IDC_LR_SEND};
  if (state == "3") enabled = {IDC_LR_REVOKE};
  for (int id : enabled)
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(TRUE);
}

// Collects the editor's record from the upper list for a new return or from the lower list for an
// existing one. Both lists use the same keys for the shared fields, so one reader serves them.
LendReturnFlowInfo CLendReturnDlg::FillInput(int row, bool returnable) {
  CMulLanListCtl& list = returnable ? m_returnableList : m_flowList;
  auto cell = [&](const char* key) { return CellText(list, row, key); };
  LendReturnFlowInfo info;
  // These fields exist only in the lower list. For a new return they stay empty, which makes the
  // editor start without a number, state or interest.
  if (!returnable) {
    info.c_local_lend_no = cell("c_local_lend_no");
    info.c_lend_no = cell("c_lend_no");
    info.interest = cell("interest");
    info.c_lend_check_no = cell("c_lend_check_no");
    info.c_lend_stat = CCodeTableMgr::FindCodeName("apply_stat", cell("c_lend_stat"));
  }
  info.lend_check_no = cell("lend_check_no");
  info.out_cust_id = cell("out_cust_id");
  info.in_cust_id = cell("in_cust_id");
  info.out_cust_name = cell("out_cust_name");
  info.in_cust_name = cell("in_cust_name");
  info.op_member_id = cell("op_member_id");
  info.acct_no = cell("acct_no");
  info.lend_flag = CCodeTableMgr::FindCodeName("lend_flag", cell("lend_flag"));
  return info;
}

// A new return starts from a lending in the upper list, while view and change start from a return
// in the lower one. Without a row it reports this and gives IDCANCEL, so callers treat it like a
// closed editor and reload nothing.
int CLendReturnDlg::RunEditor(int mode) {
  const bool returnable = mode == CLendReturnDetailDlg::kNew;
  CMulLanListCtl& list = returnable ? m_returnableList : m_flowList;
  const int row = MarkedRow(list);
  if (row < 0) {
    CAppContext::Instance().ShowMessage(returnable ? "请选择可租借还金流水!" : "请选择租借还金流水!", this);
    return IDCANCEL;
  }
  // The editor keeps only a pointer to this record, so it has to be a local that outlives DoModal.
  const LendReturnFlowInfo info = FillInput(row, returnable);
  CLendReturnDetailDlg editor;
  editor.SetReturnInfo(mode, &info);
  return static_cast<int>(editor.DoModal());
}

// The click position is ignored; the marked row is opened, whichever spot in the list was
// double-clicked.
void CLendReturnDlg::OnViewDetail(NMHDR*, LRESULT* result) {
  *result = 0;
  RunEditor(CLendReturnDetailDlg::kView);
}

void CLendReturnDlg::OnModify() {
  // The reload passes no lending number, so after a change the lower list shows the returns of all
  // lendings that match the filters.
  if (RunEditor(CLendReturnDetailDlg::kChange) == IDOK) QueryReturnFlows("");
}

void CLendReturnDlg::OnApplyReturn() {
  // A new return can alter what is still returnable, so the upper list is reloaded as well. That
  // also empties the lower list, hence the second query after it.
  if (RunEditor(CLendReturnDetailDlg::kNew) == IDOK && QueryReturnableLends()) QueryReturnFlows("");
}

void CLendReturnDlg::OnDelete() { RunAction(4); }
void CLendReturnDlg::OnSendApplication() { RunAction(5); }
void CLendReturnDlg::OnRevokeApplication() { RunAction(6); }
// The qualified call goes straight to the MFC handler, past any override of OnCancel.
void CLendReturnDlg::OnClose() { CDialog::OnCancel(); }

// Carries out delete (4), send (5) or revoke (6) for the marked return. The kind is sent unchanged
// as the operation code, continuing the editor's 2 for new and 3 for change, so these numbers are
// not free to choose.
void CLendReturnDlg::RunAction(int kind) {
  CAppContext& context = CAppContext::Instance();
  const int row = MarkedRow(m_flowList);
  if (row < 0) {
    context.ShowMessage("请选择租借还金流水!", this);
    return;
  }
  const char* question = kind == 4   ? "确定删除？"
                         : kind == 5 ? "确定向金交所请求租借还金申请？"
                                     : "确定向金交所请求租借还金撤销？";
  const char* title = kind == 4 ? "租借还金申请单删除" : kind == 5 ? "租借还金申请" : "租借还金撤销申请";
  if (context.ShowMessageBox(question, CLanguageMgr::Instance().Tips.tip, this, MB_YESNO | MB_ICONINFORMATION) != IDYES)
    return;
  // Reads the live list, so every cell must be fetched before OnQuery below empties it.
  auto cell = [&](const char* key) { return CellText(m_flowList, row, key); };
  const std::string flag = CCodeTableMgr::FindCodeName("lend_flag", cell("lend_flag"));
  ReqReturnLend req;
  req.oper_flag = kind;
  req.c_local_lend_no = cell("c_local_lend_no");
  req.c_lend_no = cell("c_lend_no");
  req.count = 0;
  req.c_lend_amt = 0;
  // Sending adds the interest, the customer number and the other party's seat; revoking adds both
  // customer codes and this member's own seat. A delete is identified by the two application
  // numbers alone.
  if (kind == 5) {
    req.interest = cell("interest");
    req.acct_no = cell("acct_no");
    // The other side's seat goes into the field of the side it is on.
    if (flag == "1") req.in_member_id = cell("op_member_id");
    if (flag == "2") req.out_member_id = cell("op_member_id");
  } else if (kind == 6) {
    req.in_cust_id = cell("in_cust_id");
    req.out_cust_id = cell("out_cust_id");
    // With flag 1 this member is the lending side, so its seat goes into the out field; with flag
    // 2 it goes into the in field. This is the reverse of the send case, which names the other
    // party.
    if (flag == "1") req.out_member_id = context.GetMemberId();
    if (flag == "2") req.in_member_id = context.GetMemberId();
  }
  RspReturnLend rsp;
  if (CTradeHandler::Instance().ReturnLend(rsp, req, title, kShowFailures) != 0) return;
  // Reloads before reporting success, so the lists behind the message already show the new state.
  // A failed request returns earlier and leaves them untouched.
  OnQuery();
  context.ShowMessage(kind == 4 ? "删除成功！" : "操作成功！", this);
}
