#pragma once
// The window of a formula tree: a tree control that shows the nodes of a
// CFormulaKindTree (roots, groups, formulas) and finds them again by item.
// Item data is the node index plus one; the data tree stays the truth, the
// window is refilled from it after every change (keeping what was expanded).
//
// What the user does in a tree comes as commands (the context menu's, and
// 32780 from the manager's 删除 button): new group, expand, collapse, new and
// modify formula (passed to the owner as WM_COMMAND 1069 and message 1128),
// the frequently-used mark, and the two-stage deletion: a formula or group
// first moves to the "回收站" root with its formulas still in the formula
// map (so the tree file keeps them), and is deleted permanently from there.
// Before a formula leaves, the formula editor's view is asked (message
// 1129, 0 to the bin, 1 for good); its answer 2 (a password refused)
// cancels.
//
// The tree of the kind tab control (mode 7) tells the dialog that holds the
// tab control (its grandparent) of every selection change with message
// 1128: wParam 0x800000 with the picked formula, 0x8000000 with the
// combined condition of an item under "组合条件", or 7 with the item's node
// record (0 for an item without one).
//
// In the other modes a selection change tells the owner (the manager) with
// 1128 and wParam 0 the formula it may act on (a formula under an editable
// kind root), or 0. The check-box tree (mode 6) tells its parent with 1127
// and wParam 0 the selected item's node record, after the password of a
// kept formula (refused: the old item is selected again). In a tree lent a
// tick tree (the import and export dialog's, whatever its mode) and in mode
// 6, a press on an item's check box ticks or unticks its branch (with the
// password of a kept formula before it is ticked) and selects nothing.
//
// The default action (a double click, Enter) tells the parent what was
// picked with 1127: the editor's tree of functions (mode 4) the item's
// label (wParam 4), its tree of formulas (mode 5) the formula's value
// (wParam 5), the check-box tree (0, 0) for an item without a record. The
// editor's trees hide themselves when they lose the focus.
//
// An item dragged in a kind or host tree shows its picture under the
// pointer; out of the tree's window the pointer is the carry-out cursor.
// Every tree takes drags of other windows over it (shift: move, else
// copy), opening and marking the item under the pointer and scrolling near
// its edges; such a drop names no item of a tree, so it changes nothing and
// is refused.
#include <afxcmn.h>
#include <afxole.h>

#include "formulary/manager/FormulaTree.h"
#include "formulary/manager/FormularyResource.h"

// The item icons of the formula trees: the host's image list when the host
// lends one, else the library's bitmap 28601 (16 pixels, mask 0x808000);
// null when there is neither.
HIMAGELIST FormulaTreeImages();
constexpr UINT kTreeIconsBitmap = 28601;
// The tick states of the check trees (bitmap 311: none, unticked, ticked,
// partly ticked) and the icons of the manager's kind tabs (bitmap 264), both
// 16 pixels with the mask 0x0000FF; loaded once, null when missing.
HIMAGELIST FormulaStateImages();
HIMAGELIST FormulaTabImages();
constexpr UINT kTreeStatesBitmap = 311;
constexpr UINT kTabIconsBitmap = 264;

// The cursor of an item carried out of a tree's window.
constexpr UINT kTreeDragOutCursor = 28548;
HCURSOR FormulaDragOutCursor();

class CFormulaTickTree;

// What the default action of the editor's trees tells their parent (1127).
constexpr WPARAM kTreePickFunctionLabel = 4;
constexpr WPARAM kTreePickFormulaValue = 5;

// The drop target of a formula tree: drags of other windows over the tree.
class CTreeDropTarget : public COleDropTarget {
 public:
  DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keys, CPoint point) override;
  DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keys, CPoint point) override;
  BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) override;
  void OnDragLeave(CWnd* wnd) override;
  // Pixels from an edge of the client area within which a drag scrolls.
  static constexpr int kScrollMargin = 10;
};

// How a tree behaves, set by its creator.
enum FormulaTreeMode : int {
  kTreeModeKind = 2,       // a kind tree of the manager
  kTreeModeHost = 3,       // a tree inside a host window
  kTreeModeFunctions = 4,  // the editor's pop-up tree of functions
  kTreeModeFormulas = 5,   // the editor's pop-up tree of formulas
  kTreeModeTicks = 6,      // the check-box tree of the export and import
  kTreeModeKinds = 7,      // the tree of the kind tab control
};

// What a mode-7 tree's selection notice (message 1128) carries in wParam.
constexpr WPARAM kTreePickFormula = 0x800000;
constexpr WPARAM kTreePickUnion = 0x8000000;
constexpr WPARAM kTreePickOther = 7;

// The commands of a tree (its context menu, menu resource 133).
constexpr UINT kTreeFavouriteCommand = ID_TREE_FAVOURITE;       // 常用指标
constexpr UINT kTreeNewGroupCommand = ID_TREE_NEW_GROUP;        // 新建公式组
constexpr UINT kTreeExpandCommand = ID_TREE_EXPAND;             // 展开
constexpr UINT kTreeCollapseCommand = ID_TREE_COLLAPSE;         // 折叠
constexpr UINT kTreeNewFormulaCommand = ID_TREE_NEW_FORMULA;    // 新建公式
constexpr UINT kTreeDeleteCommand = ID_TREE_DELETE;             // 删除公式
constexpr UINT kTreeModifyCommand = ID_TREE_MODIFY;             // 修改公式
constexpr UINT kTreeDeleteGroupCommand = ID_TREE_DELETE_GROUP;  // 删除公式组
constexpr UINT kTreeDeleteUnionCommand = ID_TREE_DELETE_UNION;  // 删除组合, never shown
constexpr UINT kTreeMenu = IDR_TREE_MENU;
// The owner's new-formula command.
constexpr UINT kOwnerNewFormulaCommand = 1069;

class CFormulaTreeView : public CTreeCtrl {
 public:
  // Creates the control as a child of parent with id, with the item icons.
  BOOL CreateView(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Shows tree (null empties the window); roots are expanded.
  void ShowTree(CFormulaKindTree* tree);
  const CFormulaKindTree* GetDataTree() const { return m_pTree; }
  void SetMode(int mode) { m_nMode = mode; }
  int GetMode() const { return m_nMode; }
  // The window that gets the new and modify requests (the manager).
  void SetTreeOwner(CWnd* owner) { m_pOwner = owner; }
  CWnd* GetTreeOwner() const { return m_pOwner; }

  // The node of an item, or null.
  const TreeNodeRecord* NodeOfItem(HTREEITEM item) const;
  // The formula of the selected item, or null (groups and roots have none).
  CExpression* GetSelectedFormula() const;
  HTREEITEM FindValueItem(const CValue* value) const;
  // The item of a node index, or null.
  HTREEITEM FindNodeItem(int node) const {
    return node >= 0 && node < static_cast<int>(m_items.size()) ? m_items[static_cast<size_t>(node)] : nullptr;
  }
  // Selects the item of a formula value; false when it has none.
  bool SelectValue(const CValue* value);
  // Shows the item of value in bold or not; false when it has none.
  bool SetValueBold(const CValue* value, bool bold);

  // The node index of an item, -1 for none.
  int NodeIndex(HTREEITEM item) const;
  // Formulas and groups under a kind root of 1, 2, 4 or 8 (the recycle bin
  // and the union conditions are not).
  bool IsEditableItem(HTREEITEM item) const;
  // Moves item to the recycle bin, or deletes it for good with the records
  // of its formulas; roots stay. False when nothing changed.
  bool RemoveItem(HTREEITEM item, bool toRecycleBin);
  // Expands (or collapses) item and everything below it; every root for
  // a null item.
  void ExpandBranch(HTREEITEM item, UINT code);
  // The commands the context menu offers for item, in order, 0 for a
  // separator; empty when the tree shows no menu for it (modes 3 and 7:
  // 展开 and 折叠 on anything but a formula; mode 2: by the item's kind and
  // whether it stands under an editable kind root; other modes: none).
  std::vector<UINT> MenuEntries(HTREEITEM item) const;
  // What a double click (and Enter, outside mode 3) does to the selected
  // item: in mode 2 the 修改公式 command; in modes 4, 5 and 6 the parent's
  // 1127 (see above).
  void PerformDefaultAction();

  // ---- the check boxes of mode 6, kept by the tick tree the creator lends
  // (the tree shows its ticks: state image 1 unticked, 2 ticked, 3 partly).
  void SetTicks(CFormulaTickTree* ticks) { m_pTicks = ticks; }
  // 0 unticked, 1 ticked, 2 partly ticked (0 without a tick tree).
  int GetCheck(HTREEITEM item) const;
  // Ticks the item's branch, or unticks it when it is ticked; a kept
  // formula asks its password before it is ticked. False when nothing
  // changed.
  bool ToggleCheck(HTREEITEM item);
  // Shows the ticks of every item.
  void ShowChecks();
  COleDropTarget* GetDropTarget() { return &m_dropTarget; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // While dragging, the keys are the drag's (before any dialog sees Esc).
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Registers the drop target.
  void PreSubclassWindow() override;

 private:
  // Label editing: roots are never edited, groups are, formulas in a kind
  // tree are (the field shows the name alone); the new text, upper-cased,
  // names the group, or renames the formula in the formula map, labelled
  // "name  description" then. False refuses the edit.
  bool OnBeginLabelEdit(const NMTVDISPINFO& info);
  void OnEndLabelEdit(const NMTVDISPINFO& info);
  void OnRButtonDown(WPARAM wParam, LPARAM lParam);
  // A press on an item may drag it, with the mouse captured until the left
  // button comes up: onto a group of the tree (the item moves there,
  // sorted), or out of the tree (the formula, or the label, goes to the
  // host). Esc, the right button and a lost capture end it without a drop.
  void OnLButtonDown(WPARAM wParam, LPARAM lParam);
  void OnDragMove(WPARAM wParam);
  // Ends the drag; drop: where the pointer is now.
  void EndDrag(bool drop);
  void DropOutside(HTREEITEM item);
  // Moves item under the group target; a beep and no change for a target
  // that is no group, the item itself, below it or its parent already.
  void DropOnItem(HTREEITEM item, HTREEITEM target);
  void OnLButtonDblClk(WPARAM wParam, LPARAM lParam);
  // Tells the holder of a kind tab control what was picked (mode 7).
  void OnSelChanged(HTREEITEM item, HTREEITEM old);
  // True when the key is consumed (no default handling).
  bool OnKeyDown(UINT key, LPARAM lParam);
  bool OnShiftCtrlDelete();
  // A tree in a host window hands a formula to the host (4107, then 4098).
  void SendFormulaToHost(CExpression* formula);
  void OnNewGroup();
  void OnModifyFormula();
  void OnDeleteItem(bool group);
  void OnFavourite();
  // Frees the record of a node that leaves for good: the formula goes from
  // the formula map (through the editor's view) unless the tree still shows
  // it before the recycle bin. False when the editor's view refused.
  bool FreeRecord(int node);
  // Drops the other nodes of the values FreeRecord saw leave the map, here
  // (remap follows) and in the manager's other trees.
  void ForgetFreed(std::vector<int>& remap);
  // The editor's answer to message 1129 about a node (0 without an editor).
  LRESULT AskEditor(int node, WPARAM leaving);
  // Shows the changed data tree again: remap gives each old node's new
  // index; what was expanded stays so, and select (a new index; -1: the
  // item selected before, when it stayed) is selected.
  void Refill(const std::vector<int>& remap, int select);
  void RefreshExternalTrees();

  CFormulaKindTree* m_pTree = nullptr;
  std::vector<HTREEITEM> m_items;  // by node index
  int m_nMode = 0;
  CWnd* m_pOwner = nullptr;
  bool m_bReselecting = false;
  struct FreedValue {
    const CValue* value;
    const CExpression* formula;
  };
  std::vector<FreedValue> m_freed;
  CFormulaTickTree* m_pTicks = nullptr;
  CTreeDropTarget m_dropTarget;
  // The drag: the item pressed, its label's place, whether the pointer has
  // left the label yet, the window's place and the last point; the item's
  // picture (kind and host trees) with the press point in it.
  HTREEITEM m_hDragItem = nullptr;
  CRect m_dragLabel;
  bool m_bDragStarted = false;
  CRect m_dragWindow;
  CPoint m_lastDrag;
  HIMAGELIST m_hDragImage = nullptr;
  CPoint m_dragHotspot;
  // Shows the drag's picture and cursor at the screen point.
  void ShowDragFeedback(const CPoint& screen);
};
