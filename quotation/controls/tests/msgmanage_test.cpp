// The message redirection manager: reports after the window's own answer,
// the first tag of a window hooked twice, and giving the windows back.
#include <gtest/gtest.h>

#include <vector>

#include "quotation/controls/menus/MsgManage.h"
#include "support.h"

namespace {
const UINT kAsk = WM_APP + 5;

// A window that answers kAsk with 5.
LRESULT CALLBACK Answers5(HWND h, UINT m, WPARAM w, LPARAM l) { return m == kAsk ? 5 : DefWindowProc(h, m, w, l); }

HWND MakeWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = Answers5;
    wc.lpszClassName = "QvHookTarget";
    ::RegisterClass(&wc);
    registered = true;
  }
  return ::CreateWindowEx(0, "QvHookTarget", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

class Watcher : public CMSGManage {
 public:
  LRESULT replace = 0;
  std::vector<int> tags;
  LRESULT OnHookMessage(int tag, HWND, UINT message, WPARAM, LPARAM) override {
    if (message != kAsk) return 0;
    tags.push_back(tag);
    return replace;
  }
};

TEST(MsgManage, ReportsAfterTheWindowAndMayReplaceItsAnswer) {
  HWND w = MakeWindow();
  Watcher m;
  EXPECT_EQ(m.HookWindow(nullptr, 0), 0);
  EXPECT_EQ(m.HookWindow(w, 0), 1);
  EXPECT_EQ(::SendMessage(w, kAsk, 0, 0), 5);
  m.replace = 7;
  EXPECT_EQ(::SendMessage(w, kAsk, 0, 0), 7);
  // hooked twice: still one procedure in front, reported under the first tag
  EXPECT_EQ(m.HookWindow(w, 1), 0);
  m.replace = 0;
  EXPECT_EQ(::SendMessage(w, kAsk, 0, 0), 5);
  EXPECT_EQ(m.tags, (std::vector<int>{0, 0, 0}));
  // given back: the window answers as before, once and for all
  m.UnhookAll();
  EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtr(w, GWLP_WNDPROC)), &Answers5);
  m.UnhookAll();
  m.replace = 7;
  EXPECT_EQ(::SendMessage(w, kAsk, 0, 0), 5);
  EXPECT_EQ(m.tags.size(), 3u);
  // after the release nothing more is hooked
  EXPECT_EQ(m.HookWindow(w, 2), 0);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtr(w, GWLP_WNDPROC)), &Answers5);
  ::DestroyWindow(w);
}

TEST(MsgManage, TheManagerGoingGivesTheWindowsBackAndTwoManagersDoNotStack) {
  HWND a = MakeWindow(), b = MakeWindow();
  {
    Watcher first, second;
    ASSERT_EQ(first.HookWindow(a, 0), 1);
    ASSERT_EQ(first.HookWindow(b, 1), 1);
    EXPECT_EQ(second.HookWindow(a, 3), 0) << "a window reports to one manager";
    first.replace = 9;
    EXPECT_EQ(::SendMessage(b, kAsk, 0, 0), 9);
    EXPECT_EQ(first.tags, std::vector<int>{1});
  }
  for (HWND w : {a, b}) {
    EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtr(w, GWLP_WNDPROC)), &Answers5);
    EXPECT_EQ(::SendMessage(w, kAsk, 0, 0), 5);
  }
  ::DestroyWindow(a);
  ::DestroyWindow(b);
}

TEST(MsgManage, ADestroyedWindowLeavesNoRecord) {
  Watcher m;
  HWND w = MakeWindow();
  ASSERT_EQ(m.HookWindow(w, 0), 1);
  ::DestroyWindow(w);
  EXPECT_EQ(m.HookedCount(), 0);
  HWND next = MakeWindow();  // may reuse the handle
  m.UnhookAll();
  EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtr(next, GWLP_WNDPROC)), &Answers5);
  ::DestroyWindow(next);
}
}  // namespace
