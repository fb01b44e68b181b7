// The real Corvane program on small screens, against tradesrv on loopback on
// a private X server of that size: the main window's top strip leaves the
// information bar its name and fund figures beside the position-statistics
// boxes, and the order panel shows its buttons whole above the status bar.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <regex>

#include "peers.h"
#include "platform/winstr.h"
#include "program.h"

using namespace testsupport;

namespace {

class SmallScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(shelltest::MakeProgramFolder(bin, CertFolder()));
    ASSERT_TRUE(shelltest::StartExchange(server, dir, {"--tick-rate", "4"}, &control));
    ASSERT_TRUE(shelltest::PointAt(bin, server.Port(), dir.File("serverlist.out")))
        << ReadFile(dir.File("serverlist.out"));
  }
  // Runs the client logged in as demo01 on a screen of `size` with `more`
  // settings; its output.
  std::string Run(const std::string& size, const std::vector<std::string>& more) {
    shelltest::XServer x;
    const std::string name = "client" + size;
    if (!x.Start(dir.File("xvfb.out"), {"-screen", "0", size + "x24"})) {
      ADD_FAILURE() << ReadFile(dir.File("xvfb.out"));
      return "";
    }
    std::vector<std::string> env = {"DISPLAY=" + x.Display(),
                                    "PLATFORM_HEADLESS=0",
                                    "CORVANE_DEMO_SCREENSHOT=" + dir.File(name + ".png"),
                                    "CORVANE_DEMO_USER=demo01",
                                    "CORVANE_DEMO_PASSWORD=demo1234",
                                    "CORVANE_DEMO_CODE=8341"};
    env.insert(env.end(), more.begin(), more.end());
    shelltest::Process client;
    if (!client.Start({bin + "Corvane"}, env, dir.File(name + ".out"))) {
      ADD_FAILURE() << "Corvane did not start";
      return "";
    }
    EXPECT_EQ(client.Wait(180), 0) << ReadFile(dir.File(name + ".out"));
    return ReadFile(dir.File(name + ".out"));
  }
  TempDir dir;
  const std::string bin = dir.File("bin/");
  TradeServer server;
  int control = 0;
};

// Every page in front in turn: none of the order panel's parts is cut off
// by its pane or hidden under the status bar. The top strip gives the
// information bar at least its name and fund figures, with as many boxes
// beside it as still show their parts whole; a shown box's vane is whole.
TEST_F(SmallScreen, TheOrderPanelAndTheInformationBarShowWholeAt800x600) {
  const std::string out = Run("800x600", {"CORVANE_DEMO_PAGES=1", "CORVANE_DEMO_ORDERS=vane:Au100g"});
  ASSERT_NE(out.find(platform::GbkToUtf8("page 1 \"竞价下单")), std::string::npos) << out;
  EXPECT_EQ(out.find("page 1 control "), std::string::npos) << out;
  std::smatch strip;
  ASSERT_TRUE(std::regex_search(out, strip,
                                std::regex("the top strip: the information bar (\\d+) wide, its name and fund "
                                           "figures (\\d+); (\\d+) of (\\d+) boxes(.*)\n")))
      << out;
  EXPECT_GE(std::stoi(strip[1]), std::stoi(strip[2])) << strip[0];
  EXPECT_EQ(strip[4], "4") << strip[0];
  EXPECT_GE(std::stoi(strip[3]), 1) << strip[0];
  EXPECT_TRUE(std::regex_search(out, std::regex("the wind vane of Au100g: .*, every part and text whole in its box")))
      << out;
}

}  // namespace
