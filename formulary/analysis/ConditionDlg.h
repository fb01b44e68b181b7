#pragma once
// The selection by conditions "筛选品种" (template 175, `CDlgCondition`):
// the user picks a formula, a stored combined condition or a fundamentals
// or quote field, completes the condition (period, line, comparison,
// values), and the market program selects the instruments of the range and
// period that satisfy it ("Compile Data" 29875 with a `ConditionCalcRequest`),
// reporting each instrument (code 4) and the end (code 5). The dialog then
// writes the selected instruments as the block "条件选股" (and into a block
// the user chose), asks the program to show it and closes. Mode 1 ranks by
// a technical indicator's line instead of filtering.
#include <afxcmn.h>
#include <afxwin.h>

#include <vector>

#include "formulary/analysis/UnionConditions.h"
#include "formulary/engine/SelectionCondition.h"
#include "formulary/manager/ManagerLists.h"
#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/dialogs/ScrollWrappers.h"

class CExpression;
class StockUserInfo;

// The settings of one selection dialog, in this order, so that the address
// of the record reaches the range list (the program's range dialog reads it
// so).
struct SelStockSettings {
  StockAreaList m_ranges;
  CString m_strBlockName;  // the target block chosen with "选入板块&B"
  SingleSelCondition m_single;
  UnionSelCondition m_union;
  ConditionCalcRequest m_request;
};

// The notice of a pick in the kind tab control's tree (the tree's
// selection notice to the dialog that holds the tab control).
constexpr UINT kSelectTreePick = WM_USER + 104;
constexpr int kNoConditionKind = (int)0x80000000;

// Writes a block file (888, then the 8-byte code of every stock); false when
// it cannot be created.
bool WriteBlockFile(const CString& path, const std::vector<StockUserInfo*>& stocks);

// The output lines of a formula by name, compiled for the look when it is
// not (and freed again); none when it does not compile.
std::vector<CString> FormulaLineNames(CExpression* formula);

// Whether the value list `id` of a selection dialog holds a number or one of
// its own entries (another line of the indicator); a number is a finite one.
bool IsComparableValue(CWnd* dialog, UINT id);
// The box that names a value that is not.
extern const char* const kBadComparisonValue;

class CDlgCondition : public CQelBaseDialog, public ICombinedConditions {
 public:
  enum : UINT {
    IDD = 175,
    IDC_PROGRESS = 1000,
    IDC_DESCRIPTION_LABEL = 1023,
    IDC_TABS = 1080,
    IDC_SETTINGS = 1156,
    IDC_PERIOD = 1194,
    IDC_VALUE1 = 1258,
    IDC_VALUE2 = 1278,
    IDC_LINE = 1351,
    IDC_NOTES = 1393,
    IDC_EDIT_UNION = 1395,
    IDC_NEW_UNION = 1396,
    IDC_COMPARISON = 1465,
    IDC_PERIOD_LABEL = 1590,
    IDC_AND_TEXT = 1805,
    IDC_TO_BLOCK = 1811,
    IDC_LINE_LABEL = 1812,
    IDC_UPDATE_DATA = 1813,
    IDC_FIND = 7003,
    IDC_BETWEEN_TEXT = 7015,
    IDC_CONDITION_TEXT = 7016,
    IDC_PARAMS = 7024,
    IDC_EDIT_FORMULA = 7025,
    IDC_FRAME = 7028,
    IDC_DESCRIPTION = 7030,
    IDC_STATUS = 7117,
  };
  // mode 0 selection, 1 sorting; `target` receives the requests (null: the
  // program's main window).
  CDlgCondition(CWnd* parent, BYTE mode, HWND target, const CString& formulaName);
  ~CDlgCondition() override;
  INT_PTR DoModal() override;

  SelStockSettings& Settings() { return m_settings; }
  const std::vector<StockUserInfo*>& Results() const { return m_results; }
  int CurrentKind() const { return m_nKind; }
  CExpTabCtrl& Tabs() { return m_tabs; }
  const UnionConditionList& StoredConditions() const { return m_unions; }
  // Where Union.exp is read and written (the library's by default).
  CString m_strUnionFile;
  // Where the settings come from (the library's profile by default).
  CString m_strProfile;

  // ICombinedConditions: the stored conditions under "组合条件".
  int ConditionCount() const override { return (int)m_unions.size(); }
  CString ConditionName(int index) const override;
  void* ConditionAt(int index) const override;
  void DeleteCondition(int index) override;
  void ApplyCondition(int index) override;

  // The pick of a tree item, as the tree reports it.
  void OnTreePick(HTREEITEM item);
  // Execute, as button 1 does.
  void OnExecute();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT Send(WPARAM code, LPARAM lParam);
  void SetUpTree();
  void ResetPanel();
  void ShowControl(UINT id, bool show);
  void PickFormula(CExpression* formula);
  void PickFields();
  void PickStoredCondition(UnionSelCondition* condition);
  void ApplyComparisonRule();
  void FillComparisons(int count);
  void SetBusy(bool busy);
  void OnProgress(const ConditionProgress* progress);
  void OnEnd();
  void WriteResultBlocks();
  void Cleanup();
  void SaveUnions();
  void OnNewUnion();
  void OnEditUnion();
  CExpression* SelectedFormula() const;
  HTREEITEM UnionRootItem() const;
  bool SelectFormulaInTree(CExpression* formula);

  BYTE m_cMode;
  HWND m_hTarget;
  CString m_strFormulaName;
  CString m_strResultFolder;
  SelStockSettings m_settings;
  std::vector<StockUserInfo*> m_results;
  short m_nSelected = 0;
  int m_nKind = kNoConditionKind;
  int m_nFieldId = 0;
  UnionConditionList m_unions;
  UnionSelCondition* m_pPicked = nullptr;  // a stored condition picked in the tree
  bool m_bCleaned = false;
  CExpTabCtrl m_tabs;
  CQelProgressCtrl m_progress;
};
