#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/wingdi_record.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/Plot.h"
#include "quotation/chart/tests/support.h"
#include "quotation/kline/KLineFigure.h"

namespace {
// The plot is 402 pixels wide: 400 after the two-pixel rule.
const RECT Area{0, 0, 402, 200};
const FigureMargins NoMargins{0, 0, 0, 0};

std::vector<KLineBar> MakeBars(int n) {
  std::vector<KLineBar> bars(n);
  for (int i = 0; i < n; ++i) {
    KLineBar& bar = bars[i];
    bar = KLineBar{};
    bar.date = 20250101 + static_cast<uint32_t>(i / 28 * 100 + i % 28);
    bar.open = 1000 + i;
    bar.close = 1000 + i + (i % 2 ? 5 : -5);
    bar.high = 1000 + i + 10;
    bar.low = 1000 + i - 10;
    bar.volume = 100;
  }
  return bars;
}

// The range of the bars' highs and lows over a run, as an indicator gives it.
class RangeIndicator : public KLineIndicator {
 public:
  explicit RangeIndicator(const std::vector<KLineBar>& bars) : bars_(bars) {}
  void CalcMaxMin(int first, int end) override {
    max_ = -2147483648.0;
    min_ = 2147483647.0;
    for (int i = std::max(first, 0); i < end && i < static_cast<int>(bars_.size()); ++i) {
      max_ = std::max<double>(max_, bars_[i].high);
      min_ = std::min<double>(min_, bars_[i].low);
    }
    ++calls;
  }
  double GetMax() const override { return max_; }
  double GetMin() const override { return min_; }
  bool IsKLine() const override { return true; }
  int calls = 0;

 private:
  const std::vector<KLineBar>& bars_;
  double max_ = 0, min_ = 0;
};
}  // namespace

TEST(KLineFigureZoom, LevelsGivePitchAndBodyWidth) {
  CDrawTechKLine figure(Area, NoMargins, 4);
  EXPECT_FLOAT_EQ(4, figure.Pitch());
  EXPECT_FLOAT_EQ(3, figure.BodyWidth());
  EXPECT_EQ(100, figure.ShownCount());
  struct Step {
    int level;
    float pitch, body;
  } steps[] = {
      {5, 5, 3},     // 4 is even: the odd-width rule gives 3
      {6, 6, 5},     // 3 was not above 3: w - 1
      {12, 40, 29},  // above 3: w - w / 4 = 30, made odd
      {20, 80, 59},  // clamped to level 16
      {1, 1, 1},     // 0.75 below 1 becomes 1
  };
  for (const Step& s : steps) {
    figure.SetZoomLevel(s.level);
    EXPECT_FLOAT_EQ(s.pitch, figure.Pitch()) << s.level;
    EXPECT_FLOAT_EQ(s.body, figure.BodyWidth()) << s.level;
  }
  EXPECT_EQ(0, figure.SetZoomLevel(-1));  // refused without a source figure
  EXPECT_FLOAT_EQ(1, figure.Pitch());

  // Fit-all with no records: pitch 2, body 1; with records, all of them.
  CDrawTechKLine fit(Area, NoMargins, 0);
  std::vector<KLineBar> none;
  fit.SetKLineData(none.data(), 0);
  EXPECT_FLOAT_EQ(2, fit.Pitch());
  EXPECT_FLOAT_EQ(1, fit.BodyWidth());
  const std::vector<KLineBar> bars = MakeBars(100);
  fit.SetKLineData(bars.data(), 100);
  EXPECT_FLOAT_EQ(4, fit.Pitch());
  EXPECT_EQ(100, fit.ShownCount());
  EXPECT_EQ(0, fit.FirstShown());

  CDrawTechKLine wide(Area, NoMargins, 7);
  wide.SetSingleFigurePane(true);
  wide.SetZoomLevel(11);
  EXPECT_FLOAT_EQ(123, wide.Pitch());
  EXPECT_FLOAT_EQ(91.25f, wide.BodyWidth());  // 92.25, its even integer part lowered by one

  CDrawTechKLine copy(Area, NoMargins, 2);
  copy.SetZoomLevel(-1, nullptr, &wide);
  EXPECT_FLOAT_EQ(123, copy.Pitch());
}

TEST(KLineFigureLayout, PositionsIndexesAndPoints) {
  const std::vector<KLineBar> bars = MakeBars(300);
  CDrawTechKLine figure(Area, NoMargins, 4);
  figure.SetKLineData(bars.data(), 300);
  EXPECT_EQ(0, figure.FirstShown());  // a full page from the start stays
  figure.ScrollTo(nullptr, 200);
  ASSERT_EQ(101u, figure.Positions().size());
  EXPECT_FLOAT_EQ(3, figure.Positions()[0].x);  // body 3 / 2 + left + 2
  EXPECT_FLOAT_EQ(7, figure.Positions()[1].x);
  EXPECT_EQ(402, figure.Positions()[100].index);  // the extra entry holds the plot right
  EXPECT_EQ(14, figure.PlotRect().top);           // room for the title line

  EXPECT_DOUBLE_EQ(3, figure.XOfBar(200));
  EXPECT_DOUBLE_EQ(-1, figure.XOfBar(199));
  EXPECT_DOUBLE_EQ(-1, figure.XOfBar(300));
  struct Hit {
    int x;
    int expect;
  } loose[] = {{3, 200}, {4, 200}, {5, 201}, {0, 199}, {-6, 198}, {399, 299}};
  for (const Hit& h : loose) EXPECT_EQ(h.expect, figure.IndexOfPoint(h.x, 50, false)) << h.x;
  EXPECT_EQ(200, figure.IndexOfPoint(2, 50, true));
  EXPECT_EQ(-1, figure.IndexOfPoint(2, 5, true));  // above the plot

  figure.max = 110;
  figure.min = 100;
  POINT p = figure.PointOfValue(200, 105);
  EXPECT_EQ(3, p.x);
  EXPECT_EQ(200 - 93, p.y);  // 5 of 10 over 186 pixels
  EXPECT_LT(figure.PointOfValue(199, 105).x, figure.PlotRect().left);
  figure.min = 110;
  EXPECT_EQ(-1, figure.PointOfValue(200, 105).x);

  // A cursor beyond the page brings its bar to the page's end.
  figure.ScrollTo(nullptr, 0);
  figure.SetCursorIndex(150);
  figure.Recalc();
  EXPECT_EQ(51, figure.FirstShown());

  CDrawTechKLine axis(Area, NoMargins, -1);
  axis.SetDataCount(241);
  EXPECT_EQ(KLineMode::TimeAxis, axis.Mode());
  EXPECT_EQ(241, axis.ShownCount());
  EXPECT_FLOAT_EQ(400.0f / 240, axis.Pitch());
  EXPECT_FLOAT_EQ(1.5f, axis.Positions()[0].x);
  EXPECT_EQ(0, axis.IndexOfPoint(2, 50, true));
  EXPECT_EQ(-1, axis.IndexOfPoint(1, 50, true));  // left of the first span
  EXPECT_EQ(240, axis.IndexOfPoint(401, 50, true));
}

TEST(KLineFigureDates, FindBarByDateAndBarTimes) {
  std::vector<KLineBar> bars(3, KLineBar{});
  bars[0].date = 20260105;
  bars[1].date = 20260106;
  bars[2].date = 20260108;
  CDrawTechKLine figure(Area, NoMargins, 7);
  int nearest = 0;
  EXPECT_EQ(-2, figure.FindBarByDate(20260105, nearest));
  figure.SetKLineData(bars.data(), 3);
  struct Case {
    uint32_t date;
    int index, nearest;
  } cases[] = {{20260105, 0, -1}, {20260106, 1, 0},   {20260108, 2, 1},
               {20260107, -1, 1}, {20260101, -1, -1}, {20260109, -1, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.index, figure.FindBarByDate(c.date, nearest)) << c.date;
    if (c.index == -1) {
      EXPECT_EQ(c.nearest, nearest) << c.date;
    }
  }

  BarTime t;
  t.year = 2026;
  t.month = 12;
  t.day = 16;
  t.hour = 9;
  t.minute = 30;
  const uint32_t minute = CDrawTechKLine::EncodeBarTime(1, t);
  EXPECT_EQ(3612160930u, minute);
  EXPECT_GT(minute, static_cast<uint32_t>(INT32_MAX));
  BarTime back;
  EXPECT_EQ(1, CDrawTechKLine::DecodeBarTime(1, minute, back));
  EXPECT_EQ(2026, back.year);
  EXPECT_EQ(12, back.month);
  EXPECT_EQ(16, back.day);
  EXPECT_EQ(9, back.hour);
  EXPECT_EQ(30, back.minute);
  EXPECT_EQ(20261216u, CDrawTechKLine::EncodeBarTime(6, t));
  EXPECT_EQ(11u, CDrawTechKLine::EncodeBarTime(11, t));
  EXPECT_EQ(10, CDrawTechKLine::DecodeBarTime(11, minute, back));
  EXPECT_EQ(0, back.year);
}

TEST(KLineFigureZoom, ZoomRecordsByKind) {
  const std::vector<KLineBar> bars = MakeBars(300);
  CDrawTechKLine figure(Area, NoMargins, 4);
  figure.SetKLineData(bars.data(), 300);
  figure.ScrollTo(nullptr, 200);

  ZoomInAndOutData tooWide;
  tooWide.kind = 3;
  tooWide.a = 100 * 80;  // 4 + 80 is above 80
  tooWide.b = 300;
  EXPECT_EQ(0, figure.ZoomCommand(&tooWide));
  EXPECT_FLOAT_EQ(4, figure.Pitch());
  EXPECT_EQ(100, figure.ShownCount());

  ZoomInAndOutData delta;
  delta.kind = 3;
  delta.a = 100;  // one pixel more per bar
  delta.b = 300;
  EXPECT_EQ(1, figure.ZoomCommand(&delta));
  EXPECT_FLOAT_EQ(5, figure.Pitch());
  EXPECT_FLOAT_EQ(3, figure.BodyWidth());  // 4 is above 3: less a quarter
  EXPECT_EQ(80, figure.ShownCount());
  EXPECT_EQ(300, figure.CursorIndex());  // the draw end, one past the last bar

  ZoomInAndOutData back;
  back.kind = 4;
  back.a = 4;
  back.b = 300;
  EXPECT_EQ(1, figure.ZoomCommand(&back));
  EXPECT_FLOAT_EQ(4, figure.Pitch());

  // A range of 50 bars with the newest at the right: the first bar is the
  // range's end less the shown count, never below 0.
  figure.SetChartOptions(KLineOption::RightAligned);
  ZoomInAndOutData range;
  range.kind = 1;
  range.a = 50;
  range.b = 30;
  EXPECT_EQ(1, figure.ZoomCommand(&range));
  EXPECT_FLOAT_EQ(8, figure.Pitch());
  EXPECT_FLOAT_EQ(5, figure.BodyWidth());  // 7 less a quarter
  EXPECT_EQ(50, figure.ShownCount());
  EXPECT_EQ(0, figure.FirstShown());
  EXPECT_EQ(30, figure.CursorIndex());

  ZoomInAndOutData clear;
  clear.kind = 5;
  clear.a = 1;
  EXPECT_EQ(0, figure.ZoomCommand(&clear));
  EXPECT_EQ(0, figure.ZoomCommand(nullptr));
  ZoomInAndOutData zero;
  zero.kind = 1;
  EXPECT_EQ(0, figure.ZoomCommand(&zero));
}

TEST(KLineFigureScroll, ScrollCodesAndTheVerticalWindow) {
  const std::vector<KLineBar> bars = MakeBars(300);
  CDrawTechKLine figure(Area, NoMargins, 4);
  figure.SetKLineData(bars.data(), 300);
  figure.ScrollTo(nullptr, 200);
  figure.ScrollBy(nullptr, 10, 17);  // without an indicator nothing happens
  EXPECT_EQ(200, figure.FirstShown());

  auto* indicator = new RangeIndicator(bars);
  figure.SetIndicator(indicator);
  figure.ScrollBy(nullptr, 50, 17);
  EXPECT_EQ(50, figure.FirstShown());
  EXPECT_DOUBLE_EQ(1040, figure.min);  // bars 50 .. 149
  EXPECT_DOUBLE_EQ(1159, figure.max);
  figure.ScrollBy(nullptr, 5000);
  EXPECT_EQ(299, figure.FirstShown());
  figure.ScrollBy(nullptr, -5);
  EXPECT_EQ(0, figure.FirstShown());

  // Pan mode begins: the page's range over the pixels of the whole range.
  figure.ScrollBy(nullptr, 0, 17);
  figure.ScrollBy(nullptr, 0, 7);
  const double perPixel = (1109.0 - 990.0) / 186;
  EXPECT_DOUBLE_EQ(perPixel, figure.valueStep);
  EXPECT_EQ(static_cast<int>((1309.0 - 990.0) / perPixel), figure.Window().flag);
  EXPECT_FLOAT_EQ(static_cast<float>(990.0 / perPixel), figure.Window().low);
  EXPECT_FLOAT_EQ(figure.Window().low + 186, figure.Window().high);
  const float low = figure.Window().low, high = figure.Window().high;
  figure.ScrollBy(nullptr, 10, 8);
  EXPECT_FLOAT_EQ(low - 10, figure.Window().low);
  EXPECT_FLOAT_EQ(high - 10, figure.Window().high);
  figure.ScrollBy(nullptr, 4, 11);
  EXPECT_FLOAT_EQ(low - 14, figure.Window().low);
  EXPECT_FLOAT_EQ(high - 10, figure.Window().high);
  EXPECT_EQ(1, figure.SetVertRange(0, 1, 11));
  EXPECT_EQ(0, figure.SetVertRange(5, 5));
}

TEST(KLineFigureReplay, ReplayStepsAndReturns) {
  const std::vector<KLineBar> bars = MakeBars(300);
  CDrawTechKLine figure(Area, NoMargins, 4);
  figure.SetKLineData(bars.data(), 300);
  figure.SetIndicator(new RangeIndicator(bars));
  figure.ScrollTo(nullptr, 200);
  figure.StartReplay();
  EXPECT_FLOAT_EQ(6, figure.Pitch());
  EXPECT_EQ(66, figure.ShownCount());
  EXPECT_EQ(0, figure.FirstShown());
  EXPECT_EQ(0, figure.ReplayEnd());
  figure.StepReplay(10);
  EXPECT_EQ(10, figure.ReplayEnd());
  EXPECT_EQ(0, figure.FirstShown());
  figure.StepReplay(100);
  EXPECT_EQ(110, figure.ReplayEnd());
  EXPECT_EQ(44, figure.FirstShown());
  figure.StepReplay(1000);  // limited to the replay's end
  EXPECT_EQ(300, figure.ReplayEnd());
  figure.StepReplay(-300);
  EXPECT_EQ(0, figure.ReplayEnd());
  EXPECT_EQ(0, figure.FirstShown());
  figure.StopReplay();
  EXPECT_EQ(-1, figure.ReplayEnd());
  EXPECT_FLOAT_EQ(4, figure.Pitch());
  EXPECT_EQ(200, figure.FirstShown());
}

namespace {
// An indicator of lines, not of price bars.
class LineIndicator : public KLineIndicator {
 public:
  void CalcMaxMin(int, int) override {}
  double GetMax() const override { return 10; }
  double GetMin() const override { return 0; }
};
}  // namespace

TEST(KLineFigureZoom, FitAllIsTakenOnlyOverAPageOfBars) {
  const std::vector<KLineBar> bars = MakeBars(300);
  struct Case {
    int bars, level, taken;
  } cases[] = {
      {300, 0, 1}, {300, -3, 1},  // clamped to fit-all
      {10, 0, 0},  {10, -1, 0},   // fewer bars than the page shows
      {10, 3, 1},  {10, 20, 1},  {0, 5, 1},
  };
  for (const Case& c : cases) {
    CDrawTechKLine figure(Area, NoMargins, 7);
    figure.SetKLineData(bars.data(), c.bars);
    ASSERT_GT(figure.ShownCount(), 10);
    EXPECT_EQ(figure.MeasureFitAll(c.level), c.taken) << c.bars << " bars, level " << c.level;
  }

  // measuring for fit-all gives a figure of lines the text height as its
  // division height; price bars keep theirs
  CDrawTechKLine lines(Area, NoMargins, 7), prices(Area, NoMargins, 7);
  lines.SetIndicator(new LineIndicator);
  prices.SetIndicator(new RangeIndicator(bars));
  ASSERT_TRUE(lines.GetPlot());
  int textHeight = 0;
  lines.GetPlot()->CalcMargins(&textHeight, false, nullptr);
  ASSERT_GT(textHeight, 0);
  ASSERT_NE(textHeight, lines.divHeight);
  const int before = prices.divHeight;
  lines.MeasureFitAll(0);
  prices.MeasureFitAll(0);
  EXPECT_EQ(lines.divHeight, textHeight);
  EXPECT_EQ(prices.divHeight, before);
  lines.divHeight = before;
  lines.MeasureFitAll(4);
  EXPECT_EQ(lines.divHeight, before) << "only fit-all measures";
}

// A moving-cost figure shows its distribution over day bars only: in other
// periods, or without bars, it writes its notice centred in its place.
TEST(KLineFigureMoveCost, OutsideDayBarsTheNoticeIsWrittenCentred) {
  ChartTestFolder folder;
  CDrawTechKLine figure;
  figure.SetRect(RECT{0, 0, 300, 200}, nullptr);
  CDC dc;
  dc.Attach(PlatformCreateRecordingDC(nullptr));
  HBITMAP bitmap = CreateCompatibleBitmap(dc.m_hDC, 300, 200);
  HGDIOBJ oldBitmap = SelectObject(dc.m_hDC, bitmap);
  std::vector<KLineBar> bars(30, KLineBar{});
  for (int i = 0; i < 30; ++i)
    bars[i].date = 20260101 + i, bars[i].close = bars[i].open = bars[i].high = bars[i].low = 100;
  struct Case {
    int period;
    bool bars;
    bool notice;
  } cases[] = {{1, true, true}, {7, true, true}, {6, false, true}, {6, true, false}};
  for (const Case& c : cases) {
    figure.SetPeriodKind(c.period);
    figure.SetKLineData(c.bars ? bars.data() : nullptr, c.bars ? 30 : 0);
    PlatformTakeRecords(dc.m_hDC);
    figure.Draw(&dc, RECT{0, 0, 300, 200});
    const std::vector<GdiRecord> texts = PlatformRecordsOf(PlatformTakeRecords(dc.m_hDC), "DrawText");
    ASSERT_EQ(texts.size(), c.notice ? 1u : 0u) << c.period << c.bars;
    if (!c.notice) continue;
    EXPECT_EQ(texts[0].text, "移动成本分布\r只能在日线图上显示");
    EXPECT_EQ(texts[0].args, (std::vector<int>{0, 0, 300, 200, DT_CENTER | DT_VCENTER})) << texts[0].str();
  }
  SelectObject(dc.m_hDC, oldBitmap);
  DeleteObject(bitmap);
}

// Over day bars the moving-cost figure draws the distribution of its cursor
// bar in the view the chart options choose, with the legend's date; without
// a view bit it draws nothing. A price figure draws it inside only with both
// options 0x400000 and 0x200000.
TEST(KLineFigureMoveCost, OverDayBarsTheCursorBarsDistributionIsDrawnInTheChosenView) {
  ChartTestFolder folder;
  CDC dc;
  dc.Attach(PlatformCreateRecordingDC(nullptr));
  HBITMAP bitmap = CreateCompatibleBitmap(dc.m_hDC, 402, 200);
  HGDIOBJ oldBitmap = SelectObject(dc.m_hDC, bitmap);
  std::vector<KLineBar> bars = MakeBars(40);
  auto drawn = [&](CDrawTechKLine& figure) {
    PlatformTakeRecords(dc.m_hDC);
    figure.Draw(&dc, Area);
    return PlatformTakeRecords(dc.m_hDC);
  };
  auto dateLine = [](const std::vector<GdiRecord>& records) {
    for (const GdiRecord& text : PlatformRecordsOf(records, "TextOut"))
      if (text.text.rfind("成本分布日期：", 0) == 0) return text.text;
    return std::string();
  };

  CDrawTechKLine cost;
  cost.SetRect(Area, nullptr);
  cost.SetPeriodKind(6);
  cost.SetKLineData(bars.data(), 40);
  cost.SetCursorIndex(25);
  std::vector<GdiRecord> records = drawn(cost);
  EXPECT_TRUE(PlatformRecordsOf(records, "LineTo").empty()) << "no view chosen";
  EXPECT_TRUE(PlatformRecordsOf(records, "DrawText").empty()) << "no notice over day bars";
  cost.SetChartOptions(0x1000000);  // by age
  records = drawn(cost);
  EXPECT_FALSE(PlatformRecordsOf(records, "LineTo").empty());
  EXPECT_EQ(dateLine(records), "成本分布日期：" + std::to_string(bars[25].date));
  cost.SetCursorIndex(-1);  // the newest bar without a cursor
  EXPECT_EQ(dateLine(drawn(cost)), "成本分布日期：" + std::to_string(bars[39].date));
  cost.SetPeriodKind(7);
  records = drawn(cost);
  EXPECT_TRUE(dateLine(records).empty());
  EXPECT_EQ(PlatformRecordsOf(records, "DrawText").size(), 1u) << "the notice";

  CDrawTechKLine price(Area, NoMargins, 7);
  price.SetIndicator(new RangeIndicator(bars));
  price.SetPeriodKind(6);
  price.SetKLineData(bars.data(), 40);
  for (uint32_t options : {0x1000000u, 0x1400000u, 0x1200000u}) {
    price.SetChartOptions(options);
    EXPECT_TRUE(dateLine(drawn(price)).empty()) << std::hex << options;
  }
  price.SetChartOptions(0x1600000);
  EXPECT_FALSE(dateLine(drawn(price)).empty());
  price.SetPeriodKind(1);
  EXPECT_TRUE(dateLine(drawn(price)).empty()) << "minute bars";

  // Without 0x200000 the view's side figure (object 40008) takes the price
  // figure's bars, cursor and range and draws the distribution itself.
  CQVView view;
  CDrawTechKLine side;
  side.SetObjectID(CDrawTechKLine::MoveCostSideId, 2);
  side.SetRect(RECT{0, 0, 120, 200}, nullptr);
  view.objects.push_back(&side);
  price.SetView(&view);
  price.SetPeriodKind(6);
  price.SetCursorIndex(30);
  price.SetChartOptions(0x1400000);
  EXPECT_TRUE(dateLine(drawn(price)).empty()) << "not inside";
  EXPECT_EQ(side.Bars(), bars.data());
  double hi = 0, lo = 0, sideHi = 0, sideLo = 0;
  ASSERT_TRUE(price.DrawnRange(hi, lo));
  ASSERT_TRUE(side.DrawnRange(sideHi, sideLo));
  EXPECT_EQ(hi, sideHi);
  EXPECT_EQ(lo, sideLo);
  EXPECT_EQ(dateLine(drawn(side)), "成本分布日期：" + std::to_string(bars[30].date));
  SelectObject(dc.m_hDC, oldBitmap);
  DeleteObject(bitmap);
}

// The hit tests of the indicator objects: the bar whose body holds the
// point, counted from the first bar asked; the bar near whose value a line
// passes, counted from the first shown bar.
TEST(KLineFigureHitTests, TheBarUnderThePointAndTheLineNearIt) {
  std::vector<KLineBar> bars = MakeBars(60);
  for (KLineBar& bar : bars) bar.open = bar.close - 8;  // bodies 8 high
  CDrawTechKLine figure(Area, NoMargins, 6);            // pitch 6, body 5
  EXPECT_EQ(-1, figure.HitTestBar(100, 100, -1, 10)) << "no bars";
  figure.SetIndicator(new RangeIndicator(bars));
  figure.SetKLineData(bars.data(), 60);
  ASSERT_GT(figure.ShownCount(), 60);
  double hi = 0, lo = 0;
  ASSERT_TRUE(figure.DrawnRange(hi, lo));
  auto barPoint = [&](int index) {
    const KLineBar& bar = bars[index];
    return POINT{static_cast<int>(figure.XOfBar(index)), figure.YOfValue(bar.close - 4, hi, lo)};
  };
  POINT at = barPoint(20);
  EXPECT_EQ(20, figure.HitTestBar(at.x, at.y, 0, 60));
  EXPECT_EQ(10, figure.HitTestBar(at.x, at.y, 10, 50)) << "counted from the first bar asked";
  EXPECT_EQ(-1, figure.HitTestBar(at.x, at.y, 30, 30)) << "outside the bars asked";
  EXPECT_EQ(-1, figure.HitTestBar(at.x + 3, at.y, 0, 60)) << "between two bodies";
  EXPECT_EQ(-1, figure.HitTestBar(at.x, figure.YOfValue(bars[20].high + 50, hi, lo), 0, 60)) << "above the body";
  EXPECT_EQ(-1, figure.HitTestBar(at.x, at.y, -2, 60));

  std::vector<int32_t> line(60, INT32_MAX);
  for (int i = 10; i < 60; ++i) line[i] = bars[i].high;
  const POINT onLine{static_cast<int>(figure.XOfBar(30)), figure.YOfValue(bars[30].high, hi, lo)};
  EXPECT_EQ(30, figure.HitTestCurve(onLine, line, 0, 0));
  EXPECT_EQ(-1, figure.HitTestCurve(POINT{onLine.x, onLine.y + 40}, line, 0, 0));
  const POINT beforeLine{static_cast<int>(figure.XOfBar(5)), figure.YOfValue(bars[5].high, hi, lo)};
  EXPECT_EQ(-1, figure.HitTestCurve(beforeLine, line, 0, 0)) << "no values there";
  EXPECT_EQ(-1, figure.HitTestCurve(onLine, std::vector<int32_t>(), 0, 0));
}

// The moving-cost figure's corner icons: images 27, 59, 58 and 57 from the
// plot's right end leftwards; none without the chart image list.
TEST(KLineFigureCorner, TheFourIconsLieAtTheRightEndOfTheTopEdge) {
  if (GetPublicData()->GetImageList().m_hImageList) GTEST_SKIP() << "the program's image list is loaded";
  CDrawTechKLine figure;
  figure.SetRect(RECT{0, 0, 300, 200}, nullptr);
  MemorySurface blank(300, 200);
  figure.DrawCornerIcons(&blank.dc(), RECT{0, 0, 300, 200});
  const int right = figure.PlotRect().right;
  EXPECT_EQ(RGB(255, 255, 255), blank.Pixel(right - 8, 7)) << "no image list";
  const SquareImages squares(60);
  ASSERT_TRUE(squares.Made());
  MemorySurface surface(300, 200);
  figure.DrawCornerIcons(&surface.dc(), RECT{0, 0, 300, 200});
  const int expected[] = {27, 59, 58, 57};
  for (int slot = 0; slot < 4; ++slot)
    EXPECT_EQ(SquareImages::Of(expected[slot]), surface.Pixel(right - 16 * slot - 8, 7)) << slot;
  EXPECT_EQ(RGB(255, 255, 255), surface.Pixel(right - 16 * 4 - 8, 7)) << "four icons only";
}

// Figures of one region write their titles one after another; a title of
// another cursor bar is erased first.
TEST(KLineFigureTitle, TitlesFollowOneAnotherAndAnOldOneIsErased) {
  const std::vector<KLineBar> bars = MakeBars(60);
  CDrawTechKLine first(Area, NoMargins, 7), second(Area, NoMargins, 7);
  first.SetIndicator(new RangeIndicator(bars));
  second.SetIndicator(new RangeIndicator(bars));
  for (CDrawTechKLine* figure : {&first, &second}) {
    figure->SetRect(Area, nullptr);
    figure->SetKLineData(bars.data(), 60);
    figure->SetCursorIndex(59);
  }
  second.SetTitleNeighbour(&first);
  second.SetTitleOffset(4);
  CDC dc;
  dc.Attach(PlatformCreateRecordingDC(nullptr));
  HBITMAP bitmap = CreateCompatibleBitmap(dc.m_hDC, 402, 200);
  HGDIOBJ oldBitmap = SelectObject(dc.m_hDC, bitmap);
  const std::vector<TitleItem> items{{"日线", RGB(192, 192, 192)}, {"MA5:1.25", RGB(255, 0, 0)}};
  PlatformTakeRecords(dc.m_hDC);
  const int end = first.DrawTitle(&dc, items);
  std::vector<GdiRecord> texts = PlatformRecordsOf(PlatformTakeRecords(dc.m_hDC), "TextOut");
  ASSERT_EQ(2u, texts.size());
  const RECT band = first.GetTitleRect();
  EXPECT_EQ(first.PlotRect().left + 1, band.left);
  EXPECT_EQ(first.PlotRect().top, band.bottom);
  EXPECT_EQ(end, band.right) << "the title area ends where the title does";
  EXPECT_EQ(band.left + 1, texts[0].args[0]);
  EXPECT_EQ(RGB(255, 0, 0), texts[1].textColor);
  EXPECT_TRUE(first.HitTestTitle(band.left + 2, band.top + 2));
  EXPECT_FALSE(first.HitTestTitle(end + 2, band.top + 2));

  second.DrawTitle(&dc, {{"VOL", RGB(192, 192, 192)}});
  texts = PlatformRecordsOf(PlatformTakeRecords(dc.m_hDC), "TextOut");
  ASSERT_EQ(1u, texts.size());
  EXPECT_EQ(end + 4 + 1, texts[0].args[0]) << "after the first figure's title and the offset";
  EXPECT_EQ(end + 4, second.GetTitleRect().left);

  // the same cursor bar: nothing erased; another: the old title area goes
  first.DrawTitle(&dc, items);
  EXPECT_TRUE(PlatformRecordsOf(PlatformTakeRecords(dc.m_hDC), "FillRect").empty());
  first.SetCursorIndex(30);
  first.DrawTitle(&dc, items);
  const std::vector<GdiRecord> erased = PlatformRecordsOf(PlatformTakeRecords(dc.m_hDC), "FillRect");
  ASSERT_EQ(1u, erased.size());
  EXPECT_EQ((std::vector<int>{band.left, band.top, band.right, band.bottom}), erased[0].args);
  EXPECT_EQ(30, first.DrawnCursor());
  // a hidden figure writes nothing
  first.Show(0, nullptr);
  first.DrawTitle(&dc, items);
  EXPECT_TRUE(PlatformRecordsOf(PlatformTakeRecords(dc.m_hDC), "TextOut").empty());
  SelectObject(dc.m_hDC, oldBitmap);
  DeleteObject(bitmap);
}

// The zoom box: the bars around one bar at level 8 in the box, a dotted
// yellow line through that bar, and the figure as it was afterwards.
TEST(KLineFigureMagnified, TheBarsAroundABarAtLevelEightAndTheFigureUnchanged) {
  const std::vector<KLineBar> bars = MakeBars(300);
  CDrawTechKLine figure(Area, NoMargins, 7);
  figure.SetIndicator(new RangeIndicator(bars));
  figure.SetRect(Area, nullptr);
  figure.SetKLineData(bars.data(), 300);
  figure.ScrollTo(nullptr, 200);
  const float pitch = figure.Pitch();
  const int first = figure.FirstShown(), shown = figure.ShownCount();
  const RECT plot = figure.PlotRect();
  CDC dc;
  dc.Attach(PlatformCreateRecordingDC(nullptr));
  HBITMAP bitmap = CreateCompatibleBitmap(dc.m_hDC, 402, 200);
  HGDIOBJ oldBitmap = SelectObject(dc.m_hDC, bitmap);
  PlatformTakeRecords(dc.m_hDC);
  const RECT box{0, 0, 202, 150};
  figure.DrawMagnified(&dc, 150, box);
  const std::vector<GdiRecord> records = PlatformTakeRecords(dc.m_hDC);
  // 200 pixels at pitch 8: 25 bars, bar 150 the thirteenth
  const int magnifiedFirst = 150 - (25 - 1) / 2;
  // (the body from level 7's 6 pixels: 8 - 8 * 0.25 = 6, made odd: 5; the
  // first centre 5 / 2 + 2)
  const int x = 5 / 2 + 2 + (150 - magnifiedFirst) * 8;
  int yellow = 0, bodies = 0;
  for (const GdiRecord& record : records) {
    if (record.call == "LineTo" && record.penColor == RGB(255, 255, 0)) {
      ++yellow;
      EXPECT_EQ(PS_DOT, record.penStyle);
      EXPECT_EQ((std::vector<int>{x, box.bottom}), record.args) << record.str();
    }
    if (record.call == "FillRect") {
      ++bodies;
      EXPECT_LE(record.args[2], box.right) << record.str();
    }
  }
  EXPECT_EQ(1, yellow);
  EXPECT_EQ(25, bodies);
  EXPECT_EQ(pitch, figure.Pitch());
  EXPECT_EQ(first, figure.FirstShown());
  EXPECT_EQ(shown, figure.ShownCount());
  EXPECT_EQ(plot.right, figure.PlotRect().right);
  EXPECT_FALSE(figure.IsMagnified());
  SelectObject(dc.m_hDC, oldBitmap);
  DeleteObject(bitmap);
}
