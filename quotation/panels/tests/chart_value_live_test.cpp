// End to end on loopback: the chart-value tab asks the simulated quote
// server for its instrument's price limits and trading statistics through
// the quote communication library, and its grid, registered for the
// session's answers, shows them; once switched to another contract, the
// answers of what it asked for the first one no longer reach its rows.
#include <afxwin.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/QuoteSession.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/panels/DefRightPanels.h"
#include "quotation/panels/GridFinance.h"
#include "support.h"
#include "tradeapi/tests/support.h"

namespace {

commlink::CCommDataManager* g_manager = nullptr;
commlink::QuoteSession* g_session = nullptr;
int g_ready = 0;

LRESULT CALLBACK Route(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam) {
    const auto* notify = reinterpret_cast<quotepackets::CommNotifyData*>(lParam);
    if (notify->kind == quotepackets::NotifyReady) ++g_ready;
    return g_manager->OnCommData(g_session, wParam, lParam);
  }
  if (message == WM_TIMER) {
    reinterpret_cast<commlink::CommThreadData*>(wParam)->Tick();
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

class SessionFrame : public commlink::SessionFrame {
 public:
  void PostToFrame(int, LPARAM) override {}
  void PostRequestPackets(int, const std::vector<std::vector<uint8_t>>&, int) override {}
};

std::string ProgramFolderOfTest() {
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string text(path, n > 0 ? static_cast<size_t>(n) : 0);
  return text.substr(0, text.rfind('/') + 1);
}

template <class Done>
bool Pump(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  MSG message;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    if (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    else MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  return done();
}

// The number after the sign character of a cell.
double Value(const CString& text) { return text.GetLength() > 1 ? std::atof(text.Mid(1)) : 0; }

TEST(ChartValueLive, TheTabShowsTheServersLimitsAndStatistics) {
  PanelsProgramFolder folder;
  HostWindow host;
  TestMarket market{0x8100, {"AU9999", "AG9999"}, 100};
  testsupport::TempDir serverDir;
  testsupport::Child server;
  const int port = testsupport::FreePort();
  ASSERT_TRUE(
      testsupport::WriteFile(serverDir.File("instruments.txt"), "33024 AU9999 gold 39000\n33024 AG9999 silver 5000\n"));
  ASSERT_TRUE(testsupport::WriteFile(serverDir.File("trend-AU9999.txt"), "39100 5\n39200 3\n38900 2\n"));
  ASSERT_TRUE(testsupport::WriteFile(serverDir.File("day-AU9999.txt"),
                                     "20261215 38000 38500 37800 38200 100\n20261216 38200 39500 38100 39000 120\n"));
  ASSERT_TRUE(server.Start({ProgramFolderOfTest() + "quotesrv", "--port", std::to_string(port), "--data",
                            serverDir.File(""), "--trend-points", "3", "--log", serverDir.File("server.log")},
                           serverDir.File("out.log")));
  ASSERT_TRUE(testsupport::WaitForPort(port, 10000));
  const std::string file = folder.native + "Communication.ini";
  siteconfig::ConnectInfo entry{};
  std::strcpy(entry.name, "行情一");
  std::strcpy(entry.address, "127.0.0.1");
  std::strcpy(entry.user, "trader");
  entry.port = static_cast<uint16_t>(port);
  const CString windowsFile = platform::WindowsPath(file).c_str();
  ASSERT_TRUE(siteconfig::WriteServerEntry(entry, windowsFile));
  ASSERT_TRUE(siteconfig::SetCurrentServer("行情一", 1, windowsFile));

  WNDCLASS windowClass{};
  windowClass.lpfnWndProc = Route;
  windowClass.lpszClassName = "ChartValueRoute";
  RegisterClass(&windowClass);
  HWND route = CreateWindowEx(0, "ChartValueRoute", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  commlink::CCommDataManager manager;
  SessionFrame frame;
  manager.SetConfigurationFile(static_cast<const char*>(windowsFile));
  auto session = std::make_unique<commlink::QuoteSession>(manager, &frame);
  g_manager = &manager;
  g_session = session.get();
  g_ready = 0;
  commlink::CommThreadData* holder = manager.CreateHolder(1, route);
  ASSERT_TRUE(holder && holder->connection) << "the library loads and takes its settings";
  holder->countdown = 0;
  holder->Tick();
  ASSERT_TRUE(Pump([] { return g_ready > 0; })) << testsupport::ReadFile(serverDir.File("server.log"));

  CodeInfo code{};
  code.type = static_cast<short>(0x8100);
  std::memcpy(code.code, "AU9999", 6);
  StockUserInfo* gold = GetStockByCodeInfo(&code, 0);
  ASSERT_NE(gold, nullptr);
  gold->prevClose = 39000;
  std::unique_ptr<CDefRightBase> panel(MakeRightPanel(&host, RightTab::ChartValue));
  panel->MoveWindow(0, 0, 200, 380);
  panel->SetStock(gold);
  auto* grid = dynamic_cast<CGridFinance*>(panel->GetGrid());
  ASSERT_NE(grid, nullptr);
  session->AddCommDataReceiver(grid->GetSafeHwnd());

  // the view's query of the tab gives its requests; they go to the server
  BYTE serial = GetQuoteRequests().AdvanceRequestSerial(0);
  short length = 0;
  PanelQuery query{RightTab::ChartValue, 0, &serial, &length, gold};
  std::unique_ptr<std::vector<RequestPacket>> requests(reinterpret_cast<std::vector<RequestPacket>*>(panel->SendMessage(
      RegisteredMessage(MessageId::ParentMsg), RightTab::ChartValue, reinterpret_cast<LPARAM>(&query))));
  ASSERT_TRUE(requests);
  for (const RequestPacket& packet : *requests)
    EXPECT_GT(session->SendToConnection(packet.data(), static_cast<int>(packet.size()), 0, 1), 0);
  ASSERT_TRUE(Pump([&] { return grid->GetRowCount() >= 18 && grid->GetItemText(0, 0) == "涨停价"; }))
      << testsupport::ReadFile(serverDir.File("server.log"));

  auto cell = [&](int row) { return grid->GetItemText(row, 1); };
  EXPECT_EQ(cell(0)[0], '+');
  EXPECT_DOUBLE_EQ(Value(cell(0)), 42900);
  EXPECT_EQ(cell(1)[0], '-');
  EXPECT_DOUBLE_EQ(Value(cell(1)), 35100);
  EXPECT_EQ(std::string(cell(6)), "3笔");
  EXPECT_EQ(std::string(cell(5)), "0.39万");
  EXPECT_EQ(cell(11)[0], '-') << "the 10-day average below the last price";
  EXPECT_DOUBLE_EQ(Value(cell(11)), 38600);
  EXPECT_EQ(cell(14)[0], '+');
  EXPECT_DOUBLE_EQ(Value(cell(14)), 39500) << "the month's high";
  EXPECT_DOUBLE_EQ(Value(cell(15)), 37800) << "the month's low";
  ASSERT_NE(grid->GetStatistics(), nullptr);
  EXPECT_EQ(grid->GetStatistics()->totalVolume, 10u);
  EXPECT_EQ(grid->GetStatistics()->newPrice, 38900);

  // asked for gold, then switched to silver before the answers came: the
  // silver limits asked for next fill the rows, nothing of gold's answers
  CodeInfo silverCode = code;
  std::memset(silverCode.code, 0, sizeof silverCode.code);
  std::memcpy(silverCode.code, "AG9999", 6);
  StockUserInfo* silver = GetStockByCodeInfo(&silverCode, 0);
  ASSERT_NE(silver, nullptr);
  silver->prevClose = 5000;
  auto ask = [&](StockUserInfo* stock) {
    BYTE next = GetQuoteRequests().AdvanceRequestSerial(1);
    PanelQuery again{RightTab::ChartValue, 0, &next, &length, stock};
    return std::unique_ptr<std::vector<RequestPacket>>(reinterpret_cast<std::vector<RequestPacket>*>(panel->SendMessage(
        RegisteredMessage(MessageId::ParentMsg), RightTab::ChartValue, reinterpret_cast<LPARAM>(&again))));
  };
  requests = ask(gold);
  ASSERT_TRUE(requests);
  for (const RequestPacket& packet : *requests)
    EXPECT_GT(session->SendToConnection(packet.data(), static_cast<int>(packet.size()), 0, 1), 0);
  panel->SetStock(silver);
  EXPECT_EQ(grid->GetRowCount(), 0) << "none of gold's figures shown for silver";
  requests = ask(silver);
  ASSERT_TRUE(requests);
  const RequestPacket& silverLimits = requests->front();  // the price limits only
  EXPECT_GT(session->SendToConnection(silverLimits.data(), static_cast<int>(silverLimits.size()), 0, 1), 0);
  ASSERT_TRUE(Pump([&] { return grid->GetRowCount() >= 2 && Value(cell(1)) > 0; }))
      << testsupport::ReadFile(serverDir.File("server.log"));
  EXPECT_DOUBLE_EQ(Value(cell(0)), 5500);
  EXPECT_DOUBLE_EQ(Value(cell(1)), 4500);
  EXPECT_EQ(grid->GetRowCount(), 2) << "gold's statistics, answered before, took no rows";
  EXPECT_EQ(grid->GetStatistics(), nullptr);

  session->RemoveCommDataReceiver(grid->GetSafeHwnd());
  panel.reset();
  server.Stop();
  manager.Shutdown();
  DestroyWindow(route);
}

}  // namespace
