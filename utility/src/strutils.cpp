#include "utility/strutils.h"

#include <stdio.h>

namespace strutils {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Marks the bytes at which a GBK character begins: a byte below 0x80 is a
// character of its own; a byte with the high bit set leads a two-byte
// character whose second byte (whatever its value) is a trail byte.
std::vector<bool> CharStarts(const std::string& text) {
    std::vector<bool> starts(text.size(), false);
    for (size_t i = 0; i < text.size();) {
        starts[i] = true;
        if (static_cast<unsigned char>(text[i]) >= 0x80 && i + 1 < text.size())
            i += 2;
        else
            i += 1;
    }
    return starts;
}

// First occurrence of pattern at or after pos that begins a character.
size_t FindOnBoundary(const std::string& text, const std::vector<bool>& starts, const std::string& pattern,
                      size_t pos) {
    while (true) {
        size_t p = text.find(pattern, pos);
        if (p == std::string::npos || starts[p])
            return p;
        pos = p + 1;
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Resolves the escape that starts with the backslash at text[i]; returns
// the index after it.
size_t ResolveEscape(const std::string& text, size_t i, std::string& out) {
    ++i;  // the backslash
    if (i >= text.size()) {
        out.push_back('\0');
        return i;
    }
    char c = text[i];
    switch (c) {
        case '"': out.push_back('"'); return i + 1;
        case '\'': out.push_back('\''); return i + 1;
        case '\\': out.push_back('\\'); return i + 1;
        case 'a': out.push_back('\a'); return i + 1;
        case 'b': out.push_back('\b'); return i + 1;
        case 'f': out.push_back('\f'); return i + 1;
        case 'n': out.push_back('\n'); return i + 1;
        case 'r': out.push_back('\r'); return i + 1;
        case 't': out.push_back('\t'); return i + 1;
        case 'v': out.push_back('\v'); return i + 1;
        default: break;
    }
    if (c >= '0' && c <= '7') {
        int v = 0;
        int n = 0;
        while (n < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7') {
            v = v * 8 + (text[i] - '0');
            ++i;
            ++n;
        }
        out.push_back(static_cast<char>(v & 0xFF));
        return i;
    }
    // Not an escape letter: a zero byte, then the byte itself.
    out.push_back('\0');
    out.push_back(c);
    return i + 1;
}

std::string Digits(unsigned long value, int base, int width, int reserved) {
    if (base < 2 || base > 36)
        base = 10;
    std::string rev;
    while (value != 0 || static_cast<int>(rev.size()) + reserved < width) {
        int d = static_cast<int>(value % static_cast<unsigned long>(base));
        rev.push_back(static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10));
        value /= static_cast<unsigned long>(base);
    }
    return std::string(rev.rbegin(), rev.rend());
}

}  // namespace

std::string trimLeft(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return text.substr(i);
}

std::string trimRight(const std::string& text) {
    size_t n = text.size();
    while (n > 0 && IsBlank(text[n - 1]))
        --n;
    return text.substr(0, n);
}

std::string trim(const std::string& text) { return trimRight(trimLeft(text)); }

std::string lowerstr(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string upperstr(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string stripNewLines(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            out.push_back(c);
    return out;
}

std::string stripQuotes(const std::string& text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

std::string addSlashes(const std::string& text, bool escapeHigh, const std::string& extra) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char ch : text) {
        unsigned char b = static_cast<unsigned char>(ch);
        if (b < 32 || (escapeHigh && b > 126) || extra.find(ch) != std::string::npos) {
            out.push_back('\\');
            switch (b) {
                case 7: out.push_back('a'); break;
                case 8: out.push_back('b'); break;
                case 9: out.push_back('t'); break;
                case 10: out.push_back('n'); break;
                case 11: out.push_back('v'); break;
                case 12: out.push_back('f'); break;
                case 13: out.push_back('r'); break;
                default: {
                    char oct[8];
                    snprintf(oct, sizeof oct, "%03o", b);
                    out += oct;
                }
            }
        } else if (ch == '"' || ch == '\'' || ch == '\\') {
            out.push_back('\\');
            out.push_back(ch);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

std::string stripSlashes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '\\') {
            i = ResolveEscape(text, i, out);
        } else {
            out.push_back(text[i]);
            ++i;
        }
    }
    return out;
}

std::vector<std::string> explode(const std::string& separator, const std::string& text) {
    std::vector<std::string> items;
    if (separator.empty()) {
        if (!text.empty())
            items.push_back(text);
        return items;
    }
    std::vector<bool> starts = CharStarts(text);
    size_t begin = 0;
    while (true) {
        size_t p = FindOnBoundary(text, starts, separator, begin);
        if (p == std::string::npos)
            break;
        items.push_back(text.substr(begin, p - begin));
        begin = p + separator.size();
    }
    if (begin < text.size())
        items.push_back(text.substr(begin));
    return items;
}

std::vector<std::string> explodeQuoted(const std::string& separator, const std::string& text) {
    std::vector<std::string> items;
    std::string current;
    size_t p = 0;
    while (p < text.size()) {
        size_t s = separator.empty() ? std::string::npos : text.find(separator, p);
        size_t q = text.find('"', p);
        size_t b = text.find('\\', p);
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
            size_t i = q + 1;
            while (i < text.size() && text[i] != '"') {
                if (text[i] == '\\') {
                    i = ResolveEscape(text, i, current);
                } else {
                    current.push_back(text[i]);
                    ++i;
                }
            }
            p = i < text.size() ? i + 1 : i;  // past the closing quote
        } else {
            p = ResolveEscape(text, b, current);
        }
    }
    items.push_back(current);
    return items;
}

std::string implode(const std::string& separator, const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += separator;
        out += items[i];
    }
    return out;
}

std::string replace(const std::string& text, const std::string& pattern, const std::string& replacement) {
    if (pattern.empty())
        return text;
    // One pass over the text. The character marking continues through each
    // inserted replacement exactly as a fresh marking of the edited text
    // would, so a replacement that ends in a lone lead byte makes the next
    // byte a trail byte. Inserted text is never searched again.
    std::string out;
    out.reserve(text.size());
    bool trail = false;  // the next byte is the trail byte of a character
    size_t i = 0;
    while (i < text.size()) {
        if (!trail && text.compare(i, pattern.size(), pattern) == 0) {
            out += replacement;
            i += pattern.size();
            for (char c : replacement)
                trail = trail ? false : static_cast<unsigned char>(c) >= 0x80;
            continue;
        }
        const char c = text[i++];
        out.push_back(c);
        trail = trail ? false : static_cast<unsigned char>(c) >= 0x80;
    }
    return out;
}

std::string SubRight(const std::string& text, const std::string& separator, unsigned int count) {
    if (count == 0 || separator.empty() || text.empty())
        return text;
    size_t from = std::string::npos;  // search start
    size_t found = std::string::npos;
    unsigned int n = 0;
    while (n < count) {
        size_t p = text.rfind(separator, from);
        if (p == std::string::npos)
            break;
        found = p;
        ++n;
        if (p == 0)
            break;
        from = p - 1;
    }
    if (found == std::string::npos)
        return text;
    if (n == count)
        return text.substr(found + 1);
    return text.substr(found);
}

std::string SubRight(const std::string& text, char separator, unsigned int count) {
    return SubRight(text, std::string(1, separator), count);
}

std::string urlEncode(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        unsigned char b = static_cast<unsigned char>(ch);
        if (b == ' ') {
            out.push_back('+');
        } else if (b < 32 || b == 34 || b == 35 || b == 37 || b == 38 || b == 43 || b == 47 ||
                   (b >= 58 && b <= 64) || b >= 127) {
            out.push_back('%');
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 15]);
        } else {
            out.push_back(ch);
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
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size()) {
            int hi = HexValue(text[i + 1]);
            int lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0)
                out.push_back(static_cast<char>(hi * 16 + lo));
            else
                out.push_back('%');
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string hexEncode(const std::string& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        unsigned char b = static_cast<unsigned char>(ch);
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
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
        // A lone last digit is read as if followed by the digit 0.
        int lo = i + 1 < up.size() ? value(static_cast<unsigned char>(up[i + 1])) : 0;
        out.push_back(static_cast<char>((16 * hi + lo) & 0xFF));
    }
    return out;
}

std::string base64Encode(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kBase64[(v >> 18) & 63]);
        out.push_back(kBase64[(v >> 12) & 63]);
        out.push_back(kBase64[(v >> 6) & 63]);
        out.push_back(kBase64[v & 63]);
    }
    size_t rest = bytes.size() - i;
    if (rest == 1) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out.push_back(kBase64[(v >> 18) & 63]);
        out.push_back(kBase64[(v >> 12) & 63]);
        out += "==";
    } else if (rest == 2) {
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out.push_back(kBase64[(v >> 18) & 63]);
        out.push_back(kBase64[(v >> 12) & 63]);
        out.push_back(kBase64[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::string base64Decode(const std::string& text) {
    std::string out;
    unsigned v = 0;
    int n = 0;
    for (char c : text) {
        int d = Base64Value(c);
        if (d < 0)
            break;  // "=" or any byte outside the alphabet ends the data
        v = (v << 6) | static_cast<unsigned>(d);
        if (++n == 4) {
            out.push_back(static_cast<char>((v >> 16) & 0xFF));
            out.push_back(static_cast<char>((v >> 8) & 0xFF));
            out.push_back(static_cast<char>(v & 0xFF));
            v = 0;
            n = 0;
        }
    }
    if (n == 2) {
        out.push_back(static_cast<char>((v >> 4) & 0xFF));
    } else if (n == 3) {
        out.push_back(static_cast<char>((v >> 10) & 0xFF));
        out.push_back(static_cast<char>((v >> 2) & 0xFF));
    }
    return out;
}

std::string intstr(long value, int base, int width) {
    if (value < 0) {
        unsigned long magnitude = 0ul - static_cast<unsigned long>(value);
        return "-" + Digits(magnitude, base, width, 1);
    }
    return Digits(static_cast<unsigned long>(value), base, width, 0);
}

std::string uintstr(unsigned long value, int base, int width) { return Digits(value, base, width, 0); }

}  // namespace strutils
