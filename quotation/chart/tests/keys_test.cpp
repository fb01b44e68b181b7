// The keyboard shortcut manager: key codes with modifiers, binding files
// and their failures, and the dispatch to the numbered handlers.
#include <gtest/gtest.h>

#include <afxwin.h>
#include "platform/user_test.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/KeyManager.h"
#include "quotation/chart/tests/support.h"

namespace {

// Tests the shortcut manager by writing binding files, loading them into CKeyManager's shared
// tables and sending keys through DispatchKey. The dispatch joins the key with the modifiers held
// at that moment, looks up the binding and calls the numbered handler, and the class here
// overrides some handlers to note each call. A file must therefore be loaded before a key is
// dispatched, and modifiers must be pressed before the call and released after it. The tables
// outlast a single test, so the fixture clears them at the end.
class RecordingKeys : public CKeyManager {
 public:
  int OnKeyFunction0(void* context, int value) override { return Record(0, value); }
  int OnKeyFunction4(void* context) override { return Record(4, 0); }
  int OnKeyFunction5(void* context) override { return Record(5, 0); }
  // Packs both arguments into one number so that a swap would show: repeat 3 and flags 9 give
  // 3009.
  int OnKeyFunction7(void* context, UINT repeat, UINT flags) override { return Record(7, repeat * 1000 + flags); }
  int OnKeyFunction15(void* context) override { return Record(15, 0); }
  // Returns KeyHandled, which DispatchKey passes on; the tests tell a handled key from an unbound
  // one by that answer.
  int Record(int function, int value) {
    calls.push_back({function, value});
    return KeyHandled;
  }
  std::vector<std::pair<int, int>> calls;
};

// The key goes into the high word and the modifiers into the low word: 'A' is 0x41, so with
// modifiers 0x1C the code is 0x41001C.
uint32_t Code(UINT key, uint32_t modifiers) { return (static_cast<uint32_t>(key) << 16) | modifiers; }

struct Binding {
  uint32_t code;
  int32_t function;
};

// A binding file: one page, named functions, key bindings.
void Hold(UINT key, bool down) {
  if (down) platform::test::KeyDown(key);
  else platform::test::KeyUp(key);
  // The key state changes only once the queued key message has been processed, so without this a
  // following ComposeKeyCode could still see the old state.
  platform::test::Pump();
}

void WriteKeyFile(const CString& path, const std::vector<std::pair<CString, int32_t>>& names,
                  const std::vector<Binding>& bindings) {
  CFile file(path, CFile::modeCreate | CFile::modeWrite);
  // Declared after the file, so it is destroyed first and flushes its buffer while the file is
  // still open.
  CArchive archive(&file, CArchive::store);
  // The field order and widths are the file format that the loader reads: a 32-bit page count,
  // then the page. The lists of names and bindings each begin with their own count.
  archive << static_cast<int32_t>(1) << static_cast<int32_t>(3) << CString("页") << CString("second")
          << static_cast<uint16_t>(1) << static_cast<uint16_t>(2);
  archive << static_cast<int32_t>(names.size());
  for (auto& name : names) archive << name.first << name.second;
  archive << static_cast<int32_t>(bindings.size());
  for (auto& binding : bindings) archive << binding.code << binding.function;
}

class KeyTest : public ::testing::Test {
 protected:
  // A shown window takes the synthesised keys, so the key state follows.
  void SetUp() override {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.lpszClassName = "ChartKeyTest";
    // The class stays registered between tests, so later calls fail; that does no harm, as
    // CreateWindowEx finds the existing class.
    RegisterClass(&windowClass);
    window =
        CreateWindowEx(0, "ChartKeyTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
    platform::test::Pump();
  }
  void TearDown() override {
    // The tables are static and would otherwise carry one test's bindings into the next.
    CKeyManager::ClearKeyTables();
    DestroyWindow(window);
  }
  HWND window = nullptr;
  ChartTestFolder folder;
  RecordingKeys keys;
};

TEST_F(KeyTest, ModifiersHeldNowAreComposedIntoTheLowWord) {
  EXPECT_EQ(CKeyManager::ComposeKeyCode(VK_F3), Code(VK_F3, 0));
  Hold(VK_CONTROL, true);
  EXPECT_EQ(CKeyManager::ComposeKeyCode(VK_F3), Code(VK_F3, KeyModifier::Ctrl));
  Hold(VK_SHIFT, true);
  Hold(VK_MENU, true);
  // With Ctrl, Shift and Alt all held, the low word is 0x1C.
  EXPECT_EQ(CKeyManager::ComposeKeyCode('A'), Code('A', 0x1C));
  Hold(VK_MENU, false);
  Hold(VK_SHIFT, false);
  Hold(VK_CONTROL, false);
  EXPECT_EQ(CKeyManager::ComposeKeyCode('A'), Code('A', 0));
}

// Of two entries with the same key code or the same name, the first counts: plain A runs 4, not 5,
// and 翻页 is 4, not 9. Ctrl+A is a different code and has its own binding.
TEST_F(KeyTest, TheFirstBindingOfAKeyWinsAndUnhandledIdsReachNoHandler) {
  CString path = folder.Windows("keys.dat");
  WriteKeyFile(path, {{"翻页", 4}, {"翻页", 9}, {"缩放", 5}},
               {{Code('A', 0), 4},
                {Code('A', 0), 5},
                {Code('A', KeyModifier::Ctrl), 5},
                {Code('B', 0), 2},
                {Code('C', 0), 3},
                {Code('D', 0), 7},
                {Code('E', 0), 16},
                {Code('F', 0), 0},
                {Code('G', 0), 15}});
  ASSERT_EQ(CKeyManager::LoadKeyFile(path, 1), 1);
  EXPECT_EQ(CKeyManager::GetPages().GetSize(), 1);
  EXPECT_STREQ(CKeyManager::GetPages()[0]->firstText, "页");
  EXPECT_EQ(CKeyManager::FindNamedFunction("翻页")->functionId, 4);
  struct Case {
    UINT key;
    bool ctrl;
    int answer;
    int function, value;
  } cases[] = {
      {'A', false, KeyHandled, 4, 0},     {'A', true, KeyHandled, 5, 0},     {'B', false, KeyNotHandled, -1, 0},
      {'C', false, KeyNotHandled, -1, 0}, {'D', false, KeyHandled, 7, 3009}, {'E', false, KeyNotHandled, -1, 0},
      {'F', false, KeyHandled, 0, 0},     {'G', false, KeyHandled, 15, 0},   {'Z', false, KeyNotHandled, -1, 0},
  };
  for (const Case& c : cases) {
    // The recorder keeps its calls across dispatches, so each case starts with an empty list.
    keys.calls.clear();
    if (c.ctrl) Hold(VK_CONTROL, true);
    // B, C and E are bound, but to 2, 3 and 16, which reach no handler, so they answer just like
    // Z, which has no binding.
    EXPECT_EQ(keys.DispatchKey(c.key, 3, 9, nullptr), c.answer) << char(c.key);
    if (c.ctrl) Hold(VK_CONTROL, false);
    if (c.function < 0) {
      EXPECT_TRUE(keys.calls.empty()) << char(c.key);
      continue;
    }
    ASSERT_EQ(keys.calls.size(), 1u) << char(c.key);
    EXPECT_EQ(keys.calls[0], std::make_pair(c.function, c.value)) << char(c.key);
  }
}

TEST_F(KeyTest, StoredTablesLoadBackTheSame) {
  CString path = folder.Windows("keys.dat");
  WriteKeyFile(path, {{"a", 1}}, {{Code(VK_F3, KeyModifier::Ctrl), 6}, {Code('Q', 0), 8}});
  ASSERT_EQ(CKeyManager::LoadKeyFile(path, 1), 1);
  CString copy = folder.Windows("copy.dat");
  {
    CFile file(copy, CFile::modeCreate | CFile::modeWrite);
    CArchive archive(&file, CArchive::store);
    // The inner block closes archive and file before the copy is loaded; until then part of the
    // data may still sit in the buffer.
    CKeyManager::SerializeKeyTables(archive);
  }
  ASSERT_EQ(CKeyManager::LoadKeyFile(copy, 1), 1);
  ASSERT_NE(CKeyManager::FindBinding(Code(VK_F3, KeyModifier::Ctrl)), nullptr);
  EXPECT_EQ(CKeyManager::FindBinding(Code(VK_F3, KeyModifier::Ctrl))->functionId, 6);
  EXPECT_EQ(CKeyManager::FindBinding(Code('Q', 0))->functionId, 8);
  EXPECT_EQ(CKeyManager::GetPages().GetSize(), 1);
}

TEST_F(KeyTest, ADamagedFileStaysOnTheDiskAndAMissingOneLoadsNothing) {
  CString path = folder.Windows("keys.dat");
  WriteKeyFile(path, {{"a", 1}}, {{Code('A', 0), 4}, {Code('B', 0), 5}});
  std::string whole = ReadFileBytes(folder.Native("keys.dat"));
  // A binding takes 8 bytes, a 4-byte code and a 4-byte function. Cutting 6 leaves 2 bytes of the
  // one for B, so the damage is met only after the page and the names.
  WriteFileBytes(folder.Native("keys.dat"), whole.substr(0, whole.size() - 6));
  EXPECT_EQ(CKeyManager::LoadKeyFile(path, 1), 0);
  EXPECT_TRUE(FileExists(folder.Native("keys.dat")));
  EXPECT_EQ(ReadFileBytes(folder.Native("keys.dat")).size(), whole.size() - 6);
  EXPECT_EQ(CKeyManager::GetPages().GetSize(), 1);  // read before the damage
  EXPECT_EQ(CKeyManager::FindBinding(Code('B', 0)), nullptr);

  // A count far beyond the file is refused before anything is made for it.
  WriteFileBytes(folder.Native("huge.dat"), std::string("\xff\xff\xff\x7f", 4));
  EXPECT_EQ(CKeyManager::LoadKeyFile(folder.Windows("huge.dat"), 1), 0);
  EXPECT_TRUE(FileExists(folder.Native("huge.dat")));

  EXPECT_EQ(CKeyManager::LoadKeyFile(folder.Windows("none.dat"), 0), 0);
}

TEST_F(KeyTest, ThePageStyleNamesTheTemplate) {
  WriteFileBytes(folder.Native("Setting/windowstyle.ini"),
                 "[页面风格]\r\n当前风格=K\r\n[K]\r\n风格ID=1\r\n快键模板=fast.key\r\n");
  CString keyFile = folder.Windows("Keyboard/fast.key");
  // Written just to have the Keyboard folder made, since CFile creates a file but not its folder.
  WriteFileBytes(folder.Native("Keyboard/x"), "");
  WriteKeyFile(keyFile, {}, {{Code('P', 0), 4}});
  // This has to come before LoadStyleKeyFile: it reads the current style K, whose section names
  // the key file fast.key that is then looked for in the Keyboard folder.
  ASSERT_EQ(GetPublicData()->LoadCurrentPageStyle(), 1);
  EXPECT_EQ(CKeyManager::LoadStyleKeyFile(), 1);
  EXPECT_EQ(keys.DispatchKey('P', 1, 0, nullptr), KeyHandled);
}

}  // namespace
