#pragma once
// The report window: the child window a report page places over its client
// to host one report grid. It owns the grid (made by table kind), the
// grid's two scroll bars and the splitter band between the tab strip's
// place and the horizontal bar, keeps one tab item record per tab, hands
// the page's table operations (answers, requests, printing, export,
// commands) to the grid and saves its tabs' table records with the page.
// This window shows no tab strip: the strip's place is empty. Main thread
// only.
#include <afxwin.h>

#include <memory>
#include <vector>

#include "quotation/chart/DisplayRequest.h"
#include "quotation/controls/dialogs/ScrollWrappers.h"
#include "quotation/grid/QVGridCtrl.h"
#include "quotation/grid/QuoteRequests.h"
#include "quotation/reports/CoolTab.h"
#include "quotation/views/PageTable.h"

class CQVGridTable;
class ReportQuoteFeed;

// What a report window keeps per tab: the tab's table record, the grid that
// shows it (the window's own), the tab title, the header set the grid chose
// and the child records (owned).
struct TabItemData {
  TabItemData() = default;
  TabItemData(const TabItemData&) = delete;
  TabItemData& operator=(const TabItemData&) = delete;
  ~TabItemData() { DeleteChildren(); }
  // Depth first, last first.
  void DeleteChildren();
  // A pop-up of the children's titles at a screen point; the chosen one's
  // record opens in the owner (a report window). Its answer, else 0.
  int ShowChildMenu(CPoint point);

  DisplayRequest record;
  CQVGridTable* grid = nullptr;
  char title[32] = {};
  CString styleName;
  CWnd* owner = nullptr;
  std::vector<TabItemData*> children;
};

// What a report window asks of the page it sits on: the page's state word
// (bit 0x1000000: the page hides the scroll bars). A parent that does not
// implement it hides nothing.
class ReportPageHost {
 public:
  virtual ~ReportPageHost() = default;
  virtual DWORD GetReportPageState() = 0;
};
constexpr DWORD kPageHidesScrollBars = 0x1000000;

class CTableBaseWnd : public CWnd, public GridScrollBarHost, public PageTableWindow {
  DECLARE_DYNCREATE(CTableBaseWnd)

 public:
  CTableBaseWnd();
  ~CTableBaseWnd() override;

  // ---- the table window of a page view (TableBaseWndPage.cpp)
  CWnd* TableWindow() override { return this; }
  BOOL CreateTable(CWnd* parent, const DisplayRequest& request, const RECT& rect, UINT id) override;
  void SetHostPage(CViewCutPage* page) override { m_pHostPage = page; }
  CViewCutPage* GetHostPage() const { return m_pHostPage; }
  void SetTableRequest(const DisplayRequest& request, int flag) override;
  const DisplayRequest& GetTableRequest() const { return m_pageRequest; }
  // Opens the request's table; with `refresh` its rows' data are asked
  // again. A request of no table kind leaves the window without a grid.
  int LoadRequest(const DisplayRequest& request, bool refresh) override;
  void RelayoutTable() override;
  // The table kinds the window loads from its page: the quote tables 130,
  // 132, 133 and 272 here.
  virtual bool LoadsKind(int32_t kind) { return kind == 130 || kind == 132 || kind == 133 || kind == 272; }
  CWnd* GetTableGrid() override;
  CString GetTableTitle() override { return GetTitle(); }
  // A session notification of the page: the table's requests leave on the
  // session that answered; a page that names no table shows the market
  // quote table of the first market listed (the gold spot market when the
  // program lists it) as soon as the markets are there, and a table asked
  // for before its market was listed shows then too; after the table's
  // own first real-time answer the pushes of its rows are subscribed.
  int TakeNotification(const void* notification) override;
  // Shows the page's table when the window has none: the page's request
  // when it names a table kind this window loads, else (a page that names
  // no table) the first listed market's quote table, whose rows then ask
  // for their data. Whether a grid is shown afterwards.
  bool LoadPageTable();

  // Remembers the parent and creates the window (WS_CHILD | WS_VISIBLE, the
  // page views pass id 101).
  virtual BOOL Create(CWnd* parent, const RECT& rect, UINT id);

  CQVGridTable* GetGridTable() const { return m_pGrid; }
  // The table record the grid keeps; null without a grid.
  const DisplayRequest* GetCurStock() const;
  const DisplayRequest* GetCurrentRequest() override { return GetCurStock(); }
  // With a window: whether it is a live window; else whether the grid is.
  virtual int IsTableValid(CWnd* window = nullptr);

  // ---- what the page hands to the grid (0 and nothing done without a
  // valid grid)
  virtual int ResetTable(int a, int b);
  // A "QEL Comm Data" notification of the page: a complete answer goes to
  // the grid's answer handler. 1 when the grid took it.
  virtual int OnAnswerData(const void* notification);
  // The grid's request, then the page frame's caption is updated (grid or
  // not).
  virtual int RequestRealTimeData(int a, int b, const void* data);
  virtual int ExportText();
  // The grid writes its rows to the file: kind 2 a picture of the grid,
  // any other kind the tab-separated text of its rows (headings first).
  // The grid's answer (text: 1 written; picture: 0 written, -1 not), 0
  // without a grid.
  virtual int SaveList(const CString& path, int kind, int option);
  // The page's export: SaveList; 1 when the file was written.
  int ExportTable(const CString& file, int kind, CWnd* owner) override;
  // The page's refresh: the grid asks the data of all its rows again
  // (RequestRealTimeData) and is redrawn whole; nothing without a grid.
  void RefreshRows() override;
  virtual int OnGridCommand(UINT id);
  int PassTableCommand(UINT id) override { return OnGridCommand(id); }
  virtual int PreparePrint(CDC* dc, CPrintInfo* info);
  virtual int PrintPage(CDC* dc, CPrintInfo* info);
  virtual int EndPrint(CDC* dc, CPrintInfo* info);
  // The grid's instruments (scope 1 all rows, 2 the rows on screen).
  int GetStockList(CArray<StockUserInfo*, StockUserInfo*>* out, int scope);

  // The request of the grid's rows (the grid's own request); empty, and
  // `length` 0, without a valid grid.
  virtual RequestPacket MakeRequest(BYTE serial, int* length);
  // The parent when it is a page view (CViewCutPage), else null.
  CWnd* GetParentPage();
  // The current tab's text names a block whose selected rows the grid
  // removes; nothing without a current tab (this window has none). 0.
  virtual int DeleteSelectedFromBlock();
  // Tab changes, tab descriptions and detail opening belong to the windows
  // with tabs and detail tables: 0 here.
  virtual LRESULT OnTabChange(WPARAM, LPARAM) { return 0; }
  virtual int GetTabItem(void*, int) { return 0; }
  virtual int ShowDetail(const DisplayRequest*, int, int, int, int) { return 0; }

  // The child frame above the window makes the page (the parent page
  // without one) its active pane; 0 without page or frame.
  int ActivatePage(CWnd* page, int flag);
  // Whether the window is the list window (the strip's settings button
  // reopens its table).
  virtual bool IsListWindow() { return false; }
  // The market text of a record: the record's market in hexadecimal
  // ("%hx", the page frames keep no market text of their own), else
  // "6000"; empty without a record.
  static CString MarketTextOf(const DisplayRequest* record, CWnd* childFrame);
  CQelCoolTab& TabStrip() { return m_tab; }

  // Tells the grid its page and re-parents this window to `window`; the
  // previous parent, or null when `window` already is the parent.
  virtual CWnd* SetParentView(CWnd* window);

  // ---- opening a table
  // 1 when a grid shows the record (its name becomes the table's title), 0
  // without record or grid.
  virtual int OpenTable(DisplayRequest* record, int mode, int rebuild);
  // The title of a record by its list kind; the category name out.
  virtual CString MakeTableTitle(const DisplayRequest& record, CString* categoryName);
  // The tab item record to use; null for an empty title.
  virtual TabItemData* GetTabItemData(const CString& title, const DisplayRequest& record, int* index);
  // The grid for the record: the existing one for the same kind, else a new
  // quote table for the kinds 130, 132, 133 and 272 (which takes the focus
  // when GridTakesFocus); null for other kinds.
  virtual CQVGridTable* CreateGridTable(const CString& title, const DisplayRequest& record, TabItemData* item, int id,
                                        const CString& categoryName);
  virtual void OnTableOpened(const DisplayRequest&, int) {}

  // Whether a grid made now takes the focus: the focus is on this window or
  // on the market quote page the window lies in (that page gives its focus
  // to its table, also to a table made after it took the focus).
  bool GridTakesFocus();
  // Whether the page hides both scroll bars.
  virtual bool HidesScrollBars();
  // The grid's title, else the window text, else " ".
  virtual CString GetTitle();

  // The bar the grid scrolls on: 0 horizontal, 1 vertical, else null. Both
  // bars hand their scroll notifications to the grid.
  CScrollBar* GetGridScrollBar(int kind) override;
  // A paged grid showed or hid the vertical bar: the layout follows (once
  // more at its end when the grid did it during a layout).
  void OnGridBarShown() override;
  // Lays the grid, the bars and the splitter out again.
  void Relayout();

  // The twelve market types of a composite record (0x5009 and 0x5210
  // steps of 0x10; others cleared); the reset keeps those two.
  static void FillMarketTypes(DisplayRequest* record);
  static void ResetMarketTypes(DisplayRequest* record);

  // Deletes the tab records and, with `destroyGrid`, the grid.
  void DeleteAll(bool destroyGrid);
  // The tab count and, per tab, its text and table record (a window
  // without tabs stores 0); records of tabs the window lacks are read and
  // dropped.
  void Serialize(CArchive& archive) override;

  const CRect& GetSplitRect() const { return m_splitRect; }
  int GetHScrollWidth() const { return m_nHScrollWidth; }
  CQelScrollBar& HorzBar() { return m_hScroll; }
  CQelScrollBar& VertBar() { return m_vScroll; }
  const std::vector<TabItemData*>& TabItems() const { return m_tabItems; }

  // The prompt a window without a grid paints.
  static const char* const EmptyPrompt;

 protected:
  // The height the tab strip takes at the bottom: its wanted height and a
  // fifth when it is shown, else 0.
  virtual int GetTabHeight();
  void LayoutAt(int width, int height);
  void PlaceChildren(int width, int height);
  void UpdateCaption();

  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  DECLARE_MESSAGE_MAP()

 protected:
  CQVGridTable* m_pGrid = nullptr;
  CWnd* m_pParentView = nullptr;
  CStringArray m_tabLines;
  CQelCoolTab m_tab;
  BYTE m_bShowTab = 0;
  std::vector<TabItemData*> m_tabItems;
  CQelScrollBar m_hScroll;  // id 257
  CQelScrollBar m_vScroll;  // id 258
  DWORD m_nCategoryButtons = 0;
  TabItemData m_defaultItem;
  CRect m_splitRect;
  CPoint m_dragPoint;
  BOOL m_bDragging = FALSE;
  int m_nHScrollWidth = 120;
  int m_nCurrentTab = -1;  // no tab is current in a window without tabs
  CViewCutPage* m_pHostPage = nullptr;
  // A packed record kept on its natural boundary, wherever a base's tail ends.
  alignas(8) DisplayRequest m_pageRequest;
  std::unique_ptr<ReportQuoteFeed> m_pFeed;
  bool m_bTraced = false;
  bool m_bLayingOut = false;
  bool m_bLayoutAgain = false;
  CString m_shownPrice;  // the first row's price the last change trace wrote
};
