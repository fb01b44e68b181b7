/*
 * Builds the formulas of the set, registers them in a formula map and records their sources in the
 * folder's default store. Both entry functions go through EnterSystemFormula for each formula.
 * EnterSystemFormulas skips only what the map holds, while EnterLaterSystemFormulas also takes a
 * recorded source as the sign that a formula was given before. Neither calls IsFirstStart, so the
 * choice between them is the caller's.
 */
#include "formulary/manager/SystemFormulas.h"

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/manager/FormulaDefaults.h"
#include "formulary/manager/FormulaTree.h"
#include "formulary/manager/FormularyState.h"

namespace {

// The set repeats these values as plain data; a mismatch with the engine's constants stops the
// build.
static_assert(systemset::MainChart == STYLE_MAIN_CHART && systemset::OwnPane == STYLE_OWN_PANE,
              "the set's chart placements are the engine's");
static_assert(systemset::Technical == KIND_TECHNICAL && systemset::TradingSystem == KIND_TRADING_SYSTEM,
              "the set's kinds are the engine's");

// The kind trees whose files a program folder holds once it has started.
const char* const kKindTreeNames[] = {"技术指标", "交易系统", "条件选股", "五彩Ｋ线"};

}  // namespace

const SystemFormula* SystemFormulas(int* count) {
  if (count) *count = static_cast<int>(sizeof SystemFormulaSet / sizeof SystemFormulaSet[0]);
  return SystemFormulaSet;
}

bool IsFirstStart(const CString& folder) {
  for (const char* name : kKindTreeNames) {
    const CFormulaKindTree tree(name, KindOfRootName(name));
    // One existing tree file is enough to rule out a first start.
    if (::GetFileAttributes(tree.FilePath(folder)) != INVALID_FILE_ATTRIBUTES) return false;
  }
  return true;
}

namespace {

// Enters one formula of the set under its key: its parameters, source,
// chart placement and description; an indicator is frequently used and the
// host hears of it. Its source goes to the default store.
CExpValue* EnterSystemFormula(CMapVariabile* formulas, const SystemFormula& entry, FormulaDefaultStore& defaults) {
  auto* formula = new CExpression;
  formula->SetName(entry.name);
  formula->m_cKind = entry.kind;
  formula->SetDescription(entry.description);
  // the parameters first: the source names them
  for (const SystemParam& param : entry.params) {
    // The array has two slots whatever the formula needs: BRKTS fills one with N, and MA leaves
    // both unnamed.
    if (!param.name) continue;
    auto* value = new CNumericValue;
    value->SetMin(param.lowest);
    value->SetMax(param.highest);
    value->SetValue(param.value);
    value->SetStep(1);
    value->AddStyle(VALUE_NUMERIC);
    formula->AddParam(param.name, value);
  }
  formula->SetText(entry.source);  // compiled as the editor stores a formula
  const bool indicator = entry.kind == KIND_TECHNICAL;
  formula->AddStyle(entry.style | (indicator ? STYLE_FAVOURITE : 0));
  auto* value = new CExpValue(formula);
  formulas->AddValue(formula->GetKey(), value);
  if (indicator) NotifyHostFormulaChange(formula, '+');
  // Given later looks this source up under MakeFormulaKey of the same kind and name, so both keys
  // must agree or the formula would count as never given.
  defaults.Write(formula->GetKey(), entry.source, false);
  return value;
}

bool Held(CMapVariabile* formulas, const SystemFormula& entry) {
  CValue* held = nullptr;
  return LookupExpression(formulas, entry.name, entry.kind, held) != FALSE;
}

bool Given(const FormulaDefaultStore& defaults, const SystemFormula& entry) {
  // An absent key and an empty source look the same here: both count as not given.
  return !defaults.Read(MakeFormulaKey(entry.kind, entry.name), "").IsEmpty();
}

}  // namespace

int EnterSystemFormulas(CMapVariabile* formulas, const CString& folder) {
  if (!formulas) return 0;
  FormulaDefaultStore defaults(folder + "FomulaDefault.cfg");
  int count = 0, entered = 0;
  const SystemFormula* set = SystemFormulas(&count);
  for (int i = 0; i < count; ++i) {
    // An empty map gets all seven formulas; one that already holds a technical MA gets six. A
    // skipped formula gets no store entry here, so Given does not become true for it.
    if (Held(formulas, set[i])) continue;
    EnterSystemFormula(formulas, set[i], defaults);
    ++entered;
  }
  return entered;
}

std::vector<CExpValue*> EnterLaterSystemFormulas(CMapVariabile* formulas, const CString& folder) {
  std::vector<CExpValue*> entered;
  if (!formulas) return entered;
  FormulaDefaultStore defaults(folder + "FomulaDefault.cfg");
  int count = 0;
  const SystemFormula* set = SystemFormulas(&count);
  bool givenBefore = false;
  // Settled over the whole set before anything is entered, because entering writes to the same
  // store. If only OPI's source is missing there, OPI alone is entered, provided the map lacks it.
  for (int i = 0; i < count; ++i) givenBefore = givenBefore || Given(defaults, set[i]);
  if (!givenBefore) return entered;
  for (int i = 0; i < count; ++i)
    if (!Held(formulas, set[i]) && !Given(defaults, set[i]))
      entered.push_back(EnterSystemFormula(formulas, set[i], defaults));
  return entered;
}
