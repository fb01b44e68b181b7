#pragma once
// What the control wrappers share: creating the control as a child window,
// and the owner-draw reflection that sends a WM_DRAWITEM the parent hands back
// to the control object's DrawItem.
#include "mfc/ui/wnd.h"

namespace ctlwrap {

inline BOOL createChild(CWnd* w, LPCSTR cls, DWORD exStyle, DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return w->CreateEx(exStyle, cls, nullptr, style | WS_CHILD, r, parent, id);
}

// True when `m` was the reflected WM_DRAWITEM, with *r set to TRUE.
template <class T>
bool reflectDrawItem(T* self, UINT m, LPARAM l, LRESULT* r) {
  if (m != WM_DRAWITEM) return false;
  self->DrawItem((LPDRAWITEMSTRUCT)l);
  if (r) *r = TRUE;
  return true;
}

}  // namespace ctlwrap
