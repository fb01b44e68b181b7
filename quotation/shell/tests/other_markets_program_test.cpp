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
#include <set>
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
  void WriteListedServer(const char* name, int marketClass, int port) { WriteLoopbackServer(name, marketClass, port); }
  // The futures server as class 2 and the first user block, 自选板块, of
  // AUTD, CU2509, AU9999 and AL2509 in that order.
  void StartFuturesWithMixedBlock(spawnedprogram::Program& other) {
    const int otherPort =
        StartOtherServer(other, "futures", {"--futures", "--added-markets-only", "--compress-limit", "1000000000"});
    ASSERT_GT(otherPort, 0) << ReadFile(dir_.File("futures.out"));
    WriteListedServer("期货模拟", 2, otherPort);
    std::filesystem::create_directories(bin_ + "Block");
    ASSERT_TRUE(testsupport::WriteFile(bin_ + "Block/UsrDefblock.def", "[自定义板块]\n自选板块=-\n"));
    auto key = [](unsigned type, const char* code) {
      std::string bytes(8, '\0');
      bytes[0] = static_cast<char>(type & 0xFF), bytes[1] = static_cast<char>(type >> 8);
      memcpy(&bytes[2], code, strlen(code));
      return bytes;
    };
    ASSERT_TRUE(testsupport::WriteFile(bin_ + platform::GbkToUtf8("Block/自选板块.blk"),
                                       std::string("\x78\x03\x00\x00", 4) + key(0x6101, "AUTD") +
                                           key(0x4201, "CU2509") + key(0x6101, "AU9999") + key(0x4201, "AL2509")));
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
  // the futures server is asked for no subscription naming none (a batch's
  // reset goes to the gold link, as a request naming no instrument does)
  EXPECT_EQ(std::string::npos, futuresLog.find("SUBSCRIBED 0x0A01 all")) << futuresLog;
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

// An outer index typed on the start chart page once the outer markets'
// server listed it: the keyboard wizard picks it and both of the page's
// panes show what that server serves of it, the K-line its day bars.
TEST_F(OtherMarketsProgramTest, AnOuterIndexTypedOnTheStartPageShowsItsServedBars) {
  if (!Ready()) return;
  spawnedprogram::Program other;
  const int otherPort =
      StartOtherServer(other, "outer", {"--outer-markets", "--added-markets-only", "--compress-limit", "1000000000"});
  ASSERT_GT(otherPort, 0) << ReadFile(dir_.File("outer.out"));
  WriteListedServer("外盘模拟", 6, otherPort);
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_WIZARD_TYPE=DJI", "QUOTATION_PAGE_PANES=2",
                    "QUOTATION_PANES_SHOWING=the start page's K-line view shows DJI|the start page's trend view "
                    "shows DJI"});
  EXPECT_EQ(0, status) << out;
  const std::string days = servedanswers::Ask(otherPort, {0x0402}, 0x5101, "DJI")[0];
  other.Signal(SIGTERM);
  other.Wait(10 * kSlower);
  constexpr size_t head = 20, record = 32;
  ASSERT_GT(days.size(), head + record);
  const size_t count = (days.size() - head) / record;
  const std::string bars = std::to_string(count) + " bars from " + std::to_string(servedanswers::I32(days, head)) +
                           " to " + std::to_string(servedanswers::I32(days, head + (count - 1) * record)) + "\n";
  EXPECT_NE(std::string::npos, out.find(", the page shows DJI,")) << out;
  EXPECT_EQ(
      bars,
      servedanswers::LineAfter(out, "Quotation: the start page's K-line view shows DJI in its K-line pane, ") + "\n")
      << out;
  EXPECT_NE("", servedanswers::LineAfter(out, "Quotation: the start page's trend view shows DJI in its trend pane, "))
      << out;
}

// The keyboard wizard open on the start page before the outer markets'
// list came, with DJI typed (found nowhere yet: its first row one of the
// shortcuts): once the list came the wizard lists DJI first, and Enter
// shows it on the page.
TEST_F(OtherMarketsProgramTest, AWizardOpenBeforeTheOuterListCameFindsItsIndexOnceItCame) {
  if (!Ready()) return;
  spawnedprogram::Program other;
  const int otherPort =
      StartOtherServer(other, "outer", {"--outer-markets", "--added-markets-only", "--compress-limit", "1000000000"});
  ASSERT_GT(otherPort, 0) << ReadFile(dir_.File("outer.out"));
  WriteListedServer("外盘模拟", 6, otherPort);
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_WIZARD_EARLY=1", "QUOTATION_WIZARD_TYPE=DJI"});
  other.Signal(SIGTERM);
  other.Wait(10 * kSlower);
  EXPECT_EQ(0, status) << out;
  const size_t typed = out.find("Quotation: the keyboard wizard shows the keys typed, its first row \"D ");
  const size_t listed =
      out.find("Quotation: the initial data of market class 6 came, applied, 1 markets of the class\n");
  ASSERT_NE(std::string::npos, typed) << out;
  ASSERT_NE(std::string::npos, listed) << out;
  EXPECT_LT(typed, listed) << out;
  const std::string picked = servedanswers::LineAfter(out, "Quotation: typed DJI on the page, the keyboard wizard ");
  EXPECT_EQ(0u, picked.find(platform::GbkToUtf8("picked with Enter \"DJI 道琼斯工业\", the page shows DJI,"))) << out;
}

// "多品种组合" given on the page of a user block of gold and futures
// instruments: the cells are the block's instruments in its order (not the
// market of the page's instrument), each cell's trend the minutes of its
// own class's server.
TEST_F(OtherMarketsProgramTest, TheMultiInstrumentPageOfABlockShowsTheBlocksGoldAndFuturesCells) {
  if (!Ready()) return;
  spawnedprogram::Program other;
  StartFuturesWithMixedBlock(other);
  if (HasFatalFailure()) return;
  int status = 0;
  // the first user block of the block menu, then the command on its page
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_PAGE_COMMANDS=26237,29867",
                    "QUOTATION_PAGE_PANES=4", "QUOTATION_PANES_SHOWING=took answer 0x0301"});
  other.Signal(SIGTERM);
  other.Wait(10 * kSlower);
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the multi-chart page (mode 512) shows 4 cells: AUTD CU2509 AU9999 "
                                        "AL2509\n"))
      << out;
  for (const char* code : {"AUTD", "CU2509", "AU9999", "AL2509"})
    EXPECT_NE(std::string::npos,
              out.find("Quotation: the multi-chart cell of " + std::string(code) + " took answer 0x0301\n"))
        << code << "\n"
        << out;
  const std::string futuresLog = ReadFile(dir_.File("futures.log"));
  EXPECT_NE(std::string::npos, futuresLog.find("REQ 0x0301 ")) << futuresLog;
}

// The user block of gold and futures instruments shown with F6 before the
// futures server listed its contracts: its futures rows hold the default
// instrument then; once the contracts are listed the block opens again, its
// rows the block's instruments in its order, and the futures server is
// asked for the contracts' pushes.
TEST_F(OtherMarketsProgramTest, ABlockShownBeforeTheFuturesListCameListsItsContractsOnceItCame) {
  if (!Ready()) return;
  spawnedprogram::Program other;
  StartFuturesWithMixedBlock(other);
  if (HasFatalFailure()) return;
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_EARLY_KEYS=117",
                    "QUOTATION_PAGE_PANES=1", "QUOTATION_PANES_EARLIER=1",
                    "QUOTATION_PANES_SHOWING=the block table of " + platform::GbkToUtf8("自选板块") + " lists again"});
  EXPECT_EQ(0, status) << out;
  std::string futuresLog;
  EXPECT_TRUE(suitepaths::AwaitFileHolding(dir_.File("futures.log"), "SUBSCRIBED 0x0A01 CU2509 AL2509\n",
                                           20000 * kSlower, &futuresLog))
      << futuresLog;
  other.Signal(SIGTERM);
  other.Wait(10 * kSlower);
  const std::string block = "Quotation: the block table of " + platform::GbkToUtf8("自选板块");
  const size_t early = out.find(block + " lists AUTD 000001 AU9999 000001\n");
  const size_t listed =
      out.find("Quotation: the initial data of market class 2 came, applied, 1 markets of the class\n");
  const size_t again = out.find(block + " lists again AUTD CU2509 AU9999 AL2509\n");
  ASSERT_NE(std::string::npos, early) << "shown before the contracts came" << out;
  ASSERT_NE(std::string::npos, listed) << out;
  ASSERT_NE(std::string::npos, again) << out;
  EXPECT_LT(early, listed) << out;
  EXPECT_LT(listed, again) << out;
}

// The outer indices put into the index strip with "指数条设置" (the first
// list, each through the instrument picker's 国际指数) show in the status
// window's strip at once with their prices, which their own server pushes,
// and so they do at the next start.
TEST_F(OtherMarketsProgramTest, OuterIndicesPutIntoTheIndexStripShowThereWithTheirPrices) {
  if (!Ready()) return;
  spawnedprogram::Program other;
  const int otherPort =
      StartOtherServer(other, "outer", {"--outer-markets", "--added-markets-only", "--compress-limit", "1000000000"});
  ASSERT_GT(otherPort, 0) << ReadFile(dir_.File("outer.out"));
  WriteListedServer("外盘模拟", 6, otherPort);
  std::string steps = "指数条设置";
  for (int i = 0; i < 3; ++i) steps += "|focus:10158|click:10066";
  steps += "|ok";
  for (int row = 0; row < 3; ++row) steps += "\n选择股票|row:1037=" + std::to_string(row) + "|ok";
  const struct {
    const char* what;
    std::vector<std::string> env;
  } runs[] = {{"picked",
               {"QUOTATION_PAGE_COMMANDS=30003", "QUOTATION_CLOSE_MODALS=1",
                "QUOTATION_DIALOG_STEPS=" + platform::GbkToUtf8(steps.c_str())}},
              {"the next start", {}}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.what);
    std::vector<std::string> env = {"QUOTATION_CHARTS=0", "QUOTATION_OTHER_CLASS_DATA=1",
                                    "QUOTATION_TICKER_SHOWING=" + platform::GbkToUtf8("日经225|")};
    env.insert(env.end(), run.env.begin(), run.env.end());
    int status = 0;
    const std::string out = Run(&status, env);
    EXPECT_EQ(0, status) << out;
    // the strip's last trace ("status ticker", after a change "status ticker now")
    const size_t last = out.rfind("Quotation: status ticker ");
    ASSERT_NE(std::string::npos, last) << out;
    std::string ticker = out.substr(last, out.find('\n', last) - last);
    const std::string head = ticker.find(" now ") != std::string::npos ? " now " : " ticker ";
    ticker = ticker.substr(ticker.find(head) + head.size());
    // name, price, change, per cent, a gap: each index with the prices pushed
    std::vector<std::string> fields;
    for (size_t from = 0, bar; (bar = ticker.find('|', from)) != std::string::npos; from = bar + 1)
      fields.push_back(ticker.substr(from, bar - from));
    ASSERT_GE(fields.size(), 14u) << out;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(platform::GbkToUtf8(i == 0 ? "道琼斯工业" : i == 1 ? "标普500" : "日经225"), fields[i * 5]) << ticker;
      EXPECT_GT(std::atof(fields[i * 5 + 1].c_str() + 1), 0.0) << ticker;
    }
  }
  other.Signal(SIGTERM);
  other.Wait(10 * kSlower);
  EXPECT_NE(std::string::npos, ReadFile(dir_.File("outer.log")).find("SUBSCRIBED 0x0A01 DJI SPX N225\n"))
      << ReadFile(dir_.File("outer.log"));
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
  EXPECT_EQ(std::string::npos, goldLog.find("CU2509")) << goldLog;
}

// The futures' table of a run whose futures server is down (its contracts
// known from the run before): the store answers its rows, and their pushes
// are subscribed nowhere, the gold server least of all (it knows none of
// them, and would take such a subscription as one of every instrument).
TEST_F(OtherMarketsProgramTest, WhileTheFuturesServerIsDownNoneOfItsRowsIsSubscribedOnGold) {
  if (!Ready()) return;
  const std::vector<std::string> table = {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=kind4201",
                                          "QUOTATION_PAGE_PANES=1",
                                          "QUOTATION_PANES_SHOWING=the market quote table's rows: CU2509"};
  {
    spawnedprogram::Program other;
    const int otherPort =
        StartOtherServer(other, "futures", {"--futures", "--added-markets-only", "--compress-limit", "1000000000"});
    ASSERT_GT(otherPort, 0) << ReadFile(dir_.File("futures.out"));
    WriteListedServer("期货模拟", 2, otherPort);
    std::vector<std::string> first = table;
    first.push_back("QUOTATION_OTHER_CLASS_DATA=1");
    int status = 0;
    const std::string out = Run(&status, first);
    ASSERT_EQ(0, status) << out;
    ASSERT_NE(std::string::npos, out.find("Quotation: the market quote table's rows: CU2509: ")) << out;
    other.Signal(SIGTERM);
    other.Wait(10 * kSlower);
  }
  // the futures' server listed, its port refusing
  testsupport::RefusingPort down;
  WriteListedServer("期货模拟", 2, down.Port());
  const size_t before = ReadFile(dir_.File("quotesrv.log")).size();
  int status = 0;
  const std::string out = Run(&status, table);
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the market quote table's rows: CU2509: ")) << out;
  // the table's renewal of the subscription (its rows shown) left on no
  // session: the gold one took only its own instruments' at the login
  EXPECT_EQ(std::string::npos, out.find("instruments of market class 2 were subscribed")) << out;
  EXPECT_EQ(std::string::npos, out.find("subscribed the pushes of 3 instruments")) << out;
  const std::string goldLog = ReadFile(dir_.File("quotesrv.log")).substr(before);
  EXPECT_NE(std::string::npos, goldLog.find("LOGIN ")) << goldLog;
  EXPECT_EQ(std::string::npos, goldLog.find("SUBSCRIBED 0x0A01 all")) << goldLog;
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

// The futures market's composite ranking board: its 今日总金额排名 lists the
// contracts by the amount their server served, a copper contract's whole
// day in 10,000 yuan with two decimals (the sum of its minutes' price x
// lots), well above what 32 bits of yuan would hold.
TEST_F(OtherMarketsProgramTest, TheFuturesRankingBoardShowsACopperContractsWholeAmount) {
  if (!Ready()) return;
  spawnedprogram::Program other;
  const int otherPort =
      StartOtherServer(other, "futures", {"--futures", "--added-markets-only", "--compress-limit", "1000000000"});
  ASSERT_GT(otherPort, 0) << ReadFile(dir_.File("futures.out"));
  WriteListedServer("期货模拟", 2, otherPort);
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_PAGE_COMMANDS=codeCU2509,27331",
                    "QUOTATION_PAGE_PANES=1", "QUOTATION_PANES_SHOWING=the ranking board took answer"});
  EXPECT_EQ(0, status) << out;
  // each contract's amount: its minutes' price x lots, from its trend
  std::vector<std::pair<int64_t, std::string>> amounts;
  for (const char* code : {"CU2509", "AL2509", "RU2509"}) {
    const std::string trend = servedanswers::Ask(otherPort, {0x0301}, 0x4201, code)[0];
    ASSERT_GE(trend.size(), 208u) << code;
    int64_t priced = 0, volume = 0;
    for (size_t at = 208; at + 8 <= trend.size(); at += 8) {
      const int32_t sofar = servedanswers::I32(trend, at + 4);
      priced += int64_t(servedanswers::I32(trend, at)) * (sofar - volume);
      volume = sofar;
    }
    amounts.emplace_back(priced, code);
  }
  other.Signal(SIGTERM);
  other.Wait(10 * kSlower);
  EXPECT_NE(std::string::npos, out.find("Quotation: the ranking board of 0x4200 shows 9 tables\n")) << out;
  const std::string shown = servedanswers::LineAfter(
      out, "Quotation: the ranking table " + platform::GbkToUtf8("今日总金额排名") + " shows ");
  ASSERT_NE("", shown) << out;
  std::sort(amounts.rbegin(), amounts.rend());
  const std::string names[] = {"CU2509", "AL2509", "RU2509"}, titles[] = {"沪铜2509", "沪铝2509", "橡胶2509"};
  size_t from = 0;
  for (const auto& [priced, code] : amounts) {
    SCOPED_TRACE(code);
    const size_t k = std::find(std::begin(names), std::end(names), code) - std::begin(names);
    // the row: name | price | amount, in 10,000 yuan with two decimals
    const size_t at = shown.find(platform::GbkToUtf8(titles[k].c_str()) + " | ", from);
    ASSERT_NE(std::string::npos, at) << shown;
    std::string amount = shown.substr(at, shown.find(';', at) - at);
    amount = amount.substr(amount.rfind(" | ") + 3);
    if (!amount.empty() && (amount[0] == '+' || amount[0] == '-' || amount[0] == ' ')) amount.erase(0, 1);
    char expected[32];
    snprintf(expected, sizeof expected, "%.2f", static_cast<double>(priced / 10000) / 100);
    EXPECT_EQ(expected, amount) << shown;
    if (code == "CU2509") EXPECT_GT(priced / 100, INT32_MAX) << "copper's yuan beyond 32 bits";
    from = at + 1;
  }
}

// A deferred gold contract's tick list in the right panel (of the start's
// chart page, AUTD), once it took its ticks: its 开平仓 tells
// each deal's kind by the volume and the open-interest change the server's
// ticks carry, and over the day they open, close and change hands: both
// sides opening, more opened, the hands changing, more closed, both sides
// closing; the first deal, of no volume known, is of no kind.
TEST_F(OtherMarketsProgramTest, AGoldContractsTickListTellsEachKindOfDeal) {
  if (!Ready()) return;
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_RIGHT_ANSWERS=1", "QUOTATION_RIGHT_ANSWERS_OF=CDrawRStockTick"});
  EXPECT_EQ(0, status) << out;
  // the day's ticks as the gold server serves them (one more of the same
  // market, its answers unpacked)
  spawnedprogram::Program gold;
  const int goldPort = StartOtherServer(gold, "gold", {"--compress-limit", "1000000000"});
  ASSERT_GT(goldPort, 0) << ReadFile(dir_.File("gold.out"));
  const std::string ticks = servedanswers::Ask(goldPort, {0x0601}, 0x6101, "AUTD")[0];
  gold.Signal(SIGTERM);
  gold.Wait(10 * kSlower);
  ASSERT_GE(ticks.size(), 20u + 24 * 2);
  const int count = servedanswers::I32(ticks, 16);
  ASSERT_EQ(20u + 24 * size_t(count), ticks.size());
  const std::string head = "Quotation: the right panel's tick list of AUTD took " + std::to_string(count) + " ticks:";
  const std::string listed = servedanswers::LineAfter(out, head);
  ASSERT_NE("", listed) << out;
  std::vector<std::string> kinds;
  std::string firstShown;  // the first deal's cell as it stands
  for (size_t from = 0; from <= listed.size();) {
    const size_t end = std::min(listed.find("; ", from), listed.size());
    std::string kind = listed.substr(from, end - from);
    kind = kind.substr(kind.rfind(" |") + 2);
    if (kinds.empty()) firstShown = kind;
    kind.erase(0, std::min(kind.find_first_not_of("+- "), kind.size()));
    kinds.push_back(kind);
    from = end + 2;
  }
  ASSERT_EQ(size_t(count), kinds.size()) << listed;
  EXPECT_EQ(platform::GbkToUtf8("－"), kinds[0]) << "the first deal";
  EXPECT_EQ(platform::GbkToUtf8(" －"), firstShown) << "the empty marker, no + or - before it";
  std::set<std::string> seen;
  for (int i = 1; i < count; ++i) {
    auto at = [&](int k, size_t field) { return servedanswers::I32(ticks, 20 + 24 * size_t(k) + field); };
    const int v = at(i, 8) - at(i - 1, 8), d = at(i, 20) - at(i - 1, 20);
    const bool bought = ticks[20 + 24 * size_t(i) + 2] != 0;
    const char* kind = v + d == 0 ? "双平"
                       : v == d   ? "双开"
                       : d == 0   ? (bought ? "空换" : "多换")
                       : d < 0    ? (bought ? "空平" : "多平")
                                  : (bought ? "多开" : "空开");
    EXPECT_EQ(platform::GbkToUtf8(kind), kinds[size_t(i)]) << "tick " << i << ": " << v << ", " << d;
    seen.insert(kinds[size_t(i)]);
  }
  auto any = [&](std::initializer_list<const char*> names) {
    for (const char* name : names)
      if (seen.count(platform::GbkToUtf8(name))) return true;
    return false;
  };
  EXPECT_TRUE(any({"双开"}));
  EXPECT_TRUE(any({"多开", "空开"}));
  EXPECT_TRUE(any({"多换", "空换"}));
  EXPECT_TRUE(any({"多平", "空平"}));
  EXPECT_TRUE(any({"双平"}));
}

// A new technical-analysis page of a futures contract (57613 once the page
// in front shows it): its K-line pane, made for the contract, has the
// futures regions: the K-line with its averages, the volume and the open
// interest (OPI) where another instrument's has MACD.
TEST_F(OtherMarketsProgramTest, ANewFuturesKLinePageShowsTheOpenInterestInItsThirdRegion) {
  if (!Ready()) return;
  spawnedprogram::Program other;
  const int otherPort =
      StartOtherServer(other, "futures", {"--futures", "--added-markets-only", "--compress-limit", "1000000000"});
  ASSERT_GT(otherPort, 0) << ReadFile(dir_.File("futures.out"));
  WriteListedServer("期货模拟", 2, otherPort);
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_PAGE_COMMANDS=codeCU2509,57613",
                    "QUOTATION_PAGE_PANES=1", "QUOTATION_PANES_SHOWING=shows CU2509 in its K-line pane"});
  other.Signal(SIGTERM);
  other.Wait(10 * kSlower);
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: after page command 57613 the page in front ")) << out;
  EXPECT_EQ(platform::GbkToUtf8("KLINE+MA+净值 | VOL | OPI"),
            servedanswers::LineAfter(out, "Quotation: the K-line pane of CU2509 shows the regions "))
      << out;
}

}  // namespace other_markets_program
