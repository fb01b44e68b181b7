// Layered windows without a display: a layered pop-up over a frame shows
// the frame through its key colour and blends its opacity, as the screen's
// pixels read through the windows; the function is found by name in
// "User32.DLL"; child and plain windows are refused; a pop-up child is an
// owned top-level window, not clipped to the window it was given.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/layered.h"
#include "platform/user_test.h"
#include "platform/winbase.h"
#include "platform/winuser.h"

using namespace platform::test;

namespace {
const COLORREF kFrame = RGB(220, 0, 0);
const COLORREF kKey = RGB(255, 255, 255);
const COLORREF kStripe = RGB(0, 0, 200);

const char* solidClass(const char* name, COLORREF colour) {
  WNDCLASSEXA wc{sizeof(wc)};
  if (!GetClassInfoEx(nullptr, name, &wc)) {
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = CreateSolidBrush(colour);
    wc.lpszClassName = name;
    RegisterClassEx(&wc);
  }
  return name;
}

class Layered : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = CreateWindowEx(0, solidClass("LayeredTestFrame", kFrame), "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150,
                           nullptr, nullptr, nullptr, nullptr);
    // Half of it lies beyond the frame's right edge.
    outline = CreateWindowEx(WS_EX_LAYERED, solidClass("LayeredTestOutline", kKey), "",
                             WS_POPUP | WS_CHILD | WS_VISIBLE, 250, 120, 100, 80, frame, nullptr, nullptr, nullptr);
    ASSERT_NE(outline, nullptr);
    UpdateWindow(frame);
    UpdateWindow(outline);
    // A stripe across the top of the outline.
    HDC dc = GetDC(outline);
    HBRUSH stripe = CreateSolidBrush(kStripe);
    RECT top{0, 0, 100, 6};
    FillRect(dc, &top, stripe);
    DeleteObject(stripe);
    ReleaseDC(outline, dc);
  }
  void TearDown() override {
    DestroyWindow(outline);
    DestroyWindow(frame);
    Pump();
  }
  HWND frame = nullptr, outline = nullptr;
};

TEST_F(Layered, APopUpChildIsAnOwnedTopLevelWindowNotClippedToItsOwner) {
  EXPECT_EQ(GetAncestor(outline, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(GetWindow(outline, GW_OWNER), frame);
  EXPECT_EQ(GetWindowLong(outline, GWL_STYLE) & WS_CHILD, 0);
  RECT r;
  GetWindowRect(outline, &r);
  EXPECT_EQ(r.left, 250) << "placed in screen coordinates";
  EXPECT_EQ(ScreenPixel(330, 160), kKey) << "shown beyond the frame's edge";
  EXPECT_EQ(ScreenPixel(260, 160), kKey) << "above the frame, not layered yet";
}

TEST_F(Layered, TheKeyColourShowsTheWindowBelowAndTheOpacityBlendsWithIt) {
  // Found by name, as programs that run on older systems look it up.
  HMODULE user = LoadLibrary("User32.DLL");
  ASSERT_NE(user, nullptr);
  using SetFn = BOOL (*)(HWND, COLORREF, BYTE, DWORD);
  auto set = reinterpret_cast<SetFn>(GetProcAddress(user, "SetLayeredWindowAttributes"));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(GetProcAddress(user, "NoSuchFunction"), nullptr);
  EXPECT_EQ(GetModuleHandle("user32"), user);
  EXPECT_TRUE(FreeLibrary(user));

  ASSERT_TRUE(set(outline, kKey, 255, LWA_COLORKEY));
  EXPECT_EQ(ScreenPixel(260, 160), kFrame) << "the frame through the key colour";
  EXPECT_EQ(ScreenPixel(330, 160), GetSysColor(COLOR_DESKTOP)) << "beyond it, the desktop";
  EXPECT_EQ(ScreenPixel(260, 122), kStripe) << "the stripe is shown";
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(outline, &key, &alpha, &flags));
  EXPECT_EQ(key, kKey);
  EXPECT_EQ(flags, DWORD(LWA_COLORKEY));

  // Half opaque as well: the stripe over the frame is half of each.
  ASSERT_TRUE(set(outline, kKey, 128, LWA_COLORKEY | LWA_ALPHA));
  const COLORREF mixed = ScreenPixel(260, 122);
  EXPECT_NEAR(GetRValue(mixed), 110, 2);
  EXPECT_NEAR(GetBValue(mixed), 100, 2);
  EXPECT_EQ(ScreenPixel(260, 160), kFrame) << "the key colour still shows the frame as it is";
  // Opaque and not keyed: the outline's own colour again.
  ASSERT_TRUE(set(outline, kKey, 255, 0));
  EXPECT_EQ(ScreenPixel(260, 160), kKey);
}

TEST_F(Layered, ChildAndPlainWindowsAreRefused) {
  HWND child = CreateWindowEx(WS_EX_LAYERED, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, frame, nullptr, nullptr,
                              nullptr);
  SetLastError(0);
  EXPECT_FALSE(SetLayeredWindowAttributes(child, kKey, 255, LWA_COLORKEY)) << "top-level windows only";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SetLayeredWindowAttributes(frame, kKey, 255, LWA_COLORKEY)) << "not WS_EX_LAYERED";
  EXPECT_FALSE(GetLayeredWindowAttributes(outline, nullptr, nullptr, nullptr)) << "nothing set yet";
  EXPECT_FALSE(SetLayeredWindowAttributes(nullptr, kKey, 255, LWA_COLORKEY));
  DestroyWindow(child);
}

}  // namespace
