// Fonts: the fontconfig set-up, LOGFONT to pango descriptions, metrics and
// glyph advances.
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gdi_internal.h"
#include "platform/winstr.h"

// Builds fonts from LOGFONT requests and measures text with pango and fontconfig.
// CreateFontIndirect turns a request into a pango description with its em size in pixels,
// registers the Font and returns its address as the handle. Metrics and advances are worked out on
// first use and kept on the Font, while finished layouts go into one shared cache keyed by the
// font's serial. GBK text is split into code points first, and its width is the sum of their
// advances. The helpers that touch pango do not lock: a caller takes textMutex once around them.
extern const unsigned char kPlatformFontsConf[];
extern const size_t kPlatformFontsConfSize;

namespace gdi {

// pango and fontconfig objects are not thread-safe: every use is under this.
std::mutex& textMutex() {
  // Never deleted, so the lock still works while static objects are torn down at exit. It is not
  // recursive: code that holds it must not call textWidth, CreateFontIndirect or anything else
  // that takes it.
  static auto* m = new std::mutex();
  return *m;
}

namespace {
// GBK double-byte code -> Unicode code point + 1 (0: not looked up yet).
std::atomic<uint32_t> gbkTable[65536];

// The slot is lead byte then trail byte: D6 D0 uses slot 0xD6D0 and stores U+4E2D as 0x4E2E. A
// failed conversion is cached as '?' too. Threads may fill a slot at the same time, but they store
// the same value and nothing else depends on it, so relaxed order is enough.
uint32_t gbkCodePoint(unsigned char lead, unsigned char trail) {
  unsigned idx = (unsigned(lead) << 8) | trail;
  uint32_t v = gbkTable[idx].load(std::memory_order_relaxed);
  if (v) return v - 1;
  char two[2] = {char(lead), char(trail)};
  bool ok = false;
  std::string u = platform::GbkToUtf8(std::string(two, 2), &ok);
  uint32_t cp = '?';
  if (ok && !u.empty()) {
    gunichar c = g_utf8_get_char_validated(u.data(), gssize(u.size()));
    if (c != gunichar(-1) && c != gunichar(-2)) cp = c;
  }
  gbkTable[idx].store(cp + 1, std::memory_order_relaxed);
  return cp;
}
}  // namespace

std::string gbkToUtf8(const char* s, size_t n) {
  std::string out;
  if (!s || n == 0) return out;
  bool ascii = true;
  for (size_t i = 0; i < n; i++)
    if (static_cast<unsigned char>(s[i]) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return std::string(s, n);
  // Two GBK bytes give at most four UTF-8 bytes and a lone byte gives one, so twice the input
  // length is enough.
  out.reserve(n * 2);
  for (const Ch& c : splitGbk(s, int(std::min<size_t>(n, 0x7FFFFFFF)))) {
    char buf[8];
    int len = g_unichar_to_utf8(c.cp, buf);
    out.append(buf, size_t(len));
  }
  return out;
}

namespace {
struct TextEnv {
  PangoFontMap* map = nullptr;
  PangoContext* ctx = nullptr;
  FcConfig* config = nullptr;
  PangoLanguage* lang = nullptr;
};

// Set up once, on first use, and kept for the life of the process. The font list comes from the
// file in PLATFORM_FONTS_CONF, else from the built-in configuration; if neither loads or the fonts
// cannot be built, fontconfig's own default set-up is used.
TextEnv& env() {
  static TextEnv* e = [] {
    auto* t = new TextEnv();
    FcInit();
    FcConfig* cfg = FcConfigCreate();
    bool ok = false;
    const char* path = std::getenv("PLATFORM_FONTS_CONF");
    if (path && *path) ok = FcConfigParseAndLoad(cfg, reinterpret_cast<const FcChar8*>(path), FcTrue);
    // fontconfig reads this buffer up to a zero byte, so the built-in text must end with one.
    if (!ok) ok = FcConfigParseAndLoadFromMemory(cfg, kPlatformFontsConf, FcTrue);
    if (ok) ok = FcConfigBuildFonts(cfg);
    if (!ok) {
      FcConfigDestroy(cfg);
      cfg = FcInitLoadConfigAndFonts();
    }
    t->config = cfg;
    t->map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (t->map && PANGO_IS_FC_FONT_MAP(t->map)) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(t->map), cfg);
    t->ctx = pango_font_map_create_context(t->map);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_FULL);
    // Metric hinting rounds advances to whole pixels, which keeps the integer widths from
    // charAdvance in step with laid-out glyphs.
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(t->ctx, fo);
    cairo_font_options_destroy(fo);
    pango_cairo_context_set_resolution(t->ctx, 96);
    t->lang = pango_language_from_string("zh-cn");
    pango_context_set_language(t->ctx, t->lang);
    return t;
  }();
  return *e;
}

// Serials are not reused, unlike addresses: a new Font allocated where a freed one stood cannot
// pick up the old one's cached layouts.
std::atomic<uint64_t> fontSerial{1};

std::string faceOf(const LOGFONTA& lf) {
  // One byte longer than the field, so the name is terminated even when it fills lfFaceName.
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
  const char* f = face;
  if (*f == '@') f++;  // vertical variants use the same glyphs here
  std::string u = gbkToUtf8(f, std::strlen(f));
  if (u.empty()) {
    if ((lf.lfPitchAndFamily & 0x3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN) return "NSimSun";
    return "SimSun";
  }
  return u;
}

// Pixel size of the em square for a LOGFONT height.
int emFor(const LOGFONTA& lf, PangoFontDescription* desc) {
  if (lf.lfHeight < 0) return std::min<int>(-lf.lfHeight, 2000);
  if (lf.lfHeight == 0) return 12;
  // Positive heights give the cell (ascent + descent): scale by the font's ratio.
  pango_font_description_set_absolute_size(desc, 100.0 * PANGO_SCALE);
  PangoFontMetrics* m = pango_context_get_metrics(env().ctx, desc, env().lang);
  double cell = (pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / double(PANGO_SCALE);
  pango_font_metrics_unref(m);
  if (cell <= 0) cell = 100;
  return std::max(1, std::min(2000, int(std::lround(lf.lfHeight * 100.0 / cell))));
}

struct LayoutCache {
  std::unordered_map<std::string, PangoLayout*> map;
  void clear() {
    for (auto& kv : map) g_object_unref(kv.second);
    map.clear();
  }
};
LayoutCache& layouts() {
  static auto* c = new LayoutCache();
  return *c;
}

// With kerning, ligatures and contextual forms off, a character's advance does not depend on its
// neighbours, so a run is as wide as the sum charAdvance gives. The one list is shared; each
// layout takes its own reference.
PangoAttrList* noKerning() {
  static PangoAttrList* l = [] {
    PangoAttrList* a = pango_attr_list_new();
    pango_attr_list_insert(a, pango_attr_font_features_new("kern 0, liga 0, clig 0, calt 0"));
    return a;
  }();
  return l;
}
}  // namespace

Font::~Font() {
  if (desc) pango_font_description_free(desc);
}

// A single-line layout of UTF-8 text in the font, cached (caller holds the
// text lock; the layout stays valid until the next call).
PangoLayout* layoutFor(Font* f, const std::string& utf8) {
  // The separator keeps keys apart: without it, serial 1 with text "23" and serial 12 with text
  // "3" would be the same key.
  std::string key = std::to_string(f->serial);
  key += '\x01';
  key += utf8;
  auto& c = layouts();
  auto it = c.map.find(key);
  if (it != c.map.end()) return it->second;
  // Dropping the whole cache releases its only references, so a layout returned earlier may be
  // gone after this. A caller that keeps one across calls must take its own reference.
  if (c.map.size() > 8192) c.clear();
  PangoLayout* l = pango_layout_new(env().ctx);
  pango_layout_set_font_description(l, f->desc);
  pango_layout_set_attributes(l, noKerning());
  pango_layout_set_single_paragraph_mode(l, TRUE);
  pango_layout_set_text(l, utf8.data(), int(utf8.size()));
  c.map.emplace(std::move(key), l);
  return l;
}

// Fills the metrics once per font; the caller holds the text lock.
void ensureMetrics(Font* f) {
  if (f->metricsDone) return;
  TextEnv& e = env();
  PangoFontMetrics* m = pango_context_get_metrics(e.ctx, f->desc, e.lang);
  int em = int(pango_font_description_get_size(f->desc) / PANGO_SCALE);
  int asc = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(m));
  int des = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(m));
  // The cell is never shorter than the em: with em 16, ascent 13 and descent 2, the ascent becomes
  // 14.
  if (asc + des < em) asc = em - des;
  TEXTMETRICA& tm = f->tm;
  tm = TEXTMETRICA{};
  tm.tmAscent = asc;
  tm.tmDescent = des;
  tm.tmHeight = asc + des;
  tm.tmInternalLeading = std::max(0, tm.tmHeight - em);
  tm.tmExternalLeading = 0;
  tm.tmWeight = f->lf.lfWeight ? f->lf.lfWeight : FW_NORMAL;
  tm.tmItalic = f->lf.lfItalic ? 1 : 0;
  tm.tmUnderlined = f->lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = f->lf.lfStrikeOut ? 1 : 0;
  tm.tmCharSet = f->lf.lfCharSet == DEFAULT_CHARSET ? GB2312_CHARSET : f->lf.lfCharSet;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  f->ulThick = std::max(1, PANGO_PIXELS(pango_font_metrics_get_underline_thickness(m)));
  // pango measures upwards from the baseline, so an underline below it is negative; ulPos counts
  // downwards.
  f->ulPos = std::max(1, -PANGO_PIXELS(pango_font_metrics_get_underline_position(m)));
  // Keeps the underline inside the descent: position 2 and thickness 2 with descent 3 move the
  // position to 1.
  if (f->ulPos + f->ulThick > des) f->ulPos = std::max(0, des - f->ulThick);
  f->stPos = std::max(1, PANGO_PIXELS(pango_font_metrics_get_strikethrough_position(m)));
  pango_font_metrics_unref(m);
  f->metricsDone = true;
  // Average width as Windows reports it: the width of 'x' for Latin faces;
  // CJK faces report half the width of an ideograph.
  int wx = charAdvance(f, 'x');
  int wide = charAdvance(f, 0x4E2D);  // 中
  int zero = charAdvance(f, '0');
  tm.tmAveCharWidth = std::max(1, wx);
  int maxw = std::max({wx, wide, zero, charAdvance(f, 'W'), charAdvance(f, 'M')});
  tm.tmMaxCharWidth = std::max(1, maxw);
  bool fixed = charAdvance(f, 'i') == charAdvance(f, 'W');
  // In the Windows API this bit means the opposite of its name: it is set for variable-pitch
  // fonts.
  BYTE pf = TMPF_TRUETYPE | TMPF_VECTOR | (fixed ? 0 : TMPF_FIXED_PITCH);
  BYTE fam = f->lf.lfPitchAndFamily & 0xF0;
  tm.tmPitchAndFamily = BYTE(pf | (fam ? fam : (fixed ? FF_MODERN : FF_SWISS)));
}

// Measures one character and caches it by code point, zero widths included. Control codes are
// measured as a space, so a tab or newline cannot trigger layout behaviour. The throwaway layout
// leaves layoutFor's cache, and any layout just taken from it, untouched.
int charAdvance(Font* f, uint32_t cp) {
  auto it = f->advances.find(cp);
  if (it != f->advances.end()) return it->second;
  char buf[8];
  gchar* end = buf + g_unichar_to_utf8(cp < 0x20 ? 0x20 : cp, buf);
  std::string u(buf, size_t(end - buf));
  PangoLayout* l = pango_layout_new(env().ctx);
  pango_layout_set_font_description(l, f->desc);
  pango_layout_set_attributes(l, noKerning());
  pango_layout_set_text(l, u.data(), int(u.size()));
  PangoRectangle logical;
  pango_layout_get_pixel_extents(l, nullptr, &logical);
  g_object_unref(l);
  int w = std::max(0, logical.width);
  f->advances.emplace(cp, w);
  return w;
}

// Each byte belongs to exactly one entry, so offsets and lengths map back to the input. A null
// pointer or non-positive length gives an empty list.
std::vector<Ch> splitGbk(const char* s, int n) {
  std::vector<Ch> out;
  if (!s || n <= 0) return out;
  out.reserve(size_t(n));
  int i = 0;
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(Ch{i, 1, c});
      i++;
      continue;
    }
    if (c >= 0x81 && c <= 0xFE && i + 1 < n) {
      unsigned char t = static_cast<unsigned char>(s[i + 1]);
      if (t >= 0x40 && t <= 0xFE && t != 0x7F) {
        out.push_back(Ch{i, 2, gbkCodePoint(c, t)});
        i += 2;
        continue;
      }
    }
    // Only the bad byte is consumed, and the next is read afresh: 81 30 gives '?' then '0'. A lead
    // byte cut off at the end also becomes '?'.
    out.push_back(Ch{i, 1, '?'});
    i++;
  }
  return out;
}

// charExtra is added once per character, the last included, and a double-byte character counts
// once: three 8-pixel characters with an extra of 1 give 27.
int textWidth(DC* dc, const char* s, int n) {
  Font* f = dc->s.font ? dc->s.font : defaultFont();
  std::lock_guard<std::mutex> g(textMutex());
  int w = 0;
  for (const Ch& c : splitGbk(s, n)) w += charAdvance(f, c.cp) + dc->s.charExtra;
  return w;
}

}  // namespace gdi

using namespace gdi;

HFONT CreateFontIndirect(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  auto* f = new Font();
  f->type = OBJ_FONT;
  f->lf = *lf;
  // GetTextFace runs strlen on this copy, so it must be terminated whatever the caller passed.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  f->serial = fontSerial++;
  {
    std::lock_guard<std::mutex> g(textMutex());
    f->family = faceOf(f->lf);
    f->desc = pango_font_description_new();
    pango_font_description_set_family(f->desc, f->family.c_str());
    int w = f->lf.lfWeight <= 0 ? FW_NORMAL : std::min<int>(1000, std::max<int>(100, f->lf.lfWeight));
    pango_font_description_set_weight(f->desc, PangoWeight(w));
    pango_font_description_set_style(f->desc, f->lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Family, weight and style come first because emFor may measure with them; the real size is
    // set after, replacing its trial size.
    int em = emFor(f->lf, f->desc);
    pango_font_description_set_absolute_size(f->desc, double(em) * PANGO_SCALE);
  }
  // Registered last, so the handle does not count as live until the font is complete.
  registerObject(f);
  return reinterpret_cast<HFONT>(f);
}

HFONT CreateFont(int height, int width, int esc, int orient, int weight, DWORD italic, DWORD underline, DWORD strike,
                 DWORD charSet, DWORD outP, DWORD clipP, DWORD quality, DWORD pitch, LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = esc;
  lf.lfOrientation = orient;
  lf.lfWeight = weight;
  // Reduced to 0 or 1 before narrowing; a plain cast would turn 256 into 0.
  lf.lfItalic = BYTE(italic ? 1 : 0);
  lf.lfUnderline = BYTE(underline ? 1 : 0);
  lf.lfStrikeOut = BYTE(strike ? 1 : 0);
  lf.lfCharSet = BYTE(charSet);
  lf.lfOutPrecision = BYTE(outP);
  lf.lfClipPrecision = BYTE(clipP);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitch);
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRICA tm) {
  DC* dc = toDC(hdc);
  if (!dc || !tm) return FALSE;
  Font* f = dc->s.font ? dc->s.font : defaultFont();
  std::lock_guard<std::mutex> g(textMutex());
  ensureMetrics(f);
  *tm = f->tm;
  return TRUE;
}

// Reports the requested name in its original bytes, not the matched family. A null buffer asks for
// the size with terminator; otherwise the count leaves it out: "SimSun" with c = 4 copies "Sim"
// and returns 3.
int GetTextFace(HDC hdc, int c, LPSTR name) {
  DC* dc = toDC(hdc);
  if (!dc) return 0;
  Font* f = dc->s.font ? dc->s.font : defaultFont();
  int len = int(std::strlen(f->lf.lfFaceName));
  if (!name) return len + 1;
  if (c <= 0) return 0;
  int n = std::min(len, c - 1);
  std::memcpy(name, f->lf.lfFaceName, size_t(n));
  name[n] = 0;
  return n;
}

BOOL PlatformResolveFace(LPCSTR face, char* out, int cb) {
  if (!face || !out || cb <= 0) return FALSE;
  std::lock_guard<std::mutex> g(textMutex());
  TextEnv& e = env();
  std::string u = gbkToUtf8(face, std::strlen(face));
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(""));
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(u.c_str()));
  FcConfigSubstitute(e.config, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult r;
  FcPattern* m = FcFontMatch(e.config, p, &r);
  BOOL ok = FALSE;
  if (m) {
    FcChar8* fam = nullptr;
    // The string belongs to the matched pattern, so it is copied out before that pattern is
    // destroyed.
    if (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch && fam) {
      std::strncpy(out, reinterpret_cast<const char*>(fam), size_t(cb - 1));
      out[cb - 1] = 0;
      ok = TRUE;
    }
    FcPatternDestroy(m);
  }
  FcPatternDestroy(p);
  return ok;
}

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps its font caches for the life of the process in a form the
// leak checker cannot follow; they are not leaks of ours. Weak, so a program
// with its own suppression list keeps it.
extern "C" __attribute__((weak, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif

#if defined(__SANITIZE_THREAD__)
// pango matches fonts on worker threads of its own, synchronised by glib's
// futex-based locks that the race detector cannot see; the text functions
// themselves are serialised by textMutex().
extern "C" __attribute__((weak, visibility("default"))) const char* __tsan_default_suppressions() {
  return "race:libfontconfig.so\nrace:libpangoft2-1.0.so\nrace:libpango-1.0.so\nrace:libglib-2.0.so\n";
}
#endif
