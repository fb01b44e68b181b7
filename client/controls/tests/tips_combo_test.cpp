// The tips combo: disabled entries of the list cannot be clicked and the
// wheel steps over them, the edit part shows the whole text only when it
// does not fit, the list tip moves only when the entry under the cursor
// changes, and the shared tip window lives until the last combo goes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/controls/TipsCombox.h"
#include "support.h"

namespace {
std::unique_ptr<CTipsCombox> MakeCombo(CWnd& parent, DWORD kind, int id) {
  auto combo = std::make_unique<CTipsCombox>();
  EXPECT_TRUE(combo->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | kind, CRect(10, 10, 130, 200), &parent, UINT(id)));
  for (const char* text : {"人民币", "美元", "港币", "欧元"}) combo->AddString(text);
  return combo;
}

bool TipAt(const RECT& place) {
  RECT rect{};
  ::GetWindowRect(CTipsCombox::TipWindow(), &rect);
  return ::EqualRect(&rect, &place) != FALSE;
}

bool TipShown() { return CTipsCombox::TipWindow() && ::IsWindowVisible(CTipsCombox::TipWindow()); }
}  // namespace

TEST(TipsCombo, DisabledEntriesCannotBeClickedAndTheWheelStepsOverThem) {
  ParentWindow parent;
  auto combo = MakeCombo(parent, CBS_DROPDOWNLIST, 101);
  combo->m_disabledItems.Add(1);
  combo->SetCurSel(0);
  // The wheel, downwards, skips the disabled entry 1.
  RECT window;
  combo->GetWindowRect(&window);
  combo->SetFocus();
  platform::test::MouseWheel(window.left + 5, window.top + 5, -120);
  PumpTranslated(parent.m_hWnd);
  EXPECT_EQ(combo->GetCurSel(), 2);

  combo->SetCurSel(0);
  combo->ShowDropDown(TRUE);
  PumpTranslated(parent.m_hWnd);
  HWND list = combo->PartsInfo().hwndList;
  ASSERT_TRUE(::IsWindowVisible(list));
  RECT item;
  ::SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(::SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, (item.top + item.bottom) / 2)), 1);
  ::SendMessage(list, WM_LBUTTONUP, 0, MAKELPARAM(5, (item.top + item.bottom) / 2));
  PumpTranslated(parent.m_hWnd);
  EXPECT_EQ(combo->GetCurSel(), 0);
}

TEST(TipsCombo, ListTipFollowsTheEntryUnderTheCursorAndEditTipOnlyWhenTheTextDoesNotFit) {
  ParentWindow parent;
  auto combo = MakeCombo(parent, CBS_DROPDOWN, 102);
  combo->m_itemTips.SetAt(2, "港币 (HKD)");
  combo->ShowDropDown(TRUE);
  PumpTranslated(parent.m_hWnd);
  HWND list = combo->PartsInfo().hwndList;
  RECT first, third;
  ::SendMessage(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  ::SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&third));
  ::SendMessage(list, WM_MOUSEMOVE, 0, MAKELPARAM(10, first.top + 2));
  ASSERT_TRUE(TipShown());
  EXPECT_EQ(CTipsCombox::ShownEntry(), 0);
  EXPECT_EQ(TextOf(CTipsCombox::TipWindow()), "人民币");
  RECT placed{};
  ::GetWindowRect(CTipsCombox::TipWindow(), &placed);
  ::SendMessage(list, WM_MOUSEMOVE, 0, MAKELPARAM(30, first.top + 4));  // the same entry: the tip stays
  EXPECT_TRUE(TipAt(placed));
  ::SendMessage(list, WM_MOUSEMOVE, 0, MAKELPARAM(30, third.top + 2));
  EXPECT_EQ(CTipsCombox::ShownEntry(), 2);
  EXPECT_EQ(TextOf(CTipsCombox::TipWindow()), "港币 (HKD)");
  EXPECT_FALSE(TipAt(placed));
  ::SendMessage(list, WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(TipShown());
  EXPECT_EQ(CTipsCombox::ShownEntry(), -1);
  combo->ShowDropDown(FALSE);

  HWND edit = combo->PartsInfo().hwndItem;
  ASSERT_NE(edit, nullptr);
  ::SetWindowText(edit, "美元");
  ::SendMessage(edit, WM_MOUSEHOVER, 0, 0);
  EXPECT_FALSE(TipShown());
  const char* longText = "美元现汇买入价与卖出价之间的差额按当日牌价计算";
  ::SetWindowText(edit, longText);
  ::SendMessage(edit, WM_MOUSEHOVER, 0, 0);
  ASSERT_TRUE(TipShown());
  EXPECT_EQ(TextOf(CTipsCombox::TipWindow()), longText);
  // The tip hides by its timer.
  ::SendMessage(CTipsCombox::TipWindow(), WM_TIMER, CTipsCombox::kHideTimer, 0);
  EXPECT_FALSE(TipShown());
  EXPECT_NE(::GetCapture(), edit);
}

TEST(TipsCombo, SharedTipWindowLivesUntilTheLastComboGoes) {
  ParentWindow parent;
  auto first = MakeCombo(parent, CBS_DROPDOWN, 103);
  auto second = MakeCombo(parent, CBS_DROPDOWNLIST, 104);
  HWND tip = CTipsCombox::TipWindow();
  ASSERT_NE(tip, nullptr);
  first->DestroyWindow();
  first.reset();
  EXPECT_EQ(CTipsCombox::TipWindow(), tip);
  EXPECT_TRUE(::IsWindow(tip));
  second->DestroyWindow();
  second.reset();
  EXPECT_FALSE(::IsWindow(tip));
  EXPECT_EQ(CTipsCombox::TipWindow(), nullptr);
  // A new combo makes a new one.
  auto third = MakeCombo(parent, CBS_DROPDOWN, 105);
  EXPECT_NE(CTipsCombox::TipWindow(), nullptr);
}
