#pragma once
// Printing and print preview of views. CView::OnFilePrint runs
// OnPreparePrinting (the print dialog through DoPreparePrinting), then
// OnBeginPrinting, OnPrepareDC and OnPrint for each page, and
// OnEndPrinting, on a DC of the layer's printer (a PDF file, handed to a
// CUPS printer when one is chosen). OnFilePrintPreview shows the pages in
// a preview window: a bar with Print, Next Page, Prev Page, Two Page, Zoom
// In, Zoom Out and Close above a CPreviewView that draws the pages scaled.
#include "afxres.h"
#include "mfc/ui/commdlg.h"
#include "mfc/ui/view.h"

#define AFX_IDD_PREVIEW_TOOLBAR 30723
#define AFX_ID_PREVIEW_CLOSE 0xE300
#define AFX_ID_PREVIEW_NUMPAGE 0xE301
#define AFX_ID_PREVIEW_NEXT 0xE302
#define AFX_ID_PREVIEW_PREV 0xE303
#define AFX_ID_PREVIEW_PRINT 0xE304
#define AFX_ID_PREVIEW_ZOOMIN 0xE305
#define AFX_ID_PREVIEW_ZOOMOUT 0xE306
// the text of the preview bar that tells the pages shown
#define AFX_ID_PREVIEW_PAGEDESC 0xE307
// the page description of the preview: "one page\ntwo pages\n", %u each
#define AFX_IDS_PREVIEWPAGEDESC 61508

struct CPrintInfo {
  CPrintInfo();
  ~CPrintInfo();
  CPrintDialog* m_pPD;
  BOOL m_bDocObject = FALSE;
  BOOL m_bPreview = FALSE;
  BOOL m_bDirect = FALSE;  // no dialog (ID_FILE_PRINT_DIRECT)
  BOOL m_bContinuePrinting = TRUE;
  UINT m_nCurPage = 1;
  UINT m_nNumPreviewPages = 1;  // 1 or 2 pages side by side in the preview
  // The preview's page description: its first line for one page shown
  // (the page number), its second for two (the first and the last);
  // string AFX_IDS_PREVIEWPAGEDESC of the program when it has one.
  CString m_strPageDesc;
  LPVOID m_lpUserData = nullptr;
  CRect m_rectDraw;  // the printable page in logical units
  int m_nJobNumber = 0;

  void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = (WORD)nMinPage; }
  void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = (WORD)nMaxPage; }
  UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
  UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
  UINT GetFromPage() const { return m_pPD->m_pd.nFromPage; }
  UINT GetToPage() const { return m_pPD->m_pd.nToPage; }
  UINT GetOffsetPage() const { return 0; }
};

// What a preview keeps: the function the frame calls when it is closed while
// the preview runs (the default closes the preview and keeps the frame).
struct CPrintPreviewState {
  CPrintPreviewState();
  virtual ~CPrintPreviewState() = default;
  void(CALLBACK* lpfnCloseProc)(CFrameWnd* pFrameWnd);
  UINT nIDMainPane = AFX_IDW_PANE_FIRST;
  HWND hWndFocus = nullptr;
};

class CPreviewView : public CScrollView {
  DECLARE_DYNCREATE(CPreviewView)
 public:
  CPreviewView();
  ~CPreviewView() override;

  // Prepares the preview of pPrintView's pages; FALSE when it cannot print.
  virtual BOOL SetPrintView(CView* pPrintView);
  void SetCurrentPage(UINT nPage, BOOL bClearRatios);
  UINT GetCurrentPage() const { return m_nCurrentPage; }
  int GetZoomState() const { return m_nZoomState; }
  void SetZoomState(UINT nNewState, UINT nPage, CPoint point);
  // Closes the preview: the print view's OnEndPrintPreview ends the
  // printing and the preview window goes.
  virtual void OnPreviewClose();
  void OnNextPage();
  void OnPrevPage();
  void OnNumPageChange();
  void OnZoomIn();
  void OnZoomOut();
  void OnPreviewPrint();
  // The screen rectangle of page slot i (0 or 1) in client coordinates.
  CRect GetPageRect(int i) const;
  // Tells which pages show: the page description's line for the number of
  // pages shown, filled with the first page (and the last), goes into the
  // preview bar's AFX_ID_PREVIEW_PAGEDESC and the frame's message bar.
  virtual void OnDisplayPageNumber(UINT nPage, UINT nPagesDisplayed);
  // What OnDisplayPageNumber told last (empty before).
  const CString& GetPageDescription() const { return m_strPageText; }

  void OnDraw(CDC* pDC) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

  enum { ZOOM_OUT = 0, ZOOM_MIDDLE = 1, ZOOM_IN = 2 };
  CView* m_pPrintView = nullptr;
  CView* m_pOrigView = nullptr;
  CDC* m_pPreviewDC = nullptr;  // the printer DC the pages are drawn on
  CPrintInfo* m_pPreviewInfo = nullptr;
  CWnd* m_pToolBar = nullptr;  // the preview bar
  CPrintPreviewState* m_pPreviewState = nullptr;
  UINT m_nCurrentPage = 1;
  UINT m_nPages = 1;  // 1 or 2 shown
  int m_nZoomState = ZOOM_OUT;
  CSize m_sizePrinterPPI;

 protected:
  CString m_strPageText;
  void LayoutPages();
  void UpdateBar();
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  friend class CView;

 private:
  double scale() const;
};
