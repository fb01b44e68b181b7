// The fixing desk's windows in the real client against the simulated
// exchange, opened after the running sessions have told their reference
// prices: the reference-price windows show the price told before the login.
#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "exchange_fixture.h"
#include "peers.h"
#include "program.h"

using namespace testsupport;

namespace {

class FixingReferenceWalk : public shelltest::ExchangeClientTest {
 protected:
  void SetUp() override {
    if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    // Both metals' sessions began seven minutes ago: their reference-price
    // input is over and their market declaration runs.
    const std::time_t now = std::time(nullptr);
    std::tm t;
    localtime_r(&now, &t);
    const int second = t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
    if (second < 420 || second > 86400 - 60) GTEST_SKIP() << "too near midnight for a session of today";
    const int start = second - 420;
    char at[16];
    std::snprintf(at, sizeof at, "%02d:%02d:%02d", start / 3600, start / 60 % 60, start % 60);
    const std::string sessions = std::string("SHAU@") + at + ",SHAG@" + at;
    ASSERT_TRUE(shelltest::MakeProgramFolder(bin, testsupport::CertFolder()));
    ASSERT_TRUE(shelltest::StartExchange(server, dir, {"--tick-rate", "4", "--fixing-sessions", sessions}, &control));
    ASSERT_TRUE(shelltest::PointAt(bin, server.Port(), dir.File("serverlist.out")))
        << ReadFile(dir.File("serverlist.out"));
  }
  static std::string ShownIn(const std::string& out, int command, int control) {
    std::smatch m;
    const std::regex line("command " + std::to_string(command) + " control " + std::to_string(control) +
                          " shows \"([^\"]*)\"");
    return std::regex_search(out, m, line) ? std::string(m[1]) : std::string("(not read)");
  }
  static double Number(const std::string& text) {
    std::string plain;
    for (char c : text)
      if (c != ',') plain += c;
    return plain.empty() || plain == "--" ? -1 : std::atof(plain.c_str());
  }
};

// No member has reported: the told reference price is the last settlement
// price, which both windows show beside it.
TEST_F(FixingReferenceWalk, TheReferencePriceToldBeforeTheLoginIsShown) {
  const std::string out = Run(
      "1024x768", {"CORVANE_DEMO_WINDOWS=1095,1157", "CORVANE_DEMO_PRESS=1095:2291?,1095:2292?,1157:2291?,1157:2292?"},
      "reference");
  for (int command : {1095, 1157}) {
    SCOPED_TRACE(command);
    const std::string told = ShownIn(out, command, 2291), settled = ShownIn(out, command, 2292);
    ASSERT_GT(Number(settled), 0) << out;
    EXPECT_EQ(Number(told), Number(settled)) << told << " / " << settled;
  }
}

// A member's reports listed in each reference-price window, more than the
// list shows at once: every column of the list reads whole, its header
// and its cells, beside the list's vertical scroll bar, without scrolling
// across; the reports' state is named, the end of the input their session
// has passed.
TEST_F(FixingReferenceWalk, TheReportedPricesListReadsWhole) {
  std::string press;
  for (int i = 0; i < 9; ++i) press += "1095:2294=60" + std::to_string(i) + ".00,1095:1,";
  const std::string out = Run("800x600",
                              {"CORVANE_DEMO_WINDOWS=1095,1157",
                               "CORVANE_DEMO_PRESS=" + press + "1095:1231?,1157:2294=7450.00,1157:1,1157:1231?"},
                              "reports");
  for (int command : {1095, 1157}) {
    SCOPED_TRACE(command);
    const std::string of = "command " + std::to_string(command);
    EXPECT_NE(out.find(of + " control 1231 lists"), std::string::npos) << out;
    EXPECT_NE(out.find(of + " list 1231 scrolls down\n"), std::string::npos) << out;
    EXPECT_EQ(out.find(of + " list 1231 scrolls across"), std::string::npos) << out;
    EXPECT_EQ(out.find(of + " list 1231 column"), std::string::npos) << out;
    EXPECT_EQ(out.find(of + " row "), std::string::npos) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex(of + u8" control 1231 row 0: [^\n]* \\| 参考价报入结束\n"))) << out;
  }
}

// The close trial's longest close type, picked, reads whole beside the
// box's button.
TEST_F(FixingReferenceWalk, TheCloseTrialsLongestCloseTypeReadsWhole) {
  const std::string out = Run("1024x768", {"CORVANE_DEMO_WINDOWS=1030", "CORVANE_DEMO_PRESS=1030:1052#1"}, "trial");
  EXPECT_NE(out.find(u8"command 1030 picked in 1052 now \"现货延期交收平多仓\"\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("choice 1052"), std::string::npos) << out;
}

// A declaration made in the gold window is listed in 申报流水 after a new
// login: the second run's window, opened on the running session, lists it
// (its tab clicked as the user clicks it).
TEST_F(FixingReferenceWalk, ANewLoginListsTheDeclarationOfTheRunningSession) {
  const std::string first =
      Run("1024x768", {"CORVANE_DEMO_WINDOWS=1094", "CORVANE_DEMO_PRESS=1094:2321=3,1094:2323"}, "declare");
  ASSERT_NE(first.find(u8"增量买入申请成功!"), std::string::npos) << first;
  const std::string again = Run("1024x768", {"CORVANE_DEMO_WINDOWS=1094", "CORVANE_DEMO_TOPICS=1"}, "again");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(again, m, std::regex(u8"command 1094 tab (\\d) \"申报流水\"\n"))) << again;
  const std::string rows = "command 1094 tab " + std::string(m[1]) + " lists ";
  ASSERT_NE(again.find(rows + "1 rows"), std::string::npos) << again;
  EXPECT_TRUE(std::regex_search(again, std::regex(rows + "1 rows, the first \"[^\n]*\\|Amount=3\\|"))) << again;
}

// On an 800 by 600 screen the reference-price windows fit the screen's
// width, without scrolling, and their list still reads every column whole,
// the price of a five-figure report ("99,999.99", a silver "10,000.00")
// among them.
TEST_F(FixingReferenceWalk, TheReferencePriceWindowsFitASmallScreen) {
  const std::string out =
      Run("800x600",
          {"CORVANE_DEMO_WINDOWS=1095,1157",
           "CORVANE_DEMO_PRESS=1095:2294=99999.99,1095:1,1095:1231?,1157:2294=10000.00,1157:1,1157:1231?"},
          "small");
  for (int command : {1095, 1157}) {
    SCOPED_TRACE(command);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        out, m, std::regex("command " + std::to_string(command) + " window \"[^\"]*\" (\\d+)x(\\d+)")))
        << out;
    EXPECT_LE(std::stoi(m[1]), 800) << out;
    EXPECT_EQ(out.find("command " + std::to_string(command) + " window scrolls"), std::string::npos) << out;
    EXPECT_NE(out.find("command " + std::to_string(command) + " control 1231 lists"), std::string::npos) << out;
    EXPECT_EQ(out.find("command " + std::to_string(command) + " list 1231 column"), std::string::npos) << out;
    EXPECT_EQ(out.find("command " + std::to_string(command) + " row "), std::string::npos) << out;
    EXPECT_EQ(out.find("out of reach"), std::string::npos) << out;
  }
}

}  // namespace
