// The Hong Kong quote tables: the form's derived levels, order ratio and
// volume texts, the text quote's K/M texts and lot size, the value and
// static tables' statistics request and fills, and the answers they refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "quotation/chart/ChartHelpers.h"
#include "quotation/foundation/stocks/HongKongData.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/panels/HKOrderQueue.h"
#include "quotation/panels/HKTables.h"
#include "quotation/panels/QuoteTables.h"
#include "quote_tables_support.h"

namespace hk_tables_tests {

using namespace tabletests;

constexpr uint16_t MainBoard = 0x2101;

// Prices are in thousandths, so 5050 reads as 5.050. The defaults are tied to the expected texts
// below: high 5100 over low 4800 gives the 6.25% amplitude, and 12000 shares give 200 a minute and
// 300 a trade with the default extra block. Changing one default moves several tests.
struct HKQuote {
  int32_t open = 4900, high = 5100, low = 4800, last = 5050;
  uint32_t volume = 12000;
  float turnover = 60000000.0f;
  int32_t bestBid = 5000, bestAsk = 5010;
  // The bids add up to 300 and the asks to 100, which gives the ratio of 50% and the difference of
  // 200 that the form test expects.
  uint32_t bids[5] = {100, 50, 50, 50, 50};
  uint32_t asks[5] = {20, 20, 20, 20, 20};
  // The ten order counts all differ, so a text built from the wrong side or the wrong level shows
  // a wrong number.
  uint16_t askOrders[5] = {1, 2, 3, 4, 5};
  uint16_t bidOrders[5] = {6, 7, 8, 9, 10};
  int32_t iep = 5040, iev = 1500, lot = 500;
};

// Fields that are not written here stay 0. The member types of HKQuote matter: order counts are
// 16-bit and lie 2 bytes apart, volumes are 32-bit and lie 4 bytes apart, so widening a member
// would write over its neighbour.
std::vector<uint8_t> RecordOf(const HKQuote& q) {
  std::vector<uint8_t> record(HKRecord::Size, 0);
  Put(record, HKRecord::Open, q.open);
  Put(record, HKRecord::High, q.high);
  Put(record, HKRecord::Low, q.low);
  Put(record, HKRecord::Last, q.last);
  Put(record, HKRecord::Volume, q.volume);
  Put(record, HKRecord::Turnover, q.turnover);
  Put(record, HKRecord::BestBid, q.bestBid);
  Put(record, HKRecord::BestAsk, q.bestAsk);
  for (int k = 0; k < 5; ++k) {
    Put(record, HKRecord::BidVolumes + 4 * k, q.bids[k]);
    Put(record, HKRecord::AskVolumes + 4 * k, q.asks[k]);
    Put(record, HKRecord::AskOrders + 2 * k, q.askOrders[k]);
    Put(record, HKRecord::BidOrders + 2 * k, q.bidOrders[k]);
  }
  Put(record, HKRecord::Iep, q.iep);
  Put(record, HKRecord::Iev, q.iev);
  Put(record, HKRecord::LotSize, q.lot);
  return record;
}

// The extra block: minutes traded, current volume, spreads, trades, P/E.
std::vector<uint8_t> ExtraOf(uint16_t minutes, uint32_t current, uint32_t trades) {
  std::vector<uint8_t> extra(HKExtra::Size, 0);
  Put(extra, HKExtra::Minutes, minutes);
  Put(extra, HKExtra::Current, current);
  // The type is spelled out here because a plain literal says nothing about the width of the
  // field.
  Put<int32_t>(extra, HKExtra::AskSpread, 10);
  Put<int32_t>(extra, HKExtra::BidSpread, 5);
  Put(extra, HKExtra::Trades, trades);
  // Kept in hundredths: 1234 is shown as 12.34.
  Put<int32_t>(extra, HKExtra::Earnings, 1234);
  return extra;
}

// One main-board instrument, previous close 5.000, a price unit of 1000.
struct HKFixture {
  // The market must be set up before the stock is looked up, which the member order below ensures.
  // The second code, 00099, is there for the tests that switch a table to another instrument.
  explicit HKFixture(const char* text = "00005")
      : market(MainBoard, {text, "00099"}, 1000), code(Code(MainBoard, text)) {
    stock = GetStockByCodeInfo(&code, 0);
    if (stock) stock->prevClose = 5000;
  }
  // The cast is not checked, so Table has to be the class that belongs to the kind. A null from
  // MakeQuoteTable passes through as an empty pointer, which the test of mode 2 relies on.
  template <typename Table>
  std::unique_ptr<Table> Make(QuoteTableKind kind, int mode = 0) {
    return std::unique_ptr<Table>(
        static_cast<Table*>(MakeQuoteTable(kind, mode, &framed.view, stock, RECT{0, 0, 200, 400})));
  }
  // Calls the table directly, without a window or a message in between, so its cells can be read
  // as soon as this returns.
  void Feed(CQVDrawObj& table, const std::vector<uint8_t>& bytes) {
    Notified answer(bytes);
    table.OnAnswerData(answer.get(), &framed.view);
  }
  // One entry under the real-time command 0x0201. The default extra block has 60 minutes and 40
  // trades: 12000 shares make 200 a minute and 300 a trade.
  std::vector<uint8_t> Answer(const HKQuote& q, const std::vector<uint8_t>& extra = ExtraOf(60, 300, 40)) {
    return RealTime(0x0201, code, {Entry(code, extra, RecordOf(q))});
  }
  std::vector<uint8_t> Statistics() {
    std::vector<uint8_t> bytes = AnswerHead(0x0609, code);
    // The head is only the start of the answer; the zero fill brings it to full length before
    // values are put at their offsets.
    bytes.resize(HKStatistics::Size, 0);
    // Sixteen 32-bit values laid 4 bytes apart from the minutes on, so their order is the layout.
    // The first two, 120 minutes and 24000 shares, give 200 a minute; prices and ratios are in
    // thousandths, so the last one, 32100, reads 32.100.
    const int32_t values[] = {120,  24000, 0,    5000, 60,   12345, 2500, 750,
                              4950, 4900,  4800, 5500, 4500, 6000,  4000, 32100};
    for (int i = 0; i < 16; ++i) Put(bytes, HKStatistics::Minutes + 4 * i, values[i]);
    Put(bytes, HKStatistics::Turnover, 6000000.0f);
    return bytes;
  }
  // Members are built in this order and destroyed in reverse. Tables keep to the view and the
  // stock they were made with, so a test declares its fixture first and its tables after it; they
  // are then gone before the view and the market.
  FramedView framed;
  SessionMarket market;
  CodeInfo code;
  StockUserInfo* stock = nullptr;
};

// The copy makes EXPECT_EQ compare characters. Prices lead with a mark against the previous close
// of 5.000: plus above it, minus below it, a space when equal.
std::string Cell(CDrawRTable& table, int row) { return std::string(table.CellText(0, row)); }

TEST(HKForm, LevelsComeFromTheBestPricesAndTheStepAtEach) {
  HKFixture fixture;
  auto form = fixture.Make<CDrawRHKForm>(QuoteTableKind::HKForm);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetFilledRows(), 34);
  EXPECT_STREQ(form->RowLines().GetAt(16)->text, "IEP");
  HKQuote q;
  fixture.Feed(*form, fixture.Answer(q));
  // the ask of 5.010 steps by 0.05, the bid of 5.000 by 0.025
  const char* asks[] = {"+5.210", "+5.160", "+5.110", "+5.060", "+5.010"};
  // The first bid equals the previous close and so has a space for its mark; the four below it
  // have a minus.
  const char* bids[] = {" 5.000", "-4.975", "-4.950", "-4.925", "-4.900"};
  // Asks run from the fifth level down to the best, so row 1 is 5.010 + 4 * 0.05 = 5.210 and row 5
  // the best ask itself. Bids run the other way, from the best in row 6 to 5.000 - 4 * 0.025 =
  // 4.900 in row 10.
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(Cell(*form, 1 + k), asks[k]) << "卖" << 5 - k;
    EXPECT_EQ(Cell(*form, 6 + k), bids[k]) << "买" << k + 1;
  }
  // The difference over the sum: (300 - 100) / (300 + 100) = 50%.
  EXPECT_EQ(Cell(*form, 0), "+50.00%") << "bids of 300 against asks of 100";
  EXPECT_EQ(Cell(*form, 17), "+200") << "委差";
  // The volume rows follow the same order as the price rows: the fifth ask comes first, then down
  // to the best, and the bids start with the best at row 23. The order count is padded to three
  // places.
  EXPECT_EQ(Cell(*form, 18), "+20(  5)") << "卖⑤ with its orders";
  EXPECT_EQ(Cell(*form, 23), "+100(  6)") << "买①";
  EXPECT_EQ(Cell(*form, 11), "+5.050");
  // 5.050 less the previous close of 5.000; over that close it makes the 1.00% of the next row.
  EXPECT_EQ(Cell(*form, 12), "+0.050");
  EXPECT_EQ(Cell(*form, 13), "+1.00%");
  EXPECT_EQ(Cell(*form, 15), "+300") << "现量";
  EXPECT_EQ(HKLotSize(fixture.code), 500) << "the record's lot size is kept";

  // equal sides: no order ratio; no best ask: no ask levels
  for (uint32_t& v : q.bids) v = 20;
  // Both changes travel in one answer. The bids now add up to 100 like the asks, and a zero
  // difference shows the empty text instead of 0%. A best ask of 0 means no price, so no steps are
  // counted up from it.
  q.bestAsk = 0;
  fixture.Feed(*form, fixture.Answer(q));
  EXPECT_EQ(Cell(*form, 0), std::string(GetEmptyValueText()));
  for (int k = 0; k < 5; ++k) EXPECT_EQ(Cell(*form, 1 + k), std::string(GetEmptyValueText())) << k;
}

TEST(HKForm, TheTotalVolumeTurnsToTenThousandsAndHundredMillions) {
  HKFixture fixture;
  auto form = fixture.Make<CDrawRHKForm>(QuoteTableKind::HKForm);
  // Both limits are exclusive: 10000 is still written out and 10001 becomes 1.00万, while 100000000
  // is still 10000.00万 and one share more turns to 1.00亿.
  const struct {
    uint32_t volume;
    const char* text;
  } cases[] = {{10000, "+10000"}, {10001, "+1.00万"}, {100000000, "+10000.00万"}, {100000001, "+1.00亿"}};
  for (const auto& c : cases) {
    HKQuote q;
    q.volume = c.volume;
    fixture.Feed(*form, fixture.Answer(q));
    EXPECT_EQ(Cell(*form, 14), c.text) << c.volume;
  }
}

TEST(HKTableQuote, KiloTextsLotSizeAndWarrantRows) {
  // This code is fed by no other test here. Lot sizes are stored under the code, so one left by
  // another test would spoil the check for 1 before any answer.
  HKFixture fixture("00006");
  auto quote = fixture.Make<CDrawRHKTableQuote>(QuoteTableKind::HKQuote, 1);
  ASSERT_NE(quote, nullptr);
  EXPECT_EQ(quote->GetFilledRows(), 18);
  EXPECT_EQ(Cell(*quote, 10), " 1") << "the lot size before any answer: none stored, none in a static file";
  // Here too the limits are exclusive, at 1000 and 1000000: 1000 stays as it is, 1001 is 1.00K,
  // and 1000000 is still 1000.00K.
  const struct {
    uint32_t volume;
    const char* text;
  } cases[] = {{1000, "+1000"}, {1001, "+1.00K"}, {1000000, "+1000.00K"}, {1000001, "+1.00M"}};
  for (const auto& c : cases) {
    HKQuote q;
    q.volume = c.volume;
    fixture.Feed(*quote, fixture.Answer(q));
    EXPECT_EQ(Cell(*quote, 7), c.text) << c.volume;
  }
  HKQuote q;
  // The same 0 is read in two ways: the cell shows the raw field, while the stored value is raised
  // to 1.
  q.lot = 0;
  fixture.Feed(*quote, fixture.Answer(q));
  EXPECT_EQ(Cell(*quote, 10), " 0") << "the record's lot size as it stands";
  EXPECT_EQ(HKLotSize(fixture.code), 1) << "a lot size of 0 is kept as 1";
  EXPECT_EQ(Cell(*quote, 3), " 5.000") << "the reference unmarked";
  EXPECT_EQ(Cell(*quote, 8), "+60.00M") << "the turnover";
  EXPECT_EQ(Cell(*quote, 13), "+12.34") << "P/E from the extra block";

  // a new instrument shows its stored lot size at once
  q.lot = 2000;
  // Leaves 2000 in the cell and under 00006, so the 400 checked below can only come from the value
  // stored for 00099.
  fixture.Feed(*quote, fixture.Answer(q));
  const CodeInfo otherCode = Code(MainBoard, "00099");
  StockUserInfo* other = GetStockByCodeInfo(&otherCode, 0);
  ASSERT_NE(other, nullptr);
  // Has to come before SetStocks: the cell is filled at the switch, and no answer follows that
  // could correct it.
  SetHKStaticValue(&otherCode, 400);
  quote->SetStocks(other, 1, &fixture.framed.view);
  EXPECT_EQ(Cell(*quote, 10), " 400");

  // Mode 0 has warrant captions in rows 13 and 14, where mode 1 shows the P/E in row 13.
  auto warrants = fixture.Make<CDrawRHKTableQuote>(QuoteTableKind::HKQuote, 0);
  EXPECT_STREQ(warrants->RowLines().GetAt(13)->text, " 溢价 %");
  EXPECT_STREQ(warrants->RowLines().GetAt(14)->text, "认股价");
  EXPECT_EQ(fixture.Make<CDrawRHKTableQuote>(QuoteTableKind::HKQuote, 2), nullptr) << "no mode 2";
}

TEST(HKTableQuote, AnswersOfOtherLayoutsOrOfAnEarlierDayFillNothing) {
  HKFixture fixture("00008");
  auto quote = fixture.Make<CDrawRHKTableQuote>(QuoteTableKind::HKQuote, 1);
  // the first entry of a stock of another market: its record is not read
  const CodeInfo shares = Code(0x1101, "600000");
  // The 112 bytes are more than a Hong Kong record needs, so length is no reason to refuse them,
  // and bytes of 7 instead of 0 would leave a visible text if they were read.
  std::vector<uint8_t> other = RealTime(0x0201, fixture.code, {Entry(shares, {}, std::vector<uint8_t>(112, 7))});
  fixture.Feed(*quote, other);
  EXPECT_EQ(Cell(*quote, 0), "");
  // a push of the instrument fills; a cut record does not
  std::vector<uint8_t> push = RealTime(0x0A01, fixture.code, {Entry(fixture.code, ExtraOf(1, 1, 1), RecordOf({}))});
  std::vector<uint8_t> cut(push.begin(), push.end() - 4);
  // The refused answers go first, while the cell is still empty. After the good push a refused
  // answer could not be told from one that fills the same text.
  fixture.Feed(*quote, cut);
  EXPECT_EQ(Cell(*quote, 0), "") << "a record shorter than 108 bytes";
  fixture.Feed(*quote, push);
  EXPECT_EQ(Cell(*quote, 0), "-4.900");
  // on a page of an earlier day pushes and real-time answers are refused
  auto history = fixture.Make<CDrawRHKTableQuote>(QuoteTableKind::HKQuote, 1);
  // The style is set before the first feed; the push that follows is the very one that filled the
  // other table.
  history->AddStyle(TableStyle::HistoryDay);
  fixture.Feed(*history, push);
  fixture.Feed(*history, fixture.Answer({}));
  EXPECT_EQ(Cell(*history, 0), "");
}

TEST(HKValue, StatisticsRequestAndTheRowsOfEachSource) {
  HKFixture fixture("00009");
  auto value = fixture.Make<CDrawRHKValue>(QuoteTableKind::HKValue, 0);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->GetFilledRows(), 21);
  EXPECT_STREQ(value->RowLines().GetAt(5)->text, "引申波幅(%)");
  EXPECT_STREQ(value->RowLines().GetAt(6)->text, "控股比率");
  EXPECT_STREQ(value->RowLines().GetAt(7)->text, "有效控股比率");
  const std::vector<uint8_t> request = QuoteTableRequest(value.get(), nullptr, 5);
  // A 20-byte head followed by the 8-byte code. The ASSERT also keeps the reads below within the
  // buffer.
  ASSERT_EQ(request.size(), 28u);
  // The command is stored low byte first.
  EXPECT_EQ(request[0] | request[1] << 8, 0x0609);
  EXPECT_EQ(memcmp(request.data() + 20, &fixture.code, sizeof(CodeInfo)), 0);

  fixture.Feed(*value, fixture.Answer({}));
  // (5100 - 4800) / 4800 = 6.25%.
  EXPECT_EQ(Cell(*value, 3), "+6.25") << "amplitude over the low";
  EXPECT_EQ(Cell(*value, 10), "+200") << "volume per minute";
  EXPECT_EQ(Cell(*value, 12), "+300") << "shares per trade";
  // The order of the three feeds is the point: the quote fills the amplitude, the statistics clear
  // it, and the quote at the end brings it back.
  fixture.Feed(*value, fixture.Statistics());
  EXPECT_EQ(Cell(*value, 3), "") << "the statistics leave the amplitude to the next quote";
  EXPECT_EQ(Cell(*value, 1), " HKD()");
  EXPECT_EQ(Cell(*value, 4), "+32.100") << "volatility";
  EXPECT_EQ(Cell(*value, 5), std::string(GetEmptyValueText())) << "no static record: no implied volatility";
  EXPECT_EQ(Cell(*value, 6), "+2.500");
  EXPECT_EQ(Cell(*value, 7), "+0.750");
  EXPECT_EQ(Cell(*value, 10), "+200") << "24000 shares in 120 minutes";
  EXPECT_EQ(Cell(*value, 14), "-4.950") << "10-day average against the reference";
  EXPECT_EQ(Cell(*value, 19), "+6.000");
  fixture.Feed(*value, fixture.Answer({}));
  EXPECT_EQ(Cell(*value, 3), "+6.25");
}

// The chart page asks for its own data after the right panel (a switch of
// its display does): the program's serial moves on, yet the answer of a
// table's own newest request is the table's; a stranger's answer is not,
// nor an own answer of an older request.
TEST(HKTables, TheAnswerOfTheirOwnRequestIsTakenThoughThePageAskedSince) {
  HKFixture fixture("00011");
  auto quote = fixture.Make<CDrawRHKTableQuote>(QuoteTableKind::HKQuote, 1);
  auto value = fixture.Make<CDrawRHKValue>(QuoteTableKind::HKValue, 1);
  ASSERT_NE(quote, nullptr);
  ASSERT_NE(value, nullptr);
  const int serial = AdvanceRequestSerial(1);
  // Building a request ties the table to this serial and to its own key; the answers below are
  // matched against both.
  ASSERT_FALSE(QuoteTableRequest(quote.get(), nullptr, serial).empty());
  ASSERT_FALSE(QuoteTableRequest(value.get(), nullptr, serial).empty());
  // Moves the program's serial past the one in both requests. Without this step a table that
  // compared with the program's current serial would pass as well.
  AdvanceRequestSerial(1);
  struct Table {
    const char* name;
    CDrawRTable* table;
    std::vector<uint8_t> answer;
    int row;
    const char* filled;
  } tables[] = {{"the text quote", quote.get(), fixture.Answer({}), 0, "-4.900"},
                {"the value table", value.get(), fixture.Statistics(), 4, "+32.100"}};
  for (Table& t : tables) {
    // The case that is taken stands last, since the first two expect an empty cell and a filled
    // one does not turn empty again.
    const struct {
      const char* what;
      uint32_t key;
      int serial;
      bool taken;
    } cases[] = {{"a stranger's", 0, serial, false},
                 {"an own older request's", t.table->GetRequestKey(), serial - 1, false},
                 {"its own newest request's", t.table->GetRequestKey(), serial, true}};
    for (const auto& c : cases) {
      // Each case patches a fresh copy: the key lies at bytes 4 to 7 and the serial in byte 2.
      // Only the low eight bits of the serial travel, and serial - 1 still differs from serial
      // when they wrap from 0 to 255.
      std::vector<uint8_t> bytes = t.answer;
      Put<uint32_t>(bytes, 4, c.key);
      bytes[2] = static_cast<uint8_t>(c.serial);
      fixture.Feed(*t.table, bytes);
      EXPECT_EQ(Cell(*t.table, t.row), c.taken ? t.filled : "") << t.name << ", " << c.what;
    }
  }
}

TEST(HKTableStatic, StatisticsAndQuoteRows) {
  HKFixture fixture("00010");
  auto table = fixture.Make<CDrawRHKTableStatic>(QuoteTableKind::HKStatic, 1);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetFilledRows(), 10);
  EXPECT_EQ(table->GetGroups(), 2);
  EXPECT_EQ(QuoteTableRequest(table.get(), nullptr, 1).size(), 28u);
  fixture.Feed(*table, fixture.Statistics());
  // Zero trades would mean a division by zero; counted as one, they give 12000 / 1 = 12000 shares
  // a trade. The statistics rows checked below were filled before this quote and must outlast it.
  fixture.Feed(*table, fixture.Answer({}, ExtraOf(60, 0, 0)));
  EXPECT_EQ(Cell(*table, 0), "+6.250");
  EXPECT_EQ(Cell(*table, 4), "+12000") << "no trades count as one";
  EXPECT_EQ(Cell(*table, 1), "+32.100");
  EXPECT_EQ(Cell(*table, 5), "-4.900") << "20-day average";
  EXPECT_EQ(Cell(*table, 2), "+5.500") << "month high";
  EXPECT_EQ(Cell(*table, 8), "-4.000") << "52-week low";
}

TEST(HKTableOrder, LevelTextsOfTheCellsAndOfTheDrawing) {
  // The cell pads the orders to three digits and cuts larger counts to whole units, so 1200 is
  // 01K, while the drawing keeps two decimals, 1.20K. With no volume or no orders the cell is
  // empty, yet the drawing still writes both numbers.
  const struct {
    uint32_t volume, orders;
    const char *cell, *volumeText, *countText;
  } cases[] = {
      {1500, 12, " 1.50K (012)", " 1.50K", "12 "},
      {2500000, 1200, " 2.50M (01K)", " 2.50M", "1.20K "},
      {999, 5, " 999 (005)", " 999", "5 "},
      {800, 1000000, " 800 (01M)", " 800", "1.00M "},
      {0, 3, "", " 0", "3 "},
      {10, 0, "", " 10", "0 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(HKLevelText(c.volume, c.orders)), c.cell) << c.volume << "/" << c.orders;
    EXPECT_EQ(std::string(HKLevelVolumeText(c.volume)), c.volumeText) << c.volume;
    EXPECT_EQ(std::string(HKLevelCountText(c.orders)), c.countText) << c.orders;
  }
}

TEST(HKTableOrder, TakesTheRecordForItsCellsAndBarAndAsksForNothing) {
  HKFixture fixture("00011");
  auto order = fixture.Make<CDrawRHKTableOrder>(QuoteTableKind::HKOrder);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->GetFilledRows(), 22);
  EXPECT_EQ(order->GetGroups(), 2);
  EXPECT_TRUE(QuoteTableRequest(order.get(), nullptr, 1).empty()) << "no request of its own";
  EXPECT_EQ(Cell(*order, 1), "买入价") << "captions from the instrument on";
  EXPECT_EQ(Cell(*order, 12), "股数(盘数)");
  // With no shares on either side there is no quotient to take, so the share falls back to the
  // middle.
  EXPECT_DOUBLE_EQ(order->BidShare(), 0.5) << "no volumes: half";

  HKQuote q;
  q.bids[0] = 1500;
  q.bidOrders[0] = 12;
  // 1500 + 4 * 375 = 3000 bids against 5 * 200 = 1000 asks, so the bid share is 3000 / 4000 =
  // 0.75.
  for (int k = 1; k < 5; ++k) q.bids[k] = 375;  // 3000 bids
  for (uint32_t& v : q.asks) v = 200;           // 1000 asks
  fixture.Feed(*order, fixture.Answer(q));
  EXPECT_DOUBLE_EQ(order->BidShare(), 0.75);
  EXPECT_EQ(Cell(*order, 2), " 5.000") << "the best bid against the previous close";
  EXPECT_EQ(std::string(order->BidPriceText()), " 5.000 ");
  EXPECT_EQ(Cell(*order, 11), "+5.010");
  EXPECT_EQ(Cell(*order, 4), " 1.50K (012)");
  EXPECT_EQ(Cell(*order, 13), " 200 (001)") << "the first ask level";

  // the bar: three quarters in the buy colour, the rest in the sell colour
  order->SetRect(RECT{0, 0, 200, 300}, &fixture.framed.view);
  RECT bar{};
  ASSERT_TRUE(order->GetCellRect(0, 10, bar));
  HDC screen = ::GetDC(nullptr);
  CDC target;
  // The bitmap below is made compatible with the screen and not with this new memory DC, which
  // starts with a one-colour bitmap: a surface made from it would be monochrome, and the buy and
  // sell colours could not be told apart.
  target.CreateCompatibleDC(CDC::FromHandle(screen));
  CBitmap surface;
  surface.CreateCompatibleBitmap(CDC::FromHandle(screen), 200, 300);
  ::ReleaseDC(nullptr, screen);
  CBitmap* old = target.SelectObject(&surface);
  // A colour the table is not expected to use, so a pixel that still has it was not painted.
  target.FillSolidRect(0, 0, 200, 300, RGB(1, 2, 3));
  order->Draw(&target, RECT{0, 0, 200, 300});
  const int y = (bar.top + bar.bottom) / 2;
  // The split is at 0.75 * 200 = 150; the samples lie ten pixels to either side of it.
  const COLORREF buy = target.GetPixel(140, y), sell = target.GetPixel(160, y);
  EXPECT_NE(buy, RGB(1, 2, 3)) << "the bar is drawn";
  EXPECT_NE(buy, sell) << "the split lies at three quarters of 200";
  EXPECT_EQ(target.GetPixel(10, y), buy);
  EXPECT_EQ(target.GetPixel(195, y), sell);

  // a new instrument starts from an empty record: half and half
  const CodeInfo otherCode = Code(MainBoard, "00099");
  order->SetStocks(GetStockByCodeInfo(&otherCode, 0), 1, &fixture.framed.view);
  EXPECT_DOUBLE_EQ(order->BidShare(), 0.5);
  // Wipes the first bar so that the samples below come from the second drawing. The split is now
  // at 100, and x = 110, which lay in the buy part before, has to show the sell colour.
  target.FillSolidRect(0, 0, 200, 300, RGB(1, 2, 3));
  order->Draw(&target, RECT{0, 0, 200, 300});
  EXPECT_EQ(target.GetPixel(90, y), buy);
  EXPECT_EQ(target.GetPixel(110, y), sell);
  // A bitmap cannot be deleted while it is selected into a DC, and surface is destroyed before
  // target, so the old one goes back first.
  target.SelectObject(old);
}

}  // namespace hk_tables_tests

// ---- pictures: with QUOTE_TABLE_PICTURES naming a folder, the Hong Kong
// tables are painted into a window and saved there as hk-tables.png.

#include "platform/user_test.h"

namespace hk_tables_tests {

TEST(HKTablesPicture, ThePicturesOfTheTables) {
  const char* folder = std::getenv("QUOTE_TABLE_PICTURES");
  // GTEST_SKIP returns from the test, so nothing below runs with a null folder.
  if (!folder) GTEST_SKIP() << "QUOTE_TABLE_PICTURES names no folder";
  HKFixture fixture("00012");
  SetFixedText(fixture.stock->name, 16, "汇丰控股");
  auto form = fixture.Make<CDrawRHKForm>(QuoteTableKind::HKForm);
  auto quote = fixture.Make<CDrawRHKTableQuote>(QuoteTableKind::HKQuote, 1);
  auto order = fixture.Make<CDrawRHKTableOrder>(QuoteTableKind::HKOrder);
  // The three rectangles stand side by side with gaps of 10 pixels and fit the window of 770 by
  // 480 made below.
  form->SetRect(RECT{0, 0, 240, 480}, &fixture.framed.view);
  quote->SetRect(RECT{250, 0, 490, 400}, &fixture.framed.view);
  order->SetRect(RECT{500, 0, 760, 300}, &fixture.framed.view);
  HKQuote q;
  q.bids[0] = 1500;
  q.bidOrders[0] = 12;
  // A braced list in a range for needs one element type, hence the casts to the common base.
  for (CQVDrawObj* table : {static_cast<CQVDrawObj*>(form.get()), static_cast<CQVDrawObj*>(quote.get()),
                            static_cast<CQVDrawObj*>(order.get())})
    fixture.Feed(*table, fixture.Answer(q));
  HWND window =
      CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 770, 480, nullptr, nullptr, nullptr, nullptr);
  platform::test::Pump();
  HDC dc = GetDC(window);
  CDC painter;
  painter.Attach(dc);
  RECT all{0, 0, 770, 480};
  CBrush black(RGB(0, 0, 0));
  painter.FillRect(&all, &black);
  for (CQVDrawObj* table : {static_cast<CQVDrawObj*>(form.get()), static_cast<CQVDrawObj*>(quote.get()),
                            static_cast<CQVDrawObj*>(order.get())})
    table->Draw(&painter, all);
  // The DC came from GetDC and has to go back through ReleaseDC; left attached, the CDC destructor
  // would delete it.
  painter.Detach();
  ReleaseDC(window, dc);
  // EXPECT rather than ASSERT, so a failed save still reaches DestroyWindow.
  EXPECT_TRUE(platform::test::SaveWindowPNG(window, (std::string(folder) + "/hk-tables.png").c_str()));
  DestroyWindow(window);
}

}  // namespace hk_tables_tests
