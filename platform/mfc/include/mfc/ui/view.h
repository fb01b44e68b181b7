#pragma once
// Views: the window that shows a document inside a frame, the scrolling
// view with its mapping modes, and the view made from a dialog template.
#include "mfc/ui/frame.h"

// Built by the printing machinery; views only pass it on.
struct CPrintInfo;
class CSplitterWnd;

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
 public:
  CView();
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }

  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
  virtual void OnDraw(CDC* pDC) = 0;
  virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
  virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
  virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd) { (void)nState, (void)pFrameWnd; }
  virtual BOOL IsSelected(const CObject* pDocItem) const {
    (void)pDocItem;
    return FALSE;
  }
  virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) {
    (void)sizeScroll, (void)bDoScroll;
    return FALSE;
  }
  virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE) {
    (void)nScrollCode, (void)nPos, (void)bDoScroll;
    return FALSE;
  }

  // printing: the machinery that calls these lives with the print preview
  virtual BOOL OnPreparePrinting(CPrintInfo* pInfo) {
    (void)pInfo;
    return FALSE;
  }
  virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) { (void)pDC, (void)pInfo; }
  virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) { (void)pDC, (void)pInfo; }
  virtual void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CView* pView);
  BOOL DoPreparePrinting(CPrintInfo* pInfo);
  // The splitter pWnd is a pane of (bAnyState: also while it is not split).
  static CSplitterWnd* PASCAL GetParentSplitter(const CWnd* pWnd, BOOL bAnyState);
  // The print commands' handlers for a view's message map
  // (ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)); the print machinery
  // supplies them.
  afx_msg void OnFilePrint();
  afx_msg void OnFilePrintPreview();
  BOOL DoPrintPreview(UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass,
                      struct CPrintPreviewState* pState);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  void PostNcDestroy() override;

  CDocument* m_pDocument = nullptr;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg LRESULT OnInitialUpdateMsg(WPARAM, LPARAM);
  afx_msg BOOL OnSplitCmd(UINT nID);
  afx_msg void OnUpdateSplitCmd(CCmdUI* pCmdUI);
  afx_msg BOOL OnNextPaneCmd(UINT nID);
  afx_msg void OnUpdateNextPaneMenu(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
  friend class CDocument;
  friend class CFrameWnd;
};

// A view whose contents are larger than its window: the scroll bars move a
// logical page; OnPrepareDC sets the mapping mode and the viewport origin.
class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)
 public:
  static const SIZE sizeDefault;
  CScrollView();

  void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                      const SIZE& sizeLine = sizeDefault);
  void SetScaleToFitSize(SIZE sizeTotal);
  CPoint GetScrollPosition() const;        // logical units
  CPoint GetDeviceScrollPosition() const;  // device units
  void ScrollToPosition(POINT pt);         // logical units
  void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;
  CSize GetTotalSize() const { return m_totalLog; }
  void FillOutsideRect(CDC* pDC, CBrush* pBrush);
  void ResizeParentToFit(BOOL bShrinkOnly = TRUE);
  void CheckScrollBars(BOOL& bHasHorzBar, BOOL& bHasVertBar) const;

  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE) override;
  BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;

  int m_nMapMode = 0;
  CSize m_totalLog, m_totalDev, m_pageDev, m_lineDev;
  BOOL m_bCenter = FALSE;
  BOOL m_bInsideUpdate = FALSE;

 protected:
  void UpdateBars();
  void ScrollToDevicePosition(POINT ptDev);
  BOOL GetTrueClientSize(CSize& size, CSize& sizeSb);
  void GetScrollBarSizes(CSize& sizeSb);
  void GetScrollBarState(CSize sizeClient, CSize& needSb, CSize& sizeRange, CPoint& ptMove, BOOL bInsideClient);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()
};

// A view made of a child dialog template (WS_CHILD, no border) with data
// exchange; scrolls when the template is larger than the window.
class CFormView : public CScrollView {
  DECLARE_DYNAMIC(CFormView)
 public:
  explicit CFormView(UINT nIDTemplate);
  explicit CFormView(LPCSTR lpszTemplateName);

  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
              void* pContext = nullptr) override;
  void OnInitialUpdate() override;
  void OnDraw(CDC*) override {}
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE) { return CWnd::UpdateData(bSaveAndValidate); }

  LPCSTR m_lpszTemplateName;

 protected:
  HWND m_hWndFocus = nullptr;  // the control that had the focus last
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd) {
    (void)pNewWnd;
    Default();
  }
  DECLARE_MESSAGE_MAP()
};
