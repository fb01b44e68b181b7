// The grid's cell store and geometry: counts and sizes, the deferred row
// deletion, refused indexes, the text sort and the cell and point table.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "quotation/grid/QVGridCtrl.h"
#include "quotation/grid/QVGridTable.h"
#include "support.h"

namespace {

// Builds grids and quote tables of known size and checks their cells, pixel positions, messages
// and sort orders. Tests that need a timer, geometry or messages create the grid inside a host
// window, with which it is deleted; tests of the cell store alone keep it on the stack without a
// window. Positions are worked out from the default cell of 49 by 20 pixels, so a change of those
// defaults moves many expected numbers. Row 0 and column 0 are fixed in these grids, so data
// starts at 1.
CQVGridCtrl* MakeGrid(HostWindow& host, int rows, int cols, int fixedRows = 1, int fixedCols = 1,
                      CRect rect = CRect(0, 0, 600, 400)) {
  CQVGridCtrl* grid = new CQVGridCtrl(rows, cols, fixedRows, fixedCols);
  EXPECT_NE(0u, grid->Create(rect, &host, 0, WS_CHILD | WS_VISIBLE));
  return grid;  // deleted with its window
}

TEST(GridStore, CountsBeforeAndAfterCreate) {
  TestLook look;
  CQVGridCtrl* grid = new CQVGridCtrl(10, 5, 1, 1);
  EXPECT_EQ(10, grid->GetRowCount());
  EXPECT_EQ(5, grid->GetColumnCount());
  EXPECT_EQ(1, grid->GetFixedRowCount());
  EXPECT_EQ(1, grid->GetFixedColumnCount());
  // The constructor fills the cell store, so rows and cells can be used before there is a window.
  for (int row = 0; row < 10; ++row) ASSERT_EQ(5, grid->GetRow(row)->GetSize()) << "row " << row;
  // An index equal to the count is already outside and gives null.
  EXPECT_EQ(nullptr, grid->GetCell(10, 0));
  EXPECT_EQ(nullptr, grid->GetCell(0, 5));

  HostWindow host;
  // The counter may have moved on in earlier tests of the same run, so the ids below are compared
  // with this one and not with a constant.
  const UINT first = grid->Create(CRect(0, 0, 300, 200), &host, 0);
  for (int row = 0; row < 10; ++row) EXPECT_EQ(20, grid->GetRowHeight(row)) << "row " << row;
  for (int col = 0; col < 5; ++col) EXPECT_EQ(49, grid->GetColumnWidth(col)) << "col " << col;
  // The header height has its own field; row 0 still reports 20 like the other rows.
  EXPECT_EQ(27, grid->m_nHeaderRowHeight);

  // Ids given by the grid follow each other; an explicit id still counts.
  CQVGridCtrl* second = new CQVGridCtrl;
  EXPECT_EQ(first + 1, second->Create(CRect(0, 0, 10, 10), &host, 0));
  CQVGridCtrl* third = new CQVGridCtrl;
  EXPECT_EQ(77u, third->Create(CRect(0, 0, 10, 10), &host, 77));
  CQVGridCtrl* fourth = new CQVGridCtrl;
  // The second grid took first + 1, and the third used up first + 2 although it was given 77.
  EXPECT_EQ(first + 3, fourth->Create(CRect(0, 0, 10, 10), &host, 0));
}

TEST(GridStore, CutRowsAreDeletedLater) {
  TestLook look;
  HostWindow host;
  CQVGridCtrl* grid = MakeGrid(host, 10, 3);
  grid->SetItemText(7, 1, "kept a while");
  ASSERT_TRUE(grid->SetRowCount(5));
  // The count drops at once, while the five cut rows wait for the timer.
  EXPECT_EQ(5, grid->GetRowCount());
  EXPECT_EQ(5, grid->GetPendingDeleteCount());
  // A second cut within the delay deletes the first at once.
  ASSERT_TRUE(grid->SetRowCount(3));
  // Cutting from 5 to 3 leaves two rows waiting. Had the first five stayed, there would be seven.
  EXPECT_EQ(2, grid->GetPendingDeleteCount());
  // The timer needs a running message loop, so the wait pumps messages, in steps of 100 ms and for
  // 4 seconds at most.
  for (int waited = 0; waited < 40 && grid->GetPendingDeleteCount(); ++waited) platform::test::PumpFor(100);
  EXPECT_EQ(0, grid->GetPendingDeleteCount());

  // Growing again gives fresh empty cells.
  grid->SetRowCount(8);
  // Row 7 held a text before the cut. An empty one shows that the old row is not brought back.
  EXPECT_EQ("", grid->GetItemText(7, 1));

  // Without a window no timer runs: the rows go at once.
  CQVGridCtrl bare(10, 2, 1, 1);
  bare.m_bAutoDelete = 0;
  // Deferred deletion would leave ten rows waiting here.
  bare.SetRowCount(0);
  EXPECT_EQ(0, bare.GetPendingDeleteCount());
}

TEST(GridStore, RefusedIndexesChangeNothing) {
  TestLook look;
  CQVGridCtrl grid(4, 3, 1, 1);
  // The calls run while this array is being filled, in the order written, and the loop just
  // compares results. The refusals differ: a bad row height gives 0 and a bad column width gives
  // -1. A width of 0 is accepted, but a height of 0 is not.
  struct Case {
    const char* name;
    int result, expected;
  } cases[] = {
      {"GetRowHeight(-1)", grid.GetRowHeight(-1), 0},
      {"GetColumnWidth(-1)", grid.GetColumnWidth(-1), -1},
      {"GetRowHeight(4)", grid.GetRowHeight(4), 0},
      {"GetColumnWidth(3)", grid.GetColumnWidth(3), -1},
      {"SetRowHeight(1, 0)", grid.SetRowHeight(1, 0), 0},
      {"SetColumnWidth(1, 0)", grid.SetColumnWidth(1, 0), 1},
      {"SetColumnWidth(1, -1)", grid.SetColumnWidth(1, -1), 0},
      {"InsertRow at 4", grid.InsertRow("x", 4), -1},
      {"DuplicateColumn to 3", grid.DuplicateColumn(0, 3), -1},
      {"DeleteRow(9)", grid.DeleteRow(9), 0},
      {"SetItemText(9, 0)", grid.SetItemText(9, 0, "x"), 0},
      {"SetRowHeights 2..1", grid.SetRowHeights(5, 2, 1), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.result) << c.name;
  // The refused insert, duplicate and delete must leave the grid at its first size.
  EXPECT_EQ(4, grid.GetRowCount());
  EXPECT_EQ(3, grid.GetColumnCount());
}

TEST(GridStore, InsertColumnOfShownIdIsRefused) {
  TestLook look;
  CQVGridTable table;
  table.AddColumn(ColumnId::Code);
  table.AddColumn(ColumnId::Price);
  GridTableInit setup;
  setup.rows = 3;
  table.InitTable(setup);
  ASSERT_EQ(2, table.GetColumnCount());
  // An id may appear once in a table. The refusal is -2, and it has to come before the grid
  // columns or the column items change, as the two counts below check.
  EXPECT_EQ(-2, table.InsertColumn(ColumnId::Price));
  EXPECT_EQ(2, table.GetColumnCount());
  EXPECT_EQ(2, table.GetColumnItemCount());
  // A new id goes in and its item follows the grid column.
  EXPECT_EQ(1, table.InsertColumn(ColumnId::Change, 1));
  EXPECT_EQ(3, table.GetColumnCount());
  // Grid columns and column items are two lists that must keep the same order. After the insert at
  // 1, Price moves to 2; after the delete it is back at 1.
  EXPECT_EQ(ColumnId::Change, table.GetColumnDef(1)->columnId);
  // The rows have to grow together, or a cell of the new column would be missing in some of them.
  for (int row = 0; row < 3; ++row) EXPECT_EQ(3, table.GetRow(row)->GetSize());
  // Deleting a column removes its item and keeps the rows equal.
  table.DeleteColumn(1);
  EXPECT_EQ(2, table.GetColumnCount());
  EXPECT_EQ(ColumnId::Price, table.GetColumnDef(1)->columnId);
}

TEST(GridStore, TextSortRunsFromTheLowestByteUpWhenAscending) {
  TestLook look;
  CQVGridCtrl grid(7, 2, 1, 1);
  // "中" in GBK: its lead byte is above every ASCII byte
  const char* texts[] = {"b", "d", "\xD6\xD0", "a", "c", "b"};
  for (int i = 0; i < 6; ++i) {
    grid.SetItemText(i + 1, 1, texts[i]);
    // Column 0 repeats the sort text with a suffix, so a row whose cells were not moved together
    // shows up.
    grid.SetItemText(i + 1, 0, CString(texts[i]) + "-row");
  }
  grid.SetRowHeight(2, 33);  // the height of "d" travels with it
  ASSERT_EQ(1, grid.SortTextItems(1, 1, 1));
  CString order;
  for (int row = 1; row < 7; ++row) order += grid.GetItemText(row, 1);
  // The bytes compare as unsigned. As signed values 0xD6 would be negative and put this text
  // before "a".
  EXPECT_EQ("abbcd\xD6\xD0", order);
  // The height was set on row 2, where "d" stood; "d" is fifth of the six texts in ascending order
  // and second in descending order.
  EXPECT_EQ(33, grid.GetRowHeight(5));
  for (int row = 1; row < 7; ++row) EXPECT_EQ(grid.GetItemText(row, 1) + "-row", grid.GetItemText(row, 0));

  ASSERT_EQ(1, grid.SortTextItems(1, 0, 1));
  order.Empty();
  for (int row = 1; row < 7; ++row) order += grid.GetItemText(row, 1);
  // Written as two literals because a hex escape takes in every hex digit after it, and the d, c
  // and b that follow are hex digits.
  EXPECT_EQ(
      "\xD6\xD0"
      "dcbba",
      order);
  EXPECT_EQ(33, grid.GetRowHeight(2));

  // First and last row are both 3, which leaves nothing to sort, and the call answers 0.
  EXPECT_EQ(0, grid.SortTextItems(1, 1, 3, 3)) << "a range of one row";
  EXPECT_EQ(0, grid.SortTextItems(2, 1, 1)) << "a column past the grid";
}

TEST(GridGeometry, CellsAndPoints) {
  TestLook look;
  HostWindow host;
  CQVGridCtrl* grid = MakeGrid(host, 6, 4);
  // Row and column are found separately, so one can be -1 while the other is valid. The point (10,
  // 45) lies in row 45 / 20 = 2 and in the fixed column, which reads as -1 when fixed cells are
  // not allowed. The last cell ends at x 195 and y 119, one pixel before the area beyond the grid.
  struct PointCase {
    const char* name;
    CPoint point;
    int allowFixed;
    CCellID expected;
  } points[] = {
      {"first data cell", {50, 21}, 1, {1, 1}},
      {"header of the fixed column", {10, 10}, 1, {0, 0}},
      {"header without fixed cells", {10, 10}, 0, {-1, -1}},
      {"data row in the fixed column without fixed cells", {10, 45}, 0, {2, -1}},
      {"last cell", {49 * 4 - 1, 20 * 6 - 1}, 1, {5, 3}},
      {"below the last row", {60, 20 * 6 + 3}, 1, {-1, 1}},
      {"right of the last column", {49 * 4 + 3, 30}, 1, {1, -1}},
  };
  for (const PointCase& c : points) {
    const CCellID cell = grid->CellFromPoint(c.point, c.allowFixed);
    EXPECT_EQ(c.expected.row, cell.row) << c.name;
    EXPECT_EQ(c.expected.col, cell.col) << c.name;
  }
  CRect rect;
  ASSERT_TRUE(grid->GetCellRect(2, 3, &rect));
  // Right and bottom are the last pixels inside the cell: column 3 runs from 3 * 49 = 147 to 195,
  // and row 2 from 40 to 59.
  EXPECT_EQ(CRect(147, 40, 195, 59), rect);
  EXPECT_FALSE(grid->GetCellRect(6, 0, &rect));

  // Two sections of 20 rows: row 25 shows in the right half at row 5.
  CQVGridCtrl* split = MakeGrid(host, 41, 3);
  split->SetSectionCount(2);
  split->SetRowsPerSection(20);
  CRect area;
  split->GetGridRect(&area);
  // The rectangle is that of one section, half of the 600 pixels of the window.
  EXPECT_EQ(300, area.Width());
  ASSERT_TRUE(split->GetCellRect(25, 1, &rect));
  // Row 25 is 25 - 20 = 5 rows down in the second section, so it starts at y 100, and its columns
  // are shifted by the section's 300 pixels.
  EXPECT_EQ(CRect(300 + 49, 100, 300 + 97, 119), rect);
  // The way back: 60 pixels into the section is column 1, and 105 / 20 = 5 plus the 20 rows of the
  // left section is row 25.
  const CCellID hit = split->CellFromPoint(CPoint(300 + 60, 105));
  EXPECT_EQ(25, hit.row);
  EXPECT_EQ(1, hit.col);
  const CCellID header = split->CellFromPoint(CPoint(300 + 60, 5));
  EXPECT_EQ(-1, header.row) << "the header of a right section is no cell";
}

TEST(GridGeometry, ScrollPositionRoundsTheTopRowUp) {
  TestLook look;
  HostWindow host;
  CQVGridCtrl* grid = MakeGrid(host, 100, 3, 1, 1, CRect(0, 0, 300, 200));
  grid->UpdateScrollBars();
  // The range counts pixels and leaves out the fixed row: 2000 - 20 - 1 = 1979, the last position
  // and not the length.
  EXPECT_EQ(100 * 20 - 20 - 1, grid->GetVertScrollRange());
  // The two columns beside the fixed one give 98 pixels and so a last position of 97, although 147
  // pixels of columns fit into 300.
  EXPECT_EQ(49 * 2 - 1, grid->GetHorzScrollRange()) << "set even when the columns fit";
  // 25 pixels scroll row 1 away and cut 5 pixels off row 2, so the first row counted as visible is
  // row 3.
  grid->SetScrollPosition(1, 25);
  EXPECT_EQ(25, grid->GetScrollPosition(1));
  EXPECT_EQ(3, grid->GetTopLeftCell().row);
  CellRange visible;
  grid->GetVisibleRange(&visible);
  EXPECT_EQ(3, visible.minRow);
  // 160 / 20 gives 8 more rows, so the last visible row is 11.
  EXPECT_EQ(3 + (200 - 20 - 20) / 20, visible.maxRow);

  // All rows fitting give no vertical range.
  grid->SetRowCount(5);
  grid->UpdateScrollBars();
  // Five rows take 100 of the 200 pixels.
  EXPECT_EQ(0, grid->GetVertScrollRange());
}

// A top-level window that keeps the grid notifications it receives.
class NotifyOwner : public HostWindow {
 public:
  std::vector<std::pair<int, int>> cells;  // (row, column) of each WM_NOTIFY
  std::vector<UINT> codes;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFY) {
      const GridNotify* notify = reinterpret_cast<const GridNotify*>(lParam);
      cells.emplace_back(notify->row, notify->column);
      codes.push_back(notify->header.code);
      // A value of its own, so the test can see that the owner's answer comes back through
      // SendNotification. The message is not passed on to the base.
      return 5;
    }
    return HostWindow::WindowProc(message, wParam, lParam);
  }
};

TEST(GridMessages, NotificationsNeedTheirStyleBit) {
  TestLook look;
  NotifyOwner parent;
  CQVGridCtrl* grid = MakeGrid(parent, 4, 3);
  EXPECT_EQ(0, grid->SendNotification(1, 2, -106)) << "the initial style sends nothing";
  EXPECT_TRUE(parent.cells.empty());
  grid->SetStyleBits(GridStyle::Notify, 0);
  EXPECT_EQ(5, grid->SendNotification(1, 2, -106));
  ASSERT_EQ(1u, parent.cells.size());
  EXPECT_EQ(std::make_pair(1, 2), parent.cells[0]);
  // The header's code is unsigned, so the negative code is cast in the same way before comparing.
  EXPECT_EQ(static_cast<UINT>(-106), parent.codes[0]);
}

TEST(GridMessages, AWheelNotchPostsOneArrowKey) {
  TestLook look;
  HostWindow host;
  CQVGridCtrl* grid = MakeGrid(host, 4, 3);
  // A notch is 120 units: -360 gives three keys, and 60, half a notch, gives none.
  struct Case {
    short delta;
    UINT key;
    int count;
  } cases[] = {{120, VK_UP, 1}, {-120, VK_DOWN, 1}, {-360, VK_DOWN, 3}, {60, 0, 0}};
  for (const Case& c : cases) {
    // The distance travels as a signed value in the high word; the cast to WORD keeps the bits of
    // a negative one.
    grid->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), 0);
    int seen = 0;
    MSG msg;
    // The keys are posted, so they wait in the queue. Removing them here lets the next case start
    // with none.
    while (::PeekMessage(&msg, grid->GetSafeHwnd(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
      EXPECT_EQ(c.key, msg.wParam) << c.delta;
      ++seen;
    }
    EXPECT_EQ(c.count, seen) << c.delta;
  }
}

TEST(GridSort, ColumnKindsChooseTheComparison) {
  TestLook look;
  HostWindow host;
  CQVGridTable* table = new CQVGridTable;
  for (int id : {10047, 10049, 10050}) table->AddColumn(id);
  ASSERT_NE(0u, table->Create(CRect(0, 0, 400, 300), &host, 0));
  GridTableInit setup;
  setup.rows = 4;
  table->InitTable(setup);
  const int name = table->GetColumnIndex(10047), price = table->GetColumnIndex(10049),
            change = table->GetColumnIndex(10050);
  // In a number column "abc" counts as 0, which puts it between -3 and 1.5. By absolute value the
  // order is 0, 1.5, 3. As text the first bytes decide: '-' comes before '1', and '1' before 'a'.
  struct Case {
    const char* name;
    int col, ascending;
    const char* order;
  } cases[] = {
      {"numbers ascending run from small to large", change, 1, "-3|abc|1.5|"},
      {"numbers descending", change, 0, "1.5|abc|-3|"},
      {"absolute values", price, 1, "abc|1.5|-3|"},
      {"texts ascending run from the lowest byte up", name, 1, "-3|1.5|abc|"},
      {"texts descending from the highest byte down", name, 0, "abc|1.5|-3|"},
  };
  for (const Case& c : cases) {
    const char* texts[] = {"1.5", "-3", "abc"};
    // The texts are written again for each case, so a sort never starts from the order the last
    // one left.
    for (int row = 1; row < 4; ++row) table->SetItemText(row, c.col, texts[row - 1]);
    ASSERT_EQ(1, table->SortItems(c.col, c.ascending, 1)) << c.name;
    CString order;
    for (int row = 1; row < 4; ++row) order += table->GetItemText(row, c.col) + "|";
    EXPECT_STREQ(c.order, order) << c.name;
  }
  // Clicks: the first sorts ascending, the second reverses, another column starts again.
  table->OnFixedRowClick(CCellID(0, change));
  EXPECT_EQ(change, table->GetSortColumn());
  EXPECT_TRUE(table->IsSortAscending());
  table->OnFixedRowClick(CCellID(0, change));
  EXPECT_FALSE(table->IsSortAscending());
  table->OnFixedRowClick(CCellID(0, price));
  EXPECT_EQ(price, table->GetSortColumn());
  EXPECT_TRUE(table->IsSortAscending());
  // Answers 1 when there was a sort to drop and 0 when there was none; the sort column is -1
  // afterwards.
  EXPECT_EQ(1, table->ClearSort());
  EXPECT_EQ(0, table->ClearSort());
  EXPECT_EQ(-1, table->GetSortColumn());
}

// The code column counts as numbers by its attributes, but its texts are
// codes: gold's letter codes and the share codes sort by their bytes, in the
// order the table's own sort of the column gives its next page.
TEST(GridSort, TheCodeColumnSortsLetterCodesByTheirBytes) {
  TestLook look;
  HostWindow host;
  CQVGridTable* table = new CQVGridTable;
  for (int id : {ColumnId::Name, ColumnId::Code, ColumnId::Price}) table->AddColumn(id);
  ASSERT_NE(0u, table->Create(CRect(0, 0, 400, 300), &host, 0));
  GridTableInit setup;
  setup.rows = 6;
  table->InitTable(setup);
  const int code = table->GetColumnIndex(ColumnId::Code), name = table->GetColumnIndex(ColumnId::Name);
  ASSERT_GE(code, 0);
  ASSERT_GE(name, 0);
  // The test has a point just while the column is marked as numeric; otherwise a plain text sort
  // would pass it as well.
  ASSERT_TRUE(table->GetColumnItem(code)->Attributes() & ColumnAttr::TypeNumber) << "a numeric column by its kind";
  // Digits come before capital letters in byte order, and "AG" before "AU". Compared as numbers,
  // the letter codes would have no value to tell them apart.
  struct Case {
    const char* name;
    int ascending;
    const char* order;
  } cases[] = {
      {"ascending from the lowest byte up", 1, "600000|600009|AG9999|AU9995|AU9999|"},
      {"descending from the highest byte down", 0, "AU9999|AU9995|AG9999|600009|600000|"},
  };
  for (const Case& c : cases) {
    const char* texts[] = {"AU9999", "600009", "AG9999", "AU9995", "600000"};
    for (int row = 1; row < 6; ++row) {
      table->SetItemText(row, code, texts[row - 1]);
      // The name is built from the code, so the pair can be checked again after the sort.
      table->SetItemText(row, name, CString("name of ") + texts[row - 1]);
    }
    ASSERT_EQ(1, table->SortItems(code, c.ascending, 1)) << c.name;
    CString order;
    for (int row = 1; row < 6; ++row) {
      order += table->GetItemText(row, code) + "|";
      EXPECT_EQ(CString("name of ") + table->GetItemText(row, code), table->GetItemText(row, name))
          << "rows move whole";
    }
    EXPECT_STREQ(c.order, order) << c.name;
  }
  // a numeric column sorted after it compares numbers again
  const int price = table->GetColumnIndex(ColumnId::Price);
  // As texts these would run 1.5, 10, 100, 20, 9, so the expected order shows that the numeric
  // comparison is back after the code column.
  const char* prices[] = {"10", "9", "100", "1.5", "20"};
  for (int row = 1; row < 6; ++row) table->SetItemText(row, price, prices[row - 1]);
  ASSERT_EQ(1, table->SortItems(price, 1, 1));
  CString order;
  for (int row = 1; row < 6; ++row) order += table->GetItemText(row, price) + "|";
  EXPECT_STREQ("1.5|9|10|20|100|", order);
}

}  // namespace
