// The grid painted into its window image, checked by pixels at named
// cells: sign colours, the sorted heading, the grid-line setting and three
// sections side by side.
#include <gtest/gtest.h>

#include "quotation/grid/QVGridTable.h"
#include "support.h"

namespace {

constexpr int kColumns[] = {ColumnId::Code, ColumnId::Name, ColumnId::Price, ColumnId::Change,
                            10057,          10051,          10052,           10053};

// A quote table whose grid-line setting is the look's layout id 1.
class PaintedTable : public CQVGridTable {
 public:
  int GetLayoutId() override { return 1; }
};

class GridPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<HostWindow>(600, 400);
    table = new PaintedTable;
    for (int id : kColumns) table->AddColumn(id);
    ASSERT_NE(0u, table->Create(CRect(0, 0, 600, 400), host.get(), 0, WS_CHILD | WS_VISIBLE));
    GridTableInit setup;
    setup.rows = 30;
    table->InitTable(setup);
    ASSERT_EQ(30, table->GetRowCount());
    ASSERT_EQ(8, table->GetColumnCount());
    ASSERT_EQ(2, table->GetFixedColumnCount());
  }
  void TearDown() override { host.reset(); }

  CRect Cell(int row, int col) {
    CRect rect;
    EXPECT_TRUE(table->GetCellRect(row, col, &rect)) << row << "," << col;
    return rect;
  }
  int Count(int row, int col, COLORREF color) {
    table->Invalidate();
    return CountColor(table->GetSafeHwnd(), Cell(row, col), color);
  }
  int CountText(int row, int col, COLORREF color) {
    table->Invalidate();
    return CountColor(table->GetSafeHwnd(), Cell(row, col), color, kTextTolerance);
  }

  TestLook look;
  std::unique_ptr<HostWindow> host;
  PaintedTable* table = nullptr;  // deleted with its window
};

TEST_F(GridPaint, SignPrefixChoosesTheTextColour) {
  table->SetItemText(1, 2, "+12.50");
  table->SetItemText(2, 2, "-3.00");
  table->SetItemText(3, 2, " 5.00");
  table->SetItemText(4, 2, "");
  struct Case {
    int row;
    int rise, fall, level;  // 1: some pixels of that colour, 0: none
  } cases[] = {{1, 1, 0, 0}, {2, 0, 1, 0}, {3, 0, 0, 1}, {4, 0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.rise, CountText(c.row, 2, test_colors::Rise) > 0) << "row " << c.row;
    EXPECT_EQ(c.fall, CountText(c.row, 2, test_colors::Fall) > 0) << "row " << c.row;
    EXPECT_EQ(c.level, CountText(c.row, 2, test_colors::Level) > 0) << "row " << c.row;
  }
  // The heading shows the column title in the fixed-row colour.
  EXPECT_GT(CountText(0, 2, test_colors::FixedRowText), 0);
}

TEST_F(GridPaint, SortedHeadingIsFilledAndItsTextInverted) {
  table->SetSortColumn(3, TRUE);
  const COLORREF ascendingText = RGB(255, 255, 255 - 200);
  const CRect heading = Cell(0, 3);
  EXPECT_GT(Count(0, 3, test_colors::SortAscending), heading.Width() * heading.Height() / 2);
  EXPECT_GT(CountText(0, 3, ascendingText), 0);
  EXPECT_EQ(0, Count(0, 4, test_colors::SortAscending)) << "only the sorted heading";

  table->SetSortColumn(3, FALSE);
  EXPECT_EQ(0, Count(0, 3, test_colors::SortAscending));
  EXPECT_GT(Count(0, 3, test_colors::SortDescending), 0);
  EXPECT_GT(CountText(0, 3, RGB(255 - 200, 255, 255 - 200)), 0);
}

TEST_F(GridPaint, GridLineSettingChoosesTheLines) {
  struct Case {
    const char* setting;
    bool horizontal, vertical;
  } cases[] = {{"1", true, false}, {"2", false, true}, {"3", true, true}, {"4", false, false}, {"x", false, false}};
  for (const Case& c : cases) {
    look.lineSetting = c.setting;
    table->OnStyleSettingChanged(1);
    const CRect cell = Cell(5, 4);
    const int horizontal = CountColor(table->GetSafeHwnd(), CRect(cell.left, cell.bottom, cell.right - 1, cell.bottom),
                                      test_colors::HorzLine);
    const int vertical = CountColor(table->GetSafeHwnd(), CRect(cell.right, cell.top, cell.right, cell.bottom - 1),
                                    test_colors::VertLine);
    table->Invalidate();
    EXPECT_EQ(c.horizontal, horizontal > 0) << "setting " << c.setting;
    EXPECT_EQ(c.vertical, vertical > 0) << "setting " << c.setting;
  }
}

TEST_F(GridPaint, ThreeSectionsContinueTheRows) {
  CRect client;
  table->GetClientRect(&client);
  table->SetSectionCount(3);
  CellRange visible;
  table->GetVisibleRange(&visible);
  const int perSection = visible.maxRow;
  ASSERT_GT(perSection, 3);
  table->SetRowsPerSection(perSection);
  table->SetRowCount(3 * perSection + 1);
  table->SetItemText(2, 2, "+1.00");
  table->SetItemText(perSection + 2, 2, "-1.00");
  table->SetItemText(2 * perSection + 2, 2, "+2.00");
  table->Invalidate();
  // Row 2 of every section: rise in the first, fall in the second, rise in the third.
  const CRect second = Cell(perSection + 2, 2);
  const CRect first = Cell(2, 2);
  EXPECT_EQ(first.top, second.top);
  EXPECT_EQ(first.left + client.Width() / 3, second.left);
  EXPECT_GT(CountText(2, 2, test_colors::Rise), 0);
  EXPECT_GT(CountText(perSection + 2, 2, test_colors::Fall), 0);
  EXPECT_EQ(0, CountText(perSection + 2, 2, test_colors::Rise));
  EXPECT_GT(CountText(2 * perSection + 2, 2, test_colors::Rise), 0);
  // Sections have no grid lines; the headings repeat in every section.
  EXPECT_EQ(0, Count(2, 2, test_colors::HorzLine));
  EXPECT_GT(CountText(0, 2, test_colors::FixedRowText), 0);
  CRect thirdHeading = Cell(0, 2);
  thirdHeading.OffsetRect(2 * (client.Width() / 3), 0);
  EXPECT_GT(CountColor(table->GetSafeHwnd(), thirdHeading, test_colors::FixedRowText, kTextTolerance), 0);
}

TEST_F(GridPaint, HeadersWithoutColumnItemsShowOnlyTheBackground) {
  CQVGridCtrl* plain = new CQVGridCtrl(5, 3, 1, 1);
  ASSERT_NE(0u, plain->Create(CRect(0, 0, 200, 150), host.get(), 0, WS_CHILD | WS_VISIBLE));
  plain->SetItemText(1, 1, "+9.99");
  plain->Invalidate();
  EXPECT_EQ(0, CountColor(plain->GetSafeHwnd(), CRect(0, 0, 199, 149), test_colors::Rise, kTextTolerance));
  EXPECT_GT(CountColor(plain->GetSafeHwnd(), CRect(0, 0, 199, 149), test_colors::Background), 0);
}

}  // namespace
