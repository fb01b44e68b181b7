// "RichEdit20A": an edit control whose text carries character formats
// (font, size, effects, colours, links) and paragraph formats (alignment,
// indents), laid out with word wrap and drawn run by run. Positions are
// character positions: a GBK character counts one, a paragraph mark counts
// one ("\r"; WM_GETTEXT and plain-text streams give "\r\n").
#include "common.h"
#include "edit_shared.h"
#include "notify.h"
#include "richedit_doc.h"

#include <climits>
#include <map>
#include <memory>
#include <unordered_map>

namespace ctl {
namespace {
using namespace re;

// Converts twips to pixels at 15 twips a pixel (1440 twips an inch at 96 dpi), rounding to the
// nearest: 180 gives 187 / 15 = 12, 7 gives 0 and 8 gives 1. Negative values are mirrored, so -180
// gives -12 and hanging indents round like ordinary ones.
int px(LONG twips) { return (int)(twips >= 0 ? (twips + 7) / 15 : -((-twips + 7) / 15)); }

// The screen font realized for one character format, with its metrics and the advance widths
// measured so far, keyed by character code. Re::fonts holds these under the same index as the
// format in Re::cfs, and onNcDestroy deletes the handles.
struct FontInfo {
  HFONT font = nullptr;
  int ascent = 0, descent = 0;
  std::unordered_map<uint16_t, int> widths;
};

// One laid-out line. y is counted from the top of the content, without scrolling, while x already
// includes the left edge of the format rectangle, the indent and the alignment shift. Users
// subtract the scroll offsets and add the rectangle's top themselves.
struct Line {
  LONG start, end;  // [start, end): end is where the next line starts
  int y, height, ascent, x;
};

// A copy of the whole text, its formats and the selection. The formats are kept as table indexes;
// that is enough because cfs and pfs only grow, so an old index still means the same format when
// the snapshot is restored.
struct Snap {
  std::vector<uint16_t> ch;
  std::vector<uint32_t> cf, pf;
  LONG selStart, selEnd;
};

// The state of one control. ch, cf, pf and autoLink run in parallel, one entry per character, and
// the last entry is the final paragraph mark. The loops that search forward for kMark have no
// bounds check and rely on that mark, so no edit may remove it or leave the arrays with different
// lengths.
struct Re {
  std::vector<uint16_t> ch{kMark};
  std::vector<uint32_t> cf{0}, pf{0};
  std::vector<CharFmt> cfs;
  std::vector<ParaFmt> pfs{ParaFmt()};
  std::vector<uint8_t> autoLink{0};
  // Index in cfs of the default format, which EM_SETCHARFORMAT changes when neither the selection
  // nor all text is named. It starts as entry 0, which onNcCreate adds.
  uint32_t defCf = 0;
  LONG selStart = 0, selEnd = 0;  // selEnd is where the caret is
  long insCf = -1;                // format for text typed at an empty selection
  // The most characters that user input may bring the text to. Replacements made by messages such
  // as EM_REPLACESEL, and whole-text loads, do not look at it.
  LONG limit = 32767;
  DWORD mask = 0;
  DWORD options = 0;  // ECO_AUTOWORDSELECTION (the others live in the style)
  bool modified = false, focus = false, tracking = false, hideSel = false, autoUrl = false;
  bool caretShown = false;
  bool bkSys = true;
  COLORREF bk = 0;
  LONG target = 0;  // 0: wrap to the window; 1: no wrap; else line width in twips
  HFONT wmFont = nullptr;
  // layout
  std::vector<Line> lines;
  // For each character, its offset from the x of its line and its advance width in pixels. layout
  // fills both, and they are valid only while dirty is false.
  std::vector<int> cx, cw;
  // dirty makes layout lazy: an edit sets it and the next function that needs lines calls layout.
  // inScrollUpdate stops updateScroll from re-entering itself when showing or hiding a scroll bar
  // resizes the client area and brings a WM_SIZE back.
  bool dirty = true, inScrollUpdate = false;
  int contentH = 0, contentW = 0;
  int scrollY = 0, scrollX = 0;
  int marginL = 1, marginR = 1;
  RECT fmt{};
  // Set when the format rectangle was given explicitly; formatRect then returns fmt and ignores
  // the client area and the margins.
  bool fmtSet = false;
  FORMATRANGE band{};  // the last range measured without drawing, for EM_DISPLAYBAND
  bool hasBand = false;
  // Held by pointer so that a FontInfo& stays valid when the vector grows. paint depends on this:
  // it keeps a reference to the run's font while linkFont may add another.
  std::vector<std::unique_ptr<FontInfo>> fonts;
  // undo: one step, which an undo turns into its redo
  Snap undo;
  // There is one snapshot, so at most one of canUndo and canRedo is true, and it tells which way
  // the snapshot leads. typing is true while the last recorded edit belongs to a run of typing
  // that later characters may join.
  bool canUndo = false, canRedo = false, typing = false;
  // The ordered selection seen at the last check, against which selChangeCheck decides whether the
  // selection has changed.
  CHARRANGE lastSel{0, 0};
  bool inNotify = false;
  // The first byte of a two-byte character that has arrived by WM_CHAR and waits for its second
  // byte; 0 when none is pending.
  int lead = 0;
  // The text length without the final mark. It is also the last valid caret position, so ch[len()]
  // can be read and is that mark.
  LONG len() const { return (LONG)ch.size() - 1; }
};

// Returns the index of an equal format or adds a new one. Equal formats therefore share an index,
// and runs can be compared by index alone. Adding may move the table, so a reference into cfs must
// not be used after this call; the callers here work on copies.
uint32_t internCf(Re* e, const CharFmt& f) {
  for (size_t i = 0; i < e->cfs.size(); ++i)
    if (e->cfs[i] == f) return (uint32_t)i;
  e->cfs.push_back(f);
  return (uint32_t)e->cfs.size() - 1;
}
uint32_t internPf(Re* e, const ParaFmt& f) {
  for (size_t i = 0; i < e->pfs.size(); ++i)
    if (e->pfs[i] == f) return (uint32_t)i;
  e->pfs.push_back(f);
  return (uint32_t)e->pfs.size() - 1;
}

// Turns a font into a character format, with the default font for a null handle. The height goes
// from pixels to twips with its sign dropped, so an lfHeight of -12 becomes 180 (9 points), which
// is also the fallback for height 0. A weight of 0 counts as 400, and 600 or more sets the bold
// effect.
CharFmt fmtFromFont(HFONT f) {
  LOGFONTA lf{};
  GetObject(f ? f : platform::ui::DefaultFont(), sizeof lf, &lf);
  CharFmt c;
  c.height = std::abs(lf.lfHeight) * 15;
  if (!c.height) c.height = 180;
  c.weight = (WORD)(lf.lfWeight ? lf.lfWeight : 400);
  if (c.weight >= 600) c.effects |= CFE_BOLD;
  if (lf.lfItalic) c.effects |= CFE_ITALIC;
  if (lf.lfUnderline) c.effects |= CFE_UNDERLINE, c.underlineType = CFU_UNDERLINE;
  if (lf.lfStrikeOut) c.effects |= CFE_STRIKEOUT;
  c.charset = lf.lfCharSet;
  c.pitch = lf.lfPitchAndFamily;
  strncpy(c.face, lf.lfFaceName, LF_FACESIZE - 1);
  return c;
}

// Returns the screen font of format i, creating it at first use. i must be a valid index in cfs.
// The reference survives later calls because the entries are held by pointer.
FontInfo& fontOf(Re* e, uint32_t i) {
  if (e->fonts.size() <= i) e->fonts.resize(i + 1);
  if (!e->fonts[i]) {
    const CharFmt& c = e->cfs[i];
    LOGFONTA lf{};
    // A negative height asks for the character height without internal leading. At least one pixel
    // is kept, since a height of 0 would make GDI choose a default size.
    lf.lfHeight = -std::max(1, px(c.height));
    // The bold effect decides, not the stored weight alone: with it the font gets at least 700,
    // without it at most 500. A format of weight 600 with the bold bit cleared is thus drawn at
    // 500.
    lf.lfWeight = (c.effects & CFE_BOLD) ? std::max<int>(700, c.weight) : std::min<int>(c.weight, 500);
    lf.lfItalic = (c.effects & CFE_ITALIC) ? 1 : 0;
    lf.lfUnderline = (c.effects & (CFE_UNDERLINE | CFE_LINK)) ? 1 : 0;
    lf.lfStrikeOut = (c.effects & CFE_STRIKEOUT) ? 1 : 0;
    lf.lfCharSet = c.charset;
    lf.lfPitchAndFamily = c.pitch;
    strncpy(lf.lfFaceName, c.face[0] ? c.face : "宋体", LF_FACESIZE - 1);
    auto fi = std::make_unique<FontInfo>();
    fi->font = CreateFontIndirect(&lf);
    TEXTMETRICA tm = screenFontMetrics(fi->font);
    fi->ascent = tm.tmAscent;
    fi->descent = tm.tmDescent;
    e->fonts[i] = std::move(fi);
  }
  return *e->fonts[i];
}

// Fonts of auto-detected links are underlined too; they share the char's
// format index, so the underline comes from the link flag at paint time.
HFONT linkFont(Re* e, uint32_t i) {
  // Works on a copy, because internCf may grow the table. The copy with CFE_LINK set becomes a
  // format of its own, so its underlined font is cached like the others; a format that is
  // underlined already just uses its own font.
  CharFmt c = e->cfs[i];
  if (c.effects & (CFE_UNDERLINE | CFE_LINK)) return fontOf(e, i).font;
  c.effects |= CFE_LINK;
  return fontOf(e, internCf(e, c)).font;
}

// Measures a character once per format and then answers from the cache. The device context matters
// only for that first measurement, and the previous font is selected back so the cached font is
// not left in the caller's context.
int charWidth(Re* e, HDC dc, uint32_t f, uint16_t c) {
  FontInfo& fi = fontOf(e, f);
  auto it = fi.widths.find(c);
  if (it != fi.widths.end()) return it->second;
  std::string s;
  appendGbk(s, c, false);
  HGDIOBJ o = SelectObject(dc, fi.font);
  SIZE sz{};
  GetTextExtentPoint32(dc, s.c_str(), (int)s.size(), &sz);
  SelectObject(dc, o);
  fi.widths[c] = sz.cx;
  return sz.cx;
}

// The rectangle the text is laid out and clipped in, in client coordinates: the one set by
// message, or else the client area less the two margins and one pixel at the top.
RECT formatRect(HWND h, Re* e) {
  if (e->fmtSet) return e->fmt;
  RECT rc;
  GetClientRect(h, &rc);
  rc.left += e->marginL;
  rc.right -= e->marginR;
  rc.top += 1;
  return rc;
}

// Whether lines wrap. A single-line control does not, a target of 1 turns wrapping off, and a
// larger target wraps to that width whatever the style says. With target 0, horizontal scrolling
// styles turn wrapping off.
bool wraps(HWND h, Re* e) {
  if (!multi(h) || e->target == 1) return false;
  if (e->target > 1) return true;
  return !(style(h) & (ES_AUTOHSCROLL | WS_HSCROLL));
}

// Returns the first tab stop strictly right of x, so a tab has some width even when it starts on a
// stop. Only the low 24 bits of a stop are its position. Beyond the set stops the default ones
// repeat each 48 pixels: x = 50 gives 96, and so does x = 48.
int tabStop(const ParaFmt& p, int x) {
  for (int i = 0; i < p.tabCount; ++i) {
    int t = px(p.tabs[i] & 0xFFFFFF);
    if (t > x) return t;
  }
  const int step = 48;  // 720 twips
  return (x / step + 1) * step;
}

// Rebuilds lines, cx, cw and the content size when something has marked them stale, and returns at
// once otherwise, so callers may call it freely. It goes paragraph by paragraph, filling one line
// at a time. Since the text has at least its final mark, the result has at least one line.
void layout(HWND h, Re* e) {
  if (!e->dirty) return;
  e->dirty = false;
  RECT f = formatRect(h, e);
  bool wrap = wraps(h, e);
  // Without wrapping the width is half of INT_MAX rather than all of it, which leaves headroom for
  // the indents and offsets added to or taken from it.
  int wrapW = wrap ? (e->target > 1 ? px(e->target) : (int)(f.right - f.left)) : INT_MAX / 2;
  size_t n = e->ch.size();
  e->cx.assign(n, 0);
  e->cw.assign(n, 0);
  e->lines.clear();
  e->contentW = 0;
  HDC dc = GetDC(nullptr);
  int y = 0;
  size_t i = 0;
  while (i < n) {
    size_t pe = i;
    while (e->ch[pe] != kMark) ++pe;
    // The paragraph's format is the one on its mark; the copies on the other characters are only
    // kept in step with it.
    const ParaFmt& p = e->pfs[e->pf[pe]];
    y += px(p.spaceBefore);
    bool first = true;
    size_t ls = i;
    for (;;) {
      // The first line starts at p.start and the following ones at p.start + p.offset. With 300
      // and 150 twips the first line begins at 20 pixels and the others at 30; a negative offset
      // would move them left instead.
      int indent = px(first ? p.start : p.start + p.offset);
      int avail = std::max(1, wrapW - indent - px(p.right));
      int x = 0;
      size_t k = ls, lastBreak = 0;
      while (k <= pe) {
        uint16_t c = e->ch[k];
        // The mark takes no width. Tab stops are measured from the edge of the format rectangle,
        // so the indent is added to find the stop and taken off again to get the width.
        int w = c == kMark ? 0 : c == '\t' ? tabStop(p, indent + x) - indent - x : charWidth(e, dc, e->cf[k], c);
        // A line breaks before the first character that does not fit. The mark and spaces may hang
        // over the edge, and k > ls keeps at least one character on a line, however narrow the
        // window.
        if (wrap && k < pe && k > ls && x + w > avail && c != ' ') {
          if (c > 0xFF) lastBreak = k;  // a CJK character may start a line
          // Go back to the last break opportunity, or cut inside the word when the line has none.
          // With 10-pixel characters and 100 pixels, "aaaa bbbbbbb" overflows at index 10, returns
          // to 5, and the next line starts with the first b. The offsets already stored for
          // characters past the break are overwritten when that line is measured.
          if (lastBreak > ls) k = lastBreak;
          break;
        }
        e->cx[k] = x;
        e->cw[k] = w;
        x += w;
        ++k;
        // A line may end after a space, a tab or a two-byte character; the next test also lets it
        // end before a two-byte character.
        if (c == ' ' || c == '\t' || c > 0xFF) lastBreak = k;
        if (k < pe && e->ch[k] > 0xFF) lastBreak = k;
      }
      size_t le = std::min(k, pe + 1);
      // Each line must take at least one character, or the loop over the paragraph would not
      // advance.
      if (le <= ls) le = ls + 1;
      int asc = 0, desc = 0, width = 0;
      // The mark counts for the line height, which gives an empty paragraph the height of its
      // mark's font. It does not count for the width, and neither do trailing spaces, so centred
      // and right-aligned text is placed by its visible part.
      for (size_t j = ls; j < le; ++j) {
        FontInfo& fi = fontOf(e, e->cf[j]);
        asc = std::max(asc, fi.ascent);
        desc = std::max(desc, fi.descent);
        if (e->ch[j] != ' ' && e->ch[j] != kMark) width = e->cx[j] + e->cw[j];
      }
      int shift = 0;
      // With 200 pixels available and 80 used, centring shifts the line by 60 and right alignment
      // by 120. Text wider than the space is not shifted left of its indent.
      if (p.align == PFA_CENTER) shift = std::max(0, (avail - width) / 2);
      else if (p.align == PFA_RIGHT) shift = std::max(0, avail - width);
      // Without wrapping there is no real right edge to align to; avail is then only a huge
      // number.
      if (!wrap) shift = 0;
      e->lines.push_back(Line{(LONG)ls, (LONG)le, y, asc + desc, asc, (int)f.left + indent + shift});
      e->contentW = std::max(e->contentW, indent + width);
      y += asc + desc;
      if (le > pe) break;
      ls = le;
      first = false;
    }
    y += px(p.spaceAfter);
    i = pe + 1;
  }
  ReleaseDC(nullptr, dc);
  e->contentH = y;
}

// Finds the last line that starts at or before cp by binary search. A position at a wrap belongs
// to the line that starts there. Rounding mid up is needed: with lo and hi adjacent, rounding down
// would leave lo unchanged forever.
int lineOf(HWND h, Re* e, LONG cp) {
  layout(h, e);
  cp = std::max<LONG>(0, std::min(cp, e->len()));
  int lo = 0, hi = (int)e->lines.size() - 1;
  while (lo < hi) {
    int mid = (lo + hi + 1) / 2;
    if (e->lines[mid].start <= cp) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

// The client coordinates of the top left of a character, with positions outside the text clamped
// to its ends. The result can lie outside the window when the text is scrolled.
POINT posOf(HWND h, Re* e, LONG cp) {
  layout(h, e);
  RECT f = formatRect(h, e);
  cp = std::max<LONG>(0, std::min(cp, e->len()));
  const Line& l = e->lines[lineOf(h, e, cp)];
  return POINT{l.x + e->cx[cp] - e->scrollX, (LONG)f.top + l.y - e->scrollY};
}

// Picks the last line whose top is at or above y. Points above the text give the first line,
// points below it the last one, and points in paragraph spacing the line before, so the result can
// be used as an index without a check.
int lineAtY(HWND h, Re* e, int y) {
  layout(h, e);
  RECT f = formatRect(h, e);
  int yy = y - f.top + e->scrollY;
  int best = 0;
  for (size_t i = 0; i < e->lines.size(); ++i)
    if (e->lines[i].y <= yy) best = (int)i;
  return best;
}

// The caret position nearest to a point.
LONG cpFromPoint(HWND h, Re* e, POINT p) {
  const Line& l = e->lines[lineAtY(h, e, p.y)];
  LONG last = l.end - 1;
  // On a line ended by wrapping rather than by a mark, a point right of the text gives the
  // position after its last character, which is also where the next line starts.
  if (e->ch[last] != kMark && l.end <= e->len()) last = l.end;  // a wrapped line
  for (LONG k = l.start; k < l.end; ++k) {
    if (e->ch[k] == kMark) return k;
    // The middle of a character divides the positions before and after it: for one at x = 10 that
    // is 8 wide, 13 gives the position before it and 14 the one after.
    int mid = l.x + e->cx[k] + e->cw[k] / 2 - e->scrollX;
    if (p.x < mid) return k;
  }
  return std::min(last, e->len());
}

// The character under a point, or -1 when the point is beside the text.
LONG charAt(HWND h, Re* e, POINT p) {
  // Unlike cpFromPoint this does not settle for the nearest character. The point must lie inside a
  // line's height and a character's width, so paragraph spacing and the area right of a line give
  // -1.
  layout(h, e);
  RECT f = formatRect(h, e);
  int yy = p.y - f.top + e->scrollY;
  for (const Line& l : e->lines) {
    if (yy < l.y || yy >= l.y + l.height) continue;
    for (LONG k = l.start; k < l.end; ++k) {
      if (e->ch[k] == kMark) break;
      int x = l.x + e->cx[k] - e->scrollX;
      if (p.x >= x && p.x < x + e->cw[k]) return k;
    }
    return -1;
  }
  return -1;
}

// The effects as the user sees them: those of the format, plus CFE_LINK for a detected address.
// Detected links are not written into the format, so turning detection off leaves no trace in the
// text.
DWORD effectsAt(Re* e, LONG i) { return e->cfs[e->cf[i]].effects | (e->autoLink[i] ? CFE_LINK : 0); }

// Marks the characters that belong to detected addresses. The flags are resized even when
// detection is off, because painting and hit testing index autoLink by character; it must
// therefore run after each change of the text length.
void detectUrls(Re* e) {
  e->autoLink.assign(e->ch.size(), 0);
  if (!e->autoUrl) return;
  static const char* const prefixes[] = {"http://", "https://", "www.", "mailto:", "ftp://"};
  auto urlChar = [](uint16_t c) { return c > 0x20 && c < 0x7F && !strchr("<>\"{}|\\^`", (char)c); };
  LONG n = e->len();
  for (LONG i = 0; i < n; ++i) {
    // An address may start only where the character before it cannot belong to one, so "xwww.a" is
    // not a link. This also skips quickly over the rest of an ordinary word.
    if (i > 0 && urlChar(e->ch[i - 1])) continue;
    for (const char* pre : prefixes) {
      LONG k = 0, m = (LONG)strlen(pre);
      while (k < m && i + k < n && e->ch[i + k] < 0x80 && tolower(e->ch[i + k]) == pre[k]) ++k;
      if (k < m) continue;
      LONG j = i + m;
      while (j < n && urlChar(e->ch[j])) ++j;
      while (j > i + m && strchr(".,;:!?')]", (char)e->ch[j - 1])) --j;
      if (j > i + m) {
        for (LONG t = i; t < j; ++t) e->autoLink[t] = 1;
        // Continue after the address; the loop's own increment moves on to j.
        i = j - 1;
      }
      break;
    }
  }
}

// The run of link characters around `i`.
CHARRANGE linkRange(Re* e, LONG i) {
  // Extends from i in both directions over characters that are links of the same kind, detected or
  // formatted, whichever i is. Links that touch and are of one kind come out as a single range.
  // The caller has checked that i is a link.
  LONG a = i, b = i + 1;
  bool autoL = e->autoLink[i] != 0;
  auto same = [&](LONG k) { return autoL ? e->autoLink[k] != 0 : (e->cfs[e->cf[k]].effects & CFE_LINK) != 0; };
  while (a > 0 && same(a - 1)) --a;
  while (b < e->len() && same(b)) ++b;
  return CHARRANGE{a, b};
}

RECT clientRect(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  return rc;
}

// Brings the scroll position and the scroll bars in line with the layout. Callers may store any
// value in scrollY and call this to have it clamped; scrollX is only passed on to the bar, so its
// callers clamp it.
void updateScroll(HWND h, Re* e) {
  if (e->inScrollUpdate) return;
  e->inScrollUpdate = true;
  layout(h, e);
  RECT f = formatRect(h, e);
  int page = f.bottom - f.top;
  // Scrolling may go on until the last line is at the top of the window: content of 500 pixels
  // with a last line of 20 allows 480.
  int maxY = std::max(0, e->contentH - (e->lines.empty() ? 0 : e->lines.back().height));
  e->scrollY = std::max(0, std::min(e->scrollY, maxY));
  LONG st = style(h);
  if (st & WS_VSCROLL) {
    SCROLLINFO si{sizeof(si),
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  std::max(0, e->contentH - 1),
                  (UINT)std::max(0, page),
                  e->scrollY,
                  0};
    // Content that fits gives an empty range, which lets the bar disappear; with
    // ES_DISABLENOSCROLL the real range is kept instead.
    if (e->contentH <= page && !(st & ES_DISABLENOSCROLL)) si.nMax = 0, si.nPage = 0;
    SetScrollInfo(h, SB_VERT, &si, TRUE);
  }
  if (st & WS_HSCROLL) {
    int w = f.right - f.left;
    SCROLLINFO si{
        sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, e->contentW), (UINT)std::max(0, w), e->scrollX, 0};
    if (e->contentW <= w && !(st & ES_DISABLENOSCROLL)) si.nMax = 0, si.nPage = 0;
    SetScrollInfo(h, SB_HORZ, &si, TRUE);
  }
  e->inScrollUpdate = false;
}

// Rebuilds the caret at selEnd with the height of its line. CreateCaret replaces the window's
// previous caret and leaves the new one hidden, so it is shown explicitly, and only for an empty
// selection. Without the focus nothing is done, because the caret is shared between windows.
void placeCaret(HWND h, Re* e) {
  if (!e->focus) return;
  layout(h, e);
  const Line& l = e->lines[lineOf(h, e, e->selEnd)];
  CreateCaret(h, nullptr, 1, std::max(1, l.height));
  POINT p = posOf(h, e, e->selEnd);
  SetCaretPos(p.x, p.y);
  if (e->selStart == e->selEnd) ShowCaret(h);
  e->caretShown = e->selStart == e->selEnd;
}

// Moves the view by the least vertical distance that shows the caret's line, then lets
// updateScroll clamp it and set the bars.
void scrollToCaret(HWND h, Re* e) {
  layout(h, e);
  RECT f = formatRect(h, e);
  const Line& l = e->lines[lineOf(h, e, e->selEnd)];
  int page = f.bottom - f.top;
  // Scrolling down puts the line at the bottom: a line at 300 that is 20 high in a page of 200
  // gives 120. When the line is taller than the page, the smaller value l.y wins and its top is
  // shown.
  if (l.y < e->scrollY) e->scrollY = l.y;
  else if (l.y + l.height > e->scrollY + page) e->scrollY = std::min(l.y, l.y + l.height - page);
  if (!wraps(h, e)) {
    int x = l.x + e->cx[e->selEnd] - f.left;
    int w = f.right - f.left;
    // Sideways the view jumps so that a quarter of the window lies beyond the caret, which saves
    // scrolling at each typed character. With a width of 200 and the caret at 500 the offset
    // becomes 350, and the caret stands at 150.
    if (x < e->scrollX) e->scrollX = std::max(0, x - w / 4);
    else if (x >= e->scrollX + w) e->scrollX = x - w + w / 4;
  } else {
    e->scrollX = 0;
  }
  updateScroll(h, e);
}

// For changes of size, style or format: lays out again and redraws, but leaves the modified flag
// alone, does not scroll to the caret and sends no change notifications. Edits of the text go
// through changed.
void refresh(HWND h, Re* e) {
  e->dirty = true;
  updateScroll(h, e);
  InvalidateRect(h, nullptr, TRUE);
  placeCaret(h, e);
}

// The common end of each edit. Links are detected first, since painting needs one flag per
// character, then the caret is brought into view. The parent is notified last, when text, layout
// and caret agree, because it may send messages back from its handler.
void changed(HWND h, Re* e, bool notifyChange = true) {
  e->modified = true;
  detectUrls(e);
  e->dirty = true;
  scrollToCaret(h, e);
  InvalidateRect(h, nullptr, TRUE);
  placeCaret(h, e);
  if (notifyChange) {
    if (e->mask & ENM_UPDATE) notify(h, EN_UPDATE);
    if (e->mask & ENM_CHANGE) notify(h, EN_CHANGE);
  }
}

// Must be called before the edit, as it copies the state to return to. While a run of typing goes
// on, the snapshot from its start is kept: after typing "abc" one undo removes all three
// characters. Anything recorded here drops a pending redo.
void saveUndo(Re* e, bool typing) {
  e->canRedo = false;
  if (typing && e->typing && e->canUndo) return;  // a run of typing undoes at once
  e->undo = Snap{e->ch, e->cf, e->pf, e->selStart, e->selEnd};
  e->canUndo = true;
  e->typing = typing;
}

LONG selMin(Re* e) { return std::min(e->selStart, e->selEnd); }
LONG selMax(Re* e) { return std::max(e->selStart, e->selEnd); }

// The format text inserted at the selection takes.
uint32_t insertFmt(Re* e) {
  // A selection passes on the format of its first character. An empty one takes the format chosen
  // for it, then that of the character before it in the same paragraph. At the start of a
  // paragraph the character that follows decides, which may be the mark itself.
  LONG a = selMin(e), b = selMax(e);
  if (a != b) return e->cf[a];
  if (e->insCf >= 0) return (uint32_t)e->insCf;
  if (a > 0 && e->ch[a - 1] != kMark) return e->cf[a - 1];
  return e->cf[a];
}

// Every character takes the paragraph format of its paragraph's mark.
void normalizeParas(Re* e, LONG from, LONG to) {
  while (from > 0 && e->ch[from - 1] != kMark) --from;
  // from has been moved back to the start of its paragraph, so each pass handles a whole
  // paragraph. The loop stops after the one whose mark is at or after `to`.
  LONG i = from;
  LONG n = (LONG)e->ch.size();
  while (i < n) {
    LONG pe = i;
    while (e->ch[pe] != kMark) ++pe;
    for (LONG k = i; k < pe; ++k) e->pf[k] = e->pf[pe];
    i = pe + 1;
    if (pe >= to) break;
  }
}

// Replaces [a, b) by the characters of `f` (formats given per character) or
// of `codes` in the format `fmt`. Returns the number inserted.
LONG replaceRange(Re* e, LONG a, LONG b, const std::vector<uint16_t>& codes, uint32_t fmt, const Frag* f = nullptr) {
  // Read before anything is erased: the paragraph that holds the end of the range lends its format
  // to the inserted text. A plain mark typed into a paragraph therefore gives two paragraphs of
  // the same format.
  uint32_t para = e->pf[std::min<LONG>(b, e->len())];
  e->ch.erase(e->ch.begin() + a, e->ch.begin() + b);
  e->cf.erase(e->cf.begin() + a, e->cf.begin() + b);
  e->pf.erase(e->pf.begin() + a, e->pf.begin() + b);
  LONG n = f ? (LONG)f->ch.size() : (LONG)codes.size();
  std::vector<uint32_t> cfs(n), pfs(n, para);
  if (f) {
    for (LONG i = 0; i < n; ++i) {
      cfs[i] = internCf(e, f->cf[i]);
      // Only marks bring a paragraph format from the fragment; the other characters get theirs
      // from normalizeParas below.
      if (f->ch[i] == kMark) pfs[i] = internPf(e, f->pf[i]);
    }
  } else {
    std::fill(cfs.begin(), cfs.end(), fmt);
  }
  const std::vector<uint16_t>& src = f ? f->ch : codes;
  e->ch.insert(e->ch.begin() + a, src.begin(), src.end());
  e->cf.insert(e->cf.begin() + a, cfs.begin(), cfs.end());
  e->pf.insert(e->pf.begin() + a, pfs.begin(), pfs.end());
  // Also needed for a pure deletion: removing a mark joins two paragraphs, and the characters of
  // the first must take the format of the mark that is left.
  normalizeParas(e, a, a + n);
  return n;
}

// Prepares plain codes for insertion. A single-line control keeps what comes before the first
// paragraph mark, and zero codes are removed in either kind.
std::vector<uint16_t> filterInput(HWND h, std::vector<uint16_t> v) {
  if (!multi(h)) {
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i] == kMark) {
        v.resize(i);
        break;
      }
  }
  v.erase(std::remove_if(v.begin(), v.end(), [](uint16_t c) { return c == 0; }), v.end());
  return v;
}

// Replaces the selection; `user` input keeps within the text limit.
bool replaceSel(HWND h, Re* e, std::vector<uint16_t> v, bool undoable, bool typing, bool user,
                const Frag* f = nullptr) {
  LONG a = selMin(e), b = selMax(e);
  if (!f) v = filterInput(h, std::move(v));
  LONG n = f ? (LONG)f->ch.size() : (LONG)v.size();
  bool truncated = false;
  Frag cut;
  if (user) {
    // The selected characters are about to go, so they count as free room: with a limit of 10, 8
    // characters and 3 selected there is room for 10 - 5 = 5. Text already over the limit gives 0,
    // not a negative number.
    LONG room = std::max<LONG>(0, e->limit - (e->len() - (b - a)));
    if (n > room) {
      truncated = true;
      if (f) {
        // The caller's fragment is const, so a shortened copy takes its place; its three arrays
        // must be cut together.
        cut = *f;
        cut.ch.resize(room), cut.cf.resize(room), cut.pf.resize(room);
        f = &cut;
      } else {
        v.resize(room);
      }
      n = room;
    }
  }
  if (truncated) notify(h, EN_MAXTEXT);
  if (n == 0 && a == b) return !truncated;
  if (undoable) saveUndo(e, typing);
  else if (!typing) e->typing = false;
  // Must come before replaceRange, which removes the characters whose format is being asked for.
  uint32_t fmt = insertFmt(e);
  replaceRange(e, a, b, v, fmt, f);
  e->selStart = e->selEnd = a + n;
  e->insCf = -1;
  changed(h, e);
  return true;
}

// Sets the selection from s to the caret at t; s may be greater than t, which puts the caret at
// the front. A negative t means the end of the text, so 0 and -1 select everything but the final
// mark. Moving the selection ends a run of typing and forgets the format chosen for the next
// character.
void setSel(HWND h, Re* e, LONG s, LONG t, bool scroll = true) {
  LONG n = e->len();
  if (s < 0) {
    e->selStart = e->selEnd = std::max(e->selStart, e->selEnd);  // -1 removes the selection
  } else {
    if (t < 0 || t > n) t = n;
    if (s > n) s = n;
    e->selStart = s;
    e->selEnd = t;
  }
  e->typing = false;
  e->insCf = -1;
  if (scroll) scrollToCaret(h, e);
  InvalidateRect(h, nullptr, TRUE);
  placeCaret(h, e);
}

// Copies a range with its formats as values rather than table indexes, so the fragment means
// something without this control's tables.
Frag fragOf(Re* e, LONG a, LONG b) {
  Frag f;
  for (LONG i = a; i < b; ++i) {
    CharFmt c = e->cfs[e->cf[i]];
    f.push(e->ch[i], c, e->pfs[e->pf[i]]);
  }
  return f;
}

std::string textOf(Re* e, LONG a, LONG b, bool crlf) {
  std::string s;
  for (LONG i = a; i < b; ++i) appendGbk(s, e->ch[i], crlf);
  return s;
}

UINT rtfFormat() {
  static UINT f = RegisterClipboardFormat(CF_RTF);
  return f;
}

// The clipboard owns the memory once SetClipboardData has taken it, so it is not freed here.
void putClip(UINT fmt, const std::string& s) {
  if (HGLOBAL g = globalText(s)) SetClipboardData(fmt, g);
}

// Offers the selection as plain text and as RTF. The empty selection returns before
// EmptyClipboard, so copying nothing keeps what the clipboard holds.
void copySel(HWND h, Re* e) {
  LONG a = selMin(e), b = selMax(e);
  if (a == b) return;
  if (!OpenClipboard(h)) return;
  EmptyClipboard();
  putClip(CF_TEXT, textOf(e, a, b, true));
  putClip(rtfFormat(), writeRtf(fragOf(e, a, b)));
  CloseClipboard();
}

void paste(HWND h, Re* e, UINT want) {
  if (style(h) & ES_READONLY) return;
  if (!OpenClipboard(h)) return;
  // A want of 0 prefers RTF when the clipboard has it and falls back to text. Asking for RTF
  // explicitly also ends up with text when there is none.
  bool rtf = (want == 0 || want == rtfFormat()) && IsClipboardFormatAvailable(rtfFormat());
  std::string s = clipText(rtf ? rtfFormat() : CF_TEXT);
  // Closed before the text is inserted, because the insertion notifies the parent, which should
  // not find the clipboard still held.
  CloseClipboard();
  if (s.empty()) return;
  Frag f;
  if (rtf && readRtf(s, e->cfs[insertFmt(e)], e->pfs[e->pf[selMin(e)]], f)) {
    // A single-line control takes only what comes before the first mark, and the formats are cut
    // to the same length as the characters.
    if (!multi(h)) {
      auto v = filterInput(h, f.ch);
      f.ch.resize(v.size()), f.cf.resize(v.size()), f.pf.resize(v.size());
    }
    replaceSel(h, e, {}, true, false, true, &f);
  } else {
    replaceSel(h, e, decodeGbk(s), true, false, true);
  }
}

COLORREF bkColor(Re* e) { return e->bkSys ? GetSysColor(COLOR_WINDOW) : e->bk; }

void paint(HWND h, HDC dc) {
  Re* e = state<Re>(h);
  layout(h, e);
  RECT rc = clientRect(h);
  HBRUSH bg = CreateSolidBrush(bkColor(e));
  FillRect(dc, &rc, bg);
  DeleteObject(bg);
  RECT f = formatRect(h, e);
  // Anything drawn from here on stays inside the format rectangle, so partly visible lines do not
  // run into the margins.
  IntersectClipRect(dc, f.left, f.top, f.right, f.bottom);
  LONG a = selMin(e), b = selMax(e);
  // The selection shows only while the control has the focus, unless ES_NOHIDESEL keeps it;
  // EM_HIDESELECTION hides it in either case.
  bool showSel = a != b && !e->hideSel && (e->focus || (style(h) & ES_NOHIDESEL));
  bool enabled = IsWindowEnabled(h);
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(dc, platform::ui::DefaultFont());
  for (const Line& l : e->lines) {
    // The lines are in order of y, so the first one below the rectangle ends the drawing, while
    // those above it are skipped.
    int top = f.top + l.y - e->scrollY;
    if (top >= f.bottom) break;
    if (top + l.height <= f.top) continue;
    LONG k = l.start;
    while (k < l.end && e->ch[k] != kMark) {
      // a run: same format, link state and selection state, no tab inside
      LONG r = k + 1;
      bool sel = showSel && k >= a && k < b;
      if (e->ch[k] != '\t')
        while (r < l.end && e->ch[r] != kMark && e->ch[r] != '\t' && e->cf[r] == e->cf[k] &&
               e->autoLink[r] == e->autoLink[k] && (showSel && r >= a && r < b) == sel)
          ++r;
      // a copy: the link font below may add a format and move the table
      const CharFmt c = e->cfs[e->cf[k]];
      FontInfo& fi = fontOf(e, e->cf[k]);
      // The box reaches from the first character's left edge to the last one's right edge, as laid
      // out. A tab forms a run of its own: only its background is drawn.
      int x0 = l.x + e->cx[k] - e->scrollX, x1 = l.x + e->cx[r - 1] + e->cw[r - 1] - e->scrollX;
      RECT box{x0, top, x1, top + l.height};
      COLORREF fg = (c.effects & CFE_AUTOCOLOR) ? GetSysColor(COLOR_WINDOWTEXT) : c.color;
      // Detected links are blue whatever their colour. Formatted links are blue only with the
      // automatic colour, so a colour set explicitly is kept. The disabled and the selected state
      // below override both.
      if (e->autoLink[k] || ((c.effects & CFE_LINK) && (c.effects & CFE_AUTOCOLOR))) fg = RGB(0, 0, 255);
      if (!enabled) fg = GetSysColor(COLOR_GRAYTEXT);
      if (sel) {
        FillRect(dc, &box, GetSysColorBrush(COLOR_HIGHLIGHT));
        fg = GetSysColor(COLOR_HIGHLIGHTTEXT);
      } else if (!(c.effects & CFE_AUTOBACKCOLOR)) {
        HBRUSH br = CreateSolidBrush(c.back);
        FillRect(dc, &box, br);
        DeleteObject(br);
      }
      if (e->ch[k] != '\t') {
        SelectObject(dc, e->autoLink[k] ? linkFont(e, e->cf[k]) : fi.font);
        SetTextColor(dc, fg);
        std::string s = textOf(e, k, r, false);
        // Runs of different sizes share a baseline: in a line with an ascent of 20, a font with an
        // ascent of 12 is drawn 8 pixels lower. A positive offset raises the text.
        TextOut(dc, x0, top + l.ascent - fi.ascent - px(c.offset), s.c_str(), (int)s.size());
      }
      k = r;
    }
  }
  // The cached fonts are deleted with the control, so none of them may stay selected in the
  // caller's context.
  SelectObject(dc, oldFont);
}

// EM_FORMATRANGE: lays the characters from chrg.cpMin on out into fr->rc
// (twips) of the device fr->hdc, line by line with word wrap at the
// rectangle's width, fonts scaled to the device's resolution, and draws them
// when render is set. A line that no longer fits below the lines already
// placed ends the page. Returns the first character that was not placed
// (the end of the range when all of it was).
LONG formatRange(Re* e, bool render, const FORMATRANGE* fr) {
  HDC dc = fr->hdc ? fr->hdc : fr->hdcTarget;
  if (!dc) return 0;
  const int dpiX = std::max(1, GetDeviceCaps(dc, LOGPIXELSX)), dpiY = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
  // The product is formed in 64 bits, since twips times a printer's resolution can pass 32 bits.
  // At 600 dpi, 11906 twips give 4960 device units.
  auto dx = [&](LONG t) { return (int)((int64_t)t * dpiX / 1440); };
  auto dy = [&](LONG t) { return (int)((int64_t)t * dpiY / 1440); };
  struct DeviceFont {
    HFONT font = nullptr;
    int ascent = 0, height = 0;
    std::map<uint16_t, int> widths;
  };
  // These fonts belong to this call and are deleted at its end, because they are scaled for one
  // device. A map keeps references to its entries valid while further fonts are added.
  std::map<uint32_t, DeviceFont> fonts;
  auto fontFor = [&](uint32_t f) -> DeviceFont& {
    DeviceFont& d = fonts[f];
    if (!d.font) {
      const CharFmt& c = e->cfs[f];
      LOGFONTA lf{};
      lf.lfHeight = -std::max(1, dy(c.height));
      lf.lfWeight = (c.effects & CFE_BOLD) ? std::max<int>(700, c.weight) : std::min<int>(c.weight, 500);
      lf.lfItalic = (c.effects & CFE_ITALIC) ? 1 : 0;
      lf.lfUnderline = (c.effects & CFE_UNDERLINE) ? 1 : 0;
      lf.lfStrikeOut = (c.effects & CFE_STRIKEOUT) ? 1 : 0;
      lf.lfCharSet = c.charset;
      lf.lfPitchAndFamily = c.pitch;
      strncpy(lf.lfFaceName, c.face[0] ? c.face : "宋体", LF_FACESIZE - 1);
      d.font = CreateFontIndirect(&lf);
      HGDIOBJ old = SelectObject(dc, d.font);
      TEXTMETRICA tm{};
      GetTextMetrics(dc, &tm);
      SelectObject(dc, old);
      d.ascent = tm.tmAscent;
      d.height = std::max<int>(1, tm.tmHeight);
    }
    return d;
  };
  auto widthOf = [&](uint32_t f, uint16_t c) {
    DeviceFont& d = fontFor(f);
    auto it = d.widths.find(c);
    if (it != d.widths.end()) return it->second;
    std::string s;
    appendGbk(s, c, false);
    HGDIOBJ old = SelectObject(dc, d.font);
    SIZE sz{};
    GetTextExtentPoint32(dc, s.c_str(), (int)s.size(), &sz);
    SelectObject(dc, old);
    return d.widths[c] = sz.cx;
  };
  const LONG len = e->len();
  // A negative or too large cpMax means the end of the text. end is at most len, so the final mark
  // itself is not placed.
  const LONG end = fr->chrg.cpMax < 0 || fr->chrg.cpMax > len ? len : fr->chrg.cpMax;
  LONG cp = std::max<LONG>(0, std::min<LONG>(fr->chrg.cpMin, end));
  const int left = dx(fr->rc.left), right = dx(fr->rc.right), top = dy(fr->rc.top), bottom = dy(fr->rc.bottom);
  const int avail = std::max(1, right - left);
  int y = top;
  int oldMode = render ? SetBkMode(dc, TRANSPARENT) : 0;
  COLORREF oldColour = render ? GetTextColor(dc) : 0;
  // Offsets of the current line's characters, indexed from cp. After a break that goes back it
  // holds more entries than the line has characters; the surplus is not read.
  std::vector<int> xs;
  while (cp < end) {
    // cp can be in the middle of a paragraph, after a wrap or at the start of a page, and the mark
    // may lie beyond end; it is looked up only for the paragraph's tab stops.
    LONG pe = cp;
    while (e->ch[pe] != kMark) ++pe;
    const ParaFmt& p = e->pfs[e->pf[pe]];
    auto nextTab = [&](int x) {
      for (int i = 0; i < p.tabCount; ++i) {
        int t = dx(p.tabs[i] & 0xFFFFFF);
        if (t > x) return t;
      }
      const int step = std::max(1, dx(720));
      return (x / step + 1) * step;
    };
    xs.clear();
    int x = 0;
    LONG k = cp, lastBreak = cp;
    while (k < end && e->ch[k] != kMark) {
      const uint16_t c = e->ch[k];
      const int w = c == '\t' ? nextTab(x) - x : widthOf(e->cf[k], c);
      // The same rule as in layout: the overflowing character moves to the next line, back to the
      // last break opportunity if there is one, and at least one character stays on the line.
      if (k > cp && x + w > avail && c != ' ') {
        if (c > 0xFF) lastBreak = k;
        if (lastBreak > cp) k = lastBreak;
        break;
      }
      xs.push_back(x);
      x += w;
      ++k;
      if (c == ' ' || c == '\t' || c > 0xFF) lastBreak = k;
      if (k < end && e->ch[k] > 0xFF) lastBreak = k;
    }
    const bool paraEnd = k < end && e->ch[k] == kMark;
    int ascent = 0, height = 0;
    // The upper bound makes an empty paragraph read its mark, so that a blank line gets a height.
    for (LONG j = cp; j < std::max(k, cp + 1); ++j) {
      DeviceFont& d = fontFor(e->cf[j]);
      ascent = std::max(ascent, d.ascent);
      height = std::max(height, d.height);
    }
    // The first line is placed even if it is too tall for the rectangle. Otherwise a caller that
    // prints page by page from the returned position would not get any further.
    if (y > top && y + height > bottom) break;  // the page is full
    if (render) {
      for (LONG j = cp; j < k;) {
        LONG r = j + 1;
        if (e->ch[j] != '\t')
          while (r < k && e->ch[r] != '\t' && e->cf[r] == e->cf[j]) ++r;
        if (e->ch[j] != '\t') {
          const CharFmt& c = e->cfs[e->cf[j]];
          DeviceFont& d = fontFor(e->cf[j]);
          HGDIOBJ old = SelectObject(dc, d.font);
          SetTextColor(dc, (c.effects & CFE_AUTOCOLOR) ? RGB(0, 0, 0) : c.color);
          std::string s = textOf(e, j, r, false);
          TextOut(dc, left + xs[j - cp], y + ascent - d.ascent - dy(c.offset), s.c_str(), (int)s.size());
          SelectObject(dc, old);
        }
        j = r;
      }
    }
    y += height;
    // A mark ends the line without being drawn and is stepped over; after a wrap the next line
    // starts at k itself.
    cp = paraEnd ? k + 1 : k;
  }
  if (render) {
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
  }
  for (auto& f : fonts) DeleteObject(f.second.font);
  return std::min(cp, end);
}

LRESULT onFormatRange(Re* e, WPARAM wp, LPARAM lp) {
  auto* fr = reinterpret_cast<const FORMATRANGE*>(lp);
  if (!fr) {  // the caller is done with its device
    e->hasBand = false;
    return 0;
  }
  if (!wp) {
    // The range is kept by value, but the device contexts in it are only handles: the caller must
    // keep them valid until EM_DISPLAYBAND has drawn with them.
    e->band = *fr;
    e->hasBand = true;
  }
  return formatRange(e, wp != 0, fr);
}

// EM_DISPLAYBAND: draws the range last measured by EM_FORMATRANGE without
// drawing; the band rectangle is the whole page here.
LRESULT onDisplayBand(Re* e) {
  if (!e->hasBand) return FALSE;
  formatRange(e, true, &e->band);
  return TRUE;
}

// Decides the neighbours in whole-word searches and WB_ISDELIMITER. wordStart and wordEnd do not
// use it: they stop only at white space and paragraph marks, so "foo,bar" is one word to them.
bool isWordChar(uint16_t c) { return c > 0xFF || isalnum(c) || c == '_'; }
// Walks back to the start of the word that ends at or contains p, and returns p itself right after
// a space. Codes from 0x80 up are passed as 'a', which counts them as part of a word and keeps
// isspace within ASCII.
LONG wordStart(Re* e, LONG p) {
  while (p > 0 && e->ch[p - 1] != kMark && !isspace(e->ch[p - 1] < 0x80 ? e->ch[p - 1] : 'a')) --p;
  return p;
}
LONG wordEnd(Re* e, LONG p) {
  while (p < e->len() && e->ch[p] != kMark && !isspace(e->ch[p] < 0x80 ? e->ch[p] : 'a')) ++p;
  return p;
}

// Moves the caret to a clamped position. With extend, selStart stays where it is and acts as the
// anchor; otherwise the selection collapses. Either way the run of typing and the format chosen
// for the next character end.
void moveCaret(HWND h, Re* e, LONG to, bool extend) {
  to = std::max<LONG>(0, std::min(to, e->len()));
  e->selEnd = to;
  if (!extend) e->selStart = to;
  e->typing = false;
  e->insCf = -1;
  scrollToCaret(h, e);
  InvalidateRect(h, nullptr, TRUE);
  placeCaret(h, e);
}

// ---- formats through the messages ----
bool validCf(const CHARFORMATA* c) {
  return c && (c->cbSize == sizeof(CHARFORMATA) || c->cbSize == sizeof(CHARFORMAT2A));
}

// Changes in f only what the mask names. The weight and the bold effect, and likewise the
// underline type and the underline effect, are kept in step, because fontOf looks at the effects
// while EM_GETCHARFORMAT reports both.
void applyCf(CharFmt& f, const CHARFORMATA* in) {
  bool two = in->cbSize == sizeof(CHARFORMAT2A);
  DWORD m = in->dwMask;
  if (!two) m &= CFM_ALL;
  // the effect bits are controlled by the mask bits of the same value
  DWORD eff = m & (0xFFFF | CFM_COLOR | CFM_BACKCOLOR | CFM_SUBSCRIPT);
  if (!two) eff &= ~CFM_BACKCOLOR;
  // Bits outside the mask keep their old value: a bold format given the italic mask and the italic
  // effect becomes bold and italic. CFM_COLOR without CFE_AUTOCOLOR clears the automatic colour,
  // which makes the colour stored below take effect.
  f.effects = (f.effects & ~eff) | (in->dwEffects & eff);
  if (m & CFM_BOLD) f.weight = (in->dwEffects & CFE_BOLD) ? 700 : 400;
  if (m & CFM_UNDERLINE) f.underlineType = (in->dwEffects & CFE_UNDERLINE) ? CFU_UNDERLINE : 0;
  // The height is held between 20 twips, which is one point, and the largest size the control
  // allows.
  if (m & CFM_SIZE) f.height = std::max<LONG>(20, std::min<LONG>(in->yHeight, yHeightCharPtsMost * 20));
  if (m & CFM_OFFSET) f.offset = in->yOffset;
  if (m & CFM_COLOR) f.color = in->crTextColor & 0xFFFFFF;
  if (m & CFM_CHARSET) f.charset = in->bCharSet;
  if (m & CFM_FACE) {
    memset(f.face, 0, sizeof f.face);
    strncpy(f.face, in->szFaceName, LF_FACESIZE - 1);
    f.pitch = in->bPitchAndFamily;
  }
  if (two) {
    auto c2 = (const CHARFORMAT2A*)in;
    // Comes after the bold mask, so when both are given the explicit weight wins and sets the bold
    // effect to match: 600 or more turns it on, less turns it off.
    if (m & CFM_WEIGHT) {
      f.weight = c2->wWeight;
      f.effects = c2->wWeight >= 600 ? (f.effects | CFE_BOLD) : (f.effects & ~CFE_BOLD);
    }
    if (m & CFM_BACKCOLOR) f.back = c2->crBackColor & 0xFFFFFF;
    if (m & CFM_UNDERLINETYPE) {
      f.underlineType = c2->bUnderlineType;
      f.effects = c2->bUnderlineType ? (f.effects | CFE_UNDERLINE) : (f.effects & ~CFE_UNDERLINE);
    }
  }
}

// Writes a format into the caller's structure; cbSize must be set, and the longer structure's
// fields are written only if it says they exist. The mask is left to getCf.
void fillCf(const CharFmt& f, DWORD effects, CHARFORMATA* out) {
  out->dwEffects = effects;
  out->yHeight = f.height;
  out->yOffset = f.offset;
  out->crTextColor = f.color;
  out->bCharSet = f.charset;
  out->bPitchAndFamily = f.pitch;
  memcpy(out->szFaceName, f.face, LF_FACESIZE);
  if (out->cbSize == sizeof(CHARFORMAT2A)) {
    auto c2 = (CHARFORMAT2A*)out;
    c2->wWeight = f.weight;
    c2->sSpacing = 0;
    c2->crBackColor = f.back;
    c2->lcid = 0;
    c2->dwReserved = 0;
    c2->sStyle = 0;
    c2->wKerning = 0;
    c2->bUnderlineType = f.underlineType;
    c2->bAnimation = 0;
    c2->bRevAuthor = 0;
    c2->bReserved1 = 0;
  } else {
    out->dwEffects &= CFM_EFFECTS | 0xFFFF;
  }
}

// The format of [a, b) with the mask of what is the same throughout.
DWORD getCf(Re* e, LONG a, LONG b, uint32_t single, CHARFORMATA* out) {
  bool two = out->cbSize == sizeof(CHARFORMAT2A);
  DWORD m = two ? CFM_ALL2 : CFM_ALL;
  if (a >= b) {
    const CharFmt& f = e->cfs[single];
    fillCf(f, f.effects, out);
    out->dwMask = m;
    return m;
  }
  const CharFmt& f0 = e->cfs[e->cf[a]];
  DWORD eff0 = effectsAt(e, a);
  for (LONG i = a + 1; i < b; ++i) {
    if (e->ch[i] == kMark && i == b - 1 && b - a > 1) break;  // a selected paragraph end does not count
    const CharFmt& f = e->cfs[e->cf[i]];
    DWORD eff = effectsAt(e, i);
    // An effect and its mask bit have the same value, so the bits that differ can be cleared from
    // the mask directly: a bold character followed by a plain one removes CFM_BOLD.
    m &= ~((eff ^ eff0) & (0xFFFF | CFM_COLOR | CFM_BACKCOLOR | CFM_SUBSCRIPT));
    if (f.height != f0.height) m &= ~CFM_SIZE;
    if (f.offset != f0.offset) m &= ~CFM_OFFSET;
    if (f.color != f0.color) m &= ~CFM_COLOR;
    if (f.charset != f0.charset) m &= ~CFM_CHARSET;
    if (strncmp(f.face, f0.face, LF_FACESIZE) || f.pitch != f0.pitch) m &= ~CFM_FACE;
    if (f.weight != f0.weight) m &= ~CFM_WEIGHT;
    if (f.back != f0.back) m &= ~CFM_BACKCOLOR;
    if (f.underlineType != f0.underlineType) m &= ~CFM_UNDERLINETYPE;
  }
  fillCf(f0, eff0, out);
  out->dwMask = m;
  return m;
}

void applyCfRange(Re* e, LONG a, LONG b, const CHARFORMATA* in) {
  // Maps each old format index to its new one, so a long range in two formats works out two new
  // formats rather than one per character.
  std::unordered_map<uint32_t, uint32_t> mapped;
  for (LONG i = a; i < b; ++i) {
    auto it = mapped.find(e->cf[i]);
    if (it == mapped.end()) {
      CharFmt f = e->cfs[e->cf[i]];
      applyCf(f, in);
      it = mapped.emplace(e->cf[i], internCf(e, f)).first;
    }
    e->cf[i] = it->second;
  }
}

LRESULT setCharFormat(HWND h, Re* e, WPARAM flags, const CHARFORMATA* in) {
  if (!validCf(in)) return 0;
  if (flags & SCF_ALL) {
    // Runs to ch.size(), not len(), so the final mark changes as well and text typed into an empty
    // control gets the new format.
    applyCfRange(e, 0, (LONG)e->ch.size(), in);
    CharFmt d = e->cfs[e->defCf];
    applyCf(d, in);
    e->defCf = internCf(e, d);
    e->insCf = -1;
  } else if (flags & SCF_SELECTION) {
    LONG a = selMin(e), b = selMax(e);
    // With SCF_WORD and no selection the change applies to the word around the caret.
    if (a == b && (flags & SCF_WORD)) {
      a = wordStart(e, a);
      b = wordEnd(e, b);
    }
    // Still nothing to format: the result is kept for the next typed text. No character changes,
    // so no layout is needed.
    if (a == b) {
      CharFmt f = e->cfs[insertFmt(e)];
      applyCf(f, in);
      e->insCf = internCf(e, f);
      return 1;
    }
    applyCfRange(e, a, b, in);
  } else {
    // the default format: text still in the old default follows it
    uint32_t old = e->defCf;
    CharFmt d = e->cfs[old];
    applyCf(d, in);
    e->defCf = internCf(e, d);
    for (auto& c : e->cf)
      if (c == old) c = e->defCf;
    if (e->insCf == (long)old) e->insCf = e->defCf;
  }
  e->fonts.resize(std::min(e->fonts.size(), e->cfs.size()));
  detectUrls(e);
  refresh(h, e);
  return 1;
}

// [first, last] paragraph marks the selection touches.
std::pair<LONG, LONG> selParas(Re* e) {
  LONG a = selMin(e), b = selMax(e);
  if (b > a && b > 0 && e->ch[b - 1] == kMark) --b;  // a selection ending after a mark ends in that paragraph
  LONG first = a;
  while (e->ch[first] != kMark) ++first;
  LONG last = b;
  while (e->ch[last] != kMark) ++last;
  return {first, last};
}

// Compares the selected paragraphs by their marks. The values are those of the first paragraph,
// and the mask keeps the bits on which all of them agree.
LRESULT getParaFormat(Re* e, PARAFORMAT* out) {
  if (!out || (out->cbSize != sizeof(PARAFORMAT) && out->cbSize != sizeof(PARAFORMAT2))) return 0;
  bool two = out->cbSize == sizeof(PARAFORMAT2);
  auto r = selParas(e);
  const ParaFmt& p0 = e->pfs[e->pf[r.first]];
  DWORD m = two ? PFM_ALL2 : PFM_ALL;
  for (LONG i = r.first; i <= r.second; ++i) {
    if (e->ch[i] != kMark) continue;
    const ParaFmt& p = e->pfs[e->pf[i]];
    if (p.align != p0.align) m &= ~PFM_ALIGNMENT;
    if (p.start != p0.start) m &= ~PFM_STARTINDENT;
    if (p.right != p0.right) m &= ~PFM_RIGHTINDENT;
    if (p.offset != p0.offset) m &= ~PFM_OFFSET;
    if (p.numbering != p0.numbering) m &= ~PFM_NUMBERING;
    if (p.tabCount != p0.tabCount || memcmp(p.tabs, p0.tabs, sizeof(LONG) * p.tabCount)) m &= ~PFM_TABSTOPS;
    if (p.spaceBefore != p0.spaceBefore) m &= ~PFM_SPACEBEFORE;
    if (p.spaceAfter != p0.spaceAfter) m &= ~PFM_SPACEAFTER;
  }
  out->dwMask = m;
  out->wNumbering = p0.numbering;
  out->wEffects = 0;
  out->dxStartIndent = p0.start;
  out->dxRightIndent = p0.right;
  out->dxOffset = p0.offset;
  out->wAlignment = p0.align;
  out->cTabCount = p0.tabCount;
  memcpy(out->rgxTabs, p0.tabs, sizeof out->rgxTabs);
  if (two) {
    auto p2 = (PARAFORMAT2*)out;
    p2->dySpaceBefore = p0.spaceBefore;
    p2->dySpaceAfter = p0.spaceAfter;
    p2->dyLineSpacing = 0;
    p2->sStyle = 0;
    p2->bLineSpacingRule = 0;
    p2->bOutlineLevel = 0;
    p2->wShadingWeight = p2->wShadingStyle = p2->wNumberingStart = p2->wNumberingStyle = 0;
    p2->wNumberingTab = p2->wBorderSpace = p2->wBorderWidth = p2->wBorders = 0;
  }
  return m;
}

LRESULT setParaFormat(HWND h, Re* e, const PARAFORMAT* in) {
  if (!in || (in->cbSize != sizeof(PARAFORMAT) && in->cbSize != sizeof(PARAFORMAT2))) return 0;
  bool two = in->cbSize == sizeof(PARAFORMAT2);
  DWORD m = in->dwMask;
  // Rejected before anything is changed, so a bad alignment does not leave half of the format
  // applied.
  if (m & PFM_ALIGNMENT && (in->wAlignment < PFA_LEFT || in->wAlignment > PFA_JUSTIFY)) return 0;
  auto r = selParas(e);
  std::unordered_map<uint32_t, uint32_t> mapped;
  for (LONG i = r.first; i <= r.second; ++i) {
    if (e->ch[i] != kMark) continue;
    auto it = mapped.find(e->pf[i]);
    if (it == mapped.end()) {
      ParaFmt p = e->pfs[e->pf[i]];
      if (m & PFM_ALIGNMENT) p.align = in->wAlignment;
      // PFM_STARTINDENT sets the indent, while PFM_OFFSETINDENT adds to it: 300 on a paragraph
      // indented by 200 gives 300 with the first and 500 with the second.
      if (m & PFM_STARTINDENT) p.start = in->dxStartIndent;
      if (m & PFM_OFFSETINDENT) p.start += in->dxStartIndent;
      if (m & PFM_RIGHTINDENT) p.right = in->dxRightIndent;
      if (m & PFM_OFFSET) p.offset = in->dxOffset;
      if (m & PFM_NUMBERING) p.numbering = in->wNumbering;
      if (m & PFM_TABSTOPS) {
        // The count comes from the caller and is held within the array before it sizes the copy.
        p.tabCount = (SHORT)std::max(0, std::min<int>(in->cTabCount, MAX_TAB_STOPS));
        memset(p.tabs, 0, sizeof p.tabs);
        memcpy(p.tabs, in->rgxTabs, sizeof(LONG) * p.tabCount);
      }
      if (two && (m & PFM_SPACEBEFORE)) p.spaceBefore = ((const PARAFORMAT2*)in)->dySpaceBefore;
      if (two && (m & PFM_SPACEAFTER)) p.spaceAfter = ((const PARAFORMAT2*)in)->dySpaceAfter;
      it = mapped.emplace(e->pf[i], internPf(e, p)).first;
    }
    e->pf[i] = it->second;
  }
  // Only the marks were changed above; this carries their format to the other characters of those
  // paragraphs.
  normalizeParas(e, selMin(e), r.second);
  refresh(h, e);
  return TRUE;
}

// ---- streams ----
std::string readStream(EDITSTREAM* es) {
  std::string data;
  BYTE buf[4096];
  es->dwError = 0;
  for (;;) {
    LONG got = 0;
    DWORD err = es->pfnCallback(es->dwCookie, buf, (LONG)sizeof buf, &got);
    if (err) {
      es->dwError = err;
      break;
    }
    if (got <= 0) break;
    // The count is the callback's word, so it is held to the size of the buffer.
    data.append((const char*)buf, (size_t)std::min<LONG>(got, (LONG)sizeof buf));
  }
  return data;
}

// Reads the bytes as little-endian UTF-16, drops a leading byte order mark and converts to GBK. An
// odd last byte is ignored.
std::string fromUnicode(const std::string& bytes) {
  std::u16string u(bytes.size() / 2, 0);
  for (size_t i = 0; i < u.size(); ++i)
    u[i] = (char16_t)((unsigned char)bytes[2 * i] | (unsigned char)bytes[2 * i + 1] << 8);
  if (!u.empty() && u[0] == 0xFEFF) u.erase(0, 1);
  return platform::Utf16ToGbk(u);
}

std::string toUnicode(const std::string& gbk) {
  std::u16string u = platform::GbkToUtf16(gbk);
  std::string out;
  for (char16_t c : u) out += (char)(c & 0xFF), out += (char)(c >> 8);
  return out;
}

// Puts text or RTF in place of the selection or of the whole text.
LONG setContent(HWND h, Re* e, const std::string& data, bool rtf, bool selection, bool keepUndo) {
  Frag f;
  bool isRtf =
      rtf && readRtf(data, e->cfs[selection ? insertFmt(e) : e->cf[0]], e->pfs[e->pf[selection ? selMin(e) : 0]], f);
  if (!isRtf) {
    uint32_t fmt = selection ? insertFmt(e) : e->cf[0];
    for (uint16_t c : decodeGbk(data)) f.push(c, e->cfs[fmt], e->pfs[0]);
  }
  if (!multi(h)) {
    auto v = filterInput(h, f.ch);
    f.ch.resize(v.size()), f.cf.resize(v.size()), f.pf.resize(v.size());
  }
  if (selection) {
    if (keepUndo) saveUndo(e, false);
    LONG a = selMin(e), b = selMax(e);
    replaceRange(e, a, b, {}, 0, &f);
    e->selStart = e->selEnd = a + (LONG)f.ch.size();
  } else {
    // Saved before the text is cleared, so plain text keeps the old final mark's character and
    // paragraph formats.
    uint32_t markCf = e->cf[e->len()], markPf = e->pf[e->len()];
    if (isRtf && !f.ch.empty()) {
      // the document's last paragraph arrives with the final mark's formats
      markCf = internCf(e, f.cf.back());
      markPf = internPf(e, f.pf.back());
      // The document has a final mark of its own; keeping the fragment's closing mark too would
      // add an empty paragraph at the end.
      if (f.ch.back() == kMark) f.ch.pop_back(), f.cf.pop_back(), f.pf.pop_back();
    }
    if (keepUndo) saveUndo(e, false);
    else e->canUndo = e->canRedo = false;
    // Starts again from a lone final mark and inserts in front of it, which keeps the rule that
    // the text ends in a mark.
    e->ch.assign(1, kMark);
    e->cf.assign(1, markCf);
    e->pf.assign(1, markPf);
    replaceRange(e, 0, 0, {}, 0, &f);
    e->selStart = e->selEnd = 0;
    e->scrollY = e->scrollX = 0;
  }
  e->insCf = -1;
  e->typing = false;
  changed(h, e);
  // changed has set the modified flag; a whole text loaded without undo counts as a fresh,
  // unmodified document.
  if (!selection && !keepUndo) e->modified = false;
  return (LONG)f.ch.size();
}

LONG streamOut(Re* e, WPARAM flags, EDITSTREAM* es) {
  bool sel = (flags & SFF_SELECTION) != 0;
  LONG a = sel ? selMin(e) : 0, b = sel ? selMax(e) : e->len();
  std::string data;
  UINT kind = flags & 0xF;
  if (kind == SF_RTF || kind == SF_RTFNOOBJS) {
    // For the whole text the final mark is written too, because it carries the last paragraph's
    // format; setContent takes it off again when such a stream is read.
    data = writeRtf(fragOf(e, a, sel ? b : b + 1));
  } else {
    data = textOf(e, a, b, true);
    if (flags & SF_UNICODE) data = toUnicode(data);
  }
  es->dwError = 0;
  size_t done = 0;
  while (done < data.size()) {
    // Sends pieces of up to 4096 bytes. The callback may take less than it was offered, and the
    // next piece then starts where it stopped; an error or a count of 0 ends the output.
    LONG n = (LONG)std::min<size_t>(4096, data.size() - done);
    LONG wrote = 0;
    DWORD err = es->pfnCallback(es->dwCookie, (LPBYTE)data.data() + done, n, &wrote);
    if (err) {
      es->dwError = err;
      break;
    }
    if (wrote <= 0) break;
    done += (size_t)std::min(wrote, n);
  }
  return (LONG)done;
}

// ---- finding ----
LONG findText(Re* e, WPARAM flags, const CHARRANGE& r, LPCSTR what, CHARRANGE* found) {
  if (!what) return -1;
  auto needle = decodeGbk(what);
  LONG n = (LONG)needle.size(), len = e->len();
  if (n == 0) return -1;
  bool down = (flags & FR_DOWN) != 0;
  LONG lo, hi;
  if (down) {
    lo = std::max<LONG>(0, r.cpMin);
    hi = (r.cpMax < 0 || r.cpMax > len) ? len : r.cpMax;
  } else {
    // Searching backwards, cpMin is the upper end and cpMax the lower one. With 20 and 5 and a
    // text of 3 characters, the first position tried is 17 and the last is 5.
    hi = (r.cpMin < 0 || r.cpMin > len) ? len : r.cpMin;
    lo = r.cpMax < 0 ? 0 : std::min(r.cpMax, hi);
  }
  auto eq = [&](uint16_t a, uint16_t b) {
    if (flags & FR_MATCHCASE) return a == b;
    // Case is ignored for ASCII letters only; two-byte characters must be equal.
    return (a < 0x80 && b < 0x80) ? tolower(a) == tolower(b) : a == b;
  };
  // Does not check bounds: both loops below keep p + n within the text.
  auto at = [&](LONG p) {
    for (LONG k = 0; k < n; ++k)
      if (!eq(e->ch[p + k], needle[k])) return false;
    if (flags & FR_WHOLEWORD) {
      // Only ASCII letters, digits and underscores next to the match spoil a whole word, so a
      // Latin word between Chinese characters is still found.
      if (p > 0 && isWordChar(e->ch[p - 1]) && e->ch[p - 1] < 0x80) return false;
      if (p + n < len && isWordChar(e->ch[p + n]) && e->ch[p + n] < 0x80) return false;
    }
    return true;
  };
  if (down) {
    for (LONG p = lo; p + n <= hi; ++p)
      if (at(p)) {
        if (found) *found = CHARRANGE{p, p + n};
        return p;
      }
  } else {
    for (LONG p = hi - n; p >= lo; --p)
      if (at(p)) {
        if (found) *found = CHARRANGE{p, p + n};
        return p;
      }
  }
  return -1;
}

WORD selType(Re* e) {
  LONG n = selMax(e) - selMin(e);
  return n == 0 ? SEL_EMPTY : (WORD)(SEL_TEXT | (n > 1 ? SEL_MULTICHAR : 0));
}

// Runs after each message that handle has processed, so no handler has to report selection changes
// itself. It compares the ordered range: moving the caret to the other end of the same selection
// is not a change.
void selChangeCheck(HWND h, Re* e) {
  CHARRANGE now{selMin(e), selMax(e)};
  if (now.cpMin == e->lastSel.cpMin && now.cpMax == e->lastSel.cpMax) return;
  // Stored before the notification and even when none is wanted, so turning the event on later
  // does not report an old change. inNotify keeps a parent that changes the selection in its
  // handler from being notified recursively.
  e->lastSel = now;
  if (!(e->mask & ENM_SELCHANGE) || e->inNotify) return;
  e->inNotify = true;
  SELCHANGE sc{};
  sc.chrg = now;
  sc.seltyp = selType(e);
  sendNotify(h, EN_SELCHANGE, &sc.nmhdr);
  e->inNotify = false;
}

// EN_LINK for a mouse message over a link; true when the parent took it.
bool linkNotify(HWND h, Re* e, UINT m, WPARAM wp, LPARAM lp, POINT pt) {
  LONG i = charAt(h, e, pt);
  if (i < 0 || !(effectsAt(e, i) & CFE_LINK)) return false;
  if (!(e->mask & ENM_LINK)) return false;
  ENLINK el{};
  el.msg = m;
  el.wParam = wp;
  el.lParam = lp;
  // The parent gets the whole run of the link, so it can fetch the address with EM_GETTEXTRANGE.
  el.chrg = linkRange(e, i);
  return sendNotify(h, EN_LINK, &el.nmhdr) != 0;
}

bool overLink(HWND h, Re* e, POINT pt) {
  LONG i = charAt(h, e, pt);
  return i >= 0 && (effectsAt(e, i) & CFE_LINK);
}

bool isKeyMsg(UINT m) {
  return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP || m == WM_SYSCHAR;
}
bool isMouseMsg(UINT m) { return m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK; }

// Lets updateScroll clamp the position and redraws only if it has really moved, so scrolling on at
// either end does not repaint.
void vscrollTo(HWND h, Re* e, int y) {
  int before = e->scrollY;
  e->scrollY = y;
  updateScroll(h, e);
  if (e->scrollY != before) {
    InvalidateRect(h, nullptr, TRUE);
    placeCaret(h, e);
  }
}

LRESULT handle(HWND h, Re* e, UINT m, WPARAM wp, LPARAM lp);

// ---- message handlers, in the order the procedures dispatch them ----

LRESULT onNcCreate(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto n = new Re;
  // The text starts with format index 0 for its final mark and its default, so entry 0 must exist
  // before anything is laid out.
  n->cfs.push_back(fmtFromFont(nullptr));
  setState(h, n);
  auto cs = (CREATESTRUCTA*)lp;
  // A window name can be a resource number in place of a pointer, which must not be read as a
  // string.
  if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName) && *cs->lpszName) {
    auto v = decodeGbk(cs->lpszName);
    if (!(cs->style & ES_MULTILINE))
      for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == kMark) v.resize(i);
    // Inserted in front of the final mark; the format and link arrays are then resized to match.
    // No layout is needed, as dirty starts out true.
    n->ch.insert(n->ch.begin(), v.begin(), v.end());
    n->cf.assign(n->ch.size(), 0);
    n->pf.assign(n->ch.size(), 0);
  }
  n->autoLink.assign(n->ch.size(), 0);
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onNcDestroy(HWND h, Re* e, UINT m, WPARAM wp, LPARAM lp) {
  if (e) {
    for (auto& f : e->fonts)
      if (f && f->font) DeleteObject(f->font);
  }
  return releaseState(h, e, m, wp, lp);
}

// Creation and destruction are handled apart because the state does not exist before the one or
// after the other; without state, messages get the default treatment. The rest may pass the
// parent's filter first, then goes to handle, and the selection is checked afterwards.
LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Re* e = state<Re>(h);
  switch (m) {
    case WM_NCCREATE:
      return onNcCreate(h, m, wp, lp);
    case WM_NCDESTROY:
      return onNcDestroy(h, e, m, wp, lp);
  }
  if (!e) return DefWindowProc(h, m, wp, lp);
  if ((e->mask & ENM_KEYEVENTS && isKeyMsg(m)) || (e->mask & ENM_MOUSEEVENTS && isMouseMsg(m))) {
    MSGFILTER mf{};
    mf.msg = m;
    mf.wParam = wp;
    mf.lParam = lp;
    if (sendNotify(h, EN_MSGFILTER, &mf.nmhdr)) return 0;
    // The parent may have rewritten the message in its filter, so the values are taken back from
    // the structure.
    m = mf.msg, wp = mf.wParam, lp = mf.lParam;
  }
  LRESULT r = handle(h, e, m, wp, lp);
  // A notification during handle can lead the parent to destroy the window. e is used again only
  // if it is still the window's state.
  if (state<Re>(h) == e) selChangeCheck(h, e);
  return r;
}

LRESULT onSize(HWND h, Re* e) {
  refresh(h, e);
  return 0;
}

LRESULT onSetFont(HWND h, Re* e, WPARAM wp) {
  // the font becomes the default format and the format of all text,
  // colours and other effects kept
  e->wmFont = (HFONT)wp;
  CharFmt nf = fmtFromFont((HFONT)wp);
  CHARFORMAT2A c{};
  c.cbSize = sizeof c;
  // Colour, offset and link are left out of the mask, which is what preserves them in the existing
  // text.
  c.dwMask = CFM_FACE | CFM_SIZE | CFM_CHARSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_WEIGHT;
  c.dwEffects = nf.effects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT);
  c.yHeight = nf.height;
  c.bCharSet = nf.charset;
  c.bPitchAndFamily = nf.pitch;
  memcpy(c.szFaceName, nf.face, LF_FACESIZE);
  c.wWeight = nf.weight;
  setCharFormat(h, e, SCF_ALL, &c);
  return 0;
}

LRESULT onSetText(HWND h, Re* e, LPARAM lp) {
  setContent(h, e, lp ? (const char*)lp : "", true, false, false);
  if (!lp || !*(const char*)lp) e->modified = false;
  return TRUE;
}

// wp is the size of the buffer with its terminator, so at most wp - 1 bytes of text are copied.
LRESULT onGetText(Re* e, WPARAM wp, LPARAM lp) {
  if (!lp || !wp) return 0;
  std::string s = textOf(e, 0, e->len(), true);
  size_t n = snap(s, std::min(s.size(), (size_t)wp - 1));
  memcpy((char*)lp, s.data(), n);
  ((char*)lp)[n] = 0;
  return (LRESULT)n;
}

LRESULT onGetTextLengthEx(Re* e, WPARAM wp) {
  auto g = (const GETTEXTLENGTHEX*)wp;
  DWORD fl = g ? g->flags : 0;
  // Bytes are counted on the converted text, characters on the stored one. For one Chinese
  // character, a mark and "a" this gives 3 characters, 4 with GTL_USECRLF, and 5 bytes with both
  // flags.
  if (fl & GTL_NUMBYTES) return (LRESULT)textOf(e, 0, e->len(), (fl & GTL_USECRLF) != 0).size();
  LONG n = e->len();
  if (fl & GTL_USECRLF)
    for (LONG i = 0; i < e->len(); ++i) n += e->ch[i] == kMark;
  return n;
}

LRESULT onGetTextEx(Re* e, WPARAM wp, LPARAM lp) {
  auto g = (const GETTEXTEX*)wp;
  if (!g || !lp || !g->cb) return 0;
  bool sel = (g->flags & GT_SELECTION) != 0;
  std::string s = textOf(e, sel ? selMin(e) : 0, sel ? selMax(e) : e->len(), (g->flags & GT_USECRLF) != 0);
  size_t n = snap(s, std::min(s.size(), (size_t)g->cb - 1));
  memcpy((char*)lp, s.data(), n);
  ((char*)lp)[n] = 0;
  return (LRESULT)n;
}

LRESULT onSetTextEx(HWND h, Re* e, WPARAM wp, LPARAM lp) {
  auto s = (const SETTEXTEX*)wp;
  bool sel = s && (s->flags & ST_SELECTION);
  setContent(h, e, lp ? (const char*)lp : "", true, sel, s && (s->flags & ST_KEEPUNDO));
  return 1;
}

LRESULT onSetFocus(HWND h, Re* e) {
  e->focus = true;
  placeCaret(h, e);
  InvalidateRect(h, nullptr, TRUE);
  notify(h, EN_SETFOCUS);
  return 0;
}

LRESULT onSetCursor(HWND h, Re* e, UINT m, WPARAM wp, LPARAM lp) {
  if ((HWND)wp == h && LOWORD(lp) == HTCLIENT) {
    // WM_SETCURSOR carries no coordinates, so the pointer's position is asked for. The hand is set
    // only if the parent did not take the link notification.
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(h, &pt);
    if (overLink(h, e, pt)) {
      if (!linkNotify(h, e, m, wp, lp, pt)) SetCursor(LoadCursor(nullptr, IDC_HAND));
      return TRUE;
    }
  }
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onLButtonDown(HWND h, Re* e, UINT m, WPARAM wp, LPARAM lp) {
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  // The parent sees a click on a link first; if it takes it, the caret, the focus and the
  // selection stay as they are.
  if (linkNotify(h, e, m, wp, lp, pt)) return 0;
  // The focus comes before the caret is moved, since placeCaret does nothing without it.
  if (GetFocus() != h) SetFocus(h);
  moveCaret(h, e, cpFromPoint(h, e, pt), (wp & MK_SHIFT) != 0);
  e->tracking = true;
  SetCapture(h);
  return 0;
}

LRESULT onMouseMove(HWND h, Re* e, UINT m, WPARAM wp, LPARAM lp) {
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  // While a selection is being dragged, links under the pointer are not reported.
  if (!e->tracking && linkNotify(h, e, m, wp, lp, pt)) return 0;
  if (e->tracking && GetCapture() == h) {
    LONG p = cpFromPoint(h, e, pt);
    if (p != e->selEnd) moveCaret(h, e, p, true);
  }
  return 0;
}

LRESULT onLButtonUp(HWND h, Re* e, UINT m, WPARAM wp, LPARAM lp) {
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  endTracking(h, e);
  linkNotify(h, e, m, wp, lp, pt);
  return 0;
}

LRESULT onLButtonDblClk(HWND h, Re* e, UINT m, WPARAM wp, LPARAM lp) {
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  if (linkNotify(h, e, m, wp, lp, pt)) return 0;
  LONG p = cpFromPoint(h, e, pt);
  // The word's start becomes the anchor, and extending the selection to its end selects the word.
  e->selStart = wordStart(e, p);
  moveCaret(h, e, wordEnd(e, p), true);
  return 0;
}

// Serves all three right-button messages; m tells the parent which one it was.
LRESULT onRButtonDown(HWND h, Re* e, UINT m, WPARAM wp, LPARAM lp) {
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  if (linkNotify(h, e, m, wp, lp, pt)) return 0;
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onKeyDown(HWND h, Re* e, bool ro, WPARAM wp) {
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  layout(h, e);
  int l = lineOf(h, e, e->selEnd);
  const Line& line = e->lines[l];
  // Where End goes: before the mark that ends the line, or after the last character of a wrapped
  // line.
  LONG lineEnd = e->ch[line.end - 1] == kMark ? line.end - 1 : line.end;
  RECT f = formatRect(h, e);
  switch (wp) {
    case VK_LEFT:
      // Without Shift an arrow key collapses a selection to the edge on its side. With Ctrl, Left
      // first steps back one character, which takes it off the start of the current word: in "foo
      // bar" it goes from 4 to 0.
      if (!shift && e->selStart != e->selEnd) moveCaret(h, e, selMin(e), false);
      else moveCaret(h, e, ctrl ? wordStart(e, std::max<LONG>(0, e->selEnd - 1)) : e->selEnd - 1, shift);
      return 0;
    case VK_RIGHT:
      if (!shift && e->selStart != e->selEnd) moveCaret(h, e, selMax(e), false);
      else moveCaret(h, e, e->selEnd + 1, shift);
      return 0;
    case VK_HOME:
      moveCaret(h, e, ctrl ? 0 : line.start, shift);
      return 0;
    case VK_END:
      moveCaret(h, e, ctrl ? e->len() : std::min(lineEnd, e->len()), shift);
      return 0;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      int page = std::max(1, (int)(f.bottom - f.top));
      int target = l;
      if (wp == VK_UP) target = l - 1;
      else if (wp == VK_DOWN) target = l + 1;
      else {
        int y = line.y + (wp == VK_PRIOR ? -page : page);
        // lineAtY expects a client coordinate, so the scroll offset and the rectangle's top are
        // applied here only for it to undo them; y itself is a position in the content.
        target = lineAtY(h, e, y - e->scrollY + f.top);
      }
      if (target < 0 || target >= (int)e->lines.size()) return 0;
      // Keeps the caret's x and replaces y by that of the target line, so cpFromPoint finds the
      // nearest position in the same column.
      POINT p = posOf(h, e, e->selEnd);
      p.y = f.top + e->lines[target].y - e->scrollY;
      if (wp == VK_PRIOR || wp == VK_NEXT) vscrollTo(h, e, e->scrollY + (wp == VK_PRIOR ? -page : page));
      // Worked out again because vscrollTo may have changed the scroll offset.
      p.y = f.top + e->lines[target].y - e->scrollY;
      moveCaret(h, e, cpFromPoint(h, e, p), shift);
      return 0;
    }
    case VK_DELETE:
      if (ro) return 0;
      if (shift) {
        SendMessage(h, WM_CUT, 0, 0);
        return 0;
      }
      if (e->selStart == e->selEnd) {
        if (e->selEnd >= e->len()) return 0;
        // Selects the character after the caret and deletes it like any selection. If it is a
        // mark, the two paragraphs join; the final mark is out of reach because of the test above.
        e->selStart = e->selEnd + 1;
      }
      replaceSel(h, e, {}, true, false, true);
      return 0;
    case VK_INSERT:
      editInsertKey(h, ctrl, shift);
      return 0;
  }
  return 0;
}

LRESULT onChar(HWND h, Re* e, bool ro, WPARAM wp) {
  unsigned char c = (unsigned char)wp;
  // The second byte completes the character: 0xD6 followed by 0xD0 is inserted as the one code
  // 0xD6D0. It is tested first, as a second byte could otherwise be taken for a character of its
  // own.
  if (e->lead) {
    uint16_t code = (uint16_t)(e->lead << 8 | c);
    e->lead = 0;
    if (ro) return 0;
    replaceSel(h, e, {code}, true, true, true);
    return 0;
  }
  if (editShortcutChar(h, c, EM_REDO)) return 0;
  switch (c) {
    case 1:  // Ctrl+A
      setSel(h, e, 0, -1);
      return 0;
    case 8:
      if (ro) return 0;
      if (e->selStart == e->selEnd) {
        if (e->selEnd == 0) return 0;
        e->selStart = e->selEnd - 1;
      }
      // Not counted as typing, so a Backspace is a separate undo step. The same holds for Enter,
      // while a tab joins the run of typing.
      replaceSel(h, e, {}, true, false, true);
      return 0;
    case '\r':
      if (multi(h) && !ro) replaceSel(h, e, {kMark}, true, false, true);
      return 0;
    case '\t':
      if (multi(h) && !ro) replaceSel(h, e, {'\t'}, true, true, true);
      return 0;
  }
  if (c < 0x20) return 0;
  if (ro) {
    MessageBeep(0);
    return 0;
  }
  // A lead byte alone is not yet a character; nothing is inserted until the next WM_CHAR brings
  // the other half.
  if (c >= 0x81 && c != 0xFF) {
    e->lead = c;
    return 0;
  }
  replaceSel(h, e, {c}, true, true, true);
  return 0;
}

LRESULT onCut(HWND h, Re* e, bool ro) {
  if (ro) return 0;
  copySel(h, e);
  replaceSel(h, e, {}, true, false, false);
  return 0;
}

LRESULT onCopy(HWND h, Re* e) {
  copySel(h, e);
  return 0;
}

LRESULT onPaste(HWND h, Re* e) {
  paste(h, e, 0);
  return 0;
}

LRESULT onPasteSpecial(HWND h, Re* e, WPARAM wp) {
  paste(h, e, (UINT)wp);
  return 0;
}

LRESULT onCanPaste(bool ro, WPARAM wp) {
  if (ro) return FALSE;
  UINT f = (UINT)wp;
  if (f == 0) return IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(rtfFormat());
  return (f == CF_TEXT || f == rtfFormat()) && IsClipboardFormatAvailable(f);
}

LRESULT onClear(HWND h, Re* e, bool ro) {
  if (!ro) replaceSel(h, e, {}, true, false, false);
  return 0;
}

LRESULT onUndo(HWND h, Re* e, UINT m) {
  if (m == EM_REDO ? !e->canRedo : !e->canUndo) return FALSE;
  // The present state and the snapshot change places and the two flags are swapped, so an undo can
  // be taken back by one redo and then undone again.
  Snap cur{e->ch, e->cf, e->pf, e->selStart, e->selEnd};
  e->ch = e->undo.ch;
  e->cf = e->undo.cf;
  e->pf = e->undo.pf;
  e->selStart = e->undo.selStart;
  e->selEnd = e->undo.selEnd;
  e->undo = std::move(cur);
  e->canUndo = m == EM_REDO;
  e->canRedo = m != EM_REDO;
  e->typing = false;
  e->insCf = -1;
  changed(h, e);
  return TRUE;
}

LRESULT onEmptyUndoBuffer(Re* e) {
  e->canUndo = e->canRedo = false;
  e->typing = false;
  return 0;
}

LRESULT onStopGroupTyping(Re* e) {
  e->typing = false;
  return 0;
}

// Reports the ordered range, so the message does not tell at which end the caret is.
LRESULT onGetSel(Re* e, WPARAM wp, LPARAM lp) {
  DWORD a = (DWORD)selMin(e), b = (DWORD)selMax(e);
  return answerSelection(a, b, wp, lp);
}

LRESULT onSetSel(HWND h, Re* e, WPARAM wp, LPARAM lp) {
  setSel(h, e, (LONG)(int)wp, (LONG)(int)lp);
  return 0;
}

LRESULT onExGetSel(Re* e, LPARAM lp) {
  if (lp) *(CHARRANGE*)lp = CHARRANGE{selMin(e), selMax(e)};
  return 0;
}

LRESULT onExSetSel(HWND h, Re* e, LPARAM lp) {
  if (lp) setSel(h, e, ((CHARRANGE*)lp)->cpMin, ((CHARRANGE*)lp)->cpMax);
  return selMax(e);
}

LRESULT onGetSelText(Re* e, LPARAM lp) {
  if (!lp) return 0;
  std::string s = textOf(e, selMin(e), selMax(e), false);
  // The message gives no buffer size. The caller must provide room for up to two bytes per
  // selected character and the terminator.
  memcpy((char*)lp, s.c_str(), s.size() + 1);
  return (LRESULT)s.size();
}

LRESULT onGetTextRange(Re* e, LPARAM lp) {
  auto tr = (TEXTRANGEA*)lp;
  if (!tr || !tr->lpstrText) return 0;
  LONG a = std::max<LONG>(0, std::min(tr->chrg.cpMin, e->len()));
  // A negative or too large cpMax means the end of the text, and a range that would run backwards
  // becomes empty. As with EM_GETSELTEXT, the buffer must be large enough for the result.
  LONG b = (tr->chrg.cpMax < 0 || tr->chrg.cpMax > e->len()) ? e->len() : tr->chrg.cpMax;
  if (b < a) b = a;
  std::string s = textOf(e, a, b, false);
  memcpy(tr->lpstrText, s.c_str(), s.size() + 1);
  return (LRESULT)s.size();
}

LRESULT onReplaceSel(HWND h, Re* e, WPARAM wp, LPARAM lp) {
  if (lp) {
    e->typing = false;  // a replacement ends a run of typing
    replaceSel(h, e, decodeGbk((const char*)lp), wp != 0, false, false);
  }
  return 0;
}

LRESULT onLimitText(Re* e, WPARAM wp) {
  // A limit of 0 asks for the default, 65535 here and 65536 in EM_EXLIMITTEXT; larger values are
  // capped to what a LONG can hold.
  e->limit = wp ? (LONG)std::min<WPARAM>(wp, 0x7FFFFFFF) : 65535;
  return 0;
}

LRESULT onExLimitText(Re* e, LPARAM lp) {
  e->limit = lp ? (LONG)std::min<LPARAM>(lp, 0x7FFFFFFF) : 65536;
  return 0;
}

LRESULT onSetOptions(HWND h, Re* e, LONG st, UINT m, WPARAM wp, LPARAM lp) {
  const DWORD styleBits = ECO_AUTOVSCROLL | ECO_AUTOHSCROLL | ECO_NOHIDESEL | ECO_READONLY | ECO_WANTRETURN |
                          ECO_SAVESEL | ECO_SELECTIONBAR | ECO_VERTICAL;
  // The options live in two places: most are window style bits of the same value, and
  // ECO_AUTOWORDSELECTION is kept in e->options. They are joined here, combined with the request,
  // and split again below without touching the other style bits.
  DWORD cur = ((DWORD)st & styleBits) | e->options;
  if (m == EM_GETOPTIONS) return cur;
  DWORD v = (DWORD)lp;
  switch (wp) {
    case ECOOP_SET:
      cur = v;
      break;
    case ECOOP_OR:
      cur |= v;
      break;
    case ECOOP_AND:
      cur &= v;
      break;
    case ECOOP_XOR:
      cur ^= v;
      break;
    default:
      return 0;
  }
  e->options = cur & ECO_AUTOWORDSELECTION;
  SetWindowLong(h, GWL_STYLE, (LONG)(((DWORD)st & ~styleBits) | (cur & styleBits)));
  refresh(h, e);
  return cur & (styleBits | ECO_AUTOWORDSELECTION);
}

LRESULT onSetEventMask(Re* e, LPARAM lp) {
  DWORD old = e->mask;
  e->mask = (DWORD)lp;
  return old;
}

LRESULT onSetBkgndColor(HWND h, Re* e, WPARAM wp, LPARAM lp) {
  COLORREF old = bkColor(e);
  e->bkSys = wp != 0;
  if (!wp) e->bk = (COLORREF)lp & 0xFFFFFF;
  InvalidateRect(h, nullptr, TRUE);
  return old;
}

LRESULT onHideSelection(HWND h, Re* e, WPARAM wp) {
  e->hideSel = wp != 0;
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT onSetTargetDevice(HWND h, Re* e, WPARAM wp, LPARAM lp) {
  e->target = wp ? (LONG)lp : (lp == 1 ? 1 : (LONG)lp);
  refresh(h, e);
  return TRUE;
}

LRESULT onAutoUrlDetect(HWND h, Re* e, WPARAM wp) {
  e->autoUrl = wp != 0;
  // Widths are measured with each character's own format, not with the link font, so marking links
  // does not move text and a repaint is enough.
  detectUrls(e);
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT onGetCharFormat(Re* e, WPARAM wp, LPARAM lp) {
  auto c = (CHARFORMATA*)lp;
  if (!validCf(c)) return 0;
  if (wp & SCF_SELECTION) return getCf(e, selMin(e), selMax(e), insertFmt(e), c);
  return getCf(e, 0, 0, e->defCf, c);
}

LRESULT onStreamIn(HWND h, Re* e, WPARAM wp, LPARAM lp) {
  auto es = (EDITSTREAM*)lp;
  if (!es || !es->pfnCallback) return 0;
  std::string data = readStream(es);
  if (wp & SF_UNICODE) data = fromUnicode(data);
  UINT kind = wp & 0xF;
  return setContent(h, e, data, kind == SF_RTF || kind == SF_RTFNOOBJS, (wp & SFF_SELECTION) != 0, false);
}

LRESULT onStreamOut(Re* e, WPARAM wp, LPARAM lp) {
  auto es = (EDITSTREAM*)lp;
  if (!es || !es->pfnCallback) return 0;
  return streamOut(e, wp, es);
}

LRESULT onFindText(Re* e, UINT m, WPARAM wp, LPARAM lp) {
  if (!lp) return -1;
  auto ft = (FINDTEXTEXA*)lp;
  // Only EM_FINDTEXTEX passes the longer structure, so chrgText may be written for that message
  // alone.
  return findText(e, wp, ft->chrg, ft->lpstrText, m == EM_FINDTEXTEX ? &ft->chrgText : nullptr);
}

LRESULT onFindWordBreak(Re* e, WPARAM wp, LPARAM lp) {
  LONG p = std::max<LONG>(0, std::min((LONG)lp, e->len()));
  switch (wp) {
    case WB_LEFT:
    case WB_MOVEWORDLEFT:
    case WB_LEFTBREAK:
      // Moving left steps back one character first, to leave the start of the current word: in
      // "foo bar", 4 goes to 0, whereas WB_LEFTBREAK stays at 4.
      return wordStart(e, p > 0 && wp != WB_LEFTBREAK ? p - 1 : p);
    case WB_RIGHT:
    case WB_MOVEWORDRIGHT:
    case WB_RIGHTBREAK:
      return wordEnd(e, p);
    case WB_ISDELIMITER:
      return p < e->len() && !isWordChar(e->ch[p]);
  }
  return 0;
}

LRESULT onGetLineCount(HWND h, Re* e) {
  layout(h, e);
  return (LRESULT)e->lines.size();
}

LRESULT onLineIndex(HWND h, Re* e, WPARAM wp) {
  layout(h, e);
  int l = (int)wp == -1 ? lineOf(h, e, e->selEnd) : (int)wp;
  if (l < 0 || l >= (int)e->lines.size()) return -1;
  return e->lines[l].start;
}

LRESULT onLineLength(HWND h, Re* e, WPARAM wp) {
  layout(h, e);
  auto lenOf = [&](int l) {
    const Line& li = e->lines[l];
    return li.end - li.start - (e->ch[li.end - 1] == kMark ? 1 : 0);
  };
  if ((int)wp == -1) {
    LONG a = selMin(e), b = selMax(e);
    int la = lineOf(h, e, a), lb = lineOf(h, e, b);
    // For -1 the answer is the number of unselected characters on the lines the selection touches:
    // with 2 to 5 selected in "hello world" it is 2 + 6 = 8. Other values of wp are character
    // positions, not line numbers.
    return (a - e->lines[la].start) + (e->lines[lb].start + lenOf(lb) - b);
  }
  if ((LONG)wp > e->len()) return 0;
  return lenOf(lineOf(h, e, (LONG)wp));
}

LRESULT onGetLine(HWND h, Re* e, WPARAM wp, LPARAM lp) {
  layout(h, e);
  if (!lp || (int)wp < 0 || (int)wp >= (int)e->lines.size()) return 0;
  WORD cap;
  // The buffer's first two bytes hold its size on entry, so they are read before the text
  // overwrites them.
  memcpy(&cap, (void*)lp, 2);
  const Line& li = e->lines[wp];
  // the line with its paragraph mark, but never the final one
  std::string s = textOf(e, li.start, std::min<LONG>(li.end, e->len()), false);
  size_t n = snap(s, std::min<size_t>(cap, s.size()));
  memcpy((void*)lp, s.data(), n);  // not zero-terminated
  if (n < cap) ((char*)lp)[n] = 0;
  return (LRESULT)n;
}

LRESULT onLineScroll(HWND h, Re* e, WPARAM wp, LPARAM lp) {
  if (!multi(h)) return FALSE;
  layout(h, e);
  int first = lineAtY(h, e, formatRect(h, e).top);
  int to = std::max(0, std::min((int)e->lines.size() - 1, first + (int)lp));
  vscrollTo(h, e, e->lines[to].y);
  if (wp && !wraps(h, e)) {
    // One unit of wp scrolls 8 pixels sideways, the same step as the scroll bar's arrows.
    e->scrollX = std::max(0, e->scrollX + (int)wp * 8);
    InvalidateRect(h, nullptr, TRUE);
  }
  return TRUE;
}

LRESULT onScroll(HWND h, Re* e, UINT m, WPARAM wp) {
  if (!multi(h)) return 0;
  layout(h, e);
  RECT f = formatRect(h, e);
  int page = std::max(1, (int)(f.bottom - f.top));
  int first = lineAtY(h, e, f.top);
  int before = first;
  int y = e->scrollY;
  WORD code = LOWORD(wp);
  switch (code) {
    case SB_LINEUP:
      y = e->lines[std::max(0, first - 1)].y;
      break;
    case SB_LINEDOWN:
      y = e->lines[std::min((int)e->lines.size() - 1, first + 1)].y;
      break;
    case SB_PAGEUP:
      y -= page;
      break;
    case SB_PAGEDOWN:
      y += page;
      break;
    case SB_TOP:
      y = 0;
      break;
    case SB_BOTTOM:
      // Deliberately too far; updateScroll brings it back to the last allowed position.
      y = e->contentH;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      if (m == WM_VSCROLL) {
        // The message has only 16 bits for the position, which long texts exceed, so the bar is
        // asked for the full value first.
        SCROLLINFO si{sizeof(si), SIF_TRACKPOS};
        GetScrollInfo(h, SB_VERT, &si);
        y = si.nTrackPos ? si.nTrackPos : HIWORD(wp);
      }
      break;
    default:
      return m == EM_SCROLL ? MAKELRESULT(0, TRUE) : 0;
  }
  vscrollTo(h, e, y);
  if (m == WM_VSCROLL && (e->mask & ENM_SCROLL)) notify(h, EN_VSCROLL);
  // EM_SCROLL returns the number of lines moved in the low word; it is negative when scrolling up
  // and 0 when the view was already at the end.
  if (m == EM_SCROLL) return MAKELRESULT(lineAtY(h, e, f.top) - before, TRUE);
  return 0;
}

LRESULT onHScroll(HWND h, Re* e, WPARAM wp) {
  RECT f = formatRect(h, e);
  int w = std::max(1, (int)(f.right - f.left));
  switch (LOWORD(wp)) {
    case SB_LINELEFT:
      e->scrollX -= 8;
      break;
    case SB_LINERIGHT:
      e->scrollX += 8;
      break;
    case SB_PAGELEFT:
      e->scrollX -= w;
      break;
    case SB_PAGERIGHT:
      e->scrollX += w;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      e->scrollX = HIWORD(wp);
      break;
  }
  // Clamped here because updateScroll limits only the vertical position.
  e->scrollX = std::max(0, std::min(e->scrollX, std::max(0, e->contentW - w)));
  updateScroll(h, e);
  InvalidateRect(h, nullptr, TRUE);
  placeCaret(h, e);
  if (e->mask & ENM_SCROLL) notify(h, EN_HSCROLL);
  return 0;
}

LRESULT onScrollCaret(HWND h, Re* e) {
  scrollToCaret(h, e);
  InvalidateRect(h, nullptr, TRUE);
  placeCaret(h, e);
  return 0;
}

LRESULT onGetScrollPos(Re* e, LPARAM lp) {
  if (lp) *(POINT*)lp = POINT{e->scrollX, e->scrollY};
  return 1;
}

LRESULT onSetScrollPos(HWND h, Re* e, LPARAM lp) {
  if (lp) {
    e->scrollX = std::max<LONG>(0, ((POINT*)lp)->x);
    vscrollTo(h, e, ((POINT*)lp)->y);
    // vscrollTo repaints only when the vertical position has changed, so a purely horizontal move
    // needs this.
    InvalidateRect(h, nullptr, TRUE);
  }
  return 1;
}

LRESULT onPosFromChar(HWND h, Re* e, WPARAM wp, LPARAM lp) {
  // The message has two forms. A value too large for 16 bits is taken as a pointer to the result
  // with the position in lp; otherwise wp is the position and the point is packed into the result
  // as two signed 16-bit values.
  if (wp > 0xFFFF) {
    // (POINTL*, position)
    POINT p = posOf(h, e, (LONG)lp);
    ((POINTL*)wp)->x = p.x;
    ((POINTL*)wp)->y = p.y;
    return 0;
  }
  POINT p = posOf(h, e, (LONG)wp);
  return MAKELONG((WORD)(short)p.x, (WORD)(short)p.y);
}

LRESULT onCharFromPos(HWND h, Re* e, LPARAM lp) {
  if (!lp) return 0;
  auto pl = (const POINTL*)lp;
  POINT p{pl->x, pl->y};
  layout(h, e);
  const Line& li = e->lines[lineAtY(h, e, p.y)];
  LONG last = li.end - 1;
  // Looks for the character under the point, not the nearest caret position: for one at x = 10
  // that is 8 wide, x = 16 gives the character itself, while cpFromPoint would give the position
  // after it.
  for (LONG k = li.start; k < li.end; ++k)
    if (p.x < li.x + e->cx[k] + e->cw[k] - e->scrollX) return std::min(k, e->len());
  return std::min(last, e->len());
}

LRESULT onSetMargins(HWND h, Re* e, WPARAM wp, LPARAM lp) {
  setMargins(e, wp, lp);
  refresh(h, e);
  return 0;
}

LRESULT onGetRect(HWND h, Re* e, LPARAM lp) {
  if (lp) *(RECT*)lp = formatRect(h, e);
  return 0;
}

LRESULT onSetRect(HWND h, Re* e, UINT m, LPARAM lp) {
  setFormatRect(e, lp);
  // EM_SETRECTNP stops here: the new rectangle takes effect at the next layout, without a redraw
  // now.
  e->dirty = true;
  if (m == EM_SETRECT) refresh(h, e);
  return 0;
}

LRESULT onRequestResize(HWND h, Re* e) {
  layout(h, e);
  if (e->mask & ENM_REQUESTRESIZE) {
    REQRESIZE rr{};
    RECT f = formatRect(h, e);
    // Reports the height the text needs at its present width. The control does not resize itself;
    // that is up to the parent.
    rr.rc = RECT{f.left, f.top, f.right, f.top + e->contentH};
    sendNotify(h, EN_REQUESTRESIZE, &rr.nmhdr);
  }
  return 0;
}

LRESULT onShowScrollBar(HWND h, WPARAM wp, LPARAM lp) {
  ShowScrollBar(h, (int)wp, lp != 0);
  return 0;
}

LRESULT handle(HWND h, Re* e, UINT m, WPARAM wp, LPARAM lp) {
  LONG st = style(h);
  bool ro = (st & ES_READONLY) != 0;
  switch (m) {
    case WM_GETDLGCODE:
      return onGetDlgCode(h, st, lp);
    case WM_ERASEBKGND:
      // paint fills the whole client area, so erasing it first would only make it flicker.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paintMessage(h, m, wp, paint);
    case WM_SIZE:
    case WM_STYLECHANGED:
      return onSize(h, e);
    case WM_SETFONT:
      return onSetFont(h, e, wp);
    case WM_GETFONT:
      return (LRESULT)e->wmFont;
    case WM_SETTEXT:
      return onSetText(h, e, lp);
    case WM_GETTEXT:
      return onGetText(e, wp, lp);
    case WM_GETTEXTLENGTH:
      // Counted in bytes with "\r\n" for each mark, so it agrees with what WM_GETTEXT copies.
      return (LRESULT)textOf(e, 0, e->len(), true).size();
    case EM_GETTEXTLENGTHEX:
      return onGetTextLengthEx(e, wp);
    case EM_GETTEXTEX:
      return onGetTextEx(e, wp, lp);
    case EM_SETTEXTEX:
      return onSetTextEx(h, e, wp, lp);
    case WM_SETFOCUS:
      return onSetFocus(h, e);
    case WM_KILLFOCUS:
      return onKillFocus(h, e);
    case WM_ENABLE:
      return onEnable(h);
    case WM_SETCURSOR:
      return onSetCursor(h, e, m, wp, lp);
    case WM_LBUTTONDOWN:
      return onLButtonDown(h, e, m, wp, lp);
    case WM_MOUSEMOVE:
      return onMouseMove(h, e, m, wp, lp);
    case WM_LBUTTONUP:
      return onLButtonUp(h, e, m, wp, lp);
    case WM_CAPTURECHANGED:
      return forgetTracking(e);
    case WM_LBUTTONDBLCLK:
      return onLButtonDblClk(h, e, m, wp, lp);
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      return onRButtonDown(h, e, m, wp, lp);
    case WM_KEYDOWN:
      return onKeyDown(h, e, ro, wp);
    case WM_CHAR:
      return onChar(h, e, ro, wp);
    case WM_CUT:
      return onCut(h, e, ro);
    case WM_COPY:
      return onCopy(h, e);
    case WM_PASTE:
      return onPaste(h, e);
    case EM_PASTESPECIAL:
      return onPasteSpecial(h, e, wp);
    case EM_CANPASTE:
      return onCanPaste(ro, wp);
    case WM_CLEAR:
      return onClear(h, e, ro);
    case WM_UNDO:
    case EM_UNDO:
    case EM_REDO:
      return onUndo(h, e, m);
    case EM_CANUNDO:
      return e->canUndo;
    case EM_CANREDO:
      return e->canRedo;
    case EM_EMPTYUNDOBUFFER:
      return onEmptyUndoBuffer(e);
    case EM_STOPGROUPTYPING:
      return onStopGroupTyping(e);
    case EM_SETUNDOLIMIT:
      // There is one undo step whatever is asked for, so the answer is 1, or 0 for a request of 0,
      // and nothing is stored.
      return wp ? 1 : 0;
    case EM_GETSEL:
      return onGetSel(e, wp, lp);
    case EM_SETSEL:
      return onSetSel(h, e, wp, lp);
    case EM_EXGETSEL:
      return onExGetSel(e, lp);
    case EM_EXSETSEL:
      return onExSetSel(h, e, lp);
    case EM_SELECTIONTYPE:
      return selType(e);
    case EM_GETSELTEXT:
      return onGetSelText(e, lp);
    case EM_GETTEXTRANGE:
      return onGetTextRange(e, lp);
    case EM_REPLACESEL:
      return onReplaceSel(h, e, wp, lp);
    case EM_LIMITTEXT:
      return onLimitText(e, wp);
    case EM_EXLIMITTEXT:
      return onExLimitText(e, lp);
    case EM_GETLIMITTEXT:
      return e->limit;
    case EM_GETMODIFY:
      return e->modified;
    case EM_SETMODIFY:
      return onSetModify(e, wp);
    case EM_SETREADONLY:
      return onSetReadOnly(h, st, wp);
    case EM_SETOPTIONS:
    case EM_GETOPTIONS:
      return onSetOptions(h, e, st, m, wp, lp);
    case EM_SETEVENTMASK:
      return onSetEventMask(e, lp);
    case EM_GETEVENTMASK:
      return e->mask;
    case EM_SETBKGNDCOLOR:
      return onSetBkgndColor(h, e, wp, lp);
    case EM_HIDESELECTION:
      return onHideSelection(h, e, wp);
    case EM_SETTARGETDEVICE:
      return onSetTargetDevice(h, e, wp, lp);
    case EM_AUTOURLDETECT:
      return onAutoUrlDetect(h, e, wp);
    case EM_GETAUTOURLDETECT:
      return e->autoUrl;
    case EM_SETCHARFORMAT:
      return setCharFormat(h, e, wp, (const CHARFORMATA*)lp);
    case EM_GETCHARFORMAT:
      return onGetCharFormat(e, wp, lp);
    case EM_SETPARAFORMAT:
      return setParaFormat(h, e, (const PARAFORMAT*)lp);
    case EM_GETPARAFORMAT:
      return getParaFormat(e, (PARAFORMAT*)lp);
    case EM_STREAMIN:
      return onStreamIn(h, e, wp, lp);
    case EM_STREAMOUT:
      return onStreamOut(e, wp, lp);
    case EM_FINDTEXT:
    case EM_FINDTEXTEX:
      return onFindText(e, m, wp, lp);
    case EM_FINDWORDBREAK:
      return onFindWordBreak(e, wp, lp);
    case EM_GETLINECOUNT:
      return onGetLineCount(h, e);
    case EM_LINEINDEX:
      return onLineIndex(h, e, wp);
    case EM_LINELENGTH:
      return onLineLength(h, e, wp);
    case EM_GETLINE:
      return onGetLine(h, e, wp, lp);
    case EM_LINEFROMCHAR:
      return lineOf(h, e, (int)wp == -1 ? selMin(e) : (LONG)wp);
    case EM_EXLINEFROMCHAR:
      return lineOf(h, e, (LONG)lp < 0 ? selMin(e) : (LONG)lp);
    case EM_GETFIRSTVISIBLELINE:
      return lineAtY(h, e, formatRect(h, e).top);
    case EM_LINESCROLL:
      return onLineScroll(h, e, wp, lp);
    case EM_SCROLL:
    case WM_VSCROLL:
      return onScroll(h, e, m, wp);
    case WM_HSCROLL:
      return onHScroll(h, e, wp);
    case WM_MOUSEWHEEL:
      return onMouseWheel(h, m, wp, lp);
    case EM_SCROLLCARET:
      return onScrollCaret(h, e);
    case EM_GETSCROLLPOS:
      return onGetScrollPos(e, lp);
    case EM_SETSCROLLPOS:
      return onSetScrollPos(h, e, lp);
    case EM_POSFROMCHAR:
      return onPosFromChar(h, e, wp, lp);
    case EM_CHARFROMPOS:
      return onCharFromPos(h, e, lp);
    case EM_SETMARGINS:
      return onSetMargins(h, e, wp, lp);
    case EM_GETMARGINS:
      return MAKELONG(e->marginL, e->marginR);
    case EM_GETRECT:
      return onGetRect(h, e, lp);
    case EM_SETRECT:
    case EM_SETRECTNP:
      return onSetRect(h, e, m, lp);
    case EM_REQUESTRESIZE:
      return onRequestResize(h, e);
    case EM_GETOLEINTERFACE:
    case EM_SETOLECALLBACK:
      return FALSE;
    case EM_SETTEXTMODE:
      return e->len() ? 1 : 0;
    case EM_GETTEXTMODE:
      return 2 /* TM_RICHTEXT */ | 8 /* TM_SINGLELEVELUNDO */ | 32 /* TM_SINGLECODEPAGE */;
    case EM_SETLANGOPTIONS:
    case EM_SETEDITSTYLE:
    case EM_SETPALETTE:
      return 0;
    case EM_GETLANGOPTIONS:
    case EM_GETEDITSTYLE:
      return 0;
    case EM_SHOWSCROLLBAR:
      return onShowScrollBar(h, wp, lp);
    case EM_SETTABSTOPS:
      return TRUE;
    case EM_FMTLINES:
      return wp;
    case EM_FORMATRANGE:
      return onFormatRange(e, wp, lp);
    case EM_DISPLAYBAND:
      return onDisplayBand(e);
  }
  return DefWindowProc(h, m, wp, lp);
}
}  // namespace

void registerRichEdit() { registerControlClass(RICHEDIT_CLASSA, proc, 0, IDC_IBEAM); }
}  // namespace ctl
