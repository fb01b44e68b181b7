// List pages: the list from the page's column file filling the page, rows
// from the page, reloads for the page's own list id only, the column
// settings asked of the main window, the right-click menu, and the
// companion window under the list.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "client/controls/BaseDialog.h"
#include "client/controls/ListBaseDlg.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "support.h"

namespace {

// A program folder with the list file List\quote.ini; the configuration's
// folders are restored afterwards.
class ProgramFolder {
 public:
  ProgramFolder() : m_old(CConfigMgr::Instance().GetInstallDir()) {
    std::string pattern = ::testing::TempDir() + "/pages_XXXXXX";
    m_path = mkdtemp(&pattern[0]) ? pattern : ::testing::TempDir();
    ::mkdir((m_path + "/List").c_str(), 0700);
    CConfigMgr::Instance().BuildPaths(m_path);
    m_file = CConfigMgr::Instance().GetListIniPath("quote");
    const std::pair<const char*, const char*> values[] = {
        {"AllColumnIDs", "code∧price∧"}, {"AllColumnNames", "代码∧最新价∧"}, {"AllColumnWidths", "60∧80∧"},
        {"AllColumnAligns", "0∧1∧"},     {"UserColumnIndexs", "0∧1∧"},
    };
    for (const auto& value : values) ::WritePrivateProfileStringA("Info", value.first, value.second, m_file.c_str());
  }
  ~ProgramFolder() {
    ::unlink((m_path + "/List/quote.ini").c_str());
    ::rmdir((m_path + "/List").c_str());
    ::rmdir((m_path + "/Report").c_str());
    ::rmdir(m_path.c_str());
    if (!m_old.empty()) CConfigMgr::Instance().BuildPaths(m_old);
  }

 private:
  std::string m_old;
  std::string m_path;
  std::string m_file;
};

// A page of quotes: every reload fills as many rows as asked.
template <class Base>
class QuotePage : public Base {
 public:
  explicit QuotePage(CWnd* parent) : Base(parent) { this->SetListName("quote"); }
  void FillList() override {
    ++fills;
    for (int row = 0; row < rows; ++row) {
      this->m_list.InsertItem(row, "Au99.99");
      this->m_list.SetItemTextByKey(row, "price", "420.50");
    }
  }
  int fills = 0;
  int rows = 2;
};

// Stands for the main window: keeps the column-settings requests it gets.
class MainWindow : public ParentWindow {
 public:
  MainWindow() : m_saved(CAppContext::Instance().GetMainWnd()) { CAppContext::Instance().SetMainWnd(this); }
  ~MainWindow() override { CAppContext::Instance().SetMainWnd(m_saved); }
  std::vector<WPARAM> columnSettings;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgShowOptionPage) {
      columnSettings.push_back(wParam);
      return 1;
    }
    return ParentWindow::WindowProc(message, wParam, lParam);
  }

 private:
  CWnd* m_saved;
};

int ListPagesCount() { return CMsgNotifyMgr::Instance().Notify(kGroupListPages, WM_NULL, 0, 0); }

template <class Page>
void CreatePage(Page& page, CWnd& parent, CRect rect = CRect(0, 0, 380, 260)) {
  ASSERT_TRUE(page.Create(kEmptyChildDialogTemplate, &parent));
  page.MoveWindow(&rect);
  page.ShowWindow(SW_SHOW);
  platform::test::Pump();
}
}  // namespace

TEST(ListPage, ColumnsFromItsFileRowsFromThePageAndTheWholeClientArea) {
  ProgramFolder folder;
  MainWindow main;
  const int pagesBefore = ListPagesCount();
  QuotePage<CListBaseDlg> pageObject(&main);
  QuotePage<CListBaseDlg>* page = &pageObject;
  CreatePage(*page, main);
  CMulLanListCtl& list = page->GetList();
  ASSERT_TRUE(::IsWindow(list.GetSafeHwnd()));
  EXPECT_EQ(list.GetDlgCtrlID(), int(kListControlId));
  EXPECT_EQ(list.GetColumnCount(), 2);
  EXPECT_EQ(list.GetColumnKey(1), CString("price"));
  EXPECT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.GetCellTextById(1, "price"), CString("420.50"));
  EXPECT_EQ(list.GetItemHeight(), kListPageRowHeight);
  EXPECT_EQ(page->fills, 1);
  EXPECT_EQ(ListPagesCount(), pagesBefore + 1);
  CRect client, placed;
  page->GetClientRect(&client);
  list.GetWindowRect(&placed);
  page->ScreenToClient(&placed);
  EXPECT_EQ(placed, client);
  page->MoveWindow(0, 0, 300, 200);
  page->GetClientRect(&client);
  list.GetWindowRect(&placed);
  page->ScreenToClient(&placed);
  EXPECT_EQ(placed, client);
  page->DestroyWindow();
  EXPECT_EQ(ListPagesCount(), pagesBefore);
}

TEST(ListPage, ReloadsForItsOwnListIdOnly) {
  ProgramFolder folder;
  MainWindow main;
  QuotePage<CListBaseDlg> page(&main);
  page.rows = 0;
  CreatePage(page, main);
  EXPECT_EQ(page.GetList().GetColumnCount(), 2);  // no rows, still columns
  EXPECT_EQ(page.GetList().GetItemCount(), 0);
  EXPECT_EQ(page.SendMessage(kMsgReloadList, 20, 0), 1);
  EXPECT_EQ(page.fills, 1);
  page.rows = 3;
  EXPECT_EQ(page.SendMessage(kMsgReloadList, kDefaultListId, 0), 1);
  EXPECT_EQ(page.fills, 2);
  EXPECT_EQ(page.GetList().GetItemCount(), 3);
  EXPECT_EQ(page.GetList().GetColumnCount(), 2);
  page.SetListId(20);
  page.SendMessage(kMsgReloadList, 20, 0);
  EXPECT_EQ(page.fills, 3);
  page.DestroyWindow();
}

TEST(ListPage, ColumnSettingsGoToTheMainWindowWithTheListId) {
  ProgramFolder folder;
  MainWindow main;
  QuotePage<CListBaseDlg> page(&main);
  CreatePage(page, main);
  page.SetListId(20);
  page.SendMessage(WM_COMMAND, kCommandColumnSettings, 0);
  EXPECT_EQ(main.columnSettings, std::vector<WPARAM>{20});

  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  page.AppendMenuItems(&menu);
  ASSERT_EQ(menu.GetMenuItemCount(), 1);
  EXPECT_EQ(menu.GetMenuItemID(0), kCommandColumnSettings);
  CString caption;
  menu.GetMenuString(0, caption, MF_BYPOSITION);
  EXPECT_EQ(caption, CString(CLanguageMgr::Instance().Custom.SetColumn.c_str()));
  menu.DestroyMenu();

  // A right click on the list shows the menu; choosing its item asks for
  // the settings.
  platform::test::SetModalHandler([](HWND) {
    platform::test::Key(VK_DOWN);
    platform::test::Key(VK_RETURN);
  });
  CRect row;
  page.GetList().GetItemRect(0, &row, LVIR_BOUNDS);
  platform::test::Click(page.GetList().GetSafeHwnd(), 20, row.CenterPoint().y, 1);
  platform::test::Pump();
  platform::test::SetModalHandler({});
  EXPECT_EQ(main.columnSettings, (std::vector<WPARAM>{20, 20}));
  page.DestroyWindow();
}

TEST(ListPage, TheCompanionSitsUnderTheListOrBesideItsBar) {
  ProgramFolder folder;
  MainWindow main;
  QuotePage<CAutoAdjustScrollCtrlBaseDlg> page(&main);
  CreatePage(page, main);
  CStatic pageBar;
  ASSERT_TRUE(pageBar.Create("1/3", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &page, 300));
  page.SetCompanionWnd(&pageBar);
  CMulLanListCtl& list = page.GetList();
  CRect client, listRect, barRect;
  page.GetClientRect(&client);

  // No horizontal bar: the companion takes the bar height under the list.
  ASSERT_FALSE(list.GetStyle() & WS_HSCROLL);
  EXPECT_EQ(page.SendMessage(kMsgListLayoutChanged, 0, 0), 1);
  list.GetWindowRect(&listRect);
  page.ScreenToClient(&listRect);
  pageBar.GetWindowRect(&barRect);
  page.ScreenToClient(&barRect);
  EXPECT_EQ(listRect, CRect(0, 0, client.right, client.bottom - 18));
  EXPECT_EQ(barRect, CRect(0, client.bottom - 18, client.right, client.bottom));

  // The list shows its own horizontal bar before it took the companion
  // in: the companion stays, the list is still shortened.
  pageBar.MoveWindow(5, 5, 40, 10);
  list.SetColumnWidth(0, 400);
  ASSERT_TRUE(list.GetStyle() & WS_HSCROLL);
  page.AutoAdjust();
  list.GetWindowRect(&listRect);
  page.ScreenToClient(&listRect);
  pageBar.GetWindowRect(&barRect);
  page.ScreenToClient(&barRect);
  EXPECT_EQ(barRect, CRect(5, 5, 45, 15));
  EXPECT_EQ(listRect.Height(), client.Height() - 18);

  // Once the list holds the companion beside its bar it takes the whole
  // page.
  list.SetCompanionWnd(&pageBar);
  list.SetCompanionWidth(60);
  list.UpdateScrollLayout();
  EXPECT_TRUE(list.IsCompanionInside());
  list.GetWindowRect(&listRect);
  page.ScreenToClient(&listRect);
  EXPECT_EQ(listRect, client);
  list.SetCompanionWnd(nullptr);
  pageBar.DestroyWindow();
  page.DestroyWindow();
}
