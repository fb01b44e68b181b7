#pragma once
// CDrawRFuturesTotalTable, the open and close totals of a futures instrument
// (sub-page 40028, 多空统计表): total and current volume, open interest and
// its change since the last update, the current settlement, today's opened
// and closed volume, long and short opening and closing, outer and inner
// volume. It takes its instrument's real-time answers and pushes.
#include "quotation/panels/QuoteTableBase.h"

class CDrawRFuturesTotalTable : public CDrawRTable {
  DECLARE_DYNCREATE(CDrawRFuturesTotalTable)
 public:
  CDrawRFuturesTotalTable();
  explicit CDrawRFuturesTotalTable(const RECT& rect);

  int InitLayout(CQVView* view);
  // A new instrument starts without a last open interest.
  void SetStocks(const StockUserInfo* records, int count, CQVView* view) override;
  void FillTotals(const uint8_t* record, const uint8_t* extra, CDC* dc);
  void OnAnswerData(const void* notification, CQVView* view) override;
  int32_t GetLastOpenInterest() const { return lastInterest_; }

 private:
  int32_t lastInterest_ = 0;
};
