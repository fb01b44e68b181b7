// The shading of colours and the scoped drawing helpers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "quotation/controls/menus/DrawUtils.h"
#include "support.h"

namespace {
// Checks colour shading by its numbers and the drawing helpers by pixels and by what a device
// context has selected. Distance adds up the differences of the three channels, because a trip
// through hue, lightness and saturation bytes rounds; grey results are compared exactly. The
// helpers do their closing work in destructors, so those tests use an inner block and look again
// after it.
int Distance(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
         std::abs(GetBValue(a) - GetBValue(b));
}

TEST(ShadeColor, ZeroPercentsGiveTheColourBackUpToTheHueByte) {
  for (COLORREF c : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(10, 36, 106), RGB(212, 208, 200), RGB(255, 0, 0),
                     RGB(0, 128, 0), RGB(49, 106, 197), RGB(200, 30, 160)}) {
    EXPECT_LE(Distance(ShadeColor(c, 0, 0), c), 9) << std::hex << c;
  }
}

TEST(ShadeColor, GreyStaysGreyAndLightnessMovesByThePercentOfTheWayLeft) {
  struct Case {
    // Positive percentages go that part of the way to 255, negative ones to 0, and fractions are
    // cut off: 128 + 127 * 50% = 191, 200 + 55 * 20% = 211, 255 - 255 * 15% = 216. Saturation does
    // not tint a grey.
    int grey, lightness, saturation, expected;
  } cases[] = {
      {128, 0, 0, 128},  {128, 50, 0, 191},  {128, -50, 0, 64}, {128, 100, 0, 255},
      {128, -100, 0, 0}, {200, 20, 80, 211}, {0, 30, 30, 76},   {255, -15, -40, 216},
  };
  for (const Case& c : cases) {
    COLORREF got = ShadeColor(RGB(c.grey, c.grey, c.grey), c.lightness, c.saturation);
    EXPECT_EQ(GetRValue(got), GetGValue(got)) << c.grey << " " << c.lightness;
    EXPECT_EQ(GetGValue(got), GetBValue(got));
    EXPECT_EQ(GetRValue(got), c.expected) << c.grey << " " << c.lightness;
  }
}

TEST(ShadeColor, TheHighlightTonesOfTheFlatLookAreLighterAndKeepTheirHue) {
  COLORREF highlight = RGB(10, 36, 106);
  COLORREF hot = ShadeColor(highlight, 70, -57);
  // The highlight's channels add up to 152; the shaded colour must pass 450.
  EXPECT_GT(GetRValue(hot) + GetGValue(hot) + GetBValue(hot), 3 * 150);
  EXPECT_GT(GetBValue(hot), GetRValue(hot)) << "still bluish";
  EXPECT_LE(Distance(HLSToColor(ColorToHLS(RGB(255, 0, 0))), RGB(255, 0, 0)), 2);
  // Hue sits in the low byte with the circle scaled to 255, so blue at 240 degrees gives 170.
  EXPECT_EQ(ColorToHLS(RGB(0, 0, 255)) & 0xFF, 240u * 255 / 360);
}

TEST(BufferDC, DrawingReachesTheTargetOnlyInsideTheRectangleWhenItEnds) {
  Picture target(40, 40, RGB(255, 255, 255));
  {
    CBufferDC buffer(target.dc(), CRect(10, 10, 30, 30));
    CBrush red(RGB(255, 0, 0));
    // Larger than the buffer's rectangle on purpose, so the white pixels checked below prove the
    // clipping.
    CRect all(0, 0, 40, 40);
    buffer.FillRect(&all, &red);
    EXPECT_EQ(target.At(20, 20), RGB(255, 255, 255)) << "not before the buffer ends";
  }
  EXPECT_EQ(target.At(20, 20), RGB(255, 0, 0));
  EXPECT_EQ(target.At(10, 10), RGB(255, 0, 0));
  EXPECT_EQ(target.At(5, 20), RGB(255, 255, 255));
  // The right and bottom edges are exclusive: 10 belongs to the rectangle, 30 does not.
  EXPECT_EQ(target.At(30, 30), RGB(255, 255, 255));
}

TEST(ScopedSelections, RestoreWhatWasSelected) {
  Picture target(10, 10);
  HDC dc = target.dc();
  HGDIOBJ pen = ::GetCurrentObject(dc, OBJ_PEN), brush = ::GetCurrentObject(dc, OBJ_BRUSH);
  COLORREF text = ::GetTextColor(dc);
  {
    CSelectPen p(dc, RGB(1, 2, 3));
    EXPECT_EQ(p.GetColor(), RGB(1, 2, 3));
    p.SetColor(RGB(4, 5, 6));
    EXPECT_EQ(p.GetColor(), RGB(4, 5, 6));
    CSelectBrush b(dc, COLORREF(-1));
    // The colour -1 selects a hollow brush instead of a solid one.
    EXPECT_EQ(::GetCurrentObject(dc, OBJ_BRUSH), ::GetStockObject(HOLLOW_BRUSH));
    b.SetColor(RGB(9, 9, 9));
    CSelectStockObject s(dc, WHITE_PEN, RGB(7, 7, 7));
    // A second change within one scope: the end must restore the colour from before the first, not
    // the 7, 7, 7 in between.
    s.ChangeTextColor(RGB(8, 8, 8));
    CSelectBoldFont bold(dc);
    LOGFONT lf{};
    ::GetObject(::GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
  }
  EXPECT_EQ(::GetCurrentObject(dc, OBJ_PEN), pen);
  EXPECT_EQ(::GetCurrentObject(dc, OBJ_BRUSH), brush);
  EXPECT_EQ(::GetTextColor(dc), text) << "the first saved text colour comes back";
}
}  // namespace
