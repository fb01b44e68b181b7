// The window tabs above the page area: the tabs follow the page frames as
// they open, are renamed and close; the pages of the tab group are
// recorded in the settings.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/views/PageRecords.h"
#include "quotation/shell/WindowTabs.h"
#include "quotation/views/TabManagerWnd.h"

namespace window_tabs_tests {

// Opens MDI child frames under a main frame and checks how CTabManagerWnd keeps its tab bar in
// step with them. The fixture creates the frame, attaches the manager to it, and takes the two
// down in the opposite order. Its tests add tabs, activate, hide or destroy children, call
// Synchronize and then read the bar's tabs and selection directly. The remaining tests cover the
// pages recorded in the settings, the notices the bar sends to the frame, and the table of
// services through which the shell reaches the same tabs.
class TabFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    // There is no matching delete, because an MFC frame window frees its own object when the
    // window is destroyed.
    frame_ = new CMDIFrameWnd;
    ASSERT_TRUE(frame_->LoadFrame(0, WS_OVERLAPPEDWINDOW, nullptr, nullptr));
    ASSERT_TRUE(::IsWindow(frame_->m_hWndMDIClient));
    manager_ = CTabManagerWnd::CreateFor(frame_);
    ASSERT_TRUE(manager_->IsAttached());
  }
  void TearDown() override {
    // The manager is taken down first, while the frame and the MDI client it is attached to still
    // exist.
    CTabManagerWnd::DestroyInstance();
    if (frame_) frame_->DestroyWindow();
  }
  // Null stands for a failed Create, so callers assert on the result. They do not own it: the
  // child frees itself with its window.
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
  // A second manager beside the fixture's one, so that its failures start from the unattached
  // state.
  CTabManagerWnd other;
  EXPECT_FALSE(other.Attach(nullptr));
  CWnd plain;
  plain.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
  EXPECT_FALSE(other.Attach(&plain)) << "no MDI frame";
  plain.DestroyWindow();
  EXPECT_FALSE(other.Detach()) << "not attached";
  ASSERT_NE(manager_->TabBar(), nullptr);
  // The area starts at top 0, so its new top is exactly the room taken: the bar's wanted height
  // and 4 pixels more.
  CRect area(0, 0, 500, 300);
  manager_->CalcWindowRect(&area);
  EXPECT_EQ(area.top, manager_->TabBar()->WantedHeight() + 4) << "the bar's room is taken off the top";
}

TEST_F(TabFrames, ClosingAFrameKeepsAGroupTabAndRemovesATabOfItsWindow) {
  CMDIChildWnd* kept = OpenChild("自选股");
  CMDIChildWnd* owned = OpenChild("黄金");
  ASSERT_TRUE(kept && owned);
  // Type 0 makes a tab of the group, which outlives its window; kWindowOwnsTab makes one that goes
  // with it.
  manager_->AddTab("自选股", kept->GetSafeHwnd(), 0);
  manager_->AddTab("黄金", owned->GetSafeHwnd(), kWindowOwnsTab);
  // The same name and type without a window must find the tab just added instead of making a
  // third.
  manager_->AddTab("黄金", nullptr, kWindowOwnsTab);
  CWindowTabBar* bar = manager_->TabBar();
  ASSERT_EQ(bar->tabs.size(), 2u) << "one tab of its window per name";

  frame_->MDIActivate(kept);
  EXPECT_EQ(bar->selected, 0) << "the activated frame's tab is chosen";

  // The handle is read beforehand, because destroying the window frees the object behind the
  // pointer.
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
  // The tab left with a null window is matched to the new frame by its text and takes that frame's
  // handle.
  manager_->Synchronize();
  EXPECT_EQ(bar->tabs[0].window, again->GetSafeHwnd());
  EXPECT_EQ(bar->selected, 0);

  // held, the tabs wait
  again->ShowWindow(SW_HIDE);
  {
    // The lock lasts for this block. The frame is hidden already, so the tab that survives inside
    // the block is kept by the lock alone.
    CTabManagerWnd::Lock lock;
    manager_->Synchronize();
    EXPECT_EQ(bar->tabs.size(), 1u);
  }
  // The same call now removes the group's tab. Destroying its frame left the tab in place earlier,
  // but hiding the frame takes it away.
  manager_->Synchronize();
  EXPECT_TRUE(bar->tabs.empty()) << "a hidden frame's tab goes";
}

TEST_F(TabFrames, ARenamedPageChangesItsTabAtTheNextSynchronisation) {
  CMDIChildWnd* child = OpenChild("Gold");
  ASSERT_TRUE(child);
  // Added without a window, so only the name can tie this tab to the frame.
  manager_->AddTab("GOLD", nullptr, 0);
  frame_->MDIActivate(child);
  manager_->Synchronize();
  CWindowTabBar* bar = manager_->TabBar();
  ASSERT_EQ(bar->tabs.size(), 1u);
  EXPECT_EQ(bar->tabs[0].text, CString("Gold")) << "names match without case; the page's own wins";
  EXPECT_EQ(bar->tabs[0].window, child->GetSafeHwnd());
}

// Two pages of one name (two windows of one instrument's page) have a tab
// each; a page's own tab takes its new name, and the active one stays
// chosen through a synchronisation.
TEST_F(TabFrames, EachPageKeepsItsOwnTabThroughRenamesAndSharedNames) {
  CMDIChildWnd* first = OpenChild("技术分析-AU9999");
  CMDIChildWnd* second = OpenChild("技术分析-AU9999");
  ASSERT_TRUE(first && second);
  manager_->AddTab("技术分析-AU9999", first->GetSafeHwnd(), kWindowOwnsTab);
  manager_->AddTab("技术分析-AU9999", second->GetSafeHwnd(), kWindowOwnsTab);
  CWindowTabBar* bar = manager_->TabBar();
  ASSERT_EQ(bar->tabs.size(), 2u) << "a tab for each page";
  // The window has a tab already, so the new name is written to that tab although no tab bears it
  // yet.
  manager_->AddTab("技术分析-AU9995", second->GetSafeHwnd(), kWindowOwnsTab);
  ASSERT_EQ(bar->tabs.size(), 2u) << "renamed, not added";
  EXPECT_EQ(bar->tabs[0].text, CString("技术分析-AU9999"));
  EXPECT_EQ(bar->tabs[1].text, CString("技术分析-AU9995"));
  // Back to the shared name: a search by name alone would now stop at index 0 and show up as a
  // wrong selection below.
  manager_->AddTab("技术分析-AU9999", second->GetSafeHwnd(), kWindowOwnsTab);
  frame_->MDIActivate(second);
  manager_->Synchronize();
  ASSERT_EQ(bar->tabs.size(), 2u);
  EXPECT_EQ(bar->tabs[1].window, second->GetSafeHwnd());
  EXPECT_EQ(bar->selected, 1) << "the active page's own tab, not the first of its name";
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
  // Section and key have the same name in this profile, and the value is the current group. While
  // it is empty the call returns false and does not even create the ini file.
  EXPECT_FALSE(manager.RecordTabPage(record)) << "no group, nothing written";
  EXPECT_EQ(::GetFileAttributesA(ini), INVALID_FILE_ATTRIBUTES);

  ::WritePrivateProfileStringA("TAB页面分组", "TAB页面分组", "早盘", profile);
  EXPECT_TRUE(manager.RecordTabPage(record));
  // A recorded page lies in the section named after the group, with the page's name as both key
  // and value.
  char value[64] = {0};
  ::GetPrivateProfileStringA("早盘", "黄金", "", value, sizeof value, ini);
  EXPECT_STREQ(value, "黄金");
  EXPECT_TRUE(manager.ForgetTabPage("黄金"));
  ::GetPrivateProfileStringA("早盘", "黄金", "", value, sizeof value, ini);
  EXPECT_STREQ(value, "");
}

// A main frame that keeps the window tabs' notices it is told.
class NoticedFrame : public CMDIFrameWnd {
 public:
  // code has two sources: for ChangeActiveTab it is lParam itself, for RightButtonUpTab the int
  // that lParam points to.
  struct Notice {
    UINT message;
    WPARAM wParam;
    int code;
  };
  std::vector<Notice> notices;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Registered messages get their numbers at run time, so they are compared one by one and
    // cannot be case labels.
    if (message == RegisteredMessage(MessageId::ChangeActiveTab)) {
      notices.push_back({message, wParam, static_cast<int>(lParam)});
      return 1;
    }
    if (message == RegisteredMessage(MessageId::RightButtonUpTab)) {
      // The value is copied out because the notice is kept after the call returns, when the
      // sender's int may be gone. A null lParam counts as 0.
      notices.push_back({message, wParam, lParam ? *reinterpret_cast<int*>(lParam) : 0});
      return 1;
    }
    return CMDIFrameWnd::WindowProc(message, wParam, lParam);
  }
};

// The bar tells the main frame of a press, a double click and a release of
// the right button on a tab by its place; a point beside the tabs tells
// nothing. The services the frame is given read and change the tabs.
TEST(WindowTabBar, TheBarTellsTheFrameOfItsTabsAndTheServicesReachThem) {
  auto* frame = new NoticedFrame;
  ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW, nullptr, nullptr));
  CTabManagerWnd* manager = CTabManagerWnd::CreateFor(frame);
  ASSERT_TRUE(manager->IsAttached());
  manager->AddTab("黄金", nullptr, 0);
  manager->AddTab("白银", nullptr, 0);
  CWindowTabBar* bar = manager->TabBar();
  ASSERT_NE(bar, nullptr);
  // The sums count from a first tab that ends at 96 and a second that starts at 100: x 110 lies in
  // the second, 97 between the two, and 300 past both.
  const CPoint second(100 + 10, 10), gap(96 + 1, 10), beyond(300, 10);
  EXPECT_EQ(bar->HitTab(CPoint(5, 5)), 0);
  EXPECT_EQ(bar->HitTab(second), 1);
  EXPECT_EQ(bar->HitTab(gap), -1) << "between two tabs";
  EXPECT_EQ(bar->HitTab(beyond), -1);
  bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.x, second.y));
  bar->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(second.x, second.y));
  bar->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
  // This press falls beside the tabs and must add nothing, which is why four messages leave three
  // notices.
  bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(beyond.x, beyond.y));
  ASSERT_EQ(frame->notices.size(), 3u);
  EXPECT_EQ(frame->notices[0].message, RegisteredMessage(MessageId::ChangeActiveTab));
  EXPECT_EQ(frame->notices[0].wParam, 1u);
  EXPECT_EQ(frame->notices[0].code, CWindowTabBar::PressCode);
  EXPECT_EQ(frame->notices[1].code, CWindowTabBar::CloseCode);
  EXPECT_EQ(frame->notices[2].message, RegisteredMessage(MessageId::RightButtonUpTab));
  EXPECT_EQ(frame->notices[2].wParam, 0u);
  EXPECT_EQ(frame->notices[2].code, CWindowTabBar::RightButtonCode);

  InstallProgramWindowTabs();
  const qshell::WindowTabServices& services = qshell::InstalledWindowTabServices();
  // The member is a callable that may be empty, so it is tested before it is called.
  ASSERT_TRUE(services.ready && services.ready());
  qshell::WindowTabEntry entry;
  ASSERT_TRUE(services.item(1, &entry));
  EXPECT_EQ(entry.text, CString("白银"));
  EXPECT_FALSE(services.item(2, &entry));
  EXPECT_EQ(services.find("白银"), 1);
  // The tab gets a window but stays a tab of the group. The add below therefore finds it by its
  // window, makes no new tab and leaves its text alone.
  services.setWindow(1, frame->GetSafeHwnd());
  EXPECT_EQ(bar->tabs[1].window, frame->GetSafeHwnd());
  // a frame's own tab takes its new name, and is not added twice
  services.add("白银期货", frame->GetSafeHwnd(), kWindowOwnsTab);
  EXPECT_EQ(bar->tabs.size(), 2u);
  EXPECT_EQ(bar->tabs[1].text, CString("白银")) << "a group's tab keeps its name";
  services.remove(0);
  ASSERT_EQ(bar->tabs.size(), 1u);
  {
    // The lock lives as long as the shared pointer, so leaving the block unlocks the manager.
    const std::shared_ptr<void> held = services.hold();
    EXPECT_TRUE(manager->IsLocked());
  }
  EXPECT_FALSE(manager->IsLocked());
  // This ends the manager but leaves the table installed, so ready can still be called and answers
  // false.
  services.destroy();
  EXPECT_EQ(CTabManagerWnd::Instance(), nullptr);
  EXPECT_FALSE(services.ready());
  // An empty table replaces the installed one, so that tests run later in this process do not
  // reach these services.
  qshell::InstallWindowTabServices(qshell::WindowTabServices());
  frame->DestroyWindow();
}

}  // namespace window_tabs_tests
