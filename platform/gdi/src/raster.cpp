// Thin pen lines pixel by pixel (with dash styles), wide pens through cairo,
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
// On/off lengths of the cosmetic pen styles, in pixels.
const std::vector<int>& styleLengths(const Pen* p) {
  static const std::vector<int> solid;
  static const std::vector<int> dash{18, 6};
  static const std::vector<int> dot{3, 3};
  static const std::vector<int> dashdot{9, 6, 3, 6};
  static const std::vector<int> dashdotdot{9, 3, 3, 3, 3, 3};
  static const std::vector<int> alternate{1, 1};
  switch (p->style) {
    case PS_DASH:
      return dash;
    case PS_DOT:
      return dot;
    case PS_DASHDOT:
      return dashdot;
    case PS_DASHDOTDOT:
      return dashdotdot;
    case PS_ALTERNATE:
      return alternate;
    default:
      return solid;
  }
}

struct RunCollector {
  std::vector<RECT> rs;
  bool xMajor;
  void add(int x, int y) {
    if (!rs.empty()) {
      RECT& r = rs.back();
      if (xMajor && r.top == y && r.bottom == y + 1) {
        if (x == r.right) {
          r.right++;
          return;
        }
        if (x == r.left - 1) {
          r.left--;
          return;
        }
      }
      if (!xMajor && r.left == x && r.right == x + 1) {
        if (y == r.bottom) {
          r.bottom++;
          return;
        }
        if (y == r.top - 1) {
          r.top--;
          return;
        }
      }
    }
    rs.push_back(RECT{x, y, x + 1, y + 1});
  }
};
}  // namespace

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
  int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int steps = std::max(dx, dy) + (lastPoint ? 1 : 0);
  if (steps == 0) return;
  const std::vector<int>& pat = styleLengths(pen);
  std::vector<int> userPat;
  const std::vector<int>* lens = &pat;
  if (pen->style == PS_USERSTYLE && !pen->user.empty()) {
    for (DWORD v : pen->user) userPat.push_back(std::max<int>(1, int(v)));
    lens = &userPat;
  }
  int period = 0;
  for (int v : *lens) period += v;
  RunCollector on, off;
  on.xMajor = off.xMajor = dx >= dy;
  bool opaque = dc->s.bkMode == OPAQUE;
  int x = x0, y = y0;
  int err = (dx >= dy ? dx : dy) / 2;
  for (int i = 0; i < steps; i++) {
    bool isOn = true;
    if (period > 0) {
      int ph = dc->styleCounter % period;
      int acc = 0;
      for (size_t k = 0; k < lens->size(); k++) {
        acc += (*lens)[k];
        if (ph < acc) {
          isOn = (k % 2) == 0;
          break;
        }
      }
      dc->styleCounter++;
    }
    if (isOn) on.add(x, y);
    else if (opaque) off.add(x, y);
    if (dx >= dy) {
      x += sx;
      err -= dy;
      if (err < 0) {
        y += sy;
        err += dx;
      }
    } else {
      y += sy;
      err -= dx;
      if (err < 0) {
        x += sx;
        err += dy;
      }
    }
  }
  int rop = dc->s.rop2;
  fillRects(dc, penPaint(dc), rop, on.rs.data(), on.rs.size());
  if (!off.rs.empty()) fillRects(dc, solidPaint(dc->s.bk), rop, off.rs.data(), off.rs.size());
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
