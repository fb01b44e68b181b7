#pragma once
// The mobile number change window (command 1147): the customer's fixed
// identity fields, the fund password and the new number of 11 characters;
// K005 carries them with the fund password's digest.
#include "client/controls/BaseDialog.h"
#include "client/controls/BaseEdit.h"
#include "client/controls/DataCombos.h"

constexpr int kChangeMobileCommand = 1147;

class CChangeInfo : public CBaseDialog {
 public:
  static constexpr int kMobileLength = 11;

  CChangeInfo(CWnd* parent, bool hosted);
  BOOL Create(CWnd* parent);

  bool CheckInput();
  afx_msg void OnBnClickedOk();

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void OnOK() override { OnBnClickedOk(); }
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
  DECLARE_MESSAGE_MAP()

 private:
  std::string Text(int id) const;

  CMyFilterEdit m_acctNo, m_certNum, m_fundPwd, m_mobile, m_cardNo;
  CDataComb m_certType;
  CBrush m_noteBrush;
};
