#pragma once
// CSplitterWnd: a window that divides its client area into rows and columns
// of panes separated by bars the user drags. A static splitter has a fixed
// grid of panes made by the caller; a dynamic one starts with one pane and
// grows (up to 2 x 2) when the user drags a split box or a bar, creating
// views of one run-time class, and shrinks when a bar is dragged past a
// pane's minimum. Panes carry the ids AFX_IDW_PANE_FIRST + row * 16 + col.
#include "mfc/ui/barids.h"
#include "mfc/ui/wnd.h"
#include "mfc/ui/frame.h"  // CCreateContext

class CSplitterWnd : public CWnd {
  DECLARE_DYNAMIC(CSplitterWnd)
 public:
  CSplitterWnd();
  ~CSplitterWnd() override;

  // A dynamic splitter of at most nMaxRows x nMaxCols (each 1 or 2) panes of
  // pContext->m_pNewViewClass; panes never get smaller than sizeMin.
  BOOL Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
              DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT,
              UINT nID = AFX_IDW_PANE_FIRST);
  // A static splitter of nRows x nCols panes (at most 16 each); the caller
  // makes every pane with CreateView.
  BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                    UINT nID = AFX_IDW_PANE_FIRST);
  // Makes the pane (row, col) of run-time class pViewClass; sizeInit gives
  // the ideal width of the column and height of the row.
  virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);

  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  void GetRowInfo(int row, int& cyCur, int& cyMin) const;
  void SetRowInfo(int row, int cyIdeal, int cyMin);
  void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
  void SetColumnInfo(int col, int cxIdeal, int cxMin);
  DWORD GetScrollStyle() const;
  void SetScrollStyle(DWORD dwStyle);
  CWnd* GetPane(int row, int col) const;
  BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol);
  BOOL IsChildPane(CWnd* pWnd, int& row, int& col) { return IsChildPane(pWnd, &row, &col); }
  int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
  BOOL IsTracking() const { return m_bTracking; }

  // Places the panes, bars and scroll bars for the current sizes.
  virtual void RecalcLayout();
  virtual CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);
  virtual void SetActivePane(int row, int col, CWnd* pWnd = nullptr);
  virtual BOOL CanActivateNext(BOOL bPrev = FALSE);
  virtual void ActivateNext(BOOL bPrev = FALSE);
  // Starts a split with the keyboard: the tracker follows the arrow keys,
  // Enter accepts and Esc cancels. FALSE when the window cannot split.
  virtual BOOL DoKeyboardSplit();
  virtual BOOL CreateScrollBarCtrl(DWORD dwStyle, UINT nID);
  virtual void DeleteView(int row, int col);
  virtual BOOL SplitRow(int cyBefore);
  virtual BOOL SplitColumn(int cxBefore);
  virtual void DeleteRow(int rowDelete);
  virtual void DeleteColumn(int colDelete);

  enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };
  // Draws one part; with pDC NULL it only invalidates the part.
  virtual void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect);
  virtual void OnInvertTracker(const CRect& rect);

  // Hit codes of HitTest.
  enum HitTestValue {
    noHit = 0,
    vSplitterBox = 1,
    hSplitterBox = 2,
    bothSplitterBox = 3,
    vSplitterBar1 = 101,
    vSplitterBar15 = 115,
    hSplitterBar1 = 201,
    hSplitterBar15 = 215,
    splitterIntersection1 = 301,
    splitterIntersection225 = 525
  };
  virtual int HitTest(CPoint pt) const;

 protected:
  struct CRowColInfo {
    int nMinSize;
    int nIdealSize;
    int nCurSize;
  };

  CRuntimeClass* m_pDynamicViewClass = nullptr;
  int m_nMaxRows = 0, m_nMaxCols = 0;
  // bar width, what of it the pane borders share, the gap between panes,
  // the border around the panes
  int m_cxSplitter, m_cySplitter;
  int m_cxBorderShare, m_cyBorderShare;
  int m_cxSplitterGap, m_cySplitterGap;
  int m_cxBorder, m_cyBorder;
  int m_nRows = 0, m_nCols = 0;
  BOOL m_bHasHScroll = FALSE, m_bHasVScroll = FALSE;
  CRowColInfo* m_pColInfo = nullptr;
  CRowColInfo* m_pRowInfo = nullptr;
  // tracking
  BOOL m_bTracking = FALSE, m_bTracking2 = FALSE;
  CPoint m_ptTrackOffset;
  CRect m_rectLimit;
  CRect m_rectTracker, m_rectTracker2;
  int m_htTrack = noHit;
  HWND m_hWndFocusBefore = nullptr;

  BOOL CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID);
  virtual void StartTracking(int ht);
  virtual void StopTracking(BOOL bAccept);
  virtual void GetInsideRect(CRect& rect) const;
  virtual void GetHitRect(int ht, CRect& rect);
  virtual void TrackRowSize(int y, int row);
  virtual void TrackColumnSize(int x, int col);
  virtual void DrawAllSplitBars(CDC* pDC, int cxInside, int cyInside);
  // Moves the scroll bars and panes to the rows' and columns' current sizes
  // as they stand and redraws the bars (RecalcLayout's second half, for a
  // splitter that computes the sizes itself).
  void PlacePanes();
  virtual void SetSplitCursor(int ht);
  // Position of the first pixel of row/col in client coordinates.
  int RowTop(int row) const;
  int ColLeft(int col) const;
  void MoveTracker(CPoint pt);

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnMouseMove(UINT nFlags, CPoint pt);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint pt);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint pt);
  afx_msg void OnCancelMode();
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg void OnSplitCmd() { DoKeyboardSplit(); }
  DECLARE_MESSAGE_MAP()
};
