// End to end on loopback: a K-line pane asks the simulated quote server for
// its bars through the quote communication library, takes the answers, asks
// for older days until the server has none, and switches to minute bars.
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "platform/idtable.h"
#include "platform/wingdi_record.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/chart/tests/support.h"
#include "quotation/datalink/tests/live_quote.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/QuoteSession.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/kline/KLineFormulas.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "tradeapi/tests/support.h"

namespace {

CCutTechAnalysis* g_pane = nullptr;
CQVView* g_view = nullptr;
int g_pushes = 0;  // the real-time pushes the view's window took

// The view's window hands the answers to the pane as the views do.
// Its pushes are counted before a pane is made too.
LRESULT CALLBACK ViewWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam) {
    const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    const void* data = note->status == quotepackets::StatusComplete ? platform::Resolve(note->data) : nullptr;
    if (data && note->done >= 2 && quotepackets::ReadU16(static_cast<const uint8_t*>(data)) == 0x0A01) ++g_pushes;
  }
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam && g_pane) {
    g_pane->OnAnswerData(reinterpret_cast<const void*>(lParam), g_view);
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

struct ServerDay {
  int date, open, high, low, close;
};
std::vector<ServerDay> ServerDays(const std::string& folder, const char* code) {
  std::ifstream file(folder + "/day-" + code + ".txt");
  std::vector<ServerDay> days;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ServerDay day{};
    if (fields >> day.date >> day.open >> day.high >> day.low >> day.close) days.push_back(day);
  }
  return days;
}

// The simulated server logged in on the quote session, the gold contract
// listed and a view window that takes the session's answers; the pane
// over the contract is made by the test (after its indicator settings).
class LiveKLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(live.Start(folder.Native("Communication.ini"), ServerArguments())) << live.why;
    AddTestMarket(0x6100, {TestKind{0x6101, {"AUTD"}}});
    const CodeInfo key = MakeCode(0x6101, "AUTD");
    gold = GetStockByCodeInfo(&key, 0);
    ASSERT_TRUE(gold);
    viewWindow = livequote::MakeWindow("LiveKLineView", ViewWindow);
    live.session->AddCommDataReceiver(viewWindow);
    commlink::QuoteSession* session = live.session.get();
    GetKLineHost().postRequests = [session](int, RequestList& requests, LengthList& lengths, const StockList&,
                                            uint32_t) {
      for (size_t i = 0; i < requests.size(); ++i) session->SendToConnection(requests[i], lengths[i], 0, 1);
    };
  }
  void TearDown() override {
    g_pane = nullptr;
    GetKLineHost().postRequests = nullptr;
    pane.reset();
    if (viewWindow) DestroyWindow(viewWindow);
  }
  virtual std::vector<std::string> ServerArguments() const { return {"--seed", "20260105"}; }
  CCutTechAnalysis* MakePane(StockUserInfo* stock = nullptr, long width = 600) {
    pane = std::make_unique<CCutTechAnalysis>(&view, stock ? stock : gold, 3, 6, 0, 0);
    pane->SetRect(RECT{0, 0, width, 400}, &view);
    g_pane = pane.get();
    g_view = &view;
    return pane.get();
  }

  ChartTestFolder folder;
  livequote::LiveQuote live;
  StockUserInfo* gold = nullptr;
  HWND viewWindow = nullptr;
  CQVView view;
  std::unique_ptr<CCutTechAnalysis> pane;
};

TEST_F(LiveKLine, APaneShowsTheServersDaysTheirOlderPagesAndMinuteBars) {
  const std::string& data = live.data;
  const std::vector<ServerDay> days = ServerDays(data, "AUTD");
  ASSERT_EQ(120u, days.size());
  CCutTechAnalysis* p = MakePane();

  // the first request asks for what the figure shows: the newest come
  p->RequestData();
  const size_t asked = p->Road().Params().count;
  ASSERT_GE(asked, size_t(p->GetMainFigure()->ShownCount()));
  ASSERT_LT(asked, 120u);
  ASSERT_TRUE(livequote::Pump([p, asked] { return p->Working().size() >= asked; }, 20)) << live.ServerLog();
  EXPECT_EQ(asked, p->Working().size());
  EXPECT_EQ(static_cast<uint32_t>(days.back().date), p->Working().back().date);
  // older days page in at the front until the server has no more
  p->HandleCommand(VK_LEFT, 0, 0);
  ASSERT_TRUE(livequote::Pump([p] { return p->Working().size() >= 120; }, 20)) << live.ServerLog();
  ASSERT_EQ(120u, p->Working().size());
  for (size_t i = 0; i < days.size(); ++i) {
    const KLineBar& bar = p->Working()[i];
    ASSERT_EQ(static_cast<uint32_t>(days[i].date), bar.date) << i;
    ASSERT_EQ(days[i].close, bar.close) << i;
    ASSERT_EQ(days[i].high, bar.high) << i;
  }
  p->HandleCommand(VK_LEFT, 0, 0);
  ASSERT_TRUE(livequote::Pump([p] { return p->Road().History().start == -1; }, 20))
      << "the server says it has no older days";
  EXPECT_EQ(0, GetMoreHistoryCount(p->Road().History(), 6));
  EXPECT_EQ(120, p->GetMainFigure()->DataCount());
  EXPECT_GT(p->IndicatorOf(p->FindFigureByName("MA"))->Lines()[0].values[119], 0);

  // one-minute bars: the trend's minutes after the opening point
  const std::vector<int> prices = livequote::ServerPrices(data, "AUTD");
  ASSERT_EQ(241u, prices.size());
  p->HandleCommand(VK_F8, 1, 1);
  const size_t minutes = p->Road().Params().count;
  ASSERT_TRUE(livequote::Pump([p, minutes] { return p->Working().size() >= minutes; }, 20)) << live.ServerLog();
  ASSERT_EQ(minutes, p->Working().size());
  for (size_t i = 0; i < minutes; ++i) {
    const KLineBar& bar = p->Working()[i];
    ASSERT_TRUE(IsValidMinuteDate(bar.date)) << bar.date;
    ASSERT_EQ(prices[241 - minutes + i], bar.close) << i;
  }
  EXPECT_EQ(1500u, p->Working().back().date % 10000) << "the last minute is 15:00";
}

// The server's days under an indicator of drawing functions: the pane draws
// a text over rising days and a stick on falling ones, not a line.
TEST_F(LiveKLine, AnIndicatorOfDrawingFunctionsDrawsItsTextsAndSticksOverTheServersDays) {
  SetIndicatorText("MACD", "DRAWTEXT(C>O, H, '涨');STICKLINE(C<O, O, C, 3, 0);");
  CCutTechAnalysis* p = MakePane();
  p->RequestData();
  const size_t asked = p->Road().Params().count;
  ASSERT_TRUE(livequote::Pump([p, asked] { return asked > 0 && p->Working().size() >= asked; }, 20))
      << live.ServerLog();

  CDrawTechKLine* figure = p->FindFigureByName("MACD");
  ASSERT_TRUE(figure);
  int rising = 0, falling = 0;
  for (int i = figure->FirstShown(); i < figure->DrawEnd(); ++i) {
    rising += p->Working()[i].close > p->Working()[i].open;
    falling += p->Working()[i].close < p->Working()[i].open;
  }
  ASSERT_GT(rising, 0);
  ASSERT_GT(falling, 0);
  HDC recorder = PlatformCreateRecordingDC(nullptr);
  CDC dc;
  dc.Attach(recorder);
  p->Draw(&dc, RECT{0, 0, 600, 400});
  PlatformTakeRecords(recorder);  // the pane drew; now its indicator's figure alone
  figure->Draw(&dc, RECT{0, 0, 600, 400});
  // The segments drawn are the grid's lines across the plot, the value
  // axis's ticks in the margin beside it, and the indicator's own lines.
  const RECT plot = figure->PlotRect();
  int texts = 0, squares = 0, grid = 0, joins = 0;
  POINT at{};
  for (const GdiRecord& record : PlatformTakeRecords(recorder)) {
    texts += record.call == "TextOut" && record.text == "涨";
    squares += record.call == "Rectangle";  // the texts' markers and the sticks
    if (record.call != "MoveToEx" && record.call != "LineTo") continue;
    const POINT to{record.args[0], record.args[1]};
    if (record.call == "LineTo") {
      const bool margin = std::max(at.x, to.x) <= plot.left || std::min(at.x, to.x) >= plot.right;
      if (at.x == plot.left && to.x == plot.right && at.y == to.y) ++grid;
      else if (!margin) ++joins;
    }
    at = to;
  }
  dc.Detach();
  ::DeleteDC(recorder);
  EXPECT_EQ(rising, texts) << "a text over each rising day";
  EXPECT_EQ(falling, squares - texts) << "a stick on each falling day";
  EXPECT_EQ(static_cast<int>(figure->GridY().size()), grid) << "the grid";
  EXPECT_EQ(0, joins) << "no line joins the marks";

  SetIndicatorText("MACD", nullptr);
}

// The frame of a page showing the contract: it sends the batches'
// containers to the quote connection and subscribes the contract with each.
class SessionFrame : public CQVBaseMainFrame {
 public:
  SessionFrame(commlink::QuoteSession& session, StockUserInfo* shown) : session_(session), shown_(shown) {}
  void SendRequestPacket(const void* packet, int length, int, int) override {
    ++containers;
    session_.SendToConnection(packet, length, 0, 1);
  }
  int GetPushStocks(StockList* stocks, int, RequestList*, LengthList*) override {
    stocks->push_back(shown_);
    return 1;
  }
  int containers = 0;

 private:
  commlink::QuoteSession& session_;
  StockUserInfo* shown_;
};

// A page opened again before the login shows the bars the local store
// answered; once connected, the first push of the contract asks the server
// for its bars, through the batching that subscribes the contract again.
// The server pushes on every subscription (the reset before a batch too):
// those pushes, before and after the server's bars, ask nothing more.
TEST_F(LiveKLine, StoredBarsAreAskedOfTheServerOnceOnThePushesThatFollow) {
  GetKLineHost().postRequests = [](int, RequestList&, LengthList&, const StockList&, uint32_t) {};
  CCutTechAnalysis* p = MakePane();
  p->RequestData();
  std::vector<ServerDay> days = ServerDays(live.data, "AUTD");
  ASSERT_GT(days.size(), 30u);
  days.resize(30);
  std::vector<uint8_t> stored(20 + 32 * days.size(), 0);
  const uint16_t type = 0x0402;
  const uint32_t key = p->Road().Key();
  const int32_t count = static_cast<int32_t>(days.size());
  memcpy(stored.data(), &type, 2);
  stored[2] = p->LastSerial();
  memcpy(stored.data() + 4, &key, 4);
  memcpy(stored.data() + 8, &gold->codeInfo, sizeof(CodeInfo));
  memcpy(stored.data() + 16, &count, 4);
  for (size_t i = 0; i < days.size(); ++i) {
    const int32_t record[] = {days[i].date, days[i].open, days[i].high, days[i].low, days[i].close};
    memcpy(stored.data() + 20 + 32 * i, record, sizeof record);
  }
  ASSERT_EQ(1, p->TakeAnswer(stored.data(), stored.size(), &view, true));
  ASSERT_TRUE(p->Road().LastFromLocalStore());

  GetKLineHost().postRequests = nullptr;
  SessionFrame frame(*live.session, gold);
  SetBaseMainFrame(&view, &frame);
  RequestList none;
  LengthList lengths;
  g_pushes = 0;
  PostRequestPackets(AdvanceRequestSerial(1), none, lengths, StockList{gold}, 0);
  // three pushes of each of the three subscriptions: the page's, the reset
  // before the pane's batch and the batch's; a pane asking on each push
  // would subscribe without end
  const bool settled =
      livequote::Pump([&] { return (!p->Road().LastFromLocalStore() && g_pushes >= 9) || frame.containers > 20; }, 20);
  SetBaseMainFrame(&view, nullptr);
  ASSERT_TRUE(settled) << live.ServerLog();
  EXPECT_EQ(3, frame.containers) << live.ServerLog();
  EXPECT_FALSE(p->Road().LastFromLocalStore());
  // the server's newest day before the pane's last bar, the bar the pushes
  // build on (today's, whether the server's days hold it yet or not)
  ASSERT_FALSE(p->Working().empty());
  const uint32_t today = p->Working().back().date;
  std::vector<ServerDay> served = ServerDays(live.data, "AUTD");
  while (!served.empty() && static_cast<uint32_t>(served.back().date) >= today) served.pop_back();
  ASSERT_FALSE(served.empty());
  const ServerDay newest = served.back();
  const auto shown = std::find_if(p->Working().begin(), p->Working().end(),
                                  [&](const KLineBar& bar) { return bar.date == static_cast<uint32_t>(newest.date); });
  ASSERT_NE(p->Working().end(), shown) << "the server's newest day";
  EXPECT_EQ(newest.close, shown->close);
}

// The server with its Shanghai shares as well.
class LiveStockKLine : public LiveKLine {
 protected:
  std::vector<std::string> ServerArguments() const override { return {"--seed", "20260105", "--stocks"}; }
};

// The data tip of a server's day under the mouse: its date and its volume,
// for the gold contract in kilograms (a kilogram a lot of AUTD).
TEST_F(LiveStockKLine, TheDataTipOfABarShowsTheServersDay) {
  AddTestMarket(0x1100, {TestKind{0x1101, {"600000"}}});
  const CodeInfo key = MakeCode(0x1101, "600000");
  struct Case {
    StockUserInfo* stock;
    const char* code;
    const char* volumeLabel;
  } cases[] = {{GetStockByCodeInfo(&key, 0), "600000", "成交量: "}, {gold, "AUTD", "成交量(公斤): "}};
  for (const Case& c : cases) {
    ASSERT_TRUE(c.stock) << c.code;
    CCutTechAnalysis* p = MakePane(c.stock);
    p->RequestData();
    const size_t asked = p->Road().Params().count;
    ASSERT_TRUE(livequote::Pump([p, asked] { return asked > 0 && p->Working().size() >= asked; }, 20))
        << live.ServerLog();
    CDrawTechKLine* kline = p->FindFigure(KLineFigureId::KLine);
    ASSERT_TRUE(kline);
    const int bar = kline->DrawEnd() - 2;
    const KLineBar& record = kline->Bars()[bar];
    ASSERT_GT(record.volume, 0u) << c.code;
    DataTipInfo tip;
    ASSERT_EQ(1, kline->GetDataTip(tip, bar, kline->PointOfValue(bar, (record.open + record.close) / 2.0)));
    const std::string text = tip.text.GetString();
    EXPECT_EQ(0u, text.find("日   期:  " + std::to_string(record.date) + " \r\n")) << text;
    const std::string volume = "\r\n" + std::string(c.volumeLabel) + std::to_string(record.volume) + "  \r\n";
    EXPECT_NE(std::string::npos, text.find(volume)) << c.code << ": " << text;
    EXPECT_EQ(std::to_string(record.date), std::string(tip.extra1)) << c.code;
  }
}

// The server's day so far ends at 23:54 of the gold bourse's night; its
// pushes carry the minutes after it, over midnight.
class LiveKLinePushes : public LiveKLine {
 protected:
  static constexpr int Today = 20261222, Traded = 235, Pushes = 10;
  std::vector<std::string> ServerArguments() const override {
    return {"--seed",
            "20260105",
            "--today",
            std::to_string(Today),
            "--exchange-day",
            "--trend-points",
            std::to_string(Traded),
            "--pushes",
            std::to_string(Pushes)};
  }
  // The gold bourse's trading day and sections (the night from 20:00 over
  // midnight) and the server's trend: a price and a volume a minute.
  void SetUpNight() {
    CQVBourseInfo* bourse = GetBourseInfoOfType(0x6101);
    KindRecord* kind = GetKindInfo(0x6101);
    ASSERT_TRUE(bourse && kind);
    bourse->date = Today;
    const short sections[] = {1200, 1440, 0, 150, 540, 690, 810, 930};
    for (int i = 0; i < SectionCount * 2; ++i) kind->sections[i] = i < 8 ? sections[i] : -1;
    std::ifstream file(live.data + "/trend-AUTD.txt");
    for (std::string line; std::getline(file, line);) {
      std::istringstream fields(line);
      int price = 0;
      uint32_t volume = 0;
      if (!line.empty() && line[0] != '#' && fields >> price >> volume)
        prices.push_back(price), volumes.push_back(volume);
    }
    ASSERT_EQ(661u, prices.size());
  }
  // Asks the server for its pushes of the gold contract.
  void Subscribe() {
    std::vector<uint8_t> subscribe(28, 0);
    subscribe[0] = 0x01;
    subscribe[1] = 0x0A;
    memcpy(subscribe.data() + 8, &gold->codeInfo, sizeof(CodeInfo));
    memcpy(subscribe.data() + 20, &gold->codeInfo, sizeof(CodeInfo));
    ASSERT_GT(live.session->SendToConnection(subscribe.data(), static_cast<int>(subscribe.size()), 0, 1), 0);
  }
  // The day's volume when the last push has come.
  uint32_t DayVolume() const {
    uint32_t total = 0;
    for (int i = 0; i < Traded + Pushes; ++i) total += volumes[static_cast<size_t>(i)];
    return total;
  }
  std::vector<int> prices;
  std::vector<uint32_t> volumes;
  std::unique_ptr<CWinApp> ownApp;  // the program's profile, where the test needs one (outlives the pane)
};

// One-minute bars of the server, then its real-time pushes: counted on from
// the day's totals of the real-time answer that came with the bars, every
// push, the first too, starts the bar of its minute after the server's
// newest bar, which stays as the server sent it.
TEST_F(LiveKLinePushes, PushedMinutesFollowTheServersNewestMinuteBar) {
  ASSERT_NO_FATAL_FAILURE(SetUpNight());
  CCutTechAnalysis* p = MakePane();
  p->HandleCommand(VK_F8, 1, 1);
  const size_t asked = std::min<size_t>(p->Road().Params().count, Traded - 1);
  ASSERT_GT(asked, 10u);
  const std::vector<KLineBar>& received = p->Road().Items()[0].received;
  ASSERT_TRUE(livequote::Pump([&] { return received.size() >= asked; }, 20)) << live.ServerLog();
  ASSERT_EQ(asked, received.size());
  const KLineBar newest = received.back();
  EXPECT_EQ(PackDate(1, 2026, 12, 21, 23, 54), newest.date) << "the night is the evening before";
  EXPECT_EQ(prices[Traded - 1], newest.close);

  ASSERT_NO_FATAL_FAILURE(Subscribe());
  const uint32_t dayVolume = DayVolume();
  ASSERT_TRUE(livequote::Pump([&] { return p->Road().Totals().lastVolume == dayVolume; }, 20))
      << "the last push: " << live.ServerLog();

  ASSERT_EQ(asked + Pushes, received.size());
  const KLineBar& kept = received[asked - 1];
  EXPECT_EQ(newest.date, kept.date);
  EXPECT_EQ(newest.close, kept.close);
  EXPECT_EQ(newest.high, kept.high);
  EXPECT_EQ(newest.volume, kept.volume);
  // 23:55 to 23:59 of the evening before, then midnight and the minutes after
  const int clocks[] = {2355, 2356, 2357, 2358, 2359, 0, 1, 2, 3, 4};
  for (int n = 0; n < Pushes; ++n) {
    SCOPED_TRACE(n);
    const KLineBar& bar = received[asked + static_cast<size_t>(n)];
    const int clock = clocks[n];
    EXPECT_EQ(PackDate(1, 2026, 12, clock >= 2000 ? 21 : 22, clock / 100, clock % 100), bar.date);
    EXPECT_EQ(prices[static_cast<size_t>(Traded + n)], bar.close);
    EXPECT_EQ(volumes[static_cast<size_t>(Traded + n)], bar.volume) << "the minute's own volume";
  }
  EXPECT_EQ(received.size(), p->Working().size());
}

// A pane opened after the session's pushes: the server's bars go on to the
// last minute pushed, over midnight, as its quotes do. Its one-minute bars
// hold each pushed minute (the evening's re-dated to the day before); a
// multi-period of one second holds the day's deals to the second, dated by
// the calendar day they fall on; the days end with today's so far.
TEST_F(LiveKLinePushes, APaneOpenedAfterThePushesHoldsThePushedMinutes) {
  ASSERT_NO_FATAL_FAILURE(SetUpNight());
  g_pushes = 0;
  ASSERT_NO_FATAL_FAILURE(Subscribe());
  ASSERT_TRUE(livequote::Pump([] { return g_pushes >= Pushes; }, 20)) << live.ServerLog();
  constexpr size_t Pushed = Traded + Pushes;  // the minutes the session has

  if (!AfxGetApp()) ownApp.reset(new CWinApp);
  CWinApp* app = AfxGetApp();
  ASSERT_TRUE(app);
  std::ofstream(folder.Native("Orionel.ini")).flush();
  const CString profile = folder.Windows("Orionel.ini");
  struct ProfileGuard {
    CWinApp* app;
    const char* before;
    ~ProfileGuard() { app->m_pszProfileName = before; }
  } guard{app, app->m_pszProfileName};
  app->m_pszProfileName = profile;
  app->WriteProfileInt("多日线天数", "多周期类型", 2);
  app->WriteProfileInt("多日线天数", "多秒钟", 1);

  const struct {
    int kind;
    uint16_t baseType;
    size_t records;  // what the server has of the session's minutes
    // the newest records: the trend's minute and its date
    std::vector<std::pair<size_t, uint32_t>> newest;
  } cases[] = {
      {1,
       192,
       Pushed - 1,
       {{Pushed - 6, PackDate(1, 2026, 12, 21, 23, 59)},
        {Pushed - 5, PackDate(1, 2026, 12, 22, 0, 0)},
        {Pushed - 1, PackDate(1, 2026, 12, 22, 0, 4)}}},
      {9, 224, Pushed, {{Pushed - 6, 1221235900u}, {Pushed - 5, 1222000000u}, {Pushed - 1, 1222000400u}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    CCutTechAnalysis* p = MakePane();
    p->HandleCommand(VK_F8, c.kind, c.kind);
    const auto params = p->Road().Params();  // a packed record: its fields are read by value
    ASSERT_EQ(c.baseType, uint16_t{params.baseType});
    const size_t asked = std::min<size_t>(params.count, c.records);
    ASSERT_GT(asked, 10u);
    const std::vector<KLineBar>& received = p->Road().Items()[0].received;
    ASSERT_TRUE(livequote::Pump([&] { return received.size() >= asked; }, 20)) << live.ServerLog();
    ASSERT_EQ(asked, received.size());
    for (const auto& [minute, date] : c.newest) {
      const KLineBar& bar = received[asked - (Pushed - minute)];
      SCOPED_TRACE(minute);
      EXPECT_EQ(date, bar.date);
      EXPECT_EQ(prices[minute], bar.close);
      EXPECT_EQ(volumes[minute], bar.volume) << "the minute's own deals";
    }
    EXPECT_EQ(received.size(), p->Working().size());
  }
  // the days end with today's so far: the day's totals as the last push's
  CCutTechAnalysis* p = MakePane();
  p->RequestData();
  const size_t asked = p->Road().Params().count;
  ASSERT_GT(asked, 0u);
  const std::vector<KLineBar>& days = p->Road().Items()[0].received;
  ASSERT_TRUE(livequote::Pump([&] { return days.size() >= asked; }, 20)) << live.ServerLog();
  const KLineBar& today = days.back();
  EXPECT_EQ(static_cast<uint32_t>(Today), today.date);
  EXPECT_EQ(prices[0], today.open);
  EXPECT_EQ(prices[Pushed - 1], today.close);
  EXPECT_EQ(DayVolume(), today.volume);
}

// A multi-period of three minutes over the server's one-minute records: its
// bars end at every third trading minute of the night; the pushed minutes
// after the server's newest bar make the bars that follow it, over
// midnight, each with the volume of its own minutes.
TEST_F(LiveKLinePushes, PushedMinutesMakeTheMultiPeriodsBarsAfterTheServersNewest) {
  ASSERT_NO_FATAL_FAILURE(SetUpNight());
  if (!AfxGetApp()) ownApp.reset(new CWinApp);
  CWinApp* app = AfxGetApp();
  ASSERT_TRUE(app);
  std::ofstream(folder.Native("Orionel.ini")).flush();
  const CString profile = folder.Windows("Orionel.ini");
  struct ProfileGuard {
    CWinApp* app;
    const char* before;
    ~ProfileGuard() { app->m_pszProfileName = before; }
  } guard{app, app->m_pszProfileName};
  app->m_pszProfileName = profile;
  app->WriteProfileInt("多日线天数", "多周期类型", 1);
  app->WriteProfileInt("多日线天数", "多分钟", 3);

  // wide enough for a page of the day's three-minute bars
  CCutTechAnalysis* p = MakePane(nullptr, 700);
  p->HandleCommand(VK_F8, 9, 9);
  ASSERT_EQ(9, p->PeriodKind());
  const auto params = p->Road().Params();  // a packed record: its fields are read by value
  EXPECT_EQ(3, int{params.multiplier});
  EXPECT_EQ(192, int{params.baseType});
  const std::vector<KLineBar>& received = p->Road().Items()[0].received;
  const size_t records = Traded - 1;  // the minutes after the opening point
  ASSERT_GE(size_t(params.count), records);
  ASSERT_TRUE(livequote::Pump([&] { return received.size() >= records; }, 20)) << live.ServerLog();
  ASSERT_EQ(records, received.size());
  const std::vector<KLineBar>& bars = p->Working();
  ASSERT_EQ(records / 3, bars.size());
  const KLineBar newest = bars.back();
  EXPECT_EQ(PackDate(1, 2026, 12, 21, 23, 54), newest.date) << "the night is the evening before";
  EXPECT_EQ(volumes[232] + volumes[233] + volumes[234], newest.volume);

  ASSERT_NO_FATAL_FAILURE(Subscribe());
  const uint32_t dayVolume = DayVolume();
  ASSERT_TRUE(livequote::Pump([&] { return p->Road().Totals().lastVolume == dayVolume; }, 20))
      << "the last push: " << live.ServerLog();
  // 23:55 to 00:04 follow, counted on from the real-time answer's totals
  struct Expected {
    int day, hhmm;
    std::vector<size_t> minutes;  // the trend's minutes of the bar
  } expected[] = {{21, 2357, {235, 236, 237}}, {22, 0, {238, 239, 240}}, {22, 3, {241, 242, 243}}, {22, 4, {244}}};
  ASSERT_EQ(records / 3 + 4, bars.size());
  const KLineBar& kept = bars[records / 3 - 1];
  EXPECT_EQ(newest.date, kept.date);
  EXPECT_EQ(newest.close, kept.close);
  EXPECT_EQ(newest.volume, kept.volume) << "the server's newest bar stays";
  for (size_t n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    const Expected& e = expected[n];
    const KLineBar& bar = bars[records / 3 + n];
    EXPECT_EQ(PackDate(1, 2026, 12, e.day, e.hhmm / 100, e.hhmm % 100), bar.date);
    uint32_t volume = 0;
    for (size_t minute : e.minutes) volume += volumes[minute];
    EXPECT_EQ(volume, bar.volume);
    EXPECT_EQ(prices[e.minutes.back()], bar.close);
    EXPECT_EQ(prices[e.minutes.front()], bar.open);
  }
}

}  // namespace
