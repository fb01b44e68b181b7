/*
 * Keeps a one-level tree of RowNode objects in step with the flat rows of a list view, and draws
 * those rows. A node does not store its row number: FindNode and OnClick work it out by walking
 * m_nodes and counting the children of expanded nodes, so nodes and rows have to change together.
 * Callers fill a row in steps: InsertItem makes the new node current, and SetItemText and
 * SetItemData then write to that node, not to one looked up from the row. GetItemData moves the
 * current node too, so a read between those steps redirects the writes that follow.
 */
#include "client/controls/TreeList.h"

#include <algorithm>
#include <iterator>

namespace {
constexpr int kGlyphSize = 8;
constexpr int kTopLevelTextOffset = 18;
constexpr int kChildTextOffset = 23;
constexpr int kBarInset = 2;
}  // namespace

// Deleting a top-level node frees its whole subtree. The node does not take itself out of its
// parent's list, so whoever deletes a single child must unlink it first.
RowNode::~RowNode() {
  for (RowNode* child : children) delete child;
}

// The click uses the _EX form so that OnClick can return FALSE and let the parent window receive
// the notification as well.
BEGIN_MESSAGE_MAP(CTreeListCtrl, CListCtlEx)
ON_NOTIFY_REFLECT_EX(NM_CLICK, OnClick)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
END_MESSAGE_MAP()

CTreeListCtrl::~CTreeListCtrl() { FreeNodes(); }

// Turning the mode off does not turn sorting back on, and rows already in the list get no nodes.
void CTreeListCtrl::SetTreeMode(bool on) {
  m_treeMode = on;
  if (on) SetSortable(false);
}

int CTreeListCtrl::InsertItem(int row, const char* text, RowNode* parent) {
  if (!m_treeMode) {
    CListCtrl::InsertItem(row, text);
    return row;
  }
  auto* node = new RowNode;
  if (parent) {
    // A child of a collapsed parent gets a node but no row; ToggleNode makes the row later from
    // the stored texts.
    if (parent->expanded) CListCtrl::InsertItem(row, "");
    node->parent = parent;
    parent->children.push_back(node);
  } else {
    CListCtrl::InsertItem(row, text);
    auto at = m_nodes.end();
    // A row that is negative or past the last node puts the node at the end.
    if (row >= 0 && size_t(row) < m_nodes.size()) at = std::next(m_nodes.begin(), row);
    m_nodes.insert(at, node);
  }
  m_current = node;
  return row;
}

BOOL CTreeListCtrl::SetItemText(int row, const CString& key, const char* text) {
  if (!m_treeMode) return SetItemTextByKey(row, key, text);
  if (!m_current) return FALSE;
  // A child under a collapsed parent has no row, and writing to `row` would overwrite some other
  // row's cell, so its text is only stored.
  if (!m_current->parent || m_current->parent->expanded) SetItemTextByKey(row, key, text);
  m_current->texts[key] = text;
  return TRUE;
}

DWORD_PTR CTreeListCtrl::GetItemData(int row) {
  if (!m_treeMode) return CListCtrl::GetItemData(row);
  RowNode* node = FindNode(row);
  if (!node) return 0;
  m_current = node;
  return node->itemData;
}

BOOL CTreeListCtrl::SetItemData(int row, DWORD_PTR data) {
  if (!m_treeMode) return CListCtrl::SetItemData(row, data);
  if (!m_current) return FALSE;
  m_current->itemData = data;
  return TRUE;
}

BOOL CTreeListCtrl::DeleteItem(int row) {
  RowNode* node = m_treeMode ? FindNode(row) : nullptr;
  CListControl::DeleteItem(row);
  if (!m_treeMode) return TRUE;
  if (!node) return FALSE;
  // Each deletion moves the rows below up by one, so the next child is again at `row`.
  if (node->expanded)
    for (size_t child = 0; child < node->children.size(); ++child) CListControl::DeleteItem(row);
  if (!node->parent) {
    // Worked out before the delete, because it reads m_current->parent, and m_current may be the
    // node or one of the children freed with it.
    const bool currentGoes = m_current == node || (m_current && m_current->parent == node);
    m_nodes.remove(node);
    delete node;
    if (currentGoes) m_current = nullptr;
  }
  return TRUE;
}

// Counts rows as they are shown. With A expanded over a1 and a2, followed by B, A is row 0, a1 is
// 1, a2 is 2 and B is 3; with A collapsed, B is row 1.
RowNode* CTreeListCtrl::FindNode(int row) const {
  if (row < 0) return nullptr;
  int number = 0;
  for (RowNode* node : m_nodes) {
    if (number == row) return node;
    if (node->expanded)
      for (RowNode* child : node->children)
        if (++number == row) return child;
    ++number;
  }
  return nullptr;
}

void CTreeListCtrl::SetNodeTexts(int row, const RowNode& node) {
  for (const auto& text : node.texts) SetItemTextByKey(row, text.first, text.second);
}

// Expects the expanded flag to be flipped already: a clear flag means the child rows are still
// shown and must go, a set flag means they must be inserted. Calling it without a flip would
// remove unrelated rows or insert the children twice.
void CTreeListCtrl::ToggleNode(RowNode* node, int row) {
  if (!node) return;
  SetNodeTexts(row, *node);
  if (!node->expanded) {
    for (size_t child = 0; child < node->children.size(); ++child) CListControl::DeleteItem(row + 1);
    return;
  }
  int at = row;
  for (RowNode* child : node->children) {
    CListCtrl::InsertItem(++at, "");
    SetNodeTexts(at, *child);
  }
}

// Leaves the list view's rows alone; until they are removed too, FindNode returns null for them.
void CTreeListCtrl::FreeNodes() {
  for (RowNode* node : m_nodes) delete node;
  m_nodes.clear();
  m_current = nullptr;
}

void CTreeListCtrl::ResetList() {
  CListCtlEx::ResetList();
  FreeNodes();
}

BOOL CTreeListCtrl::OnClick(NMHDR* header, LRESULT*) {
  if (!m_treeMode || m_sendingRowNotify) return FALSE;
  const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
  int number = 0;
  for (RowNode* node : m_nodes) {
    if (number == click->iItem) {
      if (click->iSubItem == 0) {
        node->expanded = !node->expanded;
        ToggleNode(node, number);
      }
      break;
    }
    // Steps over the child rows, so a click on one of them matches no top-level node and toggles
    // nothing.
    if (node->expanded) number += int(node->children.size());
    ++number;
  }
  return FALSE;
}

void CTreeListCtrl::OnColumnClick(NMHDR* header, LRESULT* result) {
  // The base handler is not called, since reordered rows would no longer match the node order that
  // FindNode counts by.
  if (m_treeMode) *result = 0;
  else CListCtlEx::OnColumnClick(header, result);
}

void CTreeListCtrl::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (m_treeMode) DrawTreeRow(draw);
  else CListCtlEx::DrawItem(draw);
}

void CTreeListCtrl::DrawTreeRow(LPDRAWITEMSTRUCT draw) {
  const int row = int(draw->itemID);
  CDC* dc = CDC::FromHandle(draw->hDC);
  const CRect rowRect(draw->rcItem);
  COLORREF background = row % 2 == 0 ? m_even : m_odd;
  const UINT state = GetItemState(row, LVIS_FOCUSED | LVIS_SELECTED);
  const bool focused = (state & LVIS_FOCUSED) != 0;
  const bool selected = (state & LVIS_SELECTED) != 0;
  if (selected && focused && ::GetFocus() == m_hWnd) background = m_selected;
  else if (focused) background = m_selected - kFocusedRowShift;
  // True when any extended style besides check boxes is set. Focus then decides before selection,
  // so a row that is both gets the shifted colour even if the line above chose m_selected.
  if (GetExtendedStyle() & ~DWORD(LVS_EX_CHECKBOXES)) {
    if (focused) background = m_selected - kFocusedRowShift;
    else if (selected) background = m_selected;
  }
  const COLORREF rowText = GetTextColor();
  ScopedSelect selectedFont(dc->GetSafeHdc(), DrawingFont());
  CBrush brush(background);
  for (int column = GetColumnCount() - 1; column >= 0; --column) {
    CRect cell;
    if (!GetSubItemRect(row, column, LVIR_LABEL, cell)) continue;
    // Widens the first cell to the left edge, so that the fill also covers the strip where the
    // glyph is drawn.
    if (column == 0) cell.left = 0;
    dc->FillRect(&cell, &brush);
    const GridColor* entry = FindCellColor(row, column);
    dc->SetTextColor(entry ? entry->text : rowText);
    dc->SetBkMode(TRANSPARENT);
    const UINT format = GetColumnFormat(column);
    CString text = GetItemText(row, column);
    if (format == kCellLeft) text = " " + text;
    if (column == 0) {
      if (const RowNode* node = FindNode(row)) {
        // Centres the glyph in the row: in a row 20 pixels high it starts 6 below the top.
        const int top = rowRect.top + (rowRect.Height() - kGlyphSize) / 2;
        const CRect box(cell.left, top, cell.left + kGlyphSize, top + kGlyphSize);
        cell.left = box.left + (node->parent ? kChildTextOffset : kTopLevelTextOffset);
        DrawGlyph(*dc, box, cell, *node);
      }
    }
    dc->DrawText(text, &cell, format);
  }
  DrawRowSeparator(*dc, rowRect);
}

void CTreeListCtrl::DrawGlyph(CDC& dc, const CRect& box, const CRect& text, const RowNode& node) const {
  const int centreX = (box.left + box.right) / 2;
  const int middleY = (box.top + box.bottom) / 2;
  // Declared before the selections below and so destroyed after them; a pen must not be deleted
  // while a device context holds it.
  CPen dotted(PS_DOT, 1, RGB(0, 0, 0));
  if (node.parent) {
    ScopedSelect selectedPen(dc.GetSafeHdc(), dotted.GetSafeHandle());
    const int textMiddle = (text.top + text.bottom) / 2;
    dc.MoveTo(centreX, text.top);
    dc.LineTo(centreX, textMiddle);
    dc.LineTo(text.left, textMiddle);
    return;
  }
  dc.MoveTo(box.left, box.top);
  dc.LineTo(box.right, box.top);
  dc.LineTo(box.right, box.bottom);
  dc.LineTo(box.left, box.bottom);
  dc.LineTo(box.left, box.top);
  // LineTo leaves out its end pixel. In a box from 0 to 8 the bar covers pixels 2 to 6, evenly
  // around the centre at 4.
  dc.MoveTo(box.left + kBarInset, middleY);
  dc.LineTo(box.right - 1, middleY);
  if (!node.expanded) {
    dc.MoveTo(centreX, box.top + kBarInset);
    dc.LineTo(centreX, box.bottom - 1);
  }
  ScopedSelect selectedPen(dc.GetSafeHdc(), dotted.GetSafeHandle());
  dc.MoveTo(box.right, middleY);
  dc.LineTo(text.left, middleY);
  if (node.expanded) {
    // Runs down to the row's lower edge, where the first child's connector continues at the same
    // x.
    dc.MoveTo(centreX, box.bottom);
    dc.LineTo(centreX, text.bottom);
  }
}
