/*
 * Gives code written for Windows its basic vocabulary on this platform: scalar and pointer types,
 * handle types, calling-convention words that expand to nothing, word-packing macros, result codes
 * and small records. The fixed-width types come from cstdint because long is 64 bits on 64-bit
 * Linux, where Windows keeps it at 32. Text is narrow throughout the generic names, as TCHAR is
 * char. The assertions at the end stop the build if a basic width or record size changes.
 */
#pragma once
// Windows scalar types with their Windows widths: DWORD, LONG, UINT and int
// are 32 bits; WPARAM, LPARAM, LRESULT and handles are pointer-sized.
#include <cstddef>
#include <cstdint>
#include <cstring>

// An int, so a true result may be any nonzero value; test against FALSE or zero rather than
// comparing with TRUE.
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned char BOOLEAN;
typedef unsigned short WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef unsigned int UINT;
typedef int INT;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef char TCHAR;
typedef float FLOAT;
typedef double DOUBLE;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int64_t __int64;
typedef uint64_t DWORD64;
typedef uint64_t DWORDLONG;
typedef int32_t INT32;
typedef uint32_t UINT32;
typedef int64_t INT64;
typedef uint64_t UINT64;
typedef uint32_t COLORREF;
// A 16-bit unit, not wchar_t, which has 32 bits on Linux. L"..." literals therefore do not fit
// LPCWSTR.
typedef uint16_t WCHAR;
typedef LONG HRESULT;
typedef WORD ATOM;
typedef DWORD LCID;
typedef WORD LANGID;
typedef double DATE;

typedef uintptr_t WPARAM;
// Signed, while WPARAM is unsigned: a negative int widens here with its sign kept. Both can carry
// a pointer.
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef size_t SIZE_T;
typedef intptr_t SSIZE_T;

typedef void* HANDLE;
typedef HANDLE* LPHANDLE;
typedef HANDLE* PHANDLE;
typedef void* LPVOID;
typedef void* PVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* PSTR;
typedef const char* PCSTR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
typedef char* PTSTR;
typedef const char* PCTSTR;
typedef const char* LPCCH;
typedef char* LPCH;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef LONG* LPLONG;
typedef LONG* PLONG;
typedef UINT* PUINT;
typedef BOOL* LPBOOL;
typedef BOOL* PBOOL;
typedef int* LPINT;
typedef void VOID;

// Handles of the layer's objects: distinct pointer types, as on Windows, so
// that overloads on them stay apart. Every layer uses these declarations.
#define DECLARE_HANDLE(name) \
  struct name##__;           \
  typedef struct name##__* name
// Each use declares a struct that this header leaves incomplete and a pointer to it. Mixing two
// kinds, such as HPEN and HFONT, fails to compile, yet any of them converts to HANDLE without a
// cast.
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HKEY);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HPALETTE);
DECLARE_HANDLE(HACCEL);
DECLARE_HANDLE(HHOOK);
DECLARE_HANDLE(HRSRC);
DECLARE_HANDLE(HGLRC);
DECLARE_HANDLE(HMONITOR);
DECLARE_HANDLE(HDROP);
// An alias, not a new type, so functions cannot be overloaded on HMODULE against HINSTANCE; the
// same holds for HCURSOR and HICON.
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;
typedef void* HGDIOBJ;
typedef void* HGLOBAL;
typedef void* HLOCAL;
typedef HKEY* PHKEY;
typedef int HFILE;

typedef LONG LSTATUS;
typedef DWORD REGSAM;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL nullptr
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif
#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256
#define CALLBACK
#define WINAPI
#define WINAPIV
#define APIENTRY
#define PASCAL
#define FAR
#define NEAR
#define CONST const
#ifndef _T
#define _T(x) x
#define TEXT(x) x
#endif
#define __stdcall
#define __cdecl

#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
// The result is unsigned: a coordinate of -5 packed in the low word reads as 65531 until cast to
// SHORT.
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define MAKEWORD(a, b) ((WORD)(((BYTE)(((DWORD_PTR)(a)) & 0xff)) | ((WORD)((BYTE)(((DWORD_PTR)(b)) & 0xff))) << 8))
// The low half comes first: MAKELONG(0x5678, 0x1234) is 0x12345678. The high half is widened to
// DWORD before the shift, because a WORD would promote to int and overflow from 0x8000 up.
#define MAKELONG(a, b) \
  ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define E_POINTER ((HRESULT)0x80004003L)
// Relies on HRESULT being signed and 32 bits wide: E_FAIL becomes -2147467259 and fails, while
// S_FALSE is 1 and counts as success.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

#define ZeroMemory(p, n) memset((p), 0, (n))
#define FillMemory(p, n, v) memset((p), (v), (n))
// The two ranges must not overlap; MoveMemory allows that.
#define CopyMemory(d, s, n) memcpy((d), (s), (n))
#define MoveMemory(d, s, n) memmove((d), (s), (n))
// Unlike ZeroMemory, the compiler may not leave this out when the memory is
// not read again (a password buffer about to be freed).
PVOID SecureZeroMemory(PVOID destination, SIZE_T length);
#define UNREFERENCED_PARAMETER(p) (void)(p)
#ifndef _countof
// Only for true arrays. A pointer, including an array parameter, compiles but yields a meaningless
// count.
#define _countof(a) (sizeof(a) / sizeof((a)[0]))
#endif

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
typedef FILETIME* LPFILETIME;
typedef FILETIME* PFILETIME;
typedef const FILETIME* LPCFILETIME;

struct SYSTEMTIME {
  // The day of the week stands between month and day, which matters to positional initialisers.
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;
typedef SYSTEMTIME* PSYSTEMTIME;
typedef const SYSTEMTIME* LPCSYSTEMTIME;

// The halves overlay QuadPart in little-endian order: 0x100000002 has HighPart 1 and LowPart 2.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
typedef LARGE_INTEGER* PLARGE_INTEGER;
union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  };
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
};
typedef ULARGE_INTEGER* PULARGE_INTEGER;

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* PSECURITY_ATTRIBUTES;

static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(UINT) == 4 && sizeof(int) == 4, "Windows widths");
static_assert(sizeof(WORD) == 2 && sizeof(BYTE) == 1 && sizeof(LONGLONG) == 8, "Windows widths");
static_assert(sizeof(FILETIME) == 8 && sizeof(SYSTEMTIME) == 16 && sizeof(LARGE_INTEGER) == 8, "Windows record sizes");
