// The sizes of a split page's analysis units through resizes: a unit
// given the whole page (放大/缩小单元) keeps it and gets its own width back
// when asked again; a unit locked in width inside a column split again
// into rows keeps that column's width.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "page_frame.h"
#include "quotation/controls/dialogs/SplitWnd.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/TabManagerView.h"
#include "quotation/views/ViewCutPage.h"

namespace unit_sizes_tests {

// A page frame of 1200 x 700.
class SizesFrame : public pagetest::PageFrame {
 public:
  SizesFrame() : PageFrame(nullptr, 1200, 700) {}
};

int Width(CWnd* window) {
  CRect rect;
  window->GetWindowRect(&rect);
  return rect.Width();
}

void Resize(CQVSplitViewBase& page, int cx, int cy = 300) {
  page.MoveWindow(0, 0, cx, cy);
  page.m_pSplitter->MoveWindow(0, 0, cx, cy);
}

// A page of two columns, split by command or saved and opened again; the
// right column is split into rows once `nested` is set (before the save).
struct Page {
  SizesFrame frame;
  CQVSplitViewBase view;
};

std::unique_ptr<Page> MakePage(bool fromFile, bool nested, const char* name) {
  auto split = [nested](CQVSplitViewBase& view) {
    if (view.SplitOwnerColumns(0) != 1) return false;
    view.m_pSplitter->SetColumnInfo(0, 350, 0);
    view.m_pSplitter->SetColumnInfo(1, 250, 0);
    view.m_pSplitter->RecalcLayout();
    // the proportion as a drag of the bar leaves it
    static_cast<ST_SplitterWnd*>(view.m_pSplitter.get())->SaveRatio(CRect());
    auto* right = dynamic_cast<CQVSplitViewBase*>(view.m_pSecondPage);
    return right && (!nested || right->SplitOwnerRows(0) == 1);
  };
  auto page = std::make_unique<Page>();
  if (!page->view.CreateView(&page->frame, CRect(0, 0, 600, 300), 1)) return nullptr;
  if (!fromFile) return split(page->view) ? std::move(page) : nullptr;
  const std::string path = ::testing::TempDir() + name;
  {
    SizesFrame frame;
    CQVSplitViewBase saved;
    if (!saved.CreateView(&frame, CRect(0, 0, 600, 300), 1) || !split(saved)) return nullptr;
    if (!SavePageViews(path.c_str(), {&saved})) return nullptr;
  }
  if (!LoadPageViews(path.c_str(), {&page->view}) || !page->view.m_pSplitter) return nullptr;
  return page;
}

}  // namespace unit_sizes_tests

using namespace unit_sizes_tests;

// A page of two units resized: both share the change by their proportion
// (a page split by command too: its first unit kept its width and the
// second took all the change).
TEST(UnitSizes, AResizedPageGivesBothUnitsTheirShare) {
  for (bool fromFile : {false, true}) {
    std::unique_ptr<Page> page = MakePage(fromFile, false, "unit_sizes_share.qte");
    ASSERT_TRUE(page) << fromFile;
    CQVSplitViewBase& view = page->view;
    const int leftBefore = Width(view.m_pFirstPage), gap = view.m_pSplitter->GetGap();
    ASSERT_NEAR(350, leftBefore, 1) << fromFile;
    for (int cx : {1200, 450, 800}) {
      Resize(view, cx);
      const int left = Width(view.m_pFirstPage);
      EXPECT_NEAR(leftBefore * (cx - gap) / (fromFile ? 600 - gap : 600), left, 2) << fromFile << " " << cx;
      EXPECT_EQ(cx - gap - left, Width(view.m_pSecondPage)) << fromFile << " " << cx;
    }
  }
}

// 放大/缩小单元 hides the other unit: the unit keeps the whole page when the
// page grows and shrinks (the proportional layout would have halved a
// first column that fills the page); the second command shows the other
// unit again with the widths the two had before.
TEST(UnitSizes, AUnitGivenTheWholePageKeepsItAndTheSecondCommandGivesItsWidthBack) {
  for (bool fromFile : {false, true}) {
    std::unique_ptr<Page> page = MakePage(fromFile, false, "unit_sizes_zoom.qte");
    ASSERT_TRUE(page) << fromFile;
    CQVSplitViewBase& view = page->view;
    CViewCutPage* left = view.m_pFirstPage;
    CViewCutPage* right = view.m_pSecondPage;
    const int leftBefore = Width(left), rightBefore = Width(right);
    ASSERT_GT(leftBefore, 300) << fromFile;
    ASSERT_GT(rightBefore, 200) << fromFile;
    EXPECT_EQ(0, left->SplitOwnerColumns(cutpage::ToggleHalvesCommand));
    for (int cx : {1000, 450, 600}) {
      Resize(view, cx);
      EXPECT_EQ(cx, Width(left)) << fromFile << " " << cx << ": the unit keeps the whole page";
      EXPECT_FALSE(right->GetStyle() & WS_VISIBLE) << fromFile << " " << cx;
      EXPECT_EQ(1, right->IsAtMinimumSize()) << fromFile;
    }
    EXPECT_EQ(0, left->SplitOwnerColumns(cutpage::ToggleHalvesCommand));
    EXPECT_TRUE(right->GetStyle() & WS_VISIBLE) << fromFile;
    EXPECT_NEAR(leftBefore, Width(left), 1) << fromFile << ": the unit's width before";
    EXPECT_NEAR(rightBefore, Width(right), 1) << fromFile;
    EXPECT_EQ(0, right->IsAtMinimumSize()) << fromFile;
    // and once more, from the other unit
    EXPECT_EQ(0, right->SplitOwnerColumns(cutpage::ToggleHalvesCommand));
    Resize(view, 800);
    EXPECT_EQ(800, Width(right)) << fromFile;
    EXPECT_FALSE(left->GetStyle() & WS_VISIBLE) << fromFile;
  }
}

// The lower unit of the right column, split into rows, locked in width:
// the column keeps its width while the page grows and shrinks, the left
// column taking the change; unlocked, the column takes its share again as
// the page before the lock gave it: a page split by command by the ratio
// of its halves then, a page opened from its file the proportion of then
// (not the locked sizes scaled by the page's size before the lock).
TEST(UnitSizes, AUnitLockedInWidthInARowOfAColumnKeepsTheColumnsWidth) {
  for (bool fromFile : {false, true}) {
    std::unique_ptr<Page> page = MakePage(fromFile, true, "unit_sizes_nested.qte");
    ASSERT_TRUE(page) << fromFile;
    CQVSplitViewBase& view = page->view;
    auto* right = dynamic_cast<CQVSplitViewBase*>(view.m_pSecondPage);
    ASSERT_TRUE(right && right->m_pSplitter) << fromFile;
    auto* lower = dynamic_cast<CQVSplitViewBase*>(right->m_pSecondPage);
    ASSERT_TRUE(lower) << fromFile;
    const int before = Width(lower), leftBefore = Width(view.m_pFirstPage);
    const int gap = view.m_pSplitter->GetGap();
    ASSERT_GT(before, 200) << fromFile;
    lower->SendMessage(WM_COMMAND, splitunit::LockWidthCommand);
    ASSERT_TRUE(lower->IsWidthLocked()) << fromFile;
    for (int cx : {1000, 450, 800}) {
      Resize(view, cx);
      EXPECT_EQ(before, Width(lower)) << fromFile << " " << cx << ": the locked unit keeps its width";
      EXPECT_EQ(before, Width(right)) << fromFile << " " << cx;
      EXPECT_EQ(cx - before - gap, Width(view.m_pFirstPage)) << fromFile << " " << cx;
    }
    lower->SendMessage(WM_COMMAND, splitunit::LockWidthCommand);
    ASSERT_FALSE(lower->IsWidthLocked()) << fromFile;
    Resize(view, 1000);
    EXPECT_GT(Width(right), before + 100) << fromFile << ": unlocked, the column takes its share again";
    for (int cx : {1000, 450, 700}) {
      Resize(view, cx);
      const int left = Width(view.m_pFirstPage);
      EXPECT_NEAR(leftBefore * (cx - gap) / (fromFile ? 600 - gap : 600), left, 2) << fromFile << " " << cx;
      EXPECT_EQ(cx - left - gap, Width(right)) << fromFile << " " << cx;
      EXPECT_EQ(Width(right), Width(lower)) << fromFile << " " << cx << ": the rows follow their column";
      EXPECT_EQ(Width(right), Width(right->m_pFirstPage)) << fromFile << " " << cx;
    }
  }
}
