// The windows of what the exchange dates by its own day, after its day end
// in the real Corvane program, against tradesrv on loopback on a private X
// server: the exchange dates a take sheet applied for after its day end by
// its new day, which the machine's clock has not reached, and the take
// window's query runs over the week up to that day, so it lists the new
// sheet beside the one of the day before; the pledge and lending windows
// query the new day.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "file_wait.h"
#include "peers.h"
#include "exchange_fixture.h"
#include "program.h"

using namespace testsupport;

namespace {

// The values of "#key=" of the logged requests of `code` (of its operation
// `flag` when one is given), in their order.
std::vector<std::string> Values(const std::string& log, const std::string& code, const std::string& key,
                                const std::string& flag = "") {
  std::vector<std::string> values;
  for (std::size_t at = log.find(" REQ "); at != std::string::npos; at = log.find(" REQ ", at + 1)) {
    const std::string line = log.substr(at, log.find('\n', at) - at);
    if (line.find(" code=" + code + " ") == std::string::npos ||
        (!flag.empty() && line.find("#oper_flag=" + flag + "#") == std::string::npos))
      continue;
    const std::size_t pair = line.find("#" + key + "=");
    if (pair == std::string::npos) continue;
    const std::size_t from = pair + key.size() + 2;
    values.push_back(line.substr(from, line.find('#', from) - from));
  }
  return values;
}

// The login of a corporate customer in the folder's login answer.
::testing::AssertionResult Corporate(const TempDir& dir) {
  std::string login = ReadFile(dir.File("data/8001.txt"));
  const std::size_t personal = login.find("acct_type=1");
  if (personal == std::string::npos) return ::testing::AssertionFailure() << "no personal login";
  if (!WriteFile(dir.File("data/8001.txt"), login.replace(personal, 11, "acct_type=2")))
    return ::testing::AssertionFailure() << "not written";
  return ::testing::AssertionSuccess();
}

// Runs the program with `env` (its output in `out`) until its walk waits
// for the day after, ends the exchange's day and lets the walk end; the new
// day in `next`.
::testing::AssertionResult RunOverTheDayEnd(const std::string& bin, const std::vector<std::string>& env, int control,
                                            const std::string& out, std::string* next) {
  shelltest::Process client;
  if (!client.Start({bin + "Corvane"}, env, out)) return ::testing::AssertionFailure() << "not started";
  if (!shelltest::AwaitFileHolding(out, "Corvane: walk: awaiting the day after", 120000))
    return ::testing::AssertionFailure() << ReadFile(out);
  const std::string ended = shelltest::Control(control, "endday");
  if (ended.compare(0, 10, "OK endday ") != 0) return ::testing::AssertionFailure() << ended;
  *next = ended.substr(10);
  if (client.Wait(180) != 0) return ::testing::AssertionFailure() << ReadFile(out);
  return ::testing::AssertionSuccess();
}

class ExchangeDayWindows : public shelltest::ExchangeClientTest {};

TEST_F(ExchangeDayWindows, ListsTheSheetsOfTheExchangesNewDay) {
  shelltest::XServer x;
  ASSERT_TRUE(x.Start(dir.File("xvfb.out"))) << ReadFile(dir.File("xvfb.out"));
  // After the day end the window is opened and a sheet applied for: a
  // warehouse of the first city, the demonstration's taker, 1000 g.
  const std::vector<std::string> env = shelltest::DemoLogin(
      x.Display(), dir.File("take.png"), "demo01", "demo1234",
      {"CORVANE_DEMO_ORDERS=dayend", "CORVANE_DEMO_WINDOWS=1035",
       "CORVANE_DEMO_PRESS=1035:1040#1,1035:1041#1,1035:1074#1,1035:2209=1000,1035:1403=135790,1035:1073=135790,"
       "1035:1036"});
  std::string next;
  ASSERT_TRUE(RunOverTheDayEnd(bin, env, control, dir.File("take.out"), &next));
  const std::string out = ReadFile(dir.File("take.out"));
  EXPECT_NE(out.find(u8"已向交易所发送提货申请"), std::string::npos) << out;
  // The seeded sheet of the day before and the one of the new day.
  EXPECT_NE(out.find("command 1035 lists 2 rows after button 1036"), std::string::npos) << out;
  const std::string log = server.Log();
  // The query runs over the week up to the new day; the sheet is for that day.
  const std::vector<std::string> ends = Values(log, "5101", "end_date", "1"),
                                 takes = Values(log, "5101", "take_date", "2");
  ASSERT_FALSE(ends.empty() || takes.empty()) << log;
  EXPECT_EQ(ends.back(), next) << log;
  EXPECT_EQ(takes.back(), next) << log;
}

// The pledge and lending windows of a corporate customer opened after the
// day end query the exchange's new day, by which its desk dates what they
// enter.
TEST_F(ExchangeDayWindows, ThePledgeWindowsQueryTheExchangesNewDay) {
  ASSERT_TRUE(Corporate(dir));
  shelltest::XServer x;
  ASSERT_TRUE(x.Start(dir.File("xvfb.out"))) << ReadFile(dir.File("xvfb.out"));
  const std::vector<std::string> env =
      shelltest::DemoLogin(x.Display(), dir.File("pledge.png"), "demo01", "demo1234",
                           {"CORVANE_DEMO_ORDERS=dayend", "CORVANE_DEMO_WINDOWS=1076,1077,1078,1079,1080",
                            "CORVANE_DEMO_PRESS=1076:999,1077:999,1078:999,1079:999,1080:999"});
  std::string next;
  ASSERT_TRUE(RunOverTheDayEnd(bin, env, control, dir.File("pledge.out"), &next));
  // The registrations, the lendings, the pledge cancellations, the lending
  // returns and the lendings of the take sheets.
  const std::string log = server.Log();
  for (const char* code : {"5034", "5036", "5105", "5107", "5108"}) {
    SCOPED_TRACE(code);
    for (const char* key : {"start_date", "end_date"}) {
      const std::vector<std::string> days = Values(log, code, key);
      ASSERT_FALSE(days.empty()) << log;
      for (const std::string& day : days) EXPECT_EQ(day, next) << key;
    }
  }
}

}  // namespace

// The forex pledge and its cancellation, the offset products, the offset
// cancellations and the offset applications opened after the day end
// start their dates on the exchange's new day, which the machine's clock
// has not reached: their queries ask for that day.
TEST_F(ExchangeDayWindows, TheForexAndOffsetWindowsQueryTheExchangesNewDay) {
  shelltest::XServer x;
  ASSERT_TRUE(x.Start(dir.File("xvfb.out"))) << ReadFile(dir.File("xvfb.out"));
  const std::vector<std::string> env =
      shelltest::DemoLogin(x.Display(), dir.File("offset.png"), "demo01", "demo1234",
                           {"CORVANE_DEMO_ORDERS=dayend", "CORVANE_DEMO_WINDOWS=1111,1112,1096,1097,1098",
                            "CORVANE_DEMO_PRESS=1111:2308,1112:2308"});
  std::string next;
  ASSERT_TRUE(RunOverTheDayEnd(bin, env, control, dir.File("offset.out"), &next));
  const std::string log = server.Log();
  // Both forex windows query the applications (3801 operation 1); the
  // offset product list the other windows load asks for every day (an
  // empty date), the products window for its picker's day.
  const struct {
    const char* code;
    const char* flag;
    std::vector<const char*> keys;
    std::size_t least;
  } queries[] = {
      {"3801", "1", {"start_date", "end_date"}, 2},
      {"4611", "", {"exch_date"}, 1},
      {"4612", "0", {"exch_date_start", "exch_date_end"}, 1},
      {"4610", "0", {"e_exch_time_start", "e_exch_time_end", "charge_end_date_start", "charge_end_date_end"}, 1},
  };
  for (const auto& query : queries) {
    SCOPED_TRACE(query.code);
    for (const char* key : query.keys) {
      std::vector<std::string> days = Values(log, query.code, key, query.flag);
      days.erase(std::remove(days.begin(), days.end(), std::string()), days.end());
      ASSERT_GE(days.size(), query.least) << key << "\n" << log;
      for (const std::string& day : days) EXPECT_EQ(day, next) << key;
    }
  }
}
