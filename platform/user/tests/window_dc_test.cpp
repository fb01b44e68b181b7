// Window DCs kept across changes of their window: a DC taken with GetDC or
// GetWindowDC draws where its window is at each drawing, limited to what of
// the window shows then, as on Windows.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/user_test.h"
#include "platform/winuser.h"
#include "test_util.h"

using platform::test::Pump;
using platform::test::WindowPixel;

namespace {

const COLORREF kPaper = RGB(255, 255, 255);  // the parent's background
const COLORREF kInk = RGB(200, 30, 40);

// A child that paints nothing of its own, so that only the kept DC colours
// its pixels.
const char* quietClass() {
  static const bool done = [] {
    WNDCLASSEXA wc{sizeof(wc)};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "TestQuietChild";
    return RegisterClassEx(&wc) != 0;
  }();
  (void)done;
  return "TestQuietChild";
}

class WindowDCTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // a frameless top-level window at the screen's origin: its image's
    // pixels are its client coordinates
    top_ = testutil::makeTop("dc", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 150);
    ink_ = CreateSolidBrush(kInk);
  }
  void TearDown() override {
    DestroyWindow(top_);
    DeleteObject(ink_);
    Pump();
  }
  HWND child(int x, int y, int cx, int cy, DWORD style = 0) {
    return CreateWindowEx(0, quietClass(), "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, x, y, cx, cy, top_,
                          nullptr, nullptr, nullptr);
  }
  // Fills the DC's whole (0,0)-(cx,cy) with the ink, as a kept DC's owner
  // paints outside WM_PAINT.
  void fill(HDC dc, int cx, int cy) {
    RECT r{0, 0, cx, cy};
    FillRect(dc, &r, ink_);
  }
  COLORREF at(int x, int y) { return WindowPixel(top_, x, y); }
  HWND top_ = nullptr;
  HBRUSH ink_ = nullptr;
};

// A child's client DC and window DC, taken at (20,20) before the child is
// moved, sized or scrolled with its parent: the next drawing lands where
// the child is then, and nowhere else.
TEST_F(WindowDCTest, AKeptDCDrawsWhereItsWindowIsNow) {
  struct Case {
    const char* what;
    bool windowDC;
    std::function<void(HWND top, HWND c)> change;
    RECT now;  // where the child's DC area lies afterwards, in the parent
  };
  // a bordered child: its client area starts one pixel inside its window
  const Case cases[] = {
      {"moved", false, [](HWND, HWND c) { MoveWindow(c, 100, 70, 40, 30, TRUE); }, {101, 71, 139, 99}},
      {"moved (window DC)", true, [](HWND, HWND c) { MoveWindow(c, 100, 70, 40, 30, TRUE); }, {100, 70, 140, 100}},
      {"grown", false, [](HWND, HWND c) { MoveWindow(c, 20, 20, 90, 70, TRUE); }, {21, 21, 109, 89}},
      {"shrunk", true, [](HWND, HWND c) { MoveWindow(c, 20, 20, 12, 10, TRUE); }, {20, 20, 32, 30}},
      {"scrolled with its parent",
       false,
       [](HWND top, HWND) { ScrollWindowEx(top, 50, 60, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN); },
       {71, 81, 109, 109}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND w = child(20, 20, 40, 30, WS_BORDER);
    HDC dc = c.windowDC ? GetWindowDC(w) : GetDC(w);
    ASSERT_NE(dc, nullptr);
    Pump();
    c.change(top_, w);
    Pump();
    fill(dc, 200, 150);
    EXPECT_EQ(at(c.now.left, c.now.top), kInk);
    EXPECT_EQ(at(c.now.right - 1, c.now.bottom - 1), kInk);
    // just outside (the border, for a client DC), and where the child was
    EXPECT_NE(at(c.now.right, c.now.bottom), kInk);
    EXPECT_NE(at(c.now.left - 1, c.now.top - 1), kInk);
    if (c.now.left > 60) {
      EXPECT_EQ(at(30, 30), kPaper);
    }
    ReleaseDC(w, dc);
    DestroyWindow(w);
    // the parent paints its paper over what the child left
    InvalidateRect(top_, nullptr, TRUE);
    Pump();
  }
}

// What the DC's owner set on it stays through the move: the selected
// brush, the viewport origin and the clip, which moves with the window.
TEST_F(WindowDCTest, TheDCsOwnStateMovesWithIt) {
  HWND w = child(10, 10, 60, 40);
  HDC dc = GetDC(w);
  SelectObject(dc, ink_);
  SetViewportOrgEx(dc, 5, 5, nullptr);
  IntersectClipRect(dc, 0, 0, 20, 20);  // device (5,5)-(25,25) of the client
  MoveWindow(w, 110, 80, 60, 40, TRUE);
  Pump();
  PatBlt(dc, -5, -5, 60, 40, PATCOPY);
  EXPECT_EQ(at(110 + 5, 80 + 5), kInk);
  EXPECT_EQ(at(110 + 24, 80 + 24), kInk);
  EXPECT_EQ(at(110 + 25, 80 + 25), kPaper) << "the clip moved with the window";
  EXPECT_EQ(at(110 + 4, 80 + 4), kPaper);
  EXPECT_EQ(at(15, 15), kPaper);
  ReleaseDC(w, dc);
}

// The visible region is the window's as it is at the drawing: a window
// shown after the DC was taken is drawn, a sibling laid over it later and
// the part moved out of the parent are not.
TEST_F(WindowDCTest, AKeptDCClipsToWhatShowsNow) {
  HWND w = child(10, 10, 60, 40);
  ShowWindow(w, SW_HIDE);
  HDC dc = GetDC(w);
  fill(dc, 60, 40);
  EXPECT_EQ(at(20, 20), kPaper) << "hidden";
  ShowWindow(w, SW_SHOW);
  HWND cover = child(40, 10, 60, 40);
  MoveWindow(w, 170, 10, 60, 40, TRUE);
  SetWindowPos(cover, HWND_TOP, 150, 30, 60, 40, 0);  // above it
  Pump();
  fill(dc, 60, 40);
  EXPECT_EQ(at(175, 15), kInk) << "shown";
  EXPECT_EQ(at(199, 29), kInk);
  EXPECT_EQ(at(175, 35), kPaper) << "under the sibling above it";
  EXPECT_EQ(at(20, 20), kPaper) << "where it was";
  ReleaseDC(w, dc);
}

// A top-level window's DC goes on drawing into its image when the image
// is made again for a new size, and draws nothing once the window is gone.
TEST_F(WindowDCTest, ATopLevelWindowsDCFollowsItsImage) {
  HDC dc = GetDC(top_);
  MoveWindow(top_, 0, 0, 320, 240, TRUE);
  Pump();
  fill(dc, 320, 240);
  EXPECT_EQ(at(300, 220), kInk) << "beyond the first size";
  EXPECT_EQ(at(319, 239), kInk);
  HWND gone = testutil::makeTop("gone", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  HDC kept = GetDC(gone);
  DestroyWindow(gone);
  HWND next = testutil::makeTop("next", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  Pump();
  fill(kept, 50, 50);
  EXPECT_EQ(WindowPixel(next, 10, 10), kPaper) << "a gone window's DC draws nowhere";
  ReleaseDC(gone, kept);
  DestroyWindow(next);
  ReleaseDC(top_, dc);
}

}  // namespace
