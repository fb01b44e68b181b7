// The scroll bar wrappers' forwarding and the gradient progress bar.
#include <gtest/gtest.h>

#include <vector>

#include "platform/wingdi_record.h"
#include "quotation/controls/dialogs/ScrollWrappers.h"
#include "support.h"

namespace {
// Tests two small controls. For the scroll bars, Receiver windows play both the parent, which gets
// the WM_VSCROLL a bar would send, and the notify window, to which the wrapper passes it on. For
// the progress bar, PaintBar draws into a bitmap, where pixels are compared at the left, middle
// and right, and the recording device context keeps the text calls.
class Receiver : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> got;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_VSCROLL) got.emplace_back(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(ScrollWrappers, ReflectedNotificationsGoToTheNotifyWindowWithTheObject) {
  Receiver parent, view;
  parent.CreateEx(0, "Static", "p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr);
  view.CreateEx(0, "Static", "v", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  CQelScrollBar plain;
  CQelSkinScrollBarEx skinned;
  plain.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 15, 100), &parent, 1);
  // This bar exists as a plain window first and is then subclassed, while the other is created
  // through its class. Both ways must forward alike.
  skinned.SubclassWindow(::CreateWindowEx(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 20, 0, 15, 100,
                                          parent.m_hWnd, HMENU(2), nullptr, nullptr));
  // Nothing is forwarded without a notify window, and the parent does not see it either.
  parent.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), LPARAM(plain.m_hWnd));
  EXPECT_TRUE(view.got.empty());
  EXPECT_TRUE(parent.got.size() <= 1u);
  plain.SetNotifyWindow(view.m_hWnd);
  skinned.SetNotifyWindow(view.m_hWnd);
  // The message is sent to the parent with the bar's window in lParam, as a real scroll bar does.
  // The parent hands it back to the bar's object, which then notifies the view.
  parent.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 7), LPARAM(plain.m_hWnd));
  parent.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0), LPARAM(skinned.m_hWnd));
  ASSERT_EQ(view.got.size(), 2u);
  // The wParam arrives unchanged, so the thumb position 7 survives next to the code.
  EXPECT_EQ(view.got[0].first, MAKEWPARAM(SB_THUMBTRACK, 7));
  EXPECT_EQ(view.got[0].second, reinterpret_cast<LPARAM>(&plain)) << "the object, not its window";
  EXPECT_EQ(view.got[1].second, reinterpret_cast<LPARAM>(&skinned));
  skinned.DestroyWindow();
  plain.DestroyWindow();
  view.DestroyWindow();
  parent.DestroyWindow();
}

TEST(ProgressCtrl, TheGradientCoversTheDonePartAndThePercentIsDrawn) {
  CQelProgressCtrl bar;
  // With 255 pixels the gradient changes by one step per pixel: at x = 127 red is 255 - 127 = 128
  // and blue is 127.
  const CRect client(0, 0, 255, 20);
  struct Case {
    float fraction;
    COLORREF left, middle, right;
    const char* text;
  } cases[] = {
      {0, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNFACE), nullptr},
      {0.5f, RGB(255, 0, 0), RGB(128, 0, 127), ::GetSysColor(COLOR_BTNFACE), "50%"},
      {1, RGB(255, 0, 0), RGB(128, 0, 127), RGB(1, 0, 254), "100%"},
  };
  for (const Case& c : cases) {
    bar.SetPos(c.fraction);
    // The recording context keeps the DrawText calls, so the percentage is compared as a string
    // and not as pixels.
    HDC dc = PlatformCreateRecordingDC(nullptr);
    HBITMAP bits = PlatformCreateBitmap32(255, 20, nullptr);
    HGDIOBJ old = ::SelectObject(dc, bits);
    bar.PaintBar(dc, client);
    EXPECT_EQ(::GetPixel(dc, 0, 2), c.left) << c.fraction;
    EXPECT_EQ(::GetPixel(dc, 127, 2), c.middle) << c.fraction;
    EXPECT_EQ(::GetPixel(dc, 254, 2), c.right) << c.fraction;
    auto texts = PlatformRecordsOf(PlatformTakeRecords(dc), "DrawText");
    if (c.text) {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0].text, c.text);
      EXPECT_EQ(texts[0].textColor, RGB(255, 255, 255));
    } else {
      // At zero no text is drawn at all, not even "0%".
      EXPECT_TRUE(texts.empty());
    }
    ::SelectObject(dc, old);
    ::DeleteObject(bits);
    ::DeleteDC(dc);
  }
  // Equal colours: the done part is left as it was.
  bar.SetColors(RGB(9, 9, 9), RGB(9, 9, 9));
  bar.SetPos(1);
  // The bar is full, yet the background set here must still show, since two equal colours give no
  // gradient to paint.
  Picture p(255, 20, RGB(1, 2, 3));
  bar.PaintBar(p.dc(), client);
  EXPECT_EQ(p.At(100, 5), RGB(1, 2, 3));
}
}  // namespace
