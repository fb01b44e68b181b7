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
  // A part page in a split page frame becomes its active page.
  void ActivateInSplitFrame(CWnd* pageView) override;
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

  // ---- what a table asks of its page
  // F1 and F2 show the request's detail display in the detail page; F10
  // does nothing.
  void PassPageKey(CWnd* pageView, UINT key, const DisplayRequest* request) override;
  // The page shows the user's own block ("自选板块" when no other is set).
  void ShowUserBlock(CWnd* pageView) override;
  // The page's context menu at a screen point (menu 31906 for a table
  // without rows, else 0).
  void ShowPageContextMenu(CWnd* pageView, UINT menuId, CPoint screen) override;
  // The page view's option word AND the bits.
  int TestViewOption(CWnd* pageView, DWORD option) override;
  // 1 when the page has a current drawing object (its active pane).
  int PageTakesTrendCommand(CWnd* pageView) override;
  // Whether the page is its frame's own page (the page the frame's view
  // shows).
  bool IsOwnPage(CWnd* pageView) override;
  // The pages of the page's frame; -1 for a page outside a page frame.
  int GetPaneCount(CWnd* pageView) override;
  void ShowStock(CWnd* pageView, StockUserInfo* stock, const CArray<StockUserInfo*, StockUserInfo*>& list,
                 int mode) override;
  // The page's intraday trend (command 30024) of the instrument.
  void ShowTrend(CWnd* pageView, StockUserInfo* stock) override;
  void OpenTechAnalysis(CWnd* pageView, StockUserInfo* stock) override;
  // Under page style bit 4 the system page that serves the command for the
  // instrument; empty for an index, or without that style.
  CString GetPageNameForCommand(UINT command, StockUserInfo* stock) override;
  // The instrument's default page, opened; null when none opens.
  CWnd* OpenDefaultPage(StockUserInfo* stock) override;
  // Redraws the page after a new instrument.
  void RefreshPanes(CWnd* pageView) override;
  // The trading client's window the trading area took in, while it lives.
  HWND GetTradeWindow() override;
  bool ToggleSplitUnit(CWnd* window) override;
  // A table in a right-side panel of a part page shows that page's menu.
  bool ShowParentPageMenu(CWnd* table, CPoint point) override;
  // The user blocks (from 26237 or 26258) or the system blocks (from 26265
  // or 26566).
  void BuildBlockMenu(CMenu* menu, UINT firstId) override;
};

// Installs the program's host (once; again after a removal).
void InstallPageTableHost();
void RemovePageTableHost();
