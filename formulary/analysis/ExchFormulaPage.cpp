// The evaluation wizard's formula page.
#include "formulary/analysis/ExchFormulaPage.h"

#include <commctrl.h>

#include "formulary/analysis/ExchSheet.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/SelectionCondition.h"
#include "formulary/manager/FormulaFindDlg.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyState.h"
#include "formulary/manager/NotesDlg.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {

enum : UINT {
  IDC_TABS = 1080,
  IDC_DESCRIPTION_FRAME = 1093,
  IDC_PERIOD = 32796,
  IDC_EXACT_EX_RIGHTS = 7118,
  IDC_FIND = 1640,
  IDC_DESCRIPTION = 1001,
};
constexpr WPARAM kFormulaPageFoundFormula = 4098;
// The kinds the search looks in: technical indicators, selection
// conditions and trade systems.
constexpr DWORD kFormulaPageSearchKinds = 7;
// Zero-based combo row, so the sixth entry, that OnInitDialog selects when the stored period
// yields no row of its own.
constexpr int kFormulaPageDailyItem = 5;

}  // namespace

// The base is constructed before m_Exp, so only the address of the record may be passed on here;
// the base constructor must not read through it.
CWizPageExchSelIndicator::CWizPageExchSelIndicator(CWnd* parent) : CWizPageExchBase(IDD_EXCH_FORMULA, parent, &m_Exp) {}

// The type tag is tested first because static_cast does not check what the record really is. The
// page works on its own copy, and OnInitDialog shows that copy, so the record has to be loaded
// before the dialog is created.
BOOL CWizPageExchSelIndicator::LoadFrom(TExchHead* record) {
  if (!record || record->m_cType != EXCH_EXP) return FALSE;
  m_Exp = *static_cast<TExchExp*>(record);
  return TRUE;
}

BOOL CWizPageExchSelIndicator::OnInitDialog() {
  CWizPageExchBase::OnInitDialog();
  CExpression* loaded = m_Exp.m_pExpression;
  HWND period = GetDlgItem(IDC_PERIOD)->GetSafeHwnd();
  FillPeriodCombo(period);
  int index = -1;
  PeriodNameFromType((short)m_Exp.m_nPeriod, &index);
  ::SendMessage(period, CB_SETCURSEL, index >= 0 ? index : kFormulaPageDailyItem, 0);

  // The frame control only marks the place: its screen rectangle is turned into client coordinates
  // because the description window is created as a child of this page.
  CRect place;
  GetDlgItem(IDC_DESCRIPTION_FRAME)->GetWindowRect(&place);
  ScreenToClient(&place);
  m_wndDescription.Create(WS_EX_CLIENTEDGE, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, place, this,
                          IDC_DESCRIPTION);
  m_wndDescription.SetControlFont(GetFont(), FALSE);
  SetUpTree();
  // Filling the tree picked its first root, which cleared the formula.
  m_Exp.m_pExpression = loaded;
  if (loaded) {
    m_wndFormulaTabs.SelectFormula(loaded);
    // The record must hold the loaded formula before OnFormulaChosen runs. That method then sees
    // no change and leaves the buy condition of the current evaluation as it was.
    m_Exp.m_pExpression = loaded;
    OnFormulaChosen(kTreePickFormula, loaded);
  }
  CheckDlgButton(IDC_EXACT_EX_RIGHTS, m_Exp.m_bExactExRight ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CWizPageExchSelIndicator::SetUpTree() {
  m_wndFormulaTabs.SubclassDlgItem(IDC_TABS, this);
  CFormulaTreeView* tree = m_wndFormulaTabs.GetTree();
  if (!tree) return;
  tree->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  if (HIMAGELIST images = FormulaTreeImages())
    ::SendMessage(tree->GetSafeHwnd(), TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)images);
  tree->SetTreeOwner(Library().manager);
  // The roots come last, since filling the tree already selects an entry; the image list and the
  // owner are set by then.
  m_wndFormulaTabs.SetKindRoots(KIND_TECHNICAL | KIND_TRADING_SYSTEM | KIND_SELECTION, false, false);
}

// Needs a formula that is not null; OnFormulaChosen checks that before calling. If the manager's
// notes window is open, it is switched to the same formula.
void CWizPageExchSelIndicator::ShowDescription(CExpression* formula) {
  m_wndDescription.ShowWindow(SW_SHOW);
  if (CDlgFormulaMan* manager = Library().manager)
    if (CDlgNotesAndEidolon* notes = manager->GetNotesAndEidolonDlg())
      if (notes->GetSafeHwnd() && notes->IsWindowVisible()) notes->SetNotes(formula->GetName(), formula->GetNotes());
  const CString eidolon = formula->GetEidolon();
  if (!eidolon.IsEmpty()) {
    m_wndDescription.SetText(eidolon, formula->GetParamVar(), TRUE);
  } else {
    CStringArray& prompt = formula->GetParamPrompt();
    // The prompt lines are passed on only when there are at least two: an array of one entry gives
    // nullptr, an array of two gives its address.
    m_wndDescription.SetLines(prompt.GetSize() > 1 ? &prompt : nullptr, formula->GetParamVar(), TRUE);
  }
  m_wndDescription.Invalidate();
}

// Both tree picks and search results end here. Any code other than kTreePickFormula means that no
// formula is selected: the choice is dropped, and OnKillActive then refuses to go forward until a
// new one is made.
void CWizPageExchSelIndicator::OnFormulaChosen(WPARAM code, CExpression* formula) {
  if (code != kTreePickFormula) {
    if (m_wndDescription.GetSafeHwnd()) m_wndDescription.ShowWindow(SW_HIDE);
    m_Exp.m_pExpression = nullptr;
    return;
  }
  if (!formula) return;
  // Must be worked out before the next line overwrites the old pointer. The sheet is told about a
  // repeated pick too, but only a real change resets the buy condition.
  const bool changed = formula != m_Exp.m_pExpression;
  m_Exp.m_pExpression = formula;
  if (CWnd* sheet = Sheet())
    sheet->SendMessage(RegisteredMessage(MessageId::CompileData), kExchFormulaChosen, (LPARAM)formula);
  if (m_wndDescription.GetSafeHwnd()) ShowDescription(formula);
  if (changed && g_pCurrentCalc) {
    TExchBuy& buy = g_pCurrentCalc->m_Buy;
    // The line and the parameters were set for the former formula, so the condition restarts as
    // "greater than 5" with no line chosen.
    buy.m_strLine.Empty();
    buy.m_cCond = EXCH_COND_GREATER;
    buy.m_strParam1 = "5";
    buy.m_strParam2.Empty();
    ApplyFormulaToCalc(nullptr);
  }
}

// Going back neither checks nor saves anything. FALSE refuses the move, either for want of a
// formula or because ApplyToCalc returned it.
BOOL CWizPageExchSelIndicator::OnKillActive(int direction) {
  if (direction < kWizardDirectionNext) return TRUE;
  if (!m_Exp.m_pExpression) {
    Warn("请选择指标!");
    return FALSE;
  }
  m_Exp.m_bExactExRight = IsDlgButtonChecked(IDC_EXACT_EX_RIGHTS) == BST_CHECKED;
  CString period;
  GetDlgItemText(IDC_PERIOD, period);
  // The period is found by the text shown, not by the row number, so the order of the combo's rows
  // need not match the period numbers.
  m_Exp.m_nPeriod = PeriodIndexFromName(period);
  return ApplyToCalc(nullptr);
}

void CWizPageExchSelIndicator::OnSetActive() { SetSheetTitle("选择方法"); }

BOOL CWizPageExchSelIndicator::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_FIND && HIWORD(wParam) == BN_CLICKED) {
    // The page passes itself as the receiver; a found formula comes back as the CompileDragData
    // message handled in WindowProc.
    if (CDlgFormulaMan* manager = Library().manager) manager->OpenFind(kFormulaPageSearchKinds, this);
    return TRUE;
  }
  return CWizPageExchBase::OnCommand(wParam, lParam);
}

LRESULT CWizPageExchSelIndicator::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgEditFormula) {
    OnFormulaChosen(wParam, reinterpret_cast<CExpression*>(lParam));
    return 0;
  }
  if (message == RegisteredMessage(MessageId::CompileDragData)) {
    auto* formula = reinterpret_cast<CExpression*>(lParam);
    if (wParam != kFormulaPageFoundFormula || !formula) return 0;
    m_wndFormulaTabs.SelectFormula(formula);
    // Called explicitly so that the result does not depend on the tree reporting the selection. If
    // it was reported already, the pointer is unchanged and the buy condition is not reset twice.
    OnFormulaChosen(kTreePickFormula, formula);
    return 1;
  }
  return CWizPageExchBase::WindowProc(message, wParam, lParam);
}
