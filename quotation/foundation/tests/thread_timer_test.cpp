// A timer of the thread that runs a function of its owner: started again it
// takes the new period and function, stopped (also from its own run) it runs
// no more, and one still running when the program ends goes quietly.
#include "quotation/foundation/helpers/ThreadTimer.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace thread_timer_tests {

// Runs the thread's queue until `done` says so (a limit of messages keeps a
// broken timer from holding the test).
template <typename Done>
void RunUntil(Done done) {
  MSG msg;
  for (int taken = 0; !done() && taken < 100000 && ::GetMessage(&msg, nullptr, 0, 0) > 0; ++taken)
    ::DispatchMessage(&msg);
}

TEST(ThreadTimer, RunsTheLastFunctionItWasGivenUntilStopped) {
  std::vector<std::string> runs;
  ThreadTimer timer, other;
  EXPECT_FALSE(timer.Running());
  ASSERT_TRUE(timer.Start(10, [&] { runs.push_back("first"); }));
  ASSERT_TRUE(timer.Start(10, [&] {
    runs.push_back("second");
    if (runs.size() == 3) timer.Stop();  // from its own run
  }));
  // the other timer ends the wait once the first has stopped
  ASSERT_TRUE(other.Start(10, [&] {
    if (!timer.Running()) other.Stop();
  }));
  RunUntil([&] { return !other.Running(); });
  EXPECT_EQ(runs, (std::vector<std::string>{"second", "second", "second"}));
  EXPECT_FALSE(timer.Running());
}

TEST(ThreadTimer, ADestroyedTimerRunsNoMore) {
  int runs = 0;
  bool ended = false;
  ThreadTimer watch;
  {
    ThreadTimer gone;
    ASSERT_TRUE(gone.Start(10, [&] { ++runs; }));
  }
  watch.Start(30, [&] { ended = true; });
  RunUntil([&] { return ended; });
  EXPECT_EQ(runs, 0);
}

// Threads that start, restart, stop and run their timers at the same time
// each run their own functions only, on their own thread.
TEST(ThreadTimer, TimersOfSeveralThreadsRunTheirOwnFunctions) {
  constexpr int kThreads = 4, kRuns = 6;
  struct Ran {
    DWORD tid = 0;
    std::vector<std::string> runs;
    std::vector<DWORD> on;
  };
  std::vector<Ran> ran(kThreads);
  std::vector<std::thread> threads;
  HANDLE go = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&ran, t, go] {
      Ran& mine = ran[t];
      mine.tid = ::GetCurrentThreadId();
      ::WaitForSingleObject(go, INFINITE);
      // timers started and stopped while the other threads do the same
      for (int k = 0; k < 200; ++k) {
        ThreadTimer brief;
        brief.Start(1000, [&] { mine.runs.push_back("brief"); });
      }
      ThreadTimer first, second;
      const std::string name = std::to_string(t);
      ASSERT_TRUE(first.Start(10, [&] {
        mine.runs.push_back("first " + name);
        mine.on.push_back(::GetCurrentThreadId());
        // started again from its own run, with another function
        first.Start(10, [&] {
          mine.runs.push_back("again " + name);
          mine.on.push_back(::GetCurrentThreadId());
          first.Stop();
        });
      }));
      ASSERT_TRUE(second.Start(10, [&] {
        mine.runs.push_back("second " + name);
        mine.on.push_back(::GetCurrentThreadId());
        if (mine.runs.size() >= kRuns && !first.Running()) second.Stop();
      }));
      RunUntil([&] { return !first.Running() && !second.Running(); });
    });
  ::SetEvent(go);
  for (auto& thread : threads) thread.join();
  ::CloseHandle(go);
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    const std::string name = std::to_string(t);
    ASSERT_GE(ran[t].runs.size(), static_cast<size_t>(kRuns));
    // the first timer's two functions once each, in turn; the rest the second's
    std::vector<std::string> firsts;
    for (const auto& run : ran[t].runs)
      if (run != "second " + name) firsts.push_back(run);
    EXPECT_EQ(firsts, (std::vector<std::string>{"first " + name, "again " + name}));
    for (DWORD on : ran[t].on) EXPECT_EQ(on, ran[t].tid);
  }
}

// A timer that a worker started is stopped (or destroyed) by the main thread
// while the worker's loop runs it: its function runs no more from then on,
// and the worker's queue brings at most the one tick that ends the window
// layer's timer, counted over three periods of a slower watch timer that
// the worker starts once told of the stop.
TEST(ThreadTimer, ATimerStoppedFromAnotherThreadEndsOnItsOwn) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "stopped");
    auto timer = std::make_unique<ThreadTimer>();
    HANDLE ran = ::CreateEvent(nullptr, TRUE, FALSE, nullptr), started = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> runs{0};
    int runsAfter = -1, ticksAfter = -1;  // (on the worker, read after it ended)
    DWORD workerTid = 0;
    std::thread worker([&] {
      workerTid = ::GetCurrentThreadId();
      MSG msg;
      ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // its queue, before the main thread posts to it
      ASSERT_TRUE(timer->Start(10, [&] {
        ++runs;
        ::SetEvent(ran);
      }));
      ::SetEvent(started);
      ThreadTimer watch;
      int watchRuns = 0, ticks = 0, runsAtStop = 0;
      bool counting = false;
      while (::GetMessage(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_APP) {  // the other thread has stopped the timer
          counting = true;
          runsAtStop = runs;
          watch.Start(30, [&] {
            if (++watchRuns == 3) ::PostQuitMessage(0);
          });
          continue;
        }
        if (msg.message == WM_TIMER && counting) ++ticks;
        ::DispatchMessage(&msg);
      }
      runsAfter = runs - runsAtStop;
      ticksAfter = ticks - watchRuns;
    });
    ASSERT_EQ(::WaitForSingleObject(started, 10000), WAIT_OBJECT_0);
    ASSERT_EQ(::WaitForSingleObject(ran, 10000), WAIT_OBJECT_0);
    if (destroy) timer.reset();
    else timer->Stop();
    if (!destroy) EXPECT_FALSE(timer->Running());
    ::PostThreadMessage(workerTid, WM_APP, 0, 0);
    worker.join();
    EXPECT_GE(runs, 1);
    EXPECT_EQ(runsAfter, 0);
    EXPECT_GE(ticksAfter, 0);
    EXPECT_LE(ticksAfter, 1);
    ::CloseHandle(ran);
    ::CloseHandle(started);
  }
}

// The main thread stops (or destroys with what its function uses) a timer
// of a worker while the function runs there: the stop returns only once that
// run has ended, so the run never sees the stop returned nor its object gone.
// (The run gives the stop a while to return wrongly, by the event the main
// thread sets after it.)
TEST(ThreadTimer, AStopFromAnotherThreadWaitsForTheRunUnderWay) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "stopped");
    struct Owner {
      ThreadTimer timer;
      int runs = 0;
    };
    auto owner = std::make_unique<Owner>();
    Owner* used = owner.get();
    HANDLE inRun = ::CreateEvent(nullptr, TRUE, FALSE, nullptr),
           returned = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> sawReturn{false};
    std::thread worker([&] {
      ASSERT_TRUE(used->timer.Start(10, [&] {
        ::SetEvent(inRun);
        sawReturn = ::WaitForSingleObject(returned, 300) == WAIT_OBJECT_0;
        ++used->runs;  // what the function uses, still there
        ::PostQuitMessage(0);
      }));
      RunUntil([] { return false; });
    });
    ASSERT_EQ(::WaitForSingleObject(inRun, 10000), WAIT_OBJECT_0);
    if (destroy) owner.reset();
    else owner->timer.Stop();
    ::SetEvent(returned);
    worker.join();
    EXPECT_FALSE(sawReturn);
    if (!destroy) EXPECT_EQ(owner->runs, 1);
    ::CloseHandle(inRun);
    ::CloseHandle(returned);
  }
}

// Two workers whose runs stop each other's timers while both run: neither
// waits for the other for ever, and neither timer runs again.
TEST(ThreadTimer, RunsStoppingEachOthersTimersDoNotHold) {
  ThreadTimer timers[2];
  HANDLE inRun[2] = {::CreateEvent(nullptr, TRUE, FALSE, nullptr), ::CreateEvent(nullptr, TRUE, FALSE, nullptr)};
  HANDLE done[2] = {::CreateEvent(nullptr, TRUE, FALSE, nullptr), ::CreateEvent(nullptr, TRUE, FALSE, nullptr)};
  std::atomic<int> runs[2] = {{0}, {0}};
  std::vector<std::thread> workers;
  for (int w = 0; w < 2; ++w)
    workers.emplace_back([&, w] {
      ASSERT_TRUE(timers[w].Start(10, [&, w] {
        ++runs[w];
        ::SetEvent(inRun[w]);
        ::WaitForSingleObject(inRun[1 - w], INFINITE);
        timers[1 - w].Stop();
        ::PostQuitMessage(0);
      }));
      RunUntil([] { return false; });
      ::SetEvent(done[w]);
    });
  if (::WaitForMultipleObjects(2, done, TRUE, 20000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the stops wait for each other";
    abort();  // (the workers cannot be joined)
  }
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(runs[0], 1);
  EXPECT_EQ(runs[1], 1);
  EXPECT_FALSE(timers[0].Running());
  EXPECT_FALSE(timers[1].Running());
  for (HANDLE event : {inRun[0], inRun[1], done[0], done[1]}) ::CloseHandle(event);
}

// A timer of an object that lives to the program's end (made before any
// timer ran) is still running when the program's statics go.
TEST(ThreadTimerDeathTest, ATimerRunningAtTheProgramsEndGoesQuietly) {
  EXPECT_EXIT(
      {
        static ThreadTimer kept;
        kept.Start(1000, [] {});
        exit(7);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace thread_timer_tests
