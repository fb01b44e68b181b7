#pragma once
// The manager's import and export dialog ("引入公式", template 307) and its
// name-clash prompt ("操作提示：", template 7002), with the data behind
// them: the formulas of an import file (or of the kind trees, for an export)
// in a tree with a tick per node, and a map of their own holding the
// formulas read until they are merged.
#include <afxcmn.h>

#include <vector>

#include "formulary/manager/FormulaImport.h"
#include "formulary/manager/FormulaTree.h"
#include "formulary/manager/FormulaTreeView.h"
#include "quotation/controls/dialogs/BaseDialog.h"

class CDlgFormulaMan;

// Tick states.
enum TickState { TICK_NONE = 0, TICK_ALL = 1, TICK_PART = 2 };

// A formula tree with a tick per node. A node's tick goes to its whole
// branch; a parent is ticked when all its children are, partly when some
// are.
class CFormulaTickTree {
 public:
  CFormulaKindTree tree{"", 0};

  // Every node unticked (after the tree was filled).
  void Reset() { m_ticks.assign(tree.Nodes().size(), TICK_NONE); }
  int GetTick(int node) const;
  void Toggle(int node);
  void TickAll();
  // The formula nodes ticked, in tree order.
  std::vector<int> TickedFormulas() const;
  // Into `into`: the ticked formulas and the roots and groups above them.
  void CopyTicked(CFormulaKindTree& into) const;

 private:
  bool IsBelow(int node, int ancestor) const;
  void SetBranch(int node, int tick);
  void UpdateParents(int node);
  std::vector<int> m_ticks;
};

// The formulas of an import file before they join the library.
class CFormulaImportSet {
 public:
  CFormulaImportSet() = default;
  CFormulaImportSet(const CFormulaImportSet&) = delete;
  CFormulaImportSet& operator=(const CFormulaImportSet&) = delete;
  ~CFormulaImportSet() { ClearMap(&m_imported, FALSE); }

  // The formulas of parsed foreign records, by tab and group.
  void LoadForeign(std::vector<ForeignRecord>& records, WORD options);
  // The nodes of the library's own archive (the file's bytes as they are).
  bool LoadArchive(const std::string& image, WORD options);

  CFormulaTickTree& Ticks() { return m_ticks; }
  CMapVariabile* Map() { return &m_imported; }
  // A ticked formula whose kind and name a formula of `library` has.
  bool TickedClash(CMapVariabile* library) const;
  // The ticked formulas into the manager's kind trees (Overwrite replaces
  // same-named formulas, else they take generated names); their number.
  int MergeTicked(CDlgFormulaMan* manager, WORD options);

 private:
  CMapVariabile m_imported;
  CFormulaTickTree m_ticks;
};

// The library formula with the kind and name of `formula`, or null.
CExpression* LibrarySameNamed(CMapVariabile* library, const CExpression* formula);

class CDlgFormulaImportExport : public CQelBaseDialog {
 public:
  enum Mode { EXPORT = 0, IMPORT = 1 };
  // Import: records parsed from a foreign file, or null with the path of an
  // archive. Export: the path written on OK.
  CDlgFormulaImportExport(CDlgFormulaMan* manager, int mode, WORD options, const CString& path,
                          std::vector<ForeignRecord>* records = nullptr, CWnd* parent = nullptr);
  INT_PTR DoModal() override;

  CFormulaImportSet& Set() { return m_set; }
  CFormulaTreeView& Tree() { return m_view; }
  WORD& Options() { return m_wOptions; }
  int MergedCount() const { return m_nMerged; }
  // Ticks or unticks the item's branch (a protected formula asks its
  // password first); false when nothing changed.
  bool ToggleItem(HTREEITEM item);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  void ShowTicks();
  void ShowSelection();
  void ShowTexts(const CExpression* formula);
  CExpression* SelectedFormula() const;

  CDlgFormulaMan* m_pManager;
  int m_nMode;
  WORD m_wOptions;
  CString m_strPath;
  std::vector<ForeignRecord>* m_pRecords;
  CFormulaImportSet m_set;
  CFormulaTreeView m_view;
  int m_nMerged = 0;
};

// "系统中存在同名公式，您希望怎样做?": OK sets Overwrite, Rename or GoBack in
// the options word by the chosen button (and clears the other two).
class CInportPromptDlg : public CQelBaseDialog {
 public:
  CInportPromptDlg(CWnd* parent, WORD* options);
  INT_PTR DoModal() override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  WORD* m_pOptions;
};
