// The standard controls: what they notify, what they keep, how they answer
// the keyboard and the mouse.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "parent_window.h"
#include "platform/controls.h"
#include "platform/winbase.h"
#include "platform/winuser.h"

using namespace platform::test;

namespace {

struct Note {
  int id;
  int code;
};
std::vector<Note> g_notes;
std::vector<UINT> g_parentMsgs;
LRESULT (*g_parentAnswer)(HWND, UINT, WPARAM, LPARAM, bool*) = nullptr;

LRESULT CALLBACK controlsParentProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  g_parentMsgs.push_back(m);
  if (m == WM_COMMAND && lp) g_notes.push_back({LOWORD(wp), HIWORD(wp)});
  if (g_parentAnswer) {
    bool handled = false;
    LRESULT r = g_parentAnswer(h, m, wp, lp, &handled);
    if (handled) return r;
  }
  return DefWindowProc(h, m, wp, lp);
}

class ControlsTest : public ::testing::Test {
 protected:
  HWND parent = nullptr;
  void SetUp() override {
    parent = ctltest::makeParentWindow("CtlParent", controlsParentProc, 400, 300);
    Pump();
    g_notes.clear();
    g_parentMsgs.clear();
  }
  void TearDown() override {
    DestroyWindow(parent);
    Pump();
    g_parentAnswer = nullptr;
  }
  HWND make(const char* cls, DWORD style, int id, const char* text = "", int x = 10, int y = 10, int cx = 120,
            int cy = 24) {
    HWND h = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent, (HMENU)(INT_PTR)id,
                            nullptr, nullptr);
    Pump();
    g_notes.clear();
    return h;
  }
  std::vector<int> codes(int id) {
    std::vector<int> v;
    for (auto& n : g_notes)
      if (n.id == id) v.push_back(n.code);
    return v;
  }
};

TEST_F(ControlsTest, ButtonsClickCheckAndGroup) {
  HWND push = make(WC_BUTTON, BS_PUSHBUTTON, 1, "确定");
  HWND check = make(WC_BUTTON, BS_AUTOCHECKBOX, 2, "确认", 10, 40);
  HWND tri = make(WC_BUTTON, BS_AUTO3STATE, 3, "三态", 10, 70);
  HWND r1 = make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 4, "买", 10, 100);
  HWND r2 = make(WC_BUTTON, BS_AUTORADIOBUTTON, 5, "卖", 10, 130);
  HWND after = make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 6, "别组", 10, 160);
  Click(push);
  EXPECT_EQ(codes(1), std::vector<int>{BN_CLICKED});
  // pressing and leaving the button before the release is no click
  g_notes.clear();
  RECT r;
  GetWindowRect(push, &r);
  MouseDown(r.left + 5, r.top + 5);
  Pump();
  EXPECT_TRUE(SendMessage(push, BM_GETSTATE, 0, 0) & BST_PUSHED);
  MouseMove(r.right + 50, r.top + 5);
  Pump();
  EXPECT_FALSE(SendMessage(push, BM_GETSTATE, 0, 0) & BST_PUSHED);
  MouseUp(r.right + 50, r.top + 5);
  Pump();
  EXPECT_TRUE(codes(1).empty());
  struct Case {
    HWND h;
    int clicks;
    LRESULT state;
  } cases[] = {
      {check, 1, BST_CHECKED}, {check, 2, BST_UNCHECKED}, {tri, 2, BST_INDETERMINATE}, {tri, 3, BST_UNCHECKED}};
  for (auto& c : cases) {
    SendMessage(c.h, BM_SETCHECK, BST_UNCHECKED, 0);
    for (int i = 0; i < c.clicks; ++i) Click(c.h);
    EXPECT_EQ(SendMessage(c.h, BM_GETCHECK, 0, 0), c.state) << GetDlgCtrlID(c.h) << " x" << c.clicks;
  }
  SendMessage(after, BM_SETCHECK, BST_CHECKED, 0);
  Click(r1);
  Click(r2);
  EXPECT_EQ(SendMessage(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(r2, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessage(after, BM_GETCHECK, 0, 0), BST_CHECKED);  // another group
  // the checked radio is the tab stop of its group
  EXPECT_TRUE(GetWindowLong(r2, GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(GetWindowLong(r1, GWL_STYLE) & WS_TABSTOP);
  // space presses and releases; BM_CLICK clicks; a disabled button does not
  g_notes.clear();
  SetFocus(push);
  Key(VK_SPACE);
  SendMessage(push, BM_CLICK, 0, 0);
  EnableWindow(push, FALSE);
  SendMessage(push, BM_CLICK, 0, 0);
  EXPECT_EQ(codes(1), (std::vector<int>{BN_CLICKED, BN_CLICKED}));
}

TEST_F(ControlsTest, OwnerDrawButtonAsksItsParent) {
  static std::vector<UINT> states;
  states.clear();
  g_parentAnswer = [](HWND, UINT m, WPARAM, LPARAM lp, bool* handled) -> LRESULT {
    if (m == WM_DRAWITEM) {
      auto d = (DRAWITEMSTRUCT*)lp;
      EXPECT_EQ(d->CtlType, (UINT)ODT_BUTTON);
      FillRect(d->hDC, &d->rcItem, (HBRUSH)GetStockObject(BLACK_BRUSH));
      states.push_back(d->itemState);
      *handled = true;
      return TRUE;
    }
    return 0;
  };
  HWND b = make(WC_BUTTON, BS_OWNERDRAW, 9, "od");
  Pump();
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(WindowPixel(b, 3, 3), RGB(0, 0, 0));
  states.clear();
  RECT r;
  GetWindowRect(b, &r);
  MouseDown(r.left + 3, r.top + 3);
  Pump();
  ASSERT_FALSE(states.empty());
  EXPECT_TRUE(states.back() & ODS_SELECTED);
  EXPECT_TRUE(states.back() & ODS_FOCUS);
  MouseUp(r.left + 3, r.top + 3);
  Pump();
  EXPECT_EQ(codes(9), (std::vector<int>{BN_HILITE, BN_UNHILITE, BN_CLICKED}));
}

// An owner whose drawing of the pressed button ends it: the press leaves
// the ended button's state alone and tells nothing more (the sanitizer
// build sees a read of the freed state otherwise).
TEST_F(ControlsTest, AnOwnerDrawButtonEndedByItsOwnersDrawingIsLeftAlone) {
  static HWND pressed = nullptr;
  g_parentAnswer = [](HWND, UINT m, WPARAM, LPARAM lp, bool* handled) -> LRESULT {
    if (m != WM_DRAWITEM) return 0;
    auto d = (DRAWITEMSTRUCT*)lp;
    if (d->itemState & ODS_SELECTED) DestroyWindow(pressed);
    *handled = true;
    return TRUE;
  };
  pressed = make(WC_BUTTON, BS_OWNERDRAW, 10, "od");
  Pump();
  g_notes.clear();
  SendMessage(pressed, BM_SETSTATE, TRUE, 0);
  EXPECT_FALSE(IsWindow(pressed));
  EXPECT_TRUE(codes(10).empty());
  g_parentAnswer = nullptr;
}

TEST_F(ControlsTest, EditTypingLimitsUndoAndClipboard) {
  HWND e = make(WC_EDIT, WS_BORDER | ES_AUTOHSCROLL, 20);
  SetFocus(e);
  g_notes.clear();
  Type("金价");
  char b[64];
  GetWindowText(e, b, sizeof b);
  EXPECT_STREQ(b, "金价");
  // each character changes once: update then change
  EXPECT_EQ(codes(20), (std::vector<int>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
  // backspace removes a whole double-byte character
  Key(VK_BACK);
  GetWindowText(e, b, sizeof b);
  EXPECT_STREQ(b, "金");
  // a limit holds back what does not fit, and says so
  SendMessage(e, EM_LIMITTEXT, 5, 0);
  g_notes.clear();
  Type("abcd");
  GetWindowText(e, b, sizeof b);
  EXPECT_STREQ(b, "金abc");
  EXPECT_EQ(codes(20).back(), EN_MAXTEXT);
  SendMessage(e, EM_SETSEL, 0, -1);
  SendMessage(e, EM_REPLACESEL, TRUE, (LPARAM) "一二三");  // 6 bytes: only two characters fit
  GetWindowText(e, b, sizeof b);
  EXPECT_STREQ(b, "一二");
  EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
  SendMessage(e, EM_UNDO, 0, 0);
  GetWindowText(e, b, sizeof b);
  EXPECT_STREQ(b, "金abc");
  // selection with the keyboard, copy and paste through the clipboard
  SendMessage(e, EM_LIMITTEXT, 0, 0);
  SendMessage(e, EM_SETSEL, 0, 0);
  Key(VK_RIGHT, {VK_SHIFT});  // selects 金 (two bytes)
  DWORD s0, s1;
  SendMessage(e, EM_GETSEL, (WPARAM)&s0, (LPARAM)&s1);
  EXPECT_EQ(s0, 0u);
  EXPECT_EQ(s1, 2u);
  Key('C', {VK_CONTROL});
  Key(VK_END);
  Key('V', {VK_CONTROL});
  GetWindowText(e, b, sizeof b);
  EXPECT_STREQ(b, "金abc金");
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE g = GetClipboardData(CF_TEXT);
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ((const char*)GlobalLock(g), "金");
  GlobalUnlock(g);
  CloseClipboard();
  // EM_SETSEL snaps into character boundaries
  SendMessage(e, EM_SETSEL, 1, 3);
  SendMessage(e, EM_GETSEL, (WPARAM)&s0, (LPARAM)&s1);
  EXPECT_EQ(s0, 0u);
  EXPECT_EQ(s1, 3u);
}

TEST_F(ControlsTest, EditStyles) {
  struct Case {
    DWORD style;
    const char* typed;
    const char* want;
  } cases[] = {
      {ES_NUMBER, "1a2", "12"}, {ES_UPPERCASE, "abC", "ABC"}, {ES_LOWERCASE, "AbC", "abc"},
      {ES_READONLY, "abc", ""}, {ES_PASSWORD, "pw", "pw"},
  };
  int id = 30;
  for (auto& c : cases) {
    HWND e = make(WC_EDIT, c.style, ++id);
    SetFocus(e);
    Type(c.typed);
    char b[32];
    GetWindowText(e, b, sizeof b);
    EXPECT_STREQ(b, c.want) << std::hex << c.style;
    if (c.style == ES_PASSWORD) {
      EXPECT_EQ(SendMessage(e, EM_GETPASSWORDCHAR, 0, 0), '*');
      SendMessage(e, EM_SETSEL, 0, -1);
      Key('C', {VK_CONTROL});  // a password is never copied
      OpenClipboard(nullptr);
      HANDLE g = GetClipboardData(CF_TEXT);
      if (g) {
        EXPECT_STRNE((const char*)GlobalLock(g), "pw");
      }
      CloseClipboard();
    }
    DestroyWindow(e);
  }
  // a multi-line edit: lines, line index and length
  HWND m = make(WC_EDIT, ES_MULTILINE | ES_WANTRETURN, 40, "", 10, 10, 200, 100);
  SetWindowText(m, "第一行\r\nsecond\r\n");
  EXPECT_EQ(SendMessage(m, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(m, EM_LINEINDEX, 1, 0), 8);
  EXPECT_EQ(SendMessage(m, EM_LINELENGTH, 8, 0), 6);
  EXPECT_EQ(SendMessage(m, EM_LINEFROMCHAR, 9, 0), 1);
  char line[16] = {};
  *(WORD*)line = sizeof line;
  EXPECT_EQ(SendMessage(m, EM_GETLINE, 1, (LPARAM)line), 6);
  EXPECT_EQ(std::string(line, 6), "second");
  EXPECT_EQ(SendMessage(m, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL, DLGC_HASSETSEL);
}

TEST_F(ControlsTest, ListBoxSelectionSortingAndNotifications) {
  HWND l = make(WC_LISTBOX, LBS_NOTIFY | LBS_SORT | WS_VSCROLL, 50, "", 10, 10, 120, 120);
  for (const char* s : {"白银", "Au", "黄金", "ag"}) SendMessage(l, LB_ADDSTRING, 0, (LPARAM)s);
  char b[32];
  std::vector<std::string> order;
  for (int i = 0; i < 4; ++i) {
    SendMessage(l, LB_GETTEXT, i, (LPARAM)b);
    order.push_back(b);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"ag", "Au", "白银", "黄金"}));  // case-insensitive, GBK order
  EXPECT_EQ(SendMessage(l, LB_FINDSTRING, -1, (LPARAM) "AU"), 1);
  EXPECT_EQ(SendMessage(l, LB_FINDSTRINGEXACT, -1, (LPARAM) "a"), LB_ERR);
  SendMessage(l, LB_SETITEMDATA, 2, 0xABCD);
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 2, 0), 0xABCD);
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 9, 0), LB_ERR);
  // messages select silently; the user's clicks and keys notify
  SendMessage(l, LB_SETCURSEL, 1, 0);
  EXPECT_TRUE(codes(50).empty());
  RECT r;
  SendMessage(l, LB_GETITEMRECT, 2, (LPARAM)&r);
  Click(l, r.left + 2, r.top + 2);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 2);
  Key(VK_DOWN);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 3);
  Sleep(GetDoubleClickTime() + 10);  // the next click is not the second of a double click
  DoubleClick(l, r.left + 2, r.top + 2);
  auto c = codes(50);
  EXPECT_EQ(std::count(c.begin(), c.end(), LBN_SELCHANGE), 3);
  EXPECT_EQ(c.back(), LBN_DBLCLK);
  EXPECT_EQ(SendMessage(l, LB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessage(l, LB_GETCURSEL, 0, 0), 1);  // follows its item
  // multiple selection
  HWND mlist = make(WC_LISTBOX, LBS_EXTENDEDSEL, 51, "", 150, 10, 120, 80);
  for (const char* s : {"a", "b", "c", "d"}) SendMessage(mlist, LB_ADDSTRING, 0, (LPARAM)s);
  SendMessage(mlist, LB_SELITEMRANGEEX, 1, 3);
  int sel[4];
  EXPECT_EQ(SendMessage(mlist, LB_GETSELITEMS, 4, (LPARAM)sel), 3);
  EXPECT_EQ(sel[0], 1);
  EXPECT_EQ(SendMessage(mlist, LB_SETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ControlsTest, OwnerDrawListMeasuresDrawsAndDeletes) {
  static int measured, drawn, deleted;
  measured = drawn = deleted = 0;
  g_parentAnswer = [](HWND, UINT m, WPARAM, LPARAM lp, bool* handled) -> LRESULT {
    if (m == WM_MEASUREITEM) {
      ((MEASUREITEMSTRUCT*)lp)->itemHeight = 20 + ((MEASUREITEMSTRUCT*)lp)->itemID;
      ++measured;
      return *handled = true, TRUE;
    }
    if (m == WM_DRAWITEM) {
      ++drawn;
      return *handled = true, TRUE;
    }
    if (m == WM_DELETEITEM) {
      EXPECT_EQ(((DELETEITEMSTRUCT*)lp)->itemData, (ULONG_PTR)0x55);
      ++deleted;
      return *handled = true, TRUE;
    }
    return 0;
  };
  HWND l = make(WC_LISTBOX, LBS_OWNERDRAWVARIABLE, 60, "", 10, 10, 120, 100);
  SendMessage(l, LB_ADDSTRING, 0, 0x55);
  SendMessage(l, LB_ADDSTRING, 0, 0x55);
  Pump();
  EXPECT_EQ(measured, 2);
  EXPECT_GE(drawn, 2);
  EXPECT_EQ(SendMessage(l, LB_GETITEMHEIGHT, 1, 0), 21);
  EXPECT_EQ(SendMessage(l, LB_GETITEMDATA, 0, 0), 0x55);
  SendMessage(l, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(deleted, 2);
}

TEST_F(ControlsTest, DropDownListComboByKeyboardAndMouse) {
  HWND c = make(WC_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL, 70, "", 10, 10, 120, 150);
  for (const char* s : {"黄金", "白银", "铂金"}) SendMessage(c, CB_ADDSTRING, 0, (LPARAM)s);
  RECT r;
  GetWindowRect(c, &r);
  EXPECT_LT(r.bottom - r.top, 40);  // the field, not the list
  const int field = r.bottom - r.top;
  // Moved to a taller rectangle it keeps the field's height too.
  MoveWindow(c, 10, 10, 140, 100, TRUE);
  GetWindowRect(c, &r);
  EXPECT_EQ(r.bottom - r.top, field);
  EXPECT_EQ(r.right - r.left, 140);
  EXPECT_FALSE(GetWindowLong(c, GWL_STYLE) & WS_VSCROLL);
  SetFocus(c);
  g_notes.clear();
  Key(VK_DOWN);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 0);
  char b[32];
  GetWindowText(c, b, sizeof b);
  EXPECT_STREQ(b, "黄金");
  EXPECT_EQ(codes(70), (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK}));
  // the mouse drops the list; a click on an item chooses it
  g_notes.clear();
  Click(c);
  EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  HWND list = nullptr;
  for (HWND h : TopLevelWindows())
    if (ClassName(h) == "ComboLBox" && IsWindowVisible(h)) list = h;
  ASSERT_NE(list, nullptr);
  RECT ir;
  SendMessage(list, LB_GETITEMRECT, 2, (LPARAM)&ir);
  Click(list, ir.left + 3, ir.top + 3);
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
  auto v = codes(70);
  EXPECT_EQ(v.front(), CBN_DROPDOWN);
  EXPECT_NE(std::find(v.begin(), v.end(), CBN_SELCHANGE), v.end());
  EXPECT_NE(std::find(v.begin(), v.end(), CBN_CLOSEUP), v.end());
  // Esc in the dropped list puts the old choice back
  Key(VK_F4);
  EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  Key(VK_UP);
  Key(VK_ESCAPE);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
  // Dropped with the last entry chosen, the list of three that it holds
  // whole is not scrolled: the first entry is at the top.
  Key(VK_F4);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
  SendMessage(list, LB_GETITEMRECT, 0, (LPARAM)&ir);
  EXPECT_EQ(ir.top, 0);
  Key(VK_ESCAPE);
  EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, 1, 0), 4);
  EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, 7, (LPARAM)b), CB_ERR);
}

TEST_F(ControlsTest, DropDownComboEditsItsText) {
  HWND c = make(WC_COMBOBOX, CBS_DROPDOWN, 80, "", 10, 10, 120, 150);
  SendMessage(c, CB_ADDSTRING, 0, (LPARAM) "上海");
  HWND edit = GetWindow(c, GW_CHILD);
  ASSERT_EQ(ClassName(edit), "Edit");
  SetFocus(c);
  EXPECT_EQ(GetFocus(), edit);
  g_notes.clear();
  Type("香港");
  char b[32];
  GetWindowText(c, b, sizeof b);
  EXPECT_STREQ(b, "香港");
  auto v = codes(80);
  EXPECT_EQ(std::count(v.begin(), v.end(), CBN_EDITCHANGE), 2);
  // The combo's own writes into the edit are no edits by the user.
  g_notes.clear();
  SendMessage(c, CB_SETCURSEL, 0, 0);
  GetWindowText(c, b, sizeof b);
  EXPECT_STREQ(b, "上海");
  SendMessage(c, CB_RESETCONTENT, 0, 0);
  GetWindowText(c, b, sizeof b);
  EXPECT_STREQ(b, "");
  v = codes(80);
  EXPECT_EQ(std::count(v.begin(), v.end(), CBN_EDITCHANGE), 0);
  EXPECT_EQ(std::count(v.begin(), v.end(), CBN_EDITUPDATE), 0);
}

TEST_F(ControlsTest, ScrollBarControl) {
  HWND s = make(WC_SCROLLBAR, SBS_HORZ, 90, "", 10, 10, 200, 16);
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 500, 0};
  EXPECT_EQ(SetScrollInfo(s, SB_CTL, &si, TRUE), 90);  // clamped to max - page + 1
  EXPECT_EQ(GetScrollPos(s, SB_CTL), 90);
  static std::vector<int> codesSeen;
  codesSeen.clear();
  g_parentAnswer = [](HWND, UINT m, WPARAM wp, LPARAM, bool*) -> LRESULT {
    if (m == WM_HSCROLL) codesSeen.push_back(LOWORD(wp));
    return 0;
  };
  Click(s, 3, 8);    // left arrow
  Click(s, 197, 8);  // right arrow
  EXPECT_EQ(codesSeen, (std::vector<int>{SB_LINELEFT, SB_ENDSCROLL, SB_LINERIGHT, SB_ENDSCROLL}));
  int lo, hi;
  GetScrollRange(s, SB_CTL, &lo, &hi);
  EXPECT_EQ(hi, 99);
}

// The thumb's loop looks at the button and the capture whenever it wakes:
// a release another handler took ends the drag where the thumb was dragged
// to, a capture another window took ends it there too, untold. Its idle
// steps run in turn: a move with the button held, then what ends the loop;
// an idle beyond them means the loop waited for what had already happened
// (it is then ended with a release).
TEST_F(ControlsTest, TheScrollBarThumbEndsOnAReleaseOrACaptureThatWentElsewhere) {
  HWND s = make(WC_SCROLLBAR, SBS_HORZ, 91, "", 10, 10, 200, 16);
  HWND other = make(WC_STATIC, 0, 92, "", 10, 100, 50, 20);
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
  static std::vector<std::pair<int, int>> scrolls;
  g_parentAnswer = [](HWND, UINT m, WPARAM wp, LPARAM, bool*) -> LRESULT {
    if (m == WM_HSCROLL) scrolls.push_back({LOWORD(wp), HIWORD(wp)});
    return 0;
  };
  static int idles;
  static bool takeCapture;
  static POINT grab;
  static HWND taker;
  taker = other;
  SetModalHandler([](HWND h) {
    const int step = idles++;
    if (step == 0) return MouseMove(grab.x + 60, grab.y);
    if (step == 1) {
      if (takeCapture) {
        SetCapture(taker);
      } else {
        MouseUp(grab.x + 60, grab.y);
        MSG up;
        while (PeekMessage(&up, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
        }
      }
      PostMessage(h, WM_NULL, 0, 0);
      return;
    }
    POINT at;
    GetCursorPos(&at);
    MouseUp(at.x, at.y);
  });
  for (const bool capture : {false, true}) {
    SCOPED_TRACE(capture ? "a capture taken" : "a release taken");
    SetScrollInfo(s, SB_CTL, &si, TRUE);
    grab = POINT{GetSystemMetrics(SM_CXHSCROLL) + 3 + (capture ? 1 : 0), 8};  // on the thumb, apart
    ClientToScreen(s, &grab);
    scrolls.clear();
    idles = 0;
    takeCapture = capture;
    MouseMove(grab.x, grab.y);
    MouseDown(grab.x, grab.y);
    Pump();
    if (GetCapture()) ReleaseCapture();
    EXPECT_EQ(idles, 2) << "the loop waited for what had happened";
    ASSERT_GE(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0].first, SB_THUMBTRACK);
    const int dragged = scrolls[0].second;
    EXPECT_GT(dragged, 0);
    EXPECT_EQ(scrolls.back().first, SB_ENDSCROLL);
    EXPECT_EQ(scrolls.size(), capture ? 2u : 3u);
    if (!capture) EXPECT_EQ(scrolls[1], std::make_pair((int)SB_THUMBPOSITION, dragged));
    if (idles > 2) Pump();
    MouseMove(0, 0);
    Pump();
  }
  SetModalHandler(nullptr);
}

// A subclassed edit filters what it is typed, the way applications
// restrict input fields.
static WNDPROC g_editOld;
static LRESULT CALLBACK digitsOnly(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CHAR && wp >= 0x20 && (wp < '0' || wp > '9') && wp != '.') return 0;
  return CallWindowProc(g_editOld, h, m, wp, lp);
}

TEST_F(ControlsTest, SubclassedEditFiltersInput) {
  HWND e = make(WC_EDIT, 0, 95);
  g_editOld = (WNDPROC)SetWindowLongPtr(e, GWLP_WNDPROC, (LONG_PTR)digitsOnly);
  SetFocus(e);
  Type("12a.5元");
  char b[32];
  GetWindowText(e, b, sizeof b);
  EXPECT_STREQ(b, "12.5");
}

TEST_F(ControlsTest, ParentChoosesColours) {
  static HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  g_parentAnswer = [](HWND, UINT m, WPARAM wp, LPARAM, bool* handled) -> LRESULT {
    if (m == WM_CTLCOLORSTATIC) {
      SetBkMode((HDC)wp, TRANSPARENT);
      *handled = true;
      return (LRESULT)yellow;
    }
    return 0;
  };
  HWND s = make(WC_STATIC, SS_LEFT, 99, "", 10, 10, 50, 20);
  EXPECT_EQ(WindowPixel(s, 5, 5), RGB(255, 255, 0));
  EXPECT_EQ(SendMessage(s, WM_NCHITTEST, 0, 0), HTTRANSPARENT);  // without SS_NOTIFY
}

// Labels of check boxes, radio buttons and group boxes are written in the
// text colour the parent sets; disabled ones stay grey.
TEST_F(ControlsTest, ButtonLabelsTakeTheParentsTextColour) {
  static HBRUSH dark = CreateSolidBrush(RGB(20, 20, 40));
  g_parentAnswer = [](HWND, UINT m, WPARAM wp, LPARAM, bool* handled) -> LRESULT {
    if (m == WM_CTLCOLORSTATIC) {
      SetTextColor((HDC)wp, RGB(255, 200, 0));
      SetBkColor((HDC)wp, RGB(20, 20, 40));
      *handled = true;
      return (LRESULT)dark;
    }
    return 0;
  };
  // pixels of the label's orange, its smoothed edges included
  auto orange = [](HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) {
        COLORREF p = WindowPixel(h, x, y);
        n += GetRValue(p) > 120 && GetGValue(p) > 90 && GetBValue(p) < 60;
      }
    return n;
  };
  struct Case {
    DWORD style;
    const char* name;
  } cases[] = {{BS_AUTOCHECKBOX, "check box"}, {BS_AUTORADIOBUTTON, "radio button"}, {BS_GROUPBOX, "group box"}};
  int id = 300;
  for (const Case& c : cases) {
    HWND b = make(WC_BUTTON, c.style, id++, "黄金白银", 10, 10, 120, 40);
    EXPECT_GT(orange(b), 10) << c.name;
    EnableWindow(b, FALSE);
    Pump();
    EXPECT_EQ(orange(b), 0) << c.name << " disabled";
    DestroyWindow(b);
  }
}

}  // namespace
