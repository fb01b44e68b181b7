// The quote table's row list against its block file: moving, deleting and
// removing rows rewrites the block, the instruments handed out for
// requests, the clearing of a local sort, the price pick, the block export
// and the clock text of trading minutes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "quotation/chart/DisplayRequest.h"
#include "quotation/foundation/helpers/BlockFiles.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/TableHost.h"
#include "support.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace {

// Returns "-" for a file that cannot be opened, which keeps a missing file apart from an empty
// one, whose text is "". Binary mode keeps the line ends as they are on disk.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return in ? text.str() : std::string("-");
}

// Builds the eight bytes of one block file entry: the type in the machine's byte order, then six
// code characters. strncpy stops after six, so the unterminated codes of the stocks can be passed
// in, and a shorter code is filled up with zeros.
std::string Key(short type, const char* code) {
  char bytes[8] = {0};
  std::memcpy(bytes, &type, 2);
  std::strncpy(bytes + 2, code, 6);
  return std::string(bytes, 8);
}

// The four bytes at the head of a block file, before the entries: a block of six instruments has 4
// + 6 * 8 = 52 bytes.
std::string Magic() {
  const int32_t magic = 888;
  return std::string(reinterpret_cast<const char*>(&magic), 4);
}

// Counts what the table posts.
class RecordingRequests : public QuoteRequests {
 public:
  // The table finds its request receiver through this installed pointer, so the destructor has to
  // take it back before the object is gone.
  RecordingRequests() { InstallQuoteRequests(this); }
  ~RecordingRequests() override { InstallQuoteRequests(nullptr); }
  // Adds one entry per packet, each with the option of the whole call. An empty list leaves no
  // trace here, though the answer is still true.
  bool PostRequestPackets(BYTE, const std::vector<RequestPacket>& list, int option) override {
    for (const RequestPacket& packet : list) posted.push_back({packet, option});
    return true;
  }
  struct Post {
    RequestPacket packet;
    int option;
  };
  std::vector<Post> posted;
};

class ExportingTable : public CQVGridTable {
 public:
  // Stands in for the file dialog: an empty chosen path plays the user who cancels, any other path
  // the one who confirms.
  bool ChooseBlockExportFile(const CString& defaultName, CString* path) override {
    offered = defaultName;
    if (chosen.IsEmpty()) return false;
    *path = chosen;
    return true;
  }
  CString chosen, offered;
};

// A test has to call Build first, since the table is null until then. The row list starts with an
// empty entry for the fixed row, so stocks[i] begins at list index and grid row i + 1.
class TableRows : public ::testing::Test {
 protected:
  // A block table with one fixed row, the columns 名称, 现价 and 代码 and
  // the stocks as its rows.
  void Build(int count, int height = 400, bool paged = false) {
    // The table gets pointers into this vector, and ListOrder works out indices from them. The
    // vector must therefore not grow or be assigned again while the table is in use.
    stocks.assign(static_cast<size_t>(count), StockUserInfo());
    for (int i = 0; i < count; ++i) {
      stocks[i].codeInfo.type = 0x6100;
      char code[16];  // six characters, without a terminator in the key
      std::snprintf(code, sizeof code, "C%05d", i);
      std::memcpy(stocks[i].codeInfo.code, code, sizeof stocks[i].codeInfo.code);
      std::snprintf(stocks[i].name, sizeof stocks[i].name, "n%d", i);
    }
    table = new ExportingTable;
    table->AddColumn(ColumnId::Name);
    table->AddColumn(ColumnId::Price);
    table->AddColumn(ColumnId::Code);
    ASSERT_NE(0u, table->Create(CRect(0, 0, 500, height), &host, 0));
    table->SetPaging(paged);
    // Kind 0x200 together with the name written next ties the table to the block file 我的板块, which
    // moves and removals then rewrite.
    table->SetSettingKind(0x200);
    SetFixedText(reinterpret_cast<char*>(table->m_TableSetting + kSettingNameOffset), 32, "我的板块");
    GridTableInit setup;
    table->InitTable(setup);
    CArray<StockUserInfo*, StockUserInfo*> rows;
    for (StockUserInfo& stock : stocks) rows.Add(&stock);
    table->SetRowStocks(rows);
    // The first InitTable sets up the table without instruments; this second one, with RowList,
    // makes grid rows from the list handed over in between.
    GridTableInit fill;
    fill.options = TableInit::RowList;
    table->InitTable(fill);
    // The rows beyond the first screenful come from a timer.
    if (table->GetPendingRows() > 0) table->SetDataRows(table->GetPendingRows(), 0);
  }
  std::string Block(const char* name = "我的板块") { return ReadBytes(platform::NativePath(GetBlockFilePath(name))); }
  // The expected content of a block file. The numbers are indices into stocks, not grid rows, and
  // the fixed row's empty entry has no place in the file.
  std::string Keys(const std::vector<int>& order) {
    std::string bytes = Magic();
    for (int i : order) bytes += Key(0x6100, stocks[i].codeInfo.code);
    return bytes;
  }
  // Turns the row list into indices by pointer distance from stocks[0], with -1 for an empty
  // entry. This holds only while the list points into stocks, not after records from elsewhere
  // were set.
  std::vector<int> ListOrder() {
    std::vector<int> order;
    for (int i = 0; i < table->GetRowStockCount(); ++i)
      order.push_back(table->GetRowStockByIndex(i) ? static_cast<int>(table->GetRowStockByIndex(i) - &stocks[0]) : -1);
    return order;
  }

  TestLook look;
  TempProgramFolder folder;
  HostWindow host;
  RecordingRequests requests;
  std::vector<StockUserInfo> stocks;
  ExportingTable* table = nullptr;
};

TEST_F(TableRows, MovingARowKeepsTheNewOrderInTheBlockFile) {
  Build(6);
  EXPECT_EQ(table->GetRowStockByIndex(0), nullptr) << "the fixed row's entry is empty";
  struct Case {
    int from, to, answer;
    std::vector<int> order;
  } cases[] = {
      {2, 5, 1, {-1, 0, 2, 3, 1, 4, 5}},  // taken out before it is put in: lands at 4
      {4, 1, 1, {-1, 1, 0, 2, 3, 4, 5}},  // upwards: at the place given
      {3, 3, 0, {-1, 1, 0, 2, 3, 4, 5}},  // the same place
      {0, 3, 0, {-1, 1, 0, 2, 3, 4, 5}},  // the empty entry of the fixed row
      {1, 7, 0, {-1, 1, 0, 2, 3, 4, 5}},  // outside the list
  };
  // The cases share one table, so each starts from the order the one before it left. In the first,
  // index 2 holds stock 1; once it is out, the later entries move up by one and target 5 becomes
  // 4. A refused move answers 0 and changes nothing.
  for (const Case& c : cases) {
    EXPECT_EQ(table->MoveRow(c.from, c.to, 0), c.answer) << c.from << "->" << c.to;
    EXPECT_EQ(ListOrder(), c.order) << c.from << "->" << c.to;
  }
  EXPECT_EQ(Block(), Keys({1, 0, 2, 3, 4, 5}));

  // A failed rewrite leaves the old block whole.
  const std::string target = platform::NativePath(GetBlockFilePath("我的板块"));
  // A directory with the name of the new file makes writing it fail. The move still answers 1,
  // because the row list has changed; only the file stays behind.
  ASSERT_EQ(0, mkdir((target + ".new").c_str(), 0700));
  EXPECT_EQ(table->MoveRow(1, 6, 0), 1);
  EXPECT_EQ(Block(), Keys({1, 0, 2, 3, 4, 5}));
  // The name is freed again, so that the next check shows the effect of the table kind and not of
  // a blocked write.
  rmdir((target + ".new").c_str());

  // A category table has no block file.
  table->SetSettingKind(0x100);
  EXPECT_EQ(table->MoveRow(1, 3, 0), 1);
  EXPECT_EQ(Block(), Keys({1, 0, 2, 3, 4, 5}));
}

TEST_F(TableRows, DeletingAndRemovingRowsRewritesTheBlockWithTheOthers) {
  Build(5);
  table->SetStyleBits(GridStyle::Selection, 0);
  // Grid rows 2 and 3 are stocks 1 and 2, which leaves 0, 3 and 4 in the file and, with the
  // heading, four grid rows.
  table->SelectRange(2, 0, 3, 2, 0);
  EXPECT_EQ(table->DeleteSelectedFromBlock("我的板块"), 0);
  EXPECT_EQ(Block(), Keys({0, 3, 4}));
  EXPECT_EQ(table->GetRowCount(), 4);
  EXPECT_EQ(table->DeleteSelectedFromBlock("我的板块"), 0) << "no selection is left";

  // Without a block name nothing is removed.
  SetFixedText(reinterpret_cast<char*>(table->m_TableSetting + kSettingNameOffset), 32, "");
  const int before = table->GetRowStockCount();
  // The answer -1 stands for a table without a block name, and the row list keeps its length.
  EXPECT_EQ(table->RemoveRowStock(1, &stocks[3]), -1);
  EXPECT_EQ(table->GetRowStockCount(), before);
  SetFixedText(reinterpret_cast<char*>(table->m_TableSetting + kSettingNameOffset), 32, "我的板块");
  EXPECT_EQ(table->RemoveRowStock(1, &stocks[3]), 1);
  // Deleting the selection changed the file and the grid rows but not the row list, which still
  // held stocks 1 and 2. The block is written from that list, so both are in the file again.
  EXPECT_EQ(ListOrder(), (std::vector<int>{-1, 0, 1, 2, 4}));
  EXPECT_EQ(Block(), Keys({0, 1, 2, 4}));
  EXPECT_FALSE(requests.posted.empty()) << "the rows are asked for again";
  // A null instrument means the one at the focus, so the focus is taken away to leave none.
  table->SetFocusCell(-1, -1);
  EXPECT_EQ(table->RemoveRowStock(1, nullptr), 0) << "no current instrument";
}

// The report windows and the pages hand the table their display request:
// the table reads its list kind, category and block name where that record
// keeps them.
TEST_F(TableRows, TheTableSettingIsTheDisplayRequestOfThePage) {
  Build(5);
  DisplayRequest request;
  request.kind = 130;
  request.flags = 0x8300;
  request.code.type = static_cast<short>(0x8100);
  std::memcpy(request.code.code, "AU9999", 6);
  SetFixedText(request.name, sizeof request.name, "自选一");
  table->SetTableSetting(&request);
  EXPECT_EQ(CString("自选一"), table->GetBlockName());
  // Only the bits under 0xF00 count here: 0x8300 gives 0x300.
  EXPECT_EQ(0x300u, table->GetSettingKind() & 0xF00);
  CString section;
  table->GetTabSettingSection(&section);
  EXPECT_NE(-1, section.Find("8000")) << section.GetString();
  EXPECT_TRUE(table->IsSameTableSetting(&request));
  // The comparison looks at the code type: 0x8200 instead of 0x8100 makes another table, while a
  // changed name alone does not.
  DisplayRequest other = request;
  other.code.type = static_cast<short>(0x8200);
  EXPECT_FALSE(table->IsSameTableSetting(&other));
  // Two bytes, the letter and its terminator, so that the name ends there.
  std::memcpy(other.name, "x", 2);
  other.code.type = static_cast<short>(0x8100);
  EXPECT_TRUE(table->IsSameTableSetting(&other)) << "the name does not tell tables apart";
  // a removal rewrites the block the request names
  EXPECT_EQ(table->RemoveRowStock(1, &stocks[2]), 1);
  EXPECT_EQ(ListOrder(), (std::vector<int>{-1, 0, 1, 3, 4}));
  // The file is the one named by the request, no longer the 我的板块 that Build had set.
  EXPECT_EQ(Block("自选一"), Keys({0, 1, 3, 4}));
}

TEST_F(TableRows, VisibleRequestsAtTheTopAskForThirtyRows) {
  Build(50, 27 + 2 * 20);  // shows the header and two rows
  CArray<StockUserInfo*, StockUserInfo*> asked;
  // Kind 2 takes 30 instruments from the top although only two rows are visible. The counter then
  // stands one higher, at 31.
  EXPECT_EQ(table->GetRequestRowStocks(&asked, 2), 30);
  EXPECT_EQ(table->m_nRequestCount, 31);
  EXPECT_EQ(asked[0], &stocks[0]);
  EXPECT_EQ(asked[29], &stocks[29]);

  CArray<StockUserInfo*, StockUserInfo*> all;
  // Kind 1 takes the whole list. The answer is 50 and not 51, because the empty entry of the fixed
  // row is skipped.
  EXPECT_EQ(table->GetRequestRowStocks(&all, 1), 50);

  CArray<StockUserInfo*, StockUserInfo*> none;
  EXPECT_EQ(table->GetRequestRowStocks(&none, 3), 0) << "nothing selected";
  table->SetStyleBits(GridStyle::Selection, 0);
  table->SelectRange(2, 0, 2, 2, 0);
  CArray<StockUserInfo*, StockUserInfo*> selected;
  EXPECT_EQ(table->GetRequestRowStocks(&selected, 5), 1);
  EXPECT_EQ(selected[0], &stocks[1]);
  // The array still holds the instrument from the call before, and the new one is added to it. The
  // answer counts the whole array, hence 2 for a single selected row.
  EXPECT_EQ(table->GetRequestRowStocks(&selected, 3), 2) << "kind 5 kept the selection";
  // A fresh array, so that the count comes from this call alone.
  CArray<StockUserInfo*, StockUserInfo*> after;
  EXPECT_EQ(table->GetRequestRowStocks(&after, 3), 0) << "other kinds clear it";
}

TEST_F(TableRows, ClearingASortAsksOnceForTheCodeOrder) {
  Build(3, 400, true);
  // With no sort to clear the answer is 0. The empty list also shows that building the table
  // posted nothing.
  EXPECT_EQ(table->ClearSort(), 0);
  EXPECT_TRUE(requests.posted.empty()) << "an unsorted table sends nothing";

  table->m_strColumnLayout = "";
  table->StartLocalSort(10067);
  EXPECT_EQ(table->m_nLocalSortColumn, 10067);
  // A local sort is shown at the first column after the fixed ones and starts in descending order.
  EXPECT_EQ(table->GetSortColumn(), table->GetFixedColumnCount());
  EXPECT_FALSE(table->IsSortAscending());
  // Drops whatever starting the sort may have posted, so that the one request counted below
  // belongs to ClearSort.
  requests.posted.clear();
  EXPECT_EQ(table->ClearSort(), 1);
  ASSERT_EQ(requests.posted.size(), 1u);
  EXPECT_EQ(requests.posted[0].option, 2);
  EXPECT_EQ(table->GetSortColumn(), -1);
  EXPECT_EQ(table->m_nLocalSortColumn, -1);
  EXPECT_TRUE(table->IsSortAscending());

  // Unlike ClearSort this only stores the column and the direction; the single post still counted
  // is the earlier one.
  table->SetLocalSort(10049, 1);
  EXPECT_EQ(table->m_nLocalSortColumn, 10049);
  EXPECT_TRUE(requests.posted.size() == 1u) << "setting the sort asks for nothing";
}

TEST_F(TableRows, APricePickReadsThePriceOfTheRow) {
  Build(3);
  const int nameCol = table->FindColumnIndex(ColumnId::Name), priceCol = table->FindColumnIndex(ColumnId::Price);
  // The sign in the cell text only tells whether the price is above or below its reference, so the
  // pick has to drop it: -12.50 is read as 12.5. Row 3 gets no text and therefore has no price to
  // pick.
  table->SetItemText(1, priceCol, "+598.12");
  table->SetItemText(2, priceCol, "-12.50");
  CRect name, price, empty;
  table->GetCellRect(1, nameCol, &name);
  table->GetCellRect(2, priceCol, &price);
  table->GetCellRect(3, priceCol, &empty);
  PricePickRecord record{};
  // A point on the name cell is enough: the row decides the instrument, and the price comes from
  // the price column of that row.
  ASSERT_EQ(table->GetPricePick(name.CenterPoint().x, name.CenterPoint().y, &record), 1);
  EXPECT_DOUBLE_EQ(record.price, 598.12) << "名称 reads 现价";
  EXPECT_EQ(std::string(record.name), "n0");
  EXPECT_EQ(std::memcmp(&record.code, &stocks[0].codeInfo, 8), 0);
  ASSERT_EQ(table->GetPricePick(price.CenterPoint().x, price.CenterPoint().y, &record), 1);
  EXPECT_DOUBLE_EQ(record.price, 12.5) << "a price below its reference is still a price";
  EXPECT_EQ(table->GetPricePick(empty.CenterPoint().x, empty.CenterPoint().y, &record), 0);
  EXPECT_EQ(table->GetPricePick(name.CenterPoint().x, name.CenterPoint().y, nullptr), 0);
}

TEST_F(TableRows, TheBlockExportWritesOneLinePerInstrument) {
  Build(2);
  // Changed after Build on purpose: the export reads the instruments through the list's pointers
  // at the time of the call. The type is written as a signed short, so 0x6100 gives 24832 and
  // 0x8100 gives 33024 - 65536 = -32512.
  stocks[1].codeInfo.type = static_cast<short>(0x8100);
  std::memcpy(stocks[1].codeInfo.code, "USDRMB", 6);
  EXPECT_EQ(table->ExportBlock(), -1) << "cancelled";
  table->chosen = folder.path + "out.txt";
  EXPECT_EQ(table->ExportBlock(), 2);
  EXPECT_EQ(ReadBytes(folder.native + "out.txt"), "24832 C00000 n0\r\n-32512 USDRMB n1\r\n");

  std::vector<std::string> shown;
  // Answers the message box in place of a user and keeps its text. The handler refers to the local
  // vector, so it has to be taken out again before the test ends.
  platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
    shown.push_back(text);
    return IDOK;
  });
  table->chosen = folder.path + "missing\\out.txt";
  EXPECT_EQ(table->ExportBlock(), -1);
  platform::test::SetMessageBoxHandler(nullptr);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "导出板块失败, 请重试!");
}

// A page view that keeps the rows dragged onto it.
class DropTarget : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_USER + 101) {
      // The message carries only an address, so this layout has to match the record the table
      // sends, in order and in types; the compiler cannot check it. The fields are copied at once
      // and the record itself is not kept.
      const struct {
        DWORD kind;
        CQVGridTable* table;
        StockUserInfo* stock;
      }* record = reinterpret_cast<decltype(record)>(lParam);
      drops.push_back(record->stock);
      kinds.push_back(record->kind);
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<StockUserInfo*> drops;
  std::vector<DWORD> kinds;
};

TEST_F(TableRows, OnlyASidewaysDragHandsTheInstrumentToThePage) {
  Build(3);
  DropTarget page;
  ASSERT_TRUE(page.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), &host, 4));
  table->m_pDropTargetWnd = &page;
  table->SetFocusCell(2, 1);
  CRect cell;
  table->GetCellRect(2, 0, &cell);  // a fixed column of a data row
  const CPoint start = cell.CenterPoint();
  struct Case {
    int dx, dy, answer;
    size_t drops;
  } cases[] = {{0, 40, 0, 0}, {60, 5, 1, 1}};
  for (const Case& c : cases) {
    // Posted, not sent: the move and the button release have to wait in the queue until DragRow is
    // running. Sent messages would be handled before the drag begins.
    table->PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(start.x + c.dx, start.y + c.dy));
    table->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(start.x + c.dx, start.y + c.dy));
    EXPECT_EQ(table->DragRow(0, start.x, start.y), c.answer) << c.dx;
    // The page is not emptied between the cases, so drops is a running total: the downward drag
    // adds none, the sideways one of 60 by 5 adds the first.
    EXPECT_EQ(page.drops.size(), c.drops) << c.dx;
  }
  EXPECT_EQ(page.drops[0], &stocks[1]);
  EXPECT_EQ(page.kinds[0], 1u);
  CRect data;
  table->GetCellRect(2, 2, &data);
  EXPECT_EQ(table->DragRow(0, data.CenterPoint().x, data.CenterPoint().y), 0) << "not a fixed column";
  EXPECT_EQ(table->DragRow(0, cell.left + 1, start.y), 0) << "too close to the cell's edge";
}

TEST_F(TableRows, RecordsBecomeTheRowListAndFindTheTablesOwnInstrument) {
  Build(1);
  StockUserInfo records[3];
  for (int i = 0; i < 3; ++i) {
    records[i].codeInfo.type = 0x6100;
    std::snprintf(records[i].codeInfo.code, 7, "R%05d", i);
  }
  // Writes type and code, eight bytes, as the table's own instrument before the records are set.
  // It is records[1], which lands in row 2 behind the fixed row's entry.
  std::memcpy(table->m_TableSetting + kSettingCodeOffset, &records[1].codeInfo, 8);
  table->SetRowStocksFromRecords(records, 3);
  EXPECT_EQ(table->GetRowStockCount(), 4);
  EXPECT_EQ(table->GetRowStockByIndex(0), nullptr);
  // The list points at the caller's records and does not copy them, so the array has to live as
  // long as the table uses the list.
  EXPECT_EQ(table->GetRowStockByIndex(3), &records[2]);
  EXPECT_EQ(table->m_nPendingRow, 2) << "the page starts at the table's own instrument";
  table->SetRowStocksFromRecords(nullptr, 3);
  table->SetRowStocksFromRecords(records, 0);
  EXPECT_EQ(table->GetRowStockCount(), 4) << "nothing to set changes nothing";
}

// The arguments after the minute are the last minute of the first period, the start of the second
// and the start of the first, in minutes of the day. Up to 150 the time is 540 + minute, so 150
// gives 690, or 11:30. After that it is 811 + minute - 151, so 240 gives 900, or 15:00.
TEST(TradeMinutes, MinutesContinueAfterTheFirstPeriod) {
  struct Case {
    int minute;
    const char* text;
  } cases[] = {{0, "09:00"}, {150, "11:30"}, {151, "13:31"}, {240, "15:00"}};
  for (const Case& c : cases) {
    CString text;
    CQVGridTable::FormatTradeMinute(&text, c.minute, 150, 811, 540);
    EXPECT_EQ(std::string(text), c.text) << c.minute;
  }
}

TEST(TradeMinutes, TheFirstPeriodComesFromTheKindRecord) {
  TestMarket market(0x6101, {"AU9999"});
  StockUserInfo* stock = GetStockByCodeInfo(nullptr, 0);
  (void)stock;
  CodeInfo code{};
  code.type = 0x6101;
  std::memcpy(code.code, "AU9999", 6);
  StockUserInfo* au = GetStockByCodeInfo(&code, 0);
  ASSERT_NE(au, nullptr);
  int length = 0, start = 0, end = 0;
  EXPECT_EQ(CQVGridTable::GetFirstPeriodRange(au, &length, &start, &end, nullptr, nullptr), 0) << "no trading date";
  CQVBourseInfo* bourse = GetBourseInfoOfType(0x6101);
  KindRecord* kind = GetKindInfo(0x6101);
  ASSERT_TRUE(bourse && kind);
  // The same call answered 0 before the date was set; with a date and the section times it answers
  // 1.
  bourse->date = 20261216;
  kind->sections[0] = 540;
  kind->sections[1] = 690;
  kind->sections[2] = 810;
  ASSERT_EQ(CQVGridTable::GetFirstPeriodRange(au, &length, &start, &end, nullptr, nullptr), 1);
  // Both ends of the first period count: 690 - 540 + 1 = 151. The second period is taken to begin
  // one minute after its section time, 810 + 1 = 811.
  EXPECT_EQ(length, 151);
  EXPECT_EQ(start, 540);
  EXPECT_EQ(end, 811);
  EXPECT_EQ(CQVGridTable::GetFirstPeriodRange(nullptr, &length, &start, &end, nullptr, nullptr), 0);
}

TEST(ColumnGroups, OptionBitsAndKindLiveInTheirParts) {
  ColumnGroup group;
  group.flags = 0x10000;
  // The first argument is set and the second cleared, both in the four bits from bit 16 on: 1 with
  // 6 added and 1 removed leaves 6. The next call removes 2 and leaves 4.
  group.SetOptionBits(0x6, 0x1);
  EXPECT_EQ(group.flags, 0x60000u);
  group.SetOptionBits(0, 0x2);
  EXPECT_EQ(group.flags, 0x40000u);
  // Only the low byte of the kind is kept, in bits 8 to 15: 0x1234 gives 0x3400, and the option
  // bits 0x40000 stay.
  group.SetKind(0x1234);
  EXPECT_EQ(group.flags, 0x43400u);
}

}  // namespace
