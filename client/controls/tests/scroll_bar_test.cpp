// The drawn scroll bars: geometry of arrows, track and thumb, the scroll
// codes of presses, the repeat of a held press, the thumb drag and its end,
// two bars on one window and the window's procedure after the last bar.
#include <gtest/gtest.h>

#include <functional>

#include "client/controls/DrawScrollBar.h"
#include "client/controls/WndMsgPass.h"
#include "support.h"

namespace {
using platform::test::MouseDown;
using platform::test::MouseMove;
using platform::test::MouseUp;

// The owner: records the scroll notifications with their arrival time.
class ScrollOwner : public ParentWindow {
 public:
  // One notification: the scroll code from the low word of wParam, the position from the high
  // word, and the arrival time by which the repeat test measures its gaps.
  struct Event {
    int code;
    int position;
    DWORD tick;
  };
  std::vector<Event> events;
  // Runs inside the notification, so a test can act while a drag is still going on.
  std::function<void(int code)> onScroll;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_VSCROLL || message == WM_HSCROLL) {
      // The position has just 16 bits here; the cast to short keeps its sign. The event is stored
      // before onScroll runs, so the callback already finds it in the list.
      events.push_back({LOWORD(wParam), short(HIWORD(wParam)), ::GetTickCount()});
      if (onScroll) onScroll(LOWORD(wParam));
      return 0;
    }
    return ParentWindow::WindowProc(message, wParam, lParam);
  }
};

constexpr int kHostX = 50, kHostY = 20;
constexpr int kBarLeft = 80, kBarWidth = 17, kBarHeight = 234;  // arrows 17, track 200

// SIF_ALL makes SetScrollInfo take range, page and position together. The last reachable position
// is maximum - page + 1, so 0 to 99 with a page of 10 ends at 90.
SCROLLINFO Info(int minimum, int maximum, UINT page, int position) {
  SCROLLINFO info = {sizeof(SCROLLINFO), SIF_ALL};
  info.nMin = minimum;
  info.nMax = maximum;
  info.nPage = page;
  info.nPos = position;
  return info;
}

class ScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A popup without a frame has its client area at its window corner, so Screen can add bar
    // offsets to kHostX and kHostY directly.
    host = ::CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, kHostX, kHostY, 100, 250, owner.m_hWnd, nullptr,
                            nullptr, nullptr);
    // Read before any bar attaches, to compare with after the last bar has gone.
    originalProcedure = ::GetWindowLongPtr(host, GWL_WNDPROC);
    platform::test::Pump();
  }
  void TearDown() override {
    // Handlers set by the tests capture their locals by reference, and those are gone by now, so
    // the handler is dropped before messages are pumped again.
    platform::test::SetModalHandler({});
    ::DestroyWindow(host);
    platform::test::Pump();
  }
  // A failed assertion in here returns from Place but does not stop the calling test.
  void Place(CDrawScrollBar& bar, const SCROLLINFO& info) {
    bar.SetBarType(SB_VERT);
    bar.SetDrawFlags(CDrawScrollBar::kDrawWindow);
    ASSERT_TRUE(bar.AttachWindow(host, owner.m_hWnd));
    const RECT rect = {kBarLeft, 0, kBarLeft + kBarWidth, kBarHeight};
    bar.SetBarRect(&rect);
    bar.SetScrollInfo(&info);
    bar.SetShown(TRUE);
  }
  // Screen point of a bar-local point.
  static POINT Screen(int x, int y) { return POINT{kHostX + kBarLeft + x, kHostY + y}; }

  ScrollOwner owner;
  HWND host = nullptr;
  LONG_PTR originalProcedure = 0;
};
}  // namespace

TEST(ScrollBarGeometry, ArrowsTrackAndThumbFollowTheBarAndItsRange) {
  struct Case {
    int height;
    SCROLLINFO info;
    int arrow, track, thumb, offsetAtPos, pos;
  } cases[] = {
      // Too short for two whole arrows: half the length each, no thumb.
      {30, Info(0, 99, 10, 0), 15, 0, 0, 0, 0},
      // A tenth of the range on a 200-pixel track; the last place is 180.
      {234, Info(0, 99, 10, 90), 17, 200, 20, 180, 90},
      {234, Info(0, 99, 10, 45), 17, 200, 20, 90, 45},
      // An empty range or a page of everything: no division by zero.
      {234, Info(0, -1, 0, 0), 17, 200, 0, 0, 0},
      {234, Info(0, 99, 100, 0), 17, 200, 200, 0, 0},
  };
  for (const Case& c : cases) {
    // No window is attached: the lengths and offsets come from the rectangle and the scroll info
    // alone.
    CColorScrollBar bar;
    bar.SetBarType(SB_VERT);
    const RECT rect = {0, 0, 17, c.height};
    bar.SetBarRect(&rect);
    bar.SetScrollInfo(&c.info);
    EXPECT_EQ(bar.GetArrowLength(), c.arrow) << c.height;
    EXPECT_EQ(bar.GetTrackLength(), c.track) << c.height;
    EXPECT_EQ(bar.GetThumbLength(), c.thumb) << c.height;
    // The thumb can travel 200 - 20 = 180 pixels over 90 positions, 2 pixels each, so position 45
    // sits at offset 90. The next line checks the way back.
    EXPECT_EQ(bar.ThumbOffsetFromPos(c.info.nPos), c.offsetAtPos) << c.height;
    EXPECT_EQ(bar.PosFromThumbOffset(c.offsetAtPos), c.pos) << c.height;
  }
  // Offsets beyond either end come back as the first and last position.
  CColorScrollBar bar;
  bar.SetBarType(SB_VERT);
  const RECT rect = {0, 0, 17, 234};
  bar.SetBarRect(&rect);
  const SCROLLINFO info = Info(0, 99, 10, 0);
  bar.SetScrollInfo(&info);
  EXPECT_EQ(bar.PosFromThumbOffset(-40), 0);
  EXPECT_EQ(bar.PosFromThumbOffset(500), 90);
  EXPECT_EQ(bar.HitTest(POINT{5, 5}), CDrawScrollBar::kFirstArrow);
  // With the thumb at position 0 the parts along y are: first arrow 0 to 16, thumb 17 to 36, page
  // area 37 to 216, second arrow 217 to 233. An x of 40 is beside the 17-pixel bar and hits
  // nothing.
  EXPECT_EQ(bar.HitTest(POINT{5, 20}), CDrawScrollBar::kThumb);
  EXPECT_EQ(bar.HitTest(POINT{5, 100}), CDrawScrollBar::kSecondPage);
  EXPECT_EQ(bar.HitTest(POINT{5, 230}), CDrawScrollBar::kSecondArrow);
  EXPECT_EQ(bar.HitTest(POINT{40, 100}), -1);
}

TEST_F(ScrollBarTest, PressesSendLineAndPageCodesAndTopOrBottomAtTheEnds) {
  CColorScrollBar bar;
  Place(bar, Info(0, 99, 10, 0));
  struct Case {
    int position, y, code;
  } cases[] = {
      {0, 5, SB_TOP},      {40, 5, SB_LINEUP},     {40, 229, SB_LINEDOWN}, {90, 229, SB_BOTTOM},
      {40, 40, SB_PAGEUP}, {40, 200, SB_PAGEDOWN}, {90, 40, SB_PAGEUP},
  };
  // The thumb's place decides what a press on the track means. At position 40 it covers y 97 to
  // 116, so 40 lies above it and 200 below; at 90 it covers 197 to 216. The arrows send SB_TOP and
  // SB_BOTTOM when the bar already stands at that end.
  for (const Case& c : cases) {
    const SCROLLINFO info = Info(0, 99, 10, c.position);
    bar.SetScrollInfo(&info);
    owner.events.clear();
    const POINT at = Screen(8, c.y);
    MouseDown(at.x, at.y);
    platform::test::Pump();
    MouseUp(at.x, at.y);
    platform::test::Pump();
    // One event for press and release together: the release adds none, and the press is too short
    // to repeat.
    ASSERT_EQ(owner.events.size(), 1u) << c.y;
    EXPECT_EQ(owner.events[0].code, c.code) << c.position << " " << c.y;
  }
  // The last case released at y 40, above the thumb, and the cursor is still there, so that part
  // is hot and no longer pressed.
  EXPECT_EQ(bar.GetHotPart(), CDrawScrollBar::kFirstPage);
  EXPECT_EQ(bar.GetHotStateKind(), CDrawScrollBar::kHot);
}

TEST_F(ScrollBarTest, HeldPageRepeatsAfterTheDelayThenAtTheIntervalUntilTheCursorLeaves) {
  CColorScrollBar bar;
  Place(bar, Info(0, 99, 10, 0));
  const POINT at = Screen(8, 200);
  MouseDown(at.x, at.y);
  platform::test::Pump();
  ASSERT_EQ(owner.events.size(), 1u);
  // Keeps a repeat that fails to start from hanging the test.
  const DWORD deadline = ::GetTickCount() + 10000;
  while (owner.events.size() < 5 && ::GetTickCount() < deadline) platform::test::PumpFor(20);
  ASSERT_EQ(owner.events.size(), 5u);
  for (const auto& event : owner.events) EXPECT_EQ(event.code, SB_PAGEDOWN);
  // Just the minimum gaps are checked, since a busy machine can lengthen them. The 10 ms allow for
  // the coarse steps of GetTickCount.
  EXPECT_GE(owner.events[1].tick - owner.events[0].tick, CDrawScrollBar::kRepeatDelayMs - 10);
  for (size_t i = 2; i < owner.events.size(); ++i)
    EXPECT_GE(owner.events[i].tick - owner.events[i - 1].tick, CDrawScrollBar::kRepeatIntervalMs - 10);

  // Out of the page area, the repeat stops until the next press.
  const POINT away = Screen(-30, 200);
  MouseMove(away.x, away.y);
  // The first wait lets a repeat already under way arrive; the second must then add nothing.
  platform::test::PumpFor(300);
  const size_t after = owner.events.size();
  platform::test::PumpFor(300);
  EXPECT_EQ(owner.events.size(), after);
  MouseUp(away.x, away.y);
  platform::test::Pump();
}

TEST_F(ScrollBarTest, ThumbDraggedPastTheEndStopsThereAndTheReleaseReportsOnce) {
  CColorScrollBar bar;
  Place(bar, Info(0, 99, 10, 0));
  int step = 0;
  // The handler supplies the mouse input while the drag started by the press below is running.
  // Steps 0 to 2 move to y 260, 290 and 320, all past the bar's end at 234, and step 3 releases at
  // 350.
  platform::test::SetModalHandler([&](HWND) {
    const POINT at = Screen(8, 260 + 30 * step);
    if (step++ < 3) MouseMove(at.x, at.y);
    else MouseUp(at.x, at.y);
  });
  // The thumb starts at y 17, so it is held 8 pixels from its top.
  const POINT thumb = Screen(8, 25);
  MouseDown(thumb.x, thumb.y);
  platform::test::Pump();
  EXPECT_FALSE(bar.IsDragging());
  std::vector<std::pair<int, int>> seen;
  for (const auto& event : owner.events) seen.emplace_back(event.code, event.position);
  // Three moves give one SB_THUMBTRACK, because each is limited to position 90 and the position
  // changes once.
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{SB_THUMBTRACK, 90}, {SB_THUMBPOSITION, 90}}));
}

TEST_F(ScrollBarTest, AnotherWindowComingToTheFrontEndsTheDrag) {
  CColorScrollBar bar;
  Place(bar, Info(0, 99, 10, 0));
  ParentWindow other;
  ::SetWindowPos(other.m_hWnd, nullptr, 500, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetForegroundWindow(host);
  platform::test::Pump();
  // Changing the foreground window from within the track notification places the change in the
  // middle of the drag.
  owner.onScroll = [&](int code) {
    if (code == SB_THUMBTRACK) {
      ::SetForegroundWindow(other.m_hWnd);
      ::PostMessage(owner.m_hWnd, WM_NULL, 0, 0);
    }
  };
  // This handler moves the mouse and does not release it, so the drag has to end through the
  // change of foreground window.
  platform::test::SetModalHandler([&](HWND) {
    const POINT at = Screen(8, 120);
    MouseMove(at.x, at.y);
  });
  const POINT thumb = Screen(8, 25);
  MouseDown(thumb.x, thumb.y);
  platform::test::Pump();
  platform::test::SetModalHandler({});
  EXPECT_FALSE(bar.IsDragging());
  ASSERT_FALSE(owner.events.empty());
  EXPECT_EQ(owner.events.back().code, SB_THUMBPOSITION);
  // The thumb's offset is the cursor's 120 less the 17 of the arrow and the 8 between the thumb's
  // top and the point where it was held, which is 95.
  EXPECT_EQ(owner.events.back().position, bar.PosFromThumbOffset(120 - 17 - 8));
  // The button is still down after the drag was cut short, so it is released here.
  MouseUp(thumb.x, thumb.y);
  platform::test::Pump();
}

TEST_F(ScrollBarTest, TwoBarsHookTheWindowOnceBothPaintAndTheLastGivesTheProcedureBack) {
  {
    CColorScrollBar vertical, horizontal;
    Place(vertical, Info(0, 99, 10, 0));
    const LONG_PTR hooked = ::GetWindowLongPtr(host, GWL_WNDPROC);
    EXPECT_NE(hooked, originalProcedure);
    horizontal.SetBarType(SB_HORZ);
    horizontal.SetDrawFlags(CDrawScrollBar::kDrawWindow);
    ASSERT_TRUE(horizontal.AttachWindow(host, owner.m_hWnd));
    // The second bar uses the hook already in place, so the window's procedure does not change
    // again.
    EXPECT_EQ(::GetWindowLongPtr(host, GWL_WNDPROC), hooked);
    // The horizontal bar fills the strip below the vertical one and ends at x 80, where that one
    // begins.
    const RECT rect = {0, 234, 80, 250};
    horizontal.SetBarRect(&rect);
    const SCROLLINFO info = Info(0, 99, 50, 0);
    horizontal.SetScrollInfo(&info);
    horizontal.SetShown(TRUE);
    // A different colour for each bar lets a pixel tell whose thumb was painted.
    horizontal.SetSecondBrushColor(RGB(0, 128, 0));
    vertical.SetSecondBrushColor(RGB(0, 0, 200));

    ::SendMessage(host, WM_NCPAINT, 1, 0);
    EXPECT_EQ(PixelAt(host, kBarLeft + 8, 25), RGB(0, 0, 200));       // vertical thumb
    EXPECT_EQ(PixelAt(host, kBarLeft, 25), CColorScrollBar::kFrame);  // the bar's frame
    EXPECT_EQ(PixelAt(host, kBarLeft + 8, 100), CColorScrollBar::kBackground);
    // A page of 50 in a range of 100 makes the thumb half the track; from position 0 it starts
    // right after the first arrow and covers x 30.
    EXPECT_EQ(PixelAt(host, 30, 242), RGB(0, 128, 0));  // horizontal thumb
    WndProcData record;
    // Both bars share one record for the window, and the result of 2 matches the two attached.
    EXPECT_EQ(CWndProcDataMgr::Instance().GetProcData(host, record), 2);
  }
  EXPECT_FALSE(CWndProcDataMgr::Instance().Contains(host));
  EXPECT_EQ(::GetWindowLongPtr(host, GWL_WNDPROC), originalProcedure);
}
