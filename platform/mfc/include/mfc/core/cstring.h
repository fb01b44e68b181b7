#pragma once
// CString: a byte string in the ANSI code page (GBK), as the multi-byte
// build of the framework has it. Lengths and indexes count bytes. The
// searching and case functions step over double-byte characters, so a trail
// byte (which in GBK may be 0x40-0x7E, "\\" and "|" among them) is never
// matched, changed or split as if it were a character of its own.
//
// Value semantics: every CString owns its buffer. The object is exactly one
// pointer to the characters (NUL-terminated), with the length and capacity
// kept in a small header before them.
#include <cstdarg>
#include <cstddef>

#include "mfc/core/afxbase.h"

class CString {
 public:
  CString();
  CString(const CString& s);
  CString(CString&& s) noexcept;
  // A pointer below 0x10000 is a string resource id (MAKEINTRESOURCE), as
  // the framework allows; it loads through LoadString.
  CString(LPCSTR psz);
  CString(LPCSTR pch, int nLength);
  CString(const unsigned char* psz);
  CString(char ch, int nRepeat = 1);
  // From UTF-16 text (converted to GBK).
  CString(LPCWSTR pwsz);
  ~CString();

  CString& operator=(const CString& s);
  CString& operator=(CString&& s) noexcept;
  CString& operator=(LPCSTR psz);
  CString& operator=(const unsigned char* psz);
  CString& operator=(char ch);
  CString& operator=(LPCWSTR pwsz);

  CString& operator+=(const CString& s);
  CString& operator+=(LPCSTR psz);
  CString& operator+=(char ch);

  // ---- attributes
  int GetLength() const { return Header()->nDataLength; }
  int GetAllocLength() const { return Header()->nAllocLength; }
  bool IsEmpty() const { return GetLength() == 0; }
  void Empty();
  char GetAt(int nIndex) const;
  void SetAt(int nIndex, char ch);
  char operator[](int nIndex) const { return GetAt(nIndex); }
  operator LPCSTR() const { return m_pszData; }
  LPCSTR GetString() const { return m_pszData; }

  // ---- comparison (C-string order of unsigned bytes, stops at the first NUL)
  int Compare(LPCSTR psz) const;
  // ASCII letters of single-byte characters compare without case; the bytes
  // of double-byte characters compare as they are.
  int CompareNoCase(LPCSTR psz) const;
  int Collate(LPCSTR psz) const { return Compare(psz); }
  int CollateNoCase(LPCSTR psz) const { return CompareNoCase(psz); }

  // ---- extraction (byte counts; out-of-range values are clamped)
  CString Mid(int nFirst) const;
  CString Mid(int nFirst, int nCount) const;
  CString Left(int nCount) const;
  CString Right(int nCount) const;
  CString SpanIncluding(LPCSTR pszCharSet) const;
  CString SpanExcluding(LPCSTR pszCharSet) const;
  // The next token after position iStart (which moves past it); an empty
  // text and iStart -1 when no token is left.
  CString Tokenize(LPCSTR pszTokens, int& iStart) const;

  // ---- changes
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  int Replace(char chOld, char chNew);
  int Replace(LPCSTR pszOld, LPCSTR pszNew);
  int Remove(char ch);
  int Insert(int nIndex, char ch);
  int Insert(int nIndex, LPCSTR psz);
  int Delete(int nIndex, int nCount = 1);
  void Append(LPCSTR psz);
  void Append(LPCSTR psz, int nLength);
  void Append(const CString& s);
  void AppendChar(char ch);
  void SetString(LPCSTR psz);
  void SetString(LPCSTR psz, int nLength);

  // ---- trimming (white space is " \t\r\n\v\f" of single-byte characters)
  CString& Trim();
  CString& Trim(char chTarget);
  CString& Trim(LPCSTR pszTargets);
  CString& TrimLeft();
  CString& TrimLeft(char chTarget);
  CString& TrimLeft(LPCSTR pszTargets);
  CString& TrimRight();
  CString& TrimRight(char chTarget);
  CString& TrimRight(LPCSTR pszTargets);

  // ---- searching: byte offsets of whole characters, -1 when absent
  int Find(char ch) const { return Find(ch, 0); }
  int Find(char ch, int nStart) const;
  int Find(LPCSTR pszSub) const { return Find(pszSub, 0); }
  int Find(LPCSTR pszSub, int nStart) const;
  int ReverseFind(char ch) const;
  int FindOneOf(LPCSTR pszCharSet) const;

  // ---- formatting (printf rules; "%I64d" and friends are understood too)
  void Format(LPCSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(LPCSTR pszFormat, va_list args);
  void AppendFormat(LPCSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));
  void AppendFormatV(LPCSTR pszFormat, va_list args);

  // String resources belong to the window layer, which installs a loader;
  // without one LoadString fails and leaves the text unchanged.
  BOOL LoadString(UINT nID);

  // ---- raw buffer access
  LPSTR GetBuffer();
  LPSTR GetBuffer(int nMinBufferLength);
  // nNewLength -1: up to the first NUL within the buffer.
  void ReleaseBuffer(int nNewLength = -1);
  LPSTR GetBufferSetLength(int nNewLength);
  void ReleaseBufferSetLength(int nNewLength) { ReleaseBuffer(nNewLength); }
  void Truncate(int nNewLength);
  void Preallocate(int nLength);
  void FreeExtra();
  LPSTR LockBuffer() { return GetBuffer(); }
  void UnlockBuffer() {}

 private:
  struct Data {
    int nDataLength;
    int nAllocLength;
  };
  Data* Header() const { return reinterpret_cast<Data*>(m_pszData) - 1; }
  void Reserve(int nLength, bool bExact = false);
  void SetLength(int nLength);
  void Assign(LPCSTR pch, int nLength);
  void Release();

  char* m_pszData;
};

// String resource loader installed by the window layer.
typedef BOOL (*AFX_LOADSTRING_PROC)(UINT nID, CString& rString);
void AfxSetLoadStringProc(AFX_LOADSTRING_PROC pfn);

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, LPCSTR b);
CString operator+(LPCSTR a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator==(const CString& a, char b) { return a.GetLength() == 1 && a.GetAt(0) == b; }
inline bool operator==(char a, const CString& b) { return b == a; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, LPCSTR b) { return a.Compare(b) != 0; }
inline bool operator!=(LPCSTR a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator!=(const CString& a, char b) { return !(a == b); }
inline bool operator!=(char a, const CString& b) { return !(b == a); }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, LPCSTR b) { return a.Compare(b) < 0; }
inline bool operator<(LPCSTR a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, LPCSTR b) { return a.Compare(b) > 0; }
inline bool operator>(LPCSTR a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, LPCSTR b) { return a.Compare(b) <= 0; }
inline bool operator<=(LPCSTR a, const CString& b) { return b.Compare(a) >= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, LPCSTR b) { return a.Compare(b) >= 0; }
inline bool operator>=(LPCSTR a, const CString& b) { return b.Compare(a) <= 0; }

typedef CString CStringA;
