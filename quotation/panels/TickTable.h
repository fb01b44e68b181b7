#pragma once
// CDrawRStockTick, the tick table of the right-bottom pane: the latest
// trades of the instrument, one row per trade, newest at the bottom, in one
// of six column layouts (0 spot, Hong Kong and most stocks; 1 Shenzhen
// stocks with trade counts; 2 futures with the open-interest change and
// the open/close kind; 3 the 0x5100 class with the change; 4 prices only;
// 5 the index panes' list of the other indexes of the exchange). Requested
// tick lists (0x0305, 0x0601, 0x0603; 0x0604 of an earlier day) rebuild
// the rows; the real-time and tick pushes append to them.
#include "quotation/panels/QuoteTableBase.h"

// The 24-byte tick record of every tick list.
#pragma pack(push, 1)
struct StockTick {
  uint16_t minute;
  uint8_t direction;
  uint8_t seconds;
  int32_t price;
  uint32_t volume;  // cumulative volume of the day
  int32_t bid;
  int32_t ask;
  int32_t interest;  // open interest, or the day's trade count
};
#pragma pack(pop)
static_assert(sizeof(StockTick) == 24, "a tick is 24 bytes");

namespace TickLayout {
constexpr int Spot = 0, Shenzhen = 1, Futures = 2, Change = 3, PriceOnly = 4, IndexList = 5;
}

class CDrawRStockTick : public CDrawRTable {
  DECLARE_DYNCREATE(CDrawRStockTick)
 public:
  CDrawRStockTick();
  explicit CDrawRStockTick(const RECT& rect);

  // 0 when the layout is the current one.
  virtual int DefineTick(CQVView* view, int layout);
  void SetStocks(const StockUserInfo* records, int count, CQVView* view) override;
  int SetRect(const RECT& rect, CQVView* view) override;
  int OnKey(UINT key, UINT repeat, UINT flags, CQVView* view) override;
  // Index instruments only: the real-time request of the exchange's other
  // instruments (up to 20).
  void* MakeAskData(void* stockOut, int serial, int b, int16_t* length, int c, int d, int e) override;
  // Adds one trade row (row -1: the next free one); `reference` 0 takes the
  // instrument's own.
  void AddTick(const StockTick& tick, int row, CDC* dc, int32_t reference);
  // The row of a listed index (its CodeInfo and 80-byte record), found by
  // name or appended.
  void AddListRow(const uint8_t* indexRecord, int row, CDC* dc, const StockUserInfo* stock);
  void OnAnswerData(const void* notification, CQVView* view) override;

  int GetLayout() const { return layout_; }
  uint32_t GetLastVolume() const { return lastVolume_; }

 protected:
  void TakeTickList(const uint8_t* ticks, int count, int lotSize, CDC* dc, bool allTicks, int32_t reference);
  void KeepNewestInSight(CQVView* view, int extra);
  // Each column as wide as its title with the table's font (and a gap to
  // its neighbour); the texts of the rows widen them further.
  void SizeColumnsToTitles(CDC* dc);
  // Widens the columns whose text in `row` needs more room than they have;
  // no column gets narrower. True when one was widened.
  bool WidenColumnsToRow(int row, CDC* dc);

  uint32_t lastVolume_ = 0;
  int32_t lastPrice_ = 0;
  int32_t priceUnit_ = 1000;
  int16_t decimals_ = 2;
  int32_t lotSize_ = 100;
  int32_t lastInterest_ = 0;
  int32_t lastBid_ = 0, lastAsk_ = 0;
  int16_t lastMinute_ = -1, lastSeconds_ = -1;
  int layout_ = -1;
  RECT given_{};  // the rectangle the pane gave, which a widening lays out again
};
