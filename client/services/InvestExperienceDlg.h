#pragma once
// The investment experience page of the account opening: eight kinds of
// financial products, at least one of which must be ticked. The choices
// only gate the wizard; they are neither sent nor stored.
#include "client/controls/BaseDialog.h"

class CInvestExperienceDlg : public CBaseDialog {
 public:
  CInvestExperienceDlg();
  bool IsPassed() const { return m_passed; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnCancelOpening();
  DECLARE_MESSAGE_MAP()

 private:
  bool m_passed = false;
};
