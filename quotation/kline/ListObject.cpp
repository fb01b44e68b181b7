/*
 * Lays out a list of texts as a grid of cells, draws it and moves a cursor over it by key or
 * mouse. SetItems measures the texts, then Layout derives the cell size and text offsets from
 * them. Draw and HitTestHandle both go through IndexToCell, GetCellRect and GetTextRect, so a
 * click finds the same rectangle that was painted. The cursor is kept as a column and row, the
 * marks as item indexes. A change to either sets redrawRect_ first and then asks the view to
 * redraw the object.
 */
#include "quotation/kline/ListObject.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"

namespace {
constexpr UINT CursorIconId = 28603;
constexpr int TopMargin = 10;
// The fixed colours of the list: every other cell's text, marked items'
// text and background.
constexpr int SecondTextItem = 3, MarkedTextItem = 51, MarkedBackItem = 50;

COLORREF ColourOf(const ColorProperty* item, COLORREF fallback) { return item ? item->GetColor() : fallback; }

// IntersectRect reports no overlap for an empty rectangle, so Draw skips an item whose text has no
// width.
bool Meets(const RECT& a, const RECT& b) {
  RECT common{};
  return IntersectRect(&common, &a, &b) != 0;
}
}  // namespace

// Each code is searched for anywhere in the upper-cased string, so order, separators and case do
// not matter: "cur,mul" gives CursorIcon and Marks. Null or unknown codes give 0.
uint32_t ListStyle::FromCodes(const char* codes) {
  static const struct {
    const char* code;
    uint32_t bit;
  } Codes[] = {{"CUR", CursorIcon}, {"INV", Alternate}, {"CDF", FixedWidth}, {"MUL", Marks},
               {"COL", ByColumns},  {"CEN", CentreX},   {"VCE", CentreY},    {"RHF", RowHeight}};
  std::string upper(codes ? codes : "");
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  uint32_t bits = 0;
  for (const auto& entry : Codes)
    if (upper.find(entry.code) != std::string::npos) bits |= entry.bit;
  return bits;
}

// A count below 1 means that side of the grid follows from the number of items; when both are
// below 1 the list becomes a single column.
CDrawList::CDrawList(const RECT& rect, int columns, int rows, FontProperty* font, ColorProperty* text, uint32_t style)
    : CQVDrawObj(rect), columns_(columns < 1 && rows < 1 ? 1 : columns), rows_(rows), font_(font), text_(text) {
  AddStyle(style);
  CPublicData* settings = GetPublicData();
  secondText_ = settings->GetColorItem(SecondTextItem);
  markedText_ = settings->GetColorItem(MarkedTextItem);
  markedBack_ = settings->GetColorItem(MarkedBackItem);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  cellWidth_ = columns_ < 1 ? width : width / columns_;
  minCellWidth_ = cellWidth_;
  LOGFONT described{};
  // LOGFONT heights are negative when they give the character height, hence abs. Without a usable
  // font 12 stands in, which makes the text height 14.
  const int fontHeight = font_ && font_->font && font_->font->GetLogFont(&described) ? abs(described.lfHeight) : 12;
  textHeight_ = fontHeight + 2;
  // A row is never lower than its text: height 200 with 10 rows gives 20, while 30 rows would give
  // 6 and are raised to the text height.
  cellHeight_ = rows_ < 1 ? textHeight_ : std::max(height / rows_, textHeight_);
  if (style & ListStyle::RowHeight) cellHeight_ = fontHeight + 6;
  if (style & ListStyle::CentreY) offsetY_ = (cellHeight_ - textHeight_) / 2;
  if (style & ListStyle::CursorIcon) {
    cursorIcon_ = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(CursorIconId));
    iconWidth_ = ::GetSystemMetrics(SM_CXICON);
    offsetX_ += iconWidth_;
  }
}

CFont* CDrawList::Font() const { return font_ ? font_->font : nullptr; }

// Rounds up when the columns follow from the rows: 11 items in 5 rows give (11 - 1) / 5 + 1 = 3.
// An empty list with one row gives 0, which is why callers that divide by the result hold it at 1
// or more.
int CDrawList::EffectiveColumns() const {
  const int n = ItemCount();
  if (columns_ >= 1) return columns_;
  return rows_ >= 1 ? (n - 1) / rows_ + 1 : 1;
}

int CDrawList::EffectiveRows() const {
  const int n = ItemCount();
  if (rows_ >= 1) return rows_;
  return (n - 1) / std::max(1, columns_) + 1;
}

// An index equal to the item count is accepted on purpose: OnKeyDown uses it to find the first
// free cell after the last item. Seven items in 3 columns put index 7 at column 1, row 2.
POINT CDrawList::IndexToCell(int index) const {
  if (index < 0 || index > ItemCount()) return POINT{-1, -1};
  if (IsStyle(ListStyle::ByColumns)) {
    const int rows = std::max(1, EffectiveRows());
    return POINT{index / rows, index % rows};
  }
  const int columns = std::max(1, EffectiveColumns());
  return POINT{index % columns, index / columns};
}

// The inverse of IndexToCell. Only negative cells are refused; a cell past the last item gives an
// index beyond the list, which SelectIndex turns down.
int CDrawList::CellToIndex(int column, int row) const {
  if (column < 0 || row < 0) return -1;
  return IsStyle(ListStyle::ByColumns) ? row + column * EffectiveRows() : column + row * EffectiveColumns();
}

RECT CDrawList::GetCellRect(int column, int row) const {
  RECT cell{rect_.left + column * cellWidth_, rect_.top + TopMargin + row * cellHeight_, 0, 0};
  cell.right = cell.left + cellWidth_;
  cell.bottom = cell.top + cellHeight_;
  if (IsStyle(ListStyle::CursorIcon) && offsetX_ < iconWidth_) cell.left += offsetX_ - iconWidth_;
  return cell;
}

RECT CDrawList::GetItemRect(int index) const {
  if (index < 0 || index >= ItemCount()) return RECT{};
  const POINT cell = IndexToCell(index);
  return GetCellRect(cell.x, cell.y);
}

// The rectangle covers the text's extent, not the whole cell. The extent comes from the font
// selected in dc, so the caller must select Font() first; without a dc 8 pixels a character are
// assumed.
RECT CDrawList::GetTextRect(const RECT& cell, int index, CDC* dc) const {
  if (index < 0 || index >= ItemCount()) return RECT{};
  SIZE extent{static_cast<LONG>(items_[index].GetLength()) * 8, textHeight_};
  if (dc) extent = dc->GetTextExtent(items_[index]);
  RECT text{cell.left + offsetX_, cell.top + offsetY_, 0, 0};
  if (IsStyle(ListStyle::CursorIcon) && offsetX_ < iconWidth_) text.left += iconWidth_;
  text.right = text.left + extent.cx;
  text.bottom = text.top + extent.cy;
  return text;
}

// Needs textHeight_ and minCellWidth_ to be current. The rectangle is rebuilt from the cells and
// can end up larger than the size asked for: width 100 with 3 columns and a widest text of 40
// gives cells of 40 and a list 120 wide.
void CDrawList::Layout(int width, int height) {
  const int columns = std::max(1, EffectiveColumns()), rows = std::max(1, EffectiveRows());
  cellHeight_ = height / rows;
  cellWidth_ = std::max(width / columns, minCellWidth_);
  if (IsStyle(ListStyle::FixedWidth)) cellWidth_ = minCellWidth_;
  rect_.right = rect_.left + columns * cellWidth_;
  cellHeight_ = std::max(cellHeight_, textHeight_);
  if (IsStyle(ListStyle::RowHeight)) cellHeight_ = textHeight_ + 4;
  rect_.bottom = rect_.top + rows * cellHeight_;
  offsetY_ = IsStyle(ListStyle::CentreY) ? (cellHeight_ - textHeight_) / 2 : 0;
  // Centres the widest text, and the others start at the same offset, so a column stays
  // left-aligned: a cell of 60 with a widest text of 40 indents each by 10.
  offsetX_ = IsStyle(ListStyle::CentreX) ? (cellWidth_ - minCellWidth_) / 2 : 0;
  // Comes after the centring, which assigns offsetX_ anew; the icon's room would be lost the other
  // way round.
  if (IsStyle(ListStyle::CursorIcon)) offsetX_ += iconWidth_;
  redrawRect_ = rect_;
}

// Appends to the items already there and measures the whole list again, since an older text may
// still be the widest. The cursor returns to the first cell.
int CDrawList::SetItems(const std::vector<CString>& texts, CQVView* view) {
  items_.insert(items_.end(), texts.begin(), texts.end());
  CWnd* window = view && ::IsWindow(view->GetSafeHwnd()) ? view : nullptr;
  CClientDC* dc = window ? new CClientDC(window) : nullptr;
  CFont* old = dc && Font() ? dc->SelectObject(Font()) : nullptr;
  if (dc) {
    TEXTMETRIC metrics{};
    dc->GetTextMetrics(&metrics);
    textHeight_ = metrics.tmHeight + metrics.tmExternalLeading;
  }
  minCellWidth_ = 0;
  for (const CString& item : items_) {
    const int width = dc ? dc->GetTextExtent(item).cx : item.GetLength() * 8;
    minCellWidth_ = std::max(minCellWidth_, width);
  }
  // The list's font must leave the device context before that is deleted.
  if (old) dc->SelectObject(old);
  delete dc;
  Layout(rect_.right - rect_.left, rect_.bottom - rect_.top);
  cursorColumn_ = cursorRow_ = 0;
  // a list larger than the view's client area gives room to a scroll bar
  if (window) {
    RECT client{};
    window->GetClientRect(&client);
    int width = rect_.right - rect_.left, height = rect_.bottom - rect_.top;
    bool refit = false;
    if (width > client.right - client.left) {
      height -= ::GetSystemMetrics(SM_CYHSCROLL);
      refit = true;
    }
    // Tests the height after any cut for the horizontal bar, so one or both sides can shrink
    // before the single refit.
    if (height > client.bottom - client.top) {
      width -= ::GetSystemMetrics(SM_CXVSCROLL);
      refit = true;
    }
    if (refit) FitToSize(SIZE{width, height}, view);
  }
  return ItemCount();
}

int CDrawList::FitToSize(SIZE size, CQVView* view) {
  Layout(size.cx, size.cy);
  if (view) view->RedrawObject(this);
  return 1;
}

bool CDrawList::IsMarked(int index) const {
  return std::find(marked_.begin(), marked_.end(), static_cast<unsigned>(index)) != marked_.end();
}

// Narrows redrawRect_ to one cell; the extra pixel on each side takes in the cursor frame, which
// Draw puts one pixel outside the text.
void CDrawList::RedrawCell(int column, int row, CQVView* view) {
  if (!view || column < 0 || row < 0) return;
  RECT cell = GetCellRect(column, row);
  InflateRect(&cell, 1, 1);
  redrawRect_ = cell;
  view->RedrawObject(this);
}

// With Marks, selecting an item toggles it, so a second selection unmarks it. The old cursor cell
// is redrawn before the cursor moves, as its position is lost afterwards; the new cell follows.
int CDrawList::SelectIndex(int index, CQVView* view) {
  if (index < 0 || index >= ItemCount()) return -1;
  if (IsStyle(ListStyle::Marks)) {
    auto at = std::find(marked_.begin(), marked_.end(), static_cast<unsigned>(index));
    if (at == marked_.end()) marked_.push_back(static_cast<unsigned>(index));
    else marked_.erase(at);
  }
  RedrawCell(cursorColumn_, cursorRow_, view);
  const POINT cell = IndexToCell(index);
  cursorColumn_ = cell.x;
  cursorRow_ = cell.y;
  RedrawCell(cursorColumn_, cursorRow_, view);
  return index;
}

// With Marks several items may be chosen, so there is no single current one and the answer is -1.
int CDrawList::GetCurrentIndex() const {
  if (IsStyle(ListStyle::Marks)) return -1;
  return CellToIndex(cursorColumn_, cursorRow_);
}

void CDrawList::ClearMarks(CQVView* view) {
  marked_.clear();
  if (!view) return;
  redrawRect_ = rect_;
  view->RedrawObject(this);
}

void CDrawList::Draw(CDC* dc, const RECT& clip) {
  if (!dc) return;
  CFont* old = Font() ? dc->SelectObject(Font()) : nullptr;
  const int mode = dc->SetBkMode(TRANSPARENT);
  const COLORREF normal = ColourOf(text_, RGB(255, 255, 255));
  const COLORREF previous = dc->SetTextColor(normal);
  CBrush back(ColourOf(markedBack_, RGB(0, 0, 128)));
  for (int index = 0; index < ItemCount(); ++index) {
    const POINT at = IndexToCell(index);
    const RECT cell = GetCellRect(at.x, at.y);
    RECT text = GetTextRect(cell, index, dc);
    if (!Meets(text, clip)) continue;
    // Gives a checkerboard: the second colour goes where column and row are both even or both odd,
    // so (0,0) and (1,1) take it and (1,0) does not.
    if (IsStyle(ListStyle::Alternate))
      dc->SetTextColor((at.x % 2) == (at.y % 2) ? ColourOf(secondText_, normal) : normal);
    if (IsStyle(ListStyle::Marks) && IsMarked(index)) {
      const COLORREF kept = dc->SetTextColor(ColourOf(markedText_, RGB(255, 255, 0)));
      dc->FillRect(&text, &back);
      dc->DrawText(items_[index], &text, DT_SINGLELINE);
      dc->SetTextColor(kept);
    } else {
      dc->DrawText(items_[index], &text, DT_SINGLELINE);
    }
    if (at.x == cursorColumn_ && at.y == cursorRow_) {
      if (cursorIcon_) {
        // The icon goes into the room that offsetX_ keeps free left of the text.
        dc->DrawIcon(text.left - iconWidth_, text.top, cursorIcon_);
      } else {
        CPen red(PS_SOLID, 1, RGB(255, 0, 0));
        CPen* oldPen = dc->SelectObject(&red);
        // The hollow brush keeps Rectangle from painting over the text just drawn.
        CBrush* oldBrush = static_cast<CBrush*>(dc->SelectStockObject(NULL_BRUSH));
        dc->Rectangle(text.left - 1, text.top - 1, text.right + 1, text.bottom + 1);
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
      }
    }
  }
  dc->SetTextColor(previous);
  dc->SetBkMode(mode);
  if (old) dc->SelectObject(old);
}

// Returns 0 when the key left cursor and marks alone. The old cursor cell is redrawn up front,
// before any move.
int CDrawList::OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) {
  RedrawCell(cursorColumn_, cursorRow_, view);
  if (ItemCount() == 0) return 0;
  // The first free cell, which bounds the incomplete last row or column. With 7 items in 3 columns
  // and the rows counted from them it is (1,2): Right from (0,2) reaches it and wraps to column 0,
  // and Up from (1,0) wraps to row 2, is free there, and steps back to row 1.
  const POINT last = IndexToCell(ItemCount());
  const int columns = std::max(1, EffectiveColumns()), rows = std::max(1, EffectiveRows());
  int column = cursorColumn_, row = cursorRow_;
  switch (key) {
    case VK_RETURN:
      if (!IsStyle(ListStyle::Marks)) return 0;
      SelectIndex(CellToIndex(cursorColumn_, cursorRow_), view);
      return 1;
    case VK_LEFT:
      if (--column < 0) column = columns - 1;
      if (row >= last.y && column >= last.x) column = std::max(0, static_cast<int>(last.x) - 1);
      break;
    case VK_UP:
      if (--row < 0) row = rows - 1;
      if (column >= last.x && row >= last.y) row = std::max(0, static_cast<int>(last.y) - 1);
      break;
    case VK_RIGHT:
      ++column;
      if ((row >= last.y && column >= last.x) || column >= columns) column = 0;
      break;
    case VK_DOWN:
      ++row;
      if ((column >= last.x && row >= last.y) || row >= rows) row = 0;
      break;
    case 'C':
    case 'c':
      // A negative key state means the key is down, so the marks are cleared by Alt+C only.
      if (::GetKeyState(VK_MENU) < 0 && IsStyle(ListStyle::Marks)) {
        ClearMarks(view);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
  cursorColumn_ = column;
  cursorRow_ = row;
  RedrawCell(cursorColumn_, cursorRow_, view);
  return 1;
}

// Returns the item's index plus 1, leaving 0 for no hit. A non-zero select acts as SelectIndex;
// otherwise only the cursor follows the point, and nothing is redrawn while it stays on the same
// item.
int CDrawList::HitTestHandle(int x, int y, CQVView* view, int select, UINT flags) {
  CWnd* window = view && ::IsWindow(view->GetSafeHwnd()) ? view : nullptr;
  CClientDC* dc = window ? new CClientDC(window) : nullptr;
  CFont* old = dc && Font() ? dc->SelectObject(Font()) : nullptr;
  int found = -1;
  for (int index = 0; index < ItemCount() && found < 0; ++index) {
    const POINT at = IndexToCell(index);
    const RECT text = GetTextRect(GetCellRect(at.x, at.y), index, dc);
    if (PtInRect(&text, POINT{x, y})) found = index;
  }
  if (old) dc->SelectObject(old);
  delete dc;
  if (found < 0) return 0;
  if (select) {
    SelectIndex(found, view);
  } else if (found != CellToIndex(cursorColumn_, cursorRow_)) {
    RedrawCell(cursorColumn_, cursorRow_, view);
    const POINT cell = IndexToCell(found);
    cursorColumn_ = cell.x;
    cursorRow_ = cell.y;
    RedrawCell(cursorColumn_, cursorRow_, view);
  }
  return found + 1;
}

// Activation takes the same path as the Enter key, by way of the view; SendMessage returns only
// once the view has handled it.
void CDrawList::OnActivate(CDC* dc, CQVView* view) {
  if (dc && view && ::IsWindow(view->GetSafeHwnd())) view->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
}
