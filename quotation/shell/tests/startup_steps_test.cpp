// Steps of the start that other parts of the program own: the site record
// read once from Communication.ini, and the hold of the page tabs.
#include <gtest/gtest.h>

#include <string.h>

#include "platform/paths.h"
#include "quotation/shell/DockBars.h"
#include "quotation/shell/tests/recording_page.h"
#include "quotation/shell/StartupSteps.h"
#include "quotation/shell/TesselApp.h"
#include "quotation/shell/TradeArea.h"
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
