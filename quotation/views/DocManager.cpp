/*
 * Maps page ids to document templates and opens or reuses page frames through them. The page
 * openers pick a template, search the frames of its documents for a fit by name, record code or
 * exact code, and otherwise open an empty page. File opens go to the page-file template, and File
 * New tries the restorer before the market page. CreatePageTemplates has to run first, since the
 * openers return null while the manager has no template. A new frame is read back as the active
 * MDI child, so opening depends on its activation.
 */
#include "quotation/views/DocManager.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <map>

#include "platform/paths.h"
#include "quotation/controls/dialogs/Edits.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/PageCommands.h"
#include "quotation/views/FinanceView.h"
#include "quotation/views/ViewDetail.h"
#include "quotation/views/ViewReport.h"
#include "quotation/shell/PageViews.h"
#include "quotation/shell/WindowTabs.h"
#include "quotation/views/HtmlView.h"
#include "quotation/views/PageDocuments.h"
#include "quotation/views/PageRecords.h"
#include "quotation/views/ViewMulti.h"
#include "quotation/views/TabManagerView.h"
#include "quotation/views/ViewQuote.h"
#include "quotation/views/ViewCutPage.h"

IMPLEMENT_DYNAMIC(CQVDocManager, CDocManager)

namespace {

constexpr int MaxPathLength = 260;
constexpr int DocSelfDirKind = 5;
constexpr int TechnicalDisplayFirst = 16;
constexpr int TechnicalDisplayLast = 36;

// The key is the page id cut to 16 bits, the same way on store and lookup, so page id -1 is kept
// as 65535.
std::map<uint16_t, CDocTemplate*>& Templates() {
  static std::map<uint16_t, CDocTemplate*> templates;
  return templates;
}

// Starts as an empty function, which tests false; calling it in that state would throw, so
// OnFileNew tests it first.
std::function<bool()>& LastPagesRestorer() {
  static std::function<bool()> restorer;
  return restorer;
}

// The page view of a frame's active document view.
CViewCutPage* FramePage(CFrameWnd* frame) {
  auto* view = frame ? dynamic_cast<CPageDocView*>(frame->GetActiveView()) : nullptr;
  return view ? view->Page() : nullptr;
}

// The frame's current instrument code: the instrument its page shows (a
// page paged away from the one it was opened with shows another), else the
// code its page's request names, else what its page record opens.
CString FrameCode(CQVChildFrame* frame) {
  if (StockUserInfo* shown = frame->PageViewStock()) return shown->GetCode();
  if (CViewCutPage* page = FramePage(frame)) {
    const CString shown = page->displayRequest.code.GetCode();
    if (!shown.IsEmpty()) return shown;
  }
  // Cut to six characters, while the codes above are returned whole; Match::ByCode compares the
  // full text, Match::ByRecord cuts both sides again.
  return frame->GetPageRecord().openCode.Left(6);
}

void Activate(CQVChildFrame* frame) {
  auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  if (main && main->MDIGetActive() == frame) return;
  // A maximized frame is shown maximized again so that activation does not shrink it; -1 lets MFC
  // decide, which restores a minimized frame.
  frame->ActivateFrame(frame->IsZoomed() || (frame->GetStyle() & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : -1);
}

CQVChildFrame* ActiveChild() { return dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame()); }

CQVChildFrame* OpenEmpty(CDocTemplate* pageTemplate) {
  if (!pageTemplate->OpenDocumentFile(nullptr, TRUE)) return nullptr;
  return ActiveChild();
}

// A frame made for a system page by its id carries that page's record:
// the openers find it again by it, its caption, page tab and window tab
// name it. The chart template's frames name themselves ("技术分析").
void NameSystemPageFrame(CQVChildFrame* frame, int pageId) {
  // Asks FindPageTemplate and not TemplateOf: a page id without its own template was opened with
  // the first one and stays unnamed here.
  if (!frame || pageId == pages::TechnicalAnalysisPageId || !CQVDocManager::FindPageTemplate(pageId)) return;
  qshell::FramePage record = frame->GetPageRecord();
  const CString name = GetSystemPageName(pageId);
  // A frame that already has a name keeps its record and caption, and repeated opens do not add
  // its window tab again.
  if (!record.name.IsEmpty() || name.IsEmpty()) return;
  record.name = name;
  record.pageId = pageId;
  frame->ApplyPageInfo(record, true);
  frame->SetWindowText(name);
  qshell::AddPageWindowTab(frame);
}

}  // namespace

void CQVDocManager::RegisterPageTemplate(int pageId, CDocTemplate* pageTemplate) {
  if (pageTemplate) Templates()[static_cast<uint16_t>(pageId)] = pageTemplate;
}

CDocTemplate* CQVDocManager::FindPageTemplate(int pageId) {
  const auto found = Templates().find(static_cast<uint16_t>(pageId));
  return found == Templates().end() ? nullptr : found->second;
}

// Empties the lookup alone: the templates stay in the manager's list, and TemplateOf then falls
// back to the first of them.
void CQVDocManager::ForgetPageTemplates() { Templates().clear(); }

void CQVDocManager::SetLastPagesRestorer(std::function<bool()> restorer) { LastPagesRestorer() = std::move(restorer); }

void CQVDocManager::GetSelfDir(FolderRequest* request) {
  if (request) request->path = GetSystemPath(DocSelfDirKind);
}

CString CQVDocManager::UnquotePath(LPCSTR path) {
  CString text = path ? path : "";
  // For "C:\a.qte" /x the first step drops the opening quote and the cut at the last quote drops
  // the rest, leaving C:\a.qte. The length limit comes last, so it counts the bare path.
  if (!text.IsEmpty() && text[0] == '"') text = text.Mid(1);
  const int last = text.ReverseFind('"');
  if (last >= 0) text = text.Left(last);
  return text.Left(MaxPathLength);
}

CDocument* CQVDocManager::OpenDocumentFile(LPCSTR path) {
  // Stored before the open is tried, so the entry names the last path asked for even when opening
  // fails.
  if (CWinApp* app = AfxGetApp()) app->WriteProfileString("System", "LastOpenDoc", path ? path : "");
  CString name = UnquotePath(path);
  char full[MAX_PATH] = {0};
  if (!name.IsEmpty() && GetFullPathNameA(name, sizeof full, full, nullptr)) name = full;
  // a link (the shortcut of this system) opens its target
  char target[PATH_MAX];
  const std::string native = platform::NativePath(static_cast<const char*>(name));
  // realpath fails for a file that does not exist; the name then stays as it is and the template's
  // open deals with it.
  if (realpath(native.c_str(), target) && native != target) name = platform::WindowsPath(target).c_str();
  CDocTemplate* pageTemplate = FindPageTemplate(pages::PageFileTemplateId);
  return pageTemplate ? pageTemplate->OpenDocumentFile(name, TRUE) : nullptr;
}

void CQVDocManager::OnFileNew() {
  if (m_templateList.IsEmpty()) {
    AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (LastPagesRestorer() && LastPagesRestorer()()) return;
  if (CQVChildFrame* frame = OpenPage(pages::MarketQuotePageId, true, 0)) {
    // Written whatever the old record holds, unlike in NameSystemPageFrame, so a page from the
    // fallback template gets the id and name too.
    qshell::FramePage record = frame->GetPageRecord();
    record.pageId = pages::MarketQuotePageId;
    record.name = GetSystemPageName(pages::MarketQuotePageId);
    frame->ApplyPageInfo(record, true);
    frame->SetWindowText(record.name);
    // The handle is saved because the command may destroy the frame. The lookup below compares
    // pointers without touching the frame object, so FirstPageStartUp runs on a live frame.
    const HWND window = frame->GetSafeHwnd();
    const qshell::PageCommandRecord market{static_cast<UINT>(pages::MarketQuotePageId), 0};
    frame->RunPageCommand(&market, 0);
    if (CWnd::FromHandlePermanent(window) == frame) frame->FirstPageStartUp();
  }
}

CString CQVDocManager::PageFileFilter(CDocTemplate* pageTemplate) const {
  CString filter;
  auto add = [&filter](CDocTemplate* one) {
    CString name, pattern;
    if (one->GetDocString(name, CDocTemplate::filterName) && !name.IsEmpty() &&
        one->GetDocString(pattern, CDocTemplate::filterExt) && !pattern.IsEmpty())
      filter += name + "|*" + pattern + "|";
  };
  if (pageTemplate) {
    add(pageTemplate);
  } else {
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;) add(GetNextDocTemplate(pos));
  }
  // The pairs above end in a single bar, so this tail can follow directly; the double bar closes
  // the list even when no template added a pair.
  return filter + "页面文件 (*.qte)|*.qte|所有文件 (*.*)|*.*||";
}

BOOL CQVDocManager::DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openDialog,
                                     CDocTemplate* pageTemplate) {
  const CString filter = PageFileFilter(pageTemplate);
  CQelFileDialogBase dialog(openDialog, "qte", fileName, flags, filter, AfxGetMainWnd());
  CString title;
  title.LoadString(titleId);
  // The dialog holds a bare pointer into title, which must stay unchanged until DoModal returns.
  if (!title.IsEmpty()) dialog.m_ofn.lpstrTitle = title;
  if (dialog.DoModal() != IDOK) return FALSE;
  fileName = dialog.GetPathName();
  return TRUE;
}

void CQVDocManager::OnFileOpen() {
  CString name;
  if (!DoPromptFileName(name, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr)) return;
  if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(name);
}

CDocTemplate* CQVDocManager::TemplateOf(int pageId) {
  // The first template serves page ids without one of their own, so null means that the manager
  // has no template at all.
  if (CDocTemplate* found = FindPageTemplate(pageId)) return found;
  POSITION pos = GetFirstDocTemplatePosition();
  return pos ? GetNextDocTemplate(pos) : nullptr;
}

CQVChildFrame* CQVDocManager::OpenPage(int pageId, bool activate, int argument,
                                       const qshell::PageCommandRecord* command) {
  CDocTemplate* pageTemplate = TemplateOf(pageId);
  if (!pageTemplate) return nullptr;
  CQVChildFrame* frame =
      FindOrCreatePageFrame(pageTemplate, pageId, activate, argument, Match::ById, CString(), command);
  // The search also gives null when the start command closed the page it had just made; with
  // activate set, an empty page is then opened.
  if (!frame && activate) frame = OpenEmpty(pageTemplate);
  NameSystemPageFrame(frame, pageId);
  return frame;
}

CQVChildFrame* CQVDocManager::OpenPageForRecord(const CString& code, int pageId, bool activate, int argument,
                                                const qshell::PageCommandRecord* command) {
  CDocTemplate* pageTemplate = TemplateOf(pageId);
  if (!pageTemplate) return nullptr;
  CQVChildFrame* frame =
      FindOrCreatePageFrame(pageTemplate, pageId, activate, argument, Match::ByRecord, code, command);
  if (!frame && activate) frame = OpenEmpty(pageTemplate);
  // Reused frames take the code too, the index-page fallback among them; otherwise their record
  // would keep the earlier one.
  if (frame) {
    qshell::FramePage record = frame->GetPageRecord();
    record.openCode = code;
    frame->ApplyPageInfo(record, true);
  }
  return frame;
}

CQVChildFrame* CQVDocManager::OpenPageForCode(const CString& code, int pageId, bool activate, int argument,
                                              const qshell::PageCommandRecord* command) {
  CDocTemplate* pageTemplate = TemplateOf(pageId);
  if (!pageTemplate) return nullptr;
  // The code serves for the search alone here and is not written into the frame's record.
  CQVChildFrame* frame = FindOrCreatePageFrame(pageTemplate, pageId, activate, argument, Match::ByCode, code, command);
  if (!frame && activate) frame = OpenEmpty(pageTemplate);
  return frame;
}

// A fit ends the loop; next comes the fallback, then a new page. The page id is not compared with
// the frames, as the template's own documents already narrow the search.
CQVChildFrame* CQVDocManager::FindOrCreatePageFrame(CDocTemplate* pageTemplate, int pageId, bool activate, int argument,
                                                    Match match, const CString& code,
                                                    const qshell::PageCommandRecord* command) {
  bool anyDocument = false;
  CQVChildFrame* taken = nullptr;
  CQVChildFrame* fallback = nullptr;
  for (POSITION pos = pageTemplate->GetFirstDocPosition(); pos && !taken;) {
    CDocument* document = pageTemplate->GetNextDoc(pos);
    // Set before the frame is tested, so documents whose frames do not fit still lead to the plain
    // new page after the loop.
    anyDocument = true;
    POSITION views = document->GetFirstViewPosition();
    CView* view = views ? document->GetNextView(views) : nullptr;
    auto* frame = view ? dynamic_cast<CQVChildFrame*>(view->GetParentFrame()) : nullptr;
    if (!frame) continue;
    PageInfo shown;
    shown.name = frame->GetPageRecord().name;
    if (!HasSystemPageName(shown)) continue;
    const CString current = FrameCode(frame);
    switch (match) {
      case Match::ById: {
        if (shown.name != pages::TechnicalAnalysisName) {
          taken = frame;
          break;
        }
        CViewCutPage* page = FramePage(frame);
        const int kind = page ? page->displayRequest.kind : 0;
        // A technical-analysis frame fits with the index page code or a display kind from 16 to
        // 36, ends included: 36 fits, 37 does not. Without a page the kind is 0, so the code
        // decides.
        if (current == qshell::IndexPageCode || (kind >= TechnicalDisplayFirst && kind <= TechnicalDisplayLast))
          taken = frame;
        break;
      }
      case Match::ByRecord:
        // With both sides cut, 600000 and 600000AB fit each other. The first index page met is
        // kept as the fallback while the search goes on.
        if (current.Left(6) == code.Left(6)) taken = frame;
        else if (current == qshell::IndexPageCode && !fallback) fallback = frame;
        break;
      case Match::ByCode:
        if (current == code) taken = frame;
        break;
    }
  }
  if (!taken) taken = fallback;
  if (taken) {
    if (activate) Activate(taken);
    return taken;
  }
  // A template that already has documents gets an empty page whatever activate says, without the
  // start command or the record changes below.
  if (anyDocument) return OpenEmpty(pageTemplate);
  if (!activate) return nullptr;
  CQVChildFrame* frame = OpenEmpty(pageTemplate);
  if (frame && pageId == pages::TechnicalAnalysisPageId) {
    const HWND window = frame->GetSafeHwnd();
    const qshell::PageCommandRecord trend{cutpage::TrendPageCommand, 0};
    // A given command wins; without one, argument 3 runs the trend page with 3, and argument 0
    // passes null.
    frame->RunPageCommand(command ? command : argument ? &trend : nullptr, argument);
    if (CWnd::FromHandlePermanent(window) != frame) return nullptr;  // the command closed it
    if (match == Match::ByRecord) {
      qshell::FramePage record = frame->GetPageRecord();
      record.openCode = code;
      record.fixedTabName = code;
      frame->ApplyPageInfo(record, true);
    }
    Activate(frame);
  }
  return frame;
}

CQVDocManager* ProgramDocManager(CWinApp* app) {
  if (!app) {
    static CQVDocManager* alone = new CQVDocManager;  // without an application it lives to the end
    return alone;
  }
  if (!app->m_pDocManager) app->m_pDocManager = new CQVDocManager;
  // Null when the application already holds a manager of another class; CreatePageTemplates then
  // makes nothing and returns 0.
  return dynamic_cast<CQVDocManager*>(app->m_pDocManager);
}

int CreatePageTemplates(CWinApp* app) {
  CQVDocManager* manager = ProgramDocManager(app);
  if (!manager) return 0;
  // Registered before the table is walked, because pageClass looks classes up by name and puts
  // CViewCutPage in place of one it does not find.
  RegisterViewClass(RUNTIME_CLASS(CQVGraphicFinanceView));
  RegisterViewClass(RUNTIME_CLASS(CViewReport));
  RegisterViewClass(RUNTIME_CLASS(CViewMulti));
  RegisterViewClass(RUNTIME_CLASS(CViewDetail));
  RegisterViewClass(RUNTIME_CLASS(CViewQuote));
  // the page views each template's pages hold: its class once built
  auto pageClass = [](const char* name) -> CRuntimeClass* {
    // the web page view, which page files do not name
    if (strcmp(name, "CQVHtmlView") == 0) return RUNTIME_CLASS(CQVHtmlView);
    CRuntimeClass* built = GetViewClass(name);
    return built && built->IsDerivedFrom(RUNTIME_CLASS(CViewCutPage)) ? built : RUNTIME_CLASS(CViewCutPage);
  };
  struct Kind {
    const char* className;
    int pageId;
  };
  static const Kind Kinds[] = {
      {"CQVSplitViewBase", pages::PageFileTemplateId},
      {"CViewQuote", pages::TechnicalAnalysisPageId},
      {"CViewMulti", 29867},
      {"CViewReport", pages::MarketQuotePageId},
      {"CQVHtmlView", 30134},
      {"CViewDetail", 26023},
      {"CViewReportAnalysis", pages::ReportAnalysisPageId},
      {"CQVGraphicFinanceView", 30649},
  };
  int made = 0;
  for (const Kind& kind : Kinds) {
    CRuntimeClass* page =
        strcmp(kind.className, "CQVSplitViewBase") == 0 ? RUNTIME_CLASS(CQVSplitViewBase) : pageClass(kind.className);
    auto* pageTemplate = new CQVMultiDocTemplate(RUNTIME_CLASS(CPageDocView), nullptr, page, kind.className);
    // The manager owns the template from here on. A second run would add another set and point the
    // page ids at it, so call this once per application.
    manager->AddDocTemplate(pageTemplate);
    pageTemplate->LoadTemplate();
    CQVDocManager::RegisterPageTemplate(kind.pageId, pageTemplate);
    ++made;
  }
  return made;
}

bool OpenNewWindowOf(const StockUserInfo* stock) {
  CMDIChildWnd* before = qshell::GetActiveChildFrame();
  StockUserInfo shown;
  if (stock) shown.Copy(stock);  // the page in front may go with its frame's activation
  if (!OpenNewWindow()) return false;
  CMDIChildWnd* made = qshell::GetActiveChildFrame();
  // From here stock is tested for null but not read, since the copy stands in for it. An unchanged
  // active frame means there is no new page to fill.
  if (!stock || !made || made == before) return true;
  if (auto* page = dynamic_cast<CViewCutPage*>(qshell::FindFramePageView(made)))
    page->ShowInstrumentOnEmptyPage(&shown);
  return true;
}

bool OpenNewWindow() {
  CDocTemplate* pageTemplate = CQVDocManager::FindPageTemplate(pages::TechnicalAnalysisPageId);
  if (!pageTemplate) return false;
  CDocument* document = pageTemplate->CreateNewDocument();
  CFrameWnd* frame = document ? pageTemplate->CreateNewFrame(document, nullptr) : nullptr;
  // Without a frame there is no view whose closing would delete the document, so it is taken out
  // of the template and deleted by hand.
  if (!frame) {
    if (document) {
      pageTemplate->RemoveDocument(document);
      delete document;
    }
    AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  pageTemplate->SetDefaultTitle(document);
  if (!document->OnNewDocument()) {
    // The view goes with the frame, and an MFC document by default deletes itself with its last
    // view, so a delete here would free it twice.
    frame->DestroyWindow();
    return false;
  }
  // Comes after OnNewDocument because the views' initial update may read the document. It also
  // activates the frame, which OpenNewWindowOf needs to find it.
  pageTemplate->InitialUpdateFrame(frame, document, TRUE);
  return true;
}
