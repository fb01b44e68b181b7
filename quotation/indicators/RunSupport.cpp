/*
 * Helpers that the runs build on. LoadBars must come before RunTest or RunLastValue, which work on
 * the bars the evaluator holds; the engine form of a condition is prepared at its first run and
 * kept in its record.
 */
#include "quotation/indicators/RunSupport.h"

#include <cstdlib>

#include "formulary/engine/SelectionCondition.h"

namespace indicators {

// The id is the number the condition's line starts with; 0 if there is none.
int DataFieldId(const CalcRetData& data) { return data.condition ? atoi(data.condition->m_strLine) : 0; }

// Rounds to three decimals: 12.34567 becomes "12.346".
CString FieldText(double value) {
  CString text;
  text.Format("%.3f", value);
  return text;
}

void LoadBars(RunData& run, CalcRetData& data, const StockUserInfo& stock, const std::vector<store::StockDay>& bars,
              int first, int count) {
  CalcDataLink& link = run.calc.Link();
  data.barCount = count;
  // A count of 0 passes null, as an empty vector has no element to point at. Callers keep `bars`
  // in scope until their last run over them.
  run.evaluator.SetBars(count > 0 ? &bars[static_cast<size_t>(first)] : nullptr, count, link.PriceUnit(stock.codeInfo),
                        link.PriceDecimals(stock.codeInfo), &stock.codeInfo, data.dataKindBits);
}

namespace {
// Needs a condition, so callers check for one first. Later instruments reuse the prepared form.
EngineCondition& Prepared(RunData& run, CalcRetData& data) {
  if (!data.engine) data.engine = run.evaluator.Prepare(*data.condition, data.names.get());
  return *data.engine;
}
}  // namespace

int RunTest(RunData& run, CalcRetData& data, const char* valueText) {
  data.result = data.condition ? run.evaluator.Test(Prepared(run, data), valueText, data.successes) : 0;
  return data.result;
}

bool RunLastValue(RunData& run, CalcRetData& data, double* value) {
  return data.condition && run.evaluator.LastValue(Prepared(run, data), value);
}

bool AssignColumns(CFormulaCalc& calc, FormulaIndicatorSortResult* holder,
                   const std::vector<FormulaColumnItem*>& items) {
  if (!holder || items.empty()) return false;
  const int32_t first = calc.Counter().load();
  for (FormulaColumnItem* item : items) {
    if (!item) continue;
    // Null items use up no number: from 11364, two items with a null between them get 11364 and
    // 11365, and the reported end is 11366.
    item->id = calc.Counter().fetch_add(1);
    holder->AddColumn(item->id, item->name);
  }
  calc.ReportColumns(*holder, first, calc.Counter().load());
  return true;
}

bool AddColumns(CFormulaCalc& calc, FormulaIndicatorSortResult* holder, const std::vector<FormulaColumnItem*>& items) {
  if (!holder || items.empty()) return false;
  for (FormulaColumnItem* item : items)
    if (item) holder->AddColumn(item->id, item->name);
  // Unlike AssignColumns, this reports the last column's own id; a null item at either end counts
  // as 0.
  const int32_t first = items.front() ? items.front()->id : 0, last = items.back() ? items.back()->id : 0;
  calc.ReportColumns(*holder, first, last);
  return true;
}

std::vector<FormulaIndicatorSortResult*> HolderList(
    const std::vector<std::unique_ptr<FormulaIndicatorSortResult>>& owned) {
  std::vector<FormulaIndicatorSortResult*> list;
  // Plain pointers in the same order, valid only while `owned` keeps the holders.
  for (const auto& holder : owned) list.push_back(holder.get());
  return list;
}

}  // namespace indicators
