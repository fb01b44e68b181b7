#pragma once
// Starting programs and opening documents and links. Nothing goes through a
// shell: a program is started directly with its parameters split by the
// Windows rules; an existing document or an http/https URL is handed, as one
// separate argument, to the desktop opener ($PLATFORM_OPENER, else
// xdg-open). Anything else is refused with SE_ERR_NOASSOC.
#include "platform/wintypes.h"

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31
#define SE_ERR_DLLNOTFOUND 32

#define SEE_MASK_DEFAULT 0x00000000
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_FLAG_NO_UI 0x00000400
#define SEE_MASK_NOASYNC 0x00000100
#define SEE_MASK_FLAG_DDEWAIT 0x00000100

struct SHELLEXECUTEINFOA {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCSTR lpVerb;
  LPCSTR lpFile;
  LPCSTR lpParameters;
  LPCSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  void* lpIDList;
  LPCSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;
};
typedef SHELLEXECUTEINFOA SHELLEXECUTEINFO;
typedef SHELLEXECUTEINFOA* LPSHELLEXECUTEINFOA;
typedef SHELLEXECUTEINFOA* LPSHELLEXECUTEINFO;

// Returns a value above 32 on success, else one of the SE_ERR_ codes.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd);
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* pExecInfo);
inline HINSTANCE ShellExecute(HWND a, LPCSTR b, LPCSTR c, LPCSTR d, LPCSTR e, INT f) {
  return ShellExecuteA(a, b, c, d, e, f);
}
inline BOOL ShellExecuteEx(SHELLEXECUTEINFOA* a) { return ShellExecuteExA(a); }
