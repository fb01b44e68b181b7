#pragma once
// What the program's page frames give the quote tables (the grid's
// TableHost): the active page frame, the page frame a table lies in, the
// frame's active pane (the page a click in a table makes current), the
// pane that has the user's attention, the frame's active page view with its
// instrument and display request, and the system pages by id. The program
// installs it at start; tests install and remove it. Main thread only.
#include "quotation/grid/TableHost.h"

class CPageTableHost : public TableHost {
 public:
  // The main frame's active page child frame.
  CWnd* GetActiveChildFrame() override;
  // The nearest page child frame at or above the window.
  CWnd* FindChildFrame(CWnd* window) override;
  // The nearest page (CViewCutPage) at or above the window.
  CWnd* FindPageView(CWnd* window) override;
  // The system page's frame, opened (with option bit 1 brought to the
  // front); null when the program opens no page of that id.
  CWnd* OpenSystemPage(int pageId, int options) override;
  // The pane a table marked as the one with the user's attention, while it
  // lives; null for a frame that has none.
  CWnd* GetCurrentPane(CWnd* frame) override;
  void SetCurrentPane(CWnd* frame, CWnd* pane) override;
  // The page the window is (or lies in) becomes the frame's current page,
  // activated and focused; the old and the new page are told and redrawn.
  // Nothing for a window outside the frame or without a page.
  void SetActivePane(CWnd* frame, CWnd* window) override;
  // The frame's current page while it lives, else the root page of the
  // frame's page tree; null without one.
  CWnd* GetActivePageView(CWnd* frame) override;
  StockUserInfo* GetPageStock(CWnd* pageView) override;
  bool GetPageDisplayRequest(CWnd* pageView, DisplayRequest* out) override;
  // A page by name on behalf of a page frame (the shell's page opener; the
  // frame itself for an empty name); null when none opens.
  CWnd* OpenPageInFrame(CWnd* frame, const CString& pageName) override;
  // The page-data flag of the page frames' refreshes.
  void SetPageLoading(bool on) override;
};

// Installs the program's host (once; again after a removal).
void InstallPageTableHost();
void RemovePageTableHost();
