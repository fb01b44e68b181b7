#pragma once
// Result holders of formula columns: the extra columns a report or
// selection window shows beside each instrument or block. A run gives each
// column an id, evaluates the columns for every item into one holder, and
// the window reads values and texts by column id while it handles the
// progress report. A column has a value, a text, or neither for the
// current item. Holders are filled on one calculation thread; a window
// only ever sees a copy (`Clone`).
#include <afx.h>
#include <stdint.h>

#include <map>
#include <memory>
#include <vector>

#include "formulary/engine/FormulaValue.h"

class StockUserInfo;
class SingleSelCondition;

namespace indicators {

// The first id the runs give to formula columns.
constexpr int32_t FirstColumnId = 11364;
// Statuses a column function reports: a text to show ("%.0f" of the
// value), and a block value to keep as a number.
constexpr int TextStatus = -30000;
constexpr int BlockValueStatus = -10000;
constexpr int BlockValueStatusAlso = -20000;

struct FormulaVarColData {
  int32_t id = 0;
  CString name;
};

struct QelDrawData {
  DoubleValue value;
};

class FormulaIndicatorSortResult {
 public:
  FormulaIndicatorSortResult() = default;
  ~FormulaIndicatorSortResult() { Free(); }
  FormulaIndicatorSortResult(const FormulaIndicatorSortResult&) = delete;
  FormulaIndicatorSortResult& operator=(const FormulaIndicatorSortResult&) = delete;

  int32_t AddColumn(int32_t id, const CString& name);
  // Sets the column's number (created without value first); null does nothing.
  void SetValue(int32_t id, const double* value);
  void SetText(int32_t id, const CString& text);
  const QelDrawData* FindValue(int32_t id) const;
  const CString* FindText(int32_t id) const;
  // Before each item: every value to no value, every text empty.
  void Reset();
  void Free();
  // A deep copy for a window.
  std::unique_ptr<FormulaIndicatorSortResult> Clone() const;

  const std::vector<std::unique_ptr<FormulaVarColData>>& Columns() const { return columns_; }
  int32_t word = 0;

 private:
  std::vector<std::unique_ptr<FormulaVarColData>> columns_;
  std::map<int32_t, std::unique_ptr<QelDrawData>> values_;
  std::map<int32_t, std::unique_ptr<CString>> texts_;
};

// What a column function is given: the argument record of the bar it is
// evaluated at (technical sort: kind `CalcArgument::kColumnBar`, the bar in
// its first member) or the members of a block (block report, no argument
// record), its arguments, and the thread's formula values.
class FormulaEvaluator;
struct ColumnCall {
  const CalcArgument* argument = nullptr;
  const std::vector<const void*>* members = nullptr;  // real-time records of a block's members
  std::vector<double>* arguments = nullptr;
  FormulaEvaluator* evaluator = nullptr;
};
// Computes a column value into `result` and may set `status`; returns
// `result`.
using ColumnFunction = DoubleValue* (*)(DoubleValue* result, const ColumnCall& call, int* status);

struct FormulaColumnItem {
  int32_t id = 0;
  CString name;
  std::vector<double> arguments;
  ColumnFunction function = nullptr;

  // The value at a bar; the status, -1 without holder or function.
  int Evaluate(FormulaIndicatorSortResult* holder, int bar, FormulaEvaluator* evaluator);
  // The value over a block's members (their instrument entries give the
  // name of a member an index points to); the status, -1 without holder,
  // function or members.
  int EvaluateBlock(FormulaIndicatorSortResult* holder, const std::vector<const void*>* records,
                    const std::vector<StockUserInfo*>& entries);
};

// The column list of a request: the formula columns and, for the technical
// sort, the sort items.
struct FormulaColumns {
  std::vector<FormulaColumnItem*> columns;
  std::vector<SingleSelCondition*> sortItems;
};

}  // namespace indicators
