#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>

#include "../ConfigMgr.h"
#include "../ExcelWriter.h"
#include "client/shell/MessageBoxSeam.h"
#include "platform/shell/tests/sheet_read.h"
#include "support.h"

namespace {
struct FakeList : IListSource {
  std::vector<std::string> caps;
  std::vector<std::vector<std::string>> rows;
  int GetColumnCount() const override { return static_cast<int>(caps.size()); }
  std::string GetColumnText(int c) const override { return caps[c]; }
  int GetRowCount() const override { return static_cast<int>(rows.size()); }
  std::string GetItemText(int r, int c) const override { return rows[r][c]; }
};

std::map<std::string, std::string> CellTexts(const std::string& file, pugi::xml_document* sheet,
                                             pugi::xml_document* styles) {
  std::vector<std::string> shared;
  pugi::xml_document ss;
  std::string s = ZipPart(file, "xl/sharedStrings.xml");
  if (ss.load_string(s.c_str()))
    for (auto si : ss.child("sst").children("si")) shared.push_back(si.child("t").text().get());
  std::string sh = ZipPart(file, "xl/worksheets/sheet1.xml");
  sheet->load_string(sh.c_str());
  std::string st = ZipPart(file, "xl/styles.xml");
  styles->load_string(st.c_str());
  std::map<std::string, std::string> out;
  for (auto row : sheet->child("worksheet").child("sheetData").children("row"))
    for (auto c : row.children("c")) {
      std::string v = c.child("v").text().get();
      if (std::string(c.attribute("t").value()) == "s") v = shared.at(std::stoi(v));
      out[c.attribute("r").value()] = v + "|" + c.attribute("s").value();
    }
  return out;
}
}  // namespace

TEST(ExcelNames, ColumnLettersAndCellNames) {
  struct {
    int row, col;
    const char* name;
  } cells[] = {{1, 0, "A1"}, {5, 25, "Z5"}, {1, 26, "AA1"}, {3, 52, "BA3"}};
  for (auto& c : cells) EXPECT_STREQ(CExcelWriter::CellName(c.row, c.col).GetString(), c.name);
  struct {
    int idx;
    const char* l;
  } zero[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {52, "BA"}, {701, "ZZ"}};
  for (auto& c : zero) EXPECT_STREQ(ColumnLetters(c.idx).GetString(), c.l);
  struct {
    int col;
    const char* l;
  } one[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}};
  for (auto& c : one) {
    EXPECT_STREQ(ExcelColumnLetters(c.col).GetString(), c.l);
    EXPECT_EQ(ExcelColumnIndex(c.l), c.col);
  }
  struct {
    const char* in;
    const char* out;
  } prev[] = {{"B", "A"}, {"BA", "AZ"}, {"AA", "Z"}, {"A", ""}};
  for (auto& c : prev) EXPECT_STREQ(ExcelPrevColumn(c.in).GetString(), c.out);
  EXPECT_STREQ(ExcelCellRef("AB", 12).GetString(), "AB12");
  MessageBoxStandIn::Reset();
  EXPECT_EQ(ExcelColumnIndex("ABC"), -1);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "暂时不支持，如果需要，则改进算法！");
}

TEST(ExcelWriterTest, SheetNamesAndSingleCellGrid) {
  TempDir dir;
  CExcelWriter::SetExportFolder(dir.Path());
  CExcelWriter xl;
  ASSERT_TRUE(xl.Start(false));
  xl.OpenWorkbook(false, "");
  xl.SelectSheet(1);
  xl.SetSheetName("N");
  xl.SelectSheet(2);
  xl.SetSheetName("N");
  EXPECT_EQ(xl.Workbook()->SheetAt(1)->Name(), "N");
  EXPECT_EQ(xl.Workbook()->SheetAt(2)->Name(), "N_1");
  xl.SelectSheet(1);
  xl.SetCell(1, 1, "x");
  xl.DrawGrid("A1", 1, 1);
  EXPECT_EQ(xl.Worksheet()->Find(1, 1)->style.borders, 15u);  // the four outer edges
}

TEST(ExcelWriterTest, StartFailsWhenExportFolderCannotBeWritten) {
  MessageBoxStandIn::Reset();
  CExcelWriter::SetExportFolder("/proc/no-such-export-folder");
  CExcelWriter xl;
  EXPECT_FALSE(xl.Start(false));
  EXPECT_EQ(MessageBoxStandIn::LastText(), "创建Excel服务失败!");
}

TEST(ListExport, WritesCaptionsRowsAndFormatsAndOpensTheWorkbook) {
  TempDir dir;
  CExcelWriter::SetExportFolder(dir.Path());
  std::string log = dir / "opened.log";
  std::string opener = dir / "opener.sh";
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log << "'\n";
  chmod(opener.c_str(), 0755);
  setenv("PLATFORM_OPENER", opener.c_str(), 1);

  FakeList list;
  for (int i = 0; i < 27; ++i) list.caps.push_back("列" + std::to_string(i));
  list.caps[1] = "";  // an empty caption still exports its column
  list.rows.assign(2, std::vector<std::string>(27, "0012"));
  list.rows[1][0] = "黄金";
  ExportListToExcel(list, "list.ini", "导出数据");
  unsetenv("PLATFORM_OPENER");

  std::string file = CExcelWriter::LastExportFile();
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(CExcelWriter::LastOpened());
  for (int i = 0; i < 100 && ReadFileBytes(log).empty(); ++i) usleep(10000);
  EXPECT_EQ(ReadFileBytes(log), file + "\n");

  pugi::xml_document sheet, styles;
  auto cells = CellTexts(file, &sheet, &styles);
  auto text = [&](const char* r) { return cells[r].substr(0, cells[r].find('|')); };
  auto style = [&](const char* r) { return std::stoi(cells[r].substr(cells[r].find('|') + 1)); };
  EXPECT_EQ(text("A1"),
            "\xE5\x88\x97"
            "0");  // 列0
  EXPECT_EQ(text("B1"), "");
  EXPECT_EQ(text("AA3"), "0012");
  EXPECT_EQ(text("A3"), "\xE9\xBB\x84\xE9\x87\x91");  // 黄金

  std::vector<pugi::xml_node> xfs, fonts;
  for (auto x : styles.child("styleSheet").child("cellXfs").children("xf")) xfs.push_back(x);
  for (auto f : styles.child("styleSheet").child("fonts").children("font")) fonts.push_back(f);
  auto fontOf = [&](const char* r) { return fonts.at(xfs.at(style(r)).attribute("fontId").as_int()); };
  EXPECT_TRUE(fontOf("A1").child("b"));
  EXPECT_TRUE(fontOf("AA1").child("b"));
  EXPECT_EQ(fontOf("A1").child("sz").attribute("val").as_int(), 14);
  EXPECT_FALSE(fontOf("A2").child("b"));
  EXPECT_EQ(fontOf("A2").child("sz").attribute("val").as_int(), 11);
  // Text format reaches column AA, on captions and data.
  auto numFmt = [&](const char* r) -> std::string {
    int id = xfs.at(style(r)).attribute("numFmtId").as_int();
    if (id == 49) return "@";
    for (auto n : styles.child("styleSheet").child("numFmts").children("numFmt"))
      if (n.attribute("numFmtId").as_int() == id) return n.attribute("formatCode").value();
    return std::to_string(id);
  };
  for (const char* r : {"A1", "AA1", "AA3", "B2"}) EXPECT_EQ(numFmt(r), "@") << r;
  EXPECT_STREQ(xfs.at(style("A2")).child("alignment").attribute("horizontal").value(), "left");
  auto row1 = sheet.child("worksheet").child("sheetData").find_child_by_attribute("row", "r", "1");
  EXPECT_EQ(row1.attribute("ht").as_int(), 30);
}

TEST(ListExport, EmptyListGivesCaptionRowOnly) {
  TempDir dir;
  CExcelWriter::SetExportFolder(dir.Path());
  setenv("PLATFORM_OPENER", "/nonexistent/opener", 1);
  FakeList list;
  list.caps = {"a", "b"};
  ExportListToExcel(list, "list.ini", "导出数据");
  unsetenv("PLATFORM_OPENER");
  std::string file = CExcelWriter::LastExportFile();
  ASSERT_FALSE(file.empty());
  EXPECT_FALSE(CExcelWriter::LastOpened());  // no opener: the file stays for the user
  pugi::xml_document sheet, styles;
  auto cells = CellTexts(file, &sheet, &styles);
  EXPECT_EQ(cells.size(), 2u);
}

// The statement renderer's road: the session's application, a new
// workbook, a named sheet, cells through Cells and Range, merged and
// formatted blocks.
TEST(ExcelWrappers, StatementRoadThroughSingleMembers) {
  TempDir dir;
  CExcelWriter::SetExportFolder(dir.Path());
  CExcelWriter xl;
  // Before the session starts there is nothing to add a workbook to.
  EXPECT_FALSE(xl.Application().GetWorkbooks().Add(1).IsValid());
  ASSERT_TRUE(xl.Start(false));
  ExcelApplication app = xl.Application();
  ExcelWorkbook book = app.GetWorkbooks().Add(1);
  ASSERT_TRUE(book.IsValid());
  ExcelWorksheet sheet = book.GetWorksheets().GetItem(2);  // sheet 2 is added
  ASSERT_TRUE(sheet.IsValid());
  EXPECT_EQ(xl.Workbook()->SheetCount(), 2);
  EXPECT_FALSE(book.GetWorksheets().GetItem(0).IsValid());
  sheet.SetName("日结单");
  EXPECT_EQ(xl.Workbook()->SheetAt(2)->Name(), "日结单");

  ExcelRange cells = sheet.GetCells();
  cells.SetItem(2, 3, 12.5);
  cells.SetText(1, 1, "标题");
  EXPECT_EQ(cells.GetItem(2, 3).GetValue().number, 12.5);
  // Item is relative to the range's first cell.
  ExcelRange block = sheet.GetRange("D7", "B2");
  EXPECT_EQ(block.Row(), 2);
  EXPECT_EQ(block.Col(), 2);
  EXPECT_EQ(block.Rows(), 6);
  EXPECT_EQ(block.Cols(), 3);
  block.SetItem(1, 1, "b2");
  EXPECT_EQ(cells.GetItem(2, 2).GetValue().text, "b2");
  EXPECT_FALSE(sheet.GetRange("7D", "A1").IsValid());

  ExcelRange head = sheet.GetRange("A1", "C1");
  head.Merge(false);
  head.GetFont().SetBold(true);
  head.GetFont().SetSize(16);
  head.GetInterior().SetColor(RGB(1, 2, 3));
  head.SetHorizontalAlignment(platform::sheet::kAlignCenter);
  head.SetRowHeight(30);
  head.BorderAround(1, 2, -4105, 0);
  platform::sheet::Worksheet* ws = xl.Workbook()->SheetAt(2);
  const auto& c1 = ws->Find(1, 3)->style;
  EXPECT_TRUE(c1.bold);
  EXPECT_EQ(c1.fontSize, 16);
  EXPECT_EQ(c1.fillColor, RGB(1, 2, 3));
  EXPECT_EQ(c1.hAlign, platform::sheet::kAlignCenter);
  EXPECT_EQ(c1.borders, platform::sheet::kBorderTop | platform::sheet::kBorderBottom | platform::sheet::kBorderRight);
  EXPECT_EQ(ws->RowHeights().at(1), 30);
  ASSERT_EQ(ws->Merges().size(), 1u);
  // Across: one block per row.
  sheet.GetRange("A5", "B6").Merge(true);
  EXPECT_EQ(ws->Merges().size(), 3u);

  // A whole-sheet format reaches only the cells the sheet uses.
  cells.GetFont().SetColor(RGB(9, 9, 9));
  EXPECT_EQ(ws->Find(2, 3)->style.fontColor, RGB(9, 9, 9));
  EXPECT_LT(ws->Cells().size(), 100u);
  cells.SetRowHeight(12);
  EXPECT_LT(ws->RowHeights().size(), 100u);

  block.ClearContents();
  EXPECT_FALSE(cells.GetItem(2, 2).GetValue().text == "b2");
  EXPECT_EQ(cells.GetItem(1, 1).GetValue().text, "标题");
  xl.Finish(false);
}
