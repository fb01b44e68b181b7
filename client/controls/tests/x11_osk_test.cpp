// The password edit's on-screen keyboard on a private X server: the
// keyboard is an override-redirect window, and clicking its keys types into
// the edit while the keyboard focus, in the window layer and on the X
// server, stays with the dialog's window.
#include <gtest/gtest.h>

#include "client/controls/OskEdit.h"
#include "platform/present.h"
#include "support.h"
// after the test framework: Xlib defines names such as None and Bool
#include "xserver.h"

namespace {
class CaptionedWindow : public CWnd {
 public:
  CaptionedWindow() {
    CreateEx(0, AfxRegisterWndClass(0, nullptr, ::GetSysColorBrush(COLOR_BTNFACE)), "登录",
             WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 420, 200, nullptr, nullptr);
  }
  ~CaptionedWindow() override { DestroyWindow(); }
};

Window FocusWindow(Display* display) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  return focus;
}
}  // namespace

class X11Keyboard : public xtest::ServerSuite {};

TEST_F(X11Keyboard, KeyboardIsAnOverrideRedirectWindowThatNeverTakesTheFocus) {
  CaptionedWindow dialog;
  COskEdit edit;
  ASSERT_TRUE(edit.CreateEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE, CRect(20, 20, 220, 44), &dialog, 40));
  edit.ShowButton(1);
  dialog.SetActiveWindow();
  edit.SetFocus();
  const Window dialogWindow = PresentSurfaceXWindow(PresentFindSurface(dialog.m_hWnd));
  ASSERT_NE(dialogWindow, 0u);
  auto pump = [] { platform::test::Pump(); };
  ASSERT_TRUE(xtest::WaitFor([&] { return server->Viewable(dialogWindow); }, pump));
  ASSERT_TRUE(xtest::WaitFor([&] { return FocusWindow(server->Dpy()) == dialogWindow; }, pump));

  ASSERT_TRUE(edit.ShowKeyboard(true));
  const Window keyboardWindow = PresentSurfaceXWindow(PresentFindSurface(edit.Keyboard().m_hWnd));
  ASSERT_NE(keyboardWindow, 0u);
  ASSERT_TRUE(xtest::WaitFor([&] { return server->Viewable(keyboardWindow); }, pump));
  EXPECT_TRUE(server->OverrideRedirect(keyboardWindow));

  // Click the key in the first place of the letter rows, whatever the
  // shuffle put there.
  const COskKey& key = *edit.Keyboard().GetKeys()[24];
  POINT centre{(key.rect.left + key.rect.right) / 2, (key.rect.top + key.rect.bottom) / 2};
  edit.Keyboard().ClientToScreen(&centre);
  server->Click(centre.x, centre.y);
  ASSERT_TRUE(xtest::WaitFor([&] { return edit.GetCharCount() == 1; }, pump));
  CString password;
  edit.GetPassword(password);
  EXPECT_EQ(password, CString(char(key.normal)));
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);
  EXPECT_EQ(::GetActiveWindow(), dialog.m_hWnd);
  EXPECT_EQ(FocusWindow(server->Dpy()), dialogWindow);
  EXPECT_TRUE(edit.IsKeyboardVisible());
  edit.DestroyWindow();
}
