// The trackbar: keys and the mouse move the thumb and tell the parent with
// the TB_* codes in Windows' order; ranges, ticks and geometry.
#include "notify_fixture.h"

using namespace platform::test;
using ctltest::NotifyTest;

namespace {

class TrackTest : public NotifyTest {
 protected:
  // (code, position in the high word) of the scroll messages
  std::vector<std::pair<UINT, int>> scrolls(UINT which = WM_HSCROLL) {
    std::vector<std::pair<UINT, int>> v;
    for (auto& m : log())
      if (m.msg == which) v.emplace_back(m.code, (short)HIWORD(m.wp));
    return v;
  }
  static int pos(HWND h) { return (int)SendMessage(h, TBM_GETPOS, 0, 0); }
};
using P = std::pair<UINT, int>;

TEST_F(TrackTest, KeysMoveByLinesPagesAndEnds) {
  HWND h = make(TRACKBAR_CLASS, TBS_AUTOTICKS, 500, 10, 10, 220, 32);
  EXPECT_EQ(SendMessage(h, TBM_GETPAGESIZE, 0, 0), 20);
  EXPECT_EQ(SendMessage(h, TBM_GETLINESIZE, 0, 0), 1);
  SetFocus(h);
  struct Step {
    UINT vk;
    int pos;
    std::vector<P> sent;
  } steps[] = {
      {VK_RIGHT, 1, {{TB_LINEDOWN, 0}, {TB_ENDTRACK, 0}}},
      {VK_END, 100, {{TB_BOTTOM, 0}, {TB_ENDTRACK, 0}}},
      {VK_DOWN, 100, {{TB_ENDTRACK, 0}}},  // already at the end
      {VK_PRIOR, 80, {{TB_PAGEUP, 0}, {TB_ENDTRACK, 0}}},
      {VK_HOME, 0, {{TB_TOP, 0}, {TB_ENDTRACK, 0}}},
      {VK_NEXT, 20, {{TB_PAGEDOWN, 0}, {TB_ENDTRACK, 0}}},
  };
  for (auto& s : steps) {
    log().clear();
    Key(s.vk);
    EXPECT_EQ(pos(h), s.pos) << s.vk;
    EXPECT_EQ(scrolls(), s.sent) << s.vk;
  }
  // by message: clamped, and nobody is told
  log().clear();
  SendMessage(h, TBM_SETPOS, TRUE, 500);
  EXPECT_EQ(pos(h), 100);
  SendMessage(h, TBM_SETRANGE, TRUE, MAKELONG(10, 50));
  EXPECT_EQ(pos(h), 50);
  EXPECT_EQ(SendMessage(h, TBM_GETRANGEMIN, 0, 0), 10);
  SendMessage(h, TBM_SETRANGEMAX, TRUE, 30);
  EXPECT_EQ(pos(h), 30);
  EXPECT_TRUE(log().empty());
  // ticks: both ends, every tenth, and extra ones in the range
  SendMessage(h, TBM_SETRANGE, FALSE, MAKELONG(0, 100));
  SendMessage(h, TBM_SETTICFREQ, 10, 0);
  EXPECT_EQ(SendMessage(h, TBM_GETNUMTICS, 0, 0), 11);
  EXPECT_TRUE(SendMessage(h, TBM_SETTIC, 0, 55));
  EXPECT_FALSE(SendMessage(h, TBM_SETTIC, 0, 155));
  EXPECT_EQ(SendMessage(h, TBM_GETNUMTICS, 0, 0), 12);
  EXPECT_EQ(SendMessage(h, TBM_GETTIC, 0, 0), 55);
}

TEST_F(TrackTest, DraggingTheThumbAndPagingOnTheChannel) {
  HWND h = make(TRACKBAR_CLASS, 0, 501, 10, 10, 220, 32);
  RECT ch, th;
  SendMessage(h, TBM_GETCHANNELRECT, 0, (LPARAM)&ch);
  SendMessage(h, TBM_GETTHUMBRECT, 0, (LPARAM)&th);
  EXPECT_EQ((th.left + th.right) / 2, ch.left);  // at the minimum the thumb is centred on the channel's start
  POINT a{(th.left + th.right) / 2, (th.top + th.bottom) / 2};
  POINT mid{(ch.left + ch.right) / 2, a.y};
  ClientToScreen(h, &a);
  ClientToScreen(h, &mid);
  MouseDown(a.x, a.y);
  Pump();
  MouseMove(mid.x - 20, mid.y);
  MouseMove(mid.x, mid.y);
  MouseUp(mid.x, mid.y);
  Pump();
  EXPECT_EQ(pos(h), 50);
  auto s = scrolls();
  ASSERT_GE(s.size(), 4u);
  EXPECT_EQ(s[0].first, (UINT)TB_THUMBTRACK);
  EXPECT_EQ(s[s.size() - 3], (P{TB_THUMBTRACK, 50}));
  EXPECT_EQ(s[s.size() - 2], (P{TB_THUMBPOSITION, 50}));
  EXPECT_EQ(s.back(), (P{TB_ENDTRACK, 0}));
  EXPECT_EQ(notes(), (std::vector<UINT>{(UINT)NM_RELEASEDCAPTURE}));
  // a press on the channel pages toward it
  struct Case {
    int x;
    int pos;
    UINT code;
  } cases[] = {{ch.right - 2, 70, TB_PAGEDOWN}, {ch.left + 2, 50, TB_PAGEUP}};
  for (auto& c : cases) {
    log().clear();
    Click(parent, 400, 300);
    Click(h, c.x, (th.top + th.bottom) / 2);
    EXPECT_EQ(pos(h), c.pos);
    EXPECT_EQ(scrolls(), (std::vector<P>{{c.code, 0}, {TB_ENDTRACK, 0}}));
  }
}

TEST_F(TrackTest, VerticalTellsWithVScroll) {
  HWND h = make(TRACKBAR_CLASS, TBS_VERT | TBS_BOTH, 502, 10, 10, 40, 200);
  RECT ch, th;
  SendMessage(h, TBM_GETCHANNELRECT, 0, (LPARAM)&ch);
  SendMessage(h, TBM_GETTHUMBRECT, 0, (LPARAM)&th);
  EXPECT_GT(ch.bottom - ch.top, ch.right - ch.left);
  EXPECT_GT(th.right - th.left, th.bottom - th.top);
  SetFocus(h);
  Key(VK_DOWN);
  EXPECT_EQ(pos(h), 1);
  EXPECT_EQ(scrolls(WM_VSCROLL), (std::vector<P>{{TB_LINEDOWN, 0}, {TB_ENDTRACK, 0}}));
  EXPECT_TRUE(scrolls(WM_HSCROLL).empty());
}

}  // namespace
