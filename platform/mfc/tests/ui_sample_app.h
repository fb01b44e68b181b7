#pragma once
// The sample quote program, written the way an application is written
// against the framework: an MDI frame with a menu, a rebar holding the
// toolbar and a find bar, and a status bar; quote sheets whose child frame
// splits into a tree of markets and a report list of 10,000 quotes; order
// forms with a tab control; an options sheet; printing of the sheet.
#include <afxwin.h>
#include <afxext.h>
#include <afxcmn.h>
#include <afxcview.h>
#include <afxole.h>
#include <afxdlgs.h>
#include "mfc/ui/print.h"

#include <string>
#include <vector>

#include "platform/mfc/tests/ui_sample_app_resource.h"

namespace sample_app {

// The markets of the tree, in order; each quote belongs to one.
const int kMarkets = 6;
const char* MarketName(int m);    // "A股", "基金", ... (the tree's leaves)
const char* ExchangeName(int m);  // "沪市" or "深市" (their parents)

struct Quote {
  CString code;  // 6 digits
  CString name;
  int market;
  int price;   // in cents
  int change;  // in hundredths of a percent
};

// The quotes of one sheet, and the codes its user watches.
class CQuoteDoc : public CDocument {
  DECLARE_DYNCREATE(CQuoteDoc)
 public:
  static constexpr int kCount = 10000;
  std::vector<Quote> m_quotes;
  CStringArray m_watch;
  int m_nRefreshes = 0;
  BOOL OnNewDocument() override;
  // Every price moves one step; the views repaint.
  void Refresh();
  afx_msg void OnRefresh() { Refresh(); }
  DECLARE_MESSAGE_MAP()
};

// Hints of UpdateAllViews.
enum { kHintPrices = 1, kHintWatch = 2, kHintMarket = 3 };

// The report list of the quotes: code and name kept by the control, price
// and change asked for when painted; a header click sorts by that column.
class CQuoteListView : public CListView {
  DECLARE_DYNCREATE(CQuoteListView)
 public:
  CQuoteDoc* GetDoc() const { return (CQuoteDoc*)m_pDocument; }
  int m_nSortColumn = -1;
  BOOL m_bSortAscending = TRUE;
  // The market the tree chose last (-1 none).
  int m_nMarket = -1;
  void SortBy(int column);
  static const int kRowsPerPage = 50;
  // The quotes a print covers: the selected ones when there are several,
  // otherwise all of them; list positions.
  std::vector<int> m_printRows;
  // The rows of the selected items, tab-separated, one per line.
  CString SelectedRows() const;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnEditCopy();
  afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
  afx_msg void OnGrid();
  afx_msg void OnUpdateGrid(CCmdUI* pCmdUI);
  afx_msg void OnUpdateSelIndicator(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};

// Takes quotes dropped on the tree into the watch list.
class CWatchDropTarget : public COleDropTarget {
 public:
  DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pData, DWORD dwKeyState, CPoint point) override;
  DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pData, DWORD dwKeyState, CPoint point) override;
  BOOL OnDrop(CWnd* pWnd, COleDataObject* pData, DROPEFFECT dropEffect, CPoint point) override;
};

// The clipboard format of a dragged quote: its code.
UINT QuoteFormat();

// The markets by exchange, and the watch list; choosing a market brings
// its first quote into the list's view.
class CMarketTreeView : public CTreeView {
  DECLARE_DYNCREATE(CMarketTreeView)
 public:
  CQuoteDoc* GetDoc() const { return (CQuoteDoc*)m_pDocument; }
  HTREEITEM m_hWatch = nullptr;
  HTREEITEM m_hMarket[kMarkets] = {};
  CWatchDropTarget m_dropTarget;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

// The quote sheet's frame: the tree at the left, the list at the right.
class CQuoteFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CQuoteFrame)
 public:
  CSplitterWnd m_wndSplitter;
  CQuoteListView* GetList() const { return (CQuoteListView*)m_wndSplitter.GetPane(0, 1); }
  CMarketTreeView* GetTree() const { return (CMarketTreeView*)m_wndSplitter.GetPane(0, 0); }

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  // The find bar's command: whichever pane is active, the list finds it.
  afx_msg void OnFind();
  DECLARE_MESSAGE_MAP()
};

// The order form: a tab control whose pages are groups of the form's
// controls, shown one group at a time.
class COrderDoc : public CDocument {
  DECLARE_DYNCREATE(COrderDoc)
};

class COrderForm : public CFormView {
  DECLARE_DYNCREATE(COrderForm)
 public:
  COrderForm();
  CTabCtrl m_tab;
  int m_nPage = 0;
  void ShowPage(int page);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnInitialUpdate() override;
  afx_msg void OnTabChange(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

class CMainFrame : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  CToolBar m_wndToolBar;
  CStatusBar m_wndStatusBar;
  CReBar m_wndReBar;
  CDialogBar m_wndFindBar;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  DECLARE_MESSAGE_MAP()
};

// The options the sheet edits; the list views follow them.
struct Options {
  BOOL grid = FALSE;
  BOOL fullRow = TRUE;
  int limit = 10;
  BOOL beep = FALSE;
};

// The options sheet: display and alert pages.
class CViewPage : public CPropertyPage {
 public:
  CViewPage() : CPropertyPage(IDD_SPAGE_VIEW) {}
  BOOL m_bGrid = FALSE, m_bFullRow = TRUE;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Check(pDX, IDC_SP_GRID, m_bGrid);
    DDX_Check(pDX, IDC_SP_FULLROW, m_bFullRow);
  }
};

class CAlertPage : public CPropertyPage {
 public:
  CAlertPage() : CPropertyPage(IDD_SPAGE_ALERT) {}
  int m_nLimit = 10;
  BOOL m_bBeep = FALSE;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_SP_LIMIT, m_nLimit);
    DDV_MinMaxInt(pDX, m_nLimit, 1, 20);
    DDX_Check(pDX, IDC_SP_BEEP, m_bBeep);
  }
};

class CSampleApp : public CWinApp {
 public:
  CSampleApp() : CWinApp("行情示例") {}
  CMultiDocTemplate* m_pQuoteTemplate = nullptr;
  CMultiDocTemplate* m_pFormTemplate = nullptr;
  Options m_options;
  int m_nAbout = 0;
  BOOL InitInstance() override;
  int ExitInstance() override;
  // Applies the options to every list view.
  void ApplyOptions();

  afx_msg void OnFileNew();
  afx_msg void OnNewForm();
  afx_msg void OnAppAbout();
  afx_msg void OnOptions();
  DECLARE_MESSAGE_MAP()
};

inline CSampleApp* App() { return (CSampleApp*)AfxGetApp(); }

}  // namespace sample_app
