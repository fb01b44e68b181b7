// The clipboard of the process: the layer's own store. With an X display
// its text is also the CLIPBOARD selection: closing the clipboard after
// emptying it offers the new CF_TEXT to other clients, and opening it (or
// asking for text) takes the text another client holds.
#include "internal.h"
#include "platform/present.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace user {
namespace {
// The helpers in the unnamed namespace don't lock; each public function that touches the store
// takes this mutex first and holds it until it returns.
std::recursive_mutex g_cbMutex;
struct Clip {
  // Zero means closed. The opening belongs to a thread, not a window, so openWnd may be null while
  // the clipboard is open.
  DWORD openTid = 0;
  HWND openWnd = nullptr;
  HWND owner = nullptr;
  bool emptied = false;  // by this opening: the text goes to X at the close
  // EnumClipboardFormats depends on the map's ascending key order.
  std::map<UINT, HANDLE> data;
};
Clip& C() {
  // Never deleted, so the store stays usable while other static objects are destroyed at exit.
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
void freeData() {
  for (auto& kv : C().data)
    if (kv.second) GlobalFree(kv.second);
  C().data.clear();
}
// Another X client's text replaces the store (the caller holds the lock).
void takeForeignText() {
  if (PresentIsHeadless()) return;
  std::string text(4096, '\0');
  int length = PresentReadClipboardText(&text[0], static_cast<int>(text.size()));
  // A length that fills the buffer leaves no room for the terminator, so read again with a larger
  // one: 5000 gives a buffer of 5001.
  if (length >= static_cast<int>(text.size())) {
    text.assign(static_cast<size_t>(length) + 1, '\0');
    length = PresentReadClipboardText(&text[0], static_cast<int>(text.size()));
  }
  if (length < 0) return;
  // The text can change between the two reads, so the second length may exceed the buffer and is
  // cut to its size.
  text.resize(std::min(static_cast<size_t>(length), text.size()));
  // Allocated before freeData, so a failure here leaves the old contents in place.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (!mem) return;
  char* to = static_cast<char*>(GlobalLock(mem));
  std::memcpy(to, text.data(), text.size());
  to[text.size()] = 0;
  GlobalUnlock(mem);
  // Every format goes, not just CF_TEXT, since the other data belonged to the replaced contents.
  freeData();
  C().data[CF_TEXT] = mem;
  C().owner = nullptr;
}
// The store's text for the X selection (the caller holds the lock).
void offerText() {
  if (PresentIsHeadless()) return;
  auto it = C().data.find(CF_TEXT);
  if (it == C().data.end() || !it->second) {
    PresentSetClipboardText(nullptr);
    return;
  }
  const char* text = static_cast<const char*>(GlobalLock(it->second));
  const size_t room = GlobalSize(it->second);
  // The block may lack a terminator, so the scan stops at its size and the temporary string
  // supplies the zero.
  PresentSetClipboardText(text ? std::string(text, strnlen(text, room)).c_str() : "");
  GlobalUnlock(it->second);
}
}  // namespace
UINT registerAtom(LPCSTR name);
}  // namespace user

using namespace user;

BOOL OpenClipboard(HWND owner) {
  std::lock_guard<std::recursive_mutex> g(g_cbMutex);
  // Only another thread is refused; the same thread may open again, and openings are not counted,
  // so one close ends them.
  if (C().openTid && C().openTid != curTid()) {
    setError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  C().openTid = curTid();
  C().openWnd = owner;
  C().emptied = false;
  takeForeignText();
  return TRUE;
}

BOOL CloseClipboard() {
  std::lock_guard<std::recursive_mutex> g(g_cbMutex);
  if (!openHere()) return FALSE;
  C().openTid = 0;
  C().openWnd = nullptr;
  // An opening that only read leaves the X selection alone.
  if (C().emptied) offerText();
  C().emptied = false;
  return TRUE;
}

BOOL EmptyClipboard() {
  std::lock_guard<std::recursive_mutex> g(g_cbMutex);
  if (!openHere()) return FALSE;
  freeData();
  C().owner = C().openWnd;
  C().emptied = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE mem) {
  std::lock_guard<std::recursive_mutex> g(g_cbMutex);
  if (!openHere()) return nullptr;
  auto& d = C().data;
  auto it = d.find(format);
  // Setting the handle already stored must not free it, or the map would keep a dead handle.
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
  // CF_OEMTEXT falls back to the CF_TEXT handle itself, with no conversion.
  if (format == CF_OEMTEXT) {
    it = d.find(CF_TEXT);
    if (it != d.end()) return it->second;
  }
  return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  std::lock_guard<std::recursive_mutex> g(g_cbMutex);
  // Skipped while the clipboard is open, because taking foreign text frees handles that
  // GetClipboardData may have handed out.
  if ((format == CF_TEXT || format == CF_OEMTEXT) && !C().openTid) takeForeignText();
  auto& d = C().data;
  if (format == CF_OEMTEXT) return d.count(CF_TEXT) || d.count(CF_OEMTEXT);
  return d.count(format) != 0;
}

UINT RegisterClipboardFormat(LPCSTR name) { return registerAtom(name); }

HWND GetClipboardOwner() {
  std::lock_guard<std::recursive_mutex> g(g_cbMutex);
  // The owner may have been destroyed since it emptied the clipboard.
  return IsWindow(C().owner) ? C().owner : nullptr;
}

int CountClipboardFormats() {
  std::lock_guard<std::recursive_mutex> g(g_cbMutex);
  return (int)C().data.size();
}

UINT EnumClipboardFormats(UINT format) {
  std::lock_guard<std::recursive_mutex> g(g_cbMutex);
  auto& d = C().data;
  // Works even if the given format is no longer stored. With formats 1 and 13, 0 gives 1, 1 gives
  // 13, and 13 gives 0, the end.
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
    // A caller with another structure size is refused before anything is written, as the fields
    // might not fit its buffer.
    if (metrics->cbSize != sizeof(NONCLIENTMETRICS)) return FALSE;
    LOGFONT font{};
    // One font, the default GUI font with its charset and weight replaced, serves all five font
    // fields.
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

// Both arguments are ignored; the result is the number of entries in allWindows().
DWORD GetGuiResources(HANDLE, DWORD) { return (DWORD)allWindows().size(); }
BOOL WinHelp(HWND, LPCSTR, UINT, ULONG_PTR) { return FALSE; }
