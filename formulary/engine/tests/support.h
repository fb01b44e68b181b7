#pragma once
// Helpers shared by the engine's tests and its debugging tool: a printer of
// compiled trees and of the error list, host hooks that allocate as the
// formula manager's own pair does, and a fixture with the shared maps.
#include <functional>
#include <string>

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
