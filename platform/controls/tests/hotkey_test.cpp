// The hot-key control: the key pressed with its modifiers becomes the
// control's word (what HKM_GETHOTKEY answers and the parent hears of with
// EN_CHANGE), and the field shows it.
#include "notify_fixture.h"

using namespace platform::test;
using ctltest::NotifyTest;

namespace {

class HotKeyTest : public NotifyTest {};

TEST_F(HotKeyTest, TheKeyPressedWithItsModifiersIsTheControlsWordAndTheParentHearsOfIt) {
  HWND h = make(HOTKEY_CLASS, 0, 77, 10, 10, 160, 22);
  EXPECT_EQ(0, SendMessage(h, HKM_GETHOTKEY, 0, 0));
  SendMessage(h, HKM_SETHOTKEY, MAKEWORD(VK_F11, HOTKEYF_CONTROL), 0);
  EXPECT_EQ(MAKEWORD(VK_F11, HOTKEYF_CONTROL), SendMessage(h, HKM_GETHOTKEY, 0, 0));
  EXPECT_TRUE(log().empty()) << "a set key tells nobody";
  SetFocus(h);
  struct Case {
    UINT vk;
    std::initializer_list<UINT> held;
    WORD word;
  } cases[] = {
      {'K', {VK_CONTROL, VK_MENU}, MAKEWORD('K', HOTKEYF_CONTROL | HOTKEYF_ALT)},
      {VK_F5, {VK_SHIFT}, MAKEWORD(VK_F5, HOTKEYF_SHIFT)},
      {'7', {}, MAKEWORD('7', 0)},
      {VK_BACK, {}, 0},  // Backspace alone clears it
  };
  for (const Case& c : cases) {
    log().clear();
    Key(c.vk, c.held);
    Pump();
    EXPECT_EQ(c.word, (WORD)SendMessage(h, HKM_GETHOTKEY, 0, 0)) << c.vk;
    ASSERT_EQ(1u, log().size()) << c.vk;
    EXPECT_EQ((UINT)EN_CHANGE, log()[0].code);
    EXPECT_EQ(77u, LOWORD(log()[0].wp));
  }
}

TEST_F(HotKeyTest, TheFieldShowsTheModifiersAndTheKey) {
  HWND h = make(HOTKEY_CLASS, 0, 78, 10, 10, 160, 22);
  SendMessage(h, HKM_SETHOTKEY, MAKEWORD(VK_F11, HOTKEYF_CONTROL), 0);
  Pump();
  // the text's first pixels lie left of the field's middle, none at its right end
  RECT rc;
  GetClientRect(h, &rc);
  int inked = 0, right = 0;
  for (int x = 2; x < rc.right - 2; ++x)
    for (int y = 2; y < rc.bottom - 2; ++y)
      if (GetRValue(WindowPixel(h, x, y)) < 128) (x < rc.right / 2 ? inked : right)++;
  EXPECT_GT(inked, 20);
  EXPECT_EQ(0, right) << "\"Ctrl + F11\" is short";
  SendMessage(h, HKM_SETHOTKEY, 0, 0);
  Pump();
  int none = 0;
  for (int x = 2; x < rc.right - 2; ++x)
    for (int y = 2; y < rc.bottom - 2; ++y) none += GetRValue(WindowPixel(h, x, y)) < 128;
  EXPECT_LT(none, inked) << "\"无\" is shorter still";
}

}  // namespace
