// Compiled resources: strings, menus, accelerators, toolbars, lookups.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/user_resources.h"

#include "platform/winuser.h"
#include "test_util.h"
#include "tests/sample_resource.h"

namespace {

// The size given to LoadString counts the terminator, the result does not, and both count bytes.
// IDS_LONG has four characters of two bytes: with size 6 there is room for 5 bytes, the third
// character would need 6, so 4 are returned; with size 4 there is room for 3 bytes, so 2 are
// returned.
TEST(ResourceTest, StringsTruncateWithoutSplittingCharacters) {
  char b[32];
  struct Case {
    UINT id;
    int cch;
    const char* want;
    int ret;
  } cases[] = {
      {IDS_TITLE, 32, "行情", 4},
      {IDS_LONG, 32, "金价上涨", 8},  // adjacent strings join
      {IDS_LONG, 6, "金价", 4},
      {IDS_LONG, 4, "金", 2},
      {IDS_OTHER, 32, "Tab\there", 8},
      {IDS_QUOTE, 32, "say \"hi\"", 8},  // a doubled quote is a quote  // a different block of sixteen
      {IDS_TITLE + 2, 32, "", 0},        // missing in an existing block
      {9999, 32, "", 0},
  };
  for (auto& c : cases) {
    // Filled with other text so that an empty result must come from a terminator written by the
    // call, not from what the buffer held before.
    memset(b, 'x', sizeof b);
    EXPECT_EQ(LoadString(nullptr, c.id, b, c.cch), c.ret) << c.id << "/" << c.cch;
    EXPECT_STREQ(b, c.want) << c.id << "/" << c.cch;
  }
  EXPECT_EQ(LoadString(nullptr, IDS_TITLE, nullptr, 10), 0);
}

TEST(ResourceTest, AStringBlockSharedByTwoScriptsGivesEachItsStrings) {
  // a second script of the module with strings in the block of IDS_TITLE:
  // its own string is found, and the first script's strings stay first
  static std::vector<unsigned char> block;
  block.clear();
  // Appends one string as a string block stores it: a length word, then the UTF-16 units, low byte
  // first, with no terminator. A string of three units takes 8 bytes, an empty one just its two
  // length bytes.
  auto put = [](const std::u16string& s) {
    block.push_back((unsigned char)(s.size() & 0xFF));
    block.push_back((unsigned char)(s.size() >> 8));
    for (char16_t c : s) {
      block.push_back((unsigned char)(c & 0xFF));
      block.push_back((unsigned char)(c >> 8));
    }
  };
  // A block holds sixteen strings, and the low four bits of an id are its place in it. The place
  // of IDS_TITLE gets a rival text and the place four further on a new one; this needs IDS_TITLE +
  // 5 to lie in the same block.
  for (UINT i = 0; i < 16; i++)
    put((IDS_TITLE & ~15u) + i == IDS_TITLE ? u"别的" : (IDS_TITLE & ~15u) + i == IDS_TITLE + 4 ? u"第二份" : u"");
  // Type 6 is RT_STRING, and a block's name is the id divided by sixteen, plus one: id 100 would
  // be in block 7, which covers 96 to 111. The entry takes the vector's address and size, so it is
  // set up after the block is filled. Both are static because the table stays registered after the
  // test.
  static const platform::ResourceEntry entries[] = {
      {6, nullptr, (IDS_TITLE >> 4) + 1, nullptr, block.data(), block.size()}};
  platform::RegisterResources(entries, 1, &entries);
  char b[32];
  EXPECT_EQ(LoadString(nullptr, IDS_TITLE + 4, b, sizeof b), 6);
  EXPECT_STREQ(b, "第二份");
  EXPECT_EQ(LoadString(nullptr, IDS_TITLE, b, sizeof b), 4);
  EXPECT_STREQ(b, "行情");
  // Empty in the second block and absent from the first, so the search through both ends with
  // nothing.
  EXPECT_EQ(LoadString(nullptr, IDS_TITLE + 5, b, sizeof b), 0);
}

TEST(ResourceTest, FindResourceReportsWhatIsMissing) {
  EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(IDD_ORDER), RT_DIALOG), nullptr);
  // Cleared so that the code read below can be traced to the failed lookup. Id 1 is missing from a
  // type that exists, while type 77 has no resources at all, and the two give different errors.
  SetLastError(0);
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(1), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(1), MAKEINTRESOURCE(77)), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_TYPE_NOT_FOUND);
  HRSRC r = FindResource(nullptr, MAKEINTRESOURCE(IDT_TOOLS), RT_TOOLBAR);
  ASSERT_NE(r, nullptr);
  const WORD* t = (const WORD*)LockResource(LoadResource(nullptr, r));
  // Seven words: version, button width, button height and item count, then one command id for each
  // of the three items. The zero in t[5] is a separator.
  ASSERT_EQ(SizeofResource(nullptr, r), 14u);
  EXPECT_EQ(t[0], 1);
  EXPECT_EQ(t[1], 16);
  EXPECT_EQ(t[2], 15);
  EXPECT_EQ(t[3], 3);
  EXPECT_EQ(t[4], ID_FILE_OPEN);
  EXPECT_EQ(t[5], 0);
}

// A module's own resource comes before the program's of the same id and
// type; the program's handle (none) finds the program's.
TEST(ResourceTest, FindResourcePrefersTheModulesOwnResourceOfAnId) {
  static const unsigned char data[] = {1, 2};
  static const platform::ResourceEntry other[] = {{5, nullptr, IDD_ORDER, nullptr, data, sizeof data}};
  // The address of strlen lies in the C library, which makes that library the owner of this table
  // although the data is in the test program.
  platform::RegisterResources(other, 1, reinterpret_cast<const void*>(&strlen));
  Dl_info info{};
  ASSERT_TRUE(dladdr(reinterpret_cast<const void*>(&strlen), &info));
  // RTLD_NOLOAD gives a handle to the library already in memory and loads nothing. It still adds a
  // reference, which dlclose gives back at the end.
  HMODULE c = reinterpret_cast<HMODULE>(dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD));
  ASSERT_NE(nullptr, c) << info.dli_fname;
  HRSRC own = FindResource(c, MAKEINTRESOURCE(IDD_ORDER), RT_DIALOG);
  ASSERT_NE(nullptr, own);
  EXPECT_EQ(static_cast<const void*>(data), LockResource(LoadResource(c, own)));
  HRSRC program = FindResource(nullptr, MAKEINTRESOURCE(IDD_ORDER), RT_DIALOG);
  ASSERT_NE(nullptr, program);
  EXPECT_NE(static_cast<const void*>(data), LockResource(LoadResource(nullptr, program)));
  // The table must go before other tests look things up in the same library.
  platform::UnregisterResources(other);
  dlclose(c);
}

// The menus of a module are listed once each, its own only; a callback
// that says stop ends the walk.
TEST(ResourceTest, EnumResourceNamesListsTheModulesOwnResourcesOfAType) {
  // a table of another module (the C library's, by an address inside it)
  static const unsigned char data[] = {0};
  // IDR_MAIN is also the id of the program's own menu, so a listing that mixed the modules would
  // show it twice or show 7777 for the program. The ids are expected below in another order than
  // they have here.
  static const platform::ResourceEntry other[] = {{4, nullptr, 7777, nullptr, data, sizeof data},
                                                  {4, nullptr, IDR_MAIN, nullptr, data, sizeof data}};
  platform::RegisterResources(other, 2, reinterpret_cast<const void*>(&strlen));
  // Collects the ids that EnumResourceNames reports. The walk's state is a local passed through
  // the callback's parameter, which is valid because the callbacks run before the call returns.
  auto list = [](HMODULE module, LPCSTR type, bool stopAtFirst, std::vector<unsigned>* found) {
    struct Walk {
      bool stop;
      std::vector<unsigned>* found;
    } walk{stopAtFirst, found};
    return EnumResourceNames(
        module, type,
        [](HMODULE, LPCSTR, LPSTR name, LONG_PTR param) -> BOOL {
          auto* w = reinterpret_cast<Walk*>(param);
          // An integer id travels in the pointer itself; a resource with a real name is noted as
          // 0. The id is stored before the stop is reported, so a walk stopped at once still
          // yields one entry.
          w->found->push_back(IS_INTRESOURCE(name) ? unsigned(ULONG_PTR(name)) : 0u);
          return !w->stop;
        },
        reinterpret_cast<LONG_PTR>(&walk));
  };
  Dl_info info{};
  ASSERT_TRUE(dladdr(reinterpret_cast<const void*>(&strlen), &info));
  HMODULE c = reinterpret_cast<HMODULE>(dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD));
  ASSERT_NE(nullptr, c) << info.dli_fname;
  std::vector<unsigned> own, libc, first, none;
  EXPECT_TRUE(list(nullptr, RT_MENU, false, &own));
  EXPECT_EQ(std::vector<unsigned>{IDR_MAIN}, own);
  EXPECT_TRUE(list(c, RT_MENU, false, &libc));
  EXPECT_EQ((std::vector<unsigned>{IDR_MAIN, 7777}), libc);
  SetLastError(0);
  // A walk ended by its callback also returns FALSE; the last error tells it from a failure such
  // as the unknown type below.
  EXPECT_FALSE(list(c, RT_MENU, true, &first));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_ENUM_USER_STOP);
  EXPECT_EQ(std::vector<unsigned>{IDR_MAIN}, first);
  EXPECT_FALSE(list(nullptr, MAKEINTRESOURCE(77), false, &none));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_TYPE_NOT_FOUND);
  EXPECT_TRUE(none.empty());
  platform::UnregisterResources(other);
  dlclose(c);
}

TEST(ResourceTest, MenusLoadWithStatesAndSubMenus) {
  HMENU m = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_MAIN));
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(GetMenuItemCount(m), 2);
  char b[64];
  GetMenuString(m, 0, b, sizeof b, MF_BYPOSITION);
  EXPECT_STREQ(b, "文件(&F)");
  HMENU file = GetSubMenu(m, 0);
  ASSERT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuItemID(file, 0), (UINT)ID_FILE_OPEN);
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, (UINT)MF_SEPARATOR);
  GetMenuString(m, ID_FILE_OPEN, b, sizeof b, MF_BYCOMMAND);  // found in the sub-menu
  EXPECT_STREQ(b, "打开(&O)...\tCtrl+O");
  EXPECT_EQ(GetMenuState(m, ID_VIEW_GRID, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
  // CheckMenuItem returns the state before the change, hence MF_CHECKED from the call that removes
  // the mark.
  EXPECT_EQ(CheckMenuItem(m, ID_VIEW_GRID, MF_UNCHECKED), (DWORD)MF_CHECKED);
  EnableMenuItem(m, ID_FILE_EXIT, MF_GRAYED);
  EXPECT_EQ(GetMenuState(m, ID_FILE_EXIT, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
  EXPECT_TRUE(DestroyMenu(m));
  // Destroying the bar destroyed its sub-menus too, so this handle is no longer valid.
  EXPECT_FALSE(IsMenu(file));
}

// Modifiers must match exactly: Ctrl+O translates, but O alone and Ctrl+Shift+O do not. Entries
// given as characters match WM_CHAR and distinguish case, so 'g' translates and 'G' does not.
TEST(ResourceTest, AcceleratorsTranslateExactModifiers) {
  HWND h = testutil::makeTop("acc", WS_POPUP | WS_VISIBLE);
  platform::test::Pump();
  HACCEL a = LoadAccelerators(nullptr, MAKEINTRESOURCE(IDA_MAIN));
  ASSERT_NE(a, nullptr);
  // With no destination the call just returns the number of entries.
  EXPECT_EQ(CopyAcceleratorTable(a, nullptr, 0), 3);
  struct Case {
    std::vector<UINT> held;
    UINT msg;
    WPARAM key;
    int cmd;  // 0: not translated
  } cases[] = {
      {{VK_CONTROL}, WM_KEYDOWN, 'O', ID_FILE_OPEN},
      {{}, WM_KEYDOWN, 'O', 0},
      {{VK_CONTROL, VK_SHIFT}, WM_KEYDOWN, 'O', 0},
      {{VK_MENU}, WM_SYSKEYDOWN, VK_F4, ID_FILE_EXIT},
      {{}, WM_CHAR, 'g', ID_VIEW_GRID},
      {{}, WM_CHAR, 'G', 0},
  };
  for (auto& c : cases) {
    BYTE ks[256] = {};
    // 0x80 is the bit for a key held down. The message carries no modifiers, so the translation
    // has to take them from this keyboard state.
    for (UINT k : c.held) ks[k] = 0x80;
    SetKeyboardState(ks);
    testutil::clear();
    MSG m{h, c.msg, c.key, 0, 0, {}};
    int r = TranslateAccelerator(h, a, &m);
    EXPECT_EQ(r != 0, c.cmd != 0) << c.key;
    auto cmds = testutil::messages(h, {WM_COMMAND});
    if (c.cmd) {
      ASSERT_EQ(cmds.size(), 1u);
      EXPECT_EQ(LOWORD(testutil::log().back().wp), c.cmd);
      // A high word of 1 marks a command that came from an accelerator; a menu choice has 0.
      EXPECT_EQ(HIWORD(testutil::log().back().wp), 1);
    } else {
      EXPECT_TRUE(cmds.empty());
    }
  }
  // Releases the modifiers of the cases above, which would otherwise still count as held in later
  // tests.
  BYTE none[256] = {};
  SetKeyboardState(none);
  DestroyWindow(h);
}

}  // namespace

namespace {
// A pop-up menu from the compiled script: a click chooses, Esc cancels,
// keys move and Enter chooses; the owner sees the menu loop.
TEST(ResourceTest, TrackPopupMenuChoosesByMouseAndKeyboard) {
  HWND owner = testutil::makeTop("menu owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  platform::test::Pump();
  HMENU m = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_MAIN));
  HMENU file = GetSubMenu(m, 0);
  struct Case {
    std::function<void(HWND popup)> act;
    UINT want;
  } cases[] = {
      {[](HWND p) {
         RECT r;
         GetWindowRect(p, &r);
         platform::test::MouseMove(r.left + 30, r.bottom - 10);  // the last item, 退出
         platform::test::MouseDown(r.left + 30, r.bottom - 10);
         platform::test::MouseUp(r.left + 30, r.bottom - 10);
       },
       ID_FILE_EXIT},
      {[](HWND) { platform::test::Key(VK_ESCAPE); }, 0},
      {[](HWND) {
         platform::test::Key(VK_DOWN);
         platform::test::Key(VK_RETURN);
       },
       ID_FILE_OPEN},
      {[](HWND) { platform::test::Type("x"); }, ID_FILE_EXIT},  // the mnemonic
      {[](HWND p) {
         RECT r;
         GetWindowRect(p, &r);
         platform::test::MouseDown(r.right + 40, r.top);  // outside
         platform::test::MouseUp(r.right + 40, r.top);
       },
       0},
  };
  for (auto& c : cases) {
    // The handler below captures nothing and reaches these through static storage. They are
    // assigned apart from their declaration because a static's initialiser would run for the first
    // case alone.
    static std::function<void(HWND)> act;
    act = c.act;
    static bool done;
    done = false;
    // Set before the menu opens, because TrackPopupMenu does not return until the menu is closed;
    // the input has to come from inside its loop.
    platform::test::SetModalHandler([](HWND popup) {
      if (done) return;
      // Set before the input is sent, so a further call of the handler, even one made during act,
      // does not send it again.
      done = true;
      EXPECT_EQ(platform::test::ClassName(popup), "#32768");
      act(popup);
    });
    testutil::clear();
    // TPM_RETURNCMD makes the result the chosen command's id, or 0 when the menu is cancelled.
    UINT got = (UINT)TrackPopupMenu(file, TPM_RETURNCMD | TPM_LEFTALIGN, 50, 50, 0, owner, nullptr);
    EXPECT_EQ(got, c.want);
    // The owner gets these three once each and in this order, for a cancelled menu as well as for
    // a choice.
    auto v = testutil::messages(owner, {WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP});
    EXPECT_EQ(v, (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP}));
  }
  platform::test::SetModalHandler(nullptr);
  // without TPM_RETURNCMD the choice arrives as WM_COMMAND
  platform::test::SetModalHandler([](HWND) { platform::test::Key(VK_DOWN), platform::test::Key(VK_RETURN); });
  testutil::clear();
  EXPECT_TRUE(TrackPopupMenu(file, 0, 50, 50, 0, owner, nullptr));
  platform::test::SetModalHandler(nullptr);
  // Lets a WM_COMMAND that was posted reach the owner before the log is searched.
  platform::test::Pump();
  bool command = false;
  for (auto& r : testutil::log())
    if (r.hwnd == owner && r.msg == WM_COMMAND && LOWORD(r.wp) == ID_FILE_OPEN) command = true;
  EXPECT_TRUE(command);
  DestroyMenu(m);
  DestroyWindow(owner);
}

TEST(ResourceTest, MenuItemRectsOfTheBarAndOfTheTrackedPopup) {
  HWND owner = testutil::makeTop("menu bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HMENU m = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_MAIN));
  SetMenu(owner, m);
  platform::test::Pump();
  RECT first, second, wr, cr;
  ASSERT_TRUE(GetMenuItemRect(owner, m, 0, &first));
  ASSERT_TRUE(GetMenuItemRect(owner, m, 1, &second));
  GetWindowRect(owner, &wr);
  POINT client{0, 0};
  // Item rectangles are in screen coordinates, so the client area's top is converted before the
  // two are compared.
  ClientToScreen(owner, &client);
  GetClientRect(owner, &cr);
  // side by side in the bar, which lies between the caption and the client area
  EXPECT_EQ(first.right, second.left);
  EXPECT_EQ(first.top, second.top);
  EXPECT_GT(first.left, wr.left);
  EXPECT_GT(first.top, wr.top);
  EXPECT_LE(first.bottom, client.y);
  EXPECT_FALSE(GetMenuItemRect(owner, m, 99, &first));
  EXPECT_FALSE(GetMenuItemRect(owner, GetSubMenu(m, 0), 0, &first)) << "a pop-up that is not open";
  // a press on the bar item drops its pop-up down; its items have rects
  static HMENU file;
  // Static for the handler, which has no captures. The rectangles are taken while the pop-up is
  // open and checked after it has closed.
  static RECT item0, item1, popupRect;
  static bool ok;
  file = GetSubMenu(m, 0);
  ok = false;
  platform::test::SetModalHandler([](HWND popup) {
    if (ok) return;
    // An open pop-up's items are looked up with no window given, unlike those of the bar, which
    // need their owner.
    ok = GetMenuItemRect(nullptr, file, 0, &item0) && GetMenuItemRect(nullptr, file, 1, &item1);
    GetWindowRect(popup, &popupRect);
    // Closes the pop-up so that its menu loop ends and the test goes on.
    platform::test::Key(VK_ESCAPE);
  });
  RECT bar;
  // Read anew, since the variable with the first item's rectangle has been passed to two failing
  // calls.
  GetMenuItemRect(owner, m, 0, &bar);
  platform::test::MouseDown((bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2);
  platform::test::Pump();
  platform::test::SetModalHandler(nullptr);
  platform::test::MouseUp((bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2);
  platform::test::Pump();
  // False if the pop-up did not open or an item had no rectangle; the values compared below would
  // then mean nothing.
  ASSERT_TRUE(ok);
  EXPECT_EQ(item0.bottom, item1.top);
  EXPECT_GE(item0.left, popupRect.left);
  EXPECT_GE(item0.top, popupRect.top);
  EXPECT_LE(item0.right, popupRect.right);
  EXPECT_EQ(bar.bottom, popupRect.top) << "the pop-up drops down below its bar item";
  // The menu set on the window is destroyed along with it, so there is no DestroyMenu here.
  DestroyWindow(owner);
}
}  // namespace
