// The program's document manager in its main frame: the eight templates
// under their page ids, File New opening the market quote page once, a
// quoted path opening with the page file template, the page openers
// reusing the frame of a system page, and a page document that writes its
// page file when its frame closes but never closes the last page.
#include <string.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/PageViews.h"
#include "quotation/views/DocManager.h"
#include "quotation/views/HtmlView.h"
#include "quotation/views/ViewMulti.h"
#include "quotation/views/FinanceView.h"
#include "quotation/views/PageCommandStates.h"
#include "quotation/views/PageDocuments.h"
#include "quotation/shell/FrameMarketCommands.h"
#include "quotation/views/PageFile.h"
#include "quotation/views/PageInfoSetting.h"
#include "quotation/views/PageLists.h"
#include "quotation/views/PageRecords.h"
#include "quotation/views/TabManagerView.h"
#include "quotation/views/ViewCutPage.h"
#include "quotation/views/ViewDetail.h"
#include "quotation/views/ViewRight.h"
#include "quotation/views/ViewReport.h"
#include "quotation/controls/bars/DlgToolBar.h"
#include "quotation/controls/menus/SuperTitle.h"
#include "quotation/controls/palette/CutPageBox.h"

#include "platform/paths.h"
#include "platform/user_test.h"

namespace {

// A page frame that notes the commands it is given and runs none.
class DocCommandFrame : public CChildFrame {
  DECLARE_DYNCREATE(DocCommandFrame)
 public:
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* info) override {
    if (code == CN_COMMAND && !info) {
      commands.push_back(id);
      arguments.push_back(PageCommandArgument());
      return TRUE;
    }
    return CChildFrame::OnCmdMsg(id, code, extra, info);
  }
  static std::vector<UINT> commands;
  static std::vector<LPARAM> arguments;
};
IMPLEMENT_DYNCREATE(DocCommandFrame, CChildFrame)
std::vector<UINT> DocCommandFrame::commands;
std::vector<LPARAM> DocCommandFrame::arguments;

class DocManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.m_pszProfileName = profile_.c_str();
    qshell::FrameHooks hooks;
    hooks.openFormulary = [](HWND) { return false; };
    hooks.connectAll = [this](CQVChildFrame*) {
      ++connects_;
      return true;
    };
    qshell::SetFrameHooks(hooks);
    qshell::ResetFirstFrameFlags();
    qshell::g_frameClosing = false;
    DocCommandFrame::commands.clear();
    DocCommandFrame::arguments.clear();
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->CreateMainFrame("Quotation"));
    frame_->ShowWindow(SW_SHOW);
    app_.m_pMainWnd = frame_;
    CQVDocManager::ForgetPageTemplates();
    ASSERT_EQ(8, CreatePageTemplates(&app_));
    manager_ = dynamic_cast<CQVDocManager*>(app_.m_pDocManager);
    ASSERT_NE(nullptr, manager_);
    platform::test::SetMessageBoxHandler([this](const std::string&, const std::string&, UINT) {
      ++messages_;
      return IDOK;
    });
  }
  void TearDown() override {
    CQVDoc::SetShuttingDown(true);
    manager_->CloseAllDocuments(TRUE);
    CQVDoc::SetShuttingDown(false);
    frame_->DestroyWindow();
    app_.m_pMainWnd = nullptr;
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    CQVDocManager::ForgetPageTemplates();
    CQVDocManager::SetLastPagesRestorer(nullptr);
    platform::test::SetMessageBoxHandler(nullptr);
    qshell::ClearOpenPages();
    qshell::SetFrameHooks(qshell::FrameHooks());
    qshell::RecordActiveChildFrame(nullptr);
    app_.m_pszProfileName = nullptr;
  }
  int PageFrames() {
    int n = 0;
    for (HWND child = ::GetWindow(frame_->m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      ++n;
    return n;
  }
  CQVMultiDocTemplate* Template(int id) {
    return dynamic_cast<CQVMultiDocTemplate*>(CQVDocManager::FindPageTemplate(id));
  }
  // A composed page with its record in the store and its page file.
  PageInfo UserPage(const char* name, bool protectedPage) {
    PageInfo record;
    record.name = name;
    record.protectedPage = protectedPage ? 1 : 0;
    CQVSplitViewBase page;  // as the page file template's pages write it
    EXPECT_TRUE(page.CreateView(frame_, CRect(0, 0, 300, 200), 1));
    EXPECT_TRUE(SavePageViews(record.GetPageFilePath(".qte"), {&page}));
    EXPECT_TRUE(GetPageInfoSetting()->WritePageInfo(&record, true));
    return record;
  }
  static std::string FileText(const CString& path) {
    std::ifstream in(platform::NativePath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  CQVDoc* DocumentOf(CQVChildFrame* frame) {
    CView* view = frame ? frame->CMDIChildWnd::GetActiveView() : nullptr;
    return view ? dynamic_cast<CQVDoc*>(view->GetDocument()) : nullptr;
  }

  TempProgramFolder folder_;
  // The program's profile in the test's own folder: the tests that CTest
  // runs side by side would otherwise share the one beside the test program.
  const std::string profile_ = folder_.Native("Quotation.ini");
  CWinApp app_{"Quotation"};
  CMainFrame* frame_ = nullptr;
  CQVDocManager* manager_ = nullptr;
  int messages_ = 0;
  int connects_ = 0;
};

TEST_F(DocManagerTest, TheEightTemplatesStandUnderTheirPageIds) {
  const struct {
    int id;
    const char* className;
  } cases[] = {{26043, "CQVSplitViewBase"},    {-1, "CViewQuote"},
               {29867, "CViewMulti"},          {26201, "CViewReport"},
               {30134, "CQVHtmlView"},         {26023, "CViewDetail"},
               {26024, "CViewReportAnalysis"}, {30649, "CQVGraphicFinanceView"}};
  int listed = 0;
  for (POSITION pos = manager_->GetFirstDocTemplatePosition(); pos; manager_->GetNextDocTemplate(pos)) ++listed;
  EXPECT_EQ(8, listed);
  for (const auto& c : cases) {
    CQVMultiDocTemplate* found = Template(c.id);
    ASSERT_NE(nullptr, found) << c.id;
    EXPECT_EQ(CString(c.className), found->ClassName()) << c.id;
  }
  // the page file template's pages are split views; an unbuilt class's are plain page views
  EXPECT_EQ(RUNTIME_CLASS(CQVSplitViewBase), Template(26043)->PageClass());
  EXPECT_EQ(RUNTIME_CLASS(CViewReport), Template(26201)->PageClass());
  EXPECT_EQ(RUNTIME_CLASS(CViewMulti), Template(29867)->PageClass());
  EXPECT_EQ(RUNTIME_CLASS(CQVHtmlView), Template(30134)->PageClass());
  EXPECT_EQ(nullptr, CQVDocManager::FindPageTemplate(12345));
}

TEST_F(DocManagerTest, TheFinancePageOpensAFinanceChartViewInItsFrame) {
  EXPECT_EQ(RUNTIME_CLASS(CQVGraphicFinanceView), Template(30649)->PageClass());
  CQVChildFrame* frame = manager_->OpenPage(30649, true, 0);
  ASSERT_NE(nullptr, frame);
  auto* holder = dynamic_cast<CPageDocView*>(frame->CMDIChildWnd::GetActiveView());
  ASSERT_NE(nullptr, holder);
  auto* page = dynamic_cast<CQVGraphicFinanceView*>(holder->Page());
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(3u, page->m_figures.size());
  EXPECT_TRUE(::IsWindow(page->m_scrollBar.GetSafeHwnd()));
}

TEST_F(DocManagerTest, FileNewOpensTheMarketQuotePageOnceAndTheOpenersReuseIt) {
  manager_->OnFileNew();
  ASSERT_EQ(1, PageFrames());
  auto* page = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame(frame_));
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(CString("市场报价"), page->GetPageRecord().name);
  EXPECT_EQ(26201, page->GetPageRecord().pageId);
  ASSERT_NE(nullptr, DocumentOf(page));
  EXPECT_EQ(Template(26201), DocumentOf(page)->GetDocTemplate());
  // the open system page is found again: by id, by a record's code, by a code text
  EXPECT_EQ(page, manager_->OpenPage(26201, true, 0));
  EXPECT_EQ(1, PageFrames());
  // another id opens its own template's page
  CQVChildFrame* detail = manager_->OpenPage(26023, true, 0);
  ASSERT_NE(nullptr, detail);
  EXPECT_NE(page, detail);
  EXPECT_EQ(2, PageFrames());
  // which carries its system page's record and is found again by it, also
  // without activation
  EXPECT_EQ(CString("明细表"), detail->GetPageRecord().name);
  EXPECT_EQ(26023, detail->GetPageRecord().pageId);
  EXPECT_EQ(detail, manager_->OpenPage(26023, false, 0));
  EXPECT_EQ(2, PageFrames());
  // without activation nothing new opens for a template with no page
  EXPECT_EQ(nullptr, manager_->OpenPage(30649, false, 0));
  EXPECT_EQ(2, PageFrames());
  // an unknown id takes the first template
  EXPECT_NE(nullptr, manager_->OpenPage(4242, true, 0));
  EXPECT_EQ(3, PageFrames());
  EXPECT_EQ(0, messages_);
}

TEST_F(DocManagerTest, OpenersChooseTheFrameByItsInstrumentCode) {
  CQVChildFrame* index = manager_->OpenPage(-1, true, 0);
  ASSERT_NE(nullptr, index);
  qshell::FramePage record;
  record.name = "技术分析";
  record.openCode = "000001";
  index->ApplyPageInfo(record, false);
  // by record: no exact match, the "000001" page is the fallback and takes the code
  EXPECT_EQ(index, manager_->OpenPageForRecord("AUTD", -1, true, 0));
  EXPECT_EQ(CString("AUTD"), index->GetPageRecord().openCode);
  EXPECT_EQ(1, PageFrames());
  // by code text: the page now shows AUTD
  EXPECT_EQ(index, manager_->OpenPageForCode("AUTD", -1, true, 0));
  // another code finds no frame: a new page
  CQVChildFrame* other = manager_->OpenPageForCode("AGTD", -1, true, 0);
  EXPECT_NE(index, other);
  EXPECT_EQ(2, PageFrames());
}

TEST_F(DocManagerTest, AQuotedPathOpensWithThePageFileTemplate) {
  const PageInfo record = UserPage("引号页", false);
  const CString path = record.GetPageFilePath(".qte");
  const struct {
    CString given, opened;
  } cases[] = {{"\"" + path + "\"", path}, {"\"" + path, path}, {path, path}, {path + "\" -x", path}};
  for (const auto& c : cases) EXPECT_EQ(c.opened, CQVDocManager::UnquotePath(c.given)) << c.given.GetString();
  EXPECT_EQ(260, CQVDocManager::UnquotePath(CString('a', 300)).GetLength());
  CDocument* document = manager_->OpenDocumentFile("\"" + path + "\"");
  ASSERT_NE(nullptr, document);
  EXPECT_EQ(Template(26043), document->GetDocTemplate());
  // written as given; the profile reads a quoted value without its quotes
  EXPECT_EQ(path, app_.GetProfileString("System", "LastOpenDoc", ""));
  // a missing file opens nothing, silently
  EXPECT_EQ(nullptr, manager_->OpenDocumentFile(path + "x"));
  EXPECT_EQ(1, PageFrames());
  EXPECT_EQ(0, messages_);
  // without the page file template no file opens
  CQVDocManager::ForgetPageTemplates();
  EXPECT_EQ(nullptr, manager_->OpenDocumentFile(path));
}

TEST_F(DocManagerTest, APageSavesToItsRecordsFileByModeAndNeverClosesTheLastPage) {
  const PageInfo open = UserPage("可写页", false), locked = UserPage("保护页", true);
  CQVChildFrame* page = Template(26043)->OpenPageRecord(&open);
  ASSERT_NE(nullptr, page);
  CQVDoc* document = DocumentOf(page);
  ASSERT_NE(nullptr, document);
  const CString lockedPath = locked.GetPageFilePath(".qte");
  const std::string lockedBefore = FileText(lockedPath);
  // mode 1 keeps a protected record's file; mode 2 writes it; others do nothing
  const struct {
    const PageInfo* record;
    int mode;
    bool saved;
  } cases[] = {{&open, 1, true}, {&locked, 1, false}, {&locked, 3, false}, {nullptr, 2, false}, {&locked, 2, true}};
  for (const auto& c : cases) EXPECT_EQ(c.saved, document->SaveToPageFile(c.record, c.mode)) << c.mode;
  EXPECT_NE(lockedBefore, FileText(lockedPath)) << "mode 2 wrote the protected page";
  // the only page stays open when asked to close
  page->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
  EXPECT_EQ(1, PageFrames());
  EXPECT_EQ(document, DocumentOf(page));
  // with a second page it closes and writes its page file first
  ASSERT_NE(nullptr, manager_->OpenPage(26201, true, 0));
  ASSERT_EQ(2, PageFrames());
  const CString openPath = open.GetPageFilePath(".qte");
  std::ofstream(platform::NativePath(openPath), std::ios::binary | std::ios::trunc);
  page->ActivateFrame(-1);
  page->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
  EXPECT_EQ(1, PageFrames());
  EXPECT_FALSE(FileText(openPath).empty()) << "the closing page wrote its page file";
  EXPECT_EQ(0, messages_);
}

TEST_F(DocManagerTest, TheMarketQuotePageInItsPageFrameHoldsTheReportView) {
  manager_->OnFileNew();
  auto* page = dynamic_cast<CChildFrame*>(qshell::GetActiveChildFrame(frame_));
  ASSERT_NE(nullptr, page);
  auto* view = dynamic_cast<CPageDocView*>(page->CMDIChildWnd::GetActiveView());
  ASSERT_NE(nullptr, view);
  // the market quote page's view fills the frame's document view
  auto* report = dynamic_cast<CViewReport*>(view->Page());
  ASSERT_NE(nullptr, report);
  EXPECT_TRUE(report->IsWindowVisible());
  // a market command of the frame reaches the page: every market's report
  page->SendMessage(WM_COMMAND, 26221, 0);
  EXPECT_EQ(130, report->displayRequest.kind);
  EXPECT_EQ(static_cast<short>(0xFFFF), report->displayRequest.code.type);
  // with the frames' page services the frame takes the command first: it
  // keeps it as its last one and passes it to the page; the ranking item
  // 27331 is the frame's own
  qviews::InstallPageCommandStates();
  std::vector<CString> items;
  qshell::MarketPageServices services = qshell::GetMarketPageServices();
  services.runItemCommand = [&items](CQVChildFrame*, const CString& item) { items.push_back(item); };
  qshell::SetMarketPageServices(services);
  page->SendMessage(WM_COMMAND, 26203, 0);
  EXPECT_EQ(static_cast<short>(0x1101), report->displayRequest.code.type);
  EXPECT_EQ(26203u, qshell::LastMarketCommand(page));
  page->SendMessage(WM_COMMAND, 27331, 0);
  EXPECT_EQ(std::vector<CString>{"272;74"}, items);
  EXPECT_EQ(130, report->displayRequest.kind) << "the page's ranking sort does not take it";
  qshell::SetMarketPageServices(qshell::MarketPageServices());
  CRect within, filled;
  view->GetClientRect(&within);
  report->GetWindowRect(&filled);
  EXPECT_EQ(within.Size(), filled.Size());
  // the other templates' pages are CChildFrame pages with a page view too
  CQVChildFrame* detail = manager_->OpenPage(26023, true, 0);
  ASSERT_NE(nullptr, dynamic_cast<CChildFrame*>(detail));
  auto* detailView = dynamic_cast<CPageDocView*>(detail->CMDIChildWnd::GetActiveView());
  ASSERT_TRUE(detailView && detailView->Page());
}

}  // namespace

namespace {

TEST_F(DocManagerTest, TheNewWindowCommandOpensAnotherTechnicalAnalysisPageEachTime) {
  EXPECT_TRUE(OpenNewWindow());
  EXPECT_TRUE(OpenNewWindow());
  EXPECT_EQ(2, PageFrames());
  int documents = 0;
  for (POSITION pos = Template(-1)->GetFirstDocPosition(); pos; Template(-1)->GetNextDoc(pos)) ++documents;
  EXPECT_EQ(2, documents);
  EXPECT_EQ(0, messages_);
  // without the template nothing happens, silently
  CQVDocManager::ForgetPageTemplates();
  EXPECT_FALSE(OpenNewWindow());
  EXPECT_EQ(2, PageFrames());
  EXPECT_EQ(0, messages_);
}

}  // namespace

namespace {

TEST_F(DocManagerTest, APageOpenedFromAnEmptyFileTakesTheRecordsNameAndIsNotModified) {
  PageInfo record;
  record.name = "一个名字很长很长很长很长很长很长的页面";  // more than 32 bytes
  std::ofstream(platform::NativePath(record.GetPageFilePath(".qte")), std::ios::binary);
  CDocument* document = Template(26043)->OpenDocumentFile(record.GetPageFilePath(".qte"), TRUE, &record);
  ASSERT_NE(nullptr, document);
  EXPECT_FALSE(document->IsModified());
  EXPECT_TRUE(IsPageUpdateEnabled()) << "page updates are on again after the read";
  auto* page = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame(frame_));
  ASSERT_NE(nullptr, page);
  auto* view = dynamic_cast<CPageDocView*>(page->CMDIChildWnd::GetActiveView());
  ASSERT_TRUE(view && view->Page());
  EXPECT_EQ(0, memcmp(view->Page()->displayRequest.name, record.name.GetString(), 32));
  EXPECT_EQ(page, qshell::FindOpenPage(record.name));
}

}  // namespace

namespace {

// The page commands over the program's page services and documents.
class ProgramViewsTest : public DocManagerTest {
 protected:
  void SetUp() override {
    DocManagerTest::SetUp();
    InstallProgramViews();
  }
  void TearDown() override {
    DocManagerTest::TearDown();
    qshell::SetPageServices(qshell::PageServices());
    qshell::InstallDocumentServices(qshell::DocumentServices());
    qshell::InstallPageViews(qshell::PageViewServices());
  }
};

// The market quote page's detail (its Ctrl+P, F1, F2) comes to the front,
// the open detail page taking the next request from behind; back (返回)
// there brings the quote page to the front again, and does nothing once
// that page has gone.
TEST_F(ProgramViewsTest, TheQuotePagesDetailPageComesToTheFrontAndGoesBackToIt) {
  manager_->OnFileNew();
  auto* quote = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame(frame_));
  auto* quoteView = quote ? dynamic_cast<CPageDocView*>(quote->CMDIChildWnd::GetActiveView()) : nullptr;
  CViewCutPage* report = quoteView ? quoteView->Page() : nullptr;
  ASSERT_NE(nullptr, report);
  DisplayRequest request = report->displayRequest;
  request.kind = 104;
  CQVChildFrame* detail = nullptr;
  for (int shown = 0; shown < 2; ++shown) {
    ASSERT_EQ(1, report->ShowRequestInPage(&request, 26023, FALSE));
    auto* front = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame(frame_));
    ASSERT_NE(quote, front) << shown;
    if (!detail) detail = front;
    EXPECT_EQ(detail, front) << "the open detail page";
    auto* page = dynamic_cast<CViewDetail*>(CViewCutPage::CurrentPageOf(detail));
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(104, page->displayRequest.kind);
    EXPECT_EQ(1, page->GoBack());
    EXPECT_EQ(quote, qshell::GetActiveChildFrame(frame_)) << shown;
  }
  EXPECT_EQ(2, PageFrames());
  auto* page = dynamic_cast<CViewDetail*>(CViewCutPage::CurrentPageOf(detail));
  ASSERT_NE(nullptr, page);
  detail->MDIActivate();
  quote->DestroyWindow();
  EXPECT_EQ(0, page->GoBack());
  EXPECT_EQ(detail, qshell::GetActiveChildFrame(frame_));
}

TEST_F(ProgramViewsTest, ClosingAUserPageWritesItsFileAndLeavesTheFirstPage) {
  ASSERT_NE(nullptr, qshell::InstalledDocumentServices().fileNew);
  CQVChildFrame* first = qshell::InstalledDocumentServices().fileNew();
  ASSERT_NE(nullptr, first);
  const PageInfo record = UserPage("用户页", false);
  CQVChildFrame* page = qshell::OpenPageByName(record.name, false);
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(2, PageFrames());
  EXPECT_EQ(page, qshell::GetActiveChildFrame(frame_));
  const CString path = record.GetPageFilePath(".qte");
  std::ofstream(platform::NativePath(path), std::ios::binary | std::ios::trunc);
  // the close saves the page document, which closes its own frame
  EXPECT_EQ(1, qshell::CloseActivePage());
  EXPECT_EQ(1, PageFrames());
  EXPECT_EQ(nullptr, qshell::FindOpenPage(record.name));
  EXPECT_FALSE(FileText(path).empty());
  EXPECT_EQ(nullptr, Template(26043)->GetFirstDocPosition()) << "its document went with it";
  // a page frame closed by its own close box takes its document along
  CQVChildFrame* again = qshell::OpenPageByName(record.name, false);
  ASSERT_NE(nullptr, again);
  again->SendMessage(WM_CLOSE);
  EXPECT_EQ(1, PageFrames());
  EXPECT_EQ(nullptr, Template(26043)->GetFirstDocPosition());
  // the first page is the last one: it stays
  EXPECT_EQ(0, qshell::CloseActivePage());
  EXPECT_EQ(1, PageFrames());
  EXPECT_EQ(0, messages_);
}

}  // namespace

namespace {

TEST_F(DocManagerTest, TheOpenCommandAsksForAPageFileAndOpensTheChosenOne) {
  EXPECT_EQ(CString("页面文件 (*.qte)|*.qte|所有文件 (*.*)|*.*||"), manager_->PageFileFilter(nullptr));
  const PageInfo record = UserPage("选中页", false);
  const CString path = record.GetPageFilePath(".qte");
  std::string title;
  bool confirm = false;
  platform::test::SetModalHandler([&](HWND modal) {
    char caption[128] = {0};
    ::GetWindowText(modal, caption, sizeof caption);
    title = caption;
    if (confirm) ::SetDlgItemText(modal, edt1, path);
    ::SendMessage(modal, WM_COMMAND, confirm ? IDOK : IDCANCEL, 0);
  });
  manager_->OnFileOpen();  // cancelled: nothing opens
  EXPECT_EQ(0, PageFrames());
  EXPECT_FALSE(title.empty()) << "the dialog ran";
  confirm = true;
  manager_->OnFileOpen();
  platform::test::SetModalHandler(nullptr);
  EXPECT_EQ(1, PageFrames());
  auto* page = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame(frame_));
  ASSERT_NE(nullptr, DocumentOf(page));
  EXPECT_EQ(Template(26043), DocumentOf(page)->GetDocTemplate());
  EXPECT_EQ(path, app_.GetProfileString("System", "LastOpenDoc", ""));
}

}  // namespace

namespace {

TEST_F(DocManagerTest, FileNewRunsTheMarketQuoteCommandOnItsPageUnlessTheLastPagesWereRestored) {
  // the market quote page's template, its frame noting the commands
  auto* quotes = new CQVMultiDocTemplate(RUNTIME_CLASS(CPageDocView), RUNTIME_CLASS(DocCommandFrame),
                                         RUNTIME_CLASS(CViewReport), "CViewReport");
  manager_->AddDocTemplate(quotes);
  quotes->LoadTemplate();
  CQVDocManager::RegisterPageTemplate(26201, quotes);
  // the main frame restored the last pages: File New opens nothing
  int asked = 0;
  CQVDocManager::SetLastPagesRestorer([&asked] {
    ++asked;
    return true;
  });
  manager_->OnFileNew();
  EXPECT_EQ(1, asked);
  EXPECT_EQ(0, PageFrames());
  EXPECT_EQ(0, connects_);
  // it restored nothing: the market quote page, given its command, connects once
  CQVDocManager::SetLastPagesRestorer([&asked] {
    ++asked;
    return false;
  });
  manager_->OnFileNew();
  EXPECT_EQ(2, asked);
  ASSERT_EQ(1, PageFrames());
  ASSERT_NE(nullptr, dynamic_cast<DocCommandFrame*>(qshell::GetActiveChildFrame(frame_)));
  EXPECT_EQ(std::vector<UINT>{26201}, DocCommandFrame::commands);
  EXPECT_EQ(1, connects_);
  manager_->OnFileNew();
  EXPECT_EQ(1, connects_);
}

TEST_F(DocManagerTest, ANewTechnicalAnalysisPageRunsItsCommandOrTheTrendPage) {
  auto* made = new CQVMultiDocTemplate(RUNTIME_CLASS(CPageDocView), RUNTIME_CLASS(DocCommandFrame));
  manager_->AddDocTemplate(made);
  made->LoadTemplate();
  CQVDocManager::RegisterPageTemplate(-1, made);
  // argument 0 and no command: the page opens and runs nothing
  CQVChildFrame* page = manager_->OpenPage(-1, true, 0);
  ASSERT_NE(nullptr, page);
  EXPECT_TRUE(DocCommandFrame::commands.empty());
  CQVDoc::SetShuttingDown(true);
  made->CloseAllDocuments(TRUE);
  CQVDoc::SetShuttingDown(false);
  // an argument without a command: the trend page, 30024, with the argument
  ASSERT_NE(nullptr, manager_->OpenPage(-1, true, 7));
  EXPECT_EQ(std::vector<UINT>{30024}, DocCommandFrame::commands);
  EXPECT_EQ(std::vector<LPARAM>{7}, DocCommandFrame::arguments);
  CQVDoc::SetShuttingDown(true);
  made->CloseAllDocuments(TRUE);
  CQVDoc::SetShuttingDown(false);
  // a command given: that one; by a record the page opens the code and names its tab by it
  const qshell::PageCommandRecord kline{30023, 5};
  CQVChildFrame* record = manager_->OpenPageForRecord("AUTD", -1, true, 7, &kline);
  ASSERT_NE(nullptr, record);
  EXPECT_EQ((std::vector<UINT>{30024, 30023}), DocCommandFrame::commands);
  EXPECT_EQ((std::vector<LPARAM>{7, 5}), DocCommandFrame::arguments);
  EXPECT_EQ(CString("AUTD"), record->GetPageRecord().openCode);
  EXPECT_EQ(CString("AUTD"), record->GetPageRecord().fixedTabName);
  // with a page of the template open, the next new one runs nothing
  EXPECT_NE(nullptr, manager_->OpenPage(-1, true, 7, &kline));
  EXPECT_EQ(2u, DocCommandFrame::commands.size());
  // the added service names the user's page folder
  CQVDocManager::FolderRequest request;
  CQVDocManager::GetSelfDir(&request);
  EXPECT_EQ(GetSystemPath(5), request.path);
  CQVDocManager::GetSelfDir(nullptr);
}

}  // namespace

namespace {

// A page of the chart page template is a technical-analysis page: the
// opener by instrument finds it again by its code and makes another page
// for another code; its tab shows the code its page shows (else its open
// code), its caption the page name and the text, and the main window's
// title the caption of the page in front.
TEST_F(ProgramViewsTest, AChartPageIsFoundAgainByItsInstrumentAndItsTabAndTitleFollowIt) {
  CQVChildFrame* market = qshell::InstalledDocumentServices().fileNew();
  ASSERT_NE(nullptr, market);
  const auto& open = qshell::InstalledDocumentServices().openPageForCode;
  CQVChildFrame* chart = open("AUTD", -1, true, 0);
  ASSERT_TRUE(chart && chart != market);
  EXPECT_EQ(CString("技术分析"), chart->GetPageRecord().name);
  EXPECT_EQ(CString("AUTD"), chart->GetPageRecord().openCode);
  market->MDIActivate();
  EXPECT_EQ(chart, open("AUTD", -1, true, 0)) << "the page of the instrument again";
  EXPECT_EQ(chart, qshell::GetActiveChildFrame(frame_));
  EXPECT_EQ(2, PageFrames());
  CQVChildFrame* other = open("AGTD", -1, true, 0);
  ASSERT_TRUE(other && other != chart);
  EXPECT_EQ(3, PageFrames());
  auto* page = dynamic_cast<CViewCutPage*>(qshell::FindFramePageView(other));
  ASSERT_NE(nullptr, page);
  const struct {
    const char* shown;  // the code the page shows
    const char* tab;
  } cases[] = {{"", "AGTD"}, {"AG9999", "AG9999"}};
  for (const auto& c : cases) {
    memset(page->displayRequest.code.code, 0, sizeof page->displayRequest.code.code);
    strncpy(page->displayRequest.code.code, c.shown, sizeof page->displayRequest.code.code);
    EXPECT_EQ(CString(c.tab), other->PageTabText()) << c.shown;
  }
  EXPECT_EQ(CString("市场报价"), market->PageTabText());
  other->MDIMaximize();
  other->UpdatePageCaption("白银延期");
  CString caption, title;
  other->GetWindowText(caption);
  EXPECT_EQ(CString("技术分析-白银延期"), caption);
  frame_->GetWindowText(title);
  EXPECT_EQ(CString("Quotation - [技术分析-白银延期]"), title);
  market->MDIActivate();
  frame_->GetWindowText(title);
  EXPECT_EQ(CString("Quotation - [市场报价]"), title);
}

TEST_F(ProgramViewsTest, AChartPageCarriesTheRightPanelWithItsViewAndAMarketPageNone) {
  CQVChildFrame* market = qshell::InstalledDocumentServices().fileNew();
  ASSERT_NE(nullptr, market);
  EXPECT_EQ(nullptr, FindDockBar(market, BarKindRight));
  // the chart page's template (-1, standing for CViewQuote)
  ASSERT_TRUE(OpenNewWindow());
  auto* chart = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame(frame_));
  ASSERT_TRUE(chart && chart != market);
  chart->MDIMaximize();
  auto* bar = dynamic_cast<CDlgToolBarRight*>(FindDockBar(chart, BarKindRight));
  ASSERT_NE(nullptr, bar);
  auto* view = dynamic_cast<CViewRight*>(bar->m_pContent);
  ASSERT_NE(nullptr, view);
  EXPECT_EQ(HWND(*bar), ::GetParent(view->GetSafeHwnd()));
  EXPECT_EQ(UINT(RightViewId), UINT(::GetDlgCtrlID(view->GetSafeHwnd())));
  // docked at the frame's right edge, 226 wide; the page view fills the rest
  chart->RecalcLayout();
  CRect client, panel, page;
  chart->GetClientRect(&client);
  bar->GetWindowRect(&panel);
  chart->ScreenToClient(&panel);
  CView* pageView = chart->CMDIChildWnd::GetActiveView();
  ASSERT_NE(nullptr, pageView);
  pageView->GetWindowRect(&page);
  chart->ScreenToClient(&page);
  EXPECT_EQ(client.right, panel.right);
  EXPECT_EQ(226, panel.Width());
  EXPECT_EQ(panel.left, page.right);
  EXPECT_TRUE(bar->IsShown());
  // "关闭" collapses and hides it, the page view takes the width; "打开" brings 226 back
  bar->OnBarCommand(BarClose);
  EXPECT_FALSE(bar->IsShown());
  pageView->GetWindowRect(&page);
  chart->ScreenToClient(&page);
  EXPECT_EQ(client.right, page.right);
  bar->OnBarCommand(BarOpen);
  EXPECT_TRUE(bar->IsShown());
  bar->GetWindowRect(&panel);
  EXPECT_EQ(226, panel.Width());
  // the panel's view goes with its page
  CQVDoc::SetShuttingDown(true);
  chart->DestroyWindow();
  CQVDoc::SetShuttingDown(false);
  EXPECT_EQ(1, PageFrames());
}

// Keys sent to the window procedures, for the hook below.
std::vector<std::tuple<HWND, UINT, WPARAM, LPARAM>> g_sentKeys;
LRESULT CALLBACK RecordSentKeys(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && (sent->message == WM_KEYDOWN || sent->message == WM_CHAR))
    g_sentKeys.emplace_back(sent->hwnd, sent->message, sent->wParam, sent->lParam);
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// A chart page's data box in the program: a key typed into it goes to the
// main window (lParam 0xFFFF0000), a character to the active page frame,
// whose character handling opens the keyboard wizard; a floating box dragged
// off the pages stays inside the main frame's room for them.
TEST_F(ProgramViewsTest, TheDataBoxHandsKeysToTheMainWindowAndCharactersToThePageFrame) {
  ASSERT_NE(nullptr, qshell::InstalledDocumentServices().fileNew());
  ASSERT_TRUE(OpenNewWindow());
  CMDIChildWnd* chart = qshell::GetActiveChildFrame(frame_);
  ASSERT_NE(nullptr, chart);
  CWnd* page = qshell::FindFramePageView(chart);
  ASSERT_NE(nullptr, page);
  CCutPageBox box(page, TRUE);
  ASSERT_TRUE(box.CreateBox(page, page));
  g_sentKeys.clear();
  HHOOK hook = ::SetWindowsHookEx(WH_CALLWNDPROC, RecordSentKeys, nullptr, ::GetCurrentThreadId());
  box.SendMessage(WM_KEYDOWN, VK_F5, 0);
  box.SendMessage(WM_CHAR, '6', 0);
  ::UnhookWindowsHookEx(hook);
  using Sent = std::tuple<HWND, UINT, WPARAM, LPARAM>;
  const std::vector<Sent> expected = {Sent{frame_->GetSafeHwnd(), WM_KEYDOWN, VK_F5, LPARAM(0xFFFF0000)},
                                      Sent{chart->GetSafeHwnd(), WM_CHAR, '6', 0}};
  std::vector<Sent> got;
  for (const Sent& s : g_sentKeys)
    if (std::get<0>(s) == frame_->GetSafeHwnd() || std::get<0>(s) == chart->GetSafeHwnd()) got.push_back(s);
  EXPECT_EQ(expected, got);

  CCutPageBox floating(page, FALSE);
  ASSERT_TRUE(floating.CreateBox(page, nullptr));
  CRect room, moved(-500, -400, -400, -300);
  ::GetWindowRect(frame_->m_hWndMDIClient, &room);
  floating.SendMessage(WM_MOVING, 0, reinterpret_cast<LPARAM>(&moved));
  EXPECT_EQ(CRect(room.left, room.top, room.left + 100, room.top + 100), moved);
  floating.DestroyWindow();
  box.DestroyWindow();
}

// A view title over a chart page in the program: made from the program's
// template, filled in the chart settings' title colour, and the keys typed
// on it go to the page the user works in, which takes the focus.
TEST_F(ProgramViewsTest, AViewTitleOverAPageTakesTheTitleColourAndHandsItsKeysToThePage) {
  ASSERT_NE(nullptr, qshell::InstalledDocumentServices().fileNew());
  ASSERT_TRUE(OpenNewWindow());
  CMDIChildWnd* chart = qshell::GetActiveChildFrame(frame_);
  ASSERT_NE(nullptr, chart);
  chart->MDIMaximize();
  CWnd* page = qshell::FindFramePageView(chart);
  ASSERT_NE(nullptr, page);
  if (!GetPublicData()->GetColorItem(pagelists::TitleBackgroundItem)) GetPublicData()->InitProperties();
  ColorProperty* fill = GetPublicData()->GetColorItem(pagelists::TitleBackgroundItem);
  ASSERT_NE(nullptr, fill);
  const COLORREF kept = fill->colour;
  fill->colour = RGB(20, 40, 80);
  CSuperTitle title(page, IDD_ANALYSIS_TITLE, 1);
  ASSERT_TRUE(title.IsValid());
  // its captions in the title's colours, on a brush of its background
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CWnd* caption = title.GetDlgItem(10221);
  ASSERT_NE(nullptr, caption);
  const HBRUSH brush = HBRUSH(title.SendMessage(WM_CTLCOLORSTATIC, WPARAM(dc.m_hDC), LPARAM(caption->m_hWnd)));
  LOGBRUSH made{};
  ASSERT_TRUE(brush && ::GetObject(brush, sizeof made, &made));
  EXPECT_EQ(RGB(20, 40, 80), made.lbColor);
  EXPECT_EQ(RGB(20, 40, 80), dc.GetBkColor());
  EXPECT_EQ(GetPublicData()->GetColorItem(pagelists::TitleTextItem)->GetColor(), dc.GetTextColor());
  fill->colour = kept;

  title.SetFocus();
  g_sentKeys.clear();
  HHOOK hook = ::SetWindowsHookEx(WH_CALLWNDPROC, RecordSentKeys, nullptr, ::GetCurrentThreadId());
  MSG key{title.m_hWnd, WM_KEYDOWN, VK_F5, 0};
  const BOOL taken = title.PreTranslateMessage(&key);
  ::UnhookWindowsHookEx(hook);
  EXPECT_TRUE(taken);
  HWND to = nullptr;
  for (const auto& s : g_sentKeys)
    if (std::get<1>(s) == WM_KEYDOWN && std::get<2>(s) == VK_F5) to = std::get<0>(s);
  ASSERT_NE(nullptr, to) << "the key reached no window";
  EXPECT_TRUE(::IsChild(chart->GetSafeHwnd(), to));
  EXPECT_NE(nullptr, dynamic_cast<CViewCutPage*>(CWnd::FromHandlePermanent(to)));
  EXPECT_EQ(to, ::GetFocus());
}

// The side-panel switch of a chart page's pane reaches the frame's right
// panel: switched off the panel leaves (collapsed to 1 and hidden) and the
// page view takes its width; switched on, where the settings allow it, the
// panel comes back at its default width. Without the allowance it stays.
TEST_F(ProgramViewsTest, TheSidePanelSwitchOfAChartPageClosesAndOpensItsRightPanel) {
  ASSERT_NE(nullptr, qshell::InstalledDocumentServices().fileNew());
  ASSERT_TRUE(OpenNewWindow());
  auto* chart = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame(frame_));
  ASSERT_NE(nullptr, chart);
  chart->MDIMaximize();
  chart->RecalcLayout();
  auto* bar = dynamic_cast<CDlgToolBarRight*>(FindDockBar(chart, BarKindRight));
  ASSERT_NE(nullptr, bar);
  auto* page = dynamic_cast<CViewCutPage*>(qshell::FindFramePageView(chart));
  ASSERT_NE(nullptr, page);
  ASSERT_TRUE(bar->IsShown());
  uint64_t& flags = GetPublicData()->chartFlags;
  const uint64_t kept = flags;
  CRect client, view;
  chart->GetClientRect(&client);
  CView* pageView = chart->CMDIChildWnd::GetActiveView();
  ASSERT_NE(nullptr, pageView);
  using namespace cutpage;
  const int32_t sidePanel = SidePanelSwitchValue;
  struct Case {
    bool allowed, switchOn, shown;
    int extent;
  } cases[] = {
      {true, false, false, 1},  // off: the panel leaves
      {false, true, false, 1},  // on without the allowance: it stays away
      {true, true, true, 226},  // on: back at its default width
      {true, false, false, 1},  // and off again
  };
  for (const Case& c : cases) {
    flags = c.allowed ? (flags | SidePanelAllowed) : (flags & ~SidePanelAllowed);
    flags = c.switchOn ? (flags & ~SidePanelSwitch) : (flags | SidePanelSwitch);  // the switch inverts it
    EXPECT_EQ(2, page->OnPaneNotify(IndicatorNotify, &sidePanel));
    EXPECT_EQ(c.switchOn, (flags & SidePanelSwitch) != 0);
    EXPECT_EQ(c.shown, bar->IsShown()) << c.allowed << c.switchOn;
    EXPECT_EQ(c.extent, bar->Extent()) << c.allowed << c.switchOn;
    pageView->GetWindowRect(&view);
    chart->ScreenToClient(&view);
    EXPECT_EQ(c.shown ? client.right - 226 : client.right, view.right) << c.allowed << c.switchOn;
  }
  flags = kept;
  CQVDoc::SetShuttingDown(true);
  chart->DestroyWindow();
  CQVDoc::SetShuttingDown(false);
}

}  // namespace
