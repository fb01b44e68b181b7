// The floating button strip: button places, creation rules, the hot button
// and what a click sends the owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quotation/controls/bars/FloatToolBar.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "support.h"

namespace {
// Checks a strip of buttons on its own: where the buttons lie, which styles it accepts and how the
// mouse drives it. FloatbarOwner writes each command and registered message down as text, so one
// comparison covers content and order. FloatbarStrip creates the owner before the strip and
// destroys them the other way round. Buttons are added after the window exists, and FitToButtons
// then gives it its size. Mouse messages are sent directly, so their effects can be checked at
// once.
class FloatbarOwner : public CWnd {
 public:
  std::vector<std::string> told;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) told.push_back("command " + std::to_string(LOWORD(wParam)));
    if (message == RegisteredMessage(MessageId::FloatToolBar))
      told.push_back("float " + std::to_string(wParam) + " " + reinterpret_cast<const char*>(lParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

struct FloatbarStrip {
  FloatbarOwner owner;
  CFloatToolBar bar;
  explicit FloatbarStrip(DWORD extra = 0) {
    owner.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 500, 100, nullptr, nullptr);
    // This size serves buttons added with length 0.
    bar.SetButtonSize(100, 21);
    bar.Create(WS_CHILD | WS_VISIBLE | extra, CRect(0, 0, 0, 0), &owner, 1234);
    bar.SetTextFont(17, "Arial");
  }
  ~FloatbarStrip() {
    bar.DestroyWindow();
    owner.DestroyWindow();
  }
};

TEST(FloatStrip, ButtonsFollowEachOtherAndTheWindowFitsThem) {
  struct Case {
    DWORD direction;
    int length, gap, mode;
    // The gap comes before each button, the first included: 5 + 50 + 5 + 50 + 5 = 115 for the
    // third one's left edge, and 2 + 21 + 2 + 21 + 2 = 48 for its top in the vertical strip. Mode
    // 0 fits the window to the last button's end, mode 1 to three full widths, 300.
    CRect third;
    CSize fitted;
  } cases[] = {
      {0, 0, 0, 0, CRect(200, 0, 300, 21), CSize(300, 21)},
      {0, 50, 5, 0, CRect(115, 0, 165, 21), CSize(165, 21)},
      {0, 50, 5, 1, CRect(115, 0, 165, 21), CSize(300, 21)},  // by the count
      {1, 0, 2, 0, CRect(0, 48, 100, 69), CSize(100, 69)},    // vertical: the height is the length
  };
  for (const Case& c : cases) {
    FloatbarStrip s(c.direction);
    for (int i = 0; i < 3; i++) s.bar.AddButton(30001 + i, 0, RGB(255, 255, 255), "黄金", "au", c.length, c.gap);
    EXPECT_EQ(s.bar.Button(2).rect, c.third);
    s.bar.FitToButtons(c.mode);
    CRect r;
    s.bar.GetWindowRect(&r);
    EXPECT_EQ(r.Size(), c.fitted);
  }
}

TEST(FloatStrip, CreationNeedsExactlyOneOfChildAndPopupAndHappensOnce) {
  FloatbarOwner owner;
  owner.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr);
  CFloatToolBar both, neither, twice;
  EXPECT_FALSE(both.Create(WS_CHILD | WS_POPUP, CRect(0, 0, 10, 10), &owner, 1));
  EXPECT_FALSE(neither.Create(WS_VISIBLE, CRect(0, 0, 10, 10), &owner, 1));
  ASSERT_TRUE(twice.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 10, 10), &owner, 1));
  // A border asked for is taken out of the style, so the client area matches the window rectangle.
  EXPECT_FALSE(twice.GetStyle() & WS_BORDER);
  EXPECT_FALSE(twice.Create(WS_CHILD, CRect(0, 0, 10, 10), &owner, 1));
  twice.DestroyWindow();
  owner.DestroyWindow();
}

TEST(FloatStrip, TheHotButtonFollowsThePointerAndAClickTellsTheOwner) {
  FloatbarStrip s;
  s.bar.AddButton(30001, 0, RGB(255, 255, 255), "黄金", "au9999", 0, 0);
  s.bar.AddButton(30002, 0, RGB(255, 255, 255), "白银", "ag", 0, 0);
  s.bar.FitToButtons(0);
  s.bar.SetOwner(&s.owner);
  auto at = [](int x) { return MAKELPARAM(x, 10); };
  CPoint pointer(50, 10);
  s.bar.ClientToScreen(&pointer);
  ::SetCursorPos(pointer.x, pointer.y);  // the pointer rests on the strip
  s.bar.SendMessage(WM_MOUSEMOVE, 0, at(150));
  // The state packs two values: the button's index times 16 plus its state, so the second button
  // hot is 16 + StateHot.
  EXPECT_EQ(s.bar.HotState(), 1 * 16 + CFloatToolBar::StateHot);
  s.bar.SendMessage(WM_MOUSEMOVE, 0, at(50));
  EXPECT_EQ(s.bar.HotState(), 0 * 16 + CFloatToolBar::StateHot);
  // Paints now, because the pixels are read right after.
  s.bar.UpdateWindow();
  // A COLORREF has blue in its high byte, so this is red D2, green E0, blue ED.
  EXPECT_EQ(platform::test::WindowPixel(s.bar.m_hWnd, 3, 3), COLORREF(0xEDE0D2)) << "the hot fill";
  EXPECT_EQ(platform::test::WindowPixel(s.bar.m_hWnd, 103, 3), RGB(255, 255, 255)) << "the other keeps its own";
  s.bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(50));
  EXPECT_EQ(s.bar.HotState(), CFloatToolBar::StatePressed);
  s.bar.SendMessage(WM_LBUTTONUP, 0, at(50));
  // One click sends two messages in this order: the plain command with the button's id, then the
  // registered one with the id and the button's own string.
  EXPECT_EQ(s.owner.told, (std::vector<std::string>{"command 30001", "float 30001 au9999"}));
  s.bar.SendMessage(WM_LBUTTONUP, 0, at(250));  // outside every button
  EXPECT_EQ(s.owner.told.size(), 2u);
  s.bar.SendMessage(WM_MOUSELEAVE);
  // The remainder drops the index, leaving just the state to compare.
  EXPECT_EQ(s.bar.HotState() % 16, CFloatToolBar::StateNone);
  s.bar.SetOwner(nullptr);
  s.bar.SendMessage(WM_LBUTTONUP, 0, at(150));
  EXPECT_EQ(s.owner.told.size(), 2u) << "no owner, nothing sent";
}
}  // namespace
