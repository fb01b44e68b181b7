// The float-series plot's drawers and the K-line bar styles, read back from
// a recording device context on a 200 x 100 plot whose data units are
// pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/wingdi_record.h"
#include "quotation/chart/BaseDC.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/FormulaOutput.h"
#include "quotation/chart/Linear.h"
#include "quotation/chart/Plot.h"
#include "quotation/chart/tests/formula_cells.h"

namespace {

constexpr double NoValue = 2147483647.0;

class UpBars : public PlotOwner {
 public:
  int IsUpBar(int index) override { return index < static_cast<int>(up.size()) ? up[index] : 1; }
  std::vector<int> up;
};

class SeriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetPublicData()->InitProperties();
    dc.Attach(PlatformCreateRecordingDC(nullptr));
    bitmap = PlatformCreateBitmap32(200, 100, nullptr);
    old = SelectObject(dc.m_hDC, bitmap);
    // No margins: the plot is the whole surface, one data unit a pixel.
    plot.m_nMarginLeft = plot.m_nMarginTop = plot.m_nMarginRight = plot.m_nMarginBottom = 0;
    plot.SetDataRange(0, 0, 200, 100);
    plot.SetPlotRect(RECT{0, 0, 200, 100});
    plot.SetVertScale(0, 100, 10, 0, 1, 0, 0);
    wrapper = std::make_unique<CQVBaseDC>(&dc);
    plot.BeginDraw(wrapper.get());
    PlatformTakeRecords(dc.m_hDC);
    for (int i = 0; i < 20; ++i) xPos.push_back(SlotPosition{10.0f + 10 * i, i});
    up = item(9);
    down = item(10);
  }
  void TearDown() override {
    plot.EndDraw(wrapper.get());
    SelectObject(dc.m_hDC, old);
    DeleteObject(bitmap);
  }
  static ColorProperty* item(int id) { return GetPublicData()->FindColorProperty(id); }
  std::vector<GdiRecord> Take() { return PlatformTakeRecords(dc.m_hDC); }
  static std::vector<GdiRecord> Of(const std::vector<GdiRecord>& all, const char* call) {
    return PlatformRecordsOf(all, call);
  }
  // The drawing calls only, as "LineTo(1,2)" texts.
  static std::string Primitives(const std::vector<GdiRecord>& all) {
    std::string out;
    for (const GdiRecord& r : all)
      if (r.call == "MoveTo" || r.call == "LineTo" || r.call == "Polyline" || r.call == "Rectangle" ||
          r.call == "FillRect" || r.call == "Ellipse" || r.call == "Arc")
        out += r.str() + " ";
    return out;
  }
  void FormulaLine(uint32_t style, const std::vector<double>& values, int barWidth = 4) {
    plot.DrawFormulaLine(style, xPos.data(), 0, 20, values.data(), 0, static_cast<int>(values.size()), barWidth,
                         item(9), up, down, up, down, 0, nullptr);
  }

  CDC dc;
  std::unique_ptr<CQVBaseDC> wrapper;
  UpBars owner;
  CQVLinear<float> plot{&owner};
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  std::vector<SlotPosition> xPos;
  ColorProperty* up = nullptr;
  ColorProperty* down = nullptr;
};

TEST_F(SeriesTest, FormulaLinesBreakAtGapsAndDotStylesMarkThePointBefore) {
  FormulaLine(DrawStyle::PointDot, {10, 20, 30, 40, 50});
  auto all = Take();
  ASSERT_EQ(Of(all, "Ellipse").size(), 4u);  // the last value gets no dot
  EXPECT_TRUE(Of(all, "LineTo").empty());
  EXPECT_EQ(Of(all, "Ellipse")[0].args, (std::vector<int>{9, 89, 11, 91}));

  FormulaLine(0, {10, NoValue, 20, 30});
  auto lines = Of(Take(), "LineTo");
  ASSERT_EQ(lines.size(), 1u);  // 10 is not joined to 20
  EXPECT_EQ(lines[0].args, (std::vector<int>{40, 70}));

  FormulaLine(DrawStyle::NotDrawLine, {10, 20});
  EXPECT_TRUE(Take().empty());
}

// A plot whose text-and-icon drawing ends the series at a value without a mark.
class StoppingPlot : public CQVLinear<float> {
 public:
  using CQVLinear<float>::CQVLinear;
  int DrawSeriesMark(const FormulaMarkRecord* mark, int index, POINT at) override {
    calls.push_back(index);
    return mark ? 0 : 1;
  }
  std::vector<int> calls;
};

TEST_F(SeriesTest, TheTextAndIconDrawingCanEndAMarkedSeries) {
  StoppingPlot stopping(&owner);
  stopping.m_nMarginLeft = stopping.m_nMarginTop = stopping.m_nMarginRight = stopping.m_nMarginBottom = 0;
  stopping.SetDataRange(0, 0, 200, 100);
  stopping.SetPlotRect(RECT{0, 0, 200, 100});
  stopping.SetVertScale(0, 100, 10, 0, 1, 0, 0);
  plot.EndDraw(wrapper.get());
  stopping.BeginDraw(wrapper.get());
  std::vector<double> values{10, 20, 30, 40};
  std::vector<FormulaMarkRecord> records(values.size());
  records[0] = {9, 0, 0};  // kind 9: drawn there, the series goes on
  records[3] = {2, 0, 0};  // never reached: the value before has no record
  FormulaMarks marks;
  marks.records = records.data();
  stopping.DrawFormulaLine(DrawStyle::Marks, xPos.data(), 0, 20, values.data(), 0, 4, 4, item(9), up, down, up, down, 0,
                           nullptr, &marks);
  EXPECT_EQ(stopping.calls, (std::vector<int>{0, 1}));
  EXPECT_TRUE(Of(Take(), "LineTo").empty());
  stopping.EndDraw(wrapper.get());
  plot.BeginDraw(wrapper.get());
}

TEST_F(SeriesTest, PriceLinesStartAfterGapsRunOnToTheEdgeAndCarryTheirLegend) {
  const PriceRecord prices[] = {{10, 0, 0}, {0, 0, 0}, {30, 0, 0}, {40, 0, 0}};
  SeriesLegend legend;
  legend.colour = RGB(0, 0, 200);
  legend.row = 1;
  legend.text = "收盘";
  plot.DrawPriceLine(DrawStyle::ExtendRight, xPos.data(), prices, 4, 100, 0, item(9), false, &legend);
  auto all = Take();
  auto lines = Of(all, "LineTo");
  ASSERT_EQ(lines.size(), 3u) << Primitives(all);
  EXPECT_EQ(lines[0].args, (std::vector<int>{40, 60}));   // 10 stands alone before the gap
  EXPECT_EQ(lines[1].args, (std::vector<int>{200, 60}));  // on to the right edge
  EXPECT_EQ(lines[2].args, (std::vector<int>{206, 22}));  // the legend's line in row 1
  auto texts = Of(all, "TextOut");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "收盘");
  EXPECT_EQ(texts[0].textColor, RGB(0, 0, 200));

  // no legend in row 0; equal maximum and minimum draw nothing
  legend.row = 0;
  const int32_t values[] = {20, 50};
  plot.DrawValueLine(0, xPos.data(), values, 2, 100, 0, item(9), &legend);
  EXPECT_TRUE(Of(Take(), "TextOut").empty());
  plot.DrawPriceLine(0, xPos.data(), prices, 4, 50, 50, item(9), false, nullptr);
  EXPECT_TRUE(Take().empty());
}

TEST_F(SeriesTest, MarkRecordsGiveTheDrawingsTheirTwoPoints) {
  std::vector<double> values{10, 20, 30, 40, 50, 60, 70};
  std::vector<FormulaMarkRecord> records(values.size());
  records[0] = {2, 2, 45};  // a line to two slots on, at the mark's value
  records[1] = {4, 0, 0};   // a polyline: its first point moves, the next draws
  records[2] = {4, 0, 0};
  records[3] = {5, 0, 15};  // a stick from the value to the mark's value
  records[4] = {11, 0, 0};  // no points
  records[5] = {9, 0, 0};   // the text-and-icon drawing, none on the base
  records[6] = {8, 3, 0};   // three slots on is past the range: nothing
  FormulaMarks marks;
  marks.records = records.data();
  plot.DrawFormulaLine(DrawStyle::Marks, xPos.data(), 0, 20, values.data(), 0, static_cast<int>(values.size()), 4,
                       item(9), up, down, up, down, 0, nullptr, &marks);
  auto all = Take();
  // the line with its end squares, the polyline's second point, the stick
  EXPECT_EQ(Primitives(all),
            "LineTo(30,55) Rectangle(8,88,12,92) Rectangle(28,53,32,57) LineTo(30,70) Rectangle(40,60,41,86) ");
  auto moves = Of(all, "MoveToEx");
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().args, (std::vector<int>{20, 80}));  // the polyline's start moves
  // the records are packed: their fields are copied before they are compared
  const uint16_t started = records[1].slots, after = records[2].slots;
  EXPECT_EQ(started, 1);  // marked as the start
  EXPECT_EQ(after, 0);

  // without the style the records are not read
  FormulaLine(0, {10, 20});
  EXPECT_EQ(Of(Take(), "LineTo").size(), 1u);
}

TEST_F(SeriesTest, ColorSticksTakeTheUpColoursFromZeroOn) {
  plot.SetVertScale(-50, 50, 10, 0, 1, 0, 0);
  FormulaLine(DrawStyle::ColorStick, {0, -1, 5});
  auto sticks = Of(Take(), "LineTo");
  ASSERT_EQ(sticks.size(), 3u);
  EXPECT_EQ(sticks[0].penColor, up->colour);
  EXPECT_EQ(sticks[1].penColor, down->colour);
  EXPECT_EQ(sticks[2].penColor, up->colour);
  EXPECT_NE(up->colour, down->colour);
}

TEST_F(SeriesTest, SignedSticksRunFromTheMiddleAndAZeroScaleDrawsNothing) {
  std::vector<float> values{5, -5, 0, static_cast<float>(NoValue)};
  plot.DrawSignedSticks(xPos.data(), values.data(), 4, 0, up, down);
  EXPECT_TRUE(Take().empty());
  plot.DrawSignedSticks(xPos.data(), values.data(), 4, 20, up, down);
  auto lines = Of(Take(), "LineTo");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].args, (std::vector<int>{10, 50 - 25 - 1}));
  EXPECT_EQ(lines[0].penColor, up->colour);
  EXPECT_EQ(lines[1].args, (std::vector<int>{20, 50 + 24 + 1}));  // trunc(-24.5) is -24
  EXPECT_EQ(lines[1].penColor, down->colour);
}

StockDayRecord Bar(int open, int high, int low, int close, uint32_t volume = 10) {
  StockDayRecord day{};
  day.date = 20240101;
  day.open = open;
  day.high = high;
  day.low = low;
  day.close = close;
  day.volume = volume;
  return day;
}

TEST_F(SeriesTest, BarsOnTheSamePixelsAreDrawnOnce) {
  std::vector<StockDayRecord> days(3, Bar(40, 60, 30, 50));
  std::vector<SlotPosition> same(3, SlotPosition{50.0f, 0});
  plot.DrawKLineBars(0, BarStyle::Candles, same.data(), 3, days.data(), 0, 3, 6, item(41), item(42), item(43),
                     item(44));
  auto all = Take();
  EXPECT_EQ(Of(all, "Polyline").size(), 1u);
  EXPECT_EQ(Of(all, "LineTo").size(), 1u);
}

TEST_F(SeriesTest, TheSixBarStylesDrawTheirOwnPrimitives) {
  // Ten bars: rising, falling and flat, up flags from the owner.
  std::vector<StockDayRecord> days{Bar(20, 35, 15, 30), Bar(30, 45, 25, 40), Bar(40, 42, 20, 25), Bar(25, 30, 10, 15),
                                   Bar(15, 50, 15, 45), Bar(45, 55, 40, 50), Bar(50, 52, 30, 35), Bar(35, 40, 30, 38),
                                   Bar(38, 60, 35, 58), Bar(58, 60, 20, 22)};
  owner.up = {1, 1, 0, 0, 1, 1, 0, 1, 1, 0};
  struct Case {
    int style;
    int lines, outlines, fills, arcs;
    const char* golden;  // the first bars' primitives
  } cases[] = {
      {BarStyle::Candles, 10, 10, 10, 0, "LineTo(10,85) FillRect(8,71,13,80)"},
      {BarStyle::CloseLine, 9, 0, 0, 0, "LineTo(20,60) LineTo(30,75) LineTo(40,85) "},
      {BarStyle::Ohlc, 30, 0, 0, 0, "LineTo(10,85) LineTo(10,80) LineTo(13,70) LineTo(20,75) "},
      {BarStyle::Tower, 0, 14, 0, 0,
       "Polyline(17,60,23,60,23,70,17,70,17,60) Polyline(27,60,33,60,33,70,27,70,27,60) "
       "Polyline(27,71,33,71,33,75,27,75,27,71) "},
      {BarStyle::EquiVolume, 20, 10, 0, 0, "LineTo(10,70) LineTo(10,80) Polyline(0,70,20,70,20,80,0,80,0,70) "},
      {BarStyle::PointFigure, 42, 0, 0, 25, "Arc(7,64,13,70,10,70,10,70) Arc(7,70,13,76,10,76,10,76) "},
  };
  for (const Case& c : cases) {
    plot.DrawKLineBars(0, c.style, xPos.data(), 20, days.data(), 0, 10, 6, item(41), item(42), item(43), item(44));
    auto all = Take();
    EXPECT_EQ(Of(all, "LineTo").size(), static_cast<size_t>(c.lines)) << c.style;
    EXPECT_EQ(Of(all, "Polyline").size(), static_cast<size_t>(c.outlines)) << c.style;
    EXPECT_EQ(Of(all, "FillRect").size(), static_cast<size_t>(c.fills)) << c.style;
    EXPECT_EQ(Of(all, "Arc").size(), static_cast<size_t>(c.arcs)) << c.style;
    EXPECT_EQ(Primitives(all).rfind(c.golden, 0), 0u) << c.style << ": " << Primitives(all);
  }
}

TEST_F(SeriesTest, TheTowerTurnsWhenACloseFallsBelowThePreviousBottom) {
  CPen upPen(PS_SOLID, 1, RGB(255, 0, 0)), downPen(PS_SOLID, 1, RGB(0, 128, 0));
  CBrush brush(RGB(1, 2, 3));
  BarPassState pass;
  auto tower = [&](bool up, int top, int bottom) {
    KLineBarRecord bar;
    StockDayRecord day{};
    bar.barStyle = BarStyle::Tower;
    bar.style = 0x80000000;
    bar.day = &day;
    bar.up = up;
    bar.x = 50;
    bar.body = RECT{47, top, 53, bottom};
    bar.upPen = &upPen;
    bar.downPen = &downPen;
    bar.upBrush = bar.downBrush = &brush;
    bar.pass = &pass;
    plot.DrawKLineBar(bar);
    return Of(Take(), "Polyline");
  };
  EXPECT_TRUE(tower(true, 40, 60).empty());  // the first bar only sets the state
  EXPECT_EQ(pass.direction, 1);
  EXPECT_TRUE(tower(false, 30, 60).empty());  // closes on the previous bottom: nothing
  auto turn = tower(false, 40, 70);           // closes below it
  ASSERT_EQ(turn.size(), 2u);
  EXPECT_EQ(turn[0].args, (std::vector<int>{47, 40, 53, 40, 53, 60, 47, 60, 47, 40}));
  EXPECT_EQ(turn[0].penColor, RGB(255, 0, 0));
  EXPECT_EQ(turn[1].args, (std::vector<int>{47, 61, 53, 61, 53, 70, 47, 70, 47, 61}));
  EXPECT_EQ(turn[1].penColor, RGB(0, 128, 0));
  EXPECT_EQ(pass.direction, 0);
  auto back = tower(true, 20, 75);  // falling: an up bar closing above the previous top turns back
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].penColor, RGB(0, 128, 0));
  EXPECT_EQ(back[1].penColor, RGB(255, 0, 0));
  EXPECT_EQ(pass.direction, 1);
}

TEST_F(SeriesTest, EquivolumeBodiesShareThePlotWidthByVolume) {
  CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
  CBrush brush(RGB(1, 2, 3));
  StockDayRecord day = Bar(40, 60, 30, 50, 50);
  KLineBarRecord bar;
  bar.barStyle = BarStyle::EquiVolume;
  bar.style = 0x80000000;
  bar.day = &day;
  bar.x = 100;
  bar.top = 40;
  bar.bottom = 70;
  bar.body = RECT{97, 50, 103, 60};
  bar.upPen = bar.downPen = &pen;
  bar.upBrush = bar.downBrush = &brush;
  for (double total : {100.0, 0.0}) {
    bar.totalVolume = total;
    plot.DrawKLineBar(bar);
    auto body = Of(Take(), "Polyline");
    ASSERT_EQ(body.size(), 1u);
    int half = total > 0 ? 50 : 0;  // half the volume: half the plot wide; no volume: no width
    EXPECT_EQ(body[0].args[0], 100 - half) << total;
    EXPECT_EQ(body[0].args[2], 100 + half) << total;
  }
}

TEST_F(SeriesTest, TradingSignalsMarkBuysBelowAndExitLongAboveTheBar) {
  std::vector<double> signal{0, 1, 0};
  BarIndicator plain, marks;
  marks.kind = 0x4;
  marks.lines.push_back(BarSignalLine{"exitlong", 0x200000, RGB(0, 0, 255), 0, 1, signal.data(), 3});
  marks.lines.push_back(BarSignalLine{"ENTERLONG", 0x200000, RGB(255, 0, 255), 0, 1, signal.data(), 3});
  std::vector<const BarIndicator*> figures{&plain, &marks};
  CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
  CBrush brush(RGB(1, 2, 3));
  StockDayRecord day = Bar(40, 60, 30, 50);
  KLineBarRecord bar;
  bar.style = 0x80000000;
  bar.day = &day;
  bar.figures = &figures;
  bar.x = 100;
  bar.top = 40;
  bar.bottom = 70;
  bar.body = RECT{97, 50, 103, 60};
  bar.upPen = bar.downPen = &pen;
  bar.upBrush = bar.downBrush = &brush;
  for (int index : {0, 1}) {
    bar.index = index;
    plot.DrawKLineBar(bar);
    auto texts = Of(Take(), "TextOut");
    if (index == 0) {
      EXPECT_TRUE(texts.empty());
      continue;
    }
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "卖");
    EXPECT_EQ(texts[0].args[0], 93);
    EXPECT_EQ(texts[0].args[1], 6);
    EXPECT_EQ(texts[0].textColor, RGB(0, 0, 255));
    EXPECT_EQ(texts[1].text, "买");
    EXPECT_EQ(texts[1].args[0], 94);
    EXPECT_EQ(texts[1].args[1], 87);
  }
}

TEST_F(SeriesTest, FormulaIconsKeepSixteenPixelsFromTheEdges) {
  CImageList& images = GetPublicData()->GetImageList();
  bool created = images.m_hImageList == nullptr;
  if (created) {
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 0, 4));
  }
  struct Case {
    POINT first;
    int answer;
  } cases[] = {{{100, 10}, -30}, {{100, 90}, -31}, {{10, 50}, -32}, {{190, 50}, -33}, {{100, 50}, 0}};
  for (const Case& c : cases) EXPECT_EQ(plot.DrawFormulaIcon(1, 1, c.first, c.first), c.answer) << c.first.y;
  if (created) images.DeleteImageList();
  if (images.m_hImageList == nullptr) {
    EXPECT_EQ(plot.DrawFormulaIcon(1, 1, POINT{100, 50}, POINT{100, 50}), -3);
  }
}

TEST_F(SeriesTest, HitsFindTheBarOrLineAndKeepTheSelectionWhenAsked) {
  std::vector<StockDayRecord> days{Bar(20, 35, 15, 30), Bar(40, 60, 30, 50)};
  plot.m_nLinearState = -1;
  EXPECT_EQ(plot.HitTestBars(0, POINT{20, 55}, xPos.data(), 20, days.data(), 0, 2, 6), 1);
  EXPECT_EQ(plot.m_nLinearState, KLineSelected);
  EXPECT_EQ(plot.HitTestBars(0, POINT{150, 55}, xPos.data(), 20, days.data(), 0, 2, 6), -1);
  EXPECT_EQ(plot.HitTestBars(0, POINT{20, 55}, xPos.data(), 20, days.data(), 2, 2, 6), -1);

  std::vector<double> values{10, 30, 50};
  plot.m_nLinearState = -1;
  EXPECT_EQ(plot.HitTestFormulaLine(DrawStyle::KeepSelection, POINT{15, 80}, xPos.data(), 20, values.data(), 0, 3,
                                    nullptr, 6, 3, nullptr),
            1);
  EXPECT_EQ(plot.m_nLinearState, -1);
  EXPECT_EQ(plot.HitTestFormulaLine(0, POINT{25, 60}, xPos.data(), 20, values.data(), 0, 3, nullptr, 6, 3, nullptr), 2);
  EXPECT_EQ(plot.m_nLinearState, 3);
  EXPECT_EQ(plot.HitTestFormulaLine(DrawStyle::NotDrawLine, POINT{25, 80}, xPos.data(), 20, values.data(), 0, 3,
                                    nullptr, 6, 3, nullptr),
            -1);
}

TEST_F(SeriesTest, SelectedBarsCarryIntervalMarksATenthOfTheWidthApart) {
  std::vector<StockDayRecord> days(20, Bar(40, 60, 30, 50));
  for (int i = 0; i < 20; ++i) days[i].close = 41 + i;  // distinct bodies
  plot.m_nLinearState = KLineSelected;
  plot.DrawKLineBars(DrawStyle::NoExtremes, BarStyle::CloseLine, xPos.data(), 20, days.data(), 0, 20, 6, item(41),
                     item(42), item(43), item(44));
  auto marks = Of(Take(), "InvertRect");
  ASSERT_GE(marks.size(), 2u);
  for (size_t k = 1; k < marks.size(); ++k) EXPECT_GT(marks[k].args[0] - marks[k - 1].args[0], 20);
}

TEST_F(SeriesTest, LegendTitlesEndAtTheFirstPartThatDoesNotFit) {
  LegendItem rise{"MA5", 10.5, RGB(255, 0, 0), 2, 0x1}, fall{"MA10", -2, RGB(0, 0, 255), 2, 0x1};
  LegendItem empty{"VOL", 0, RGB(0, 255, 0), 2, 0};
  LegendItem wide{"AVERYLONGNAMETHATCANNOTFITINTOTHEBAND", 1, 0, 2, 0};
  int end = plot.DrawLegendTitle({rise, fall, wide, empty});
  auto all = Take();
  std::vector<std::string> texts;
  for (const GdiRecord& r : Of(all, "TextOut")) texts.push_back(r.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"MA5", "10.50", "MA10", "-2.00"}));
  EXPECT_EQ(Of(all, "TextOut")[0].textColor, RGB(255, 0, 0));
  EXPECT_EQ(Of(all, "TextOut")[3].textColor, RGB(0, 0, 255));
  EXPECT_EQ(Of(all, "Polygon").size(), 2u);  // a triangle before each value
  EXPECT_GT(end, Of(all, "TextOut")[3].args[0]);
  EXPECT_LT(end, 200);
  plot.DrawLegendTitle({empty});  // a value of 0 is not written
  EXPECT_EQ(Of(Take(), "TextOut").size(), 1u);

  // The list form writes a value that does not fit.
  LegendItem last{"X", 123456789, 0, 0, 0};
  int listEnd = plot.DrawLegendTitleList(&wide, nullptr);
  EXPECT_TRUE(Of(Take(), "TextOut").empty());
  EXPECT_EQ(listEnd, 1);
  plot.DrawLegendTitleList(&rise, &last, nullptr);
  EXPECT_EQ(Of(Take(), "TextOut").size(), 4u);
}

TEST_F(SeriesTest, PriceLabelsStayInsideThePlot) {
  plot.SetVertScale(0, 100, 10, 0, 100, 2, 0);
  PriceMark low{3, 1234}, high{5, 5678};
  plot.DrawPriceLabels(195, 2, 98, &low, &high);
  auto texts = Of(Take(), "TextOut");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "12.34");
  EXPECT_EQ(texts[1].text, "56.78");
  for (const GdiRecord& t : texts) {
    EXPECT_GE(t.args[0], 0);
    EXPECT_LT(t.args[0], 200);
    EXPECT_GE(t.args[1], 0);
    EXPECT_LT(t.args[1], 100);
  }
  plot.DrawPriceLabels(100, 20, 80, nullptr, nullptr);
  EXPECT_TRUE(Of(Take(), "TextOut").empty());
}

TEST_F(SeriesTest, FormulaDrawingsOfEachType) {
  auto draw = [&](uint8_t type, std::initializer_list<uint8_t> options, double value, POINT a, POINT b) {
    FormulaDrawRecord record;
    record.type = type;
    int n = 0;
    for (uint8_t option : options) record.options[n++] = option;
    record.value = value;
    FormulaDrawPoints points;
    points.first = a;
    points.second = b;
    points.barWidth = 6;
    EXPECT_EQ(plot.DrawFormulaItem(record, points), -1) << int(type);
    return Primitives(Take());
  };
  struct Case {
    const char* what;
    std::string drawn, golden;  // golden: how the primitives start
  } cases[] = {
      // Slope -1 through (50, 50): the left end meets the bottom, the
      // right end leaves at the top.
      {"line both ways", draw(2, {0, 0, 3}, 0, {50, 50}, {60, 40}), "LineTo(100,0) "},
      {"line as given", draw(2, {0, 0, 0}, 0, {50, 50}, {60, 40}), "LineTo(60,40) "},
      {"polyline draws on", draw(4, {0}, 0, {30, 20}, {0, 0}), "LineTo(30,20) "},
      {"polyline moves", draw(4, {1}, 0, {30, 20}, {0, 0}), ""},
      {"stick half the bar", draw(5, {255, 1}, 0, {40, 20}, {40, 60}), "Polyline(37,20,43,20,43,60,37,60,37,20) "},
      {"stick of width 5", draw(5, {5, 1}, 0, {40, 20}, {40, 60}), "Polyline(35,20,45,20,45,60,35,60,35,20) "},
      {"ray one way", draw(8, {0, 0, 0}, 0, {50, 50}, {60, 50}), "LineTo(200,50) "},
      {"ray mirrored", draw(8, {0, 0, 1}, 0, {50, 50}, {60, 50}), "LineTo(0,50) "},
      // Slope -0.5 from (20, 50) to x 180 would end at row -30: pulled in
      // until the row (cut toward zero) is inside.
      {"slope line", draw(10, {}, -0.5, {20, 50}, {180, 0}), "LineTo(121,0) "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.drawn.rfind(c.golden, 0), 0u) << c.what << ": " << c.drawn;
  EXPECT_EQ(Of(Take(), "LineTo").size(), 0u);

  // A K-line from three values in the colours of the bar items.
  FormulaDrawRecord kline;
  kline.type = 11;
  kline.values = {80, 40, 20};
  FormulaDrawPoints at;
  at.first = POINT{100, 0};
  at.barWidth = 6;
  at.close = 70;  // below the first value: a falling bar
  EXPECT_EQ(plot.DrawFormulaItem(kline, at), -1);
  auto all = Take();
  auto lines = Of(all, "LineTo");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].str(), "LineTo(100,80)");  // from the high's row 20 to the low's 80
  EXPECT_EQ(lines[0].penColor, item(42)->colour);
  auto bodies = Of(all, "Rectangle");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].str(), "Rectangle(97,30,104,61)");  // open 40 at row 60, close 70 at row 30
  EXPECT_EQ(bodies[0].brushColor, item(44)->colour);
  kline.values = {80};
  EXPECT_EQ(plot.DrawFormulaItem(kline, at), -1);
  EXPECT_TRUE(Of(Take(), "LineTo").empty()) << "fewer than three values";
}

TEST_F(SeriesTest, IndicatorRaysAndPriceHistograms) {
  const double values[] = {10, 20, 50};
  IndicatorValues line{values, 0, 3};
  std::vector<IndicatorDrawRecord> other(1), ray(1), histogram(1);
  other[0].kind = 5;
  EXPECT_EQ(plot.DrawIndicatorLine(item(9), 100, line, &other), 0);
  EXPECT_EQ(plot.DrawIndicatorLine(item(9), 100, line, nullptr), 1);
  const double gap[] = {10, NoValue};
  ray[0].kind = 10;
  ray[0].number = 0.5;  // down half a row per pixel
  EXPECT_EQ(plot.DrawIndicatorLine(item(9), 100, IndicatorValues{gap, 0, 2}, &ray), 1);
  EXPECT_TRUE(Take().empty()) << "no current value";
  // From (100, row 50) with one row per pixel the ray would end at row 150
  // on the right edge: pulled back to x 150, where it meets the bottom.
  ray[0].number = 1;
  EXPECT_EQ(plot.DrawIndicatorLine(item(9), 100, line, &ray), 1);
  auto drawn = Of(Take(), "LineTo");
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].str(), "LineTo(150,100)");
  EXPECT_EQ(drawn[0].penColor, item(9)->colour);

  histogram[0].kind = 9;
  histogram[0].number = 4;
  histogram[0].entries = {4, 2, 0};
  EXPECT_EQ(plot.DrawIndicatorLine(item(9), 100, line, &histogram), 1);
  drawn = Of(Take(), "LineTo");
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].str(), "LineTo(66,0)");  // a third of 200 for the largest entry
  EXPECT_EQ(drawn[1].str(), "LineTo(33,1)");
  histogram[0].side = 1;
  plot.DrawIndicatorLine(item(9), 100, line, &histogram);
  drawn = Of(Take(), "LineTo");
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].str(), "LineTo(134,0)");
}

TEST_F(SeriesTest, PointIconsSitAtTheirValuesInsideThePlot) {
  CImageList& images = GetPublicData()->GetImageList();
  const bool created = images.m_hImageList == nullptr;
  if (created) {
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24, 0, 4));
  }
  while (images.GetImageCount() < 96) {
    CDC source;
    source.CreateCompatibleDC(nullptr);
    CBitmap picture;
    picture.Attach(PlatformCreateBitmap32(16, 16, nullptr));
    CBitmap* old = source.SelectObject(&picture);
    source.FillSolidRect(0, 0, 16, 16, images.GetImageCount() == 93 ? RGB(0, 0, 255) : RGB(0, 255, 0));
    source.SelectObject(old);
    images.Add(&picture, static_cast<CBitmap*>(nullptr));
  }
  plot.m_dHorzMin = 0;
  plot.m_dHorzMax = 184;  // 200 - 16 pixels for the value range: one pixel a unit
  plot.m_dVertMin = 0;
  plot.m_dVertMax = 84;
  PointMarkRecord marks[3];
  marks[0].x = 50;
  marks[0].y = 40;
  marks[0].kind = 2;  // icon 93
  marks[0].flags = 0;
  marks[1].x = NoValue;  // no point
  marks[2].x = 1000;     // far right: kept inside
  marks[2].y = 40;
  marks[2].kind = 1;
  marks[2].flags = 0x100;  // 92 + 3
  EXPECT_EQ(marks[0].Icon(), 93);
  EXPECT_EQ(marks[2].Icon(), 95);
  plot.DrawPointIcons(marks, 3, item(9));
  // Column 50 + 8 and row 100 - 40 - 8, less 8 for the icon's middle.
  EXPECT_EQ(dc.GetPixel(50 + 1, 52 - 8 + 1), RGB(0, 0, 255));
  EXPECT_EQ(dc.GetPixel(50 + 14, 52 - 8 + 14), RGB(0, 0, 255));
  EXPECT_EQ(dc.GetPixel(200 - 8 + 1, 44 + 1), RGB(0, 255, 0)) << "the right edge";
  plot.DrawPointIcons(marks, 0, item(9));
  if (created) images.DeleteImageList();
}

TEST_F(SeriesTest, RaisedBarsAndRaisedLines) {
  // Bars from the value to zero as columns; a value of 0 has no height: a
  // line one pixel above.
  FormulaLine(DrawStyle::RaisedBar, {40, 0}, 6);
  auto all = Take();
  EXPECT_EQ(Of(all, "Polygon").size(), 2u) << "the top and side faces of one column";
  auto lines = Of(all, "LineTo");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].args[1], 99 - 1) << lines[0].str();

  // Between two points of other heights a column; of the same height a line
  // one pixel above.
  FormulaLine(DrawStyle::RaisedLine, {20, 60, 60});
  all = Take();
  EXPECT_EQ(Of(all, "Polygon").size(), 2u);
  lines = Of(all, "LineTo");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].str(), "LineTo(30," + std::to_string(40 - 1) + ")");
}

TEST_F(SeriesTest, VolumeSticksAreRectanglesAndOneWithoutHeightALineAbove) {
  FormulaLine(DrawStyle::VolStick, {40, 0}, 6);
  auto all = Take();
  EXPECT_EQ(Of(all, "Rectangle").size(), 1u);
  auto lines = Of(all, "LineTo");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].args[1], 99 - 1) << lines[0].str();
}

class TitledFigure : public PlotOwner {
 public:
  TitledFigure() {
    plot.m_nMarginLeft = plot.m_nMarginRight = plot.m_nMarginBottom = 0;
    plot.m_nMarginTop = 20;
    plot.SetPlotRect(RECT{0, 0, 200, 100});
  }
  CGraphics* GetPlot() override { return &plot; }
  CGraphics plot{this};
};

TEST_F(SeriesTest, TitlesNameParametersAndLinesAndGoOnAfterTheFigureBefore) {
  TitledFigure first, second;
  std::vector<PlotOwner*> figures{&first, &second};
  first.plot.SetObjectLists(&figures);
  second.plot.SetObjectLists(&figures);
  const double ma[] = {10.5, 11.25, NoValue};
  FigureTitle title;
  title.name = "MA";
  title.params = "(5)";
  title.colour = RGB(1, 2, 3);
  title.shownIndex = 1;
  title.shownParams = {{"N", 5}};
  TitleLine line;
  line.name = "MAN";
  line.colour = RGB(200, 0, 0);
  line.values = ma;
  line.count = 3;
  title.lines = {line};
  EXPECT_EQ(first.plot.DrawTitle(FigureTitle{}), 0) << "nothing to show";

  first.plot.BeginDraw(wrapper.get());
  Take();
  const int end = first.plot.DrawTitle(title);
  auto texts = Of(Take(), "TextOut");
  std::vector<std::string> shown;
  for (const GdiRecord& text : texts) shown.push_back(text.text);
  EXPECT_EQ(shown, (std::vector<std::string>{"MA", "(5)", "MA5:", "11.25"}));
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].args[0], 1);
  EXPECT_EQ(texts[0].textColor, RGB(1, 2, 3));
  EXPECT_EQ(texts[2].textColor, RGB(200, 0, 0));
  EXPECT_GT(end, texts[3].args[0]);
  EXPECT_EQ(first.plot.m_nTitleEnd, end);
  first.plot.EndDraw(wrapper.get());

  // The next figure's title starts where this one ended; a value that does
  // not fit ends it after the line's name.
  second.plot.BeginDraw(wrapper.get());
  Take();
  title.shownIndex = 2;  // no value there
  const int next = second.plot.DrawTitle(title);
  texts = Of(Take(), "TextOut");
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].args[0], end + 1) << "after the figure before (plot left + 1 + its end - plot left)";
  EXPECT_EQ(texts.back().text, "MA5:");
  EXPECT_GT(next, end);

  title.shownIndex = 1;
  title.name = std::string(40, 'W').c_str();  // the name alone leaves no room
  title.params.Empty();
  first.plot.m_nTitleEnd = 0;
  const int cut = second.plot.DrawTitle(title);
  texts = Of(Take(), "TextOut");
  for (const GdiRecord& text : texts) EXPECT_NE(text.text, "11.25") << "no room for the value";
  EXPECT_GT(cut, 0);
  second.plot.EndDraw(wrapper.get());
}

}  // namespace

namespace {

// What the formula engine's drawing functions give a line, drawn: bars
// 0..4 sit at x 10, 20 .. 50, a value v at row 100 - v.
class EngineDrawingTest : public SeriesTest {
 protected:
  // Reads the formula's first line and draws it; the primitives drawn.
  std::string Draw(const char* text, uint32_t style = 0) {
    FormulaCells cells(text);
    EXPECT_GT(cells.count(), 0) << text;
    read = line.Read(cells.cells(), cells.count());
    flags = cells.flags();
    plot.DrawFormulaLine(read ? style | DrawStyle::Marks : style, xPos.data(), 0, 20, line.Values(), 0, line.Count(), 4,
                         item(9), up, down, up, down, 0, nullptr, line.Marks());
    all = Take();
    return Primitives(all);
  }
  FormulaLineMarks line;
  int read = -1;
  unsigned flags = 0;
  std::vector<GdiRecord> all;
};

TEST_F(EngineDrawingTest, SticksLinesAndPolylinesOfTheEngineBecomeMarkRecords) {
  // Bars 1 and 3 (close not below open): outline sticks of half-width 3
  // from 10 to 20.
  std::string sticks = Draw("STICKLINE(C>=O, 10, 20, 3, 1)");
  EXPECT_EQ(read, 1);
  EXPECT_EQ(flags & 0x100, 0x100u);
  EXPECT_EQ(line.RecordAt(1).kind, 5);
  const uint16_t stickSlots = line.RecordAt(1).slots;
  const double stickEnd = line.RecordAt(1).value;
  EXPECT_EQ(stickSlots, 3 | 1 << 8);
  EXPECT_EQ(stickEnd, 20);
  EXPECT_EQ(line.RecordAt(0).kind, 0);
  EXPECT_EQ(sticks, "Polyline(17,90,23,90,23,80,17,80,17,90) Polyline(37,90,43,90,43,80,37,80,37,90) ");

  // From the low of bar 1 to the high of bar 3, two bars on.
  std::string drawn = Draw("DRAWLINE(DATE=20240103, L, DATE=20240105, H, 0)");
  EXPECT_EQ(line.RecordAt(1).kind, 2);
  const uint16_t lineSlots = line.RecordAt(1).slots;
  EXPECT_EQ(lineSlots, 2);
  EXPECT_EQ(drawn.rfind("LineTo(40,89) ", 0), 0u) << drawn;

  // A polyline through the closes of bars 1 and 3: the first point moves.
  std::string polyline = Draw("POLYLINE(C>=10, C)");
  EXPECT_EQ(polyline, "LineTo(40,90) ");  // 10.5 cut to row 89.5 → 90
  auto moves = Of(all, "MoveToEx");
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.front().args, (std::vector<int>{20, 90}));
}

TEST_F(EngineDrawingTest, TextsIconsAndPlainLines) {
  Draw("DRAWTEXT(C<O, H, '跌')");
  EXPECT_EQ(read, 1);
  EXPECT_EQ(line.RecordAt(0).kind, 3);
  EXPECT_STREQ(line.Marks()->text, "跌");
  auto texts = Of(all, "TextOut");
  EXPECT_EQ(texts.size(), 3u);  // bars 0, 2 and 4

  Draw("DRAWICON(C>O, L, 7)");
  EXPECT_EQ(line.RecordAt(3).kind, 1);
  const uint16_t icon = line.RecordAt(3).slots;
  EXPECT_EQ(icon, 7);  // the icon number

  // A start without an end, and an ordinary line, carry no marks.
  Draw("DRAWLINE(DATE=20240104, L, DATE=1, H, 0)");
  EXPECT_EQ(read, 0);
  EXPECT_EQ(line.Marks(), nullptr);
  std::string average = Draw("MA(C, 2)");
  EXPECT_EQ(read, 0);
  EXPECT_EQ(flags & 0x100, 0u);
  EXPECT_EQ(line.Values()[1], 9.75);
  EXPECT_EQ(Of(all, "LineTo").size(), 3u) << average;
  EXPECT_EQ(line.Read(nullptr, 5), 0);
  EXPECT_EQ(line.Values(), nullptr);
}

}  // namespace
