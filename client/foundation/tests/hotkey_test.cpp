#include <gtest/gtest.h>

#include <afxwin.h>

#include "../ConfigMgr.h"
#include "../HotKeyMgr.h"
#include "../MsgNotifyMgr.h"
#include "support.h"
#include "wnd_fixture.h"

namespace {
// The three stored lists of the built-in bindings, in key-code order.
const char kDefaultIds[] = "112∧113∧114∧115∧116∧117∧118∧119∧120∧121∧122∧123∧1179718∧1179720∧1179728∧1179729∧1179731∧";
const char kDefaultNames[] = "F1∧F2∧F3∧F4∧F5∧F6∧F7∧F8∧F9∧F10∧F11∧F12∧F∧H∧P∧Q∧S∧";
const char kDefaultTypes[] = "0∧1∧10∧9∧7∧2∧4∧3∧5∧6∧8∧11∧12∧16∧13∧14∧15∧";

std::string ReadKey(const std::string& file, const char* key) {
  return CConfigMgr::Instance().ReadIniString("Info", key, file, "<none>");
}
}  // namespace

TEST(HotKeyTable, AbsentFileGivesDefaultsThatSaveAndLoadUnchanged) {
  TempDir dir;
  CConfigMgr::Instance().BuildPaths(dir.Path());
  WriteFileBytes(dir / "Setting/keep.txt", "");  // the Setting folder exists
  CHotKeyMgr mgr;
  mgr.LoadOrDefault();
  auto defaults = mgr.GetAll();
  ASSERT_EQ(defaults.size(), 17u);
  EXPECT_EQ(std::string(mgr.GetKeyLabel(7)), "(F5)");
  EXPECT_EQ(std::string(mgr.GetKeyLabel(16)), "(Alt+H)");
  EXPECT_EQ(std::string(mgr.GetKeyLabel(99)), "");
  EXPECT_EQ(defaults.at(1179729).name, "Q");
  EXPECT_EQ(defaults.at(1179729).command, 14);

  ASSERT_TRUE(mgr.Save());
  const std::string file = CConfigMgr::Instance().GetSettingIniPath("ShortCutKey");
  EXPECT_EQ(ReadKey(file, "AllColumnIDs"), kDefaultIds);
  EXPECT_EQ(ReadKey(file, "AllColumnNames"), kDefaultNames);
  EXPECT_EQ(ReadKey(file, "AllTypes"), kDefaultTypes);

  CHotKeyMgr again;
  again.LoadOrDefault();
  auto loaded = again.GetAll();
  ASSERT_EQ(loaded.size(), defaults.size());
  for (const auto& kv : defaults) {
    ASSERT_EQ(loaded.count(kv.first), 1u) << kv.first;
    EXPECT_EQ(loaded[kv.first].key, kv.second.key);
    EXPECT_EQ(loaded[kv.first].name, kv.second.name);
    EXPECT_EQ(loaded[kv.first].command, kv.second.command);
  }
  // A saved edited table comes back as edited, not as the defaults.
  again.SetHotKey(HotKeyEntry{CHotKeyMgr::MakeKey('Z', VK_CONTROL), "Z", 7}, 116);
  ASSERT_TRUE(again.Save());
  CHotKeyMgr third;
  third.LoadOrDefault();
  EXPECT_EQ(third.GetAll().size(), 17u);
  EXPECT_EQ(std::string(third.GetKeyLabel(7)), "(Ctrl+Z)");
  EXPECT_EQ(third.GetAll().at(CHotKeyMgr::MakeKey('Z', VK_CONTROL)).name, "Z") << "stored without its modifier";
  HotKeyEntry e;
  EXPECT_FALSE(third.GetHotKey(116, e));
}

// The label names the modifier before the key; the first binding of a
// command in key-code order gives it.
TEST(HotKeyTable, TheLabelOfABindingNamesItsModifier) {
  const struct {
    int modifier, vk;
    const char* name;
    const char* label;
  } cases[] = {{0, VK_F5, "F5", "(F5)"},
               {VK_SHIFT, '7', "7", "(Shift+7)"},
               {VK_CONTROL, 'Q', "Q", "(Ctrl+Q)"},
               {VK_MENU, VK_F12, "F12", "(Alt+F12)"}};
  for (const auto& c : cases) {
    CHotKeyMgr mgr;
    mgr.SetHotKey(HotKeyEntry{CHotKeyMgr::MakeKey(c.vk, c.modifier), c.name, 18}, 0);
    EXPECT_EQ(std::string(mgr.GetKeyLabel(18)), c.label);
  }
  CHotKeyMgr both;
  both.SetHotKey(HotKeyEntry{CHotKeyMgr::MakeKey('Q', VK_CONTROL), "Q", 3}, 0);
  both.SetHotKey(HotKeyEntry{CHotKeyMgr::MakeKey('Q', VK_SHIFT), "Q", 3}, 0);
  EXPECT_EQ(std::string(both.GetKeyLabel(3)), "(Shift+Q)") << "Shift's code is the lower";
}

TEST(HotKeyTable, StoredFormOfTwoEntries) {
  TempDir dir;
  const std::string file = dir / "ShortCutKey.ini";
  CHotKeyMgr mgr;
  mgr.SetHotKey(HotKeyEntry{113, "F2", 1}, 0);
  mgr.SetHotKey(HotKeyEntry{112, "F1", 0}, 0);
  ASSERT_TRUE(mgr.Save(file));
  EXPECT_EQ(ReadKey(file, "AllColumnIDs"), "112∧113∧");
  EXPECT_EQ(ReadKey(file, "AllColumnNames"), "F1∧F2∧");
  EXPECT_EQ(ReadKey(file, "AllTypes"), "0∧1∧");
}

TEST(HotKeyTable, DamagedOrEmptyFileLoadsNothingAndFallsBackToDefaults) {
  struct Case {
    const char* what;
    const char* content;
    size_t loaded;  // entries after Load alone
  };
  const Case cases[] = {
      {"one name fewer", "[Info]\nAllColumnIDs=112∧113∧\nAllColumnNames=F1∧\nAllTypes=0∧1∧\n", 0},
      {"one type fewer", "[Info]\nAllColumnIDs=112∧113∧\nAllColumnNames=F1∧F2∧\nAllTypes=0∧\n", 0},
      {"ids missing", "[Info]\nAllColumnNames=F1∧\nAllTypes=0∧\n", 0},
      {"empty section", "[Info]\n", 0},
      {"other section", "[Keys]\nAllColumnIDs=112∧\nAllColumnNames=F1∧\nAllTypes=0∧\n", 0},
      {"no trailing separator", "[Info]\nAllColumnIDs=112∧113\nAllColumnNames=F1∧F2\nAllTypes=5∧6\n", 2},
      {"empty items skipped", "[Info]\nAllColumnIDs=∧112∧∧\nAllColumnNames=F1∧∧\nAllTypes=∧5∧\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string file = dir / "ShortCutKey.ini";
    WriteFileBytes(file, c.content);
    CHotKeyMgr mgr;
    mgr.Load(file);
    EXPECT_EQ(mgr.GetAll().size(), c.loaded);
    mgr.LoadOrDefault(file);
    EXPECT_EQ(mgr.GetAll().size(), c.loaded ? c.loaded : 17u);
  }
}

TEST(HotKeyTable, KeyNamesAndNamesToKeys) {
  struct Case {
    const char* name;
    short key;
  };
  const Case fromName[] = {
      {"F1", 112},  {"F10", 121}, {"F12", 123}, {"f5", 'f'},
      {"F13", 'F'}, {"Q", 'Q'},   {"", 0},      {"金", static_cast<short>(static_cast<signed char>('\xBD'))}};
  for (const Case& c : fromName) EXPECT_EQ(CHotKeyMgr::KeyFromName(c.name), c.key) << c.name;
  EXPECT_LT(CHotKeyMgr::KeyFromName("金"), 0);  // a GBK lead byte is sign-extended
  EXPECT_EQ(CHotKeyMgr::KeyName(112), "F1");
  EXPECT_EQ(CHotKeyMgr::KeyName(123), "F12");
  EXPECT_EQ(CHotKeyMgr::KeyName(CHotKeyMgr::MakeKey(116, VK_MENU)), "F5");  // modifier ignored
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(CHotKeyMgr::KeyFromName(CHotKeyMgr::KeyName(111 + i)), 111 + i);
}

TEST(HotKeyTable, RebindingACommandLeavesOneEntryForIt) {
  CHotKeyMgr mgr;
  mgr.SetDefaults();
  // Command 7 moves from F5 to Shift+F5.
  const int newKey = CHotKeyMgr::MakeKey(116, VK_SHIFT);
  mgr.SetHotKey(HotKeyEntry{newKey, "F5", 7}, 116);
  int count = 0;
  for (const auto& kv : mgr.GetAll()) count += kv.second.command == 7;
  EXPECT_EQ(count, 1);
  int cmd = -1;
  EXPECT_FALSE(mgr.GetCommand(116, cmd));
  ASSERT_TRUE(mgr.GetCommand(newKey, cmd));
  EXPECT_EQ(cmd, 7);
  // Storing onto a bound key replaces that binding.
  mgr.SetHotKey(HotKeyEntry{112, "F1", 40}, -1);
  ASSERT_TRUE(mgr.GetCommand(112, cmd));
  EXPECT_EQ(cmd, 40);
  EXPECT_EQ(mgr.GetAll().size(), 17u);
  // SetDefaults does not clear what is there.
  mgr.SetHotKey(HotKeyEntry{'Z', "Z", 50}, 0);
  mgr.SetDefaults();
  EXPECT_EQ(mgr.GetAll().size(), 19u);  // Shift+F5 and Z stay, F5 is back
}

namespace {
DWORD g_fakeTick = 0;
DWORD FakeTick() { return g_fakeTick; }

// A hooked thread with one focused window in the shortcut group.
class HookFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingWindows::Clear();
    g_fakeTick = GetTickCount() + 1000;
    CHotKeyMgr::SetTickSource(&FakeTick);
    wnd = wnds.Create();
    SetFocus(wnd);
    CMsgNotifyMgr::Instance().Register(CHotKeyMgr::kNotifyGroup, wnd);
    ASSERT_TRUE(mgr.InstallHook(dir / "ShortCutKey.ini"));
    ASSERT_TRUE(mgr.IsHookInstalled());
  }
  void TearDown() override {
    mgr.RemoveHook();
    CMsgNotifyMgr::Instance().Unregister(CHotKeyMgr::kNotifyGroup, wnd);
    DestroyWindow(wnd);
    CHotKeyMgr::SetTickSource(nullptr);
  }
  // The commands the group's window received, in order.
  std::vector<int> Commands() {
    platform::test::Pump();
    std::vector<int> out;
    for (const Received& r : RecordingWindows::Log())
      if (r.msg == CHotKeyMgr::kCommandMsg) out.push_back(static_cast<int>(r.wParam));
    RecordingWindows::Clear();
    return out;
  }
  // Holds the modifiers down one after another, presses the key and lets
  // everything go, each step far apart so that the repeat rule does not
  // apply.
  void Press(UINT vk, std::initializer_list<UINT> mods = {}) {
    for (UINT m : mods) {
      g_fakeTick += 1000;
      platform::test::KeyDown(m);
      platform::test::Pump();
    }
    g_fakeTick += 1000;
    platform::test::Key(vk);
    platform::test::Pump();
    for (UINT m : mods) platform::test::KeyUp(m);
    platform::test::Pump();
  }
  TempDir dir;
  RecordingWindows wnds;
  HWND wnd = nullptr;
  CHotKeyMgr mgr;
};
}  // namespace

TEST_F(HookFixture, DefaultKeysSendTheirCommandsToTheGroup) {
  Press(VK_F5);
  Press(VK_F1);
  Press('Q', {VK_MENU});
  Press('Q');  // plain Q is not bound
  EXPECT_EQ(Commands(), (std::vector<int>{7, 0, 14}));
}

TEST_F(HookFixture, OnlyTheFirstModifierCounts) {
  mgr.Clear();
  const int kAltX = 1, kCtrlS = 2, kAltAlone = 3, kPlainAlt = 4, kShiftS = 5, kCtrlAlone = 6;
  mgr.SetHotKey(HotKeyEntry{CHotKeyMgr::MakeKey('X', VK_MENU), "X", kAltX}, 0);
  mgr.SetHotKey(HotKeyEntry{CHotKeyMgr::MakeKey('S', VK_CONTROL), "S", kCtrlS}, 0);
  mgr.SetHotKey(HotKeyEntry{CHotKeyMgr::MakeKey('S', VK_SHIFT), "S", kShiftS}, 0);
  mgr.SetHotKey(HotKeyEntry{CHotKeyMgr::MakeKey(VK_MENU, VK_MENU), "", kAltAlone}, 0);
  mgr.SetHotKey(HotKeyEntry{VK_MENU, "", kPlainAlt}, 0);
  mgr.SetHotKey(HotKeyEntry{VK_CONTROL, "", kCtrlAlone}, 0);
  struct Case {
    const char* what;
    UINT vk;
    std::initializer_list<UINT> mods;
    std::vector<int> expect;
  };
  const Case cases[] = {
      {"Ctrl+Shift+S is Ctrl+S", 'S', {VK_CONTROL, VK_SHIFT}, {kCtrlS}},
      {"Shift+Ctrl+S is Ctrl+S", 'S', {VK_SHIFT, VK_CONTROL}, {kCtrlS}},
      {"Shift+S", 'S', {VK_SHIFT}, {kShiftS}},
      {"Alt+Ctrl+X is Alt+X", 'X', {VK_CONTROL, VK_MENU}, {kAltX}},
      {"plain S is not bound", 'S', {}, {}},
      // The modifier presses themselves: Alt alone is the plain Alt code;
      // Ctrl pressed while Shift is down is Shift+Ctrl, which is unbound.
      {"Alt alone", VK_MENU, {}, {kPlainAlt}},
      {"Ctrl alone", VK_CONTROL, {}, {kCtrlAlone}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Commands();
    Press(c.vk, c.mods);
    std::vector<int> got = Commands();
    // The modifiers pressed on the way (Ctrl alone first) trigger their own
    // bindings: keep only the commands of the last key.
    std::vector<int> last;
    for (int cmd : got)
      if (cmd != kPlainAlt && cmd != kCtrlAlone) last.push_back(cmd);
    if (c.vk == VK_MENU || c.vk == VK_CONTROL) last = got;
    EXPECT_EQ(last, c.expect);
  }
}

TEST_F(HookFixture, AutoRepeatTriggersAtMostOncePer100ms) {
  g_fakeTick += 1000;
  // Held F5: the first press and then repeats every 30 ms, never released.
  for (int i = 0; i < 20; ++i) {
    platform::test::KeyDown(VK_F5);
    platform::test::Pump();
    g_fakeTick += 30;
  }
  platform::test::KeyUp(VK_F5);
  // Presses at 0, 30, ..., 570 ms: commands at 0, 120, 240, 360 and 480.
  EXPECT_EQ(Commands(), std::vector<int>(5, 7));

  // Exactly 100 ms later is still too soon; 101 ms is not.
  g_fakeTick += 1000;
  platform::test::Key(VK_F6);
  platform::test::Pump();
  g_fakeTick += 100;
  platform::test::Key(VK_F7);
  platform::test::Pump();
  g_fakeTick += 1;
  platform::test::Key(VK_F8);
  platform::test::Pump();
  EXPECT_EQ(Commands(), (std::vector<int>{2, 3}));
}

TEST_F(HookFixture, ReleasesAndDisabledMainWindowSendNothing) {
  g_fakeTick += 1000;
  CHotKeyMgr::KeyboardHookProc(HC_ACTION, VK_F5, static_cast<LPARAM>(0xC0000001u));  // released
  EXPECT_TRUE(Commands().empty());

  CWinApp app("HotKeyTest");
  HWND mainWnd = wnds.Create();
  CWnd main;
  main.Attach(mainWnd);
  app.m_pMainWnd = &main;
  EnableWindow(mainWnd, FALSE);  // as while a modal dialog is up
  Press(VK_F5);
  EXPECT_TRUE(Commands().empty());
  EnableWindow(mainWnd, TRUE);
  SetFocus(wnd);
  Press(VK_F5);
  EXPECT_EQ(Commands(), std::vector<int>{7});
  // A main window that is gone counts as enabled.
  main.Detach();
  DestroyWindow(mainWnd);
  CWnd stale;
  stale.m_hWnd = mainWnd;
  app.m_pMainWnd = &stale;
  SetFocus(wnd);
  Press(VK_F1);
  EXPECT_EQ(Commands(), std::vector<int>{0});
  stale.m_hWnd = nullptr;
  app.m_pMainWnd = nullptr;
}

TEST_F(HookFixture, RemovedHookSeesNoKeys) {
  mgr.RemoveHook();
  EXPECT_FALSE(mgr.IsHookInstalled());
  Press(VK_F5);
  EXPECT_TRUE(Commands().empty());
  ASSERT_TRUE(mgr.InstallHook(dir / "ShortCutKey.ini"));
  ASSERT_TRUE(mgr.InstallHook(dir / "ShortCutKey.ini"));  // one hook only
  Press(VK_F5);
  EXPECT_EQ(Commands(), std::vector<int>{7});
}
