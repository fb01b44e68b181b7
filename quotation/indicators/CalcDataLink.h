#pragma once
// What the calculation threads read of the market data: an instrument's
// history of a period from the local store, its whole day history, its
// price unit and decimals, its finance and real-time fields and its
// tradable shares. The service reads through one link; the program's link
// reads the store's files (`StoreCalcLink`), tests install fixtures. A
// link is called from the calculation and alarm threads, at the same time.
#include <stdint.h>

#include <vector>

#include "quotation/datalink/QuoteStore.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/indicators/ConditionGroups.h"

namespace indicators {

// The value of a field the link does not know.
constexpr double MissingField = -2147483648.0;

class CalcDataLink {
 public:
  virtual ~CalcDataLink() = default;
  // The bars of the request's period, oldest first; false when there are
  // none. `option` is the request flag 0x20.
  virtual bool ReadHistory(const HistoryAsk& request, bool option, std::vector<store::StockDay>& bars) = 0;
  virtual bool ReadDayHistory(const CodeInfo& code, std::vector<store::StockDay>& bars) = 0;
  virtual int PriceUnit(const CodeInfo& code) = 0;
  virtual int PriceDecimals(const CodeInfo& code) = 0;
  // MissingField when unknown.
  virtual double FinanceValue(const CodeInfo& code, int fieldId) = 0;
  virtual double RealTimeValue(const CodeInfo& code, int fieldId) = 0;
  virtual double TradableShares(const CodeInfo& code) = 0;
  // A copy of the instrument's finance record as the program's finance
  // table keeps it (the record the formulas' finance and capital functions
  // read); false when it has none.
  virtual bool FinanceRecord(const CodeInfo& /*code*/, std::vector<uint8_t>& /*record*/) { return false; }
  // A copy of the instrument's snapshot in the store (its stored fields,
  // other record and real-time record: what a formula's DYNAINFO reads);
  // false when there is none.
  virtual bool Snapshot(const CodeInfo& /*code*/, store::StockSnapshot& /*snapshot*/) { return false; }
};

// The local store's files and the program's finance table. History files
// are read under the store's file lock.
class StoreCalcLink : public CalcDataLink {
 public:
  bool ReadHistory(const HistoryAsk& request, bool option, std::vector<store::StockDay>& bars) override;
  bool ReadDayHistory(const CodeInfo& code, std::vector<store::StockDay>& bars) override;
  int PriceUnit(const CodeInfo& code) override;
  int PriceDecimals(const CodeInfo& code) override;
  double FinanceValue(const CodeInfo& code, int fieldId) override;
  double RealTimeValue(const CodeInfo& code, int fieldId) override;
  double TradableShares(const CodeInfo& code) override;
  bool FinanceRecord(const CodeInfo& code, std::vector<uint8_t>& record) override;
  bool Snapshot(const CodeInfo& code, store::StockSnapshot& snapshot) override;
};

// The values the real-time items read of an instrument's snapshot in the
// store (its stored fields, other record, real-time record and figures).
RealTimeItemInput SnapshotItemInput(const CodeInfo& code, const store::StockSnapshot& snapshot);

}  // namespace indicators
