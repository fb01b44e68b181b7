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

namespace hosted_pages_test {
// A hosted page that answers the wizard's choices with a set answer and
// counts what it was handed.
class ChoicePage : public CViewCutPage {
  DECLARE_DYNCREATE(ChoicePage)
 public:
  int OnForwardedKey(int code, const StockUserInfo* record) override {
    ++handed;
    lastCode = code;
    return record ? answer : 0;
  }
  bool TakesForwardedKeys() override { return true; }
  int answer = 0, handed = 0, lastCode = 0;
};
IMPLEMENT_DYNCREATE(ChoicePage, CViewCutPage)
}  // namespace hosted_pages_test

// A container hands a wizard choice to the first half of its split, then to
// the second when the first does not take it; unsplit, to its active page.
TEST(HostedPages, AWizardChoiceGoesToTheFirstHalfThenTheSecondOrToTheActivePage) {
  using hosted_pages_test::ChoicePage;
  const struct {
    int first, second;
    int result;
    int secondHanded;
  } cases[] = {{0, 1, 1, 1}, {4096, 1, 4096, 0}, {1, 4096, 1, 0}, {0, 0, 0, 1}};
  StockUserInfo chosen{};
  chosen.codeInfo.type = 0x1101;
  for (const auto& c : cases) {
    Frame frame;
    CQVSplitViewBase root;
    ASSERT_TRUE(root.CreateView(&frame, CRect(0, 0, 600, 400), 1));
    ASSERT_EQ(1, root.ResplitPage(cutpage::TwoColumns));
    ChoicePage* pages[2] = {nullptr, nullptr};
    CViewCutPage* halves[2] = {root.m_pFirstPage, root.m_pSecondPage};
    for (int i = 0; i < 2; ++i) {
      auto* unit = dynamic_cast<CQVSplitViewBase*>(halves[i]);
      ASSERT_TRUE(unit);
      pages[i] = dynamic_cast<ChoicePage*>(unit->CreateTabPage(RUNTIME_CLASS(ChoicePage), "页", true, -1));
      ASSERT_TRUE(pages[i]);
    }
    pages[0]->answer = c.first;
    pages[1]->answer = c.second;
    EXPECT_TRUE(root.TakesForwardedKeys());
    EXPECT_EQ(c.result, root.OnForwardedKey(4096, &chosen)) << c.first << "/" << c.second;
    EXPECT_EQ(1, pages[0]->handed) << c.first << "/" << c.second;
    EXPECT_EQ(c.secondHanded, pages[1]->handed) << c.first << "/" << c.second;
    root.DestroyWindow();
  }
  // unsplit: the active page, with the code it was given; without one the
  // container answers no choices
  Frame frame;
  CQVSplitViewBase unit;
  ASSERT_TRUE(unit.CreateView(&frame, CRect(0, 0, 600, 400), 1));
  EXPECT_FALSE(unit.TakesForwardedKeys());
  EXPECT_EQ(0, unit.OnForwardedKey(4096, &chosen));
  auto* page = dynamic_cast<ChoicePage*>(unit.CreateTabPage(RUNTIME_CLASS(ChoicePage), "页", true, -1));
  ASSERT_TRUE(page);
  page->answer = 1;
  EXPECT_TRUE(unit.TakesForwardedKeys());
  EXPECT_EQ(1, unit.OnForwardedKey(4097, &chosen));
  EXPECT_EQ(4097, page->lastCode);
  unit.DestroyWindow();
}
