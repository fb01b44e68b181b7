#pragma once
// The formula browser (template 7003), modal, in one of two modes.
//
// Condition mode "选择条件": one selection condition edited over the formula
// tree (all kinds and the root "当前<基本面/行情>选股" of the fundamentals
// and quote fields), its analysis period, the formula's output line (or the
// field), the comparison and its one or two values. OK writes the condition
// back and needs a formula or the fields root picked (" 请选择一个公式! ");
// Cancel leaves it as it was. A condition whose formula is gone shows
// nothing picked.
//
// Picker mode (requests 0x700 and 0x800 of the library): one formula of the
// request's kinds (code bits 0-3, every kind without them) picked in the
// tree. OK needs a formula; with code bit 0x800 it goes back in the
// request's `m_pSecond` (kinds up to 8), with bits 0x700 it goes to the
// host window by the reply form (bits 4-7): 0x10 "Compile Drag Data" 4100,
// 0x20 and 0x30 "Compile Data" 29881 and 29882, any other "Compile Drag
// Data" 4099. Cancel tells a host waiting on 29881 or 29882 with -12.
#include <afxwin.h>

#include "formulary/analysis/ParamWizardEdit.h"
#include "formulary/engine/SelectionCondition.h"
#include "formulary/manager/ManagerLists.h"
#include "quotation/controls/dialogs/BaseDialog.h"

struct ExpressRequest;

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
  enum Mode { PICKER = 0, CONDITION = 1 };
  // Edits `condition` (the caller's) in condition mode.
  CDlgFormulaBrowser(CWnd* parent, SingleSelCondition* condition);
  // Picks a formula for `request` (the caller's; its `m_pFirst`, when set,
  // is a CString* with the caption).
  CDlgFormulaBrowser(CWnd* parent, ExpressRequest* request);
  // Where a picker sends its choice; the library's host window when null.
  void SetHostWindow(HWND host) { m_hHost = host; }
  INT_PTR DoModal() override;

  void ShowFormula(CExpression* formula);
  void ShowFields();
  // The word, the second value and the lists of other lines by operator.
  void UpdateOperatorControls();
  CExpTabCtrl& Tabs() { return m_tabs; }
  int Kind() const { return m_nKind; }
  int Mode() const { return m_nMode; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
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
  void PreparePicker();
  void PreselectRequested();
  void OnPickerOk();
  HWND HostWindow() const;

  SingleSelCondition* m_pCondition = nullptr;
  ExpressRequest* m_pRequest = nullptr;
  int m_nMode = CONDITION;
  HWND m_hHost = nullptr;
  CExpTabCtrl m_tabs;
  CEditEidolon m_panel;
  CExpression* m_pFormula = nullptr;
  int m_nKind = (int)0x80000000;
  CString m_strName;
};

// Runs the browser on `condition`; true after OK.
bool RunConditionBrowser(CWnd* parent, SingleSelCondition* condition);

// Installs the openers of the requests 0x700 and 0x800: the picker on the
// request, under the manager, sending to the request's window (an id of the
// layer's id table) when it names one.
void InstallFormulaBrowser();
