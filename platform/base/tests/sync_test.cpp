/*
 * Checks threads, locks, events, mutexes, semaphores, thread-local slots and the waits on them,
 * mostly by running a local lambda on a second thread and comparing what it saw. Start hands the
 * thread the lambda's address and Join waits for its end, so a lambda and what it captures must
 * live until the join. Results kept in plain variables are read only after the thread has ended.
 * Short sleeps give the other threads time to reach a wait, or to pass one they should not.
 */
#include <windows.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <vector>
#include "platform/waits.h"
#include "test_util.h"

namespace {

// Starts fn(arg) on a thread of the layer.
template <class F>
HANDLE Start(F* fn, DWORD flags = 0, DWORD* id = nullptr) {
  // A lambda without captures converts to the plain function pointer CreateThread takes; the
  // callable travels as the thread's argument and is cast back to its type. It is not copied, so
  // fn must outlive the thread.
  return CreateThread(
      nullptr, 0, [](LPVOID p) -> DWORD { return (*(F*)p)(); }, fn, flags, id);
}

// The ten-second limit turns a hang into a failure. ASSERT_EQ returns from the function it stands
// in, so this must return void, and a failure here does not by itself end the calling test.
void Join(HANDLE h) {
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(h, 10000));
  CloseHandle(h);
}

TEST(CriticalSection, ExcludesAndNests) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  long counter = 0;  // plain: only the lock protects it
  // Two threads adding 20000 each must reach 40000; an update lost between them would leave less.
  auto work = [&]() -> DWORD {
    for (int i = 0; i < 20000; ++i) {
      EnterCriticalSection(&cs);
      EnterCriticalSection(&cs);  // the owner may enter again
      ++counter;
      // One leave for each enter: after a single one the section would still be held and the other
      // thread would stay blocked.
      LeaveCriticalSection(&cs);
      LeaveCriticalSection(&cs);
    }
    return 0;
  };
  HANDLE a = Start(&work), b = Start(&work);
  Join(a);
  Join(b);
  EXPECT_EQ(40000, counter);

  // While one thread holds it, another cannot take it.
  EnterCriticalSection(&cs);
  // Starts at -1 so that a thread that never ran is not taken for one that was refused (0).
  std::atomic<int> tried{-1};
  auto other = [&]() -> DWORD {
    tried = TryEnterCriticalSection(&cs);
    // Only the thread that took the section may leave it, so a successful try is undone here.
    if (tried) LeaveCriticalSection(&cs);
    return 0;
  };
  Join(Start(&other));
  EXPECT_EQ(0, tried.load());
  LeaveCriticalSection(&cs);
  Join(Start(&other));
  EXPECT_EQ(1, tried.load());
  DeleteCriticalSection(&cs);
}

TEST(Events, AutoResetReleasesOneWaiterPerSet) {
  // The two FALSE arguments ask for automatic reset and for an event that starts unset.
  HANDLE ev = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  std::atomic<int> woke{0};
  auto waiter = [&]() -> DWORD {
    if (WaitForSingleObject(ev, 10000) == WAIT_OBJECT_0) ++woke;
    return 0;
  };
  HANDLE a = Start(&waiter), b = Start(&waiter);
  // Time for both threads to block, so that the set below finds two waiters.
  Sleep(50);
  EXPECT_EQ(0, woke.load());
  SetEvent(ev);
  // Long enough for a second waiter, if it were wrongly released, to show up in the count.
  Sleep(100);
  EXPECT_EQ(1, woke.load());  // exactly one got through, and the event reset itself
  SetEvent(ev);
  Join(a);
  Join(b);
  EXPECT_EQ(2, woke.load());
  // Two sets were taken by two waiters, so nothing is left over.
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(ev, 0));
  // A set with nobody waiting stays until one wait takes it.
  SetEvent(ev);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ev, 0));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(ev, 0));
  CloseHandle(ev);
}

TEST(Events, ManualResetReleasesEveryoneUntilReset) {
  HANDLE ev = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> woke{0};
  auto waiter = [&]() -> DWORD {
    if (WaitForSingleObject(ev, 10000) == WAIT_OBJECT_0) ++woke;
    return 0;
  };
  std::vector<HANDLE> ts;
  for (int i = 0; i < 3; ++i) ts.push_back(Start(&waiter));
  // The set may come before or after a thread begins to wait; a manual-reset event stays set, so
  // all three get through either way.
  Sleep(30);
  SetEvent(ev);
  for (HANDLE h : ts) Join(h);
  EXPECT_EQ(3, woke.load());
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ev, 0));  // still set
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ev, 0));
  ResetEvent(ev);
  // The timed wait must really last: 60 ms are asked for and 55 accepted, which leaves a little
  // room for timer rounding.
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(ev, 60));
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(55));
  CloseHandle(ev);
}

TEST(Events, NamedEventsAreShared) {
  HANDLE a = CreateEventA(nullptr, TRUE, FALSE, "platform-test-shared-event");
  // A successful create also sets the last error, and that is how a caller tells a new object from
  // one that already had the name.
  EXPECT_EQ((DWORD)ERROR_SUCCESS, GetLastError());
  HANDLE b = CreateEventA(nullptr, TRUE, FALSE, "platform-test-shared-event");
  EXPECT_EQ((DWORD)ERROR_ALREADY_EXISTS, GetLastError());
  HANDLE c = OpenEventA(EVENT_ALL_ACCESS, FALSE, "platform-test-shared-event");
  ASSERT_NE(nullptr, c);
  // Three handles, one object: a set through a is seen through b and c. With manual reset the wait
  // on b leaves the signal for c.
  SetEvent(a);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(b, 0));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(c, 0));
  CloseHandle(a);
  CloseHandle(b);
  CloseHandle(c);
  // The name goes with the last handle, so there is nothing left to open.
  EXPECT_EQ(nullptr, OpenEventA(EVENT_ALL_ACCESS, FALSE, "platform-test-shared-event"));
  EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, GetLastError());
  // Another kind of object cannot take the name.
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, "platform-test-kind");
  EXPECT_EQ(nullptr, CreateMutexA(nullptr, FALSE, "platform-test-kind"));
  EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, GetLastError());
  CloseHandle(e);
}

TEST(Waits, MultipleObjectsAnyAndAll) {
  HANDLE e[3];
  for (auto& h : e) h = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(3, e, FALSE, 0));
  // Set in the order 2, 1, so the answer 1 shows that the position in the array decides, not which
  // was set first.
  SetEvent(e[2]);
  SetEvent(e[1]);
  EXPECT_EQ(WAIT_OBJECT_0 + 1, WaitForMultipleObjects(3, e, FALSE, 0));  // the lowest signalled index
  // e[0] is still unset, so waiting for all runs out of time although the other two are ready.
  EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(3, e, TRUE, 20));
  auto later = [&]() -> DWORD {
    Sleep(30);
    SetEvent(e[0]);
    return 0;
  };
  HANDLE t = Start(&later);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(3, e, TRUE, 10000));
  Join(t);
  // Waiting for all takes the auto-reset ones only when all are ready.
  HANDLE a = CreateEventA(nullptr, FALSE, TRUE, nullptr), m = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE pair[2] = {a, m};
  EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(2, pair, TRUE, 0));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(a, 0));  // still set: the failed wait took nothing
  for (auto& h : e) CloseHandle(h);
  CloseHandle(a);
  CloseHandle(m);

  SetLastError(0);
  HANDLE bogus = (HANDLE)(intptr_t)0x1234;
  EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(bogus, 0));
  EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, GetLastError());
  // A wait on no handles at all is refused.
  EXPECT_EQ(WAIT_FAILED, WaitForMultipleObjects(0, e, FALSE, 0));
}

// A wait on handles that one more object also ends, whatever waitAll asks
// of the others; the handles come first, and each signal is taken once.
TEST(Waits, HandlesOrAWakeObject) {
  HANDLE e[2], wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  for (auto& h : e) h = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  struct Case {
    const char* what;
    DWORD count;
    BOOL all;
    int set;  // bits: e[0], e[1], wake
    // The wake's index is the handle count, so with two handles it reports WAIT_OBJECT_0 + 2 and
    // with none WAIT_OBJECT_0.
    DWORD want;
    int left;  // the signals the wait leaves
  };
  // In the third case bits 1 and 4 set e[0] and the wake. e[1] is missing, so not all handles are
  // ready and the wake ends the wait with index 2; e[0]'s signal is not taken, which leaves 1.
  const Case cases[] = {
      {"nothing", 2, FALSE, 0, WAIT_TIMEOUT, 0},
      {"the wake alone, no handles", 0, FALSE, 4, WAIT_OBJECT_0, 0},
      {"the wake, waiting for all", 2, TRUE, 1 | 4, WAIT_OBJECT_0 + 2, 1},
      {"all handles before the wake", 2, TRUE, 1 | 2 | 4, WAIT_OBJECT_0, 4},
      {"a handle before the wake", 2, FALSE, 2 | 4, WAIT_OBJECT_0 + 1, 4},
      {"not all, no wake", 2, TRUE, 2, WAIT_TIMEOUT, 2},
  };
  HANDLE all[3] = {e[0], e[1], wake};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each object is either set or reset, so no signal carries over from the case before.
    for (int i = 0; i < 3; ++i) (c.set & (1 << i) ? SetEvent : ResetEvent)(all[i]);
    EXPECT_EQ(c.want, platform::WaitForObjectsOrWake(c.count, e, c.all, wake, 0));
    // These events reset themselves, so a zero wait both tells whether the signal was left and
    // takes it.
    for (int i = 0; i < 3; ++i) EXPECT_EQ((c.left >> i) & 1, WaitForSingleObject(all[i], 0) == WAIT_OBJECT_0) << i;
  }
  // from another thread, while it waits
  auto later = [&]() -> DWORD {
    // This may run before the wait below begins; the signal stays until it is taken, so the result
    // is the same.
    SetEvent(wake);
    return 0;
  };
  HANDLE t = Start(&later);
  EXPECT_EQ(WAIT_OBJECT_0 + 2, platform::WaitForObjectsOrWake(2, e, TRUE, wake, 10000));
  Join(t);
  HANDLE bogus = (HANDLE)(intptr_t)0x1234;
  // The wake has to be a real handle: an unknown one and a null one both fail the wait instead of
  // being left out of it.
  EXPECT_EQ(WAIT_FAILED, platform::WaitForObjectsOrWake(2, e, FALSE, bogus, 0));
  EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, GetLastError());
  EXPECT_EQ(WAIT_FAILED, platform::WaitForObjectsOrWake(2, e, FALSE, nullptr, 0));
  for (auto& h : e) CloseHandle(h);
  CloseHandle(wake);
}

// The same wait also ended by a descriptor that can be read: after the
// handles and the wake; a signal or a write while it sleeps ends it.
TEST(Waits, HandlesAWakeObjectOrADescriptor) {
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr), wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  int p[2];
  ASSERT_EQ(0, pipe(p));
  char byte = 1;
  struct Case {
    const char* what;
    bool event, wakeSet, readable;
    // With one handle, index 0 is the handle, 1 the wake and 2 the descriptor.
    DWORD want;
  };
  const Case cases[] = {
      {"nothing", false, false, false, WAIT_TIMEOUT},
      {"the descriptor alone", false, false, true, WAIT_OBJECT_0 + 2},
      {"the handle before the descriptor", true, false, true, WAIT_OBJECT_0},
      {"the wake before the descriptor", false, true, true, WAIT_OBJECT_0 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.event) SetEvent(e);
    if (c.wakeSet) SetEvent(wake);
    if (c.readable) {
      ASSERT_EQ(1, write(p[1], &byte, 1));
    }
    EXPECT_EQ(c.want, platform::WaitForObjectsOrWake(1, &e, FALSE, wake, p[0], 0));
    // The wait only reports that the pipe can be read and leaves the byte there; unread, it would
    // end the next case's wait too.
    if (c.readable) {
      ASSERT_EQ(1, read(p[0], &byte, 1));
    }
    ResetEvent(e);
    ResetEvent(wake);
  }
  // while it sleeps, from another thread
  struct Later {
    const char* what;
    std::function<void()> act;
    DWORD want;
    bool drain;  // what was written is read afterwards
  };
  // Closing the write end makes the read end report end of file, which counts as readable. That
  // case has to come last, since nothing can be written to the pipe afterwards.
  const Later later[] = {
      {"the handle set", [&] { SetEvent(e); }, WAIT_OBJECT_0, false},
      {"the wake set", [&] { SetEvent(wake); }, WAIT_OBJECT_0 + 1, false},
      {"the descriptor written", [&] { ASSERT_EQ(1, write(p[1], &byte, 1)); }, WAIT_OBJECT_0 + 2, true},
      {"the descriptor's other end closed", [&] { close(p[1]); }, WAIT_OBJECT_0 + 2, false},
  };
  for (const Later& l : later) {
    SCOPED_TRACE(l.what);
    std::function<void()> act = l.act;
    auto run = [&act]() -> DWORD {
      act();
      return 0;
    };
    HANDLE t = Start(&run);
    EXPECT_EQ(l.want, platform::WaitForObjectsOrWake(1, &e, FALSE, wake, p[0], 10000));
    Join(t);
    if (l.drain) {
      EXPECT_EQ(1, read(p[0], &byte, 1));
    }
  }
  // The last case above has already closed the write end.
  close(p[0]);
  CloseHandle(e);
  CloseHandle(wake);
}

TEST(Mutexes, OwnershipRecursionAndAbandonment) {
  // Created already owned, so this thread holds it once, and the wait below makes it twice. It
  // takes two releases to free it, and a third is refused.
  HANDLE m = CreateMutexA(nullptr, TRUE, nullptr);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m, 0));  // the owner again
  std::atomic<DWORD> other{0};
  auto probe = [&]() -> DWORD {
    other = WaitForSingleObject(m, 0);
    // A probe that gets the mutex gives it back, so that it does not end while owning it.
    if (other == WAIT_OBJECT_0) ReleaseMutex(m);
    return 0;
  };
  Join(Start(&probe));
  EXPECT_EQ(WAIT_TIMEOUT, other.load());
  EXPECT_TRUE(ReleaseMutex(m));
  Join(Start(&probe));
  EXPECT_EQ(WAIT_TIMEOUT, other.load());  // still held once
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ((DWORD)ERROR_NOT_OWNER, GetLastError());

  auto takeAndQuit = [&]() -> DWORD {
    WaitForSingleObject(m, 0);
    return 0;  // ends while owning it
  };
  Join(Start(&takeAndQuit));
  // WAIT_ABANDONED still hands over ownership, which is why the release after it succeeds.
  EXPECT_EQ(WAIT_ABANDONED, WaitForSingleObject(m, 1000));
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(m);
}

TEST(Semaphores, CountsAndLimit) {
  // Starts at 1 with a limit of 2. One wait brings it to 0, and releasing 2 reports the old count
  // 0 and reaches the limit, so one more is refused.
  HANDLE s = CreateSemaphoreA(nullptr, 1, 2, nullptr);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(s, 0));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(s, 0));
  LONG prev = -1;
  EXPECT_TRUE(ReleaseSemaphore(s, 2, &prev));
  EXPECT_EQ(0, prev);
  EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
  EXPECT_EQ((DWORD)ERROR_TOO_MANY_POSTS, GetLastError());
  CloseHandle(s);
  // A starting count of 3 above the limit of 2 makes no semaphore.
  EXPECT_EQ(nullptr, CreateSemaphoreA(nullptr, 3, 2, nullptr));
}

TEST(Threads, ExitCodesIdsAndSuspension) {
  std::atomic<bool> ran{false};
  DWORD seenId = 0;
  auto body = [&]() -> DWORD {
    ran = true;
    seenId = GetCurrentThreadId();
    return 42;
  };
  DWORD id = 0;
  // Suspended from the start, so the body has not run by the check after the sleep.
  HANDLE t = Start(&body, CREATE_SUSPENDED, &id);
  ASSERT_NE(nullptr, t);
  Sleep(30);
  EXPECT_FALSE(ran.load());
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ((DWORD)STILL_ACTIVE, code);
  // ResumeThread returns the suspend count from before the call; 1 means the thread now runs.
  EXPECT_EQ(1u, ResumeThread(t));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t, 10000));
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(42u, code);
  EXPECT_EQ(id, seenId);
  EXPECT_NE(id, GetCurrentThreadId());
  CloseHandle(t);

  // ExitThread does not return, so the lambda needs no return statement, and its argument becomes
  // the exit code.
  auto quits = []() -> DWORD { ExitThread(7); };
  t = Start(&quits);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t, 10000));
  GetExitCodeThread(t, &code);
  EXPECT_EQ(7u, code);
  CloseHandle(t);
}

TEST(Threads, LastErrorIsPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  // Starts at 1 so that the 0 expected below can only have come from the thread, whose own last
  // error begins at 0.
  DWORD inThread = 1;
  auto body = [&]() -> DWORD {
    inThread = GetLastError();
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
  };
  Join(Start(&body));
  EXPECT_EQ(0u, inThread);
  EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, GetLastError());
}

TEST(Interlocked, CountsFromManyThreads) {
  volatile LONG n = 0;
  volatile LONG flag = 0;
  auto body = [&]() -> DWORD {
    for (int i = 0; i < 10000; ++i) InterlockedIncrement(&n);
    // Only the first thread finds 0 and stores 1; for the others the comparison fails and nothing
    // changes.
    InterlockedCompareExchange(&flag, 1, 0);
    return 0;
  };
  std::vector<HANDLE> ts;
  for (int i = 0; i < 4; ++i) ts.push_back(Start(&body));
  for (HANDLE h : ts) Join(h);
  EXPECT_EQ(40000, n);
  EXPECT_EQ(1, flag);
  // Exchange and ExchangeAdd return the value from before, so n goes from 40000 to 5 to 8.
  // Decrement returns the new value, 7, hence the 1 added back.
  EXPECT_EQ(40000, InterlockedExchange(&n, 5));
  EXPECT_EQ(5, InterlockedExchangeAdd(&n, 3));
  EXPECT_EQ(8, InterlockedDecrement(&n) + 1);
}

TEST(Tls, SlotsArePerThread) {
  DWORD slot = TlsAlloc();
  ASSERT_NE(TLS_OUT_OF_INDEXES, slot);
  int here = 1;
  TlsSetValue(slot, &here);
  // Starts non-null, so a null afterwards shows that the thread read its own slot, still empty.
  LPVOID seen = &here;
  auto body = [&]() -> DWORD {
    seen = TlsGetValue(slot);
    return 0;
  };
  Join(Start(&body));
  EXPECT_EQ(nullptr, seen);
  EXPECT_EQ(&here, TlsGetValue(slot));
  TlsFree(slot);
}

}  // namespace
