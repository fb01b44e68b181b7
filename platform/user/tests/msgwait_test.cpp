// MsgWaitForMultipleObjects, WaitMessage and GetMessage asleep: each thing
// that is to end the wait ends it (a handle signalled, a message posted or
// sent, input, a paint asked for, a timer due), what the wake mask leaves
// out does not, and what is sent meanwhile is answered inside the wait.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/winuser.h"
#include "test_util.h"

using namespace testutil;
using platform::test::Pump;

namespace {

constexpr UINT kRendezvous = WM_USER + 40;  // sent by the other thread: the waiter is in its wait
constexpr DWORD kLong = 20000;              // a wait that ends for its reason long before this

class MsgWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recorderClass();
    clear();
    top = makeTop("msgwait", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    SetFocus(top);
    Pump();
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    for (HANDLE& e : events) e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  }
  void TearDown() override {
    for (HANDLE e : events) CloseHandle(e);
    for (HWND h : platform::test::TopLevelWindows()) DestroyWindow(h);
    Pump();
  }
  HWND top = nullptr;
  HANDLE events[2]{};
};

// What the other thread does to end the wait.
using Act = std::function<void(HWND top, HANDLE* events, DWORD waiterTid)>;

struct Case {
  const char* what;
  DWORD mask;
  DWORD count;  // handles waited on: events[0..count)
  BOOL waitAll;
  int preset;       // events set before the wait: a bit each
  bool rendezvous;  // the other thread first sends to the waiter (the mask leaves sends out)
  Act act;
  DWORD want;   // the wait's result
  UINT queued;  // the message it leaves in the queue (0: none looked for)
};

TEST_F(MsgWaitTest, EachReasonEndsTheWaitFromAnotherThread) {
  const Case cases[] = {
      {"a posted message", QS_POSTMESSAGE, 1, FALSE, 0, true,
       [](HWND h, HANDLE*, DWORD) { PostMessage(h, WM_USER + 1, 0, 0); }, WAIT_OBJECT_0 + 1, WM_USER + 1},
      {"a thread message", QS_POSTMESSAGE, 0, FALSE, 0, true,
       [](HWND, HANDLE*, DWORD tid) { PostThreadMessage(tid, WM_USER + 2, 0, 0); }, WAIT_OBJECT_0, WM_USER + 2},
      {"a sent message, sends in the mask", QS_SENDMESSAGE, 1, FALSE, 0, false,
       [](HWND h, HANDLE*, DWORD) { SendMessage(h, WM_USER + 3, 0, 0); }, WAIT_OBJECT_0 + 1, 0},
      {"a key", QS_KEY, 0, FALSE, 0, true,
       [](HWND, HANDLE*, DWORD) {
         platform::test::KeyDown('Q');
         platform::test::KeyUp('Q');
       },
       WAIT_OBJECT_0, WM_KEYDOWN},
      {"a paint asked for", QS_PAINT, 0, FALSE, 0, true,
       [](HWND h, HANDLE*, DWORD) { InvalidateRect(h, nullptr, TRUE); }, WAIT_OBJECT_0, WM_PAINT},
      {"the second handle", QS_ALLEVENTS, 2, FALSE, 0, true, [](HWND, HANDLE* e, DWORD) { SetEvent(e[1]); },
       WAIT_OBJECT_0 + 1, 0},
      {"all handles, the last one set", 0, 2, TRUE, 1, true, [](HWND, HANDLE* e, DWORD) { SetEvent(e[1]); },
       WAIT_OBJECT_0, 0},
      {"all handles not set, but a post", QS_POSTMESSAGE, 2, TRUE, 1, true,
       [](HWND h, HANDLE*, DWORD) { PostMessage(h, WM_USER + 4, 0, 0); }, WAIT_OBJECT_0 + 2, WM_USER + 4},
      {"a post the mask leaves out, then a handle", QS_KEY, 1, FALSE, 0, true,
       [](HWND h, HANDLE* e, DWORD) {
         PostMessage(h, WM_USER + 5, 0, 0);
         SetEvent(e[0]);
       },
       WAIT_OBJECT_0, WM_USER + 5},
      {"a send the mask leaves out is answered in the wait, then a handle", QS_POSTMESSAGE, 1, FALSE, 0, false,
       [](HWND h, HANDLE* e, DWORD) {
         if (SendMessage(h, WM_USER + 6, 0, 0) == 66) SetEvent(e[0]);
       },
       WAIT_OBJECT_0, 0},
  };
  g_answer = [](HWND, UINT msg, WPARAM, LPARAM, bool* handled) -> LRESULT {
    *handled = msg == WM_USER + 6;
    return msg == WM_USER + 6 ? 66 : 0;
  };
  const DWORD me = GetCurrentThreadId();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 2; ++i)
      if (c.preset & (1 << i)) SetEvent(events[i]);
    std::thread other([&] {
      if (c.rendezvous) SendMessage(top, kRendezvous, 0, 0);
      c.act(top, events, me);
    });
    const DWORD r = MsgWaitForMultipleObjects(c.count, events, c.waitAll, kLong, c.mask);
    EXPECT_EQ(r, c.want);
    // a send that ended the wait is answered before the other thread ends
    MSG pm;
    PeekMessage(&pm, nullptr, 0, 0, PM_NOREMOVE);
    other.join();
    if (c.queued) {
      MSG m{};
      EXPECT_TRUE(PeekMessage(&m, nullptr, c.queued, c.queued, PM_NOREMOVE)) << "message " << c.queued;
    }
    // nothing of one case is left to the next
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    for (HANDLE e : events) ResetEvent(e);
  }
  g_answer = nullptr;
}

TEST_F(MsgWaitTest, EndsOnItsOwnForATimerATimeoutOrABadHandle) {
  SetTimer(top, 7, 10, nullptr);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, events, FALSE, kLong, QS_TIMER), WAIT_OBJECT_0 + 1);
  MSG m{};
  EXPECT_TRUE(PeekMessage(&m, top, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(m.wParam, 7u);
  KillTimer(top, 7);
  // a timer the mask leaves out does not end it: the time does
  SetTimer(top, 8, 10, nullptr);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, events, FALSE, 40, QS_POSTMESSAGE), (DWORD)WAIT_TIMEOUT);
  KillTimer(top, 8);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, events, FALSE, 0, QS_ALLINPUT), (DWORD)WAIT_TIMEOUT);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), (DWORD)WAIT_TIMEOUT);
  // what is there already ends it at once, a handle before the queue
  PostMessage(top, WM_USER, 0, 0);
  SetEvent(events[0]);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, events, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, events, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  HANDLE bad[] = {events[0], (HANDLE)(LONG_PTR)0x1234};
  EXPECT_EQ(MsgWaitForMultipleObjects(2, bad, FALSE, kLong, QS_ALLINPUT), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

// GetMessage and WaitMessage sleep until the queue is woken or a timer is
// due, and wake for each.
TEST_F(MsgWaitTest, GetMessageAndWaitMessageWakeForWhatComes) {
  struct Wake {
    const char* what;
    std::function<void(HWND)> fromOther;  // null: a timer of the waiter's own
    UINT want;
  };
  const Wake wakes[] = {
      {"a post", [](HWND h) { PostMessage(h, WM_USER + 9, 0, 0); }, WM_USER + 9},
      {"a paint", [](HWND h) { InvalidateRect(h, nullptr, FALSE); }, WM_PAINT},
      {"an internal paint", [](HWND h) { RedrawWindow(h, nullptr, nullptr, RDW_INTERNALPAINT); }, WM_PAINT},
      {"a timer", nullptr, WM_TIMER},
  };
  for (bool viaWaitMessage : {false, true}) {
    for (const Wake& w : wakes) {
      SCOPED_TRACE(std::string(w.what) + (viaWaitMessage ? " (WaitMessage)" : " (GetMessage)"));
      std::thread other;
      if (w.fromOther) {
        other = std::thread([&] {
          SendMessage(top, kRendezvous, 0, 0);  // answered once the waiter is asleep or about to be
          w.fromOther(top);
        });
      } else {
        SetTimer(top, 9, 10, nullptr);
      }
      MSG m{};
      if (viaWaitMessage) {
        // the rendezvous is answered inside WaitMessage and ends nothing
        EXPECT_TRUE(WaitMessage());
        EXPECT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
      } else {
        EXPECT_TRUE(GetMessage(&m, nullptr, 0, 0));
      }
      EXPECT_EQ(m.message, w.want);
      DispatchMessage(&m);
      if (other.joinable()) other.join();
      KillTimer(top, 9);
      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }
  }
}

}  // namespace
