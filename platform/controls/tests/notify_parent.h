#pragma once
// A parent window for common-control tests: records the WM_NOTIFY codes its
// children send and lets a test answer any message.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/user_test.h"
#include "platform/winuser.h"

namespace ctltest {

struct Parent {
  HWND hwnd = nullptr;
  std::vector<UINT> codes;  // WM_NOTIFY codes in arrival order
  // Answers a message before the default handling; return true when handled.
  std::function<bool(UINT, WPARAM, LPARAM, LRESULT*)> answer;

  static Parent*& current() {
    static Parent* p = nullptr;
    return p;
  }
  static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    Parent* p = current();
    if (p && h == p->hwnd) {
      if (m == WM_NOTIFY) p->codes.push_back(((NMHDR*)lp)->code);
      LRESULT r = 0;
      if (p->answer && p->answer(m, wp, lp, &r)) return r;
    }
    return DefWindowProc(h, m, wp, lp);
  }
  Parent(int cx = 400, int cy = 300) {
    static bool reg = [] {
      WNDCLASSEXA wc{sizeof(wc)};
      wc.lpfnWndProc = proc;
      wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
      wc.lpszClassName = "CtlNotifyParent";
      return RegisterClassEx(&wc) != 0;
    }();
    (void)reg;
    current() = this;
    hwnd = CreateWindowEx(0, "CtlNotifyParent", "p", WS_POPUP | WS_VISIBLE, 0, 0, cx, cy, nullptr, nullptr, nullptr, nullptr);
    platform::test::Pump();
  }
  ~Parent() {
    answer = nullptr;
    DestroyWindow(hwnd);
    platform::test::Pump();
    current() = nullptr;
  }
  HWND child(LPCSTR cls, DWORD style, int id, int x, int y, int cx, int cy) {
    HWND h = CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, hwnd, (HMENU)(INT_PTR)id, nullptr, nullptr);
    platform::test::Pump();
    codes.clear();
    return h;
  }
  // The codes received, without the drawing notifications.
  std::vector<UINT> events() const {
    std::vector<UINT> v;
    for (UINT c : codes)
      if (c != NM_CUSTOMDRAW && c != (UINT)LVN_GETDISPINFOA && c != (UINT)LVN_ODCACHEHINT) v.push_back(c);
    return v;
  }
  int countOf(UINT code) const {
    int n = 0;
    for (UINT c : codes) n += c == code;
    return n;
  }
};

}  // namespace ctltest
