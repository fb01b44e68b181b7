// The grid's paint: double buffering, the column sections, the order of the
// fixed rows, fixed columns and data cells, the grid lines and the repaint
// of single cells and rows.
#include "quotation/grid/GridLook.h"
#include "quotation/grid/QVGridCtrl.h"

namespace {
constexpr int kSectionCut = 5;  // the last column of a section ends this far in
// Pixels added to the text height when a title row sets its own height.
constexpr int kTitleRowExtra = 5;
constexpr int kSolidContinuation = 20;  // lines continue solid when the gap is below this

// The line pens for one DrawSection call, built from the current look so that changed settings
// show at the next paint. GDI draws PS_DOT as dots only up to a width of 1; a wider pen comes out
// solid.
struct SectionPens {
  CPen horzSolid, horzDotted, vertSolid, vertDotted;
  SectionPens() {
    GridLook& look = GetGridLook();
    const GridPenSetting horz = look.GetHorzPen();
    const GridPenSetting vert = look.GetVertPen();
    horzSolid.CreatePen(horz.style, horz.width, horz.color);
    horzDotted.CreatePen(PS_DOT, horz.width, horz.color);
    vertSolid.CreatePen(vert.style, vert.width, vert.color);
    vertDotted.CreatePen(PS_DOT, vert.width, vert.color);
  }
};
}  // namespace

void CQVGridCtrl::OnPaint() {
  CPaintDC dc(this);
  OnDraw(&dc);
}

// OnDraw fills the grid with this colour, the drag marker inverts it, and the drag image uses it
// as its transparent colour.
COLORREF CQVGridCtrl::GetTextBkColor() { return GetGridLook().GetColor(GridColor::Background); }

// Paints the whole client area into a bitmap and copies it in one step, so no half-drawn grid is
// seen. The target's clip region limits what reaches the screen.
void CQVGridCtrl::OnDraw(CDC* target) {
  CRect client;
  GetClientRect(&client);
  CDC memory;
  CBitmap bitmap;
  if (!memory.CreateCompatibleDC(target) || !bitmap.CreateCompatibleBitmap(target, client.Width(), client.Height()))
    return;
  CBitmap* oldBitmap = memory.SelectObject(&bitmap);
  memory.SetBkMode(TRANSPARENT);
  CBrush background;
  if (background.CreateSolidBrush(GetTextBkColor())) {
    memory.FillRect(&client, &background);
    CRect area;
    GetGridRect(&area);
    CRect clip;
    target->GetClipBox(&clip);
    CRect visible;
    // Sections lie side by side, each one grid width further right: with a width of 400 they start
    // at 0, 400 and so on. Nothing is drawn if the clip misses the client area.
    if (visible.IntersectRect(&client, &clip))
      for (int section = 0; section < m_nSectionCount; ++section) DrawSection(&memory, area.Width() * section, section);
    target->BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  }
  // Restored before the bitmap is destroyed, since GDI does not delete a selected bitmap.
  memory.SelectObject(oldBitmap);
}

// Returning 0 reports that no title was drawn, and DrawFixedRows then leaves the row height alone.
int CQVGridCtrl::DrawTitleRow(CDC*, int, int, int, int, CFont*) { return 0; }

void CQVGridCtrl::DrawGridLine(CDC* dc, CPen* pen, int x1, int y1, int x2, int y2) {
  // The old pen goes back after each line, so the pens of SectionPens are not selected when they
  // are destroyed. LineTo leaves out the end point itself.
  CPen* old = dc->SelectObject(pen);
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
  dc->SelectObject(old);
}

// Draws the heading rows of one section: the fixed columns first, then the visible scrolling ones.
// With a title row, DrawTitleRow takes the place of the cells.
void CQVGridCtrl::DrawFixedRows(CDC* dc, int xOffset, int section, const CellRange& visible, int areaWidth) {
  CFont* font = GetGroupFont(0);
  CFont* underline = GetGridLook().GetUnderlineFont(font);
  int top = 0;
  for (int row = 0; row < m_nFixedRowCount; ++row) {
    const int bottom = top + GetRowHeight(row) - 1;
    if (HasTitleRow()) {
      CRect area;
      GetGridRect(&area);
      if (DrawTitleRow(dc, area.left + 1, top, area.right - 1, bottom, font)) {
        TEXTMETRIC metrics;
        GetTextMetricsZeroWidth(dc, &metrics);
        // The row was already laid out with its old height, so the new one counts from the next
        // layout.
        SetRowHeight(row, metrics.tmHeight + kTitleRowExtra);
      }
      top = bottom;
      continue;
    }
    const DWORD lastRowFlag = visible.maxRow == 0 ? 1 : 0;
    int left = xOffset;
    for (int col = 0; col < m_nFixedColCount; ++col) {
      ColumnItem* item = GetColumnItem(col);
      if (!item) continue;
      CRect rect(left, top, left + GetColumnWidth(col) - 1, bottom);
      DrawFixedCell(dc, row, col, rect, 0, lastRowFlag, item, item->formatRef, nullptr, nullptr);
      left = rect.right + 1;
    }
    left = xOffset + GetFixedColumnWidth();
    for (int col = visible.minCol; col <= visible.maxCol; ++col) {
      ColumnItem* item = GetColumnItem(col);
      const int width = GetColumnWidth(col);
      if (item) {
        CRect rect(left, top, left + width - 1, bottom);
        // The high word carries the right edge of the section and the low word the flags. Section
        // 1 at a width of 400 gives 800 in the high word; the last visible column of a split grid
        // adds 2 in the low word.
        DWORD mode = static_cast<DWORD>((section + 1) * areaWidth) << 16;
        if (col == visible.maxCol && m_nSectionCount > 1) mode += 2;
        DrawFixedCell(dc, row, col, rect, 1, mode, item, item->formatRef, font, underline);
      }
      // Advances even when a column has no item, so the columns after it stay in place.
      left += width;
    }
    top = bottom;
  }
}

// Draws one section in layers: heading rows, fixed columns, data cells, then the lines that reach
// below the rows and around the fixed part. Each section repeats the same columns and shows other
// rows.
void CQVGridCtrl::DrawSection(CDC* dc, int xOffset, int section) {
  const int fixedHeight = GetFixedRowHeight();
  const int fixedWidth = GetFixedColumnWidth();
  CellRange visible;
  CRect visibleArea;
  GetVisibleRange(&visible, &visibleArea);
  const int visRight = visibleArea.right;
  int base = m_bPaging ? std::max(0, visible.minRow - m_nFixedRowCount) : 0;
  // A later section carries on where the one before it stops. Without paging and with visible rows
  // 1 to 20, section 1 has base 20 and shows rows 21 to 40.
  if (section > 0) base = visible.maxRow * section + base;
  SectionPens pens;
  CRect area;
  GetGridRect(&area);
  const int areaWidth = area.Width();
  // Leaves room for the horizontal scroll bar.
  area.bottom -= ::GetSystemMetrics(SM_CYHSCROLL);
  const bool horzLines = (m_dwGridStyle & (GridStyle::LinesBoth | GridStyle::LinesHorz)) != 0;
  const bool vertLines = (m_dwGridStyle & (GridStyle::LinesBoth | GridStyle::LinesVert)) != 0;

  DrawFixedRows(dc, xOffset, section, visible, areaWidth);

  // Fixed columns of the visible data rows.
  CFont* fixedFont = GetGroupFont(1);
  CFont* fixedUnderline = GetGridLook().GetUnderlineFont(fixedFont);
  int top = fixedHeight;
  // Stays at the bottom of the headings when there are no data rows, so the vertical lines then
  // start there.
  int lastBottom = fixedHeight;
  for (int row = visible.minRow; row <= visible.maxRow && row < m_nRowCount; ++row) {
    const int bottom = top + GetRowHeight(row) - 1;
    int left = xOffset;
    for (int col = 0; col < m_nFixedColCount; ++col) {
      ColumnItem* item = GetColumnItem(col);
      if (!item) continue;
      CFont* font = fixedFont;
      // The code column has a font of its own unless large text is on, which overrides it.
      if (!(m_dwGridStyle & GridStyle::LargeText) && item->columnId == ColumnId::Code)
        font = GetGridLook().GetFont(GridFont::CodeColumn);
      // The right edge is the column's last pixel: a width of 60 at 0 covers 0 to 59 and the next
      // column starts at 60.
      CRect rect(left, top, left + GetColumnWidth(col) - 1, bottom);
      DrawFixedCell(dc, row + base, col, rect, 0, row == visible.maxRow ? 1 : 0, item, item->formatRef, font,
                    fixedUnderline);
      left = rect.right + 1;
    }
    if (horzLines) {
      // Solid as far as the visible columns reach, dotted from there to the edge of the grid.
      DrawGridLine(dc, &pens.horzSolid, fixedWidth, bottom, visRight, bottom);
      DrawGridLine(dc, &pens.horzDotted, visRight, bottom, area.right, bottom);
    }
    lastBottom = bottom;
    top = bottom + 1;
  }

  // Data cells.
  CFont* cellFont = GetGroupFont(2);
  CFont* cellUnderline = GetGridLook().GetUnderlineFont(cellFont);
  top = fixedHeight;
  for (int row = visible.minRow; row <= visible.maxRow && row < m_nRowCount; ++row) {
    const int bottom = top + GetRowHeight(row) - 1;
    int left = xOffset + fixedWidth;
    for (int col = visible.minCol; col <= visible.maxCol; ++col) {
      const int width = GetColumnWidth(col);
      CRect rect(left, top, left + width - 1, bottom);
      DWORD flag = row == visible.maxRow ? 1 : 0;
      // In a split grid the last visible column is cut short to leave a gap before the next
      // section. With a grid from 0 to 400, a cell from 350 to 429 in section 0 ends at 395.
      if (m_nSectionCount > 1 && col == visible.maxCol) {
        const int sectionRight = (section + 1) * areaWidth;
        if (rect.right > sectionRight) {
          rect.right = area.right - kSectionCut + xOffset;
          flag = 5;
        } else {
          rect.right -= kSectionCut;
          flag = 0;
        }
        // The last section has no neighbour, so it gets 4 of the 5 pixels back: with two sections
        // of 400, a cell that overran ends at 799 instead of 795.
        if (section == m_nSectionCount - 1) rect.right += 4;
      }
      if (vertLines) DrawGridLine(dc, &pens.vertSolid, rect.right, fixedHeight, rect.right, bottom);
      ColumnItem* item = GetColumnItem(col);
      if (item)
        DrawCell(dc, row + base, col, rect, nullptr, 0, flag, item, item->GetDataFormatRef(), cellFont, cellUnderline);
      // Uses the full column width, not the shortened rectangle.
      left += width;
    }
    // Drawn again after the row's cells so that the lines lie on top of them.
    if (horzLines) {
      DrawGridLine(dc, &pens.horzSolid, fixedWidth, bottom, visRight, bottom);
      DrawGridLine(dc, &pens.horzDotted, visRight, bottom, area.right, bottom);
    }
    top = bottom + 1;
  }

  // Vertical lines continue below the last row down to the area's bottom.
  if (vertLines && lastBottom < area.bottom) {
    // A gap of 19 pixels is filled with solid lines, one of 20 with dotted lines.
    CPen* pen = area.bottom - lastBottom < kSolidContinuation ? &pens.vertSolid : &pens.vertDotted;
    int x = fixedWidth;
    for (int col = visible.minCol; col <= visible.maxCol; ++col) {
      x += GetColumnWidth(col);
      DrawGridLine(dc, pen, x - 1, lastBottom, x - 1, area.bottom);
    }
  }

  if (m_nFixedColCount > 0) {
    if (!(m_dwGridStyle & GridStyle::LinesNone))
      DrawGridLine(dc, &pens.horzSolid, area.left, area.top, area.right, area.top);
    // The divider to the left of each section after the first.
    if (xOffset > 0)
      DrawGridLine(dc, &pens.horzSolid, area.left - 2 + xOffset, area.top + fixedHeight, area.left - 2 + xOffset,
                   area.bottom + 3);
    if (!(m_dwGridStyle & GridStyle::LinesVert))
      DrawGridLine(dc, &pens.horzSolid, area.left + xOffset, area.top + fixedHeight - 1, area.right + xOffset,
                   area.top + fixedHeight - 1);
  }
}

// Queues a repaint of one cell and draws nothing itself. Returns 0 without queuing when drawing is
// switched off, there is no window, or the cell is not visible.
int CQVGridCtrl::RedrawCell(int row, int col, CDC* dc, int drawArg) {
  if (!(m_dwGridStyle & GridStyle::DrawingOn) || !GetSafeHwnd() || !IsCellVisible(row, col)) return 0;
  CRect rect;
  if (!GetCellRect(row, col, &rect)) return 0;
  if (m_nSectionCount > 1) {
    InvalidateGridRect(&rect, TRUE);
    return 1;
  }
  // Painting goes through the window's paint so that the image stays whole:
  // the cell is invalidated and painted by the next WM_PAINT.
  (void)dc;
  (void)drawArg;
  if (HasTitleRow() && (row < m_nFixedRowCount || col < m_nFixedColCount)) {
    InvalidateGridRect(&rect, TRUE);
    return 0;
  }
  // Cell rectangles name their last pixel, while Windows leaves out the right and bottom edge.
  // Without the extra pixel the grid lines on those edges would not be repainted.
  rect.right++;
  rect.bottom++;
  InvalidateGridRect(&rect, FALSE);
  return 1;
}

// Tries every column even after a refusal. The result is 1 only if RedrawCell returned 1 for each,
// so one column scrolled out of view makes it 0.
int CQVGridCtrl::RedrawRow(int row) {
  int all = 1;
  for (int col = 0; col < m_nColCount; ++col)
    if (!RedrawCell(row, col)) all = 0;
  return all;
}

void CQVGridCtrl::RedrawFixedRows() {
  for (int row = 0; row < m_nFixedRowCount; ++row) RedrawRow(row);
}

void CQVGridCtrl::RedrawVisibleCells() {
  CellRange visible;
  GetVisibleRange(&visible);
  // Starts at column 0 to take in the fixed columns; RedrawCell refuses those that are scrolled
  // out.
  for (int row = visible.minRow; row <= visible.maxRow; ++row)
    for (int col = 0; col <= visible.maxCol; ++col) RedrawCell(row, col);
}

// Null means no override, and GetGroupFont and GetCellFont go on to the fonts of the look.
CFont* CQVGridCtrl::GetFontOverride() { return nullptr; }

// Picks the font for a whole layer: 0 for headings, 1 for fixed columns, any other value for data
// cells. An override comes first, then large text.
CFont* CQVGridCtrl::GetGroupFont(int group) {
  if (CFont* font = GetFontOverride()) return font;
  GridLook& look = GetGridLook();
  if (m_dwGridStyle & GridStyle::LargeText) return look.GetFont(GridFont::Large);
  if (group == 0) return look.GetFont(GridFont::Header);
  if (group == 1) return look.GetFont(GridFont::FixedColumn);
  return look.GetFont(GridFont::Cell);
}

// Picks by position what GetGroupFont picks by layer, and the two must agree. The row is tested
// first, so a heading above a fixed column gets the header font.
CFont* CQVGridCtrl::GetCellFont(int row, int col) {
  if (CFont* font = GetFontOverride()) return font;
  GridLook& look = GetGridLook();
  if (m_dwGridStyle & GridStyle::LargeText) return look.GetFont(GridFont::Large);
  if (row < m_nFixedRowCount) return look.GetFont(GridFont::Header);
  if (col < m_nFixedColCount) {
    ColumnItem* item = GetColumnItem(col);
    return item && item->columnId == ColumnId::Code ? look.GetFont(GridFont::CodeColumn)
                                                    : look.GetFont(GridFont::FixedColumn);
  }
  return look.GetFont(GridFont::Cell);
}
