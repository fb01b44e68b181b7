// Image strips: counting, refusing indexes, mapping the four greys to the
// system colours and leaving the transparent colour out.
#include <gtest/gtest.h>

#include "quotation/controls/dialogs/ImageStrip.h"
#include "support.h"

namespace {
// A strip of `count` images of 9 x 9: each a 5 x 5 square of `square` on
// `ground`.
HBITMAP MakeStrip(int count, COLORREF square, COLORREF ground) {
  // The ground is painted in a helper picture and copied over; the squares are then set pixel by
  // pixel. The bitmap returned is no longer selected into any device context, so the strip can
  // take it over.
  Picture p(9 * count, 9, ground);
  HBITMAP out = PlatformCreateBitmap32(9 * count, 9, nullptr);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, out);
  ::BitBlt(dc, 0, 0, 9 * count, 9, p.dc(), 0, 0, SRCCOPY);
  for (int i = 0; i < count; i++)
    for (int y = 2; y <= 6; y++)
      for (int x = 2; x <= 6; x++) ::SetPixel(dc, i * 9 + x, y, square);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return out;
}

TEST(ImageStrip, CountsImagesAndRefusesIndexesOutside) {
  CQelToolBarImages strip;
  strip.SetImageSize(CSize(9, 9));
  strip.SetStrip(MakeStrip(5, RGB(255, 0, 0), RGB(255, 255, 255)));
  // The count follows from the widths: 45 pixels at 9 per image make 5, so the valid indexes are 0
  // to 4.
  EXPECT_EQ(strip.GetCount(), 5);
  Picture target(20, 20);
  CDC* dc = CDC::FromHandle(target.dc());
  CQelToolBarImages::DrawState state;
  // Drawing goes between PrepareDraw and EndDraw, which share the state. A size of 0 by 0 draws
  // the images unscaled.
  ASSERT_TRUE(strip.PrepareDraw(state, 0, 0));
  EXPECT_TRUE(strip.DrawImage(dc, 0, 0, 4));
  EXPECT_FALSE(strip.DrawImage(dc, 0, 0, 5));
  EXPECT_FALSE(strip.DrawImage(dc, 0, 0, -1));
  strip.EndDraw(state);
  EXPECT_EQ(target.At(4, 4), RGB(255, 0, 0));

  CQelToolBarImages empty;
  EXPECT_EQ(empty.GetCount(), 0);
  // An empty strip refuses to prepare, so no EndDraw follows.
  EXPECT_FALSE(empty.PrepareDraw(state, 0, 0));
  EXPECT_EQ(empty.MapToSystemColors(), 0);
}

TEST(ImageStrip, ExactGreysTakeTheSystemColoursAndOthersStay) {
  const INT which[] = {COLOR_BTNFACE};
  const COLORREF saved[] = {::GetSysColor(COLOR_BTNFACE)};
  // A face colour that is not a grey shows that the mapping reads the system colour. The setting
  // is global, so the old one is put back at the end.
  const COLORREF face[] = {RGB(10, 200, 30)};
  ::SetSysColors(1, which, face);
  // Only exact matches are mapped: 192, 192, 193 is off by one in blue and stays as it is.
  struct Case {
    COLORREF square, want;
  } cases[] = {{RGB(192, 192, 192), RGB(10, 200, 30)},
               {RGB(192, 192, 193), RGB(192, 192, 193)},
               {RGB(128, 128, 128), ::GetSysColor(COLOR_BTNSHADOW)},
               {RGB(0, 0, 0), ::GetSysColor(COLOR_BTNTEXT)}};
  for (const Case& c : cases) {
    CQelToolBarImages strip;
    strip.SetImageSize(CSize(9, 9));
    strip.SetStrip(MakeStrip(1, c.square, RGB(255, 0, 255)));
    ASSERT_EQ(strip.MapToSystemColors(), 1);
    Picture target(9, 9);
    CQelToolBarImages::DrawState state;
    ASSERT_TRUE(strip.PrepareDraw(state, 0, 0));
    strip.DrawImage(CDC::FromHandle(target.dc()), 0, 0, 0);
    strip.EndDraw(state);
    EXPECT_EQ(target.At(4, 4), c.want) << std::hex << c.square;
  }
  ::SetSysColors(1, which, saved);
}

TEST(ImageStrip, TheTransparentColourLeavesTheDestinationAndStretchingScales) {
  CQelToolBarImages strip;
  strip.SetImageSize(CSize(9, 9));
  strip.SetStrip(MakeStrip(2, RGB(0, 0, 255), RGB(255, 0, 255)));
  strip.SetTransparentColor(RGB(255, 0, 255));
  Picture target(40, 40, RGB(1, 2, 3));
  CQelToolBarImages::DrawState state;
  ASSERT_TRUE(strip.PrepareDraw(state, 0, 0));
  // Image 1 drawn at (10, 10) has its square on pixels 12 to 16. (14, 14) is therefore blue, while
  // (10, 10) and (18, 18) lie on the ground colour.
  ASSERT_TRUE(strip.DrawImage(CDC::FromHandle(target.dc()), 10, 10, 1));
  strip.EndDraw(state);
  EXPECT_EQ(target.At(14, 14), RGB(0, 0, 255));
  EXPECT_EQ(target.At(10, 10), RGB(1, 2, 3)) << "magenta leaves the destination";
  EXPECT_EQ(target.At(18, 18), RGB(1, 2, 3));

  Picture big(40, 40, RGB(1, 2, 3));
  // The size asked for is twice the image's, so the square from 2 to 6 now covers 4 to 13.
  ASSERT_TRUE(strip.PrepareDraw(state, 18, 18));
  ASSERT_TRUE(strip.DrawImage(CDC::FromHandle(big.dc()), 0, 0, 0));
  strip.EndDraw(state);
  EXPECT_EQ(big.At(9, 9), RGB(0, 0, 255));
  EXPECT_EQ(big.At(1, 1), RGB(1, 2, 3));
  EXPECT_EQ(big.At(16, 9), RGB(1, 2, 3)) << "the square ends at 2 x 7";
}

TEST(ImageStrip, TheGlyphStripComesFromTheResources) {
  // The glyph strip has to be loaded before anything can be drawn from it.
  ASSERT_TRUE(EnsureGlyphs());
  Picture target(20, 20, RGB(1, 2, 3));
  POINT at{5, 5};
  DrawGlyph(CDC::FromHandle(target.dc()), 2, &at);
  // Glyph 2 has its corner at (5, 5), so this looks 4 pixels into it, while the corner itself is
  // transparent.
  EXPECT_EQ(target.At(9, 9), RGB(0, 0, 255));
  EXPECT_EQ(target.At(5, 5), RGB(1, 2, 3));
}
}  // namespace
