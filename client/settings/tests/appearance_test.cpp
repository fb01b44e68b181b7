// The colour, font and shortcut pages and the cache clearing window alone:
// schemes that become current only when saved, the font rows, the shortcut
// editor's refusals and a binding live once saved, and the cache tables
// emptied after a confirmation, with the restart asked for only when every
// write succeeded.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/HotKeyMgr.h"
#include "client/settings/CacheDataMgrDlg.h"
#include "client/settings/ColorSettingDlg.h"
#include "client/settings/FontSettingDlg.h"
#include "client/settings/OptionSettingDlg.h"
#include "client/settings/SettingsResource.h"
#include "client/settings/ShortcutSettingDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"
#include "support.h"

using namespace settingstest;

namespace {

// ID and Name are parallel lists, so index 1 is "light" and index 2 is "deep". The background
// differs in all three sections, which lets the tests tell which scheme is in force.
const char kColorFile[] =
    "[Scheme]\nID=curscheme∧light∧deep∧\nName=当前主题∧浅色∧深色∧\n"
    "[curscheme]\nclrbk=10∧20∧30∧1\nclrText=1∧2∧3∧1\n"
    "[light]\nclrbk=200∧210∧220∧1\nclrText=5∧6∧7∧1\n"
    "[deep]\nclrbk=0∧0∧64∧1\n";

// Runs the pages inside a real options dialog over a program folder of its own. m_dialog is a
// plain pointer because OK and Cancel make the main window delete the dialog; TearDown deletes it
// only when a test left it open.
class appearance_Pages : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageBoxStandIn::Reset();
    // Written before the restart, so that the restarted program state starts from these colours.
    m_folder.Write("Setting/Color.ini", kColorFile);
    m_folder.Restart();
    m_host.reset(new HostWindow(m_log));
  }
  void TearDown() override {
    // Removed first, since a handler may hold references to locals of a test that has ended.
    platform::test::SetModalHandler({});
    if (m_dialog && ::IsWindow(m_dialog->GetSafeHwnd())) {
      m_dialog->DestroyWindow();
      delete m_dialog;
    }
    // The host goes after the dialog, which was created with it as parent.
    m_host.reset();
    MessageBoxStandIn::Reset();
    // The managers are shared by the whole process. Emptying the file and restarting keeps this
    // test's colours out of the next one.
    m_folder.Write("Setting/Color.ini", "");
    m_folder.Restart();
  }
  // The page belongs to the dialog, so the reference must not be used after Press has closed it
  // with OK or Cancel.
  template <class Page>
  Page& OpenPage(int pageId) {
    m_dialog = new COptionSettingDlg(m_host.get());
    EXPECT_TRUE(m_dialog->Create());
    m_dialog->ShowPage(pageId);
    Page* page = dynamic_cast<Page*>(m_dialog->GetCurrentPage());
    EXPECT_NE(page, nullptr);
    return *page;
  }
  void Press(int id) {
    ::SendMessage(m_dialog->GetSafeHwnd(), WM_COMMAND, WPARAM(id), 0);
    if (id != IDC_OPTION_APPLY) m_dialog = nullptr;  // the main window deleted it
  }
  // CB_SETCURSEL changes the selection without a notice to the parent, so the CBN_SELCHANGE a user
  // would cause is sent by hand.
  static void SelectScheme(CColorSettingDlg& page, int index) {
    HWND page_ = page.GetSafeHwnd();
    HWND combo = ::GetDlgItem(page_, IDC_COLOR_SCHEME);
    ::SendMessage(combo, CB_SETCURSEL, WPARAM(index), 0);
    ::SendMessage(page_, WM_COMMAND, MAKEWPARAM(IDC_COLOR_SCHEME, CBN_SELCHANGE), LPARAM(combo));
  }

  ProgramFolder m_folder;
  SeenLog m_log;
  std::unique_ptr<HostWindow> m_host;
  COptionSettingDlg* m_dialog = nullptr;
};

// The first two rows have fixed places, so the order test begins by comparing row 2 with row 3.
TEST_F(appearance_Pages, ColorRowsStartWithBackgroundAndText) {
  CColorSettingDlg& page = OpenPage<CColorSettingDlg>(11);
  ASSERT_GE(page.RowKeys().size(), 3u);
  EXPECT_EQ(page.RowKeys()[0], "clrbk");
  EXPECT_EQ(page.RowKeys()[1], "clrText");
  EXPECT_EQ(page.GetList().GetItemCount(), int(page.RowKeys().size()));
  for (const std::string& key : page.RowKeys()) EXPECT_FALSE(key.empty());
  // The rest in byte order, so capitals come before "clr".
  for (size_t row = 3; row < page.RowKeys().size(); ++row) EXPECT_LT(page.RowKeys()[row - 1], page.RowKeys()[row]);
  EXPECT_EQ(page.GetList().GetItemText(0, 1), "clrbk");
}

// Choosing a scheme changes the page's own colours at once, here to the 200, 210, 220 of "light".
// After Cancel the file text, the manager's colour and the empty message log must show that
// nothing left the page.
TEST_F(appearance_Pages, SchemeThenCancelLeavesColorsAndFileAsTheyWere) {
  GroupRecorder colors(m_log, {58});
  const std::string before = m_folder.Read("Setting/Color.ini");
  CColorSettingDlg& page = OpenPage<CColorSettingDlg>(11);
  SelectScheme(page, 1);
  EXPECT_EQ(page.PageColors().at("clrbk").color, RGB(200, 210, 220));
  Press(IDCANCEL);
  EXPECT_EQ(m_folder.Read("Setting/Color.ini"), before);
  EXPECT_EQ(CColorMgr::Instance().GetColor("clrbk"), RGB(10, 20, 30));
  EXPECT_TRUE(Only(m_log, 3146).empty());
}

// The restore button has to bring the page back from "deep" to "light". The result is then looked
// up in three places: the colour manager, the file, and the manager again after a restart.
TEST_F(appearance_Pages, SavedSchemeIsCurrentNowAndAtTheNextStart) {
  GroupRecorder colors(m_log, {58});
  CColorSettingDlg& page = OpenPage<CColorSettingDlg>(11);
  SelectScheme(page, 2);
  ClickButton(page.GetSafeHwnd(), IDC_COLOR_RESTORE);  // "light" after all
  Press(IDOK);
  EXPECT_EQ(CColorMgr::Instance().GetColor("clrbk"), RGB(200, 210, 220));
  EXPECT_EQ(Only(m_log, 3146).size(), 1u);
  // Read from "curscheme" rather than "light": saving a scheme is expected to copy its values into
  // the current section.
  char value[64] = "";
  ::GetPrivateProfileString("curscheme", "clrText", "", value, sizeof value,
                            m_folder.File("Setting/Color.ini").c_str());
  EXPECT_STREQ(value, "5∧6∧7∧1");
  m_folder.Restart();
  EXPECT_EQ(CColorMgr::Instance().GetColor("clrbk"), RGB(200, 210, 220));
}

TEST_F(appearance_Pages, FontRowsShowPointsAndStyle) {
  CFontSettingDlg& page = OpenPage<CFontSettingDlg>(10);
  struct Case {
    int height, weight, italic;
    const char* text;
  };
  // The heights fit pixels at 96 dpi: 18 * 72 / 96 = 13.5, shown as 14, while 16 gives 12 and 24
  // gives 18. The sign of the height doesn't matter. Weights 699 and 700 mark the border where
  // bold begins.
  const Case cases[] = {{18, 400, 0, "( 宋体 14 常规 )System"},
                        {-18, 700, 1, "( 宋体 14 粗体斜体 )System"},
                        {16, 699, 1, "( 宋体 12 斜体 )System"},
                        {24, 900, 0, "( 宋体 18 粗体 )System"}};
  for (const Case& c : cases) {
    FontEntry entry;
    entry.face = "宋体";
    entry.size = c.height;
    entry.weight = c.weight;
    entry.italic = c.italic;
    EXPECT_EQ(page.RowText("System", entry, "System"), c.text);
  }
}

// A save without edits must send no message and leave the file text exactly as it was. After the
// restore button, OK has to write the values of "inseparable" into "curscheme", and the size 20
// must survive a restart.
TEST_F(appearance_Pages, FontsWriteOnlyWhenChangedAndRestoreTheStoredDefaults) {
  GroupRecorder fonts(m_log, {59});
  m_folder.Write("Setting/Font.ini", "[inseparable]\nSystem=宋体∧20∧700∧0∧1\n");
  CFontSettingDlg& page = OpenPage<CFontSettingDlg>(10);
  page.Save();
  EXPECT_TRUE(Only(m_log, 3148).empty());
  EXPECT_EQ(m_folder.Read("Setting/Font.ini"), "[inseparable]\nSystem=宋体∧20∧700∧0∧1\n");
  ClickButton(page.GetSafeHwnd(), IDC_FONT_RESTORE);
  Press(IDOK);
  EXPECT_EQ(Only(m_log, 3148).size(), 1u);
  char value[64] = "";
  ::GetPrivateProfileString("curscheme", "System", "", value, sizeof value, m_folder.File("Setting/Font.ini").c_str());
  EXPECT_STREQ(value, "宋体∧20∧700∧0∧1");
  m_folder.Restart();
  EXPECT_EQ(CFontMgr::Instance().GetFonts().at("System").size, 20);
}

// The choosers are the layer's own dialogs, driven through the modal loop.
void RunChooser(std::function<void()> open, std::function<void(HWND)> step) {
  // The handler can be called repeatedly while the chooser is open; the flag lets `step` run once.
  bool ran = false;
  platform::test::SetModalHandler([&](HWND modal) {
    if (ran) return;
    ran = true;
    step(modal);
  });
  // Returns when the chooser has closed, so `step` has to end it with OK or Cancel.
  open();
  platform::test::SetModalHandler({});
  // Without this a chooser that never opened would let the test pass unnoticed.
  EXPECT_TRUE(ran);
}

// OK without an edit returns the row's present colour and must not mark the page. The second run
// enters 1, 2, 3, which must reach the page's table while the manager still has 10, 20, 30.
TEST_F(appearance_Pages, ColorChooserChangesTheRowOnlyForANewColor) {
  CColorSettingDlg& page = OpenPage<CColorSettingDlg>(11);
  RunChooser([&] { page.PickColor(0); }, [](HWND chooser) { ::SendMessage(chooser, WM_COMMAND, IDOK, 0); });
  EXPECT_FALSE(page.IsModified()) << "the same colour again";
  RunChooser([&] { page.PickColor(0); },
             [](HWND chooser) {
               ::SetDlgItemText(chooser, IDC_COLOR_RED, "1");
               ::SetDlgItemText(chooser, IDC_COLOR_GREEN, "2");
               ::SetDlgItemText(chooser, IDC_COLOR_BLUE, "3");
               ::SendMessage(chooser, WM_COMMAND, IDOK, 0);
             });
  EXPECT_TRUE(page.IsModified());
  EXPECT_EQ(page.PageColors().at("clrbk").color, RGB(1, 2, 3));
  EXPECT_EQ(CColorMgr::Instance().GetColor("clrbk"), RGB(10, 20, 30)) << "current only once saved";
}

TEST_F(appearance_Pages, FontChooserCancelledChangesNothing) {
  CFontSettingDlg& page = OpenPage<CFontSettingDlg>(10);
  const auto& keys = page.RowKeys();
  // The row is looked up by key, so the test doesn't depend on the order of the fonts. The
  // assertion after it stops the test if the key is missing, before PickFont gets a row past the
  // end.
  const int row = int(std::find(keys.begin(), keys.end(), "System") - keys.begin());
  ASSERT_LT(row, int(keys.size()));
  const int height = page.PageFonts().at("System").size;
  RunChooser([&] { page.PickFont(row); }, [](HWND chooser) { ::SendMessage(chooser, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_FALSE(page.IsModified());
  EXPECT_EQ(page.PageFonts().at("System").size, height);
  // The counterpart of the cancelled run: the same row, now accepted with another size, changes
  // the page but not yet the font manager.
  RunChooser([&] { page.PickFont(row); },
             [](HWND chooser) {
               ::SetDlgItemText(chooser, IDC_FONT_SIZE, "30");
               ::SendMessage(chooser, WM_COMMAND, IDOK, 0);
             });
  EXPECT_TRUE(page.IsModified());
  EXPECT_NE(page.PageFonts().at("System").size, height);
  EXPECT_EQ(CFontMgr::Instance().GetFonts().at("System").size, height) << "current only once saved";
}

// ---- shortcuts ----

constexpr int kF1 = 112;
// The windows key codes of F1 and F2; the tests expect these keys to belong to actions 0 and 1.
constexpr int kF2 = 113;
// A binding's key holds the modifier's key code above the low 16 bits and the key's own code in
// them: Alt is 18 and A is 65, which makes 1179713.
constexpr int kAltA = 18 * 65536 + 65;

// Finds the row through the key in its item data, since rows are sorted by key and not by action.
// An unknown action gives -1, which EditRow ignores.
int RowOfAction(CShortcutSettingDlg& page, int action) {
  for (int row = 0; row < page.GetList().GetItemCount(); ++row) {
    const int key = int(page.GetList().CListCtrl::GetItemData(row));
    if (page.PageBindings().at(key).command == action) return row;
  }
  return -1;
}

// Runs the editor on the binding of `action`; each step gets the editor at
// one idle moment.
void Edit(CShortcutSettingDlg& page, int action, std::vector<std::function<void(HWND)>> steps) {
  // Steps run in order, one per call of the handler. Once they are used up the handler does
  // nothing, so the last step to run has to close the editor or EditRow wouldn't return.
  size_t next = 0;
  platform::test::SetModalHandler([&](HWND modal) {
    if (next < steps.size()) steps[next++](modal);
  });
  page.EditRow(RowOfAction(page, action));
  platform::test::SetModalHandler({});
}

// Puts the text straight into the key box, without any key presses.
void SetKey(HWND editor, const char* text) { ::SetDlgItemText(editor, IDC_SHORTCUT_KEY, text); }
void Ok(HWND editor) { ::SendMessage(editor, WM_COMMAND, IDOK, 0); }
void Cancel(HWND editor) { ::SendMessage(editor, WM_COMMAND, IDCANCEL, 0); }

TEST_F(appearance_Pages, ShortcutEditorRefusesEmptyAndTakenKeys) {
  CShortcutSettingDlg& page = OpenPage<CShortcutSettingDlg>(13);
  struct Case {
    const char* name;
    int action;
    const char* key;
    const char* refusal;  // null: accepted
  };
  // The last case shows that a binding doesn't collide with itself: F1 already belongs to action
  // 0, the one being edited.
  const Case cases[] = {
      {"taken by action 0", 1, "F1", "快捷键已存在!"},
      {"empty", 1, "", "快捷键不能为空!"},
      {"the binding's own key again", 0, "F1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageBoxStandIn::Reset();
    // Set by the second step, which gets its turn only if the editor is still open after OK. An
    // accepted key closes the editor first, so `stayed` remains false.
    bool stayed = false;
    Edit(page, c.action,
         {[&](HWND e) {
            SetKey(e, c.key);
            Ok(e);
          },
          [&](HWND e) {
            stayed = true;
            Cancel(e);
          }});
    EXPECT_EQ(stayed, c.refusal != nullptr);
    if (c.refusal) {
      EXPECT_EQ(MessageBoxStandIn::LastText(), c.refusal);
      EXPECT_EQ(MessageBoxStandIn::LastCaption(), "提示");
    } else {
      EXPECT_EQ(MessageBoxStandIn::Count(), 0);
    }
  }
  // Refused, cancelled or accepted with the same key, the edits must leave both bindings where
  // they were.
  EXPECT_EQ(page.PageBindings().at(kF1).command, 0);
  EXPECT_EQ(page.PageBindings().at(kF2).command, 1);
}

TEST_F(appearance_Pages, ShortcutModifierBoxesHoldAtMostOne) {
  CShortcutSettingDlg& page = OpenPage<CShortcutSettingDlg>(13);
  std::string states;
  auto read = [&](HWND e) {
    // Writes one digit per box in the order Ctrl, Shift, Alt, so "001" means that Alt alone is
    // checked.
    for (int box : {IDC_SHORTCUT_CTRL, IDC_SHORTCUT_SHIFT, IDC_SHORTCUT_ALT}) states += IsChecked(e, box) ? "1" : "0";
    states += " ";
  };
  // The editor opens with Alt checked, "001". A click on Ctrl has to take Alt away, "100", and a
  // second click leaves no modifier, "000".
  Edit(page, 12,  // Alt+F
       {[&](HWND e) {
         read(e);
         ClickButton(e, IDC_SHORTCUT_CTRL);
         read(e);
         ClickButton(e, IDC_SHORTCUT_CTRL);
         read(e);
         // The modifier is shown by the boxes alone; the key box holds just the key.
         EXPECT_EQ(platform::test::Text(::GetDlgItem(e, IDC_SHORTCUT_KEY)), "F");
         Cancel(e);
       }});
  EXPECT_EQ(states, "001 100 000 ");
}

// Makes the same edit twice. The first is cancelled and must leave F2 working and send no message;
// the second is applied and must move the action to Alt+A at once and after a restart.
TEST_F(appearance_Pages, EditedShortcutIsLiveOnceSavedAndCancelKeepsTheOldOne) {
  GroupRecorder labels(m_log, {51});
  CShortcutSettingDlg* page = &OpenPage<CShortcutSettingDlg>(13);
  // Selects the old text and types over it, so this edit passes through the key box's own keyboard
  // handling, unlike SetKey.
  auto altA = [&](HWND e) {
    ClickButton(e, IDC_SHORTCUT_ALT);
    ::SetFocus(::GetDlgItem(e, IDC_SHORTCUT_KEY));
    ::SendDlgItemMessage(e, IDC_SHORTCUT_KEY, EM_SETSEL, 0, -1);
    platform::test::Type("a");
    Ok(e);
  };
  Edit(*page, 1, {altA});
  EXPECT_EQ(page->PageBindings().count(kAltA), 1u);
  EXPECT_EQ(page->PageBindings().count(kF2), 0u);
  const int row = RowOfAction(*page, 1);
  EXPECT_EQ(page->GetList().GetCellTextById(row, "shortcut"), "Alt+A");
  int action = -1;
  // The page's table already has the new key here, while the manager must not know it before a
  // save.
  EXPECT_FALSE(CHotKeyMgr::Instance().GetCommand(kAltA, action));
  Press(IDCANCEL);
  EXPECT_FALSE(CHotKeyMgr::Instance().GetCommand(kAltA, action));
  EXPECT_TRUE(CHotKeyMgr::Instance().GetCommand(kF2, action));
  EXPECT_TRUE(Only(m_log, 3139).empty());

  // Cancel deleted the first dialog with its page, so the pointer has to be renewed.
  page = &OpenPage<CShortcutSettingDlg>(13);
  Edit(*page, 1, {altA});
  // Apply saves and leaves the dialog open, which is why Press keeps m_dialog in this case.
  Press(IDC_OPTION_APPLY);
  ASSERT_TRUE(CHotKeyMgr::Instance().GetCommand(kAltA, action));
  EXPECT_EQ(action, 1);
  EXPECT_FALSE(CHotKeyMgr::Instance().GetCommand(kF2, action));
  EXPECT_EQ(Only(m_log, 3139).size(), 1u);
  // Cancelling after Apply must not take the applied binding back; the restart then reads it from
  // the file.
  Press(IDCANCEL);
  m_folder.Restart();
  ASSERT_TRUE(CHotKeyMgr::Instance().GetCommand(kAltA, action));
  EXPECT_EQ(action, 1);
}

// ---- cache clearing ----

const char* const kCacheKeys[] = {"city_code",      "store_code",        "code_table", "prod_code",
                                  "variety",        "VARIETY_SUBSTITUE", "Branch",     "VARIETY_ETF",
                                  "VARIETY_OFFSET", "query_list_table"};
// These keys live in the section "FeeTemplate", the ones above in "Info".
const char* const kFeeKeys[] = {"alm_b_fare_list", "alm_m_fare_list"};

class appearance_CacheClearing : public ::testing::Test {
 protected:
  void SetUp() override { MessageBoxStandIn::Reset(); }
  void TearDown() override {
    if (m_window && ::IsWindow(m_window->GetSafeHwnd())) m_window->DestroyWindow();
    delete m_window;
    MessageBoxStandIn::Reset();
  }
  // Gives each key the value "x", so an emptied key can be told from one that wasn't touched.
  void FillCache() {
    std::string text = "[Info]\n";
    for (const char* key : kCacheKeys) text += std::string(key) + "=x\n";
    text += "[FeeTemplate]\n";
    for (const char* key : kFeeKeys) text += std::string(key) + "=x\n";
    m_folder.Write("ServerData.ini", text);
  }
  // "key=value" of every cache key, "key?" for a missing one.
  std::string Cache() {
    std::string out;
    auto one = [&](const char* section, const char* key) {
      char value[32] = "";
      const std::string file = m_folder.File("ServerData.ini");
      // The default "?" comes back for a missing key alone, while an emptied key yields a length
      // of 0. Missing therefore reads "Branch? " and emptied reads "Branch= ".
      if (::GetPrivateProfileString(section, key, "?", value, sizeof value, file.c_str()) == 1 && value[0] == '?')
        out += std::string(key) + "? ";
      else out += std::string(key) + "=" + value + " ";
    };
    for (const char* key : kCacheKeys) one("Info", key);
    for (const char* key : kFeeKeys) one("FeeTemplate", key);
    return out;
  }
  // The text Cache gives when every key is present and empty, in the same order of keys.
  std::string AllEmpty() {
    std::string out;
    for (const char* key : kCacheKeys) out += std::string(key) + "= ";
    for (const char* key : kFeeKeys) out += std::string(key) + "= ";
    return out;
  }
  void Open() {
    m_window = new CCacheDataMgrDlg(&m_host);
    ASSERT_TRUE(m_window->Create());
  }
  // Counts the close messages with wParam 0 and lParam 1, the form in which a restart is asked
  // for; other closes are left out.
  size_t Restarts() {
    size_t count = 0;
    for (const Seen& seen : Only(m_log, WM_CLOSE))
      if (seen.wParam == 0 && seen.lParam == 1) ++count;
    return count;
  }

  ProgramFolder m_folder;
  SeenLog m_log;
  HostWindow m_host{m_log};
  CCacheDataMgrDlg* m_window = nullptr;
};

TEST_F(appearance_CacheClearing, OpeningAsksThenEmptiesEveryTableAndRestarts) {
  struct Case {
    const char* name;
    bool filled;
  };
  for (const Case& c : {Case{"filled cache", true}, Case{"no cache file yet", false}}) {
    SCOPED_TRACE(c.name);
    // With no file at all the keys must still be there afterwards, present and empty, just as when
    // a filled cache is cleared.
    if (c.filled) FillCache();
    else ::unlink(m_folder.File("ServerData.ini").c_str());
    // Both cases share one log, so the counts below would otherwise include the messages of the
    // first.
    m_log.clear();
    MessageBoxStandIn::SetAnswer(IDOK);
    Open();
    EXPECT_EQ(Cache(), AllEmpty());
    EXPECT_EQ(Restarts(), 1u);
    EXPECT_EQ(MessageBoxStandIn::LastText(), "清除缓存数据成功！");
    // Two boxes: the confirmation and the report of success.
    EXPECT_EQ(MessageBoxStandIn::Count(), 2);
    // Its work done, the window asks the main window to close it.
    platform::test::Pump();
    EXPECT_EQ(Only(m_log, 3044).size(), 1u);
    m_window = nullptr;
    MessageBoxStandIn::Reset();
  }
}

TEST_F(appearance_CacheClearing, DeclinedNothingIsWrittenAndTheWindowStays) {
  FillCache();
  const std::string before = m_folder.Read("ServerData.ini");
  MessageBoxStandIn::SetAnswer(IDCANCEL);
  Open();
  EXPECT_EQ(MessageBoxStandIn::LastText(), "确认清除选中数据？");
  // The low four bits of the type hold the button set; the mask drops the icon and other flags.
  EXPECT_EQ(MessageBoxStandIn::LastType() & 0xF, UINT(MB_OKCANCEL));
  // The whole file text is compared, so even a rewritten but empty value would show.
  EXPECT_EQ(m_folder.Read("ServerData.ini"), before);
  platform::test::Pump();
  EXPECT_EQ(Restarts(), 0u);
  EXPECT_TRUE(::IsWindow(m_window->GetSafeHwnd()));

  // Only the code table, then OK: that table and the five always emptied.
  HWND window = m_window->GetSafeHwnd();
  ClickButton(window, IDC_CACHE_SELECT_ALL);  // clears every box
  ClickButton(window, IDC_CACHE_CODE);
  MessageBoxStandIn::SetAnswer(IDOK);
  ClickButton(window, IDC_CACHE_CLEAR);
  EXPECT_EQ(Cache(),
            "city_code=x store_code=x code_table= prod_code=x variety=x VARIETY_SUBSTITUE=x Branch=x VARIETY_ETF= "
            "VARIETY_OFFSET= query_list_table= alm_b_fare_list= alm_m_fare_list= ");
  EXPECT_EQ(Restarts(), 1u);
}

// Covers two ways to end without a restart. With no box checked the user is told so and the tables
// aren't all emptied; with a file that can't be written the failure is reported. The restart count
// at the end stands for both.
TEST_F(appearance_CacheClearing, NoTableCheckedOrAFailedWriteRestartsNothing) {
  FillCache();
  MessageBoxStandIn::SetAnswer(IDCANCEL);
  Open();
  HWND window = m_window->GetSafeHwnd();
  ClickButton(window, IDC_CACHE_SELECT_ALL);
  MessageBoxStandIn::SetAnswer(IDOK);
  ClickButton(window, IDC_CACHE_CLEAR);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当前没有选中项！");
  EXPECT_NE(Cache(), AllEmpty());

  // The cache file cannot be written: the failure is told, no restart.
  ::unlink(m_folder.File("ServerData.ini").c_str());
  // A directory under the file's name makes the write fail whatever rights the test runs with,
  // which a read-only file wouldn't do for an administrator.
  mkdir(m_folder.File("ServerData.ini").c_str(), 0755);
  // The boxes were all cleared above, so this click checks them again.
  ClickButton(window, IDC_CACHE_SELECT_ALL);
  ClickButton(window, IDC_CACHE_CLEAR);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "清除缓存数据失败，请检查程序目录是否可写！");
  EXPECT_EQ(Restarts(), 0u);
  // The directory is taken away again, so that it doesn't stand in the place of the cache file any
  // longer.
  rmdir(m_folder.File("ServerData.ini").c_str());
}

}  // namespace
