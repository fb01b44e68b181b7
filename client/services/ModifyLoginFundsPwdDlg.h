#pragma once
// The window that changes the login password and the fund password together
// (2022): both groups are checked by the full rule set, the four passwords
// are handed to the trade handler in plain text (it sends their digests),
// and after success the context keeps the new login password's digest.
#include <memory>

#include "client/controls/BaseDialog.h"
#include "client/controls/KeyBoard.h"
#include "client/controls/OskEdit.h"
#include "client/controls/WndMsgPass.h"

class CModifyLoginFundsPwdDlg : public CBaseDialog {
 public:
  explicit CModifyLoginFundsPwdDlg(CWnd* parent);
  ~CModifyLoginFundsPwdDlg() override;

  bool CheckInput();
  afx_msg void OnBnClickedOk();
  void ToggleKeyboard(int editId);
  bool IsKeyboardShown() const;
  int KeyboardEditId() const { return m_keyboardEdit; }

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void OnOK() override { OnBnClickedOk(); }
  afx_msg void OnKeysButton(UINT id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  struct Group;
  bool CheckGroup(const Group& group);
  std::string Password(int editId);
  void WipeTexts();

  COskEdit m_edits[6];
  std::string m_texts[6];
  std::unique_ptr<CKeyBoard> m_keyboard;
  std::unique_ptr<CWndMsgPassHandle> m_messagePass;
  int m_keyboardEdit = 0;
};
