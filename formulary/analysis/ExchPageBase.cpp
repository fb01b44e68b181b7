// The base of the evaluation wizard's pages.
#include "formulary/analysis/ExchPageBase.h"

#include "formulary/analysis/NumEdits.h"
#include "formulary/analysis/ExchSheet.h"
#include "formulary/engine/Expression.h"
#include "formulary/manager/FormularyState.h"
#include "quotation/foundation/config/RegisteredMessages.h"

CExchCalcMain* g_pCurrentCalc = nullptr;

CString ExchSheetTitle(const CString& formulaName, const char* ending) {
  CString title = "系统评测-";
  if (!formulaName.IsEmpty()) title += formulaName + "-";
  return title + ending;
}

CWizPageExchBase::CWizPageExchBase(UINT templateId, CWnd* parent, TExchHead* part)
    : CQelNewWizPage(templateId, parent), m_pPart(part) {}

// Gives FALSE when there is neither a calc nor a current evaluation; otherwise the answer is
// SetParam's.
BOOL CWizPageExchBase::ApplyToCalc(CExchCalcMain* calc) {
  if (!calc) calc = g_pCurrentCalc;
  if (!calc) return FALSE;
  return calc->SetParam(m_pPart);
}

// The optimisation formula is set on g_pCurrentCalc even when another calc is passed in. The type
// check must come before the cast, since only a record of type 1 is taken as a TExchExp. FALSE may
// also mean that the record was handed over but the formula was not set.
BOOL CWizPageExchBase::ApplyFormulaToCalc(CExchCalcMain* calc) {
  if (!ApplyToCalc(calc)) return FALSE;
  if (!g_pCurrentCalc || !m_pPart || m_pPart->m_cType != 1) return FALSE;
  return g_pCurrentCalc->SetOptimizeFormula(static_cast<TExchExp*>(m_pPart)->m_pExpression, FALSE) != 0;
}

// The cast gives null when the page sits in some other window, so callers have to check the
// result.
CSheetExchMain* CWizPageExchBase::Sheet() const {
  CWnd* wizard = m_pWizard ? static_cast<CWnd*>(m_pWizard) : GetParent();
  return dynamic_cast<CSheetExchMain*>(wizard);
}

CExchCalcMain* CWizPageExchBase::SheetCalc() const {
  CSheetExchMain* sheet = Sheet();
  return sheet ? sheet->GetCalc() : g_pCurrentCalc;
}

CExpression* CWizPageExchBase::SheetFormula() const {
  CExchCalcMain* calc = SheetCalc();
  return calc ? calc->m_Exp.m_pExpression : nullptr;
}

// Does nothing until the sheet has a window, so a page may call it early.
void CWizPageExchBase::SetSheetTitle(const char* ending) {
  CWnd* sheet = Sheet();
  if (!sheet || !sheet->GetSafeHwnd()) return;
  CExpression* formula = SheetFormula();
  sheet->SetWindowText(ExchSheetTitle(formula ? formula->GetName() : CString(), ending));
}

int CWizPageExchBase::Warn(const char* text) { return MessageBox(text, kExchBoxCaption, MB_ICONWARNING); }

bool CWizPageExchBase::ReadNumber(UINT id, double& value) const { return ReadNumberField(this, id, &value); }

// The message is sent, not posted, so the host's answer comes back as the result. IsWindow catches
// a stored handle whose window is already gone.
LRESULT CWizPageExchBase::SendToHost(WPARAM code, LPARAM lParam) {
  HWND host = Library().hostWindow;
  if (!host || !::IsWindow(host)) return 0;
  return ::SendMessage(host, RegisteredMessage(MessageId::CompileData), code, lParam);
}

void CWizPageExchBase::SendEnterToSheet() {
  if (CWnd* sheet = Sheet())
    if (sheet->GetSafeHwnd()) sheet->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
}

// Returning TRUE for the key press keeps MFC from translating it, so no WM_CHAR follows from it
// and one Enter reaches the sheet once.
BOOL CWizPageExchBase::PreTranslateMessage(MSG* msg) {
  if ((msg->message == WM_KEYDOWN || msg->message == WM_CHAR) && msg->wParam == VK_RETURN) {
    SendEnterToSheet();
    return TRUE;
  }
  return CQelBaseDialog::PreTranslateMessage(msg);
}

// Handles an Enter delivered straight to the window procedure, past PreTranslateMessage. It is
// posted, so the sheet acts on it only after this call has returned.
LRESULT CWizPageExchBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && wParam == VK_RETURN) {
    if (CWnd* sheet = Sheet())
      if (sheet->GetSafeHwnd()) sheet->PostMessage(WM_KEYDOWN, VK_RETURN, 0);
    return 0;
  }
  return CQelNewWizPage::WindowProc(message, wParam, lParam);
}
