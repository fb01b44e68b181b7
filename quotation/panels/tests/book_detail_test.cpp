// The buy and sell detail table: its request by market and date, the date
// commands, the snapshots of an answer and of pushes, the texts of its
// cells and the sort by a level.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/idtable.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/grid/QuoteRequests.h"
#include "quotation/panels/GridHisBuySellOrder.h"
#include "quotation/views/HistoryWindow.h"
#include "quote_tables_support.h"
#include "support.h"

namespace book_detail_tests {

using namespace tabletests;

// The record stays zero except for the instrument, so the table opens without any other setting.
std::vector<BYTE> OpenRecordOf(const CodeInfo& code) {
  std::vector<BYTE> record(kDisplayRequestSize, 0);
  std::memcpy(record.data() + kSettingCodeOffset, &code, sizeof code);
  return record;
}

// A 96-byte snapshot: the minute, lot, day volume, price, previous close
// and five levels a side (level n: buy price - n, sell price + n + base).
std::vector<uint8_t> Snapshot(int16_t minute, int16_t lot, uint32_t total, int32_t price, int32_t sellBase = 0) {
  // With a price of 1010 and no base the buy levels run 1009 to 1005 and the sell levels 1011 to
  // 1015; a base of 5 moves only the sell side, to 1016 to 1020. Volumes grow by level, 100 to 500
  // on the buy side and 200 to 1000 on the sell side, so a mixed-up level or side shows in the
  // texts.
  std::vector<uint8_t> record(BookSnapshot::Size, 0);
  Put(record, BookSnapshot::Minute, minute);
  Put(record, BookSnapshot::Lot, lot);
  Put(record, BookSnapshot::Total, total);
  Put(record, BookSnapshot::Price, price);
  Put(record, BookSnapshot::Close, int32_t(1000));
  for (int level = 0; level < 5; ++level) {
    Put(record, BookSnapshot::Bids + 8 * level, int32_t(price - 1 - level));
    Put(record, BookSnapshot::Bids + 8 * level + 4, uint32_t(100 * (level + 1)));
    Put(record, BookSnapshot::Asks + 8 * level, int32_t(price + 1 + level + sellBase));
    Put(record, BookSnapshot::Asks + 8 * level + 4, uint32_t(200 * (level + 1)));
  }
  return record;
}

// A table opened on one instrument of its own market. The members are built in declaration order
// and destroyed in reverse, so the table goes first, while its parent window and the market still
// exist. The stock's previous close of 1000 is set before the table opens and gives the prices in
// the cells their signs.
struct BookDetail {
  BookDetail(uint16_t type, const char* text) : market(type, {text}, 100), code(Code(type, text)) {
    if (StockUserInfo* stock = GetStockByCodeInfo(&code, 0)) stock->prevClose = 1000;
    table.Create(CRect(0, 0, 400, 400), &host, 1, WS_CHILD | WS_VISIBLE);
    const std::vector<BYTE> record = OpenRecordOf(code);
    table.SetStock(record.data());
    GridTableInit setup;
    setup.rows = 1;
    table.InitTable(setup);
  }
  void Give(const std::vector<uint8_t>& bytes) { table.OnCommNotify(4, bytes.data(), bytes.size()); }
  // An answer of the day's snapshots (0x0602), current.
  void Answer(int32_t date, const std::vector<std::vector<uint8_t>>& snapshots) {
    std::vector<uint8_t> bytes = AnswerHead(0x0602, code);
    // Advancing by 0 reads the current serial without moving it, which makes the answer count as
    // current. The date goes to offset 20, the count to 24, and the snapshots are appended behind
    // the head.
    bytes[2] = GetQuoteRequests().AdvanceRequestSerial(0);
    Put(bytes, 20, date);
    Put<int32_t>(bytes, 24, static_cast<int32_t>(snapshots.size()));
    for (const auto& snapshot : snapshots) bytes.insert(bytes.end(), snapshot.begin(), snapshot.end());
    Give(bytes);
  }
  // Builds one real-time entry from a 112-byte record with the price and day volume, and a 24-byte
  // extra part with the minute at offset 0 and the check value at 4. The caller chooses the check
  // value because the table refuses an entry where it is zero.
  void Push(int32_t check, int16_t minute, int32_t price, uint32_t total) {
    std::vector<uint8_t> record(112, 0);
    Put(record, 12, price);
    Put(record, 16, total);
    Put(record, 24, int32_t(price - 1));
    Put<int16_t>(record, 104, 100);
    std::vector<uint8_t> extra(24, 0);
    Put(extra, 0, int32_t(minute));
    Put(extra, 4, check);
    Give(RealTime(0x0A01, code, {Entry(code, extra, record)}));
  }
  PanelsProgramFolder folder;
  HostWindow host;
  SessionMarket market;
  CodeInfo code;
  CGridHisBuySellOrder table;
};

// The market type picks the request: 0x1101 gives 0x0602, 0x4101 gives 0x0608 and 0x8100 an empty
// packet, which callers must expect. The instrument lies at offset 20 and the date in the last
// four bytes, at 32.
TEST(BookDetail, AsksForTheShownDateWithTheTypeOfItsMarket) {
  BookDetail stock(0x1101, "600000");
  ASSERT_EQ(stock.table.GetShownDate(), 20261218) << "the bourse's trading date";
  RequestPacket packet = stock.table.MakeAskData(0x31, nullptr, nullptr);
  ASSERT_EQ(packet.size(), 36u);
  EXPECT_EQ(packet[0] | packet[1] << 8, 0x0602);
  EXPECT_EQ(packet[2], 0x31);
  EXPECT_EQ(packet[16] | packet[17] << 8, 0xFFF0);
  EXPECT_EQ(std::memcmp(packet.data() + 20, &stock.code, 8), 0);
  EXPECT_EQ(packet[28] | packet[29] << 8, 0xFFFF);
  // The trading date travels as 0, not as 20261218; another day travels as its yyyymmdd number, as
  // the second request shows.
  int32_t date = -1;
  std::memcpy(&date, packet.data() + 32, 4);
  EXPECT_EQ(date, 0) << "today";
  EXPECT_TRUE(stock.table.ShowDate(20261201));
  packet = stock.table.MakeAskData(0x32, nullptr, nullptr);
  std::memcpy(&date, packet.data() + 32, 4);
  EXPECT_EQ(date, 20261201);

  BookDetail futures(0x4101, "CU1612");
  packet = futures.table.MakeAskData(1, nullptr, nullptr);
  ASSERT_EQ(packet.size(), 36u);
  EXPECT_EQ(packet[0] | packet[1] << 8, 0x0608);
  BookDetail forex(0x8100, "AU9999");
  EXPECT_TRUE(forex.table.MakeAskData(1, nullptr, nullptr).empty()) << "no request for this market";
}

TEST(BookDetail, TheDateStepsByCalendarDaysButNotPastTheTradingDate) {
  BookDetail stock(0x1101, "600000");
  stock.table.OnTableCommand(BookDetailCommand::DayForward);
  EXPECT_EQ(stock.table.GetShownDate(), 20261218) << "tomorrow is after the trading date";
  // a Monday's day before is the Sunday
  GetBourseInfoOfType(stock.code.type)->date = 20261214;
  // The trading date was just moved back to the 14th, so the table, still on the 18th, is turned
  // to it before stepping.
  EXPECT_TRUE(stock.table.ShowDate(20261214));
  stock.table.OnTableCommand(BookDetailCommand::DayBack);
  EXPECT_EQ(stock.table.GetShownDate(), 20261213);
  // Stepping onto the trading date itself is allowed; the limit refuses the 15th, one day beyond
  // it.
  stock.table.OnTableCommand(BookDetailCommand::DayForward);
  EXPECT_EQ(stock.table.GetShownDate(), 20261214);
  EXPECT_FALSE(stock.table.ShowDate(20261215));
}

// The title names the shown date, "今日" for the trading date, and follows
// every date the table turns to.
TEST(BookDetail, TheTitleNamesTheShownDateOrToday) {
  BookDetail stock(0x1101, "600000");
  EXPECT_EQ(CString("今日买卖盘明细"), stock.table.GetTitle());
  const struct {
    int32_t date;
    const char* title;
  } cases[] = {
      {20261201, "2026年12月1日买卖盘明细"}, {20260105, "2026年1月5日买卖盘明细"}, {20261218, "今日买卖盘明细"}};
  // The cases run on one table and end on the trading date, so the step back below starts from the
  // 18th and must name the 17th. Month and day carry no leading zero: 20260105 reads 1月5日.
  for (const auto& c : cases) {
    ASSERT_TRUE(stock.table.ShowDate(c.date)) << c.date;
    EXPECT_EQ(CString(c.title), stock.table.GetTitle()) << c.date;
  }
  stock.table.OnTableCommand(BookDetailCommand::DayBack);
  EXPECT_EQ(CString("2026年12月17日买卖盘明细"), stock.table.GetTitle());
}

// 选择日期 runs the program's date dialog on the shown date: a confirmed
// earlier day is shown, the same day, a later day than the trading date, a
// cancel or no dialog at all change nothing.
TEST(BookDetail, TheDateDialogPicksTheShownDay) {
  BookDetail stock(0x1101, "600000");
  std::vector<int> offered;
  int answer = 0;  // days added to the offered one; 99 cancels
  history::SetDateDialog([&](CWnd*, time_t& day) {
    const CTime shown(day);
    offered.push_back(shown.GetYear() * 10000 + shown.GetMonth() * 100 + shown.GetDay());
    if (answer == 99) return false;
    day += static_cast<time_t>(answer) * 24 * 60 * 60;
    return true;
  });
  struct Case {
    int days;
    int32_t shown;
  } cases[] = {{-3, 20261215}, {0, 20261215}, {99, 20261215}, {10, 20261215}, {3, 20261218}, {-30, 20261118}};
  int32_t before = stock.table.GetShownDate();
  ASSERT_EQ(before, 20261218);
  // Each case starts from the day the previous one left. From the 18th, -3 gives the 15th; 0 and
  // the cancel keep it; +10 would be the 25th, past the trading date, and is dropped; +3 returns
  // to the 18th; -30 reaches 18 November.
  for (const Case& c : cases) {
    answer = c.days;
    offered.clear();
    stock.table.OnTableCommand(BookDetailCommand::PickDate);
    ASSERT_EQ(offered.size(), 1u) << c.days;
    EXPECT_EQ(offered[0], before) << "the dialog starts on the shown day";
    EXPECT_EQ(stock.table.GetShownDate(), c.shown) << c.days;
    before = stock.table.GetShownDate();
  }
  // The dialog is held outside this test and its lambda refers to local variables, so it must be
  // taken out before they go. That also sets up the case without a dialog.
  history::SetDateDialog(nullptr);
  stock.table.OnTableCommand(BookDetailCommand::PickDate);
  EXPECT_EQ(stock.table.GetShownDate(), 20261118) << "without a dialog";
}

TEST(BookDetail, AnAnswerReplacesTheSnapshotsAndPushesAddTheNewOnesOnce) {
  BookDetail stock(0x1101, "600000");
  // The day volumes are cumulative, so the second trade is 500 - 300 = 200, shown as 2 after the
  // division by 100. Its price 1009 lies above the previous close of 1000, hence the plus sign,
  // and above its own first buying price of 1008, hence the purchase.
  stock.Answer(20261218, {Snapshot(1, 0, 300, 1010), Snapshot(2, 0, 500, 1009)});
  ASSERT_EQ(stock.table.Snapshots().size(), 2u);
  // a lot field of 0 divides the volumes by 100; a trade above the buying
  // price is a purchase
  const std::vector<std::string> trade = {" 09:32", "+10.09", "?2", "+买"};
  CString text = stock.table.CellTextOf(1, 11082);
  EXPECT_EQ(std::string(text), trade[0] + "\r\n" + trade[1] + "\r\n" + trade[2] + "\r\n" + trade[3]);
  // The first level puts the selling side on top: 1011 with volume 200, then 1009 with volume 100,
  // both volumes divided by 100.
  EXPECT_EQ(std::string(stock.table.CellTextOf(0, 11083)), "+10.11\r\n?2\r\n+10.09\r\n?1");
  EXPECT_EQ(stock.table.GetRowCount(), 3) << "the heading and a row a snapshot";
  // Row 0 is the heading, so the snapshot at index 1 stands in row 2.
  EXPECT_EQ(std::string(stock.table.GetItemText(2, 0)), std::string(text));

  stock.Push(1, 3, 1012, 800);
  stock.Push(1, 3, 1012, 800);
  EXPECT_EQ(stock.table.Snapshots().size(), 3u) << "the same snapshot twice adds one";
  stock.Push(0, 4, 1013, 900);
  EXPECT_EQ(stock.table.Snapshots().size(), 3u) << "an entry with a zero check value is refused";
  // another date shows the server's snapshots only
  EXPECT_TRUE(stock.table.ShowDate(20261201));
  stock.Answer(20261201, {Snapshot(1, 100, 300, 1010)});
  // The check value is valid and the minute new, so the shown date alone keeps this push out.
  stock.Push(1, 5, 1014, 1000);
  EXPECT_EQ(stock.table.Snapshots().size(), 1u);
}

TEST(BookDetail, SortingByALevelOrdersBySellingPriceOfThatLevel) {
  BookDetail stock(0x1101, "600000");
  // The third selling level is price + 3 + base: 1018, 1014 and 1022 for minutes 1, 2 and 3, so
  // ascending order is 2, 1, 3. The buy levels are equal in all three and the day volumes rise
  // with the minutes, so a sort by either could not give that order.
  stock.Answer(20261218,
               {Snapshot(1, 100, 100, 1010, 5), Snapshot(2, 100, 200, 1010, 1), Snapshot(3, 100, 300, 1010, 9)});
  const int level3 = stock.table.FindColumnIndex(11085);
  ASSERT_GE(level3, 0);
  // The second argument is the direction, 1 for ascending.
  stock.table.OnFixedRowClick(CCellID(0, level3), 1);
  std::vector<int> minutes;
  for (const auto& snapshot : stock.table.Snapshots()) minutes.push_back(snapshot[0]);
  EXPECT_EQ(minutes, std::vector<int>({2, 1, 3}));
}

}  // namespace book_detail_tests
