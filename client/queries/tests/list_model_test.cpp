// The list data model: column formats from the column file and the query
// modes, cell formatting, and the export of a list to a workbook.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../../controls/tests/support.h"
#include "client/controls/CustomLists.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ExcelWriter.h"
#include "client/foundation/WorkbookReader.h"
#include "client/queries/FieldRegistry.h"
#include "client/queries/ListBase.h"
#include "client/queries/ListDataBase.h"
#include "client/queries/ListExport.h"
#include "support.h"

namespace {

// The layout does nothing, so the model can be tested for its formats and its export without a
// dialog around it.
class Model : public CListBase {
 public:
  void LayoutControls(int, int) override {}
};

// Gives each test a program folder, the code tables and a model named after its list. No column
// file is written here, since the tests differ in just that.
class ListModel : public ::testing::Test {
 protected:
  void SetUp() override {
    queriestest::LoadCodeTables();
    model.SetListName("AcctEntrFlow");
  }
  // Declared before the model, so the folder is in place when the model is constructed and is
  // taken away after it.
  businesstest::ProgramFolderScope folder;
  Model model;
};

TEST_F(ListModel, AListWithoutColumnIdsHasNoFormatsAndShowsValuesAsReceived) {
  EXPECT_EQ(model.LoadColumnFormats(), -1);  // no column file at all
  EXPECT_TRUE(model.GetColumnFormats().empty());
  std::string value = "20240105";
  // With formats loaded, a date column would show 2024-01-05. Without an entry for the column the
  // raw value passes through unchanged.
  model.FormatCell(value, "exch_date");
  EXPECT_EQ(value, "20240105");
  queriestest::WriteListFile("AcctEntrFlow", {}, {});
  // A column file that exists but names no ids counts the same as no file: -1 and no formats.
  EXPECT_EQ(model.LoadColumnFormats(), -1);
}

TEST_F(ListModel, FormatsComeFromTheRegistryAndAreRebuiltOnEveryLoad) {
  queriestest::WriteListFile("AcctEntrFlow", {"exch_date", "term_type", "entr_price", "remark"},
                             {"日期", "来源", "价格", "备注"});
  ASSERT_EQ(model.LoadColumnFormats(), 0);
  EXPECT_EQ(model.GetColumnFormats().size(), 4u);
  EXPECT_EQ(model.GetColumnFormat("term_type").GetCodeTable(), "term_type");
  EXPECT_EQ(model.GetColumnFormat("remark").kind, kFmtNum);
  // An unknown column gives the same kind as the known column "remark", so the kind alone does not
  // tell whether a column is in the list.
  EXPECT_EQ(model.GetColumnFormat("not_a_column").kind, kFmtNum);
  queriestest::WriteListFile("AcctEntrFlow", {"remark"}, {"备注"});
  // The second load goes from four formats to one. Entries of the first file do not survive it.
  ASSERT_EQ(model.LoadColumnFormats(), 0);
  EXPECT_EQ(model.GetColumnFormats().size(), 1u);
}

// The display rule of every kind, on the values the lists meet.
TEST(CellFormats, EachKindTurnsARawValueIntoItsDisplayTextAndLeavesEmptyValuesEmpty) {
  queriestest::LoadCodeTables();
  // Some rows pin edge cases. The double nearest to 9.995 lies just below it, so a plain
  // two-decimal print would give 9.99 where 10.00 is expected. A five-digit time gets a one-digit
  // hour. A date of seven digits stays as it is. "b, s" is looked up code by code, with the blank
  // dropped.
  struct Case {
    int kind;
    const char* table;
    const char* in;
    const char* out;
  } cases[] = {
      {kFmtMoney, "", "9.995", "10.00"},
      {kFmtMoney, "", "-.5", "-0.50"},
      {kFmtMoney, "", "1234567.5", "1,234,567.50"},
      {kFmtMoney, "", "1E3", "1,000.00"},
      {kFmtPercent, "", "0.1234", "12.34%"},
      {kFmtPercent, "", "0.5", "50.00%"},
      {kFmtTime, "", "93000", "9:30:00"},
      {kFmtTime, "", "093000", "09:30:00"},
      {kFmtTime, "", "09:30", "09:30"},
      {kFmtTimeTrim, "", "09:30:00.000", "09:30:00"},
      {kFmtDate, "", "20240105", "2024-01-05"},
      {kFmtDate, "", "2024015", "2024015"},
      {kFmtCode, "b_buyorsell", "b, s", "买,卖"},
      {kFmtCode, "b_buyorsell", "x", "x"},
      {kFmtCode, "", "b", "b"},
      {kFmtAmount, "", "1234.5", "1,234.50"},
      {kFmtText, "", "0012", "0012"},
      {kFmtProdCode, "", "Au99.99", "Au99.99"},
  };
  for (const Case& c : cases) {
    // Names the kind and the input in a failure message, since all cases share the same
    // expectation.
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.in);
    ColumnFormat format;
    format.kind = c.kind;
    // A case with an empty table name leaves the format without a code table, which is how the
    // code "b" is shown to stay "b".
    if (*c.table) format.SetCodeTable(c.table);
    std::string value = c.in;
    FormatFieldValue(format, value);
    EXPECT_EQ(value, c.out);
  }
  // Runs the kind numbers 0 to 16 on an empty value. The code table is set for all of them, so the
  // code kind has a table to search and must still give no text.
  for (int kind = 0; kind <= 16; ++kind) {
    ColumnFormat format;
    format.kind = kind;
    format.SetCodeTable("b_buyorsell");
    std::string value;
    FormatFieldValue(format, value);
    EXPECT_EQ(value, "") << kind;
  }
}

// Displays without a list format a field by the registry alone.
TEST(CellFormats, AFieldWithoutAListIsFormattedByTheRegistry) {
  EXPECT_EQ(FormatFieldByName("exch_date", "20240105"), "2024-01-05");
  EXPECT_EQ(FormatFieldByName("then_risk", "0.5"), "50.00%");
  // "stat" comes back unchanged, in contrast to the date and the percentage above it.
  EXPECT_EQ(FormatFieldByName("stat", "1"), "1");
  EXPECT_EQ(FormatFieldByName("exch_date", ""), "");
}

// The export writes the list as it shows it; text format and alignment
// follow each displayed column's own entry (through the user's indexes).
class ListExportTest : public ListModel {
 protected:
  void SetUp() override {
    ListModel::SetUp();
    // Exported files go to a temporary folder that belongs to this test.
    CExcelWriter::SetExportFolder(exportDir.Path());
    // The program for opening an exported file becomes one that does nothing and reports success,
    // so no viewer starts during the tests.
    setenv("PLATFORM_OPENER", "/bin/true", 1);
    // All columns: order_no (text), entr_price (money), exch_date; the user
    // shows entr_price, then order_no.
    queriestest::WriteListFile("AcctEntrFlow", {"order_no", "entr_price", "exch_date"}, {"委托号", "价格", "日期"},
                               {0, 1, 2}, {1, 0});
    // The model and the list control each read the column file, so it has to be written before
    // both loads.
    ASSERT_EQ(model.LoadColumnFormats(), 0);
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 1581);
    list.LoadColumns(CConfigMgr::Instance().GetListIniPath("AcctEntrFlow").c_str());
  }
  // The environment belongs to the whole process, so the variable is removed before other tests
  // run.
  void TearDown() override { unsetenv("PLATFORM_OPENER"); }
  // Reads the file of the last export back from disk, so a test checks what was really written.
  // Sheets count from 1. The returned sheet belongs to the fixture's workbook and is valid as long
  // as that is not read again.
  platform::sheet::Worksheet& Sheet() {
    std::string error;
    EXPECT_TRUE(ReadWorkbookFile(CExcelWriter::LastExportFile(), book, &error)) << error;
    return *book.SheetAt(1);
  }
  testsupport::TempDir exportDir;
  // The parent is declared before the list, so it is destroyed after its child.
  ParentWindow parent;
  CMulLanListCtl list;
  platform::sheet::Workbook book;
};

TEST_F(ListExportTest, KeyColumnsAreTextAndAlignmentsFollowTheUserOrder) {
  ASSERT_EQ(list.GetColumnCount(), 2);
  list.InsertItem(0, "");
  // Cells are set by column id, so the test does not depend on the displayed order, in which
  // entr_price comes first.
  list.SetItemText(0, "entr_price", "1,234.50");
  list.SetItemText(0, "order_no", "000123");
  model.ExportListToExcel(list);
  platform::sheet::Worksheet& sheet = Sheet();
  EXPECT_EQ(sheet.Name(), "AcctEntrFlow");
  // Rows and columns of the sheet count from 1: row 1 is the header and row 2 the first list row.
  EXPECT_EQ(sheet.Find(1, 1)->text, "价格");
  EXPECT_EQ(sheet.Find(1, 2)->text, "委托号");
  EXPECT_EQ(sheet.Find(2, 1)->text, "1,234.50");
  EXPECT_EQ(sheet.Find(2, 2)->text, "000123");
  // Money keeps the general format; the order number is text.
  EXPECT_EQ(sheet.Find(2, 1)->style.numFormat, "");
  // "@" is the text format of a workbook. It keeps the leading zeros of 000123, which a number
  // would lose.
  EXPECT_EQ(sheet.Find(2, 2)->style.numFormat, "@");
  // The alignments in the file are 0, 1, 2 in the order of all columns. The first displayed column
  // is index 1, so it takes the 1, right. Taken by position it would get the 0, left.
  EXPECT_EQ(sheet.Find(2, 1)->style.hAlign, platform::sheet::kAlignRight);
  EXPECT_EQ(sheet.Find(2, 2)->style.hAlign, platform::sheet::kAlignLeft);
  EXPECT_TRUE(sheet.Find(1, 1)->style.bold);
  EXPECT_EQ(sheet.Find(1, 1)->style.fontSize, 14);
  EXPECT_EQ(sheet.Find(2, 1)->style.fontSize, 11);
}

TEST_F(ListExportTest, AnEmptyListGivesTheStyledAndBorderedHeaderOnly) {
  model.ExportListToExcel(list);
  platform::sheet::Worksheet& sheet = Sheet();
  EXPECT_EQ(sheet.Find(1, 2)->text, "委托号");
  EXPECT_TRUE(sheet.Find(1, 2)->style.bold);
  EXPECT_NE(sheet.Find(1, 2)->style.borders, 0u);
  // A cell that was not written may be missing altogether or exist without a value. Both count as
  // no row below the header.
  const platform::sheet::Cell* below = sheet.Find(2, 1);
  EXPECT_TRUE(below == nullptr || !below->hasValue);
}

TEST(ListAlignments, AColumnWithoutAnEntryTakesThePreviousColumnsAlignment) {
  using namespace platform::sheet;
  // The codes are 0 for left, 1 for right and 2 for centre. The displayed columns 2, 0, 1 pick the
  // entries 2, 0, 1, hence centre, left, right.
  EXPECT_EQ(DisplayedColumnAlignments({0, 1, 2}, {2, 0, 1}, 3),
            (std::vector<int>{kAlignCenter, kAlignLeft, kAlignRight}));
  // Column 0 finds the 1, right. Index 7 has no entry and the third column has no index, so both
  // repeat the right before them.
  EXPECT_EQ(DisplayedColumnAlignments({1}, {0, 7}, 3), (std::vector<int>{kAlignRight, kAlignRight, kAlignRight}));
  // With no entry and no column before it, the first column is centred and the next one follows
  // it.
  EXPECT_EQ(DisplayedColumnAlignments({}, {}, 2), (std::vector<int>{kAlignCenter, kAlignCenter}));
}

}  // namespace

namespace {

// Filling lists from answers: rows of named fields by the list's column keys,
// rows of values by position through column specs.
class ListFilling : public ListExportTest {
 protected:
  void SetUp() override {
    ListExportTest::SetUp();
    // Every column shown.
    queriestest::WriteListFile("AcctEntrFlow", {"order_no", "entr_price", "exch_date"}, {"委托号", "价格", "日期"},
                               {0, 1, 2}, {0, 1, 2});
    // The base set-up has already loaded two columns. They are dropped before the file with all
    // three is read.
    list.ResetList();
    list.LoadColumns(CConfigMgr::Instance().GetListIniPath("AcctEntrFlow").c_str());
  }
  // Builds one record by ending each value with the separator, so "000102" and "12" become
  // "000102∧12∧" and give two values.
  static ArrayListMsg Row(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& value : values) text += value + "∧";
    return ArrayListMsg(text, 0);
  }
  CListDataBase filler;
};

TEST_F(ListFilling, RowsByPositionStopAtTheFirstSpecTheRowDoesNotReach) {
  ArrayListMsg rows;
  rows.AddValue(Row({"000101", "385.5", "20240105"}));
  rows.AddValue(Row({"000102", "12"}));
  // The specs are deliberately not in the order of the values. For the short row, position 0 is
  // filled, position 2 does not exist, and filling stops there, although position 1 holds "12".
  const std::vector<CListDataBase::ColumnSpec> specs = {{"order_no", 0}, {"exch_date", 2}, {"entr_price", 1}};
  // The short row counts as well: the result is the number of rows added, not of rows filled
  // completely.
  EXPECT_EQ(filler.FillFromRecords(list, rows, "AcctEntrFlow", specs), 2);
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.GetCellTextById(0, "exch_date"), CString("2024-01-05"));
  EXPECT_EQ(list.GetCellTextById(0, "entr_price"), CString("385.50"));
  EXPECT_EQ(list.GetCellTextById(1, "order_no"), CString("000102"));
  EXPECT_EQ(list.GetCellTextById(1, "entr_price"), CString("")) << "the date before it was out of reach";
  EXPECT_TRUE(filler.IsLoanColumn("loan_bal"));
  EXPECT_TRUE(filler.IsLoanColumn("lend_bal"));
  EXPECT_FALSE(filler.IsLoanColumn("entr_price"));
}

TEST_F(ListFilling, RowsOfNamedFieldsFollowTheColumnKeysAndAnEmptyTableLeavesTheList) {
  HashtableMsg table;
  table.AddValue(0, "order_no", "000101");
  table.AddValue(0, "exch_date", "20240105");
  // A field without a column is passed over and does not disturb the other cells of its row.
  table.AddValue(0, "not_a_column", "x");
  table.AddValue(1, "order_no", "000102");
  EXPECT_EQ(filler.FillList(list, table, "AcctEntrFlow"), 2);
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.GetCellTextById(0, "exch_date"), CString("2024-01-05"));
  EXPECT_EQ(list.GetCellTextById(1, "order_no"), CString("000102"));
  // The result 0 tells the caller that nothing was added. A caller that wants an empty list has to
  // clear it first.
  EXPECT_EQ(filler.FillList(list, HashtableMsg(), "AcctEntrFlow"), 0);
  EXPECT_EQ(list.GetItemCount(), 2) << "not emptied first";
}

}  // namespace
