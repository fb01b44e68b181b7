// Compiled resources: strings, menus, accelerators, toolbars, lookups.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/winuser.h"
#include "test_util.h"
#include "tests/sample_resource.h"

namespace {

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
      {IDS_TITLE + 2, 32, "", 0},       // missing in an existing block
      {9999, 32, "", 0},
  };
  for (auto& c : cases) {
    memset(b, 'x', sizeof b);
    EXPECT_EQ(LoadString(nullptr, c.id, b, c.cch), c.ret) << c.id << "/" << c.cch;
    EXPECT_STREQ(b, c.want) << c.id << "/" << c.cch;
  }
  EXPECT_EQ(LoadString(nullptr, IDS_TITLE, nullptr, 10), 0);
}

TEST(ResourceTest, FindResourceReportsWhatIsMissing) {
  EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(IDD_ORDER), RT_DIALOG), nullptr);
  SetLastError(0);
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(1), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(1), MAKEINTRESOURCE(77)), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_TYPE_NOT_FOUND);
  HRSRC r = FindResource(nullptr, MAKEINTRESOURCE(IDT_TOOLS), RT_TOOLBAR);
  ASSERT_NE(r, nullptr);
  const WORD* t = (const WORD*)LockResource(LoadResource(nullptr, r));
  ASSERT_EQ(SizeofResource(nullptr, r), 14u);
  EXPECT_EQ(t[0], 1);
  EXPECT_EQ(t[1], 16);
  EXPECT_EQ(t[2], 15);
  EXPECT_EQ(t[3], 3);
  EXPECT_EQ(t[4], ID_FILE_OPEN);
  EXPECT_EQ(t[5], 0);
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
  EXPECT_EQ(CheckMenuItem(m, ID_VIEW_GRID, MF_UNCHECKED), (DWORD)MF_CHECKED);
  EnableMenuItem(m, ID_FILE_EXIT, MF_GRAYED);
  EXPECT_EQ(GetMenuState(m, ID_FILE_EXIT, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
  EXPECT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(IsMenu(file));
}

TEST(ResourceTest, AcceleratorsTranslateExactModifiers) {
  HWND h = testutil::makeTop("acc", WS_POPUP | WS_VISIBLE);
  platform::test::Pump();
  HACCEL a = LoadAccelerators(nullptr, MAKEINTRESOURCE(IDA_MAIN));
  ASSERT_NE(a, nullptr);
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
      EXPECT_EQ(HIWORD(testutil::log().back().wp), 1);
    } else {
      EXPECT_TRUE(cmds.empty());
    }
  }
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
    static std::function<void(HWND)> act;
    act = c.act;
    static bool done;
    done = false;
    platform::test::SetModalHandler([](HWND popup) {
      if (done) return;
      done = true;
      EXPECT_EQ(platform::test::ClassName(popup), "#32768");
      act(popup);
    });
    testutil::clear();
    UINT got = (UINT)TrackPopupMenu(file, TPM_RETURNCMD | TPM_LEFTALIGN, 50, 50, 0, owner, nullptr);
    EXPECT_EQ(got, c.want);
    auto v = testutil::messages(owner, {WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP});
    EXPECT_EQ(v, (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP}));
  }
  platform::test::SetModalHandler(nullptr);
  // without TPM_RETURNCMD the choice arrives as WM_COMMAND
  platform::test::SetModalHandler([](HWND) { platform::test::Key(VK_DOWN), platform::test::Key(VK_RETURN); });
  testutil::clear();
  EXPECT_TRUE(TrackPopupMenu(file, 0, 50, 50, 0, owner, nullptr));
  platform::test::SetModalHandler(nullptr);
  platform::test::Pump();
  bool command = false;
  for (auto& r : testutil::log())
    if (r.hwnd == owner && r.msg == WM_COMMAND && LOWORD(r.wp) == ID_FILE_OPEN) command = true;
  EXPECT_TRUE(command);
  DestroyMenu(m);
  DestroyWindow(owner);
}
}  // namespace
