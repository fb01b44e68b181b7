#pragma once
// Arithmetic trees over series calculated a block of bars at a time (see
// ArithmeticTree.cpp). Internal to the evaluator.
#include <memory>

#include "formulary/engine/Expression.h"
#include "formulary/engine/ParseNodes.h"

// Calculates the tree of +, -, * and / under node (an operator of them)
// into result as the operators one by one would, giving its value; false,
// with nothing calculated, when the tree is not one to calculate so.
bool CalcArithmeticTree(CExpression* formula, nodElement* node, CalcContext* result, double* value);

// The series of a call of a spread or MA over a price with a number written
// in the formula (STD(CLOSE,20)), made while an earlier line was calculated
// and kept for the same call in this later line, with the price's cells it
// was made from: the later line takes it only when the price has exactly
// those cells. Taken or not, it is dropped.
struct KeptCall {
  KeptCall() = default;
  ~KeptCall();
  KeptCall(const KeptCall&) = delete;
  KeptCall& operator=(const KeptCall&) = delete;

  const nodElement* call = nullptr;
  PlainCells input;
  int inputLength = 0;
  // The call's series (made by HostAlloc), owned; or, for a spread, its
  // plain doubles.
  DoubleValue* series = nullptr;
  PlainCells plain;
  int length = 0;
};
void DropKeptCall(CExpression* line);
