#pragma once
// The top-level window the controls' tests put their controls in, and a
// mouse drag across a control.
// clang-format off
#include "platform/winuser.h"
#include "platform/user_test.h"
// clang-format on

#include <vector>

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

// Presses the left button at the first of `points` (client coordinates of
// `h`), moves through the others and releases at the last, handling what is
// pending after each step.
inline void dragThrough(HWND h, const std::vector<POINT>& points) {
  auto screen = [h](POINT p) {
    ClientToScreen(h, &p);
    return p;
  };
  POINT p = screen(*points.begin());
  platform::test::MouseDown(p.x, p.y);
  platform::test::Pump();
  for (auto it = points.begin() + 1; it != points.end(); ++it) {
    p = screen(*it);
    platform::test::MouseMove(p.x, p.y);
    platform::test::Pump();
  }
  platform::test::MouseUp(p.x, p.y);
  platform::test::Pump();
}

}  // namespace ctltest
