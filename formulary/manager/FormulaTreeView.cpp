#include "formulary/manager/FormulaTreeView.h"

#include "formulary/engine/Expression.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormularyState.h"

CExpression* FormulaOfNode(const TreeNodeRecord& node) {
  if (node.type != TREE_NODE_FORMULA) return nullptr;
  CExpValue* value = AsFormulaValue(node.value);
  return value && value->IsStyle(VALUE_FORMULA) ? value->GetExpression() : nullptr;
}

namespace {
HIMAGELIST LoadLibraryStrip(UINT id, COLORREF mask) {
  HIMAGELIST loaded = ImageList_LoadBitmap(FormularyModule(), MAKEINTRESOURCE(id), 16, 1, mask);
  if (!loaded && FormularyModule()) loaded = ImageList_LoadBitmap(nullptr, MAKEINTRESOURCE(id), 16, 1, mask);
  return loaded;
}
}  // namespace

HIMAGELIST FormulaTreeImages() {
  if (const auto* host = static_cast<const CImageList*>(Library().hostImageList)) {
    int cx = 0, cy = 0;
    if (host->GetSafeHandle() && ImageList_GetIconSize(host->GetSafeHandle(), &cx, &cy)) return host->GetSafeHandle();
  }
  static HIMAGELIST own = LoadLibraryStrip(kTreeIconsBitmap, 0x808000);
  return own;
}

HIMAGELIST FormulaStateImages() {
  static HIMAGELIST own = LoadLibraryStrip(kTreeStatesBitmap, 0x0000FF);
  return own;
}

HIMAGELIST FormulaTabImages() {
  static HIMAGELIST own = LoadLibraryStrip(kTabIconsBitmap, 0x0000FF);
  return own;
}

BOOL CFormulaTreeView::CreateView(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!Create(style, rect, parent, id)) return FALSE;
  if (HIMAGELIST icons = FormulaTreeImages()) SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)icons);
  return TRUE;
}

void CFormulaTreeView::ShowTree(const CFormulaKindTree* tree) {
  m_pTree = tree;
  DeleteAllItems();
  m_items.clear();
  if (!tree) return;
  const auto& nodes = tree->Nodes();
  m_items.assign(nodes.size(), nullptr);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const TreeNodeRecord& node = nodes[i];
    HTREEITEM parent = node.parent >= 0 && node.parent < (int)i ? m_items[node.parent] : TVI_ROOT;
    HTREEITEM item = InsertItem(node.text, node.image, node.selectedImage, parent ? parent : TVI_ROOT, TVI_LAST);
    SetItemData(item, (DWORD_PTR)(i + 1));
    CExpression* formula = FormulaOfNode(node);
    if (formula && formula->IsStyle(STYLE_FAVOURITE)) SetItemState(item, TVIS_BOLD, TVIS_BOLD);
    m_items[i] = item;
  }
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].parent < 0) Expand(m_items[i], TVE_EXPAND);
}

const TreeNodeRecord* CFormulaTreeView::NodeOfItem(HTREEITEM item) const {
  if (!item || !m_pTree || !GetSafeHwnd()) return nullptr;
  size_t index = (size_t)GetItemData(item);
  if (index == 0 || index > m_pTree->Nodes().size()) return nullptr;
  return &m_pTree->Nodes()[index - 1];
}

CExpression* CFormulaTreeView::GetSelectedFormula() const {
  const TreeNodeRecord* node = NodeOfItem(GetSelectedItem());
  return node ? FormulaOfNode(*node) : nullptr;
}

HTREEITEM CFormulaTreeView::FindValueItem(const CValue* value) const {
  if (!m_pTree) return nullptr;
  int index = m_pTree->FindValue(value);
  return index >= 0 && index < (int)m_items.size() ? m_items[index] : nullptr;
}

bool CFormulaTreeView::SelectValue(const CValue* value) {
  HTREEITEM item = FindValueItem(value);
  if (!item) return false;
  SelectItem(item);
  EnsureVisible(item);
  return true;
}

bool CFormulaTreeView::SetValueBold(const CValue* value, bool bold) {
  HTREEITEM item = FindValueItem(value);
  if (!item) return false;
  SetItemState(item, bold ? TVIS_BOLD : 0, TVIS_BOLD);
  return true;
}
