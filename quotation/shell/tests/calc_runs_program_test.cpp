// The calculation runs in the running program against the simulated quote
// server, their results checked against values computed here from the day
// bars the data download stored: the condition selection picks exactly the
// instruments on which its condition holds on the last day.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/winbase.h"
#include "platform/winstr.h"
#include "quotation/chart/tests/formula_files.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace calc_runs_program {

using testsupport::ReadFile;
using testsupport::WriteFile;

struct Day {
  int32_t date;
  double close;
};

class CalcRunsProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  static std::string u(const char* gbk) { return platform::GbkToUtf8(gbk); }
  // The gold market's day history in the store, as the data download
  // window writes it; the codes it wrote with their days, oldest first.
  void Download() {
    int status = 0;
    const std::string out =
        Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30036", "QUOTATION_DOWNLOAD_DEMO=1"});
    ASSERT_NE(std::string::npos, out.find(u("instruments: 顺利完成\n"))) << out;
    const std::string folder = platform::NativePath((bin_ + "data/黄金-上海现货/day/").c_str());
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string bytes = ReadFile(entry.path().string());
      std::vector<Day> days;
      for (size_t at = 0; at + 40 <= bytes.size(); at += 40) {
        int32_t date = 0, close = 0;
        memcpy(&date, bytes.data() + at, 4);
        memcpy(&close, bytes.data() + at + 16, 4);
        days.push_back({date, close / 100.0});
      }
      days_[entry.path().stem().string()] = days;
    }
    ASSERT_GE(days_.size(), 2u);
  }
  // The mean of the last `n` closes up to day `end` (inclusive).
  static double Mean(const std::vector<Day>& days, size_t end, size_t n) {
    double sum = 0;
    for (size_t i = end + 1 - n; i <= end; ++i) sum += days[i].close;
    return sum / n;
  }
  // The codes a block file holds.
  std::set<std::string> BlockCodes(const char* name) const {
    const std::string block = ReadFile(platform::NativePath((bin_ + "Block/" + name + ".blk").c_str()));
    std::set<std::string> codes;
    for (size_t at = 4; at + 8 <= block.size(); at += 8) codes.insert(std::string(block.data() + at + 2, 6).c_str());
    return codes;
  }
  std::map<std::string, std::vector<Day>> days_;
};

// A selection condition MA(C,5)>MA(C,10) over the gold kind selects exactly
// the contracts on whose last stored day the five-day mean of the closes
// stands above the ten-day one.
TEST_F(CalcRunsProgramTest, TheConditionSelectionPicksTheInstrumentsWhereTheConditionHoldsOnTheLastDay) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  Download();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/条件选股.exp").c_str()),
                        KindTreeImage({{"XGMA", "MA(C,5)>MA(C,10);"}}, true, 2, "条件选股")));
  ASSERT_TRUE(WritePrivateProfileStringA("选股-时间-股票范围-选项", "股票范围", "24833,上海黄金;",
                                         (bin_ + "Setting/Formulary.INI").c_str()));
  std::set<std::string> expected;
  for (const auto& [code, days] : days_) {
    ASSERT_GE(days.size(), 10u) << code;
    const size_t last = days.size() - 1;
    if (Mean(days, last, 5) > Mean(days, last, 10)) expected.insert(code);
  }
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_SELECTION=XGMA"});
  EXPECT_EQ(0, status) << out;
  ASSERT_NE(std::string::npos, out.find("Quotation: the selection executes\n")) << out;
  std::string list;
  for (const std::string& code : expected) list += code + " ";
  std::string got;
  for (const std::string& code : BlockCodes("条件选股")) got += code + " ";
  EXPECT_EQ(list, got) << out;
}

// 指标排序 over the gold kind with an indicator picked in the formula
// library's picker ranks the contracts by the indicator's value on their
// last stored day, shown in the indicator's column; the pick itself, the
// library's formula, once brought the program down.
TEST_F(CalcRunsProgramTest, TheIndicatorRankingRanksTheContractsByTheIndicatorsLastValue) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  Download();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"MYSORT", "X:MA(C,5);"}}, true)));
  std::vector<std::pair<double, std::string>> ranked;
  for (const auto& [code, days] : days_) {
    ASSERT_GE(days.size(), 5u) << code;
    ranked.push_back({Mean(days, days.size() - 1, 5), code});
  }
  std::sort(ranked.rbegin(), ranked.rend());
  std::string expected;
  for (const auto& [value, code] : ranked) {
    // the column shows the value cut to two decimals
    char cell[64];
    snprintf(cell, sizeof cell, "%s%s=%+.2f", expected.empty() ? "" : " ", code.c_str(),
             std::trunc(value * 100 + 1e-6) / 100);
    expected += cell;
  }
  int status = 0;
  // the tree's first formula (row 1, under its root) picked with OK
  const std::string out =
      Run(&status,
          {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=29881", "QUOTATION_REPORT_RUNS=1",
           "QUOTATION_ANALYSIS_RANGE=6101", "QUOTATION_DIALOG_STEPS=" + u("请选择技术指标|row:1001=1|ok")});
  EXPECT_EQ(0, status) << out;
  const std::string head = u("Quotation: the report \"指标排列分析\" over \"上海黄金\" ended with ");
  const size_t at = out.rfind(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  EXPECT_EQ(std::to_string(ranked.size()) + " rows: " + expected, line) << out;
  const size_t columns = out.find("Quotation: the report's columns: ", at);
  ASSERT_NE(std::string::npos, columns) << out;
  EXPECT_NE(std::string::npos, out.find("MYSORT.X format", columns)) << out.substr(columns, 600);
}

}  // namespace calc_runs_program
