/*
 * Declares the registry calls under their Windows names for narrow text. A caller starts from one
 * of the predefined roots, passes it to an open or create call, receives an HKEY through the PHKEY
 * argument and uses that key for values, subkeys and enumeration until RegCloseKey. Failures come
 * back as the function result, so callers test it against ERROR_SUCCESS. The names without the A
 * suffix are inline forwards that add no behaviour, so both spellings reach the same function.
 */
#pragma once
// The registry, kept in store files: HKEY_CURRENT_USER (and HKEY_CLASSES_ROOT,
// HKEY_USERS) in "registry.dat" under $XDG_CONFIG_HOME/BullionSuite (or
// ~/.config/BullionSuite), HKEY_LOCAL_MACHINE in "registry-machine.dat" in
// the program folder. PLATFORM_REGISTRY_DIR, when set, holds both files
// instead (tests use it). Key names compare without regard to case.
#include "platform/wintypes.h"
#include "platform/winerror.h"

// The roots are marker values, not addresses to read through. The LONG cast makes them negative,
// so a 64-bit build sign-extends them: 0x80000001 becomes 0xFFFFFFFF80000001. Compare keys with
// these macros, since a zero-extended 0x80000001 would not match.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))
#define HKEY_CURRENT_CONFIG ((HKEY)(ULONG_PTR)((LONG)0x80000005))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
// Same value as REG_DWORD, so a switch cannot have a case for both names.
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
// Combines the query, enumerate and notify bits (0x1 + 0x8 + 0x10) with 0x20000, which KEY_WRITE
// also contains. A nonzero result of access & KEY_WRITE therefore does not prove write access;
// test KEY_SET_VALUE or KEY_CREATE_SUB_KEY.
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE 0x20019
#define KEY_ALL_ACCESS 0xF003F
#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_OPTION_VOLATILE 0x00000001
#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

// These return the error code (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
// ERROR_MORE_DATA, ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE, ...).
LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition);
LONG RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
LONG RegCloseKey(HKEY hKey);
// By the Windows contract lpcbData carries the buffer size in bytes on the way in and the data
// size on the way out, so set it again before each call that reuses it.
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData);
LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);  // only a key without subkeys, as on Windows
LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPSTR lpClass,
                   LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime);
// Takes the buffer size by value, so unlike RegEnumKeyExA it cannot hand back the name's length.
LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName);
LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LONG RegFlushKey(HKEY hKey);

// Inline functions rather than macros, so a member or method elsewhere that has the same name is
// not rewritten.
inline LONG RegOpenKeyEx(HKEY a, LPCSTR b, DWORD c, REGSAM d, PHKEY e) { return RegOpenKeyExA(a, b, c, d, e); }
inline LONG RegOpenKey(HKEY a, LPCSTR b, PHKEY c) { return RegOpenKeyA(a, b, c); }
inline LONG RegCreateKeyEx(HKEY a, LPCSTR b, DWORD c, LPSTR d, DWORD e, REGSAM f, LPSECURITY_ATTRIBUTES g, PHKEY h,
                           LPDWORD i) {
  return RegCreateKeyExA(a, b, c, d, e, f, g, h, i);
}
inline LONG RegCreateKey(HKEY a, LPCSTR b, PHKEY c) { return RegCreateKeyA(a, b, c); }
inline LONG RegQueryValueEx(HKEY a, LPCSTR b, LPDWORD c, LPDWORD d, LPBYTE e, LPDWORD f) {
  return RegQueryValueExA(a, b, c, d, e, f);
}
inline LONG RegSetValueEx(HKEY a, LPCSTR b, DWORD c, DWORD d, const BYTE* e, DWORD f) {
  return RegSetValueExA(a, b, c, d, e, f);
}
inline LONG RegDeleteValue(HKEY a, LPCSTR b) { return RegDeleteValueA(a, b); }
inline LONG RegDeleteKey(HKEY a, LPCSTR b) { return RegDeleteKeyA(a, b); }
inline LONG RegEnumKeyEx(HKEY a, DWORD b, LPSTR c, LPDWORD d, LPDWORD e, LPSTR f, LPDWORD g, LPFILETIME h) {
  return RegEnumKeyExA(a, b, c, d, e, f, g, h);
}
inline LONG RegEnumKey(HKEY a, DWORD b, LPSTR c, DWORD d) { return RegEnumKeyA(a, b, c, d); }
inline LONG RegEnumValue(HKEY a, DWORD b, LPSTR c, LPDWORD d, LPDWORD e, LPDWORD f, LPBYTE g, LPDWORD h) {
  return RegEnumValueA(a, b, c, d, e, f, g, h);
}
