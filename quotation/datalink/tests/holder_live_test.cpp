// A connection holder's ticks on loopback, through the quote communication
// library loaded by name beside the test program: a server that takes the
// connection and never answers the login is given up, the next server of
// the class logs in, the summary names it with the identifier of its login,
// and the live session is probed. The ticks are the test's own calls; the
// library's socket events arrive in this thread's message loop.
#include <gtest/gtest.h>
#include <windows.h>
#include "platform/winuser.h"

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/QuoteSession.h"
#include "quotation/datalink/tests/live_quote.h"
#include "quotation/datalink/tests/support.h"
#include "tradeapi/tests/support.h"

namespace {

// The window procedure is a plain function, so it reaches the manager and session through these
// pointers. They are null while the window is being made, and messages of that time go to
// DefWindowProc.
commlink::CCommDataManager* g_routed = nullptr;
commlink::QuoteSession* g_routedSession = nullptr;

LRESULT CALLBACK RouteToManager(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The message number is handed out at run time for the name, so it is looked up here and cannot
  // be a case label. A zero lParam carries no notification record and is left to the default
  // procedure.
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam && g_routed)
    return g_routed->OnCommData(g_routedSession, wParam, lParam);
  return DefWindowProc(window, message, wParam, lParam);
}

int StartServer(testsupport::Child& server, const testsupport::TempDir& dir, const std::string& name,
                const std::vector<std::string>& options) {
  // Port 0 leaves the choice of port to the server, which writes it to the port file. The name
  // keeps the port, log and output files of the two servers apart in the one folder.
  std::vector<std::string> command = {livequote::ProgramFolderOfTest() + "quotesrv",
                                      "--port",
                                      "0",
                                      "--port-file",
                                      dir.File(name + ".port"),
                                      "--log",
                                      dir.File(name + ".log")};
  command.insert(command.end(), options.begin(), options.end());
  if (!server.Start(command, dir.File(name + ".out"))) return 0;
  return testsupport::PortOfPortFile(dir.File(name + ".port"), 10000);
}

TEST(HolderLive, ASilentServerIsGivenUpTheNextLogsInAndItsSessionIsProbed) {
  TestProgramFolder folder;
  testsupport::TempDir dir;
  testsupport::Child silent, answering;
  const int silentPort = StartServer(silent, dir, "silent", {"--login", "silent"});
  const int answeringPort = StartServer(answering, dir, "answering", {"--server-id", "77"});
  ASSERT_GT(silentPort, 0);
  ASSERT_GT(answeringPort, 0);
  const CString file(folder.Native("Communication.ini").c_str());
  siteconfig::SiteInfo site;
  siteconfig::InitSiteInfo(site);
  // Giving up a try leaves the holder down, and a down holder dials again only with this switch
  // on.
  site.autoReconnect = 1;
  ASSERT_TRUE(siteconfig::WriteSiteInfo(site, file));
  ASSERT_TRUE(livequote::WriteLoopbackServer(file, "行情一", silentPort));
  ASSERT_TRUE(livequote::WriteLoopbackServer(file, "行情二", answeringPort));
  // Makes the silent server the first one dialled; the answering one is then reached only through
  // the rotation.
  ASSERT_TRUE(siteconfig::SetCurrentServer("行情一", 1, file));

  HWND window = livequote::MakeWindow("HolderLiveWindow", RouteToManager);
  commlink::CCommDataManager manager;
  // With no timer running, a tick happens only where tickUntil calls it, so the order of events
  // below does not depend on timer periods.
  manager.startTimers = false;
  manager.SetConfigurationFile(static_cast<const char*>(file));
  commlink::SessionFrame frame;
  commlink::QuoteSession session(manager, &frame);
  g_routed = &manager;
  g_routedSession = &session;
  std::vector<commlink::TickEvent> events;
  manager.tickHandler = [&](commlink::CommThreadData&, commlink::TickEvent event) { events.push_back(event); };
  commlink::CommThreadData* holder = manager.CreateHolder(1, window);
  ASSERT_TRUE(holder && holder->connection);
  holder->ConnectNow(0);
  // A session number only shows that a try began. Whether the login went through is what
  // IsConnected tells, and up() below asks for both.
  ASSERT_TRUE(holder->connection->session) << "the connect to the silent server started";

  // the ticks come as the test calls them, each after the messages waiting
  auto tickUntil = [&](const std::function<bool()>& done) {
    // Each call gets its own 30 seconds. A pass waits at most 20 ms, so the twenty ticks a silent
    // login is allowed take about 0.4 seconds of waiting instead of twenty timer periods.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      MSG message;
      while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
      // The messages just dispatched may have met the condition, so it is asked again; a tick
      // after that would act on a state the test wants to look at.
      if (!done()) holder->Tick();
    }
    return done();
  };
  auto up = [&] { return holder->connection->session && holder->connection->IsConnected(); };
  ASSERT_TRUE(tickUntil(up)) << testsupport::ReadFile(dir.File("silent.log"))
                             << testsupport::ReadFile(dir.File("answering.log"));
  // Stops the test before the two elements below are read from a list that may be shorter.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(commlink::TickEvent::GaveUp, events[0]);
  EXPECT_EQ(commlink::TickEvent::Dialled, events[1]);
  // Shows that the try failed for want of an answer and not because the connection was never made.
  EXPECT_NE(std::string::npos, testsupport::ReadFile(dir.File("silent.log")).find("LOGIN"))
      << "the silent server had the login and kept quiet";
  EXPECT_EQ("行情二", std::string(holder->connection->info.name));
  // The 77 is the identifier given to the answering server on its command line, so the text can
  // only come from that server's login.
  EXPECT_EQ("行情二：连接 77", manager.GetStatusText()) << "the failure's text went with the login";
  // Switched on only once the session is up; the ticks of the next wait are what send the probe.
  commlink::SetProbeSwitch(true);
  ASSERT_TRUE(tickUntil([&] {
    return testsupport::ReadFile(dir.File("answering.log")).find("PROBE") != std::string::npos;
  })) << testsupport::ReadFile(dir.File("answering.log"));
  EXPECT_TRUE(up()) << "the probe's echo keeps the session";

  // The manager shuts down while the pointers are still set and the window still exists, so a
  // notification sent during the shutdown finds its way.
  manager.Shutdown();
  g_routed = nullptr;
  g_routedSession = nullptr;
  DestroyWindow(window);
}

}  // namespace
