/*
 * Checks the export of lists and statements to workbook files, and the reading of existing
 * workbooks as templates. A test starts a CExcelWriter session, fills a sheet through the writer
 * or through the application, workbook, worksheet and range wrappers, then inspects either the
 * model behind Workbook() or the zipped XML of the finished file. Start comes before a workbook
 * can be added, and Finish(true) before LastExportFile is read. The export folder and the last
 * file name are static in CExcelWriter, so they outlive a single writer.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <set>

#include "../ConfigMgr.h"
#include "../ExcelWriter.h"
#include "../LanguageMgr.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/shell/tests/sheet_read.h"
#include "platform/shell/tests/zip_write.h"
#include "support.h"

namespace {
// A list held in memory for the export to read. The captions alone decide the column count and the
// accessors index without a check, so each row needs at least as many cells as there are captions.
struct FakeList : IListSource {
  std::vector<std::string> caps;
  std::vector<std::vector<std::string>> rows;
  int GetColumnCount() const override { return static_cast<int>(caps.size()); }
  std::string GetColumnText(int c) const override { return caps[c]; }
  int GetRowCount() const override { return static_cast<int>(rows.size()); }
  std::string GetItemText(int r, int c) const override { return rows[r][c]; }
};

// Unzips the first sheet and maps each cell name to its value and style index, joined as
// value|style; a text "0012" with style 3 becomes "0012|3". The parsed sheet and style documents
// are handed back through the pointers, which must not be null, so that the caller can follow the
// style index further.
std::map<std::string, std::string> CellTexts(const std::string& file, pugi::xml_document* sheet,
                                             pugi::xml_document* styles) {
  std::vector<std::string> shared;
  pugi::xml_document ss;
  std::string s = ZipPart(file, "xl/sharedStrings.xml");
  // A workbook without a readable shared-string part leaves the table empty, which is fine as long
  // as no cell refers to it.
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
      // With t="s" the value is an index into the shared strings and not the text itself. at()
      // throws on an index outside the table, so a wrong reference fails the test.
      if (std::string(c.attribute("t").value()) == "s") v = shared.at(std::stoi(v));
      out[c.attribute("r").value()] = v + "|" + c.attribute("s").value();
    }
  return out;
}
}  // namespace

TEST(ExcelNames, ColumnLettersAndCellNames) {
  // CellName counts rows from 1 but columns from 0: {5, 25} is Z5, and column 26 is the first with
  // two letters, AA.
  struct {
    int row, col;
    const char* name;
  } cells[] = {{1, 0, "A1"}, {5, 25, "Z5"}, {1, 26, "AA1"}, {3, 52, "BA3"}};
  for (auto& c : cells) EXPECT_STREQ(CExcelWriter::CellName(c.row, c.col).GetString(), c.name);
  // ColumnLetters counts from 0, unlike ExcelColumnLetters below, so the same number names
  // neighbouring columns: 26 is AA here and Z there.
  struct {
    int idx;
    const char* l;
  } zero[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {52, "BA"}, {701, "ZZ"}};
  for (auto& c : zero) EXPECT_STREQ(ColumnLetters(c.idx).GetString(), c.l);
  // Counted from 1, and checked in both directions. 702 is the last column with two letters: 26 *
  // 26 + 26 gives ZZ.
  struct {
    int col;
    const char* l;
  } one[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}};
  for (auto& c : one) {
    EXPECT_STREQ(ExcelColumnLetters(c.col).GetString(), c.l);
    EXPECT_EQ(ExcelColumnIndex(c.l), c.col);
  }
  // Stepping back borrows like a subtraction: BA becomes AZ, AA loses a letter and becomes Z, and
  // A has no predecessor, which gives an empty string.
  struct {
    const char* in;
    const char* out;
  } prev[] = {{"B", "A"}, {"BA", "AZ"}, {"AA", "Z"}, {"A", ""}};
  for (auto& c : prev) EXPECT_STREQ(ExcelPrevColumn(c.in).GetString(), c.out);
  EXPECT_STREQ(ExcelCellRef("AB", 12).GetString(), "AB12");
  MessageBoxStandIn::Reset();
  // Three letters are beyond what the conversion handles: it shows a message and returns -1, so
  // callers have to check for a negative column.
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
  // Sheet names must be unique within a workbook, so the second N is stored as N_1 instead of
  // being refused.
  xl.SetSheetName("N");
  xl.SelectSheet(2);
  xl.SetSheetName("N");
  EXPECT_EQ(xl.Workbook()->SheetAt(1)->Name(), "N");
  EXPECT_EQ(xl.Workbook()->SheetAt(2)->Name(), "N_1");
  xl.SelectSheet(1);
  xl.SetCell(1, 1, "x");
  // A grid of one row and one column has no inner lines, and its four outer edges fall on the same
  // cell. That sets the four lowest bits, 1 + 2 + 4 + 8 = 15.
  xl.DrawGrid("A1", 1, 1);
  EXPECT_EQ(xl.Worksheet()->Find(1, 1)->style.borders, 15u);  // the four outer edges
}

TEST(ExcelWriterTest, StartFailsWhenExportFolderCannotBeWritten) {
  MessageBoxStandIn::Reset();
  // Nothing can be created under /proc, not even by root, so this case needs no check of who runs
  // the tests.
  CExcelWriter::SetExportFolder("/proc/no-such-export-folder");
  CExcelWriter xl;
  EXPECT_FALSE(xl.Start(false));
  EXPECT_EQ(MessageBoxStandIn::LastText(), "创建Excel服务失败!");
}

// The export's messages carry the client's title in the language loaded,
// never an empty caption.
TEST(ExcelWriterTest, TheExportsMessagesCarryTheClientsTitle) {
  // The title is a reference into the shared language manager, so assigning to it changes what
  // later tests see. The old text is therefore copied by value and put back at the end; the loop
  // uses EXPECT, which does not return early, so the restoring line is reached after a failed
  // check.
  std::string& title = CLanguageMgr::Instance().System.SystemTitle;
  const std::string kept = title;
  title = "Gold Trading System";
  CExcelWriter::SetExportFolder("/proc/no-such-export-folder");
  const struct {
    const char* text;
    std::function<void()> run;
  } cases[] = {{"创建Excel服务失败!", [] { EXPECT_FALSE(CExcelWriter().Start(false)); }},
               {"暂时不支持，如果需要，则改进算法！", [] { EXPECT_EQ(ExcelColumnIndex("ABC"), -1); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Without a reset for each case the count would add up, and a missing message could be hidden
    // by the text of the previous one.
    MessageBoxStandIn::Reset();
    c.run();
    EXPECT_EQ(MessageBoxStandIn::Count(), 1);
    EXPECT_EQ(MessageBoxStandIn::LastText(), c.text);
    EXPECT_EQ(MessageBoxStandIn::LastCaption(), "Gold Trading System");
  }
  title = kept;
}

TEST(ListExport, WritesCaptionsRowsAndFormatsAndOpensTheWorkbook) {
  TempDir dir;
  CExcelWriter::SetExportFolder(dir.Path());
  std::string log = dir / "opened.log";
  std::string opener = dir / "opener.sh";
  // Stands in for the desktop's program starter: the script appends its first argument to the log.
  // The temporary stream is destroyed at the end of this statement, so the script is closed on
  // disk before it is made executable and run.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log << "'\n";
  chmod(opener.c_str(), 0755);
  setenv("PLATFORM_OPENER", opener.c_str(), 1);

  FakeList list;
  // 27 columns make the last one AA, so the export has to get past the single letters. The value
  // "0012" would lose its zeros if it were stored as a number.
  for (int i = 0; i < 27; ++i) list.caps.push_back("列" + std::to_string(i));
  list.caps[1] = "";  // an empty caption still exports its column
  list.rows.assign(2, std::vector<std::string>(27, "0012"));
  list.rows[1][0] = "黄金";
  ExportListToExcel(list, "list.ini", "导出数据");
  // The variable belongs to the whole process and would otherwise send the exports of later tests
  // to this script.
  unsetenv("PLATFORM_OPENER");

  std::string file = CExcelWriter::LastExportFile();
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(CExcelWriter::LastOpened());
  // The opener runs as a process of its own, so its log may appear after the export has returned.
  // The wait is at most about 100 * 10 ms, one second.
  for (int i = 0; i < 100 && ReadFileBytes(log).empty(); ++i) usleep(10000);
  EXPECT_EQ(ReadFileBytes(log), file + "\n");

  pugi::xml_document sheet, styles;
  auto cells = CellTexts(file, &sheet, &styles);
  // operator[] creates an empty entry for an unknown cell. text then returns an empty string,
  // whereas style ends in std::stoi on an empty string, which throws.
  auto text = [&](const char* r) { return cells[r].substr(0, cells[r].find('|')); };
  auto style = [&](const char* r) { return std::stoi(cells[r].substr(cells[r].find('|') + 1)); };
  // The expected text is written as UTF-8 bytes, as the file holds it, so it does not depend on
  // the character set the literals are compiled with. The literal is split because a hex escape
  // takes all hex digits that follow, and "\x970" would swallow the 0.
  EXPECT_EQ(text("A1"),
            "\xE5\x88\x97"
            "0");  // 列0
  EXPECT_EQ(text("B1"), "");
  EXPECT_EQ(text("AA3"), "0012");
  EXPECT_EQ(text("A3"), "\xE9\xBB\x84\xE9\x87\x91");  // 黄金

  // A style is found in two steps: the cell's s attribute is an index into cellXfs, and the fontId
  // there is an index into fonts. Both lists are collected in document order, since these indexes
  // count positions.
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
    // 49 is the built-in text format and has no entry in numFmts. Custom formats are looked up by
    // id, and an unknown id is returned as a number so that a failure shows it.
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
  // The opener does not exist, so opening fails. The export itself must still succeed and name its
  // file.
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
  // Two captions and no rows leave two cells, A1 and B1.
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
  // Sheets count from 1, so 0 is answered with an invalid wrapper; unlike 2 above, it adds no
  // sheet.
  EXPECT_FALSE(book.GetWorksheets().GetItem(0).IsValid());
  sheet.SetName("日结单");
  EXPECT_EQ(xl.Workbook()->SheetAt(2)->Name(), "日结单");

  // This range covers the whole sheet, so its row and column numbers are those of the sheet. The
  // checks below use it to see where writes through smaller ranges land.
  ExcelRange cells = sheet.GetCells();
  cells.SetItem(2, 3, 12.5);
  cells.SetText(1, 1, "标题");
  EXPECT_EQ(cells.GetItem(2, 3).GetValue().number, 12.5);
  // Item is relative to the range's first cell.
  ExcelRange block = sheet.GetRange("D7", "B2");
  // The corners were given as D7 and B2, and the range sorts them: it starts at B2 and spans rows
  // 2 to 7 and columns B to D, that is 6 by 3.
  EXPECT_EQ(block.Row(), 2);
  EXPECT_EQ(block.Col(), 2);
  EXPECT_EQ(block.Rows(), 6);
  EXPECT_EQ(block.Cols(), 3);
  block.SetItem(1, 1, "b2");
  EXPECT_EQ(cells.GetItem(2, 2).GetValue().text, "b2");
  // 7D has its digit before the letter and is no cell name, which makes the whole range invalid.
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
  // C1 is the last cell of A1:C1 and shows that formats reach past the first cell. It has no left
  // line because BorderAround draws the outside of the block, and there C1 touches only top,
  // bottom and right.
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
  // The heading counts one block; merging A5:B6 across adds A5:B5 and A6:B6, which makes three.
  EXPECT_EQ(ws->Merges().size(), 3u);

  // A whole-sheet format reaches only the cells the sheet uses.
  cells.GetFont().SetColor(RGB(9, 9, 9));
  EXPECT_EQ(ws->Find(2, 3)->style.fontColor, RGB(9, 9, 9));
  EXPECT_LT(ws->Cells().size(), 100u);
  cells.SetRowHeight(12);
  EXPECT_LT(ws->RowHeights().size(), 100u);

  // B2:D7 is emptied, so b2 disappears, while A1 lies outside the block and keeps its text.
  block.ClearContents();
  EXPECT_FALSE(cells.GetItem(2, 2).GetValue().text == "b2");
  EXPECT_EQ(cells.GetItem(1, 1).GetValue().text, "标题");
  xl.Finish(false);
}

namespace {
// Writes a package of the given parts (name, bytes) as a zip file.
void WritePackage(const std::string& file, const std::vector<std::pair<std::string, std::string>>& parts) {
  // ASSERT needs a function returning void and leaves only that function, so after a failed write
  // the calling test still runs on.
  std::vector<ziptest::EntrySpec> entries;
  for (const auto& part : parts) entries.push_back({part.first, part.second});
  ASSERT_TRUE(ziptest::WriteZip(file, entries));
}

// A template as another program writes it: namespace prefixes, a shared
// string of two runs, an inline string, a formula's text result, a truth
// value, styles and a merged block. Its texts are UTF-8, as in every
// workbook file ("日结单" and "客户" spelled out in bytes).
std::vector<std::pair<std::string, std::string>> TemplateParts() {
  const std::string daily = "\xe6\x97\xa5\xe7\xbb\x93\xe5\x8d\x95", customer = "\xe5\xae\xa2\xe6\x88\xb7";
  // The parts are tied together by ids and positions. A sheet's r:id picks a relationship, whose
  // target is relative for rId7 and absolute for rId8. A cell with t='s' picks a shared string,
  // counted from 0, and its s attribute a cellXfs entry, which in turn picks font, fill and border
  // by position. The tests remove or replace parts by name, so the names must match.
  return {
      {"xl/workbook.xml",
       "<x:workbook xmlns:x='http://schemas.openxmlformats.org/spreadsheetml/2006/main' "
       "xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'><x:sheets>"
       "<x:sheet name='" +
           daily + "' sheetId='1' r:id='rId7'/><x:sheet name='Two' sheetId='2' r:id='rId8'/></x:sheets></x:workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id='rId7' Target='worksheets/first.xml'/>"
       "<Relationship Id='rId8' Target='/xl/worksheets/second.xml'/></Relationships>"},
      {"xl/sharedStrings.xml", "<sst><si><t>" + customer + "</t></si><si><r><t>A</t></r><r><t>B</t></r></si></sst>"},
      {"xl/styles.xml",
       "<styleSheet><numFmts><numFmt numFmtId='164' formatCode='0.00%'/></numFmts>"
       "<fonts><font><sz val='11'/><name val='Arial'/></font><font><b/><sz val='16'/><color rgb='FF0000FF'/>"
       "<name val='Arial'/></font></fonts>"
       "<fills><fill><patternFill patternType='none'/></fill><fill><patternFill patternType='solid'>"
       "<fgColor rgb='FF112233'/></patternFill></fill></fills>"
       "<borders><border/><border><left style='medium'><color rgb='FFFF0000'/></left><top style='thin'/>"
       "<bottom style='none'/></border></borders>"
       "<cellXfs><xf fontId='0' fillId='0' borderId='0'/><xf fontId='1' fillId='1' borderId='1' numFmtId='164'>"
       "<alignment horizontal='center'/></xf></cellXfs></styleSheet>"},
      {"xl/worksheets/first.xml",
       "<x:worksheet xmlns:x='http://schemas.openxmlformats.org/spreadsheetml/2006/main'>"
       "<x:cols><x:col min='2' max='3' width='20.5' customWidth='1'/></x:cols><x:sheetData>"
       "<x:row r='1' ht='30' customHeight='1'><x:c r='A1' t='s' s='1'><x:v>0</x:v></x:c>"
       "<x:c r='B1' t='s'><x:v>1</x:v></x:c></x:row>"
       "<x:row r='2'><x:c r='A2'><x:v>12.5</x:v></x:c><x:c r='B2' t='inlineStr'><x:is><x:t>in</x:t></x:is></x:c>"
       "<x:c r='C2' t='str'><x:f>A2&amp;\"\"</x:f><x:v>12.5x</x:v></x:c><x:c r='D2' t='b'><x:v>1</x:v></x:c>"
       "<x:c r='E2' s='1'/></x:row></x:sheetData>"
       "<x:mergeCells count='1'><x:mergeCell ref='A1:C1'/></x:mergeCells></x:worksheet>"},
      {"xl/worksheets/second.xml",
       "<worksheet><sheetData><row r='3'><c r='C3'><v>7</v></c></row></sheetData></worksheet>"},
  };
}
}  // namespace

// A statement template opens with its sheets, values, styles, merged blocks
// and sizes, and a sheet can be chosen by its name.
TEST(ExcelTemplates, AnExistingWorkbookOpensWithItsContent) {
  TempDir dir;
  const std::string file = dir / "template.xlsx";
  WritePackage(file, TemplateParts());
  CExcelWriter::SetExportFolder(dir.Path());
  CExcelWriter xl;
  ASSERT_TRUE(xl.Start(false));
  ASSERT_TRUE(xl.OpenWorkbook(true, file.c_str()));
  platform::sheet::Workbook* book = xl.Workbook();
  ASSERT_EQ(book->SheetCount(), 2);
  EXPECT_EQ(book->SheetAt(1)->Name(), "日结单");
  EXPECT_EQ(book->SheetAt(2)->Name(), "Two");

  const platform::sheet::Worksheet* first = book->SheetAt(1);
  struct Case {
    int row, col;
    bool isNumber;
    std::string text;
    double number;
  };
  // B1 points to shared string 1, whose runs A and B are joined to AB. C2 takes the stored result
  // of its formula, and the truth value in D2 is read as the number 1. Numbers leave the text
  // empty, and texts leave the number 0.
  const Case cases[] = {
      {1, 1, false, "客户", 0}, {1, 2, false, "AB", 0},    {2, 1, true, "", 12.5},
      {2, 2, false, "in", 0},   {2, 3, false, "12.5x", 0}, {2, 4, true, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ExcelCellRef(ExcelColumnLetters(c.col), c.row).GetString());
    const platform::sheet::Cell* cell = first->Find(c.row, c.col);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->hasValue);
    EXPECT_EQ(cell->isNumber, c.isNumber);
    EXPECT_EQ(cell->text, c.text);
    EXPECT_EQ(cell->number, c.number);
  }
  const platform::sheet::CellStyle& head = first->Find(1, 1)->style;
  EXPECT_TRUE(head.bold);
  EXPECT_EQ(head.fontSize, 16);
  EXPECT_EQ(head.fontName, "Arial");
  // The file gives colours as alpha, red, green, blue, so FF0000FF is opaque blue. RGB() stores
  // red in the lowest byte, so the hex digits cannot be compared directly.
  EXPECT_EQ(head.fontColor, RGB(0, 0, 255));
  EXPECT_EQ(head.fillColor, RGB(0x11, 0x22, 0x33));
  EXPECT_EQ(head.hAlign, platform::sheet::kAlignCenter);
  EXPECT_EQ(head.numFormat, "0.00%");
  // The template's bottom line has style none and must not set a border bit; the right line is
  // missing altogether. In the arrays below, index 0 is the left edge and 1 the top.
  EXPECT_EQ(head.borders, platform::sheet::kBorderLeft | platform::sheet::kBorderTop);
  EXPECT_EQ(head.borderLines[0], platform::sheet::BorderLine::kMedium);
  EXPECT_EQ(head.borderColors[0], RGB(255, 0, 0));
  EXPECT_EQ(head.borderLines[1], platform::sheet::BorderLine::kThin);
  // A styled cell without a value keeps its style.
  ASSERT_NE(first->Find(2, 5), nullptr);
  EXPECT_FALSE(first->Find(2, 5)->hasValue);
  EXPECT_TRUE(first->Find(2, 5)->style.bold);
  EXPECT_FALSE(first->Find(1, 2)->style.bold);
  ASSERT_EQ(first->Merges().size(), 1u);
  EXPECT_EQ(first->Merges()[0].cols, 3);
  EXPECT_EQ(first->RowHeights().at(1), 30);
  // One col element covers columns 2 to 3, so its width must appear under both numbers, and column
  // 1 must get no entry.
  EXPECT_EQ(first->ColumnWidths().at(2), 20.5);
  EXPECT_EQ(first->ColumnWidths().at(3), 20.5);
  EXPECT_EQ(first->ColumnWidths().count(1), 0u);

  // The explicit CString selects the overload that takes a name rather than a position. An unknown
  // name returns false, which callers have to check because later writes go to the sheet selected
  // before.
  EXPECT_TRUE(xl.SelectSheet(CString("Two")));
  EXPECT_EQ(xl.Worksheet()->Find(3, 3)->number, 7);
  EXPECT_FALSE(xl.SelectSheet(CString("Three")));
  EXPECT_EQ(xl.Worksheet()->Name(), "Two") << "the current sheet stays";
  EXPECT_TRUE(xl.SelectSheet(CString("日结单")));
  xl.SetCell(3, 1, "新行");

  // Finishing writes the template's content with what the export added.
  xl.Finish(true);
  const std::string written = CExcelWriter::LastExportFile();
  ASSERT_FALSE(written.empty());
  // The written file is opened by a second writer, so the checks cover a full round trip: the
  // template's text, the added row and a border colour.
  CExcelWriter again;
  ASSERT_TRUE(again.Start(false));
  ASSERT_TRUE(again.OpenWorkbook(true, written.c_str()));
  EXPECT_EQ(again.Workbook()->SheetAt(1)->Find(1, 1)->text, "客户");
  EXPECT_EQ(again.Workbook()->SheetAt(1)->Find(3, 1)->text, "新行");
  EXPECT_EQ(again.Workbook()->SheetAt(1)->Find(1, 1)->style.borderColors[0], RGB(255, 0, 0));
  again.Finish(false);
}

// A file that is no workbook, or a damaged one, is refused with a message
// and leaves the session without a workbook.
TEST(ExcelTemplates, DamagedWorkbooksAreRefused) {
  TempDir dir;
  // Builds the template with one part left out. The loop has to end right after erase, which
  // invalidates the iterator.
  auto without = [](const std::string& name) {
    auto parts = TemplateParts();
    for (auto it = parts.begin(); it != parts.end(); ++it)
      if (it->first == name) {
        parts.erase(it);
        break;
      }
    return parts;
  };
  auto replaced = [](const std::string& name, const std::string& bytes) {
    auto parts = TemplateParts();
    for (auto& part : parts)
      if (part.first == name) part.second = bytes;
    return parts;
  };
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> parts;  // empty: not a zip file
  };
  // Each case damages one thing: the container, a part that is needed, the XML itself, or the link
  // from sheet to relationship. The empty list marks the file that is written as plain bytes.
  const Case cases[] = {
      {"not a zip file", {}},
      {"no workbook part", without("xl/workbook.xml")},
      {"no relationships", without("xl/_rels/workbook.xml.rels")},
      {"a sheet without its part", without("xl/worksheets/second.xml")},
      {"broken XML", replaced("xl/worksheets/first.xml", "<worksheet><sheetData><row>")},
      {"no sheets", replaced("xl/workbook.xml", "<workbook><sheets/></workbook>")},
      {"a sheet relation that is not there",
       replaced("xl/workbook.xml", "<workbook><sheets><sheet name='a' r:id='rId99'/></sheets></workbook>")},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir / ("bad" + std::to_string(++index) + ".xlsx");
    // The bytes begin with the zip signature PK\x03\x04 but hold no archive, so recognising the
    // first bytes is not enough to accept the file.
    if (c.parts.empty()) WriteFileBytes(file, "PK\x03\x04 this is not a workbook");
    else WritePackage(file, c.parts);
    MessageBoxStandIn::Reset();
    CExcelWriter xl;
    ASSERT_TRUE(xl.Start(false));
    EXPECT_FALSE(xl.OpenWorkbook(true, file.c_str()));
    EXPECT_EQ(xl.Workbook(), nullptr);
    EXPECT_EQ(MessageBoxStandIn::Count(), 1);
    // rfind with position 0 matches only at the start, so this tests the fixed prefix and leaves
    // the rest of the message open.
    EXPECT_EQ(MessageBoxStandIn::LastText().rfind("打开Excel文件失败: ", 0), 0u) << MessageBoxStandIn::LastText();
    xl.SelectSheet(1);  // nothing to select: no crash
    xl.SetCell(1, 1, "x");
    xl.Finish(true);
  }
  // References outside the file's own tables leave those cells empty or
  // unstyled, and the rest is read.
  const std::string file = dir / "references.xlsx";
  // The template has two shared strings and two styles. Indexes 99 and -1 give no cell, while
  // style 42 leaves the 3 in C1 with the default style. XFE is column 16385, one past the last
  // column XFD. Only C1 and D1 remain.
  WritePackage(file, replaced("xl/worksheets/first.xml",
                              "<worksheet><sheetData><row r='1'><c r='A1' t='s'><v>99</v></c>"
                              "<c r='B1' t='s'><v>-1</v></c><c r='C1' s='42'><v>3</v></c><c><v>4</v></c>"
                              "<c r='XFE1'><v>5</v></c><c r='D1' t='s'><v>0</v></c></row></sheetData>"
                              "<mergeCells><mergeCell ref='C1:A1'/><mergeCell ref='A1'/></mergeCells></worksheet>"));
  CExcelWriter xl;
  ASSERT_TRUE(xl.Start(false));
  ASSERT_TRUE(xl.OpenWorkbook(true, file.c_str()));
  const platform::sheet::Worksheet* sheet = xl.Workbook()->SheetAt(1);
  EXPECT_EQ(sheet->Find(1, 1), nullptr);
  EXPECT_EQ(sheet->Find(1, 2), nullptr);
  EXPECT_EQ(sheet->Find(1, 3)->number, 3);
  EXPECT_EQ(sheet->Find(1, 3)->style, platform::sheet::CellStyle());
  EXPECT_EQ(sheet->Find(1, 4)->text, "客户");
  EXPECT_EQ(sheet->Cells().size(), 2u);
  // A merge from the file is dropped if its corners are reversed or if it names a single cell,
  // whereas GetRange sorts reversed corners.
  EXPECT_TRUE(sheet->Merges().empty());
  xl.Finish(false);
}

// Lines around a range keep their style, weight and colour, in the model
// and in the written file.
TEST(ExcelWrappers, BorderAroundKeepsStyleWeightAndColour) {
  TempDir dir;
  CExcelWriter::SetExportFolder(dir.Path());
  CExcelWriter xl;
  ASSERT_TRUE(xl.Start(false));
  ExcelWorksheet sheet = xl.Application().GetWorkbooks().Add(1).GetWorksheets().GetItem(1);
  struct Case {
    const char* from;
    const char* to;
    int lineStyle, weight, colorIndex;
    long color;
    platform::sheet::BorderLine line;
    long expectedColor;
    const char* xmlStyle;
  };
  using platform::sheet::BorderLine;
  // For line style 1 the weight decides the line: 3 gives medium, 4 gives thick. A colour other
  // than -1 is used as it is, so 16777215 is white. With -1 the colour index decides: 3 gives red,
  // and -4105 leaves the colour unset, which the model keeps as -1.
  const Case cases[] = {
      {"A1", "B2", 1, 3, 1, 0, BorderLine::kMedium, RGB(0, 0, 0), "medium"},
      {"D1", "E2", 1, 3, 2, 16777215, BorderLine::kMedium, RGB(255, 255, 255), "medium"},
      {"G1", "G1", -4115, 2, 3, -1, BorderLine::kDashed, RGB(255, 0, 0), "dashed"},
      {"I1", "I1", 1, 4, -4105, -1, BorderLine::kThick, -1, "thick"},
      {"K1", "K1", -4119, 2, -4105, RGB(0, 0, 255), BorderLine::kDouble, RGB(0, 0, 255), "double"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    ExcelRange range = sheet.GetRange(c.from, c.to);
    range.SetItem(1, 1, "x");
    range.BorderAround(c.lineStyle, c.weight, c.colorIndex, c.color);
    // The first corner is turned into the one-based row and column that Find expects. This cell
    // lies on the left edge of the range, so entry 0 of the border arrays must be filled.
    int row = 0, col = 0;
    ASSERT_TRUE(platform::sheet::ParseCellRef(c.from, &row, &col));
    const platform::sheet::CellStyle& style = xl.Workbook()->SheetAt(1)->Find(row, col)->style;
    EXPECT_NE(style.borders & platform::sheet::kBorderLeft, 0u);
    EXPECT_EQ(style.borderLines[0], c.line);
    EXPECT_EQ(style.borderColors[0], c.expectedColor);
  }
  // No line draws nothing.
  sheet.GetRange("M1", "M1").SetItem(1, 1, "y");
  sheet.GetRange("M1", "M1").BorderAround(-4142, 2, 1, 0);
  EXPECT_EQ(xl.Workbook()->SheetAt(1)->Find(1, 13)->style.borders, 0u);

  xl.Finish(true);
  pugi::xml_document styles;
  ASSERT_TRUE(styles.load_string(ZipPart(CExcelWriter::LastExportFile(), "xl/styles.xml").c_str()));
  // The order of the borders in the file does not matter, so the left lines are gathered in a set
  // as "style colour".
  std::set<std::string> edges;
  for (auto border : styles.child("styleSheet").child("borders").children("border")) {
    auto left = border.child("left");
    // Entries without a left line, such as a default border or cells away from the left edge, say
    // nothing here and are skipped.
    if (!left.attribute("style")) continue;
    std::string edge = left.attribute("style").value();
    // An unset colour has no rgb attribute, so that edge is just "thick". The others carry an
    // alpha of FF in front, which makes red FFFF0000.
    if (auto rgb = left.child("color").attribute("rgb")) edge += std::string(" ") + rgb.value();
    edges.insert(edge);
  }
  for (const char* expected : {"medium FF000000", "medium FFFFFFFF", "dashed FFFF0000", "thick", "double FF0000FF"})
    EXPECT_EQ(edges.count(expected), 1u) << expected << " in " << testing::PrintToString(edges);
}
