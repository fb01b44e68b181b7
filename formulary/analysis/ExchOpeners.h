#pragma once
// The opener of the trade-system evaluation: request 0x950 runs the
// evaluation wizard modally with the formula manager as its parent; an
// exception in it is written to the run log ("交易系统 other Exception")
// and the request answers 0. Request 0x960 runs the batch evaluation
// "交易优选" modally.
void InstallExchOpeners();

#include <memory>

#include "formulary/analysis/ExchCalcMain.h"
#include "formulary/analysis/ExchReport.h"
#include "quotation/controls/dialogs/BaseDialog.h"

// "交易系统评测" (7127): the evaluation of the named formula (else the one
// of the last settings) with the last settings of "exchsetting.cfg", run on
// its worker, with the summary and details of the run and its result file.
class CDlgExchRun : public CQelBaseDialog {
 public:
  // formulaName: the formula to evaluate, or empty for the last settings'.
  CDlgExchRun(CWnd* parent, const CString& formulaName);
  ~CDlgExchRun() override;
  INT_PTR DoModal() override;

  BOOL OnInitDialog() override;
  void OnCancel() override;
  // Starts the evaluation, or stops the one running.
  void OnStart();
  CExchCalcMain* Calc() const { return m_calc.get(); }
  CRichEditCtrlResult& Report() { return m_report; }
  bool Running() const { return m_bRunning; }
  // The last result code (0 after a finished run, −1 before any).
  int LastResult() const { return m_nLastResult; }

  // Fills what the last settings leave open: the test stocks (the host's
  // current stock), the test period (the last year up to today) and the
  // buy line of a formula whose own signal decides.
  static void CompleteSettings(CExchCalcMain& calc, int today);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnNotify(WPARAM code, LPARAM lParam);
  void SetStatus(const CString& text);
  void Warn(const CString& text);
  std::unique_ptr<CExchCalcMain> m_calc;
  CRichEditCtrlResult m_report;
  CString m_strFormula;
  bool m_bRunning = false;
  int m_nLastResult = -1;
};
