// The runs of the calculation service against fixture histories: the
// block report, the selections, the indicator values, the technical sort
// and the single-instrument calculation.
#include <gtest/gtest.h>

#include <new>

#include "quotation/foundation/tests/support.h"
#include "formulary/engine/DataSource.h"
#include "quotation/indicators/FormulaCalc.h"
#include "quotation/indicators/FormulaHostData.h"
#include "quotation/indicators/tests/support.h"

namespace indicators {
namespace {

using namespace testing;

// A block column: the number of members, or (status 1) the index of the
// member named by the first argument.
DoubleValue* MemberCount(DoubleValue* result, const ColumnCall& call, int* status) {
  result->m_dValue = call.members ? static_cast<double>(call.members->size()) : kNoValue;
  *status = BlockValueStatus;
  return result;
}
DoubleValue* LastMember(DoubleValue* result, const ColumnCall& call, int* status) {
  result->m_dValue = call.members && !call.members->empty() ? static_cast<double>(call.members->size() - 1) : kNoValue;
  return result;
}
// A bar column: the bar index plus the first argument.
DoubleValue* BarPlusArgument(DoubleValue* result, const ColumnCall& call, int* status) {
  const double bar = call.argument && call.argument->GetKind() == CalcArgument::kColumnBar
                         ? static_cast<double>(call.argument->m_nFirst)
                         : kNoValue;
  result->m_dValue = bar + (call.arguments && !call.arguments->empty() ? (*call.arguments)[0] : 0);
  return result;
}

// A block column: the sum of the members' records (each an int).
DoubleValue* RecordSum(DoubleValue* result, const ColumnCall& call, int* status) {
  double sum = 0;
  if (call.members)
    for (const void* record : *call.members) sum += *static_cast<const int*>(record);
  result->m_dValue = sum;
  *status = BlockValueStatus;
  return result;
}

// The real-time records of gold market codes (0x6100, the fixture's).
QuoteMap GoldQuotes(const std::vector<const char*>& codes, const void* record) {
  QuoteMap quotes;
  for (const char* text : codes) {
    CodeInfo code{};
    code.type = 0x6100;
    memcpy(code.code, text, std::min(strlen(text), sizeof code.code));
    quotes[QuoteKeyOf(code)] = record;
  }
  return quotes;
}

// A column whose evaluation runs out of memory.
DoubleValue* OutOfMemory(DoubleValue*, const ColumnCall&, int*) { throw std::bad_alloc(); }

class RunsTest : public ::testing::Test {
 protected:
  RunsTest() {
    formulas.Add("UP", "A:C;");
    formulas.Add("TWO", "M:C*2; N:C+1;");
    // Fifty instruments: G00000 ... G00049, closes 10 ... 19 over ten days
    // from 1 March, the last close 10 + i % 10; the last ten have no
    // history.
    for (int i = 0; i < 50; i++) {
      char code[8];
      snprintf(code, sizeof code, "G%05d", i);
      stocks.Add(code, code);
      if (i >= 40) continue;
      std::vector<double> closes = {10, 11, 12, 13, 14, 15, 16, 17, 18, double(10 + i % 10)};
      link.histories[code] = DayBars(20240301, closes);
      link.shares[code] = 1000 + i;
    }
    calc.SetNotifyWindow(window.hwnd());
    calc.SetInstruments(stocks.list);
    calc.SetRequest(&request);
  }

  void Run() {
    ASSERT_EQ(1, calc.StartCalc());
    ASSERT_TRUE(PumpUntil([this] { return !calc.Running(); }));
    calc.StopCalc();
    calc.DeliverReports();
  }

  TempProgramFolder folder;
  TestFormulas formulas;
  FixtureLink link;
  Instruments stocks;
  FormulaCalcRequest request;
  RecordingWindow window;
  CFormulaCalc calc{&link};
};

TEST_F(RunsTest, ABlockReportWithoutColumnsSendsOnlyItsEnd) {
  request.flags = CalcFlag::BlockReport;
  FormulaColumns columns;
  request.columns = &columns;
  Run();
  EXPECT_EQ(std::vector<WPARAM>{CalcReportCode::End}, window.Codes());
  const std::string log = ReadFileBytes(folder.Native("Setting/runlog.dat"));
  EXPECT_NE(std::string::npos, log.find("模块：FormulaCalcl  文件：.\\FormulaCalc 行：")) << log;
  EXPECT_NE(std::string::npos, log.find("描述：开始计算")) << log;
  EXPECT_NE(std::string::npos, log.find("描述：非法终止")) << log;
}

TEST_F(RunsTest, ABlockReportSkipsEmptyBlocksAndUnknownMembers) {
  const int record = 0;
  QuoteMap codes = GoldQuotes({"G00000", "G00001", "G00003"}, &record);
  CalcBlock first{"甲", {stocks.list[0], stocks.list[1], stocks.list[2]}};
  CalcBlock empty{"乙", {}};
  CalcBlock last{"丙", {stocks.list[3], nullptr}};
  std::vector<CalcBlock*> blocks = {&first, &empty, nullptr, &last};
  FormulaColumnItem count{12000, "个数", {}, &MemberCount};
  FormulaColumnItem leader{12001, "领先", {}, &LastMember};
  FormulaColumns columns;
  columns.columns = {&count, &leader};
  request.flags = CalcFlag::BlockReport;
  request.blocks = &blocks;
  request.codeMap = &codes;
  request.columns = &columns;
  Run();
  ASSERT_EQ((std::vector<WPARAM>{CalcReportCode::ColumnRange, CalcReportCode::Progress, CalcReportCode::Progress,
                                 CalcReportCode::End}),
            window.Codes());
  const Received& range = window.received[0];
  EXPECT_EQ(12000, range.first);
  EXPECT_EQ(12001, range.last) << "own ids: the last id itself";
  ASSERT_EQ(2u, range.columns.size());
  const Received& a = window.received[1];
  EXPECT_EQ(0, a.index);
  EXPECT_EQ(4, a.total);
  ASSERT_EQ(1u, a.values.size());
  EXPECT_EQ(2, a.values[0].at(12000)) << "G00002 is not in the code map";
  EXPECT_EQ("G00001", a.texts[0].at(12001));
  const Received& c = window.received[2];
  EXPECT_EQ(3, c.index);
  EXPECT_EQ(1, c.values[0].at(12000));
  EXPECT_EQ("G00003", c.texts[0].at(12001));
}

// One code on two bourses names two instruments: each member of a block
// takes the real-time record of its own bourse.
TEST_F(RunsTest, ABlockReportTakesEachMembersRecordOfItsOwnBourse) {
  const int shanghai = 1, international = 2;
  StockUserInfo* abroad = stocks.Add("G00000");
  abroad->codeInfo.type = 0x6300;
  QuoteMap codes = GoldQuotes({"G00000"}, &shanghai);
  codes[QuoteKeyOf(abroad->codeInfo)] = &international;
  CalcBlock home{"甲", {stocks.list[0]}};
  CalcBlock away{"乙", {abroad}};
  CalcBlock both{"丙", {abroad, stocks.list[0]}};
  std::vector<CalcBlock*> blocks = {&home, &away, &both};
  FormulaColumnItem sum{12000, "合计", {}, &RecordSum};
  FormulaColumns columns;
  columns.columns = {&sum};
  request.flags = CalcFlag::BlockReport;
  request.blocks = &blocks;
  request.codeMap = &codes;
  request.columns = &columns;
  Run();
  std::vector<double> sums;
  for (const Received& r : window.received)
    if (r.code == CalcReportCode::Progress) sums.push_back(r.values.at(0).at(12000));
  EXPECT_EQ((std::vector<double>{1, 2, 3}), sums);
}

TEST_F(RunsTest, ABlockReportToAClosedWindowSendsNothing) {
  const int record = 0;
  QuoteMap codes = GoldQuotes({"G00000"}, &record);
  CalcBlock block{"甲", {stocks.list[0]}};
  std::vector<CalcBlock*> blocks = {&block, &block};
  FormulaColumnItem count{12000, "个数", {}, &MemberCount};
  FormulaColumns columns;
  columns.columns = {&count};
  request.flags = CalcFlag::BlockReport;
  request.blocks = &blocks;
  request.codeMap = &codes;
  request.columns = &columns;
  window.Destroy();
  // The column report finds the window gone; the run then skips its sends.
  link.onRead = nullptr;
  Run();
  EXPECT_TRUE(window.received.empty());
}

TEST_F(RunsTest, ConditionSelectionKeepsSuccessDatesOnlyWhenAsked) {
  auto up = MakeCondition("UP", "A", 0, "15");
  FormulaColumnItem column{0, "列", {}, &BarPlusArgument};
  FormulaColumns columns;
  columns.columns = {&column};
  request.single = up.get();
  request.range = &request;
  request.columns = &columns;
  for (bool keep : {false, true}) {
    window.received.clear();
    request.flags = CalcFlag::Single | CalcFlag::AllBars | (keep ? CalcFlag::KeepDates : 0);
    Run();
    ASSERT_EQ(CalcReportCode::ColumnRange, window.received.front().code);
    EXPECT_EQ(FirstColumnId, window.received.front().first);
    EXPECT_EQ(FirstColumnId + 1, window.received.front().last) << "one past the last id";
    ASSERT_EQ(52u, window.received.size());
    // Every instrument with history closes above 15 on 7 to 9 March.
    EXPECT_EQ(40, window.received[50].selected);
    EXPECT_FALSE(window.received[41 + 10].hasResult);
    std::vector<SuccResult> dates;
    EXPECT_EQ(keep, calc.FindSuccessList("G00007", &dates));
    if (keep) {
      // 20240307 ... 20240309 and the last day (close 17).
      ASSERT_EQ(4u, dates.size());
      EXPECT_EQ(20240307, dates.front().date);
      EXPECT_EQ(20240310, dates.back().date);
    }
  }
}

TEST_F(RunsTest, DataFieldConditionsHoldOnEveryDateOfTheirGroup) {
  // A real-time field (10001) and a finance field (11157) above 5, each
  // beside a formula condition in an all-group.
  for (int i = 0; i < 50; i++) {
    char code[8];
    snprintf(code, sizeof code, "G%05d", i);
    link.finance[code][10001] = i % 2 ? 9 : 1;
    if (i < 10) link.finance[code][11157] = 6;
  }
  auto realtime = MakeCondition("现价", "10001", 0, "5", DataFieldKind);
  auto finance = MakeCondition("流通股", "11157", 0, "5", DataFieldKind);
  auto high = MakeCondition("UP", "A", 0, "17");
  auto groups = MakeGroups({{{realtime.get(), high.get(), finance.get()}, 1, 0, 0}});
  request.flags = CalcFlag::Groups | CalcFlag::AllBars | CalcFlag::KeepDates;
  request.groups = groups.get();
  request.range = &request;
  Run();
  // Odd instruments below G00010: 9 March (18) and the last day for 9.
  std::vector<SuccResult> dates;
  ASSERT_TRUE(calc.FindSuccessList("G00009", &dates));
  EXPECT_EQ(2u, dates.size());
  ASSERT_TRUE(calc.FindSuccessList("G00001", &dates));
  ASSERT_EQ(1u, dates.size());
  EXPECT_EQ(20240309, dates[0].date);
  EXPECT_FALSE(calc.FindSuccessList("G00002", nullptr)) << "its real-time field is 1";
  EXPECT_FALSE(calc.FindSuccessList("G00011", nullptr)) << "no finance field";
  EXPECT_EQ(5, window.received[49].selected);
}

TEST_F(RunsTest, AStoppedBlockReportLogsItAndStillEnds) {
  const int record = 0;
  QuoteMap codes = GoldQuotes({"G00000"}, &record);
  CalcBlock block{"甲", {stocks.list[0]}};
  std::vector<CalcBlock*> blocks(20, &block);
  std::atomic<bool> stopped{false};
  FormulaColumnItem count{12000, "个数", {}, &MemberCount};
  FormulaColumns columns;
  columns.columns = {&count};
  request.flags = CalcFlag::BlockReport;
  request.blocks = &blocks;
  request.codeMap = &codes;
  request.columns = &columns;
  // The window stops the run on the first block's report.
  window.onReport = [&](const Received& r) {
    if (r.code == CalcReportCode::Progress && !stopped) {
      stopped = true;
      calc.RequestStop();
    }
  };
  ASSERT_EQ(1, calc.StartCalc());
  ASSERT_TRUE(PumpUntil([&] { return window.Count(CalcReportCode::End) == 1; }));
  calc.StopCalc();
  EXPECT_EQ(CalcReportCode::End, window.received.back().code);
  const std::string log = ReadFileBytes(folder.Native("Setting/runlog.dat"));
  // The run may have reported every block before the stop arrived.
  if (window.Count(CalcReportCode::Progress) < blocks.size()) {
    EXPECT_NE(std::string::npos, log.find("描述：计算终止")) << log;
  }
}

TEST_F(RunsTest, ConditionSelectionWithoutConditionsSendsOnlyItsEnd) {
  request.flags = CalcFlag::AllBars;
  request.range = &request;
  Run();
  EXPECT_EQ(std::vector<WPARAM>{CalcReportCode::End}, window.Codes());
}

TEST_F(RunsTest, ConditionSelectionPairsEveryGroup) {
  // Group 1: the close above 17 (9 March, and the last day for i % 10 > 7);
  // group 2: the close above 12 within 0 to 1 day before.
  auto high = MakeCondition("UP", "A", 0, "17");
  auto rising = MakeCondition("UP", "A", 0, "12");
  auto groups = MakeGroups({{{high.get()}, 0, 0, 0}, {{rising.get()}, 0, 0, 1}});
  request.flags = CalcFlag::Groups | CalcFlag::AllBars;
  request.groups = groups.get();
  request.range = &request;
  Run();
  std::vector<SuccResult> dates;
  ASSERT_TRUE(calc.FindSuccessList("G00009", &dates));
  // 9 March pairs with 8 and 9 March; 10 March (close 19) with 9 and 10.
  EXPECT_EQ(4u, dates.size());
  ASSERT_TRUE(calc.FindSuccessList("G00000", &dates));
  EXPECT_EQ(2u, dates.size());
}

TEST_F(RunsTest, IntelligentSelectionWritesEveryConditionsInstruments) {
  // Each condition's section is named by its formula.
  formulas.Add("LOW", "A:C;");
  auto above = MakeCondition("UP", "A", 0, "17");
  auto below = MakeCondition("LOW", "A", 1, "11");
  auto groups = MakeGroups({{{above.get()}, 0, 0, 0}, {{below.get()}, 0, 0, 0}});
  request.flags = CalcFlag::IntelligentSelect;
  request.groups = groups.get();
  request.rangeEnd = 20240311;
  request.rangeStart = 0;
  const std::string path = folder.Native("Setting/IntelligentSelect.ini");
  ASSERT_FALSE(FileExists(path));
  Run();
  ASSERT_TRUE(FileExists(path)) << "the first write creates the file";
  const std::string written = ReadFileBytes(path);
  // Both groups' conditions are written; the last closes above 17 are those
  // of i % 10 of 8 and 9, below 11 of i % 10 of 0.
  EXPECT_NE(std::string::npos, written.find("G00008=")) << written;
  EXPECT_NE(std::string::npos, written.find("G00039=")) << written;
  EXPECT_NE(std::string::npos, written.find("G00030=")) << written;
  EXPECT_EQ(std::string::npos, written.find("G00005=")) << written;
  EXPECT_EQ(2u, std::count(written.begin(), written.end(), '[')) << written;

  // An end date before every bar selects nothing; the sections are
  // rewritten empty.
  request.rangeEnd = 20240101;
  window.received.clear();
  Run();
  EXPECT_EQ(std::string::npos, ReadFileBytes(path).find("G000"));
  EXPECT_EQ(0, window.received[49].selected);
}

TEST_F(RunsTest, IntelligentSelectionInValueModeReportsTheValueBeforeTheEnd) {
  auto up = MakeCondition("UP", "A", 0, "0");
  request.flags = CalcFlag::IntelligentSelect | CalcFlag::TechSort;
  request.single = up.get();
  request.rangeEnd = 20240305;  // the bars of 1 to 4 March
  request.rangeStart = 2;
  Run();
  ASSERT_EQ(51u, window.received.size());
  EXPECT_TRUE(window.received[0].hasResult);
  EXPECT_DOUBLE_EQ(13, window.received[0].value);
  EXPECT_EQ(kNoValue, window.received[45].value) << "no history";
}

TEST_F(RunsTest, IndicatorValuesPerInstrumentAndAFinalReport) {
  calc.SetInstruments({stocks.list[3], stocks.list[45]});
  // Without a line name: the formula's last line.
  auto up = MakeCondition("UP", "", 0, "0");
  auto twice = MakeCondition("TWO", "M", 0, "0");
  auto plus = MakeCondition("TWO", "N", 0, "0");
  auto groups = MakeGroups({{{up.get(), twice.get(), plus.get()}, 0, 0, 0}});
  request.flags = CalcFlag::IndicatorValues;
  request.groups = groups.get();
  Run();
  ASSERT_EQ(3u, window.received.size());
  EXPECT_EQ(0, window.received[0].position);
  EXPECT_EQ((std::vector<double>{13, 26, 14, 1003}), window.received[0].numbers);
  EXPECT_EQ(1, window.received[1].position);
  EXPECT_EQ((std::vector<double>{0, 0, 0, 0}), window.received[1].numbers) << "no history, no shares";
  EXPECT_EQ(4, window.received[2].position);
  EXPECT_EQ(0u, window.Count(CalcReportCode::End));
}

// A run's formula reads DYNAINFO of the instrument it is evaluated on: the
// run's thread asks the data link for a copy of the store's snapshot (no
// window, no record of the main thread's tables); an instrument without a
// snapshot has no value.
TEST_F(RunsTest, AFormulaOfARunReadsTheInstrumentsRealTimeRecordThroughTheLink) {
  SetRecordReaders(StoreRecordReaders());
  formulas.Add("LIVE", "A:DYNAINFO(7);");
  store::StockSnapshot snapshot{};
  memcpy(snapshot.record.stock + 4, &stocks.list[3]->codeInfo, sizeof(CodeInfo));
  const int32_t newest = 12345;  // in the fixture's price unit
  memcpy(snapshot.record.realTime + 12, &newest, sizeof newest);
  link.snapshots["G00003"] = snapshot;
  calc.SetInstruments({stocks.list[3], stocks.list[4]});
  auto live = MakeCondition("LIVE", "A", 0, "0");
  auto groups = MakeGroups({{{live.get()}, 0, 0, 0}});
  request.flags = CalcFlag::IndicatorValues;
  request.groups = groups.get();
  Run();
  SetRecordReaders(RecordReaders{});
  ASSERT_EQ(3u, window.received.size());
  ASSERT_FALSE(window.received[0].numbers.empty());
  EXPECT_DOUBLE_EQ(12.345, window.received[0].numbers[0]);
  ASSERT_FALSE(window.received[1].numbers.empty());
  EXPECT_NE(12.345, window.received[1].numbers[0]) << "no snapshot of its own";
}

TEST_F(RunsTest, TechnicalSortNumbersItsLinesAndFindsTheRangeEnd) {
  auto sorted = MakeCondition("TWO", "M", 0, "0");
  FormulaColumnItem column{0, "列", {100}, &BarPlusArgument};
  FormulaColumns columns;
  columns.columns = {&column};
  columns.sortItems = {sorted.get()};
  calc.SetInstruments({stocks.list[1], stocks.list[45]});
  request.columns = &columns;
  const struct {
    uint16_t flags;
    int32_t start, end;
    double column, twice;
  } cases[] = {
      {0, 0, 20240305, 104, 28},                              // the bar of 5 March; the argument unchanged
      {0, 20240303, 20240305, 4 + 3, 28},                     // range length 3 from 3 March
      {0, 0, 20240320, kNoValue, kNoValue},                   // after the last bar: nothing
      {CalcFlag::EndAtInsertPosition, 0, 20240320, 109, 22},  // the last bar
  };
  for (const auto& c : cases) {
    window.received.clear();
    request.flags = CalcFlag::TechSort | c.flags;
    request.rangeStart = c.start;
    request.rangeEnd = c.end;
    column.arguments = {100};
    Run();
    ASSERT_EQ(5u, window.received.size()) << c.end;
    // The column's id first, then the sort lines' ids after it.
    EXPECT_EQ(FirstColumnId, window.received[0].first);
    const Received& lines = window.received[1];
    ASSERT_EQ(CalcReportCode::ColumnRange, lines.code);
    ASSERT_EQ(2u, lines.columns.size());
    EXPECT_EQ(std::make_pair(FirstColumnId + 1, std::string("TWO.M")), lines.columns[0]);
    EXPECT_EQ(FirstColumnId + 3, lines.last);
    const Received& first = window.received[2];
    ASSERT_EQ(2u, first.values.size());
    auto at = [](const std::map<int, double>& values, int id) {
      auto found = values.find(id);
      return found == values.end() ? kNoValue : found->second;
    };
    EXPECT_EQ(c.column, at(first.values[0], FirstColumnId)) << c.end;
    EXPECT_EQ(c.twice, at(first.values[1], FirstColumnId + 1)) << c.end;
    // Without history still reported, with empty holders.
    EXPECT_TRUE(window.received[3].values[0].empty());
    EXPECT_TRUE(window.received[3].values[1].empty());
    EXPECT_EQ(CalcReportCode::End, window.received[4].code);
  }
}

// Memory running out in the middle of a block report or a technical sort
// is logged; what the run made is freed, the end is still told and the
// service can run again.
TEST_F(RunsTest, AnAllocationFailureIsLoggedAndTheRunStillEnds) {
  const int record = 0;
  QuoteMap codes = GoldQuotes({"G00000"}, &record);
  CalcBlock block{"甲", {stocks.list[0]}};
  std::vector<CalcBlock*> blocks = {&block};
  FormulaColumnItem failing{12000, "失败", {}, &OutOfMemory};
  FormulaColumnItem count{12001, "个数", {}, &MemberCount};
  FormulaColumns columns;
  columns.columns = {&count, &failing};
  calc.SetInstruments({stocks.list[1]});
  request.blocks = &blocks;
  request.codeMap = &codes;
  request.columns = &columns;
  // The sort evaluates its columns at the bar of the end date: the last bar
  // here (an end before every bar would leave the columns unevaluated).
  request.rangeEnd = 20240310;
  auto failures = [this] {
    const std::string log = ReadFileBytes(folder.Native("Setting/runlog.dat"));
    EXPECT_EQ(std::string::npos, log.find("Exception")) << log;
    size_t count = 0;
    for (size_t at = log.find("描述：分配内存错误"); at != std::string::npos;
         at = log.find("描述：分配内存错误", at + 1))
      count++;
    return count;
  };
  for (uint16_t flags : {CalcFlag::BlockReport, CalcFlag::TechSort}) {
    SCOPED_TRACE(flags);
    const size_t logged = failures();
    window.received.clear();
    request.flags = flags;
    Run();
    EXPECT_EQ(1u, window.Count(CalcReportCode::End));
    EXPECT_EQ(0u, window.Count(CalcReportCode::Progress)) << "no half result is reported";
    EXPECT_EQ(logged + 1, failures()) << "each run logs its own failure";
  }
  // the same request without the failing column runs whole
  columns.columns = {&count};
  window.received.clear();
  request.flags = CalcFlag::BlockReport;
  Run();
  EXPECT_EQ(1u, window.Count(CalcReportCode::Progress));
  EXPECT_EQ(1u, window.Count(CalcReportCode::End));
}

TEST_F(RunsTest, TechnicalSortWithoutItsColumnRecordOnlyEnds) {
  request.flags = CalcFlag::TechSort;
  Run();
  EXPECT_EQ(std::vector<WPARAM>{CalcReportCode::End}, window.Codes());
}

TEST_F(RunsTest, SingleInstrumentCalculationResults) {
  DoubleValue buffers[3][16];
  ExchCalcResultLine lines[3] = {{0, buffers[0], 16}, {0, buffers[1], 16}, {0, buffers[2], 16}};
  const CodeInfo code = stocks.list[2]->codeInfo, unknown = stocks.list[45]->codeInfo;
  const struct {
    const char* name;
    const CodeInfo* code;
    const char* formula;
    int period;
    int32_t start, end;
    int capacity;
    int result;
    int count;
    double first;
  } cases[] = {
      {"whole range", &code, "TWO", 6, 20240301, 20240310, 16, ExchResult::Done, 10, 20},
      {"from 4 March to 6 March", &code, "TWO", 6, 20240304, 20240306, 16, ExchResult::Done, 3, 26},
      {"an end date between bars keeps the bars before it", &code, "TWO", 6, 0, 20240305, 16, ExchResult::Done, 5, 20},
      {"start after end: from the first bar", &code, "TWO", 6, 20240308, 20240303, 16, ExchResult::Done, 3, 20},
      {"end before every bar", &code, "TWO", 6, 0, 20240101, 16, ExchResult::NoHistory, 0, 0},
      {"no history", &unknown, "TWO", 6, 0, 20240310, 16, ExchResult::NoHistory, 0, 0},
      {"no such period", &code, "TWO", 11, 0, 20240310, 16, ExchResult::BadRequest, 0, 0},
      {"no such formula", &code, "NOSUCH", 6, 0, 20240310, 16, ExchResult::NoLine, 0, 0},
      {"a buffer too small", &code, "TWO", 6, 0, 20240310, 4, ExchResult::Failed, 0, 0},
  };
  for (const auto& c : cases) {
    ExchCalcRequest exch;
    exch.code = c.code;
    exch.formulaName = c.formula;
    exch.lineNames[0] = "M";
    exch.lineNames[1] = "N";
    exch.startDate = c.start;
    exch.endDate = c.end;
    exch.periodId = c.period;
    for (auto& line : lines) {
      line.count = 0;
      line.capacity = c.capacity;
    }
    exch.results = lines;
    EXPECT_EQ(c.result, calc.IvrelExchCalc(&exch)) << c.name;
    if (c.result != ExchResult::Done) continue;
    EXPECT_EQ(c.count, lines[0].count) << c.name;
    EXPECT_EQ(c.count, lines[1].count) << c.name;
    EXPECT_EQ(0, lines[2].count) << c.name;
    EXPECT_DOUBLE_EQ(c.first, buffers[0][0].m_dValue) << c.name;
    EXPECT_DOUBLE_EQ(c.first / 2 + 1, buffers[1][0].m_dValue) << c.name;
  }
  EXPECT_EQ(ExchResult::BadRequest, calc.IvrelExchCalc(nullptr));
}

}  // namespace
}  // namespace indicators
