/*
 * Gives the controls plain functions over the colour, font and notification singletons, plus a few
 * window, class and clipboard helpers. Nothing is kept here between calls; the schemes and group
 * lists live in those managers, so a window that joins a group has to leave it again with the same
 * handle.
 */
#include "client/controls/SchemeLink.h"

#include <cstring>

#include "client/controls/CustomBorder.h"
#include <afxwin.h>

#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/MsgNotifyMgr.h"

COLORREF SchemeColor(const char* key) { return CColorMgr::Instance().GetColor(key); }

HFONT SchemeFont(const char* key) {
  CFontObj* font = CFontMgr::Instance().GetFont(key);
  return font ? font->GetSafeHandle() : nullptr;
}

int SchemeFontHeight(HWND hwnd, const char* key) {
  HFONT font = SchemeFont(key);
  if (!font) return 0;
  HDC dc = ::GetDC(hwnd);
  HGDIOBJ old = ::SelectObject(dc, font);
  TEXTMETRICA metrics{};
  ::GetTextMetricsA(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(hwnd, dc);
  return metrics.tmHeight;
}

void JoinGroup(int group, HWND hwnd) { CMsgNotifyMgr::Instance().Register(group, hwnd); }

void LeaveGroup(int group, HWND hwnd) { CMsgNotifyMgr::Instance().Unregister(group, hwnd); }

void LoadEditBorderColors(CCustomBorder& border) {
  border.SetOuterColor(SchemeColor("clrbk"));
  border.SetFrameColor(SchemeColor("clrEditBorder"));
  border.SetFocusColor(SchemeColor("clrEditHigh"));
  border.SetDisableColor(SchemeColor("clrEditDisable"));
  ::InvalidateRect(border.GetBorderWindow(), nullptr, FALSE);
}

std::string GetWindowString(HWND hwnd) {
  const int length = ::GetWindowTextLength(hwnd);
  // One extra byte holds the terminator that GetWindowText writes; the resize below then trims to
  // the text actually copied.
  std::string text(size_t(length) + 1, '\0');
  ::GetWindowText(hwnd, &text[0], length + 1);
  text.resize(std::strlen(text.c_str()));
  return text;
}

BOOL RegisterControlClass(const char* className) {
  HINSTANCE instance = AfxGetInstanceHandle();
  WNDCLASSA existing{};
  // A class registered earlier counts as success, so each control's constructor may call this
  // again.
  if (::GetClassInfo(instance, className, &existing)) return TRUE;
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = className;
  return ::RegisterClass(&wc) != 0;
}

std::string ClipboardText(HWND owner) {
  std::string text;
  if (!::OpenClipboard(owner)) return text;
  // The handle belongs to the clipboard: the text is copied before closing and the handle is never
  // freed.
  HANDLE data = ::GetClipboardData(CF_TEXT);
  const char* bytes = data ? static_cast<const char*>(::GlobalLock(data)) : nullptr;
  if (bytes) text.assign(bytes);
  if (data) ::GlobalUnlock(data);
  ::CloseClipboard();
  return text;
}
