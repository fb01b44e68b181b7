#pragma once
// The formula engine as one calculation thread uses it: a data source of
// its own holding the bars of the current instrument, and per condition the
// engine's prepared output lines. A condition is tested with the engine's
// condition tests (its comparison number chooses one; 6, 7 and numbers
// outside 0 to 10 never hold); its formula's lines can be read at the last
// bar or copied whole. Each evaluator belongs to one thread, which it makes
// the engine's host of: it asks no window (no formula reaches a window from
// a worker thread) and answers from the run's data link with copies (the
// finance record, the snapshot of the loaded instrument, price unit and
// decimals).
#include <afx.h>
#include <stdint.h>

#include <functional>
#include <memory>
#include <vector>

#include "formulary/engine/FormulaValue.h"
#include "quotation/indicators/SuccResult.h"

class CMapVariabile;
class CQVDataSource;
class FormulaHost;
class SingleSelCondition;
class LineNameList;

namespace indicators {

class CalcDataLink;

// Where the engine's data sources find an instrument's success dates
// (`CQVDataSource::LoadSuccessList`): the lists of this finder; none
// without one.
using SuccessFinder = std::function<bool(const CString& code, std::vector<SuccResult>* list)>;
void SetDataSourceSuccessFinder(SuccessFinder finder);

// The engine's state of one condition for the current run.
class EngineCondition;
struct EngineConditionDeleter {
  void operator()(EngineCondition* condition) const;
};
using EngineConditionPtr = std::unique_ptr<EngineCondition, EngineConditionDeleter>;

class FormulaEvaluator {
 public:
  // `formulas` null: the engine's shared formula map.
  explicit FormulaEvaluator(CMapVariabile* formulas);
  ~FormulaEvaluator();
  FormulaEvaluator(const FormulaEvaluator&) = delete;
  FormulaEvaluator& operator=(const FormulaEvaluator&) = delete;

  // Makes this evaluator the engine's host of the calling thread, and its data
  // source the one the thread's formulas fall back on; when the evaluator
  // goes, the thread gets back the host and data source it had before.
  void BindToThread();
  // Only the data source, for a calculation on its caller's thread (the
  // thread keeps its host, a run's evaluator's included); the thread gets
  // its own data source back when this goes.
  void BindSourceToThread();
  // The link the bound thread's finance records come from (none: no
  // finance record, so no capital either).
  void SetLink(CalcDataLink* link);

  // The bars the formulas see: `count` 40-byte day records, prices in
  // `priceUnit`, the instrument's 8-byte key; `kindBits` becomes the data
  // source's flag word.
  void SetBars(const void* bars, int count, int priceUnit, int decimals, const void* code, uint32_t kindBits);
  int BarCount() const;
  // The date of each loaded bar.
  std::vector<int32_t> Dates() const;
  void SetAllBars(bool allBars);
  // The counter the engine numbers the sorted lines of a formula with.
  int& LineCounter();

  // Prepares a condition; its lines are resolved on the first evaluation.
  // With `names`, every line flagged for sorting is numbered from the line
  // counter into it and its last value is kept there.
  EngineConditionPtr Prepare(const SingleSelCondition& condition, LineNameList* names = nullptr);
  // Runs the condition's test over the loaded bars (a data-field condition
  // compares `valueText`); appends the successes; the test's result.
  int Test(EngineCondition& condition, const char* valueText, std::vector<SuccResult>& successes);
  // Evaluates the condition's formula; the first output line's value at
  // the last bar, or false when there is none.
  bool LastValue(EngineCondition& condition, double* value);
  // Evaluates the condition's formula and copies its first, second and
  // third output lines; false when the first is missing or empty.
  bool Lines(EngineCondition& condition, std::vector<DoubleValue> lines[3]);
  // A built-in function of the engine by its upper-case name over the
  // loaded bars up to `bar`: the series functions OPEN, CLOSE, LOW, HIGH,
  // VOL and AMOUNT give their bar's value, the others are called with the
  // numeric arguments. False when the engine has no such function or it
  // gives no value; `status` gets the function's own (TextStatus for a
  // date).
  bool CallBuiltIn(const char* name, const std::vector<double>& arguments, int bar, double* value, int* status);

 private:
  struct Data;
  std::unique_ptr<Data> data_;
  // What the bound thread had before, given back at the end (must be
  // destroyed on that thread).
  bool hostBound_ = false;
  bool sourceBound_ = false;
  FormulaHost* previousHost_ = nullptr;
  CQVDataSource* previousSource_ = nullptr;
};

// The column function of an engine function's name (upper case), for the
// report columns of a technical sort: it calls the function through the
// run's evaluator. Null for a name the engine has no function of.
struct ColumnCall;
using ColumnFunctionPointer = DoubleValue* (*)(DoubleValue* result, const ColumnCall& call, int* status);
ColumnFunctionPointer BuiltInColumnFunction(const CString& name);

}  // namespace indicators
