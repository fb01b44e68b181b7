// Thin pen lines pixel for pixel against a plain reference walk: every
// direction, every cosmetic style and user styles, transparent and opaque
// backgrounds, raster operations, clip regions, lines leaving the bitmap and
// the style phase carried from one LineTo to the next.
#include <cstdint>
#include <random>
#include <vector>

#include "gdi_fixture.h"

namespace {

constexpr int kWidth = 48, kHeight = 40;
const COLORREF kPenColour = RGB(200, 30, 90), kBackColour = RGB(10, 120, 240);

// The reference: one pixel per step of the integer walk, the style looked up
// afresh for every pixel, the end point excluded.
class Reference {
 public:
  Reference(std::vector<int> lengths, bool opaque, int rop, std::vector<RECT> clip)
      : lengths_(std::move(lengths)), opaque_(opaque), rop_(rop), clip_(std::move(clip)), pixels_(kWidth * kHeight) {
    for (int y = 0; y < kHeight; y++)
      for (int x = 0; x < kWidth; x++) pixels_[y * kWidth + x] = background(x, y);
  }
  // The bitmap's first contents: a pattern, so that XOR shows.
  static COLORREF background(int x, int y) { return RGB(x * 5, y * 6, (x ^ y) * 4); }
  void moveTo() { counter_ = 0; }
  void line(int x0, int y0, int x1, int y1) {
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int steps = std::max(dx, dy);
    int period = 0;
    for (int v : lengths_) period += v;
    int x = x0, y = y0, err = std::max(dx, dy) / 2;
    for (int i = 0; i < steps; i++) {
      bool on = true;
      if (period) {
        int at = counter_++ % period;
        size_t k = 0;
        while (at >= lengths_[k]) at -= lengths_[k++];
        on = k % 2 == 0;
      }
      if (on) plot(x, y, kPenColour);
      else if (opaque_) plot(x, y, kBackColour);
      if (dx >= dy) {
        x += sx;
        err -= dy;
        if (err < 0) y += sy, err += dx;
      } else {
        y += sy;
        err -= dx;
        if (err < 0) x += sx, err += dy;
      }
    }
  }
  COLORREF at(int x, int y) const { return pixels_[y * kWidth + x]; }

 private:
  std::vector<int> lengths_;
  bool opaque_;
  int rop_;
  std::vector<RECT> clip_;
  std::vector<COLORREF> pixels_;
  int counter_ = 0;

  void plot(int x, int y, COLORREF c) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    bool inside = clip_.empty();
    for (const RECT& r : clip_) inside |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    if (!inside) return;
    COLORREF& d = pixels_[y * kWidth + x];
    switch (rop_) {
      case R2_XORPEN:
        d = (d ^ c) & 0xFFFFFF;
        break;
      case R2_NOT:
        d = ~d & 0xFFFFFF;
        break;
      default:
        d = c;
    }
  }
};

struct PenCase {
  const char* name;
  int style;                  // a cosmetic style, or PS_USERSTYLE with `user`
  std::vector<DWORD> user;    // user style lengths as given to the pen
  std::vector<int> expected;  // the lengths the reference walks
};

const PenCase kPens[] = {
    {"solid", PS_SOLID, {}, {}},
    {"dash", PS_DASH, {}, {18, 6}},
    {"dot", PS_DOT, {}, {3, 3}},
    {"dashdot", PS_DASHDOT, {}, {9, 6, 3, 6}},
    {"dashdotdot", PS_DASHDOTDOT, {}, {9, 3, 3, 3, 3, 3}},
    {"alternate", PS_ALTERNATE, {}, {1, 1}},
    {"user, odd count", PS_USERSTYLE, {5, 2, 1}, {5, 2, 1}},
    {"user, a zero length", PS_USERSTYLE, {4, 0, 2, 7}, {4, 1, 2, 7}},
};

HPEN makePen(const PenCase& p) {
  if (p.style == PS_USERSTYLE || p.style == PS_ALTERNATE) {
    LOGBRUSH lb{BS_SOLID, kPenColour, 0};
    return ExtCreatePen(PS_COSMETIC | p.style, 1, &lb, (DWORD)p.user.size(), p.user.empty() ? nullptr : p.user.data());
  }
  return CreatePen(p.style, 1, kPenColour);
}

// Segments through every octant, axis-parallel ones, single pixels, lines
// that start or end outside the bitmap, then a chain of random ones.
std::vector<std::vector<POINT>> segmentChains() {
  std::vector<std::vector<POINT>> chains = {
      {{24, 20}, {44, 25}}, {{24, 20}, {29, 38}},  {{24, 20}, {19, 38}},  {{24, 20}, {3, 26}}, {{24, 20}, {2, 14}},
      {{24, 20}, {18, 1}},  {{24, 20}, {30, 2}},   {{24, 20}, {46, 13}},  {{3, 5}, {45, 5}},   {{40, 9}, {4, 9}},
      {{7, 2}, {7, 37}},    {{11, 36}, {11, 3}},   {{5, 5}, {30, 30}},    {{30, 5}, {5, 30}},  {{9, 9}, {10, 9}},
      {{9, 9}, {9, 9}},     {{-30, -7}, {60, 50}}, {{-5, 20}, {100, 21}}, {{47, -9}, {2, 70}},
  };
  std::mt19937 random(20261215);
  std::uniform_int_distribution<int> x(-10, kWidth + 10), y(-10, kHeight + 10);
  std::vector<POINT> walk;
  for (int i = 0; i < 60; i++) walk.push_back(POINT{x(random), y(random)});
  chains.push_back(walk);
  return chains;
}

struct Setting {
  const char* name;
  bool opaque;
  int rop;
  std::vector<RECT> clip;  // none: no clip region
};

const Setting kSettings[] = {
    {"transparent copy", false, R2_COPYPEN, {}},
    {"opaque copy", true, R2_COPYPEN, {}},
    {"opaque xor", true, R2_XORPEN, {}},
    {"transparent not", false, R2_NOT, {}},
    {"one clip rectangle", true, R2_COPYPEN, {{5, 4, 40, 33}}},
    {"two clip rectangles", true, R2_COPYPEN, {{0, 0, 20, 40}, {28, 10, 48, 30}}},
    {"two clip rectangles, xor", false, R2_XORPEN, {{0, 0, 20, 40}, {28, 10, 48, 30}}},
};

TEST(PenRaster, ThinLinesMatchThePlainWalkPixelForPixel) {
  for (const PenCase& pen : kPens)
    for (const Setting& setting : kSettings) {
      SCOPED_TRACE(testing::Message() << pen.name << ", " << setting.name);
      MemDC m(kWidth, kHeight);
      for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) SetPixel(m.dc, x, y, Reference::background(x, y));
      Reference want(pen.expected, setting.opaque, setting.rop, setting.clip);
      HPEN h = makePen(pen);
      ASSERT_NE(h, nullptr);
      HGDIOBJ old = SelectObject(m.dc, h);
      SetBkMode(m.dc, setting.opaque ? OPAQUE : TRANSPARENT);
      SetBkColor(m.dc, kBackColour);
      SetROP2(m.dc, setting.rop);
      if (!setting.clip.empty()) {
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        for (const RECT& r : setting.clip) {
          HRGN part = CreateRectRgnIndirect(&r);
          CombineRgn(region, region, part, RGN_OR);
          DeleteObject(part);
        }
        SelectClipRgn(m.dc, region);
        DeleteObject(region);
      }
      // Each chain starts with MoveToEx and continues its style phase from
      // one LineTo to the next, as the reference does.
      for (const auto& chain : segmentChains()) {
        MoveToEx(m.dc, chain[0].x, chain[0].y, nullptr);
        want.moveTo();
        for (size_t i = 1; i < chain.size(); i++) {
          LineTo(m.dc, chain[i].x, chain[i].y);
          want.line(chain[i - 1].x, chain[i - 1].y, chain[i].x, chain[i].y);
        }
      }
      SelectObject(m.dc, old);
      DeleteObject(h);
      int wrong = 0;
      for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++)
          if (m.At(x, y) != want.at(x, y) && wrong++ < 5)
            ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << m.At(x, y) << " want " << want.at(x, y);
      EXPECT_EQ(wrong, 0);
    }
}

// The style phase survives a change of pen between LineTo calls, and a solid
// stretch in between does not move it.
TEST(PenRaster, StylePhaseCarriesAcrossPensUntilMoveTo) {
  MemDC m(kWidth, kHeight);
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) SetPixel(m.dc, x, y, Reference::background(x, y));
  Reference want({3, 3}, false, R2_COPYPEN, {});
  HPEN dot = CreatePen(PS_DOT, 1, kPenColour), solid = CreatePen(PS_SOLID, 1, kPenColour);
  HGDIOBJ old = SelectObject(m.dc, dot);
  SetBkMode(m.dc, TRANSPARENT);
  MoveToEx(m.dc, 1, 3, nullptr);
  want.moveTo();
  LineTo(m.dc, 8, 3);
  want.line(1, 3, 8, 3);
  SelectObject(m.dc, solid);
  LineTo(m.dc, 8, 12);  // solid: drawn whole, phase unchanged
  SelectObject(m.dc, dot);
  LineTo(m.dc, 40, 12);
  want.line(8, 12, 40, 12);
  SelectObject(m.dc, old);
  DeleteObject(dot);
  DeleteObject(solid);
  for (int x = 8; x < 40; x++) EXPECT_EQ(m.At(x, 12), want.at(x, 12)) << x;
  for (int y = 3; y < 12; y++) EXPECT_EQ(m.At(8, y), kPenColour) << y;
}

}  // namespace
