// The bitmap scroll bar: its geometry (with empty ranges and channels), the
// clamping of positions, the codes it sends, auto-repeat and thumb drags.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "quotation/controls/dialogs/ScrollBarEx.h"
#include "support.h"

namespace {
// Tests the bitmap scroll bar from its arithmetic up to its messages. ScrollGeometry is filled in
// by hand and asked for thumb, offset, hit and drag positions without a window. The Bar fixture
// then subclasses a real scroll bar below an Owner that records the scroll codes. The owner does
// not set a new position in answer to a code, so in these tests the position is changed through
// Set or by dragging.
ScrollGeometry Horizontal(int width, int nMin, int nMax, UINT page, int pos) {
  ScrollGeometry g;
  g.client = CRect(0, 0, width, 15);
  g.nMin = nMin;
  g.nMax = nMax;
  g.page = page;
  g.pos = pos;
  return g;
}

TEST(ScrollGeometry, ThumbAndOffsetFollowRangePageAndPosition) {
  // 230 wide: a channel of 200 between the two 15-pixel arrows.
  struct Case {
    int nMin, nMax;
    UINT page;
    int pos;
    // With 0..99 and page 10 the thumb is 200 * 10 / 100 = 20 long, which leaves 180 pixels of
    // travel. The highest position is 99 - 10 + 1 = 90, so position 45 sits half way, at 90.
    int thumb, offset;
  } cases[] = {
      {0, 99, 10, 0, 20, 0},     // the thumb is 10 % of the channel
      {0, 99, 10, 90, 20, 180},  // at the maximum position it touches the end
      {0, 99, 10, 45, 20, 90},   //
      {0, 99, 100, 0, 200, 0},   // the page covers the range: the thumb fills the channel
      {0, -1, 10, 0, 200, 0},    // an empty range: no division by zero
      {5, 4, 0, 5, 200, 0},      //
      {10, 109, 10, 100, 20, 180},
  };
  for (const Case& c : cases) {
    ScrollGeometry g = Horizontal(230, c.nMin, c.nMax, c.page, c.pos);
    EXPECT_EQ(g.ThumbLength(), c.thumb) << c.nMin << ".." << c.nMax << " page " << c.page;
    EXPECT_EQ(g.ThumbOffset(), c.offset) << c.nMin << ".." << c.nMax << " pos " << c.pos;
  }
  ScrollGeometry g = Horizontal(230, 0, 99, 10, 45);
  // The offset counts from the channel's start, so the thumb begins at 15 + 90 = 105 and ends 20
  // further on.
  EXPECT_EQ(g.PartRect(ScrollPart::Thumb), CRect(105, 0, 125, 15));
  EXPECT_EQ(g.HitTest(CPoint(3, 3)), ScrollPart::FirstArrow);
  EXPECT_EQ(g.HitTest(CPoint(226, 3)), ScrollPart::SecondArrow);
  EXPECT_EQ(g.HitTest(CPoint(50, 3)), ScrollPart::Before);
  EXPECT_EQ(g.HitTest(CPoint(150, 3)), ScrollPart::After);
  EXPECT_EQ(g.HitTest(CPoint(110, 3)), ScrollPart::Thumb);
}

TEST(ScrollGeometry, DragPositionsAreLimitedAndAnEmptyTravelGivesTheMinimum) {
  ScrollGeometry g = Horizontal(230, 0, 99, 10, 0);
  EXPECT_EQ(g.PositionAt(0, false), 0);
  // This is the reverse of the offset calculation: 90 of 180 pixels of travel is half of the
  // highest position 90, so 45.
  EXPECT_EQ(g.PositionAt(90, false), 45);
  EXPECT_EQ(g.PositionAt(500, false), 90) << "beyond the end: the maximum position";
  EXPECT_EQ(g.PositionAt(-40, false), 0);
  // Ten values and a page of 10 make the thumb as long as the channel. The travel is 0 and cannot
  // be divided by, so the minimum is returned.
  ScrollGeometry full = Horizontal(230, 0, 9, 10, 0);  // the thumb fills the channel
  EXPECT_EQ(full.PositionAt(50, false), 0);
  // The two arrows need 30 pixels and only 20 are there. The channel must count as empty, not as
  // 10 pixels less than nothing.
  ScrollGeometry tiny = Horizontal(20, 0, 99, 10, 0);  // no channel at all
  EXPECT_EQ(tiny.ThumbLength(), 0);
  EXPECT_EQ(tiny.PositionAt(7, true), 0);
}

class Owner : public CWnd {
 public:
  std::vector<WPARAM> codes;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_HSCROLL || message == WM_VSCROLL) codes.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

struct Bar {
  Owner owner;
  CScrollBarEx bar;
  Bar() {
    owner.CreateEx(0, "Static", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr);
    HWND h = ::CreateWindowEx(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 0, 230, 15, owner.m_hWnd,
                              HMENU(5), nullptr, nullptr);
    bar.SubclassWindow(h);
  }
  ~Bar() {
    // The bar is destroyed before its parent window, while both objects still exist.
    bar.DestroyWindow();
    owner.DestroyWindow();
  }
  int Set(int nMin, int nMax, UINT page, int pos) {
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, nMin, nMax, page, pos, 0};
    // The message returns the position really set, which lets the tests see the clamping directly.
    return int(bar.SendMessage(SBM_SETSCROLLINFO, TRUE, LPARAM(&si)));
  }
};

TEST(ScrollBarEx, PositionsAreClampedAndTheEndsSendTopAndBottom) {
  Bar b;
  EXPECT_EQ(b.Set(0, 99, 10, 150), 90);
  EXPECT_EQ(b.Set(0, 99, 10, -5), 0);
  EXPECT_EQ(b.Set(10, 109, 10, 5), 10);
  // The highest position is 109 - 10 + 1 = 100, not 109, because the last page has to fit into the
  // range.
  EXPECT_EQ(b.Set(10, 109, 10, 500), 100);
  // The size must be filled in before the call, as SCROLLINFO requires.
  SCROLLINFO got{sizeof got, SIF_ALL};
  ASSERT_EQ(b.bar.SendMessage(SBM_GETSCROLLINFO, 0, LPARAM(&got)), 1);
  EXPECT_EQ(got.nPos, 100);
  EXPECT_EQ(got.nPage, 10u);

  struct Case {
    int pos, part;
    // At an end of the range the arrow and the channel on that side send SB_TOP or SB_BOTTOM.
    // Anywhere between, they send the line or page code.
    WPARAM code;
  } cases[] = {{10, ScrollPart::FirstArrow, SB_TOP},      {50, ScrollPart::FirstArrow, SB_LINEUP},
               {100, ScrollPart::SecondArrow, SB_BOTTOM}, {50, ScrollPart::SecondArrow, SB_LINEDOWN},
               {10, ScrollPart::Before, SB_TOP},          {50, ScrollPart::After, SB_PAGEDOWN},
               {100, ScrollPart::After, SB_BOTTOM},       {50, ScrollPart::Before, SB_PAGEUP}};
  for (const Case& c : cases) {
    b.Set(10, 109, 10, c.pos);
    // The codes are cleared after Set, so that exactly one code can be expected from SendScroll.
    b.owner.codes.clear();
    b.bar.SendScroll(c.part);
    ASSERT_EQ(b.owner.codes.size(), 1u);
    EXPECT_EQ(b.owner.codes[0], c.code) << c.pos << " part " << c.part;
  }
  b.owner.codes.clear();
  // The thumb has no code of its own here; it reports through dragging.
  b.bar.SendScroll(ScrollPart::Thumb);
  EXPECT_TRUE(b.owner.codes.empty());
}

TEST(ScrollBarEx, HoldingTheChannelRepeatsUntilThePointerLeavesIt) {
  Bar b;
  // Position 500 is far from both ends, so the channel sends page codes and there is room on both
  // sides of the thumb.
  b.Set(0, 999, 10, 500);
  const CRect after = b.bar.GetPartRect(ScrollPart::After);
  const LPARAM at = MAKELPARAM(after.left + 5, 5);
  b.bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  ASSERT_EQ(b.owner.codes.size(), 1u) << "one page at once";
  auto start = std::chrono::steady_clock::now();
  // The loop ends at four codes, one from the press and three repeats, or gives up after 5 seconds
  // so that a broken timer cannot hang the test.
  while (b.owner.codes.size() < 4 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
    platform::test::PumpFor(20);
  EXPECT_GE(b.owner.codes.size(), 4u) << "then it repeats";
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "after 500 ms first";
  b.bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 3));  // onto the arrow
  platform::test::PumpFor(60);
  // The count is taken after a short pump, so a repeat already on its way does not count as a
  // failure. It must then stay the same for 200 ms.
  const size_t stopped = b.owner.codes.size();
  platform::test::PumpFor(200);
  EXPECT_EQ(b.owner.codes.size(), stopped) << "off the part the repeat stops";
  b.bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

TEST(ScrollBarEx, DraggingTheThumbTracksAndEndsWithThePosition) {
  Bar b;
  b.Set(0, 99, 10, 0);
  const CRect thumb = b.bar.GetPartRect(ScrollPart::Thumb);
  // The thumb is gripped 2 pixels from its left edge. The first move does not shift it, and the
  // second goes 900 pixels, far past the 180 of travel.
  b.bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(thumb.left + 2, 5));
  b.bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(thumb.left + 2, 5));
  b.bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(thumb.left + 2 + 900, 5));
  Pump();
  b.bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(thumb.left + 902, 5));
  ASSERT_FALSE(b.owner.codes.empty());
  // The last message must be SB_THUMBPOSITION, with the final position in the high word: 99 - 10 +
  // 1 = 90.
  EXPECT_EQ(LOWORD(b.owner.codes.back()), SB_THUMBPOSITION);
  EXPECT_EQ(HIWORD(b.owner.codes.back()), 90) << "dragged beyond the end: the maximum";
}
}  // namespace
