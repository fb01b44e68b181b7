// The horizontal scroll of a one-line edit as the user types at its end: a
// line that fits shows whole in every alignment, a longer one scrolls to
// keep the caret in view.
#include <gtest/gtest.h>

#include <string>

#include "edit_fixture.h"

using ctltest::EditTest;
using platform::test::Key;
using platform::test::Pump;
using platform::test::Type;

namespace {

class EditScrollTest : public EditTest {
 protected:
  // The client x of the character at `pos`.
  static int XOf(HWND h, int pos) { return short(LOWORD(SendMessage(h, EM_POSFROMCHAR, pos, 0))); }
  static RECT Area(HWND h) {
    RECT r{};
    SendMessage(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r;
  }
};

TEST_F(EditScrollTest, ALineThatFitsShowsWholeAsTheUserTypesAtItsEnd) {
  const struct {
    const char* name;
    DWORD align;
  } cases[] = {{"left", ES_LEFT}, {"centre", ES_CENTER}, {"right", ES_RIGHT}};
  int id = 30;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND h = make(WC_EDIT, c.align | ES_AUTOHSCROLL, ++id, 10, 10, 120, 24);
    SetFocus(h);
    Type("599.5");
    Key(VK_END);
    Type("0");
    Pump();
    ASSERT_EQ(TextOf(h), "599.50");
    // The line stands where its alignment puts it, unscrolled: the caret
    // at its end takes nothing off its start.
    const RECT area = Area(h);
    const int width = XOf(h, 6) - XOf(h, 0), room = int(area.right - area.left);
    ASSERT_LT(width, room);
    const int first = c.align == ES_RIGHT    ? int(area.right) - width
                      : c.align == ES_CENTER ? int(area.left) + (room - width) / 2
                                             : int(area.left);
    EXPECT_EQ(XOf(h, 0), first);
  }
}

TEST_F(EditScrollTest, ALongerLineScrollsToKeepTheCaretInView) {
  for (DWORD align : {DWORD(ES_LEFT), DWORD(ES_RIGHT)}) {
    SCOPED_TRACE(align);
    HWND h = make(WC_EDIT, align | ES_AUTOHSCROLL, 40 + int(align), 10, 10, 60, 24);
    SetFocus(h);
    Type("12345678901234567890");
    Pump();
    const RECT area = Area(h);
    EXPECT_LT(XOf(h, 0), area.left) << "the start scrolled away";
    EXPECT_LE(XOf(h, 19), area.right) << "the last digit in view";
    Key(VK_HOME);
    EXPECT_EQ(XOf(h, 0), area.left) << "home brings the start back";
  }
}

}  // namespace
