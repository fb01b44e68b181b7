// The communication settings of the running market program against the
// simulated quote server: "通讯设置..." of the status bar's connection menu
// opens the quote library's settings sheet while the connection's timer
// rests; after OK the connection is made again, after Cancel the session
// goes on.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "platform/base/tests/file_wait.h"
#include "platform/winstr.h"
#include "../../../tradeapi/tests/peers.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace comm_settings_program {

using spawnedprogram::kSlower;
using testsupport::ReadFile;

class CommSettingsProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  CommSettingsProgramTest() { serverOptions_ = {"--log", dir_.File("quotesrv.log")}; }
  void StartProgram(const std::string& steps) {
    TipSwitchedOffUnlessSet();
    const std::vector<std::string> env = {"DISPLAY=" + display_,
                                          "PLATFORM_HEADLESS=0",
                                          "PLATFORM_REGISTRY_DIR=" + dir_.Path(),
                                          "QUOTATION_TRACE=1",
                                          "QUOTATION_STATUS_MENU_CHOICE=110",
                                          "QUOTATION_CLOSE_MODALS=1",
                                          "QUOTATION_DIALOG_STEPS=" + platform::GbkToUtf8(steps.c_str())};
    ASSERT_TRUE(program_.Start({bin_ + "Quotation", "--server", "127.0.0.1:" + std::to_string(port_)}, env,
                               dir_.File("quotation.out")));
  }
  // Waits for `text` (GBK) in the program's output after `*from`, which
  // then points behind it.
  bool WaitForOutput(const std::string& text, size_t* from) {
    const std::string utf8 = platform::GbkToUtf8(text.c_str());
    size_t at = std::string::npos;
    if (!suitepaths::AwaitFile(
            dir_.File("quotation.out"),
            [&](const std::string& out) { return (at = out.find(utf8, *from)) != std::string::npos; },
            40 * kSlower * 1000))
      return false;
    *from = at + utf8.size();
    return true;
  }
  size_t Logins() {
    const std::string log = ReadFile(dir_.File("quotesrv.log"));
    size_t logins = 0;
    for (size_t found = log.find("LOGIN"); found != std::string::npos; found = log.find("LOGIN", found + 1)) ++logins;
    return logins;
  }
  int Close() {
    program_.Signal(SIGTERM);
    return program_.Wait(30 * kSlower);
  }
  // Another quote server, its log `name`.log; its port.
  int StartOtherServer(spawnedprogram::Program& server, const std::string& name) {
    if (!server.Start({testsupport::ProgramFolder() + "quotesrv", "--port", "0", "--port-file",
                       dir_.File(name + ".port"), "--log", dir_.File(name + ".log")},
                      {}, dir_.File(name + ".out")))
      return 0;
    return testsupport::PortOfPortFile(dir_.File(name + ".port"), 10000);
  }
  // A server of the site list on the loopback port, the current one of its
  // class; the site record as the list leaves it ("断线时自动重连" not
  // ticked).
  void WriteListedServer(const char* name, int marketClass, int port) { WriteLoopbackServer(name, marketClass, port); }
  size_t LoginsOf(const std::string& log) {
    size_t logins = 0;
    for (size_t found = log.find("LOGIN"); found != std::string::npos; found = log.find("LOGIN", found + 1)) ++logins;
    return logins;
  }
  spawnedprogram::Program program_;
};

TEST_F(CommSettingsProgramTest, OKOnTheSettingsMakesTheConnectionAgain) {
  if (!Ready()) return;
  StartProgram("通讯设置|ok");
  size_t at = 0;
  ASSERT_TRUE(WaitForOutput("Quotation: [通讯设置] step ok", &at)) << ReadFile(dir_.File("quotation.out"));
  ASSERT_TRUE(WaitForOutput("Quotation: the communication settings closed with OK", &at))
      << ReadFile(dir_.File("quotation.out"));
  ASSERT_TRUE(WaitForOutput("Quotation: logged in again (login 2)", &at)) << ReadFile(dir_.File("quotation.out"));
  EXPECT_EQ(0, Close()) << ReadFile(dir_.File("quotation.out"));
  EXPECT_EQ(2u, Logins()) << ReadFile(dir_.File("quotesrv.log"));
}

// Cancel changes nothing: the one session goes on, and the holder's timer
// runs again, probing it.
TEST_F(CommSettingsProgramTest, CancelOnTheSettingsKeepsTheSessionWatched) {
  if (!Ready()) return;
  StartProgram("通讯设置|cancel");
  size_t at = 0;
  ASSERT_TRUE(WaitForOutput("Quotation: [通讯设置] step cancel", &at)) << ReadFile(dir_.File("quotation.out"));
  ASSERT_TRUE(WaitForOutput("Quotation: the communication settings closed, nothing changed", &at))
      << ReadFile(dir_.File("quotation.out"));
  const size_t from = ReadFile(dir_.File("quotesrv.log")).size();
  EXPECT_TRUE(suitepaths::AwaitFile(
      dir_.File("quotesrv.log"), [&](const std::string& log) { return log.find("PROBE", from) != std::string::npos; },
      40 * kSlower * 1000))
      << ReadFile(dir_.File("quotesrv.log"));
  EXPECT_EQ(0, Close()) << ReadFile(dir_.File("quotation.out"));
  const std::string out = ReadFile(dir_.File("quotation.out"));
  EXPECT_EQ(std::string::npos, out.find("Quotation: the quote link is down")) << out;
  EXPECT_EQ(1u, Logins()) << ReadFile(dir_.File("quotesrv.log"));
}

// With a current site of market class 1 in the list the settings open on
// class 1's connection; after OK class 1 connects again to its site and
// the gold link, closed with every class, logs in again too.
TEST_F(CommSettingsProgramTest, OKWithAQuotesSiteMakesTheGoldLinkAgainBesideIt) {
  if (!Ready()) return;
  spawnedprogram::Program quotes;
  const int quotesPort = StartOtherServer(quotes, "quotes");
  ASSERT_GT(quotesPort, 0) << ReadFile(dir_.File("quotes.out"));
  WriteListedServer("行情模拟", 1, quotesPort);
  StartProgram("通讯设置|ok");
  size_t at = 0;
  ASSERT_TRUE(WaitForOutput("Quotation: the communication settings closed with OK", &at))
      << ReadFile(dir_.File("quotation.out"));
  size_t quotesAt = at;
  ASSERT_TRUE(WaitForOutput("Quotation: the connection of market class 1 logged in", &quotesAt))
      << ReadFile(dir_.File("quotation.out"));
  ASSERT_TRUE(WaitForOutput("Quotation: logged in again (login 2)", &at)) << ReadFile(dir_.File("quotation.out"));
  EXPECT_GE(LoginsOf(ReadFile(dir_.File("quotes.log"))), 1u) << ReadFile(dir_.File("quotes.log"));
  EXPECT_EQ(0, Close()) << ReadFile(dir_.File("quotation.out"));
  EXPECT_EQ(2u, Logins()) << ReadFile(dir_.File("quotesrv.log"));
  quotes.Signal(SIGTERM);
  quotes.Wait(10 * kSlower);
}

}  // namespace comm_settings_program
