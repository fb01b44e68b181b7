/*
 * Lays out, fills, draws and hit-tests tables of quote cells, and holds the request, answer and
 * scroll handling they share. DefineTable copies and measures the line definitions, then hands
 * over to SetRect, which spreads the sizes and fixes the outer rectangle. Cells lie in one flat
 * array, row by row, and the rows run down one group and on into the next. A cell's text begins
 * with a mark character that can pick its colour. Draw and HitTestValue both place text through
 * GetCellRectByIndex and GetTextRect, so a change to either moves the drawing and the mouse areas
 * together.
 */
#include "quotation/panels/QuoteTableBase.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "platform/idtable.h"
#include "platform/winstr.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/shell/PageViews.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace {
// The colour the separators take when a line names none.
ColorProperty& TableDefaultColour() {
  // Built on first use and then shared: lines made by the default constructor point to this one
  // object, so a change of its colour would show in them all.
  static ColorProperty colour(-1, RGB(0, 0, 0), 0, 1, "");
  return colour;
}
// One value for the whole process, not one per table: whichever caller set it last decides what
// the others read.
int32_t g_latestAverage = 0;
int32_t g_historyReference = 0;
constexpr UINT TableCursorResource = 28550;
// GetTextRect keeps this width free beside right-aligned text, and Draw puts the arrow there; the
// two have to agree or the arrow covers the digits.
constexpr int TableGlyphWidth = 10;
}  // namespace

ColorProperty* TableColourItem(int id) { return GetPublicData()->FindColorProperty(id); }
// A missing colour item is a normal case; the fallback keeps the table drawable when the settings
// lack the id.
COLORREF TableColourOf(const ColorProperty* item, COLORREF fallback) { return item ? item->GetColor() : fallback; }
FontProperty* TableFontItem(int id) { return GetPublicData()->FindFontProperty(id); }

// Fills a definition for a form of two column groups with one value column each. It stores the
// addresses of the caller's line arrays, so both must stay alive until DefineTable has copied
// them.
TableDefinition TwoGroupFormDefinition(const CGridLineArray& columns, const CGridLineArray& rows, int rowsPerGroup,
                                       CQVView* view) {
  TableDefinition definition;
  definition.styleBits = 0;
  definition.columns = 1;
  definition.rowsPerGroup = rowsPerGroup;
  definition.groups = 2;
  definition.font = TableFontItem(TableFont::Fixed);
  definition.topBottomColour = TableColourItem(TableColour::HorizontalLine);
  definition.leftRightColour = TableColourItem(TableColour::VerticalLine);
  definition.columnLines = &columns;
  definition.rowLines = &rows;
  definition.view = view;
  return definition;
}

// Starts a line with pen style 5, which DrawFrame takes as no separator, and with a fixed value
// colour, so the text's mark has no say in the colour until valueColour is set to null.
GridLineInfo::GridLineInfo()
    : flags(LineFlag::Proportional),
      size(0),
      minimum(0),
      text{},
      penStyle(5),
      penWidth(1),
      penHeight(1),
      rowSeparator(&TableDefaultColour()),
      columnSeparator(&TableDefaultColour()),
      labelColour(&TableDefaultColour()),
      valueColour(TableColourItem(TableColour::FixedText)),
      alignment(LineAlign::Left) {}

void GridLineInfo::SetText(const char* value) {
  // Clearing the whole buffer first keeps the last byte zero, since the copy stops one short of
  // the end; a longer text is cut, and null gives an empty one.
  memset(text, 0, sizeof text);
  if (value) strncpy(text, value, sizeof text - 1);
}

GridLineInfo MakeLine(const char* text, uint16_t flags, int16_t alignment) {
  GridLineInfo line;
  line.flags = flags;
  line.SetText(text);
  line.alignment = alignment;
  line.labelColour = TableColourItem(TableColour::FixedText);
  // A null value colour makes Draw choose the colour from the first character of the cell's text.
  line.valueColour = nullptr;
  return line;
}

GridLineInfo WithSeparator(GridLineInfo line) {
  // Any style but 5 turns the separator on; DrawFrame then draws it solid with the width and
  // colours set here.
  line.penStyle = 6;
  line.penWidth = 1;
  line.rowSeparator = TableColourItem(TableColour::HorizontalLine);
  line.columnSeparator = TableColourItem(TableColour::VerticalLine);
  return line;
}

GridLineInfo* CGridLineArray::GetAt(int index) const {
  if (lines_.empty()) {
    static GridLineInfo empty;
    return &empty;
  }
  if (index < 0 || index >= GetSize()) index = 0;
  return lines_[static_cast<size_t>(index)].get();
}

// Writes a fixed 56-byte image, so out must have room for that much. The fields go in one by one
// at set offsets, independent of the struct's own padding; bytes 48 to 51 stay zero.
void StockToBytes(const StockUserInfo& stock, uint8_t* out) {
  memset(out, 0, 56);
  memcpy(out, &stock.codeInfo, 8);
  memcpy(out + 8, stock.name, 16);
  memcpy(out + 24, stock.pyjc, 16);
  memcpy(out + 40, &stock.prevClose, 4);
  memcpy(out + 44, &stock.reserved, 4);
  memcpy(out + 52, &stock.fiveDayVolume, 4);
}

// ---- device contexts

TableDC::TableDC(CQVView* view, FontProperty* font) {
  // Without a window a memory context is created instead, which is enough to measure text with the
  // font. The flag remembers the origin, because the two kinds are given back by different calls.
  window_ = view ? view->GetSafeHwnd() : nullptr;
  if (window_) {
    dc_.Attach(::GetDC(window_));
  } else {
    dc_.Attach(::CreateCompatibleDC(nullptr));
    memory_ = true;
  }
  if (font && font->font) old_ = dc_.SelectObject(font->font);
}

TableDC::~TableDC() {
  // The old font goes back in before the context is released, so the table's font isn't left
  // selected in it. Detach comes next, so that the wrapper doesn't delete a handle that is
  // released by hand below.
  if (old_) dc_.SelectObject(old_);
  HDC dc = dc_.Detach();
  if (memory_) ::DeleteDC(dc);
  else ::ReleaseDC(window_, dc);
}

// ---- the table

IMPLEMENT_DYNCREATE(CDrawRTable, CQVDrawObj)

CDrawRTable::CDrawRTable() : CQVDrawObj() {}
CDrawRTable::CDrawRTable(const RECT& rect) : CQVDrawObj(rect) {}
CDrawRTable::~CDrawRTable() = default;

CQVBaseMainFrame* CDrawRTable::FrameOf(CQVView* view) { return GetBaseMainFrame(view ? view : GetView()); }

// Marks the whole table as the area to redraw; without a view the area is noted but no redraw is
// asked for.
void CDrawRTable::RedrawAll(CQVView* view) {
  redrawRect_ = rect_;
  if (view) view->RedrawObject(this);
}

// Rebuilds the table from a definition: lines are copied and measured, the row count settled, the
// cells emptied and the scroll position reset. The definition must not point to the table's own
// line arrays, because those are cleared before it is read.
int CDrawRTable::DefineTable(const TableDefinition& definition) {
  columnLines_.RemoveAll();
  rowLines_.RemoveAll();
  // The value 0xFFFF leaves the style as it is; other values are added to the bits already set.
  if (definition.styleBits != 0xFFFF) AddStyle(definition.styleBits);
  columns_ = std::max(0, definition.columns);
  rowsPerGroup_ = std::max(0, definition.rowsPerGroup);
  groups_ = std::max(1, definition.groups);
  font_ = definition.font;
  penStyle_ = definition.penStyle;
  horizontalInset_ = definition.horizontalInset;
  verticalInset_ = definition.verticalInset;
  topBottomColour_ = definition.topBottomColour;
  leftRightColour_ = definition.leftRightColour;
  if (definition.view) SetView(definition.view);
  TableDC dc(definition.view, font_);
  TEXTMETRIC metric{};
  dc->GetTextMetrics(&metric);
  labelWidth_ = 0;
  const int rowCount = definition.rowLines ? definition.rowLines->GetSize() : 0;
  for (int i = 0; i < rowCount; ++i) {
    GridLineInfo line = *definition.rowLines->GetAt(i);
    CString measured = line.text;
    // The added blank gives labels a gap before the values, and lets an empty label still be
    // measured for its height.
    measured += ' ';
    const CSize extent = dc->GetTextExtent(measured);
    const int height = extent.cy > 0 ? extent.cy : metric.tmHeight;
    // A row lower than the font gets the text height plus a fifth above and below: with a height
    // of 16 that is 16 + 2 * 3 = 22. The bare text height becomes the minimum that SetRect may
    // shrink an equal-share row to.
    if (line.size < metric.tmHeight) {
      line.size = height + 2 * (height / 5);
      line.minimum = height;
    }
    if (IsStyle(TableStyle::LabelColumn)) labelWidth_ = std::max<int>(labelWidth_, extent.cx);
    rowLines_.Add(line);
  }
  if (rowCount >= 2) {
    AddStyle(TableStyle::RowsFromDefinitions);
    // Rounds up so that leftover rows still find a place: 11 rows in 2 groups give (11 + 1) / 2 =
    // 6 per group, the last group being one short.
    rowsPerGroup_ = (rowCount + groups_ - 1) / groups_;
  }
  const int columnCount = definition.columnLines ? definition.columnLines->GetSize() : 0;
  for (int i = 0; i < columnCount; ++i) {
    GridLineInfo line = *definition.columnLines->GetAt(i);
    const int width = dc->GetTextExtent(line.text).cx;
    // A column narrower than its title is widened to fit it with two pixels to spare. Its minimum
    // of 0 then lets SetRect replace that width by whatever share comes out above zero.
    if (line.size < width) {
      line.size = width + 2;
      line.minimum = 0;
    }
    columnLines_.Add(line);
  }
  // With at most one row definition the rectangle decides how many rows there are. Without a row
  // line the shared blank of size 0 comes back, and the test below avoids dividing by it.
  if (!IsStyle(TableStyle::RowsFromDefinitions)) {
    const int rowHeight = rowLines_.GetAt(0)->size;
    if (rowHeight > 0) rowsPerGroup_ = (rect_.bottom - rect_.top) / rowHeight;
  }
  rowsPerGroup_ = std::max(1, rowsPerGroup_);
  headerHeight_ = IsStyle(TableStyle::Header) ? rowLines_.GetAt(0)->size : 0;
  // Old texts are dropped here, and filledRows_ goes to 0, so Draw shows no cells until the table
  // is filled again.
  cells_.assign(static_cast<size_t>(columns_) * rowsPerGroup_ * groups_, CString());
  filledRows_ = 0;
  firstRow_ = firstColumn_ = 0;
  anchorRow_ = anchorColumn_ = 0;
  // Comes last because it needs the lines, the header height and the row count, and may enlarge
  // the cell array.
  SetRect(rect_, definition.view);
  return 1;
}

// Gives the cell area of the first group, without borders, header, label column and the gap behind
// the group. For a width of 200, an inset of 2, two groups and no borders it is 200 / 2 - 2 = 98
// wide. SetRect turns the same sum round, (98 + 2) * 2 = 200, so the two must be changed together.
RECT CDrawRTable::InnerArea(const RECT& outer) const {
  RECT area = outer;
  if (IsStyle(TableStyle::BorderLeft)) area.left += horizontalInset_;
  if (IsStyle(TableStyle::BorderRight)) area.right -= horizontalInset_;
  if (IsStyle(TableStyle::BorderTop)) area.top += verticalInset_;
  if (IsStyle(TableStyle::BorderBottom)) area.bottom -= verticalInset_;
  if (IsStyle(TableStyle::Header)) area.top += verticalInset_ + headerHeight_;
  const int groupWidth = (area.right - area.left) / std::max(1, groups_) - horizontalInset_;
  area.right = area.left + groupWidth;
  if (IsStyle(TableStyle::LabelColumn)) area.left += labelWidth_ + horizontalInset_;
  return area;
}

// Fits rows and columns into the rectangle, then works back from the fitted sizes to an outer one.
// The result can be larger or smaller than what was asked for, so callers that need the true
// extent have to read the table's rectangle afterwards.
int CDrawRTable::SetRect(const RECT& rect, CQVView* view) {
  RECT inner = InnerArea(rect);
  int width = std::max<int>(0, inner.right - inner.left);
  int height = std::max<int>(0, inner.bottom - inner.top);
  if (rowLines_.GetSize() == 1) {
    GridLineInfo* row = rowLines_.GetAt(0);
    if (IsStyle(TableStyle::RowsFromDefinitions)) {
      if (row->flags & LineFlag::Proportional) row->size = rowsPerGroup_ > 0 ? height / rowsPerGroup_ : height;
    } else {
      // Ten pixels of grace let a last row count that nearly fits: a height of 95 with rows of 20
      // gives 105 / 20 = 5 rows, and the table then grows to 100.
      int n = row->size > 0 ? (height + 10) / row->size : 1;
      n = std::max(1, n);
      if (n > rowsPerGroup_) {
        const int grow = n - std::max(filledRows_, rowsPerGroup_);
        if (grow > 0 && columns_ > 0) AddRows(grow * groups_);
      }
      rowsPerGroup_ = n;
      const size_t need = static_cast<size_t>(columns_) * rowsPerGroup_ * groups_;
      // The cell array grows with the rows but isn't cut when they become fewer, so texts already
      // set survive a smaller rectangle.
      if (cells_.size() < need) cells_.resize(need);
      height = std::max(height, rowsPerGroup_ * row->size);
    }
  } else if (rowLines_.GetSize() > 1) {
    // Keeps the height that was asked for, as the variable is replaced by the height of the
    // tallest group below.
    const int given = height;
    int tallest = 0;
    for (int g = 0; g < groups_; ++g) {
      int sum = 0;
      for (int p = 0; p < rowsPerGroup_; ++p) {
        const int index = g * rowsPerGroup_ + p;
        if (index >= rowLines_.GetSize()) break;
        GridLineInfo* row = rowLines_.GetAt(index);
        if (row->flags & LineFlag::Proportional) {
          const int share = width * row->Percentage() / 100;
          if (share > row->minimum) row->size = share;
        } else if (row->flags & LineFlag::EqualShare) {
          row->size = std::max<int>(row->minimum, rowsPerGroup_ > 0 ? height / rowsPerGroup_ : height);
        }
        // Flexible rows take no part in the height, here as in the fitting loop below and in
        // NaturalHeight.
        if (!(row->flags & LineFlag::Flexible)) sum += row->size;
      }
      tallest = std::max(tallest, sum);
    }
    height = tallest;
    // Stands for no dropped rows; a layout that fits must clear the count left by an earlier,
    // smaller one.
    fitRows_ = -1;
    if (dropUnfit_ && tallest > given) {
      // the positions whose rows end within the rectangle in every group
      int fit = 0, reach = 0;
      for (int p = 0; p < rowsPerGroup_; ++p) {
        int bottom = 0;
        for (int g = 0; g < groups_; ++g) {
          int sum = 0;
          for (int q = 0; q <= p && g * rowsPerGroup_ + q < rowLines_.GetSize(); ++q) {
            const GridLineInfo* row = rowLines_.GetAt(g * rowsPerGroup_ + q);
            if (!(row->flags & LineFlag::Flexible)) sum += row->size;
          }
          bottom = std::max(bottom, sum);
        }
        // A position is kept if it fits in all groups, so label and value rows end at the same
        // position side by side. With six rows of 20 and a height of 110, five are kept and the
        // table ends at 100.
        if (bottom > given) break;
        fit = p + 1;
        reach = bottom;
      }
      fitRows_ = fit;
      height = reach;
    }
  }
  // Adds up the fixed column widths; one flexible column takes what is left. With a width of 200
  // and fixed columns of 60 and 50 it gets 90, but not less than its minimum.
  int sum = 0;
  GridLineInfo* flexible = nullptr;
  for (int c = 0; c < columnLines_.GetSize(); ++c) {
    GridLineInfo* column = columnLines_.GetAt(c);
    if (column->flags & LineFlag::Proportional) {
      const int share = width * column->Percentage() / 100;
      if (share > column->minimum) column->size = share;
    } else if (column->flags & LineFlag::EqualShare) {
      const int share = columns_ > 0 ? width / columns_ : width;
      if (share > column->minimum) column->size = share;
    }
    if (column->flags & LineFlag::Flexible) {
      // Of several flexible columns the last one stretches; the one found before it counts with
      // the size it already has.
      if (flexible) sum += flexible->size;
      flexible = column;
    } else {
      sum += column->size;
    }
  }
  if (flexible) {
    flexible->size = std::max<int>(flexible->minimum, width - sum);
    width = sum + flexible->size;
  } else if (columnLines_.GetSize() > 0) {
    // Without a flexible column the table becomes as wide as its columns, whatever width was
    // given.
    width = sum;
  }
  // back to the outer size
  int outerWidth = width;
  // Undoes the steps of InnerArea: label column first, then the gap and the groups, then the
  // borders.
  if (IsStyle(TableStyle::LabelColumn)) outerWidth += labelWidth_ + horizontalInset_;
  outerWidth = (outerWidth + horizontalInset_) * std::max(1, groups_);
  if (IsStyle(TableStyle::BorderLeft)) outerWidth += horizontalInset_;
  if (IsStyle(TableStyle::BorderRight)) outerWidth += horizontalInset_;
  int outerHeight = height;
  if (IsStyle(TableStyle::Header)) outerHeight += verticalInset_ + headerHeight_;
  if (IsStyle(TableStyle::BorderTop)) outerHeight += verticalInset_;
  if (IsStyle(TableStyle::BorderBottom)) outerHeight += verticalInset_;
  RECT result{rect.left, rect.top, rect.left + outerWidth, rect.top + outerHeight};
  // a table without lines keeps the rectangle it was given
  if (columnLines_.GetSize() == 0) result = rect;
  return CQVDrawObj::SetRect(result, view);
}

// Estimates the height from the bare text height of the rows, without header or borders; 20 pixels
// a row serve while there is no view to measure with.
RECT CDrawRTable::GetFitRect(const RECT& rect) {
  RECT fit = rect;
  int height = 20;
  if (GetView()) {
    TableDC dc(GetView(), font_);
    TEXTMETRIC metric{};
    dc->GetTextMetrics(&metric);
    height = metric.tmHeight;
  }
  fit.bottom = fit.top + rowsPerGroup_ * height;
  return fit;
}

// Adds up what the rows need, independent of the rectangle they were last spread over, and takes
// the tallest group, then header and borders as SetRect counts them.
int CDrawRTable::NaturalHeight() const {
  int height = 0;
  if (rowLines_.GetSize() > 1) {
    for (int g = 0; g < groups_; ++g) {
      int sum = 0;
      for (int p = 0; p < rowsPerGroup_ && g * rowsPerGroup_ + p < rowLines_.GetSize(); ++p) {
        const GridLineInfo* row = rowLines_.GetAt(g * rowsPerGroup_ + p);
        if (row->flags & LineFlag::Flexible) continue;
        // an equal-share row's own height is its least one, the font's
        // character height: a taller rectangle only spreads it
        sum += (row->flags & LineFlag::EqualShare) && row->minimum > 0 ? row->minimum : row->size;
      }
      height = std::max(height, sum);
    }
  } else {
    height = std::max(1, rowsPerGroup_) * rowLines_.GetAt(0)->size;
  }
  if (IsStyle(TableStyle::Header)) height += verticalInset_ + headerHeight_;
  if (IsStyle(TableStyle::BorderTop)) height += verticalInset_;
  if (IsStyle(TableStyle::BorderBottom)) height += verticalInset_;
  return height;
}

// Checks against the cell array, not against what is visible: a row that is scrolled away or
// dropped for lack of room is still valid and can be written.
bool CDrawRTable::IsValidCell(int column, int row) const {
  if (column < 0 || column >= columns_ || row < 0) return false;
  return static_cast<size_t>(column + row * columns_) < cells_.size();
}

// The visible window covers the rows of all groups, so with 5 rows in 2 groups and a first row of
// 3 it holds rows 3 to 12.
bool CDrawRTable::IsRowShown(int row) const { return row >= firstRow_ && row < firstRow_ + rowsPerGroup_ * groups_; }

// Returns -1 for a cell that doesn't exist, 0 when the text was stored but has no place on screen,
// and 1 when its rectangle was set for redrawing. It doesn't raise filledRows_, without which Draw
// leaves the row out. Null is stored as an empty text.
int CDrawRTable::SetCellText(int column, int row, const char* text, CDC*) {
  if (!IsValidCell(column, row)) return -1;
  cells_[static_cast<size_t>(column + row * columns_)] = text ? text : "";
  RECT cell{};
  if (GetCellRect(column, row, cell)) {
    redrawRect_ = cell;
    return 1;
  }
  return 0;
}

// Leaves out as it was when the cell doesn't exist, so the caller should start with a known text.
void CDrawRTable::GetCellText(int column, int row, CString& out) const {
  if (IsValidCell(column, row)) out = cells_[static_cast<size_t>(column + row * columns_)];
}

void CDrawRTable::GetCellText(int index, CString& out) const {
  if (index >= 0 && static_cast<size_t>(index) < cells_.size()) out = cells_[static_cast<size_t>(index)];
}

int CDrawRTable::RowHeightAt(int group, int position) const {
  // With a single definition all rows share its height; otherwise the definition belongs to a
  // screen position and doesn't scroll along with the cells.
  if (rowLines_.GetSize() <= 1) return rowLines_.GetAt(0)->size;
  return rowLines_.GetAt(group * rowsPerGroup_ + position)->size;
}

// Finds a cell from its place in the visible window: with 5 rows per group and no scrolling, row 7
// is group 1, position 2. Hidden and dropped rows give 0 and an empty rectangle.
int CDrawRTable::GetCellRect(int column, int row, RECT& out) const {
  out = RECT{};
  if (column < 0 || column >= columns_ || !IsRowShown(row) || rowsPerGroup_ <= 0) return 0;
  const int shown = row - firstRow_;
  const int group = shown / rowsPerGroup_, position = shown % rowsPerGroup_;
  if (position >= GetFitRows()) return 0;
  RECT outer = rect_;
  if (IsStyle(TableStyle::BorderLeft)) outer.left += horizontalInset_;
  if (IsStyle(TableStyle::BorderRight)) outer.right -= horizontalInset_;
  // The same division as in DrawFrame, taken after the side borders; if they differed, cells would
  // drift away from labels and separators in the later groups.
  const int pitch = (outer.right - outer.left) / std::max(1, groups_);
  const RECT inner = InnerArea(rect_);
  int x = inner.left + pitch * group;
  for (int c = 0; c < column; ++c) x += columnLines_.GetAt(c)->size;
  int y = inner.top;
  for (int p = 0; p < position; ++p) y += RowHeightAt(group, p);
  out = RECT{x, y, x + columnLines_.GetAt(column)->size, y + RowHeightAt(group, position)};
  return 1;
}

int CDrawRTable::GetCellRectByIndex(int index, RECT& out) const {
  out = RECT{};
  if (index < 0 || static_cast<size_t>(index) >= cells_.size() || columns_ <= 0) return 0;
  return GetCellRect(index % columns_, index / columns_, out);
}

void CDrawRTable::AddRows(int rows) {
  if (rows > 0 && columns_ > 0) cells_.resize(cells_.size() + static_cast<size_t>(rows) * columns_);
}

void CDrawRTable::SetScrollPos(CQVView* view, int column, int row) {
  firstColumn_ = std::max(0, std::min(column, columns_));
  firstRow_ = std::max(0, std::min(row, filledRows_));
  RedrawAll(view);
}

// Decides which definition styles a cell: the one of its row in tables with a label column, the
// one of its column otherwise. The flags, alignment and value colour all come from here.
GridLineInfo* CDrawRTable::LineOf(int index) const {
  if (IsStyle(TableStyle::LabelColumn)) {
    const int row = columns_ > 0 ? index / columns_ : 0;
    return rowLines_.GetAt(row < rowLines_.GetSize() ? row : 0);
  }
  return columnLines_.GetAt(columns_ > 0 ? index % columns_ : 0);
}

// Narrows a cell's rectangle to its text, using the dc's current font, so that font must be
// selected beforehand. It also writes the placeholder into an empty cell, so the stored text can
// change by measuring alone.
void CDrawRTable::GetTextRect(RECT& rect, int index, CDC* dc) {
  if (index < 0 || static_cast<size_t>(index) >= cells_.size()) return;
  CString& text = cells_[static_cast<size_t>(index)];
  if (text.IsEmpty()) text = GetEmptyValueText();
  const GridLineInfo* line = LineOf(index);
  CString measured = text;
  // The leading mark isn't drawn in lines without a sign, so it is left out of the width too.
  if (!(line->flags & LineFlag::Signed) && !measured.IsEmpty()) measured = measured.Mid(1);
  const CSize extent = dc ? dc->GetTextExtent(measured) : CSize(measured.GetLength() * 8, 16);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // The left edge moves to where the text begins: a text of 40 in a cell ending at 100 takes 60 to
  // 100, or 50 to 90 when an arrow follows it.
  if (line->alignment == LineAlign::Right) {
    rect.left = rect.right - extent.cx;
    if (line->flags & LineFlag::GlyphAfter) {
      rect.left -= TableGlyphWidth;
      rect.right -= TableGlyphWidth;
    }
  } else if (line->alignment == LineAlign::Centre) {
    rect.left += (width - extent.cx) / 2;
    rect.right -= (width - extent.cx) / 2;
  }
  rect.top += (height - extent.cy) / 2;
  rect.bottom -= (height - extent.cy) / 2;
  // Moves the text down by one pixel without changing its height.
  rect.top += 1;
  rect.bottom += 1;
}

// Takes over the instruments and clears the cell texts, even when the code is the same as before.
// The records must not lie in the table's own stocks_, since assign may not read from the vector
// it replaces. A count below 1 is taken as 1, so one record has to be there.
void CDrawRTable::SetStocks(const StockUserInfo* records, int count, CQVView* view) {
  if (!records) return;
  if (count < 1) count = 1;
  // A new code makes the kept real-time data worthless, as it would mix two instruments. The
  // serial noted here is the starting point from which TakesFormAnswer judges later answers; the
  // same code keeps both.
  if (stocks_.empty() || memcmp(&stocks_[0].codeInfo, &records->codeInfo, sizeof records->codeInfo) != 0) {
    realTimeRecord_.clear();
    realTimeExtra_.clear();
    instrumentSerial_ = AdvanceRequestSerial(0) & 0xFF;
  }
  stocks_.assign(records, records + count);
  std::fill(cells_.begin(), cells_.end(), CString());
  const size_t need = static_cast<size_t>(columns_) * rowsPerGroup_ * groups_;
  if (cells_.size() < need) cells_.resize(need);
  // Names are written right away where there is a header and the first column has the name colour;
  // other tables stay blank until their quotes arrive.
  const GridLineInfo* first = columnLines_.GetAt(0);
  if (columnLines_.GetSize() > 0 && first->valueColour &&
      first->valueColour == TableColourItem(TableColour::NameText) && IsStyle(TableStyle::Header)) {
    const int shown = std::min(count, rowsPerGroup_ * groups_);
    for (int i = 0; i < shown; ++i) SetCellText(0, i, FixedText(stocks_[static_cast<size_t>(i)].name, 16), nullptr);
    filledRows_ = shown;
  }
  firstRow_ = firstColumn_ = 0;
  RedrawAll(view);
}

// Either part may be null, and then the one kept earlier stays. The copies are the base over which
// the trend answers are laid.
void CDrawRTable::KeepRealTimeRecord(const uint8_t* record, int size, const uint8_t* extra) {
  if (record && size > 0) realTimeRecord_.assign(record, record + size);
  if (extra) realTimeExtra_.assign(extra, extra + ExtraBlockSize);
}

// Builds a full extra block from a trend answer: the kept block, or zeros, with the outer and
// inner volumes at bytes 8 to 15 replaced. Hong Kong and forex instruments keep their earlier
// sides. It returns false, with out untouched, when the answer is too short or there is no
// instrument.
bool CDrawRTable::TrendAnswerExtra(const uint8_t* answer, int length, int at, uint8_t* out) const {
  constexpr int SidesAt = 8, SidesBytes = 8;  // the outer and the inner volume
  const StockUserInfo* stock = stocks_.empty() ? nullptr : &stocks_[0];
  if (!answer || !out || !stock || at < 0 || length < at + ExtraBlockSize) return false;
  memset(out, 0, ExtraBlockSize);
  if (!realTimeExtra_.empty()) memcpy(out, realTimeExtra_.data(), ExtraBlockSize);
  const uint16_t market = GetMarketClass(stock->codeInfo.type);
  if (market != MarketClass::HongKong && market != MarketClass::Forex)
    memcpy(out + SidesAt, answer + at + SidesAt, SidesBytes);
  return true;
}

// Lays the part of the quote that a trend answer brings over the kept record. From byte 4 on, 16
// bytes are replaced, or 20 for forex, so bytes 4 to 19 are new while the open at 0 and the rest
// stay as last received.
bool CDrawRTable::TrendAnswerRecord(const uint8_t* answer, int length, int at, uint8_t* out, int size) const {
  constexpr int QuoteFieldsFrom = 4;  // the high: what the quote shares with the real-time record
  const StockUserInfo* stock = stocks_.empty() ? nullptr : &stocks_[0];
  if (!answer || !out || !stock || at < 0 || size <= QuoteFieldsFrom) return false;
  const int shared =
      std::min(GetMarketClass(stock->codeInfo.type) == MarketClass::Forex ? 20 : 16, size - QuoteFieldsFrom);
  // Tested before out is cleared, so a short answer leaves the caller's buffer as it was.
  if (length < at + QuoteFieldsFrom + shared) return false;
  memset(out, 0, static_cast<size_t>(size));
  if (!realTimeRecord_.empty())
    memcpy(out, realTimeRecord_.data(), std::min(realTimeRecord_.size(), static_cast<size_t>(size)));
  memcpy(out + QuoteFieldsFrom, answer + at + QuoteFieldsFrom, static_cast<size_t>(shared));
  return true;
}

int CDrawRTable::IsMyCode(const CodeInfo* code) {
  StockUserInfo* stock = GetStock();
  return stock && code && IsSameCode(&stock->codeInfo, code) ? 1 : 0;
}

// Builds the 28-byte real-time request for the first instrument, whose code stands both in the
// head and in the single entry at byte 20. The caller takes over the buffer and must free it with
// delete[]. Without an instrument it returns null with a length of 0.
void* CDrawRTable::MakeAskData(void* stockOut, int serial, int, int16_t* length, int, int, int) {
  if (length) *length = 0;
  StockUserInfo* stock = GetStock();
  if (!stock) return nullptr;
  if (stockOut) *static_cast<StockUserInfo**>(stockOut) = stock;
  auto* request = new uint8_t[28]();
  const uint16_t type = answertype::RealTime;
  memcpy(request, &type, 2);
  request[2] = static_cast<uint8_t>(serial);
  const uint32_t key = GetRequestKey();
  memcpy(request + 4, &key, 4);
  memcpy(request + 8, &stock->codeInfo, 8);
  const int16_t size = 1;
  memcpy(request + 16, &size, 2);
  memcpy(request + 20, &stock->codeInfo, 8);
  if (length) *length = 28;
  // The request carries one byte of the serial, so that byte alone is kept for matching the
  // answer.
  askSerial_ = serial & 0xFF;
  return request;
}

// ---- input

int CDrawRTable::OnKey(UINT key, UINT, UINT, CQVView* view) {
  if (cells_.empty() || filledRows_ <= 0 || anchorRow_ < 0 || anchorColumn_ < 0) return 0;
  int row = anchorRow_;
  switch (key) {
    case VK_LEFT:
      if (groups_ < 2 || row - rowsPerGroup_ < 0) return 0;
      // The neighbour to the left lies a whole group of rows away: with 5 rows per group, row 7
      // stands beside row 2.
      row -= rowsPerGroup_;
      break;
    case VK_UP:
      if (row - 1 < 0) return 0;
      --row;
      break;
    case VK_RIGHT:
      if (groups_ < 2) return 0;
      row += rowsPerGroup_;
      if (row > filledRows_) row %= std::max(1, rowsPerGroup_);
      break;
    case VK_DOWN: {
      // only while rows are hidden below
      if (IsRowShown(filledRows_) || row + 1 >= filledRows_) return 0;
      ++row;
      break;
    }
    default:
      return 0;
  }
  anchorRow_ = row;
  SetScrollPos(view, anchorColumn_, row);
  return 1;
}

// Turns the wheel into up and down keys, one for every full 120 of delta. Inside the table the
// message counts as used even if no row moved.
int CDrawRTable::OnWheel(UINT flags, short delta, int x, int y, CQVView* view) {
  const POINT point{x, y};
  if (!::PtInRect(&rect_, point)) return 0;
  const int notches = delta / 120;
  for (int i = 0; i < std::abs(notches); ++i) OnKey(notches > 0 ? VK_UP : VK_DOWN, 1, flags, view);
  return 1;
}

// Returns the index of the value under the point, or -1. The text's own rectangle is tested, not
// the cell's, so blank space beside a number doesn't react, and neither do lines without the value
// flag.
int CDrawRTable::HitTestValue(int x, int y, CQVView* view, CString* text) {
  if (!font_ || filledRows_ <= 0 || !IsValidCell(firstColumn_, firstRow_)) return -1;
  TableDC dc(view, font_);
  const POINT point{x, y};
  for (int index = firstColumn_ + firstRow_ * columns_; static_cast<size_t>(index) < cells_.size(); ++index) {
    const int row = index / columns_;
    if (row >= filledRows_ || !IsRowShown(row)) break;
    RECT rect{};
    if (!GetCellRectByIndex(index, rect)) continue;
    GetTextRect(rect, index, dc.get());
    if (::PtInRect(&rect, point) && (LineOf(index)->flags & LineFlag::Value)) {
      if (text) *text = cells_[static_cast<size_t>(index)];
      return index;
    }
  }
  return -1;
}

int CDrawRTable::OnMouseMove(UINT, int x, int y, CQVView* view) {
  if (InHistoryMode()) return 0;
  const int hit = HitTestValue(x, y, view, nullptr);
  if (hit < 0) {
    // Redraws once when the pointer leaves a value, to take the highlight away; without a
    // highlighted cell nothing is redrawn.
    if (hoverCell_ >= 0) RedrawAll(view);
    hoverCell_ = -1;
    return 0;
  }
  hoverCell_ = hit;
  RedrawAll(view);
  ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
  return 1;
}

// Keeps the clicked point, and OnLButtonDblClk reads it back for kinds 2 to 5, whose own
// coordinates it doesn't use.
int CDrawRTable::OnContextClick(UINT, int x, int y, CQVView* view) {
  if (InHistoryMode() || HitTestValue(x, y, view, nullptr) < 0) return 0;
  anchorColumn_ = x;
  anchorRow_ = y;
  return 1;
}

// Sends the price under the point, with the instrument, to the frame. Kinds 2 to 5 come with the
// point kept by OnContextClick and are mapped to 0, 1, 4 and 5; other kinds use their own point
// and also send 5.
int CDrawRTable::OnLButtonDblClk(UINT kind, int x, int y, CQVView* view) {
  if (InHistoryMode()) return 0;
  CQVBaseMainFrame* frame = FrameOf(view);
  if (!frame) return 0;
  if (kind >= 2 && kind <= 5) {
    x = anchorColumn_;
    y = anchorRow_;
  }
  CString text;
  if (HitTestValue(x, y, view, &text) < 0) return 0;
  TablePickRecord pick{};
  pick.kind = kind == 2 ? 0 : kind == 3 ? 1 : kind == 4 ? 4 : 5;
  if (StockUserInfo* stock = GetStock()) StockToBytes(*stock, pick.stock);
  // the number begins after the colour mark
  const char* number = text;
  while (*number && !(*number >= '0' && *number <= '9') && *number != '.' && *number != '-') ++number;
  // A minus in front may be just the mark for a falling price, so the sign is dropped: both
  // \"+12.34\" and \"-12.34\" give 12.34.
  pick.price = static_cast<float>(std::abs(atof(number)));
  frame->OnFrameCommand(PricePickCommand, &pick);
  return 1;
}

HCURSOR CDrawRTable::GetCursor() {
  HCURSOR cursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(TableCursorResource));
  return cursor ? cursor : ::LoadCursor(nullptr, IDC_ARROW);
}

// ---- drawing

namespace {
// Maps the mark at the head of a cell's text to a colour; a blank or unknown mark gets the level
// colour.
COLORREF TableMarkColour(char mark) {
  switch (mark) {
    case '+':
      return TableColourOf(TableColourItem(TableColour::Up), RGB(255, 0, 0));
    case '-':
      return TableColourOf(TableColourItem(TableColour::Down), RGB(0, 230, 0));
    case '^':
      return TableColourOf(TableColourItem(TableColour::CaretMark), RGB(196, 196, 0));
    case '`':
      return TableColourOf(TableColourItem(TableColour::GraveMark), RGB(196, 196, 0));
    case '~':
      return TableColourOf(TableColourItem(TableColour::TildeMark), RGB(196, 196, 0));
    default:
      return TableColourOf(TableColourItem(TableColour::Level), RGB(255, 255, 255));
  }
}

// Bars take the device context's current brush.
void TableFillBar(CDC* dc, const RECT& bar) {
  ::PatBlt(dc->m_hDC, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, PATCOPY);
}

void TableLine(CDC* dc, int x1, int y1, int x2, int y2) {
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
}

// The up (1), down (0) or flat (0x40001) glyph of the chart settings.
void TableGlyph(CDC* dc, const RECT& box, COLORREF colour, uint32_t kind) {
  GetPublicData()->DrawArrowGlyph(dc, box, colour, kind);
}
}  // namespace

// Draws from the outside in: background, borders, titles with column separators, then labels with
// row separators. The area shrinks after each border in the same way as in GetCellRect, which
// keeps the grid under the values.
void CDrawRTable::DrawFrame(CDC* dc, const RECT&) {
  RECT area = rect_;
  if (IsStyle(TableStyle::Fill)) {
    CBrush back(TableColourOf(TableColourItem(TableColour::Background), RGB(0, 0, 0)));
    dc->FillRect(&area, &back);
  }
  if (IsStyle(TableStyle::Borders)) {
    CPen sides(penStyle_ == 6 ? PS_SOLID : penStyle_, std::max(1, horizontalInset_),
               TableColourOf(leftRightColour_, RGB(128, 0, 0)));
    CPen* old = dc->SelectObject(&sides);
    if (IsStyle(TableStyle::BorderLeft)) {
      TableLine(dc, area.left, area.top, area.left, area.bottom);
      area.left += horizontalInset_;
    }
    if (IsStyle(TableStyle::BorderRight)) {
      TableLine(dc, area.right - 1, area.top, area.right - 1, area.bottom);
      area.right -= horizontalInset_;
    }
    CPen ends(penStyle_ == 6 ? PS_SOLID : penStyle_, std::max(1, verticalInset_),
              TableColourOf(topBottomColour_, RGB(128, 0, 0)));
    dc->SelectObject(&ends);
    if (IsStyle(TableStyle::BorderTop)) {
      // LineTo leaves out its end point, so right + 1 carries the line through the pixel at right
      // and up to a one-pixel right border, which has already narrowed the area.
      TableLine(dc, area.left, area.top, area.right + 1, area.top);
      area.top += verticalInset_;
    }
    if (IsStyle(TableStyle::BorderBottom)) {
      TableLine(dc, area.left, area.bottom - 1, area.right + 1, area.bottom - 1);
      area.bottom -= verticalInset_;
    }
    // Both pens are still in scope here; the old one must be selected again before they are
    // destroyed.
    dc->SelectObject(old);
  }
  const int pitch = (area.right - area.left) / std::max(1, groups_);
  const int labelShift = IsStyle(TableStyle::LabelColumn) ? labelWidth_ + horizontalInset_ : 0;
  // titles and column separators
  for (int g = 0; g < groups_; ++g) {
    const int groupLeft = area.left + pitch * g;
    if (g > 0 && IsStyle(TableStyle::GroupBar)) {
      RECT bar{groupLeft - horizontalInset_, area.top, groupLeft, area.bottom};
      TableFillBar(dc, bar);
    }
    int x = groupLeft + labelShift;
    for (int c = 0; c < columns_; ++c) {
      const GridLineInfo* column = columnLines_.GetAt(c);
      RECT title{x, area.top, x + column->size, area.top + headerHeight_};
      if (headerHeight_ > 0) {
        if (column->labelColour) dc->SetTextColor(column->labelColour->GetColor());
        const UINT align = column->alignment == LineAlign::Right    ? DT_RIGHT
                           : column->alignment == LineAlign::Centre ? DT_CENTER
                                                                    : DT_LEFT;
        dc->DrawText(column->text, -1, &title, align | DT_SINGLELINE | DT_VCENTER);
      }
      x += column->size;
      // Style 5 is the Windows null pen and means no separator. The last column has none either,
      // as nothing follows it in the group.
      if (c + 1 < columns_ && column->penStyle != 5) {
        CPen pen(PS_SOLID, std::max(1, column->penWidth), TableColourOf(column->columnSeparator, RGB(0, 0, 0)));
        CPen* old = dc->SelectObject(&pen);
        TableLine(dc, x, area.top, x, area.bottom);
        dc->SelectObject(old);
      }
    }
  }
  RECT cellsArea = area;
  if (IsStyle(TableStyle::Header)) {
    if (IsStyle(TableStyle::Bars)) {
      RECT bar{area.left, area.top + headerHeight_, area.right, area.top + headerHeight_ + verticalInset_};
      TableFillBar(dc, bar);
    }
    cellsArea.top += headerHeight_ + verticalInset_;
  }
  // row labels and row separators
  for (int g = 0; g < groups_; ++g) {
    const int groupLeft = cellsArea.left + pitch * g;
    if (IsStyle(TableStyle::LabelColumn) && IsStyle(TableStyle::Bars)) {
      RECT bar{groupLeft + labelWidth_, cellsArea.top, groupLeft + labelShift, cellsArea.bottom};
      TableFillBar(dc, bar);
    }
    int y = cellsArea.top;
    for (int p = 0; p < GetFitRows(); ++p) {
      const int row = firstRow_ + g * rowsPerGroup_ + p;
      if (row >= filledRows_) break;
      // Labels belong to screen positions, so the definition is looked up without firstRow_, while
      // the test above uses the scrolled row.
      const int definition = rowLines_.GetSize() > 1 ? g * rowsPerGroup_ + p : 0;
      const GridLineInfo* line = rowLines_.GetAt(definition);
      const int height = line->size;
      if (line->text[0]) {
        if (line->labelColour) dc->SetTextColor(line->labelColour->GetColor());
        const CSize extent = dc->GetTextExtent(line->text);
        RECT label{groupLeft + 2, y, groupLeft + 2 + extent.cx, y + height};
        dc->DrawText(line->text, -1, &label, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
      }
      if (p + 1 < rowsPerGroup_ && line->penStyle != 5) {
        CPen pen(PS_SOLID, std::max(1, line->penWidth), TableColourOf(line->rowSeparator, RGB(0, 0, 0)));
        CPen* old = dc->SelectObject(&pen);
        TableLine(dc, groupLeft, y + height - 2, groupLeft + pitch + 4, y + height - 2);
        dc->SelectObject(old);
      }
      y += height;
    }
  }
}

// Paints the frame first and the values over it, with transparent text so that the background and
// the highlight show through. The context's font, mode and text colour are put back at the end,
// since the caller goes on using it.
void CDrawRTable::Draw(CDC* dc, const RECT& clip) {
  if (!dc) return;
  CFont* oldFont = font_ && font_->font ? dc->SelectObject(font_->font) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->GetTextColor();
  DrawFrame(dc, clip);
  if (filledRows_ > 0 && IsValidCell(firstColumn_, firstRow_)) {
    dc->SetTextColor(RGB(0, 0, 0));
    const CString empty = GetEmptyValueText();
    for (int index = firstColumn_ + firstRow_ * columns_; static_cast<size_t>(index) < cells_.size(); ++index) {
      const int row = index / columns_;
      if (row >= filledRows_ || !IsRowShown(row)) break;
      RECT rect{};
      if (!GetCellRectByIndex(index, rect)) continue;
      RECT meet{};
      if (!::IntersectRect(&meet, &rect, &clip) || rect.top > clip.bottom) continue;
      const GridLineInfo* line = LineOf(index);
      // Lines without the value flag show no cell text; HitTestValue skips them as well.
      if (!(line->flags & LineFlag::Value)) continue;
      CString text = cells_[static_cast<size_t>(index)];
      if (text.IsEmpty()) text = empty;
      const char mark = text[0];
      const COLORREF colour = line->valueColour ? line->valueColour->GetColor() : TableMarkColour(mark);
      // Keeps the full cell, because GetTextRect narrows the rectangle and the highlight is
      // measured from the cell's right edge.
      const RECT cell = rect;
      GetTextRect(rect, index, dc);
      if ((line->flags & LineFlag::GlyphBefore) && text != empty) {
        const int middle = (rect.top + rect.bottom) / 2;
        RECT box{rect.left - TableGlyphWidth, middle - 5, rect.left, middle + 5};
        TableGlyph(dc, box, colour, mark == '-' ? 0 : 1);
      }
      // In signed lines a minus is part of the number and stays, while a plus is just a mark:
      // \"-1.20\" is drawn whole and \"+1.20\" as \"1.20\". Unsigned lines lose the first
      // character in both cases.
      if (!((line->flags & LineFlag::Signed) && mark != '+')) text = text.Mid(1);
      if (index == hoverCell_) {
        const CSize extent = dc->GetTextExtent(text);
        RECT hover{cell.right - extent.cx - 1, cell.top + 2, cell.right + 1, cell.bottom + 1};
        CBrush blue(RGB(0, 0, 255));
        dc->FillRect(&hover, &blue);
      }
      if (index == 3 || index == 4) {
        if (line->alignment == LineAlign::Right) rect.left -= TableGlyphWidth;
        if (text == empty) text = "0";
      }
      dc->SetTextColor(colour);
      const UINT align = line->alignment == LineAlign::Right    ? DT_RIGHT
                         : line->alignment == LineAlign::Centre ? DT_CENTER
                                                                : DT_LEFT;
      dc->DrawText(text, -1, &rect, align | DT_SINGLELINE);
      if ((line->flags & LineFlag::GlyphAfter) && !text.IsEmpty() && cells_[static_cast<size_t>(index)][0] != ' ') {
        // The mark is read from the stored cell again, as the local text may have lost it above.
        // The arrow goes into the space GetTextRect kept to the right.
        const char own = cells_[static_cast<size_t>(index)][0];
        RECT box{rect.right + 2, rect.top + 2, rect.right + 12, own == '-' ? rect.top + 12 : rect.bottom - 1};
        if (own == '+') TableGlyph(dc, box, TableMarkColour('+'), 1);
        else if (own == '-') TableGlyph(dc, box, TableMarkColour('-'), 0);
        else TableGlyph(dc, box, TableMarkColour(' '), 0x40001);
      }
    }
  }
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
  if (oldFont) dc->SelectObject(oldFont);
}

// ---- answers and shared values

bool TakesAnswer(const CQVBase& object, const uint8_t* data, int askSerial) {
  if (IsCurrentAnswer(data)) return true;
  return object.IsOwnerOf(data) && (askSerial < 0 || IsAnswerOfSerial(data, askSerial));
}

bool CDrawRTable::TakesFormAnswer(const uint8_t* data) {
  if (TakesAnswer(*this, data, askSerial_)) return true;
  // the trend and tick answers come of the page's requests, not the form's
  // own, and bring only part of the quote, over the real-time record the
  // form took
  constexpr uint16_t TrendAnswerType = answertype::Trend, TickAnswerType = answertype::TickTrend;
  const int type = data ? data[0] | data[1] << 8 : 0;
  if (!data || instrumentSerial_ < 0 || realTimeRecord_.empty() ||
      (type != TrendAnswerType && type != TickAnswerType) || !IsAnswerForStock(data, GetStock()))
    return false;
  // the serial byte wraps: count both from the instrument's first serial
  const int since = (data[2] - instrumentSerial_) & 0xFF;  // the answer head's serial byte
  const int now = (AdvanceRequestSerial(0) - instrumentSerial_) & 0xFF;
  return since <= now;
}

// Accepts complete receive notices with at least 16 bytes of data. The outputs may be written even
// when it returns false, so use them only after true.
bool NotifiedAnswer(const void* notification, const uint8_t*& data, int& length) {
  const auto* note = static_cast<const quotepackets::CommNotifyData*>(notification);
  if (!note || note->kind != quotepackets::NotifyReceive || note->status != quotepackets::StatusComplete) return false;
  data = static_cast<const uint8_t*>(platform::Resolve(note->data));
  length = note->done;
  return data && length >= 16;
}

// Prints the form's shown rows to standard output when QUOTATION_TRACE is set, pairing the same
// position of two groups. The texts are GBK and are converted to UTF-8 for the console.
void TraceFormTexts(CDrawRTable& form) {
  if (!getenv("QUOTATION_TRACE")) return;
  const StockUserInfo* stock = form.GetStock();
  // the rows shown: those that fit the pane whole
  const int rows = form.GetFitRows(), perGroup = form.GetRowsPerGroup();
  const CGridLineArray& lines = form.RowLines();
  CString texts;
  for (int row = 0; row < rows; ++row) {
    if (row > 0) texts += "; ";
    for (int group = 0; group < 2; ++group) {
      const int at = group * perGroup + row;
      if (group > 0) texts += " | ";
      if (at < lines.GetSize()) texts += lines.GetAt(at)->text;
      texts += ' ';
      texts += form.CellText(0, at);
    }
  }
  printf("Quotation: the right panel's %s of %s shows %s\n", form.GetRuntimeClass()->m_lpszClassName,
         stock ? FixedText(stock->codeInfo.code, sizeof stock->codeInfo.code).GetString() : "nothing",
         platform::GbkToUtf8(static_cast<const char*>(texts)).c_str());
  fflush(stdout);
}

void NoteFormPageAnswer(CDrawRTable& form, int answerType) {
  CQVView* view = form.GetView();
  qshell::NotifyRightFormAnswer(view ? view->GetSafeHwnd() : nullptr, answerType);
}

void SetLatestAveragePrice(int32_t price) { g_latestAverage = price; }
int32_t GetLatestAveragePrice() { return g_latestAverage; }
void SetHistoryReferencePrice(int32_t price) { g_historyReference = price; }
int32_t GetHistoryReferencePrice() { return g_historyReference; }

// Reads the day from the first four bytes of the active trend pane's head; memcpy avoids relying
// on their alignment. It gives 0 when the active pane is of another kind.
int32_t TrendPaneDay(CQVView* view) {
  auto* pane = view ? dynamic_cast<CCutStockTrend*>(view->GetActivePane()) : nullptr;
  if (!pane) return 0;
  int32_t day = 0;
  memcpy(&day, pane->m_dayHead, sizeof day);
  return day;
}

bool TrendPaneShowsOtherDay(CQVView* view, int32_t day) {
  auto* pane = view ? dynamic_cast<CCutStockTrend*>(view->GetActivePane()) : nullptr;
  // Without a trend pane the answer is no; comparing the 0 from TrendPaneDay would report another
  // day instead.
  if (!pane) return false;
  return TrendPaneDay(view) != day;
}

// Names a trade by how the open interest moved against its volume. A volume of 10 with interest
// +10 is 双开 and with -10 is 双平; with +4 it is 多开 for an active buy and 空开 otherwise, and with -4
// it is 空平 or 多平. The two exact matches must be tested first, or they would fall into the partial
// cases.
const char* OpenCloseText(int volumeChange, int interestChange, int activeBuy) {
  if (volumeChange + interestChange == 0) return "双平";
  if (volumeChange == interestChange) return "双开";
  if (interestChange == 0) return activeBuy ? "空换" : "多换";
  if (interestChange < 0) return activeBuy ? "空平" : "多平";
  return activeBuy ? "多开" : "空开";
}

// Futures qualify as a whole; foreign and gold instruments depend on the bourse, and gold listed
// as spot is left out.
bool HasFuturesLayout(const CodeInfo& code) {
  const uint16_t market = GetMarketClass(code.type), bourse = GetMarketBourse(code.type);
  if (market == MarketClass::Futures) return true;
  if (market == MarketClass::Foreign) return bourse != Bourse::ForeignWhole;
  if (market == MarketClass::Gold) return !IsListedSpotCode(code) && bourse != Bourse::InternationalGold;
  return false;
}

namespace tabletext {
CString Long(long value, long reference, int divisor, int decimals, int flags) {
  // The formatted number must fit these 64 bytes. The buffer starts zeroed, and the returned
  // CString holds its own copy.
  char text[64] = {};
  FormatLongValue(value, reference, divisor, decimals, text, flags);
  return text;
}

CString Double(double value, double reference, int divisor, int decimals, int flags) {
  char text[64] = {};
  FormatDoubleValue(value, reference, divisor, decimals, text, flags);
  return text;
}
}  // namespace tabletext

// Scrolls the window itself, where OnKey goes by the anchor row. It returns 0 when the first row
// stays where it is, so the key can be used elsewhere.
int CDrawRTable::ScrollRowsByKey(UINT key, CQVView* view) {
  if (cells_.empty() || filledRows_ <= 0 || firstRow_ < 0) return 0;
  int row = firstRow_;
  switch (key) {
    case VK_UP:
      if (row > 0) --row;
      break;
    case VK_DOWN:
      if (row + 1 < filledRows_) ++row;
      break;
    case VK_LEFT:
      if (groups_ >= 2 && row - rowsPerGroup_ >= 0) row -= rowsPerGroup_;
      break;
    case VK_RIGHT:
      if (groups_ >= 2) {
        row += rowsPerGroup_;
        // Past the last filled row the step wraps to the same position in the first group: with 5
        // rows per group and 12 filled, row 8 goes to 13 and then to 3.
        if (row >= filledRows_ && rowsPerGroup_ > 0) row %= rowsPerGroup_;
      }
      break;
    default:
      return 0;
  }
  if (row == firstRow_) return 0;
  // The column goes back to 0, and a null view is replaced by the table's own.
  SetScrollPos(view ? view : GetView(), 0, row);
  RedrawAll(view ? view : GetView());
  return 1;
}
