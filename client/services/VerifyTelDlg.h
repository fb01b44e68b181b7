#pragma once
// The SMS code check page of the account opening: the card and the mobile
// number of the field map masked, "获取验证码" has the server send a code
// and counts its 120 seconds down on the button, "下一步" has the server
// verify the typed code. The countdown is a timer of the page's window, so
// it runs on the user-interface thread and ends with the window.
#include <functional>

#include "client/controls/BaseDialog.h"

class CVerifyTelDlg : public CBaseDialog {
 public:
  CVerifyTelDlg();
  bool IsPassed() const { return m_passed; }
  int RemainingSeconds() const { return m_remaining; }

  static constexpr int kValiditySeconds = 120;
  static constexpr UINT_PTR kCountdownTimer = 1;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnGetCode();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowCountdown();

  bool m_passed = false;
  int m_remaining = 0;
};
