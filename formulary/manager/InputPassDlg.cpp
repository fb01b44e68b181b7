/*
 * Asks for one line of text and closes with IDOK only when CheckEntry has no objection. The caller
 * sets the formula or the expected text before DoModal, because OnOK passes both to the check, and
 * reads m_strEntry afterwards.
 */
#include "formulary/manager/InputPassDlg.h"

#include "formulary/engine/Expression.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormularyResource.h"

CInputPassPwD::CInputPassPwD(CWnd* parent, const CString& caption, const CString& prompt, int mode)
    : CQelBaseDialog(IDD_INPUT_PASSWORD, parent), m_strCaption(caption), m_strPrompt(prompt), m_nMode(mode) {}

INT_PTR CInputPassPwD::DoModal() {
  // The template comes from the library's own resources.
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(IDD_INPUT_PASSWORD);
  // The layer's own modal run: test hosts answer it like any dialog box.
  return CDialog::DoModal();
}

BOOL CInputPassPwD::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  CEdit* entry = static_cast<CEdit*>(GetDlgItem(IDC_ENTRY));
  // Character 0 switches the masking off, so a plain name is readable while it is typed.
  if (entry && m_nMode == kEntryName) entry->SetPasswordChar(0);
  SetWindowText(m_strCaption);
  SetDlgItemText(IDC_ENTRY_PROMPT, m_strPrompt);
  SetDlgItemText(IDC_ENTRY, m_strEntry);
  return TRUE;
}

void CInputPassPwD::OnOK() {
  GetDlgItemText(IDC_ENTRY, m_strEntry);
  // A non-null result is the message to show; returning without EndDialog keeps the dialog open
  // for another try.
  if (const char* refusal = CheckEntry(m_nMode, m_strEntry, m_pFormula, m_strExpected)) {
    MessageBox(refusal, " 提示 ", MB_OK);
    if (CWnd* entry = GetDlgItem(IDC_ENTRY)) entry->SetFocus();
    return;
  }
  EndDialog(IDOK);
}

bool AskFormulaPassword(CWnd* parent, const CExpression* formula) {
  if (!formula || formula->GetPassword().IsEmpty()) return true;
  CInputPassPwD ask(parent, "请输入公式密码", formula->GetName(), 0);
  ask.m_pFormula = formula;
  return ask.DoModal() == IDOK;
}
