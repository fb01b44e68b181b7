/*
 * Lists the pledges that can be cancelled and the cancellation applications, and starts the
 * actions on them. A query fills the first list and then the second; selecting a pledge reloads
 * the second list for that registration, and selecting an application enables the buttons its
 * state permits. Handlers that act on a row find it through the list's selection mark, which the
 * selection handlers keep up to date. New and changed applications are edited in a modal dialog,
 * while delete, send and withdraw share one routine. After each success both lists are queried
 * again, so row numbers from before no longer hold.
 */
#include "client/pledge/ImpawnCancelDlg.h"

#include "client/business/CodeTableMgr.h"
#include "client/business/DateControls.h"
#include "client/controls/InputLimits.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/messages/MsgImpawn.h"
#include "client/pledge/ImpawnCancelDetailDlg.h"
#include "client/pledge/PledgeLists.h"
#include "client/pledge/PledgeResource.h"
#include "client/pledge/PledgeRules.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
// Used to set up the list and to fill it, and its keys are what the handlers read cells by.
// Columns of kind kCellCode show a name instead of the code, so a handler that needs the code has
// to translate the cell text back.
const std::vector<ListColumn>& CancelableColumns() {
  static const std::vector<ListColumn> columns = {{"local_impawn_no", "本地质押申报编号", kCellPlain},
                                                  {"impawn_no", "质押申报编号", kCellPlain},
                                                  {"impawn_check_no", "质押登记单编号", kCellPlain},
                                                  {"impawn_stat", "质押单状态", kCellCode, "apply_stat"},
                                                  {"impawn_flag", "申报方", kCellCode, "impawn_flag"},
                                                  {"in_cust_id", "质权方客户代码", kCellPlain},
                                                  {"out_cust_id", "出质方客户代码", kCellPlain},
                                                  {"op_member_id", "对方席位代码", kCellPlain},
                                                  {"acct_no", "客户号", kCellPlain}};
  return columns;
}

// The counterparty's seat is keyed op_seat_id here but op_member_id in the list of cancellable
// pledges; code that copies a row has to use the key of its own list.
const std::vector<ListColumn>& ImpawnCancelFlowColumns() {
  static const std::vector<ListColumn> columns = {{"c_local_impawn_no", "本地质押注销申报编号", kCellPlain},
                                                  {"c_impawn_no", "质押注销申报编号", kCellPlain},
                                                  {"c_impawn_stat", "质押注销单状态", kCellCode, "apply_stat"},
                                                  {"impawn_check_no", "质押登记单编号", kCellPlain},
                                                  {"impawn_flag", "申报方", kCellCode, "impawn_flag"},
                                                  {"impawn_no", "质押申报编号", kCellPlain},
                                                  {"op_seat_id", "对方席位代码", kCellPlain},
                                                  {"acct_no", "客户号", kCellPlain},
                                                  {"out_cust_id", "出质方客户代码", kCellPlain},
                                                  {"in_cust_id", "质权方客户代码", kCellPlain}};
  return columns;
}
}  // namespace

BEGIN_MESSAGE_MAP(CImpawnCancelDlg, CHostedDialog)
ON_BN_CLICKED(IDC_CANCEL_QUERY, OnBnClickedQuery)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_CANCEL_CANCELABLE_LIST, OnCancelableChanged)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_CANCEL_FLOW_LIST, OnFlowChanged)
ON_BN_CLICKED(IDC_CANCEL_NEW, OnBnClickedNew)
ON_BN_CLICKED(IDC_CANCEL_CHANGE, OnBnClickedChange)
ON_BN_CLICKED(IDC_CANCEL_DELETE, OnBnClickedDelete)
ON_BN_CLICKED(IDC_CANCEL_SEND, OnBnClickedSend)
ON_BN_CLICKED(IDC_CANCEL_WITHDRAW, OnBnClickedWithdraw)
ON_BN_CLICKED(IDC_CANCEL_CLOSE, OnBnClickedClose)
END_MESSAGE_MAP()

CImpawnCancelDlg::CImpawnCancelDlg(CWnd* parent, bool hosted) : CHostedDialog(IDD_IMPAWN_CANCEL, parent, hosted) {
  // Only the list objects exist at this point. Their windows are attached in DoDataExchange, so
  // nothing done here may need a window handle.
  StyleLists({&m_cancelableList, &m_flowList});
}

void CImpawnCancelDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_CANCEL_CANCELABLE_LIST, m_cancelableList);
  DDX_Control(exchange, IDC_CANCEL_FLOW_LIST, m_flowList);
  DDX_Control(exchange, IDC_CANCEL_Q_LOCAL_NO, m_qLocalNo);
  DDX_Control(exchange, IDC_CANCEL_Q_OUT_CUST, m_qOutCust);
  DDX_Control(exchange, IDC_CANCEL_Q_IN_CUST, m_qInCust);
}

void CImpawnCancelDlg::LoadTexts() {
  CLanguageMgr& language = CLanguageMgr::Instance();
  const std::string& caption = language.Menu.ImpawnCancelApplication;
  SetWindowText(caption.empty() ? "质押注销申请" : caption.c_str());
  CIniSection texts;
  texts.LoadLanguageSection("ImpawnCancel");
  struct Label {
    int id;
    const char* key;
    const char* text;
  };
  static const Label labels[] = {
      {IDC_CANCEL_SEND, "impawn_cancel", "质押注销申请"},
      {IDC_CANCEL_NEW, "cancel_application", "注销申请"},
      {IDC_CANCEL_TIPS, "tips", "质押注销流水经审核后，点击“质押注销申请”按钮向交易所发送申请"},
      {IDC_CANCEL_G_CANCELABLE, "can_impawn_list", "可注销质押流水及明细"},
      {IDC_CANCEL_G_FLOW, "impawn_list", "质押注销流水及明细"},
      {IDC_CANCEL_L_Q_LOCAL_NO, "local_impawn_no", "本地质押申报编号"},
      {IDC_CANCEL_L_Q_BEGIN, "begin_date", "申报起始日期"},
      {IDC_CANCEL_L_Q_END, "end_date", "申报结束日期"},
      {IDC_CANCEL_L_Q_OUT_CUST, "out_cust_id", "出质方客户代码"},
      {IDC_CANCEL_L_Q_IN_CUST, "in_cust_id", "质权方客户代码"},
      {IDC_CANCEL_WITHDRAW, "revoke", "质押注销撤销"},
  };
  for (const Label& label : labels) SetDlgItemText(label.id, texts.GetString(label.key, label.text).c_str());
  const CustomTexts& custom = language.Custom;
  const std::pair<int, const std::string*> buttons[] = {{IDC_CANCEL_CHANGE, &custom.modify},
                                                        {IDC_CANCEL_DELETE, &custom.delete_},
                                                        {IDC_CANCEL_CLOSE, &custom.close},
                                                        {IDC_CANCEL_QUERY, &custom.query}};
  for (const auto& button : buttons) SetDlgItemText(button.first, button.second->c_str());
}

// No query is started here: the lists stay empty and the four row actions disabled until the user
// queries and selects an application.
BOOL CImpawnCancelDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  PrepareList(m_cancelableList, kImpawnCanCancelFlowList, CancelableColumns());
  PrepareList(m_flowList, kImpawnCancelFlowList, ImpawnCancelFlowColumns());
  SetEditLimit16(&m_qLocalNo);
  SetDigitEditLimit10(&m_qOutCust);
  SetDigitEditLimit10(&m_qInCust);
  // The cancellations are dated by the exchange's day.
  for (int id : {IDC_CANCEL_Q_BEGIN, IDC_CANCEL_Q_END}) SetDlgDateToExchDay(this, id);
  DisableActions();
  return TRUE;
}

// Switches off the actions that need a selected application. New, Query and Close are left alone;
// New depends on the other list and checks its selection itself.
void CImpawnCancelDlg::DisableActions() {
  for (int id : {IDC_CANCEL_SEND, IDC_CANCEL_CHANGE, IDC_CANCEL_DELETE, IDC_CANCEL_WITHDRAW})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(FALSE);
}

// Reads both dates into the caller's strings and tells whether they may be used. The strings are
// filled even when the answer is false.
bool CImpawnCancelDlg::DatesInOrder(std::string& begin, std::string& end) {
  begin = GetDlgDateText(this, IDC_CANCEL_Q_BEGIN);
  end = GetDlgDateText(this, IDC_CANCEL_Q_END);
  // The dates are compared as text, which is right only for a fixed-width format with the year
  // first: 20240131 sorts before 20240201. Equal dates pass, giving a query for a single day.
  if (begin <= end) return true;
  CAppContext::Instance().ShowMessage("查询起始日期不能大于结束日期!", this);
  if (CWnd* picker = GetDlgItem(IDC_CANCEL_Q_END)) picker->SetFocus();
  return false;
}

// A missing control gives an empty string, the same as an empty field.
static std::string ControlText(CWnd* dialog, int id) {
  CString text;
  if (CWnd* control = dialog->GetDlgItem(id)) control->GetWindowText(text);
  return text.GetString();
}

// The applications are queried only if the first query succeeded, and without a registration
// number or flag, so they are not tied to one pledge.
void CImpawnCancelDlg::OnBnClickedQuery() {
  if (QueryCancelable()) QueryCancelFlow("", "");
}

// Returns false for dates out of order or a failed call, which stops the caller from querying
// further.
bool CImpawnCancelDlg::QueryCancelable() {
  ReqQueryCancelableImpawns req;
  req.local_impawn_no = ControlText(this, IDC_CANCEL_Q_LOCAL_NO);
  if (!DatesInOrder(req.start_date, req.end_date)) return false;
  req.in_cust_id = ControlText(this, IDC_CANCEL_Q_IN_CUST);
  req.out_cust_id = ControlText(this, IDC_CANCEL_Q_OUT_CUST);
  // Cleared only after the dates have passed, so a rejected range leaves the shown rows in place.
  // The applications go too, since they belong to the previous result; after a failed call both
  // lists remain empty.
  m_cancelableList.DeleteAllItems();
  m_flowList.DeleteAllItems();
  RspImpawnFlowDetail rsp;
  if (CTradeHandler::Instance().QueryCancelableImpawns(rsp, req, "查询可质押注销流水信息", kShowFailures) != 0)
    return false;
  FillListFromTable(m_cancelableList, rsp.htm_impawn_flow_detail, CancelableColumns());
  return true;
}

// Serves both the general query and the selection of one pledge, which passes its registration
// number and flag. Dates and customer codes are read from the controls on each call, so a
// selection uses the filters as they are now, even if they were edited after the pledges were
// listed. The local number filter is not applied here.
void CImpawnCancelDlg::QueryCancelFlow(const std::string& checkNo, const std::string& flag) {
  ReqQueryImpawnCancelDetail req;
  req.oper_flag = 1;
  req.impawn_check_no = checkNo;
  req.impawn_flag = flag;
  if (!DatesInOrder(req.start_date, req.end_date)) return;
  req.in_cust_id = ControlText(this, IDC_CANCEL_Q_IN_CUST);
  req.out_cust_id = ControlText(this, IDC_CANCEL_Q_OUT_CUST);
  // The selected application disappears with the rows, so its actions have to be switched off
  // before the list is refilled.
  DisableActions();
  m_flowList.DeleteAllItems();
  RspQueryImpawnCancelDetail rsp;
  if (CTradeHandler::Instance().QueryImpawnCancelDetail(rsp, req, "查询质押注销流水信息", kShowFailures) == 0)
    FillListFromTable(m_flowList, rsp.htm_impawn_flow_detail_cancel, ImpawnCancelFlowColumns());
}

void CImpawnCancelDlg::OnCancelableChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  // The list control sends this notification for other state changes too, such as losing the
  // selection. Without this test one click could start several server queries.
  if (!NewlySelected(header)) return;
  const int row = reinterpret_cast<const NMLISTVIEW*>(header)->iItem;
  // Set explicitly because the control's own mark need not follow a selection made by keyboard or
  // by code, and OnBnClickedNew reads the mark.
  m_cancelableList.SetSelectionMark(row);
  // The flag cell holds the displayed name, so it is turned back into its code for the request.
  QueryCancelFlow(
      m_cancelableList.GetCellTextById(row, "impawn_check_no").GetString(),
      CCodeTableMgr::FindCodeName("impawn_flag", m_cancelableList.GetCellTextById(row, "impawn_flag").GetString()));
}

void CImpawnCancelDlg::OnFlowChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (!NewlySelected(header)) return;
  const int row = reinterpret_cast<const NMLISTVIEW*>(header)->iItem;
  m_flowList.SetSelectionMark(row);
  // Starts from all actions off, so none enabled for the previously selected row stays on.
  DisableActions();
  const std::string state =
      CCodeTableMgr::FindCodeName("apply_stat", m_flowList.GetCellTextById(row, "c_impawn_stat").GetString());
  std::vector<int> enabled;
  // State 1 can be changed or deleted, 2 deleted or sent, 3 only withdrawn; in any other state all
  // four stay disabled. A row in state 2 thus offers Delete and Send but not Change.
  if (state == "1") enabled = {IDC_CANCEL_DELETE, IDC_CANCEL_CHANGE};
  if (state == "2") enabled = {IDC_CANCEL_DELETE, IDC_CANCEL_SEND};
  if (state == "3") enabled = {IDC_CANCEL_WITHDRAW};
  for (int id : enabled)
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(TRUE);
}

// Gives the marked row, or -1 if there is none. The mark is also checked against the row count,
// since the list may have been emptied or shortened since it was set.
int CImpawnCancelDlg::SelectedFlow() {
  const int row = m_flowList.GetSelectionMark();
  return row >= 0 && row < m_flowList.GetItemCount() ? row : -1;
}

void CImpawnCancelDlg::OnBnClickedNew() {
  const int row = m_cancelableList.GetSelectionMark();
  if (row < 0 || row >= m_cancelableList.GetItemCount()) {
    CAppContext::Instance().ShowMessage("请选择可注销质押流水!", this);
    return;
  }
  auto cell = [&](const char* key) { return std::string(m_cancelableList.GetCellTextById(row, key).GetString()); };
  // The editor keeps only a pointer to this local row, which works because DoModal does not return
  // before the editor is finished. The cancellation's own numbers and state stay empty, as no
  // application exists yet.
  ImpawnCancelRow info;
  info.impawn_no = cell("impawn_no");
  info.impawn_check_no = cell("impawn_check_no");
  info.acct_no = cell("acct_no");
  info.out_cust_id = cell("out_cust_id");
  info.in_cust_id = cell("in_cust_id");
  info.impawn_flag = CCodeTableMgr::FindCodeName("impawn_flag", cell("impawn_flag"));
  info.op_member_id = cell("op_member_id");
  CImpawnCancelDetailDlg editor(this);
  editor.SetCancelInfo("注销质押流水", CImpawnCancelDetailDlg::kNew, &info);
  // Only a saved application causes a new query; after Cancel the lists and the selection stay as
  // they are.
  if (editor.DoModal() == IDOK) OnBnClickedQuery();
}

void CImpawnCancelDlg::OnBnClickedChange() {
  const int row = SelectedFlow();
  if (row < 0) {
    CAppContext::Instance().ShowMessage("请选择质押注销流水!", this);
    return;
  }
  auto cell = [&](const char* key) { return std::string(m_flowList.GetCellTextById(row, key).GetString()); };
  ImpawnCancelRow info;
  // Unlike for a new application, the local number is needed here: the editor loads the saved
  // lines by it.
  info.c_local_impawn_no = cell("c_local_impawn_no");
  info.c_impawn_no = cell("c_impawn_no");
  info.impawn_no = cell("impawn_no");
  info.impawn_check_no = cell("impawn_check_no");
  info.acct_no = cell("acct_no");
  info.out_cust_id = cell("out_cust_id");
  info.in_cust_id = cell("in_cust_id");
  info.c_impawn_stat = CCodeTableMgr::FindCodeName("apply_stat", cell("c_impawn_stat"));
  info.impawn_flag = CCodeTableMgr::FindCodeName("impawn_flag", cell("impawn_flag"));
  info.op_member_id = cell("op_seat_id");
  CImpawnCancelDetailDlg editor(this);
  editor.SetCancelInfo("注销质押流水", CImpawnCancelDetailDlg::kChange, &info);
  if (editor.DoModal() == IDOK) OnBnClickedQuery();
}

// The numbers are the oper_flag values of the request: 4 deletes, 5 sends to the exchange, 9
// withdraws.
void CImpawnCancelDlg::OnBnClickedDelete() { RunAction(4); }
void CImpawnCancelDlg::OnBnClickedSend() { RunAction(5); }
void CImpawnCancelDlg::OnBnClickedWithdraw() { RunAction(9); }

// Carries out one action on the selected application: check the selection, confirm, send, then
// refresh. The kind goes into the request unchanged. A kind other than 4 or 5 gets the texts of
// the withdrawal, so a further action needs its own branch for question and title.
void CImpawnCancelDlg::RunAction(int kind) {
  CAppContext& context = CAppContext::Instance();
  const int row = SelectedFlow();
  if (row < 0) {
    context.ShowMessage("请选择质押注销流水!", this);
    return;
  }
  const char* question = kind == 4   ? "确定删除？"
                         : kind == 5 ? "确定向金交所请求质押注销申请？"
                                     : "确定向金交所请求质押注销撤销申请？";
  const char* title = kind == 4 ? "质押注销删除" : kind == 5 ? "质押注销申请" : "质押注销撤销申请";
  if (context.ShowMessageBox(question, CLanguageMgr::Instance().Tips.tip, this, MB_YESNO | MB_ICONINFORMATION) != IDYES)
    return;
  auto cell = [&](const char* key) { return std::string(m_flowList.GetCellTextById(row, key).GetString()); };
  ReqCancelImpawn req;
  req.oper_flag = kind;
  req.impawn_flag = CCodeTableMgr::FindCodeName("impawn_flag", cell("impawn_flag"));
  req.in_cust_id = cell("in_cust_id");
  // Only the delete request carries the pledgor's customer code.
  if (kind == 4) req.out_cust_id = cell("out_cust_id");
  req.c_local_impawn_no = cell("c_local_impawn_no");
  req.c_impawn_no = cell("c_impawn_no");
  // The own customer number is the same in every request of the folder.
  req.acct_no = OwnCustomerNumber();
  // The action concerns the application as a whole and sends no detail lines, hence the zero count
  // and amount.
  req.count = 0;
  req.c_impawn_amt = 0;
  RspCancelImpawn rsp;
  if (CTradeHandler::Instance().CancelImpawn(rsp, req, title, kShowFailures) != 0) return;
  // The refresh replaces the rows, so neither the row number nor the cell reader may be used after
  // it. A delete reports success before refreshing, the other actions afterwards.
  if (kind == 4) {
    context.ShowMessage("删除成功！", this);
    OnBnClickedQuery();
  } else {
    OnBnClickedQuery();
    context.ShowMessage("操作成功！", this);
  }
}

// The qualified call goes straight to the MFC class, so an OnCancel override in a class between
// would not run.
void CImpawnCancelDlg::OnBnClickedClose() { CDialog::OnCancel(); }
