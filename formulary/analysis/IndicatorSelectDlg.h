#pragma once
// The quick selection by indicator "指标选股" (template 7081,
// `CDlgIndicatorSelStock`): a technical indicator's line compared, or a
// combined condition built in the embedded editor `CDlgUnionList`
// (template 7077), handed to the market program ("Compile Data" 29877),
// which runs the selection and shows its result itself; the dialog ends as
// soon as the request is handed over.
#include <afxcmn.h>
#include <afxwin.h>

#include "formulary/analysis/ConditionDlg.h"
#include "formulary/analysis/UnionConditions.h"
#include "formulary/manager/ManagerLists.h"
#include "quotation/controls/dialogs/BaseDialog.h"

// The owner's notification of the editor (lParam the editor): code 153 asks
// the owner to fill the editor's pending condition.
constexpr UINT kUnionListNotify = WM_USER + 104;
constexpr WPARAM kUnionListPending = 153;

class CDlgUnionList : public CQelBaseDialog, public ICombinedConditions {
 public:
  enum : UINT {
    IDD = 7077,
    IDC_DELETE = 1016,
    IDC_SAVE = 1017,
    IDC_LOAD = 1018,
    IDC_ADD = 1069,
    IDC_MODIFY = 1073,
    IDC_AND = 1301,
    IDC_OR = 1302,
    IDC_TREE = 1322,
  };
  explicit CDlgUnionList(CWnd* owner);
  ~CDlgUnionList() override;
  // Creates the child window at `place` of the owner.
  BOOL CreateIn(CWnd* owner, const CRect& place);
  // What "新增条件" adds; the owner points it at its completed condition.
  SingleSelCondition* m_pPending = nullptr;
  UnionSelCondition& Edited() { return m_edited; }
  CTreeCtrl& Tree() { return m_tree; }
  const UnionConditionList& Stored() const { return m_stored; }
  CString m_strUnionFile;

  // ICombinedConditions: the stored list.
  int ConditionCount() const override { return (int)m_stored.size(); }
  CString ConditionName(int index) const override;
  void* ConditionAt(int index) const override;
  void DeleteCondition(int index) override;
  void ApplyCondition(int index) override;

  void OnAdd();
  void OnSave();
  void SetGroupRule(bool all);
  void DeleteSelected();
  void FillTree();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override {}
  void OnCancel() override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  UnionSelConditionSub* GroupOfItem(HTREEITEM item, HTREEITEM* groupItem) const;
  void EnableButtons();

  CWnd* m_pOwner;
  UnionSelCondition m_edited;
  UnionConditionList m_stored;
  CTreeCtrl m_tree;
  bool m_bSaved = false;
};

class CDlgIndicatorSelStock : public CQelBaseDialog {
 public:
  enum : UINT {
    IDD = 7081,
    IDC_RANGE = 1156,
    IDC_VALUE1 = 1258,
    IDC_VALUE2 = 1278,
    IDC_LINE = 1351,
    IDC_SUMMARY = 1364,
    IDC_COMPARISON = 1465,
    IDC_AND_TEXT = 1805,
    IDC_TO_BLOCK = 1811,
    IDC_LINE_LABEL = 1812,
    IDC_FIND = 7003,
    IDC_BETWEEN_TEXT = 7015,
    IDC_CONDITION_TEXT = 7016,
    IDC_PLACE = 7068,
    IDC_EXACT = 7106,
    IDC_TABS = 1080,
  };
  explicit CDlgIndicatorSelStock(CWnd* parent);
  ~CDlgIndicatorSelStock() override;
  INT_PTR DoModal() override;
  SelStockSettings& Settings() { return m_settings; }
  CDlgUnionList& Editor() { return m_editor; }
  int CurrentKind() const { return m_nKind; }
  CString m_strProfile;

  void OnTreePick(HTREEITEM item);
  void OnExecute();
  // The summary of the range and period ("不使用历史时段选股!\r\n..." ).
  static CString Summary(const ConditionCalcRequest& request, const StockAreaList& ranges);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT Send(WPARAM code, LPARAM lParam);
  void FillPending();
  void ApplyComparisonRule();
  void ShowControl(UINT id, bool show);
  bool SelectFormulaInTree(CExpression* formula);

  SelStockSettings m_settings;
  int m_nKind = kNoConditionKind;
  CExpTabCtrl m_tabs;
  CDlgUnionList m_editor;
};
