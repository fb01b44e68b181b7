// Windows of other threads: a parent destroyed on one thread tells its
// children of another thread on their own thread, and the windows a thread
// makes after its queue has ended (in its last destructors) stay its own and
// leave with it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/user_test.h"
#include "platform/winbase.h"
#include "platform/winuser.h"

namespace {

// What windows heard of their end, and on which thread.
struct Heard {
  HWND hwnd;
  UINT msg;
  DWORD tid;
};
std::mutex g_heardLock;
std::vector<Heard> g_heard;
// run by the top-level window for WM_USER (on its thread)
std::function<void()> g_onUser;
// run by a window hearing WM_DESTROY, after it is recorded (on its thread)
std::function<void(HWND)> g_onDestroy;

LRESULT CALLBACK EndsProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY || msg == WM_NCDESTROY) {
    std::lock_guard<std::mutex> g(g_heardLock);
    g_heard.push_back({h, msg, GetCurrentThreadId()});
  }
  if (msg == WM_DESTROY && g_onDestroy) g_onDestroy(h);
  if (msg == WM_USER && g_onUser) {
    g_onUser();
    return 1;
  }
  return DefWindowProc(h, msg, wp, lp);
}

const char* endsClass() {
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = EndsProc;
    wc.lpszClassName = "ThreadWindowsEnds";
    return RegisterClass(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return "ThreadWindowsEnds";
}

std::string describe(const std::vector<Heard>& v, HWND top, DWORD mainTid, DWORD workerTid) {
  std::string s;
  for (auto& h : v)
    s += std::string(h.hwnd == top ? "top" : "child") + (h.msg == WM_DESTROY ? " DESTROY on " : " NCDESTROY on ") +
         (h.tid == mainTid     ? "main; "
          : h.tid == workerTid ? "worker; "
                               : "another; ");
  return s;
}

// Waits for `event`, answering what other threads send meanwhile (as a
// creation of a child of this thread's window sends its parent notice).
bool waitAnswering(HANDLE event) {
  for (;;) {
    const DWORD r = MsgWaitForMultipleObjects(1, &event, FALSE, 10000, QS_ALLINPUT);
    if (r != WAIT_OBJECT_0 + 1) return r == WAIT_OBJECT_0;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
}

class ThreadWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    endsClass();
    g_heard.clear();
    g_onUser = nullptr;
    g_onDestroy = nullptr;
  }
  void TearDown() override {
    g_onUser = nullptr;
    g_onDestroy = nullptr;
  }
};

// A worker makes a child of the main thread's window and keeps its queue
// going (`wait` says how: a message loop, or a send to the parent that
// destroys it); the main thread destroys the parent: each window hears
// WM_DESTROY down the tree and WM_NCDESTROY up it, on its own thread.
TEST_F(ThreadWindowsTest, AChildOfAnotherThreadHearsItsEndOnItsOwnThread) {
  enum Wait { InItsLoop, InASendToTheDestroyer };
  for (Wait wait : {InItsLoop, InASendToTheDestroyer}) {
    SCOPED_TRACE(wait == InItsLoop ? "the worker in its loop" : "the worker waiting on the destroyer");
    g_heard.clear();
    HWND top = CreateWindowEx(0, endsClass(), "parent", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top);
    HANDLE made = CreateEvent(nullptr, TRUE, FALSE, nullptr), done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HWND child = nullptr;
    DWORD workerTid = 0;
    if (wait == InASendToTheDestroyer) g_onUser = [top] { DestroyWindow(top); };
    std::thread worker([&] {
      workerTid = GetCurrentThreadId();
      child =
          CreateWindowEx(0, endsClass(), "child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 40, top, (HMENU)1, nullptr, nullptr);
      SetEvent(made);
      if (wait == InItsLoop) {
        MSG m;
        while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
      } else {
        SendMessage(top, WM_USER, 0, 0);
      }
      SetEvent(done);
    });
    ASSERT_TRUE(waitAnswering(made));
    ASSERT_TRUE(child);
    if (wait == InItsLoop) {
      EXPECT_TRUE(DestroyWindow(top));
      PostThreadMessage(workerTid, WM_QUIT, 0, 0);
    }
    // the main thread answers the worker's send (and destroys there)
    EXPECT_TRUE(waitAnswering(done));
    worker.join();
    EXPECT_EQ(describe(g_heard, top, GetCurrentThreadId(), workerTid),
              "top DESTROY on main; child DESTROY on worker; child NCDESTROY on worker; top NCDESTROY on main; ");
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    g_onUser = nullptr;
    CloseHandle(made);
    CloseHandle(done);
  }
}

// The worker that made a child of the main thread's window stops looking at
// its queue (`stops` says when: at once, waiting on something else, or in
// the child's WM_DESTROY, after answering it) until the parent's end is
// over: the end does not wait on it. What the child has not heard yet it
// hears on its own thread once the worker looks at its queue again, and it
// is no child of the parent meanwhile.
TEST_F(ThreadWindowsTest, AParentsEndDoesNotWaitOnAChildsThreadThatStoppedLooking) {
  enum Stops { AfterMakingIt, InItsDestroy };
  for (Stops stops : {AfterMakingIt, InItsDestroy}) {
    SCOPED_TRACE(stops == AfterMakingIt ? "after making the child" : "in the child's WM_DESTROY");
    g_heard.clear();
    HWND top = CreateWindowEx(0, endsClass(), "parent", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top);
    HANDLE made = CreateEvent(nullptr, TRUE, FALSE, nullptr), over = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HWND child = nullptr;
    DWORD workerTid = 0;
    if (stops == InItsDestroy)
      g_onDestroy = [&](HWND h) {
        if (h != child) return;
        ReplyMessage(0);
        WaitForSingleObject(over, 30000);
      };
    std::thread worker([&] {
      workerTid = GetCurrentThreadId();
      child =
          CreateWindowEx(0, endsClass(), "child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 40, top, (HMENU)1, nullptr, nullptr);
      SetEvent(made);
      if (stops == AfterMakingIt) {
        WaitForSingleObject(over, 30000);
        MSG m;
        PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);  // looks again
      } else {
        MSG m;
        while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
      }
    });
    ASSERT_TRUE(waitAnswering(made));
    ASSERT_TRUE(child);
    EXPECT_TRUE(DestroyWindow(top));
    const std::string mainsPart = stops == AfterMakingIt ? "top DESTROY on main; top NCDESTROY on main; "
                                                         : "top DESTROY on main; child DESTROY on worker; "
                                                           "top NCDESTROY on main; ";
    {
      std::lock_guard<std::mutex> g(g_heardLock);
      EXPECT_EQ(describe(g_heard, top, GetCurrentThreadId(), workerTid), mainsPart);
    }
    EXPECT_FALSE(IsWindow(top));
    EXPECT_TRUE(IsWindow(child));
    EXPECT_NE(top, GetParent(child));
    EXPECT_FALSE(IsWindowVisible(child));
    SetEvent(over);
    if (stops == InItsDestroy) PostThreadMessage(workerTid, WM_QUIT, 0, 0);
    worker.join();
    EXPECT_EQ(describe(g_heard, top, GetCurrentThreadId(), workerTid),
              mainsPart + (stops == AfterMakingIt ? "child DESTROY on worker; child NCDESTROY on worker; "
                                                  : "child NCDESTROY on worker; "));
    EXPECT_FALSE(IsWindow(child));
    g_onDestroy = nullptr;
    CloseHandle(made);
    CloseHandle(over);
  }
}

// The worker destroys its child of the main thread's window, and the
// child's WM_DESTROY sends to the main thread, which destroys the parent
// meanwhile: the child's end is its own thread's, under way, and the
// parent's end leaves it to it. The child hears WM_DESTROY and
// WM_NCDESTROY once each, on its thread.
TEST_F(ThreadWindowsTest, AChildItsThreadIsDestroyingHearsItsEndOnceWhenItsParentGoesMeanwhile) {
  HWND top = CreateWindowEx(0, endsClass(), "parent", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(top);
  HANDLE made = CreateEvent(nullptr, TRUE, FALSE, nullptr), done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HWND child = nullptr;
  DWORD workerTid = 0;
  bool sent = false;  // (on the worker)
  g_onUser = [top] { DestroyWindow(top); };
  g_onDestroy = [&](HWND h) {
    if (h != child || sent) return;
    sent = true;
    SendMessage(top, WM_USER, 0, 0);
  };
  std::thread worker([&] {
    workerTid = GetCurrentThreadId();
    child =
        CreateWindowEx(0, endsClass(), "child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 40, top, (HMENU)1, nullptr, nullptr);
    SetEvent(made);
    DestroyWindow(child);
    SetEvent(done);
  });
  ASSERT_TRUE(waitAnswering(made));
  EXPECT_TRUE(waitAnswering(done));
  worker.join();
  EXPECT_EQ(describe(g_heard, top, GetCurrentThreadId(), workerTid),
            "child DESTROY on worker; top DESTROY on main; top NCDESTROY on main; child NCDESTROY on worker; ");
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(child));
  CloseHandle(made);
  CloseHandle(done);
}

// The child's thread, told of the child's end by the parent's end on the
// main thread, answers and destroys the child itself again and again while
// that end goes on: once the end has left the rest to it, its own call
// finishes the child, which hears WM_NCDESTROY once, on its thread, and
// the task the end queued for it finds nothing left to do.
TEST_F(ThreadWindowsTest, AChildsThreadDestroyingItDuringItsParentsEndFinishesItOnce) {
  HWND top = CreateWindowEx(0, endsClass(), "parent", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(top);
  HANDLE made = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HWND child = nullptr;
  DWORD workerTid = 0;
  int calls = 0;  // (on the worker)
  g_onDestroy = [&](HWND h) {
    if (h != child) return;
    ReplyMessage(0);
    // until the child has gone (its end is its thread's from some point on)
    while (DestroyWindow(child)) ++calls;
  };
  std::thread worker([&] {
    workerTid = GetCurrentThreadId();
    child =
        CreateWindowEx(0, endsClass(), "child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 40, top, (HMENU)1, nullptr, nullptr);
    SetEvent(made);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
  });
  ASSERT_TRUE(waitAnswering(made));
  ASSERT_TRUE(child);
  EXPECT_TRUE(DestroyWindow(top));
  PostThreadMessage(workerTid, WM_QUIT, 0, 0);
  worker.join();
  EXPECT_GE(calls, 1);
  EXPECT_EQ(describe(g_heard, top, GetCurrentThreadId(), workerTid),
            "top DESTROY on main; child DESTROY on worker; child NCDESTROY on worker; top NCDESTROY on main; ");
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(child));
  CloseHandle(made);
}

// A worker goes on making children of the main thread's window, looking at
// its queue between two, while the main thread destroys that window: the
// end reads the window's children while the worker adds to them, each child
// made in time hears its end on the worker, and once the parent has gone
// the worker can make none of it.
TEST_F(ThreadWindowsTest, AParentEndsWhileAnotherThreadMakesItsChildren) {
  HWND top = CreateWindowEx(0, endsClass(), "parent", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(top);
  HANDLE first = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::vector<HWND> made;  // (by the worker; read after it ended)
  DWORD workerTid = 0;
  std::atomic<bool> topGone{false};
  std::thread worker([&] {
    workerTid = GetCurrentThreadId();
    MSG m;
    for (int id = 1;; ++id) {
      const bool gone = topGone;  // read before: a failure after it is the parent's having gone
      HWND child = CreateWindowEx(WS_EX_NOPARENTNOTIFY, endsClass(), "child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top,
                                  (HMENU)(INT_PTR)id, nullptr, nullptr);
      if (!child) {
        if (gone) break;
        continue;
      }
      made.push_back(child);
      if (id == 1) SetEvent(first);
      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  });
  ASSERT_TRUE(waitAnswering(first));
  EXPECT_TRUE(DestroyWindow(top));
  topGone = true;
  worker.join();
  EXPECT_FALSE(IsWindow(top));
  ASSERT_FALSE(made.empty());
  // every child that heard WM_DESTROY heard WM_NCDESTROY after it, on the worker
  std::lock_guard<std::mutex> g(g_heardLock);
  for (HWND child : made) {
    int destroys = 0, ncdestroys = 0;
    for (const Heard& h : g_heard)
      if (h.hwnd == child) {
        EXPECT_EQ(h.tid, workerTid);
        (h.msg == WM_DESTROY ? destroys : ncdestroys) += 1;
        EXPECT_LE(ncdestroys, destroys);
      }
    EXPECT_LE(destroys, 1);
    EXPECT_EQ(ncdestroys, destroys);
  }
  EXPECT_GE(g_heard.size(), 2u);
  CloseHandle(first);
}

// An object of a thread made before the thread's first window outlives the
// thread's queue: its destructor runs `run` after the queue has ended.
struct AtTheEnd {
  std::function<void()> run;
  ~AtTheEnd() {
    if (run) run();
  }
};

// Runs `last` in a destructor of the thread after its queue has ended.
std::thread threadEndingWith(std::function<void()> last) {
  return std::thread([last] {
    thread_local AtTheEnd atTheEnd;
    atTheEnd.run = last;
    MSG m;
    PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, made after the object
  });
}

// Windows made after the thread's queue ended (a child and a timer
// included), left undestroyed, leave with the thread: their class can go.
TEST_F(ThreadWindowsTest, WindowsMadeAfterTheQueueEndedLeaveWithTheThread) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "ThreadWindowsLate";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND top = nullptr, child = nullptr;
  std::atomic<bool> livedThen{false};
  std::thread t = threadEndingWith([&] {
    top = CreateWindowEx(0, "ThreadWindowsLate", "late", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr, nullptr,
                         nullptr);
    child = CreateWindowEx(0, "ThreadWindowsLate", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, (HMENU)1, nullptr,
                           nullptr);
    SetTimer(top, 1, 10, nullptr);
    livedThen = IsWindow(top) && IsWindow(child);
  });
  t.join();
  EXPECT_TRUE(livedThen.load());
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(nullptr, FindWindow("ThreadWindowsLate", nullptr));
  EXPECT_TRUE(UnregisterClass("ThreadWindowsLate", nullptr)) << GetLastError();
}

// Two threads in their last destructors each have a queue of their own:
// what one does there (WM_QUIT) is not the other's, and one ending does not
// take the other's windows.
TEST_F(ThreadWindowsTest, ThreadsPastTheirQueuesEndKeepApart) {
  HANDLE firstReady = CreateEvent(nullptr, TRUE, FALSE, nullptr),
         secondEnded = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HWND firsts = nullptr, seconds = nullptr;
  std::atomic<bool> firstSawItsQuit{false}, secondSawAQuit{true}, firstsLivedOn{false};
  std::thread first = threadEndingWith([&] {
    firsts = CreateWindowEx(0, endsClass(), "first", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    PostQuitMessage(3);
    SetEvent(firstReady);
    WaitForSingleObject(secondEnded, 10000);
    firstsLivedOn = IsWindow(firsts) != FALSE;
    MSG m;
    firstSawItsQuit = PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) && m.message == WM_QUIT && m.wParam == 3;
  });
  std::thread second = threadEndingWith([&] {
    WaitForSingleObject(firstReady, 10000);
    seconds = CreateWindowEx(0, endsClass(), "second", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    MSG m;
    secondSawAQuit = PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message == WM_QUIT;
  });
  second.join();
  SetEvent(secondEnded);
  first.join();
  EXPECT_FALSE(secondSawAQuit.load());
  EXPECT_TRUE(firstSawItsQuit.load());
  EXPECT_TRUE(firstsLivedOn.load());
  EXPECT_FALSE(IsWindow(firsts));
  EXPECT_FALSE(IsWindow(seconds));
  CloseHandle(firstReady);
  CloseHandle(secondEnded);
}

// A child a thread makes of another thread's window after its own queue has
// ended (in its last destructors) hears its end when the parent goes: its
// thread takes nothing any more, so it hears it on the parent's thread.
TEST_F(ThreadWindowsTest, AChildMadeAfterItsThreadsQueueEndedHearsItsEnd) {
  HWND top = CreateWindowEx(0, endsClass(), "parent", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(top);
  HANDLE made = CreateEvent(nullptr, TRUE, FALSE, nullptr), over = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HWND child = nullptr;
  DWORD workerTid = 0;
  std::thread t = threadEndingWith([&] {
    workerTid = GetCurrentThreadId();
    child = CreateWindowEx(0, endsClass(), "child", WS_CHILD, 0, 0, 50, 40, top, (HMENU)1, nullptr, nullptr);
    SetEvent(made);
    WaitForSingleObject(over, 10000);
  });
  ASSERT_TRUE(waitAnswering(made));
  ASSERT_TRUE(child);
  EXPECT_TRUE(DestroyWindow(top));
  EXPECT_EQ(describe(g_heard, top, GetCurrentThreadId(), workerTid),
            "top DESTROY on main; child DESTROY on main; child NCDESTROY on main; top NCDESTROY on main; ");
  EXPECT_FALSE(IsWindow(child));
  SetEvent(over);
  t.join();
  CloseHandle(made);
  CloseHandle(over);
}

}  // namespace

namespace {
// A child asked for while its parent's end is under way, after the end has
// read the tree it destroys (in a WM_DESTROY of the tree), on the parent's
// thread or on a child's: it is not made, and nothing of the tree is left.
TEST_F(ThreadWindowsTest, AChildAskedForDuringItsParentsEndIsNotMade) {
  struct Case {
    const char* what;
    bool childOnWorker;    // the tree's child is the worker's (else the main thread's)
    bool inChildsDestroy;  // asked for in the child's WM_DESTROY (else in the top's)
    bool ofTheChild;       // a child of the tree's child (else of the top)
  };
  const Case cases[] = {
      {"of the top, in its WM_DESTROY", false, false, false},
      {"of the top's child, in the top's WM_DESTROY", false, false, true},
      {"of the top, in its child's WM_DESTROY on another thread", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND top = CreateWindowEx(0, endsClass(), "parent", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top);
    HANDLE made = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HWND child = nullptr, late = (HWND)1;
    DWORD lateError = 0;
    g_onDestroy = [&](HWND h) {
      if (h != (c.inChildsDestroy ? child : top)) return;
      late = CreateWindowEx(0, endsClass(), "late", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, c.ofTheChild ? child : top,
                            (HMENU)9, nullptr, nullptr);
      lateError = GetLastError();
    };
    auto makeChild = [&] {
      child =
          CreateWindowEx(0, endsClass(), "child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 40, top, (HMENU)1, nullptr, nullptr);
    };
    std::thread worker;
    DWORD workerTid = 0;
    if (c.childOnWorker) {
      worker = std::thread([&] {
        workerTid = GetCurrentThreadId();
        makeChild();
        SetEvent(made);
        MSG m;
        while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
      });
      ASSERT_TRUE(waitAnswering(made));
    } else {
      makeChild();
    }
    ASSERT_TRUE(child);
    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_EQ(late, nullptr);
    EXPECT_EQ(lateError, (DWORD)ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    if (late) {
      EXPECT_FALSE(IsWindow(late)) << "left behind";
    }
    if (worker.joinable()) {
      PostThreadMessage(workerTid, WM_QUIT, 0, 0);
      worker.join();
    }
    g_onDestroy = nullptr;
    CloseHandle(made);
  }
}
}  // namespace

namespace {
// An owned window asked for while its owner's end is under way, after the
// end has read the windows it owns (in a WM_DESTROY), on the owner's thread
// or on its child's: it is not made, and no window is left owned by one
// that has gone.
TEST_F(ThreadWindowsTest, AnOwnedWindowAskedForDuringItsOwnersEndIsNotMade) {
  struct Case {
    const char* what;
    bool onWorker;      // asked for in the WM_DESTROY of the owner's child, on another thread
    bool throughChild;  // the child given as its parent (the owner is the child's top-level window)
  };
  const Case cases[] = {
      {"in the owner's WM_DESTROY", false, false},
      {"through the owner's child, in the owner's WM_DESTROY", false, true},
      {"in the WM_DESTROY of the owner's child on another thread", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND top = CreateWindowEx(0, endsClass(), "owner", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top);
    HANDLE made = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HWND child = nullptr, late = (HWND)1;
    DWORD lateError = 0;
    g_onDestroy = [&](HWND h) {
      if (h != (c.onWorker ? child : top)) return;
      late = CreateWindowEx(0, endsClass(), "late", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, c.throughChild ? child : top,
                            nullptr, nullptr, nullptr);
      lateError = GetLastError();
    };
    auto makeChild = [&] {
      child =
          CreateWindowEx(0, endsClass(), "child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 40, top, (HMENU)1, nullptr, nullptr);
    };
    std::thread worker;
    DWORD workerTid = 0;
    if (c.onWorker) {
      worker = std::thread([&] {
        workerTid = GetCurrentThreadId();
        makeChild();
        SetEvent(made);
        MSG m;
        while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
      });
      ASSERT_TRUE(waitAnswering(made));
    } else {
      makeChild();
    }
    ASSERT_TRUE(child);
    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_EQ(late, nullptr);
    EXPECT_EQ(lateError, (DWORD)ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(IsWindow(top));
    if (late && late != (HWND)1) {
      EXPECT_FALSE(IsWindow(late)) << "left behind, owned by " << (void*)GetWindow(late, GW_OWNER);
      if (IsWindow(late)) {
        if (c.onWorker) PostMessage(late, WM_CLOSE, 0, 0);
        else DestroyWindow(late);
      }
    }
    if (worker.joinable()) {
      PostThreadMessage(workerTid, WM_QUIT, 0, 0);
      worker.join();
    }
    g_onDestroy = nullptr;
    CloseHandle(made);
  }
}
}  // namespace

namespace {
// Another thread asks about a window (enabled, shown, its style) and asks it
// to paint while the window's thread changes its style: the answers are the
// style before or after each change (the thread sanitizer's build checks the
// reads), and the window's thread keeps what it set.
TEST_F(ThreadWindowsTest, AWindowsStyleIsReadFromAnotherThreadWhileItsThreadChangesIt) {
  HWND top = CreateWindowEx(0, endsClass(), "styled", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr, nullptr, nullptr,
                            nullptr);
  ASSERT_TRUE(top);
  HWND child =
      CreateWindowEx(0, endsClass(), "child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 40, top, (HMENU)1, nullptr, nullptr);
  ASSERT_TRUE(child);
  HANDLE started = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> over{false};
  std::atomic<int> odd{0};
  std::thread reader([&] {
    SetEvent(started);
    do {
      const LONG style = GetWindowLong(top, GWL_STYLE);
      if (!(style & WS_POPUP)) ++odd;
      IsWindowEnabled(top);
      IsWindowVisible(child);
      InvalidateRect(child, nullptr, FALSE);
      InvalidateRect(top, nullptr, TRUE);
    } while (!over);
  });
  ASSERT_TRUE(waitAnswering(started));
  for (int i = 0; i < 200; ++i) {
    EnableWindow(top, i % 2);
    ShowScrollBar(top, SB_VERT, i % 2);
    ShowWindow(child, i % 2 ? SW_SHOW : SW_HIDE);
    SetWindowLong(top, GWL_STYLE, GetWindowLong(top, GWL_STYLE) ^ WS_CLIPCHILDREN);
  }
  over = true;
  reader.join();
  EXPECT_EQ(odd, 0);
  const LONG style = GetWindowLong(top, GWL_STYLE);
  // the last changes: enabled, a scroll bar, the child shown, no clipping
  EXPECT_FALSE(style & WS_DISABLED);
  EXPECT_TRUE(style & WS_VSCROLL);
  EXPECT_FALSE(style & WS_CLIPCHILDREN);
  EXPECT_TRUE(IsWindowVisible(child));
  DestroyWindow(top);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  CloseHandle(started);
}
}  // namespace
