// The pages the units of a page tree show become their frame's current page
// when the frame's page array is rebuilt: a unit's chart or report page, and
// the page an unsplit outer page shows whatever its display.
#include <afxwin.h>
#include <gtest/gtest.h>

#include "quotation/views/PageFrame.h"
#include "quotation/views/tests/page_frame.h"
#include "quotation/views/TabManagerView.h"
#include "quotation/views/ViewCutPage.h"

namespace {

using Frame = pagetest::PageFrame;

}  // namespace

TEST(HostedPages, TheFrameTakesTheChartPageAUnitShowsAsItsCurrentPage) {
  struct Case {
    int32_t firstKind, secondKind;
    int current;  // 0 none, 1 the first unit's page, 2 the second's
  } cases[] = {{105, 0, 1}, {0, 96, 2}, {130, 105, 2}, {0, 80, 0}};
  for (const Case& c : cases) {
    Frame frame;
    CQVSplitViewBase root;
    ASSERT_TRUE(root.CreateView(&frame, CRect(0, 0, 600, 400), 1));
    ASSERT_EQ(1, root.ResplitPage(cutpage::TwoColumns));
    CViewCutPage* shown[2] = {nullptr, nullptr};
    CViewCutPage* halves[2] = {root.m_pFirstPage, root.m_pSecondPage};
    const int32_t kinds[2] = {c.firstKind, c.secondKind};
    for (int i = 0; i < 2; ++i) {
      auto* unit = dynamic_cast<CQVSplitViewBase*>(halves[i]);
      ASSERT_TRUE(unit);
      shown[i] = unit->CreateTabPage(RUNTIME_CLASS(CViewCutPage), "页", true, -1);
      ASSERT_TRUE(shown[i]);
      shown[i]->displayRequest.kind = kinds[i];
    }
    frame.state.currentPage = nullptr;
    frame.state.activeView = nullptr;
    CViewCutPage::RebuildPaneArray(&root, &frame.state.pages);
    CViewCutPage* expected = c.current ? shown[c.current - 1] : nullptr;
    EXPECT_EQ(expected, frame.state.currentPage) << c.firstKind << "/" << c.secondKind;
    EXPECT_EQ(static_cast<CWnd*>(expected), frame.state.activeView) << c.firstKind << "/" << c.secondKind;
    root.DestroyWindow();
  }
  // an unsplit outer unit: its page, whatever it shows
  Frame frame;
  CQVSplitViewBase unit;
  ASSERT_TRUE(unit.CreateView(&frame, CRect(0, 0, 600, 400), 1));
  CViewCutPage* page = unit.CreateTabPage(RUNTIME_CLASS(CViewCutPage), "页", true, -1);
  ASSERT_TRUE(page);
  frame.state.currentPage = nullptr;
  CViewCutPage::RebuildPaneArray(&unit, &frame.state.pages);
  EXPECT_EQ(page, frame.state.currentPage);
  unit.DestroyWindow();
}
