// Cell extents, column widths from the column definitions (kept there in
// characters), the grid-line setting and the large-text switch.
#include "quotation/grid/GridLook.h"
#include "quotation/grid/QVGridCtrl.h"

namespace {
constexpr int kMetricsCellMargin = 1;
constexpr int kWidthWithoutDefinition = 7;  // characters
constexpr int kLargeTextRowExtra = 4;
}  // namespace

// Only the first character of the setting text counts, so "2" and "2;x" both give vertical lines.
// A grid with several sections, no layout id or an absent or empty setting gets no lines.
DWORD CQVGridCtrl::GetGridLineStyle() {
  if (m_nSectionCount > 1) return GridStyle::LinesNone;
  GridSettingProperty property;
  const int id = GetLayoutId();
  if (!id || !GetGridLook().GetSettingProperty(id, &property) || property.text.IsEmpty()) return GridStyle::LinesNone;
  switch (property.text[0]) {
    case '1':
      return GridStyle::LinesHorz;
    case '2':
      return GridStyle::LinesVert;
    case '3':
      return GridStyle::LinesBoth;
    default:
      return GridStyle::LinesNone;
  }
}

void CQVGridCtrl::SaveGridLineStyle(const char* text) {
  GridLook& look = GetGridLook();
  GridSettingProperty property;
  const int id = GetLayoutId();
  if (!id || !look.GetSettingProperty(id, &property)) return;
  CString key;
  // The entry is name-id = 8;id;kind;text. A property named "Lines" with id 5 and kind 2, saved
  // with text "3", gives Lines-5 = 8;5;2;3. For kind 1 the text argument is ignored and the masked
  // bits are written as a number.
  key.Format("%s-%i", static_cast<const char*>(property.name), property.id);
  CString value;
  if (property.kind == 1)
    value.Format("%i;%i;%i;%i", 8, property.id, property.kind,
                 static_cast<int>(property.valueBits & look.GetDisplayOptions()));
  else value.Format("%i;%i;%i;%s", 8, property.id, property.kind, text ? text : "");
  look.WriteTemplateSetting(key, value);
}

// Width in pixels of one character of column width, taken from the digit "0" in the given font. A
// null font measures whatever the DC has selected. The result is at least 1, which
// SetColumnWidthChars relies on when it divides by it.
int CQVGridCtrl::FontUnit(CFont* font) {
  CDC* dc = GetGridDC();
  CDC screen;
  if (!dc) {
    // Without a grid DC a memory DC does the measuring; it is destroyed with the local object, so
    // only a DC from GetGridDC is released below.
    screen.CreateCompatibleDC(nullptr);
    dc = &screen;
  }
  CFont* old = font ? dc->SelectObject(font) : nullptr;
  TEXTMETRIC metrics;
  GetTextMetricsZeroWidth(dc, &metrics);
  if (old) dc->SelectObject(old);
  if (dc != &screen) ReleaseDC(dc);
  return metrics.tmAveCharWidth > 0 ? metrics.tmAveCharWidth : 1;
}

CSize CQVGridCtrl::GetTextExtent(int row, int col, const CString& text, CDC* dc) {
  if (text.IsEmpty() || !dc) return CSize(0, 0);
  CFont* old = dc->SelectObject(GetCellFont(row, col));
  CSize size = dc->GetTextExtent(text);
  dc->SelectObject(old);
  // One margin on each side: a text of 40 by 12 gives 42 by 14. The two functions below allow
  // twice that margin horizontally.
  return CSize(size.cx + 2 * kMetricsCellMargin, size.cy + 2 * kMetricsCellMargin);
}

CSize CQVGridCtrl::GetCharsExtent(int row, int col, CDC* dc, int extraChars) {
  if (!dc) return CSize(0, 0);
  CFont* old = dc->SelectObject(GetCellFont(row, col));
  CSize size = dc->GetTextExtent("A", 1);
  dc->SelectObject(old);
  // Room for extraChars plus one letters: with extraChars 3 and an "A" 8 pixels wide, 4 * 8 + 4 =
  // 36.
  return CSize((extraChars + 1) * size.cx + 4 * kMetricsCellMargin, size.cy + 2 * kMetricsCellMargin);
}

CSize CQVGridCtrl::GetCellExtent(int row, int col, CDC* dc) {
  if (!dc) return CSize(m_nDefaultColWidth, m_nDefaultRowHeight);
  CFont* old = dc->SelectObject(GetCellFont(row, col));
  CSize size = dc->GetTextExtent(GetItemText(row, col));
  dc->SelectObject(old);
  return CSize(size.cx + 4 * kMetricsCellMargin, size.cy + 2 * kMetricsCellMargin);
}

int CQVGridCtrl::GetColumnWidthForId(int columnId) {
  const int headerUnit = FontUnit(GetGroupFont(0));
  ColProperty* definition = GetColProperty(columnId);
  if (!definition) return kWidthWithoutDefinition * headerUnit;
  const int cellUnit = FontUnit(GetGroupFont(2));
  // The larger unit makes the width enough for either font: 8 characters with units 6 and 7 give
  // 56 pixels.
  return definition->width * std::max(headerUnit, cellUnit);
}

// Sets the widths before measuring the headings, because their wrapping, and so the height of row
// 0, depends on the cell widths. Fixed columns count in header-font units, the others in cell-font
// units.
void CQVGridCtrl::ResetColumnWidths() {
  const int headerUnit = FontUnit(GetGroupFont(0));
  const int cellUnit = FontUnit(GetGroupFont(2));
  for (int col = 0; col < m_nColCount; ++col) {
    ColumnItem* item = GetColumnItem(col);
    ColProperty* definition = item ? item->GetProperty() : nullptr;
    m_ColWidths[col] = definition ? definition->width * (col < m_nFixedColCount ? headerUnit : cellUnit)
                                  : kWidthWithoutDefinition * headerUnit;
  }
  // Puts the fixed rows back to their configured height first, so that row 0 can shrink again
  // after an earlier wrapped heading; the step below then only raises it.
  if (m_nFixedRowCount > 0 && GetRowHeight(0) != m_nHeaderRowHeight)
    for (int row = 0; row < m_nFixedRowCount; ++row) SetRowHeight(row, m_nHeaderRowHeight);
  if (m_nFixedRowCount > 0) {
    CDC* dc = GetGridDC();
    if (dc) {
      const int height = GetHeaderTextHeight(0, dc);
      ReleaseDC(dc);
      if (height > GetRowHeight(0)) SetRowHeight(0, height);
    }
  }
}

void CQVGridCtrl::ResetColumnWidthById(int columnId) {
  const int col = GetColumnIndex(columnId);
  if (col < 0 || col >= m_nColCount) return;
  ColumnItem* item = GetColumnItem(col);
  ColProperty* definition = item ? item->GetProperty() : nullptr;
  const int unit = FontUnit(GetGroupFont(col < m_nFixedColCount ? 0 : 2));
  m_ColWidths[col] = definition ? definition->width * unit : kWidthWithoutDefinition * FontUnit(GetGroupFont(0));
}

void CQVGridCtrl::ResetColumnWidth(int col) {
  if (col < 0 || col >= m_nColCount) return;
  ColumnItem* item = GetColumnItem(col);
  ColProperty* definition = item ? item->GetProperty() : nullptr;
  const int unit = FontUnit(GetGroupFont(col < m_nFixedColCount ? 0 : 2));
  // Unlike ResetColumnWidthById, this adds one pixel to a defined width: 8 characters of 7 pixels
  // give 57 here and 56 there.
  m_ColWidths[col] = definition ? definition->width * unit + 1 : kWidthWithoutDefinition * FontUnit(GetGroupFont(0));
}

// Only ever widens, and only a fixed column; headings are not measured, and a column whose data
// cells are all empty stays as it is.
void CQVGridCtrl::WidenFixedColumnToTexts(int col) {
  if (col < 0 || col >= m_nFixedColCount || col >= m_nColCount) return;
  CDC* dc = GetGridDC();
  if (!dc) return;
  int widest = 0;
  for (int row = m_nFixedRowCount; row < m_nRowCount; ++row) {
    const CString text = GetItemText(row, col);
    if (text.IsEmpty()) continue;
    // The font is selected per cell because GetCellFont depends on row and column.
    CFont* old = dc->SelectObject(GetCellFont(row, col));
    widest = std::max(widest, static_cast<int>(dc->GetTextExtent(text).cx));
    dc->SelectObject(old);
  }
  ReleaseDC(dc);
  // the text is drawn a margin inside a cell one pixel narrower than the column
  const int needed = widest ? widest + 2 * kMetricsCellMargin + 2 : 0;
  if (needed > static_cast<int>(m_ColWidths[col])) m_ColWidths[col] = static_cast<UINT>(needed);
}

void CQVGridCtrl::SetColumnWidthChars(int col, int pixels) {
  ColumnItem* item = GetColumnItem(col);
  ColProperty* definition = item ? item->GetProperty() : nullptr;
  if (!definition) return;
  const int unit = FontUnit(GetGroupFont(col < m_nFixedColCount ? 0 : 2));
  // Rounds up so that the characters cover the requested pixels: 50 pixels with a unit of 8 give
  // 57 / 8 = 7 characters. The cap below keeps the count within the signed char that stores it.
  // This changes the shared definition, not m_ColWidths.
  const int chars = (pixels + unit - 1) / unit;
  definition->width = static_cast<signed char>(chars > 127 ? 127 : chars);
  if (CDC* dc = GetGridDC()) {
    const int height = GetHeaderTextHeight(0, dc);
    ReleaseDC(dc);
    if (height) SetRowHeight(0, height);
  }
}

int CQVGridCtrl::GetHeaderTextHeight(int row, CDC* dc) {
  if (row < 0 || row >= m_nRowCount || !dc) return 0;
  CFont* old = dc->SelectObject(GetGroupFont(0));
  int tallest = 0;
  for (int col = 0; col < m_nColCount; ++col) {
    // The item data is read as a ColumnItem pointer, so the row must be a heading row whose cells
    // carry such pointers.
    ColumnItem* item = reinterpret_cast<ColumnItem*>(GetItemData(row, col));
    CRect cell;
    if (!item || !GetCellRect(row, col, &cell)) continue;
    const CSize size = dc->GetTextExtent(item->text);
    // A text that fits gets its own width plus one and stays on one line; a wider one is limited
    // to the cell and wraps at words. DT_CALCRECT only measures, so nothing is drawn.
    CRect rect(0, 0, std::min<int>(size.cx + 1, cell.Width()), 0);
    const int height = dc->DrawText(item->text, &rect, DT_CALCRECT | DT_WORDBREAK);
    if (height > tallest) tallest = height;
  }
  dc->SelectObject(old);
  // Zero means that nothing could be measured, and callers then keep the present height. Otherwise
  // two lines of 12 pixels give 24 + 4 = 28.
  return tallest ? tallest + 4 : 0;
}

void CQVGridCtrl::ToggleLargeText() {
  m_dwGridStyle ^= GridStyle::LargeText;
  // Off is passed as 1 because zero flags only read the stored value; 1 leaves bit 0x100000 clear.
  GetGridLook().GetLargeTextFlags(m_dwGridStyle & GridStyle::LargeText ? GridStyle::LargeText : 0x1);
  CDC* dc = GetGridDC();
  if (dc) {
    // Measured after the style flip, on the first data cell, whose font stands for all data rows:
    // an "A" 16 pixels high gives rows of 20.
    CFont* old = dc->SelectObject(GetCellFont(m_nFixedRowCount, m_nFixedColCount));
    const CSize size = dc->GetTextExtent("A", 1);
    dc->SelectObject(old);
    ReleaseDC(dc);
    m_nDefaultRowHeight = size.cy + kLargeTextRowExtra;
    for (int row = m_nFixedRowCount; row < m_nRowCount; ++row) SetRowHeight(row, m_nDefaultRowHeight);
  }
  ResetColumnWidths();
  // Pages are rebuilt only after row heights and column widths are final, keeping the current row
  // index; the scroll bars come last, since they follow from both.
  if (m_bPaging && UpdateDataRect()) {
    BuildPages(m_nPagedRowCount, GetCurRowIndex(), 0);
    OnAfterPageChange();
  }
  UpdateScrollBars();
}
