/*
 * Collects a new fund password, a captcha answer and an SMS code, and sends the reset request once
 * they pass the local checks. DoDataExchange binds the controls, including the captcha and
 * get-code button that the base class owns, and OnInitDialog then sets their limits and attaches
 * the code requester. OnBnClickedOk runs CheckInput first and reads the fields again for the
 * request. Plain password copies are overwritten with zeros after use.
 */
#include "client/services/ResetFundPwdDlg.h"

#include "client/controls/InputLimits.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/IniSection.h"
#include "client/messages/MsgAccount.h"
#include "client/services/MoneyResource.h"
#include "client/services/PasswordRules.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kResetFundOperation = 3;
constexpr int kResetFundCaptchaLength = 4;
constexpr int kResetFundCodeLength = 6;
}  // namespace

BEGIN_MESSAGE_MAP(CResetFundPwdDlg, CPhoneCodeDlg)
ON_BN_CLICKED(IDOK, OnBnClickedOk)
ON_BN_CLICKED(IDC_RF_GET_CODE, OnGetCode)
END_MESSAGE_MAP()

CResetFundPwdDlg::CResetFundPwdDlg(CWnd* parent, bool hosted)
    : CPhoneCodeDlg(IDD_RESET_FUND_PWD, parent, hosted, IDC_RF_CAPTCHA) {}

void CResetFundPwdDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_RF_ACCT_NO, m_acctNo);
  DDX_Control(exchange, IDC_RF_NEW, m_new);
  DDX_Control(exchange, IDC_RF_CONFIRM, m_confirm);
  DDX_Control(exchange, IDC_RF_CAPTCHA, m_captchaEdit);
  DDX_Control(exchange, IDC_RF_CAPTCHA_PICTURE, m_captcha);
  DDX_Control(exchange, IDC_RF_CODE, m_codeEdit);
  DDX_Control(exchange, IDC_RF_GET_CODE, m_getCode);
}

BOOL CResetFundPwdDlg::OnInitDialog() {
  // Comes first because it runs the data exchange that binds the control members; the calls below
  // need their windows.
  CBaseDialog::OnInitDialog();
  SetWindowText("资金密码重置");
  m_captcha.Init(SW_SHOW, CVerCodeCtrl::kDigitsOnly, kResetFundCaptchaLength);
  m_captchaEdit.SetModeAndLength(FilterRules::kDigits, kResetFundCaptchaLength);
  m_captchaEdit.SendMessage(EM_LIMITTEXT, kResetFundCaptchaLength, 0);
  m_codeEdit.SetModeAndLength(FilterRules::kDigits, kResetFundCodeLength);
  m_codeEdit.SendMessage(EM_LIMITTEXT, kResetFundCodeLength, 0);
  // Must precede any click on the get-code button, since RequestCode does nothing without an
  // owner.
  m_code.Attach(this, IDC_RF_GET_CODE, IDC_RF_CODE, CPhoneCodeRequester::kNumberCaption);
  m_code.SetOperationName("获取手机验证码");
  SetDlgItemText(IDC_RF_ACCT_NO, CAppContext::Instance().GetAcctNo().c_str());
  return TRUE;
}

void CResetFundPwdDlg::OnGetCode() { m_code.RequestCode(); }

// Reads the password through the edit's own GetPassword and empties the intermediate CString; the
// caller is left to overwrite the returned copy.
std::string CResetFundPwdDlg::Password(COskEdit& edit) {
  CString text;
  edit.GetPassword(text);
  std::string password = text.GetString();
  text.Empty();
  return password;
}

// Reports only the first failure, in the order of the chain, and returns true when no message was
// chosen. For example, "12345" stops at the length test with 5 bytes, while "1112345" passes it
// and stops at the repeated characters before its rising run is looked at.
bool CResetFundPwdDlg::CheckInput() {
  std::string password = Password(m_new), confirmation = Password(m_confirm);
  CIniSection tips;
  tips.LoadLanguageSection("Tips");
  const std::string title = tips.GetString("tip", "提示");
  const char* message = nullptr;
  int focus = 0;
  bool newCaptcha = false;
  CString captcha, code;
  m_captchaEdit.GetWindowText(captcha);
  m_codeEdit.GetWindowText(code);
  if (password.empty()) {
    message = "请输入资金密码";
  } else if (confirmation.empty()) {
    message = "请输入重置资金密码";
  } else if (!IsPasswordLengthValid(password)) {
    message = "密码长度必须为6-16位";
    focus = IDC_RF_NEW;
  } else if (CAppContext::HasRepeatedChars(password, 3)) {
    message = "密码不能连续3位相同";
  } else if (CAppContext::HasSequentialChars(password, true, 3) ||
             CAppContext::HasSequentialChars(password, false, 3)) {
    message = "密码不能为3位连续数字";
  } else if (confirmation != password) {
    message = "新密码和确认密码不一致";
  } else if (!m_captcha.CheckCode(captcha.GetString())) {
    message = "验证码不正确";
    focus = IDC_RF_CAPTCHA;
    newCaptcha = true;
  } else if (code.IsEmpty()) {
    message = "请输入手机验证码";
  }
  // Overwritten on success and failure alike, and before the message box can hold the method up.
  // Only these local copies are cleared; the edits keep their text for OnBnClickedOk.
  password.assign(password.size(), '\0');
  confirmation.assign(confirmation.size(), '\0');
  if (!message) return true;
  CAppContext::Instance().ShowMessageBox(message, title, this, MB_OK | MB_ICONEXCLAMATION);
  // Only a wrong captcha sends the picture a mouse press and empties its edit; the other failures
  // keep what was typed.
  if (newCaptcha) {
    m_captcha.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    m_captchaEdit.SetWindowText("");
  }
  // 0 means that no field was picked, and the focus is left alone.
  if (focus != 0) GetDlgItem(focus)->SetFocus();
  return false;
}

// Both outcomes end in OnCancel, so a failed reset also closes the window. That call must stay
// last, because the object may no longer exist after it and no member can be used.
void CResetFundPwdDlg::OnBnClickedOk() {
  if (!CheckInput()) return;
  ReqRecoverPassword req;
  req.oper_flag = kResetFundOperation;
  CString code, acctNo;
  m_codeEdit.GetWindowText(code);
  m_acctNo.GetWindowText(acctNo);
  req.dy_password = code.GetString();
  req.exch_pwd = Password(m_new);
  req.acct_no = acctNo.GetString();
  RspHeader rsp;
  const int result = CTradeHandler::Instance().ResetFundPassword(rsp, req, "资金密码重置", kNoTipOfItsOwn);
  // The request's copies of the password and the code are cleared as soon as the call returns,
  // before a message is shown.
  req.exch_pwd.assign(req.exch_pwd.size(), '\0');
  req.dy_password.assign(req.dy_password.size(), '\0');
  CAppContext& context = CAppContext::Instance();
  if (result != 0) context.ShowMessage("资金密码重置失败，失败信息：" + rsp.rsp_msg, this);
  else context.ShowMessage("资金密码重置成功，请使用新资金密码进行操作。", this);
  // A hosted window is deleted by the main window here.
  OnCancel();
}
