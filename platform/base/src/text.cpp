// GBK conversion, multi-byte string functions and the C library names.
#include <iconv.h>
#include <cerrno>
#include <cctype>
#include <climits>
#include <mutex>
#include <vector>
#include "platform/winbase.h"
#include "platform/winstr.h"
#include <mbstring.h>

namespace platform {

namespace {
// Converts with a fresh iconv descriptor per call (descriptors are not
// shared between threads). Bytes that do not convert become replacement.
std::string Convert(const char* to, const char* from, const char* data, size_t len, const char* replacement,
                    size_t replacementLength, size_t unit, bool* ok) {
  // The flag starts true and drops to false at the first failure. Replacement continues after
  // that, so a false result can still come with a complete output string.
  if (ok) *ok = true;
  std::string out;
  if (len == 0) return out;
  iconv_t cd = iconv_open(to, from);
  if (cd == (iconv_t)-1) {
    // A failed iconv_open gives an empty string and a false flag, so the result alone can't be
    // told apart from empty input. Callers that care must look at ok.
    if (ok) *ok = false;
    return out;
  }
  // This is a first guess at the size, not a limit. Three input bytes reserve 28, and the E2BIG
  // branch below doubles the buffer if that is too small.
  out.resize(len * 4 + 16);
  char* in = const_cast<char*>(data);
  size_t inLeft = len;
  char* o = &out[0];
  size_t outLeft = out.size();
  while (inLeft > 0) {
    size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    // Any result other than -1 means iconv has consumed the whole input, so the loop can end. On
    // -1 it has already moved in and o past what did convert, so the next round resumes there.
    if (r != (size_t)-1) break;
    if (errno == E2BIG) {
      // resize may move the string's storage, so the write position is saved as an offset and the
      // pointer rebuilt from it. Keeping the old o would write into freed memory.
      size_t used = (size_t)(o - &out[0]);
      out.resize(out.size() * 2);
      o = &out[0] + used;
      outLeft = out.size() - used;
      continue;
    }
    // EILSEQ or EINVAL: skip one unit of input, write the replacement (one
    // whole character of the output's encoding).
    if (ok) *ok = false;
    size_t rl = replacementLength;
    // The replacement is written by hand, without iconv checking the space, so room must be made
    // first. Adding rl to the doubled size guarantees it fits.
    if (outLeft < rl) {
      size_t used = (size_t)(o - &out[0]);
      out.resize(out.size() * 2 + rl);
      o = &out[0] + used;
      outLeft = out.size() - used;
    }
    memcpy(o, replacement, rl);
    o += rl;
    outLeft -= rl;
    // Skipping is capped at what is left, so a stray last byte of UTF-16 input (unit 2) can't make
    // inLeft wrap around. Skipping at least one byte also guarantees that the loop ends.
    size_t skip = unit < inLeft ? unit : inLeft;
    in += skip;
    inLeft -= skip;
    // A call with null buffers puts the descriptor back in its initial state, so nothing from the
    // bad sequence affects the bytes after it.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  // Cuts the spare room off the end, leaving just the bytes written.
  out.resize((size_t)(o - &out[0]));
  return out;
}
}  // namespace

std::string GbkToUtf8(const std::string& gbk, bool* ok) {
  return Convert("UTF-8", "GBK", gbk.data(), gbk.size(), "?", 1, 1, ok);
}
std::string Utf8ToGbk(const std::string& utf8, bool* ok) {
  return Convert("GBK", "UTF-8", utf8.data(), utf8.size(), "?", 1, 1, ok);
}
// The replacement is two bytes long because it must be one whole UTF-16LE unit; a single byte
// would shift everything after it by half a unit. The units are then built low byte first, so the
// result doesn't depend on the machine's byte order.
std::u16string GbkToUtf16(const std::string& gbk, bool* ok) {
  std::string b = Convert("UTF-16LE", "GBK", gbk.data(), gbk.size(), "?\0", 2, 1, ok);
  std::u16string r(b.size() / 2, u'\0');
  for (size_t i = 0; i < r.size(); ++i) r[i] = (char16_t)((unsigned char)b[2 * i] | ((unsigned char)b[2 * i + 1] << 8));
  return r;
}
// Lays the text out as little-endian bytes to match the encoding name given to iconv. The input
// unit is 2 here, so skipping a bad unit keeps the input aligned to 16-bit boundaries.
std::string Utf16ToGbk(const std::u16string& text, bool* ok) {
  std::string b(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    b[2 * i] = (char)(text[i] & 0xFF);
    b[2 * i + 1] = (char)(text[i] >> 8);
  }
  return Convert("GBK", "UTF-16LE", b.data(), b.size(), "?", 1, 2, ok);
}

// Orders two strings by bytes, folding ASCII letters alone, and looks at no more than n bytes. It
// returns -1, 0 or 1 and stops early when both strings end together.
int GbkCompareNoCase(const char* a, const char* b, size_t n) {
  size_t i = 0;
  while (i < n) {
    unsigned char ca = (unsigned char)a[i], cb = (unsigned char)b[i];
    // Both lead bytes must match and a trail byte must exist inside the limit. Without this branch
    // a trail byte such as 0x41 would be folded to 0x61, and two different characters would
    // compare equal. Unequal lead bytes fall through and are decided by the single-byte
    // comparison.
    if (IsGbkLead(ca) && ca == cb && i + 1 < n && a[i + 1] != 0) {
      // A double-byte character: both bytes compare exactly.
      unsigned char ta = (unsigned char)a[i + 1], tb = (unsigned char)b[i + 1];
      if (ta != tb) return ta < tb ? -1 : 1;
      i += 2;
      continue;
    }
    int fa = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
    int fb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
    if (fa != fb) return fa < fb ? -1 : 1;
    // At this point the folded bytes are equal, so a zero in a means b has ended as well.
    if (ca == 0) return 0;
    ++i;
  }
  return 0;
}

}  // namespace platform

using namespace platform;

// ---------------------------------------------------------------- code pages

namespace {
// The three symbolic pages count as GBK because GetACP and GetOEMCP both report 936 here.
bool IsGbkPage(UINT cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP || cp == 936; }
}  // namespace

UINT GetACP() { return 936; }
UINT GetOEMCP() { return 936; }

// Converts the whole input into a temporary string first, then decides what to do with it. That
// way the sizing call (cch 0) and the real call go through the same code and agree on the length,
// and a buffer that is too small is left untouched.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR src, int cb, LPWSTR dst, int cch) {
  if (!src || cch < 0 || (cb == 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A negative cb means the source ends in zero, and the terminator is converted too. "ab" with -1
  // therefore returns 3, while "ab" with 2 returns 2 and writes no terminator.
  size_t len = cb < 0 ? strlen(src) + 1 : (size_t)cb;
  std::string in(src, len);
  bool ok = true;
  std::u16string w;
  if (IsGbkPage(CodePage)) {
    w = GbkToUtf16(in, &ok);
  } else if (CodePage == CP_UTF8) {
    // The replacement is already in the output's encoding, so it takes two bytes, one UTF-16 unit.
    std::string b = Convert("UTF-16LE", "UTF-8", in.data(), in.size(), "\xFD\xFF", 2, 1, &ok);
    w.assign(b.size() / 2, u'\0');
    for (size_t i = 0; i < w.size(); ++i)
      w[i] = (char16_t)((unsigned char)b[2 * i] | ((unsigned char)b[2 * i + 1] << 8));
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Without the flag, bad input is not an error: the caller gets the text with replacements in it.
  if (!ok && (dwFlags & MB_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  if (cch == 0) return (int)w.size();
  if ((size_t)cch < w.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (dst) memcpy(dst, w.data(), w.size() * 2);
  return (int)w.size();
}

// Mirrors MultiByteToWideChar: convert everything, then either report the size (cb 0), refuse a
// short buffer, or copy. Returned sizes are in bytes and include the terminator when cch was
// negative.
int WideCharToMultiByte(UINT CodePage, DWORD, LPCWSTR src, int cch, LPSTR dst, int cb, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar) {
  if (!src || cb < 0 || cch == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t len = 0;
  if (cch < 0) {
    while (src[len]) ++len;
    ++len;
  } else {
    len = (size_t)cch;
  }
  std::u16string w((const char16_t*)src, len);
  bool ok = true;
  std::string out;
  if (IsGbkPage(CodePage)) {
    out = Utf16ToGbk(w, &ok);
    // The first pass shows whether a replacement was needed at all; the second runs if it was and
    // the caller named a character. The second pass gets no flag, so ok stays false for
    // lpUsedDefaultChar below.
    if (!ok && lpDefaultChar && *lpDefaultChar) {
      // Redo with the caller's replacement character.
      std::string b(w.size() * 2, '\0');
      for (size_t i = 0; i < w.size(); ++i) {
        b[2 * i] = (char)(w[i] & 0xFF);
        b[2 * i + 1] = (char)(w[i] >> 8);
      }
      // One byte is taken from lpDefaultChar, so a double-byte replacement character is not
      // supported here.
      char rep[2] = {*lpDefaultChar, 0};
      out = Convert("GBK", "UTF-16LE", b.data(), b.size(), rep, 1, 2, nullptr);
    }
  } else if (CodePage == CP_UTF8) {
    std::string b(w.size() * 2, '\0');
    for (size_t i = 0; i < w.size(); ++i) {
      b[2 * i] = (char)(w[i] & 0xFF);
      b[2 * i + 1] = (char)(w[i] >> 8);
    }
    // The UTF-8 replacement takes three bytes, and lpDefaultChar is not consulted on this path.
    out = Convert("UTF-8", "UTF-16LE", b.data(), b.size(), "\xEF\xBF\xBD", 3, 2, &ok);
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Set before the size checks, so a sizing call or one with a short buffer also learns whether
  // something was replaced.
  if (lpUsedDefaultChar) *lpUsedDefaultChar = ok ? FALSE : TRUE;
  if (cb == 0) return (int)out.size();
  if ((size_t)cb < out.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (dst) memcpy(dst, out.data(), out.size());
  return (int)out.size();
}

// ---------------------------------------------------------------- characters

BOOL IsDBCSLeadByte(BYTE c) { return IsGbkLead(c) ? TRUE : FALSE; }
// A page not treated as GBK, UTF-8 among them, has no lead bytes, so the answer for it is FALSE
// whatever the byte.
BOOL IsDBCSLeadByteEx(UINT cp, BYTE c) { return (IsGbkPage(cp) && IsGbkLead(c)) ? TRUE : FALSE; }

// Stays put at the terminator, so a loop that calls this repeatedly can't run past the end of the
// string.
LPSTR CharNextA(LPCSTR p) {
  if (!p || !*p) return (LPSTR)p;
  return (LPSTR)(p + GbkCharLen(p));
}

// A trail byte can look like a lead byte or like ASCII, so stepping back from cur alone is
// ambiguous. The scan starts at start and remembers the last character that began before cur,
// which makes the cost grow with the distance. At or before start it returns start.
LPSTR CharPrevA(LPCSTR start, LPCSTR cur) {
  if (!start || !cur || cur <= start) return (LPSTR)start;
  const char* p = start;
  const char* prev = start;
  while (p < cur) {
    prev = p;
    size_t n = GbkCharLen(p);
    if (!*p) break;
    p += n;
  }
  return (LPSTR)prev;
}

namespace {
// Folds ASCII letters in place and steps over double-byte characters whole, because a trail byte
// may have the value of a letter. It ends at n bytes or at the first zero; callers with a
// terminated string pass (size_t)-1 as n.
void FoldGbk(char* s, size_t n, bool upper) {
  for (size_t i = 0; i < n && s[i]; ++i) {
    unsigned char c = (unsigned char)s[i];
    if (IsGbkLead(c) && i + 1 < n && s[i + 1]) {
      ++i;
      continue;
    }
    if (upper && c >= 'a' && c <= 'z') s[i] = (char)(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') s[i] = (char)(c + 32);
  }
}
}  // namespace

LPSTR CharUpperA(LPSTR s) {
  // A value that fits in 16 bits is a character passed in place of a pointer, and the folded
  // character comes back the same way: 0x61 returns 0x41. Null also takes this path and returns
  // null, so FoldGbk never sees it.
  if ((uintptr_t)s <= 0xFFFF) {
    unsigned c = (unsigned)(uintptr_t)s;
    return (LPSTR)(uintptr_t)((c >= 'a' && c <= 'z') ? c - 32 : c);
  }
  FoldGbk(s, (size_t)-1, true);
  return s;
}
LPSTR CharLowerA(LPSTR s) {
  if ((uintptr_t)s <= 0xFFFF) {
    unsigned c = (unsigned)(uintptr_t)s;
    return (LPSTR)(uintptr_t)((c >= 'A' && c <= 'Z') ? c + 32 : c);
  }
  FoldGbk(s, (size_t)-1, false);
  return s;
}
DWORD CharUpperBuffA(LPSTR s, DWORD n) {
  if (s) FoldGbk(s, n, true);
  return n;
}
DWORD CharLowerBuffA(LPSTR s, DWORD n) {
  if (s) FoldGbk(s, n, false);
  return n;
}
// The test against 0x80 keeps out the bytes of double-byte characters, whatever the C locale says
// about them.
BOOL IsCharAlphaA(CHAR c) { return isalpha((unsigned char)c) && (unsigned char)c < 0x80; }
BOOL IsCharAlphaNumericA(CHAR c) { return isalnum((unsigned char)c) && (unsigned char)c < 0x80; }
BOOL IsCharUpperA(CHAR c) { return c >= 'A' && c <= 'Z'; }
BOOL IsCharLowerA(CHAR c) { return c >= 'a' && c <= 'z'; }

// ---------------------------------------------------------------- lstr*

int lstrlenA(LPCSTR s) { return s ? (int)strlen(s) : 0; }
LPSTR lstrcpyA(LPSTR d, LPCSTR s) {
  if (!d || !s) return nullptr;
  return strcpy(d, s);
}
// n counts the terminator, so "abcdef" with n 4 copies "abc" and a zero. With n of zero or less, d
// is left unchanged.
LPSTR lstrcpynA(LPSTR d, LPCSTR s, int n) {
  if (!d || !s || n <= 0) return d;
  int i = 0;
  for (; i < n - 1 && s[i]; ++i) d[i] = s[i];
  d[i] = 0;
  return d;
}
LPSTR lstrcatA(LPSTR d, LPCSTR s) {
  if (!d || !s) return nullptr;
  return strcat(d, s);
}
int lstrcmpA(LPCSTR a, LPCSTR b) {
  // Null sorts before a real string, and two nulls are equal.
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  int r = strcmp(a, b);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}
int lstrcmpiA(LPCSTR a, LPCSTR b) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  return GbkCompareNoCase(a, b);
}
int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args) {
  // The Windows form writes at most 1024 characters.
  return vsnprintf(buffer, 1025, format, args) > 1024 ? 1024 : (int)strlen(buffer);
}
// The buffer must have room for 1025 bytes unless the caller knows the output is shorter, since
// that is the bound wvsprintfA passes on.
int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
  va_list ap;
  va_start(ap, format);
  int r = wvsprintfA(buffer, format, ap);
  va_end(ap);
  return r;
}

// ---------------------------------------------------------------- C library

int _stricmp(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int ca = tolower((unsigned char)*a), cb = tolower((unsigned char)*b);
    if ((unsigned char)*a >= 0x80) ca = (unsigned char)*a;
    if ((unsigned char)*b >= 0x80) cb = (unsigned char)*b;
    if (ca != cb || !ca) return ca - cb;
  }
}
int _strnicmp(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    int ca = (unsigned char)a[i], cb = (unsigned char)b[i];
    if (ca < 0x80) ca = tolower(ca);
    if (cb < 0x80) cb = tolower(cb);
    if (ca != cb || !ca) return ca - cb;
  }
  return 0;
}
char* _strlwr(char* s) {
  if (s) FoldGbk(s, (size_t)-1, false);
  return s;
}
char* _strupr(char* s) {
  if (s) FoldGbk(s, (size_t)-1, true);
  return s;
}
// Swaps single bytes, which takes double-byte characters apart; _mbsrev keeps them whole.
char* _strrev(char* s) {
  if (!s) return s;
  size_t n = strlen(s);
  for (size_t i = 0; i < n / 2; ++i) std::swap(s[i], s[n - 1 - i]);
  return s;
}
char* _strdup(const char* s) { return s ? strdup(s) : nullptr; }

namespace {
// Writes the magnitude v in the given radix, with a minus sign in front if neg is set. The caller
// works out the magnitude and supplies a buffer large enough. A radix outside 2 to 36 gives an
// empty string.
char* ToRadix(unsigned long long v, bool neg, char* buf, int radix) {
  if (!buf) return buf;
  if (radix < 2 || radix > 36) {
    buf[0] = 0;
    return buf;
  }
  // Radix 2 is the longest case, 64 digits for a 64-bit value, and it fits here.
  char tmp[72];
  int n = 0;
  // Digits come out lowest first and are reversed on the way to buf. The test is at the bottom so
  // that zero still produces one digit.
  do {
    int d = (int)(v % (unsigned)radix);
    tmp[n++] = (char)(d < 10 ? '0' + d : 'a' + d - 10);
    v /= (unsigned)radix;
  } while (v);
  char* p = buf;
  if (neg) *p++ = '-';
  while (n) *p++ = tmp[--n];
  *p = 0;
  return buf;
}
}  // namespace

char* _itoa(int value, char* buffer, int radix) {
  // The negation is done in unsigned 64-bit arithmetic, because -2147483648 has no positive int.
  // It becomes 2147483648 with the sign passed separately.
  if (radix == 10 && value < 0) return ToRadix(0ULL - (unsigned long long)(long long)value, true, buffer, 10);
  // In other radixes a negative value prints as its 32-bit pattern, so -1 in radix 16 is
  // "ffffffff". The cast to unsigned stops sign extension to 64 bits.
  return ToRadix(radix == 10 ? (unsigned long long)value : (unsigned)value, false, buffer, radix);
}
char* _ltoa(long value, char* buffer, int radix) {
  // long is 32 bits on Windows.
  return _itoa((int)value, buffer, radix);
}
// The cast drops the upper half where unsigned long has 64 bits, in keeping with _ltoa.
char* _ultoa(unsigned long value, char* buffer, int radix) { return ToRadix((uint32_t)value, false, buffer, radix); }
char* _i64toa(long long value, char* buffer, int radix) {
  // Subtracting from zero in unsigned arithmetic also works for the smallest 64-bit value, whose
  // negation would overflow as a signed number.
  if (radix == 10 && value < 0) return ToRadix(0ULL - (unsigned long long)value, true, buffer, 10);
  return ToRadix((unsigned long long)value, false, buffer, radix);
}
char* _ui64toa(unsigned long long value, char* buffer, int radix) { return ToRadix(value, false, buffer, radix); }
long long _atoi64(const char* s) { return s ? strtoll(s, nullptr, 10) : 0; }
long long _strtoi64(const char* s, char** end, int base) { return strtoll(s, end, base); }
unsigned long long _strtoui64(const char* s, char** end, int base) { return strtoull(s, end, base); }

int _vsnprintf(char* buffer, size_t count, const char* format, va_list args) {
  if (count == 0) return -1;
  int n = vsnprintf(buffer, count, format, args);
  // vsnprintf returns the length it wanted; here a cut result is reported as -1. Text of exactly
  // count characters counts as cut because the terminator takes one byte, and the buffer is still
  // terminated.
  return (n < 0 || (size_t)n >= count) ? -1 : n;
}
int _snprintf(char* buffer, size_t count, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int r = _vsnprintf(buffer, count, format, ap);
  va_end(ap);
  return r;
}
// With a null buffer and size 0, vsnprintf just measures. The length leaves out the terminator, so
// a caller allocates one more byte.
int _vscprintf(const char* format, va_list args) { return vsnprintf(nullptr, 0, format, args); }
int _scprintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int r = vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  return r;
}

// Copies everything or nothing. On failure dest becomes an empty string, unless dest is null or
// size is zero and there is nowhere to write.
errno_t strcpy_s(char* dest, size_t size, const char* src) {
  if (!dest || size == 0) return EINVAL;
  if (!src) {
    dest[0] = 0;
    return EINVAL;
  }
  size_t n = strlen(src);
  // Equality fails as well, because the terminator needs a byte: "abc" needs a size of at least 4.
  if (n >= size) {
    dest[0] = 0;
    return ERANGE;
  }
  memcpy(dest, src, n + 1);
  return 0;
}
errno_t strncpy_s(char* dest, size_t size, const char* src, size_t count) {
  if (!dest || size == 0) return EINVAL;
  if (!src) {
    dest[0] = 0;
    return EINVAL;
  }
  // strnlen never reads past count bytes, so src needs no terminator if it has at least count
  // bytes. That is also why the zero is added separately below.
  size_t n = strnlen(src, count);
  if (n >= size) {
    dest[0] = 0;
    return ERANGE;
  }
  memcpy(dest, src, n);
  dest[n] = 0;
  return 0;
}
errno_t strcat_s(char* dest, size_t size, const char* src) {
  if (!dest || size == 0) return EINVAL;
  size_t have = strnlen(dest, size);
  // have equals size when dest holds no terminator within its own bounds, so there is no valid end
  // to append to.
  if (!src || have == size) {
    dest[0] = 0;
    return EINVAL;
  }
  size_t n = strlen(src);
  if (have + n >= size) {
    dest[0] = 0;
    return ERANGE;
  }
  memcpy(dest + have, src, n + 1);
  return 0;
}
int vsprintf_s(char* buffer, size_t size, const char* format, va_list args) {
  if (!buffer || size == 0) return -1;
  int n = vsnprintf(buffer, size, format, args);
  // Output that doesn't fit is thrown away, not left cut short: the buffer is emptied and -1
  // returned.
  if (n < 0 || (size_t)n >= size) {
    buffer[0] = 0;
    return -1;
  }
  return n;
}
int sprintf_s(char* buffer, size_t size, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int r = vsprintf_s(buffer, size, format, ap);
  va_end(ap);
  return r;
}

// Splits in the order drive, directory, extension, removing each piece from p before looking for
// the next. "C:\a\b.tar.gz" gives "C:", "\a\", "b.tar" and ".gz". Null outputs are skipped.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  std::string p = path ? path : "";
  std::string d, di, f, e;
  if (p.size() >= 2 && p[1] == ':') {
    d = p.substr(0, 2);
    p = p.substr(2);
  }
  // The last separator that is not the trail byte of a GBK character.
  size_t lastSep = std::string::npos;
  for (size_t i = 0; i < p.size(); ++i) {
    // A GBK trail byte can have the value of a backslash, so the scan must step over the pair to
    // avoid splitting inside a character.
    if (IsGbkLead((unsigned char)p[i]) && i + 1 < p.size()) {
      ++i;
      continue;
    }
    if (p[i] == '\\' || p[i] == '/') lastSep = i;
  }
  if (lastSep != std::string::npos) {
    di = p.substr(0, lastSep + 1);
    p = p.substr(lastSep + 1);
  }
  // A plain byte search is enough here, since a dot (0x2E) lies below the range of GBK trail
  // bytes. With the directory already removed, a dot in a folder name can't be taken for the
  // extension. ".cfg" gives an empty name and the extension ".cfg".
  size_t dot = p.rfind('.');
  if (dot != std::string::npos) {
    f = p.substr(0, dot);
    e = p.substr(dot);
  } else {
    f = p;
  }
  // Cuts an overlong part to max - 1 bytes and always terminates it, so each output buffer must
  // have the full _MAX_ size.
  auto put = [](char* out, const std::string& s, size_t max) {
    if (!out) return;
    size_t n = s.size() < max - 1 ? s.size() : max - 1;
    memcpy(out, s.data(), n);
    out[n] = 0;
  };
  put(drive, d, _MAX_DRIVE);
  put(dir, di, _MAX_DIR);
  put(fname, f, _MAX_FNAME);
  put(ext, e, _MAX_EXT);
}

void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext) {
  if (!path) return;
  std::string p;
  // Just the first letter of drive is used, so "C" and "C:" give the same result.
  if (drive && *drive) {
    p += drive[0];
    p += ':';
  }
  if (dir && *dir) {
    p += dir;
    if (p.back() != '\\' && p.back() != '/') p += '\\';
  }
  if (fname) p += fname;
  if (ext && *ext) {
    if (*ext != '.') p += '.';
    p += ext;
  }
  // Cuts the path so that it fits in _MAX_PATH bytes with its terminator, which is the size path
  // must have.
  if (p.size() >= _MAX_PATH) p.resize(_MAX_PATH - 1);
  memcpy(path, p.c_str(), p.size() + 1);
}

// ---------------------------------------------------------------- _mbs*

namespace {
inline bool Lead(unsigned char c) { return IsGbkLead(c); }
// A lead byte right before the terminator counts as one byte. The loops below rely on this:
// stepping by 2 there would jump over the zero and read past the string.
inline size_t CLen(const unsigned char* p) { return (Lead(p[0]) && p[1]) ? 2 : 1; }
inline unsigned Fold(unsigned c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
}  // namespace

int _ismbblead(unsigned int c) { return Lead((unsigned char)c) ? 1 : 0; }
int _ismbbtrail(unsigned int c) { return IsGbkTrail((unsigned char)c) ? 1 : 0; }
// Whether a byte is a lead can't be told from its value alone, so this walks whole characters from
// str and sees whether it lands on cur. If it steps over cur, or the string ends first, the answer
// is 0.
int _ismbslead(const unsigned char* str, const unsigned char* cur) {
  for (const unsigned char* p = str; *p && p <= cur; p += CLen(p))
    if (p == cur) return Lead(*p) && p[1] ? -1 : 0;
  return 0;
}
int _ismbstrail(const unsigned char* str, const unsigned char* cur) {
  for (const unsigned char* p = str; *p && p <= cur; p += CLen(p))
    if (CLen(p) == 2 && p + 1 == cur) return -1;
  return 0;
}
// Looks at the lead byte alone, so unlike CLen it returns 2 even when a zero follows.
size_t _mbclen(const unsigned char* c) { return Lead(*c) ? 2 : 1; }
size_t _mbslen(const unsigned char* s) {
  size_t n = 0;
  for (const unsigned char* p = s; *p; p += CLen(p)) ++n;
  return n;
}
size_t _mbstrlen(const char* s) { return _mbslen((const unsigned char*)s); }
// At the terminator this still moves one byte, so a loop must test for the zero before calling it.
unsigned char* _mbsinc(const unsigned char* cur) { return (unsigned char*)(cur + CLen(cur)); }
// Scans forward from start like CharPrevA, but returns null when there is nothing before cur.
unsigned char* _mbsdec(const unsigned char* start, const unsigned char* cur) {
  if (!start || !cur || cur <= start) return nullptr;
  const unsigned char* p = start;
  const unsigned char* prev = start;
  while (p < cur && *p) {
    prev = p;
    p += CLen(p);
  }
  // The scan met the terminator before reaching cur, so there are no characters to go by and it
  // steps back a single byte.
  if (p < cur) return (unsigned char*)(cur - 1);
  return (unsigned char*)prev;
}
unsigned char* _mbsninc(const unsigned char* s, size_t count) {
  if (!s) return nullptr;
  const unsigned char* p = s;
  while (count-- && *p) p += CLen(p);
  return (unsigned char*)p;
}
// A double-byte character is returned with the lead byte in the high half: bytes B0 A1 give
// 0xB0A1. _mbschr and _mbsrchr expect their c in the same form.
unsigned int _mbsnextc(const unsigned char* s) { return CLen(s) == 2 ? (unsigned)(s[0] << 8 | s[1]) : s[0]; }
unsigned char* _mbschr(const unsigned char* s, unsigned int c) {
  for (const unsigned char* p = s;; p += CLen(p)) {
    unsigned v = CLen(p) == 2 ? (unsigned)(p[0] << 8 | p[1]) : p[0];
    // The match is tested before the end, so searching for zero finds the terminator.
    if (v == c) return (unsigned char*)p;
    if (!*p) return nullptr;
  }
}
unsigned char* _mbsrchr(const unsigned char* s, unsigned int c) {
  const unsigned char* found = nullptr;
  for (const unsigned char* p = s;; p += CLen(p)) {
    unsigned v = CLen(p) == 2 ? (unsigned)(p[0] << 8 | p[1]) : p[0];
    if (v == c) found = p;
    if (!*p) return (unsigned char*)found;
  }
}
unsigned char* _mbsstr(const unsigned char* s, const unsigned char* sub) {
  size_t n = strlen((const char*)sub);
  if (n == 0) return (unsigned char*)s;
  // Candidates start at character boundaries, so a match can't begin on the trail byte of another
  // character.
  for (const unsigned char* p = s; *p; p += CLen(p))
    if (strncmp((const char*)p, (const char*)sub, n) == 0) return (unsigned char*)p;
  return nullptr;
}
int _mbscmp(const unsigned char* a, const unsigned char* b) {
  int r = strcmp((const char*)a, (const char*)b);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}
int _mbsicmp(const unsigned char* a, const unsigned char* b) {
  return GbkCompareNoCase((const char*)a, (const char*)b);
}
int _mbsnbcmp(const unsigned char* a, const unsigned char* b, size_t count) {
  int r = strncmp((const char*)a, (const char*)b, count);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}
int _mbsnbicmp(const unsigned char* a, const unsigned char* b, size_t count) {
  return GbkCompareNoCase((const char*)a, (const char*)b, count);
}
int _mbsncmp(const unsigned char* a, const unsigned char* b, size_t count) {
  // The count is in characters, so it is turned into bytes for each string and the larger is used.
  // With count 1, "A" takes one byte and B0 A1 takes two. If the first count characters are equal,
  // both byte counts are the same; otherwise a difference lies within the larger one.
  return _mbsnbcmp(a, b, _mbsnbcnt(a, count) > _mbsnbcnt(b, count) ? _mbsnbcnt(a, count) : _mbsnbcnt(b, count));
}
int _mbsnicmp(const unsigned char* a, const unsigned char* b, size_t count) {
  size_t na = _mbsnbcnt(a, count), nb = _mbsnbcnt(b, count);
  return _mbsnbicmp(a, b, na > nb ? na : nb);
}
unsigned char* _mbsupr(unsigned char* s) {
  if (s) FoldGbk((char*)s, (size_t)-1, true);
  return s;
}
unsigned char* _mbslwr(unsigned char* s) {
  if (s) FoldGbk((char*)s, (size_t)-1, false);
  return s;
}
unsigned char* _mbscpy(unsigned char* d, const unsigned char* s) {
  return (unsigned char*)strcpy((char*)d, (const char*)s);
}
unsigned char* _mbscat(unsigned char* d, const unsigned char* s) {
  return (unsigned char*)strcat((char*)d, (const char*)s);
}
unsigned char* _mbsncpy(unsigned char* d, const unsigned char* s, size_t count) {
  size_t n = _mbsnbcnt(s, count);
  memcpy(d, s, n);
  if (n < strlen((const char*)s) + 1) {
    // Like strncpy: no zero is added when the source is longer.
  } else {
    d[n] = 0;
  }
  return d;
}
unsigned char* _mbsnbcpy(unsigned char* d, const unsigned char* s, size_t count) {
  // Copies at most count bytes, never half a character.
  size_t n = 0;
  while (n < count && s[n]) {
    size_t l = CLen(s + n);
    // Stops before a character that would cross the limit. With count 3 and two double-byte
    // characters, one is copied and the third byte becomes zero. If the copied characters fill
    // count exactly, no terminator is written.
    if (n + l > count) break;
    n += l;
  }
  memcpy(d, s, n);
  for (size_t i = n; i < count; ++i) d[i] = 0;
  return d;
}
// Turns a number of characters into the bytes they take up, stopping at the terminator.
size_t _mbsnbcnt(const unsigned char* s, size_t count) {
  const unsigned char* p = s;
  while (count-- && *p) p += CLen(p);
  return (size_t)(p - s);
}
// The reverse of _mbsnbcnt: here count is in bytes and the result is in characters.
size_t _mbsnccnt(const unsigned char* s, size_t count) {
  size_t chars = 0, i = 0;
  while (i < count && s[i]) {
    i += CLen(s + i);
    ++chars;
  }
  return chars;
}
namespace {
// Compares whole characters of equal length, so a single byte never matches half of a double-byte
// member of the set.
bool InSet(const unsigned char* set, const unsigned char* p) {
  size_t l = CLen(p);
  for (const unsigned char* q = set; *q; q += CLen(q))
    if (CLen(q) == l && memcmp(q, p, l) == 0) return true;
  return false;
}
}  // namespace
size_t _mbsspn(const unsigned char* s, const unsigned char* set) {
  const unsigned char* p = s;
  while (*p && InSet(set, p)) p += CLen(p);
  return (size_t)(p - s);
}
size_t _mbscspn(const unsigned char* s, const unsigned char* set) {
  const unsigned char* p = s;
  while (*p && !InSet(set, p)) p += CLen(p);
  return (size_t)(p - s);
}
unsigned char* _mbspbrk(const unsigned char* s, const unsigned char* set) {
  size_t n = _mbscspn(s, set);
  return s[n] ? (unsigned char*)s + n : nullptr;
}
// Splits str in place, writing zeros over the delimiters. Pass the string first, then null to go
// on from the saved position. Runs of delimiters are skipped, so "a,,b" with "," gives "a", "b"
// and then null.
unsigned char* _mbstok(unsigned char* str, const unsigned char* delim) {
  // Each thread has one saved position, so two strings can't be split in turns on the same thread.
  static thread_local unsigned char* next = nullptr;
  unsigned char* p = str ? str : next;
  if (!p) return nullptr;
  p += _mbsspn(p, delim);
  if (!*p) {
    next = nullptr;
    return nullptr;
  }
  unsigned char* tok = p;
  p += _mbscspn(p, delim);
  if (*p) {
    size_t l = CLen(p);
    // Both bytes of a double-byte delimiter are cleared, so no stray trail byte is left behind the
    // token.
    for (size_t i = 0; i < l; ++i) p[i] = 0;
    next = p + l;
  } else {
    next = nullptr;
  }
  return tok;
}
unsigned char* _mbsrev(unsigned char* s) {
  // Reverses by characters, keeping each double-byte character in order.
  std::string r;
  size_t n = strlen((const char*)s);
  std::vector<std::string> chars;
  for (size_t i = 0; i < n;) {
    size_t l = CLen(s + i);
    chars.emplace_back((const char*)s + i, l);
    i += l;
  }
  for (size_t i = chars.size(); i-- > 0;) r += chars[i];
  // Reordering characters doesn't change the total length, so the terminator is already in the
  // right place.
  memcpy(s, r.data(), r.size());
  return s;
}
