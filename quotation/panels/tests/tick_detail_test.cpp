// The tick detail table: the ticks it keeps of the day's answer by market,
// the pushes it appends (their volume and order gates), its columns by
// instrument, the texts of its rows, its request, the sort, and the day's
// ticks of the simulated server on loopback.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/idtable.h"
#include "quotation/datalink/tests/live_quote.h"
#include "quotation/grid/QuoteRequests.h"
#include "quotation/panels/GridTrendDetail.h"
#include "quote_tables_support.h"
#include "support.h"

namespace tick_detail_tests {

using namespace tabletests;

std::vector<BYTE> OpenRecordOf(const CodeInfo& code) {
  std::vector<BYTE> record(kDisplayRequestSize, 0);
  std::memcpy(record.data() + kSettingCodeOffset, &code, sizeof code);
  return record;
}

// A tick table of one instrument in a window, its columns set up.
struct TickDetail {
  TickDetail(uint16_t type, const char* text, int32_t close = 1000)
      : market(type, {text}, 100), code(Code(type, text)) {
    if (StockUserInfo* stock = GetStockByCodeInfo(&code, 0)) stock->prevClose = close;
    table.Create(CRect(0, 0, 300, 300), &host, 1, WS_CHILD | WS_VISIBLE);
    const std::vector<BYTE> record = OpenRecordOf(code);
    table.SetStock(record.data());
    GridTableInit setup;
    setup.rows = 1;
    table.InitTable(setup);
  }
  // An answer with the table's key and the tables' current serial.
  std::vector<uint8_t> Own(std::vector<uint8_t> bytes) {
    const uint32_t key = platform::IdOf(&table);
    std::memcpy(bytes.data() + 4, &key, 4);
    bytes[2] = GetQuoteRequests().AdvanceRequestSerial(0);
    return bytes;
  }
  void Give(const std::vector<uint8_t>& bytes) { table.OnCommNotify(4, bytes.data(), bytes.size()); }
  // A real-time push of the instrument: price, cumulative volume, and the
  // bid and ask in the record's layout.
  void Push(uint16_t minute, int32_t price, uint32_t total, int32_t bid = 0, int32_t ask = 0, int32_t interest = 0) {
    const int size = GetRealTimeDataSize(&code, 0);
    std::vector<uint8_t> record(static_cast<size_t>(size), 0);
    Put(record, 12, price);
    Put(record, 16, total);
    const bool futures = size == 164;
    if (size >= 112) {
      Put(record, futures ? 84 : 24, bid);
      Put(record, futures ? 124 : 64, ask);
    }
    if (futures) Put(record, 20, interest);
    std::vector<uint8_t> extra(24, 0);
    Put(extra, 0, minute);
    Give(RealTime(0x0A01, code, {Entry(code, extra, record)}));
  }
  std::vector<int> Columns() {
    std::vector<int> ids;
    for (int col = 0; col < table.GetColumnCount(); ++col)
      if (ColumnItem* item = table.GetColumnDef(col)) ids.push_back(item->columnId);
    return ids;
  }
  std::vector<uint32_t> Volumes() const {
    std::vector<uint32_t> volumes;
    for (const StockTick& tick : table.Ticks()) volumes.push_back(tick.volume);
    return volumes;
  }

  PanelsProgramFolder folder;
  HostWindow host;
  SessionMarket market;
  CodeInfo code;
  CGridTrendDetail table;
};

TEST(TickDetail, TheDaysTicksKeepATradeOfAtLeastALotOnceWithItsOwnVolume) {
  TickDetail stock(0x1101, "600000");
  ASSERT_EQ(stock.table.GetTickLotSize(), 100);
  // 100 traded, then the same volume at the same price, then half a lot more
  stock.Give(stock.Own(
      TickList(0x0601, stock.code, {Tick(0, 1010, 100, 1009, 1010), Tick(1, 1010, 100), Tick(2, 1012, 150)})));
  EXPECT_EQ(stock.Volumes(), std::vector<uint32_t>({100}));
  EXPECT_EQ(stock.table.GetLastTotalVolume(), 150u);
  EXPECT_EQ(stock.table.Ticks()[0].direction, 1) << "traded at the ask";
  // a lot and more after it: a tick of the difference; a smaller cumulative
  // volume than the last taken is dropped
  stock.Give(stock.Own(
      TickList(0x0601, stock.code, {Tick(0, 1010, 100), Tick(1, 1011, 300), Tick(2, 1012, 200), Tick(3, 1013, 500)})));
  EXPECT_EQ(stock.Volumes(), std::vector<uint32_t>({100, 200, 200}));
  EXPECT_EQ(stock.table.GetRowCount(), 4) << "the heading and a row a tick";

  // the foreign-exchange class keeps the ticks that do not go back in time
  TickDetail forex(0x8100, "AU9999");
  forex.Give(forex.Own(TickList(0x0601, forex.code, {Tick(0, 1000, 0), Tick(1, 1001, 0), Tick(2, 999, 0)})));
  forex.Give(forex.Own(TickList(0x0601, forex.code, {Tick(10, 1000, 1), Tick(11, 1001, 2), Tick(9, 999, 3)})));
  ASSERT_EQ(forex.table.Ticks().size(), 2u);
  EXPECT_EQ(forex.table.Ticks()[1].minute, 11);

  // answers another table asked for, or of no ticks, change nothing
  std::vector<uint8_t> other = TickList(0x0601, forex.code, {Tick(20, 1000, 1)});
  other[2] = GetQuoteRequests().AdvanceRequestSerial(0);
  forex.Give(other);
  forex.Give(forex.Own(TickList(0x0601, forex.code, {})));
  EXPECT_EQ(forex.table.Ticks().size(), 2u);
}

// A page that asks while the table's answer is under way moves the serial
// on: the table takes the answer of its last request, not that of one it
// asked again after.
TEST(TickDetail, TakesTheAnswerOfItsLastRequestThoughTheSerialMovedOn) {
  TickDetail stock(0x1101, "600000");
  const BYTE first = GetQuoteRequests().AdvanceRequestSerial(1);
  stock.table.MakeAskData(first, nullptr, nullptr);
  const BYTE last = GetQuoteRequests().AdvanceRequestSerial(1);
  stock.table.MakeAskData(last, nullptr, nullptr);
  GetQuoteRequests().AdvanceRequestSerial(1);  // another requester asks
  for (const BYTE serial : {first, last}) {
    std::vector<uint8_t> answer = stock.Own(TickList(0x0601, stock.code, {Tick(0, 1010, 100)}));
    answer[2] = serial;
    stock.Give(answer);
    EXPECT_EQ(stock.Volumes().size(), serial == last ? 1u : 0u) << int(serial);
  }
}

TEST(TickDetail, PushesPassTheVolumeGateOfTheMarketAndTheOrderGateOfTwoTicks) {
  // a deferred gold contract: the first push after an empty load only
  // notes its total; a push of the same total adds nothing
  TickDetail futures(0x6101, "AUTD");
  futures.Push(1, 1000, 10, 999, 1001, 500);
  EXPECT_TRUE(futures.table.Ticks().empty());
  EXPECT_EQ(futures.table.GetLastTotalVolume(), 10u);
  futures.Push(2, 1001, 10, 1000, 1001, 505);
  EXPECT_TRUE(futures.table.Ticks().empty());
  futures.Push(3, 1001, 14, 1000, 1001, 505);
  ASSERT_EQ(futures.table.Ticks().size(), 1u);
  EXPECT_EQ(futures.table.Ticks()[0].volume, 4u);
  EXPECT_EQ(futures.table.Ticks()[0].interest, 505);
  EXPECT_EQ(futures.table.Ticks()[0].direction, 1);
  // with one tick held, a push of the same moment and price still comes in
  futures.Push(3, 1001, 16, 1000, 1001, 506);
  ASSERT_EQ(futures.table.Ticks().size(), 2u);
  // with two, it does not; nor does one earlier in the same hour
  futures.Push(3, 1001, 20, 1000, 1001, 507);
  futures.Push(2, 1003, 24, 1000, 1001, 507);
  EXPECT_EQ(futures.table.Ticks().size(), 2u);
  futures.Push(4, 1003, 30, 1002, 1004, 510);
  ASSERT_EQ(futures.table.Ticks().size(), 3u);
  EXPECT_EQ(futures.table.Ticks()[2].volume, 30u - 16u) << "since the last total taken: the refused ones' too";

  // a stock's first push after an empty load is a tick of its whole total
  TickDetail stock(0x1101, "600000");
  stock.Push(1, 1010, 300, 1009, 1011);
  ASSERT_EQ(stock.table.Ticks().size(), 1u);
  EXPECT_EQ(stock.table.Ticks()[0].volume, 300u);
  EXPECT_EQ(stock.table.Ticks()[0].bid, 1009);
  EXPECT_EQ(stock.table.Ticks()[0].direction, 0) << "below the ask";
  stock.Push(2, 1010, 300);
  EXPECT_EQ(stock.table.Ticks().size(), 1u) << "no new volume";
}

TEST(TickDetail, TheColumnsFollowTheInstrument) {
  const struct {
    uint16_t type;
    const char* code;
    std::vector<int> columns;
    int groups;
  } cases[] = {
      {0x6101, "AUTD", {11000, 11001, 11005, 11007, 11008}, 1},
      {0x6101, "AU9999", {11000, 11001, 11005}, 1},
      {0x6201, "AU1612", {11000, 11001, 11005, 11007, 11008}, 1},
      {0x4101, "CU1612", {11000, 11001, 11005, 11007, 11008}, 1},
      {0x1101, "600000", {11000, 11001, 11005}, 1},
      {0x8100, "AU9999", {11000, 11001}, 3},
  };
  for (const auto& c : cases) {
    TickDetail detail(c.type, c.code);
    EXPECT_EQ(detail.Columns(), c.columns) << c.code << " " << std::hex << c.type;
    EXPECT_EQ(detail.table.GetSectionCount(), c.groups) << c.code << " " << std::hex << c.type;
  }
}

TEST(TickDetail, ATableGivenItsRecordAsItsSettingTakesTheInstrumentWhenSetUp) {
  // as a report window makes it: by class name, the record as the setting
  PanelsProgramFolder folder;
  HostWindow host;
  SessionMarket market(0x6101, {"AUTD"}, 100);
  const CodeInfo code = Code(0x6101, "AUTD");
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CGridTrendDetail)->CreateObject());
  auto* table = dynamic_cast<CGridTrendDetail*>(made.get());
  ASSERT_NE(table, nullptr);
  table->Create(CRect(0, 0, 300, 300), &host, 1, WS_CHILD | WS_VISIBLE);
  const std::vector<BYTE> record = OpenRecordOf(code);
  table->SetTableSetting(record.data());
  GridTableInit setup;
  table->InitTable(setup);
  ASSERT_NE(table->GetStock(), nullptr);
  EXPECT_EQ(std::string(table->GetStock()->GetCode()), "AUTD");
  EXPECT_GE(table->FindColumnIndex(TickDetailColumn::OpenClose), 0) << "the columns of a deferred contract";
  EXPECT_EQ(table->MakeAskData(1, nullptr, nullptr).size(), 28u);
  table->DestroyWindow();
  made.release();  // the window took it with it
}

TEST(TickDetail, RowsShowTimePriceVolumeBySideAndTheOpenInterestChange) {
  TickDetail futures(0x6101, "AUTD", 1000);
  futures.Give(futures.Own(
      TickList(0x0601, futures.code, {Tick(1, 1010, 100, 1009, 1010, 500), Tick(2, 0, 300, 1011, 1012, 480)})));
  ASSERT_EQ(futures.table.Ticks().size(), 2u);
  CGridTrendDetail& table = futures.table;
  EXPECT_EQ(std::string(table.CellTextOf(0, TickDetailColumn::Time)), "09:31:00");
  EXPECT_EQ(std::string(table.CellTextOf(0, TickDetailColumn::Price)), "+10.10");
  EXPECT_EQ(std::string(table.CellTextOf(0, TickDetailColumn::Volume)), " 100") << "no sign without a tick before";
  EXPECT_EQ(std::string(table.CellTextOf(0, TickDetailColumn::InterestChange)), " ");
  // a tick of price 0 takes the one before; below the ask it is a sale
  EXPECT_EQ(std::string(table.CellTextOf(1, TickDetailColumn::Price)), "+10.10");
  EXPECT_EQ(table.Ticks()[1].price, 1010);
  EXPECT_EQ(std::string(table.CellTextOf(1, TickDetailColumn::Volume)), "-200");
  EXPECT_EQ(std::string(table.CellTextOf(1, TickDetailColumn::InterestChange)), "-20");
  EXPECT_EQ(std::string(table.CellTextOf(1, TickDetailColumn::OpenClose)),
            std::string("- ") + OpenCloseText(200, -20, 0));
  EXPECT_EQ(std::string(table.CellTextOf(1, TickDetailColumn::Change)), "+0.10");
  EXPECT_EQ(std::string(table.CellTextOf(2, TickDetailColumn::Price)), "") << "beyond the ticks";
  // the grid's rows hold the same texts
  EXPECT_EQ(std::string(table.GetItemText(2, 1)), std::string(table.CellTextOf(1, TickDetailColumn::Price)));
  EXPECT_EQ(std::string(table.GetItemText(2, 2)), std::string(table.CellTextOf(1, TickDetailColumn::Volume)));
}

TEST(TickDetail, AsksForTheDaysTicksAndTheTickPushOfHongKong) {
  TickDetail stock(0x1101, "600000");
  CArray<StockUserInfo*, StockUserInfo*> rows;
  std::vector<RequestPacket> extras;
  RequestPacket packet = stock.table.MakeAskData(0x21, &rows, &extras);
  ASSERT_EQ(packet.size(), 28u);
  EXPECT_EQ(packet[0] | packet[1] << 8, 0x0601);
  EXPECT_EQ(packet[2], 0x21);
  uint32_t key = 0;
  std::memcpy(&key, packet.data() + 4, 4);
  EXPECT_EQ(platform::Resolve(key), static_cast<void*>(&stock.table));
  EXPECT_EQ(std::memcmp(packet.data() + 8, &stock.code, 8), 0);
  EXPECT_EQ(packet[16], 1);
  EXPECT_EQ(std::memcmp(packet.data() + 20, &stock.code, 8), 0);
  EXPECT_EQ(rows.GetSize(), 1);
  EXPECT_TRUE(extras.empty());

  TickDetail hongKong(0x2101, "00700");
  extras.clear();
  hongKong.table.MakeAskData(0x22, nullptr, &extras);
  ASSERT_EQ(extras.size(), 1u);
  EXPECT_EQ(extras[0][0] | extras[0][1] << 8, 0x0A06);

  CGridTrendDetail empty;
  EXPECT_TRUE(empty.MakeAskData(1, nullptr, nullptr).empty()) << "without an instrument";
}

TEST(TickDetail, SortedTicksTakeNewOnesAtTheEndAndATickPushStopsAtAnOlderTick) {
  TickDetail stock(0x1101, "600000");
  stock.Give(stock.Own(TickList(0x0601, stock.code, {Tick(0, 1010, 300), Tick(1, 1011, 400), Tick(2, 1012, 1000)})));
  ASSERT_EQ(stock.Volumes(), std::vector<uint32_t>({300, 100, 600}));
  const int volume = stock.table.FindColumnIndex(TickDetailColumn::Volume);
  ASSERT_GE(volume, 0);
  stock.table.OnFixedRowClick(CCellID(0, volume), 0);
  EXPECT_EQ(stock.Volumes(), std::vector<uint32_t>({600, 300, 100})) << "descending";
  stock.Push(3, 1013, 1200);
  EXPECT_EQ(stock.Volumes(), std::vector<uint32_t>({600, 300, 100, 200}));

  // a tick push: appended in order until a tick older than the last
  std::vector<uint8_t> push = TickPush(stock.code, {Tick(4, 1014, 50), Tick(5, 1015, 60), Tick(1, 1000, 70)});
  stock.Give(push);
  EXPECT_EQ(stock.Volumes(), std::vector<uint32_t>({600, 300, 100, 200, 50, 60}));
}

// ---- on loopback

CGridTrendDetail* g_liveTable = nullptr;

LRESULT CALLBACK LivePage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam && g_liveTable) {
    const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    const auto* bytes = static_cast<const BYTE*>(platform::Resolve(note->data));
    if (note->kind == quotepackets::NotifyReceive && bytes) g_liveTable->OnCommNotify(4, bytes, note->done);
  }
  return DefWindowProc(window, message, wParam, lParam);
}

TEST(TickDetailLive, TheTableShowsTheServersTicksOfTheDay) {
  PanelsProgramFolder folder;
  TickDetail detail(0x6101, "AU100", 39000);
  livequote::LiveQuote live;
  ASSERT_EQ(system(("mkdir -p " + live.serverDir.File("data")).c_str()), 0);
  ASSERT_TRUE(testsupport::WriteFile(live.serverDir.File("data/instruments.txt"), "24833 AU100 gold100 39000\n"));
  ASSERT_TRUE(
      testsupport::WriteFile(live.serverDir.File("data/trend-AU100.txt"), "39010 5\n39020 3\n38990 7\n39030 2\n"));
  ASSERT_TRUE(live.Start(folder.native + "Communication.ini", {})) << live.why;
  g_liveTable = &detail.table;
  HWND page = livequote::MakeWindow("TickDetailLivePage", LivePage);
  live.session->AddCommDataReceiver(page);
  RequestPacket request = detail.table.MakeAskData(GetQuoteRequests().AdvanceRequestSerial(0), nullptr, nullptr);
  ASSERT_GT(live.session->SendToConnection(request.data(), static_cast<int>(request.size()), 0, 1), 0);
  ASSERT_TRUE(livequote::Pump([&] { return detail.table.Ticks().size() >= 4; }, 20)) << live.ServerLog();
  EXPECT_NE(live.ServerLog().find("REQ 0x0601 28"), std::string::npos) << live.ServerLog();
  // a tick a minute, the day's volume so far in each: each minute's own lots
  EXPECT_EQ(detail.Volumes(), std::vector<uint32_t>({5, 3, 7, 2}));
  EXPECT_EQ(detail.table.GetLastTotalVolume(), 17u);
  EXPECT_EQ(std::string(detail.table.CellTextOf(3, TickDetailColumn::Price)), "+390.30");
  EXPECT_EQ(std::string(detail.table.CellTextOf(3, TickDetailColumn::Time)), "09:33:00");
  live.session->RemoveCommDataReceiver(page);
  g_liveTable = nullptr;
  DestroyWindow(page);
}

// A page that hands each answer to the table its key names, as long as one
// does; it counts the answers that came for a key.
uint32_t g_watchedKey = 0;
int g_watchedAnswers = 0;

LRESULT CALLBACK KeyedPage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam) {
    const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    const auto* bytes = static_cast<const BYTE*>(platform::Resolve(note->data));
    if (note->kind == quotepackets::NotifyReceive && note->status == quotepackets::StatusComplete && bytes &&
        note->done >= 8) {
      uint32_t key = 0;
      std::memcpy(&key, bytes + 4, sizeof key);
      if (key == g_watchedKey) ++g_watchedAnswers;
      if (auto* table = platform::ResolveAs<CGridTrendDetail>(key)) table->OnCommNotify(4, bytes, note->done);
    }
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// A tick table closed before the server's answer to it comes: the answer
// names no table, not even one opened since where the closed one was, and
// the new table's own answer reaches it.
TEST(TickDetailLive, AnAnswerForAClosedTableReachesNoTableOpenedInItsPlace) {
  PanelsProgramFolder folder;
  HostWindow host;
  SessionMarket market(0x6101, {"AU100"}, 100);
  const CodeInfo code = Code(0x6101, "AU100");
  if (StockUserInfo* stock = GetStockByCodeInfo(&code, 0)) stock->prevClose = 39000;
  livequote::LiveQuote live;
  ASSERT_EQ(system(("mkdir -p " + live.serverDir.File("data")).c_str()), 0);
  ASSERT_TRUE(testsupport::WriteFile(live.serverDir.File("data/instruments.txt"), "24833 AU100 gold100 39000\n"));
  ASSERT_TRUE(
      testsupport::WriteFile(live.serverDir.File("data/trend-AU100.txt"), "39010 5\n39020 3\n38990 7\n39030 2\n"));
  ASSERT_TRUE(live.Start(folder.native + "Communication.ini", {})) << live.why;
  HWND page = livequote::MakeWindow("TickDetailKeyedPage", KeyedPage);
  live.session->AddCommDataReceiver(page);
  const std::vector<BYTE> record = OpenRecordOf(code);
  // each table deletes itself as its window goes, as on the pages; the
  // second may well be made where the first was
  auto open = [&] {
    auto* table = new CGridTrendDetail;
    table->Create(CRect(0, 0, 300, 300), &host, 1, WS_CHILD | WS_VISIBLE);
    table->SetStock(record.data());
    GridTableInit setup;
    setup.rows = 1;
    table->InitTable(setup);
    return table;
  };
  auto ask = [&](CGridTrendDetail* table) {
    const RequestPacket request = table->MakeAskData(GetQuoteRequests().AdvanceRequestSerial(0), nullptr, nullptr);
    return live.session->SendToConnection(request.data(), static_cast<int>(request.size()), 0, 1) > 0;
  };

  CGridTrendDetail* first = open();
  g_watchedKey = platform::IdOf(first);
  g_watchedAnswers = 0;
  ASSERT_TRUE(ask(first));
  first->DestroyWindow();  // before the answer is read
  CGridTrendDetail* second = open();
  EXPECT_NE(g_watchedKey, platform::IdOf(second));
  ASSERT_TRUE(livequote::Pump([] { return g_watchedAnswers > 0; }, 20)) << live.ServerLog();
  EXPECT_TRUE(second->Ticks().empty()) << "the closed table's answer reached the new one";

  ASSERT_TRUE(ask(second));
  ASSERT_TRUE(livequote::Pump([&] { return second->Ticks().size() >= 4; }, 20)) << live.ServerLog();
  live.session->RemoveCommDataReceiver(page);
  second->DestroyWindow();
  DestroyWindow(page);
}

}  // namespace tick_detail_tests
