#pragma once
// Stands in for the right-hand panel page (CViewRight) in the right
// information panel of the chart pages: a page view that says what it will
// show once the panel page is built. It is not in the view-class registry,
// as its page data is not the plain page view's. The panel owns it.
// Below its note it holds the windows of the default right-hand tabs that
// the detail panels make (RightTabWindows), the first one shown, each with
// the tab id as its control id; it owns them.
#include <functional>
#include <utility>
#include <vector>

#include "quotation/views/ViewCutPage.h"

// What the detail panels give the right-hand view: the definition window of
// a small tab, made as a child of `host` with the tab id as its control id
// (null for a tab they do not make), and the instrument a tab is chosen
// with. The panels install it at start; until then the view makes no tab.
struct RightTabWindows {
  std::function<CWnd*(CWnd* host, int tabId)> make;
  std::function<void(CWnd* window, int tabId, StockUserInfo* stock)> select;
};
void InstallRightTabWindows(RightTabWindows windows);

class CViewRight : public CViewCutPage {
  DECLARE_DYNCREATE(CViewRight)
 public:
  // The note it paints in the panel.
  static const char* const Note;  // "右边信息栏（行情明细）尚未建立"
  // Made as a visible child of `bar` with the id, its initial update run;
  // null when its window cannot be made.
  static CWnd* MakeInPanel(CWnd* bar, UINT id);
  ~CViewRight() override;
  bool IsRightHandView() const override { return true; }
  // The default tab list when a view has none: 40001, 40004, 40034, 40032,
  // 40008, 40030.
  static const std::vector<int>& DefaultTabs();
  // Makes the windows of the tabs the panels make, in the list's order;
  // the first is shown. Their number.
  int MakeTabWindows(const std::vector<int>& tabs);
  // The tab window of an id; null when there is none.
  CWnd* FindTabWindow(int tabId) const;
  // Hands the tab its instrument (the tab's own choice when it keeps it).
  void SelectTab(int tabId, StockUserInfo* stock);
  // Places the shown tab below the note.
  void LayoutTabs();
  // The page the panel serves now shows an instrument of `codeType` (4096:
  // none); the panel's width per market class follows the type it keeps.
  void NotePage(BOOL isIndex, int pageKind, int codeType);
  // The code type of the instrument it shows; false for none.
  bool ShownType(short& type) const;
  int NotedPageKind() const { return m_pageKind; }

 protected:
  void OnDrawOverlay(CDC* dc, CRect rect) override;
  // The page view's handling; a new size places the shown tab again.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::vector<std::pair<int, CWnd*>> m_tabs;
  int m_codeType = 0, m_pageKind = -1;
};

// The height of the note above the tabs.
constexpr int kRightNoteHeight = 40;

// Whether a page frame made with `context` carries the right panel: the
// pages of the template standing for the chart page's class (CViewQuote).
bool ChartPageTakesRightPanel(CCreateContext* context);
