#pragma once
// The formulas a fresh program folder starts with: the technical indicators
// of the K-line page's figures (MA over the prices, VOL, MACD, KDJ, and OPI
// of the open interest) with the sources the chart draws them by, and two
// trade systems for the evaluation and "交易优选" (a moving-average cross and
// a channel breakout, each with its parameters). They are entered on the
// first start only, when the Setting folder holds none of the kind tree
// files yet; afterwards the tree files hold them like any other formula. A
// folder that was given the set once gets, at a later start, the formulas
// that joined the set since.
#include <afx.h>

#include "formulary/manager/SystemFormulaSet.h"

#include <vector>

class CExpValue;
class CMapVariabile;

// The set, in the order it goes into the tree and the common indicators.
const SystemFormula* SystemFormulas(int* count);

// True when folder (with its trailing separator) holds none of the four
// kind tree files: the program's first start there.
bool IsFirstStart(const CString& folder);

// Enters the set into formulas, each under its key unless a formula of that
// kind and name is held already (the user's own stays as it is), tells the
// host of each new indicator as frequently used, and writes its source to
// the default store of the folder, so that "恢复缺省" brings it back.
// Returns the number entered.
int EnterSystemFormulas(CMapVariabile* formulas, const CString& folder);

// At a later start: when the folder was given the set before (the default
// store holds the source of one of its formulas), enters, as above, each
// formula of the set it has never had: one the map does not hold and whose
// key the default store has never held (a formula the user deleted keeps
// its source there, and stays deleted). A folder whose formulas were never
// ours gets nothing. The values entered, for their kind trees.
std::vector<CExpValue*> EnterLaterSystemFormulas(CMapVariabile* formulas, const CString& folder);
