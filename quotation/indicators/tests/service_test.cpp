// The calculation service's start and stop, the choice of the run, the
// success map and the reports' road to the window.
#include <gtest/gtest.h>

#include "formulary/engine/DataSource.h"
#include "formulary/engine/ParseNodes.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/indicators/FormulaCalc.h"
#include "quotation/indicators/FormulaEvaluator.h"
#include "quotation/indicators/IntelligentSelect.h"
#include "quotation/indicators/tests/support.h"

namespace indicators {
namespace {

using namespace testing;

// Each of the ten instruments, G00000 to G00009, has four daily bars closing at 9, 10, 11 and 8 +
// i. The formula UP returns the close as line A, and the condition compares its last value with
// 10. G00002 ends exactly at 10 and is not chosen, G00003 ends at 11 and is, so a full run selects
// seven.
class ServiceTest : public ::testing::Test {
 protected:
  ServiceTest() {
    formulas.Add("UP", "A:C;");
    for (int i = 0; i < 10; i++) {
      char code[8];
      // Six characters and the terminator fit the eight bytes.
      snprintf(code, sizeof code, "G%05d", i);
      stocks.Add(code);
      link.histories[code] = DayBars(20240101, {9, 10, 11, double(8 + i)});
    }
    condition = MakeCondition("UP", "A", 0, "10");
    request.flags = CalcFlag::Single;
    request.single = condition.get();
    // The request serves as its own instrument range. A condition selection refuses to start while
    // this pointer is null.
    request.range = &request;
    calc.SetRequest(&request);
    calc.SetNotifyWindow(window.hwnd());
    calc.SetInstruments(stocks.list);
  }

  TempProgramFolder folder;
  TestFormulas formulas;
  FixtureLink link;
  Instruments stocks;
  std::unique_ptr<SingleSelCondition> condition;
  FormulaCalcRequest request;
  RecordingWindow window;
  // Declared last, so it is destroyed first, while the link, the request, the instruments and the
  // window it was given still exist.
  CFormulaCalc calc{&link};

  // Dispatches messages on the test's thread until the end report is recorded. It returns false if
  // the time runs out first.
  bool Ended() {
    return PumpUntil([this] { return window.Count(CalcReportCode::End) > 0; });
  }
};

// A missing request or range gives -1, an empty instrument list gives -2 and a started run gives
// 1.
TEST_F(ServiceTest, StartResultsOfMissingAndEmptyRequests) {
  calc.SetRequest(nullptr);
  EXPECT_EQ(-1, calc.StartCalc());
  calc.SetRequest(&request);
  request.range = nullptr;
  EXPECT_EQ(-1, calc.StartCalc()) << "a condition selection needs its instrument range";
  request.range = &request;
  calc.SetInstruments({});
  EXPECT_EQ(-2, calc.StartCalc());
  EXPECT_FALSE(calc.Running());
  // The condition is never true, so this simply dispatches for 50 ms, giving a wrongly sent report
  // time to arrive.
  PumpUntil([] { return false; }, 50);
  EXPECT_TRUE(window.received.empty()) << "nothing started, nothing reported";
  // Runs other than the condition selection start without a range.
  request.flags = CalcFlag::IndicatorValues;
  request.range = nullptr;
  EXPECT_EQ(1, calc.StartCalc());
  calc.StopCalc();
}

// Ten progress reports and one end report make the eleven records. The index follows the
// instrument order, and the selected count grows as the run goes: 0 for the first three, 1 at
// index 3, 7 at index 9.
TEST_F(ServiceTest, AConditionSelectionReportsEveryInstrumentThenItsEnd) {
  ASSERT_EQ(1, calc.StartCalc());
  ASSERT_TRUE(Ended());
  calc.StopCalc();
  ASSERT_EQ(11u, window.received.size());
  int chosen = 0;
  for (int i = 0; i < 10; i++) {
    const Received& r = window.received[static_cast<size_t>(i)];
    EXPECT_EQ(CalcReportCode::Progress, r.code);
    EXPECT_EQ(i, r.index);
    EXPECT_EQ(10, r.total);
    // The last close is 8 + i: above 10 from the fourth instrument on.
    EXPECT_EQ(i >= 3, r.hasResult) << i;
    chosen += r.hasResult;
    EXPECT_EQ(chosen, r.selected);
    if (r.hasResult) {
      EXPECT_EQ(static_cast<size_t>(chosen), r.selectedCodes.size());
    }
  }
  // The end report carries the flag of the run in its raw parameter instead of a pointer to a
  // record.
  EXPECT_EQ(CalcFlag::Single, static_cast<uint16_t>(window.received.back().raw));
  EXPECT_EQ(CalcState::Idle, calc.State());
  // In the comparison -1 converts to the largest size_t, which is npos, so the check fails when
  // the text is not found.
  EXPECT_NE(-1, std::string(calc.ConditionText()).find("1.下列条件之一成立\r\n1.1[日线]技术指标:UP"));
}

TEST_F(ServiceTest, TheFirstFlagOfThePriorityWins) {
  // Intelligent selection before the block report: it writes its file.
  request.flags = CalcFlag::IntelligentSelect | CalcFlag::BlockReport | CalcFlag::Single;
  request.rangeEnd = 20991231;
  // The file starts out empty, so a [UP] section found afterwards must have been written by this
  // run.
  WriteFileBytes(folder.Native("Setting/IntelligentSelect.ini"), "");
  ASSERT_EQ(1, calc.StartCalc());
  ASSERT_TRUE(Ended());
  calc.StopCalc();
  EXPECT_EQ(10u, window.Count(CalcReportCode::Progress));
  EXPECT_NE(std::string::npos, ReadFileBytes(folder.Native("Setting/IntelligentSelect.ini")).find("[UP]"));
}

// An empty code is refused, and a second list for a known code is refused without touching the
// first.
TEST_F(ServiceTest, TheFirstSuccessListOfACodeIsKept) {
  EXPECT_FALSE(calc.AddSuccessList("", {{1, 1}}));
  EXPECT_TRUE(calc.AddSuccessList("AU9999", {{20240101, 3}}));
  EXPECT_FALSE(calc.AddSuccessList("AU9999", {{20240202, 4}}));
  std::vector<SuccResult> list;
  ASSERT_TRUE(calc.FindSuccessList("AU9999", &list));
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ(20240101, list[0].date);
  EXPECT_FALSE(calc.FindSuccessList("AG9999", &list));
  // A new condition selection starts from an empty map.
  ASSERT_EQ(1, calc.StartCalc());
  calc.StopCalc();
  // The run covers only the G codes, so it cannot have put AU9999 back itself.
  EXPECT_FALSE(calc.FindSuccessList("AU9999", nullptr));
}

TEST_F(ServiceTest, StartingWhileARunIsActiveStopsItFirst) {
  // The first run waits in its first read until the second start asked
  // it to stop.
  std::atomic<bool> release{false};
  // Counts the reads. Only the one that finds zero waits for the release, so the second run's
  // reads pass straight through.
  std::atomic<int> blocked{0};
  link.onRead = [&] {
    if (blocked++ == 0)
      while (!release) std::this_thread::yield();
  };
  ASSERT_EQ(1, calc.StartCalc());
  while (blocked == 0) std::this_thread::yield();
  // The second StartCalc keeps this thread busy until the first run has ended, so another thread
  // has to release the blocked read. It does so once the state shows Stopping, which proves that
  // the stop was asked for first.
  std::thread releaser([&] {
    while (calc.State() != CalcState::Stopping) std::this_thread::yield();
    release = true;
  });
  EXPECT_EQ(1, calc.StartCalc());
  releaser.join();
  // Both runs report their end, the stopped one as well.
  ASSERT_TRUE(PumpUntil([this] { return window.Count(CalcReportCode::End) == 2; }));
  calc.StopCalc();
  // The first run ended after its first instrument; the second ran whole.
  EXPECT_EQ(11u, window.Count(CalcReportCode::Progress));
}

TEST_F(ServiceTest, TheSingleInstrumentCalculationWaitsForNoRun) {
  // Holds every read until it is set, so the run is certain to be active when the single
  // calculation is tried.
  std::atomic<bool> release{false};
  link.onRead = [&] {
    while (!release) std::this_thread::yield();
  };
  ASSERT_EQ(1, calc.StartCalc());
  ExchCalcRequest exch;
  exch.code = &stocks.list[0]->codeInfo;
  exch.formulaName = "UP";
  exch.periodId = 6;
  exch.endDate = 20991231;
  EXPECT_EQ(ExchResult::Busy, calc.IvrelExchCalc(&exch)) << "it would share the run's data";
  // Must come before StopCalc: the run cannot end while its read is still spinning on this flag.
  release = true;
  calc.StopCalc();
  // The hook is replaced only after the run has stopped, when no worker can be calling it.
  link.onRead = nullptr;
  DoubleValue values[8];
  ExchCalcResultLine lines[3] = {{0, values, 8}, {}, {}};
  exch.results = lines;
  EXPECT_EQ(ExchResult::Done, calc.IvrelExchCalc(&exch));
  // One value for each of the four daily bars, well within the buffer of eight.
  EXPECT_EQ(4, lines[0].count);
}

// The calculation runs on the caller's thread and binds a data source there. Both thread settings
// are compared by pointer before and after, inside a bound evaluator's lifetime and again after
// its end.
TEST_F(ServiceTest, TheSingleInstrumentCalculationLeavesItsThreadTheHostAndDataSourceItHad) {
  ASSERT_EQ(nullptr, GetThreadFormulaHost());
  ASSERT_EQ(nullptr, GetThreadDefaultDataSource());
  {
    // a thread that a run's evaluator is bound to (as a run's thread is)
    FormulaEvaluator run(nullptr);
    // Sets the thread's formula host and default data source, both null until now. The evaluator's
    // destruction at the end of the block restores them.
    run.BindToThread();
    FormulaHost* host = GetThreadFormulaHost();
    CQVDataSource* source = GetThreadDefaultDataSource();
    ASSERT_NE(nullptr, host);
    ASSERT_NE(nullptr, source);
    ExchCalcRequest exch;
    exch.code = &stocks.list[0]->codeInfo;
    exch.formulaName = "UP";
    exch.periodId = 6;
    exch.endDate = 20991231;
    DoubleValue values[8];
    ExchCalcResultLine lines[3] = {{0, values, 8}, {}, {}};
    exch.results = lines;
    EXPECT_EQ(ExchResult::Done, calc.IvrelExchCalc(&exch));
    EXPECT_EQ(host, GetThreadFormulaHost()) << "the calculation bound only its data source";
    EXPECT_EQ(source, GetThreadDefaultDataSource());
  }
  // and the run's evaluator gives the thread back what it had
  EXPECT_EQ(nullptr, GetThreadFormulaHost());
  EXPECT_EQ(nullptr, GetThreadDefaultDataSource());
}

// The instrument closes at 13, so the condition hits and the alarm thread has a report to deliver.
// The stop must get through although nobody answers that report, and the unfinished pass must not
// count as a cycle.
TEST_F(ServiceTest, AStopEndsAnAlarmWaitingForItsWindow) {
  // The window never gets to answer: this thread does not dispatch.
  AlarmItem item;
  item.definition = &request;
  item.instruments = {stocks.list[5]};
  request.rangeEnd = 20991231;
  std::vector<AlarmItem*> alarms = {&item};
  calc.SetAlarmList(&alarms);
  calc.SetAlarmNotifyWindow(window.hwnd());
  std::atomic<int> reads{0};
  link.onRead = [&] { reads++; };
  // Returns 0 when the thread is started and 1 when it is already running.
  ASSERT_EQ(0, calc.StartAlarm());
  while (reads == 0) std::this_thread::yield();
  calc.StopAlarm();
  EXPECT_FALSE(calc.AlarmRunning());
  EXPECT_EQ(0, item.cycles.load());
  // The hit and the end still arrive, in order.
  ASSERT_TRUE(PumpUntil([this] { return window.Count(CalcReportCode::Alarm) == 2; }));
  // Hit and end share the Alarm code. The end is the one that comes without a record.
  EXPECT_TRUE(window.received[0].hit);
  EXPECT_FALSE(window.received[1].hit);
}

// Odd rounds ask for the stop before StopCalc does, even rounds leave it all to StopCalc. Nothing
// is dispatched inside the loop, so the end reports pile up until the pump below.
TEST_F(ServiceTest, AThousandStartsAndStopsLeaveNoRunningState) {
  for (int round = 0; round < 1000; round++) {
    ASSERT_EQ(1, calc.StartCalc()) << round;
    if (round % 2) calc.RequestStop();
    calc.StopCalc();
    ASSERT_EQ(CalcState::Idle, calc.State()) << round;
    ASSERT_FALSE(calc.Running());
  }
  // Every run ended with its end report.
  ASSERT_TRUE(PumpUntil([this] { return window.Count(CalcReportCode::End) == 1000; }));
}

TEST_F(ServiceTest, ReportsToAWindowThatIsGoneAreDropped) {
  ASSERT_EQ(1, calc.StartCalc());
  calc.StopCalc();
  // The run's reports are still undelivered here, because this thread has not dispatched since the
  // start.
  window.Destroy();
  calc.DeliverReports();
  EXPECT_TRUE(window.received.empty());
}

TEST_F(ServiceTest, TheAlarmThreadStartsOnce) {
  AlarmItem item;
  item.definition = &request;
  item.instruments = {stocks.list[5]};
  // Long enough that no second pass begins during the test, which is why exactly one hit is
  // expected.
  item.interval = 3600;
  request.rangeEnd = 20991231;
  std::vector<AlarmItem*> alarms = {&item};
  calc.SetAlarmList(&alarms);
  calc.SetAlarmNotifyWindow(window.hwnd());
  EXPECT_EQ(0, calc.StartAlarm());
  EXPECT_EQ(1, calc.StartAlarm());
  // Dispatching lets the window answer the hit, and only then can the pass finish and be counted.
  ASSERT_TRUE(PumpUntil([&] { return item.cycles.load() > 0; }));
  // The hour's wait ends with the stop.
  calc.StopAlarm();
  EXPECT_FALSE(calc.AlarmRunning());
  // The stop has returned, but its end report still has to be dispatched. It is recognised as the
  // last record without a hit.
  ASSERT_TRUE(PumpUntil([this] { return window.received.size() >= 2 && !window.received.back().hit; }));
  EXPECT_EQ(1u, window.Count(CalcReportCode::Alarm) - 1) << "one hit, then the end";
  EXPECT_EQ("G00005", window.received.front().hitCode);
  EXPECT_EQ(0, calc.StartAlarm()) << "a stopped alarm thread starts again";
  calc.StopAlarm();
}

}  // namespace
}  // namespace indicators
