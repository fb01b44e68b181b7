// The quote-table base: column placement, the column map, the setup of
// rows, pages, widths in characters, the value texts and the cell setters.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "platform/idtable.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/TableAnswers.h"
#include "quotation/grid/ValueFormat.h"
#include "support.h"

namespace {

// Lists the ids in column order, so that one comparison checks both which columns exist and where
// they went.
std::vector<int> ColumnIds(CQVGridTable& table) {
  std::vector<int> ids;
  for (int i = 0; i < table.GetColumnItemCount(); ++i) ids.push_back(table.GetColumnDef(i)->columnId);
  return ids;
}

// Each case adds ids in one order and checks where they end up. Adding 10047, 10058 and 10073
// gives the reverse order with all three fixed, while 10049 stays behind the fixed columns.
// Repeated ids add nothing, and 10100, which has no definition, is skipped.
TEST(TableColumns, FixedColumnsFindTheirPlaces) {
  TestLook look;
  struct Case {
    const char* name;
    std::vector<int> added;
    std::vector<int> expected;
    int fixedColumns;
  } cases[] = {
      {"name, code, number", {10047, 10058, 10073}, {10073, 10058, 10047}, 3},
      {"marker after the name", {10058, 10047, 10076}, {10058, 10047, 10076}, 3},
      {"marker before the code", {10058, 10049, 10076}, {10076, 10058, 10049}, 2},
      {"info mine after the number", {10049, 10050, 10075, 10073}, {10073, 10075, 10049, 10050}, 2},
      {"an id twice", {10049, 10047, 10049, 10047}, {10047, 10049}, 1},
      {"no definition", {10100, 10049}, {10049}, 0},
      {"times go first", {10058, 11000}, {11000, 10058}, 2},
  };
  for (const Case& c : cases) {
    // A fresh table per case keeps the columns of one case out of the next.
    CQVGridTable table;
    for (int id : c.added) table.AddColumn(id);
    EXPECT_EQ(c.expected, ColumnIds(table)) << c.name;
    EXPECT_EQ(c.fixedColumns, table.GetFixedColumnCount()) << c.name;
  }
}

TEST(TableColumns, MapGivesTheFirstColumnOfAnId) {
  TestLook look;
  CQVGridTable table;
  table.AddColumn(10049);
  table.AddColumn(10050);
  // Unlike AddColumn, inserting by id accepts an id already present. The second 10049 lands at 2,
  // yet the lookup below must still answer 0.
  table.InsertColumnById(10049, 2);
  EXPECT_EQ(0, table.GetColumnIndex(10049));
  EXPECT_EQ(1, table.GetColumnIndex(10050));
  EXPECT_EQ(-1, table.GetColumnIndex(10051));
  EXPECT_EQ(1, table.InsertColumnById(10051, -1)) << "a negative position changes nothing";
  // Two added columns plus the inserted duplicate; the refused insertion of 10051 added none.
  EXPECT_EQ(3, table.GetColumnItemCount());
  // Price and open sort by absolute value in every table.
  EXPECT_TRUE(GetColProperty(10049)->attributes & ColumnAttr::SortAbsolute);
  // The pair -1, -1 removes all the columns.
  table.DeleteColumns(-1, -1);
  EXPECT_EQ(0, table.GetColumnItemCount());
  EXPECT_EQ(0, table.GetFixedColumnCount());
}

// Counts the page notifications that report tables answer with requests.
class ScrollCountingTable : public CQVGridTable {
 public:
  int scrolled = 0;
  // Does not call the base method, so the counter is the notification's sole effect in this table.
  void OnPageScrolled(int, int) override { ++scrolled; }
};

TEST(TableColumns, GridColumnsForItemsCopyTheColumnShowingThem) {
  TestLook look;
  ScrollCountingTable table;
  table.AddColumn(ColumnId::Code);
  table.AddColumn(ColumnId::Price);
  GridTableInit setup;
  // The heading counts as a row: rows 1 and 2 hold data, row 0 the titles.
  setup.rows = 3;
  table.InitTable(setup);
  // Text and focus both go into the column about to be copied, so that the copy and the shift of
  // the focus can each be seen.
  table.SetItemText(1, 1, "12.50");
  table.SetFocusCell(1, 1);
  ColumnItem* price = table.GetColumnDef(1);
  ASSERT_NE(nullptr, price);

  // Two columns have the indexes 0 and 1, so 2 is refused; appending is asked for with -1 instead.
  EXPECT_EQ(-1, table.InsertGridColumn(price, 2, 0, 0, nullptr, 0)) << "an index past the columns";
  // The item already shows in column 1: a copy goes in at 1.
  ASSERT_EQ(1, table.InsertGridColumn(price, 1, 0, 0, nullptr, 0));
  EXPECT_EQ(3, table.GetColumnCount());
  // Rows hold their own cells, so each must have grown along with the column count.
  for (int row = 0; row < 3; ++row) EXPECT_EQ(3, table.GetRow(row)->GetSize());
  EXPECT_STREQ("12.50", table.GetCell(1, 1)->text);
  EXPECT_STREQ("12.50", table.GetCell(1, 2)->text);
  // The heading cell carries the address of its ColumnItem, so both columns showing the price
  // refer to one item.
  EXPECT_EQ(reinterpret_cast<DWORD_PTR>(price), table.GetCell(0, 1)->data);
  EXPECT_STREQ(price->text, table.GetCell(0, 1)->text);
  EXPECT_EQ(2, table.GetFocusCell().col) << "the focus column moves right with its column";
  EXPECT_EQ(1, table.scrolled) << "a copied column asks for its data";

  // A new item appended: an empty column with the item in its heading.
  ColumnItem change(ColumnId::Change);
  // Three columns exist by now, so the appended one gets index 3.
  ASSERT_EQ(3, table.InsertGridColumn(&change, -1, 0, 0, nullptr, 0));
  EXPECT_STREQ("", table.GetCell(1, 3)->text);
  EXPECT_EQ(reinterpret_cast<DWORD_PTR>(&change), table.GetCell(0, 3)->data);
  EXPECT_EQ(49, table.GetColumnWidth(3));
  // Still 1: no column was copied this time, and the new one starts empty without asking for data.
  EXPECT_EQ(1, table.scrolled);

  // Given cell data fills every row; replacing takes the column to the right.
  CGridCell data;
  data.text = "given";
  // The third argument, 1, asks for replacement: column 0 is overwritten and the count stays at 4
  // instead of rising to 5. Data rows take "given", but row 0 keeps the title of the item.
  ASSERT_EQ(0, table.InsertGridColumn(&change, 0, 1, 0, &data, 0));
  EXPECT_EQ(4, table.GetColumnCount());
  EXPECT_STREQ("given", table.GetCell(2, 0)->text);
  EXPECT_STREQ(change.text, table.GetCell(0, 0)->text) << "the heading shows the item";
}

// The tables are handed pointers to these elements, so the returned vector has to stay alive and
// must not be resized while a table uses it.
std::vector<StockUserInfo> MakeStocks(int count) {
  std::vector<StockUserInfo> stocks(count);
  for (int i = 0; i < count; ++i) {
    stocks[i].codeInfo.type = 0x6100;
    char code[16];
    std::snprintf(code, sizeof code, "AU%04d", i);
    // Copies the six characters without the terminating zero: index 1 gives "AU0001". The format
    // keeps to six characters for indexes up to 9999.
    std::memcpy(stocks[i].codeInfo.code, code, 6);
    std::snprintf(stocks[i].name, sizeof stocks[i].name, "黄金%d", i);
    stocks[i].prevClose = 30000 + i;
  }
  return stocks;
}

// With 44 instruments and the heading the table needs 45 rows. The first pass makes 30 of them and
// the rest follow while messages are processed, so the test checks the state both before and after
// pumping.
TEST(TableSetup, LongRowListsArriveInTwoSteps) {
  TestLook look;
  HostWindow host;
  CQVGridTable* table = new CQVGridTable;
  table->AddColumn(10047);
  table->AddColumn(10058);
  table->AddColumn(10049);
  ASSERT_NE(0u, table->Create(CRect(0, 0, 400, 300), &host, 0));
  GridTableInit setup;
  setup.rows = 1;
  table->InitTable(setup);
  std::vector<StockUserInfo> stocks = MakeStocks(44);
  CArray<StockUserInfo*, StockUserInfo*> list;
  // Takes the address of the vector's own element; a loop variable held by value would leave
  // pointers to a dead copy.
  for (StockUserInfo& stock : stocks) list.Add(&stock);
  table->SetRowStocks(list);
  ASSERT_EQ(45, table->GetRowStockCount()) << "one empty entry for the heading";

  GridTableInit rows;
  // This option makes InitTable take its rows from the list, which is why SetRowStocks has to come
  // first.
  rows.options = TableInit::RowList;
  table->InitTable(rows);
  EXPECT_EQ(30, table->GetRowCount());
  // The pending figure is the full row count to be reached, 45, not the 15 rows still to come. It
  // drops to 0 once they are there.
  EXPECT_EQ(45, table->GetPendingRows());
  EXPECT_STREQ("黄金0", table->GetItemText(1, table->GetColumnIndex(10047)));
  // Waits for at most 30 rounds of 100 ms, about three seconds, and stops as soon as the rows are
  // complete.
  for (int waited = 0; waited < 30 && table->GetRowCount() != 45; ++waited) platform::test::PumpFor(100);
  EXPECT_EQ(45, table->GetRowCount());
  EXPECT_EQ(0, table->GetPendingRows());
  EXPECT_STREQ("黄金43", table->GetItemText(44, table->GetColumnIndex(10047)));
  // Row numbers run one ahead of the list because the heading takes row 0: row 44 shows element
  // 43.
  EXPECT_EQ(&stocks[43], table->GetRowStock(44));
}

// The id a table's requests carry goes with the table: a table made later
// where a destroyed one was (the same address) takes no answer to the
// destroyed one's requests.
TEST(TableSetup, ATableMadeWhereADestroyedOneWasTakesNoneOfItsAnswers) {
  TestLook look;
  // Building both tables in this buffer makes the shared address certain instead of leaving it to
  // the allocator. The buffer needs the alignment of the class for placement new.
  alignas(CQVGridTable) unsigned char place[sizeof(CQVGridTable)];
  auto* first = new (place) CQVGridTable;
  const uint32_t id = platform::IdOf(first);
  std::vector<BYTE> answer(20, 0);
  // The answer carries the requesting table's id in bytes 4 to 7, which is what IsOwnAnswer is
  // tested on here.
  std::memcpy(answer.data() + 4, &id, sizeof id);
  EXPECT_TRUE(IsOwnAnswer(answer.data(), answer.size(), first));
  // An object made by placement new is ended by calling its destructor; delete would try to free
  // the stack buffer.
  first->~CQVGridTable();
  EXPECT_EQ(nullptr, platform::Resolve(id));
  auto* second = new (place) CQVGridTable;
  // The bytes still hold the first table's id, so an equal address must not be enough for a match.
  EXPECT_FALSE(IsOwnAnswer(answer.data(), answer.size(), second));
  second->~CQVGridTable();
}

TEST(TableSetup, ShortRowListsArriveAtOnce) {
  TestLook look;
  CQVGridTable table;
  table.AddColumn(10047);
  GridTableInit setup;
  table.InitTable(setup);
  std::vector<StockUserInfo> stocks = MakeStocks(5);
  CArray<StockUserInfo*, StockUserInfo*> list;
  for (StockUserInfo& stock : stocks) list.Add(&stock);
  table.SetRowStocks(list);
  GridTableInit rows;
  rows.options = TableInit::RowList;
  table.InitTable(rows);
  // Five instruments and the heading stay under the 30 rows of the first pass above, so nothing is
  // left pending.
  EXPECT_EQ(6, table.GetRowCount());
  EXPECT_EQ(0, table.GetPendingRows());
  // Index 0 belongs to the heading and has no instrument.
  EXPECT_EQ(nullptr, table.GetRowStockByIndex(0));
}

// A paged grid whose data rectangle holds three rows of 20 pixels.
class Paging : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<HostWindow>();
    grid = new CQVGridCtrl(1, 1, 1, 1);
    // The height is 90: 20 for the heading, 60 for three rows and 10 left over, too little for a
    // fourth row.
    ASSERT_NE(0u, grid->Create(CRect(0, 0, 300, 20 + 3 * 20 + 10), host.get(), 0));
    grid->SetPaging(TRUE);
  }
  // Returns each page as an inclusive pair of first and last data row, so a whole layout compares
  // in one expectation.
  std::vector<std::pair<int, int>> Pages() {
    std::vector<std::pair<int, int>> pages;
    for (int i = 0; i < grid->GetPageCount(); ++i)
      pages.emplace_back(grid->GetPageInfo(i)->firstRow, grid->GetPageInfo(i)->lastRow);
    return pages;
  }
  // Declared before the host so that it is destroyed after it: the look is still installed while
  // the window goes away.
  TestLook look;
  std::unique_ptr<HostWindow> host;
  CQVGridCtrl* grid = nullptr;
};

// Eight rows less the heading are seven data rows, which at three per page give {1,3}, {4,6} and
// {7,7}. With two sections a page takes six rows. A grid without data rows still gets one page,
// {1,1}.
TEST_F(Paging, PagesFollowTheRowsThatFit) {
  using Pages_ = std::vector<std::pair<int, int>>;
  struct Case {
    const char* name;
    int sections;
    int rows;  // the fixed row included
    Pages_ expected;
  } cases[] = {
      {"seven rows", 1, 8, {{1, 3}, {4, 6}, {7, 7}}},
      {"six rows", 1, 7, {{1, 3}, {4, 6}}},
      {"no rows", 1, 1, {{1, 1}}},
      {"two sections halve the pages", 2, 8, {{1, 6}, {7, 7}}},
  };
  for (const Case& c : cases) {
    // Set for every case, since the same grid carries the section count over from the case before.
    grid->SetSectionCount(c.sections);
    int perPage = 0;
    grid->CountPages(c.rows, &perPage);
    // The figure counts rows per section, so it stays 3 even where a page of two sections holds
    // six.
    EXPECT_EQ(3, perPage) << c.name;
    ASSERT_EQ(1, grid->BuildPages(c.rows, -1, 0)) << c.name;
    EXPECT_EQ(c.expected, Pages()) << c.name;
  }
}

// Page keys go round from either end to the other, whereas the scroll bar stops at the last page.
// Seven data rows make pages 0 to 2.
TEST_F(Paging, PageKeysWrapAndPageDownStopsAtTheLastPage) {
  grid->BuildPages(8, -1, 0);
  ASSERT_EQ(3, grid->GetPageCount());
  EXPECT_EQ(0, grid->GetCurrentPage());
  grid->OnPageKey(VK_PRIOR);
  EXPECT_EQ(2, grid->GetCurrentPage()) << "page up on the first page shows the last";
  grid->OnPageKey(VK_NEXT);
  EXPECT_EQ(0, grid->GetCurrentPage()) << "page down on the last page shows the first";
  grid->OnPageKey(VK_END);
  EXPECT_EQ(2, grid->GetCurrentPage());
  // The scroll bar's page down on the last page keeps a page to show.
  grid->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(2, grid->GetCurrentPage());
  ASSERT_NE(nullptr, grid->GetCurRowData());
  EXPECT_EQ(7, grid->GetCurRowData()->firstRow);
  grid->SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
  EXPECT_EQ(1, grid->GetCurrentPage());
  grid->OnPageKey(VK_HOME);
  EXPECT_EQ(0, grid->GetCurrentPage());
}

TEST_F(Paging, AppendingToAFullLastPageOpensANewOne) {
  grid->BuildPages(7, -1, 0);  // {1,3} {4,6}
  grid->OnPageKey(VK_END);
  ASSERT_EQ(1, grid->GetCurrentPage());
  // Both pages are full, so row 7 needs a page of its own. The result is 1 when a page was opened
  // and 0 when, as with the next row, the last page had room.
  EXPECT_EQ(1, grid->AppendRows(1));
  EXPECT_EQ(3, grid->GetPageCount());
  EXPECT_EQ(2, grid->GetCurrentPage()) << "the last page was shown: the new one is";
  EXPECT_EQ(0, grid->AppendRows(1));
  // Row 8 joined row 7, which turns {7,7} into {7,8}.
  EXPECT_EQ(8, grid->GetPageInfo(2)->lastRow);
}

TEST_F(Paging, UpAndDownAtAPageEdgeShiftThePagesByARow) {
  using Pages_ = std::vector<std::pair<int, int>>;
  grid->BuildPages(11, -1, 0);  // ten data rows
  ASSERT_EQ((Pages_{{1, 3}, {4, 6}, {7, 9}, {10, 10}}), Pages());
  // The grid holds just one page of rows, so a focus row is relative to the page: data row = first
  // row of the page + focus row - 1. Focus row 3 on page {2,4} is data row 4.
  grid->SetRowCount(4);  // the heading and a page of rows
  grid->SetColumnCount(2);
  // The first argument is 1 for up and 0 for down; a result of 0 means that the pages did not
  // move.
  EXPECT_EQ(0, grid->ShiftPages(1, 1)) << "up on the first page";
  // Starts on the bottom row of page 0, so the first key press already crosses an edge.
  grid->GoToRow(3, 1);
  auto press = [&](UINT key) { grid->SendMessage(WM_KEYDOWN, key, 1); };
  // What one key press must leave behind. After the first Down page 0 keeps {1,3}, page 1 becomes
  // {2,4} and overlaps it, and the later pages run on from row 5.
  struct Step {
    UINT key;
    Pages_ pages;
    int page, focusRow, dataRow;
  } steps[] = {
      // Down at the bottom of page 0: a page one row further opens after it.
      {VK_DOWN, {{1, 3}, {2, 4}, {5, 7}, {8, 10}}, 1, 3, 4},
      {VK_DOWN, {{1, 3}, {3, 5}, {6, 8}, {9, 10}}, 1, 3, 5},
      {VK_UP, {{1, 3}, {3, 5}, {6, 8}, {9, 10}}, 1, 2, 4},
      {VK_UP, {{1, 3}, {3, 5}, {6, 8}, {9, 10}}, 1, 1, 3},
      // Up at the top: the row above comes in; the last page keeps the end.
      {VK_UP, {{1, 3}, {2, 4}, {5, 7}, {8, 10}}, 1, 1, 2},
      // Page 1 reaching the start of page 0: the pages are built anew.
      {VK_UP, {{1, 3}, {4, 6}, {7, 9}, {10, 10}}, 0, 1, 1},
  };
  int index = 0;
  // The steps build on each other: each key starts from the pages and focus left by the one
  // before, so their order matters.
  for (const Step& step : steps) {
    press(step.key);
    EXPECT_EQ(step.pages, Pages()) << "step " << index;
    EXPECT_EQ(step.page, grid->GetCurrentPage()) << "step " << index;
    EXPECT_EQ(step.focusRow, grid->GetFocusCell().row) << "step " << index;
    EXPECT_EQ(step.dataRow, grid->GetCurRowIndex()) << "step " << index;
    ++index;
  }
  grid->OnPageKey(VK_END);
  grid->GoToRow(10, 1);
  EXPECT_EQ(0, grid->ShiftPages(0, 10)) << "down at the last row";
}

TEST(TableWidths, PixelsBecomeCharactersRoundedUp) {
  TestLook look;
  HostWindow host;
  CQVGridTable* table = new CQVGridTable;
  table->AddColumn(10058);
  table->AddColumn(10049);
  ASSERT_NE(0u, table->Create(CRect(0, 0, 400, 300), &host, 0));
  GridTableInit setup;
  setup.rows = 3;
  table->InitTable(setup);
  const int unit = table->FontUnit(table->GetGroupFont(2));
  // With a unit of one pixel, 7 * unit + 1 would be exactly eight characters and the rounding
  // would go untested.
  ASSERT_GT(unit, 1);
  ColProperty* price = GetColProperty(10049);
  // The definition is shared between tables, so its width is put back below, before the resets
  // read it and before other tests run.
  const signed char saved = price->width;
  // One pixel more than seven characters counts as eight; exactly seven stays seven.
  table->SetColumnWidthChars(1, 7 * unit + 1);
  EXPECT_EQ(8, price->width);
  table->SetColumnWidthChars(1, 7 * unit);
  EXPECT_EQ(7, price->width);
  price->width = saved;

  table->ResetColumnWidthById(10049);
  const int byId = table->GetColumnWidth(1);
  table->ResetColumnWidth(1);
  // Resetting by index leaves the column one pixel wider than resetting by id.
  EXPECT_EQ(byId + 1, table->GetColumnWidth(1));
  EXPECT_EQ(7 * table->FontUnit(table->GetGroupFont(0)), table->GetColumnWidthForId(10100)) << "no definition";
  EXPECT_TRUE(CSize(0, 0) == table->GetTextExtent(1, 1, "", nullptr)) << "an empty text has no extent";
}

// The sign tells how the value compares with the reference, not whether it is negative: 12345
// against 12000 gives "+123.45", 11000 gives "-110.00", and an equal value gets a blank. Zero, or
// a value that rounds to it such as 40 / 100 without decimals, shows the placeholder.
TEST(ValueTexts, FlagsAndPlaceholders) {
  TestLook look;
  struct Case {
    // A divisor of 0 leaves the value undivided, so 42 stays "+42", while a negative one gives the
    // placeholder.
    long value, reference, divisor;
    // Negative decimals pad with zeros to that many digits: 7 with -3 becomes "+007".
    int decimals, flags;
    const char* expected;
  } cases[] = {
      {12345, 12000, 100, 2, 0, "+123.45"},
      {11000, 12000, 100, 2, 0, "-110.00"},
      {12000, 12000, 100, 2, 0, " 120.00"},
      {12345, 12000, 100, 2, ValueFlag::NoPlus, " 123.45"},
      {11000, 12000, 100, 2, ValueFlag::NoMinus, " 110.00"},
      {250, 0, 100, 2, ValueFlag::Percent, "+2.50%"},
      {0, 5, 1, 2, 0, " －"},
      {0, 5, 1, 2, ValueFlag::BlankForEmpty, " "},
      {42, 0, 0, 0, 0, "+42"},
      {42, 0, -5, 2, 0, " －"},
      {40, 0, 100, 0, ValueFlag::Percent, " －%"},
      {7, 0, 1, -3, 0, "+007"},
      {-7, 0, 1, 1, 0, "-7.0"},
  };
  for (const Case& c : cases) {
    char text[kValueTextSize];
    FormatLongValue(c.value, c.reference, c.divisor, c.decimals, text, c.flags);
    EXPECT_STREQ(c.expected, text) << c.value << "/" << c.divisor << " flags " << c.flags;
  }
  // A huge server double stays within the buffer.
  char small[16];
  FormatDoubleValue(1e300, 0, 1, 4, small, 0, sizeof small);
  // 1e300 has 301 digits; the size argument of 16 cuts the text to 15 characters and the
  // terminating zero.
  EXPECT_EQ(15u, std::strlen(small));
}

TEST(TableCells, SettersChangeOnlyWhatDiffers) {
  TestLook look;
  CQVGridTable table;
  EXPECT_EQ(-1, table.SetCellDouble(1, 0, 1.0, 0, 1, 2, 0, 0)) << "no columns";
  table.AddColumn(10047);
  table.AddColumn(10049);
  GridTableInit setup;
  setup.rows = 3;
  table.InitTable(setup);
  // With ById the second argument is a column id, here found at column 1; without the flag it is
  // an index. The sign again comes from the reference: 12.5 lies above 12.
  EXPECT_EQ(1, table.SetCellDouble(1, 10049, 12.5, 12, 1, 2, CellSet::ById, 0));
  EXPECT_STREQ("+12.50", table.GetItemText(1, 1));
  ColumnItem* price = table.GetColumnDef(1);
  EXPECT_NE(0u, price->pendingWidth);
  // Cleared so that a second write of the same text would show if it marked the column again.
  price->pendingWidth = 0;
  // Still answers 1 although nothing changes, so the result does not tell whether the text
  // differed.
  EXPECT_EQ(1, table.SetCellDouble(1, 10049, 12.5, 12, 1, 2, CellSet::ById, 0));
  EXPECT_EQ(0u, price->pendingWidth) << "the same text marks nothing";
  EXPECT_EQ(0, table.SetCellDouble(1, 10050, 1, 0, 1, 2, CellSet::ById, 0)) << "an id not shown";
  EXPECT_EQ(0, table.SetCellDouble(1, 5, 1, 0, 1, 2, 0, 0)) << "a column past the table";

  CellTextRecord record{2, 10049, "-1.00", CellSet::ById, 0};
  // SetCellText answers with the row, so 2 here and 0 for the heading below both mean success. An
  // id not shown gives -1, where SetCellDouble above gives 0.
  EXPECT_EQ(2, table.SetCellText(record));
  EXPECT_STREQ("-1.00", table.GetItemText(2, 1));
  record.column = 10050;
  EXPECT_EQ(-1, table.SetCellText(record));
  // A heading text becomes the column's title.
  CellTextRecord heading{0, 1, "价", 0, 0};
  EXPECT_EQ(0, table.SetCellText(heading));
  EXPECT_STREQ("价", price->text);
  // Fitting deals with the widths left pending by the setters and clears their marks.
  table.FitColumnsToWidth();
  EXPECT_EQ(0u, price->pendingWidth);
}

// Answers -2.5 for one finance column and 0 for the other, so the test sees both a printed value
// and an empty cell.
double FinanceOf(StockUserInfo*, int columnId) { return columnId == 11195 ? -2.5 : 0; }

TEST(TableCells, BaseColumnsComeFromTheInstrument) {
  TestLook look;
  CQVGridTable table;
  for (int id : {10047, 10058, 10073, 10075, 10076, 11195, 11196, 10049}) table.AddColumn(id);
  GridTableInit setup;
  setup.rows = 3;
  table.InitTable(setup);
  // The lookup belongs to the class, not to this table, so it is taken out again right after the
  // fill; otherwise later tests would use it too.
  CQVGridTable::SetFinanceLookup(&FinanceOf);
  std::vector<StockUserInfo> stocks = MakeStocks(2);
  table.FillRowCells(2, &stocks[1], 1);
  CQVGridTable::SetFinanceLookup(nullptr);
  // The number column shows the row, "2". Column 10075 writes the code with a blank after it, -2.5
  // prints with three decimals, and a finance value of 0 leaves its cell empty. The price also
  // stays empty, since this fill does not supply it.
  struct Case {
    int id;
    const char* text;
  } cases[] = {{10047, "黄金1"}, {10058, "AU0001"},  {10073, "2"}, {10075, "AU0001 "},
               {10076, "!"},     {11195, " -2.500"}, {11196, ""},  {10049, ""}};
  for (const Case& c : cases) EXPECT_STREQ(c.text, table.GetItemText(2, table.GetColumnIndex(c.id))) << c.id;
  EXPECT_EQ(&stocks[1], table.GetRowStock(2));
  // An instrument whose code is not valid fills nothing.
  StockUserInfo bad;
  table.FillRowCells(1, &bad, 1);
  EXPECT_STREQ("", table.GetItemText(1, table.GetColumnIndex(10047)));
}

}  // namespace
