// Steps of the start that other parts of the program own: the site record
// read once from Communication.ini, and the hold of the page tabs.
#include <gtest/gtest.h>

#include <string.h>

#include "platform/paths.h"
#include "quotation/shell/DockBars.h"
#include "quotation/shell/PageTabs.h"
#include "quotation/shell/tests/recording_page.h"
#include "quotation/shell/StartupSteps.h"
#include "quotation/shell/TesselApp.h"
#include "quotation/shell/TradeArea.h"
#include "quotation/shell/WindowTabs.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/shell/tests/main_frame_fixture.h"
#include "../../../tradeapi/tests/support.h"

using namespace qshell;

TEST(StartupSteps, TheSiteRecordIsReadFromItsFileAndStaysWithoutOne) {
  testsupport::TempDir dir;
  siteconfig::SiteInfo& site = ProgramSiteRecord();
  strcpy(site.serverNames[0], "之前");
  EXPECT_FALSE(ReadProgramSiteRecord(platform::WindowsPath(dir.File("Communication.ini")).c_str()));
  EXPECT_STREQ("之前", site.serverNames[0]) << "no file: the record as it was";
  siteconfig::SiteInfo written;
  siteconfig::InitSiteInfo(written);
  strcpy(written.serverNames[0], "行情主站");
  written.classBytes[0] = 1;
  const CString file = platform::WindowsPath(dir.File("Communication.ini")).c_str();
  ASSERT_TRUE(siteconfig::WriteSiteInfo(written, file));
  EXPECT_TRUE(ReadProgramSiteRecord(file));
  EXPECT_STREQ("行情主站", site.serverNames[0]);
  EXPECT_EQ(1, site.classBytes[0]);
}

// While the start holds the page tabs they do not follow the pages; once
// the last hold ends they catch up. Before the main frame there is nothing
// to hold.
TEST(StartupSteps, HeldPageTabsFollowThePagesOnlyOnceTheHoldEnds) {
  CQVControlApp app;
  std::vector<std::string> boxes;
  {
    TabManagerLock none;
    EXPECT_FALSE(none.Holds());
  }
  FrameHooks hooks;
  hooks.openFormulary = [](HWND) { return false; };
  CMainFrame* frame = shelltest::StartMainFrame(app, hooks, boxes);
  ASSERT_NE(nullptr, frame);
  frame->MoveWindow(0, 0, 800, 600);
  frame->ShowWindow(SW_SHOW);
  auto* bar = dynamic_cast<CDlgToolBarPage*>(FindDockBar(frame, BarKindPage));
  auto* strip = bar ? dynamic_cast<CPageTabStrip*>(bar->m_pContent) : nullptr;
  ASSERT_NE(nullptr, strip);
  auto page = [frame] {
    auto* added = new shellrecording::CRecordingPage;
    EXPECT_TRUE(added->CreatePage(frame, "page"));
  };
  page();
  frame->RecalcLayout();
  EXPECT_EQ(1, strip->GetItemCount());
  {
    TabManagerLock hold;
    EXPECT_TRUE(hold.Holds());
    {
      TabManagerLock inner;
      page();
    }
    page();
    frame->RecalcLayout();
    EXPECT_EQ(1, strip->GetItemCount()) << "held";
  }
  EXPECT_EQ(3, strip->GetItemCount()) << "caught up when the hold ended";
  shelltest::StopMainFrame(app, frame);
}

// The main frame's dock bars paint their area in 0x333333 after their own
// painting, from the time the frame takes them until it gives them their
// own procedures back.
TEST(StartupSteps, TheMainFramesDockBarsPaintTheirAreaDark) {
  CQVControlApp app;
  std::vector<std::string> boxes;
  CMainFrame* frame = shelltest::StartMainFrame(app, FrameHooks(), boxes);
  ASSERT_NE(nullptr, frame);
  frame->MoveWindow(0, 0, 800, 600);
  frame->ShowWindow(SW_SHOW);
  EXPECT_EQ(nullptr, ::GetDlgItem(frame->GetSafeHwnd(), AFX_IDW_DOCKBAR_BOTTOM))
      << "no dock bar before the trading area";
  CTradeArea area(frame);
  ASSERT_TRUE(area.Create());  // docks its bar at the bottom
  HWND dock = ::GetDlgItem(frame->GetSafeHwnd(), AFX_IDW_DOCKBAR_BOTTOM);
  ASSERT_NE(nullptr, dock);
  EXPECT_EQ(0, frame->SubclassDockBars()) << "taken once";
  auto painted = [dock] {
    // above the page area, where a layout would put it beside it
    ::SetWindowPos(dock, HWND_TOP, 0, 100, 300, 30, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    ::RedrawWindow(dock, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return platform::test::WindowPixel(dock, 150, 15);
  };
  EXPECT_EQ(DockBarColour, painted());
  frame->RestoreDockBars();
  EXPECT_NE(DockBarColour, painted()) << "its own painting again";
  shelltest::StopMainFrame(app, frame);
}

// The frame's query of four values goes to the active page frame's
// four-value operation; the item data is a record's third field.
TEST(StartupSteps, TheStockQueryGoesToTheActivePageFrameAndTheItemDataIsTheThirdField) {
  CQVControlApp app;
  std::vector<std::string> boxes;
  FrameHooks hooks;
  hooks.openFormulary = [](HWND) { return false; };
  CMainFrame* frame = shelltest::StartMainFrame(app, hooks, boxes);
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ(0, frame->ChildStockQuery(1, 2, 3, 4)) << "no page frame";
  struct QueriedPage : shellrecording::CRecordingPage {
    int Hook37(int a, int b, int c, int d) override {
      asked = {a, b, c, d};
      return 77;
    }
    std::vector<int> asked;
  };
  auto* page = new QueriedPage;
  ASSERT_TRUE(page->CreatePage(frame, "page"));
  EXPECT_EQ(77, frame->ChildStockQuery(1, 2, 3, 4));
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), page->asked);
  const uint32_t record[4] = {10, 20, 30, 40};
  EXPECT_EQ(30u, frame->GetItemData(record));
  EXPECT_EQ(0u, frame->GetItemData(nullptr));
  shelltest::StopMainFrame(app, frame);
}

namespace startup_steps_tests {

// The window tabs the frame reaches through the installed services: made
// with the frame, held by the start's hold, their notices answered.
struct FakeWindowTabs {
  std::vector<WindowTabEntry> tabs;
  int made = 0, destroyed = 0, holds = 0, held = 0;
  std::vector<CString> forgotten;
  WindowTabServices Services() {
    WindowTabServices s;
    s.create = [this](CMDIFrameWnd*) { return ++made > 0; };
    s.destroy = [this] { ++destroyed; };
    s.ready = [this] { return made > 0; };
    s.hold = [this] {
      ++holds;
      ++held;
      return std::shared_ptr<void>(this, [](FakeWindowTabs* tabs) { --tabs->held; });
    };
    s.item = [this](int index, WindowTabEntry* entry) {
      if (index < 0 || index >= static_cast<int>(tabs.size())) return false;
      *entry = tabs[static_cast<size_t>(index)];
      return true;
    };
    s.remove = [this](int index) { tabs.erase(tabs.begin() + index); };
    s.forget = [this](const CString& name) {
      forgotten.push_back(name);
      return true;
    };
    return s;
  }
};

TEST(WindowTabs, TheFrameMakesHoldsAndAnswersItsWindowTabs) {
  CQVControlApp app;
  std::vector<std::string> boxes;
  FakeWindowTabs fake;
  InstallWindowTabServices(fake.Services());
  FrameHooks hooks;
  hooks.openFormulary = [](HWND) { return false; };
  CMainFrame* frame = shelltest::StartMainFrame(app, hooks, boxes);
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ(1, fake.made) << "made with the frame";
  ASSERT_TRUE(RecreateTabManager(frame));
  EXPECT_EQ(2, fake.made);
  EXPECT_EQ(2, fake.destroyed) << "the old one goes first";
  {
    TabManagerLock hold;
    EXPECT_TRUE(hold.Holds());
    EXPECT_EQ(1, fake.held);
  }
  EXPECT_EQ(0, fake.held) << "the hold ends with the lock";

  auto* stand = new shellrecording::CRecordingPage;
  ASSERT_TRUE(stand->CreatePage(frame, "page"));
  fake.tabs = {{"页面", stand->GetSafeHwnd()}, {"已删除", nullptr}};
  WindowTabEntry inert{"其他", reinterpret_cast<HWND>(InertTabWindow)};
  struct {
    WPARAM wParam;
    int code;
    LRESULT result;
  } const cases[] = {
      {0, TabCodeNothing, 0},                              // nothing to do
      {reinterpret_cast<WPARAM>(&inert), TabCodeItem, 1},  // the special tab, taken without action
      {0, TabCodeItem, 0},                                 // no item
      {0, 0, 1},                                           // its page frame activated
      {0, TabCodeClose, 0},                                // the last page stays
      {7, 0, 0},                                           // no tab there
      {1, TabCodeSelectOnly, 0},                           // a closed page only chosen: not opened
  };
  const UINT changed = RegisteredMessage(MessageId::ChangeActiveTab);
  for (const auto& c : cases)
    EXPECT_EQ(c.result, frame->SendMessage(changed, c.wParam, c.code)) << c.wParam << " " << c.code;
  EXPECT_EQ(2u, fake.tabs.size());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(stand, frame->MDIGetActive());
  EXPECT_TRUE(::IsWindow(stand->GetSafeHwnd()));

  // the tab of a page that cannot be opened: named, forgotten and removed,
  // the tabs held while it was tried
  const int holdsBefore = fake.holds;
  EXPECT_EQ(0, frame->SendMessage(changed, 1, 0));
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(" 抱歉！ \"已删除\" 页面不存在或已经损坏,请重新建立。", boxes[0]);
  EXPECT_EQ(std::vector<CString>{"已删除"}, fake.forgotten);
  ASSERT_EQ(1u, fake.tabs.size());
  EXPECT_EQ(holdsBefore + 1, fake.holds);

  // a right button release: 1 only for -7 with -7
  const UINT released = RegisteredMessage(MessageId::RightButtonUpTab);
  int seven = TabCodeRightButton;
  EXPECT_EQ(1, frame->SendMessage(released, static_cast<WPARAM>(TabCodeRightButton), reinterpret_cast<LPARAM>(&seven)));
  EXPECT_EQ(0, frame->SendMessage(released, 0, 0));
  shelltest::StopMainFrame(app, frame);
  InstallWindowTabServices(WindowTabServices());
}

// What the frame's update routing says of a command.
bool Enabled(CFrameWnd* frame, UINT id) {
  struct Probe : CCmdUI {
    BOOL enabled = FALSE;
    void Enable(BOOL on) override { enabled = on; }
    void SetCheck(int) override {}
    void SetText(LPCSTR) override {}
  } probe;
  probe.m_nID = id;
  frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
  return probe.enabled != FALSE;
}

// Every page frame has its tab, named by its caption and current while
// the page is active; the tab menu's commands act on the menu's page; a
// page that goes another way than its tab loses it.
TEST(PageTabs, ThePagesHaveTheirTabsAndTheTabMenuActsOnItsPage) {
  CQVControlApp app;
  std::vector<std::string> boxes;
  FrameHooks hooks;
  hooks.openFormulary = [](HWND) { return false; };
  CMainFrame* frame = shelltest::StartMainFrame(app, hooks, boxes);
  ASSERT_NE(nullptr, frame);
  frame->MoveWindow(0, 0, 800, 600);
  CTabBar* bar = MainPageTabBar();
  ASSERT_EQ(frame->GetPageTabBar(), bar);
  std::vector<shellrecording::CRecordingPage*> pages;
  for (const char* name : {"一", "二", "三"}) {
    pages.push_back(new shellrecording::CRecordingPage);
    ASSERT_TRUE(pages.back()->CreatePage(frame, name));
  }
  ASSERT_EQ(3, bar->GetTabCount());
  for (int i = 0; i < 3; ++i) {
    CString caption, shown;
    pages[size_t(i)]->GetWindowText(caption);
    bar->GetTabButton(i)->GetWindowText(shown);
    EXPECT_EQ(pages[size_t(i)], bar->GetTabFrame(i));
    EXPECT_EQ(caption, shown) << i;
  }
  EXPECT_EQ(2, bar->GetCurSel()) << "the last page came active";
  EXPECT_TRUE(boxes.empty()) << "the tabs found their pictures";
  // a page behind renamed: its tab follows, the current tab stays
  FramePage renamed = pages[0]->GetPageRecord();
  renamed.name = "甲";
  pages[0]->ApplyPageInfo(renamed, false);
  pages[0]->UpdatePageCaption(CString());
  CString shown;
  bar->GetTabButton(0)->GetWindowText(shown);
  EXPECT_EQ(CString("甲-黄金报价"), shown);
  EXPECT_EQ(2, bar->GetCurSel());

  // the menu on the first tab: a maximised page may be restored, not
  // maximised again; a restored one the other way round
  bar->SetMenuButton(bar->GetTabButton(0));
  struct {
    UINT command;
    bool zoomedAfter;
  } const steps[] = {{ID_TAB_MAXIMIZE, true}, {ID_TAB_RESTORE, false}, {ID_TAB_MAXIMIZE, true}};
  for (const auto& step : steps) {
    frame->SendMessage(WM_COMMAND, step.command);
    EXPECT_EQ(pages[0], frame->MDIGetActive()) << step.command;
    EXPECT_EQ(0, bar->GetCurSel()) << step.command;
    EXPECT_EQ(step.zoomedAfter, pages[0]->IsZoomed() != FALSE) << step.command;
    EXPECT_EQ(!step.zoomedAfter, Enabled(frame, ID_TAB_MAXIMIZE)) << step.command;
    EXPECT_EQ(step.zoomedAfter, Enabled(frame, ID_TAB_RESTORE)) << step.command;
  }
  EXPECT_TRUE(Enabled(frame, ID_TAB_CLOSE));

  // a page destroyed without its tab (with its document) loses it
  pages[1]->MDIDestroy();
  EXPECT_EQ(2, bar->GetTabCount());
  EXPECT_EQ(pages[2], bar->GetTabFrame(1));

  // the others close and the menu's page stays in front; then the command
  // is disabled and the last page stays
  ASSERT_TRUE(Enabled(frame, ID_TAB_CLOSEOTHERS));
  const HWND other = pages[2]->GetSafeHwnd();
  frame->SendMessage(WM_COMMAND, ID_TAB_CLOSEOTHERS);
  EXPECT_FALSE(::IsWindow(other));
  EXPECT_EQ(1, bar->GetTabCount());
  EXPECT_EQ(pages[0], frame->MDIGetActive());
  EXPECT_FALSE(Enabled(frame, ID_TAB_CLOSEOTHERS));
  frame->SendMessage(WM_COMMAND, ID_TAB_CLOSE);
  EXPECT_TRUE(::IsWindow(pages[0]->GetSafeHwnd()));
  EXPECT_EQ(1, bar->GetTabCount());
  shelltest::StopMainFrame(app, frame);
}

// The start's File New is tried once more without the last page file when
// it left no page, unless the switch is off.
TEST(StartupSteps, TheStartsFileNewIsTriedAgainWithoutTheLastPageFileWhenNoPageCame) {
  CQVControlApp app;
  std::vector<std::string> boxes;
  FrameHooks hooks;
  hooks.openFormulary = [](HWND) { return false; };
  CMainFrame* frame = shelltest::StartMainFrame(app, hooks, boxes);
  ASSERT_NE(nullptr, frame);
  struct {
    const char* name;
    bool retry;
    std::vector<bool> opens;  // whether each try opens a page
    int tries;
    bool opened, kept;
  } const cases[] = {
      {"the first try opens", true, {true}, 1, true, true},
      {"the second try opens", true, {false, true}, 2, true, false},
      {"neither opens", true, {false, false}, 2, false, false},
      {"the switch off", false, {false, true}, 1, false, true},
  };
  for (const auto& c : cases) {
    app.WriteProfileString("System", "LastOpenDoc", "C:\\pages\\broken.qte");
    SetFileNewRetry(c.retry);
    int tries = 0;
    std::vector<CMDIChildWnd*> made;
    CMDIChildWnd* page = StartFileNew(&app, frame, [&]() -> CMDIChildWnd* {
      const bool open = c.opens[size_t(tries++)];
      if (!open) return nullptr;
      auto* added = new shellrecording::CRecordingPage;
      EXPECT_TRUE(added->CreatePage(frame, "page"));
      made.push_back(added);
      return added;
    });
    EXPECT_EQ(c.tries, tries) << c.name;
    EXPECT_EQ(c.opened, page != nullptr) << c.name;
    if (c.opened) EXPECT_EQ(made.back(), page) << c.name;
    EXPECT_EQ(c.kept, app.GetProfileString("System", "LastOpenDoc", "") == "C:\\pages\\broken.qte") << c.name;
    for (CMDIChildWnd* one : made) one->MDIDestroy();
  }
  SetFileNewRetry(true);
  shelltest::StopMainFrame(app, frame);
}

}  // namespace startup_steps_tests
