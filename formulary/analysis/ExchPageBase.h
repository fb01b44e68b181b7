#pragma once
// The base of the evaluation wizard's pages. Every page keeps its own copy
// of one setting record of the evaluation (`m_pPart`, a member of the page
// class; none on the optimisation result page), loads it into its controls,
// reads and checks them and hands the copy to the evaluation with
// `SetParam` when the user moves on. The evaluation the pages work on is the
// process-wide `g_pCurrentCalc`, set by the sheet when it opens.
//
// Enter anywhere on a page goes to the sheet as WM_KEYDOWN VK_RETURN (the
// sheet moves on, or runs the evaluation on the last step). Every message
// box of the pages has the caption "评测系统提示" and the warning icon.
#include <afxwin.h>

#include "formulary/analysis/ExchCalcMain.h"
#include "formulary/analysis/WizardDialog.h"

class CSheetExchMain;

// The evaluation the wizard's pages work on, null while no sheet is open.
extern CExchCalcMain* g_pCurrentCalc;

class CWizPageExchBase : public CQelNewWizPage {
 public:
  CWizPageExchBase(UINT templateId, CWnd* parent, TExchHead* part);

  // Hands the page's record to calc (null: the current evaluation).
  virtual BOOL ApplyToCalc(CExchCalcMain* calc);
  // ApplyToCalc, then the optimisation list follows the record's formula.
  virtual BOOL ApplyFormulaToCalc(CExchCalcMain* calc);
  // Reads, checks and applies the controls; FALSE here.
  virtual BOOL SaveControls() { return FALSE; }
  // Copies a record of the page's own kind; FALSE here.
  virtual BOOL LoadFrom(TExchHead* record) { return FALSE; }

  BOOL PreTranslateMessage(MSG* msg) override;

  TExchHead* m_pPart;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CSheetExchMain* Sheet() const;
  // The sheet's evaluation, else the current one.
  CExchCalcMain* SheetCalc() const;
  // The formula the sheet's evaluation tests, or null.
  CExpression* SheetFormula() const;
  // "系统评测-", the tested formula's name and "-" when there is one, ending.
  void SetSheetTitle(const char* ending);
  int Warn(const char* text);
  // The number a field holds, blanks round it allowed; false for an empty
  // field or one with anything else in it.
  bool ReadNumber(UINT id, double& value) const;
  // "Compile Data" to the host window; 0 without one.
  static LRESULT SendToHost(WPARAM code, LPARAM lParam);
  // Sends Enter to the sheet.
  void SendEnterToSheet();
};

// The title of the sheet for a formula name and a page's ending.
CString ExchSheetTitle(const CString& formulaName, const char* ending);
