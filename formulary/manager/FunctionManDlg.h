#pragma once
// The function chooser ("函数管理", template 339): the twelve categories, the
// functions of the chosen one, the help text of the selected function, and
// "插入", which puts the function's call template into the edit dialog's
// editor. One modeless instance per edit dialog, hidden between uses.
#include <afxcmn.h>

#include "formulary/manager/ManagerLists.h"
#include "quotation/controls/dialogs/BaseDialog.h"

class CDlgFormulaEdit;
class CMapVariabile;
class CValue;

class CDlgFunctionMan : public CQelBaseDialog {
 public:
  CDlgFunctionMan(CDlgFormulaEdit* owner, CMapVariabile* functions, CMapVariabile* formulas);
  BOOL CreateChooser();
  // Refills the name list for a category (codes above 11 are ignored).
  void ShowCategory(int category);
  CBaseListCtrl& Names() { return m_names; }
  CBaseListCtrl& Categories() { return m_categories; }
  // Inserts a function of the table into the owner's editor (message 1125,
  // which both lists send on a double click); anything else is ignored.
  void InsertFunction(CValue* entry);
  bool IsTableFunction(const CValue* entry) const;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CDlgFormulaEdit* m_pOwner;
  CMapVariabile* m_pFunctions;
  CMapVariabile* m_pFormulas;
  CBaseListCtrl m_categories;
  CBaseListCtrl m_names;
};
