#pragma once
// The status bar "msctls_statusbar32": a strip of parts with texts, icons
// and owner-drawn contents, usually at the bottom of its parent.
#include "platform/commctrl/common.h"

#define STATUSCLASSNAMEA "msctls_statusbar32"
#define STATUSCLASSNAME STATUSCLASSNAMEA

#define SBARS_SIZEGRIP 0x0100
#define SBARS_TOOLTIPS 0x0800
#define SBT_TOOLTIPS 0x0800

// text types (the high byte of SB_SETTEXT's wParam, HIWORD of SB_GETTEXT)
#define SBT_OWNERDRAW 0x1000
#define SBT_NOBORDERS 0x0100
#define SBT_POPOUT 0x0200
#define SBT_RTLREADING 0x0400
#define SBT_NOTABPARSING 0x0800

#define SB_SIMPLEID 0x00ff

#define SB_SETTEXTA (WM_USER + 1)
#define SB_GETTEXTA (WM_USER + 2)
#define SB_GETTEXTLENGTHA (WM_USER + 3)
#define SB_SETPARTS (WM_USER + 4)
#define SB_GETPARTS (WM_USER + 6)
#define SB_GETBORDERS (WM_USER + 7)
#define SB_SETMINHEIGHT (WM_USER + 8)
#define SB_SIMPLE (WM_USER + 9)
#define SB_GETRECT (WM_USER + 10)
#define SB_ISSIMPLE (WM_USER + 14)
#define SB_SETICON (WM_USER + 15)
#define SB_SETTIPTEXTA (WM_USER + 16)
#define SB_GETTIPTEXTA (WM_USER + 18)
#define SB_GETICON (WM_USER + 20)
#define SB_SETBKCOLOR CCM_SETBKCOLOR
#define SB_SETTEXT SB_SETTEXTA
#define SB_GETTEXT SB_GETTEXTA
#define SB_GETTEXTLENGTH SB_GETTEXTLENGTHA
#define SB_SETTIPTEXT SB_SETTIPTEXTA
#define SB_GETTIPTEXT SB_GETTIPTEXTA

#define SBN_SIMPLEMODECHANGE (SBN_FIRST - 0)

// Creates a status bar child of `parent` with the text of its first part.
HWND CreateStatusWindowA(LONG style, LPCSTR text, HWND parent, UINT id);
inline HWND CreateStatusWindow(LONG style, LPCSTR text, HWND parent, UINT id) {
  return CreateStatusWindowA(style, text, parent, id);
}
// Draws a status text with the border of a part, as the status bar does.
void DrawStatusTextA(HDC dc, LPCRECT rc, LPCSTR text, UINT flags);
inline void DrawStatusText(HDC dc, LPCRECT rc, LPCSTR text, UINT flags) { DrawStatusTextA(dc, rc, text, flags); }
