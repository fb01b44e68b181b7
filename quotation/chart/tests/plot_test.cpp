// The plot: layout and margins, scales, value-to-pixel conversion, hit
// tests, title areas and the drawing primitives.
#include <gtest/gtest.h>
#include <math.h>

#include "quotation/chart/BaseDC.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/Plot.h"
#include "quotation/chart/tests/support.h"

namespace {

// Checks the plot's arithmetic against exact numbers and its drawing by reading pixels back from a
// memory surface. Margins and frame fractions shape the plot rectangle, the scales turn a value
// into a row counted upwards from the bottom, and the mapping turns that into a pixel. Drawing
// happens between BeginDraw and EndDraw, so a test that changes the background style or the target
// closes the bracket and opens it again. Colours and fonts come from process-wide public data,
// which is initialised before the plots are made.
class PlotTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { GetPublicData()->InitProperties(); }
  CGraphics plot{nullptr};
};

TEST_F(PlotTest, AFreshPlotHasLeftAndRightMarginsOnly) {
  plot.SetPlotRect(RECT{0, 0, 400, 300});
  EXPECT_EQ(plot.m_nMarginLeft, 66);
  EXPECT_EQ(plot.m_nMarginRight, 50);
  EXPECT_EQ(plot.m_nMarginTop, 0);
  EXPECT_EQ(plot.m_nMarginBottom, 0);
  RECT area = plot.GetPlotRect();
  // The left margin leaves x 66 and the right one 400 - 50 = 350. That makes the area 284 wide and
  // 300 high, and the smaller side is 284.
  EXPECT_EQ(area.left, 66);
  EXPECT_EQ(area.right, 350);
  EXPECT_EQ(area.top, 0);
  EXPECT_EQ(area.bottom, 300);
  EXPECT_EQ(plot.m_nMinSide, 284);
  // Fractions of the outer rectangle: 0.1 * 400 = 40, 0.25 * 300 = 75 and 0.9 * 400 = 360. The
  // rectangle is set again to lay the plot out with them. The margins then count from the frame,
  // so the plot starts at 40 + 66 = 106.
  plot.SetFrameFractions(0.1, 0.25, 0.9, 1);
  plot.SetPlotRect(RECT{0, 0, 400, 300});
  EXPECT_EQ(plot.GetFrameRect().left, 40);
  EXPECT_EQ(plot.GetFrameRect().top, 75);
  EXPECT_EQ(plot.GetFrameRect().right, 360);
  EXPECT_EQ(plot.GetPlotRect().left, 106);
}

TEST_F(PlotTest, MarginsFollowTheirStyleBits) {
  plot.m_dwStyle |= PlotStyle::TopMargin | PlotStyle::BottomMargin;
  // The order is left, top, right, bottom. A side whose style bit is missing gets no margin, which
  // is why the fresh plot above had none at top and bottom.
  plot.ApplyMargins(66, 20, 50, 23);
  EXPECT_EQ(plot.m_nMarginTop, 20);
  EXPECT_EQ(plot.m_nMarginBottom, 23);
  MemorySurface surface(10, 10);
  int lineHeight = 0;
  // An assignment and not an OR: the bottom bit is dropped, and the bottom margin is expected to
  // be 0 further down.
  plot.m_dwStyle = PlotStyle::LeftMargin | PlotStyle::RightMargin | PlotStyle::TopText;
  plot.CalcMargins(&lineHeight, false, &surface.dc());
  EXPECT_EQ(plot.m_nMarginRight, 50);  // whatever the fonts measure
  EXPECT_EQ(plot.m_nMarginTop, plot.m_sizeTop.size);
  EXPECT_EQ(lineHeight, plot.m_sizeLeft.second + 3);
  EXPECT_GT(plot.m_nMarginLeft, 4);
  // The second argument changes the rules: the right margin follows its measured text instead of
  // the fixed 50, and the top becomes half the left text's second measure plus 5.
  plot.CalcMargins(&lineHeight, true, nullptr);
  EXPECT_EQ(plot.m_nMarginRight, plot.m_sizeRight.size);
  EXPECT_EQ(plot.m_nMarginTop, plot.m_sizeLeft.second / 2 + 5);
  EXPECT_EQ(plot.m_nMarginBottom, 0);
  // An index without a range gives null, which callers have to check.
  EXPECT_EQ(plot.GetRange(7), nullptr);
  // Selector 0x103 reaches the bottom sizes, and the first number becomes the size.
  plot.SetMarginSizes(0x103, 9, 8, 7);
  EXPECT_EQ(plot.m_sizeBottom.size, 9);
}

TEST_F(PlotTest, ScalesKeepValuesPassedAsUnchanged) {
  plot.SetVertScale(1, 2, 0.5, 10, 100, 2, 4);
  // The minimum and maximum are replaced. -1 leaves the step and the integers alone, and
  // 0x7FFFFFFF does the same for the reference value.
  plot.SetVertScale(3, 4, -1.0, static_cast<double>(0x7FFFFFFF), -1, -1, -1);
  EXPECT_EQ(plot.m_dVertMin, 3);
  EXPECT_EQ(plot.m_dVertStep, 0.5);
  EXPECT_EQ(plot.m_dVertRef, 10);
  EXPECT_EQ(plot.m_nVertUnit, 100);
  // The reference value also stays on -1, so that number cannot be passed as a real reference.
  plot.SetVertScale(3, 4, 1, -1.0, 5, 0, 0);
  EXPECT_EQ(plot.m_dVertRef, 10);
  EXPECT_EQ(plot.m_nVertUnit, 5);
  // In the horizontal scale -1 keeps the minimum as well, which is still the initial 0.
  plot.SetHorzScale(-1.0, 9, -1.0, 3, -1, 2, -1);
  EXPECT_EQ(plot.m_dHorzMin, 0);
  EXPECT_EQ(plot.m_dHorzMax, 9);
  EXPECT_EQ(plot.m_dHorzOffset, 3);
  EXPECT_EQ(plot.m_nHorzDecimals, 2);
  plot.SetHorzCount(20);
  // A count of 20 divisions sets 100 ticks, not 20.
  EXPECT_EQ(plot.m_nHorzTicks, 100);
}

TEST_F(PlotTest, ValuesToRowsAboveTheBottom) {
  plot.SetPlotRect(RECT{0, 0, 400, 300});  // height 300
  struct Case {
    const char* name;
    // Mode 0 is linear, 4 uses the base-10 logarithm and 5 the natural one. The row is the value's
    // share of the range times the height of 300: 20 in 10 to 40 gives 10 / 30 * 300 = 100. In
    // mode 4 the value 10 is halfway between 1 and 100, row 150. Values outside the range are not
    // clamped here.
    int mode;
    double min, max, value;
    int row;
  } cases[] = {
      {"linear min", 0, 10, 40, 10, 0},
      {"linear max", 0, 10, 40, 40, 300},
      {"linear mid", 0, 10, 40, 20, 100},
      {"linear below", 0, 10, 40, 0, -100},
      {"flat range", 0, 10, 10, 10.002, 1},
      {"flat unset", 0, 0x7FFFFFFF, 0x7FFFFFFF, 0.002, 1},
      {"log10", 4, 1, 100, 10, 150},
      {"log natural", 5, 1, exp(2.0), exp(1.0), 150},
      {"log of zero", 4, 1, 100, 0, 0},
      {"log of negative", 4, 1, 100, -5, 0},
      {"log with a minimum of zero", 4, 0, 100, 10, 0},
      {"huge", 0, 0, 1e-300, 1e300, 1 << 30},
  };
  for (const Case& c : cases) {
    plot.SetScaleMode(c.mode);
    // The edge cases keep the division defined. A flat range works as if its span were 1, so 0.002
    // * 300 = 0.6 becomes row 1, and an unset minimum counts as 0. A logarithm of zero or less
    // gives row 0. The huge quotient overflows a double and is capped at 1 << 30, since converting
    // it to an integer would be undefined.
    plot.SetVertScale(c.min, c.max, -1, -1, -1, -1, -1);
    EXPECT_EQ(plot.ValueToY(c.value), c.row) << c.name;
  }
}

TEST_F(PlotTest, MappedPointsStayInsideVerticallyOnly) {
  // The range matches the plot area of 284 by 300 pixels, so one unit is one pixel and the
  // expected numbers can be read directly: x is 66 plus the value and y is 300 minus it.
  plot.SetDataRange(0, 0, 284, 300);
  plot.SetPlotRect(RECT{0, 0, 400, 300});
  struct Case {
    double x, y;
    // Rows are held between 1 and 299, so values 0 and -50 both land on 299 and 1000 lands on 1.
    // Columns are not held: -100 gives 66 - 100 = -34.
    LONG px, py;
  } cases[] = {{0, 150, 66, 150}, {284, 0, 350, 299}, {10, 300, 76, 1}, {-100, 1000, -34, 1}, {500, -50, 566, 299}};
  for (const Case& c : cases) {
    POINT out{};
    plot.MapPoint(&out, c.x, c.y);
    EXPECT_EQ(out.x, c.px) << c.x << "," << c.y;
    EXPECT_EQ(out.y, c.py) << c.x << "," << c.y;
    // The plot remembers the point it mapped last, after clamping.
    EXPECT_EQ(plot.m_ptLast.y, c.py);
  }
  // This plot has neither a rectangle nor a data range, and mapping must still give a defined x.
  CGraphics empty(nullptr);
  POINT out{};
  empty.MapPoint(&out, 5, 5);
  EXPECT_EQ(out.x, 0);
}

TEST(PlotHits, SegmentsEndsAndRectangles) {
  struct Case {
    const char* name;
    // The tolerance is measured vertically and excludes 8: at x 30 the diagonal is at y 30, so 37
    // hits and 38 misses. The point must also lie between the ends sideways, except close to an
    // end. On a vertical segment x has to match exactly, and one pixel beside it misses.
    POINT a, b, p;
    bool hit;
  } cases[] = {
      {"near an end", {10, 10}, {50, 50}, {11, 9}, true},
      {"on the line", {10, 10}, {50, 50}, {30, 37}, true},
      {"eight off", {10, 10}, {50, 50}, {30, 38}, false},
      {"left of it", {10, 10}, {50, 50}, {8, 20}, false},
      {"reversed ends", {50, 50}, {10, 10}, {30, 24}, true},
      {"vertical", {20, 10}, {20, 40}, {20, 25}, true},
      {"vertical drawn upward", {20, 40}, {20, 10}, {20, 25}, true},
      {"vertical beside", {20, 10}, {20, 40}, {21, 25}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(PointNearSegment(c.a, c.b, c.p), c.hit) << c.name;
  EXPECT_EQ(IntPower(2, 10), 1024.0f);
  // A negative exponent gives the reciprocal: 1 / 4.
  EXPECT_EQ(IntPower(2, -2), 0.25f);
  // The largest int marks an unset value, and so does the smallest one, here held in a double. One
  // such value makes the whole list invalid.
  int good = 5, bad = 0x7FFFFFFF;
  double low = static_cast<double>(static_cast<int>(0x80000000u));
  float fine = 1.5f;
  EXPECT_EQ(AllIntsValid({&good, &good}), 1);
  EXPECT_EQ(AllIntsValid({&good, &bad}), 0);
  EXPECT_EQ(AllDoublesValid({&low}), 0);
  EXPECT_EQ(AllFloatsValid({&fine}), 1);
  // With nothing to object to, an empty list is valid.
  EXPECT_EQ(AllIntsValid({}), 1);
}

class TechOwner : public PlotOwner {
 public:
  // Lends out the state word itself, because HitTest writes its mark into it. Three lines make the
  // indexes 0 to 2 usable.
  uint32_t* GetTechState(int* lineCount) override {
    *lineCount = 3;
    return &state;
  }
  uint32_t state = 0;
};

TEST(PlotHits, DrawFlagsChooseTheTest) {
  GetPublicData()->InitProperties();
  TechOwner owner;
  CGraphics plot(&owner);
  // Left and right, top and bottom are swapped on purpose: HitTest takes the rectangle by
  // reference and puts it in order for the caller.
  RECT rect{40, 40, 10, 10};
  // With 0x10 the point does not matter; even one far outside gives 2.
  EXPECT_EQ(plot.HitTest(0x10, POINT{0, 0}, rect, 0), 2);
  EXPECT_EQ(plot.HitTest(0x84, POINT{40, 20}, rect, 0), 0);  // normalised, right edge left out
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(plot.HitTest(0x200, POINT{39, 39}, rect, 0), 1);
  // Without flags the rectangle stands for the line along its diagonal. (25, 25) lies on it, and
  // (25, 12) is inside the rectangle but 13 pixels off the line.
  EXPECT_EQ(plot.HitTest(0, POINT{25, 25}, rect, 0), 1);
  EXPECT_EQ(plot.HitTest(0, POINT{25, 12}, rect, 0), 0);
  // A rising line is hit along itself, not along its mirror image.
  for (RECT rising : {RECT{10, 40, 40, 10}, RECT{40, 10, 10, 40}}) {
    // A copy for the second call, since the first may reorder the corners and the slope would be
    // lost with them.
    RECT other = rising;
    EXPECT_EQ(plot.HitTest(0, POINT{15, 35}, rising, 0), 1);
    EXPECT_EQ(plot.HitTest(0, POINT{15, 15}, other, 0), 0);
  }
  struct Case {
    uint32_t state;
    int16_t index;
    POINT point;
    int hit;
    // Each state bit has a mark of its own: 0x2 gives 0x20000000, 0x4 gives 0x80000000 and 0x8
    // gives 0x40000000. A miss leaves no mark.
    uint32_t mark;
  } cases[] = {
      {0x2, 0, {20, 50}, 1, 0x20000000}, {0x2, 0, {20, 30}, 0, 0},          {0x4, 2, {20, 30}, 1, 0x80000000},
      {0x4, 1, {20, 50}, 1, 0x80000000}, {0x4, 0, {20, 35}, 1, 0x80000000}, {0x8, 0, {20, 55}, 1, 0x40000000},
      {0x0, 0, {20, 20}, 0, 0},
  };
  for (const Case& c : cases) {
    // Setting the state again for each case also removes the mark of the one before.
    owner.state = c.state;
    // Made anew each time, because HitTest may change the rectangle it is given.
    RECT band{10, 30, 40, 40};
    EXPECT_EQ(plot.HitTest(0x40000, c.point, band, c.index), c.hit) << std::hex << c.state << " " << c.index;
    // The mask covers the top three bits, the same ones that a pane clears when it refreshes its
    // figures.
    EXPECT_EQ(owner.state & 0xE0000000, c.mark) << std::hex << c.state << " " << c.index;
  }
  owner.state = 0x2;
  RECT band{10, 30, 40, 40};
  EXPECT_EQ(plot.HitTest(0x40000 | 0x4000, POINT{20, 50}, band, 0), 1);
  EXPECT_EQ(owner.state, 0x2u);  // no mark with 0x4000
}

class Figure : public PlotOwner {
 public:
  Figure() : plot(this) {}
  // This is how one plot reaches the others: it gets the list of owners and asks each for its
  // plot.
  CGraphics* GetPlot() override { return &plot; }
  CGraphics plot;
};

TEST(PlotTitles, OneFigureOfAPaneKeepsItsTitleArea) {
  GetPublicData()->InitProperties();
  Figure a, b, c;
  std::vector<PlotOwner*> figures{&a, &b, &c};
  // All three plots share one list, which lets the call on b take the title area away from a.
  for (PlotOwner* figure : figures) static_cast<Figure*>(figure)->plot.SetObjectLists(&figures);
  a.plot.SetTitleArea(RECT{1, 2, 30, 12}, &a, 0);
  b.plot.SetTitleArea(RECT{5, 2, 40, 12}, &b, 0);
  EXPECT_FALSE(a.plot.m_dwStyle & PlotStyle::TitleArea);
  EXPECT_TRUE(IsRectEmpty(&a.plot.m_rcTitleArea));
  EXPECT_TRUE(b.plot.m_dwStyle & PlotStyle::TitleArea);
  RECT mark = b.plot.GetTitleMarkRect();
  // The mark starts with no width at the left edge of the title area, and takes over its bottom.
  EXPECT_EQ(mark.left, 5);
  EXPECT_EQ(mark.right, 5);
  EXPECT_EQ(mark.bottom, 12);
  c.plot.SetTitleArea(RECT{1, 1, 2, 2}, &c, 1);  // kind 1: only over a set area
  EXPECT_TRUE(IsRectEmpty(&c.plot.m_rcTitleArea));
  // Kind 2 does not set an area either.
  c.plot.SetTitleArea(RECT{1, 1, 2, 2}, &c, 2);
  EXPECT_TRUE(IsRectEmpty(&c.plot.m_rcTitleArea));
}

class PrimitiveTest : public ::testing::Test {
 protected:
  // The plot takes its items when it is made, before SetUp.
  static void SetUpTestSuite() { GetPublicData()->InitProperties(); }
  // The layout comes first, then the drawing bracket that TearDown closes. A test that closes it
  // early has to open it again before it ends.
  void SetUp() override {
    plot.SetPlotRect(RECT{0, 0, 200, 100});
    plot.BeginDraw(&dc);
  }
  void TearDown() override { plot.EndDraw(&dc); }
  // The order of the members counts: the wrapper refers to the surface's device context, so the
  // surface is made before it and destroyed after it.
  MemorySurface surface{200, 100};
  CQVBaseDC dc{&surface.dc()};
  CGraphics plot{nullptr};
};

TEST_F(PrimitiveTest, DottedLinesSetEveryStepthPixel) {
  ColorProperty red(1, RGB(255, 0, 0), 0, 1, "red");
  // Steps of 3 from 10 give 10, 13, 16 and 19; the end point is included when a step lands on it.
  plot.DrawLine(10, 5, 19, 5, 3, &red);
  std::vector<int> set;
  for (int x = 0; x < 30; ++x)
    if (surface.Pixel(x, 5) == RGB(255, 0, 0)) set.push_back(x);
  EXPECT_EQ(set, (std::vector<int>{10, 13, 16, 19}));
  // Steps of 5 downwards set rows 10, 15 and 20, so row 16 stays blank.
  plot.DrawLine(30, 10, 30, 20, 5, &red);
  EXPECT_EQ(surface.Pixel(30, 15), RGB(255, 0, 0));
  EXPECT_EQ(surface.Pixel(30, 16), RGB(255, 255, 255));
  plot.DrawLine(40, 10, 50, 10, 2, nullptr);  // no item, no dots
  EXPECT_EQ(surface.Pixel(40, 10), RGB(255, 255, 255));
  // Step 0 draws a solid line, so a pixel in the middle is set too.
  plot.DrawLine(40, 30, 50, 30, 0, &red);
  EXPECT_EQ(surface.Pixel(45, 30), RGB(255, 0, 0));
}

TEST_F(PrimitiveTest, MarkersDrawTheirShapes) {
  CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
  CBrush brush(RGB(0, 0, 255));
  // Plus and filled square are expected in the colour of the pen and brush selected here.
  CPen* oldPen = dc.SelectObject(&pen);
  CBrush* oldBrush = dc.SelectObject(&brush);
  // The arms of size 4 reach at least 3 pixels each way, while the corner between them stays
  // blank.
  PlotMarker plus{50, 50, MarkerShape::Plus, 4, ""};
  plot.DrawMarker(plus);
  EXPECT_EQ(surface.Pixel(47, 50), RGB(0, 0, 255));
  EXPECT_EQ(surface.Pixel(50, 53), RGB(0, 0, 255));
  EXPECT_EQ(surface.Pixel(53, 53), RGB(255, 255, 255));
  PlotMarker square{100, 50, MarkerShape::FilledSquare, 4, ""};
  plot.DrawMarker(square);
  EXPECT_EQ(surface.Pixel(102, 52), RGB(0, 0, 255));
  EXPECT_EQ(surface.Pixel(106, 50), RGB(255, 255, 255));
  // Both must leave the device context before they are destroyed at the end of the test; GDI
  // objects should not be deleted while selected.
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);

  // A colour with three different parts, so the inversion shows in each: 255 - 10 = 245, 255 - 200
  // = 55 and 255 - 30 = 225.
  surface.dc().SetPixel(150, 50, RGB(10, 200, 30));
  PlotMarker inverted{150, 50, MarkerShape::Inverted, 6, ""};
  plot.DrawMarker(inverted);
  EXPECT_EQ(surface.Pixel(150, 50), RGB(245, 55, 225));
  // Drawing the marker again restores the old pixels, so it can be erased without repainting the
  // plot.
  plot.DrawMarker(inverted);
  EXPECT_EQ(surface.Pixel(150, 50), RGB(10, 200, 30));
  EXPECT_EQ(surface.Pixel(148, 48), RGB(255, 255, 255));
}

TEST_F(PrimitiveTest, TextsAreAnchoredByTheirExtent) {
  CFont* font = plot.GetPlotFont(4);
  ASSERT_NE(font, nullptr);
  // The extent is measured in this font, and the expected corners hold only if the plot draws in
  // the same one.
  CFont* previous = dc.SelectObject(font);
  const char* text = "12:30";
  CSize extent = dc.GetTextExtent(text, 5);
  struct Case {
    // Horizontally 0 puts the point at the left of the text, 1 at its centre and 2 at its right.
    // Vertically 0 is the top, 4 the middle and 8 the bottom. Halves are integer divisions, as in
    // the expected corners.
    int horizontal, vertical;
    int left, top;
  } cases[] = {
      {0, 0, 100, 50}, {2, 4, 100 - extent.cx, 50 - extent.cy / 2}, {1, 8, 100 - extent.cx / 2, 50 - extent.cy}};
  COLORREF frame = GetPublicData()->GetColorItem(21)->colour;
  for (const Case& c : cases) {
    RECT all{0, 0, 200, 100};
    // Wipes the text of the case before, whose pixels could otherwise satisfy or spoil the checks.
    surface.dc().FillSolidRect(&all, RGB(255, 255, 255));
    plot.m_nTextHAlign = c.horizontal;
    plot.m_nTextVAlign = c.vertical;
    plot.DrawText(100, 50, 0, text, 2);
    // The box starts at the text's corner and runs its width and its height less 3.
    EXPECT_EQ(surface.Pixel(c.left, c.top), frame) << c.horizontal << c.vertical;
    EXPECT_EQ(surface.Pixel(c.left + extent.cx, c.top + extent.cy - 3), frame) << c.horizontal << c.vertical;
    EXPECT_EQ(surface.Pixel(c.left - 1, c.top - 1), RGB(255, 255, 255)) << c.horizontal << c.vertical;
  }
  dc.SelectObject(previous);
  EXPECT_EQ(plot.GetPlotFont(6), GetPublicData()->GetFontItem(2011)->font);
  EXPECT_EQ(plot.GetPlotFont(12), GetPublicData()->GetFontItem(2014)->font);
}

TEST_F(PrimitiveTest, TheBracketPaintsBackgroundAndFrame) {
  // SetUp has opened the bracket already. Background and frame are painted when it opens, so it is
  // closed, the styles are set and it is opened anew.
  plot.EndDraw(&dc);
  plot.m_dwStyle |= PlotStyle::Background | PlotStyle::Frame;
  // Set to OPAQUE so that both changes show: BeginDraw switches to TRANSPARENT, and EndDraw has to
  // bring OPAQUE back.
  int mode = dc.SetBkMode(OPAQUE);
  plot.BeginDraw(&dc);
  EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
  // The centre shows the background colour and column 0 the frame.
  EXPECT_EQ(surface.Pixel(100, 50), GetPublicData()->GetColorItem(47)->colour);
  EXPECT_EQ(surface.Pixel(0, 50), GetPublicData()->GetColorItem(21)->colour);
  plot.EndDraw(&dc);
  EXPECT_EQ(dc.GetBkMode(), OPAQUE);
  EXPECT_EQ(plot.GetDC(), nullptr);
  dc.SetBkMode(mode);
  // Opened once more for the EndDraw in TearDown.
  plot.BeginDraw(&dc);
}

}  // namespace

namespace {

TEST(AxisTexts, UnitsPercentagesAndExponents) {
  struct Unit {
    // The powers of ten listed here have texts, grouped by 万 (ten thousand) and 亿 (a hundred
    // million): 100000 is ten times 万. For 20 and for 1 the text says out of range.
    int divisor;
    const char* text;
  } units[] = {{10, "x10"}, {10000, "x万"}, {100000, "x10万"}, {1000000000, "x10亿"}, {20, "越界"}, {1, "越界"}};
  for (const Unit& u : units) EXPECT_STREQ(GetUnitText(u.divisor), u.text) << u.divisor;
  // A maximum 30 pixels wider than its room, in 6-pixel digits: 10^5.
  EXPECT_EQ(ExponentFor(96, 16, 66), 100000.0);
  EXPECT_STREQ(GetUnitText(static_cast<int>(ExponentFor(96, 16, 66))), "x10万");
  // 60 pixels fit into 66, so nothing has to be divided away.
  EXPECT_EQ(ExponentFor(60, 10, 66), 0);
  // One pixel too wide already costs a whole 6-pixel digit, hence 10.
  EXPECT_EQ(ExponentFor(67, 10, 66), 10.0);
  // No characters means no digit width to divide by; the answer is 0.
  EXPECT_EQ(ExponentFor(50, 0, 10), 0);
  struct Percent {
    // The text has no sign, and the direction shows in the colour alone: 9.5 against 10 is 5.00%
    // in the falling colour. With a reference of 0 no percentage can be worked out, so the text is
    // 0.00%, but the colour still compares the two values.
    double value, reference;
    const char* text;
    SignColour colour;
  } percents[] = {{10, 10, "0.00%", SignColour::Flat},
                  {11, 10, "10.00%", SignColour::Rise},
                  {9.5, 10, "5.00%", SignColour::Fall},
                  {3, 0, "0.00%", SignColour::Rise}};
  for (const Percent& p : percents) {
    SignColour colour;
    EXPECT_STREQ(PercentText(p.value, p.reference, colour), p.text) << p.value;
    EXPECT_EQ(colour, p.colour) << p.value;
  }
  // Without decimals the value is rounded, not cut off.
  EXPECT_STREQ(FormatValue(0, 12.6), "13");
  EXPECT_STREQ(FormatValue(2, 1.5), "1.50");
}

TEST_F(PrimitiveTest, TwentyDivisionsDrawReferenceLinesAtElevenAndSixteen) {
  plot.SetHorzCount(20);
  plot.m_nVertDivs = 0;  // vertical lines only
  plot.DrawGrid();
  RECT area = plot.GetPlotRect();
  auto lineAt = [&](int i) { return area.left + (area.right - area.left) * i / 20; };
  COLORREF grid = GetPublicData()->GetColorItem(20)->colour;
  COLORREF middle = GetPublicData()->GetColorItem(31)->colour;
  for (int i : {11, 16}) {
    int x = lineAt(i);
    // Three neighbouring pixels in the reference colour show a solid line, where an ordinary grid
    // line has gaps.
    EXPECT_EQ(surface.Pixel(x, area.top + 1), middle) << i;
    EXPECT_EQ(surface.Pixel(x, area.top + 2), middle) << i;
    EXPECT_EQ(surface.Pixel(x, area.top + 3), middle) << i;
  }
  for (int i : {1, 10, 12, 19}) {
    int x = lineAt(i);
    EXPECT_EQ(surface.Pixel(x, area.top + 1), grid) << i;
    EXPECT_EQ(surface.Pixel(x, area.top + 2), RGB(255, 255, 255)) << i;
    EXPECT_EQ(surface.Pixel(x, area.top + 4), grid) << i;
  }
}

TEST_F(PrimitiveTest, AFlatZeroScaleDrawsNoValueTexts) {
  plot.m_dwStyle |= PlotStyle::TopText | PlotStyle::BottomText | PlotStyle::LeftMargin | PlotStyle::RightMargin;
  // Minimum and maximum are both 0 and the rest is kept. There is no scale to label, so all four
  // text routines must leave the surface alone.
  plot.SetVertScale(0, 0, -1, -1, -1, -1, -1);
  plot.DrawLeftPlainTexts();
  plot.DrawRightPercentTexts();
  plot.DrawRightTexts();
  plot.DrawLeftTexts();
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(surface.Pixel(x, y), RGB(255, 255, 255)) << x << "," << y;
  // The counterpart: with a real range the same routine must draw. The search covers the 66
  // columns of the left margin.
  plot.SetVertScale(0, 100, -1, 50, 1, 0, -1);
  plot.DrawLeftPlainTexts();
  bool drawn = false;
  for (int y = 0; y < 100 && !drawn; ++y)
    for (int x = 0; x < 66 && !drawn; ++x) drawn = surface.Pixel(x, y) != RGB(255, 255, 255);
  EXPECT_TRUE(drawn);
  CString text;
  // Row 0 is the top of the plot and so the maximum. Row 101 lies below the 100 pixels of the
  // plot: the result is 0, and the old text is emptied.
  EXPECT_EQ(plot.ValueAtY(text, 0), 1);
  EXPECT_STREQ(text, "100");
  EXPECT_EQ(plot.ValueAtY(text, 101), 0);
  EXPECT_STREQ(text, "");
}

TEST_F(PrimitiveTest, CornerIconsFollowTheFiguresStateAndAnswerTheirFlags) {
  // Installs plain coloured squares as the image list, 71 of them because the highest index
  // checked is 70. If a real list is in place already, the colours cannot be predicted and the
  // test is skipped.
  SquareImages squares(71);
  if (!squares.Made()) GTEST_SKIP() << "the program's image list is loaded";
  // The icons need a top margin to stand in, and the rectangle is set again so that the corner
  // follows the new margins.
  plot.m_dwStyle = (plot.m_dwStyle & ~PlotStyle::RightMargin) | PlotStyle::TopMargin;
  plot.ApplyMargins(66, 20, 0, 23);
  plot.SetPlotRect(RECT{0, 0, 200, 100});
  const RECT corner = plot.GetCornerRect(1);
  ASSERT_FALSE(IsRectEmpty(&corner));
  // Slots are 16 pixels wide, and the probe is taken near the middle of a square.
  auto iconAt = [&](int slot) { return surface.Pixel(corner.left + 16 * slot + 8, corner.top + 7); };

  // The slots follow a fixed order and not the size of the flags: 0x20, then 0x200, then 0x40.
  plot.DrawCornerIcons(0x20 | 0x200 | 0x40);
  EXPECT_EQ(iconAt(0), SquareImages::Of(12));
  EXPECT_EQ(iconAt(1), SquareImages::Of(70));
  EXPECT_EQ(iconAt(2), SquareImages::Of(49));
  EXPECT_EQ(iconAt(3), RGB(255, 255, 255));
  // The hit test needs the same flags as the drawing. An offset of 20 falls in slot 1 (16 to 31),
  // 40 in slot 2, and 60 in slot 3, which is empty and gives -1.
  EXPECT_EQ(plot.CornerHitTest(corner.left + 20, corner.top + 5, 0x20 | 0x200 | 0x40), 0x200);
  EXPECT_EQ(plot.CornerHitTest(corner.left + 40, corner.top + 5, 0x20 | 0x200 | 0x40), 0x40);
  EXPECT_EQ(plot.CornerHitTest(corner.left + 60, corner.top + 5, 0x20 | 0x200 | 0x40), -1);

  // 0x100 wins over 0x200, 0x80 over 0x40 (67 without display option 0x80)
  const uint64_t flags = GetPublicData()->chartFlags;
  GetPublicData()->chartFlags &= ~0x80ull;
  // Without 0x20 the icons close up, so the first flag of each pair takes slots 0 and 1. The hit
  // test leaves out the losing flags in the same way.
  plot.DrawCornerIcons(0x100 | 0x200 | 0x80 | 0x40);
  EXPECT_EQ(iconAt(0), SquareImages::Of(9));
  EXPECT_EQ(iconAt(1), SquareImages::Of(67));
  EXPECT_EQ(plot.CornerHitTest(corner.left + 20, corner.top + 5, 0x100 | 0x200 | 0x80 | 0x40), 0x80);
  GetPublicData()->chartFlags = flags;
  // From here on the list is gone, which the last check relies on.
  squares.Remove();

  // without the image list nothing is drawn
  MemorySurface blank(200, 100);
  CQVBaseDC other(&blank.dc());
  // The plot draws on one target at a time, so the bracket on the first surface is closed before
  // the blank one is used.
  plot.EndDraw(&dc);
  plot.BeginDraw(&other);
  plot.DrawCornerIcons(0x20);
  EXPECT_EQ(blank.Pixel(corner.left + 8, corner.top + 7), RGB(255, 255, 255));
  plot.EndDraw(&other);
  // Back to the first surface, where TearDown closes the bracket.
  plot.BeginDraw(&dc);
}

}  // namespace
