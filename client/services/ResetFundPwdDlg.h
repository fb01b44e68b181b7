#pragma once
// The fund password reset window (command 1153): a new fund password twice,
// a picture captcha and an SMS code; K004_1 with operation 3 is sent once
// the checks pass, and the window closes whatever the answer.
#include "client/controls/BaseEdit.h"
#include "client/controls/OskEdit.h"
#include "client/services/PhoneCodeDlg.h"

constexpr int kResetFundPwdCommand = 1153;

class CResetFundPwdDlg : public CPhoneCodeDlg {
 public:
  CResetFundPwdDlg(CWnd* parent, bool hosted);

  bool CheckInput();
  afx_msg void OnBnClickedOk();
  afx_msg void OnGetCode();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void OnOK() override { OnBnClickedOk(); }
  DECLARE_MESSAGE_MAP()

 private:
  std::string Password(COskEdit& edit);

  CMyFilterEdit m_acctNo, m_captchaEdit, m_codeEdit;
  COskEdit m_new, m_confirm;
};
