#pragma once
// A parent window for the common controls' tests: it records the
// notifications (WM_NOTIFY), commands and scroll messages its children send,
// and lets a test answer them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commctrl.h"
#include "platform/controls.h"
#include "platform/winbase.h"
#include "platform/winstr.h"
#include "platform/winuser.h"

namespace ctltest {

struct Msg {
  UINT msg;   // WM_NOTIFY, WM_COMMAND, WM_HSCROLL, WM_VSCROLL, WM_CONTEXTMENU
  UINT code;  // notification code, or the low word of wParam
  WPARAM wp;
  LPARAM lp;
};

class NotifyTest : public ::testing::Test {
 public:
  // Return true from the answer to handle the message with *result.
  static std::function<bool(UINT msg, WPARAM, LPARAM, LRESULT* result)>& answer() {
    static std::function<bool(UINT, WPARAM, LPARAM, LRESULT*)> a;
    return a;
  }
  static std::vector<Msg>& log() {
    static std::vector<Msg> v;
    return v;
  }

 protected:
  HWND parent = nullptr;
  static LRESULT CALLBACK parentProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
      case WM_NOTIFY:
        log().push_back({m, ((NMHDR*)lp)->code, wp, lp});
        break;
      case WM_COMMAND:
        if (lp) log().push_back({m, HIWORD(wp), wp, lp});
        break;
      case WM_HSCROLL:
      case WM_VSCROLL:
        log().push_back({m, LOWORD(wp), wp, lp});
        break;
      case WM_CONTEXTMENU:
        log().push_back({m, 0, wp, lp});
        break;
    }
    if (answer()) {
      LRESULT r = 0;
      if (answer()(m, wp, lp, &r)) return r;
    }
    return DefWindowProc(h, m, wp, lp);
  }
  void SetUp() override {
    static bool reg = [] {
      WNDCLASSEXA wc{sizeof(wc)};
      wc.lpfnWndProc = parentProc;
      wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
      wc.lpszClassName = "CmnCtlParent";
      return RegisterClassEx(&wc) != 0;
    }();
    (void)reg;
    parent = CreateWindowEx(0, "CmnCtlParent", "p", WS_POPUP | WS_VISIBLE, 0, 0, 420, 320, nullptr, nullptr, nullptr, nullptr);
    platform::test::Pump();
    log().clear();
  }
  void TearDown() override {
    answer() = nullptr;
    DestroyWindow(parent);
    platform::test::Pump();
    log().clear();
  }
  HWND make(const char* cls, DWORD style, int id, int x, int y, int cx, int cy, const char* text = "") {
    HWND h = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent, (HMENU)(INT_PTR)id,
                            nullptr, nullptr);
    platform::test::Pump();
    log().clear();
    return h;
  }
  // The notification codes (WM_NOTIFY) received, in order; custom draw and
  // focus changes only when asked for.
  static std::vector<UINT> notes(bool all = false) {
    std::vector<UINT> v;
    for (auto& m : log()) {
      bool noise = m.code == (UINT)NM_CUSTOMDRAW || m.code == (UINT)NM_SETFOCUS || m.code == (UINT)NM_KILLFOCUS;
      if (m.msg == WM_NOTIFY && (all || !noise)) v.push_back(m.code);
    }
    return v;
  }
};

}  // namespace ctltest
