// A customer's day beyond its orders under the real Corvane program,
// against tradesrv on loopback on a private X server. The take-delivery
// window lists the customer's take sheets with every cell whole. After the
// trading sections the quotation table names the states of the delivery
// and the middle applications' windows. At the end of the exchange's day,
// after a lot bought and an order resting below the market, the client
// turns to the new date, empties its order and match flows, and shows the
// new day's holdings: the lot opened on the old day is a held one and the
// funds the lapsed order held are free again; the next day's login shows
// the carried position and none of the old day's orders or matches.
#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>

#include "file_wait.h"
#include "peers.h"
#include "platform/winstr.h"
#include "program.h"

using namespace testsupport;
using shelltest::ClosedSections;
using shelltest::StateField;
using shelltest::WalkOutcome;

namespace {

// "320206.58" as the funds page writes it: "320,206.58".
std::string Grouped(const std::string& amount) {
  std::string whole = amount.substr(0, amount.find('.')), rest = amount.substr(whole.size());
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(at, ",");
  return whole + rest;
}

class CustomerDay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(shelltest::MakeProgramFolder(bin, CertFolder()));
    std::vector<std::string> args = {"--tick-rate", "4", "--still"};
    // The applications' windows: the delivery's now, unless asked for later.
    if (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).find("States") !=
        std::string::npos)
      args.insert(args.end(), {"--sections", ClosedSections(), "--delivery-sections", "0000-2400"});
    ASSERT_TRUE(shelltest::StartExchange(server, dir, args, &control));
    ASSERT_TRUE(shelltest::PointAt(bin, server.Port(), dir.File("serverlist.out")))
        << ReadFile(dir.File("serverlist.out"));
    ASSERT_TRUE(x.Start(dir.File("xvfb.out"))) << ReadFile(dir.File("xvfb.out"));
  }
  // Starts the client logging in as demo01 with the walk; its output goes
  // to `out`.
  bool StartClient(shelltest::Process& client, const std::string& walk, const std::string& out,
                   const std::vector<std::string>& more = {}) {
    std::vector<std::string> env = {"DISPLAY=" + x.Display(),
                                    "PLATFORM_HEADLESS=0",
                                    "CORVANE_DEMO_SCREENSHOT=" + dir.File(out + ".png"),
                                    "CORVANE_DEMO_USER=demo01",
                                    "CORVANE_DEMO_PASSWORD=demo1234",
                                    "CORVANE_DEMO_CODE=8341",
                                    "CORVANE_DEMO_ORDERS=" + walk};
    env.insert(env.end(), more.begin(), more.end());
    return client.Start({bin + "Corvane"}, env, dir.File(out));
  }
  // Waits until the client's output holds `text` (two minutes at most).
  bool AwaitOutput(const std::string& out, const std::string& text) {
    return shelltest::AwaitFileHolding(dir.File(out), text, 120000);
  }
  TempDir dir;
  const std::string bin = dir.File("bin/");
  TradeServer server;
  shelltest::XServer x;
  int control = 0;
};

TEST_F(CustomerDay, TheClientTurnsToTheNewDayAndTheNextLoginCarriesThePosition) {
  shelltest::Process client;
  ASSERT_TRUE(
      StartClient(client, "Au(T+D),b,open,ask+5,1;Au(T+D),b,open,541.00,1;page:3;dayend;page:4;page:3", "first.out"));
  ASSERT_TRUE(AwaitOutput("first.out", "Corvane: walk: awaiting the day after")) << ReadFile(dir.File("first.out"));
  // The exchange's day before and after its end, as the client and the
  // exchange tell them.
  const std::string awaiting = "Corvane: walk: awaiting the day after ";
  const std::string first = ReadFile(dir.File("first.out"));
  const std::string today = first.substr(first.find(awaiting) + awaiting.size(), 8);
  const std::string ended = shelltest::Control(control, "endday");
  ASSERT_EQ(ended.compare(0, 11, "OK endday 2"), 0) << ended;
  const std::string next = ended.substr(10);
  EXPECT_GT(next, today);
  ASSERT_EQ(client.Wait(180), 0) << ReadFile(dir.File("first.out"));
  const std::string out = ReadFile(dir.File("first.out"));
  EXPECT_NE(WalkOutcome(out, 1).find("status c kind 3 side 1"), std::string::npos) << out;
  EXPECT_NE(WalkOutcome(out, 2).find("status o kind 3 side 1 price 541.00"), std::string::npos) << out;
  EXPECT_EQ(WalkOutcome(out, 4),
            platform::GbkToUtf8("the day became " + next + ", the last " + today +
                                "; 0 orders kept, the status bar's date \"交易日期 " + next.substr(0, 4) + "-" +
                                next.substr(4, 2) + "-" + next.substr(6, 2) + "\", no lots opened today"))
      << out;
  const std::size_t dayEnd = out.find("Corvane: walk: awaiting the day after");
  for (const char* page : {"page 7 lists 0 rows\n", "page 8 lists 0 rows\n"})
    EXPECT_NE(out.find(page, dayEnd), std::string::npos) << page << out;
  // The position: three lots, all held from before the day.
  EXPECT_NE(out.find(platform::GbkToUtf8("page 4 lists 1 rows, the first \"Au(T+D)|多仓|3|3|0|3|"), dayEnd),
            std::string::npos)
      << out;
  // The funds: what the exchange has free, nothing frozen.
  const std::string state = shelltest::Control(control, "state demo01");
  EXPECT_EQ(StateField(state, "froz"), "0.00") << state;
  const std::size_t funds = out.rfind("page 3 lists 1 rows, the first \"");
  ASSERT_GT(funds, dayEnd) << out;
  const std::string row = out.substr(funds, out.find('\n', funds) - funds);
  EXPECT_NE(row.find("|" + Grouped(StateField(state, "can_use")) + "|0.00|"), std::string::npos) << row << "\n"
                                                                                                 << state;

  // The next day's login: the position carried, no order or match of the
  // old day in the flows or in today's queries.
  shelltest::Process again;
  ASSERT_TRUE(StartClient(again, "page:4;page:7;page:8", "second.out",
                          {"CORVANE_DEMO_WINDOWS=1041,1042", "CORVANE_DEMO_QUERY=1"}));
  ASSERT_EQ(again.Wait(180), 0) << ReadFile(dir.File("second.out"));
  const std::string second = ReadFile(dir.File("second.out"));
  EXPECT_NE(second.find(platform::GbkToUtf8("page 4 lists 1 rows, the first \"Au(T+D)|多仓|3|3|0|3|")),
            std::string::npos)
      << second;
  for (const char* line :
       {"page 7 lists 0 rows\n", "page 8 lists 0 rows\n", "command 1041 lists 0 rows\n", "command 1042 lists 0 rows\n"})
    EXPECT_NE(second.find(line), std::string::npos) << line << second;
  EXPECT_EQ(StateField(shelltest::Control(control, "state demo01"), "posi"), "Au(T+D):3/0");
}

// The deferred instruments' states in the windows of the delivery and of
// the middle applications show by their names in the quotation table.
TEST_F(CustomerDay, TheApplicationWindowsStatesAreNamed) {
  const struct {
    std::string delivery, middle;
    const char* name;
  } windows[] = {{"0000-2400", "", "交收申报"}, {ClosedSections(), "0000-2400", "中立仓申报"}};
  int run = 0;
  for (const auto& w : windows) {
    SCOPED_TRACE(w.name);
    if (!w.middle.empty()) {
      EXPECT_EQ(shelltest::Control(control, "delivery " + w.delivery), "OK delivery " + w.delivery);
      EXPECT_EQ(shelltest::Control(control, "middle " + w.middle), "OK middle " + w.middle);
    }
    shelltest::Process client;
    const std::string out = "states" + std::to_string(++run) + ".out";
    ASSERT_TRUE(StartClient(client, "page:0", out));
    ASSERT_EQ(client.Wait(180), 0) << ReadFile(dir.File(out));
    const std::string text = ReadFile(dir.File(out));
    EXPECT_NE(text.find(platform::GbkToUtf8(std::string("page 0 lists 5 rows, the first \"1|Au(T+D)|黄金延期|") +
                                            w.name + "|")),
              std::string::npos)
        << text;
  }
}

// The take-delivery window's query lists the customer's sheet with every
// cell whole in its column (dates, warehouse, certificate number).
TEST_F(CustomerDay, TheTakeDeliveryWindowShowsItsSheetsWhole) {
  shelltest::Process client;
  ASSERT_TRUE(StartClient(client, "", "take.out", {"CORVANE_DEMO_WINDOWS=1035", "CORVANE_DEMO_PRESS=1035:999"}));
  ASSERT_EQ(client.Wait(180), 0) << ReadFile(dir.File("take.out"));
  const std::string out = ReadFile(dir.File("take.out"));
  EXPECT_NE(out.find("command 1035 lists 1 rows after button 999"), std::string::npos) << out;
  EXPECT_EQ(out.find(" does not fit ("), std::string::npos) << out;
}

}  // namespace
