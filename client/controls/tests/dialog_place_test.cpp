// Where a dialog of its own lies when it is shown again: where the user
// left it, partly off the screen too, while its caption can be taken;
// back on the work area once it cannot.
#include <gtest/gtest.h>

#include "client/controls/BaseDialog.h"
#include "client/controls/tests/samples_resource.h"
#include "support.h"

namespace {

class PlacedDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dialog.Create(IDD_SAMPLE, &parent));
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    ASSERT_FALSE(::IsRectEmpty(&work));
  }
  void TearDown() override { dialog.DestroyWindow(); }
  // Shown, placed at `at` as the user leaves it, hidden and shown again.
  CRect ShownAgainAfter(const CRect& at) {
    dialog.ShowWindow(SW_SHOW);
    dialog.SetWindowPos(nullptr, at.left, at.top, at.Width(), at.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    dialog.ShowWindow(SW_HIDE);
    dialog.ShowWindow(SW_SHOW);
    CRect now;
    dialog.GetWindowRect(&now);
    return now;
  }
  ParentWindow parent;
  CBaseDialog dialog{IDD_SAMPLE, &parent, false};
  RECT work{};
};

TEST_F(PlacedDialog, StaysWhereTheUserLeftItWhileItsCaptionCanBeTaken) {
  const int width = work.right - work.left, height = work.bottom - work.top;
  for (const bool sizable : {false, true}) {
    SCOPED_TRACE(sizable ? "sizable" : "fixed size");
    if (sizable) dialog.ModifyStyle(0, WS_THICKFRAME);
    CRect own;
    dialog.GetWindowRect(&own);
    // Over the right and the bottom edge, its caption's left end on the area.
    const CRect over(CPoint(work.right - 60, work.bottom - 40), own.Size());
    EXPECT_EQ(ShownAgainAfter(over), over);
    if (sizable) {
      // Made taller than the work area by the user, partly off it.
      const CRect larger(CPoint(work.left - 30, work.top + 10), CSize(width - 100, height + 20));
      EXPECT_EQ(ShownAgainAfter(larger), larger);
    }
  }
}

TEST_F(PlacedDialog, ComesBackOntoTheWorkAreaOnceItsCaptionCannotBeTaken) {
  CRect own;
  dialog.GetWindowRect(&own);
  const struct {
    const char* where;
    CPoint at;
  } cases[] = {
      {"above the top", {work.left + 100, work.top - 10}},
      {"below the bottom", {work.left + 100, work.bottom - 5}},
      {"beyond the right", {work.right - 10, work.top + 100}},
      {"left of the left", {work.left - own.Width() + 10, work.top + 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const CRect now = ShownAgainAfter(CRect(c.at, own.Size()));
    EXPECT_EQ(now.Size(), own.Size());
    EXPECT_GE(now.left, work.left);
    EXPECT_GE(now.top, work.top);
    EXPECT_LE(now.right, work.right);
    EXPECT_LE(now.bottom, work.bottom);
  }
}

}  // namespace
