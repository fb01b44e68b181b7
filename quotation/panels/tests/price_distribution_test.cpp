// The price distribution table: the rows its ticks and real-time records
// make, their shares and sides, its request, the answers it refuses, the
// sort by a heading and the rows it shows.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/user_test.h"
#include "quotation/grid/QuoteRequests.h"
#include "quotation/panels/PriceDistribution.h"
#include "quote_tables_support.h"
#include "support.h"

namespace {

using namespace tabletests;

std::vector<BYTE> OpenRecordOf(const CodeInfo& code) {
  std::vector<BYTE> record(kDisplayRequestSize, 0);
  std::memcpy(record.data() + kSettingCodeOffset, &code, sizeof code);
  return record;
}

class PriceDistribution : public ::testing::Test {
 protected:
  PriceDistribution() : market(0x6101, {"AU100"}, 100) {
    GetStockByCodeInfo(&code, 0)->prevClose = 10;
    table.Create(CRect(0, 0, 300, 300), &host, 1, WS_CHILD | WS_VISIBLE);
    GridTableInit setup;
    setup.rows = 1;
    setup.columns = 5;
    table.InitTable(setup);
    const std::vector<BYTE> record = OpenRecordOf(code);
    table.SetStock(record.data());
  }
  // An answer with the table's key and the quote tables' current serial.
  std::vector<uint8_t> Own(std::vector<uint8_t> bytes) {
    const uint32_t key = platform::IdOf(&table);
    std::memcpy(bytes.data() + 4, &key, 4);
    bytes[2] = GetQuoteRequests().AdvanceRequestSerial(0);
    return bytes;
  }
  void Give(const std::vector<uint8_t>& bytes) { table.OnCommNotify(4, bytes.data(), bytes.size()); }

  PanelsProgramFolder folder;
  HostWindow host;
  SessionMarket market;
  CodeInfo code = Code(0x6101, "AU100");
  CGridSpread table;
};

TEST_F(PriceDistribution, TicksMakeOneRowAPriceSplitByTheSideTheyTradedAt) {
  Give(Own(TickList(0x0601, code, {Tick(0, 10, 100, 10, 11), Tick(1, 11, 100, 10, 11), Tick(2, 11, 250, 10, 11)})));
  ASSERT_EQ(table.Rows().size(), 2u);
  EXPECT_EQ(table.Rows()[0].price, 11);
  EXPECT_EQ(table.Rows()[0].volume, 150);
  EXPECT_EQ(table.Rows()[0].outer, 150);
  EXPECT_EQ(table.Rows()[1].volume, 100);
  EXPECT_EQ(table.Rows()[1].inner, 100);
  EXPECT_EQ(std::string(table.RowText(0, SpreadColumn::Share)), " 60.00  ");
  EXPECT_EQ(std::string(table.RowText(1, SpreadColumn::Share)), " 40.00  ");
  EXPECT_EQ(std::string(table.RowText(0, SpreadColumn::Price)), "+0.11");
  // the grid shows them: the heading row, then a row a price
  EXPECT_EQ(table.GetRowCount(), 3);
  EXPECT_EQ(std::string(table.GetItemText(1, 1)), " 150") << table.GetItemText(1, 0);

  // a tick of price 0 is ignored; after the day's last minute a new price
  // with the same volume makes a row of volume 0
  Give(Own(TickPush(code, {Tick(5, 0, 400, 10, 11), Tick(240, 12, 250, 11, 12)})));
  ASSERT_EQ(table.Rows().size(), 3u);
  EXPECT_EQ(table.Rows()[0].price, 12);
  EXPECT_EQ(table.Rows()[0].volume, 0);
  // midway between bid and ask: a tick halves its increment
  Give(Own(TickPush(code, {Tick(241, 12, 255, 11, 13)})));
  EXPECT_EQ(table.Rows()[0].inner, 2);
  EXPECT_EQ(table.Rows()[0].outer, 2);
}

TEST_F(PriceDistribution, ARealTimeRecordSplitsWithTheRestToTheOuterSide) {
  Give(Own(TickList(0x0601, code, {Tick(0, 10, 100, 10, 11)})));
  std::vector<uint8_t> record(112, 0);
  Put(record, 12, int32_t(12));
  Put(record, 16, uint32_t(105));
  Put(record, 24, int32_t(11));
  Put(record, 64, int32_t(13));
  Give(RealTime(0x0A01, code, {Entry(code, {}, record)}));
  ASSERT_EQ(table.Rows().size(), 2u);
  EXPECT_EQ(table.Rows()[0].inner, 2);
  EXPECT_EQ(table.Rows()[0].outer, 3);
  // no new volume at a price without a row: no row
  Put(record, 12, int32_t(14));
  Give(RealTime(0x0A01, code, {Entry(code, {}, record)}));
  EXPECT_EQ(table.Rows().size(), 2u);
}

TEST_F(PriceDistribution, ItAsksForTheDaysTicksAndRefusesOthersAnswers) {
  std::vector<RequestPacket> extras;
  const RequestPacket request = table.MakeAskData(7, nullptr, &extras);
  ASSERT_EQ(request.size(), 28u);
  EXPECT_EQ(request[0], 0x01);
  EXPECT_EQ(request[1], 0x06);
  EXPECT_EQ(request[2], 7);
  EXPECT_TRUE(extras.empty()) << "the tick push only for the Hong Kong class";
  // an answer of another requester, or stale, changes nothing
  Give(TickList(0x0601, code, {Tick(0, 10, 100, 10, 11)}));
  EXPECT_TRUE(table.Rows().empty());
  std::vector<uint8_t> stale = Own(TickList(0x0601, code, {Tick(0, 10, 100, 10, 11)}));
  stale[2] = static_cast<uint8_t>(stale[2] + 1);
  Give(stale);
  EXPECT_TRUE(table.Rows().empty());
}

// A page that asks while the table's answer is under way moves the serial
// on: the answer of the table's last request still fills it, that of a
// request it asked again after does not.
TEST_F(PriceDistribution, TheAnswerOfItsLastRequestFillsItThoughTheSerialMovedOn) {
  const BYTE first = GetQuoteRequests().AdvanceRequestSerial(1);
  table.MakeAskData(first, nullptr, nullptr);
  const BYTE last = GetQuoteRequests().AdvanceRequestSerial(1);
  table.MakeAskData(last, nullptr, nullptr);
  GetQuoteRequests().AdvanceRequestSerial(1);  // another requester asks
  for (const BYTE serial : {first, last}) {
    std::vector<uint8_t> answer = Own(TickList(0x0601, code, {Tick(0, 10, 100, 10, 11)}));
    answer[2] = serial;
    Give(answer);
    EXPECT_EQ(table.Rows().size(), serial == last ? 1u : 0u) << int(serial);
  }
}

TEST_F(PriceDistribution, AForeignExchangeInstrumentNeverFillsIt) {
  SessionMarket forex(0x8101, {"USDJPY"}, 100);
  const CodeInfo pair = Code(0x8101, "USDJPY");
  CGridSpread other;
  other.Create(CRect(0, 0, 300, 300), &host, 2, WS_CHILD | WS_VISIBLE);
  const std::vector<BYTE> record = OpenRecordOf(pair);
  other.SetStock(record.data());
  std::vector<uint8_t> answer = TickList(0x0601, pair, {Tick(0, 10, 100, 10, 11)});
  const uint32_t key = platform::IdOf(&other);
  std::memcpy(answer.data() + 4, &key, 4);
  answer[2] = GetQuoteRequests().AdvanceRequestSerial(0);
  other.OnCommNotify(4, answer.data(), answer.size());
  EXPECT_TRUE(other.Rows().empty());
}

TEST_F(PriceDistribution, AHeadingSortsTheRows) {
  Give(Own(TickList(0x0601, code, {Tick(0, 10, 100, 10, 11), Tick(1, 11, 130, 10, 11), Tick(2, 12, 330, 10, 12)})));
  ASSERT_EQ(table.Rows().size(), 3u);
  table.SetLocalSort(SpreadColumn::Volume, 1);
  table.SortRecords(SpreadColumn::Volume);
  std::vector<int32_t> volumes;
  for (const SpreadRow& row : table.Rows()) volumes.push_back(row.volume);
  const std::vector<int32_t> ascending = {30, 100, 200}, descending = {200, 100, 30};
  EXPECT_EQ(volumes, table.IsSortAscending() ? ascending : descending);
  // the grid's rows follow
  EXPECT_EQ(std::string(table.GetItemText(1, 1)), table.IsSortAscending() ? " 30" : " 200");
  if (const char* folder = std::getenv("QUOTE_TABLE_PICTURES"))
    platform::test::SaveWindowPNG(host.GetSafeHwnd(), (std::string(folder) + "/price-distribution.png").c_str());
}

}  // namespace
