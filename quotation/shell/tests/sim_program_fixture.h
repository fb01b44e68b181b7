#pragma once
// The fixture of a test of the running market program against the
// simulated quote server: a folder of its own, an X server (the test is
// skipped without one), the program's folder with the tip of the day ticked
// away, and the quote server on a port of its own, started with the options
// `serverOptions_` holds, the X server with `xOptions_` (set them, and the
// switches below, in the test's constructor). A test's own
// SetUp calls this one first and goes on only while Ready().
#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/tests/x_server_end.h"
#include "platform/base/tests/x_server_start.h"
#include "platform/winbase.h"
#include "quotation/datalink/SiteConfig.h"
#include "../../../tradeapi/tests/peers.h"
#include "quotation/shell/tests/spawned_program.h"

namespace spawnedprogram {

template <class Base = ::testing::Test>
class SimProgramTest : public Base {
 protected:
  ~SimProgramTest() override { suitepaths::EndXServer(xvfb_, display_); }
  void SetUp() override {
    std::string why;
    xvfb_ = suitepaths::StartXServer(dir_.File("xvfb.out"), &display_, &why, xOptions_);
    if (xvfb_ < 0) GTEST_SKIP() << why;
    bin_ = dir_.File("bin/");
    ASSERT_EQ("", MakeProgramFolder(testsupport::ProgramFolder(), bin_));
    ASSERT_TRUE(testsupport::WriteFile(Profile(), "[Tip]\r\nStartUp=1\r\n"));
    if (holdsPort_) held_ = std::make_unique<testsupport::RefusingPort>(true);
    StartServer();
  }
  // Whether SetUp went the whole way (no skip, no fatal failure).
  static bool Ready() { return !Base::IsSkipped() && !Base::HasFatalFailure(); }

  // The quote server with `serverOptions_` (or `options`), on a port it
  // picks or, while the fixture holds its port, on that one again (where it
  // can start after it was stopped).
  void StartServer() { StartServer(serverOptions_); }
  void StartServer(const std::vector<std::string>& options) {
    const std::string portFile = dir_.File("quotesrv.port");
    std::filesystem::remove(portFile);  // it names the port of the start before
    std::vector<std::string> argv = {testsupport::ProgramFolder() + "quotesrv", "--port",
                                     held_ ? std::to_string(held_->Port()) : "0", "--port-file", portFile};
    argv.insert(argv.end(), options.begin(), options.end());
    ASSERT_TRUE(server_.Start(argv, dir_.File("quotesrv.out")));
    port_ = testsupport::PortOfPortFile(portFile, 10000);
    ASSERT_GT(port_, 0) << testsupport::ReadFile(dir_.File("quotesrv.out"));
  }

  // A server `name` of the site list on the loopback port; with
  // `marketClass` above 0 the current one of that class.
  void WriteLoopbackServer(const char* name, int marketClass, int port) {
    const std::string file = bin_ + "Setting/Communication.ini";
    siteconfig::ConnectInfo entry{};
    strncpy(entry.name, name, sizeof entry.name - 1);
    strcpy(entry.address, "127.0.0.1");
    entry.port = static_cast<uint16_t>(port);
    ASSERT_TRUE(siteconfig::WriteServerEntry(entry, file.c_str()));
    if (marketClass > 0) ASSERT_TRUE(siteconfig::SetCurrentServer(name, marketClass, file.c_str()));
  }
  std::string Profile() const { return bin_ + "Setting/Orionel.ini"; }
  // The pages the last run left to show again at the next start, forgotten.
  void ForgetLastPages() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(bin_ + "SelfTemp", error))
      if (entry.path().filename().string().rfind("lastDisplay", 0) == 0) std::filesystem::remove(entry.path(), error);
  }
  // The user of a test tree has switched the tip of the day off at start
  // (closed it with its box unticked), unless the profile sets the switch.
  void TipSwitchedOffUnlessSet() {
    if (GetPrivateProfileIntA("Tip", "StartUp", -1, Profile().c_str()) == static_cast<UINT>(-1)) {
      ASSERT_TRUE(WritePrivateProfileStringA("Tip", "StartUp", "1", Profile().c_str()));
    }
  }

  // Runs the program against the server to its end, with `more` in its
  // environment; its output.
  std::string Run(int* status, const std::vector<std::string>& more = {}) {
    if (tipEveryRun_) TipSwitchedOffUnlessSet();
    const std::vector<std::string> env = RunEnvironment(display_, dir_.Path(), dir_.File("main.png"), more);
    return RunToEnd(bin_, port_, env, dir_.File("quotation.out"), status, appendOutput_);
  }

  std::vector<std::string> serverOptions_, xOptions_;
  // Whether the server's port stays the test's while the server is down
  // (refusing connects, so that no other program takes it).
  bool holdsPort_ = false;
  // Whether each run switches the tip of the day off where the profile (a
  // test wrote it whole) does not say, and not only the set-up.
  bool tipEveryRun_ = false;
  // Whether each run's output follows the runs' before in the one file, so
  // that Run gives the output of every run of the test.
  bool appendOutput_ = false;
  testsupport::TempDir dir_;
  std::unique_ptr<testsupport::RefusingPort> held_;
  testsupport::Child server_;
  pid_t xvfb_ = -1;
  std::string display_, bin_;
  int port_ = 0;
};

}  // namespace spawnedprogram
