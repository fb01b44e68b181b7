// The control-key shortcuts both edit controls take: Ctrl+C/X/V/Z as WM_CHAR
// control codes, Ctrl+Y where the control can redo, Ctrl/Shift+Insert.
#include <gtest/gtest.h>

#include <string>

#include "notify_fixture.h"
#include "richedit.h"

using ctltest::NotifyTest;
using platform::test::Key;
using platform::test::Pump;

namespace {

std::string textOf(HWND h) {
  char buf[64] = "";
  GetWindowText(h, buf, sizeof buf);
  return buf;
}

std::string clipboard() {
  std::string s;
  if (!OpenClipboard(nullptr)) return s;
  if (HANDLE g = GetClipboardData(CF_TEXT)) {
    if (const char* p = (const char*)GlobalLock(g)) s = p;
    GlobalUnlock(g);
  }
  CloseClipboard();
  return s;
}

void putClipboard(const char* s) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL g = GlobalAlloc(0x0002, strlen(s) + 1);
  strcpy((char*)GlobalLock(g), s);
  GlobalUnlock(g);
  SetClipboardData(CF_TEXT, g);
  CloseClipboard();
}

class EditKeysTest : public NotifyTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // A control of the class under test holding "abcdef" with "cd" selected.
  HWND edit() {
    HWND h = make(GetParam(), 0, 7, 10, 10, 200, 24, "abcdef");
    SetFocus(h);
    SendMessage(h, EM_SETSEL, 2, 4);
    Pump();
    return h;
  }
  bool rich() const { return std::string(GetParam()) == RICHEDIT_CLASS; }
};

TEST_P(EditKeysTest, ControlCodesReachTheClipboardAndUndo) {
  HWND h = edit();
  putClipboard("zz");
  SendMessage(h, WM_CHAR, 3, 0);  // Ctrl+C
  EXPECT_EQ(clipboard(), "cd");
  EXPECT_EQ(textOf(h), "abcdef");

  SendMessage(h, WM_CHAR, 24, 0);  // Ctrl+X
  EXPECT_EQ(textOf(h), "abef");
  EXPECT_EQ(clipboard(), "cd");

  putClipboard("XY");
  SendMessage(h, WM_CHAR, 22, 0);  // Ctrl+V
  EXPECT_EQ(textOf(h), "abXYef");

  SendMessage(h, WM_CHAR, 26, 0);  // Ctrl+Z
  EXPECT_EQ(textOf(h), "abef");

  SendMessage(h, WM_CHAR, 25, 0);  // Ctrl+Y: redo in the rich edit, nothing in the plain one
  EXPECT_EQ(textOf(h), rich() ? "abXYef" : "abef");
}

TEST_P(EditKeysTest, InsertWithControlCopiesAndWithShiftPastes) {
  HWND h = edit();
  putClipboard("zz");
  Key(VK_INSERT, {VK_CONTROL});
  Pump();
  EXPECT_EQ(clipboard(), "cd");
  EXPECT_EQ(textOf(h), "abcdef");

  putClipboard("Q");
  Key(VK_INSERT, {VK_SHIFT});
  Pump();
  EXPECT_EQ(textOf(h), "abQef");

  Key(VK_INSERT);  // alone it does neither
  Pump();
  EXPECT_EQ(textOf(h), "abQef");
}

INSTANTIATE_TEST_SUITE_P(BothEdits, EditKeysTest, ::testing::Values("Edit", RICHEDIT_CLASS));

}  // namespace
