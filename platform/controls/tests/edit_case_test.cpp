// The letter-case styles of the edit control on GBK text: only ASCII letters
// change, whether the text is typed, pasted or set; the trail byte of a
// double-byte character (which may be an ASCII letter's code) stays.
#include <gtest/gtest.h>

#include <string>

#include "edit_fixture.h"

using ctltest::EditTest;
using platform::test::Pump;

namespace {

class EditCaseTest : public EditTest {};

TEST_F(EditCaseTest, OnlyAsciiLettersChangeInTypedPastedAndSetText) {
  // 癮 is B0 61, 癆 B0 41, 亃 81 7A: their trail bytes read as 'a', 'A', 'z'
  struct Case {
    DWORD style;
    const char* text;
    const char* want;
  } cases[] = {
      {ES_UPPERCASE, "a\xB0\x61z\x81\x7A", "A\xB0\x61Z\x81\x7A"},
      {ES_LOWERCASE, "A\xB0\x41Z", "a\xB0\x41z"},
  };
  int id = 40;
  for (const Case& c : cases) {
    HWND typed = make(WC_EDIT, c.style, ++id, 10, 10, 200, 24);
    SetFocus(typed);
    for (const char* p = c.text; *p; ++p) SendMessage(typed, WM_CHAR, (unsigned char)*p, 0);
    EXPECT_EQ(c.want, TextOf(typed)) << "typed, style " << c.style;

    HWND pasted = make(WC_EDIT, c.style, ++id, 10, 40, 200, 24);
    PutClipboard(c.text);
    SendMessage(pasted, WM_PASTE, 0, 0);
    EXPECT_EQ(c.want, TextOf(pasted)) << "pasted, style " << c.style;

    HWND set = make(WC_EDIT, c.style, ++id, 10, 70, 200, 24);
    SetWindowText(set, c.text);
    EXPECT_EQ(c.want, TextOf(set)) << "set, style " << c.style;
    Pump();
  }
}

}  // namespace
