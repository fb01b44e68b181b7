// The control-key shortcuts both edit controls take: Ctrl+C/X/V/Z as WM_CHAR
// control codes, Ctrl+Y where the control can redo, Ctrl/Shift+Insert.
#include <gtest/gtest.h>

#include <string>

#include "edit_fixture.h"
#include "richedit.h"

using ctltest::EditTest;
using platform::test::Key;
using platform::test::Pump;

namespace {

class EditKeysTest : public EditTest, public ::testing::WithParamInterface<const char*> {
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
  PutClipboard("zz");
  SendMessage(h, WM_CHAR, 3, 0);  // Ctrl+C
  EXPECT_EQ(Clipboard(), "cd");
  EXPECT_EQ(TextOf(h), "abcdef");

  SendMessage(h, WM_CHAR, 24, 0);  // Ctrl+X
  EXPECT_EQ(TextOf(h), "abef");
  EXPECT_EQ(Clipboard(), "cd");

  PutClipboard("XY");
  SendMessage(h, WM_CHAR, 22, 0);  // Ctrl+V
  EXPECT_EQ(TextOf(h), "abXYef");

  SendMessage(h, WM_CHAR, 26, 0);  // Ctrl+Z
  EXPECT_EQ(TextOf(h), "abef");

  SendMessage(h, WM_CHAR, 25, 0);  // Ctrl+Y: redo in the rich edit, nothing in the plain one
  EXPECT_EQ(TextOf(h), rich() ? "abXYef" : "abef");
}

TEST_P(EditKeysTest, InsertWithControlCopiesAndWithShiftPastes) {
  HWND h = edit();
  PutClipboard("zz");
  Key(VK_INSERT, {VK_CONTROL});
  Pump();
  EXPECT_EQ(Clipboard(), "cd");
  EXPECT_EQ(TextOf(h), "abcdef");

  PutClipboard("Q");
  Key(VK_INSERT, {VK_SHIFT});
  Pump();
  EXPECT_EQ(TextOf(h), "abQef");

  Key(VK_INSERT);  // alone it does neither
  Pump();
  EXPECT_EQ(TextOf(h), "abQef");
}

INSTANTIATE_TEST_SUITE_P(BothEdits, EditKeysTest, ::testing::Values("Edit", RICHEDIT_CLASS));

}  // namespace
