#pragma once
// A parent window for the common controls' tests: it records the
// notifications (WM_NOTIFY), commands and scroll messages its children send,
// and lets a test answer any message. `Parent` is the window on its own (for
// tests that make one where they need it), `NotifyTest` a fixture around one.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "parent_window.h"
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

struct Parent {
  HWND hwnd = nullptr;
  std::vector<UINT> codes;  // WM_NOTIFY codes in arrival order
  std::vector<Msg> log;     // notifications, control commands, scrolls and context menus
  // Answers a message before the default handling; return true when handled.
  std::function<bool(UINT, WPARAM, LPARAM, LRESULT*)> answer;

  static Parent*& current() {
    static Parent* p = nullptr;
    return p;
  }
  static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    Parent* p = current();
    if (p && h == p->hwnd) {
      p->record(m, wp, lp);
      LRESULT r = 0;
      if (p->answer && p->answer(m, wp, lp, &r)) return r;
    }
    return DefWindowProc(h, m, wp, lp);
  }
  explicit Parent(int cx = 400, int cy = 300) {
    current() = this;
    hwnd = makeParentWindow("CtlNotifyParent", proc, cx, cy);
    platform::test::Pump();
  }
  ~Parent() {
    answer = nullptr;
    DestroyWindow(hwnd);
    platform::test::Pump();
    current() = nullptr;
  }
  Parent(const Parent&) = delete;
  Parent& operator=(const Parent&) = delete;

  HWND child(LPCSTR cls, DWORD style, int id, int x, int y, int cx, int cy, LPCSTR text = "") {
    HWND h = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, hwnd, (HMENU)(INT_PTR)id,
                            nullptr, nullptr);
    platform::test::Pump();
    codes.clear();
    log.clear();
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

 private:
  void record(UINT m, WPARAM wp, LPARAM lp) {
    switch (m) {
      case WM_NOTIFY:
        codes.push_back(((NMHDR*)lp)->code);
        log.push_back({m, ((NMHDR*)lp)->code, wp, lp});
        break;
      case WM_COMMAND:
        if (lp) log.push_back({m, HIWORD(wp), wp, lp});
        break;
      case WM_HSCROLL:
      case WM_VSCROLL:
        log.push_back({m, LOWORD(wp), wp, lp});
        break;
      case WM_CONTEXTMENU:
        log.push_back({m, 0, wp, lp});
        break;
    }
  }
};

class NotifyTest : public ::testing::Test {
 public:
  // Return true from the answer to handle the message with *result.
  static std::function<bool(UINT msg, WPARAM, LPARAM, LRESULT* result)>& answer() { return Parent::current()->answer; }
  static std::vector<Msg>& log() { return Parent::current()->log; }

 protected:
  std::unique_ptr<Parent> window;
  HWND parent = nullptr;
  void SetUp() override {
    window.reset(new Parent(420, 320));
    parent = window->hwnd;
    log().clear();
  }
  void TearDown() override {
    window.reset();
    parent = nullptr;
  }
  HWND make(const char* cls, DWORD style, int id, int x, int y, int cx, int cy, const char* text = "") {
    return window->child(cls, style, id, x, y, cx, cy, text);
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
