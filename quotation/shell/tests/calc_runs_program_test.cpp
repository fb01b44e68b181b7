// The calculation runs in the running program against the simulated quote
// server, their results checked against values computed here from the day
// bars the data download stored: the condition selection picks exactly the
// instruments on which its condition holds on the last day.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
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
  // The local date, YYYYMMDD.
  static int32_t Today() {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
  }
  // The codes a block file holds.
  std::set<std::string> BlockCodes(const char* name) const {
    const std::string block = ReadFile(platform::NativePath((bin_ + "Block/" + name + ".blk").c_str()));
    std::set<std::string> codes;
    for (size_t at = 4; at + 8 <= block.size(); at += 8) codes.insert(std::string(block.data() + at + 2, 6).c_str());
    return codes;
  }
  // The codes of a block file in its order.
  std::vector<std::string> BlockList(const char* name) const {
    const std::string block = ReadFile(platform::NativePath((bin_ + "Block/" + name + ".blk").c_str()));
    std::vector<std::string> codes;
    for (size_t at = 4; at + 8 <= block.size(); at += 8)
      codes.emplace_back(std::string(block.data() + at + 2, 6).c_str());
    return codes;
  }
  std::map<std::string, std::vector<Day>> days_;
};

// A selection condition MA(C,5)>MA(C,10) over the gold kind selects exactly
// the contracts on whose last stored day the five-day mean of the closes
// stands above the ten-day one: as a condition formula, and as the line of
// an indicator compared with 0 in the condition dialog and in the
// selection by indicator.
TEST_F(CalcRunsProgramTest, TheSelectionsPickTheInstrumentsWhereTheConditionHoldsOnTheLastDay) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  Download();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/条件选股.exp").c_str()),
                        KindTreeImage({{"XGMA", "MA(C,5)>MA(C,10);"}}, true, 2, "条件选股")));
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"MADIFF", "X:MA(C,5)-MA(C,10);"}}, true)));
  ASSERT_TRUE(WritePrivateProfileStringA("选股-时间-股票范围-选项", "股票范围", "24833,上海黄金;",
                                         (bin_ + "Setting/Formulary.INI").c_str()));
  std::string expected;
  size_t held = 0;
  for (const auto& [code, days] : days_) {
    ASSERT_GE(days.size(), 10u) << code;
    const size_t last = days.size() - 1;
    if (Mean(days, last, 5) <= Mean(days, last, 10)) continue;
    expected += code + " ";
    held++;
  }
  ASSERT_GT(held, 0u) << "the market holds a contract that the condition selects";
  ASSERT_LT(held, days_.size()) << "and one that it does not";
  for (const char* selection :
       {"QUOTATION_SELECTION=XGMA", "QUOTATION_SELECTION=MADIFF", "QUOTATION_INDICATOR_SELECTION=MADIFF"}) {
    SCOPED_TRACE(selection);
    int status = 0;
    const std::string out = Run(&status, {selection});
    EXPECT_EQ(0, status) << out;
    ASSERT_NE(std::string::npos, out.find("Quotation: the selection executes\n")) << out;
    std::string got;
    for (const std::string& code : BlockCodes("条件选股")) got += code + " ";
    EXPECT_EQ(expected, got) << out;
  }
}

// 指标排序 over the gold kind with an indicator picked in the formula
// library's picker ranks the contracts by the indicator's value on their
// last stored day, shown in the indicator's column, while the run's
// progress window shows; the pick itself, the library's formula, once
// brought the program down.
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
  // the run showed its progress window, which asks before it stops a run
  EXPECT_NE(std::string::npos, out.find("Quotation: the report run's progress window shows, mode 6\n")) << out;
}

// The condition dialog in its sorting mode (the formula library's request
// 0xA00) ranks every contract of the gold kind by the picked indicator's
// line on its last stored day, the largest first, and shows them as the
// block "条件选股" in that order: the run once had no sort item and ranked
// nothing ("传入参数错误"). Ranked by the second line of two, so that the
// dialog's line is the one ranked by.
TEST_F(CalcRunsProgramTest, TheConditionDialogsSortingModeRanksTheContractsByTheIndicatorLine) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  Download();
  if (HasFatalFailure()) return;
  // the dialog offers the formula's last line, picked unless changed
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"RANKMA", "A:0-MA(C,5);B:MA(C,5);"}}, true)));
  ASSERT_TRUE(WritePrivateProfileStringA("选股-时间-股票范围-选项", "股票范围", "24833,上海黄金;",
                                         (bin_ + "Setting/Formulary.INI").c_str()));
  std::vector<std::pair<double, std::string>> ranked;
  for (const auto& [code, days] : days_) {
    ASSERT_GE(days.size(), 5u) << code;
    ranked.push_back({Mean(days, days.size() - 1, 5), code});
  }
  std::sort(ranked.rbegin(), ranked.rend());
  std::vector<std::string> expected;
  for (size_t i = 0; i < ranked.size(); ++i) {
    if (i > 0) ASSERT_NE(ranked[i - 1].first, ranked[i].first) << "the contracts rank apart";
    expected.push_back(ranked[i].second);
  }
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_RANKING_SELECTION=RANKMA"});
  EXPECT_EQ(0, status) << out;
  ASSERT_NE(std::string::npos, out.find("Quotation: the selection executes\n")) << out;
  EXPECT_EQ(expected, BlockList("条件选股")) << out;
}

// An alarm condition as the formula library's alarm manager stores it
// (AlarmCondition.dat): 均线 watches the contracts `codes` (code type
// 0x6101) with the technical formula ALARMD, its line A above 0, on the
// days, monitored and kept after an alarm, computed every second.
std::string AlarmConditionFile(const std::vector<std::string>& codes) {
  auto text = [](const std::string& t) { return std::string(1, static_cast<char>(t.size())) + t; };
  auto le32 = [](int v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto le16 = [](int v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  const std::string single =
      text("ALARMD") + le32(1) + le16(6) + text("A") + std::string(1, '\0') + text("0") + text("");
  std::string condition = text("均线") + text("") + le16(0xC04E) + le32(1) + le32(0) + text("");
  condition += le32(static_cast<int>(codes.size()));
  for (const std::string& code : codes) condition += text(code) + le16(0x6101);
  return le32(1) + condition + le32(1) + le32(1) + single;
}

// The alarm thread watches its contracts over their days before today (the
// alarm's end date): after a pass over the condition MA(C,5)-MA(C,10) > 0
// the manager's records name exactly the contracts where it holds there.
TEST_F(CalcRunsProgramTest, TheAlarmRaisesItsAlarmsForExactlyTheContractsWhereItsConditionHolds) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  Download();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"ALARMD", "A:MA(C,5)-MA(C,10);"}}, true)));
  const int32_t today = Today();
  std::vector<std::string> codes;
  std::set<std::string> expected;
  for (const auto& [code, all] : days_) {
    std::vector<Day> days;
    for (const Day& day : all)
      if (day.date < today) days.push_back(day);
    ASSERT_GE(days.size(), 10u) << code;
    codes.push_back(code);
    const size_t last = days.size() - 1;
    if (Mean(days, last, 5) > Mean(days, last, 10)) expected.insert(code);
  }
  ASSERT_FALSE(expected.empty());
  ASSERT_LT(expected.size(), codes.size());
  ASSERT_TRUE(WriteFile(bin_ + "Setting/AlarmCondition.dat", AlarmConditionFile(codes)));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_FINANCE_PAGE=AUTD", "QUOTATION_PAGE_COMMANDS=29880",
                                        "QUOTATION_ALARM_START=1", "QUOTATION_ALARM_PASSES=1"});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: the alarm records after ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  const size_t colon = line.find(": ");
  ASSERT_NE(std::string::npos, colon) << line;
  EXPECT_GE(atoi(line.c_str()), 1) << line;
  // a later pass may have raised them again
  std::set<std::string> raised;
  std::istringstream words(line.substr(colon + 2));
  for (std::string code; words >> code;) raised.insert(code);
  EXPECT_EQ(expected, raised) << line;
}

// 智能选股 runs its strategy XGMA, the condition MA(C,5)>MA(C,10), over
// the days before its end date (today) of every instrument and keeps in
// IntelligentSelect.ini exactly the contracts where it held there.
TEST_F(CalcRunsProgramTest, TheIntelligentSelectionKeepsExactlyTheContractsOfItsStrategy) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  Download();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/条件选股.exp").c_str()),
                        KindTreeImage({{"XGMA", "MA(C,5)>MA(C,10);"}}, true, 2, "条件选股")));
  ASSERT_TRUE(WritePrivateProfileStringA("趋势", "XGMA", "", (bin_ + "Setting/IntelligentGroup.ini").c_str()));
  const int32_t today = Today();
  std::set<std::string> expected;
  for (const auto& [code, all] : days_) {
    std::vector<Day> days;
    for (const Day& day : all)
      if (day.date < today) days.push_back(day);
    ASSERT_GE(days.size(), 10u) << code;
    if (Mean(days, days.size() - 1, 5) > Mean(days, days.size() - 1, 10)) expected.insert(code);
  }
  ASSERT_FALSE(expected.empty());
  int status = 0;
  // no chart page: its instrument's day bars, fetched again, would take the
  // server's newest day as it stands then, which the pushes move, while
  // the run may read them
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_INTELLIGENT_SELECTION=1"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the intelligent selection was shown, its results were written\n"))
      << out;
  const std::string results = ReadFile(bin_ + "Setting/IntelligentSelect.ini");
  std::set<std::string> kept;
  std::istringstream lines(results);
  bool inSection = false;
  for (std::string line; std::getline(lines, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty() && line[0] == '[') inSection = line == "[XGMA]";
    else if (inSection && line.find('=') != std::string::npos) kept.insert(line.substr(0, line.find('=')));
  }
  EXPECT_EQ(expected, kept) << results << out;
}

}  // namespace calc_runs_program
