#pragma once
// CDrawList, a drawing object that shows texts as a grid of cells with a
// keyboard cursor, selection by the mouse and, with its style, marked
// items: the menu pages show a menu's items with it. Main thread only.
#include <afxwin.h>
#include <stdint.h>

#include <vector>

#include "quotation/chart/DrawObject.h"

class ColorProperty;
class FontProperty;

// The list's style bits and the letter codes of a menu's first item.
namespace ListStyle {
constexpr uint32_t CursorIcon = 0x100;  // "CUR"
constexpr uint32_t Alternate = 0x200;   // "INV"
constexpr uint32_t FixedWidth = 0x400;  // "CDF"
constexpr uint32_t Marks = 0x800;       // "MUL"
constexpr uint32_t ByColumns = 0x1000;  // "COL"
constexpr uint32_t CentreX = 0x2000;    // "CEN"
constexpr uint32_t CentreY = 0x4000;    // "VCE"
constexpr uint32_t RowHeight = 0x8000;  // "RHF"
// The bits of the codes found in a text ("curcenvce": 0x100 | 0x2000 | 0x4000).
uint32_t FromCodes(const char* codes);
}  // namespace ListStyle

class CDrawList : public CQVDrawObj {
 public:
  CDrawList(const RECT& rect, int columns, int rows, FontProperty* font, ColorProperty* text, uint32_t style);

  // Appends the texts and lays the list out; the item count.
  int SetItems(const std::vector<CString>& texts, CQVView* view);
  // Marks or unmarks (with marks) the item and puts the cursor on it; the
  // index, or -1 outside the items.
  int SelectIndex(int index, CQVView* view);
  // The cursor's item; -1 with marks.
  int GetCurrentIndex() const;
  void ClearMarks(CQVView* view);
  bool IsMarked(int index) const;
  // (column, row) of an index; (-1, -1) below 0 or above the item count.
  POINT IndexToCell(int index) const;
  int CellToIndex(int column, int row) const;
  RECT GetCellRect(int column, int row) const;
  RECT GetItemRect(int index) const;
  RECT GetTextRect(const RECT& cell, int index, CDC* dc) const;
  // Lays the list out for a size; 1.
  int FitToSize(SIZE size, CQVView* view);
  // Enter to the view's window.
  void OnActivate(CDC* dc, CQVView* view);
  int EffectiveColumns() const;
  int EffectiveRows() const;
  POINT Cursor() const { return POINT{cursorColumn_, cursorRow_}; }
  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }
  int ItemCount() const { return static_cast<int>(items_.size()); }

  void Draw(CDC* dc, const RECT& clip) override;
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) override;
  // The item whose text holds the point: selected (select) or given the
  // cursor; its index + 1, 0 for none.
  int HitTestHandle(int x, int y, CQVView* view, int select, UINT flags) override;

 private:
  void Layout(int width, int height);
  void RedrawCell(int column, int row, CQVView* view);
  CFont* Font() const;

  std::vector<CString> items_;
  std::vector<unsigned> marked_;
  int columns_, rows_;
  int cellWidth_ = 0, cellHeight_ = 0, minCellWidth_ = 0, textHeight_ = 0;
  int cursorColumn_ = -1, cursorRow_ = 0;
  int offsetY_ = 0, offsetX_ = 0, iconWidth_ = 0;
  HICON cursorIcon_ = nullptr;
  FontProperty* font_;
  ColorProperty* text_;
  ColorProperty* secondText_;
  ColorProperty* markedText_;
  ColorProperty* markedBack_;
};
