#pragma once
// End to end on loopback: the simulated quote server started for one test,
// a server entry for it in a Communication.ini, and the data link's manager
// and quote session logged in to it through the quote communication library
// loaded by name, as the market program does. Header only, for the test
// programs of the folders that show quote data.
#include <unistd.h>
#include <windows.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/winuser.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/QuoteSession.h"
#include "quotation/datalink/SiteConfig.h"
#include "tradeapi/tests/support.h"

namespace livequote {

// The folder of the running test program, where quotesrv is built.
inline std::string ProgramFolderOfTest() {
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string text(path, n > 0 ? static_cast<size_t>(n) : 0);
  return text.substr(0, text.rfind('/') + 1);
}

inline HWND MakeWindow(const char* name, WNDPROC procedure) {
  WNDCLASS type{};
  type.lpfnWndProc = procedure;
  type.lpszClassName = name;
  RegisterClass(&type);
  return CreateWindowEx(0, name, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// Runs the thread's messages until `done` holds or the seconds pass.
inline bool Pump(const std::function<bool()>& done, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  MSG message;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    if (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    else MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  return done();
}

// The prices (first column) of the server's day of an instrument, from its
// data folder.
inline std::vector<int> ServerPrices(const std::string& folder, const char* code) {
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

// Writes a server entry `name` on the loopback port with the test login
// (trader, secret) into the configuration `file`.
inline bool WriteLoopbackServer(const CString& file, const char* name, int port) {
  siteconfig::ConnectInfo entry{};
  std::strncpy(entry.name, name, sizeof entry.name - 1);
  std::strcpy(entry.address, "127.0.0.1");
  std::strcpy(entry.user, "trader");
  std::strcpy(entry.password, "secret");
  entry.port = static_cast<uint16_t>(port);
  return siteconfig::WriteServerEntry(entry, file);
}

class LiveQuote;
inline LiveQuote*& Current() {
  static LiveQuote* live = nullptr;
  return live;
}

class LiveQuote {
 public:
  LiveQuote() { Current() = this; }
  ~LiveQuote() {
    server.Stop();
    if (manager) manager->Shutdown();
    if (route) DestroyWindow(route);
    if (Current() == this) Current() = nullptr;
  }
  LiveQuote(const LiveQuote&) = delete;
  LiveQuote& operator=(const LiveQuote&) = delete;

  // Starts quotesrv on a port it picks itself (named in its port file, so
  // that no other program can take it in between) with its data in the
  // server folder and `arguments` besides, names it as the current server of
  // market class 1 in `communicationIni`, and logs the quote session in;
  // false, with the reason in `why`, when any step fails.
  bool Start(const std::string& communicationIni, const std::vector<std::string>& arguments) {
    data = serverDir.File("data");
    log = serverDir.File("server.log");
    const std::string portFile = serverDir.File("quotesrv.port");
    unlink(portFile.c_str());
    std::vector<std::string> command = {
        ProgramFolderOfTest() + "quotesrv", "--port", "0", "--port-file", portFile, "--data", data, "--log", log};
    command.insert(command.end(), arguments.begin(), arguments.end());
    if (!server.Start(command, serverDir.File("out.log"))) return Fail("quotesrv did not start");
    port = testsupport::PortOfPortFile(portFile, 10000);
    if (port <= 0) return Fail("quotesrv did not start");
    const CString file(communicationIni.c_str());
    if (!WriteLoopbackServer(file, "行情一", port) || !siteconfig::SetCurrentServer("行情一", 1, file))
      return Fail("the server entry was not written");
    route = MakeWindow("LiveQuoteRoute", Route);
    manager.reset(new commlink::CCommDataManager);
    manager->SetConfigurationFile(static_cast<const char*>(file));
    session.reset(new commlink::QuoteSession(*manager, &frame));
    commlink::CommThreadData* holder = manager->CreateHolder(1, route);
    if (!holder->connection) return Fail("the quote library did not load by name");
    holder->countdown = 0;
    holder->Tick();
    if (!Pump([this] { return ready > 0; }, 20)) return Fail("no login: " + testsupport::ReadFile(log));
    return true;
  }
  std::string ServerLog() const { return testsupport::ReadFile(log); }

  testsupport::TempDir serverDir;
  testsupport::Child server;
  int port = 0;
  std::string data, log, why;
  commlink::SessionFrame frame;
  std::unique_ptr<commlink::CCommDataManager> manager;
  std::unique_ptr<commlink::QuoteSession> session;
  HWND route = nullptr;
  int ready = 0;

 private:
  bool Fail(const std::string& reason) {
    why = reason;
    return false;
  }
  // The connection's window: the library's reports to the manager, the
  // holder's timer to the holder.
  static LRESULT CALLBACK Route(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LiveQuote* live = Current();
    if (live && message == RegisterWindowMessage("QEL Comm Data") && lParam) {
      auto* notify = reinterpret_cast<quotepackets::CommNotifyData*>(lParam);
      if (notify->kind == quotepackets::NotifyReady) ++live->ready;
      return live->manager->OnCommData(live->session.get(), wParam, lParam);
    }
    if (message == WM_TIMER) {
      reinterpret_cast<commlink::CommThreadData*>(wParam)->Tick();
      return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
  }
};

}  // namespace livequote
