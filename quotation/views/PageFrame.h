#pragma once
// What a page frame keeps of its pages, as the pages see it: the page
// array (the leaf pages of its split tree in depth-first order), the
// current page, the active view and the page record. A frame window
// registers its state; a page finds it through its parent windows. The
// program's active page frame is set by the main frame. Main thread only.
#include <afxwin.h>

#include <functional>
#include <vector>

class CCutPageBox;
class CViewCutPage;
class PageInfo;
class StockUserInfo;

class CPageFrameState {
 public:
  virtual ~CPageFrameState() = default;
  // The current page; with `activate` the old and the new one are told.
  virtual void SetCurrentCutPage(CViewCutPage* page, bool activate);
  virtual void ActivateView(CWnd* view, int notify) { activeView = view; }
  // Takes a view as the frame's view (a collapsed split's kept half).
  virtual void TakeView(CWnd* view) { frameView = view; }
  // The frame's side panel (show, the page kind it serves).
  virtual void ShowSidePanel(bool show, int kind) {}
  // Whether the frame has its right tool bar (the right information panel).
  virtual bool HasRightPanel() { return false; }
  // The frame's page box for the pages that keep none (made when `make`).
  virtual CCutPageBox* PageBox(bool make) { return nullptr; }
  // The frame's right information panel follows a page of `kind` that now
  // shows `stock` (null: none): the panel's view is told, and the panel
  // takes the width kept for the instrument's market class.
  virtual void NotifyRightPanel(int kind, StockUserInfo* stock) {}
  // The page view of the frame's right information panel; null without one.
  virtual CViewCutPage* RightPanelPage() { return nullptr; }
  // The index of the frame's current split view when the frame is a split
  // page frame (its own slot); null for other frames.
  virtual int16_t* SplitViewIndex() { return nullptr; }
  // The caption a page gives the frame (its caption routine).
  virtual void UpdateCaption(const CString& caption) { this->caption = caption; }
  CString caption;
  std::vector<CViewCutPage*> pages;
  CViewCutPage* currentPage = nullptr;
  CWnd* activeView = nullptr;
  CWnd* frameView = nullptr;
  const PageInfo* record = nullptr;
};

void RegisterPageFrame(CWnd* frame, CPageFrameState* state);
void UnregisterPageFrame(CWnd* frame);
// The state of the nearest registered window at or above `window`; null
// without one.
CPageFrameState* FindPageFrame(const CWnd* window);
// The registered window of that state.
CWnd* FindPageFrameWindow(const CWnd* window);
// The program's active page frame (null: none): the one set, else the one
// the installed source names (the program's: the main frame's active child
// frame).
void SetActivePageFrame(CWnd* frame);
CWnd* GetActivePageFrame();
void SetActivePageFrameSource(std::function<CWnd*()> source);

// A key for the active page frame's current page: when that page is a
// window and not yet the frame's active view it is made so, takes the
// focus and receives `message` with the key; 1 when it was forwarded.
int ForwardKeyToActivePage(UINT message, UINT key);
// The message a quote view refreshes on.
constexpr UINT QuoteViewsRefreshMessage = WM_USER + 110;
// Posts that message to every quote view (class "CViewQuote") among the
// active page frame's own child windows.
void PostQuoteViewsRefresh();
