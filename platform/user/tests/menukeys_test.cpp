// The menu bar by keyboard: Alt, F10 and Alt+letter enter it; arrows,
// Enter, Esc and mnemonics move through the bar and its pop-ups; the owner
// sees the menu messages in the system's order and answers WM_MENUCHAR.
#include <gtest/gtest.h>

#include "platform/base/tests/suite_paths.h"
#include "test_util.h"
#include "platform/user_test.h"

#include <functional>
#include <string>
#include <vector>

using namespace platform::test;

namespace {

constexpr UINT kOpen = 101, kSave = 102, kExit = 103, kRecentA = 111, kRecentB = 112;
constexpr UINT kCopy = 201, kPaste = 202, kSelectAll = 203, kAppend = 204;
constexpr UINT kOptions = 301, kDrawn = 302, kStock = 303;

// A script entry: a virtual key pressed and released, or (chr) a character
// that arrives as WM_CHAR on its own.
constexpr UINT chr(char c) { return 0x10000 | (unsigned char)c; }

void press(const std::vector<UINT>& keys) {
  for (UINT k : keys) {
    if (k & 0x10000) {
      char s[2] = {(char)(k & 0xFF), 0};
      Type(s);
    } else {
      Key(k);
    }
  }
}

class MenuKeysTest : public ::testing::Test {
 protected:
  HWND w = nullptr;
  HMENU bar = nullptr, file = nullptr, recent = nullptr, edit = nullptr, tools = nullptr;

  void SetUp() override {
    bar = CreateMenu();
    file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, kOpen, "打开(&O)\tCtrl+O");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING | MF_GRAYED, kSave, "保存(&S)");
    recent = CreatePopupMenu();
    AppendMenu(recent, MF_STRING, kRecentA, "&1 行情.txt");
    AppendMenu(recent, MF_STRING, kRecentB, "&2 成交.txt");
    AppendMenu(file, MF_POPUP, (UINT_PTR)recent, "最近(&R)");
    AppendMenu(file, MF_STRING, kExit, "退出(&X)");
    edit = CreatePopupMenu();
    AppendMenu(edit, MF_STRING | MF_GRAYED, kCopy, "复制(&C)");
    AppendMenu(edit, MF_STRING, kPaste, "粘贴(&P)");
    AppendMenu(edit, MF_STRING, kSelectAll, "全选(&A)");
    AppendMenu(edit, MF_STRING, kAppend, "追加(&A)");
    tools = CreatePopupMenu();
    AppendMenu(tools, MF_STRING, kOptions, "选项(&O)...");
    AppendMenu(tools, MF_OWNERDRAW, kDrawn, (LPCSTR)0x1234);
    AppendMenu(tools, MF_STRING, kStock, "&股票");  // its mnemonic is a double-byte character
    AppendMenu(bar, MF_POPUP, (UINT_PTR)file, "文件(&F)");
    AppendMenu(bar, MF_POPUP, (UINT_PTR)edit, "编辑(&E)");
    AppendMenu(bar, MF_POPUP, (UINT_PTR)tools, "工具&&选项(&T)");
    w = testutil::makeTop("键盘菜单", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 360, 240);
    SetMenu(w, bar);
    SetFocus(w);
    Pump();
    testutil::clear();
  }
  void TearDown() override {
    SetModalHandler(nullptr);
    testutil::g_answer = nullptr;
    DestroyWindow(w);
    DestroyMenu(bar);
    Pump();
  }

  // Which items are highlighted: "B<i>" for the bar, then each pop-up that
  // has one, and how many pop-up windows are open ("p<n>").
  std::string State() {
    std::string s;
    auto hot = [](HMENU m) {
      for (int i = 0; i < GetMenuItemCount(m); ++i)
        if (GetMenuState(m, i, MF_BYPOSITION) & MF_HILITE) return i;
      return -1;
    };
    int popups = 0;
    for (HWND t : TopLevelWindows())
      if (ClassName(t) == "#32768" && IsWindowVisible(t)) ++popups;
    if (hot(bar) >= 0) s += "B" + std::to_string(hot(bar));
    if (popups) s += " p" + std::to_string(popups);
    const std::pair<const char*, HMENU> named[] = {
        {"file", file}, {"recent", recent}, {"edit", edit}, {"tools", tools}};
    for (auto& n : named)
      if (hot(n.second) >= 0) s += std::string(" ") + n.first + std::to_string(hot(n.second));
    return s;
  }

  // Enters the menu with `enter`; once its loop is idle, `inside` runs and
  // the state is read, then the menu is ended if it still runs. Returns the
  // state; the commands that arrived are in the log.
  std::string Run(const std::function<void()>& enter, const std::function<void()>& inside) {
    static std::function<void()> script;
    static std::function<std::string()> read;
    static std::string seen;
    static bool ran;
    script = inside;
    read = [this] { return State(); };
    seen = "(never entered)";
    ran = false;
    SetModalHandler([](HWND) {
      if (ran) return;
      ran = true;
      script();
      seen = read();
      EndMenu();
    });
    enter();
    SetModalHandler(nullptr);
    Pump();
    return ran ? seen : "(never entered)";
  }

  std::vector<UINT> Commands() {
    std::vector<UINT> v;
    for (auto& r : testutil::log())
      if (r.hwnd == w && r.msg == WM_COMMAND) v.push_back(LOWORD(r.wp));
    return v;
  }
};

TEST_F(MenuKeysTest, KeySequencesMoveThroughTheBarAndItsPopups) {
  auto alt = [] { Key(VK_MENU); };
  struct Case {
    const char* what;
    std::function<void()> enter;
    std::vector<UINT> keys;
    std::string state;  // when the keys are done ("" once the menu has ended)
    UINT command;       // 0: none
  } cases[] = {
      {"Alt alone highlights the first bar item", alt, {}, "B0", 0},
      {"F10 does too", [] { Key(VK_F10); }, {}, "B0", 0},
      {"Right moves along the bar and wraps", alt, {VK_RIGHT, VK_RIGHT, VK_RIGHT}, "B0", 0},
      {"Left wraps to the last", alt, {VK_LEFT}, "B2", 0},
      {"Down opens the pop-up on its first item", alt, {VK_DOWN}, "B0 p1 file0", 0},
      {"Enter opens it too", alt, {VK_RETURN}, "B0 p1 file0", 0},
      {"Up opens it on its last item", alt, {VK_UP}, "B0 p1 file4", 0},
      {"arrows skip the separator and the grayed item", alt, {VK_DOWN, VK_DOWN}, "B0 p1 file3", 0},
      {"and wrap", alt, {VK_DOWN, VK_UP}, "B0 p1 file4", 0},
      {"Enter runs the item", alt, {VK_DOWN, VK_RETURN}, "", kOpen},
      {"Right on a sub-menu item opens it", alt, {VK_DOWN, VK_DOWN, VK_RIGHT}, "B0 p2 file3 recent0", 0},
      {"Left in a sub-menu closes it", alt, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT}, "B0 p1 file3", 0},
      {"Enter in a sub-menu runs its item", alt, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, "", kRecentB},
      {"Right on a plain item opens the next bar pop-up", alt, {VK_DOWN, VK_RIGHT}, "B1 p1 edit1", 0},
      {"Left in the first pop-up opens the last bar pop-up", alt, {VK_DOWN, VK_LEFT}, "B2 p1 tools0", 0},
      {"Esc in a pop-up goes back to the bar", alt, {VK_DOWN, VK_ESCAPE}, "B0", 0},
      {"a second Esc leaves", alt, {VK_DOWN, VK_ESCAPE, VK_ESCAPE}, "", 0},
      {"Esc on the bar leaves", alt, {VK_ESCAPE}, "", 0},
      {"Alt leaves", alt, {VK_DOWN, VK_MENU}, "", 0},
      {"F10 leaves", alt, {VK_RIGHT, VK_F10}, "", 0},
      {"a mnemonic on the bar opens its pop-up", alt, {'E'}, "B1 p1 edit1", 0},
      {"a mnemonic in a pop-up runs its item", alt, {VK_DOWN, 'X'}, "", kExit},
      {"upper case matches as well", alt, {VK_DOWN, chr('X')}, "", kExit},
      {"a sub-menu's mnemonic opens it", alt, {VK_DOWN, 'R'}, "B0 p2 file3 recent0", 0},
      {"a grayed item's mnemonic selects it but does not run it", alt, {VK_DOWN, 'S'}, "B0 p1 file2", 0},
      {"a mnemonic shared by two items selects them in turn", alt, {'E', 'A'}, "B1 p1 edit2", 0},
      {"and on to the next", alt, {'E', 'A', 'A'}, "B1 p1 edit3", 0},
      {"Alt+letter opens the bar item of that mnemonic", [] { Key('F', {VK_MENU}); }, {}, "B0 p1 file0", 0},
      {"\"&&\" is no mnemonic; the one after it is", [] { Key('T', {VK_MENU}); }, {}, "B2 p1 tools0", 0},
      {"Alt held on after Alt+letter repeats without leaving",
       [] { Key('F', {VK_MENU}); },
       {VK_MENU},
       "B0 p1 file0",
       0},
      {"Alt+letter then keys", [] { Key('F', {VK_MENU}); }, {VK_DOWN, VK_DOWN, VK_RETURN}, "", kExit},
      {"lead bytes never match a double-byte mnemonic",
       alt,
       {VK_LEFT, VK_DOWN, chr('\xB9'), chr('\xC9')},
       "B2 p1 tools0",
       0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    testutil::clear();
    std::vector<UINT> keys = c.keys;
    EXPECT_EQ(Run(c.enter, [&] { press(keys); }), c.state);
    EXPECT_EQ(Commands(), c.command ? std::vector<UINT>{c.command} : std::vector<UINT>{});
    EXPECT_EQ(State(), "") << "nothing stays highlighted";
  }
}

TEST_F(MenuKeysTest, TheOwnerSeesTheMenuMessagesInOrder) {
  const std::vector<UINT> menuMsgs{WM_SYSCOMMAND, WM_ENTERMENULOOP,   WM_INITMENU,     WM_INITMENUPOPUP,
                                   WM_MENUSELECT, WM_UNINITMENUPOPUP, WM_EXITMENULOOP, WM_COMMAND};
  Run([] { Key(VK_MENU); }, [] { press({VK_DOWN, VK_RETURN}); });
  auto v = testutil::messages(w, menuMsgs);
  EXPECT_EQ(v, (std::vector<UINT>{WM_SYSCOMMAND, WM_ENTERMENULOOP, WM_INITMENU, WM_MENUSELECT, WM_INITMENUPOPUP,
                                  WM_MENUSELECT, WM_UNINITMENUPOPUP, WM_MENUSELECT, WM_EXITMENULOOP, WM_COMMAND}))
      << testutil::names(v);
  std::vector<testutil::Rec> r;
  for (auto& x : testutil::log())
    if (x.hwnd == w && std::find(menuMsgs.begin(), menuMsgs.end(), x.msg) != menuMsgs.end()) r.push_back(x);
  ASSERT_EQ(r.size(), 10u);
  EXPECT_EQ(r[0].wp, (WPARAM)SC_KEYMENU);
  EXPECT_EQ(r[0].lp, 0);
  EXPECT_EQ(r[1].wp, (WPARAM)FALSE) << "the bar's loop, not a pop-up's";
  EXPECT_EQ((HMENU)r[2].wp, bar);
  // the bar item: its position, as a pop-up
  EXPECT_EQ(r[3].wp, MAKEWPARAM(0, MF_POPUP | MF_HILITE));
  EXPECT_EQ((HMENU)r[3].lp, bar);
  EXPECT_EQ((HMENU)r[4].wp, file);
  EXPECT_EQ(r[4].lp, MAKELPARAM(0, FALSE));
  // the item: its command
  EXPECT_EQ(r[5].wp, MAKEWPARAM(kOpen, MF_HILITE));
  EXPECT_EQ((HMENU)r[5].lp, file);
  EXPECT_EQ(r[7].wp, MAKEWPARAM(0, 0xFFFF));
  EXPECT_EQ(r[7].lp, 0);
  EXPECT_EQ(r[9].wp, MAKEWPARAM(kOpen, 0)) << "as a mouse choice sends it";
  EXPECT_EQ(r[9].lp, 0);
  // a sub-menu closed by keyboard: its parent item is announced again
  testutil::clear();
  Run([] { Key(VK_MENU); }, [] { press({VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT}); });
  std::vector<WPARAM> selects;
  for (auto& x : testutil::log())
    if (x.hwnd == w && x.msg == WM_MENUSELECT) selects.push_back(x.wp);
  ASSERT_GE(selects.size(), 2u);
  EXPECT_EQ(selects[selects.size() - 2], MAKEWPARAM(3, MF_POPUP | MF_HILITE)) << "最近, after its sub-menu";
  // Alt+letter: the character comes with the system command
  testutil::clear();
  Run([] { Key('E', {VK_MENU}); }, [] {});
  ASSERT_FALSE(testutil::log().empty());
  auto first = std::find_if(testutil::log().begin(), testutil::log().end(),
                            [&](const testutil::Rec& x) { return x.hwnd == w && x.msg == WM_SYSCOMMAND; });
  ASSERT_NE(first, testutil::log().end());
  EXPECT_EQ(first->wp, (WPARAM)SC_KEYMENU);
  EXPECT_EQ(first->lp, 'e');
  EXPECT_EQ(testutil::messages(w, {WM_INITMENUPOPUP, WM_EXITMENULOOP}),
            (std::vector<UINT>{WM_INITMENUPOPUP, WM_EXITMENULOOP}));
}

// Keys between the Alt press and its release, or a click, make it no tap;
// a letter nobody has is a beep and opens nothing.
TEST_F(MenuKeysTest, OnlyAnAltPressedAloneEntersTheBar) {
  struct Case {
    const char* what;
    std::function<void()> keys;
    bool entered;
  } cases[] = {
      {"Alt alone", [] { Key(VK_MENU); }, true},
      {"Alt with a key between",
       [] {
         KeyDown(VK_MENU);
         Pump();
         Key(VK_SHIFT);
         KeyUp(VK_MENU);
         Pump();
       },
       false},
      {"Shift+F10", [] { Key(VK_F10, {VK_SHIFT}); }, false},
      {"Alt+letter of no item", [] { Key('Q', {VK_MENU}); }, false},
      {"Alt+Tab", [] { Key(VK_TAB, {VK_MENU}); }, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    testutil::clear();
    static bool entered;
    entered = false;
    SetModalHandler([](HWND) {
      entered = true;
      EndMenu();
    });
    c.keys();
    SetModalHandler(nullptr);
    Pump();
    EXPECT_EQ(entered, c.entered);
    EXPECT_TRUE(testutil::messages(w, {WM_INITMENUPOPUP}).empty());
  }
  SetModalHandler([](HWND) { EndMenu(); });  // should the bar open after all
  // a window that takes the F10 press for itself (a hot key) keeps the bar shut
  testutil::g_answer = [](HWND, UINT m, WPARAM wp, LPARAM, bool* handled) -> LRESULT {
    if (m == WM_SYSKEYDOWN && wp == VK_F10) *handled = true;
    return 0;
  };
  testutil::clear();
  Key(VK_F10);
  EXPECT_TRUE(testutil::messages(w, {WM_ENTERMENULOOP}).empty());
  testutil::g_answer = nullptr;
  // a window without a menu bar: nothing to enter
  SetMenu(w, nullptr);
  testutil::clear();
  Key(VK_MENU);
  Key('F', {VK_MENU});
  EXPECT_TRUE(testutil::messages(w, {WM_ENTERMENULOOP}).empty());
  SetModalHandler(nullptr);
  SetMenu(w, bar);
}

// An unmatched character asks the owner (WM_MENUCHAR) and does what it
// answers.
TEST_F(MenuKeysTest, MenuCharAnswersAreHonoured) {
  static LRESULT answer;
  static std::vector<testutil::Rec> asked;
  testutil::g_answer = [](HWND, UINT m, WPARAM wp, LPARAM lp, bool* handled) -> LRESULT {
    if (m != WM_MENUCHAR) return 0;
    asked.push_back({nullptr, m, wp, lp});
    *handled = true;
    return answer;
  };
  struct Case {
    const char* what;
    std::function<void()> enter;
    std::vector<UINT> keys;
    LRESULT answer;
    std::string state;
    UINT command;
    WPARAM asked;  // what WM_MENUCHAR carried
    HMENU* menu;
  } cases[] = {
      {"MNC_IGNORE keeps the pop-up as it was",
       [] { Key(VK_MENU); },
       {VK_LEFT, VK_DOWN, 'Z'},
       MAKELRESULT(0, MNC_IGNORE),
       "B2 p1 tools0",
       0,
       MAKEWPARAM('z', MF_POPUP),
       &tools},
      {"MNC_CLOSE ends the menu",
       [] { Key(VK_MENU); },
       {VK_LEFT, VK_DOWN, 'Z'},
       MAKELRESULT(0, MNC_CLOSE),
       "",
       0,
       MAKEWPARAM('z', MF_POPUP),
       &tools},
      {"MNC_EXECUTE runs the owner-drawn item",
       [] { Key(VK_MENU); },
       {VK_LEFT, VK_DOWN, 'Z'},
       MAKELRESULT(1, MNC_EXECUTE),
       "",
       kDrawn,
       MAKEWPARAM('z', MF_POPUP),
       &tools},
      {"MNC_SELECT highlights it",
       [] { Key(VK_MENU); },
       {VK_LEFT, VK_DOWN, 'Z'},
       MAKELRESULT(1, MNC_SELECT),
       "B2 p1 tools1",
       0,
       MAKEWPARAM('z', MF_POPUP),
       &tools},
      {"on the bar: MNC_EXECUTE opens the item",
       [] { Key('Z', {VK_MENU}); },
       {},
       MAKELRESULT(1, MNC_EXECUTE),
       "B1 p1 edit1",
       0,
       MAKEWPARAM('z', 0),
       &bar},
      {"on the bar: MNC_IGNORE opens nothing",
       [] { Key('Z', {VK_MENU}); },
       {},
       MAKELRESULT(0, MNC_IGNORE),
       "(never entered)",
       0,
       MAKEWPARAM('z', 0),
       &bar},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    testutil::clear();
    asked.clear();
    answer = c.answer;
    std::vector<UINT> keys = c.keys;
    EXPECT_EQ(Run(c.enter, [&] { press(keys); }), c.state);
    EXPECT_EQ(Commands(), c.command ? std::vector<UINT>{c.command} : std::vector<UINT>{});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].wp, c.asked);
    EXPECT_EQ((HMENU)asked[0].lp, *c.menu);
  }
}

// An accelerator of the loop comes first: its key never reaches the menu.
TEST_F(MenuKeysTest, AcceleratorsTakeTheirKeysFirst) {
  ACCEL a[] = {{FVIRTKEY | FALT, 'F', 900}};
  HACCEL acc = CreateAcceleratorTable(a, 1);
  static HACCEL s_acc;
  static HWND s_w;
  s_acc = acc;
  s_w = w;
  auto pumpWithAccelerators = [] {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (TranslateAccelerator(s_w, s_acc, &m)) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  };
  static bool entered;
  entered = false;
  SetModalHandler([](HWND) {
    entered = true;
    EndMenu();
  });
  for (UINT vk : {(UINT)'F', (UINT)'E'}) {
    KeyDown(VK_MENU);
    pumpWithAccelerators();
    KeyDown(vk);
    pumpWithAccelerators();
    KeyUp(vk);
    KeyUp(VK_MENU);
    pumpWithAccelerators();
  }
  SetModalHandler(nullptr);
  EXPECT_EQ(Commands(), std::vector<UINT>{900});
  EXPECT_TRUE(entered) << "Alt+E, which no accelerator has, still opens its menu";
  EXPECT_EQ(testutil::messages(w, {WM_INITMENUPOPUP}).size(), 1u);
  DestroyAcceleratorTable(acc);
}

// Alt+Space: the window's system menu; its choice is a system command.
TEST_F(MenuKeysTest, AltSpaceOpensTheSystemMenu) {
  static HMENU sys;
  sys = GetSystemMenu(w, FALSE);
  testutil::clear();
  EXPECT_EQ(Run([] { Key(VK_SPACE, {VK_MENU}); }, [] { press({VK_DOWN, VK_RETURN}); }), "");
  bool sysInit = false, sysCommand = false;
  for (auto& r : testutil::log()) {
    if (r.hwnd != w) continue;
    if (r.msg == WM_INITMENUPOPUP && (HMENU)r.wp == sys && HIWORD(r.lp)) sysInit = true;
    if (r.msg == WM_SYSCOMMAND && r.wp == SC_MOVE) sysCommand = true;
  }
  EXPECT_TRUE(sysInit) << "WM_INITMENUPOPUP says it is the system menu";
  EXPECT_TRUE(sysCommand) << "the second item, by its system command";
  EXPECT_TRUE(Commands().empty());
}

POINT centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The mouse in the same loop: along the bar the pop-ups follow it, a
// sub-menu opens under it, a release on an item chooses it.
TEST_F(MenuKeysTest, TheMouseFollowsTheBarAndOpensSubMenus) {
  static HWND s_w;
  static HMENU s_bar, s_file, s_recent;
  s_w = w, s_bar = bar, s_file = file, s_recent = recent;
  static RECT fileItem;
  GetMenuItemRect(w, bar, 0, &fileItem);
  // alternate ends of the item, so that two presses are no double click
  static int side;
  side = 0;
  auto at = [] { return POINT{side ? fileItem.right - 4 : fileItem.left + 4, centre(fileItem).y}; };
  static POINT (*s_at)() = at;
  auto pressFile = [] {
    side = !side;
    POINT p = s_at();
    MouseMove(p.x, p.y);
    MouseDown(p.x, p.y);
    Pump();
  };
  auto release = [] {
    POINT p = s_at();
    MouseUp(p.x, p.y);
    Pump();
  };
  // over Edit, its pop-up takes the place of File's (nothing selected in
  // it: the mouse opened it)
  EXPECT_EQ(Run(pressFile,
                [] {
                  RECT r;
                  GetMenuItemRect(s_w, s_bar, 1, &r);
                  MouseMove(centre(r).x, centre(r).y);
                  Pump();
                }),
            "B1 p1");
  release();
  // over 最近 its sub-menu opens; a release on its second item chooses it
  testutil::clear();
  EXPECT_EQ(Run(pressFile,
                [] {
                  RECT r;
                  ASSERT_TRUE(GetMenuItemRect(nullptr, s_file, 3, &r));
                  MouseMove(centre(r).x, centre(r).y);
                  Pump();
                  ASSERT_TRUE(GetMenuItemRect(nullptr, s_recent, 1, &r)) << "the sub-menu is open";
                  MouseMove(centre(r).x, centre(r).y);
                  MouseUp(centre(r).x, centre(r).y);
                  Pump();
                }),
            "");
  release();
  EXPECT_EQ(Commands(), std::vector<UINT>{kRecentB});
  // a press outside everything cancels
  testutil::clear();
  EXPECT_EQ(Run(pressFile,
                [] {
                  RECT r;
                  GetWindowRect(s_w, &r);
                  MouseDown(r.left + 100, r.bottom - 20);
                  MouseUp(r.left + 100, r.bottom - 20);
                  Pump();
                }),
            "");
  release();
  EXPECT_TRUE(Commands().empty());
}

// WM_CANCELMODE to the menu's owner ends the menu; to another window not.
TEST_F(MenuKeysTest, CancelModeToTheOwnerEndsTheMenu) {
  static HWND s_w, other;
  s_w = w;
  other = testutil::makeTop("other", WS_OVERLAPPEDWINDOW, 400, 20, 100, 100);
  EXPECT_EQ(Run([] { Key(VK_MENU); },
                [] {
                  SendMessage(other, WM_CANCELMODE, 0, 0);
                  Key(VK_RIGHT);  // still the menu's: to Edit
                  SendMessage(s_w, WM_CANCELMODE, 0, 0);
                  Key(VK_RIGHT);  // the menu has ended: not its key any more
                }),
            "B1");
  EXPECT_EQ(State(), "");
  DestroyWindow(other);
}

// The bar in keyboard mode with the File pop-up and its sub-menu open.
TEST_F(MenuKeysTest, PictureOfTheBarWithItsPopupOpen) {
  static HWND s_w;
  s_w = w;
  static COLORREF barPixel;
  static bool saved;
  saved = false;
  Run([] { Key(VK_MENU); },
      [] {
        press({VK_DOWN, VK_DOWN, VK_RIGHT});
        std::string dir = suitepaths::BinaryDir();
        saved = SaveWindowPNG(s_w, (dir + "/menukeys_bar.png").c_str());
        for (HWND t : TopLevelWindows())
          if (ClassName(t) == "#32768") {
            RECT r;
            GetWindowRect(t, &r);
            // the File pop-up is the one further left
            RECT fr;
            GetMenuItemRect(s_w, GetMenu(s_w), 0, &fr);
            const char* name = r.left == fr.left ? "/menukeys_popup.png" : "/menukeys_submenu.png";
            saved = SaveWindowPNG(t, (dir + name).c_str()) && saved;
          }
        RECT item, wr;
        GetMenuItemRect(s_w, GetMenu(s_w), 0, &item);
        GetWindowRect(s_w, &wr);
        barPixel = WindowPixel(s_w, item.left - wr.left + 2, item.top - wr.top + 2);
      });
  EXPECT_TRUE(saved);
  EXPECT_EQ(barPixel, GetSysColor(COLOR_HIGHLIGHT)) << "the bar item of the open pop-up is highlighted";
}

}  // namespace
