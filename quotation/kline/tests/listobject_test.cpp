// The list drawing object: cells by index in both orders, the cursor's
// moves at the grid's edges, marks, the point test and the drawing.
#include <gtest/gtest.h>

#include <vector>

#include "quotation/chart/ChartView.h"
#include "quotation/chart/tests/support.h"
#include "quotation/kline/ListObject.h"

namespace {
// The number in each text is the item's index, counted from 0.
std::vector<CString> Texts(int n) {
  std::vector<CString> texts;
  for (int i = 0; i < n; ++i) {
    CString text;
    text.Format("项目%d", i);
    texts.push_back(text);
  }
  return texts;
}
}  // namespace

TEST(DrawList, CellsFollowTheOrderAndTheGridSize) {
  // Two columns are given and the rows left at 0, so the rows follow from the items: ten make
  // five. Cells are filled row by row, which puts index 9 at column 9 % 2 = 1 and row 9 / 2 = 4.
  CDrawList rows(RECT{0, 0, 200, 300}, 2, 0, nullptr, nullptr, 0);
  EXPECT_EQ(10, rows.SetItems(Texts(10), nullptr));
  EXPECT_EQ(5, rows.EffectiveRows());
  EXPECT_EQ(1, rows.IndexToCell(9).x);
  EXPECT_EQ(4, rows.IndexToCell(9).y);
  EXPECT_EQ(9, rows.CellToIndex(1, 4));
  EXPECT_EQ(-1, rows.CellToIndex(-1, 0));
  // The index just past the last item still has a cell, while one further has none and answers -1.
  EXPECT_EQ(0, rows.IndexToCell(10).x) << "the first free cell";
  EXPECT_EQ(5, rows.IndexToCell(10).y);
  EXPECT_EQ(-1, rows.IndexToCell(11).x);
  EXPECT_EQ(-1, rows.IndexToCell(-1).y);

  CDrawList columns(RECT{0, 0, 200, 300}, 0, 10, nullptr, nullptr, ListStyle::ByColumns);
  columns.SetItems(Texts(10), nullptr);
  EXPECT_EQ(1, columns.EffectiveColumns());
  EXPECT_EQ(0, columns.IndexToCell(9).x);
  EXPECT_EQ(9, columns.IndexToCell(9).y);

  // a text wider than the cells widens every cell to it
  CDrawList wide(RECT{0, 0, 300, 300}, 3, 3, nullptr, nullptr, 0);
  wide.SetItems(Texts(2), nullptr);
  EXPECT_EQ(100, wide.CellWidth());
  wide.SetItems({CString("一段比格子宽得多的文字")}, nullptr);
  // The second SetItems adds to the two items already there instead of replacing them. The new
  // text also widens the cells of the items before it, as item 1 shows.
  EXPECT_EQ(3, wide.ItemCount());
  EXPECT_GT(wide.CellWidth(), 100);
  EXPECT_EQ(wide.CellWidth(), wide.GetItemRect(1).right - wide.GetItemRect(1).left);

  // The first check masks one flag out and wants the other four exactly, and the second looks for
  // the masked one, so a missing or extra flag fails one of them.
  EXPECT_EQ(ListStyle::CursorIcon | ListStyle::CentreX | ListStyle::CentreY | ListStyle::RowHeight,
            ListStyle::FromCodes("curcenvcecolrhf") & ~ListStyle::ByColumns);
  EXPECT_TRUE(ListStyle::FromCodes("curcenvcecolrhf") & ListStyle::ByColumns);
}

TEST(DrawList, TheCursorWrapsAroundTheItemsOfAGrid) {
  // seven items in a 3 x 3 grid: the cell after the last is (1, 2)
  CDrawList list(RECT{0, 0, 300, 300}, 3, 3, nullptr, nullptr, 0);
  list.SetItems(Texts(7), nullptr);
  CQVView view;
  // Every move that would end on an empty cell or past the edge goes round to a filled one. From
  // (2, 1) down leads to the empty (2, 2) and on to row 0; from (1, 0) up leads to the empty (1,
  // 2) and on to row 1. The key answers 1 even where the cursor stays.
  struct Case {
    int index;
    UINT key;
    int column, row;
  } cases[] = {
      {6, VK_RIGHT, 0, 2},  // (0, 2) right: stays at column 0
      {5, VK_DOWN, 2, 0},   // (2, 1) down: to row 0
      {6, VK_LEFT, 0, 2},   // (0, 2) left: stays
      {1, VK_UP, 1, 1},     // (1, 0) up: to (1, 1)
  };
  for (const Case& c : cases) {
    list.SelectIndex(c.index, &view);
    EXPECT_EQ(1, list.OnKeyDown(c.key, 1, 0, &view)) << c.index;
    EXPECT_EQ(c.column, list.Cursor().x) << c.index << " key " << c.key;
    EXPECT_EQ(c.row, list.Cursor().y) << c.index << " key " << c.key;
  }
  EXPECT_EQ(0, list.OnKeyDown('Q', 1, 0, &view));
  EXPECT_EQ(0, list.OnKeyDown(VK_RETURN, 1, 0, &view)) << "Enter marks nothing without marks";
  EXPECT_EQ(-1, list.SelectIndex(7, &view));
}

TEST(DrawList, EnterMarksAndUnmarksAndTheCurrentIndexIsNoneWithMarks) {
  CDrawList list(RECT{0, 0, 300, 300}, 3, 3, nullptr, nullptr, ListStyle::Marks);
  list.SetItems(Texts(7), nullptr);
  CQVView view;
  // With marks, selecting an item also marks it, so the first Enter takes the mark away. The
  // current index stays -1 throughout.
  list.SelectIndex(4, &view);
  EXPECT_TRUE(list.IsMarked(4));
  EXPECT_EQ(1, list.OnKeyDown(VK_RETURN, 1, 0, &view));
  EXPECT_FALSE(list.IsMarked(4));
  EXPECT_EQ(-1, list.GetCurrentIndex());
  list.SelectIndex(2, &view);
  list.ClearMarks(&view);
  EXPECT_FALSE(list.IsMarked(2));
}

TEST(DrawList, APressSelectsTheItemUnderItsTextAndTheDrawingFramesTheCursor) {
  CDrawList list(RECT{0, 0, 300, 300}, 3, 3, nullptr, nullptr, 0);
  list.SetItems(Texts(7), nullptr);
  CQVView view;
  const RECT text = list.GetTextRect(list.GetItemRect(5), 5, nullptr);
  // The answer is the index plus one, which leaves 0 to mean that no text was hit. Item 5 answers
  // 6, and a miss leaves the selection as it was.
  EXPECT_EQ(6, list.HitTestHandle(text.left + 2, text.top + 2, &view, 1, 0));
  EXPECT_EQ(5, list.GetCurrentIndex());
  EXPECT_EQ(0, list.HitTestHandle(299, 299, &view, 1, 0)) << "outside every text";
  EXPECT_EQ(5, list.GetCurrentIndex());

  MemorySurface surface(300, 320, RGB(0, 0, 0));
  list.Draw(&surface.dc(), RECT{0, 0, 300, 320});
  // The text is measured again with the surface's own device context, since its size there may
  // differ from the one taken without. The frame runs one pixel outside that rectangle.
  const RECT drawn = list.GetTextRect(list.GetItemRect(5), 5, &surface.dc());
  EXPECT_EQ(RGB(255, 0, 0), surface.Pixel(drawn.left - 1, drawn.top - 1)) << "the red frame of the cursor";
}
