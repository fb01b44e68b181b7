#include "quotation/views/PageTableHost.h"

#include <map>

#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/PageCommands.h"
#include "quotation/shell/PageViews.h"
#include "quotation/views/PageDocuments.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/ViewCutPage.h"

namespace {

// The pane with the user's attention, by frame window.
std::map<HWND, HWND>& CurrentPanes() {
  static std::map<HWND, HWND> panes;
  return panes;
}

bool Live(const CWnd* window) { return window && ::IsWindow(window->GetSafeHwnd()); }

// The nearest page at or above the window, below the frame.
CViewCutPage* PageOf(CWnd* window, CWnd* frame) {
  for (CWnd* at = window; at && at != frame; at = at->GetParent())
    if (auto* page = dynamic_cast<CViewCutPage*>(at)) return page;
  return nullptr;
}

// The document view under the frame that holds the window.
CView* DocumentViewOf(CWnd* window, CWnd* frame) {
  for (CWnd* at = window; at && at != frame; at = at->GetParent())
    if (at->GetParent() == frame)
      if (auto* view = dynamic_cast<CView*>(at)) return view;
  return nullptr;
}

bool Inside(CWnd* window, CWnd* frame) {
  for (CWnd* at = window; at; at = at->GetParent())
    if (at == frame) return true;
  return false;
}

}  // namespace

CWnd* CPageTableHost::GetActiveChildFrame() { return dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame()); }

CWnd* CPageTableHost::FindChildFrame(CWnd* window) {
  for (CWnd* at = window; at; at = at->GetParent())
    if (auto* frame = dynamic_cast<CQVChildFrame*>(at)) return frame;
  return nullptr;
}

CWnd* CPageTableHost::FindPageView(CWnd* window) { return PageOf(window, nullptr); }

CWnd* CPageTableHost::OpenSystemPage(int pageId, int options) {
  const auto& open = qshell::InstalledDocumentServices().openSystemPage;
  return open ? open(pageId, (options & 1) != 0, 0) : nullptr;
}

CWnd* CPageTableHost::GetCurrentPane(CWnd* frame) {
  if (!Live(frame)) return nullptr;
  auto found = CurrentPanes().find(frame->GetSafeHwnd());
  if (found == CurrentPanes().end()) return nullptr;
  if (!::IsWindow(found->second)) {
    CurrentPanes().erase(found);
    return nullptr;
  }
  return CWnd::FromHandlePermanent(found->second);
}

void CPageTableHost::SetCurrentPane(CWnd* frame, CWnd* pane) {
  if (!Live(frame)) return;
  // forget the panes of frames that went
  for (auto at = CurrentPanes().begin(); at != CurrentPanes().end();)
    at = ::IsWindow(at->first) ? std::next(at) : CurrentPanes().erase(at);
  if (Live(pane)) CurrentPanes()[frame->GetSafeHwnd()] = pane->GetSafeHwnd();
  else CurrentPanes().erase(frame->GetSafeHwnd());
}

void CPageTableHost::SetActivePane(CWnd* frame, CWnd* window) {
  if (!Live(frame) || !Live(window) || !Inside(window, frame)) return;
  CViewCutPage* page = PageOf(window, frame);
  if (!page) return;
  if (CPageFrameState* state = FindPageFrame(page)) {
    state->SetCurrentCutPage(page, true);  // tells and redraws both pages
    state->ActivateView(page, 0);
  }
  // the document view holding the page becomes the frame's active view,
  // without notification
  auto* mdi = dynamic_cast<CFrameWnd*>(frame);
  if (CView* view = DocumentViewOf(page, frame); mdi && view && mdi->GetActiveView() != view)
    mdi->SetActiveView(view, FALSE);
  if (::GetFocus() != page->GetSafeHwnd() && !Inside(CWnd::GetFocus(), page)) page->SetFocus();
}

CWnd* CPageTableHost::GetActivePageView(CWnd* frame) {
  if (!Live(frame)) return nullptr;
  CPageFrameState* state = FindPageFrame(frame);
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

StockUserInfo* CPageTableHost::GetPageStock(CWnd* pageView) {
  auto* page = dynamic_cast<CQVView*>(pageView);
  return Live(page) ? page->GetCurrentStock() : nullptr;
}

bool CPageTableHost::GetPageDisplayRequest(CWnd* pageView, DisplayRequest* out) {
  auto* page = dynamic_cast<CQVView*>(pageView);
  DisplayRequest* request = Live(page) ? page->GetDisplayRequest() : nullptr;
  if (!request || !out) return false;
  *out = *request;
  return true;
}

CWnd* CPageTableHost::OpenPageInFrame(CWnd* frame, const CString& pageName) {
  auto* page = dynamic_cast<CQVChildFrame*>(frame);
  return Live(page) ? qshell::OpenPageInFrame(page, pageName, CString()) : nullptr;
}

void CPageTableHost::SetPageLoading(bool on) { qshell::SetPageLoading(on); }

namespace {
CPageTableHost& ProgramHost() {
  static CPageTableHost host;
  return host;
}
}  // namespace

void InstallPageTableHost() { InstallTableHost(&ProgramHost()); }

void RemovePageTableHost() {
  InstallTableHost(nullptr);
  CurrentPanes().clear();
}
