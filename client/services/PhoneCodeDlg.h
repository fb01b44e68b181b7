#pragma once
// What the windows that ask for a one-time SMS code share: the picture
// captcha, the get-code button and its requester, whose countdown ticks the
// window passes on and which stops with the window. The get-code button is
// free only while the captcha's answer (typed in the window's captcha edit)
// is right and no countdown runs; each window maps the edit's change to
// `OnCaptchaChanged` where it wants that.
#include <string>

#include "client/controls/Buttons.h"
#include "client/controls/HostedDialog.h"
#include "client/controls/VerCodeCtrl.h"
#include "client/services/PhoneCodeRequester.h"

class CPhoneCodeDlg : public CHostedDialog {
 public:
  CPhoneCodeDlg(UINT templateId, CWnd* parent, bool hosted, int captchaEditId);

  CVerCodeCtrl& Captcha() { return m_captcha; }
  CPhoneCodeRequester& CodeRequester() { return m_code; }
  afx_msg void OnCaptchaChanged();

 protected:
  // The text of the child `id`; empty without one.
  std::string Text(int id) const;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  CVerCodeCtrl m_captcha;
  CMyButton m_getCode;
  CPhoneCodeRequester m_code;

 private:
  int m_captchaEditId;
};
