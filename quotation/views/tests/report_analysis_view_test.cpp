// The analysis report page: its table window of the analysis kind fills
// the page under the caption of template 30846, whose buttons' commands
// and the page's own WM_USER+10 reach the table; the page takes no
// keyboard-wizard choice.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quotation/controls/menus/SuperTitle.h"
#include "quotation/views/PageTable.h"
#include "quotation/views/ViewReportAnalysis.h"
#include "quotation/views/tests/page_frame.h"

namespace report_analysis_view_tests {

// A table window that records the commands its page hands it.
class AnalysisTable : public CWnd, public PageTableWindow {
 public:
  CWnd* TableWindow() override { return this; }
  BOOL CreateTable(CWnd* parent, const DisplayRequest&, const RECT& rect, UINT id) override {
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
  }
  void SetHostPage(CViewCutPage*) override {}
  void SetTableRequest(const DisplayRequest&, int) override {}
  int LoadRequest(const DisplayRequest& request, bool) override {
    loaded.push_back(request.kind);
    return 1;
  }
  // as the report windows do: over the parent's whole client
  void RelayoutTable() override {
    CRect client;
    GetParent()->GetClientRect(&client);
    MoveWindow(&client);
  }
  CWnd* GetTableGrid() override { return nullptr; }
  CString GetTableTitle() override { return "强弱报表分析"; }
  int TakeNotification(const void*) override { return 0; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == reportanalysis::TitleCommandMessage) {
      commands.push_back(static_cast<UINT>(wParam));
      return 7;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<int> loaded;
  std::vector<UINT> commands;
};

class ReportAnalysisViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPageTableMaker([this](const char* className) -> PageTableWindow* {
      made.push_back(className ? className : "");
      table = new AnalysisTable;
      return table;
    });
    page = new CViewReportAnalysis;
    ASSERT_TRUE(page->CreateView(&frame, CRect(0, 0, 600, 400), 1));
    page->OnInitialUpdate();
  }
  void TearDown() override {
    page->DestroyWindow();
    delete page;
    InstallPageTableMaker(nullptr);
  }
  pagetest::PageFrame frame;
  CViewReportAnalysis* page = nullptr;
  AnalysisTable* table = nullptr;
  std::vector<std::string> made;
};

TEST_F(ReportAnalysisViewTest, TheTableFillsThePageUnderTheCaptionAndTakesItsCommands) {
  // the caption is made at the initial update: its texts and its hidden
  // buttons
  CSuperTitle* caption = page->Caption();
  ASSERT_TRUE(caption && caption->IsValid());
  EXPECT_EQ(caption, page->GetSideBar());
  // made with the flags value 1, as the detail page's caption is
  EXPECT_EQ(1, caption->m_flags);
  for (UINT id : reportanalysis::TitleButtons) {
    CWnd* button = caption->GetDlgItem(static_cast<int>(id));
    ASSERT_NE(nullptr, button) << id;
    EXPECT_FALSE(button->GetStyle() & WS_VISIBLE) << id;
  }
  CString text;
  caption->GetDlgItem(10228)->GetWindowText(text);
  EXPECT_EQ(CString("更改指标"), text);
  page->SetCaptionText(10221, "强弱报表分析");
  EXPECT_EQ(CString("强弱报表分析"), page->CaptionText(10221));
  page->ShowCaptionButton(10220, true);
  EXPECT_TRUE(caption->GetDlgItem(10220)->GetStyle() & WS_VISIBLE);

  // before a table the page passes nothing on
  EXPECT_FALSE(page->IsReportPage());
  EXPECT_EQ(0, page->SendMessage(reportanalysis::TitleCommandMessage, 10220, 0));

  DisplayRequest request;
  request.kind = 136;
  ASSERT_EQ(1, page->ShowRequest(&request, true, true, 0, false));
  ASSERT_EQ(1u, made.size());
  EXPECT_EQ("CTableBaseWndReportAnalysis", made[0]);
  ASSERT_TRUE(page->IsReportPage());
  EXPECT_EQ(std::vector<int>{136}, table->loaded);
  // a second request reuses the window
  request.kind = 134;
  page->ShowRequest(&request, true, true, 0, false);
  EXPECT_EQ(1u, made.size());
  EXPECT_EQ(table, page->AnalysisTable());

  // the table lies below the caption and reaches the page's bottom, also
  // after the page's layout, a new size and the page's re-layout
  page->LayoutPanes(CRect(0, 0, 0, 0));
  page->MoveWindow(0, 0, 500, 300);
  page->Relayout(0, 0, 0, 0, -1);
  CRect bar, shown, client;
  caption->GetWindowRect(&bar);
  table->GetWindowRect(&shown);
  page->ScreenToClient(&bar);
  page->ScreenToClient(&shown);
  page->GetClientRect(&client);
  EXPECT_EQ(0, bar.top);
  EXPECT_GE(shown.top, bar.bottom);
  EXPECT_EQ(client.bottom, shown.bottom);

  // the page's WM_USER+10 and a caption button's click reach the table
  EXPECT_EQ(7, page->SendMessage(reportanalysis::TitleCommandMessage, 10222, 5));
  caption->SendMessage(WM_COMMAND, MAKEWPARAM(10224, BN_CLICKED), 0);
  ASSERT_GE(table->commands.size(), 2u);
  EXPECT_EQ(10222u, table->commands[0]);
  EXPECT_EQ(10224u, table->commands[1]);

  // no wizard choice is the page's
  EXPECT_EQ(0, page->OnForwardedKey(4096, nullptr));
}

}  // namespace report_analysis_view_tests
