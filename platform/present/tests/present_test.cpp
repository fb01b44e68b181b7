// The headless presenter: surfaces per window, their DCs and PNGs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/tests/temp_folder.h"
#include "platform/present.h"

namespace {
// Only the addresses of these serve, as keys for the surfaces; the values are never read. Tests
// share them, so each destroys its surface at the end: one left behind would be found and resized
// by the next create for that address.
int windowA, windowB;  // stand-ins for window handles
const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);
}  // namespace

TEST(Present, SurfacesAreFoundByWindowAndKeepTheirPictureOnResize) {
  EXPECT_TRUE(PresentIsHeadless());
  PresentSurface* s = PresentCreateSurface(&windowA, 40, 30);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(PresentFindSurface(&windowA), s);
  EXPECT_EQ(PresentFindSurface(&windowB), nullptr);
  EXPECT_EQ(PresentSurfaceWindow(s), &windowA);
  EXPECT_EQ(PresentGetPixel(s, 0, 0), GetSysColor(COLOR_WINDOW));
  HDC dc = PresentCreateDC(s, 0, 0, nullptr);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT r{0, 0, 10, 10};
  FillRect(dc, &r, red);
  // resizing while a DC is still open: the old picture moves to the new image
  EXPECT_TRUE(PresentResizeSurface(s, 80, 20));
  FillRect(dc, &r, red);  // the old DC still draws into the old image safely
  DeleteDC(dc);
  SIZE sz = PresentSurfaceSize(s);
  EXPECT_EQ(sz.cx, 80);
  EXPECT_EQ(sz.cy, 20);
  // (9, 9) is the last pixel of the 10x10 fill and lies within both sizes, so it must survive the
  // resize. (79, 19) is the last pixel of the new size, beyond the old width of 40, so it must
  // have the background colour; x = 80 is one past the edge.
  EXPECT_EQ(PresentGetPixel(s, 9, 9), kRed);
  EXPECT_EQ(PresentGetPixel(s, 79, 19), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(PresentGetPixel(s, 80, 0), CLR_INVALID);
  // creating again for the same window resizes the existing surface
  EXPECT_EQ(PresentCreateSurface(&windowA, 50, 50), s);
  EXPECT_EQ(PresentSurfaceSize(s).cy, 50);
  DeleteObject(red);
  PresentDestroySurface(s);
  EXPECT_EQ(PresentFindSurface(&windowA), nullptr);
  EXPECT_EQ(PresentSurfaceBitmap(s), nullptr);  // a destroyed surface is not used
  EXPECT_EQ(PresentCreateDC(s, 0, 0, nullptr), nullptr);
}

TEST(Present, ChildDCsDrawAtTheirOriginInsideTheirVisibleRegion) {
  PresentSurface* s = PresentCreateSurface(&windowB, 60, 40);
  // a child at (20, 10), 30x20, of which the left 10 columns are covered
  HRGN vis = CreateRectRgn(10, 0, 30, 20);
  // The region is in the child's own coordinates: x 10 to 30 and y 0 to 20 move by the origin (20,
  // 10) to x 30 to 50 and y 10 to 30 on the surface, right and bottom excluded.
  HDC dc = PresentCreateDC(s, 20, 10, vis);
  // Deleted before anything is drawn, so the clipping checked below must not depend on the
  // caller's handle.
  DeleteObject(vis);
  HBRUSH blue = CreateSolidBrush(kBlue);
  RECT all{0, 0, 30, 20};
  FillRect(dc, &all, blue);
  DeleteDC(dc);
  EXPECT_EQ(PresentGetPixel(s, 29, 10), GetSysColor(COLOR_WINDOW));  // covered
  EXPECT_EQ(PresentGetPixel(s, 30, 10), kBlue);
  EXPECT_EQ(PresentGetPixel(s, 49, 29), kBlue);
  EXPECT_EQ(PresentGetPixel(s, 50, 29), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(PresentGetPixel(s, 30, 30), GetSysColor(COLOR_WINDOW));
  const suitepaths::TempFolder folder("present");
  const std::string path = folder / "part.png";
  // The child's whole rectangle in surface coordinates, its covered columns included.
  RECT part{20, 10, 50, 30};
  EXPECT_TRUE(PresentSavePNG(s, &part, path.c_str()));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char sig[8] = {};
  EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
  std::fclose(f);
  EXPECT_EQ(sig[1], 'P');
  PresentSurface* list[8];
  EXPECT_GE(PresentEnumSurfaces(list, 8), 1);
  DeleteObject(blue);
  PresentDestroySurface(s);
}

TEST(Present, ThreadsPaintTheirOwnSurfacesAtOnce) {
  // Sized before the threads start and not resized after, so the element addresses stay valid and
  // distinct as window keys.
  std::vector<int> windows(4);
  std::vector<std::thread> th;
  for (int i = 0; i < 4; i++)
    th.emplace_back([&, i] {
      PresentSurface* s = PresentCreateSurface(&windows[size_t(i)], 64, 64);
      HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
      for (int k = 0; k < 20; k++) {
        HDC dc = PresentCreateDC(s, 0, 0, nullptr);
        SelectObject(dc, font);
        HBRUSH b = CreateSolidBrush(RGB(i * 60, k, 0));
        RECT r{0, 0, 64, 64};
        FillRect(dc, &r, b);
        TextOut(dc, 2, 2, "金价", 4);
        DeleteObject(b);
        DeleteDC(dc);
      }
      // The last round has k = 19, so thread 3 expects RGB(180, 19, 0). The red part tells the
      // threads apart, and the corner is far from the text drawn at (2, 2).
      EXPECT_EQ(PresentGetPixel(s, 63, 63), RGB(i * 60, 19, 0));
      PresentDestroySurface(s);
    });
  // The threads hold `windows` by reference, so they must end before it goes out of scope.
  for (auto& t : th) t.join();
}

TEST(Present, HeadlessPlacingAndPollingDoNothing) {
  ASSERT_TRUE(PresentIsHeadless());
  PresentSurface* s = PresentCreateSurface(&windowA, 30, 20);
  PresentMoveSurface(s, 10, 10);
  PresentSetSurfaceTitle(s, "标题");
  PresentShowSurface(s, TRUE, PRESENT_POPUP, nullptr);
  PresentActivateSurface(s);
  // Still 0 although the surface was shown just before.
  EXPECT_EQ(PresentSurfaceXWindow(s), 0u);
  PresentEvent ev[4];
  EXPECT_EQ(PresentPollEvents(ev, 4, TRUE), 0);
  EXPECT_EQ(PresentGetPixel(s, 0, 0), GetSysColor(COLOR_WINDOW));  // the picture is untouched
  PresentDestroySurface(s);
}
