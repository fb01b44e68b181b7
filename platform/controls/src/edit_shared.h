#pragma once
// What the plain edit control and the rich edit control share: moving text
// through the clipboard and the control-key shortcuts that reach them as
// WM_CHAR.
#include "common.h"
#include "commctrl.h"

namespace ctl {

// EM_SHOWBALLOONTIP and EM_HIDEBALLOONTIP of an edit; WM_NCDESTROY destroys
// the balloon (editballoon.cpp).
LRESULT editBalloon(HWND edit, UINT msg, const EDITBALLOONTIP* tip);

// A movable global block holding `s` and its terminating zero; null when the
// allocation fails.
inline HGLOBAL globalText(const std::string& s) {
  HGLOBAL g = GlobalAlloc(0x0002 /* GMEM_MOVEABLE */, s.size() + 1);
  if (!g) return nullptr;
  char* p = (char*)GlobalLock(g);
  memcpy(p, s.c_str(), s.size() + 1);
  GlobalUnlock(g);
  return g;
}

// The text of clipboard format `fmt`, the clipboard being open; it ends at the
// first zero or at the end of the block.
inline std::string clipText(UINT fmt) {
  HANDLE g = GetClipboardData(fmt);
  std::string s;
  if (g) {
    const char* p = (const char*)GlobalLock(g);
    if (p) s.assign(p, strnlen(p, GlobalSize(g)));
    GlobalUnlock(g);
  }
  return s;
}

// Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z arrive as the control codes 3, 22, 24
// and 26 and become WM_COPY, WM_PASTE, WM_CUT and EM_UNDO; Ctrl+Y (25) becomes
// `redo` where the control has one. Returns false for any other character.
inline bool editShortcutChar(HWND h, unsigned char c, UINT redo = 0) {
  UINT msg = 0;
  switch (c) {
    case 3:
      msg = WM_COPY;
      break;
    case 22:
      msg = WM_PASTE;
      break;
    case 24:
      msg = WM_CUT;
      break;
    case 25:
      msg = redo;
      break;
    case 26:
      msg = EM_UNDO;
      break;
  }
  if (!msg) return false;
  SendMessage(h, msg, 0, 0);
  return true;
}

// Ctrl+Insert copies and Shift+Insert pastes.
inline void editInsertKey(HWND h, bool ctrl, bool shift) {
  if (ctrl) SendMessage(h, WM_COPY, 0, 0);
  else if (shift) SendMessage(h, WM_PASTE, 0, 0);
}

// WM_KILLFOCUS of both edit controls: the caret goes, the typing run ends
// (the next key opens a new undo step), the control repaints and the
// parent hears EN_KILLFOCUS.
template <class EditControl>
LRESULT onKillFocus(HWND h, EditControl* e) {
  e->focus = false;
  e->typing = false;
  HideCaret(h);
  DestroyCaret();
  InvalidateRect(h, nullptr, TRUE);
  notify(h, EN_KILLFOCUS);
  return 0;
}

// Whether the edit control has several lines.
inline bool multi(HWND h) { return (style(h) & ES_MULTILINE) != 0; }

// WM_GETDLGCODE: characters, arrows and EM_SETSEL on focus always; a
// multi-line control with ES_WANTRETURN takes Return from the dialog too.
inline LRESULT onGetDlgCode(HWND h, LONG st, LPARAM lp) {
  LRESULT r = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  LPMSG msg = (LPMSG)lp;
  if (multi(h) && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && (st & ES_WANTRETURN))
    r |= DLGC_WANTALLKEYS;
  return r;
}

// The EM_GETSEL answer for the selection from `start` to `end`: both ends
// through the two pointers the caller gives, and both in the result, each
// cut to 16 bits.
inline LRESULT answerSelection(DWORD start, DWORD end, WPARAM wp, LPARAM lp) {
  if (wp) *(DWORD*)wp = start;
  if (lp) *(DWORD*)lp = end;
  return MAKELONG(std::min<DWORD>(start, 0xFFFF), std::min<DWORD>(end, 0xFFFF));
}

// EM_SETMODIFY: the flag EM_GETMODIFY answers.
template <class EditControl>
LRESULT onSetModify(EditControl* e, WPARAM wp) {
  e->modified = wp != 0;
  return 0;
}

// EM_SETREADONLY: the control keeps the state in its style and repaints.
inline LRESULT onSetReadOnly(HWND h, LONG st, WPARAM wp) {
  SetWindowLong(h, GWL_STYLE, wp ? (st | ES_READONLY) : (st & ~ES_READONLY));
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

// WM_MOUSEWHEEL: a multi-line control scrolls three lines a notch; a single
// line leaves the wheel to DefWindowProc.
inline LRESULT onMouseWheel(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (multi(h)) {
    SendMessage(h, EM_LINESCROLL, 0, GET_WHEEL_DELTA_WPARAM(wp) > 0 ? -3 : 3);
    return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

// The margins EM_SETMARGINS sets, each where its flag asks; EC_USEFONTINFO
// stands for 2 pixels. The caller repaints.
template <class EditControl>
void setMargins(EditControl* e, WPARAM wp, LPARAM lp) {
  if (wp & EC_LEFTMARGIN) e->marginL = LOWORD(lp) == EC_USEFONTINFO ? 2 : LOWORD(lp);
  if (wp & EC_RIGHTMARGIN) e->marginR = HIWORD(lp) == EC_USEFONTINFO ? 2 : HIWORD(lp);
}

// The formatting rectangle EM_SETRECT and EM_SETRECTNP set; a null rectangle
// goes back to the client area. The caller repaints.
template <class EditControl>
void setFormatRect(EditControl* e, LPARAM lp) {
  if (lp) {
    e->fmt = *(RECT*)lp;
    e->fmtSet = true;
  } else {
    e->fmtSet = false;
  }
}

}  // namespace ctl
