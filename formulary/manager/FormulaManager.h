#pragma once
// The formula manager window: one per library, the owner of the four kind
// trees (tabs "技术指标", "交易系统", "条件选股", "五彩Ｋ线") and of the
// library's formula windows.
#include <afxwin.h>

#include <memory>

#include "formulary/manager/FormulaTree.h"

// Private messages of the formula windows.
constexpr UINT kMsgCompileErrors = WM_USER + 101;   // 1125
constexpr UINT kMsgInsertText = WM_USER + 103;      // 1127
constexpr UINT kMsgEditFormula = WM_USER + 104;     // 1128
constexpr UINT kMsgFormulaLeaving = WM_USER + 105;  // 1129
// "Compile Drag Data" code: refresh the tree item of a formula.
constexpr WPARAM kDragRefreshItem = 0x100A;

constexpr int kKindTabCount = 4;
// The tab of a kind (1 → 0, 4 → 1, 2 → 2, 8 → 3), -1 for a kind without one.
int KindTab(int kind);

class CDlgFormulaMan : public CWnd {
 public:
  CDlgFormulaMan();
  ~CDlgFormulaMan() override;

  // Creates the window under parent with style, binds the host and fills the
  // kind trees.
  BOOL CreateManager(HWND parent, DWORD style);
  CFormulaKindTree* GetKindPage(int kind);
  CFormulaKindTree* GetTab(int tab) { return tab >= 0 && tab < kKindTabCount ? m_trees[tab].get() : nullptr; }
  CFormulaKindTree* FindTreeByName(const CString& name);
  void LoadKindTrees();
  // Writes every kind tree to its tree file.
  void SaveKindTrees();
  // Selects a formula's item and shows its tree; false when it is in none.
  bool ShowFormula(CExpression* formula);
  int GetCurrentTab() const { return m_nCurrentTab; }
  // The last formula handed to the editor (message 1128); the editor window
  // itself is not part of this library yet.
  CExpression* GetEditRequest() const { return m_pEditRequest; }
  int GetRefreshCount() const { return m_nRefreshed; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  std::unique_ptr<CFormulaKindTree> m_trees[kKindTabCount];
  int m_nCurrentTab = 0;
  CExpression* m_pEditRequest = nullptr;
  int m_nRefreshed = 0;
};
