#pragma once
// Helpers shared by the engine's tests and its debugging tool: a printer of
// compiled trees and of the error list, host hooks that allocate as the
// formula manager's own pair does, and a fixture with the shared maps.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formulary/engine/DataSource.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/FunctionRegistry.h"
#include "formulary/engine/ParseNodes.h"
#include "formulary/engine/ValueNodes.h"

// A compiled tree as an S-expression: (+ A (* -1 B)), MA(C,5), (: MA5 ...).
std::string PrintTree(const nodElement* node);
// The calling thread's error list, one "code begin end text1 | text2" per line.
std::string PrintErrors();

// Host hooks for tests: series (kind 4) of no-value cells, 32-byte copies of
// drawing blocks (kind 3), and the other kinds the engine asks for.
void* TestHostAlloc(INT_PTR source, int kind);
void* TestHostFree(void* block, int kind);

// The engine as the formula manager sets it up: shared formula, global and
// function maps (the functions registered) and the test host hooks.
class EngineSetup {
 public:
  EngineSetup();
  ~EngineSetup();
  EngineSetup(const EngineSetup&) = delete;
  EngineSetup& operator=(const EngineSetup&) = delete;

  // Adds a formula to the formula map; params "NAME=value" separated by ",".
  CExpression* AddFormula(LPCSTR name, LPCSTR text, BYTE kind = KIND_TECHNICAL, LPCSTR params = "");

  CMapVariabile* formulas;
  CMapVariabile* globals;
  CMapVariabile* functions;
};

// Adds numeric parameters "NAME=value,NAME=value" to a formula.
void AddNumericParams(CExpression* formula, LPCSTR params);

// The bytes an archive stores, and loading from given bytes.
std::string StoreBytes(const std::function<void(CArchive&)>& store);
void LoadBytes(const std::string& bytes, const std::function<void(CArchive&)>& load);

// Little-endian pieces of a stored record.
std::string Int32Bytes(int value);
std::string Int16Bytes(int value);
std::string StringBytes(const std::string& text);

// Compiles text as a formula with the numeric parameters params.
struct CompiledFormula {
  CExpression formula;
  int errors = 0;
  CompiledFormula(LPCSTR text, LPCSTR params = "");
  std::string Tree() const { return PrintTree(formula.GetRoot()); }
};

// Bars read from CSV text with a header line and the columns date, open,
// high, low, close, volume, amount; "-" or an empty field is a missing value.
// Prices are kept in thousandths. False with a message on a malformed line.
constexpr int kCsvPriceUnit = 1000;
bool ReadBarsCsv(const std::string& text, std::vector<StockDay>& bars, std::string* error);
// A data source with the bars loaded (day dates).
std::unique_ptr<CQVDataSource> MakeDataSource(const std::vector<StockDay>& bars);

// Answers the services a data source asks of its host from a table of
// instruments: their records (the program's instrument records), histories,
// finance records (flag 1, then the tradable shares in hundreds) and
// real-time records (the CodeInfo at byte 4).
class InstrumentHost : public FormulaHost {
 public:
  struct Instrument {
    StockUserInfo record;
    std::vector<StockDay> bars;
    StockDayList list{};
    BYTE finance[160] = {};
    BYTE realtime[16] = {};
  };
  std::map<std::string, Instrument> instruments;

  Instrument& Add(const char* code, WORD type, int capitalHundreds, int previousClose = 0);
  INT_PTR Query(UINT code, LPARAM argument) override;

 private:
  Instrument* Find(const char* code);
};

// The drawn lines of a compiled formula calculated over a data source, every
// line of the formula in order so later lines read earlier ones.
struct LineOutput {
  std::string name;
  std::vector<DoubleValue> cells;
};
std::vector<LineOutput> EvaluateLines(CExpression& formula, CQVDataSource* source);
// "NAME" then one "date value" line per bar ("-" without value) for each line.
std::string FormatLines(const std::vector<LineOutput>& lines, const std::vector<StockDay>& bars);
std::string FormatNumber(double value);
