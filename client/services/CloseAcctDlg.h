#pragma once
// The account closing and interest settlement window: mode 0 closes the
// account (K003 operation 1, command 1146), modes 1 and 2 settle its
// interest (K003 operation 3; 1148 before a closing, 1152 before another
// bank's card is changed). Each needs both passwords, a picture captcha and
// an SMS code; the get-code button is free only while the captcha answer is
// right and no countdown runs. A successful closing asks the main window to
// end the client.
#include "client/controls/BaseEdit.h"
#include "client/controls/LimitInputEdit.h"
#include "client/services/PhoneCodeDlg.h"

constexpr int kCloseAcctCommand = 1146;
constexpr int kCloseAcctInterestCommand = 1148;
constexpr int kCardChangeInterestCommand = 1152;

class CCloseAcctDlg : public CPhoneCodeDlg {
 public:
  enum Mode { kClose = 0, kCloseInterest = 1, kCardInterest = 2 };
  CCloseAcctDlg(CWnd* parent, int mode, bool hosted);

  int Mode() const { return m_mode; }
  bool CheckInput();
  afx_msg void OnBnClickedOk();
  afx_msg void OnGetCode();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void OnOK() override { OnBnClickedOk(); }
  DECLARE_MESSAGE_MAP()

 private:
  void Say(const std::string& text, const char* title);

  int m_mode;
  CMyFilterEdit m_acctNo, m_loginPwd, m_fundPwd, m_codeEdit;
  CLimitInputEdit m_captchaEdit;
};

// The makers of the three commands' windows.
CWnd* MakeCloseAcctWindow(CWnd* mainWindow, int mode);
