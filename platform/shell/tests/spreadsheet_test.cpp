/*
 * Builds small workbooks through Workbook, Worksheet and Range, saves them as xlsx and checks the
 * XML inside the saved package. ReadBack does the reading: it resolves the cells of sheet1 to a
 * text and a style index, then follows that index to the font, border and number format. Texts go
 * in as GBK and are expected back as UTF-8 bytes. Column widths, cell references and the choice of
 * border lines are checked without a file, and failed saves are checked on disk.
 */
#include "platform/spreadsheet.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "platform/base/tests/temp_folder.h"
#include "sheet_read.h"

using namespace platform::sheet;

namespace {

struct TempDir {
  suitepaths::TempFolder folder{"sheet_test"};
  // Must stay below folder: members are initialised in the order they are declared, and path is
  // taken from folder.
  std::string path = folder.path();
};

// Cell reference -> (text, style index) of sheet1, with shared strings
// resolved.
struct ReadBack {
  // Looking up a missing cell with [] adds it with an empty text and style 0, so whether a cell
  // exists has to be asked with count.
  std::map<std::string, std::pair<std::string, int>> cells;
  // Kept as members because the nodes that Xf, Font and Border return only point into these
  // documents and are valid no longer than this object.
  pugi::xml_document styles, sheet;
  explicit ReadBack(const std::string& file) {
    pugi::xml_document ss;
    std::vector<std::string> shared;
    std::string s = ZipPart(file, "xl/sharedStrings.xml");
    // A part that does not load leaves the list empty. That matters only if a cell refers to a
    // shared string, where at() below then throws.
    if (ss.load_string(s.c_str()))
      for (auto si : ss.child("sst").children("si")) shared.push_back(si.child("t").text().get());
    std::string sh = ZipPart(file, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.load_string(sh.c_str()));
    for (auto row : sheet.child("worksheet").child("sheetData").children("row"))
      for (auto c : row.children("c")) {
        std::string v = c.child("v").text().get();
        // For type "s" the value is a position in the shared list counted from 0, so "0" becomes
        // the first string. Other cells keep the value as written, such as "2.5".
        if (std::string(c.attribute("t").value()) == "s") v = shared.at(std::stoi(v));
        cells[c.attribute("r").value()] = {v, c.attribute("s").as_int()};
      }
    std::string st = ZipPart(file, "xl/styles.xml");
    EXPECT_TRUE(styles.load_string(st.c_str()));
  }
  // A style index is the position of an xf counted from 0, so the children are counted off. Past
  // the end an empty node comes back; its attributes read as 0, which leads Font and Border on to
  // entry 0.
  pugi::xml_node Xf(int i) {
    auto xfs = styles.child("styleSheet").child("cellXfs");
    int k = 0;
    for (auto x : xfs.children("xf"))
      if (k++ == i) return x;
    return {};
  }
  // Two steps: the cell's style index picks the xf, and its fontId picks the font by position.
  pugi::xml_node Font(int xf) {
    int id = Xf(xf).attribute("fontId").as_int(), k = 0;
    for (auto f : styles.child("styleSheet").child("fonts").children("font"))
      if (k++ == id) return f;
    return {};
  }
  pugi::xml_node Border(int xf) {
    int id = Xf(xf).attribute("borderId").as_int(), k = 0;
    for (auto b : styles.child("styleSheet").child("borders").children("border"))
      if (k++ == id) return b;
    return {};
  }
  std::string NumFmt(int xf) {
    int id = Xf(xf).attribute("numFmtId").as_int();
    if (id == 49) return "@";  // built-in text format
    for (auto n : styles.child("styleSheet").child("numFmts").children("numFmt"))
      if (n.attribute("numFmtId").as_int() == id) return n.attribute("formatCode").value();
    // Ids without a format code of their own stay visible in a failed comparison: id 14 would give
    // "#14".
    return id == 0 ? "General" : "#" + std::to_string(id);
  }
};

}  // namespace

TEST(Spreadsheet, WritesGbkTextsWithFormatsAndReadsBack) {
  TempDir dir;
  Workbook wb;
  Worksheet* ws = wb.SheetAt(1);
  ws->SetName("导出数据");
  ws->SetText(1, 1, "合约");
  ws->SetText(1, 2, "");  // an empty caption still gets the header format
  ws->SetText(2, 1, "Au(T+D)");
  ws->SetText(2, 2, "00123");
  ws->SetNumber(3, 1, 2.5);
  // Three rows by two columns, A1:B3. The header range below is its first row, A1:B1, so those
  // cells collect both sets of formats.
  Range text(ws, 1, 1, 3, 2);
  text.SetNumberFormat("@");
  Range head(ws, 1, 1, 1, 2);
  head.SetFontName("宋体");
  head.SetFontSize(14);
  head.SetBold(true);
  head.SetFillColor(0xFFFFFF);
  head.SetRowHeight(30);
  // 7 is the left edge, 8 the top, 9 the bottom, 10 the right and 11 the vertical lines inside the
  // range.
  for (int e : {7, 8, 9, 10, 11}) text.SetBorder(e);  // no inside horizontal lines

  std::string file = dir.path + "/out.xlsx";
  std::string err;
  ASSERT_TRUE(wb.Save(file, &err)) << err;
  ReadBack rb(file);

  std::string wbXml = ZipPart(file, "xl/workbook.xml");
  EXPECT_NE(wbXml.find("name=\"\xE5\xAF\xBC\xE5\x87\xBA\xE6\x95\xB0\xE6\x8D\xAE\""), std::string::npos);
  EXPECT_EQ(rb.cells["A1"].first, "\xE5\x90\x88\xE7\xBA\xA6");  // 合约 in UTF-8
  EXPECT_EQ(rb.cells["A2"].first, "Au(T+D)");
  EXPECT_EQ(rb.cells["B2"].first, "00123");  // stays text, leading zeros kept
  EXPECT_EQ(rb.cells["A3"].first, "2.5");
  ASSERT_TRUE(rb.cells.count("B1"));  // blank cell with the header style

  int a1 = rb.cells["A1"].second, a2 = rb.cells["A2"].second;
  EXPECT_TRUE(rb.Font(a1).child("b"));
  EXPECT_EQ(rb.Font(a1).child("sz").attribute("val").as_double(), 14);
  EXPECT_STREQ(rb.Font(a1).child("name").attribute("val").value(), "\xE5\xAE\x8B\xE4\xBD\x93");
  EXPECT_FALSE(rb.Font(a2).child("b"));
  EXPECT_EQ(rb.NumFmt(a1), "@");
  EXPECT_EQ(rb.NumFmt(a2), "@");
  // Equal only if the inside line is set on both of its sides: A1 has it as its right edge and B1
  // as its left, so both header cells end up with left, top and right.
  EXPECT_EQ(rb.cells["B1"].second, a1);

  // Outer edges on every side, inside vertical between the columns, no
  // inside horizontal line between rows 1 and 2.
  auto hasLine = [&](const char* cell, const char* side) {
    // A side that is absent or has no style reads as an empty string and counts as no line.
    return std::string(rb.Border(rb.cells[cell].second).child(side).attribute("style").value()) == "thin";
  };
  EXPECT_TRUE(hasLine("A1", "top"));
  EXPECT_TRUE(hasLine("A1", "left"));
  EXPECT_TRUE(hasLine("A1", "right"));
  EXPECT_FALSE(hasLine("A1", "bottom"));
  EXPECT_TRUE(hasLine("B3", "bottom"));
  EXPECT_FALSE(hasLine("A2", "top"));

  auto row1 = rb.sheet.child("worksheet").child("sheetData").find_child_by_attribute("row", "r", "1");
  EXPECT_EQ(row1.attribute("ht").as_double(), 30);
}

TEST(Spreadsheet, AutoFitWidensToTheLongestTextAndEmptyColumnsKeepDefault) {
  Workbook wb;
  Worksheet* ws = wb.SheetAt(1);
  ws->SetText(1, 1, "ab");
  ws->SetText(2, 1, "黄金延期交收");  // 12 bytes, 12 columns wide
  ws->SetColumnWidth(1, 20);
  ws->SetColumnWidth(2, 20);
  // The longest text of column 1 takes 12 columns and the fit leaves 2 more, giving 14. That is
  // below the 20 set before, so the fit must replace a width, not just raise it. Column 2 has no
  // text and loses its entry altogether.
  Range(ws, 1, 1, 2, 2).EntireColumn().AutoFit();
  EXPECT_EQ(ws->ColumnWidths().at(1), 14);
  EXPECT_EQ(ws->ColumnWidths().count(2), 0u);
}

TEST(Spreadsheet, FailedSaveLeavesExistingFileAndReportsError) {
  TempDir dir;
  std::string file = dir.path + "/keep.xlsx";
  FILE* f = fopen(file.c_str(), "w");
  fputs("old", f);
  fclose(f);
  Workbook wb;
  wb.AddSheet()->SetName("Sheet1");  // duplicate name: the write must fail
  std::string err;
  EXPECT_FALSE(wb.Save(file, &err));
  EXPECT_FALSE(err.empty());
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // Still the three bytes of "old": the failed save has neither emptied nor replaced the file.
  EXPECT_EQ(st.st_size, 3);
  // No partly written file may stay beside the target either.
  EXPECT_NE(access((file + ".part").c_str(), F_OK), 0);
  // Save does not create missing folders; it fails.
  EXPECT_FALSE(wb.Save(dir.path + "/no/such/dir/x.xlsx", &err));
}

TEST(Spreadsheet, CellReferences) {
  // Columns count in base 26 from A = 1: AA is 26 + 1 = 27 and "ba" is 2 * 26 + 1 = 53, in small
  // letters too. Row 0, a missing part, the wrong order and a range of two cells are refused.
  struct {
    const char* ref;
    bool ok;
    int row, col;
  } cases[] = {{"A1", true, 1, 1},     {"Z5", true, 5, 26}, {"AA1", true, 1, 27},
               {"ba12", true, 12, 53}, {"A0", false, 0, 0}, {"1A", false, 0, 0},
               {"A", false, 0, 0},     {"", false, 0, 0},   {"A1:B1", false, 0, 0}};
  for (auto& c : cases) {
    int r = 0, col = 0;
    EXPECT_EQ(ParseCellRef(c.ref, &r, &col), c.ok) << c.ref;
    if (c.ok) {
      EXPECT_EQ(r, c.row) << c.ref;
      EXPECT_EQ(col, c.col) << c.ref;
    }
  }
}

TEST(Spreadsheet, MergedBlocksKeepTheFirstValueAndRefuseOverlaps) {
  TempDir dir;
  Workbook wb;
  Worksheet* ws = wb.SheetAt(1);
  ws->SetText(1, 1, "合计");
  ws->SetText(1, 2, "lost");
  // Set before the merge, to show that the first cell keeps its style as well as its text.
  Range(ws, 1, 1, 1, 1).SetBold(true);
  ws->SetNumber(3, 1, 42);
  // The arguments are first row, first column, number of rows and number of columns: this is
  // A1:C1, and the next call is A3:B4.
  EXPECT_TRUE(ws->Merge(1, 1, 1, 3));
  EXPECT_TRUE(ws->Merge(3, 1, 2, 2));
  EXPECT_FALSE(ws->Merge(1, 3, 2, 1));  // overlaps A1:C1
  EXPECT_FALSE(ws->Merge(5, 5, 1, 1));  // a single cell
  // Rows count from 1, so row 0 is refused.
  EXPECT_FALSE(ws->Merge(0, 1, 2, 2));
  // The refused calls must leave nothing in the list.
  ASSERT_EQ(ws->Merges().size(), 2u);
  std::string file = dir.path + "/merge.xlsx";
  ASSERT_TRUE(wb.Save(file));
  ReadBack rb(file);
  std::vector<std::string> refs;
  for (auto m : rb.sheet.child("worksheet").child("mergeCells").children("mergeCell"))
    refs.push_back(m.attribute("ref").value());
  EXPECT_EQ(refs, (std::vector<std::string>{"A1:C1", "A3:B4"}));
  EXPECT_EQ(rb.cells["A1"].first, "\xe5\x90\x88\xe8\xae\xa1");  // UTF-8 of the GBK text
  EXPECT_EQ(rb.Font(rb.cells["A1"].second).child("b").empty(), false);
  EXPECT_EQ(rb.cells["A3"].first, "42");
}

// A border edge keeps the line and colour it was drawn with; the automation
// line styles and weights choose the line.
TEST(Spreadsheet, BorderEdgesKeepTheirLineAndColour) {
  using platform::sheet::BorderLine;
  using platform::sheet::BorderLineOf;
  struct Case {
    int lineStyle, weight;
    BorderLine line;
  };
  // The style picks the kind of line and the weight its thickness: solid (1) goes from hair
  // through thin and medium to thick, with 3 and -4138 both medium. An unknown style such as 77
  // falls back to thin.
  const Case cases[] = {
      {1, 2, BorderLine::kThin},
      {1, 1, BorderLine::kHair},
      {1, 3, BorderLine::kMedium},
      {1, -4138, BorderLine::kMedium},
      {1, 4, BorderLine::kThick},
      {-4115, 2, BorderLine::kDashed},
      {-4115, 4, BorderLine::kMediumDashed},
      {-4118, 2, BorderLine::kDotted},
      {-4119, 2, BorderLine::kDouble},
      {4, 2, BorderLine::kDashDot},
      {5, -4138, BorderLine::kMediumDashDotDot},
      {13, 2, BorderLine::kSlantDashDot},
      {77, 2, BorderLine::kThin},
  };
  for (const Case& c : cases) EXPECT_EQ(BorderLineOf(c.lineStyle, c.weight), c.line) << c.lineStyle << " " << c.weight;

  TempDir dir;
  Workbook wb;
  Worksheet* ws = wb.SheetAt(1);
  ws->SetText(1, 1, "a");
  Range cell(ws, 1, 1, 1, 1);
  cell.SetBorder(7, BorderLine::kMedium, 0x0000FF);  // red as a colour reference
  cell.SetBorder(8);
  cell.SetBorder(9, BorderLine::kThin, 0);  // black is a colour, not "none"
  // The arrays start at edge 7, so index 0 is the left edge and index 1 the top.
  EXPECT_EQ(ws->Find(1, 1)->style.borderLines[0], BorderLine::kMedium);
  EXPECT_EQ(ws->Find(1, 1)->style.borderColors[0], 0x0000FF);
  // -1 stands for no colour given, which keeps it apart from black, which is 0.
  EXPECT_EQ(ws->Find(1, 1)->style.borderColors[1], -1);
  const std::string file = dir.path + "/borders.xlsx";
  ASSERT_TRUE(wb.Save(file));
  ReadBack rb(file);
  const pugi::xml_node border = rb.Border(rb.cells["A1"].second);
  EXPECT_STREQ(border.child("left").attribute("style").value(), "medium");
  // A colour reference holds red in its lowest byte, while the file wants alpha, red, green, blue.
  // 0x0000FF therefore turns into FF for opaque followed by FF0000.
  EXPECT_STREQ(border.child("left").child("color").attribute("rgb").value(), "FFFF0000");
  EXPECT_STREQ(border.child("top").attribute("style").value(), "thin");
  EXPECT_FALSE(border.child("top").child("color").attribute("rgb"));
  EXPECT_STREQ(border.child("bottom").child("color").attribute("rgb").value(), "FF000000");
}
