#pragma once
// The partner institution binding (template 15017): binds the customer's
// account to a partner institution (mode 0) or changes the bound one (mode
// 1) with transaction 2203 (operation 1 or 3); after success the client's
// institution cache is refreshed (2203 operation 4) and the window ends
// with IDOK. The institution window of the account services opens it.
#include "client/controls/BaseDialog.h"
#include "client/controls/BaseEdit.h"

class CChangeThirdPartyInstDlg : public CBaseDialog {
 public:
  enum Mode { kBind = 0, kChange = 1 };

  explicit CChangeThirdPartyInstDlg(CWnd* parent = nullptr);

  void SetMode(int mode) { m_mode = mode; }
  int GetMode() const { return m_mode; }
  bool CheckInput();
  afx_msg void OnBind();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void LoadTexts() override {}
  void ApplyColors() override {}
  void OnOK() override {}
  DECLARE_MESSAGE_MAP()

 private:
  void InitControls();
  std::string OperationName() const;

  int m_mode = kBind;
  CString m_current;
  CString m_new;
  CMyFilterEdit m_currentEdit;
  CMyFilterEdit m_newEdit;
};

// Runs the window modally in the mode; its result (IDOK after a binding or
// a change).
int RunChangeThirdPartyInst(int mode, CWnd* parent = nullptr);
