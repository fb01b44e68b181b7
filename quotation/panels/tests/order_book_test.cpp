// The order-book tab: its request by market, the rows of the day's
// snapshots in the futures and stock layouts, the pushes that append a row
// and the query of its tab.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/idtable.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/panels/DefRightPanels.h"
#include "quotation/panels/OrderBook.h"
#include "support.h"

namespace {

// A grid that fills its rows without a page frame of the program.
class FillingGrid : public CGridBuySellOrder {
 public:
  bool CanFill() override { return true; }
};

// Creating the panel calls this factory, so the tab works with the filling grid while the tests
// handle it through its base class.
class TestBook : public CDefBuySellOrder {
 public:
  CGridBuySellOrder* NewGrid() override { return new FillingGrid; }
};

// Builds a record that stands alone, outside the market table. The code is copied without a
// terminator into a zeroed field, so it must not be longer than that field.
StockUserInfo BookInstrument(uint16_t type, const char* code, int prevClose) {
  StockUserInfo stock;
  stock.codeInfo.type = static_cast<short>(type);
  std::memset(stock.codeInfo.code, 0, sizeof stock.codeInfo.code);
  std::memcpy(stock.codeInfo.code, code, std::strlen(code));
  stock.prevClose = prevClose;
  return stock;
}

// The width written is that of T, so callers name the type where a literal would give another one.
// Copying bytes also allows odd offsets such as a 32-bit value at 2. The vector must already be
// large enough.
template <class T>
void PutBytes(std::vector<BYTE>& bytes, size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// An answer of the type for the grid with the records.
std::vector<BYTE> Answer(WORD type, BYTE serial, CWnd* grid, const StockUserInfo& stock,
                         const std::vector<std::vector<BYTE>>& records) {
  // The grid's id at byte 4 and the serial at byte 2 tie the answer to a request; the count at
  // byte 24 is followed by the records from RecordsAt on.
  std::vector<BYTE> bytes(OrderBookAnswer::RecordsAt, 0);
  PutBytes<WORD>(bytes, 0, type);
  bytes[2] = serial;
  PutBytes<uint32_t>(bytes, 4, platform::IdOf(grid));
  std::memcpy(bytes.data() + 8, &stock.codeInfo, 8);
  PutBytes<int32_t>(bytes, 24, static_cast<int32_t>(records.size()));
  for (const auto& record : records) bytes.insert(bytes.end(), record.begin(), record.end());
  return bytes;
}

// The fields are packed without padding: the 32-bit total follows the 16-bit minute directly. The
// parameters are not in byte order, since the reference is passed before the buy and sell prices
// but stored after them. Bytes not written stay zero.
std::vector<BYTE> FuturesRecord(int16_t minute, uint32_t total, int32_t price, int32_t interest, int32_t reference,
                                int32_t buy, int32_t sell) {
  std::vector<BYTE> record(OrderBookAnswer::FuturesRecord, 0);
  PutBytes<int16_t>(record, 0, minute);
  PutBytes<uint32_t>(record, 2, total);
  PutBytes<int32_t>(record, 6, price);
  PutBytes<int32_t>(record, 18, interest);
  PutBytes<int32_t>(record, 22, buy);
  // The volumes beside the prices are fixed, 7 for the buy side and 9 for the sell side.
  PutBytes<int32_t>(record, 26, 7);
  PutBytes<int32_t>(record, 30, sell);
  PutBytes<int32_t>(record, 34, 9);
  PutBytes<int32_t>(record, 38, reference);
  // Four counts, 100 to 103, at bytes 42, 46, 50 and 54. They differ so that a test can tell which
  // line of the cell shows which.
  for (int i = 0; i < 4; ++i) PutBytes<int32_t>(record, 42 + 4 * i, 100 + i);
  return record;
}

// The lines of a cell.
std::vector<std::string> Lines(const CString& text) {
  std::vector<std::string> lines;
  std::string rest(text);
  // Each pass takes the text before a line break and then removes it together with the two break
  // characters.
  for (size_t at; (at = rest.find("\r\n")) != std::string::npos; rest.erase(0, at + 2))
    lines.push_back(rest.substr(0, at));
  // What is left after the last break is a line too, so an empty cell gives one empty line and a
  // cell with three breaks gives four.
  lines.push_back(rest);
  return lines;
}

// Each test gets a fresh tab and grid, so no remembered instrument or row carries over from
// another test. The host is declared before the book and therefore outlives it.
class OrderBook : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests use the grid without
  // checking it for null.
  void SetUp() override {
    ASSERT_TRUE(book.CreatePanel(&host, RightTab::BuySellOrder));
    book.MoveWindow(0, 0, 220, 302);
    grid = dynamic_cast<CGridBuySellOrder*>(book.GetGrid());
    ASSERT_NE(grid, nullptr);
  }
  // The grid's request for the instrument, through the tab's query.
  std::vector<RequestPacket> Ask(StockUserInfo* stock, BYTE serial) {
    // The serial and length are locals whose addresses go into the query; that works because
    // SendMessage returns only after the tab has answered.
    short length = 0;
    PanelQuery query{RightTab::BuySellOrder, 0, &serial, &length, stock};
    std::unique_ptr<std::vector<RequestPacket>> asked(reinterpret_cast<std::vector<RequestPacket>*>(book.SendMessage(
        RegisteredMessage(MessageId::ParentMsg), RightTab::BuySellOrder, reinterpret_cast<LPARAM>(&query))));
    // Returns a copy, as the vector from the tab is deleted on return. A null answer becomes an
    // empty list, so callers only check the size.
    return asked ? *asked : std::vector<RequestPacket>();
  }
  HostWindow host;
  TestBook book;
  CGridBuySellOrder* grid = nullptr;
};

// Types 0x6101, 0x5201 and 0x4101 ask with 0x0608, 0x1101 with 0x0602 and 0x2101 with 0x0607,
// while 0x3101 asks for nothing. Each case has its own instrument, because the grid does not ask
// twice in a row for the same one.
TEST_F(OrderBook, TheRequestFollowsTheMarketAndAsksForTheRowsOnScreen) {
  struct Case {
    uint16_t type;
    const char* code;
    WORD answer;
  } cases[] = {{0x6101, "AUTD", 0x0608},   {0x5201, "CU01", 0x0608},  {0x4101, "IF01", 0x0608},
               {0x1101, "600000", 0x0602}, {0x2101, "00005", 0x0607}, {0x3101, "X", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    StockUserInfo stock = BookInstrument(c.type, c.code, 1000);
    std::vector<RequestPacket> asked = Ask(&stock, 7);
    if (!c.answer) {
      EXPECT_TRUE(asked.empty());
      continue;
    }
    ASSERT_EQ(asked.size(), 1u);
    const RequestPacket& packet = asked[0];
    ASSERT_EQ(packet.size(), 36u);
    // The request holds the type at byte 0, the serial at 2, the grid's id at 4, a size at 16, the
    // code at 20 and the row count at 30.
    WORD type, size, count;
    uint32_t key;
    std::memcpy(&type, packet.data(), 2);
    std::memcpy(&key, packet.data() + 4, 4);
    std::memcpy(&size, packet.data() + 16, 2);
    std::memcpy(&count, packet.data() + 30, 2);
    EXPECT_EQ(type, c.answer);
    EXPECT_EQ(packet[2], 7);
    EXPECT_EQ(key, platform::IdOf(grid));
    EXPECT_EQ(size, 2);
    EXPECT_EQ(0, std::memcmp(packet.data() + 20, &stock.codeInfo, 8));
    EXPECT_EQ(count, 5) << "300 pixels of 86-pixel rows ask for 4, then at least 5";
  }
  // A taller grid brings the count above its minimum of 5: 600 / 86 is 6, plus one is 7. A new
  // instrument is used so that the grid asks again.
  book.MoveWindow(0, 0, 220, 604);
  StockUserInfo other = BookInstrument(0x6101, "AGTD", 500);
  std::vector<RequestPacket> asked = Ask(&other, 8);
  ASSERT_EQ(asked.size(), 1u);
  WORD count;
  std::memcpy(&count, asked[0].data() + 30, 2);
  EXPECT_EQ(count, 600 / OrderBookAnswer::RowHeight + 1);
}

// The three snapshots have totals 100, 130 and 120 and open interests 4990, 5000 and 4980, so the
// third falls in both and takes the other path in each calculation.
TEST_F(OrderBook, TheFuturesSnapshotsShowVolumesDirectionsAndTheOpenInterestChange) {
  StockUserInfo gold = BookInstrument(0x6101, "AUTD", 39000);
  book.SetStock(&gold);
  // The answer below carries the same serial, 11, and the id of the same grid as this request.
  ASSERT_EQ(Ask(&gold, 11).size(), 1u);
  const std::vector<BYTE> answer = Answer(
      0x0608, 11, grid, gold,
      {FuturesRecord(0, 100, 39100, 4990, 4980, 39100, 39200), FuturesRecord(1, 130, 39200, 5000, 4980, 39100, 39200),
       FuturesRecord(2, 120, 39150, 4980, 4990, 39100, 39200)});
  grid->OnCommNotify(4, answer.data(), answer.size());
  ASSERT_EQ(grid->GetRowCount(), 3);
  std::vector<std::string> first = Lines(grid->GetItemText(0, 0)), second = Lines(grid->GetItemText(1, 0)),
                           third = Lines(grid->GetItemText(2, 0));
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[3], "-卖") << "traded at the buy price";
  // 39200 is the sell price of this snapshot, so the trade counts as a purchase.
  EXPECT_EQ(second[3], "+买");
  EXPECT_EQ(second[2][0], '?') << "a volume line";
  // The volume is the growth of the day's total, 130 - 100. The leading mark is cut off before
  // comparing.
  EXPECT_EQ(second[2].substr(1), "30") << "130 after 100";
  // 120 after 130 would give a negative volume, so the total itself is shown.
  EXPECT_EQ(third[2].substr(1), "120") << "a smaller total shows its own";
  EXPECT_EQ(first[1][0], '+') << "above the previous close";
  // the open interest and its change
  std::vector<std::string> interest = Lines(grid->GetItemText(1, 2));
  ASSERT_EQ(interest.size(), 4u);
  // The change is taken from the preceding snapshot; against this record's own reference, 4980, it
  // would be 20.
  EXPECT_EQ(interest[1], "?10") << "5000 after 4990";
  interest = Lines(grid->GetItemText(2, 2));
  // Here the record's own reference counts, as the difference from the preceding 5000 would be 20.
  EXPECT_EQ(interest[1], "?10") << "4980 less its reference 4990, marked as volume";
  // The value stays at 5000 although the last snapshot had 4980.
  EXPECT_EQ(grid->GetLastOpenInterest(), 5000);
  std::vector<std::string> counts = Lines(grid->GetItemText(0, 3));
  EXPECT_EQ(counts[0].substr(1), "100");
  EXPECT_EQ(counts[3].substr(1), "103");

  // an answer of another grid, or of an earlier request, takes no rows
  std::vector<BYTE> foreign = answer;
  // Only the id changes, to that of the tab, so the refusal rests on the id alone.
  PutBytes<uint32_t>(foreign, 4, platform::IdOf(&book));
  grid->OnCommNotify(4, foreign.data(), foreign.size());
  EXPECT_EQ(grid->GetRowCount(), 3);

  // asked again for the same instrument: no request, the rows stay
  EXPECT_TRUE(Ask(&gold, 12).empty());
  EXPECT_EQ(grid->GetRowCount(), 3);
  // another one starts over
  StockUserInfo silver = BookInstrument(0x6101, "AGTD", 5000);
  // The rows and the remembered open interest are cleared when the new instrument is asked for,
  // before any answer to it arrives.
  EXPECT_EQ(Ask(&silver, 13).size(), 1u);
  EXPECT_EQ(grid->GetRowCount(), 0);
  EXPECT_EQ(grid->GetLastOpenInterest(), 0);
}

// One push is altered in place between the calls. Its head takes 20 bytes and the entry's own head
// 32, so the last price is at 20 + 32 + 12 = 64.
TEST_F(OrderBook, APushThatChangesTheTradeAddsARowAndTheSameTradeAddsNone) {
  StockUserInfo share = BookInstrument(0x1101, "600000", 1000);
  book.SetStock(&share);
  ASSERT_EQ(Ask(&share, 21).size(), 1u);
  // a pushed entry: the code, the minute and the current volume, then the
  // 112-byte record (last price, bids and asks)
  std::vector<BYTE> entry(32 + 112, 0);
  std::memcpy(entry.data(), &share.codeInfo, 8);
  PutBytes<uint16_t>(entry, 8, 5);
  PutBytes<uint32_t>(entry, 12, 300);
  PutBytes<int32_t>(entry, 32 + 12, 1010);
  PutBytes<int32_t>(entry, 32 + 24, 1010);  // bid 1 at the last price
  PutBytes<int32_t>(entry, 32 + 64, 1020);
  // The head gives the type at byte 0 and the number of entries at byte 16.
  std::vector<BYTE> push(20, 0);
  PutBytes<WORD>(push, 0, 0x0A01);
  PutBytes<int32_t>(push, 16, 1);
  push.insert(push.end(), entry.begin(), entry.end());
  grid->OnCommNotify(4, push.data(), push.size());
  ASSERT_EQ(grid->GetRowCount(), 1);
  // The last price equals the first bid, 1010, so the trade counts as a sale.
  EXPECT_EQ(Lines(grid->GetItemText(0, 0))[3], "-卖");
  grid->OnCommNotify(4, push.data(), push.size());
  EXPECT_EQ(grid->GetRowCount(), 1) << "the snapshot is shown already";
  // Only the last price changes, to the ask of 1020, while the volume stays 300. The price alone
  // is enough for a new row, and its direction turns to a purchase.
  PutBytes<int32_t>(push, 20 + 32 + 12, 1020);
  grid->OnCommNotify(4, push.data(), push.size());
  ASSERT_EQ(grid->GetRowCount(), 2);
  EXPECT_EQ(Lines(grid->GetItemText(1, 0))[3], "+买");
  // another instrument's push is skipped
  StockUserInfo other = BookInstrument(0x1101, "600001", 1000);
  std::memcpy(push.data() + 20, &other.codeInfo, 8);
  // The price changes along with the code. Otherwise the push would repeat the trade already
  // shown, and the unchanged row count would not prove that the code is compared.
  PutBytes<int32_t>(push, 20 + 32 + 12, 1030);
  grid->OnCommNotify(4, push.data(), push.size());
  EXPECT_EQ(grid->GetRowCount(), 2);
}

// The record count of an answer is a claim to be checked against its length: zero adds no row, and
// a count that is too large is cut to what the bytes hold.
TEST_F(OrderBook, AnAnswerWithoutRecordsChangesNothing) {
  StockUserInfo gold = BookInstrument(0x6101, "AUTD", 39000);
  book.SetStock(&gold);
  ASSERT_EQ(Ask(&gold, 31).size(), 1u);
  const std::vector<BYTE> empty = Answer(0x0608, 31, grid, gold, {});
  grid->OnCommNotify(4, empty.data(), empty.size());
  EXPECT_EQ(grid->GetRowCount(), 0);
  // a count beyond the bytes gives the records the bytes hold
  std::vector<BYTE> cut = Answer(0x0608, 31, grid, gold, {FuturesRecord(0, 100, 39100, 4990, 4980, 39100, 39200)});
  // Claims 50 records where the bytes hold one. The serial is still 31, so an empty answer does
  // not stop a later one for the same request.
  PutBytes<int32_t>(cut, 24, 50);
  grid->OnCommNotify(4, cut.data(), cut.size());
  EXPECT_EQ(grid->GetRowCount(), 1);
}

}  // namespace

namespace {

// End to end on loopback: the order-book tab of a gold contract asks the
// simulated quote server for the day's snapshots and shows them, one row
// each, the trade at the buy price below the sell price.
TEST(OrderBookLive, TheTabShowsTheServersSnapshotsOfAContract) {
  PanelsProgramFolder folder;
  HostWindow host;
  TestMarket market{0x6101, {"AUTD"}, 100};
  LiveQuotes quotes;
  std::string why;
  // The four trend lines, each a price and a volume in lots, become the four snapshots waited for
  // below.
  ASSERT_TRUE(quotes.Start(
      folder,
      {{"instruments.txt", "24833 AUTD gold 39000\n"}, {"trend-AUTD.txt", "39100 5\n39200 3\n38900 2\n39000 4\n"}}, 4,
      &why))
      << why;
  CodeInfo code{};
  code.type = static_cast<short>(0x6101);
  std::memcpy(code.code, "AUTD", 4);
  // Finds the record by type and code in the market made above, which therefore has to exist
  // first.
  StockUserInfo* gold = GetStockByCodeInfo(&code, 0);
  ASSERT_NE(gold, nullptr);
  gold->prevClose = 39000;
  TestBook book;
  ASSERT_TRUE(book.CreatePanel(&host, RightTab::BuySellOrder));
  book.MoveWindow(0, 0, 220, 380);
  book.SetStock(gold);
  auto* grid = dynamic_cast<CGridBuySellOrder*>(book.GetGrid());
  ASSERT_NE(grid, nullptr);
  quotes.AddReceiver(grid->GetSafeHwnd());
  BYTE serial = 0x21;
  short length = 0;
  PanelQuery query{RightTab::BuySellOrder, 0, &serial, &length, gold};
  std::unique_ptr<std::vector<RequestPacket>> asked(reinterpret_cast<std::vector<RequestPacket>*>(book.SendMessage(
      RegisteredMessage(MessageId::ParentMsg), RightTab::BuySellOrder, reinterpret_cast<LPARAM>(&query))));
  ASSERT_TRUE(asked && asked->size() == 1);
  EXPECT_EQ(length, 36);
  ASSERT_TRUE(quotes.Send(asked->front()));
  // The server answers over a socket, so messages are pumped until four rows are there or the wait
  // fails, in which case the server's log is printed.
  ASSERT_TRUE(LiveQuotes::Pump([&] { return grid->GetRowCount() >= 4; })) << quotes.ServerLog();
  EXPECT_NE(quotes.ServerLog().find("REQ 0x0608 36"), std::string::npos) << quotes.ServerLog();
  EXPECT_EQ(grid->GetRowCount(), 4);
  // Row 3 comes from the last trend line, a price of 39000 with 4 lots.
  const std::vector<std::string> last = Lines(grid->GetItemText(3, 0));
  ASSERT_EQ(last.size(), 4u);
  EXPECT_EQ(last[2], "?4") << "the last minute's lots";
  EXPECT_EQ(last[3], "+买") << "traded above the buy price";
  const std::vector<std::string> level = Lines(grid->GetItemText(3, 1));
  ASSERT_EQ(level.size(), 4u);
  EXPECT_EQ(level[1], "?2") << "the sell volume";
  EXPECT_EQ(level[3], "?1") << "the buy volume";
  // The window must leave the receivers before the book, which is destroyed first, takes it down.
  quotes.RemoveReceiver(grid->GetSafeHwnd());
}

}  // namespace
