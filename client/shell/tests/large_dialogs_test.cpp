// The real Corvane program's large dialogs and pages on a small screen,
// against tradesrv on loopback on a private X server of 800x600: the
// take-delivery window and the fixing-price trading window lie on the work
// area, and so does a dialog another window opens; the quick order's page
// lies in its pane, every control reachable.
#include <gtest/gtest.h>

#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "peers.h"
#include "platform/winstr.h"
#include "exchange_fixture.h"
#include "program.h"

using namespace testsupport;

namespace {

class LargeDialogs : public shelltest::ExchangeClientTest {};

// The window's place and size reported by the client for `command`.
struct Placed {
  int width = 0, height = 0, x = 0, y = 0;
};
Placed PlaceOf(const std::string& out, const std::string& command) {
  std::smatch m;
  Placed p;
  if (std::regex_search(out, m,
                        std::regex("command " + command + " window \"[^\"]*\" (\\d+)x(\\d+) at (-?\\d+),(-?\\d+)\n")))
    p = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
  return p;
}

// On a small screen each window lies on the work area and scrolls: every
// control comes onto the screen as the user scrolls to it. Where the
// screen holds them they keep their full size.
TEST_F(LargeDialogs, TheTakeAndFixingWindowsFitASmallScreenAndKeepTheirSizeOnALargeOne) {
  const std::string small = Run("800x600", {"CORVANE_DEMO_WINDOWS=1035,1094"}, "small");
  for (const char* command : {"1035", "1094"}) {
    const Placed p = PlaceOf(small, command);
    ASSERT_GT(p.width, 0) << command << "\n" << small;
    EXPECT_GE(p.x, 0) << command;
    EXPECT_GE(p.y, 0) << command;
    EXPECT_LE(p.x + p.width, 800) << command;
    EXPECT_LE(p.y + p.height, 600) << command;
    EXPECT_EQ(small.find(std::string("command ") + command + " control"), std::string::npos) << small;
  }
  const std::string large = Run("1280x1024", {"CORVANE_DEMO_WINDOWS=1035,1094"}, "large");
  const Placed take = PlaceOf(large, "1035"), fixing = PlaceOf(large, "1094");
  EXPECT_EQ(take.width, 906) << large;
  EXPECT_EQ(take.height, 655) << large;
  EXPECT_EQ(fixing.width, 980) << large;
  EXPECT_EQ(fixing.height, 600) << large;
  EXPECT_EQ(large.find(" out of reach"), std::string::npos) << large;
}

// The quick order's page in its pane of a small screen: too low for its
// limits line, it scrolls down to it; no control is cut off.
TEST_F(LargeDialogs, TheQuickOrderScrollsToItsLimitsLineAt800x600) {
  const std::string out = Run("800x600", {"CORVANE_DEMO_PAGES=1"}, "pages");
  ASSERT_NE(out.find(platform::GbkToUtf8("page 12 \"闪电下单")), std::string::npos) << out;
  EXPECT_EQ(out.find("page 12 control "), std::string::npos) << out;
  EXPECT_NE(out.find("the page scrolled down: " + dir.File("pages.png.page12.end.png")), std::string::npos) << out;
}

// A dialog opened by another window rather than by a command of the main
// window: the lending return's editor, opened modally by the return
// window of a corporate customer, fits the small screen as the command
// windows do and scrolls to every control.
TEST_F(LargeDialogs, ADialogOpenedByAnotherWindowFitsASmallScreen) {
  std::string login = ReadFile(dir.File("data/8001.txt"));
  const std::size_t personal = login.find("acct_type=1");
  ASSERT_NE(personal, std::string::npos);
  ASSERT_TRUE(WriteFile(dir.File("data/8001.txt"), login.replace(personal, 11, "acct_type=2")));
  const std::string out =
      Run("800x600", {"CORVANE_DEMO_WINDOWS=1077,1079", "CORVANE_DEMO_PRESS=1077:999,1077:1467@1,1079:999,1079:1379@0"},
          "editor");
  const std::string caption = platform::GbkToUtf8("租借还金信息");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      out, m, std::regex("command 1079 window \"" + caption + "\" (\\d+)x(\\d+) at (-?\\d+),(-?\\d+)\n")))
      << out;
  EXPECT_GE(std::stoi(m[3]), 0) << out;
  EXPECT_GE(std::stoi(m[4]), 0) << out;
  EXPECT_LE(std::stoi(m[3]) + std::stoi(m[1]), 800) << out;
  EXPECT_LE(std::stoi(m[4]) + std::stoi(m[2]), 600) << out;
  EXPECT_EQ(out.find(" out of reach"), std::string::npos) << out;
}

// The trading state window, which the user may size, made no larger than a
// small screen: its three markets share the narrower width side by side and
// its close button keeps its corner, none of them cut off.
TEST_F(LargeDialogs, TheTradingStateWindowLaysItsMarketsOutOnASmallScreen) {
  const std::string out = Run("800x600", {"CORVANE_DEMO_WINDOWS=1032"}, "state");
  const Placed p = PlaceOf(out, "1032");
  ASSERT_GT(p.width, 0) << out;
  EXPECT_LE(p.x + p.width, 800) << out;
  EXPECT_EQ(out.find(" out of reach"), std::string::npos) << out;
  EXPECT_EQ(out.find(" cut off ("), std::string::npos) << out;
}

}  // namespace
