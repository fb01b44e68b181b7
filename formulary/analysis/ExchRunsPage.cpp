// The evaluation wizard's page of optimised runs.
#include "formulary/analysis/ExchRunsPage.h"

#include "formulary/analysis/ExchParamSetDlg.h"
#include "formulary/analysis/ExchSheet.h"

namespace {

// Shows the runs of the current evaluation in a list control and lets the user sort them, open one
// or start another optimisation. Rows are filled by the evaluation object held in g_pCurrentCalc,
// which the page shares with the sheet and the settings page. OnCommand and OnNotify turn clicks
// into calls of Reoptimise, ShowSelectedRun and SortByColumn. The list must be subclassed and
// given its columns before it is filled.
enum : UINT { IDC_RUNS = 7040, IDC_REOPTIMISE = 7092 };

struct SortContext {
  CExchCalcMain* calc;
  int column;
};

int CALLBACK CompareRuns(LPARAM first, LPARAM second, LPARAM context) {
  const auto* sort = reinterpret_cast<const SortContext*>(context);
  // The negated result puts larger values first: when Compare gives 1 for the first run, -1 moves
  // it ahead of the second.
  return -sort->calc->Compare((int)first, (int)second, sort->column);
}

}  // namespace

CWizPageUnionExchCaclResult::CWizPageUnionExchCaclResult(CWnd* parent)
    : CWizPageExchBase(IDD_EXCH_RUNS, parent, nullptr) {}

CExchCalcMain* CWizPageUnionExchCaclResult::Current(CExchCalcMain* calc) const {
  // A call can change the global: with no current evaluation, the given one, or else the sheet's,
  // becomes current for the other pages too.
  if (!g_pCurrentCalc) g_pCurrentCalc = calc ? calc : SheetCalc();
  return g_pCurrentCalc;
}

BOOL CWizPageUnionExchCaclResult::OnInitDialog() {
  CWizPageExchBase::OnInitDialog();
  m_wndRuns.SubclassDlgItem(IDC_RUNS, this);
  PrepareRunList(nullptr);
  FillRunList(nullptr);
  return TRUE;
}

void CWizPageUnionExchCaclResult::OnSetActive() {
  SetSheetTitle("参数优化");
  FillRunList(nullptr);
}

BOOL CWizPageUnionExchCaclResult::PrepareRunList(CExchCalcMain* calc) {
  CExchCalcMain* current = Current(calc);
  if (!current) return FALSE;
  current->InitRunList(&m_wndRuns);
  return TRUE;
}

BOOL CWizPageUnionExchCaclResult::FillRunList(CExchCalcMain* calc) {
  CExchCalcMain* current = Current(calc);
  if (!current) return FALSE;
  current->FillRuns(&m_wndRuns);
  return TRUE;
}

void CWizPageUnionExchCaclResult::ClearRunList() {
  if (m_wndRuns.GetSafeHwnd()) m_wndRuns.DeleteAllItems();
}

BOOL CWizPageUnionExchCaclResult::ShowSelectedRun() {
  CExchCalcMain* current = g_pCurrentCalc;
  CSheetExchMain* sheet = Sheet();
  if (!current || !sheet || !GetSafeHwnd() || !(GetStyle() & WS_VISIBLE)) return FALSE;
  const int row = m_wndRuns.GetSelectionMark();
  if (row < 0 || row >= current->GetRunCount() || row >= m_wndRuns.GetItemCount()) return FALSE;
  // Sorting moves rows, so the run number is taken from the item data; after a sort, row 0 may
  // hold run 7.
  sheet->ShowSingleResult((int)m_wndRuns.GetItemData(row));
  return TRUE;
}

void CWizPageUnionExchCaclResult::SortByColumn(int column) {
  if (!g_pCurrentCalc) return;
  // A local is enough here, because SortItems finishes all its comparisons before it returns.
  SortContext context{g_pCurrentCalc, column};
  m_wndRuns.SortItems(CompareRuns, (DWORD_PTR)&context);
}

void CWizPageUnionExchCaclResult::Reoptimise() {
  CExchCalcMain* current = g_pCurrentCalc;
  if (!current) {
    Warn("内部数据设置错误!");
    return;
  }
  CDlgExchParamSet dialog(&current->m_Optimize, this);
  if (dialog.DoModal() != IDOK || !dialog.m_bChanged) return;
  CSheetExchMain* sheet = Sheet();
  if (!sheet || sheet->StartCalc() != 0) {
    Warn("重新开始交易评测计算失败!");
    return;
  }
  ClearRunList();
  FillRunList(nullptr);
}

BOOL CWizPageUnionExchCaclResult::OnKillActive(int direction) {
  // The sheet's OnExecute chooses its action by this caption, so leaving the page must turn "详情"
  // back into "执行".
  if (direction != kWizardDirectionOther)
    if (CSheetExchMain* sheet = Sheet()) sheet->SetFinishText("执行");
  return TRUE;
}

BOOL CWizPageUnionExchCaclResult::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_REOPTIMISE && HIWORD(wParam) == BN_CLICKED) {
    Reoptimise();
    return TRUE;
  }
  return CWizPageExchBase::OnCommand(wParam, lParam);
}

BOOL CWizPageUnionExchCaclResult::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_RUNS) {
    if (header->code == NM_DBLCLK) {
      ShowSelectedRun();
      return TRUE;
    }
    if (header->code == LVN_COLUMNCLICK) {
      SortByColumn(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
      return TRUE;
    }
  }
  return CWizPageExchBase::OnNotify(wParam, lParam, result);
}
