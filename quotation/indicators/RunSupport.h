#pragma once
// What the runs of the calculation service share: the thread's evaluator
// and condition groups, loading an instrument's bars for a condition,
// running a condition's test, and giving ids to formula columns. Used only
// by the service's own sources.
#include <afx.h>

#include <memory>
#include <vector>

#include "quotation/indicators/FormulaCalc.h"
#include "quotation/indicators/FormulaEvaluator.h"

namespace indicators {

// The ids of data fields read from the real-time record.
constexpr int FirstRealTimeField = 10000;
constexpr int LastRealTimeField = 10151;

struct RunData {
  explicit RunData(CFormulaCalc& service) : calc(service), evaluator(service.Formulas()) {
    evaluator.SetLink(&service.Link());
    evaluator.BindToThread();
  }
  CFormulaCalc& calc;
  FormulaEvaluator evaluator;
  ConditionGroups groups;
};

// The field id a data-field condition names.
int DataFieldId(const CalcRetData& data);
// A field value as the tests compare it ("%.3f").
CString FieldText(double value);

// Gives the evaluator the bars [first, first + count) of an instrument.
void LoadBars(RunData& run, CalcRetData& data, const StockUserInfo& stock, const std::vector<store::StockDay>& bars,
              int first, int count);
// Runs the condition's test over what is loaded (a data-field condition
// compares `valueText`); its result, also kept in the record.
int RunTest(RunData& run, CalcRetData& data, const char* valueText);
// The first output line's value at the last loaded bar; false when none.
bool RunLastValue(RunData& run, CalcRetData& data, double* value);

// Numbers the columns from the counter (reported with one past the last);
// false without holder or columns.
bool AssignColumns(CFormulaCalc& calc, FormulaIndicatorSortResult* holder,
                   const std::vector<FormulaColumnItem*>& items);
// The columns keep their ids.
bool AddColumns(CFormulaCalc& calc, FormulaIndicatorSortResult* holder, const std::vector<FormulaColumnItem*>& items);

// The holders as the progress record lists them.
std::vector<FormulaIndicatorSortResult*> HolderList(
    const std::vector<std::unique_ptr<FormulaIndicatorSortResult>>& owned);

}  // namespace indicators
