// The detail tables of the chart page in the running program against the
// simulated quote server, read off the program's own screenshot: the price
// table (F2) splits each price's volume into outer and inner volume by the
// side its ticks dealt at.
#include <gtest/gtest.h>

#include <afx.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "quotation/foundation/helpers/Drawing.h"
#include "quotation/shell/tests/picture_pixels.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace detail_tables_program {

class DetailTablesProgramTest : public spawnedprogram::SimProgramTest<> {};

using picturepixels::PixelsOf;

// F2 on the chart page shows the price table of AUTD. Its outer volume
// (red, left of the border between the two side columns) and its inner
// volume (green, right of it) are no longer the same in every row: a
// price the day reached rising holds its volume mostly outer, one it
// reached falling mostly inner. Read off the screenshot row band by row
// band: the red and the green of a row (text and bar) differ in most rows.
TEST_F(DetailTablesProgramTest, ThePriceTableSplitsEachPricesVolumeByTheSideItsTicksDealtAt) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_KEYS_CLICK=1", "QUOTATION_KEYS=F2"});
  EXPECT_EQ(0, status) << out;
  const std::string taken = "Quotation: the detail page's CGridSpread of AUTD took answer 0x0601, ";
  const size_t at = out.find(taken);
  ASSERT_NE(std::string::npos, at) << out;
  const int rows = atoi(out.c_str() + at + taken.size());
  ASSERT_GT(rows, 10) << out.substr(at, 100);
  HBITMAP picture = LoadPngFile(dir_.File("main.png").c_str());
  ASSERT_NE(nullptr, picture) << out;
  int width = 0, height = 0;
  const std::vector<uint32_t> pixels = PixelsOf(picture, &width, &height);
  ::DeleteObject(picture);
  ASSERT_FALSE(pixels.empty());
  // the side columns take the table's width right of its first three
  // columns (a third of the screen on); rows of about 20 pixels from below
  // the headings to the bottom tab strip
  const int left = width / 4, right = width - 24, top = 120, bottom = height - 120, band = 20;
  int shown = 0, uneven = 0;
  for (int y0 = top; y0 + band <= bottom; y0 += band) {
    int red = 0, green = 0;
    for (int y = y0; y < y0 + band; ++y)
      for (int x = left; x < right; ++x) {
        const uint32_t p = pixels[size_t(y) * width + x];
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        red += r > 150 && g < 90 && b < 90;
        green += g > 150 && r < 90 && b < 90;
      }
    if (red + green < 40) continue;  // no row, or the selected row's blue
    ++shown;
    uneven += std::abs(red - green) * 5 > red + green;
  }
  ASSERT_GT(shown, 10) << "rows of the table in the screenshot";
  EXPECT_GT(uneven * 2, shown) << uneven << " of " << shown << " rows split unevenly";
}

}  // namespace detail_tables_program
