// The sample quote program run as a whole, driven only as a user drives it:
// clicks on the menu bar, its pop-ups, the toolbar, the header, the
// splitter bar and the tab control, keys through the application's message
// loop (accelerators, MDI keys), drags between its views; what it shows is
// read back as texts, states and pictures.
#include <gtest/gtest.h>

#include <afxpriv.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/tests/ui_frames_fixture.h"
#include "platform/mfc/tests/ui_sample_app.h"
#include "platform/user_test.h"

using namespace platform::test;
using namespace sample_app;

namespace {

std::string MenuString(HMENU m, UINT pos) {
  char buf[256] = "";
  ::GetMenuString(m, pos, buf, sizeof buf, MF_BYPOSITION);
  return buf;
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class SampleTest : public ::testing::Test {
 protected:
  CSampleApp* app = nullptr;
  CMainFrame* frame = nullptr;

  void SetUp() override {
    ClearMessageBoxes();
    app = new CSampleApp;
    app->m_nCmdShow = SW_SHOW;
    ASSERT_TRUE(app->InitInstance());
    frame = (CMainFrame*)app->m_pMainWnd;
    frame->MoveWindow(0, 0, 800, 560);
    Idle();
  }
  void TearDown() override {
    SetModalHandler(nullptr);
    SetMessageBoxHandler(nullptr);
    if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    Pump();
    frames_test::TakeQuit();
    app->ExitInstance();
    delete app;
    ::OpenClipboard(nullptr);
    ::EmptyClipboard();
    ::CloseClipboard();
  }

  // What the application's loop does until nothing is pending: messages
  // through PreTranslateMessage, then the idle-time updates.
  void Idle() {
    for (int round = 0; round < 5; round++) {
      frames_test::PumpApp();
      for (LONG n = 0; app->OnIdle(n); n++) {
      }
      MSG m;
      if (!::PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) break;
    }
  }
  void KeyApp(UINT vk, std::initializer_list<UINT> mods = {}) {
    frames_test::KeyApp(vk, mods);
    Idle();
  }
  void ClickAt(POINT screen) {
    MouseMove(screen.x, screen.y);
    MouseDown(screen.x, screen.y);
    MouseUp(screen.x, screen.y);
    Idle();
  }
  void ClickIn(HWND h, const RECT& client) {
    Click(h, Centre(client).x, Centre(client).y);
    Idle();
  }

  CQuoteFrame* ActiveSheet() { return dynamic_cast<CQuoteFrame*>(frame->MDIGetActive()); }
  CListCtrl& List() { return ActiveSheet()->GetList()->GetListCtrl(); }
  CTreeCtrl& Tree() { return ActiveSheet()->GetTree()->GetTreeCtrl(); }
  CQuoteDoc* Doc() { return (CQuoteDoc*)ActiveSheet()->GetActiveDocument(); }

  // The index of the bar's pop-up whose text starts with `text`.
  int BarIndex(const char* text) {
    HMENU bar = ::GetMenu(frame->m_hWnd);
    for (int i = 0; i < ::GetMenuItemCount(bar); i++)
      if (MenuString(bar, i).rfind(text, 0) == 0) return i;
    return -1;
  }
  // Clicks the bar's pop-up `text`; `inside` runs while it is open, with
  // the pop-up's menu, and must close it (a key, a click).
  void WithMenu(const char* text, std::function<void(HMENU)> inside) {
    int i = BarIndex(text);
    ASSERT_GE(i, 0) << text;
    HMENU bar = ::GetMenu(frame->m_hWnd);
    HMENU popup = ::GetSubMenu(bar, i);
    RECT r;
    ASSERT_TRUE(::GetMenuItemRect(frame->m_hWnd, bar, i, &r));
    static std::function<void()> step;
    static bool ran;
    ran = false;
    step = [&] { inside(popup); };
    SetModalHandler([](HWND) {
      if (ran) return;
      ran = true;
      step();
    });
    POINT p = Centre(r);
    // a press on the bar drops the pop-up down and tracks it at once
    MouseMove(p.x, p.y);
    MouseDown(p.x, p.y);
    SetModalHandler(nullptr);
    MouseUp(p.x, p.y);
    Idle();
    EXPECT_TRUE(ran) << "the pop-up never opened";
  }
  // Chooses the command `id` of a menu bar pop-up with the mouse.
  void ChooseMenu(const char* text, UINT id) {
    WithMenu(text, [&](HMENU popup) {
      for (int k = 0; k < ::GetMenuItemCount(popup); k++)
        if (::GetMenuItemID(popup, k) == id) {
          RECT r;
          ASSERT_TRUE(::GetMenuItemRect(frame->m_hWnd, popup, k, &r));
          POINT p = Centre(r);
          MouseMove(p.x, p.y);
          MouseUp(p.x, p.y);
          return;
        }
      ADD_FAILURE() << "no item " << id;
      Key(VK_ESCAPE);
    });
  }
  UINT MenuState(HMENU popup, UINT id) { return ::GetMenuState(popup, id, MF_BYCOMMAND); }

  // The toolbar button of command id, in the bar's client coordinates.
  RECT ButtonRect(UINT id) {
    RECT r{};
    frame->m_wndToolBar.GetItemRect(frame->m_wndToolBar.CommandToIndex(id), &r);
    return r;
  }
  void ClickButton(UINT id) { ClickIn(frame->m_wndToolBar.m_hWnd, ButtonRect(id)); }
  BOOL ButtonEnabled(UINT id) {
    return !(frame->m_wndToolBar.GetButtonStyle(frame->m_wndToolBar.CommandToIndex(id)) & TBBS_DISABLED);
  }
  RECT RowRect(int item) {
    RECT r{};
    List().GetItemRect(item, &r, LVIR_BOUNDS);
    return r;
  }
  void ClickRow(int item, std::initializer_list<UINT> mods = {}) {
    for (UINT m : mods) KeyDown(m);
    RECT r = RowRect(item);
    Click(List().m_hWnd, r.left + 20, (r.top + r.bottom) / 2);
    for (UINT m : mods) KeyUp(m);
    Idle();
  }
  std::vector<int> Selected() {
    std::vector<int> v;
    for (int i = List().GetNextItem(-1, LVNI_SELECTED); i >= 0; i = List().GetNextItem(i, LVNI_SELECTED)) v.push_back(i);
    return v;
  }
  CString Pane(int i) { return frame->m_wndStatusBar.GetPaneText(i); }
  std::string PngPath(const char* name) { return std::string(SUITE_BINARY_DIR) + "/" + name; }
};

TEST_F(SampleTest, StartsAsAnMdiProgramWithAQuoteSheet) {
  CQuoteFrame* sheet = ActiveSheet();
  ASSERT_NE(nullptr, sheet);
  EXPECT_EQ("行情示例 - 行情1", Text(frame->m_hWnd));
  EXPECT_EQ("行情1", Text(sheet->m_hWnd));
  // the sheet's menu is on the bar while it is active
  EXPECT_EQ(app->m_pQuoteTemplate->m_hMenuShared, ::GetMenu(frame->m_hWnd));
  EXPECT_EQ(5, ::GetMenuItemCount(::GetMenu(frame->m_hWnd)));
  // the bars: a rebar with the toolbar and the find bar, a status bar with
  // its indicators
  EXPECT_EQ(2u, frame->m_wndReBar.GetReBarCtrl().GetBandCount());
  EXPECT_EQ(11, frame->m_wndToolBar.GetToolBarCtrl().GetButtonCount());
  EXPECT_EQ(frame->m_wndReBar.m_hWnd, ::GetParent(frame->m_wndToolBar.m_hWnd));
  EXPECT_EQ(CString("Ready"), Pane(0));
  EXPECT_EQ(CString("已选 0"), Pane(1));
  CRect bar, status, client;
  frame->m_wndReBar.GetWindowRect(&bar);
  frame->m_wndStatusBar.GetWindowRect(&status);
  ::GetWindowRect(frame->m_hWndMDIClient, &client);
  EXPECT_EQ(bar.bottom, client.top) << "the MDI client fills what the bars leave";
  EXPECT_EQ(status.top, client.bottom);
  // the list holds every quote, the tree the markets
  EXPECT_EQ(CQuoteDoc::kCount, List().GetItemCount());
  EXPECT_EQ(4, List().GetHeaderCtrl()->GetItemCount());
  EXPECT_EQ(CString("600000"), List().GetItemText(0, 0));
  EXPECT_EQ(CString("沪A0000"), List().GetItemText(0, 1));
  EXPECT_EQ(CString("101666"), List().GetItemText(9999, 0));
  EXPECT_EQ(9u, Tree().GetCount());
  EXPECT_EQ(::GetFocus(), List().m_hWnd);

  ASSERT_TRUE(SaveWindowPNG(frame->m_hWnd, PngPath("sample_mdi.png").c_str()));
}

}  // namespace
