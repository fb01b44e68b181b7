/*
 * Implements a string of GBK bytes kept in one heap block: a header with length and capacity, then
 * the text and its terminator, with m_pszData pointing at the text. Reserve obtains the memory and
 * SetLength records the length; Assign and Append combine the two, and the operators, editing and
 * formatting methods build on them. Indexes and lengths count bytes, while searching, trimming and
 * case changes step through whole characters from the start of the text. Strings without memory of
 * their own point at a static empty buffer, so code has to check SharedEmpty before it writes or
 * frees.
 */
#include "mfc/core/cstring.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "mfc/core/except.h"

namespace {

// The shared buffer of every empty string that has never owned memory.
// Nothing is ever written into it. A buffer of capacity 0 is always such a
// shared one (an owned buffer holds at least one byte besides the
// terminator), so that a string handed over from another module (a library
// with its own copy of this class) still knows that module's empty buffer
// and never frees it.
struct EmptyBuffer {
  int nDataLength = 0;
  // Has to stay the last int before sz, because SharedEmpty reads the capacity from the int
  // directly in front of the text.
  int nAllocLength = 0;
  char sz[4] = {0, 0, 0, 0};
};
EmptyBuffer g_empty;
char* EmptyData() { return g_empty.sz; }
// The capacity word sits just before the text.
bool SharedEmpty(const char* data) { return reinterpret_cast<const int*>(data)[-1] == 0; }

inline size_t CharLen(const char* p) { return platform::GbkCharLen(p); }

inline bool IsSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A null pointer counts as a string of length 0, which lets the callers pass null on without a
// check of their own.
inline int SafeLen(LPCSTR psz) { return psz ? (int)strlen(psz) : 0; }

// True when the character at p (len bytes) is one of the characters of set.
bool InSet(const char* p, size_t len, LPCSTR set) {
  // A null set contains nothing, and so does an empty one, since the loop below then ends at once.
  if (!set) return false;
  for (const char* s = set; *s;) {
    size_t l = CharLen(s);
    // Lengths are compared before bytes, so a one-byte character cannot match half of a two-byte
    // one.
    if (l == len && memcmp(s, p, len) == 0) return true;
    s += l;
  }
  return false;
}

// One hook for the whole program. While it is null, LoadString returns FALSE and leaves the string
// as it was.
AFX_LOADSTRING_PROC g_loadString = nullptr;

// Translates the few format elements that only the Windows run time knows
// (the I64/I32/I size prefixes) into their C99 forms.
std::string TranslateFormat(LPCSTR fmt) {
  // The text is copied element by element and only the size prefix changes: "%I64d" becomes
  // "%lld", "%5I32u" becomes "%5u" and "%Ix" becomes "%zx".
  std::string out;
  out.reserve(strlen(fmt) + 8);
  for (const char* p = fmt; *p;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    out += *p++;
    // "%%" is copied as a pair, so its second sign is not taken for the start of another element
    // and "%%I64d" stays as it is.
    if (*p == '%') {
      out += *p++;
      continue;
    }
    while (*p && strchr("-+ #0123456789.*", *p)) out += *p++;
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      out += "ll";
      p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
      p += 3;
    } else if (p[0] == 'I' && p[1] && strchr("diouxX", p[1])) {
      out += 'z';
      p += 1;
    }
  }
  return out;
}

}  // namespace

void AfxSetLoadStringProc(AFX_LOADSTRING_PROC pfn) { g_loadString = pfn; }

// ---------------------------------------------------------------- storage

void CString::Release() {
  // Only owned blocks go back to the heap. Pointing at the empty buffer afterwards keeps the
  // string usable, and a second Release does nothing.
  if (!SharedEmpty(m_pszData)) free(Header());
  m_pszData = EmptyData();
}

// Makes room for nLength bytes plus the terminator, keeping the content.
void CString::Reserve(int nLength, bool bExact) {
  if (nLength < 0) AfxThrowInvalidArgException();
  Data* h = Header();
  // A shared empty buffer fails this test even for a length of 0, so after Reserve the string owns
  // memory that may be written.
  if (nLength <= h->nAllocLength && !SharedEmpty(m_pszData)) return;
  int nAlloc = nLength;
  if (!bExact && !SharedEmpty(m_pszData)) {
    // Owned buffers grow by half unless bExact is set. With a capacity of 100, a request for 101
    // bytes allocates 150, while a request for 200 allocates just 200. The sum is done in 64 bits
    // because one and a half times a large int would overflow.
    int64_t grown = (int64_t)h->nAllocLength + h->nAllocLength / 2;
    if (grown > nAlloc) nAlloc = grown > 0x7FFFFFF0 ? 0x7FFFFFF0 : (int)grown;
  }
  if (nAlloc < nLength) nAlloc = nLength;
  if (nAlloc < 1) nAlloc = 1;  // capacity 0 marks the shared empty buffers
  size_t bytes = sizeof(Data) + (size_t)nAlloc + 1;
  Data* nh;
  if (SharedEmpty(m_pszData)) {
    nh = static_cast<Data*>(malloc(bytes));
    if (!nh) AfxThrowMemoryException();
    nh->nDataLength = 0;
    // A new block starts as a valid empty string; realloc in the other branch carries length, text
    // and terminator over by itself.
    reinterpret_cast<char*>(nh + 1)[0] = 0;
  } else {
    nh = static_cast<Data*>(realloc(h, bytes));
    // The old block survives a failed realloc and m_pszData still points at it, so the string is
    // unchanged when the exception leaves.
    if (!nh) AfxThrowMemoryException();
  }
  nh->nAllocLength = nAlloc;
  // The block may have moved, so pointers into the old text are no longer valid after Reserve.
  m_pszData = reinterpret_cast<char*>(nh + 1);
}

void CString::SetLength(int nLength) {
  // A shared buffer must not be written, so length 0 returns early and other lengths get a block
  // first. An owned buffer is not enlarged here: the caller must have reserved nLength bytes.
  if (SharedEmpty(m_pszData)) {
    if (nLength == 0) return;
    Reserve(nLength);
  }
  Header()->nDataLength = nLength;
  m_pszData[nLength] = 0;
}

void CString::Assign(LPCSTR pch, int nLength) {
  if (nLength <= 0 || !pch) {
    // The block is kept for reuse when the string becomes empty this way, unlike Empty, which
    // gives it back.
    if (!SharedEmpty(m_pszData)) SetLength(0);
    return;
  }
  // The source may lie inside this string's own buffer.
  if (!SharedEmpty(m_pszData) && pch >= m_pszData && pch <= m_pszData + GetLength()) {
    // Reserve could move or free the block that pch points into, so the piece is copied out first.
    // The copy starts with the shared buffer and therefore does not come back to this branch.
    CString copy(pch, nLength);
    *this = std::move(copy);
    return;
  }
  Reserve(nLength, true);
  memcpy(m_pszData, pch, (size_t)nLength);
  SetLength(nLength);
}

// ---------------------------------------------------------------- construction

CString::CString() : m_pszData(EmptyData()) {}
// The copy gets its own block with capacity equal to the length; text is not shared between
// strings.
CString::CString(const CString& s) : m_pszData(EmptyData()) { Assign(s.m_pszData, s.GetLength()); }
// Takes over the block and leaves the source on the empty buffer, so the two destructors do not
// free it twice.
CString::CString(CString&& s) noexcept : m_pszData(s.m_pszData) { s.m_pszData = EmptyData(); }
CString::CString(LPCSTR psz) : m_pszData(EmptyData()) {
  // A pointer value from 1 to 0xFFFF is taken as a string resource number rather than an address:
  // 101 shifted right by 16 is 0, so string 101 is loaded. If that fails, the string stays empty.
  // Null goes on to Assign and also gives an empty string.
  if (psz && (reinterpret_cast<uintptr_t>(psz) >> 16) == 0) {
    LoadString((UINT) reinterpret_cast<uintptr_t>(psz));
    return;
  }
  Assign(psz, SafeLen(psz));
}
CString::CString(LPCSTR pch, int nLength) : m_pszData(EmptyData()) {
  if (nLength < 0) AfxThrowInvalidArgException();
  // Null is accepted only with length 0, which makes an empty string.
  if (nLength > 0 && !pch) AfxThrowInvalidArgException();
  Assign(pch, nLength);
}
CString::CString(const unsigned char* psz) : CString(reinterpret_cast<LPCSTR>(psz)) {}
CString::CString(char ch, int nRepeat) : m_pszData(EmptyData()) {
  if (nRepeat > 0) {
    Reserve(nRepeat, true);
    memset(m_pszData, ch, (size_t)nRepeat);
    SetLength(nRepeat);
  }
}
// The pointer is set to the empty buffer first because the assignment inspects the current buffer.
CString::CString(LPCWSTR pwsz) : m_pszData(EmptyData()) { *this = pwsz; }
CString::~CString() { Release(); }

CString& CString::operator=(const CString& s) {
  if (this != &s) Assign(s.m_pszData, s.GetLength());
  return *this;
}
CString& CString::operator=(CString&& s) noexcept {
  // Without this check a move onto itself would free the very text it is about to take over.
  if (this != &s) {
    Release();
    m_pszData = s.m_pszData;
    s.m_pszData = EmptyData();
  }
  return *this;
}
CString& CString::operator=(LPCSTR psz) {
  if (psz && (reinterpret_cast<uintptr_t>(psz) >> 16) == 0) {
    // The old text is dropped before the lookup, so a failed load leaves an empty string and not
    // the former content.
    Empty();
    LoadString((UINT) reinterpret_cast<uintptr_t>(psz));
    return *this;
  }
  Assign(psz, SafeLen(psz));
  return *this;
}
CString& CString::operator=(const unsigned char* psz) { return *this = reinterpret_cast<LPCSTR>(psz); }
CString& CString::operator=(char ch) {
  Assign(&ch, 1);
  return *this;
}
CString& CString::operator=(LPCWSTR pwsz) {
  if (!pwsz) {
    Empty();
    return *this;
  }
  std::u16string w;
  // Copies up to the terminating zero into a UTF-16 string, the form the conversion to GBK takes.
  for (const WCHAR* p = pwsz; *p; ++p) w += (char16_t)*p;
  std::string g = platform::Utf16ToGbk(w);
  Assign(g.data(), (int)g.size());
  return *this;
}

CString& CString::operator+=(const CString& s) {
  Append(s);
  return *this;
}
CString& CString::operator+=(LPCSTR psz) {
  Append(psz);
  return *this;
}
CString& CString::operator+=(char ch) {
  AppendChar(ch);
  return *this;
}

void CString::Append(LPCSTR psz) { Append(psz, SafeLen(psz)); }
void CString::Append(const CString& s) {
  if (&s == this) {
    // The copy keeps the source text in place while the string's own block may move during the
    // append.
    CString copy(s);
    Append(copy.m_pszData, copy.GetLength());
  } else {
    Append(s.m_pszData, s.GetLength());
  }
}
void CString::Append(LPCSTR pch, int nLength) {
  if (nLength <= 0 || !pch) return;
  int old = GetLength();
  // The sum is taken in 64 bits, since two large int lengths would overflow before the comparison.
  if ((int64_t)old + nLength > 0x7FFFFFF0) AfxThrowMemoryException();
  if (!SharedEmpty(m_pszData) && pch >= m_pszData && pch <= m_pszData + old) {
    CString copy(pch, nLength);
    Append(copy.m_pszData, nLength);
    return;
  }
  // Growth is not exact here, so a run of small appends does not reallocate for every single one.
  Reserve(old + nLength);
  memcpy(m_pszData + old, pch, (size_t)nLength);
  SetLength(old + nLength);
}
void CString::AppendChar(char ch) { Append(&ch, 1); }
void CString::SetString(LPCSTR psz) { Assign(psz, SafeLen(psz)); }
void CString::SetString(LPCSTR psz, int nLength) {
  if (nLength < 0) AfxThrowInvalidArgException();
  Assign(psz, nLength);
}

void CString::Empty() { Release(); }

char CString::GetAt(int nIndex) const {
  // An index equal to the length is allowed and yields the terminator. SetAt refuses it, because
  // writing there would leave the text without its end.
  if (nIndex < 0 || nIndex > GetLength()) AfxThrowInvalidArgException();
  return m_pszData[nIndex];
}

void CString::SetAt(int nIndex, char ch) {
  if (nIndex < 0 || nIndex >= GetLength()) AfxThrowInvalidArgException();
  m_pszData[nIndex] = ch;
}

// ---------------------------------------------------------------- comparison

int CString::Compare(LPCSTR psz) const {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(m_pszData);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(psz ? psz : "");
  // Stops at the first zero byte, so text behind an embedded zero does not count. A null argument
  // compares like an empty string.
  int r = strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(LPCSTR psz) const {
  int r = platform::GbkCompareNoCase(m_pszData, psz ? psz : "");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// ---------------------------------------------------------------- extraction

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength() - (nFirst < 0 ? 0 : nFirst)); }

CString CString::Mid(int nFirst, int nCount) const {
  int len = GetLength();
  if (nFirst < 0) nFirst = 0;
  if (nCount < 0) nCount = 0;
  // The start is clipped before the count, which depends on it. For "hello", Mid(3, 10) leaves a
  // count of 5 - 3 = 2 and returns "lo". Positions are bytes, so a cut can fall inside a two-byte
  // character.
  if (nFirst > len) nFirst = len;
  if (nCount > len - nFirst) nCount = len - nFirst;
  return CString(m_pszData + nFirst, nCount);
}

CString CString::Left(int nCount) const {
  if (nCount < 0) nCount = 0;
  if (nCount > GetLength()) nCount = GetLength();
  return CString(m_pszData, nCount);
}

CString CString::Right(int nCount) const {
  int len = GetLength();
  if (nCount < 0) nCount = 0;
  if (nCount > len) nCount = len;
  return CString(m_pszData + len - nCount, nCount);
}

CString CString::SpanIncluding(LPCSTR pszCharSet) const {
  const char* p = m_pszData;
  while (*p) {
    size_t l = CharLen(p);
    if (!InSet(p, l, pszCharSet)) break;
    p += l;
  }
  return Left((int)(p - m_pszData));
}

CString CString::SpanExcluding(LPCSTR pszCharSet) const {
  const char* p = m_pszData;
  while (*p) {
    size_t l = CharLen(p);
    if (InSet(p, l, pszCharSet)) break;
    p += l;
  }
  return Left((int)(p - m_pszData));
}

CString CString::Tokenize(LPCSTR pszTokens, int& iStart) const {
  // The caller keeps iStart between calls and stops when it turns -1. With "a,b" and ",", a start
  // of 0 returns "a" and sets 2, then "b" sets 4, and the next call returns an empty string with
  // -1.
  if (iStart < 0) AfxThrowInvalidArgException();
  int len = GetLength();
  if (!pszTokens || !*pszTokens) {
    if (iStart < len) {
      CString rest(m_pszData + iStart);
      iStart = len;  // the whole remainder was one token
      return rest;
    }
  } else if (iStart < len) {
    // Character boundaries are found from the start of the text, so a
    // delimiter is never taken from the trail byte of a character.
    const char* p = m_pszData;
    while (p - m_pszData < iStart && *p) p += CharLen(p);
    // Leading delimiters are skipped as a group, so "a,,b" yields "a" and "b" with no empty token
    // between them.
    while (*p) {
      size_t l = CharLen(p);
      if (!InSet(p, l, pszTokens)) break;
      p += l;
    }
    if (*p) {
      const char* from = p;
      while (*p) {
        size_t l = CharLen(p);
        if (InSet(p, l, pszTokens)) break;
        p += l;
      }
      int iFrom = (int)(from - m_pszData);
      int nUntil = (int)(p - from);
      // Past the delimiter that ended the token (which may be two bytes).
      iStart = iFrom + nUntil + (*p ? (int)CharLen(p) : 1);
      return Mid(iFrom, nUntil);
    }
  }
  iStart = -1;
  return CString();
}

// ---------------------------------------------------------------- changes

CString& CString::MakeUpper() {
  for (char* p = m_pszData; *p;) {
    size_t l = CharLen(p);
    // Only one-byte letters change. The second byte of a GBK character can have the value of an
    // ASCII letter, and altering it would produce another character. An empty string is not
    // written at all, which protects the shared buffer.
    if (l == 1 && *p >= 'a' && *p <= 'z') *p = (char)(*p - 'a' + 'A');
    p += l;
  }
  return *this;
}

CString& CString::MakeLower() {
  for (char* p = m_pszData; *p;) {
    size_t l = CharLen(p);
    if (l == 1 && *p >= 'A' && *p <= 'Z') *p = (char)(*p - 'A' + 'a');
    p += l;
  }
  return *this;
}

CString& CString::MakeReverse() {
  int len = GetLength();
  if (len < 2) return *this;
  std::string out(len, '\0');
  // Characters are reversed whole: a double-byte character keeps its order.
  int pos = len;
  for (const char* p = m_pszData; p < m_pszData + len;) {
    size_t l = *p ? CharLen(p) : 1;
    // A lead byte at the very end has no partner and is moved alone; otherwise pos would drop
    // below 0.
    if (p + l > m_pszData + len) l = 1;
    // The output is filled from the back. For 'a' followed by a two-byte character, pos goes from
    // 3 to 2 for the 'a' and then to 0 for the pair.
    pos -= (int)l;
    memcpy(&out[pos], p, l);
    p += l;
  }
  memcpy(m_pszData, out.data(), (size_t)len);
  return *this;
}

int CString::Replace(char chOld, char chNew) {
  if (chOld == chNew) return 0;
  int n = 0;
  for (char* p = m_pszData; *p;) {
    size_t l = CharLen(p);
    if (l == 1 && *p == chOld) {
      *p = chNew;
      ++n;
    }
    p += l;
  }
  return n;
}

int CString::Replace(LPCSTR pszOld, LPCSTR pszNew) {
  int nOld = SafeLen(pszOld);
  if (nOld == 0) return 0;
  int nNew = SafeLen(pszNew);
  std::string out;
  int n = 0;
  const char* p = m_pszData;
  const char* end = m_pszData + GetLength();
  // Matches begin only on character boundaries; the text after a match is
  // scanned on from its end.
  while (p < end) {
    // An embedded zero byte is copied but cannot begin a match, as pszOld is not empty here.
    if (*p && p + nOld <= end && memcmp(p, pszOld, (size_t)nOld) == 0) {
      // A null replacement deletes the matches. Inserted text is not searched again, so replacing
      // "a" by "aa" in "aba" gives "aabaa" and returns 2.
      out.append(pszNew ? pszNew : "", (size_t)nNew);
      p += nOld;
      ++n;
    } else {
      size_t l = *p ? CharLen(p) : 1;
      out.append(p, l);
      p += l;
    }
  }
  // The string is written only now, so pszOld and pszNew may point into it during the scan.
  if (n) Assign(out.data(), (int)out.size());
  return n;
}

int CString::Remove(char ch) {
  int len = GetLength();
  char* dst = m_pszData;
  int n = 0;
  for (const char* p = m_pszData; p < m_pszData + len;) {
    size_t l = *p ? CharLen(p) : 1;
    if (l == 1 && *p == ch) {
      ++n;
      ++p;
      continue;
    }
    // dst falls behind p by one byte for each removal, so the ranges can overlap and memmove is
    // needed.
    memmove(dst, p, l);
    dst += l;
    p += l;
  }
  if (n) SetLength(len - n);
  return n;
}

// The temporary string lives until the inner call has returned. A zero character has length 0
// there and inserts nothing.
int CString::Insert(int nIndex, char ch) { return Insert(nIndex, CString(ch).m_pszData); }

int CString::Insert(int nIndex, LPCSTR psz) {
  if (nIndex < 0) nIndex = 0;
  int len = GetLength();
  if (nIndex > len) nIndex = len;
  int n = SafeLen(psz);
  if (n > 0) {
    CString ins(psz, n);  // psz may point into this string
    Reserve(len + n);
    // Opens the gap from the old end. Inserting "XY" at 1 in "abcd" moves "bcd" from 1 to 3, and
    // the copy then gives "aXYbcd". The terminator is not moved; SetLength writes it anew.
    memmove(m_pszData + nIndex + n, m_pszData + nIndex, (size_t)(len - nIndex));
    memcpy(m_pszData + nIndex, ins.m_pszData, (size_t)n);
    SetLength(len + n);
  }
  return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
  int len = GetLength();
  if (nIndex < 0) nIndex = 0;
  if (nCount > 0 && nIndex < len) {
    // The count is cut to what follows nIndex, so a large count deletes to the end. Delete(1, 2)
    // on "abcdef" moves "def" to 1 and leaves "adef".
    if (nCount > len - nIndex) nCount = len - nIndex;
    memmove(m_pszData + nIndex, m_pszData + nIndex + nCount, (size_t)(len - nIndex - nCount));
    SetLength(len - nCount);
  }
  return GetLength();
}

// ---------------------------------------------------------------- trimming

CString& CString::TrimLeft() {
  const char* p = m_pszData;
  while (*p && IsSpace((unsigned char)*p)) ++p;
  if (p != m_pszData) Delete(0, (int)(p - m_pszData));
  return *this;
}

CString& CString::TrimLeft(char chTarget) {
  const char* p = m_pszData;
  while (*p && CharLen(p) == 1 && *p == chTarget) ++p;
  if (p != m_pszData) Delete(0, (int)(p - m_pszData));
  return *this;
}

CString& CString::TrimLeft(LPCSTR pszTargets) {
  if (!pszTargets || !*pszTargets) return *this;
  const char* p = m_pszData;
  while (*p) {
    size_t l = CharLen(p);
    if (!InSet(p, l, pszTargets)) break;
    p += l;
  }
  if (p != m_pszData) Delete(0, (int)(p - m_pszData));
  return *this;
}

CString& CString::TrimRight() {
  // Walk forwards so that a trail byte is never taken for white space.
  const char* keep = m_pszData;
  for (const char* p = m_pszData; *p;) {
    size_t l = CharLen(p);
    // keep marks the end of the last character that stays. In "a b  " it finishes at 3, so inner
    // blanks survive; in a text of blanks only it remains at the start and everything goes.
    if (!(l == 1 && IsSpace((unsigned char)*p))) keep = p + l;
    p += l;
  }
  Truncate((int)(keep - m_pszData));
  return *this;
}

CString& CString::TrimRight(char chTarget) {
  const char* keep = m_pszData;
  for (const char* p = m_pszData; *p;) {
    size_t l = CharLen(p);
    if (!(l == 1 && *p == chTarget)) keep = p + l;
    p += l;
  }
  Truncate((int)(keep - m_pszData));
  return *this;
}

CString& CString::TrimRight(LPCSTR pszTargets) {
  if (!pszTargets || !*pszTargets) return *this;
  const char* keep = m_pszData;
  for (const char* p = m_pszData; *p;) {
    size_t l = CharLen(p);
    if (!InSet(p, l, pszTargets)) keep = p + l;
    p += l;
  }
  Truncate((int)(keep - m_pszData));
  return *this;
}

// With the right end cut first, TrimLeft has fewer bytes to move to the front.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char chTarget) { return TrimRight(chTarget).TrimLeft(chTarget); }
CString& CString::Trim(LPCSTR pszTargets) { return TrimRight(pszTargets).TrimLeft(pszTargets); }

// ---------------------------------------------------------------- searching

int CString::Find(char ch, int nStart) const {
  int len = GetLength();
  if (nStart < 0) nStart = 0;
  if (nStart >= len) return -1;
  for (const char* p = m_pszData; *p;) {
    size_t l = CharLen(p);
    // The walk begins at the start of the text even for a later nStart, because a position alone
    // does not tell whether it is a trail byte.
    if (p - m_pszData >= nStart && l == 1 && *p == ch) return (int)(p - m_pszData);
    p += l;
  }
  return -1;
}

int CString::Find(LPCSTR pszSub, int nStart) const {
  if (!pszSub) return -1;
  int len = GetLength();
  if (nStart < 0) nStart = 0;
  if (nStart > len) return -1;
  size_t n = strlen(pszSub);
  for (const char* p = m_pszData;; p += CharLen(p)) {
    // Tested before the end check so that an empty pszSub is found at the end too: on "abc" with
    // nStart 3 the result is 3.
    if (p - m_pszData >= nStart && strncmp(p, pszSub, n) == 0) return (int)(p - m_pszData);
    if (!*p) break;
  }
  return -1;
}

int CString::ReverseFind(char ch) const {
  int found = -1;
  for (const char* p = m_pszData; *p;) {
    size_t l = CharLen(p);
    // Keeps the latest hit of a forward walk, as character boundaries in GBK cannot be told
    // reliably when reading backwards.
    if (l == 1 && *p == ch) found = (int)(p - m_pszData);
    p += l;
  }
  return found;
}

int CString::FindOneOf(LPCSTR pszCharSet) const {
  for (const char* p = m_pszData; *p;) {
    size_t l = CharLen(p);
    if (InSet(p, l, pszCharSet)) return (int)(p - m_pszData);
    p += l;
  }
  return -1;
}

// ---------------------------------------------------------------- formatting

void CString::Format(LPCSTR pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  FormatV(pszFormat, args);
  va_end(args);
}

void CString::FormatV(LPCSTR pszFormat, va_list args) {
  CString out;
  // Formatting goes into a separate string, so this string can be one of the arguments and is
  // unchanged if formatting throws.
  out.AppendFormatV(pszFormat, args);
  *this = std::move(out);
}

void CString::AppendFormat(LPCSTR pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  AppendFormatV(pszFormat, args);
  va_end(args);
}

void CString::AppendFormatV(LPCSTR pszFormat, va_list args) {
  if (!pszFormat) AfxThrowInvalidArgException();
  std::string fmt;
  if (strchr(pszFormat, 'I')) {
    // fmt is declared outside this block because pszFormat points into it until the second
    // vsnprintf.
    fmt = TranslateFormat(pszFormat);
    pszFormat = fmt.c_str();
  }
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures. It works on a copy because vsnprintf uses up the argument list,
  // which the second pass needs from its beginning.
  int n = vsnprintf(nullptr, 0, pszFormat, copy);
  va_end(copy);
  if (n < 0) AfxThrowInvalidArgException();
  int old = GetLength();
  // An argument may be this very string, so the text is built aside.
  std::string buf((size_t)n + 1, '\0');
  vsnprintf(&buf[0], (size_t)n + 1, pszFormat, args);
  if (n) {
    // Comes after the arguments are read, since it may move the text that one of them points to.
    Reserve(old + n);
    memcpy(m_pszData + old, buf.data(), (size_t)n);
    SetLength(old + n);
  }
}

BOOL CString::LoadString(UINT nID) {
  if (!g_loadString) return FALSE;
  CString s;
  // The hook fills a separate string, so a failed load leaves the present text alone.
  if (!g_loadString(nID, s)) return FALSE;
  *this = std::move(s);
  return TRUE;
}

// ---------------------------------------------------------------- buffers

LPSTR CString::GetBuffer() { return GetBuffer(0); }

LPSTR CString::GetBuffer(int nMinBufferLength) {
  if (nMinBufferLength < 0) AfxThrowInvalidArgException();
  int len = GetLength();
  // Asks for at least the current length, so the text is kept, and also replaces the shared buffer
  // by a writable one. The recorded length does not follow what the caller writes; ReleaseBuffer
  // sets it afterwards.
  Reserve(nMinBufferLength > len ? nMinBufferLength : len, true);
  return m_pszData;
}

void CString::ReleaseBuffer(int nNewLength) {
  if (SharedEmpty(m_pszData)) return;
  int cap = GetAllocLength();
  if (nNewLength < 0) {
    // A negative length means searching for the terminator in the whole block, capacity plus one
    // byte. If there is none, the full capacity becomes the length.
    const void* z = memchr(m_pszData, 0, (size_t)cap + 1);
    nNewLength = z ? (int)(static_cast<const char*>(z) - m_pszData) : cap;
  }
  if (nNewLength > cap) nNewLength = cap;
  SetLength(nNewLength);
}

LPSTR CString::GetBufferSetLength(int nNewLength) {
  if (nNewLength < 0) AfxThrowInvalidArgException();
  GetBuffer(nNewLength);
  if (SharedEmpty(m_pszData)) return m_pszData;
  int len = GetLength();
  // Bytes beyond the old text are cleared, because the heap block holds undefined data there.
  if (nNewLength > len) memset(m_pszData + len, 0, (size_t)(nNewLength - len));
  SetLength(nNewLength);
  return m_pszData;
}

void CString::Truncate(int nNewLength) {
  if (nNewLength < 0) AfxThrowInvalidArgException();
  // Can only shorten: a larger length is ignored, and the capacity stays the same.
  if (nNewLength < GetLength()) SetLength(nNewLength);
}

void CString::Preallocate(int nLength) {
  if (nLength > GetAllocLength()) Reserve(nLength, true);
}

void CString::FreeExtra() {
  if (SharedEmpty(m_pszData)) return;
  if (GetLength() == 0) {
    Release();
    return;
  }
  if (GetAllocLength() > GetLength()) {
    // The copy is allocated at exact size, so after the move the capacity equals the length.
    CString copy(m_pszData, GetLength());
    *this = std::move(copy);
  }
}

// ---------------------------------------------------------------- concatenation

CString operator+(const CString& a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, LPCSTR b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(LPCSTR a, const CString& b) {
  // The left operand goes through the LPCSTR constructor, so a value below 0x10000 is loaded as a
  // resource string.
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, char b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(char a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
