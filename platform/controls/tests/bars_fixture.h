/*
 * Records what a parent window hears from the bar controls under test and lets a test answer in
 * its place. parentProc offers each message to messageHandler first, then logs control commands
 * and notifications in two shared lists, and asks notifyHandler last. Lists and handlers are
 * function-local statics that outlive a single test, so BarsTest empties the lists once its parent
 * exists and drops the handlers on teardown. The free functions at the end build image strips and
 * button records to fill a toolbar with.
 */
#pragma once
// A parent window for the bar controls' tests: it records the commands and
// notifications it receives and lets a test answer notifications.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "commctrl.h"
#include "parent_window.h"
#include "platform/winbase.h"
#include "platform/winuser.h"

namespace bars {
using namespace platform::test;

struct Command {
  int id, code;
  HWND from;
};
struct Note {
  UINT code;
  UINT_PTR idFrom;
  HWND from;
  int item;  // iItem of toolbar notifications, dwItemSpec of mouse ones
};

inline std::vector<Command>& commands() {
  static std::vector<Command> v;
  return v;
}
inline std::vector<Note>& notes() {
  static std::vector<Note> v;
  return v;
}
// Answers WM_NOTIFY: return true with *result set to answer.
inline std::function<bool(NMHDR*, LRESULT*)>& notifyHandler() {
  static std::function<bool(NMHDR*, LRESULT*)> f;
  return f;
}
inline std::function<bool(UINT, WPARAM, LPARAM, LRESULT*)>& messageHandler() {
  static std::function<bool(UINT, WPARAM, LPARAM, LRESULT*)> f;
  return f;
}

inline LRESULT CALLBACK parentProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  // A message answered here returns before the logging below, so it never shows up in commands()
  // or notes().
  if (messageHandler() && messageHandler()(m, wp, lp, &r)) return r;
  // lp is the control's window; menu and accelerator commands carry zero there and are not logged.
  if (m == WM_COMMAND && lp) commands().push_back({LOWORD(wp), HIWORD(wp), (HWND)lp});
  if (m == WM_NOTIFY) {
    NMHDR* hdr = (NMHDR*)lp;
    int item = 0;
    UINT c = hdr->code;
    // NMHDR is only the head of a larger structure whose type depends on the code, so the cast
    // must match it. Codes not listed keep item 0.
    if (c == TBN_DROPDOWN || c == TBN_QUERYINSERT || c == TBN_QUERYDELETE || c == TBN_GETBUTTONINFO ||
        c == TBN_DELETINGBUTTON || c == TBN_BEGINDRAG || c == TBN_ENDDRAG)
      item = ((NMTOOLBAR*)lp)->iItem;
    else if (c == NM_CLICK || c == NM_RCLICK || c == NM_DBLCLK) item = (int)((NMMOUSE*)lp)->dwItemSpec;
    else if (c == TBN_HOTITEMCHANGE) item = ((NMTBHOTITEM*)lp)->idNew;
    // Logged before the handler runs, so a handler already finds its own notification last in
    // notes().
    notes().push_back({c, hdr->idFrom, hdr->hwndFrom, item});
    if (notifyHandler() && notifyHandler()(hdr, &r)) return r;
    return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

class BarsTest : public ::testing::Test {
 protected:
  HWND parent = nullptr;
  void SetUp() override {
    parent = ctltest::makeParentWindow("BarsParent", parentProc, 400, 300, COLOR_WINDOW, "bars");
    Pump();
    clear();
  }
  void TearDown() override {
    // The test body has returned by now, so a handler that captured its locals must be gone before
    // DestroyWindow sends further messages.
    notifyHandler() = nullptr;
    messageHandler() = nullptr;
    DestroyWindow(parent);
    Pump();
    SetModalHandler({});
  }
  void clear() {
    commands().clear();
    notes().clear();
  }
  std::vector<int> commandIds() const {
    std::vector<int> v;
    for (auto& c : commands()) v.push_back(c.id);
    return v;
  }
  std::vector<int> items(UINT code) const {
    std::vector<int> v;
    for (auto& n : notes())
      if (n.code == code) v.push_back(n.item);
    return v;
  }
  int count(UINT code) const {
    int n = 0;
    for (auto& x : notes()) n += x.code == code;
    return n;
  }
  // A click at client coordinates of `h`.
  void clickAt(HWND h, int x, int y) {
    Click(h, x, y);
    Pump();
  }
  RECT clientRectIn(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    // The RECT is mapped as two points, from the screen (null) to the parent's client area.
    MapWindowPoints(nullptr, GetParent(child), (LPPOINT)&r, 2);
    return r;
  }
};

// A bitmap of `n` images 16x15, image k filled with colour `colors[k]` on
// the grey toolbar background, with a 2-pixel grey border.
inline HBITMAP makeStrip(const std::vector<COLORREF>& colors, int w = 16, int h = 15) {
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = CreateBitmap(w * (int)colors.size(), h, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ o = SelectObject(dc, bmp);
  RECT all{0, 0, w * (int)colors.size(), h};
  HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
  FillRect(dc, &all, grey);
  DeleteObject(grey);
  for (size_t k = 0; k < colors.size(); ++k) {
    // FillRect leaves out the right and bottom edges: at 16x15, image 1 gets columns 18 to 29 and
    // rows 2 to 12.
    RECT r{(int)k * w + 2, 2, (int)(k + 1) * w - 2, h - 2};
    HBRUSH b = CreateSolidBrush(colors[k]);
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  // The bitmap must leave the DC before the caller, who owns it from here on, can select it into
  // another.
  SelectObject(dc, o);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return bmp;
}

inline TBBUTTON button(int image, int id, BYTE style = TBSTYLE_BUTTON, BYTE state = TBSTATE_ENABLED, INT_PTR str = -1) {
  TBBUTTON b{};
  b.iBitmap = image;
  b.idCommand = id;
  b.fsState = state;
  b.fsStyle = style;
  b.iString = str;
  return b;
}
// For a separator iBitmap holds the width in pixels, not an image index.
inline TBBUTTON separator(int width = 0) { return button(width, 0, TBSTYLE_SEP, 0); }

}  // namespace bars
