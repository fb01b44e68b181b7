// The page documents in the program's main frame: a page record opens its
// page file in a new page frame once and brings it to the front after; a
// missing, unreadable or damaged page file leaves no frame behind; a new
// page gets the next untitled number without changing the frame's caption.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "quotation/foundation/tests/support.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/views/DocManager.h"
#include "quotation/views/PageDocuments.h"
#include "quotation/views/PageFile.h"
#include "quotation/views/PagePanes.h"
#include "quotation/views/PageRecords.h"
#include "quotation/views/TabManagerView.h"
#include "quotation/views/ViewCutPage.h"

#include "platform/paths.h"
#include "mfc/ui/print.h"
#include "platform/user_test.h"

namespace {

// A page frame that notes, as it comes to the front, what the page in front
// of it says about the switch.
class SwitchingFrame : public CChildFrame {
  DECLARE_DYNCREATE(SwitchingFrame)
 public:
  void ActivateFrame(int show) override {
    if (auto* before = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame()))
      if (before != this) {
        seenSwitchState = before->StateFlags() & qshell::PageSwitchState;
        seenUpdates = IsPageUpdateEnabled();
        ++switches;
      }
    CChildFrame::ActivateFrame(show);
  }
  static uint32_t seenSwitchState;
  static bool seenUpdates;
  static int switches;
};
IMPLEMENT_DYNCREATE(SwitchingFrame, CChildFrame)
uint32_t SwitchingFrame::seenSwitchState = 0;
bool SwitchingFrame::seenUpdates = true;
int SwitchingFrame::switches = 0;

class DocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qshell::FrameHooks hooks;
    hooks.openFormulary = [](HWND) { return false; };
    hooks.connectAll = [this](CQVChildFrame* frame) {
      connected_.push_back(frame);
      return connects_;
    };
    qshell::SetFrameHooks(hooks);
    qshell::ResetFirstFrameFlags();
    qshell::g_frameClosing = false;
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->CreateMainFrame("Quotation"));
    frame_->ShowWindow(SW_SHOW);  // only a visible page frame comes to the front
    app_.m_pMainWnd = frame_;
    templ_ = new CQVMultiDocTemplate(RUNTIME_CLASS(CPageDocView));
    templ_->LoadTemplate();
    platform::test::SetMessageBoxHandler([this](const std::string&, const std::string&, UINT) {
      ++messages_;
      return IDOK;
    });
  }
  void TearDown() override {
    templ_->CloseAllDocuments(TRUE);
    delete templ_;
    frame_->DestroyWindow();
    app_.m_pMainWnd = nullptr;
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    platform::test::SetMessageBoxHandler(nullptr);
    qshell::ClearOpenPages();
    qshell::SetFrameHooks(qshell::FrameHooks());
    qshell::RecordActiveChildFrame(nullptr);
  }
  int PageFrames() {
    int n = 0;
    for (HWND child = ::GetWindow(frame_->m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      ++n;
    return n;
  }
  PageInfo Record(const char* name) {
    PageInfo record;
    record.name = name;
    return record;
  }
  // A page file of one page view, as a page writes it.
  void WritePageFile(const PageInfo& record) {
    CViewCutPage page;
    ASSERT_TRUE(page.CreateView(frame_, CRect(0, 0, 300, 200), 1));
    ASSERT_TRUE(SavePageViews(record.GetPageFilePath(".qte"), {&page}));
  }

  TempProgramFolder folder_;
  CWinApp app_{"Quotation"};
  CMainFrame* frame_ = nullptr;
  CQVMultiDocTemplate* templ_ = nullptr;
  int messages_ = 0;
  std::vector<CQVChildFrame*> connected_;
  bool connects_ = true;
};

}  // namespace

TEST_F(DocumentsTest, ARecordOpensItsPageOnceAndThenBringsItToTheFront) {
  const PageInfo first = Record("第一页"), second = Record("第二页");
  WritePageFile(first);
  WritePageFile(second);
  CQVChildFrame* one = templ_->OpenPageRecord(&first);
  ASSERT_NE(nullptr, one);
  EXPECT_EQ(CString("第一页"), one->GetPageRecord().name);
  EXPECT_EQ(one, qshell::FindOpenPage("第一页"));
  auto* view = dynamic_cast<CPageDocView*>(one->CMDIChildWnd::GetActiveView());
  ASSERT_TRUE(view && view->Page());  // the frame's view holds the page view
  CQVChildFrame* two = templ_->OpenPageRecord(&second);
  ASSERT_NE(nullptr, two);
  EXPECT_NE(one, two);
  EXPECT_EQ(2, PageFrames());
  EXPECT_EQ(two, qshell::GetActiveChildFrame(frame_));
  // the open page comes to the front; no second frame
  EXPECT_EQ(one, templ_->OpenPageRecord(&first));
  EXPECT_EQ(2, PageFrames());
  EXPECT_EQ(one, qshell::GetActiveChildFrame(frame_));
  EXPECT_EQ(0, messages_);
}

TEST_F(DocumentsTest, APageFileThatIsMissingOrDoesNotLoadLeavesNoFrame) {
  const PageInfo missing = Record("没有"), damaged = Record("坏页"), empty = Record("空页");
  std::ofstream(platform::NativePath(damaged.GetPageFilePath(".qte")), std::ios::binary) << "not a page file";
  std::ofstream(platform::NativePath(empty.GetPageFilePath(".qte")), std::ios::binary);
  for (const PageInfo* record : {&missing, &damaged}) {
    EXPECT_EQ(nullptr, templ_->OpenPageRecord(record)) << record->name.GetString();
    EXPECT_EQ(0, PageFrames()) << record->name.GetString();
    EXPECT_EQ(nullptr, qshell::FindOpenPage(record->name));
  }
  EXPECT_EQ(0, messages_);  // silent
  // no record: nothing, and nothing is read from it
  EXPECT_EQ(nullptr, templ_->OpenPageRecord(nullptr));
  // a path without a record opens the page without a name to give it
  WritePageFile(Record("无记录"));
  EXPECT_NE(nullptr, templ_->OpenDocumentFile(Record("无记录").GetPageFilePath(".qte"), TRUE, nullptr));
  EXPECT_EQ(1, PageFrames());
  // an empty page file reads as nothing
  EXPECT_NE(nullptr, templ_->OpenPageRecord(&empty));
  EXPECT_EQ(2, PageFrames());
  EXPECT_EQ(0, messages_);
}

TEST_F(DocumentsTest, NewPagesAreNumberedButKeepTheFramesCaption) {
  CDocument* document = nullptr;
  CQVChildFrame* page = templ_->OpenNewPage(&document);
  ASSERT_NE(nullptr, page);
  ASSERT_NE(nullptr, document);
  const CString title = document->GetTitle();
  CDocument* again = nullptr;
  ASSERT_NE(nullptr, templ_->OpenNewPage(&again));
  EXPECT_EQ(title, again->GetTitle()) << "the page document never changes its title";
  EXPECT_EQ(2u, templ_->m_nUntitledCount);
  EXPECT_EQ(2, PageFrames());
}

TEST_F(DocumentsTest, TheFirstOpenedPageConnectsOnceOrAsksForTheConnection) {
  const PageInfo first = Record("第一页"), second = Record("第二页");
  WritePageFile(first);
  WritePageFile(second);
  // the program connects by itself: the first page's after-open step does it, once
  CQVChildFrame* one = templ_->OpenPageRecord(&first);
  ASSERT_NE(nullptr, one);
  EXPECT_EQ(std::vector<CQVChildFrame*>{one}, connected_);
  ASSERT_NE(nullptr, templ_->OpenPageRecord(&second));
  ASSERT_NE(nullptr, templ_->OpenNewPage(nullptr));
  EXPECT_EQ(1u, connected_.size());
  EXPECT_TRUE(qshell::FirstPageStarted());
  MSG msg;
  EXPECT_FALSE(::PeekMessage(&msg, one->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
  // it does not: the first page posts itself the connect command
  CQVDoc::SetShuttingDown(true);
  templ_->CloseAllDocuments(TRUE);
  CQVDoc::SetShuttingDown(false);
  ASSERT_EQ(0, PageFrames());
  qshell::ResetFirstFrameFlags();
  connects_ = false;
  CQVChildFrame* page = templ_->OpenNewPage(nullptr);
  ASSERT_NE(nullptr, page);
  ASSERT_TRUE(::PeekMessage(&msg, page->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(WPARAM(qshell::ConnectCommand), msg.wParam);
  EXPECT_EQ(2u, connected_.size());
}

TEST_F(DocumentsTest, ThePageInFrontIsMarkedWhileAnOpenPageIsBroughtToTheFront) {
  CQVMultiDocTemplate switching(RUNTIME_CLASS(CPageDocView), RUNTIME_CLASS(SwitchingFrame));
  switching.LoadTemplate();
  const PageInfo first = Record("第一页"), second = Record("第二页");
  WritePageFile(first);
  WritePageFile(second);
  CQVChildFrame* one = switching.OpenPageRecord(&first);
  CQVChildFrame* two = switching.OpenPageRecord(&second);
  ASSERT_TRUE(one && two);
  ASSERT_EQ(two, qshell::GetActiveChildFrame(frame_));
  SwitchingFrame::switches = 0;
  EXPECT_EQ(one, switching.OpenPageRecord(&first));
  EXPECT_EQ(one, qshell::GetActiveChildFrame(frame_));
  ASSERT_GE(SwitchingFrame::switches, 1);
  EXPECT_EQ(qshell::PageSwitchState, SwitchingFrame::seenSwitchState);
  EXPECT_FALSE(SwitchingFrame::seenUpdates);
  // over once the page is in front
  EXPECT_EQ(0u, two->StateFlags() & qshell::PageSwitchState);
  EXPECT_TRUE(IsPageUpdateEnabled());
  CQVDoc::SetShuttingDown(true);
  switching.CloseAllDocuments(TRUE);
  CQVDoc::SetShuttingDown(false);
}

// The frame's page commands go to the page the user works in: a display
// switch changes its request, and the frame's export (its page action)
// opens the page's export dialog.
TEST_F(DocumentsTest, TheFramesPageCommandsReachTheCurrentPage) {
  const PageInfo record = Record("命令页");
  WritePageFile(record);
  CQVChildFrame* frame = templ_->OpenPageRecord(&record);
  ASSERT_NE(nullptr, frame);
  auto* view = dynamic_cast<CPageDocView*>(frame->CMDIChildWnd::GetActiveView());
  ASSERT_TRUE(view && view->Page());
  CViewCutPage* page = view->Page();
  StockUserInfo gold;
  gold.codeInfo.type = static_cast<short>(0x6101);
  memcpy(gold.codeInfo.code, "AUTD", 4);
  strcpy(gold.name, "黄金延期");
  page->currentStock = &gold;
  page->displayRequest.kind = cutpage::StockTrendKind;
  int dialogs = 0;
  cutpage::SetExportDialog([&](int kind, CString&, int&) {
    EXPECT_EQ(cutpage::ExportDialogKind, kind);
    ++dialogs;
    return false;  // cancelled
  });
  frame->SendMessage(WM_COMMAND, cutpage::TickChartCommand);
  EXPECT_EQ(cutpage::TickKind, page->displayRequest.kind);
  frame->SendMessage(WM_COMMAND, cutpage::ExportCommand);
  EXPECT_EQ(1, dialogs);
  EXPECT_EQ(cutpage::TickKind, page->displayRequest.kind);
  cutpage::SetExportDialog(nullptr);
  page->currentStock = nullptr;
}

// The print preview of the frame's page: a print window shows the page's
// one page; asked again it comes back instead of a second one; Escape
// closes it and the page keeps no window of it.
TEST_F(DocumentsTest, ThePrintPreviewOfAPageOpensOnceAndCloses) {
  const PageInfo record = Record("预览页");
  WritePageFile(record);
  CQVChildFrame* frame = templ_->OpenPageRecord(&record);
  ASSERT_NE(nullptr, frame);
  auto* view = dynamic_cast<CPageDocView*>(frame->CMDIChildWnd::GetActiveView());
  ASSERT_TRUE(view && view->Page());
  CViewCutPage* page = view->Page();
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  CFrameWnd* preview = page->PreviewFrame();
  ASSERT_NE(nullptr, preview);
  EXPECT_TRUE(::IsWindowVisible(preview->GetSafeHwnd()));
  auto* shown = dynamic_cast<CPreviewView*>(preview->GetActiveView());
  ASSERT_NE(nullptr, shown);
  ASSERT_NE(nullptr, shown->m_pPreviewInfo);
  EXPECT_EQ(1u, shown->m_pPreviewInfo->GetMaxPage()) << "one page";
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  EXPECT_EQ(preview, page->PreviewFrame()) << "the open preview comes back";
  shown->SendMessage(WM_KEYDOWN, VK_ESCAPE);  // Escape closes the preview and its window
  platform::test::Pump();
  EXPECT_EQ(nullptr, page->PreviewFrame());
  EXPECT_EQ(0, messages_);
}

// The unit menu's commands that reach the page frame (its menus, the tab
// strip's menu of a container) go to the analysis unit the user works in:
// a content of 插入内容 becomes its page, 锁定单元 locks it and 关闭当前页面
// closes its page again.
TEST_F(DocumentsTest, TheUnitMenusCommandsReachTheUnitOfTheFramesPage) {
  PageInfo record = Record("组合页");
  {
    CQVSplitViewBase unit;  // a new page's one empty unit, as its file holds it
    ASSERT_TRUE(unit.CreateView(frame_, CRect(0, 0, 300, 200), 1));
    ASSERT_TRUE(SavePageViews(record.GetPageFilePath(".qte"), {&unit}));
  }
  InstallPagePanes();
  // the program's templates: the page file template opens a composed page
  CQVDocManager::ForgetPageTemplates();
  ASSERT_EQ(8, CreatePageTemplates(&app_));
  auto* composed = dynamic_cast<CQVMultiDocTemplate*>(CQVDocManager::FindPageTemplate(26043));
  ASSERT_NE(nullptr, composed);
  CQVChildFrame* frame = composed->OpenPageRecord(&record);
  ASSERT_NE(nullptr, frame);
  auto* view = dynamic_cast<CPageDocView*>(frame->CMDIChildWnd::GetActiveView());
  auto* unit = view ? dynamic_cast<CQVSplitViewBase*>(view->Page()) : nullptr;
  ASSERT_NE(nullptr, unit) << (view && view->Page() ? view->Page()->GetRuntimeClass()->m_lpszClassName : "no page");
  frame->SendMessage(WM_COMMAND, 40533);  // 走势图
  ASSERT_EQ(1u, unit->Tabs().size());
  EXPECT_EQ(CString("走势图"), unit->Tabs()[0].text);
  ASSERT_NE(nullptr, unit->GetActivePage());
  EXPECT_EQ(CString("CViewQuote"), unit->GetActivePage()->GetRuntimeClass()->m_lpszClassName);
  // the unit's page is the frame's current one now; the commands still
  // reach the unit around it
  frame->SendMessage(WM_COMMAND, splitunit::LockUnitCommand);
  EXPECT_TRUE(unit->m_dwViewStyle & splitunit::UnitLocked);
  frame->SendMessage(WM_COMMAND, splitunit::ClosePageCommand);
  EXPECT_TRUE(unit->Tabs().empty());
  RemovePagePanes();
  CQVDoc::SetShuttingDown(true);
  app_.m_pDocManager->CloseAllDocuments(TRUE);
  CQVDoc::SetShuttingDown(false);
  CQVDocManager::ForgetPageTemplates();
}
