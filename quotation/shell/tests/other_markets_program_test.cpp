// Pages of the futures and outer markets in the running program: the site
// list names a server of the futures class (market class 2) or of the
// outer markets (class 6) beside the gold one, a second simulated quote
// server serves that class alone, and the page of one of its instruments
// shows what that server served: its chart's reference is the contract's
// previous settlement, the right panel's futures form shows its open
// interest, settlement and limits, the outer market's table its rows.
#include <gtest/gtest.h>

#include <afx.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/tests/file_wait.h"
#include "platform/winstr.h"
#include "../../../tradeapi/tests/support.h"
#include "quotation/shell/tests/served_answers.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace other_markets_program {

using spawnedprogram::kSlower;
using testsupport::ReadFile;

class OtherMarketsProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  OtherMarketsProgramTest() { serverOptions_ = {"--log", dir_.File("quotesrv.log")}; }
  // Another quote server with `options`, its log `name`.log; its port.
  int StartOtherServer(spawnedprogram::Program& server, const std::string& name,
                       const std::vector<std::string>& options) {
    std::vector<std::string> argv = {testsupport::ProgramFolder() + "quotesrv",
                                     "--port",
                                     "0",
                                     "--port-file",
                                     dir_.File(name + ".port"),
                                     "--log",
                                     dir_.File(name + ".log")};
    argv.insert(argv.end(), options.begin(), options.end());
    if (!server.Start(argv, {}, dir_.File(name + ".out"))) return 0;
    return testsupport::PortOfPortFile(dir_.File(name + ".port"), 10000);
  }
  // The program on the servers until it is asked to close, `more` in its
  // environment; its output in quotation.out.
  void StartProgram(const std::vector<std::string>& more) {
    std::vector<std::string> env = {"DISPLAY=" + display_, "PLATFORM_HEADLESS=0",
                                    "PLATFORM_REGISTRY_DIR=" + dir_.Path(), "QUOTATION_TRACE=1"};
    env.insert(env.end(), more.begin(), more.end());
    ASSERT_TRUE(program_.Start({bin_ + "Quotation", "--server", "127.0.0.1:" + std::to_string(port_)}, env,
                               dir_.File("quotation.out")));
  }
  // Waits for `text` (UTF-8) in `file` after `*from`, which then points
  // behind it.
  static bool WaitFor(const std::string& file, const std::string& text, size_t* from) {
    size_t at = std::string::npos;
    if (!suitepaths::AwaitFile(
            file, [&](const std::string& out) { return (at = out.find(text, *from)) != std::string::npos; },
            40000 * kSlower))
      return false;
    *from = at + text.size();
    return true;
  }
  spawnedprogram::Program program_;
  // A server of the site list on the loopback port, the current one of its
  // class.
  void WriteListedServer(const char* name, int marketClass, int port) {
    const std::string file = bin_ + "Setting/Communication.ini";
    siteconfig::ConnectInfo entry{};
    strncpy(entry.name, name, sizeof entry.name - 1);
    strcpy(entry.address, "127.0.0.1");
    entry.port = static_cast<uint16_t>(port);
    ASSERT_TRUE(siteconfig::WriteServerEntry(entry, file.c_str()));
    ASSERT_TRUE(siteconfig::SetCurrentServer(name, marketClass, file.c_str()));
  }
  // The site record with "断线时自动重连" ticked.
  void TickAutoReconnect() {
    const std::string file = bin_ + "Setting/Communication.ini";
    siteconfig::SiteInfo site;
    siteconfig::InitSiteInfo(site);
    siteconfig::ReadSiteInfo(site, file.c_str());
    site.autoReconnect = 1;
    ASSERT_TRUE(siteconfig::WriteSiteInfo(site, file.c_str()));
  }
};

// The value a form's trace line shows beside `label` ("label +1234.56;"),
// without its sign mark; "none" without the label.
std::string Shown(const std::string& line, const char* label) {
  const std::string head = platform::GbkToUtf8(label) + " ";
  for (size_t at = line.find(head); at != std::string::npos; at = line.find(head, at + 1)) {
    // a label of its own: at the start of a row or of its right block
    if (at != 0 && line.compare(at - 2, 2, "; ") != 0 && line.compare(at - 2, 2, "| ") != 0) continue;
    std::string value = line.substr(at + head.size());
    value = value.substr(0, std::min(value.find(';'), value.find(" |")));
    if (!value.empty() && (value[0] == '+' || value[0] == '-' || value[0] == ' ')) value.erase(0, 1);
    return value;
  }
  return "none";
}
std::string Price(int32_t value) {
  char text[32];
  snprintf(text, sizeof text, "%.2f", value / 100.0);
  return text;
}

// A futures contract's page: the futures server answers the page's
// requests (the gold server none of them), its chart stands on the
// contract's previous settlement, and the right panel's futures form shows
// the last price, volume, open interest, settlements and limits the server
// serves for the contract (asked here by a client of the test's own).
TEST_F(OtherMarketsProgramTest, AFuturesContractsPageShowsWhatTheFuturesServerServed) {
  if (!Ready()) return;
  spawnedprogram::Program other;
  const int otherPort =
      StartOtherServer(other, "futures", {"--futures", "--added-markets-only", "--compress-limit", "1000000000"});
  ASSERT_GT(otherPort, 0) << ReadFile(dir_.File("futures.out"));
  WriteListedServer("期货模拟", 2, otherPort);
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_PAGE_COMMANDS=57613,codeCU2509,refreshed,key116", "QUOTATION_PAGE_PANES=1",
                    "QUOTATION_PANES_SHOWING=trend pane", "QUOTATION_RIGHT_ANSWERS=3",
                    "QUOTATION_RIGHT_TREND_ANSWERS=1", "QUOTATION_OTHER_CLASS_DATA=1"});
  EXPECT_EQ(0, status) << out;
  // the day's record as the futures server serves it: its minute trend's
  const std::string trend = servedanswers::Ask(otherPort, {0x0301}, 0x4201, "CU2509")[0];
  other.Signal(SIGTERM);
  other.Wait(10 * kSlower);
  ASSERT_GE(trend.size(), 208u);
  auto field = [&](size_t at) { return servedanswers::I32(trend, 44 + at); };
  for (const char* line : {"Quotation: the initial data of market class 2 came, applied, 1 markets of the class\n",
                           "Quotation: a page's request went to the session of market class 2, sent\n",
                           "Quotation: page CViewQuote shows CU2509 in its trend pane, 241 points\n"})
    EXPECT_NE(std::string::npos, out.find(line)) << line << out;
  // the chart stands on the previous settlement, its last point the last price
  const std::string chart = servedanswers::LineAfter(out, "Quotation: the trend pane of CU2509 stands on ");
  EXPECT_EQ(std::to_string(field(24)) + ", its last price " + std::to_string(field(12)), chart) << out;
  const std::string form =
      servedanswers::LineAfter(out, "Quotation: the right panel's CDrawRFuturesForm of CU2509 shows ");
  ASSERT_NE("", form) << out;
  const struct {
    const char* label;
    std::string shown;
  } rows[] = {{"最新", Price(field(12))},
              {"总手", std::to_string(field(16))},
              {"持仓", std::to_string(field(20))},
              {"昨结", Price(field(24))},
              {"结算", Price(field(28))},
              {"均价", Price(field(28))},
              {"涨停", Price(field(44))},
              {"跌停", Price(field(48))},
              {"昨持", std::to_string(field(56))},
              {"增仓", std::to_string(std::abs(field(20) - field(56)))},
              {"今开", Price(field(0))},
              {"最高", Price(field(4))},
              {"最低", Price(field(8))}};
  for (const auto& row : rows) EXPECT_EQ(row.shown, Shown(form, row.label)) << row.label << ": " << form;
  // the limits are the server's, not the previous close's 7 percent
  EXPECT_NE(field(44), field(24) + field(24) * 7 / 100);
  const std::string futuresLog = ReadFile(dir_.File("futures.log"));
  EXPECT_NE(std::string::npos, futuresLog.find("kind=264 ")) << futuresLog;
  EXPECT_NE(std::string::npos, futuresLog.find("REQ 0x0301 ")) << futuresLog;
  EXPECT_NE(std::string::npos, futuresLog.find("SUBSCRIBED 0x0A01 CU2509\n")) << futuresLog;
  const std::string goldLog = ReadFile(dir_.File("quotesrv.log"));
  EXPECT_EQ(std::string::npos, goldLog.find("CU2509")) << "none of the page on the gold session" << goldLog;
  // neither the batches' resets of the subscriptions nor the futures page's
  // subscription of deferred contracts (it shows none) has a server push
  // every instrument: a subscription naming none stays unsent
  for (const std::string* log : {&goldLog, &futuresLog})
    for (const char* every : {"SUBSCRIBED 0x0A01 all", "SUBSCRIBED 0x0A0A all"})
      EXPECT_EQ(std::string::npos, log->find(every)) << every << "\n" << *log;
  EXPECT_NE(std::string::npos, goldLog.find("SUBSCRIBED 0x0A0A AUTD AGTD\n")) << "the gold page's own still go";
  EXPECT_NE(std::string::npos,
            out.find("Quotation: a page's subscription of pushes naming no instrument stayed unsent"))
      << out;
}

// An outer market's page: a world index of the outer markets' server, its
// right panel the foreign form of its stock-like record.
TEST_F(OtherMarketsProgramTest, AnOuterMarketsPageShowsWhatItsServerServed) {
  if (!Ready()) return;
  spawnedprogram::Program other;
  const int otherPort =
      StartOtherServer(other, "outer", {"--outer-markets", "--added-markets-only", "--compress-limit", "1000000000"});
  ASSERT_GT(otherPort, 0) << ReadFile(dir_.File("outer.out"));
  WriteListedServer("外盘模拟", 6, otherPort);
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_PAGE_COMMANDS=57613,codeDJI,refreshed,key116", "QUOTATION_PAGE_PANES=1",
                    "QUOTATION_PANES_SHOWING=trend pane", "QUOTATION_RIGHT_ANSWERS=3",
                    "QUOTATION_RIGHT_TREND_ANSWERS=1", "QUOTATION_OTHER_CLASS_DATA=1"});
  EXPECT_EQ(0, status) << out;
  const std::string trend = servedanswers::Ask(otherPort, {0x0301}, 0x5101, "DJI")[0];
  other.Signal(SIGTERM);
  other.Wait(10 * kSlower);
  ASSERT_GE(trend.size(), 208u);
  auto field = [&](size_t at) { return servedanswers::I32(trend, 44 + at); };
  EXPECT_NE(std::string::npos,
            out.find("Quotation: the initial data of market class 6 came, applied, 1 markets of the class\n"))
      << out;
  // the chart stands on the index's previous close (it has no settlement)
  const std::string chart = servedanswers::LineAfter(out, "Quotation: the trend pane of DJI stands on ");
  const std::string close =
      servedanswers::LineAfter(out, "Quotation: the right panel's CDrawRForeignForm of DJI shows ");
  ASSERT_NE("", close) << out;
  EXPECT_EQ(Shown(close, "昨收"), Price(std::atoi(chart.c_str()))) << chart;
  EXPECT_NE(std::string::npos, chart.find(", its last price " + std::to_string(field(12)))) << chart;
  const struct {
    const char* label;
    std::string shown;
  } rows[] = {{"卖出", Price(field(64))}, {"买入", Price(field(24))}, {"现价", Price(field(12))},
              {"开盘", Price(field(0))},  {"最高", Price(field(4))},  {"最低", Price(field(8))}};
  for (const auto& row : rows) EXPECT_EQ(row.shown, Shown(close, row.label)) << row.label << ": " << close;
  EXPECT_NE(std::string::npos, ReadFile(dir_.File("outer.log")).find("kind=266 ")) << ReadFile(dir_.File("outer.log"));
}

// The outer market's table: its kind chosen from the market kinds' menu
// once the outer server's initial data came lists that server's indices,
// each row with the prices it serves.
TEST_F(OtherMarketsProgramTest, TheOuterMarketsTableListsItsIndicesAsServed) {
  if (!Ready()) return;
  spawnedprogram::Program other;
  const int otherPort =
      StartOtherServer(other, "outer", {"--outer-markets", "--added-markets-only", "--compress-limit", "1000000000"});
  ASSERT_GT(otherPort, 0) << ReadFile(dir_.File("outer.out"));
  WriteListedServer("外盘模拟", 6, otherPort);
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_PAGE_COMMANDS=kind5101",
                    "QUOTATION_PAGE_PANES=1", "QUOTATION_PANES_SHOWING=the market quote table's rows: DJI"});
  EXPECT_EQ(0, status) << out;
  const std::string listed = servedanswers::LineAfter(out, "Quotation: the market quote table's rows: DJI: ");
  ASSERT_NE("", listed) << out;
  const std::string rows = "DJI: " + listed;
  for (const char* code : {"DJI", "SPX", "N225"}) {
    SCOPED_TRACE(code);
    const std::string trend = servedanswers::Ask(otherPort, {0x0301}, 0x5101, code)[0];
    ASSERT_GE(trend.size(), 208u);
    auto field = [&](size_t at) { return servedanswers::I32(trend, 44 + at); };
    // the row's cells, "title value" after its code
    const size_t at = rows.find(std::string(code) + ":");
    ASSERT_NE(std::string::npos, at) << rows;
    const std::string row = rows.substr(at, rows.find("; ", at) - at);
    auto cell = [&](const char* title) {
      const std::string head = ", " + platform::GbkToUtf8(title) + " ";
      const size_t from = row.find(head);
      if (from == std::string::npos) return std::string("none");
      std::string value = row.substr(from + head.size());
      value = value.substr(0, value.find(','));
      if (!value.empty() && (value[0] == '+' || value[0] == '-' || value[0] == ' ')) value.erase(0, 1);
      return value;
    };
    const struct {
      const char* title;
      std::string shown;
    } cells[] = {{"现价", Price(field(12))},
                 {"开盘", Price(field(0))},
                 {"最高", Price(field(4))},
                 {"最低", Price(field(8))},
                 {"买入", Price(field(24))},
                 {"卖出", Price(field(64))},
                 // the outer markets' volume counted in hundreds, as the shares'
                 {"总手", std::to_string(std::lround(field(16) / 100.0))}};
    for (const auto& c : cells) EXPECT_EQ(c.shown, cell(c.title)) << c.title << ": " << row;
  }
  other.Signal(SIGTERM);
  other.Wait(10 * kSlower);
  // the table's request and its rows' pushes on the outer markets' server
  const std::string outerLog = ReadFile(dir_.File("outer.log"));
  EXPECT_NE(std::string::npos, outerLog.find("REQ 0x0201 ")) << outerLog;
  EXPECT_NE(std::string::npos, outerLog.find("SUBSCRIBED 0x0A01 DJI SPX N225\n")) << outerLog;
  const std::string goldLog = ReadFile(dir_.File("quotesrv.log"));
  EXPECT_EQ(std::string::npos, goldLog.find("SUBSCRIBED 0x0A01 all")) << "no subscription of theirs on gold" << goldLog;
}

// A stored page of one quote table of the market kind `codeType`.
std::string OneTablePage(unsigned codeType) {
  std::string bytes;
  auto u16 = [&](unsigned v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>(v >> 8 & 0xFF);
  };
  auto u32 = [&](unsigned v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  auto text = [&](const std::string& t) {
    bytes += static_cast<char>(t.size());
    bytes += t;
  };
  u16(1), u16(2), u32(0), u32(0), u32(272), u32(320), u16(codeType);
  text("");
  bytes += std::string(32, '\0');
  for (int i = 0; i < 12; ++i) u16(0);
  text("CViewReport");
  bytes += '\0';
  u32(0), u32(0);
  bytes += '\0';
  u16(0xFFFF);
  return bytes;
}

// The subscriptions of pushes a server's log holds, each "size: codes" (the
// request's size, the codes it names that the server knows).
std::vector<std::string> Subscriptions(const std::string& log) {
  std::vector<std::string> all;
  const std::string asked = "REQ 0x0A01 ", named = "SUBSCRIBED 0x0A01";
  for (size_t at = log.find(asked); at != std::string::npos; at = log.find(asked, at + 1)) {
    const size_t line = log.find(named, at);
    if (line == std::string::npos) break;
    const size_t end = log.find('\n', line);
    all.push_back(log.substr(at + asked.size(), log.find('\n', at) - at - asked.size()) + ":" +
                  log.substr(line + named.size(), end - line - named.size()));
  }
  return all;
}

// The market quote table of the gold class and, in a page opened in front
// of it, the futures' table, both servers pushing: the session's one
// subscription, which names the gold rows first, goes by class: the gold
// server is asked for the gold rows alone (each subscription it gets names
// only instruments it knows), the futures server for the contracts, on the
// futures session.
TEST_F(OtherMarketsProgramTest, TheSubscriptionOfAGoldAndAFuturesTableGoesToEachClassesServer) {
  if (!Ready()) return;
  spawnedprogram::Program other;
  const int otherPort = StartOtherServer(
      other, "futures",
      {"--futures", "--added-markets-only", "--trend-points", "200", "--compress-limit", "1000000000"});
  ASSERT_GT(otherPort, 0) << ReadFile(dir_.File("futures.out"));
  WriteListedServer("期货模拟", 2, otherPort);
  // a page of its own, in front of the market quote page, its table of the
  // futures' kind chosen from the market kinds' menu
  const std::string page = platform::GbkToUtf8("期货报价");
  std::filesystem::create_directories(bin_ + "SelfDir");
  ASSERT_TRUE(testsupport::WriteFile(bin_ + platform::GbkToUtf8("SelfDir/页面设置.cfg"),
                                     "[" + page + platform::GbkToUtf8("]\r\n描述=期货\r\n")));
  ASSERT_TRUE(testsupport::WriteFile(bin_ + "SelfDir/" + page + ".qte", OneTablePage(0x4201)));
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_OPEN_PAGE=" + page,
                    "QUOTATION_PAGE_COMMANDS=kind4201", "QUOTATION_PAGE_PANES=1",
                    "QUOTATION_PANES_SHOWING=the market quote table's rows: CU2509"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the market quote table's rows: CU2509: ")) << out;
  const std::string routed =
      "Quotation: the pushes of 3 instruments of market class 2 were subscribed on their class's session\n";
  EXPECT_NE(std::string::npos, out.find(routed)) << out;
  // the futures server has the contracts' subscription of the session's
  // (the gold rows before them stayed with the gold session)
  std::string futuresLog;
  EXPECT_TRUE(suitepaths::AwaitFileHolding(dir_.File("futures.log"), "SUBSCRIBED 0x0A01 CU2509 AL2509 RU2509\n",
                                           20000 * kSlower, &futuresLog))
      << futuresLog;
  other.Signal(SIGTERM);
  other.Wait(10 * kSlower);
  const std::vector<std::string> gold = Subscriptions(ReadFile(dir_.File("quotesrv.log")));
  ASSERT_FALSE(gold.empty());
  bool goldRows = false;
  for (const std::string& one : gold) {
    // its size: the head, the codes it names and the 8 bytes behind them
    const std::string codes = one.substr(one.find(':') + 1);
    const int named = codes == " all" ? 0 : static_cast<int>(std::count(codes.begin(), codes.end(), ' '));
    EXPECT_EQ(std::to_string(28 + 8 * named), one.substr(0, one.find(':'))) << "only gold's own: " << one;
    EXPECT_EQ(std::string::npos, one.find("CU2509")) << one;
    goldRows = goldRows || named >= 8;
  }
  EXPECT_TRUE(goldRows) << "the gold rows were subscribed on the gold session";
}

// The subscriptions of pushes a server's log holds after `from`.
size_t CountOf(const std::string& log, const std::string& text, size_t from = 0) {
  size_t count = 0;
  for (size_t at = log.find(text, from); at != std::string::npos; at = log.find(text, at + 1)) ++count;
  return count;
}

// The futures' table shown, its rows' pushes subscribed on the futures
// session, the futures server goes and comes back: the session's new
// initial batch names the rows shown itself (with the initialisation, in
// one container), which is then that session's subscription: the renewal
// after it leaves it as it is, nor does the gold server get any of them.
TEST_F(OtherMarketsProgramTest, AfterAReconnectTheFuturesSessionsInitialBatchSubscribesTheRowsShown) {
  if (!Ready()) return;
  testsupport::RefusingPort held(true);
  const std::vector<std::string> futures = {"--futures", "--added-markets-only",     "--compress-limit", "1000000000",
                                            "--port",    std::to_string(held.Port())};
  spawnedprogram::Program other;
  ASSERT_EQ(held.Port(), StartOtherServer(other, "futures", futures)) << ReadFile(dir_.File("futures.out"));
  WriteListedServer("期货模拟", 2, held.Port());
  TickAutoReconnect();
  const std::string out = dir_.File("quotation.out");
  ASSERT_TRUE(
      program_.Start({bin_ + "Quotation", "--server", "127.0.0.1:" + std::to_string(port_)},
                     spawnedprogram::RunEnvironment(
                         display_, dir_.Path(), dir_.File("main.png"),
                         {"QUOTATION_CHARTS=0", "QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_PAGE_COMMANDS=kind4201",
                          "QUOTATION_PAGE_PANES=1", "QUOTATION_PANES_SHOWING=the market quote table's rows: CU2509",
                          "QUOTATION_OTHER_CLASS_BATCHES=1", "QUOTATION_WAIT_SECONDS=" + std::to_string(90 * kSlower)}),
                     out));
  size_t at = 0;
  ASSERT_TRUE(WaitFor(out, "Quotation: the initial batch of market class 2 went out with 1 requests\n", &at))
      << ReadFile(out);
  ASSERT_TRUE(WaitFor(
      out, "Quotation: the pushes of 3 instruments of market class 2 were subscribed on their class's session\n", &at))
      << ReadFile(out);
  other.Signal(SIGTERM);
  ASSERT_EQ(0, other.Wait(10 * kSlower));
  const size_t before = ReadFile(dir_.File("futures.log")).size();
  std::filesystem::remove(dir_.File("futures.port"));  // it names the start before
  ASSERT_EQ(held.Port(), StartOtherServer(other, "futures", futures)) << ReadFile(dir_.File("futures.out"));
  const std::string batch = "Quotation: the initial batch of market class 2 subscribed the pushes of 3 instruments\n";
  ASSERT_TRUE(WaitFor(out, batch, &at)) << ReadFile(out);
  EXPECT_EQ(0, program_.Wait(60 * kSlower)) << ReadFile(out);
  other.Signal(SIGTERM);
  other.Wait(10 * kSlower);
  const std::string again = ReadFile(dir_.File("futures.log")).substr(before);
  const size_t login = again.find("LOGIN ");
  ASSERT_NE(std::string::npos, login) << again;
  // the batch's container: the initialisation and the subscription in it
  const size_t container = again.find("CONTAINER ", login), init = again.find("REQ 0x0101 ", login),
               subscribed = again.find("SUBSCRIBED 0x0A01 CU2509 AL2509 RU2509\n", login);
  EXPECT_LT(container, init) << again;
  EXPECT_LT(init, subscribed) << again;
  ASSERT_NE(std::string::npos, subscribed) << again;
  EXPECT_EQ(std::string::npos, again.substr(container + 1, subscribed - container).find("CONTAINER ")) << again;
  EXPECT_EQ(1u, CountOf(again, "SUBSCRIBED 0x0A01")) << "the renewal left the futures' part as it was\n" << again;
  EXPECT_EQ(1u, CountOf(ReadFile(out), batch)) << "only the batch after the reconnect names them";
  const std::string goldLog = ReadFile(dir_.File("quotesrv.log"));
  for (const char* code : {"CU2509", "SUBSCRIBED 0x0A01 all"})
    EXPECT_EQ(std::string::npos, goldLog.find(code)) << code << "\n" << goldLog;
}

// The futures market's table: its kind chosen once the futures server's
// initial data came lists that server's contracts, each row with the open
// interest, the settlement so far and the previous settlement it serves and
// the change against the previous settlement; a click on the 持仓量 heading
// has the futures server (not the gold one) rank the rows by it.
TEST_F(OtherMarketsProgramTest, TheFuturesTableShowsItsContractsAsServedAndItsServerRanksThem) {
  if (!Ready()) return;
  spawnedprogram::Program other;
  const int otherPort =
      StartOtherServer(other, "futures", {"--futures", "--added-markets-only", "--compress-limit", "1000000000"});
  ASSERT_GT(otherPort, 0) << ReadFile(dir_.File("futures.out"));
  WriteListedServer("期货模拟", 2, otherPort);
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_PAGE_COMMANDS=kind4201",
                    "QUOTATION_TABLE_SORT=10172@4201", "QUOTATION_PAGE_PANES=1",
                    "QUOTATION_PANES_SHOWING=the server's sorted page 2 filled the market quote table by 10172"});
  EXPECT_EQ(0, status) << out;
  const std::string listed = servedanswers::LineAfter(out, "Quotation: the market quote table's rows: CU2509: ");
  ASSERT_NE("", listed) << out;
  const std::string rows = "CU2509: " + listed;
  std::vector<std::pair<int32_t, std::string>> byInterest;
  for (const char* code : {"CU2509", "AL2509", "RU2509"}) {
    SCOPED_TRACE(code);
    const std::string trend = servedanswers::Ask(otherPort, {0x0301}, 0x4201, code)[0];
    ASSERT_GE(trend.size(), 208u);
    auto field = [&](size_t at) { return servedanswers::I32(trend, 44 + at); };
    byInterest.emplace_back(field(20), code);
    const size_t at = rows.find(std::string(code) + ":");
    ASSERT_NE(std::string::npos, at) << rows;
    const std::string row = rows.substr(at, rows.find("; ", at) - at);
    auto cell = [&](const char* title) {
      const std::string head = ", " + platform::GbkToUtf8(title) + " ";
      const size_t from = row.find(head);
      if (from == std::string::npos) return std::string("none");
      std::string value = row.substr(from + head.size());
      value = value.substr(0, value.find(','));
      if (!value.empty() && (value[0] == '+' || value[0] == '-' || value[0] == ' ')) value.erase(0, 1);
      return value;
    };
    const struct {
      const char* title;
      std::string shown;
    } cells[] = {{"现价", Price(field(12))},
                 {"持仓量", std::to_string(field(20))},
                 {"结算价", Price(field(28))},
                 {"昨结算", Price(field(24))},
                 {"涨跌", Price(std::abs(field(12) - field(24)))},
                 {"成交量", std::to_string(field(16))},
                 {"最高", Price(field(4))},
                 {"最低", Price(field(8))}};
    for (const auto& c : cells) EXPECT_EQ(c.shown, cell(c.title)) << c.title << ": " << row;
  }
  other.Signal(SIGTERM);
  other.Wait(10 * kSlower);
  // the rows as the futures server ranked them, fewest open positions first
  std::sort(byInterest.begin(), byInterest.end());
  std::string ranked;
  for (const auto& [interest, code] : byInterest)
    ranked += (ranked.empty() ? "" : ", ") + code + " +" + std::to_string(interest);
  EXPECT_NE(std::string::npos,
            out.find("Quotation: the server's sorted page 1 filled the market quote table by 10172: " + ranked + "\n"))
      << ranked << "\n"
      << out;
  EXPECT_NE(std::string::npos, ReadFile(dir_.File("futures.log")).find("REQ 0x0203 ")) << "ranked by its server";
  EXPECT_EQ(std::string::npos, ReadFile(dir_.File("quotesrv.log")).find("REQ 0x0203 ")) << "nothing asked of gold";
}

}  // namespace other_markets_program
