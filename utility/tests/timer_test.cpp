// The timer manager, driven without real waiting: a fake clock stands in
// for the process clock, the calendar clock, sleeps and the tick wait.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <thread>
#include <mutex>
#include <string>
#include <vector>

#include "utility/VeltraTimer.h"

namespace {

class FakeClock : public CVeltraTimerClock {
 public:
  unsigned long long NowMs() override {
    std::lock_guard<std::mutex> l(m_);
    return nowMs_;
  }
  time_t NowSeconds() override {
    std::lock_guard<std::mutex> l(m_);
    return static_cast<time_t>(nowMs_ / 1000);
  }
  void SleepMs(unsigned long ms) override {
    std::lock_guard<std::mutex> l(m_);
    sleeps_.push_back(ms);
    nowMs_ += ms;
  }
  // Blocks the timer thread until the test grants a tick; each wait then
  // lets waitAdvanceMs pass on the process clock.
  // Like a condition wait, it lets go of the manager's lock while it waits.
  int WaitUntil(CCondMutex& cond, const timespec&) override {
    cond.Unlock();
    int result;
    {
      std::unique_lock<std::mutex> l(m_);
      ++waits_;
      cv_.notify_all();
      cv_.wait(l, [this] { return permits_ > 0 || released_; });
      if (permits_ > 0) --permits_;
      nowMs_ += waitAdvanceMs_;
      result = waitResult_;
    }
    cond.Lock();
    return result;
  }

  void Advance(unsigned long long ms) {
    std::lock_guard<std::mutex> l(m_);
    nowMs_ += ms;
  }
  void SetWaitAdvance(unsigned long long ms) {
    std::lock_guard<std::mutex> l(m_);
    waitAdvanceMs_ = ms;
  }
  void SetWaitResult(int r) {
    std::lock_guard<std::mutex> l(m_);
    waitResult_ = r;
  }
  // Waits until the thread is in its first wait.
  void AwaitFirstWait() {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [this] { return waits_ >= 1; });
  }
  // Lets n ticks run and returns once the thread waits again.
  void Step(int n = 1) {
    std::unique_lock<std::mutex> l(m_);
    int target = waits_ + n;
    permits_ += n;
    cv_.notify_all();
    cv_.wait(l, [&] { return waits_ >= target; });
  }
  void Release() {
    std::lock_guard<std::mutex> l(m_);
    released_ = true;
    cv_.notify_all();
  }
  std::vector<unsigned long> Sleeps() {
    std::lock_guard<std::mutex> l(m_);
    return sleeps_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  unsigned long long nowMs_ = 1000000000ull;
  unsigned long long waitAdvanceMs_ = 1000;
  int waitResult_ = 0;
  int permits_ = 0;
  int waits_ = 0;
  bool released_ = false;
  std::vector<unsigned long> sleeps_;
};

// A manager of its own (not the process singleton), with the tick and the
// join reachable from the tests.
class TestMgr : public CVeltraTimerMgrImp {
 public:
  TestMgr() {}
  ~TestMgr() override {}
  void RunTick() { OnTimeout(); }
  void Join() { Wait(); }
};

// Records every call: (tick number, key).
class Recorder : public CVeltraTimer {
 public:
  explicit Recorder(int* tick = nullptr) : tick_(tick) {}
  int TimeOut(const std::string& key, unsigned long& interval) override {
    calls.push_back({tick_ ? *tick_ : 0, key});
    if (onCall) return onCall(key, interval);
    return 0;
  }
  void OnNotify(void*) override {}
  struct Call {
    int tick;
    std::string key;
  };
  std::vector<Call> calls;
  std::function<int(const std::string&, unsigned long&)> onCall;

 private:
  int* tick_;
};

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mgr.SetClock(&clock);
    mgr.Init(1);
  }
  // Runs ticks 1..n by hand, numbering them for the recorders.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      ++tick;
      mgr.RunTick();
    }
  }
  FakeClock clock;
  TestMgr mgr;
  int tick = 0;
};

std::vector<int> TicksOf(const Recorder& r, const std::string& key = "") {
  std::vector<int> out;
  for (const auto& c : r.calls)
    if (key.empty() || c.key == key) out.push_back(c.tick);
  return out;
}

TEST_F(TimerTest, InitNeverGoesBelowTheMinimumTick) {
  EXPECT_EQ(0, mgr.Init(0));
  EXPECT_EQ(1ul, mgr.Tick());
  EXPECT_EQ(0, mgr.Init(3));
  EXPECT_EQ(3ul, mgr.Tick());
}

TEST_F(TimerTest, IntervalZeroIsStoredAsTheTick) {
  mgr.Init(2);
  Recorder r;
  ASSERT_EQ(0, mgr.CreateTimer(&r, 0, "z"));
  EXPECT_NE(std::string::npos, mgr.ToString().find("key:z ulSpan:2 "));
}

TEST_F(TimerTest, RefusesNullAndDuplicates) {
  Recorder a(&tick), b(&tick);
  EXPECT_EQ(-1, mgr.CreateTimer(nullptr, 1, "k"));
  ASSERT_EQ(0, mgr.CreateTimer(&a, 3, "k"));
  EXPECT_EQ(-1, mgr.CreateTimer(&a, 1, "k"));
  EXPECT_EQ(0, mgr.CreateTimer(&b, 1, "k"));  // same key, other object
  EXPECT_NE(std::string::npos, mgr.ToString().find("key:k ulSpan:3 "));
  Ticks(3);
  EXPECT_EQ(std::vector<int>({3}), TicksOf(a));  // the first registration, unchanged
}

TEST_F(TimerTest, FirstCallAfterIntervalThenEveryIntervalPlusOne) {
  struct Case {
    unsigned long interval;
    std::vector<int> calls;  // within 12 ticks
  } cases[] = {
      {1, {1, 3, 5, 7, 9, 11}},
      {3, {3, 7, 11}},
      {5, {5, 11}},
  };
  for (const Case& c : cases) {
    TestMgr m;
    m.SetClock(&clock);
    m.Init(1);  // the tick's wait begins now
    int n = 0;
    Recorder r(&n);
    ASSERT_EQ(0, m.CreateTimer(&r, c.interval, "t"));
    for (n = 1; n <= 12; ++n) m.RunTick();
    EXPECT_EQ(c.calls, TicksOf(r)) << "interval " << c.interval;
  }
}

TEST_F(TimerTest, ElapsedPartOfTheTickCountsTowardsTheFirstCall) {
  mgr.Init(2);
  clock.Advance(1500);  // 1 whole second into the current 2-second tick
  Recorder r;
  ASSERT_EQ(0, mgr.CreateTimer(&r, 4, "t"));
  // ulLeft = span - tick + min(elapsed, tick) = 4 - 2 + 1
  EXPECT_NE(std::string::npos, mgr.ToString().find("ulSpan:4 ulLeft:3 "));
}

TEST_F(TimerTest, KeysOfOneObjectRunInCreationOrder) {
  Recorder r(&tick);
  ASSERT_EQ(0, mgr.CreateTimer(&r, 1, "second"));
  ASSERT_EQ(0, mgr.CreateTimer(&r, 1, "first"));
  Ticks(1);
  ASSERT_EQ(2u, r.calls.size());
  EXPECT_EQ("second", r.calls[0].key);
  EXPECT_EQ("first", r.calls[1].key);
}

TEST_F(TimerTest, CallbackResultAndIntervalChanges) {
  Recorder zero(&tick), once(&tick), slower(&tick);
  zero.onCall = [](const std::string&, unsigned long& i) {
    i = 0;  // becomes the tick
    return 0;
  };
  once.onCall = [](const std::string&, unsigned long&) { return 1; };
  slower.onCall = [](const std::string&, unsigned long& i) {
    i = 3;
    return 0;
  };
  mgr.CreateTimer(&zero, 2, "z");
  mgr.CreateTimer(&once, 1, "o");
  mgr.CreateTimer(&slower, 1, "s");
  Ticks(12);
  EXPECT_EQ(std::vector<int>({2, 4, 6, 8, 10, 12}), TicksOf(zero));
  EXPECT_EQ(std::vector<int>({1}), TicksOf(once));
  EXPECT_EQ(0, mgr.DestroyTimer(&once, "o"));  // already gone: still 0
  EXPECT_EQ(std::vector<int>({1, 5, 9}), TicksOf(slower));
}

TEST_F(TimerTest, CallbacksMayChangeTheTableDuringTheTick) {
  Recorder other(&tick), self(&tick), maker(&tick);
  // Removing itself through DestroyTimer (instead of returning non-zero)
  // must not break the walk; so must removing another entry and adding one.
  self.onCall = [&](const std::string& key, unsigned long&) {
    mgr.DestroyTimer(&self, key);
    return 0;
  };
  maker.onCall = [&](const std::string&, unsigned long&) {
    mgr.DestroyTimer(&other, "x");
    mgr.CreateTimer(&other, 1, "y");
    return 1;
  };
  mgr.CreateTimer(&self, 1, "me");
  mgr.CreateTimer(&maker, 1, "m");
  mgr.CreateTimer(&other, 1, "x");
  Ticks(4);
  EXPECT_EQ(std::vector<int>({1}), TicksOf(self));
  EXPECT_EQ(std::vector<int>({1}), TicksOf(maker));
  EXPECT_TRUE(TicksOf(other, "x").size() <= 1u);
  EXPECT_FALSE(TicksOf(other, "y").empty());
}

TEST_F(TimerTest, FinishFromACallbackEmptiesTheTable) {
  Recorder r(&tick);
  r.onCall = [&](const std::string&, unsigned long&) {
    mgr.Finish();
    return 0;
  };
  mgr.CreateTimer(&r, 1, "a");
  mgr.CreateTimer(&r, 1, "b");
  Ticks(3);
  EXPECT_EQ(1u, r.calls.size());
  EXPECT_EQ("\r\n", mgr.ToString());
}

TEST_F(TimerTest, ToStringListsEveryRegistration) {
  EXPECT_EQ("\r\n", mgr.ToString());
  Recorder r;
  mgr.CreateTimer(&r, 7, "heart");
  std::string s = mgr.ToString();
  EXPECT_EQ(0u, s.find("\r\nkey:heart ulSpan:7 ulLeft:"));
  EXPECT_EQ(s.size() - 2, s.rfind("\r\n"));
  EXPECT_NE(std::string::npos, s.find(" pTimer:0x"));
}

TEST_F(TimerTest, ThreadRunsTicksAndStops) {
  Recorder r(&tick);
  ASSERT_EQ(0, mgr.CreateTimer(&r, 2, "t"));
  ASSERT_EQ(0, mgr.Start());
  EXPECT_EQ(0, mgr.Start());  // already running
  clock.AwaitFirstWait();
  clock.Step(2);
  EXPECT_EQ(1u, r.calls.size());
  clock.Step(3);
  EXPECT_EQ(2u, r.calls.size());
  mgr.Stop();
  clock.Release();  // the wait under way ends, and no tick follows the stop
  mgr.Join();
  EXPECT_FALSE(mgr.IsWorking());
  EXPECT_TRUE(clock.Sleeps().empty());
}

TEST_F(TimerTest, ShortWaitsAreMadeUpBySleeping) {
  clock.SetWaitAdvance(400);  // each wait ends 600 ms early
  ASSERT_EQ(0, mgr.Start());
  clock.AwaitFirstWait();
  clock.Step(3);
  EXPECT_TRUE(clock.Sleeps().empty());  // 1800 ms short so far
  clock.Step(1);                        // 2400 ms: sleep the whole seconds
  EXPECT_EQ(std::vector<unsigned long>({2000}), clock.Sleeps());
  clock.SetWaitResult(22);  // a failing wait: sleep one tick instead
  clock.Step(1);
  EXPECT_EQ(std::vector<unsigned long>({2000, 1000}), clock.Sleeps());
  mgr.Stop();
  clock.Release();
  mgr.Join();
}

TEST_F(TimerTest, TriggerWorkerCallsOnItsOwnThreadAndUpdatesTheInterval) {
  Recorder r;
  r.onCall = [](const std::string&, unsigned long& i) {
    i = 9;
    return 0;
  };
  ASSERT_EQ(0, mgr.CreateTimer(&r, 2, "w"));
  CTriggerWorker worker(&mgr);
  tagTimer t;
  t.pTimer = &r;
  t.ulSpan = 2;
  t.key = "w";
  worker.Fire(t);
  worker.Join();
  ASSERT_EQ(1u, r.calls.size());
  EXPECT_NE(std::string::npos, mgr.ToString().find("key:w ulSpan:9 "));
  // Fired again once the first call is over.
  worker.Fire(t);
  worker.Join();
  EXPECT_EQ(2u, r.calls.size());
}

}  // namespace

namespace {

// A stop wakes the wait under way, so the thread can be joined at once and
// started again, even with a long tick.
TEST(TimerLifetime, StopWakesTheWaitAndTheThreadJoins) {
  CVeltraTimerMgrImp* m = CSingleton<CVeltraTimerMgrImp>::Instance();
  for (int round = 0; round < 2; ++round) {
    m->Init(60);
    ASSERT_EQ(0, m->Start());
    m->Stop();
    EXPECT_TRUE(m->WaitFor(5000)) << "round " << round;
  }
}

// Destroying the running singleton at process exit (nobody stopped it)
// ends its thread at once instead of leaving it on freed memory or waiting
// out the tick. Run in a child process, whose exit handlers do the
// destroying; the tick is a minute, and a watchdog well below it kills a
// child that waits for the tick.
TEST(TimerLifetime, ExitWithARunningManagerEndsCleanly) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    alarm(30);
    CVeltraTimerMgrImp* m = CSingleton<CVeltraTimerMgrImp>::Instance();
    m->Init(60);
    if (m->Start() != 0) _exit(3);
    struct timespec ts = {0, 20 * 1000 * 1000};
    nanosleep(&ts, nullptr);
    exit(0);
  }
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(0, WEXITSTATUS(status));
}

}  // namespace
