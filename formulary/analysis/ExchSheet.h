#pragma once
// The trade-system evaluation wizard "系统测试平台" (template 392), run
// modally by the formula manager with itself as parent. The sheet owns its
// evaluation, shows the five step pages (formula, buy, close, market model,
// test settings), runs the evaluation on "执行", follows its notifications
// with a progress bar in place of the step strip, and shows the results:
// the single-run result window for a run without optimisation, or an extra
// page of optimised runs (7121) that Back or a step mark removes again.
// Opened on a formula's name, the sheet evaluates that formula (its buy
// rules start afresh unless the last settings had it already).
//
// The sheet stops a running evaluation before it closes (whichever way it
// is closed), so that the evaluation never outlives it. Exceptions in the
// navigation handlers are written to the run log and leave the sheet open.
#include <afxcmn.h>
#include <afxwin.h>

#include "formulary/analysis/ExchCalcMain.h"
#include "formulary/analysis/ExchStepStrip.h"
#include "formulary/analysis/WizardDialog.h"

class CDlgSingleExchCalcResult;

// Ids of the sheet and its pages.
constexpr UINT IDD_EXCH_SHEET = 392;
constexpr UINT IDD_EXCH_FORMULA = 134;
constexpr UINT IDD_EXCH_BUY = 135;
constexpr UINT IDD_EXCH_SELL = 136;
constexpr UINT IDD_EXCH_MODEL = 137;
constexpr UINT IDD_EXCH_SETTINGS = 138;
constexpr UINT IDD_EXCH_RUNS = 7121;
constexpr UINT kExchCloseId = 7047;
constexpr UINT kExchPlaceholderId = 10040;
constexpr UINT kExchProgressId = 40000;
constexpr UINT kExchStepsId = 40001;

// Notices of the sheet ("Compile Data" wParam) besides the evaluation's:
// the evaluation stopped, and the formula page picked a formula (lParam).
enum ExchSheetNotice : WPARAM {
  kExchStopped = 7772,
  kExchFormulaChosen = 7779,
};

// Caption of every message box of the evaluation's windows.
extern const char* const kExchBoxCaption;

class CSheetExchMain : public CQelNewWizDialog {
 public:
  // formulaName: the formula to evaluate, or empty for the last settings'.
  explicit CSheetExchMain(CWnd* parent, const CString& formulaName = CString());
  ~CSheetExchMain() override;

  CExchCalcMain* GetCalc() { return &m_Calc; }
  // 0 when the evaluation started.
  int StartCalc();
  // Shows run (a combination number) in the single-run result window; 1.
  int ShowSingleResult(int run);
  void ShowCalcError(int code);
  void SetRunning(BOOL running);
  BOOL RemovePage(UINT id);
  void SyncStepStrip();
  int ApplyActivePage();

  void OnBack() override;
  void OnNext() override;
  void OnFinish() override { OnExecute(); }
  void OnCancel() override;
  void OnExecute();
  void OnClose();
  BOOL PreTranslateMessage(MSG* msg) override;

  CTabCtrlExch& Steps() { return m_wndSteps; }
  CProgressCtrl& Progress() { return m_wndProgress; }
  CDlgSingleExchCalcResult* ResultWindow() const { return m_pResultDlg; }

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  static int OnStepClicked(LPARAM sheet, int index, int data);
  int StepClicked(int index);
  void PlaceStripAndProgress();
  LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  // false when the handling ends without passing the notice on.
  bool ShowFinishedRuns();
  bool FormulaChosen(LPARAM formula);
  // Stops a running evaluation; false (after saying so) when it runs on.
  bool StopRunning();
  void LogFailure(int line, const char* text);

  CExchCalcMain m_Calc;
  CProgressCtrl m_wndProgress;
  CTabCtrlExch m_wndSteps;
  CDlgSingleExchCalcResult* m_pResultDlg = nullptr;
  CString m_strFormula;
};
