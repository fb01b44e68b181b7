// Input: focus and activation, capture through a drag loop, hooks, keyboard
// state, mouse tracking, and drawing with XOR through a window DC.
#include <gtest/gtest.h>

#include <imm.h>

#include "platform/present.h"
#include "platform/winuser.h"
#include "test_util.h"

using namespace testutil;
using namespace platform::test;

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recorderClass();
    clear();
  }
  void TearDown() override {
    for (HWND h : TopLevelWindows()) DestroyWindow(h);
    Pump();
    g_answer = nullptr;
  }
};

TEST_F(InputTest, FocusChangesInOrder) {
  HWND top = makeTop("focus", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
  HWND a = CreateWindowEx(0, recorderClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, (HMENU)1, nullptr, nullptr);
  HWND b =
      CreateWindowEx(0, recorderClass(), "", WS_CHILD | WS_VISIBLE, 60, 0, 50, 50, top, (HMENU)2, nullptr, nullptr);
  Pump();
  EXPECT_EQ(GetFocus(), top);
  clear();
  EXPECT_EQ(SetFocus(a), top);
  EXPECT_EQ(SetFocus(b), a);
  std::vector<std::pair<HWND, UINT>> seen;
  for (auto& r : log())
    if (r.msg == WM_SETFOCUS || r.msg == WM_KILLFOCUS) seen.push_back({r.hwnd, r.msg});
  std::vector<std::pair<HWND, UINT>> want = {
      {top, WM_KILLFOCUS}, {a, WM_SETFOCUS}, {a, WM_KILLFOCUS}, {b, WM_SETFOCUS}};
  EXPECT_EQ(seen, want);
  // WM_KILLFOCUS names the window that gets the focus, WM_SETFOCUS the one that lost it
  for (auto& r : log()) {
    if (r.hwnd == a && r.msg == WM_KILLFOCUS) {
      EXPECT_EQ((HWND)r.wp, b);
    }
    if (r.hwnd == b && r.msg == WM_SETFOCUS) {
      EXPECT_EQ((HWND)r.wp, a);
    }
  }
  // disabling the focus window leaves no focus; hiding gives it to the parent
  EnableWindow(b, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(SetFocus(b), nullptr);
  EnableWindow(b, TRUE);
  SetFocus(a);
  ShowWindow(a, SW_HIDE);
  EXPECT_EQ(GetFocus(), top);
}

TEST_F(InputTest, ClickActivatesAndFocusesThroughMouseActivate) {
  HWND one = makeTop("one", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND two = makeTop("two", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  Pump();
  EXPECT_EQ(GetActiveWindow(), two);
  clear();
  Click(one, 10, 10);
  EXPECT_EQ(GetActiveWindow(), one);
  EXPECT_EQ(
      names(messages(one, {WM_MOUSEACTIVATE, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_LBUTTONDOWN, WM_LBUTTONUP})),
      "MOUSEACTIVATE NCACTIVATE ACTIVATE SETFOCUS LBUTTONDOWN LBUTTONUP");
  for (auto& r : log())
    if (r.hwnd == one && r.msg == WM_ACTIVATE) {
      EXPECT_EQ(LOWORD(r.wp), WA_CLICKACTIVE);
    }
  // MA_NOACTIVATEANDEAT: neither activation nor the click
  g_answer = [](HWND, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
    if (m == WM_MOUSEACTIVATE) return *handled = true, MA_NOACTIVATEANDEAT;
    return 0;
  };
  clear();
  Click(two, 10, 10);
  EXPECT_EQ(GetActiveWindow(), one);
  EXPECT_TRUE(messages(two, {WM_LBUTTONDOWN}).empty());
}

// A drag loop: button down takes the capture, moves outside the window still
// arrive, the button up ends it, and WM_CAPTURECHANGED tells the window.
TEST_F(InputTest, CaptureThroughADragLoop) {
  HWND top = makeTop("drag", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND other = makeTop("other", WS_POPUP | WS_VISIBLE, 300, 0, 100, 100);
  Pump();
  static std::vector<POINT> moves;
  moves.clear();
  g_answer = [](HWND h, UINT m, WPARAM, LPARAM lp, bool* handled) -> LRESULT {
    if (m == WM_LBUTTONDOWN) {
      SetCapture(h);
      // the loop a drag runs until the button comes up
      MSG msg;
      while (GetCapture() == h && GetMessage(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_MOUSEMOVE) moves.push_back(POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)});
        else if (msg.message == WM_LBUTTONUP) ReleaseCapture();
        else DispatchMessage(&msg);
      }
      *handled = true;
      return 0;
    }
    return 0;
  };
  // the user moves while the loop waits
  SetModalHandler([](HWND) {
    MouseMove(150, 60);  // outside, over nothing
    MouseMove(350, 70);  // over the other window
    MouseUp(350, 70);
  });
  MouseMove(50, 50);
  MouseDown(50, 50);
  Pump();
  SetModalHandler(nullptr);
  ASSERT_GE(moves.size(), 2u);
  EXPECT_EQ(moves[moves.size() - 2].x, 150);
  EXPECT_EQ(moves.back().x, 350);  // client coordinates of the captured window
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(names(messages(top, {WM_CAPTURECHANGED})), "CAPTURECHANGED");
  EXPECT_TRUE(messages(other, {WM_MOUSEMOVE}).empty());
}

// DragDetect from a press's handler: a move out of the drag rectangle with
// the button held is a drag; a click whose release the handler took before
// (handling the queue while it waited on something) returns at once.
TEST_F(InputTest, DragDetectReturnsAtOnceForAReleaseAlreadyPast) {
  HWND top = makeTop("detect", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  Pump();
  static bool pumpFirst;
  static int idles, presses, dragged;
  g_answer = [](HWND h, UINT m, WPARAM, LPARAM lp, bool* handled) -> LRESULT {
    if (m != WM_LBUTTONDOWN) return 0;
    ++presses;
    if (pumpFirst) {
      MSG queued;
      while (PeekMessage(&queued, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&queued);
    }
    dragged = DragDetect(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    *handled = true;
    return 0;
  };
  // The first idle of a drag moves out with the button held; any other
  // idle means the loop waited, and ends it.
  SetModalHandler([](HWND) {
    POINT at;
    GetCursorPos(&at);
    if (idles++ == 0 && !pumpFirst) return MouseMove(at.x + 20, at.y);
    MouseUp(at.x, at.y);
  });
  for (const bool click : {false, true}) {
    SCOPED_TRACE(click ? "a click" : "a drag");
    const int x = click ? 20 : 60;  // apart: no double click
    pumpFirst = click;
    idles = presses = 0;
    dragged = -1;
    MouseMove(x, x);
    MouseDown(x, x);
    if (click) MouseUp(x, x);
    Pump();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(dragged, click ? FALSE : TRUE);
    EXPECT_EQ(idles, click ? 0 : 1);
    EXPECT_EQ(GetCapture(), nullptr);
    if (!click) MouseUp(x + 20, x);
    Pump();
  }
  SetModalHandler(nullptr);
  DestroyWindow(top);
}

// The move loop and the window's own scroll-bar tracking look at the
// button and the capture whenever they wake, not only at the messages they
// see: a release another handler took, or a capture another window took,
// ends them at once. The loop's idle steps run in turn: a move with the
// button held, then what ends the loop; an idle beyond them means the loop
// waited for what had already happened (it is then ended with a release).
TEST_F(InputTest, MoveAndScrollLoopsEndOnAReleaseOrACaptureThatWentElsewhere) {
  HWND top = makeTop("tracked", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 100, 100, 200, 150);
  HWND other = makeTop("other", WS_POPUP | WS_VISIBLE, 400, 400, 50, 50);
  Pump();
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
  SetScrollInfo(top, SB_VERT, &si, TRUE);
  static std::vector<std::pair<int, int>> scrolls;
  g_answer = [](HWND, UINT m, WPARAM wp, LPARAM, bool*) -> LRESULT {
    if (m == WM_VSCROLL) scrolls.push_back({LOWORD(wp), HIWORD(wp)});
    return 0;
  };
  static int idles;
  static bool takeCapture;
  static POINT grab;
  static HWND taker;
  taker = other;
  SetModalHandler([](HWND h) {
    const int step = idles++;
    if (step == 0) return MouseMove(grab.x, grab.y + 40);
    if (step == 1) {
      if (takeCapture) {
        SetCapture(taker);
      } else {
        MouseUp(grab.x, grab.y + 40);
        MSG up;
        while (PeekMessage(&up, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
        }
        while (PeekMessage(&up, nullptr, WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK, PM_REMOVE)) {
        }
      }
      PostMessage(h, WM_NULL, 0, 0);
      return;
    }
    POINT at;
    GetCursorPos(&at);
    MouseUp(at.x, at.y);
  });
  // caption and thumb in turn: no two presses in one place make a double click
  for (const bool capture : {false, true}) {
    for (const bool scroll : {false, true}) {
      SCOPED_TRACE(std::string(scroll ? "the scroll thumb, " : "the caption, ") +
                   (capture ? "a capture taken" : "a release taken"));
      RECT wr, cr;
      GetWindowRect(top, &wr);
      GetClientRect(top, &cr);
      POINT c{cr.right, cr.top};
      ClientToScreen(top, &c);
      grab = scroll ? POINT{c.x + GetSystemMetrics(SM_CXVSCROLL) / 2, c.y + GetSystemMetrics(SM_CYVSCROLL) + 3}
                    : POINT{wr.left + 40, wr.top + 8};
      ASSERT_EQ(SendMessage(top, WM_NCHITTEST, 0, MAKELPARAM(grab.x, grab.y)), scroll ? HTVSCROLL : HTCAPTION);
      SetScrollInfo(top, SB_VERT, &si, TRUE);
      scrolls.clear();
      idles = 0;
      takeCapture = capture;
      MouseMove(grab.x, grab.y);
      MouseDown(grab.x, grab.y);
      Pump();
      if (GetCapture()) ReleaseCapture();
      EXPECT_EQ(idles, 2) << "the loop waited for what had happened";
      RECT now;
      GetWindowRect(top, &now);
      EXPECT_EQ(now.top, wr.top + (scroll ? 0 : 40)) << "the window stays where it was moved";
      if (scroll) {
        ASSERT_GE(scrolls.size(), 2u);
        EXPECT_EQ(scrolls.back().first, SB_ENDSCROLL);
        EXPECT_EQ(scrolls[0].first, SB_THUMBTRACK);
        const int dragged = scrolls[0].second;
        EXPECT_GT(dragged, 0);
        EXPECT_EQ(scrolls.size(), capture ? 2u : 3u);
        if (!capture) {
          EXPECT_EQ(scrolls[1], std::make_pair((int)SB_THUMBPOSITION, dragged));
        }
      }
      if (idles > 2) Pump();
      MouseMove(10, 10);
      Pump();
    }
  }
  SetModalHandler(nullptr);
}

TEST_F(InputTest, AClippedCursorStaysInItsRectangleUntilTheCaptureEnds) {
  HWND top = makeTop("clip", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
  Pump();
  const RECT area{100, 100, 200, 150};
  SetCapture(top);
  ASSERT_TRUE(ClipCursor(&area));
  RECT got{};
  ASSERT_TRUE(GetClipCursor(&got));
  EXPECT_TRUE(EqualRect(&got, &area));
  struct Case {
    int x, y, wantX, wantY;
  } cases[] = {{150, 120, 150, 120}, {20, 300, 100, 149}, {250, 50, 199, 100}, {200, 150, 199, 149}};
  for (const Case& c : cases) {
    MouseMove(c.x, c.y);
    POINT at{};
    GetCursorPos(&at);
    EXPECT_EQ(at.x, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(at.y, c.wantY) << c.x << "," << c.y;
  }
  ReleaseCapture();
  ASSERT_TRUE(GetClipCursor(&got));
  EXPECT_EQ(got.right, GetSystemMetrics(SM_CXSCREEN)) << "the clip ends with the capture";
  MouseMove(20, 300);
  POINT at{};
  GetCursorPos(&at);
  EXPECT_EQ(at.x, 20);
  ClipCursor(&area);
  MouseMove(20, 20);
  GetCursorPos(&at);
  EXPECT_EQ(at.x, 20) << "without a capture the cursor is free";
  ClipCursor(nullptr);
  Pump();
}

TEST_F(InputTest, DraggingTheCaptionMovesTheWindowAndEscapePutsItBack) {
  HWND top = makeTop("moved", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
  Pump();
  RECT before;
  GetWindowRect(top, &before);
  const POINT grab{before.left + 40, before.top + 8};  // on the caption
  ASSERT_EQ(SendMessage(top, WM_NCHITTEST, 0, MAKELPARAM(grab.x, grab.y)), HTCAPTION);
  SetModalHandler([&](HWND) {
    MouseMove(grab.x + 30, grab.y + 20);
    MouseMove(grab.x + 60, grab.y + 45);
    MouseUp(grab.x + 60, grab.y + 45);
  });
  MouseDown(grab.x, grab.y);
  Pump();
  SetModalHandler(nullptr);
  RECT after;
  GetWindowRect(top, &after);
  EXPECT_EQ(after.left, before.left + 60);
  EXPECT_EQ(after.top, before.top + 45);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(GetCapture(), nullptr);

  // Escape during the move puts the window where it was.
  const POINT again{after.left + 40, after.top + 8};
  SetModalHandler([&](HWND) {
    MouseMove(again.x + 100, again.y + 100);
    KeyDown(VK_ESCAPE);
  });
  MouseDown(again.x, again.y);
  Pump();
  SetModalHandler(nullptr);
  KeyUp(VK_ESCAPE);
  MouseUp(again.x + 100, again.y + 100);
  Pump();
  RECT back;
  GetWindowRect(top, &back);
  EXPECT_EQ(back.left, after.left);
  EXPECT_EQ(back.top, after.top);
}

static HHOOK g_kbHook;
static std::vector<WPARAM> g_hookKeys;
static LRESULT CALLBACK kbHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION) {
    g_hookKeys.push_back(wp);
    if (wp == 'X') return 1;  // swallowed
  }
  return CallNextHookEx(g_kbHook, code, wp, lp);
}

TEST_F(InputTest, KeyboardHookSeesAndCanSwallowKeys) {
  HWND top = makeTop("keys", WS_POPUP | WS_VISIBLE);
  Pump();
  g_hookKeys.clear();
  g_kbHook = SetWindowsHookEx(WH_KEYBOARD, kbHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_kbHook, nullptr);
  clear();
  Key('A');
  Key('X');
  Key(VK_RETURN, {VK_SHIFT});
  EXPECT_TRUE(UnhookWindowsHookEx(g_kbHook));
  EXPECT_FALSE(UnhookWindowsHookEx(g_kbHook));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HOOK_HANDLE);
  // 'X' went to the hook but not to the window
  std::vector<WPARAM> downs;
  for (auto& r : log())
    if (r.hwnd == top && r.msg == WM_KEYDOWN) downs.push_back(r.wp);
  EXPECT_EQ(downs, (std::vector<WPARAM>{'A', VK_SHIFT, VK_RETURN}));
  EXPECT_EQ(std::count(g_hookKeys.begin(), g_hookKeys.end(), (WPARAM)'X'), 2);
  // the characters that TranslateMessage made
  std::vector<WPARAM> chars;
  for (auto& r : log())
    if (r.hwnd == top && r.msg == WM_CHAR) chars.push_back(r.wp);
  EXPECT_EQ(chars, (std::vector<WPARAM>{'a', '\r'}));
}

// A registered hot key becomes WM_HOTKEY to its window wherever the focus
// is; the key alone, other modifiers or a freed hot key stay key messages.
TEST_F(InputTest, HotKeysBecomeHotKeyMessagesOfTheirWindow) {
  HWND owner = makeTop("owner", WS_POPUP);
  HWND focused = makeTop("focused", WS_POPUP | WS_VISIBLE);
  SetFocus(focused);
  Pump();
  ASSERT_TRUE(RegisterHotKey(owner, 7, MOD_CONTROL, 'P'));
  EXPECT_FALSE(RegisterHotKey(focused, 8, MOD_CONTROL, 'P')) << "one window per key";
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_HOTKEY_ALREADY_REGISTERED);
  EXPECT_FALSE(RegisterHotKey(owner, 7, MOD_ALT, 'Q')) << "one key per id";
  clear();
  Key('P', {VK_CONTROL});
  Key('P');
  Key('P', {VK_CONTROL, VK_SHIFT});
  EXPECT_TRUE(UnregisterHotKey(owner, 7));
  EXPECT_FALSE(UnregisterHotKey(owner, 7));
  Key('P', {VK_CONTROL});
  std::vector<LPARAM> hot;
  std::vector<WPARAM> downs;
  for (auto& r : log()) {
    if (r.hwnd == owner && r.msg == WM_HOTKEY) {
      EXPECT_EQ(r.wp, 7u);
      hot.push_back(r.lp);
    }
    if (r.hwnd == focused && r.msg == WM_KEYDOWN && r.wp == 'P') downs.push_back(r.wp);
  }
  EXPECT_EQ(hot, (std::vector<LPARAM>{MAKELPARAM(MOD_CONTROL, 'P')}));
  EXPECT_EQ(downs.size(), 3u) << "the hot key's own press is not delivered";
}

// A window with its input context detached gets its keys without the
// input method: the presenter is told as the focus comes and goes.
TEST_F(InputTest, AWindowWithoutItsInputContextTurnsTheInputMethodOffWhileFocused) {
  HWND top = makeTop("ime", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
  HWND password =
      CreateWindowEx(0, recorderClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, (HMENU)1, nullptr, nullptr);
  HWND plain =
      CreateWindowEx(0, recorderClass(), "", WS_CHILD | WS_VISIBLE, 60, 0, 50, 50, top, (HMENU)2, nullptr, nullptr);
  PresentSurface* surface = PresentFindSurface(top);
  ASSERT_NE(surface, nullptr);
  const HIMC own = ImmGetContext(password);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(ImmAssociateContext(password, nullptr), own);
  EXPECT_EQ(ImmGetContext(password), nullptr);
  EXPECT_NE(ImmGetContext(plain), nullptr);

  SetFocus(password);
  EXPECT_FALSE(PresentSurfaceInputMethod(surface));
  SetFocus(plain);
  EXPECT_TRUE(PresentSurfaceInputMethod(surface));
  SetFocus(password);
  EXPECT_FALSE(PresentSurfaceInputMethod(surface));
  // Given back its context while focused: the input method is on at once.
  EXPECT_EQ(ImmAssociateContext(password, own), nullptr);
  EXPECT_TRUE(PresentSurfaceInputMethod(surface));
  EXPECT_EQ(ImmAssociateContext(nullptr, nullptr), nullptr) << "no window";
}

TEST_F(InputTest, KeyStateFollowsRetrievedMessages) {
  HWND top = makeTop("state", WS_POPUP | WS_VISIBLE);
  Pump();
  static SHORT inHandler;
  g_answer = [](HWND, UINT m, WPARAM wp, LPARAM, bool*) -> LRESULT {
    if (m == WM_KEYDOWN && wp == 'B') inHandler = GetKeyState(VK_CONTROL);
    return 0;
  };
  KeyDown(VK_CONTROL);
  EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);  // at once
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);       // not until the loop gets it
  Pump();
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  Key('B');
  EXPECT_LT(inHandler, 0);
  KeyUp(VK_CONTROL);
  Pump();
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  // toggle keys flip their low bit on each press
  SHORT before = GetKeyState(VK_CAPITAL) & 1;
  Key(VK_CAPITAL);
  EXPECT_NE(GetKeyState(VK_CAPITAL) & 1, before);
  Key(VK_CAPITAL);
  (void)top;
}

static LRESULT CALLBACK cbtHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_CREATEWND) {
    auto c = (CBT_CREATEWND*)lp;
    if (c->lpcs->lpszName && strcmp(c->lpcs->lpszName, "forbidden") == 0) return 1;
  }
  if (code == HCBT_SETFOCUS && GetDlgCtrlID((HWND)wp) == 99) return 1;
  return 0;
}

TEST_F(InputTest, CbtHookCanRefuseCreationAndFocus) {
  HHOOK h = SetWindowsHookEx(WH_CBT, cbtHook, nullptr, GetCurrentThreadId());
  EXPECT_EQ(makeTop("forbidden"), nullptr);
  HWND top = makeTop("allowed", WS_POPUP | WS_VISIBLE);
  ASSERT_NE(top, nullptr);
  HWND c = CreateWindowEx(0, recorderClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, top, (HMENU)99, nullptr, nullptr);
  Pump();
  EXPECT_EQ(SetFocus(c), nullptr);
  EXPECT_NE(GetFocus(), c);
  UnhookWindowsHookEx(h);
  SetFocus(c);
  EXPECT_EQ(GetFocus(), c);
}

static HWND g_transparent = nullptr;
static LRESULT transparentAnswer(HWND h, UINT m, WPARAM, LPARAM, bool* handled) {
  if (m != WM_NCHITTEST || h != g_transparent) return 0;
  *handled = true;
  return HTTRANSPARENT;
}

TEST_F(InputTest, ATransparentWindowLetsThePointThroughButItsChildrenKeepTheirHits) {
  HWND top = makeTop("hits", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100);
  HWND under =
      CreateWindowEx(0, recorderClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 100, top, (HMENU)1, nullptr, nullptr);
  HWND strip =
      CreateWindowEx(0, recorderClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 30, top, (HMENU)2, nullptr, nullptr);
  HWND button =
      CreateWindowEx(0, recorderClass(), "", WS_CHILD | WS_VISIBLE, 250, 0, 40, 20, strip, (HMENU)3, nullptr, nullptr);
  SetWindowPos(strip, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  g_transparent = strip;
  g_answer = transparentAnswer;
  POINT on{260, 10}, beside{100, 10};
  ClientToScreen(top, &on);
  ClientToScreen(top, &beside);
  EXPECT_EQ(WindowFromPoint(on), button);
  EXPECT_EQ(WindowFromPoint(beside), under);
  g_answer = nullptr;
  EXPECT_EQ(WindowFromPoint(beside), strip);
}

TEST_F(InputTest, MouseLeaveAndHover) {
  HWND top = makeTop("track", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  Pump();
  MouseMove(20, 20);
  Pump();
  TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE | TME_HOVER, top, 30};
  ASSERT_TRUE(TrackMouseEvent(&t));
  clear();
  PumpFor(80);
  EXPECT_EQ(names(messages(top, {WM_MOUSEHOVER, WM_MOUSELEAVE})), "MOUSEHOVER");
  clear();
  MouseMove(500, 500);
  Pump();
  EXPECT_EQ(names(messages(top, {WM_MOUSEHOVER, WM_MOUSELEAVE})), "MOUSELEAVE");
  // tracking a window the mouse is not over gives the leave at once
  clear();
  ASSERT_TRUE(TrackMouseEvent(&t));
  Pump();
  EXPECT_EQ(names(messages(top, {WM_MOUSELEAVE})), "MOUSELEAVE");
}

// A rubber band drawn with R2_NOT (and one with R2_XORPEN) twice leaves the
// picture as it was.
TEST_F(InputTest, XorRubberBandTwiceRestoresThePicture) {
  HWND top = makeTop("band", WS_POPUP | WS_VISIBLE, 0, 0, 80, 60);
  Pump();
  HDC dc = GetDC(top);
  HBRUSH red = CreateSolidBrush(RGB(200, 30, 30));
  RECT half{0, 0, 40, 60};
  FillRect(dc, &half, red);
  ReleaseDC(top, dc);
  std::vector<COLORREF> before;
  for (int y = 0; y < 60; y += 3)
    for (int x = 0; x < 80; x += 3) before.push_back(WindowPixel(top, x, y));
  for (int rop : {R2_NOT, R2_XORPEN}) {
    for (int pass = 0; pass < 2; ++pass) {
      HDC d = GetDC(top);
      SetROP2(d, rop);
      HGDIOBJ op = SelectObject(d, CreatePen(PS_DOT, 1, RGB(0, 255, 0)));
      HGDIOBJ ob = SelectObject(d, GetStockObject(NULL_BRUSH));
      Rectangle(d, 10, 10, 70, 50);
      DeleteObject(SelectObject(d, op));
      SelectObject(d, ob);
      ReleaseDC(top, d);
      if (pass == 0) {
        std::vector<COLORREF> mid;
        for (int y = 0; y < 60; y += 3)
          for (int x = 0; x < 80; x += 3) mid.push_back(WindowPixel(top, x, y));
        EXPECT_NE(mid, before) << "the band shows, rop " << rop;
      }
    }
    std::vector<COLORREF> after;
    for (int y = 0; y < 60; y += 3)
      for (int x = 0; x < 80; x += 3) after.push_back(WindowPixel(top, x, y));
    EXPECT_EQ(after, before) << "rop " << rop;
  }
  DeleteObject(red);
}

// The pixel at (x, y) of a stock icon drawn on black.
COLORREF StockIconPixel(LPCSTR id, int x, int y) {
  const int sz = GetSystemMetrics(SM_CXICON) > 0 ? GetSystemMetrics(SM_CXICON) : 32;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, sz, sz);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, sz, sz};
  FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
  EXPECT_TRUE(DrawIcon(dc, 0, 0, LoadIcon(nullptr, id)));
  const COLORREF pixel = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixel;
}

// The stock icons of the message boxes carry their own marks: the
// question icon a question mark, the information icon a letter i.
// Whether the pixel in the middle of a cell of the 5 x 8 cells over the
// icon is the mark's.
bool StockIconMarkAt(LPCSTR id, int col, int row) {
  const int sz = GetSystemMetrics(SM_CXICON) > 0 ? GetSystemMetrics(SM_CXICON) : 32;
  const int cell = std::max(1, sz / 16);
  return StockIconPixel(id, (sz - 5 * cell) / 2 + col * cell + cell / 2, sz / 4 + row * cell + cell / 2) ==
         RGB(255, 255, 255);
}

TEST_F(InputTest, TheQuestionIconShowsAQuestionMark) {
  auto markAt = StockIconMarkAt;
  EXPECT_TRUE(markAt(IDI_QUESTION, 4, 1)) << "the hook's right side";
  EXPECT_TRUE(markAt(IDI_QUESTION, 3, 3));
  EXPECT_FALSE(markAt(IDI_QUESTION, 2, 1)) << "no upright bar under the hook";
  EXPECT_TRUE(markAt(IDI_QUESTION, 2, 7)) << "the dot";
  EXPECT_FALSE(markAt(IDI_INFORMATION, 4, 1));
}

// The information icon (MB_ICONINFORMATION) shows an i: its dot on top,
// apart from the stem under it, where an exclamation mark has its dot at
// the foot.
TEST_F(InputTest, TheInformationIconShowsALetterI) {
  const struct {
    int col, row;
    bool mark;
    const char* what;
  } cells[] = {{2, 0, true, "the dot on top"},   {2, 1, false, "the gap under the dot"},
               {2, 4, true, "the stem"},         {2, 6, true, "the stem down to the foot"},
               {1, 7, true, "the foot's serif"}, {3, 7, true, "the foot's serif"},
               {4, 1, false, "no hook"}};
  for (const auto& c : cells) EXPECT_EQ(c.mark, StockIconMarkAt(IDI_INFORMATION, c.col, c.row)) << c.what;
}

// The error icon (MB_ICONSTOP) is a white cross on red, with neither the
// stem nor the dot of an exclamation mark; the application icon is a
// window: a blue title bar over a white client, nothing around it.
TEST_F(InputTest, TheErrorIconShowsACrossAndTheApplicationIconAWindow) {
  const int sz = GetSystemMetrics(SM_CXICON) > 0 ? GetSystemMetrics(SM_CXICON) : 32;
  const COLORREF white = RGB(255, 255, 255), red = RGB(0xD0, 0x20, 0x20), blue = RGB(0x30, 0x60, 0xC0);
  const int mid = sz / 2, quarter = sz / 4;
  const struct {
    LPCSTR icon;
    int x, y;
    COLORREF colour;
    const char* what;
  } pixels[] = {
      {IDI_HAND, mid, mid, white, "the crossing"},
      {IDI_HAND, mid - sz / 6, mid - sz / 6, white, "the upper left arm"},
      {IDI_HAND, mid + sz / 6, mid - sz / 6, white, "the upper right arm"},
      {IDI_HAND, mid + sz / 6, mid + sz / 6, white, "the lower right arm"},
      {IDI_HAND, mid, quarter + 2, red, "no stem above the crossing"},
      {IDI_HAND, mid, sz * 3 / 4, red, "no dot under it"},
      {IDI_HAND, mid + sz / 5, mid, red, "no level bar"},
      {IDI_APPLICATION, mid, sz / 6 + sz / 12, blue, "the title bar"},
      {IDI_APPLICATION, quarter, mid + 2, white, "the client, left"},
      {IDI_APPLICATION, sz - quarter, sz * 3 / 4, white, "the client, low right"},
      {IDI_APPLICATION, 1, 1, RGB(0, 0, 0), "nothing at the corner"},
      {IDI_APPLICATION, mid, sz - 2, RGB(0, 0, 0), "nothing under the window"},
  };
  for (const auto& p : pixels)
    EXPECT_EQ(StockIconPixel(p.icon, p.x, p.y), p.colour)
        << (p.icon == IDI_HAND ? "error: " : "application: ") << p.what;
}

}  // namespace

namespace {
HWND g_helpTop = nullptr;
std::vector<HELPINFO> g_helps;
LRESULT helpAnswer(HWND h, UINT m, WPARAM, LPARAM lp, bool*) {
  if (m == WM_HELP && h == g_helpTop) g_helps.push_back(*(const HELPINFO*)lp);
  return 0;
}
// The span of window x coordinates at caption height y that hit-test as
// `code` (empty when none does).
std::pair<int, int> hitSpan(HWND top, int y, LRESULT code) {
  RECT wr;
  GetWindowRect(top, &wr);
  int from = -1, to = -1;
  for (int x = 0; x < wr.right - wr.left; ++x)
    if (SendMessage(top, WM_NCHITTEST, 0, MAKELPARAM(wr.left + x, wr.top + y)) == code) {
      if (from < 0) from = x;
      to = x + 1;
    }
  return {from, to};
}
}  // namespace

// The caption's help button: shown for WS_EX_CONTEXTHELP without minimise
// and maximise boxes, drawn as a button with its mark, hit as HTHELP; its
// click gives SC_CONTEXTHELP, whose help mode sends WM_HELP for the control
// clicked next (to the control, handed on to its window), or nothing after
// Escape.
TEST_F(InputTest, TheCaptionsHelpButtonEntersHelpModeAndTheNextClickAsksForHelp) {
  struct Case {
    DWORD style, ex;
    bool button;
  } cases[] = {
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_CONTEXTHELP, true},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, false},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_CONTEXTHELP, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button ? "help button" : "none");
    HWND top = makeTop("帮", c.style | WS_VISIBLE, 100, 100, 300, 200);
    SetWindowLong(top, GWL_EXSTYLE, (LONG)c.ex);
    SetWindowPos(top, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    HWND field =
        CreateWindowEx(0, recorderClass(), "", WS_CHILD | WS_VISIBLE, 20, 20, 100, 40, top, (HMENU)7, nullptr, nullptr);
    Pump();
    RECT wr, cr;
    GetWindowRect(top, &wr);
    GetClientRect(top, &cr);
    POINT client{0, 0};
    ClientToScreen(top, &client);
    const int y = (client.y - wr.top) / 2;  // the middle of the caption
    const auto close = hitSpan(top, y, HTCLOSE);
    const auto help = hitSpan(top, y, HTHELP);
    ASSERT_GT(close.first, 0);
    // the pixels one button's width left of the close button
    const int width = close.second - close.first;
    int face = 0, mark = 0, caption = 0;
    for (int x = close.first - width; x < close.first - 2; ++x)
      for (int yy = y - width / 3; yy <= y + width / 3; ++yy) {
        const COLORREF px = WindowPixel(top, x, yy);
        face += px == GetSysColor(COLOR_BTNFACE);
        mark += px == GetSysColor(COLOR_BTNTEXT);
        caption += px == GetSysColor(COLOR_ACTIVECAPTION);
      }
    if (!c.button) {
      EXPECT_EQ(help.first, -1);
      EXPECT_EQ(mark, 0);
      EXPECT_EQ(face, 0);
      EXPECT_GT(caption, 0);
      DestroyWindow(top);
      continue;
    }
    ASSERT_GT(help.first, 0);
    EXPECT_LT(help.second, close.first);
    EXPECT_GT(mark, 4);
    EXPECT_GT(face, mark);
    const POINT on{wr.left + (help.first + help.second) / 2, wr.top + y};
    POINT in{40, 30};
    ClientToScreen(top, &in);
    g_helpTop = top;
    g_answer = helpAnswer;
    // a press let go away from the button asks nothing; one let go on it
    // enters help mode, where Escape or a click give help or none
    for (int run = 0; run < 3; ++run) {
      SCOPED_TRACE(run);
      g_helps.clear();
      clear();
      int step = 0;
      COLORREF held = CLR_INVALID;
      SetModalHandler([&](HWND) {
        if (step == 0) {
          held = WindowPixel(top, help.first + 1, y);  // the pushed button's edge
          if (run == 0) MouseMove(on.x - width * 3, on.y), MouseUp(on.x - width * 3, on.y);
          else MouseUp(on.x, on.y);
        } else if (step == 1) {
          if (run == 1) KeyDown(VK_ESCAPE), KeyUp(VK_ESCAPE);
          else MouseDown(in.x, in.y), MouseUp(in.x, in.y);
        }
        ++step;
      });
      MouseDown(on.x, on.y);
      Pump();
      SetModalHandler(nullptr);
      Pump();
      EXPECT_NE(held, GetSysColor(COLOR_BTNHIGHLIGHT)) << "drawn pushed while held";
      const auto commands = messages(top, {WM_SYSCOMMAND});
      EXPECT_EQ(commands.size(), run == 0 ? 0u : 1u);
      if (run != 2) {
        EXPECT_TRUE(g_helps.empty());
      } else {
        ASSERT_EQ(g_helps.size(), 1u);
        EXPECT_EQ(g_helps[0].iContextType, HELPINFO_WINDOW);
        EXPECT_EQ(g_helps[0].iCtrlId, 7);
        EXPECT_EQ(g_helps[0].hItemHandle, (HANDLE)field);
        EXPECT_EQ(g_helps[0].MousePos.x, in.x);
        EXPECT_EQ(g_helps[0].MousePos.y, in.y);
        EXPECT_EQ(messages(field, {WM_HELP}).size(), 1u);
      }
      EXPECT_EQ(GetCapture(), nullptr);
      // the button is drawn raised again
      EXPECT_EQ(WindowPixel(top, help.first + 1, y), GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    g_answer = nullptr;
    DestroyWindow(top);
  }
}

namespace {
HWND g_taker = nullptr;
// A handler that takes the mouse for another window, as a control's own
// tracking would.
LRESULT takeCaptureOnApp(HWND h, UINT m, WPARAM wp, LPARAM lp, bool* handled) {
  if (m == WM_APP && h == g_taker) SetCapture(h);
  return helpAnswer(h, m, wp, lp, handled);
}
}  // namespace

TEST_F(InputTest, HelpButtonAndHelpModeEndOnAReleaseOrACaptureThatWentElsewhere) {
  HWND top = makeTop("帮助", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100, 300, 200);
  SetWindowLong(top, GWL_EXSTYLE, WS_EX_CONTEXTHELP);
  SetWindowPos(top, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  g_taker = makeTop("other", WS_POPUP | WS_VISIBLE, 450, 400, 50, 50);
  Pump();
  RECT wr;
  GetWindowRect(top, &wr);
  POINT client{0, 0};
  ClientToScreen(top, &client);
  const int y = (client.y - wr.top) / 2;
  const auto help = hitSpan(top, y, HTHELP);
  ASSERT_GT(help.first, 0);
  const POINT on{wr.left + (help.first + help.second) / 2, wr.top + y};
  POINT in{40, 30};
  ClientToScreen(top, &in);
  g_helpTop = top;
  g_answer = takeCaptureOnApp;
  static int idles;
  static bool takeCapture, mode;
  static POINT press;
  SetModalHandler([](HWND) {
    const int step = idles++;
    if (step == 0) {
      if (takeCapture) {
        PostMessage(g_taker, WM_APP, 0, 0);  // handled inside the loop
        return;
      }
      // the click (in help mode) or the release (of the button) goes to another handler
      if (mode) MouseDown(press.x, press.y);
      MouseUp(press.x, press.y);
      MSG m;
      while (PeekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
      }
      while (PeekMessage(&m, nullptr, WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK, PM_REMOVE)) {
      }
      PostMessage(g_helpTop, WM_NULL, 0, 0);
      return;
    }
    // a loop that waits on: let it go
    if (step == 1 && GetAsyncKeyState(VK_LBUTTON) < 0) {
      POINT at;
      GetCursorPos(&at);
      MouseUp(at.x, at.y);
    } else {
      KeyDown(VK_ESCAPE), KeyUp(VK_ESCAPE);
    }
  });
  for (const bool inMode : {false, true}) {
    for (const bool capture : {false, true}) {
      SCOPED_TRACE(std::string(inMode ? "help mode, " : "the help button, ") +
                   (capture ? "a capture taken" : "a release taken"));
      clear();
      g_helps.clear();
      idles = 0;
      takeCapture = capture;
      mode = inMode;
      press = inMode ? in : on;
      if (inMode) {
        PostMessage(top, WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
      } else {
        MouseMove(on.x, on.y);
        MouseDown(on.x, on.y);
      }
      Pump();
      EXPECT_EQ(idles, 1) << "the loop waited for what had happened";
      EXPECT_TRUE(g_helps.empty()) << "no help for a click that was not the loop's";
      if (!inMode) {
        EXPECT_TRUE(messages(top, {WM_SYSCOMMAND}).empty()) << "no help mode for a release that was not the loop's";
        EXPECT_EQ(WindowPixel(top, help.first + 1, y), GetSysColor(COLOR_BTNHIGHLIGHT)) << "the button is raised";
      }
      EXPECT_NE(GetCapture(), top);
      if (GetCapture()) ReleaseCapture();
      if (GetAsyncKeyState(VK_LBUTTON) < 0) MouseUp(on.x, on.y);
      MouseMove(10, 10);
      Pump();
    }
  }
  SetModalHandler(nullptr);
  g_answer = nullptr;
}
