// Object registry, stock objects, pens, brushes and bitmaps.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "gdi_internal.h"

namespace gdi {

namespace {
// The live objects, keyed by address, which is also the handle. Allocated once and never freed, so
// calls made while the program exits still find it; the same goes for the mutex and the stock
// objects. Read or change it only with registryMutex held.
std::unordered_set<const void*>& table() {
  static auto* t = new std::unordered_set<const void*>();
  return *t;
}

// Counts the objects taken out of the table. Each thread keeps the last
// handles it found live while no object has gone since, so that the calls
// of a paint, which ask for the same few handles again and again, find them
// without the table's lock.
std::atomic<std::uint64_t> g_destroyed{0};

// Handles this thread has found live, valid only while `destroyed` equals g_destroyed. The
// starting value of all ones differs from the counter's 0, so a thread's first lookup resets the
// list.
struct LiveHandles {
  static constexpr int kSize = 4;
  std::uint64_t destroyed = ~std::uint64_t(0);
  const void* handles[kSize] = {};
  int next = 0;
};
thread_local LiveHandles t_live;
}  // namespace

std::mutex& registryMutex() {
  static auto* m = new std::mutex();
  return *m;
}

void registerObject(Object* o) {
  std::lock_guard<std::mutex> g(registryMutex());
  table().insert(o);
}

// Answers from the thread's own list if nothing has been destroyed since it was filled, otherwise
// from the table under the lock. Only hits are kept, as an address that is not live now may be
// registered later.
bool isLive(const void* h) {
  if (!h) return false;
  LiveHandles& known = t_live;
  // Read before the table is searched. If an object goes in between, the entry is kept under the
  // old count and dropped at the next call.
  const std::uint64_t destroyed = g_destroyed.load(std::memory_order_acquire);
  if (known.destroyed == destroyed) {
    for (const void* live : known.handles)
      if (live == h) return true;
  } else {
    known = LiveHandles{};
    known.destroyed = destroyed;
  }
  bool live;
  {
    std::lock_guard<std::mutex> g(registryMutex());
    live = table().count(h) != 0;
  }
  if (live) {
    known.handles[known.next] = h;
    known.next = (known.next + 1) % LiveHandles::kSize;
  }
  return live;
}

// Checks the handle, runs placeIfMoved for a DC with follows set, and counts a change on its
// bitmap before the caller draws. The count rises even for callers that draw nothing, such as
// SelectPalette.
DC* toDC(HDC h) {
  DC* dc = as<DC>(h, OBJ_DC);
  if (!dc) return nullptr;
  if (dc->follows) placeIfMoved(dc, h);
  // what the call draws lands on the bitmap the DC has now
  if (Bitmap* b = dc->bmp()) b->changed();
  return dc;
}

void destroyObject(Object* o) {
  {
    // Counting and erasing share one lock hold. Were the count raised outside it, another thread
    // could read the new count, still find the object in the table and keep a dead handle as live.
    std::lock_guard<std::mutex> g(registryMutex());
    // Counted before it leaves the table: a thread that still finds the old
    // count asked before the object went.
    g_destroyed.fetch_add(1, std::memory_order_release);
    table().erase(o);
  }
  // Outside the lock because destructors can come back here: ~Icon destroys its two bitmaps, and
  // the mutex is not recursive.
  delete o;
}

// Pairs with release(). While the count is above 0, DeleteObject only marks the object and leaves
// the freeing to the last release().
void acquire(Object* o) {
  if (o) o->selected.fetch_add(1);
}

void release(Object* o) {
  if (!o) return;
  // fetch_sub returns the old value, so left is the count after this call. A release without an
  // acquire is undone, which keeps the count from staying below 0.
  int left = o->selected.fetch_sub(1) - 1;
  if (left < 0) {
    o->selected.fetch_add(1);
    left = 0;
  }
  if (left == 0 && o->deletePending && !o->stock) destroyObject(o);
}

// ---- bitmaps ----------------------------------------------------------------
Bitmap::~Bitmap() {
  // The surfaces borrow the pixel memory, so they go here, before the members that may own it.
  if (surf) cairo_surface_destroy(surf);
  if (argb) cairo_surface_destroy(argb);
}

// An RGB24 view of data, made on first use; cairo ignores the top byte of each pixel. The surface
// has no pixels of its own, so code that writes data directly must flush it before and mark it
// dirty after.
cairo_surface_t* Bitmap::surface() {
  if (!surf)
    surf = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(data), CAIRO_FORMAT_RGB24, w, h, w * 4);
  return surf;
}

// The same memory seen with its alpha byte, which cairo expects premultiplied. Cairo treats the
// two surfaces as unrelated, so drawing through one is not announced to the other.
cairo_surface_t* Bitmap::argbSurface() {
  if (!argb)
    argb =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(data), CAIRO_FORMAT_ARGB32, w, h, w * 4);
  return argb;
}

// Brings in what the program wrote to userBits, converting each row to the 32-bit top-down pixels
// in data. Plain bitmaps and shared sections have no separate copy to read, so they return at
// once.
void Bitmap::pull() {
  if (!dib || shared || !userBits) return;
  if (surf) cairo_surface_flush(surf);
  for (int y = 0; y < h; y++) {
    const BYTE* row = userBits + size_t(bottomUp ? h - 1 - y : y) * dibStride;
    dibRowToPix(row, w, dibBpp, pal.data(), int(pal.size()), masks, data + size_t(y) * w);
  }
  if (surf) cairo_surface_mark_dirty(surf);
  if (argb) cairo_surface_mark_dirty(argb);
}

// The reverse of pull(): writes the rows back to userBits in the section's own format. The flush
// must come first, or rows could be copied before cairo has finished them. The change is counted
// for plain bitmaps too.
void Bitmap::push() {
  if (surf) cairo_surface_flush(surf);
  changed();  // drawn: a reader that looked while it drew looks again
  if (!dib || shared || !userBits) return;
  for (int y = 0; y < h; y++) {
    BYTE* row = userBits + size_t(bottomUp ? h - 1 - y : y) * dibStride;
    pixRowToDib(data + size_t(y) * w, w, dibBpp, pal.data(), int(pal.size()), masks, row);
  }
}

// Creates a registered, zero-filled bitmap with one 32-bit value per pixel whatever the depth; bpp
// 1 is a mark that monoFix and the bit functions look at. Sides below 1 become 1, so callers that
// must refuse such sizes test them first.
Bitmap* newBitmap(int w, int h, int bpp) {
  auto* b = new Bitmap();
  b->type = OBJ_BITMAP;
  b->w = std::max(w, 1);
  b->h = std::max(h, 1);
  b->bpp = bpp == 1 ? 1 : 32;
  b->own.assign(size_t(b->w) * b->h, 0);
  b->data = b->own.data();
  b->surface();  // made now, so DCs on other threads never race to make it
  registerObject(b);
  return b;
}

Bitmap* stockMonoBitmap() {
  static Bitmap* b = [] {
    Bitmap* x = newBitmap(1, 1, 1);
    x->stock = true;
    return x;
  }();
  return b;
}

void monoFix(Bitmap* b) {
  if (!b || b->bpp != 1) return;
  if (b->surf) cairo_surface_flush(b->surf);
  size_t n = size_t(b->w) * b->h;
  for (size_t i = 0; i < n; i++) {
    uint32_t p = b->data[i];
    int lum = int((p >> 16) & 0xFF) * 30 + int((p >> 8) & 0xFF) * 59 + int(p & 0xFF) * 11;
    // The weights add up to 100, so 12750 is a brightness of 127.5: grey 128 gives 12800 and turns
    // white, grey 127 gives 12700 and turns black.
    b->data[i] = lum >= 12750 ? 0xFFFFFF : 0;
  }
  if (b->surf) cairo_surface_mark_dirty(b->surf);
}

Icon::~Icon() {
  if (color) destroyObject(color);
  if (mask) destroyObject(mask);
}

// ---- colours and raster operations -------------------------------------------
COLORREF resolveColor(COLORREF c) {
  if ((c >> 24) == 0x01) {  // PALETTEINDEX into the default palette: black/white only
    return (c & 0xFFFF) == 0 ? 0 : 0xFFFFFF;
  }
  return c & 0x00FFFFFF;
}

// Each of the four low bits of rop2 - 1 switches on one combination of pen and destination.
// R2_COPYPEN is 13, so f = 12 selects p & ~d and p & d, which together are p; R2_XORPEN is 7, so f
// = 6 leaves the bits where the two differ.
uint32_t rop2Apply(int rop2, uint32_t p, uint32_t d) {
  unsigned f = unsigned(rop2 - 1) & 15;  // bit (P*2+D) gives the result
  uint32_t r = 0;
  if (f & 1) r |= ~p & ~d;
  if (f & 2) r |= ~p & d;
  if (f & 4) r |= p & ~d;
  if (f & 8) r |= p & d;
  return r & 0x00FFFFFF;
}

// f is a truth table: bit i is the result where P, S and D are the three bits of i. SRCCOPY has
// 0xCC, bits 2, 3, 6 and 7, exactly the cases with S set, so the result is s.
uint32_t rop3Apply(uint8_t f, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int i = 0; i < 8; i++) {
    if (!(f & (1u << i))) continue;
    uint32_t m = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    r |= m;
  }
  return r & 0x00FFFFFF;
}

}  // namespace gdi

using namespace gdi;

// ---- stock objects ------------------------------------------------------------
namespace {
// Fills in a pen but does not register it, so the caller can still adjust or delete it directly.
// Negative widths become 0.
Pen* makePen(UINT style, int width, COLORREF c) {
  auto* p = new Pen();
  p->type = OBJ_PEN;
  p->style = style & PS_STYLE_MASK;
  p->endcap = style & PS_ENDCAP_MASK;
  p->join = style & PS_JOIN_MASK;
  p->geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
  p->width = std::max(width, 0);
  p->color = resolveColor(c);
  // Dashed styles are drawn dashed only by thin pens; wider ones are solid.
  if (!p->geometric && p->width > 1 && p->style >= PS_DASH && p->style <= PS_DASHDOTDOT) p->style = PS_SOLID;
  return p;
}

Brush* makeBrush(UINT style, COLORREF c, int hatch) {
  auto* b = new Brush();
  b->type = OBJ_BRUSH;
  b->style = style;
  b->color = resolveColor(c);
  b->hatch = hatch;
  return b;
}

// Marks before registering, so no thread can find the object while it could still be deleted.
template <class T>
T* stock(T* o) {
  o->stock = true;
  registerObject(o);
  return o;
}

// The shared objects behind GetStockObject, made together on first use. Nothing called from this
// constructor may ask for a stock object, since stocks() is still initialising its static. An
// index that gets no object stays null.
struct Stock {
  HGDIOBJ obj[20] = {};
  Stock() {
    obj[WHITE_BRUSH] = stock(makeBrush(BS_SOLID, RGB(255, 255, 255), 0));
    obj[LTGRAY_BRUSH] = stock(makeBrush(BS_SOLID, RGB(192, 192, 192), 0));
    obj[GRAY_BRUSH] = stock(makeBrush(BS_SOLID, RGB(128, 128, 128), 0));
    obj[DKGRAY_BRUSH] = stock(makeBrush(BS_SOLID, RGB(64, 64, 64), 0));
    obj[BLACK_BRUSH] = stock(makeBrush(BS_SOLID, RGB(0, 0, 0), 0));
    obj[NULL_BRUSH] = stock(makeBrush(BS_NULL, 0, 0));
    obj[WHITE_PEN] = stock(makePen(PS_SOLID, 0, RGB(255, 255, 255)));
    obj[BLACK_PEN] = stock(makePen(PS_SOLID, 0, RGB(0, 0, 0)));
    obj[NULL_PEN] = stock(makePen(PS_NULL, 0, 0));
    Brush* dcb = makeBrush(BS_SOLID, RGB(255, 255, 255), 0);
    dcb->dcBrush = true;
    obj[DC_BRUSH] = stock(dcb);
    Pen* dcp = makePen(PS_SOLID, 0, 0);
    dcp->dcPen = true;
    obj[DC_PEN] = stock(dcp);
    auto font = [](LONG h, const char* face, BYTE pitch) {
      LOGFONTA lf{};
      // A negative height in a LOGFONT means the character height, here 12 pixels, rather than the
      // cell height.
      lf.lfHeight = h;
      lf.lfWeight = FW_NORMAL;
      lf.lfCharSet = GB2312_CHARSET;
      lf.lfPitchAndFamily = pitch;
      std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
      auto* f = static_cast<Font*>(static_cast<void*>(CreateFontIndirect(&lf)));
      f->stock = true;
      return static_cast<HGDIOBJ>(f);
    };
    obj[SYSTEM_FONT] = font(-12, "宋体", VARIABLE_PITCH | FF_SWISS);
    obj[DEFAULT_GUI_FONT] = font(-12, "宋体", VARIABLE_PITCH | FF_SWISS);
    obj[ANSI_VAR_FONT] = font(-12, "宋体", VARIABLE_PITCH | FF_SWISS);
    obj[DEVICE_DEFAULT_FONT] = font(-12, "宋体", VARIABLE_PITCH | FF_SWISS);
    obj[OEM_FIXED_FONT] = font(-12, "新宋体", FIXED_PITCH | FF_MODERN);
    obj[ANSI_FIXED_FONT] = font(-12, "新宋体", FIXED_PITCH | FF_MODERN);
    obj[SYSTEM_FIXED_FONT] = font(-12, "新宋体", FIXED_PITCH | FF_MODERN);
    // The twenty static colours of the system palette.
    static const BYTE colours[20][3] = {{0, 0, 0},          {0x80, 0, 0},       {0, 0x80, 0},       {0x80, 0x80, 0},
                                        {0, 0, 0x80},       {0x80, 0, 0x80},    {0, 0x80, 0x80},    {0xC0, 0xC0, 0xC0},
                                        {0xC0, 0xDC, 0xC0}, {0xA6, 0xCA, 0xF0}, {0xFF, 0xFB, 0xF0}, {0xA0, 0xA0, 0xA4},
                                        {0x80, 0x80, 0x80}, {0xFF, 0, 0},       {0, 0xFF, 0},       {0xFF, 0xFF, 0},
                                        {0, 0, 0xFF},       {0xFF, 0, 0xFF},    {0, 0xFF, 0xFF},    {0xFF, 0xFF, 0xFF}};
    Palette* system = new Palette;
    system->type = OBJ_PAL;
    for (const auto& c : colours) system->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
    obj[DEFAULT_PALETTE] = stock(system);
  }
};
Stock& stocks() {
  static Stock* s = new Stock();
  return *s;
}
}  // namespace

HGDIOBJ GetStockObject(int i) {
  if (i < 0 || i >= 20) return nullptr;
  return stocks().obj[i];
}

namespace gdi {
Font* defaultFont() { return static_cast<Font*>(stocks().obj[SYSTEM_FONT]); }
}  // namespace gdi

// ---- pens -----------------------------------------------------------------------
HPEN CreatePen(int style, int width, COLORREF color) {
  if ((style & PS_STYLE_MASK) > PS_ALTERNATE) return nullptr;
  Pen* p = makePen(UINT(style) & PS_STYLE_MASK, width, color);
  // This call has no dash array to go with a user style, so it falls back to solid, as
  // PS_ALTERNATE does.
  if (p->style == PS_USERSTYLE || p->style == PS_ALTERNATE) p->style = PS_SOLID;
  registerObject(p);
  return reinterpret_cast<HPEN>(p);
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return nullptr;
  return CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* lb, DWORD cStyle, const DWORD* pStyle) {
  if (!lb) return nullptr;
  bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
  if (!geometric && width != 1) return nullptr;
  Pen* p = makePen(style, int(width), lb->lbColor);
  if ((style & PS_STYLE_MASK) == PS_USERSTYLE) {
    if (!pStyle || cStyle == 0 || cStyle > 16) {
      // Plain delete is enough because the pen has not been registered.
      delete p;
      return nullptr;
    }
    p->user.assign(pStyle, pStyle + cStyle);
  }
  if (lb->lbStyle == BS_NULL) p->style = PS_NULL;
  registerObject(p);
  return reinterpret_cast<HPEN>(p);
}

// ---- brushes --------------------------------------------------------------------
HBRUSH CreateSolidBrush(COLORREF color) {
  Brush* b = makeBrush(BS_SOLID, color, 0);
  registerObject(b);
  return reinterpret_cast<HBRUSH>(b);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  Brush* b = makeBrush(BS_HATCHED, color, hatch);
  registerObject(b);
  return reinterpret_cast<HBRUSH>(b);
}

HBRUSH CreatePatternBrush(HBITMAP hbm) {
  Bitmap* bm = as<Bitmap>(hbm, OBJ_BITMAP);
  if (!bm) return nullptr;
  // pull() comes first so that a DIB contributes what the program last wrote to its memory. The
  // pixels are then copied, so the caller may delete or redraw the bitmap without changing the
  // brush.
  bm->pull();
  Brush* b = makeBrush(BS_PATTERN, 0, 0);
  b->patW = bm->w;
  b->patH = bm->h;
  b->patMono = bm->bpp == 1;
  b->pattern.assign(bm->data, bm->data + size_t(bm->w) * bm->h);
  for (auto& p : b->pattern) p &= 0x00FFFFFF;
  registerObject(b);
  return reinterpret_cast<HBRUSH>(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID:
      return CreateSolidBrush(lb->lbColor);
    case BS_NULL:
      // The shared stock brush, not a new one; DeleteObject on it succeeds and frees nothing.
      return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED:
      return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
    case BS_PATTERN8X8:
      return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default:
      return nullptr;
  }
}

// ---- bitmaps --------------------------------------------------------------------
HBITMAP PlatformCreateBitmap32(int cx, int cy, void** bits) {
  if (cx <= 0 || cy <= 0 || cx > 32768 || cy > 32768) return nullptr;
  Bitmap* b = newBitmap(cx, cy, 32);
  // The program may write straight to these pixels as long as the bitmap lives. Such writes do not
  // raise the change count by themselves.
  if (bits) *bits = b->data;
  return reinterpret_cast<HBITMAP>(b);
}

DWORD PlatformBitmapChangeCount(HBITMAP bmp) {
  Bitmap* b = as<Bitmap>(bmp, OBJ_BITMAP);
  return b ? b->changes.load(std::memory_order_acquire) : 0;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  if (cx <= 0 || cy <= 0 || cx > 32768 || cy > 32768) return nullptr;
  DC* dc = hdc ? toDC(hdc) : nullptr;
  if (hdc && !dc) return nullptr;
  int bpp = 32;
  // Monochrome only for a memory DC that holds a 1 bpp bitmap. No DC at all gives 32 bpp, while a
  // bad handle has already failed.
  if (dc && dc->memory && dc->bmp() && dc->bmp()->bpp == 1) bpp = 1;
  return reinterpret_cast<HBITMAP>(newBitmap(cx, cy, bpp));
}

HBITMAP CreateBitmap(int cx, int cy, UINT planes, UINT bpp, const void* bits) {
  if (cx <= 0 || cy <= 0 || cx > 32768 || cy > 32768 || planes != 1) return nullptr;
  if (bpp != 1 && bpp != 32 && bpp != 24 && bpp != 16 && bpp != 8 && bpp != 4) return nullptr;
  Bitmap* b = newBitmap(cx, cy, bpp == 1 ? 1 : 32);
  if (bits) SetBitmapBits(reinterpret_cast<HBITMAP>(b), 0xFFFFFFFF, bits);
  return reinterpret_cast<HBITMAP>(b);
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return nullptr;
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

// Device-dependent bits: 1 bpp rows padded to 16 bits, 32 bpp rows as BGRX.
LONG GetBitmapBits(HBITMAP hbm, LONG cb, LPVOID bits) {
  Bitmap* b = as<Bitmap>(hbm, OBJ_BITMAP);
  if (!b || cb < 0) return 0;
  b->pull();
  if (b->bpp == 1) {
    // Rows are padded to whole 16-bit words: 17 pixels take 4 bytes.
    int stride = ((b->w + 15) / 16) * 2;
    LONG total = stride * b->h;
    if (!bits) return total;
    LONG n = std::min(cb, total);
    auto* out = static_cast<BYTE*>(bits);
    // Cleared first because the loop below only sets the bits of non-black pixels.
    std::memset(out, 0, size_t(n));
    for (int y = 0; y < b->h; y++)
      for (int x = 0; x < b->w; x++) {
        LONG i = y * stride + x / 8;
        if (i >= n) return n;
        if (b->data[size_t(y) * b->w + x] & 0xFFFFFF) out[i] |= BYTE(0x80 >> (x % 8));
      }
    return n;
  }
  LONG total = b->w * b->h * 4;
  if (!bits) return total;
  LONG n = std::min(cb, total);
  std::memcpy(bits, b->data, size_t(n));
  return n;
}

// Overwrites the pixels from the top, using at most cb bytes, and returns how many were used. The
// surface is flushed before and marked dirty after, and push() carries the result to a DIB's
// memory.
LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* bits) {
  Bitmap* b = as<Bitmap>(hbm, OBJ_BITMAP);
  if (!b || !bits) return 0;
  if (b->surf) cairo_surface_flush(b->surf);
  if (b->bpp == 1) {
    int stride = ((b->w + 15) / 16) * 2;
    LONG total = stride * b->h;
    // cb is capped before the cast: 0xFFFFFFFF, which CreateBitmap passes, would otherwise become
    // -1.
    LONG n = std::min<LONG>(LONG(std::min<DWORD>(cb, 0x7FFFFFFF)), total);
    auto* in = static_cast<const BYTE*>(bits);
    for (int y = 0; y < b->h; y++)
      for (int x = 0; x < b->w; x++) {
        LONG i = y * stride + x / 8;
        if (i >= n) goto done1;
        b->data[size_t(y) * b->w + x] = (in[i] & (0x80 >> (x % 8))) ? 0xFFFFFF : 0;
      }
  done1:
    if (b->surf) cairo_surface_mark_dirty(b->surf);
    b->push();
    return n;
  }
  LONG total = b->w * b->h * 4;
  LONG n = std::min<LONG>(LONG(std::min<DWORD>(cb, 0x7FFFFFFF)), total);
  std::memcpy(b->data, bits, size_t(n));
  if (b->surf) cairo_surface_mark_dirty(b->surf);
  b->push();
  return n;
}

BOOL GetBitmapDimensionEx(HBITMAP hbm, LPSIZE sz) {
  if (!as<Bitmap>(hbm, OBJ_BITMAP) || !sz) return FALSE;
  sz->cx = sz->cy = 0;
  return TRUE;
}

// ---- generic object functions -------------------------------------------------
DWORD GetObjectType(HGDIOBJ h) {
  Object* o = as<Object>(h, 0);
  if (!o) return 0;
  if (o->type == OBJ_DC) return static_cast<DC*>(o)->memory ? OBJ_MEMDC : OBJ_DC;
  if (o->type == OBJ_ICON_INTERNAL) return 0;
  if (o->type == OBJ_PEN && !static_cast<Pen*>(o)->user.empty()) return OBJ_EXTPEN;
  return o->type;
}

// A null pv asks for the size of the structure. Structures are built locally and copied out, and a
// buffer that is too small gives 0; fonts alone may be copied in part. Regions and types not
// handled here give 0.
int GetObject(HGDIOBJ h, int c, LPVOID pv) {
  Object* o = as<Object>(h, 0);
  if (!o) return 0;
  switch (o->type) {
    case OBJ_PEN: {
      auto* p = static_cast<Pen*>(o);
      if (!pv) return sizeof(LOGPEN);
      if (c < int(sizeof(LOGPEN))) return 0;
      LOGPEN lp{};
      lp.lopnStyle = p->style | p->endcap | p->join | (p->geometric ? PS_GEOMETRIC : 0);
      lp.lopnWidth.x = p->width;
      lp.lopnColor = p->color;
      std::memcpy(pv, &lp, sizeof lp);
      return sizeof(LOGPEN);
    }
    case OBJ_BRUSH: {
      auto* b = static_cast<Brush*>(o);
      if (!pv) return sizeof(LOGBRUSH);
      if (c < int(sizeof(LOGBRUSH))) return 0;
      LOGBRUSH lb{};
      lb.lbStyle = b->style;
      lb.lbColor = b->color;
      lb.lbHatch = ULONG_PTR(b->hatch);
      std::memcpy(pv, &lb, sizeof lb);
      return sizeof(LOGBRUSH);
    }
    case OBJ_FONT: {
      auto* f = static_cast<Font*>(o);
      if (!pv) return sizeof(LOGFONTA);
      int n = std::min<int>(c, sizeof(LOGFONTA));
      if (n <= 0) return 0;
      std::memcpy(pv, &f->lf, size_t(n));
      return n;
    }
    case OBJ_BITMAP: {
      auto* b = static_cast<Bitmap*>(o);
      BITMAP bm{};
      bm.bmType = 0;
      bm.bmWidth = b->w;
      bm.bmHeight = b->h;
      bm.bmPlanes = 1;
      bm.bmBitsPixel = WORD(b->dib ? b->dibBpp : b->bpp);
      bm.bmWidthBytes = b->dib ? b->dibStride : b->bpp == 1 ? ((b->w + 15) / 16) * 2 : b->w * 4;
      // Only DIB sections expose their bits: shared ones the drawing pixels themselves, others the
      // separate copy that pull() and push() convert from and to.
      bm.bmBits = b->dib ? (b->shared ? static_cast<void*>(b->data) : static_cast<void*>(b->userBits)) : nullptr;
      if (!pv) return sizeof(BITMAP);
      // The buffer size decides which structure a DIB section returns; a null pv has already been
      // answered with the size of the plain BITMAP.
      if (b->dib && c >= int(sizeof(DIBSECTION))) {
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = b->w;
        ds.dsBmih.biHeight = b->bottomUp ? b->h : -b->h;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = WORD(b->dibBpp);
        ds.dsBmih.biCompression = (b->masks[0] | b->masks[1] | b->masks[2]) ? BI_BITFIELDS : BI_RGB;
        ds.dsBmih.biSizeImage = DWORD(b->dibStride) * DWORD(b->h);
        ds.dsBmih.biClrUsed = DWORD(b->pal.size());
        for (int k = 0; k < 3; k++) ds.dsBitfields[k] = b->masks[k];
        std::memcpy(pv, &ds, sizeof ds);
        return sizeof(DIBSECTION);
      }
      if (c < int(sizeof(BITMAP))) return 0;
      std::memcpy(pv, &bm, sizeof bm);
      return sizeof(BITMAP);
    }
    case OBJ_REGION:
      return 0;
    default:
      return 0;
  }
}

BOOL DeleteObject(HGDIOBJ h) {
  Object* o = as<Object>(h, 0);
  if (!o) return FALSE;
  // DCs and icons are refused here. Stock objects report success but stay.
  if (o->type == OBJ_DC || o->type == OBJ_ICON_INTERNAL) return FALSE;
  if (o->stock) return TRUE;
  if (o->selected > 0) {
    // Still selected into a DC: freed when the DC lets go of it, so the DC
    // never draws with freed memory.
    o->deletePending = true;
    return TRUE;
  }
  destroyObject(o);
  return TRUE;
}

BOOL GdiFlush() { return TRUE; }

// ---- palettes -------------------------------------------------------------------
HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) return nullptr;
  Palette* p = new Palette;
  p->type = OBJ_PAL;
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  registerObject(p);
  return reinterpret_cast<HPALETTE>(p);
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries) {
  Palette* p = as<Palette>(palette, OBJ_PAL);
  if (!p) return 0;
  UINT size = UINT(p->entries.size());
  if (!entries) return size;
  if (start >= size) return 0;
  // Compares with what is left rather than adding start and count, which could wrap. With 20
  // entries, start 18 and count 5 copies 2.
  UINT copied = count < size - start ? count : size - start;
  for (UINT i = 0; i < copied; ++i) entries[i] = p->entries[start + i];
  return copied;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
  DC* dc = toDC(hdc);
  if (!dc || (palette && !as<Palette>(palette, OBJ_PAL))) return nullptr;
  // A null dc->palette stands for the default palette, so the caller gets the stock handle back,
  // and selecting that handle stores null again.
  HPALETTE previous = dc->palette ? dc->palette : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  dc->palette = palette == GetStockObject(DEFAULT_PALETTE) ? nullptr : palette;
  return previous;
}

// No entries are remapped, hence 0; GDI_ERROR is for a bad handle.
UINT RealizePalette(HDC hdc) { return toDC(hdc) ? 0 : GDI_ERROR; }
