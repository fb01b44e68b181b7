#pragma once
// Arithmetic trees over series calculated a block of bars at a time (see
// ArithmeticTree.cpp). Internal to the evaluator.
#include "formulary/engine/Expression.h"
#include "formulary/engine/ParseNodes.h"

// Calculates the tree of +, -, * and / under node (an operator of them)
// into result as the operators one by one would, giving its value; false,
// with nothing calculated, when the tree is not one to calculate so.
bool CalcArithmeticTree(CExpression* formula, nodElement* node, CalcContext* result, double* value);
