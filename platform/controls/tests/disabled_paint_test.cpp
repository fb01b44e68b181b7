// How the standard controls paint when disabled or read-only: a disabled or
// read-only edit (and a disabled combo's field) on the button face, the text
// of what is disabled grey, a read-only edit's text in its own colour; a
// disabled list keeps the window colour with grey text. What the parent
// chooses for WM_CTLCOLORSTATIC still holds for the background.
#include <gtest/gtest.h>

#include <string>

#include "parent_window.h"
#include "platform/controls.h"
#include "platform/winbase.h"
#include "platform/winuser.h"

using namespace platform::test;

namespace {

// set by a case: the parent answers WM_CTLCOLORSTATIC with this brush and
// text colour (none: the default answer)
HBRUSH g_staticBrush = nullptr;
COLORREF g_staticText = 0;

LRESULT CALLBACK paintParentProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CTLCOLORSTATIC && g_staticBrush) {
    SetTextColor((HDC)wp, g_staticText);
    SetBkMode((HDC)wp, TRANSPARENT);
    return (LRESULT)g_staticBrush;
  }
  return DefWindowProc(h, m, wp, lp);
}

int distance(COLORREF a, COLORREF b) {
  return abs(GetRValue(a) - GetRValue(b)) + abs(GetGValue(a) - GetGValue(b)) + abs(GetBValue(a) - GetBValue(b));
}

// The colour the text inside `r` of the control's client area is written
// in: of its pixels the one farthest from the background `back` (the
// glyphs' edges are smoothed towards the background).
COLORREF textColour(HWND h, const RECT& r, COLORREF back) {
  COLORREF best = back;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF p = WindowPixel(h, x, y);
      if (distance(p, back) > distance(best, back)) best = p;
    }
  return best;
}

class DisabledPaintTest : public ::testing::Test {
 protected:
  HWND parent = nullptr;
  void SetUp() override {
    // a white parent, so that a control painted on the button face shows
    parent = ctltest::makeParentWindow("DisabledPaintParent", paintParentProc, 300, 200, COLOR_WINDOW);
    Pump();
  }
  void TearDown() override {
    DestroyWindow(parent);
    Pump();
    g_staticBrush = nullptr;
  }
};

TEST_F(DisabledPaintTest, ControlsPaintTheirStateAsTheSystemDoes) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE), window = GetSysColor(COLOR_WINDOW),
                 grey = GetSysColor(COLOR_GRAYTEXT), black = GetSysColor(COLOR_WINDOWTEXT);
  ASSERT_NE(face, window);
  static HBRUSH teal = CreateSolidBrush(RGB(0, 128, 128));
  enum How { Enabled, DisabledAtCreation, DisabledLater, ReadOnly, ReadOnlyLater };
  struct Case {
    const char* name;
    const char* cls;
    DWORD style;
    How how;
    bool parentColours;  // the parent answers WM_CTLCOLORSTATIC
    COLORREF back;       // right of the text
    COLORREF text;       // the colour the text is written in
  } cases[] = {
      {"edit", WC_EDIT, ES_AUTOHSCROLL, Enabled, false, window, black},
      {"disabled edit", WC_EDIT, ES_AUTOHSCROLL, DisabledAtCreation, false, face, grey},
      {"edit disabled later", WC_EDIT, ES_AUTOHSCROLL, DisabledLater, false, face, grey},
      {"multi-line edit disabled later", WC_EDIT, ES_MULTILINE, DisabledLater, false, face, grey},
      {"read-only edit", WC_EDIT, ES_AUTOHSCROLL | ES_READONLY, ReadOnly, false, face, black},
      {"edit made read-only later", WC_EDIT, ES_AUTOHSCROLL, ReadOnlyLater, false, face, black},
      {"disabled edit, parent's colours", WC_EDIT, ES_AUTOHSCROLL, DisabledLater, true, RGB(0, 128, 128), grey},
      {"read-only edit, parent's colours", WC_EDIT, ES_AUTOHSCROLL | ES_READONLY, ReadOnly, true, RGB(0, 128, 128),
       RGB(255, 255, 0)},
      {"disabled drop-down list", WC_COMBOBOX, CBS_DROPDOWNLIST, DisabledLater, false, face, grey},
      {"drop-down list", WC_COMBOBOX, CBS_DROPDOWNLIST, Enabled, false, window, black},
      {"disabled drop-down list, parent's colours", WC_COMBOBOX, CBS_DROPDOWNLIST, DisabledLater, true,
       RGB(0, 128, 128), grey},
      {"disabled drop-down combo", WC_COMBOBOX, CBS_DROPDOWN, DisabledLater, false, face, grey},
      {"disabled drop-down combo, parent's colours", WC_COMBOBOX, CBS_DROPDOWN, DisabledLater, true, RGB(0, 128, 128),
       grey},
      {"disabled list", WC_LISTBOX, 0, DisabledLater, false, window, grey},
      {"disabled static", WC_STATIC, SS_LEFT, DisabledLater, false, face, grey},
  };
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_staticBrush = c.parentColours ? teal : nullptr;
    g_staticText = RGB(255, 255, 0);
    const bool combo = std::string(c.cls) == WC_COMBOBOX, list = std::string(c.cls) == WC_LISTBOX;
    const DWORD disabled = c.how == DisabledAtCreation ? WS_DISABLED : 0;
    HWND h = CreateWindowEx(0, c.cls, combo || list ? "" : "WWW 黄金", WS_CHILD | WS_VISIBLE | disabled | c.style, 10,
                            10, 150,
                            combo  ? 120
                            : list ? 60
                                   : 24,
                            parent, (HMENU)(INT_PTR)id++, nullptr, nullptr);
    ASSERT_TRUE(h);
    if (combo) {
      SendMessage(h, CB_ADDSTRING, 0, (LPARAM) "WWW 黄金");
      SendMessage(h, CB_SETCURSEL, 0, 0);
    } else if (list) {
      SendMessage(h, LB_ADDSTRING, 0, (LPARAM) "WWW 黄金");
    }
    Pump();  // painted as it is first
    if (c.how == DisabledLater) EnableWindow(h, FALSE);
    if (c.how == ReadOnlyLater) SendMessage(h, EM_SETREADONLY, TRUE, 0);
    Pump();
    RECT rc;
    GetClientRect(h, &rc);
    // the field of a combo, left of its button; a list's first item
    if (combo) rc.right -= GetSystemMetrics(SM_CXVSCROLL) + 2;
    if (list) rc.bottom = rc.top + 16;
    InflateRect(&rc, -3, -3);
    EXPECT_EQ(WindowPixel(h, rc.right - 1, (rc.top + rc.bottom) / 2), c.back);
    EXPECT_LT(distance(textColour(h, rc, c.back), c.text), 60);
    DestroyWindow(h);
  }
}

}  // namespace
