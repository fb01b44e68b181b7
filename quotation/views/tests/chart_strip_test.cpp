// The page's tab strip as a window along the bottom of the page, and the
// chart page's strips by display kind.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <vector>

#include "quotation/views/PageFrame.h"
#include "quotation/views/PageToolStrip.h"
#include "quotation/views/ViewQuote.h"

namespace chart_strip_tests {

// A page frame that keeps the commands it is sent.
class CommandFrame : public CWnd {
 public:
  // The popup is created hidden (no WS_VISIBLE) and registered with its state. Pages created on it
  // as parent can then find a CPageFrameState.
  CommandFrame() {
    CreateEx(0, AfxRegisterWndClass(0), "图表页面", WS_POPUP, 0, 0, 800, 600, nullptr, 0);
    RegisterPageFrame(this, &state);
  }
  // The active frame is cleared and the registration removed while the window and `state` still
  // exist. DestroyWindow comes last, so no lookup is left pointing at a dead window. A page of the
  // frame is destroyed before this runs.
  ~CommandFrame() override {
    SetActivePageFrame(nullptr);
    UnregisterPageFrame(this);
    DestroyWindow();
  }
  // Registered by address in the constructor, so it has to live until the destructor has
  // unregistered it.
  CPageFrameState state;
  std::vector<WPARAM> commands;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Commands stop here and do not reach CWnd. The whole wParam is kept, so a comparison with a
    // bare id such as 30023 also requires a zero high word.
    if (message == WM_COMMAND) {
      commands.push_back(wParam);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A chart page that keeps the keys it is given.
class KeyedChartPage : public CViewQuote {
 public:
  // The base class is not called: the key is recorded and reported as handled, and no chart
  // switching follows from it.
  BOOL HandleKeyDown(UINT key, UINT repeat, UINT flags) override {
    keys.push_back(key);
    return TRUE;
  }
  std::vector<UINT> keys;
};

// Packs x into the low word and y into the high word, as mouse messages carry client coordinates.
LPARAM PointParam(CPoint point) { return MAKELPARAM(point.x, point.y); }

TEST(PageStrip, TheStripShowsAlongTheBottomAndItsTabsSendTheirCommands) {
  CommandFrame frame;
  CViewCutPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 400, 300), 1));
  CRect full;
  page.GetDrawRect(full);
  EXPECT_EQ(page.GetTabStripWindow(), nullptr) << "no window before the strip shows";

  page.ShowTabStrip(tabstrip::ShowFlag);
  page.AddTabItem("分时走势", 30024, tabstrip::CommandTab, false, tabstrip::NewTabFlags);
  page.AddTabItem("技术分析", 30023, tabstrip::CommandTab, false, tabstrip::NewTabFlags);
  CPageToolStrip* strip = page.GetTabStripWindow();
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(strip->GetStyle() & WS_VISIBLE);
  CRect placed;
  strip->GetWindowRect(&placed);
  page.ScreenToClient(&placed);
  // GetWindowRect gives screen coordinates, hence the conversion to the page's client area first.
  // The strip spans the full width of 400 and occupies the last row of the 300 high page.
  EXPECT_EQ(placed, CRect(0, 300 - kPageStripRowHeight, 400, 300));
  CRect drawn;
  page.GetDrawRect(drawn);
  EXPECT_EQ(drawn.bottom, full.bottom - kPageStripRowHeight) << "the panes end above the strip";

  // a press on the second tab: chosen, its command to the active frame
  SetActivePageFrame(&frame);
  // The rectangle is in the strip's own client coordinates, the same ones HitTab and the mouse
  // message take.
  const CRect second = strip->TabRect(1);
  ASSERT_FALSE(second.IsRectEmpty());
  EXPECT_EQ(strip->HitTab(second.CenterPoint()), 1);
  strip->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(second.CenterPoint()));
  // Exactly one command arrives, carrying the data given to the second tab.
  EXPECT_EQ(frame.commands, (std::vector<WPARAM>{30023}));
  EXPECT_EQ(page.GetTabStrip()->selected, 1);
  EXPECT_EQ(frame.state.currentPage, &page);
  // a press beside the tabs chooses nothing
  strip->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(CPoint(395, 10)));
  // The point (395, 10) lies inside the 400 wide strip but right of both tabs, so the count stays
  // at 1.
  EXPECT_EQ(frame.commands.size(), 1u);

  // Hiding keeps the window: `strip` stays valid, and the drawing rectangle gets its full height
  // back.
  page.ShowTabStrip(0);
  EXPECT_FALSE(strip->GetStyle() & WS_VISIBLE);
  page.GetDrawRect(drawn);
  EXPECT_EQ(drawn, full);
  page.DestroyWindow();
}

TEST(PageStrip, AGroupTabShowsTheSecondRowAboveTheTabs) {
  CommandFrame frame;
  SetActivePageFrame(&frame);
  CViewCutPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 400, 300), 1));
  // The returned model is the page's own strip, so the second row is set up directly in it,
  // starting hidden.
  PageTabStrip* model = page.ShowTabStrip(tabstrip::ShowFlag);
  model->hasSecondRow = true;
  model->secondRowShown = false;
  model->secondRow = {"A", "B"};
  page.AddTabItem("分组", 0, tabstrip::GroupsShowRow, false, tabstrip::NewTabFlags);
  page.AddTabItem("收起", 0, tabstrip::GroupsHideRow, false, tabstrip::NewTabFlags);
  page.PlaceTabStrip();
  CPageToolStrip* strip = page.GetTabStripWindow();
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->WantedHeight(), kPageStripRowHeight);

  // Tab 0 is the one that shows the row and tab 1 the one that hides it. The change is reported
  // directly, without a mouse press.
  page.OnTabChanged(0, tabstrip::FromStripCode);
  EXPECT_EQ(strip->WantedHeight(), 2 * kPageStripRowHeight);
  CRect placed;
  strip->GetClientRect(&placed);
  EXPECT_EQ(placed.Height(), 2 * kPageStripRowHeight);
  // Starts at -1 so that a 0 afterwards can only have been written by HitTab, which returns -1
  // because no tab was hit.
  int group = -1;
  EXPECT_EQ(strip->HitTab(CPoint(5, 5), &group), -1);
  EXPECT_EQ(group, 0) << "the second row lies above the tabs";
  page.OnTabChanged(1, tabstrip::FromStripCode);
  EXPECT_EQ(strip->WantedHeight(), kPageStripRowHeight);
  page.DestroyWindow();
}

TEST(ChartPage, EachDisplayKindShowsItsOwnStrip) {
  CommandFrame frame;
  CViewQuote page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 500, 300), 1));

  page.displayRequest.kind = 96;
  // The result is 1 for a kind that has a strip and 0 for one that has none, as kind 80 shows
  // further down.
  EXPECT_EQ(page.PrepareMarketTabs(), 1);
  PageTabStrip* trend = page.FindKindStrip(96);
  ASSERT_NE(trend, nullptr);
  ASSERT_EQ(trend->tabs.size(), 3u);
  EXPECT_EQ(trend->tabs[0].text, CString("分时走势"));
  EXPECT_EQ(trend->tabs[2].data, 28405);
  EXPECT_TRUE(trend->shown);
  EXPECT_EQ(page.GetTabStrip(), trend);
  ASSERT_NE(page.GetTabStripWindow(), nullptr);
  EXPECT_TRUE(page.GetTabStripWindow()->GetStyle() & WS_VISIBLE);

  page.displayRequest.kind = 105;
  EXPECT_EQ(page.PrepareMarketTabs(), 1);
  PageTabStrip* kline = page.FindKindStrip(105);
  ASSERT_NE(kline, nullptr);
  // Each of the two kinds has its own strip object. Switching hides one and shows the other, so
  // the `trend` pointer stays usable.
  EXPECT_NE(kline, trend);
  EXPECT_TRUE(kline->shown);
  EXPECT_TRUE(kline->hasSecondRow);
  EXPECT_FALSE(kline->secondRowShown) << "the groups' row waits for a group tab";
  EXPECT_FALSE(trend->shown) << "the trend strip is hidden";

  // back to the trend with the market unchanged: the strip as it was
  trend->tabs[0].text = "改过";
  // A leftover choice and the altered text tell reuse from refilling: reuse keeps the text but
  // resets the choice to -1.
  trend->selected = 1;
  page.displayRequest.kind = 96;
  page.PrepareMarketTabs();
  EXPECT_EQ(page.FindKindStrip(96), trend);
  EXPECT_EQ(trend->tabs[0].text, CString("改过"));
  EXPECT_EQ(trend->selected, -1) << "its choice is cleared";
  EXPECT_TRUE(trend->shown);

  // another market of the active page (a frame without a page) fills it again
  SetActivePageFrame(&frame);
  EXPECT_EQ(CViewQuote::ActivePageMarket(), quoteview::NoPageMarket);
  page.PrepareMarketTabs();
  // The altered text is gone, although `trend` is the same object: the strip was refilled in place
  // because the market differed from the one it was filled for.
  EXPECT_EQ(trend->tabs[0].text, CString("分时走势"));

  // the Gann views take the chart menu; a kind without a strip hides them all
  page.displayRequest.kind = 116;
  page.PrepareMarketTabs();
  ASSERT_NE(page.FindKindStrip(116), nullptr);
  EXPECT_EQ(page.FindKindStrip(116)->tabs.size(), 5u) << "no online information without its lists";
  EXPECT_EQ(page.FindKindStrip(116)->tabs[1].data, 30023);
  page.displayRequest.kind = 80;
  EXPECT_EQ(page.PrepareMarketTabs(), 0);
  EXPECT_EQ(page.GetTabStrip(), nullptr);
  // The strip window outlives the hiding of every strip, so it can still be asked for its style
  // when GetTabStrip returns null.
  EXPECT_FALSE(page.GetTabStripWindow()->GetStyle() & WS_VISIBLE);
  EXPECT_FALSE(page.FindKindStrip(116)->shown);
  page.DestroyWindow();
}

TEST(ChartPage, ADoubleClickTheChartLeavesSwitchesTrendAndKLine) {
  CommandFrame frame;
  // Kinds 105 and 96 each answer a double click with one F5. Kinds 116 and 80 give no key, and
  // sub-kind 2 suppresses it even for 105.
  struct {
    int kind;
    int subKind;
    std::vector<UINT> keys;
  } const cases[] = {
      {105, 0, {VK_F5}}, {96, 0, {VK_F5}}, {116, 0, {}}, {80, 0, {}}, {105, 2, {}},
  };
  // A new page per case starts with an empty key list, while the frame is shared.
  for (const auto& c : cases) {
    KeyedChartPage page;
    ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
    page.displayRequest.kind = static_cast<uint16_t>(c.kind);
    page.pageSubKind = c.subKind;
    page.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, PointParam(CPoint(50, 50)));
    EXPECT_EQ(page.keys, c.keys) << "kind " << c.kind << " sub-kind " << c.subKind;
    page.DestroyWindow();
  }
}

// The wizard's choice handed to a chart page: its Enter for an instrument
// of the page's market, handed back for another market, nothing else taken.
TEST(ChartPage, AWizardChoiceOfThePagesMarketIsItsEnterAndOfAnotherMarketIsHandedBack) {
  CommandFrame frame;
  KeyedChartPage page;
  ASSERT_TRUE(page.CreateView(&frame, CRect(0, 0, 300, 200), 1));
  // The page's type 0x8200 and gold's 0x8100 differ yet count as one market, while 0x1101 does
  // not. The match is therefore coarser than equality of the types.
  page.displayRequest.code.type = 0x8200;
  StockUserInfo gold{}, share{};
  gold.codeInfo.type = 0x8100;
  share.codeInfo.type = 0x1101;
  // Three results are told apart: TRUE when the choice became an Enter, the code itself (4096)
  // when it is handed back, and 0 for a missing record or another code.
  struct {
    int code;
    const StockUserInfo* record;
    int result;
    std::vector<UINT> keys;
  } const cases[] = {
      {4096, &gold, TRUE, {VK_RETURN}},
      {4096, &share, 4096, {}},
      {4096, nullptr, 0, {}},
      {4097, &gold, 0, {}},
  };
  for (const auto& c : cases) {
    // All cases use the same page, so keys from the case before have to be dropped.
    page.keys.clear();
    EXPECT_EQ(c.result, page.OnForwardedKey(c.code, c.record)) << c.code;
    EXPECT_EQ(c.keys, page.keys) << c.code;
  }
  page.DestroyWindow();
}

}  // namespace chart_strip_tests
