// The real client against the simulated exchange: the main window answers
// while the exchange holds back the answer of a stop order the worker
// sends, a click on a page's tab brings the page to the front without
// beginning a drag, windows shown again after the lock screen stay where
// the user left them while they can be taken, and a run that places no
// order tells of no order.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "exchange_fixture.h"
#include "file_wait.h"
#include "peers.h"
#include "program.h"

using namespace testsupport;

namespace {

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class ResponsiveRuns : public shelltest::ExchangeClientTest {};

// An opening match with the stop settings on the server makes the worker
// send its take-profit and stop-loss orders; the exchange answers the first
// and holds the second far beyond the client's patience. The first one's
// change reaches the conditional orders' page, whose query must not make
// the main thread wait behind the held one: the main window answers while
// the second is still unanswered.
TEST_F(ResponsiveRuns, TheMainWindowAnswersWhileAStopOrdersAnswerIsHeld) {
  ASSERT_EQ(shelltest::Control(control, "fault stall 30 code=4074 skip=1 n=1"), "OK fault stall");
  shelltest::XServer x;
  ASSERT_TRUE(x.Start(dir.File("xvfb.out"))) << ReadFile(dir.File("xvfb.out"));
  const std::string out = dir.File("held.out");
  shelltest::Process client;
  ASSERT_TRUE(client.Start(
      {bin + "Corvane"},
      shelltest::DemoLogin(x.Display(), dir.File("held.png"), "demo01", "demo1234",
                           {"CORVANE_DEMO_ORDERS=stopsetting:Au(T+D),5,5,server;Au(T+D),b,open,ask+5,1;answer"}),
      out));
  ASSERT_TRUE(shelltest::AwaitFileHolding(out, "Corvane: walk: the main window answers", 120000)) << ReadFile(out);
  const std::string held = server.Log();
  EXPECT_EQ(CountOf(held, "FAULT mode=stall arg=30 code=4074"), 1) << held;
  EXPECT_EQ(CountOf(held, "REPLY iface=2 code=4074 "), 1) << "the second stop order is still held\n" << held;
  EXPECT_EQ(client.Wait(180), 0) << ReadFile(out);
}

// The tabs of the local and the server's conditional orders share a panel:
// a click on each, as the user clicks, brings its page to the front and
// begins no drag of the tab.
TEST_F(ResponsiveRuns, AClickOnATabBringsItsPageToTheFrontAndBeginsNoDrag) {
  const std::string out = Run("1024x768", {"CORVANE_DEMO_ORDERS=tab:6;tab:5"}, "tabs");
  EXPECT_EQ(shelltest::WalkOutcome(out, 1), "page 6 in front, no drag") << out;
  EXPECT_EQ(shelltest::WalkOutcome(out, 2), "page 5 in front, no drag") << out;
}

// The size and place the client last reported of the window of `command`.
struct LastPlace {
  int width = 0, height = 0, x = 0, y = 0;
};
LastPlace LastPlaceOf(const std::string& out, const std::string& command) {
  std::smatch m;
  LastPlace p;
  if (std::regex_search(out, m,
                        std::regex("command " + command + " window at last (\\d+)x(\\d+) at (-?\\d+),(-?\\d+)\n")))
    p = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
  return p;
}

// The lock screen hides the command windows and shows them again once the
// password has been given: the take window the user left partly off the
// screen, its caption on it, stays there; the transfer window left where
// its caption cannot be taken comes back onto the screen.
TEST_F(ResponsiveRuns, WindowsShownAgainAfterTheLockScreenStayWhereTheUserLeftThemWhileTheyCanBeTaken) {
  const std::string out = Run("1024x768",
                              {"CORVANE_DEMO_WINDOWS=1035,1034,1025",
                               "CORVANE_DEMO_PRESS=1035:0=700/500,1034:0=-5000/100", "CORVANE_DEMO_PLACES=1"},
                              "places");
  ASSERT_NE(out.find("Corvane: command 1034 window left at -5000,100"), std::string::npos) << out;
  const LastPlace take = LastPlaceOf(out, "1035"), transfer = LastPlaceOf(out, "1034");
  ASSERT_GT(take.width, 0) << out;
  EXPECT_EQ(take.x, 700) << out;
  EXPECT_EQ(take.y, 500) << out;
  ASSERT_GT(transfer.width, 0) << out;
  EXPECT_GE(transfer.x, 0) << out;
  EXPECT_GE(transfer.y, 0) << out;
  EXPECT_LE(transfer.x + transfer.width, 1024) << out;
  EXPECT_LE(transfer.y + transfer.height, 768) << out;
}

// A run that places no order and lasts longer than the wait for an order's
// match (set to a second) tells of no order that was not matched.
TEST_F(ResponsiveRuns, ARunWithoutAnOrderTellsOfNoUnmatchedOrder) {
  const std::string out = Run("1024x768", {"CORVANE_DEMO_MATCH_WAIT=1", "CORVANE_DEMO_FOLLOW=2"}, "follow");
  EXPECT_NE(out.find("Corvane: followed the quotes for 2 s"), std::string::npos) << out;
  EXPECT_EQ(out.find("was not matched in time"), std::string::npos) << out;
}

}  // namespace
