/*
 * Exercises the locking classes, the worker thread's start and stop protocol and first use of the
 * singleton under real concurrency. Blocking is shown with short sleeps and atomic flags: a second
 * thread sets a flag once it gets through, and the main thread checks that it has not done so too
 * early. The worker classes count their callbacks, so a test can tell how many bodies ran for a
 * given order of BeginThread, EndThread and Wait.
 */
#include <errno.h>
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "utility/Singleton.h"
#include "utility/ThreadInferface.h"
#include "utility/VeltraMutex.h"

namespace {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST(Locks, GuardOnHeldMutexReleasesOnlyAfterMatchingUnlocks) {
  CVeltraMutex m;
  std::atomic<bool> acquired{false};
  m.Lock();
  std::thread other;
  {
    CVeltraGuard again(m);  // same thread, already holding it
    // The second thread starts while the mutex is held twice by this one, through Lock and through
    // the guard. The end of the block undoes one hold, and the later Unlock undoes the other.
    other = std::thread([&] {
      CVeltraGuard g(m);
      acquired = true;
    });
    SleepMs(30);
    EXPECT_FALSE(acquired.load());
  }
  SleepMs(30);
  EXPECT_FALSE(acquired.load()) << "released after one of two unlocks";
  m.Unlock();
  other.join();
  EXPECT_TRUE(acquired.load());
}

TEST(Locks, SemaphoreCounts) {
  CVeltraSem zero;
  EXPECT_EQ(-1, zero.Try());
  EXPECT_EQ(0, zero.V());
  EXPECT_EQ(0, zero.Try());
  EXPECT_EQ(-1, zero.Try());

  // With a starting count of 2, Try leaves 1, P leaves 0 without blocking, and the next Try fails
  // with -1.
  CVeltraSem two(2);
  EXPECT_EQ(0, two.Try());
  EXPECT_EQ(0, two.P());
  EXPECT_EQ(-1, two.Try());

  std::thread poster([&] {
    SleepMs(20);
    zero.V();
  });
  EXPECT_EQ(0, zero.P());  // blocks until the post
  poster.join();
}

TEST(Locks, CondTimedWaitReportsTimeoutAndSignal) {
  CCondMutex c;
  // The deadline is an absolute CLOCK_REALTIME moment, not a duration; one second in the past
  // makes the wait time out at once.
  timespec past{};
  clock_gettime(CLOCK_REALTIME, &past);
  past.tv_sec -= 1;
  c.Lock();
  EXPECT_EQ(ETIMEDOUT, c.TimeWaitAbs(past));
  c.Unlock();

  bool ready = false;
  std::thread signaller([&] {
    SleepMs(20);
    c.Lock();
    ready = true;
    c.Signal();
    c.Unlock();
  });
  timespec later{};
  clock_gettime(CLOCK_REALTIME, &later);
  later.tv_sec += 10;
  c.Lock();
  // If the signaller has already set the flag, the loop is skipped and r stays 0, so an early
  // signal is not missed. The flag needs no atomic because both threads touch it under the lock,
  // and a wake-up without it waits again for the same deadline.
  int r = 0;
  while (!ready && r == 0) r = c.TimeWaitAbs(later);
  c.Unlock();
  signaller.join();
  EXPECT_EQ(0, r);
  EXPECT_TRUE(ready);
}

// A thread whose body counts its runs and can wait to be told to stop.
class CountingThread : public CWorkThread {
 public:
  std::atomic<int> runs{0};
  std::atomic<int> ends{0};
  std::atomic<int> starts{0};
  std::atomic<int> stops{0};
  std::atomic<bool> selfWaitReturned{false};
  bool untilStopped = true;

  int ThreadEntry() override {
    runs++;
    Wait();  // from inside the body: returns at once
    selfWaitReturned = true;
    while (untilStopped && !IsStopping()) SleepMs(1);
    return 0;
  }
  int End() override {
    ends++;
    return 0;
  }
  void OnStart() override { starts++; }
  void OnStop() override { stops++; }
  void Join() { Wait(); }
};

TEST(Threads, StartStopProtocol) {
  CountingThread t;
  t.EndThread();  // idle: nothing happens
  EXPECT_EQ(0, t.ends.load());
  EXPECT_FALSE(t.IsWorking());

  ASSERT_EQ(0, t.BeginThread());
  EXPECT_TRUE(t.IsWorking());
  EXPECT_EQ(0, t.BeginThread());  // already working: no second thread
  t.EndThread();
  EXPECT_FALSE(t.IsWorking());
  EXPECT_EQ(1, t.ends.load());
  // The body sets runs and selfWaitReturned on its own thread, so the test joins before reading
  // them.
  t.Join();
  EXPECT_EQ(1, t.runs.load());
  EXPECT_EQ(1, t.starts.load());
  EXPECT_EQ(1, t.stops.load());
  EXPECT_TRUE(t.selfWaitReturned.load());

  // Started again after EndThread, without an explicit join in between.
  ASSERT_EQ(0, t.BeginThread());
  t.EndThread();
  ASSERT_EQ(0, t.BeginThread());
  t.EndThread();
  t.Join();
  EXPECT_EQ(3, t.runs.load());
}

// Calls EndThread from its own body, which leaves the object idle and ready for another
// BeginThread once the owner has joined.
class SelfEndingThread : public CWorkThread {
 public:
  std::atomic<int> runs{0};
  int ThreadEntry() override {
    runs++;
    EndThread();  // lets the owner start it again
    return 0;
  }
  int End() override { return 0; }
  void Join() { Wait(); }
};

TEST(Threads, BodyThatEndsItselfCanBeRestarted) {
  SelfEndingThread t;
  ASSERT_EQ(0, t.BeginThread());
  t.Join();
  EXPECT_FALSE(t.IsWorking());
  ASSERT_EQ(0, t.BeginThread());
  t.Join();
  EXPECT_EQ(2, t.runs.load());
}

class Counted : public CSingleton<Counted> {
  // The constructor and destructor are protected, so the base template needs friendship to create
  // the object.
  friend class CSingleton<Counted>;

 public:
  static std::atomic<int> constructed;

 protected:
  Counted() {
    constructed++;
    SleepMs(20);  // widen the window for a second creation
  }
  ~Counted() {}
};
std::atomic<int> Counted::constructed{0};

TEST(Singleton, ConcurrentFirstUseCreatesOneInstance) {
  std::vector<std::thread> threads;
  std::vector<Counted*> seen(8, nullptr);
  // Each thread writes its own slot of a vector sized beforehand, so the results need no lock; i
  // is captured by value because the loop goes on changing it.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = Counted::Instance(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(1, Counted::constructed.load());
  for (Counted* p : seen) EXPECT_EQ(seen[0], p);
  EXPECT_NE(nullptr, seen[0]);
}

}  // namespace
