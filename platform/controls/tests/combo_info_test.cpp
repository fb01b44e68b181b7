// The parts of a combo box as GetComboBoxInfo reports them: the drop button
// of the drop-down kinds and its pressed state while the list is open, the
// edit of a drop-down combo, the invisible button of a simple one.
#include <gtest/gtest.h>

#include "parent_window.h"
#include "platform/controls.h"
#include "platform/winuser.h"

using namespace platform::test;

namespace {
LRESULT CALLBACK parentProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }
}  // namespace

TEST(ComboInfo, ButtonEditListAndPressedState) {
  HWND parent = ctltest::makeParentWindow("ComboInfoParent", parentProc, 300, 200);
  struct Case {
    DWORD kind;
    bool hasEdit, hasButton;
  } cases[] = {{CBS_DROPDOWNLIST, false, true}, {CBS_DROPDOWN, true, true}, {CBS_SIMPLE, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    HWND c = CreateWindowEx(0, WC_COMBOBOX, "", WS_CHILD | WS_VISIBLE | k.kind, 10, 10, 120, 120, parent, (HMENU)7,
                            nullptr, nullptr);
    SendMessage(c, CB_ADDSTRING, 0, (LPARAM) "黄金");
    COMBOBOXINFO info{};
    EXPECT_FALSE(GetComboBoxInfo(c, &info));  // cbSize not set
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(c, &info));
    EXPECT_EQ(info.hwndCombo, c);
    EXPECT_EQ(info.hwndItem != nullptr, k.hasEdit);
    EXPECT_NE(info.hwndList, nullptr);
    RECT client;
    GetClientRect(c, &client);
    if (k.hasButton) {
      EXPECT_EQ(info.stateButton, 0u);
      EXPECT_EQ(info.rcButton.right, client.right - 2);
      EXPECT_EQ(info.rcButton.right - info.rcButton.left, GetSystemMetrics(SM_CXVSCROLL));
      SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
      ASSERT_TRUE(GetComboBoxInfo(c, &info));
      EXPECT_EQ(info.stateButton, (DWORD)STATE_SYSTEM_PRESSED);
      SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
    } else {
      EXPECT_EQ(info.stateButton, (DWORD)STATE_SYSTEM_INVISIBLE);
    }
    DestroyWindow(c);
  }
  HWND notCombo = CreateWindowEx(0, "Static", "", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
  COMBOBOXINFO info{sizeof(COMBOBOXINFO)};
  EXPECT_FALSE(GetComboBoxInfo(notCombo, &info));
  DestroyWindow(parent);
  Pump();
}

// A combo whose top-level window is destroyed still has its entries when it
// hears WM_DESTROY, as owners that free their item data there expect.
namespace {
WNDPROC comboProcedure = nullptr;
LRESULT countAtDestroy = -2;
LRESULT CALLBACK countingProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_DESTROY) countAtDestroy = SendMessage(h, CB_GETCOUNT, 0, 0);
  return CallWindowProc(comboProcedure, h, m, wp, lp);
}
}  // namespace

TEST(ComboInfo, EntriesStayUntilTheComboIsDestroyedWithItsTopLevelWindow) {
  for (DWORD kind : {DWORD(CBS_DROPDOWNLIST), DWORD(CBS_DROPDOWN), DWORD(CBS_SIMPLE)}) {
    SCOPED_TRACE(kind);
    HWND parent = ctltest::makeParentWindow("ComboDestroyParent", parentProc, 300, 200);
    HWND c = CreateWindowEx(0, WC_COMBOBOX, "", WS_CHILD | WS_VISIBLE | kind, 10, 10, 120, 120, parent, (HMENU)7,
                            nullptr, nullptr);
    SendMessage(c, CB_ADDSTRING, 0, (LPARAM) "Au");
    SendMessage(c, CB_ADDSTRING, 0, (LPARAM) "Ag");
    comboProcedure = (WNDPROC)SetWindowLongPtr(c, GWL_WNDPROC, (LONG_PTR)countingProc);
    countAtDestroy = -2;
    DestroyWindow(parent);
    EXPECT_EQ(countAtDestroy, 2);
  }
}
