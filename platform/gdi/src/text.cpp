// Text output: TextOut, ExtTextOut, extents, DrawText and DrawState.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi_internal.h"

namespace gdi {

namespace {
std::string utf8Display(const char* s, int n) {
  // Control characters would start new lines or tabs in pango; show spaces.
  std::string t(s, size_t(n));
  // Working byte by byte cannot damage a double-byte character, since GBK trail bytes start at
  // 0x40. The replacement keeps the byte count, and it runs before the conversion to UTF-8.
  for (auto& c : t)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return gbkToUtf8(t.data(), t.size());
}
}  // namespace

// Draws one run of text with its reference point at logical (x, y).
// Returns the advance of the run.
int drawTextRunEx(DC* dc, int x, int y, const char* s, int n, const int* dx, UINT align, bool opaqueCell,
                  const RECT* clipRc, int underlineByte) {
  Font* f = dc->s.font ? dc->s.font : defaultFont();
  Bitmap* b = dc->bmp();
  if (!b || n < 0) return 0;
  // Held until the function returns, so measuring, layout and drawing of a run happen as one step.
  // The font helpers below are called with it held.
  std::lock_guard<std::mutex> g(textMutex());
  ensureMetrics(f);
  std::vector<Ch> chars = splitGbk(s, n);
  std::vector<int> adv(chars.size());
  int W = 0;
  for (size_t i = 0; i < chars.size(); i++) {
    if (dx) {
      int a = 0;
      // dx has one entry per byte, not per character. A double-byte character advances by the sum
      // of its two entries: {8, 8} gives 16.
      for (int k = 0; k < chars[i].len; k++) a += dx[chars[i].off + k];
      adv[i] = a;
    } else {
      adv[i] = charAdvance(f, chars[i].cp) + dc->s.charExtra;
    }
    W += adv[i];
  }
  const TEXTMETRICA& tm = f->tm;
  int start = 0;
  // TA_CENTER contains the bit of TA_RIGHT, so it serves as the mask for the whole horizontal
  // field. For a run 100 wide, start is -100 for right, -50 for centre and 0 for left.
  switch (align & TA_CENTER) {
    case TA_RIGHT:
      start = -W;
      break;
    case TA_CENTER:
      start = -W / 2;
      break;
    default:
      break;
  }
  // Distance from the reference point down to the baseline. By default the point is the top of the
  // cell, so the baseline lies one ascent below it.
  int baseline = tm.tmAscent;
  // TA_BASELINE includes the bit of TA_BOTTOM, so the full value must be compared first; testing
  // TA_BOTTOM alone would also catch baseline alignment.
  if ((align & TA_BASELINE) == TA_BASELINE) baseline = 0;
  else if (align & TA_BOTTOM) baseline = -tm.tmDescent;
  b->pull();
  cairo_t* cr = beginCairo(dc);
  // The advance is still returned when drawing cannot start, so callers that add up positions keep
  // their layout.
  if (!cr) return W;
  double X = devX(dc, x), Y = devY(dc, y);
  if (clipRc) {
    // The clip is in device coordinates and must be set before the translate, scale and rotate
    // below, which would otherwise move it along with the text.
    RECT c = mapRect(dc, *clipRc);
    cairo_rectangle(cr, c.left, c.top, c.right - c.left, c.bottom - c.top);
    cairo_clip(cr);
    cairo_new_path(cr);
  }
  // From here on the origin is the reference point, so start and baseline are offsets from it.
  // Scaling uses absolute values, which keeps glyphs upright when an axis is reversed.
  cairo_translate(cr, X, Y);
  // in the scaling mapping modes the font and the advances are logical units
  if (scaledMapping(dc)) cairo_scale(cr, std::abs(scaleX(dc)), std::abs(scaleY(dc)));
  // lfEscapement is in tenths of a degree: 900 gives pi / 2. Cairo turns clockwise for positive
  // angles with y pointing down, so the angle is negated to turn the text counter-clockwise.
  double angle = f->lf.lfEscapement * M_PI / 1800.0;
  if (f->lf.lfEscapement % 3600 != 0) cairo_rotate(cr, -angle);
  // The background goes down before the glyphs and covers the full cell height across the advance
  // W. Since it is drawn after the rotation, it turns with the text.
  if (opaqueCell && W > 0) {
    COLORREF bk = dc->s.bk;
    cairo_set_source_rgb(cr, GetRValue(bk) / 255.0, GetGValue(bk) / 255.0, GetBValue(bk) / 255.0);
    cairo_rectangle(cr, start, baseline - tm.tmAscent, W, tm.tmHeight);
    cairo_fill(cr);
  }
  COLORREF tc = dc->s.text;
  cairo_set_source_rgb(cr, GetRValue(tc) / 255.0, GetGValue(tc) / 255.0, GetBValue(tc) / 255.0);
  // A run with natural spacing is laid out by pango as a whole. Explicit advances or extra spacing
  // need each character placed by hand at the running sum of adv, as pango knows nothing of them.
  bool perChar = dx || dc->s.charExtra != 0;
  if (!perChar) {
    PangoLayout* l = layoutFor(f, utf8Display(s, n));
    PangoLayoutLine* line = pango_layout_get_line_readonly(l, 0);
    if (line) {
      cairo_move_to(cr, start, baseline);
      pango_cairo_show_layout_line(cr, line);
    }
  } else {
    int px = start;
    for (size_t i = 0; i < chars.size(); i++) {
      PangoLayout* l = layoutFor(f, utf8Display(s + chars[i].off, chars[i].len));
      PangoLayoutLine* line = pango_layout_get_line_readonly(l, 0);
      if (line) {
        cairo_move_to(cr, px, baseline);
        pango_cairo_show_layout_line(cr, line);
      }
      px += adv[i];
    }
  }
  // Drops the current point left by cairo_move_to, so it does not join the paths of the lines
  // below.
  cairo_new_path(cr);
  // Underline and strike-out are filled across W rather than taken from the glyphs, so they also
  // cover gaps made by dx or extra spacing.
  if (f->lf.lfUnderline && W > 0) {
    cairo_rectangle(cr, start, baseline + f->ulPos, W, f->ulThick);
    cairo_fill(cr);
  }
  if (f->lf.lfStrikeOut && W > 0) {
    cairo_rectangle(cr, start, baseline - f->stPos, W, f->ulThick);
    cairo_fill(cr);
  }
  if (underlineByte >= 0) {
    int px = start;
    for (size_t i = 0; i < chars.size(); i++) {
      // The offset must be that of a character's first byte; an offset to a trail byte matches
      // nothing and draws no line. The line is as wide as that character's advance and one unit
      // thick.
      if (chars[i].off == underlineByte) {
        cairo_rectangle(cr, px, baseline + f->ulPos, adv[i], 1);
        cairo_fill(cr);
        break;
      }
      px += adv[i];
    }
  }
  endCairo(dc, cr);
  b->push();
  monoFix(b);
  return W;
}

void drawTextRun(DC* dc, int x, int y, const char* s, int n, const int* dx, UINT align, bool opaque,
                 const RECT* clipRc) {
  drawTextRunEx(dc, x, y, s, n, dx, align, opaque, clipRc, -1);
}

}  // namespace gdi

using namespace gdi;

// A negative count means the string ends at its NUL. A null pointer counts as empty whatever the
// count says.
static int textLen(LPCSTR s, int c) {
  if (!s) return 0;
  return c < 0 ? int(std::strlen(s)) : c;
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR s, int c, LPSIZE sz) {
  DC* dc = toDC(hdc);
  // Null text is accepted only with a zero count. Unlike DrawText, a negative count fails here and
  // is not taken as NUL-terminated.
  if (!dc || !sz || c < 0 || (!s && c > 0)) return FALSE;
  sz->cx = textWidth(dc, s, c);
  TEXTMETRICA tm;
  GetTextMetrics(hdc, &tm);
  // The height comes from the font, not from the text, so an empty string still has a full line's
  // height.
  sz->cy = tm.tmHeight;
  return TRUE;
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR s, int c, LPSIZE sz) { return GetTextExtentPoint32(hdc, s, c, sz); }

BOOL GetTextExtentExPoint(HDC hdc, LPCSTR s, int c, int maxExtent, int* fit, int* dxOut, LPSIZE sz) {
  DC* dc = toDC(hdc);
  if (!dc || c < 0 || (!s && c > 0)) return FALSE;
  Font* f = dc->s.font ? dc->s.font : defaultFont();
  std::vector<Ch> chars = splitGbk(s, c);
  int w = 0, nfit = 0;
  bool stopped = false;
  {
    // Covers only the charAdvance loop and is released before GetTextMetrics is called below.
    std::lock_guard<std::mutex> g(textMutex());
    for (const Ch& ch : chars) {
      w += charAdvance(f, ch.cp) + dc->s.charExtra;
      // Every byte of a character gets the same running total, so dxOut needs c entries. A single
      // byte 8 wide followed by a double-byte character 16 wide fills in 8, 24, 24.
      for (int k = 0; k < ch.len; k++)
        if (dxOut) dxOut[ch.off + k] = w;
      // The fit is counted in bytes and ends on a whole character. With those widths and maxExtent
      // 20 it is 1. Once a character does not fit, stopped keeps later ones from counting, while w
      // goes on so that sz receives the full width.
      if (!stopped && w <= maxExtent) nfit = ch.off + ch.len;
      else stopped = true;
    }
  }
  if (fit) *fit = nfit;
  if (sz) {
    TEXTMETRICA tm;
    GetTextMetrics(hdc, &tm);
    sz->cx = w;
    sz->cy = tm.tmHeight;
  }
  return TRUE;
}

BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, int* widths) {
  DC* dc = toDC(hdc);
  // Bounds the range to 65536 codes; widths must hold last - first + 1 entries.
  if (!dc || !widths || last < first || last - first > 0xFFFF) return FALSE;
  Font* f = dc->s.font ? dc->s.font : defaultFont();
  std::lock_guard<std::mutex> g(textMutex());
  for (UINT c = first; c <= last; c++) {
    uint32_t cp = c;
    if (c > 0xFF) {  // a double-byte GBK code: lead byte in the high byte
      // Code 0xB0A1 becomes the bytes B0 and A1 and is decoded as text. A pair that does not form
      // exactly one character is measured as '?'.
      char b[2] = {char(c >> 8), char(c & 0xFF)};
      auto v = splitGbk(b, 2);
      cp = v.size() == 1 ? v[0].cp : '?';
    } else if (c >= 0x80) {
      // A value from 0x80 to 0xFF is no complete GBK character alone, so it too takes the width of
      // '?'.
      cp = '?';
    }
    // The plain font advance: the DC's extra spacing is not added, unlike in GetTextExtentExPoint.
    widths[c - first] = charAdvance(f, cp);
  }
  return TRUE;
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* widths) { return GetCharWidth32(hdc, first, last, widths); }

// Shared by TextOut and ExtTextOut, which check the arguments first. With no text it can still
// fill the rectangle, and it returns TRUE either way.
static BOOL textOutAt(DC* dc, int x, int y, UINT options, const RECT* rc, LPCSTR s, UINT c, const int* dx) {
  UINT align = dc->s.align;
  bool updateCp = align & TA_UPDATECP;
  // In this mode the caller's x and y are ignored and the DC's current position is used.
  if (updateCp) {
    x = dc->s.cur.x;
    y = dc->s.cur.y;
  }
  // The rectangle is filled before the text so that the text lands on top, and it is filled even
  // when c is 0.
  if (rc && (options & ETO_OPAQUE)) {
    RECT d = mapRect(dc, *rc);
    Bitmap* b = dc->bmp();
    if (b) b->pull();
    fillRects(dc, solidPaint(dc->s.bk), R2_COPYPEN, &d, 1);
    if (b) b->push();
  }
  int w = 0;
  if (c > 0 && s) {
    // The run paints its own background cell only in OPAQUE mode, and not when the rectangle has
    // just been filled with the same colour.
    bool cell = dc->s.bkMode == OPAQUE && !(rc && (options & ETO_OPAQUE));
    w = drawTextRunEx(dc, x, y, s, int(c), dx, align, cell, (rc && (options & ETO_CLIPPED)) ? rc : nullptr, -1);
  }
  if (updateCp) {
    // The position moves along x by the advance: from 100 with a run of 40 it goes to 140 when
    // left-aligned and to 60 when right-aligned. Centred text leaves it where it was.
    if ((align & TA_CENTER) == TA_LEFT) dc->s.cur.x = x + w;
    else if ((align & TA_CENTER) == TA_RIGHT) dc->s.cur.x = x - w;
  }
  return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR s, int c) {
  GDI_RECORD(hdc, "TextOut", x, y);
  GDI_RECORD_DO(text(s, c));
  DC* dc = toDC(hdc);
  if (!dc || c < 0 || (!s && c > 0)) return FALSE;
  return textOutAt(dc, x, y, 0, nullptr, s, UINT(c), nullptr);
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR s, UINT c, const int* dx) {
  GDI_RECORD(hdc, "ExtTextOut", x, y, int(options));
  GDI_RECORD_DO(rect(rc));
  GDI_RECORD_DO(text(s, long(c)));
  DC* dc = toDC(hdc);
  if (!dc || (!s && c > 0)) return FALSE;
  return textOutAt(dc, x, y, options, rc, s, c, dx);
}

// ---- tabs ------------------------------------------------------------------------
namespace {
// Gives the next stop strictly to the right of x, so a tab standing exactly on a stop moves on to
// the following one. With origin 0 and spacing 64, x = 0 gives 64 and x = 64 gives 128.
int nextTab(int x, int origin, int nTabs, const int* tabs, int defTab) {
  if (nTabs <= 0 || !tabs) {
    int t = defTab > 0 ? defTab : 8;
    return origin + ((x - origin) / t + 1) * t;
  }
  // A single entry is a repeating distance, not one position.
  if (nTabs == 1) {
    int t = tabs[0] > 0 ? tabs[0] : defTab;
    return origin + ((x - origin) / t + 1) * t;
  }
  // Several entries are positions relative to origin, and the first one beyond x wins, so they
  // should be in ascending order. With {50, 120}, x = 60 goes to 120.
  for (int i = 0; i < nTabs; i++)
    if (origin + tabs[i] > x) return origin + tabs[i];
  // Past the last entry, stops continue at the default spacing counted from origin: with spacing
  // 64, x = 130 goes to 192.
  int t = defTab > 0 ? defTab : 8;
  return origin + ((x - origin) / t + 1) * t;
}

// Width of text with tabs expanded; draws it too when `draw`.
int tabbedRun(DC* dc, int x, int y, const char* s, int n, int nTabs, const int* tabs, int origin, int defTab, bool draw,
              bool opaque, const RECT* clip, int ulByte) {
  int pos = x, segStart = 0;
  // Runs one step past the text so that the last segment is flushed too; i == n is tested first,
  // so s[n] is not read.
  for (int i = 0; i <= n; i++) {
    if (i == n || s[i] == '\t') {
      int len = i - segStart;
      if (len > 0) {
        // Drawing and measuring take the same path, which keeps both in step. The underline offset
        // is made relative to its segment, and segments without it get -1.
        int w = draw ? drawTextRunEx(dc, pos, y, s + segStart, len, nullptr, TA_LEFT | TA_TOP, opaque, clip,
                                     ulByte >= segStart && ulByte < i ? ulByte - segStart : -1)
                     : textWidth(dc, s + segStart, len);
        pos += w;
      }
      // Only a real tab moves to a stop; the final flush does not.
      if (i < n) pos = nextTab(pos, origin, nTabs, tabs, defTab);
      segStart = i + 1;
    } else if (static_cast<unsigned char>(s[i]) >= 0x81 && i + 1 < n) {
      i++;  // trail byte of a double-byte character is never a tab
    }
  }
  return pos - x;
}
}  // namespace

LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR s, int c, int nTabs, const int* tabs, int origin) {
  GDI_RECORD(hdc, "TabbedTextOut", x, y);
  GDI_RECORD_DO(text(s, c));
  DC* dc = toDC(hdc);
  if (!dc || c < 0 || (!s && c > 0)) return 0;
  TEXTMETRICA tm;
  GetTextMetrics(hdc, &tm);
  // Tabs without a given stop fall every eight average character widths.
  int w =
      tabbedRun(dc, x, y, s, c, nTabs, tabs, origin, tm.tmAveCharWidth * 8, true, dc->s.bkMode == OPAQUE, nullptr, -1);
  // Height goes in the high word and width in the low word: height 16 and width 100 give 1048676.
  // The mask keeps a wide or negative result from spilling into the height.
  return LONG((tm.tmHeight << 16) | (w & 0xFFFF));
}

DWORD GetTabbedTextExtent(HDC hdc, LPCSTR s, int c, int nTabs, const int* tabs) {
  DC* dc = toDC(hdc);
  if (!dc || c < 0 || (!s && c > 0)) return 0;
  TEXTMETRICA tm;
  GetTextMetrics(hdc, &tm);
  // Measures from x = 0 with origin 0, so the stops count from the start of the text, while
  // TabbedTextOut takes the caller's origin.
  int w = tabbedRun(dc, 0, 0, s, c, nTabs, tabs, 0, tm.tmAveCharWidth * 8, false, false, nullptr, -1);
  return DWORD((tm.tmHeight << 16) | (w & 0xFFFF));
}

// ---- DrawText ----------------------------------------------------------------------
namespace {
// One line ready to draw. start counts bytes in the text after prefix characters were removed,
// which lets drawTextImpl find the line holding the underlined character. width must be measured
// again whenever text changes.
struct Line {
  std::string text;
  int start = 0;  // offset in the displayed text
  int width = 0;
};

// The first byte of a GBK pair. Its second byte can equal an ASCII character such as a backslash,
// so code that looks for ASCII must step over the pair.
bool isLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Measures text the way drawTextImpl will draw it, with tabs expanded or not. Wrapping, ellipsis
// and alignment all go through it, so they agree with the drawn result.
struct Measurer {
  DC* dc;
  bool tabs;
  int tabW;
  int width(const std::string& s) const {
    if (tabs) return tabbedRun(dc, 0, 0, s.data(), int(s.size()), 0, nullptr, 0, tabW, false, false, nullptr, -1);
    return textWidth(dc, s.data(), int(s.size()));
  }
};

// Cut `s` to the longest prefix (whole characters) that fits into `room`
// together with "...".
std::string endEllipsis(const Measurer& m, const std::string& s, int room, bool wordOnly) {
  static const std::string dots = "...";
  int dw = m.width(dots);
  std::vector<Ch> chars = splitGbk(s.data(), int(s.size()));
  int keep = 0;
  for (const Ch& c : chars) {
    int end = c.off + c.len;
    // Whole prefixes are measured, not single characters added up. With characters 10 wide, dots
    // 12 and room 50, three fit (42) and the fourth does not (52).
    if (m.width(s.substr(0, size_t(end))) + dw > room) break;
    keep = end;
  }
  if (wordOnly) {
    // Moves the cut back to just after the last space, which stays in front of the dots: "ab cd"
    // cut after the c becomes "ab ...". Without a space the character cut is kept.
    int k = keep;
    while (k > 0 && s[size_t(k - 1)] != ' ') k--;
    if (k > 0) keep = k;
  }
  // The dots are returned even when they alone are wider than the room.
  return s.substr(0, size_t(keep)) + dots;
}

// Keeps everything from the last separator on and shortens what comes before it, so a path may
// become "C:\...\file.txt".
std::string pathEllipsis(const Measurer& m, const std::string& s, int room) {
  size_t slash = std::string::npos;
  for (size_t i = 0; i < s.size(); i++) {
    if (isLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
      i++;
      continue;
    }
    if (s[i] == '\\' || s[i] == '/') slash = i;
  }
  // Without a separator, or with one only at the very start, there is no head to shorten, so the
  // end is cut instead.
  if (slash == std::string::npos || slash == 0) return endEllipsis(m, s, room, false);
  std::string tail = s.substr(slash);
  std::string head = s.substr(0, slash);
  std::vector<Ch> chars = splitGbk(head.data(), int(head.size()));
  // Stays -1 until at least the first character of the head fits along with the dots and the tail.
  int keep = -1;
  for (const Ch& c : chars) {
    int end = c.off + c.len;
    if (m.width(head.substr(0, size_t(end)) + "..." + tail) > room) break;
    keep = end;
  }
  // The head goes entirely. If the dots and tail are still too wide, the end is cut as well, and
  // dots then stand at both ends.
  if (keep < 0) {
    std::string t = "..." + tail;
    if (m.width(t) <= room) return t;
    return endEllipsis(m, t, room, false);
  }
  return head.substr(0, size_t(keep)) + "..." + tail;
}

// Fills each line as far as it goes and appends it to out. The paragraph holds no line breaks of
// its own; pstart is its offset in the whole text, carried into each line's start.
void wrapParagraph(const Measurer& m, const std::string& p, int pstart, int room, bool cjkBreak, bool breakWords,
                   std::vector<Line>& out) {
  std::vector<Ch> chars = splitGbk(p.data(), int(p.size()));
  size_t i = 0;
  // An empty paragraph still yields a line, so blank lines take up height.
  if (chars.empty()) {
    out.push_back(Line{"", pstart, 0});
    return;
  }
  while (i < chars.size()) {
    size_t lineStart = i;
    int lastBreak = -1;  // index of first char after a break opportunity
    size_t j = i;
    for (; j < chars.size(); j++) {
      int from = chars[lineStart].off, to = chars[j].off + chars[j].len;
      int w = m.width(p.substr(size_t(from), size_t(to - from)));
      bool space = chars[j].len == 1 && chars[j].cp == ' ';
      // A space never ends the line, since trailing spaces are trimmed later and may hang over the
      // edge. The test on j keeps at least one character on a line however narrow the room is.
      if (w > room && !space && j > lineStart) break;
      if (space) lastBreak = int(j) + 1;
      if (cjkBreak && chars[j].len == 2) {
        lastBreak = int(j) + 1;  // after an ideograph
        if (j > lineStart && w > room) break;
      }
      // A line may also break in front of a double-byte character, even straight after a Latin
      // letter.
      if (cjkBreak && j + 1 < chars.size() && chars[j + 1].len == 2) lastBreak = int(j) + 1;
    }
    size_t end;
    if (j >= chars.size()) {
      end = chars.size();
    } else if (lastBreak > int(lineStart)) {
      // With characters 8 wide and room 60, "hello world" overflows at the o of "world" (64). The
      // last break is index 6, after the space, so the line becomes "hello", 40 wide, and the next
      // one starts at the w.
      end = size_t(lastBreak);
    } else if (breakWords) {
      // With DT_EDITCONTROL a word too long for the line is split at the character that
      // overflowed.
      end = j;
    } else {
      // A word longer than the line stays whole and overflows.
      end = j;
      while (end < chars.size() && !(chars[end].len == 1 && chars[end].cp == ' ')) end++;
    }
    // Every pass must use up at least one character, or the outer loop would not end.
    if (end <= lineStart) end = lineStart + 1;
    int from = chars[lineStart].off;
    // Trailing spaces are cut from the text and the width, so that centred and right-aligned lines
    // sit correctly.
    size_t last = end;
    while (last > lineStart && chars[last - 1].len == 1 && chars[last - 1].cp == ' ') last--;
    int to = last > lineStart ? chars[last - 1].off + chars[last - 1].len : from;
    Line ln;
    ln.text = p.substr(size_t(from), size_t(to - from));
    ln.start = pstart + from;
    ln.width = m.width(ln.text);
    out.push_back(ln);
    // Spaces at the break are swallowed, so wrapped lines do not start with them. Leading spaces
    // of the paragraph itself stay on its first line.
    i = end;
    while (i < chars.size() && chars[i].len == 1 && chars[i].cp == ' ') i++;
  }
}
}  // namespace

// Works in fixed order: read the flags, strip prefixes, split into lines, shorten them, then
// either measure or draw. modify is the caller's buffer for DT_MODIFYSTRING, or null when the text
// must not change.
static int drawTextImpl(HDC hdc, LPSTR modify, LPCSTR s, int c, LPRECT rc, UINT fmt, LPDRAWTEXTPARAMS params) {
  DC* dc = toDC(hdc);
  if (!dc || !rc) return 0;
  int n = textLen(s, c);
  TEXTMETRICA tm;
  GetTextMetrics(hdc, &tm);
  int lineH = tm.tmHeight + ((fmt & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  int tabChars = 8;
  // The tab length comes from bits 8 to 15 of fmt when DT_TABSTOP is set and they are not zero; a
  // positive iTabLength overrides it.
  if ((fmt & DT_TABSTOP) && ((fmt >> 8) & 0xFF)) tabChars = int((fmt >> 8) & 0xFF);
  if (params && params->iTabLength > 0) tabChars = params->iTabLength;
  // Those bits are shared with flags such as DT_NOCLIP, DT_CALCRECT and DT_NOPREFIX. They are
  // cleared so that a tab length is not taken for flags further down: a length of 4 has the same
  // bit as DT_CALCRECT.
  if (fmt & DT_TABSTOP) fmt &= ~0xFF00u | DT_TABSTOP;
  Measurer m{dc, (fmt & DT_EXPANDTABS) != 0, tabChars * tm.tmAveCharWidth};
  RECT box = *rc;
  if (params) {
    box.left += params->iLeftMargin;
    box.right -= params->iRightMargin;
  }
  // The width between the margins, against which wrapping, ellipsis and alignment are worked out.
  int room = box.right - box.left;

  // Prefix characters: "&x" underlines x, "&&" is one "&".
  std::string text;
  // Byte offset of the underlined character in the stripped text, or -1. "&Save && e&xit" becomes
  // "Save & exit" with offset 0.
  int ulByte = -1;
  bool prefix = !(fmt & DT_NOPREFIX);
  for (int i = 0; i < n; i++) {
    unsigned char ch = static_cast<unsigned char>(s[i]);
    if (prefix && ch == '&') {
      if (i + 1 < n && s[i + 1] == '&') {
        text += '&';
        i++;
        continue;
      }
      // Only the first prefix sets the underline; later ones are just removed. A lone '&' at the
      // very end is dropped too.
      if (i + 1 < n && ulByte < 0 && !(fmt & DT_HIDEPREFIX)) ulByte = int(text.size());
      continue;
    }
    text += char(ch);
    if (isLead(ch) && i + 1 < n) text += s[++i];
  }

  std::vector<Line> lines;
  bool single = fmt & DT_SINGLELINE;
  bool cjkBreak = !(fmt & DT_NOFULLWIDTHCHARBREAK);
  size_t at = 0;
  while (true) {
    size_t e = at;
    if (!single) {
      while (e < text.size() && text[e] != '\r' && text[e] != '\n') {
        // Steps over both bytes of a pair, so the scan stays on character boundaries.
        if (isLead(static_cast<unsigned char>(text[e])) && e + 1 < text.size()) e++;
        e++;
      }
    } else {
      e = text.size();
    }
    std::string para = text.substr(at, e - at);
    // In single-line mode each line break byte becomes one space, which leaves the byte offsets
    // unchanged.
    if (single)
      for (auto& ch : para)
        if (ch == '\r' || ch == '\n') ch = ' ';
    if ((fmt & DT_WORDBREAK) && !single)
      wrapParagraph(m, para, int(at), room, cjkBreak, (fmt & DT_EDITCONTROL) != 0, lines);
    else lines.push_back(Line{para, int(at), m.width(para)});
    if (e >= text.size()) break;
    // A CR followed by LF counts as one break; either one alone counts as a break too.
    if (text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') e++;
    at = e + 1;
    // Text ending in a line break gets a last empty line: "a\n" gives two lines.
    if (at >= text.size()) {
      lines.push_back(Line{"", int(at), 0});
      break;
    }
  }
  // Empty input has no lines and height 0, although the loop above has added an empty one.
  if (n == 0) lines.clear();

  UINT ell = fmt & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
  // Measuring skips the ellipsis, as DT_CALCRECT has to report the size of the full text.
  if (ell && !(fmt & DT_CALCRECT)) {
    for (auto& ln : lines) {
      if (ln.width <= room) continue;
      if (fmt & DT_PATH_ELLIPSIS) ln.text = pathEllipsis(m, ln.text, room);
      else ln.text = endEllipsis(m, ln.text, room, (fmt & DT_WORD_ELLIPSIS) && !(fmt & DT_END_ELLIPSIS));
      ln.width = m.width(ln.text);
    }
    // The written text is the displayed one, with prefix characters already gone. Wrapped or
    // multi-line text is not written back.
    if ((fmt & DT_MODIFYSTRING) && modify && lines.size() == 1 && c != 0) {
      // the caller's buffer must hold the text plus up to four characters
      std::string out = lines[0].text;
      size_t cap = size_t(n) + 4;
      if (out.size() > cap) out.resize(cap);
      std::memcpy(modify, out.data(), out.size());
      modify[out.size()] = 0;
    }
  }

  int total = int(lines.size()) * lineH;
  int maxW = 0;
  for (auto& ln : lines) maxW = std::max(maxW, ln.width);
  if (params) params->uiLengthDrawn = UINT(n);
  if (fmt & DT_CALCRECT) {
    // Only right and bottom change. The margins are added back, so a later draw into this
    // rectangle has exactly maxW as its room.
    rc->right = rc->left + maxW + (params ? params->iLeftMargin + params->iRightMargin : 0);
    rc->bottom = rc->top + total;
    return total;
  }
  int y = box.top;
  if (single) {
    if (fmt & DT_VCENTER) y = box.top + (box.bottom - box.top - lineH) / 2;
    else if (fmt & DT_BOTTOM) y = box.bottom - lineH;
  }
  const RECT* clip = (fmt & DT_NOCLIP) ? nullptr : &box;
  // A rectangle without room on the device (right <= left or bottom <= top
  // there, as a zero-width column's cell after its margins) shows nothing:
  // an inverted one is not taken for the rectangle between its edges.
  // Where the y axis runs upwards, top above bottom is the normal way.
  if (clip && (devX(dc, box.right) <= devX(dc, box.left) || devY(dc, box.bottom) <= devY(dc, box.top))) lines.clear();
  bool opaque = dc->s.bkMode == OPAQUE;
  for (auto& ln : lines) {
    int x = box.left;
    // Each line is placed by its own width: room 100 and width 40 start 30 in from the left.
    if (fmt & DT_CENTER) x = box.left + (room - ln.width) / 2;
    else if (fmt & DT_RIGHT) x = box.right - ln.width;
    // Turns the offset into one within this line. It is -1 when the character belongs to another
    // line or lies beyond the end of a shortened one.
    int ul = (ulByte >= ln.start && ulByte < ln.start + int(ln.text.size()) && !(fmt & DT_HIDEPREFIX))
                 ? ulByte - ln.start
                 : -1;
    if (!ln.text.empty()) {
      if (fmt & DT_PREFIXONLY) {
        // only the underline of the prefix character
        if (ul >= 0) {
          int px = x + m.width(ln.text.substr(0, size_t(ul)));
          std::vector<Ch> one = splitGbk(ln.text.data() + ul, int(ln.text.size()) - ul);
          int w = one.empty() ? 0 : m.width(ln.text.substr(size_t(ul), size_t(one[0].len)));
          Font* f = dc->s.font ? dc->s.font : defaultFont();
          // fillRects takes device coordinates, so every edge is mapped here, while drawTextRunEx
          // maps its own.
          RECT u{devX(dc, px), devY(dc, y + tm.tmAscent + f->ulPos), devX(dc, px + w),
                 devY(dc, y + tm.tmAscent + f->ulPos + 1)};
          fillRects(dc, solidPaint(dc->s.text), R2_COPYPEN, &u, 1);
        }
      } else if (m.tabs) {
        // The line's own x is the tab origin, so stops fall at the same distances as in Measurer,
        // which measures from 0.
        tabbedRun(dc, x, y, ln.text.data(), int(ln.text.size()), 0, nullptr, x, m.tabW, true, opaque, clip, ul);
      } else {
        drawTextRunEx(dc, x, y, ln.text.data(), int(ln.text.size()), nullptr, TA_LEFT | TA_TOP, opaque, clip, ul);
      }
    }
    y += lineH;
  }
  if (single && (fmt & (DT_VCENTER | DT_BOTTOM))) {
    int top = (fmt & DT_VCENTER) ? box.top + (box.bottom - box.top - lineH) / 2 : box.bottom - lineH;
    // The result is the distance from the top of the rectangle to the bottom of the text. In the
    // box of 40 with a 16 high line, centred text returns 12 + 16 = 28.
    return top - rc->top + total;
  }
  return total;
}

int DrawText(HDC hdc, LPCSTR s, int c, LPRECT rc, UINT fmt) {
  GDI_RECORD(hdc, "DrawText");
  GDI_RECORD_DO(rect(rc));
  GDI_RECORD_DO(args({int(fmt)}));
  GDI_RECORD_DO(text(s, c));
  // Null text passes only with a count of 0 and is then replaced by an empty string.
  if (!s && c != 0) return 0;
  return drawTextImpl(hdc, nullptr, s ? s : "", c, rc, fmt, nullptr);
}

int DrawTextEx(HDC hdc, LPSTR s, int c, LPRECT rc, UINT fmt, LPDRAWTEXTPARAMS params) {
  GDI_RECORD(hdc, "DrawTextEx");
  GDI_RECORD_DO(rect(rc));
  GDI_RECORD_DO(args({int(fmt)}));
  GDI_RECORD_DO(text(s, c));
  if (!s && c != 0) return 0;
  if (params && params->cbSize != sizeof(DRAWTEXTPARAMS)) return 0;
  // The string is passed twice, as the buffer to modify and as the source. The changed text is
  // copied back only after all lines have been built from the original.
  return drawTextImpl(hdc, s, s ? s : "", c, rc, fmt, params);
}

// ---- DrawState and GrayString ---------------------------------------------------------
BOOL DrawState(HDC hdc, HBRUSH br, DRAWSTATEPROC proc, LPARAM lData, WPARAM wData, int x, int y, int cx, int cy,
               UINT flags) {
  GDI_RECORD(hdc, "DrawState", x, y, cx, cy, int(flags));
  DC* dc = toDC(hdc);
  if (!dc) return FALSE;
  UINT kind = flags & 0xF;
  const char* text = reinterpret_cast<const char*>(lData);
  if ((kind == DST_TEXT || kind == DST_PREFIXTEXT) && text) {
    // A zero wData means the text ends at its NUL.
    int len = wData ? int(wData) : int(std::strlen(text));
    // A zero width or height is filled in from the content, each side by itself; a size the caller
    // gave is kept.
    if (cx == 0 || cy == 0) {
      RECT m{0, 0, 0, 0};
      DrawText(hdc, text, len, &m, DT_CALCRECT | DT_SINGLELINE | (kind == DST_TEXT ? DT_NOPREFIX : 0));
      if (cx == 0) cx = m.right;
      if (cy == 0) cy = m.bottom;
    }
  } else if (kind == DST_BITMAP && (cx == 0 || cy == 0)) {
    BITMAP bm{};
    if (GetObject(reinterpret_cast<HGDIOBJ>(lData), sizeof bm, &bm)) {
      if (cx == 0) cx = bm.bmWidth;
      if (cy == 0) cy = bm.bmHeight;
    }
  } else if (kind == DST_ICON && (cx == 0 || cy == 0)) {
    ICONINFO ii{};
    if (GetIconInfo(reinterpret_cast<HICON>(lData), &ii)) {
      BITMAP bm{};
      GetObject(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
      if (cx == 0) cx = bm.bmWidth;
      // An icon without a colour bitmap keeps both its masks in one bitmap, one above the other,
      // so a 64 high bitmap means a 32 high icon.
      if (cy == 0) cy = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
      // GetIconInfo creates these bitmaps for the caller, who must delete them.
      DeleteObject(ii.hbmColor);
      DeleteObject(ii.hbmMask);
    }
  }
  if (cx <= 0 || cy <= 0) return FALSE;
  // Plain text needs no recolouring, so it is drawn straight onto hdc and skips the scratch
  // bitmap.
  if ((kind == DST_TEXT || kind == DST_PREFIXTEXT) && !(flags & (DSS_DISABLED | DSS_MONO | DSS_UNION))) {
    RECT r{x, y, x + cx, y + cy};
    UINT f = DT_SINGLELINE | DT_NOCLIP | (kind == DST_TEXT ? DT_NOPREFIX : 0);
    if (flags & DSS_HIDEPREFIX) f |= DT_HIDEPREFIX;
    if (flags & DSS_PREFIXONLY) f |= DT_PREFIXONLY;
    if (flags & DSS_RIGHT) f |= DT_RIGHT;
    int mode = SetBkMode(hdc, TRANSPARENT);
    DrawText(hdc, text, wData ? int(wData) : -1, &r, f);
    SetBkMode(hdc, mode);
    return TRUE;
  }
  // Render the image into a white scratch bitmap first.
  HDC mem = CreateCompatibleDC(hdc);
  HBITMAP bmp = CreateCompatibleBitmap(hdc, cx, cy);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT all{0, 0, cx, cy};
  // White is the neutral ground: pixels left untouched are too light to count as ink below.
  FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  BOOL ok = TRUE;
  switch (kind) {
    case DST_TEXT:
    case DST_PREFIXTEXT: {
      SelectObject(mem, GetCurrentObject(hdc, OBJ_FONT));
      SetBkMode(mem, TRANSPARENT);
      // Black keeps the glyphs under the darkness limit whatever text colour hdc has; the final
      // colour is applied by paintAt.
      SetTextColor(mem, (flags & (DSS_DISABLED | DSS_MONO | DSS_UNION)) ? RGB(0, 0, 0) : GetTextColor(hdc));
      int len = wData ? int(wData) : int(std::strlen(text));
      RECT r{0, 0, cx, cy};
      UINT f = DT_SINGLELINE | DT_NOCLIP | (kind == DST_TEXT ? DT_NOPREFIX : 0);
      if (flags & DSS_HIDEPREFIX) f |= DT_HIDEPREFIX;
      if (flags & DSS_PREFIXONLY) f |= DT_PREFIXONLY;
      if (flags & DSS_RIGHT) f |= DT_RIGHT;
      DrawText(mem, text, len, &r, f);
      break;
    }
    case DST_ICON:
      ok = DrawIconEx(mem, 0, 0, reinterpret_cast<HICON>(lData), cx, cy, 0, nullptr, DI_NORMAL);
      break;
    case DST_BITMAP: {
      HDC src = CreateCompatibleDC(hdc);
      HGDIOBJ o2 = SelectObject(src, reinterpret_cast<HGDIOBJ>(lData));
      ok = BitBlt(mem, 0, 0, cx, cy, src, 0, 0, SRCCOPY);
      // The caller's bitmap is taken out of src before that DC is deleted.
      SelectObject(src, o2);
      DeleteDC(src);
      break;
    }
    case DST_COMPLEX:
      ok = proc ? proc(mem, lData, wData, cx, cy) : FALSE;
      break;
    default:
      // An unknown kind fails but still runs through the cleanup at the end.
      ok = FALSE;
  }
  if (ok) {
    if (!(flags & (DSS_DISABLED | DSS_MONO | DSS_UNION)) && kind != DST_TEXT && kind != DST_PREFIXTEXT) {
      BitBlt(hdc, x, y, cx, cy, mem, 0, 0, SRCCOPY);
    } else {
      // Paint the image's dark pixels in one colour (embossed when disabled).
      DC* m = toDC(mem);
      Bitmap* b = m->bmp();
      std::vector<RECT> ink;
      for (int yy = 0; yy < cy; yy++)
        for (int xx = 0; xx < cx; xx++) {
          uint32_t p = b->data[size_t(yy) * b->w + xx];
          // The weights add up to 100, so lum runs from 0 to 25500 and the limit 19200 is grey
          // level 192. Grey 128 gives 12800 and is ink; grey 192 gives exactly 19200 and is not.
          int lum = int((p >> 16) & 0xFF) * 30 + int((p >> 8) & 0xFF) * 59 + int(p & 0xFF) * 11;
          if (lum < 19200) ink.push_back(RECT{xx, yy, xx + 1, yy + 1});
        }
      Bitmap* t = dc->bmp();
      if (t) t->pull();
      auto paintAt = [&](int ox, int oy, COLORREF col, const Brush* brush) {
        // Works on a copy, because a disabled image paints the same ink twice at different
        // offsets.
        std::vector<RECT> rs = ink;
        for (auto& r : rs) {
          r.left = devX(dc, x + ox + r.left);
          // Only the top left corner is mapped. Each ink pixel stays one device pixel in size even
          // when the DC's mapping scales.
          r.right = r.left + 1;
          r.top = devY(dc, y + oy + r.top);
          r.bottom = r.top + 1;
        }
        Paint p = brush ? brushPaint(dc, brush) : solidPaint(col);
        fillRects(dc, p, R2_COPYPEN, rs.data(), rs.size());
      };
      if (flags & DSS_DISABLED) {
        // The light copy, shifted by one, must go first. The dark copy then covers most of it and
        // leaves a bright edge at the lower right, which gives the embossed look.
        paintAt(1, 1, GetSysColor(COLOR_3DHILIGHT), nullptr);
        paintAt(0, 0, GetSysColor(COLOR_3DSHADOW), nullptr);
      } else if (flags & DSS_MONO) {
        Brush* b2 = as<Brush>(br, OBJ_BRUSH);
        // Without a brush the ink takes the text colour of hdc.
        paintAt(0, 0, GetTextColor(hdc), b2);
      } else if (flags & DSS_UNION) {
        paintAt(0, 0, GetSysColor(COLOR_HIGHLIGHT), nullptr);
      } else {
        // normal text
        paintAt(0, 0, GetTextColor(hdc), nullptr);
      }
      if (t) {
        t->push();
        monoFix(t);
      }
    }
  }
  // The scratch bitmap has to be deselected before it can be deleted, and the DC goes last.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  return ok;
}

BOOL GrayString(HDC hdc, HBRUSH br, BOOL(CALLBACK* proc)(HDC, LPARAM, int), LPARAM lData, int c, int x, int y, int cx,
                int cy) {
  GDI_RECORD(hdc, "GrayString", x, y, cx, cy);
  DC* dc = toDC(hdc);
  if (!dc) return FALSE;
  // Text colour and background mode are changed on the caller's own DC, so both are put back on
  // the way out, whether drawing worked or not.
  COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  int oldMode = SetBkMode(hdc, TRANSPARENT);
  BOOL ok;
  if (proc) {
    // the callback draws the text itself, in the grey text colour
    POINT org;
    // Shifts the origin by (x, y) in device units, so what the callback draws at (0, 0) lands
    // there. org receives the old origin, which is then set back as an absolute value.
    OffsetViewportOrgEx(hdc, x, y, &org);
    ok = proc(hdc, lData, c);
    SetViewportOrgEx(hdc, org.x, org.y, nullptr);
  } else {
    const char* s = reinterpret_cast<const char*>(lData);
    // Without a callback lData is the string itself, and a count of 0 means it ends at its NUL.
    ok = s ? TextOut(hdc, x, y, s, c ? c : int(std::strlen(s))) : FALSE;
  }
  SetBkMode(hdc, oldMode);
  SetTextColor(hdc, old);
  return ok;
}
