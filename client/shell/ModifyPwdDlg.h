#pragma once
// The password change of the customer's login password (mode 0, command
// 1026), fund password (mode 1, command 1027) or operator password (mode 3,
// command 1124): the old password, the new one twice, checked against the
// password rules before anything is sent. A changed login password becomes
// the one the lock screen asks for.
#include <string>

#include <afxwin.h>

#include "client/controls/BaseDialog.h"
#include "client/controls/OskEdit.h"
#include "client/controls/WndMsgPass.h"

constexpr int kModifyLoginPassword = 0;
constexpr int kModifyFundPassword = 1;
constexpr int kModifyOperatorPassword = 3;

// The first password rule the typed passwords break, as its message, or
// empty when they keep every rule. `focusConfirmation` tells whether the
// message moves the focus to the confirmation edit.
std::string CheckNewPassword(const std::string& oldPassword, const std::string& newPassword,
                             const std::string& confirmation, const std::string& account, bool oldVisible,
                             bool* focusConfirmation = nullptr);

class CModifyPwdDlg : public CBaseDialog {
 public:
  CModifyPwdDlg(int mode, CWnd* parent, bool hosted);
  BOOL CreateWindowNow(CWnd* parent);
  int GetMode() const { return m_mode; }
  COskEdit& GetEdit(int id);

 protected:
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  // Submit: the rules, then the change at the server.
  void OnOK() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  bool Submit(const std::string& oldPassword, const std::string& newPassword);
  void ClearInputs();

  int m_mode;
  CWndMsgPassHandle m_messagePass;
  COskEdit m_old;
  COskEdit m_new;
  COskEdit m_confirmation;
};
