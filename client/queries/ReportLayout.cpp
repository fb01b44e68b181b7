/*
 * Lays out and draws the two building blocks of a report page: a grid of label and value pairs,
 * and a table with a header row. Both keep their cells row by row in one vector, so SetSize comes
 * first: it fixes the cell count and clears what was stored. Texts, alignments or weights and the
 * rectangle follow, and drawing computes the cell rectangles afresh. The grid divides its
 * rectangle evenly, while table rows grow with wrapped text, so table drawing returns the bottom
 * it reached. Setters given an index or count out of range store nothing.
 */
#include "client/queries/ReportLayout.h"

#include <algorithm>

namespace {
// A left-aligned text that wraps starts this far below its part's top.
constexpr int kWrapDrop = 4;

void Line(CDC* dc, int x1, int y1, int x2, int y2) {
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
}

int TextWidth(CDC* dc, const CString& text) { return text.IsEmpty() ? 0 : dc->GetTextExtent(text).cx; }
}  // namespace

// ---- the grid ----

void CReportGrid::SetSize(int columns, int rows) {
  m_columns = std::max(columns, 0);
  m_rows = std::max(rows, 0);
  m_cellCount = m_columns * m_rows;
  m_cells.assign(m_cellCount, Cell());
}

// A share outside 0 to 1 falls back to an even split between label and value.
void CReportGrid::SetLabelShare(double share) { m_labelShare = share >= 0 && share <= 1 ? share : 0.5; }

// Texts run row by row from the first cell: with 4 columns, texts[5] goes to column 1 of row 1.
// Too many texts store none rather than the first ones, and cells past `count` keep theirs.
void CReportGrid::SetTexts(const CString* texts, int count, Which which) {
  if (count < 0 || count > m_cellCount) return;
  for (int i = 0; i < count; ++i) (which == kLabel ? m_cells[i].label : m_cells[i].value).text = texts[i];
}

void CReportGrid::SetAllAlignments(Which which, short align) {
  for (Cell& cell : m_cells) (which == kLabel ? cell.label : cell.value).align = align;
}

void CReportGrid::SetAlignment(int column, int row, Which which, short align) {
  if (column < 0 || column >= m_columns || row < 0 || row >= m_rows) return;
  Cell& cell = m_cells[row * m_columns + column];
  (which == kLabel ? cell.label : cell.value).align = align;
}

// `firstRow` keeps its top line; the rows after it are marked, and DrawBorders leaves their top
// lines out. Texts and rectangles stay separate.
void CReportGrid::MergeAbove(int column, int firstRow, int lastRow) {
  if (column < 0 || column >= m_columns || firstRow < 0 || firstRow >= m_rows || lastRow < 0 || lastRow >= m_rows)
    return;
  for (int row = firstRow + 1; row <= lastRow; ++row) m_cells[row * m_columns + column].mergedAbove = true;
}

// The cell in `firstColumn` takes over the space of the marked ones: Layout stretches its value
// part across them.
void CReportGrid::MergeLeft(int row, int firstColumn, int lastColumn) {
  if (row < 0 || row >= m_rows || firstColumn < 0 || firstColumn >= m_columns || lastColumn < 0 ||
      lastColumn >= m_columns)
    return;
  for (int column = firstColumn + 1; column <= lastColumn; ++column)
    m_cells[row * m_columns + column].mergedLeft = true;
}

CString CReportGrid::GetCellText(int column, int row, Which which) const {
  if (column < 0 || row < 0 || column >= m_columns || row >= m_rows) return CString();
  const int index = column + row * m_columns;
  if (index >= m_cellCount) return CString();
  return (which == kLabel ? m_cells[index].label : m_cells[index].value).text;
}

void CReportGrid::Layout() {
  if (m_columns <= 0 || m_rows <= 0) return;
  // Whole-pixel division leaves a remainder, which goes to the last column's value and to the last
  // row: 1003 pixels over 4 columns give 250 each, and the last column ends 3 pixels further
  // right.
  const int cellWidth = m_rect.Width() / m_columns;
  const int rowHeight = m_rect.Height() / m_rows;
  m_labelWidth = static_cast<int>(cellWidth * m_labelShare);
  for (int row = 0; row < m_rows; ++row) {
    const int top = m_rect.top + row * rowHeight;
    const int bottom = row == m_rows - 1 ? m_rect.bottom : m_rect.top + (row + 1) * rowHeight;
    for (int column = 0; column < m_columns; ++column) {
      Cell& cell = m_cells[row * m_columns + column];
      if (cell.mergedLeft) continue;
      const int left = m_rect.left + column * cellWidth;
      cell.label.rect = CRect(left, top, left + m_labelWidth, bottom);
      cell.value.rect = CRect(left + m_labelWidth, top, left + cellWidth, bottom);
      // Absorbs the run of merged cells to the right and then skips it, so a merged cell gets no
      // rectangle of its own.
      int last = column;
      while (last + 1 < m_columns && m_cells[row * m_columns + last + 1].mergedLeft) {
        ++last;
        cell.value.rect.right += cellWidth;
      }
      // Ends exactly on the grid's edge, which DrawBorders compares for equality to decide on the
      // closing line.
      if (last == m_columns - 1) cell.value.rect.right = m_rect.right;
      column = last;
    }
  }
}

// Draws a cell's left line, top line and divider. Right and bottom lines are added at the grid's
// own edge; elsewhere the neighbour's left or top line serves.
void CReportGrid::DrawBorders(CDC* dc, const Cell& cell) {
  const CRect& label = cell.label.rect;
  const CRect& value = cell.value.rect;
  Line(dc, label.left, label.top, label.left, label.bottom);
  if (!cell.mergedAbove) Line(dc, label.left, label.top, value.right, value.top);
  Line(dc, value.left, value.top, value.left, value.bottom);
  if (value.right == m_rect.right) Line(dc, value.right, value.top, value.right, value.bottom);
  if (label.bottom == m_rect.bottom) Line(dc, label.left, label.bottom, value.right, value.bottom);
}

void CReportGrid::DrawPart(CDC* dc, const Part& part) {
  CRect rect = part.rect;
  switch (part.align) {
    case kGridAlignLeft:
      rect.left += m_margin;
      // DT_VCENTER works on single lines alone, so text too wide for its part wraps from a fixed
      // drop below the top instead of being centred.
      if (TextWidth(dc, part.text) > rect.Width()) {
        rect.top += kWrapDrop;
        dc->DrawText(part.text, &rect, DT_LEFT | DT_WORDBREAK);
      } else {
        dc->DrawText(part.text, &rect, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
      }
      break;
    case kGridAlignRight:
      rect.right -= m_margin;
      dc->DrawText(part.text, &rect, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
      break;
    case kGridAlignCentre:
      rect.right -= m_margin;
      dc->DrawText(part.text, &rect, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
      break;
    // An alignment other than the three above draws no text.
    default:
      break;
  }
}

// `boldCells` must ascend by cell index, because `next` moves on only at a match: with {7, 3},
// cell 3 is passed while 7 is awaited and stays plain. A cell that is both bold and `lowered` is
// drawn bold, at its usual place.
void CReportGrid::DrawCells(CDC* dc, const int* boldCells, int count, int lowered, CFont* bold) {
  Layout();
  int next = 0;
  for (int index = 0; index < m_cellCount; ++index) {
    const Cell& cell = m_cells[index];
    if (cell.mergedLeft) break;
    if (m_borders) DrawBorders(dc, cell);
    if (m_labelsIntoEmptyValues && cell.value.text.IsEmpty()) {
      // Widens a copy, so the cell's own label rectangle stays as laid out.
      Part label = cell.label;
      label.rect.right = cell.value.rect.right;
      DrawPart(dc, label);
    } else {
      DrawPart(dc, cell.label);
    }
    if (bold && next < count && boldCells[next] == index) {
      CFont* previous = dc->SelectObject(bold);
      DrawPart(dc, cell.value);
      // Put back at once, so the bold font is no longer selected when DrawEmphasised destroys it.
      dc->SelectObject(previous);
      ++next;
    } else if (index == lowered && cell.value.align == kGridAlignLeft) {
      const CSize size = dc->GetTextExtent(cell.value.text.IsEmpty() ? CString(" ") : cell.value.text);
      CRect rect(cell.value.rect.left, cell.value.rect.top + size.cy, cell.value.rect.left + size.cx,
                 cell.value.rect.top + 2 * size.cy);
      dc->DrawText(cell.value.text, &rect, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
    } else {
      DrawPart(dc, cell.value);
    }
  }
}

void CReportGrid::Draw(CDC* dc) { DrawCells(dc, nullptr, 0, -1, nullptr); }

void CReportGrid::DrawEmphasised(CDC* dc, const int* boldCells, int count, int lowered) {
  // The bold face takes the height of the face in use: a default height
  // would be the screen's on a printer of four times its resolution.
  LOGFONT current = {};
  if (CFont* font = dc->GetCurrentFont()) font->GetLogFont(&current);
  CFont bold;
  bold.CreateFont(current.lfHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "宋体");
  DrawCells(dc, boldCells, count, lowered, &bold);
}

// ---- the table ----

void CReportTable::SetSize(int columns, int rows) {
  m_columns = std::max(columns, 0);
  m_rows = std::max(rows, 0);
  // One row more than the data, for the header, which sits first: with 3 columns, index 1 is
  // header column 1 with row -1, and index 4 is column 1 of data row 0.
  m_cellCount = (m_rows + 1) * m_columns;
  m_cells.assign(m_cellCount, Cell());
  for (int i = 0; i < m_cellCount; ++i) {
    m_cells[i].column = i % std::max(m_columns, 1);
    m_cells[i].row = i / std::max(m_columns, 1) - 1;
  }
  m_cols.assign(m_columns, Column());
}

void CReportTable::SetHeaderTexts(const CString* texts, int count) {
  if (count < 0 || count > m_columns) return;
  for (int i = 0; i < count; ++i) {
    m_cells[i].text = texts[i];
    m_cells[i].column = i;
    m_cells[i].row = -1;
  }
}

// Data rows count from 0 here and row -1 is the header, whereas GetCellText counts the header as
// row 0.
bool CReportTable::SetCellText(int column, int row, const CString& text) {
  if (column < 0 || column >= m_columns || row < -1 || row >= m_rows) return false;
  m_cells[(row + 1) * m_columns + column].text = text;
  return true;
}

CString CReportTable::GetCellText(int column, int tableRow) const {
  if (column < 0 || column >= m_columns || tableRow < 0 || tableRow > m_rows) return CString();
  return m_cells[tableRow * m_columns + column].text;
}

// Takes effect at the next SetRect, which turns weights into widths.
void CReportTable::SetWeights(const int* weights, int count) {
  if (count < 0 || count > m_columns) return;
  for (int i = 0; i < count; ++i) m_cols[i].weight = weights[i];
}

// A weight is a width before scaling; what the rectangle has beyond their sum is shared evenly,
// the last column taking the remainder. Weights 100, 200 and 250 at scale 1 in a width of 611
// leave a rest of 61 and a share of 20, so the widths are 120, 220 and 271. In a narrower
// rectangle the rest is negative and the columns shrink the same way.
void CReportTable::SetRect(const CRect& rect) {
  m_rect = rect;
  if (m_columns <= 0) return;
  int sum = 0;
  for (const Column& column : m_cols) sum = static_cast<int>(sum + column.weight * m_scaleX);
  const int rest = rect.Width() - sum;
  const int share = rest / m_columns;
  for (Column& column : m_cols) column.width = static_cast<int>(column.weight * m_scaleX + share);
  m_cols.back().width += rest % m_columns;
}

// A column whose width came out as 0 gets an even share of the rectangle. The table must have at
// least one column.
int CReportTable::ColumnWidthOrShare(int column) const {
  const int width = m_cols[column].width;
  return width != 0 ? width : m_rect.Width() / m_columns;
}

int CReportTable::DataRowHeight() const { return m_rows > 0 ? (m_rect.Height() - m_headerHeight) / m_rows : 0; }

// Divides text width by column width, rounding up, and takes the row's largest result: 250 pixels
// of text in a column of 100 give (250 + 99) / 100 = 3 lines. An empty row still counts as one.
int CReportTable::RowLines(CDC* dc, int tableRow) {
  int lines = 1;
  for (int column = 0; column < m_columns; ++column) {
    const int width = ColumnWidthOrShare(column);
    const int text = TextWidth(dc, m_cells[tableRow * m_columns + column].text);
    if (width > 0) lines = std::max(lines, (text + width - 1) / width);
  }
  return lines;
}

// Gives the row's cells a common height, its line count times `base`, and returns the bottom,
// where the next row starts.
int CReportTable::LayRow(CDC* dc, int tableRow, int top, int base) {
  const int bottom = top + RowLines(dc, tableRow) * base;
  int left = m_rect.left;
  for (int column = 0; column < m_columns; ++column) {
    const int right = left + ColumnWidthOrShare(column);
    m_cells[tableRow * m_columns + column].rect = CRect(left, top, right, bottom);
    left = right;
  }
  return bottom;
}

void CReportTable::DrawCell(CDC* dc, const Cell& cell, bool lastRow) {
  const CRect& r = cell.rect;
  Line(dc, r.left, r.top, r.left, r.bottom);
  Line(dc, r.left, r.top, r.right, r.top);
  if (cell.column == m_columns - 1) Line(dc, r.right, r.top, r.right, r.bottom);
  if (lastRow) Line(dc, r.left, r.bottom, r.right, r.bottom);
  CRect measure = r;
  // Measured with DT_CALCRECT, which draws nothing, because DrawText cannot centre wrapped text
  // vertically. Text 16 high in a row of 40 starts 12 down; text as tall as the row starts at its
  // top.
  const int height = dc->DrawText(cell.text, &measure, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
  CRect text = r;
  if (height < r.Height()) text.top += (r.Height() - height) / 2;
  dc->DrawText(cell.text, &text, DT_CENTER | DT_WORDBREAK);
}

// Height of the header plus the chosen rows, found by laying them out from 0 without drawing. This
// overwrites the cell rectangles, which DrawRows sets again, and it needs SetRect and
// SetHeaderHeight beforehand just as drawing does.
int CReportTable::RowsHeight(CDC* dc, int first, int rows) {
  if (m_columns <= 0) return 0;
  int bottom = LayRow(dc, 0, 0, m_headerHeight);
  const int base = DataRowHeight();
  for (int row = first; row < first + rows && row < m_rows; ++row) bottom = LayRow(dc, row + 1, bottom, base);
  return bottom;
}

// Puts the header above whichever rows are asked for, so a table split over pages repeats it. A
// range past the last row is cut short; `first` must not be negative, as it indexes the cells.
int CReportTable::DrawRows(CDC* dc, int top, int first, int rows) {
  if (m_columns <= 0) return top;
  const int last = std::min(first + rows, m_rows);
  int bottom = LayRow(dc, 0, top, m_headerHeight);
  const int base = DataRowHeight();
  for (int row = first; row < last; ++row) bottom = LayRow(dc, row + 1, bottom, base);
  // With no data row in range the header is the last row and draws the closing bottom line itself.
  for (int column = 0; column < m_columns; ++column) DrawCell(dc, m_cells[column], last <= first);
  for (int row = first; row < last; ++row)
    for (int column = 0; column < m_columns; ++column)
      DrawCell(dc, m_cells[(row + 1) * m_columns + column], row == last - 1);
  return bottom;
}

int CReportTable::Draw(CDC* dc) { return DrawRows(dc, m_rect.top, 0, m_rows); }
