#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "../MsgNotifyMgr.h"
#include "wnd_fixture.h"

namespace {
const UINT kMsg = WM_USER + 100;

class NotifyFixture : public ::testing::Test {
 protected:
  void SetUp() override { RecordingWindows::Clear(); }
  RecordingWindows wnds;
  CMsgNotifyMgr mgr;  // a registry of its own per test
};
}  // namespace

TEST_F(NotifyFixture, DeliversInRegistrationOrderOncePerWindow) {
  HWND a = wnds.Create(), b = wnds.Create();
  mgr.Register(3, b);
  mgr.Register(3, a);
  mgr.Register(3, b);  // once only
  mgr.Register(4, a);
  EXPECT_EQ(mgr.Notify(3, kMsg, 11, 22), 2);
  EXPECT_EQ(mgr.Notify(9, kMsg, 0, 0), 0);  // empty group sends nothing
  EXPECT_EQ(mgr.Notify(4, kMsg + 1, 0, 0), 1);
  auto log = RecordingWindows::Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].hwnd, b);
  EXPECT_EQ(log[1].hwnd, a);
  EXPECT_EQ(log[0].wParam, 11u);
  EXPECT_EQ(log[1].lParam, 22);
  EXPECT_EQ(log[2].msg, kMsg + 1);
  mgr.Unregister(3, b);
  EXPECT_EQ(mgr.Notify(3, kMsg, 0, 0), 1);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(NotifyFixture, PostedNotificationsArriveWhenPumped) {
  HWND a = wnds.Create();
  mgr.Register(48, a);
  EXPECT_EQ(mgr.Notify(48, kMsg, 5, 0, true), 1);
  EXPECT_TRUE(RecordingWindows::Log().empty());
  platform::test::Pump();
  ASSERT_EQ(RecordingWindows::Log().size(), 1u);
  DestroyWindow(a);
}

TEST_F(NotifyFixture, DestroyedWindowIsSkippedNeverCalled) {
  HWND a = wnds.Create(), gone = wnds.Create(), c = wnds.Create();
  for (HWND h : {a, gone, c}) mgr.Register(30, h);
  DestroyWindow(gone);
  RecordingWindows::Clear();
  EXPECT_EQ(mgr.Notify(30, kMsg, 0, 0), 3);  // still registered, but not called
  auto log = RecordingWindows::Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].hwnd, a);
  EXPECT_EQ(log[1].hwnd, c);
  DestroyWindow(a);
  DestroyWindow(c);
}

TEST_F(NotifyFixture, OtherThreadsNotifyAndRegisterConcurrently) {
  HWND a = wnds.Create(), b = wnds.Create();
  mgr.Register(1, a);
  mgr.Register(1, b);
  std::atomic<int> done{0};
  const int kRounds = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) mgr.Notify(1, kMsg, i, 0);  // sent: waits for the UI thread
      ++done;
    });
  // A third thread churns another group's registrations meanwhile.
  threads.emplace_back([&] {
    for (int i = 0; i < 2000; ++i) {
      mgr.Register(2, reinterpret_cast<HWND>(static_cast<intptr_t>(0x7000 + i % 7)));
      mgr.Unregister(2, reinterpret_cast<HWND>(static_cast<intptr_t>(0x7000 + (i + 3) % 7)));
    }
    ++done;
  });
  while (done < 3) platform::test::PumpFor(5);
  for (auto& t : threads) t.join();
  EXPECT_EQ(RecordingWindows::Log().size(), static_cast<size_t>(2 * kRounds * 2));
  DestroyWindow(a);
  DestroyWindow(b);
}

namespace {
// What a reader window saw of the records sent to it, and on which thread.
struct SeenRecord {
  std::string text;
  std::thread::id thread;
};
std::vector<SeenRecord> g_seen;

LRESULT CALLBACK ReaderProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kMsg) {
    g_seen.push_back({*reinterpret_cast<const std::string*>(w), std::this_thread::get_id()});
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

HWND MakeReader() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = &ReaderProc;
  wc.lpszClassName = "CfRecordReader";
  RegisterClass(&wc);
  return CreateWindowEx(0, "CfRecordReader", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}
}  // namespace

// Another thread's record reaches the windows on the window thread, read
// there while its copy is alive; without a window thread, at once.
TEST_F(NotifyFixture, CopiesOfOtherThreadsRecordsAreSentOnTheWindowThread) {
  g_seen.clear();
  HWND reader = MakeReader(), second = MakeReader();
  mgr.Register(1, reader);
  mgr.Register(1, second);
  mgr.NotifyCopy(1, kMsg, std::string("before attaching"));
  ASSERT_EQ(g_seen.size(), 2u);

  ASSERT_TRUE(mgr.AttachWindowThread());
  g_seen.clear();
  std::thread broadcast([&] {
    std::string order = "order 1";
    mgr.NotifyCopy(1, kMsg, order);
    order = "changed after the call";
  });
  broadcast.join();
  EXPECT_TRUE(g_seen.empty()) << "nothing runs on the broadcast thread";
  platform::test::Pump();
  ASSERT_EQ(g_seen.size(), 2u);
  for (const SeenRecord& seen : g_seen) {
    EXPECT_EQ(seen.text, "order 1");
    EXPECT_EQ(seen.thread, std::this_thread::get_id());
  }

  // On the window thread itself the copy is sent at once; tasks still
  // queued when the window thread goes are dropped, not run.
  g_seen.clear();
  mgr.NotifyCopy(1, kMsg, std::string("here"));
  EXPECT_EQ(g_seen.size(), 2u);
  std::thread late([&] { mgr.NotifyCopy(1, kMsg, std::string("late")); });
  late.join();
  mgr.DetachWindowThread();
  platform::test::Pump();
  EXPECT_EQ(g_seen.size(), 2u);
  DestroyWindow(reader);
  DestroyWindow(second);
}
