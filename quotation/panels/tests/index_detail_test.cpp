// The major index detail table: the minutes it keeps of the day's answer
// (every fifth for the five-minute detail), the pushes it adds, the texts
// of its rows and its request.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/idtable.h"
#include "quotation/grid/QuoteRequests.h"
#include "quotation/panels/GridMajorIndexDetail.h"
#include "quote_tables_support.h"
#include "support.h"

namespace index_detail_tests {

using namespace tabletests;

// A detail table in a host window, set up for one index and fed through OnCommNotify. The kind
// picks the detail: 102 keeps every minute, 103 every fifth. Values are in hundredths, so the
// previous close of 300000 is 3000.00.
struct IndexDetail {
  explicit IndexDetail(int32_t kind) : market(0x1100, {"000001"}, 100), code(Code(0x1100, "000001")) {
    if (StockUserInfo* stock = GetStockByCodeInfo(&code, 0)) stock->prevClose = 300000;
    table.Create(CRect(0, 0, 400, 300), &host, 1, WS_CHILD | WS_VISIBLE);
    // A display request that is zero but for the kind in its first four bytes and the code at its
    // own offset; SetStock takes both from there.
    std::vector<BYTE> record(kDisplayRequestSize, 0);
    std::memcpy(record.data(), &kind, 4);
    std::memcpy(record.data() + kSettingCodeOffset, &code, sizeof code);
    table.SetStock(record.data());
    GridTableInit setup;
    setup.rows = 1;
    table.InitTable(setup);
  }
  // The day's minutes (0x0605): value, total volume and amount a minute.
  void Answer(int count, bool zeroValueAt3 = false) {
    std::vector<uint8_t> bytes = AnswerHead(0x0605, code, platform::IdOf(&table));
    // Advancing by 0 reads the current serial without moving it, so the answer carries the serial
    // of the present request.
    bytes[2] = GetQuoteRequests().AdvanceRequestSerial(0);
    Put<int16_t>(bytes, 16, static_cast<int16_t>(count));
    bytes.resize(20 + 16 * static_cast<size_t>(count), 0);
    // Volume and amount are running totals. Minute 2, for example, has the value 300200, a total
    // of 3000 shares and an amount of 15000.
    for (int i = 0; i < count; ++i) {
      const size_t at = 20 + 16 * static_cast<size_t>(i);
      Put<int32_t>(bytes, at, zeroValueAt3 && i == 3 ? 0 : 300000 + 100 * i);
      Put<uint32_t>(bytes, at + 4, 1000u * static_cast<uint32_t>(i + 1));
      Put<float>(bytes, at + 8, 5000.0f * static_cast<float>(i + 1));
      Put<int16_t>(bytes, at + 12, static_cast<int16_t>(400 + i));
      Put<int16_t>(bytes, at + 14, static_cast<int16_t>(300 - i));
    }
    table.OnCommNotify(4, bytes.data(), bytes.size());
  }
  // The volume is again the day's total, not the minute's. The minute itself travels in the extra
  // block, not in the record.
  void Push(int16_t minute, int32_t value, uint32_t volume, float amount) {
    std::vector<uint8_t> record(80, 0);
    Put(record, 12, value);
    Put(record, 16, volume);
    Put(record, 20, amount);
    Put<int16_t>(record, 24, 410);
    Put<int16_t>(record, 26, 290);
    std::vector<uint8_t> extra(24, 0);
    Put(extra, 0, minute);
    const std::vector<uint8_t> push = RealTime(0x0A01, code, {Entry(code, extra, record)});
    table.OnCommNotify(4, push.data(), push.size());
  }
  std::vector<int> Times() const {
    std::vector<int> times;
    for (const IndexMinuteRecord& minute : table.Minutes()) times.push_back(minute.time);
    return times;
  }
  // The table is declared last and so destroyed first, while its host window and the market still
  // exist.
  PanelsProgramFolder folder;
  HostWindow host;
  SessionMarket market;
  CodeInfo code;
  CGridMajorIndexDetail table;
};

TEST(IndexDetail, TheFiveMinuteDetailKeepsEveryFifthMinuteAndTheLast) {
  IndexDetail five(103);
  // Minutes 0 to 11 arrive: 0, 5 and 10 are the fifths, and 11 is kept as the last. Minute 5 has a
  // total of 6000 and minute 0 one of 1000, so its own volume covers all five minutes, 5000.
  five.Answer(12);
  EXPECT_EQ(five.Times(), std::vector<int>({0, 5, 10, 11}));
  EXPECT_EQ(five.table.Minutes()[1].minuteVolume, 6000u - 1000u) << "since the minute kept before";

  IndexDetail one(102);
  one.Answer(12);
  EXPECT_EQ(one.table.Minutes().size(), 12u);
  EXPECT_EQ(one.table.GetRowCount(), 13) << "the heading and a row a minute";
  EXPECT_EQ(one.table.GetIndexName(), one.table.GetStock()->GetName()) << "not a major index: its own name";
}

TEST(IndexDetail, APushWithNewVolumeAddsItsMinuteOnce) {
  IndexDetail one(102);
  one.Answer(3);
  // The last minute of the answer ends at a total of 3000, so this push brings no new volume and
  // is dropped although its minute is new. The next one adds 3500 - 3000 = 500.
  one.Push(3, 300500, 3000, 16000.0f);
  EXPECT_EQ(one.table.Minutes().size(), 3u) << "the same total volume as the last minute";
  one.Push(3, 300500, 3500, 16000.0f);
  ASSERT_EQ(one.table.Minutes().size(), 4u);
  EXPECT_EQ(one.table.Minutes()[3].minuteVolume, 500u);
  EXPECT_EQ(one.table.Minutes()[3].rises, 410);
  // The volume has grown to 3900, but minute 3 is already there, so no second row appears.
  one.Push(3, 300600, 3900, 17000.0f);
  EXPECT_EQ(one.table.Minutes().size(), 4u) << "the same minute again";
}

TEST(IndexDetail, RowsShowTheValueChangeAndAMinuteWithoutValueShowsTheOneBefore) {
  IndexDetail one(102);
  one.Answer(5, true);
  EXPECT_EQ(std::string(one.table.CellTextOf(0, IndexDetailColumn::Time)), "09:30");
  // 300000 + 2 * 100 = 300200, shown as 3002.00, which is 2.00 above the previous close.
  EXPECT_EQ(std::string(one.table.CellTextOf(2, IndexDetailColumn::Value)), "+3002.00");
  EXPECT_EQ(std::string(one.table.CellTextOf(2, IndexDetailColumn::Change)), "+2.00");
  EXPECT_EQ(std::string(one.table.CellTextOf(3, IndexDetailColumn::Value)), "+3002.00") << "the minute before's";
  // The total after five minutes is 5000 shares, shown in hundreds as 50.
  EXPECT_EQ(std::string(one.table.CellTextOf(4, IndexDetailColumn::TotalVolume)), "+50");
  RequestPacket packet = one.table.MakeAskData(0x51, nullptr, nullptr);
  // A 20-byte head and the 8-byte code; the comparison at offset 20 needs the full length.
  ASSERT_EQ(packet.size(), 28u);
  EXPECT_EQ(packet[0] | packet[1] << 8, 0x0605);
  EXPECT_EQ(std::memcmp(packet.data() + 20, &one.code, 8), 0);
}

}  // namespace index_detail_tests
