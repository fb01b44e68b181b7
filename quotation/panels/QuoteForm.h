#pragma once
// CDrawRStockForm, the quote form of the right-bottom pane: five ask and
// five bid levels with their volumes, the order ratio and difference, last
// price, change, volumes, open, high, low, average and the inner and outer
// volumes, in two column groups, in three layouts by form kind (1 stocks,
// 2 bonds, 3 funds). It takes the real-time answers and pushes of its
// instrument, and on a page of an earlier day that day's trend answer
// instead (publishing its previous close for the other tables).
#include "quotation/panels/QuoteTableBase.h"

namespace QuoteFormKind {
constexpr int Foreign = 0, Stocks = 1, Bonds = 2, Funds = 3;
}

// Offsets of the 112-byte real-time record of stocks and listed contracts.
namespace StockRecord {
constexpr int Open = 0, High = 4, Low = 8, Last = 12, Volume = 16, Amount = 20;
constexpr int Bid1 = 24, Ask1 = 64;  // price, volume pairs of 8 bytes
constexpr int LotParameter = 104, Extra = 108;
constexpr int Size = 112;
}  // namespace StockRecord

// Offsets of the 24-byte extra block of a real-time entry.
namespace ExtraBlock {
constexpr int Minute = 0, Seconds = 2, Current = 4, Outer = 8, Inner = 12, Trades = 16, Status = 20;
constexpr int Size = 24;
}  // namespace ExtraBlock

class CDrawRStockForm : public CDrawRTable {
  DECLARE_DYNCREATE(CDrawRStockForm)
 public:
  CDrawRStockForm();
  CDrawRStockForm(const RECT& rect, int kind);

  virtual int DefineForm(CQVView* view);
  // Writes the cells from a real-time record; a previous close below 1 is
  // the instrument's own.
  virtual void FillQuote(const uint8_t* record, const uint8_t* extra, CDC* dc, int32_t previousClose);
  // The fill of bourse 0x6300 instruments: the foreign form's (none here).
  virtual void FillQuoteAlt(const uint8_t* record, const uint8_t* extra, CDC* dc, int32_t previousClose) {}
  void OnAnswerData(const void* notification, CQVView* view) override;
  int GetFormKind() const { return kind_; }

 protected:
  void Fill(const uint8_t* record, const uint8_t* extra, CDC* dc, int32_t previousClose);
  int kind_ = QuoteFormKind::Stocks;
};

// The text of a volume: the whole number up to 10000, then "万", then "亿".
CString ScaledVolumeText(double volume);
