#pragma once
// The registry of built-in functions: one function node per name (aliases
// registered separately) with the function's id, its declared argument count
// and its handler, put into the engine's function map. Handlers are free
// functions that keep no state between calls (FunctionHandler, ValueNodes.h).
#include <afx.h>

#include "formulary/engine/ValueNodes.h"

class CMapVariabile;

// The id of the functions added last.
constexpr WORD kLateFunctionId = 65535;

// Fills the map, in the registry's order; a name already present is replaced
// (its old node destroyed).
void RegisterBuiltinFunctions(CMapVariabile* functions);

// The number of names the registry puts into a map.
int BuiltinFunctionCount();

// The class the handlers are grouped under; it has no data of its own.
class CSystemFun : public CObject {
  DECLARE_DYNCREATE(CSystemFun)
};

// The engine's one built-in function holder, made on first use.
CSystemFun* GetSystemFunctions();
