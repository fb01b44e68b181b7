// The main tab control and the tab popup base on their own: tab titles, the
// drop zones of a cursor over the page area, marked tabs, scheme colours,
// and the caption behaviour of a floating page's frame.
#include <gtest/gtest.h>

#include "client/controls/DragMgr.h"
#include "client/controls/MyTabCtrl.h"
#include "client/controls/SchemeLink.h"
#include "client/controls/TabPopupBaseDlg.h"
#include "platform/user_test.h"
#include "support.h"

namespace {
// GoogleTest builds a new fixture for each test. The parent is declared first and so destroyed
// last, after the tab control and the pages inside it.
struct TabFixture : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &parent, 1401));
    for (int index = 0; index < 3; ++index) {
      // The pages are created without WS_VISIBLE, so a visible page in a test has been shown by
      // the tab control.
      pages[index].CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, 0, 0, 10, 10, tabs.m_hWnd, nullptr);
    }
  }
  ParentWindow parent;
  CMyTabCtrl tabs;
  CWnd pages[3];
};
}  // namespace

TEST_F(TabFixture, TitlesArePaddedAndIndexesClamped) {
  // Indexes outside the strip are clamped: 5 in an empty strip becomes 0, -3 becomes 0 and pushes
  // the first tab to 1, and 1 then goes between the two. The first page therefore ends at index 2.
  tabs.InsertTab(5, "持仓", &pages[0]);
  tabs.InsertTab(-3, "委托", &pages[1]);
  tabs.InsertTab(1, "成交", &pages[2]);
  ASSERT_EQ(tabs.GetTabCount(), 3);
  EXPECT_EQ(tabs.GetTabText(0), "  委托  ");
  EXPECT_EQ(tabs.GetTabText(1), "  成交  ");
  EXPECT_EQ(tabs.GetTabText(2), "  持仓  ");
  // The two spaces on either side belong to the strip's title only; the page's own window text
  // stays unpadded.
  EXPECT_EQ(TextOf(pages[0].m_hWnd), "持仓");
  EXPECT_EQ(tabs.IndexOfWindow(&pages[0]), 2);
  // Reading, renaming and removing do not clamp: with three tabs the indexes 7 and 3 are refused
  // and change nothing.
  EXPECT_EQ(tabs.PageAt(7), nullptr);
  EXPECT_EQ(tabs.SetPageText(7, "x"), 0);
  EXPECT_FALSE(tabs.RemoveTabAt(3));

  // The first tab stays selected through the insertions; only the
  // selected page shows, over the page area below the strip.
  EXPECT_EQ(tabs.GetSelectedIndex(), 2);
  tabs.Relayout();
  EXPECT_TRUE(pages[0].IsWindowVisible());
  EXPECT_FALSE(pages[1].IsWindowVisible());
  CRect placed;
  pages[0].GetWindowRect(&placed);
  // GetWindowRect answers in screen coordinates, so the rectangle is brought into the tab
  // control's before it is compared.
  tabs.ScreenToClient(&placed);
  EXPECT_EQ(placed, CRect(0, kTabStripHeight, 400, 300));
  tabs.ActivateTab(&pages[1]);
  EXPECT_EQ(tabs.GetSelectedIndex(), 0);
  EXPECT_TRUE(pages[1].IsWindowVisible());
  EXPECT_FALSE(pages[0].IsWindowVisible());

  // Removing a tab hides its page and keeps it.
  tabs.RemoveTabOfWindow(&pages[0]);
  EXPECT_EQ(tabs.GetTabCount(), 2);
  EXPECT_TRUE(::IsWindow(pages[0].m_hWnd));
  EXPECT_FALSE(pages[0].IsWindowVisible());
}

// Drags the first tab to the third place with real mouse input. The queue is pumped after the
// press, the move and the release, so the control has handled each step before the next one comes.
TEST_F(TabFixture, ATabCarriedAlongTheStripChangesPlace) {
  tabs.InsertTab(0, "持仓", &pages[0]);
  tabs.InsertTab(1, "委托", &pages[1]);
  tabs.InsertTab(2, "成交", &pages[2]);
  tabs.SetReorderTabs(true);
  tabs.Relayout();
  // Takes the point by value, so the conversion to screen coordinates for the mouse helpers does
  // not alter the caller's.
  auto screen = [&](CPoint p) {
    tabs.ClientToScreen(&p);
    return p;
  };
  const CPoint from = screen(tabs.GetTabRect(0).CenterPoint());
  // The target is level with the third tab but 30 pixels below the strip, so the place follows x
  // even when the cursor has left the strip. It is worked out before the drag, while the tabs are
  // still in their old order.
  const CPoint to = screen(CPoint(tabs.GetTabRect(2).CenterPoint().x, tabs.GetTabRect(2).bottom + 30));
  platform::test::MouseMove(from.x, from.y);
  platform::test::MouseDown(from.x, from.y);
  platform::test::Pump();
  platform::test::MouseMove(to.x, to.y);
  platform::test::Pump();
  platform::test::MouseUp(to.x, to.y);
  platform::test::Pump();
  // The carried page moves from 0 to 2 and the others close up by one, so the second page becomes
  // the first. The carried tab is also the selected one.
  EXPECT_EQ(tabs.IndexOfWindow(&pages[0]), 2);
  EXPECT_EQ(tabs.IndexOfWindow(&pages[1]), 0);
  EXPECT_EQ(tabs.GetSelectedPage(), &pages[0]);
  // A capture left behind would send later mouse input to the wrong window.
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(TabFixture, DropZonesFollowTheThirdsOfThePageArea) {
  tabs.InsertTab(0, "持仓", &pages[0]);
  tabs.Relayout();
  // The page area is 400 by 279 below a strip of 21.
  const struct {
    CPoint at;
    int zone;
    CRect outline;
  } cases[] = {
      {{10, 10}, kZoneMerge, {0, 21, 400, 300}},     {{50, 161}, kZoneLeft, {0, 21, 200, 300}},
      {{350, 161}, kZoneRight, {200, 21, 400, 300}}, {{200, 61}, kZoneTop, {0, 21, 400, 161}},
      {{200, 271}, kZoneBottom, {0, 160, 400, 300}}, {{200, 161}, kZoneSwap, {133, 114, 267, 207}},
      {{50, 50}, kZoneNone, {0, 0, 0, 0}},           {{350, 290}, kZoneNone, {0, 0, 0, 0}},
      {{0, 161}, kZoneNone, {0, 0, 0, 0}},  // on the left edge: offset 0
      {{133, 161}, kZoneLeft, {0, 21, 200, 300}},    {{134, 161}, kZoneSwap, {133, 114, 267, 207}},
  };
  // Each axis is cut into thirds, and the pair of thirds picks the zone. For (50, 161) x is in the
  // first third of 400 and y, 140 below the strip, in the middle third of 279: the left zone,
  // outlining the left half. Two outer thirds make a corner, which is no zone, as at (50, 50). A
  // point in the strip itself, such as (10, 10), merges and outlines the whole page area. x = 133
  // is still in the first third (3 * 133 = 399), 134 is not (402).
  for (const auto& c : cases) {
    CPoint screen = c.at;
    tabs.ClientToScreen(&screen);
    RECT outline;
    // Both the cursor and the outline are in screen coordinates, so the outline is converted back
    // before it is compared.
    EXPECT_EQ(tabs.HitTest(screen, outline), c.zone) << c.at.x << "," << c.at.y;
    CRect got(outline);
    tabs.ScreenToClient(&got);
    if (c.zone != kZoneNone) EXPECT_EQ(got, c.outline) << c.at.x << "," << c.at.y;
    else EXPECT_TRUE(CRect(outline).IsRectEmpty()) << c.at.x << "," << c.at.y;
  }
  // The rule of thirds itself.
  const int thirds[][3] = {{300, 0, 0},   {300, 1, 1},   {300, 100, 1}, {300, 101, 2}, {300, 199, 2},
                           {300, 200, 3}, {300, 299, 3}, {300, 300, 0}, {300, -4, 0}};
  // For a length of 300 the thirds are 1 to 100, 101 to 199 and 200 to 299. Offset 0, the length
  // itself and negative offsets count as outside and give 0.
  for (const auto& t : thirds) EXPECT_EQ(CMyTabCtrl::ThirdOf(t[0], t[1]), t[2]) << t[1];
}

TEST_F(TabFixture, MarkedTabsAndSchemeColours) {
  tabs.InsertTab(0, "持仓", &pages[0]);
  // The message names the page by its window handle, and lParam sets or clears the mark. A null
  // handle gives -1, but a window without a tab gives 0 just like a marked one, so the mark itself
  // is checked separately.
  EXPECT_EQ(tabs.SendMessage(kMsgMarkTab, 0, 1), -1);
  EXPECT_EQ(tabs.SendMessage(kMsgMarkTab, WPARAM(pages[1].GetSafeHwnd()), 1), 0);
  EXPECT_EQ(tabs.SendMessage(kMsgMarkTab, WPARAM(pages[0].GetSafeHwnd()), 1), 0);
  EXPECT_TRUE(tabs.IsTabMarked(0));
  tabs.SendMessage(kMsgMarkTab, WPARAM(pages[0].GetSafeHwnd()), 0);
  EXPECT_FALSE(tabs.IsTabMarked(0));

  SchemeColors colors({{"clrTabBk", RGB(10, 20, 30)}, {"clrTabSel", RGB(200, 0, 0)}});
  // The message goes straight to the control here, not through the notification manager.
  tabs.SendMessage(kMsgColorSchemeChanged, 0, 0);
  EXPECT_EQ(tabs.GetColor(kTabBackground), RGB(10, 20, 30));
  // x = 390 is in the strip but right of the only tab, so it shows the strip's background; the
  // next point is just inside the selected tab.
  EXPECT_EQ(ClientPixelAt(tabs.m_hWnd, 390, 5), RGB(10, 20, 30));
  EXPECT_EQ(ClientPixelAt(tabs.m_hWnd, tabs.GetTabRect(0).left + 2, 10), RGB(200, 0, 0));
}

namespace {
// A floating page that records the system commands its frame asks for.
class PopupPage : public CTabPopupBaseDlg {
 public:
  PopupPage() : CTabPopupBaseDlg(nullptr) {}
  std::vector<WPARAM> commands;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Commands are recorded and swallowed: the default handling of a move or size command enters a
    // modal loop that waits for the mouse and would hold up the test.
    if (message == WM_SYSCOMMAND) {
      commands.push_back(wParam);
      return 0;
    }
    return CTabPopupBaseDlg::WindowProc(message, wParam, lParam);
  }
};
}  // namespace

TEST(TabPopupBase, TheFrameMovesSizesAndIgnoresTheRest) {
  ParentWindow parent;
  PopupPage page;
  ASSERT_TRUE(page.Create(kEmptyChildDialogTemplate, &parent));
  page.SetParent(nullptr);
  // The style is changed after SetParent(nullptr), the order Windows asks for when a child becomes
  // a top-level window.
  page.ModifyStyle(WS_CHILD, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
  page.ShowWindow(SW_SHOW);
  page.SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
  page.SendMessage(WM_NCLBUTTONDOWN, HTLEFT, 0);
  page.SendMessage(WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, 0);
  page.SendMessage(WM_NCLBUTTONDOWN, HTMENU, 0);
  page.SendMessage(WM_NCLBUTTONDOWN, HTBORDER, 0);
  // The codes are SC_MOVE (0xF010) plus 4, then SC_SIZE (0xF000) plus 1 for the left edge and plus
  // 8 for the bottom right corner. HTMENU and HTBORDER add no entry.
  EXPECT_EQ(page.commands, (std::vector<WPARAM>{0xF014, 0xF001, 0xF008}));
  // The button toggles between zoomed and restored. As this page swallows WM_SYSCOMMAND, the zoom
  // cannot depend on that command.
  page.SendMessage(WM_NCLBUTTONDOWN, HTMAXBUTTON, 0);
  EXPECT_TRUE(page.IsZoomed());
  page.SendMessage(WM_NCLBUTTONDOWN, HTMAXBUTTON, 0);
  EXPECT_FALSE(page.IsZoomed());
  page.DestroyWindow();
}

// Tabs wider than the strip: the selected tab always shows whole, the strip
// scrolling no further than its last tab needs, and back for the first.
TEST_F(TabFixture, TabsWiderThanTheStripScrollItToShowTheSelectedTabWhole) {
  tabs.MoveWindow(0, 0, 150, 300);
  tabs.InsertTab(0, "报单流水(F5)", &pages[0]);
  tabs.InsertTab(1, "成交流水(F11)", &pages[1]);
  tabs.InsertTab(2, "服务器预埋单(F10)", &pages[2]);
  tabs.Relayout();
  // A precondition: if the three titles fitted into 150 pixels, nothing below would test
  // scrolling.
  ASSERT_GT(tabs.GetTabRect(2).right, 150) << "the tabs are wider than the strip";
  // The distance between the outer edges does not change when the strip scrolls, so it serves to
  // check that no tab is squeezed to fit.
  const int width = tabs.GetTabRect(2).right - tabs.GetTabRect(0).left;
  // This order scrolls to the end, back to the start and to the end again, so the check after the
  // loop finds the last tab selected.
  for (int index : {2, 1, 0, 2}) {
    SCOPED_TRACE(index);
    tabs.ActivateTab(&pages[index]);
    // The rectangle is read after the activation, which may have scrolled the strip.
    const CRect tab = tabs.GetTabRect(index);
    EXPECT_GE(tab.left, 0);
    EXPECT_LE(tab.right, 150);
    EXPECT_EQ(tabs.TabIndexAtPoint(tab.CenterPoint().x, tab.CenterPoint().y), index);
    EXPECT_EQ(tabs.GetTabRect(2).right - tabs.GetTabRect(0).left, width) << "the tabs keep their widths";
  }
  EXPECT_EQ(tabs.GetTabRect(2).right, 150) << "no further than the last tab needs";
  tabs.ActivateTab(&pages[0]);
  EXPECT_EQ(tabs.GetTabRect(0).left, 0);
  // A strip wide enough for every tab is not scrolled.
  tabs.ActivateTab(&pages[2]);
  // The last tab is selected and the strip scrolled when the window grows, so the resize alone has
  // to take the offset back to 0.
  tabs.MoveWindow(0, 0, 400, 300);
  EXPECT_EQ(tabs.GetTabRect(0).left, 0);
}
