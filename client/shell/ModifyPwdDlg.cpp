/*
 * Reads three password edits, checks them locally and sends the change request that the dialog's
 * mode selects. OnInitDialog attaches the edits and fills the captions. OnOK then passes the typed
 * texts through CheckNewPassword, Submit and ClearInputs in that order, and leaves early when a
 * rule or the request fails, with the typed text still in the edits. The mode is fixed at
 * construction and decides the title, the request type and the fields that carry the passwords.
 */
#include "client/shell/ModifyPwdDlg.h"

#include "client/controls/InputLimits.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/IniSection.h"
#include "client/messages/MsgLogin.h"
#include "client/messages/MsgSeat.h"
#include "client/shell/ShellResource.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kMinLength = 6;
constexpr int kMaxLength = 16;
constexpr int kRunLength = 3;
constexpr int kShowOnFailure = 2;
constexpr int kChangeFlag = 1;
constexpr int kOperatorChangeFlag = 2;
constexpr UINT kHiddenButtons[] = {IDC_MODIFY_PWD_UNUSED1, IDC_MODIFY_PWD_UNUSED2, IDC_MODIFY_PWD_UNUSED3};

// Loads the section anew on each call, so no text is held between calls; `def` is handed on as the
// fallback for the key.
std::string Text(const char* section, const char* key, const char* def) {
  CIniSection texts;
  texts.LoadLanguageSection(section);
  return texts.GetString(key, def);
}

// Both bounds are allowed: 6 and 16 pass, 5 and 17 do not. The size counts bytes, so a character
// stored in several bytes counts several times.
bool LengthOk(const std::string& text) {
  return static_cast<int>(text.size()) >= kMinLength && static_cast<int>(text.size()) <= kMaxLength;
}

std::string Typed(COskEdit& edit) {
  CString text;
  edit.GetPassword(text);
  return text.GetString();
}
}  // namespace

// The rules form one else-if chain, so the order decides which message a password breaking several
// of them gets. A new password equal to the account is refused for that reason even when it is
// also too short. The rules on runs come after the lengths, and the comparison with the
// confirmation comes last, when the new password itself has passed.
std::string CheckNewPassword(const std::string& oldPassword, const std::string& newPassword,
                             const std::string& confirmation, const std::string& account, bool oldVisible,
                             bool* focusConfirmation) {
  bool focus = false;
  std::string message;
  // The old password's length is checked whether or not its edit is visible; only the comparison
  // of old and new depends on `oldVisible`.
  if (!LengthOk(oldPassword)) {
    message = Text("ModifyPwdDlg", "PwdLenError", "旧密码长度必须为6-16位");
    focus = true;
  } else if (newPassword == account) {
    message = "密码不能与账号相同";
  } else if (oldVisible && newPassword == oldPassword) {
    message = Text("ModifyPwdDlg", "NewOldPswtip", "新密码不能和旧的密码相同");
  } else if (!LengthOk(newPassword) || !LengthOk(confirmation)) {
    message = Text("ModifyPwdDlg", "PwdLenError", "密码长度必须为6-16位");
    focus = true;
  } else if (CAppContext::HasRepeatedChars(newPassword, kRunLength)) {
    message = "密码不能连续3位相同";
  } else if (CAppContext::HasSequentialChars(newPassword, true, kRunLength) ||
             CAppContext::HasSequentialChars(newPassword, false, kRunLength)) {
    message = "密码不能为3位连续数字";
  } else if (confirmation != newPassword) {
    message = Text("ModifyPwdDlg", "PswDiff", "两次输入的密码不一致");
    focus = true;
  }
  // Written on each call that passes a pointer, also when no rule is broken, so the caller never
  // reads a stale value.
  if (focusConfirmation) *focusConfirmation = focus;
  return message;
}

BEGIN_MESSAGE_MAP(CModifyPwdDlg, CBaseDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CModifyPwdDlg::CModifyPwdDlg(int mode, CWnd* parent, bool hosted)
    : CBaseDialog(IDD_MODIFY_PWD, parent, hosted), m_mode(mode) {}

BOOL CModifyPwdDlg::CreateWindowNow(CWnd* parent) { return Create(IDD_MODIFY_PWD, parent); }

// An id that is neither the old nor the new edit gives the confirmation edit, so a wrong id is not
// reported.
COskEdit& CModifyPwdDlg::GetEdit(int id) {
  return id == IDC_MODIFY_PWD_OLD ? m_old : id == IDC_MODIFY_PWD_NEW ? m_new : m_confirmation;
}

BOOL CModifyPwdDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // The dialog is subclassed before the loop because each edit is given m_messagePass as it is set
  // up; OnDestroy undoes it.
  m_messagePass.SubclassWindow(m_hWnd);
  for (int id : {IDC_MODIFY_PWD_OLD, IDC_MODIFY_PWD_NEW, IDC_MODIFY_PWD_CONFIRM}) {
    COskEdit& edit = GetEdit(id);
    edit.SubclassDlgItem(id, this);
    InitPasswordEdit(&edit, &m_messagePass);
  }
  // Hidden buttons are disabled as well, since hiding alone would leave their keyboard shortcuts
  // working. A template without one of them is accepted.
  for (UINT id : kHiddenButtons) {
    if (CWnd* button = GetDlgItem(id)) {
      button->ShowWindow(SW_HIDE);
      button->EnableWindow(FALSE);
    }
  }
  LoadTexts();
  return TRUE;
}

void CModifyPwdDlg::LoadTexts() {
  const char* section = "ModifyPwdDlg";
  std::string title = m_mode == kModifyLoginPassword  ? Text(section, "ModifyPsw_MdfLoginPsw", "登录密码修改")
                      : m_mode == kModifyFundPassword ? Text(section, "ModifyPsw_MdfFundPsw", "资金密码修改")
                                                      : Text(section, "ModifyPsw_MdfCustPsw", "操作员密码修改");
  SetWindowText(title.c_str());
  SetDlgItemText(IDC_MODIFY_PWD_OLD_LABEL, Text(section, "ModifyPsw_OldPsw", "原密码：").c_str());
  SetDlgItemText(IDC_MODIFY_PWD_NEW_LABEL, Text(section, "ModifyPsw_NewPsw", "新密码：").c_str());
  SetDlgItemText(IDC_MODIFY_PWD_CONFIRM_LABEL, Text(section, "ModifyPsw_ConfirmPsw", "确认密码：").c_str());
  SetDlgItemText(IDOK, Text(section, "Confirm", "确定").c_str());
  SetDlgItemText(IDCANCEL, Text(section, "Cancel", "取消").c_str());
}

void CModifyPwdDlg::OnOK() {
  const std::string oldPassword = Typed(m_old);
  const std::string newPassword = Typed(m_new);
  const std::string confirmation = Typed(m_confirmation);
  bool focusConfirmation = false;
  // GetSafeHwnd comes first because IsWindowVisible needs an attached window.
  const bool oldVisible = m_old.GetSafeHwnd() && m_old.IsWindowVisible();
  const std::string refusal = CheckNewPassword(oldPassword, newPassword, confirmation,
                                               CAppContext::Instance().GetUserId(), oldVisible, &focusConfirmation);
  if (!refusal.empty()) {
    CAppContext::Instance().ShowMessageBox(refusal, Text("ModifyPwdDlg", "tip", "提示"), this,
                                           MB_OK | MB_ICONEXCLAMATION);
    if (focusConfirmation) m_confirmation.SetFocus();
    return;
  }
  // A failed change ends here: the window stays open, no success message appears and the edits
  // keep their text for another try.
  if (!Submit(oldPassword, newPassword)) return;
  CAppContext::Instance().ShowMessage(Text("ModifyPwdDlg", "SuccessModify", "修改密码成功"), this);
  // The same window object is shown again later, so passwords left in the edits would reappear
  // with it.
  ClearInputs();
  // The window only hides; the main window shows it again on its command.
  CDialog::EndDialog(IDOK);
}

// Returns true only when the handler answers 0. The operator password has a request type of its
// own and returns from its branch; the other modes share ReqModifyPassword and fill only the pair
// of fields that belongs to them.
bool CModifyPwdDlg::Submit(const std::string& oldPassword, const std::string& newPassword) {
  RspHeader rsp;
  if (m_mode == kModifyOperatorPassword) {
    ReqModifyOperatorPassword req;
    req.oper_flag = kOperatorChangeFlag;
    req.user_id = CAppContext::Instance().GetUserId();
    req.old_pwd = oldPassword;
    req.new_pwd = newPassword;
    return CTradeHandler::Instance().ModifyOperatorPassword(rsp, req, "操作员密码修改", kShowOnFailure) == 0;
  }
  ReqModifyPassword req;
  req.oper_flag = kChangeFlag;
  // The login password travels in the exchange-password fields and the fund
  // password in the fund-password fields.
  if (m_mode == kModifyLoginPassword) {
    req.old_exch_pwd = oldPassword;
    req.exch_pwd = newPassword;
  } else {
    req.old_fund_pwd = oldPassword;
    req.fund_pwd = newPassword;
  }
  if (CTradeHandler::Instance().ModifyPassword(rsp, req, kShowOnFailure) != 0) return false;
  // Done only after the handler has answered 0, so a refused change leaves the stored login
  // password as it was. The hash is stored, not the typed text, and a changed fund password does
  // not touch it.
  if (m_mode == kModifyLoginPassword)
    CAppContext::Instance().SetLoginPwd(CTradeHandler::HashPassword(newPassword, false));
  return true;
}

void CModifyPwdDlg::ClearInputs() {
  m_old.ClearText();
  m_new.ClearText();
  m_confirmation.ClearText();
}

void CModifyPwdDlg::OnDestroy() {
  // The subclassing is removed while the window handle still exists, before the base class handles
  // the destruction.
  m_messagePass.UnsubclassWindow();
  CBaseDialog::OnDestroy();
}
