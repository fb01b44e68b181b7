// The MDI client: children and their ids, the window menu, activation in
// the system's message order, Ctrl+F6, maximizing with the menu bar and
// caption, tiling and cascading.
#include <gtest/gtest.h>

#include "platform/winuser.h"

#include <string>
#include <vector>

using namespace platform::test;

namespace {

struct Event {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};
std::vector<Event> g_events;
HWND g_client = nullptr;

LRESULT CALLBACK childProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_NCACTIVATE || m == WM_MDIACTIVATE || m == WM_SETFOCUS || m == WM_KILLFOCUS)
    g_events.push_back({h, m, wp, lp});
  return DefMDIChildProc(h, m, wp, lp);
}

LRESULT CALLBACK frameProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefFrameProc(h, g_client, m, wp, lp); }

const char* classes() {
  static bool done = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = childProc;
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "MdiTestChild";
    RegisterClass(&wc);
    wc.lpfnWndProc = frameProc;
    wc.lpszClassName = "MdiTestFrame";
    RegisterClass(&wc);
    return true;
  }();
  (void)done;
  return "MdiTestChild";
}

const UINT kFirst = 0xFF00;

class MdiTest : public ::testing::Test {
 protected:
  HWND frame = nullptr;
  HMENU bar = nullptr, windowMenu = nullptr;

  void SetUp() override {
    classes();
    bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 100, "文件");
    windowMenu = CreatePopupMenu();
    AppendMenu(windowMenu, MF_STRING, 101, "层叠");
    AppendMenu(bar, MF_POPUP, (UINT_PTR)file, "文件(&F)");
    AppendMenu(bar, MF_POPUP, (UINT_PTR)windowMenu, "窗口(&W)");
    frame = CreateWindowEx(0, "MdiTestFrame", "报表", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr, bar,
                           nullptr, nullptr);
    CLIENTCREATESTRUCT ccs{windowMenu, kFirst};
    RECT rc;
    GetClientRect(frame, &rc);
    g_client = CreateWindowEx(WS_EX_CLIENTEDGE, "mdiclient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                              rc.right, rc.bottom, frame, (HMENU)0xE900, nullptr, &ccs);
    ASSERT_NE(g_client, nullptr);
    Pump();
    g_events.clear();
  }
  void TearDown() override {
    DestroyWindow(frame);
    DestroyMenu(bar);
    Pump();
    g_client = nullptr;
  }
  HWND Child(const char* title, DWORD style = WS_VISIBLE, int x = CW_USEDEFAULT, int cx = CW_USEDEFAULT) {
    return CreateMDIWindow(classes(), title, style | WS_OVERLAPPEDWINDOW, x, x, cx, cx, g_client, nullptr, 0);
  }
  HWND Active(BOOL* maximized = nullptr) { return (HWND)SendMessage(g_client, WM_MDIGETACTIVE, 0, (LPARAM)maximized); }
  std::vector<std::string> WindowItems() {
    std::vector<std::string> v;
    for (int i = 0; i < GetMenuItemCount(windowMenu); i++) {
      char buf[128] = "";
      UINT st = GetMenuState(windowMenu, i, MF_BYPOSITION);
      if (st & MF_SEPARATOR) {
        v.push_back("-");
        continue;
      }
      GetMenuString(windowMenu, i, buf, sizeof buf, MF_BYPOSITION);
      v.push_back(std::string(buf) + ((st & MF_CHECKED) ? " *" : ""));
    }
    return v;
  }
  RECT Rect(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, g_client, (LPPOINT)&r, 2);
    return r;
  }
};

TEST_F(MdiTest, ChildrenAreNumberedAndListedInTheWindowMenu) {
  HWND a = Child("甲"), b = Child("乙"), c = Child("丙");
  EXPECT_EQ(GetDlgCtrlID(a), (int)kFirst);
  EXPECT_EQ(GetDlgCtrlID(c), (int)kFirst + 2);
  EXPECT_EQ(Active(), c);  // the newest one
  EXPECT_EQ(WindowItems(), std::vector<std::string>({"层叠", "-", "&1 甲", "&2 乙", "&3 丙 *"}));
  // a new title shows in the menu; a destroyed child's place is taken by the later ones
  SetWindowText(a, "甲2");
  SendMessage(g_client, WM_MDIDESTROY, (WPARAM)b, 0);
  EXPECT_FALSE(IsWindow(b));
  EXPECT_EQ(GetDlgCtrlID(c), (int)kFirst + 1);
  EXPECT_EQ(WindowItems(), std::vector<std::string>({"层叠", "-", "&1 甲2", "&2 丙 *"}));
  // the window menu's command activates its child
  SendMessage(frame, WM_COMMAND, kFirst, 0);
  EXPECT_EQ(Active(), a);
  EXPECT_EQ(WindowItems().back(), "&2 丙");
  // closing the last ones leaves the menu as it was
  SendMessage(a, WM_CLOSE, 0, 0);
  DestroyWindow(c);
  EXPECT_EQ(Active(), nullptr);
  EXPECT_EQ(WindowItems(), std::vector<std::string>({"层叠"}));
}

TEST_F(MdiTest, ActivationMessagesComeInTheSystemsOrder) {
  HWND a = Child("甲"), b = Child("乙");
  ASSERT_EQ(Active(), b);
  SetFocus(b);
  g_events.clear();
  SendMessage(g_client, WM_MDIACTIVATE, (WPARAM)a, 0);
  struct Want {
    HWND h;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
  } want[] = {
      {b, WM_NCACTIVATE, FALSE, -1},    {b, WM_MDIACTIVATE, (WPARAM)b, (LPARAM)a},  // deactivated, activated
      {a, WM_NCACTIVATE, TRUE, -1},     {a, WM_MDIACTIVATE, (WPARAM)b, (LPARAM)a},
      {b, WM_KILLFOCUS, (WPARAM)a, -1}, {a, WM_SETFOCUS, (WPARAM)b, -1},
  };
  ASSERT_EQ(g_events.size(), sizeof want / sizeof want[0]);
  for (size_t i = 0; i < g_events.size(); i++) {
    EXPECT_EQ(g_events[i].hwnd, want[i].h) << i;
    EXPECT_EQ(g_events[i].msg, want[i].msg) << i;
    EXPECT_EQ(g_events[i].wp, want[i].wp) << i;
    if (want[i].lp != -1) {
      EXPECT_EQ(g_events[i].lp, want[i].lp) << i;
    }
  }
  // the active child is on top; activating it again, or no window, says nothing
  EXPECT_EQ(GetWindow(g_client, GW_CHILD), a);
  g_events.clear();
  SendMessage(g_client, WM_MDIACTIVATE, (WPARAM)a, 0);
  SendMessage(g_client, WM_MDIACTIVATE, 0, 0);
  SendMessage(g_client, WM_MDIACTIVATE, (WPARAM)frame, 0);  // not a child
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(Active(), a);
  // a click on another child's client area (where the top one leaves it
  // uncovered) activates it
  RECT bc;
  GetClientRect(b, &bc);
  Click(b, bc.right - 3, bc.bottom - 3);
  EXPECT_EQ(Active(), b);
  EXPECT_EQ(GetFocus(), b);
}

TEST_F(MdiTest, CtrlF6AndCtrlTabCycleThroughTheChildren) {
  HWND a = Child("甲"), b = Child("乙"), c = Child("丙");
  SetFocus(c);
  auto press = [&](UINT vk, bool shift) {
    KeyDown(VK_CONTROL);
    if (shift) KeyDown(VK_SHIFT);
    KeyDown(vk);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (TranslateMDISysAccel(g_client, &m)) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    KeyUp(vk);
    if (shift) KeyUp(VK_SHIFT);
    KeyUp(VK_CONTROL);
    Pump();
  };
  // z-order c b a: next goes to b and sends c to the back
  press(VK_F6, false);
  EXPECT_EQ(Active(), b);
  press(VK_TAB, false);
  EXPECT_EQ(Active(), a);
  press(VK_F6, false);
  EXPECT_EQ(Active(), c);
  // backwards takes the bottom one
  press(VK_F6, true);
  EXPECT_EQ(Active(), a);
  EXPECT_EQ(GetFocus(), a);
  // Ctrl+F4 closes the active child
  press(VK_F4, false);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_NE(Active(), nullptr);
  // without Ctrl the keys are the child's own
  MSG plain{b, WM_KEYDOWN, VK_F6, 0, 0, {0, 0}};
  EXPECT_FALSE(TranslateMDISysAccel(g_client, &plain));
}

TEST_F(MdiTest, MaximizedChildJoinsTheFrameMenuAndCaption) {
  HWND a = Child("甲"), b = Child("乙");
  int items = GetMenuItemCount(bar);
  SendMessage(g_client, WM_MDIMAXIMIZE, (WPARAM)b, 0);
  BOOL max = FALSE;
  EXPECT_EQ(Active(&max), b);
  EXPECT_TRUE(max);
  // the child's client area is the whole client; frame and caption outside
  RECT cc, kc;
  GetClientRect(g_client, &cc);
  GetClientRect(b, &kc);
  EXPECT_EQ(kc.right, cc.right);
  EXPECT_EQ(kc.bottom, cc.bottom);
  POINT origin{0, 0};
  ClientToScreen(b, &origin);
  ScreenToClient(g_client, &origin);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
  // its system menu leads the bar, its buttons end it
  ASSERT_EQ(GetMenuItemCount(bar), items + 4);
  HMENU sys = GetSubMenu(bar, 0);
  ASSERT_NE(sys, nullptr);
  EXPECT_NE(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND), (UINT)-1);
  EXPECT_EQ(GetMenuItemID(bar, items + 1), (UINT)SC_MINIMIZE);
  EXPECT_EQ(GetMenuItemID(bar, items + 2), (UINT)SC_RESTORE);
  EXPECT_EQ(GetMenuItemID(bar, items + 3), (UINT)SC_CLOSE);
  EXPECT_EQ(Text(frame), "报表 - [乙]");
  SetWindowText(frame, "报表2");  // the frame's own text keeps the child's
  EXPECT_EQ(Text(frame), "报表2 - [乙]");

  // another child becomes active maximized, the first is restored
  SendMessage(g_client, WM_MDIACTIVATE, (WPARAM)a, 0);
  EXPECT_TRUE(IsZoomed(a));
  EXPECT_FALSE(IsZoomed(b));
  EXPECT_EQ(GetMenuItemCount(bar), items + 4);
  EXPECT_EQ(Text(frame), "报表2 - [甲]");
  // the restore button in the bar restores it
  SendMessage(frame, WM_COMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(a));
  EXPECT_EQ(GetMenuItemCount(bar), items);
  EXPECT_EQ(Text(frame), "报表2");
  // a new child of a maximized client comes maximized
  SendMessage(g_client, WM_MDIMAXIMIZE, (WPARAM)a, 0);
  HWND c = Child("丙");
  EXPECT_TRUE(IsZoomed(c));
  EXPECT_EQ(Active(), c);
  EXPECT_EQ(Text(frame), "报表2 - [丙]");
}

TEST_F(MdiTest, TileAndCascadeGeometry) {
  RECT cr;
  GetClientRect(g_client, &cr);
  int W = cr.right, H = cr.bottom;
  struct Case {
    int children;
    UINT how;
    std::vector<RECT> rects;  // in z-order, the active child first
  } cases[] = {
      {2, MDITILE_VERTICAL, {{0, 0, W / 2, H}, {W / 2, 0, W / 2 * 2, H}}},
      {2, MDITILE_HORIZONTAL, {{0, 0, W, H / 2}, {0, H / 2, W, H / 2 * 2}}},
      {3, MDITILE_VERTICAL, {{0, 0, W / 3, H}, {W / 3, 0, W / 3 * 2, H}, {W / 3 * 2, 0, W / 3 * 3, H}}},
      // five: two columns, the last one takes three
      {5,
       MDITILE_VERTICAL,
       {{0, 0, W / 2, H / 2},
        {0, H / 2, W / 2, H / 2 * 2},
        {W / 2, 0, W, H / 3},
        {W / 2, H / 3, W, H / 3 * 2},
        {W / 2, H / 3 * 2, W, H / 3 * 3}}},
  };
  for (const Case& c : cases) {
    std::vector<HWND> kids;
    for (int i = 0; i < c.children; i++) kids.push_back(Child("子", WS_VISIBLE, 5, 50));
    EXPECT_TRUE(SendMessage(g_client, WM_MDITILE, c.how, 0));
    std::vector<HWND> z;
    for (HWND h = GetWindow(g_client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) z.push_back(h);
    ASSERT_EQ(z.size(), c.rects.size());
    for (size_t i = 0; i < z.size(); i++) {
      RECT r = Rect(z[i]);
      EXPECT_TRUE(EqualRect(&r, &c.rects[i])) << c.children << " " << c.how << " #" << i << ": " << r.left << ","
                                              << r.top << "," << r.right << "," << r.bottom;
    }
    for (HWND h : kids) DestroyWindow(h);
  }

  // cascading: one caption apart, the active child last and on top
  HWND a = Child("甲"), b = Child("乙"), c = Child("丙");
  SendMessage(g_client, WM_MDICASCADE, 0, 0);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) - 1;
  RECT ra = Rect(a), rb = Rect(b), rc = Rect(c);
  EXPECT_EQ(ra.left, 0);
  EXPECT_EQ(rb.left, step);
  EXPECT_EQ(rc.top, 2 * step);
  EXPECT_EQ(rc.right - rc.left, ra.right - ra.left);  // all the same size
  int stagger = H / (3 * step);
  EXPECT_EQ(ra.right - ra.left, W - stagger * step);
  EXPECT_EQ(GetWindow(g_client, GW_CHILD), c);
  // a maximized child is restored before tiling; hidden ones stay out
  SendMessage(g_client, WM_MDIMAXIMIZE, (WPARAM)c, 0);
  ShowWindow(a, SW_HIDE);
  SendMessage(g_client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
  EXPECT_FALSE(IsZoomed(c));
  RECT r = Rect(c);
  EXPECT_EQ(r.bottom - r.top, H / 2);
  // nothing to arrange: FALSE
  DestroyWindow(a);
  DestroyWindow(b);
  DestroyWindow(c);
  EXPECT_FALSE(SendMessage(g_client, WM_MDITILE, 0, 0));
}

TEST_F(MdiTest, IconsLineTheBottomAndTheLastMaximizedChildLeavesNoTrace) {
  HWND a = Child("甲"), b = Child("乙");
  ShowWindow(a, SW_MINIMIZE);
  RECT cr;
  GetClientRect(g_client, &cr);
  RECT r = Rect(a);
  int iw = GetSystemMetrics(SM_CXMINIMIZED), ih = GetSystemMetrics(SM_CYMINIMIZED);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.bottom, cr.bottom);
  EXPECT_EQ(r.right - r.left, iw);
  // tiling leaves the icons' row free
  SendMessage(g_client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
  r = Rect(b);
  EXPECT_EQ(r.bottom, cr.bottom - ih);
  EXPECT_TRUE(IsIconic(a));
  // the window menu's item restores an icon it activates
  SendMessage(frame, WM_COMMAND, GetDlgCtrlID(a), 0);
  EXPECT_FALSE(IsIconic(a));
  EXPECT_EQ(Active(), a);

  int items = GetMenuItemCount(bar);
  SendMessage(g_client, WM_MDIMAXIMIZE, (WPARAM)a, 0);
  SendMessage(g_client, WM_MDIDESTROY, (WPARAM)b, 0);  // not the maximized one
  EXPECT_EQ(GetMenuItemCount(bar), items + 4);
  SendMessage(g_client, WM_MDIDESTROY, (WPARAM)a, 0);
  EXPECT_EQ(Active(), nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), items);
  EXPECT_EQ(Text(frame), "报表");
}

}  // namespace
