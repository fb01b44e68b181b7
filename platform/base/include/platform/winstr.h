#pragma once
// Text helpers: GBK (code page 936) conversion, lead-byte tests, the
// multi-byte string functions, the lstr* family and the C library names
// Windows code uses. Comparisons without regard to case fold only ASCII
// letters and never touch the trail byte of a double-byte character.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "platform/wintypes.h"

// ---------------------------------------------------------------- code pages
// WCHAR text is UTF-16. CP_ACP, CP_OEMCP, CP_THREAD_ACP and 936 are GBK.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar);
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);

namespace platform {
// GBK bytes to UTF-8 and back (iconv). Bytes that do not convert become "?"
// and *ok (when given) is set to false.
std::string GbkToUtf8(const std::string& gbk, bool* ok = nullptr);
std::string Utf8ToGbk(const std::string& utf8, bool* ok = nullptr);
std::u16string GbkToUtf16(const std::string& gbk, bool* ok = nullptr);
std::string Utf16ToGbk(const std::u16string& text, bool* ok = nullptr);
// GBK lead byte: 0x81..0xFE; trail byte: 0x40..0x7E or 0x80..0xFE.
inline bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
inline bool IsGbkTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFE); }
// Length in bytes of the character at s (1 or 2; 1 for a lead byte
// followed by the end or by a byte that cannot trail it).
inline size_t GbkCharLen(const char* s) {
  unsigned char c = (unsigned char)s[0];
  return (IsGbkLead(c) && s[1] != 0 && IsGbkTrail((unsigned char)s[1])) ? 2 : 1;
}
// Compares at most n bytes without regard to ASCII case, stepping over
// double-byte characters whole; <0, 0 or >0.
int GbkCompareNoCase(const char* a, const char* b, size_t n = (size_t)-1);
}  // namespace platform

BOOL IsDBCSLeadByte(BYTE TestChar);
BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);
LPSTR CharNextA(LPCSTR lpsz);
LPSTR CharPrevA(LPCSTR lpszStart, LPCSTR lpszCurrent);
LPSTR CharUpperA(LPSTR lpsz);  // a text, or a single character in the low word
LPSTR CharLowerA(LPSTR lpsz);
DWORD CharUpperBuffA(LPSTR lpsz, DWORD cchLength);
DWORD CharLowerBuffA(LPSTR lpsz, DWORD cchLength);
BOOL IsCharAlphaA(CHAR ch);
BOOL IsCharAlphaNumericA(CHAR ch);
BOOL IsCharUpperA(CHAR ch);
BOOL IsCharLowerA(CHAR ch);
inline LPSTR CharNext(LPCSTR a) { return CharNextA(a); }
inline LPSTR CharPrev(LPCSTR a, LPCSTR b) { return CharPrevA(a, b); }
inline LPSTR CharUpper(LPSTR a) { return CharUpperA(a); }
inline LPSTR CharLower(LPSTR a) { return CharLowerA(a); }
inline DWORD CharUpperBuff(LPSTR a, DWORD b) { return CharUpperBuffA(a, b); }
inline DWORD CharLowerBuff(LPSTR a, DWORD b) { return CharLowerBuffA(a, b); }
inline BOOL IsCharAlpha(CHAR c) { return IsCharAlphaA(c); }
inline BOOL IsCharAlphaNumeric(CHAR c) { return IsCharAlphaNumericA(c); }

int lstrlenA(LPCSTR lpString);  // 0 for NULL
LPSTR lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
LPSTR lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);  // copies at most iMaxLength-1 and a zero
LPSTR lstrcatA(LPSTR lpString1, LPCSTR lpString2);
int lstrcmpA(LPCSTR lpString1, LPCSTR lpString2);
int lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);
int wsprintfA(LPSTR buffer, LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args);
inline int lstrlen(LPCSTR a) { return lstrlenA(a); }
inline LPSTR lstrcpy(LPSTR a, LPCSTR b) { return lstrcpyA(a, b); }
inline LPSTR lstrcpyn(LPSTR a, LPCSTR b, int c) { return lstrcpynA(a, b, c); }
inline LPSTR lstrcat(LPSTR a, LPCSTR b) { return lstrcatA(a, b); }
inline int lstrcmp(LPCSTR a, LPCSTR b) { return lstrcmpA(a, b); }
inline int lstrcmpi(LPCSTR a, LPCSTR b) { return lstrcmpiA(a, b); }
#define wsprintf wsprintfA
#define wvsprintf wvsprintfA

// ---------------------------------------------------------------- C library names
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t n);
inline int stricmp(const char* a, const char* b) { return _stricmp(a, b); }
inline int strnicmp(const char* a, const char* b, size_t n) { return _strnicmp(a, b, n); }
inline int _strcmpi(const char* a, const char* b) { return _stricmp(a, b); }
char* _strlwr(char* s);  // ASCII letters, GBK-aware
char* _strupr(char* s);
char* _strrev(char* s);
char* _strdup(const char* s);
char* _itoa(int value, char* buffer, int radix);
char* _ltoa(long value, char* buffer, int radix);
char* _ultoa(unsigned long value, char* buffer, int radix);
char* _i64toa(long long value, char* buffer, int radix);
char* _ui64toa(unsigned long long value, char* buffer, int radix);
inline char* itoa(int v, char* b, int r) { return _itoa(v, b, r); }
inline char* ltoa(long v, char* b, int r) { return _ltoa(v, b, r); }
long long _atoi64(const char* s);
long long _strtoi64(const char* s, char** end, int base);
unsigned long long _strtoui64(const char* s, char** end, int base);
// Unlike the Windows forms these always end the output with a zero when
// count is positive; the result is -1 when the text was cut.
int _snprintf(char* buffer, size_t count, const char* format, ...) __attribute__((format(printf, 3, 4)));
int _vsnprintf(char* buffer, size_t count, const char* format, va_list args);
int _scprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int _vscprintf(const char* format, va_list args);
// The bounded forms: on overflow the destination becomes "" and the result
// is an error number (EINVAL/ERANGE), never an overrun.
typedef int errno_t;
errno_t strcpy_s(char* dest, size_t size, const char* src);
errno_t strncpy_s(char* dest, size_t size, const char* src, size_t count);
errno_t strcat_s(char* dest, size_t size, const char* src);
int sprintf_s(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int vsprintf_s(char* buffer, size_t size, const char* format, va_list args);
template <size_t N>
inline errno_t strcpy_s(char (&dest)[N], const char* src) {
  return strcpy_s(dest, N, src);
}
template <size_t N>
inline errno_t strcat_s(char (&dest)[N], const char* src) {
  return strcat_s(dest, N, src);
}
// A random number from the system's random source (getrandom), 0 to UINT_MAX;
// EINVAL for a null pointer. Unlike rand it needs no seed and cannot be
// predicted from the time.
errno_t rand_s(unsigned int* randomValue);
// Splits "C:\\dir\\name.ext" (or a path with "/") into its parts; any output may be NULL.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);
