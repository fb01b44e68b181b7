// The quote table's road of data: request bytes for the visible rows and
// for a sorted page, answers injected as the communication notification
// delivers them, the fill chosen per market class, and the redraw timer of
// pushed records.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/idtable.h"
#include "platform/paths.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/TableAnswers.h"
#include "support.h"

namespace {

struct Instrument {
  short type;
  const char* code;
};

// The names run n0 to n9 and then repeat; the digit is what Shares later turns into a value. A
// six-character code fills its field without a terminator. Tables keep pointers to these elements,
// so the vector must not be resized once rows are set.
std::vector<StockUserInfo> MakeRequestStocks(const std::vector<Instrument>& list) {
  std::vector<StockUserInfo> stocks(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    stocks[i].codeInfo.type = list[i].type;
    std::strncpy(stocks[i].codeInfo.code, list[i].code, 6);
    std::snprintf(stocks[i].name, sizeof stocks[i].name, "n%d", static_cast<int>(i % 10));
  }
  return stocks;
}

// This is the 8-byte key used in requests and answers: the type in 2 bytes, low byte first, then
// six code bytes padded with zeros. AUTD is therefore followed by two zero bytes.
std::string Code(short type, const char* code) {
  char bytes[8] = {0};
  std::memcpy(bytes, &type, 2);
  std::strncpy(bytes + 2, code, 6);
  return std::string(bytes, 8);
}

// The value is copied as it lies in memory, so the width of the argument's type decides how many
// bytes are added. Callers cast or choose the variable's type to match the field.
template <class T>
std::string Bytes(const T& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Records which fill each answer item reached.
class RecordingTable : public CQVGridTable {
 public:
  struct Fill {
    std::string kind;
    int row;
    UINT flags;
  };
  std::vector<Fill> fills;
  // The overrides note the call and do not pass it on, so no cell is written. Tests with this
  // table check the routing of records, and the fill fixtures further down check the texts.
  void FillStockRow(int row, StockUserInfo*, long, int, long, const BYTE*, const BYTE*, int, UINT f) override {
    fills.push_back({"stock", row, f});
  }
  void FillIndexRow(int row, StockUserInfo*, long, int, long, const BYTE*, const BYTE*, int, UINT f) override {
    fills.push_back({"index", row, f});
  }
  void FillFuturesRow(int row, StockUserInfo*, long, int, long, const BYTE*, const BYTE*, int, UINT f) override {
    fills.push_back({"futures", row, f});
  }
  void FillForexRow(int row, StockUserInfo*, long, int, long, const BYTE*, const BYTE*, int, UINT f) override {
    fills.push_back({"forex", row, f});
  }
  // The fills are joined in call order with a space after each, as in "stock@1 futures@2 ", so
  // expected strings end in a space.
  std::string Kinds() const {
    std::string kinds;
    for (const Fill& fill : fills) kinds += fill.kind + "@" + std::to_string(fill.row) + " ";
    return kinds;
  }
};

class QuoteRoad : public ::testing::Test {
 protected:
  // The first InitTable sets up the heading row, then the stocks are handed over, and the second
  // InitTable with RowList builds the rows from them. The first stock thus stands in row 1. Paging
  // has to be chosen before the first InitTable.
  void Build(const std::vector<Instrument>& list, bool paged = false) {
    stocks = MakeRequestStocks(list);
    table = new RecordingTable;
    // The order fixes the column indexes: name 0, price 1 and 10122 at 2. One test sorts by the
    // bare index 2.
    table->AddColumn(ColumnId::Name);
    table->AddColumn(ColumnId::Price);
    table->AddColumn(10122);
    ASSERT_NE(0u, table->Create(CRect(0, 0, 500, 400), &host, 0));
    table->SetPaging(paged);
    GridTableInit setup;
    setup.rows = 1;
    table->InitTable(setup);
    CArray<StockUserInfo*, StockUserInfo*> rows;
    for (StockUserInfo& stock : stocks) rows.Add(&stock);
    table->SetRowStocks(rows);
    GridTableInit fill;
    fill.options = TableInit::RowList;
    table->InitTable(fill);
  }
  // The header takes 20 bytes: type, serial and a zero byte, the requester at 4, eight zeros and
  // the count at 16. The count is a separate argument, so a test can announce more records than it
  // sends.
  std::string Answer(WORD type, BYTE serial, uint32_t requester, uint32_t count,
                     const std::vector<std::string>& codes) {
    std::string answer = Bytes(type);
    answer += static_cast<char>(serial);
    answer += '\0';
    answer += Bytes(requester);
    answer += std::string(8, '\0');
    answer += Bytes(count);
    for (const std::string& code : codes) {
      CodeInfo key;
      std::memcpy(&key, code.data(), 8);
      // The record size depends on the market of the key and includes the 8 bytes of the key
      // itself, hence the subtraction. The rest is filled with 5, because these tests look at
      // where a record goes and not at its values.
      answer += code + std::string(GetRealTimeDataSize(&key, 32) - 8, '\x05');
    }
    return answer;
  }
  // Answers enter by the communication notification, so the checks of serial, requester and length
  // run before any fill.
  void Deliver(const std::string& answer) {
    table->OnCommNotify(4, reinterpret_cast<const BYTE*>(answer.data()), answer.size());
  }
  // Requests carry this number and answers bring it back, which is how a table knows its own.
  uint32_t Id() { return platform::IdOf(table); }

  TestLook look;
  HostWindow host;
  std::vector<StockUserInfo> stocks;
  RecordingTable* table = nullptr;
};

// Three rows and the dollar make four keys of 8 bytes. The body has room for 3 * 8 + 32 = 56
// bytes, so 24 zeros follow the 32 bytes of keys. The dollar's type, -0x7F00, is the same 16 bits
// as 0x8100.
TEST_F(QuoteRoad, RealTimeRequestListsTheVisibleRowsAndTheDollar) {
  Build({{0x6100, "AU9999"}, {0x6100, "AG9999"}, {0x1101, "600001"}});
  std::string codes =
      Code(0x6100, "AU9999") + Code(0x6100, "AG9999") + Code(0x1101, "600001") + Code(-0x7F00, "USDRMB");
  std::string head =
      std::string("\x01\x02\x09\x00", 4) + Bytes(Id()) + Code(0x6100, "AU9999") + std::string("\x04\x00\x00\x00", 4);
  RequestPacket packet = table->MakeAskData(9, nullptr);
  EXPECT_EQ(head + codes + std::string(24, '\0'), std::string(packet.begin(), packet.end()))
      << "room for the visible rows and 32 bytes";

  table->SetSettingKind(0x300);
  packet = table->MakeAskData(9, nullptr);
  // For a list the key in the header is zero too. The replaced bytes 8 to 15 held the first row's
  // code.
  head.replace(8, 8, std::string(8, '\0'));
  EXPECT_EQ(head + codes, std::string(packet.begin(), packet.end())) << "a list: exactly the codes";
}

// Posts into a list; the standing push requests as the test sets them.
class PushingRequests : public QuoteRequests {
 public:
  // The object takes the place of the installed request service until it is destroyed, so it has
  // to outlive the calls that post through it.
  PushingRequests() { InstallQuoteRequests(this); }
  ~PushingRequests() override { InstallQuoteRequests(nullptr); }
  // Each packet is reduced to its type in posting order, and the option is kept once per call.
  // Returning true reports the posting as done.
  bool PostRequestPackets(BYTE, const std::vector<RequestPacket>& packets, int option) override {
    for (const RequestPacket& packet : packets) posted.push_back(TypeOf(packet));
    options.push_back(option);
    return true;
  }
  bool StandingPushRequests() override { return standing; }
  int AppendPushRequests(std::vector<RequestPacket>& packets) override {
    packets.push_back(RequestPacket{0x02, 0x0A, 0, 0});
    return 1;
  }
  // The type is the first two bytes, low byte first: 01 02 gives 0x0201. A packet too short to
  // have one gives -1, which matches no expected type.
  static int TypeOf(const RequestPacket& packet) { return packet.size() < 2 ? -1 : packet[0] | packet[1] << 8; }
  bool standing = false;
  std::vector<int> posted;
  std::vector<int> options;
};

// The options list is not cleared between the steps, so its three entries are the three calls: 1
// for both real-time requests and 2 for the table data.
TEST_F(QuoteRoad, RealTimeRequestsTakeTheStandingPushRequestsAlongWhenTheSwitchIsOn) {
  Build({{0x6100, "AU9999"}, {0x6100, "AG9999"}});
  PushingRequests requests;
  table->RequestRealTimeData();
  EXPECT_EQ(requests.posted, (std::vector<int>{0x0201})) << "switched off: the request alone";
  requests.posted.clear();
  requests.standing = true;
  table->RequestRealTimeData();
  EXPECT_EQ(requests.posted, (std::vector<int>{0x0201, 0x0A02})) << "the table's request first";
  requests.posted.clear();
  table->RequestTableData(-1, -1, 0);
  EXPECT_EQ(requests.posted, (std::vector<int>{0x0201})) << "table data goes without extras";
  EXPECT_EQ(requests.options, (std::vector<int>{1, 1, 2}));
  requests.posted.clear();
  // The switch is still on here, so an empty list of extras comes from the sort and not from the
  // switch.
  std::vector<RequestPacket> extras;
  table->SetSortColumn(2, TRUE);  // 换手率, sorted by the server
  table->MakeAskData(1, nullptr, &extras);
  EXPECT_TRUE(extras.empty()) << "a sorted page asks for no pushes";
}

// The value follows from the digit in the name: n0 gives 1000, n1 gives 2000, n2 gives 3000. These
// are the floats the sorted request must carry, in row order.
double Shares(StockUserInfo* stock, int id) { return id == 10122 ? 1000.0 * (stock->name[1] - '0' + 1) : 0; }

// A sort the server has to do sends the whole code list with the known values of the sort column,
// and the setting kind goes from 0x200 to 0x300 on the way.
TEST_F(QuoteRoad, SortedBlockAsksForAPageWithTheCodesAndFloats) {
  Build({{0x6100, "AU9999"}, {0x6100, "AG9999"}, {0x1101, "600001"}}, true);
  table->SetSettingKind(0x200);
  table->SetSortColumn(table->GetColumnIndex(10122), TRUE);
  ASSERT_NE(nullptr, table->GetCurRowData());
  // The lookup is static and so shared by all tables. It is set for this one request and removed
  // at once, before it can affect another test.
  CQVGridTable::SetFinanceLookup(&Shares);
  RequestPacket packet = table->MakeAskData(3, nullptr);
  CQVGridTable::SetFinanceLookup(nullptr);
  EXPECT_EQ(0x300u, table->GetSettingKind() & 0xF00) << "a block turns into a list";
  const float floats[] = {1000, 2000, 3000};
  // The page size is read from the table, since it follows from the window and row heights and
  // would tie the test to one font if written as a number.
  const WORD pageRows = static_cast<WORD>(table->GetPageInfo(0)->lastRow - table->GetPageInfo(0)->firstRow + 1);
  std::string body = std::string("\x00\x08\x00\x00", 4) + Bytes(pageRows) + std::string("\x00\x00", 2) +
                     Bytes(static_cast<DWORD>(10122)) + std::string("\x03\x00\x00\x00", 4) + Code(0x6100, "AU9999") +
                     Code(0x6100, "AG9999") + Code(0x1101, "600001") +
                     std::string(reinterpret_cast<const char*>(floats), sizeof floats);
  // The fixed part is 16 bytes, the three codes 24 and the three floats 12, together 52. Zeros
  // fill it up to 64, and the 8 in the header counts these units of 8 bytes.
  body.resize(8 * 8, '\0');  // n + 3 units and two for the floats
  const std::string head =
      std::string("\x03\x02\x03\x00", 4) + Bytes(Id()) + Code(0x6100, "AU9999") + std::string("\x08\x00\x00\x00", 4);
  EXPECT_EQ(head + body, std::string(packet.begin(), packet.end()));

  // Sorting by the name is done by the table: a real-time request goes out.
  table->SetSortColumn(table->GetColumnIndex(ColumnId::Name), TRUE);
  // The sort column is still set, yet the packet has type 0x0201 and not the 0x0203 of the sorted
  // page.
  packet = table->MakeAskData(3, nullptr);
  ASSERT_GE(packet.size(), 2u);
  EXPECT_EQ(0x01, packet[0]);
  EXPECT_EQ(0x02, packet[1]);
}

// An unpaged table keeps its rows in the grid, where a click sorts them: a
// column the table sorts itself keeps its sort and the rows' real-time
// data is asked; a column only the server sorts needs a page and is
// dropped.
TEST_F(QuoteRoad, AnUnpagedTableKeepsASortItDoesItselfAndAsksForItsRows) {
  Build({{0x6100, "AU9999"}, {0x6100, "AG9999"}});
  // Without paging there is no current page data, which is the condition that makes the two sorts
  // below behave differently.
  ASSERT_EQ(nullptr, table->GetCurRowData());
  const struct {
    int column;
    bool kept;
  } cases[] = {{ColumnId::Name, true}, {10122, false}};
  for (const auto& c : cases) {
    const int col = table->GetColumnIndex(c.column);
    table->SetSortColumn(col, FALSE);
    const RequestPacket packet = table->MakeAskData(5, nullptr);
    if (c.kept) {
      // The header of 20 bytes and two keys of 8 make 36, so the key read from byte 20 below is
      // within the packet.
      ASSERT_GE(packet.size(), 36u) << c.column;
      EXPECT_EQ(0x0201, packet[0] | packet[1] << 8) << c.column;
      EXPECT_EQ(Code(0x6100, "AU9999"), std::string(packet.begin() + 20, packet.begin() + 28));
      EXPECT_EQ(col, table->GetSortColumn()) << c.column;
    } else {
      // Both effects belong together: no request goes out, and the sort column returns to -1, so
      // the next request is not held up by it.
      EXPECT_TRUE(packet.empty()) << c.column;
      EXPECT_EQ(-1, table->GetSortColumn()) << c.column;
    }
  }
}

// The type alone does not decide the fill: AU9999 and AUTD share 0x6100, but the first goes to the
// stock fill and the second to the futures fill. Likewise 0x1100 goes to the index fill and 0x1101
// to the stock fill.
TEST_F(QuoteRoad, AnswersReachTheFillOfTheirMarketClass) {
  Build({{0x6100, "AU9999"},
         {0x6100, "AUTD"},
         {0x4100, "CU1001"},
         {static_cast<short>(0x8100), "EURUSD"},
         {0x1100, "000001"},
         {0x1101, "600001"},
         {0x6300, "XAU"}});
  // An advance of 0 reads the serial in force without moving it, so the answer carries the number
  // the table expects.
  const BYTE serial = GetQuoteRequests().AdvanceRequestSerial(0);
  Deliver(Answer(
      0x0201, serial, Id(), 7,
      {Code(0x6100, "AU9999"), Code(0x6100, "AUTD"), Code(0x4100, "CU1001"), Code(static_cast<short>(0x8100), "EURUSD"),
       Code(0x1100, "000001"), Code(0x1101, "600001"), Code(0x6300, "XAU")}));
  EXPECT_EQ("stock@1 futures@2 futures@3 forex@4 index@5 stock@6 stock@7 ", table->Kinds());
  // Requested answers reach the fills with flags 24, while pushed records, tested further down,
  // come with 60.
  for (const auto& fill : table->fills) EXPECT_EQ(24u, fill.flags);
}

// The table also holds AG9999, so its missing fill in the first answer shows that the walk ended
// at the dollar and did not merely skip it.
TEST_F(QuoteRoad, WalksStopAtTheDollarAndAtTheBytes) {
  Build({{0x6100, "AU9999"}, {0x6100, "AG9999"}});
  const BYTE serial = GetQuoteRequests().AdvanceRequestSerial(0);
  Deliver(Answer(0x0201, serial, Id(), 3,
                 {Code(0x6100, "AU9999"), Code(static_cast<short>(0x8100), "USDRMB"), Code(0x6100, "AG9999")}));
  EXPECT_EQ("stock@1 ", table->Kinds()) << "the dollar is never shown and ends the walk";

  table->fills.clear();
  // The header announces 1000 records, but two follow, and the second lacks its last byte. Just
  // the first is whole, so one fill is expected.
  std::string lying = Answer(0x0201, serial, Id(), 1000, {Code(0x6100, "AU9999"), Code(0x6100, "AG9999")});
  Deliver(lying.substr(0, lying.size() - 1));
  EXPECT_EQ("stock@1 ", table->Kinds()) << "a count past the bytes and a cut record";

  table->fills.clear();
  // The three answers fail one check each: the requester is off by one, the serial is off by one,
  // and 19 bytes are one short of the 20-byte header.
  Deliver(Answer(0x0201, serial, Id() + 1, 1, {Code(0x6100, "AU9999")}));
  Deliver(Answer(0x0201, static_cast<BYTE>(serial + 1), Id(), 1, {Code(0x6100, "AU9999")}));
  Deliver(Answer(0x0201, serial, Id(), 1, {}).substr(0, 19));
  EXPECT_EQ("", table->Kinds()) << "foreign, stale and short answers are ignored";
}

// A page that asks after the table moves the program's serial on: the
// table still takes the answer of its own newest request, not an older one
// of its own nor another requester's of that serial.
TEST_F(QuoteRoad, TheAnswerOfTheTablesNewestRequestIsTakenAfterAnotherPageAsked) {
  // AUTD is in row 1, so an accepted answer shows up as futures@1 and a refused one as an empty
  // string.
  Build({{0x6100, "AUTD"}});
  PushingRequests requests;
  const std::vector<std::string> row = {Code(0x6100, "AUTD")};
  table->RequestRealTimeData();
  // The serial is read right after the table's request and then moved on by 1, as another page's
  // request would do. The table must remember its own serial, since the program's no longer
  // matches.
  const BYTE first = requests.AdvanceRequestSerial(0);
  requests.AdvanceRequestSerial(1);
  Deliver(Answer(0x0201, first, Id(), 1, row));
  EXPECT_EQ("futures@1 ", table->Kinds());

  table->fills.clear();
  table->RequestRealTimeData();
  const BYTE second = requests.AdvanceRequestSerial(0);
  requests.AdvanceRequestSerial(1);
  // The first answer has the right requester and an outdated serial, the second the right serial
  // and a wrong requester. Both must match before the third is taken.
  Deliver(Answer(0x0201, first, Id(), 1, row));
  Deliver(Answer(0x0201, second, Id() + 1, 1, row));
  EXPECT_EQ("", table->Kinds()) << "an older request's answer, another requester's";
  Deliver(Answer(0x0201, second, Id(), 1, row));
  EXPECT_EQ("futures@1 ", table->Kinds());
}

TEST_F(QuoteRoad, SortedPagesFillTheRowsInTheServersOrder) {
  // The codes of a sorted answer are looked up in the market, so the test needs one that knows
  // these three and not XX0000.
  TestMarket market(0x6100, {"AU9999", "AG9999", "AUTD"});
  Build({{0x6100, "AU9999"}, {0x6100, "AG9999"}, {0x6100, "AUTD"}}, true);
  ASSERT_NE(nullptr, table->GetCurRowData());
  HostWindow target;
  // The sorted fill requires a drop target window. It is set here for the first two answers and
  // taken away again for the last step.
  table->m_pDropTargetWnd = &target;
  const BYTE serial = GetQuoteRequests().AdvanceRequestSerial(0);
  // The count field holds two numbers here: the records in this answer in the low 16 bits and the
  // server's total in the high 16 bits.
  auto sorted = [&](uint32_t counts, const std::vector<std::string>& codes) {
    return Answer(0x0203, serial, Id(), counts, codes);
  };
  // Count 3 and total 3 (16 bits each); an unknown code is left out.
  Deliver(sorted(3 | (3u << 16), {Code(0x6100, "AUTD"), Code(0x6100, "XX0000"), Code(0x6100, "AU9999")}));
  // A code left out uses up no row: AU9999 is the third record but lands in row 2, directly after
  // AUTD.
  EXPECT_EQ("futures@1 stock@2 ", table->Kinds());
  EXPECT_STREQ("AUTD", table->GetRowStock(1)->GetCode());
  EXPECT_STREQ("AU9999", table->GetRowStock(2)->GetCode());

  // A server total above the list grows it and its pages.
  table->fills.clear();
  // One record arrives with a total of 40. The list grows to 41 entries, as entry 0 belongs to the
  // heading row and the stocks start at 1.
  Deliver(sorted(1 | (40u << 16), {Code(0x6100, "AG9999")}));
  EXPECT_EQ(41, table->GetRowStockCount());
  EXPECT_EQ("stock@1 ", table->Kinds());

  // Without a drop target nothing is filled.
  table->fills.clear();
  table->m_pDropTargetWnd = nullptr;
  Deliver(sorted(1 | (40u << 16), {Code(0x6100, "AG9999")}));
  EXPECT_EQ("", table->Kinds());
}

// A push that finds no timer running starts one, and a push that finds it running redraws and
// clears it. The third push therefore starts a new timer, which is then left to fire.
TEST_F(QuoteRoad, PushedRecordsStartTheRedrawTimer) {
  Build({{0x6100, "AU9999"}, {0x6100, "AG9999"}});
  // Serial 0x77 and requester 0 belong to no request of this table. Pushed records are matched by
  // their code alone, here AG9999 in row 2.
  const std::string push = Answer(0x0A01, 0x77, 0, 1, {Code(0x6100, "AG9999")});
  Deliver(push);
  ASSERT_EQ(1u, table->fills.size());
  EXPECT_EQ(2, table->fills[0].row);
  EXPECT_EQ(60u, table->fills[0].flags);
  EXPECT_NE(0u, table->m_nRedrawTimer);
  Deliver(push);
  EXPECT_EQ(0u, table->m_nRedrawTimer) << "a second push redraws at once";
  Deliver(push);
  ASSERT_NE(0u, table->m_nRedrawTimer);
  // The wait is at most 40 * 100 ms = 4 s and ends as soon as the timer has cleared itself, so a
  // quick run does not pay for the limit.
  for (int waited = 0; waited < 40 && table->m_nRedrawTimer; ++waited) platform::test::PumpFor(100);
  EXPECT_EQ(0u, table->m_nRedrawTimer) << "the timer fires and forgets itself";
}

// A stock table whose fills write the cells themselves.
class StockFill : public ::testing::Test {
 protected:
  // This uses the real table class, whose fills write texts. Columns are added before the window
  // is created, as in the other fixtures, and three rows leave row 1 free as the data row that
  // Cell reads.
  void SetUp() override {
    table = new CQVGridTable;
    for (int id : {10047, 10049, 10050, 10057, 10051, 10060, 10071, 10070, 10122, 10124, 10062, 10076, 10103, 10113})
      table->AddColumn(id);
    ASSERT_NE(0u, table->Create(CRect(0, 0, 900, 300), &host, 0));
    GridTableInit setup;
    setup.rows = 3;
    table->InitTable(setup);
  }
  CString Cell(int id) { return table->GetItemText(1, table->GetColumnIndex(id)); }
  TestLook look;
  HostWindow host;
  CQVGridTable* table = nullptr;
};

// The type is named at each call to fix the field's width, since a bare literal would be written
// as an int. The string must already reach past the offset, because nothing checks or extends it.
template <class T>
void PutAt(std::string& bytes, size_t at, T value) {
  std::memcpy(&bytes[at], &value, sizeof value);
}

// Prices are integers in units of 1/100, so 1050 is shown as 10.50. The test fills the same row
// three times, changing a few fields in between, so each later text shows what the changed fields
// caused.
TEST_F(StockFill, StockRecordsGiveTheDerivedValues) {
  StockUserInfo stock;
  stock.codeInfo.type = 0x1101;
  std::memcpy(stock.codeInfo.code, "600001", 6);
  stock.prevClose = 1000;
  stock.fiveDayVolume = 24000;
  std::string record(112, '\0'), extra(24, '\0');
  PutAt<int32_t>(record, 4, 1100);   // high
  PutAt<int32_t>(record, 8, 950);    // low
  PutAt<int32_t>(record, 12, 1050);  // last
  // With the lot of 100 at byte 104 this volume of 120000 becomes 1200 in column 10051. The bid
  // and ask volumes are divided in the same way, to 30 and 10.
  PutAt<uint32_t>(record, 16, 120000);
  PutAt<uint32_t>(record, 28, 3000);  // bid volume 1
  PutAt<uint32_t>(record, 68, 1000);  // ask volume 1
  PutAt<int32_t>(record, 104, 100);   // lot
  PutAt<uint16_t>(extra, 0, 119);     // minute index
  const long unit = 100;
  table->FillStockRow(1, &stock, unit, 2, 1000, reinterpret_cast<const BYTE*>(record.data()),
                      reinterpret_cast<const BYTE*>(extra.data()), 0, 8);
  struct Case {
    int id;
    const char* text;
  } cases[] = {
      {10049, "+10.50"},                    // last against the previous close
      {10050, "+0.50"},  {10057, "+5.00"},  // (1050 - 1000) * 100 / 1000
      {10051, "+1200"},                     // shares in lots of 100
      {10071, "+50.00"},                    // (3000 - 1000) / 4000
      {10070, "+15.00"},                    // (1100 - 950) / 1000, trading above the close
      {10122, " －"},                       // no finance data
      {10124, " －"},    {10062, "+30"},   {10076, "+"},
      {10103, "+30"},    {10113, "+10"},  // 买一量 and 卖一量 in hands as 委买量
  };
  for (const Case& c : cases) EXPECT_STREQ(c.text, Cell(c.id)) << c.id;

  // Below the close the amplitude turns negative; without a five-day volume
  // the 量比 cell keeps its text.
  table->SetItemText(1, table->GetColumnIndex(10060), "kept");
  // The cell is given a text of its own first, because an untouched cell and one written as empty
  // could not be told apart otherwise.
  stock.fiveDayVolume = 0;
  // The high and low stay as they were, so the size of the amplitude remains 150 / 1000 = 15.00,
  // and the last price below 1000 changes its sign alone.
  PutAt<int32_t>(record, 12, 990);
  table->FillStockRow(1, &stock, unit, 2, 1000, reinterpret_cast<const BYTE*>(record.data()),
                      reinterpret_cast<const BYTE*>(extra.data()), 0, 8);
  EXPECT_STREQ("-15.00", Cell(10070));
  EXPECT_STREQ("kept", Cell(10060));
  EXPECT_STREQ("-", Cell(10076));
  // A last price of 0 means there is nothing to compare, so change and percentage show the empty
  // text and not a fall of 100 percent. Bid and ask are now 1000 each, a difference of 0.
  PutAt<int32_t>(record, 12, 0);
  PutAt<uint32_t>(record, 28, 1000);
  table->FillStockRow(1, &stock, unit, 2, 1000, reinterpret_cast<const BYTE*>(record.data()),
                      reinterpret_cast<const BYTE*>(extra.data()), 0, 8);
  EXPECT_STREQ(" －", Cell(10050));
  EXPECT_STREQ(" －", Cell(10057));
  EXPECT_STREQ(" －", Cell(10071)) << "equal bid and ask sums";
}

// A table of every column the market fills write, for one row.
class MarketFill : public ::testing::Test {
 protected:
  // One set of columns covers the futures, forex and Hong Kong fills, so each test can read its
  // cells without a table of its own.
  void SetUp() override {
    table = new CQVGridTable;
    for (int id : {10047, 10049, 10050, 10057, 10070, 10180, 10190, 10191, 10102, 10104, 10106, 10108, 10110, 10112,
                   10114, 10103, 10113, 10051, 10052})
      table->AddColumn(id);
    ASSERT_NE(0u, table->Create(CRect(0, 0, 1200, 300), &host, 0));
    GridTableInit setup;
    setup.rows = 3;
    table->InitTable(setup);
  }
  CString Cell(int id) { return table->GetItemText(1, table->GetColumnIndex(id)); }
  // This hides the template of the same name inside the fixture. It returns a pointer into the
  // string, which must stay alive and unchanged for as long as the fill reads it.
  const BYTE* Bytes(const std::string& s) { return reinterpret_cast<const BYTE*>(s.data()); }
  TestLook look;
  HostWindow host;
  CQVGridTable* table = nullptr;
};

// The reference decides the change: 1050 - 1000 gives +0.50, 1050 - 1020 gives +0.30 and 1050 -
// 1040 gives +0.10. A settlement in the record goes before the caller's reference, and 0 in both
// places means there is none.
TEST_F(MarketFill, FuturesTakeTheirReferenceByMarket) {
  struct Case {
    const char* name;
    short type;
    long callerReference;
    int32_t previousSettlement;
    const char* change;      // last 1050
    const char* settlement;  // 昨结算 against itself: no sign
  } cases[] = {
      {"futures without a settlement use the caller's", 0x4100, 1000, 0, "+0.50", " 10.00"},
      {"futures with a settlement use it", 0x4100, 1000, 1020, "+0.30", " 10.20"},
      {"gold with a settlement always uses it", 0x6100, 1000, 1040, "+0.10", " 10.40"},
      {"gold without a settlement uses the caller's", 0x6100, 1000, 0, "+0.50", " 10.00"},
      {"no reference at all", 0x4100, 0, 0, " －", " －"},
  };
  // All cases write to row 1 of the same table, so the last one must replace the texts of the
  // earlier cases with the empty value and cannot just leave the cells alone.
  for (const Case& c : cases) {
    StockUserInfo stock;
    stock.codeInfo.type = c.type;
    std::memcpy(stock.codeInfo.code, "CU1001", 6);
    std::string record(164, '\0'), extra(24, '\0');
    PutAt<int32_t>(record, 4, 1100);
    PutAt<int32_t>(record, 8, 900);
    PutAt<int32_t>(record, 12, 1050);
    PutAt<int32_t>(record, 24, c.previousSettlement);
    // The volumes are given in lots already, and the expected texts equal the numbers put in. A
    // division by 100, as in the stock fill, would show here at once.
    PutAt<uint32_t>(record, 88, 10);    // bid volume 1, in lots
    PutAt<uint32_t>(record, 128, 20);   // ask volume 1
    PutAt<uint32_t>(record, 16, 4993);  // total volume
    PutAt<uint32_t>(extra, 4, 15);      // current volume
    table->FillFuturesRow(1, &stock, 100, 2, c.callerReference, Bytes(record), Bytes(extra), 0, 8);
    // 总手 and 现手, as the share set of a block list shows them
    EXPECT_STREQ("+4993", Cell(10051)) << c.name;
    EXPECT_STREQ("+15", Cell(10052)) << c.name;
    // the contract's lots as they stand, not thousands of them
    EXPECT_STREQ("+10", Cell(10103)) << c.name;
    EXPECT_STREQ("+20", Cell(10113)) << c.name;
    EXPECT_STREQ(c.change, Cell(10050)) << c.name;
    EXPECT_STREQ(c.settlement, Cell(10180)) << c.name;
    EXPECT_STREQ(" －", Cell(10190)) << c.name << ": no settlement yet";
    // Percentage and amplitude are divided by the reference, so without one both must show the
    // empty text.
    if (c.callerReference == 0) {
      EXPECT_STREQ(" －", Cell(10057)) << c.name;
      EXPECT_STREQ(" －", Cell(10070)) << c.name;
    }
  }
}

// The prices have four decimals, so 10900 is 1.0900. With the reference 10800 the change is 100
// units, or 0.0100, and 100 / 10800 rounds to 0.93 percent. The last price itself is shown in
// either case.
TEST_F(MarketFill, ForexWithoutReferenceShowsNoChange) {
  StockUserInfo stock;
  stock.codeInfo.type = static_cast<short>(0x8100);
  std::memcpy(stock.codeInfo.code, "EURUSD", 6);
  std::string record(24, '\0');
  PutAt<int32_t>(record, 4, 11000);
  PutAt<int32_t>(record, 8, 10800);
  PutAt<int32_t>(record, 12, 10900);
  table->FillForexRow(1, &stock, 10000, 4, 0, Bytes(record), nullptr, 0, 8);
  EXPECT_STREQ("+1.0900", Cell(10049));
  EXPECT_STREQ(" －", Cell(10050));
  EXPECT_STREQ(" －", Cell(10057));
  EXPECT_STREQ(" －", Cell(10070));
  // The previous close and the caller's reference are set to the same number, so the result does
  // not depend on which of the two the fill uses.
  stock.prevClose = 10800;
  table->FillForexRow(1, &stock, 10000, 4, 10800, Bytes(record), nullptr, 0, 8);
  EXPECT_STREQ("+0.0100", Cell(10050));
  EXPECT_STREQ("+0.93", Cell(10057));
}

// The record holds the best bid and ask alone; the deeper levels are worked out from them. At this
// price a step is 50 units, or 0.05, so the bids run from 20.00 down to 19.80 and the asks go up
// from 20.05.
TEST_F(MarketFill, HongKongLevelsStepDownFromTheBestBid) {
  StockUserInfo stock;
  stock.codeInfo.type = 0x2100;
  std::memcpy(stock.codeInfo.code, "00005", 5);
  stock.prevClose = 20000;
  std::string record(108, '\0'), extra(24, '\0');
  PutAt<int32_t>(record, 12, 20000);
  PutAt<int32_t>(record, 24, 20000);  // bid 20.00
  PutAt<int32_t>(record, 28, 20050);  // ask 20.05
  table->FillHKStockRow(1, &stock, 1000, 2, 20000, Bytes(record), Bytes(extra), 0, 8);
  const char* bids[] = {" 20.00", "-19.95", "-19.90", "-19.85", "-19.80"};
  // Bid columns lie two ids apart, from 10102 to 10110. The first equals the previous close and
  // has a space in place of a sign; those below it get a minus.
  for (int k = 0; k < 5; ++k) EXPECT_STREQ(bids[k], Cell(10102 + 2 * k)) << "bid level " << k + 1;
  EXPECT_STREQ("+20.05", Cell(10112));
  EXPECT_STREQ("+20.10", Cell(10114));
}

// The two fills read the same record differently: byte 80 holds 7, which the offer row looks up
// under CODE and the detail row under PLACE, and byte 28 holds 3, a price of 0.03 in the first and
// a COMMERCE entry in the second.
TEST(PriceOffer, CodedFieldsComeFromTheIni) {
  TestLook look;
  TempProgramFolder folder;
  // The ini file goes into the temporary program folder and has to be complete before the first
  // fill looks up a code.
  std::ofstream(platform::NativePath((LPCSTR)folder.SettingFile("PriceOffer_Code.ini")))
      << "[CODE]\n7=上海金\n[PLACE]\n7=上海\n[COMMERCE]\n3=现货\n[CONDITION1]\n5=含税\n";
  HostWindow host;
  CQVGridTable* table = new CQVGridTable;
  for (int id : {10047, 10049, 10160, 10161, 10176, 10182, 10191, 10059}) table->AddColumn(id);
  ASSERT_NE(0u, table->Create(CRect(0, 0, 900, 200), &host, 0));
  GridTableInit setup;
  setup.rows = 2;
  table->InitTable(setup);
  StockUserInfo stock;
  stock.codeInfo.type = 0x6100;
  std::memcpy(stock.codeInfo.code, "AU9999", 6);
  std::string record(96, '\0');
  PutAt<int32_t>(record, 12, 41250);
  // A code without an entry must give an empty cell, which the detail row shows in column 10176.
  PutAt<int32_t>(record, 20, 9);  // a CONDITION2 code the file lacks
  PutAt<int32_t>(record, 28, 3);
  PutAt<int32_t>(record, 36, 5);
  // This is 43200 seconds, noon of the first day in UTC. It stays within 1970 in time zones on
  // either side, so the date is left out wherever the test runs.
  PutAt<int32_t>(record, 76, 3600 * 12);  // within 1970
  PutAt<int32_t>(record, 80, 7);
  PutAt<int32_t>(record, 92, 41000);
  auto cell = [&](int id) { return table->GetItemText(1, table->GetColumnIndex(id)); };
  const BYTE* bytes = reinterpret_cast<const BYTE*>(record.data());
  table->FillPriceOfferRow(1, &stock, 100, 2, 41000, bytes, nullptr, 0, 8);
  EXPECT_STREQ("+412.50", cell(10049));
  EXPECT_STREQ("上海金", cell(10182));
  EXPECT_STREQ("-0.03", cell(10160)) << "a price slot, signed against the reference";
  EXPECT_STREQ(" 410.00", cell(10059));
  // Replacing each colon by itself changes nothing, but Replace returns how many it found. Two
  // colons mean hours, minutes and seconds.
  EXPECT_EQ(2, CString(cell(10191)).Replace(":", ":")) << "only the time of day in 1970";

  table->FillPriceOfferDetailRow(1, &stock, 100, 2, 41000, bytes, nullptr, 0, 8);
  EXPECT_STREQ("上海", cell(10182));
  EXPECT_STREQ("现货", cell(10160));
  EXPECT_STREQ("含税", cell(10161));
  EXPECT_STREQ("", cell(10176));
  // This moment lies more than a week before the end of its year, so no time zone can move it into
  // the next one, and checking the start of the text is enough.
  PutAt<int32_t>(record, 76, 1230000000);  // 2008
  table->FillPriceOfferDetailRow(1, &stock, 100, 2, 41000, bytes, nullptr, 0, 8);
  EXPECT_EQ(0, CString(cell(10191)).Find("2008-")) << (LPCSTR)cell(10191);
  // A time of 0 is treated as no time at all and gives a dash, although it would also fall within
  // 1970.
  PutAt<int32_t>(record, 76, 0);
  table->FillPriceOfferRow(1, &stock, 100, 2, 41000, bytes, nullptr, 0, 8);
  EXPECT_STREQ("-", cell(10191));
}

}  // namespace
