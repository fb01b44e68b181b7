#pragma once
// The definition window of a small tab of the right-hand panel: a plain
// child window that owns one small grid, keeps the instrument the tab shows
// (not owned), lays the grid out 2 pixels below its top and routes keys,
// double clicks and the view's data queries between the page and the grid.
// The tab strip creates it with the tab id as its control id; WM_CREATE
// makes its grid (CreateGrid), so a window owns its grid from the start.
// The grid reports the keys it does not keep with "QEL_PARENT_MSG"; every
// key but the arrows goes on to the active page view. Nothing is drawn and
// the background is never erased. The instrument is a listed record that a
// rebuild of the market lists (StockListRebuild) may delete: the window
// then holds the listed record of its code again, or none when the code is
// no longer listed (then it shows nothing, asks for nothing and takes no
// pushes until it is given another). Main thread only.
#include <afxwin.h>

#include "quotation/chart/StockListHolder.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/views/ViewRight.h"

// The tab ids of the small panels.
namespace RightTab {
constexpr int First = 40029;  // the range OnTabSelected takes
constexpr int Finance = 40030;
constexpr int BuySellOrder = 40031;
constexpr int Placing = 40032;
constexpr int MassData = 40033;
constexpr int ChartValue = 40034;
constexpr int Last = 40035;
}  // namespace RightTab

// What the right-side view hands a panel window (RightTabQuery): for a data
// query the id is the tab id, `pointer` the request index and `length` the
// request's length to fill; for a move `pointer` is the target rectangle;
// otherwise the instrument to show.
using PanelQuery = RightTabQuery;

class CDefRightBase : public CWnd, public TableKeyHost, public StockListHolder {
  DECLARE_DYNAMIC(CDefRightBase)

 public:
  CDefRightBase() = default;
  // Releases the grid first.
  ~CDefRightBase() override;
  // Creates the window as the tab strip does: a visible child of `host`
  // with an empty rectangle and the tab id as its control id.
  BOOL CreatePanel(CWnd* host, UINT tabId);

  StockUserInfo* GetStock() const { return m_pStock; }
  CQVGridTable* GetGrid() const { return m_pGrid; }

  // ---- operations the panels override, in slot order
  // Destroys the grid's window and object; nothing without one.
  virtual void ReleaseGrid();
  // The pad's plus and minus go to the parent; Up and Down move the grid's
  // focus past its visible rows and scroll a line.
  virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
  // Hands the double click to the parent at the same screen position.
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  // Tab ids 40029 to 40035 with an instrument show it.
  virtual void OnTabSelected(int tabId, StockUserInfo* stock);
  // Remembers a different instrument and makes the grid when there is none.
  virtual void SetStock(StockUserInfo* stock);
  // The base makes no grid.
  virtual CQVGridTable* CreateGrid() { return nullptr; }
  // A key the grid reports: 0 for the arrows (the grid keeps them) and
  // without a page view; else the key goes to the active page view and the
  // answer is 1.
  virtual LRESULT OnParentMessage(WPARAM wParam, LPARAM lParam);
  virtual void LayoutGrid(const CRect& rect);
  virtual void DrawPanel(CDC*, const CRect&) {}
  // The page view that takes the keys: the active child frame's page view.
  virtual CWnd* GetKeyPageView();

  // StockListHolder: the instrument shown.
  void NoteListedStocks(const ListedStocks& listed) override;
  void RefindListedStocks() override;

 protected:
  // What the tab shows without an instrument (its code no longer listed):
  // the grid keeps its fixed rows only and is drawn again.
  virtual void ShowNoStock();

  afx_msg int OnCreate(LPCREATESTRUCT create);
  // The grid goes before the windows below this one, so that a panel
  // destroyed with its host never keeps a grid that deleted itself.
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg LRESULT OnParentMsg(WPARAM wParam, LPARAM lParam) { return OnParentMessage(wParam, lParam); }
  DECLARE_MESSAGE_MAP()

 protected:
  StockUserInfo* m_pStock = nullptr;
  CQVGridTable* m_pGrid = nullptr;

 private:
  // The instrument and its code as the rebuild under way noted them.
  StockUserInfo* m_pNotedStock = nullptr;
  CodeInfo m_notedCode{};
};

// The height of the band above the grid.
constexpr int kPanelGridTop = 2;
