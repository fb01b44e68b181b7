// RTF for the rich edit: writing the formats the control keeps (fonts,
// colours, bold, italic, underline, strike-out, size, offset, background,
// alignment and indents) and reading them back, with GBK text as \'hh bytes
// under \ansicpg936. Groups, destinations the control does not keep and
// unknown control words are skipped.
#include "richedit_doc.h"
#include "platform/winstr.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace ctl {
namespace re {
namespace {

// Largest magnitude of a control word's parameter.
constexpr long kMaxParameter = 0xFFFFFF;

// Backslash and braces get a backslash in front, bytes from 0x80 up become \'hh, and control bytes
// below 0x20 are dropped. It works on bytes, not characters, so a GBK trail byte that happens to
// be a backslash is escaped too: 0x815C goes out as \'81 followed by two backslashes, and
// Reader::byte joins the halves again.
void escapeBytes(std::string& out, const std::string& s) {
  char b[8];
  for (unsigned char c : s) {
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += (char)c;
    } else if (c >= 0x80) {
      snprintf(b, sizeof b, "\\'%02x", c);
      out += b;
    } else if (c >= 0x20) {
      out += (char)c;
    }
  }
}

// The order covers face, charset and pitch, so the same face with another charset or pitch gets a
// font table entry of its own.
struct FontKey {
  std::string face;
  BYTE charset, pitch;
  bool operator<(const FontKey& o) const {
    if (face != o.face) return face < o.face;
    if (charset != o.charset) return charset < o.charset;
    return pitch < o.pitch;
  }
};

// The family sits in the high four bits of the pitch byte; the mask drops the low pitch bits
// before the comparison. Families without a case end as \fnil.
const char* familyWord(BYTE pitch) {
  switch (pitch & 0xF0) {
    case FF_ROMAN:
      return "\\froman";
    case FF_SWISS:
      return "\\fswiss";
    case FF_MODERN:
      return "\\fmodern";
    case FF_SCRIPT:
      return "\\fscript";
    case FF_DECORATIVE:
      return "\\fdecor";
  }
  return "\\fnil";
}

}  // namespace

// Works in two passes, because the font and colour tables must stand before the text that refers
// to them by number: the first pass collects them, the second writes each character's differences
// from the one before. `cf` and `pf` must be as long as `ch`. An empty fragment still gives a
// complete document with one font and no text.
std::string writeRtf(const Frag& f) {
  // tables first: fonts in order of first use, colours likewise (entry 0 is
  // the automatic colour)
  std::map<FontKey, int> fonts;
  std::vector<FontKey> fontList;
  std::vector<COLORREF> colors;
  // Looks a font up and appends it when it is new. The first pass has seen each character's font,
  // so the calls made in the second pass just find numbers and add nothing to a table already
  // written.
  auto fontOf = [&](const CharFmt& c) {
    FontKey k{c.face, c.charset, c.pitch};
    auto it = fonts.find(k);
    if (it != fonts.end()) return it->second;
    int n = (int)fontList.size();
    fonts[k] = n;
    fontList.push_back(k);
    return n;
  };
  // Numbers start at 1 because entry 0 is the automatic colour: the first colour found is \cf1. As
  // with fonts, the second pass finds colours that are already in the list.
  auto colorOf = [&](COLORREF c) {
    for (size_t i = 0; i < colors.size(); ++i)
      if (colors[i] == c) return (int)i + 1;
    colors.push_back(c);
    return (int)colors.size();
  };
  // An empty fragment falls back to the default format, so that \deff0 has an entry 0 to refer to.
  CharFmt first = f.cf.empty() ? CharFmt() : f.cf[0];
  fontOf(first);
  for (auto& c : f.cf) {
    fontOf(c);
    if (!(c.effects & CFE_AUTOCOLOR)) colorOf(c.color);
    if (!(c.effects & CFE_AUTOBACKCOLOR)) colorOf(c.back);
  }
  std::string out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl";
  char b[96];
  for (size_t i = 0; i < fontList.size(); ++i) {
    snprintf(b, sizeof b, "{\\f%d%s\\fcharset%d ", (int)i, familyWord(fontList[i].pitch), fontList[i].charset);
    out += b;
    escapeBytes(out, fontList[i].face);
    out += ";}";
  }
  out += "}\r\n";
  if (!colors.empty()) {
    // The lone semicolon is entry 0, an entry without components, which the reader takes as
    // automatic.
    out += "{\\colortbl ;";
    for (COLORREF c : colors) {
      snprintf(b, sizeof b, "\\red%d\\green%d\\blue%d;", GetRValue(c), GetGValue(c), GetBValue(c));
      out += b;
    }
    out += "}\r\n";
  }
  out += "\\viewkind4\\uc1";

  // The first character states its font, size and colour outright; its
  // effects are written when set.
  CharFmt cur;
  // No real height is -1, so the first character writes its \fs. With the automatic colour bit
  // cleared and the colour invalid, the first character also writes \cf, either 0 or a table
  // number.
  cur.height = -1;
  cur.effects = 0;
  cur.color = CLR_INVALID;
  int curFont = -1;
  ParaFmt para;
  // `needSpace` says that the output ends in a control word. Text that follows directly would be
  // read as part of that word: \b and then "ar" would become \bar. The space is put off until text
  // really follows, since another control word ends the previous one by its backslash.
  bool paraStart = true, needSpace = false;
  auto word = [&](const char* w) {
    out += w;
    needSpace = true;
  };
  auto wordN = [&](const char* w, long n) {
    snprintf(b, sizeof b, "%s%ld", w, n);
    word(b);
  };
  for (size_t i = 0; i < f.ch.size(); ++i) {
    const CharFmt& c = f.cf[i];
    if (paraStart) {
      // paragraph properties belong to the paragraph's mark
      size_t e = i;
      while (e < f.ch.size() && f.ch[e] != kMark) ++e;
      // A last paragraph without a mark takes the format of its last character: for "ab" with no
      // mark, e is 2 and the index becomes 1.
      const ParaFmt& p = f.pf[std::min(e, f.ch.size() - 1)];
      // A paragraph like the one before writes nothing, as RTF carries paragraph properties on
      // across \par. A different one starts from \pard, so properties left at zero or at left
      // alignment need no word.
      if (i == 0 || p != para) {
        word("\\pard");
        para = p;
        if (p.align == PFA_CENTER) word("\\qc");
        else if (p.align == PFA_RIGHT) word("\\qr");
        else if (p.align == PFA_JUSTIFY) word("\\qj");
        // RTF counts \li for the lines after the first and \fi from there to the first line, while
        // ParaFmt keeps the first line in `start` and the distance to the others in `offset`. With
        // start 360 and offset 360 this writes \li720\fi-360.
        if (p.start + p.offset) wordN("\\li", p.start + p.offset);
        if (p.offset) wordN("\\fi", -p.offset);
        if (p.right) wordN("\\ri", p.right);
        if (p.spaceBefore) wordN("\\sb", p.spaceBefore);
        if (p.spaceAfter) wordN("\\sa", p.spaceAfter);
        // The mask keeps the low 24 bits, the position; rich edit uses the bits above for
        // alignment and leader.
        for (int t = 0; t < p.tabCount; ++t) wordN("\\tx", p.tabs[t] & 0xFFFFFF);
      }
      paraStart = false;
    }
    // Writes a word when the bit differs from the previous character's, so a run of bold text has
    // one \b at its start and one \b0 after it.
    auto flag = [&](DWORD bit, const char* on, const char* off) {
      if ((c.effects & bit) != (cur.effects & bit)) word((c.effects & bit) ? on : off);
    };
    flag(CFE_BOLD, "\\b", "\\b0");
    flag(CFE_ITALIC, "\\i", "\\i0");
    flag(CFE_UNDERLINE, "\\ul", "\\ulnone");
    flag(CFE_STRIKEOUT, "\\strike", "\\strike0");
    // The stored colour counts just when it is not automatic; two automatic characters with
    // different leftover values write nothing.
    if ((c.effects & CFE_AUTOCOLOR) != (cur.effects & CFE_AUTOCOLOR) ||
        (!(c.effects & CFE_AUTOCOLOR) && c.color != cur.color))
      wordN("\\cf", (c.effects & CFE_AUTOCOLOR) ? 0 : colorOf(c.color));
    if ((c.effects & CFE_AUTOBACKCOLOR) != (cur.effects & CFE_AUTOBACKCOLOR) ||
        (!(c.effects & CFE_AUTOBACKCOLOR) && c.back != cur.back))
      wordN("\\highlight", (c.effects & CFE_AUTOBACKCOLOR) ? 0 : colorOf(c.back));
    int fi = fontOf(c);
    // `curFont` starts at -1, so the first character names its font even when that is font 0.
    if (fi != curFont) wordN("\\f", fi), curFont = fi;
    // Heights are twips and \fs takes half points, ten twips each. Adding 5 rounds to the nearest:
    // 180 gives \fs18 and 185 gives \fs19.
    if (c.height != cur.height) wordN("\\fs", (c.height + 5) / 10);
    if (c.offset != cur.offset) {
      if (c.offset > 0) wordN("\\up", c.offset / 10);
      else if (c.offset < 0) wordN("\\dn", -c.offset / 10);
      else word("\\up0");
    }
    cur = c;
    uint16_t ch = f.ch[i];
    // The mark's own character format has been written above, before \par. The line break after
    // \par ends the control word, so no space is owed.
    if (ch == kMark) {
      out += "\\par\r\n";
      needSpace = false;
      paraStart = true;
      continue;
    }
    // A tab needs its word here, since escapeBytes would drop it as a control byte.
    if (ch == '\t') {
      out += "\\tab";
      needSpace = true;
      continue;
    }
    if (needSpace) out += ' ';
    needSpace = false;
    std::string s;
    // Splits the character into its GBK bytes, so 0xB0A1 is written as \'b0\'a1.
    appendGbk(s, ch, false);
    escapeBytes(out, s);
  }
  out += "}\r\n";
  return out;
}

namespace {
// What a pair of braces scopes. An opening brace copies the top group and a closing one drops the
// copy, so formats, destination and fallback count are inherited inward and fall back to the outer
// values at the end.
struct Group {
  CharFmt cf;
  ParaFmt pf;
  int dest = 0;  // 0 text, 1 font table, 2 colour table, 3 skipped
  int uc = 1;
};

// run() walks the input and hands text bytes to byte() and control words to control(); both act on
// the top group. Fonts, colours and the pending lead byte belong to the reader and outlast a
// group. `s` and `out` are references, so the caller's string and fragment must outlive it.
struct Reader {
  const std::string& s;
  size_t i = 0;
  CharFmt base;
  ParaFmt basePara;
  Frag& out;
  std::vector<Group> stack;
  std::map<int, std::pair<std::string, BYTE>> fonts;  // number -> face, charset
  std::vector<COLORREF> colors;                       // index 0 = automatic
  // Set by \red, \green or \blue and cleared at each semicolon; it tells an empty entry from a
  // black one.
  bool colorSet = false;
  int r = 0, g = 0, bl = 0;
  int curFont = 0, deff = 0;
  BYTE curCharset = 134;
  std::string fontName;
  int lead = -1;  // pending GBK lead byte
  int skipChars = 0;

  Reader(const std::string& s, Frag& o) : s(s), out(o) {}

  Group& top() { return stack.back(); }

  // Text is kept in destination 0 alone, stamped with the formats the group has at this moment.
  void emit(uint16_t c) {
    if (top().dest != 0) return;
    out.push(c, top().cf, top().pf);
  }
  // Text bytes meet here whether they came raw, as \'hh or as an escaped symbol, so the two halves
  // of a GBK character may be written in different ways. The destination decides what a byte
  // means.
  void byte(unsigned char c) {
    Group& gr = top();
    if (gr.dest == 1) {
      if (c == ';') {
        fonts[curFont] = {fontName, curCharset};
        fontName.clear();
      } else {
        fontName += (char)c;
      }
      return;
    }
    if (gr.dest == 2) {
      if (c == ';') {
        // "{\colortbl ;\red255\green0\blue0;}" stores CLR_INVALID at index 0 and RGB(255, 0, 0) at
        // index 1.
        colors.push_back(colorSet ? RGB(r, g, bl) : CLR_INVALID);
        colorSet = false;
        r = g = bl = 0;
      }
      return;
    }
    if (gr.dest != 0) return;
    if (skipChars > 0) {
      --skipChars;
      return;
    }
    // Must come before the lead byte test, since a trail byte such as 0xA1 lies in the lead range
    // as well.
    if (lead >= 0) {
      emit((uint16_t)(lead << 8 | c));
      lead = -1;
      return;
    }
    if (c >= 0x81 && c <= 0xFE) {
      lead = c;
      return;
    }
    // Line breaks in the RTF source are layout, not text; paragraphs come from \par.
    if (c == '\r' || c == '\n') return;
    emit(c);
  }
  void flushLead() {
    if (lead >= 0) {
      emit('?');
      lead = -1;
    }
  }

  // Index 0, a number outside the table and an entry without components all mean automatic. The
  // bounds are tested before the table is read.
  COLORREF color(long n, bool* autoColor) {
    *autoColor = n <= 0 || n >= (long)colors.size() || colors[n] == CLR_INVALID;
    return *autoColor ? 0 : colors[n];
  }

  // The destination is tested first, so words inside the font and colour tables do not touch text
  // formats, and a skipped group ignores them all.
  void control(const std::string& w, bool has, long n) {
    Group& gr = top();
    if (gr.dest == 3) return;
    if (gr.dest == 2) {
      if (w == "red") r = (int)n, colorSet = true;
      else if (w == "green") g = (int)n, colorSet = true;
      else if (w == "blue") bl = (int)n, colorSet = true;
      return;
    }
    if (gr.dest == 1) {
      // \f opens a table entry here, whereas in text it selects one. The charset goes back to 134
      // for entries without \fcharset.
      if (w == "f") curFont = (int)n, curCharset = 134, fontName.clear();
      else if (w == "fcharset") curCharset = (BYTE)n;
      return;
    }
    static const char* const skipped[] = {"stylesheet",
                                          "info",
                                          "pict",
                                          "object",
                                          "header",
                                          "footer",
                                          "headerl",
                                          "headerr",
                                          "footerl",
                                          "footerr",
                                          "listtable",
                                          "listoverridetable",
                                          "rsidtbl",
                                          "generator",
                                          "xmlnstbl",
                                          "themedata",
                                          "colorschememapping",
                                          "latentstyles",
                                          "datastore",
                                          "fldinst",
                                          "filetbl",
                                          "revtbl",
                                          "footnote",
                                          "annotation",
                                          "bkmkstart",
                                          "bkmkend"};
    for (const char* d : skipped)
      if (w == d) {
        // Marks the current group; groups nested in it copy the mark, and text resumes when it
        // closes.
        gr.dest = 3;
        return;
      }
    if (w == "fonttbl") {
      gr.dest = 1;
      return;
    }
    if (w == "colortbl") {
      gr.dest = 2;
      return;
    }
    CharFmt& c = gr.cf;
    // A toggle word without a number or with a nonzero one switches on, so \b and \b1 set bold and
    // \b0 clears it.
    bool on = !has || n != 0;
    auto setFlag = [&](DWORD bit) { c.effects = on ? (c.effects | bit) : (c.effects & ~bit); };
    if (w == "par" || w == "line") flushLead(), emit(kMark);
    else if (w == "tab") flushLead(), emit('\t');
    else if (w == "b") setFlag(CFE_BOLD), c.weight = on ? 700 : 400;
    else if (w == "i") setFlag(CFE_ITALIC);
    else if (w == "ul") setFlag(CFE_UNDERLINE), c.underlineType = on ? CFU_UNDERLINE : 0;
    else if (w == "ulnone") c.effects &= ~CFE_UNDERLINE, c.underlineType = 0;
    else if (w == "strike") setFlag(CFE_STRIKEOUT);
    else if (w == "fs") c.height = (LONG)n * 10;
    else if (w == "up") c.offset = (LONG)(has ? n : 6) * 10;
    else if (w == "dn") c.offset = -(LONG)(has ? n : 6) * 10;
    else if (w == "cf") {
      bool a;
      c.color = color(n, &a);
      c.effects = a ? (c.effects | CFE_AUTOCOLOR) : (c.effects & ~CFE_AUTOCOLOR);
    } else if (w == "highlight" || w == "cb") {
      bool a;
      c.back = color(n, &a);
      c.effects = a ? (c.effects | CFE_AUTOBACKCOLOR) : (c.effects & ~CFE_AUTOBACKCOLOR);
    } else if (w == "f") {
      // A number missing from the font table leaves the current face and charset alone.
      auto it = fonts.find((int)n);
      if (it != fonts.end()) {
        strncpy(c.face, it->second.first.c_str(), LF_FACESIZE - 1);
        c.face[LF_FACESIZE - 1] = 0;
        c.charset = it->second.second;
      }
    } else if (w == "deff") deff = (int)n;
    else if (w == "plain") {
      // Back to the caller's base format, then to the document's default font if the table defines
      // it.
      c = base;
      auto it = fonts.find(deff);
      if (it != fonts.end()) {
        strncpy(c.face, it->second.first.c_str(), LF_FACESIZE - 1);
        c.charset = it->second.second;
      }
    } else if (w == "pard") gr.pf = basePara;
    else if (w == "ql") gr.pf.align = PFA_LEFT;
    else if (w == "qc") gr.pf.align = PFA_CENTER;
    else if (w == "qr") gr.pf.align = PFA_RIGHT;
    else if (w == "qj") gr.pf.align = PFA_JUSTIFY;
    else if (w == "li" || w == "fi") {
      // the control keeps the first line's indent and the others' offset
      LONG li = gr.pf.start + gr.pf.offset, fi = -gr.pf.offset;
      if (w == "li") li = (LONG)n;
      else fi = (LONG)n;
      // The inverse of the sum in writeRtf: \li720 then \fi-360 gives start 360 and offset 360.
      // Both values are worked out again from the stored pair each time, so \fi may also come
      // before \li.
      gr.pf.start = li + fi;
      gr.pf.offset = -fi;
    } else if (w == "ri") gr.pf.right = (LONG)n;
    else if (w == "sb") gr.pf.spaceBefore = (LONG)n;
    else if (w == "sa") gr.pf.spaceAfter = (LONG)n;
    else if (w == "tx") {
      // Tab stops beyond the fixed array are dropped.
      if (gr.pf.tabCount < MAX_TAB_STOPS) gr.pf.tabs[gr.pf.tabCount++] = (LONG)n;
    } else if (w == "uc") gr.uc = (int)n;
    else if (w == "u") {
      flushLead();
      std::u16string u(1, (char16_t)(n < 0 ? n + 65536 : n));
      std::string gbk = platform::Utf16ToGbk(u);
      auto v = decodeGbk(gbk.empty() ? std::string("?") : gbk);
      for (auto ch : v) emit(ch);
      // Set after the character is out, as the fallback follows it in the input.
      skipChars = gr.uc;
    } else if (w == "lquote" || w == "rquote") byte('\'');
    else if (w == "ldblquote" || w == "rdblquote") byte('"');
    else if (w == "emdash" || w == "endash") byte('-');
  }

  // False is returned before anything reaches `out`. Input that breaks off later still counts as
  // RTF and keeps what was read up to there.
  bool run() {
    size_t p = s.find_first_not_of(" \t\r\n");
    if (p == std::string::npos || s.compare(p, 5, "{\\rtf") != 0) return false;
    // Reading starts at the opening brace itself, which pushes a second group above g0. A stack
    // back at one group therefore means that the document has closed.
    i = p;
    Group g0;
    g0.cf = base;
    g0.pf = basePara;
    stack.push_back(g0);
    bool starDest = false;
    while (i < s.size()) {
      char c = s[i];
      if (c == '{') {
        flushLead();
        stack.push_back(top());
        ++i;
        continue;
      }
      if (c == '}') {
        flushLead();
        // A font entry that lacks its closing semicolon is stored when its group ends.
        if (top().dest == 1 && !fontName.empty()) {
          fonts[curFont] = {fontName, curCharset};
          fontName.clear();
        }
        ++i;
        if (stack.size() > 1) stack.pop_back();
        if (stack.size() == 1) break;  // the document's group is closed
        continue;
      }
      if (c == '\\') {
        ++i;
        if (i >= s.size()) break;
        char d = s[i];
        if (isalpha((unsigned char)d)) {
          size_t a = i;
          while (i < s.size() && isalpha((unsigned char)s[i])) ++i;
          std::string w = s.substr(a, i - a);
          bool has = false;
          long n = 0;
          if (i < s.size() && (s[i] == '-' || isdigit((unsigned char)s[i]))) {
            size_t b = i;
            ++i;
            while (i < s.size() && isdigit((unsigned char)s[i])) ++i;
            // Parameters are clamped well inside 32 bits, so that the
            // scaling to twips and hundredths never overflows.
            n = std::max(-kMaxParameter, std::min(kMaxParameter, strtol(s.c_str() + b, nullptr, 10)));
            has = true;
          }
          // One space after a control word is its delimiter and is swallowed; a second one is
          // text.
          if (i < s.size() && s[i] == ' ') ++i;
          if (starDest) {
            starDest = false;
            // a destination marked ignorable is skipped unless the control
            // knows it
            if (w != "fonttbl" && w != "colortbl") {
              top().dest = 3;
              continue;
            }
          }
          // Another control word ends the fallback, so a short one does not eat the text after it.
          if (w != "u") skipChars = 0;
          control(w, has, n);
          continue;
        }
        ++i;
        switch (d) {
          case '\'': {
            // Both hex digits must still be there, or substr and the step of two would run past
            // the end.
            if (i + 2 > s.size()) break;
            int v = (int)strtol(s.substr(i, 2).c_str(), nullptr, 16);
            i += 2;
            byte((unsigned char)v);
            break;
          }
          case '*':
            starDest = true;
            break;
          case '~':
            byte(' ');
            break;
          case '_':
            byte('-');
            break;
          case '-':
            break;
          case '\r':
          case '\n':
            // A backslash before a line break means the same as \par.
            if (top().dest == 0) flushLead(), emit(kMark);
            break;
          default:
            // Escaped backslashes and braces arrive here as plain bytes, also when they complete a
            // GBK character.
            byte((unsigned char)d);
            break;
        }
        continue;
      }
      byte((unsigned char)c);
      ++i;
    }
    flushLead();
    return true;
  }
};
}  // namespace

// Characters are appended to `out`; what it already holds stays.
bool readRtf(const std::string& in, const CharFmt& base, const ParaFmt& basePara, Frag& out) {
  Reader r(in, out);
  r.base = base;
  r.basePara = basePara;
  return r.run();
}

}  // namespace re
}  // namespace ctl
