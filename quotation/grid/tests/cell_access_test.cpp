// Sizes measured from texts, lookups of empty values and the price-text hit
// test.
#include <gtest/gtest.h>

#include "quotation/grid/QVGridTable.h"
#include "support.h"

namespace {

// The host must outlive each use of the returned grid. Creation is checked with EXPECT_NE because
// the ASSERT macros cannot be used in a function that returns a value.
CQVGridCtrl* MakeAccessGrid(HostWindow& host, int rows, int cols, CRect rect = CRect(0, 0, 600, 200)) {
  CQVGridCtrl* grid = new CQVGridCtrl(rows, cols, 1, 1);
  EXPECT_NE(0u, grid->Create(rect, &host, 0, WS_CHILD | WS_VISIBLE));
  return grid;  // deleted with its window
}

// Measures through the grid's own DC instead of naming pixels, so the expected widths follow the
// font in use. The DC has to be given back after each measurement.
int TextWidth(CQVGridCtrl* grid, const char* text) {
  CDC* dc = grid->GetGridDC();
  const int width = dc->GetTextExtent(text).cx;
  grid->ReleaseDC(dc);
  return width;
}

// The range is half open: 1 to 4 leaves out row 4, which holds the longest text, so the second
// longest decides. Widths are the text extent plus 4 pixels. A last row of -1 means up to the end,
// while 6 is past the 5 rows and gives 0, as do an empty range, a column past the grid and a
// missing DC.
TEST(GridSizes, ColumnTextWidthTakesTheWidestTextOfTheRange) {
  TestLook look;
  HostWindow host;
  CQVGridCtrl* grid = MakeAccessGrid(host, 5, 2);
  grid->SetItemText(1, 1, "short");
  grid->SetItemText(2, 1, "a much longer text");
  grid->SetItemText(4, 1, "the longest text of all of them");
  CDC* dc = grid->GetGridDC();
  const int second = dc->GetTextExtent("a much longer text").cx + 4;
  const int longest = dc->GetTextExtent("the longest text of all of them").cx + 4;
  struct Case {
    const char* name;
    int col, first, last;
    CDC* dc;
    int expected;
  } cases[] = {
      {"rows 1..3", 1, 1, 4, dc, second},       {"first below 0 and last -1: every row", 1, -5, -1, dc, longest},
      {"no DC", 1, 0, -1, nullptr, 0},          {"column past the grid", 2, 0, -1, dc, 0},
      {"first not below last", 1, 3, 3, dc, 0}, {"last past the rows", 1, 0, 6, dc, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, grid->GetColumnTextWidth(c.col, c.first, c.last, c.dc, 0)) << c.name;
  grid->ReleaseDC(dc);
}

TEST(GridSizes, AutoSizingFollowsTheTextsThatAreSeen) {
  TestLook look;
  HostWindow host;
  // 200 pixels: the heading and about eight rows are visible of 40.
  CQVGridCtrl* grid = MakeAccessGrid(host, 40, 3);
  grid->SetItemText(0, 1, "heading");
  grid->SetItemText(2, 1, "a visible text much wider than the default");
  grid->SetItemText(35, 2, "a hidden text much wider than the default");
  // Column 2 has its only text in row 35, outside the window, and so stays at 49; column 1 grows
  // to its visible text plus 4.
  grid->AutoSizeColumns(0);
  EXPECT_EQ(TextWidth(grid, "a visible text much wider than the default") + 4, grid->GetColumnWidth(1));
  EXPECT_EQ(49, grid->GetColumnWidth(2)) << "only the visible rows count";
  EXPECT_EQ(49, grid->GetColumnWidth(0)) << "never narrower than the default";

  // A row takes the tallest extent of its cells; refused rows change nothing.
  grid->SetRowHeight(3, 60);
  // The height of 60 set beforehand leaves room to shrink, so a result between 0 and 60 shows that
  // the row was measured and not just kept. Rows 40 and -1 lie just outside the 40 rows.
  ASSERT_EQ(1, grid->AutoSizeRow(3, 0));
  EXPECT_GT(grid->GetRowHeight(3), 0);
  EXPECT_LT(grid->GetRowHeight(3), 60);
  EXPECT_EQ(0, grid->AutoSizeRow(40, 0));
  EXPECT_EQ(0, grid->AutoSizeRow(-1, 0));
}

TEST(GridLookups, EmptyValueRowsAndEndedEdits) {
  TestLook look;
  CQVGridCtrl grid(5, 2, 1, 1);
  grid.SetItemText(0, 1, " －");  // a heading is never a data row
  grid.SetItemText(1, 1, "");
  grid.SetItemText(3, 1, " －");
  // Row 0 has the empty-value text but is skipped as a heading, and the empty string in row 1 does
  // not count, so row 3 is the first match. Without a match the row is 5, one past the last, so a
  // caller must compare it with the row count before using the cell.
  EXPECT_EQ(CCellID(3, 1), grid.FindEmptyValueRow(1));
  EXPECT_EQ(CCellID(5, 0), grid.FindEmptyValueRow(0)) << "none: the row count";
  EXPECT_EQ(1, grid.IsCellNotEmptyValue(1, 1)) << "an empty text is a value";
  EXPECT_EQ(0, grid.IsCellNotEmptyValue(3, 1));

  // Ending an edit has to write both the shown and the saved text; the grid needs no window for
  // this.
  grid.OnEndEditCell(2, 1, "edited");
  EXPECT_STREQ("edited", grid.GetItemText(2, 1));
  EXPECT_STREQ("edited", grid.GetItemSavedText(2, 1));
  EXPECT_EQ(1, grid.HandlesKey(VK_RETURN, 1, 0));
  EXPECT_EQ(0, grid.HasDropTarget());
  HostWindow target;
  grid.m_pDropTargetWnd = &target;
  EXPECT_EQ(1, grid.HasDropTarget());
}

TEST(GridLookups, PriceTextsAreHitOnTheirTextOnly) {
  TestLook look;
  HostWindow host;
  CQVGridTable* table = new CQVGridTable;
  for (int id : {ColumnId::Code, ColumnId::Price, ColumnId::Change}) table->AddColumn(id);
  ASSERT_NE(0u, table->Create(CRect(0, 0, 600, 300), &host, 0));
  GridTableInit setup;
  setup.rows = 4;
  table->InitTable(setup);
  KeptColumnWidths widths(table);
  // 120 pixels are meant to be wider than the price text, which leaves free space at the left of
  // the cell for the miss. The cell rectangles are read only afterwards, since the new width moves
  // the edges of this column and the next.
  table->SetColumnWidth(1, 120);
  table->SetItemText(1, 1, "12.50");
  table->SetItemText(2, 1, " －");
  table->SetItemText(1, 2, "+0.30");
  CRect cell;
  ASSERT_TRUE(table->GetCellRect(1, 1, &cell));
  const int width = TextWidth(table, "12.50");
  const int y = cell.CenterPoint().y;
  CRect other;
  ASSERT_TRUE(table->GetCellRect(1, 2, &other));
  CRect empty;
  ASSERT_TRUE(table->GetCellRect(2, 1, &empty));
  // Points are counted back from the right edge, where the text ends. A point 3 pixels left of the
  // text still hits, so the sensitive area is a little wider than the text itself.
  struct Case {
    const char* name;
    CPoint point;
    int expected;
  } cases[] = {
      {"on the right-aligned text", {cell.right - width / 2, y}, 1},
      {"just left of the text", {cell.right - width - 3, y}, 1},
      {"far left in the cell", {cell.left + 3, y}, 0},
      {"a column that is no price", {other.right - 5, other.CenterPoint().y}, 0},
      {"the empty value", {empty.right - 5, empty.CenterPoint().y}, 0},
      {"the heading", {cell.right - 5, 5}, 0},
  };
  for (const Case& c : cases) {
    CCellID hit;
    EXPECT_EQ(c.expected, table->HitTestPriceText(c.point.x, c.point.y, &hit)) << c.name;
  }
  // Besides the result, a hit must report the cell, here row 1 and column 1.
  CCellID hit;
  table->HitTestPriceText(cell.right - 5, y, &hit);
  EXPECT_EQ(CCellID(1, 1), hit);
}

// A look with a grid-line setting of its own and a colour template named
// by the profile.
class TemplateLook : public TestLook {
 public:
  // Knows only id 7, the layout LayoutGrid starts with; other ids are refused and leave out
  // untouched.
  bool GetSettingProperty(int id, GridSettingProperty* out) override {
    if (id != 7) return false;
    *out = property;
    return true;
  }
  // An empty templateName stands for a profile without a template; other keys get their default
  // back.
  CString GetProfileString(const char* key, const char* defaultValue) override {
    return CString(key) == "ColorTempl.cfg" ? templateName : CString(defaultValue);
  }
  // Masks the setting's bits for kind 1: 0x3C & 0xF0 = 0x30, the 48 at the end of that case's
  // expected text.
  DWORD GetDisplayOptions() override { return 0x0F0; }
  GridSettingProperty property;
  CString templateName;
};

// Lets a test choose the layout id the grid reports, including 0 for none.
class LayoutGrid : public CQVGridCtrl {
 public:
  int layout = 7;
  int GetLayoutId() override { return layout; }
};

TEST(GridOptions, TheGridLineSettingIsStoredInTheColourTemplate) {
  TempProgramFolder folder;
  TemplateLook look;
  look.property.name = "表格线";
  look.property.id = 7;
  look.property.kind = 3;
  look.property.valueBits = 0x3C;
  LayoutGrid grid;
  const CString file = folder.SettingFile("ColorTempl.cfg");
  // The default is an empty string, so a missing file, section or key all read as "", which is how
  // the cases check that nothing was written.
  auto stored = [&](const char* section, const char* key) {
    char value[128] = "";
    ::GetPrivateProfileString(section, key, "", value, sizeof(value), file);
    return CString(value);
  };
  struct Case {
    const char* name;
    const char* templateName;
    int layout, kind;
    const char* expected;  // in section "经典" under "表格线-7"
  } cases[] = {
      {"no template: nothing written", "", 7, 3, ""},
      {"a text setting", "经典", 7, 3, "8;7;3;1,横向表格线"},
      {"kind 1 keeps the bits the display options allow", "经典", 7, 1, "8;7;1;48"},
      {"no layout id: nothing written", "经典", 0, 3, ""},
  };
  // The file is deleted before each case; otherwise the entry left by an earlier case could pass
  // for a new one or hide that nothing was written. The stored key is the setting's name, a dash
  // and its id. Kind 3 stores the text passed in, while kind 1 ignores it and stores the masked
  // bits.
  for (const Case& c : cases) {
    ::DeleteFile(file);
    look.templateName = c.templateName;
    look.property.kind = c.kind;
    grid.layout = c.layout;
    grid.SaveGridLineStyle("1,横向表格线");
    EXPECT_STREQ(c.expected, stored("经典", "表格线-7")) << c.name;
  }
}

}  // namespace
