#pragma once
// CQVSplitterWnd, the splitter of the market program's pages: thin bars in
// the chart colours, the two halves of a split page (bar style 5) that keep
// their proportions when the window is resized and the page's record asks
// for automatic zoom, grids of views (styles 3 and 4), keys and clicks on
// the bars passed on to the page the user works in, and pane navigation by
// Tab and the arrow keys ("QEL_PARENT_MSG"). Page views inside a page grid
// are released, not destroyed, by the splitter's own teardown; their
// windows go with the splitter's window as every child does. The two-pane
// splitter of split pages (SplitWnd.h) derives from it.
// Main thread only.
#include <afxext.h>
#include <afxwin.h>

#include <functional>

// A page view that lives in a splitter pane: the splitter creates it by the
// page's own creation path and, in the page styles (3 to 5), releases it
// instead of destroying it. The page views of the views folder implement it.
class SplitPageView {
 public:
  virtual ~SplitPageView() = default;
  // Creates the page's window as the pane `id` of `splitter`; the page
  // deletes itself when its window goes.
  virtual BOOL CreateInPane(CWnd* splitter, const RECT& rect, UINT id) = 0;
  // Lets go of what the page's view services hold, keeping the window.
  virtual void ReleasePageServices() = 0;
};

// A pane other than a page view that takes the focus from its neighbour
// when an arrow key leaves that neighbour for it (the ranking tables of the
// ranking board): `key` is the arrow, Tab's direction key or 0; 0 refuses
// (the key stays with the neighbour, which moves inside itself), 1 takes
// the focus and makes the pane its frame's current one.
class SplitPaneFocus {
 public:
  virtual ~SplitPaneFocus() = default;
  virtual int TakeFocusFrom(CWnd* previous, UINT key) = 0;
};

namespace splitter {
constexpr int Plain = 2;
constexpr int PageGrid = 3;
constexpr int GridWithPanel = 4;
constexpr int PageHalves = 5;
constexpr float DefaultRatio = 0.5f;
// The chart settings' split-bar width (raised to at least 1; 2 until the
// settings give another) and colours.
int GetSplitBarWidth();
void SetSplitBarWidth(int width);
COLORREF& SplitterColour();
COLORREF& AlternativeBarColour();
COLORREF& BorderColour();
// The flag of the right information panel a grid-with-panel splitter keeps
// up to date (set while its second column is visible).
bool& RightPanelShown();
// Whether the page record of the frame that holds a splitter has automatic
// zoom ("自动缩放"); without a test, or without a frame, no.
void SetAutoZoomTest(std::function<bool(CWnd* splitter)> test);
// The page the user works in (the active frame's current page) and making
// a page current with the focus; installed by the page frames.
struct PaneNavigation {
  std::function<CWnd*()> currentPage;
  std::function<void(CWnd* page)> makeCurrent;
};
void SetPaneNavigation(PaneNavigation navigation);
}  // namespace splitter

class CQVSplitterWnd : public CSplitterWnd {
  DECLARE_DYNAMIC(CQVSplitterWnd)
 public:
  CQVSplitterWnd();
  ~CQVSplitterWnd() override;

  BOOL CreateView(int row, int col, CRuntimeClass* viewClass, SIZE size, CCreateContext* context) override;
  void RecalcLayout() override;
  void OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect) override;
  // The layout hook. Style 5: nothing (FALSE); otherwise RecalcLayout
  // (TRUE). A derived splitter with a layout of its own keeps the current
  // sizes when `keepSizes` is set (after a drag).
  virtual BOOL RelayoutPanes(BOOL keepSizes = FALSE);
  // A new size: the layout hook; TRUE when it laid the panes out.
  virtual BOOL OnSizeChanged(UINT type, int cx, int cy);
  // Whether a pane keeps a fixed width or height (a locked unit); none here.
  virtual bool HasFixedPane() { return false; }
  virtual void OnAfterTrack() {}

  // As the standard splitter; the current size becomes -1 until the next
  // layout, so a proportional layout starts from the size given here.
  void SetRowInfo(int row, int ideal, int minimum);
  void SetColumnInfo(int col, int ideal, int minimum);
  void SetBarStyle(int style, COLORREF* colour = nullptr);
  int GetBarStyle() const { return m_nBarStyle; }
  CWnd* GetPaneAt(int row, int col) const { return GetPane(row, col); }
  // The pane after `page` walking 'R' (rows), 'B' (columns), 'L' and 'T'
  // (backwards); past the end 'R' and 'B' give the first pane, 'L' and 'T'
  // the last; any other direction none.
  CWnd* FindNeighbourPane(CWnd* page, char direction);
  // Gives `page` the parent and pane id of the pane `old`.
  BOOL ReplacePane(CWnd* old, CWnd* page);
  void SetSplitRatio(float ratio) { m_fSplitRatio = ratio; }
  void GetSplitRatio(float& ratio) const { ratio = m_fSplitRatio; }
  void Invalidate() { ::InvalidateRect(m_hWnd, nullptr, TRUE); }
  // The ideal sizes of a column and a row (what the caller set).
  int GetColumnIdeal(int col) const { return col >= 0 && col < m_nCols ? m_pColInfo[col].nIdealSize : 0; }
  int GetRowIdeal(int row) const { return row >= 0 && row < m_nRows ? m_pRowInfo[row].nIdealSize : 0; }
  int GetGap() const { return m_cxSplitterGap; }
  int BarGap(BOOL columns) const { return columns ? m_cxSplitterGap : m_cySplitterGap; }

  CRect m_rectReserved;
  BOOL m_bKeyTracking = FALSE;
  // Kept by the two-pane splitter: its client rectangle when it remembered
  // the pane sizes.
  CRect m_rcRemembered;
  COLORREF* m_pBarColor;
  int m_nBarStyle = splitter::Plain;
  CRect m_rectLastLayout;
  float m_fSplitRatio = splitter::DefaultRatio;
  int m_bMouseTracking = 1;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override {}
  // "QEL_PARENT_MSG" with a ParentKeyRecord: Tab and the arrows move to a
  // neighbouring pane. A pane that is no page view (a table) sends its own
  // keys: it is the pane the keys leave.
  LRESULT OnParentMessage(WPARAM wParam, LPARAM lParam);
  bool PassToCurrentPage(UINT message, WPARAM wParam);
  void ReleasePageViews();
};
