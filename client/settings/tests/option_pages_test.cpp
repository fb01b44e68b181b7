// The plain pages and the list column page alone: what a save writes to
// the user options (key by key), what it announces, and the column page's
// file, order and mandatory columns.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/settings/OptionEntryFlowDlg.h"
#include "client/settings/OptionQuotationDlg.h"
#include "client/settings/OptionSystemDlg.h"
#include "client/settings/OptionTradeDlg.h"
#include "client/settings/SetColumnDlg.h"
#include "client/settings/SettingsResource.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"
#include "support.h"

using namespace settingstest;

namespace {

// Section "System" of a user options text as key -> value.
std::map<std::string, std::string> SystemKeys(const std::string& text) {
  // Walks the text line by line, and each section header switches collecting on or off, so
  // "[System]" followed by "A=1" and then "[Info]" followed by "B=2" yields A alone. A key that
  // occurs twice keeps its last value.
  std::map<std::string, std::string> keys;
  bool inSystem = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without a line break ends at the end of the text. The step to end + 1 then lies
    // past the size and stops the loop.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // With a carriage return left on, "[System]" would not compare equal and every value would end
    // in it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') inSystem = line == "[System]";
    else if (inSystem && line.find('=') != std::string::npos)
      keys[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    pos = end + 1;
  }
  return keys;
}

// The keys whose values differ between two texts, as "key=value" of after.
std::string Diff(const std::string& before, const std::string& after) {
  // The loop runs over the later text, so a key that a save removes does not show up here. The map
  // sorts by key and each entry ends in a blank, which is why the expected strings are in key
  // order with a trailing blank, and "" means no difference.
  const auto a = SystemKeys(before), b = SystemKeys(after);
  std::string out;
  for (const auto& entry : b) {
    const auto it = a.find(entry.first);
    if (it == a.end() || it->second != entry.second) out += entry.first + "=" + entry.second + " ";
  }
  return out;
}

// The id belongs to a control that holds the edit as its first child window, so text has to be set
// on that child and not on the control itself.
HWND EditOf(HWND page, int id) { return ::GetWindow(::GetDlgItem(page, id), GW_CHILD); }

// One row of the table test: which page to make and in which mode, what the user does to it, and
// what its save must write and announce.
struct PageCase {
  const char* name;
  // True runs the case in start mode 4, false in start mode 1.
  bool linkMode;
  std::function<COptionBaseDlg*(CWnd*)> make;
  UINT templateId;
  int notifyMsg;
  std::function<void(HWND)> change;
  const char* written;  // the keys the save writes, in key order
  // Messages expected at the group recorder, in order of arrival. Empty means the save must tell
  // no group.
  std::vector<UINT> announced;
};

// Each case makes its page directly under a host window, applies one change, then checks and saves
// it. The written keys are found by comparing the options file before and after the save, the
// announcements by reading the log.
TEST(options_PlainPages, SaveWritesWhatChangedAndAnnouncesIt) {
  auto trade = [](CWnd* parent) -> COptionBaseDlg* { return new COptionTradeDlg(parent); };
  auto quote = [](CWnd* parent) -> COptionBaseDlg* { return new COptionQuotationDlg(parent); };
  auto system = [](CWnd* parent) -> COptionBaseDlg* { return new COptionSystemDlg(parent); };
  auto flow = [](CWnd* parent) -> COptionBaseDlg* { return new COptionEntryFlowDlg(parent); };
  auto none = [](HWND) {};
  // A page may write keys the user did not touch. The flow page stores AllMatchTime=2 along with
  // the edited PartMatchTime=7, and one click on a trade display row changes two keys. The
  // expected text lists these companions too.
  const std::vector<PageCase> cases = {
      {"trade: one confirmation",
       false,
       trade,
       IDD_OPTION_TRADE,
       3105,
       [](HWND p) { ClickButton(p, IDC_TRADE_CANCEL_CONFIRM); },
       "CancelOrderConfirm=0 ",
       {}},
      {"trade: a display row",
       false,
       trade,
       IDD_OPTION_TRADE,
       3105,
       [](HWND p) { ClickButton(p, IDC_TRADE_SHOW_DEFER_MODE); },
       "ShowDeferMode=1 ShowOrderType=0 ",
       {3105}},
      {"trade: unchanged", false, trade, IDD_OPTION_TRADE, 3105, none, "", {}},
      {"quote: click",
       false,
       quote,
       IDD_OPTION_QUOTATION,
       3138,
       [](HWND p) { ClickButton(p, IDC_QUOTE_CLICK_UPDATE); },
       "ClickUpdateTrade=0 ",
       {}},
      {"system: unchanged writes the lock time",
       false,
       system,
       IDD_OPTION_SYSTEM,
       3049,
       none,
       "AutoLockScreenFreeTime=0 ",
       {}},
      {"system: fund information",
       false,
       system,
       IDD_OPTION_SYSTEM,
       3049,
       [](HWND p) { ClickButton(p, IDC_SYSTEM_FUND_INFO); },
       "AutoLockScreenFreeTime=0 ShowFundInfo=0 ",
       {3049}},
      {"system: empty lock time",
       false,
       system,
       IDD_OPTION_SYSTEM,
       3049,
       [](HWND p) { ::SetDlgItemText(p, IDC_SYSTEM_LOCK_TIME, ""); },
       "AutoLockScreenFreeTime= ",
       {}},
      {"system: link mode keeps the fund flag",
       true,
       system,
       IDD_OPTION_SYSTEM,
       3049,
       [](HWND p) { ClickButton(p, IDC_SYSTEM_FUND_INFO); },
       "AutoLockScreenFreeTime=0 ",
       {}},
      {"flow: a blink time",
       false,
       flow,
       IDD_OPTION_ENTRY_FLOW,
       3137,
       [](HWND p) { ::SetWindowText(EditOf(p, IDC_FLOW_PART_MATCH_TIME), "7"); },
       "AllMatchTime=2 PartMatchTime=7 ",
       {}},
      {"flow: active orders off",
       false,
       flow,
       IDD_OPTION_ENTRY_FLOW,
       3137,
       [](HWND p) { ClickButton(p, IDC_FLOW_ACTIVE_ORDER); },
       "ActiveOrder=0 AllMatchTime=2 PartMatchTime=2 ",
       {3137}},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case reloads the options, so no case sees what an earlier one saved.
    // It is declared first and therefore destroyed last, after the host window, and its destructor
    // puts the start mode back to 1.
    ProgramFolder folder;
    CAppContext::Instance().SetStartMode(c.linkMode ? 4 : 1);
    SeenLog log;
    HostWindow host(log);
    // Registers for the groups 16, 17 and 53, so that a notice sent to one of them lands in the
    // same log as the host's messages.
    GroupRecorder groups(log, {16, 17, 53});
    COptionBaseDlg* page = c.make(&host);
    page->SetNotifyMsg(c.notifyMsg);
    ASSERT_TRUE(page->Create(c.templateId, &host));
    c.change(page->GetSafeHwnd());
    platform::test::Pump();
    // Read after the change to the control and before the save, so the difference holds what Save
    // itself wrote.
    const std::string before = folder.Read("config_user.ini");
    ASSERT_TRUE(page->CheckInput());
    page->Save();
    EXPECT_EQ(Diff(before, folder.Read("config_user.ini")), c.written);
    std::vector<UINT> announced;
    // The host window logs to the same list under the name "main". Filtering on "group" leaves the
    // notices of the groups.
    for (const Seen& seen : log)
      if (seen.who == "group") announced.push_back(seen.message);
    EXPECT_EQ(announced, c.announced);
    // The page goes while its parent, the host, still exists. The host is destroyed at the end of
    // this pass of the loop.
    page->DestroyWindow();
    delete page;
  }
}

TEST(options_PlainPages, LinkModeLayoutIsSavedAndReadAtTheNextStart) {
  ProgramFolder folder;
  CAppContext::Instance().SetStartMode(4);
  SeenLog log;
  HostWindow host(log);
  COptionSystemDlg page(&host);
  page.SetNotifyMsg(3049);
  ASSERT_TRUE(page.Create(IDD_OPTION_SYSTEM, &host));
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page.GetSafeHwnd(), IDC_SYSTEM_FUND_INFO)) &&
               ::GetWindowLong(::GetDlgItem(page.GetSafeHwnd(), IDC_SYSTEM_FUND_INFO), GWL_STYLE) & WS_VISIBLE);
  ::SendDlgItemMessage(page.GetSafeHwnd(), IDC_SYSTEM_LAYOUT, CB_SETCURSEL, 1, 0);
  // The layout has been chosen in the combo box by now but not yet saved, so LayoutMode=1 in the
  // difference below comes from Save.
  const std::string before = folder.Read("config_user.ini");
  page.Save();
  // Rebuilding the panels takes the delivery quotes out of the main window.
  EXPECT_EQ(Diff(before, folder.Read("config_user.ini")), "AutoLockScreenFreeTime=0 DeliveryQtInMain=0 LayoutMode=1 ");
  // Loads the options from the file again. Without this the next line could pass on the value
  // still held in memory.
  folder.Restart();
  EXPECT_EQ(CConfigMgr::Instance().GetLayoutMode(), 1);
}

// ---- the list column page ----

class options_ColumnPage : public ::testing::Test {
 protected:
  void SetUp() override { MessageBoxStandIn::Reset(); }
  void TearDown() override {
    // Null if the test opened no page or has already deleted its own. The page is destroyed here
    // because the members, among them its parent window, go after TearDown.
    if (m_page) {
      m_page->DestroyWindow();
      delete m_page;
    }
    MessageBoxStandIn::Reset();
  }
  // Writes the column file first and then creates the page on it, with info as the lines below
  // [Info]. The pointer is overwritten without deleting the former page, so a test that opens
  // twice must destroy the first page itself.
  CSetColumnDlg& Open(const std::string& info) {
    m_folder.Write("List/Posi.ini", "[Info]\n" + info);
    m_page = new CSetColumnDlg(&m_host);
    m_page->SetListName("Posi");
    m_page->SetNotifyMsg(3036);
    // The id comes back as wParam of notice 3036, which tells the receiver which page was saved.
    m_page->SetPageId(19);
    EXPECT_TRUE(m_page->Create(IDD_SET_COLUMN, &m_host));
    return *m_page;
  }
  // "caption+" for a checked item, "caption-" for an unchecked one.
  std::string Items() {
    std::string out;
    MyCheckListBox& list = m_page->GetList();
    for (int item = 0; item < list.GetCount(); ++item) {
      CString text;
      list.GetText(item, text);
      out += std::string(text.GetString()) + (list.GetCheck(item) == BST_CHECKED ? "+" : "-") + " ";
    }
    return out;
  }
  std::string UserIndexes() {
    // The default "(none)" keeps a missing key apart from a key with an empty value.
    char buffer[200] = "";
    ::GetPrivateProfileString("Info", "UserColumnIndexs", "(none)", buffer, sizeof buffer,
                              m_folder.File("List/Posi.ini").c_str());
    return buffer;
  }
  HWND Page() const { return m_page->GetSafeHwnd(); }

  // The order of the members matters: the log stands before the two windows that write to it, and
  // the folder before everything, so both windows are gone before the log and the folder are.
  ProgramFolder m_folder;
  SeenLog m_log;
  HostWindow m_host{m_log};
  GroupRecorder m_lists{m_log, {8}};
  CSetColumnDlg* m_page = nullptr;
};

TEST_F(options_ColumnPage, WithoutUserIndexesAllColumnsAreUncheckedAndTheSaveWritesTheListOrder) {
  CSetColumnDlg& page = Open("AllColumnNames=c0∧c1∧c2∧c3∧c4∧c5∧\n");
  EXPECT_EQ(Items(), "c0- c1- c2- c3- c4- c5- ");
  // Columns are on offer but none is checked, so the check fails and shows its message.
  EXPECT_FALSE(page.CheckInput());
  EXPECT_EQ(MessageBoxStandIn::LastText(), "请至少选中一项！");
  MyCheckListBox& list = page.GetList();
  for (int item : {0, 3, 5}) list.SetCheck(item, BST_CHECKED);
  // The up button moves the selected item, and the selection moves with it. c3 goes from place 3
  // to 2, 1 and 0 in three presses.
  list.SetCurSel(3);
  for (int i = 0; i < 4; ++i) ClickButton(Page(), IDC_COLUMN_UP);  // the fourth press is at the top
  EXPECT_EQ(Items(), "c3+ c0+ c1- c2- c4- c5+ ");
  EXPECT_EQ(list.GetCurSel(), 0);
  page.Save();
  // The save stores the checked items in list order, each as its place in AllColumnNames. The list
  // c3+ c0+ c1- c2- c4- c5+ therefore gives 3, 0, 5.
  EXPECT_EQ(UserIndexes(), "3∧0∧5∧");
  ASSERT_EQ(Only(m_log, 3036).size(), 1u);
  EXPECT_EQ(Only(m_log, 3036)[0].wParam, 19u);
  // Nothing changed since: no write, no notice.
  m_folder.Write("List/Posi.ini", "[Info]\nAllColumnNames=c0∧c1∧c2∧c3∧c4∧c5∧\nUserColumnIndexs=3∧0∧5∧\n");
  // The whole file is compared, not just the key, so a rewrite that changed anything else in it
  // would be noticed as well.
  const std::string file = m_folder.Read("List/Posi.ini");
  page.Save();
  EXPECT_EQ(m_folder.Read("List/Posi.ini"), file);
  EXPECT_EQ(Only(m_log, 3036).size(), 1u);
}

// A list whose column file names no column offers nothing to choose: the
// page lets the options go on to other pages and to OK, and its save
// writes nothing.
TEST_F(options_ColumnPage, AListWithoutColumnsHoldsNothingBack) {
  CSetColumnDlg& page = Open("UserColumnIndexs=0∧\n");
  EXPECT_EQ(page.GetList().GetCount(), 0);
  // Nothing is checked here either, yet the check passes, unlike on a page that has columns to
  // offer.
  EXPECT_TRUE(page.CheckInput());
  EXPECT_EQ(MessageBoxStandIn::LastText(), "");
  const std::string before = m_folder.Read("List/Posi.ini");
  page.Save();
  EXPECT_EQ(m_folder.Read("List/Posi.ini"), before);
  EXPECT_TRUE(Only(m_log, 3036).empty());
}

TEST_F(options_ColumnPage, StoredTextWithoutTheTrailingSeparatorIsWrittenOnceInThePagesForm) {
  CSetColumnDlg& page = Open("AllColumnNames=c0∧c1∧c2∧\nUserColumnIndexs=2∧0\n");
  // The stored columns come first, checked and in stored order, then the remaining ones unchecked
  // in file order. The indexes 2 and 0 of three columns give c2, c0, c1.
  EXPECT_EQ(Items(), "c2+ c0+ c1- ");
  page.Save();
  EXPECT_EQ(UserIndexes(), "2∧0∧");
  page.Save();
  // The first save found "2∧0" where it would write "2∧0∧", so it wrote and announced. The second
  // found its own form and did neither.
  EXPECT_EQ(Only(m_log, 3036).size(), 1u);
}

TEST_F(options_ColumnPage, EnglishCaptionsFallBackToTheChineseOnes) {
  struct Case {
    const char* english;
    const char* items;
  };
  // The first file has no AllColumnNamesEn key at all, the second has one with a caption for each
  // column.
  const Case cases[] = {{"", "甲+ 乙- "}, {"AllColumnNamesEn=A∧B∧\n", "A+ B- "}};
  CConfigMgr::Instance().SetLanguage(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    Open(std::string("AllColumnNames=甲∧乙∧\nUserColumnIndexs=0∧\n") + c.english);
    EXPECT_EQ(Items(), c.items);
    m_page->DestroyWindow();
    delete m_page;
    // Cleared so that TearDown does not delete the page a second time after the last case.
    m_page = nullptr;
  }
  CConfigMgr::Instance().SetLanguage(0);
}

TEST_F(options_ColumnPage, MandatoryColumnsStayChecked) {
  // ShowFlag has one entry for each column in the order of AllColumnNames. With 1, 0, 1 the
  // columns c0 and c2 are mandatory and c1 is free, so selecting none can uncheck c1 alone.
  CSetColumnDlg& page = Open("AllColumnNames=c0∧c1∧c2∧\nUserColumnIndexs=0∧1∧2∧\nShowFlag=1∧0∧1∧\n");
  ClickButton(Page(), IDC_COLUMN_SELECT_NONE);
  EXPECT_EQ(Items(), "c0+ c1- c2+ ");
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当中有必须显示的列！");
  // Unchecking a mandatory column by hand checks it again.
  MyCheckListBox& list = page.GetList();
  list.SetCheck(2, BST_UNCHECKED);
  // The page takes the item to look at from the selection. The test sets the check mark in code
  // and then sends the list's notification itself, as a click by the user would.
  list.SetCurSel(2);
  ::SendMessage(Page(), WM_COMMAND, MAKEWPARAM(IDC_COLUMN_LIST, LBN_SELCHANGE), LPARAM(list.GetSafeHwnd()));
  EXPECT_EQ(Items(), "c0+ c1- c2+ ");
  EXPECT_EQ(MessageBoxStandIn::LastText(), "该项是必选项，不能去掉");
}

TEST_F(options_ColumnPage, RestoreDefaultSavesTheDefaultOrder) {
  CSetColumnDlg& page = Open("AllColumnNames=c0∧c1∧c2∧\nUserColumnIndexs=0∧\nDefaultColumnIndexs=2∧1∧\n");
  ClickButton(Page(), IDC_COLUMN_RESTORE);
  // The defaults 2 and 1 replace the stored 0: c2 and c1 come first and checked, and c0 follows
  // unchecked.
  EXPECT_EQ(Items(), "c2+ c1+ c0- ");
  page.Save();
  EXPECT_EQ(UserIndexes(), "2∧1∧");
  EXPECT_EQ(Only(m_log, 3036).size(), 1u);
}

}  // namespace
