#pragma once
// The third-party institution the trading account is bound to (command
// 1118), read with 2203 oper_flag 4 at opening and after every run of the
// bind or change dialog, and that dialog itself: a new institution code,
// refused when empty or equal to the current one, sent with 2203 oper_flag 1
// (bind) or 3 (change).
#include <string>

#include "client/controls/BaseDialog.h"
#include "client/controls/TextCtrl.h"

constexpr int kThirdPartyInstCommand = 1118;

class CThirdPartyInstDlg : public CBaseDialog {
 public:
  CThirdPartyInstDlg(CWnd* parent, bool hosted);
  BOOL Create(CWnd* parent);

  int GetBound() const { return m_bound; }
  void LoadCurInst(std::string& code, std::string& name);
  void ShowInst();
  afx_msg void OnBnClickedBind();

 protected:
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override {}
  DECLARE_MESSAGE_MAP()

 private:
  CTextCtrl m_inst;
  int m_bound = 0;
};

class CChangeThirdPartyInstDlg : public CBaseDialog {
 public:
  static constexpr int kBind = 0;
  static constexpr int kChange = 1;

  CChangeThirdPartyInstDlg();
  void SetMode(int mode) { m_mode = mode; }
  afx_msg void OnConfirm();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override { OnConfirm(); }
  DECLARE_MESSAGE_MAP()

 private:
  int m_mode = kBind;
};
