#pragma once
// The top-level window the controls' tests put their controls in.
// clang-format off
#include "platform/winuser.h"
#include "platform/user_test.h"
// clang-format on

namespace ctltest {

// Registers window class `cls` with `proc` on first use and creates a visible
// popup of cx by cy at the screen origin, painted with system colour `brush`.
inline HWND makeParentWindow(const char* cls, WNDPROC proc, int cx, int cy, int brush = COLOR_BTNFACE,
                             const char* title = "p") {
  WNDCLASSEXA wc{sizeof(wc)};
  if (!GetClassInfoEx(nullptr, cls, &wc)) {
    wc = WNDCLASSEXA{sizeof(wc)};
    wc.lpfnWndProc = proc;
    wc.hbrBackground = GetSysColorBrush(brush);
    wc.lpszClassName = cls;
    RegisterClassEx(&wc);
  }
  return CreateWindowEx(0, cls, title, WS_POPUP | WS_VISIBLE, 0, 0, cx, cy, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace ctltest
