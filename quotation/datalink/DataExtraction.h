#pragma once
// Period extraction of the local store: builds the bars of a longer period
// (N days, weeks, months, N x 5 minutes, N minutes) from the stored bars of
// a base period. Weeks run to the following Sunday, months by the calendar
// month, minute bars end at multiples of the bar length in trading time
// (the kind's trading sections, or 9:30-11:30 and 13:00-15:00 without a
// kind), and the opening minute is a bar of its own; a bar takes records of
// one trading day in trading order (a night session's evening belongs to
// the trading day after its calendar date). Results stay valid
// until the next extraction into the same buffer. One process-wide
// instance; user-interface thread only.
#include <afx.h>
#include <stdint.h>

#include <vector>

#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace store {

// Period type codes of a history request.
namespace PeriodType {
constexpr int16_t Days = 16;
constexpr int16_t FiveMinutes = 48;
constexpr int16_t Minutes = 192;
constexpr int16_t Seconds = 224;
}  // namespace PeriodType
constexpr int16_t WeekDays = 7;
constexpr int16_t MonthDays = 30;

// What extraction reads of a history request.
struct ExtractionRequest {
  CodeInfo code;
  int16_t periodCount;  // N
  int16_t periodType;
};

class CDataExtraction : public CObject {
 public:
  // The records of the requested period, or null (no records or request, a
  // buffer other than 0, 1 or 2, or a period in seconds).
  const std::vector<StockDay>* Extract(StockDay* records, int count, const ExtractionRequest* request, int buffer,
                                       int exRightsMode);

 private:
  // The base records of the next merged record, from the cursor on.
  int GroupSize(const StockDay* records, int count, const ExtractionRequest& request) const;

  int consumed_ = 0;
  const StockDay* last_ = nullptr;
};

CDataExtraction& GetDataExtraction();

// Merges `count` consecutive base records into one.
StockDay MergeRecords(const StockDay* records, int count);
// Trading-minute index of a time HHMM for the instrument, -1 outside trading.
int TradingMinuteIndex(const CodeInfo& code, int hhmm);

}  // namespace store
