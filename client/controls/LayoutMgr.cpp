/*
 * Computes positions for child windows and moves them, either as a wrapping flow of groups or as a
 * grid of pairs. A flow group caches the union of its windows' rectangles; Relayout turns these
 * into offsets in a first pass and applies them in a second. Group moves update the cached
 * rectangle, so a later relayout starts from the current places. The grid keeps a column and row
 * cursor instead, which GetSize reads after Layout has run.
 */
#include "client/controls/LayoutMgr.h"

#include <algorithm>
#include <cstdarg>

RECT RectInParent(HWND hwnd) {
  RECT rect{0, 0, 0, 0};
  ::GetWindowRect(hwnd, &rect);
  HWND parent = ::GetParent(hwnd);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void CLayoutGroup::AddWindow(HWND hwnd) { m_windows.push_back(hwnd); }

// The first live window replaces the old rectangle and the others extend it. If no window is
// alive, m_rect stays as it was.
void CLayoutGroup::ComputeRect() {
  bool first = true;
  for (HWND hwnd : m_windows) {
    if (!::IsWindow(hwnd)) continue;
    const RECT r = RectInParent(hwnd);
    if (first) m_rect = r;
    else ::UnionRect(&m_rect, &m_rect, &r);
    first = false;
  }
}

bool CLayoutGroup::IsVisible() const {
  if (m_windows.empty()) return true;
  HWND first = m_windows.front();
  return ::IsWindow(first) && (::GetWindowLong(first, GWL_STYLE) & WS_VISIBLE);
}

HDWP CLayoutGroup::Move(HDWP defer, int dx, int dy) {
  if (dx == 0 && dy == 0) return defer;
  for (HWND hwnd : m_windows) {
    if (!::IsWindow(hwnd)) continue;
    const RECT r = RectInParent(hwnd);
    // DeferWindowPos may return a different handle, so each call must go on with the latest one.
    defer = ::DeferWindowPos(defer, hwnd, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  ::OffsetRect(&m_rect, dx, dy);
  return defer;
}

CControlAutoLayoutMgr::CControlAutoLayoutMgr(HWND parent) : m_window(parent) {}

CControlAutoLayoutMgr::~CControlAutoLayoutMgr() {
  // The manager owns its groups, including those handed over through AppendGroup.
  for (CLayoutGroup* group : m_groups) delete group;
}

void CControlAutoLayoutMgr::SetSpacing(int horizontal, int vertical) {
  m_horizontalSpacing = horizontal;
  m_verticalSpacing = vertical;
}

void CControlAutoLayoutMgr::GetSpacing(int& horizontal, int& vertical) const {
  horizontal = m_horizontalSpacing;
  vertical = m_verticalSpacing;
}

void CControlAutoLayoutMgr::SetMargins(int left, int right, int top, int bottom) {
  m_leftMargin = left;
  m_rightMargin = right;
  m_topMargin = top;
  m_bottomMargin = bottom;
}

void CControlAutoLayoutMgr::AddGroup(int count, ...) {
  auto* group = new CLayoutGroup;
  va_list args;
  va_start(args, count);
  for (int i = 0; i < count; ++i) {
    HWND hwnd = va_arg(args, HWND);
    if (!hwnd) break;
    if (::IsWindow(hwnd)) group->AddWindow(hwnd);
  }
  va_end(args);
  // The rectangle is measured once, here. A window moved or resized later by other code leaves the
  // group's cached rectangle out of step.
  group->ComputeRect();
  m_groups.push_back(group);
}

// With the default margins and spacing, a client width of 300 gives a limit of 290. Groups 120
// wide start at x 10 and 140; the third would start at 270 and end at 390, so it wraps to a new
// row at x 10.
void CControlAutoLayoutMgr::Relayout(int clientWidth, int /*clientHeight*/, SIZE* needed) {
  int x = m_leftMargin, y = m_topMargin;
  const int limit = clientWidth - m_rightMargin;
  int rowHeight = 0, widest = 0, inRow = 0, windowCount = 0;
  std::vector<POINT> offsets;
  offsets.reserve(m_groups.size());
  for (CLayoutGroup* group : m_groups) {
    windowCount += group->Count();
    if (!group->IsVisible()) {
      // A hidden group takes no space but still needs an entry, as the second pass pairs offsets
      // with groups by index.
      offsets.push_back(POINT{0, 0});
      continue;
    }
    const RECT& r = group->GetRect();
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The inRow test lets a group wider than the limit stay alone in its row instead of leaving an
    // empty row above it.
    if (inRow > 0 && x + w > limit) {
      y += m_verticalSpacing + rowHeight;
      rowHeight = 0;
      inRow = 0;
      x = m_leftMargin;
    }
    offsets.push_back(POINT{x - r.left, y - r.top});
    x += w + m_horizontalSpacing;
    widest = std::max(widest, x);
    rowHeight = std::max(rowHeight, h);
    ++inRow;
  }
  if (needed) {
    // widest includes the spacing after the last group: two groups of 120 in one row give 270,
    // plus the right margin 280.
    needed->cx = widest + m_rightMargin;
    needed->cy = y + rowHeight + m_bottomMargin;
  }
  HDWP defer = ::BeginDeferWindowPos(windowCount);
  size_t i = 0;
  for (CLayoutGroup* group : m_groups) {
    defer = group->Move(defer, offsets[i].x, offsets[i].y);
    ++i;
  }
  ::EndDeferWindowPos(defer);
}

CMateLayoutMgr::CMateLayoutMgr(HWND parent, int labelWidth, int controlWidth, int rowHeight, int gap)
    : CControlAutoLayoutMgr(parent),
      m_labelWidth(labelWidth),
      m_controlWidth(controlWidth),
      m_rowHeight(rowHeight),
      m_gap(gap) {}

void CMateLayoutMgr::AddMate(HWND label, HWND control) {
  // The label's present position fixes the top left corner of the pair's row, so the label must
  // stand there before the call.
  POINT origin{0, 0};
  ::ClientToScreen(label, &origin);
  ::ScreenToClient(m_window, &origin);
  const RECT labelRect = RectInParent(label);
  const RECT controlRect = RectInParent(control);
  const int labelHeight = labelRect.bottom - labelRect.top;
  const int controlHeight = controlRect.bottom - controlRect.top;
  ::SetWindowPos(label, nullptr, origin.x, origin.y + (m_rowHeight - labelHeight) / 2, m_labelWidth, labelHeight,
                 SWP_NOZORDER);
  ::SetWindowPos(control, nullptr, origin.x + m_labelWidth + m_gap, origin.y + (m_rowHeight - controlHeight) / 2,
                 m_controlWidth, controlHeight, SWP_NOZORDER);
  // Grouping comes last because AddGroup measures the windows, which must already have their final
  // size and place.
  AddGroup(2, label, control);
}

void CCtrlGridLayout::AddItem(HWND label, HWND control, int kind) { m_items.push_back(Item{label, control, kind}); }

void CCtrlGridLayout::Layout() {
  // Restarting the cursor lets Layout run again after items or sizes change. m_columns starts at 0
  // and must be set beforehand.
  m_column = m_row = 0;
  for (const Item& item : m_items) PlaceItem(item);
}

void CCtrlGridLayout::PlaceItem(const Item& item) {
  const int cell = m_labelWidth + m_labelGap + m_controlWidth + m_columnGap;
  const int x = cell * m_column + m_origin.x;
  const int y = (m_rowHeight + m_rowGap) * m_row + m_origin.y;
  if (::IsWindow(item.label)) ::MoveWindow(item.label, x, y, m_labelWidth, m_rowHeight, FALSE);
  const int controlX = x + m_labelWidth + m_labelGap;
  int controlWidth = m_controlWidth;
  // Stretches the control to the right edge of the last column. With the default sizes a cell is
  // 343 wide, so for two columns from column 0 the width is 686 - 10 - 133 = 543.
  if (item.kind == kItemFullWidth) controlWidth = cell * m_columns + m_origin.x - m_columnGap - controlX;
  if (::IsWindow(item.control)) ::MoveWindow(item.control, controlX, y, controlWidth, m_rowHeight, FALSE);
  if (item.kind == kItemFullWidth || item.kind == kItemEndsRow || m_column + 1 >= m_columns) {
    m_column = 0;
    ++m_row;
  } else {
    ++m_column;
  }
}

SIZE CCtrlGridLayout::GetSize() const {
  SIZE size;
  // The gap after the last column is left out, so two default columns give 676. The height keeps
  // the gap below the last row, 27 for each row.
  size.cx = (m_labelWidth + m_controlWidth + m_labelGap + m_columnGap) * m_columns - m_columnGap;
  // A column other than 0 means that the last row is only partly filled and has not been counted
  // in m_row yet.
  size.cy = (m_column != 0 ? m_row + 1 : m_row) * (m_rowHeight + m_rowGap);
  return size;
}
