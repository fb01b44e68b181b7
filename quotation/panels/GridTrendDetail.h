#pragma once
// CGridTrendDetail, the tick detail table ("[F1分笔成交明细]"): every trade
// of the instrument's day with its time, price, volume and, for futures
// and the deferred gold contracts, the change of open interest and the
// open/close kind. It asks for the day's ticks once (0x0601; the tick push
// 0x0A06 too for the Hong Kong class), takes that answer in place of what
// it held, and appends a tick for each real-time push (0x0A01) and the
// ticks of each tick push of its instrument, drawing only the new row
// while it fits on the page shown. A tick held carries its own volume and
// whether it traded at the ask. Made by its run-time class or with its
// owner window. Main thread only.
#include <stdint.h>

#include <vector>

#include "quotation/panels/GridTableDetailBase.h"
#include "quotation/panels/TickTable.h"

namespace TickDetailColumn {
constexpr int Time = 11000, Price = 11001, Change = 11002, Bid = 11003, Ask = 11004, Volume = 11005;
constexpr int InterestChange = 11007, OpenClose = 11008;
}  // namespace TickDetailColumn

class CGridTrendDetail : public CGridTableDetailBase {
  DECLARE_DYNCREATE(CGridTrendDetail)
 public:
  CGridTrendDetail();
  explicit CGridTrendDetail(CWnd* owner);

  // Frees the records.
  virtual void ClearRecords();
  // The value a record sorts by in a column (the time index, price,
  // change, bid, ask, volume, open interest); 0 for other columns.
  virtual double GetSortValue(const void* record, const void* previous, int columnId);

  // 时间 and 成交价; 现手 unless the instrument is of the foreign-exchange
  // class (which takes three column groups); 增仓 and 开平仓 for futures
  // and the deferred contracts.
  void ResetColumnMap(const CString& layout) override;
  void SetStock(const void* openRecord) override;
  CString GetTitle() override { return CString(); }
  // The tick request (0x0601, 28 bytes) of the instrument; with `extras`
  // the tick push (0x0A06) of a Hong Kong instrument. Empty without one.
  RequestPacket MakeAskData(BYTE serial, CArray<StockUserInfo*, StockUserInfo*>* rows,
                            std::vector<RequestPacket>* extras = nullptr) override;
  void OnCommNotify(int kind, const BYTE* answer, size_t length) override;
  void DrawRow(int row, int pageRow, long unit, int decimals, long close) override;
  void SortRecords(int columnId) override;
  // The grid's pages for the ticks held, showing the page of the last.
  virtual void ResetRows();

  // The ticks of an answer's records (cumulative volumes) in place of
  // those held.
  void LoadTicks(const StockTick* ticks, int count);
  // A tick from a real-time push entry (its code, 24-byte common part and
  // record; `length` bytes readable).
  void AddPushTick(const BYTE* entry, size_t length);
  // The ticks of a tick push, appended until one is older than the last.
  void AddPushedTicks(const StockTick* ticks, int count);
  const std::vector<StockTick>& Ticks() const { return m_ticks; }
  uint32_t GetLastTotalVolume() const { return m_lastTotal; }
  int GetTickLotSize() const { return m_lotSize; }
  // The text a tick's cell shows (as DrawRow writes it); empty beyond the
  // ticks or for a column the instrument does not fill.
  CString CellTextOf(int index, int columnId);

 protected:
  // Appends one tick: the current page grows by a row, drawn while the
  // page shown holds it.
  void AppendTick(const StockTick& tick);
  // Whether the instrument's real-time record has the futures layout and
  // its ticks show the open-interest columns.
  bool ShowsInterest() const;

  std::vector<StockTick> m_ticks;
  int m_lotSize = 1;
  uint32_t m_lastTotal = 0;
};
