// End to end on loopback: a trend pane asks the simulated quote server for
// the day's trend through the quote communication library, takes the answer
// and then follows the minutes the server pushes, until it holds the day.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/idtable.h"
#include "platform/winuser.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/QuoteSession.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/datalink/tests/live_quote.h"
#include "quotation/trend/tests/support.h"
#include "tradeapi/tests/support.h"

namespace {

CCutStockTrend* g_pane = nullptr;
CQVView* g_view = nullptr;
int g_realTimePushes = 0;  // the real-time pushes the view has been handed

// The view's window: the answers go to the pane as the frame's dispatch hands them over.
LRESULT CALLBACK ViewWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam) {
    const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    const void* answer = platform::Resolve(note->data);
    if (answer && note->done >= 20 && quotepackets::ReadU16(static_cast<const uint8_t*>(answer)) == 0x0A01)
      ++g_realTimePushes;
    if (g_pane) g_pane->OnAnswerData(reinterpret_cast<const void*>(lParam), g_view);
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// The volumes of the server's minutes.
std::vector<int> ServerVolumes(const std::string& folder, const char* code) {
  std::ifstream file(folder + "/trend-" + code + ".txt");
  std::vector<int> volumes;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int price = 0, volume = 0;
    if (fields >> price >> volume) volumes.push_back(volume);
  }
  return volumes;
}

// The volume of the last day of the server's day history.
int LastDayVolume(const std::string& folder, const char* code) {
  std::ifstream file(folder + "/day-" + code + ".txt");
  int volume = 0;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int date = 0, open = 0, high = 0, low = 0, close = 0, dealt = 0;
    if (fields >> date >> open >> high >> low >> close >> dealt) volume = dealt;
  }
  return volume;
}

int PreviousClose(const std::string& folder, const char* code) {
  std::ifstream file(folder + "/instruments.txt");
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    int type = 0, close = 0;
    std::string name, text;
    if (fields >> type >> name >> text >> close && name == code) return close;
  }
  return 0;
}

// The instrument of code in a market of its own, as the server lists it
// (with the server's previous close).
StockUserInfo* ServersInstrument(const std::string& data, uint16_t market, const char* code) {
  // the fixture's gold markets hold the server's codes under types of their
  // own: the server's bourse takes their place
  FreeAllBourseInfo();
  AddTrendMarket(market, {code});
  StockUserInfo* stock = StockOf(market, code);
  stock->prevClose = PreviousClose(data, code);
  return stock;
}

// The panes' requests go to the server; `then` runs after each lot (as a
// page that asks next).
void SendRequestsTo(commlink::QuoteSession& session, void (*then)() = nullptr) {
  GetTrendHost().postRequests = [&session, then](int, RequestList& requests, LengthList& lengths, const StockList&,
                                                 uint32_t) {
    for (size_t i = 0; i < requests.size(); ++i) session.SendToConnection(requests[i], lengths[i], 0, 1);
    if (then) then();
  };
}

using LiveTrendTest = TrendFixture;

TEST_F(LiveTrendTest, APaneFollowsTheServersTrendAndItsPushes) {
  livequote::LiveQuote live;
  ASSERT_TRUE(live.Start(folder->Native("Communication.ini"),
                         {"--seed", "20260105", "--trend-points", "200", "--pushes", "41"}))
      << live.why;
  const std::string& data = live.data;
  commlink::QuoteSession& session = *live.session;
  auto pump = livequote::Pump;

  StockUserInfo* gold = ServersInstrument(data, 0x6101, "AU9999");
  const std::vector<int> prices = livequote::ServerPrices(data, "AU9999");
  ASSERT_EQ(prices.size(), 241u);
  const std::vector<int> volumes = ServerVolumes(data, "AU9999");
  ASSERT_EQ(volumes.size(), 241u);

  HWND viewWindow = livequote::MakeWindow("LiveTrendView", ViewWindow);
  session.AddCommDataReceiver(viewWindow);
  SendRequestsTo(session);
  CCutStockTrend* p = MakePane(gold);
  g_pane = p;
  g_view = &view;
  p->RequestData();
  ASSERT_TRUE(pump([p] { return p->m_nCount >= 200; }, 20)) << live.ServerLog();
  EXPECT_EQ(p->m_nCount, 200) << "the answer carries the first 200 minutes";
  // the answer's quote holds the last price and the day's volume so far
  int32_t quote[2] = {};
  memcpy(quote, p->m_dayHead + 8 + 12, sizeof quote);
  EXPECT_EQ(quote[0], prices[199]);
  int32_t total = 0;
  for (int i = 0; i < 200; ++i) total += volumes[i];
  EXPECT_EQ(quote[1], total) << "volume";

  // the following minutes come as trend pushes
  std::vector<uint8_t> subscribe(28, 0);
  subscribe[0] = 0x06;
  subscribe[1] = 0x0A;
  memcpy(subscribe.data() + 8, &gold->codeInfo, sizeof(CodeInfo));
  subscribe[16] = 1;
  memcpy(subscribe.data() + 20, &gold->codeInfo, sizeof(CodeInfo));
  ASSERT_GT(session.SendToConnection(subscribe.data(), static_cast<int>(subscribe.size()), 0, 1), 0);
  ASSERT_TRUE(pump([p] { return p->m_nCount >= 241; }, 20)) << live.ServerLog();
  for (int i = 0; i < 241; ++i) ASSERT_EQ(p->m_pPoints[i].lPrice, prices[i]) << "minute " << i;
  // a gold contract shows each minute's own volume, from the answer's and
  // the pushes' running totals
  for (int i = 0; i < 241; ++i) ASSERT_EQ(p->m_pVolume[i], volumes[i]) << "minute " << i;
  EXPECT_EQ(p->m_pTrendFigure->pointCount, 241);
  EXPECT_EQ(p->m_lRefPrice, gold->prevClose);

  // the ETF choice asks for its series and the server's answers fill them
  p->m_nSubFigure = '4';
  p->RecalcLayout(RECT{0, 0, 484, 400}, &view, 0);
  p->m_nCount = 0;
  p->RequestData();
  // the server's answers now hold the minutes pushed
  ASSERT_TRUE(pump(
      [p] {
        const ETFData* iopv = p->m_mapEtfSeries.Find(26);
        return p->m_nCount == 241 && iopv && iopv->values.size() >= 241 && iopv->values[240] != 0;
      },
      20))
      << live.ServerLog();
  const std::vector<int32_t>& iopv = p->m_mapEtfSeries.Find(26)->values;
  for (int i = 0; i < 241; ++i) {
    ASSERT_EQ(p->m_pPoints[i].lPrice, prices[i]) << "minute " << i;
    ASSERT_EQ(iopv[i], prices[i] + 13) << "minute " << i;
  }

  g_pane = nullptr;
  pane.reset();
  DestroyWindow(viewWindow);
}

// A pane opened after the server's real-time pushes holds the minutes they
// brought, prices and volumes, and the trend pushes go on from the minute
// after them, so the pane's minutes stay the server's without a gap.
TEST_F(LiveTrendTest, APaneOpenedAfterThePushesHoldsThePushedMinutes) {
  livequote::LiveQuote live;
  ASSERT_TRUE(live.Start(folder->Native("Communication.ini"),
                         {"--seed", "20260105", "--trend-points", "200", "--pushes", "20"}))
      << live.why;
  commlink::QuoteSession& session = *live.session;
  StockUserInfo* gold = ServersInstrument(live.data, 0x6101, "AU9999");
  const std::vector<int> prices = livequote::ServerPrices(live.data, "AU9999");
  const std::vector<int> volumes = ServerVolumes(live.data, "AU9999");
  ASSERT_EQ(prices.size(), 241u);
  ASSERT_EQ(volumes.size(), 241u);
  HWND viewWindow = livequote::MakeWindow("LiveTrendView", ViewWindow);
  session.AddCommDataReceiver(viewWindow);
  SendRequestsTo(session);
  auto subscribe = [&](uint8_t type) {
    std::vector<uint8_t> request(28, 0);
    request[0] = type;
    request[1] = 0x0A;
    memcpy(request.data() + 8, &gold->codeInfo, sizeof(CodeInfo));
    request[16] = 1;
    memcpy(request.data() + 20, &gold->codeInfo, sizeof(CodeInfo));
    return session.SendToConnection(request.data(), static_cast<int>(request.size()), 0, 1) > 0;
  };
  // minutes 200 to 219 pushed before any pane is open
  g_realTimePushes = 0;
  ASSERT_TRUE(subscribe(0x01));
  ASSERT_TRUE(livequote::Pump([] { return g_realTimePushes >= 20; }, 20)) << live.ServerLog();
  CCutStockTrend* p = MakePane(gold);
  g_pane = p;
  g_view = &view;
  p->RequestData();
  ASSERT_TRUE(livequote::Pump([p] { return p->m_nCount >= 220; }, 20)) << live.ServerLog();
  EXPECT_EQ(p->m_nCount, 220) << "the answer carries the minutes pushed";
  int32_t last = 0;
  memcpy(&last, p->m_dayHead + 8 + 12, sizeof last);
  EXPECT_EQ(last, prices[219]) << "the answer's quote";
  ASSERT_TRUE(subscribe(0x06));
  ASSERT_TRUE(livequote::Pump([p] { return p->m_nCount >= 240; }, 20)) << live.ServerLog();
  EXPECT_EQ(p->m_nCount, 240);
  for (int i = 0; i < 240; ++i) {
    ASSERT_EQ(p->m_pPoints[i].lPrice, prices[i]) << "minute " << i;
    ASSERT_EQ(p->m_pVolume[i], volumes[i]) << "minute " << i;
  }
  g_pane = nullptr;
  pane.reset();
  DestroyWindow(viewWindow);
}

// A pane opened on the days before today takes today's minutes as a day of
// its own; the server's real-time pushes carry the day's running volume, and
// each pushed minute shows its own volume, so no bar of today dwarfs the rest.
TEST_F(LiveTrendTest, AMultiDayPaneCountsTodaysPushesAsMinutes) {
  livequote::LiveQuote live;
  ASSERT_TRUE(live.Start(
      folder->Native("Communication.ini"),
      {"--seed", "20260105", "--today", std::to_string(TradingDate), "--trend-points", "200", "--pushes", "41"}))
      << live.why;
  commlink::QuoteSession& session = *live.session;
  StockUserInfo* deferred = ServersInstrument(live.data, 0x6101, "AUTD");
  const std::vector<int> volumes = ServerVolumes(live.data, "AUTD");
  ASSERT_EQ(volumes.size(), 241u);
  HWND viewWindow = livequote::MakeWindow("LiveTrendView", ViewWindow);
  session.AddCommDataReceiver(viewWindow);
  SendRequestsTo(session);
  CCutStockTrend* p = MakePane(deferred);
  g_pane = p;
  g_view = &view;
  p->AskTodayWhenEmpty();
  p->AddStyle(TrendStyle::MultiDay);
  p->OnCommand(TrendCommand::DaysBase + 1, &view);
  p->RequestData();
  const int per = p->DayPointCount();
  ASSERT_TRUE(livequote::Pump([p, per] { return p->m_arDays.size() == 1 && p->m_nCount >= per + 200; }, 20))
      << live.ServerLog();
  std::vector<uint8_t> subscribe(28, 0);
  subscribe[0] = 0x01;
  subscribe[1] = 0x0A;
  memcpy(subscribe.data() + 8, &deferred->codeInfo, sizeof(CodeInfo));
  subscribe[16] = 1;
  memcpy(subscribe.data() + 20, &deferred->codeInfo, sizeof(CodeInfo));
  ASSERT_GT(session.SendToConnection(subscribe.data(), static_cast<int>(subscribe.size()), 0, 1), 0);
  ASSERT_TRUE(livequote::Pump([p, per] { return p->m_nCount >= per + 241; }, 20)) << live.ServerLog();
  // the day before is the server's own day: its minutes, the closing one
  // too, deal that day's volume
  const int dayBefore = LastDayVolume(live.data, "AUTD");
  int64_t dealt = 0;
  int largest = *std::max_element(volumes.begin(), volumes.end());
  for (int i = 0; i < per; ++i) dealt += p->m_pVolume[i], largest = std::max(largest, p->m_pVolume[i]);
  EXPECT_EQ(dealt, dayBefore);
  for (int i = 0; i < 241; ++i) ASSERT_EQ(p->m_pVolume[per + i], volumes[i]) << "today, minute " << i;
  EXPECT_EQ(p->m_pVolumeFigure->topValue, largest) << "the volume figure is scaled by the largest minute";
  g_pane = nullptr;
  pane.reset();
  DestroyWindow(viewWindow);
}

// The program's request serial moves on when another page asks for its data
// while the pane's request is on its way: the server's answer of the pane's
// request is still the pane's.
TEST_F(LiveTrendTest, APaneTakesItsAnswerThoughAnotherPageAskedMeanwhile) {
  livequote::LiveQuote live;
  ASSERT_TRUE(live.Start(folder->Native("Communication.ini"), {"--seed", "20260105"})) << live.why;
  commlink::QuoteSession& session = *live.session;
  StockUserInfo* deferred = ServersInstrument(live.data, 0x6101, "AUTD");
  const std::vector<int> prices = livequote::ServerPrices(live.data, "AUTD");
  ASSERT_EQ(prices.size(), 241u);
  HWND viewWindow = livequote::MakeWindow("LiveTrendView", ViewWindow);
  session.AddCommDataReceiver(viewWindow);
  // the market list asks for its prices next
  SendRequestsTo(session, [] { AdvanceRequestSerial(1); });
  CCutStockTrend* p = MakePane(deferred);
  g_pane = p;
  g_view = &view;
  p->RequestData();
  ASSERT_TRUE(livequote::Pump([p] { return p->m_nCount >= 241; }, 20)) << live.ServerLog();
  for (int i = 0; i < 241; ++i) ASSERT_EQ(p->m_pPoints[i].lPrice, prices[i]) << "minute " << i;
  g_pane = nullptr;
  pane.reset();
  DestroyWindow(viewWindow);
}

// A server folder holding a currency pair of its own (the server's market
// has none): a rate that holds for two minutes at a time.
void WriteCurrencyPair(testsupport::TempDir& serverDir) {
  const std::string data = serverDir.File("data");
  ::mkdir(data.c_str(), 0700);
  ASSERT_TRUE(testsupport::WriteFile(data + "/instruments.txt", "33024 EURUSD pair 10850\n"));
  std::string trend;
  for (int i = 0; i < 241; ++i) trend += std::to_string(10850 + (i / 2) % 5 - 2) + " 7\n";
  ASSERT_TRUE(testsupport::WriteFile(data + "/trend-EURUSD.txt", trend));
  ASSERT_TRUE(testsupport::WriteFile(data + "/day-EURUSD.txt", "20260102 10800 10900 10700 10850 5\n"));
}

// The server's real-time pushes of a foreign-exchange class instrument carry
// its bid and ask where other classes have the day's volume: the minute mode
// counts a price change as a minute's volume, and the tick mode makes a tick
// of each new rate, whatever the bid and ask do.
TEST_F(LiveTrendTest, AForeignExchangePaneTakesTheServersRealTimePushesInBothModes) {
  for (const bool tick : {false, true}) {
    SCOPED_TRACE(tick ? "tick mode" : "minute mode");
    livequote::LiveQuote live;
    WriteCurrencyPair(live.serverDir);
    ASSERT_TRUE(live.Start(folder->Native("Communication.ini"),
                           {"--seed", "20260105", "--trend-points", "200", "--pushes", "6"}))
        << live.why;
    commlink::QuoteSession& session = *live.session;
    StockUserInfo* pair = ServersInstrument(live.data, 0x8100, "EURUSD");
    const std::vector<int> prices = livequote::ServerPrices(live.data, "EURUSD");
    ASSERT_EQ(prices.size(), 241u);
    HWND viewWindow = livequote::MakeWindow("LiveTrendView", ViewWindow);
    session.AddCommDataReceiver(viewWindow);
    SendRequestsTo(session);
    CCutStockTrend* p = MakePane(pair, 0x3000 | (tick ? TrendStyle::Tick : 0));
    g_pane = p;
    g_view = &view;
    p->RequestData();
    ASSERT_TRUE(livequote::Pump([p] { return p->m_nCount >= 200; }, 20)) << live.ServerLog();
    ASSERT_EQ(p->m_nCount, 200);
    // the trend answer's real-time record is the foreign-exchange one: its
    // last rate, then the bid and ask around it
    if (!tick) {
      int32_t rates[3] = {};
      memcpy(rates, p->m_dayHead + 8 + 12, sizeof rates);
      EXPECT_EQ(rates[0], prices[199]);
      EXPECT_EQ(rates[1], prices[199] - 1) << "bid";
      EXPECT_EQ(rates[2], prices[199] + 1) << "ask";
    }
    // the pushes carry minutes 200 to 205; a tick each where the rate moved
    int expected = 200;
    for (int m = 200; m < 206; ++m) expected += tick ? (prices[m] != prices[m - 1]) : 1;
    if (tick) {
      ASSERT_LT(expected, 206) << "a minute with an unmoved rate shows that it makes no tick";
    }
    std::vector<uint8_t> subscribe(28, 0);
    subscribe[0] = 0x01;
    subscribe[1] = 0x0A;
    memcpy(subscribe.data() + 8, &pair->codeInfo, sizeof(CodeInfo));
    subscribe[16] = 1;
    memcpy(subscribe.data() + 20, &pair->codeInfo, sizeof(CodeInfo));
    ASSERT_GT(session.SendToConnection(subscribe.data(), static_cast<int>(subscribe.size()), 0, 1), 0);
    // the last push is taken once the head holds its bid
    ASSERT_TRUE(livequote::Pump(
        [p, &prices] {
          int32_t bid = 0;
          memcpy(&bid, p->m_dayHead + 8 + 16, 4);
          return bid == prices[205] - 1;
        },
        20))
        << live.ServerLog();
    ASSERT_EQ(p->m_nCount, expected);
    int32_t ask = 0;
    memcpy(&ask, p->m_dayHead + 8 + 20, 4);
    EXPECT_EQ(ask, prices[205] + 1);
    int k = 200;
    for (int m = 200; m < 206; ++m) {
      if (tick && prices[m] == prices[m - 1]) continue;
      EXPECT_EQ(p->m_pPoints[k].lPrice, prices[m]) << "minute " << m;
      EXPECT_EQ(p->m_pVolume[k], 1) << "one price change, minute " << m;
      if (tick) {
        EXPECT_EQ(p->m_pPoints[k].lTag, m) << "the tick's minute";
        EXPECT_EQ(p->m_pHolding[k], 0) << "the ask rate is no holding";
      }
      ++k;
    }
    g_pane = nullptr;
    pane.reset();
    DestroyWindow(viewWindow);
  }
}

}  // namespace
