#pragma once
// CDrawRForeignForm, the quote form of the right-bottom pane for the
// foreign-exchange class (0x8000, whose 24-byte real-time record holds open,
// high, low, last, buy and sell) and for the gold bourses 0x6300 and 0x5100
// (the stock layout): ten rows of sell and buy price, last, change, change
// percent, amplitude, previous close (previous settlement, "昨结", once the
// form is international), open, high and low, in one column or five blocks
// of two. It is a stock quote form with its own layout and its own two
// fills; requests and answers are the stock form's.
#include "quotation/panels/QuoteForm.h"

// Offsets of the 24-byte real-time record of the foreign-exchange class.
namespace ForexRecord {
constexpr int Open = 0, High = 4, Low = 8, Last = 12, Buy = 16, Sell = 20;
constexpr int Size = 24;
}  // namespace ForexRecord

class CDrawRForeignForm : public CDrawRStockForm {
  DECLARE_DYNCREATE(CDrawRForeignForm)
 public:
  CDrawRForeignForm();
  explicit CDrawRForeignForm(const RECT& rect);

  // The international form (bourse 0x6300) labels its reference "昨结"; set
  // before InitLayout, and kept for later instruments.
  void SetInternational(bool international) { international_ = international; }
  bool IsInternational() const { return international_; }
  // The general fill: sell and buy from the record's own fields (the
  // foreign-exchange class) or the first levels, amplitude over the low.
  void FillQuote(const uint8_t* record, const uint8_t* extra, CDC* dc, int32_t reference) override;
  // The fill of bourse 0x6300: sell is bid 1, buy ask 1, amplitude over
  // the reference with the sign of the change.
  void FillQuoteAlt(const uint8_t* record, const uint8_t* extra, CDC* dc, int32_t reference) override;
  // Lays the ten rows out in one column, or nonzero `horizontal`: five
  // blocks of two rows side by side. Answers DefineTable's result.
  virtual int InitLayout(CQVView* view, int horizontal);
  int DefineForm(CQVView* view) override { return InitLayout(view, horizontal_); }

 private:
  void FillRows(const uint8_t* record, CDC* dc, int32_t reference, bool international);
  bool international_ = false;
  int16_t horizontal_ = 0;
};
