// The daily trade detail table: its bar request, the merge of the answers
// (a later bar of a date unless provisional, bars without prices dropped),
// the 5-bar averages, the date texts by period and the paging that asks
// for more.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/idtable.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/grid/QuoteRequests.h"
#include "quotation/panels/GridTechDetail.h"
#include "quote_tables_support.h"
#include "support.h"

namespace day_detail_tests {

using namespace tabletests;

// Prices are in hundredths, so 1005 shows as 10.05. The date is yyyymmdd for a daily bar and a
// packed date and time for a minute bar.
struct Bar {
  int32_t date, open, high, low, close;
  uint32_t volume;
};

// A table opened on 600000 in the given period. The period travels in the kind byte of the open
// record, so it has to be written before SetStock reads the record. The table is declared last and
// therefore destroyed before its parent window.
struct DayDetail {
  explicit DayDetail(int period = 6) : market(0x1101, {"600000"}, 100), code(Code(0x1101, "600000")) {
    if (StockUserInfo* stock = GetStockByCodeInfo(&code, 0)) stock->prevClose = 1000;
    table.Create(CRect(0, 0, 400, 300), &host, 1, WS_CHILD | WS_VISIBLE);
    std::vector<BYTE> record(kDisplayRequestSize, 0);
    record[kSettingKindOffset] = static_cast<BYTE>(period);
    std::memcpy(record.data() + kSettingCodeOffset, &code, sizeof code);
    table.SetStock(record.data());
    GridTableInit setup;
    setup.rows = 1;
    table.InitTable(setup);
  }
  // An answer of 32-byte bars (0x0402) for the table, of the serial (the
  // program's current one when negative).
  void Answer(const std::vector<Bar>& bars, int serial = -1) {
    // The head carries the table's own id besides the instrument, which addresses the answer to
    // this table.
    std::vector<uint8_t> bytes = AnswerHead(0x0402, code, platform::IdOf(&table));
    bytes[2] = serial < 0 ? GetQuoteRequests().AdvanceRequestSerial(0) : static_cast<BYTE>(serial);
    Put<int32_t>(bytes, 16, static_cast<int32_t>(bars.size()));
    // The count stands at offset 16 and the bars follow from 20, so two bars make 20 + 64 = 84
    // bytes. The length is set exactly before the fields are written; bytes 20 to 23 and 28 to 31
    // of a bar are not filled in here.
    bytes.resize(20 + 32 * bars.size(), 0);
    for (size_t i = 0; i < bars.size(); ++i) {
      const size_t at = 20 + 32 * i;
      Put(bytes, at, bars[i].date);
      Put(bytes, at + 4, bars[i].open);
      Put(bytes, at + 8, bars[i].high);
      Put(bytes, at + 12, bars[i].low);
      Put(bytes, at + 16, bars[i].close);
      Put(bytes, at + 24, bars[i].volume);
    }
    table.OnCommNotify(4, bytes.data(), bytes.size());
  }
  PanelsProgramFolder folder;
  HostWindow host;
  SessionMarket market;
  CodeInfo code;
  CGridTechDetail table;
};

TEST(DayDetail, AsksForAScreenfulOfBarsInItsPeriodAndThenBehindThem) {
  DayDetail detail(6);
  EXPECT_EQ(detail.table.GetPeriod(), 6);
  EXPECT_TRUE(detail.table.WantsMore());
  // The packet is a 20-byte head and a payload of 3 * 8 = 24 bytes, 44 in all. The payload holds
  // the period's multiplier at 20, the start at 24, the number of bars wanted at 28, the period's
  // data type at 30 and the instrument at 32.
  RequestPacket packet = detail.table.MakeAskData(0x41, nullptr, nullptr);
  ASSERT_EQ(packet.size(), 44u);
  EXPECT_EQ(packet[0] | packet[1] << 8, 0x0402);
  EXPECT_EQ(packet[16], 3) << "payload in 8-byte units";
  PeriodInfo info;
  GetPeriodInfo(6, info);
  uint16_t multiplier = 0, type = 0, wanted = 0;
  int32_t start = -1;
  std::memcpy(&multiplier, packet.data() + 20, 2);
  std::memcpy(&start, packet.data() + 24, 4);
  std::memcpy(&wanted, packet.data() + 28, 2);
  std::memcpy(&type, packet.data() + 30, 2);
  EXPECT_EQ(multiplier, info.multiplier);
  EXPECT_EQ(type, info.dataType);
  EXPECT_EQ(start, 0);
  EXPECT_GE(wanted, 24);
  EXPECT_EQ(std::memcmp(packet.data() + 32, &detail.code, 8), 0);

  // Taking the answer clears the wish for more and moves the start by the number of bars received,
  // here from 0 to 2.
  detail.Answer({{20261214, 1000, 1010, 990, 1005, 100}, {20261215, 1005, 1020, 1000, 1015, 200}});
  EXPECT_FALSE(detail.table.WantsMore());
  EXPECT_EQ(detail.table.GetStartPosition(), 2) << "the next request continues behind the bars received";
  packet = detail.table.MakeAskData(0x42, nullptr, nullptr);
  std::memcpy(&start, packet.data() + 24, 4);
  EXPECT_EQ(start, 2);
}

// Another page or pane that asks while the table's answer is under way
// moves the program's serial on: the table still takes the answer of the
// request it sent last, but not that of one it asked again after.
TEST(DayDetail, TakesTheAnswerOfItsLastRequestThoughTheSerialMovedOn) {
  const struct {
    const char* what;
    int asks;      // the table's requests, each with the next serial
    int answered;  // the request answered, 1 the first
    bool taken;
  } cases[] = {
      {"its last request", 1, 1, true}, {"its last of two", 2, 2, true}, {"its first, asked again since", 2, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DayDetail detail;
    std::vector<BYTE> serials;
    for (int i = 0; i < c.asks; ++i) {
      // In the last case the table asks with serials n + 1 and n + 2 and the other requester moves
      // on to n + 3. An answer with n + 1 is then refused, while n + 2 would be taken although it
      // is no longer the current serial.
      serials.push_back(GetQuoteRequests().AdvanceRequestSerial(1));
      detail.table.MakeAskData(serials.back(), nullptr, nullptr);
    }
    GetQuoteRequests().AdvanceRequestSerial(1);  // another requester asks
    detail.Answer({{20261214, 1000, 1010, 990, 1005, 100}}, serials[c.answered - 1]);
    EXPECT_EQ(detail.table.ShownBars().size(), c.taken ? 1u : 0u);
    // A refused answer leaves the request open, so the table still wants its bars.
    EXPECT_EQ(detail.table.WantsMore(), !c.taken);
  }
}

TEST(DayDetail, ALaterBarOfADateReplacesTheEarlierAndBarsWithoutPricesGo) {
  DayDetail detail;
  detail.Answer({{20261213, 1000, 0, 990, 1005, 100},
                 {20261214, 1000, 1010, 990, 1005, 100},
                 {20261215, 1005, 1020, 1000, 1015, 200}});
  EXPECT_EQ(detail.table.ShownBars().size(), 2u) << "not even the first answer shows a bar without a high";
  // The bar of the 15th replaces the one already held, the 16th has no opening price and is
  // dropped, and the 17th is added. The 14th, 15th and 17th remain.
  detail.Answer({{20261215, 1005, 1030, 1000, 1025, 300},
                 {20261216, 0, 1020, 1000, 1015, 200},
                 {20261217, 1025, 1040, 1020, 1030, 400}});
  const auto& bars = detail.table.ShownBars();
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[1].day.date, 20261215);
  EXPECT_EQ(bars[1].day.close, 1025) << "the later bar of the day";
  EXPECT_EQ(bars[2].day.date, 20261217);
  EXPECT_EQ(detail.table.GetRowCount(), 4) << "the heading and a row a bar";
}

TEST(DayDetail, TheFifthBarAveragesTheLastFiveAndTheEarlierTheirOwn) {
  DayDetail detail;
  std::vector<Bar> bars;
  // Closes run 1000 to 1040 and volumes 100 to 500, on the dates 20261210 to 20261214.
  for (int i = 0; i < 5; ++i)
    bars.push_back({20261210 + i, 1000, 1100, 900, 1000 + 10 * i, static_cast<uint32_t>(100 * (i + 1))});
  detail.Answer(bars);
  const auto& shown = detail.table.ShownBars();
  ASSERT_EQ(shown.size(), 5u);
  // The fourth bar has fewer than five bars to average, so it keeps its own close and volume. The
  // fifth averages 5100 / 5 = 1020 and 1500 / 5 = 300.
  EXPECT_EQ(shown[3].averageClose, 1030) << "its own close";
  EXPECT_EQ(shown[3].averageVolume, 400);
  EXPECT_EQ(shown[4].averageClose, (1000 + 1010 + 1020 + 1030 + 1040) / 5);
  EXPECT_EQ(shown[4].averageVolume, 300);
  EXPECT_EQ(std::string(detail.table.CellTextOf(4, DayDetailColumn::AverageClose)), "+10.20");
  EXPECT_EQ(std::string(detail.table.CellTextOf(4, DayDetailColumn::Time)), "2026/12/14");
  // The change is 1040 - 1000, and 1000 is both the bar's opening price and the stock's previous
  // close. Measured from the bar before, which closed at 1030, it would be 0.10.
  EXPECT_EQ(std::string(detail.table.CellTextOf(4, DayDetailColumn::Change)), "+0.40");
  EXPECT_EQ(std::string(detail.table.CellTextOf(4, DayDetailColumn::Volume)), "+500");
}

TEST(DayDetail, AMinuteBarShowsItsTimeOfDay) {
  DayDetail detail(2);
  // The digits split into 5, 12, 25, 10 and 30: the year 2015 as a single 5, then month, day, hour
  // and minute.
  detail.Answer({{512251030, 1000, 1010, 990, 1005, 100}});
  ASSERT_EQ(detail.table.ShownBars().size(), 1u);
  EXPECT_EQ(std::string(detail.table.CellTextOf(0, DayDetailColumn::Time)), "2015/12/25 10:30");
}

TEST(DayDetail, HomeWantsMoreAndPageDownOnTheLastPageStays) {
  DayDetail detail;
  detail.Answer({{20261214, 1000, 1010, 990, 1005, 100}});
  ASSERT_FALSE(detail.table.WantsMore());
  const int page = detail.table.GetCurrentPage();
  // One bar fits on one page, so the table is already on its last page and Page Down must neither
  // turn it nor ask the server.
  detail.table.OnPageKey(VK_NEXT);
  EXPECT_EQ(detail.table.GetCurrentPage(), page);
  EXPECT_FALSE(detail.table.WantsMore());
  // Home raises the wish for more again, although the earlier answer had settled it.
  detail.table.OnPageKey(VK_HOME);
  EXPECT_TRUE(detail.table.WantsMore());
}

}  // namespace day_detail_tests
