/*
 * Gives the panel tests their surroundings: a host window, a temporary program folder and a
 * logged-in quote session against a local server process. LiveQuotes::Start writes the server's
 * data, starts it, records its port in the site file under the program folder, then opens the
 * session and pumps messages until a ready notice arrives. Communication messages and timer ticks
 * come in through one hidden window, whose procedure reaches the running manager and session
 * through file-wide pointers. Those pointers hold one live session at a time, and nothing arrives
 * unless the test keeps pumping.
 */
#include "support.h"

#include <unistd.h>

#include <chrono>

#include <stdlib.h>

#include <cstring>
#include <filesystem>

#include "platform/paths.h"
#include "platform/user_test.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/QuoteSession.h"
#include "quotation/datalink/SiteConfig.h"
#include "tradeapi/tests/support.h"

HostWindow::HostWindow() {
  CreateEx(0, AfxRegisterWndClass(0, nullptr, ::GetSysColorBrush(COLOR_BTNFACE)), "panel host", WS_POPUP | WS_VISIBLE,
           0, 0, 400, 400, nullptr, nullptr);
  platform::test::Pump();
}

HostWindow::~HostWindow() {
  DestroyWindow();
  platform::test::Pump();
}

PanelsProgramFolder::PanelsProgramFolder() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // literal.
  char pattern[] = "/tmp/qpanels-XXXXXX";
  native = std::string(mkdtemp(pattern)) + "/";
  UseProgramFolder(platform::WindowsPath(native).c_str());
}

PanelsProgramFolder::~PanelsProgramFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(native, ignored);
}

// ---- the live quote session

namespace {
commlink::CCommDataManager* g_manager = nullptr;
commlink::QuoteSession* g_session = nullptr;
int g_ready = 0;

// Ready notices are counted before the manager handles them, which is what Start waits on. With no
// manager set, a notice is answered with 0.
LRESULT CALLBACK Route(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam) {
    const auto* notify = reinterpret_cast<quotepackets::CommNotifyData*>(lParam);
    if (notify->kind == quotepackets::NotifyReady) ++g_ready;
    return g_manager ? g_manager->OnCommData(g_session, wParam, lParam) : 0;
  }
  if (message == WM_TIMER) {
    // The timer's id is itself the address of the holder to tick, so no lookup is needed.
    reinterpret_cast<commlink::CommThreadData*>(wParam)->Tick();
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

class QuietFrame : public commlink::SessionFrame {
 public:
  void PostToFrame(int, LPARAM) override {}
  void PostRequestPackets(int, const std::vector<std::vector<uint8_t>>&, int) override {}
};

// Returns the folder with its slash: /a/b/test gives /a/b/. If the link can't be read the text is
// empty, rfind gives npos, npos + 1 wraps to 0 and the result is empty.
std::string ProgramFolderOfTest() {
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string text(path, n > 0 ? static_cast<size_t>(n) : 0);
  return text.substr(0, text.rfind('/') + 1);
}
}  // namespace

// Members are destroyed in reverse order, so the session goes before the frame and manager it was
// built on, and the server's folder goes last.
struct LiveQuotes::Parts {
  testsupport::TempDir serverDir;
  testsupport::Child server;
  HWND route = nullptr;
  commlink::CCommDataManager manager;
  QuietFrame frame;
  std::unique_ptr<commlink::QuoteSession> session;
};

LiveQuotes::LiveQuotes() : parts_(new Parts) {}

LiveQuotes::~LiveQuotes() {
  // The session goes first, while its manager and frame still exist; the window outlasts the
  // manager's shutdown because the holder was created with it.
  parts_->session.reset();
  parts_->server.Stop();
  parts_->manager.Shutdown();
  if (parts_->route) DestroyWindow(parts_->route);
  g_manager = nullptr;
  g_session = nullptr;
}

bool LiveQuotes::Start(const PanelsProgramFolder& folder, const std::vector<std::pair<std::string, std::string>>& files,
                       int trendPoints, std::string* why) {
  Parts& p = *parts_;
  for (const auto& file : files)
    if (!testsupport::WriteFile(p.serverDir.File(file.first), file.second)) return *why = "the data files", false;
  // on a port the server picks itself and names in its port file
  if (!p.server.Start({ProgramFolderOfTest() + "quotesrv", "--port", "0", "--port-file", p.serverDir.File("port"),
                       "--data", p.serverDir.File(""), "--trend-points", std::to_string(trendPoints), "--log",
                       p.serverDir.File("server.log")},
                      p.serverDir.File("out.log")))
    return *why = "the quote server does not start", false;
  const int port = testsupport::PortOfPortFile(p.serverDir.File("port"), 10000);
  if (port <= 0) return *why = "the quote server does not start", false;
  const std::string file = folder.native + "Communication.ini";
  siteconfig::ConnectInfo entry{};
  std::strcpy(entry.name, "行情一");
  std::strcpy(entry.address, "127.0.0.1");
  std::strcpy(entry.user, "trader");
  entry.port = static_cast<uint16_t>(port);
  const CString windowsFile = platform::WindowsPath(file).c_str();
  // Both calls must use the same name, since the second selects the entry the first wrote.
  if (!siteconfig::WriteServerEntry(entry, windowsFile) || !siteconfig::SetCurrentServer("行情一", 1, windowsFile))
    return *why = "the site file", false;
  WNDCLASS windowClass{};
  windowClass.lpfnWndProc = Route;
  windowClass.lpszClassName = "PanelsLiveRoute";
  RegisterClass(&windowClass);
  p.route = CreateWindowEx(0, "PanelsLiveRoute", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  p.manager.SetConfigurationFile(static_cast<const char*>(windowsFile));
  p.session = std::make_unique<commlink::QuoteSession>(p.manager, &p.frame);
  // Set before the holder is made, so that Route can already pass on the first notice.
  g_manager = &p.manager;
  g_session = p.session.get();
  // A count left from an earlier session would end the wait below at once.
  g_ready = 0;
  commlink::CommThreadData* holder = p.manager.CreateHolder(1, p.route);
  if (!holder || !holder->connection) return *why = "the quote communication library", false;
  holder->countdown = 0;
  // Ticked once by hand, so that the first step doesn't depend on a timer message.
  holder->Tick();
  if (!Pump([] { return g_ready > 0; })) return *why = "no login: " + ServerLog(), false;
  return true;
}

bool LiveQuotes::Send(const std::vector<uint8_t>& packet) {
  // Before Start has made the session this is false, whereas adding or removing a receiver
  // requires one.
  return parts_->session && parts_->session->SendToConnection(packet.data(), static_cast<int>(packet.size()), 0, 1) > 0;
}

void LiveQuotes::AddReceiver(HWND window) { parts_->session->AddCommDataReceiver(window); }

void LiveQuotes::RemoveReceiver(HWND window) { parts_->session->RemoveCommDataReceiver(window); }

std::string LiveQuotes::ServerLog() const { return testsupport::ReadFile(parts_->serverDir.File("server.log")); }

bool LiveQuotes::Pump(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  MSG message;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    // With an empty queue the wait lasts at most 50 ms, so a condition that no message announces
    // is still rechecked about 20 times a second.
    if (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    else MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  // Asked once more, so a condition met by the last message counts even when the deadline has
  // passed.
  return done();
}
