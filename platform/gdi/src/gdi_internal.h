#pragma once
// Internal model of the drawing layer: every handle points at an Object
// registered in a global table, so stale or foreign handles are refused
// instead of being dereferenced.
#include <cairo.h>

#include <atomic>
#include <cstdint>
#include <utility>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/wingdi.h"
#include "platform/wingdi_record.h"

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayout PangoLayout;

namespace gdi {

constexpr DWORD OBJ_ICON_INTERNAL = 0x100;

struct Object {
  DWORD type = 0;
  bool stock = false;
  // Number of DC selections (and saved DC states) holding it; stock objects
  // are selected from many threads at once, hence atomic.
  std::atomic<int> selected{0};
  std::atomic<bool> deletePending{false};  // DeleteObject while selected: freed on release
  virtual ~Object() = default;
};

struct Pen : Object {
  UINT style = PS_SOLID;  // PS_STYLE_MASK part
  UINT endcap = PS_ENDCAP_ROUND;
  UINT join = PS_JOIN_ROUND;
  bool geometric = false;
  int width = 0;
  COLORREF color = 0;
  std::vector<DWORD> user;  // PS_USERSTYLE lengths
  bool dcPen = false;       // DC_PEN: colour comes from the DC
};

struct Bitmap;

struct Brush : Object {
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  std::vector<uint32_t> pattern;  // BS_PATTERN: pixels (0x00RRGGBB), patW x patH
  int patW = 0, patH = 0;
  bool patMono = false;  // mono pattern: 0 -> text colour, 1 -> background colour
  bool dcBrush = false;  // DC_BRUSH
};

struct Font : Object {
  LOGFONTA lf{};
  std::string family;  // UTF-8
  PangoFontDescription* desc = nullptr;
  // filled lazily under the text lock
  bool metricsDone = false;
  TEXTMETRICA tm{};
  int ulPos = 1, ulThick = 1, stPos = 0;
  std::unordered_map<uint32_t, int> advances;  // by code point
  uint64_t serial = 0;
  ~Font() override;
};

struct Bitmap : Object {
  int w = 0, h = 0;
  int bpp = 32;              // 1 for monochrome bitmaps (pixels kept as 0 / 0xFFFFFF)
  uint32_t* data = nullptr;  // top-down, stride w*4
  std::vector<uint32_t> own;
  // DIB sections: the caller's bits. A 32-bit top-down DIB shares `data`;
  // any other layout is converted in before and out after every drawing call.
  bool dib = false;
  bool bottomUp = false;
  bool shared = true;
  int dibBpp = 32;
  int dibStride = 0;
  BYTE* userBits = nullptr;
  std::vector<BYTE> userOwn;
  std::vector<RGBQUAD> pal;
  DWORD masks[3] = {0, 0, 0};
  cairo_surface_t* surf = nullptr;  // RGB24 view
  cairo_surface_t* argb = nullptr;  // ARGB32 view of the same pixels (lazily)
  // Moved on by every call on a DC that draws into the bitmap, as it starts,
  // and once more as drawing into it ends (push): PlatformBitmapChangeCount.
  std::atomic<uint32_t> changes{0};
  void changed() { changes.fetch_add(1, std::memory_order_acq_rel); }
  ~Bitmap() override;
  cairo_surface_t* surface();
  cairo_surface_t* argbSurface();
  // bottom-up DIBs: bring caller's bits in before drawing, write back after.
  void pull();
  void push();
};

struct Palette : Object {
  std::vector<PALETTEENTRY> entries;
};

struct Region : Object {
  std::vector<RECT> r;  // y-x banded, non-overlapping, sorted
  RECT box{0, 0, 0, 0};
  void setRect(int l, int t, int rr, int b);
  void finish();  // recompute box
  int kind() const { return r.empty() ? NULLREGION : r.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }
};

struct Icon : Object {
  Bitmap* color = nullptr;  // may be null (mono icon)
  Bitmap* mask = nullptr;
  bool fIcon = true;
  DWORD hotX = 0, hotY = 0;
  bool alpha = false;  // colour carries per-pixel alpha
  ~Icon() override;
};

struct DCState {
  Pen* pen = nullptr;
  Brush* brush = nullptr;
  Font* font = nullptr;
  Bitmap* bitmap = nullptr;
  COLORREF text = 0, bk = 0xFFFFFF;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  UINT align = TA_LEFT | TA_TOP;
  int polyFill = ALTERNATE;
  int stretch = BLACKONWHITE;
  int arcDir = AD_COUNTERCLOCKWISE;
  int mapMode = MM_TEXT;
  int charExtra = 0;
  POINT vpOrg{0, 0}, winOrg{0, 0}, brushOrg{0, 0}, cur{0, 0};
  SIZE vpExt{1, 1}, winExt{1, 1};
  COLORREF dcBrush = 0xFFFFFF, dcPen = 0;
  std::shared_ptr<std::vector<RECT>> clip;  // application clip, device units; null = none
  RECT clipBox{0, 0, 0, 0};
};

// The log of a recording DC (or of a thread's recording DCs).
struct RecordLog {
  std::mutex m;
  std::vector<GdiRecord> v;
};

struct DC : Object {
  bool memory = true;
  std::shared_ptr<RecordLog> rec;  // set: the DC's calls are logged
  Bitmap* target = nullptr;        // window DC: the surface bitmap (not "selected")
  int orgX = 0, orgY = 0;          // DC (0,0) inside the target bitmap
  bool hasVis = false;
  std::vector<RECT> vis;  // device units
  DCState s;
  std::vector<DCState> saved;
  int styleCounter = 0;  // dash phase across LineTo calls
  // effective clip in bitmap coordinates (cached)
  bool clipDirty = true;
  std::vector<RECT> eff;
  RECT effBox{0, 0, 0, 0};
  cairo_t* cr = nullptr;     // cached context on `crFor`, clip applied unless crClipStale
  bool crClipStale = false;  // the clip changed since it was applied to `cr`
  Bitmap* crFor = nullptr;
  HPALETTE palette = nullptr;  // selected logical palette, null for the default one
  // A window DC that follows its window: placed again (see placeIfMoved)
  // when windows have moved since `placedAt`.
  bool follows = false;
  uint64_t placedAt = 0;
  ~DC() override;
  Bitmap* bmp() const { return memory ? s.bitmap : target; }
};

// ---- registry ----
std::mutex& registryMutex();
void registerObject(Object* o);
bool isLive(const void* h);
template <class T>
T* as(const void* h, DWORD type) {
  if (!h || !isLive(h)) return nullptr;
  Object* o = static_cast<Object*>(const_cast<void*>(h));
  if (type && o->type != type) return nullptr;
  return static_cast<T*>(o);
}
// The DC of a handle, placed where its window is now when it follows one.
DC* toDC(HDC h);
// A following DC is given its window's place again when windows moved
// since it was last placed.
void placeIfMoved(DC* dc, HDC h);
// Printer DCs: their device capabilities, and their job ended with the DC.
bool printerCaps(HDC hdc, int index, int* value);
void printerDeleted(HDC hdc);
void release(Object* o);  // selection count down; frees deletePending objects
void acquire(Object* o);
void destroyObject(Object* o);

// ---- bitmaps ----
Bitmap* newBitmap(int w, int h, int bpp);  // pixels zeroed (black)
Bitmap* stockMonoBitmap();

// ---- DIB rows ----
int dibStrideFor(int w, int bpp);
bool dibFormatOk(int bpp, DWORD compression);
void dibRowToPix(const BYTE* row, int w, int bpp, const RGBQUAD* pal, int palN, const DWORD* masks, uint32_t* out);
void pixRowToDib(const uint32_t* in, int w, int bpp, const RGBQUAD* pal, int palN, const DWORD* masks, BYTE* row);
bool brushPixelAt(DC* dc, const struct Paint& p, int x, int y, uint32_t* out);

// ---- pixels ----
inline uint32_t toPix(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF toColor(uint32_t p) { return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16); }
COLORREF resolveColor(COLORREF c);  // PALETTERGB / PALETTEINDEX -> plain RGB
uint32_t rop2Apply(int rop2, uint32_t p, uint32_t d);
uint32_t rop3Apply(uint8_t rop3, uint32_t p, uint32_t s, uint32_t d);

// ---- DC helpers ----
// Effective clip of the DC in bitmap coordinates.
const std::vector<RECT>& effectiveClip(DC* dc);
void markClipDirty(DC* dc);
// Logical -> bitmap coordinates: window origin, extents (in the scaling
// mapping modes), viewport origin, then the DC's place in its bitmap.
inline bool scaledMapping(const DC* dc) { return dc->s.mapMode != MM_TEXT; }
inline int mulDivRound(int v, int num, int den) {
  if (den == 0) return v;
  int64_t p = int64_t(v) * num;
  int64_t q = p >= 0 ? (p + (den > 0 ? den : -den) / 2) / den : (p - (den > 0 ? den : -den) / 2) / den;
  return int(q);
}
inline int devX(DC* dc, int x) {
  int v = x - dc->s.winOrg.x;
  if (scaledMapping(dc)) v = mulDivRound(v, dc->s.vpExt.cx, dc->s.winExt.cx);
  return v + dc->s.vpOrg.x + dc->orgX;
}
inline int devY(DC* dc, int y) {
  int v = y - dc->s.winOrg.y;
  if (scaledMapping(dc)) v = mulDivRound(v, dc->s.vpExt.cy, dc->s.winExt.cy);
  return v + dc->s.vpOrg.y + dc->orgY;
}
// Device units (relative to the DC origin) -> logical.
inline int logX(DC* dc, int X) {
  int v = X - dc->s.vpOrg.x;
  if (scaledMapping(dc)) v = mulDivRound(v, dc->s.winExt.cx, dc->s.vpExt.cx);
  return v + dc->s.winOrg.x;
}
inline int logY(DC* dc, int Y) {
  int v = Y - dc->s.vpOrg.y;
  if (scaledMapping(dc)) v = mulDivRound(v, dc->s.winExt.cy, dc->s.vpExt.cy);
  return v + dc->s.winOrg.y;
}
// A logical rectangle in bitmap coordinates; an axis the mapping flips is
// put back in order, so an inverted rectangle stays empty as in MM_TEXT.
inline RECT mapRect(DC* dc, const RECT& r) {
  RECT d{devX(dc, r.left), devY(dc, r.top), devX(dc, r.right), devY(dc, r.bottom)};
  if (scaledMapping(dc) && (dc->s.vpExt.cx < 0) != (dc->s.winExt.cx < 0)) std::swap(d.left, d.right);
  if (scaledMapping(dc) && (dc->s.vpExt.cy < 0) != (dc->s.winExt.cy < 0)) std::swap(d.top, d.bottom);
  return d;
}
// Scale factors of the mapping (1 in MM_TEXT).
inline double scaleX(const DC* dc) {
  return scaledMapping(dc) && dc->s.winExt.cx ? double(dc->s.vpExt.cx) / dc->s.winExt.cx : 1.0;
}
inline double scaleY(const DC* dc) {
  return scaledMapping(dc) && dc->s.winExt.cy ? double(dc->s.vpExt.cy) / dc->s.winExt.cy : 1.0;
}
// A cairo context on the target with the effective clip, antialias off and
// identity transform in bitmap pixel coordinates; null if nothing to draw.
cairo_t* beginCairo(DC* dc);
void endCairo(DC* dc, cairo_t* cr);
void monoFix(Bitmap* b);

// How a shape's pixels get their colour.
struct Paint {
  enum Kind { None, Solid, BrushPaint } kind = None;
  uint32_t pix = 0;  // Solid
  const Brush* brush = nullptr;
};
Paint penPaint(DC* dc);  // None for PS_NULL
Paint brushPaint(DC* dc, const Brush* br);
Paint solidPaint(COLORREF c);
// Fills the current path of `pathFn` (in bitmap coordinates) with `paint`
// under `rop2`; fillRule even-odd/winding.
template <class F>
void fillShape(DC* dc, const Paint& paint, int rop2, cairo_fill_rule_t rule, F&& pathFn);
void fillShapeImpl(DC* dc, const Paint& paint, int rop2, cairo_fill_rule_t rule, void (*fn)(cairo_t*, void*), void* ctx,
                   double strokeWidth = 0);
template <class F>
void fillShape(DC* dc, const Paint& paint, int rop2, cairo_fill_rule_t rule, F&& pathFn) {
  auto thunk = [](cairo_t* cr, void* c) { (*static_cast<F*>(c))(cr); };
  fillShapeImpl(dc, paint, rop2, rule, thunk, &pathFn);
}
// Fills integer rectangles (bitmap coordinates; right/bottom exclusive).
void fillRects(DC* dc, const Paint& paint, int rop2, const RECT* rs, size_t n);
// Draws a pen line in device (bitmap) coordinates, excluding the end point.
void penLine(DC* dc, int x0, int y0, int x1, int y1, bool lastPoint = false);
// Draws a closed or open outline through points (bitmap coordinates).
void penPolyline(DC* dc, const std::vector<POINT>& pts, bool closed);
// Strokes an outline path for wide pens.
template <class F>
void strokeWide(DC* dc, F&& pathFn);
void strokeWideImpl(DC* dc, void (*fn)(cairo_t*, void*), void* ctx);
template <class F>
void strokeWide(DC* dc, F&& pathFn) {
  auto thunk = [](cairo_t* cr, void* c) { (*static_cast<F*>(c))(cr); };
  strokeWideImpl(dc, thunk, &pathFn);
}
bool penIsThin(DC* dc);  // cosmetic or width <= 1
// Flattens a path built by pathFn into point lists (closed sub-paths flagged).
struct Flat {
  std::vector<POINT> pts;
  bool closed = false;
};
template <class F>
std::vector<Flat> flatten(F&& pathFn);
std::vector<Flat> flattenImpl(void (*fn)(cairo_t*, void*), void* ctx);
template <class F>
std::vector<Flat> flatten(F&& pathFn) {
  auto thunk = [](cairo_t* cr, void* c) { (*static_cast<F*>(c))(cr); };
  return flattenImpl(thunk, &pathFn);
}

// ---- recording ----
// Number of DCs that log now: while it is 0 a CallRecord costs one load.
extern std::atomic<int> recordingDCs;
void attachLog(DC* dc, std::shared_ptr<RecordLog> log);  // null detaches
std::shared_ptr<RecordLog> threadLog();                  // null unless the thread records
// Logs one drawing call on a recording DC, unless it is made from inside
// another logged call; the DC's state is taken when the call returns.
class CallRecord {
 public:
  CallRecord(HDC hdc, const char* name);
  ~CallRecord();
  CallRecord(const CallRecord&) = delete;
  CallRecord& operator=(const CallRecord&) = delete;
  bool on() const { return on_; }
  void args(std::initializer_list<int> v) { r_.args.insert(r_.args.end(), v); }
  void rect(const RECT* rc);
  void points(const POINT* pts, long n);
  void region(HRGN rgn);
  void text(const char* s, long n);
  void color(COLORREF c) { r_.color = c; }
  void brush(HBRUSH b);

 private:
  HDC hdc_;
  bool on_ = false;
  bool counted_ = false;
  GdiRecord r_;
};
#define GDI_RECORD(hdc, name, ...)        \
  ::gdi::CallRecord gdiRec_((hdc), name); \
  if (gdiRec_.on()) gdiRec_.args({__VA_ARGS__})
#define GDI_RECORD_DO(stmt) \
  if (gdiRec_.on()) gdiRec_.stmt

// ---- regions ----
Region* newRegion();
void regionFromRows(Region* rg, int top, const std::vector<std::vector<std::pair<int, int>>>& rows);
void combine(std::vector<RECT>& out, const std::vector<RECT>& a, const std::vector<RECT>& b, int mode);
void normalizeRects(std::vector<RECT>& v);  // arbitrary rects -> banded union

// ---- text ----
std::string gbkToUtf8(const char* s, size_t n);
std::mutex& textMutex();
Font* defaultFont();
void ensureMetrics(Font* f);
int charAdvance(Font* f, uint32_t cp);                     // pixels, under textMutex
PangoLayout* layoutFor(Font* f, const std::string& utf8);  // cached, under textMutex
// Splits GBK text into characters: byte offsets and code points.
struct Ch {
  int off, len;
  uint32_t cp;
};
std::vector<Ch> splitGbk(const char* s, int n);
int textWidth(DC* dc, const char* s, int n);
void drawTextRun(DC* dc, int x, int y, const char* s, int n, const int* dx, UINT align, bool opaque,
                 const RECT* clipRc);

// ---- system colours ----
DWORD sysColor(int i);
Brush* sysBrush(int i);
// The brush a drawing call is given: a system colour index plus one (1 to 31)
// stands for that colour's brush; null for no brush.
Brush* brushArg(HBRUSH h);

}  // namespace gdi
