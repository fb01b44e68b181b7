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
    bar.date = 20250101 + static_cast<uint32_t>(i / 28 * 100 + i % 28);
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
  double hi = -1e300, lo = 1e300;
  for (int i = figure.FirstShown(); i < figure.DrawEnd(); ++i) {
    hi = std::max<double>(hi, bars[i].high);
    lo = std::min<double>(lo, bars[i].low);
  }
  const RECT plot = figure.PlotRect();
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
    if (c.level > 0) figure.ScrollTo(nullptr, 300 - figure.ShownCount());
    EXPECT_NEAR(c.shown, figure.ShownCount(), 1) << c.level;
    figure.Draw(&surface.dc(), RECT{0, 0, 602, 300});
    for (int index : {figure.FirstShown(), figure.DrawEnd() - 1}) {
      const bool up = bars[index].close >= bars[index].open;
      EXPECT_EQ(up ? rising : falling, WickColour(surface, figure, bars, index)) << c.level << " bar " << index;
    }
  }
}
