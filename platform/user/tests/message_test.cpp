// Queues: the order GetMessage returns things in, SendMessage across
// threads (with the waiting sender handling what is sent to it), posting from
// many threads, timers and the paint cycle.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/winuser.h"
#include "test_util.h"

using namespace testutil;
using platform::test::Pump;

namespace {

// Registered from a static initialiser, as programs do for their private
// messages: the registration must still hold once the program runs.
const UINT g_earlyMsg = RegisterWindowMessage("PlatformTest.Early");

class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recorderClass();
    clear();
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  void TearDown() override {
    for (HWND h : platform::test::TopLevelWindows()) DestroyWindow(h);
    Pump();
    g_answer = nullptr;
  }
};

TEST_F(MessageTest, RetrievalOrderIsPostedInputQuitPaintTimer) {
  HWND h = makeTop("order", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  Pump();  // first paint
  UINT reg = RegisterWindowMessage("PlatformTest.Order");
  ASSERT_GE(reg, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage("platformtest.ORDER"), reg);
  ASSERT_GE(g_earlyMsg, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage("PlatformTest.Early"), g_earlyMsg);
  EXPECT_NE(reg, g_earlyMsg);
  SetTimer(h, 1, 10, nullptr);
  Sleep(20);
  InvalidateRect(h, nullptr, TRUE);
  platform::test::KeyDown('A');
  PostMessage(h, WM_USER + 1, 1, 0);
  PostMessage(h, reg, 2, 0);
  PostQuitMessage(3);
  std::vector<UINT> got;
  MSG m;
  for (int i = 0; i < 6 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    got.push_back(m.message);
    if (m.message == WM_PAINT) DispatchMessage(&m);
    if (m.message == WM_TIMER) KillTimer(h, 1);
  }
  std::vector<UINT> want = {WM_USER + 1, reg, WM_KEYDOWN, WM_QUIT, WM_PAINT, WM_TIMER};
  EXPECT_EQ(got, want);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  platform::test::KeyUp('A');
  Pump();
}

TEST_F(MessageTest, FiltersSelectByWindowAndRange) {
  HWND a = makeTop("a", WS_POPUP), b = makeTop("b", WS_POPUP);
  PostMessage(a, WM_USER + 1, 0, 0);
  PostMessage(b, WM_USER + 2, 0, 0);
  PostMessage(a, WM_USER + 3, 0, 0);
  PostThreadMessage(GetCurrentThreadId(), WM_USER + 4, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)WM_USER + 2);
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 3, WM_USER + 4, PM_NOREMOVE));
  EXPECT_EQ(m.message, (UINT)WM_USER + 3);
  ASSERT_TRUE(PeekMessage(&m, (HWND)(LONG_PTR)-1, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)WM_USER + 4);
  EXPECT_EQ(m.hwnd, nullptr);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)WM_USER + 1);
  // messages that carry pointers cannot be posted
  SetLastError(0);
  EXPECT_FALSE(PostMessage(a, WM_COPYDATA, 0, 0));
  EXPECT_EQ(GetLastError(), 1159u);
  EXPECT_FALSE(PostMessage((HWND)0x7777, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(PostThreadMessage(0x7FFFFFF0, WM_USER, 0, 0));
  Pump();
}

// Thread B sends to a window of thread A while A is itself blocked in a
// SendMessage to a window of B: both complete, as each waiting sender
// handles what is sent to it.
TEST_F(MessageTest, CrossThreadSendWhileTheTargetWaitsInSend) {
  static std::atomic<HWND> workerWnd{nullptr};
  static std::atomic<bool> stop{false};
  static HWND mainWnd;
  stop = false;
  workerWnd = nullptr;  // a repeated run waits for its own worker's window
  mainWnd = makeTop("main", WS_POPUP);
  static std::atomic<DWORD> handledOn{0};
  g_answer = [](HWND h, UINT m, WPARAM wp, LPARAM, bool* handled) -> LRESULT {
    if (m == WM_USER + 10) {
      handledOn = GetCurrentThreadId();
      *handled = true;
      return (LRESULT)wp * 2;
    }
    return 0;
  };
  std::thread worker([] {
    static LRESULT (*inner)(HWND, UINT, WPARAM, LPARAM) = nullptr;
    WNDCLASSEXA wc{sizeof(wc)};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == WM_USER + 20) {
        // while the main thread waits for us, we send back to it
        return SendMessage(mainWnd, WM_USER + 10, wp + 1, 0) + 1;
      }
      return DefWindowProc(h, m, wp, lp);
    };
    wc.lpszClassName = "WorkerWnd";
    RegisterClassEx(&wc);
    HWND w = CreateWindowEx(0, "WorkerWnd", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    workerWnd = w;
    MSG m;
    while (!stop && GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
    DestroyWindow(w);
    (void)inner;
  });
  while (!workerWnd) Sleep(1);
  LRESULT r = SendMessage(workerWnd, WM_USER + 20, 20, 0);
  EXPECT_EQ(r, 43);  // (20 + 1) * 2 + 1
  EXPECT_EQ(handledOn.load(), GetCurrentThreadId());
  // a timeout on a thread that does not answer
  stop = true;
  PostMessage(workerWnd, WM_NULL, 0, 0);
  worker.join();
  EXPECT_EQ(SendMessage(workerWnd, WM_USER + 20, 1, 0), 0);  // gone: no wait
}

TEST_F(MessageTest, PostingFromManyThreadsLosesNothing) {
  HWND h = makeTop("sink", WS_POPUP);
  const int threads = 8, each = 2000;
  std::vector<std::thread> v;
  for (int t = 0; t < threads; ++t)
    v.emplace_back([=] {
      for (int i = 0; i < each; ++i) ASSERT_TRUE(PostMessage(h, WM_APP + 1, t, i));
    });
  std::vector<int> next(threads, 0);
  int got = 0;
  MSG m;
  bool ordered = true;
  while (got < threads * each) {
    if (!GetMessage(&m, nullptr, 0, 0)) break;
    if (m.message != WM_APP + 1) continue;
    // per sender the order is kept
    if ((int)m.lParam != next[m.wParam]) ordered = false;
    next[m.wParam] = (int)m.lParam + 1;
    ++got;
  }
  for (auto& t : v) t.join();
  EXPECT_EQ(got, threads * each);
  EXPECT_TRUE(ordered);
}

static int g_procTicks;
static void CALLBACK timerProc(HWND, UINT msg, UINT_PTR, DWORD) {
  if (msg == WM_TIMER) ++g_procTicks;
}

TEST_F(MessageTest, TimersWithAndWithoutCallback) {
  HWND h = makeTop("timers", WS_POPUP);
  g_procTicks = 0;
  EXPECT_EQ(SetTimer(h, 5, 20, nullptr), 5u);
  UINT_PTR tid = SetTimer(nullptr, 0, 20, timerProc);
  EXPECT_NE(tid, 0u);
  platform::test::PumpFor(130);
  int windowTicks = 0;
  for (auto& r : log())
    if (r.hwnd == h && r.msg == WM_TIMER && r.wp == 5) ++windowTicks;
  EXPECT_GE(windowTicks, 2);
  EXPECT_LE(windowTicks, 8);
  EXPECT_GE(g_procTicks, 2);
  EXPECT_TRUE(KillTimer(h, 5));
  EXPECT_FALSE(KillTimer(h, 5));
  EXPECT_TRUE(KillTimer(nullptr, tid));
  clear();
  int before = g_procTicks;
  platform::test::PumpFor(60);
  EXPECT_EQ(messages(h, {WM_TIMER}).size(), 0u);
  EXPECT_EQ(g_procTicks, before);
  // a destroyed window takes its timers with it
  SetTimer(h, 6, 10, nullptr);
  DestroyWindow(h);
  platform::test::PumpFor(30);
  EXPECT_EQ(messages(h, {WM_TIMER}).size(), 0u);
}

TEST_F(MessageTest, PaintCycle) {
  HWND h = makeTop("paint", WS_POPUP | WS_VISIBLE, 0, 0, 120, 80);
  HWND c = CreateWindowEx(0, recorderClass(), "", WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, h, (HMENU)1, nullptr, nullptr);
  Pump();
  clear();
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  RECT r{0, 0, 5, 5};
  InvalidateRect(h, &r, TRUE);
  RECT u;
  EXPECT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ(u.right, 5);
  Pump();
  // the part did not reach the child; the parent erased and painted once
  EXPECT_EQ(names(messages(h, {WM_PAINT, WM_ERASEBKGND})), "PAINT ERASEBKGND");
  EXPECT_EQ(messages(c, {WM_PAINT}).size(), 0u);
  clear();
  InvalidateRect(h, nullptr, FALSE);  // the whole client reaches the child too
  UpdateWindow(h);
  EXPECT_EQ(names(messages(h, {WM_PAINT, WM_ERASEBKGND})), "PAINT");
  EXPECT_EQ(names(messages(c, {WM_PAINT, WM_ERASEBKGND})), "PAINT");
  EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
  clear();
  Pump();
  EXPECT_TRUE(messages(h, {WM_PAINT}).empty());
  // hidden windows are not painted
  ShowWindow(h, SW_HIDE);
  InvalidateRect(h, nullptr, TRUE);
  clear();
  Pump();
  EXPECT_TRUE(messages(h, {WM_PAINT}).empty());
}

TEST_F(MessageTest, SendMessageTimeoutAndReplyMessage) {
  static std::atomic<HWND> w{nullptr};
  static std::atomic<bool> stop{false}, released{false};
  stop = false;
  released = false;
  w = nullptr;  // a repeated run waits for its own thread's window
  std::thread t([] {
    WNDCLASSEXA wc{sizeof(wc)};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == WM_USER + 1) {
        ReplyMessage(77);  // the sender goes on while we still work
        for (int i = 0; i < 1000 && !released; ++i) Sleep(10);
        return 1;
      }
      if (m == WM_USER + 2) {
        Sleep(300);
        return 2;
      }
      return DefWindowProc(h, m, wp, lp);
    };
    wc.lpszClassName = "SlowWnd";
    RegisterClassEx(&wc);
    w = CreateWindowEx(0, "SlowWnd", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    MSG m;
    while (!stop && GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
    DestroyWindow(w);
  });
  while (!w) Sleep(1);
  // the handler keeps working until we release it, so 77 can only come from the reply
  EXPECT_EQ(SendMessage(w, WM_USER + 1, 0, 0), 77);
  released = true;
  DWORD_PTR res = 0;
  EXPECT_EQ(SendMessageTimeout(w, WM_USER + 2, 0, 0, SMTO_NORMAL, 50, &res), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_TIMEOUT);
  stop = true;
  PostMessage(w, WM_NULL, 0, 0);
  t.join();
}

}  // namespace

// A loop of the program's own that waits inside a message's handler or
// inside a timer procedure (a dialog's own modal loop, opened by a command
// or from a timer) gives the test interface its idle moment, as the layer's
// own loops do; the main loop's waits do not.
namespace {
struct OwnLoop {
  bool ended = false, timedOut = false;
  int idles = 0;
};
OwnLoop g_loop;

// Waits, as a dialog's own loop does, until the modal handler or the guard
// timer ends it.
void RunOwnLoop() {
  MSG m;
  while (!g_loop.ended) {
    while (!PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE) && !g_loop.ended) WaitMessage();
    if (g_loop.ended || !GetMessage(&m, nullptr, 0, 0)) break;
    DispatchMessage(&m);
  }
}

LRESULT CALLBACK OwnLoopProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER) {
    RunOwnLoop();
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}
}  // namespace

TEST_F(MessageTest, ALoopOfItsOwnInsideAHandlerOrATimerProcedureGivesTheModalHandlerItsIdle) {
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnLoopProc;
  wc.lpszClassName = "PlatformTest.OwnLoop";
  RegisterClass(&wc);
  HWND window =
      CreateWindowEx(0, "PlatformTest.OwnLoop", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, window);
  struct Case {
    const char* name;
    void (*start)(HWND);
  } cases[] = {
      {"inside a message's handler", [](HWND h) { PostMessage(h, WM_USER, 0, 0); }},
      {"inside a timer procedure",
       [](HWND) {
         SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
           KillTimer(nullptr, id);
           RunOwnLoop();
         });
       }},
  };
  platform::test::SetModalHandler([](HWND) {
    ++g_loop.idles;
    g_loop.ended = true;
  });
  for (const Case& c : cases) {
    g_loop = OwnLoop{};
    // the bound of a loop that nobody ends
    const UINT_PTR guard = SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(nullptr, id);
      g_loop.timedOut = g_loop.ended = true;
    });
    c.start(window);
    MSG m;
    while (!g_loop.ended && GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
    KillTimer(nullptr, guard);
    EXPECT_FALSE(g_loop.timedOut) << c.name;
    EXPECT_EQ(1, g_loop.idles) << c.name;
  }
  platform::test::SetModalHandler({});
  DestroyWindow(window);
}

namespace {
const char* plainClass() {
  static bool done = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "PlainForEndedThreads";
    return RegisterClass(&wc) != 0;
  }();
  (void)done;
  return "PlainForEndedThreads";
}
std::vector<std::pair<ULONG_PTR, LRESULT>> g_callbacks;
void CALLBACK noteCallback(HWND, UINT, ULONG_PTR data, LRESULT result) { g_callbacks.push_back({data, result}); }
}  // namespace

// A thread that ends answers what was sent to it and not handled with 0,
// the callback of SendMessageCallback included, so that no sender waits on;
// the sends that do not wait fail for a window whose thread has ended, as
// one made by the thread's last objects after its end.
TEST_F(MessageTest, SendsThatDoNotWaitToAThreadThatEndedFailOrAreAnswered) {
  plainClass();
  g_callbacks.clear();
  static HANDLE ready, go, made, checked;
  static HWND late;
  ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  made = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  checked = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  late = nullptr;
  struct Last {
    ~Last() {
      late = CreateWindowEx(0, plainClass(), "late", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
      SetEvent(made);
      WaitForSingleObject(checked, 10000);
      if (late) DestroyWindow(late);
    }
  };
  HWND worker = nullptr;
  std::thread t([&] {
    thread_local Last last;  // made before the thread's first window: gone after its windows
    (void)&last;
    worker = CreateWindowEx(0, plainClass(), "worker", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetEvent(ready);
    WaitForSingleObject(go, 10000);  // ends without looking at its queue
  });
  ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(SendMessageCallback(worker, WM_USER, 0, 0, noteCallback, 7));
  EXPECT_TRUE(SendNotifyMessage(worker, WM_USER, 0, 0));
  SetEvent(go);
  ASSERT_EQ(WaitForSingleObject(made, 10000), WAIT_OBJECT_0);
  EXPECT_FALSE(IsWindow(worker));
  ASSERT_TRUE(IsWindow(late));
  for (HWND h : {worker, late}) {
    SCOPED_TRACE(h == late ? "made after the end" : "gone with the thread");
    SetLastError(0);
    EXPECT_FALSE(SendNotifyMessage(h, WM_USER, 1, 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
    SetLastError(0);
    EXPECT_FALSE(SendMessageCallback(h, WM_USER, 1, 0, noteCallback, 8));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(SendMessage(h, WM_USER, 1, 0), 0);
    EXPECT_FALSE(PostMessage(h, WM_USER, 1, 0));
  }
  Pump();
  ASSERT_EQ(g_callbacks.size(), 1u);
  EXPECT_EQ(g_callbacks[0], std::make_pair((ULONG_PTR)7, (LRESULT)0));
  SetEvent(checked);
  t.join();
  EXPECT_FALSE(IsWindow(late));
  for (HANDLE e : {ready, go, made, checked}) CloseHandle(e);
}

// A send that waits on a window of another thread ends, answering 0, as
// the window goes (destroyed by its handler, or while the send waits in its
// queue behind a handler that does not return) or as its thread ends in the
// handler; a send with a time-out still ends by its time-out.
namespace {
enum class Going { InTheHandler, WhileQueued, ThreadEndsInTheHandler, InTheHandlerTimed };
struct GoingWorker {
  Going how;
  HWND hwnd = nullptr;
  HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr), release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  ~GoingWorker() {
    CloseHandle(ready);
    CloseHandle(release);
  }
};
thread_local GoingWorker* t_going = nullptr;

LRESULT CALLBACK GoingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  GoingWorker* g = t_going;
  if (msg == WM_USER + 1 && g) {  // sent
    if (g->how == Going::ThreadEndsInTheHandler) ExitThread(3);
    DestroyWindow(h);
    WaitForSingleObject(g->release, 10000);  // (the sender has its answer before this)
    return 5;
  }
  if (msg == WM_USER + 2 && g) {  // posted: waits until the send has come, destroys, goes on working
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_SENDMESSAGE);
    DestroyWindow(h);
    WaitForSingleObject(g->release, 10000);
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

DWORD WINAPI GoingThread(LPVOID p) {
  auto* g = static_cast<GoingWorker*>(p);
  t_going = g;
  g->hwnd = CreateWindowEx(0, "GoingWnd", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  SetEvent(g->ready);
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
  return 0;
}
}  // namespace

TEST_F(MessageTest, ASendWaitingOnAWindowOfAnotherThreadEndsAsTheWindowOrItsThreadGoes) {
  static const bool registered = [] {
    WNDCLASSEXA wc{sizeof(wc)};
    wc.lpfnWndProc = GoingProc;
    wc.lpszClassName = "GoingWnd";
    return RegisterClassEx(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  const struct {
    const char* what;
    Going how;
  } cases[] = {
      {"destroyed by the handler, which goes on", Going::InTheHandler},
      {"destroyed while the send waits in its queue", Going::WhileQueued},
      {"its thread ends in the handler", Going::ThreadEndsInTheHandler},
      {"destroyed by the handler, a send with a time-out", Going::InTheHandlerTimed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GoingWorker g;
    g.how = c.how;
    HANDLE t = CreateThread(nullptr, 0, GoingThread, &g, 0, nullptr);
    ASSERT_TRUE(t);
    ASSERT_EQ(WaitForSingleObject(g.ready, 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(g.hwnd);
    if (c.how == Going::WhileQueued) {
      ASSERT_TRUE(PostMessage(g.hwnd, WM_USER + 2, 0, 0));
    }
    if (c.how == Going::InTheHandlerTimed) {
      DWORD_PTR res = 9;
      SetLastError(0);
      EXPECT_EQ(SendMessageTimeout(g.hwnd, WM_USER + 1, 0, 0, SMTO_NORMAL, 100, &res), 0);
      EXPECT_EQ(GetLastError(), (DWORD)ERROR_TIMEOUT);
    } else {
      EXPECT_EQ(SendMessage(g.hwnd, WM_USER + 1, 0, 0), 0);
    }
    EXPECT_FALSE(IsWindow(g.hwnd));
    SetEvent(g.release);
    if (c.how != Going::ThreadEndsInTheHandler) {
      EXPECT_TRUE(PostThreadMessage(GetThreadId(t), WM_QUIT, 0, 0));
    }
    EXPECT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
    CloseHandle(t);
  }
}

// The desktop has no thread to answer for it: a send to it (a control's
// notification to a parent that is the desktop) answers 0 at once.
TEST_F(MessageTest, ASendToTheDesktopAnswersNothing) {
  HWND desktop = GetDesktopWindow();
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(SendMessage(desktop, WM_USER, 1, 2), 0);
  DWORD_PTR result = 7;
  SendMessageTimeout(desktop, WM_USER, 1, 2, SMTO_NORMAL, 1000, &result);
  EXPECT_EQ(result, (DWORD_PTR)0);
}

// Nor does the desktop keep timers: one is neither set for it nor killed.
TEST_F(MessageTest, TheDesktopHasNoTimers) {
  HWND desktop = GetDesktopWindow();
  EXPECT_EQ(SetTimer(desktop, 3, 10, nullptr), 0u);
  SetLastError(0);
  EXPECT_FALSE(KillTimer(desktop, 3));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
}
