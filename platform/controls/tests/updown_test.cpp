// The up-down control: its buddy (alignment, the number shown and read
// back), the notification with the parent's veto and change, the scroll
// messages, wrapping, the arrow keys and auto-repeat.
#include "notify_fixture.h"

using namespace platform::test;
using ctltest::NotifyTest;

namespace {

class UpDownTest : public NotifyTest {
 protected:
  HWND edit = nullptr, ud = nullptr;
  void pair(DWORD style, int lo, int hi, int pos) {
    edit = make(WC_EDIT, WS_BORDER, 401, 10, 10, 100, 22);
    ud = make(UPDOWN_CLASS, style, 402, 0, 0, 16, 10);
    SendMessage(ud, UDM_SETBUDDY, (WPARAM)edit, 0);
    SendMessage(ud, UDM_SETRANGE32, lo, hi);
    SendMessage(ud, UDM_SETPOS32, 0, pos);
    Pump();
    log().clear();
  }
  void clickHalf(bool upper) {
    RECT r;
    GetClientRect(ud, &r);
    bool h = GetWindowLong(ud, GWL_STYLE) & UDS_HORZ;
    if (h) Click(ud, upper ? r.right - 3 : 3, r.bottom / 2);
    else Click(ud, r.right / 2, upper ? 3 : r.bottom - 3);
  }
  // (message, code, position) of the scroll messages the parent received
  std::vector<std::tuple<UINT, UINT, int>> scrolls() {
    std::vector<std::tuple<UINT, UINT, int>> v;
    for (auto& m : log())
      if (m.msg == WM_VSCROLL || m.msg == WM_HSCROLL) v.emplace_back(m.msg, m.code, (short)HIWORD(m.wp));
    return v;
  }
};

TEST_F(UpDownTest, DefaultsAndAlignmentWithTheBuddy) {
  HWND h = make(UPDOWN_CLASS, 0, 400, 0, 0, 16, 20);
  EXPECT_EQ(SendMessage(h, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));  // the upper end is 0
  EXPECT_EQ(SendMessage(h, UDM_GETBASE, 0, 0), 10);
  pair(UDS_ALIGNRIGHT | UDS_SETBUDDYINT, 0, 10, 3);
  RECT e, u;
  GetWindowRect(edit, &e);
  GetWindowRect(ud, &u);
  EXPECT_EQ(e.right - e.left, 84);
  EXPECT_EQ(u.left, e.right);
  EXPECT_EQ(u.top, e.top);
  EXPECT_EQ(u.bottom - u.top, 22);
  EXPECT_EQ(Text(edit), "3");
  EXPECT_EQ((HWND)SendMessage(ud, UDM_GETBUDDY, 0, 0), edit);
  // an automatic buddy is the window before it
  HWND e2 = make(WC_EDIT, WS_BORDER, 403, 10, 50, 100, 22);
  HWND u2 = make(UPDOWN_CLASS, UDS_AUTOBUDDY | UDS_ALIGNLEFT, 404, 0, 0, 16, 10);
  EXPECT_EQ((HWND)SendMessage(u2, UDM_GETBUDDY, 0, 0), e2);
  GetWindowRect(e2, &e);
  GetWindowRect(u2, &u);
  EXPECT_EQ(u.right, e.left);
}

TEST_F(UpDownTest, AnAutoBuddyMadeWithAnEmptyRectangleStepsFromTheEdit) {
  // an edit with a spin made after it: no size of its own, arrow keys, no number shown
  edit = make(WC_EDIT, ES_RIGHT | ES_AUTOHSCROLL, 1234, 10, 10, 120, 20);
  ud = make(UPDOWN_CLASS, UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, 235799, 0, 0, 0, 0);
  SendMessage(ud, UDM_SETRANGE, 0, MAKELONG(1, (WORD)-1));
  SendMessage(ud, UDM_SETPOS, 0, 0);
  EXPECT_EQ((HWND)SendMessage(ud, UDM_GETBUDDY, 0, 0), edit);
  RECT e, u;
  GetWindowRect(edit, &e);
  GetWindowRect(ud, &u);
  EXPECT_EQ(u.right - u.left, GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(u.left, e.right);
  EXPECT_EQ(e.right - e.left + u.right - u.left, 120);
  SetWindowText(edit, "12.5");
  SetFocus(edit);
  log().clear();
  using S = std::tuple<UINT, UINT, int>;
  struct Step {
    UINT vk;
    int pos;
  } steps[] = {{VK_UP, 1}, {VK_DOWN, -1}};
  for (auto& s : steps) {
    SendMessage(ud, UDM_SETPOS, 0, 0);  // the owner puts it back to the middle each time
    log().clear();
    Key(s.vk);
    EXPECT_EQ(scrolls(), (std::vector<S>{S{WM_VSCROLL, SB_THUMBPOSITION, s.pos}, S{WM_VSCROLL, SB_ENDSCROLL, s.pos}}));
  }
  EXPECT_EQ(Text(edit), "12.5");  // without UDS_SETBUDDYINT the text is the owner's
}

TEST_F(UpDownTest, ClicksNotifyStepAndScrollInOrder) {
  pair(UDS_SETBUDDYINT, 0, 10, 9);
  static int seenPos, seenDelta, newDelta, newPos;
  static bool veto;
  newDelta = 0;
  newPos = -1;
  veto = false;
  answer() = [](UINT m, WPARAM, LPARAM lp, LRESULT* r) {
    if (m != WM_NOTIFY || ((NMHDR*)lp)->code != UDN_DELTAPOS) return false;
    auto* nm = (NMUPDOWN*)lp;
    seenPos = nm->iPos;
    seenDelta = nm->iDelta;
    if (newDelta) nm->iDelta = newDelta;
    if (newPos >= 0) nm->iPos = newPos;
    *r = veto;
    return true;
  };
  clickHalf(true);
  EXPECT_EQ(notes(), (std::vector<UINT>{UDN_DELTAPOS}));
  EXPECT_EQ(seenPos, 9);
  EXPECT_EQ(seenDelta, 1);
  using S = std::tuple<UINT, UINT, int>;
  EXPECT_EQ(scrolls(), (std::vector<S>{S{WM_VSCROLL, SB_THUMBPOSITION, 10}, S{WM_VSCROLL, SB_ENDSCROLL, 10}}));
  EXPECT_EQ(Text(edit), "10");
  struct Case {
    bool upper;
    bool veto;
    int delta;  // the parent's replacement, 0 for none
    int pos;
  } cases[] = {
      {true, false, 0, 10},    // at the end: stays
      {false, true, 0, 10},    // vetoed
      {false, false, -4, 6},   // the parent changes the step
      {false, false, -20, 0},  // clamped
  };
  for (auto& c : cases) {
    veto = c.veto;
    newDelta = c.delta;
    Click(parent, 400, 300);
    clickHalf(c.upper);
    EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), c.pos) << c.upper << c.veto << c.delta;
  }
  // a parent that re-centres the position before the step
  newDelta = 0;
  newPos = 5;
  Click(parent, 400, 300);
  clickHalf(true);
  EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 6);
  newPos = -1;
  // the position is read back from what the user typed
  SetWindowText(edit, "7");
  BOOL err = TRUE;
  EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, (LPARAM)&err), 7);
  EXPECT_FALSE(err);
  SetWindowText(edit, "七");
  EXPECT_EQ(HIWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 1);  // not a number
}

TEST_F(UpDownTest, WrapHorizontalAndNumberFormats) {
  pair(UDS_SETBUDDYINT | UDS_WRAP | UDS_HORZ, 0, 3, 3);
  clickHalf(true);  // the right half steps up, past the end to the start
  EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 0);
  ASSERT_FALSE(scrolls().empty());
  EXPECT_EQ(std::get<0>(scrolls()[0]), (UINT)WM_HSCROLL);
  Click(parent, 400, 300);
  clickHalf(false);
  EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 3);
  struct Case {
    DWORD style;
    int base;
    int pos;
    const char* text;
  } cases[] = {
      {UDS_SETBUDDYINT, 10, 1234567, "1,234,567"},
      {UDS_SETBUDDYINT, 10, -1234, "-1,234"},
      {UDS_SETBUDDYINT | UDS_NOTHOUSANDS, 10, 1234, "1234"},
      {UDS_SETBUDDYINT, 16, 1234, "0x04D2"},
  };
  for (auto& c : cases) {
    SetWindowLong(ud, GWL_STYLE, (GetWindowLong(ud, GWL_STYLE) & ~0xFF) | c.style);
    SendMessage(ud, UDM_SETRANGE32, -2000000, 2000000);
    SendMessage(ud, UDM_SETBASE, c.base, 0);
    SendMessage(ud, UDM_SETPOS32, 0, c.pos);
    EXPECT_EQ(Text(edit), c.text);
    EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), c.pos);  // and reads back
  }
  EXPECT_EQ(SendMessage(ud, UDM_SETBASE, 8, 0), 0);  // refused
}

TEST_F(UpDownTest, ArrowKeysInTheBuddyAndAutoRepeat) {
  pair(UDS_SETBUDDYINT | UDS_ARROWKEYS, 0, 100, 50);
  SetFocus(edit);
  log().clear();
  Key(VK_UP);
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 49);
  EXPECT_EQ(notes().size(), 3u);
  using S = std::tuple<UINT, UINT, int>;
  auto s = scrolls();
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0], (S{WM_VSCROLL, SB_THUMBPOSITION, 51}));
  EXPECT_EQ(s[1], (S{WM_VSCROLL, SB_ENDSCROLL, 51}));
  // holding the button repeats; the increments follow the acceleration table
  UDACCEL acc[] = {{0, 2}};
  SendMessage(ud, UDM_SETACCEL, 1, (LPARAM)acc);
  UDACCEL back[2]{};
  EXPECT_EQ(SendMessage(ud, UDM_GETACCEL, 2, (LPARAM)back), 1);
  EXPECT_EQ(back[0].nInc, 2u);
  RECT r;
  GetWindowRect(ud, &r);
  log().clear();
  MouseDown(r.left + 4, r.top + 2);
  PumpFor(650);
  MouseUp(r.left + 4, r.top + 2);
  Pump();
  int steps = (int)notes().size();
  EXPECT_GE(steps, 3);
  EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 49 + 2 * steps);
  EXPECT_EQ(std::get<1>(scrolls().back()), (UINT)SB_ENDSCROLL);
}

}  // namespace
