#pragma once
// CDrawRIndexForm, the quote form of a stock-market index in the
// right-bottom pane and the index panes: last, change, volume, amount,
// order ratio and difference, bid and ask lots, the numbers of rising,
// unchanged and falling stocks, previous close, open, high, low and range,
// in two column groups of 11 rows. It takes the index's real-time answers
// and pushes, its index answers (0x0702 to 0x0706) and, on a page of an
// earlier day, that day's trend answer.
#include "quotation/panels/QuoteTableBase.h"

// Offsets of the 80-byte real-time record of stock-market indexes.
namespace IndexRecord {
constexpr int Open = 0, High = 4, Low = 8, Last = 12, Volume = 16, Amount = 20;
constexpr int Rising = 24, Falling = 26, Count = 28, BidLots = 32, AskLots = 36, SecondCount = 58;
constexpr int Size = 80;
}  // namespace IndexRecord

class CDrawRIndexForm : public CDrawRTable {
  DECLARE_DYNCREATE(CDrawRIndexForm)
 public:
  CDrawRIndexForm();
  explicit CDrawRIndexForm(const RECT& rect);

  int DefineIndexForm(CQVView* view);
  // Writes the cells from an index record; a previous close below 1 is
  // the index's own.
  void FillIndex(const uint8_t* record, CDC* dc, int32_t previousClose);
  void OnAnswerData(const void* notification, CQVView* view) override;
};
