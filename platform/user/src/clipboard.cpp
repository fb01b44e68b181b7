// The clipboard of the process (headless: it is the layer's own store).
#include "internal.h"

#include <cstring>

namespace user {
namespace {
std::recursive_mutex g_cbMutex;
struct Clip {
  DWORD openTid = 0;
  HWND openWnd = nullptr;
  HWND owner = nullptr;
  std::map<UINT, HANDLE> data;
};
Clip& C() {
  static Clip* c = new Clip;
  return *c;
}
// Whether this thread has the clipboard open; sets ERROR_CLIPBOARD_NOT_OPEN
// when it has not.
bool openHere() {
  if (C().openTid == curTid()) return true;
  setError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}
}  // namespace
UINT registerAtom(LPCSTR name);
}  // namespace user

using namespace user;

BOOL OpenClipboard(HWND owner) {
  std::lock_guard<std::recursive_mutex> g(g_cbMutex);
  if (C().openTid && C().openTid != curTid()) {
    setError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  C().openTid = curTid();
  C().openWnd = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  std::lock_guard<std::recursive_mutex> g(g_cbMutex);
  if (!openHere()) return FALSE;
  C().openTid = 0;
  C().openWnd = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  std::lock_guard<std::recursive_mutex> g(g_cbMutex);
  if (!openHere()) return FALSE;
  for (auto& kv : C().data)
    if (kv.second) GlobalFree(kv.second);
  C().data.clear();
  C().owner = C().openWnd;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE mem) {
  std::lock_guard<std::recursive_mutex> g(g_cbMutex);
  if (!openHere()) return nullptr;
  auto& d = C().data;
  auto it = d.find(format);
  if (it != d.end() && it->second && it->second != mem) GlobalFree(it->second);
  d[format] = mem;  // the clipboard owns the memory from now on
  return mem;
}

HANDLE GetClipboardData(UINT format) {
  std::lock_guard<std::recursive_mutex> g(g_cbMutex);
  if (!openHere()) return nullptr;
  auto& d = C().data;
  auto it = d.find(format);
  if (it != d.end()) return it->second;
  if (format == CF_OEMTEXT) {
    it = d.find(CF_TEXT);
    if (it != d.end()) return it->second;
  }
  return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  std::lock_guard<std::recursive_mutex> g(g_cbMutex);
  auto& d = C().data;
  if (format == CF_OEMTEXT) return d.count(CF_TEXT) || d.count(CF_OEMTEXT);
  return d.count(format) != 0;
}

UINT RegisterClipboardFormat(LPCSTR name) { return registerAtom(name); }

HWND GetClipboardOwner() {
  std::lock_guard<std::recursive_mutex> g(g_cbMutex);
  return IsWindow(C().owner) ? C().owner : nullptr;
}

int CountClipboardFormats() {
  std::lock_guard<std::recursive_mutex> g(g_cbMutex);
  return (int)C().data.size();
}

UINT EnumClipboardFormats(UINT format) {
  std::lock_guard<std::recursive_mutex> g(g_cbMutex);
  auto& d = C().data;
  auto it = format ? d.upper_bound(format) : d.begin();
  return it == d.end() ? 0 : it->first;
}

BOOL SystemParametersInfo(UINT action, UINT, PVOID pv, UINT) {
  if (action == SPI_GETWORKAREA && pv) {
    *(RECT*)pv = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 30};
    return TRUE;
  }
  if (action == SPI_GETNONCLIENTMETRICS && pv) {
    NONCLIENTMETRICS* metrics = static_cast<NONCLIENTMETRICS*>(pv);
    if (metrics->cbSize != sizeof(NONCLIENTMETRICS)) return FALSE;
    LOGFONT font{};
    GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfCharSet = GB2312_CHARSET;
    font.lfWeight = FW_NORMAL;
    metrics->iBorderWidth = 1;
    metrics->iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    metrics->iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
    metrics->iCaptionWidth = metrics->iCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
    metrics->iSmCaptionWidth = metrics->iSmCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
    metrics->iMenuWidth = metrics->iMenuHeight = GetSystemMetrics(SM_CYMENU);
    metrics->lfCaptionFont = metrics->lfSmCaptionFont = metrics->lfMenuFont = font;
    metrics->lfStatusFont = metrics->lfMessageFont = font;
    return TRUE;
  }
  return FALSE;
}

DWORD GetGuiResources(HANDLE, DWORD) { return (DWORD)allWindows().size(); }
BOOL WinHelp(HWND, LPCSTR, UINT, ULONG_PTR) { return FALSE; }
