// The axis tips and the title label.
#include <gtest/gtest.h>

#include "quotation/chart/ChartSettings.h"
#include "quotation/trend/tests/support.h"

namespace {

using TipsTest = TrendFixture;

// The rectangle goes to CDrawTip as the anchor; style and text are set directly, so a tip can be
// measured or drawn with no pane behind it.
struct Tip : CDrawTip {
  Tip(uint32_t style, const RECT& rect, const char* value) : CDrawTip(rect) {
    AddStyle(style);
    text = value;
  }
};

TEST_F(TipsTest, ATipMovesToTheOtherSideOfItsAnchorWhenItDoesNotFit) {
  MemorySurface surface(300, 200, 0);
  // Only 30 pixels wide, too narrow for the date and time text, so the box must leave the anchor:
  // it ends at the left edge, 100, instead of starting there.
  const RECT narrow{100, 150, 130, 170};
  Tip time(TipBits::Time, narrow, "01/05-09:35");
  RECT box = time.MeasureBox(&surface.dc(), nullptr);
  EXPECT_EQ(box.right, 100) << "a wide time tip grows left of its anchor";
  EXPECT_LT(box.left, 100);

  Tip right(TipBits::Time | TipBits::AlignRight, narrow, "01/05-09:35");
  UINT flags = 0;
  box = right.MeasureBox(&surface.dc(), &flags);
  EXPECT_EQ(box.right, 130) << "style 2 ends the box at the rectangle's right edge";
  EXPECT_TRUE(flags & DT_RIGHT);

  // The rectangle is 4 pixels high, less than a line of text, so the box ends at its top, 100;
  // left and right stay 0 and 60.
  Tip value(TipBits::Value, RECT{0, 100, 60, 104}, "1000.00");
  box = value.MeasureBox(&surface.dc(), &flags);
  EXPECT_EQ(box.bottom, 100) << "a tall value tip grows above its anchor";
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 60);
  EXPECT_TRUE(flags & DT_RIGHT) << "right-aligned with the value axis on the left";

  Tip fits(TipBits::Time, RECT{10, 10, 290, 40}, "09:35");
  box = fits.MeasureBox(&surface.dc(), nullptr);
  EXPECT_EQ(box.left, 10) << "a tip that fits stays at its anchor";
}

TEST_F(TipsTest, ADrawnTipErasesExactlyItsBox) {
  MemorySurface surface(300, 200, 0xFFFFFF);
  Tip tip(TipBits::Time, RECT{20, 20, 280, 60}, "09:35");
  tip.Draw(&surface.dc(), RECT{});
  RECT drawn{};
  // After a drawing the tip's own rectangle is the box it measured, not the one it was built with.
  tip.GetObjectRect(drawn);
  EXPECT_LT(drawn.right, 280) << "the box fits its text";
  // A COLORREF holds blue in its high byte, so 0xFF0000 is pure blue.
  EXPECT_EQ(surface.Pixel(drawn.left + 2, drawn.top + 1), 0xFF0000u) << "filled blue";
  // White paint over the drawn tip makes the next two pixels show what Erase alone has touched.
  surface.dc().FillSolidRect(0, 0, 300, 200, 0xFFFFFF);
  tip.Erase(&surface.dc());
  EXPECT_EQ(surface.Pixel(drawn.left + 1, drawn.top + 1), ChartColour(4, 0));
  EXPECT_EQ(surface.Pixel(drawn.right + 2, drawn.top + 1), 0xFFFFFFu) << "outside the drawn box";

  MemorySurface other(300, 200, 0xFFFFFF);
  Tip hidden(TipBits::Time | ObjectStyle::HiddenByPane, RECT{20, 20, 280, 60}, "09:35");
  hidden.Draw(&other.dc(), RECT{});
  EXPECT_EQ(other.Pixel(22, 21), 0xFFFFFFu) << "a hidden tip draws nothing";
}

TEST_F(TipsTest, TheTitleReadsItsColourAtEveryDrawing) {
  COLORREF colour = RGB(255, 0, 0);
  CDrawTitle title(RECT{0, 0, 200, 30}, "黄金9999", &colour, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // pixels whose strongest channel is the wanted one (text edges may be smoothed)
  auto count = [&](COLORREF wanted) {
    // A fresh black surface for each count, so no pixel of an earlier colour is left to be
    // counted.
    MemorySurface surface(200, 30, 0);
    title.Draw(&surface.dc(), RECT{});
    int n = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 200; ++x) {
        const COLORREF pixel = surface.Pixel(x, y);
        const bool red = GetRValue(pixel) > 100 && GetGValue(pixel) < 40;
        const bool green = GetGValue(pixel) > 100 && GetRValue(pixel) < 40;
        n += wanted == RGB(255, 0, 0) ? red : green;
      }
    return n;
  };
  EXPECT_GT(count(RGB(255, 0, 0)), 0);
  // Only the variable changes; the title was given its address and is not told.
  colour = RGB(0, 255, 0);
  EXPECT_GT(count(RGB(0, 255, 0)), 0) << "a changed setting shows at the next drawing";
  EXPECT_EQ(count(RGB(255, 0, 0)), 0);
  CDrawTitle empty(RECT{0, 0, 200, 30}, nullptr, &colour, 0);
  EXPECT_TRUE(empty.text.IsEmpty());
}

}  // namespace
