#pragma once
// The page "参数优化" (template 7121) the sheet adds after an evaluation
// with parameter optimisation: one row per run (its parameter values and
// figures), sorted by a column with a click (largest first), a run shown in
// the single-run result window with a double click or "详情", and
// "重新优化" to change the optimisation and run again. The list is read
// only while no calculation runs.
#include <afxcmn.h>

#include "formulary/analysis/ExchPageBase.h"

class CWizPageUnionExchCaclResult : public CWizPageExchBase {
 public:
  explicit CWizPageUnionExchCaclResult(CWnd* parent);

  BOOL OnKillActive(int direction) override;
  void OnSetActive() override;

  // The columns of the run list; FALSE without an evaluation (a given one
  // becomes the current one when there is none).
  BOOL PrepareRunList(CExchCalcMain* calc);
  BOOL FillRunList(CExchCalcMain* calc);
  void ClearRunList();
  // Shows the run of the list's selection mark; TRUE when one was shown.
  BOOL ShowSelectedRun();
  void SortByColumn(int column);
  void Reoptimise();
  CListCtrl& Runs() { return m_wndRuns; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CExchCalcMain* Current(CExchCalcMain* calc) const;
  CListCtrl m_wndRuns;
};
