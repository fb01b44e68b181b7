#pragma once
// Scripted answers to modal loops: the steps run one at a time, each when a
// modal loop of the thread (a dialog, a sheet, a menu) has nothing left to
// do, with that loop's window.
#include <functional>
#include <vector>

#include "platform/user_test.h"
#include "platform/winuser.h"

inline void Steps(std::vector<std::function<void(HWND)>> steps) {
  static std::vector<std::function<void(HWND)>> s;
  static size_t next;
  s = std::move(steps);
  next = 0;
  platform::test::SetModalHandler([](HWND h) {
    if (next < s.size()) {
      s[next++](h);
      // so that the loop is idle once more (a thread message when the step
      // closed the window, a menu's pop-up say)
      ::PostMessage(::IsWindow(h) ? h : nullptr, WM_NULL, 0, 0);
    }
  });
}
