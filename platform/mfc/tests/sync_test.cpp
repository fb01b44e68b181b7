// Synchronisation objects under two contending threads, as on Windows.
#include <afx.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(Sync, CriticalSectionSerialisesTwoThreads) {
  CCriticalSection cs;
  long counter = 0;
  // Neither counter is atomic, so the lock alone keeps the updates whole. A lock that let both
  // threads in could lose increments or push maxInside to 2.
  int inside = 0, maxInside = 0;
  auto work = [&] {
    for (int i = 0; i < 20000; ++i) {
      // The TRUE takes the lock in the constructor, and the destructor gives it back at the end of
      // each pass.
      CSingleLock lock(&cs, TRUE);
      ASSERT_TRUE(lock.IsLocked());
      ++inside;
      if (inside > maxInside) maxInside = inside;
      ++counter;
      --inside;
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 40000);
  EXPECT_EQ(maxInside, 1);
  // The owner may enter again (it is recursive) and leaves as often.
  cs.Lock();
  cs.Lock();
  cs.Unlock();
  cs.Unlock();
}

TEST(Sync, AutoResetEventReleasesOneWaiterPerSignal) {
  CEvent ev(FALSE, FALSE);
  std::atomic<int> woken{0};
  auto waiter = [&] {
    if (ev.Lock(5000)) ++woken;
  };
  std::thread a(waiter), b(waiter);
  // Gives both threads time to reach their wait. A late one can still take the signal, since the
  // event stays set until a wait consumes it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ev.SetEvent();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(woken.load(), 1);
  // Must come before the joins, or the thread still waiting would time out after 5000 ms and leave
  // the count at 1.
  ev.SetEvent();
  a.join();
  b.join();
  EXPECT_EQ(woken.load(), 2);
  // Each release took the signal with it.
  EXPECT_FALSE(ev.Lock(0));
  ev.SetEvent();
  EXPECT_TRUE(ev.Lock(0));
  EXPECT_FALSE(ev.Lock(0));
}

TEST(Sync, ManualResetEventReleasesAllAndStaysSet) {
  CEvent ev(FALSE, TRUE);
  std::atomic<int> woken{0};
  auto waiter = [&] {
    if (ev.Lock(5000)) ++woken;
  };
  std::thread a(waiter), b(waiter);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(woken.load(), 0);
  ev.SetEvent();
  a.join();
  b.join();
  EXPECT_EQ(woken.load(), 2);
  EXPECT_TRUE(ev.Lock(0));
  EXPECT_TRUE(ev.Lock(0));
  ev.ResetEvent();
  EXPECT_FALSE(ev.Lock(10));
  CEvent initiallySet(TRUE, TRUE);
  EXPECT_TRUE(initiallySet.Lock(0));
}

TEST(Sync, MutexTimesOutWhileOwnedElsewhere) {
  CMutex m;
  // Manual-reset events put the two threads in order: the owner sets `taken` once it holds the
  // mutex and keeps it until `release` is set.
  CEvent taken(FALSE, TRUE), release(FALSE, TRUE);
  std::thread owner([&] {
    CSingleLock lock(&m, TRUE);
    taken.SetEvent();
    release.Lock(5000);
  });  // the lock's destructor releases the mutex
  ASSERT_TRUE(taken.Lock(5000));
  CSingleLock mine(&m);
  EXPECT_FALSE(mine.Lock(30));
  EXPECT_FALSE(mine.IsLocked());
  EXPECT_FALSE(m.Unlock());  // not the owner
  release.SetEvent();
  EXPECT_TRUE(mine.Lock(5000));
  EXPECT_TRUE(mine.IsLocked());
  owner.join();
  EXPECT_TRUE(mine.Unlock());
  EXPECT_FALSE(mine.IsLocked());
}

TEST(Sync, SemaphoreCountsAndMultiLockWaitsForAny) {
  CSemaphore sem(2, 2);
  EXPECT_TRUE(sem.Lock(0));
  EXPECT_TRUE(sem.Lock(0));
  // Both of the two counts are taken, so a wait of 0 ms fails at once.
  EXPECT_FALSE(sem.Lock(0));
  EXPECT_TRUE(sem.Unlock(2, nullptr));

  CEvent e1, e2;
  CSyncObject* objs[] = {&e1, &e2};
  CMultiLock multi(objs, 2);
  std::thread t([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    e2.SetEvent();
  });
  // FALSE waits for any one object, and the result is WAIT_OBJECT_0 plus its index, so e2 gives 1.
  DWORD r = multi.Lock(5000, FALSE);
  t.join();
  EXPECT_EQ(r, WAIT_OBJECT_0 + 1);
  EXPECT_TRUE(multi.IsLocked(1));
  EXPECT_FALSE(multi.IsLocked(0));
  // The wait above used up e2's signal, as default events reset themselves.
  EXPECT_EQ(multi.Lock(10, FALSE), (DWORD)WAIT_TIMEOUT);
}

}  // namespace
