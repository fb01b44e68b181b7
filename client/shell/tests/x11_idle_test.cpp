// The idle watch of the real main window, logged in to the trading server,
// on a private X server: a key and a pointer move injected through XTest
// restart the countdown. (That a click without movement does not is shown
// with the layer's own input: XTest's click comes with a motion event.)
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "client/foundation/ConfigMgr.h"
#include "client/panels/MainPanelSet.h"
#include "client/shell/CorvaneDlg.h"
#include "client/shell/StatusBars.h"
#include "platform/present.h"
#include "platform/user_test.h"
#include "support.h"
// after the test framework: Xlib defines names such as None and Bool
#include <X11/keysym.h>

#include "xserver.h"

namespace {

class X11IdleWatch : public xtest::ServerSuite {
 protected:
  void SetUp() override {
    xtest::ServerSuite::SetUp();
    if (IsSkipped()) return;
    shelltest::StartLoggedInClient(m_server, m_folder);
    CConfigMgr::Instance().m_AutoLockScreenFreeTime = 5;
  }
  void TearDown() override { CConfigMgr::Instance().m_AutoLockScreenFreeTime = 0; }
  // The minute timer, sent by hand: the test's clock.
  static void Tick(CCorvaneDlg& main, int minutes) {
    for (int i = 0; i < minutes; ++i) main.SendMessage(WM_TIMER, 1001, 0);
  }
  // A step that waits for `done`, keeping the main window's loop awake.
  bool Wait(CCorvaneDlg& main, bool done, const char* what) {
    return xtest::IdleWait(
        *server, [&main] { main.PostMessage(WM_NULL); }, done, what, m_idles);
  }

  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
  int m_idles = 0;
};

TEST_F(X11IdleWatch, AKeyAndAMoveFromTheServerRestartTheCountdown) {
  Window window = 0;
  POINT inside{};
  const size_t taken = shelltest::RunMainWindowSteps({
      [&](CCorvaneDlg& main) {
        window = PresentSurfaceXWindow(PresentFindSurface(main.GetSafeHwnd()));
        EXPECT_NE(window, 0u);
        main.SetActiveWindow();
        main.SetFocus();
        // A point on the status bar.
        CMyStatusBarDlg& bar = main.GetStatusBar();
        CPoint at = bar.GetPane(CMyStatusBarDlg::kPaneLatest).TopLeft() + CPoint(5, 5);
        bar.ClientToScreen(&at);
        inside = at;
        return true;
      },
      [&](CCorvaneDlg& main) { return Wait(main, server->Viewable(window), "the window on show"); },
      [&](CCorvaneDlg& main) {
        EXPECT_TRUE(main.IsIdleWatchRunning());
        EXPECT_EQ(main.IdleMinutesLeft(), 5);
        Tick(main, 4);
        EXPECT_EQ(main.IdleMinutesLeft(), 1);
        server->Key(XK_Shift_L);
        return true;
      },
      [&](CCorvaneDlg& main) { return Wait(main, main.IdleMinutesLeft() == 5, "the key"); },
      [&](CCorvaneDlg& main) {
        Tick(main, 2);
        EXPECT_EQ(main.IdleMinutesLeft(), 3);
        server->MoveTo(inside.x, inside.y);
        return true;
      },
      [&](CCorvaneDlg& main) { return Wait(main, main.IdleMinutesLeft() == 5, "the move"); },
      [&](CCorvaneDlg& main) {
        EXPECT_TRUE(main.IsIdleWatchRunning());
        main.SendMessage(WM_CLOSE, 0, kEndForced);
        return true;
      },
  });
  EXPECT_EQ(taken, 7u);
}

}  // namespace
