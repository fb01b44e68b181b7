/*
 * Answers the quote tables' questions about the pages and frames around them, and carries out what
 * they ask of a page. Most methods take a plain CWnd, cast it to the page or frame class they need
 * and check that its window still exists, so a wrong or dead window gives null, 0, false or no
 * action. Finding a page, view or frame is a walk up the parent chain. The one state kept here is
 * the map of current panes, which removal clears; the rest is read from the page frame state, the
 * shell and the application at each call.
 */
#include "quotation/views/PageTableHost.h"

#include <map>
#include <vector>

#include "quotation/chart/ChartSettings.h"
#include "quotation/controls/dialogs/SplitWnd.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/PageCommands.h"
#include "quotation/shell/PageViews.h"
#include "quotation/shell/TesselApp.h"
#include "quotation/shell/TradeArea.h"
#include "quotation/views/BlockMenu.h"
#include "quotation/views/PageDocuments.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageTable.h"
#include "quotation/views/TabManagerView.h"
#include "quotation/views/ViewCutPage.h"

namespace {

// The pane with the user's attention, by frame window.
std::map<HWND, HWND>& CurrentPanes() {
  // Keyed by window handle rather than by object, so an entry whose frame or pane has gone can be
  // recognised with IsWindow without touching a deleted object.
  static std::map<HWND, HWND> panes;
  return panes;
}

bool Live(const CWnd* window) { return window && ::IsWindow(window->GetSafeHwnd()); }

// The nearest page at or above the window, below the frame.
CViewCutPage* PageOf(CWnd* window, CWnd* frame) {
  // The frame itself is not tested. With a null frame the walk goes on to the top of the parent
  // chain, which is how FindPageView uses it.
  for (CWnd* at = window; at && at != frame; at = at->GetParent())
    if (auto* page = dynamic_cast<CViewCutPage*>(at)) return page;
  return nullptr;
}

// The document view under the frame that holds the window.
CView* DocumentViewOf(CWnd* window, CWnd* frame) {
  // Only a direct child of the frame counts, and it must be a CView; a view nested deeper is
  // passed over on the way up.
  for (CWnd* at = window; at && at != frame; at = at->GetParent())
    if (at->GetParent() == frame)
      if (auto* view = dynamic_cast<CView*>(at)) return view;
  return nullptr;
}

// A window counts as inside itself. A null window or a null frame gives false.
bool Inside(CWnd* window, CWnd* frame) {
  for (CWnd* at = window; at; at = at->GetParent())
    if (at == frame) return true;
  return false;
}

// The common guard of the page methods: null for a null pointer, for a window of another class and
// for a page whose window is gone.
CViewCutPage* LivePage(CWnd* window) {
  auto* page = dynamic_cast<CViewCutPage*>(window);
  return Live(page) ? page : nullptr;
}

constexpr UINT HelpKey = VK_F1, DetailKey = VK_F2;
constexpr uint32_t PageStyleNames = 4;
constexpr int32_t IndexKLineKind = 36, TradesKind = 101, KLineKind = 105, NoDetailKind = 144;
constexpr int32_t IndexDetailKind = 103, DetailKind = 98, IndexTradesKind = 102, StockTradesKind = 97;
constexpr int32_t BlockReportKind = 130, PlainKind = 1;
constexpr uint32_t UserBlockFlags = 0x8300;

// The detail display F1 (trades) or F2 (detail) makes of a request; false
// for a kind that has none.
bool DetailOf(DisplayRequest& request, UINT key) {
  // The code type decides between index and stock kinds and is left unchanged; only the kind is
  // rewritten. A stock request of kind 105 becomes 101 with F1 and 98 with F2; an index request of
  // kind 36 becomes 101 with F1 and 103 with F2. Kind 144 is refused before anything is written.
  const bool index = IsIndexCode(request.code.type);
  const int32_t kind = request.kind;
  if (kind == NoDetailKind) return false;
  if (key == DetailKey) request.kind = index ? IndexDetailKind : DetailKind;
  else if (kind == IndexKLineKind || kind == TradesKind || kind == KLineKind) request.kind = TradesKind;
  else request.kind = index ? IndexTradesKind : StockTradesKind;
  return true;
}

}  // namespace

// Null too when the active child is a frame of another class.
CWnd* CPageTableHost::GetActiveChildFrame() { return dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame()); }

CWnd* CPageTableHost::FindChildFrame(CWnd* window) {
  for (CWnd* at = window; at; at = at->GetParent())
    if (auto* frame = dynamic_cast<CQVChildFrame*>(at)) return frame;
  return nullptr;
}

CWnd* CPageTableHost::FindPageView(CWnd* window) { return PageOf(window, nullptr); }

CWnd* CPageTableHost::OpenSystemPage(int pageId, int options) {
  // The opener is a service the program installs, so it may be absent; then no page opens. Only
  // the lowest bit of the options is read: 1 and 3 act alike.
  const auto& open = qshell::InstalledDocumentServices().openSystemPage;
  return open ? open(pageId, (options & 1) != 0, 0) : nullptr;
}

CWnd* CPageTableHost::GetCurrentPane(CWnd* frame) {
  if (!Live(frame)) return nullptr;
  auto found = CurrentPanes().find(frame->GetSafeHwnd());
  if (found == CurrentPanes().end()) return nullptr;
  // A pane may be destroyed without the map being told, so its entry is dropped at the first
  // question after that.
  if (!::IsWindow(found->second)) {
    CurrentPanes().erase(found);
    return nullptr;
  }
  // The permanent map yields only objects that MFC already has attached to the handle; no
  // temporary wrapper is made, so the result may be null even for a live window.
  return CWnd::FromHandlePermanent(found->second);
}

void CPageTableHost::SetCurrentPane(CWnd* frame, CWnd* pane) {
  if (!Live(frame)) return;
  // forget the panes of frames that went
  for (auto at = CurrentPanes().begin(); at != CurrentPanes().end();)
    at = ::IsWindow(at->first) ? std::next(at) : CurrentPanes().erase(at);
  // A null or dead pane clears the frame's entry instead of storing it.
  if (Live(pane)) CurrentPanes()[frame->GetSafeHwnd()] = pane->GetSafeHwnd();
  else CurrentPanes().erase(frame->GetSafeHwnd());
}

void CPageTableHost::SetActivePane(CWnd* frame, CWnd* window) {
  // All checks come before the first change, so a refused window leaves the current page, the
  // active view and the focus as they were.
  if (!Live(frame) || !Live(window) || !Inside(window, frame)) return;
  CViewCutPage* page = PageOf(window, frame);
  if (!page) return;
  // A page without a frame state skips this step but still gets the active view and the focus
  // below.
  if (CPageFrameState* state = FindPageFrame(page)) {
    state->SetCurrentCutPage(page, true);  // tells and redraws both pages
    state->ActivateView(page, 0);
  }
  // the document view holding the page becomes the frame's active view,
  // without notification
  auto* mdi = dynamic_cast<CFrameWnd*>(frame);
  if (CView* view = DocumentViewOf(page, frame); mdi && view && mdi->GetActiveView() != view)
    mdi->SetActiveView(view, FALSE);
  // When the focus is already on the page or on a child of it, such as the clicked grid, it stays
  // there; taking it to the page would pull the keyboard away from that child.
  if (::GetFocus() != page->GetSafeHwnd() && !Inside(CWnd::GetFocus(), page)) page->SetFocus();
}

void CPageTableHost::ActivateInSplitFrame(CWnd* pageView) {
  if (CViewCutPage* page = LivePage(pageView)) page->ActivateInSplitFrame();
}

CWnd* CPageTableHost::GetActivePageView(CWnd* frame) {
  if (!Live(frame)) return nullptr;
  CPageFrameState* state = FindPageFrame(frame);
  // The recorded page must also still lie in the frame that was asked about; otherwise the search
  // goes on with the frame's active document view and last with the root of the page tree.
  if (state && state->currentPage && Live(state->currentPage) && Inside(state->currentPage, frame))
    return state->currentPage;
  if (auto* mdi = dynamic_cast<CFrameWnd*>(frame))
    if (auto* view = dynamic_cast<CPageDocView*>(mdi->GetActiveView()))
      if (Live(view->Page())) return view->Page();
  if (state) {
    auto* root = dynamic_cast<CViewCutPage*>(state->frameView);
    if (Live(root) && Inside(root, frame)) return root;
  }
  return nullptr;
}

// Any live CQVView will do here, not only a CViewCutPage.
StockUserInfo* CPageTableHost::GetPageStock(CWnd* pageView) {
  auto* page = dynamic_cast<CQVView*>(pageView);
  return Live(page) ? page->GetCurrentStock() : nullptr;
}

bool CPageTableHost::GetPageDisplayRequest(CWnd* pageView, DisplayRequest* out) {
  auto* page = dynamic_cast<CQVView*>(pageView);
  DisplayRequest* request = Live(page) ? page->GetDisplayRequest() : nullptr;
  // On false the caller's request is left untouched; on true it holds a copy, so changing it does
  // not alter the page's own.
  if (!request || !out) return false;
  *out = *request;
  return true;
}

CWnd* CPageTableHost::OpenPageInFrame(CWnd* frame, const CString& pageName) {
  auto* page = dynamic_cast<CQVChildFrame*>(frame);
  return Live(page) ? qshell::OpenPageInFrame(page, pageName, CString()) : nullptr;
}

void CPageTableHost::SetPageLoading(bool on) { qshell::SetPageLoading(on); }

void CPageTableHost::PassPageKey(CWnd* pageView, UINT key, const DisplayRequest* request) {
  CViewCutPage* page = LivePage(pageView);
  if (!page || (key != HelpKey && key != DetailKey)) return;  // F10 does nothing in a page
  // Works on a copy, because DetailOf rewrites the kind and the page's own request must stay. The
  // caller's request wins; without one the page's request is used with the code of its current
  // instrument, if it has one.
  DisplayRequest shown = request ? *request : page->displayRequest;
  if (!request)
    if (StockUserInfo* stock = page->GetCurrentStock()) shown.code = stock->codeInfo;
  if (!DetailOf(shown, key)) return;
  // F1 the trades as any request shown in the detail page, F2 the detail
  // there once
  if (key == HelpKey) page->ShowRequestInPage(&shown, pagetable::DetailPage, TRUE);
  else page->ShowInSystemPage(&shown, 0, TRUE);
}

void CPageTableHost::ShowUserBlock(CWnd* pageView) {
  CViewCutPage* page = LivePage(pageView);
  if (!page || page->displayRequest.kind == PlainKind) return;
  DisplayRequest shown = page->displayRequest;
  // The name set in the settings comes first, the built-in one stands in when that is empty.
  CString name = GetPublicData()->GetSelfBlockName();
  if (name.IsEmpty()) name = blockmenu::SelfBlock;
  // Clearing the field and copying one byte less than its size keeps the name terminated even when
  // it is cut.
  memset(shown.name, 0, sizeof shown.name);
  strncpy(shown.name, name, sizeof shown.name - 1);
  shown.kind = BlockReportKind;
  shown.flags = UserBlockFlags;
  shown.code.type = static_cast<short>(shown.code.type + 1);
  page->ShowRequestInPage(&shown, 0, TRUE);
}

void CPageTableHost::ShowPageContextMenu(CWnd* pageView, UINT menuId, CPoint screen) {
  CViewCutPage* page = LivePage(pageView);
  if (!page) return;
  // The table gives a screen point, while the page's menu is called with a point in the page's
  // client area.
  page->ScreenToClient(&screen);
  page->ShowPageMenu(menuId, screen.x, screen.y);
}

int CPageTableHost::TestViewOption(CWnd* pageView, DWORD option) {
  auto* view = dynamic_cast<CQVView*>(pageView);
  // The result is the matching bits, not 0 or 1: options 0x2 tested with 0x6 gives 2.
  return view ? static_cast<int>(view->options & option) : 0;
}

int CPageTableHost::PageTakesTrendCommand(CWnd* pageView) {
  CViewCutPage* page = LivePage(pageView);
  return page && page->GetActivePane() ? 1 : 0;
}

bool CPageTableHost::IsOwnPage(CWnd* pageView) {
  CViewCutPage* page = LivePage(pageView);
  CWnd* frame = page ? FindChildFrame(page) : nullptr;
  if (!frame) return false;
  // Two ways to qualify: the frame's active document view shows this page, or the page is the root
  // of its page tree and that tree belongs to this same frame.
  if (auto* mdi = dynamic_cast<CFrameWnd*>(frame))
    if (auto* view = dynamic_cast<CPageDocView*>(mdi->GetActiveView()))
      if (view->Page() == page) return true;
  CPageFrameState* state = FindPageFrame(page);
  return state && state->frameView == page && FindPageFrameWindow(page) == frame;
}

int CPageTableHost::GetPaneCount(CWnd* pageView) {
  CViewCutPage* page = LivePage(pageView);
  CPageFrameState* state = page ? FindPageFrame(page) : nullptr;
  return state ? static_cast<int>(state->pages.size()) : -1;
}

void CPageTableHost::ShowStock(CWnd* pageView, StockUserInfo* stock, const CArray<StockUserInfo*, StockUserInfo*>& list,
                               int mode) {
  CViewCutPage* page = LivePage(pageView);
  if (!page || !stock) return;
  // the page keeps a copy of the list
  std::vector<StockUserInfo*> paging;
  // Null entries are left out, so the paging list can be shorter than the table's list.
  for (INT_PTR i = 0; i < list.GetSize(); ++i)
    if (list[i]) paging.push_back(list[i]);
  // The instrument changes first, so that the data request below is made for the new one.
  page->ChangeStock(stock, static_cast<uint32_t>(mode), &paging);
  // the pane of the instrument asks the server for its data: without it
  // the pane has only what pushes bring
  if (!page->IsReportPage() && page->activePane) page->AskPaneData();
}

void CPageTableHost::ShowTrend(CWnd* pageView, StockUserInfo* stock) {
  if (CViewCutPage* page = LivePage(pageView)) page->OnOpenTrendPage(stock);
}

void CPageTableHost::OpenTechAnalysis(CWnd* pageView, StockUserInfo* stock) {
  if (CViewCutPage* page = LivePage(pageView)) page->OpenTechAnalysis(stock);
}

CString CPageTableHost::GetPageNameForCommand(UINT command, StockUserInfo* stock) {
  // Asked with all bits set, the result serves as the whole style word: it is tested for the names
  // bit and then handed on to the file name search.
  const uint32_t style = GetPublicData()->IsPageStyle(0xFFFFFFFFu);
  if (!stock || !(style & PageStyleNames)) return CString();
  CString name;
  if (!GetSystemPageFileName(&stock->codeInfo, command, name, style)) return CString();
  return name;
}

CWnd* CPageTableHost::OpenDefaultPage(StockUserInfo* stock) {
  if (!stock) return nullptr;
  // The program's own application opens the page from the instrument record. Under another
  // application object the installed service opens it by code, and there an instrument without a
  // name is refused.
  if (auto* app = dynamic_cast<CQVControlApp*>(AfxGetApp())) return app->OpenPageByRecord(stock, -1, true);
  const qshell::DocumentServices& documents = qshell::InstalledDocumentServices();
  if (!documents.openPageForCode || stock->GetName().IsEmpty()) return nullptr;
  return documents.openPageForCode(stock->codeInfo.GetCode(), -1, true, 0);
}

void CPageTableHost::RefreshPanes(CWnd* pageView) {
  if (CViewCutPage* page = LivePage(pageView)) page->Redraw(0, 0);
}

HWND CPageTableHost::GetTradeWindow() {
  qshell::CTradeArea* area = qshell::GetTradeArea();
  // the window the client reported with its embedding code, while it lives
  if (!area || !::IsWindow(area->EmbeddedWindow())) return nullptr;
  return area->EmbeddedWindow();
}

bool CPageTableHost::ToggleSplitUnit(CWnd* window) {
  // the split view enclosing the window, below the nearest splitter
  CQVSplitViewBase* unit = nullptr;
  // The splitter test comes first in each step, so a window with no split view between it and the
  // nearest splitter ends the walk with no unit and the answer is false.
  for (CWnd* at = window; at && !unit; at = at->GetParent()) {
    if (dynamic_cast<CSplitterWnd*>(at)) break;
    unit = dynamic_cast<CQVSplitViewBase*>(at);
  }
  if (!unit || !dynamic_cast<ST_SplitterWnd*>(unit->GetParent())) return false;
  CWnd* frame = FindChildFrame(unit);
  if (!frame) return false;
  // The toggle goes with the requests held back: the units it shows again
  // would ask into the closed switch and stay as they were when hidden, so
  // they ask once it is open again.
  const std::vector<CViewCutPage*> hidden = unit->HiddenFramePages();
  const bool loading = qshell::IsPageLoading();
  qshell::SetPageLoading(false);
  // SendMessage returns only after the toggle is done, so the flag is restored after it and not in
  // its midst.
  frame->SendMessage(WM_COMMAND, cutpage::ToggleHalvesCommand, 0);
  qshell::SetPageLoading(loading);
  // The command may rebuild the frame, so the unit's window is checked again before use. If the
  // flag was off beforehand, nothing is asked.
  if (loading && ::IsWindow(unit->GetSafeHwnd())) unit->AskPagesShownAgain(hidden);
  return true;
}

bool CPageTableHost::ShowParentPageMenu(CWnd* table, CPoint point) {
  // The expected nesting is table, panel, part page. False at any step tells the caller that no
  // menu was shown.
  CWnd* panel = table ? table->GetParent() : nullptr;
  if (!dynamic_cast<TableKeyHost*>(panel)) return false;  // a right-side panel
  CViewCutPage* page = LivePage(panel->GetParent());
  if (!page || !page->IsPartView()) return false;
  // The point arrives in the table's client coordinates and goes by way of the screen into the
  // page's.
  table->ClientToScreen(&point);
  page->ScreenToClient(&point);
  page->ShowPageMenu(0, point.x, point.y);
  return true;
}

// The leading :: picks the free function; without it the method would call itself.
void CPageTableHost::BuildBlockMenu(CMenu* menu, UINT firstId) { ::BuildBlockMenu(menu, firstId); }

namespace {
CPageTableHost& ProgramHost() {
  // Being static, the host outlives each installation, so the pointer handed to InstallTableHost
  // stays valid.
  static CPageTableHost host;
  return host;
}
}  // namespace

void InstallPageTableHost() { InstallTableHost(&ProgramHost()); }

// The panes are forgotten as well, so a later installation does not start with handles from
// before, which Windows may have given to other windows.
void RemovePageTableHost() {
  InstallTableHost(nullptr);
  CurrentPanes().clear();
}
