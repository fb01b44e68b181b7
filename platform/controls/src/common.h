#pragma once
#include "platform/controls.h"
#include "platform/user_draw.h"
#include "platform/winbase.h"
#include "platform/winstr.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace ctl {

// Per-control state lives behind the first pointer of the window's extra bytes.
template <class T>
T* state(HWND h) {
  return (T*)GetWindowLongPtr(h, 0);
}
template <class T>
void setState(HWND h, T* s) {
  SetWindowLongPtr(h, 0, (LONG_PTR)s);
}

// Registers a control class: global, double clicks, the control's state
// pointer in its extra bytes.
inline void registerControlClass(const char* name, WNDPROC proc, UINT extraStyle, LPCSTR cursor) {
  WNDCLASSEXA wc{sizeof(wc)};
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS | extraStyle;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursor(nullptr, cursor);
  wc.lpszClassName = name;
  RegisterClassEx(&wc);
}

// The state's life for controls that need nothing more at its ends: made at
// WM_NCCREATE, deleted at WM_NCDESTROY. True for those two messages, which
// then go on to DefWindowProc.
template <class T>
bool ownState(HWND h, UINT m) {
  if (m == WM_NCCREATE) {
    setState(h, new T);
    return true;
  }
  if (m == WM_NCDESTROY) {
    delete state<T>(h);
    setState<T>(h, nullptr);
    return true;
  }
  return false;
}

// The last step of every control's WM_NCDESTROY: the state is deleted and
// the window forgets it, then DefWindowProc.
template <class T>
LRESULT releaseState(HWND h, T* s, UINT m, WPARAM wp, LPARAM lp) {
  delete s;
  setState<T>(h, nullptr);
  return DefWindowProc(h, m, wp, lp);
}

// The paint cycle every control shares: WM_PAINT through BeginPaint, and
// WM_PRINTCLIENT straight into the given DC.
template <class Paint>
LRESULT paintMessage(HWND h, UINT m, WPARAM wp, Paint paint) {
  if (m == WM_PRINTCLIENT) {
    paint(h, (HDC)wp);
    return 0;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (dc) paint(h, dc);
  EndPaint(h, &ps);
  return 0;
}

// The SET messages that answer with the value they replace (colours mostly):
// stores `v`, has the control repainted, erasing when asked, and returns the
// old value.
template <class T, class V>
LRESULT replaceAndRepaint(HWND h, T& field, V v, BOOL erase) {
  T old = field;
  field = (T)v;
  InvalidateRect(h, nullptr, erase);
  return (LRESULT)old;
}

// Where a child window stands in its parent's client area: the top-left
// corner of its window rectangle there; the rectangle itself, on the screen,
// goes to `screen`.
inline POINT placeInParent(HWND h, HWND parent, RECT* screen) {
  GetWindowRect(h, screen);
  POINT topLeft{screen->left, screen->top};
  ScreenToClient(parent, &topLeft);
  return topLeft;
}

inline HWND parentOf(HWND h) { return GetParent(h); }
inline void notify(HWND h, WORD code) {
  HWND p = GetParent(h);
  if (p) SendMessage(p, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), (LPARAM)h);
}
inline LONG style(HWND h) { return GetWindowLong(h, GWL_STYLE); }

// WM_SETFONT of a control that reads its font only when it paints: the font
// is kept and the control repaints whole when lParam asks.
template <class T>
LRESULT keepFont(HWND h, T* s, WPARAM wp, LPARAM lp) {
  s->font = (HFONT)wp;
  if (lp) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

// Controls that follow the mouse while the left button is down (`tracking`):
// the button's release ends it, giving the capture back where the control
// still holds it; WM_CAPTURECHANGED ends it as it stands.
template <class T>
void endTracking(HWND h, T* s) {
  if (s->tracking) {
    s->tracking = false;
    if (GetCapture() == h) ReleaseCapture();
  }
}
template <class T>
LRESULT forgetTracking(T* s) {
  s->tracking = false;
  return 0;
}

// WM_ENABLE of a control that draws its enabled state: it repaints whole.
inline LRESULT onEnable(HWND h) {
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

// WM_ENABLE of a control that paints its whole face itself: it repaints
// without erasing first.
inline LRESULT onEnableRepaint(HWND h) {
  InvalidateRect(h, nullptr, FALSE);
  return 0;
}

// The brush the parent chooses (WM_CTLCOLOR*), with the system default.
inline HBRUSH ctlColor(HWND h, HDC dc, UINT msg) {
  HWND p = GetParent(h);
  HBRUSH br = p ? (HBRUSH)SendMessage(p, msg, (WPARAM)dc, (LPARAM)h) : nullptr;
  if (!br) br = (HBRUSH)DefWindowProc(h, msg, (WPARAM)dc, (LPARAM)h);
  return br;
}

// The metrics of `font` as the screen draws it.
inline TEXTMETRICA screenFontMetrics(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm;
}

inline std::string text(HWND h) {
  int n = (int)DefWindowProc(h, WM_GETTEXTLENGTH, 0, 0);
  std::string s(n + 1, 0);
  DefWindowProc(h, WM_GETTEXT, n + 1, (LPARAM)&s[0]);
  s.resize(strlen(s.c_str()));
  return s;
}

inline bool isLead(const std::string& s, size_t i) { return (unsigned char)s[i] >= 0x81 && i + 1 < s.size(); }
// Start of the character before byte position `pos`.
inline size_t prevChar(const std::string& s, size_t pos) {
  size_t i = 0, last = 0;
  while (i < pos) {
    last = i;
    i += isLead(s, i) ? 2 : 1;
  }
  return last;
}
inline size_t nextChar(const std::string& s, size_t pos) {
  if (pos >= s.size()) return s.size();
  return std::min(s.size(), pos + (isLead(s, pos) ? 2 : 1));
}
// Moves a byte position back to a character boundary.
inline size_t snap(const std::string& s, size_t pos) {
  if (pos >= s.size()) return s.size();
  size_t i = 0;
  while (i < pos) {
    size_t n = i + (isLead(s, i) ? 2 : 1);
    if (n > pos) return i;
    i = n;
  }
  return i;
}

void registerButton();
void registerStatic();
void registerEdit();
void registerListBox();
void registerComboBox();
void registerScrollBar();
void registerListView();
void registerHeader();
void registerTreeView();
void registerTab();
void registerProgress();
void registerHotKey();
void registerUpDown();
void registerTrackbar();
void registerDateTime();
void registerTooltips();
void registerToolbar();
void registerStatusBar();
void registerReBar();
void registerRichEdit();

// The list part of a combo box talks to its combo through these.
#define LBX_SETCOMBO (WM_USER + 0x7F00)    // wParam: the combo box
#define CBX_LISTNOTIFY (WM_USER + 0x7F01)  // wParam: LBN_* code
}  // namespace ctl
