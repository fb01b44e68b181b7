#pragma once
// The base of the detail tables (ticks, order-book snapshots, daily bars,
// index minutes, price distribution): a paged quote table that keeps its
// records itself and shows one screenful at a time, laid out in column
// groups side by side. The base keeps a copy of its instrument (the first
// one it is given), chooses the column groups when its window is made,
// fills a page row by row through DrawRow, sorts through SortRecords and
// takes Escape: a sort mark is cleared (the rows keep their order), else
// the next page window of the main frame is activated. A double click on
// a row opens nothing (Enter and F5 still open the chart), there is no
// Tab switch of field sets, and a reset of the rows shows the page of the
// last row. Main thread only.
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/QuoteRequests.h"

// The display setting all detail tables share.
constexpr int kDetailTableSetting = 26190;

// The column groups of a detail table that asks for `requested` in a child
// frame of page kind `pageId` (-1 the quote view), a split-view frame or
// not, of page group `group`; `pageStyle` is whether page style 132 is set.
// Without a frame (`inFrame` false) or asking for one: 1.
int ChooseDetailColumnGroups(int requested, bool inFrame, int pageId, bool splitFrame, int group, bool pageStyle);

class CGridTableDetailBase : public CQVGridTable {
  DECLARE_DYNCREATE(CGridTableDetailBase)

 public:
  CGridTableDetailBase();
  ~CGridTableDetailBase() override;

  int IsDetailTable() override { return 1; }
  // The records' order by a column id; the base shows the current page
  // again.
  virtual void SortRecords(int columnId);
  // One grid row from the table's record (pageRow - fixed rows); the base
  // draws nothing.
  virtual void DrawRow(int, int, long, int, long) {}

  // Keeps the 80-byte open record; the first one also gives the table its
  // instrument (a copy), later ones change only the record.
  virtual void SetStock(const void* openRecord);
  // The setup; a table without an instrument first takes the one of the
  // record it was given as its table setting (a report window gives it
  // that way), so that its columns can follow the instrument.
  int InitTable(const GridTableInit& setup) override;
  StockUserInfo* GetStock() const { return m_pStock; }
  StockUserInfo* GetCurrentStock() override { return m_pStock; }

  // The page's rows: cleared, then drawn by DrawRow; at most column
  // groups x rows per group.
  void FillPageRows(const PAGEINFO& page) override;
  // A heading click: direction -1 toggles on the sort column and starts
  // ascending on another; then SortRecords with the column's id.
  void OnFixedRowClick(const CCellID& cell, int direction = -1) override;
  // Escape: always handled (see above).
  int ClearSort() override;
  int GetLayoutId() override { return kDetailTableSetting; }
  int HandlesKey(UINT, UINT, UINT) override { return 0; }
  int CanSwitchFieldSet() override { return 0; }
  int GetPagingOption(int) override { return 1; }
  // The first page child frame among the parents.
  CWnd* GetChildFrame() override;

  void SetRequestedGroups(int count) { m_nRequestedGroups = count; }
  CWnd* m_pOwnerWnd = nullptr;

 protected:
  // After a record was added to the table's `records`: a new page is shown
  // whole; otherwise the paged rows follow and the last record's row is
  // drawn (DrawRow with the price unit, decimals and previous close) where
  // the current page shows it.
  void ShowAppendedRecord(int records, long priceUnit = 0, int decimals = 0, long previousClose = 0);
  // A 28-byte request of `type` for the table's instrument (one code, at 8
  // and 20), from the table (its id at 4); the table must have one.
  RequestPacket InstrumentRequest(uint16_t type, BYTE serial);
  afx_msg int OnCreate(LPCREATESTRUCT create);
  DECLARE_MESSAGE_MAP()

 protected:
  StockUserInfo* m_pStock = nullptr;
  int m_nRequestedGroups = 3;
};
