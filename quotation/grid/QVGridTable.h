#pragma once
// The base of every quote table: a grid whose columns come from the column
// registry (one ColumnItem per column, owned by the table), a map from
// column id to grid column, the row list of instruments (not owned; one
// empty entry per fixed row first), the cell setters with their change test
// and width marks, the setup of rows and columns from a setup record, the
// quote requests and answers and the row fills of every market class, the
// row list services and block files, the local sort, the price pick, field
// sets, the input handling and chart opening, and formula columns.
#include <afxwin.h>
#include <afxtempl.h>

#include <memory>

#include "quotation/chart/StockListHolder.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/grid/FormulaColumns.h"
#include "quotation/grid/QVGridCtrl.h"
#include "quotation/grid/QuoteRequests.h"

// Setup record of a table.
struct GridTableInit {
  DWORD options = 0x10000;
  int rows = 1;
  int columns = 1;
  int fixedRows = 1;
  int fourthCount = 3;
  DWORD flags = 0;
  CString layout;
};

namespace TableInit {
constexpr DWORD Columns = 0x10000;
constexpr DWORD RowList = 0x20000;
constexpr DWORD NamesAndCodes = 0x40000;
constexpr DWORD RowCountMask = 0x80000 | 0x100000 | 0x200000 | 0x400000;
}  // namespace TableInit

// Cell setter flags.
namespace CellSet {
constexpr UINT ById = 1;
constexpr UINT Redraw = 4;
constexpr UINT ByIndex = 8;
}  // namespace CellSet

struct CellTextRecord {
  int row;
  int column;
  CString text;
  WORD flags;
  int extra;
};

// What a price pick hands to its caller.
struct PricePickRecord {
  int kind;
  CodeInfo code;
  char name[16];
  char secondText[16];
  int prevClose;
  int fiveDayVolume;
  double price;
};

// The record a table hands its parent with a key it does not keep
// ("QEL_PARENT_MSG", wParam the table): the program's key record, the
// message (WM_KEYDOWN) at 4 and the key at 8. The parent may change the
// key; a nonzero answer ends the key's handling.
using TableKeyRecord = ParentKeyRecord;

// A parent window of a table that sees the table's keys first, as
// "QEL_PARENT_MSG" with a TableKeyRecord (the right-side panels implement
// it).
class TableKeyHost {
 public:
  virtual ~TableKeyHost() = default;
};

constexpr UINT kRowsTimer = 4096;
constexpr UINT kRowsDelay = 1000;
constexpr int kRowsAtOnce = 30;
constexpr int kDisplayRequestSize = 80;
// Where the table reads its setting (`m_TableSetting`): the shared 80-byte
// display request of the pages and report windows, whose flags word (at 4)
// holds the list kind, whose CodeInfo (at 8) carries the category code type
// and whose 32-character name (at 16) names the block.
constexpr int kSettingKindOffset = 4;
constexpr int kSettingCodeOffset = 8;
constexpr int kSettingNameOffset = 16;
constexpr int kSettingNameSize = 32;

// Appends a code to a list unless it is empty or the list holds it already.
void AddCodeOnce(std::vector<CodeInfo>& codes, const CodeInfo& code);

class CQVGridTable : public CQVGridCtrl, public CFinancialCalc, public StockListHolder {
  DECLARE_DYNCREATE(CQVGridTable)

 public:
  CQVGridTable();
  ~CQVGridTable() override;
  // The instruments of the rows of every table there is, each once, the
  // tables in the order they were made: the session has one subscription
  // of pushes, so each one carries them all and no table's rows stop
  // following the pushes when another table subscribes.
  static std::vector<CodeInfo> CollectShownStocks();
  // The cursors shared by every table, loaded by the first one: 0 a row
  // being dragged, 1 no place to drop it, 2 the hand; null outside 0..2.
  static HCURSOR GetTableCursor(int index);

  // ---- column set ----
  ColumnItem* GetColumnDef(int index) override;
  ColumnItem* FindColumnById(int id, int* index) override;
  ColumnItem* GetColumnById(int id) override;
  int FindColumnIndex(int id) override;
  int GetColumnIndex(int id) override;
  int FindColumnOfDef(ColumnItem* item);
  DWORD_PTR GetItemData(int row, int col) override;
  int GetColumnIndexes(int id, CArray<int, int>* out);
  virtual void AddColumn(int id);
  virtual void ReplaceColumn(int position, int id);
  int InsertColumnById(int id, int position) override;
  int InsertColumnCopy(int srcCol, int position) override;
  int DeleteColumnDef(int index) override;
  virtual void DeleteColumns(int first, int last);
  virtual void ResetColumnMap(const CString& layout);
  void RebuildColumnMap();
  // The colour item of the column's definition, or none for automatic.
  static void TakeDefinitionColour(ColumnItem* item);
  int SetColumnWidthById(int idOrIndex, int chars, int extraWidth, int byIndex);
  // A grid column for a column item at `index` (negative: appended). Its
  // cells copy `cellData` when given, else the column already showing the
  // item, else start empty with the item in the heading; with `replace`
  // the column right of it goes. The new column, or -1.
  virtual int InsertGridColumn(ColumnItem* item, int index, int replace, int reserved, const CGridCell* cellData,
                               int reserved2);
  virtual int InitTable(const GridTableInit& setup);
  int GetColumnItemCount() const { return static_cast<int>(m_ayColumnItem.GetSize()); }

  // ---- row list ----
  virtual StockUserInfo* GetRowStockByIndex(int index);
  virtual StockUserInfo* GetRowStock(int row);
  // The code column sorts by its rows' codes (as the table's own sort of the
  // column does), not by the contract names its cells may show.
  CString GetSortText(int row, int col) override;
  StockUserInfo* GetCurrentStock() override;
  virtual void AddRowStock(StockUserInfo* stock);
  virtual void ClearRowStocks();
  virtual void SetRowStocks(const CArray<StockUserInfo*, StockUserInfo*>& stocks);
  void TruncateRowStocks();
  int GetRowStockCount() const { return static_cast<int>(m_ayRowStock.GetSize()); }
  // Replaces the data entries by `count` contiguous records.
  virtual void SetRowStocksFromRecords(const StockUserInfo* records, int count);
  // The instruments of the rows (grid order when the sort keys are stale,
  // else the list's); their number.
  virtual int GetAllRowStocks(CArray<StockUserInfo*, StockUserInfo*>* out);
  // Kind 1 all, 2 the visible rows (and a row more), other kinds the
  // selected rows (5 keeps the selection); their number.
  virtual int GetRequestRowStocks(CArray<StockUserInfo*, StockUserInfo*>* out, int kind);
  virtual int FindRowOfStock(const CodeInfo* code, int* row);
  // The market lists rebuilt (StockListRebuild): the row list, the rows'
  // cells and the formula lines take the listed stocks of their codes
  // again. A row whose code is no longer listed leaves the list and the
  // grid, the others keeping their order and the current row staying on
  // its instrument (on the row that takes its place when it went); the
  // sort keys, which hold the records, are dropped and built again by the
  // next sort.
  void NoteListedStocks(const ListedStocks& listed) override;
  void RefindListedStocks() override;
  // Moves a list entry; a block or list table keeps the order in its block
  // file. 1 when moved.
  int MoveRow(int from, int to, int unused) override;
  void* GetRowDragPayload(int row) override { return GetRowStock(row); }
  // Drags the instrument of a row out of the table to the drop target.
  virtual int DragRow(UINT flags, int x, int y);
  // Deletes the selected rows and rewrites the block with the others.
  virtual int DeleteSelectedFromBlock(const char* name);
  // Removes an instrument (null: the current one) from the list and, with
  // `store`, from the block file: 1 done, 0 no instrument, -1 no block name
  // (then nothing is removed).
  int RemoveRowStock(int store, StockUserInfo* stock);
  // The block name of the table setting (at most 32 characters).
  CString GetBlockName() const;
  // Whether the rows are the user's own block (a block list of its name).
  bool ShowsOwnBlock() const;
  // The table's 80-byte display request (kind, list kind, category code,
  // name), copied in whole; null clears it.
  void SetTableSetting(const void* record);
  const BYTE* GetTableSetting() const { return m_TableSetting; }
  // Whether a record names the same table: equal first word, list kind and
  // category code type.
  bool IsSameTableSetting(const void* record) const;
  // Writes the block file `name` with the instruments, in order and each
  // code once, through a temporary file that replaces the old one: a
  // failure leaves the old block whole. 1 written.
  static int RewriteBlockFile(const char* name, const CArray<StockUserInfo*, StockUserInfo*>& stocks);

  // ---- cell values ----
  virtual int SetCellDouble(int row, int col, double value, double reference, double divisor, int decimals, UINT flags,
                            int extra);
  virtual int SetCellFloat(int row, int col, float value, float reference, float divisor, int decimals, UINT flags,
                           int extra);
  virtual int SetCellText(const CellTextRecord& record);
  virtual void FillBaseCell(int row, int col, CGridCell* cell, StockUserInfo* stock, int index, int redraw, CDC* dc);
  virtual StockUserInfo* FillRowCells(int row, StockUserInfo* stock, UINT flags);
  virtual void SetDataRows(int count, int fromStart);
  // The page's rows from the row list (not while the server sorts them);
  // a table without a current row takes the first one unless
  // m_bFocusFirstPageRow is off.
  virtual void FillPageRows(const PAGEINFO& page);
  void UpdateRowNumbers() override;
  void UpdateColumnWidth(int col, int length);
  void FitColumnsToWidth();
  void ShowPage(PAGEINFO* page) override;

  // ---- finance values of the base columns (the finance tables install it) ----
  using FinanceLookup = double (*)(StockUserInfo* stock, int columnId);
  static void SetFinanceLookup(FinanceLookup lookup);
  static FinanceLookup s_financeLookup;

  int GetPendingRows() const { return m_nPendingRows; }

  // ---- quote requests and answers ----
  // The table's request: a sorted-page request (0x0203) when sorted by a
  // column the server sorts, else a real-time request (0x0201) for the
  // visible rows ending with {0x8100, "USDRMB"}. Empty when there is none.
  // `extras`, when given and the standing push requests are on, receives
  // the push requests that go with a real-time request.
  virtual RequestPacket MakeAskData(BYTE serial, CArray<StockUserInfo*, StockUserInfo*>* rows,
                                    std::vector<RequestPacket>* extras = nullptr);
  virtual bool GetSortRequestClass(int columnId, int* count, WORD* requestClass);
  virtual void RequestRealTimeData();
  // Whether the table takes an answer delivered to it: pushes, answers of
  // the program's current serial, and its own answers of the serial it last
  // asked with, though a page that asked later has moved the serial on.
  bool TakesAnswer(const BYTE* answer, size_t length);
  // An answer delivered to the table (kind 4 of the communication
  // notification), read within its length.
  virtual void OnCommNotify(int kind, const BYTE* answer, size_t length);
  virtual void OnRealTimeAnswer(const BYTE* records, size_t length, int count);
  virtual void OnPushAnswer(const BYTE* records, size_t length, int count);
  // The records of a sorted page fill the grid rows from the first data
  // row in the server's order (instruments the program does not know are
  // left out); needs a current page and a drop target.
  virtual void OnSortedAnswer(const BYTE* records, size_t length, int count);
  // A paged table shows the server's ranking of `total` instruments.
  void FitRowsToRanking(int total);
  // The list the server ranks: the whole list while the rows hold its
  // ranking of fewer.
  const CArray<StockUserInfo*, StockUserInfo*>& RankedList() const;
  // A sorted answer without positions for the page from `firstData`.
  void OnUnrankedAnswer(int total, int firstData);
  // The sorted pages of the server the table has shown.
  int GetSortedPagesShown() const { return m_nSortedPagesShown; }
  virtual int FindRowOfStock(const CodeInfo& code);
  // Posts the table's request with option 2; without one, and with the
  // fallback, the real-time request. 1 when posted.
  virtual int RequestTableData(int sortColumn, int extras, int fallback);

  // ---- local sort, price pick, trading window, block export
  // Asks once for the table sorted by code and leaves the grid unsorted;
  // 0 when it was not sorted.
  int ClearSort() override;
  virtual int StartLocalSort(int columnId);
  virtual void SetLocalSort(int columnId, int ascending);
  // The instrument and price under the point: a column that shows no price
  // reads the 现价 cell of the row. 1 when filled.
  virtual int GetPricePick(int x, int y, PricePickRecord* record);
  // Tells the hosted trading client the current instrument's name.
  void NotifyTradeWindow();
  // The instruments as "type code name" lines in a text file the user
  // chooses; the number of lines, -1 when cancelled or failed.
  int ExportBlock();
  virtual bool ChooseBlockExportFile(const CString& defaultName, CString* path);
  // The lines of the export and their number.
  CString FormatBlockExport(int* count);
  // "%02d:%02d" of a minute index of the trading day.
  static void FormatTradeMinute(CString* text, int minute, int firstLength, int secondStart, int firstStart);
  static int GetFirstPeriodRange(StockUserInfo* stock, int* length, int* start, int* end, time_t* startTime,
                                 time_t* endTime);
  // Chooses the fill of the instrument's market class.
  virtual void FillRowFromRecord(int row, StockUserInfo* stock, long priceUnit, int decimals, long reference,
                                 const BYTE* record, const BYTE* extra, int cellExtra, UINT cellFlags);
  virtual void FillStockRow(int row, StockUserInfo* stock, long priceUnit, int decimals, long reference,
                            const BYTE* record, const BYTE* extra, int cellExtra, UINT cellFlags);
  virtual void FillIndexRow(int row, StockUserInfo* stock, long priceUnit, int decimals, long reference,
                            const BYTE* record, const BYTE* extra, int cellExtra, UINT cellFlags);
  virtual void FillFuturesRow(int row, StockUserInfo* stock, long priceUnit, int decimals, long reference,
                              const BYTE* record, const BYTE* extra, int cellExtra, UINT cellFlags);
  virtual void FillForexRow(int row, StockUserInfo* stock, long priceUnit, int decimals, long reference,
                            const BYTE* record, const BYTE* extra, int cellExtra, UINT cellFlags);
  virtual void FillHKStockRow(int row, StockUserInfo* stock, long priceUnit, int decimals, long reference,
                              const BYTE* record, const BYTE* extra, int cellExtra, UINT cellFlags);
  // Price offer rows (a PriceOfferRecord); the answer handling does not
  // call them.
  virtual void FillPriceOfferRow(int row, StockUserInfo* stock, long priceUnit, int decimals, long reference,
                                 const BYTE* record, const BYTE* extra, int cellExtra, UINT cellFlags);
  virtual void FillPriceOfferDetailRow(int row, StockUserInfo* stock, long priceUnit, int decimals, long reference,
                                       const BYTE* record, const BYTE* extra, int cellExtra, UINT cellFlags);
  // ---- formula columns
  void SetupLineColumns(std::vector<FormulaColumnLine*>* lines) override;
  void ShowLineResult(int col, FormulaColumnLine* line, StockUserInfo* stock, int* startRow, UINT flags) override;
  void FillColumnFromLine(int col, FormulaColumnLine* line, StockUserInfo* stock, int* startRow, DWORD pageFlags,
                          UINT flags);

  // ---- input handling and chart opening
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  virtual void OnRButtonUp(UINT flags, CPoint point);
  // Menu 26016 with the field sets, in report tables (no title row, field
  // sets switchable).
  virtual void OnHeaderContextMenu(int x, int y, const CString& text);
  // Detail tables show menu 26017 when the program holds it; other tables
  // ask the page around them.
  virtual void OnContextMenu(int x, int y);
  // What the report tables (CGridTableReport) and the detail tables
  // (CGridTableDetailBase) answer 1 to.
  virtual int IsReportTable() { return 0; }
  virtual int IsDetailTable() { return 0; }
  // Shows a popup at a screen point for its owner (TrackPopupMenu).
  virtual void TrackTableMenu(CMenu* popup, CPoint screen, CWnd* owner);
  // 1 for a container table in a page view.
  virtual int FindContainer() { return 0; }
  // Auto scroll of timer 30041: -1 off, 0 to 3 the scroll code of a tick.
  void SetAutoScroll(int mode);
  int GetAutoScrollMode() const { return m_nAutoScrollMode; }
  // The chart page of an instrument chosen in a table or a page view: the
  // frame opened, or null (a block asks its frame for the block page).
  static CWnd* OpenContractChart(StockUserInfo* stock, CQVGridTable* table, CWnd* pageView, UINT key);

  // ---- menus, field sets and text export
  // A field set's menu caption: up to three column titles, "..." after
  // more; empty without entries.
  virtual void GetFieldSetCaption(CString* out, const CString& name);
  // Appends an entry per field set (27448 onwards, at most 20); the current
  // one is checked.
  virtual void AppendFieldSetMenu(CMenu* menu);
  void GetTabSettingSection(CString* out);
  void SaveTabTitle(const CString& name);
  // 1 with a stored field set; 0 otherwise, the name then being the
  // market's default.
  int LoadTabTitle(CString* name, const char* unused);
  CString GetDefaultTabTitle() override;
  // 0 when the field set does not exist.
  int ApplyFieldSet(const CString& name) override;
  virtual void OnTableCommand(UINT command);
  virtual int ExportToText();
  virtual void GetExportFolder(CString* out);
  void OnStyleSettingChanged(int changed) override;
  // A character typed on the table goes to the active child frame, which
  // opens the keyboard wizard with it.
  virtual void ForwardCharToFrame(UINT ch);
  // The menu column of the last right click.
  short m_nMenuColumn = -1;

  // The table's DisplayRequest fields.
  DWORD GetSettingKind() const;
  void SetSettingKind(DWORD kind);
  void SetSettingCategory(short codeType);

 protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
  afx_msg void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
  // Typed characters, with Alt too, go to the frame (ForwardCharToFrame).
  void OnChar(UINT ch, UINT repeat, UINT flags) override;
  afx_msg void OnSysChar(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnContextMenu(CWnd* window, CPoint screen);
  afx_msg LRESULT OnRefreshMessage(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  int TranslateColumn(int col, UINT flags);
  void FillPriceOffer(int row, StockUserInfo* stock, long unit, int decimals, long reference, const BYTE* record,
                      int cellExtra, UINT cellFlags, bool detail);
  int StoreCellText(int row, int col, const CString& text, UINT flags, int extra);
  void ApplyPendingRows();

 private:
  struct NotedRows;
  std::unique_ptr<NotedRows> m_pNotedRows;  // while a rebuild is under way

 public:
  short m_nExpectedAnswerType = -1;
  int m_nRequestCount = 0;
  int m_nAskSerial = -1;  // of the table's newest request, none yet
  CArray<StockUserInfo*, StockUserInfo*> m_ayRowStock;
  // The whole row list while a paged table shows the server's ranking of
  // another number of instruments (the list then holds that many): the list
  // the server ranks and the list again once the server no longer sorts the
  // rows, empty otherwise.
  CArray<StockUserInfo*, StockUserInfo*> m_ayUnrankedStock;
  int m_nRequestFirst = 0;
  int m_nRequestEnd = 0;
  CArray<ColumnItem*, ColumnItem*> m_ayColumnItem;
  CMap<WORD, WORD, int, int> m_mapColumnIndex;
  UINT_PTR m_nRedrawTimer = 0;
  UINT_PTR m_nRowsTimer = 0;
  int m_nPendingRows = 0;
  BYTE m_TableSetting[kDisplayRequestSize] = {0};
  int m_nAutoScrollMode = -1;
  CString m_strTabTitle;
  CString m_strColumnLayout;
  int m_nLocalSortColumn = -1;
  bool m_bFocusFirstPageRow = true;
  // Last, so that a packed record a derived table keeps after these members
  // starts on a four-byte boundary (a derived class fills the base's tail).
  int m_nSortedPagesShown = 0;
};
