// The headless presenter: one image per top-level window.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "surface.h"

namespace present {
// Made on first use and not deleted at exit, so calls made while the program shuts down still find
// it. The mutex is not recursive: code that holds it must not call a Present function that takes
// it again.
std::mutex& lock() {
  static auto* m = new std::mutex();
  return *m;
}
std::vector<PresentSurface*>& surfaces() {
  static auto* v = new std::vector<PresentSurface*>();
  return *v;
}
// Compares addresses without reading through s, so a pointer to a destroyed surface can be tested.
// Caller holds the lock.
bool live(PresentSurface* s) {
  auto& v = surfaces();
  return s && std::find(v.begin(), v.end(), s) != v.end();
}
}  // namespace present

using present::live;
using present::lock;
using present::surfaces;

namespace {
// Keeps each side within 1 to 16384: 0 becomes 1 and 20000 becomes 16384.
int clampSize(int v) { return std::max(1, std::min(v, 16384)); }

HBITMAP newImage(int cx, int cy, void** bits) {
  HBITMAP b = PlatformCreateBitmap32(cx, cy, bits);
  HDC dc = PlatformCreateBitmapDC(b, 0, 0, nullptr);
  RECT r{0, 0, cx, cy};
  FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
  DeleteDC(dc);
  return b;
}
}  // namespace

namespace {
// Caller holds the lock.
BOOL resizeLocked(PresentSurface* s, int cx, int cy) {
  // Clamped before the comparison, so asking for 0 on a side that is already 1 counts as no
  // change.
  cx = clampSize(cx);
  cy = clampSize(cy);
  if (cx == s->cx && cy == s->cy) return TRUE;
  void* bits = nullptr;
  HBITMAP nb = newImage(cx, cy, &bits);
  HDC src = PlatformCreateBitmapDC(s->bitmap, 0, 0, nullptr);
  HDC dst = PlatformCreateBitmapDC(nb, 0, 0, nullptr);
  // Only the overlap is kept: going from 100x80 to 150x60 copies 100x60, and the 50 new columns
  // keep the window colour from newImage.
  BitBlt(dst, 0, 0, std::min(cx, s->cx), std::min(cy, s->cy), src, 0, 0, SRCCOPY);
  DeleteDC(src);
  DeleteDC(dst);
  DeleteObject(s->bitmap);  // freed once the last DC on it is gone
  s->bitmap = nb;
  s->bits = bits;
  s->cx = cx;
  s->cy = cy;
  // Comes after the fields are updated, because the X side reads the new size from s.
  present::xResized(s);
  return TRUE;
}
}  // namespace

// A window has at most one surface: asking again resizes the existing one and returns the same
// pointer.
PresentSurface* PresentCreateSurface(void* window, int cx, int cy) {
  std::lock_guard<std::mutex> g(lock());
  for (auto* s : surfaces())
    if (s->window == window) {
      resizeLocked(s, cx, cy);
      return s;
    }
  auto* s = new PresentSurface();
  s->window = window;
  s->cx = clampSize(cx);
  s->cy = clampSize(cy);
  s->bitmap = newImage(s->cx, s->cy, &s->bits);
  surfaces().push_back(s);
  return s;
}

BOOL PresentResizeSurface(PresentSurface* s, int cx, int cy) {
  std::lock_guard<std::mutex> g(lock());
  if (!live(s)) return FALSE;
  return resizeLocked(s, cx, cy);
}

void PresentDestroySurface(PresentSurface* s) {
  std::lock_guard<std::mutex> g(lock());
  if (!live(s)) return;
  auto& v = surfaces();
  v.erase(std::find(v.begin(), v.end(), s));
  // Must run before the delete, since it reads s->x and frees the X side.
  present::xDestroyed(s);
  DeleteObject(s->bitmap);
  delete s;
}

PresentSurface* PresentFindSurface(void* window) {
  std::lock_guard<std::mutex> g(lock());
  for (auto* s : surfaces())
    if (s->window == window) return s;
  return nullptr;
}

void* PresentSurfaceWindow(PresentSurface* s) {
  std::lock_guard<std::mutex> g(lock());
  return live(s) ? s->window : nullptr;
}

SIZE PresentSurfaceSize(PresentSurface* s) {
  std::lock_guard<std::mutex> g(lock());
  // Sizes are clamped to at least 1, so 0x0 can only mean that the surface is not live.
  if (!live(s)) return SIZE{0, 0};
  return SIZE{s->cx, s->cy};
}

HBITMAP PresentSurfaceBitmap(PresentSurface* s) {
  std::lock_guard<std::mutex> g(lock());
  return live(s) ? s->bitmap : nullptr;
}

namespace {
// The part of the surface a DC at (originX, originY) limited to `visible`
// may paint. Caller holds the lock.
RECT paintedPart(PresentSurface* s, int originX, int originY, HRGN visible) {
  RECT part{0, 0, s->cx, s->cy};
  if (visible) {
    RECT box;
    GetRgnBox(visible, &box);
    // The region is relative to the DC's origin, so its box is moved to surface coordinates. With
    // origin (10, 20), a box of 0,0,50,30 becomes 10,20,60,50, which a 40x40 surface cuts to
    // 10,20,40,40.
    OffsetRect(&box, originX, originY);
    IntersectRect(&part, &part, &box);
  } else {
    // An origin beyond the right or bottom edge leaves left above right or top above bottom, which
    // xPainting takes as empty.
    part.left = std::max(0, originX);
    part.top = std::max(0, originY);
  }
  return part;
}
}  // namespace

HDC PresentCreateDC(PresentSurface* s, int originX, int originY, HRGN visible) {
  std::lock_guard<std::mutex> g(lock());
  if (!live(s)) return nullptr;
  HDC dc = PlatformCreateBitmapDC(s->bitmap, originX, originY, visible);
  // Records the DC and its area, so that later flushes put what it paints to the X window.
  if (dc) present::xPainting(s, dc, paintedPart(s, originX, originY, visible));
  return dc;
}

BOOL PresentPlaceDC(PresentSurface* s, HDC dc, int originX, int originY, HRGN visible) {
  std::lock_guard<std::mutex> g(lock());
  if (!live(s) || !PlatformPlaceDC(dc, s->bitmap, originX, originY, visible)) return FALSE;
  present::xPlaced(s, dc, paintedPart(s, originX, originY, visible));
  return TRUE;
}

COLORREF PresentGetPixel(PresentSurface* s, int x, int y) {
  std::lock_guard<std::mutex> g(lock());
  if (!live(s) || x < 0 || y < 0 || x >= s->cx || y >= s->cy) return CLR_INVALID;
  HDC dc = PlatformCreateBitmapDC(s->bitmap, 0, 0, nullptr);
  COLORREF c = GetPixel(dc, x, y);
  DeleteDC(dc);
  return c;
}

BOOL PresentSavePNG(PresentSurface* s, const RECT* part, LPCSTR path) {
  std::lock_guard<std::mutex> g(lock());
  if (!live(s)) return FALSE;
  return PlatformSaveBitmapPNG(s->bitmap, part, path);
}

// Returns the total, not the number written: with 5 surfaces and max 3, it fills 3 and returns 5.
int PresentEnumSurfaces(PresentSurface** out, int max) {
  std::lock_guard<std::mutex> g(lock());
  auto& v = surfaces();
  for (int i = 0; i < max && i < int(v.size()); i++) out[i] = v[size_t(i)];
  return int(v.size());
}

void PresentSetScreenSize(int cx, int cy) { PlatformSetScreenSize(cx, cy); }

void PresentSetSurfaceInputMethod(PresentSurface* s, BOOL on) {
  std::lock_guard<std::mutex> l(present::lock());
  if (!present::live(s) || s->inputMethod == (on != FALSE)) return;
  s->inputMethod = on != FALSE;
  present::xInputMethodChanged(s);
}

void PresentSetSurfaceLayered(PresentSurface* s, COLORREF key, BYTE alpha, DWORD flags) {
  std::lock_guard<std::mutex> l(present::lock());
  if (!present::live(s)) return;
  s->layeredFlags = flags & (PRESENT_LAYERED_COLORKEY | PRESENT_LAYERED_ALPHA);
  // Drops the top byte, leaving the three colour bytes: 0xFF112233 is kept as 0x00112233.
  s->layeredKey = key & 0x00FFFFFF;
  s->layeredAlpha = alpha;
  present::xLayeredChanged(s);
}

BOOL PresentGetSurfaceLayered(PresentSurface* s, COLORREF* key, BYTE* alpha, DWORD* flags) {
  std::lock_guard<std::mutex> l(present::lock());
  if (!present::live(s)) return FALSE;
  if (key) *key = s->layeredKey;
  if (alpha) *alpha = s->layeredAlpha;
  if (flags) *flags = s->layeredFlags;
  return TRUE;
}

BOOL PresentSurfaceInputMethod(PresentSurface* s) {
  std::lock_guard<std::mutex> l(present::lock());
  return present::live(s) && s->inputMethod;
}
