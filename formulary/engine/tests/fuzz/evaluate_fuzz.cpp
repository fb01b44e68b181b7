// Fuzz target: a formula compiled and calculated over a small series of
// bars (some prices missing), so every function and operator the text
// reaches runs, not only the parser.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formulary/engine/tests/support.h"

namespace {
std::vector<StockDay> Bars() {
  static const char csv[] =
      "date,open,high,low,close,volume,amount\n"
      "20260101,10,11,9,10.5,100,1000\n"
      "20260102,10.5,12,10,11,0,0\n"
      "20260105,-,-,-,-,-,-\n"
      "20260106,11,11.5,10.5,11,300,3300\n"
      "20260107,11,13,11,12.5,250,3000\n"
      "20260108,12.5,12.5,8,9,900,8500\n"
      "20260109,9,9.5,8.5,9.2,50,460\n"
      "20260112,9.2,9.2,9.2,9.2,0,0\n";
  std::vector<StockDay> bars;
  std::string error;
  ReadBarsCsv(csv, bars, &error);
  return bars;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2000) return 0;
  static EngineSetup engine;
  static std::vector<StockDay> bars = Bars();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<CQVDataSource> source = MakeDataSource(bars);
  SetHostDefaults(source.get(), nullptr);
  {
    CExpression formula;
    AddNumericParams(&formula, "N=3,M=5");
    if (formula.SetText(text.c_str()) == 0) EvaluateLines(formula, source.get());
  }
  SetHostDefaults(nullptr, nullptr);
  return 0;
}
