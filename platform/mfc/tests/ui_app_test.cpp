// The application object: its message loop with idle time, message
// pre-translation and thread messages; settings; message boxes; command
// states.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <string>
#include <vector>

using namespace platform::test;

namespace {
// Counts where each message posted at start-up ends up: taken by PreTranslateMessage, delivered to
// the window, or sent to the thread's handler. OnIdle ends the loop once the last two have
// arrived.
class CLoopApp : public CWinApp {
 public:
  CLoopApp() : CWinApp("行情") {}
  int idles = 0;
  int swallowed = 0;
  // Adds up the wParam values, so the single message posted with 2 makes this 2.
  int threadMsgs = 0;
  int delivered = 0;
  CWnd* made = nullptr;

  BOOL InitInstance() override {
    struct CMain : CWnd {
      int* delivered;
      LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        // Counts WM_APP + 5 as well, so a message that slipped past PreTranslateMessage would
        // raise the total to 2 and fail the test.
        if (m == WM_APP + 5 || m == WM_APP + 7) ++*delivered;
        return CWnd::WindowProc(m, w, l);
      }
    };
    CMain* w = new CMain;
    w->delivered = &delivered;
    if (!w->CreateEx(0, AfxRegisterWndClass(0), "main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr))
      return FALSE;
    made = w;
    m_pMainWnd = w;
    // The messages are posted before the loop starts and wait in the queue until it runs.
    w->PostMessage(WM_APP + 5);  // swallowed by PreTranslateMessage
    w->PostMessage(WM_APP + 7);  // delivered
    ::PostThreadMessage(::GetCurrentThreadId(), WM_APP + 6, 2, 0);
    return TRUE;
  }
  // TRUE tells the loop that the message is dealt with, so it is not dispatched to the window.
  BOOL PreTranslateMessage(MSG* m) override {
    if (m->message == WM_APP + 5) {
      swallowed++;
      return TRUE;
    }
    return CWinApp::PreTranslateMessage(m);
  }
  BOOL OnIdle(LONG count) override {
    idles++;
    // The base class says whether it wants more idle time. Quitting waits until it does not and
    // both counters have moved, so the loop cannot end with the posted work undone.
    BOOL more = CWinApp::OnIdle(count);
    // the first idle time after the posted work ends the loop
    if (!more && threadMsgs && delivered) ::PostQuitMessage(3);
    return more;
  }
  // Destroys the window before deleting its object; the base class then returns the quit code.
  int ExitInstance() override {
    made->DestroyWindow();
    delete made;
    return CWinApp::ExitInstance();
  }
  afx_msg void OnThreadMsg(WPARAM w, LPARAM) { threadMsgs += (int)w; }
  DECLARE_MESSAGE_MAP()
};
// A message posted to the thread has no window, so it is found through this map and not through a
// WindowProc.
BEGIN_MESSAGE_MAP(CLoopApp, CWinApp)
ON_THREAD_MESSAGE(WM_APP + 6, OnThreadMsg)
END_MESSAGE_MAP()
}  // namespace

TEST(UiApp, RunLoopWithIdlePreTranslateAndThreadMessages) {
  CLoopApp app;
  EXPECT_EQ(AfxGetApp(), &app);
  // Runs InitInstance, the loop and ExitInstance on the application object that registered itself
  // when constructed.
  int code = AfxWinMain(nullptr, nullptr, (LPSTR) "", SW_SHOW);
  EXPECT_EQ(code, 3);  // the quit code comes back through ExitInstance
  EXPECT_EQ(app.swallowed, 1);
  EXPECT_EQ(app.delivered, 1);
  EXPECT_EQ(app.threadMsgs, 2);
  EXPECT_GE(app.idles, 2);
}

TEST(UiApp, ProfileSettingsRoundTrip) {
  CWinApp app("设置");
  // mkdtemp writes the name over the X's, so this has to be a writable array.
  char dir[] = "/tmp/mfcui_prof_XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  std::string ini = std::string(dir) + "/app.ini";
  // Settings now go to this file, which does not exist yet, so the first reads must fall back to
  // their defaults.
  app.m_pszProfileName = ini.c_str();
  EXPECT_STREQ(app.GetProfileString("界面", "字体", "宋体"), "宋体");  // missing: the default
  EXPECT_EQ(app.GetProfileInt("界面", "字号", 9), 9u);
  EXPECT_TRUE(app.WriteProfileString("界面", "字体", "微软雅黑"));
  EXPECT_TRUE(app.WriteProfileInt("界面", "字号", -12));
  EXPECT_STREQ(app.GetProfileString("界面", "字体"), "微软雅黑");
  // The value comes back unsigned; the cast restores the -12.
  EXPECT_EQ((int)app.GetProfileInt("界面", "字号", 9), -12);
  remove(ini.c_str());
  rmdir(dir);
}

TEST(UiApp, MessageBoxUsesTheApplicationName) {
  CWinApp app("行情");
  // Static, because the handler captures nothing and could not reach a local.
  static std::string caption;
  SetMessageBoxHandler([](const std::string&, const std::string& c, UINT type) {
    caption = c;
    return (type & MB_YESNO) ? IDNO : IDOK;
  });
  EXPECT_EQ(AfxMessageBox("确认退出?", MB_YESNO), IDNO);
  EXPECT_EQ(caption, "行情");
  // Takes the handler out again so that later tests do not get its answers.
  SetMessageBoxHandler(nullptr);
}

namespace {
class CStates : public CCmdTarget {
 public:
  afx_msg void OnGrid() {}
  afx_msg void OnUpdateGrid(CCmdUI* ui) { ui->Enable(FALSE); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CStates, CCmdTarget)
ON_COMMAND(601, OnGrid)
ON_COMMAND(602, OnGrid)
ON_UPDATE_COMMAND_UI(602, OnUpdateGrid)
END_MESSAGE_MAP()
}  // namespace

TEST(UiApp, CommandStatesFollowHandlers) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  CStates target;
  struct Case {
    UINT id;
    BOOL enabled;
  } cases[] = {
      {601, TRUE},   // a command handler and no update handler: enabled
      {602, FALSE},  // the update handler disables it
      {603, FALSE},  // nobody handles it: disabled
  };
  for (const Case& c : cases) {
    CButton b;
    ASSERT_TRUE(b.Create("b", WS_VISIBLE, CRect(0, 0, 10, 10), &parent, c.id));
    CCmdUI ui;
    ui.m_nID = c.id;
    ui.m_pOther = &b;
    // TRUE disables an item that has no handler, which covers 603. For 601 the command handler
    // alone is enough to leave the button enabled.
    ui.DoUpdate(&target, TRUE);
    EXPECT_EQ(b.IsWindowEnabled(), c.enabled) << c.id;
  }
  parent.DestroyWindow();
}
