// The reports and analyses of the running program over the futures and the
// outer markets, each class served by a simulated quote server of its own
// beside the gold one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <afx.h>

#include "platform/paths.h"
#include "platform/winbase.h"
#include "platform/winstr.h"
#include "../../../tradeapi/tests/support.h"
#include "quotation/chart/tests/formula_files.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/shell/tests/served_answers.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace other_markets_reports {

using spawnedprogram::kSlower;
using testsupport::ReadFile;
using testsupport::WriteFile;

std::string u(const char* gbk) { return platform::GbkToUtf8(gbk); }

// A class of markets served by a server of its own, and an instrument of it.
struct ClassCase;

class OtherMarketsReportsTest : public spawnedprogram::SimProgramTest<> {
 protected:
  OtherMarketsReportsTest() { serverOptions_ = {"--log", dir_.File("quotesrv.log")}; }
  void SetUp() override {
    SimProgramTest::SetUp();
    if (!Ready()) return;
    // the history warning ticked away before
    ASSERT_TRUE(WriteFile(bin_ + "Setting/again.ini", "[强弱排序报价分析]\n33554432=0\n33554432-answer=1\n"));
  }
  // The server of `marketClass` (2 futures, 6 outer markets) started with
  // `option` and listed as the current one of its class; its port.
  int StartClassServer(const char* option, const char* name, int marketClass) {
    std::vector<std::string> argv = {testsupport::ProgramFolder() + "quotesrv",
                                     "--port",
                                     "0",
                                     "--port-file",
                                     dir_.File("other.port"),
                                     "--log",
                                     dir_.File("other.log"),
                                     option,
                                     "--added-markets-only",
                                     "--compress-limit",
                                     "1000000000"};
    unlink(dir_.File("other.port").c_str());
    if (!other_.Start(argv, {}, dir_.File("other.out"))) return 0;
    const int port = testsupport::PortOfPortFile(dir_.File("other.port"), 10000);
    if (port <= 0) return 0;
    const std::string file = bin_ + "Setting/Communication.ini";
    siteconfig::ConnectInfo entry{};
    strncpy(entry.name, name, sizeof entry.name - 1);
    strcpy(entry.address, "127.0.0.1");
    entry.port = static_cast<uint16_t>(port);
    if (!siteconfig::WriteServerEntry(entry, file.c_str())) return 0;
    if (!siteconfig::SetCurrentServer(name, marketClass, file.c_str())) return 0;
    return port;
  }
  // The download window with the market of `type` ticked; its output.
  std::string Download(const char* type, int* status) {
    return Run(status, {"QUOTATION_CHARTS=0", "QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_PAGE_COMMANDS=30036",
                        "QUOTATION_DOWNLOAD_DEMO=1", std::string("QUOTATION_DOWNLOAD_MARKETS=") + type});
  }
  // The interval report over the kind of `c` after a K-line page of its
  // instrument (see the tests).
  void WalkIntervalReport(const ClassCase& c);
  // The multi-day trend of the instrument of `c` (see the tests).
  void WalkMultiDayTrend(const ClassCase* c);
  // The phase sort on the page of the instrument of `c`, its kind named
  // `kindName` (GBK).
  void WalkPhaseSort(const ClassCase& c, const char* kindName);
  spawnedprogram::Program other_;
};

// The rows of the report's trace line: code → title → cell.
std::map<std::string, std::map<std::string, std::string>> ShownRows(const std::string& rows) {
  std::map<std::string, std::map<std::string, std::string>> shown;
  for (size_t from = 0, end = 0; from <= rows.size(); from = end + 2) {
    end = rows.find("; ", from);
    if (end == std::string::npos) end = rows.size();
    const std::string row = rows.substr(from, end - from);
    const size_t blank = row.find(' ');
    std::map<std::string, std::string>& cells = shown[row.substr(0, blank)];
    for (size_t at = blank; at != std::string::npos && at < row.size();) {
      const size_t next = row.find(' ', at + 1);
      const std::string cell = row.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
      const size_t is = cell.find('=');
      if (is != std::string::npos) cells[cell.substr(0, is)] = cell.substr(is + 1);
      at = next;
    }
  }
  return shown;
}

struct ServedDay {
  int32_t date, open, high, low, close, amount, volume;
};
// The day bars the server on `port` serves of `code`.
std::vector<ServedDay> ServedDays(int port, uint16_t type, const char* code) {
  std::vector<ServedDay> days;
  const std::string answer = servedanswers::Ask(port, {0x0402}, type, code)[0];
  constexpr size_t head = 20, record = 32;
  for (size_t at = head; answer.size() >= head && at + record <= answer.size(); at += record) {
    const auto field = [&](int f) { return servedanswers::I32(answer, at + 4 * static_cast<size_t>(f)); };
    days.push_back({field(0), field(1), field(2), field(3), field(4), field(5), field(6)});
  }
  return days;
}

// A number as the report shows it: two decimals of its unit, no sign; the
// prices cut toward zero, the others rounded.
std::string Shown(double value, bool cut = false) {
  const double size = std::fabs(value);
  const char* unit = size >= 1e8 ? "亿" : size >= 1e4 ? "万" : size >= 1000 ? "千" : "";
  double scaled = value / (size >= 1e8 ? 1e8 : size >= 1e4 ? 1e4 : size >= 1000 ? 1000 : 1);
  if (cut) scaled = std::trunc(scaled * 100 + 1e-6) / 100;
  char text[32];
  snprintf(text, sizeof text, "%.2f%s", scaled, unit);
  return u(text);
}
std::string Unsigned(const std::string& cell) {
  return !cell.empty() && strchr("+- ", cell[0]) ? cell.substr(1) : cell;
}

// A class's server option, its site entry and class, its kind, the
// instrument walked, the kind's instruments in code order, and whether
// its bars carry an amount.
struct ClassCase {
  const char* option;
  const char* site;
  int marketClass;
  uint16_t type;
  const char* code;
  std::vector<std::string> listed;
  bool amount;
};
const ClassCase kFutures = {"--futures", "期货模拟", 2, 0x4201, "CU2509", {"AL2509", "CU2509", "RU2509"}, false};
const ClassCase kOuter = {"--outer-markets", "外盘模拟", 6, 0x5101, "DJI", {"DJI", "N225", "SPX"}, true};

// The interval report (区间分析-涨跌幅度) over the futures and over the
// outer markets once a K-line page fetched one instrument's day bars from
// its class's server: the report lists the kind's instruments, and that
// one's row shows the figures of the served bars of the interval (the 30
// days up to its last); a futures contract's bars hold its open interest
// where an index's hold its amount, so its 成交额 stays empty (it once
// showed the sum of the open interest as the amount).
void OtherMarketsReportsTest::WalkIntervalReport(const ClassCase& c) {
  {
    const int port = StartClassServer(c.option, c.site, c.marketClass);
    ASSERT_GT(port, 0) << ReadFile(dir_.File("other.out"));
    int status = 0;
    const std::string kline =
        Run(&status,
            {"QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_PAGE_COMMANDS=code" + std::string(c.code) + ",57613",
             "QUOTATION_PAGE_PANES=1", "QUOTATION_PANES_SHOWING=shows " + std::string(c.code) + " in its K-line pane"});
    ASSERT_EQ(0, status) << kline;
    char range[16];
    snprintf(range, sizeof range, "%04X", c.type);
    const std::string out =
        Run(&status, {"QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=29924",
                      std::string("QUOTATION_ANALYSIS_RANGE=") + range});
    EXPECT_EQ(0, status) << out;
    const std::vector<ServedDay> days = ServedDays(port, c.type, c.code);
    other_.Signal(SIGTERM);
    other_.Wait(10 * kSlower);
    const auto shown = ShownRows(servedanswers::LineAfter(out, "Quotation: the report's rows: "));
    std::vector<std::string> listed;
    for (const auto& row : shown) listed.push_back(row.first);
    EXPECT_EQ(c.listed, listed) << out;
    const auto row = shown.find(c.code);
    ASSERT_NE(shown.end(), row) << out;
    const auto cell = [&](const char* title) {
      const auto found = row->second.find(u(title));
      return found == row->second.end() ? std::string("none") : found->second;
    };
    ASSERT_GE(days.size(), 30u);
    const int32_t last = days.back().date;
    const CTime before = CTime(last / 10000, last / 100 % 100, last % 100, 0, 0, 0) - CTimeSpan(30, 0, 0, 0);
    const int32_t begin = before.GetYear() * 10000 + before.GetMonth() * 100 + before.GetDay();
    std::vector<ServedDay> interval;
    for (const ServedDay& day : days)
      if (day.date >= begin) interval.push_back(day);
    int32_t high = interval.front().high, low = interval.front().low;
    double volume = 0, amount = 0;
    for (const ServedDay& day : interval) {
      high = std::max(high, day.high);
      low = std::min(low, day.low);
      volume += day.volume;
      amount += day.amount;
    }
    const struct {
      const char* title;
      std::string shown;
    } cells[] = {{"开始日期", std::to_string(interval.front().date)},
                 {"结束日期", std::to_string(last)},
                 {"开盘价", Shown(interval.front().open / 100.0, true)},
                 {"收盘价", Shown(interval.back().close / 100.0, true)},
                 {"最高价", Shown(high / 100.0, true)},
                 {"最低价", Shown(low / 100.0, true)},
                 {"成交量", Shown(volume)},
                 // the amount in thousands as the bars carry it
                 {"成交额", c.amount ? Shown(amount * 1000) : ""}};
    for (const auto& shownCell : cells)
      EXPECT_EQ(shownCell.shown, Unsigned(cell(shownCell.title))) << shownCell.title << ": " << out;
    // the bars came from the class's own server
    EXPECT_NE(std::string::npos, ReadFile(dir_.File("other.log")).find("REQ 0x0402 "))
        << ReadFile(dir_.File("other.log"));
    EXPECT_EQ(std::string::npos, ReadFile(dir_.File("quotesrv.log")).find(c.code))
        << ReadFile(dir_.File("quotesrv.log"));
  }
}

TEST_F(OtherMarketsReportsTest, TheIntervalReportOverTheFuturesShowsTheServedBarsFiguresButNoAmount) {
  if (Ready()) WalkIntervalReport(kFutures);
}
TEST_F(OtherMarketsReportsTest, TheIntervalReportOverTheOuterMarketsShowsTheServedBarsFigures) {
  if (Ready()) WalkIntervalReport(kOuter);
}

// The indicator ranking (指标排序) and the condition selection over the
// futures once a K-line page fetched a contract's day bars from the futures
// server: the ranking lists the kind's contracts, that one with the value
// of its indicator MA(C,5) on its last served day; the selection of
// MA(C,5) against MA(C,10), in the sense that holds on that day, picks
// exactly that contract.
TEST_F(OtherMarketsReportsTest, TheIndicatorRankingAndTheSelectionOverTheFuturesReadTheServedBars) {
  if (!Ready()) return;
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  const ClassCase& c = kFutures;
  const int port = StartClassServer(c.option, c.site, c.marketClass);
  ASSERT_GT(port, 0) << ReadFile(dir_.File("other.out"));
  int status = 0;
  const std::string kline =
      Run(&status, {"QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_PAGE_COMMANDS=codeCU2509,57613",
                    "QUOTATION_PAGE_PANES=1", "QUOTATION_PANES_SHOWING=shows CU2509 in its K-line pane"});
  ASSERT_EQ(0, status) << kline;
  const std::vector<ServedDay> days = ServedDays(port, c.type, c.code);
  ASSERT_GE(days.size(), 10u);
  const auto mean = [&](size_t n) {
    double sum = 0;
    for (size_t i = days.size() - n; i < days.size(); ++i) sum += days[i].close / 100.0;
    return sum / n;
  };
  const bool above = mean(5) > mean(10);
  ASSERT_NE(mean(5), mean(10));
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"MYSORT", "X:MA(C,5);"}}, true)));
  ASSERT_TRUE(
      WriteFile(platform::NativePath((bin_ + "Setting/条件选股.exp").c_str()),
                KindTreeImage({{"XGMA", above ? "MA(C,5)>MA(C,10);" : "MA(C,5)<MA(C,10);"}}, true, 2, "条件选股")));
  ASSERT_TRUE(WritePrivateProfileStringA("选股-时间-股票范围-选项", "股票范围", "16897,上期商品;",
                                         (bin_ + "Setting/Formulary.INI").c_str()));
  const std::string out =
      Run(&status, {"QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1",
                    "QUOTATION_PAGE_COMMANDS=29881", "QUOTATION_REPORT_RUNS=1", "QUOTATION_ANALYSIS_RANGE=4201",
                    "QUOTATION_DIALOG_STEPS=" + u("请选择技术指标|row:1001=1|ok")});
  EXPECT_EQ(0, status) << out;
  const auto shown = ShownRows(servedanswers::LineAfter(out, "Quotation: the report's rows: "));
  std::vector<std::string> listed;
  for (const auto& row : shown) listed.push_back(row.first);
  EXPECT_EQ(c.listed, listed) << out;
  for (const auto& [code, cells] : shown) {
    SCOPED_TRACE(code);
    const auto value = cells.find("MYSORT.X");
    ASSERT_NE(cells.end(), value) << out;
    // the contracts without stored bars have no value
    EXPECT_EQ(code == c.code ? Shown(mean(5), true) : "", Unsigned(value->second)) << out;
  }
  const std::string selection = Run(&status, {"QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_SELECTION=XGMA"});
  EXPECT_EQ(0, status) << selection;
  EXPECT_NE(std::string::npos,
            selection.find(u("Quotation: the selection ran, the block 条件选股 holds 1 instruments\n")))
      << selection;
  const std::string block = ReadFile(platform::NativePath((bin_ + "Block/条件选股.blk").c_str()));
  std::vector<std::string> picked;
  for (size_t at = 4; at + 8 <= block.size(); at += 8)
    picked.emplace_back(std::string(block.data() + at + 2, 6).c_str());
  EXPECT_EQ(std::vector<std::string>{c.code}, picked) << selection;
  // nothing of it asked of the gold server
  EXPECT_EQ(std::string::npos, ReadFile(dir_.File("quotesrv.log")).find(c.code));
}

// The multi-day trend (最近4日 on the trend page) of a futures contract and
// of an outer index: its server's days before today, each ending at the
// close of that day's served bar and standing on the close of the day
// before, today on the last one's; the days asked of the class's server.
void OtherMarketsReportsTest::WalkMultiDayTrend(const ClassCase* c) {
  {
    const int port = StartClassServer(c->option, c->site, c->marketClass);
    ASSERT_GT(port, 0) << ReadFile(dir_.File("other.out"));
    unlink(dir_.File("quotesrv.log").c_str());
    int status = 0;
    const std::string code = c->code;
    const std::string out =
        Run(&status, {"QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_CLOSE_MODALS=1",
                      "QUOTATION_PAGE_COMMANDS=57613,code" + code + ",refreshed,29950", "QUOTATION_PAGE_PANES=1",
                      "QUOTATION_PANES_SHOWING=shows " + code + " in its trend pane, 3 days"});
    EXPECT_EQ(0, status) << out;
    const std::vector<ServedDay> days = ServedDays(port, c->type, c->code);
    other_.Signal(SIGTERM);
    other_.Wait(10 * kSlower);
    ASSERT_GE(days.size(), 4u);
    std::string expected;
    for (size_t i = days.size() - 3; i < days.size(); ++i)
      expected += std::to_string(days[i - 1].close) + " " + std::to_string(days[i].close) + ", ";
    const std::string shown =
        servedanswers::LineAfter(out, "Quotation: the multi-day trend's days (previous close, first and last price): ");
    ASSERT_NE("", shown) << out;
    // each day: its previous close, its first price, its last price
    const std::string before = shown.substr(0, shown.find("; today ")) + ", ";
    std::string got;
    for (size_t from = 0, end = 0; (end = before.find(", ", from)) != std::string::npos; from = end + 2) {
      const std::string day = before.substr(from, end - from);
      got += day.substr(0, day.find(' ')) + day.substr(day.rfind(' ')) + ", ";
      EXPECT_EQ(2, std::count(day.begin(), day.end(), ' ')) << shown;
    }
    EXPECT_EQ(expected, got) << shown;
    EXPECT_NE(std::string::npos, shown.find("; today " + std::to_string(days.back().close) + " ")) << shown;
    EXPECT_NE(std::string::npos, ReadFile(dir_.File("other.log")).find("REQ 0x0304 "))
        << ReadFile(dir_.File("other.log"));
    EXPECT_EQ(std::string::npos, ReadFile(dir_.File("quotesrv.log")).find("REQ 0x0304 "))
        << ReadFile(dir_.File("quotesrv.log"));
  }
}

TEST_F(OtherMarketsReportsTest, TheMultiDayTrendOfAFuturesContractShowsTheServedDaysOfTheFuturesServer) {
  if (Ready()) WalkMultiDayTrend(&kFutures);
}
TEST_F(OtherMarketsReportsTest, TheMultiDayTrendOfAnOuterIndexShowsTheServedDaysOfItsServer) {
  if (Ready()) WalkMultiDayTrend(&kOuter);
}

// "阶段排序" taken at once with OK on the page of a futures contract or an
// outer index whose K-line fetched its bars: the range is the instrument's
// kind, named as its server names it, and the row of the instrument shows
// its served bars from 30 days before today to its last.
void OtherMarketsReportsTest::WalkPhaseSort(const ClassCase& c, const char* kindName) {
  const int port = StartClassServer(c.option, c.site, c.marketClass);
  ASSERT_GT(port, 0) << ReadFile(dir_.File("other.out"));
  int status = 0;
  const std::string code = c.code;
  const std::string kline =
      Run(&status, {"QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_PAGE_COMMANDS=code" + code + ",57613",
                    "QUOTATION_PAGE_PANES=1", "QUOTATION_PANES_SHOWING=shows " + code + " in its K-line pane"});
  ASSERT_EQ(0, status) << kline;
  const std::string out =
      Run(&status, {"QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_CLOSE_MODALS=1",
                    "QUOTATION_PAGE_COMMANDS=code" + code + ",29906", "QUOTATION_DIALOG_STEPS=" + u("阶段排序|ok")});
  EXPECT_EQ(0, status) << out;
  const std::vector<ServedDay> days = ServedDays(port, c.type, c.code);
  ASSERT_FALSE(days.empty());
  const time_t now = time(nullptr);
  const CTime before = CTime(now) - CTimeSpan(30, 0, 0, 0);
  const int32_t begin = before.GetYear() * 10000 + before.GetMonth() * 100 + before.GetDay();
  const ServedDay* first = nullptr;
  for (const ServedDay& day : days)
    if (!first && day.date >= begin) first = &day;
  ASSERT_NE(nullptr, first);
  const std::string head = u(("Quotation: the report \"区间分析-涨跌幅度\" over \"" + std::string(kindName) +
                              "\" ended with " + std::to_string(c.listed.size()) + " rows: ")
                                 .c_str());
  EXPECT_NE(std::string::npos, out.find(head)) << out;
  const auto shown = ShownRows(servedanswers::LineAfter(out, "Quotation: the report's rows: "));
  const auto row = shown.find(c.code);
  ASSERT_NE(shown.end(), row) << out;
  const auto cell = [&](const char* title) {
    const auto found = row->second.find(u(title));
    return found == row->second.end() ? std::string("none") : found->second;
  };
  EXPECT_EQ(std::to_string(first->date), cell("开始日期")) << out;
  EXPECT_EQ(std::to_string(days.back().date), cell("结束日期")) << out;
  EXPECT_EQ(Shown(first->open / 100.0, true), Unsigned(cell("开盘价"))) << out;
  EXPECT_EQ(Shown(days.back().close / 100.0, true), Unsigned(cell("收盘价"))) << out;
}

TEST_F(OtherMarketsReportsTest, ThePhaseSortOnAFuturesContractsPageRanksTheFutures) {
  if (Ready()) WalkPhaseSort(kFutures, "上期商品");
}
TEST_F(OtherMarketsReportsTest, ThePhaseSortOnAnOuterIndexsPageRanksTheWorldIndices) {
  if (Ready()) WalkPhaseSort(kOuter, "国际指数");
}

// 板块分析 over blocks of futures contracts after a K-line page fetched one
// contract's bars from the futures server: 开始分析 computes each block's
// projects over its contracts' stored days, the close the contract's last
// served one; a contract without days adds nothing to the sums and still
// counts in the block's mean.
TEST_F(OtherMarketsReportsTest, TheBlockAnalysisOfFuturesBlocksComputesOverTheServedDays) {
  if (!Ready()) return;
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  const int port = StartClassServer(kFutures.option, kFutures.site, kFutures.marketClass);
  ASSERT_GT(port, 0);
  int status = 0;
  const std::string kline =
      Run(&status, {"QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_PAGE_COMMANDS=codeCU2509,57613",
                    "QUOTATION_PAGE_PANES=1", "QUOTATION_PANES_SHOWING=shows CU2509 in its K-line pane"});
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"ONE", "X:C-C+1;"}, {"LASTC", "X:C;"}}, true)));
  ASSERT_TRUE(WriteFile(bin_ + "Setting/blockanalyse.def",
                        u("[个数]\n;ONE\n1-0\n[合计]\n;ONE\n0-2\n[均价]\n;LASTC\n1-0\n[总价]\n;LASTC\n1-2\n")));
  mkdir((bin_ + "Block").c_str(), 0755);
  ASSERT_TRUE(WriteFile(bin_ + "Block/UsrDefblock.def", u("[自定义板块]\n期货=-\n铜=-\n")));
  const std::string magic("\x78\x03\x00\x00", 4);
  auto futures = [](const char* code) {
    return std::string("\x01\x42", 2) + std::string(code).append(6, '\0').substr(0, 6);
  };
  ASSERT_TRUE(WriteFile(bin_ + u("Block/期货.blk"), magic + futures("CU2509") + futures("AL2509")));
  ASSERT_TRUE(WriteFile(bin_ + u("Block/铜.blk"), magic + futures("CU2509")));
  const std::string out =
      Run(&status, {"QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1",
                    "QUOTATION_PAGE_COMMANDS=29808",
                    "QUOTATION_DIALOG_STEPS=" + u("板块分析 |rows:1104|click:7036|wait:7036|rows:1104|click:7057")});
  EXPECT_EQ(0, status) << out;
  const std::vector<ServedDay> days = ServedDays(port, 0x4201, "CU2509");
  ASSERT_FALSE(days.empty());
  char close[32], half[32];
  snprintf(close, sizeof close, "%.2f", days.back().close / 100.0);
  snprintf(half, sizeof half, "%.2f", days.back().close / 200.0);
  // 板块名 | 股票数 | 个数 (mean of 1) | 合计 | 均价 | 总价, once computed
  const std::vector<std::string> expected = {"0 of 1104: " + u("自选板块") + " | 0 | 0.00 | 0 | 0.00 | 0.00",
                                             "1 of 1104: " + u("期货") + " | 2 | 0.50 | 1 | " + half + " | " + close,
                                             "2 of 1104: " + u("铜") + " | 1 | 1.00 | 1 | " + close + " | " + close};
  std::vector<std::string> rows;
  const std::string head = u("Quotation: [板块分析 ] row ");
  for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1))
    rows.push_back(out.substr(at + head.size(), out.find('\n', at) - at - head.size()));
  ASSERT_EQ(6u, rows.size()) << out;
  EXPECT_EQ(expected, std::vector<std::string>(rows.begin() + 3, rows.end())) << out;
}

// 多品种组合 (29867) on an outer index's trend page: a cell for each of the
// outer markets' indices, each titled with the last price their server
// serves, and the pushes of every cell's index subscribed on that server
// (they once named only the page's own index, so the other cells' charts
// stood still).
TEST_F(OtherMarketsReportsTest, TheMultiInstrumentPageOfAnOuterIndexSubscribesEveryCellsIndex) {
  if (!Ready()) return;
  const int port = StartClassServer(kOuter.option, kOuter.site, kOuter.marketClass);
  ASSERT_GT(port, 0) << ReadFile(dir_.File("other.out"));
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_OTHER_CLASS_DATA=1", "QUOTATION_PAGE_COMMANDS=57613,codeDJI,refreshed,key116,29867",
                    "QUOTATION_PAGE_PANES=3", "QUOTATION_PANES_SHOWING=took answer 0x0301"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the multi-chart page (mode 512) shows 4 cells: DJI SPX N225 \n"))
      << out;
  for (const char* code : {"DJI", "SPX", "N225"}) {
    SCOPED_TRACE(code);
    const std::string trend = servedanswers::Ask(port, {0x0301}, 0x5101, code)[0];
    ASSERT_GE(trend.size(), 208u);
    const std::string title = servedanswers::LineAfter(
        out, "Quotation: the multi-chart cell of " + std::string(code) + " shows the compact title ");
    char price[48];
    snprintf(price, sizeof price, "%s%.2f ", u("价:").c_str(), servedanswers::I32(trend, 44 + 12) / 100.0);
    EXPECT_NE(std::string::npos, title.find(price)) << price << ": " << title;
  }
  other_.Signal(SIGTERM);
  other_.Wait(10 * kSlower);
  const std::string log = ReadFile(dir_.File("other.log"));
  const size_t last = log.rfind("SUBSCRIBED 0x0A01 ");
  ASSERT_NE(std::string::npos, last) << log;
  EXPECT_EQ("SUBSCRIBED 0x0A01 DJI SPX N225", log.substr(last, log.find('\n', last) - last)) << log;
}

}  // namespace other_markets_reports
