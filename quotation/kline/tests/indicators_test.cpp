#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "quotation/chart/ChartSettings.h"
#include "platform/wingdi_record.h"
#include "quotation/kline/KLineFormulas.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/trend/TrendFormula.h"
#include "quotation/kline/KLineIndicators.h"

TEST(KLineIndicatorFactory, ByNameAndStrictness) {
  struct Case {
    const char* name;
    bool strict;
    int style;  // -1 a formula object, 0 null
  } cases[] = {{"kline", true, BarStyle::Candles},
               {"NEWPRICE", false, NewPriceStyle},
               {"Xo", true, BarStyle::PointFigure},
               {"MACD", true, 0},
               {"MACD", false, -1},
               {nullptr, true, -1}};
  for (const Case& c : cases) {
    std::unique_ptr<CTechAnalysisObj> object(CreateTechAnalysisObj(c.name, c.strict));
    if (c.style == 0) {
      EXPECT_EQ(nullptr, object) << c.name;
      continue;
    }
    ASSERT_NE(nullptr, object);
    auto* kline = dynamic_cast<CTechAnalysisKLine*>(object.get());
    if (c.style < 0) {
      EXPECT_EQ(nullptr, kline) << (c.name ? c.name : "null");
      EXPECT_EQ("", object->GetName());
    } else {
      ASSERT_NE(nullptr, kline) << c.name;
      EXPECT_EQ(c.style, kline->GetBarStyle());
      EXPECT_EQ("KLINE", kline->GetName());
    }
  }
}

TEST(KLineIndicatorRange, LinesReferencesAndPriceBars) {
  struct Case {
    int32_t value;
    double min, max;
  } single[] = {{5, 0, 5}, {0, -1, 1}, {-3, -3, 0}};
  for (const Case& c : single) {
    CTechAnalysisObj object;
    object.Lines().resize(1);
    object.SetDataCount(1);
    object.Lines()[0].values[0] = c.value;
    object.CalcMaxMin(0, 1);
    EXPECT_DOUBLE_EQ(c.min, object.GetMin()) << c.value;
    EXPECT_DOUBLE_EQ(c.max, object.GetMax()) << c.value;
    EXPECT_EQ(1, object.DrawnLineCount());
  }
  // Lines without the drawn style are not measured; reference values are.
  CTechAnalysisObj object;
  object.Lines().resize(2);
  object.SetDataCount(3);
  object.Lines()[0].values = {10, INT32_MAX, 30};
  object.Lines()[1].values = {500, 500, 500};
  object.Lines()[1].style |= 0x40000000;
  object.ReferenceValues() = {20, 80};
  object.CalcMaxMin(0, 3);
  EXPECT_DOUBLE_EQ(10, object.GetMin());
  EXPECT_DOUBLE_EQ(80, object.GetMax());
  EXPECT_EQ(1, object.DrawnLineCount());

  std::vector<KLineBar> bars(2, KLineBar{});
  bars[0].date = 20261215;
  bars[0].high = 110;
  bars[0].low = 104;
  bars[0].volume = 7;
  bars[1].date = 20261216;
  bars[1].high = 108;
  bars[1].low = 100;
  bars[1].volume = 5;
  CDrawTechKLine figure(RECT{0, 0, 402, 200}, FigureMargins{0, 0, 0, 0}, 7);
  figure.SetKLineData(bars.data(), 2);
  CTechAnalysisKLine kline(&figure);
  kline.SetDataCount(2);
  kline.CalcRange(0, 2, 2);
  EXPECT_DOUBLE_EQ(110.5, kline.GetMax());
  EXPECT_DOUBLE_EQ(99.475, kline.GetMin());
  EXPECT_EQ(0, kline.HighIndex());
  EXPECT_EQ(1, kline.LowIndex());
  EXPECT_DOUBLE_EQ(12, kline.VolumeSum());
}

// MIKE over the 25 bars before each bar (the bar itself excluded), with
// typical prices in integer division.
TEST(KLineIndicatorMike, LinesByHand) {
  std::vector<KLineBar> bars(27, KLineBar{});
  for (int k = 0; k < 27; ++k) {
    bars[k].date = 20260101 + k;
    bars[k].high = 110 + k;
    bars[k].low = 100 + k;
    bars[k].close = 106 + k;  // typical (316 + 3k) / 3 truncates to 105 + k
  }
  CTechAnalysisMIKE mike;
  EXPECT_EQ(25, mike.GetMaxParam());
  mike.SetDataCount(27);
  mike.Calculate(bars.data(), 0, 27);
  for (int line = 0; line < 7; ++line) EXPECT_EQ(0, mike.Lines()[line].values[24]) << line;
  const int32_t bar25[7] = {134, 151, 168, 100, 83, 66, 131};
  const int32_t bar26[7] = {135, 152, 169, 101, 84, 67, 132};
  for (int line = 0; line < 7; ++line) {
    EXPECT_EQ(bar25[line], mike.Lines()[line].values[25]) << line;
    EXPECT_EQ(bar26[line], mike.Lines()[line].values[26]) << line;
  }
  mike.Params()[0] = 0;  // a parameter below 1 computes nothing
  mike.SetDataCount(27);
  mike.Calculate(bars.data(), 0, 27);
  EXPECT_EQ(INT32_MAX, mike.Lines()[0].values[25]);
}

// A formula object binds once: another name or kind is refused and the
// object keeps what it shows; the same name again reads the formula anew.
TEST(KLineFormulaObjects, BindingHappensOnce) {
  CTechAnalysisFormula object("");
  EXPECT_FALSE(object.IsBound());
  struct Step {
    const char* name;
    int kind;
    int result;
  } steps[] = {{"", 1, 0},    {nullptr, 1, 0}, {"MACD", 3, 0}, {"MACD", 1, 1},
               {"KDJ", 1, 0}, {"macd", 2, 0},  {"macd", 1, 1}};
  for (const Step& step : steps)
    EXPECT_EQ(step.result, object.SetExpression(step.name, step.kind)) << (step.name ? step.name : "null") << step.kind;
  EXPECT_EQ("MACD", object.GetName());
  EXPECT_TRUE(object.IsBound());
  EXPECT_EQ(2, object.BindCount()) << "bound, then read anew";
  std::vector<KLineBar> bars(40, KLineBar{});
  for (int i = 0; i < 40; ++i) {
    bars[i].date = 20260101 + static_cast<uint32_t>(i % 28);
    bars[i].open = bars[i].high = bars[i].low = bars[i].close = 1000 + 10 * i;
  }
  ASSERT_EQ(3, object.Calculate(bars.data(), 40, 1000, 1000));
  EXPECT_EQ("DIFF", object.Lines()[0].name);
  // a name no formula has stays named and unbound until one is there
  CTechAnalysisFormula missing("NOSUCHNAME");
  EXPECT_EQ(0, missing.Calculate(bars.data(), 40, 1000, 1000));
  SetIndicatorText("NOSUCHNAME", "X1:C;");
  EXPECT_EQ(1, missing.Calculate(bars.data(), 40, 1000, 1000));
  EXPECT_EQ(1390, missing.Lines()[0].values[39]);
  SetIndicatorText("NOSUCHNAME", nullptr);
}

// The trend figures' dropped formulas, made by the maker the K-line charts
// install at start, calculated by the engine over minute records.
TEST(TrendFormulas, ADroppedFormulaIsCalculatedByTheEngineOverTheMinuteRecords) {
  RegisterKLinePanes();
  EXPECT_EQ(MakeTrendIndicator(nullptr), nullptr);
  std::vector<StockDayRecord> minutes(60, StockDayRecord{});
  std::vector<KLineBar> bars(60, KLineBar{});
  for (int i = 0; i < 60; ++i) {
    minutes[i].date = 9300 + i;
    minutes[i].open = minutes[i].high = minutes[i].low = minutes[i].close = 1000 + 10 * i;
    minutes[i].volume = 100;
    memcpy(&bars[i], &minutes[i], sizeof bars[i]);
  }
  // a common indicator without a formula of the settings: the program's text
  CExpression macd;
  macd.SetName("MACD");
  macd.m_cKind = 1;
  std::unique_ptr<TrendIndicator> indicator = MakeTrendIndicator(&macd);
  ASSERT_TRUE(indicator);
  EXPECT_EQ(indicator->FormulaKind(), 1);
  EXPECT_EQ(indicator->Name(), "MACD");
  ASSERT_EQ(indicator->Calculate(minutes.data(), 60, MinuteCalcData, 1000), 3);
  CTechAnalysisFormula same("MACD");
  ASSERT_EQ(same.Calculate(bars.data(), 60, 1000, 1000), 3);
  for (size_t line = 0; line < 3; ++line) {
    EXPECT_EQ(indicator->Lines()[line].name, same.Lines()[line].name);
    EXPECT_EQ(static_cast<int32_t>(lround(indicator->Lines()[line].values[59] * 1000)), same.Lines()[line].values[59])
        << line << " as the K-line figures calculate it";
  }
  // the settings' formula of the name and kind, read at each calculation
  if (!GetPublicData()->GetFormulaTable()) GetPublicData()->RegisterSharedObjects({});
  CMapVariabile* table = GetPublicData()->GetFormulaTable();
  ASSERT_TRUE(table);
  auto* rise = new CExpression;
  rise->SetName("RISE");
  rise->m_cKind = 1;
  ASSERT_EQ(rise->SetText("R:C-REF(C,1);"), 0);
  CExpValue value(rise);
  ASSERT_TRUE(AddExpression(table, "RISE", &value));
  CExpression named;
  named.SetName("RISE");
  named.m_cKind = 1;
  indicator = MakeTrendIndicator(&named);
  ASSERT_TRUE(indicator);
  ASSERT_EQ(indicator->Calculate(minutes.data(), 60, MinuteCalcData, 1000), 1);
  EXPECT_NEAR(indicator->Lines()[0].values[30], 0.01, 1e-9);
  RemoveExpression(table, "RISE", 1);
  EXPECT_EQ(indicator->Calculate(minutes.data(), 60, MinuteCalcData, 1000), 0) << "gone from the settings";
  // kinds: coloured bars taken, others refused
  CExpression coloured, odd;
  coloured.SetName("CB");
  coloured.m_cKind = 8;
  odd.SetName("ODD");
  odd.m_cKind = 3;
  ASSERT_TRUE(MakeTrendIndicator(&coloured));
  EXPECT_EQ(MakeTrendIndicator(&coloured)->FormulaKind(), 8);
  EXPECT_EQ(MakeTrendIndicator(&odd), nullptr);
  SetTrendIndicatorMaker(nullptr);
}

// A formula's drawing functions reach the chart: the calculated line keeps
// the engine's marks, and drawing it shows the text over the rising bars
// and the sticks of the falling ones, where a plain line joins its points.
TEST(KLineFormulaObjects, DrawingFunctionsAreDrawnFromTheirMarks) {
  std::vector<KLineBar> bars(10, KLineBar{});
  for (int i = 0; i < 10; ++i) {
    bars[i].date = 20260101 + static_cast<uint32_t>(i);
    const int mid = 1000 + 10 * i;
    const bool rising = i % 2 == 0;
    bars[i].open = rising ? mid - 5 : mid + 5;
    bars[i].close = rising ? mid + 5 : mid - 5;
    bars[i].high = mid + 20;
    bars[i].low = mid - 20;
  }
  SetIndicatorText("MARKTEXT", "DRAWTEXT(C>O, H, '涨');");
  SetIndicatorText("MARKSTICK", "STICKLINE(C<O, O, C, 3, 0);");
  SetIndicatorText("PLAIN", "X:C;");
  CDrawTechKLine figure(RECT{0, 0, 402, 200}, FigureMargins{0, 0, 0, 0}, 6);
  figure.SetKLineData(bars.data(), 10);
  struct Drawn {
    int texts, rectangles, lines;
  };
  auto draw = [&](const char* name, bool marked) {
    CTechAnalysisFormula object(name);
    EXPECT_EQ(1, object.Calculate(bars.data(), 10, 1000, 1000)) << name;
    Drawn drawn{0, 0, 0};
    if (object.Lines().empty()) return drawn;
    EXPECT_EQ(marked, object.Lines()[0].marks != nullptr) << name;
    HDC recorder = PlatformCreateRecordingDC(nullptr);
    CDC dc;
    dc.Attach(recorder);
    object.DrawLines(&dc, figure, 1200, 900);
    for (const GdiRecord& record : PlatformTakeRecords(recorder)) {
      if (record.call == "TextOut" || record.call == "DrawText") drawn.texts += record.text == "涨";
      if (record.call == "Rectangle" || record.call == "FillRect" || record.call == "Polyline") ++drawn.rectangles;
      if (record.call == "LineTo") ++drawn.lines;
    }
    dc.Detach();
    ::DeleteDC(recorder);
    return drawn;
  };
  Drawn text = draw("MARKTEXT", true);
  EXPECT_EQ(5, text.texts) << "one over each rising bar";
  EXPECT_EQ(0, text.lines);
  Drawn sticks = draw("MARKSTICK", true);
  EXPECT_GE(sticks.rectangles, 5) << "a stick for each falling bar";
  EXPECT_EQ(0, sticks.texts);
  Drawn plain = draw("PLAIN", false);
  EXPECT_EQ(9, plain.lines) << "a plain line joins its ten points";
  for (const char* name : {"MARKTEXT", "MARKSTICK", "PLAIN"}) SetIndicatorText(name, nullptr);
}

// Outputs with a drawing style go through the chart's plot: POINTDOT dots
// (each point drawn when the next one comes, so nine for ten values), no
// line joining them; COLORSTICK one stick from zero per value, a gap
// breaking nothing else; a plain output stays a joined line.
TEST(KLineFormulaObjects, OutputsWithADrawingStyleAreDrawnByThePlot) {
  std::vector<KLineBar> bars(10, KLineBar{});
  for (int i = 0; i < 10; ++i) {
    bars[i].date = 20260101 + static_cast<uint32_t>(i);
    bars[i].open = bars[i].high = bars[i].low = 1000;
    bars[i].close = 1000 + (i % 2 ? 10 * i : -10 * i);
  }
  SetIndicatorText("DOTS", "D:C,POINTDOT;");
  SetIndicatorText("STICKS", "S:C-1000,COLORSTICK;");
  CDrawTechKLine figure(RECT{0, 0, 402, 200}, FigureMargins{0, 0, 0, 0}, 6);
  figure.SetKLineData(bars.data(), 10);
  struct Drawn {
    int discs = 0, lines = 0;
  };
  auto draw = [&](const char* name) {
    CTechAnalysisFormula object(name);
    EXPECT_EQ(1, object.Calculate(bars.data(), 10, 1000, 1000)) << name;
    Drawn drawn;
    HDC recorder = PlatformCreateRecordingDC(nullptr);
    CDC dc;
    dc.Attach(recorder);
    object.DrawLines(&dc, figure, 1200, 800);
    for (const GdiRecord& record : PlatformTakeRecords(recorder)) {
      drawn.discs += record.call == "Ellipse";
      drawn.lines += record.call == "LineTo";
    }
    dc.Detach();
    ::DeleteDC(recorder);
    return drawn;
  };
  const Drawn dots = draw("DOTS");
  EXPECT_EQ(9, dots.discs);
  EXPECT_EQ(0, dots.lines);
  const Drawn sticks = draw("STICKS");
  EXPECT_EQ(0, sticks.discs);
  EXPECT_EQ(10, sticks.lines) << "a stick from zero for each value";
  for (const char* name : {"DOTS", "STICKS"}) SetIndicatorText(name, nullptr);
}

TEST(KLineFormulaObjects, DrawAttributesSetTheLinesColourWidthAndStyle) {
  std::vector<KLineBar> bars(10, KLineBar{});
  for (int i = 0; i < 10; ++i) bars[i].date = 20260101 + i, bars[i].close = 1000;
  // the line-style items as the program has them (built once, whichever
  // test asks first), so that a line without attributes takes the first
  GetPublicData()->InitProperties();
  const CLineProperty* first = GetPublicData()->GetLineProperty(0);
  ASSERT_NE(nullptr, first);
  ASSERT_NE(first->GetColor(), RGB(255, 0, 0)) << "the order's colour must differ from the cases' own";
  struct Case {
    const char* text;
    bool drawn;
    COLORREF colour;
    int width, style;
  } cases[] = {
      {"X:C,0,255,7;", true, RGB(255, 0, 0), 0, 0},                         // style, colour, width 7: width 0
      {"X:C,0,65280,4,12;", true, RGB(0, 255, 0), 4, 0},                    // style 12: 0
      {"X:C,-1,255,-1,3;", true, RGB(255, 0, 0), 0, 3},                     // -1 keeps the width
      {"X:C,1048576,255;", false, RGB(255, 0, 0), 0, 0},                    // bit 0x100000: not drawn
      {"X:C;", true, first->GetColor(), first->penWidth, first->penStyle},  // no colour: the order's line style
  };
  for (const Case& c : cases) {
    SetIndicatorText("ATTR", c.text);
    CTechAnalysisFormula object("ATTR");
    ASSERT_EQ(object.Calculate(bars.data(), 10, 1000, 1000), 1) << c.text;
    const IndicatorLine& line = object.Lines()[0];
    EXPECT_EQ((line.style & 0x200000) != 0, c.drawn) << c.text;
    EXPECT_EQ(line.colour, c.colour) << c.text;
    EXPECT_EQ(line.widthIndex, c.width) << c.text;
    EXPECT_EQ(line.styleIndex, c.style) << c.text;
  }
  // a reference line's attributes are references too
  SetIndicatorText("ATTR", "X:C;REFLINE:20,30,40;");
  CTechAnalysisFormula levels("ATTR");
  ASSERT_EQ(levels.Calculate(bars.data(), 10, 1000, 1000), 2);
  EXPECT_EQ(levels.ReferenceValues(), (std::vector<double>{20000, 30000, 40000}));
  SetIndicatorText("ATTR", nullptr);
}

// An indicator object's hit test: price bars answer the bar under the
// point first, then their lines; a line object answers the first drawn line
// near the point, with its index. A range outside the data answers -1.
TEST(KLineIndicatorHitTest, PriceBarsFirstThenTheFirstLineNearThePoint) {
  const RECT area{0, 0, 402, 200};
  std::vector<KLineBar> bars(40, KLineBar{});
  for (int i = 0; i < 40; ++i) {
    bars[i].date = 20260105 + static_cast<uint32_t>(i % 20);
    bars[i].open = 1000 + 10 * i;
    bars[i].close = bars[i].open + 8;
    bars[i].high = bars[i].close + 40;
    bars[i].low = bars[i].open - 40;
  }
  auto lineOf = [](const char* name, std::vector<int32_t> values) {
    IndicatorLine line;
    line.name = name;
    line.values = std::move(values);
    return line;
  };
  std::vector<int32_t> above(40), below(40);
  for (int i = 0; i < 40; ++i) above[i] = bars[i].high + 30, below[i] = bars[i].low - 30;

  CDrawTechKLine figure(area, FigureMargins{0, 0, 0, 0}, 6);
  auto* kline = CreateTechAnalysisObj("KLINE", true);
  ASSERT_NE(nullptr, kline);
  kline->SetFigure(&figure);
  figure.SetIndicator(kline);
  figure.SetKLineData(bars.data(), 40);
  kline->SetDataCount(40);  // sizes the lines: they come after
  kline->Lines().push_back(lineOf("UP", above));
  kline->CalcMaxMin(0, 40);
  figure.max = kline->GetMax() + 100;
  figure.min = kline->GetMin() - 100;
  double hi = 0, lo = 0;
  ASSERT_TRUE(figure.DrawnRange(hi, lo));
  const int x = static_cast<int>(figure.XOfBar(12));
  int line = 7;
  EXPECT_EQ(12, kline->HitTest(figure, x, figure.YOfValue(bars[12].open + 4, hi, lo), 0, 40, 0, &line));
  EXPECT_EQ(-1, line) << "a bar";
  EXPECT_EQ(12, kline->HitTest(figure, x, figure.YOfValue(above[12], hi, lo), 0, 40, 0, &line));
  EXPECT_EQ(0, line);
  EXPECT_EQ(-1, kline->HitTest(figure, x, figure.YOfValue(bars[12].open + 4, hi, lo), 30, 20, 0)) << "past the data";

  CDrawTechKLine lines(area, FigureMargins{0, 0, 0, 0}, 6);
  auto* object = new CTechAnalysisObj(&lines);
  lines.SetIndicator(object);
  lines.SetKLineData(bars.data(), 40);
  object->SetDataCount(40);
  object->Lines().push_back(lineOf("A", above));
  object->Lines().push_back(lineOf("B", below));
  lines.max = 2000;
  lines.min = 500;
  ASSERT_TRUE(lines.DrawnRange(hi, lo));
  EXPECT_EQ(12, object->HitTest(lines, x, lines.YOfValue(below[12], hi, lo), 0, 40, 0, &line));
  EXPECT_EQ(1, line);
  EXPECT_EQ(-1, object->HitTest(lines, x, lines.YOfValue(bars[12].open, hi, lo), 0, 40, 0, &line)) << "between";
  object->Lines()[1].style = 0;  // not drawn
  EXPECT_EQ(-1, object->HitTest(lines, x, lines.YOfValue(below[12], hi, lo), 0, 40, 0));
}
