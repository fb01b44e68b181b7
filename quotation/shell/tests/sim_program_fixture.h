#pragma once
// The fixture of a test of the running market program against the
// simulated quote server: a folder of its own, an X server (the test is
// skipped without one), the program's folder with the tip of the day ticked
// away, and the quote server on a port of its own, started with the options
// `serverOptions_` holds, the X server with `xOptions_` (set them in the
// test's constructor). A test's own
// SetUp calls this one first and goes on only while Ready().
#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/base/tests/x_server_end.h"
#include "platform/base/tests/x_server_start.h"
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
    ASSERT_TRUE(testsupport::WriteFile(bin_ + "Setting/Orionel.ini", "[Tip]\r\nStartUp=1\r\n"));
    std::vector<std::string> argv = {testsupport::ProgramFolder() + "quotesrv", "--port", "0", "--port-file",
                                     dir_.File("quotesrv.port")};
    argv.insert(argv.end(), serverOptions_.begin(), serverOptions_.end());
    ASSERT_TRUE(server_.Start(argv, dir_.File("quotesrv.out")));
    port_ = testsupport::PortOfPortFile(dir_.File("quotesrv.port"), 10000);
    ASSERT_GT(port_, 0) << testsupport::ReadFile(dir_.File("quotesrv.out"));
  }
  // Whether SetUp went the whole way (no skip, no fatal failure).
  static bool Ready() { return !Base::IsSkipped() && !Base::HasFatalFailure(); }

  // Runs the program against the server to its end, with `more` in its
  // environment; its output.
  std::string Run(int* status, const std::vector<std::string>& more) {
    const std::vector<std::string> env = RunEnvironment(display_, dir_.Path(), dir_.File("main.png"), more);
    return RunToEnd(bin_, port_, env, dir_.File("quotation.out"), status);
  }

  std::vector<std::string> serverOptions_, xOptions_;
  testsupport::TempDir dir_;
  testsupport::Child server_;
  pid_t xvfb_ = -1;
  std::string display_, bin_;
  int port_ = 0;
};

}  // namespace spawnedprogram
