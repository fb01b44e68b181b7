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

}  // namespace ctl
