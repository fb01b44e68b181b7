#pragma once
// The lock screen: a modal window that keeps the trading client locked until
// the customer types the login password again (any input unlocks in offline
// mode). While it lives the main window's pop-ups are suppressed (3155), and
// the market program's frame is disabled; unlocking releases both. Closing
// it through its system menu asks the main window to end the client.
#include <afxwin.h>

#include "client/controls/BaseDialog.h"
#include "client/controls/OskEdit.h"
#include "client/controls/WndMsgPass.h"

class CLockScreenDlg : public CBaseDialog {
 public:
  // Suppresses the main window's pop-ups at once (and hides them unless the
  // client runs inside the market program).
  explicit CLockScreenDlg(CWnd* parent = nullptr, bool hosted = false);
  COskEdit& GetPasswordEdit() { return m_password; }

 protected:
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  // Unlock: checks the typed password; IDOK when it is the login password.
  void OnOK() override;
  // Esc does not unlock.
  void OnCancel() override {}
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void Unlock();

  CWndMsgPassHandle m_messagePass;
  COskEdit m_password;
};
