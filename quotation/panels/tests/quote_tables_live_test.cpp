// End to end on loopback: the quote form, the title, the tick table and the
// price ladder of a spot contract take what the simulated quote server
// answers and pushes through the quote communication library: the day's
// ticks (0x0305) fill the tick table, and the real-time pushes (0x0A01)
// that follow the subscription move the form's last price on, add a tick
// row per minute and fold the day's volume into the ladder's levels, which
// its own request of the day's ticks (0x0601) began.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "quotation/datalink/tests/live_quote.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/panels/FuturesForm.h"
#include "quotation/panels/PriceLadder.h"
#include "quotation/panels/QuoteForm.h"
#include "quotation/panels/QuoteTables.h"
#include "quotation/panels/TickTable.h"
#include "quote_tables_support.h"
#include "support.h"

namespace {

using namespace tabletests;

std::vector<CQVDrawObj*> g_tables;
CQVView* g_view = nullptr;

// The page's window: every answer goes to every table, as the view hands them on.
LRESULT CALLBACK PageWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam) {
    for (CQVDrawObj* table : g_tables) table->OnAnswerData(reinterpret_cast<const void*>(lParam), g_view);
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

TEST(QuoteTablesLive, TheTablesFollowTheServersTicksAndPushes) {
  PanelsProgramFolder folder;
  FramedView framed;
  SessionMarket market(0x6101, {"AU100"}, 100);
  const CodeInfo code = Code(0x6101, "AU100");
  StockUserInfo* gold = GetStockByCodeInfo(&code, 0);
  ASSERT_NE(gold, nullptr);
  gold->prevClose = 39000;
  SetFixedText(gold->name, 16, "金100");

  // the server's day: ten minutes of price and volume
  livequote::LiveQuote live;
  const std::vector<std::pair<int, int>> minutes = {{39010, 5}, {39020, 3}, {38990, 7}, {39030, 2}, {39040, 4},
                                                    {39050, 6}, {39000, 1}, {38980, 8}, {39060, 2}, {39070, 9}};
  ASSERT_EQ(system(("mkdir -p " + live.serverDir.File("data")).c_str()), 0);
  ASSERT_TRUE(testsupport::WriteFile(live.serverDir.File("data/instruments.txt"), "24833 AU100 gold100 39000\n"));
  std::ostringstream trend;
  for (const auto& minute : minutes) trend << minute.first << ' ' << minute.second << '\n';
  ASSERT_TRUE(testsupport::WriteFile(live.serverDir.File("data/trend-AU100.txt"), trend.str()));
  ASSERT_TRUE(live.Start(folder.native + "Communication.ini", {"--trend-points", "5", "--pushes", "5"})) << live.why;

  std::unique_ptr<CDrawRStockForm> form(static_cast<CDrawRStockForm*>(
      MakeQuoteTable(QuoteTableKind::StockForm, 1, &framed.view, gold, RECT{0, 0, 240, 400})));
  std::unique_ptr<CDrawRStockTick> tick(
      static_cast<CDrawRStockTick*>(MakeQuoteTable(QuoteTableKind::Tick, 0, &framed.view, gold)));
  tick->SetRect(RECT{0, 0, 240, 300}, &framed.view);
  std::unique_ptr<CDrawSpread> ladder(
      static_cast<CDrawSpread*>(MakeQuoteTable(QuoteTableKind::PriceLadder, 0, &framed.view, gold)));
  ladder->SetRect(RECT{0, 0, 300, 300}, &framed.view);
  g_tables = {form.get(), tick.get(), ladder.get()};
  g_view = &framed.view;
  HWND page = livequote::MakeWindow("QuoteTablesLivePage", PageWindow);
  live.session->AddCommDataReceiver(page);

  // the day's ticks so far: the first five minutes
  std::vector<uint8_t> ticks = Request(0x0305, code, tick->GetRequestKey());
  ASSERT_GT(live.session->SendToConnection(ticks.data(), static_cast<int>(ticks.size()), 0, 1), 0);
  ASSERT_TRUE(livequote::Pump([&] { return tick->GetFilledRows() >= 5; }, 20)) << live.ServerLog();
  EXPECT_EQ(tick->GetFilledRows(), 5);
  EXPECT_EQ(tick->GetLastVolume(), 5u + 3 + 7 + 2 + 4);
  EXPECT_EQ(std::string(tick->CellText(1, 4)), "+390.40");
  EXPECT_EQ(std::string(tick->CellText(2, 4)), "+4") << "the fifth minute's volume, at a higher price";
  EXPECT_EQ(std::string(form->CellText(0, 11)), "+390.40") << "the quote of the tick answer";

  // the ladder's own request: the day's ticks so far, a tick a minute
  int16_t length = 0;
  std::unique_ptr<uint8_t[]> own(
      static_cast<uint8_t*>(ladder->MakeAskData(nullptr, AdvanceRequestSerial(0), 0, &length, 0, 0, 0)));
  ASSERT_EQ(length, 28);
  ASSERT_GT(live.session->SendToConnection(own.get(), length, 0, 1), 0);
  ASSERT_TRUE(livequote::Pump([&] { return ladder->Levels().size() >= 5; }, 20)) << live.ServerLog();
  int32_t atBid = 0, atAsk = 0;
  for (const SpreadLevel& level : ladder->Levels()) {
    atBid += level.bidVolume;
    atAsk += level.askVolume;
  }
  // each tick carries the side it dealt at: the rises at the ask, the fall
  // to 389.90 at the bid, each minute's volume whole
  EXPECT_EQ(atAsk, 5 + 3 + 2 + 4);
  EXPECT_EQ(atBid, 7);
  // the tick table's kind of request, the latest ticks (0x0603, up to 500)
  std::vector<uint8_t> latest = Request(0x0603, code, tick->GetRequestKey());
  latest.resize(36, 0);
  latest[16] = 2;
  Put<uint16_t>(latest, 28, 500);
  ASSERT_GT(live.session->SendToConnection(latest.data(), static_cast<int>(latest.size()), 0, 1), 0);

  // the pushes of the next five minutes
  std::vector<uint8_t> subscribe = Request(0x0A01, code, 0);
  ASSERT_GT(live.session->SendToConnection(subscribe.data(), static_cast<int>(subscribe.size()), 0, 1), 0);
  uint32_t dayVolume = 0;
  for (const auto& minute : minutes) dayVolume += static_cast<uint32_t>(minute.second);
  ASSERT_TRUE(livequote::Pump([&] { return tick->GetLastVolume() == dayVolume; }, 20)) << live.ServerLog();
  EXPECT_EQ(tick->GetFilledRows(), 10) << "one row per pushed minute";
  EXPECT_EQ(std::string(tick->CellText(1, 9)), "+390.70");
  EXPECT_EQ(std::string(tick->CellText(2, 9)), "+9");
  EXPECT_EQ(std::string(form->CellText(0, 11)), "+390.70") << "成交 follows the pushes";
  EXPECT_EQ(std::string(form->CellText(0, 12)), "+0.70") << "涨跌";
  // the ladder took every push after its ticks, each minute's volume whole
  // on the side its deal took: the newest price is the record's best ask
  // after a rise and its best bid after a fall
  int32_t pushedAtBid = -atBid, pushedAtAsk = -atAsk;
  for (const SpreadLevel& level : ladder->Levels()) {
    pushedAtBid += level.bidVolume;
    pushedAtAsk += level.askVolume;
  }
  EXPECT_EQ(pushedAtAsk, 6 + 2 + 9);
  EXPECT_EQ(pushedAtBid, 1 + 8);
  EXPECT_EQ(ladder->Levels().front().price, 39070) << "the highest price first";

  live.session->RemoveCommDataReceiver(page);
  g_tables.clear();
  DestroyWindow(page);
}

// The futures form of a deferred gold contract on loopback: 现手 is the last
// deal's volume of the summary before the record, in the real-time answer
// and in every push after it (the pushes' seconds sit beside the minute
// index, not in its place), while 总手 follows the day's volume.
TEST(QuoteTablesLive, TheFuturesFormShowsTheLastMinutesVolumeAsCurrentAfterEveryPush) {
  PanelsProgramFolder folder;
  FramedView framed;
  SessionMarket market(0x6101, {"AUTD"}, 100);
  const CodeInfo code = Code(0x6101, "AUTD");
  StockUserInfo* gold = GetStockByCodeInfo(&code, 0);
  ASSERT_NE(gold, nullptr);
  gold->prevClose = 39000;

  livequote::LiveQuote live;
  const std::vector<std::pair<int, int>> minutes = {{39010, 5}, {39020, 3},  {38990, 7}, {39030, 2}, {39040, 4},
                                                    {39050, 6}, {39000, 11}, {38980, 8}, {39060, 2}, {39070, 9}};
  ASSERT_EQ(system(("mkdir -p " + live.serverDir.File("data")).c_str()), 0);
  ASSERT_TRUE(testsupport::WriteFile(live.serverDir.File("data/instruments.txt"), "24833 AUTD goldTD 39000\n"));
  std::ostringstream trend;
  for (const auto& minute : minutes) trend << minute.first << ' ' << minute.second << '\n';
  ASSERT_TRUE(testsupport::WriteFile(live.serverDir.File("data/trend-AUTD.txt"), trend.str()));
  ASSERT_TRUE(live.Start(folder.native + "Communication.ini", {"--trend-points", "5", "--pushes", "5"})) << live.why;

  std::unique_ptr<CDrawRFuturesForm> form(static_cast<CDrawRFuturesForm*>(
      MakeQuoteTable(QuoteTableKind::FuturesForm, 0, &framed.view, gold, RECT{0, 0, 240, 500})));
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->GetFilledRows(), 44) << "five levels for the gold bourse";
  ASSERT_EQ(std::string(form->RowLines().GetAt(15)->text), "现手");
  g_tables = {form.get()};
  g_view = &framed.view;
  HWND page = livequote::MakeWindow("QuoteTablesLiveFuturesPage", PageWindow);
  live.session->AddCommDataReceiver(page);
  auto cell = [&](int row) { return std::string(form->CellText(0, row)); };

  // the real-time answer as of the fifth minute
  std::vector<uint8_t> quote = Request(0x0201, code, 0);
  ASSERT_GT(live.session->SendToConnection(quote.data(), static_cast<int>(quote.size()), 0, 1), 0);
  ASSERT_TRUE(livequote::Pump([&] { return cell(11) == "+390.40"; }, 20)) << live.ServerLog();
  EXPECT_EQ(cell(14), "+21") << "总手 of the first five minutes";
  EXPECT_EQ(cell(15), "+4") << "现手: the fifth minute's volume";

  // the pushes of the next five minutes: each its own minute's volume
  std::vector<uint8_t> subscribe = Request(0x0A01, code, 0);
  ASSERT_GT(live.session->SendToConnection(subscribe.data(), static_cast<int>(subscribe.size()), 0, 1), 0);
  ASSERT_TRUE(livequote::Pump([&] { return cell(11) == "+390.70"; }, 20)) << live.ServerLog();
  EXPECT_EQ(cell(14), "+57") << "总手 of the day";
  EXPECT_EQ(cell(15), "+9") << "现手: the last pushed minute's volume";

  live.session->RemoveCommDataReceiver(page);
  g_tables.clear();
  DestroyWindow(page);
}

}  // namespace
