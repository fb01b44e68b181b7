/*
 * Draws synthetic bars into memory surfaces and checks single pixels against colours worked out
 * from the bar data. One helper builds bars whose direction and month follow from their index, the
 * other finds the pixel to probe from the figure's own plot rectangle and shown range. The probe
 * therefore needs a figure that already has its data, scroll position and level.
 */
#include <gtest/gtest.h>

#include <vector>

#include "quotation/chart/tests/support.h"
#include "quotation/kline/KLineFigure.h"

namespace {
std::vector<KLineBar> WaveBars(int n) {
  std::vector<KLineBar> bars(n);
  for (int i = 0; i < n; ++i) {
    KLineBar& bar = bars[i];
    bar = KLineBar{};
    // Every 28 bars start a new month: bar 27 is 20250128 and bar 28 is 20250201. The months stay
    // valid up to 336 bars.
    bar.date = 20250101 + static_cast<uint32_t>(i / 28 * 100 + i % 28);
    // The middle price climbs from 5000 to 6000 over 20 bars and falls back over the next 20. Odd
    // bars rise and even bars fall, by 40 each, and the wicks reach 40 beyond the body.
    const int mid = 5000 + (i % 40 < 20 ? i % 40 : 40 - i % 40) * 50;
    bar.open = mid - (i % 2 ? 20 : -20);
    bar.close = mid + (i % 2 ? 20 : -20);
    bar.high = mid + 60;
    bar.low = mid - 60;
  }
  return bars;
}

// The colour of the wick just below a bar's high, where no body lies.
COLORREF WickColour(MemorySurface& surface, const CDrawTechKLine& figure, const std::vector<KLineBar>& bars,
                    int index) {
  // The scale spans only the bars on the page, so the same bar lands on another y once the figure
  // is scrolled.
  double hi = -1e300, lo = 1e300;
  for (int i = figure.FirstShown(); i < figure.DrawEnd(); ++i) {
    hi = std::max<double>(hi, bars[i].high);
    lo = std::min<double>(lo, bars[i].low);
  }
  const RECT plot = figure.PlotRect();
  // The highest price maps to the top of the plot and the lowest to its bottom; the extra pixel
  // steps down from the tip into the wick.
  const int y = static_cast<int>(plot.bottom - (bars[index].high - lo) * (plot.bottom - plot.top) / (hi - lo)) + 1;
  return surface.Pixel(static_cast<int>(figure.XOfBar(index)), y);
}
}  // namespace

// 300 bars at zoom levels 0, 7 and 16, and over a time axis: every page
// draws its first and last bar in the colour of its direction.
TEST(KLineRender, BarsAtZoomLevelsAndOverATimeAxis) {
  const std::vector<KLineBar> bars = WaveBars(300);
  const COLORREF rising = RGB(255, 60, 60), falling = RGB(0, 255, 230);
  struct Case {
    int level;
    int shown;
  } cases[] = {{0, 300}, {7, 85}, {16, 7}, {-1, 300}};
  for (const Case& c : cases) {
    MemorySurface surface(602, 300);
    CDrawTechKLine figure(RECT{0, 0, 602, 300}, FigureMargins{0, 0, 0, 0}, c.level);
    figure.SetKLineData(bars.data(), 300);
    // Moves to the last page, so that bar 299 is among those drawn. Level 0 and the time axis show
    // all 300 bars and need no scrolling.
    if (c.level > 0) figure.ScrollTo(nullptr, 300 - figure.ShownCount());
    EXPECT_NEAR(c.shown, figure.ShownCount(), 1) << c.level;
    figure.Draw(&surface.dc(), RECT{0, 0, 602, 300});
    for (int index : {figure.FirstShown(), figure.DrawEnd() - 1}) {
      const bool up = bars[index].close >= bars[index].open;
      EXPECT_EQ(up ? rising : falling, WickColour(surface, figure, bars, index)) << c.level << " bar " << index;
    }
  }
}

// Period separators: the next bar whose label changes, and dotted lines at
// least 20 pixels apart where the month (days) or the time (minutes)
// changes.
TEST(KLineRender, PeriodSeparatorsMarkLabelChangesAtLeastTwentyPixelsApart) {
  const std::vector<KLineBar> days = WaveBars(300);  // 28 days to a month
  struct Label {
    int kind, index, next;
    const char* label;
  } labels[] = {
      {6, 0, 0, "2025/01"}, {6, 1, 28, "2025/02"}, {6, 28, 28, "2025/02"}, {6, 29, 56, "2025/03"},
      {7, 1, -1, ""},       {6, 300, -1, ""},      {6, -1, -1, ""},
  };
  // The search includes the starting bar: 28 finds itself, while 29 goes on to 56. It gives -1
  // when no later label changes or the index lies outside the bars.
  for (const Label& l : labels) {
    std::string label;
    EXPECT_EQ(l.next, CDrawTechKLine::NextAxisLabel(days.data(), 300, l.kind, l.index, &label)) << l.index;
    if (l.next >= 0) {
      EXPECT_EQ(l.label, label) << l.index;
    }
  }

  MemorySurface surface(602, 300);
  CDrawTechKLine figure(RECT{0, 0, 602, 300}, FigureMargins{0, 0, 0, 0}, 4);
  figure.SetKLineData(days.data(), 300);
  figure.ScrollTo(nullptr, 300 - figure.ShownCount());
  EXPECT_TRUE(figure.DrawPeriodSeparators(&surface.dc()).empty()) << "a figure without a pane's period";
  figure.SetPeriodKind(6);
  figure.SetChartOptions(KLineOption::PeriodSeparators);
  figure.Draw(&surface.dc(), RECT{0, 0, 602, 300});
  MemorySurface again(602, 300);
  // A second, empty surface gets the separators alone, so their dots can be counted exactly.
  const std::vector<int> lines = figure.DrawPeriodSeparators(&again.dc());
  ASSERT_FALSE(lines.empty());
  for (int x : lines) {
    const int index = figure.IndexOfPoint(x, 100, false);
    // The check below reads the bar before this one, so index 0 must stop the test here.
    ASSERT_GE(index, 1);
    EXPECT_NE(days[index].date / 100, days[index - 1].date / 100) << "a month starts at x " << x;
    const RECT plot = figure.PlotRect();
    int dots = 0;
    for (int y = plot.top; y < plot.bottom; ++y) dots += again.Pixel(x, y) == RGB(168, 0, 0);
    // Adding 2 rounds the division up, as the first pixel of the plot has a dot: 100 rows give 34
    // dots.
    EXPECT_EQ((plot.bottom - plot.top + 2) / 3, dots) << "one pixel in three at x " << x;
    // Here the bars share the surface and may cover some dots, so more than half is enough.
    int drawn = 0;
    for (int y = plot.top; y < plot.bottom; ++y) drawn += surface.Pixel(x, y) == RGB(168, 0, 0);
    EXPECT_GT(drawn, dots / 2) << "Draw draws them with the option, at x " << x;
  }
  // minute bars change their label at every bar: the lines keep 20 pixels apart
  std::vector<KLineBar> minutes = days;
  // Minute dates pack years since 1990, month, day, hour and minute into decimal digits: bar 75 is
  // 3501061015, 10:15 on January 6. The unsigned factors matter, because the value exceeds a
  // signed 32-bit int.
  for (int i = 0; i < 300; ++i)
    minutes[i].date = (2025 - 1990) * 100000000u + 1 * 1000000u + 6 * 10000u + (9 + i / 60) * 100u + i % 60;
  figure.SetKLineData(minutes.data(), 300);
  figure.SetPeriodKind(1);
  MemorySurface dense(602, 300);
  const std::vector<int> close = figure.DrawPeriodSeparators(&dense.dc());
  ASSERT_GT(close.size(), 5u);
  for (size_t i = 1; i < close.size(); ++i) EXPECT_GT(close[i] - close[i - 1], 19) << i;
}
