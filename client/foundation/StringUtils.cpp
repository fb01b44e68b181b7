/*
 * Implements the byte-string helpers, from trimming to Base64 decoding. Both splitters build a
 * CharStartMap over the text and search through it, so a separator is not matched at the second
 * byte of a double-byte character. SplitQuoted additionally relies on UnescapeC for backslash
 * sequences.
 */
#include "StringUtils.h"

#include <cctype>

std::string TrimLeft(const std::string& text) {
  // Only spaces and tabs count, so line ends stay. Neither value occurs as a GBK trail byte, so no
  // character is cut in half.
  size_t i = text.find_first_not_of(" \t");
  return i == std::string::npos ? std::string() : text.substr(i);
}

std::string TrimRight(const std::string& text) {
  size_t i = text.find_last_not_of(" \t");
  return i == std::string::npos ? std::string() : text.substr(0, i + 1);
}

std::string TrimString(const std::string& text) { return TrimRight(TrimLeft(text)); }

std::string ToLowerText(const std::string& text) {
  std::string out(text);
  // tolower is defined only for unsigned char values and EOF; a plain char of 0x80 or above may be
  // negative.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Drops these bytes anywhere in the text, not just at the end: "a\r\nb" becomes "ab".
std::string RemoveCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') out.push_back(c);
  return out;
}

std::string UnescapeC(const std::string& text) {
  std::string out;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    char c = text[i++];
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (i >= n) {
      // A lone backslash at the end becomes a zero byte.
      out.push_back('\0');
      break;
    }
    char e = text[i];
    switch (e) {
      case '"':
      case '\'':
      case '\\':
        out.push_back(e);
        ++i;
        continue;
      case 'a':
        out.push_back(7);
        ++i;
        continue;
      case 'b':
        out.push_back(8);
        ++i;
        continue;
      case 'f':
        out.push_back(12);
        ++i;
        continue;
      case 'n':
        out.push_back(10);
        ++i;
        continue;
      case 'r':
        out.push_back(13);
        ++i;
        continue;
      case 't':
        out.push_back(9);
        ++i;
        continue;
      case 'v':
        out.push_back(11);
        ++i;
        continue;
      default:
        break;
    }
    int value = 0;
    // Reads up to three octal digits, so "\101" gives 65, the letter A. With no octal digit the
    // value stays 0: "\q" yields a zero byte, and the q is then copied as ordinary text.
    for (int k = 0; k < 3 && i < n && text[i] >= '0' && text[i] <= '7'; ++k, ++i) value = value * 8 + (text[i] - '0');
    // Three digits can reach 511, so only the low eight bits are kept; "\777" gives 255.
    out.push_back(static_cast<char>(value & 0xFF));
  }
  return out;
}

CharStartMap::CharStartMap(const std::string& text) : m_text(text) {
  if (text.empty()) return;
  m_starts.assign(text.size(), false);
  // The bytes B0 A1 C4 E3 are two characters with starts at 0 and 2. A search for A1 C4 finds it
  // at offset 1, which is no start, so Find moves on.
  for (size_t i = 0; i < text.size(); ++i) {
    m_starts[i] = true;
    if (static_cast<unsigned char>(text[i]) >= 0x80) ++i;  // trail byte stays false
  }
}

size_t CharStartMap::Find(char ch, size_t start) const {
  for (size_t p = m_text.find(ch, start); p != std::string::npos; p = m_text.find(ch, p + 1))
    if (IsStart(p)) return p;
  return npos;
}

// Checks only where a match begins. An empty sub matches at start itself, as long as that lies
// within the text.
size_t CharStartMap::Find(const std::string& sub, size_t start) const {
  if (sub.empty()) return start <= m_text.size() ? start : npos;
  for (size_t p = m_text.find(sub, start); p != std::string::npos; p = m_text.find(sub, p + 1))
    if (IsStart(p)) return p;
  return npos;
}

// Empty parts in the middle are kept but one at the end is dropped: "a,,b," gives "a", "" and "b".
// An empty text gives no parts, except with an empty separator, which returns the text whole.
std::vector<std::string> SplitByString(const std::string& sep, const std::string& text) {
  std::vector<std::string> out;
  if (sep.empty()) {
    out.push_back(text);
    return out;
  }
  CharStartMap map(text);
  size_t pos = 0;
  for (size_t m = map.Find(sep, pos); m != CharStartMap::npos; m = map.Find(sep, pos)) {
    out.push_back(text.substr(pos, m - pos));
    pos = m + sep.size();
  }
  if (pos < text.size()) out.push_back(text.substr(pos));
  return out;
}

// Separators inside double quotes do not split, and the quotes are removed: a,"b,c",d gives a,
// then b,c, then d. Unlike SplitByString it adds the last part even when empty, so there is at
// least one.
std::vector<std::string> SplitQuoted(const std::string& sep, const std::string& text) {
  std::vector<std::string> out;
  CharStartMap map(text);
  std::string part;
  size_t pos = 0;
  const size_t n = text.size();
  while (pos <= n) {
    size_t s = sep.empty() ? CharStartMap::npos : map.Find(sep, pos);
    size_t q = map.Find('"', pos);
    size_t b = map.Find('\\', pos);
    // npos is the largest size_t, so the minimum is the nearest match, or npos if there is none.
    size_t first = std::min(s, std::min(q, b));
    if (first == CharStartMap::npos) {
      part += text.substr(pos);
      break;
    }
    part += text.substr(pos, first - pos);
    // If the separator itself begins with a quote or backslash, the quote or escape handling goes
    // first.
    if (first == s && s != q && s != b) {
      out.push_back(part);
      part.clear();
      pos = s + sep.size();
    } else if (first == q) {
      size_t i = q + 1;
      while (i < n && text[i] != '"') {
        if (text[i] == '\\' && i + 1 < n) {
          // Passes the backslash and one character, so an octal escape takes a single digit here.
          part += UnescapeC(text.substr(i, 2));
          i += 2;
        } else if (text[i] == '\\') {
          part += UnescapeC(text.substr(i, 1));
          ++i;
        } else {
          part.push_back(text[i++]);
        }
      }
      // An unclosed quote runs to the end of the text; n + 1 then ends the loop, and the text so
      // far becomes the last part.
      pos = i < n ? i + 1 : n + 1;
    } else {
      part += UnescapeC(text.substr(b, 2));
      pos = b + 2;
    }
  }
  out.push_back(part);
  return out;
}

bool IsBase64Char(unsigned char c) { return std::isalnum(c) || c == '+' || c == '/'; }

std::string Base64Decode(const std::string& text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned group = 0;
  int count = 0;
  for (unsigned char c : text) {
    // Decoding ends at padding or the first foreign character, line breaks included, and keeps
    // what was decoded so far.
    if (c == '=' || !IsBase64Char(c)) break;
    size_t v = alphabet.find(static_cast<char>(c));
    if (v == std::string::npos) break;  // a non-ASCII letter in another locale
    group = (group << 6) | static_cast<unsigned>(v);
    // Four characters of six bits fill 24 bits, which are three bytes.
    if (++count == 4) {
      out.push_back(static_cast<char>((group >> 16) & 0xFF));
      out.push_back(static_cast<char>((group >> 8) & 0xFF));
      out.push_back(static_cast<char>(group & 0xFF));
      group = 0;
      count = 0;
    }
  }
  // Two leftover characters hold 12 bits: one byte and four spare bits. "QQ==" gives 1040, and
  // shifting by 4 leaves 65, the letter A. A single leftover character is too short for a byte and
  // is dropped.
  if (count == 2) {
    out.push_back(static_cast<char>((group >> 4) & 0xFF));
  } else if (count == 3) {
    // Three characters hold 18 bits: two bytes and two spare bits. "QUI=" decodes to "AB".
    out.push_back(static_cast<char>((group >> 10) & 0xFF));
    out.push_back(static_cast<char>((group >> 2) & 0xFF));
  }
  return out;
}
