/*
 * Compiles indicator formulas and runs them over a chart's bars, passing them around as untyped
 * pointers so that callers need no engine types. BindFormula and AddTableFormula prepare the
 * engine through EnsureEngine before compiling; Calculate does not, so it expects a formula that
 * was bound first. Calculate loads the bars into a data source of its own and evaluates the
 * formula's variables in order, collecting the drawn ones. For that time it replaces the engine's
 * default source, which is state shared with other users of the engine.
 */
#include "quotation/kline/FormulaBridge.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "formulary/engine/DataSource.h"
#include "formulary/engine/DrawItem.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/FunctionRegistry.h"
#include "formulary/engine/LineRecords.h"
#include "formulary/engine/ParseNodes.h"
#include "formulary/engine/ValueNodes.h"

namespace formulabridge {

void EnsureEngine() {
  const SharedFormulaMaps& maps = GetSharedMaps();
  if (!maps.functions) {
    // The program's own maps, kept for its life.
    static CMapVariabile* formulas = new CMapVariabile;
    static CMapVariabile* globals = new CMapVariabile;
    static CMapVariabile* functions = [] {
      auto* map = new CMapVariabile;
      RegisterBuiltinFunctions(map);
      return map;
    }();
    // Formula and global maps that are already published stay in use; ours fill in just for the
    // missing ones.
    PublishSharedMaps(maps.formulas ? maps.formulas : formulas, maps.globals ? maps.globals : globals, functions);
  }
  // The hooks are replaced as a pair even when one is set, so that blocks are freed by the
  // counterpart of what allocated them.
  if (!HostAlloc || !HostFree) SetHostHooks(HeapHostAlloc, HeapHostFree);
}

void* HostAllocate(intptr_t source, int kind) { return HeapHostAlloc(source, kind); }
void* HostRelease(void* block, int kind) { return HeapHostFree(block, kind); }

// A shared formula takes precedence and stays the caller's; if it fails to compile, the result is
// null and `text` is not tried. `owned` turns true only after a private compile succeeded, so
// every null result leaves it false.
void* BindFormula(void* shared, const char* name, const char* text, bool& owned) {
  owned = false;
  EnsureEngine();
  if (auto* formula = static_cast<CExpression*>(shared)) {
    // a formula read from the program's formula files is compiled on first use
    if (formula->IsCompiled()) return formula;
    const int errors = formula->Compile();
    ClearErrors();
    return errors == 0 ? formula : nullptr;
  }
  if (!text) return nullptr;
  auto* own = new CExpression;
  own->SetName(name);
  own->m_cKind = KIND_TECHNICAL;
  ClearErrors();
  if (own->SetText(text) != 0) {
    ClearErrors();
    delete own;
    return nullptr;
  }
  owned = true;
  return own;
}

void FreeFormula(void* formula) { delete static_cast<CExpression*>(formula); }

bool AddTableFormula(void* table, const char* name, const char* text) {
  auto* map = static_cast<CMapVariabile*>(table);
  if (!map || !name || !*name || !text) return false;
  EnsureEngine();
  auto* formula = new CExpression;
  formula->SetName(name);
  formula->m_cKind = KIND_TECHNICAL;
  ClearErrors();
  if (formula->SetText(text) != 0) {
    ClearErrors();
    delete formula;
    return false;
  }
  auto* value = new CExpValue(formula);
  // A refusal by the table, such as for a name already present, ends in false, and the new entry
  // is discarded.
  if (AddExpression(map, name, value)) return true;
  delete value;
  return false;
}

bool DescribeFormula(const void* formula, std::string& name, int& kind) {
  const auto* expression = static_cast<const CExpression*>(formula);
  if (!expression) return false;
  name = expression->GetName().GetString();
  // Going through uint8_t keeps a kind byte of 0x80 at 128 where char is signed, instead of -128.
  kind = static_cast<uint8_t>(expression->m_cKind);
  return !name.empty();
}

bool DescribeTableFormula(void* table, const void* formula, std::string& name, int& kind) {
  auto* map = static_cast<CMapVariabile*>(table);
  if (!map || !formula) return false;
  for (POSITION at = map->GetStartPosition(); at;) {
    CString key;
    CValue* value = nullptr;
    map->GetNextAssoc(at, key, value);
    CExpValue* held = AsFormulaValue(value);
    // Addresses are compared first and the caller's pointer is read only after a match, so a stale
    // pointer simply finds nothing.
    if (held && held->GetExpression() == formula) return DescribeFormula(formula, name, kind);
  }
  return false;
}

std::vector<Line> Calculate(void* handle, const void* bars, int count, int priceUnit) {
  std::vector<Line> lines;
  auto* formula = static_cast<CExpression*>(handle);
  if (!formula || !bars || count <= 0) return lines;
  std::vector<StockDay> days(static_cast<size_t>(count));
  // A raw copy: the caller's bars must have exactly the layout and size of StockDay.
  memcpy(days.data(), bars, sizeof(StockDay) * days.size());
  CQVDataSource source(nullptr, SOURCE_DAY_DATES);
  // The bars are those the chart handed to the program's shared source
  // (the engine's default): their instrument is the one whose real-time,
  // finance and capital values the formula reads.
  CQVDataSource* shared = GetDefaultDataSource();
  if (shared && shared->GetStock() && shared->GetStock()->m_code.code[0]) source.SetStock(shared->GetStock(), 0);
  source.LoadBars(days.data(), count, 1, 1, 0, priceUnit > 0 ? priceUnit : 1000, 2, SERIES_ALL, FALSE);
  // Another instrument's data ("CODE$CLOSE") aligns to these very bars.
  struct DefaultSourceScope {
    // The old default is saved before the constructor body replaces it, and the destructor puts it
    // back on every way out, including the early return below. Being declared after `source`, this
    // object is destroyed first, so the default does not outlive its target.
    CQVDataSource* saved;
    explicit DefaultSourceScope(CQVDataSource* own) : saved(GetDefaultDataSource()) {
      SetHostDefaults(own, GetFirstHostHook());
    }
    ~DefaultSourceScope() { SetHostDefaults(saved, GetFirstHostHook()); }
  } defaultSource(&source);
  CMapVariabile* variables = formula->GetVariables();
  if (!variables) return lines;
  // Later lines read the series of earlier ones: every record lives to the end.
  std::vector<std::unique_ptr<FormulaLineData>> records;
  for (int i = 0; i < variables->GetOrderCount(); i++) {
    CValue* variable = variables->GetOrderAt(i);
    records.emplace_back(new FormulaLineData);
    FormulaLineData* record = records.back().get();
    record->m_pDataSource = &source;
    // Runs before the style test, because drawn lines may read variables that are not drawn
    // themselves.
    variable->CalcSeries(&record, 0, 0, nullptr);
    if (!variable->IsStyle(VALUE_DRAWN_LINE)) continue;
    Line line;
    line.name = variables->GetKeyByValue(variable).GetString();
    line.values.assign(static_cast<size_t>(count), NAN);
    if (auto* output = dynamic_cast<CExpValue*>(variable))
      if (CMapVariabile* params = output->GetParamMap()) {
        CalcContext context;
        context.Init(0);
        context.dataSource = &source;
        // Attributes are evaluated once, at the last bar.
        context.index = count - 1;
        for (int k = 0; k < params->GetOrderCount(); ++k)
          if (CValue* param = params->GetOrderAt(k)) line.attributes.push_back(param->GetValue(&context));
      }
    bool any = false;
    // Bars without a finite value, and those beyond a shorter record, keep the NaN they were
    // filled with.
    for (int bar = 0; bar < count && record->m_pValues && bar < record->m_nCount; ++bar) {
      const double v = record->m_pValues[bar].m_dValue;
      if (v != kNoValue && std::isfinite(v)) {
        line.values[bar] = v;
        any = true;
      }
    }
    if (record->m_pValues && record->m_nCount > 0) {
      line.marks = ReadLineMarks(record->m_pValues, std::min(count, record->m_nCount));
    }
    if (!any) {
      // a constant output has one value, not a series
      CalcContext context;
      context.Init(0);
      context.dataSource = &source;
      context.index = count - 1;
      // Reached when no bar had a value; the last bar's context then supplies the single number,
      // and NaN remains if there is none.
      const double v = variable->GetValue(&context);
      if (v != kNoValue && std::isfinite(v)) line.scalar = v;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace formulabridge

namespace formulabridge {

std::string FormatParams(const void* formula) {
  const auto* expression = static_cast<const CExpression*>(formula);
  CMapVariabile* params = expression ? expression->GetParamVar() : nullptr;
  if (!params) return std::string();
  std::string text;
  for (int i = 0; i < params->GetOrderCount(); ++i) {
    CValue* value = params->GetOrderAt(i);
    if (!value) continue;
    CString number;
    // Parameters 5, 10 and 0.5 come out as "5,10,0.5".
    number.Format("%.3f", value->GetValue(nullptr));
    if (!text.empty()) text += ",";
    text += static_cast<const char*>(FormatTrimZeros(number));
  }
  return text;
}

int LongestParam(const void* formula, int below) {
  const auto* expression = static_cast<const CExpression*>(formula);
  CMapVariabile* params = expression ? expression->GetParamVar() : nullptr;
  if (!params) return 0;
  int best = 0;
  for (int i = 0; i < params->GetOrderCount(); ++i) {
    CValue* value = params->GetOrderAt(i);
    if (!value) continue;
    const double v = value->GetValue(nullptr);
    // The limit itself is excluded: of 5, 60 and 250 with `below` 250 the answer is 60. Starting
    // from 0 means negative values do not count, and fractions are cut off.
    if (v < below && v > best) best = static_cast<int>(v);
  }
  return best;
}

bool FormulaHasStyle(const void* formula, uint32_t mask) {
  const auto* expression = static_cast<const CExpression*>(formula);
  // Every bit of `mask` must be set: with mask 9, a style holding just 8 fails. An empty mask
  // gives false.
  return expression && mask && (expression->IsStyle(mask) & mask) == mask;
}

}  // namespace formulabridge
