// The button strip of the list panels: its buttons lined up from the left,
// their commands passed on to the owner as messages of their numbers, Tab
// giving the focus back to the owner, and Enter or Esc closing nothing.
#include <gtest/gtest.h>

#include <vector>

#include <afxwin.h>

#include "client/shell/ScrollPanelDlg.h"
#include "platform/user_test.h"

namespace {

// The owner panel: a visible top-level window that keeps the messages
// 3118 to 3135 it is sent.
class OwnerWindow : public CWnd {
 public:
  OwnerWindow() {
    CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400, 200, nullptr,
             nullptr);
  }
  ~OwnerWindow() override { DestroyWindow(); }
  std::vector<UINT> received;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= 3118 && message <= 3135) {
      received.push_back(message);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Handles what is pending, each message first through the PreTranslateMessage
// of the windows from its target up to `top`, as the program's loop does.
void PumpTranslated(HWND top) {
  MSG msg;
  for (int guard = 0; guard < 10000 && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
    if (CWnd::WalkPreTranslateTree(top, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

CRect Placed(CWnd& child) {
  CRect rc;
  child.GetWindowRect(&rc);
  child.GetParent()->ScreenToClient(&rc);
  return rc;
}

class StripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(strip.CreateStrip(&owner, &owner));
    strip.MoveWindow(0, 170, 300, 24);
    ASSERT_TRUE(
        first.Create("提货", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, CRect(0, 0, 60, 20), &strip, 3126));
    ASSERT_TRUE(
        second.Create("转账", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, CRect(0, 0, 60, 20), &strip, 3119));
    strip.AddChild(&first);
    strip.AddChild(&second);
  }
  void TearDown() override {
    first.DestroyWindow();
    second.DestroyWindow();
    strip.DestroyWindow();
  }
  OwnerWindow owner;
  CScrollPanelDlg strip;
  CButton first, second;
};

TEST_F(StripTest, LinesItsButtonsUpFromTheLeftAtEveryResize) {
  strip.LayoutChildren();
  EXPECT_EQ(Placed(first), CRect(5, 1, 65, 24)) << "1 pixel below the top, 1 shorter than the strip";
  EXPECT_EQ(Placed(second), CRect(73, 1, 133, 24)) << "8 pixels after the first";
  // A resize lays them out again; a child without a window takes no room.
  CButton gone;
  strip.AddChild(&gone);
  CButton third;
  ASSERT_TRUE(third.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 30, 20), &strip, 3120));
  strip.AddChild(&third);
  strip.MoveWindow(0, 150, 300, 40);
  EXPECT_EQ(Placed(first), CRect(5, 1, 65, 40));
  EXPECT_EQ(Placed(third), CRect(141, 1, 171, 40));
  third.DestroyWindow();
}

TEST_F(StripTest, AClickReachesTheOwnerAsTheButtonsNumberAndTabGivesTheOwnerTheFocus) {
  strip.LayoutChildren();
  platform::test::Click(first.m_hWnd);
  PumpTranslated(owner.m_hWnd);
  platform::test::Click(second.m_hWnd);
  PumpTranslated(owner.m_hWnd);
  EXPECT_EQ(owner.received, (std::vector<UINT>{3126, 3119})) << "one message a click";
  // A button's other notifications are no clicks.
  owner.received.clear();
  strip.SendMessage(WM_COMMAND, MAKEWPARAM(3126, BN_SETFOCUS), reinterpret_cast<LPARAM>(first.m_hWnd));
  EXPECT_TRUE(owner.received.empty());

  first.SetFocus();
  ASSERT_EQ(::GetFocus(), first.m_hWnd);
  // Tab on a button, as the program's loop hands it to the windows above.
  MSG tab{first.m_hWnd, WM_KEYDOWN, VK_TAB, 1};
  const bool swallowed = CWnd::WalkPreTranslateTree(owner.m_hWnd, &tab);
  EXPECT_TRUE(swallowed);
  EXPECT_EQ(::GetFocus(), owner.m_hWnd) << "the owner takes the focus";

  // Enter and Esc inside the strip neither close nor hide it.
  first.SetFocus();
  platform::test::Key(VK_RETURN);
  PumpTranslated(owner.m_hWnd);
  platform::test::Key(VK_ESCAPE);
  PumpTranslated(owner.m_hWnd);
  EXPECT_TRUE(::IsWindow(strip.m_hWnd));
  EXPECT_TRUE(strip.IsWindowVisible());

  // Without an owner a click goes nowhere.
  strip.SetOwnerWnd(nullptr);
  owner.received.clear();
  platform::test::Click(first.m_hWnd);
  PumpTranslated(owner.m_hWnd);
  EXPECT_TRUE(owner.received.empty());
}

}  // namespace
