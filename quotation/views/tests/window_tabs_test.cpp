// The window tabs above the page area: the tabs follow the page frames as
// they open, are renamed and close; the pages of the tab group are
// recorded in the settings.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <memory>

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/views/PageRecords.h"
#include "quotation/views/TabManagerWnd.h"

namespace window_tabs_tests {

class TabFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = new CMDIFrameWnd;
    ASSERT_TRUE(frame_->LoadFrame(0, WS_OVERLAPPEDWINDOW, nullptr, nullptr));
    ASSERT_TRUE(::IsWindow(frame_->m_hWndMDIClient));
    manager_ = CTabManagerWnd::CreateFor(frame_);
    ASSERT_TRUE(manager_->IsAttached());
  }
  void TearDown() override {
    CTabManagerWnd::DestroyInstance();
    if (frame_) frame_->DestroyWindow();
  }
  CMDIChildWnd* OpenChild(const char* title) {
    auto* child = new CMDIChildWnd;
    if (!child->Create(nullptr, title, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, frame_))
      return nullptr;
    return child;
  }
  CMDIFrameWnd* frame_ = nullptr;
  CTabManagerWnd* manager_ = nullptr;
};

TEST_F(TabFrames, AttachingTwiceOrToANonFrameFails) {
  EXPECT_FALSE(manager_->Attach(frame_)) << "attached already";
  CTabManagerWnd other;
  EXPECT_FALSE(other.Attach(nullptr));
  CWnd plain;
  plain.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
  EXPECT_FALSE(other.Attach(&plain)) << "no MDI frame";
  plain.DestroyWindow();
  EXPECT_FALSE(other.Detach()) << "not attached";
  ASSERT_NE(manager_->TabBar(), nullptr);
  CRect area(0, 0, 500, 300);
  manager_->CalcWindowRect(&area);
  EXPECT_EQ(area.top, manager_->TabBar()->WantedHeight() + 4) << "the bar's room is taken off the top";
}

TEST_F(TabFrames, ClosingAFrameKeepsAGroupTabAndRemovesATabOfItsWindow) {
  CMDIChildWnd* kept = OpenChild("自选股");
  CMDIChildWnd* owned = OpenChild("黄金");
  ASSERT_TRUE(kept && owned);
  manager_->AddTab("自选股", kept->GetSafeHwnd(), 0);
  manager_->AddTab("黄金", owned->GetSafeHwnd(), kWindowOwnsTab);
  manager_->AddTab("黄金", nullptr, kWindowOwnsTab);
  CWindowTabBar* bar = manager_->TabBar();
  ASSERT_EQ(bar->tabs.size(), 2u) << "one tab of its window per name";

  frame_->MDIActivate(kept);
  EXPECT_EQ(bar->selected, 0) << "the activated frame's tab is chosen";

  const HWND keptWindow = kept->GetSafeHwnd();
  ::SendMessage(frame_->m_hWndMDIClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(keptWindow), 0);
  ::SendMessage(frame_->m_hWndMDIClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(owned->GetSafeHwnd()), 0);
  ASSERT_EQ(bar->tabs.size(), 1u);
  EXPECT_EQ(bar->tabs[0].text, CString("自选股"));
  EXPECT_EQ(bar->tabs[0].window, nullptr) << "the group's tab stays without a window";

  // a page frame of that name takes the tab at the next synchronisation
  CMDIChildWnd* again = OpenChild("自选股");
  ASSERT_TRUE(again);
  frame_->MDIActivate(again);
  manager_->Synchronize();
  EXPECT_EQ(bar->tabs[0].window, again->GetSafeHwnd());
  EXPECT_EQ(bar->selected, 0);

  // held, the tabs wait
  again->ShowWindow(SW_HIDE);
  {
    CTabManagerWnd::Lock lock;
    manager_->Synchronize();
    EXPECT_EQ(bar->tabs.size(), 1u);
  }
  manager_->Synchronize();
  EXPECT_TRUE(bar->tabs.empty()) << "a hidden frame's tab goes";
}

TEST_F(TabFrames, ARenamedPageChangesItsTabAtTheNextSynchronisation) {
  CMDIChildWnd* child = OpenChild("Gold");
  ASSERT_TRUE(child);
  manager_->AddTab("GOLD", nullptr, 0);
  frame_->MDIActivate(child);
  manager_->Synchronize();
  CWindowTabBar* bar = manager_->TabBar();
  ASSERT_EQ(bar->tabs.size(), 1u);
  EXPECT_EQ(bar->tabs[0].text, CString("Gold")) << "names match without case; the page's own wins";
  EXPECT_EQ(bar->tabs[0].window, child->GetSafeHwnd());
}

TEST(WindowTabs, ThePagesOfTheTabGroupAreRecordedAndForgotten) {
  TempProgramFolder folder;
  ::CreateDirectoryA(folder.Windows("Setting"), nullptr);
  CTabManagerWnd manager;
  PageInfo record;
  record.name = "黄金";
  const CString ini = CTabManagerWnd::GetWindowTabIniPath();
  EXPECT_NE(ini.Find("WindowTab.ini"), -1);
  const CString profile = GetSettingFilePath("Orionel.ini");
  ::WritePrivateProfileStringA("TAB页面分组", "TAB页面分组", "", profile);
  EXPECT_FALSE(manager.RecordTabPage(record)) << "no group, nothing written";
  EXPECT_EQ(::GetFileAttributesA(ini), INVALID_FILE_ATTRIBUTES);

  ::WritePrivateProfileStringA("TAB页面分组", "TAB页面分组", "早盘", profile);
  EXPECT_TRUE(manager.RecordTabPage(record));
  char value[64] = {0};
  ::GetPrivateProfileStringA("早盘", "黄金", "", value, sizeof value, ini);
  EXPECT_STREQ(value, "黄金");
  EXPECT_TRUE(manager.ForgetTabPage("黄金"));
  ::GetPrivateProfileStringA("早盘", "黄金", "", value, sizeof value, ini);
  EXPECT_STREQ(value, "");
}

}  // namespace window_tabs_tests
