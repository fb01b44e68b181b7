// A whole customer session of the real Corvane program under a private X
// server, against tradesrv as an exchange: a login refused for a wrong
// password (the verification picture renewed), the login, an order at the
// ask that matches, an order below the market cancelled, another modified,
// and the end with Yes. The client drives itself by synthesised input (its
// demonstration driver); the test reads what the server holds afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <sstream>

#include "platform/base/tests/suite_paths.h"
#include "peers.h"
#include "platform/winstr.h"
#include "program.h"

using namespace testsupport;
using shelltest::ClosedSections;
using shelltest::StateField;
using shelltest::WalkOutcome;

namespace {

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The values of a pair in the logged requests of a code.
std::vector<std::string> PairsOf(const std::string& log, const std::string& code, const std::string& key) {
  std::vector<std::string> values;
  std::size_t at = 0;
  while ((at = log.find(" REQ ", at)) != std::string::npos) {
    const std::size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end - at);
    at = end;
    if (line.find(code) == std::string::npos) continue;
    const std::size_t pair = line.find("#" + key + "=");
    if (pair == std::string::npos) continue;
    const std::size_t from = pair + key.size() + 2;
    values.push_back(line.substr(from, line.find('#', from) - from));
  }
  return values;
}

// The real client on a private X server against the server on `port`,
// driven by the demonstration's driver as demo01 with `setting` (one
// CORVANE_DEMO_ entry); its exit status (-1 when it did not end within
// `seconds`, -2 when it could not start) and its output.
struct ClientRun {
  int status = -2;
  std::string out;
};
ClientRun RunClient(const TempDir& dir, const std::string& bin, int port, const std::vector<std::string>& settings,
                    int seconds) {
  ClientRun run;
  if (!shelltest::PointAt(bin, port, dir.File("serverlist.out"))) {
    ADD_FAILURE() << ReadFile(dir.File("serverlist.out"));
    return run;
  }
  shelltest::XServer x;
  if (!x.Start(dir.File("xvfb.out"))) {
    ADD_FAILURE() << ReadFile(dir.File("xvfb.out"));
    return run;
  }
  shelltest::Process client;
  std::vector<std::string> env = {"DISPLAY=" + x.Display(),
                                  "PLATFORM_HEADLESS=0",
                                  "CORVANE_DEMO_SCREENSHOT=" + dir.File("main.png"),
                                  "CORVANE_DEMO_USER=demo01",
                                  "CORVANE_DEMO_PASSWORD=demo1234",
                                  "CORVANE_DEMO_CODE=8341"};
  // A setting of a name given above takes its place.
  for (const std::string& setting : settings) {
    const std::string name = setting.substr(0, setting.find('=') + 1);
    auto same = std::find_if(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    if (same != env.end()) *same = setting;
    else env.push_back(setting);
  }
  if (!client.Start({bin + "Corvane"}, env, dir.File("corvane.out"))) {
    ADD_FAILURE() << "Corvane did not start";
    return run;
  }
  run.status = client.Wait(seconds);
  run.out = ReadFile(dir.File("corvane.out"));
  return run;
}
ClientRun RunClient(const TempDir& dir, const std::string& bin, int port, const std::string& setting, int seconds) {
  return RunClient(dir, bin, port, std::vector<std::string>{setting}, seconds);
}

// A session's program folder of the client, with the certificates of the
// exchange that serves the demonstration's answers, open all day.
class CustomerSession : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(shelltest::MakeProgramFolder(bin, CertFolder()));
  }
  ::testing::AssertionResult StartExchange(const std::vector<std::string>& extra = {}) {
    if (shelltest::StartExchange(server, dir, extra, &control)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the exchange did not start";
  }
  // The simulated server's own answers of these codes, served in this run.
  ::testing::AssertionResult ServeAnswers(std::initializer_list<const char*> codes) {
    for (const char* code : codes)
      if (!WriteFile(dir.File(std::string("data/") + code + ".txt"),
                     ReadFile(suitepaths::SourceDir() + "/sim/tradesrv/data/" + code + ".txt")))
        return ::testing::AssertionFailure() << "no answer " << code;
    return ::testing::AssertionSuccess();
  }
  // The login answer with `from` (which it holds) replaced by `to`.
  ::testing::AssertionResult ChangeLoginAnswer(const std::string& from, const std::string& to) {
    std::string answer = ReadFile(dir.File("data/8001.txt"));
    const std::size_t at = answer.find(from);
    if (at == std::string::npos) return ::testing::AssertionFailure() << "the login answer has no " << from;
    answer.replace(at, from.size(), to);
    if (!WriteFile(dir.File("data/8001.txt"), answer)) return ::testing::AssertionFailure() << "not written";
    return ::testing::AssertionSuccess();
  }
  // Keeps the run's pictures of these names where SESSION_KEEP_PICTURES
  // says, each as <prefix><name>.png.
  void KeepPictures(const std::string& prefix, const std::vector<std::string>& names) {
    if (const char* keep = getenv("SESSION_KEEP_PICTURES"))
      for (const std::string& name : names)
        WriteFile(std::string(keep) + "/" + prefix + name + ".png", ReadFile(dir.File("main.png." + name + ".png")));
  }
  TempDir dir;
  const std::string bin = dir.File("bin/");
  TradeServer server;
  int control = 0;
};

TEST_F(CustomerSession, RefusedLoginTradeCancelModifyAndExitAgainstTheExchange) {
  ASSERT_TRUE(StartExchange({"--tick-rate", "4"}));
  const std::string before = shelltest::Control(control, "state demo01");
  EXPECT_EQ(StateField(before, "posi"), "Au(T+D):2/0") << before;

  const ClientRun run = RunClient(dir, bin, server.Port(), "CORVANE_DEMO_SESSION=1", 240);
  const int status = run.status;
  const std::string& out = run.out;
  const std::string log = server.Log();
  ASSERT_EQ(status, 0) << out;

  // The refused login: its password digest was not demo01's, the next one
  // was, and the verification picture was fetched again in between.
  const std::vector<std::string> digests = PairsOf(log, "code=8006 ", "user_pwd");
  const std::vector<std::string> logins = PairsOf(log, "code=8001 ", "user_pwd");
  ASSERT_EQ(digests.size(), 2u) << log;
  ASSERT_EQ(logins.size(), 1u) << log;
  EXPECT_NE(digests[0], logins[0]);
  EXPECT_EQ(digests[1], logins[0]);
  EXPECT_GE(PairsOf(log, "code=K010 ", "oper_flag").size(), 2u) << "the picture is renewed after the refusal";
  EXPECT_NE(out.find("with a wrong password"), std::string::npos) << out;

  // What the exchange holds: the matched lot in the position, its fee paid,
  // one order cancelled, one modified (cancelled and placed anew, still
  // working and holding its margin), and the logout.
  const std::string after = shelltest::Control(control, "state demo01");
  EXPECT_EQ(StateField(after, "posi"), "Au(T+D):3/0") << after;
  EXPECT_EQ(StateField(after, "orders"), "4") << after;
  EXPECT_EQ(StateField(after, "matches"), "1") << after;
  EXPECT_EQ(StateField(after, "cancelled"), "2") << after;
  EXPECT_EQ(StateField(after, "working"), "1") << after;
  EXPECT_EQ(StateField(after, "logouts"), "1") << after;
  EXPECT_GT(std::atof(StateField(after, "fee").c_str()), 0) << after;
  EXPECT_GT(std::atof(StateField(after, "froz").c_str()), 0) << after;
  EXPECT_LT(std::atof(StateField(after, "can_use").c_str()), std::atof(StateField(before, "can_use").c_str())) << after;
  EXPECT_EQ(CountOf(log, "code=4061 "), 4) << "two cancellations, their replies\n" << log;
  EXPECT_NE(log.find("price=542.00#amount=1#remainAmount=1"), std::string::npos) << "the modified order's new price";
  EXPECT_NE(out.find("replaced by order"), std::string::npos) << out;
  // demo02 saw nothing of it.
  EXPECT_EQ(StateField(shelltest::Control(control, "state demo02"), "orders"), "0");
}

// The daily statement in the real program: the menu command's query window,
// the two statement transactions through the trading library, the statement
// window, its confirmation (2201) and both windows closed again.
TEST_F(CustomerSession, TheDailyStatementIsQueriedShownAndConfirmed) {
  // The demonstration's answers and the exchange's statement of the login's
  // last exchange date, the day before today, which is not confirmed yet.
  ASSERT_TRUE(StartExchange());
  const ClientRun run = RunClient(dir, bin, server.Port(), "CORVANE_DEMO_STATEMENT=1", 180);
  const int status = run.status;
  const std::string& out = run.out;
  const std::string log = server.Log();
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(PairsOf(log, "code=6005 ", "report_id"), std::vector<std::string>{"RptAcctSettleCollectTrader"}) << log;
  const std::vector<std::string> dates = PairsOf(log, "code=6007 ", "exch_date");
  ASSERT_EQ(dates.size(), 1u) << log;
  const std::time_t yesterday = std::time(nullptr) - 24 * 60 * 60;
  std::tm day{};
  localtime_r(&yesterday, &day);
  char dayBefore[16];
  std::strftime(dayBefore, sizeof dayBefore, "%Y%m%d", &day);
  EXPECT_EQ(dates[0], dayBefore) << "the last exchange date";
  const std::size_t reply = log.find("code=6007 wrap=");
  ASSERT_NE(reply, std::string::npos) << log;
  EXPECT_NE(log.substr(reply, log.find('\n', reply) - reply).find("source=exchange"), std::string::npos);
  EXPECT_NE(out.find(u8"statement window \"日结单查询\", confirm button shown"), std::string::npos) << out;
  EXPECT_EQ(PairsOf(log, "code=2201 ", "oper_flag"), (std::vector<std::string>{"1", "2"})) << log;
  EXPECT_EQ(PairsOf(log, "code=2201 ", "affirm_date"), (std::vector<std::string>{dates[0], dates[0]}));
  EXPECT_NE(out.find(u8"日结单确认成功"), std::string::npos) << out;
  EXPECT_NE(out.find("statement confirmed, its windows closed"), std::string::npos) << out;
  EXPECT_FALSE(ReadFile(dir.File("main.png.statement.png")).empty());
  KeepPictures("", {"statement"});
}

// The monthly statement in the real program: the month that holds the
// login's last exchange date picked in the query window's calendar, the two
// statement transactions, and the statement window, which offers no
// confirmation; the exchange answers the month from that day's close.
TEST_F(CustomerSession, TheMonthlyStatementOfTheLastExchangeDatesMonthIsShown) {
  ASSERT_TRUE(StartExchange());
  const ClientRun run = RunClient(dir, bin, server.Port(), "CORVANE_DEMO_STATEMENT=month", 180);
  const std::string& out = run.out;
  const std::string log = server.Log();
  ASSERT_EQ(run.status, 0) << out;
  EXPECT_EQ(PairsOf(log, "code=6005 ", "report_id"), std::vector<std::string>{"RptAcctSettleCollectMonthTrader"})
      << log;
  const std::time_t yesterday = std::time(nullptr) - 24 * 60 * 60;
  std::tm day{};
  localtime_r(&yesterday, &day);
  char month[16];
  std::strftime(month, sizeof month, "%Y%m", &day);
  EXPECT_EQ(PairsOf(log, "code=6007 ", "exch_date"), std::vector<std::string>{month}) << log;
  const std::size_t reply = log.find("code=6007 wrap=");
  ASSERT_NE(reply, std::string::npos) << log;
  EXPECT_NE(log.substr(reply, log.find('\n', reply) - reply).find("source=exchange"), std::string::npos);
  EXPECT_NE(out.find(u8"statement window \"月结单查询\", confirm button hidden"), std::string::npos) << out;
  EXPECT_TRUE(PairsOf(log, "code=2201 ", "oper_flag").empty()) << log;
  EXPECT_FALSE(ReadFile(dir.File("main.png.statement.png")).empty());
  KeepPictures("month", {"statement"});
}

// The fixing-price windows in the real program while a gold and a silver
// session are in their market declaration: the server's state broadcasts
// reach the reference-price window, which names the state and asks the
// last settlement price, and the trading window, open on the customer's
// gold instrument, has its cancel-all buttons enabled and sends their
// side's cancellation.
TEST_F(CustomerSession, TheFixingWindowsFollowTheServersStates) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  const int second = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec - 450;
  if (second < 0 || second + 690 > 86400) GTEST_SKIP() << "the session would cross midnight";
  char start[16];
  std::snprintf(start, sizeof start, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
  ASSERT_TRUE(StartExchange({"--fixing-sessions", std::string("SHAU@") + start + ",SHAG@" + start}));
  const ClientRun run = RunClient(
      dir, bin, server.Port(),
      std::vector<std::string>{"CORVANE_DEMO_WINDOWS=1095,1094", "CORVANE_DEMO_PRESS=1094:2325,1094:2333"}, 180);
  const std::string& out = run.out;
  const std::string log = server.Log();
  ASSERT_EQ(run.status, 0) << out;
  EXPECT_EQ(out.find(u8"获取合约状态失败"), std::string::npos) << out;
  EXPECT_FALSE(PairsOf(log, "code=4111 ", "prod_code").empty()) << log;
  for (const char* press : {u8"command 1094 pressing 2325 \"全撤\"\n", u8"command 1094 pressing 2333 \"全撤\"\n"})
    EXPECT_NE(out.find(press), std::string::npos) << press << out;
  EXPECT_EQ(PairsOf(log, "code=4405 ", "bs"), (std::vector<std::string>{"b", "s"})) << log;
  EXPECT_EQ(PairsOf(log, "code=4405 ", "prod_code"), (std::vector<std::string>{"SHAU", "SHAU"})) << log;
  EXPECT_NE(out.find(u8"买入全撤申请成功!"), std::string::npos) << out;
  EXPECT_NE(out.find(u8"卖出全撤申请成功!"), std::string::npos) << out;
  EXPECT_EQ(out.find(u8"此状态不允许报单"), std::string::npos) << out;
  KeepPictures("", {"1095", "1094"});
}

// The account services' windows in the real program: a corporate customer
// (account type "2") opens its information window, which asks the
// corporate customer query, and the fund password reset and the
// take-delivery contacts open from their commands; each window is pictured.
TEST_F(CustomerSession, TheAccountServiceWindowsOpenFromTheirCommands) {
  ASSERT_TRUE(StartExchange());
  ASSERT_TRUE(ChangeLoginAnswer("acct_type=1", "acct_type=2"));
  const ClientRun run = RunClient(dir, bin, server.Port(), "CORVANE_DEMO_WINDOWS=1116,1153,1155", 180);
  const int status = run.status;
  const std::string& out = run.out;
  const std::string log = server.Log();
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find(u8"command 1116 window \"法人客户信息查看\""), std::string::npos) << out;
  EXPECT_EQ(out.find("opened no window"), std::string::npos) << out;
  const std::vector<std::string> asked = PairsOf(log, "code=2012 ", "oper_flag");
  EXPECT_NE(std::find(asked.begin(), asked.end(), "1"), asked.end()) << log;
  for (const char* command : {"1116", "1153", "1155"})
    EXPECT_FALSE(ReadFile(dir.File(std::string("main.png.") + command + ".png")).empty()) << command;
  KeepPictures("window", {"1116", "1153", "1155"});
}

// A login whose answer asks for new passwords: the main window offers the
// change of both at once, the customer types the old and new ones, and one
// 2022 carries the four digests, the old login one being the login's,
// which the exchange checks with the old fund one before it takes both.
TEST_F(CustomerSession, ALoginAskingForNewPasswordsChangesBothAtOnce) {
  ASSERT_TRUE(StartExchange());
  ASSERT_TRUE(ChangeLoginAnswer("need_change_pwd=0", "need_change_pwd=1"));
  const ClientRun run = RunClient(dir, bin, server.Port(), "CORVANE_DEMO_NEW_PASSWORD=gold2580x", 180);
  const std::string& out = run.out;
  const std::string log = server.Log();
  ASSERT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find("changing both passwords"), std::string::npos) << out;
  const std::vector<std::string> logins = PairsOf(log, "code=8001 ", "user_pwd");
  const std::vector<std::string> oldLogin = PairsOf(log, "code=2022 ", "old_exch_pwd");
  const std::vector<std::string> newLogin = PairsOf(log, "code=2022 ", "exch_pwd");
  const std::vector<std::string> oldFund = PairsOf(log, "code=2022 ", "old_fund_pwd");
  const std::vector<std::string> newFund = PairsOf(log, "code=2022 ", "fund_pwd");
  ASSERT_EQ(logins.size(), 1u) << log;
  ASSERT_EQ(oldLogin.size(), 1u) << log;
  ASSERT_EQ(newLogin.size(), 1u);
  ASSERT_EQ(oldFund.size(), 1u);
  ASSERT_EQ(newFund.size(), 1u);
  EXPECT_EQ(oldLogin[0], logins[0]) << "the old login password's digest";
  for (const std::string& digest : {newLogin[0], oldFund[0], newFund[0]}) {
    EXPECT_EQ(digest.size(), 32u) << digest;
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << digest;
  }
  EXPECT_NE(newLogin[0], oldLogin[0]);
  EXPECT_NE(newFund[0], oldFund[0]);
  EXPECT_EQ(log.find("gold2580x"), std::string::npos) << "no password in clear";
  EXPECT_NE(out.find(u8"修改密码成功"), std::string::npos) << out;
}

// The login password changed in the real program is the exchange's from
// then on: the next run logs in with the new one.
TEST_F(CustomerSession, AChangedLoginPasswordIsTheOneTheNextLoginTakes) {
  ASSERT_TRUE(StartExchange());
  ASSERT_TRUE(ChangeLoginAnswer("need_change_pwd=0", "need_change_pwd=1"));
  const ClientRun changed = RunClient(dir, bin, server.Port(), "CORVANE_DEMO_NEW_PASSWORD=gold2580x", 180);
  ASSERT_EQ(changed.status, 0) << changed.out;
  EXPECT_NE(changed.out.find(u8"修改密码成功"), std::string::npos) << changed.out;
  ASSERT_TRUE(ChangeLoginAnswer("need_change_pwd=1", "need_change_pwd=0"));
  const ClientRun again = RunClient(dir, bin, server.Port(), "CORVANE_DEMO_PASSWORD=gold2580x", 180);
  ASSERT_EQ(again.status, 0) << again.out;
  const std::string log = server.Log();
  const std::vector<std::string> logins = PairsOf(log, "code=8001 ", "user_pwd");
  ASSERT_EQ(logins.size(), 2u) << log;
  EXPECT_EQ(PairsOf(log, "code=2022 ", "exch_pwd"), std::vector<std::string>{logins[1]});
  EXPECT_NE(logins[1], logins[0]);
  EXPECT_EQ(StateField(shelltest::Control(control, "state demo01"), "logouts"), "2");
}

// Without the request the change is not offered.
TEST_F(CustomerSession, ALoginThatAsksNothingOffersNoPasswordChange) {
  ASSERT_TRUE(StartExchange());
  const ClientRun run = RunClient(dir, bin, server.Port(), "CORVANE_DEMO_NEW_PASSWORD=gold2580x", 180);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find("changing both passwords"), std::string::npos) << run.out;
  EXPECT_TRUE(PairsOf(server.Log(), "code=2022 ", "exch_pwd").empty());
}

// The server's conditional orders in the real program against the
// exchange: with the stop settings on the server, an opening match adds a
// take-profit and a stop-loss order there (4074), closing the long lot;
// their page of the main window's layout, its refresh querying today's
// orders, lists both, and the first is cancelled by its serial number,
// after which the list is queried again. The page also refreshes itself
// when each add succeeds, so its queries may come between the adds (and
// the refresh button's before them): the order checked is only what the
// run needs.
TEST_F(CustomerSession, TheServersConditionalOrdersAreListedAndOneCancelled) {
  ASSERT_TRUE(StartExchange({"--tick-rate", "4"}));
  ASSERT_TRUE(WriteFile(dir.File("data/9030.txt"),
                        "@code=00000000\n@table htm_para_info\npara_id|para_value\nMaxEntrAmount|20\n@end\n"));
  const ClientRun run = RunClient(dir, bin, server.Port(),
                                  std::vector<std::string>{"CORVANE_DEMO_SERVER_ORDERS=2",
                                                           "CORVANE_DEMO_ORDERS=stopsetting:Au(T+D),5,5,server;"
                                                           "Au(T+D),b,open,ask+5,1"},
                                  180);
  const std::string& out = run.out;
  const std::string log = server.Log();
  ASSERT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find("walk 2: order "), std::string::npos) << out;
  const std::vector<std::string> flags = PairsOf(log, "code=4074 ", "oper_flag");
  const std::vector<std::string> kinds = PairsOf(log, "code=4074 ", "exch_type");
  ASSERT_EQ(kinds.size(), flags.size()) << log;
  std::vector<std::size_t> adds;
  for (std::size_t i = 0; i < flags.size(); ++i)
    if (flags[i] == "2") adds.push_back(i);
  ASSERT_EQ(adds.size(), 2u) << log;
  for (const std::size_t add : adds) EXPECT_EQ(kinds[add], "4043") << "both close the long lot";
  ASSERT_EQ(std::count(flags.begin(), flags.end(), "4"), 1) << log;
  const std::size_t cancel = std::find(flags.begin(), flags.end(), "4") - flags.begin();
  EXPECT_GT(cancel, adds.back()) << log;
  EXPECT_NE(std::find(flags.begin() + adds.back() + 1, flags.begin() + cancel, "1"), flags.begin() + cancel)
      << "a query after both adds lists them\n"
      << log;
  EXPECT_EQ(flags.back(), "1") << "the list is queried again after the cancellation";
  for (std::size_t at = log.find("REPLY iface=2 code=4074 "); at != std::string::npos;
       at = log.find("REPLY iface=2 code=4074 ", at + 1))
    EXPECT_NE(log.substr(at, log.find('\n', at) - at).find("source=exchange"), std::string::npos);
  EXPECT_NE(out.find("the server's conditional orders list 2 rows, the first SV000001"), std::string::npos) << out;
  EXPECT_NE(out.find("the server's conditional order cancelled"), std::string::npos) << out;
  // The queries and the adds name no order; the cancellation names the
  // first row's.
  std::vector<std::string> serials = PairsOf(log, "code=4074 ", "serial_no");
  serials.erase(std::remove(serials.begin(), serials.end(), std::string()), serials.end());
  EXPECT_EQ(serials, std::vector<std::string>{"SV000001"}) << log;
  EXPECT_EQ(out.find(u8"失败"), std::string::npos) << out;
  // The server's limit, asked when the page was first shown.
  EXPECT_EQ(PairsOf(log, "code=9030 ", "para_id"), std::vector<std::string>{"MaxEntrAmount"}) << log;
  EXPECT_FALSE(ReadFile(dir.File("main.png.serverorders.png")).empty());
  KeepPictures("", {"serverorders"});
}

// The quote-driven market in the real program against the exchange, whose
// dealer's quote stands still: its quoted prices' page shows the customer's
// buy price (the dealer's ask) and sell price (its bid); a click on the sell
// price's column opens the quote order window buying at the buy price, which
// matches; a click on the buy price's column sells at the sell price, which
// matches too; a sale beyond the storage is refused with the server's
// reason, told to the customer. The order boards' page comes to the front
// of its tab panel by its shortcut key, the quoted prices following it, and
// the board of the instrument buys a lot at the buy price its buy button
// shows, which matches.
TEST_F(CustomerSession, OrdersFromTheQuotedPricesAreMatchedAtTheDealersQuoteOrRefusedWithItsReason) {
  ASSERT_TRUE(StartExchange({"--tick-rate", "0.01"}));
  ASSERT_TRUE(WriteFile(bin + "Setting/Panel.ini",
                        "[Trade]\nnum=1\nwidth=250\nheight=176\nlock=0\ninst=Au100g∧\nExchangeID=1∧\ntype=0∧\n"));
  const std::string before = shelltest::Control(control, "state demo01");
  const ClientRun run = RunClient(dir, bin, server.Port(), "CORVANE_DEMO_QUOTED=1", 180);
  const std::string& out = run.out;
  const std::string log = server.Log();
  ASSERT_EQ(run.status, 0) << out;
  // The dealer's quote as the page showed it.
  const std::size_t shown = out.find("the quoted prices of Au100g: bid ");
  ASSERT_NE(shown, std::string::npos) << out;
  const std::string bid = out.substr(shown + 33, out.find(',', shown) - shown - 33);
  const std::size_t askAt = out.find("ask ", shown) + 4;
  const std::string ask = out.substr(askAt, out.find('\n', askAt) - askAt);
  // The record holds the customer's prices: its buy price ("bidPrice", the
  // dealer's ask) above its sell price ("askPrice", the dealer's bid).
  ASSERT_GT(std::atof(bid.c_str()), std::atof(ask.c_str())) << out;
  EXPECT_NE(out.find(u8"[报价买入] at " + bid + ", 2 lot"), std::string::npos) << out;
  EXPECT_NE(out.find(u8"[报价卖出] at " + ask + ", 1 lot"), std::string::npos) << out;
  EXPECT_NE(out.find("order 0 matched: bought 2 lot at " + bid), std::string::npos) << out;
  EXPECT_NE(out.find("order 1 matched: sold 1 lot at " + ask), std::string::npos) << out;
  EXPECT_NE(out.find(u8"order 2 refused:"), std::string::npos) << out;
  EXPECT_NE(out.find(u8"可用库存不足"), std::string::npos) << "the server's reason\n" << out;
  EXPECT_NE(
      out.find(u8"the order boards' page \"报价下单(F4)\" is in front of its tab panel, the quoted prices in front\n"),
      std::string::npos)
      << out;
  EXPECT_NE(out.find("double-clicking the board's buy button of Au100g, " + bid), std::string::npos) << out;
  EXPECT_NE(out.find("order 3 matched: bought 1 lot at " + bid), std::string::npos) << out;
  // The orders went with the quote-driven market's codes at the dealer's prices.
  EXPECT_EQ(PairsOf(log, "code=4110 ", "entr_price"), (std::vector<std::string>{bid + "000000", bid + "000000"}))
      << log;
  EXPECT_EQ(PairsOf(log, "code=4112 ", "entr_price"), (std::vector<std::string>{ask + "000000", ask + "000000"}))
      << log;
  const std::string after = shelltest::Control(control, "state demo01");
  EXPECT_EQ(StateField(after, "matches"), "3") << after;
  EXPECT_EQ(StateField(after, "working"), "0") << after;
  EXPECT_NE(StateField(after, "stor"), StateField(before, "stor")) << "two lots of 100 g more";
  EXPECT_FALSE(ReadFile(dir.File("main.png.quoted.png")).empty());
  KeepPictures("", {"quoted"});
}

// Today's queries in the real program after an order has matched: the
// entry flow and the match flow, each queried from its window as the
// customer does, list the order and its match in the columns of the
// program folder's column files, page sizes offered by the login's code
// tables.
TEST_F(CustomerSession, TodaysOrdersAndMatchesAreListedByTheirQueryWindows) {
  ASSERT_TRUE(StartExchange());
  const ClientRun run =
      RunClient(dir, bin, server.Port(),
                {"CORVANE_DEMO_TRADE=Au(T+D)", "CORVANE_DEMO_WINDOWS=1041,1042", "CORVANE_DEMO_QUERY=1"}, 180);
  const std::string& out = run.out;
  ASSERT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find("command 1041 lists 1 rows"), std::string::npos) << out;
  EXPECT_NE(out.find("command 1042 lists 1 rows"), std::string::npos) << out;
  EXPECT_EQ(out.find(u8"请选择每页数量"), std::string::npos) << out;
  const std::vector<std::string> pages = PairsOf(server.Log(), "code=6002 ", "paginal_num");
  EXPECT_EQ(pages, (std::vector<std::string>{"10", "10"})) << "the first page size of the code table";
  EXPECT_EQ(PairsOf(server.Log(), "code=6002 ", "query_id"),
            (std::vector<std::string>{"AcctEntrFlow", "AcctMatchFlow"}));
  for (const char* command : {"1041", "1042"})
    EXPECT_FALSE(ReadFile(dir.File(std::string("main.png.") + command + ".query.png")).empty()) << command;
  KeepPictures("query", {"1041.query", "1042.query"});
}

// The other query windows of today and of past days in the real program,
// each queried from its window as the customer does: every one lists in the
// columns of its column file what the exchange answers (the position
// details today's lots, the past day's positions, storage and funds only
// when the range holds that day, the rest no rows; no forced-close orders).
TEST_F(CustomerSession, TheOtherQueryWindowsListTheExchangesAnswers) {
  ASSERT_TRUE(StartExchange());
  const ClientRun run =
      RunClient(dir, bin, server.Port(),
                {"CORVANE_DEMO_TRADE=Au(T+D)", "CORVANE_DEMO_WINDOWS=1044,1045,1046,1047,1048,1049,1050,1051,1052,1039",
                 "CORVANE_DEMO_QUERY=1"},
                240);
  const std::string& out = run.out;
  ASSERT_EQ(run.status, 0) << out;
  // Two lots from before today and the one just bought.
  EXPECT_NE(out.find("command 1044 lists 2 rows"), std::string::npos) << out;
  // The past day's windows open on the login's last exchange date, the day
  // the exchange keeps: its position, storage and funds.
  for (const char* command : {"1048", "1049", "1051"})
    EXPECT_NE(out.find(std::string("command ") + command + " lists 1 rows"), std::string::npos) << command << "\n"
                                                                                                << out;
  const std::vector<std::string> starts = PairsOf(server.Log(), "code=6002 ", "start_date");
  std::vector<std::string> pastDays;
  for (const std::string& start : starts)
    if (!start.empty()) pastDays.push_back(start);
  ASSERT_FALSE(pastDays.empty()) << server.Log();
  const std::time_t yesterday = std::time(nullptr) - 24 * 60 * 60;
  std::tm day{};
  localtime_r(&yesterday, &day);
  char dayBefore[16];
  std::strftime(dayBefore, sizeof dayBefore, "%Y%m%d", &day);
  for (const std::string& start : pastDays) EXPECT_EQ(start, dayBefore) << server.Log();
  const std::vector<std::string> queries = PairsOf(server.Log(), "code=6002 ", "query_id");
  EXPECT_EQ(queries, (std::vector<std::string>{"AcctDeferPosiDetail", "AcctFundAutoInOutFlow", "AcctEntrFlowHis",
                                               "AcctMatchFlowHis", "AcctDeferPosiHis", "AcctStorageHis", "AcctFundFlow",
                                               "AcctFundHis", "AcctFareDetail"}))
      << server.Log();
  // Every query asked its column file's fields and was answered.
  for (const std::string& fields : PairsOf(server.Log(), "code=6002 ", "alm_view_field"))
    EXPECT_FALSE(fields.empty()) << server.Log();
  EXPECT_EQ(server.Log().find("code=6002 wrap=plain bytes=0"), std::string::npos);
  EXPECT_EQ(out.find(u8"模拟服务器无此交易"), std::string::npos) << out;
  std::vector<std::string> pictures;
  // The forced-close orders: one unpaged query, none closed.
  EXPECT_NE(out.find("command 1039 lists 0 rows"), std::string::npos) << out;
  EXPECT_EQ(PairsOf(server.Log(), "code=3069 ", "oper_flag"), std::vector<std::string>{"1"}) << server.Log();
  for (const char* command : {"1044", "1045", "1046", "1047", "1048", "1049", "1050", "1051", "1052", "1039"}) {
    EXPECT_NE(out.find(std::string("command ") + command + " lists "), std::string::npos) << command << "\n" << out;
    EXPECT_FALSE(ReadFile(dir.File(std::string("main.png.") + command + ".query.png")).empty()) << command;
    pictures.push_back(std::string(command) + ".query");
  }
  KeepPictures("query", pictures);
}

// The options in the real program, every topic of their tree clicked in
// turn: each shows its page whole, and a list page without a column file
// does not hold the options on it.
TEST_F(CustomerSession, EveryTopicOfTheOptionsShowsItsPage) {
  ASSERT_TRUE(StartExchange());
  const ClientRun run = RunClient(dir, bin, server.Port(),
                                  std::vector<std::string>{"CORVANE_DEMO_WINDOWS=1054", "CORVANE_DEMO_TOPICS=1"}, 180);
  const std::string& out = run.out;
  ASSERT_EQ(run.status, 0) << out;
  std::vector<std::string> topics;
  for (std::size_t at = out.find("command 1054 topic "); at != std::string::npos;
       at = out.find("command 1054 topic ", at + 1))
    topics.push_back("1054.topic" + std::to_string(std::atoi(out.c_str() + at + 19)));
  // The system, order, flow, quote, own-instrument and tips pages and the
  // list pages of the main window and of the queries.
  EXPECT_GE(topics.size(), 20u) << out;
  EXPECT_EQ(out.find(" cut off ("), std::string::npos) << out;
  EXPECT_EQ(out.find(u8"请至少选中一项"), std::string::npos) << out;
  for (const std::string& topic : topics)
    EXPECT_FALSE(ReadFile(dir.File("main.png." + topic + ".png")).empty()) << topic;
  KeepPictures("", topics);
}

// The order panel's conditional order button in the real program, pressed
// after one lot is typed: its dialog opens whole over the order.
TEST_F(CustomerSession, TheOrderPanelsConditionalOrderButtonOpensItsDialog) {
  ASSERT_TRUE(StartExchange());
  const ClientRun run = RunClient(dir, bin, server.Port(), "CORVANE_DEMO_PANEL=1007", 180);
  const std::string& out = run.out;
  ASSERT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find(u8"command -1007 window \"预埋单\""), std::string::npos) << out;
  EXPECT_EQ(out.find(" cut off ("), std::string::npos) << out;
  EXPECT_FALSE(ReadFile(dir.File("main.png.-1007.png")).empty());
  KeepPictures("panel", {"-1007"});
}

// The login window's account opening and password reset in the real
// program, pressed before the login: the opening's first page asks the
// trading time and the banks and shows them without a failure, its picture
// shows the banks' limits, the reset opens its window, and the login goes
// on after both are cancelled.
TEST_F(CustomerSession, TheLoginWindowOpensTheAccountOpeningAndThePasswordReset) {
  ASSERT_TRUE(StartExchange());
  const ClientRun run = RunClient(dir, bin, server.Port(), "CORVANE_DEMO_LOGIN_BUTTONS=1419,2671", 180);
  const std::string& out = run.out;
  ASSERT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find(u8"login button 1419 window \"卡信息和证件校验\""), std::string::npos) << out;
  // Its picture shows the banks' limits the server answers.
  EXPECT_NE(out.find(u8"login button 1419 limits window \"银行每日额度信息\""), std::string::npos) << out;
  EXPECT_NE(out.find(u8"login button 2671 window \"登录密码重置\""), std::string::npos) << out;
  EXPECT_EQ(out.find(u8"失败"), std::string::npos) << out;
  EXPECT_EQ(out.find(" cut off ("), std::string::npos) << out;
  EXPECT_NE(out.find("logging in as demo01"), std::string::npos) << out;
  const std::string log = server.Log();
  EXPECT_EQ(PairsOf(log, "code=1001 ", "code_type"), std::vector<std::string>{"bank_list_info"}) << log;
  EXPECT_EQ(PairsOf(log, "code=K006 ", "oper_flag"), std::vector<std::string>{"1"}) << log;
  EXPECT_FALSE(ReadFile(dir.File("main.png.login1419.limits.png")).empty());
  KeepPictures("", {"login1419", "login1419.limits", "login2671"});
}

// The buttons inside the delivery and the transfer windows in the real
// program, pressed as the customer presses them: the delivery window's
// query lists the customer's take sheets, the first sheet gets a new
// delivery password (G501) and is printed (5103) into its preview; the
// transfer window shows today's transfers (3101) and hides them again.
// Every request is answered by the exchange's desks, no label is cut.
TEST_F(CustomerSession, TheDeliveryAndTransferWindowsButtonsAreAnswered) {
  ASSERT_TRUE(StartExchange());
  const ClientRun run =
      RunClient(dir, bin, server.Port(),
                std::vector<std::string>{"CORVANE_DEMO_WINDOWS=1034,1035",
                                         "CORVANE_DEMO_PRESS=1034:1571,1034:1571,1035:999,1035:2205@0,1035:1000@0"},
                180);
  const std::string& out = run.out;
  const std::string log = server.Log();
  ASSERT_EQ(run.status, 0) << out;
  // The flow shown from the exchange's answer, then hidden.
  EXPECT_NE(out.find(u8"command 1034 button 1571 now \"隐藏流水\""), std::string::npos) << out;
  EXPECT_NE(out.find(u8"command 1034 button 1571 now \"显示流水\""), std::string::npos) << out;
  EXPECT_EQ(PairsOf(log, "code=3101 ", "oper_flag"), std::vector<std::string>{"5"}) << log;
  // The sheet listed, its password replaced as typed, and printed.
  EXPECT_NE(out.find("command 1035 lists 1 rows after button 999"), std::string::npos) << out;
  EXPECT_EQ(PairsOf(log, "code=G501 ", "sheet_no"), std::vector<std::string>{"TH000001"}) << log;
  EXPECT_EQ(PairsOf(log, "code=G501 ", "new_take_pwd"), std::vector<std::string>{"135790"}) << log;
  EXPECT_NE(out.find(u8"重置密码成功"), std::string::npos) << out;
  EXPECT_EQ(PairsOf(log, "code=5103 ", "sheet_no"), std::vector<std::string>{"TH000001"}) << log;
  EXPECT_NE(out.find(u8"command 1035 button 1000 window \"打印预览\""), std::string::npos) << out;
  for (const char* code : {"code=3101 ", "code=5101 ", "code=G501 ", "code=5103 "}) {
    const std::size_t reply = log.find(std::string("REPLY iface=2 ") + code);
    ASSERT_NE(reply, std::string::npos) << code << log;
    const std::string line = log.substr(reply, log.find('\n', reply) - reply);
    EXPECT_TRUE(line.find("source=exchange") != std::string::npos || line.find("source=takes") != std::string::npos)
        << line;
  }
  EXPECT_EQ(out.find(u8"失败"), std::string::npos) << out;
  EXPECT_EQ(out.find(" cut off ("), std::string::npos) << out;
  EXPECT_EQ(out.find(" holds no button "), std::string::npos) << out;
  KeepPictures("", {"1034.press1", "1034.press2", "1035.press1", "1035.press2", "1035.press3"});
}

// The pledge windows' buttons in the real program, for a corporate
// customer: the applications are queried and the second, checked, is
// applied at the exchange (5035/5); the lending applications are queried;
// the cancellation window then lists that pledge (5104) with no
// cancellations yet (5105), and its cancellation editor opens on what the
// pledge still holds (5106/8). The pledge desk answers every request.
TEST_F(CustomerSession, ThePledgeWindowsButtonsAreAnswered) {
  ASSERT_TRUE(StartExchange());
  ASSERT_TRUE(ChangeLoginAnswer("acct_type=1", "acct_type=2"));
  const ClientRun run = RunClient(dir, bin, server.Port(),
                                  std::vector<std::string>{"CORVANE_DEMO_WINDOWS=1076,1077,1078",
                                                           "CORVANE_DEMO_PRESS=1076:999,1076:1445@1,1077:999,1078:999,"
                                                           "1078:1379@0"},
                                  180);
  const std::string& out = run.out;
  const std::string log = server.Log();
  ASSERT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find("command 1076 lists 2 rows after button 999"), std::string::npos) << out;
  EXPECT_EQ(PairsOf(log, "code=5035 ", "oper_flag"), (std::vector<std::string>{"1", "5"})) << log;
  EXPECT_EQ(PairsOf(log, "code=5035 ", "local_impawn_no").back(), "LI000002") << log;
  EXPECT_NE(out.find(u8"操作成功"), std::string::npos) << out;
  EXPECT_NE(out.find("command 1077 lists 2 rows after button 999"), std::string::npos) << out;
  EXPECT_NE(out.find("command 1078 lists 1 rows after button 999"), std::string::npos) << out;
  EXPECT_NE(out.find(u8"command 1078 window \"质押注销信息\""), std::string::npos) << out;
  EXPECT_EQ(PairsOf(log, "code=5106 ", "impawn_check_no"), std::vector<std::string>{"DJ000002"}) << log;
  for (const char* code : {"code=5034 ", "code=5035 ", "code=5036 ", "code=5104 ", "code=5105 ", "code=5106 "})
    for (std::size_t at = log.find(std::string("REPLY iface=2 ") + code); at != std::string::npos;
         at = log.find(std::string("REPLY iface=2 ") + code, at + 1)) {
      const std::string line = log.substr(at, log.find('\n', at) - at);
      EXPECT_NE(line.find("source=pledges"), std::string::npos) << line;
    }
  EXPECT_EQ(out.find(u8"失败"), std::string::npos) << out;
  EXPECT_EQ(out.find(u8"模拟服务器无此交易"), std::string::npos) << out;
  EXPECT_EQ(out.find(" cut off ("), std::string::npos) << out;
  KeepPictures("", {"1076.press2", "1078.press1", "1078.press2"});
}

// The ETF windows in the real program against the exchange's ETF desk: the
// binding window binds the fund in its subscription, the trade window
// subscribes 2,000 g of it and redeems 20 shares of the listed fund, and
// its query lists both trades by their kinds.
TEST_F(CustomerSession, TheEtfWindowsBindSubscribeRedeemAndListTheTrades) {
  ASSERT_TRUE(StartExchange());
  const ClientRun run = RunClient(
      dir, bin, server.Port(),
      std::vector<std::string>{"CORVANE_DEMO_WINDOWS=1082,1081",
                               "CORVANE_DEMO_PRESS=1082:2176#2,1082:1292=B000000002,1082:2185=20002,1082:2196,"
                               "1081:2184#0,1081:2186=2000,1081:1,1081:2166,1081:2184#0,1081:2488=20,1081:1,1081:999"},
      180);
  const std::string& out = run.out;
  const std::string log = server.Log();
  ASSERT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find("command 1082 lists 2 rows after button 2196"), std::string::npos) << out;
  EXPECT_EQ(PairsOf(log, "code=4530 ", "oper_flag"), (std::vector<std::string>{"1", "2", "1", "1", "1"})) << log;
  EXPECT_EQ(PairsOf(log, "code=4551 ", "b_etf_trade_type"), std::vector<std::string>{"020"}) << log;
  EXPECT_EQ(PairsOf(log, "code=4551 ", "total_weight"), std::vector<std::string>{"2000.00"}) << log;
  EXPECT_EQ(PairsOf(log, "code=4552 ", "total_volume"), std::vector<std::string>{"20"}) << log;
  EXPECT_NE(out.find(u8"已认购, 认购流水号为: EF00000001"), std::string::npos) << out;
  EXPECT_NE(out.find(u8"已赎回"), std::string::npos) << out;
  EXPECT_NE(out.find("command 1081 lists 2 rows after button 999"), std::string::npos) << out;
  EXPECT_EQ(out.find(u8"失败"), std::string::npos) << out;
  EXPECT_EQ(out.find(u8"模拟服务器无此交易"), std::string::npos) << out;
  KeepPictures("", {"1082.press4", "1081.press8"});
}

// The fund transfer window in the real program against the exchange: the
// SMS code asked, a deposit and a withdrawal with the fund password, each
// moving the balance the exchange keeps, and today's flow showing both.
TEST_F(CustomerSession, TheTransferWindowDepositsWithdrawsAndShowsTheDaysFlow) {
  ASSERT_TRUE(StartExchange());
  const ClientRun run = RunClient(
      dir, bin, server.Port(),
      std::vector<std::string>{"CORVANE_DEMO_WINDOWS=1034",
                               "CORVANE_DEMO_PRESS=1034:1555=1000,1034:1164,1034:1404=8341,1034:1403=fund1357,"
                               "1034:1558,1034:1555=300,1034:1404=8341,1034:1403=fund1357,1034:1559,1034:1571"},
      180);
  const std::string& out = run.out;
  ASSERT_EQ(run.status, 0) << out;
  EXPECT_EQ(StateField(shelltest::Control(control, "state demo01"), "bal"), "500700.00") << out;
  EXPECT_NE(out.find("command 1034 lists 2 rows after button 1571"), std::string::npos) << out;
  EXPECT_EQ(out.find(u8"失败"), std::string::npos) << out;
  EXPECT_EQ(out.find(u8"模拟服务器无此交易"), std::string::npos) << out;
  KeepPictures("", {"1034.press10"});
}

// The lending return in the real program against the exchange's desk: a
// lending applied in the lending window is listed as returnable, and the
// return editor opened for it shows what of it is still to return.
TEST_F(CustomerSession, AnAppliedLendingIsListedForItsReturn) {
  ASSERT_TRUE(StartExchange());
  ASSERT_TRUE(ChangeLoginAnswer("acct_type=1", "acct_type=2"));
  const ClientRun run =
      RunClient(dir, bin, server.Port(),
                std::vector<std::string>{"CORVANE_DEMO_WINDOWS=1077,1079",
                                         "CORVANE_DEMO_PRESS=1077:999,1077:1467@1,1079:999,1079:1379@0"},
                180);
  const std::string& out = run.out;
  const std::string log = server.Log();
  ASSERT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find("command 1079 lists 1 rows after button 999"), std::string::npos) << out;
  EXPECT_NE(out.find(u8"command 1079 window \"租借还金信息\""), std::string::npos) << out;
  EXPECT_EQ(PairsOf(log, "code=5109 ", "lend_check_no"), std::vector<std::string>{"JD000002"}) << log;
  EXPECT_EQ(out.find(u8"失败"), std::string::npos) << out;
  EXPECT_EQ(out.find(u8"模拟服务器无此交易"), std::string::npos) << out;
  KeepPictures("", {"1079"});
}

// A new pledge registration's detail line in the real program: the detail
// editor names the customer by the ten-digit customer number the
// exchange's login gives (its customer information gives the same), and
// takes the line.
TEST_F(CustomerSession, ANewPledgeRegistrationTakesItsDetailLine) {
  ASSERT_TRUE(StartExchange());
  ASSERT_TRUE(ChangeLoginAnswer("acct_type=1", "acct_type=2"));
  const ClientRun run =
      RunClient(dir, bin, server.Port(),
                std::vector<std::string>{"CORVANE_DEMO_WINDOWS=1076", "CORVANE_DEMO_PRESS=1076:1379,1076:1469"}, 120);
  const std::string& out = run.out;
  ASSERT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find("Corvane: detail line of customer number \"1000000001\""), std::string::npos) << out;
  // The editor's OK took the line: none of its checks refused it.
  for (const char* refusal : {"请填写正确的客户号", "请选择仓库", "请选择交割品种", "交割品种信息为空", "标准重量"})
    EXPECT_EQ(out.find(platform::GbkToUtf8(refusal)), std::string::npos) << refusal << "\n" << out;
}

// The commands of the menus that open no window of their own: the logout
// and the exit only ask (declined by the driver, so the run goes on), and
// the help hands its file to the desktop's viewer.
const std::set<int> kCommandsWithoutWindow = {1029, 1056, 1071};

// Every command of the main window's menus in the real program, as the
// menu bar holds them after the login of a corporate customer (whose menu
// adds the pledge and lending windows; the fixing-price windows are there
// for every customer): each opens its window (a modal one,
// such as the lock screen, is closed again), is pictured, and the program
// ends as the user ends it, with one logout.
TEST_F(CustomerSession, EveryWindowOfTheMenusOpensInTheProgram) {
  ASSERT_TRUE(StartExchange());
  ASSERT_TRUE(ServeAnswers({"5019", "5029"}));
  ASSERT_TRUE(ChangeLoginAnswer("acct_type=1", "acct_type=2"));
  const ClientRun run = RunClient(dir, bin, server.Port(), "CORVANE_DEMO_WINDOWS=menu", 300);
  const std::string& out = run.out;
  ASSERT_EQ(run.status, 0) << out;
  const std::size_t held = out.find("the menus hold ");
  ASSERT_NE(held, std::string::npos) << out;
  const int count = std::atoi(out.c_str() + held + 15);
  // The menu file's windows and the corporate ones; the debug window stays hidden.
  EXPECT_GE(count, 25) << out;
  std::set<int> opened, without;
  for (std::size_t at = out.find("Corvane: command "); at != std::string::npos;
       at = out.find("Corvane: command ", at + 1)) {
    const int command = std::atoi(out.c_str() + at + 17);
    const std::string rest = out.substr(at, out.find('\n', at) - at);
    if (rest.find(" opened no window") != std::string::npos) without.insert(command);
    else if (rest.find(" window \"") != std::string::npos) opened.insert(command);
  }
  EXPECT_EQ(int(opened.size() + without.size()), count) << out;
  EXPECT_EQ(without, kCommandsWithoutWindow) << out;
  for (int command : opened)
    EXPECT_FALSE(ReadFile(dir.File("main.png." + std::to_string(command) + ".png")).empty()) << command;
  for (int command : {1025, 1053, 1076, 1077, 1078, 1079, 1080})
    EXPECT_EQ(opened.count(command), 1u) << command << "\n" << out;
  // The fixing-price windows of gold and silver: every request they send (the
  // server clock, the sessions, the last settlement price, the reference
  // prices) is answered by the exchange's fixing desk.
  for (const char* window : {u8"command 1094 window \"定价交易\"", u8"command 1156 window \"白银定价交易\"",
                             u8"command 1095 window \"参考价录入\"", u8"command 1157 window \"白银参考价录入\""})
    EXPECT_NE(out.find(window), std::string::npos) << window << "\n" << out;
  for (const char* code : {"4000", "4003", "4111", "4301"}) {
    const std::size_t reply = server.Log().find(std::string("REPLY iface=2 code=") + code + " ");
    ASSERT_NE(reply, std::string::npos) << code << "\n" << server.Log();
    EXPECT_NE(server.Log().substr(reply, server.Log().find('\n', reply) - reply).find("source=fixing"),
              std::string::npos)
        << code;
  }
  EXPECT_NE(out.find(u8"确认清除选中数据？ (declined)"), std::string::npos) << out;
  // Every label of the windows shows its whole text.
  EXPECT_EQ(out.find(" cut off ("), std::string::npos) << out;
  // The transfer window has the bank's card and ways of payment, the
  // delivery window today's take-delivery day.
  EXPECT_EQ(out.find(u8"查询客户开户信息失败"), std::string::npos) << out;
  EXPECT_EQ(out.find(u8"当前不是提货日"), std::string::npos) << out;
  // Every request of the windows and of the corporate customer's status bar
  // (its risk degree and notices, asked on the risk interface) has its
  // answer.
  EXPECT_EQ(out.find(u8"模拟服务器无此交易"), std::string::npos) << out;
  EXPECT_EQ(PairsOf(server.Log(), "code=3099 ", "oper_flag"), std::vector<std::string>{"0"}) << server.Log();
  for (const char* code : {"code=3099 ", "code=3064 "}) {
    const std::size_t reply = server.Log().find(std::string("REPLY iface=4 ") + code);
    ASSERT_NE(reply, std::string::npos) << code << server.Log();
    const std::string line = server.Log().substr(reply, server.Log().find('\n', reply) - reply);
    EXPECT_NE(line.find("source=exchange"), std::string::npos) << line;
  }
  EXPECT_EQ(PairsOf(server.Log(), "code=8002 ", "user_id").size(), 1u) << "one logout, at the end";
  EXPECT_EQ(StateField(shelltest::Control(control, "state demo01"), "logouts"), "1");
  std::vector<std::string> pictures;
  for (int command : opened) pictures.push_back(std::to_string(command));
  KeepPictures("menu", pictures);
}

// Every page of the main window's tab panels in the real program, as a
// customer brings each to the front after an order: each shows in front of
// its panel and is pictured.
TEST_F(CustomerSession, EveryPageOfTheMainWindowComesToTheFront) {
  ASSERT_TRUE(StartExchange());
  const ClientRun run = RunClient(dir, bin, server.Port(), "CORVANE_DEMO_PAGES=1", 180);
  const std::string& out = run.out;
  ASSERT_EQ(run.status, 0) << out;
  std::vector<std::string> pages;
  for (std::size_t at = out.find("Corvane: page "); at != std::string::npos; at = out.find("Corvane: page ", at + 1)) {
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_EQ(line.find("not in front"), std::string::npos) << line;
    EXPECT_EQ(line.find("its tab cut off"), std::string::npos) << line;
    pages.push_back("page" + std::to_string(std::atoi(out.c_str() + at + 14)));
  }
  // The default layout's pages: quotes, orders, holdings, funds, flows and the rest.
  EXPECT_GE(pages.size(), 8u) << out;
  for (const std::string& page : pages) EXPECT_FALSE(ReadFile(dir.File("main.png." + page + ".png")).empty()) << page;
  // The server conditional orders page shows the limit the server answers.
  EXPECT_EQ(PairsOf(server.Log(), "code=9030 ", "para_id"), std::vector<std::string>{"MaxEntrAmount"});
  EXPECT_NE(out.find(u8"page 6 says \"您的服务器预报单数量最多为50条\""), std::string::npos) << out;
  // The depth ladder shows the server's levels below the first: lots on
  // every one of the six levels of each side.
  for (const char* side : {"page 10 bid lots", "page 10 ask lots"}) {
    const std::size_t at = out.find(std::string("Corvane: ") + side);
    ASSERT_NE(at, std::string::npos) << side << "\n" << out;
    std::istringstream lots(out.substr(at + 9 + std::strlen(side), out.find('\n', at) - at - 9 - std::strlen(side)));
    int count = 0;
    for (long lot = 0; lots >> lot; ++count) EXPECT_GT(lot, 0) << side << " level " << count + 1;
    EXPECT_EQ(count, 6) << side;
  }
  // The delivery quotes, opened by their command, list the deferred
  // instruments with the lots the server pushed at login.
  EXPECT_NE(out.find(u8"Corvane: page 11 \"交收行情(F12)\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find(u8"Corvane: page 11 lists 3 rows, the first \"Ag(T+D)|白银延期|210|178|64|70\""),
            std::string::npos)
      << out;
  pages.push_back("page11");
  EXPECT_FALSE(ReadFile(dir.File("main.png.page11.png")).empty());
  KeepPictures("", pages);
}

// The quote-driven market's wind vane and conditional orders in the real
// program against the exchange: the instrument's position statistics show
// whole in the main window's top strip, the customers holding its gold
// long, and its details follow the day's purchases from the dealer; the
// conditional-order window's timed purchase and take-profit sale go with
// the market's own order codes and match at the dealer's quote.
TEST_F(CustomerSession, TheQuoteDrivenWindVaneAndConditionalOrdersAgainstTheExchange) {
  ASSERT_TRUE(StartExchange({"--tick-rate", "0.5"}));
  const ClientRun run = RunClient(
      dir, bin, server.Port(),
      "CORVANE_DEMO_ORDERS=vane:Au100g;timed:Au100g,b,-,ask+20,1,2;stop:Au100g,long,bid-20,-,1;vane:Au100g;page:7",
      180);
  const std::string& out = run.out;
  const std::string log = server.Log();
  ASSERT_EQ(run.status, 0) << out;
  // demo01 holds gold, demo02 none.
  EXPECT_NE(
      out.find(
          "the wind vane of Au100g: long 50.00%, short 0.00%, waiting 50.00%, every part and text whole in its box"),
      std::string::npos)
      << out;
  EXPECT_EQ(WalkOutcome(out, 1),
            u8"[详细信息] Au100g 看多：50.00% 开多仓均价：0.00 持多仓均价：0.00 持仓比例：100.00%");
  EXPECT_NE(WalkOutcome(out, 2).find(u8"报价买入1手"), std::string::npos) << WalkOutcome(out, 2);
  // The orders keep the market's own kind though the exchange tells them as
  // spot ones, and the order flow names them by it.
  EXPECT_NE(WalkOutcome(out, 2).find("status c kind 10 side 1"), std::string::npos) << out;
  EXPECT_NE(WalkOutcome(out, 3).find(u8"交易方式：报价卖出"), std::string::npos) << WalkOutcome(out, 3);
  EXPECT_NE(WalkOutcome(out, 3).find("status c kind 10 side 2"), std::string::npos) << out;
  EXPECT_NE(out.find(u8"|报价卖出|"), std::string::npos) << out;
  EXPECT_EQ(PairsOf(log, "code=4110 ", "prod_code"), std::vector<std::string>{"Au100g"}) << log;
  EXPECT_EQ(PairsOf(log, "code=4112 ", "prod_code"), std::vector<std::string>{"Au100g"}) << log;
  // The day's purchase gives the long side its price.
  const std::string later = WalkOutcome(out, 4);
  EXPECT_EQ(later.find(u8"开多仓均价：0.00"), std::string::npos) << later;
  EXPECT_NE(later.find(u8"开多仓均价：5"), std::string::npos) << later;
  EXPECT_EQ(StateField(shelltest::Control(control, "state demo01"), "matches"), "2");
}

// The order flows a customer walks in the real program against the
// exchange, each entered in its window as the user does: a lot closed, gold
// of the storage sold spot without a warning, an order beyond the price
// limits stopped by the client, a close of a position the customer does not
// hold refused by the exchange with its reason kept among the prompts, two
// resting orders cancelled at once, a delivery and a neutral application
// refused while the market trades, a pre-order kept and sent by hand, a
// quick order and a lot of silver; then the storage page. The prices stand
// still: an order a few ticks beyond the bid or the ask matches however late
// it arrives.
TEST_F(CustomerSession, TheOrderFlowsBeyondTheFirstOrderAgainstTheExchange) {
  ASSERT_TRUE(StartExchange({"--tick-rate", "4", "--still"}));
  const char* const walk =
      "Au(T+D),s,close,bid-5,1;Au99.99,s,-,bid-5,1;Au(T+D),b,open,up+1,1;mAu(T+D),s,close,bid-3,1;"
      "Au(T+D),b,open,541.00,1;Au(T+D),b,open,541.50,1;cancelall;defermode;Au(T+D),b,delivery,-,1;"
      "Au(T+D),s,neutral,-,1;pre:Au(T+D),b,defer+open,542.00,1;sendpre;brisk:Au(T+D),b,open,ask+5,1;"
      "Ag(T+D),b,defer+open,ask+2,1;page:2";
  const ClientRun run = RunClient(dir, bin, server.Port(), std::string("CORVANE_DEMO_ORDERS=") + walk, 240);
  const std::string& out = run.out;
  ASSERT_EQ(run.status, 0) << out;

  const struct {
    int step;
    const char* begins;  // the outcome's start
    const char* holds;   // and what it holds besides
  } steps[] = {
      {1, "order ", "status c kind 4 side 2"},
      {2, "order ", "status c kind 1 side 2"},  // no overflow or largest-quantity warning first
      {3, "box \"报单价格不在涨跌范围之内！\"", ""},
      {4, "box \"手数大于最大下单手数", "then prompt \"下单失败\": 提示信息：可平仓数量不足"},
      {5, "order ", "status o kind 3 side 1 price 541.00"},
      {6, "order ", "status o kind 3 side 1 price 541.50"},
      {7, "no working order left", ""},
      {9, "prompt \"下单失败\": 提示信息：合约Au(T+D)不在交收申报时段，不能申报", ""},
      {10, "prompt \"下单失败\": 提示信息：合约Au(T+D)不在中立仓申报时段，不能申报", ""},
      {11, "pre-order ", "kind 3 state 0"},
      {12, "order ", "status o kind 3 side 1 price 542.00"},
      {13, "order ", "status c kind 3 side 1"},
      {14, "order ", "status c kind 3 side 1"},
  };
  for (const auto& s : steps) {
    // The client prints UTF-8.
    const std::string outcome = WalkOutcome(out, s.step), begins = platform::GbkToUtf8(s.begins);
    EXPECT_EQ(outcome.compare(0, begins.size(), begins), 0) << s.step << ": " << outcome << "\n" << out;
    EXPECT_NE(outcome.find(platform::GbkToUtf8(s.holds)), std::string::npos) << s.step << ": " << outcome;
  }
  // The storage page lists the kilogram left of the two.
  EXPECT_NE(out.find(platform::GbkToUtf8("page 2 lists 1 rows, the first \"黄金|1000|1000|")), std::string::npos)
      << out;

  // What the exchange holds: a lot closed and one bought quickly, the
  // silver lot, a kilogram sold, the two cancelled orders and the
  // pre-order still working; the refused orders got no number.
  const std::string after = shelltest::Control(control, "state demo01");
  EXPECT_EQ(StateField(after, "posi"), "Ag(T+D):1/0,Au(T+D):2/0") << after;
  EXPECT_EQ(StateField(after, "stor"), "Au:1000") << after;
  EXPECT_EQ(StateField(after, "orders"), "7") << after;
  EXPECT_EQ(StateField(after, "cancelled"), "2") << after;
  EXPECT_EQ(StateField(after, "working"), "1") << after;
  EXPECT_EQ(StateField(after, "matches"), "4") << after;
  const std::string log = server.Log();
  EXPECT_EQ(CountOf(log, "code=4047 "), 0) << "the neutral sale is 4048";
  EXPECT_EQ(CountOf(log, "REQ iface=2 env=des code=4048 "), 1) << log;
  EXPECT_EQ(CountOf(log, "REQ iface=2 env=des code=4045 "), 1) << log;
}

// A run that cannot do what it was asked gives up in order: a walk's item
// on an instrument the exchange does not list is reported as given up and
// the walk goes on with the next; the server's conditional orders, of
// which the customer has none, never come, and the run ends the program
// as a forced end does (logged out) with that give-up's status.
TEST_F(CustomerSession, ARunThatCannotGoOnGivesUpAndEndsTheProgramInOrder) {
  ASSERT_TRUE(StartExchange({"--tick-rate", "4"}));
  const ClientRun run =
      RunClient(dir, bin, server.Port(),
                std::vector<std::string>{"CORVANE_DEMO_ORDERS=Nosuch,b,open,ask+1,1;Au(T+D),b,open,ask+5,1",
                                         "CORVANE_DEMO_SERVER_ORDERS=1"},
                180);
  const std::string& out = run.out;
  EXPECT_EQ(run.status, 5) << "the give-up's status, no crash\n" << out;
  EXPECT_EQ(WalkOutcome(out, 1), "gave up, \"Nosuch,b,open,ask+1,1\" could not be entered") << out;
  EXPECT_NE(WalkOutcome(out, 2).find("status c kind 3 side 1"), std::string::npos) << out;
  EXPECT_NE(out.find("Corvane: gave up: the server's conditional orders did not come\n"), std::string::npos) << out;
  const std::string after = shelltest::Control(control, "state demo01");
  EXPECT_EQ(StateField(after, "logouts"), "1") << after;
  EXPECT_EQ(StateField(after, "matches"), "1") << after;
}

// The conditional orders of their window walked in the real program
// against the exchange: a sale closing a lot at a clock time a few seconds
// ahead is sent when the time comes; a take-profit order for the rest of
// the long position, set where the market already stands, closes it at the
// next quote; then the gold of the storage is sold from its page at the
// bid. The prices stand still, so the bid an order takes is still there
// when it arrives, however late; the quotes come four times a second.
TEST_F(CustomerSession, TheConditionalOrdersAndTheStorageSaleAgainstTheExchange) {
  ASSERT_TRUE(StartExchange({"--tick-rate", "4", "--still"}));
  const ClientRun run =
      RunClient(dir, bin, server.Port(),
                "CORVANE_DEMO_ORDERS=timed:Au(T+D),s,close,bid-5,1,3;stop:Au(T+D),long,down+1,-,1;dbl:2,0", 180);
  const std::string& out = run.out;
  ASSERT_EQ(run.status, 0) << out;
  const struct {
    int step;
    const char* holds;
  } steps[] = {
      // each asked first, then added and sent
      {1, "box \"预埋单类型："},
      {1, "then pre-orders "},
      {1, " kind 5 state 1; order "},
      {1, " kind 4 side 2"},
      {2, "box \"【止盈单】合约代码：Au(T+D)"},
      {2, " kind 2 state 1; order "},
      {2, "status c kind 4 side 2"},
      {3, "status c kind 1 side 2"},
  };
  for (const auto& st : steps) {
    const std::string outcome = WalkOutcome(out, st.step);
    EXPECT_NE(outcome.find(platform::GbkToUtf8(st.holds)), std::string::npos) << st.step << ": " << outcome << "\n"
                                                                              << out;
  }
  EXPECT_EQ(WalkOutcome(out, 2).find("kind 1 state"), std::string::npos) << "no stop loss was set";
  // The storage page then holds none of the gold: it sold the two lots of
  // a spot instrument of gold.
  const std::string after = shelltest::Control(control, "state demo01");
  EXPECT_EQ(StateField(after, "stor"), "Au:0") << after;
  EXPECT_EQ(StateField(after, "posi"), "") << after;
  const std::string log = server.Log();
  EXPECT_EQ(CountOf(log, "REQ iface=2 env=des code=4012 "), 1) << log;
  EXPECT_NE(StateField(after, "matches"), "0") << after;
}

// Outside the trading sections the exchange refuses an order, and the
// customer finds its reason among the prompts, for a pre-order sent by
// hand too; in the neutral applications' window a delivery application is
// refused with its reason and a neutral one taken.
TEST_F(CustomerSession, AnOrderOfAClosedMarketIsRefusedWithItsReason) {
  const std::string closed = ClosedSections();
  ASSERT_TRUE(StartExchange({"--sections", closed, "--delivery-sections", closed, "--middle-sections", "0000-2400"}));
  const ClientRun run = RunClient(dir, bin, server.Port(),
                                  "CORVANE_DEMO_ORDERS=Au(T+D),b,open,ask+5,1;defermode;Au(T+D),b,delivery,-,1;"
                                  "Au(T+D),s,neutral,-,1;pre:Au(T+D),b,defer+open,542.00,1;sendpre",
                                  150);
  const std::string& out = run.out;
  ASSERT_EQ(run.status, 0) << out;
  const std::string refused = platform::GbkToUtf8("prompt \"下单失败\": 提示信息：合约Au(T+D)不在交易时段，不能委托  ");
  EXPECT_EQ(WalkOutcome(out, 1), refused) << out;
  EXPECT_EQ(WalkOutcome(out, 3),
            platform::GbkToUtf8("prompt \"下单失败\": 提示信息：合约Au(T+D)不在交收申报时段，不能申报  "))
      << out;
  EXPECT_EQ(WalkOutcome(out, 4).compare(0, 6, "order "), 0) << out;
  EXPECT_NE(WalkOutcome(out, 4).find("status o kind 9 side 2"), std::string::npos) << out;
  EXPECT_NE(WalkOutcome(out, 5).find("kind 3 state 0"), std::string::npos) << out;
  // The pre-order sent by hand is refused as the order was, its reason kept.
  EXPECT_EQ(WalkOutcome(out, 6), refused) << out;
  const std::string after = shelltest::Control(control, "state demo01");
  EXPECT_EQ(StateField(after, "orders"), "1") << after;
  EXPECT_EQ(StateField(after, "working"), "1") << after;
  EXPECT_EQ(StateField(after, "posi"), "Au(T+D):2/0") << after;
}

}  // namespace
