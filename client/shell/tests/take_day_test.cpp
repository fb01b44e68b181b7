// The take-delivery window after the exchange's day end in the real
// Corvane program, against tradesrv on loopback on a private X server: the
// exchange dates a sheet applied for after its day end by its new day,
// which the machine's clock has not reached, and the window's query runs
// over the week up to that day, so it lists the new sheet beside the one of
// the day before.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "file_wait.h"
#include "peers.h"
#include "program.h"

using namespace testsupport;

namespace {

// The value of "#key=" of the last logged take-delivery request of `flag`.
std::string LastPair(const std::string& log, const std::string& flag, const std::string& key) {
  std::string value;
  for (std::size_t at = log.find(" REQ "); at != std::string::npos; at = log.find(" REQ ", at + 1)) {
    const std::string line = log.substr(at, log.find('\n', at) - at);
    if (line.find(" code=5101 ") == std::string::npos || line.find("#oper_flag=" + flag + "#") == std::string::npos)
      continue;
    const std::size_t pair = line.find("#" + key + "=");
    if (pair == std::string::npos) continue;
    const std::size_t from = pair + key.size() + 2;
    value = line.substr(from, line.find('#', from) - from);
  }
  return value;
}

TEST(TakeWindowDay, ListsTheSheetsOfTheExchangesNewDay) {
  if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  TempDir dir;
  const std::string bin = dir.File("bin/");
  ASSERT_TRUE(shelltest::MakeProgramFolder(bin, CertFolder()));
  TradeServer server;
  int control = 0;
  ASSERT_TRUE(shelltest::StartExchange(server, dir, {"--tick-rate", "4"}, &control));
  ASSERT_TRUE(shelltest::PointAt(bin, server.Port(), dir.File("serverlist.out")))
      << ReadFile(dir.File("serverlist.out"));
  shelltest::XServer x;
  ASSERT_TRUE(x.Start(dir.File("xvfb.out"))) << ReadFile(dir.File("xvfb.out"));
  // After the day end the window is opened and a sheet applied for: a
  // warehouse of the first city, the demonstration's taker, 1000 g.
  const std::vector<std::string> env = shelltest::DemoLogin(
      x.Display(), dir.File("take.png"), "demo01", "demo1234",
      {"CORVANE_DEMO_ORDERS=dayend", "CORVANE_DEMO_WINDOWS=1035",
       "CORVANE_DEMO_PRESS=1035:1040#1,1035:1041#1,1035:1074#1,1035:2209=1000,1035:1403=135790,1035:1073=135790,"
       "1035:1036"});
  shelltest::Process client;
  ASSERT_TRUE(client.Start({bin + "Corvane"}, env, dir.File("take.out")));
  ASSERT_TRUE(shelltest::AwaitFileHolding(dir.File("take.out"), "Corvane: walk: awaiting the day after", 120000))
      << ReadFile(dir.File("take.out"));
  const std::string ended = shelltest::Control(control, "endday");
  ASSERT_EQ(ended.compare(0, 10, "OK endday "), 0) << ended;
  const std::string next = ended.substr(10);
  ASSERT_EQ(client.Wait(180), 0) << ReadFile(dir.File("take.out"));
  const std::string out = ReadFile(dir.File("take.out"));
  EXPECT_NE(out.find(u8"已向交易所发送提货申请"), std::string::npos) << out;
  // The seeded sheet of the day before and the one of the new day.
  EXPECT_NE(out.find("command 1035 lists 2 rows after button 1036"), std::string::npos) << out;
  const std::string log = server.Log();
  // The query runs over the week up to the new day; the sheet is for that day.
  EXPECT_EQ(LastPair(log, "1", "end_date"), next) << log;
  EXPECT_EQ(LastPair(log, "2", "take_date"), next) << log;
}

}  // namespace
