// Regions as y-x banded lists of rectangles, their set operations, and the
// region fills.
#include <algorithm>
#include <cmath>

#include "gdi_internal.h"

namespace gdi {

// Recomputes box as the bounds of r, or {0, 0, 0, 0} when r is empty. The box is a stored copy
// that GetRgnBox reads as it stands, so code that changes r has to call this afterwards, as
// setRect, regionFromRows, CombineRgn, OffsetRgn and FrameRgn do.
void Region::finish() {
  if (r.empty()) {
    box = RECT{0, 0, 0, 0};
    return;
  }
  box = r[0];
  for (auto& x : r) {
    box.left = std::min(box.left, x.left);
    box.top = std::min(box.top, x.top);
    box.right = std::max(box.right, x.right);
    box.bottom = std::max(box.bottom, x.bottom);
  }
}

// Takes the corners in either order. A zero width or height leaves r empty instead of storing a
// degenerate rectangle, so a stored one has left < right and top < bottom.
void Region::setRect(int l, int t, int rr, int b) {
  if (l > rr) std::swap(l, rr);
  if (t > b) std::swap(t, b);
  r.clear();
  if (l < rr && t < b) r.push_back(RECT{l, t, rr, b});
  finish();
}

// The HRGN handles returned below are this pointer cast, and the entry points turn them back with
// as<Region>(handle, OBJ_REGION), so type and registration are set before the pointer leaves here.
Region* newRegion() {
  auto* g = new Region();
  g->type = OBJ_REGION;
  registerObject(g);
  return g;
}

namespace {
typedef std::vector<std::pair<int, int>> Spans;

// x-spans of the rectangles covering the band [y0, y1) (input is banded, so a
// rectangle either covers the band fully or not at all).
Spans spansAt(const std::vector<RECT>& v, int y0, int y1) {
  Spans s;
  for (auto& r : v)
    if (r.top <= y0 && r.bottom >= y1) s.push_back({r.left, r.right});
  // With spans ordered by left edge, one pass can merge them: a span that starts at or before the
  // end of the previous one extends it. {0, 4} and {4, 9} become {0, 9}.
  std::sort(s.begin(), s.end());
  Spans m;
  for (auto& p : s) {
    if (!m.empty() && p.first <= m.back().second) m.back().second = std::max(m.back().second, p.second);
    else m.push_back(p);
  }
  return m;
}

// Cuts the x axis at every span end of a and b. Between two neighbouring cuts membership in a and
// in b cannot change, so testing the left cut decides the whole piece. For {0, 10} XOR {5, 15} the
// cuts are 0, 5, 10, 15 and the result is {0, 5}, {10, 15}.
Spans combineSpans(const Spans& a, const Spans& b, int mode) {
  std::vector<int> xs;
  for (auto& p : a) {
    xs.push_back(p.first);
    xs.push_back(p.second);
  }
  for (auto& p : b) {
    xs.push_back(p.first);
    xs.push_back(p.second);
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  auto in = [](const Spans& s, int x) {
    for (auto& p : s)
      if (x >= p.first && x < p.second) return true;
    return false;
  };
  Spans out;
  for (size_t i = 0; i + 1 < xs.size(); i++) {
    bool ia = in(a, xs[i]), ib = in(b, xs[i]), r = false;
    switch (mode) {
      case RGN_AND:
        r = ia && ib;
        break;
      case RGN_OR:
        r = ia || ib;
        break;
      case RGN_XOR:
        r = ia != ib;
        break;
      case RGN_DIFF:
        r = ia && !ib;
        break;
      // A mode outside the four set operations keeps the spans of a.
      default:
        r = ia;
        break;
    }
    if (!r) continue;
    // Joins a piece that touches the previous one, so {0, 10} OR {5, 15} gives one span {0, 15}
    // and not three. emitBand compares span lists for equality and depends on this minimal form.
    if (!out.empty() && out.back().second == xs[i]) out.back().second = xs[i + 1];
    else out.push_back({xs[i], xs[i + 1]});
  }
  return out;
}

// Appends one band, or stretches the previous band when it ends at y0 and has the same spans: {2,
// 5} on rows 0 and 1 becomes the single rectangle {2, 0, 5, 2}. The caller keeps lastBandStart,
// lastSpans and lastBottom between calls and must pass bands from top to bottom.
void emitBand(std::vector<RECT>& out, size_t& lastBandStart, const Spans& s, int y0, int y1, Spans& lastSpans,
              int& lastBottom) {
  if (s.empty()) {
    // A gap ends the run, so the next non-empty band starts new rectangles even if its spans match
    // those above the gap.
    lastSpans.clear();
    return;
  }
  if (!lastSpans.empty() && lastBottom == y0 && lastSpans == s) {
    // The previous band occupies out from lastBandStart to the end, so only those rectangles grow.
    for (size_t i = lastBandStart; i < out.size(); i++) out[i].bottom = y1;
    lastBottom = y1;
    return;
  }
  lastBandStart = out.size();
  for (auto& p : s) out.push_back(RECT{p.first, y0, p.second, y1});
  lastSpans = s;
  lastBottom = y1;
}
}  // namespace

void combine(std::vector<RECT>& out, const std::vector<RECT>& a, const std::vector<RECT>& b, int mode) {
  // Clearing first means out must not be the same vector as a or b; callers pass a separate one
  // and swap it in.
  out.clear();
  // Fast paths for the common single-rectangle clip.
  if (mode == RGN_AND && a.size() == 1 && b.size() == 1) {
    RECT r{std::max(a[0].left, b[0].left), std::max(a[0].top, b[0].top), std::min(a[0].right, b[0].right),
           std::min(a[0].bottom, b[0].bottom)};
    // Rectangles that only share an edge give no overlap and leave out empty.
    if (r.left < r.right && r.top < r.bottom) out.push_back(r);
    return;
  }
  std::vector<int> ys;
  for (auto& r : a) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  for (auto& r : b) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  // Cutting at every top and bottom edge ensures that no rectangle covers just part of a band,
  // which spansAt needs. Uniting {0, 0, 10, 10} with {5, 5, 15, 15} cuts at 0, 5, 10, 15 and
  // yields {0, 0, 10, 5}, {0, 5, 15, 10} and {5, 10, 15, 15}.
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  size_t bandStart = 0;
  Spans last;
  int lastBottom = 0;
  for (size_t i = 0; i + 1 < ys.size(); i++) {
    Spans s = combineSpans(spansAt(a, ys[i], ys[i + 1]), spansAt(b, ys[i], ys[i + 1]), mode);
    emitBand(out, bandStart, s, ys[i], ys[i + 1], last, lastBottom);
  }
}

void normalizeRects(std::vector<RECT>& v) {
  // Split arbitrary (possibly overlapping) rectangles into bands and unite.
  std::vector<RECT> in;
  // Empty and inverted rectangles are dropped before their edges can add cuts or spans.
  for (auto& r : v)
    if (r.left < r.right && r.top < r.bottom) in.push_back(r);
  std::vector<int> ys;
  for (auto& r : in) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<RECT> out;
  size_t bandStart = 0;
  Spans last;
  int lastBottom = 0;
  for (size_t i = 0; i + 1 < ys.size(); i++) {
    Spans s;
    for (auto& r : in)
      if (r.top <= ys[i] && r.bottom >= ys[i + 1]) s.push_back({r.left, r.right});
    std::sort(s.begin(), s.end());
    Spans m;
    for (auto& p : s) {
      if (!m.empty() && p.first <= m.back().second) m.back().second = std::max(m.back().second, p.second);
      else m.push_back(p);
    }
    emitBand(out, bandStart, m, ys[i], ys[i + 1], last, lastBottom);
  }
  v.swap(out);
}

// Builds the region from one span list per pixel row, rows[0] being row top. Spans may be
// unsorted, overlapping or empty; they are cleaned up here, and emitBand folds equal neighbouring
// rows into taller rectangles.
void regionFromRows(Region* rg, int top, const std::vector<Spans>& rows) {
  rg->r.clear();
  size_t bandStart = 0;
  Spans last;
  int lastBottom = 0;
  for (size_t i = 0; i < rows.size(); i++) {
    Spans m = rows[i];
    std::sort(m.begin(), m.end());
    Spans u;
    for (auto& p : m) {
      if (p.first >= p.second) continue;
      if (!u.empty() && p.first <= u.back().second) u.back().second = std::max(u.back().second, p.second);
      else u.push_back(p);
    }
    emitBand(rg->r, bandStart, u, top + int(i), top + int(i) + 1, last, lastBottom);
  }
  rg->finish();
}

}  // namespace gdi

using namespace gdi;

HRGN CreateRectRgn(int l, int t, int r, int b) {
  Region* g = newRegion();
  g->setRect(l, t, r, b);
  return reinterpret_cast<HRGN>(g);
}

HRGN CreateRectRgnIndirect(const RECT* rc) {
  if (!rc) return nullptr;
  return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}

// Pixel (x, y) belongs to the shape when its centre lies inside.
static HRGN ellipticRows(int l, int t, int r, int b, int ew, int eh) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  Region* g = newRegion();
  // A box without area still yields a valid handle, to an empty region.
  if (r - l <= 0 || b - t <= 0) return reinterpret_cast<HRGN>(g);
  // Corner radii are capped at half the box, so opposite corners meet but never cross.
  // CreateEllipticRgn passes the full width and height, which leaves no straight part.
  double rx = std::min(ew, r - l) / 2.0, ry = std::min(eh, b - t) / 2.0;
  std::vector<std::vector<std::pair<int, int>>> rows(size_t(b - t));
  for (int y = t; y < b; y++) {
    double py = y + 0.5;
    double left = l, right = r;
    if (rx > 0 && ry > 0) {
      double cyTop = t + ry, cyBot = b - ry;
      double dy = 0;
      // Rows between the two corner centres keep dy at 0 and get the full width; above and below,
      // dy is the distance from the nearer centre as a fraction of ry.
      if (py < cyTop) dy = (cyTop - py) / ry;
      else if (py > cyBot) dy = (py - cyBot) / ry;
      if (dy > 1) continue;
      double dx = rx * std::sqrt(std::max(0.0, 1 - dy * dy));
      left = l + rx - dx;
      right = r - rx + dx;
    }
    // Pixel x is taken when left <= x + 0.5 < right. For the box 0..4 in both axes, row 0 has dy
    // 0.75, left about 0.68 and right about 3.32, which gives pixels 1 and 2; row 1 gets all four.
    int x0 = int(std::ceil(left - 0.5)), x1 = int(std::ceil(right - 0.5));
    if (x0 < x1) rows[size_t(y - t)].push_back({x0, x1});
  }
  regionFromRows(g, t, rows);
  return reinterpret_cast<HRGN>(g);
}

HRGN CreateEllipticRgn(int l, int t, int r, int b) {
  return ellipticRows(l, t, r, b, std::abs(r - l), std::abs(b - t));
}
HRGN CreateEllipticRgnIndirect(const RECT* rc) {
  if (!rc) return nullptr;
  return CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom);
}
HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
  return ellipticRows(l, t, r, b, std::abs(w), std::abs(h));
}

HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int c, int mode) {
  if (!pts || !counts || c <= 0 || (mode != ALTERNATE && mode != WINDING)) return nullptr;
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  int minY = INT32_MAX, maxY = INT32_MIN;
  size_t at = 0;
  for (int i = 0; i < c; i++) {
    // Refused before newRegion is called, so this exit leaves no registered region behind.
    if (counts[i] < 0) return nullptr;
    int n = counts[i];
    for (int k = 0; k < n; k++) {
      const POINT& a = pts[at + size_t(k)];
      // The modulo closes each polygon from its last point back to its first.
      const POINT& b = pts[at + size_t((k + 1) % n)];
      minY = std::min<int>(minY, a.y);
      maxY = std::max<int>(maxY, a.y);
      // A horizontal edge never crosses a scan line at a half coordinate. Its y has already been
      // counted in minY and maxY.
      if (a.y == b.y) continue;
      edges.push_back(Edge{double(a.x), double(a.y), double(b.x), double(b.y), a.y < b.y ? 1 : -1});
    }
    at += size_t(n);
  }
  Region* g = newRegion();
  if (edges.empty() || maxY <= minY) return reinterpret_cast<HRGN>(g);
  std::vector<std::vector<std::pair<int, int>>> rows(size_t(maxY - minY));
  for (int y = minY; y < maxY; y++) {
    // Sampling at the row centre keeps integer vertices off the scan line, so a vertex shared by
    // two edges is not counted twice.
    double py = y + 0.5;
    std::vector<std::pair<double, int>> xs;
    for (auto& e : edges) {
      double ya = std::min(e.y0, e.y1), yb = std::max(e.y0, e.y1);
      if (py < ya || py >= yb) continue;
      double x = e.x0 + (py - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
      xs.push_back({x, e.dir});
    }
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (size_t k = 0; k + 1 < xs.size(); k++) {
      wind += xs[k].second;
      // WINDING fills while the running sum of edge directions is non-zero; ALTERNATE fills from
      // each even-numbered crossing to the next one.
      bool inside = mode == WINDING ? wind != 0 : (k % 2) == 0;
      if (!inside) continue;
      int x0 = int(std::ceil(xs[k].first - 0.5)), x1 = int(std::ceil(xs[k + 1].first - 0.5));
      if (x0 < x1) rows[size_t(y - minY)].push_back({x0, x1});
    }
  }
  regionFromRows(g, minY, rows);
  return reinterpret_cast<HRGN>(g);
}

HRGN CreatePolygonRgn(const POINT* pts, int c, int mode) {
  if (c < 0) return nullptr;
  return CreatePolyPolygonRgn(pts, &c, 1, mode);
}

int CombineRgn(HRGN dst, HRGN s1, HRGN s2, int mode) {
  Region* d = as<Region>(dst, OBJ_REGION);
  Region* a = as<Region>(s1, OBJ_REGION);
  Region* b = as<Region>(s2, OBJ_REGION);
  if (!d || !a || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    // A copy uses only s1, so s2 may be null or invalid in this mode.
    d->r = a->r;
  } else {
    if (!b) return ERROR;
    // The result is built apart because dst may be the same region as s1 or s2.
    std::vector<RECT> out;
    combine(out, a->r, b->r, mode);
    d->r.swap(out);
  }
  d->finish();
  return d->kind();
}

BOOL SetRectRgn(HRGN rgn, int l, int t, int r, int b) {
  Region* g = as<Region>(rgn, OBJ_REGION);
  if (!g) return FALSE;
  g->setRect(l, t, r, b);
  return TRUE;
}

int OffsetRgn(HRGN rgn, int x, int y) {
  Region* g = as<Region>(rgn, OBJ_REGION);
  if (!g) return ERROR;
  // Moving all rectangles by the same amount keeps their order and banding, so only the box has to
  // be recomputed.
  for (auto& r : g->r) {
    r.left += x;
    r.right += x;
    r.top += y;
    r.bottom += y;
  }
  g->finish();
  return g->kind();
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  Region* g = as<Region>(rgn, OBJ_REGION);
  if (!g) return FALSE;
  for (auto& r : g->r)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return TRUE;
  return FALSE;
}

BOOL RectInRegion(HRGN rgn, const RECT* rc) {
  Region* g = as<Region>(rgn, OBJ_REGION);
  if (!g || !rc) return FALSE;
  // The query corners may come in either order. The strict tests below mean that touching an edge
  // is not an overlap.
  RECT q{std::min(rc->left, rc->right), std::min(rc->top, rc->bottom), std::max(rc->left, rc->right),
         std::max(rc->top, rc->bottom)};
  for (auto& r : g->r)
    if (q.left < r.right && q.right > r.left && q.top < r.bottom && q.bottom > r.top) return TRUE;
  return FALSE;
}

int GetRgnBox(HRGN rgn, LPRECT rc) {
  Region* g = as<Region>(rgn, OBJ_REGION);
  if (!g || !rc) return ERROR;
  *rc = g->box;
  return g->kind();
}

BOOL EqualRgn(HRGN a, HRGN b) {
  Region* x = as<Region>(a, OBJ_REGION);
  Region* y = as<Region>(b, OBJ_REGION);
  if (!x || !y) return ERROR;
  if (x->r.size() != y->r.size()) return FALSE;
  // Comparing the lists item by item works because the set operations store equal areas in the
  // same banded, merged form.
  for (size_t i = 0; i < x->r.size(); i++)
    if (!EqualRect(&x->r[i], &y->r[i])) return FALSE;
  return TRUE;
}

namespace {
// Region rectangles (logical units) -> bitmap coordinates.
std::vector<RECT> toBitmap(DC* dc, const std::vector<RECT>& v) {
  std::vector<RECT> out(v);
  for (auto& r : out) {
    r.left = devX(dc, r.left);
    r.right = devX(dc, r.right);
    r.top = devY(dc, r.top);
    r.bottom = devY(dc, r.bottom);
  }
  return out;
}

// Shared by the region fills. The bitmap is pulled before drawing, then pushed and passed to
// monoFix afterwards; a DC without a bitmap skips those steps but still reaches fillRects.
BOOL regionPaint(HDC hdc, HRGN rgn, const Paint* paint, int rop) {
  DC* dc = toDC(hdc);
  Region* g = as<Region>(rgn, OBJ_REGION);
  if (!dc || !g || !paint) return FALSE;
  Bitmap* b = dc->bmp();
  if (b) b->pull();
  auto rs = toBitmap(dc, g->r);
  fillRects(dc, *paint, rop, rs.data(), rs.size());
  if (b) {
    b->push();
    monoFix(b);
  }
  return TRUE;
}
}  // namespace

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH hbr) {
  GDI_RECORD(hdc, "FillRgn");
  GDI_RECORD_DO(region(rgn));
  GDI_RECORD_DO(brush(hbr));
  DC* dc = toDC(hdc);
  Brush* br = brushArg(hbr);
  if (!dc || !br) return FALSE;
  Paint p = brushPaint(dc, br);
  // R2_COPYPEN makes the fill ignore the raster operation of the DC, whereas PaintRgn uses both
  // the brush and the rop2 selected there.
  return regionPaint(hdc, rgn, &p, R2_COPYPEN);
}

BOOL PaintRgn(HDC hdc, HRGN rgn) {
  GDI_RECORD(hdc, "PaintRgn");
  GDI_RECORD_DO(region(rgn));
  DC* dc = toDC(hdc);
  if (!dc) return FALSE;
  Paint p = brushPaint(dc, dc->s.brush);
  return regionPaint(hdc, rgn, &p, dc->s.rop2);
}

BOOL InvertRgn(HDC hdc, HRGN rgn) {
  GDI_RECORD(hdc, "InvertRgn");
  GDI_RECORD_DO(region(rgn));
  // R2_NOT inverts the destination without looking at the source, so the colour given here has no
  // effect.
  Paint p = solidPaint(0);
  return regionPaint(hdc, rgn, &p, R2_NOT);
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH hbr, int w, int h) {
  GDI_RECORD(hdc, "FrameRgn");
  GDI_RECORD_DO(region(rgn));
  GDI_RECORD_DO(args({w, h}));
  GDI_RECORD_DO(brush(hbr));
  Region* g = as<Region>(rgn, OBJ_REGION);
  if (!g || w < 0 || h < 0) return FALSE;
  // The frame is the region minus the region shrunk by (w, h): a pixel stays
  // inside the shrunk region when all neighbours within (w, h) are inside.
  std::vector<RECT> inner = g->r;
  for (int k = 0; k < 4; k++) {
    // Each shifted copy starts from g->r and not from inner, so the four offsets do not add up.
    std::vector<RECT> moved = g->r, out;
    int dx = k == 0 ? w : k == 1 ? -w : 0, dy = k == 2 ? h : k == 3 ? -h : 0;
    for (auto& r : moved) {
      r.left += dx;
      r.right += dx;
      r.top += dy;
      r.bottom += dy;
    }
    // Intersecting with the copies moved right, left, down and up trims the opposite sides in
    // turn. {0, 0, 10, 10} with w = 2 and h = 1 leaves {2, 1, 8, 9}. With both sizes 0 nothing is
    // trimmed and the frame is empty.
    combine(out, inner, moved, RGN_AND);
    inner.swap(out);
  }
  std::vector<RECT> frame;
  combine(frame, g->r, inner, RGN_DIFF);
  HRGN tmp = CreateRectRgn(0, 0, 0, 0);
  as<Region>(tmp, OBJ_REGION)->r = frame;
  // r was assigned directly, so the box must be brought up to date before the region is used.
  as<Region>(tmp, OBJ_REGION)->finish();
  BOOL ok = FillRgn(hdc, tmp, hbr);
  DeleteObject(tmp);
  return ok;
}
