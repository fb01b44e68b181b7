/*
 * Registers a small window class whose procedure logs messages, so a test can send to real windows
 * and then check what arrived. The log, paint counts and repaint list are static, shared by every
 * instance, so a test calls Clear before the part it measures. A mutex guards the log and the
 * counts, and Log returns a copy.
 */
#pragma once
// Small real windows of the window layer that record the messages they get.
#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "platform/winuser.h"
#include "platform/user_test.h"

struct Received {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

class RecordingWindows {
 public:
  // Messages at or above this number are recorded; a recorded message in
  // `repaintOn` makes the window invalidate itself, and its paints count.
  static constexpr UINT kFirst = WM_USER;

  RecordingWindows() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &Proc;
    wc.lpszClassName = "CfRecordingWnd";
    // A later instance registers the same name again; that call fails harmlessly and the first
    // registration stays in use.
    RegisterClass(&wc);
  }
  HWND Create() {
    return CreateWindowEx(0, "CfRecordingWnd", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                          nullptr);
  }

  static std::vector<Received> Log() {
    std::lock_guard<std::mutex> g(Lock());
    return Store();
  }
  static void Clear() {
    std::lock_guard<std::mutex> g(Lock());
    Store().clear();
    Paints().clear();
  }
  static int PaintCount(HWND h) {
    std::lock_guard<std::mutex> g(Lock());
    return Paints()[h];
  }
  // Handed out by reference without the lock, and Clear does not empty it, so entries carry over
  // into later tests.
  static std::vector<UINT>& RepaintOn() {
    static std::vector<UINT> v;
    return v;
  }

 private:
  static std::mutex& Lock() {
    static std::mutex m;
    return m;
  }
  static std::vector<Received>& Store() {
    static std::vector<Received> v;
    return v;
  }
  static std::map<HWND, int>& Paints() {
    static std::map<HWND, int> m;
    return m;
  }
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) {
      PAINTSTRUCT ps;
      // The BeginPaint and EndPaint pair validates the window; without it WM_PAINT would keep
      // coming.
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      std::lock_guard<std::mutex> g(Lock());
      ++Paints()[h];
      return 0;
    }
    if (m >= kFirst && m < 0xC000 + 0x4000) {
      {
        // The inner scope releases the lock before InvalidateRect runs.
        std::lock_guard<std::mutex> g(Lock());
        Store().push_back({h, m, w, l});
      }
      for (UINT r : RepaintOn())
        if (r == m) InvalidateRect(h, nullptr, TRUE);
      // A fixed answer, distinct from TRUE and FALSE, shows a sender's result came from here.
      return 7;
    }
    return DefWindowProc(h, m, w, l);
  }
};
