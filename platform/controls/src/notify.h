#pragma once
// What the common controls of this folder share beyond common.h: sending
// WM_NOTIFY to the parent and copying texts into callers' buffers.
#include "common.h"
#include "commctrl.h"

namespace ctl {

// Fills the header and sends the notification to `to`; 0 when there is no
// window to tell (controls with a notify window other than their parent).
inline LRESULT sendNotifyTo(HWND to, HWND from, UINT_PTR id, UINT code, NMHDR* nm) {
  nm->hwndFrom = from;
  nm->idFrom = id;
  nm->code = code;
  return to ? SendMessage(to, WM_NOTIFY, id, (LPARAM)nm) : 0;
}
// Fills the header and sends the notification to the parent.
inline LRESULT sendNotify(HWND h, UINT code, NMHDR* nm) {
  return sendNotifyTo(GetParent(h), h, (UINT_PTR)GetDlgCtrlID(h), code, nm);
}
inline LRESULT sendPlainNotify(HWND h, UINT code) {
  NMHDR nm{};
  return sendNotify(h, code, &nm);
}

// Copies into a buffer of `cch` bytes without splitting a double-byte character.
inline void copyText(const std::string& s, char* out, int cch) {
  if (!out || cch <= 0) return;
  size_t n = 0;
  while (n < s.size()) {
    size_t step = isLead(s, n) ? 2 : 1;
    if (n + step > (size_t)cch - 1) break;
    n += step;
  }
  memcpy(out, s.data(), n);
  out[n] = 0;
}

// The answer to the incremental-search query of a list or tree: the typed
// string into the caller's buffer, which the caller makes large enough, and
// its length.
inline LRESULT answerSearchString(const std::string& search, LPARAM lp) {
  if (lp) strcpy((char*)lp, search.c_str());
  return (LRESULT)search.size();
}

}  // namespace ctl
