#pragma once
// The settings' formula table is the program's one table and outlives every
// test: a test that adds formulas to it (EnsureSettingsFormula, AddExpression)
// would leave them to whichever test runs next. The guard notes the table's
// keys when it is made and takes out every key added since when it goes.
#include <set>
#include <string>
#include <vector>

#include "formulary/engine/FormulaMaps.h"
#include "quotation/chart/ChartSettings.h"

class KLineFormulaTableGuard {
 public:
  KLineFormulaTableGuard() { kept_ = Keys(); }
  ~KLineFormulaTableGuard() {
    CMapVariabile* table = GetPublicData()->GetFormulaTable();
    if (!table) return;
    for (const std::string& key : Keys()) {
      if (kept_.count(key)) continue;
      CValue* value = nullptr;
      // the value stays allocated, kept until the program ends: a formula's
      // compiled state may still point at it (the tests' own removals leave
      // theirs the same way)
      if (table->Lookup(key.c_str(), value)) {
        table->RemoveFromOrder(value);
        Retired().push_back(value);
      }
      table->RemoveKey(key.c_str());
    }
  }
  KLineFormulaTableGuard(const KLineFormulaTableGuard&) = delete;
  KLineFormulaTableGuard& operator=(const KLineFormulaTableGuard&) = delete;

 private:
  static std::vector<CValue*>& Retired() {
    static std::vector<CValue*> values;
    return values;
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
