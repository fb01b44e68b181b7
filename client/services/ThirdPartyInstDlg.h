#pragma once
// The third-party institution the trading account is bound to (command
// 1118), read with 2203 oper_flag 4 at opening and after every run of the
// partner binding window (ChangeThirdPartyInstDlg.h), which its button opens
// to bind (nothing bound yet) or change the institution.
#include <string>

#include "client/controls/HostedDialog.h"
#include "client/controls/TextCtrl.h"

constexpr int kThirdPartyInstCommand = 1118;

class CThirdPartyInstDlg : public CHostedDialog {
 public:
  CThirdPartyInstDlg(CWnd* parent, bool hosted);

  int GetBound() const { return m_bound; }
  void LoadCurInst(std::string& code, std::string& name);
  void ShowInst();
  afx_msg void OnBnClickedBind();

 protected:
  BOOL OnInitDialog() override;
  void LoadTexts() override;
  void DoDataExchange(CDataExchange* exchange) override;
  DECLARE_MESSAGE_MAP()

 private:
  CTextCtrl m_inst;
  int m_bound = 0;
};
