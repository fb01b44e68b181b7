// The grid's export files: byte-exact tab- and comma-separated texts, the
// overwrite question, and a bitmap read back by the test's own reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/paths.h"
#include "quotation/grid/QVGridTable.h"
#include "support.h"

namespace {

// Saves a small grid in its text, comma-separated and bitmap forms and checks the resulting files
// byte by byte. A test starts from the fixture's 3 by 3 grid, which has one fixed row and one
// fixed column, or puts a quote table in the same host window. The save calls take the path from
// Path and the checks read the same name through Native. Files are opened in binary mode so that
// line ends arrive unchanged, and a file that can't be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class GridExport : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<HostWindow>(400, 300);
    grid = new CQVGridCtrl(3, 3, 1, 1);
    ASSERT_NE(0u, grid->Create(CRect(0, 0, 300, 200), host.get(), 0));
    // Row 0 holds the headings. The empty name in row 2 shows what an empty field looks like in
    // the files, and the signed prices show that numbers keep their sign.
    const char* texts[3][3] = {{"代码", "名称", "现价"}, {"AU9999", "黄金", "+412.50"}, {"AG9999", "", "-3.00"}};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) grid->SetItemText(row, col, texts[row][col]);
  }
  void TearDown() override {
    // The handlers capture locals of the test body by reference, and those are gone by now, so the
    // handler is removed before the windows are torn down.
    platform::test::SetMessageBoxHandler(nullptr);
    host.reset();
  }
  std::string Native(const char* name) { return folder.native + name; }
  CString Path(const char* name) { return folder.path + name; }

  TestLook look;
  TempProgramFolder folder;
  std::unique_ptr<HostWindow> host;
  CQVGridCtrl* grid = nullptr;
};

TEST_F(GridExport, TabSeparatedTextSkipsColumnZero) {
  ASSERT_EQ(1, grid->Save(Path("grid.txt"), 0));
  // A tab follows each field, the last one too. Row 2 has an empty name, so its line starts with a
  // tab.
  EXPECT_EQ(
      "名称\t现价\t\r\n"
      "黄金\t+412.50\t\r\n"
      "\t-3.00\t\r\n",
      ReadFile(Native("grid.txt")));
  grid->SetColumnCount(1);
  grid->SetRowCount(2);
  ASSERT_EQ(1, grid->Save(Path("one.txt"), 1));
  // With one column left, and that one skipped, two rows leave nothing but their two line ends.
  EXPECT_EQ("\r\n\r\n", ReadFile(Native("one.txt")));
}

TEST_F(GridExport, CommaSeparatedTextQuotesAndNeutralises) {
  // Growing adds an empty fourth column. Commas stand between fields and not after the last, so
  // the heading line ends with the comma before its empty field.
  grid->SetRowCount(4);
  grid->SetColumnCount(4);
  // One text per rule: a comma brings quotes, inner quotes are doubled, and a leading = or @ gets
  // an apostrophe. The third text needs the apostrophe and the quotes together.
  const char* row3[] = {"a,b", "say \"hi\"", "=HYPERLINK(\"x\")", "@SUM(A1)"};
  for (int col = 0; col < 4; ++col) grid->SetItemText(3, col, row3[col]);
  // Starts with a minus but is no number, so it gets the apostrophe, while -3.00 in the same row
  // stays as it is.
  grid->SetItemText(2, 3, "-A1+1");
  ASSERT_EQ(1, grid->SaveCsv(Path("grid.csv")));
  EXPECT_EQ(
      "代码,名称,现价,\r\n"
      "AU9999,黄金,+412.50,\r\n"
      "AG9999,,-3.00,'-A1+1\r\n"
      "\"a,b\",\"say \"\"hi\"\"\",\"'=HYPERLINK(\"\"x\"\")\",'@SUM(A1)\r\n",
      ReadFile(Native("grid.csv")));
}

TEST_F(GridExport, AnExistingFileIsOverwrittenOnlyOnYes) {
  // The unnamed stream closes at the end of this statement, so the old text is on disk before the
  // save looks for the file.
  std::ofstream(Native("kept.csv")) << "old";
  std::string asked;
  // The handler holds this by reference, so setting it to IDYES later changes the answer without
  // installing a new handler.
  int answer = IDNO;
  platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, UINT type) {
    asked = caption + "|" + text;
    EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION), type & (MB_TYPEMASK | MB_ICONMASK));
    return answer;
  });
  EXPECT_EQ(0, grid->SaveCsv(Path("kept.csv")));
  EXPECT_EQ("old", ReadFile(Native("kept.csv")));
  EXPECT_EQ(std::string("提示：|文件\"") + (LPCSTR)Path("kept.csv") + "\"已经存在，确定覆盖吗(Y/N)？", asked);
  answer = IDYES;
  EXPECT_EQ(1, grid->SaveCsv(Path("kept.csv")));
  EXPECT_EQ(0u, ReadFile(Native("kept.csv")).find("代码,名称,现价"));
}

// Copies the bytes instead of casting the pointer because fields such as the one at offset 2 are
// not aligned to four. The caller must make sure that four bytes exist at the offset.
uint32_t Word(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

TEST_F(GridExport, BitmapHoldsTheGridsPixels) {
  CQVGridTable* table = new CQVGridTable;
  table->AddColumn(ColumnId::Code);
  table->AddColumn(ColumnId::Price);
  table->AddColumn(ColumnId::Change);
  ASSERT_NE(0u, table->Create(CRect(0, 0, 250, 150), host.get(), 0));
  GridTableInit setup;
  setup.rows = 3;
  table->InitTable(setup);
  table->SetItemText(1, 2, "+412.50");
  grid = table;
  CRect client;
  grid->GetClientRect(&client);
  // The bitmap kind answers 0 for success and -1 for failure, whereas the text kinds answer 1 and
  // 0.
  ASSERT_EQ(0, grid->Save(Path("grid.bmp"), 2));
  const std::string bmp = ReadFile(Native("grid.bmp"));
  // 54 is the 14-byte file header plus the 40-byte info header. Stopping here on a short file
  // keeps the reads below inside the string.
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ("BM", bmp.substr(0, 2));
  EXPECT_EQ(bmp.size(), Word(bmp, 2));
  const uint32_t pixels = Word(bmp, 10);
  EXPECT_EQ(40u, Word(bmp, 14));
  const int width = static_cast<int>(Word(bmp, 18));
  const int height = static_cast<int>(Word(bmp, 22));
  EXPECT_EQ(client.Width(), width);
  EXPECT_EQ(client.Height(), std::abs(height));
  EXPECT_EQ(32, bmp[28]);
  // The pixel below the last row is the grid background; the rise text of
  // cell (1, 2) has reddish pixels.
  auto pixel = [&](int x, int y) {
    // A positive height means that the bottom row is stored first: with a height of 150, y 0 is
    // stored row 149. A negative height means top row first.
    const int row = height > 0 ? height - 1 - y : y;
    // At 32 bits a pixel takes four bytes and rows need no padding, so the row length is width
    // times four. The bytes run blue, green, red.
    const size_t at = pixels + (static_cast<size_t>(row) * width + x) * 4;
    return RGB(static_cast<BYTE>(bmp[at + 2]), static_cast<BYTE>(bmp[at + 1]), static_cast<BYTE>(bmp[at]));
  };
  EXPECT_EQ(test_colors::Background, pixel(5, client.Height() - 3));
  CRect cell;
  ASSERT_TRUE(grid->GetCellRect(1, 2, &cell));
  int reddish = 0;
  // GetCellRect gives the last pixel inside the cell, not one past it, so both loops include their
  // end.
  for (int y = cell.top; y <= cell.bottom; ++y)
    for (int x = cell.left; x <= cell.right; ++x)
      if (GetRValue(pixel(x, y)) > 200 && GetGValue(pixel(x, y)) < 60) ++reddish;
  EXPECT_GT(reddish, 0);
}

// The marker and information columns show no heading, and the files hold
// none: not the column's number standing in for a title it lacks. Their
// cells below the headings keep their texts.
TEST_F(GridExport, TheHeadingsThePaintingLeavesOutAreLeftOutOfTheFiles) {
  CQVGridTable* table = new CQVGridTable;
  for (int id : {ColumnId::InfoMine, ColumnId::Code, ColumnId::Name, ColumnId::Marker, ColumnId::Price})
    table->AddColumn(id);
  ASSERT_NE(0u, table->Create(CRect(0, 0, 300, 150), host.get(), 0));
  GridTableInit setup;
  setup.rows = 2;
  table->InitTable(setup);
  const int marker = table->FindColumnIndex(ColumnId::Marker), price = table->FindColumnIndex(ColumnId::Price);
  // The tab-separated file leaves out column 0, so the marker has to stand further right for its
  // cell to be found there.
  ASSERT_GT(marker, 0);
  ASSERT_STRNE("", table->GetItemText(0, marker)) << "the column has a heading text, which the painting skips";
  table->SetItemText(1, marker, "+");
  table->SetItemText(1, price, "+412.50");
  grid = table;
  ASSERT_EQ(1, grid->Save(Path("marks.txt"), 0));
  ASSERT_EQ(1, grid->SaveCsv(Path("marks.csv")));
  for (const char* name : {"marks.txt", "marks.csv"}) {
    const std::string text = ReadFile(Native(name));
    const std::string heading = text.substr(0, text.find("\r\n"));
    EXPECT_EQ(std::string::npos, heading.find("10076")) << name << ": " << heading;
    EXPECT_EQ(std::string::npos, heading.find("10075")) << name << ": " << heading;
    EXPECT_NE(std::string::npos, heading.find("现价")) << name << ": " << heading;
    EXPECT_NE(std::string::npos, text.find("+412.50")) << name;
  }
  const std::string tabs = ReadFile(Native("marks.txt"));
  const std::string second = tabs.substr(tabs.find("\r\n") + 2);
  // Marker and price are neighbours, so the tab that ends the mark's field is followed directly by
  // the price.
  EXPECT_NE(std::string::npos, second.find("\t+\t+412.50\t")) << "the row's mark stays: " << second;
}

TEST_F(GridExport, AnUnwritableFolderReportsTheFailure) {
  std::vector<std::string> boxes;
  platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  EXPECT_EQ(-1, grid->Save(Path("missing\\grid.bmp"), 2));
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("保存失败", boxes[0]);
  // The text kind fails with 0 and also shows a box; the list still holds the bitmap's, which
  // makes two.
  EXPECT_EQ(0, grid->Save(Path("missing\\grid.txt"), 0));
  EXPECT_EQ(2u, boxes.size());
}

}  // namespace
