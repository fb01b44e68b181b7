// The grid's mouse: heading clicks sort, data clicks move the focus row,
// border drags resize (rows at least 20 pixels, kept in the profile), and a
// double click on a column border fits the column.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>
#include <string>

#include "quotation/grid/QVGridTable.h"
#include "support.h"

namespace {

// Keeps the profile values the grid writes.
class ProfileLook : public TestLook {
 public:
  // A repeated write replaces the earlier value, so a lookup after several drags gives the last
  // one.
  std::map<std::string, int> written;
  void WriteProfileInt(const char* key, int value) override { written[key] = value; }
};

// The tests share one table: heading row 0, data rows 1 to 5, and digits in column 1. The messages
// are sent, not posted, so their effect can be checked as soon as the call returns.
class GridMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    table = new CQVGridTable;
    for (int id : {10058, 10049, 10050}) table->AddColumn(id);
    ASSERT_NE(0u, table->Create(CRect(0, 0, 400, 300), &host, 0));
    GridTableInit setup;
    setup.rows = 6;
    table->InitTable(setup);
    // The digits fall from "5" in row 1 to "1" in row 5, so an ascending sort moves every row but
    // the middle one.
    for (int row = 1; row < 6; ++row) table->SetItemText(row, 1, CString(static_cast<char>('0' + 6 - row)));
    // A border drag sets the width of the column's definition: the widths
    // go back after each test.
    widths = std::make_unique<KeptColumnWidths>(table);
  }
  void TearDown() override { widths.reset(); }
  // The point is in the table's client coordinates, x in the low word and y in the high word.
  void Press(UINT message, CPoint point, UINT flags = 0) {
    table->SendMessage(message, flags, MAKELPARAM(point.x, point.y));
  }
  // The move comes first because the table works out what lies under the mouse on WM_MOUSEMOVE;
  // the border tests read that state before any button goes down.
  void Click(CPoint point) {
    Press(WM_MOUSEMOVE, point);
    Press(WM_LBUTTONDOWN, point, MK_LBUTTON);
    Press(WM_LBUTTONUP, point);
  }
  // Ask again after a sort or a drag: a rectangle kept from before a resize no longer matches the
  // cell.
  CRect Cell(int row, int col) {
    CRect rect;
    EXPECT_TRUE(table->GetCellRect(row, col, &rect));
    return rect;
  }
  ProfileLook look;
  HostWindow host;
  CQVGridTable* table = nullptr;
  std::unique_ptr<KeptColumnWidths> widths;
};

TEST_F(GridMouse, HeadingClicksSortAndDataClicksMoveTheFocus) {
  Click(Cell(0, 1).CenterPoint());
  EXPECT_EQ(1, table->GetSortColumn());
  EXPECT_STREQ("1", table->GetItemText(1, 1)) << "numbers from small to large";
  Click(Cell(0, 1).CenterPoint());
  EXPECT_STREQ("5", table->GetItemText(1, 1)) << "the second click reverses";
  Click(Cell(3, 2).CenterPoint());
  EXPECT_EQ(3, table->GetFocusCell().row);
  // The click was in column 2 and the state is read in column 1: the selection reaches beyond the
  // clicked cell.
  EXPECT_TRUE(table->GetItemState(3, 1) & CellState::Selected);
  Click(Cell(4, 2).CenterPoint());
  EXPECT_EQ(4, table->GetFocusCell().row);
  EXPECT_FALSE(table->GetItemState(3, 1) & CellState::Selected);
}

TEST_F(GridMouse, TheFocusRowFollowsItsCellThroughASort) {
  Click(Cell(2, 2).CenterPoint());
  ASSERT_EQ(2, table->GetFocusCell().row);
  ASSERT_STREQ("4", table->GetItemText(2, 1));
  Click(Cell(0, 1).CenterPoint());
  // Row 2 held '0' + 6 - 2 = "4"; ascending order 1 to 5 puts it in row 4, and the descending sort
  // below brings it back to row 2.
  ASSERT_STREQ("4", table->GetItemText(4, 1));
  EXPECT_EQ(4, table->GetFocusCell().row) << "the row with the focus moved with its cells";
  EXPECT_TRUE(table->GetItemState(4, 1) & CellState::Selected);
  EXPECT_FALSE(table->GetItemState(2, 1) & CellState::Selected);
  Click(Cell(0, 1).CenterPoint());
  EXPECT_EQ(2, table->GetFocusCell().row);
  EXPECT_STREQ("4", table->GetItemText(2, 1));
}

TEST_F(GridMouse, BorderDragsResize) {
  // A column border in the heading.
  const CRect heading = Cell(0, 1);
  const CPoint border(heading.right, heading.CenterPoint().y);
  Press(WM_MOUSEMOVE, border);
  // The state reads 8 over a column border, 6 over a row border and 0 where nothing can be
  // dragged.
  ASSERT_EQ(8, table->GetMouseState());
  Press(WM_LBUTTONDOWN, border, MK_LBUTTON);
  // The cursor is held right of the column's left edge, inside the grid.
  CRect clip, grid;
  ::GetClipCursor(&clip);
  table->GetGridRect(&grid);
  // The clip rectangle is in screen coordinates, so the expected corner is converted before the
  // comparison.
  CPoint origin(heading.left, grid.top);
  table->ClientToScreen(&origin);
  EXPECT_EQ(origin.x, clip.left);
  EXPECT_EQ(origin.y, clip.top);
  EXPECT_EQ(grid.Width(), clip.right - clip.left + (heading.left - grid.left));
  // No move is sent between press and release: the width comes from the release point alone,
  // measured from the column's left edge.
  Press(WM_LBUTTONUP, CPoint(heading.left + 80, border.y));
  EXPECT_EQ(80, table->GetColumnWidth(1));
  ::GetClipCursor(&clip);
  EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN), clip.right) << "the release frees the cursor";

  // A row border in the fixed columns, once rows may be resized: never
  // below 20, kept in the profile.
  const CRect first = Cell(2, 0);
  Press(WM_MOUSEMOVE, CPoint(first.CenterPoint().x, first.bottom));
  EXPECT_EQ(0, table->GetMouseState()) << "the initial style resizes no rows";
  table->SetStyleBits(0x10000, 0);
  struct Case {
    int dragTo;
    int expected;
  } cases[] = {{35, 35}, {5, 20}};
  for (const Case& c : cases) {
    // Read anew in each pass, since the first drag changes the row heights and with them the
    // border's place.
    const CRect row = Cell(2, 0);
    const CPoint rowBorder(row.CenterPoint().x, row.bottom);
    Press(WM_MOUSEMOVE, rowBorder);
    ASSERT_EQ(6, table->GetMouseState());
    Press(WM_LBUTTONDOWN, rowBorder, MK_LBUTTON);
    // The height is the release point less the row's top: 35 is taken as it is, 5 is raised to 20.
    Press(WM_LBUTTONUP, CPoint(rowBorder.x, row.top + c.dragTo));
    for (int r = 1; r < 6; ++r) EXPECT_EQ(c.expected, table->GetRowHeight(r)) << "every data row";
    // The profile gets the height after the limit, 20 and not 5. A key never written would read 0
    // and fail.
    EXPECT_EQ(c.expected, look.written["表格行高度"]);
  }
}

TEST_F(GridMouse, DoubleClickOnAColumnBorderFitsTheColumn) {
  table->SetItemText(3, 2, "a rather long text for this column");
  const CRect heading = Cell(0, 2);
  const CPoint border(heading.right, heading.CenterPoint().y);
  const int before = table->GetColumnWidth(2);
  // The double click acts on the border state, which this move sets.
  Press(WM_MOUSEMOVE, border);
  Press(WM_LBUTTONDBLCLK, border, MK_LBUTTON);
  EXPECT_GT(table->GetColumnWidth(2), before);
}

TEST_F(GridMouse, ABorderDragShowsAnInvertedLineThatFollowsTheMouse) {
  const CRect heading = Cell(0, 1);
  const CPoint border(heading.right, heading.CenterPoint().y);
  CRect area;
  table->GetGridRect(&area);
  // Paints what is pending, so that the first count sees the finished grid.
  table->UpdateWindow();
  const auto lineAt = [&](int x) {
    // Counts white pixels in a strip two wide, from the top of row 3 to the bottom of row 5.
    return CountColor(table->GetSafeHwnd(), CRect(x, Cell(3, 0).top, x + 2, Cell(5, 0).bottom), RGB(255, 255, 255));
  };
  const int target = heading.right + 40;
  // White already there, such as text or grid lines, is subtracted from the later count.
  const int before = lineAt(target);
  Press(WM_MOUSEMOVE, border);
  Press(WM_LBUTTONDOWN, border, MK_LBUTTON);
  Press(WM_MOUSEMOVE, CPoint(target, border.y), MK_LBUTTON);
  // More than half of the strip must turn white: with three rows of 20 pixels the strip has 120,
  // so the gain must pass 60.
  EXPECT_GT(lineAt(target) - before, 2 * (Cell(5, 0).bottom - Cell(3, 0).top) / 2) << "the black background inverted";
  EXPECT_EQ(0, lineAt(border.x + 20)) << "no line left where the mouse passed";
  Press(WM_LBUTTONUP, CPoint(target, border.y));
  EXPECT_EQ(target - heading.left, table->GetColumnWidth(1));
}

// Keeps the edits the grid starts.
class EditingTable : public CQVGridTable {
 public:
  // The base is not called, so no editor opens and the focus stays with the table.
  void OnEditCell(int row, int col, UINT key) override { edits.push_back({row, col, key}); }
  struct Edit {
    int row, col;
    UINT key;
  };
  std::vector<Edit> edits;
};

TEST(GridAutoScroll, HoldingTheFocusCellBelowTheViewMovesTheFocusDown) {
  TestLook look;
  HostWindow host;
  auto* table = new EditingTable;
  for (int id : {10058, 10049, 10050}) table->AddColumn(id);
  ASSERT_NE(0u, table->Create(CRect(0, 0, 300, 150), &host, 0));
  GridTableInit setup;
  setup.rows = 30;
  table->InitTable(setup);
  CellRange visible;
  table->GetVisibleRange(&visible);
  // Thirty rows do not fit into 150 pixels, so rows remain below this one to scroll to.
  const int last = visible.maxRow;
  CRect cell;
  table->GetCellRect(last, 1, &cell);
  const LPARAM at = MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y);
  table->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  table->SendMessage(WM_LBUTTONUP, 0, at);
  // This first click only moves the focus. The next press then lands on a cell that already has
  // it, which is what starts the timer.
  ASSERT_EQ(last, table->GetFocusCell().row);

  table->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_NE(0u, table->m_nAutoScrollTimer) << "the focus cell lies on the view's edge";
  EXPECT_EQ(table, CWnd::GetCapture());
  // 30 pixels under the bottom edge of the table. WM_TIMER carries no point, so the real cursor
  // has to be placed there.
  CPoint below(cell.CenterPoint().x, 150 + 30);
  table->ClientToScreen(&below);
  ::SetCursorPos(below.x, below.y);
  // 513 is the id of the scroll timer; sending the tick by hand spares the test the wait.
  table->SendMessage(WM_TIMER, 513, 0);
  EXPECT_EQ(last + 1, table->GetFocusCell().row) << "one row per tick";
  table->SendMessage(WM_TIMER, 513, 0);
  EXPECT_EQ(last + 2, table->GetFocusCell().row);
  table->SendMessage(WM_LBUTTONUP, 0, at);
  EXPECT_EQ(0u, table->m_nAutoScrollTimer);
  // One edit for two releases: the first click, which moved the focus, started none. The edited
  // row is the focus row, not the one under the release point.
  ASSERT_EQ(1u, table->edits.size()) << "the release starts editing the focus cell";
  EXPECT_EQ(last + 2, table->edits[0].row);
  EXPECT_EQ(UINT(VK_LBUTTON), table->edits[0].key);
}

}  // namespace
