#pragma once
// The owner-drawn table window of the market program: a store of rows and
// cells, fixed header rows and fixed left columns, column sections that show
// consecutive blocks of rows side by side, a paging mode, double-buffered
// painting with grid lines and sign colours, and the virtual operations
// through which derived tables supply columns, texts and fonts.
//
// Counts and indexes outside the grid are refused (0, -1 or -2) and change
// nothing; column insertion and deletion check every row before changing
// any. Rows cut off by a shrinking row count are deleted about 2 seconds
// later from a timer (at once when the grid has no window). Cells are
// edited in a CInPlaceEdit (InPlaceEdit.h) that derived tables open; a grid
// prints what it shows, a page of rows at a time. An embedded grid paints
// into the page view around it; a grid inside a table window uses that
// window's scroll bars. Headings and rows are dragged in a loop of their
// own with a drag window (DragWnd.h).
#include <afxwin.h>
#include <afxtempl.h>

#include "quotation/chart/ChartBase.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/grid/ColProperty.h"
#include "quotation/grid/GridCell.h"
#include "quotation/grid/SortKeyCache.h"

// Grid style bits.
namespace GridStyle {
constexpr DWORD LinesNone = 0x00001;
constexpr DWORD LinesHorz = 0x00002;
constexpr DWORD LinesVert = 0x00004;
constexpr DWORD LinesBoth = 0x00008;
constexpr DWORD Editable = 0x00010;
constexpr DWORD Modified = 0x00020;
constexpr DWORD ListMode = 0x00080;
constexpr DWORD DrawingOn = 0x00100;
constexpr DWORD Selection = 0x00200;
constexpr DWORD SortOnClick = 0x00400;
constexpr DWORD Heading3D = 0x04000;
constexpr DWORD RaisedEdges = 0x08000;
constexpr DWORD Notify = 0x40000;
constexpr DWORD ExpandToFit = 0x80000;
constexpr DWORD LargeText = 0x100000;
constexpr DWORD LineGroup = 0x400F;
constexpr DWORD Initial = 0x27FC1;
}  // namespace GridStyle

constexpr UINT kRowDeleteTimer = 4112;
constexpr UINT kRowDeleteDelay = 2000;
constexpr UINT kPageKeyTimer = 4113;
constexpr char kCodeInfoClipboardFormat[] = "QEL CodeInfo";
constexpr UINT kBackCommand = 30020;  // 返回

// The page metrics of the running print job, one set for the process.
struct GridPrintMetrics {
  int charWidth = 0;   // average width of the print font's letters
  int lineHeight = 0;  // their height
  int pageWidth = 0;   // logical page: the visible width and 8 characters
  int pageHeight = 0;  // the page width scaled by the printable area
  int deviceWidth = 0;
  int deviceHeight = 0;
  int bodyHeight = 0;  // room for data rows on a page
};
GridPrintMetrics& GetGridPrintMetrics();

// The text of a printed page's footer in rect, half a line below its top:
// the page number and page count at the left, the time of printing at the right.
void DrawPageFooterText(CDC* dc, CRect rect, int lineHeight, UINT page, UINT pages);

struct CPrintInfo;
class CImageList;

// A cell text as a field of the comma-separated export.
CString CsvField(const CString& text);

// A window that keeps scroll bars for the grid it hosts (a table window);
// kind 1 is the vertical bar, 0 the horizontal one, null when it has none.
// A paged grid shows the vertical bar only with two pages or more and then
// has the window lay itself out again (OnGridBarShown).
class GridScrollBarHost {
 public:
  virtual ~GridScrollBarHost() = default;
  virtual CScrollBar* GetGridScrollBar(int kind) = 0;
  virtual void OnGridBarShown() {}
};

// A page view an embedded grid paints into: one of the grid's ancestors,
// whose drawing rectangle the grid takes for its own.
class GridPageView {
 public:
  virtual ~GridPageView() = default;
  virtual CRect GetDrawRect() = 0;
};

// The shared cell icon image (32 x 16) and the marker drawn in the 10076
// column; loaded by the first grid of the process.
constexpr UINT kCellIconBitmap = 28597;
CBitmap* GetCellIconImage();

// The record of the grid's WM_NOTIFY.
struct GridNotify {
  NMHDR header;
  int row;
  int column;
};

class CQVGridCtrl : public CWnd, public CQVHelpID {
  DECLARE_DYNCREATE(CQVGridCtrl)

 public:
  CQVGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
  ~CQVGridCtrl() override;

  static BOOL RegisterWindowClass();
  UINT Create(const RECT& rect, CWnd* parent, UINT id = 0, DWORD style = WS_CHILD | WS_VISIBLE);

  // ---- cell store ----
  int GetRowCount() const { return m_nRowCount; }
  int GetColumnCount() const { return m_nColCount; }
  int GetFixedRowCount() const { return m_nFixedRowCount; }
  int GetFixedColumnCount() const { return m_nFixedColCount; }
  BOOL SetRowCount(int rows);
  BOOL SetColumnCount(int cols);
  int SetFixedRowCount(int count);
  int SetFixedColumnCount(int count);
  int InsertRow(const char* heading, int row = -1);
  int InsertColumn(int columnId, int col = -1, int redraw = 1);
  int DuplicateColumn(int srcCol, int col = -1, int redraw = 1);
  int DeleteColumn(int col, int redraw = 1);
  int DeleteRow(int row);
  int DeleteNonFixedRows();
  int DeleteAllItems(int reset);
  // Rows waiting for the deferred deletion.
  int GetPendingDeleteCount() const { return m_PendingRowDelete.last - m_PendingRowDelete.first; }

  CGridCell* GetCell(int row, int col) const;
  GRID_ROW* GetRow(int row) const;
  int SetCellObject(int row, int col, CGridCell* cell);
  int SetItem(const GridCellItem* item);
  int GetItem(GridCellItem* item);
  int GetItemForDrawing(GridCellItem* item, ColumnItem* column, DWORD* formatRef);
  int SetItemText(int row, int col, const char* text, UINT flags = 0, int redrawArg = 0);
  int SetItemState(int row, int col, DWORD state);
  DWORD GetItemState(int row, int col) const;
  int IsCellEditable(int row, int col) const;
  DWORD* GetFormatRef(int row, int col);
  int SetColumnFormat(int row, int col, int value);
  COLORREF* GetTextColorRef(int row, int col);
  COLORREF* GetBackColorRef(int row, int col);
  int IsCellNotEmptyValue(int row, int col) const;
  // The first non-fixed row of the column showing the empty value; the row
  // count in the cell id's row when there is none.
  virtual CCellID FindEmptyValueRow(int col);
  // 1 when the point lies on the text of a price cell (现价, 开盘, 最高,
  // 最低, 委买价, 委卖价, 买入, 卖出); the cell under the point goes to `cell`.
  virtual int HitTestPriceText(int x, int y, CCellID* cell);
  // Editing hooks: the grid starts no editor; the end stores the text.
  virtual void OnEditCell(int, int, UINT) {}
  virtual void OnEndEditCell(int row, int col, const CString& text);
  // An editor over the cell (derived tables create it with id 8, the id
  // whose end the grid listens to); it deletes itself when closed.
  virtual CWnd* CreateInPlaceEditor(const RECT& rect, DWORD style, UINT id, int row, int col, const CString& text,
                                    UINT firstKey);
  // 1: the grid handles the key itself; derived tables answer 0 to let
  // their host handle it.
  virtual int HandlesKey(UINT, UINT, UINT) { return 1; }
  // 1 when the window receiving dropped rows is set and exists.
  int HasDropTarget() const { return m_pDropTargetWnd && ::IsWindow(m_pDropTargetWnd->GetSafeHwnd()); }
  void SetDropTarget(CWnd* window) { m_pDropTargetWnd = window; }
  CWnd* m_pDropTargetWnd = nullptr;
  ColumnItem* GetColumnItem(int col);
  CMap<long, long, CString, const CString&>& ColumnTitles() { return m_ColumnTitles; }

  // ---- sizes ----
  int GetRowHeight(int row) const;
  int GetColumnWidth(int col) const;
  int SetRowHeight(int row, int height);
  int SetRowHeights(int height, int first = -1, int last = -1);
  int SetColumnWidth(int col, int width);
  int GetFixedRowHeight() const;
  int GetFixedColumnWidth() const;
  int GetTotalHeight() const;
  int GetTotalWidth() const;
  int AutoSizeColumn(int col, int resetScroll);
  int AutoSizeRow(int row, int resetScroll);
  // The widest text of rows [first, last) of a column on the DC plus 4;
  // first below 0 means 0, last -1 the row count; 0 when refused.
  int GetColumnTextWidth(int col, int first, int last, CDC* dc, int resetScroll);
  // Every column as wide as its heading and its visible texts need, at
  // least the default width.
  void AutoSizeColumns(int resetScroll);
  void ExpandColumnsToFit();
  int GetDefaultRowHeightValue() const { return m_nDefaultRowHeight; }

  // ---- sorting (by text) ----
  int SortItems(int col, int ascending, int redraw);
  int GetSortColumn() const { return m_nSortColumn; }
  BOOL IsSortAscending() const { return m_bSortAscending; }
  void SetSortColumn(int col, BOOL ascending) {
    m_nSortColumn = (short)col;
    m_bSortAscending = (BYTE)ascending;
  }

  // A click on a heading: direction -1 toggles, 0 or 1 sets it.
  virtual void OnFixedRowClick(const CCellID& cell, int direction = -1);
  virtual int CanSortColumn(int col);
  // The first non-fixed row whose cell in the column (column 0 outside the
  // grid) is that very object; -1 when none.
  int FindRowByCell(const CGridCell* cell, int col) const;
  // Scrolls so that the row shows `offset` rows below the top.
  void ScrollRowToOffset(int row, int offset);
  virtual int ClearSort();
  virtual void OnAfterSort() {}
  // 1 when the grid is sorted by a column with a definition other than the
  // one the sort-key cache last sorted by.
  virtual int IsSortKeyStale();
  SortKeyCache& GetSortKeyCache() { return m_SortKeyCache; }
  DWORD GetSortCompareFlags() const { return m_dwSortCompareFlags; }
  void SetSortCompareFlags(DWORD flags) { m_dwSortCompareFlags = flags; }

  // ---- export files ----
  // Kind 2: a bitmap (0 written, -1 failed, "保存失败" shown); any other
  // kind: the tab-separated text of rows 0.. and columns 1.. (1 written,
  // 0 failed).
  virtual int Save(const char* path, int kind);
  // Comma-separated text of every cell (RFC 4180: a text with a comma,
  // quote or line break is quoted; a text that could start a formula is
  // neutralised); asks before overwriting. 1 written, 0 otherwise.
  int SaveCsv(const char* path);
  virtual int SaveAsBitmap(const char* path, CWnd* window);
  // The text the files hold of a cell: what the painting shows of it (empty
  // where it leaves the text out, as in the heading of the marker column).
  CString ShownText(int row, int col);

  // ---- printing ----
  // The metrics of a job and its page count: rows fill a page's body height
  // and a row that does not fit starts the next page.
  virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
  // The print dialog, then every page on its printer ("装入打印机失败！"
  // without one).
  void Print();
  // The job on a printer DC: every page from the first to the count that
  // OnBeginPrinting sets. The pages printed, 0 when the job failed.
  int PrintPages(CDC* dc);
  // One page: header, headings, the page's rows scaled onto the paper, footer.
  virtual void OnPrint(CDC* dc, CPrintInfo* info);
  virtual void OnEndPrinting(CDC*, CPrintInfo*) {}
  virtual void PrintColumnHeadings(CDC* dc, CPrintInfo* info);
  virtual void PrintHeader(CDC* dc, CPrintInfo* info);
  // "第 n 页,共 m 页" and the time of printing.
  virtual void PrintFooter(CDC* dc, CPrintInfo* info);
  virtual CString GetTitle();
  virtual CString GetSubTitle();
  int CountPrintPages(int bodyHeight);

  // ---- column and row drags (GridDrag.cpp) ----
  // The loop of a heading drag (mouse state 14) or a row drag by its name
  // cell (13) from the press at (x, y), while the button is held: 1 when a
  // column or row moved or a row was dropped, 0 otherwise (Escape, no
  // move, a drop on the dragged column). The mouse state returns to 0.
  virtual int DragColumnOrRow(UINT flags, int x, int y);
  // The drop marker for the drag window's rectangle (screen coordinates):
  // the target column in column mode, -1 otherwise or without a target.
  // `marker` holds the marker drawn last (client coordinates).
  int DrawDropMarker(CRect* marker, const CRect& dragWindow, const MSG* message);
  // Moves column `from` so that it stands before column `to`; the sort
  // mark stays on its heading. 0 when refused.
  virtual int MoveColumn(int from, int to);
  // Moves a row before another; the grid moves nothing (0).
  virtual int MoveRow(int, int, int) { return 0; }
  virtual void OnColumnsMoved() {}
  // What a dragged row carries to the drop target; none in the grid, and
  // a row without one cannot be dragged.
  virtual void* GetRowDragPayload(int) { return nullptr; }
  // Whether a row may be dropped outside the grid onto the drop target.
  virtual int AllowsDropOutside() { return 0; }
  // An image of the focus cell (the hot spot at its bottom right); null
  // without window or cell. The caller deletes it.
  virtual CImageList* CreateDragImage(CPoint* hotSpot);

  // ---- clipboard ----
  // The current row's instrument, null in the plain grid.
  virtual StockUserInfo* GetCurrentStock() { return nullptr; }
  // Puts the current instrument on the clipboard: its 8-byte code key in
  // the private format "QEL CodeInfo" and its code as text. 0 when there
  // is no instrument (the clipboard is left as it was).
  virtual int CopyTextFromGrid();
  virtual void CutSelectedText();
  // Text split at line feeds into rows and at tabs and commas into cells;
  // the clipboard block is read within its size. 0 when nothing is pasted.
  virtual int PasteTextToGrid(int row, int col, const char* text, size_t size);
  virtual void OnEditCopy();
  virtual void OnEditCut();
  virtual void OnEditPaste();
  // Copy needs selected cells, Cut also the editable style, Paste an
  // editable focus cell and text on the clipboard, Select All the
  // selection style.
  afx_msg void OnUpdateEditCopy(CCmdUI* ui);
  afx_msg void OnUpdateEditCut(CCmdUI* ui);
  afx_msg void OnUpdateEditPaste(CCmdUI* ui);
  afx_msg void OnUpdateEditSelectAll(CCmdUI* ui);

  // ---- mouse ----
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnLButtonUp(UINT flags, CPoint point);
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  virtual void OnMouseMove(UINT flags, CPoint point);
  virtual int CanResizeAt(int, int) { return 1; }
  int GetMouseState() const { return m_nMouseState; }
  virtual void OnRButtonDown(UINT flags, CPoint point);
  virtual void OnRButtonUp(UINT flags, CPoint point);
  // The arrow, or the sizing cursors over a row or column border; none
  // outside the client area.
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg void OnCaptureChanged(CWnd* newCapture);
  // One step of the scrolling while the button is held outside the view:
  // a row below or above, a column right or left.
  void OnAutoScrollTimer();

  // ---- keyboard ----
  virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
  virtual int CanSwitchFieldSet() { return 1; }
  virtual CString GetDefaultTabTitle() { return ""; }
  virtual int ApplyFieldSet(const CString&) { return 0; }
  // The nearest child frame around the grid, as the installed table host
  // finds it (TableHost::FindChildFrame); null without a host or frame.
  virtual CWnd* GetChildFrame();
  // The page that owns the grid: its page view, else the page the installed
  // table host finds around it (TableHost::FindPageView).
  virtual CWnd* GetOwnerPage();
  // The grid's child frame makes `wnd` its active pane; 0 without a frame.
  virtual int ActivateInFrame(CWnd* wnd);

  // ---- focus and selection (the parts painting needs) ----
  void SetFocusCell(int row, int col);
  CCellID GetFocusCell() const { return m_FocusCell; }
  void ClearSelection();
  void ClearSelectionAndFocus();
  int IsValid(int row, int col) const;
  int IsValidRange(const CellRange& range) const;
  // Marks the cells of the range selected (bit 0x02) and unmarks the cells
  // selected before outside it; the cells kept with Ctrl stay marked. Only
  // with the selection style; `force` repaints at once.
  void SelectRange(int minRow, int minCol, int maxRow, int maxCol, int force);
  void SelectAll();
  // From the anchor cell to the cell: whole columns, whole rows or the
  // rectangle.
  void SelectColumnsTo(const CCellID& cell);
  void SelectRowsTo(const CCellID& cell);
  void SelectCellsTo(const CCellID& cell);
  // By the mouse state: 1 all, 2 columns, 3 rows, 4 cells.
  void ExtendSelection(const CCellID& cell);
  // The smallest and largest row and column of the selected cells; with
  // none (row count, column count, -1, -1), no valid range.
  CellRange GetSelectedRange();
  virtual void OnEditSelectAll();
  void SetAnchorCell(const CCellID& cell) { m_AnchorCell = cell; }

  // ---- geometry ----
  int GetScrollPosition(int bar, int trackPos = 0);
  void SetScrollPosition(int bar, int pos, int redraw = 1);
  CCellID GetTopLeftCell();
  int GetCellOrigin(int row, int col, POINT* point);
  int GetCellRect(int row, int col, RECT* rect);
  CCellID CellFromPoint(POINT point, int allowFixed = 1);
  int IsCellVisible(int row, int col);
  // Scrolls until the cell is in view: -1 steps are measured from the
  // visible range, other values are taken as given.
  void EnsureCellVisible(int row, int col, int leftSteps, int rightSteps);
  int InvalidateCell(const CCellID& cell);
  void GetGridRect(RECT* rect);
  CDC* GetGridDC();
  void Refresh();
  void InvalidateGridRect(const RECT* rect, BOOL erase);
  // The nearest ancestor that is a page view; none without a window.
  virtual CWnd* GetPageView();
  // In embedded mode the grid paints into the page view's window.
  void SetDrawInPageView(BOOL on) { m_bDrawInPageView = on; }
  BOOL IsDrawInPageView() const { return m_bDrawInPageView; }
  // The hosting table window's bars for the grid; none for another parent.
  CScrollBar* GetHostVertScrollBar();
  CScrollBar* GetHostHorzScrollBar();
  // The grid window's own scroll bars.
  BOOL SetScrollInfoOf(int bar, SCROLLINFO* info, BOOL redraw);
  BOOL GetScrollInfoOf(int bar, SCROLLINFO* info, UINT mask);
  void AdjustAfterResize(int notify);
  int GetVertScrollRange() const { return m_nVertScrollRange; }
  int GetHorzScrollRange() const { return m_nHorzScrollRange; }

  // ---- drawing ----
  int RedrawCell(int row, int col, CDC* dc = nullptr, int drawArg = 0);
  int RedrawRow(int row);
  void RedrawFixedRows();

  // ---- options and metrics ----
  DWORD GetGridStyle() const { return m_dwGridStyle; }
  void SetStyleBits(DWORD bits, int redraw);
  void ClearStyleBits(DWORD bits) { m_dwGridStyle &= ~bits; }
  void SetSectionCount(int count);
  int GetSectionCount() const { return m_nSectionCount; }
  int GetColumnWidthForId(int columnId);
  void ResetColumnWidths();
  void ResetColumnWidthById(int columnId);
  void ResetColumnWidth(int col);
  // Widens a fixed column to hold the texts of its data rows whole, measured
  // in the fonts its cells draw in; never narrows it.
  void WidenFixedColumnToTexts(int col);
  void SetColumnWidthChars(int col, int pixels);
  int GetHeaderTextHeight(int row, CDC* dc);
  void ToggleLargeText();
  int FontUnit(CFont* font);

  // ---- paging ----
  void SetPaging(BOOL on) { m_bPaging = on; }
  BOOL IsPaging() const { return m_bPaging; }
  int CountPages(int rowCount, int* rowsPerPage);
  int BuildPages(int rowCount, int rowToShow, DWORD flags);
  void SetPageArraySize(int count);
  // Fits the pages to a new number of rows and keeps the page shown (the
  // last page when it starts past the rows); 0 without pages to fit.
  int ResizePages(int rowCount);
  int AppendRows(int count);
  // Moves the page boundaries one row up (the row above the current page
  // comes into view) or down, then shows the row next to `row`; 1 when
  // shifted.
  int ShiftPages(int up, int row);
  void SetCurrentPageFromRow(int row);
  int GoToRow(int row, int setPage);
  void ResetPages(int keep);
  int GetCurRowIndex();
  PAGEINFO* GetCurRowData();
  PAGEINFO* GetPageInfo(int index);
  int GetPageCount() const { return m_nPageCount; }
  int GetCurrentPage() const { return m_nCurPage; }
  int GetRowsPerSection() const { return m_nRowsPerSection; }
  void SetRowsPerSection(int rows) { m_nRowsPerSection = rows; }
  int GetHeaderHeight();
  // The rows of a section in the data rectangle (at least 1), as the pages
  // take them.
  int RowsThatFit() const;
  void FreePageInfos();
  void UpdatePagedScrollBars();
  void UpdateHorzScrollBar();

  // ---- virtual operations of derived tables ----
  virtual ColumnItem* FindColumnById(int id, int* index);
  virtual ColumnItem* GetColumnById(int id);
  virtual int FindColumnIndex(int id);
  virtual CString GetItemText(int row, int col);
  virtual CString GetItemSavedText(int row, int col);
  virtual DWORD_PTR GetItemData(int row, int col);
  virtual CFont* GetGroupFont(int group);
  virtual CFont* GetCellFont(int row, int col);
  virtual CFont* GetFontOverride();
  virtual void UpdateRowNumbers() {}
  virtual int InsertColumnById(int id, int index);
  virtual int InsertColumnCopy(int srcCol, int index);
  virtual ColumnItem* GetColumnDef(int index);
  virtual int DeleteColumnDef(int index);
  virtual void ClearCells();
  virtual CellRange* GetVisibleRange(CellRange* out, RECT* area = nullptr);
  virtual int SortTextItems(int col, int ascending, int low, int high = -1);
  virtual int CompareItems(const CString& a, const CString& b);
  // The text a row is sorted by in a column: the cell's text here.
  virtual CString GetSortText(int row, int col) { return GetItemText(row, col); }
  virtual void OnDraw(CDC* dc);
  virtual void DrawSection(CDC* dc, int xOffset, int section);
  virtual int DrawTitleRow(CDC* dc, int left, int top, int right, int bottom, CFont* font);
  virtual int HasTitleRow() { return 0; }
  virtual int SkipCellText(CDC* dc, int row, int col, const RECT& rect, GridCellItem* item, ColumnItem* column);
  virtual int DrawFixedCell(CDC* dc, int row, int col, RECT rect, int erase, DWORD mode, ColumnItem* column,
                            DWORD* formatRef, CFont* font, CFont* underline);
  virtual int DrawCell(CDC* dc, int row, int col, RECT rect, CGridCell* cell, int erase, DWORD mode, ColumnItem* column,
                       DWORD* formatRef, CFont* font, CFont* underline);
  virtual int DrawCellItem(CDC* dc, GridCellItem* item, RECT rect, int erase, DWORD mode, ColumnItem* column,
                           CFont* font, CFont* underline);
  // A value as a bar scaled between the bounds (0x2000000 horizontal,
  // 0x4000000 vertical, 0x8000000 with its text beside it): 1 after a bar
  // with text or a value above the maximum (nothing painted), 0 after a
  // plain bar or for a column without bars.
  virtual int DrawBarCell(CDC* dc, GridCellItem* item, RECT rect, int erase, DWORD mode, ColumnItem* column,
                          CFont* font, CFont* underline, double maximum, double minimum);
  // Frames the cell's text in white (remove 0) or takes the frame away;
  // 0 when the cell or its rectangle is missing.
  int SetCellBoxed(int row, int col, int remove);
  virtual CGridCell* CreateCellFromItem(int row, int col, const GridCellItem* item);
  virtual CGridCell* CreateCell(int row, int col);
  virtual void EmptyCell(CGridCell* cell, int row, int col);
  virtual int GetLayoutId() { return 0; }
  virtual DWORD GetGridLineStyle();
  // Stores the grid-line setting of the layout id with the given text
  // ("1,横向表格线" and the like); nothing without id or setting.
  virtual void SaveGridLineStyle(const char* text);
  virtual int GetDefaultFixedRowHeight(int row);
  virtual int GetDefaultColumnWidth(int col);
  virtual int GetDefaultRowHeight(int row);
  virtual CSize GetTextExtent(int row, int col, const CString& text, CDC* dc);
  virtual CSize GetCharsExtent(int row, int col, CDC* dc, int extraChars);
  virtual CSize GetCellExtent(int row, int col, CDC* dc);
  virtual void OnPageScrolled(int, int) {}
  virtual void OnStyleSettingChanged(int changed);
  virtual void SetRowsSelected(CDC* dc, int firstRow, int lastRow, int select, UINT flags);
  virtual void UpdateScrollBars();
  virtual int ShowVertScrollBar() { return 1; }
  virtual int ShowHorzScrollBar() { return 1; }
  virtual int GetColumnIndex(int) { return -1; }
  virtual void ShowPage(PAGEINFO*) {}
  virtual void OnAfterPageChange() {}
  virtual int UpdateDataRect();
  virtual void OnPageKey(UINT key);
  virtual void RedrawVisibleCells();
  virtual int GetPagingOption(int) { return 0; }
  virtual BOOL IsPrinting() { return m_bPrinting; }

  // Grid background.
  COLORREF GetTextBkColor();
  // WM_NOTIFY to the owner (the explicit owner, else the parent), only with
  // style 0x40000; 0 when not sent.
  LRESULT SendNotification(int row, int col, int code);
  int m_nWheelLines = 1;

 protected:
  // The sort column and direction after a click on the fixed row at col:
  // direction 0 or 1 sets the order, else the sort column turns round and
  // another column sorts ascending.
  void ChooseSortOrder(int col, int direction);
  // The columns from topLeft's that fit in the grid area, written with the
  // rows topLeft.row .. lastRow into out; areaOut gets the part they cover,
  // to the area's bottom where the rows were measured, else the fixed rows'.
  CellRange* FillVisibleRange(CellRange* out, RECT* areaOut, const CRect& area, const CCellID& topLeft, int lastRow,
                              bool measured);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnDestroy();
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg LRESULT OnSettingChangeMessage(WPARAM wParam, LPARAM lParam);
  afx_msg void OnEditorClosed(NMHDR* header, LRESULT* result);
  afx_msg UINT OnGetDlgCode();
  // A typed character starts the focus cell's editing (OnEditCell); tables
  // hand it on instead.
  afx_msg virtual void OnChar(UINT ch, UINT repeat, UINT flags);
  void RepaintCell(int row, int col, int force);
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()

  void DeletePendingRows();
  void PrintRowCells(CDC* dc, int row, int top, int limit, bool heading, const CellRange& range);
  BOOL m_bPrinting = FALSE;
  void DrawFixedRows(CDC* dc, int xOffset, int section, const CellRange& visible, int areaWidth);
  void DrawGridLine(CDC* dc, CPen* pen, int x1, int y1, int x2, int y2);
  void FillCellBackground(CDC* dc, RECT rect, COLORREF color);
  COLORREF PrefixColor(const CString& text, COLORREF level);
  // SB_HORZ or SB_VERT on the host's bar when there is one, else the own.
  BOOL SetBarInfo(int bar, SCROLLINFO* info, BOOL redraw);
  BOOL GetBarInfo(int bar, SCROLLINFO* info, UINT mask);
  void ShowBar(int bar, BOOL show);
  // The 2-pixel line of a border being dragged, inverted on the grid's DC.
  void InvertResizeLine(bool vertical, int at);
  void ClipCursorFrom(const POINT& origin, bool vertical);
  void StartAutoScroll();
  void StopAutoScroll();

 public:
  DWORD m_dwGridStyle;
  int m_nRowCount = 0;
  int m_nFixedRowCount = 0;
  int m_nColCount = 0;
  int m_nFixedColCount = 0;
  CUIntArray m_RowHeights;
  CUIntArray m_ColWidths;
  int m_nHeaderRowHeight = 27;
  int m_nDefaultColWidth = 49;
  int m_nDefaultRowHeight = 20;
  int m_nVertScrollRange = 0;
  int m_nHorzScrollRange = 0;
  CTypedPtrArray<CObArray, GRID_ROW*> m_Rows;
  struct PendingRows {
    CTypedPtrArray<CObArray, GRID_ROW*> rows;
    int first = 0;
    int last = 0;
  } m_PendingRowDelete;
  int m_nMouseState = 0;
  CPoint m_ptButtonDown;
  CPoint m_ptLastMouse;
  CCellID m_ButtonDownCell;
  int m_nDividerSlack = 3;
  CCellID m_FocusCell;
  UINT_PTR m_nRowDeleteTimer = 0;
  CMap<DWORD, DWORD, CCellID, CCellID&> m_SelectedCells;
  CMap<DWORD, DWORD, CCellID, CCellID&> m_KeptSelection;
  CCellID m_AnchorCell;
  BYTE m_bSortAscending = 0;
  short m_nSortColumn = -1;
  DWORD m_dwSortCompareFlags = 0;
  // The column id of the column being sorted (-1 none): the code column
  // compares its texts whatever its attributes say (see CompareItems).
  int m_nSortCompareId = -1;
  SortKeyCache m_SortKeyCache;
  short m_nSectionCount = 1;
  BOOL m_bPaging = FALSE;
  CArray<PAGEINFO*, PAGEINFO*> m_Pages;
  int m_nRowsPerSection = 0;
  int m_nPageCount = 0;
  int m_nCurPage = 0;
  int m_nPendingRow = -1;
  CRect m_rcData;
  int m_nPagedRowCount = 0;
  BYTE m_bAutoDelete = 1;
  BOOL m_bDrawInPageView = FALSE;
  UINT_PTR m_nAutoScrollTimer = 0;
  bool m_bDragEscaped = false;  // the last drag ended by Escape
  UINT_PTR m_nPageKeyTimer = 0;
  CMap<long, long, CString, const CString&> m_ColumnTitles;
};
