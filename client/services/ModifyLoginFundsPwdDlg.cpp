/*
 * Changes the login and the fund password with one request. OnBnClickedOk first runs CheckInput,
 * which copies the edits into m_texts and checks them group by group, and then builds the request
 * from those copies, so the check cannot be left out. kEditIds, m_edits and m_texts share one
 * index: old, new and confirmation of the login password at 0 to 2, of the fund password at 3 to
 * 5. The copies are plain text and are overwritten after a successful change and when the window
 * goes.
 */
#include "client/services/ModifyLoginFundsPwdDlg.h"

#include "client/controls/InputLimits.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/messages/MsgLogin.h"
#include "client/services/MoneyResource.h"
#include "client/services/PasswordRules.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kPasswordChangeOperation = 1;
constexpr UINT kKeyboardBitmap = 2014;
const int kEditIds[6] = {IDC_MP_LOGIN_OLD, IDC_MP_LOGIN_NEW, IDC_MP_LOGIN_CONFIRM,
                         IDC_MP_FUND_OLD,  IDC_MP_FUND_NEW,  IDC_MP_FUND_CONFIRM};

std::string PasswordSectionText(const char* section, const char* key, const char* text) {
  CIniSection texts;
  texts.LoadLanguageSection(section);
  return texts.GetString(key, text);
}
}  // namespace

// One group's edits and texts (steps 1-8 of the check).
struct CModifyLoginFundsPwdDlg::Group {
  int first;  // index of the old password's edit
  const char* lengthText;
  const char* accountText;
  const char* mixText;
  const char* repeatText;
  const char* sequenceText;
  const char* confirmText;
};

BEGIN_MESSAGE_MAP(CModifyLoginFundsPwdDlg, CBaseDialog)
ON_BN_CLICKED(IDOK, OnBnClickedOk)
ON_COMMAND_RANGE(IDC_MP_LOGIN_OLD_KEYS, IDC_MP_LOGIN_CONFIRM_KEYS, OnKeysButton)
ON_COMMAND_RANGE(IDC_MP_FUND_OLD_KEYS, IDC_MP_FUND_CONFIRM_KEYS, OnKeysButton)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CModifyLoginFundsPwdDlg::CModifyLoginFundsPwdDlg(CWnd* parent)
    : CBaseDialog(IDD_MODIFY_LOGIN_FUNDS_PWD, parent, false) {}

CModifyLoginFundsPwdDlg::~CModifyLoginFundsPwdDlg() { WipeTexts(); }

void CModifyLoginFundsPwdDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  for (int i = 0; i < 6; ++i) DDX_Control(exchange, kEditIds[i], m_edits[i]);
}

BOOL CModifyLoginFundsPwdDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  m_keyboard.reset(new CKeyBoard(this));
  // When creation fails the pointer is left null, and the dialog works on without a keyboard; the
  // later uses test for that.
  if (!m_keyboard->Create(CKeyBoard::kTemplate, this)) m_keyboard.reset();
  else m_keyboard->ShowWindow(SW_HIDE);
  for (int id : {IDC_MP_LOGIN_OLD_KEYS, IDC_MP_LOGIN_NEW_KEYS, IDC_MP_LOGIN_CONFIRM_KEYS, IDC_MP_FUND_OLD_KEYS,
                 IDC_MP_FUND_NEW_KEYS, IDC_MP_FUND_CONFIRM_KEYS})
    if (CWnd* button = GetDlgItem(id)) {
      button->ModifyStyle(0, BS_BITMAP);
      button->SendMessage(
          BM_SETIMAGE, IMAGE_BITMAP,
          reinterpret_cast<LPARAM>(::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(kKeyboardBitmap))));
    }
  // Has to exist and be attached to the window before the password edits are given its pointer
  // below.
  m_messagePass.reset(new CWndMsgPassHandle);
  m_messagePass->SubclassWindow(m_hWnd);
  for (COskEdit& edit : m_edits) InitPasswordEdit(&edit, m_messagePass.get());
  return TRUE;
}

void CModifyLoginFundsPwdDlg::OnDestroy() {
  CBaseDialog::OnDestroy();
  // The window is destroyed before its object is released, and only if it still exists.
  if (m_keyboard && ::IsWindow(m_keyboard->GetSafeHwnd())) m_keyboard->DestroyWindow();
  m_keyboard.reset();
  // The handle is still on the stack of this message: it goes with the
  // window object.
  if (m_messagePass) m_messagePass->UnsubclassWindow();
  // Covers leaving by cancel or after a failed check, where OnBnClickedOk has not wiped the
  // copies.
  WipeTexts();
}

// Each text is overwritten at its full length first, because clear alone resets the size and
// leaves the characters in the buffer.
void CModifyLoginFundsPwdDlg::WipeTexts() {
  for (std::string& text : m_texts) {
    text.assign(text.size(), '\0');
    text.clear();
  }
}

// The result is a plain copy that the caller has to wipe. An id outside kEditIds gives an empty
// string.
std::string CModifyLoginFundsPwdDlg::Password(int editId) {
  for (int i = 0; i < 6; ++i)
    if (kEditIds[i] == editId) {
      CString text;
      m_edits[i].GetPassword(text);
      std::string password = text.GetString();
      text.Empty();
      return password;
    }
  return std::string();
}

bool CModifyLoginFundsPwdDlg::CheckGroup(const Group& group) {
  for (int i = group.first; i < group.first + 3; ++i) {
    // The previous attempt's password is overwritten before the assignment lets go of its buffer.
    m_texts[i].assign(m_texts[i].size(), '\0');
    m_texts[i] = Password(kEditIds[i]);
  }
  const std::string& oldPassword = m_texts[group.first];
  const std::string& newPassword = m_texts[group.first + 1];
  const std::string& confirmation = m_texts[group.first + 2];
  const PasswordFault fault =
      CheckPassword(kChangePasswordRules, oldPassword, newPassword, confirmation, CAppContext::Instance().GetUserId());
  if (fault == PasswordFault::kNone) return true;
  const std::string tipTitle = PasswordSectionText("Tips", "tip", "提示");
  std::string text, title = tipTitle;
  // 0 leaves the focus alone; the faults about the account, the character mix, repeats and
  // sequences name no edit.
  int focus = 0;
  switch (fault) {
    case PasswordFault::kOldLength:
    case PasswordFault::kNewLength:
      text = PasswordSectionText("Tips", "PwdIsSixAndTen2", group.lengthText);
      title = CLanguageMgr::Instance().GetLoginText("LoginFailTitle").GetString();
      // For the new fund password this is index 3 + 1 = 4, IDC_MP_FUND_NEW.
      focus = kEditIds[group.first + (fault == PasswordFault::kOldLength ? 0 : 1)];
      break;
    case PasswordFault::kSameAsAccount:
      text = group.accountText;
      break;
    case PasswordFault::kNotLettersAndDigits:
      text = group.mixText;
      break;
    case PasswordFault::kRepeated:
      text = group.repeatText;
      break;
    case PasswordFault::kSequential:
      text = group.sequenceText;
      break;
    case PasswordFault::kSameAsOld:
      text = PasswordSectionText("Tips", "NewOldPswtip", "新密码不能和旧的密码相同");
      focus = kEditIds[group.first + 1];
      break;
    case PasswordFault::kConfirmDiffers:
      text = PasswordSectionText("ModifyPwdDlg", "PswDiff", group.confirmText);
      focus = kEditIds[group.first + 2];
      break;
    case PasswordFault::kNone:
      break;
  }
  // The message box takes the focus while it is open, so the edit gets it only afterwards.
  CAppContext::Instance().ShowMessageBox(text, title, this, MB_OK | MB_ICONEXCLAMATION);
  if (focus != 0)
    if (CWnd* edit = GetDlgItem(focus)) edit->SetFocus();
  return false;
}

bool CModifyLoginFundsPwdDlg::CheckInput() {
  static const Group login = {0,
                              "密码长度必须在6-16位之间！",
                              "登录密码不能与账号相同",
                              "登录密码不能为包含特殊字符或者全数字、全字母",
                              "登录密码不能连续3位相同",
                              "登录密码不能为3位连续数字",
                              "登录两次输入的密码不一致"};
  static const Group fund = {3,
                             "资金密码长度必须在6-16位之间！",
                             "资金密码不能与账号相同",
                             "资金密码不能为包含特殊字符或者全数字、全字母",
                             "资金密码不能连续3位相同",
                             "资金密码不能为3位连续数字",
                             "资金密码两次输入的密码不一致"};
  // Both passwords must pass. A fault in the login group ends the check before the fund edits are
  // read, so the user sees one message at a time.
  return CheckGroup(login) && CheckGroup(fund);
}

void CModifyLoginFundsPwdDlg::OnBnClickedOk() {
  if (!CheckInput()) return;
  ReqModifyPassword req;
  req.oper_flag = kPasswordChangeOperation;
  // The confirmations at 2 and 5 serve only the check and are not sent.
  req.old_exch_pwd = m_texts[0];
  req.exch_pwd = m_texts[1];
  req.old_fund_pwd = m_texts[3];
  req.fund_pwd = m_texts[4];
  RspHeader rsp;
  const int result = CTradeHandler::Instance().ModifyPassword(rsp, req, kShowFailures);
  // Wiped before the result is looked at, so the request's copies go on failure as well. After a
  // failure the dialog stays open for another try.
  for (std::string* field : {&req.old_exch_pwd, &req.exch_pwd, &req.old_fund_pwd, &req.fund_pwd})
    field->assign(field->size(), '\0');
  if (result != 0) return;
  // The session's stored login password has to follow the change. The digest is taken from
  // m_texts[1] and so must be made before WipeTexts empties it.
  std::string digest = CTradeHandler::HashPassword(m_texts[1], false);
  CAppContext::Instance().SetLoginPwd(digest);
  digest.assign(digest.size(), '\0');
  WipeTexts();
  CAppContext::Instance().ShowMessage(PasswordSectionText("ModifyPwdDlg", "SuccessModify", "修改密码成功"), this);
  EndDialog(IDOK);
}

// The button's distance from the first id of its range picks the edit, so the ids of each range
// must be consecutive and in the order old, new, confirmation.
void CModifyLoginFundsPwdDlg::OnKeysButton(UINT id) {
  static const int edits[] = {IDC_MP_LOGIN_OLD, IDC_MP_LOGIN_NEW, IDC_MP_LOGIN_CONFIRM};
  static const int fundEdits[] = {IDC_MP_FUND_OLD, IDC_MP_FUND_NEW, IDC_MP_FUND_CONFIRM};
  if (id >= IDC_MP_LOGIN_OLD_KEYS && id <= IDC_MP_LOGIN_CONFIRM_KEYS) ToggleKeyboard(edits[id - IDC_MP_LOGIN_OLD_KEYS]);
  else if (id >= IDC_MP_FUND_OLD_KEYS && id <= IDC_MP_FUND_CONFIRM_KEYS)
    ToggleKeyboard(fundEdits[id - IDC_MP_FUND_OLD_KEYS]);
}

bool CModifyLoginFundsPwdDlg::IsKeyboardShown() const {
  return m_keyboard && ::IsWindow(m_keyboard->GetSafeHwnd()) && m_keyboard->IsWindowVisible();
}

// A second click on the same button hides the keyboard; a click on another button moves it to that
// edit.
void CModifyLoginFundsPwdDlg::ToggleKeyboard(int editId) {
  if (!GetDlgItem(editId) || !m_keyboard) return;
  if (editId == m_keyboardEdit && IsKeyboardShown()) m_keyboard->ShowWindow(SW_HIDE);
  else m_keyboard->ShowForCtrl(editId);
  // Remembered even when the keyboard was just hidden, which is why the test above also asks
  // whether it is shown: a third click opens it again.
  m_keyboardEdit = editId;
}
