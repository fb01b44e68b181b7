// How one cell looks inside its rectangle: the fixed cells with their sort
// marks, the ordinary cells with the sign colours of their texts, and the
// selection of rows.
#include <cmath>
#include <cstdlib>

#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/grid/GridLook.h"
#include "quotation/grid/QVGridCtrl.h"

namespace {
constexpr int kCellMargin = 1;
// Only the low 16 bits select the mode. DrawFixedCell reads the high 16 bits as an x position, so
// 0x01900002 means mode 2 with the clip edge at 400.
constexpr DWORD kModeMask = 0xFFFF;
constexpr DWORD kModeDragWindow = 3;
constexpr DWORD kModeClipped = 2;
// In DrawCellItem this mode leaves out the text, its box and its arrow, while the background and
// the focus frame are still painted.
constexpr DWORD kModeNoText = 5;
constexpr DWORD kHighlightOption = 0x4000000;
constexpr UINT kSortArrowInset = 12;

COLORREF Inverse(COLORREF color) { return RGB(255 - GetRValue(color), 255 - GetGValue(color), 255 - GetBValue(color)); }

// A colour reference may be null or may hold kNoColor, and both mean that the next colour in line
// applies.
bool HasOwnColor(const COLORREF* ref) { return ref && *ref != kNoColor; }

// Removes a leading sign character.
void StripSign(CString& text) {
  // Takes off one character at most, so "-1.5" becomes "1.5". Colour and arrow direction are read
  // from that sign, so callers must settle both before they call this.
  if (!text.IsEmpty() && (text[0] == '-' || text[0] == '+' || text[0] == ' ')) text = text.Mid(1);
}

constexpr int kGlyphHeight = 10;
constexpr uint32_t kSortGlyph = 3u << 16;

// The arrow beside a value: up, or down after a "-".
void DrawValueArrow(CDC* dc, int x, const CRect& cell, bool down, COLORREF color) {
  // Centres the glyph vertically: in a cell 20 high starting at 100 the arrow starts at 105.
  const int top = cell.top + (cell.Height() - kGlyphHeight) / 2;
  GetPublicData()->DrawArrowGlyph(dc, CRect(x, top, x + kGlyphHeight, top + kGlyphHeight), color, down ? 0 : 1);
}

// The painters turn an empty text into one blank before they ask, so the blank has to count as no
// value too.
bool HasArrow(const CString& text) {
  return !text.IsEmpty() && text != " " && text != GetGridLook().GetEmptyValueText();
}

bool IsHighlightId(int id) {
  switch (id) {
    case 10049:
    case 10050:
    case 10052:
    case 10057:
    case 10170:
    case 10175:
    case 10177:
    case 10178:
      return true;
    default:
      return false;
  }
}
}  // namespace

// Needs the text with its sign still on. Whatever starts with neither "+" nor "-", the empty text
// included, gets the level colour the caller passes.
COLORREF CQVGridCtrl::PrefixColor(const CString& text, COLORREF level) {
  GridLook& look = GetGridLook();
  if (text.IsEmpty()) return level;
  switch (text[0]) {
    case '+':
      return look.GetColor(GridColor::Rise);
    case '-':
      return look.GetColor(GridColor::Fall);
    default:
      return level;
  }
}

void CQVGridCtrl::FillCellBackground(CDC* dc, RECT rect, COLORREF color) { dc->FillSolidRect(&rect, color); }

// Returns 1 to keep the text from being drawn, which happens only in the InfoMine and Marker
// columns: for their headings and for cells without text. It looks at the item's own text, because
// the painter's copy has already had a blank put in for an empty one.
int CQVGridCtrl::SkipCellText(CDC*, int row, int, const RECT&, GridCellItem* item, ColumnItem* column) {
  if (!column) return 0;
  if (column->columnId != ColumnId::InfoMine && column->columnId != ColumnId::Marker) return 0;
  return row < m_nFixedRowCount || item->text.IsEmpty() ? 1 : 0;
}

// Settles the text colour first, then paints background, edges or lines, marks and finally the
// text, so that each layer lies over the one before. Returns 0 when drawing is off or the column
// or its item cannot be had, and 1 once the cell is painted.
int CQVGridCtrl::DrawFixedCell(CDC* dc, int row, int col, RECT rect, int erase, DWORD modeWord, ColumnItem* column,
                               DWORD* formatRef, CFont* font, CFont*) {
  if (!dc || !(m_dwGridStyle & GridStyle::DrawingOn)) return 0;
  const DWORD mode = modeWord & kModeMask;
  const int clipRight = static_cast<int>(modeWord >> 16);
  GridCellItem item;
  item.row = row;
  item.col = col;
  item.maskRef = MakeDefaultColorRef(CellMask::FixedPainting);
  if (!column) column = GetColumnItem(col);
  if (!column || !GetItemForDrawing(&item, column, formatRef)) return 0;
  GridLook& look = GetGridLook();
  const bool printing = IsPrinting() != FALSE;
  const bool fixedRow = row < m_nFixedRowCount;

  COLORREF textColor;
  if (fixedRow) textColor = look.GetColor(GridColor::FixedRowText);
  else if (col < m_nFixedColCount) {
    // the code of the marker column carries a blank after it
    CString code = item.text;
    // The blank has to go before the lookup, since the user block is asked for the bare code.
    code.TrimRight(' ');
    textColor =
        look.IsInUserBlock(code) ? look.GetColor(GridColor::FixedRowText) : look.GetColor(GridColor::FixedColumnText);
  } else textColor = look.GetColor(GridColor::OtherFixedText);

  CString text = item.text;
  // A text starting with "!" is shown as a blank. The item keeps the original, which the marker
  // step below tests to leave out its bitmap.
  if (text.IsEmpty() || text[0] == '!') {
    text = " ";
  } else if (text[0] == '+') {
    textColor = look.GetColor(GridColor::Rise);
  } else if (text[0] == '-') {
    textColor = look.GetColor(GridColor::Fall);
  }
  // Later assignments win: the column's own colour replaces the sign colour, a sorted heading
  // replaces both, and black for printing comes last.
  if ((column->Attributes() & ColumnAttr::RowColor) && HasOwnColor(column->textColorRef))
    textColor = *column->textColorRef;
  // Only a cell in the fixed rows can be the sorted heading. The test for a column of 0 or more
  // keeps a negative sort column from matching.
  const bool sortedHeading =
      fixedRow && (m_dwGridStyle & GridStyle::SortOnClick) && m_nSortColumn >= 0 && m_nSortColumn == col;
  const COLORREF sortBack =
      look.GetColor(m_bSortAscending ? GridColor::SortAscendingBack : GridColor::SortDescendingBack);
  // The heading is filled with sortBack further down, so its text takes the complement of that
  // colour to stand out from it.
  if (sortedHeading) textColor = Inverse(sortBack);
  if (printing) textColor = RGB(0, 0, 0);
  if (HasOwnColor(item.backColorRef)) erase = 1;

  CRect cell(rect);
  // This tests Selected, while DrawCellItem tests ShownSelected, so clearing ShownSelected alone
  // does not change how a fixed cell looks.
  if ((item.state & CellState::Selected) && !fixedRow && !printing) {
    FillCellBackground(dc, cell, GetTextBkColor());
    CRect wide(cell);
    // Grid lines are drawn on the pixel just past the cell's bottom and right. Where a direction
    // has no lines, the selection is widened by that pixel so that no gap shows between selected
    // cells.
    if (!(m_dwGridStyle & (GridStyle::LinesHorz | GridStyle::LinesBoth))) wide.bottom++;
    if (!(m_dwGridStyle & (GridStyle::LinesVert | GridStyle::LinesBoth))) wide.right++;
    FillCellBackground(dc, wide, look.GetColor(GridColor::SelectionBack));
    textColor = look.GetColor(GridColor::SelectionText);
  } else if (erase && !printing) {
    FillCellBackground(dc, cell, mode == kModeDragWindow ? RGB(255, 0, 0) : GetTextBkColor());
  }

  // The font the caller passes wins over the cell's own. The previous font is kept so that it can
  // be put back before returning.
  CFont* useFont = font ? font : GetCellFont(row, col);
  CFont* oldFont = useFont ? dc->SelectObject(useFont) : nullptr;

  // The cells of the focused row lose their raised edges, which sets that row apart. The fixed
  // rows always keep theirs under this style.
  if ((m_dwGridStyle & GridStyle::RaisedEdges) && !(row == m_FocusCell.row && row >= m_nFixedRowCount)) {
    CPen light(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen dark(PS_SOLID, 1, ::GetSysColor(COLOR_3DDKSHADOW));
    DrawGridLine(dc, &light, cell.left, cell.bottom, cell.left, cell.top);
    DrawGridLine(dc, &light, cell.left, cell.top, cell.right, cell.top);
    DrawGridLine(dc, &dark, cell.right, cell.top, cell.right, cell.bottom);
    DrawGridLine(dc, &dark, cell.left, cell.bottom, cell.right + 1, cell.bottom);
  }
  // Raised edges and 3D headings take the place of grid lines, and a cell being dragged gets none
  // either.
  const bool noLines = (m_dwGridStyle & (GridStyle::Heading3D | GridStyle::RaisedEdges | GridStyle::LinesNone)) ||
                       mode == kModeDragWindow;
  if (!noLines) {
    if (m_dwGridStyle & (GridStyle::LinesHorz | GridStyle::LinesBoth)) {
      const GridPenSetting setting = look.GetHorzPen();
      CPen pen(setting.style, setting.width, setting.color);
      DrawGridLine(dc, &pen, cell.left, cell.bottom, cell.right + 1, cell.bottom);
    }
    if (m_dwGridStyle & (GridStyle::LinesVert | GridStyle::LinesBoth)) {
      const GridPenSetting setting = look.GetVertPen();
      CPen pen(setting.style, setting.width, setting.color);
      DrawGridLine(dc, &pen, cell.right, cell.top, cell.right, cell.bottom + 1);
      DrawGridLine(dc, &pen, cell.left, cell.top, cell.left, cell.bottom + 1);
    }
  } else if (mode == kModeDragWindow) {
    // Reached only for the drag window, which has no lines; the cell is made one pixel narrower
    // before the text rectangle is taken from it.
    cell.right--;
  }

  dc->SetBkMode(TRANSPARENT);
  CRect textRect(cell);
  textRect.DeflateRect(kCellMargin, 0);
  const UINT format = item.formatRef ? *item.formatRef : kDefaultCellFormat;

  const DWORD attributes = column->Attributes();
  // The direction comes from the sign, so the arrow must be drawn before StripSign runs below.
  if ((attributes & ColumnAttr::StyleArrows) && !fixedRow && HasArrow(text)) {
    const int width = dc->GetTextExtent(column->columnId == ColumnId::Marker ? CString("B") : text).cx;
    DrawValueArrow(dc, textRect.right - width, cell, text[0] == '-', textColor);
  }
  // Tests item.text and not text, because a leading "!" has already been replaced by a blank in
  // the copy.
  if (column->columnId == ColumnId::Marker && !fixedRow && !(item.text.GetLength() && item.text[0] == '!')) {
    if (CBitmap* marker = GetCellIconImage()) {
      BITMAP info{};
      marker->GetBitmap(&info);
      CDC memory;
      if (memory.CreateCompatibleDC(dc)) {
        CBitmap* old = memory.SelectObject(marker);
        // the marks' black ground lets the cell's own show through: the
        // selection of a selected row, the grid's elsewhere
        dc->TransparentBlt(cell.left, cell.top + 3, info.bmWidth, info.bmHeight, &memory, 0, 0, info.bmWidth,
                           info.bmHeight, RGB(0, 0, 0));
        // The bitmap must leave the memory DC before that DC is destroyed, because a bitmap can be
        // selected into only one DC at a time.
        memory.SelectObject(old);
      }
    }
  }
  // This fill covers the background painted earlier, so it has to come before the sort arrow and
  // the heading text.
  if (sortedHeading && mode != kModeDragWindow) {
    FillCellBackground(dc, cell, sortBack);
    const int width = dc->GetTextExtent(text).cx;
    // The arrow is left out when it would crowd the heading: a text 30 wide needs a cell wider
    // than 50.
    if (width + 20 < cell.Width() && cell.Width() > 18) {
      const int inner = textRect.right - kSortArrowInset;
      int x = inner;
      // The low two bits of the format hold the horizontal alignment. The arrow follows the end of
      // a left or centred text: in a rectangle 100 wide a centred text of 40 ends at 70, and the
      // arrow starts there.
      if ((format & 3) == DT_LEFT) x = textRect.left + width;
      else if ((format & 3) == DT_CENTER) x = textRect.left + (textRect.Width() + width) / 2;
      const int top = cell.top + (cell.Height() - kGlyphHeight) / 2;
      GetPublicData()->DrawArrowGlyph(dc, CRect(x, top, x + kGlyphHeight, top + kGlyphHeight), textColor,
                                      kSortGlyph | (m_bSortAscending ? 1 : 0));
    }
  }

  // Colour and arrow have been taken from the sign by now, so it may go. With the arrow style
  // alone only a text of a single character loses it.
  if (((attributes & ColumnAttr::StyleUnderline) && !(attributes & ColumnAttr::StyleSigns)) ||
      (attributes & ColumnAttr::StyleAuto) || ((attributes & ColumnAttr::StyleArrows) && text.GetLength() < 2))
    StripSign(text);

  if (fixedRow) {
    // DrawText centres vertically only single lines, while headings may wrap. The wrapped height
    // is therefore measured first and the top moved down by half the rest: a text 24 high in a
    // cell of 40 starts 8 lower.
    CRect measure(textRect);
    const int height = dc->DrawText(text, &measure, DT_CALCRECT | DT_WORDBREAK | (format & 3));
    if (height < textRect.Height()) textRect.top += (textRect.Height() - height) / 2;
  }
  dc->SetTextColor(textColor);
  // A cell whose text rectangle reaches the clip edge loses its whole text instead of having it
  // cut. With the edge at 400, a rectangle ending at 400 is already left blank.
  const bool clipped = mode == kModeClipped && clipRight > 0 && textRect.right >= clipRight;
  // In the fixed rows the single-line flag is taken out and word breaking put in, to match the
  // height measured above.
  if (!SkipCellText(dc, row, col, textRect, &item, column) && !clipped)
    dc->DrawText(text, &textRect, fixedRow ? (format | DT_WORDBREAK) & ~DT_SINGLELINE : format);
  // The DC must not keep a font this cell chose, since the caller goes on using the DC.
  if (oldFont) dc->SelectObject(oldFont);
  return 1;
}

// Gathers the item and leaves the painting to DrawCellItem. A given cell supplies text, state and
// data directly; without one the item is fetched through the column.
int CQVGridCtrl::DrawCell(CDC* dc, int row, int col, RECT rect, CGridCell* cell, int erase, DWORD mode,
                          ColumnItem* column, DWORD* formatRef, CFont* font, CFont* underline) {
  if (!dc || !(m_dwGridStyle & GridStyle::DrawingOn)) return 0;
  GridCellItem item;
  item.row = row;
  item.col = col;
  item.maskRef = MakeDefaultColorRef(CellMask::OrdinaryPainting);
  if (!column) column = GetColumnItem(col);
  if (cell) {
    item.text = cell->text;
    item.state = cell->state;
    item.data = cell->data;
    // The caller's format comes first, then the data format of the column.
    item.formatRef = formatRef ? formatRef : (column ? column->GetDataFormatRef() : nullptr);
    // A stored cell brings no colours of its own, so DrawCellItem chooses between the column's
    // colour and the sign colour.
    item.textColorRef = NoColorRef();
    item.backColorRef = NoColorRef();
  } else if (!column || !GetItemForDrawing(&item, column, formatRef)) {
    return 0;
  }
  if (!column) return 0;
  return DrawCellItem(dc, &item, rect, erase, mode, column, font, underline);
}

// Needs a DC and an item, but does without a column, which then counts as automatic style with id
// 0. It changes only its own copy of the text, so the item can be painted again. DrawBarCell uses
// it for the text beside a bar.
int CQVGridCtrl::DrawCellItem(CDC* dc, GridCellItem* item, RECT rect, int erase, DWORD modeWord, ColumnItem* column,
                              CFont* font, CFont* underline) {
  GridLook& look = GetGridLook();
  const DWORD mode = modeWord & kModeMask;
  const bool printing = IsPrinting() != FALSE;
  const DWORD attributes = column ? column->Attributes() : ColumnAttr::StyleAuto;
  const int id = column ? column->columnId : 0;
  // These columns get their background filled even when the caller asks for no erasing, provided
  // the display option is on.
  const bool highlight = (look.GetDisplayOptions() & kHighlightOption) && IsHighlightId(id);

  CString text = item->text.IsEmpty() ? CString(" ") : item->text;
  // The colour is read from the sign here, ahead of StripSign. The item's own colour overrides it,
  // and failing that the column's.
  COLORREF color = PrefixColor(text, look.GetColor(GridColor::Level));
  if (id == ColumnId::AddPosition) color = look.GetColor(GridColor::AddPosition);
  if (HasOwnColor(item->textColorRef)) color = *item->textColorRef;
  else if (column && (attributes & ColumnAttr::RowColor) && HasOwnColor(column->textColorRef))
    color = *column->textColorRef;
  // White text would not show on paper.
  if (printing && color == RGB(255, 255, 255)) color = RGB(0, 0, 0);

  CRect cell(rect);
  if ((item->state & CellState::ShownSelected) && !printing) {
    FillCellBackground(dc, cell, GetTextBkColor());
    CRect wide(cell);
    if (!(m_dwGridStyle & (GridStyle::LinesHorz | GridStyle::LinesBoth))) wide.bottom++;
    if (!(m_dwGridStyle & (GridStyle::LinesVert | GridStyle::LinesBoth))) wide.right++;
    FillCellBackground(dc, wide, look.GetColor(GridColor::SelectionBack));
  } else if ((highlight || erase) && !printing) {
    FillCellBackground(dc, cell, GetTextBkColor());
  }
  if ((item->state & CellState::Focused) && !printing) {
    CBrush black(RGB(0, 0, 0));
    dc->FrameRect(&cell, &black);
  }
  // The OpenClose column keeps its own font even when the caller passes one.
  CFont* useFont =
      id == ColumnId::OpenClose ? look.GetFont(GridFont::OpenClose) : (font ? font : GetCellFont(item->row, item->col));
  // A blank text gets no underline: it would show as a stray dash.
  const bool underlined = (attributes & ColumnAttr::StyleUnderline) && text != look.GetEmptyValueText() &&
                          text.SpanIncluding(" ").GetLength() != text.GetLength();
  // An underline font handed in saves deriving one from the font chosen above.
  if (underlined) useFont = underline ? underline : look.GetUnderlineFont(useFont);
  CFont* oldFont = useFont ? dc->SelectObject(useFont) : nullptr;

  CRect textRect(cell);
  textRect.DeflateRect(kCellMargin, 0);
  const UINT format = item->formatRef ? *item->formatRef : kDefaultCellFormat;
  const bool arrow = (attributes & ColumnAttr::StyleArrows) && HasArrow(text);
  // Remembered now, because the sign is gone from the text by the time the arrow is drawn.
  const bool falling = !text.IsEmpty() && text[0] == '-';
  // Makes room for the arrow, which is drawn 10 pixels left of the text. With the text edge at 101
  // the text moves to 111 and the arrow takes 101 to 111.
  if (arrow && (format & 3) == DT_LEFT) textRect.left += 10;
  // Unlike in DrawFixedCell, the arrow style drops the sign at any length, since the arrow shows
  // the direction. The AddPosition column keeps its sign.
  if ((((attributes & ColumnAttr::StyleUnderline) && !(attributes & ColumnAttr::StyleSigns)) ||
       (attributes & ColumnAttr::StyleAuto) || (attributes & ColumnAttr::StyleArrows)) &&
      id != ColumnId::AddPosition)
    StripSign(text);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(color);
  if (mode != kModeNoText) {
    // Measured with the font selected and the sign removed, so that the box and the arrow fit the
    // text as it is drawn.
    const int width = dc->GetTextExtent(text).cx;
    if (item->state & CellState::Boxed) {
      CRect box(cell);
      // The box hugs the text: with the right edge at 200 and a width of 30 it runs from 166 to
      // 202. For a centred text it stays the whole cell.
      if ((format & 3) == DT_RIGHT) {
        box.left = textRect.right - width - 4;
        box.right = textRect.right + 2;
      } else if ((format & 3) == DT_LEFT) {
        box.left = textRect.left - 2;
        box.right = textRect.left + width + 2;
      }
      // The few pixels added around the text may reach past the cell, so the box is cut back to
      // it.
      box.IntersectRect(&box, &cell);
      CBrush white(RGB(255, 255, 255));
      dc->FrameRect(&box, &white);
    }
    dc->DrawText(text, &textRect, format);
    if (arrow) {
      // Finds where the drawn text begins for each alignment. A right-aligned text 30 wide ending
      // at 200 begins at 170, which puts the arrow at 160.
      int left = textRect.left;
      if ((format & 3) == DT_RIGHT) left = textRect.right - width;
      else if ((format & 3) == DT_CENTER) left = textRect.left + (textRect.Width() - width) / 2;
      DrawValueArrow(dc, left - 10, cell, falling, color);
    }
  }
  if (oldFont) dc->SelectObject(oldFont);
  return 1;
}

// Both ends must be ordinary rows inside the table, otherwise nothing changes. A range whose first
// row lies after its last does nothing. Each row is marked across all its columns, the fixed ones
// included.
void CQVGridCtrl::SetRowsSelected(CDC*, int firstRow, int lastRow, int select, UINT flags) {
  if (firstRow < m_nFixedRowCount || lastRow < m_nFixedRowCount || lastRow >= m_nRowCount) return;
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int col = 0; col < m_nColCount; ++col) {
      CGridCell* cell = GetCell(row, col);
      if (!cell) continue;
      // The key holds the column in the high half and the row in the low half: row 5, column 2
      // gives 0x00020005. Adding and removing must build it the same way.
      const DWORD key = (static_cast<DWORD>(col & 0xFFFF) << 16) | static_cast<DWORD>(row & 0xFFFF);
      if (select) {
        if (!(cell->state & CellState::Selected)) {
          CCellID id(row, col);
          m_SelectedCells.SetAt(key, id);
          cell->state |= CellState::Selected | CellState::ShownSelected;
        }
      } else {
        cell->state &= ~CellState::ShownSelected;
        // With flag 8 the selection is only hidden: the cell stays Selected and stays in
        // m_SelectedCells.
        if (!(flags & 8)) {
          cell->state &= ~CellState::Selected;
          m_SelectedCells.RemoveKey(key);
        }
      }
    }
    RedrawRow(row);
  }
}

// A nonzero last argument takes the box away, zero sets it. Returns 0 with the state untouched
// when the cell does not exist or has no rectangle.
int CQVGridCtrl::SetCellBoxed(int row, int col, int remove) {
  CGridCell* cell = GetCell(row, col);
  CRect rect;
  if (!cell || !GetCellRect(row, col, &rect)) return 0;
  if (remove) cell->state &= ~CellState::Boxed;
  else cell->state |= CellState::Boxed;
  CDC* dc = GetGridDC();
  if (dc) {
    // Redrawn at once through a DC of the grid, which has to be released again after use.
    RedrawCell(row, col, dc, 0);
    ReleaseDC(dc);
  }
  return 1;
}

// Returns 1 after a Graphic column's bar, and also for a value above the maximum, for which
// nothing is painted. Returns 0 after a plain bar, whose text is not drawn here, and when the
// arguments describe no bar cell.
int CQVGridCtrl::DrawBarCell(CDC* dc, GridCellItem* item, RECT rect, int erase, DWORD mode, ColumnItem* column,
                             CFont* font, CFont* underline, double maximum, double minimum) {
  const DWORD bars = ColumnAttr::HorzBar | ColumnAttr::VertBar | ColumnAttr::Graphic;
  if (!dc || !item || !column || !(column->Attributes() & bars)) return 0;
  const DWORD attributes = column->Attributes();
  // The size counts without its sign, so the two bounds must be given for absolute values: "-3.5"
  // is measured as 3.5. A text that is no number counts as 0.
  const double value = std::fabs(std::atof(item->text));
  if (value > maximum) return 1;
  GridLook& look = GetGridLook();
  COLORREF color = PrefixColor(item->text, look.GetColor(GridColor::Level));
  if (HasOwnColor(item->textColorRef)) color = *item->textColorRef;
  else if ((attributes & ColumnAttr::RowColor) && HasOwnColor(column->textColorRef)) color = *column->textColorRef;
  const CRect cell(rect);
  if ((item->state & CellState::ShownSelected) && !IsPrinting())
    FillCellBackground(dc, cell, look.GetColor(GridColor::SelectionBack));
  else if (erase && !IsPrinting()) FillCellBackground(dc, cell, GetTextBkColor());
  if ((item->state & CellState::Focused) && !IsPrinting()) {
    CBrush black(RGB(0, 0, 0));
    dc->FrameRect(&cell, &black);
  }
  // Equal bounds leave no span to measure against: the bar keeps its
  // smallest length.
  const double span = maximum - minimum;
  // The value's place between the bounds: 30 between 10 and 50 gives 0.5. A value below the
  // minimum is held at 0.
  const double relative = span > 0 ? std::max(0.0, (value - minimum) / span) : 0.0;
  const UINT align = (item->formatRef ? *item->formatRef : kDefaultCellFormat) & 3;
  // A full bar takes four fifths of the inner width, which leaves room for the text. A cell 106
  // wide at 0.5 gives 100 * 0.5 * 0.8 = 40.
  const int length = std::max(1, static_cast<int>((cell.Width() - 6) * relative * 0.8));

  // The bar grows from the side away from the text's alignment: from the left edge for
  // right-aligned cells, from the right edge for left-aligned ones.
  auto horizontal = [&]() {
    CRect bar(cell.left, cell.top + 3, cell.right, cell.bottom - 3);
    if (align == DT_RIGHT) {
      bar.left = cell.left + 3;
      bar.right = bar.left + length;
    } else if (align == DT_CENTER) {
      bar.left = cell.left + (cell.Width() - length) / 2;
      bar.right = bar.left + length;
    } else {
      bar.right = cell.right - 3;
      bar.left = bar.right - length;
    }
    FillGradientRect(dc, bar, color, RGB(128, 128, 128), true);
  };
  // Grows upward from 3 pixels above the bottom. A cell 26 high at 0.5 gives a bar of 10.
  auto vertical = [&]() {
    const int height = static_cast<int>((cell.Height() - 6) * relative);
    CRect bar(cell.left, cell.bottom - 3 - height, cell.right, cell.bottom - 3);
    if (align == DT_RIGHT) {
      bar.left = cell.left + cell.Width() / 2;
      bar.right = cell.right - 3;
    } else if (align == DT_CENTER) {
      bar.left = cell.left + cell.Width() / 4;
      bar.right = cell.right - cell.Width() / 4;
    } else {
      bar.left = cell.left + 3;
      bar.right = cell.left + cell.Width() / 2;
    }
    DrawBar(dc, bar, 1, static_cast<float>(color), color);
  };

  if (attributes & ColumnAttr::Graphic) {
    // A centred cell shows the bar alone, since the bar takes the middle and leaves neither side
    // to the text.
    if (align != DT_CENTER) {
      // Works on a copy so that the caller's item keeps its format and state. The copy points at
      // the local format, which lives until DrawCellItem has returned.
      GridCellItem text = *item;
      DWORD format = 0;
      CRect textRect(cell);
      textRect.DeflateRect(0, 3);
      if (align == DT_RIGHT) {
        // The text starts 2 pixels past the bar. In a cell starting at 0, a bar of 40 runs from 3
        // to 43 and the text begins at 45, aligned left to stay next to it.
        textRect.left = cell.left + 3 + length + 2;
        format = (text.formatRef ? *text.formatRef : kDefaultCellFormat) & ~3u;
      } else {
        textRect.right = cell.right - 3 - length - 2;
        format = ((text.formatRef ? *text.formatRef : kDefaultCellFormat) & ~3u) | DT_RIGHT;
      }
      text.formatRef = &format;
      // Selection and focus were painted for the whole cell above; leaving them set would paint
      // them again inside the smaller text rectangle.
      text.state &= ~(CellState::ShownSelected | CellState::Focused);
      DrawCellItem(dc, &text, textRect, 0, mode, column, font, underline);
    }
    if (attributes & ColumnAttr::VertBar) vertical();
    else horizontal();
    return 1;
  }
  // A column with both bar flags gets the horizontal bar here, while a Graphic column with both
  // gets the vertical one.
  if (attributes & ColumnAttr::HorzBar) horizontal();
  else vertical();
  return 0;
}
