#pragma once
// The text of a rich edit: characters (a GBK code each, one per character,
// 13 for a paragraph mark) with a character format and a paragraph format
// each. The document always ends with a final paragraph mark that is not
// part of the text; it carries the format of the last paragraph and of text
// typed at the very end.
#include "platform/commctrl/richedit.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ctl {
namespace re {

const uint16_t kMark = 13;

struct CharFmt {
  DWORD effects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
  LONG height = 180;  // twips
  LONG offset = 0;
  COLORREF color = 0;
  BYTE charset = 134;
  BYTE pitch = 0;
  char face[LF_FACESIZE] = {};
  WORD weight = 400;
  COLORREF back = 0;
  BYTE underlineType = 0;
  bool operator==(const CharFmt& o) const {
    return effects == o.effects && height == o.height && offset == o.offset && color == o.color &&
           charset == o.charset && pitch == o.pitch && strncmp(face, o.face, LF_FACESIZE) == 0 && weight == o.weight &&
           back == o.back && underlineType == o.underlineType;
  }
  bool operator!=(const CharFmt& o) const { return !(*this == o); }
};

struct ParaFmt {
  WORD align = PFA_LEFT;
  WORD numbering = 0;
  LONG start = 0, right = 0, offset = 0;  // twips
  SHORT tabCount = 0;
  LONG tabs[MAX_TAB_STOPS] = {};
  LONG spaceBefore = 0, spaceAfter = 0;
  bool operator==(const ParaFmt& o) const {
    return align == o.align && numbering == o.numbering && start == o.start && right == o.right && offset == o.offset &&
           tabCount == o.tabCount && spaceBefore == o.spaceBefore && spaceAfter == o.spaceAfter &&
           memcmp(tabs, o.tabs, sizeof(LONG) * tabCount) == 0;
  }
  bool operator!=(const ParaFmt& o) const { return !(*this == o); }
};

// A piece of formatted text on its way in or out (clipboard, streams).
struct Frag {
  std::vector<uint16_t> ch;
  std::vector<CharFmt> cf;
  std::vector<ParaFmt> pf;
  void push(uint16_t c, const CharFmt& f, const ParaFmt& p) {
    ch.push_back(c);
    cf.push_back(f);
    pf.push_back(p);
  }
};

// Characters of GBK bytes: a lead byte and its trail make one character.
inline std::vector<uint16_t> decodeGbk(const std::string& s, bool crlfAsOne = true) {
  std::vector<uint16_t> v;
  v.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = (unsigned char)s[i];
    if (c >= 0x81 && c <= 0xFE && i + 1 < s.size() && (unsigned char)s[i + 1] >= 0x40) {
      v.push_back((uint16_t)(c << 8 | (unsigned char)s[i + 1]));
      ++i;
    } else if (c == '\r' || c == '\n') {
      v.push_back(kMark);
      if (crlfAsOne && c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      v.push_back(c);
    }
  }
  return v;
}
inline void appendGbk(std::string& out, uint16_t c, bool crlf) {
  if (c == kMark) {
    out += crlf ? "\r\n" : "\r";
  } else if (c > 0xFF) {
    out += (char)(c >> 8);
    out += (char)(c & 0xFF);
  } else {
    out += (char)c;
  }
}

// RTF of the characters of `f`; every paragraph mark becomes \par.
std::string writeRtf(const Frag& f);
// Reads RTF into `out`, starting from the given formats. False when the
// text is not RTF.
bool readRtf(const std::string& in, const CharFmt& base, const ParaFmt& basePara, Frag& out);

}  // namespace re
}  // namespace ctl
