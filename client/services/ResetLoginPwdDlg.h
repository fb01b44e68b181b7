#pragma once
// The login password reset window that the login window's "忘记密码" opens
// before anyone is logged in: it opens the trading API as the login does,
// proves the customer by certificate, bank card, a picture captcha and an
// SMS code (K004 operation 2), and sets the new login password (K004
// operation 1, the password as the trade handler's digest).
#include <functional>
#include <string>

#include "client/controls/BaseEdit.h"
#include "client/controls/DataCombos.h"
#include "client/controls/LimitInputEdit.h"
#include "client/services/PhoneCodeDlg.h"

class CResetLoginPwdDlg : public CPhoneCodeDlg {
 public:
  // Opens the trading API from config.ini and the proxy settings: 0, or -1
  // after the failure was shown.
  using Connector = std::function<int()>;

  CResetLoginPwdDlg(CWnd* parent, Connector connect);
  ~CResetLoginPwdDlg() override;

  bool IsConnected() const { return m_connected; }

  int ConnectServer();
  void LoadCertType();
  bool CheckInput();
  afx_msg void OnGetCode();
  afx_msg void OnBnClickedOk();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void OnOK() override { OnBnClickedOk(); }
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void InitControls();
  int SendCodeRequest(std::string& message);
  void FillIdentity(struct ReqRecoverPassword& req) const;
  bool Refuse(const char* message, int focus);
  void WipeSecrets();

  Connector m_connect;
  bool m_connected = false;
  CDataComb m_certType;
  CMyFilterEdit m_certNum, m_card, m_new, m_confirm, m_codeEdit, m_acctNo;
  CLimitInputEdit m_captchaEdit;
};

// Runs the window modally over the login window (the login window opens
// the trading API for it); IDOK after a reset.
int RunResetLoginPassword(CWnd* loginWindow);
