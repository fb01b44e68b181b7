#pragma once
// The opener of the trade-system evaluation (request 0x950): the window
// "交易系统评测", which evaluates the formula the request names (else the
// one of the last settings) with the last settings of "exchsetting.cfg",
// shows them, runs the evaluation on its worker and shows the summary and
// details of the run; its results can be saved as an ".exh" file.
#include <memory>

#include "formulary/analysis/ExchCalcMain.h"
#include "formulary/analysis/ExchReport.h"
#include "quotation/controls/dialogs/BaseDialog.h"

void InstallEvaluationOpeners();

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
