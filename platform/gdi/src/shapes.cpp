// Lines, shapes, rectangle helpers and the 3-D frame drawing.
#include <algorithm>
#include <cmath>

#include "gdi_internal.h"

using namespace gdi;

namespace {
// Wraps one drawing call: the bitmap is pulled on construction, then pushed and passed to monoFix
// on destruction, so early returns are covered too. It has to be a named local declared before the
// first drawing step. A null DC, or one without a bitmap, makes both ends do nothing.
struct Bracket {
  DC* dc;
  Bitmap* b;
  explicit Bracket(DC* d) : dc(d), b(d ? d->bmp() : nullptr) {
    if (b) b->pull();
  }
  ~Bracket() {
    if (b) {
      b->push();
      monoFix(b);
    }
  }
};

// Any polyFill value other than WINDING is treated as even-odd.
cairo_fill_rule_t fillRule(DC* dc) {
  return dc->s.polyFill == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
}

// Draws flattened paths with the pen. A piece with fewer than two points has no segment and is
// skipped.
void outlineFlat(DC* dc, const std::vector<Flat>& flats) {
  for (auto& f : flats)
    if (f.pts.size() >= 2) penPolyline(dc, f.pts, f.closed);
}

// Maps a logical box to bitmap coordinates and puts the corners in order again, since the input or
// the mapping may be reversed. Callers subtract 1 from right and bottom to reach the last pixel,
// which needs left <= right and top <= bottom.
RECT devRect(DC* dc, int l, int t, int r, int b) {
  int L = devX(dc, l), T = devY(dc, t), R = devX(dc, r), B = devY(dc, b);
  if (L > R) std::swap(L, R);
  if (T > B) std::swap(T, B);
  return RECT{L, T, R, B};
}

}  // namespace

// ---- lines ----------------------------------------------------------------------
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  GDI_RECORD(hdc, "MoveToEx", x, y);
  DC* dc = toDC(hdc);
  if (!dc) return FALSE;
  // The old position is handed out before it is overwritten.
  if (old) *old = dc->s.cur;
  dc->s.cur = POINT{x, y};
  // A move restarts the counter; LineTo itself does not reset it, so connected segments can carry
  // it on.
  dc->styleCounter = 0;
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pt) {
  DC* dc = toDC(hdc);
  if (!dc || !pt) return FALSE;
  *pt = dc->s.cur;
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  GDI_RECORD(hdc, "LineTo", x, y);
  DC* dc = toDC(hdc);
  if (!dc) return FALSE;
  Bracket br(dc);
  // The current position is kept in logical units and mapped only when drawing, so a change of
  // mapping between calls affects where the line starts.
  penLine(dc, devX(dc, dc->s.cur.x), devY(dc, dc->s.cur.y), devX(dc, x), devY(dc, y));
  dc->s.cur = POINT{x, y};
  return TRUE;
}

// Maps n logical points to bitmap pixels; the caller must make sure that pts holds that many.
static std::vector<POINT> devPoints(DC* dc, const POINT* pts, size_t n) {
  std::vector<POINT> v(n);
  for (size_t i = 0; i < n; i++) v[i] = POINT{devX(dc, pts[i].x), devY(dc, pts[i].y)};
  return v;
}

BOOL Polyline(HDC hdc, const POINT* pts, int c) {
  GDI_RECORD(hdc, "Polyline");
  GDI_RECORD_DO(points(pts, c));
  DC* dc = toDC(hdc);
  // Unlike PolylineTo, this neither reads nor moves the current position, so it needs two points
  // of its own.
  if (!dc || !pts || c < 2) return FALSE;
  Bracket br(dc);
  penPolyline(dc, devPoints(dc, pts, size_t(c)), false);
  return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD c) {
  GDI_RECORD(hdc, "PolylineTo");
  GDI_RECORD_DO(points(pts, long(c)));
  DC* dc = toDC(hdc);
  if (!dc || !pts || c == 0) return FALSE;
  // The current position becomes the first vertex, which is why a single point is enough here.
  // Afterwards the last point given is the new current position, still in logical units.
  std::vector<POINT> v{dc->s.cur};
  v.insert(v.end(), pts, pts + c);
  Bracket br(dc);
  penPolyline(dc, devPoints(dc, v.data(), v.size()), false);
  dc->s.cur = pts[c - 1];
  return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD c) {
  GDI_RECORD(hdc, "PolyPolyline");
  // The loop is skipped unless recording is on; k is the running offset of each line in the shared
  // point array.
  for (DWORD i = 0, k = 0; gdiRec_.on() && pts && counts && i < c; k += counts[i++])
    gdiRec_.points(pts + k, long(counts[i]));
  DC* dc = toDC(hdc);
  if (!dc || !pts || !counts) return FALSE;
  Bracket br(dc);
  size_t at = 0;
  for (DWORD i = 0; i < c; i++) {
    // Lines before a count below 2 have already been drawn when this returns FALSE.
    if (counts[i] < 2) return FALSE;
    penPolyline(dc, devPoints(dc, pts + at, counts[i]), false);
    at += counts[i];
  }
  return TRUE;
}

// Draws all polygons as one shape. Their points are collected first, so a count below 2 fails
// before anything is painted.
static BOOL polyPolygon(DC* dc, const POINT* pts, const INT* counts, int c) {
  Bracket br(dc);
  std::vector<std::vector<POINT>> polys;
  size_t at = 0;
  for (int i = 0; i < c; i++) {
    if (counts[i] < 2) return FALSE;
    polys.push_back(devPoints(dc, pts + at, size_t(counts[i])));
    at += size_t(counts[i]);
  }
  // Putting every polygon into one path lets the fill rule work across them: with even-odd, an
  // inner polygon cuts a hole in an outer one.
  fillShape(dc, brushPaint(dc, dc->s.brush), dc->s.rop2, fillRule(dc), [&](cairo_t* cr) {
    for (auto& p : polys) {
      // Mapped points are pixel indices, while cairo puts the centre of pixel n at n + 0.5. The
      // pen calls below take the indices unshifted.
      cairo_move_to(cr, p[0].x + 0.5, p[0].y + 0.5);
      for (size_t k = 1; k < p.size(); k++) cairo_line_to(cr, p[k].x + 0.5, p[k].y + 0.5);
      cairo_close_path(cr);
    }
  });
  // Outlines come after the fill so that the pen stays on top.
  for (auto& p : polys) penPolyline(dc, p, true);
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int c) {
  GDI_RECORD(hdc, "Polygon");
  GDI_RECORD_DO(points(pts, c));
  DC* dc = toDC(hdc);
  if (!dc || !pts || c < 2) return FALSE;
  return polyPolygon(dc, pts, &c, 1);
}

BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int c) {
  GDI_RECORD(hdc, "PolyPolygon");
  for (int i = 0, k = 0; gdiRec_.on() && pts && counts && i < c; k += counts[i++]) gdiRec_.points(pts + k, counts[i]);
  DC* dc = toDC(hdc);
  if (!dc || !pts || !counts || c <= 0) return FALSE;
  return polyPolygon(dc, pts, counts, c);
}

BOOL PolyBezier(HDC hdc, const POINT* pts, DWORD c) {
  GDI_RECORD(hdc, "PolyBezier");
  GDI_RECORD_DO(points(pts, long(c)));
  DC* dc = toDC(hdc);
  // One start point plus three points per curve: 4, 7, 10 and so on. Seven points give two curves,
  // the second starting where the first ends.
  if (!dc || !pts || c < 4 || (c - 1) % 3 != 0) return FALSE;
  Bracket br(dc);
  std::vector<POINT> p = devPoints(dc, pts, c);
  auto flats = flatten([&](cairo_t* cr) {
    cairo_move_to(cr, p[0].x, p[0].y);
    for (DWORD i = 1; i + 2 < c; i += 3)
      cairo_curve_to(cr, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, p[i + 2].x, p[i + 2].y);
  });
  for (auto& f : flats)
    if (f.pts.size() >= 2) {
      // The outline goes through the pen as straight pieces, so thin and wide pens share this
      // path.
      penPolyline(dc, f.pts, false);
      // the curve includes its last point
      if (penIsThin(dc)) penLine(dc, f.pts.back().x, f.pts.back().y, f.pts.back().x + 1, f.pts.back().y);
    }
  return TRUE;
}

// ---- rectangles and ellipses ---------------------------------------------------
BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  GDI_RECORD(hdc, "Rectangle", l, t, r, b);
  DC* dc = toDC(hdc);
  // The box is half-open: the right and bottom edges are not part of the shape. Rectangle(0, 0,
  // 10, 10) with a one-pixel pen draws its outline on pixels 0 and 9 and fills {1, 1, 9, 9}.
  if (!dc) return FALSE;
  Bracket br(dc);
  RECT d = devRect(dc, l, t, r, b);
  Pen* pen = dc->s.pen;
  bool noPen = !pen || pen->style == PS_NULL;
  // A pen of width 0 counts as one pixel wide.
  int w = noPen ? 0 : std::max(1, pen->width);
  bool inside = pen && pen->style == PS_INSIDEFRAME;
  // Without a pen the fill also stops one pixel short at the right and bottom, so the same box
  // gives {0, 0, 9, 9}.
  RECT fill =
      noPen ? RECT{d.left, d.top, d.right - 1, d.bottom - 1} : RECT{d.left + 1, d.top + 1, d.right - 1, d.bottom - 1};
  // A wide inside-frame pen lies wholly within the box, so the fill starts where the stroke ends.
  if (inside && w > 1) fill = RECT{d.left + w, d.top + w, d.right - w, d.bottom - w};
  fillRects(dc, brushPaint(dc, dc->s.brush), dc->s.rop2, &fill, 1);
  if (noPen || d.right - d.left < 1 || d.bottom - d.top < 1) return TRUE;
  if (w <= 1) {
    penPolyline(dc,
                {POINT{d.left, d.top}, POINT{d.right - 1, d.top}, POINT{d.right - 1, d.bottom - 1},
                 POINT{d.left, d.bottom - 1}},
                true);
  } else {
    // Moves the centre line inward so that the outer edge of the stroke lands on the box. For a
    // 10-pixel box and width 4, in is 1.5, the path runs from 2 to 8, and the stroke covers 0..4
    // and 6..10, meeting the fill at 4 and 6.
    double in = inside ? w / 2.0 - 0.5 : 0;
    strokeWide(dc, [&](cairo_t* cr) {
      cairo_rectangle(cr, d.left + 0.5 + in, d.top + 0.5 + in, d.right - d.left - 1 - 2 * in,
                      d.bottom - d.top - 1 - 2 * in);
    });
  }
  return TRUE;
}

// Adds an ellipse to the path. A zero radius would give cairo a scale it cannot invert, so that
// case becomes a flat rectangle.
static void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, cx - rx, cy - ry, 2 * rx, 2 * ry);
    return;
  }
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  // Restoring the matrix before the caller strokes keeps the line width from being stretched with
  // the ellipse; the path itself stays as built.
  cairo_restore(cr);
}

namespace {
// Here a whole number is the centre of a pixel, so callers add 0.5 when they hand the values to
// cairo.
struct Ell {
  double cx, cy, rx, ry;  // in pixel-index coordinates
};
// The radii reach the centres of the outermost pixels, not their edges: a box 0..10 gives centre
// 4.5 and radius 4.5, touching pixels 0 and 9.
Ell ellipseOf(const RECT& d) {
  return Ell{(d.left + d.right - 1) / 2.0, (d.top + d.bottom - 1) / 2.0, (d.right - 1 - d.left) / 2.0,
             (d.bottom - 1 - d.top) / 2.0};
}
}  // namespace

// Pixels of an ellipse filling the box [l, r) x [t, b): one span per row,
// symmetric in both axes.
static std::vector<std::pair<int, int>> ellipseSpans(const RECT& d) {
  double cx = (d.left + d.right - 1) / 2.0, cy = (d.top + d.bottom - 1) / 2.0;
  // The extra half pixel extends the radius from the centres of the outermost pixels to their
  // outer edges. Spans here include both ends: a 4 by 4 box gives 1..2, 0..3, 0..3, 1..2.
  double rx = (d.right - 1 - d.left) / 2.0 + 0.5, ry = (d.bottom - 1 - d.top) / 2.0 + 0.5;
  std::vector<std::pair<int, int>> rows;
  for (int y = d.top; y < d.bottom; y++) {
    double dy = (y - cy) / ry;
    double h = 1 - dy * dy;
    if (h < 0) {
      // An empty row is stored as first > second and not left out, because Ellipse finds rows by
      // index.
      rows.push_back({0, -1});
      continue;
    }
    double half = rx * std::sqrt(h);
    // ceil/floor around a centre on the pixel or half-pixel grid mirror
    // each other exactly
    int a = int(std::ceil(cx - half - 1e-9)), e = int(std::floor(cx + half + 1e-9));
    rows.push_back({std::max<int>(a, d.left), std::min<int>(e, d.right - 1)});
  }
  return rows;
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  GDI_RECORD(hdc, "Ellipse", l, t, r, b);
  DC* dc = toDC(hdc);
  if (!dc) return FALSE;
  Bracket br(dc);
  RECT d = devRect(dc, l, t, r, b);
  // A box narrower or lower than two pixels draws nothing yet counts as success.
  if (d.right - d.left < 2 || d.bottom - d.top < 2) return TRUE;
  Pen* pen = dc->s.pen;
  bool noPen = !pen || pen->style == PS_NULL;
  // Thin outlines are built from pixel spans, not cairo paths. Fill and outline then share no
  // pixel, so a raster operation such as XOR is applied once to each.
  if (noPen || penIsThin(dc)) {
    RECT box = noPen ? RECT{d.left, d.top, d.right - 1, d.bottom - 1} : d;
    auto rows = ellipseSpans(box);
    std::vector<RECT> inner, outline;
    int n = int(rows.size());
    for (int i = 0; i < n; i++) {
      int y = box.top + i;
      auto [a, e] = rows[size_t(i)];
      if (a > e) continue;
      if (noPen) {
        inner.push_back(RECT{a, y, e + 1, y + 1});
        continue;
      }
      // A pixel is interior when its left, right, upper and lower neighbours all belong to the
      // ellipse. In the 4 by 4 case row 1 spans 0..3, so 1 and 2 are filled and 0 and 3 are
      // outline.
      int ia = a + 1, ie = e - 1;
      for (int k : {i - 1, i + 1}) {
        if (k < 0 || k >= n || rows[size_t(k)].first > rows[size_t(k)].second) {
          // With no row above or below, the whole span is outline; ia > ie signals that.
          ia = 1;
          ie = 0;
          break;
        }
        ia = std::max(ia, rows[size_t(k)].first);
        ie = std::min(ie, rows[size_t(k)].second);
      }
      if (ia > ie) {
        outline.push_back(RECT{a, y, e + 1, y + 1});
      } else {
        inner.push_back(RECT{ia, y, ie + 1, y + 1});
        outline.push_back(RECT{a, y, ia, y + 1});
        outline.push_back(RECT{ie + 1, y, e + 1, y + 1});
      }
    }
    fillRects(dc, brushPaint(dc, dc->s.brush), dc->s.rop2, inner.data(), inner.size());
    if (!noPen) fillRects(dc, penPaint(dc), dc->s.rop2, outline.data(), outline.size());
    return TRUE;
  }
  // Wide pens are stroked along the centres of the edge pixels, after the fill.
  Ell e = ellipseOf(d);
  fillShape(dc, brushPaint(dc, dc->s.brush), dc->s.rop2, CAIRO_FILL_RULE_WINDING,
            [&](cairo_t* cr) { ellipsePath(cr, e.cx + 0.5, e.cy + 0.5, e.rx, e.ry); });
  strokeWide(dc, [&](cairo_t* cr) { ellipsePath(cr, e.cx + 0.5, e.cy + 0.5, e.rx, e.ry); });
  return TRUE;
}

static void roundRectPath(cairo_t* cr, double l, double t, double r, double b, double ew, double eh) {
  // Corner radii are limited to half of each side, so oversized corners turn the shape into an
  // ellipse.
  double rx = std::min(ew / 2, (r - l) / 2), ry = std::min(eh / 2, (b - t) / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, l, t, r - l, b - t);
    return;
  }
  auto corner = [&](double cx, double cy, double a0) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, a0, a0 + M_PI / 2);
    cairo_restore(cr);
  };
  // Only the arcs are added; cairo joins each one to the end of the previous one with a straight
  // line, which forms the sides. The corners must therefore run in order: top right, bottom right,
  // bottom left, top left.
  cairo_new_sub_path(cr);
  corner(r - rx, t + ry, -M_PI / 2);
  corner(r - rx, b - ry, 0);
  corner(l + rx, b - ry, M_PI / 2);
  corner(l + rx, t + ry, M_PI);
  cairo_close_path(cr);
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h) {
  GDI_RECORD(hdc, "RoundRect", l, t, r, b, w, h);
  DC* dc = toDC(hdc);
  if (!dc) return FALSE;
  Bracket br(dc);
  RECT d = devRect(dc, l, t, r, b);
  if (d.right - d.left < 2 || d.bottom - d.top < 2) return TRUE;
  double L = d.left, T = d.top, R = d.right - 1, B = d.bottom - 1;
  // The corner size is a length, so it is scaled without the origin offset, and a negative size or
  // mirrored axis is made positive.
  w = int(std::lround(std::abs(w * scaleX(dc))));
  h = int(std::lround(std::abs(h * scaleY(dc))));
  fillShape(dc, brushPaint(dc, dc->s.brush), dc->s.rop2, CAIRO_FILL_RULE_WINDING,
            [&](cairo_t* cr) { roundRectPath(cr, L + 0.5, T + 0.5, R + 0.5, B + 0.5, w, h); });
  // The thin outline is flattened in pixel indices, without the 0.5 that the cairo fill and wide
  // stroke need.
  if (penIsThin(dc)) outlineFlat(dc, flatten([&](cairo_t* cr) { roundRectPath(cr, L, T, R, B, w, h); }));
  else strokeWide(dc, [&](cairo_t* cr) { roundRectPath(cr, L + 0.5, T + 0.5, R + 0.5, B + 0.5, w, h); });
  return TRUE;
}

// Arcs run counter-clockwise (as seen on the screen) from the radial through
// (x1, y1) to the radial through (x2, y2), unless the DC says clockwise.
namespace {
// kArc leaves the curve open, kPie joins both ends to the centre, and kChord joins the ends to
// each other.
enum ArcKind { kArc, kPie, kChord };

// Adds an elliptic arc from angle a1 to a2. off is 0.5 for cairo drawing and 0 for flattening to
// pixel indices.
void arcPath(cairo_t* cr, const Ell& e, double off, double a1, double a2, bool ccw, ArcKind k, bool moveFirst) {
  double cx = e.cx + off, cy = e.cy + off;
  // Starting at the centre makes cairo draw the first radius to the start of the arc; closing the
  // path adds the second.
  if (k == kPie) cairo_move_to(cr, cx, cy);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  // The lower limit keeps the scale invertible for a flat ellipse.
  cairo_scale(cr, std::max(e.rx, 0.01), std::max(e.ry, 0.01));
  if (k == kArc && moveFirst) cairo_new_sub_path(cr);
  if (ccw) {
    // cairo angles grow clockwise on the screen because y points down, so counter-clockwise means
    // a falling angle. The end is moved by full turns until it lies past the start: from 0 to pi/2
    // it becomes -3 pi/2. Equal angles give the whole ellipse.
    double end = a2;
    while (end >= a1) end -= 2 * M_PI;
    cairo_arc_negative(cr, 0, 0, 1, a1, end);
  } else {
    double end = a2;
    while (end <= a1) end += 2 * M_PI;
    cairo_arc(cr, 0, 0, 1, a1, end);
  }
  cairo_restore(cr);
  if (k != kArc) cairo_close_path(cr);
}

// Common body of Arc, Pie and Chord. It neither reads nor sets the current position; ArcTo does
// that itself.
BOOL arcShape(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2, ArcKind k) {
  DC* dc = toDC(hdc);
  if (!dc) return FALSE;
  Bracket br(dc);
  RECT d = devRect(dc, l, t, r, b);
  if (d.right - d.left < 2 || d.bottom - d.top < 2) return TRUE;
  Ell e = ellipseOf(d);
  double X1 = devX(dc, x1), Y1 = devY(dc, y1), X2 = devX(dc, x2), Y2 = devY(dc, y2);
  double rx = std::max(e.rx, 0.01), ry = std::max(e.ry, 0.01);
  // Dividing by the radii turns the ellipse into a unit circle, which is the space arcPath draws
  // in. With radii 20 and 10, a point 20 right of and 10 below the centre gives 45 degrees.
  double a1 = std::atan2((Y1 - e.cy) / ry, (X1 - e.cx) / rx);
  double a2 = std::atan2((Y2 - e.cy) / ry, (X2 - e.cx) / rx);
  bool ccw = dc->s.arcDir == AD_COUNTERCLOCKWISE;
  // An open arc has no interior, so only pies and chords use the brush.
  if (k != kArc)
    fillShape(dc, brushPaint(dc, dc->s.brush), dc->s.rop2, CAIRO_FILL_RULE_WINDING,
              [&](cairo_t* cr) { arcPath(cr, e, 0.5, a1, a2, ccw, k, true); });
  if (penIsThin(dc)) outlineFlat(dc, flatten([&](cairo_t* cr) { arcPath(cr, e, 0, a1, a2, ccw, k, true); }));
  else strokeWide(dc, [&](cairo_t* cr) { arcPath(cr, e, 0.5, a1, a2, ccw, k, true); });
  return TRUE;
}
}  // namespace

BOOL Arc(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  GDI_RECORD(hdc, "Arc", l, t, r, b, x1, y1, x2, y2);
  return arcShape(hdc, l, t, r, b, x1, y1, x2, y2, kArc);
}
BOOL ArcTo(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  GDI_RECORD(hdc, "ArcTo", l, t, r, b, x1, y1, x2, y2);
  DC* dc = toDC(hdc);
  if (!dc) return FALSE;
  // The end points are worked out in logical units because LineTo and the current position use
  // them; Arc maps the original arguments itself.
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = std::abs(r - l) / 2.0, ry = std::abs(b - t) / 2.0;
  double a1 = std::atan2((y1 - cy) / std::max(ry, 0.01), (x1 - cx) / std::max(rx, 0.01));
  double a2 = std::atan2((y2 - cy) / std::max(ry, 0.01), (x2 - cx) / std::max(rx, 0.01));
  POINT s{LONG(std::lround(cx + rx * std::cos(a1))), LONG(std::lround(cy + ry * std::sin(a1)))};
  // The joining line starts at the old current position, so it must be drawn before that position
  // is replaced below.
  LineTo(hdc, s.x, s.y);
  Arc(hdc, l, t, r, b, x1, y1, x2, y2);
  // Arc leaves the current position at the start point set by LineTo, so it is moved to the end of
  // the curve here.
  dc->s.cur = POINT{LONG(std::lround(cx + rx * std::cos(a2))), LONG(std::lround(cy + ry * std::sin(a2)))};
  return TRUE;
}
BOOL Pie(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  GDI_RECORD(hdc, "Pie", l, t, r, b, x1, y1, x2, y2);
  return arcShape(hdc, l, t, r, b, x1, y1, x2, y2, kPie);
}
BOOL Chord(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  GDI_RECORD(hdc, "Chord", l, t, r, b, x1, y1, x2, y2);
  return arcShape(hdc, l, t, r, b, x1, y1, x2, y2, kChord);
}

BOOL AngleArc(HDC hdc, int x, int y, DWORD r, FLOAT start, FLOAT sweep) {
  GDI_RECORD(hdc, "AngleArc", x, y, int(r));
  DC* dc = toDC(hdc);
  if (!dc) return FALSE;
  double a1 = start * M_PI / 180, a2 = (start + sweep) * M_PI / 180;
  // Angles are in degrees and count upwards from the positive x axis, hence the minus for y. Start
  // 90 gives the point r above the centre.
  int sx = int(std::lround(x + r * std::cos(a1))), sy = int(std::lround(y - r * std::sin(a1)));
  LineTo(hdc, sx, sy);
  // Opened only after LineTo has closed its own bracket, so the two pull and push pairs do not
  // nest.
  Bracket br(dc);
  double cx = devX(dc, x), cy = devY(dc, y);
  auto flats = flatten([&](cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, double(r), double(r));
    // angles count counter-clockwise on the screen
    if (sweep >= 0) cairo_arc_negative(cr, 0, 0, 1, -a1, -a2);
    else cairo_arc(cr, 0, 0, 1, -a1, -a2);
    cairo_restore(cr);
  });
  outlineFlat(dc, flats);
  dc->s.cur = POINT{LONG(std::lround(x + r * std::cos(a2))), LONG(std::lround(y - r * std::sin(a2)))};
  return TRUE;
}

// ---- rectangle fills ------------------------------------------------------------
int FillRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
  GDI_RECORD(hdc, "FillRect");
  GDI_RECORD_DO(rect(rc));
  GDI_RECORD_DO(brush(hbr));
  DC* dc = toDC(hdc);
  Brush* b = brushArg(hbr);
  if (!dc || !rc || !b) return 0;
  Bracket br(dc);
  RECT d = mapRect(dc, *rc);
  // Copies the brush whatever raster operation the DC has selected.
  fillRects(dc, brushPaint(dc, b), R2_COPYPEN, &d, 1);
  return 1;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
  GDI_RECORD(hdc, "FrameRect");
  GDI_RECORD_DO(rect(rc));
  GDI_RECORD_DO(brush(hbr));
  DC* dc = toDC(hdc);
  Brush* b = brushArg(hbr);
  if (!dc || !rc || !b) return 0;
  // An empty rectangle has no frame, which counts as success.
  if (rc->right <= rc->left || rc->bottom <= rc->top) return 1;
  Bracket br(dc);
  RECT d = mapRect(dc, *rc);
  // The side strips leave out the top and bottom rows, which already cover the corners.
  RECT e[4] = {{d.left, d.top, d.right, d.top + 1},
               {d.left, d.bottom - 1, d.right, d.bottom},
               {d.left, d.top + 1, d.left + 1, d.bottom - 1},
               {d.right - 1, d.top + 1, d.right, d.bottom - 1}};
  fillRects(dc, brushPaint(dc, b), R2_COPYPEN, e, 4);
  return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rc) {
  GDI_RECORD(hdc, "InvertRect");
  GDI_RECORD_DO(rect(rc));
  DC* dc = toDC(hdc);
  if (!dc || !rc) return FALSE;
  Bracket br(dc);
  RECT d = mapRect(dc, *rc);
  // R2_NOT works on the destination alone, so a second call brings the old pixels back.
  fillRects(dc, solidPaint(0), R2_NOT, &d, 1);
  return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rc) {
  GDI_RECORD(hdc, "DrawFocusRect");
  GDI_RECORD_DO(rect(rc));
  DC* dc = toDC(hdc);
  if (!dc || !rc) return FALSE;
  if (rc->right <= rc->left || rc->bottom <= rc->top) return TRUE;
  Bracket br(dc);
  RECT d = mapRect(dc, *rc);
  // Every other pixel of the frame is inverted; doing it again restores it.
  std::vector<RECT> px;
  auto dot = [&](int x, int y) {
    // The parity uses bitmap coordinates, not the offset within the rectangle, so overlapping
    // frames share one dot pattern.
    if (((x + y) & 1) == 0) px.push_back(RECT{x, y, x + 1, y + 1});
  };
  for (int x = d.left; x < d.right; x++) {
    dot(x, d.top);
    // A frame one pixel high has the same top and bottom row. Adding it twice would XOR each dot
    // twice and erase it; the side loop guards a one-pixel width in the same way.
    if (d.bottom - 1 > d.top) dot(x, d.bottom - 1);
  }
  // The corners were handled by the rows above, so the sides start one pixel in.
  for (int y = d.top + 1; y < d.bottom - 1; y++) {
    dot(d.left, y);
    if (d.right - 1 > d.left) dot(d.right - 1, y);
  }
  fillRects(dc, solidPaint(RGB(255, 255, 255)), R2_XORPEN, px.data(), px.size());
  return TRUE;
}

// ---- 3-D edges --------------------------------------------------------------------
static void hline(DC* dc, int x0, int x1, int y, COLORREF c) {
  RECT r{x0, y, x1, y + 1};
  fillRects(dc, solidPaint(c), R2_COPYPEN, &r, 1);
}
// One-pixel column from y0 up to but not including y1.
static void vline(DC* dc, int x, int y0, int y1, COLORREF c) {
  RECT r{x, y0, x + 1, y1};
  fillRects(dc, solidPaint(c), R2_COPYPEN, &r, 1);
}

// Draws up to two nested one-pixel rings, outer before inner, each on the sides chosen in flags. d
// shrinks as rings are drawn and ends up as the interior that BF_MIDDLE fills and BF_ADJUST
// returns.
BOOL DrawEdge(HDC hdc, LPRECT rc, UINT edge, UINT flags) {
  GDI_RECORD(hdc, "DrawEdge");
  GDI_RECORD_DO(rect(rc));
  GDI_RECORD_DO(args({int(edge), int(flags)}));
  DC* dc = toDC(hdc);
  if (!dc || !rc) return FALSE;
  Bracket br(dc);
  RECT d = mapRect(dc, *rc);
  COLORREF light = GetSysColor(COLOR_3DLIGHT), hil = GetSysColor(COLOR_3DHILIGHT), shadow = GetSysColor(COLOR_3DSHADOW),
           dark = GetSysColor(COLOR_3DDKSHADOW), face = GetSysColor(COLOR_3DFACE);
  if (flags & BF_MONO) {
    light = hil = shadow = dark = GetSysColor(COLOR_WINDOWFRAME);
  } else if (flags & BF_FLAT) {
    light = hil = face;
    shadow = dark = GetSysColor(COLOR_3DSHADOW);
  }
  auto ring = [&](UINT raisedBit, UINT sunkenBit, COLORREF rTL, COLORREF rBR, COLORREF sTL, COLORREF sBR) {
    if (!(edge & (raisedBit | sunkenBit))) return;
    if (d.right - d.left <= 0 || d.bottom - d.top <= 0) return;
    // If both the raised and the sunken bit are given, the raised colours are used.
    bool raised = edge & raisedBit;
    COLORREF tl = raised ? rTL : sTL, brc = raised ? rBR : sBR;
    if ((flags & (BF_FLAT | BF_MONO)) == BF_MONO) tl = brc = GetSysColor(COLOR_WINDOWFRAME);
    if (flags & BF_TOP) hline(dc, d.left, d.right, d.top, tl);
    if (flags & BF_LEFT) vline(dc, d.left, d.top, d.bottom, tl);
    // Drawn after the top and left sides, so the shared top-right and bottom-left corner pixels
    // take the bottom-right colour.
    if (flags & BF_BOTTOM) hline(dc, d.left, d.right, d.bottom - 1, brc);
    if (flags & BF_RIGHT) vline(dc, d.right - 1, d.top, d.bottom, brc);
    // Only the sides that were drawn move inward, so an open side keeps its full extent for the
    // next ring and the fill.
    if (flags & BF_TOP) d.top++;
    if (flags & BF_LEFT) d.left++;
    if (flags & BF_BOTTOM) d.bottom--;
    if (flags & BF_RIGHT) d.right--;
  };
  ring(BDR_RAISEDOUTER, BDR_SUNKENOUTER, light, dark, shadow, hil);
  ring(BDR_RAISEDINNER, BDR_SUNKENINNER, hil, shadow, dark, light);
  if (flags & BF_MIDDLE)
    fillRects(dc, solidPaint((flags & BF_MONO) ? GetSysColor(COLOR_WINDOW) : face), R2_COPYPEN, &d, 1);
  if (flags & BF_ADJUST) {
    // d is in bitmap coordinates, so the offset of the mapping is taken back out before the
    // caller's rectangle is written. With no offset, {0, 0, 20, 20} with EDGE_RAISED and BF_RECT
    // returns {2, 2, 18, 18}.
    int dx = rc->left - devX(dc, rc->left), dy = rc->top - devY(dc, rc->top);
    *rc = RECT{d.left + dx, d.top + dy, d.right + dx, d.bottom + dy};
  }
  return TRUE;
}

// Builds each control from the drawing calls above, in logical units. type chooses the family, the
// low five bits of state the variant, and higher bits flags such as pushed, checked or inactive.
// An unhandled type returns FALSE.
BOOL DrawFrameControl(HDC hdc, LPRECT rc, UINT type, UINT state) {
  GDI_RECORD(hdc, "DrawFrameControl");
  GDI_RECORD_DO(rect(rc));
  GDI_RECORD_DO(args({int(type), int(state)}));
  DC* dc = toDC(hdc);
  if (!dc || !rc) return FALSE;
  // Works on a copy; the caller's rectangle changes only for a push button with DFCS_ADJUSTRECT.
  RECT r = *rc;
  int w = r.right - r.left, h = r.bottom - r.top;
  COLORREF fg = GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  // Fills a polygon in one colour. The pen has the same colour as the brush so that the border
  // pixels belong to the glyph, and the DC's own raster operation is set aside meanwhile.
  auto glyphFill = [&](const std::vector<POINT>& pts, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    HPEN p = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ ob = SelectObject(hdc, b), op = SelectObject(hdc, p);
    int rop = SetROP2(hdc, R2_COPYPEN);
    Polygon(hdc, pts.data(), int(pts.size()));
    SetROP2(hdc, rop);
    // The old objects go back into the DC before the temporary ones are deleted, since a selected
    // object must not be deleted. The other branches keep the same order.
    SelectObject(hdc, ob);
    SelectObject(hdc, op);
    DeleteObject(b);
    DeleteObject(p);
  };
  switch (type) {
    case DFC_BUTTON: {
      UINT kind = state & 0x1F;
      if (kind == DFCS_BUTTONPUSH) {
        UINT edge = (state & (DFCS_PUSHED | DFCS_CHECKED)) ? EDGE_SUNKEN : EDGE_RAISED;
        // A flat button replaces the two-ring edge with a single ring.
        if (state & DFCS_FLAT) edge = (state & DFCS_PUSHED) ? BDR_SUNKENOUTER : BDR_RAISEDINNER;
        DrawEdge(hdc, &r, edge, BF_RECT | BF_MIDDLE | BF_ADJUST | (state & DFCS_FLAT ? BF_FLAT : 0));
        if (state & DFCS_ADJUSTRECT) *rc = r;
        return TRUE;
      }
      int s = std::min(w, h);
      // The mark is a square as large as the shorter side, placed at the left and centred
      // vertically: in a 13 by 21 rectangle it starts 4 below the top.
      RECT box{r.left, r.top + (h - s) / 2, r.left + s, r.top + (h - s) / 2 + s};
      if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE)) {
        HBRUSH b = CreateSolidBrush(GetSysColor((state & (DFCS_PUSHED | DFCS_INACTIVE)) ? COLOR_3DFACE : COLOR_WINDOW));
        HPEN p = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
        HGDIOBJ ob = SelectObject(hdc, b), op = SelectObject(hdc, p);
        Ellipse(hdc, box.left, box.top, box.right, box.bottom);
        SelectObject(hdc, ob);
        SelectObject(hdc, op);
        DeleteObject(b);
        DeleteObject(p);
        if (state & DFCS_CHECKED) {
          // The dot is inset by a third of the square: 13 pixels give an inset of 4 and a box 5
          // wide.
          int m = s / 3;
          HBRUSH d = CreateSolidBrush(fg);
          HPEN dp = CreatePen(PS_SOLID, 1, fg);
          ob = SelectObject(hdc, d);
          op = SelectObject(hdc, dp);
          Ellipse(hdc, box.left + m, box.top + m, box.right - m, box.bottom - m);
          SelectObject(hdc, ob);
          SelectObject(hdc, op);
          DeleteObject(d);
          DeleteObject(dp);
        }
        return TRUE;
      }
      // check box (two-state or three-state)
      RECT in = box;
      // BF_ADJUST shrinks in to the area within the sunken edge; background and check mark are
      // laid out from that.
      DrawEdge(hdc, &in, EDGE_SUNKEN, BF_RECT | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0));
      bool gray = (state & (DFCS_PUSHED | DFCS_INACTIVE)) || ((kind & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED));
      // A system colour index plus one, cast to HBRUSH, is the Win32 way of naming a system colour
      // brush without creating one.
      FillRect(hdc, &in, reinterpret_cast<HBRUSH>(uintptr_t((gray ? COLOR_3DFACE : COLOR_WINDOW) + 1)));
      if (state & DFCS_CHECKED) {
        int cw = in.right - in.left, ch = in.bottom - in.top;
        int x0 = in.left + cw / 5, y0 = in.top + ch / 2;
        RECT drc = RECT{0, 0, 0, 0};
        (void)drc;
        COLORREF c = (kind & DFCS_BUTTON3STATE) ? GetSysColor(COLOR_3DSHADOW) : fg;
        // Three copies of the mark, one pixel apart vertically, make the stroke three pixels high.
        // For a 9 by 9 interior at the origin the middle copy runs (1, 4), (3, 6), (8, 1).
        for (int k = 0; k < 3; k++) {
          POINT a{x0, y0 + k - 1}, m{x0 + cw / 4, y0 + ch / 4 + k - 1}, e{in.right - cw / 6, in.top + ch / 5 + k - 1};
          HPEN p = CreatePen(PS_SOLID, 1, c);
          HGDIOBJ op = SelectObject(hdc, p);
          MoveToEx(hdc, a.x, a.y, nullptr);
          LineTo(hdc, m.x, m.y);
          LineTo(hdc, e.x, e.y);
          SelectObject(hdc, op);
          DeleteObject(p);
        }
      }
      return TRUE;
    }
    case DFC_SCROLL: {
      UINT kind = state & 0x1F;
      if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
        FillRect(hdc, &r, reinterpret_cast<HBRUSH>(uintptr_t(COLOR_3DFACE + 1)));
        // Diagonals across the bottom-right corner at distances 3, 7, 11 and so on, as far as the
        // shorter side allows.
        for (int k = 3; k < std::min(w, h); k += 4) {
          HPEN p = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
          HGDIOBJ op = SelectObject(hdc, p);
          MoveToEx(hdc, r.right - 1, r.bottom - 1 - k, nullptr);
          LineTo(hdc, r.right - 1 - k, r.bottom - 1);
          SelectObject(hdc, op);
          DeleteObject(p);
        }
        return TRUE;
      }
      RECT in = r;
      DrawEdge(hdc, &in, (state & DFCS_PUSHED) ? BDR_SUNKENOUTER : EDGE_RAISED,
               BF_RECT | BF_MIDDLE | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0));
      // A pushed button shifts its arrow one pixel right and down.
      int cx = (r.left + r.right) / 2 + ((state & DFCS_PUSHED) ? 1 : 0);
      int cy = (r.top + r.bottom) / 2 + ((state & DFCS_PUSHED) ? 1 : 0);
      // Half the base of the arrow, at least 2 so that it stays visible on tiny buttons. A
      // 16-pixel button gives 4: the up arrow has its base at cy + 2 from cx - 4 to cx + 4, and
      // its tip at cy - 3.
      int a = std::max(2, std::min(w, h) / 4);
      std::vector<POINT> tri;
      switch (kind) {
        case DFCS_SCROLLUP:
          tri = {{cx - a, cy + a / 2}, {cx + a, cy + a / 2}, {cx, cy - a / 2 - 1}};
          break;
        case DFCS_SCROLLDOWN:
        case DFCS_SCROLLCOMBOBOX:
          tri = {{cx - a, cy - a / 2}, {cx + a, cy - a / 2}, {cx, cy + a / 2 + 1}};
          break;
        case DFCS_SCROLLLEFT:
          tri = {{cx + a / 2, cy - a}, {cx + a / 2, cy + a}, {cx - a / 2 - 1, cy}};
          break;
        // Every remaining kind gets the right arrow.
        default:
          tri = {{cx - a / 2, cy - a}, {cx - a / 2, cy + a}, {cx + a / 2 + 1, cy}};
          break;
      }
      glyphFill(tri, fg);
      return TRUE;
    }
    case DFC_CAPTION: {
      RECT in = r;
      DrawEdge(hdc, &in, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
      int m = std::max(2, std::min(w, h) / 4);
      // The glyph box comes from the full button, not from the adjusted in. A 16 by 16 button at
      // the origin gives {4, 4, 12, 12}.
      RECT g{r.left + m, r.top + m, r.right - m, r.bottom - m};
      HPEN p = CreatePen(PS_SOLID, 1, fg);
      HGDIOBJ op = SelectObject(hdc, p);
      // With the null brush the rectangles below draw only their outline, so the button face shows
      // through.
      HGDIOBJ ob = SelectObject(hdc, GetStockObject(NULL_BRUSH));
      switch (state & 0x1F) {
        case DFCS_CAPTIONCLOSE:
          // Both diagonals are drawn twice, one pixel apart, for a stroke two pixels wide. The
          // second starts at right - 1 and aims at left - 1 because a GDI line leaves out its end
          // point.
          for (int k = 0; k < 2; k++) {
            MoveToEx(hdc, g.left + k, g.top, nullptr);
            LineTo(hdc, g.right + k, g.bottom);
            MoveToEx(hdc, g.right - 1 + k, g.top, nullptr);
            LineTo(hdc, g.left - 1 + k, g.bottom);
          }
          break;
        case DFCS_CAPTIONMIN:
          MoveToEx(hdc, g.left, g.bottom - 1, nullptr);
          LineTo(hdc, g.right, g.bottom - 1);
          MoveToEx(hdc, g.left, g.bottom - 2, nullptr);
          LineTo(hdc, g.right, g.bottom - 2);
          break;
        case DFCS_CAPTIONMAX:
          Rectangle(hdc, g.left, g.top, g.right, g.bottom);
          // A second line under the top edge thickens it into a title bar.
          MoveToEx(hdc, g.left, g.top + 1, nullptr);
          LineTo(hdc, g.right, g.top + 1);
          break;
        case DFCS_CAPTIONHELP: {
          // a question mark: the hook, the stem and the dot, two pixels wide
          int cx = (g.left + g.right) / 2, gh = g.bottom - g.top;
          POINT hook[] = {{g.left + 1, g.top + gh / 4},  {g.left + 1, g.top},  {g.right - 2, g.top},
                          {g.right - 2, g.top + gh / 3}, {cx, g.top + gh / 2}, {cx, g.bottom - gh / 4}};
          for (int k = 0; k < 2; k++) {
            MoveToEx(hdc, hook[0].x + k, hook[0].y, nullptr);
            for (size_t i = 1; i < sizeof hook / sizeof hook[0]; i++) LineTo(hdc, hook[i].x + k, hook[i].y);
          }
          RECT dot{cx, g.bottom - 2, cx + 2, g.bottom};
          HBRUSH b = CreateSolidBrush(fg);
          FillRect(hdc, &dot, b);
          DeleteObject(b);
          break;
        }
        case DFCS_CAPTIONRESTORE: {
          // The two windows are offset from each other by a third of the glyph width.
          int k = (g.right - g.left) / 3;
          Rectangle(hdc, g.left + k, g.top, g.right, g.bottom - k);
          Rectangle(hdc, g.left, g.top + k, g.right - k, g.bottom);
          break;
        }
        default:
          break;
      }
      // The stock brush is only deselected; the pen was created here and is deleted as well.
      SelectObject(hdc, op);
      SelectObject(hdc, ob);
      DeleteObject(p);
      return TRUE;
    }
    case DFC_MENU:
    case DFC_POPUPMENU: {
      int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
      int a = std::max(2, std::min(w, h) / 4);
      switch (state & 0x1F) {
        case DFCS_MENUARROW:
          glyphFill({{cx - a / 2, cy - a}, {cx - a / 2, cy + a}, {cx + a / 2, cy}}, fg);
          break;
        case DFCS_MENUARROWRIGHT:
          glyphFill({{cx + a / 2, cy - a}, {cx + a / 2, cy + a}, {cx - a / 2, cy}}, fg);
          break;
        case DFCS_MENUBULLET: {
          HBRUSH b = CreateSolidBrush(fg);
          HGDIOBJ ob = SelectObject(hdc, b);
          HGDIOBJ op = SelectObject(hdc, GetStockObject(NULL_PEN));
          // Ellipse without a pen drops the last column and row, so 2 is added to centre the
          // bullet. With a = 4 the box runs from cx - 2 to cx + 4 and the pixels from cx - 2 to cx
          // + 2.
          Ellipse(hdc, cx - a / 2, cy - a / 2, cx + a / 2 + 2, cy + a / 2 + 2);
          SelectObject(hdc, ob);
          SelectObject(hdc, op);
          DeleteObject(b);
          break;
        }
        // Any other menu kind draws the check mark, again as three copies one pixel apart.
        default: {
          HPEN p = CreatePen(PS_SOLID, 1, fg);
          HGDIOBJ op = SelectObject(hdc, p);
          for (int k = 0; k < 3; k++) {
            MoveToEx(hdc, cx - a, cy + k - 1, nullptr);
            LineTo(hdc, cx - a / 3, cy + a * 2 / 3 + k - 1);
            LineTo(hdc, cx + a + 1, cy - a + k - 1);
          }
          SelectObject(hdc, op);
          DeleteObject(p);
        }
      }
      return TRUE;
    }
  }
  return FALSE;
}

// ---- pixels -----------------------------------------------------------------------
COLORREF GetPixel(HDC hdc, int x, int y) {
  DC* dc = toDC(hdc);
  if (!dc || !dc->bmp()) return CLR_INVALID;
  int X = devX(dc, x), Y = devY(dc, y);
  bool in = false;
  // Tested before the pixel array is indexed; a point outside every clip rectangle returns
  // CLR_INVALID. The clip is compared in bitmap coordinates.
  for (auto& r : effectiveClip(dc))
    if (X >= r.left && X < r.right && Y >= r.top && Y < r.bottom) in = true;
  if (!in) return CLR_INVALID;
  Bitmap* b = dc->bmp();
  b->pull();
  // cairo may hold back drawing, so its surface is flushed before the pixels are read directly.
  if (b->surf) cairo_surface_flush(b->surf);
  // Rows are b->w entries apart, and the mask removes the top byte before the colour is converted.
  return toColor(b->data[size_t(Y) * b->w + X] & 0xFFFFFF);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF c) {
  GDI_RECORD(hdc, "SetPixel", x, y);
  GDI_RECORD_DO(color(c));
  DC* dc = toDC(hdc);
  if (!dc || !dc->bmp()) return COLORREF(-1);
  Bracket br(dc);
  int X = devX(dc, x), Y = devY(dc, y);
  RECT r{X, Y, X + 1, Y + 1};
  // PtVisible takes the logical point, not the mapped one. A hidden pixel is reported as -1 and
  // not written.
  if (!PtVisible(hdc, x, y)) return COLORREF(-1);
  fillRects(dc, solidPaint(c), R2_COPYPEN, &r, 1);
  Bitmap* b = dc->bmp();
  // The bracket runs monoFix only at the end of the function, too late for the return value, so on
  // a one-bit bitmap it runs here before the pixel is read back.
  if (b->bpp == 1) monoFix(b);
  return toColor(b->data[size_t(Y) * b->w + X] & 0xFFFFFF);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF c) {
  GDI_RECORD(hdc, "SetPixelV", x, y);
  GDI_RECORD_DO(color(c));
  // Draws through SetPixel and reduces its colour result to success or failure.
  return SetPixel(hdc, x, y, c) != COLORREF(-1);
}

// ---- rectangle helpers -----------------------------------------------------------------
BOOL SetRect(LPRECT rc, int l, int t, int r, int b) {
  if (!rc) return FALSE;
  *rc = RECT{l, t, r, b};
  return TRUE;
}
BOOL SetRectEmpty(LPRECT rc) { return SetRect(rc, 0, 0, 0, 0); }
BOOL CopyRect(LPRECT d, const RECT* s) {
  if (!d || !s) return FALSE;
  *d = *s;
  return TRUE;
}
// Positive amounts grow the rectangle on both sides, negative ones shrink it. There is no lower
// limit, so shrinking too far leaves left > right, which IsRectEmpty reports as empty.
BOOL InflateRect(LPRECT rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left -= dx;
  rc->right += dx;
  rc->top -= dy;
  rc->bottom += dy;
  return TRUE;
}
BOOL OffsetRect(LPRECT rc, int dx, int dy) {
  if (!rc) return FALSE;
  rc->left += dx;
  rc->right += dx;
  rc->top += dy;
  rc->bottom += dy;
  return TRUE;
}
// A null pointer and an inverted rectangle both count as empty.
BOOL IsRectEmpty(const RECT* rc) { return !rc || rc->right <= rc->left || rc->bottom <= rc->top; }
BOOL IntersectRect(LPRECT d, const RECT* a, const RECT* b) {
  if (!d || !a || !b) return FALSE;
  // Computed into a local first, so d may point to a or b.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(a) || IsRectEmpty(b) || r.left >= r.right || r.top >= r.bottom) {
    *d = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *d = r;
  return TRUE;
}
BOOL UnionRect(LPRECT d, const RECT* a, const RECT* b) {
  if (!d || !a || !b) return FALSE;
  // An empty input is left out of the union; otherwise {0, 0, 0, 0} would stretch the result to
  // the origin.
  bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    *d = RECT{0, 0, 0, 0};
    return FALSE;
  }
  if (ea) {
    *d = *b;
    return TRUE;
  }
  if (eb) {
    *d = *a;
    return TRUE;
  }
  *d = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
            std::max(a->bottom, b->bottom)};
  return TRUE;
}
BOOL SubtractRect(LPRECT d, const RECT* a, const RECT* b) {
  if (!d || !a || !b) return FALSE;
  // r starts as a and keeps that value if b misses it or cuts it in a way that leaves no single
  // rectangle.
  RECT r = *a, i;
  if (IsRectEmpty(a)) {
    *d = RECT{0, 0, 0, 0};
    return FALSE;
  }
  if (IntersectRect(&i, a, b)) {
    // Only when b covers a full side-to-side strip can the result stay a rectangle.
    if (i.left == a->left && i.right == a->right) {
      // From {0, 0, 10, 10}, taking {0, 0, 10, 4} leaves {0, 4, 10, 10}. A strip through the
      // middle, such as {0, 3, 10, 6}, touches neither end and changes nothing. If b covers a
      // entirely, top reaches bottom and the check below returns the empty result.
      if (i.top == a->top) r.top = i.bottom;
      else if (i.bottom == a->bottom) r.bottom = i.top;
    } else if (i.top == a->top && i.bottom == a->bottom) {
      if (i.left == a->left) r.left = i.right;
      else if (i.right == a->right) r.right = i.left;
    }
  }
  if (r.left >= r.right || r.top >= r.bottom) {
    *d = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *d = r;
  return TRUE;
}
// Left and top edges are inside, right and bottom are outside, so adjoining rectangles never share
// a point.
BOOL PtInRect(const RECT* rc, POINT pt) {
  return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}
// Compares coordinates, not areas: two empty rectangles at different positions are unequal, and a
// null pointer equals nothing.
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
