// Device contexts: creation, state, selection, coordinates and clipping.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "gdi_internal.h"

namespace gdi {

namespace {
// Counts the window layer's reports that windows moved; a following DC
// remembers the count it was placed at.
std::atomic<uint64_t> g_windowsMoved{1};
// Null until PlatformSetDCPlacer installs a callback. With no placer, placeIfMoved still stamps
// the DC with the current count and then does nothing more.
std::atomic<PLATFORMDCPLACER> g_placer{nullptr};
}  // namespace

// Compares the DC's stamp with the global count by equality, so several moves between two uses of
// the DC cost one placement. The count starts at 1, so a DC that follows from a stamp of 0 is
// placed on the first call.
void placeIfMoved(DC* dc, HDC h) {
  const uint64_t now = g_windowsMoved.load(std::memory_order_acquire);
  if (dc->placedAt == now) return;
  // Counted as placed first: the placer's own calls on the DC (and a move
  // reported meanwhile, which asks again at the next call) end here.
  dc->placedAt = now;
  if (PLATFORMDCPLACER placer = g_placer.load(std::memory_order_acquire)) placer(h);
}

// DeleteDC clears `cr` before it destroys the object, so the context is destroyed once on either
// path. The decrement keeps `recordingDCs` in step with the DCs that still hold a recording.
DC::~DC() {
  if (cr) cairo_destroy(cr);
  if (rec) recordingDCs--;
}

// A clip change keeps the cached cairo context: its clip is replaced the
// next time it is used, which costs far less than a new context (a list that
// clips every cell would otherwise make one per cell).
void markClipDirty(DC* dc) {
  // Two flags because two caches depend on the clip: `clipDirty` makes effectiveClip rebuild the
  // rectangles, `crClipStale` makes beginCairo replace the clip inside the context. Without a
  // context the second is not needed, since a new one takes the current clip when it is made.
  dc->clipDirty = true;
  if (dc->cr) dc->crClipStale = true;
}

static void offsetRects(std::vector<RECT>& v, int dx, int dy) {
  for (auto& r : v) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

// Intersects the bitmap's bounds with the visible region and then with the application clip,
// giving rectangles in bitmap pixels. The result is cached in `dc->eff` until the clip is marked
// dirty or the bitmap changes. The returned reference points into the DC, so a later rebuild
// changes what the caller sees.
const std::vector<RECT>& effectiveClip(DC* dc) {
  Bitmap* b = dc->bmp();
  if (!dc->clipDirty && dc->crFor == b) return dc->eff;
  std::vector<RECT> cur{RECT{0, 0, b ? b->w : 0, b ? b->h : 0}};
  if (dc->hasVis) {
    std::vector<RECT> v = dc->vis, out;
    // The visible region is kept relative to the DC origin, while the result counts from the
    // bitmap's corner. With an origin of (100, 50), the rectangle 0,0,20,10 becomes 100,50,120,60.
    // The shift is made on a copy so that `vis` stays relative and can be reused after the origin
    // moves.
    offsetRects(v, dc->orgX, dc->orgY);
    combine(out, cur, v, RGN_AND);
    cur.swap(out);
  }
  if (dc->s.clip) {
    std::vector<RECT> v = *dc->s.clip, out;
    offsetRects(v, dc->orgX, dc->orgY);
    combine(out, cur, v, RGN_AND);
    cur.swap(out);
  }
  dc->eff.swap(cur);
  // The bounding box lets fillRects reject a rectangle with one test and limits the mask in
  // fillShapeImpl. It is all zeros when nothing is visible.
  RECT box{0, 0, 0, 0};
  if (!dc->eff.empty()) {
    box = dc->eff[0];
    for (auto& r : dc->eff) {
      box.left = std::min(box.left, r.left);
      box.top = std::min(box.top, r.top);
      box.right = std::max(box.right, r.right);
      box.bottom = std::max(box.bottom, r.bottom);
    }
  }
  dc->effBox = box;
  dc->clipDirty = false;
  // A cairo context is tied to the surface it was created on, so it can't follow the DC to another
  // bitmap. It is dropped here and beginCairo makes a new one when it is next needed.
  if (dc->cr && dc->crFor != b) {
    cairo_destroy(dc->cr);
    dc->cr = nullptr;
  }
  dc->crFor = b;
  return dc->eff;
}

// Puts all rectangles into one path and clips once, which gives their union; a clip call for each
// rectangle would intersect them instead. The path is emptied first because cairo_clip works on
// whatever path is current.
static void applyClip(cairo_t* cr, const std::vector<RECT>& eff) {
  cairo_new_path(cr);
  for (auto& r : eff) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_clip(cr);
}

// Hands out the DC's cached context, clipped and with an empty path, or null when there is no
// bitmap or nothing is visible. Each non-null result needs one endCairo, which undoes the save
// made here; after null the caller must draw nothing.
cairo_t* beginCairo(DC* dc) {
  Bitmap* b = dc->bmp();
  if (!b) return nullptr;
  // Has to run before `dc->cr` is tested, because it may destroy a context that belongs to a
  // different bitmap.
  const auto& eff = effectiveClip(dc);
  if (eff.empty()) return nullptr;
  if (!dc->cr) {
    dc->cr = cairo_create(b->surface());
    // Without antialiasing a pixel is either painted or left alone, so edges don't blend with the
    // background. Set before the save below, it lasts as long as the context does.
    cairo_set_antialias(dc->cr, CAIRO_ANTIALIAS_NONE);
    applyClip(dc->cr, eff);
    dc->crFor = b;
  } else if (dc->crClipStale) {
    // Clipping in cairo can only narrow the present clip, so the old one must be removed before a
    // new clip that may be larger is applied.
    cairo_reset_clip(dc->cr);
    applyClip(dc->cr, eff);
  }
  dc->crClipStale = false;
  // Saved after the clip is in place: the restore in endCairo then drops the caller's source,
  // operator and line settings but leaves the clip for the next use.
  cairo_save(dc->cr);
  cairo_new_path(dc->cr);
  return dc->cr;
}

// Ends what beginCairo started. The flush finishes pending drawing so that code which reads or
// writes the bitmap's pixels directly, such as fillRects, finds the result there.
void endCairo(DC* dc, cairo_t* cr) {
  cairo_restore(cr);
  cairo_surface_flush(dc->bmp()->surface());
}

Paint solidPaint(COLORREF c) {
  Paint p;
  p.kind = Paint::Solid;
  p.pix = toPix(resolveColor(c));
  return p;
}

// A missing or PS_NULL pen gives a default-constructed Paint. For the DC pen the colour is read
// from the DC state at each call, so SetDCPenColor takes effect without selecting the pen again.
Paint penPaint(DC* dc) {
  Pen* pen = dc->s.pen;
  Paint p;
  if (!pen || pen->style == PS_NULL) return p;
  return solidPaint(pen->dcPen ? dc->s.dcPen : pen->color);
}

// Plain colours are reduced to a solid paint here, which opens the fast paths in fillRects and
// fillShapeImpl. Hatch and pattern brushes are carried as a pointer, so the brush must stay alive
// while the Paint is in use.
Paint brushPaint(DC* dc, const Brush* br) {
  Paint p;
  if (!br || br->style == BS_NULL) return p;
  if (br->dcBrush) return solidPaint(dc->s.dcBrush);
  if (br->style == BS_SOLID) return solidPaint(br->color);
  p.kind = Paint::BrushPaint;
  p.brush = br;
  return p;
}

// Tells whether a cell of the 8 by 8 hatch tile belongs to a line; x and y must already be reduced
// to 0..7. For HS_BDIAGONAL the cells with x + y == 7 are set, from (0, 7) up to (7, 0). An
// unknown hatch value gives background everywhere.
static bool hatchBit(int hatch, int x, int y) {
  switch (hatch) {
    case HS_HORIZONTAL:
      return y == 7;
    case HS_VERTICAL:
      return x == 7;
    case HS_FDIAGONAL:
      return x == y;
    case HS_BDIAGONAL:
      return x + y == 7;
    case HS_CROSS:
      return x == 7 || y == 7;
    case HS_DIAGCROSS:
      return x == y || x + y == 7;
  }
  return false;
}

// Colour of a brush at bitmap pixel (x, y); false where a hatch brush leaves
// the background untouched (transparent background mode).
bool brushPixelAt(DC* dc, const Paint& p, int x, int y, uint32_t* out) {
  if (p.kind == Paint::Solid) {
    *out = p.pix;
    return true;
  }
  const Brush* b = p.brush;
  // The pattern is anchored to the DC origin plus the brush origin, so it moves along with the DC
  // instead of staying fixed to the bitmap.
  int ox = dc->orgX + dc->s.brushOrg.x, oy = dc->orgY + dc->s.brushOrg.y;
  if (b->style == BS_HATCHED) {
    // The remainder in C++ keeps the sign of the dividend, so pixels left of or above the anchor
    // need the extra step: a distance of -3 gives -3, then 5 after adding 8, and stays 5. The
    // pattern branch below wraps the same way with its own size.
    int px = ((x - ox) % 8 + 8) % 8, py = ((y - oy) % 8 + 8) % 8;
    if (hatchBit(b->hatch, px, py)) {
      *out = toPix(b->color);
      return true;
    }
    if (dc->s.bkMode == TRANSPARENT) return false;
    *out = toPix(dc->s.bk);
    return true;
  }
  // A pattern without a size paints nothing, and the test also keeps the remainders below from
  // dividing by zero.
  if (b->patW <= 0 || b->patH <= 0) return false;
  int px = ((x - ox) % b->patW + b->patW) % b->patW;
  int py = ((y - oy) % b->patH + b->patH) % b->patH;
  uint32_t v = b->pattern[size_t(py) * b->patW + px];
  // A monochrome pattern has no colours of its own: non-zero cells take the DC's background colour
  // and zero cells its text colour, both as they are at the time of drawing.
  if (b->patMono) v = v ? toPix(dc->s.bk) : toPix(dc->s.text);
  *out = v;
  return true;
}

// Fills rectangles given in bitmap pixels, with right and bottom exclusive, by writing the pixel
// memory directly instead of going through cairo. Empty or inverted rectangles are skipped. Where
// rectangles overlap, the operation is applied once for each, which shows with operations such as
// XOR.
void fillRects(DC* dc, const Paint& paint, int rop2, const RECT* rs, size_t n) {
  if (paint.kind == Paint::None || rop2 == R2_NOP || n == 0) return;
  Bitmap* b = dc->bmp();
  if (!b) return;
  const auto& eff = effectiveClip(dc);
  if (eff.empty()) return;
  // Cairo may still hold drawing for this surface. It has to reach the memory first, or raster
  // operations would combine with old pixels; the mark_dirty at the end tells cairo that the
  // memory changed behind its back.
  if (b->surf) cairo_surface_flush(b->surf);
  const RECT& eb = dc->effBox;
  for (size_t i = 0; i < n; i++) {
    RECT r = rs[i];
    if (r.left >= r.right || r.top >= r.bottom) continue;
    if (r.right <= eb.left || r.left >= eb.right || r.bottom <= eb.top || r.top >= eb.bottom) continue;
    // The part inside each clip rectangle is painted separately. This relies on the clip's
    // rectangles not overlapping, since a pixel lying in two of them would be combined twice.
    for (const RECT& c : eff) {
      int l = std::max(r.left, c.left), t = std::max(r.top, c.top);
      int rr = std::min(r.right, c.right), bb = std::min(r.bottom, c.bottom);
      if (l >= rr || t >= bb) continue;
      for (int y = t; y < bb; y++) {
        uint32_t* row = b->data + size_t(y) * b->w;
        // A plain copy of one colour needs neither the brush lookup nor the old pixel, so the
        // whole span is written at once.
        if (paint.kind == Paint::Solid && rop2 == R2_COPYPEN) {
          std::fill(row + l, row + rr, paint.pix);
          continue;
        }
        for (int x = l; x < rr; x++) {
          uint32_t p;
          if (!brushPixelAt(dc, paint, x, y, &p)) continue;
          row[x] = rop2 == R2_COPYPEN ? p : rop2Apply(rop2, p, row[x]);
        }
      }
    }
  }
  if (b->surf) cairo_surface_mark_dirty(b->surf);
}

// Renders one tile of the brush with the DC's current colours. The caller owns the surface and
// must destroy it. Painted cells get full alpha and hatch gaps in transparent mode get zero, so
// that drawing with the OVER operator leaves the destination visible in the gaps.
static cairo_surface_t* brushSurface(DC* dc, const Brush* br) {
  // ARGB pattern surface; transparent where a hatch leaves the background.
  int w = br->style == BS_HATCHED ? 8 : br->patW, h = br->style == BS_HATCHED ? 8 : br->patH;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_flush(s);
  auto* d = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  // Cairo gives the row length in bytes and may pad rows, so rows are stepped by this value in
  // 4-byte pixels and not by the tile's width.
  int stride = cairo_image_surface_get_stride(s) / 4;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint32_t v;
      bool on;
      if (br->style == BS_HATCHED) {
        on = hatchBit(br->hatch, x, y);
        if (on) v = toPix(br->color) | 0xFF000000u;
        else if (dc->s.bkMode == OPAQUE) v = toPix(dc->s.bk) | 0xFF000000u;
        else v = 0;
      } else {
        v = br->pattern[size_t(y) * br->patW + x];
        if (br->patMono) v = v ? toPix(dc->s.bk) : toPix(dc->s.text);
        v |= 0xFF000000u;
      }
      d[size_t(y) * stride + x] = v;
    }
  cairo_surface_mark_dirty(s);
  return s;
}

// Applies the width and the selected pen's end cap and join. Round is the default for both and
// stays in force without a pen or for a style not tested here.
static void setupStroke(cairo_t* cr, DC* dc, double width) {
  cairo_set_line_width(cr, width);
  Pen* pen = dc->s.pen;
  cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND;
  cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND;
  if (pen) {
    if (pen->endcap == PS_ENDCAP_SQUARE) cap = CAIRO_LINE_CAP_SQUARE;
    if (pen->endcap == PS_ENDCAP_FLAT) cap = CAIRO_LINE_CAP_BUTT;
    if (pen->join == PS_JOIN_BEVEL) join = CAIRO_LINE_JOIN_BEVEL;
    if (pen->join == PS_JOIN_MITER) join = CAIRO_LINE_JOIN_MITER;
  }
  cairo_set_line_cap(cr, cap);
  cairo_set_line_join(cr, join);
}

// Traces the shape and strokes it with the pen's line (a stroke width above
// zero) or fills it, in the source already set, and hands the drawing back
// to the DC.
static void traceAndPaint(DC* dc, cairo_t* cr, cairo_fill_rule_t rule, void (*fn)(cairo_t*, void*), void* ctx,
                          double strokeWidth) {
  cairo_set_fill_rule(cr, rule);
  fn(cr, ctx);
  if (strokeWidth > 0) {
    setupStroke(cr, dc, strokeWidth);
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
  // The context is given back here, so callers must not call endCairo themselves or use `cr`
  // afterwards.
  endCairo(dc, cr);
}

// Paints a shape by one of three routes: cairo with a solid source, cairo with a repeating brush
// tile, or a mask combined pixel by pixel. The mask route calls `fn` twice, once to measure and
// once to draw, so `fn` must produce the same path each time from the same `ctx`. Coordinates are
// bitmap pixels.
void fillShapeImpl(DC* dc, const Paint& paint, int rop2, cairo_fill_rule_t rule, void (*fn)(cairo_t*, void*), void* ctx,
                   double strokeWidth) {
  if (paint.kind == Paint::None || rop2 == R2_NOP) return;
  Bitmap* b = dc->bmp();
  if (!b) return;
  // The results of these four operations don't depend on the destination, so the final colour can
  // be computed up front, with 0 standing in for the old pixel, and cairo can paint it directly.
  bool simple = rop2 == R2_COPYPEN || rop2 == R2_BLACK || rop2 == R2_WHITE || rop2 == R2_NOTCOPYPEN;
  if (simple && paint.kind == Paint::Solid) {
    cairo_t* cr = beginCairo(dc);
    if (!cr) return;
    uint32_t pix = rop2 == R2_COPYPEN ? paint.pix : rop2Apply(rop2, paint.pix, 0);
    // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xFF8000 becomes
    // 1.0, about 0.5 and 0.
    cairo_set_source_rgb(cr, ((pix >> 16) & 0xFF) / 255.0, ((pix >> 8) & 0xFF) / 255.0, (pix & 0xFF) / 255.0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    traceAndPaint(dc, cr, rule, fn, ctx, strokeWidth);
    return;
  }
  if (rop2 == R2_COPYPEN && paint.kind == Paint::BrushPaint) {
    cairo_t* cr = beginCairo(dc);
    if (!cr) return;
    cairo_surface_t* ps = brushSurface(dc, paint.brush);
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(ps);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
    cairo_matrix_t m;
    // A cairo pattern matrix maps from drawing space to pattern space, hence the negative offsets.
    // With a DC origin of 100 and a brush origin of 3, pixel 103 reads pattern column 0, the same
    // cell brushPixelAt would choose.
    cairo_matrix_init_translate(&m, -(dc->orgX + dc->s.brushOrg.x), -(dc->orgY + dc->s.brushOrg.y));
    cairo_pattern_set_matrix(pat, &m);
    cairo_set_source(cr, pat);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    traceAndPaint(dc, cr, rule, fn, ctx, strokeWidth);
    cairo_pattern_destroy(pat);
    cairo_surface_destroy(ps);
    return;
  }
  // Any other raster operation: find the covered pixels with a mask, then
  // combine pen/brush and destination bit by bit.
  const auto& eff = effectiveClip(dc);
  if (eff.empty()) return;
  RECT eb = dc->effBox;
  // This one-pixel surface serves just to measure. Cairo's path and stroke extents ignore surface
  // size and clip, so the true bounds come back without allocating a large image.
  cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* pc = cairo_create(probe);
  fn(pc, ctx);
  double x1, y1, x2, y2;
  if (strokeWidth > 0) {
    setupStroke(pc, dc, strokeWidth);
    cairo_stroke_extents(pc, &x1, &y1, &x2, &y2);
  } else {
    cairo_path_extents(pc, &x1, &y1, &x2, &y2);
  }
  cairo_destroy(pc);
  cairo_surface_destroy(probe);
  // The conversion to int cuts off the fraction, so the bounds are widened to keep edge pixels:
  // extents 10.6 to 20.3 give 9 to 22. Limiting them to the clip's box keeps the mask small and
  // its pixels inside the bitmap.
  int l = std::max<int>(eb.left, int(x1) - 1), t = std::max<int>(eb.top, int(y1) - 1);
  int r = std::min<int>(eb.right, int(x2) + 2), bt = std::min<int>(eb.bottom, int(y2) + 2);
  if (l >= r || t >= bt) return;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, r - l, bt - t);
  cairo_t* mc = cairo_create(mask);
  cairo_set_antialias(mc, CAIRO_ANTIALIAS_NONE);
  // Shifts bitmap pixel (l, t) to the mask's corner. It must come before the clip and the path, as
  // both are given in bitmap pixels.
  cairo_translate(mc, -l, -t);
  applyClip(mc, eff);
  cairo_set_fill_rule(mc, rule);
  cairo_set_source_rgba(mc, 0, 0, 0, 1);
  fn(mc, ctx);
  if (strokeWidth > 0) {
    setupStroke(mc, dc, strokeWidth);
    cairo_stroke(mc);
  } else {
    cairo_fill(mc);
  }
  cairo_destroy(mc);
  cairo_surface_flush(mask);
  const unsigned char* md = cairo_image_surface_get_data(mask);
  int ms = cairo_image_surface_get_stride(mask);
  if (b->surf) cairo_surface_flush(b->surf);
  for (int y = t; y < bt; y++) {
    const unsigned char* mrow = md + size_t(y - t) * ms;
    uint32_t* row = b->data + size_t(y) * b->w;
    for (int x = l; x < r; x++) {
      // With antialiasing off the mask holds either no or full coverage, so the middle value
      // separates the two.
      if (mrow[x - l] < 128) continue;
      uint32_t p;
      if (!brushPixelAt(dc, paint, x, y, &p)) continue;
      row[x] = rop2Apply(rop2, p, row[x]);
    }
  }
  cairo_surface_destroy(mask);
  if (b->surf) cairo_surface_mark_dirty(b->surf);
}

}  // namespace gdi

using namespace gdi;

// ---- creation --------------------------------------------------------------------
static DC* newDC(bool memory) {
  // Sets up the default state and takes a reference to each selected object, which releaseState
  // later gives back. A memory DC starts with the stock monochrome bitmap; other DCs have a null
  // bitmap slot and draw on `target`, so acquire and release are called with null for them.
  auto* dc = new DC();
  dc->type = OBJ_DC;
  dc->memory = memory;
  dc->s.pen = static_cast<Pen*>(GetStockObject(BLACK_PEN));
  dc->s.brush = static_cast<Brush*>(GetStockObject(WHITE_BRUSH));
  dc->s.font = defaultFont();
  dc->s.bitmap = memory ? stockMonoBitmap() : nullptr;
  acquire(dc->s.pen);
  acquire(dc->s.brush);
  acquire(dc->s.font);
  acquire(dc->s.bitmap);
  if (auto log = threadLog()) attachLog(dc, log);
  registerObject(dc);
  return dc;
}

// The given DC is just checked for validity; none of its attributes are taken over. A null handle
// is accepted too.
HDC CreateCompatibleDC(HDC hdc) {
  if (hdc && !toDC(hdc)) return nullptr;
  return reinterpret_cast<HDC>(newDC(true));
}

static void regionRects(HRGN rgn, std::vector<RECT>& out) {
  Region* r = as<Region>(rgn, OBJ_REGION);
  if (r) out = r->r;
}

// The DC holds a reference to the bitmap until DeleteDC, or until PlatformPlaceDC moves it to
// another one. The bitmap is checked before the DC is created, so a bad handle leaves nothing to
// undo.
HDC PlatformCreateBitmapDC(HBITMAP target, int originX, int originY, HRGN visible) {
  Bitmap* b = as<Bitmap>(target, OBJ_BITMAP);
  if (!b) return nullptr;
  DC* dc = newDC(false);
  dc->target = b;
  acquire(b);
  dc->orgX = originX;
  dc->orgY = originY;
  if (visible) {
    // Set for any non-null handle. If the region has no rectangles, or the handle is not a region,
    // `vis` stays empty and the DC shows nothing, unlike a null handle, which leaves the whole
    // bitmap visible.
    dc->hasVis = true;
    regionRects(visible, dc->vis);
  }
  return reinterpret_cast<HDC>(dc);
}

// A local static is initialised once, even when several threads make the first call together. The
// bitmap is a single pixel, so these DCs are of use for attributes and measuring and not for
// visible output.
HDC PlatformCreateDisplayDC() {
  // the surface lives as long as the process; every display DC shares it
  static HBITMAP surface = reinterpret_cast<HBITMAP>(newBitmap(1, 1, 32));
  return PlatformCreateBitmapDC(surface, 0, 0, nullptr);
}

BOOL PlatformSetDCVisibleRgn(HDC hdc, int originX, int originY, HRGN visible) {
  return PlatformPlaceDC(hdc, nullptr, originX, originY, visible);
}

// Moves an existing DC to a new image, origin and visible region while its selected objects,
// attributes and application clip stay. That clip is relative to the origin, so it moves with the
// DC. A null target keeps the present bitmap, and memory DCs are refused.
BOOL PlatformPlaceDC(HDC hdc, HBITMAP target, int originX, int originY, HRGN visible) {
  DC* dc = as<DC>(hdc, OBJ_DC);  // not toDC: placing must not place again
  if (!dc || dc->memory) return FALSE;
  Bitmap* b = target ? as<Bitmap>(target, OBJ_BITMAP) : dc->target;
  if (!b) return FALSE;
  if (b != dc->target) {
    // the cached context draws on the old image; it goes first
    if (dc->cr) {
      cairo_destroy(dc->cr);
      dc->cr = nullptr;
    }
    dc->crFor = nullptr;
    // The new bitmap is acquired before the old one is released, so the DC holds a valid target
    // throughout.
    acquire(b);
    if (dc->target) release(dc->target);
    dc->target = b;
  }
  dc->orgX = originX;
  dc->orgY = originY;
  dc->hasVis = visible != nullptr;
  // Cleared first because regionRects leaves its output alone when the handle is not a region; the
  // old rectangles would otherwise survive.
  dc->vis.clear();
  if (visible) regionRects(visible, dc->vis);
  markClipDirty(dc);
  return TRUE;
}

// Marks the DC as following windows, with the count its placement was based on. A caller should
// read PlatformWindowsMovedCount before working out the placement: a move reported in between then
// leaves the stamp behind the count, and the DC is placed again.
BOOL PlatformFollowDC(HDC hdc, ULONGLONG placedAt) {
  DC* dc = as<DC>(hdc, OBJ_DC);
  if (!dc || dc->memory) return FALSE;
  dc->follows = true;
  dc->placedAt = placedAt;
  return TRUE;
}

// Touches no DC. Each following DC finds the difference through placeIfMoved when it is next used,
// so reporting a move costs the same however many DCs exist.
void PlatformWindowsMoved() { g_windowsMoved.fetch_add(1, std::memory_order_acq_rel); }

ULONGLONG PlatformWindowsMovedCount() { return g_windowsMoved.load(std::memory_order_acquire); }

void PlatformSetDCPlacer(PLATFORMDCPLACER placer) { g_placer.store(placer, std::memory_order_release); }

// Gives back the state's references and clears the pointers, so that a second call on the same
// state cannot release an object twice.
static void releaseState(DCState& s) {
  release(s.pen);
  release(s.brush);
  release(s.font);
  release(s.bitmap);
  s.pen = nullptr;
  s.brush = nullptr;
  s.font = nullptr;
  s.bitmap = nullptr;
}

BOOL DeleteDC(HDC hdc) {
  DC* dc = as<DC>(hdc, OBJ_DC);  // a DC on its way out is not placed again
  if (!dc) return FALSE;
  printerDeleted(hdc);
  // The context draws on a bitmap's surface, so it goes before the references that keep the
  // bitmaps alive are released.
  if (dc->cr) {
    cairo_destroy(dc->cr);
    dc->cr = nullptr;
  }
  // Each saved state holds references of its own, taken in SaveDC, apart from those of the current
  // state.
  for (auto& st : dc->saved) releaseState(st);
  releaseState(dc->s);
  if (dc->target) release(dc->target);
  destroyObject(dc);
  return TRUE;
}

// Pushes a copy of the state and returns the new depth, so the first save answers 1. Copying
// duplicates bare pointers, hence the acquire calls for the copy. The clip is shared between both
// copies, which is why the clip functions build a new vector instead of changing the present one.
int SaveDC(HDC hdc) {
  GDI_RECORD(hdc, "SaveDC");
  DC* dc = toDC(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->s);
  DCState& st = dc->saved.back();
  acquire(st.pen);
  acquire(st.brush);
  acquire(st.font);
  acquire(st.bitmap);
  return int(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int n) {
  GDI_RECORD(hdc, "RestoreDC", n);
  DC* dc = toDC(hdc);
  if (!dc) return FALSE;
  int count = int(dc->saved.size());
  // Positive numbers are depths as SaveDC returned them, negative ones count back from the latest.
  // With three saved states, -1 gives index 2 and 1 gives index 0; 0 and -4 both give -1 and are
  // refused.
  int idx = n < 0 ? count + n : n - 1;  // index of the state to restore
  if (idx < 0 || idx >= count) return FALSE;
  Bitmap* before = dc->bmp();
  releaseState(dc->s);
  // The saved state's references pass to the current state, so nothing is acquired here. For the
  // same reason the loop below releases just the states above `idx`, and the resize then drops
  // `idx` itself without a release.
  dc->s = dc->saved[size_t(idx)];
  for (int i = count - 1; i > idx; i--) releaseState(dc->saved[size_t(i)]);
  dc->saved.resize(size_t(idx));
  if (dc->bmp() != before) markClipDirty(dc);
  markClipDirty(dc);
  return TRUE;
}

int SelectClipRgn(HDC hdc, HRGN rgn) {
  GDI_RECORD(hdc, "SelectClipRgn");
  GDI_RECORD_DO(region(rgn));
  return ExtSelectClipRgn(hdc, rgn, RGN_COPY);
}

// Selects `o` into the DC's slot for its kind, holding it there while it is
// selected, and hands back the object it replaces.
template <class T>
static T* replaceSelected(T*& slot, Object* o) {
  // Acquiring before releasing matters when the object is already selected: the other order could
  // drop its last reference before it is taken again.
  T* old = slot;
  slot = static_cast<T*>(o);
  acquire(o);
  release(old);
  return old;
}

// Picks the slot by the object's own type. Bitmaps are accepted by memory DCs alone, since other
// DCs draw on their target. For a region the result is not a handle but the clip kind from
// SelectClipRgn, cast to the return type.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  GDI_RECORD(hdc, "SelectObject", int(GetObjectType(h)));
  DC* dc = toDC(hdc);
  Object* o = as<Object>(h, 0);
  if (!dc || !o) return nullptr;
  switch (o->type) {
    case OBJ_PEN:
      return replaceSelected(dc->s.pen, o);
    case OBJ_BRUSH:
      return replaceSelected(dc->s.brush, o);
    case OBJ_FONT:
      return replaceSelected(dc->s.font, o);
    case OBJ_BITMAP: {
      if (!dc->memory) return nullptr;
      Bitmap* old = replaceSelected(dc->s.bitmap, o);
      // The bitmap's bounds are part of the effective clip, so a new bitmap calls for a new clip.
      markClipDirty(dc);
      return old;
    }
    case OBJ_REGION:
      return reinterpret_cast<HGDIOBJ>(intptr_t(SelectClipRgn(hdc, static_cast<HRGN>(h))));
    default:
      return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  DC* dc = toDC(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
      return dc->s.pen;
    case OBJ_BRUSH:
      return dc->s.brush;
    case OBJ_FONT:
      return dc->s.font;
    case OBJ_BITMAP:
      return dc->bmp();
    default:
      return nullptr;
  }
}

int GetDeviceCaps(HDC hdc, int index) {
  int printer;
  // A printer DC answers for itself first; the values below describe a 96 dpi screen.
  if (printerCaps(hdc, index, &printer)) return printer;
  int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
  switch (index) {
    case DRIVERVERSION:
      return 0x4000;
    case TECHNOLOGY:
      return DT_RASDISPLAY;
    case HORZSIZE:
      // Pixels to millimetres at 96 per inch, with 25.4 / 96 written as 254 / 960 to stay in
      // integers. Multiplying first keeps the precision: 1920 pixels give 508 mm.
      return sx * 254 / 960;
    case VERTSIZE:
      return sy * 254 / 960;
    case HORZRES:
      return sx;
    case VERTRES:
      return sy;
    case BITSPIXEL: {
      DC* dc = toDC(hdc);
      if (dc && dc->memory && dc->bmp() && dc->bmp()->bpp == 1) return 1;
      return 32;
    }
    case PLANES:
      return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
      return -1;
    case NUMFONTS:
      return 0;
    case RASTERCAPS:
      return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP;
    case ASPECTX:
    case ASPECTY:
      return 36;
    case ASPECTXY:
      return 51;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    case SIZEPALETTE:
    case NUMRESERVED:
      return 0;
    case COLORRES:
      return 24;
    case PHYSICALWIDTH:
    case PHYSICALHEIGHT:
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
      return 0;
    default:
      return 0;
  }
}

// ---- attributes ------------------------------------------------------------------

namespace {
// The plain attributes of a DC: a setter stores the value (when the check
// accepts it) and answers the previous one; a getter answers the value; both
// answer `fail` for a handle that is not a DC.
template <class T>
T getAttr(HDC hdc, T DCState::*field, T fail) {
  DC* dc = toDC(hdc);
  return dc ? dc->s.*field : fail;
}
// A refused value leaves the attribute as it was and answers `fail`, just as a bad handle does, so
// the caller can't tell the two apart.
template <class T>
T setAttr(HDC hdc, T DCState::*field, T value, bool valid, T fail) {
  DC* dc = toDC(hdc);
  if (!dc || !valid) return fail;
  T old = dc->s.*field;
  dc->s.*field = value;
  return old;
}
}  // namespace

COLORREF SetTextColor(HDC hdc, COLORREF c) {
  GDI_RECORD(hdc, "SetTextColor");
  GDI_RECORD_DO(color(c));
  // The colour is resolved before it is stored, so GetTextColor returns the resolved colour, which
  // need not equal the argument. The other colour setters do the same.
  return setAttr(hdc, &DCState::text, resolveColor(c), true, CLR_INVALID);
}
COLORREF GetTextColor(HDC hdc) { return getAttr(hdc, &DCState::text, CLR_INVALID); }
COLORREF SetBkColor(HDC hdc, COLORREF c) {
  GDI_RECORD(hdc, "SetBkColor");
  GDI_RECORD_DO(color(c));
  return setAttr(hdc, &DCState::bk, resolveColor(c), true, CLR_INVALID);
}
COLORREF GetBkColor(HDC hdc) { return getAttr(hdc, &DCState::bk, CLR_INVALID); }
int SetBkMode(HDC hdc, int mode) {
  GDI_RECORD(hdc, "SetBkMode", mode);
  return setAttr(hdc, &DCState::bkMode, mode, mode == TRANSPARENT || mode == OPAQUE, 0);
}
int GetBkMode(HDC hdc) { return getAttr(hdc, &DCState::bkMode, 0); }
int SetROP2(HDC hdc, int rop2) {
  GDI_RECORD(hdc, "SetROP2", rop2);
  return setAttr(hdc, &DCState::rop2, rop2, rop2 >= R2_BLACK && rop2 <= R2_WHITE, 0);
}
int GetROP2(HDC hdc) { return getAttr(hdc, &DCState::rop2, 0); }
UINT SetTextAlign(HDC hdc, UINT a) {
  GDI_RECORD(hdc, "SetTextAlign", int(a));
  // Zero is a valid alignment (left and top), so failure needs a different value here.
  // SetTextCharacterExtra avoids 0 for the same reason.
  return setAttr(hdc, &DCState::align, a, true, UINT(GDI_ERROR));
}
UINT GetTextAlign(HDC hdc) { return getAttr(hdc, &DCState::align, UINT(GDI_ERROR)); }
int SetPolyFillMode(HDC hdc, int mode) {
  return setAttr(hdc, &DCState::polyFill, mode, mode == ALTERNATE || mode == WINDING, 0);
}
int GetPolyFillMode(HDC hdc) { return getAttr(hdc, &DCState::polyFill, 0); }
int SetStretchBltMode(HDC hdc, int mode) {
  return setAttr(hdc, &DCState::stretch, mode, mode >= BLACKONWHITE && mode <= HALFTONE, 0);
}
int GetStretchBltMode(HDC hdc) { return getAttr(hdc, &DCState::stretch, 0); }
int SetTextCharacterExtra(HDC hdc, int extra) {
  return setAttr(hdc, &DCState::charExtra, extra, true, int(0x80000000));
}
int GetTextCharacterExtra(HDC hdc) { return getAttr(hdc, &DCState::charExtra, int(0x80000000)); }
int SetArcDirection(HDC hdc, int dir) {
  return setAttr(hdc, &DCState::arcDir, dir, dir == AD_CLOCKWISE || dir == AD_COUNTERCLOCKWISE, 0);
}
int GetArcDirection(HDC hdc) { return getAttr(hdc, &DCState::arcDir, 0); }
COLORREF SetDCBrushColor(HDC hdc, COLORREF c) {
  GDI_RECORD(hdc, "SetDCBrushColor");
  GDI_RECORD_DO(color(c));
  return setAttr(hdc, &DCState::dcBrush, resolveColor(c), true, CLR_INVALID);
}
COLORREF GetDCBrushColor(HDC hdc) { return getAttr(hdc, &DCState::dcBrush, CLR_INVALID); }
COLORREF SetDCPenColor(HDC hdc, COLORREF c) {
  GDI_RECORD(hdc, "SetDCPenColor");
  GDI_RECORD_DO(color(c));
  return setAttr(hdc, &DCState::dcPen, resolveColor(c), true, CLR_INVALID);
}
COLORREF GetDCPenColor(HDC hdc) { return getAttr(hdc, &DCState::dcPen, CLR_INVALID); }
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  DC* dc = toDC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->s.brushOrg;
  dc->s.brushOrg = POINT{x, y};
  return TRUE;
}
BOOL GetBrushOrgEx(HDC hdc, LPPOINT pt) {
  DC* dc = toDC(hdc);
  if (!dc || !pt) return FALSE;
  *pt = dc->s.brushOrg;
  return TRUE;
}

// ---- coordinates -----------------------------------------------------------------
int SetMapMode(HDC hdc, int mode) {
  GDI_RECORD(hdc, "SetMapMode", mode);
  DC* dc = toDC(hdc);
  if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  int old = dc->s.mapMode;
  dc->s.mapMode = mode;
  // Fixed modes: logical units of 0.1 mm, 0.01 mm, 0.01 in, 0.001 in, 1/1440 in
  // at 96 dots per inch, y growing upwards.
  struct Fixed {
    int mode, units;
  } fixed[] = {{MM_LOMETRIC, 254}, {MM_HIMETRIC, 2540}, {MM_LOENGLISH, 100}, {MM_HIENGLISH, 1000}, {MM_TWIPS, 1440}};
  int dpi = 96;  // a printer DC has its own resolution
  printerCaps(hdc, LOGPIXELSY, &dpi);
  for (const Fixed& f : fixed)
    if (mode == f.mode) {
      // The window extent is one inch in the mode's units and the viewport extent one inch in
      // pixels. In MM_LOMETRIC, 254 units cover 96 pixels on the screen, and the negative height
      // sends a logical y of 254 to -96.
      dc->s.winExt = SIZE{f.units, f.units};
      dc->s.vpExt = SIZE{dpi, -dpi};
    }
  // MM_TEXT goes back to one unit per pixel. The two scaled modes do so just when entered from a
  // mode other than these two; switching between them, or setting the same one again, keeps the
  // extents the caller has set.
  if (mode == MM_TEXT || (mode == MM_ISOTROPIC && old != MM_ANISOTROPIC) ||
      (mode == MM_ANISOTROPIC && old != MM_ISOTROPIC)) {
    if (mode == MM_TEXT || old != mode) {
      dc->s.winExt = SIZE{1, 1};
      dc->s.vpExt = SIZE{1, 1};
    }
  }
  return old;
}
int GetMapMode(HDC hdc) {
  DC* dc = toDC(hdc);
  return dc ? dc->s.mapMode : 0;
}
namespace {
// The viewport and window origins: set, read and moved alike.
BOOL setOrigin(HDC hdc, POINT DCState::*org, int x, int y, LPPOINT old) {
  DC* dc = toDC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->s.*org;
  dc->s.*org = POINT{x, y};
  return TRUE;
}
// Reads one origin or extent of the DC's mapping.
template <class T>
BOOL getMapping(HDC hdc, T DCState::*field, T* out) {
  DC* dc = toDC(hdc);
  if (!dc || !out) return FALSE;
  *out = dc->s.*field;
  return TRUE;
}
BOOL offsetOrigin(HDC hdc, POINT DCState::*org, int dx, int dy, LPPOINT old) {
  DC* dc = toDC(hdc);
  if (!dc) return FALSE;
  POINT p = dc->s.*org;
  return setOrigin(hdc, org, p.x + dx, p.y + dy, old);
}
}  // namespace
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  GDI_RECORD(hdc, "SetViewportOrgEx", x, y);
  return setOrigin(hdc, &DCState::vpOrg, x, y, old);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT pt) { return getMapping(hdc, &DCState::vpOrg, pt); }
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  GDI_RECORD(hdc, "OffsetViewportOrgEx", dx, dy);
  return offsetOrigin(hdc, &DCState::vpOrg, dx, dy, old);
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  GDI_RECORD(hdc, "SetWindowOrgEx", x, y);
  return setOrigin(hdc, &DCState::winOrg, x, y, old);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT pt) { return getMapping(hdc, &DCState::winOrg, pt); }
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  GDI_RECORD(hdc, "OffsetWindowOrgEx", dx, dy);
  return offsetOrigin(hdc, &DCState::winOrg, dx, dy, old);
}
namespace {
// MM_ISOTROPIC keeps one unit equally long both ways: the viewport extent
// shrinks along the axis that would stretch more.
void isotropicFix(DC* dc) {
  // Compares pixels per unit on both axes and reduces the larger. With a window of 100 by 100 and
  // a viewport of 200 by 100 the scales are 2 and 1, so the viewport becomes 100 by 100. The sign
  // is put back afterwards so that a flipped axis stays flipped. Zero window extents are left
  // alone, as they would divide by zero.
  if (dc->s.mapMode != MM_ISOTROPIC || !dc->s.winExt.cx || !dc->s.winExt.cy) return;
  double sx = std::abs(double(dc->s.vpExt.cx) / dc->s.winExt.cx);
  double sy = std::abs(double(dc->s.vpExt.cy) / dc->s.winExt.cy);
  if (sx > sy) {
    int v = int(std::lround(sy * std::abs(dc->s.winExt.cx)));
    dc->s.vpExt.cx = dc->s.vpExt.cx < 0 ? -v : v;
  } else if (sy > sx) {
    int v = int(std::lround(sx * std::abs(dc->s.winExt.cy)));
    dc->s.vpExt.cy = dc->s.vpExt.cy < 0 ? -v : v;
  }
}
bool extentsSettable(DC* dc) { return dc->s.mapMode == MM_ISOTROPIC || dc->s.mapMode == MM_ANISOTROPIC; }
}  // namespace

namespace {
// The viewport and window extents: settable only in the scaled modes
// (elsewhere a set is ignored and succeeds), never zero.
BOOL setExtent(HDC hdc, SIZE DCState::*ext, int x, int y, LPSIZE old) {
  DC* dc = toDC(hdc);
  if (!dc) return FALSE;
  // The previous extent is reported before the mode is tested, so callers receive it in the fixed
  // modes too, where the new values are ignored.
  if (old) *old = dc->s.*ext;
  if (!extentsSettable(dc)) return TRUE;
  if (x == 0 || y == 0) return FALSE;
  dc->s.*ext = SIZE{x, y};
  isotropicFix(dc);
  return TRUE;
}
// Multiplies before dividing: an extent of 100 scaled by 3 / 2 becomes 150. Zero divisors are
// refused here, and a result that rounds to zero is refused by setExtent in the modes that accept
// extents.
BOOL scaleExtent(HDC hdc, SIZE DCState::*ext, int xn, int xd, int yn, int yd, LPSIZE old) {
  DC* dc = toDC(hdc);
  if (!dc || !xd || !yd) return FALSE;
  SIZE e = dc->s.*ext;
  return setExtent(hdc, ext, mulDivRound(e.cx, xn, xd), mulDivRound(e.cy, yn, yd), old);
}
}  // namespace
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old) { return setExtent(hdc, &DCState::vpExt, x, y, old); }
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old) { return setExtent(hdc, &DCState::winExt, x, y, old); }
BOOL GetViewportExtEx(HDC hdc, LPSIZE sz) { return getMapping(hdc, &DCState::vpExt, sz); }
BOOL GetWindowExtEx(HDC hdc, LPSIZE sz) { return getMapping(hdc, &DCState::winExt, sz); }
BOOL ScaleViewportExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE old) {
  return scaleExtent(hdc, &DCState::vpExt, xn, xd, yn, yd, old);
}
BOOL ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE old) {
  return scaleExtent(hdc, &DCState::winExt, xn, xd, yn, yd, old);
}
BOOL LPtoDP(HDC hdc, LPPOINT pts, int c) {
  DC* dc = toDC(hdc);
  if (!dc || (!pts && c > 0)) return FALSE;
  for (int i = 0; i < c; i++) {
    // devX and devY include the DC's place in the bitmap; taking the origin off gives units
    // relative to the DC. With an origin of 100, a point at bitmap pixel 105 is reported as 5. The
    // points are changed in place, and a count of zero succeeds without touching them.
    pts[i].x = devX(dc, pts[i].x) - dc->orgX;
    pts[i].y = devY(dc, pts[i].y) - dc->orgY;
  }
  return TRUE;
}
BOOL DPtoLP(HDC hdc, LPPOINT pts, int c) {
  DC* dc = toDC(hdc);
  if (!dc || (!pts && c > 0)) return FALSE;
  for (int i = 0; i < c; i++) {
    pts[i].x = logX(dc, pts[i].x);
    pts[i].y = logY(dc, pts[i].y);
  }
  return TRUE;
}

// ---- clipping --------------------------------------------------------------------
// The application clip is kept in device units (relative to the DC origin).
static std::vector<RECT> visibleDevice(DC* dc) {
  // What the DC can show at all, in device units: the window's visible region
  // or the whole bitmap.
  Bitmap* b = dc->bmp();
  std::vector<RECT> v;
  if (dc->hasVis) {
    v = dc->vis;
  } else if (b) {
    // The bitmap's bounds seen from the DC origin: a bitmap 200 wide with an origin of 30 spans
    // -30 to 170. effectiveClip adds the origin back later.
    v.push_back(RECT{-dc->orgX, -dc->orgY, b->w - dc->orgX, b->h - dc->orgY});
  }
  return v;
}

// Describes what can really be drawn on, after the bitmap's bounds and the visible region are
// taken into account, and not the application clip alone.
static int clipKind(DC* dc) {
  const auto& e = effectiveClip(dc);
  return e.empty() ? NULLREGION : e.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Combines the region, read in device units, with the present clip. A null region is valid with
// RGN_COPY alone and removes the clip. The result is built in `out` and stored at the end, so the
// error returns leave the old clip in place.
int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode) {
  GDI_RECORD(hdc, "ExtSelectClipRgn", mode);
  GDI_RECORD_DO(region(rgn));
  DC* dc = toDC(hdc);
  if (!dc) return ERROR;
  Region* r = as<Region>(rgn, OBJ_REGION);
  if (!rgn) {
    if (mode != RGN_COPY) return ERROR;
    dc->s.clip.reset();
  } else {
    if (!r) return ERROR;
    // Without an application clip, everything the DC can show serves as the starting point, so
    // that RGN_DIFF has an area to cut from.
    std::vector<RECT> cur = dc->s.clip ? *dc->s.clip : visibleDevice(dc);
    std::vector<RECT> out;
    switch (mode) {
      case RGN_COPY:
        out = r->r;
        break;
      case RGN_AND:
      case RGN_OR:
      case RGN_XOR:
      case RGN_DIFF:
        combine(out, cur, r->r, mode);
        break;
      default:
        return ERROR;
    }
    // A new vector each time, because states pushed by SaveDC may still share the old one.
    dc->s.clip = std::make_shared<std::vector<RECT>>(std::move(out));
  }
  markClipDirty(dc);
  return clipKind(dc);
}

// Copies out the application clip alone, in device units. It answers 0 and leaves the region
// untouched when no clip is set, 1 after a copy and -1 for a bad handle.
int GetClipRgn(HDC hdc, HRGN rgn) {
  DC* dc = toDC(hdc);
  Region* r = as<Region>(rgn, OBJ_REGION);
  if (!dc || !r) return -1;
  if (!dc->s.clip) return 0;
  r->r = *dc->s.clip;
  r->finish();
  return 1;
}

int GetClipBox(HDC hdc, LPRECT rc) {
  DC* dc = toDC(hdc);
  if (!dc || !rc) return ERROR;
  effectiveClip(dc);
  int kind = clipKind(dc);
  RECT b = dc->effBox;
  if (kind == NULLREGION) b = RECT{0, 0, 0, 0};
  if (kind != NULLREGION) {
    // Goes from bitmap pixels to device units and then to logical ones. Where y grows upwards the
    // edges trade places: in MM_LOMETRIC on the screen, device rows 0 to 96 become 0 and -254, so
    // the smaller value is put first.
    int l = logX(dc, b.left - dc->orgX), r = logX(dc, b.right - dc->orgX);
    int t = logY(dc, b.top - dc->orgY), bt = logY(dc, b.bottom - dc->orgY);
    b = RECT{std::min(l, r), std::min(t, bt), std::max(l, r), std::max(t, bt)};
  }
  *rc = b;
  return kind;
}

static int clipWithRect(HDC hdc, int l, int t, int r, int b, int mode) {
  DC* dc = toDC(hdc);
  if (!dc) return ERROR;
  // logical -> device units
  int L = devX(dc, l) - dc->orgX, R = devX(dc, r) - dc->orgX;
  int T = devY(dc, t) - dc->orgY, B = devY(dc, b) - dc->orgY;
  // Sorting the edges accepts corners in any order and mappings that flip an axis. The clip is
  // stored in device units, so a later change of the mapping doesn't move it.
  RECT rc{std::min(L, R), std::min(T, B), std::max(L, R), std::max(T, B)};
  std::vector<RECT> cur = dc->s.clip ? *dc->s.clip : visibleDevice(dc);
  std::vector<RECT> out;
  combine(out, cur, std::vector<RECT>{rc}, mode);
  dc->s.clip = std::make_shared<std::vector<RECT>>(std::move(out));
  markClipDirty(dc);
  return clipKind(dc);
}

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
  GDI_RECORD(hdc, "IntersectClipRect", l, t, r, b);
  return clipWithRect(hdc, l, t, r, b, RGN_AND);
}
int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
  GDI_RECORD(hdc, "ExcludeClipRect", l, t, r, b);
  return clipWithRect(hdc, l, t, r, b, RGN_DIFF);
}

int OffsetClipRgn(HDC hdc, int x, int y) {
  DC* dc = toDC(hdc);
  if (!dc) return ERROR;
  if (dc->s.clip) {
    // Shifts a copy, because a saved state may share the present rectangles and must get them back
    // unmoved on RestoreDC.
    auto v = std::make_shared<std::vector<RECT>>(*dc->s.clip);
    offsetRects(*v, x, y);
    dc->s.clip = v;
    markClipDirty(dc);
  }
  return clipKind(dc);
}

BOOL PtVisible(HDC hdc, int x, int y) {
  DC* dc = toDC(hdc);
  if (!dc) return FALSE;
  // The origin is not taken off here, because effectiveClip also works in bitmap pixels. Right and
  // bottom edges are outside, so adjoining rectangles don't both claim a point.
  int X = devX(dc, x), Y = devY(dc, y);
  for (auto& r : effectiveClip(dc))
    if (X >= r.left && X < r.right && Y >= r.top && Y < r.bottom) return TRUE;
  return FALSE;
}

// True as soon as the rectangle overlaps one part of the effective clip; it need not be wholly
// visible. Rectangles that just touch along an edge don't count.
BOOL RectVisible(HDC hdc, const RECT* rc) {
  DC* dc = toDC(hdc);
  if (!dc || !rc) return FALSE;
  int L = devX(dc, rc->left), R = devX(dc, rc->right), T = devY(dc, rc->top), B = devY(dc, rc->bottom);
  RECT d{std::min(L, R), std::min(T, B), std::max(L, R), std::max(T, B)};
  for (auto& r : effectiveClip(dc))
    if (d.left < r.right && d.right > r.left && d.top < r.bottom && d.bottom > r.top) return TRUE;
  return FALSE;
}
