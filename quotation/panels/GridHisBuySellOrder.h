#pragma once
// CGridHisBuySellOrder, the buy and sell detail table ("[买卖盘明细]"): the
// order-book snapshots of one instrument on one trading date, a row a
// moment of the day: the trade (time, price, volume, side) and the five
// best selling and buying prices with their volumes, each cell four lines
// marked for their colours. Today's snapshots grow with the real-time
// pushes; another date shows the server's snapshots of that day only. The
// date moves a day back or forward (commands 26234, 26235) or is picked in
// the program's date dialog (26217), but never past the bourse's trading
// date; each new request hands the title of the shown date to the hosting
// pane. Stocks and Hong Kong ask with 0x0602, futures
// with 0x0608; other markets ask for nothing. Main thread only.
#include <stdint.h>

#include <array>
#include <vector>

#include "quotation/panels/GridTrendDetail.h"

// The 96-byte snapshot of the stock layout.
namespace BookSnapshot {
constexpr int Minute = 0, Lot = 2, Total = 4, Price = 8, Close = 12, Bids = 16, Asks = 56;
constexpr int Size = 96;
}  // namespace BookSnapshot

namespace BookDetailCommand {
constexpr UINT PickDate = 26217, DayBack = 26234, DayForward = 26235;
}

class CGridHisBuySellOrder : public CGridTrendDetail {
  DECLARE_DYNCREATE(CGridHisBuySellOrder)
 public:
  using Snapshot = std::array<uint8_t, BookSnapshot::Size>;

  CGridHisBuySellOrder();
  explicit CGridHisBuySellOrder(CWnd* owner);

  void ClearRecords() override;
  // 成交 the time; 卖买1 to 卖买5 the selling price of that level.
  double GetSortValue(const void* record, const void* previous, int columnId) override;
  void ResetColumnMap(const CString& layout) override;
  // Also shows the bourse's trading date.
  void SetStock(const void* openRecord) override;
  // 36 bytes: 0x0602 (stocks, Hong Kong) or 0x0608 (futures) for the shown
  // date (0 for the trading date); empty for other markets.
  RequestPacket MakeAskData(BYTE serial, CArray<StockUserInfo*, StockUserInfo*>* rows,
                            std::vector<RequestPacket>* extras = nullptr) override;
  // Asks again unless the last request was for this instrument and date;
  // the rows start over.
  void RequestRealTimeData() override;
  void OnCommNotify(int kind, const BYTE* answer, size_t length) override;
  void DrawRow(int row, int pageRow, long unit, int decimals, long close) override;
  void SortRecords(int columnId) override;
  void ResetRows() override;
  // The date commands; other commands go to the table.
  void OnTableCommand(UINT command) override;
  int DrawCell(CDC* dc, int row, int col, RECT rect, CGridCell* cell, int erase, DWORD mode, ColumnItem* column,
               DWORD* formatRef, CFont* font, CFont* underline) override;
  // Enter and F5 clear the sort (or move to the next page window) as
  // Escape does.
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;

  // Shows `date` (yyyymmdd) and asks for it; false for a date after the
  // bourse's trading date or without an instrument.
  bool ShowDate(int32_t date);
  int32_t GetShownDate() const { return m_shownDate; }
  // "今日买卖盘明细" while the trading date (or today, unknown) is shown,
  // else "<y>年<m>月<d>日买卖盘明细"; the detail page's caption shows it
  // after the instrument.
  CString GetTitle() override;
  // The trading date of the instrument's bourse (0 when unknown).
  int32_t TradingDate() const;
  // A snapshot from a real-time push entry (its code, 24-byte common part
  // and record; `length` bytes readable).
  void AddPushSnapshot(const BYTE* entry, size_t length);
  const std::vector<Snapshot>& Snapshots() const { return m_snapshots; }
  // The four lines of a snapshot's cell in a column; empty beyond them.
  CString CellTextOf(int index, int columnId) const;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT create);
  DECLARE_MESSAGE_MAP()

 private:
  void AppendSnapshot(const Snapshot& snapshot);
  // The title to the hosting pane: the caption window given as the owner,
  // else the detail page among the parents.
  void ShowTitleInPane();
  std::vector<Snapshot> m_snapshots;
  int32_t m_shownDate = 0;
  std::vector<uint8_t> m_lastRequest;
};
