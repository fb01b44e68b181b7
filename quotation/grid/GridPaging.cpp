// Paged rows: long tables shown a page at a time, the page records, the
// page keys and the scroll bars of paging mode.
#include "quotation/grid/QVGridCtrl.h"

namespace {
// Stands in when m_nDefaultRowHeight is below 1, so the divisions by row height never divide by
// zero.
constexpr int kFallbackRowHeight = 10;
// With this flag BuildPages rebuilds the records but leaves focus and current page to the caller,
// apart from capping the page index.
constexpr DWORD kNoMoveToRow = 0x1000000;
constexpr UINT kPageKeyDelay = 50;
}  // namespace

int CQVGridCtrl::GetHeaderHeight() {
  const int height = GetFixedRowHeight();
  return height ? height : m_nHeaderRowHeight;
}

// Returns 1 only when the height changed, since the page count depends on height alone; a new
// width is stored without being reported.
int CQVGridCtrl::UpdateDataRect() {
  CRect rect(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&rect);
  if (rect.IsRectEmpty() && GetSafeHwnd()) {
    CWnd* ancestor = GetParent();
    // A grid with an empty client area borrows that of its third ancestor. If the parent chain
    // ends earlier, the rectangle stays empty.
    for (int level = 1; ancestor && level < 3; ++level) ancestor = ancestor->GetParent();
    if (ancestor) ancestor->GetClientRect(&rect);
  }
  // With an empty client area this makes the height negative or zero, which CountPages answers
  // with no pages.
  rect.top += GetHeaderHeight();
  const bool changed = rect.Height() != m_rcData.Height();
  m_rcData = rect;
  return changed ? 1 : 0;
}

// Relies on the rectangle from the last UpdateDataRect call and does not measure again.
int CQVGridCtrl::RowsThatFit() const {
  const int rowHeight = m_nDefaultRowHeight < 1 ? kFallbackRowHeight : m_nDefaultRowHeight;
  return std::max(1, m_rcData.Height() / rowHeight);
}

// rowCount includes the fixed rows. The result is 0 without rows or without room below the header,
// and 1 when there are only fixed rows.
int CQVGridCtrl::CountPages(int rowCount, int* rowsPerPage) {
  *rowsPerPage = 0;
  if (rowCount <= 0) return 0;
  UpdateDataRect();
  if (m_rcData.IsRectEmpty() || m_rcData.Height() <= 0) return 0;
  const int rowHeight = m_nDefaultRowHeight < 1 ? kFallbackRowHeight : m_nDefaultRowHeight;
  *rowsPerPage = m_rcData.Height() / rowHeight;
  const int dataRows = rowCount - m_nFixedRowCount;
  if (dataRows <= 0) return 1;
  // Not one row fits: every row is a page of its own.
  if (*rowsPerPage < 1) return dataRows;
  // Rounds up: 25 rows with 1 fixed leave 24 data rows, and at 10 a page (24 + 9) / 10 gives 3
  // pages.
  return (dataRows + *rowsPerPage - 1) / *rowsPerPage;
}

// Sections share one screen, so a page record spans all of them. With 25 rows, 1 fixed, 10 that
// fit and 2 sections, 3 counted pages become 2 records: rows 1 to 20 and 21 to 24.
int CQVGridCtrl::BuildPages(int rowCount, int rowToShow, DWORD flags) {
  int rowsPerPage = 0;
  const int sections = m_nSectionCount > 1 ? m_nSectionCount : 1;
  const int counted = CountPages(rowCount, &rowsPerPage);
  const int pages = (counted + sections - 1) / sections;
  m_nPagedRowCount = rowCount;
  m_nPageCount = pages;
  m_nRowsPerSection = rowsPerPage < 1 ? 1 : rowsPerPage;
  const int rowsPerScreen = m_nRowsPerSection * sections;
  SetPageArraySize(pages);
  // Leaves before m_Pages[pages - 1] would be read from an empty array; the scroll bars and the
  // current page stay as they were.
  if (pages == 0) return 0;
  int page = 0;
  int first = m_nFixedRowCount;
  for (; page < pages; ++page) {
    PAGEINFO* info = m_Pages[page];
    info->firstRow = first;
    // The inner maximum keeps a record from ending before it starts: with 1 row that is fixed, the
    // single page is recorded as row 1 to row 1.
    info->lastRow = std::min(first + rowsPerScreen - 1, std::max(rowCount - 1, first));
    first = info->lastRow + 1;
  }
  m_Pages[pages - 1]->lastRow = std::max(rowCount - 1, m_Pages[pages - 1]->firstRow);
  if (m_nCurPage >= pages) m_nCurPage = pages - 1;
  // The bars get their new range before GoToRow sets a position in it.
  UpdatePagedScrollBars();
  if (!(flags & kNoMoveToRow)) GoToRow(rowToShow, 1);
  return 1;
}

// Fits the records to a new row count while keeping the first rows of surviving pages, so
// boundaries moved by ShiftPages are not reset. From pages 1-10, 11-20, 21-24, a count of 18
// leaves 1-10 and 11-17, while a count of 35 gives 21-30 and adds 31-34.
int CQVGridCtrl::ResizePages(int rowCount) {
  const int sections = m_nSectionCount > 1 ? m_nSectionCount : 1;
  const int perScreen = m_nRowsPerSection * sections;
  if (rowCount <= m_nFixedRowCount || perScreen < 1 || m_Pages.GetSize() == 0) return 0;
  // the pages up to the last one that still starts inside the rows stay
  int kept = 0;
  while (kept < m_Pages.GetSize() && m_Pages[kept]->firstRow < rowCount) ++kept;
  SetPageArraySize(std::max(kept, 1));
  PAGEINFO* last = m_Pages[m_Pages.GetSize() - 1];
  // Even the first page started past the remaining rows, so the one record left restarts at the
  // first data row.
  if (kept == 0) last->firstRow = m_nFixedRowCount;
  for (int page = 0; page + 1 < m_Pages.GetSize(); ++page)
    m_Pages[page]->lastRow = std::min(m_Pages[page]->lastRow, rowCount - 1);
  last->lastRow = std::min(last->firstRow + perScreen - 1, rowCount - 1);
  while (last->lastRow < rowCount - 1) {
    PAGEINFO* next = new PAGEINFO;
    next->firstRow = last->lastRow + 1;
    next->lastRow = std::min(next->firstRow + perScreen - 1, rowCount - 1);
    m_Pages.Add(next);
    last = next;
  }
  m_nPagedRowCount = rowCount;
  m_nPageCount = static_cast<int>(m_Pages.GetSize());
  if (m_nCurPage >= m_nPageCount) m_nCurPage = m_nPageCount - 1;
  UpdatePagedScrollBars();
  // On the last page the position sent is one above the page index: with 3 pages, page 2 sends 3.
  SetScrollPosition(1, m_nCurPage == m_nPageCount - 1 ? m_nCurPage + 1 : m_nCurPage);
  return 1;
}

// m_Pages holds owning raw pointers, so a record is deleted before its slot goes. Callers must
// fill in the records added here.
void CQVGridCtrl::SetPageArraySize(int count) {
  while (m_Pages.GetSize() > count) {
    delete m_Pages[m_Pages.GetSize() - 1];
    m_Pages.RemoveAt(m_Pages.GetSize() - 1);
  }
  while (m_Pages.GetSize() < count) m_Pages.Add(new PAGEINFO);
}

// Returns 0 when the last page has room and 1 when a page was added. With a capacity of 10 and a
// last page of 21-29, one row makes it 21-30; the next row opens a page at 31.
int CQVGridCtrl::AppendRows(int count) {
  if (m_Pages.GetSize() == 0) {
    PAGEINFO* info = new PAGEINFO;
    info->firstRow = info->lastRow = m_nFixedRowCount;
    m_Pages.Add(info);
    m_nPageCount = 1;
  }
  const int sections = m_nSectionCount > 1 ? m_nSectionCount : 1;
  const int capacity = sections * m_nRowsPerSection;
  PAGEINFO* last = m_Pages[m_Pages.GetSize() - 1];
  if (last->lastRow + count - last->firstRow < capacity) {
    last->lastRow += count;
    return 0;
  }
  last->lastRow = last->firstRow + capacity - 1;
  PAGEINFO* next = new PAGEINFO;
  next->firstRow = next->lastRow = last->lastRow + 1;
  // Read before the Add below, which would make the old last page look like an inner one. Only a
  // view already on the last page follows the new row.
  const bool wasLast = m_nCurPage == m_Pages.GetSize() - 1;
  m_Pages.Add(next);
  m_nPageCount = static_cast<int>(m_Pages.GetSize());
  if (wasLast) GoToRow(next->firstRow, 1);
  return 1;
}

// Scrolls by one row by sliding the bounds of every page but the first. Up lowers them by 1 and
// down raises them by 1; 0 means there was nothing to move, either with fewer than two pages or at
// the end of the rows.
int CQVGridCtrl::ShiftPages(int up, int row) {
  const int pages = static_cast<int>(std::min<INT_PTR>(m_nPageCount, m_Pages.GetSize()));
  const int lastData = m_nPagedRowCount - 1;
  if (m_nPagedRowCount <= m_nFixedRowCount || m_nRowsPerSection < 1 || pages < 2) return 0;
  if (up && m_nCurPage <= 0) return 0;
  if (!up && m_nCurPage >= pages - 1 && row >= lastData) return 0;
  const int step = up ? 1 : -1;
  const int sections = m_nSectionCount > 1 ? m_nSectionCount : 1;
  const int perScreen = m_nRowsPerSection * sections;
  for (int page = 1; page < pages; ++page) {
    m_Pages[page]->firstRow -= step;
    m_Pages[page]->lastRow = std::min(m_Pages[page]->lastRow - step, lastData);
  }
  // The last page always ends at the last data row: it is dropped when it
  // starts past it, and split when it has grown beyond a screen.
  PAGEINFO* last = m_Pages[pages - 1];
  const PAGEINFO* before = m_Pages[pages - 2];
  if (last->firstRow > lastData) {
    // If the page before already reaches the last data row, the last page is empty and goes;
    // otherwise it is refilled with the rows that page leaves over.
    if (before->lastRow >= lastData) {
      SetPageArraySize(pages - 1);
    } else {
      last->firstRow = before->lastRow + 1;
      last->lastRow = lastData;
    }
  } else {
    last->lastRow = lastData;
    // With 10 rows a screen, a last page of 21-30 moved up becomes 20-30, which is 11 rows, so it
    // is split into 20-29 and 30-30.
    if (last->lastRow - last->firstRow + 1 > perScreen) {
      last->lastRow = last->firstRow + perScreen - 1;
      PAGEINFO* extra = new PAGEINFO;
      extra->firstRow = last->lastRow + 1;
      extra->lastRow = lastData;
      m_Pages.Add(extra);
    }
  }
  m_nPageCount = static_cast<int>(m_Pages.GetSize());
  // Page 1 has slid back onto page 0, so the normal boundaries are rebuilt; the flag leaves the
  // move to the GoToRow call below.
  if (up && m_nPageCount > 1 && m_Pages[1]->firstRow <= m_Pages[0]->firstRow) {
    BuildPages(m_nPagedRowCount, row - step, kNoMoveToRow);
  } else if (!up && m_nPageCount > 1 && m_Pages[1]->firstRow > m_Pages[0]->lastRow + 1) {
    PAGEINFO* inserted = new PAGEINFO;
    inserted->firstRow = m_Pages[0]->firstRow + 1;
    inserted->lastRow = std::min(m_Pages[0]->lastRow + 1, lastData);
    m_Pages.InsertAt(1, inserted);
    m_nPageCount = static_cast<int>(m_Pages.GetSize());
  }
  UpdatePagedScrollBars();
  GoToRow(row - step, 1);
  OnAfterPageChange();
  return 1;
}

// Pages can overlap after ShiftPages, and the search runs on to the end, so the last page holding
// the row wins: with 1-10 and 2-11, row 5 selects page 1. A row in no page leaves the current page
// alone.
void CQVGridCtrl::SetCurrentPageFromRow(int row) {
  for (int page = 0; page < m_Pages.GetSize(); ++page)
    if (row >= m_Pages[page]->firstRow && row <= m_Pages[page]->lastRow) m_nCurPage = page;
}

// A row of -1 asks for the pending row, which is used once and then cleared. If none is pending,
// setPage selects the first page and the focus cell is left alone.
int CQVGridCtrl::GoToRow(int row, int setPage) {
  if (row == -1 && m_nPendingRow != -1) {
    row = m_nPendingRow;
    m_nPendingRow = -1;
  }
  if (setPage) {
    if (row == -1) m_nCurPage = 0;
    else SetCurrentPageFromRow(row);
  }
  PAGEINFO* page = GetCurRowData();
  if (!page) return 0;
  if (row != -1) {
    // The focus cell counts within the page: row 23 on a page starting at 21 goes to grid row 3.
    m_FocusCell = CCellID(row - page->firstRow + 1, m_nFixedColCount);
    if (setPage) SetScrollPosition(1, m_nCurPage);
  }
  ShowPage(page);
  return 1;
}

// With keep at 0 this drops boundaries moved by ShiftPages by rebuilding from the stored row
// count.
void CQVGridCtrl::ResetPages(int keep) {
  if (!keep && m_nPageCount > 1) BuildPages(m_nPagedRowCount, GetCurRowIndex(), kNoMoveToRow);
  if (PAGEINFO* page = GetCurRowData()) ShowPage(page);
  Refresh();
}

// Turns the focus cell back into a table row: page start 21, grid row 3 and 1 fixed row give 21 +
// 3 - 1 = 23.
int CQVGridCtrl::GetCurRowIndex() {
  PAGEINFO* page = GetCurRowData();
  const int first = page ? page->firstRow : -1;
  return first + m_FocusCell.row - m_nFixedRowCount;
}

// Null means no page to show. The record stays owned by m_Pages, so a pointer to it must not be
// held across a rebuild.
PAGEINFO* CQVGridCtrl::GetCurRowData() {
  if (m_nCurPage < 0 || m_nCurPage >= m_nPageCount || m_nCurPage >= m_Pages.GetSize()) return nullptr;
  return m_Pages[m_nCurPage];
}

// Page Up on the first page wraps to the last one, and Page Down on the last wraps to the first.
void CQVGridCtrl::OnPageKey(UINT key) {
  if (m_nPageCount < 1) return;
  bool toLast = false;
  switch (key) {
    case VK_PRIOR:
      m_nCurPage = m_nCurPage > 0 ? m_nCurPage - 1 : m_nPageCount - 1;
      break;
    case VK_NEXT:
      m_nCurPage = m_nCurPage < m_nPageCount - 1 ? m_nCurPage + 1 : 0;
      break;
    case VK_HOME:
      m_nCurPage = 0;
      break;
    case VK_END:
      m_nCurPage = m_nPageCount - 1;
      break;
    default:
      break;
  }
  // Taken before the rebuild below, which can change the page count.
  toLast = m_nCurPage == m_nPageCount - 1;
  // Arriving at page 0 restores the regular boundaries after row-by-row shifting.
  if (m_nCurPage == 0 && m_nPageCount > 1) BuildPages(m_nPagedRowCount, GetCurRowIndex(), kNoMoveToRow);
  if (PAGEINFO* page = GetCurRowData()) ShowPage(page);
  SetScrollPosition(1, toLast ? m_nCurPage + 1 : m_nCurPage);
  if (GetSafeHwnd()) {
    // Each key restarts the delay, so a held key keeps putting the timer off.
    if (m_nPageKeyTimer) KillTimer(m_nPageKeyTimer);
    m_nPageKeyTimer = SetTimer(kPageKeyTimer, kPageKeyDelay, nullptr);
  }
  Refresh();
}

void CQVGridCtrl::UpdateHorzScrollBar() {
  if (!GetSafeHwnd() || !(m_dwGridStyle & GridStyle::DrawingOn) || m_nColCount < 1) return;
  CRect client;
  GetClientRect(&client);
  const int fixedWidth = GetFixedColumnWidth();
  if (client.Width() - fixedWidth <= 0) return;
  // the columns Right and the bar's arrows can scroll to
  m_nHorzScrollRange = GetTotalWidth() - fixedWidth - 1;
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMax = m_bPaging ? 2 * (GetTotalWidth() - fixedWidth - 1) : GetTotalWidth() - fixedWidth - 1;
  info.nPage = client.Width() - fixedWidth;
  if (ShowHorzScrollBar()) SetBarInfo(SB_HORZ, &info, TRUE);
}

void CQVGridCtrl::UpdatePagedScrollBars() {
  if (!GetSafeHwnd() || !(m_dwGridStyle & GridStyle::DrawingOn) || m_nColCount < 1) return;
  CRect client;
  GetClientRect(&client);
  const int fixedWidth = GetFixedColumnWidth();
  if (client.Width() - fixedWidth <= 0 || client.Height() - GetFixedRowHeight() <= 0) return;
  m_nVertScrollRange = m_nPageCount;
  // a paged grid scrolls its columns as an unpaged one does: without the
  // range Right would never move past the columns the window shows
  m_nHorzScrollRange = GetTotalWidth() - fixedWidth - 1;
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMax = GetTotalWidth() - fixedWidth - 1;
  // The page size is the width left beside the fixed columns: a total of 500, 100 fixed and a
  // client width of 300 give a maximum of 399 and a page of 200.
  info.nPage = client.Width() - fixedWidth;
  if (ShowHorzScrollBar()) SetBarInfo(SB_HORZ, &info, TRUE);
  info.nMax = m_nPageCount;
  // Windows stops the thumb at nMax - nPage + 1, so 5 pages end at 5 - 2 + 1 = 4, the index of the
  // last page.
  info.nPage = 2;
  SetBarInfo(SB_VERT, &info, TRUE);
  const BOOL show = m_nPageCount >= 2 && ShowVertScrollBar();
  CScrollBar* host = GetHostVertScrollBar();
  if (!host || !host->GetSafeHwnd()) {
    ShowBar(SB_VERT, show);
    return;
  }
  // The table window gives the grid the room of a bar it hides.
  if (((host->GetStyle() & WS_VISIBLE) != 0) == (show != FALSE)) return;
  ShowBar(SB_VERT, show);
  if (auto* window = dynamic_cast<GridScrollBarHost*>(GetParent())) window->OnGridBarShown();
}
