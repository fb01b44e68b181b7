#pragma once
// What the market program lends the formula engine of its own process: the
// readers of its records, the host that answers the engine's data queries
// (instrument, price unit and decimals, day history, finance and ex-rights
// records, the real-time record) and the default data source the engine
// falls back on. Without them every real-time, finance and capital value of
// a formula is missing and a reference to another instrument's data loads
// nothing.
#include <afx.h>

#include <memory>
#include <thread>

#include "formulary/engine/DataSource.h"

namespace indicators {

// The readers over the records the program answers with: the real-time
// record is the store's snapshot of an instrument (store::StockSnapshot:
// the instrument's stored fields with its code at 4, its other record, its
// real-time record, then the finance figures the items need), the finance
// record the foundation's HisFinanceData (its flag, two head words, then
// float figures).
RecordReaders StoreRecordReaders();

// The host of the program's own formulas, bound to the program's quote
// store and tables: the instrument of a code (its exact key, else the code
// in any market; 0 for a code no market lists), the price unit and
// decimals, the day history of the store, the finance and ex-rights records
// and the real-time record (the store's snapshot of the instrument). It
// answers on the thread that made it only: its answers live in buffers of
// its own that the next query overwrites, and every query of another thread
// (a calculation worker) gets 0.
class StoreFormulaHost : public FormulaHost {
 public:
  StoreFormulaHost();
  ~StoreFormulaHost() override;
  INT_PTR Query(UINT code, LPARAM argument) override;

 private:
  struct Answers;
  std::unique_ptr<Answers> answers_;
  std::thread::id owner_;
};

// Makes `host` the engine's process-wide host, installs the store's readers
// and hands the engine its default data source and first host hook; null
// arguments take each back.
void InstallProgramFormulaData(FormulaHost* host, CQVDataSource* defaultSource, void* firstHook);

}  // namespace indicators
