/*
 * Stores column values and texts by column id and evaluates column functions into that store. A
 * run adds the columns, calls Reset before each item, and lets Evaluate (one bar) or EvaluateBlock
 * (a block's members) fill in what the function yields. Clone makes the separate copy.
 */
#include "quotation/indicators/ResultHolder.h"

#include <cmath>

#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace indicators {

int32_t FormulaIndicatorSortResult::AddColumn(int32_t id, const CString& name) {
  auto column = std::make_unique<FormulaVarColData>();
  column->id = id;
  column->name = name;
  columns_.push_back(std::move(column));
  return id;
}

void FormulaIndicatorSortResult::SetValue(int32_t id, const double* value) {
  if (!value) return;
  // Indexing the map creates an empty slot for a new id; the next line fills it.
  std::unique_ptr<QelDrawData>& slot = values_[id];
  if (!slot) slot = std::make_unique<QelDrawData>();
  slot->value.m_dValue = *value;
}

void FormulaIndicatorSortResult::SetText(int32_t id, const CString& text) {
  std::unique_ptr<CString>& slot = texts_[id];
  if (!slot) slot = std::make_unique<CString>();
  *slot = text;
}

// Null only if no value was ever set for the id. After a Reset the record is still there and holds
// kNoValue, so a reader must check for that too.
const QelDrawData* FormulaIndicatorSortResult::FindValue(int32_t id) const {
  auto found = values_.find(id);
  return found == values_.end() ? nullptr : found->second.get();
}

const CString* FormulaIndicatorSortResult::FindText(int32_t id) const {
  auto found = texts_.find(id);
  return found == texts_.end() ? nullptr : found->second.get();
}

// Keeps the entries and the columns, so the next item reuses them without allocating.
void FormulaIndicatorSortResult::Reset() {
  for (auto& entry : values_) entry.second->value.m_dValue = kNoValue;
  for (auto& entry : texts_) entry.second->Empty();
}

void FormulaIndicatorSortResult::Free() {
  word = 0;
  columns_.clear();
  values_.clear();
  texts_.clear();
}

std::unique_ptr<FormulaIndicatorSortResult> FormulaIndicatorSortResult::Clone() const {
  auto copy = std::make_unique<FormulaIndicatorSortResult>();
  copy->word = word;
  for (const auto& column : columns_) copy->AddColumn(column->id, column->name);
  for (const auto& entry : values_) copy->SetValue(entry.first, &entry.second->value.m_dValue);
  for (const auto& entry : texts_) copy->SetText(entry.first, *entry.second);
  return copy;
}

// Leaves the holder untouched when the function gives no value, so the column stays as Reset left
// it.
int FormulaColumnItem::Evaluate(FormulaIndicatorSortResult* holder, int bar, FormulaEvaluator* evaluator) {
  if (!holder || !function) return -1;
  CalcArgument argument;
  argument.SetKind(CalcArgument::kColumnBar);
  argument.m_nFirst = bar;
  ColumnCall call;
  call.argument = &argument;
  call.arguments = &arguments;
  call.evaluator = evaluator;
  int status = 1;
  DoubleValue result;
  // A value counts only if the function returned the very record it was given.
  if (function(&result, call, &status) == &result && result.m_dValue != kNoValue) {
    if (status == TextStatus) {
      CString text;
      // Shown without decimals: 1234.0 becomes "1234".
      text.Format("%.0f", result.m_dValue);
      holder->SetText(id, text);
    } else {
      holder->SetValue(id, &result.m_dValue);
    }
  }
  return status;
}

int FormulaColumnItem::EvaluateBlock(FormulaIndicatorSortResult* holder, const std::vector<const void*>* records,
                                     const std::vector<StockUserInfo*>& entries) {
  if (!holder || !function || !records) return -1;
  ColumnCall call;
  call.members = records;
  call.arguments = &arguments;
  int status = 1;
  DoubleValue result;
  const bool valued = function(&result, call, &status) == &result && result.m_dValue != kNoValue;
  if (status == BlockValueStatus || status == BlockValueStatusAlso) {
    if (valued) holder->SetValue(id, &result.m_dValue);
    // Both block value statuses are turned into 1 for the caller, with or without a value.
    return 1;
  }
  if (!valued) return status;
  // Any other status makes the value a position in `entries`: 2.7 is cut to 2, the third member. A
  // position outside the list sets no text.
  const double whole = std::trunc(result.m_dValue);
  if (whole < 0 || whole >= static_cast<double>(entries.size())) return status;
  const StockUserInfo* entry = entries[static_cast<size_t>(whole)];
  if (!entry) return status;
  const StockUserInfo* known = GetStockByCodeInfo(&entry->codeInfo, 0);
  // Falls back to the code when the instrument is not found in the stock list.
  holder->SetText(id, known ? known->GetName() : entry->codeInfo.GetCode());
  return status;
}

}  // namespace indicators
