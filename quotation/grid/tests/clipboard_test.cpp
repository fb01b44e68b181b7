// Column moves with the sort mark, and the clipboard: the instrument key in
// a private format beside its code as text, and pasted text split into
// cells.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "quotation/grid/QVGridTable.h"
#include "support.h"

namespace {

// A move puts column from before the column that stood at to, so 1 to 4 gives "0|2|3|1|4|" with
// the moved heading at index 3, while 3 to 1 lands at index 1. That is why 2 to 3 changes nothing:
// column 2 stands before column 3 already.
TEST(ColumnMoves, ColumnsMoveAndTheSortMarkFollowsItsHeading) {
  TestLook look;
  // Both sort fields are column indexes, -1 meaning no mark, and sortAfter counts in the new
  // order. With the mark on 2 and a move from 1 to 4, heading 2 slides down to index 1 and the
  // mark goes with it.
  struct Case {
    const char* name;
    int from, to, sortColumn;
    const char* order;
    int result, sortAfter;
  } cases[] = {
      {"right", 1, 4, -1, "0|2|3|1|4|", 1, -1},
      {"left", 3, 1, -1, "0|3|1|2|4|", 1, -1},
      {"onto the right neighbour", 2, 3, -1, "0|1|2|3|4|", 0, -1},
      {"onto itself", 2, 2, -1, "0|1|2|3|4|", 0, -1},
      {"a fixed column", 0, 3, -1, "0|1|2|3|4|", 0, -1},
      {"past the end", 1, 5, -1, "0|1|2|3|4|", 0, -1},
      {"the sorted column right", 1, 4, 1, "0|2|3|1|4|", 1, 3},
      {"the sorted column left", 3, 1, 3, "0|3|1|2|4|", 1, 1},
      {"across the sorted column right", 1, 4, 2, "0|2|3|1|4|", 1, 1},
      {"across the sorted column left", 3, 1, 2, "0|3|1|2|4|", 1, 3},
      {"beside the sorted column", 2, 4, 1, "0|1|3|2|4|", 1, 1},
  };
  for (const Case& c : cases) {
    CQVGridCtrl grid(3, 5, 1, 1);
    // Heading and row 2 get a digit and a letter of the same offset, which lets the last check
    // pair them again after the move.
    for (int col = 0; col < 5; ++col) {
      grid.SetItemText(0, col, CString(static_cast<char>('0' + col)));
      grid.SetItemText(2, col, CString(static_cast<char>('a' + col)));
    }
    grid.SetSortColumn(c.sortColumn, TRUE);
    EXPECT_EQ(c.result, grid.MoveColumn(c.from, c.to)) << c.name;
    CString order;
    for (int col = 0; col < grid.GetColumnCount(); ++col) order += grid.GetItemText(0, col) + "|";
    EXPECT_STREQ(c.order, order) << c.name;
    EXPECT_EQ(c.sortAfter, grid.GetSortColumn()) << c.name;
    // Each heading names its old column: a heading '3' must stand over 'd', wherever the column is
    // now.
    for (int col = 0; col < 5; ++col)
      EXPECT_EQ(grid.GetItemText(0, col)[0] - '0' + 'a', grid.GetItemText(2, col)[0]) << c.name << " rows follow";
  }
}

// An editable grid of 8 rows and 4 columns.
class Paste : public ::testing::Test {
 protected:
  // Without the Editable style a paste returns 0 and writes nothing, so the fixture sets it for
  // every test.
  Paste() : grid(8, 4, 1, 1) { grid.SetStyleBits(GridStyle::Editable, 0); }
  // Joins the four cells of a row, the fixed column 0 included, so "1" and "2" in columns 2 and 3
  // read "||1|2|".
  CString Row(int row) {
    CString text;
    for (int col = 0; col < 4; ++col) text += grid.GetItemText(row, col) + "|";
    return text;
  }
  TestLook look;
  CQVGridCtrl grid;
};

TEST_F(Paste, TextFillsCellsByLinesAndSeparators) {
  // Pasting starts at row and col. A tab or comma steps one column right, a line end goes to the
  // next row and back to the starting column: "1\t2\n3\t4" at 5,2 fills 5,2 and 5,3, then 6,2 and
  // 6,3. Fields past column 3 are dropped, as "r" and "s" are.
  struct Case {
    const char* name;
    const char* text;
    int row, col;
    std::vector<std::pair<int, const char*>> rows;
  } cases[] = {
      {"tabs and lines", "1\t2\n3\t4", 5, 2, {{5, "||1|2|"}, {6, "||3|4|"}}},
      {"trimmed around commas", " x , y ", 2, 1, {{2, "|x|y||"}}},
      {"runs of separators count once", "a,,b", 1, 1, {{1, "|a|b||"}}},
      {"past the last column", "p\tq\tr\ts", 3, 2, {{3, "||p|q|"}}},
      {"Windows line ends", "m\r\nn\r\n", 1, 1, {{1, "|m|||"}, {2, "|n|||"}}},
  };
  for (const Case& c : cases) {
    // The cases share one grid, so what an earlier one pasted has to go first; the heading row
    // stays out of it.
    for (int row = 1; row < 8; ++row)
      for (int col = 0; col < 4; ++col) grid.SetItemText(row, col, "");
    EXPECT_EQ(1, grid.PasteTextToGrid(c.row, c.col, c.text, std::strlen(c.text))) << c.name;
    for (const auto& expected : c.rows) EXPECT_STREQ(expected.second, Row(expected.first)) << c.name;
  }
  EXPECT_TRUE(grid.GetGridStyle() & GridStyle::Modified);
}

TEST_F(Paste, ABlockWithoutNulIsReadWithinItsSize) {
  // The size passed is 3, so the last cell must be exactly "8", with nothing read from behind the
  // array.
  const char block[] = {'7', '\t', '8'};  // no terminator
  EXPECT_EQ(1, grid.PasteTextToGrid(1, 1, block, sizeof block));
  EXPECT_STREQ("|7|8||", Row(1));
}

TEST_F(Paste, ReadOnlyGridsAndCellsTakeNothing) {
  // Here the grid is editable and the single cell refuses; the second grid below lacks the
  // Editable style and refuses as a whole.
  grid.SetItemState(1, 1, CellState::ReadOnly);
  EXPECT_EQ(0, grid.PasteTextToGrid(1, 1, "z", 1));
  CQVGridCtrl fixed(3, 3, 1, 1);
  EXPECT_EQ(0, fixed.PasteTextToGrid(1, 1, "z", 1));
  EXPECT_STREQ("", fixed.GetItemText(1, 1));
}

// Returns the whole memory block of a format, terminator included, which is why the expected
// strings are built with explicit lengths. A format that is not on the clipboard gives an empty
// string.
std::string ClipboardBytes(UINT format) {
  std::string bytes;
  if (!::OpenClipboard(nullptr)) return "<no clipboard>";
  // The handle stays the clipboard's property: its bytes are copied before CloseClipboard, and it
  // is unlocked but not freed.
  if (HGLOBAL block = ::GetClipboardData(format)) {
    const char* data = static_cast<const char*>(::GlobalLock(block));
    bytes.assign(data, ::GlobalSize(block));
    ::GlobalUnlock(block);
  }
  ::CloseClipboard();
  return bytes;
}

// A failed ASSERT leaves this helper but not the test that called it.
void PutText(const char* text) {
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  // SetClipboardData wants movable memory and CF_TEXT a closing NUL. Once handed over, the block
  // belongs to the system, so it is not freed here.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
  std::memcpy(::GlobalLock(block), text, std::strlen(text) + 1);
  ::GlobalUnlock(block);
  ::SetClipboardData(CF_TEXT, block);
  ::CloseClipboard();
}

TEST(Clipboard, CopyPutsTheKeyBesideTheCodeText) {
  TestLook look;
  HostWindow host;
  CQVGridTable* table = new CQVGridTable;
  table->AddColumn(ColumnId::Name);
  table->AddColumn(ColumnId::Price);
  ASSERT_NE(0u, table->Create(CRect(0, 0, 300, 200), &host, 0));
  GridTableInit setup;
  setup.rows = 1;
  table->InitTable(setup);
  StockUserInfo gold;
  gold.codeInfo.type = 0x1100;  // a type whose low byte is NUL
  std::memcpy(gold.codeInfo.code, "600001", 6);
  CArray<StockUserInfo*, StockUserInfo*> list;
  list.Add(&gold);
  table->SetRowStocks(list);
  GridTableInit rows;
  rows.options = TableInit::RowList;
  table->InitTable(rows);

  // Known text goes in first, so that the refused copy can be seen to have left the clipboard as
  // it was.
  PutText("left alone");
  table->SetFocusCell(-1, -1);
  EXPECT_EQ(0, table->CopyTextFromGrid()) << "no current row";
  EXPECT_EQ(std::string("left alone\0", 11), ClipboardBytes(CF_TEXT));

  table->SetFocusCell(1, 1);
  EXPECT_EQ(1, table->CopyTextFromGrid());
  // The key is the 16-bit type, low byte first (0x1100 gives 00 11), then the six code characters,
  // 8 bytes in all. The literal is split because "\x11" would otherwise take the digits that
  // follow into its escape.
  EXPECT_EQ(std::string("\x00\x11"
                        "600001",
                        8),
            ClipboardBytes(::RegisterClipboardFormat(kCodeInfoClipboardFormat)));
  EXPECT_EQ(std::string("600001\0", 7), ClipboardBytes(CF_TEXT));

  // Cut needs the editable style; paste reads the text back into cells.
  table->OnEditCut();
  // The focus is still on cell 1,1, where the paste begins, so the first field of the text below
  // lands there.
  table->SetStyleBits(GridStyle::Editable, 0);
  PutText("+1.00\t-2.00");
  table->OnEditPaste();
  EXPECT_STREQ("+1.00", table->GetItemText(1, 1));
}

}  // namespace
