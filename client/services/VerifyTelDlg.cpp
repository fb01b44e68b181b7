/*
 * Takes the account opening through its SMS check in two exchanges: the button requests a code,
 * and OK sends the typed one for verification. m_remaining links the button handler that sets it,
 * the timer that lowers it and the button text that shows it. A failed request starts no
 * countdown, so the button stays usable. m_passed is set just before the dialog ends with IDOK.
 */
#include "client/services/VerifyTelDlg.h"

#include <cstdio>

#include "client/foundation/AppContext.h"
#include "client/services/AccountWizard.h"
#include "client/services/OpenAcctFlow.h"
#include "client/services/ServicesResource.h"

namespace {
constexpr UINT kCountdownPeriod = 1000;
const char kGetCodeText[] = "获取验证码";
}  // namespace

BEGIN_MESSAGE_MAP(CVerifyTelDlg, CBaseDialog)
ON_BN_CLICKED(IDC_TEL_GET_CODE, OnGetCode)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CVerifyTelDlg::CVerifyTelDlg() : CBaseDialog(IDD_VERIFY_TEL, nullptr, false) {}

BOOL CVerifyTelDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetWindowText("手机动态码验证");
  SetDlgItemText(IDC_TEL_CARD_NO, MaskCardNumber(OpenAcctField("account_no")).c_str());
  SetDlgItemText(IDC_TEL_MOBILE, MaskMobile(OpenAcctField("mobile_phone")).c_str());
  // Holds typing to the 10 characters that CheckSmsCode accepts.
  if (CWnd* code = GetDlgItem(IDC_TEL_CODE)) code->SendMessage(EM_LIMITTEXT, 10, 0);
  return TRUE;
}

void CVerifyTelDlg::OnGetCode() {
  std::string message;
  if (RequestSmsCode(message) != 0) {
    CAppContext::Instance().ShowMessageBox(message, "获取手机验证码提示", nullptr, MB_OK | MB_ICONWARNING);
    return;
  }
  m_remaining = kValiditySeconds;
  GetDlgItem(IDC_TEL_GET_CODE)->EnableWindow(FALSE);
  ShowCountdown();
  // The countdown is running before the box opens, so it does not wait for the user to close it.
  SetTimer(kCountdownTimer, kCountdownPeriod, nullptr);
  CAppContext::Instance().ShowMessageBox(message, "获取手机验证码提示", this, MB_OK | MB_ICONWARNING);
}

void CVerifyTelDlg::ShowCountdown() {
  char text[64];
  snprintf(text, sizeof text, "等待%d秒", m_remaining);
  SetDlgItemText(IDC_TEL_GET_CODE, text);
}

void CVerifyTelDlg::OnTimer(UINT_PTR id) {
  if (id != kCountdownTimer) {
    CBaseDialog::OnTimer(id);
    return;
  }
  // From 120 the first tick shows 119; the 120th reaches 0 and falls through to free the button.
  if (--m_remaining > 0) {
    ShowCountdown();
    return;
  }
  m_remaining = 0;
  KillTimer(kCountdownTimer);
  SetDlgItemText(IDC_TEL_GET_CODE, kGetCodeText);
  GetDlgItem(IDC_TEL_GET_CODE)->EnableWindow(TRUE);
}

void CVerifyTelDlg::OnOK() {
  CString typed;
  GetDlgItemText(IDC_TEL_CODE, typed);
  const std::string code = typed.GetString();
  std::string message = CheckSmsCode(code);
  if (!message.empty()) {
    CAppContext::Instance().ShowMessageBox(message, "开户信息录入错误提示", this, MB_OK | MB_ICONWARNING);
    return;
  }
  // A refused code leaves the dialog open and the countdown running, so the user can correct it.
  if (VerifySmsCode(code, message) != 0) {
    CAppContext::Instance().ShowMessageBox(message, "手机验证提示", nullptr, MB_OK | MB_ICONWARNING);
    return;
  }
  m_passed = true;
  EndDialog(IDOK);
}

void CVerifyTelDlg::OnCancel() {
  if (AskCancelOpening(nullptr)) EndDialog(IDCANCEL);
}

void CVerifyTelDlg::OnDestroy() {
  KillTimer(kCountdownTimer);
  CBaseDialog::OnDestroy();
}
