// The toolbar: buttons and their states, clicks, check groups, drop-downs,
// texts, layout and wrapping, hot tracking, custom draw, saving and
// restoring, the customize dialog.
#include "platform/base/tests/suite_paths.h"
#include "platform/base/tests/temp_folder.h"
#include "bars_fixture.h"
#include "platform/winreg.h"

using namespace bars;

namespace {

// Holds one toolbar and the bitmap strip it draws from. A test builds the bar with make, acts on
// it with messages or simulated clicks, and then compares the button states and rectangles with
// the commands and notifications recorded by the base fixture. Most helpers address a button by
// command id, while messages such as TB_GETBUTTON and TB_DELETEBUTTON take an index in which
// separators count too. Both handles belong to the fixture and are released in TearDown.
class ToolbarTest : public BarsTest {
 protected:
  HWND tb = nullptr;
  HBITMAP strip = nullptr;
  // The command ids of the bar's buttons, in order (0 for separators).
  std::vector<int> ids() {
    std::vector<int> v;
    int n = (int)SendMessage(tb, TB_BUTTONCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
      TBBUTTON b{};
      SendMessage(tb, TB_GETBUTTON, i, (LPARAM)&b);
      v.push_back(b.idCommand);
    }
    return v;
  }
  // The bar is destroyed before the strip because it was given that bitmap's handle to draw from.
  // A test that frees either one itself must set the member to null.
  void TearDown() override {
    if (tb) DestroyWindow(tb);
    if (strip) DeleteObject(strip);
    BarsTest::TearDown();
  }
  // Creates the bar, gives it six coloured images and its buttons, and sizes it. Both handles are
  // stored in the members, so a second call in one test needs the first pair freed beforehand. The
  // records kept so far are cleared at the end, leaving a test to see only what its own actions
  // cause.
  HWND make(DWORD style, std::vector<TBBUTTON> buttons, int id = 77) {
    tb = CreateWindowEx(0, TOOLBARCLASSNAME, nullptr, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                        (HMENU)(INT_PTR)id, nullptr, nullptr);
    // Has to come before any bitmap or button is added, since it tells the control which layout of
    // TBBUTTON the caller uses.
    SendMessage(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    strip = makeStrip(
        {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255), RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255)});
    // With a null instance the second field is taken as a bitmap handle and not as a resource id.
    TBADDBITMAP ab{nullptr, (UINT_PTR)strip};
    // The result is the index of the first image added. It must be 0 for image n of a button to be
    // colour n of the strip.
    EXPECT_EQ(SendMessage(tb, TB_ADDBITMAP, 6, (LPARAM)&ab), 0);
    if (!buttons.empty()) SendMessage(tb, TB_ADDBUTTONS, buttons.size(), (LPARAM)buttons.data());
    SendMessage(tb, TB_AUTOSIZE, 0, 0);
    Pump();
    clear();
    return tb;
  }
  RECT rectOf(int id) {
    RECT r{};
    SendMessage(tb, TB_GETRECT, id, (LPARAM)&r);
    return r;
  }
  // Clicks at half height, in the middle by default. A dx of 0 or more is an offset from the left
  // edge, used to choose between the button part and the arrow part of a drop-down.
  void clickButton(int id, int dx = -1) {
    RECT r = rectOf(id);
    clickAt(tb, dx < 0 ? (r.left + r.right) / 2 : r.left + dx, (r.top + r.bottom) / 2);
  }
  // The cast turns the -1 for an unknown command into 0xFF, which looks like every state at once,
  // so unknown ids are tested with the message itself.
  BYTE stateOf(int id) { return (BYTE)SendMessage(tb, TB_GETSTATE, id, 0); }
};

TEST_F(ToolbarTest, RecordSizes) {
  // the records travel in messages and notifications between modules
  EXPECT_EQ(sizeof(TBBUTTON), sizeof(void*) == 8 ? 32u : 20u);
  EXPECT_EQ(sizeof(TBADDBITMAP), 2 * sizeof(void*));
  // With 8-byte pointers this is 24 + 8 + 80 + 8 + 4 + 4 + 8 = 136 bytes; the extra 4 is the
  // padding that aligns the final LPARAM. With 4-byte pointers no padding is needed.
  EXPECT_EQ(sizeof(NMTTDISPINFOA),
            sizeof(NMHDR) + sizeof(void*) + 80 + sizeof(void*) + 4 + (sizeof(void*) == 8 ? 4 : 0) + sizeof(LPARAM));
}

TEST_F(ToolbarTest, ButtonsLayOutInARowAndClicksCommand) {
  make(TBSTYLE_FLAT, {button(0, 100), separator(), button(1, 101), button(2, 102, TBSTYLE_BUTTON, 0), button(3, 103)});
  EXPECT_EQ(SendMessage(tb, TB_BUTTONCOUNT, 0, 0), 5);
  EXPECT_EQ(SendMessage(tb, TB_COMMANDTOINDEX, 101, 0), 2);
  EXPECT_EQ(SendMessage(tb, TB_COMMANDTOINDEX, 999, 0), -1);
  // A button is its image plus 8 by 7: the default 16 by 15 image gives 24 by 22.
  EXPECT_EQ(SendMessage(tb, TB_GETBUTTONSIZE, 0, 0), MAKELONG(24, 22));
  // buttons follow each other; the flat separator is 6 wide
  RECT a = rectOf(100), b = rectOf(101), c = rectOf(102);
  EXPECT_EQ(a.left, 0);
  EXPECT_EQ(a.right - a.left, 24);
  EXPECT_EQ(a.bottom - a.top, 22);
  // 24 for the first button and 6 for the separator make 30; the next button follows 24 further
  // on, at 54.
  EXPECT_EQ(b.left, 30);
  EXPECT_EQ(c.left, 54);
  // the toolbar spans its parent at the top
  RECT w = clientRectIn(tb);
  EXPECT_EQ(w.left, 0);
  EXPECT_EQ(w.top, 0);
  EXPECT_EQ(w.right, 400);
  EXPECT_GE(w.bottom, a.bottom);

  clickButton(100);
  clickButton(102);  // disabled
  clickButton(103);
  ASSERT_EQ(commandIds(), (std::vector<int>{100, 103}));
  EXPECT_EQ(commands()[0].from, tb);
  EXPECT_EQ(commands()[0].code, BN_CLICKED);
  EXPECT_EQ(items(NM_CLICK), (std::vector<int>{100, 103}));
  // each press is a drag of the button, ended by the release
  EXPECT_EQ(items(TBN_BEGINDRAG), (std::vector<int>{100, 103}));
  EXPECT_EQ(items(TBN_ENDDRAG), (std::vector<int>{100, 103}));

  // pressing, leaving the button and releasing outside is no click
  clear();
  RECT sr = ScreenRect(tb);
  MouseDown(sr.left + (a.left + a.right) / 2, sr.top + 10);
  Pump();
  EXPECT_TRUE(SendMessage(tb, TB_ISBUTTONPRESSED, 100, 0));
  // The four buttons and the separator end at 102, so x = 200 is on the bar but off every button.
  MouseMove(sr.left + 200, sr.top + 10);
  Pump();
  EXPECT_FALSE(SendMessage(tb, TB_ISBUTTONPRESSED, 100, 0));
  MouseUp(sr.left + 200, sr.top + 10);
  Pump();
  EXPECT_TRUE(commands().empty());

  // TB_SETPARENT sends the commands elsewhere
  HWND other = CreateWindowEx(0, "BarsParent", "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // TB_SETPARENT returns the window that received the commands before.
  EXPECT_EQ((HWND)SendMessage(tb, TB_SETPARENT, (WPARAM)other, 0), parent);
  clear();
  clickButton(100);
  ASSERT_EQ(commands().size(), 1u);
  // The old parent is put back before the other window is destroyed, so the bar does not keep a
  // dead handle as its target.
  SendMessage(tb, TB_SETPARENT, (WPARAM)parent, 0);
  DestroyWindow(other);
}

TEST_F(ToolbarTest, CreateToolbarExBuildsTheWholeBar) {
  strip = makeStrip({RGB(255, 0, 0), RGB(0, 255, 0)}, 20, 20);
  TBBUTTON bs[] = {button(0, 1), separator(), button(1, 2, TBSTYLE_CHECK)};
  // The two zeros leave the button size to the control, which derives it from the 20 by 20 images:
  // 20 + 8 by 20 + 7.
  tb = CreateToolbarEx(parent, WS_VISIBLE | TBSTYLE_FLAT, 88, 2, nullptr, (UINT_PTR)strip, bs, 3, 0, 0, 20, 20,
                       sizeof(TBBUTTON));
  ASSERT_TRUE(tb);
  EXPECT_EQ(GetDlgCtrlID(tb), 88);
  EXPECT_EQ(SendMessage(tb, TB_BUTTONCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(tb, TB_GETBUTTONSIZE, 0, 0), MAKELONG(28, 27));
  EXPECT_EQ(clientRectIn(tb).right, 400);
  clickButton(2);
  EXPECT_TRUE(SendMessage(tb, TB_ISBUTTONCHECKED, 2, 0));
  EXPECT_EQ(commandIds(), std::vector<int>{2});
}

TEST_F(ToolbarTest, StatesCheckButtonsAndGroups) {
  // Commands 2, 3 and 4 form one group with 3 checked, and 5 stands alone behind the separator,
  // also checked. Clicking 2 must therefore uncheck 3 and leave 5 as it is.
  make(0, {button(0, 1, TBSTYLE_CHECK), separator(), button(1, 2, TBSTYLE_CHECKGROUP),
           button(2, 3, TBSTYLE_CHECKGROUP, TBSTATE_ENABLED | TBSTATE_CHECKED), button(3, 4, TBSTYLE_CHECKGROUP),
           separator(), button(4, 5, TBSTYLE_CHECKGROUP, TBSTATE_ENABLED | TBSTATE_CHECKED)});
  clickButton(1);
  EXPECT_TRUE(SendMessage(tb, TB_ISBUTTONCHECKED, 1, 0));
  clickButton(1);
  EXPECT_FALSE(SendMessage(tb, TB_ISBUTTONCHECKED, 1, 0));
  // a group is the run of check-group buttons; the separator ends it
  clickButton(2);
  EXPECT_EQ(stateOf(2) & TBSTATE_CHECKED, TBSTATE_CHECKED);
  EXPECT_EQ(stateOf(3) & TBSTATE_CHECKED, 0);
  EXPECT_EQ(stateOf(5) & TBSTATE_CHECKED, TBSTATE_CHECKED);
  // clicking the checked button of a group keeps it checked
  clickButton(2);
  EXPECT_EQ(stateOf(2) & TBSTATE_CHECKED, TBSTATE_CHECKED);
  // A click on a group button that is already checked changes no state but still sends its
  // command, hence the second 2.
  EXPECT_EQ(commandIds(), (std::vector<int>{1, 1, 2, 2}));
  // TB_CHECKBUTTON checks within the group too
  SendMessage(tb, TB_CHECKBUTTON, 4, MAKELONG(TRUE, 0));
  EXPECT_EQ(stateOf(2) & TBSTATE_CHECKED, 0);
  EXPECT_EQ(stateOf(4) & TBSTATE_CHECKED, TBSTATE_CHECKED);

  // Pairs the message that sets a state with the one that queries it and with its bit in
  // TB_GETSTATE, so the three views can be checked against each other.
  struct Case {
    UINT set, is;
    BYTE bit;
  } cases[] = {{TB_ENABLEBUTTON, TB_ISBUTTONENABLED, TBSTATE_ENABLED},
               {TB_CHECKBUTTON, TB_ISBUTTONCHECKED, TBSTATE_CHECKED},
               {TB_PRESSBUTTON, TB_ISBUTTONPRESSED, TBSTATE_PRESSED},
               {TB_HIDEBUTTON, TB_ISBUTTONHIDDEN, TBSTATE_HIDDEN},
               {TB_INDETERMINATE, TB_ISBUTTONINDETERMINATE, TBSTATE_INDETERMINATE},
               {TB_MARKBUTTON, TB_ISBUTTONHIGHLIGHTED, TBSTATE_MARKED}};
  for (auto& c : cases) {
    // Starts each case from a plain enabled button. The first case, for instance, ends with the
    // button disabled.
    SendMessage(tb, TB_SETSTATE, 1, MAKELONG(TBSTATE_ENABLED, 0));
    EXPECT_TRUE(SendMessage(tb, c.set, 1, MAKELONG(TRUE, 0))) << c.set;
    EXPECT_TRUE(SendMessage(tb, c.is, 1, 0)) << c.set;
    EXPECT_EQ(stateOf(1) & c.bit, c.bit) << c.set;
    SendMessage(tb, c.set, 1, MAKELONG(FALSE, 0));
    EXPECT_FALSE(SendMessage(tb, c.is, 1, 0)) << c.set;
    // an unknown command
    EXPECT_FALSE(SendMessage(tb, c.set, 999, MAKELONG(TRUE, 0))) << c.set;
    // The query answers -1 for an unknown command, which is not zero, so a test for mere truth
    // would take it for yes.
    EXPECT_EQ(SendMessage(tb, c.is, 999, 0), -1) << c.set;
  }
  EXPECT_EQ(SendMessage(tb, TB_GETSTATE, 999, 0), -1);

  // a hidden button takes no room: the next one moves left
  RECT before = rectOf(3);
  SendMessage(tb, TB_HIDEBUTTON, 2, MAKELONG(TRUE, 0));
  RECT r;
  // A hidden button has no rectangle, so the message fails instead of returning an empty one.
  EXPECT_FALSE(SendMessage(tb, TB_GETRECT, 2, (LPARAM)&r));
  EXPECT_EQ(rectOf(3).left, before.left - 24);
  // TB_SETSTATE replaces the whole state, so passing only the enabled bit also removes the hidden
  // one.
  SendMessage(tb, TB_SETSTATE, 2, MAKELONG(TBSTATE_ENABLED, 0));
  EXPECT_EQ(rectOf(3).left, before.left);
}

TEST_F(ToolbarTest, DropDownsAskTheParent) {
  make(0, {button(0, 10, TBSTYLE_DROPDOWN), button(1, 11, BTNS_WHOLEDROPDOWN), button(2, 12)});
  RECT plain = rectOf(12);
  EXPECT_EQ(plain.right - plain.left, 24);
  // without split arrows a drop-down button is all arrow
  clickButton(10);
  EXPECT_EQ(items(TBN_DROPDOWN), std::vector<int>{10});
  EXPECT_TRUE(commands().empty());
  EXPECT_FALSE(SendMessage(tb, TB_ISBUTTONPRESSED, 10, 0));

  // the parent may treat the drop-down as a plain press
  clear();
  // The handler answers the one notification it knows and returns false for the others. With
  // TBDDRET_TREATPRESSED the click must produce both the drop-down notification and the command.
  notifyHandler() = [](NMHDR* h, LRESULT* r) {
    if (h->code != TBN_DROPDOWN) return false;
    *r = TBDDRET_TREATPRESSED;
    return true;
  };
  clickButton(10);
  EXPECT_EQ(items(TBN_DROPDOWN), std::vector<int>{10});
  EXPECT_EQ(commandIds(), std::vector<int>{10});

  // split arrows: the arrow part drops down, the rest is a button
  notifyHandler() = nullptr;
  // From here on the rectangles must be read again, because the arrows widen the drop-down
  // buttons.
  SendMessage(tb, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  EXPECT_EQ(SendMessage(tb, TB_GETEXTENDEDSTYLE, 0, 0), TBSTYLE_EX_DRAWDDARROWS);
  RECT split = rectOf(10), whole = rectOf(11);
  // The split button gains an arrow part of 14 and becomes 38 wide; the whole drop-down gains only
  // 10.
  EXPECT_EQ(split.right - split.left, 24 + 14);
  EXPECT_EQ(whole.right - whole.left, 24 + 10);
  clear();
  // Offset 5 lies in the button part, which is the first 24 pixels.
  clickButton(10, 5);
  EXPECT_EQ(commandIds(), std::vector<int>{10});
  EXPECT_TRUE(items(TBN_DROPDOWN).empty());
  // Offset 38 - 4 = 34 lies in the arrow part, so this click drops down and sends no command.
  clickButton(10, split.right - split.left - 4);
  // A whole drop-down has no separate button part: even a click 3 pixels from its left edge drops
  // down.
  clickButton(11, 3);
  EXPECT_EQ(items(TBN_DROPDOWN), (std::vector<int>{10, 11}));
  EXPECT_EQ(commandIds(), std::vector<int>{10});
}

TEST_F(ToolbarTest, TextsFromThePoolAndButtonInfo) {
  make(0, {});
  // The argument is a list of strings closed by an empty one; the terminator of the literal
  // supplies that last zero. The result is the index of the first new string, so after these two
  // the next call returns 2.
  EXPECT_EQ(SendMessage(tb, TB_ADDSTRING, 0, (LPARAM) "打开\0保存\0"), 0);
  EXPECT_EQ(SendMessage(tb, TB_ADDSTRING, 0, (LPARAM) "打印\0"), 2);
  // The last argument is either an index into the string pool or a pointer to a text. Buttons 1
  // and 2 use the pool, button 3 brings its own string.
  TBBUTTON bs[] = {button(0, 1, 0, TBSTATE_ENABLED, 0), button(1, 2, 0, TBSTATE_ENABLED, 1),
                   button(2, 3, 0, TBSTATE_ENABLED, (INT_PTR) "很长的按钮文字")};
  SendMessage(tb, TB_ADDBUTTONS, 3, (LPARAM)bs);
  // labels under the images make the buttons taller and as wide as the widest
  LONG size = (LONG)SendMessage(tb, TB_GETBUTTONSIZE, 0, 0);
  EXPECT_GT(HIWORD(size), 22);
  EXPECT_GT(LOWORD(size), 24);
  EXPECT_EQ(rectOf(1).right - rectOf(1).left, rectOf(3).right - rectOf(3).left);
  char buf[64];
  // The returned length is in bytes: two Chinese characters of two bytes each.
  EXPECT_EQ(SendMessage(tb, TB_GETBUTTONTEXT, 2, (LPARAM)buf), 4);
  EXPECT_STREQ(buf, "保存");
  EXPECT_EQ(SendMessage(tb, TB_GETBUTTONTEXT, 3, (LPARAM)buf), (LRESULT)strlen("很长的按钮文字"));

  // no text rows: back to the image size
  SendMessage(tb, TB_SETMAXTEXTROWS, 0, 0);
  EXPECT_EQ(SendMessage(tb, TB_GETBUTTONSIZE, 0, 0), MAKELONG(24, 22));
  SendMessage(tb, TB_SETMAXTEXTROWS, 1, 0);

  // list style with mixed buttons: only BTNS_SHOWTEXT buttons show labels,
  // auto-size buttons take their own width
  SetWindowLong(tb, GWL_STYLE, GetWindowLong(tb, GWL_STYLE) | TBSTYLE_LIST);
  SendMessage(tb, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  TBBUTTONINFOA bi{sizeof bi};
  bi.dwMask = TBIF_STYLE;
  bi.fsStyle = BTNS_SHOWTEXT | BTNS_AUTOSIZE;
  EXPECT_TRUE(SendMessage(tb, TB_SETBUTTONINFO, 2, (LPARAM)&bi));
  // Button 1 lacks BTNS_SHOWTEXT, so its label is ignored and only the image width of 24 is left.
  EXPECT_EQ(rectOf(1).right - rectOf(1).left, 24);
  EXPECT_GT(rectOf(2).right - rectOf(2).left, 24 + 20);

  // button info by command and by index
  char text[32] = "";
  // Starts from a fresh record, so that the fields of the previous request are not carried along.
  bi = TBBUTTONINFOA{sizeof bi};
  bi.dwMask = TBIF_COMMAND | TBIF_IMAGE | TBIF_TEXT | TBIF_STATE | TBIF_STYLE | TBIF_SIZE;
  bi.pszText = text;
  // Three bytes hold one two-byte character and the terminator. Half of a character must not be
  // left at the cut.
  bi.cchText = 3;  // cut to the buffer
  // The result is the button's index: command 2 stands at index 1.
  EXPECT_EQ(SendMessage(tb, TB_GETBUTTONINFO, 2, (LPARAM)&bi), 1);
  EXPECT_EQ(bi.iImage, 1);
  EXPECT_EQ(bi.cx, rectOf(2).right - rectOf(2).left);
  EXPECT_STREQ(text, "\xb1\xa3");  // the first character of "保存"
  // With TBIF_BYINDEX the same wParam of 2 means the third button, whose command is 3.
  bi.dwMask = TBIF_BYINDEX | TBIF_COMMAND;
  EXPECT_EQ(SendMessage(tb, TB_GETBUTTONINFO, 2, (LPARAM)&bi), 2);
  EXPECT_EQ(bi.idCommand, 3);
  EXPECT_EQ(SendMessage(tb, TB_GETBUTTONINFO, 99, (LPARAM)&bi), -1);
  // setting a text, an image and a fixed width
  bi = TBBUTTONINFOA{sizeof bi};
  bi.dwMask = TBIF_TEXT | TBIF_IMAGE | TBIF_SIZE;
  bi.pszText = (LPSTR) "另存";
  bi.iImage = 5;
  bi.cx = 70;
  EXPECT_TRUE(SendMessage(tb, TB_SETBUTTONINFO, 1, (LPARAM)&bi));
  EXPECT_EQ(SendMessage(tb, TB_GETBUTTONTEXT, 1, (LPARAM)buf), 4);
  EXPECT_STREQ(buf, "另存");
  EXPECT_EQ(SendMessage(tb, TB_GETBITMAP, 1, 0), 5);
  EXPECT_EQ(rectOf(1).right - rectOf(1).left, 70);
  EXPECT_FALSE(SendMessage(tb, TB_SETBUTTONINFO, 99, (LPARAM)&bi));
}

TEST_F(ToolbarTest, InsertDeleteMoveAndHitTest) {
  make(0, {button(0, 1), button(1, 2), separator(8), button(2, 3)});
  // Inserted at index 1, between commands 1 and 2, it makes the order 1, 9, 2, separator, 3.
  TBBUTTON nb = button(3, 9);
  EXPECT_TRUE(SendMessage(tb, TB_INSERTBUTTON, 1, (LPARAM)&nb));
  EXPECT_EQ(SendMessage(tb, TB_COMMANDTOINDEX, 9, 0), 1);
  EXPECT_TRUE(SendMessage(tb, TB_DELETEBUTTON, 0, 0));
  EXPECT_EQ(items(TBN_DELETINGBUTTON), std::vector<int>{1});
  EXPECT_FALSE(SendMessage(tb, TB_DELETEBUTTON, 10, 0));
  // now 9, 2, sep, 3
  EXPECT_TRUE(SendMessage(tb, TB_MOVEBUTTON, 0, 3));
  TBBUTTON got{};
  EXPECT_TRUE(SendMessage(tb, TB_GETBUTTON, 3, (LPARAM)&got));
  EXPECT_EQ(got.idCommand, 9);
  EXPECT_EQ(got.iBitmap, 3);
  EXPECT_FALSE(SendMessage(tb, TB_GETBUTTON, 4, (LPARAM)&got));
  // 2, sep, 3, 9 at 0, 24, 32, 56
  struct Hit {
    // A hit on a button gives its index, and a negative result means no button was hit. x = 27
    // falls on the separator at index 1 and gives -1; x = 300 lies past the four entries and gives
    // -4.
    int x;
    LRESULT index;
  } hits[] = {{5, 0}, {27, -1}, {40, 2}, {60, 3}, {300, -4}};
  for (auto& h : hits) {
    POINT p{h.x, rectOf(2).top + 5};
    EXPECT_EQ(SendMessage(tb, TB_HITTEST, 0, (LPARAM)&p), h.index) << h.x;
  }
  // the indent moves every button
  SendMessage(tb, TB_SETINDENT, 10, 0);
  EXPECT_EQ(rectOf(2).left, 10);
}

TEST_F(ToolbarTest, WrapsIntoRows) {
  std::vector<TBBUTTON> bs;
  // The strip has only six images, so the last four buttons reuse the first ones.
  for (int i = 0; i < 10; ++i) bs.push_back(button(i % 6, 100 + i));
  // The two CCS styles keep the bar from fitting itself to the parent, so the width of 100 set
  // next stays in force.
  make(TBSTYLE_WRAPABLE | CCS_NORESIZE | CCS_NOPARENTALIGN, bs);
  MoveWindow(tb, 0, 0, 100, 100, TRUE);
  // four buttons fit in 100 pixels
  EXPECT_EQ(SendMessage(tb, TB_GETROWS, 0, 0), 3);
  // 100 / 24 leaves room for four buttons, so the rows hold 4, 4 and 2, and command 104 opens the
  // second.
  EXPECT_EQ(rectOf(104).left, 0);
  EXPECT_EQ(rectOf(104).top, rectOf(100).top + 22);
  // An automatic break is recorded in the state of the last button of a row.
  EXPECT_TRUE(SendMessage(tb, TB_GETSTATE, 103, 0) & TBSTATE_WRAP);
  RECT r{};
  // wParam holds the wanted rows and whether more are acceptable; lParam receives the resulting
  // bounds. Two rows of five buttons are 120 wide.
  SendMessage(tb, TB_SETROWS, MAKEWPARAM(2, TRUE), (LPARAM)&r);
  EXPECT_EQ(SendMessage(tb, TB_GETROWS, 0, 0), 2);
  EXPECT_EQ(r.right, 5 * 24);
  EXPECT_EQ(rectOf(105).left, 0);
  // nine rows of ten buttons cannot be had: fewer, or with `larger` more
  SendMessage(tb, TB_SETROWS, MAKEWPARAM(9, FALSE), (LPARAM)&r);
  // One button per row makes ten rows and two make five, with nothing between. A request for nine
  // therefore ends at five, or at ten when larger is allowed.
  EXPECT_EQ(SendMessage(tb, TB_GETROWS, 0, 0), 5);
  SendMessage(tb, TB_SETROWS, MAKEWPARAM(9, TRUE), (LPARAM)&r);
  EXPECT_EQ(SendMessage(tb, TB_GETROWS, 0, 0), 10);

  // a non-wrapable toolbar keeps one row except where a button says wrap
  SetWindowLong(tb, GWL_STYLE, GetWindowLong(tb, GWL_STYLE) & ~TBSTYLE_WRAPABLE);
  // The earlier layouts left wrap bits in the states, and each of them would still break the row,
  // so all are reset first.
  for (int i = 0; i < 10; ++i) SendMessage(tb, TB_SETSTATE, 100 + i, MAKELONG(TBSTATE_ENABLED, 0));
  EXPECT_EQ(SendMessage(tb, TB_GETROWS, 0, 0), 1);
  SendMessage(tb, TB_SETSTATE, 101, MAKELONG(TBSTATE_ENABLED | TBSTATE_WRAP, 0));
  EXPECT_EQ(SendMessage(tb, TB_GETROWS, 0, 0), 2);
  EXPECT_EQ(rectOf(102).left, 0);
}

TEST_F(ToolbarTest, AlignsOnItsParent) {
  // The flags tell what survives a resize: bottom for a bar at the lower edge, keepPlace for one
  // that keeps its top, keepSize for one that keeps its width and height.
  struct Case {
    DWORD style;
    bool bottom, keepPlace, keepSize;
  } cases[] = {{0, false, false, false},
               {CCS_BOTTOM, true, false, false},
               {CCS_NOPARENTALIGN, false, true, false},
               {CCS_NORESIZE, false, true, true}};
  for (auto& c : cases) {
    make(c.style, {button(0, 1)});
    // A place and size that none of the automatic alignments would choose, so a bar left alone can
    // be told from one that was moved.
    MoveWindow(tb, 5, 50, 60, 60, TRUE);
    MoveWindow(parent, 0, 0, 300, 200, TRUE);
    SendMessage(tb, TB_AUTOSIZE, 0, 0);
    RECT r = clientRectIn(tb);
    RECT pc;
    GetClientRect(parent, &pc);
    if (c.keepSize) {
      EXPECT_EQ(r.right - r.left, 60) << c.style;
      EXPECT_EQ(r.bottom - r.top, 60) << c.style;
    } else {
      EXPECT_EQ(r.bottom - r.top, 4 + 22 + 2) << c.style;
    }
    // A kept place wins over the edge: 50 is the top given above, otherwise the bar sits at the
    // lower edge or at 0.
    int expectTop = c.keepPlace ? 50 : c.bottom ? pc.bottom - (r.bottom - r.top) : 0;
    EXPECT_EQ(r.top, expectTop) << c.style;
    if (!c.keepPlace) {
      EXPECT_EQ(r.right - r.left, pc.right) << c.style;
    }
    // the parent's WM_SIZE passed on realigns the bar
    MoveWindow(parent, 0, 0, 250, 150, TRUE);
    SendMessage(tb, WM_SIZE, 0, 0);
    r = clientRectIn(tb);
    if (!c.keepPlace) {
      EXPECT_EQ(r.right, 250) << c.style;
    }
    if (c.bottom) {
      EXPECT_EQ(r.bottom, 150) << c.style;
    }
    // The loop builds a new bar each time round, so this one is released here. The members are set
    // to null so that TearDown does not free the last pair again.
    DestroyWindow(tb);
    DeleteObject(strip);
    tb = nullptr;
    strip = nullptr;
  }
}

TEST_F(ToolbarTest, HotItemFollowsTheMouse) {
  // The third button has state 0 and is therefore disabled.
  make(TBSTYLE_FLAT, {button(0, 1), button(1, 2), button(2, 3, 0, 0)});
  RECT sr = ScreenRect(tb);
  RECT a = rectOf(1), b = rectOf(2), c = rectOf(3);
  MouseMove(sr.left + a.left + 5, sr.top + a.top + 5);
  Pump();
  EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), 0);
  MouseMove(sr.left + b.left + 5, sr.top + b.top + 5);
  Pump();
  EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), 1);
  // a disabled button is never hot
  MouseMove(sr.left + c.left + 5, sr.top + c.top + 5);
  Pump();
  EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), -1);
  // The last entry is 0 because moving onto the disabled button makes nothing hot.
  EXPECT_EQ(items(TBN_HOTITEMCHANGE), (std::vector<int>{1, 2, 0}));
  // the parent may refuse a change
  notifyHandler() = [](NMHDR* h, LRESULT* r) {
    if (h->code != TBN_HOTITEMCHANGE) return false;
    *r = 1;
    return true;
  };
  // The handler's nonzero answer refuses the change, so the hot item stays at -1 although the
  // mouse is over button 1.
  MouseMove(sr.left + a.left + 5, sr.top + a.top + 5);
  Pump();
  EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), -1);
  notifyHandler() = nullptr;
  // TB_SETHOTITEM takes an index and returns the previous one, here still -1.
  EXPECT_EQ(SendMessage(tb, TB_SETHOTITEM, 1, 0), -1);
  EXPECT_EQ(SendMessage(tb, TB_GETHOTITEM, 0, 0), 1);
}

TEST_F(ToolbarTest, CustomDrawPerButton) {
  make(0,
       {button(0, 1), separator(), button(1, 2, TBSTYLE_CHECK, TBSTATE_ENABLED | TBSTATE_CHECKED), button(2, 3, 0, 0)});
  // Keeps the compared fields by value, since the notification record is valid only during the
  // call.
  struct Seen {
    DWORD stage;
    DWORD_PTR id;
    UINT state;
  };
  std::vector<Seen> seen;
  notifyHandler() = [&](NMHDR* h, LRESULT* r) {
    if (h->code != NM_CUSTOMDRAW) return false;
    NMTBCUSTOMDRAW* cd = (NMTBCUSTOMDRAW*)h;
    seen.push_back({cd->nmcd.dwDrawStage, cd->nmcd.dwItemSpec, cd->nmcd.uItemState});
    // Asking for item notifications here is what makes the per-button stages arrive; otherwise the
    // handler would see only the first stage.
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) *r = CDRF_NOTIFYITEMDRAW;
    else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.dwItemSpec == 1) {
      // the parent paints button 1 itself
      HBRUSH br = CreateSolidBrush(RGB(10, 200, 30));
      // Fills the button through the device context of the notification. The skip answer that
      // follows keeps the toolbar from painting its own button over it.
      FillRect(cd->nmcd.hdc, &cd->nmcd.rc, br);
      DeleteObject(br);
      *r = CDRF_SKIPDEFAULT;
    } else *r = CDRF_DODEFAULT;
    return true;
  };
  InvalidateRect(tb, nullptr, TRUE);
  Pump();
  SaveWindowPNG(parent, (suitepaths::BinaryDir() + "/toolbar_cd.png").c_str());
  // One entry for the whole bar and one for each of the three buttons; the separator gets none.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].stage, (DWORD)CDDS_PREPAINT);
  EXPECT_EQ(seen[1].id, 1u);
  EXPECT_EQ(seen[2].id, 2u);
  EXPECT_TRUE(seen[2].state & CDIS_CHECKED);
  EXPECT_EQ(seen[3].id, 3u);
  EXPECT_TRUE(seen[3].state & CDIS_DISABLED);
  RECT r = rectOf(1);
  RECT w = clientRectIn(tb);
  // Offsets 12 and 11 are the middle of a 24 by 22 button.
  EXPECT_EQ(WindowPixel(parent, w.left + r.left + 12, w.top + r.top + 11), RGB(10, 200, 30));
  // the image of button 2 (green) is drawn by the toolbar
  RECT r2 = rectOf(2);
  EXPECT_EQ(WindowPixel(parent, w.left + (r2.left + r2.right) / 2 + 1, w.top + (r2.top + r2.bottom) / 2 + 1),
            RGB(0, 160, 0));
}

TEST_F(ToolbarTest, ImageListsForNormalHotAndDisabledButtons) {
  make(TBSTYLE_FLAT, {button(0, 1), button(1, 2)});
  HIMAGELIST il = ImageList_Create(20, 18, ILC_COLOR32, 2, 0);
  HIMAGELIST hot = ImageList_Create(20, 18, ILC_COLOR32, 2, 0);
  HIMAGELIST dis = ImageList_Create(20, 18, ILC_COLOR32, 2, 0);
  // The three lists get different colours, so a single pixel tells which one a button was drawn
  // from.
  HBITMAP a = makeStrip({RGB(200, 0, 0), RGB(0, 0, 200)}, 20, 18),
          b = makeStrip({RGB(0, 200, 0), RGB(0, 200, 0)}, 20, 18),
          c = makeStrip({RGB(90, 90, 90), RGB(90, 90, 90)}, 20, 18);
  ImageList_Add(il, a, nullptr);
  ImageList_Add(hot, b, nullptr);
  ImageList_Add(dis, c, nullptr);
  EXPECT_EQ((HIMAGELIST)SendMessage(tb, TB_SETIMAGELIST, 0, (LPARAM)il), nullptr);
  SendMessage(tb, TB_SETHOTIMAGELIST, 0, (LPARAM)hot);
  SendMessage(tb, TB_SETDISABLEDIMAGELIST, 0, (LPARAM)dis);
  EXPECT_EQ((HIMAGELIST)SendMessage(tb, TB_GETIMAGELIST, 0, 0), il);
  // the buttons take the image size of the list
  EXPECT_EQ(SendMessage(tb, TB_GETBUTTONSIZE, 0, 0), MAKELONG(20 + 8, 18 + 7));
  RECT w = clientRectIn(tb);
  // Paints whatever is pending before reading the pixel, since the state changes below may only
  // have invalidated the button.
  auto centre = [&](int id) {
    RECT r = rectOf(id);
    UpdateWindow(tb);
    return WindowPixel(parent, w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2);
  };
  EXPECT_EQ(centre(2), RGB(0, 0, 200));
  SendMessage(tb, TB_ENABLEBUTTON, 2, FALSE);
  EXPECT_EQ(centre(2), RGB(90, 90, 90));
  // The hot item is an index, so 0 is the button with command 1; -1 below means no hot button.
  SendMessage(tb, TB_SETHOTITEM, 0, 0);
  EXPECT_EQ(centre(1), RGB(0, 200, 0));
  SendMessage(tb, TB_SETHOTITEM, (WPARAM)-1, 0);
  EXPECT_EQ(centre(1), RGB(200, 0, 0));
  // The bar goes before the image lists because it still refers to them and does not own them.
  // With tb set to null, TearDown does not destroy the window a second time.
  DestroyWindow(tb);
  tb = nullptr;
  for (HIMAGELIST l : {il, hot, dis}) ImageList_Destroy(l);
  for (HBITMAP x : {a, b, c}) DeleteObject(x);
}

// A registry of its own while the test lasts, then the run's again.
class ToolbarRegistryTest : public ToolbarTest {
 protected:
  // The folder must be declared before the variable, whose initial value is the folder's path.
  // Members are destroyed in reverse order, so the variable is released while the folder still
  // exists.
  suitepaths::TempFolder folder{"tbreg"};
  suitepaths::ScopedVariable registry{"PLATFORM_REGISTRY_DIR", folder.path()};
};

TEST_F(ToolbarRegistryTest, SaveAndRestoreRoundTrip) {
  make(0, {button(0, 1), separator(), button(1, 2, TBSTYLE_CHECK), button(2, 3)});
  SendMessage(tb, TB_CHECKBUTTON, 2, MAKELONG(TRUE, 0));
  TBSAVEPARAMS sp{HKEY_CURRENT_USER, "Software\\Test\\Bars", "Main"};
  // the parent puts 8 bytes of its own before the records
  notifyHandler() = [](NMHDR* h, LRESULT*) {
    if (h->code == TBN_SAVE) {
      NMTBSAVE* s = (NMTBSAVE*)h;
      if (s->iItem == -1) {
        s->cbData += 8;
        s->pData = (DWORD*)GlobalAlloc(GMEM_FIXED, s->cbData);
        s->pData[0] = 7;
        s->pData[1] = 2;
        // pData points to DWORDs, so adding 2 skips exactly the 8 bytes of the header.
        s->pCurrent = s->pData + 2;
      }
    } else if (h->code == TBN_RESTORE) {
      NMTBRESTORE* s = (NMTBRESTORE*)h;
      if (s->iItem == -1) {
        EXPECT_EQ(s->pData[0], 7u);
        s->pCurrent = s->pData + 2;
        // The block is 56 bytes: 56 - 8 = 48, and with 12 bytes per record that makes 4 buttons.
        s->cButtons = (int)(s->cbData - 8) / s->cbBytesPerRecord;
      }
    }
    return false;
  };
  EXPECT_TRUE(SendMessage(tb, TB_SAVERESTORE, TRUE, (LPARAM)&sp));
  HKEY key;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Test\\Bars", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueEx(key, "Main", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, (DWORD)REG_BINARY);
  // The parent's 8 bytes and four records of 12 each; the separator is saved like a button.
  EXPECT_EQ(size, 8u + 4 * 12);
  // One call for the header, with item -1, and one for each of the four entries.
  EXPECT_EQ(count(TBN_SAVE), 5);

  // change everything, then restore
  SendMessage(tb, TB_DELETEBUTTON, 1, 0);
  SendMessage(tb, TB_MOVEBUTTON, 0, 2);
  SendMessage(tb, TB_CHECKBUTTON, 2, MAKELONG(FALSE, 0));
  TBBUTTON extra = button(4, 50);
  SendMessage(tb, TB_ADDBUTTONS, 1, (LPARAM)&extra);
  clear();
  EXPECT_TRUE(SendMessage(tb, TB_SAVERESTORE, FALSE, (LPARAM)&sp));
  // Button 50 was not in the saved data, so restoring removes it.
  EXPECT_EQ(ids(), (std::vector<int>{1, 0, 2, 3}));
  EXPECT_TRUE(SendMessage(tb, TB_ISBUTTONCHECKED, 2, 0));
  TBBUTTON sep{};
  SendMessage(tb, TB_GETBUTTON, 1, (LPARAM)&sep);
  EXPECT_TRUE(sep.fsStyle & TBSTYLE_SEP);
  EXPECT_EQ(count(TBN_TOOLBARCHANGE), 1);

  TBSAVEPARAMS plain{HKEY_CURRENT_USER, "Software\\Test\\Bars", "Main"};
  // saved without the parent's header; a saved button that is no longer on
  // the bar comes from the parent
  notifyHandler() = nullptr;
  // The bar is now 1, separator, 2, 3, 50; it is saved like that, and then 50 is deleted from
  // index 4, so restoring has to ask the parent for it.
  SendMessage(tb, TB_ADDBUTTONS, 1, (LPARAM)&extra);
  EXPECT_TRUE(SendMessage(tb, TB_SAVERESTORE, TRUE, (LPARAM)&plain));
  SendMessage(tb, TB_DELETEBUTTON, 4, 0);
  notifyHandler() = [](NMHDR* h, LRESULT* r) {
    if (h->code != TBN_GETBUTTONINFO) return false;
    NMTOOLBAR* nm = (NMTOOLBAR*)h;
    // Only one button is on offer; returning false for the next index ends the enumeration.
    if (nm->iItem > 0) return false;
    nm->tbButton = button(4, 50);
    strcpy(nm->pszText, "五十");
    *r = TRUE;
    return true;
  };
  EXPECT_TRUE(SendMessage(tb, TB_SAVERESTORE, FALSE, (LPARAM)&plain));
  EXPECT_EQ(ids(), (std::vector<int>{1, 0, 2, 3, 50}));
  char buf[32];
  SendMessage(tb, TB_GETBUTTONTEXT, 50, (LPARAM)buf);
  EXPECT_STREQ(buf, "五十");
  // nothing saved under a name: restore fails and keeps the buttons
  TBSAVEPARAMS none{HKEY_CURRENT_USER, "Software\\Test\\Bars", "Missing"};
  EXPECT_FALSE(SendMessage(tb, TB_SAVERESTORE, FALSE, (LPARAM)&none));
  // Still five entries: a failed restore must not have emptied the bar first.
  EXPECT_EQ(ids().size(), 5u);
}

// A button the parent offers while the bar is restored keeps a text of at
// most the buffer it was given, ended there, however much the parent wrote.
TEST_F(ToolbarRegistryTest, AnOfferedTextEndsWithinItsBuffer) {
  make(0, {button(0, 1), button(1, 2)});
  TBSAVEPARAMS plain{HKEY_CURRENT_USER, "Software\\Test\\Bars", "Full"};
  EXPECT_TRUE(SendMessage(tb, TB_SAVERESTORE, TRUE, (LPARAM)&plain));
  SendMessage(tb, TB_DELETEBUTTON, 1, 0);
  // Static, so that the handler can write to it without capturing anything.
  static int given = 0;
  notifyHandler() = [](NMHDR* h, LRESULT* r) {
    if (h->code != TBN_GETBUTTONINFO) return false;
    NMTOOLBAR* nm = (NMTOOLBAR*)h;
    if (nm->iItem > 0) return false;
    nm->tbButton = button(1, 2);
    given = nm->cchText;
    // Fills all of the buffer and leaves no terminator, so the control has to set the end itself.
    memset(nm->pszText, 'x', nm->cchText);  // no end in the buffer
    *r = TRUE;
    return true;
  };
  EXPECT_TRUE(SendMessage(tb, TB_SAVERESTORE, FALSE, (LPARAM)&plain));
  EXPECT_EQ(ids(), (std::vector<int>{1, 2}));
  ASSERT_GT(given, 1);
  // A null buffer asks for the length alone. One byte of the buffer must go to the terminator, so
  // a buffer of 128 would give 127.
  EXPECT_EQ(SendMessage(tb, TB_GETBUTTONTEXT, 2, 0), given - 1);
}

}  // namespace

namespace {

// Lets the bar be customized by answering the notifications a parent receives meanwhile.
// offerButtons installs the answers after make; the tests then open the dialog and work its
// controls from a modal handler, because the call that opens it does not return until it is
// closed.
class ToolbarCustomizeTest : public ToolbarTest {
 protected:
  // The parent offers buttons 1..5 ("一".."五"); button 1 may not leave the bar.
  void offerButtons() {
    notifyHandler() = [](NMHDR* h, LRESULT* r) {
      static const char* names[] = {"一", "二", "三", "四", "五"};
      NMTOOLBAR* nm = (NMTOOLBAR*)h;
      switch (h->code) {
        case TBN_INITCUSTOMIZE:
          *r = TBNRF_HIDEHELP;
          return true;
        case TBN_GETBUTTONINFO:
          // The control asks for items 0, 1, 2 and so on; false at index 5 ends the list.
          if (nm->iItem >= 5) return false;
          // Item n carries image n and command n + 1, so command 0 stays free for separators.
          nm->tbButton = button(nm->iItem, nm->iItem + 1);
          strcpy(nm->pszText, names[nm->iItem]);
          *r = TRUE;
          return true;
        case TBN_QUERYINSERT:
          *r = TRUE;
          return true;
        // Only command 1 is refused, which makes it the fixed button of the dialog test.
        case TBN_QUERYDELETE:
          *r = nm->tbButton.idCommand != 1;
          return true;
      }
      return false;
    };
  }
};

std::vector<std::string> listTexts(HWND list) {
  std::vector<std::string> v;
  int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    char buf[64] = "";
    SendMessage(list, LB_GETTEXT, i, (LPARAM)buf);
    v.push_back(buf);
  }
  return v;
}

TEST_F(ToolbarCustomizeTest, TheDialogMovesButtonsAndAsksTheParent) {
  make(CCS_ADJUSTABLE, {button(0, 1), separator(), button(1, 2)});
  offerButtons();
  // The dialog's state is copied into these locals from the modal handler and compared after
  // TB_CUSTOMIZE has returned.
  std::vector<int> afterAdd, afterRemove, afterMove;
  std::vector<std::string> availAtStart, currentAtStart;
  DWORD firstData = 0, sepData = 0, dimData = 0;
  int itemHeight = 0;
  bool helpHidden = false;
  int calls = 0;
  SetModalHandler([&](HWND dlg) {
    // Only the first call works the dialog; later calls do nothing.
    if (calls++) return;
    HWND avail = FindControl(dlg, TBCUSTOM_AVAILABLE), cur = FindControl(dlg, TBCUSTOM_CURRENT);
    ASSERT_TRUE(avail && cur);
    helpHidden = !IsWindowVisible(FindControl(dlg, TBCUSTOM_HELP));
    availAtStart = listTexts(avail);
    currentAtStart = listTexts(cur);
    itemHeight = (int)SendMessage(avail, LB_GETITEMHEIGHT, 0, 0);
    // Entry 0 of the available list is the separator, so the first real button, "三", is entry 1.
    firstData = (DWORD)SendMessage(avail, LB_GETITEMDATA, 1, 0);
    sepData = (DWORD)SendMessage(avail, LB_GETITEMDATA, 0, 0);
    dimData = (DWORD)SendMessage(cur, LB_GETITEMDATA, 0, 0);
    SaveWindowPNG(dlg, (suitepaths::BinaryDir() + "/toolbar_customize.png").c_str());
    // add "三" before the separator
    SendMessage(avail, LB_SETCURSEL, 1, 0);
    // The selection in the current list gives the insertion point: entry 1 is the separator, and
    // the new button lands in front of it.
    SendMessage(cur, LB_SETCURSEL, 1, 0);
    Click(FindControl(dlg, TBCUSTOM_ADD));
    afterAdd = ids();
    // button 1 may not go; the separator may
    SendMessage(cur, LB_SETCURSEL, 0, 0);
    Click(FindControl(dlg, TBCUSTOM_REMOVE));
    // After the addition the list reads 一, 三, separator, 二, and the refused removal left it so;
    // the separator is therefore entry 2.
    SendMessage(cur, LB_SETCURSEL, 2, 0);
    Click(FindControl(dlg, TBCUSTOM_REMOVE));
    afterRemove = ids();
    SendMessage(cur, LB_SETCURSEL, 0, 0);
    Click(FindControl(dlg, TBCUSTOM_MOVEDOWN));
    afterMove = ids();
    Click(FindControl(dlg, TBCUSTOM_RESET));
    Click(FindControl(dlg, TBCUSTOM_CLOSE));
  });
  SendMessage(tb, TB_CUSTOMIZE, 0, 0);
  // The handler refers to this function's locals, so it is removed as soon as the dialog is done.
  SetModalHandler({});
  EXPECT_TRUE(helpHidden);
  EXPECT_EQ(itemHeight, 15 + 6);  // rows as high as an image and a margin
  EXPECT_EQ(availAtStart, (std::vector<std::string>{"分隔符", "三", "四", "五"}));
  EXPECT_EQ(currentAtStart, (std::vector<std::string>{"一", "分隔符", "二"}));
  // item data: record index and image; flags for separators and fixed buttons
  EXPECT_EQ(firstData, (DWORD)MAKELONG(2, 2));
  EXPECT_EQ(HIWORD(sepData), 0x2000);
  EXPECT_EQ(HIWORD(dimData), 0x4000);
  EXPECT_EQ(afterAdd, (std::vector<int>{1, 3, 0, 2}));
  EXPECT_EQ(afterRemove, (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(afterMove, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(ids(), (std::vector<int>{1, 0, 2}));  // reset
  EXPECT_EQ(count(TBN_BEGINADJUST), 1);
  EXPECT_EQ(count(TBN_ENDADJUST), 1);
  EXPECT_EQ(count(TBN_RESET), 1);
  // The addition, the removal of the separator, the move and the reset each count once; the
  // refused removal of button 1 does not.
  EXPECT_EQ(count(TBN_TOOLBARCHANGE), 4);
  EXPECT_EQ(items(TBN_QUERYINSERT), std::vector<int>{1});
}

TEST_F(ToolbarCustomizeTest, DoubleClickOnAnAdjustableBarOpensIt) {
  make(CCS_ADJUSTABLE, {button(0, 1)});
  offerButtons();
  HWND seen = nullptr;
  std::string caption;
  SetModalHandler([&](HWND dlg) {
    seen = dlg;
    caption = Text(dlg);
    // Posted and not sent, so the dialog handles the close after this handler has returned.
    PostMessage(dlg, WM_COMMAND, MAKEWPARAM(TBCUSTOM_CLOSE, BN_CLICKED), (LPARAM)FindControl(dlg, TBCUSTOM_CLOSE));
  });
  // The single button ends far left of x = 200, so the double click lands on the empty part of the
  // bar.
  DoubleClick(tb, 200, 10);
  Pump();
  SetModalHandler({});
  EXPECT_TRUE(seen);
  EXPECT_EQ(caption, "自定义工具栏");
  EXPECT_EQ(count(TBN_ENDADJUST), 1);
  // the parent may end the customizing before the dialog shows
  clear();
  seen = nullptr;
  notifyHandler() = [](NMHDR* h, LRESULT* r) {
    if (h->code != TBN_INITCUSTOMIZE) return false;
    *r = TBNRF_ENDCUSTOMIZE;
    return true;
  };
  // If a dialog did appear it would be noted and closed at once, so the test would fail instead of
  // waiting in it.
  SetModalHandler([&](HWND dlg) {
    seen = dlg;
    EndDialog(dlg, 0);
  });
  SendMessage(tb, TB_CUSTOMIZE, 0, 0);
  SetModalHandler({});
  EXPECT_FALSE(seen);
  // The end of the adjusting is reported even though no dialog was shown.
  EXPECT_EQ(count(TBN_ENDADJUST), 1);
}

}  // namespace
