// Windows: creation, showing, sizing and destruction in the order a
// message-driven program relies on; the tree, rectangles, longs, properties.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/idtable.h"
#include "platform/winuser.h"
#include "test_util.h"

using namespace testutil;
using platform::test::Pump;

namespace {

// Fixture for the tests that make windows: each starts with an empty message log, and windows a
// test leaves behind are destroyed afterwards, so that no test sees another's windows or messages.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recorderClass();
    clear();
  }
  void TearDown() override {
    // A handle in this list may be gone by its turn, for instance a pop-up destroyed along with
    // its owner; DestroyWindow then returns FALSE and the loop goes on.
    for (HWND h : platform::test::TopLevelWindows()) DestroyWindow(h);
    Pump();
    // Reset last, so an answer function that a test installed stays in place for the messages of
    // this cleanup and does not reach the next test.
    g_answer = nullptr;
  }
};

// The rows run in order on the same two windows, and each relies on the state the rows before it
// left, so they can't be reordered or run alone. The log is emptied before each row, and just the
// messages of the window that the row returns are compared; what its parent or child received is
// left out.
TEST_F(WindowTest, MessageOrderOfCreationShowingSizingAndDestruction) {
  struct Case {
    const char* what;
    std::function<HWND()> act;  // returns the window whose messages count
    const char* expected;
  };
  HWND top = nullptr, child = nullptr;
  std::vector<Case> cases = {
      {"create hidden top-level", [&] { return top = makeTop("order"); },
       "GETMINMAXINFO NCCREATE NCCALCSIZE CREATE SIZE MOVE"},
      {"show top-level",
       [&] {
         ShowWindow(top, SW_SHOW);
         return top;
       },
       "SHOWWINDOW WINDOWPOSCHANGING ACTIVATEAPP NCACTIVATE ACTIVATE SETFOCUS WINDOWPOSCHANGED"},
      {"create visible child",
       [&] {
         return child = CreateWindowEx(0, recorderClass(), "c", WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, (HMENU)7,
                                       nullptr, nullptr);
       },
       "NCCREATE NCCALCSIZE CREATE SIZE MOVE SHOWWINDOW WINDOWPOSCHANGING WINDOWPOSCHANGED"},
      {"resize top-level",
       [&] {
         // Position and size both change here, so MOVE and SIZE both arrive. The size query and
         // NCCALCSIZE belong to the change of size: the next row, a move alone, has neither.
         MoveWindow(top, 20, 30, 300, 200, TRUE);
         return top;
       },
       "WINDOWPOSCHANGING GETMINMAXINFO NCCALCSIZE WINDOWPOSCHANGED MOVE SIZE"},
      {"move only",
       [&] {
         SetWindowPos(top, nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
         return top;
       },
       "WINDOWPOSCHANGING WINDOWPOSCHANGED MOVE"},
      {"no change",
       [&] {
         // The same rectangle the window already has: 40,50 from the move and 300x200 from the
         // resize before it. The WINDOWPOS pair is still sent, but no MOVE or SIZE follows.
         SetWindowPos(top, nullptr, 40, 50, 300, 200, SWP_NOZORDER);
         return top;
       },
       "WINDOWPOSCHANGING WINDOWPOSCHANGED"},
      {"hide child",
       [&] {
         ShowWindow(child, SW_HIDE);
         return child;
       },
       "SHOWWINDOW WINDOWPOSCHANGING WINDOWPOSCHANGED"},
      {"hide hidden child again",
       [&] {
         // Unlike a SetWindowPos that changes nothing, hiding a window that is already hidden
         // sends no message at all.
         ShowWindow(child, SW_HIDE);
         return child;
       },
       ""},
      {"destroy top-level",
       [&] {
         DestroyWindow(top);
         // The window is dead by now; its handle value serves as the key to its messages in the
         // log.
         return top;
       },
       "WINDOWPOSCHANGING WINDOWPOSCHANGED NCACTIVATE ACTIVATE ACTIVATEAPP KILLFOCUS DESTROY NCDESTROY"},
  };
  for (auto& c : cases) {
    clear();
    HWND h = c.act();
    // Stops at the first window that could not be made, since later rows would act on a null
    // handle.
    ASSERT_NE(h, nullptr) << c.what;
    EXPECT_EQ(names(messages(h)), c.expected) << c.what;
  }
}

// Lookups of a window are kept per thread; a window destroyed on one thread
// is gone for every thread that looked it up before.
TEST_F(WindowTest, AWindowLookedUpOnTwoThreadsIsGoneForBothOnceDestroyed) {
  HWND top = makeTop("seen twice");
  SetWindowLongPtr(top, GWLP_USERDATA, 42);
  // The stages order the two threads: at 1 the other thread has looked the window up, at 2 this
  // thread has destroyed it and the other looks again.
  std::atomic<int> stage{0};
  // Both start at the failing value, so a lookup that did not run can't pass for a good result.
  std::atomic<bool> sawBefore{false}, sawAfter{true};
  std::thread other([&] {
    sawBefore = IsWindow(top) && GetWindowLongPtr(top, GWLP_USERDATA) == 42;
    stage = 1;
    while (stage.load() != 2) std::this_thread::yield();
    // Finding the window by either call counts as a failure; the user data was 42, so a zero here
    // means that the window itself is no longer found.
    sawAfter = IsWindow(top) || GetWindowLongPtr(top, GWLP_USERDATA) != 0;
  });
  while (stage.load() != 1) std::this_thread::yield();
  EXPECT_TRUE(IsWindow(top));
  DestroyWindow(top);
  EXPECT_FALSE(IsWindow(top));
  EXPECT_EQ(GetWindowLongPtr(top, GWLP_USERDATA), 0);
  stage = 2;
  other.join();
  EXPECT_TRUE(sawBefore.load());
  EXPECT_FALSE(sawAfter.load());
}

// The user data is read without the global lock (subclass procedures ask for
// it on every message): values another thread sets arrive whole.
TEST_F(WindowTest, UserDataSetOnAnotherThreadArrivesWhole) {
  HWND top = makeTop("user data");
  // Only the two addresses matter. They differ from each other and from zero, so a value mixed
  // from two writes would match none of the three that are allowed.
  static int objects[2];
  std::atomic<bool> done{false};
  std::thread other([&] {
    for (int i = 0; i < 2000; ++i) SetWindowLongPtr(top, GWLP_USERDATA, (LONG_PTR)&objects[i % 2]);
    done = true;
  });
  bool whole = true;
  while (!done.load()) {
    const LONG_PTR v = GetWindowLongPtr(top, GWLP_USERDATA);
    // Zero is allowed because the reader may get here before the first write.
    whole = whole && (v == 0 || v == (LONG_PTR)&objects[0] || v == (LONG_PTR)&objects[1]);
  }
  other.join();
  EXPECT_TRUE(whole);
  // The last write has i = 1999, which is odd, so objects[1] must be what remains.
  EXPECT_EQ(GetWindowLongPtr(top, GWLP_USERDATA), (LONG_PTR)&objects[1]);
  DestroyWindow(top);
  EXPECT_EQ(GetWindowLongPtr(top, GWLP_USERDATA), 0);
}

// An object that outlives a thread's own lookups (made before them, so gone
// after them) can still destroy its window at the thread's end.
TEST_F(WindowTest, AWindowDestroyedAtTheEndOfItsThreadAfterTheThreadsLookups) {
  struct Late {
    HWND h = nullptr;
    ~Late() {
      if (h) DestroyWindow(h);
    }
  };
  std::atomic<bool> destroyed{false};
  HWND made = nullptr;
  std::thread worker([&] {
    // Must be declared before the thread's first window call: thread-local objects are destroyed
    // in reverse order of their construction, so this one's destructor runs after those of objects
    // made later on the thread.
    thread_local Late late;
    late.h = CreateWindowEx(0, recorderClass(), "late", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    made = late.h;
    EXPECT_TRUE(IsWindow(late.h));
  });
  worker.join();
  // Reading the handle here is sound because join orders it after the worker's write and after the
  // worker's thread-local destructors.
  destroyed = !IsWindow(made);
  EXPECT_TRUE(destroyed.load());
}

// A window's 32-bit id (as a record or a packet carries it) resolves to the
// window while it lives and to nothing once it is gone, destroyed or taken
// with its thread.
TEST_F(WindowTest, AWindowsIdResolvesToNothingOnceTheWindowIsGone) {
  HWND top = makeTop("with an id");
  const uint32_t id = platform::IdOf(top);
  EXPECT_EQ(top, platform::Resolve(id));
  DestroyWindow(top);
  EXPECT_EQ(nullptr, platform::Resolve(id));
  uint32_t workersId = 0;
  // The id is taken inside the worker, while its window still lives; the window is left
  // undestroyed when the thread ends.
  std::thread worker([&] { workersId = platform::IdOf(makeTop("the worker's")); });
  worker.join();
  // The variable started at 0, so this shows that the worker did get an id before the next check
  // asks for it to resolve to nothing.
  EXPECT_NE(0u, workersId);
  EXPECT_EQ(nullptr, platform::Resolve(workersId));
}

// A thread that ends without destroying its windows takes them with it, and
// the hooks it set for itself: nothing of them is left in the tables, and
// their class can go.
TEST_F(WindowTest, AThreadThatEndsTakesItsWindowsAndHooksWithIt) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "ThreadEndLeftovers";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND top = nullptr, child = nullptr;
  HHOOK hook = nullptr;
  std::thread worker([&] {
    top = CreateWindowEx(0, "ThreadEndLeftovers", "left behind", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr,
                         nullptr, nullptr);
    child = CreateWindowEx(0, "ThreadEndLeftovers", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, (HMENU)1, nullptr,
                           nullptr);
    // The timer is left running on purpose: the thread ends with a window, a child, a timer and a
    // hook all still in place.
    SetTimer(top, 1, 10, nullptr);
    hook = SetWindowsHookEx(
        WH_GETMESSAGE, [](int code, WPARAM wp, LPARAM lp) { return CallNextHookEx(nullptr, code, wp, lp); }, nullptr,
        GetCurrentThreadId());
  });
  worker.join();
  // Checked after the join on this thread, because an ASSERT inside the worker's lambda would
  // return from the lambda alone and let the test go on.
  ASSERT_TRUE(top && child && hook);
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(nullptr, FindWindow("ThreadEndLeftovers", nullptr));
  EXPECT_FALSE(PostMessage(top, WM_USER, 0, 0));
  EXPECT_FALSE(UnhookWindowsHookEx(hook));
  // A class can't be unregistered while a window of it exists, so success also shows that both
  // windows have left the class's count.
  EXPECT_TRUE(UnregisterClass("ThreadEndLeftovers", nullptr)) << GetLastError();
}

// The tree is a chain: b is a child of a, and a of top. WM_DESTROY must reach a parent before its
// children and WM_NCDESTROY the children first, so a handler of WM_DESTROY can still use its child
// windows.
TEST_F(WindowTest, DestructionGoesDownForDestroyAndUpForNcDestroy) {
  HWND top = makeTop("tree");
  HWND a = CreateWindowEx(0, recorderClass(), "a", WS_CHILD, 0, 0, 10, 10, top, (HMENU)1, nullptr, nullptr);
  HWND b = CreateWindowEx(0, recorderClass(), "b", WS_CHILD, 0, 0, 10, 10, a, (HMENU)2, nullptr, nullptr);
  clear();
  DestroyWindow(top);
  std::vector<std::pair<HWND, UINT>> seen;
  for (auto& r : log())
    if (r.msg == WM_DESTROY || r.msg == WM_NCDESTROY) seen.push_back({r.hwnd, r.msg});
  std::vector<std::pair<HWND, UINT>> want = {{top, WM_DESTROY}, {a, WM_DESTROY},   {b, WM_DESTROY},
                                             {b, WM_NCDESTROY}, {a, WM_NCDESTROY}, {top, WM_NCDESTROY}};
  EXPECT_EQ(seen, want);
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(b));
  EXPECT_EQ(GetLastError(), GetLastError());
  // Cleared so that the error read below can come only from the failed second destruction.
  SetLastError(0);
  EXPECT_FALSE(DestroyWindow(top));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, FailedCreationLeavesNoWindow) {
  // Static, so the lambda can read it without a capture.
  static int mode;
  g_answer = [](HWND, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
    // The comma expression marks the message as handled and then returns the refusal: FALSE for
    // WM_NCCREATE, and -1 for WM_CREATE on the next line.
    if (mode == 1 && m == WM_NCCREATE) return *handled = true, FALSE;
    if (mode == 2 && m == WM_CREATE) return *handled = true, -1;
    return 0;
  };
  for (int m : {1, 2}) {
    mode = m;
    clear();
    HWND h = makeTop("fail");
    EXPECT_EQ(h, nullptr) << "mode " << m;
    auto v = messages();
    // Whichever of the two steps refuses, the window procedure still gets WM_NCDESTROY as its last
    // message, so state set up early in creation can be freed there.
    EXPECT_EQ(v.back(), (UINT)WM_NCDESTROY) << names(v);
    for (auto& r : log()) EXPECT_FALSE(IsWindow(r.hwnd));
  }
  // With mode 0 the answer function handles nothing, so the failures below come from the
  // arguments: an unknown class, then a child style without a parent.
  mode = 0;
  SetLastError(0);
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);
  EXPECT_EQ(CreateWindowEx(0, recorderClass(), "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_TLW_WITH_WSCHILD);
}

TEST_F(WindowTest, AWindowsMenuIsDestroyedWithIt) {
  HMENU menu = CreateMenu();
  AppendMenu(menu, MF_STRING, 100, "&File");
  HWND top =
      CreateWindowEx(0, recorderClass(), "menu", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, menu, nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  // A child's "menu" argument is its id, never a menu to destroy.
  HMENU other = CreateMenu();
  HWND child = CreateWindowEx(0, recorderClass(), "", WS_CHILD, 0, 0, 10, 10, top, reinterpret_cast<HMENU>(other),
                              nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(DestroyWindow(top));
  EXPECT_FALSE(IsMenu(menu));
  EXPECT_TRUE(IsMenu(other));
  // Destroying the windows left this menu alone, so the test has to free it.
  DestroyMenu(other);
}

// Each window is made 200x150 and the difference to its client area is compared with the frame's
// parts. With WS_BORDER, one pixel on each side leaves 198x148, hence 2 and 2. Caption, frame,
// edge and scroll bar sizes are taken from the system metrics, so the table holds if those change.
TEST_F(WindowTest, ClientAreaFollowsTheFrameStyles) {
  struct Case {
    DWORD style, ex;
    int dx, dy;  // window minus client size
  };
  int cap = GetSystemMetrics(SM_CYCAPTION), fr = GetSystemMetrics(SM_CXFRAME), dlg = GetSystemMetrics(SM_CXDLGFRAME);
  int edge = GetSystemMetrics(SM_CXEDGE), vs = GetSystemMetrics(SM_CXVSCROLL);
  Case cases[] = {
      {WS_POPUP, 0, 0, 0},
      {WS_POPUP | WS_BORDER, 0, 2, 2},
      {WS_POPUP | WS_CAPTION, 0, 2 * dlg, 2 * dlg + cap},
      {WS_OVERLAPPEDWINDOW, 0, 2 * fr, 2 * fr + cap},
      {WS_POPUP, WS_EX_CLIENTEDGE, 2 * edge, 2 * edge},
      {WS_POPUP | WS_VSCROLL, 0, vs, 0},
  };
  for (auto& c : cases) {
    HWND h = CreateWindowEx(c.ex, recorderClass(), "", c.style, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
    RECT w, cl;
    GetWindowRect(h, &w);
    GetClientRect(h, &cl);
    // A client rectangle starts at 0,0, so its right and bottom are its width and height.
    EXPECT_EQ((w.right - w.left) - cl.right, c.dx) << std::hex << c.style;
    EXPECT_EQ((w.bottom - w.top) - cl.bottom, c.dy) << std::hex << c.style;
    RECT adj = cl;
    // The way back: the client size grown by the frame must give the window's width again.
    // AdjustWindowRectEx takes no account of scroll bars, so the row with one is left out of the
    // comparison.
    AdjustWindowRectEx(&adj, c.style & ~WS_VSCROLL, FALSE, c.ex);
    if (!(c.style & WS_VSCROLL)) {
      EXPECT_EQ(adj.right - adj.left, w.right - w.left);
    }
    DestroyWindow(h);
  }
}

TEST_F(WindowTest, CoordinatesMapThroughTheTree) {
  HWND top = makeTop("map", WS_POPUP, 100, 50, 300, 200);
  HWND c =
      CreateWindowEx(0, recorderClass(), "", WS_CHILD | WS_BORDER, 10, 20, 100, 80, top, (HMENU)3, nullptr, nullptr);
  POINT p{0, 0};
  // The child's client origin is the parent's place, plus the child's, plus its one-pixel border:
  // 100 + 10 + 1 = 111 and 50 + 20 + 1 = 71. The parent is a frameless pop-up and adds nothing.
  ClientToScreen(c, &p);
  EXPECT_EQ(p.x, 111);
  EXPECT_EQ(p.y, 71);
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 11);
  EXPECT_EQ(p.y, 21);
  RECT r;
  // The window rectangle includes the border, so it starts one pixel before the client origin, at
  // 110,70.
  GetWindowRect(c, &r);
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.top, 70);
  EXPECT_EQ(GetParent(c), top);
  EXPECT_EQ(GetDlgCtrlID(c), 3);
  EXPECT_TRUE(IsChild(top, c));
  // reparenting keeps the screen position
  HWND other = makeTop("other", WS_POPUP, 0, 0, 400, 400);
  SetParent(c, other);
  GetWindowRect(c, &r);
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(GetParent(c), other);
  EXPECT_FALSE(IsChild(top, c));
  EXPECT_EQ(SetParent(other, c), nullptr);  // a window cannot go below its own child
}

TEST_F(WindowTest, ZOrderEnumerationAndSearch) {
  HWND top = makeTop("z", WS_POPUP);
  HWND a = CreateWindowEx(0, recorderClass(), "a", WS_CHILD, 0, 0, 1, 1, top, (HMENU)1, nullptr, nullptr);
  // The class name is given in another case on purpose: class names are matched without regard to
  // case, while GetClassName below gives the registered spelling.
  HWND b = CreateWindowEx(0, "TESTRECORDER", "b", WS_CHILD, 0, 0, 1, 1, top, (HMENU)2, nullptr, nullptr);
  HWND c = CreateWindowEx(0, recorderClass(), "c", WS_CHILD, 0, 0, 1, 1, b, (HMENU)3, nullptr, nullptr);
  // children keep creation order (dialog tab order relies on it)
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(top, GW_CHILD), b);
  std::vector<HWND> seen;
  // The walk goes down into each child before its next sibling: b, now first, then b's own child
  // c, then a.
  EnumChildWindows(
      top,
      [](HWND h, LPARAM lp) {
        ((std::vector<HWND>*)lp)->push_back(h);
        // TRUE continues the enumeration; FALSE would end it after this window.
        return TRUE;
      },
      (LPARAM)&seen);
  EXPECT_EQ(seen, (std::vector<HWND>{b, c, a}));
  EXPECT_EQ(FindWindowEx(top, nullptr, nullptr, "a"), a);
  EXPECT_EQ(FindWindow("testrecorder", "z"), top);
  char cls[32];
  EXPECT_EQ(GetClassName(c, cls, sizeof cls), 12);
  EXPECT_STREQ(cls, "TestRecorder");
  // The size counts the terminating null, so 5 leaves room for four characters and the name is cut
  // rather than refused.
  EXPECT_EQ(GetClassName(c, cls, 5), 4);
  EXPECT_STREQ(cls, "Test");
}

static WNDPROC g_old;
static int g_subCalls;
// Replaces the text of WM_SETTEXT and passes every message on to the procedure it was put in front
// of. It must go through CallWindowProc with g_old, so g_old has to hold the earlier procedure
// before a message arrives.
static LRESULT CALLBACK subProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_SETTEXT) {
    ++g_subCalls;
    return CallWindowProc(g_old, h, m, wp, (LPARAM) "sub");
  }
  return CallWindowProc(g_old, h, m, wp, lp);
}

TEST_F(WindowTest, LongsSubclassingAndProperties) {
  HWND h = makeTop("longs");
  g_subCalls = 0;
  g_old = (WNDPROC)SetWindowLongPtr(h, GWLP_WNDPROC, (LONG_PTR)subProc);
  EXPECT_NE(g_old, nullptr);
  // Sends WM_SETTEXT through subProc once, so the window stores "sub" instead of "orig"; after the
  // old procedure is put back, the same call stores "orig".
  SetWindowText(h, "orig");
  char buf[16];
  GetWindowText(h, buf, sizeof buf);
  EXPECT_STREQ(buf, "sub");
  EXPECT_EQ(g_subCalls, 1);
  SetWindowLongPtr(h, GWLP_WNDPROC, (LONG_PTR)g_old);
  SetWindowText(h, "orig");
  GetWindowText(h, buf, sizeof buf);
  EXPECT_STREQ(buf, "orig");
  int x = 5;
  SetWindowLongPtr(h, GWLP_USERDATA, (LONG_PTR)&x);
  EXPECT_EQ((int*)GetWindowLongPtr(h, GWLP_USERDATA), &x);
  clear();
  // The return value is the style before the change, so the new bit must be missing from it.
  LONG old = SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) | WS_VSCROLL);
  EXPECT_FALSE(old & WS_VSCROLL);
  EXPECT_EQ(names(messages(h)), "STYLECHANGING STYLECHANGED");
  // Zero is also a valid stored value, so the last error is what tells a bad index from an empty
  // long; it is cleared first for that reason.
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtr(h, 64), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_INDEX);
  // properties: case-insensitive names, integer atoms
  EXPECT_TRUE(SetProp(h, "Owner", (HANDLE)0x1234));
  EXPECT_TRUE(SetProp(h, MAKEINTRESOURCE(77), (HANDLE)0x77));
  EXPECT_EQ(GetProp(h, "OWNER"), (HANDLE)0x1234);
  EXPECT_EQ(GetProp(h, MAKEINTRESOURCE(77)), (HANDLE)0x77);
  EXPECT_EQ(RemoveProp(h, "owner"), (HANDLE)0x1234);
  EXPECT_EQ(GetProp(h, "Owner"), nullptr);
}

// The size counts the terminating null and a character takes two bytes. A size of 8 leaves 7
// bytes, which hold three characters (6 bytes), and the odd byte is dropped rather than filled
// with half a character. Sizes 6 and 5 leave 5 and 4 bytes, two characters each; 2 and 1 leave no
// room for one.
TEST_F(WindowTest, GetTextKeepsDoubleByteCharactersWhole) {
  HWND h = makeTop("黄金白银");  // 8 bytes of GBK
  char buf[8];
  struct Case {
    int cch;
    const char* want;
  } cases[] = {{8, "黄金白"}, {6, "黄金"}, {5, "黄金"}, {2, "\0"}, {1, "\0"}};
  for (auto& c : cases) {
    // Filled with a visible byte, so that a missing terminator would show as extra text.
    memset(buf, 'x', sizeof buf);
    int n = GetWindowText(h, buf, c.cch);
    EXPECT_STREQ(buf, c.want) << c.cch;
    EXPECT_EQ(n, (int)strlen(c.want));
  }
  // The length is in bytes, not characters: four characters of two bytes.
  EXPECT_EQ(GetWindowTextLength(h), 8);
}

}  // namespace

// The screen DC is a colour device: bitmaps made compatible with it hold
// colours, as controls and image lists expect of their off-screen bitmaps.
TEST(ScreenDC, CompatibleBitmapsAreColourBitmaps) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 8, 8);
  ASSERT_NE(bmp, nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObject(bmp, sizeof bm, &bm), (int)sizeof bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, bmp);
  HBRUSH red = CreateSolidBrush(RGB(200, 10, 20));
  RECT r{0, 0, 8, 8};
  FillRect(mem, &r, red);
  // Reading the exact colour back shows that it was stored whole, not reduced to black or white as
  // in a monochrome bitmap.
  EXPECT_EQ(GetPixel(mem, 3, 3), RGB(200, 10, 20));
  // The bitmap is taken out of the memory DC first, because GDI objects should not be deleted
  // while selected into one.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(red);
  DeleteObject(bmp);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 0);  // released once
}

TEST(SystemParameters, NonClientMetricsNameTheInterfaceFont) {
  NONCLIENTMETRICS metrics{};
  EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));  // no size given
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  EXPECT_STREQ(metrics.lfMenuFont.lfFaceName, "宋体");
  // A negative height asks for a character height of 12 pixels, without the internal leading that
  // a positive cell height would include.
  EXPECT_EQ(metrics.lfMenuFont.lfHeight, -12);
  EXPECT_EQ(metrics.lfMenuFont.lfCharSet, GB2312_CHARSET);
  EXPECT_GT(metrics.iMenuHeight, 0);
}

// A thread that ends takes its windows' children of other threads with
// them: each is destroyed by its own thread, with its messages, and waits
// for that hidden, with no parent that is gone; a window of another thread
// they owned is owned by none.
TEST_F(WindowTest, ChildrenOfAThreadThatEndsGoWithItsWindowsOnTheirOwnThread) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "EndingParent";
  RegisterClass(&wc);
  HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HWND top = nullptr;
  DWORD tid = 0;
  std::thread t([&] {
    tid = GetCurrentThreadId();
    top = CreateWindowEx(0, "EndingParent", "ending", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150, nullptr,
                         nullptr, nullptr, nullptr);
    MSG m;
    // Looking for a message makes sure the thread has its message queue before the event is set;
    // PostThreadMessage fails for a thread that has none.
    PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
    SetEvent(ready);
    while (GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
  });
  ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
  HWND child =
      CreateWindowEx(0, recorderClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, (HMENU)5, nullptr, nullptr);
  HWND inner =
      CreateWindowEx(0, recorderClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, child, (HMENU)6, nullptr, nullptr);
  // For a pop-up the parent argument names its owner, so this window is owned by top and is not
  // its child.
  HWND owned = CreateWindowEx(0, recorderClass(), "", WS_POPUP, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
  ASSERT_EQ(GetParent(child), top);
  ASSERT_EQ(GetWindow(owned, GW_OWNER), top);
  ASSERT_TRUE(IsWindowVisible(inner));
  clear();
  // Ends the other thread's message loop; the thread then finishes without having destroyed its
  // window.
  PostThreadMessage(tid, WM_QUIT, 0, 0);
  t.join();
  EXPECT_FALSE(IsWindow(top));
  // This thread has not handled messages since the other one ended, so its child is still alive
  // here, but hidden and under a different, living parent.
  ASSERT_TRUE(IsWindow(child)) << "destroyed by its own thread";
  EXPECT_TRUE(IsWindow(GetAncestor(child, GA_PARENT)));
  EXPECT_NE(GetAncestor(child, GA_PARENT), top);
  EXPECT_FALSE(IsWindowVisible(inner));
  EXPECT_EQ(GetWindow(owned, GW_OWNER), nullptr);
  EXPECT_TRUE(messages(child).empty());
  // Here the waiting destruction is carried out on the thread that owns the two windows, which is
  // why no message was logged for the child before this point.
  Pump();
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(inner));
  EXPECT_EQ(names(messages(child, {WM_DESTROY, WM_NCDESTROY})), "DESTROY NCDESTROY");
  EXPECT_EQ(names(messages(inner, {WM_DESTROY, WM_NCDESTROY})), "DESTROY NCDESTROY");
  EXPECT_TRUE(IsWindow(owned));
  // The owned window outlives its former owner, so the test destroys it itself.
  DestroyWindow(owned);
  CloseHandle(ready);
}
