// Regions: set operations, shapes, queries and region fills.
#include <cmath>

#include "gdi_fixture.h"

namespace {
// Pixel count of a region, from its rectangles.
long Area(HRGN r) {
  long n = 0;
  RECT box;
  // Asks PtInRegion about each pixel of the bounding box, whose right and bottom edges are
  // exclusive: a box from 0 to 10 both ways has 100 candidates. An empty box runs neither loop and
  // gives 0.
  GetRgnBox(r, &box);
  for (int y = box.top; y < box.bottom; y++)
    for (int x = box.left; x < box.right; x++) n += PtInRegion(r, x, y) ? 1 : 0;
  return n;
}
}  // namespace

TEST(Regions, CombineModes) {
  // Both squares hold 100 pixels and share the 5x5 corner, 25 pixels. OR is 100 + 100 - 25 = 175,
  // XOR 200 - 2 * 25 = 150, DIFF 100 - 25 = 75. DIFF keeps the full 10x10 box because the
  // remaining L still reaches both far edges.
  struct Case {
    int mode;
    long area;
    int kind;
    RECT box;
  } cases[] = {
      {RGN_AND, 25, SIMPLEREGION, {5, 5, 10, 10}},   {RGN_OR, 175, COMPLEXREGION, {0, 0, 15, 15}},
      {RGN_XOR, 150, COMPLEXREGION, {0, 0, 15, 15}}, {RGN_DIFF, 75, COMPLEXREGION, {0, 0, 10, 10}},
      {RGN_COPY, 100, SIMPLEREGION, {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    // CombineRgn writes into an existing region, so `d` starts as an empty one.
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.kind) << c.mode;
    EXPECT_EQ(Area(d), c.area) << c.mode;
    RECT box;
    GetRgnBox(d, &box);
    EXPECT_EQ(box, c.box) << c.mode;
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(d);
  }
  // disjoint AND is empty; the destination may be one of the sources
  HRGN a = CreateRectRgn(0, 0, 5, 5), b = CreateRectRgn(10, 10, 20, 20);
  EXPECT_EQ(CombineRgn(a, a, b, RGN_AND), NULLREGION);
  // Depends on the line before: `a` is now empty, so the union is just `b`, a single rectangle.
  // The original two would have given a COMPLEXREGION.
  EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), SIMPLEREGION);
  EXPECT_EQ(CombineRgn(a, a, b, 99), ERROR);
  EXPECT_EQ(CombineRgn(a, a, nullptr, RGN_OR), ERROR);
  DeleteObject(a);
  DeleteObject(b);
}

TEST(Regions, UnitingBackAndForthGivesTheSameRegion) {
  // An L shape built two ways compares equal: the band form is canonical.
  HRGN a = CreateRectRgn(0, 0, 10, 5), b = CreateRectRgn(0, 5, 5, 10), u1 = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(u1, a, b, RGN_OR);
  HRGN c = CreateRectRgn(0, 0, 5, 10), d = CreateRectRgn(5, 0, 10, 5), u2 = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(u2, c, d, RGN_OR);
  EXPECT_TRUE(EqualRgn(u1, u2));
  OffsetRgn(u2, 1, 0);
  EXPECT_FALSE(EqualRgn(u1, u2));
  RECT box;
  GetRgnBox(u2, &box);
  EXPECT_EQ(box, (RECT{1, 0, 11, 10}));
  // `in` lies in the notch of the L, while `hit` touches it at the single pixel 9,4. Both are
  // tried against `u1`, which was not moved.
  RECT in{8, 8, 9, 9}, hit{9, 4, 12, 6};
  EXPECT_FALSE(RectInRegion(u1, &in));
  EXPECT_TRUE(RectInRegion(u1, &hit));
  for (HRGN r : {a, b, c, d, u1, u2}) DeleteObject(r);
}

TEST(Regions, EllipsesAndPolygons) {
  HRGN e = CreateEllipticRgn(0, 0, 40, 20);
  RECT box;
  GetRgnBox(e, &box);
  EXPECT_EQ(box, (RECT{0, 0, 40, 20}));
  // The exact area is about 628; the tolerance of 25 allows for pixel steps along the edge.
  EXPECT_NEAR(double(Area(e)), M_PI * 20 * 10, 25);
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  EXPECT_TRUE(PtInRegion(e, 20, 10));
  // Each pixel is compared with its mirror through the centre, 0,0 with 39,19. ASSERT stops at the
  // first mismatch instead of reporting up to 800.
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 40; x++) ASSERT_EQ(PtInRegion(e, x, y), PtInRegion(e, 39 - x, 19 - y));
  // a right triangle with legs of 20 holds about half of the square
  POINT tri[] = {{0, 0}, {20, 0}, {0, 20}};
  HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
  EXPECT_NEAR(double(Area(t)), 200, 12);
  EXPECT_TRUE(PtInRegion(t, 2, 2));
  EXPECT_FALSE(PtInRegion(t, 18, 18));
  // degenerate input gives an empty region, not a failure
  POINT line[] = {{0, 0}, {10, 10}};
  HRGN l = CreatePolygonRgn(line, 2, WINDING);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(GetRgnBox(l, &box), NULLREGION);
  // The rounding removes the corner pixel but leaves the middle of the top and left edges in
  // place.
  HRGN rr = CreateRoundRectRgn(0, 0, 30, 30, 10, 10);
  EXPECT_FALSE(PtInRegion(rr, 0, 0));
  EXPECT_TRUE(PtInRegion(rr, 15, 0));
  EXPECT_TRUE(PtInRegion(rr, 0, 15));
  for (HRGN r : {e, t, l, rr}) DeleteObject(r);
}

TEST(Regions, FillFrameAndInvert) {
  MemDC m(30, 30);
  HRGN r = CreateEllipticRgn(5, 5, 25, 25);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRgn(m.dc, r, blue);
  // Ties painting to the queries: the fill must colour exactly as many pixels as PtInRegion
  // accepts.
  EXPECT_EQ(m.Count(RGB(0, 0, 255)), Area(r));
  m.Clear(RGB(255, 255, 255));
  FrameRgn(m.dc, r, blue, 1, 1);
  int frame = m.Count(RGB(0, 0, 255));
  // A circle 20 across has an outline of about 63 pixels and an area of about 314, so these loose
  // bounds tell a thin frame from a filled shape.
  EXPECT_GT(frame, 40);
  EXPECT_LT(frame, 100);
  EXPECT_EQ(m.At(15, 15), RGB(255, 255, 255));
  m.Clear(RGB(255, 255, 255));
  InvertRgn(m.dc, r);
  EXPECT_EQ(m.Count(RGB(0, 0, 0)), Area(r));
  // Inverting twice restores the white, so all 30 * 30 = 900 pixels count again.
  InvertRgn(m.dc, r);
  EXPECT_EQ(m.Count(RGB(255, 255, 255)), 900);
  DeleteObject(r);
  DeleteObject(blue);
}
