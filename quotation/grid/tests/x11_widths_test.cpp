// Column widths on a real X display: a fixed column holds its texts whole
// in the font its cells draw in, while the scrolling columns keep the
// widths of their definitions.
#include <gtest/gtest.h>

#include "quotation/grid/QVGridTable.h"
#include "support.h"
#include "xserver.h"

namespace {

class GridWidthsX : public xtest::ServerSuite {};

// The day list's dates ("2026/10/21") and minute bars' times ("2026/10/21
// 10:30") are longer than the eight characters of the time column's
// definition.
TEST_F(GridWidthsX, AFixedColumnHoldsItsTextsWhole) {
  TestLook look;
  HostWindow host;
  CQVGridTable* table = new CQVGridTable;
  KeptColumnWidths kept(table);
  table->AddColumn(11020);
  table->AddColumn(11021);
  table->SetFixedColumnCount(1);
  ASSERT_NE(0u, table->Create(CRect(0, 0, 500, 300), &host, 0));
  GridTableInit setup;
  setup.rows = 3;
  table->InitTable(setup);
  ASSERT_EQ(1, table->GetFixedColumnCount());
  CDC* dc = table->GetDC();
  ASSERT_NE(nullptr, dc);
  auto drawnWidth = [&](const char* text, CFont* font) {
    CFont* old = dc->SelectObject(font);
    const int width = dc->GetTextExtent(text).cx;
    dc->SelectObject(old);
    return width;
  };
  const int change = 8 * table->FontUnit(table->GetGroupFont(2)) + 1;  // as fitting gives it
  for (const char* text : {"2026/10/21", "2026/10/21 10:30"}) {
    SCOPED_TRACE(text);
    for (int row = 1; row <= 3; ++row) {
      table->SetCellText(CellTextRecord{row, 11020, text, CellSet::ById, 0});
      table->SetCellText(CellTextRecord{row, 11021, "+123456789.00", CellSet::ById, 0});
    }
    table->FitColumnsToWidth();
    const int needed = drawnWidth(text, table->GetCellFont(1, 0));
    EXPECT_GT(needed, 8 * table->FontUnit(table->GetGroupFont(0)) + 1) << "longer than the definition";
    // drawn a pixel's margin inside a cell one pixel narrower than the column
    EXPECT_GE(table->GetColumnWidth(0), needed + 4);
    EXPECT_EQ(change, table->GetColumnWidth(1)) << "a scrolling column keeps its definition's width";
  }
  // short texts give the column its definition's width back
  for (int row = 1; row <= 3; ++row) table->SetCellText(CellTextRecord{row, 11020, "10:30", CellSet::ById, 0});
  table->FitColumnsToWidth();
  EXPECT_EQ(8 * table->FontUnit(table->GetGroupFont(0)) + 1, table->GetColumnWidth(0));
  table->ReleaseDC(dc);
}

}  // namespace
