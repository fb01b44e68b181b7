// The placement rules of the query windows, as pure functions.
#include <gtest/gtest.h>

#include "client/queries/QueryLayout.h"

namespace {

std::vector<FilterPairIn> Pairs(int n) {
  std::vector<FilterPairIn> pairs(n);
  for (FilterPairIn& p : pairs) {
    p.label = SIZE{48, 20};
    p.controlHeight = 22;
  }
  return pairs;
}

// Each pair takes 70 + 10 + 100 + 20 = 200 pixels: four fit in 800, and the
// first pair of a line never wraps, however narrow the window.
TEST(FilterBar, PairsWrapWhenTheyNoLongerFitAndTheFirstOfALineNeverWraps) {
  struct Case {
    int width;
    int pairs;
    std::vector<LONG> tops;  // of each control
    LONG queryLeft, queryTop, listTop;
  } cases[] = {
      {800, 3, {10, 10, 10}, 610, 10, 45},
      {800, 4, {10, 10, 10, 10}, 10, 50, 85},  // 810 + 90 does not fit: the button wraps
      {390, 3, {10, 10, 50}, 210, 50, 85},
      {785, 4, {10, 10, 10, 50}, 210, 50, 85},  // the fourth control would end at 790
      {790, 4, {10, 10, 10, 10}, 10, 50, 85},   // it ends at the edge
      {50, 2, {10, 50}, 10, 90, 125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const FilterBarOut out = LayoutFilterBar(c.width, Pairs(c.pairs), true, 0);
    ASSERT_EQ(out.controls.size(), c.tops.size());
    for (size_t i = 0; i < c.tops.size(); ++i) EXPECT_EQ(out.controls[i].top, c.tops[i]) << i;
    EXPECT_EQ(out.query.left, c.queryLeft);
    EXPECT_EQ(out.query.top, c.queryTop);
    EXPECT_EQ(out.listTop, c.listTop);
  }
  // Labels are right-aligned in their 70-pixel slot; controls are 100 wide.
  const FilterBarOut one = LayoutFilterBar(800, Pairs(1), false, 0);
  EXPECT_EQ(one.labels[0].left, 10 + 70 - 48);
  EXPECT_EQ(one.controls[0].left, 90);
  EXPECT_EQ(one.controls[0].right, 190);
  // A pair whose label has no window is skipped and takes no place.
  std::vector<FilterPairIn> skipped = Pairs(2);
  skipped[0].labelExists = false;
  EXPECT_EQ(LayoutFilterBar(800, skipped, false, 0).controls[1].left, 90);
}

TEST(PagingBar, TheListFillsTheMiddleAndTheBarLiesAlongTheBottom) {
  const PagingBarOut out = LayoutPagingBar(800, 500, 45);
  EXPECT_EQ(out.list.left, 10);
  EXPECT_EQ(out.list.right, 790);
  EXPECT_EQ(out.list.bottom, 470);
  const LONG lefts[4] = {10, 60, 110, 160};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out.buttons[i].left, lefts[i]);
    EXPECT_EQ(out.buttons[i].top, 475);
    EXPECT_EQ(out.buttons[i].bottom, 495);
  }
  EXPECT_EQ(out.pageCombo.left, 210);
  EXPECT_EQ(out.pageCombo.bottom - out.pageCombo.top, 100);
  EXPECT_EQ(out.sizeCombo.left, 330);
  EXPECT_EQ(out.columns.left, 450);
  EXPECT_EQ(out.exportButton.left, 570);
  EXPECT_EQ(out.exportButton.bottom, 495);
}

// The list-model dialogs: a pair needs at least 90 + 10 + 100 plus the
// margin; the query button wraps when 90 pixels do not fit, an extra button
// when 190 do not.
TEST(ConditionBand, TheQueryButtonWrapsAt90PixelsAndAnExtraButtonAt190) {
  struct Case {
    int width;
    int extras;
    LONG queryTop, queryLeft, extraTop, resultTop;
  } cases[] = {
      {320, 0, 10, 230, -1, 45},  // the pair ends at 230; 230 + 90 fits
      {319, 0, 50, 15, -1, 85},   // wraps, indented by 5
      {510, 1, 10, 230, 10, 45},  // the button ends at 320; 320 + 190 fits
      {509, 1, 10, 230, 50, 85},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const ConditionBandOut out = LayoutConditionBand(c.width, Pairs(1), true, c.extras);
    EXPECT_EQ(out.controls[0].top, 10);  // the first pair never wraps
    EXPECT_EQ(out.query.top, c.queryTop);
    EXPECT_EQ(out.query.left, c.queryLeft);
    if (c.extras) {
      EXPECT_EQ(out.extras[0].top, c.extraTop);
    }
    EXPECT_EQ(out.resultTop, c.resultTop);
  }
  // Narrower than one pair: every pair has a row of its own.
  const ConditionBandOut narrow = LayoutConditionBand(100, Pairs(3), false, 0);
  EXPECT_EQ(narrow.controls[0].top, 10);
  EXPECT_EQ(narrow.controls[1].top, 50);
  EXPECT_EQ(narrow.controls[2].top, 90);
  // A label wider than the minimum keeps its width.
  std::vector<FilterPairIn> wide = Pairs(1);
  wide[0].label.cx = 120;
  EXPECT_EQ(LayoutConditionBand(800, wide, false, 0).controls[0].left, 10 + 120 + 10);
}

// The margin column: the twelfth column of today's match flow from x 10, the
// fifteenth of the history's from the list's left edge (10 here); scrolling
// moves it by the position times overflow / (range - page).
TEST(MarginTip, TheSensitiveSpanFollowsItsColumnAndTheHorizontalScroll) {
  struct Case {
    const char* name;
    int width, column, overflowColumns;
    bool needOverflow;
    int range, page, pos;
    LONG left;
  } cases[] = {
      {"today, no scrolling", 50, 11, 15, false, 0, 0, 0, 560},
      {"today, scrolled", 50, 11, 15, false, 300, 100, 20, 540},      // overflow 350, span 200
      {"history, no overflow", 20, 14, 17, true, 300, 100, 20, 290},  // overflow -60: no shift
      {"history, scrolled", 50, 14, 17, true, 500, 100, 10, 700},     // overflow 450, span 400
      {"history, page covers range", 50, 14, 17, true, 100, 100, 10, 710},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MarginTipIn in;
    in.list = RECT{10, 40, 410, 300};
    in.widths.assign(20, c.width);
    in.origin = 10;
    in.column = c.column;
    in.overflowColumns = c.overflowColumns;
    in.needOverflow = c.needOverflow;
    in.scrollRange = c.range;
    in.scrollPage = c.page;
    in.scrollPos = c.pos;
    const RECT r = MarginTipRect(in);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.right - r.left, c.width);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.bottom, 300);
  }
}

}  // namespace
