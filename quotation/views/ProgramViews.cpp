// What the page views give the shell's pages: the page view the chart page
// hosts its panes in, the page store and page template behind the page
// commands, and the document manager behind start-up and the page openers.
#include "formulary/engine/LineRecords.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/shell/InitialData.h"
#include "quotation/shell/PageCommands.h"
#include "quotation/shell/PageViews.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/views/DocManager.h"
#include "quotation/views/HistoryWindow.h"
#include "quotation/views/LastPages.h"
#include "quotation/views/NewPageDlg.h"
#include "quotation/views/PageCommandStates.h"
#include "quotation/views/PageDocuments.h"
#include "quotation/views/PageFile.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageHost.h"
#include "quotation/views/PageInfoSetting.h"
#include "quotation/views/PageLists.h"
#include "quotation/views/PagePanes.h"
#include "quotation/views/PageRecords.h"
#include "quotation/views/PageTableHost.h"
#include "quotation/views/TabManagerWnd.h"
#include "quotation/views/ViewCutPage.h"
#include "quotation/views/ViewMenuPage.h"
#include "quotation/views/ViewReportAnalysis.h"
#include "quotation/views/ViewRight.h"

#include <map>
#include <memory>

namespace {

constexpr UINT ProgramPageViewId = 0xE900;  // AFX_IDW_PANE_FIRST

// The chart page is the page frame of the views it hosts, so that they take
// the mouse as the pages of a page frame do (a press makes its view the
// current one); a closed chart page's state goes when the next view is made.
struct ChartPageFrame {
  HWND window;
  std::unique_ptr<CPageFrameState> state;
};
std::map<CWnd*, ChartPageFrame>& ChartPageFrames() {
  static std::map<CWnd*, ChartPageFrame> frames;
  return frames;
}

void RegisterChartPage(CWnd* frame) {
  auto& frames = ChartPageFrames();
  for (auto at = frames.begin(); at != frames.end();) {
    if (::IsWindow(at->second.window) && CWnd::FromHandlePermanent(at->second.window) == at->first) {
      ++at;
      continue;
    }
    UnregisterPageFrame(at->first);
    at = frames.erase(at);
  }
  if (!frame || !frame->GetSafeHwnd() || FindPageFrame(frame)) return;
  ChartPageFrame entry{frame->GetSafeHwnd(), std::make_unique<CPageFrameState>()};
  RegisterPageFrame(frame, entry.state.get());
  frames[frame] = std::move(entry);
}

CQVView* MakePageView(CWnd* frame, const RECT& rect) {
  RegisterChartPage(frame);
  auto* page = new CViewCutPage;
  if (!page->CreateView(frame, rect, ProgramPageViewId)) {
    delete page;
    return nullptr;
  }
  page->SetAutoDelete(true);  // from now on it goes with its window
  return page;
}

// The template of the pages opened from their records (the page file
// template); the program's templates are made on first use when start-up
// has not made them.
CQVMultiDocTemplate* PageTemplate() {
  if (!CQVDocManager::FindPageTemplate(pages::PageFileTemplateId)) CreatePageTemplates(AfxGetApp());
  return dynamic_cast<CQVMultiDocTemplate*>(CQVDocManager::FindPageTemplate(pages::PageFileTemplateId));
}

CQVDocManager* Manager() { return ProgramDocManager(AfxGetApp()); }

// A user page's record from the page store; false for none (a system page
// has no page file of its own here).
bool ReadUserPage(const CString& name, PageInfo& record) {
  return GetPageInfoSetting()->ReadPageInfo(name, record) == PageRead::UserPage;
}

}  // namespace

void InstallProgramViews() {
  // the main menu page, which page files and page records name
  RegisterViewClass(RUNTIME_CLASS(CViewMenuPage));
  // the analysis report page, which template 26024 holds
  RegisterViewClass(RUNTIME_CLASS(CViewReportAnalysis));
  qshell::PageViewServices views;
  views.makePageView = &MakePageView;
  views.className = "CViewCutPage";
  views.takesRightPanel = &ChartPageTakesRightPanel;
  views.makeRightView = &CViewRight::MakeInPanel;
  views.rightViewNotify = [](CWnd* view, BOOL isIndex, int pageKind, int codeType) {
    // the strip offers the panels of the page's kind and the instrument's
    // market, then the panel follows the page's instrument
    if (auto* right = dynamic_cast<CViewRight*>(view)) {
      right->RebuildStrip(isIndex, pageKind, codeType);
      right->NotePage(isIndex, pageKind, codeType);
    }
  };
  views.rightViewStockType = [](CWnd* view, short& type) {
    auto* right = dynamic_cast<CViewRight*>(view);
    return right && right->ShownType(type);
  };
  views.rightViewChooseTab = [](CWnd* view, int place) {
    auto* right = dynamic_cast<CViewRight*>(view);
    if (!right || place < 0 || place >= static_cast<int>(right->StripTabs().size())) return 0;
    const int tab = right->StripTabs()[static_cast<size_t>(place)];
    right->OnTabChosen(tab);
    return tab;
  };
  views.makeCurrentPage = [](CWnd* view) {
    auto* page = dynamic_cast<CViewCutPage*>(view);
    if (CPageFrameState* state = page ? FindPageFrame(page) : nullptr) state->SetCurrentCutPage(page, true);
  };
  views.inSplitPage = [](CWnd* view) {
    auto* page = dynamic_cast<CQVBaseView*>(view);
    return page && page->IsInSplitView();
  };
  views.captionText = &FrameCaptionText;
  views.tracePane = [](CWnd* view, CQVBase* pane, uint16_t answer, const char* head) {
    if (auto* page = dynamic_cast<CViewCutPage*>(view)) TraceShownPane(page, pane, answer, head);
  };
  qshell::InstallPageViews(views);
  qshell::SetAutoSwitchRestart([](CMDIChildWnd* child) {
    CPageFrameState* state = FindPageFrame(child);
    CViewCutPage* page = state ? state->currentPage : nullptr;
    if (!page || !page->IsAutoRefresh()) return;
    page->SetAutoRefresh(false);
    page->SetAutoRefresh(true);
  });
  pagelists::InstallSettingsListHost();
  pagelists::InstallDataBoxHost();
  pagelists::InstallViewTitleHost();
  qviews::InstallPageCommandStates();
  qshell::PageServices pages;
  pages.pageDialog = &RunPageDialog;
  pages.writeRecord = [](const qshell::FramePage& page) {
    const PageInfo record = FromFramePage(page);
    return GetPageInfoSetting()->WritePageInfo(&record, false);
  };
  pages.findRecord = [](const CString& name, qshell::FramePage& out) {
    PageInfo record;
    if (!ReadUserPage(name, record)) return false;
    out = ToFramePage(record);
    return true;
  };
  pages.openPage = [](const qshell::FramePage& page) -> CQVChildFrame* {
    PageInfo record;
    if (!ReadUserPage(page.name, record)) return nullptr;
    // the page file is read by the template of the record's page kind, whose
    // views wrote it; a record of no known kind by the page-file template
    auto* kind = dynamic_cast<CQVMultiDocTemplate*>(CQVDocManager::FindPageTemplate(record.pageId));
    return (kind ? kind : PageTemplate())->OpenPageRecord(&record);
  };
  pages.isSystemPage = [](const CString& name) { return IsSystemPageName(name); };
  pages.systemPageId = [](const CString& name) { return static_cast<int>(FindSystemPageId(name)); };
  // the page view of the frame takes the instrument as its linked pages do
  pages.showStock = [](CQVChildFrame* frame, StockUserInfo* stock) {
    CView* view = frame ? frame->CMDIChildWnd::GetActiveView() : nullptr;
    auto* page = dynamic_cast<CViewCutPage*>(view);
    if (!page || !stock) return false;
    page->SyncLinkedPages(cutpage::RefreshChar, stock, true);
    return true;
  };
  // a frame of a page kind takes that kind's system page name ("技术分析"
  // for the chart pages), by which the page openers find it again
  pages.systemPageName = [](int pageId) { return GetSystemPageName(pageId); };
  pages.pageExists = [](const CString& name) {
    PageInfo record;
    return IsSystemPageName(name) || ReadUserPage(name, record);
  };
  pages.pageNames = [] { return GetPageInfoSetting()->SectionNames(); };
  pages.pageForCode = [](const CString& name, const CodeInfo& code) {
    PageInfo record, fitting;
    if (GetPageInfoSetting()->ReadPageInfo(name, record) == PageRead::Invalid || record.group == 2) return name;
    return GetPageInfoSetting()->FindPageForCode(code, fitting, &record) ? fitting.name : name;
  };
  pages.saveDocument = [](CQVChildFrame* frame, int mode) {
    if (!frame || frame->GetPageRecord().name.IsEmpty()) return false;
    CView* view = frame ? frame->CMDIChildWnd::GetActiveView() : nullptr;
    auto* document = view ? dynamic_cast<CQVDoc*>(view->GetDocument()) : nullptr;
    if (!document) return false;
    const PageInfo record = FromFramePage(frame->GetPageRecord());
    return document->SaveToPageFile(&record, mode);
  };
  pages.newPage = [](const qshell::FramePage& page) -> CQVChildFrame* {
    const PageInfo record = FromFramePage(page);
    if (!PageTemplate()->OpenDocumentFile(nullptr, TRUE, &record)) return nullptr;
    return dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame());
  };
  qshell::SetPageServices(pages);
  PageStoreServices store;
  store.activePage = []() -> const PageInfo* {
    CPageFrameState* frame = FindPageFrame(qshell::GetActiveChildFrame());
    return frame ? frame->record : nullptr;
  };
  store.acceptsStyle = [](int32_t styles) { return GetPublicData()->IsPageStyle(static_cast<uint32_t>(styles)) != 0; };
  // the formula library's keyboard wizard lists the page under its
  // abbreviation: request 0x500 with the add (0) or remove (1) flag and the
  // pair {abbreviation, page name}; nothing while the library is not bound
  store.registerHotKey = [](const CString& abbreviation, const CString& name, bool remove) {
    if (abbreviation.IsEmpty()) return;
    int flag = remove ? 1 : 0;
    CString pair[2] = {abbreviation, name};
    ExpressRequest request;
    request.m_pFirst = &flag;
    request.m_pSecond = pair;
    request.m_wCode = qshell::KeyboardListCode;
    qshell::CallOpenExpress(0, &request);
  };
  InstallPageStoreServices(store);
  qshell::DocumentServices documents;
  documents.createTemplates = [](CWinApp* app) {
    return CQVDocManager::FindPageTemplate(pages::PageFileTemplateId) ? 0 : CreatePageTemplates(app);
  };
  documents.fileNew = []() -> CQVChildFrame* {
    Manager()->OnFileNew();
    return dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame());
  };
  documents.openSystemPage = [](int pageId, bool activate, int argument) {
    return Manager()->OpenPage(pageId, activate, argument);
  };
  documents.openPageForCode = [](const CString& code, int pageId, bool activate, int argument) {
    return Manager()->OpenPageForRecord(code, pageId, activate, argument);
  };
  documents.newWindow = [] { return OpenNewWindow(); };
  documents.newWindowCommand = [] {
    auto* front = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame());
    return OpenNewWindowOf(front ? front->PageViewStock() : nullptr);
  };
  // the last displayed pages: saved at exit, opened again by File New
  documents.saveOpenPages = [](CMDIFrameWnd* main) { lastpages::SaveOpenPages(main); };
  documents.reloadPageRecords = [] { GetPageInfoSetting()->RegisterPageHotKeys(nullptr); };
  CQVDocManager::SetLastPagesRestorer([] { return lastpages::RestoreOpenPages(); });
  qshell::InstallDocumentServices(documents);
  // A page file's pane is read by the pane its page shows (K-line, trend).
  SetPaneMaker(&MakeStoredPane);
  // the page frames host the page trees and the quote tables in them
  InstallPageHosting();
  InstallPageTableHost();
  InstallPagePanes();
  InstallProgramWindowTabs();
}
