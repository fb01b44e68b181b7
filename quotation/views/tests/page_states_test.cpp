// The page's part of the frames' command states in a page frame of the
// program's kind: the frame's current page, held by the page document's
// view, reports its period, its auto-paging and its active pane, and fills
// the list of indicator-chart sets behind "定义画面...". The page
// dialog cannot delete the last open page.
#include <gtest/gtest.h>

#include <string>

#include "page_layouts.h"
#include "platform/user_test.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/CommandStates.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/views/NewPageDlg.h"
#include "quotation/views/PageCommandStates.h"
#include "quotation/views/PageDocuments.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageHost.h"
#include "quotation/views/PageInfoSetting.h"
#include "quotation/views/ViewCutPage.h"

CWnd* MakeAutoScrollGrid(CWnd* parent, int mode);  // page_states_grid.cpp

namespace {

// A page with a table of its own.
class TablePage : public CViewCutPage {
 public:
  CWnd* GetTableGrid() override { return table; }
  CWnd* table = nullptr;
};

struct RecordingCmdUI : CCmdUI {
  explicit RecordingCmdUI(UINT id) { m_nID = id; }
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  void SetCheck(int c) override { checked = c; }
  void SetRadio(BOOL on) override { radio = on ? 1 : 0; }
  void SetText(LPCSTR t) override { text = t; }
  int enabled = -1, checked = -1, radio = -1;  // -1: left as it was
  std::string text;
};

TEST(PageStates, TheCurrentPageOfAPageFrameReportsItsPeriodAutoPagingAndPane) {
  TempProgramFolder folder;
  CWinApp app("Quotation");
  qshell::FrameHooks hooks;
  hooks.openFormulary = [](HWND) { return false; };
  hooks.connectAll = [](CQVChildFrame*) { return true; };
  qshell::SetFrameHooks(hooks);
  qshell::ResetFirstFrameFlags();
  qshell::g_frameClosing = false;
  auto* main = new CMainFrame;
  ASSERT_TRUE(main->CreateMainFrame("Quotation"));
  app.m_pMainWnd = main;
  auto* templ = new CQVMultiDocTemplate(RUNTIME_CLASS(CPageDocView));
  templ->LoadTemplate();
  InstallPageHosting();
  qviews::InstallPageCommandStates();
  platform::test::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });

  PageInfo record;
  record.name = "状态页";
  ASSERT_TRUE(GetPageInfoSetting()->WritePageInfo(&record, true));
  ASSERT_TRUE(WriteNestedPageFile(record.GetPageFilePath(".qte")));
  CQVChildFrame* frame = templ->OpenPageRecord(&record);
  ASSERT_NE(nullptr, frame);
  CPageFrameState* pages = FindPageFrame(frame);
  ASSERT_TRUE(pages && pages->pages.size() > 1);
  CViewCutPage* current = pages->pages.back();
  pages->SetCurrentCutPage(current, false);
  current->GetDisplayRequest()->flags = 3;  // "15分钟"
  current->m_bAutoRefresh = true;

  RecordingCmdUI fifteen(29857), five(29856), paging(29804);
  qshell::UpdateFrameCommand(frame, &fifteen);
  qshell::UpdateFrameCommand(frame, &five);
  EXPECT_EQ(1, fifteen.radio) << "the current page's period";
  EXPECT_EQ(0, five.radio);
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 29804, "自动换页");
  paging.m_pMenu = &menu;
  qshell::UpdateFrameCommand(frame, &paging);
  EXPECT_EQ("停止自动换页", paging.text);
  EXPECT_EQ(current->GetActivePane() ? 1 : 0, paging.enabled);

  // the chart commands follow what the page shows, the base kind of its
  // request: a K-line (kind 4) on the chart page, which keeps no kind of
  // its own, or a trend a K-line page file turned to (kind 3); a page whose
  // request is no chart keeps the kind of its page file
  const struct {
    int32_t request;
    int stored;
    int crossCursor, indicators, systemSignals, pan, techAnalysis, trend;  // 1 enabled
  } kinds[] = {
      {105, 0, 1, 1, 1, 1, 0, 1},
      {96, 4, 0, 0, 0, 0, 1, -1},
      {130, 4, 1, 1, 1, 1, 0, 1},
      {130, 0, 0, 0, 0, 0, 1, 1},
  };
  const int keptKind = current->pageKind;
  const DisplayRequest keptRequest = *current->GetDisplayRequest();
  for (const auto& k : kinds) {
    current->pageKind = k.stored;
    current->GetDisplayRequest()->kind = k.request;
    const struct {
      UINT id;
      int enabled;
    } commands[] = {{29802, k.crossCursor}, {29873, k.indicators},   {29885, k.systemSignals},
                    {29992, k.pan},         {30023, k.techAnalysis}, {30024, k.trend}};
    for (const auto& c : commands) {
      if (c.enabled < 0) continue;  // the trend pane's styles decide
      RecordingCmdUI cmd(c.id);
      qshell::UpdateFrameCommand(frame, &cmd);
      EXPECT_EQ(c.enabled, cmd.enabled) << c.id << " on request " << k.request << ", stored kind " << k.stored;
    }
  }
  current->pageKind = keptKind;
  *current->GetDisplayRequest() = keptRequest;

  // a page with a table: the table's mode decides 30038 to 30043
  RecordingCmdUI noTable(30038);
  qshell::UpdateFrameCommand(frame, &noTable);
  EXPECT_EQ(0, noTable.enabled) << "a page without a table";
  auto* tablePage = new TablePage;
  tablePage->SetAutoDelete(true);
  ASSERT_TRUE(tablePage->CreateView(frame, CRect(0, 0, 200, 100), 77));
  tablePage->table = MakeAutoScrollGrid(tablePage, 1);
  ASSERT_NE(nullptr, tablePage->table);
  pages->SetCurrentCutPage(tablePage, false);
  RecordingCmdUI modes(30038), zero(30039), one(30040);
  for (RecordingCmdUI* cmd : {&modes, &zero, &one}) qshell::UpdateFrameCommand(frame, cmd);
  EXPECT_EQ(1, modes.enabled);
  EXPECT_EQ(0, zero.radio);
  EXPECT_EQ(1, one.radio);
  tablePage->DestroyWindow();
  pages->SetCurrentCutPage(current, false);

  // "定义画面...": the items behind it are the page's indicator-chart sets;
  // a profile without "缺省" gets it first
  const CString profile = folder.Windows("Setting/Orionel.ini");
  app.m_pszProfileName = profile;
  CMenu charts;
  charts.CreatePopupMenu();
  charts.AppendMenu(MF_STRING, 29873, "技术指标...");
  charts.AppendMenu(MF_STRING, qshell::IndicatorChartCommand, "定义画面...");
  charts.AppendMenu(MF_STRING, 28858, "old set");
  charts.AppendMenu(MF_SEPARATOR);
  RecordingCmdUI define(qshell::IndicatorChartCommand);
  define.m_pMenu = &charts;
  define.m_nIndex = 1;
  define.m_nIndexMax = 4;
  qshell::UpdateFrameCommand(frame, &define);
  EXPECT_EQ(1u, define.m_nIndex);
  EXPECT_EQ(4u, define.m_nIndexMax) << "the loop's counters are kept";
  ASSERT_EQ(4, charts.GetMenuItemCount());
  EXPECT_EQ(0u, charts.GetMenuItemID(2)) << "a separator";
  EXPECT_EQ(28858u, charts.GetMenuItemID(3));
  CString text;
  charts.GetMenuString(3, text, MF_BYPOSITION);
  EXPECT_STREQ("缺省", text);
  EXPECT_STREQ("VOL;MACD", app.GetProfileString("我的收藏夹", "缺省"));
  // twenty-two sets: twenty fit the commands, the fifteenth starts a column
  for (int i = 1; i <= 21; ++i) {
    CString name;
    name.Format("组合%02d", i);
    app.WriteProfileString("我的收藏夹", name, "KDJ");
  }
  qshell::UpdateFrameCommand(frame, &define);
  ASSERT_EQ(2 + 1 + 20, charts.GetMenuItemCount());
  EXPECT_EQ(28877u, charts.GetMenuItemID(22));
  EXPECT_TRUE(charts.GetMenuState(3 + 14, MF_BYPOSITION) & MF_MENUBREAK) << "the fifteenth set";
  EXPECT_FALSE(charts.GetMenuState(3 + 13, MF_BYPOSITION) & MF_MENUBREAK);
  app.m_pszProfileName = nullptr;

  // the page dialog cannot delete the last open page: its frame stays
  EXPECT_EQ(frame, qshell::FindOpenPage("状态页"));
  EXPECT_FALSE(SavePageAndClose("状态页", nullptr));
  EXPECT_TRUE(::IsWindow(frame->GetSafeHwnd()));
  EXPECT_TRUE(SavePageAndClose("没有的页", nullptr)) << "a page that is not open";

  templ->CloseAllDocuments(TRUE);
  delete templ;
  main->DestroyWindow();
  app.m_pMainWnd = nullptr;
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  RemovePageHosting();
  platform::test::SetMessageBoxHandler(nullptr);
  qshell::SetPageStateReader({});
  qshell::ClearOpenPages();
  qshell::SetFrameHooks(qshell::FrameHooks());
  qshell::RecordActiveChildFrame(nullptr);
}

}  // namespace
