// A timer of the thread that runs a function of its owner: started again it
// takes the new period and function, stopped (also from its own run) it runs
// no more, and one still running when the program ends goes quietly.
#include "quotation/foundation/helpers/ThreadTimer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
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
