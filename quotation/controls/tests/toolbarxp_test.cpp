// The flat toolbar's painting: the face, the lifted hot icon over its
// shadow, the pressed icon, the grey disabled silhouette; and its loading.
#include <gtest/gtest.h>

#include "quotation/controls/bars/ToolBarXP.h"
#include "quotation/controls/menus/DrawUtils.h"
#include "support.h"

namespace {
TEST(ToolBarXP, HotPressedAndDisabledButtonsPaintTheirIconsShadowsAndSilhouettes) {
  ProgramFolder folder;
  CWinApp app("QuoteTest");
  CString profile = CString(folder.SettingFile("Orionel.ini").c_str());
  app.m_pszProfileName = profile;
  CWnd frame;
  frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP, 0, 0, 400, 100, nullptr, nullptr);
  CToolBarXP bar;
  ASSERT_TRUE(bar.CreateEx(&frame, TBSTYLE_FLAT, WS_CHILD | CBRS_ALIGN_TOP, CRect(0, 0, 0, 0), 59392));
  ASSERT_TRUE(bar.LoadBar(26151));
  CToolBarCtrl& ctrl = bar.GetToolBarCtrl();
  EXPECT_EQ(DWORD(ctrl.SendMessage(TB_GETEXTENDEDSTYLE)), DWORD(TBSTYLE_EX_DRAWDDARROWS));
  EXPECT_EQ(bar.GetBorders(), CRect(0, 0, 0, 0));
  ctrl.EnableButton(32102, FALSE);
  ctrl.SendMessage(TB_SETHOTITEM, 0);
  ASSERT_EQ(int(ctrl.SendMessage(TB_GETHOTITEM)), 0);
  CRect hot, disabled;
  ctrl.GetItemRect(0, &hot);
  ctrl.GetItemRect(1, &disabled);
  COLORREF face = ::GetSysColor(COLOR_3DFACE), highlight = ::GetSysColor(COLOR_HIGHLIGHT);

  Picture up(300, 40), down(300, 40);
  CRect area(0, 0, 300, 40);
  bar.PaintButtons(*CDC::FromHandle(up.dc()), area, CPoint(-5, -5), false);
  bar.PaintButtons(*CDC::FromHandle(down.dc()), area, hot.CenterPoint(), true);
  // The bar's face is lighter than the 3D face.
  EXPECT_EQ(up.At(299, 39), ShadeColor(face, 20, 0));
  // Hot: the red icon at offset 2, its shadow two pixels further down and right.
  EXPECT_EQ(up.At(hot.left + 2, hot.top + 2), RGB(255, 0, 0));
  EXPECT_EQ(up.At(hot.left + 19, hot.top + 18), ShadeColor(highlight, 50, -66));
  EXPECT_EQ(up.At(hot.left + 1, hot.top + 1), ShadeColor(highlight, 70, -57)) << "the hot fill";
  // Pressed: the icon at offset 3 and no shadow, on the pressed fill.
  EXPECT_EQ(down.At(hot.left + 2, hot.top + 2), ShadeColor(highlight, 50, -50));
  EXPECT_EQ(down.At(hot.left + 3, hot.top + 3), RGB(255, 0, 0));
  EXPECT_EQ(down.At(hot.left + 19, hot.top + 18), ShadeColor(highlight, 50, -50));
  // Disabled: only a grey silhouette at offset 3.
  EXPECT_EQ(up.At(disabled.left + 8, disabled.top + 8), ShadeColor(face, -27, 0));
  bar.DestroyWindow();
  frame.DestroyWindow();
}
}  // namespace
