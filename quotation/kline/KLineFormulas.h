#pragma once
// The indicators of the K-line figures over the formula engine: an
// indicator object bound once to a formula (the chart settings' formula of
// that name, else the pane's own text of the common indicators), calculated
// over a figure's bars. Line values are kept as integers in the figure's
// value unit (prices times the price unit), the no-value marker INT32_MAX.
#include <memory>
#include <string>

#include "quotation/kline/KLineIndicators.h"

// The text of a common indicator ("MA", "VOL", "MACD", "KDJ", "OPI") or of
// one the program added; null for another name.
const char* DefaultIndicatorText(const char* name);
// Adds, replaces or (null text) removes the program's own text of a name.
void SetIndicatorText(const char* name, const char* text);

// Makes sure the engine can compile and calculate in this program: a
// function map when none is published and host hooks when none are set.
void EnsureFormulaEngine();

class CTechAnalysisFormula : public CTechAnalysisObj {
 public:
  // An object of the named technical indicator; unbound for an empty name.
  explicit CTechAnalysisFormula(const char* name, CDrawTechKLine* figure = nullptr);
  ~CTechAnalysisFormula() override;

  // Binds the formula once: later calls keep the first binding. False when
  // no formula of the name compiles; a later call looks for it again.
  bool Bind();
  bool IsBound() const { return formula_ != nullptr; }
  // The longest of the formula's parameters below `below`, or of the
  // object's own.
  int LookBack(int below) const override;
  // Binds the object to the formula of a name and kind (1 technical, 2
  // selection, 4 trading system, 8 coloured bars): 1 when it did, also for
  // a formula not there yet (calculations look for it again). 0 and nothing
  // changes for an empty name, another kind, or an object bound to another
  // name or kind; the same name again reads the formula anew.
  int SetExpression(const char* name, int kind);
  int Kind() const { return kind_; }
  int GetKind() const override { return kind_; }
  // The chart settings' formula of the object's name and kind; null for an
  // unnamed object or when the settings have no such formula (also while the
  // object draws the program's own text of a common indicator).
  const CExpression* GetExpression() const override;
  // Drops the binding of a named object so that the next calculation reads
  // the formula anew; 0 for an unnamed object.
  int OnSettingsChange(int first, int second, const uint8_t* record) override;
  int BindCount() const { return binds_; }
  // When `told` is the formula of the chart settings the object was last
  // bound to and the settings' table holds it under another name now (the
  // formula library renamed it), the object takes that name: true. `told`
  // may be any pointer; it is read only once the table holds it.
  bool FollowRename(const void* told);
  bool OnPriceScale() const override;
  // "(" and the bound formula's parameters and ")"; empty without any.
  const std::string& ParamText() const { return paramText_; }
  // The formula's drawn lines over the bars, each value times `scale`, in
  // the drawing context of the object's figure. Answers the number of
  // lines. With `changed` pointing to 1 (a new cursor bar) an object none
  // of whose lines follows the cursor keeps its lines and calculates
  // nothing; whenever lines that follow the cursor were calculated,
  // `changed` becomes -1 (the whole figure is to be drawn again).
  int Calculate(const KLineBar* bars, int count, int priceUnit, double scale, int* changed = nullptr);

 private:
  // Lets go of a formula of the settings' table that is no longer there
  // under the object's name and kind (deleted, or renamed unheard).
  void DropStaleFormula();

  void* formula_ = nullptr;  // the engine's formula, owned when own_
  // the address of the settings' formula last bound, kept when the binding
  // is dropped; never read through
  const void* shared_ = nullptr;
  bool own_ = false;
  int kind_ = 1;
  int binds_ = 0;
  std::string paramText_;
};

// An object of a figure bound to the formula of a name and kind (1, 2, 4 or
// 8): made unbound first, since a named object keeps the kind it was made
// with (the technical one) and a trading system or coloured bars would find
// no formula of theirs.
CTechAnalysisFormula* MakeFormulaOfKind(const char* name, int kind, CDrawTechKLine* figure);

// The maker of the trend figures' dropped formulas (installed by
// `InstallTrendFormulas`): an indicator bound by the formula's name and kind
// (1, 2, 4 or 8; another kind is refused), calculated by the formula engine
// over the trend pane's minute records. The chart settings' formula of that
// name and kind is looked up at every calculation, so a recompiled formula
// is taken; without one a common indicator draws the program's own text.
void InstallTrendFormulas();

// The chart settings' technical formula of a common indicator's name,
// entered from the program's own text when the settings have none (as the
// formula library enters its formulas); null for another name.
CExpression* EnsureSettingsFormula(const char* name);
