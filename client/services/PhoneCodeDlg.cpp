/*
 * Ties the get-code button to the captcha answer and passes the window's timer and destroy
 * messages to the countdown object.
 */
#include "client/services/PhoneCodeDlg.h"

BEGIN_MESSAGE_MAP(CPhoneCodeDlg, CHostedDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPhoneCodeDlg::CPhoneCodeDlg(UINT templateId, CWnd* parent, bool hosted, int captchaEditId)
    : CHostedDialog(templateId, parent, hosted), m_captchaEditId(captchaEditId) {}

std::string CPhoneCodeDlg::Text(int id) const {
  CString text;
  if (CWnd* control = GetDlgItem(id)) control->GetWindowText(text);
  return text.GetString();
}

void CPhoneCodeDlg::OnCaptchaChanged() {
  // During a countdown a right answer must not enable the button, so the change is ignored.
  if (m_code.IsCounting() || !m_getCode.GetSafeHwnd()) return;
  m_getCode.EnableWindow(m_captcha.CheckCode(Text(m_captchaEditId).c_str()) ? TRUE : FALSE);
}

void CPhoneCodeDlg::OnDestroy() {
  // Stopped before the base handler, while the window handle still exists for KillTimer.
  m_code.Stop();
  CHostedDialog::OnDestroy();
}

void CPhoneCodeDlg::OnTimer(UINT_PTR id) {
  if (!m_code.OnTimer(id)) CHostedDialog::OnTimer(id);
}
