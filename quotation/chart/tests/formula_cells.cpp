#include "quotation/chart/tests/formula_cells.h"

#include <string>
#include <vector>

#include "formulary/engine/LineRecords.h"
#include "formulary/engine/tests/support.h"

struct FormulaCells::State {
  EngineSetup engine;
  std::vector<StockDay> bars;
  std::unique_ptr<CQVDataSource> source;
  std::unique_ptr<CompiledFormula> compiled;
  FormulaLineData line;
};

FormulaCells::FormulaCells(const char* text) : state_(new State) {
  std::string error;
  const char* days =
      "date,open,high,low,close,volume,amount\n"
      "20240102,10,11,9,9.5,100,1000\n"
      "20240103,10,11,9,10,100,1000\n"
      "20240104,10,11,9,9,100,1000\n"
      "20240105,10,11,9,10.5,100,1000\n"
      "20240108,10,11,9,8,100,1000\n";
  if (!ReadBarsCsv(days, state_->bars, &error)) return;
  state_->source = MakeDataSource(state_->bars);
  SetHostDefaults(state_->source.get(), nullptr);
  state_->compiled.reset(new CompiledFormula(text));
  if (state_->compiled->errors || !state_->compiled->formula.GetVariableAt(0)) return;
  state_->line.m_pDataSource = state_->source.get();
  FormulaLineData* line = &state_->line;
  state_->compiled->formula.GetVariableAt(0)->CalcSeries(&line, 0, 0, nullptr);
}

FormulaCells::~FormulaCells() {
  state_->line.FreeValues();
  state_->compiled.reset();
  SetHostDefaults(nullptr, nullptr);
}

const DoubleValue* FormulaCells::cells() const { return state_->line.m_pValues; }
int FormulaCells::count() const { return state_->line.m_nCount; }
unsigned FormulaCells::flags() const { return state_->line.m_wFlags; }
