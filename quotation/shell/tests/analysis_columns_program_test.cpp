// The analysis reports' calculated columns in the running program: an
// interval report over the simulated server's gold spot contracts shows its
// price, percentage and volume columns as the market quote table shows 开盘,
// 涨幅% and 总手 (the user's colour item of 总手 too), and a column of no
// quote-table meaning as a plain decimal number; every cell of its columns
// shows whole, 成交量 and 成交额 with their units too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/winstr.h"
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

}  // namespace analysis_columns_program
