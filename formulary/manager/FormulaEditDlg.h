#pragma once
// The formula edit dialog (template 314): name, password, description,
// group and chart placement of a formula, its parameters, its source in the
// colouring editor, the compile-error list below it, and the notes and
// wizard windows. "编译公式" (F7) compiles and stores, "保存" stores and
// closes; the manager opens it for a new formula or on an existing one.
//
// The parameter grid is a report list of 100 rows (name, minimum, maximum,
// current value, step) that the dialog fills and reads; its cells are edited
// in place. "插入函数" and "插入公式" show a popup tree over the
// editor's right half; a double click or Enter on a function or a formula
// inserts it.
#include <afxcmn.h>

#include <memory>

#include "formulary/manager/FormulaSave.h"
#include "formulary/manager/FormulaTree.h"
#include "formulary/manager/FormulaTreeView.h"
#include "formulary/manager/ParamGrid.h"
#include "quotation/controls/dialogs/BaseDialog.h"

class CDlgError;
class CDlgFormulaMan;
class CDlgFunctionMan;
class CDlgNotesAndEidolon;
class CFormulaEditView;
class CExpression;

constexpr int kParamRows = 100;
constexpr int kParamColumns = 5;  // name, minimum, maximum, value, step
// The dialog's smallest size in pixels.
constexpr int kEditMinWidth = 517;
constexpr int kEditMinHeight = 359;
// SaveFormula's answer for an empty editor.
CExpression* const kEmptySourceResult = reinterpret_cast<CExpression*>(-1);

class CDlgFormulaEdit : public CQelBaseDialog {
 public:
  explicit CDlgFormulaEdit(CDlgFormulaMan* manager);
  ~CDlgFormulaEdit() override;
  BOOL CreateEditor();

  void SetKind(BYTE kind) { m_session.kind = kind; }
  BYTE GetKind() const { return m_session.kind; }
  // The value request 0xF00 opens the editor with (12).
  void SetStartValue(int value) { m_nStartValue = value; }
  int GetStartValue() const { return m_nStartValue; }
  const EditSession& Session() const { return m_session; }
  void NewFormula();
  // Loads a formula (message 1128); 0 when refused.
  int LoadFormula(CExpression* formula);
  // Compile and store; null when nothing was stored, kEmptySourceResult for
  // an empty editor.
  CExpression* SaveFormula();
  // True when the formula was stored and the dialog hidden.
  bool SaveAndClose();
  void ShowResultPage(int page);
  int GetResultPage() const { return m_nResultPage; }
  void SetKindCaption(int kind, const CString& name);
  void ShowAll(int show);
  // Appends the parameters of an inserted formula to the grid.
  void AppendGridParams(const CExpression* formula);
  // The grid: fills from a formula (emptied first unless append); reads
  // every row with a name into the formula.
  void FillGrid(const CExpression* formula, bool append);
  void ReadGrid(CExpression* formula) const;
  // The name of a parameter row, trimmed and upper-cased (empty: no row).
  CString GridParamName(int row) const;
  // The first parameter row that cannot be stored as typed (a name the
  // text cannot use or given twice, an empty range or a default outside
  // it), with the message that names it and the grid column to mend; -1
  // when every row is sound.
  int CheckGrid(CString& message, int& column) const;
  void SetGridCell(int row, int column, const CString& text);
  CString GetGridCell(int row, int column) const;

  CFormulaEditView* GetEditorView() const { return m_pEditor.get(); }
  CDlgError* GetErrorList() const { return m_pErrors.get(); }
  CParamGrid& Grid() { return m_grid; }
  CComboBox* GetGroupCombo() { return static_cast<CComboBox*>(GetDlgItem(7019)); }
  CDlgNotesAndEidolon* GetNotesWindow() const { return m_pNotes.get(); }
  CDlgNotesAndEidolon* GetEidolonWindow() const { return m_pEidolon.get(); }
  DWORD GetStyleFlags() const { return m_dwStyleFlags; }
  bool IsSaved() const { return m_bSaved; }
  const CString& DefaultKey() const { return m_strDefaultKey; }
  CString DefaultStorePath() const;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout(int width, int height);
  void SetChartChoice(int choice);
  void ConfirmPassword(HWND focus);
  // The confirmation prompt for the typed password; false when cancelled.
  bool AskPasswordAgain(const CString& typed);
  // Whether a save may store the password field: no protection, or a
  // password typed and confirmed (asked now when it was not yet); else the
  // user is told and the field focused.
  bool PasswordReady();
  void RestoreDefault();
  void ToggleStyle(DWORD bit, UINT command);
  // The style items' check marks from the edited formula's style word.
  void UpdateStyleChecks();
  void ActivateManagerOrHost();
  void EmptyErrorList();
  void OpenFunctionChooser();
  LRESULT OnInsertFromTree(WPARAM mode, LPARAM lParam);
  // Shows the insertion tree with the functions (or the formulas).
  void ShowInsertTree(bool functions);

  CDlgFormulaMan* m_pManager;
  EditSession m_session;
  int m_nChartChoice = 1;  // 0 "主图叠加", 1 "副图"
  DWORD m_dwStyleFlags = 0;
  int m_nStartValue = 0;
  int m_nResultPage = -1;
  bool m_bSaved = false;
  CString m_strConfirmed;
  CString m_strDefaultKey;
  CString m_strDefaultText;
  HACCEL m_hKeys = nullptr;
  CParamGrid m_grid;
  CTabCtrl m_results;
  std::unique_ptr<CFormulaEditView> m_pEditor;
  std::unique_ptr<CDlgError> m_pErrors;
  std::unique_ptr<CDlgNotesAndEidolon> m_pNotes;
  std::unique_ptr<CDlgNotesAndEidolon> m_pEidolon;
  CDlgFunctionMan* m_pFunctions = nullptr;
  CFormulaTreeView m_insertTree;
  CFormulaKindTree m_insertData{"", 0};
  WPARAM m_insertMode = 0;  // what the insertion tree holds: 4 functions, 5 formulas
};
