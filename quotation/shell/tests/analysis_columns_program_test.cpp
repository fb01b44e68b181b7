// The analysis reports' calculated columns in the running program: an
// interval report over the simulated server's gold spot contracts shows its
// price, percentage and volume columns as the market quote table shows 开盘,
// 涨幅% and 总手 (the user's colour item of 总手 too), and a column of no
// quote-table meaning as a plain decimal number; every cell of its columns
// shows whole, 成交量 and 成交额 with their units too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/winstr.h"
#include <afx.h>

#include "quotation/shell/tests/served_answers.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace analysis_columns_program {

using testsupport::ReadFile;
using testsupport::WriteFile;

class AnalysisColumnsProgramTest : public spawnedprogram::SimProgramTest<> {};

// The report's columns as its trace line gives them: title → (format,
// colour item, the colour its cells take, the first row's cell).
struct ShownColumn {
  unsigned long format = 0;
  int colour = 0;
  std::string cellColour, cell;
};
std::map<std::string, ShownColumn> ShownColumns(const std::string& line) {
  std::map<std::string, ShownColumn> columns;
  const std::regex one("([^;]+?) format 0x([0-9A-F]+) colour (-?[0-9]+) \\(([0-9A-F]+|none)\\) \"([^\"]*)\"(; )?");
  for (std::sregex_iterator it(line.begin(), line.end(), one), end; it != end; ++it)
    columns[(*it)[1]] = {std::stoul((*it)[2], nullptr, 16), std::stoi((*it)[3]), (*it)[4], (*it)[5]};
  return columns;
}

TEST_F(AnalysisColumnsProgramTest, TheIntervalReportsColumnsShowAsTheQuoteTablesColumnsOfTheirMeaningAndWhole) {
  const std::string setting = bin_ + "Setting/";
  // the history warning ticked away before
  ASSERT_TRUE(WriteFile(setting + "again.ini", "[强弱排序报价分析]\n33554432=0\n33554432-answer=1\n"));
  // the user gave 总手 its colour item (12 "总手;手数") on the rows: number,
  // automatic signs, the rows' colour (0x21175)
  ASSERT_TRUE(WriteFile(setting + "ColProperty.cfg", "[股票行情字段]\r\n10051=总手;117;38;135541;21;12;8\r\n"));
  int status = 0;
  // the market's day history in the store, as the data download window
  // writes it, so that the run has bars to calculate from
  const std::string download =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30036", "QUOTATION_DOWNLOAD_DEMO=1"});
  ASSERT_NE(std::string::npos, download.find(platform::GbkToUtf8("instruments: 顺利完成\n"))) << download;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1",
                                        "QUOTATION_PAGE_COMMANDS=29924", "QUOTATION_ANALYSIS_RANGE=6101"});
  EXPECT_EQ(0, status) << out;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
  const std::string ended =
      platform::GbkToUtf8("Quotation: the report \"区间分析-涨跌幅度\" over \"上海黄金\" ended with ");
  const size_t at = out.find(ended);
  ASSERT_NE(std::string::npos, at) << out;
  EXPECT_GT(atoi(out.c_str() + at + ended.size()), 0) << out.substr(at, 200);
  const std::string head = "Quotation: the report's columns: ";
  const size_t shown = out.find(head, at);
  ASSERT_NE(std::string::npos, shown) << out;
  const std::string line = out.substr(shown + head.size(), out.find('\n', shown) - shown - head.size());
  const std::map<std::string, ShownColumn> columns = ShownColumns(line);
  ASSERT_EQ(14u, columns.size()) << line;
  const auto column = [&](const char* title) {
    const auto found = columns.find(platform::GbkToUtf8(title));
    return found == columns.end() ? ShownColumn{} : found->second;
  };
  struct Case {
    const char* title;
    unsigned long format;  // as the quote table's column shows, or the default
    int colour;
    const char* cell;  // the first row's text
  } cases[] = {
      // 开盘: underlined, sorted by size; signed against the previous close
      {"开盘价", 0x820475, -1, "^[-+ ][0-9]+\\.[0-9]{2}$"},
      // 涨幅%: underlined, its sign shown
      {"涨跌(%)", 0x20C75, -1, "^[-+ ][0-9]+\\.[0-9]{2}$"},
      // 总手 as the user set it, sorted by size
      {"成交量", 0x821175, 12, "^[0-9]+\\.[0-9]{2}"},
      // no quote-table column: a decimal number
      {"相对强度(%)", 0x60175, -1, "^[-+ ][0-9]+\\.[0-9]{2}$"},
      // a date: a text
      {"结束日期", 0x10175, -1, "^[0-9]{8}$"},
  };
  for (const Case& c : cases) {
    const ShownColumn shownColumn = column(c.title);
    const std::string title = platform::GbkToUtf8(c.title);
    EXPECT_EQ(c.format, shownColumn.format) << title << ": " << line;
    EXPECT_EQ(c.colour, shownColumn.colour) << title << ": " << line;
    EXPECT_EQ(c.colour < 0, shownColumn.cellColour == "none") << title << ": " << line;
    EXPECT_TRUE(std::regex_search(shownColumn.cell, std::regex(c.cell))) << title << ": " << line;
  }
  // the amounts of a day's trade carry their units
  EXPECT_TRUE(std::regex_search(column("成交额").cell, std::regex(platform::GbkToUtf8("^[0-9.]+(万|亿)$")))) << line;
  // every column as wide as its widest cell
  const std::string widths = "Quotation: the report's widest cells and column widths: ";
  const size_t measured = out.find(widths, at);
  ASSERT_NE(std::string::npos, measured) << out;
  const std::string widthLine =
      out.substr(measured + widths.size(), out.find('\n', measured) - measured - widths.size());
  int measuredColumns = 0;
  const std::regex one("([^;]+?) ([0-9]+)/([0-9]+)(; )?");
  for (std::sregex_iterator it(widthLine.begin(), widthLine.end(), one), end; it != end; ++it, ++measuredColumns)
    EXPECT_LE(std::stoi((*it)[2]), std::stoi((*it)[3])) << (*it)[1] << ": " << widthLine;
  EXPECT_EQ(14, measuredColumns) << widthLine;
}

// The server answers unpacked, so that the test reads its day bars as they
// are.
class IntervalRowsProgramTest : public AnalysisColumnsProgramTest {
 protected:
  IntervalRowsProgramTest() { serverOptions_ = {"--compress-limit", "100000000"}; }
};

// A day bar as the server serves it: date, prices in hundredths, volume.
struct ServedDay {
  int32_t date, open, high, low, close, volume;
};
std::vector<ServedDay> ServedDays(int port, const char* code) {
  std::vector<ServedDay> days;
  const std::string answer = servedanswers::Ask(port, {0x0402}, 0x6101, code)[0];
  constexpr size_t head = 20, record = 32;
  for (size_t at = head; answer.size() >= head && at + record <= answer.size(); at += record) {
    const auto field = [&](int f) { return servedanswers::I32(answer, at + 4 * static_cast<size_t>(f)); };
    days.push_back({field(0), field(1), field(2), field(3), field(4), field(6)});
  }
  return days;
}

// A price as the report shows it, without its sign against the previous
// close; a volume with its unit.
std::string Price(int32_t hundredths) {
  char text[32];
  snprintf(text, sizeof text, "%.2f", hundredths / 100.0);
  return text;
}
std::string Volume(double lots) {
  char text[32];
  const double size = lots < 0 ? -lots : lots;
  if (size >= 1e8) snprintf(text, sizeof text, "%.2f%s", lots / 1e8, "亿");
  else if (size >= 1e4) snprintf(text, sizeof text, "%.2f%s", lots / 1e4, "万");
  else if (size >= 1000) snprintf(text, sizeof text, "%.2f%s", lots / 1000, "千");
  else snprintf(text, sizeof text, "%.2f", lots);
  return platform::GbkToUtf8(text);
}

// The interval report opened over the gold spot contracts while the chart
// page shows AUTD (whose day bars it has fetched itself) after the data
// download stored the others': every contract's row shows the figures of
// the server's bars from the first day on or after 30 days before the end
// to the end, the weekday before the trading date.
TEST_F(IntervalRowsProgramTest, EveryRowOfTheIntervalReportShowsTheFiguresOfItsContractsServedBars) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/again.ini", "[强弱排序报价分析]\n33554432=0\n33554432-answer=1\n"));
  int status = 0;
  const std::string download =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30036", "QUOTATION_DOWNLOAD_DEMO=1"});
  ASSERT_NE(std::string::npos, download.find(platform::GbkToUtf8("instruments: 顺利完成\n"))) << download;
  const std::string out =
      Run(&status, {"QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=29924", "QUOTATION_ANALYSIS_RANGE=6101"});
  EXPECT_EQ(0, status) << out;
  const std::string rows = servedanswers::LineAfter(out, "Quotation: the report's rows: ");
  ASSERT_FALSE(rows.empty()) << out;
  // code → title → cell
  std::map<std::string, std::map<std::string, std::string>> shown;
  size_t from = 0;
  for (size_t end = 0; from <= rows.size(); from = end + 2) {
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
  const auto u = [](const char* gbk) { return platform::GbkToUtf8(gbk); };
  const auto unsigned_ = [](const std::string& cell) {
    return !cell.empty() && strchr("+- ", cell[0]) ? cell.substr(1) : cell;
  };
  const char* contracts[] = {"AU9999", "AU9995", "AU100", "AU50", "AG9999", "PT9995", "AUTD", "AGTD"};
  EXPECT_EQ(std::size(contracts), shown.size()) << rows;
  for (const char* code : contracts) {
    SCOPED_TRACE(code);
    const std::vector<ServedDay> days = ServedDays(port_, code);
    ASSERT_GE(days.size(), 30u);
    const auto cells = shown.find(code);
    ASSERT_NE(shown.end(), cells) << rows;
    const auto cell = [&](const char* title) {
      const auto found = cells->second.find(u(title));
      return found == cells->second.end() ? std::string() : found->second;
    };
    // the interval: up to the last served day, from 30 days before it
    const int32_t last = days.back().date;
    EXPECT_EQ(std::to_string(last), cell("结束日期")) << rows;
    const CTime endDay(last / 10000, last / 100 % 100, last % 100, 0, 0, 0);
    const CTime before = endDay - CTimeSpan(30, 0, 0, 0);
    const int32_t begin = before.GetYear() * 10000 + before.GetMonth() * 100 + before.GetDay();
    std::vector<ServedDay> interval;
    for (const ServedDay& day : days)
      if (day.date >= begin && day.date <= last) interval.push_back(day);
    ASSERT_FALSE(interval.empty());
    EXPECT_EQ(std::to_string(interval.front().date), cell("开始日期")) << rows;
    int32_t high = interval.front().high, low = interval.front().low;
    double volume = 0;
    for (const ServedDay& day : interval) {
      high = std::max(high, day.high);
      low = std::min(low, day.low);
      volume += day.volume;
    }
    EXPECT_EQ(Price(interval.front().open), unsigned_(cell("开盘价"))) << rows;
    EXPECT_EQ(Price(interval.back().close), unsigned_(cell("收盘价"))) << rows;
    EXPECT_EQ(Price(high), unsigned_(cell("最高价"))) << rows;
    EXPECT_EQ(Price(low), unsigned_(cell("最低价"))) << rows;
    EXPECT_EQ(Volume(volume), cell("成交量")) << rows;
  }
}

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

class IntervalShareRowsProgramTest : public AnalysisColumnsProgramTest {
 protected:
  IntervalShareRowsProgramTest() { serverOptions_ = {"--stocks", "--login-files", "--compress-limit", "100000000"}; }
};

// A shown number with its unit ("+1.88千") as a number; NaN for none.
double ShownNumber(const std::string& cell) {
  if (cell.empty()) return NAN;
  char* end = nullptr;
  const double value = strtod(cell.c_str(), &end);
  const std::string unit = end;
  if (unit == platform::GbkToUtf8("亿")) return value * 1e8;
  if (unit == platform::GbkToUtf8("万")) return value * 1e4;
  if (unit == platform::GbkToUtf8("千")) return value * 1e3;
  return unit.empty() ? value : NAN;
}

// The shares' tradable shares (finance column 11157, in 10,000) as the
// server pushes its finance figures (0x0801), by code.
std::map<std::string, double> ServedTradableShares(int port) {
  std::map<std::string, double> shares;
  const std::string answer = servedanswers::Ask(port, {0x0801}, 0x1101, "")[0];
  constexpr size_t head = 20, record = 168, values = 12, column11157 = 2 + 6;
  const int count = answer.size() >= head ? (static_cast<unsigned char>(answer[16]) | answer[17] << 8) : 0;
  for (int i = 0; i < count && head + (i + 1) * record <= answer.size(); ++i) {
    const size_t at = head + i * record;
    float value = 0;
    memcpy(&value, answer.data() + at + values + 4 * column11157, sizeof value);
    shares[std::string(answer.data() + at + 2, 6).c_str()] = value;
  }
  return shares;
}

// 换手(%) and 市场比例(%) of the interval report are the interval's volume
// over the instrument's tradable capital (its tradable shares x 100): each
// share of the server's finance table shows its own, a gold contract, of
// no capital, shows neither. (The run's threads had no finance record, and
// one loaded stayed for the instruments after it.)
TEST_F(IntervalShareRowsProgramTest, TheTurnoverAndMarketShareShowWhereTheInstrumentHasACapital) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/again.ini", "[强弱排序报价分析]\n33554432=0\n33554432-answer=1\n"));
  int status = 0;
  const std::string download = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30036",
                                             "QUOTATION_DOWNLOAD_DEMO=1", "QUOTATION_DOWNLOAD_MARKETS=1100,6100"});
  ASSERT_NE(std::string::npos, download.find(platform::GbkToUtf8("instruments: 顺利完成\n"))) << download;
  const std::map<std::string, double> tradable = ServedTradableShares(port_);
  ASSERT_GE(tradable.size(), 2u);
  const std::string turnover = platform::GbkToUtf8("换手(%)"), share = platform::GbkToUtf8("市场比例(%)"),
                    volume = platform::GbkToUtf8("成交量");
  for (const char* range : {"1101", "6101"}) {
    SCOPED_TRACE(range);
    const std::string out =
        Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=29924",
                      std::string("QUOTATION_ANALYSIS_RANGE=") + range});
    EXPECT_EQ(0, status) << out;
    const std::string rows = servedanswers::LineAfter(out, "Quotation: the report's rows: ");
    const auto shown = ShownRows(rows);
    ASSERT_GE(shown.size(), 2u) << rows;
    for (const auto& [code, cells] : shown) {
      SCOPED_TRACE(code);
      const auto cell = [&cells = cells](const std::string& title) {
        const auto found = cells.find(title);
        return found == cells.end() ? std::string() : found->second;
      };
      const auto capital = tradable.find(code);
      if (capital == tradable.end()) {
        EXPECT_EQ("", cell(turnover)) << rows;
        EXPECT_EQ("", cell(share)) << rows;
        continue;
      }
      // the interval's volume as the row shows it, over the capital
      const double lots = ShownNumber(cell(volume));
      ASSERT_FALSE(std::isnan(lots)) << rows;
      const double expected = lots * 100 / (capital->second * 100);
      for (const std::string& title : {turnover, share}) {
        const double got = ShownNumber(cell(title).substr(cell(title).find_first_not_of("+-")));
        // both shown to two decimals of their unit, the volume too
        EXPECT_NEAR(expected, got, expected * 0.01) << title << ": " << rows;
      }
    }
  }
}

}  // namespace analysis_columns_program
