// Windows on a private X server: a frame is an X window of its place, size
// and caption showing what it painted; clicks and keys injected into the
// server reach its controls through the layer's input road; popups are
// override-redirect windows; hiding, moves by the window manager and its
// close request act on the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "platform/base/tests/child_environment.h"
#include "platform/base/tests/suite_paths.h"
#include "platform/layered.h"
#include "platform/present.h"
#include "platform/user_test.h"
#include "platform/winbase.h"
#include "platform/winuser.h"
// after the test framework: Xlib defines names such as None and Bool
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include "xserver.h"

using namespace platform::test;

namespace {
const COLORREF kRed = RGB(220, 0, 0);
std::vector<WPARAM> g_commands;

LRESULT CALLBACK frameProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) g_commands.push_back(wp);
  return DefWindowProc(h, m, wp, lp);
}

const char* frameClass() {
  static const char* name = [] {
    WNDCLASSEXA wc{sizeof(wc)};
    wc.lpfnWndProc = frameProc;
    wc.hbrBackground = CreateSolidBrush(kRed);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "X11TestFrame";
    RegisterClassEx(&wc);
    return "X11TestFrame";
  }();
  return name;
}

class X11Windows : public xtest::ServerSuite {
 protected:
  void SetUp() override {
    xtest::ServerSuite::SetUp();
    g_commands.clear();
  }
  void TearDown() override {
    for (HWND h : TopLevelWindows()) DestroyWindow(h);
    Pump();
  }
  bool Wait(const std::function<bool()>& cond) {
    return xtest::WaitFor(cond, [] { Pump(); });
  }
  static Window XOf(HWND h) { return PresentSurfaceXWindow(PresentFindSurface(h)); }
  HWND Frame(const char* caption, int x, int y, int cx, int cy) {
    HWND f =
        CreateWindowEx(0, frameClass(), caption, WS_OVERLAPPEDWINDOW, x, y, cx, cy, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(f, SW_SHOW);
    UpdateWindow(f);
    return f;
  }
  POINT Centre(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
};
}  // namespace

TEST_F(X11Windows, AFrameShowsItsPaintingAndItsControlsTakeXInput) {
  HWND f = Frame("行情 报价", 40, 50, 360, 260);
  HWND ok = CreateWindowEx(0, "Button", "确定", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 26, f, (HMENU)101,
                           nullptr, nullptr);
  HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 50, 160, 24, f,
                             (HMENU)102, nullptr, nullptr);
  Window w = XOf(f);
  ASSERT_NE(w, 0u);
  RECT wr, cr;
  GetWindowRect(f, &wr);
  GetClientRect(f, &cr);
  POINT c{cr.right - 20, cr.bottom - 20};  // a point of the red background
  ClientToScreen(f, &c);
  ASSERT_TRUE(Wait([&] { return server->Viewable(w) && server->Pixel(w, c.x - wr.left, c.y - wr.top) == kRed; }));
  RECT g;
  ASSERT_TRUE(server->Geometry(w, &g));
  EXPECT_TRUE(EqualRect(&g, &wr)) << g.left << "," << g.top << " " << g.right << "," << g.bottom;
  EXPECT_FALSE(server->OverrideRedirect(w));
  EXPECT_EQ(server->Utf8Property(w, "_NET_WM_NAME"), u8"行情 报价");
  SetWindowText(f, "行情 新");
  EXPECT_TRUE(Wait([&] { return server->Utf8Property(w, "_NET_WM_NAME") == u8"行情 新"; }));

  // a click in the server presses the button
  POINT b = Centre(ok);
  server->Click(b.x, b.y);
  ASSERT_TRUE(Wait([&] { return !g_commands.empty(); }));
  EXPECT_EQ(g_commands[0], MAKEWPARAM(101, BN_CLICKED));

  // keys typed into the server become the edit control's text, a Chinese
  // character through the input method's UTF-8 as two GBK bytes
  POINT e = Centre(edit);
  server->Click(e.x, e.y);
  ASSERT_TRUE(Wait([&] { return GetFocus() == edit; }));
  server->Key(XK_a);
  server->Key(XK_b);
  server->Key(XK_c, true);
  server->TypeUnicode(0x91D1);
  server->Key(XK_BackSpace);
  server->Key(XK_x);
  server->Key(XK_Left);
  server->Key(XK_7);
  ASSERT_TRUE(Wait([&] { return Text(edit) == "abC7x"; })) << Text(edit);
  server->TypeUnicode(0x91D1);
  ASSERT_TRUE(Wait([&] { return Text(edit) == "abC7金x"; })) << Text(edit);
  Pump();
  EXPECT_TRUE(server->SaveScreenPNG(suitepaths::BinaryDir() + "/user_x11_frame.png"));
}

TEST_F(X11Windows, PopupsHidingMovesAndTheCloseRequest) {
  HWND f = Frame("弹出", 60, 60, 320, 240);
  Window w = XOf(f);
  ASSERT_TRUE(Wait([&] { return server->Viewable(w); }));
  EXPECT_EQ(server->MappedPopups(), 0);

  // a pop-up menu is an override-redirect window while it is tracked
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 201, "买入");
  AppendMenu(m, MF_STRING, 202, "卖出");
  bool sawPopup = false;
  ULONGLONG until = GetTickCount64() + 5000;
  SetModalHandler([&](HWND) {
    if (server->MappedPopups() == 1 || GetTickCount64() > until) {
      sawPopup = server->MappedPopups() == 1;
      EndMenu();
    }
  });
  SetTimer(f, 1, 50, nullptr);
  TrackPopupMenu(m, TPM_LEFTALIGN, 100, 100, 0, f, nullptr);
  KillTimer(f, 1);
  SetModalHandler(nullptr);
  DestroyMenu(m);
  EXPECT_TRUE(sawPopup);
  EXPECT_TRUE(Wait([&] { return server->MappedPopups() == 0; }));
  // a click outside every window of the program closes a menu
  m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 201, "买入");
  bool clicked = false;
  until = GetTickCount64() + 5000;
  SetModalHandler([&](HWND) {
    if (!clicked && server->MappedPopups() == 1) {
      server->Click(1200, 1000);
      clicked = true;
    }
    if (GetTickCount64() > until) EndMenu();
  });
  SetTimer(f, 1, 50, nullptr);  // the loop becomes idle again and again, so the time limit is seen
  TrackPopupMenu(m, TPM_LEFTALIGN, 100, 100, 0, f, nullptr);
  KillTimer(f, 1);
  SetModalHandler(nullptr);
  DestroyMenu(m);
  EXPECT_TRUE(clicked);
  EXPECT_LT(GetTickCount64(), until);  // closed by the click, not by the time limit
  EXPECT_TRUE(Wait([&] { return server->MappedPopups() == 0; }));

  // so is a combo box's drop-down list
  HWND combo = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 120, 200, f,
                              (HMENU)301, nullptr, nullptr);
  SendMessage(combo, CB_ADDSTRING, 0, (LPARAM) "黄金");
  SendMessage(combo, CB_ADDSTRING, 0, (LPARAM) "白银");
  SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(Wait([&] { return server->MappedPopups() == 1; }));
  SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_TRUE(Wait([&] { return server->MappedPopups() == 0; }));

  // hiding unmaps, showing maps again
  ShowWindow(f, SW_HIDE);
  EXPECT_TRUE(Wait([&] { return !server->Viewable(w); }));
  ShowWindow(f, SW_SHOW);
  EXPECT_TRUE(Wait([&] { return server->Viewable(w); }));

  // the window manager moves and sizes it: the layer follows
  XMoveResizeWindow(server->Dpy(), w, 150, 170, 400, 300);
  server->Sync();
  RECT want{150, 170, 550, 470};
  ASSERT_TRUE(Wait([&] {
    RECT r;
    GetWindowRect(f, &r);
    return EqualRect(&r, &want) != FALSE;
  }));
  RECT g;
  ASSERT_TRUE(server->Geometry(w, &g));
  EXPECT_TRUE(EqualRect(&g, &want));

  // its close request closes the window
  server->SendDelete(w);
  EXPECT_TRUE(Wait([&] { return !IsWindow(f); }));
  EXPECT_TRUE(Wait([&] { return !server->IsRootChild(w); }));
}

// A layered outline over a frame on the X server: the frame is seen through
// the outline's key colour (the window's shape), its stripe is shown, and
// a click on the see-through part reaches the frame below.
TEST_F(X11Windows, ALayeredOutlineShowsTheFrameThroughItsKeyColour) {
  HWND f = Frame("底下", 80, 80, 300, 200);
  static const char* outlineClass = [] {
    WNDCLASSEXA wc{sizeof(wc)};
    // White inside, a blue stripe across the top.
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m != WM_PAINT) return DefWindowProc(h, m, wp, lp);
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT all;
      GetClientRect(h, &all);
      FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
      HBRUSH blue = CreateSolidBrush(RGB(0, 0, 200));
      RECT stripe{0, 0, all.right, 6};
      FillRect(dc, &stripe, blue);
      DeleteObject(blue);
      EndPaint(h, &ps);
      return 0;
    };
    wc.hbrBackground = CreateSolidBrush(RGB(255, 255, 255));
    wc.lpszClassName = "X11TestOutline";
    RegisterClassEx(&wc);
    return "X11TestOutline";
  }();
  HWND outline = CreateWindowEx(WS_EX_LAYERED | WS_EX_NOACTIVATE, outlineClass, "", WS_POPUP | WS_CHILD, 150, 150, 120,
                                80, f, nullptr, nullptr, nullptr);
  ASSERT_NE(outline, nullptr);
  ASSERT_TRUE(SetLayeredWindowAttributes(outline, RGB(255, 255, 255), 255, LWA_COLORKEY));
  ShowWindow(outline, SW_SHOWNA);
  UpdateWindow(outline);
  Window w = XOf(outline);
  ASSERT_NE(w, 0u);
  Window root = DefaultRootWindow(server->Dpy());
  EXPECT_TRUE(Wait([&] {
    return server->Viewable(w) && server->Pixel(root, 200, 190) == kRed &&
           server->Pixel(root, 200, 152) == RGB(0, 0, 200);
  })) << server->Pixel(root, 200, 190)
      << " " << server->Pixel(root, 200, 152);
  EXPECT_TRUE(server->SaveScreenPNG(suitepaths::BinaryDir() + "/user_x11_layered.png"));
  DestroyWindow(outline);
}

namespace {
// The program's windows among the root's children, bottom first, as the X
// server stacks them.
std::vector<Window> StackOf(Display* d, const std::vector<Window>& ours) {
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  std::vector<Window> out;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) return out;
  for (unsigned i = 0; i < n; ++i)
    if (std::find(ours.begin(), ours.end(), kids[i]) != ours.end()) out.push_back(kids[i]);
  if (kids) XFree(kids);
  return out;
}

Window XFocus(Display* d) {
  Window w = 0;
  int revert = 0;
  XGetInputFocus(d, &w, &revert);
  return w;
}
}  // namespace

// Two activations before the program reads the display's answers: the
// second window keeps the activation and the keyboard (the answer to the
// first change does not take it back, which would set the focus again and
// let the two windows take it from each other without end).
TEST_F(X11Windows, TheLastOfTwoQuickActivationsKeepsTheFocus) {
  HWND a = Frame("甲", 40, 40, 300, 200);
  HWND b = Frame("乙", 420, 40, 300, 200);
  ASSERT_TRUE(Wait([&] { return server->Viewable(XOf(a)) && server->Viewable(XOf(b)); }));
  for (int round = 0; round < 3; ++round) {
    SetActiveWindow(a);
    SetActiveWindow(b);
    ASSERT_TRUE(Wait([&] { return GetActiveWindow() == b && XFocus(server->Dpy()) == XOf(b); }));
    // every answer the server has made by now is read and acted on
    for (int step = 0; step < 20; ++step) {
      server->Sync();
      Pump();
    }
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(XFocus(server->Dpy()), XOf(b));
  }
}

// The activations a window took (its WM_ACTIVATE other than WA_INACTIVE).
int g_activations = 0;
WNDPROC g_countedProc = nullptr;
LRESULT CALLBACK CountActivations(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ACTIVATE && LOWORD(w) != WA_INACTIVE) ++g_activations;
  return CallWindowProc(g_countedProc, h, m, w, l);
}

// A window shown and activated while the display's answer to the focus
// change before it (another window's) is still on its way keeps the
// activation and the keyboard: the late answer does not activate the
// other window again, as it would the owner of a pop-up opened the moment
// after the owner came to the front, so that keys typed into the pop-up
// went to the owner.
TEST_F(X11Windows, AWindowShownBeforeTheLastFocusChangeIsAnsweredKeepsTheFocus) {
  HWND a = Frame("甲", 40, 40, 300, 200);
  HWND other = Frame("丙", 40, 300, 300, 200);
  ASSERT_TRUE(Wait([&] { return server->Viewable(XOf(a)) && server->Viewable(XOf(other)); }));
  g_countedProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtr(a, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountActivations)));
  for (int round = 0; round < 3; ++round) {
    SetActiveWindow(other);
    ASSERT_TRUE(Wait([&] { return XFocus(server->Dpy()) == XOf(other); }));
    for (int step = 0; step < 20; ++step) {
      server->Sync();
      Pump();
    }
    // a's focus change goes to the server; the new window shows and takes
    // the activation before its answer is read
    g_activations = 0;
    SetActiveWindow(a);
    HWND b = Frame("乙", 420, 40, 300, 200);
    EXPECT_EQ(GetActiveWindow(), b);
    ASSERT_TRUE(Wait([&] { return server->Viewable(XOf(b)) && XFocus(server->Dpy()) == XOf(b); })) << round;
    for (int step = 0; step < 20; ++step) {
      server->Sync();
      Pump();
    }
    EXPECT_EQ(1, g_activations) << "a was activated again, round " << round;
    EXPECT_EQ(GetActiveWindow(), b) << round;
    EXPECT_EQ(XFocus(server->Dpy()), XOf(b)) << round;
    DestroyWindow(b);
    Pump();
  }
  SetWindowLongPtr(a, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_countedProc));
}

// A window made active while it is hidden (a dialog that brings itself to
// the front in its initialisation) has the keyboard once it shows, shown
// with or without an activation of its own; another window's keys stay
// with it until then.
TEST_F(X11Windows, AWindowActivatedWhileHiddenTakesTheKeyboardWhenItShows) {
  for (int cmd : {SW_SHOW, SW_SHOWNA}) {
    HWND before = Frame("前", 40, 40, 300, 200);
    ASSERT_TRUE(Wait([&] { return server->Viewable(XOf(before)) && XFocus(server->Dpy()) == XOf(before); }));
    // the server's answers to that activation are read first
    for (int step = 0; step < 20; ++step) {
      server->Sync();
      Pump();
    }
    HWND hidden = CreateWindowEx(0, frameClass(), "后", WS_OVERLAPPEDWINDOW, 420, 40, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
    SetForegroundWindow(hidden);
    EXPECT_EQ(GetActiveWindow(), hidden);
    for (int step = 0; step < 5; ++step) {
      server->Sync();
      Pump();
    }
    EXPECT_EQ(XFocus(server->Dpy()), XOf(before)) << "nothing shown takes the keyboard";
    ShowWindow(hidden, cmd);
    UpdateWindow(hidden);
    EXPECT_TRUE(Wait([&] { return server->Viewable(XOf(hidden)) && XFocus(server->Dpy()) == XOf(hidden); }))
        << "shown with " << cmd;
    EXPECT_EQ(GetActiveWindow(), hidden);
    DestroyWindow(hidden);
    DestroyWindow(before);
  }
}

// A click and the keys after it, both waiting in the program's queue: the
// keys go to the edit the click focuses, not to the button that had the
// focus when they arrived.
TEST_F(X11Windows, KeysQueuedBehindAClickGoToTheWindowItFocuses) {
  HWND f = Frame("键入", 40, 50, 360, 200);
  HWND ok = CreateWindowEx(0, "Button", "刷新", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 26, f, (HMENU)101,
                           nullptr, nullptr);
  HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 50, 160, 24, f,
                             (HMENU)102, nullptr, nullptr);
  ASSERT_TRUE(Wait([&] { return server->Viewable(XOf(f)) && XFocus(server->Dpy()) == XOf(f); }));
  SetFocus(ok);
  const POINT e = Centre(edit);
  server->Click(e.x, e.y);
  server->Key(XK_3);
  server->Key(XK_5);
  server->Sync();  // all of it is on its way to the program before it reads any
  ASSERT_TRUE(Wait([&] { return Text(edit) == "35"; })) << Text(edit);
  EXPECT_EQ(GetFocus(), edit);
}

// A thread asleep for messages, with nothing due that would wake it, wakes
// for what comes from the display: a click in the server presses the
// button. (Were the display not heard, the guard ends the loop instead.)
TEST_F(X11Windows, AThreadAsleepForMessagesWakesForTheDisplaysInput) {
  HWND f = Frame("等候", 40, 50, 300, 160);
  HWND ok = CreateWindowEx(0, "Button", "确定", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 26, f, (HMENU)101,
                           nullptr, nullptr);
  ASSERT_TRUE(Wait([&] { return server->Viewable(XOf(f)) && server->Focused(XOf(f)); }));
  const POINT b = Centre(ok);
  const DWORD me = GetCurrentThreadId();
  HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  for (bool msgWait : {false, true}) {
    SCOPED_TRACE(msgWait ? "in MsgWaitForMultipleObjects on a handle" : "in GetMessage");
    g_commands.clear();
    Pump();
    HANDLE pressed = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    bool guardEnded = false;
    std::thread clicker([&] {
      server->Click(b.x, b.y);
      server->Sync();
      if (WaitForSingleObject(pressed, 10000) != WAIT_OBJECT_0) {
        guardEnded = true;
        PostThreadMessage(me, WM_QUIT, 0, 0);
      }
    });
    MSG m{};
    while (g_commands.empty() && m.message != WM_QUIT) {
      if (msgWait) {
        EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
        if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) continue;
      } else if (GetMessage(&m, nullptr, 0, 0) <= 0) {
        break;
      }
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    SetEvent(pressed);
    clicker.join();
    EXPECT_FALSE(guardEnded);
    ASSERT_FALSE(g_commands.empty());
    EXPECT_EQ(g_commands[0], MAKEWPARAM(101, BN_CLICKED));
    CloseHandle(pressed);
  }
  CloseHandle(never);
}

// An owner's windows stay above it on the X server, in the layer's order:
// when the owner is activated, and when it or one of them is put on top
// without the activation.
TEST_F(X11Windows, OwnedWindowsStayAboveTheirOwnerInTheirOrder) {
  HWND f = Frame("主窗口", 40, 40, 600, 400);
  auto dialog = [&](const char* caption, int x) {
    HWND d = CreateWindowEx(0, frameClass(), caption, WS_POPUP | WS_CAPTION | WS_SYSMENU, x, 100, 200, 150, f, nullptr,
                            nullptr, nullptr);
    ShowWindow(d, SW_SHOW);
    UpdateWindow(d);
    return d;
  };
  HWND one = dialog("一", 80);
  HWND two = dialog("二", 160);
  const std::vector<Window> ours{XOf(f), XOf(one), XOf(two)};
  ASSERT_TRUE(Wait([&] { return server->Viewable(XOf(one)) && server->Viewable(XOf(two)); }));
  // the owner activated: both stay above it, the later one on top
  const std::vector<Window> want{XOf(f), XOf(one), XOf(two)};
  SetActiveWindow(f);
  ASSERT_TRUE(Wait([&] { return XFocus(server->Dpy()) == XOf(f); }));
  server->Sync();
  EXPECT_TRUE(Wait([&] { return StackOf(server->Dpy(), ours) == want; }));
  // the layer's own order agrees: topmost first
  const std::vector<HWND> tops = TopLevelWindows();
  auto at = [&](HWND h) { return std::find(tops.begin(), tops.end(), h) - tops.begin(); };
  EXPECT_LT(at(two), at(one));
  EXPECT_LT(at(one), at(f));

  // put on top without the activation: the first one goes above the other;
  // the owner goes above another window with the windows it owns above it
  SetWindowPos(one, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  const std::vector<Window> raised{XOf(f), XOf(two), XOf(one)};
  EXPECT_TRUE(Wait([&] { return StackOf(server->Dpy(), ours) == raised; }));
  HWND other = Frame("另一个", 300, 60, 300, 300);
  ASSERT_TRUE(Wait([&] { return server->Viewable(XOf(other)) && XFocus(server->Dpy()) == XOf(other); }));
  const std::vector<Window> all{XOf(f), XOf(one), XOf(two), XOf(other)};
  const std::vector<Window> covered{XOf(f), XOf(two), XOf(one), XOf(other)};
  EXPECT_TRUE(Wait([&] { return StackOf(server->Dpy(), all) == covered; }));
  SetWindowPos(f, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  const std::vector<Window> group{XOf(other), XOf(f), XOf(two), XOf(one)};
  EXPECT_TRUE(Wait([&] { return StackOf(server->Dpy(), all) == group; }));
  EXPECT_EQ(XFocus(server->Dpy()), XOf(other)) << "the activation stays where it was";
}

// A visible pop-up child made with no size (a drag outline before its first
// use): it does not take the activation from its owner, and it reaches the
// screen only once it has a size.
TEST_F(X11Windows, AVisiblePopUpChildOfNoSizeWaitsForOneBeforeItIsShown) {
  HWND f = Frame("拖动", 40, 40, 400, 300);
  ASSERT_TRUE(Wait([&] { return server->Viewable(XOf(f)) && GetActiveWindow() == f; }));
  HWND outline =
      CreateWindowEx(0, frameClass(), "", WS_POPUP | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, f, nullptr, nullptr, nullptr);
  ASSERT_NE(outline, nullptr);
  EXPECT_TRUE(IsWindowVisible(outline));
  EXPECT_EQ(GetActiveWindow(), f);
  EXPECT_EQ(GetParent(outline), f);  // its owner, as GetParent gives it for a pop-up
  Pump();
  server->Sync();
  const Window w = XOf(outline);
  EXPECT_TRUE(w == 0 || !server->Viewable(w));
  MoveWindow(outline, 100, 100, 120, 60, TRUE);
  EXPECT_TRUE(Wait([&] { return XOf(outline) != 0 && server->Viewable(XOf(outline)); }));
  EXPECT_EQ(GetActiveWindow(), f);
  MoveWindow(outline, 0, 0, 0, 0, TRUE);
  EXPECT_TRUE(Wait([&] { return !server->Viewable(XOf(outline)); }));
  DestroyWindow(outline);
}

namespace {
const char* kEmbedPeerEnv = "PLATFORM_USER_EMBED_PEER";
const COLORREF kPeerBlue = RGB(0, 0, 200);

// The peer: another program of the suite showing a blue window on the
// display, until it is asked to close (or twenty seconds pass). It runs
// before the first test, once every part of the program is set up.
struct EmbedPeerMain : ::testing::Environment {
  void SetUp() override {
    const char* title = getenv(kEmbedPeerEnv);
    if (!title) return;
    WNDCLASSEXA wc{sizeof(wc)};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
      }
      if (m == WM_USER + 1) {  // shows itself again, as a program does
        ShowWindow(h, SW_HIDE);
        ShowWindow(h, SW_SHOW);
        return 1;
      }
      return DefWindowProc(h, m, wp, lp);
    };
    wc.hbrBackground = CreateSolidBrush(kPeerBlue);
    wc.lpszClassName = "EmbedPeer";
    RegisterClassEx(&wc);
    HWND w = CreateWindowEx(0, "EmbedPeer", title, WS_POPUP, 700, 600, 150, 90, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(w, SW_SHOW);
    SetTimer(nullptr, 0, 20000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(1); });
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    _exit(0);
  }
};
::testing::Environment* const g_embedPeerMain = ::testing::AddGlobalTestEnvironment(new EmbedPeerMain);

// The X window among `parent`'s children that belongs to process `pid`.
Window ChildOfProcess(Display* d, Window parent, pid_t pid) {
  Window root = 0, up = 0, *kids = nullptr, found = 0;
  unsigned n = 0;
  if (!XQueryTree(d, parent, &root, &up, &kids, &n)) return 0;
  const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  for (unsigned i = 0; i < n && !found; ++i) {
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, kids[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1 && *(long*)data == pid)
      found = kids[i];
    if (data) XFree(data);
  }
  if (kids) XFree(kids);
  return found;
}
}  // namespace

// A window of another program made a child of one of ours: its X window
// goes into our frame's X window over the new parent's client area, still
// painted by its own program; it hides and shows with the parent, and goes
// back to the screen when the parent goes.
TEST_F(X11Windows, AWindowOfAnotherProgramGoesIntoOursAndFollowsItsParent) {
  const std::string title = "embed-peer-" + std::to_string(getpid());
  std::vector<std::string> env{std::string(kEmbedPeerEnv) + "=" + title, "DISPLAY=" + server->Name(),
                               "PLATFORM_HEADLESS=0"};
  suitepaths::ChildEnvironment envp(env, [](const std::string& entry) {
    return entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("PLATFORM_HEADLESS=", 0) != 0;
  });
  char exe[] = "/proc/self/exe";
  char* argv[] = {exe, nullptr};
  pid_t peerPid = 0;
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  ASSERT_EQ(0, posix_spawn(&peerPid, exe, &quiet, nullptr, argv, envp.Get()));
  posix_spawn_file_actions_destroy(&quiet);
  HWND peer = nullptr;
  ASSERT_TRUE(Wait([&] { return (peer = FindWindow("EmbedPeer", title.c_str())) != nullptr; }));

  HWND f = Frame("交易区", 40, 50, 400, 300);
  HWND area =
      CreateWindowEx(0, frameClass(), "", WS_CHILD | WS_VISIBLE, 30, 40, 220, 130, f, nullptr, nullptr, nullptr);
  ASSERT_TRUE(Wait([&] { return server->Viewable(XOf(f)); }));
  Window theirs = 0;
  ASSERT_TRUE(
      Wait([&] { return (theirs = ChildOfProcess(server->Dpy(), DefaultRootWindow(server->Dpy()), peerPid)); }));
  ASSERT_TRUE(Wait([&] { return server->Viewable(theirs); }));

  EXPECT_NE(nullptr, SetParent(peer, area));
  ASSERT_TRUE(Wait([&] { return ChildOfProcess(server->Dpy(), XOf(f), peerPid) == theirs; }));
  POINT origin{0, 0};
  ClientToScreen(area, &origin);
  RECT placed;
  EXPECT_TRUE(Wait([&] {
    return server->Geometry(theirs, &placed) && placed.left == origin.x && placed.top == origin.y &&
           placed.right - placed.left == 220 && placed.bottom - placed.top == 130 && server->Viewable(theirs);
  })) << placed.left
      << "," << placed.top << " " << placed.right << "," << placed.bottom;
  // its own program paints it there
  EXPECT_TRUE(Wait([&] { return server->Pixel(theirs, 100, 60) == kPeerBlue; })) << server->Pixel(theirs, 100, 60);

  ShowWindow(area, SW_HIDE);
  EXPECT_TRUE(Wait([&] { return !server->Viewable(theirs); }));
  // its program showing it again does not show it while the parent is hidden
  EXPECT_EQ(1, SendMessage(peer, WM_USER + 1, 0, 0));
  for (int step = 0; step < 40; ++step) {
    server->Sync();
    Pump();
  }
  // the other program's map reaches us when the X server sends it, which
  // under load can be after those steps: we unmap it when it comes
  EXPECT_TRUE(Wait([&] { return !server->Viewable(theirs); })) << "shown while its parent is hidden";
  ShowWindow(area, SW_SHOW);
  EXPECT_TRUE(Wait([&] { return server->Viewable(theirs); }));
  MoveWindow(area, 10, 20, 300, 150, TRUE);
  origin = POINT{0, 0};
  ClientToScreen(area, &origin);
  EXPECT_TRUE(Wait([&] {
    return server->Geometry(theirs, &placed) && placed.left == origin.x && placed.right - placed.left == 300;
  }));
  // its program paints it at its new size
  EXPECT_TRUE(Wait([&] { return server->Pixel(theirs, 280, 140) == kPeerBlue; })) << server->Pixel(theirs, 280, 140);
  EXPECT_TRUE(server->SaveScreenPNG(suitepaths::BinaryDir() + "/user_x11_embedded.png"));

  // the parent goes: the window is given back to the screen
  DestroyWindow(area);
  EXPECT_TRUE(Wait([&] { return server->IsRootChild(theirs); }));

  EXPECT_TRUE(PostMessage(peer, WM_CLOSE, 0, 0));
  int status = 0;
  ASSERT_EQ(waitpid(peerPid, &status, 0), peerPid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
