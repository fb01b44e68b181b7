// System colours: the classic values controls paint with, the shared
// brushes, and SetSysColors telling the top-level windows.
#include <gtest/gtest.h>

#include <vector>

#include "platform/controls.h"
#include "platform/user_test.h"
#include "platform/winuser.h"

using namespace platform::test;

namespace {
// Collects the windows that were sent WM_SYSCOLORCHANGE, one entry per message. It is a global
// because colourProc is a plain callback with no access to the test's locals. The second test
// creates windows with that procedure, empties the list, changes a colour with SetSysColors and
// counts the entries per window, while the first test only reads the colour table and its brushes.
std::vector<HWND> g_told;
LRESULT CALLBACK colourProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_SYSCOLORCHANGE) g_told.push_back(h);
  return DefWindowProc(h, m, wp, lp);
}

TEST(SysColors, ClassicValuesAndBrushes) {
  const struct {
    int index;
    COLORREF value;
  } table[] = {
      {COLOR_SCROLLBAR, RGB(212, 208, 200)},
      {COLOR_BACKGROUND, RGB(58, 110, 165)},
      {COLOR_ACTIVECAPTION, RGB(10, 36, 106)},
      {COLOR_INACTIVECAPTION, RGB(128, 128, 128)},
      {COLOR_MENU, RGB(212, 208, 200)},
      {COLOR_WINDOW, RGB(255, 255, 255)},
      {COLOR_WINDOWFRAME, RGB(0, 0, 0)},
      {COLOR_MENUTEXT, RGB(0, 0, 0)},
      {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
      {COLOR_CAPTIONTEXT, RGB(255, 255, 255)},
      {COLOR_APPWORKSPACE, RGB(128, 128, 128)},
      {COLOR_HIGHLIGHT, RGB(10, 36, 106)},
      {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
      {COLOR_BTNFACE, RGB(212, 208, 200)},
      {COLOR_3DSHADOW, RGB(128, 128, 128)},
      {COLOR_GRAYTEXT, RGB(128, 128, 128)},
      {COLOR_BTNTEXT, RGB(0, 0, 0)},
      {COLOR_INACTIVECAPTIONTEXT, RGB(212, 208, 200)},
      {COLOR_3DHILIGHT, RGB(255, 255, 255)},
      {COLOR_3DDKSHADOW, RGB(64, 64, 64)},
      {COLOR_3DLIGHT, RGB(212, 208, 200)},
      {COLOR_INFOTEXT, RGB(0, 0, 0)},
      {COLOR_INFOBK, RGB(255, 255, 225)},
      {COLOR_HOTLIGHT, RGB(0, 0, 128)},
      {COLOR_GRADIENTACTIVECAPTION, RGB(166, 202, 240)},
      {COLOR_GRADIENTINACTIVECAPTION, RGB(192, 192, 192)},
      {COLOR_MENUHILIGHT, RGB(49, 106, 197)},
      {COLOR_MENUBAR, RGB(212, 208, 200)},
  };
  for (auto& t : table) {
    EXPECT_EQ(GetSysColor(t.index), t.value) << t.index;
    // System brushes are shared and owned by the system: a second request must return the same
    // handle, and the test does not delete it.
    HBRUSH b = GetSysColorBrush(t.index);
    ASSERT_NE(b, nullptr) << t.index;
    EXPECT_EQ(GetSysColorBrush(t.index), b);  // shared
    LOGBRUSH lb{};
    ASSERT_EQ(GetObject(b, sizeof lb, &lb), (int)sizeof lb);
    EXPECT_EQ(lb.lbColor, t.value) << t.index;
  }
  // indices outside the table have no colour and no brush
  for (int bad : {-1, 31, 100}) {
    // Zero is also plain black, a valid colour, so only the null brush tells a bad index from a
    // black entry.
    EXPECT_EQ(GetSysColor(bad), 0u);
    EXPECT_EQ(GetSysColorBrush(bad), nullptr);
  }
}

TEST(SysColors, SetSysColorsTellsTopLevelWindows) {
  WNDCLASSEXA wc{sizeof(wc)};
  wc.lpfnWndProc = colourProc;
  wc.lpszClassName = "ColourProbe";
  RegisterClassEx(&wc);
  HWND a =
      CreateWindowEx(0, "ColourProbe", "a", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  HWND b = CreateWindowEx(0, "ColourProbe", "b", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  // The child uses the recording procedure as well, so a message that reached children would show
  // up in the list.
  HWND child = CreateWindowEx(0, "ColourProbe", "c", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a, nullptr, nullptr, nullptr);
  HWND btn = CreateWindowEx(0, WC_BUTTON, "ok", WS_CHILD | WS_VISIBLE, 10, 10, 30, 20, a, nullptr, nullptr, nullptr);
  Pump();
  // Emptied after the pump, so that nothing from creating the windows is counted.
  g_told.clear();
  // Fetched before the change, to show that the existing brush takes the new colour and keeps its
  // handle.
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  COLORREF old = GetSysColor(COLOR_BTNFACE);
  INT which[] = {COLOR_BTNFACE, 99};  // an unknown index is passed over
  COLORREF values[] = {RGB(200, 220, 240), RGB(1, 1, 1)};
  EXPECT_TRUE(SetSysColors(2, which, values));
  Pump();
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(200, 220, 240));
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);  // the same brush, in the new colour
  LOGBRUSH lb{};
  GetObject(face, sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, RGB(200, 220, 240));
  int toldA = 0, toldB = 0, toldChild = 0;
  // Each comparison adds 0 or 1, so the three sums count how often each window was told.
  for (HWND h : g_told) toldA += h == a, toldB += h == b, toldChild += h == child;
  EXPECT_EQ(toldA, 1);
  EXPECT_EQ(toldB, 1);  // hidden windows hear of it too
  EXPECT_EQ(toldChild, 0);
  // the button repaints in the new face colour
  EXPECT_EQ(WindowPixel(btn, 4, 4), RGB(200, 220, 240));
  // Puts the old face colour back, since system colours outlast this test and the table test
  // expects the classic value.
  INT one[] = {COLOR_BTNFACE};
  SetSysColors(1, one, &old);
  // A missing index array is refused.
  EXPECT_FALSE(SetSysColors(1, nullptr, &old));
  DestroyWindow(a);
  DestroyWindow(b);
  Pump();
}
}  // namespace
