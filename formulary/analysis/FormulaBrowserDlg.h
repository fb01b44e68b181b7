#pragma once
// The formula browser in its condition mode "选择条件" (template 7003),
// modal: one selection condition edited over the formula tree (all kinds
// and the root "当前<基本面/行情>选股" of the fundamentals and quote fields),
// its analysis period, the formula's output line (or the field), the
// comparison and its one or two values. OK writes the condition back and
// needs a formula or the fields root picked (" 请选择一个公式! "); Cancel
// leaves it as it was. A condition whose formula is gone shows nothing
// picked.
//
// Not here: the browser's picker mode (requests 0x700 and 0x800).
#include <afxwin.h>

#include "formulary/analysis/ParamWizardEdit.h"
#include "formulary/engine/SelectionCondition.h"
#include "formulary/manager/ManagerLists.h"
#include "quotation/controls/dialogs/BaseDialog.h"

class CDlgFormulaBrowser : public CQelBaseDialog {
 public:
  enum : UINT {
    IDD = 7003,
    IDC_TABS = 1080,
    IDC_PANEL_FRAME = 1093,
    IDC_PERIOD_LABEL = 1590,
    IDC_PERIOD = 1194,
    IDC_LINE_LABEL = 1812,
    IDC_LINE = 1351,
    IDC_CONDITION_LABEL = 7016,
    IDC_OPERATOR = 1465,
    IDC_FIRST = 1258,
    IDC_WORD = 1805,
    IDC_SECOND = 1278,
    IDC_BETWEEN = 7015,
    IDC_FIND = 7003,
    IDC_MODIFY = 1073,
    IDC_NOTES = 1077,
    IDC_PANEL = 1001,
  };
  // Edits `condition` (the caller's) in condition mode.
  CDlgFormulaBrowser(CWnd* parent, SingleSelCondition* condition);
  INT_PTR DoModal() override;

  void ShowFormula(CExpression* formula);
  void ShowFields();
  // The word, the second value and the lists of other lines by operator.
  void UpdateOperatorControls();
  CExpTabCtrl& Tabs() { return m_tabs; }
  int Kind() const { return m_nKind; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void HideConditionControls();
  void Show(UINT id, bool show);
  void SelectText(UINT id, const CString& text);
  CString ComboText(UINT id);
  void OnNotes();
  void OnModify();
  void Preselect();

  SingleSelCondition* m_pCondition;
  CExpTabCtrl m_tabs;
  CEditEidolon m_panel;
  CExpression* m_pFormula = nullptr;
  int m_nKind = (int)0x80000000;
  CString m_strName;
};

// Runs the browser on `condition`; true after OK.
bool RunConditionBrowser(CWnd* parent, SingleSelCondition* condition);
