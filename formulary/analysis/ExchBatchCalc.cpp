/*
 * Runs a batch of formula evaluations one after another and keeps one best run per formula name.
 * CollectFormulas and FillList put the formulas in a list control, TakeTicked gathers the checked
 * ones, and StartBatch begins with the first. From there the notices drive the batch: OnNotify
 * handles the end or failure of one formula and calls Next for the following one. The rows, the
 * formula array and the result map have to stay in step, since a finished formula finds its row
 * through its index in m_arFormulas.
 */
#include "formulary/analysis/ExchBatchCalc.h"

#include "formulary/engine/Expression.h"
#include "formulary/manager/FormulaTree.h"
#include "quotation/controls/dialogs/ScrollWrappers.h"

// 1 from StartBatch on, 0 initially and after StopBatch, -1 once Next has found the batch no
// longer running. It is a global, so every instance shares the one state.
int g_nBatchState = 0;

CExchBatchCalc::CExchBatchCalc() : m_mapBest(10) {}

CExchBatchCalc::~CExchBatchCalc() {
  StopBatch();
  DeleteBest();
}

// The map owns its runs. GetNextAssoc moves the position on before the run is deleted, and
// RemoveAll then drops the dangling pointers.
void CExchBatchCalc::DeleteBest() {
  for (POSITION at = m_mapBest.GetStartPosition(); at;) {
    CString name;
    void* run = nullptr;
    m_mapBest.GetNextAssoc(at, name, run);
    delete static_cast<TExchCaclResult*>(run);
  }
  m_mapBest.RemoveAll();
}

void CExchBatchCalc::CollectFormulas(const CFormulaKindTree* group) {
  m_arFormulas.RemoveAll();
  if (!group) return;
  for (const TreeNodeRecord& node : group->Nodes())
    if (CExpression* formula = FormulaOfNode(node)) m_arFormulas.Add(formula);
}

void CExchBatchCalc::InitList(CListCtrl* list) {
  m_pList = list;
  if (!list || !list->GetSafeHwnd()) return;
  list->DeleteAllItems();
  // The remaining columns shift down after each deletion, so column 0 is deleted until the call
  // fails.
  while (list->DeleteColumn(0)) {
  }
  list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  const char* const titles[] = {"交易名称", "参数", "利润率", "年回报", "胜率", "交易数", "成功率"};
  for (int i = 0; i < 7; i++) list->InsertColumn(i, titles[i], LVCFMT_LEFT, 80);
}

void CExchBatchCalc::FillList(CListCtrl* list) {
  if (!list || !list->GetSafeHwnd()) return;
  list->DeleteAllItems();
  for (INT_PTR i = 0; i < m_arFormulas.GetSize(); i++) AddRow(list, m_arFormulas[i], -1);
}

// With nRow -1 a row is appended and the formula pointer stored as its item data, which TakeTicked
// reads back. Any other nRow rewrites only the result columns of that existing row.
void CExchBatchCalc::AddRow(CListCtrl* list, CExpression* pExpression, int nRow) {
  if (!list || !list->GetSafeHwnd() || !pExpression) return;
  int row = nRow;
  if (nRow == -1) {
    row = list->InsertItem(LVIF_TEXT | LVIF_PARAM, list->GetItemCount(), pExpression->GetName(), 0, 0, 0,
                           (LPARAM)pExpression);
  }
  TExchCaclResult* best = GetBestOf(pExpression);
  // the best run's parameters, then its four figures ("成功率" stays empty)
  list->SetItemText(row, 1, best && best->m_nParams ? best->GetParamText() : CString());
  for (int kind = 1; kind <= 4; kind++) {
    CString text;
    text.Format("%.02f", best ? best->GetValue(kind) : 0.0);
    list->SetItemText(row, 1 + kind, text);
  }
  CString text;
  text.Format("%.02f", best ? best->GetValue(5) : 0.0);
  list->SetItemText(row, 6, text);
}

void CExchBatchCalc::CheckAll(CListCtrl* list, BOOL bCheck) {
  if (!list || !list->GetSafeHwnd()) return;
  for (int i = 0; i < list->GetItemCount(); i++) list->SetCheck(i, bCheck);
}

void CExchBatchCalc::TakeTicked(CListCtrl* list) {
  m_arTicked.RemoveAll();
  if (!list || !list->GetSafeHwnd()) return;
  for (int i = 0; i < list->GetItemCount(); i++)
    if (list->GetCheck(i)) m_arTicked.Add(reinterpret_cast<CExpression*>(list->GetItemData(i)));
}

// Null only for a null formula. A name without a result gets an empty run, which the map owns, so
// merely displaying a row adds an entry.
TExchCaclResult* CExchBatchCalc::GetBestOf(CExpression* pExpression) {
  if (!pExpression) return nullptr;
  void* run = nullptr;
  if (m_mapBest.Lookup(pExpression->GetName(), run)) return static_cast<TExchCaclResult*>(run);
  auto* empty = new TExchCaclResult;
  m_mapBest.SetAt(pExpression->GetName(), empty);
  return empty;
}

// Stores a copy, so the map has its own object to delete. Returns 0 and keeps the old entry if
// that one already holds flows or stocks.
int CExchBatchCalc::StoreBest(CExpression* pExpression, TExchCaclResult* run) {
  if (!pExpression || !run) return 0;
  void* existing = nullptr;
  if (m_mapBest.Lookup(pExpression->GetName(), existing)) {
    // an empty run stored by a look-up before the formula's evaluation
    // gives way to the real one
    auto* stored = static_cast<TExchCaclResult*>(existing);
    if (stored->m_arFlows.GetSize() || stored->m_Total.m_arStocks.GetSize()) return 0;
    delete stored;
  }
  m_mapBest.SetAt(pExpression->GetName(), new TExchCaclResult(*run));
  return 1;
}

// The same object wins over an equal name, so the name comparison, which ignores case, runs only
// after the whole array has been searched by pointer.
int CExchBatchCalc::FindFormula(CExpression* pExpression) const {
  if (!pExpression) return -2;
  for (INT_PTR i = 0; i < m_arFormulas.GetSize(); i++)
    if (m_arFormulas[i] == pExpression) return (int)i;
  for (INT_PTR i = 0; i < m_arFormulas.GetSize(); i++)
    if (m_arFormulas[i] && m_arFormulas[i]->GetName().CompareNoCase(pExpression->GetName()) == 0) return (int)i;
  return -2;
}

int CExchBatchCalc::FindTicked(int n) const {
  if (n < 0 || n >= m_arTicked.GetSize()) return -1;
  const int found = FindFormula(m_arTicked[n]);
  return found < 0 ? -1 : found;
}

int CExchBatchCalc::StartBatch() {
  if (StopBatch() != 0) return 1;
  // every batch shows its own best runs
  for (INT_PTR i = 0; i < m_arTicked.GetSize(); i++) {
    void* run = nullptr;
    if (m_arTicked[i] && m_mapBest.Lookup(m_arTicked[i]->GetName(), run)) {
      delete static_cast<TExchCaclResult*>(run);
      m_mapBest.RemoveKey(m_arTicked[i]->GetName());
    }
  }
  g_nBatchState = 1;
  m_nProgressTotal = 0;
  m_dProgressShare = 100.0 / (m_arTicked.GetSize() ? m_arTicked.GetSize() : 1);
  Next(-1);
  return 0;
}

int CExchBatchCalc::StopBatch() {
  if (g_nBatchState == 1) {
    const int stopped = Stop();
    g_nBatchState = 0;
    if (stopped != 0) return 1;
  }
  return 0;
}

// n is the index in m_arTicked of the formula just done, -1 to begin. The end of the list is
// tested before the state, so a batch stopped during its last formula still reports finished.
int CExchBatchCalc::Next(int n) {
  if (n == -1) {
    if (m_arTicked.GetSize() == 0) {
      Notify(EXCH_NOTIFY_BATCH_FINISHED, 0);
      return 0;
    }
    Notify(EXCH_NOTIFY_BATCH_STARTED, 0);
  } else if (n + 1 >= m_arTicked.GetSize()) {
    Notify(EXCH_NOTIFY_BATCH_FINISHED, 0);
    return 0;
  }
  if (g_nBatchState != 1) {
    g_nBatchState = -1;
    Notify(EXCH_NOTIFY_BATCH_STOPPED, 0);
    return 0;
  }
  m_nCurrent = n + 1;
  CExpression* formula = m_arTicked[m_nCurrent];
  SetFormula(formula);
  SetOptimizeFormula(formula, TRUE);
  // Copy replaces the previous formula's stocks, so the default stock doesn't pile up from one
  // formula to the next.
  m_Model.m_arStocks.Copy(m_arTestStocks);
  if (m_pDefaultStock) m_Model.m_arStocks.Add(m_pDefaultStock);
  return Start(this);
}

LRESULT CExchBatchCalc::OnNotify(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case EXCH_NOTIFY_PROGRESS:
      // the worker's percent of the current formula, as a share of the batch
      m_nProgressTotal = (int)(m_nCurrent * m_dProgressShare + (double)lParam * m_dProgressShare / 100);
      if (m_pProgress && m_pProgress->GetSafeHwnd()) m_pProgress->SetPos(m_nProgressTotal / 100.0f);
      return 0;
    case EXCH_NOTIFY_STARTED:
      // the formula's own values, saved by the start, come back after its
      // combinations
      return FindTicked(m_nCurrent) < 0;
    case EXCH_NOTIFY_RESTORE:
      RestoreParams();
      ClearData();
      return 0;
    // A failed formula stores no result and does not end the batch.
    case EXCH_NOTIFY_FAILED:
      RestoreParams();
      ClearData();
      Next(m_nCurrent);
      return 0;
    case EXCH_NOTIFY_FINISHED: {
      CExpression* formula = m_nCurrent >= 0 && m_nCurrent < m_arTicked.GetSize() ? m_arTicked[m_nCurrent] : nullptr;
      RestoreParams();
      // The best run is copied before ClearData, and AddRow comes after StoreBest so that the row
      // shows the new figures.
      StoreBest(formula, GetBest(m_nCriterion));
      ClearData();
      const int row = FindFormula(formula);
      if (row < 0) {
        g_nBatchState = 0;
        return 1;
      }
      AddRow(m_pList, formula, row);
      Next(m_nCurrent);
      return 0;
    }
    case EXCH_NOTIFY_BATCH_STOPPED:
      ClearData();
      return 0;
    default:
      return 0;
  }
}
