// The trend price figure's scale, the scale modes, the ETF series map and
// the sub-figures' ranges, colours and title values.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/wingdi_record.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/trend/tests/support.h"

namespace {

class FiguresTest : public TrendFixture {
 protected:
  // A spot gold pane fed a whole day of minutes swinging about the
  // previous close.
  CCutStockTrend* SwingingPane() {
    CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
    std::vector<MinutePoint> points;
    for (int i = 0; i < 241; ++i) points.push_back({i % 2 ? 1010 : 990, static_cast<uint32_t>(10 * (i + 1))});
    Feed(MinuteAnswer(0x0301, *p, p->m_pStock->codeInfo, 1000, 1010, 990, points));
    return p;
  }
  // The drawing calls of the pane drawn at 484 x 400 under the chart's
  // option flags.
  static std::vector<GdiRecord> DrawnUnder(CCutStockTrend* p, uint64_t flags) {
    GetPublicData()->chartFlags = flags;
    MemorySurface surface(484, 400, 0);
    PlatformRecordDC(surface.dc().m_hDC, TRUE);
    p->Draw(&surface.dc(), RECT{0, 0, 484, 400});
    return PlatformTakeRecords(surface.dc().m_hDC);
  }
};

// A price figure of the spot gold (price unit 1000, 2 decimals: tick 10)
// with eight divisions over a plot.
struct PriceFigure {
  explicit PriceFigure(TrendPaneLink* link = nullptr) : figure(RECT{0, 0, 400, 200}) {
    figure.SetDivisionCount(8);
    figure.SetPaneLink(link);
    figure.SetStock(StockOf(SpotType, "AU9999"));
  }
  void Take(int reference, int high, int low, std::vector<TrendPriceRecord> prices) {
    points = std::move(prices);
    void* arrays[1] = {points.data()};
    figure.SetTrendData(TrendDataRecord{static_cast<int>(points.size()), 0, reference, high, low, 1, arrays}, nullptr);
  }
  CDrawTStockTrend figure;
  std::vector<TrendPriceRecord> points;
};

class ScaleLink : public TrendPaneLink {
 public:
  TrendScale* GetTrendScale() override { return &scale; }
  TrendScale scale;
};

TEST_F(FiguresTest, TheScaleIsSymmetricAroundTheReferenceInWholeTicks) {
  PriceFigure price;
  ASSERT_EQ(price.figure.Tick(), 10);
  price.Take(1000, 1000, 980, {{1000, 0, 0, 0}, {980, 0, 0, 0}});
  EXPECT_EQ(price.figure.halfRange, 40) << "the half range is raised to four ticks";
  EXPECT_DOUBLE_EQ(price.figure.step, 10);
  EXPECT_EQ(price.figure.reference_ - price.figure.HalfDivisions() * price.figure.step, 960);
  EXPECT_EQ(price.figure.reference_ + price.figure.HalfDivisions() * price.figure.step, 1040);

  price.Take(1000, 1100, 950, {{1100, 0, 0, 0}});
  EXPECT_EQ(price.figure.halfRange, 100);
  EXPECT_GE(price.figure.reference_ + price.figure.HalfDivisions() * price.figure.step, 1100);

  price.Take(1000, 1000, 1000, {{1000, 0, 0, 0}});
  EXPECT_EQ(price.figure.step, 0) << "a high equal to the low collapses the scale";
  EXPECT_EQ(price.figure.halfRange, 0);

  price.Take(0, 1010, 0, {{995, 0, 0, 0}, {1001, 0, 0, 0}});
  EXPECT_EQ(price.figure.reference_, 995) << "without a reference the first price is one";
  EXPECT_EQ(price.figure.halfRange, 40) << "then the tick minimum applies";

  price.Take(0, 0, 0, {});
  EXPECT_EQ(price.figure.pointCount, 0);
  EXPECT_EQ(price.figure.reference_, 0);
  EXPECT_EQ(price.figure.points, nullptr);
}

TEST_F(FiguresTest, SeriesOnEitherSideOfTheReferenceWidenTheRange) {
  PriceFigure price;
  ETFDataMap map;
  map.AddSeries({0});
  map.Find(0)->values = {1000, 1000, 900, 1000};
  std::vector<TrendPriceRecord> points(4, TrendPriceRecord{1000, 0, 0, 0});
  void* arrays[3] = {points.data(), nullptr, &map};
  price.figure.SetTrendData(TrendDataRecord{4, 0, 1000, 1010, 990, 3, arrays}, nullptr);
  EXPECT_GE(price.figure.halfRange, 100) << "a series 100 below the reference";
}

TEST_F(FiguresTest, ScaleModeSwitchesAsTheTableSays) {
  struct Case {
    const char* name;
    uint8_t mode;
    double fraction;
    bool saved;
    int requested;
    uint8_t mode2;
    double fraction2;
  } cases[] = {
      {"shared into fixed", 1, 0.03, false, 2, 2, 0.1},
      {"own into fixed", 0, 0.02, false, 2, 2, 0.1},
      {"fixed back to own", 2, 0.1, false, 2, 0, 0},
      {"fixed with a saved fraction back to shared", 2, 0.1, true, 2, 1, 0.07},
      {"fixed asked for own", 2, 0.1, false, 0, 0, 0},
      {"fixed asked for shared", 2, 0.1, false, 1, 0, 0},
      {"own asked for shared", 0, 0.02, false, 1, 1, 0},
      {"shared asked for own", 1, 0.02, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TrendScale scale{c.fraction, c.mode, c.saved ? 0.07 : 0, c.saved};
    SetTrendScaleMode(&scale, c.requested);
    EXPECT_EQ(scale.mode, c.mode2) << c.name;
    EXPECT_DOUBLE_EQ(scale.fraction, c.fraction2) << c.name;
  }
  TrendScale scale{0.04, 1};
  SetTrendScaleMode(&scale, 2);
  SetTrendScaleMode(&scale, 2);
  EXPECT_EQ(scale.mode, 1);
  EXPECT_DOUBLE_EQ(scale.fraction, 0.04) << "1 → 2 → 2 restores the fraction saved on the way in";
  SetTrendScaleMode(nullptr, 2);
}

TEST_F(FiguresTest, TheSharedFractionIsTheLargestOfTheFiguresAndBelongsToItsPane) {
  ScaleLink first, second;
  first.scale.mode = 1;
  second.scale.mode = 1;
  PriceFigure a(&first), b(&first), other(&second);
  a.Take(1000, 1020, 1000, {{1020, 0, 0, 0}});  // 2 % above
  b.Take(2000, 2100, 2000, {{2100, 0, 0, 0}});  // 5 % above
  EXPECT_NEAR(first.scale.fraction, 0.05, 0.001);
  a.Take(1000, 1010, 1000, {{1010, 0, 0, 0}});
  EXPECT_NEAR(first.scale.fraction, 0.05, 0.001) << "the fraction never shrinks in mode 1";
  EXPECT_NEAR(a.figure.DisplayStep() * 8, 1000 * 0.1, 1) << "the scale spans reference × (1 ± f)";
  other.Take(1000, 1060, 1000, {{1060, 0, 0, 0}});
  EXPECT_NEAR(second.scale.fraction, 0.06, 0.001) << "another pane keeps its own fraction";
  EXPECT_NEAR(first.scale.fraction, 0.05, 0.001);
}

// A day's answer hands its points without a high and a low: the day's own
// prices span the scale about the previous close (a day that never moved
// keeps the collapsed scale), and a record that carries its high and low
// keeps them.
TEST_F(FiguresTest, ADaysPointsWithoutHighAndLowSpanTheScale) {
  PriceFigure day;
  day.Take(1000, 0, 0, {{1000, 0, 0, 0}, {1030, 0, 0, 0}, {0, 0, 0, 0}, {985, 0, 0, 0}});
  EXPECT_EQ(1030, day.figure.high);
  EXPECT_EQ(985, day.figure.low);
  ASSERT_GT(day.figure.step, 0);
  EXPECT_GE(4 * day.figure.step, 30) << "the highest price lies inside the plot";
  const RECT plot = day.figure.GetPlotArea();
  const POINT top = day.figure.ValueToPoint(1, 1030);
  EXPECT_GE(top.y, plot.top);
  EXPECT_LT(top.y, day.figure.ValueToPoint(0, 1000).y);
  PriceFigure flat;
  flat.Take(1000, 0, 0, {{1000, 0, 0, 0}, {1000, 0, 0, 0}});
  EXPECT_EQ(0, flat.figure.step);
  PriceFigure given;
  given.Take(1000, 1100, 900, {{1010, 0, 0, 0}});
  EXPECT_EQ(1100, given.figure.high);
  EXPECT_EQ(900, given.figure.low);
}

// Price figures of a shared value scale (the cells of a grid of trading
// days, each in a pane of its own): while their panes keep their own scale
// mode, each draws and converts with the largest step of the list about
// its own reference; a figure outside the list, a pane in another scale
// mode and a figure without points keep their own; a destroyed figure
// leaves the list.
TEST_F(FiguresTest, FiguresOfASharedScaleDrawWithTheLargestStepAboutTheirOwnReference) {
  sharedtrend::Clear();
  ScaleLink la, lb, lc;
  PriceFigure a(&la), b(&lb), lone(&lc);
  sharedtrend::Join(&a.figure);
  sharedtrend::Join(&b.figure);
  sharedtrend::Join(&a.figure);
  sharedtrend::Join(nullptr);
  EXPECT_EQ(2u, sharedtrend::Members().size());
  a.Take(1000, 1020, 990, {{1020, 0, 0, 0}});
  b.Take(2000, 2080, 1960, {{2080, 0, 0, 0}});
  lone.Take(1000, 1020, 990, {{1020, 0, 0, 0}});
  const double own = a.figure.step, wide = b.figure.step;
  ASSERT_GT(own, 0);
  ASSERT_GT(wide, own);
  EXPECT_EQ(wide, sharedtrend::Step());
  EXPECT_EQ(wide, a.figure.DisplayStep()) << "the narrow day draws on the wide day's step";
  EXPECT_EQ(wide, b.figure.DisplayStep());
  EXPECT_EQ(own, lone.figure.DisplayStep()) << "a figure outside the list keeps its step";
  // the conversions follow the drawn scale: the top of the plot is the
  // reference plus half the divisions of the shared step
  const RECT plot = a.figure.GetPlotArea();
  const POINT top = a.figure.ValueToPoint(10, 1000 + 4 * wide);
  EXPECT_NEAR(top.y, plot.top, 1);
  EXPECT_NEAR(a.figure.PointToValue(top.x, top.y).y, 1000 + 4 * wide, 4 * wide / (plot.bottom - plot.top) + 1);
  // a pane switched to the fixed scale draws on that one
  la.scale.mode = 2;
  la.scale.fraction = 0.1;
  EXPECT_NE(wide, a.figure.DisplayStep());
  la.scale.mode = 0;
  {
    PriceFigure widest(&lc);
    sharedtrend::Join(&widest.figure);
    widest.Take(1000, 1200, 800, {{1200, 0, 0, 0}});
    EXPECT_GT(sharedtrend::Step(), wide);
    widest.Take(1000, 1200, 800, {});
    EXPECT_EQ(wide, sharedtrend::Step()) << "a figure without points gives no step";
    widest.Take(1000, 1200, 800, {{1200, 0, 0, 0}});
  }
  EXPECT_EQ(2u, sharedtrend::Members().size()) << "the destroyed figure left the list";
  EXPECT_EQ(wide, sharedtrend::Step());
  sharedtrend::Clear();
  EXPECT_EQ(own, a.figure.DisplayStep());
}

TEST_F(FiguresTest, ExchangeScaleKeepsFieldsThatHoldNoValue) {
  PriceFigure price;
  price.Take(1000, 1000, 980, {{1000, 0, 0, 0}});
  TrendScaleRecord record{};
  ASSERT_EQ(price.figure.ExchangeScale(&record, 0, nullptr), 1);
  EXPECT_EQ(record.reference, 1000);
  EXPECT_EQ(record.halfRange, 40);
  TrendScaleRecord none{2147483647.0, 0x7FFFFFFF, 0x7FFFFFFF};
  view.redraws = 0;
  ASSERT_EQ(price.figure.ExchangeScale(&none, 1, &view), 1);
  EXPECT_EQ(price.figure.reference_, 1000);
  EXPECT_EQ(price.figure.halfRange, 40);
  EXPECT_DOUBLE_EQ(price.figure.step, 10);
  EXPECT_EQ(view.redraws, 1) << "and still redraws";
  EXPECT_EQ(price.figure.ExchangeScale(nullptr, 1, &view), 0);
}

TEST_F(FiguresTest, TheEtfMapAddsCollectsResizesAndClears) {
  ETFDataMap map;
  map.AddSeries({0, 1, 26, 3, 0xFFFF, 3});
  uint16_t ids[8] = {};
  ASSERT_EQ(map.CollectIds(ids, 8), 2) << "ids 0 and 1 are never collected";
  EXPECT_EQ(ids[0], 3);
  EXPECT_EQ(ids[1], 26);
  EXPECT_EQ(map.CollectIds(ids, 1), 1);
  EXPECT_EQ(map.Find(26)->style->name, CString("IOPV"));
  map.ResizeAll(241);
  map.Find(3)->values[5] = 9;
  map.ResizeAll(241);
  EXPECT_EQ(map.Find(3)->values[5], 9) << "a row of that count keeps its values";
  map.ClearValues();
  EXPECT_EQ(map.Find(3)->values[5], 0);
  EXPECT_EQ(map.Find(3)->Resize(0), 0);
  EXPECT_TRUE(map.Find(3)->values.empty());
  map.RemoveAllSeries();
  EXPECT_EQ(map.Count(), 0);
  EXPECT_EQ(ETFSeriesStyles().size(), 29u);
}

TEST_F(FiguresTest, VolumeBarsTakeTheColourOfThePriceChange) {
  CDrawTVolume volume(RECT{0, 0, 241, 100});
  volume.SetDivisionCount(4);
  std::vector<int32_t> lots{5, 8, 0, 6};
  std::vector<TrendPriceRecord> prices{{1000, 0, 0, 0}, {999, 0, 0, 0}, {999, 0, 0, 0}, {1001, 0, 0, 0}};
  void* arrays[2] = {lots.data(), prices.data()};
  volume.SetData(TrendDataRecord{4, 0, 0, 0, 0, 2, arrays}, nullptr);
  EXPECT_EQ(volume.BarStyleOf(0), 34) << "the first bar";
  EXPECT_EQ(volume.BarStyleOf(1), 33) << "below the point before";
  EXPECT_EQ(volume.BarStyleOf(2), 34) << "equal to it";
  EXPECT_EQ(volume.BarStyleOf(3), 34);
  EXPECT_EQ(volume.topValue, 8);
  void* one[1] = {lots.data()};
  volume.SetData(TrendDataRecord{4, 0, 0, 0, 0, 1, one}, nullptr);
  EXPECT_EQ(volume.BarStyleOf(1), 34) << "without prices every bar rises";
  // a full update recomputes the top, a later first index only raises it
  std::vector<int32_t> smaller{2, 3, 1, 2};
  void* small[1] = {smaller.data()};
  volume.SetData(TrendDataRecord{4, 0, 0, 0, 0, 1, small}, nullptr);
  EXPECT_EQ(volume.topValue, 3);
  volume.SetData(TrendDataRecord{4, 2, 0, 0, 0, 1, one}, nullptr);
  EXPECT_EQ(volume.topValue, 6);

  MemorySurface surface(241, 100, 0);
  volume.SetData(TrendDataRecord{4, 0, 0, 0, 0, 2, arrays}, nullptr);
  volume.Draw(&surface.dc(), RECT{0, 0, 241, 100});
  const int x1 = volume.XOfIndex(1), x2 = volume.XOfIndex(2);
  EXPECT_EQ(surface.Pixel(x1, 95), ChartColour(33, RGB(80, 255, 255))) << "a falling bar";
  EXPECT_EQ(surface.Pixel(x2, 95), ChartColour(4, 0)) << "a volume of 0 draws no bar";
}

TEST_F(FiguresTest, VolumeTitleWord) {
  CCutStockTrend* gold = MakePane(StockOf(SpotType, "AU9999"));
  EXPECT_EQ(gold->m_pVolumeFigure->TitleWord(), CString("成交量   "));
  AddTrendMarket(0x6300, {"XAU"});
  CCutStockTrend* international = MakePane(StockOf(0x6300, "XAU"));
  EXPECT_EQ(international->m_pVolumeFigure->TitleWord(), CString("跳动量   "));
}

TEST_F(FiguresTest, LineFiguresWidenTheirRangeAndShowTheCursorValue) {
  CDrawTVolumeRatio ratio(RECT{0, 0, 241, 100});
  ratio.SetDivisionCount(4);
  std::vector<int32_t> values{120, 153, 0x7FFFFFFF, 90};
  void* arrays[1] = {values.data()};
  ratio.SetData(TrendDataRecord{4, 0, 0, 0, 0, 1, arrays}, nullptr);
  EXPECT_EQ(ratio.topValue, 153) << "the first data gives its own extremes";
  EXPECT_EQ(ratio.bottomValue, 90);
  std::vector<int32_t> narrow{100, 110, 100, 100};
  void* narrowArrays[1] = {narrow.data()};
  ratio.SetData(TrendDataRecord{4, 0, 0, 0, 0, 1, narrowArrays}, nullptr);
  EXPECT_EQ(ratio.topValue, 153) << "the range only widens";
  ratio.SetData(TrendDataRecord{}, nullptr);
  ratio.SetData(TrendDataRecord{4, 0, 0, 0, 0, 1, narrowArrays}, nullptr);
  EXPECT_EQ(ratio.bottomValue, 0) << "after a reset the range holds 0";
  ratio.SetData(TrendDataRecord{4, 0, 0, 0, 0, 1, arrays}, nullptr);
  ratio.SetCursor(1, nullptr);
  auto items = ratio.TitleItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_DOUBLE_EQ(items[1].value, 1.53);
  EXPECT_EQ(items[1].decimals, 2);

  CDrawTBuySellPower power(RECT{0, 0, 241, 100});
  std::vector<int32_t> buy{120000}, sell{80000};
  void* pair[2] = {buy.data(), sell.data()};
  power.SetData(TrendDataRecord{1, 0, 0, 0, 0, 2, pair}, nullptr);
  power.SetPriceUnit(100, 0, false);
  items = power.TitleItems();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[1].value, 1200);
  EXPECT_EQ(items[2].value, 800);
  EXPECT_EQ(items[3].value, 400);
  std::vector<int32_t> same{5};
  void* equal[2] = {same.data(), same.data()};
  power.SetData(TrendDataRecord{1, 0, 0, 0, 0, 2, equal}, nullptr);
  EXPECT_EQ(power.ZeroLineY(), -1) << "all differences 0: no bars";

  CDrawTTotalHolding holding(RECT{0, 0, 241, 100});
  EXPECT_EQ(ratio.GetTitleBandHeight(), 17);
  EXPECT_EQ(holding.GetTitleBandHeight(), 20);
  EXPECT_EQ(power.GetTitleBandHeight(), 15);
  EXPECT_EQ(ratio.GetPlotArea().top, 17) << "the title band lies above the plot";
}

// The volume ratio, buy/sell power, ADL and long-short figures draw one
// title line: the band is erased only when the cursor moved since the last
// title, then the items; without their series they draw nothing.
TEST_F(FiguresTest, LineFiguresEraseTheirTitleBandOnlyWhenTheCursorMoved) {
  std::vector<int32_t> first{120, 153, 90}, second{100, 110, 100};
  void* one[1] = {first.data()};
  void* two[2] = {first.data(), second.data()};
  const TrendDataRecord single{3, 0, 0, 0, 0, 1, one}, pair{3, 0, 0, 0, 0, 2, two};
  CDrawTVolumeRatio ratio(RECT{0, 0, 241, 100});
  CDrawTBuySellPower power(RECT{0, 0, 241, 100});
  CDrawTMajorIndexADL adl(RECT{0, 0, 241, 100});
  CDrawTBBI bbi(RECT{0, 0, 241, 100});
  struct Case {
    CTrendLineFigure* figure;
    const char* label;
    size_t items;
  } cases[] = {
      {&ratio, "量比指标   ", 2}, {&power, "买卖力道   ", 4}, {&adl, "ＡＤＬ指标   ", 2}, {&bbi, "多空指标   ", 2}};
  CDC dc;
  dc.Attach(PlatformCreateRecordingDC(nullptr));
  for (const Case& c : cases) {
    c.figure->SetDivisionCount(4);
    // without series nothing is drawn
    PlatformTakeRecords(dc.m_hDC);
    EXPECT_EQ(c.figure->DrawTitle(&dc), 0) << c.label;
    EXPECT_TRUE(PlatformTakeRecords(dc.m_hDC).empty()) << c.label;
    if (c.figure == &ratio) ratio.SetData(single, nullptr);
    if (c.figure == &power) power.SetData(pair, nullptr);
    if (c.figure == &adl) adl.SetData(single, nullptr);
    if (c.figure == &bbi) bbi.SetData(single, nullptr);
    const RECT band = c.figure->GetTitleBand();
    for (int round = 0; round < 3; ++round) {
      // rounds: a first title, the same cursor again, a moved cursor
      if (round == 2) c.figure->cursorIndex = 0;
      PlatformTakeRecords(dc.m_hDC);
      EXPECT_EQ(c.figure->DrawTitle(&dc), 1) << c.label;
      const auto records = PlatformTakeRecords(dc.m_hDC);
      const auto erased = PlatformRecordsOf(records, "ExtTextOut");
      if (round == 1) {
        EXPECT_TRUE(erased.empty()) << c.label << ": the cursor did not move";
      } else {
        ASSERT_EQ(erased.size(), 1u) << c.label << " round " << round;
        EXPECT_EQ(std::vector<int>(erased[0].args.begin() + 3, erased[0].args.begin() + 7),
                  (std::vector<int>{band.left + 1, band.top, band.right - 1, band.bottom}))
            << c.label;
      }
      const auto texts = PlatformRecordsOf(records, "TextOut");
      ASSERT_EQ(texts.size(), c.items) << c.label;
      EXPECT_EQ(texts[0].text, c.label);
      EXPECT_EQ(texts[0].args[0], band.left + 1);
    }
  }
  DeleteDC(dc.Detach());
}

TEST_F(FiguresTest, PixelsAndValuesConvertBothWays) {
  PriceFigure price;
  price.Take(1000, 1000, 980, {{1000, 0, 0, 0}});
  const POINT at = price.figure.ValueToPoint(10, 1020);
  EXPECT_EQ(at.x, price.figure.XOfIndex(10));
  const DoublePoint back = price.figure.PointToValue(at.x, at.y);
  EXPECT_EQ(back.x, 10);
  EXPECT_NEAR(back.y, 1020, 80.0 / (price.figure.GetPlotArea().bottom - price.figure.GetPlotArea().top) + 0.01);
  price.Take(1000, 1000, 1000, {{1000, 0, 0, 0}});
  EXPECT_EQ(price.figure.ValueToPoint(10, 1020).x, -1) << "a collapsed scale has no pixels";
}

TEST_F(FiguresTest, ThePaneDrawsItsPriceLineThroughItsPoints) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  std::vector<MinutePoint> points;
  for (int i = 0; i < 100; ++i) points.push_back({i < 50 ? 1010 : 990, static_cast<uint32_t>(i + 1)});
  Feed(MinuteAnswer(0x0301, *p, p->m_pStock->codeInfo, 1000, 1010, 990, points));
  MemorySurface surface(484, 400, 0);
  p->Draw(&surface.dc(), RECT{0, 0, 484, 400});
  const COLORREF line = ChartColour(30, RGB(255, 255, 255));
  CDrawTStockTrend* figure = p->m_pTrendFigure;
  auto y = [&](int price) {
    return figure->GetPlotArea().bottom -
           static_cast<int>((price - figure->bottomValue) * (figure->GetPlotArea().bottom - figure->GetPlotArea().top) /
                            (figure->topValue - figure->bottomValue));
  };
  auto near = [&](int x, int row) {
    for (int dy = -1; dy <= 1; ++dy)
      if (surface.Pixel(x, row + dy) == line) return true;
    return false;
  };
  EXPECT_TRUE(near(figure->XOfIndex(20), y(1010))) << "above the middle before minute 50";
  EXPECT_TRUE(near(figure->XOfIndex(80), y(990))) << "below it after";
  EXPECT_FALSE(near(figure->XOfIndex(80), y(1010)));
  EXPECT_FALSE(near(figure->XOfIndex(150), y(990))) << "nothing past the last point";
}

// The price figure's scale beside its plot, as the chart settings' option
// 0x800 (the values on the right) says: the prices on the left and the
// percentages against the previous close on the right, or the prices on the
// right alone; the previous close's line across the plot.
TEST_F(FiguresTest, ThePriceScaleStandsBesideThePlotAsTheSettingsSay) {
  // previous close 1.00, the day between 0.99 and 1.01: eight divisions of a tick (0.01) each
  const std::vector<std::string> prices = {"1.04", "1.03", "1.02", "1.01", "1.00", "0.99", "0.98", "0.97", "0.96"};
  struct Case {
    const char* name;
    bool valuesOnRight;
    std::vector<std::string> left, right;
  } cases[] = {
      {"prices left, percentages right",
       false,
       prices,
       {"4.00%", "3.00%", "2.00%", "1.00%", "0.00%", "1.00%", "2.00%", "3.00%", "4.00%"}},
      {"prices right", true, {}, prices},
  };
  const uint64_t saved = GetPublicData()->chartFlags;
  GetPublicData()->InitProperties();  // the chart settings' items: the middle line is two pixels wide
  for (const Case& c : cases) {
    GetPublicData()->chartFlags = c.valuesOnRight ? saved | 0x800 : saved & ~uint64_t{0x800};
    CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
    std::vector<MinutePoint> points;
    for (int i = 0; i < 100; ++i) points.push_back({i < 50 ? 1010 : 990, static_cast<uint32_t>(i + 1)});
    Feed(MinuteAnswer(0x0301, *p, p->m_pStock->codeInfo, 1000, 1010, 990, points));
    MemorySurface surface(484, 400, 0);
    PlatformRecordDC(surface.dc().m_hDC, TRUE);
    p->Draw(&surface.dc(), RECT{0, 0, 484, 400});
    const std::vector<GdiRecord> all = PlatformTakeRecords(surface.dc().m_hDC);
    const RECT plot = p->m_pTrendFigure->GetPlotArea();
    RECT figure{};
    p->m_pTrendFigure->GetObjectRect(figure);
    std::vector<std::string> left, right;
    for (const GdiRecord& text : PlatformRecordsOf(all, "TextOut")) {
      if (text.args[1] >= figure.bottom) continue;  // the volume figure's
      if (!isdigit(text.text[0])) {
        EXPECT_LT(text.args[1], plot.top) << c.name << ": the title line above the plot, " << text.str();
        continue;
      }
      EXPECT_GE(text.args[1], figure.top) << c.name << ": the top value text whole in the figure";
      if (text.args[0] < plot.left) left.push_back(text.text);
      if (text.args[0] >= plot.right) right.push_back(text.text);
    }
    EXPECT_EQ(left, c.left) << c.name;
    EXPECT_EQ(right, c.right) << c.name;
    // the previous close's line: across the plot at its middle, in the middle line's width
    const int middle = p->m_pTrendFigure->YOfValue(1000);
    bool line = false;
    for (const GdiRecord& to : PlatformRecordsOf(all, "LineTo")) {
      line = line || (to.args[0] == plot.right && to.args[1] == middle && to.penWidth == 2);
    }
    EXPECT_TRUE(line) << c.name;
  }
  GetPublicData()->chartFlags = saved;
}

// Several days side by side hold more points than the plot has pixels: the
// price scale stays beside the plot as long as every day's points keep a
// pixel each (a day and today on a plot of less than two days' pixels).
TEST_F(FiguresTest, AMultiDayPaneKeepsItsPriceScaleOnAPlotNarrowerThanItsPoints) {
  const uint64_t saved = GetPublicData()->chartFlags;
  GetPublicData()->chartFlags = saved | 0x800;
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  p->OnCommand(TrendCommand::DaysBase + 1, &view);
  const CodeInfo code = p->m_pStock->codeInfo;
  Feed(DayAnswer(*p, code, TradingDate - 1, 1000, {{1001, 1}, {1020, 2}}));
  Feed(DayAnswer(*p, code, TradingDate, 1020, {{1010, 3}}));
  ASSERT_EQ(p->m_nCapacity, 2 * p->DayPointCount());
  p->SetRect(RECT{0, 0, 400, 400}, &view);
  RECT figure{};
  p->m_pTrendFigure->GetObjectRect(figure);
  ASSERT_LT(figure.right - figure.left, p->m_nCapacity) << "fewer pixels than points";
  EXPECT_LT(p->m_pTrendFigure->GetPlotArea().right, figure.right) << "the margin of the prices on the right";
  MemorySurface surface(400, 400, 0);
  PlatformRecordDC(surface.dc().m_hDC, TRUE);
  p->Draw(&surface.dc(), RECT{0, 0, 400, 400});
  int prices = 0;
  for (const GdiRecord& text : PlatformRecordsOf(PlatformTakeRecords(surface.dc().m_hDC), "TextOut"))
    if (text.args[1] < figure.bottom && isdigit(text.text[0]) && text.args[0] >= p->m_pTrendFigure->GetPlotArea().right)
      ++prices;
  EXPECT_GE(prices, 3) << "its value texts";
  GetPublicData()->chartFlags = saved;
}

// The volume figure's title word stands in a band above its bars, whose
// plot keeps the time axis below it, whichever sub-figure is chosen.
TEST_F(FiguresTest, TheVolumeTitleStandsAboveTheBars) {
  for (const int choice : {'0', '1', '2'}) {
    SCOPED_TRACE(choice);
    CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
    p->SetSubFigure(choice, false);
    std::vector<MinutePoint> points;
    for (int i = 0; i < 100; ++i) points.push_back({1000 + i % 7, static_cast<uint32_t>((i + 1) * 10)});
    Feed(MinuteAnswer(0x0301, *p, p->m_pStock->codeInfo, 1000, 1010, 990, points));
    MemorySurface surface(484, 400, 0);
    PlatformRecordDC(surface.dc().m_hDC, TRUE);
    p->Draw(&surface.dc(), RECT{0, 0, 484, 400});
    const std::vector<GdiRecord> all = PlatformTakeRecords(surface.dc().m_hDC);
    CDrawTVolume* volume = p->m_pVolumeFigure;
    const RECT plot = volume->GetPlotArea();
    RECT figure{};
    volume->GetObjectRect(figure);
    bool titled = false;
    for (const GdiRecord& text : PlatformRecordsOf(all, "TextOut"))
      if (std::string(text.text).rfind("成交量", 0) == 0 && text.args[1] >= figure.top &&
          text.args[1] < figure.bottom) {
        titled = true;
        EXPECT_LT(text.args[1] + 12, plot.top + 1) << "above the bars: " << text.str();
      }
    EXPECT_TRUE(titled);
    if (choice == '0') EXPECT_LT(plot.bottom, figure.bottom) << "the time axis's band below the bars";
  }
}

// Whether the price line (at 1010) and a volume bar stand at a point.
struct ReplayPixels {
  MemorySurface& surface;
  CDrawTStockTrend* figure;
  CDrawTVolume* volume;
  bool PriceAt(int index) const {
    const COLORREF line = ChartColour(30, RGB(255, 255, 255));
    const RECT plot = figure->GetPlotArea();
    const int y = plot.bottom - static_cast<int>((1010 - figure->bottomValue) * (plot.bottom - plot.top) /
                                                 (figure->topValue - figure->bottomValue));
    for (int dy = -1; dy <= 1; ++dy)
      if (surface.Pixel(figure->XOfIndex(index), y + dy) == line) return true;
    return false;
  }
  bool BarAt(int index) const {
    const RECT bars = volume->GetPlotArea();
    const int x = volume->XOfIndex(index);
    for (int row = bars.bottom - 1; row > bars.bottom - 4; --row)
      if (surface.Pixel(x, row) != RGB(0, 0, 0)) return true;
    return false;
  }
  void ExpectReplayOf10To40() const {
    for (int index : {15, 30, 38}) {
      EXPECT_TRUE(PriceAt(index)) << "price at " << index;
      EXPECT_TRUE(BarAt(index)) << "volume at " << index;
    }
    for (int index : {5, 60, 90}) {
      EXPECT_FALSE(PriceAt(index)) << "no price at " << index;
      EXPECT_FALSE(BarAt(index)) << "no volume at " << index;
    }
  }
};

// A pane of 100 points at 1010 whose figures replay points 10 to 40.
class ReplayTest : public TrendFixture {
 protected:
  CCutStockTrend* MakeReplayPane() {
    CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
    std::vector<MinutePoint> points;
    for (int i = 0; i < 100; ++i) points.push_back({1010, static_cast<uint32_t>(10 * (i + 1))});
    Feed(MinuteAnswer(0x0301, *p, p->m_pStock->codeInfo, 1000, 1010, 990, points));
    p->m_pTrendFigure->SetReplayRange(10, 40);
    p->m_pVolumeFigure->SetReplayRange(10, 40);
    return p;
  }
};

TEST_F(ReplayTest, AReplayDrawsThePointsFromItsFirstUpToItsPosition) {
  CCutStockTrend* p = MakeReplayPane();
  MemorySurface surface(484, 400, 0);
  p->m_pTrendFigure->DrawReplay(&surface.dc());
  p->m_pVolumeFigure->DrawReplay(&surface.dc());
  ReplayPixels{surface, p->m_pTrendFigure, p->m_pVolumeFigure}.ExpectReplayOf10To40();
}

TEST_F(ReplayTest, ThePaneDrawsItsReplayingFiguresThroughTheirReplayDrawing) {
  CCutStockTrend* p = MakeReplayPane();
  const RECT all{0, 0, 484, 400};
  {
    MemorySurface surface(484, 400, 0);
    p->Draw(&surface.dc(), all);
    ReplayPixels pixels{surface, p->m_pTrendFigure, p->m_pVolumeFigure};
    EXPECT_TRUE(pixels.PriceAt(60) && pixels.BarAt(60)) << "not replaying: every point";
  }
  p->m_pTrendFigure->StartReplay();
  p->m_pVolumeFigure->StartReplay();
  MemorySurface surface(484, 400, 0);
  p->Draw(&surface.dc(), all);
  ReplayPixels{surface, p->m_pTrendFigure, p->m_pVolumeFigure}.ExpectReplayOf10To40();
  p->m_pTrendFigure->StopReplay();
  p->m_pVolumeFigure->StopReplay();
}

TEST_F(FiguresTest, HelpIdsOfThePriceFigure) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  EXPECT_EQ(p->m_pTrendFigure->GetHelpID(), CString("[分时走势]"));
  p->AddStyle(TrendStyle::Tick);
  EXPECT_EQ(p->m_pTrendFigure->GetHelpID(), CString("[分笔图]"));
}

// In the history trend view (view kind 2) the price figure's help id is
// the history trend's; the other figures keep theirs.
TEST_F(FiguresTest, TheHistoryTrendViewsPriceFigureHasItsOwnHelpId) {
  view.viewMode = 2;
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  EXPECT_EQ(p->m_pTrendFigure->GetHelpID(), CString("[历史分时走势]"));
  EXPECT_NE(p->m_pVolumeFigure->GetHelpID(), CString("[历史分时走势]"));
  view.viewMode = 1;
}

// A formula of the test: one line, the close of every record in the
// records' price unit; it counts its calculations.
class CloseFormula : public TrendIndicator {
 public:
  CloseFormula(int kind, int* calculations) : kind_(kind), calculations_(calculations) {}
  int FormulaKind() const override { return kind_; }
  std::string Name() const override { return "CLOSE"; }
  int Calculate(const StockDayRecord* records, int count, int kind, int unit) override {
    ++*calculations_;
    lastCount = count, lastKind = kind, lastUnit = unit;
    lines.assign(1, Line{"C", {}});
    for (int i = 0; i < count; ++i) lines[0].values.push_back(records[i].close / static_cast<double>(unit));
    return 1;
  }
  static int lastCount, lastKind, lastUnit;

 private:
  int kind_;
  int* calculations_;
};
int CloseFormula::lastCount = 0, CloseFormula::lastKind = 0, CloseFormula::lastUnit = 0;

// Formulas dropped on the pane, made by a maker of the test (the formula's
// address is only its key here: its first byte is the kind).
class DropTest : public TrendFixture {
 protected:
  void SetUp() override {
    TrendFixture::SetUp();
    SetTrendIndicatorMaker([this](const CExpression* formula) -> std::unique_ptr<TrendIndicator> {
      const int kind = *reinterpret_cast<const uint8_t*>(formula);
      if (kind == 0) return nullptr;
      return std::unique_ptr<TrendIndicator>(new CloseFormula(kind, &calculations));
    });
  }
  void TearDown() override {
    SetTrendIndicatorMaker(nullptr);
    TrendFixture::TearDown();
  }
  CCutStockTrend* MakeRisingPane(uint32_t style = 0x3000) {
    CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"), style);
    std::vector<MinutePoint> points;
    for (int i = 0; i < 100; ++i) points.push_back({1000 + i, static_cast<uint32_t>(10 * (i + 1))});
    Feed(MinuteAnswer(0x0301, *p, p->m_pStock->codeInfo, 1000, 1099, 1000, points));
    return p;
  }
  static CutDropRecord Formula(const uint8_t* kind) {
    CutDropRecord record;
    record.kind = DropKind::Formula;
    record.payload = const_cast<uint8_t*>(kind);
    return record;
  }
  // Pixels of the volume figure's plot in the volume bars' colours, and in
  // the first indicator line's colour.
  static void CountVolumePixels(MemorySurface& surface, CDrawTVolume* volume, int& bars, int& line) {
    const COLORREF rise = ChartColour(34, RGB(255, 80, 80)), fall = ChartColour(33, RGB(80, 255, 255));
    const RECT plot = volume->GetPlotArea();
    bars = line = 0;
    for (int x = plot.left + 2; x < plot.right - 2; ++x)
      for (int y = plot.top + 2; y < plot.bottom - 1; ++y) {
        const COLORREF c = surface.Pixel(x, y);
        if (c == rise || c == fall) ++bars;
        if (c == RGB(255, 255, 255)) ++line;
      }
  }
  int calculations = 0;
};

TEST_F(DropTest, AFormulaTakesTheVolumeFiguresPlaceAndColouredBarsGoOnThePrices) {
  CCutStockTrend* p = MakeRisingPane();
  const uint8_t technical[] = {1}, coloured[] = {8}, refused[] = {0};
  CutDropRecord record = Formula(refused);
  EXPECT_EQ(p->OnDrop(&record), 0) << "the maker refuses it";
  EXPECT_EQ(p->OnDrop(nullptr), 0);
  record = Formula(technical);
  ASSERT_EQ(p->OnDrop(&record), 1);
  ASSERT_TRUE(p->m_pVolumeFigure->GetIndicator());
  EXPECT_FALSE(p->m_pTrendFigure->GetIndicator());
  // calculated at once over the pane's minute records, in its price unit
  EXPECT_EQ(calculations, 1);
  EXPECT_EQ(CloseFormula::lastCount, 100);
  EXPECT_EQ(CloseFormula::lastKind, MinuteCalcData);
  EXPECT_EQ(CloseFormula::lastUnit, static_cast<int>(p->m_fPriceUnit + 0.5f));
  EXPECT_EQ(p->m_nPage, 0);
  // the volume figure draws the formula's line in place of its bars
  MemorySurface surface(484, 400, 0);
  p->Draw(&surface.dc(), RECT{0, 0, 484, 400});
  int bars = 0, line = 0;
  CountVolumePixels(surface, p->m_pVolumeFigure, bars, line);
  EXPECT_EQ(bars, 0);
  EXPECT_GT(line, 50);
  // a new minute calculates the formula again over the new records
  Feed(RealTimePush({{p->m_pStock->codeInfo, 100, 1100, 1000, 1100, 10 * 101 + 5}}));
  EXPECT_EQ(p->m_nCount, 101);
  EXPECT_GE(calculations, 2);
  EXPECT_EQ(CloseFormula::lastCount, 101);
  // coloured bars (kind 8) go to the price figure
  record = Formula(coloured);
  ASSERT_EQ(p->OnDrop(&record), 1);
  EXPECT_TRUE(p->m_pTrendFigure->GetIndicator());
  EXPECT_EQ(p->m_pTrendFigure->GetIndicator()->FormulaKind(), 8);
}

TEST_F(DropTest, SideMultiDayAndTickPanesAndAPaneWithoutMakerTakeNoFormula) {
  const uint8_t technical[] = {1};
  CutDropRecord record = Formula(technical);
  for (uint32_t style : {TrendStyle::SidePane, TrendStyle::MultiDay, TrendStyle::Tick, TrendStyle::IndexSidePane}) {
    CCutStockTrend* p = MakeRisingPane(0x3000 | (style == TrendStyle::MultiDay ? 0 : style));
    if (style == TrendStyle::MultiDay) {
      ASSERT_EQ(p->HandleKey(VK_DOWN, false, false, &view), 1) << "最近2日";
    }
    ASSERT_TRUE(p->IsStyle(style));
    EXPECT_EQ(p->OnDrop(&record), 0) << std::hex << style;
    EXPECT_FALSE(p->m_pVolumeFigure && p->m_pVolumeFigure->GetIndicator()) << std::hex << style;
  }
  SetTrendIndicatorMaker(nullptr);
  CCutStockTrend* p = MakeRisingPane();
  EXPECT_EQ(p->OnDrop(&record), 0);
  EXPECT_FALSE(p->m_pVolumeFigure->GetIndicator());
  // an instrument needs a main frame
  StockUserInfo* other = StockOf(SpotType, "AU9995");
  CutDropRecord instrument;
  instrument.kind = DropKind::Instrument;
  instrument.payload = other;
  EXPECT_EQ(p->OnDrop(&instrument), 0);
  CQVBaseMainFrame frame;
  SetBaseMainFrame(&view, &frame);
  EXPECT_EQ(p->OnDrop(&instrument), 1);
  EXPECT_EQ(p->m_mapOverlays.size(), 1u);
  SetBaseMainFrame(&view, nullptr);
}

}  // namespace

// The time axis under the pane's lowest figure: a band below its plot with
// the times of the axis's divisions, a half hour apart from the open to the
// close, each under its point and whole inside the figure; the plot and its
// bars keep above the band. The price figure above has no axis.
TEST_F(FiguresTest, TheLowestFigureWritesTheTimesOfItsDivisionsInABandBelowItsPlot) {
  const uint64_t saved = GetPublicData()->chartFlags;
  GetPublicData()->InitProperties();  // the chart settings' fonts and colours
  // wide enough for every half hour's time apart from its neighbours
  CCutStockTrend* p = SwingingPane();
  p->SetRect(RECT{0, 0, 600, 400}, &view);
  MemorySurface surface(600, 400, 0);
  PlatformRecordDC(surface.dc().m_hDC, TRUE);
  p->Draw(&surface.dc(), RECT{0, 0, 600, 400});
  const std::vector<GdiRecord> all = PlatformTakeRecords(surface.dc().m_hDC);
  CTrendFigureBase* volume = p->m_pLowerFigure;
  ASSERT_EQ(volume, p->m_pVolumeFigure);
  const RECT plot = volume->GetPlotArea();
  RECT figure{}, price{};
  volume->GetObjectRect(figure);
  p->m_pTrendFigure->GetObjectRect(price);
  ASSERT_LT(plot.bottom, figure.bottom) << "a band for the axis";

  // the axis's texts: at every 30th point, the last one the close
  const std::vector<std::string> times = {"09:30", "10:00", "10:30", "11:00", "13:00",
                                          "13:30", "14:00", "14:30", "15:00"};
  CFont* font = volume->GetPlot()->GetPlotFont(4);
  CFont* previous = font ? surface.dc().SelectObject(font) : nullptr;
  std::vector<std::string> written;
  for (const GdiRecord& text : PlatformRecordsOf(all, "TextOut")) {
    if (text.args[1] < price.bottom) {
      EXPECT_EQ(std::count(times.begin(), times.end(), text.text), 0) << text.str() << ": no axis under the price";
    }
    if (text.args[1] < plot.bottom) continue;
    const int k = static_cast<int>(written.size());
    written.push_back(text.text);
    const int width = surface.dc().GetTextExtent(text.text.c_str()).cx;
    EXPECT_GE(text.args[0], figure.left) << text.str();
    EXPECT_LE(text.args[0] + width, figure.right) << text.str();
    EXPECT_LE(text.args[1] + surface.dc().GetTextExtent(text.text.c_str()).cy, figure.bottom) << text.str();
    if (k > 0 && k + 1 < static_cast<int>(times.size())) {
      EXPECT_NEAR(text.args[0] + width / 2, volume->XOfIndex(30 * k), 2) << text.str() << ": under its point";
    }
  }
  if (previous) surface.dc().SelectObject(previous);
  EXPECT_EQ(written, times);
  // below the plot only the ticks: a line no longer than the tick length
  int ticks = 0;
  for (const GdiRecord& to : PlatformRecordsOf(all, "LineTo")) {
    if (to.args[0] < figure.left || to.args[0] > figure.right || to.args[1] <= plot.bottom) continue;
    if (to.args[1] > figure.bottom) continue;
    EXPECT_LE(to.args[1], plot.bottom + 4) << to.str();
    ++ticks;
  }
  EXPECT_GT(ticks, 0);
  GetPublicData()->chartFlags = saved;
}

// The chart's settings as they start, with the grid's lines and the frame
// each in a colour of its own so that their pixels and lines tell apart;
// the chart's options and those colours come back afterwards.
class GridColours {
 public:
  GridColours() : flags_(GetPublicData()->chartFlags) {
    GetPublicData()->InitProperties();  // the chart settings' colours, the options on
    initial = GetPublicData()->chartFlags;
    for (const auto& [id, colour] : {std::pair{HorzGridItem, RGB(0, 160, 160)}, std::pair{VertGridItem, RGB(0, 0, 200)},
                                     std::pair{FrameItem, RGB(200, 200, 0)}}) {
      ColorProperty* item = GetPublicData()->GetColorItem(id);
      saved_.emplace_back(item, item->colour);
      item->colour = colour;
    }
  }
  ~GridColours() {
    for (const auto& [item, colour] : saved_) item->colour = colour;
    GetPublicData()->chartFlags = flags_;
  }
  static COLORREF Of(int id) { return GetPublicData()->GetColorItem(id)->colour; }

  // "分时图，网格横线", "分时图，网格竖线", "图形边框线", "分时图, 中间横线"
  static constexpr int HorzGridItem = 19, VertGridItem = 20, FrameItem = 21, MiddleLineItem = 31;
  uint64_t initial = 0;

 private:
  uint64_t flags_;
  std::vector<std::pair<ColorProperty*, COLORREF>> saved_;
};

// The vertical grid lines of the figures: at the time axis's divisions,
// each from just below the plot's top to just above its bottom, dotted
// (one pixel in three) in the chart's vertical grid colour and, where the
// figure's plot style alternates them (the volume figure's; the price
// figure's not under the chart's global option), every pixel on the even
// ones; none without the chart's option of vertical grid lines.
TEST_F(FiguresTest, TheFiguresDrawVerticalGridLinesAtTheTimeAxisDivisions) {
  const GridColours colours;
  const uint64_t initial = colours.initial;
  ASSERT_NE(initial & 0x8, 0u);
  const COLORREF grid = GridColours::Of(GridColours::VertGridItem);
  CCutStockTrend* p = SwingingPane();
  for (const bool option : {true, false}) {
    SCOPED_TRACE(option ? "with the option" : "without it");
    const std::vector<GdiRecord> all = DrawnUnder(p, option ? initial : initial & ~uint64_t{0x8});
    for (CTrendFigureBase* figure : {static_cast<CTrendFigureBase*>(p->m_pTrendFigure), p->m_pLowerFigure}) {
      const RECT plot = figure->GetPlotArea();
      // the grid's pixels inside the figure's plot, by column
      std::map<int, std::vector<int>> columns;
      for (const GdiRecord& pixel : PlatformRecordsOf(all, "SetPixel"))
        if (pixel.color == grid && pixel.args[0] >= plot.left && pixel.args[0] <= plot.right &&
            pixel.args[1] >= plot.top && pixel.args[1] <= plot.bottom)
          columns[pixel.args[0]].push_back(pixel.args[1]);
      if (!option) {
        EXPECT_TRUE(columns.empty());
        continue;
      }
      const int divisions = 8;  // a half hour each from the open to the close
      const bool alternate = (figure->graphicsFlags & 0x4000) != 0;
      EXPECT_EQ(alternate, figure == p->m_pLowerFigure);
      std::map<int, std::vector<int>> expected;
      for (int i = 1; i < divisions; ++i) {
        const int x = plot.left + (plot.right - plot.left) * i / divisions;
        EXPECT_NEAR(x, figure->XOfIndex(30 * i), 2) << "at the division's point " << i;
        for (int y = plot.top + 1; y <= plot.bottom - 1; y += alternate && i % 2 == 0 ? 1 : 3) expected[x].push_back(y);
      }
      EXPECT_EQ(columns, expected);
    }
  }
}

// The horizontal grid lines of the figures: at the value divisions, each
// from just right of the plot's left to just left of its right, dotted (one
// pixel in three) in the chart's horizontal grid colour; where the plot
// style holds 0x400 (the price figure's) the middle one a line in the
// middle line's pen instead; none without the chart's option 0x2, though
// its option of solid lines (0x10, for small figures) stays on. The plot's
// frame round them in the pen of the chart's frame item, with either.
TEST_F(FiguresTest, TheFiguresDrawHorizontalGridLinesAtTheValueDivisionsInsideTheirFrame) {
  const GridColours colours;
  const uint64_t initial = colours.initial;
  ASSERT_EQ(initial & 0x12, 0x12u);
  const COLORREF grid = GridColours::Of(GridColours::HorzGridItem);
  const COLORREF frame = GridColours::Of(GridColours::FrameItem);
  const ColorProperty& middle = *GetPublicData()->GetColorItem(GridColours::MiddleLineItem);
  CCutStockTrend* p = SwingingPane();
  for (const bool option : {true, false}) {
    SCOPED_TRACE(option ? "with the option" : "without it");
    const std::vector<GdiRecord> all = DrawnUnder(p, option ? initial : initial & ~uint64_t{0x2});
    for (CTrendFigureBase* figure : {static_cast<CTrendFigureBase*>(p->m_pTrendFigure), p->m_pLowerFigure}) {
      const bool price = figure == p->m_pTrendFigure;
      SCOPED_TRACE(price ? "the price figure" : "the volume figure");
      const RECT plot = figure->GetPlotArea();
      const int divisions = figure->divCount, height = plot.bottom - plot.top;
      ASSERT_EQ(divisions, 8);
      EXPECT_EQ((figure->graphicsFlags & 0x400) != 0, price);
      // the grid's pixels inside the figure's plot, by row
      std::map<int, std::vector<int>> rows;
      for (const GdiRecord& pixel : PlatformRecordsOf(all, "SetPixel"))
        if (pixel.color == grid && pixel.args[0] >= plot.left && pixel.args[0] <= plot.right &&
            pixel.args[1] >= plot.top && pixel.args[1] <= plot.bottom)
          rows[pixel.args[1]].push_back(pixel.args[0]);
      std::map<int, std::vector<int>> expected;
      for (int i = 1; option && i < divisions; ++i) {
        if (price && i == divisions / 2) continue;
        const int y = plot.top + height * i / divisions;
        for (int x = plot.left + 1; x <= plot.right - 1; x += 3) expected[y].push_back(x);
      }
      EXPECT_EQ(rows, expected);
      // the middle line of the price figure's grid, from the plot's left
      int middles = 0;
      for (size_t i = 1; i < all.size(); ++i) {
        const GdiRecord& to = all[i];
        const int y = plot.top + height * (divisions / 2) / divisions;
        if (to.call == "LineTo" && to.args == std::vector<int>{plot.right - 1, y} && all[i - 1].call == "MoveToEx" &&
            all[i - 1].args.size() >= 2 && all[i - 1].args[0] == plot.left && all[i - 1].args[1] == y) {
          EXPECT_EQ(to.penColor, middle.colour);
          EXPECT_EQ(to.penWidth, middle.penWidth);
          EXPECT_EQ(to.penStyle, middle.penStyle);
          ++middles;
        }
      }
      EXPECT_EQ(middles, price ? 1 : 0);
      // the frame: the plot's four sides in the frame item's pen
      const POINT corners[] = {{plot.left, plot.top},
                               {plot.right, plot.top},
                               {plot.right, plot.bottom},
                               {plot.left, plot.bottom},
                               {plot.left, plot.top}};
      std::vector<int> sides;
      for (const POINT& corner : corners) sides.insert(sides.end(), {corner.x, corner.y});
      int frames = 0;
      for (const GdiRecord& outline : PlatformRecordsOf(all, "Polyline"))
        if (outline.args == sides) {
          EXPECT_EQ(outline.penColor, frame);
          EXPECT_EQ(outline.penStyle, PS_SOLID);
          EXPECT_EQ(outline.penWidth, 1);
          ++frames;
        }
      EXPECT_EQ(frames, 1);
    }
  }
}

// The figures below the prices share their time axis: whichever lower
// figure a choice shows, and wherever the settings put the price scale, its
// points stand under the price figure's, at 484 pixels and in a narrow cell.
TEST_F(FiguresTest, TheLowerFiguresPlotOverThePriceFiguresWidth) {
  const uint64_t saved = GetPublicData()->chartFlags;
  for (const uint64_t flags : {saved & ~uint64_t{0x800}, saved | 0x800})
    for (const int choice : {'1', '2', '3'})
      for (const LONG width : {484L, 320L}) {
        GetPublicData()->chartFlags = flags;
        CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
        p->SetSubFigure(choice, false);
        p->SetRect(RECT{0, 0, width, 400}, &view);
        const RECT price = p->m_pTrendFigure->GetPlotArea();
        CTrendFigureBase* lower = choice == '1'   ? static_cast<CTrendFigureBase*>(p->m_pBuySellFigure)
                                  : choice == '2' ? static_cast<CTrendFigureBase*>(p->m_pVolumeRatioFigure)
                                                  : static_cast<CTrendFigureBase*>(p->m_pHoldingFigure);
        for (CTrendFigureBase* figure : {static_cast<CTrendFigureBase*>(p->m_pVolumeFigure), lower}) {
          const RECT plot = figure->GetPlotArea();
          EXPECT_EQ(plot.left, price.left) << "choice " << char(choice) << " at " << width << ", flags " << flags;
          EXPECT_EQ(plot.right, price.right) << "choice " << char(choice) << " at " << width << ", flags " << flags;
        }
      }
  GetPublicData()->chartFlags = saved;
}

// A narrow pane's time axis leaves out the times it has no room for: the
// texts stand apart, the first and the last time among them, whatever the
// first and last are moved to stay inside the figure.
TEST_F(FiguresTest, ANarrowTimeAxisWritesTheTimesThatFitApartWithTheOpenAndTheClose) {
  const uint64_t saved = GetPublicData()->chartFlags;
  GetPublicData()->InitProperties();
  for (const uint64_t flags : {saved & ~uint64_t{0x800}, saved | 0x800})
    for (const int choice : {'0', '3'})
      for (const LONG width : {484L, 320L, 260L}) {
        GetPublicData()->chartFlags = flags;
        CCutStockTrend* p = SwingingPane();
        p->SetSubFigure(choice, false);
        p->SetRect(RECT{0, 0, width, 400}, &view);
        MemorySurface surface(width, 400, 0);
        PlatformRecordDC(surface.dc().m_hDC, TRUE);
        p->Draw(&surface.dc(), RECT{0, 0, width, 400});
        const std::vector<GdiRecord> all = PlatformTakeRecords(surface.dc().m_hDC);
        RECT price{};
        p->m_pTrendFigure->GetObjectRect(price);
        CFont* font = p->m_pVolumeFigure->GetPlot()->GetPlotFont(4);
        CFont* previous = font ? surface.dc().SelectObject(font) : nullptr;
        std::vector<std::string> times;
        int lastRight = INT32_MIN;
        const std::string where = std::string("choice ") + char(choice) + " at " + std::to_string(width);
        for (const GdiRecord& text : PlatformRecordsOf(all, "TextOut")) {
          if (text.args[1] < price.bottom || text.text.size() != 5 || text.text[2] != ':') continue;
          const int left = text.args[0], right = left + surface.dc().GetTextExtent(text.text.c_str()).cx;
          EXPECT_GT(left, lastRight) << where << ": " << text.str() << " over the time before it";
          EXPECT_GE(left, 0) << where;
          EXPECT_LE(right, width) << where;
          lastRight = right;
          times.push_back(text.text);
        }
        if (previous) surface.dc().SelectObject(previous);
        ASSERT_GE(times.size(), 2u) << where;
        EXPECT_EQ(times.front(), "09:30") << where;
        EXPECT_EQ(times.back(), "15:00") << where;
      }
  GetPublicData()->chartFlags = saved;
}
