/*
 * Resets a login password before anyone is logged in. RunResetLoginPassword opens the window with
 * a connector, and OnInitDialog sets up the controls before it connects. OnGetCode checks the
 * captcha and identity fields and lets the inherited m_code call back into SendCodeRequest;
 * OnBnClickedOk runs CheckInput and sends the reset itself. Both requests have the same type and
 * differ in oper_flag, and FillIdentity fills the customer's fields for both. Passwords are
 * overwritten in the local strings after use and in the edits on success and on destruction.
 */
#include "client/services/ResetLoginPwdDlg.h"

#include "client/controls/InputLimits.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/IniSection.h"
#include "client/messages/MsgAccount.h"
#include "client/services/AccountResource.h"
#include "client/services/CertTypes.h"
#include "client/services/PasswordRules.h"
#include "client/shell/LoginDlg.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kResetLoginOperation = 1;
constexpr int kResetLoginSendCodeOperation = 2;
constexpr int kResetLoginTextLength = 30;
constexpr int kResetLoginPasswordLength = 20;
constexpr int kResetLoginCaptchaLength = 4;
constexpr int kResetLoginCodeLength = 6;
constexpr int kAcctNoLength = 20;
const char kResetLoginInputError[] = "信息输入错误";
// The login password's rules of the combined change window; there is no old
// password and no account before the login.
const PasswordRuleSet kResetLoginRules = {false, true, false, true, 3, 3, false, true};

// GetBuffer gives write access to the characters, so the zeros replace them in place;
// ReleaseBuffer(0) then sets the length to zero.
void WipeText(CString& text) {
  if (text.IsEmpty()) return;
  memset(text.GetBuffer(), 0, size_t(text.GetLength()));
  text.ReleaseBuffer(0);
}

// Assigning zeros at the same size overwrites the characters in the existing storage. clear()
// alone would shorten the string and leave the old characters in memory.
void WipeText(std::string& text) {
  text.assign(text.size(), '\0');
  text.clear();
}
}  // namespace

BEGIN_MESSAGE_MAP(CResetLoginPwdDlg, CPhoneCodeDlg)
ON_BN_CLICKED(IDOK, OnBnClickedOk)
ON_BN_CLICKED(IDC_RL_GET_CODE, OnGetCode)
ON_EN_CHANGE(IDC_RL_CAPTCHA, OnCaptchaChanged)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CResetLoginPwdDlg::CResetLoginPwdDlg(CWnd* parent, Connector connect)
    : CPhoneCodeDlg(IDD_RESET_LOGIN_PWD, parent, false, IDC_RL_CAPTCHA), m_connect(std::move(connect)) {}

CResetLoginPwdDlg::~CResetLoginPwdDlg() = default;

void CResetLoginPwdDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_RL_CERT_TYPE, m_certType);
  DDX_Control(exchange, IDC_RL_CERT_NUM, m_certNum);
  DDX_Control(exchange, IDC_RL_CARD, m_card);
  DDX_Control(exchange, IDC_RL_CAPTCHA, m_captchaEdit);
  DDX_Control(exchange, IDC_RL_CAPTCHA_PICTURE, m_captcha);
  DDX_Control(exchange, IDC_RL_NEW, m_new);
  DDX_Control(exchange, IDC_RL_CONFIRM, m_confirm);
  DDX_Control(exchange, IDC_RL_CODE, m_codeEdit);
  DDX_Control(exchange, IDC_RL_GET_CODE, m_getCode);
  DDX_Control(exchange, IDC_RL_ACCT_NO, m_acctNo);
}

BOOL CResetLoginPwdDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetWindowText("登录密码重置");
  InitControls();
  // Connects last, when the controls are ready. A failure does not close the window: the result is
  // kept for IsConnected, and the return value only tells the dialog manager whether to set the
  // default focus.
  m_connected = ConnectServer() == 0;
  return m_connected ? TRUE : FALSE;
}

void CResetLoginPwdDlg::InitControls() {
  LoadCertType();
  for (CMyFilterEdit* edit : {&m_certNum, &m_card}) {
    edit->SetModeAndLength(FilterRules::kAnyText, kResetLoginTextLength);
    edit->SendMessage(EM_LIMITTEXT, kResetLoginTextLength, 0);
  }
  for (CMyFilterEdit* edit : {&m_new, &m_confirm}) {
    edit->SetModeAndLength(FilterRules::kAnyText, kResetLoginPasswordLength);
    edit->SendMessage(EM_LIMITTEXT, kResetLoginPasswordLength, 0);
  }
  m_codeEdit.SetModeAndLength(FilterRules::kAnyText, kResetLoginCodeLength);
  m_codeEdit.SendMessage(EM_LIMITTEXT, kResetLoginCodeLength, 0);
  // Hidden and disabled, so the customer cannot type here, yet OnBnClickedOk still sends its text
  // as acct_no.
  m_acctNo.SetModeAndLength(FilterRules::kAnyText, kAcctNoLength);
  m_acctNo.ShowWindow(SW_HIDE);
  m_acctNo.EnableWindow(FALSE);
  m_captchaEdit.SetDigitMode(kResetLoginCaptchaLength);
  m_captchaEdit.SendMessage(EM_LIMITTEXT, kResetLoginCaptchaLength, 0);
  m_captcha.Init(SW_SHOW, CVerCodeCtrl::kDigitsOnly, kResetLoginCaptchaLength);
  m_code.Attach(this, IDC_RL_GET_CODE, IDC_RL_CODE, CPhoneCodeRequester::kWaitCaption);
  // The callback captures this, so it must not run once the dialog is gone; OnDestroy stops the
  // requester for that reason.
  m_code.SetRequest([this](std::string& message) { return SendCodeRequest(message); });
  m_code.SetFailureTexts("验证码获取失败，失败信息：", "验证码获取");
  m_getCode.EnableWindow(FALSE);
}

// Without a connector the result is 0, which OnInitDialog takes as connected; calling an empty
// std::function would throw.
int CResetLoginPwdDlg::ConnectServer() { return m_connect ? m_connect() : 0; }

void CResetLoginPwdDlg::LoadCertType() {
  m_certType.ClearItems();
  if (LoadCertTypes(&m_certType, "CResetPwdDlg::LoadCertType") > 0) m_certType.SetCurSel(0);
}

void CResetLoginPwdDlg::OnDestroy() {
  // The order matters: first the requester stops, then the edits are overwritten. WM_DESTROY
  // reaches the dialog before its child windows are destroyed, so the edits can still be written
  // to.
  m_code.Stop();
  WipeSecrets();
  CPhoneCodeDlg::OnDestroy();
}

// The result is false in every case, so a check can show its message and fail in one return
// statement. A focus of 0 leaves the focus where it is.
bool CResetLoginPwdDlg::Refuse(const char* message, int focus) {
  CAppContext::Instance().ShowMessageBox(message, kResetLoginInputError, this, MB_OK | MB_ICONEXCLAMATION);
  if (focus != 0)
    if (CWnd* control = GetDlgItem(focus)) control->SetFocus();
  return false;
}

void CResetLoginPwdDlg::FillIdentity(ReqRecoverPassword& req) const {
  req.cert_type_id = m_certType.GetCurData();
  req.cert_num = Text(IDC_RL_CERT_NUM);
  req.account_no = Text(IDC_RL_CARD);
}

// Runs as m_code's callback. The result code is returned and the response's text goes out through
// message, so the requester can report a failure.
int CResetLoginPwdDlg::SendCodeRequest(std::string& message) {
  ReqRecoverPassword req;
  req.oper_flag = kResetLoginSendCodeOperation;
  FillIdentity(req);
  RspHeader rsp;
  const int result = CTradeHandler::Instance().RecoverPassword(rsp, req, "验证码获取", kNoTipOfItsOwn);
  message = rsp.rsp_msg;
  return result;
}

void CResetLoginPwdDlg::OnGetCode() {
  // The captcha is only a client-side gate: the button stays locked until
  // the picture's digits are typed.
  if (!m_captcha.CheckCode(Text(IDC_RL_CAPTCHA).c_str())) return;
  if (Text(IDC_RL_CERT_NUM).empty()) {
    Refuse("请输入证件号码", 0);
    return;
  }
  if (Text(IDC_RL_CARD).empty()) {
    Refuse("请输入银行卡号", 0);
    return;
  }
  m_code.RequestCode();
}

// Stops at the first failed check, so the customer sees one message at a time. The order is
// identity, captcha, new password, then the SMS code.
bool CResetLoginPwdDlg::CheckInput() {
  if (Text(IDC_RL_CERT_NUM).empty()) return Refuse("请输入证件号码", 0);
  if (Text(IDC_RL_CARD).empty()) return Refuse("请输入银行卡号", 0);
  if (!m_captcha.CheckCode(Text(IDC_RL_CAPTCHA).c_str())) return Refuse("验证码输入错误", IDC_RL_CAPTCHA);
  CString typedNew, typedConfirm;
  m_new.GetWindowText(typedNew);
  m_confirm.GetWindowText(typedConfirm);
  std::string password = typedNew.GetString(), confirmation = typedConfirm.GetString();
  WipeText(typedNew);
  WipeText(typedConfirm);
  // Both verdicts are taken before the copies are wiped, because afterwards the two strings are
  // empty and can no longer be judged. An empty entry skips the rule check and gets its own
  // message below.
  const bool empty = password.empty() || confirmation.empty();
  const PasswordFault fault =
      empty ? PasswordFault::kNone : CheckPassword(kResetLoginRules, "", password, confirmation, "");
  WipeText(password);
  WipeText(confirmation);
  if (empty) return Refuse("密码输入不能为空", IDC_RL_NEW);
  CIniSection tips;
  tips.LoadLanguageSection("Tips");
  switch (fault) {
    case PasswordFault::kNewLength:
      return Refuse(tips.GetString("PwdIsSixAndTen2", "密码长度必须在6-16位之间！").c_str(), IDC_RL_NEW);
    case PasswordFault::kNotLettersAndDigits:
      return Refuse("登录密码不能为包含特殊字符或者全数字、全字母", IDC_RL_NEW);
    case PasswordFault::kRepeated:
      return Refuse("登录密码不能连续3位相同", IDC_RL_NEW);
    case PasswordFault::kSequential:
      return Refuse("登录密码不能为3位连续数字", IDC_RL_NEW);
    case PasswordFault::kConfirmDiffers:
      return Refuse("两次密码输入不相同", IDC_RL_CONFIRM);
    default:
      break;
  }
  // Only the presence of the code is checked here; whether it is the right one shows in the result
  // of the reset request.
  if (Text(IDC_RL_CODE).empty()) return Refuse("请输入验证码", IDC_RL_CODE);
  return true;
}

void CResetLoginPwdDlg::OnBnClickedOk() {
  if (!CheckInput()) return;
  ReqRecoverPassword req;
  req.oper_flag = kResetLoginOperation;
  FillIdentity(req);
  req.dy_password = Text(IDC_RL_CODE);
  // Reads the password from the edit again, since CheckInput wiped its own copies and returned
  // only a verdict.
  CString typed;
  m_new.GetWindowText(typed);
  req.exch_pwd = typed.GetString();
  WipeText(typed);
  req.acct_no = Text(IDC_RL_ACCT_NO);
  RspHeader rsp;
  const int result = CTradeHandler::Instance().RecoverPassword(rsp, req, "密码找回", kNoTipOfItsOwn);
  // Wiped before the result is looked at, so the failure path's early return is covered too.
  WipeText(req.exch_pwd);
  WipeText(req.dy_password);
  CAppContext& context = CAppContext::Instance();
  if (result != 0) {
    context.ShowMessageBox("密码重置失败，失败信息：" + rsp.rsp_msg, "密码重置失败", this, MB_OK | MB_ICONEXCLAMATION);
    // The window stays open with its fields as typed, so the customer can correct them and try
    // again.
    return;
  }
  context.ShowMessageBox("密码重置成功，请使用新密码登录。", "密码重置成功", this, MB_OK | MB_ICONEXCLAMATION);
  WipeSecrets();
  // Names CDialog explicitly: a plain OnOK() would call this class's override and enter this
  // handler again.
  CDialog::OnOK();
}

// Also runs from OnDestroy, possibly for a second time; the edits are then empty and nothing more
// is overwritten. Controls without a window are skipped.
void CResetLoginPwdDlg::WipeSecrets() {
  for (CMyFilterEdit* edit : {&m_new, &m_confirm, &m_codeEdit}) {
    if (!edit->GetSafeHwnd()) continue;
    const int length = edit->GetWindowTextLength();
    // Puts as many spaces over the text as it had characters before emptying it: eight characters
    // become eight spaces, then nothing.
    if (length > 0) edit->SetWindowText(std::string(size_t(length), ' ').c_str());
    edit->SetWindowText("");
  }
}

// If the parent is not a CLoginDlg, the cast gives null and the connector reports 0 without
// opening anything. The login window must outlive the modal loop, because the connector keeps its
// pointer.
int RunResetLoginPassword(CWnd* loginWindow) {
  auto* login = dynamic_cast<CLoginDlg*>(loginWindow);
  CResetLoginPwdDlg dialog(loginWindow, [login]() { return login ? login->InitTradeApiFromConfig(false) : 0; });
  return int(dialog.DoModal());
}
