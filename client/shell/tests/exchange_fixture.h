#pragma once
// The fixture of a test of the running client against the simulated
// exchange: a folder of its own with the client's program folder pointed at
// the exchange (ticking four times a second), skipped without Xvfb; `Run`
// runs the client logged in as demo01 on a private X screen of a size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "peers.h"
#include "program.h"

namespace shelltest {

class ExchangeClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(MakeProgramFolder(bin, testsupport::CertFolder()));
    ASSERT_TRUE(StartExchange(server, dir, {"--tick-rate", "4"}, &control));
    ASSERT_TRUE(PointAt(bin, server.Port(), dir.File("serverlist.out")))
        << testsupport::ReadFile(dir.File("serverlist.out"));
  }
  // Runs the client logged in as demo01 on a screen of `size` with `more`
  // settings; its output (and its screenshot `name`.png).
  std::string Run(const std::string& size, const std::vector<std::string>& more, const std::string& name = "client") {
    XServer x;
    if (!x.Start(dir.File("xvfb.out"), {"-screen", "0", size + "x24"})) {
      ADD_FAILURE() << testsupport::ReadFile(dir.File("xvfb.out"));
      return "";
    }
    const std::vector<std::string> env = DemoLogin(x.Display(), dir.File(name + ".png"), "demo01", "demo1234", more);
    EXPECT_EQ(0, RunClient(bin, env, dir.File(name + ".out"))) << testsupport::ReadFile(dir.File(name + ".out"));
    return testsupport::ReadFile(dir.File(name + ".out"));
  }
  testsupport::TempDir dir;
  const std::string bin = dir.File("bin/");
  testsupport::TradeServer server;
  int control = 0;
};

}  // namespace shelltest
