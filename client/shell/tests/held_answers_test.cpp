// The client against the simulated exchange where its answers or its day
// move under a window: the main window answers while the exchange holds
// back the answer of a stop order the worker sends.
#include <gtest/gtest.h>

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

class HeldAnswers : public shelltest::ExchangeClientTest {};

// An opening match with the stop settings on the server makes the worker
// send its take-profit and stop-loss orders; the exchange answers the first
// and holds the second far beyond the client's patience. The first one's
// change reaches the conditional orders' page, whose query must not make
// the main thread wait behind the held one: the main window answers while
// the second is still unanswered.
TEST_F(HeldAnswers, TheMainWindowAnswersWhileAStopOrdersAnswerIsHeld) {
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

}  // namespace
