// The running program's quote connection on the communication manager's
// holder against the simulated quote server: the holder's own timer on the
// main frame probes the live session, the status bar's tip is the
// manager's summary with the server identifier the login gave, and the
// class's item of the connection menu switches the session, which stays
// down once the user closed it.
#include <gtest/gtest.h>

#include <afx.h>

#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/base/tests/file_wait.h"
#include "platform/winstr.h"
#include "../../../tradeapi/tests/peers.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace connection_holder_program {

using spawnedprogram::kSlower;
using testsupport::ReadFile;

class ConnectionHolderProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  ConnectionHolderProgramTest() { serverOptions_ = {"--server-id", "4321", "--log", dir_.File("quotesrv.log")}; }
  // The program on the server until it is asked to close, `more` in its
  // environment.
  void StartProgram(const std::vector<std::string>& more = {}) {
    TipSwitchedOffUnlessSet();
    std::vector<std::string> env = {"DISPLAY=" + display_, "PLATFORM_HEADLESS=0",
                                    "PLATFORM_REGISTRY_DIR=" + dir_.Path(), "QUOTATION_TRACE=1"};
    env.insert(env.end(), more.begin(), more.end());
    ASSERT_TRUE(program_.Start({bin_ + "Quotation", "--server", "127.0.0.1:" + std::to_string(port_)}, env,
                               dir_.File("quotation.out")));
  }
  // Waits for `text` (GBK) in `file` after `*from`, which then points
  // behind it.
  bool WaitFor(const std::string& file, const std::string& text, size_t* from, int seconds = 40 * kSlower) {
    const std::string utf8 = platform::GbkToUtf8(text.c_str());
    size_t at = std::string::npos;
    if (!suitepaths::AwaitFile(
            file, [&](const std::string& out) { return (at = out.find(utf8, *from)) != std::string::npos; },
            seconds * 1000))
      return false;
    *from = at + utf8.size();
    return true;
  }
  bool WaitForOutput(const std::string& text, size_t* from) { return WaitFor(dir_.File("quotation.out"), text, from); }
  int Close() {
    program_.Signal(SIGTERM);
    return program_.Wait(30 * kSlower);
  }
  // Another quote server with `options`, its log `name`.log; its port.
  int StartOtherServer(spawnedprogram::Program& server, const std::string& name,
                       const std::vector<std::string>& options) {
    std::vector<std::string> argv = {testsupport::ProgramFolder() + "quotesrv",
                                     "--port",
                                     "0",
                                     "--port-file",
                                     dir_.File(name + ".port"),
                                     "--log",
                                     dir_.File(name + ".log")};
    argv.insert(argv.end(), options.begin(), options.end());
    if (!server.Start(argv, {}, dir_.File(name + ".out"))) return 0;
    return testsupport::PortOfPortFile(dir_.File(name + ".port"), 10000);
  }
  // A server of the site list (its class by the name's first word) on the
  // loopback port, and the site record with "断线时自动重连" ticked and the
  // server the current one of its class.
  void WriteListedServer(const char* name, int marketClass, int port) {
    WriteLoopbackServer(name, 0, port);
    if (HasFatalFailure()) return;
    const std::string file = bin_ + "Setting/Communication.ini";
    siteconfig::SiteInfo site;
    siteconfig::InitSiteInfo(site);
    siteconfig::ReadSiteInfo(site, file.c_str());
    site.autoReconnect = 1;
    ASSERT_TRUE(siteconfig::WriteSiteInfo(site, file.c_str()));
    ASSERT_TRUE(siteconfig::SetCurrentServer(name, marketClass, file.c_str()));
  }
  spawnedprogram::Program program_;
};

// Logged in, the status tip names the server with the identifier of its
// login, and the holder's timer probes the session (the server echoes each
// probe) more than once while it stays up.
TEST_F(ConnectionHolderProgramTest, TheHolderProbesTheLiveSessionAndTheTipNamesTheServerWithItsIdentifier) {
  if (!Ready()) return;
  StartProgram();
  size_t at = 0;
  ASSERT_TRUE(WaitForOutput("Quotation: the quote link is up (login 1), the status bar shows 黄金行情：连接 4321", &at))
      << ReadFile(dir_.File("quotation.out"));
  size_t probed = 0;
  ASSERT_TRUE(WaitFor(dir_.File("quotesrv.log"), "PROBE", &probed)) << ReadFile(dir_.File("quotesrv.log"));
  ASSERT_TRUE(WaitFor(dir_.File("quotesrv.log"), "PROBE", &probed)) << ReadFile(dir_.File("quotesrv.log"));
  EXPECT_EQ(0, Close()) << ReadFile(dir_.File("quotation.out"));
  const std::string out = ReadFile(dir_.File("quotation.out"));
  EXPECT_EQ(std::string::npos, out.find("Quotation: the quote link is down")) << out;
  EXPECT_EQ(std::string::npos, out.find("logged in again")) << "the probes keep the one session" << out;
}

// The connection menu of the status bar is the manager's: the class's own
// item ("断开" and the server while it is up) and the commands. The class's
// item closes the session, which stays down (though "断线时自动重连" is
// ticked) until the class's item, now "连接", connects it again; "全部重新
// 连接..." has the page in front connect again. Either way the pages ask
// their data on the new session.
TEST_F(ConnectionHolderProgramTest, TheConnectionMenusClassItemAndReconnectAllMakeTheSessionAgain) {
  if (!Ready()) return;
  struct Case {
    const char* choice;
    const char* again;  // the choice once the session stayed down, or null
  };
  for (const Case& one : {Case{"8", "8"}, Case{"200", nullptr}}) {
    SCOPED_TRACE(one.choice);
    if (!server_.Running()) StartServer();
    std::vector<std::string> env = {std::string("QUOTATION_STATUS_MENU_CHOICE=") + one.choice};
    if (one.again) env.push_back(std::string("QUOTATION_STATUS_MENU_AGAIN=") + one.again);
    StartProgram(env);
    size_t at = 0;
    ASSERT_TRUE(
        WaitForOutput("Quotation: the connection menu holds 断开黄金行情 (8) | - | 通讯设置... (110) | "
                      "全部重新连接... (200); " +
                          std::string(one.choice) + " chosen",
                      &at))
        << ReadFile(dir_.File("quotation.out"));
    if (one.again) {
      ASSERT_TRUE(WaitForOutput(
          "Quotation: the quote link was closed from the connection menu and stays down, the status bar shows "
          "黄金行情：断开",
          &at))
          << ReadFile(dir_.File("quotation.out"));
      // three ticks of the holder later it is still down: the menu offers to connect it
      ASSERT_TRUE(
          WaitForOutput("Quotation: the connection menu holds 连接黄金行情 (8) | - | 通讯设置... (110) | "
                        "全部重新连接... (200); " +
                            std::string(one.again) + " chosen",
                        &at))
          << ReadFile(dir_.File("quotation.out"));
    }
    ASSERT_TRUE(WaitForOutput(
        "Quotation: logged in again (login 2) at port " + std::to_string(port_) + ", the pages ask their data again",
        &at))
        << ReadFile(dir_.File("quotation.out"));
    ASSERT_TRUE(WaitForOutput("Quotation: pushes came again on login 2, the status bar shows 黄金行情：连接 4321", &at))
        << ReadFile(dir_.File("quotation.out"));
    EXPECT_EQ(0, Close()) << ReadFile(dir_.File("quotation.out"));
    server_.Stop();
    const std::string log = ReadFile(dir_.File("quotesrv.log"));
    size_t logins = 0;
    for (size_t found = log.find("LOGIN"); found != std::string::npos; found = log.find("LOGIN", found + 1)) ++logins;
    EXPECT_EQ(2u, logins) << log;
    unlink(dir_.File("quotesrv.log").c_str());
  }
}

// The site list names a server of the quotes (market class 1) as well: the
// program makes that class's holder at start beside the gold one, its own
// timer dials it with the first page's connect and it logs in (login kind
// 258) as the gold session does, the status bar's tip naming both.
TEST_F(ConnectionHolderProgramTest, AQuotesServerOfTheSiteListHasAHolderOfItsOwnThatLogsIn) {
  if (!Ready()) return;
  WriteListedServer("行情模拟", 1, port_);
  StartProgram();
  size_t at = 0;
  ASSERT_TRUE(
      WaitForOutput("Quotation: the communication manager holds the connections of the market classes 1\n", &at))
      << ReadFile(dir_.File("quotation.out"));
  ASSERT_TRUE(WaitForOutput(
      "Quotation: the connection of market class 1 logged in, the status bar shows 行情模拟：连接 4321", &at))
      << ReadFile(dir_.File("quotation.out"));
  size_t logins = 0;
  ASSERT_TRUE(WaitFor(dir_.File("quotesrv.log"), "kind=258", &logins)) << ReadFile(dir_.File("quotesrv.log"));
  size_t gold = 0;
  ASSERT_TRUE(WaitFor(dir_.File("quotesrv.log"), "kind=272", &gold)) << ReadFile(dir_.File("quotesrv.log"));
  ASSERT_TRUE(WaitForOutput("黄金行情：连接 4321", &at)) << ReadFile(dir_.File("quotation.out"));
  EXPECT_EQ(0, Close()) << ReadFile(dir_.File("quotation.out"));
}

// The site list names a server of another market class beside the gold
// one: a second quote server that serves that class's market alone (the
// shares, Hong Kong). Once its session logged in, it asks for its initial
// data, which joins the gold markets; a page of one of its instruments asks
// that server, whose answers fill the page's right panel, while the gold
// server, which knows no such instrument, serves the gold session.
TEST_F(ConnectionHolderProgramTest, APageOfAnotherClasssInstrumentIsServedByThatClasssServer) {
  if (!Ready()) return;
  struct Case {
    const char* server;  // the site list's name, its class word first
    int marketClass;
    int serverKind;
    const char* market;  // the simulated server's option of the class's market
    const char* code;
    const char* form;     // the right panel's quote form of the instrument
    int answers;          // the right view's answers the screenshot waits for
    const char* shown;    // what the right view shows of the server's answers
    const char* markets;  // the class's markets its server serves
  };
  const std::string sites = bin_ + "Setting/Communication.ini";
  const std::string listed = ReadFile(sites);
  for (const Case& one : {Case{"行情模拟", 1, 258, "--stocks", "600001", "CDrawRStockForm", 2,
                               "Quotation: the right panel's CDrawRStockForm of 600001 shows ", "2"},
                          // the tick pane subscribes the trend pushes of a Hong Kong stock
                          Case{"港股模拟", 5, 263, "--hong-kong", "00168", "CDrawRHKForm", 3,
                               "Quotation: the right view's CDrawRStockTick took answer 0x0A06\n", "1"}}) {
    SCOPED_TRACE(one.code);
    ASSERT_TRUE(testsupport::WriteFile(sites, listed)) << "the gold servers alone";
    ForgetLastPages();
    // a server of its own each time (its port file names its port)
    const std::string name = "other" + std::to_string(one.marketClass);
    spawnedprogram::Program other;
    const int otherPort = StartOtherServer(other, name, {one.market, "--added-markets-only"});
    ASSERT_GT(otherPort, 0) << ReadFile(dir_.File(name + ".out"));
    WriteListedServer(one.server, one.marketClass, otherPort);
    int status = 0;
    const std::string out =
        Run(&status,
            {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=57613", std::string("QUOTATION_PAGE_CODES=") + one.code,
             "QUOTATION_RIGHT_ANSWERS=" + std::to_string(one.answers), "QUOTATION_OTHER_CLASS_DATA=1"});
    EXPECT_EQ(0, status) << out;
    const std::string cls = std::to_string(one.marketClass);
    for (const std::string& line :
         {"Quotation: the session of market class " + cls + " (server kind " + std::to_string(one.serverKind) +
              ") starts its initial transfer\n",
          "Quotation: the initial batch of market class " + cls + " went out with ",
          "Quotation: the initial data of market class " + cls + " came, applied, " + one.markets +
              " markets of the class\n",
          std::string("Quotation: the page shows ") + one.code + ", its right panel is ",
          "Quotation: a page's request went to the session of market class " + cls + ", sent\n",
          std::string("Quotation: the right view's ") + one.form + " took answer 0x0201\n", std::string(one.shown)})
      EXPECT_NE(std::string::npos, out.find(line)) << line << "\n" << out;
    other.Signal(SIGTERM);
    other.Wait(10 * kSlower);
    const std::string otherLog = ReadFile(dir_.File(name + ".log"));
    EXPECT_NE(std::string::npos, otherLog.find("kind=" + std::to_string(one.serverKind) + " ")) << otherLog;
    EXPECT_NE(std::string::npos, otherLog.find("REQ 0x0101 ")) << "its initial data" << otherLog;
    // the real-time data of the page's instrument alone (one code)
    EXPECT_NE(std::string::npos, otherLog.find("REQ 0x0201 28\n")) << otherLog;
    const std::string goldLog = ReadFile(dir_.File("quotesrv.log"));
    EXPECT_NE(std::string::npos, goldLog.find("kind=272 ")) << goldLog;
    EXPECT_EQ(std::string::npos, goldLog.find("REQ 0x0201 28\n")) << "none of it on the gold session" << goldLog;
    unlink(dir_.File("quotesrv.log").c_str());
  }
}

// The answers of a second class's session are kept in the local store as
// the gold ones are: once its server is gone (its holder dials it in vain),
// the program, started again, has the page of one of its instruments
// answered by the store, whose right panel shows what the server's answers
// left there, while the gold server serves the gold session.
TEST_F(ConnectionHolderProgramTest, ASecondClasssPageOpensFromTheLocalStoreOnceItsServerIsGone) {
  if (!Ready()) return;
  spawnedprogram::Program other;
  const int otherPort = StartOtherServer(other, "stocks", {"--stocks", "--added-markets-only"});
  ASSERT_GT(otherPort, 0) << ReadFile(dir_.File("stocks.out"));
  WriteListedServer("行情模拟", 1, otherPort);
  const std::vector<std::string> page = {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=57613",
                                         "QUOTATION_PAGE_CODES=600001", "QUOTATION_RIGHT_ANSWERS=2"};
  std::vector<std::string> served = page;
  served.push_back("QUOTATION_OTHER_CLASS_DATA=1");
  // what the right panel's form of 600001 showed last
  const auto shown = [](const std::string& out) {
    const std::string head = "Quotation: the right panel's CDrawRStockForm of 600001 shows ";
    const size_t at = out.rfind(head);
    return at == std::string::npos ? std::string()
                                   : out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  };
  int status = 0;
  const std::string first = Run(&status, served);
  EXPECT_EQ(0, status) << first;
  for (const char* line : {"Quotation: the initial data of market class 1 came, applied",
                           "Quotation: a page's request went to the session of market class 1, sent\n",
                           "Quotation: the answers of market class 1 go to the local store\n",
                           "Quotation: the right view's CDrawRStockForm took answer 0x0201\n"})
    EXPECT_NE(std::string::npos, first.find(line)) << line << "\n" << first;
  const std::string fromServer = shown(first);
  ASSERT_FALSE(fromServer.empty()) << first;
  other.Signal(SIGTERM);
  other.Wait(10 * kSlower);
  const std::string second = Run(&status, page);
  EXPECT_EQ(0, status) << second;
  for (const char* line : {"Quotation: a page's request of a market class that is down went to the local store\n",
                           "Quotation: the right view's CDrawRStockForm took answer 0x0201\n"})
    EXPECT_NE(std::string::npos, second.find(line)) << line << "\n" << second;
  EXPECT_EQ(std::string::npos, second.find("went to the session of market class 1")) << second;
  EXPECT_EQ(fromServer, shown(second)) << second;
  const std::string goldLog = ReadFile(dir_.File("quotesrv.log"));
  EXPECT_EQ(std::string::npos, goldLog.find("REQ 0x0201 28\n")) << "none of it on the gold session" << goldLog;
}

// After OK on the communication settings, the connection is made again on
// the site's current gold server, which refuses the login: the data tip
// "连接/断开" over the status bar's corner shows the connections' summary
// with the server's text, once.
TEST_F(ConnectionHolderProgramTest, ALoginRefusedAfterTheSettingsShowsTheFailureTipOverTheStatusBar) {
  if (!Ready()) return;
  spawnedprogram::Program refusing;
  const int refusingPort = StartOtherServer(refusing, "refusing", {"--login", "refuse"});
  ASSERT_GT(refusingPort, 0) << ReadFile(dir_.File("refusing.out"));
  WriteListedServer("黄金拒绝", 8, refusingPort);
  StartProgram({"QUOTATION_STATUS_MENU_CHOICE=110", "QUOTATION_CLOSE_MODALS=1",
                "QUOTATION_DIALOG_STEPS=" + platform::GbkToUtf8("通讯设置|ok")});
  size_t at = 0;
  ASSERT_TRUE(WaitForOutput("Quotation: the communication settings closed with OK", &at))
      << ReadFile(dir_.File("quotation.out"));
  ASSERT_TRUE(WaitForOutput("Quotation: the data tip 连接/断开 shows 黄金拒绝：用户名或密码错误 at ", &at))
      << ReadFile(dir_.File("quotation.out"));
  size_t shown = at;
  ASSERT_TRUE(WaitForOutput("Quotation: the data tip is ", &shown)) << ReadFile(dir_.File("quotation.out"));
  const std::string out = ReadFile(dir_.File("quotation.out"));
  const std::string line = out.substr(shown, out.find('\n', shown) - shown);
  EXPECT_EQ(0u, line.find("on the screen")) << line;
  EXPECT_NE(std::string::npos, line.find(" inside the main window's client area")) << line;
  ASSERT_TRUE(
      WaitForOutput("Quotation: the quote server refused the login (用户名或密码错误), it is not tried again", &at))
      << ReadFile(dir_.File("quotation.out"));
  EXPECT_EQ(0, Close()) << ReadFile(dir_.File("quotation.out"));
  const std::string all = ReadFile(dir_.File("quotation.out"));
  const std::string tip = platform::GbkToUtf8("Quotation: the data tip 连接/断开 shows");
  ASSERT_NE(std::string::npos, all.find(tip)) << all;
  EXPECT_EQ(all.find(tip), all.rfind(tip)) << "one tip" << all;
}

}  // namespace connection_holder_program
