// The chart settings' objects of the formula library: its three tables, the
// data source and the formula lookups. Kept apart because the formula
// library's headers carry their own instrument key.
#include "formulary/engine/DataSource.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "quotation/chart/ChartSettings.h"

namespace {
constexpr DWORD DataSourceOptions = 0x120000;

// The common indicator list answers nothing until it is built.
int CommonIndicatorCallback(int, void*) { return 0; }

CValue* FindFormulaValue(CMapVariabile* table, const char* name, int kind) {
  if (!table || !name) return nullptr;
  CString upper(name);
  upper.MakeUpper();
  CValue* value = nullptr;
  if (!LookupExpression(table, upper, kind, value)) return nullptr;
  return value;
}
}  // namespace

void CPublicData::CreateFormulaObjects() { dataSource_ = new CQVDataSource(nullptr, DataSourceOptions); }

void CPublicData::DeleteFormulaObjects() {
  ClearMap(formulaTable_, TRUE);
  ClearMap(secondTable_, TRUE);
  ClearMap(thirdTable_, TRUE);
  formulaTable_ = secondTable_ = thirdTable_ = nullptr;
  delete dataSource_;
  dataSource_ = nullptr;
}

void CPublicData::AddFormulaObjects() {
  formulaTable_ = new CMapVariabile;
  secondTable_ = new CMapVariabile;
  thirdTable_ = new CMapVariabile;
  sharedObjects_.push_back(formulaTable_);
  sharedObjects_.push_back(secondTable_);
  sharedObjects_.push_back(thirdTable_);
  int (*callback)(int, void*) = &CommonIndicatorCallback;
  void* callbackSlot = nullptr;
  memcpy(&callbackSlot, &callback, sizeof callbackSlot);
  sharedObjects_.push_back(callbackSlot);
  sharedObjects_.push_back(dataSource_);
}

CExpression* CPublicData::GetExpression(const char* name, int kind) const {
  CExpValue* formula = dynamic_cast<CExpValue*>(FindFormulaValue(formulaTable_, name, kind));
  return formula ? formula->GetExpression() : nullptr;
}

CMapVariabile* CPublicData::GetExpressionParams(const char* name, int kind) const {
  CExpression* expression = GetExpression(name, kind);
  return expression ? expression->GetParamVar() : nullptr;
}
