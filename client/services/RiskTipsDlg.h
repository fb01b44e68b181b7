#pragma once
// The risk disclosure page of the account opening: the disclosure, the
// customer's confirmation with the name of the card check and today's
// date; "下一步" needs the box that the risks are understood.
#include "client/controls/BaseDialog.h"

class CRiskTipsDlg : public CBaseDialog {
 public:
  CRiskTipsDlg();
  bool IsPassed() const { return m_passed; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnAgreement();
  afx_msg void OnDisclosure();
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
  DECLARE_MESSAGE_MAP()

 private:
  CBrush m_linkBrush;
  bool m_passed = false;
};
