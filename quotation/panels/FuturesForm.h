#pragma once
// CDrawRFuturesForm, the quote form of the instruments with the 164-byte
// futures record (the futures markets, bourse 0x6200 and the deferred gold
// contracts): order ratio, the bid and ask levels (five for bourse 0x6100,
// else one) with their volumes, last, change, volumes, amount, limits, open
// interest, average, amplitude, open, high, low, volume ratio and the
// settlements, in two blocks. It asks for its instrument's real-time data
// and takes those answers, its pushes and the trend answers' quotes; on a
// page of an earlier day only that day's trend answer.
//
// Also the answer handling the three futures tables share.
#include <functional>

#include "quotation/panels/QuoteTableBase.h"

// Offsets of the 164-byte futures real-time record.
namespace FuturesRecord {
constexpr int Open = 0, High = 4, Low = 8, Last = 12, Volume = 16, Interest = 20, PrevSettlement = 24;
constexpr int Average = 28, UpperLimit = 44, LowerLimit = 48, VolumeUnit = 52, PrevInterest = 56;
constexpr int LongOpen = 60, LongClose = 64, ShortOpen = 68, ShortClose = 72, Amount = 80;
constexpr int Bid1 = 84, Ask1 = 124;  // price, volume pairs of 8 bytes
constexpr int Size = 164;
}  // namespace FuturesRecord

// Offsets of the 24-byte extra block before a futures record.
namespace FuturesExtra {
constexpr int Current = 4, Outer = 8, Inner = 12, OpenedToday = 16, ClosedToday = 20;
constexpr int Size = 24;
}  // namespace FuturesExtra

// The answers a futures table takes (current ones of its instrument; on a
// page of an earlier day only that day's trend answer): `fill` gets each
// record with its extra block and reference (0 for the live ones),
// `statistics` the 0x060A answer when given. True when the table is to be
// redrawn.
bool TakeFuturesAnswer(CDrawRTable& table, const void* notification, CQVView* view,
                       const std::function<void(const uint8_t* record, const uint8_t* extra, int32_t reference)>& fill,
                       const std::function<void(const uint8_t* answer, int length)>& statistics);

class CDrawRFuturesForm : public CDrawRTable {
  DECLARE_DYNCREATE(CDrawRFuturesForm)
 public:
  CDrawRFuturesForm();
  explicit CDrawRFuturesForm(const RECT& rect);

  // Lays the rows out for the instrument (five levels for bourse 0x6100;
  // null: one); answers DefineTable's result.
  int InitLayout(CQVView* view, const StockUserInfo* stock);
  int GetLevels() const { return levels_; }
  // Writes the cells from a record and its extra block.
  void FillQuote(uint8_t* record, const uint8_t* extra, CDC* dc);
  void OnAnswerData(const void* notification, CQVView* view) override;
  void Draw(CDC* dc, const RECT& clip) override;

 private:
  int levels_ = 1;
  // its texts were traced (QUOTATION_TRACE) since its layout
  bool traced_ = false;
  uint8_t lastExtra_[FuturesExtra::Size] = {};
  uint8_t lastRecord_[FuturesRecord::Size] = {};
};
