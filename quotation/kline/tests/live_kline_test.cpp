// End to end on loopback: a K-line pane asks the simulated quote server for
// its bars through the quote communication library, takes the answers, asks
// for older days until the server has none, and switches to minute bars.
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "quotation/chart/ChartView.h"
#include "quotation/chart/tests/support.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/QuoteSession.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "tradeapi/tests/support.h"

namespace {

commlink::CCommDataManager* g_manager = nullptr;
commlink::QuoteSession* g_session = nullptr;
CCutTechAnalysis* g_pane = nullptr;
CQVView* g_view = nullptr;
int g_ready = 0;

LRESULT CALLBACK Route(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam) {
    auto* notify = reinterpret_cast<quotepackets::CommNotifyData*>(lParam);
    if (notify->kind == quotepackets::NotifyReady) ++g_ready;
    return g_manager->OnCommData(g_session, wParam, lParam);
  }
  if (message == WM_TIMER) {
    reinterpret_cast<commlink::CommThreadData*>(wParam)->Tick();
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// The view's window hands the answers to the pane as the views do.
LRESULT CALLBACK ViewWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam && g_pane) {
    g_pane->OnAnswerData(reinterpret_cast<const void*>(lParam), g_view);
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

HWND MakeWindow(const char* name, WNDPROC procedure) {
  WNDCLASS type{};
  type.lpfnWndProc = procedure;
  type.lpszClassName = name;
  RegisterClass(&type);
  return CreateWindowEx(0, name, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

std::string ProgramFolderOfTest() {
  char path[4096] = {};
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string text(path, n > 0 ? static_cast<size_t>(n) : 0);
  return text.substr(0, text.rfind('/') + 1);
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

std::vector<int> ServerPrices(const std::string& folder, const char* code) {
  std::ifstream file(folder + "/trend-" + code + ".txt");
  std::vector<int> prices;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int price = 0;
    if (fields >> price) prices.push_back(price);
  }
  return prices;
}

bool Pump(const std::function<bool()>& done, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  MSG message;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    if (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    else MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  return done();
}

class LiveFrame : public commlink::SessionFrame {};

TEST(LiveKLine, APaneShowsTheServersDaysTheirOlderPagesAndMinuteBars) {
  ChartTestFolder folder;
  testsupport::TempDir serverDir;
  testsupport::Child server;
  const int port = testsupport::FreePort();
  const std::string data = serverDir.File("data");
  ASSERT_TRUE(server.Start({ProgramFolderOfTest() + "quotesrv", "--port", std::to_string(port), "--data", data,
                            "--seed", "20260105", "--log", serverDir.File("server.log")},
                           serverDir.File("out.log")));
  ASSERT_TRUE(testsupport::WaitForPort(port, 10000));

  const CString file(folder.Native("Communication.ini").c_str());
  siteconfig::ConnectInfo entry{};
  strcpy(entry.name, "行情一");
  strcpy(entry.address, "127.0.0.1");
  strcpy(entry.user, "trader");
  strcpy(entry.password, "secret");
  entry.port = static_cast<uint16_t>(port);
  ASSERT_TRUE(siteconfig::WriteServerEntry(entry, file));
  ASSERT_TRUE(siteconfig::SetCurrentServer("行情一", 1, file));

  HWND route = MakeWindow("LiveKLineRoute", Route);
  commlink::CCommDataManager manager;
  manager.SetConfigurationFile(static_cast<const char*>(file));
  LiveFrame frame;
  commlink::QuoteSession session(manager, &frame);
  g_manager = &manager;
  g_session = &session;
  g_ready = 0;
  commlink::CommThreadData* holder = manager.CreateHolder(1, route);
  ASSERT_TRUE(holder->connection) << "the quote library loads by name";
  holder->countdown = 0;
  holder->Tick();
  const std::string log = serverDir.File("server.log");
  ASSERT_TRUE(Pump([] { return g_ready > 0; }, 20)) << testsupport::ReadFile(log);

  AddTestMarket(0x8200, {TestKind{0x8200, {"AUTD"}}});
  const CodeInfo key = MakeCode(0x8200, "AUTD");
  StockUserInfo* gold = GetStockByCodeInfo(&key, 0);
  ASSERT_TRUE(gold);
  const std::vector<ServerDay> days = ServerDays(data, "AUTD");
  ASSERT_EQ(120u, days.size());

  HWND viewWindow = MakeWindow("LiveKLineView", ViewWindow);
  session.AddCommDataReceiver(viewWindow);
  GetKLineHost().postRequests = [&session](int, RequestList& requests, LengthList& lengths, const StockList&,
                                           uint32_t) {
    for (size_t i = 0; i < requests.size(); ++i) session.SendToConnection(requests[i], lengths[i], 0, 1);
  };
  CQVView view;
  auto pane = std::make_unique<CCutTechAnalysis>(&view, gold, 3, 6, 0, 0);
  pane->SetRect(RECT{0, 0, 600, 400}, &view);
  g_pane = pane.get();
  g_view = &view;
  CCutTechAnalysis* p = pane.get();

  // the first request asks for what the figure shows, at least 80 days: the newest come
  p->RequestData();
  const size_t asked = p->Road().Params().count;
  ASSERT_GE(asked, 80u);
  ASSERT_LT(asked, 120u);
  ASSERT_TRUE(Pump([p, asked] { return p->Working().size() >= asked; }, 20)) << testsupport::ReadFile(log);
  EXPECT_EQ(asked, p->Working().size());
  EXPECT_EQ(static_cast<uint32_t>(days.back().date), p->Working().back().date);
  // older days page in at the front until the server has no more
  p->HandleCommand(VK_LEFT, 0, 0);
  ASSERT_TRUE(Pump([p] { return p->Working().size() >= 120; }, 20)) << testsupport::ReadFile(log);
  ASSERT_EQ(120u, p->Working().size());
  for (size_t i = 0; i < days.size(); ++i) {
    const KLineBar& bar = p->Working()[i];
    ASSERT_EQ(static_cast<uint32_t>(days[i].date), bar.date) << i;
    ASSERT_EQ(days[i].close, bar.close) << i;
    ASSERT_EQ(days[i].high, bar.high) << i;
  }
  p->HandleCommand(VK_LEFT, 0, 0);
  ASSERT_TRUE(Pump([p] { return p->Road().History().start == -1; }, 20)) << "the server says it has no older days";
  EXPECT_EQ(0, GetMoreHistoryCount(p->Road().History(), 6));
  EXPECT_EQ(120, p->GetMainFigure()->DataCount());
  EXPECT_GT(p->IndicatorOf(p->FindFigureByName("MA"))->Lines()[0].values[119], 0);

  // one-minute bars: the trend's minutes after the opening point
  const std::vector<int> prices = ServerPrices(data, "AUTD");
  ASSERT_EQ(241u, prices.size());
  p->HandleCommand(VK_F8, 1, 1);
  const size_t minutes = p->Road().Params().count;
  ASSERT_TRUE(Pump([p, minutes] { return p->Working().size() >= minutes; }, 20)) << testsupport::ReadFile(log);
  ASSERT_EQ(minutes, p->Working().size());
  for (size_t i = 0; i < minutes; ++i) {
    const KLineBar& bar = p->Working()[i];
    ASSERT_TRUE(IsValidMinuteDate(bar.date)) << bar.date;
    ASSERT_EQ(prices[241 - minutes + i], bar.close) << i;
  }
  EXPECT_EQ(1500u, p->Working().back().date % 10000) << "the last minute is 15:00";

  g_pane = nullptr;
  GetKLineHost().postRequests = nullptr;
  pane.reset();
  server.Stop();
  manager.Shutdown();
  DestroyWindow(viewWindow);
  DestroyWindow(route);
}

}  // namespace
