#pragma once
// The editor of one combined condition "条件组合" (template 385,
// `CDlgUnionConSelStock`): its name, its groups ("下列条件同时成立" or
// "下列条件之一成立") and their conditions in a tree.
#include <afxcmn.h>
#include <afxwin.h>

#include "formulary/engine/SelectionCondition.h"
#include "quotation/controls/dialogs/BaseDialog.h"

class CDlgUnionConSelStock : public CQelBaseDialog {
 public:
  enum : UINT {
    IDD = 385,
    IDC_DELETE = 1016,
    IDC_ADD = 1069,
    IDC_MODIFY = 1073,
    IDC_ADVANCED = 1156,
    IDC_AND = 1301,
    IDC_OR = 1302,
    IDC_NAME = 1321,
    IDC_TREE = 1322,
    IDC_DAYS_FRAME = 7014,
  };
  // `condition` is edited in place; new mode starts it with one group.
  CDlgUnionConSelStock(CWnd* parent, UnionSelCondition* condition, bool isNew);
  INT_PTR DoModal() override;
  CTreeCtrl& Tree() { return m_tree; }
  // Gives the selected item's group all = 1 (and) or 0 (or).
  void SetGroupRule(bool all);
  // Removes the selected condition; a group only when it has a day range.
  void DeleteSelected();
  // Appends a copy of `condition` to the selected item's group.
  bool AddCondition(const SingleSelCondition& condition);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnOK() override;

 private:
  void FillTree();
  HTREEITEM InsertGroup(UnionSelConditionSub* group);
  void InsertCondition(HTREEITEM groupItem, SingleSelCondition* condition);
  UnionSelConditionSub* GroupOfItem(HTREEITEM item, HTREEITEM* groupItem) const;
  void EnableButtons();

  UnionSelCondition* m_pCondition;
  bool m_bNew;
  CTreeCtrl m_tree;
};

// Runs the editor; true after OK.
bool RunUnionConditionDialog(CWnd* parent, UnionSelCondition* condition, bool isNew);
