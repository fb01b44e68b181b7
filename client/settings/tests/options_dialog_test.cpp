// The options dialog alone, under a stand-in main window: the option tree
// by mode and menu, the pages message 1054 asks for, and the protocol
// around a page's check (page change, Apply, OK), OK's saving order and a
// Cancel that saves nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "client/business/MenuMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/settings/OptionSettingDlg.h"
#include "client/settings/SettingsResource.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"
#include "support.h"

using namespace settingstest;

namespace {

// The tree's items depth first as "caption(page id)" with two blanks per level.
std::string TreeText(CMyTreeCtrl& tree, HTREEITEM item, int depth) {
  // The loop covers the siblings of one level and the recursion their children. A missing child is
  // a null item, which ends the recursion with an empty text.
  std::string text;
  for (; item; item = tree.GetNextSiblingItem(item)) {
    text += std::string(size_t(depth) * 2, ' ') + tree.GetItemText(item).GetString() + "(" +
            std::to_string(int(tree.GetItemData(item))) + ")\n";
    text += TreeText(tree, tree.GetChildItem(item), depth + 1);
  }
  return text;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each test gets its own folder, log and host window. The dialog is made by Open, and it ends
// either in TearDown or, after OK and Cancel, in the host window, which deletes it on message
// 3044.
class options_Dialog : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageBoxStandIn::Reset();
    m_host.reset(new HostWindow(m_log));
  }
  void TearDown() override {
    // A test whose dialog was deleted by the host sets the pointer to null first. Otherwise this
    // line would use a deleted object.
    if (m_dialog && ::IsWindow(m_dialog->GetSafeHwnd())) {
      m_dialog->DestroyWindow();
      delete m_dialog;
    }
    // The host goes after the dialog it is the parent of, and the menu, shared by all tests, is
    // emptied so that the next one starts without its items.
    m_host.reset();
    CMenuMgr::GetInstance().Clear();
    MessageBoxStandIn::Reset();
  }
  // The dialog is shown for real because the tests ask IsWindowVisible, which is false for a page
  // as long as a parent is hidden.
  COptionSettingDlg& Open() {
    m_dialog = new COptionSettingDlg(m_host.get());
    EXPECT_TRUE(m_dialog->Create());
    m_dialog->ShowWindow(SW_SHOW);
    platform::test::Pump();
    return *m_dialog;
  }
  // The host logs 3044 and deletes the dialog in the same call, so once this is true m_dialog must
  // not be used any more.
  bool Closed() const { return !Only(m_log, 3044).empty(); }
  // Null when the dialog shows no page, as after a request for an id without one.
  HWND Page() const { return m_dialog->GetCurrentPage() ? m_dialog->GetCurrentPage()->GetSafeHwnd() : nullptr; }
  bool ApplyEnabled() const { return ::IsWindowEnabled(::GetDlgItem(m_dialog->GetSafeHwnd(), IDC_OPTION_APPLY)); }

  ProgramFolder m_folder;
  SeenLog m_log;
  std::unique_ptr<HostWindow> m_host;
  COptionSettingDlg* m_dialog = nullptr;
};

TEST_F(options_Dialog, TreeByModeAndMenu) {
  struct Case {
    const char* name;
    int startMode;
    const char* menu;  // shown commands of the menu file
    // Parts to find in the tree text. Leading blanks demand a minimum depth and the line break
    // ends the item, while a bare "(62)" matches that page id under whatever caption.
    std::vector<std::string> present, absent;
  };
  const std::vector<Case> cases = {
      {"normal", 1, "", {"  行情(16)\n", "行情(4)\n", "自选合约(5)\n", "表格设置(14)\n"}, {"(62)", "(49)", "(98)"}},
      {"link mode", 4, "", {"报单流水(3)\n"}, {"(4)", "(5)", "(16)"}},
      {"menu items shown",
       1,
       "<item id=\"69\" menu_name=\"a\" show=\"1\"/><item id=\"15\" menu_name=\"b\" show=\"1\"/>",
       {"    历史出入金明细查询(62)\n", "    强平单(49)\n"},
       {"(98)", "(103)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Mode and menu are set before Open, since the tree is read right after the dialog has been
    // created.
    CAppContext::Instance().SetStartMode(c.startMode);
    m_folder.Write("Setting/Menu.xml", std::string("<?xml version=\"1.0\" encoding=\"GBK\"?>\n<main_menu><item id=\"\" "
                                                   "menu_name=\"m\" show=\"1\">") +
                                           c.menu + "</item></main_menu>\n");
    CMenuMgr::GetInstance().LoadMenuFile(m_folder.File("Setting/Menu.xml"));
    COptionSettingDlg& dialog = Open();
    const std::string tree = TreeText(dialog.GetTree(), dialog.GetTree().GetRootItem(), 0);
    // The caption is two characters of two bytes each, and "(0)" with its line break adds four
    // bytes, which makes 8.
    EXPECT_EQ(tree.substr(0, 8), "系统(0)\n") << tree;
    for (const std::string& part : c.present) EXPECT_TRUE(Has(tree, part)) << part << "\n" << tree;
    for (const std::string& part : c.absent) EXPECT_FALSE(Has(tree, part)) << part << "\n" << tree;
    // Opening shows the system page with its item selected.
    EXPECT_EQ(dialog.SelectedTreePage(), 0);
    ASSERT_NE(dialog.GetCurrentPage(), nullptr);
    EXPECT_EQ(dialog.GetCurrentPage()->GetPageId(), 0);
    EXPECT_TRUE(::IsWindowVisible(Page()));
    // Each case needs a new dialog. The pointer is cleared so that TearDown does not delete the
    // last one again.
    m_dialog->DestroyWindow();
    delete m_dialog;
    m_dialog = nullptr;
    CAppContext::Instance().SetStartMode(1);
  }
}

TEST_F(options_Dialog, PagesAskedForByMessage1054) {
  // The column pages 17 and 23 read these files, so they are written before the dialog can make
  // the pages.
  m_folder.Write("List/EntrFlow.ini", "[Info]\nAllColumnNames=a∧b∧\nUserColumnIndexs=0∧\n");
  m_folder.Write("List/SerPreOrder.ini", "[Info]\nAllColumnNames=a∧b∧\nUserColumnIndexs=1∧\n");
  COptionSettingDlg& dialog = Open();
  struct Case {
    int pageId;
    bool shown;
    int selectedAfter;  // the tree's selection afterwards
  };
  // The cases run in order on one dialog, so each selection depends on the rows before it. 23, 12,
  // -1 and 104 have no item to select and leave 17 selected, 2 moves the selection, and 14 selects
  // its group but shows no page.
  const Case cases[] = {
      {17, true, 17},   // the entry flow's column page, selected under "主界面"
      {23, true, 17},   // the server pre-orders' column page has no item
      {12, false, 17},  // ids without a page show none
      {-1, false, 17}, {104, false, 17}, {2, true, 2}, {14, false, 14},  // a group node
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pageId);
    HWND before = Page();
    dialog.ShowPage(c.pageId);
    platform::test::Pump();
    EXPECT_EQ(dialog.GetCurrentPage() != nullptr, c.shown);
    if (c.shown) {
      EXPECT_EQ(dialog.GetCurrentPage()->GetPageId(), c.pageId);
      EXPECT_TRUE(::IsWindowVisible(Page()));
    }
    // The former handle is null if the previous case showed no page. If the page did change, the
    // old window must be hidden and not left beneath the new one.
    if (before && before != Page()) {
      EXPECT_FALSE(::IsWindowVisible(before));
    }
    EXPECT_EQ(dialog.SelectedTreePage(), c.selectedAfter);
  }
  // A page made once is kept: the column page of 17 is the same window.
  dialog.ShowPage(17);
  COptionBaseDlg* first = dialog.GetCurrentPage();
  dialog.ShowPage(0);
  dialog.ShowPage(17);
  EXPECT_EQ(dialog.GetCurrentPage(), first);
}

TEST_F(options_Dialog, SelectingAGroupNodeKeepsThePage) {
  COptionSettingDlg& dialog = Open();
  dialog.ShowPage(2);
  HWND trade = Page();
  CMyTreeCtrl& tree = dialog.GetTree();
  // Five steps from the root lead to the sixth item of the top level, which must be 6, and one
  // more leads to 14. The two assertions stop the test if the order of the tree changes, before it
  // selects a wrong item.
  HTREEITEM lists = tree.GetNextSiblingItem(tree.GetNextSiblingItem(
      tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetRootItem())))));
  ASSERT_EQ(int(tree.GetItemData(lists)), 6);
  lists = tree.GetNextSiblingItem(lists);
  ASSERT_EQ(int(tree.GetItemData(lists)), 14);
  tree.SelectItem(lists);
  platform::test::Pump();
  // Selecting the group in the tree leaves the trade page up, whereas ShowPage(14) leaves the
  // dialog without a page.
  EXPECT_EQ(Page(), trade);
  EXPECT_TRUE(::IsWindowVisible(trade));
}

TEST_F(options_Dialog, FailingCheckBlocksPageChangeApplyAndOk) {
  COptionSettingDlg& dialog = Open();
  dialog.ShowPage(3);
  HWND flow = Page();
  ::SetWindowText(::GetWindow(::GetDlgItem(flow, IDC_FLOW_PART_MATCH_TIME), GW_CHILD), "");
  const std::string before = m_folder.Read("config_user.ini");

  dialog.ShowPage(0);
  // The page's check refused the change, so the flow page is still the current one.
  EXPECT_EQ(Page(), flow);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "部分成交闪烁时间不能为空");
  // Apply and OK bring up the same text again, which LastText cannot tell from the first time. The
  // count can: one more box for each refusal.
  const int boxes = MessageBoxStandIn::Count();

  ::SendMessage(dialog.GetSafeHwnd(), WM_COMMAND, IDC_OPTION_APPLY, 0);
  EXPECT_EQ(MessageBoxStandIn::Count(), boxes + 1);
  ::SendMessage(dialog.GetSafeHwnd(), WM_COMMAND, IDOK, 0);
  EXPECT_EQ(MessageBoxStandIn::Count(), boxes + 2);
  EXPECT_FALSE(Closed());
  // Neither Apply nor OK may write anything once the check has failed, not even for the pages
  // whose input is fine.
  EXPECT_EQ(m_folder.Read("config_user.ini"), before);

  // Filled again, the page lets the user go.
  ::SetWindowText(::GetWindow(::GetDlgItem(flow, IDC_FLOW_PART_MATCH_TIME), GW_CHILD), "5");
  dialog.ShowPage(0);
  EXPECT_NE(Page(), flow);
}

TEST_F(options_Dialog, OkSavesEveryPageInIdOrderThenCloses) {
  m_folder.Write("List/EntrFlow.ini", "[Info]\nAllColumnNames=a∧b∧\nUserColumnIndexs=0∧\n");
  // Takes in the notices of the column, trade, flow and system pages, so their order can be read
  // from one log.
  GroupRecorder groups(m_log, {8, 16, 17, 53});
  COptionSettingDlg& dialog = Open();
  // The pages are opened as 17, 3, 2, against the order of their ids. An order of saving that
  // followed the opening would show up below.
  dialog.ShowPage(17);
  ::SendDlgItemMessage(Page(), IDC_COLUMN_LIST, LB_SETCURSEL, 1, 0);
  ClickButton(Page(), IDC_COLUMN_SELECT_ALL);
  dialog.ShowPage(3);
  ClickButton(Page(), IDC_FLOW_ACTIVE_ORDER);
  dialog.ShowPage(2);
  ClickButton(Page(), IDC_TRADE_SHOW_DEFER_MODE);
  EXPECT_TRUE(ApplyEnabled());
  // The system page was made first and is saved too, but it announces
  // nothing without a change.
  ::SendMessage(dialog.GetSafeHwnd(), WM_COMMAND, IDOK, 0);
  m_dialog = nullptr;  // deleted by the main window
  std::vector<UINT> order;
  for (const Seen& seen : m_log) order.push_back(seen.message);
  // 3105 comes from page 2, 3137 from page 3 and 3036 from page 17. The close message 3044 is
  // last, because the dialog is deleted while it is handled.
  EXPECT_EQ(order, (std::vector<UINT>{3105, 3137, 3036, 3044}));
  EXPECT_EQ(Only(m_log, 3036)[0].wParam, 17u);
  CConfigMgr& config = CConfigMgr::Instance();
  EXPECT_TRUE(config.m_ShowDeferMode);
  EXPECT_FALSE(config.m_ActiveOrder);
  // The options held in memory were checked above. Loading them again from the folder shows that
  // they reached the file too.
  m_folder.Restart();
  EXPECT_TRUE(config.m_ShowDeferMode);
  EXPECT_FALSE(config.m_ActiveOrder);
}

TEST_F(options_Dialog, ApplySavesTheCurrentPageOnly) {
  GroupRecorder groups(m_log, {16});
  COptionSettingDlg& dialog = Open();
  dialog.ShowPage(2);
  EXPECT_FALSE(ApplyEnabled());
  ClickButton(Page(), IDC_TRADE_SHOW_ORDER_TYPE);
  EXPECT_TRUE(ApplyEnabled());
  ::SendMessage(dialog.GetSafeHwnd(), WM_COMMAND, IDC_OPTION_APPLY, 0);
  EXPECT_FALSE(ApplyEnabled());
  // One notice for one Apply, and the dialog stays open.
  EXPECT_EQ(Only(m_log, 3105).size(), 1u);
  EXPECT_FALSE(Closed());
  // The page keeps its changed flag: shown again, Apply is enabled.
  dialog.ShowPage(0);
  dialog.ShowPage(2);
  EXPECT_TRUE(ApplyEnabled());
  // The edits' own notices of a page's opening change nothing.
  for (int page : {3, 8, 1}) {
    SCOPED_TRACE(page);
    dialog.ShowPage(page);
    // Lets notices that are still waiting in the queue arrive, so that a late one cannot enable
    // Apply after the check.
    platform::test::Pump();
    EXPECT_FALSE(ApplyEnabled());
    EXPECT_FALSE(dialog.GetCurrentPage()->IsModified());
  }
}

TEST_F(options_Dialog, CancelSavesNothing) {
  GroupRecorder groups(m_log, {8, 16, 17, 53});
  COptionSettingDlg& dialog = Open();
  // The system page is the one shown on opening, so this click and the next change two different
  // pages before the cancel.
  ClickButton(Page(), IDC_SYSTEM_FUND_INFO);
  dialog.ShowPage(2);
  ClickButton(Page(), IDC_TRADE_CANCEL_CONFIRM);
  const std::string before = m_folder.Read("config_user.ini");
  ::SendMessage(dialog.GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
  m_dialog = nullptr;
  EXPECT_EQ(Only(m_log, 3044).size(), 1u);
  // The close message is the whole log: no group was told of a change.
  EXPECT_EQ(m_log.size(), 1u);
  EXPECT_EQ(m_folder.Read("config_user.ini"), before);
  // The click on the page would have turned this off with a save. Cancel leaves the value in
  // memory as it was, like the file.
  EXPECT_TRUE(CConfigMgr::Instance().m_CancelOrderConfirm);
}

TEST_F(options_Dialog, EnterInsideAPageClosesNothing) {
  COptionSettingDlg& dialog = Open();
  dialog.ShowPage(3);
  COptionBaseDlg* page = dialog.GetCurrentPage();
  // The key message is built by hand and given straight to the page. A true result means the page
  // has consumed it, so Enter does not go on to the dialog's default button.
  MSG enter{};
  enter.hwnd = ::GetDlgItem(page->GetSafeHwnd(), IDC_FLOW_ACTIVE_ORDER);
  enter.message = WM_KEYDOWN;
  enter.wParam = VK_RETURN;
  EXPECT_TRUE(page->PreTranslateMessage(&enter));
  platform::test::Pump();
  EXPECT_FALSE(Closed());
  EXPECT_TRUE(::IsWindowVisible(page->GetSafeHwnd()));
}

}  // namespace
