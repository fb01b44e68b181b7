// Balloon tips of edits: shown below the edit with its title and text,
// replaced by the next one, hidden on request and gone with the edit.
#include <gtest/gtest.h>

#include "commctrl.h"
#include "parent_window.h"
#include "platform/controls.h"
#include "platform/winuser.h"

using namespace platform::test;

namespace {
LRESULT CALLBACK balloonParentProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

LPCWSTR W(const char16_t* s) { return reinterpret_cast<LPCWSTR>(s); }

HWND VisibleBalloon() {
  for (HWND h : TopLevelWindows())
    if (ClassName(h) == TOOLTIPS_CLASSA && IsWindowVisible(h)) return h;
  return nullptr;
}
}  // namespace

TEST(EditBalloon, ShowReplaceHideAndDestroy) {
  HWND parent = ctltest::makeParentWindow("BalloonParent", balloonParentProc, 300, 200);
  HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, WC_EDIT, "", WS_CHILD | WS_VISIBLE, 10, 10, 150, 24, parent, nullptr,
                             nullptr, nullptr);
  Pump();
  EXPECT_FALSE(Edit_HideBalloonTip(edit));  // none yet
  EDITBALLOONTIP tip{sizeof(EDITBALLOONTIP), W(u"非法输入"), W(u"允许输入：整数"), TTI_WARNING};
  EXPECT_TRUE(Edit_ShowBalloonTip(edit, &tip));
  Pump();
  HWND balloon = VisibleBalloon();
  ASSERT_NE(balloon, nullptr);
  EXPECT_EQ(GetWindow(balloon, GW_OWNER), parent);  // owned by the top-level window of the edit
  RECT er, br;
  GetWindowRect(edit, &er);
  GetWindowRect(balloon, &br);
  EXPECT_GE(br.top, er.bottom - 1);
  char text[128] = "";
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = edit;
  ti.uId = 1;
  ti.lpszText = text;
  SendMessage(balloon, TTM_GETTEXTA, sizeof text, (LPARAM)&ti);
  EXPECT_STREQ(text, "允许输入：整数");

  EDITBALLOONTIP next{sizeof(EDITBALLOONTIP), W(u"操作提示"), W(u"不能复制、粘贴"), TTI_WARNING};
  EXPECT_TRUE(Edit_ShowBalloonTip(edit, &next));
  Pump();
  EXPECT_EQ(VisibleBalloon(), balloon);  // one balloon per edit
  SendMessage(balloon, TTM_GETTEXTA, sizeof text, (LPARAM)&ti);
  EXPECT_STREQ(text, "不能复制、粘贴");
  EDITBALLOONTIP wrong{0, W(u"x"), W(u"y"), 0};
  EXPECT_FALSE(Edit_ShowBalloonTip(edit, &wrong));

  EXPECT_TRUE(Edit_HideBalloonTip(edit));
  Pump();
  EXPECT_EQ(VisibleBalloon(), nullptr);
  EXPECT_TRUE(Edit_ShowBalloonTip(edit, &tip));
  DestroyWindow(edit);
  Pump();
  EXPECT_FALSE(IsWindow(balloon));
  DestroyWindow(parent);
  Pump();
}
