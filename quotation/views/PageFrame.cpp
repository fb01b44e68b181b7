/*
 * Keeps a map from frame windows to their page state, which a page reaches by climbing its parent
 * windows. The map does not own the states, so a frame has to be unregistered before its state is
 * destroyed. Forwarded keys and quote refreshes start from the active frame instead: the window
 * set, or failing that the one the installed source returns at that moment.
 */
#include "quotation/views/PageFrame.h"

#include <map>
#include <utility>

#include "quotation/views/ViewCutPage.h"

namespace {
std::map<const CWnd*, CPageFrameState*>& Frames() {
  static std::map<const CWnd*, CPageFrameState*> frames;
  return frames;
}
CWnd* g_activeFrame = nullptr;
std::function<CWnd*()>& Source() {
  static std::function<CWnd*()> source;
  return source;
}
}  // namespace

void CPageFrameState::SetCurrentCutPage(CViewCutPage* page, bool activate) {
  CViewCutPage* old = currentPage;
  currentPage = page;
  if (!activate || old == page) return;
  // The old page is told first, with false, then the new one with true; a null page or one without
  // a window is passed over.
  for (CViewCutPage* each : {old, page})
    if (each && ::IsWindow(each->GetSafeHwnd())) {
      each->OnActivateView(each == page);
      each->Invalidate(FALSE);
    }
}

void RegisterPageFrame(CWnd* frame, CPageFrameState* state) { Frames()[frame] = state; }

void UnregisterPageFrame(CWnd* frame) {
  Frames().erase(frame);
  if (g_activeFrame == frame) g_activeFrame = nullptr;
}

CWnd* FindPageFrameWindow(const CWnd* window) {
  for (const CWnd* at = window; at; at = at->GetParent())
    if (Frames().count(at)) return const_cast<CWnd*>(at);
  return nullptr;
}

CPageFrameState* FindPageFrame(const CWnd* window) {
  CWnd* frame = FindPageFrameWindow(window);
  // The frame found is already a key of the map, so [] adds no empty entry here.
  return frame ? Frames()[frame] : nullptr;
}

void SetActivePageFrame(CWnd* frame) { g_activeFrame = frame; }
CWnd* GetActivePageFrame() {
  if (g_activeFrame) return g_activeFrame;
  return Source() ? Source()() : nullptr;
}
void SetActivePageFrameSource(std::function<CWnd*()> source) { Source() = std::move(source); }

int ForwardKeyToActivePage(UINT message, UINT key) {
  CWnd* frame = GetActivePageFrame();
  CPageFrameState* state = frame ? FindPageFrame(frame) : nullptr;
  CViewCutPage* page = state ? state->currentPage : nullptr;
  // The base ActivateView stores the page as the active view, so a second key for the same page
  // ends here with 0.
  if (!page || !::IsWindow(page->GetSafeHwnd()) || state->activeView == page) return 0;
  state->ActivateView(page, 1);
  page->SetFocus();
  page->SendMessage(message, key, 0);
  return 1;
}

void PostQuoteViewsRefresh() {
  CWnd* frame = GetActivePageFrame();
  CRuntimeClass* quoteView = CRuntimeClass::FromName("CViewQuote");
  if (!frame || !::IsWindow(frame->GetSafeHwnd()) || !quoteView) return;
  // Only direct children are visited. FromHandlePermanent gives null for a window without a
  // lasting CWnd object, and such a window is skipped.
  for (HWND child = ::GetWindow(frame->GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (CWnd* window = CWnd::FromHandlePermanent(child); window && window->IsKindOf(quoteView))
      window->PostMessage(QuoteViewsRefreshMessage);
}
