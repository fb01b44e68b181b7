#pragma once
// The two-pane splitter of split pages, on the page splitter base: it hides
// and shows a pane, keeps the two panes' proportion in bar style 5, gives
// fixed sizes to the panes that ask for them and passes data notifications
// to its panes.
#include <afxext.h>
#include <afxwin.h>

#include "quotation/controls/dialogs/QVSplitterWnd.h"

// What a pane of a split page answers of its own size; page views that take
// part in the splitters' sizing derive from it.
class SplitPaneSizing {
 public:
  virtual ~SplitPaneSizing() = default;
  virtual BOOL IsFixedWidth() { return FALSE; }
  virtual BOOL IsFixedHeight() { return FALSE; }
  virtual void ResetSize() {}
  // A fixed-size change passed on from a splitter inside this pane.
  virtual BOOL SetPaneFixedSize(CWnd* pane, int& size, DWORD flags, BOOL width) { return FALSE; }
};

// What the splitters ask of the program's page frames; the program installs
// its own at start. The stand-in knows no split-manager records and no chart
// settings.
class SplitHost {
 public:
  virtual ~SplitHost() = default;
  // The first-pane mode of the active page frame's split-manager record of
  // this splitter (0 by ratio, 1 all but the bar, 2 empty); false for none.
  virtual bool FindSplitMode(CSplitterWnd* splitter, int& mode) { return false; }
  // The bar width the active page frame's last split-manager record reports.
  virtual int SplitBarWidth() { return 0; }
};
SplitHost& GetSplitHost();
void SetSplitHost(SplitHost* host);

class ST_SplitterWnd : public CQVSplitterWnd {
  DECLARE_DYNCREATE(ST_SplitterWnd)
 public:
  ST_SplitterWnd() : ST_SplitterWnd(0, FALSE) {}
  ST_SplitterWnd(int id, BOOL byColumns);
  ~ST_SplitterWnd() override;

  // The splitters nested in the first and second pane (set by the page
  // code); a nested splitter that goes clears its entry.
  ST_SplitterWnd* m_pChildSplitter[2] = {nullptr, nullptr};
  int m_hiddenCol = -1, m_hiddenRow = -1;
  CRect m_rcOverride;
  int m_savedCur[2] = {-1, -1};
  int m_savedMin[2] = {10, 10};
  BYTE m_byColumns;
  CString m_name = "SplitterWnd";
  int m_id;
  CArray<CWnd*, CWnd*> m_windows[2];
  // Set for the splitter of a page loaded from its file: while none of its
  // panes keeps a fixed size it lays its halves out as the page splitter
  // base does (the stored sizes, kept in proportion under automatic zoom),
  // so that a page saved and opened again comes back as it was; a locked
  // pane makes it take its own layout, and once no pane is locked any more
  // the base's layout goes on from the proportion the halves had before the
  // lock (as a page split by command goes back to its sizes of then).
  bool m_bBaseLayout = false;

  BOOL IsHiddenIndex(int index) const;
  CWnd* GetPaneSafe(int row, int col) const;
  void ResetPaneSizes();
  virtual BOOL IsPaneFixedWidth(int row, int col);
  virtual BOOL IsPaneFixedHeight(int row, int col);
  bool HasFixedPane() override;
  void HideColumn(int index);
  void HideRow(int index);
  void ShowColumn();
  void ShowRow();
  void TogglePane(int index);
  void ToggleMaximise(CWnd* keep);
  void RememberSizes();
  BOOL SetPaneFixedSize(CWnd* pane, int& size, DWORD flags, BOOL width);
  void SaveRatio(RECT rc);

  void RecalcLayout() override;
  // The proportional two-pane layout in bar style 5 (see the base's hook).
  BOOL RelayoutPanes(BOOL keepSizes = FALSE) override;
  void TrackRowSize(int y, int row) override;
  void TrackColumnSize(int x, int col) override;
  void StopTracking(BOOL accept) override;

  // The extent along the split the two panes share (the inside less the bar).
  int PaneRoom() const;
  // Whether the base's layout lays the panes out now (see m_bBaseLayout).
  bool UsesBaseLayout();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Track(int pos, int index, BOOL columns);
  // Before a layout of a splitter with the base's layout: a lock that
  // begins keeps the base's last layout (its rectangle and first sizes),
  // a lock that ends gives it back, so that the base's proportional layout
  // does not scale the locked layout's sizes by the rectangle of before.
  void FollowLock();
  bool m_baseSuspended = false;
  CRect m_baseLastLayout;
  int m_baseFirst[2] = {-1, -1};  // the first column's and row's size
  // The splitter nested in the pane at (row, col) when it divides the pane
  // across the given direction (rows for the width), else none.
  ST_SplitterWnd* NestedAcross(int row, int col, bool width) const;
};
