// Lines, pens, brushes, shapes, raster operations, DC state and clipping.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "gdi_fixture.h"

TEST(Lines, EndPointIsExcludedAndPixelsAreConnected) {
  struct Case {
    POINT a, b;
    int pixels;
  } cases[] = {
      {{2, 5}, {12, 5}, 10},   // horizontal
      {{12, 5}, {2, 5}, 10},   // right to left
      {{4, 1}, {4, 20}, 19},   // vertical
      {{1, 1}, {11, 11}, 10},  // diagonal
      {{1, 2}, {21, 9}, 20},   // shallow: one pixel per column
      {{3, 3}, {3, 3}, 0},     // zero length draws nothing
  };
  for (const Case& c : cases) {
    MemDC m(32, 32);
    MoveToEx(m.dc, c.a.x, c.a.y, nullptr);
    LineTo(m.dc, c.b.x, c.b.y);
    SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y);
    EXPECT_EQ(m.Count(kBlack), c.pixels);
    if (c.pixels) {
      EXPECT_EQ(m.At(c.a.x, c.a.y), kBlack);
      EXPECT_EQ(m.At(c.b.x, c.b.y), kWhite);
    }
    POINT cur;
    GetCurrentPositionEx(m.dc, &cur);
    EXPECT_EQ(cur.x, c.b.x);
    EXPECT_EQ(cur.y, c.b.y);
  }
}

TEST(Lines, PolylineSharesVerticesOnce) {
  // XOR-drawing a closed polyline must not cancel out its corners.
  MemDC m(40, 40);
  SetROP2(m.dc, R2_NOT);
  POINT pts[] = {{5, 5}, {30, 5}, {30, 30}, {5, 30}, {5, 5}};
  Polyline(m.dc, pts, 5);
  for (const POINT& p : pts) EXPECT_EQ(m.At(p.x, p.y), kBlack) << p.x << "," << p.y;
  EXPECT_EQ(m.Count(kBlack), 4 * 25);
}

TEST(Pens, DashStylesFollowTheirPattern) {
  struct Case {
    int style;
    const char* pattern;  // one period: '#' pen, '.' gap
  } cases[] = {
      {PS_SOLID, "#"},
      {PS_DASH, "##################......"},
      {PS_DOT, "###..."},
      {PS_DASHDOT, "#########......###......"},
      {PS_DASHDOTDOT, "#########...###...###..."},
  };
  for (const Case& c : cases) {
    for (int mode : {TRANSPARENT, OPAQUE}) {
      MemDC m(120, 3);
      Sel pen(m.dc, CreatePen(c.style, 1, kRed));
      SetBkMode(m.dc, mode);
      SetBkColor(m.dc, kBlue);
      MoveToEx(m.dc, 0, 1, nullptr);
      LineTo(m.dc, 100, 1);
      std::string p = c.pattern;
      SCOPED_TRACE(testing::Message() << "style " << c.style << " mode " << mode);
      for (int x = 0; x < 100; x++) {
        bool on = p[size_t(x) % p.size()] == '#';
        COLORREF want = on ? kRed : (mode == OPAQUE ? kBlue : kWhite);
        ASSERT_EQ(m.At(x, 1), want) << "x=" << x;
      }
      EXPECT_EQ(m.At(100, 1), kWhite);
    }
  }
}

TEST(Pens, NullPenDrawsNothingAndWidePensAreWide) {
  MemDC m(40, 40);
  {
    Sel pen(m.dc, CreatePen(PS_NULL, 1, kRed));
    MoveToEx(m.dc, 0, 10, nullptr);
    LineTo(m.dc, 40, 10);
  }
  EXPECT_EQ(m.Count(kRed), 0);
  {
    Sel pen(m.dc, CreatePen(PS_SOLID, 5, kRed));
    MoveToEx(m.dc, 5, 20, nullptr);
    LineTo(m.dc, 35, 20);
  }
  // the column in the middle of the line is 5 pixels thick, centred on y=20
  int n = 0;
  for (int y = 0; y < 40; y++) n += m.At(20, y) == kRed;
  EXPECT_EQ(n, 5);
  EXPECT_EQ(m.At(20, 18), kRed);
  EXPECT_EQ(m.At(20, 22), kRed);
  // a wide dashed pen is drawn solid
  MemDC w(60, 10);
  Sel pen(w.dc, CreatePen(PS_DASH, 3, kBlue));
  MoveToEx(w.dc, 5, 5, nullptr);
  LineTo(w.dc, 55, 5);
  for (int x = 6; x < 54; x++) EXPECT_EQ(w.At(x, 5), kBlue) << x;
}

TEST(Shapes, RectangleOutlineInteriorAndNullPen) {
  MemDC m(30, 30);
  {
    Sel br(m.dc, CreateSolidBrush(kBlue));
    Rectangle(m.dc, 5, 5, 15, 12);
  }
  EXPECT_EQ(m.Count(kBlack), 2 * 10 + 2 * 5);  // frame 10 x 7
  EXPECT_EQ(m.Count(kBlue), 8 * 5);
  EXPECT_EQ(m.At(14, 11), kBlack);
  EXPECT_EQ(m.At(15, 12), kWhite);
  EXPECT_EQ(m.Ink(), (RECT{5, 5, 15, 12}));

  MemDC n(30, 30);
  SelectObject(n.dc, GetStockObject(NULL_PEN));
  Sel br(n.dc, CreateSolidBrush(kBlue));
  Rectangle(n.dc, 5, 5, 15, 12);
  // without a pen the fill stops one pixel short on the right and bottom
  EXPECT_EQ(n.Ink(RGB(255, 255, 255)), (RECT{5, 5, 14, 11}));
}

TEST(Shapes, FillRectExcludesRightAndBottomAndTakesSystemColours) {
  MemDC m(20, 20);
  RECT r{2, 3, 7, 9};
  FillRect(m.dc, &r, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
  EXPECT_EQ(m.Ink(), r);
  EXPECT_EQ(m.At(2, 3), GetSysColor(COLOR_HIGHLIGHT));
  RECT f{10, 10, 15, 15};
  FrameRect(m.dc, &f, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(m.Count(kBlack), 16);
  EXPECT_EQ(m.At(12, 12), kWhite);
  // an empty or inverted rectangle paints nothing
  RECT e{8, 8, 8, 12}, inv{15, 15, 12, 12};
  MemDC z(20, 20);
  FillRect(z.dc, &e, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  FillRect(z.dc, &inv, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(z.Count(kBlack), 0);
}

TEST(RasterOps, XorDrawnTwiceRestoresThePicture) {
  // The rubber band of a drag: the same figure XOR-drawn twice.
  struct Op {
    const char* name;
    int rop2;
    void (*draw)(HDC);
  } ops[] = {
      {"xor rectangle", R2_XORPEN, [](HDC dc) { Rectangle(dc, 3, 4, 41, 33); }},
      {"not lines", R2_NOT,
       [](HDC dc) {
         MoveToEx(dc, 1, 1, nullptr);
         LineTo(dc, 45, 30);
         LineTo(dc, 10, 38);
       }},
      {"xor dashed lines", R2_XORPEN,
       [](HDC dc) {
         MoveToEx(dc, 0, 20, nullptr);
         LineTo(dc, 47, 20);
       }},
      {"xor ellipse", R2_XORPEN, [](HDC dc) { Ellipse(dc, 5, 5, 40, 30); }},
      {"xor polygon", R2_XORPEN,
       [](HDC dc) {
         POINT p[] = {{2, 2}, {40, 10}, {20, 38}};
         Polygon(dc, p, 3);
       }},
  };
  for (const Op& op : ops) {
    MemDC m(48, 40);
    m.Paint();
    auto before = m.Snapshot();
    HPEN pen =
        CreatePen(std::string(op.name).find("dashed") != std::string::npos ? PS_DOT : PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ op1 = SelectObject(m.dc, pen);
    HGDIOBJ ob = SelectObject(m.dc, GetStockObject(NULL_BRUSH));
    SetROP2(m.dc, op.rop2);
    op.draw(m.dc);
    EXPECT_NE(m.Snapshot(), before) << op.name;
    op.draw(m.dc);
    EXPECT_EQ(m.Snapshot(), before) << op.name;
    SelectObject(m.dc, op1);
    SelectObject(m.dc, ob);
    DeleteObject(pen);
  }
  MemDC m(30, 30);
  m.Paint();
  auto before = m.Snapshot();
  RECT r{3, 3, 27, 20};
  DrawFocusRect(m.dc, &r);
  EXPECT_NE(m.Snapshot(), before);
  DrawFocusRect(m.dc, &r);
  EXPECT_EQ(m.Snapshot(), before);
}

TEST(RasterOps, BinaryOperationsTable) {
  // pen red (0x0000FF as COLORREF) over a destination of 0x00F0F0.
  COLORREF pen = RGB(255, 0, 0), dst = RGB(0xF0, 0xF0, 0);
  struct Case {
    int rop;
    COLORREF want;
  } cases[] = {
      {R2_BLACK, 0},
      {R2_WHITE, 0xFFFFFF},
      {R2_COPYPEN, pen},
      {R2_NOTCOPYPEN, ~pen & 0xFFFFFF},
      {R2_NOT, ~dst & 0xFFFFFF},
      {R2_XORPEN, pen ^ dst},
      {R2_NOTXORPEN, ~(pen ^ dst) & 0xFFFFFF},
      {R2_MASKPEN, pen & dst},
      {R2_MERGEPEN, pen | dst},
      {R2_NOP, dst},
      {R2_MASKPENNOT, pen & ~dst & 0xFFFFFF},
      {R2_MERGENOTPEN, (~pen | dst) & 0xFFFFFF},
  };
  for (const Case& c : cases) {
    MemDC m(10, 3, dst);
    Sel p(m.dc, CreatePen(PS_SOLID, 1, pen));
    SetROP2(m.dc, c.rop);
    MoveToEx(m.dc, 0, 1, nullptr);
    LineTo(m.dc, 10, 1);
    EXPECT_EQ(m.At(4, 1), c.want) << "rop2 " << c.rop;
    EXPECT_EQ(m.At(4, 0), dst);
  }
}

TEST(Brushes, HatchAndPatternBrushesTileFromTheBrushOrigin) {
  MemDC m(16, 16);
  {
    Sel br(m.dc, CreateHatchBrush(HS_CROSS, kRed));
    SetBkMode(m.dc, TRANSPARENT);
    RECT r{0, 0, 16, 16};
    FillRect(m.dc, &r, static_cast<HBRUSH>(GetCurrentObject(m.dc, OBJ_BRUSH)));
  }
  // cross hatch: one row and one column of each 8x8 cell
  EXPECT_EQ(m.Count(kRed), 2 * (8 + 8 - 1) * 2);
  EXPECT_EQ(m.Count(kWhite), 256 - 60);

  // a 2x2 checker pattern brush
  HBITMAP pat = PlatformCreateBitmap32(2, 2, nullptr);
  {
    HDC p = CreateCompatibleDC(nullptr);
    HGDIOBJ o = SelectObject(p, pat);
    SetPixelV(p, 0, 0, kBlue);
    SetPixelV(p, 1, 1, kBlue);
    SetPixelV(p, 1, 0, kGreen);
    SetPixelV(p, 0, 1, kGreen);
    SelectObject(p, o);
    DeleteDC(p);
  }
  HBRUSH pb = CreatePatternBrush(pat);
  DeleteObject(pat);  // the brush keeps its own copy
  MemDC q(8, 8);
  RECT r{0, 0, 8, 8};
  FillRect(q.dc, &r, pb);
  EXPECT_EQ(q.At(0, 0), kBlue);
  EXPECT_EQ(q.At(1, 0), kGreen);
  EXPECT_EQ(q.At(5, 3), kBlue);
  SetBrushOrgEx(q.dc, 1, 0, nullptr);
  FillRect(q.dc, &r, pb);
  EXPECT_EQ(q.At(0, 0), kGreen);
  DeleteObject(pb);
}

TEST(Shapes, EllipseIsSymmetricFilledAndClosed) {
  MemDC m(41, 31);
  Sel br(m.dc, CreateSolidBrush(kBlue));
  Ellipse(m.dc, 0, 0, 41, 31);
  // like Rectangle, the figure ends at right-1 / bottom-1
  EXPECT_EQ(m.Ink(), (RECT{0, 0, 41, 31}));
  EXPECT_EQ(m.At(20, 15), kBlue);
  EXPECT_EQ(m.At(0, 0), kWhite);
  EXPECT_EQ(m.At(40, 30), kWhite);
  for (int y = 0; y < 31; y++)
    for (int x = 0; x < 41; x++) {
      ASSERT_EQ(m.At(x, y) == kWhite, m.At(40 - x, y) == kWhite) << x << "," << y;
      ASSERT_EQ(m.At(x, y) == kWhite, m.At(x, 30 - y) == kWhite) << x << "," << y;
    }
  // the outline is closed: every row meets it on both sides of the centre
  for (int y = 0; y < 31; y++) {
    int left = 0, right = 0;
    for (int x = 0; x < 41; x++) (x <= 20 ? left : right) += m.At(x, y) == kBlack;
    EXPECT_GE(left, 1) << y;
    EXPECT_GE(right, 1) << y;
  }
}

TEST(Shapes, PieTakesTheCounterClockwiseSector) {
  MemDC m(41, 41);
  Sel br(m.dc, CreateSolidBrush(kBlue));
  SelectObject(m.dc, GetStockObject(NULL_PEN));
  // from the right (3 o'clock) counter-clockwise to the top (12 o'clock)
  Pie(m.dc, 0, 0, 41, 41, 40, 20, 20, 0);
  EXPECT_EQ(m.At(30, 10), kBlue);  // upper right quarter
  EXPECT_EQ(m.At(10, 10), kWhite);
  EXPECT_EQ(m.At(30, 30), kWhite);
  EXPECT_EQ(m.At(10, 30), kWhite);
  MemDC c(41, 41);
  Sel br2(c.dc, CreateSolidBrush(kBlue));
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  SetArcDirection(c.dc, AD_CLOCKWISE);
  Pie(c.dc, 0, 0, 41, 41, 40, 20, 20, 0);
  EXPECT_EQ(c.At(30, 10), kWhite);
  EXPECT_EQ(c.At(10, 30), kBlue);
}

TEST(Shapes, PolygonFillModes) {
  // A pentagram: its centre is outside with ALTERNATE and inside with WINDING.
  POINT star[] = {{50, 5}, {79, 95}, {2, 39}, {98, 39}, {21, 95}};
  for (int mode : {ALTERNATE, WINDING}) {
    MemDC m(100, 100);
    Sel br(m.dc, CreateSolidBrush(kBlue));
    SelectObject(m.dc, GetStockObject(NULL_PEN));
    SetPolyFillMode(m.dc, mode);
    Polygon(m.dc, star, 5);
    EXPECT_EQ(m.At(50, 55) == kBlue, mode == WINDING) << mode;
    EXPECT_EQ(m.At(50, 20), kBlue);
  }
}

TEST(DCState, SaveAndRestoreBringBackObjectsColoursAndClip) {
  MemDC m(20, 20);
  HPEN red = CreatePen(PS_SOLID, 1, kRed);
  int s1 = SaveDC(m.dc);
  SelectObject(m.dc, red);
  SetTextColor(m.dc, kBlue);
  SetBkMode(m.dc, TRANSPARENT);
  SetROP2(m.dc, R2_XORPEN);
  IntersectClipRect(m.dc, 0, 0, 5, 5);
  int s2 = SaveDC(m.dc);
  EXPECT_EQ(s2, s1 + 1);
  SetTextColor(m.dc, kGreen);
  EXPECT_TRUE(RestoreDC(m.dc, -1));
  EXPECT_EQ(GetTextColor(m.dc), kBlue);
  EXPECT_TRUE(RestoreDC(m.dc, s1));
  EXPECT_EQ(GetCurrentObject(m.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetTextColor(m.dc), kBlack);
  EXPECT_EQ(GetBkMode(m.dc), OPAQUE);
  EXPECT_EQ(GetROP2(m.dc), R2_COPYPEN);
  RECT box;
  EXPECT_EQ(GetClipBox(m.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{0, 0, 20, 20}));
  EXPECT_FALSE(RestoreDC(m.dc, 1));  // nothing saved any more
  EXPECT_TRUE(DeleteObject(red));
}

TEST(Clipping, ClipRectanglesRegionsAndOrigins) {
  MemDC m(30, 30);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT all{0, 0, 30, 30};
  IntersectClipRect(m.dc, 5, 5, 25, 25);
  ExcludeClipRect(m.dc, 10, 10, 20, 20);
  FillRect(m.dc, &all, black);
  EXPECT_EQ(m.Count(kBlack), 400 - 100);
  EXPECT_EQ(m.At(15, 15), kWhite);
  EXPECT_EQ(m.At(4, 4), kWhite);
  RECT box;
  EXPECT_EQ(GetClipBox(m.dc, &box), COMPLEXREGION);
  EXPECT_EQ(box, (RECT{5, 5, 25, 25}));
  EXPECT_FALSE(PtVisible(m.dc, 15, 15));
  EXPECT_TRUE(PtVisible(m.dc, 6, 6));
  SelectClipRgn(m.dc, nullptr);
  m.Clear(kWhite);
  // the clip is in device units and does not move with the window origin
  HRGN rgn = CreateRectRgn(0, 0, 10, 10);
  SelectClipRgn(m.dc, rgn);
  DeleteObject(rgn);  // the DC keeps a copy
  SetWindowOrgEx(m.dc, -5, -5, nullptr);
  FillRect(m.dc, &all, black);
  EXPECT_EQ(m.Ink(), (RECT{5, 5, 10, 10}));
  EXPECT_EQ(GetClipBox(m.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{-5, -5, 5, 5}));  // logical units
}

TEST(Clipping, WindowDCDrawsAtItsOriginInsideItsVisibleRegion) {
  // A child window at (10, 8) of a top-level image, 20x10, whose right part
  // is covered by a sibling.
  void* bits = nullptr;
  HBITMAP surface = PlatformCreateBitmap32(50, 40, &bits);
  HRGN vis = CreateRectRgn(0, 0, 15, 10);
  HDC dc = PlatformCreateBitmapDC(surface, 10, 8, vis);
  DeleteObject(vis);
  EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_DC));
  RECT all{-100, -100, 100, 100};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RECT box;
  GetClipBox(dc, &box);
  EXPECT_EQ(box, (RECT{0, 0, 15, 10}));
  auto px = [&](int x, int y) { return static_cast<uint32_t*>(bits)[y * 50 + x] & 0xFFFFFF; };
  EXPECT_EQ(px(10, 8), 0xFFFFFFu);
  EXPECT_EQ(px(24, 17), 0xFFFFFFu);
  EXPECT_EQ(px(25, 8), 0u);  // covered part
  EXPECT_EQ(px(9, 8), 0u);
  EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(dc, 16, 0), CLR_INVALID);
  // the application clip narrows it further but cannot widen it
  HRGN wide = CreateRectRgn(5, 0, 40, 10);
  SelectClipRgn(dc, wide);
  DeleteObject(wide);
  GetClipBox(dc, &box);
  EXPECT_EQ(box, (RECT{5, 0, 15, 10}));
  DeleteDC(dc);
  DeleteObject(surface);
}

TEST(Objects, HandlesAreCheckedAndSelectedObjectsOutliveDelete) {
  MemDC m(20, 20);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  SelectObject(m.dc, pen);
  // deleting a selected pen must not leave the DC drawing with freed memory
  EXPECT_TRUE(DeleteObject(pen));
  MoveToEx(m.dc, 0, 5, nullptr);
  LineTo(m.dc, 10, 5);
  EXPECT_EQ(m.At(3, 5), kRed);
  SelectObject(m.dc, GetStockObject(BLACK_PEN));  // now it is freed
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(SelectObject(m.dc, pen), nullptr);
  // stock objects survive DeleteObject
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), DWORD(OBJ_BRUSH));
  // a DC handle is not an object DeleteObject frees; a bad handle fails cleanly
  EXPECT_FALSE(DeleteObject(m.dc));
  int junk = 0;
  EXPECT_EQ(GetObjectType(&junk), 0u);
  EXPECT_EQ(GetPixel(reinterpret_cast<HDC>(&junk), 0, 0), CLR_INVALID);
  LOGPEN lp;
  HPEN p2 = CreatePen(PS_DOT, 1, kBlue);
  EXPECT_EQ(GetObject(p2, sizeof lp, &lp), int(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, UINT(PS_DOT));
  EXPECT_EQ(lp.lopnColor, kBlue);
  DeleteObject(p2);
}

// A handle just used again and again is dead the moment it is deleted, on
// this thread or another, and a new object is live even where it takes a
// freed object's address.
TEST(Objects, AHandleUsedOftenIsDeadOnceDeleted) {
  struct Case {
    const char* what;
    bool otherThread;
  } cases[] = {{"deleted here", false}, {"deleted on another thread", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<HGDIOBJ> objects = {CreateSolidBrush(kRed), CreatePen(PS_SOLID, 1, kBlue), CreateRectRgn(0, 0, 4, 4),
                                    CreateCompatibleBitmap(nullptr, 4, 4), CreateCompatibleDC(nullptr)};
    EXPECT_EQ(GetObjectType(nullptr), 0u);
    for (HGDIOBJ o : objects)
      for (int use = 0; use < 3; ++use) ASSERT_NE(GetObjectType(o), 0u);
    EXPECT_EQ(GetObjectType(nullptr), 0u);
    auto remove = [&objects] {
      for (HGDIOBJ o : objects) {
        if (GetObjectType(o) == OBJ_MEMDC) DeleteDC(static_cast<HDC>(o));
        else DeleteObject(o);
      }
    };
    if (c.otherThread) std::thread(remove).join();
    else remove();
    for (HGDIOBJ o : objects) EXPECT_EQ(GetObjectType(o), 0u);
    // new objects, some perhaps where the old ones were
    std::vector<HBRUSH> fresh;
    for (int k = 0; k < 16; ++k) fresh.push_back(CreateSolidBrush(kBlue));
    for (HBRUSH b : fresh) EXPECT_EQ(GetObjectType(b), DWORD(OBJ_BRUSH));
    for (HBRUSH b : fresh) DeleteObject(b);
    for (HBRUSH b : fresh) EXPECT_EQ(GetObjectType(b), 0u);
  }
}

TEST(Shapes, DrawEdgeUsesTheThreeDColours) {
  MemDC m(20, 20);
  RECT r{0, 0, 20, 20};
  DrawEdge(m.dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST | BF_MIDDLE);
  EXPECT_EQ(r, (RECT{2, 2, 18, 18}));
  EXPECT_EQ(m.At(0, 10), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(m.At(1, 10), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(m.At(19, 10), GetSysColor(COLOR_3DHILIGHT));
  EXPECT_EQ(m.At(18, 10), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(m.At(10, 10), GetSysColor(COLOR_3DFACE));
}

TEST(Metrics, SystemMetricsAndRectHelpers) {
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 96);
  RECT a{0, 0, 10, 10}, b{5, 5, 15, 15}, o;
  EXPECT_TRUE(IntersectRect(&o, &a, &b));
  EXPECT_EQ(o, (RECT{5, 5, 10, 10}));
  RECT c{20, 20, 30, 30};
  EXPECT_FALSE(IntersectRect(&o, &a, &c));
  EXPECT_TRUE(IsRectEmpty(&o));
  EXPECT_TRUE(UnionRect(&o, &a, &c));
  EXPECT_EQ(o, (RECT{0, 0, 30, 30}));
  RECT top{0, 0, 10, 4};
  EXPECT_TRUE(SubtractRect(&o, &a, &top));
  EXPECT_EQ(o, (RECT{0, 4, 10, 10}));
  EXPECT_TRUE(PtInRect(&a, POINT{0, 0}));
  EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));
}

TEST(Mapping, ScalingModesMapShapesClipsAndPoints) {
  // hundredths of an inch at 96 dots per inch, as a view does for printing
  MemDC m(200, 200);
  SetMapMode(m.dc, MM_ANISOTROPIC);
  SetViewportExtEx(m.dc, 96, 96, nullptr);
  SetWindowExtEx(m.dc, 100, 100, nullptr);
  RECT r{0, 0, 100, 50};
  FillRect(m.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(m.Ink(), (RECT{0, 0, 96, 48}));
  POINT p{150, 75};
  LPtoDP(m.dc, &p, 1);
  EXPECT_EQ(p.x, 144);
  EXPECT_EQ(p.y, 72);
  DPtoLP(m.dc, &p, 1);
  EXPECT_EQ(p.x, 150);
  EXPECT_EQ(p.y, 75);
  RECT box;
  GetClipBox(m.dc, &box);
  EXPECT_NEAR(box.right, 208, 1);  // the 200-pixel bitmap in logical units
  // the clip rectangle is given in logical units too
  m.Clear(RGB(255, 255, 255));
  IntersectClipRect(m.dc, 0, 0, 50, 50);
  RECT all{0, 0, 200, 200};
  FillRect(m.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(m.Ink(), (RECT{0, 0, 48, 48}));
  SelectClipRgn(m.dc, nullptr);

  // y grows upwards in the metric modes
  MemDC l(100, 100);
  SetMapMode(l.dc, MM_LOMETRIC);  // 0.1 mm
  SetViewportOrgEx(l.dc, 0, 100, nullptr);
  SelectObject(l.dc, GetStockObject(NULL_PEN));
  Sel br(l.dc, CreateSolidBrush(RGB(0, 0, 255)));
  Rectangle(l.dc, 0, 254, 254, 0);  // one inch square from the bottom-left
  RECT ink = l.Ink();
  EXPECT_NEAR(ink.right, 96, 1);
  EXPECT_NEAR(ink.top, 100 - 96, 1);
  EXPECT_EQ(ink.bottom, 99);

  // isotropic keeps both axes equal
  MemDC i(10, 10);
  SetMapMode(i.dc, MM_ISOTROPIC);
  SetWindowExtEx(i.dc, 100, 100, nullptr);
  SetViewportExtEx(i.dc, 200, 50, nullptr);
  SIZE vp;
  GetViewportExtEx(i.dc, &vp);
  EXPECT_EQ(vp.cx, 50);
  EXPECT_EQ(vp.cy, 50);
  // back to MM_TEXT: one unit is one pixel again
  SetMapMode(i.dc, MM_TEXT);
  POINT q{7, 7};
  LPtoDP(i.dc, &q, 1);
  EXPECT_EQ(q.x, 7);
}
