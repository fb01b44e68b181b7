// The alarm thread on a clock of the test's own: its pauses per
// instrument and between cycles, hits, a refused hit and its end.
#include <gtest/gtest.h>

#include <condition_variable>

#include "quotation/foundation/tests/support.h"
#include "quotation/indicators/FormulaCalc.h"
#include "quotation/indicators/tests/support.h"

namespace indicators {
namespace {

using namespace testing;

// Records every wait and returns at once (the clock does not move), until
// `limit` waits were asked for; then waits for the stop.
class RecordingTiming : public AlarmTiming {
 public:
  explicit RecordingTiming(size_t limit) : limit_(limit) {}
  int64_t NowMs() override { return now.load(); }
  void Wait(int ms, const std::function<bool()>& stop) override {
    std::unique_lock<std::mutex> guard(lock_);
    waits_.push_back(ms);
    changed_.notify_all();
    if (waits_.size() >= limit_) changed_.wait(guard, stop);
  }
  void Wake() override {
    std::lock_guard<std::mutex> guard(lock_);
    changed_.notify_all();
  }
  std::vector<int> Waits() {
    std::lock_guard<std::mutex> guard(lock_);
    return waits_;
  }
  size_t Count() {
    std::lock_guard<std::mutex> guard(lock_);
    return waits_.size();
  }
  std::atomic<int64_t> now{0};

 private:
  size_t limit_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<int> waits_;
};

class AlarmTest : public ::testing::Test {
 protected:
  AlarmTest() {
    formulas.Add("UP", "A:C;");
    for (int i = 0; i < 1000; i++) {
      char code[8];
      snprintf(code, sizeof code, "G%05d", i);
      stocks.Add(code);
      if (i < 3) link.histories[code] = DayBars(20240301, {10, 11, double(12 + i)});
    }
    up = MakeCondition("UP", "A", 0, "12.5");
    definition.single = up.get();
    definition.rangeEnd = 20991231;
    calc.SetAlarmList(&alarms);
    calc.SetAlarmNotifyWindow(window.hwnd());
  }
  ~AlarmTest() override { calc.StopAlarm(); }

  void Watch(AlarmItem& item, size_t instruments) {
    item.definition = &definition;
    item.instruments.assign(stocks.list.begin(), stocks.list.begin() + static_cast<long>(instruments));
    alarms.push_back(&item);
  }

  TempProgramFolder folder;
  TestFormulas formulas;
  FixtureLink link;
  Instruments stocks;
  std::unique_ptr<SingleSelCondition> up;
  FormulaCalcRequest definition;
  std::vector<AlarmItem*> alarms;
  RecordingWindow window;
  CFormulaCalc calc{&link};
};

TEST_F(AlarmTest, PausesPerInstrumentAndTheRestOfTheInterval) {
  // The waits of one cycle, then the thread waits for the stop.
  RecordingTiming timing(1000 + 3 + 1 + 1);
  calc.SetAlarmTiming(&timing);
  AlarmItem many, few;
  Watch(many, 1000);
  Watch(few, 3);
  many.interval = 60;
  // The cycle takes ten seconds.
  link.onRead = [&] {
    if (timing.now.load() == 0) timing.now += 10000;
  };
  ASSERT_EQ(0, calc.StartAlarm());
  ASSERT_TRUE(PumpUntil([&] { return timing.Count() >= 1000 + 3 + 1; }, 60000));
  calc.StopAlarm();
  const std::vector<int> waits = timing.Waits();
  // 1000 instruments: 500 ms after each; 3 instruments: 50 ms; then 60 s
  // less the cycle's 10 s.
  for (size_t i = 0; i < 1000; i++) ASSERT_EQ(500, waits[i]) << i;
  EXPECT_EQ(50, waits[1000]);
  EXPECT_EQ(50, waits[1002]);
  ASSERT_LT(1003u, waits.size());
  EXPECT_EQ(50000, waits[1003]);
  EXPECT_EQ(1, many.cycles.load());
}

TEST_F(AlarmTest, HitsARefusedHitTurnsItsAlarmOffAndTheEndIsReported) {
  // A cycle of three instruments, then one without them (the item is off),
  // then the thread waits for the stop.
  RecordingTiming timing(3 + 1 + 1 + 1);
  calc.SetAlarmTiming(&timing);
  AlarmItem item;
  Watch(item, 3);
  item.interval = 0;
  window.hitAnswer = 0;
  ASSERT_EQ(0, calc.StartAlarm());
  ASSERT_TRUE(PumpUntil([&] { return timing.Count() >= 3 + 1 + 1 + 1; }));
  calc.StopAlarm();
  ASSERT_TRUE(PumpUntil([&] { return !window.received.empty() && !window.received.back().hit; }));
  // Only G00001 (13) and G00002 (14) close above 12.5; the refused hits
  // turn the item off for the next cycle.
  ASSERT_EQ(3u, window.received.size());
  EXPECT_EQ("G00001", window.received[0].hitCode);
  EXPECT_EQ(0, window.received[0].alarmIndex);
  EXPECT_NE(std::string::npos, window.received[0].hitText.find("UP"));
  EXPECT_EQ("G00002", window.received[1].hitCode);
  EXPECT_FALSE(window.received[2].hit) << "the end: 27 with no record";
  EXPECT_EQ(0, item.enabled.load());
  // An interval of 0 still waits between cycles.
  EXPECT_EQ((std::vector<int>{50, 50, 50, 1000, 1000, 1000}), timing.Waits());
}

TEST_F(AlarmTest, AnEmptyAlarmListEndsAtOnce) {
  ASSERT_EQ(0, calc.StartAlarm());
  ASSERT_TRUE(PumpUntil([&] { return !calc.AlarmRunning() && window.received.size() == 1; }));
  EXPECT_FALSE(window.received[0].hit);
}

TEST_F(AlarmTest, AnItemWithoutConditionsEndsTheThread) {
  AlarmItem item;
  Watch(item, 3);
  FormulaCalcRequest none;
  item.definition = &none;
  ASSERT_EQ(0, calc.StartAlarm());
  ASSERT_TRUE(PumpUntil([&] { return !calc.AlarmRunning() && window.received.size() == 1; }));
  EXPECT_EQ(0, item.cycles.load());
}

}  // namespace
}  // namespace indicators
