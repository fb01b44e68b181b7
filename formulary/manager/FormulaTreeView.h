#pragma once
// The window of a formula tree: a tree control that shows the nodes of a
// CFormulaKindTree (roots, groups, formulas) and finds them again by item.
// Item data is the node index plus one; the data tree stays the truth, the
// window is refilled from it after every change.
#include <afxcmn.h>

#include "formulary/manager/FormulaTree.h"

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

class CFormulaTreeView : public CTreeCtrl {
 public:
  // Creates the control as a child of parent with id, with the item icons.
  BOOL CreateView(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Shows tree (null empties the window); roots are expanded.
  void ShowTree(const CFormulaKindTree* tree);
  const CFormulaKindTree* GetDataTree() const { return m_pTree; }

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

 private:
  const CFormulaKindTree* m_pTree = nullptr;
  std::vector<HTREEITEM> m_items;  // by node index
};

// The formula of a node, or null.
CExpression* FormulaOfNode(const TreeNodeRecord& node);
