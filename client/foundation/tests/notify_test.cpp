#include <gtest/gtest.h>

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
