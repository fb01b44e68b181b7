#pragma once
// The fund password reset window (command 1153): a new fund password twice,
// a picture captcha and an SMS code; K004_1 with operation 3 is sent once
// the checks pass, and the window closes whatever the answer.
#include "client/controls/BaseDialog.h"
#include "client/controls/BaseEdit.h"
#include "client/controls/Buttons.h"
#include "client/controls/OskEdit.h"
#include "client/controls/VerCodeCtrl.h"
#include "client/services/PhoneCodeRequester.h"

constexpr int kResetFundPwdCommand = 1153;

class CResetFundPwdDlg : public CBaseDialog {
 public:
  CResetFundPwdDlg(CWnd* parent, bool hosted);
  BOOL Create(CWnd* parent);

  CVerCodeCtrl& Captcha() { return m_captcha; }
  CPhoneCodeRequester& CodeRequester() { return m_code; }
  bool CheckInput();
  afx_msg void OnBnClickedOk();
  afx_msg void OnGetCode();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void OnOK() override { OnBnClickedOk(); }
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  std::string Password(COskEdit& edit);

  CMyFilterEdit m_acctNo, m_captchaEdit, m_codeEdit;
  COskEdit m_new, m_confirm;
  CVerCodeCtrl m_captcha;
  CMyButton m_getCode;
  CPhoneCodeRequester m_code;
};
