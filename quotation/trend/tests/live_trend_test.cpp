// End to end on loopback: a trend pane asks the simulated quote server for
// the day's trend through the quote communication library, takes the answer
// and then follows the minutes the server pushes, until it holds the day.
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/idtable.h"
#include "platform/winuser.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/QuoteSession.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/trend/tests/support.h"
#include "tradeapi/tests/support.h"

namespace {

commlink::CCommDataManager* g_manager = nullptr;
commlink::QuoteSession* g_session = nullptr;
CCutStockTrend* g_pane = nullptr;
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

// The view's window: the answers go to the pane as the frame's dispatch hands them over.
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

// The prices of the server's day, from its data folder.
std::vector<int> ServerPrices(const std::string& folder, const char* code) {
  std::ifstream file(folder + "/trend-" + code + ".txt");
  std::vector<int> prices;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int price = 0, volume = 0;
    if (fields >> price >> volume) prices.push_back(price);
  }
  return prices;
}

// The cumulative volume of the server's first `minutes` minutes.
uint32_t ServerVolume(const std::string& folder, const char* code, int minutes) {
  std::ifstream file(folder + "/trend-" + code + ".txt");
  uint32_t total = 0;
  std::string line;
  while (minutes > 0 && std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int price = 0, volume = 0;
    if (fields >> price >> volume) {
      total += static_cast<uint32_t>(volume);
      --minutes;
    }
  }
  return total;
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

class LiveFrame : public commlink::SessionFrame {};

using LiveTrendTest = TrendFixture;

TEST_F(LiveTrendTest, APaneFollowsTheServersTrendAndItsPushes) {
  testsupport::TempDir serverDir;
  testsupport::Child server;
  const int port = testsupport::FreePort();
  const std::string data = serverDir.File("data");
  ASSERT_TRUE(
      server.Start({ProgramFolderOfTest() + "quotesrv", "--port", std::to_string(port), "--data", data, "--seed",
                    "20260105", "--trend-points", "200", "--pushes", "41", "--log", serverDir.File("server.log")},
                   serverDir.File("out.log")));
  ASSERT_TRUE(testsupport::WaitForPort(port, 10000));

  const CString file(folder->Native("Communication.ini").c_str());
  siteconfig::ConnectInfo entry{};
  strcpy(entry.name, "行情一");
  strcpy(entry.address, "127.0.0.1");
  strcpy(entry.user, "trader");
  strcpy(entry.password, "secret");
  entry.port = static_cast<uint16_t>(port);
  ASSERT_TRUE(siteconfig::WriteServerEntry(entry, file));
  ASSERT_TRUE(siteconfig::SetCurrentServer("行情一", 1, file));

  HWND route = MakeWindow("LiveTrendRoute", Route);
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
  auto pump = [](const std::function<bool()>& done, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    MSG message;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      if (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
      else MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return done();
  };
  ASSERT_TRUE(pump([] { return g_ready > 0; }, 20)) << testsupport::ReadFile(serverDir.File("server.log"));

  // the instrument as the server lists it
  AddTrendMarket(0x8100, {"AU9999"});
  StockUserInfo* gold = StockOf(0x8100, "AU9999");
  gold->prevClose = PreviousClose(data, "AU9999");
  const std::vector<int> prices = ServerPrices(data, "AU9999");
  ASSERT_EQ(prices.size(), 241u);

  HWND viewWindow = MakeWindow("LiveTrendView", ViewWindow);
  session.AddCommDataReceiver(viewWindow);
  GetTrendHost().postRequests = [&session](int, RequestList& requests, LengthList& lengths, const StockList&,
                                           uint32_t) {
    for (size_t i = 0; i < requests.size(); ++i) session.SendToConnection(requests[i], lengths[i], 0, 1);
  };
  CCutStockTrend* p = MakePane(gold);
  g_pane = p;
  g_view = &view;
  p->RequestData();
  ASSERT_TRUE(pump([p] { return p->m_nCount >= 200; }, 20)) << testsupport::ReadFile(serverDir.File("server.log"));
  EXPECT_EQ(p->m_nCount, 200) << "the answer carries the first 200 minutes";
  // the answer's real-time record carries the day's volume so far
  uint32_t volume = 0;
  memcpy(&volume, p->m_dayHead + 8 + 16, sizeof volume);
  EXPECT_EQ(ServerVolume(data, "AU9999", 200), volume);

  // the following minutes come as trend pushes
  std::vector<uint8_t> subscribe(28, 0);
  subscribe[0] = 0x06;
  subscribe[1] = 0x0A;
  memcpy(subscribe.data() + 8, &gold->codeInfo, sizeof(CodeInfo));
  subscribe[16] = 1;
  memcpy(subscribe.data() + 20, &gold->codeInfo, sizeof(CodeInfo));
  ASSERT_GT(session.SendToConnection(subscribe.data(), static_cast<int>(subscribe.size()), 0, 1), 0);
  ASSERT_TRUE(pump([p] { return p->m_nCount >= 241; }, 20)) << testsupport::ReadFile(serverDir.File("server.log"));
  for (int i = 0; i < 241; ++i) ASSERT_EQ(p->m_pPoints[i].lPrice, prices[i]) << "minute " << i;
  EXPECT_EQ(p->m_pTrendFigure->pointCount, 241);
  EXPECT_EQ(p->m_lRefPrice, gold->prevClose);

  g_pane = nullptr;
  pane.reset();
  server.Stop();
  manager.Shutdown();
  DestroyWindow(viewWindow);
  DestroyWindow(route);
}

}  // namespace
