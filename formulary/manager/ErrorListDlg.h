#pragma once
// The two small windows the formula editor attaches to its source editor:
// the compile-error list (template 141, a borderless child with one report
// list) and the disabled analysis periods (template 338, "公式禁用分析周期设置").
#include <afxcmn.h>

#include "formulary/manager/EditorChecks.h"
#include "quotation/controls/dialogs/BaseDialog.h"

class CFormulaEditView;

// What the editor sends with message 1125 for one compile error.
struct CompileErrorRecord {
  int code;
  int line;
  int column;
  const char* text;
};

class CDlgError : public CQelBaseDialog {
 public:
  // Creates the window at once as a child of parent, reporting to editor.
  CDlgError(CWnd* parent, CFormulaEditView* editor);
  CListCtrl& List() { return m_list; }

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnCompileError(const CompileErrorRecord* record);
  CListCtrl m_list;
  CFormulaEditView* m_pEditor;
};

class CDlgEstopPeriod : public CQelBaseDialog {
 public:
  // Creates the window at once, hidden, after a reset.
  explicit CDlgEstopPeriod(CWnd* parent);
  void Reset();
  // A formula's periods shown: its disabled ones ticked, its default
  // selected when it is offered (else the choice a reset leaves).
  void SetPeriods(WORD disabled, WORD defaultPeriod);
  WORD GetDisabledMask();
  WORD GetDefaultPeriod();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void TakeFlags();
  void RebuildCombo();
  bool m_ticked[kAnalysisPeriodCount] = {};
};
