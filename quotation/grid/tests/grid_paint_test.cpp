// The grid painted into its window image, checked by pixels at named
// cells: sign colours, the sorted heading, the grid-line setting and three
// sections side by side.
#include <gtest/gtest.h>

#include "quotation/grid/QVGridTable.h"
#include "support.h"

namespace {

// The order matters: tests address columns by index, so Price is column 2 and Change column 3.
// SetUp expects the first two, Code and Name, to become the fixed columns.
constexpr int kColumns[] = {ColumnId::Code, ColumnId::Name, ColumnId::Price, ColumnId::Change,
                            10057,          10051,          10052,           10053};

// A quote table whose grid-line setting is the look's layout id 1.
class PaintedTable : public CQVGridTable {
 public:
  int GetLayoutId() override { return 1; }
};

// The look is declared before the host, so it exists before the table is built and outlives it.
// The fixture keeps a plain pointer to the table and must not use it once the host is gone.
class GridPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<HostWindow>(600, 400);
    table = new PaintedTable;
    // Columns are added before Create and InitTable; the column counts are asserted after
    // InitTable has run.
    for (int id : kColumns) table->AddColumn(id);
    ASSERT_NE(0u, table->Create(CRect(0, 0, 600, 400), host.get(), 0, WS_CHILD | WS_VISIBLE));
    GridTableInit setup;
    setup.rows = 30;
    table->InitTable(setup);
    ASSERT_EQ(30, table->GetRowCount());
    ASSERT_EQ(8, table->GetColumnCount());
    ASSERT_EQ(2, table->GetFixedColumnCount());
  }
  // Destroys the window, and the table with it, while the look is still alive.
  void TearDown() override { host.reset(); }

  CRect Cell(int row, int col) {
    CRect rect;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so needs a void
    // function.
    EXPECT_TRUE(table->GetCellRect(row, col, &rect)) << row << "," << col;
    return rect;
  }
  // Matches the exact colour, for fills and lines. The table is invalidated first, so the count
  // reflects texts and settings changed since the last paint.
  int Count(int row, int col, COLORREF color) {
    table->Invalidate();
    return CountColor(table->GetSafeHwnd(), Cell(row, col), color);
  }
  // Like Count, but with a tolerance, since smoothed glyph edges need not have the exact text
  // colour.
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
  // A leading blank in place of a sign stands for an unchanged value and gives the level colour.
  table->SetItemText(3, 2, " 5.00");
  table->SetItemText(4, 2, "");
  struct Case {
    int row;
    int rise, fall, level;  // 1: some pixels of that colour, 0: none
  } cases[] = {{1, 1, 0, 0}, {2, 0, 1, 0}, {3, 0, 0, 1}, {4, 0, 0, 0}};
  // Each row is checked for all three colours, so a wrong extra colour fails too: row 1 must have
  // rise pixels and neither fall nor level ones.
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
  // Each channel is 255 minus the fill's channel: the text RGB(255, 255, 55) belongs to a fill of
  // RGB(0, 0, 200). The descending text below, RGB(55, 255, 55), belongs to RGB(200, 0, 200).
  const COLORREF ascendingText = RGB(255, 255, 255 - 200);
  const CRect heading = Cell(0, 3);
  // More than half of the cell must be fill, which leaves room for the title's glyphs and still
  // rules out a mere mark or frame.
  EXPECT_GT(Count(0, 3, test_colors::SortAscending), heading.Width() * heading.Height() / 2);
  EXPECT_GT(CountText(0, 3, ascendingText), 0);
  EXPECT_EQ(0, Count(0, 4, test_colors::SortAscending)) << "only the sorted heading";

  // The same column turned to descending must lose the ascending fill completely, not just gain
  // the other one.
  table->SetSortColumn(3, FALSE);
  EXPECT_EQ(0, Count(0, 3, test_colors::SortAscending));
  EXPECT_GT(Count(0, 3, test_colors::SortDescending), 0);
  EXPECT_GT(CountText(0, 3, RGB(255 - 200, 255, 255 - 200)), 0);
}

TEST_F(GridPaint, GridLineSettingChoosesTheLines) {
  // Setting 1 draws horizontal lines, 2 vertical ones, 3 both. The value 4 and a text that is no
  // number draw none.
  struct Case {
    const char* setting;
    bool horizontal, vertical;
  } cases[] = {{"1", true, false}, {"2", false, true}, {"3", true, true}, {"4", false, false}, {"x", false, false}};
  for (const Case& c : cases) {
    // The look gets the new value before the table is told. The id passed is the one GetLayoutId
    // returns.
    look.lineSetting = c.setting;
    table->OnStyleSettingChanged(1);
    const CRect cell = Cell(5, 4);
    // The lines lie on the cell's bottom row and right column. This rectangle has equal top and
    // bottom and still covers one pixel row, because CountColor includes the right and bottom
    // edges. The corner pixel is left out, as the other line may cross there.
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
  // The section count is set before the visible range is read, so that the range is that of the
  // divided grid.
  table->SetSectionCount(3);
  CellRange visible;
  table->GetVisibleRange(&visible);
  // Row 0 is the heading and data rows start at 1, so the index of the last visible row is also
  // the number of data rows in a section.
  const int perSection = visible.maxRow;
  ASSERT_GT(perSection, 3);
  table->SetRowsPerSection(perSection);
  // One heading row plus three full sections. With 15 rows per section that is 46 rows, and rows
  // 2, 17 and 32 stand side by side.
  table->SetRowCount(3 * perSection + 1);
  table->SetItemText(2, 2, "+1.00");
  table->SetItemText(perSection + 2, 2, "-1.00");
  table->SetItemText(2 * perSection + 2, 2, "+2.00");
  table->Invalidate();
  // Row 2 of every section: rise in the first, fall in the second, rise in the third.
  const CRect second = Cell(perSection + 2, 2);
  const CRect first = Cell(2, 2);
  EXPECT_EQ(first.top, second.top);
  // The second section starts one third of the client width to the right, at the same height.
  EXPECT_EQ(first.left + client.Width() / 3, second.left);
  EXPECT_GT(CountText(2, 2, test_colors::Rise), 0);
  EXPECT_GT(CountText(perSection + 2, 2, test_colors::Fall), 0);
  // The second section must show its own row; a repeat of row 2 would leave rise pixels here.
  EXPECT_EQ(0, CountText(perSection + 2, 2, test_colors::Rise));
  EXPECT_GT(CountText(2 * perSection + 2, 2, test_colors::Rise), 0);
  // Sections have no grid lines; the headings repeat in every section.
  EXPECT_EQ(0, Count(2, 2, test_colors::HorzLine));
  EXPECT_GT(CountText(0, 2, test_colors::FixedRowText), 0);
  // GetCellRect gives the heading of the first section, so the third one is reached by moving the
  // rectangle two thirds to the right: 400 pixels in a client area 600 wide.
  CRect thirdHeading = Cell(0, 2);
  thirdHeading.OffsetRect(2 * (client.Width() / 3), 0);
  EXPECT_GT(CountColor(table->GetSafeHwnd(), thirdHeading, test_colors::FixedRowText, kTextTolerance), 0);
}

TEST_F(GridPaint, HeadersWithoutColumnItemsShowOnlyTheBackground) {
  CQVGridCtrl* plain = new CQVGridCtrl(5, 3, 1, 1);
  ASSERT_NE(0u, plain->Create(CRect(0, 0, 200, 150), host.get(), 0, WS_CHILD | WS_VISIBLE));
  // The text has a plus sign, which in a table column would give rise pixels; here, without column
  // items, none may appear.
  plain->SetItemText(1, 1, "+9.99");
  plain->Invalidate();
  // The edges are inclusive, so 199 and 149 cover the whole window of 200 by 150.
  EXPECT_EQ(0, CountColor(plain->GetSafeHwnd(), CRect(0, 0, 199, 149), test_colors::Rise, kTextTolerance));
  EXPECT_GT(CountColor(plain->GetSafeHwnd(), CRect(0, 0, 199, 149), test_colors::Background), 0);
}

TEST_F(GridPaint, ArrowColumnsShowAGlyphBesideSignedValues) {
  // maskRef points at the attributes in the shared column definition, so flipping the flag acts on
  // the table at once, and on other tables too. No ASSERT stands between the change and the
  // restore, because an early return would leave the flag changed for later tests.
  DWORD* attributes = table->GetColumnDef(3)->maskRef;
  const DWORD saved = *attributes;
  table->SetItemText(1, 3, "-0.30");
  // A blank and a full-width dash are the display of an empty value.
  table->SetItemText(2, 3, " －");
  *attributes &= ~ColumnAttr::StyleArrows;
  // Counted without arrows first. The value's own glyphs are in both counts, so the difference
  // further down measures the arrow alone.
  const int fallPlain = Count(1, 3, test_colors::Fall);
  const int emptyPlain = Count(2, 3, test_colors::Level);
  *attributes |= ColumnAttr::StyleArrows;
  const int fallArrow = Count(1, 3, test_colors::Fall);
  const int emptyArrow = Count(2, 3, test_colors::Level);
  *attributes = saved;  // the definition is shared by every table
  EXPECT_GE(fallArrow - fallPlain, 20) << "a filled arrow in the fall colour";
  EXPECT_EQ(emptyPlain, emptyArrow) << "the empty value has no arrow";
}

TEST_F(GridPaint, BoxedCellsFrameTheirTextInWhite) {
  // A width of 120 leaves free ground to the left of the right-aligned text, which the check of
  // the first 20 pixels relies on.
  table->SetColumnWidth(2, 120);
  table->SetItemText(5, 2, "+12.50");  // the text is red: white is the frame
  const CRect cell = Cell(5, 2);
  // The table has 30 rows, so row 60 does not exist and the call returns 0 instead of 1.
  EXPECT_EQ(0, table->SetCellBoxed(60, 2, 0)) << "a missing cell";
  // The last argument works against intuition: 0 sets the box and 1, used at the end of the test,
  // removes it.
  ASSERT_EQ(1, table->SetCellBoxed(5, 2, 0));
  EXPECT_TRUE(table->GetItemState(5, 2) & CellState::Boxed);
  EXPECT_GT(Count(5, 2, test_colors::Level), 20);
  EXPECT_EQ(
      0, CountColor(table->GetSafeHwnd(), CRect(cell.left, cell.top, cell.left + 20, cell.bottom), test_colors::Level))
      << "a right-aligned text is framed, not the whole cell";
  table->SetCellBoxed(5, 2, 1);
  EXPECT_EQ(0, Count(5, 2, test_colors::Level));
}

// The rise and fall marks of the 10076 column (a fixed column after the
// name) lie on the cell's own ground: the selection's in a selected row.
TEST(MarkerColumn, TheMarksOfASelectedRowLieOnTheSelection) {
  TestLook look;
  HostWindow host(400, 200);
  auto* table = new PaintedTable;  // deleted with its window
  for (int id : {int(ColumnId::Code), int(ColumnId::Name), int(ColumnId::Marker), int(ColumnId::Price)})
    table->AddColumn(id);
  ASSERT_NE(0u, table->Create(CRect(0, 0, 400, 200), &host, 0, WS_CHILD | WS_VISIBLE));
  GridTableInit setup;
  setup.rows = 5;
  table->InitTable(setup);
  // Code, Name and Marker are the fixed columns here, so the marker column has index 2.
  ASSERT_EQ(3, table->GetFixedColumnCount());
  ASSERT_EQ(ColumnId::Marker, table->GetColumnDef(2)->columnId);
  table->SetItemText(1, 2, "+");
  table->SetItemText(2, 2, "-");
  CClientDC dc(table);
  table->SetRowsSelected(&dc, 1, 1, 1, 0);
  // Row 1 is selected and row 2 is not. Both marks are expected in both rows, although one holds a
  // plus and the other a minus.
  for (int row : {1, 2}) {
    CRect marks;
    ASSERT_TRUE(table->GetCellRect(row, 2, &marks));
    // With inclusive edges this covers 32 by 16 pixels, starting 3 below the cell's top: the size
    // of the shared icon image checked in hosts_test.cpp.
    marks.top += 3;
    marks.bottom = marks.top + 15;
    marks.right = marks.left + 31;
    table->Invalidate();
    const HWND window = table->GetSafeHwnd();
    const int area = marks.Width() * marks.Height();
    EXPECT_GT(CountColor(window, marks, RGB(255, 0, 0)), 10) << "row " << row << ": the rise mark";
    EXPECT_GT(CountColor(window, marks, RGB(0, 255, 0)), 10) << "row " << row << ": the fall mark";
    const int selection = CountColor(window, marks, test_colors::SelectionBack);
    if (row == 1) EXPECT_GT(selection, area / 2) << "the selected row's marks on the selection";
    else EXPECT_EQ(0, selection) << "an unselected row's marks on the grid's ground";
  }
}

// Bars painted into a bitmap of 100 by 20 pixels first filled in a marker
// colour.
TEST(BarCells, ValuesBecomeBarsBetweenTheBounds) {
  TestLook look;
  // The grid has no window; DrawBarCell is called directly on a memory device context.
  CQVGridCtrl grid(2, 2, 1, 1);
  grid.SetStyleBits(GridStyle::DrawingOn, 0);
  // A colour the painting is not expected to use, so that untouched pixels can be told from
  // painted ones.
  constexpr COLORREF kMarker = RGB(1, 2, 3);
  constexpr DWORD kRight = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
  constexpr DWORD kLeft = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  // Bars keep 3 pixels from the cell's sides. The value 50 of 100 covers columns 3 to 39 and -50
  // covers 60 to 96, both 37 wide, so the length ignores the sign. A value at the minimum, or
  // equal bounds with a range of zero, still gives one pixel. The vertical case scans row 16,
  // because its front face begins at row 14.
  struct Case {
    const char* name;
    DWORD attributes, format;
    const char* text;
    double maximum, minimum;
    int result;
    int barLeft, barRight;  // columns painted in the bar's row; -1: none
    int barTop;             // first painted row of the bar's column
    int y = 10;             // the row scanned
  } cases[] = {
      {"horizontal from the left", ColumnAttr::HorzBar, kRight, "50", 100, 0, 0, 3, 3 + 37 - 1, 3},
      {"horizontal ending on the right", ColumnAttr::HorzBar, kLeft, "-50", 100, 0, 0, 100 - 3 - 37, 100 - 4, 3},
      {"the minimum keeps one pixel", ColumnAttr::HorzBar, kRight, "10", 100, 10, 0, 3, 3, 3},
      {"equal bounds keep one pixel", ColumnAttr::HorzBar, kRight, "10", 10, 10, 0, 3, 3, 3},
      // A column of full height with its depth: the front face starts a
      // quarter of its width (46 / 4) below the top, the top face above it;
      // its side face ends short of the half (50).
      {"vertical in the left half", ColumnAttr::VertBar, kLeft, "100", 100, 0, 0, 3, 40, 3 + 11, 16},
      {"above the maximum paints nothing", ColumnAttr::HorzBar, kRight, "150", 100, 0, 1, -1, -1, -1},
      {"no bar flag", 0, kRight, "50", 100, 0, 0, -1, -1, -1},
  };
  for (const Case& c : cases) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    {
      CClientDC screen(nullptr);
      // Made from the screen's context: a new memory context holds a monochrome bitmap, and one
      // compatible with it would lose the colours.
      bitmap.CreateCompatibleBitmap(&screen, 100, 20);
    }
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 100, 20, kMarker);
    ColumnItem column(ColumnId::Price);
    // The column and the item keep pointers, so each case gets its own copies of attributes and
    // format, which must live until DrawBarCell returns.
    DWORD attributes = c.attributes;
    column.maskRef = &attributes;
    DWORD format = c.format;
    GridCellItem item;
    item.text = c.text;
    item.formatRef = &format;
    item.textColorRef = NoColorRef();
    EXPECT_EQ(c.result,
              grid.DrawBarCell(&dc, &item, CRect(0, 0, 100, 20), 1, 0, &column, nullptr, nullptr, c.maximum, c.minimum))
        << c.name;
    const int y = c.y;
    // Left and right are the first and last painted pixels of the scanned row, top the first
    // painted one in the left column. All stay -1 if nothing but marker or background is found.
    int left = -1, right = -1, top = -1;
    for (int x = 0; x < 100; ++x) {
      const COLORREF pixel = dc.GetPixel(x, y);
      if (pixel != kMarker && pixel != test_colors::Background) {
        if (left < 0) left = x;
        right = x;
      }
    }
    // Skipped when no bar was found, as column -1 lies outside the bitmap.
    if (left >= 0)
      for (int row = 0; row < 20 && top < 0; ++row) {
        const COLORREF pixel = dc.GetPixel(left, row);
        if (pixel != kMarker && pixel != test_colors::Background) top = row;
      }
    EXPECT_EQ(c.barLeft, left) << c.name;
    EXPECT_EQ(c.barRight, right) << c.name;
    EXPECT_EQ(c.barTop, top) << c.name;
    // For a value above the maximum not even the background is filled, so the marker colour must
    // survive.
    if (c.result == 1) {
      EXPECT_EQ(kMarker, dc.GetPixel(50, 10)) << c.name << ": untouched";
    }
    // The bitmap is destroyed before the context, and a bitmap still selected into a context
    // cannot be deleted.
    dc.SelectObject(old);
  }
}

TEST(BarCells, ABarWithTextPaintsTheTextBesideIt) {
  TestLook look;
  CQVGridCtrl grid(2, 2, 1, 1);
  grid.SetStyleBits(GridStyle::DrawingOn, 0);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  {
    CClientDC screen(nullptr);
    bitmap.CreateCompatibleBitmap(&screen, 100, 20);
  }
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, 100, 20, test_colors::Background);
  ColumnItem column(ColumnId::Price);
  // The Graphic flag is what sets this case apart from the horizontal bars above. The result is
  // then 1 although a bar is painted, so 1 does not by itself mean an untouched cell.
  DWORD attributes = ColumnAttr::HorzBar | ColumnAttr::Graphic;
  column.maskRef = &attributes;
  DWORD format = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
  GridCellItem item;
  item.text = "+25";
  item.formatRef = &format;
  item.textColorRef = NoColorRef();
  EXPECT_EQ(1, grid.DrawBarCell(&dc, &item, CRect(0, 0, 100, 20), 1, 0, &column, nullptr, nullptr, 100, 0));
  // The bar is 18 pixels from x 3; the text starts 2 pixels after it.
  int textPixels = 0, strayPixels = 0;
  // The bar of 18 pixels fills columns 3 to 20. Pixels up to column 21 count as neither, column 22
  // as stray, and those from 23 on as text.
  for (int x = 0; x < 100; ++x)
    for (int y = 4; y < 16; ++y) {
      const COLORREF pixel = dc.GetPixel(x, y);
      // Loose limits accept the paler edges of smoothed glyphs as well as the full rise colour.
      const bool rise = GetRValue(pixel) > 128 && GetGValue(pixel) < 100 && GetBValue(pixel) < 100;
      if (!rise) continue;
      if (x >= 3 + 18 + 2) ++textPixels;
      else if (x > 3 + 18) ++strayPixels;
    }
  EXPECT_GT(textPixels, 5);
  EXPECT_EQ(0, strayPixels) << "a gap between the bar and its text";
  dc.SelectObject(old);
}

}  // namespace
