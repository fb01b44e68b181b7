// Thin pen lines run by run (with dash styles), wide pens through cairo,
// and path flattening for curved outlines.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gdi_internal.h"

namespace gdi {

bool penIsThin(DC* dc) {
  Pen* p = dc->s.pen;
  return !p || p->width <= 1;
}

// Pens wider than one pixel are measured in logical units.
static double penWidth(DC* dc) {
  Pen* p = dc->s.pen;
  if (!p || p->width <= 1) return 1;
  return std::max(1.0, p->width * std::abs(scaleX(dc)));
}

namespace {
// The most on/off lengths a pen style has: the user styles take up to 16.
// No bitmap reaches this far from its origin.
constexpr long long kFarCoordinate = 1 << 30;
constexpr size_t kMaxStyleLengths = 16;

// On/off lengths of a cosmetic pen's style, in pixels; none for a solid pen.
struct StyleLengths {
  int length[kMaxStyleLengths];
  size_t count = 0;
  int period = 0;
};

StyleLengths styleLengthsOf(const Pen* p) {
  static const int dash[] = {18, 6}, dot[] = {3, 3}, dashdot[] = {9, 6, 3, 6}, dashdotdot[] = {9, 3, 3, 3, 3, 3},
                   alternate[] = {1, 1};
  StyleLengths out;
  auto take = [&out](const int* v, size_t n) {
    for (size_t k = 0; k < n && out.count < kMaxStyleLengths; k++) {
      out.length[out.count++] = v[k];
      out.period += v[k];
    }
  };
  switch (p->style) {
    case PS_DASH:
      take(dash, 2);
      break;
    case PS_DOT:
      take(dot, 2);
      break;
    case PS_DASHDOT:
      take(dashdot, 4);
      break;
    case PS_DASHDOTDOT:
      take(dashdotdot, 6);
      break;
    case PS_ALTERNATE:
      take(alternate, 2);
      break;
    case PS_USERSTYLE:
      for (size_t k = 0; k < p->user.size() && out.count < kMaxStyleLengths; k++) {
        int v = int(std::min<DWORD>(p->user[k], 1u << 20));
        out.length[out.count++] = std::max(1, v);
        out.period += std::max(1, v);
      }
      break;
    default:
      break;
  }
  return out;
}

// Where a line is in its pen's style: which length, and how many pixels of
// it are left. A solid pen is always on.
struct StylePhase {
  const StyleLengths& lengths;
  size_t index = 0;
  int left = 0;
  StylePhase(const StyleLengths& l, int counter) : lengths(l) {
    if (!l.period) return;
    int at = counter % l.period;
    if (at < 0) at += l.period;
    for (index = 0; at >= l.length[index]; index++) at -= l.length[index];
    left = l.length[index] - at;
  }
  bool on() const { return lengths.period == 0 || index % 2 == 0; }
  // How many of the next `n` pixels share this phase's on or off.
  int span(int n) const { return lengths.period == 0 ? n : std::min(n, left); }
  void advance(int n) {
    if (!lengths.period) return;
    left -= n;
    while (left == 0) {
      index = (index + 1) % lengths.count;
      left = lengths.length[index];
    }
  }
};

// The rectangles a line's pixels make, reused from line to line.
struct LineRuns {
  std::vector<RECT> on, off;
};
LineRuns& lineRuns() {
  thread_local LineRuns runs;
  return runs;
}
}  // namespace

// A thin line is walked run by run rather than pixel by pixel: along its
// major axis, the pixels that share a minor coordinate form one run whose
// length follows from the error term, and a run is cut only where the pen's
// style switches between on and off. The pixels are those of the classic
// integer walk from (x0, y0), the end point excluded unless `lastPoint`.
void penLine(DC* dc, int x0, int y0, int x1, int y1, bool lastPoint) {
  Pen* pen = dc->s.pen;
  if (!pen || pen->style == PS_NULL) return;
  if (!penIsThin(dc)) {
    double ax = x0 + 0.5, ay = y0 + 0.5, bx = x1 + 0.5, by = y1 + 0.5;
    strokeWide(dc, [&](cairo_t* cr) {
      cairo_move_to(cr, ax, ay);
      cairo_line_to(cr, bx, by);
    });
    return;
  }
  long long dx = std::llabs((long long)x1 - x0), dy = std::llabs((long long)y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  bool xMajor = dx >= dy;
  long long major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  long long steps = major + (lastPoint ? 1 : 0);
  if (steps <= 0) return;
  StyleLengths lengths = styleLengthsOf(pen);
  StylePhase phase(lengths, dc->styleCounter);
  bool opaque = dc->s.bkMode == OPAQUE;
  LineRuns& runs = lineRuns();
  runs.on.clear();
  runs.off.clear();
  // The walk's position along the major axis (a) and the minor one (b).
  long long a = xMajor ? x0 : y0, b = xMajor ? y0 : x0;
  int sa = xMajor ? sx : sy, sb = xMajor ? sy : sx;
  long long err = major / 2;
  // Coordinates far outside any bitmap are held inside the range a RECT
  // carries; the pixels that show stay the same.
  auto coordinate = [](long long v) { return LONG(std::clamp<long long>(v, -kFarCoordinate, kFarCoordinate)); };
  // A solid pen copying onto a bitmap clipped to at most one rectangle (the
  // usual case) writes its runs straight into the pixels; anything else
  // collects rectangles and fills them with the raster operation afterwards.
  int rop = dc->s.rop2;
  Bitmap* bitmap = dc->bmp();
  const std::vector<RECT>* clip = bitmap ? &effectiveClip(dc) : nullptr;
  bool direct = bitmap && rop == R2_COPYPEN && clip->size() <= 1;
  RECT box = direct && !clip->empty() ? clip->front() : RECT{0, 0, 0, 0};
  uint32_t onPixel = direct ? penPaint(dc).pix : 0, offPixel = direct ? solidPaint(dc->s.bk).pix : 0;
  if (direct && bitmap->surf) cairo_surface_flush(bitmap->surf);
  auto emit = [&](long long from, long long count, bool on) {
    if (!on && !opaque) return;
    long long lo = sa > 0 ? from : from - count + 1;
    LONG first = coordinate(lo), end = coordinate(lo + count), across = coordinate(b), acrossEnd = coordinate(b + 1);
    RECT r = xMajor ? RECT{first, across, end, acrossEnd} : RECT{across, first, acrossEnd, end};
    if (!direct) {
      (on ? runs.on : runs.off).push_back(r);
      return;
    }
    int left = std::max(r.left, box.left), right = std::min(r.right, box.right);
    int top = std::max(r.top, box.top), bottom = std::min(r.bottom, box.bottom);
    uint32_t pixel = on ? onPixel : offPixel;
    for (int y = top; y < bottom && left < right; y++) {
      uint32_t* row = bitmap->data + size_t(y) * bitmap->w;
      std::fill(row + left, row + right, pixel);
    }
  };
  while (steps > 0) {
    // Pixels on this minor coordinate: the walk steps across once the error
    // term, lowered by `minor` per pixel, goes below zero.
    long long run = minor == 0 ? steps : std::min(steps, err / minor + 1);
    err -= run * minor;
    if (err < 0) err += major;
    long long done = 0;
    while (done < run) {
      int piece = phase.span(int(std::min<long long>(run - done, 1 << 30)));
      emit(a + sa * done, piece, phase.on());
      phase.advance(piece);
      done += piece;
    }
    if (lengths.period) dc->styleCounter += int(run);
    a += sa * run;
    b += sb;
    steps -= run;
  }
  if (direct) {
    if (bitmap->surf) cairo_surface_mark_dirty(bitmap->surf);
    return;
  }
  fillRects(dc, penPaint(dc), rop, runs.on.data(), runs.on.size());
  if (!runs.off.empty()) fillRects(dc, solidPaint(dc->s.bk), rop, runs.off.data(), runs.off.size());
}

void penPolyline(DC* dc, const std::vector<POINT>& pts, bool closed) {
  if (pts.size() < 2) return;
  if (!dc->s.pen || dc->s.pen->style == PS_NULL) return;
  if (!penIsThin(dc)) {
    strokeWide(dc, [&](cairo_t* cr) {
      cairo_move_to(cr, pts[0].x + 0.5, pts[0].y + 0.5);
      for (size_t i = 1; i < pts.size(); i++) cairo_line_to(cr, pts[i].x + 0.5, pts[i].y + 0.5);
      if (closed) cairo_close_path(cr);
    });
    return;
  }
  dc->styleCounter = 0;
  for (size_t i = 0; i + 1 < pts.size(); i++) penLine(dc, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
  if (closed && (pts.back().x != pts[0].x || pts.back().y != pts[0].y))
    penLine(dc, pts.back().x, pts.back().y, pts[0].x, pts[0].y);
}

void strokeWideImpl(DC* dc, void (*fn)(cairo_t*, void*), void* ctx) {
  Pen* pen = dc->s.pen;
  if (!pen || pen->style == PS_NULL) return;
  fillShapeImpl(dc, penPaint(dc), dc->s.rop2, CAIRO_FILL_RULE_WINDING, fn, ctx, penWidth(dc));
}

std::vector<Flat> flattenImpl(void (*fn)(cairo_t*, void*), void* ctx) {
  std::vector<Flat> out;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(s);
  cairo_set_tolerance(cr, 0.25);
  fn(cr, ctx);
  cairo_path_t* path = cairo_copy_path_flat(cr);
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    cairo_path_data_t* d = &path->data[i];
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO:
        out.push_back(Flat{});
        out.back().pts.push_back(POINT{LONG(std::lround(d[1].point.x)), LONG(std::lround(d[1].point.y))});
        break;
      case CAIRO_PATH_LINE_TO: {
        if (out.empty()) out.push_back(Flat{});
        POINT p{LONG(std::lround(d[1].point.x)), LONG(std::lround(d[1].point.y))};
        auto& v = out.back().pts;
        if (v.empty() || v.back().x != p.x || v.back().y != p.y) v.push_back(p);
        break;
      }
      case CAIRO_PATH_CLOSE_PATH:
        if (!out.empty()) out.back().closed = true;
        break;
      default:
        break;
    }
  }
  cairo_path_destroy(path);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return out;
}

}  // namespace gdi
