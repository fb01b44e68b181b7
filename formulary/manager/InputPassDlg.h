#pragma once
// The one-line entry of the formula windows (template 143): a formula's
// password, the repetition of a new password, or a plain name (mode 1). The
// dialog checks the entry itself (CheckEntry) and closes only on a valid
// one or on Cancel.
#include <afxwin.h>

#include "formulary/manager/EditorChecks.h"
#include "quotation/controls/dialogs/BaseDialog.h"

class CInputPassPwD : public CQelBaseDialog {
 public:
  CInputPassPwD(CWnd* parent, const CString& caption, const CString& prompt, int mode);
  INT_PTR DoModal() override;

  CString m_strEntry;  // preset by the caller, the accepted entry after OK
  const CExpression* m_pFormula = nullptr;
  CString m_strExpected;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  CString m_strCaption;
  CString m_strPrompt;
  int m_nMode;
};

// Asks for the password of a protected formula; true when it has none or
// the right one was entered, false when the user cancelled.
bool AskFormulaPassword(CWnd* parent, const CExpression* formula);
