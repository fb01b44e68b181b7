// Buttons: looks from item states, state-bitmap frames, the gradient face of
// the dialog button in the scheme colours, keyboard clicks, and scheme and
// font changes reaching live buttons.
#include <gtest/gtest.h>

#include "client/controls/Buttons.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "support.h"

namespace {
// Puts buttons on a parent window, drives them with item states, keys, mouse input and
// notifications, and reads back their colours, pixels and the commands the parent collected. Tests
// of scheme colours set up the scheme before they create the button, then change a value and
// notify the group, so that both the first reading and the later update are checked. The
// gradient's ends use one colour channel each, which lets a pixel be judged channel by channel.
constexpr COLORREF kTop = RGB(0, 0, 200);
constexpr COLORREF kBottom = RGB(0, 200, 0);
constexpr COLORREF kFrame = RGB(200, 0, 0);
constexpr COLORREF kFocusFrame = RGB(200, 200, 0);

// Counts the clicks recorded since the list was last cleared, so successive expectations in a test
// add up; other notifications of the same button are left out.
int ClicksOf(const ParentWindow& parent, int id) {
  return int(std::count(parent.commands.begin(), parent.commands.end(), std::make_pair(id, int(BN_CLICKED))));
}
}  // namespace

TEST(CustomButton, LooksFromItemStatesAndTableIndexes) {
  ParentWindow parent;
  CCustomButtonBase button;
  ASSERT_TRUE(button.Create("确定", WS_CHILD | WS_VISIBLE, CRect(10, 10, 90, 36), &parent, 41));
  // The low four bits hold the button type. Create was given none, so the class itself has to turn
  // the button into an owner-drawn one.
  EXPECT_EQ(button.GetStyle() & 0x0F, UINT(BS_OWNERDRAW));
  struct Case {
    UINT itemState;
    UINT look;
    // Place in a four-entry table: 0 normal, 1 hover, 2 pressed, 3 disabled. The focus flag is
    // added to the look but does not move the index.
    int index;
  } cases[] = {
      {0, kLookNormal, 0},
      {ODS_SELECTED, kLookPressed, 2},
      {ODS_DEFAULT, kLookPressed, 2},  // a default button is drawn pressed
      {ODS_FOCUS, kLookNormal | kLookFocus, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(button.LookOf(c.itemState), c.look) << c.itemState;
    EXPECT_EQ(LookTableIndex(c.look), c.index) << c.itemState;
  }
  EXPECT_EQ(LookTableIndex(kLookHover), 1);
  button.EnableWindow(FALSE);
  // Disabled wins over the selected state, which would otherwise give the pressed look.
  EXPECT_EQ(button.LookOf(ODS_SELECTED), kLookDisabled);
  EXPECT_EQ(LookTableIndex(kLookDisabled), 3);
  // The pressed colours on the face of a default button.
  button.EnableWindow(TRUE);
  // The default state gives the pressed look, index 2, so the third of these colours is expected
  // on the face.
  button.SetFillColors(RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4));
  // Lets pending paints through first, so that none of them covers the face drawn by hand below.
  platform::test::Pump();
  HDC dc = ::GetDC(button.m_hWnd);
  DRAWITEMSTRUCT item{ODT_BUTTON, 41, 0, ODA_DRAWENTIRE, ODS_DEFAULT, button.m_hWnd, dc, {0, 0, 80, 26}, 0};
  button.DrawItem(&item);
  ::ReleaseDC(button.m_hWnd, dc);
  EXPECT_EQ(platform::test::WindowPixel(button.m_hWnd, 40, 3), RGB(3, 3, 3));
  button.DestroyWindow();
}

TEST(CustomButton, StateImageFramesAndSchemeBackground) {
  SchemeColors scheme({{"clrbk", RGB(5, 6, 7)}});
  ParentWindow parent;
  CSkinButton button;
  ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 34, 34), &parent, 42));
  EXPECT_EQ(button.GetBackColor(), RGB(5, 6, 7));
  EXPECT_EQ(button.SetStateImage(nullptr, 4), nullptr);
  // 96 pixels across make four frames of 24, or three of 32 when the same bitmap is set again with
  // a count of 3.
  HBITMAP bitmap = PlatformCreateBitmap32(96, 24, nullptr);
  button.SetStateImage(bitmap, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(button.GetStateFrame(i).left, i * 24);
    EXPECT_EQ(button.GetStateFrame(i).right, (i + 1) * 24);
  }
  // The call returns the bitmap set before, here the same handle. Frame 2 now runs from 64 to 96.
  EXPECT_EQ(button.SetStateImage(bitmap, 3), bitmap);
  EXPECT_EQ(button.GetStateFrame(2).right, 96);
  EXPECT_TRUE(::IsRectEmpty(&button.GetStateFrame(3)));  // the disabled look shows the background only
  scheme.Set("clrbk", RGB(8, 9, 10));
  CMsgNotifyMgr::Instance().Notify(kGroupColorScheme, kMsgColorSchemeChanged, 0, 0);
  EXPECT_EQ(button.GetBackColor(), RGB(8, 9, 10));
  // The window goes before the bitmap it draws from, which the test deletes itself.
  button.DestroyWindow();
  ::DeleteObject(bitmap);
}

TEST(MyButton, GradientFaceFrameAndSchemeChanges) {
  SchemeColors scheme({{"BtnStartBk", kTop},
                       {"BtnStopBk", kBottom},
                       {"BtnBorder", kFrame},
                       {"BtnSelBorder", kFocusFrame},
                       {"BtnText", RGB(255, 255, 255)}});
  ParentWindow parent;
  CMyButton button;
  // The button is 100 by 40, so rows 1 and 38 are the first and last ones inside a one-pixel
  // frame.
  ASSERT_TRUE(button.Create("确定", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 110, 50), &parent, 43));
  ::InvalidateRect(button.m_hWnd, nullptr, TRUE);
  EXPECT_EQ(PixelAt(button.m_hWnd, 0, 0), kFrame);
  const COLORREF top = PixelAt(button.m_hWnd, 3, 1), bottom = PixelAt(button.m_hWnd, 3, 38);
  // The gradient changes by about 200 / 40 = 5 a row, so a row next to the frame is slightly off
  // the end colour; 12 leaves room for that.
  EXPECT_NEAR(GetBValue(top), 200, 12);
  EXPECT_NEAR(GetGValue(top), 0, 12);
  EXPECT_NEAR(GetGValue(bottom), 200, 12);
  EXPECT_NEAR(GetBValue(bottom), 0, 12);
  button.SetFocus();
  EXPECT_EQ(PixelAt(button.m_hWnd, 0, 0), kFocusFrame);
  EXPECT_EQ(button.SetColor(7, 0), 3u);
  EXPECT_EQ(button.GetColor(CMyButton::kFocusText), RGB(255, 255, 255));

  // With both ends equal the gradient is flat, so the middle row can be compared exactly.
  scheme.Set("BtnStartBk", RGB(250, 0, 0));
  scheme.Set("BtnStopBk", RGB(250, 0, 0));
  CMsgNotifyMgr::Instance().Notify(kGroupColorScheme, kMsgColorSchemeChanged, 0, 0);
  EXPECT_EQ(PixelAt(button.m_hWnd, 3, 20), RGB(250, 0, 0));
  button.DestroyWindow();
}

TEST(MyButton, EnterAndSpaceClickOnceCheckButtonToggles) {
  ParentWindow parent;
  CMyButton button;
  ASSERT_TRUE(button.Create("确定", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 110, 40), &parent, 44));
  CMyCheckButton check;
  // The system does not change the check of a BS_3STATE button by itself, so the toggling below
  // has to come from the class.
  ASSERT_TRUE(check.Create("记住", WS_CHILD | WS_VISIBLE | BS_3STATE, CRect(10, 50, 110, 70), &parent, 45));
  button.SetFocus();
  parent.commands.clear();
  KeyTranslated(parent.m_hWnd, VK_RETURN);
  EXPECT_EQ(ClicksOf(parent, 44), 1);
  KeyTranslated(parent.m_hWnd, VK_SPACE);
  EXPECT_EQ(ClicksOf(parent, 44), 2);
  // The mouse still clicks it.
  platform::test::Click(button.m_hWnd);
  EXPECT_EQ(ClicksOf(parent, 44), 3);

  check.SetFocus();
  // The cycle runs from indeterminate to checked with Space, then to unchecked with Enter, and
  // each key also sends one click.
  check.SetCheck(BST_INDETERMINATE);
  KeyTranslated(parent.m_hWnd, VK_SPACE);
  EXPECT_EQ(check.GetCheck(), BST_CHECKED);
  KeyTranslated(parent.m_hWnd, VK_RETURN);
  EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(ClicksOf(parent, 45), 2);
  button.DestroyWindow();
  check.DestroyWindow();
}

TEST(MyButton, FontChangesReachOnlyTheDialogButton) {
  ParentWindow parent;
  // As the dialog base makes it: over a button of the template.
  CMyButton button;
  ASSERT_TRUE(button.SubclassWindow(::CreateWindowEx(0, "Button", "确定", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10,
                                                     100, 30, parent.m_hWnd, HMENU(46), nullptr, nullptr)));
  CCustomButtonBase other;
  ASSERT_TRUE(other.Create("取消", WS_CHILD | WS_VISIBLE, CRect(10, 50, 110, 80), &parent, 47));
  EXPECT_EQ(HFONT(button.SendMessage(WM_GETFONT)), SchemeFont("System"));
  // Both buttons lose their font first; after the notification a font on one and none on the other
  // shows which of them reacted.
  button.SendMessage(WM_SETFONT, 0, FALSE);
  other.SendMessage(WM_SETFONT, 0, FALSE);
  CMsgNotifyMgr::Instance().Notify(kGroupFonts, kMsgFontsChanged, 0, 0);
  EXPECT_EQ(HFONT(button.SendMessage(WM_GETFONT)), SchemeFont("System"));
  EXPECT_EQ(HFONT(other.SendMessage(WM_GETFONT)), nullptr);
  button.DestroyWindow();
  other.DestroyWindow();
}

TEST(GuiColorButton, FillsForCheckedUncheckedAndHover) {
  ParentWindow parent;
  CGuiColorButton button;
  ASSERT_TRUE(
      button.Create("买入", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | BS_PUSHLIKE, CRect(10, 10, 90, 40), &parent, 48));
  button.SetNormalColors(RGB(10, 10, 10), RGB(255, 255, 255));
  button.SetCheckedColors(RGB(20, 20, 20), RGB(255, 255, 255));
  // Hovering wins over the check: the button is still checked when this colour is expected.
  button.SetHoverColors(RGB(30, 30, 30), RGB(255, 0, 0));
  button.Invalidate();
  EXPECT_EQ(PixelAt(button.m_hWnd, 3, 3), RGB(10, 10, 10));
  button.SetCheck(BST_CHECKED);
  button.Invalidate();
  EXPECT_EQ(PixelAt(button.m_hWnd, 3, 3), RGB(20, 20, 20));
  RECT r;
  button.GetWindowRect(&r);
  // The mouse helper is given screen coordinates, hence the window rectangle and not the client
  // one.
  platform::test::MouseMove(r.left + 5, r.top + 5);
  platform::test::Pump();
  EXPECT_TRUE(button.IsHovered());
  EXPECT_EQ(PixelAt(button.m_hWnd, 3, 3), RGB(30, 30, 30));
  // The hover timer finds the cursor outside.
  platform::test::MouseMove(r.right + 50, r.bottom + 50);
  // The timer message is posted by hand, so the test does not wait for a real interval.
  button.PostMessage(WM_TIMER, 1);
  platform::test::Pump();
  EXPECT_FALSE(button.IsHovered());
  button.DestroyWindow();
}
