#pragma once
// The fund account bound to the trading account (command 1117), read with
// 2031 oper_flag 1 each time the window opens and after a change, and its
// change dialog: the old account (from the cache, read-only), the new one
// twice and the fund password, checked in order and sent as 2031 oper_flag
// 2 with the password's short digest. The password leaves the edit's buffer
// once the change was tried.
#include <string>

#include "client/controls/BaseDialog.h"
#include "client/controls/HostedDialog.h"
#include "client/controls/KeyBoard.h"
#include "client/controls/LimitInputEdit.h"
#include "client/controls/TextCtrl.h"

constexpr int kFundAccountCommand = 1117;

class CFundAccountDlg : public CHostedDialog {
 public:
  CFundAccountDlg(CWnd* parent, bool hosted);

  void ShowFundAccount();
  afx_msg void OnBnClickedChange();

 protected:
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  void DoDataExchange(CDataExchange* exchange) override;
  DECLARE_MESSAGE_MAP()

 private:
  CTextCtrl m_account;
};

class CModifyFundAccountDlg : public CBaseDialog {
 public:
  CModifyFundAccountDlg();

  bool CheckInput();
  CKeyBoard& Keyboard() { return m_keyboard; }
  afx_msg void OnBnClickedModify();
  afx_msg void OnBnClickedKeyboard();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override { OnBnClickedModify(); }
  afx_msg void OnMove(int x, int y);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  std::string Text(int id) const;
  bool Refuse(const char* message, int focus);

  CLimitInputEdit m_old, m_new, m_confirm;
  CKeyBoard m_keyboard;
};
