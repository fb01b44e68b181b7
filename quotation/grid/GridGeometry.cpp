// Where rows and columns lie, which are visible, which cell a point hits,
// and the scroll ranges and messages of the grid's scroll bars (its own, or
// those its table window keeps for it).
#include "quotation/grid/QVGridCtrl.h"

namespace {
// Rows are scrolled by the height of the first non-fixed row; a height of 0
// or -1 counts as no scrolling.
bool IsUsableRowHeight(int height) { return height != 0 && height != -1; }
}  // namespace

// Leaves in rect the area of the first section, from which the other sections are reached by
// adding whole widths. A page view gives up 100 units at its bottom, and when page drawing is on
// but no page view is found the result stays empty, so callers must cope with zero width and
// height.
void CQVGridCtrl::GetGridRect(RECT* rect) {
  *rect = CRect(0, 0, 0, 0);
  if (m_bDrawInPageView) {
    CWnd* page = GetPageView();
    GridPageView* view = dynamic_cast<GridPageView*>(page);
    if (!view) return;
    CRect draw = view->GetDrawRect();
    draw.bottom -= 100;
    *rect = draw;
  } else if (GetSafeHwnd()) {
    GetClientRect(rect);
  }
  // The sections share the width evenly: a right edge of 900 with 3 sections becomes 300, and
  // section 2 then starts at x 600.
  if (m_nSectionCount > 1) rect->right /= m_nSectionCount;
}

// The walk starts at the parent and goes up the whole chain, so the page view may be a distant
// ancestor. The grid itself is not tested.
CWnd* CQVGridCtrl::GetPageView() {
  if (!GetSafeHwnd()) return nullptr;
  for (CWnd* wnd = GetParent(); wnd; wnd = wnd->GetParent())
    if (dynamic_cast<GridPageView*>(wnd)) return wnd;
  return nullptr;
}

// The DC comes from the page view or from the grid, so whoever takes it must release it on that
// same window. It is null when there is no window to draw on.
CDC* CQVGridCtrl::GetGridDC() {
  if (m_bDrawInPageView) {
    CWnd* page = GetPageView();
    if (page && page->GetSafeHwnd()) return page->GetDC();
  }
  return GetSafeHwnd() ? GetDC() : nullptr;
}

// In page drawing mode the pixels belong to the page view, so that window is invalidated instead
// of the grid. Without a page view nothing happens, as the grid's own window shows nothing in that
// mode.
void CQVGridCtrl::Refresh() {
  if (m_bDrawInPageView) {
    CWnd* page = GetPageView();
    if (page && page->GetSafeHwnd()) page->Invalidate(FALSE);
    return;
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// A null rect means the whole client area. The erase flag counts only for the grid's own window; a
// page view is repainted without erasing.
void CQVGridCtrl::InvalidateGridRect(const RECT* rect, BOOL erase) {
  if (m_bDrawInPageView) {
    CWnd* page = GetPageView();
    if (page && page->GetSafeHwnd()) page->InvalidateRect(rect, FALSE);
    return;
  }
  if (GetSafeHwnd()) InvalidateRect(rect, erase);
}

// Only the direct parent is asked, unlike the search in GetPageView. Null sends the callers back
// to the grid's own bar.
CScrollBar* CQVGridCtrl::GetHostVertScrollBar() {
  auto* host = GetSafeHwnd() ? dynamic_cast<GridScrollBarHost*>(GetParent()) : nullptr;
  return host ? host->GetGridScrollBar(1) : nullptr;
}

CScrollBar* CQVGridCtrl::GetHostHorzScrollBar() {
  auto* host = GetSafeHwnd() ? dynamic_cast<GridScrollBarHost*>(GetParent()) : nullptr;
  return host ? host->GetGridScrollBar(0) : nullptr;
}

BOOL CQVGridCtrl::SetScrollInfoOf(int bar, SCROLLINFO* info, BOOL redraw) { return SetScrollInfo(bar, info, redraw); }

BOOL CQVGridCtrl::GetScrollInfoOf(int bar, SCROLLINFO* info, UINT mask) { return GetScrollInfo(bar, info, mask); }

// The host's bar wins whenever it has a window. GetBarInfo and ShowBar choose by the same test,
// which must stay alike in all three, or a position would be written to one bar and read from the
// other.
BOOL CQVGridCtrl::SetBarInfo(int bar, SCROLLINFO* info, BOOL redraw) {
  CScrollBar* host = bar == SB_VERT ? GetHostVertScrollBar() : GetHostHorzScrollBar();
  if (host && host->GetSafeHwnd()) return host->SetScrollInfo(info, redraw);
  return SetScrollInfoOf(bar, info, redraw);
}

BOOL CQVGridCtrl::GetBarInfo(int bar, SCROLLINFO* info, UINT mask) {
  CScrollBar* host = bar == SB_VERT ? GetHostVertScrollBar() : GetHostHorzScrollBar();
  if (host && host->GetSafeHwnd()) return host->GetScrollInfo(info, mask);
  return GetScrollInfoOf(bar, info, mask);
}

void CQVGridCtrl::ShowBar(int bar, BOOL show) {
  CScrollBar* host = bar == SB_VERT ? GetHostVertScrollBar() : GetHostHorzScrollBar();
  if (host && host->GetSafeHwnd()) host->ShowScrollBar(show);
  else ShowScrollBar(bar, show);
}

// Here bar 1 is the vertical one and any other value the horizontal one. In paging mode the
// vertical bar counts pages and not pixels, so its position is reported as 0 and GetTopLeftCell
// starts at the first row below the fixed ones. Asking for the tracking position goes round that
// rule.
int CQVGridCtrl::GetScrollPosition(int bar, int trackPos) {
  if (bar == 1 && m_bPaging && !trackPos) return 0;
  if (!GetSafeHwnd()) return 0;
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = trackPos ? SIF_TRACKPOS : SIF_POS;
  if (!GetBarInfo(bar == 1 ? SB_VERT : SB_HORZ, &info, info.fMask)) return 0;
  return trackPos ? info.nTrackPos : info.nPos;
}

void CQVGridCtrl::SetScrollPosition(int bar, int pos, int redraw) {
  if (!GetSafeHwnd()) return;
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  info.nPos = pos;
  SetBarInfo(bar == 1 ? SB_VERT : SB_HORZ, &info, redraw);
}

// Works out both scroll ranges in pixels from the row heights and column widths, so it has to run
// after a change to either. In paging mode the ranges are left alone and only a repaint is asked
// for.
void CQVGridCtrl::UpdateScrollBars() {
  if (m_bPaging) {
    Refresh();
    return;
  }
  if (!(m_dwGridStyle & GridStyle::DrawingOn) || !GetSafeHwnd() || m_nColCount < 1) return;
  CRect area;
  GetGridRect(&area);
  const int fixedHeight = GetFixedRowHeight();
  const int fixedWidth = GetFixedColumnWidth();
  // With no room beside or below the fixed cells the page size would be zero or negative, so the
  // earlier ranges are kept.
  if (area.bottom - fixedHeight <= 0 || area.right - fixedWidth <= 0) return;
  const int totalHeight = GetTotalHeight();
  // The range is the last pixel offset, hence the minus 1. With 2000 pixels of rows, 20 of them
  // fixed, and an area 500 high, 480 is less than 1980 and the range is 1979; when all rows fit it
  // is 0.
  m_nVertScrollRange = (area.bottom - fixedHeight) < (totalHeight - fixedHeight) ? totalHeight - fixedHeight - 1 : 0;
  m_nHorzScrollRange = GetTotalWidth() - fixedWidth - 1;

  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  // The current values are read first because SIF_ALL writes the position back as well; without
  // this each update would scroll the view to the start. The vertical bar below is treated the
  // same way.
  GetBarInfo(SB_HORZ, &info, SIF_ALL);
  info.fMask = SIF_ALL;
  info.nMin = 0;
  info.nMax = m_nHorzScrollRange;
  info.nPage = area.right - fixedWidth;
  if (ShowHorzScrollBar()) SetBarInfo(SB_HORZ, &info, TRUE);

  info = SCROLLINFO{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetBarInfo(SB_VERT, &info, SIF_ALL);
  info.fMask = SIF_ALL;
  info.nMin = 0;
  info.nMax = m_nVertScrollRange;
  // Windows stops the thumb at nMax - nPage + 1, so a range of 1979 with a page of 480 ends at
  // position 1500, where the last row touches the bottom edge.
  info.nPage = area.bottom - fixedHeight;
  SetBarInfo(SB_VERT, &info, ShowVertScrollBar());
  if (HasTitleRow() || !ShowVertScrollBar()) ShowBar(SB_VERT, FALSE);
}

// Turns the pixel positions of the bars into the first non-fixed cell shown. Both directions round
// up, so a row or column that is partly scrolled away is skipped and drawing starts at a whole
// cell: with columns 80 wide, a position of 100 skips two of them.
CCellID CQVGridCtrl::GetTopLeftCell() {
  const int hpos = GetScrollPosition(0);
  const int vpos = GetScrollPosition(1);
  CCellID cell(m_nFixedRowCount, m_nFixedColCount);
  int x = 0;
  while (x < hpos && cell.col < m_nColCount - 1) x += GetColumnWidth(cell.col++);
  const int height = GetRowHeight(m_nFixedRowCount);
  // Division by the height of one row takes the scrolled rows to be equally high. With rows of 20,
  // position 30 gives (30 + 19) / 20 = 2 rows skipped. Fewer than two non-fixed rows do not
  // scroll.
  if (m_nRowCount - m_nFixedRowCount >= 2 && IsUsableRowHeight(height) && height > 0)
    cell.row = m_nFixedRowCount + (vpos + height - 1) / height;
  return cell;
}

// Gives the rows and columns on screen, and in areaOut, if wanted, the rectangle they take up. The
// last row is one that fits entirely, while the last column may be cut off by the right edge.
CellRange* CQVGridCtrl::GetVisibleRange(CellRange* out, RECT* areaOut) {
  CRect area;
  GetGridRect(&area);
  const CCellID topLeft = GetTopLeftCell();
  const int fixedHeight = GetFixedRowHeight();
  int lastRow = topLeft.row;
  const int height = GetRowHeight(topLeft.row);
  bool measured = false;
  if (IsUsableRowHeight(height) && height > 0 && topLeft.row < m_nRowCount) {
    // The first row is taken off before dividing because topLeft.row already counts it. With a
    // bottom of 510, 20 fixed and rows of 20, 470 / 20 = 23, so 24 rows are shown and the half row
    // below them is left out.
    lastRow = topLeft.row + (area.bottom - fixedHeight - height) / height;
    measured = true;
  }
  if (lastRow > m_nRowCount - 1) lastRow = m_nRowCount - 1;
  FillVisibleRange(out, areaOut, area, topLeft, lastRow, measured);
  if (out->maxCol > m_nColCount - 1) out->maxCol = m_nColCount - 1;
  return out;
}

// Adds up column widths until the right edge is reached; the column that crosses it still counts.
// If the row height could not be used, the reported area covers just the fixed rows.
CellRange* CQVGridCtrl::FillVisibleRange(CellRange* out, RECT* areaOut, const CRect& area, const CCellID& topLeft,
                                         int lastRow, bool measured) {
  int x = GetFixedColumnWidth();
  int lastCol = topLeft.col;
  for (int col = topLeft.col; col < m_nColCount; ++col) {
    lastCol = col;
    x += GetColumnWidth(col);
    if (x >= area.right) break;
  }
  out->minRow = topLeft.row;
  out->minCol = topLeft.col;
  out->maxRow = lastRow;
  out->maxCol = lastCol;
  if (areaOut) *areaOut = CRect(0, 0, x < area.right ? x : area.right, measured ? area.bottom : GetFixedRowHeight());
  return out;
}

// Gives the upper left corner of a cell in the first section's coordinates. Returns 0 and leaves
// point untouched for a cell outside the grid or one scrolled off to the top or left; a cell
// beyond the right or bottom edge still gets its corner, so success does not mean visible.
int CQVGridCtrl::GetCellOrigin(int row, int col, POINT* point) {
  if (row < 0 || row >= m_nRowCount || col < 0 || col >= m_nColCount) return 0;
  const CCellID topLeft = GetTopLeftCell();
  if (row >= m_nFixedRowCount && row < topLeft.row) return 0;
  if (col >= m_nFixedColCount && col < topLeft.col) return 0;
  int x = 0;
  if (col < m_nFixedColCount) {
    for (int c = 0; c < col; ++c) x += GetColumnWidth(c);
  } else {
    x = GetFixedColumnWidth();
    for (int c = topLeft.col; c < col; ++c) x += GetColumnWidth(c);
  }
  int y = 0;
  if (row < m_nFixedRowCount) {
    for (int r = 0; r < row; ++r) y += GetRowHeight(r);
  } else {
    y = GetFixedRowHeight();
    for (int r = topLeft.row; r < row; ++r) y += GetRowHeight(r);
  }
  point->x = x;
  point->y = y;
  return 1;
}

// Rows beyond the first section are placed as if they were in it and then moved right by whole
// section widths. With 10 rows per section, row 23 is in section 22 / 10 = 2 at place 22 % 10 + 1
// = 3. The count starts at 1 because row 0 is the heading.
int CQVGridCtrl::GetCellRect(int row, int col, RECT* rect) {
  int shownRow = row;
  int section = 0;
  if (m_nRowsPerSection > 0 && row > m_nRowsPerSection) {
    section = (row - 1) / m_nRowsPerSection;
    shownRow = (row - 1) % m_nRowsPerSection + 1;
  }
  POINT origin;
  if (!GetCellOrigin(shownRow, col, &origin)) return 0;
  CRect area;
  GetGridRect(&area);
  rect->left = origin.x + section * area.Width();
  // Right and bottom are the last pixels inside the cell, one less than a Windows rectangle
  // expects; InvalidateCell adds that pixel back.
  rect->right = rect->left + GetColumnWidth(col) - 1;
  rect->top = origin.y;
  rect->bottom = origin.y + GetRowHeight(shownRow) - 1;
  return 1;
}

// The reverse of GetCellRect. A coordinate of -1 means the point is left of or above the grid, or
// on fixed cells while allowFixed is 0. Past the last row or column the coordinate keeps the value
// a new CCellID has.
CCellID CQVGridCtrl::CellFromPoint(POINT point, int allowFixed) {
  CCellID cell;
  CRect area;
  GetGridRect(&area);
  int section = 0;
  if (m_nSectionCount > 1 && area.Width() > 0) {
    for (int k = 0; k < m_nSectionCount; ++k) {
      CRect shifted = area;
      shifted.OffsetRect(k * area.Width(), 0);
      if (shifted.PtInRect(point)) {
        section = k;
        break;
      }
    }
    // From here on the point is treated as lying in the first section, so one search serves all
    // sections.
    point.x -= section * area.Width();
  }
  const CCellID topLeft = GetTopLeftCell();
  const int fixedWidth = GetFixedColumnWidth();
  const int fixedHeight = GetFixedRowHeight();
  if (point.x < 0 || (point.x < fixedWidth && !allowFixed)) {
    cell.col = -1;
  } else if (point.x < fixedWidth) {
    int x = 0;
    for (int col = 0; col < m_nFixedColCount; ++col) {
      x += GetColumnWidth(col);
      if (x > point.x) {
        cell.col = col;
        break;
      }
    }
  } else {
    int x = fixedWidth;
    for (int col = topLeft.col; col < m_nColCount; ++col) {
      x += GetColumnWidth(col);
      if (x > point.x) {
        cell.col = col;
        break;
      }
    }
  }
  if (point.y < 0 || (point.y < fixedHeight && !allowFixed)) {
    cell.row = -1;
  } else if (point.y < fixedHeight) {
    int y = 0;
    for (int row = 0; row < m_nFixedRowCount; ++row) {
      y += GetRowHeight(row);
      if (y > point.y) {
        cell.row = row;
        break;
      }
    }
  } else {
    int y = fixedHeight;
    for (int row = topLeft.row; row < m_nRowCount; ++row) {
      y += GetRowHeight(row);
      if (y > point.y) {
        cell.row = row;
        break;
      }
    }
  }
  // Undoes the folding of rows: place 3 in section 2 with 10 rows each is row 23. Later sections
  // report column 1 whatever column was hit, and their heading gives an empty CCellID.
  if (section > 0) {
    if (cell.row >= 1) return CCellID(cell.row + section * m_nRowsPerSection, 1);
    return CCellID();
  }
  return cell;
}

// A column counts as visible once its left edge is inside the area, but a row below the fixed ones
// must fit entirely.
int CQVGridCtrl::IsCellVisible(int row, int col) {
  const CCellID topLeft = GetTopLeftCell();
  if (row >= m_nFixedRowCount && row < topLeft.row) return 0;
  if (col >= m_nFixedColCount && col < topLeft.col) return 0;
  CRect area;
  GetGridRect(&area);
  int x = col < m_nFixedColCount ? 0 : GetFixedColumnWidth();
  for (int c = col < m_nFixedColCount ? 0 : topLeft.col; c < col; ++c) {
    x += GetColumnWidth(c);
    if (x >= area.right) return 0;
  }
  if (row < m_nFixedRowCount) {
    int y = 0;
    for (int r = 0; r < row; ++r) {
      y += GetRowHeight(r);
      if (y >= area.bottom) return 0;
    }
    return 1;
  }
  int needed = GetFixedRowHeight() + GetRowHeight(topLeft.row) * (row - topLeft.row + 1);
  // Rows run on into the next section, so the height needed is shared out: 15 rows of 20 plus 20
  // fixed need 320 pixels, but 160 with two sections.
  if (m_nSectionCount > 1) needed /= m_nSectionCount;
  return needed <= area.bottom ? 1 : 0;
}

// Scrolls line by line, one step for each row or column missing. A step count of -1 asks for it to
// be worked out here; a count of zero or below makes its loop do nothing, so at most one direction
// per axis normally runs.
void CQVGridCtrl::EnsureCellVisible(int row, int col, int leftSteps, int rightSteps) {
  CellRange visible;
  GetVisibleRange(&visible);
  const CCellID topLeft = GetTopLeftCell();
  if (rightSteps == -1) rightSteps = col - visible.maxCol;
  if (leftSteps == -1) leftSteps = topLeft.col - col;
  const int section = m_nRowsPerSection > 0 && row > 0 ? (row - 1) / m_nRowsPerSection + 1 : 1;
  const int down = row - visible.maxRow * section;
  const int up = topLeft.row - row;
  for (int step = 0; step < rightSteps; ++step) SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
  for (int step = 0; step < leftSteps; ++step) SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
  for (int step = 0; step < down; ++step) OnVScroll(SB_LINEDOWN, 255, nullptr);
  for (int step = 0; step < up; ++step) OnVScroll(SB_LINEUP, 255, nullptr);
}

int CQVGridCtrl::InvalidateCell(const CCellID& cell) {
  if (!GetSafeHwnd() || !(m_dwGridStyle & GridStyle::DrawingOn) || !IsCellVisible(cell.row, cell.col)) return 0;
  CRect rect;
  if (!GetCellRect(cell.row, cell.col, &rect)) return 0;
  // Makes the rectangle cover the cell's last pixel column and row, which Windows would otherwise
  // leave unpainted.
  rect.right++;
  rect.bottom++;
  InvalidateGridRect(&rect, TRUE);
  return 1;
}

void CQVGridCtrl::OnHScroll(UINT code, UINT pos, CScrollBar*) {
  const int hpos = GetScrollPosition(0);
  CRect area;
  GetGridRect(&area);
  const int fixedWidth = GetFixedColumnWidth();
  const CCellID topLeft = GetTopLeftCell();
  int newPos = hpos;
  switch (code) {
    case SB_LINELEFT:
      // Line steps use the width of the column being uncovered or hidden, so the view moves from
      // one column edge to the next and not by a fixed distance.
      if (hpos > 0 && topLeft.col > m_nFixedColCount) newPos = std::max(0, hpos - GetColumnWidth(topLeft.col - 1));
      break;
    case SB_LINERIGHT:
      if (hpos < m_nHorzScrollRange) newPos = hpos + GetColumnWidth(topLeft.col);
      break;
    case SB_PAGELEFT:
      newPos = std::max(0, hpos - (area.right - fixedWidth));
      break;
    case SB_PAGERIGHT:
      newPos = std::min(m_nHorzScrollRange, hpos + (area.right - fixedWidth));
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      newPos = static_cast<int>(pos);
      break;
    case SB_LEFT:
      newPos = 0;
      break;
    case SB_RIGHT:
      newPos = m_nHorzScrollRange;
      break;
    default:
      // Other codes, such as the end of a scroll, change nothing and cause no repaint.
      return;
  }
  if (newPos != hpos) SetScrollPosition(0, newPos);
  Refresh();
}

// Has two separate halves: in paging mode the bar position is a page number and ResetPages changes
// the rows shown, otherwise it is a pixel offset. The position argument is not used; thumb moves
// read the tracking position from the bar.
void CQVGridCtrl::OnVScroll(UINT code, UINT, CScrollBar*) {
  if (m_bPaging) {
    switch (code) {
      case SB_PAGEUP:
        if (m_nCurPage > 0) {
          --m_nCurPage;
          SetScrollPosition(1, m_nCurPage);
          ResetPages(m_nCurPage);
          OnPageScrolled(0, 0);
        }
        break;
      case SB_PAGEDOWN:
        // The page stops at the last one: a page past it would show nothing.
        if (m_nCurPage < m_nPageCount - 1) {
          ++m_nCurPage;
          // The last page asks for a position one past its index: with 5 pages, page 4 is set as
          // position 5. The thumb case below brings such a position back to page 4 by its limit.
          SetScrollPosition(1, m_nCurPage == m_nPageCount - 1 ? m_nCurPage + 1 : m_nCurPage);
          ResetPages(m_nCurPage);
          OnPageScrolled(0, 0);
        }
        break;
      case SB_LINEUP:
      case SB_LINEDOWN:
        // A line step acts as an arrow key, so in paging mode it moves the focus row and shifts
        // the pages at their edge.
        OnKeyDown(code == SB_LINEUP ? VK_UP : VK_DOWN, 1, 0);
        OnPageScrolled(0, 0);
        break;
      case SB_THUMBPOSITION: {
        // The tracking position of the table window's bar, or of the own
        // bar for a grid outside a table window.
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_TRACKPOS;
        if (!GetBarInfo(SB_VERT, &info, SIF_TRACKPOS)) break;
        m_nCurPage = std::max(0, std::min(info.nTrackPos, std::max(0, m_nPageCount - 1)));
        SetScrollPosition(1, info.nTrackPos);
        ResetPages(m_nCurPage);
        OnPageScrolled(0, 0);
        break;
      }
      case SB_TOP:
        if (m_nCurPage > 0) {
          SetScrollPosition(1, 0);
          ResetPages(0);
        }
        OnPageScrolled(0, 0);
        break;
      case SB_BOTTOM:
        if (m_nCurPage < m_nVertScrollRange) {
          SetScrollPosition(1, m_nVertScrollRange);
          ResetPages(m_nVertScrollRange);
        }
        break;
      default:
        break;
    }
    return;
  }
  const int vpos = GetScrollPosition(1);
  CRect area;
  GetGridRect(&area);
  const int fixedHeight = GetFixedRowHeight();
  const CCellID topLeft = GetTopLeftCell();
  int newPos = vpos;
  switch (code) {
    case SB_LINEUP:
    case SB_LINEDOWN: {
      // Only the uncovered strip is painted again: the rest moves.
      const bool up = code == SB_LINEUP;
      if (up ? !(vpos > 0 && topLeft.row > m_nFixedRowCount) : vpos >= m_nVertScrollRange) return;
      const int h = GetRowHeight(up ? topLeft.row - 1 : topLeft.row);
      newPos = up ? std::max(0, vpos - h) : vpos + h;
      if (newPos == vpos) return;
      SetScrollPosition(1, newPos);
      // Pixels drawn on a page view cannot be moved by scrolling the grid's window, so everything
      // is painted again.
      if (m_bDrawInPageView || !GetSafeHwnd()) {
        Refresh();
        return;
      }
      // The fixed rows stay out of the moved part. For a step down with rows of 20, 20 fixed and a
      // bottom of 500, the pixels from 40 to 500 move up by 20 and the strip from 475 to 500 is
      // repainted.
      CRect moved(area.left, fixedHeight + (up ? 0 : h), area.right, area.bottom);
      ScrollWindow(0, up ? h : -h, &moved);
      CRect strip = up ? CRect(area.left, fixedHeight, area.right, fixedHeight + h)
                       : CRect(area.left, area.bottom - h - 5, area.right, area.bottom);
      InvalidateGridRect(&strip, FALSE);
      return;
    }
    case SB_PAGEUP:
      newPos = std::max(0, vpos - (area.bottom - fixedHeight));
      break;
    case SB_PAGEDOWN:
      newPos = std::min(m_nVertScrollRange, vpos + (area.bottom - fixedHeight));
      break;
    case SB_THUMBPOSITION:
      newPos = GetScrollPosition(1, 1);
      break;
    case SB_TOP:
      newPos = 0;
      break;
    case SB_BOTTOM:
      newPos = m_nVertScrollRange;
      break;
    default:
      // Dragging the thumb ends here too, so the rows move when it is released, while OnHScroll
      // follows the drag.
      return;
  }
  if (newPos != vpos) SetScrollPosition(1, newPos);
  Refresh();
  // Page and end jumps are reported even if the position did not change; line steps and thumb
  // moves are not reported in this mode.
  if (code == SB_PAGEUP || code == SB_PAGEDOWN || code == SB_TOP || code == SB_BOTTOM) OnPageScrolled(0, 0);
}

void CQVGridCtrl::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // A window without height, as when minimised, would leave no room for rows, so the layout is
  // kept until it has a height again.
  if (cy > 0) AdjustAfterResize(1);
}

// The scroll bars come last because their ranges depend on the column widths that
// ExpandColumnsToFit may change.
void CQVGridCtrl::AdjustAfterResize(int notify) {
  // The pages follow the rows that fit: a height that keeps them keeps the
  // page shown as it is (the server's rows on it among them).
  if (m_bPaging && UpdateDataRect() && (m_nPageCount < 1 || RowsThatFit() != m_nRowsPerSection)) {
    BuildPages(m_nPagedRowCount, GetCurRowIndex(), 0);
    if (notify) OnPageScrolled(0, 0);
  }
  if (m_dwGridStyle & GridStyle::ExpandToFit) ExpandColumnsToFit();
  UpdateScrollBars();
}
