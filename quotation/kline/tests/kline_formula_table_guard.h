#pragma once
// The settings' formula table is the program's one table and outlives every
// test: a test that adds formulas to it (EnsureSettingsFormula, AddExpression)
// would leave them to whichever test runs next. The guard notes the table's
// keys when it is made and takes out every key added since when it goes.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "formulary/engine/FormulaMaps.h"
#include "quotation/chart/ChartSettings.h"

class KLineFormulaTableGuard {
 public:
  KLineFormulaTableGuard() { kept_ = Keys(); }
  ~KLineFormulaTableGuard() {
    CMapVariabile* table = GetPublicData()->GetFormulaTable();
    if (!table) return;
    // the keys added since, with their values as the table holds them
    std::vector<std::pair<std::string, CValue*>> added;
    POSITION at = table->GetStartPosition();
    while (at) {
      CString key;
      CValue* value = nullptr;
      table->GetNextAssoc(at, key, value);
      if (!kept_.count(key.GetString())) added.emplace_back(key.GetString(), value);
    }
    for (const auto& [key, value] : added) {
      // the value stays allocated, kept until the program ends: a formula's
      // compiled state may still point at it (the tests' own removals leave
      // theirs the same way)
      if (value) {
        table->RemoveFromOrder(value);
        Retired().push_back(value);
      }
      table->RemoveKey(key.c_str());
    }
  }
  KLineFormulaTableGuard(const KLineFormulaTableGuard&) = delete;
  KLineFormulaTableGuard& operator=(const KLineFormulaTableGuard&) = delete;

 private:
  // never destroyed, so that the values stay reachable through the
  // program's end (the leak check runs after the static destructors)
  static std::vector<CValue*>& Retired() {
    static auto* values = new std::vector<CValue*>;
    return *values;
  }
  static std::set<std::string> Keys() {
    std::set<std::string> keys;
    CMapVariabile* table = GetPublicData()->GetFormulaTable();
    if (!table) return keys;
    POSITION at = table->GetStartPosition();
    while (at) {
      CString key;
      CValue* value = nullptr;
      table->GetNextAssoc(at, key, value);
      keys.insert(key.GetString());
    }
    return keys;
  }
  std::set<std::string> kept_;
};
