#include <mutex>

#include "quotation/datalink/QuoteStore.h"
#include "quotation/datalink/StoreLock.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/indicators/CalcDataLink.h"

namespace indicators {

namespace {

#pragma pack(push, 1)
// The store's history request: period number, records held, records
// wanted, period type and the instrument.
struct StoreHistoryRequest {
  int16_t period;
  int16_t held;
  int32_t reserved;
  int16_t wanted;
  uint16_t periodType;
  CodeInfo code;
};
#pragma pack(pop)
static_assert(sizeof(StoreHistoryRequest) == 20, "the store's history request is 20 bytes");

bool ReadPeriod(const CodeInfo& code, uint16_t multiplier, uint16_t periodType, std::vector<store::StockDay>& bars) {
  StoreHistoryRequest request{};
  request.period = static_cast<int16_t>(multiplier);
  request.wanted = static_cast<int16_t>(store::MaximumHistoryRecords);
  request.periodType = periodType ? periodType : DayPeriodType;
  request.code = code;
  std::lock_guard<std::recursive_mutex> files(store::StoreFilesLock());
  CQVDisk disk;
  bars.clear();
  return disk.ReadHistoryData(&request, store::HistoryMode::WholeFile, bars) && !bars.empty();
}

}  // namespace

bool StoreCalcLink::ReadHistory(const HistoryAsk& request, bool, std::vector<store::StockDay>& bars) {
  return ReadPeriod(request.code, request.multiplier, request.periodType, bars);
}

bool StoreCalcLink::ReadDayHistory(const CodeInfo& code, std::vector<store::StockDay>& bars) {
  return ReadPeriod(code, 1, DayPeriodType, bars);
}

int StoreCalcLink::PriceUnit(const CodeInfo& code) { return GetPriceUnit(&code); }

int StoreCalcLink::PriceDecimals(const CodeInfo& code) { return GetPriceDecimals(&code); }

double StoreCalcLink::FinanceValue(const CodeInfo& code, int fieldId) {
  const HisFinanceData* finance = FindHisFinanceData(&code);
  return finance ? finance->GetItem(fieldId) : MissingField;
}

double StoreCalcLink::RealTimeValue(const CodeInfo&, int) { return MissingField; }

double StoreCalcLink::TradableShares(const CodeInfo& code) {
  const HisFinanceData* finance = FindHisFinanceData(&code);
  return finance ? finance->GetTradableShares(&code) : 0;
}

}  // namespace indicators
