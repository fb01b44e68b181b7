// The built-in function library through formula texts: one table per family
// of functions (averages, window statistics, window and reference functions,
// choice and element-wise functions, regression, filter, stop-and-reverse,
// turning points, profit ratio), the data-source values and index series
// over a test host, finance statements and block files in their stored
// layouts, last-bars and block statistics.
#include <gtest/gtest.h>

#include <platform/paths.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "platform/base/tests/suite_paths.h"
#include "formulary/engine/BlockFunctions.h"
#include "formulary/engine/Handlers.h"
#include "formulary/engine/tests/support.h"
#include "quotation/foundation/helpers/BlockFiles.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace {

// Bars from rows "open high low close volume" ("-" a missing field), or
// from closes alone (open, high and low equal to the close, volume 100).
std::string BarsCsv(const std::vector<std::string>& rows) {
  std::string csv = "date,open,high,low,close,volume,amount\n";
  int date = 20240101;
  for (const std::string& row : rows) {
    std::istringstream fields(row);
    std::vector<std::string> parts;
    std::string part;
    while (fields >> part) parts.push_back(part);
    if (parts.size() == 1) parts = {parts[0], parts[0], parts[0], parts[0], "100"};
    csv += std::to_string(date++) + "," + parts[0] + "," + parts[1] + "," + parts[2] + "," + parts[3] + "," + parts[4] +
           ",1000\n";
  }
  return csv;
}

std::vector<std::string> Words(const char* text) {
  std::istringstream words(text);
  std::vector<std::string> out;
  std::string word;
  while (words >> word) out.push_back(word);
  return out;
}

class LibraryTest : public ::testing::Test {
 protected:
  ~LibraryTest() override { SetHostDefaults(nullptr, nullptr); }

  void Load(const std::vector<std::string>& rows) {
    std::string error;
    bars.clear();
    ASSERT_TRUE(ReadBarsCsv(BarsCsv(rows), bars, &error)) << error;
    source = MakeDataSource(bars);
    SetHostDefaults(source.get(), nullptr);
  }
  void LoadCloses(const char* closes) { Load(Words(closes)); }

  // The value of text: its cells separated by blanks ("-" without value)
  // when it gives a series, else "=" and the number.
  std::string Eval(const char* text, DWORD flags = 0, int index = 0) {
    CompiledFormula compiled(text);
    if (compiled.errors) return "errors: " + PrintErrors();
    if (own) compiled.formula.SetSourceRef(&holder);
    CalcContext ctx;
    ctx.Init(flags);
    ctx.index = index;
    ctx.dataSource = source.get();
    double value = kNoValue;
    compiled.formula.CalcRoot(&value, &ctx);
    if (value != kSeriesMarker || !ctx.HasSeries()) return "=" + FormatNumber(value);
    std::string cells;
    for (int i = 0; i < ctx.length; i++) cells += (i ? " " : "") + FormatNumber(ctx.series[i].m_dValue);
    return cells;
  }

  struct Row {
    const char* closes;
    const char* text;
    const char* expected;
  };
  void RunTable(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      LoadCloses(row.closes);
      EXPECT_EQ(row.expected, Eval(row.text)) << row.text << " over " << row.closes;
    }
  }

  EngineSetup engine;
  std::vector<StockDay> bars;
  std::unique_ptr<CQVDataSource> source;
  // The formula's own data source, for the functions that read it.
  bool own = false;
  DataSourceHolder holder;
};

// A calculation thread's formulas fall back on the thread's own data
// source, not on the process-wide one another thread reloads meanwhile;
// the other threads keep the process-wide one, and the thread gets it back.
TEST_F(LibraryTest, AThreadsOwnDefaultDataSourceIsThatThreadsAlone) {
  CQVDataSource process(nullptr, 0), own(nullptr, 0);
  SetHostDefaults(&process, nullptr);  // the fixture puts none back
  CQVDataSource* shared = GetDefaultDataSource();
  ASSERT_EQ(&process, shared);
  CQVDataSource *seen = nullptr, *after = nullptr;
  std::thread worker([&] {
    SetThreadDefaultDataSource(&own);
    seen = GetDefaultDataSource();
    SetThreadDefaultDataSource(nullptr);
    after = GetDefaultDataSource();
  });
  worker.join();
  EXPECT_EQ(&own, seen);
  EXPECT_EQ(shared, after);
  EXPECT_EQ(shared, GetDefaultDataSource()) << "this thread's";
}

TEST_F(LibraryTest, MovingAverages) {
  RunTable({
      {"1 2 3 4 5 6 7 8 9 10", "MA(C,5)", "- - - - 3 4 5 6 7 8"},
      {"- - 3 4 5 6 7 8 9 10", "MA(C,5)", "- - - - - - 5 6 7 8"},
      // A missing close lowers the sum; the divisor stays 5.
      {"1 2 - 4 5", "MA(C,5)", "- - - - 2.4"},
      {"1 - 3", "MA(C,1)", "1 - 3"},
      {"1 - 3", "MA(C,0)", "1 - 3"},
      {"1 2 3 4 5 6", "MA(5,C)", "- - - - 3 4"},
      {"1 2 3 4 5", "MA(C,2.5)", "- 1.2 2.4 3.6 4.8"},
      {"1 2 3 4 5", "MA(C,C*0+3)", "- - 2 3 4"},
      {"1 2 3 4", "EMA(C,3)", "- 1.5 2.25 3.125"},
      {"1 - 2 3", "EMA(C,3)", "- - 1.5 2.25"},
      {"1 2 3 4", "EMA(C,0)", "=-"},
      {"1 2 3 4", "EMA(5,3)", "=-"},
      {"3 6 9", "SMA(C,3,1)", "- 4 5.6667"},
      {"3 6 9", "SMA(C,1,3)", "=-"},
      {"2 4 6", "DMA(C,0.5)", "2 3 4.5"},
      {"2 4 6", "DMA(0.5,C)", "2 3 4.5"},
  });
}

TEST_F(LibraryTest, WindowStatisticsComeFromTheDeviations) {
  RunTable({
      {"1 2 3", "STD(C,3)", "- - 1"},
      {"1 3", "STDP(C,2)", "- 1"},
      {"1 3", "VARP(C,2)", "- 1"},
      {"1 3", "VAR(C,2)", "- 2"},
      {"1 3", "DEVSQ(C,2)", "- 2"},
      {"1 3", "AVEDEV(C,2)", "- 1"},
      // A window that sums to 0 has a spread like any other.
      {"-1 1", "VAR(C,2)", "- 2"},
      {"-1 1", "STD(C,2)", "- 1.4142"},
      {"-1 1", "VARP(C,2)", "- 1"},
      {"-1 1", "STDP(C,2)", "- 1"},
      {"-1 1", "DEVSQ(C,2)", "- 2"},
      {"-1 1", "AVEDEV(C,2)", "- 1"},
      // A constant series spreads by 0.
      {"5 5 5", "VAR(C,3)", "- - 0"},
      {"5 5 5", "STD(C,3)", "- - 0"},
      {"5 5 5", "DEVSQ(C,3)", "- - 0"},
      {"5 5 5", "AVEDEV(C,3)", "- - 0"},
      // STD starts after the first close; VAR at bar n - 1.
      {"- - - 1 2 3 4", "STD(C,2)", "- - - - 0.7071 0.7071 0.7071"},
      {"- - - 1 2 3 4", "VAR(C,2)", "- - - - 0.5 0.5 0.5"},
      // Only the closes with a value count: a missing one is no 0, and a
      // window needs two of them.
      // After a far jump a small spread keeps its digits and none is exactly 0.
      {"100000.001 0.001 5.3 5.3 5.3", "VARP(C,2)", "- 2500000000 7.0199 0 0"},
      {"100000.001 0.001 5.3 5.3 5.3", "STD(C,3)", "- - 57733.4973 3.0594 0"},
      {"1 - 3", "VARP(C,3)", "- - 1"},
      {"1 - 3", "AVEDEV(C,3)", "- - 1"},
      {"1 - 3", "DEVSQ(C,3)", "- - 2"},
      {"1 - - 4", "STDP(C,3)", "- - - -"},
      {"1 - - 4", "VAR(C,2)", "- - - -"},
      {"1 2 3", "SLOPE(C,1)", "- - -"},
      {"1 2 3", "FORCAST(C,1)", "- - -"},
      {"1 2 3", "SLOPE(C,0)", "- - -"},
      {"1 2 -", "AVEDEV(C,2)", "- 0.5 -"},
      {"1 2 3", "STD(C,0)", "=-"},
      {"1 2 3", "STD(5,3)", "=-"},
      {"1 2 3", "VAR(C,1)", "- - -"},
      {"1 2 3", "STD(C,1)", "- - -"},
  });
}

TEST_F(LibraryTest, WindowAndReferenceFunctions) {
  RunTable({
      {"1 2 3 4", "SUM(C,3)", "- - 6 9"},
      {"1 2 3 4", "SUM(C,0)", "1 3 6 10"},
      {"1 2 3 4", "SUM(C,1)", "1 3 6 10"},
      {"1 2 3 4 5 6", "SUM(5,C)", "- - - - 15 20"},
      {"1 - 3 4", "SUM(C,2)", "- 1 3 7"},
      // A period series of N sums the same N bars as the number N.
      {"1 2 3 4", "SUM(C,C*0+2)", "- 3 5 7"},
      {"1 2 3 4", "SUM(C,C*0+3)", "- - 6 9"},
      {"1 2 3 4", "COUNT(C>1,C*0+2)", "- 1 2 2"},
      {"1 2 3 4", "COUNT(C>1,2)", "- 1 2 2"},
      {"1 2 3 4", "COUNT(C>2,3)", "- - 1 2"},
      {"1 2 3 4", "COUNT(3,C>2)", "- - 1 2"},
      {"1 2 3 4", "COUNT(C>5,3)", "- - - -"},
      {"5 7 7 6", "HHV(C,3)", "5 7 7 7"},
      {"5 7 7 6", "LLV(C,2)", "5 5 7 6"},
      {"5 7 7 6", "HHVBARS(C,3)", "- - 1 2"},
      {"5 7 7 6", "HHVBARS(C,4)", "- - - 2"},
      {"5 7 7 6", "LLVBARS(C,2)", "- 1 1 0"},
      {"- -", "LLV(C,2)", "- -"},
      {"1 2 3 4", "REF(C,1)", "- 1 2 3"},
      {"1 2 3 4", "REF(C,-1)", "2 3 4 -"},
      {"1 2 3 4", "REF(1,C)", "- 1 2 3"},
      {"1 2 3 4", "REF(C,C*0+2)", "- - 1 2"},
      {"1 2 3 4", "SUMBARS(C,5)", "- - 2 2"},
      {"1 2 3 4", "SUMBARS(C,3)", "- 2 1 1"},
      {"1 2 3 4", "SUMBARS(C,0)", "0 0 0 0"},
      {"0 1 0 0 1", "BARSLAST(C)", "0 1 2 3 1"},
      {"0 1 0 0 1", "BARSSINCE(C)", "- 0 1 2 3"},
      {"- 1 2", "BARSCOUNT(C)", "- 1 2"},
      {"0 1 0", "BARSLAST(5)", "=-"},
      {"0 0 0 0 0 9", "BACKSET(C>5,3)", "0 0 0 1 1 1"},
      {"0 9 0", "BACKSET(C>5,3)", "0 - 0"},
      {"1 2 3", "SUM(5,3)", "=-"},
  });
}

TEST_F(LibraryTest, ChoiceCandlesAndBounds) {
  // open high low close: rising, falling, equal, missing close.
  Load({"1 5 0.5 2 100", "3 4 1 2 100", "2 3 1 2 100", "2 3 1 - 100"});
  const Row rows[] = {
      {"", "IF(C>O,H,L)", "5 1 1 1"},      {"", "IF(1,C,O)", "2 2 2 -"},    {"", "IF(0,C,O)", "1 3 2 2"},
      {"", "IF(C>O,1,0)", "1 0 0 0"},      {"", "IF(1,2,3)", "=2"},         {"", "ISUP", "1 0 0 -"},
      {"", "ISDOWN", "0 1 0 -"},           {"", "ISEQUAL", "0 0 1 -"},      {"", "ABS(-5)", "=5"},
      {"", "ABS(O-3)", "2 0 1 1"},         {"", "MAX(C,O)", "2 3 2 -"},     {"", "MIN(C,O)", "1 2 2 -"},
      {"", "MAX(C,2.5)", "2.5 2.5 2.5 -"}, {"", "MIN(O,2.5)", "1 2.5 2 2"}, {"", "MAX(1,2)", "=2"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.expected, Eval(row.text)) << row.text;
  // Single-bar mode gives one number for the context's bar.
  EXPECT_EQ("=5", Eval("IF(ISUP,H,L)", CALC_SINGLE_BAR, 0));
  EXPECT_EQ("=1", Eval("IF(ISUP,H,L)", CALC_SINGLE_BAR, 3));
  EXPECT_EQ("=5", Eval("ABS(-5)", CALC_SINGLE_BAR, 0));
  EXPECT_EQ("=1", Eval("ISDOWN", CALC_SINGLE_BAR, 1));
  EXPECT_EQ("=-", Eval("ISUP", CALC_SINGLE_BAR, 4));
  EXPECT_EQ("=3", Eval("MAX(C,O)", CALC_SINGLE_BAR, 1));
}

TEST_F(LibraryTest, ElementWiseFunctionsAndFixedEntries) {
  RunTable({
      {"9 10 11", "CROSS(C,10)", "- 0 0"},
      {"9 11 9", "CROSS(C,10)", "- 1 0"},
      {"11 9 11", "CROSS(10,C)", "- 1 0"},
      {"1 2 3", "CROSS(5,3)", "=-"},
      {"1 3 1 3", "CROSS(C,2+C*0)", "- 1 0 1"},
      {"1 2 3", "MOD(7,-3)", "=1"},
      {"1 2 3", "MOD(-7,3)", "=-1"},
      {"1 2 3", "MOD(7.9,3)", "=1"},
      {"7 8 -9", "MOD(C,3)", "1 2 0"},
      {"7 8 9", "MOD(C,0)", "- - -"},
      {"7 - 9", "MOD(20,C)", "6 - 2"},
      {"1 2 3", "NOT(0)", "=-"},
      {"0 2 -", "NOT(C)", "1 0 -"},
      {"1 -2 -", "REVERSE(C)", "-1 2 -"},
      {"3 0 -2", "SGN(C)", "1 0 -1"},
      {"1 - 100", "LN(C)", "0 - 4.6052"},
      {"1 2 3", "LN(1)", "=0"},
      {"1 2 3", "LN(0)", "=-"},
      {"1 10 0", "LOG(C)", "0 1 -"},
      {"1 2 3", "POW(C,2.7)", "1 4 9"},
      {"1 2 3", "POW(2,3)", "=8"},
  });
  LoadCloses("1 2 3");
  // LN is the natural logarithm; LOG divides by log 10 rounded to single precision.
  EXPECT_EQ("=1", Eval("LN(2.718281828459045)"));
  CompiledFormula log("LOG(100)");
  CalcContext ctx;
  ctx.Init(0);
  ctx.dataSource = source.get();
  double value = 0;
  log.formula.CalcRoot(&value, &ctx);
  EXPECT_NEAR(2, value, 1e-6);
  // Entries whose handlers give a fixed answer evaluate without an error.
  EXPECT_EQ("=0", Eval("ZIG(3,10)"));
  EXPECT_EQ("=0", Eval("VOLUNIT"));
  EXPECT_EQ("=-", Eval("HLTCH(1,2,3,4)"));
  EXPECT_EQ("=" + FormatNumber(kSeriesMarker), Eval("PLAYSOUND(1,2,3)"));
  DoubleValue result;
  int status = 5;
  ZeroFunction(&result, nullptr, nullptr, nullptr, &status);
  EXPECT_EQ(0, result.m_dValue);
  EXPECT_EQ(-1, status);
}

TEST_F(LibraryTest, LinearRegression) {
  RunTable({
      {"1 2 3 4 5", "SLOPE(C,3)", "- - 1 1 1"},
      {"1 2 3 4 5", "FORCAST(C,3)", "- - 3 4 5"},
      {"1 2 3 4 5", "SLOPE(5,C)", "- - - - 1"},
      {"2 4 6 8", "SLOPE(C,C*0+2)", "- 2 2 2"},
      {"1 2 3 4 5", "SLOPE(C,C*0+1)", "- - - - -"},
      // A missing close: the window's other closes fit a line with n = 3.
      {"1 2 3 - 5 6", "FORCAST(C,3)", "- - 3 4 5 6"},
  });
}

TEST_F(LibraryTest, FilterAndForwardReference) {
  RunTable({
      {"1 1 1 1 1 1", "FILTER(C,3)", "1 0 0 0 1 0"},
      {"1 1 1 1 1 1", "FILTER(3,C)", "1 0 0 0 1 0"},
      {"1 1 1 1 1 1", "FILTER(C,2.5)", "1 0 0 0 1 0"},
      // With N a series, a signal forces N - 1 bars to 0.
      {"1 1 1 1 1 1", "FILTER(C,C*0+3)", "1 0 0 1 0 0"},
      {"1 0 -", "FILTER(C,1)", "1 0 -"},
      {"- 1", "FILTER(C,3)", "0 1"},
      {"1 2 3", "FILTER(1,2)", "=-"},
      {"1 2 3 4", "REFX(C,1)", "2 3 4 -"},
      {"1 2 3 4", "REFX(C,-1)", "- 1 2 3"},
      {"1 2 3 4", "REFX(C,C*0+2)", "3 4 - -"},
      {"1 2 3 4", "REFX(5,1)", "=-"},
  });
}

// The acceleration factor each bar of a steady rise used: the step of the
// stop over the distance to the extreme (the previous bar's high).
std::vector<double> AccelerationFactors(const std::string& stops, const std::vector<double>& highs) {
  std::vector<std::string> cells = Words(stops.c_str());
  std::vector<double> factors;
  for (size_t i = 1; i < cells.size(); i++) {
    if (cells[i - 1] == "-" || cells[i] == "-") continue;
    double previous = atof(cells[i - 1].c_str()), now = atof(cells[i].c_str());
    factors.push_back(std::round((now - previous) / (highs[i - 1] - previous) * 100) / 100);
  }
  return factors;
}

TEST_F(LibraryTest, StopAndReverseHonoursStepAndLimit) {
  std::vector<std::string> rows;
  std::vector<double> highs;
  for (int i = 0; i < 20; i++) {
    double high = 10 + i;
    highs.push_back(high);
    rows.push_back(std::to_string(high - 0.25) + " " + std::to_string(high) + " " + std::to_string(high - 0.5) + " " +
                   std::to_string(high - 0.25) + " 100");
  }
  Load(rows);
  // The stops are printed with four decimals: read them from the cells.
  auto stops = [&](const char* text) {
    CompiledFormula compiled(text);
    CalcContext ctx;
    ctx.Init(0);
    ctx.dataSource = source.get();
    double value = 0;
    compiled.formula.CalcRoot(&value, &ctx);
    std::string cells;
    char number[64];
    for (int i = 0; i < ctx.length; i++) {
      double x = ctx.series[i].m_dValue;
      snprintf(number, sizeof number, "%.12g", x);
      cells += (i ? " " : "") + (x == kNoValue ? std::string("-") : std::string(number));
    }
    return cells;
  };
  // The factors of bars 2 to 19: one more step per bar up to the limit.
  auto factors = [](double step, double limit) {
    std::vector<double> out;
    for (int k = 0; k < 18; k++) out.push_back(std::round(std::min(step * (k + 1), limit) * 100) / 100);
    return out;
  };
  const std::vector<double> defaults = factors(0.02, 0.2);
  std::string standard = stops("SAR(1,2,20)");
  EXPECT_EQ("-", Words(standard.c_str())[0]);
  EXPECT_EQ(defaults, AccelerationFactors(standard, highs)) << standard;
  EXPECT_EQ(factors(0.05, 0.5), AccelerationFactors(stops("SAR(1,5,50)"), highs));

  // The first N bars and a window as long as the bars have no value.
  std::vector<std::string> three = Words(Eval("SAR(3,2,20)").c_str());
  ASSERT_EQ(20u, three.size());
  EXPECT_EQ("- - -", three[0] + " " + three[1] + " " + three[2]);
  EXPECT_NE("-", three[3]);
  for (const std::string& cell : Words(Eval("SAR(20,2,20)").c_str())) EXPECT_EQ("-", cell);
  EXPECT_EQ("=-", Eval("SAR(0,2,20)"));
  // SARTURN marks the start of the rise at bar N.
  EXPECT_EQ("- 1 - -", Eval("SARTURN(1,2,20)").substr(0, 7));

  // A bar without close keeps no value and the next bar goes on from the
  // stop before it.
  rows[6] = "15.75 16 15.5 - 100";
  Load(rows);
  std::vector<std::string> gap = Words(stops("SAR(1,2,20)").c_str());
  EXPECT_EQ("-", gap[6]);
  EXPECT_GT(atof(gap[7].c_str()), atof(gap[5].c_str()));
  EXPECT_LT(atof(gap[7].c_str()), highs[7]);

  // A bar without high or low is a bar without value too: the stop does
  // not jump, and the rise is not taken for a turn.
  for (const char* missing : {"15.75 - 15.5 15.75 100", "15.75 16 - 15.75 100"}) {
    SCOPED_TRACE(missing);
    rows[6] = missing;
    Load(rows);
    std::vector<std::string> cells = Words(stops("SAR(2,2,20)").c_str());
    EXPECT_EQ("-", cells[6]);
    EXPECT_GT(atof(cells[7].c_str()), atof(cells[5].c_str()));
    EXPECT_LT(atof(cells[7].c_str()), highs[7]);
    std::vector<std::string> turns = Words(Eval("SARTURN(2,2,20)").c_str());
    for (size_t i = 3; i < turns.size(); i++) EXPECT_EQ("-", turns[i]) << i;
  }

  // A step that does not advance, or a limit below the step, has no value.
  for (const char* text : {"SAR(2,-1000,-1000)", "SAR(2,0,20)", "SAR(2,5,2)", "SARTURN(2,0,20)"})
    EXPECT_EQ("=-", Eval(text)) << text;
}

TEST_F(LibraryTest, PeakBarsCountsFromTheTurningPoints) {
  RunTable({
      {"10 12 9 13 8", "PEAKBARS(3,10,1)", "- 1 2 1 2"},
      {"10 12 9 13 8", "PEAKBARS(3,10,2)", "- - - 3 4"},
      {"10 12 9 13 8", "PEAKBARS(3,10,4)", "=-"},
      {"10 12 9 13 8", "PEAKBARS(4,10,1)", "=-"},
      {"10 12 9 13 8", "PEAKBARS(3,10,0)", "=-"},
      // A threshold above every move keeps the first and the last point.
      {"10 12 9 13 8", "PEAKBARS(3,90,1)", "- - - - -"},
      {"0 12 9 13 8", "PEAKBARS(3,10,1)", "- 1 2 3 4"},
  });
}

// The finance record's value 11157 (tradable shares) is its second int; the
// real-time field n reads n * 10.
DoubleValue* FinanceItem(DoubleValue* out, const void* finance, int column) {
  int value = 0;
  if (column == 11157 || column == 11155) memcpy(&value, static_cast<const BYTE*>(finance) + 4, sizeof(value));
  if (column == kEarningsFinanceId) memcpy(&value, static_cast<const BYTE*>(finance) + 8, sizeof(value));
  *out = DoubleValue{(double)value, nullptr};
  return out;
}
DoubleValue* RealtimeItem(DoubleValue* out, const void*, int field, double, int) {
  *out = DoubleValue{field * 10.0, nullptr};
  return out;
}

class HostedLibraryTest : public LibraryTest {
 protected:
  HostedLibraryTest() {
    SetFormulaHost(&host);
    SetRecordReaders(RecordReaders{RealtimeItem, FinanceItem});
  }
  ~HostedLibraryTest() override {
    SetFormulaHost(nullptr);
    SetRecordReaders(RecordReaders{});
  }
  // Loads the bars and gives the source the code of an instrument of the host.
  void LoadInstrument(const char* code, WORD type, const std::vector<std::string>& rows) {
    Load(rows);
    CodeInfo info{static_cast<short>(type), {}};
    memcpy(info.code, code, strnlen(code, 6));
    source->m_pStock->m_code = info;
  }
  InstrumentHost host;
};

TEST_F(HostedLibraryTest, ProfitRatioSpreadsTheVolumeOverTheBins) {
  // Prices between 9.5 and 10.5: 100 bins per unit; capital 1000 shares.
  host.Add("600001", 0x1101, 10);
  LoadInstrument("600001", 0x1101, {"10 10.5 9.5 10 200", "10 10.5 9.5 10 0", "10 10.2 9.8 10 500"});
  EXPECT_EQ("1 1 1", Eval("WINNER(20)"));
  EXPECT_EQ("0 0 0", Eval("WINNER(1)"));
  std::vector<std::string> half = Words(Eval("WINNER(10)").c_str());
  ASSERT_EQ(3u, half.size());
  // The whole capital lies evenly in the first bar's 100 bins (100 per
  // unit): the 51 bins from 9.5 to 10 hold 0.51 of it.
  EXPECT_EQ("0.51", half[0]);
  // A bar without volume leaves the distribution as it was.
  EXPECT_EQ(half[0], half[1]);
  // Half the holdings fade; 500 shares spread over 9.8 to 10.2 (40 bins).
  EXPECT_EQ("0.5175", half[2]);
  host.instruments["600001"].finance[4] = 0;
  LoadInstrument("600001", 0x1101, {"10 10.5 9.5 10 200"});
  EXPECT_EQ("=-", Eval("WINNER(10)"));
}

TEST_F(HostedLibraryTest, MarketValuesAndTheIndexAlignedToTheBars) {
  host.Add("600001", 0x1101, 25);
  InstrumentHost::Instrument& index = host.Add("1A0001", 0x1100, 0);
  InstrumentHost::Instrument& shenzhen = host.Add("2A01", 0x1200, 0);
  std::string error;
  // The index has no bar for the second date.
  ASSERT_TRUE(ReadBarsCsv("date,open,high,low,close,volume,amount\n20240101,1,2,1,100,5,6\n20240103,1,2,1,300,5,6\n",
                          index.bars, &error));
  ASSERT_TRUE(
      ReadBarsCsv("date,open,high,low,close,volume,amount\n20240101,1,2,1,7,5,6\n20240102,1,2,1,8,5,6\n"
                  "20240103,1,2,1,9,5,6\n",
                  shenzhen.bars, &error));
  LoadInstrument("600001", 0x1101, Words("1 2 3"));
  EXPECT_EQ("100 - 300", Eval("INDEXC"));
  EXPECT_EQ("5 - 5", Eval("INDEXV"));
  EXPECT_EQ("=300", Eval("INDEXC", CALC_SINGLE_BAR, 2));
  EXPECT_EQ("=-", Eval("INDEXC", CALC_SINGLE_BAR, 3));
  EXPECT_EQ("=2500", Eval("CAPITAL"));
  EXPECT_EQ("=30", Eval("DYNAINFO(3.9)"));
  EXPECT_EQ("=230", Eval("BUYVOL"));
  EXPECT_EQ("=220", Eval("SELLVOL"));
  EXPECT_EQ("=25", Eval("FINANCE(0)"));
  EXPECT_EQ("=-", Eval("PROFFIN(1,2)"));
  // An instrument of the Shenzhen market reads its own index.
  LoadInstrument("000001", 0x1201, Words("1 2 3"));
  EXPECT_EQ("7 8 9", Eval("INDEXC"));
}

// A program folder of its own for the statement and block files.
class StatementFiles {
 public:
  StatementFiles() {
    char pattern[] = "/tmp/formula-statements-XXXXXX";
    native_ = std::string(mkdtemp(pattern)) + "/";
    previous_ = GetProgramPath();
    UseProgramFolder(platform::WindowsPath(native_).c_str());
  }
  ~StatementFiles() {
    UseProgramFolder(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(native_, ignored);
  }
  static FinanceStatement Record(const char* code, int date, float firstItem) {
    FinanceStatement record;
    memset(&record, 0, sizeof(record));
    memcpy(record.m_code, code, sizeof(record.m_code));
    record.m_nDate = date;
    record.m_items[0] = firstItem;
    record.m_items[kStatementItems - 1] = firstItem * 2;
    return record;
  }
  static void Write(const CString& path, const void* bytes, size_t size) {
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    file.Write(bytes, (UINT)size);
    file.Close();
  }
  static void WriteStatements(const char* code, const std::vector<FinanceStatement>& records) {
    Write(GetFinanceStatementPath(code), records.data(), records.size() * sizeof(FinanceStatement));
  }
  static void WriteBlock(const char* name, const std::vector<const char*>& codes) {
    std::string bytes(sizeof(int), '\0');
    int magic = BlockFileMagic;
    memcpy(&bytes[0], &magic, sizeof(magic));
    for (const char* code : codes) {
      CodeInfo info{0x1101, {}};
      memcpy(info.code, code, 6);
      bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
    }
    Write(GetBlockFilePath(name), bytes.data(), bytes.size());
  }

 private:
  std::string native_;
  CString previous_;
};

TEST_F(LibraryTest, FinanceStatementFilesInTheirStoredLayout) {
  static_assert(sizeof(FinanceStatement) == 486, "statement record");
  StatementFiles files;
  std::vector<char> short485(485, 0);
  StatementFiles::Write(GetFinanceStatementPath("600002"), short485.data(), short485.size());
  StatementBlock block;
  EXPECT_EQ(0, ReadFinanceStatements("600002", &block));
  EXPECT_EQ(0, block.Count());
  // Two records, stored out of order, are read sorted by report date.
  StatementFiles::WriteStatements(
      "600001", {StatementFiles::Record("600001", 20201231, 2), StatementFiles::Record("600001", 20200630, 1)});
  ASSERT_EQ(1, ReadFinanceStatements("600001", &block));
  ASSERT_EQ(2, block.Count());
  EXPECT_EQ(20200630, block.GetDate(0));
  EXPECT_EQ(1, GetStatementItem(block.GetRecord(0), kFirstStatementItem));
  EXPECT_EQ(4, GetStatementItem(block.GetRecord(1), kFirstStatementItem + kStatementItems - 1));
  EXPECT_EQ(20201231, GetStatementItem(block.GetRecord(1), kStatementDateItem));
  EXPECT_EQ(kNotAvailable, GetStatementItem(block.GetRecord(1), kStatementDateItem + 1));
  // A code 003xxx reads the file of 600xxx.
  StatementBlock other;
  EXPECT_EQ(1, ReadFinanceStatements("003001", &other));
  EXPECT_EQ(2, other.Count());
  EXPECT_EQ(0, ReadFinanceStatements("600009", &other));
  block.Resize(0);
  other.Resize(0);

  // One item as a series through the formula text, by date range.
  SetStatementItemName("income", kFirstStatementItem);
  LoadCloses("1 2 3");
  source->m_pStock->m_code = CodeInfo{0x1101, {'6', '0', '0', '0', '0', '1'}};
  EXPECT_EQ("1 2", Eval("PROFFINON('INCOME',20200101,20211231,0,0)"));
  EXPECT_EQ("2", Eval("PROFFINON('0',20201231,20201231,0,0)"));
  EXPECT_EQ("20200630 20201231", Eval("PROFFINON('118',20200101,20211231,0,0,'600001')"));
  // An unknown item leaves the result empty and is logged.
  EXPECT_EQ("=" + FormatNumber(kSeriesMarker), Eval("PROFFINON('NOSUCHITEM',20200101,20211231,0,0)"));
  std::vector<char> log;
  ASSERT_TRUE(ReadWholeFile(GetSettingFilePath("runlog.dat"), log));
  EXPECT_NE(std::string::npos, std::string(log.begin(), log.end()).find("NOSUCHITEM:Cann't know ID!"));
  ClearStatementItemNames();
}

TEST_F(LibraryTest, BlockStatementsAreMeansByReportDateCachedByTheirDates) {
  StatementFiles files;
  StatementFiles::WriteStatements(
      "600001", {StatementFiles::Record("600001", 20200630, 10), StatementFiles::Record("600001", 20201231, 30)});
  StatementFiles::WriteStatements("600002", {StatementFiles::Record("600002", 20201231, 20)});
  StatementFiles::WriteBlock("metals", {"600001", "600002"});
  StatementBlock block;
  StatementCacheKey key;
  ASSERT_EQ(2, LoadBlockStatements("metals", 20200101, 20211231, &block, &key));
  EXPECT_EQ(10, GetStatementItem(block.GetRecord(0), kFirstStatementItem));
  // The two stocks' items 30 and 20 of the same date average to 25.
  EXPECT_EQ(25, GetStatementItem(block.GetRecord(1), kFirstStatementItem));
  // A later start date is a different load, not the cached one.
  EXPECT_EQ(1, LoadBlockStatements("metals", 20200701, 20211231, &block, &key));
  EXPECT_EQ(1, LoadBlockStatements("metals", 20200701, 20211231, &block, &key));
  EXPECT_EQ(0, LoadBlockStatements("nothing", 20200701, 20211231, &block, &key));
  block.Resize(0);

  // Aligned to a reference whose cells carry dates; a cell without a date
  // keeps no value.
  LoadCloses("1 2 3");
  CalcContext reference, result;
  reference.Init(0);
  reference.SetResultSeries(3, DoubleValue{0, nullptr});
  SetCellDate(&reference.series[0], 200630);
  SetCellDate(&reference.series[2], 201231);
  SetStatementItemName("income", kFirstStatementItem);
  DoubleValue out;
  int status = -1;
  source->GetBlockStatementSeries(&out, "income", "metals", 0, 0, &reference, 2000, &result, &status, 0);
  EXPECT_EQ(kSeriesMarker, out.m_dValue);
  ASSERT_EQ(3, result.length);
  EXPECT_EQ(10, result.series[0].m_dValue);
  EXPECT_EQ(kNoValue, result.series[1].m_dValue);
  EXPECT_EQ(25, result.series[2].m_dValue);
  int date = 0;
  ASSERT_TRUE(GetCellDate(result.series[2], &date));
  EXPECT_EQ(20201231, date);

  // Through the formula texts: the block named in BLOCKCALC, or the name of
  // the instrument record the context's host pointer gives to PROFFINON.
  EXPECT_EQ("10 25", Eval("BLOCKCALC('income','metals',20200101,20211231,0,0)"));
  EXPECT_EQ("=-", Eval("BLOCKCALC('income',0,20200101,20211231,0,0)"));
  struct {
    int first, second;
    CodeInfo code;
    char name[32];
  } instrument = {20201231, 20201231, {0x1101, {}}, "metals"};
  CompiledFormula compiled("PROFFINON('income',1,2,0,0)");
  CalcContext ctx;
  ctx.Init(0);
  ctx.dataSource = source.get();
  ctx.host = &instrument;
  double value = 0;
  compiled.formula.CalcRoot(&value, &ctx);
  ASSERT_EQ(1, ctx.length);
  EXPECT_EQ(25, ctx.series[0].m_dValue);
  ClearStatementItemNames();
}

TEST_F(HostedLibraryTest, StatisticsOfTheLastBars) {
  host.Add("600001", 0x1101, 10);
  // open high low close volume
  LoadInstrument("600001", 0x1101,
                 {"10 12 9 10 100", "10 13 9 11 200", "11 11 8 10 300", "10 14 10 12 400", "12 15 11 13 500"});
  own = true;
  holder.m_pSource = source.get();
  const struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"BETWEENOPEN(1)", "=12"},
      {"BETWEENOPEN", "=10"},
      {"BETWEENOPEN(0)", "=-"},
      {"BETWEENCLOSE", "=13"},
      {"BETWEENHIGH(2)", "=15"},
      {"BETWEENHIGH(1000)", "=15"},
      {"BETWEENLOW(3)", "=8"},
      {"BETWEENVOL(0)", "=0"},
      {"BETWEENVOL(2)", "=900"},
      {"BETWEENAMOUNT(2)", "=2000"},
      {"BETWEENBEGINDATE(2)", "=20240104"},
      {"BETWEENENDDATE", "=20240105"},
      {"ZHANGDIEFUDU(5)", "=30"},
      {"ZHENGDANGFUDU(2)", "=50"},
      {"HUANSHOULV(2)", "=90"},
      {"BETWEENSHICHANGBILI", "=150"},
      {"QIANGDU(5)", "=60"},
      {"CENTERPRICE", "=-"},
      {"LIANGBIFUDU", "=-"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, Eval(c.text)) << c.text;
  LoadInstrument("600001", 0x1101, Words("5 5 5 5 5"));
  holder.m_pSource = source.get();
  EXPECT_EQ("=-", Eval("QIANGDU(5)"));
  // Seven bars: the last volume over the mean of bars 1 to 5.
  LoadInstrument(
      "600001", 0x1101,
      {"1 1 1 1 100", "1 1 1 1 100", "1 1 1 1 200", "1 1 1 1 300", "1 1 1 1 400", "1 1 1 1 500", "1 1 1 1 1500"});
  holder.m_pSource = source.get();
  EXPECT_EQ("=5", Eval("LIANGBIFUDU"));
  // Without a data source of the formula's own, no value.
  own = false;
  EXPECT_EQ("=-", Eval("BETWEENCLOSE"));
}

// A member list in the argument the BK_ functions read.
struct MemberCall {
  std::vector<BlockMemberQuote> quotes;
  std::vector<const BlockMemberQuote*> members;
  BlockMemberList list;
  nodElement node;
  FunctionArgs args;
  explicit MemberCall(const std::vector<BlockMemberQuote>& given) : quotes(given) {
    for (const BlockMemberQuote& quote : quotes) members.push_back(&quote);
    list.m_pMembers = members.data();
    list.m_nCount = (int)members.size();
    node.code = NODE_MEMBER_LIST;
    node.payload = &list;
    args.Append(&node);
  }
  ~MemberCall() { args.RemoveAll(); }
};

BlockMemberQuote Quote(const char* code, int previous, int price, DWORD volume, int unitFlag) {
  BlockMemberQuote quote;
  memset(&quote, 0, sizeof(quote));
  quote.m_code.type = 0x1101;
  memcpy(quote.m_code.code, code, 6);
  quote.m_lPrevClose = previous;
  quote.m_lNewPrice = price;
  quote.m_lTotal = volume;
  quote.m_fAmount = (float)volume;
  quote.m_nVolumeUnitFlag = unitFlag;
  return quote;
}

TEST_F(HostedLibraryTest, BlockStatisticsRestoreTheDataSource) {
  static_assert(sizeof(BlockMemberQuote) == 28, "member quote");
  host.Add("600001", 0x1101, 100, 1000);
  host.Add("600002", 0x1101, 0, 1000);
  host.Add("600003", 0x1101, 50, 1000);
  host.Add("600009", 0x1101, 7);
  LoadInstrument("600009", 0x1101, Words("1 2 3"));
  CExpression formula;
  holder.m_pSource = source.get();
  formula.SetSourceRef(&holder);
  auto call = [&](FunctionHandler handler, MemberCall& members, int* status) {
    DoubleValue result;
    CalcContext ctx;
    ctx.Init(0);
    *status = -1;
    handler(&result, &formula, &members.args, &ctx, status);
    return result.m_dValue;
  };
  int status = 0;
  MemberCall three(
      {Quote("600001", 1000, 1100, 12345, 0), Quote("600002", 1000, 0, 9, 1), Quote("600003", 1000, 900, 500, 1)});
  EXPECT_EQ(3, call(BlockCountFunction, three, &status));
  EXPECT_EQ(-20000, status);
  EXPECT_EQ(623, call(BlockVolumeFunction, three, &status));
  EXPECT_EQ(-10000, status);
  EXPECT_EQ(12845, call(BlockAmountFunction, three, &status));
  EXPECT_EQ(0, call(BlockChangeFunction, three, &status));
  EXPECT_EQ(0, call(BlockLeaderUpFunction, three, &status));
  EXPECT_EQ(0, status);
  EXPECT_EQ(2, call(BlockLeaderDownFunction, three, &status));
  // (123 + 500) / (10000 + 5000) shares.
  EXPECT_NEAR(623.0 / 15000, call(BlockDealFunction, three, &status), 1e-12);
  EXPECT_NEAR((123.0 / 10000 + 500.0 / 5000) / 2, call(BlockTurnoverFunction, three, &status), 1e-12);
  // The source is back on its own instrument and finance record.
  EXPECT_EQ(0, memcmp(source->m_pStock->m_code.code, "600009", 6));
  DoubleValue capital;
  source->GetTradableCapital(&capital);
  EXPECT_EQ(700, capital.m_dValue);

  MemberCall fell({Quote("600001", 1000, 900, 1, 1), Quote("600003", 1000, 800, 1, 1)});
  EXPECT_EQ(-1, call(BlockLeaderUpFunction, fell, &status));
  // A member with capital 0: no turnover, weight 1 in the weighted change.
  MemberCall zero({Quote("600002", 1000, 1100, 100, 1), Quote("600003", 1000, 900, 100, 1)});
  EXPECT_EQ(kNoValue, call(BlockDealFunction, zero, &status));
  EXPECT_EQ(kNoValue, call(BlockTurnoverFunction, zero, &status));
  EXPECT_NEAR((1 * 10.0 + 5000 * -10.0) / 5001, call(BlockWeightedChangeFunction, zero, &status), 1e-9);
  // A member without a previous close has no change to lead with.
  MemberCall unpriced({Quote("600008", 0, 1100, 100, 1), Quote("600003", 1000, 1050, 100, 1)});
  EXPECT_EQ(1, call(BlockLeaderUpFunction, unpriced, &status));
  // Without the member list there is no value.
  FunctionArgs none;
  DoubleValue result;
  CalcContext ctx;
  ctx.Init(0);
  BlockVolumeFunction(&result, &formula, &none, &ctx, &status);
  EXPECT_EQ(kNoValue, result.m_dValue);
}

TEST_F(LibraryTest, BothBarLoadsDivideTheVolumeAsADouble) {
  LoadCloses("1 2");
  bars[0].m_lTotal = 150;
  bars[1].m_lTotal = 4294967295u;
  CQVDataSource all(nullptr, SOURCE_DAY_DATES), one(nullptr, SOURCE_DAY_DATES);
  all.LoadBars(bars.data(), 2, 100, 1, 0, kCsvPriceUnit, 2, SERIES_ALL, FALSE);
  one.LoadBars(bars.data(), 2, 100, 1, 0, kCsvPriceUnit, 2, SERIES_VOLUME, FALSE);
  for (CQVDataSource* loaded : {&all, &one}) {
    EXPECT_EQ(1.5, loaded->GetSeries(SERIES_VOLUME)[0].m_dValue);
    EXPECT_EQ(42949672.95, loaded->GetSeries(SERIES_VOLUME)[1].m_dValue);
  }
}

TEST_F(LibraryTest, AFreedSeriesIsNoLongerBorrowed) {
  DoubleValue lent[3];
  CalcContext ctx;
  ctx.Init(0);
  ctx.BorrowSeries(lent, 3);
  ctx.FreeSeries();
  EXPECT_FALSE(ctx.flags & CALC_BORROWED_SERIES);
  // An array the context is then given is its own and freed with it (the
  // leak check of the sanitizer run sees one that is not).
  ctx.series = static_cast<DoubleValue*>(HostAlloc(3, kHostSeries));
  ctx.length = 3;
}

// The first interpreter that has numpy.
std::string NumpyPython() {
  for (const char* candidate : {"/usr/bin/python3", "python3"}) {
    std::string probe = std::string(candidate) + " -c 'import numpy' >/dev/null 2>&1";
    if (system(probe.c_str()) == 0) return candidate;
  }
  return "";
}

TEST_F(LibraryTest, AFixedPeriodGivesTheWindowsOfAPeriodReadPerBar) {
  // A fixed period moves its windows by running updates, a period read per
  // bar rescans each one: over a random walk with ties, single missing
  // closes and a gap longer than every window, both give the same cells.
  constexpr int kBars = 3000;
  bars.assign(kBars, StockDay());
  unsigned state = 777;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
  };
  int close = 15000;
  for (int i = 0; i < kBars; i++) {
    StockDay& bar = bars[(size_t)i];
    bar.m_lDate = 20000101 + i;
    // Steps of whole tens, so equal values recur and ties are exercised.
    close = std::max(close + ((int)(next() % 21) - 10) * 10, 1000);
    bool missing = (next() % 12 == 0) || (i >= 1500 && i < 1700);
    bar.m_lOpenPrice = bar.m_lMaxPrice = bar.m_lMinPrice = close;
    bar.m_lClosePrice = missing ? 2147483647 : close;
    bar.m_lTotal = 100;
  }
  source = MakeDataSource(bars);
  SetHostDefaults(source.get(), nullptr);
  auto series = [this](const std::string& text) {
    CompiledFormula compiled(text.c_str());
    EXPECT_EQ(0, compiled.errors) << text;
    CalcContext ctx;
    ctx.Init(0);
    ctx.dataSource = source.get();
    double value = 0;
    compiled.formula.CalcRoot(&value, &ctx);
    std::vector<double> cells;
    for (int i = 0; i < ctx.length; i++) cells.push_back(ctx.series[i].m_dValue);
    return cells;
  };
  // SUM and COUNT read a per-bar period as a whole number, so they take
  // whole periods, and a fixed 1 sums from the first bar, so they skip it;
  // the extremes also take fractions.
  // MA sums each window in bar order whatever the period's kind, so the
  // same bits; it reads a per-bar period as a whole number too.
  const char* functions[] = {"HHV", "LLV", "HHVBARS", "LLVBARS", "SUM", "COUNT", "MA"};
  const char* periods[] = {"0", "1", "2", "5", "20", "250", "256", "257", "1100", "5000", "2.5", "19.9"};
  for (const char* function : functions) {
    bool whole = std::string(function) == "SUM" || std::string(function) == "COUNT";
    bool average = std::string(function) == "MA";
    for (const char* period : periods) {
      if ((whole || average) && strchr(period, '.')) continue;
      if (whole && std::string(period) == "1") continue;
      std::string data = std::string(function) == "COUNT" ? "C>15000" : "C";
      std::string fixed = std::string(function) + "(" + data + "," + period + ")";
      std::string perBar = std::string(function) + "(" + data + ",O*0+" + period + ")";
      std::vector<double> expected = series(perBar), actual = series(fixed);
      ASSERT_EQ((size_t)kBars, expected.size()) << perBar;
      ASSERT_EQ((size_t)kBars, actual.size()) << fixed;
      int differing = 0;
      for (int i = 0; i < kBars && differing < 3; i++) {
        double a = actual[(size_t)i], e = expected[(size_t)i];
        bool same = (a == kNoValue) == (e == kNoValue) &&
                    (a == kNoValue || (whole ? fabs(a - e) <= 1e-9 * std::max(fabs(e), 1.0) : a == e));
        if (!same) {
          ADD_FAILURE() << fixed << " at bar " << i << ": " << a << ", rescanned " << e;
          differing++;
        }
      }
    }
  }
}

TEST_F(LibraryTest, SumsAndCountsOfPeriodsReadPerBarAreThoseOfAScan) {
  // Periods read per bar (0, drifting, jumping, missing) over data with
  // missing cells: whole numbers, whole numbers too large to add exactly,
  // and fractions. Every cell is the bar-order sum (count) of its window.
  constexpr int kBars = 3000;
  bars.assign(kBars, StockDay());
  unsigned state = 99;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
  };
  int close = 15000, period = 20;
  for (int i = 0; i < kBars; i++) {
    StockDay& bar = bars[(size_t)i];
    bar.m_lDate = 20000101 + i;
    close = std::max(close + ((int)(next() % 21) - 10) * 10, 1000);
    int roll = (int)(next() % 100);
    period = roll < 45 ? period + 1 : roll < 90 ? std::max(period - 1, 1) : roll < 94 ? period + 300 : 3;
    bar.m_lOpenPrice = roll == 95 ? 0 : roll == 96 ? 2147483647 : period * 1000;
    bar.m_lMaxPrice = bar.m_lMinPrice = close;
    bool missing = next() % 9 == 0 || (i >= 1000 && i < 1400);
    bar.m_lClosePrice = missing ? 2147483647 : close;
    bar.m_lTotal = 100;
  }
  source = MakeDataSource(bars);
  SetHostDefaults(source.get(), nullptr);
  const DoubleValue* opens = source->GetSeries(SERIES_OPEN);
  const struct {
    const char *text, *data;
    bool count;
  } functions[] = {{"SUM(DATE*(C>15),O)", "DATE*(C>15)", false},
                   {"SUM(DATE*(C>15)*1000000000,O)", "DATE*(C>15)*1000000000", false},
                   {"SUM(C,O)", "C", false},
                   {"COUNT(C>15,O)", "C>15", true}};
  for (const auto& f : functions) {
    auto cells = [this](const char* text) {
      CompiledFormula compiled(text);
      EXPECT_EQ(0, compiled.errors) << text;
      CalcContext ctx;
      ctx.Init(0);
      ctx.dataSource = source.get();
      double value = 0;
      compiled.formula.CalcRoot(&value, &ctx);
      std::vector<double> out;
      for (int i = 0; i < ctx.length; i++) out.push_back(ctx.series[i].m_dValue);
      return out;
    };
    std::vector<double> actual = cells(f.text), data = cells(f.data);
    ASSERT_EQ((size_t)kBars, actual.size()) << f.text;
    ASSERT_EQ((size_t)kBars, data.size()) << f.data;
    int differing = 0;
    for (int i = 0; i < kBars && differing < 3; i++) {
      double p = opens[i].m_dValue, expected = kNoValue;
      int whole = p != kNoValue ? (int)p : 0;
      long long from = whole > 0 ? (long long)i - whole + 1 : 0;
      double sum = 0;
      bool any = false;
      for (long long k = from; from >= 0 && k <= i; k++) {
        double x = data[(size_t)k];
        if (x == kNoValue || (f.count && x == 0)) continue;
        sum += f.count ? 1 : x;
        any = true;
      }
      if (any) expected = sum;
      if (actual[(size_t)i] != expected) {
        ADD_FAILURE() << f.text << " at bar " << i << ": " << actual[(size_t)i] << ", scanned " << expected;
        differing++;
      }
    }
  }
}

TEST_F(LibraryTest, ExtremesOfPeriodsReadPerBarAreThoseOfAScan) {
  // The period of each bar is its open: it drifts by a bar at a time, jumps
  // up and down, is 0, a fraction or missing; the closes have ties, missing
  // cells and a gap. Each cell is checked against a scan of its window.
  constexpr int kBars = 4000;
  bars.assign(kBars, StockDay());
  unsigned state = 4242;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
  };
  int close = 15000, period = 5000;
  for (int i = 0; i < kBars; i++) {
    StockDay& bar = bars[(size_t)i];
    bar.m_lDate = 20000101 + i;
    close = std::max(close + ((int)(next() % 21) - 10) * 10, 1000);
    int roll = (int)(next() % 100);
    if (roll < 40) period += 1000;
    else if (roll < 70) period = std::max(period - 1000, 1000);
    else if (roll < 73) period += 60000;
    else if (roll < 76) period = 2000;
    period = std::min(period, 300000);
    bar.m_lOpenPrice = roll == 80 ? 0 : roll == 81 ? 2500 : roll == 82 ? 2147483647 : period;
    bar.m_lMaxPrice = bar.m_lMinPrice = close;
    bool missing = next() % 10 == 0 || (i >= 2000 && i < 2300);
    bar.m_lClosePrice = missing ? 2147483647 : close;
    bar.m_lTotal = 100;
  }
  source = MakeDataSource(bars);
  SetHostDefaults(source.get(), nullptr);
  const DoubleValue* closes = source->GetSeries(SERIES_CLOSE);
  const DoubleValue* opens = source->GetSeries(SERIES_OPEN);
  const struct {
    const char* text;
    bool highest, bars;
  } functions[] = {{"HHV(C,O)", true, false},
                   {"LLV(C,O)", false, false},
                   {"HHVBARS(C,O)", true, true},
                   {"LLVBARS(C,O)", false, true}};
  for (const auto& f : functions) {
    CompiledFormula compiled(f.text);
    ASSERT_EQ(0, compiled.errors) << f.text;
    CalcContext ctx;
    ctx.Init(0);
    ctx.dataSource = source.get();
    double value = 0;
    compiled.formula.CalcRoot(&value, &ctx);
    ASSERT_EQ(kBars, ctx.length) << f.text;
    int differing = 0;
    for (int i = 0; i < kBars && differing < 3; i++) {
      // The window: from bar 0 for a period of 0 or one longer than the
      // bars so far (the extremes) and else the last p bars, a partial
      // first bar counting whole; none for a missing period.
      double p = opens[i].m_dValue, expected = kNoValue;
      long long from = -1;
      if (p != kNoValue) {
        if (p <= 0 || (!f.bars && p > i)) from = 0;
        else from = i - p + 1 > -1 ? (long long)(i - p + 1) : -1;
      }
      int at = -1;
      for (long long k = std::max(from, 0LL); from >= 0 && k <= i; k++) {
        double x = closes[k].m_dValue;
        if (x != kNoValue && (at < 0 || (f.highest ? x > closes[at].m_dValue : x < closes[at].m_dValue))) at = (int)k;
      }
      if (at >= 0) expected = f.bars ? i - at : closes[at].m_dValue;
      if (ctx.series[i].m_dValue != expected) {
        ADD_FAILURE() << f.text << " at bar " << i << " (period " << p << "): " << ctx.series[i].m_dValue
                      << ", scanned " << expected;
        differing++;
      }
    }
  }
}

TEST_F(LibraryTest, AveragesSpreadsAndRegressionAgreeWithNumpy) {
  // 10,000 bars of a random walk around 15 with missing closes: three at
  // the start, then about one in twenty.
  constexpr int kBars = 10000;
  bars.assign(kBars, StockDay());
  unsigned state = 12345;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
  };
  int close = 15000;
  for (int i = 0; i < kBars; i++) {
    StockDay& bar = bars[(size_t)i];
    bar.m_lDate = 20000101 + i;
    close += (int)(next() % 201) - 100;
    close = std::max(close, 1000);
    bool missing = i < 3 || next() % 20 == 0;
    bar.m_lOpenPrice = bar.m_lMaxPrice = bar.m_lMinPrice = close;
    bar.m_lClosePrice = missing ? 2147483647 : close;
    bar.m_lTotal = 100;
  }
  source = MakeDataSource(bars);
  SetHostDefaults(source.get(), nullptr);
  const char* formulas[] = {"MA(C,7)",   "MA(C,30)",   "EMA(C,12)", "SMA(C,9,2)",  "VAR(C,10)",    "VARP(C,10)",
                            "STD(C,10)", "STDP(C,10)", "STD(C,3)",  "VAR(C,50)",   "DEVSQ(C,10)",  "VARP(C+100000,5)",
                            "SUM(C,20)", "HHV(C,20)",  "LLV(C,20)", "SLOPE(C,14)", "FORCAST(C,14)"};
  std::vector<std::vector<double>> columns;
  for (const char* text : formulas) {
    CompiledFormula compiled(text);
    ASSERT_EQ(0, compiled.errors) << text;
    CalcContext ctx;
    ctx.Init(0);
    ctx.dataSource = source.get();
    double value = 0;
    compiled.formula.CalcRoot(&value, &ctx);
    ASSERT_EQ(kBars, ctx.length) << text;
    columns.emplace_back();
    for (int i = 0; i < kBars; i++) columns.back().push_back(ctx.series[i].m_dValue);
  }
  const DoubleValue* closes = source->GetSeries(SERIES_CLOSE);
  std::string path = suitepaths::BinaryDir() + "/formula-crosscheck-" + std::to_string(getpid()) + ".csv";
  FILE* file = fopen(path.c_str(), "w");
  ASSERT_TRUE(file);
  fprintf(file, "close");
  for (const char* text : formulas) fprintf(file, ";%s", text);
  fprintf(file, "\n");
  for (int i = 0; i < kBars; i++) {
    double x = closes[i].m_dValue;
    if (x == kNoValue) fprintf(file, "nan");
    else fprintf(file, "%.17g", x);
    for (const auto& column : columns) {
      if (column[(size_t)i] == kNoValue) fprintf(file, ";nan");
      else fprintf(file, ";%.17g", column[(size_t)i]);
    }
    fprintf(file, "\n");
  }
  fclose(file);
  std::string python = NumpyPython();
  ASSERT_FALSE(python.empty()) << "python3 with numpy (python3-numpy) is needed";
  std::string command =
      python + " " + suitepaths::SourceDir() + "/formulary/engine/tests/crosscheck.py " + path + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  int rc = pclose(pipe);
  remove(path.c_str());
  EXPECT_EQ(0, rc) << output;
  EXPECT_NE(std::string::npos, output.find("0 disagreements")) << output;
}

}  // namespace
