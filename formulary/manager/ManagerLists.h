#pragma once
// Small lists of the formula library that its browser, its function chooser
// and the analysis tools build on:
// - CExpTabCtrl: a tab control with one embedded formula tree that shows the
//   library's formulas filtered four ways ("公式组", "所有", "常用", "自编"),
//   with the roots the tree was given ("当前<基本面/行情>选股", "组合条件");
// - CBaseListCtrl: a report list that tells its parent about double clicks
//   (message 1125 with the item's data);
// - CHeaderCtrlEx: its header, with a column menu (mode 0) or the host's
//   linked-analysis menu (mode 1) on the right button.
#include <afxcmn.h>

#include <map>
#include <memory>

#include "formulary/manager/FormulaTree.h"
#include "formulary/manager/FormulaTreeView.h"
#include "quotation/controls/dialogs/Edits.h"

class CMapVariabile;

// The combined conditions of the stock selection, as the dialog that owns
// them offers them (the analysis tools install it). An entry's record
// belongs to the owner.
class ICombinedConditions {
 public:
  virtual ~ICombinedConditions() = default;
  virtual int ConditionCount() const = 0;
  virtual CString ConditionName(int index) const = 0;
  virtual void* ConditionAt(int index) const = 0;
  // Removes the entry from the owner's array and deletes its record.
  virtual void DeleteCondition(int index) = 0;
  // Lets the owner apply the condition, then clear and refill its
  // condition tree.
  virtual void ApplyCondition(int index) = 0;
};

// The fill styles of the four tabs.
constexpr DWORD kExpTabStyles[4] = {0, 0x80000, 0x80001, 0x80020};
constexpr UINT kExpTabTreeId = 1001;
// Root labels the tree of CExpTabCtrl may carry beside the kind roots.
extern const char* const kCurrentSelectionRoot;  // "当前<基本面/行情>选股"
extern const char* const kUnionConditionRoot;    // "组合条件"
constexpr BYTE kCurrentSelectionKind = 18;
constexpr BYTE kUnionConditionKind = 17;

// Copies the roots, groups and formulas of a kind tree into `into` under a
// fill style: 0x20000 empties `into` first; the recycle bin is never copied;
// 0x100000 puts the children of a kind root at the top level; 0x80000 leaves
// groups out (their formulas go under the current parent); a formula is
// copied only when `formulas` holds it under its kind and name, and, when
// style & 0xFFFF (or param) is not 0, when its style shares a bit with it.
// A copied formula takes the kind of its root.
void CopyTreeWithStyle(const CFormulaKindTree& from, CFormulaKindTree& into, DWORD style, DWORD param,
                       CMapVariabile* formulas);

class CExpTabCtrl : public CQelTabCtrl {
 public:
  CExpTabCtrl() = default;
  ~CExpTabCtrl() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The embedded tree, or null before the tab window exists.
  CFormulaTreeView* GetTree() { return m_tree.GetSafeHwnd() ? &m_tree : nullptr; }
  CFormulaKindTree& TreeData() { return m_data; }
  // Gives the tree its roots (kinds 1, 2, 4, 8 by bit; the current-selection
  // and the union-condition roots when asked) and fills it for the tab.
  void SetKindRoots(DWORD kinds, bool currentSelection, bool unionConditions);
  void SetConditions(ICombinedConditions* conditions) { m_pConditions = conditions; }
  // The fill style of a formula picker, added to each tab's own; with
  // `noTabs` the filter tabs go and the tree fills with this style alone.
  // Call before SetKindRoots.
  void SetPickerStyle(DWORD style, bool noTabs);
  // Fills the tree with the style of the selected tab.
  void FillTree();
  // Shows and selects the current tree's item of the formula; null when the
  // tree does not hold it.
  HTREEITEM SelectFormula(CExpression* formula);
  // The union condition an item of the "组合条件" root stands for, or null.
  void* ConditionOfItem(HTREEITEM item) const;
  int FillCount() const { return m_nFills; }
  DWORD LastFillStyle() const { return m_dwLastStyle; }

 protected:
  void PreSubclassWindow() override;
  int OnCreate(LPCREATESTRUCT create) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The four tabs and the tree (once).
  void SetUp();
  CRect TreePlace();

  CFormulaTreeView m_tree;
  CFormulaKindTree m_data{"", 0};
  ICombinedConditions* m_pConditions = nullptr;
  std::map<int, void*> m_conditions;  // node index → union condition
  bool m_bCreating = false;
  int m_nFills = 0;
  DWORD m_dwLastStyle = 0;
  DWORD m_dwPickerStyle = 0;
};

// The header of a CBaseListCtrl. Mode 0: a right click on a column after the
// second sends the list's parent "Compile Data" 10 with the column and shows
// the column menu (7014) for it; mode 1: the linked-analysis menu built from
// the host's string map; any other mode no menu.
class CHeaderCtrlEx : public CHeaderCtrl {
 public:
  explicit CHeaderCtrlEx(int mode) : m_nMode(mode) {}
  int GetMode() const { return m_nMode; }
  // The column under a client point, -1 for none.
  int ColumnAt(CPoint point) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnRightButton(CPoint point);
  int m_nMode;
};

// The linked-analysis menu of the host: "联动分析" in the host's string map
// names a CMapWordToPtr of menu texts (CString*) by command id. Builds the
// menu into `menu` (11271 at the top, then "A股" 11223-11236, "B股"
// 11237-11250, "H股" 11251-11264, "其他" 11265-11270, leaving out ids
// without a text and sub-menus without entries); false when nothing was
// built.
bool BuildLinkedAnalysisMenu(const CMapStringToPtr* strings, CMenu& menu);
constexpr UINT kColumnMenu = 7014;  // IDR_COLUMN_MENU
constexpr WPARAM kCompileDataColumnMenu = 10;

class CBaseListCtrl : public CListCtrl {
 public:
  CBaseListCtrl() = default;
  ~CBaseListCtrl() override;
  // Loads the small images (bitmap 133, or an empty 16-pixel list when the
  // bitmap is missing) when the list has none, and sets full-row select and
  // header drag and drop.
  void SetUpList();
  // Subclasses the list's header with a CHeaderCtrlEx of that mode.
  BOOL AttachHeader(int mode);
  CHeaderCtrlEx* GetHeaderEx() const { return m_pHeader.get(); }
  CImageList& Images() { return m_images; }

 protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CImageList m_images;
  std::unique_ptr<CHeaderCtrlEx> m_pHeader;
};
constexpr UINT kListImagesBitmap = 133;
constexpr COLORREF kListImagesMask = 0x808000;

// The window background of the control colours the host gave (SetControlColor),
// or CLR_INVALID when it gave none.
COLORREF ControlWindowColour();
