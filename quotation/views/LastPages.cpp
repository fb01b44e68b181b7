#include "quotation/views/LastPages.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "platform/winstr.h"
#include "quotation/controls/bars/DlgToolBar.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/chart/StockListHolder.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/DockBars.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/MenuFunctions.h"
#include "quotation/shell/PageCommands.h"
#include "quotation/shell/ShellRules.h"
#include "quotation/views/DocManager.h"
#include "quotation/views/PageDocuments.h"
#include "quotation/views/PageInfoSetting.h"
#include "quotation/views/ViewCutPage.h"

namespace lastpages {
const char* const InformationBrowsePage = "资料浏览";
const char* const InfoTreeBrowsePage = "信息树浏览";
}  // namespace lastpages

using namespace lastpages;

namespace {

constexpr int SelfTempKind = 7;
// The description of a page record the new-page command made.
const char* const NewPageText = "New";
const char* const TechnicalPrefix = "技术分析";

// The page frames of the main frame in tab order, and the current tab.
std::vector<CQVChildFrame*> PagesInTabOrder(CMDIFrameWnd* main, int* active) {
  std::vector<CQVChildFrame*> pages;
  *active = -1;
  auto* bar = dynamic_cast<CDlgToolBarPage*>(FindDockBar(main, BarKindPage));
  auto* strip = bar ? dynamic_cast<qshell::CPageTabStrip*>(bar->m_pContent) : nullptr;
  if (strip && ::IsWindow(strip->GetSafeHwnd())) {
    strip->SyncPages();
    for (int i = 0; i < strip->GetItemCount(); ++i)
      if (auto* frame = dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(strip->PageOfTab(i))))
        pages.push_back(frame);
      else if (i < strip->GetCurSel()) --*active;  // a tab of no page frame takes no place
    if (strip->GetCurSel() >= 0) *active += strip->GetCurSel() + 1;
    return pages;
  }
  // no tab strip: the page frames in the order they came (the MDI client
  // numbers its children so)
  HWND client = main->m_hWndMDIClient;
  HWND activeChild = client ? reinterpret_cast<HWND>(::SendMessage(client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
  for (HWND child = client ? ::GetWindow(client, GW_CHILD) : nullptr; child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (auto* frame = dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(child))) pages.push_back(frame);
  std::sort(pages.begin(), pages.end(),
            [](CQVChildFrame* a, CQVChildFrame* b) { return a->GetDlgCtrlID() < b->GetDlgCtrlID(); });
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i]->GetSafeHwnd() == activeChild) *active = static_cast<int>(i);
  return pages;
}

CPageDocView* LastDocumentViewOf(CQVChildFrame* frame) {
  return frame ? dynamic_cast<CPageDocView*>(frame->CMDIChildWnd::GetActiveView()) : nullptr;
}

CQVDoc* DocumentOf(CQVChildFrame* frame) {
  CPageDocView* view = LastDocumentViewOf(frame);
  return view ? dynamic_cast<CQVDoc*>(view->GetDocument()) : nullptr;
}

bool IsSkippedPage(const CString& name) {
  return name.IsEmpty() || name == InformationBrowsePage || name == InfoTreeBrowsePage;
}

// The last word of a list of words separated by one blank.
CString LastWord(const CString& list) {
  const int blank = list.ReverseFind(' ');
  return blank < 0 ? list : list.Mid(blank + 1);
}

void DropLastWord(CString& list) {
  const int blank = list.ReverseFind(' ');
  list = blank < 0 ? CString() : list.Left(blank);
}

void WriteLayoutFailure() {
  CString line;
  line.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Tessel", "MainFrm", 1842, "从文件没有读取到pageInfo!");
  WriteRunLog(line);
}

bool LayoutExists(const CString& path) { return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// A saved name of a technical-analysis page: "技术分析-<code>".
bool IsTechnicalWord(const CString& word) {
  const CString head = CString(TechnicalPrefix) + "-";
  return word.Left(head.GetLength()) == head;
}

// The code a technical-analysis page is saved with: the instrument its page
// shows, else its record's open code when that names an instrument (a
// caption text such as the instrument's name is no code).
CString TechnicalCode(CQVChildFrame* child, const PageInfo& record) {
  if (StockUserInfo* shown = child ? child->PageViewStock() : nullptr) return shown->GetCode();
  const CString code = record.openCodes;
  return !code.IsEmpty() && FindStock(code, 0, FindFlag::Code, 0) ? code : CString();
}

// The page frames' windows of the main window.
std::vector<HWND> PageWindows() {
  std::vector<HWND> windows;
  auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  HWND client = main ? main->m_hWndMDIClient : nullptr;
  for (HWND child = client ? ::GetWindow(client, GW_CHILD) : nullptr; child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(child))) windows.push_back(child);
  return windows;
}

// The page frame an opening made: the one not there `before`, else
// `otherwise`. (While the main window is hidden at start a new page frame
// need not become the active one.)
CQVChildFrame* NewPageFrame(const std::vector<HWND>& before, CQVChildFrame* otherwise) {
  for (HWND window : PageWindows())
    if (std::find(before.begin(), before.end(), window) == before.end())
      return dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(window));
  return otherwise;
}

CQVChildFrame* ActiveFrame() { return dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame()); }

// The code a page shows now; empty without one.
CString ShownCode(CQVChildFrame* frame) {
  StockUserInfo* shown = frame ? frame->PageViewStock() : nullptr;
  return shown ? shown->GetCode() : CString();
}

// The records and layout files of technical-analysis pages an earlier exit
// saved that this one did not: one per instrument ever shown would pile up.
void ForgetOtherTechnicalPages(const std::vector<CString>& saved) {
  auto kept = [&saved](const CString& name) { return std::find(saved.begin(), saved.end(), name) != saved.end(); };
  CQVPageInfoSetting* set = GetLastPageSetSetting();
  for (const CString& section : set->SectionNames())
    if (IsTechnicalWord(section) && !kept(section))
      ::WritePrivateProfileStringA(section, nullptr, nullptr, set->GetFileName());
  const CString head = "lastDisplay", tail = ".pgn";
  std::vector<CString> layouts;
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA(GetSystemPath(SelfTempKind) + head + "*" + tail, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const CString file = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || file.GetLength() <= head.GetLength() + tail.GetLength())
      continue;
    const CString name = file.Mid(head.GetLength(), file.GetLength() - head.GetLength() - tail.GetLength());
    if (IsTechnicalWord(name) && !kept(name)) layouts.push_back(name);
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  for (const CString& name : layouts) ::DeleteFileA(LayoutFile(name));
}

// The technical-analysis pages opened again before the instrument list was
// in (a start without stored code tables): the code each was saved with.
// Once a rebuild of the lists has them, each page that still shows nothing
// shows its instrument, as one handed to it by the keyboard wizard.
class WaitingPages : public StockListHolder {
 public:
  void Add(CQVChildFrame* frame, const CString& code) { waiting_.push_back({frame->GetSafeHwnd(), code}); }
  void NoteListedStocks(const ListedStocks&) override {}
  void RefindListedStocks() override {
    std::vector<Waiting> still;
    for (const Waiting& page : waiting_) {
      auto* frame =
          ::IsWindow(page.window) ? dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(page.window)) : nullptr;
      // closed, or turned to another instrument since
      if (!frame) continue;
      const CString shownNow = ShownCode(frame);
      if (!shownNow.IsEmpty() && shownNow != page.code) continue;
      StockUserInfo* stock = FindStock(page.code, 0, FindFlag::Code, 0);
      CQVView* view = qshell::FindFramePageView(frame);
      if (!stock || !view) {
        still.push_back(page);
        continue;
      }
      qshell::ViewStockRecord shown;
      shown.code = 1, shown.view = view, shown.stock = stock;
      view->SendMessage(WM_USER + 101, 0, reinterpret_cast<LPARAM>(&shown));
      if (::IsWindow(page.window)) frame->UpdatePageCaption(CString());
      if (getenv("QUOTATION_TRACE")) {
        printf("Quotation: last page %s-%s shows %s once the instrument list is in\n",
               platform::GbkToUtf8(TechnicalPrefix).c_str(), static_cast<const char*>(page.code),
               ::IsWindow(page.window) ? static_cast<const char*>(ShownCode(frame)) : "nothing");
        fflush(stdout);
      }
    }
    waiting_.swap(still);
  }

 private:
  struct Waiting {
    HWND window;
    CString code;
  };
  std::vector<Waiting> waiting_;
};

WaitingPages& PagesWaitingForTheList() {
  static auto* pages = new WaitingPages;  // a holder may be asked after the statics end
  return *pages;
}

}  // namespace

CString lastpages::SavedPageName(const PageInfo& record) {
  if (record.name == TechnicalPrefix) return CString(TechnicalPrefix) + "-" + record.openCodes;
  return record.name;
}

CString lastpages::LayoutFile(const CString& savedName) {
  CString file;
  file.Format("lastDisplay%s.pgn", static_cast<const char*>(savedName));
  return GetSystemPath(SelfTempKind) + file;
}

void lastpages::SavePageLayout(CQVChildFrame* child, CQVDoc* document, const PageInfo& record, CViewCutPage* view) {
  if (!document) return;
  const CString savedName = SavedPageName(record);
  document->OnSaveDocument(LayoutFile(savedName));
  // each page's record goes under its saved name, so that technical-analysis
  // pages of different instruments keep a record each
  PageInfo stored = record;
  stored.name = savedName;
  CQVPageInfoSetting* set = GetLastPageSetSetting();
  set->WritePageInfo(&stored, true);
  PageInfo readBack;
  const int kept = set->ReadSavedPageInfo(stored.name, readBack);
  // a record kept as a new page is the page file's own; a new page never
  // saved has no page file yet, so its record reads back as a broken one
  // until the page writes it (the next start opens it from there)
  const bool unsaved =
      kept == PageRead::Invalid && record.description == NewPageText && record.pageId == pages::ComposedPageId;
  if ((kept == PageRead::SystemPage || unsaved) && view) {
    if (!document->SaveToPageFile(&record, 1) && child)
      ::MessageBoxA(child->GetSafeHwnd(), "未知错误！", "提示", MB_OK);
  }
}

void lastpages::SaveOpenPages(CMDIFrameWnd* main) {
  if (!main || !main->GetSafeHwnd()) return;
  int active = -1;
  const std::vector<CQVChildFrame*> pages = PagesInTabOrder(main, &active);
  std::vector<CString> saved;
  for (int i = static_cast<int>(pages.size()) - 1; i >= 0; --i) {
    CQVChildFrame* child = pages[static_cast<size_t>(i)];
    if (i == (active & 0xFF) && child->IsZoomed()) active += MaximisedMark;
    PageInfo record = FromFramePage(child->GetPageRecord());
    if (record.name == TechnicalPrefix) record.openCodes = TechnicalCode(child, record);
    const qshell::FramePageContent* content = child->PageContent();
    // a second page of the same saved name (two technical-analysis pages of
    // one instrument) would share the first one's record and layout file
    // and open twice from it: one of them is kept
    const CString name = SavedPageName(record);
    const bool twice = std::find(saved.begin(), saved.end(), name) != saved.end();
    if (IsSkippedPage(record.name) || (content && content->OpensAtEveryStart()) || twice) {
      if (i <= (active & 0xFF)) --active;
      continue;
    }
    CPageDocView* view = LastDocumentViewOf(child);
    CQVDoc* document = DocumentOf(child);
    if (!view || !document) continue;
    saved.push_back(name);
    SavePageLayout(child, document, record, view->Page());
  }
  CString list;
  for (const CString& word : saved) list += (list.IsEmpty() ? "" : " ") + word;
  SetActivatePage(active);
  SetDefaultPageName(list);
  ForgetOtherTechnicalPages(saved);
}

bool lastpages::RestoreOpenPages(CQVChildFrame** last) {
  CString keep;
  if (qshell::LookupSetting(KeepLayoutSetting, &keep) && !qshell::SettingBeginsWithOne(keep)) return false;
  CString list = GetDefaultPageName();
  const int active = GetActivatePage();
  // windows, not objects: a page closed on the way leaves its handle dead
  HWND remembered = nullptr;
  HWND opened = nullptr;
  for (int i = 0; !list.IsEmpty(); ++i) {
    const CString word = LastWord(list);
    PageInfo record;
    const int inStore = GetPageInfoSetting()->ReadPageInfo(word, record);
    int inLastSet = GetLastPageSetSetting()->ReadSavedPageInfo(word, record);
    // a user page of that name is the user's; else the word names a
    // technical-analysis page and its instrument
    const bool technical = inStore != PageRead::UserPage && IsTechnicalWord(word);
    if (technical && inLastSet == PageRead::Invalid) {
      // an earlier exit kept one record for all such pages
      inLastSet = GetLastPageSetSetting()->ReadSavedPageInfo(TechnicalPrefix, record);
      record.fixedTabName = word.Mid(word.ReverseFind('-') + 1);
    }
    // a word neither store knows (a page whose record went) opens nothing;
    // the pages after it still come back
    const bool known = inStore != PageRead::Invalid || inLastSet != PageRead::Invalid;
    const CString layout = LayoutFile(word);
    CQVChildFrame* frame = nullptr;
    if (!known) {
      WriteLayoutFailure();
    } else if (inLastSet == PageRead::SystemPage) {
      auto* pageTemplate = dynamic_cast<CQVMultiDocTemplate*>(CQVDocManager::FindPageTemplate(record.pageId));
      const std::vector<HWND> before = PageWindows();
      // a page that does not open keeps its record: nothing is deleted, and
      // the pages after it still come back
      if (pageTemplate && pageTemplate->OpenDocumentFile(layout, TRUE, &record))
        frame = NewPageFrame(before, ActiveFrame());
      else WriteLayoutFailure();
    } else {
      if (technical || record.fixedTabName.Left(static_cast<int>(strlen(TechnicalPrefix))) == TechnicalPrefix) {
        record.name = TechnicalPrefix;
        const int dash = word.ReverseFind('-');
        record.openCodes = dash < 0 ? CString() : word.Mid(dash + 1);
      } else {
        record.name = word;
      }
      if (LayoutExists(layout) && !HasSystemPageName(record)) {
        // a user page has no system page: the page file template opens its
        // layout (its page id may name none)
        auto* pageTemplate =
            dynamic_cast<CQVMultiDocTemplate*>(CQVDocManager::FindPageTemplate(pages::PageFileTemplateId));
        const std::vector<HWND> before = PageWindows();
        if (pageTemplate && pageTemplate->OpenDocumentFile(layout, TRUE, &record))
          frame = NewPageFrame(before, ActiveFrame());
        else WriteLayoutFailure();
      } else if (LayoutExists(layout)) {
        const std::vector<HWND> before = PageWindows();
        if (record.name == TechnicalPrefix) {
          // a technical-analysis page of its own: one open for another
          // instrument is not this one
          auto* pageTemplate = dynamic_cast<CQVMultiDocTemplate*>(CQVDocManager::FindPageTemplate(record.pageId));
          if (pageTemplate && pageTemplate->OpenDocumentFile(nullptr, TRUE, &record))
            frame = NewPageFrame(before, nullptr);
        } else {
          // the page the manager found open, or the one it made
          CQVChildFrame* found = ProgramDocManager(AfxGetApp())->OpenPage(record.pageId, true, 0);
          frame = found ? NewPageFrame(before, found) : nullptr;
        }
        if (frame) {
          frame->ApplyPageInfo(ToFramePage(record), false);
          frame->MDIActivate();
          CQVDoc* document = DocumentOf(frame);
          CPageDocView* view = LastDocumentViewOf(frame);
          if (!document || !view) return false;
          if (!document->OnOpenDocument(layout)) {
            // a layout that does not load closes its new page
            WriteLayoutFailure();
            frame->DestroyWindow();
            frame = nullptr;
          } else if (CViewCutPage* page = view->Page()) {
            page->LayoutPanes(CRect(0, 0, 0, 0));
          }
        }
      }
    }
    if (getenv("QUOTATION_TRACE")) {
      const CString shown = ShownCode(frame);
      printf("Quotation: last page %s %s%s%s\n", platform::GbkToUtf8(static_cast<const char*>(word)).c_str(),
             frame ? "opened again" : "not opened", shown.IsEmpty() ? "" : ", showing ",
             static_cast<const char*>(shown));
      fflush(stdout);
    }
    if (frame) {
      frame->ApplyPageInfo(ToFramePage(record), true);
      frame->FirstPageStartUp();
      frame->UpdatePageCaption(CString());
      if (record.name == TechnicalPrefix && !record.openCodes.IsEmpty() && ShownCode(frame).IsEmpty())
        PagesWaitingForTheList().Add(frame, record.openCodes);
      opened = frame->GetSafeHwnd();
      if (last) *last = frame;
    }
    DropLastWord(list);
    if (list.IsEmpty()) {
      if (auto* page = remembered && ::IsWindow(remembered)
                           ? dynamic_cast<CQVChildFrame*>(CWnd::FromHandlePermanent(remembered))
                           : nullptr) {
        page->MDIActivate();
        if (active >= MaximisedMark) page->MDIMaximize();
      }
      // nothing opened: the caller opens its first page
      return opened && ::IsWindow(opened);
    }
    if (active % MaximisedMark == i) remembered = frame ? frame->GetSafeHwnd() : nullptr;
  }
  return false;
}
