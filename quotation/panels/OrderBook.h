#pragma once
// The order-book tab ("盘", 40031) of the right-hand panel:
// - CGridBuySellOrder, its grid: one row per snapshot of the instrument's
//   book, oldest first; the trade of the moment (time, price, volume and
//   "-卖"/"+买") in the first cell and the levels in five more, each cell
//   four lines whose first character marks their colour ('+' rise, '-'
//   fall, ' ' level, '?' volume). It asks for the day's snapshots (0x0602
//   stocks, 0x0607 Hong Kong, 0x0608 futures and the gold and silver
//   contracts), fills its rows from the answer and appends a row for each
//   push of the instrument that changes the trade cell. An answer without
//   records is written to the run log; other answers are ignored.
// - CDefBuySellOrder, its definition window, which owns the grid and
//   answers the view's data query of its tab with the grid's request.
// Main thread only.
#include <stdint.h>

#include <vector>

#include "quotation/grid/RightGrids.h"
#include "quotation/panels/DefRightBase.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace OrderBookAnswer {
constexpr WORD Stocks = answertype::StockBook, HongKong = answertype::HongKongBook, Futures = answertype::FuturesBook;
constexpr int RequestSize = 36;
constexpr int CountAt = 24, RecordsAt = 28;
constexpr int StockRecord = 96, HongKongRecord = 84, FuturesRecord = 58;
constexpr int RowHeight = 86;
constexpr int MinimumRows = 5;
}  // namespace OrderBookAnswer

constexpr UINT kOrderBookGridId = 1001;

// Draws a cell of four lines separated by "\r\n", right-aligned, each in
// the colour its first character marks ('+' rise, '-' fall, ' ' level, '?'
// volume; the mark itself is not drawn), black when printing. 0 without a
// device context.
int DrawBookLines(CDC* dc, const CString& text, const RECT& rect, int erase, CFont* font, bool printing);

class CGridBuySellOrder : public CGridRightBase {
  DECLARE_DYNCREATE(CGridBuySellOrder)

 public:
  CGridBuySellOrder();

  // The six columns 成交, 卖买1 ... 卖买5.
  void ResetColumnMap(const CString& layout) override;
  DWORD GetGridLineStyle() override { return 0x80002; }
  // The request for the instrument (36 bytes) with the serial: rows for
  // the client height (at least 5); none for another market, or when the
  // grid already shows the same instrument (it then scrolls to the last
  // row). A new instrument starts with no rows.
  RequestPacket MakeRequest(StockUserInfo* stock, BYTE serial);
  RequestPacket MakeAskData(BYTE serial, CArray<StockUserInfo*, StockUserInfo*>* rows,
                            std::vector<RequestPacket>* extras = nullptr) override;
  void OnCommNotify(int kind, const BYTE* answer, size_t length) override;
  // The answers by layout: the rows of the day's snapshots.
  void FillStock(const BYTE* records, int count);
  void FillHongKong(const BYTE* records, int count);
  void FillFutures(const BYTE* records, int count);
  // A pushed real-time entry (its 32-byte head, then the record) of the
  // panel's instrument.
  void OnRealTimeData(const BYTE* entry, size_t length);
  int DrawCell(CDC* dc, int row, int col, RECT rect, CGridCell* cell, int erase, DWORD mode, ColumnItem* column,
               DWORD* formatRef, CFont* font, CFont* underline) override;
  // A double click opens the page of command 26233 in the active frame.
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  const StockUserInfo& GetShownStock() const { return m_stock; }
  // Rows of four text lines (86 pixels) from now on.
  void UseBookRowHeight();
  // Rows are written only while the program has an active page frame.
  virtual bool CanFill();
  int GetLastOpenInterest() const { return m_lastOpenInterest; }

 protected:
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  StockUserInfo* PanelStock();
  // The records of an answer: count, size, the layout's filler.
  void Fill(const BYTE* answer, size_t length, WORD type);
  void WriteRow(int row, const CString cells[6]);
  CString TradeCell(StockUserInfo* stock, int minute, long price, unsigned long volume, long buyPrice, long divisor);
  StockUserInfo m_stock;
  int m_lastOpenInterest = 0;
  int m_askSerial = -1;
};

class CDefBuySellOrder : public CDefRightBase {
  DECLARE_DYNAMIC(CDefBuySellOrder)

 public:
  // The order-book grid: 86-pixel rows, no fixed rows or columns, six
  // columns; the existing one when there is one.
  CQVGridTable* CreateGrid() override;
  // The grid object CreateGrid sets up.
  virtual CGridBuySellOrder* NewGrid() { return new CGridBuySellOrder; }
  // The data query of tab 40031: the grid's request for the record's
  // instrument as a new std::vector<RequestPacket> the caller owns; 0 when
  // it asks for nothing. Everything else goes to the base.
  LRESULT OnParentMessage(WPARAM wParam, LPARAM lParam) override;
};
