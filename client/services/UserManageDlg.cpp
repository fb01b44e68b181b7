/*
 * Lists the customer's operators and runs add, modify, cancel, detail and password reset on them
 * through one shared information dialog. RunOperation copies the selected row into the dialog's
 * public strings, sets the mode and shows it. The dialog sends the request itself and ends with
 * IDOK once the server accepts, after which the list is queried again if its rows may have
 * changed. Two replaceable runners can stand in for the modal dialogs, so both the strings and the
 * mode must be set before a dialog is run.
 */
#include "client/services/UserManageDlg.h"

#include "client/foundation/AppContext.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/messages/MsgSeat.h"
#include "client/services/CustInfoResource.h"
#include "client/services/LegalRows.h"
#include "client/services/ServiceTexts.h"
#include "client/services/UserPermissionDlg.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kUserRowHeight = 24;
constexpr int kQueryOperators = 5;
constexpr int kResetFlag = 1;
constexpr size_t kOperatorIdLength = 6;
constexpr const char* kUserListName = "UserManage";
constexpr const char* kUserKeys[] = {"user_id", "user_name", "phone", "cert_num"};
constexpr const char* kUserTitles[] = {"操作员", "名字", "联系方式", "证件号码"};
// Must match the length of both arrays above, whose entries pair up by position.
constexpr int kUserColumnCount = 4;
constexpr const char* kPasswordNote = ", 密码为证件号码后六位";

// The static is returned by reference so that the setter can assign to it; all dialogs share the
// one runner. While it is empty, the real rights dialog is opened instead.
CUserInfoExDlg::RightsRunner& Rights() {
  static CUserInfoExDlg::RightsRunner runner;
  return runner;
}
CUserManageDlg::InfoRunner& InfoRunnerSlot() {
  static CUserManageDlg::InfoRunner runner;
  return runner;
}

const char* OperationWord(int mode) {
  switch (mode) {
    case CUserInfoExDlg::kAdd:
      return "新增";
    case CUserInfoExDlg::kModify:
      return "修改";
    case CUserInfoExDlg::kCancel:
      return "注销";
    case CUserInfoExDlg::kResetPassword:
      return "重置密码";
    default:
      return "";
  }
}
}  // namespace

void CUserInfoExDlg::SetRightsRunner(RightsRunner runner) { Rights() = std::move(runner); }
void CUserManageDlg::SetInfoRunner(InfoRunner runner) { InfoRunnerSlot() = std::move(runner); }

BEGIN_MESSAGE_MAP(CUserInfoExDlg, CBaseDialog)
ON_BN_CLICKED(IDC_UI_RIGHTS, OnBnClickedRights)
ON_BN_CLICKED(IDOK, OnBnClickedOk)
END_MESSAGE_MAP()

CUserInfoExDlg::CUserInfoExDlg() : CBaseDialog(IDD_USER_INFO_EX, nullptr, false) {}

void CUserInfoExDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_UI_ID, m_idEdit);
  DDX_Control(exchange, IDC_UI_NAME, m_nameEdit);
  DDX_Control(exchange, IDC_UI_CONTACT, m_contactEdit);
  DDX_Control(exchange, IDC_UI_CERT, m_certEdit);
}

// Copies the strings set by the caller into the edits, so they have to be filled before the dialog
// is shown; later changes to them do not reach the controls.
BOOL CUserInfoExDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetDlgItemText(IDC_UI_ID, m_operatorId.c_str());
  SetDlgItemText(IDC_UI_NAME, m_name.c_str());
  SetDlgItemText(IDC_UI_CONTACT, m_contact.c_str());
  SetDlgItemText(IDC_UI_CERT, m_certNum.c_str());
  SkinChildControls();
  ApplyMode();
  return TRUE;
}

void CUserInfoExDlg::SetReadOnly(bool readOnly) {
  for (CLimitInputEdit* edit : {&m_idEdit, &m_nameEdit, &m_contactEdit, &m_certEdit}) edit->SetReadOnly(readOnly);
}

// Looks the mode up in a table of captions, button texts and flags. A mode with no entry, such as
// the initial 0, changes nothing.
void CUserInfoExDlg::ApplyMode() {
  struct Look {
    int mode;
    const char* caption;
    const char* button;  // null: hidden
    bool rights;
    bool readOnly;
  };
  static const Look kLooks[] = {{kAdd, "操作员新增", "新增", false, false},
                                {kModify, "操作员修改", "修改", true, false},
                                {kCancel, "操作员注销", "注销", false, true},
                                {kDetail, "操作员信息查看", nullptr, true, true},
                                {kResetPassword, "操作员重置密码", "重置", false, true}};
  for (const Look& look : kLooks) {
    if (look.mode != m_mode) continue;
    SetWindowText(look.caption);
    if (look.button) SetDlgItemText(IDOK, look.button);
    GetDlgItem(IDOK)->ShowWindow(look.button ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_UI_RIGHTS)->ShowWindow(look.rights ? SW_SHOW : SW_HIDE);
    SetReadOnly(look.readOnly);
  }
}

// Checks length, then first letter, then the remaining characters, and writes the reason just for
// the first rule broken. "abc123" passes, "abc12" fails on length, "1abcde" on its first character
// and "abc-12" on the hyphen. The length test comes first, which makes reading id[0] valid.
bool CUserInfoExDlg::CheckOperatorId(const std::string& id, std::string& reason) {
  if (id.size() != kOperatorIdLength) {
    reason = "必须是6个字符长度";
    return false;
  }
  if (id[0] < 'a' || id[0] > 'z') {
    reason = "必须以英文小写字符开头";
    return false;
  }
  for (const char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) {
      reason = "只能由数字、英文小写字符组成";
      return false;
    }
  return true;
}

// Tests the member strings, not the edits, so OnBnClickedOk has to copy the controls' text first.
// Stops at the first failure and puts the focus on the field concerned.
bool CUserInfoExDlg::CheckInput() {
  CAppContext& context = CAppContext::Instance();
  auto refuse = [&](const std::string& message, int focus) {
    context.ShowMessage(message, this);
    GetDlgItem(focus)->SetFocus();
    return false;
  };
  std::string reason;
  if (!CheckOperatorId(m_operatorId, reason)) return refuse("操作员" + reason, IDC_UI_ID);
  if (m_name.empty()) return refuse("请输入名字", IDC_UI_NAME);
  if (m_contact.empty()) return refuse("请输入联系方式", IDC_UI_CONTACT);
  if (m_certNum.empty()) return refuse("请输入证件号码", IDC_UI_CERT);
  return true;
}

// Detail mode opens the rights for viewing, other modes for editing.
void CUserInfoExDlg::OnBnClickedRights() {
  const int mode = m_mode == kDetail ? CUserPermissionDlg::kView : CUserPermissionDlg::kEdit;
  if (Rights()) {
    Rights()(m_operatorId, mode);
    return;
  }
  CUserPermissionDlg rights;
  rights.SetOperatorId(m_operatorId);
  rights.SetMode(mode);
  rights.DoModal();
}

// Reads the edits back, validates, sends the request for the mode and closes on success. When
// validation or the request fails, the dialog stays open with the input kept, so the user can
// correct it and try again.
void CUserInfoExDlg::OnBnClickedOk() {
  auto text = [&](int id) {
    CString value;
    GetDlgItemText(id, value);
    return std::string(value.GetString());
  };
  m_operatorId = text(IDC_UI_ID);
  m_name = text(IDC_UI_NAME);
  m_contact = text(IDC_UI_CONTACT);
  m_certNum = text(IDC_UI_CERT);
  // The button is hidden in this mode, but Enter can still raise IDOK; nothing is to be sent then.
  if (m_mode == kDetail) return;
  const std::string title = std::string("操作员") + OperationWord(m_mode);
  // Cancel and reset show read-only data taken from the list, so their fields are not validated.
  if ((m_mode == kAdd || m_mode == kModify) && !CheckInput()) return;
  CAppContext& context = CAppContext::Instance();
  int outcome = -1;
  if (m_mode == kResetPassword) {
    ReqModifyOperatorPassword request;
    request.oper_flag = kResetFlag;
    request.user_id = m_operatorId;
    RspHeader answer;
    outcome = CTradeHandler::Instance().ModifyOperatorPassword(answer, request, title, kShowFailures);
  } else {
    ReqQueryOperatorInfo request;
    // The mode constant goes to the server as it is: 1 adds, 2 modifies, 4 cancels. Renumbering
    // the modes would therefore change the request. Detail has returned above and reset uses the
    // other message.
    request.oper_flag = m_mode;
    request.user_id = m_operatorId;
    request.member_id = context.GetSessionText();
    request.acct_no = context.GetUserId();
    // Cancel identifies the operator by user_id alone and leaves the personal fields unset.
    if (m_mode == kAdd || m_mode == kModify) {
      request.user_name = m_name;
      request.tel = m_contact;
      request.cert_num = m_certNum;
      request.cert_type = "s";
    }
    RspQueryOperatorInfo answer;
    outcome = CTradeHandler::Instance().QueryOperatorInfo(answer, request, title, kShowFailures);
  }
  if (outcome != 0) return;
  std::string message = SuccessText(title);
  // These two operations give the operator a password, so the message adds where it comes from.
  if (m_mode == kAdd || m_mode == kResetPassword) message += kPasswordNote;
  context.ShowMessage(message, this);
  EndDialog(IDOK);
}

BEGIN_MESSAGE_MAP(CUserManageDlg, CHostedDialog)
ON_BN_CLICKED(IDC_UM_ADD, OnBnClickedAdd)
ON_BN_CLICKED(IDC_UM_MODIFY, OnBnClickedModify)
ON_BN_CLICKED(IDC_UM_CANCEL, OnBnClickedCancelOperator)
ON_BN_CLICKED(IDC_UM_DETAIL, OnBnClickedDetail)
ON_BN_CLICKED(IDC_UM_RESET, OnBnClickedReset)
END_MESSAGE_MAP()

CUserManageDlg::CUserManageDlg(CWnd* parent, bool hosted) : CHostedDialog(IDD_USER_MANAGE, parent, hosted) {}

void CUserManageDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_UM_LIST, m_list);
}

void CUserManageDlg::ApplyColors() { ApplyListStyle(&m_list, kUserRowHeight); }

BOOL CUserManageDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  m_list.SetSortable(false);
  LoadKeyedColumns(m_list, kUserListName, kUserKeys, kUserTitles, kUserColumnCount);
  QueryOperators();
  return TRUE;
}

// Clears the list before asking, so a failed query leaves it empty rather than showing old rows.
void CUserManageDlg::QueryOperators() {
  m_list.DeleteAllItems();
  CAppContext& context = CAppContext::Instance();
  ReqQueryOperatorInfo request;
  request.oper_flag = kQueryOperators;
  request.acct_no = context.GetUserId();
  request.member_id = context.GetSessionText();
  RspQueryOperatorInfo answer;
  if (CTradeHandler::Instance().QueryOperatorInfo(answer, request, "操作员查询", kShowFailures) != 0) return;
  const ArrayListMsg& rows = answer.alm_user_info;
  for (unsigned i = 0; i < rows.size(); ++i) {
    const int item = m_list.InsertItem(int(i), "");
    m_list.SetItemTextByKey(item, "user_id", rows.GetStringEx(i, 0).c_str());
    m_list.SetItemTextByKey(item, "user_name", rows.GetStringEx(i, 1).c_str());
    m_list.SetItemTextByKey(item, "phone", rows.GetStringEx(i, 2).c_str());
    // The certificate number is in cell 4; cell 3 is not shown, so cell numbers and column
    // positions part here.
    m_list.SetItemTextByKey(item, "cert_num", rows.GetStringEx(i, 4).c_str());
  }
}

void CUserManageDlg::LoadRowIntoInfoDlg(int row, CUserInfoExDlg& dialog) {
  dialog.m_operatorId = CellText(m_list, row, "user_id");
  dialog.m_name = CellText(m_list, row, "user_name");
  dialog.m_contact = CellText(m_list, row, "phone");
  dialog.m_certNum = CellText(m_list, row, "cert_num");
}

// Operations other than add need a selected row, whose cells fill the dialog. The request is sent
// by the dialog, not from here.
void CUserManageDlg::RunOperation(int mode) {
  CAppContext& context = CAppContext::Instance();
  CUserInfoExDlg dialog;
  if (mode != CUserInfoExDlg::kAdd) {
    const int row = m_list.GetSelectionMark();
    // The selection mark is -1 when no row is marked.
    if (row < 0) {
      context.ShowMessage("请选择编辑行！");
      return;
    }
    // A notice without a choice: the dialog opens next, and the cancellation is sent when its
    // button is pressed.
    if (mode == CUserInfoExDlg::kCancel) context.ShowMessage("注销后该操作员将不可使用", this);
    LoadRowIntoInfoDlg(row, dialog);
  }
  dialog.SetMode(mode);
  const int result = InfoRunnerSlot() ? InfoRunnerSlot()(dialog) : int(dialog.DoModal());
  // Viewing details or resetting a password alters none of the four listed columns, so the list is
  // kept as it is.
  if (result == IDOK && mode != CUserInfoExDlg::kDetail && mode != CUserInfoExDlg::kResetPassword) QueryOperators();
}
