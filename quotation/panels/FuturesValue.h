#pragma once
// CDrawRFuturesValue, the statistics table of a futures instrument
// (sub-page 40024, 值): the 10-, 20- and 50-day average prices, the month's
// and the 52 weeks' highs and lows, from its statistics request (0x060A).
// The arrows scroll its rows (left and right by a block when it has two).
#include "quotation/panels/QuoteTableBase.h"

class CDrawRFuturesValue : public CDrawRTable {
  DECLARE_DYNCREATE(CDrawRFuturesValue)
 public:
  CDrawRFuturesValue();
  explicit CDrawRFuturesValue(const RECT& rect);

  // Seven rows; with page style bit 4 indented labels in blocks of 4 and 3.
  int InitLayout(CQVView* view);
  // The 28-byte statistics request; the instrument through `stockOut`.
  void* MakeAskData(void* stockOut, int serial, int b, int16_t* length, int c, int d, int e) override;
  // Writes the seven values of a statistics answer against its reference.
  void FillStatistics(const uint8_t* answer, int length, CDC* dc);
  void OnAnswerData(const void* notification, CQVView* view) override;
  // Moves the first row shown: up and down by a row, left and right by a
  // block. 1 when the key moved it.
  int OnKey(UINT key, UINT repeat, UINT flags, CQVView* view) override;
};
