#pragma once
// Pieces every family of built-in function handlers shares: setting the
// result value, the argument skeleton (an empty argument list, a data source
// with bars), one evaluated argument in a sub-context of its own, and safe
// conversions of doubles to bar counts. Internal to the engine's handlers.
#include <climits>
#include <cmath>

#include "formulary/engine/DataSource.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/Handlers.h"
#include "formulary/engine/ParseNodes.h"

inline bool HasValue(double x) { return x != kNoValue; }
// A cell that holds a value other than 0.
inline bool IsTrueCell(double x) { return x != kNoValue && x != 0; }

// x, or no value when x is not a number (an overflow). x - x is 0 for
// every finite x and not a number for the infinities and NaN.
inline double NumberOrNone(double x) { return x - x == 0 ? x : kNoValue; }

// Marks the context's result cells as all numbers or no value (see
// CALC_NUMBERS_ONLY): every cell the function wrote went through
// NumberOrNone or is a cell of an argument.
inline void VouchForCells(CalcContext* ctx) {
  if (ctx->HasSeries()) ctx->flags |= CALC_NUMBERS_ONLY;
}

inline DoubleValue* SetResult(DoubleValue* result, double value) {
  result->m_dValue = value;
  result->m_pAttached = nullptr;
  return result;
}

// An argument list without entries: the status 0 (a failed call) and no value.
inline bool IsEmptyCall(FunctionArgs* args) { return !args || args->Count() == 0; }
inline DoubleValue* FailCall(DoubleValue* result, int* status) {
  *status = 0;
  return SetResult(result, kNoValue);
}

// The data source of the evaluation when it has bars, else null.
inline CQVDataSource* SourceWithBars(CExpression* formula, CalcContext* ctx) {
  CQVDataSource* source = GetDataSource(ctx, formula);
  return source && source->GetBarCount() > 0 ? source : nullptr;
}

// The integer part of x toward zero, held inside the int range so that no
// marker or huge value overflows.
inline int TruncToInt(double x) {
  if (std::isnan(x)) return 0;
  if (x >= (double)INT_MAX) return INT_MAX;
  if (x <= (double)INT_MIN) return INT_MIN;
  return (int)x;
}

// One argument evaluated in a sub-context of its own: the value it returned
// and, when it is a series, its cells.
struct Argument {
  CalcContext ctx;
  double value = kNoValue;

  void Evaluate(CExpression* formula, nodElement* node, const CalcContext* parent) {
    ctx.InitFrom(parent);
    value = formula->Calc(node, &ctx);
  }
  bool IsSeries() const { return ctx.HasSeries(); }
  const DoubleValue* Cells() const { return ctx.series; }
  int Length() const { return ctx.series ? ctx.length : 0; }
  // Cell i, or no value outside the series.
  double At(int i) const { return i >= 0 && i < Length() ? ctx.series[i].m_dValue : kNoValue; }
};

// The result series of length cells, all without value; null when it could
// not be made.
inline DoubleValue* StartResultSeries(CalcContext* ctx, int length) {
  ctx->SetResultSeries(length, DoubleValue{kNoValue, nullptr});
  return ctx->series;
}

// The text of a string constant written in the formula, or null.
inline LPCSTR ConstantText(const nodElement* node) {
  constexpr BYTE kStringFlags = NODE_OWNS_TEXT | NODE_STRING_CONSTANT;
  if (!node || (node->flags & kStringFlags) != kStringFlags) return nullptr;
  return node->GetText();
}

// The skeleton of a two-argument call: both argument nodes, a formula and a
// data source (with bars when needsBars) are needed. False with result set
// when the call cannot go on (an empty argument list also sets the status
// to 0); otherwise both arguments are evaluated in sub-contexts.
inline bool EvaluatePair(Argument& first, Argument& second, DoubleValue* result, CExpression* formula,
                         FunctionArgs* args, CalcContext* ctx, int* status, bool needsBars) {
  if (IsEmptyCall(args)) {
    FailCall(result, status);
    return false;
  }
  nodElement* firstNode = args->Item(0);
  nodElement* secondNode = args->Item(1);
  CQVDataSource* source = needsBars ? SourceWithBars(formula, ctx) : GetDataSource(ctx, formula);
  if (!formula || !ctx || !firstNode || !secondNode || !source) {
    SetResult(result, kNoValue);
    return false;
  }
  first.Evaluate(formula, firstNode, ctx);
  second.Evaluate(formula, secondNode, ctx);
  return true;
}
