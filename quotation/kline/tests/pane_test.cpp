/*
 * Pins the region layout, the period cycle and the zoom of a pane to exact numbers, without
 * drawing anything. The zoom test hangs two figures over the same 300 bars on one pane, changes
 * widths through the pane and reads the result back from the figures. Its steps depend on their
 * order, since each starts from the level, mode and zoom stack the previous one left.
 */
#include <gtest/gtest.h>

#include <vector>

#include "quotation/kline/KLinePane.h"

TEST(KLinePaneLayout, RegionsAndPeriods) {
  std::vector<RECT> two = LayoutRegions(RECT{0, 0, 300, 100}, 2);
  ASSERT_EQ(2u, two.size());
  EXPECT_EQ(60, two[0].bottom);
  EXPECT_EQ(60, two[1].top);
  EXPECT_EQ(100, two[1].bottom);
  // Unlike the two regions above, which share the edge at 60, three regions keep one pixel between
  // them: 0 to 500, 501 to 626, 627 to 800.
  std::vector<RECT> three = LayoutRegions(RECT{0, 0, 300, 800}, 3);
  ASSERT_EQ(3u, three.size());
  EXPECT_EQ(500, three[0].bottom - three[0].top);
  EXPECT_EQ(501, three[1].top);
  EXPECT_EQ(125, three[1].bottom - three[1].top);
  EXPECT_EQ(627, three[2].top);
  EXPECT_EQ(800, three[2].bottom);
  std::vector<RECT> four = LayoutRegions(RECT{0, 0, 300, 500}, 4);
  ASSERT_EQ(4u, four.size());
  EXPECT_EQ(200, four[0].bottom);
  EXPECT_EQ(301, four[1].bottom);
  EXPECT_EQ(500, four[3].bottom);
  EXPECT_EQ(1u, LayoutRegions(RECT{0, 0, 10, 10}, 1).size());
  EXPECT_TRUE(LayoutRegions(RECT{0, 0, 10, 10}, 0).empty());

  struct Step {
    int from, to;
  } cycle[] = {{1, 2}, {4, 5}, {5, 6}, {6, 7}, {8, 9}, {9, 1}, {10, 6}, {0, 6}};
  for (const Step& s : cycle) EXPECT_EQ(s.to, NextPeriodKind(s.from)) << s.from;
  EXPECT_EQ(3, NextPeriodKind(6, 3, 3));
}

TEST(KLinePaneZoom, BarWidthLevelsAndTheZoomStack) {
  const RECT area{0, 0, 402, 200};
  std::vector<KLineBar> bars(300, KLineBar{});
  for (int i = 0; i < 300; ++i) bars[i].date = 20250101 + i;
  CDrawTechKLine price(area, FigureMargins{0, 0, 0, 0}, 4), volume(area, FigureMargins{0, 0, 0, 0}, 4);
  price.SetKLineData(bars.data(), 300);
  volume.SetKLineData(bars.data(), 300);
  KLinePaneCore pane;
  pane.AddFigure(&price);
  pane.AddFigure(&volume);

  pane.ChangeBarWidth(1);  // the default level first
  EXPECT_EQ(7, pane.BarWidthLevel());
  EXPECT_FLOAT_EQ(7, price.Pitch());
  EXPECT_FLOAT_EQ(7, volume.Pitch());
  pane.SetBarWidthLevel(16);
  EXPECT_EQ(0, pane.ChangeBarWidth(1));  // 17 is refused
  EXPECT_EQ(16, pane.BarWidthLevel());
  pane.SetBarWidthLevel(0);
  pane.ChangeBarWidth(-1);  // -1 becomes level 0 with force
  EXPECT_EQ(0, pane.BarWidthLevel());
  pane.SetMode(1);
  EXPECT_EQ(0, pane.ChangeBarWidth(-1));
  pane.SetMode(0);
  pane.SetBarWidthLevel(4);
  // A step of 0 with force keeps level 4 and applies it to the figures, so the zoom below starts
  // from a pitch of 4.
  pane.ChangeBarWidth(0, true);
  price.ScrollTo(nullptr, 200);
  volume.ScrollTo(nullptr, 200);

  // A range zoom stacks its way back; GoBack and a narrower step undo it.
  ZoomInAndOutData range;
  // The expected pitch of 8 fits 50 bars into the 402 pixels (50 x 8 = 400). The next node holds
  // the way back: its 4 is the pitch that GoBack restores.
  range.kind = 1;
  range.a = 50;
  range.b = 250;
  range.next = new ZoomInAndOutData;
  range.next->kind = 2;
  range.next->a = 4;
  range.next->b = 250;
  pane.ApplyZoom(range);
  EXPECT_FLOAT_EQ(8, price.Pitch());
  EXPECT_FLOAT_EQ(8, volume.Pitch());
  EXPECT_EQ(1u, pane.ZoomDepth());
  EXPECT_EQ(1, pane.GoBack());
  EXPECT_FLOAT_EQ(4, price.Pitch());
  EXPECT_EQ(0u, pane.ZoomDepth());
  EXPECT_EQ(0, pane.GoBack());

  pane.ApplyZoom(range);
  // With a zoom on the stack, the narrower step returns to pitch 4 instead of lowering the level.
  EXPECT_EQ(0, pane.ChangeBarWidth(-1));
  EXPECT_FLOAT_EQ(4, price.Pitch());
  pane.ApplyZoom(range);
  ZoomInAndOutData clear;
  clear.kind = 5;
  pane.ApplyZoom(clear);
  EXPECT_EQ(0u, pane.ZoomDepth());
}
