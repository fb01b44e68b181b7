#include "tradeapi/strutils.h"

#include <cstring>

namespace strutils {
inline namespace api {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int B64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Searches backwards; returns the positions found, rightmost first, at most
// `count` of them. An occurrence at position 0 ends the search.
std::vector<size_t> FindFromRight(const std::string& text, const std::string& sep,
                                  unsigned int count) {
  std::vector<size_t> found;
  if (sep.empty() || text.empty()) return found;
  size_t start = std::string::npos;
  while (found.size() < count) {
    size_t q = text.rfind(sep, start);
    if (q == std::string::npos) break;
    found.push_back(q);
    if (q == 0) break;
    start = q - 1;
  }
  return found;
}

std::string NumberText(unsigned long magnitude, int base, int width, bool negative) {
  if (base < 2 || base > 36) base = 10;
  std::string digits;
  int want = negative ? width - 1 : width;
  while (magnitude != 0 || static_cast<int>(digits.size()) < want) {
    int d = static_cast<int>(magnitude % static_cast<unsigned long>(base));
    digits.insert(digits.begin(), static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10));
    magnitude /= static_cast<unsigned long>(base);
  }
  if (negative) digits.insert(digits.begin(), '-');
  return digits;
}
}  // namespace

std::string trimLeft(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return text.substr(i);
}

std::string trimRight(const std::string& text) {
  size_t n = text.size();
  while (n > 0 && IsBlank(text[n - 1])) --n;
  return text.substr(0, n);
}

std::string trim(const std::string& text) { return trimRight(trimLeft(text)); }

std::string lowerstr(const std::string& text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string upperstr(const std::string& text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string stripNewLines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

std::string stripQuotes(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    return text.substr(1, text.size() - 2);
  return text;
}

std::string addSlashes(const std::string& text, bool escapeHigh, const std::string& extra) {
  static const char kLetters[] = "abtnvfr";  // bytes 7 to 13
  std::string out;
  out.reserve(text.size() * 2);
  for (unsigned char b : text) {
    bool extraHit = !extra.empty() && extra.find(static_cast<char>(b)) != std::string::npos;
    if (b < 32 || (escapeHigh && b > 126) || extraHit) {
      out += '\\';
      if (b >= 7 && b <= 13) {
        out += kLetters[b - 7];
      } else {
        char oct[4];
        snprintf(oct, sizeof oct, "%03o", b);
        out += oct;
      }
    } else if (b == '"' || b == '\'' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

std::string stripSlashes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i + 1 >= text.size()) {  // a lone backslash at the end
      out += '\0';
      break;
    }
    char e = text[++i];
    switch (e) {
      case '"': out += '"'; break;
      case '\'': out += '\''; break;
      case '\\': out += '\\'; break;
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'v': out += '\v'; break;
      default:
        if (e >= '0' && e <= '7') {
          unsigned value = static_cast<unsigned>(e - '0');
          int taken = 1;
          while (taken < 3 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7') {
            value = value * 8 + static_cast<unsigned>(text[++i] - '0');
            ++taken;
          }
          out += static_cast<char>(value & 0xFF);
        } else {
          out += '\0';
          out += e;
        }
    }
  }
  return out;
}

std::vector<std::string> explode(const std::string& separator, const std::string& text) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  if (separator.empty()) {
    items.push_back(text);
    return items;
  }
  size_t pos = 0;
  for (;;) {
    size_t hit = text.find(separator, pos);
    if (hit == std::string::npos) break;
    items.emplace_back(text, pos, hit - pos);
    pos = hit + separator.size();
  }
  if (pos < text.size()) items.emplace_back(text, pos, std::string::npos);
  return items;
}

std::vector<std::string> explodeQuoted(const std::string& separator, const std::string& text) {
  std::vector<std::string> items;
  std::string current;
  size_t p = 0;
  const size_t n = text.size();
  // The next separator, quote and backslash are looked up again only once the
  // walk has passed them, so that the split stays linear in the text.
  size_t s = 0, q = 0, b = 0;
  bool first_round = true;
  while (p < n) {
    if (first_round || (s != std::string::npos && s < p))
      s = separator.empty() ? std::string::npos : text.find(separator, p);
    if (first_round || (q != std::string::npos && q < p)) q = text.find('"', p);
    if (first_round || (b != std::string::npos && b < p)) b = text.find('\\', p);
    first_round = false;
    size_t first = std::min(s, std::min(q, b));
    if (first == std::string::npos) {
      current.append(text, p, std::string::npos);
      break;
    }
    current.append(text, p, first - p);
    if (first == s) {
      items.push_back(current);
      current.clear();
      p = s + separator.size();
    } else if (first == q) {
      p = q + 1;
      while (p < n && text[p] != '"') {
        if (text[p] == '\\') {
          current += stripSlashes(text.substr(p, 2));
          p += 2;
        } else {
          current += text[p++];
        }
      }
      if (p < n) ++p;  // the closing quote
    } else {
      current += stripSlashes(text.substr(b, 2));
      p = b + 2;
    }
  }
  items.push_back(current);
  return items;
}

std::string implode(const std::string& separator, const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += separator;
    out += items[i];
  }
  return out;
}

std::string replace(const std::string& text, const std::string& pattern,
                    const std::string& replacement) {
  std::string out(text);
  if (pattern.empty()) return out;
  size_t pos = 0;
  for (;;) {
    size_t hit = out.find(pattern, pos);
    if (hit == std::string::npos) break;
    out.replace(hit, pattern.size(), replacement);
    pos = hit + replacement.size();
  }
  return out;
}

std::string SubRight(const std::string& text, const std::string& separator, unsigned int count) {
  if (count == 0) return text;
  std::vector<size_t> found = FindFromRight(text, separator, count);
  if (found.empty()) return text;
  if (found.size() == count) return text.substr(found.back() + 1);
  return text.substr(found.back());
}

std::string SubRight(const std::string& text, char separator, unsigned int count) {
  return SubRight(text, std::string(1, separator), count);
}

std::string LeftSubRight(const std::string& text, const std::string& separator,
                         unsigned int count) {
  if (count == 0) return text;
  std::vector<size_t> found = FindFromRight(text, separator, count);
  if (found.empty()) return text;
  size_t q = found.back();
  if (found.size() == count) return text.substr(0, q);
  return text.substr(0, q >= 1 ? q - 1 : 0);
}

std::string LeftSubRight(const std::string& text, char separator, unsigned int count) {
  return LeftSubRight(text, std::string(1, separator), count);
}

std::string urlEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char b : text) {
    if (b == ' ') {
      out += '+';
    } else if (b < 32 || b == 34 || b == 35 || b == 37 || b == 38 || b == 43 || b == 47 ||
               (b >= 58 && b <= 64) || b >= 127) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

std::string urlDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size()) {
      int hi = HexValue(static_cast<unsigned char>(text[i + 1]));
      int lo = HexValue(static_cast<unsigned char>(text[i + 2]));
      out += (hi >= 0 && lo >= 0) ? static_cast<char>(hi * 16 + lo) : '%';
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string hexEncode(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string hexDecode(const std::string& text) {
  std::string up = upperstr(text);
  auto value = [](unsigned char c) { return c <= 64 ? c - 48 : c - 55; };
  std::string out;
  out.reserve((up.size() + 1) / 2);
  for (size_t i = 0; i < up.size(); i += 2) {
    int hi = value(static_cast<unsigned char>(up[i]));
    int lo = value(i + 1 < up.size() ? static_cast<unsigned char>(up[i + 1]) : 0);
    out += static_cast<char>((16 * hi + lo) & 0xFF);
  }
  return out;
}

std::string base64Encode(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  const size_t n = bytes.size();
  for (; i + 3 <= n; i += 3) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                 (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                 static_cast<unsigned char>(bytes[i + 2]);
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += kB64[(v >> 6) & 63];
    out += kB64[v & 63];
  }
  if (n - i == 1) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += "==";
  } else if (n - i == 2) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                 (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += kB64[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string base64Decode(const std::string& text) {
  std::string out;
  unsigned acc = 0;
  int bits = 0;
  for (unsigned char c : text) {
    int v = B64Value(c);
    if (v < 0) break;  // "=" or any other character ends the data
    acc = (acc << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

std::string intstr(long value, int base, int width) {
  bool negative = value < 0;
  unsigned long magnitude =
      negative ? static_cast<unsigned long>(-(value + 1)) + 1UL : static_cast<unsigned long>(value);
  return NumberText(magnitude, base, width, negative);
}

std::string uintstr(unsigned long value, int base, int width) {
  return NumberText(value, base, width, false);
}

}  // namespace api
}  // namespace strutils
