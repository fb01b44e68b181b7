// Choice and element-wise functions: IF, the candle tests ISUP, ISDOWN and
// ISEQUAL, ABS, MAX and MIN (which honour single-bar mode), CROSS, MOD, NOT,
// REVERSE, SGN, LN, LOG and POW, and the registry entries whose handlers
// give a fixed answer.
#include <algorithm>
#include <cmath>

#include "formulary/engine/BuiltinSupport.h"

namespace {

bool SingleBar(const CalcContext* ctx) { return ctx->flags & CALC_SINGLE_BAR; }

// The value of an argument at bar i: its cell, or its scalar at every bar.
double ValueAt(const Argument& argument, int i) { return argument.IsSeries() ? argument.At(i) : argument.value; }

}  // namespace

FORMULA_HANDLER(IfFunction) {
  if (IsEmptyCall(args)) return FailCall(result, status);
  nodElement* conditionNode = args->Item(0);
  nodElement* thenNode = args->Item(1);
  nodElement* elseNode = args->Item(2);
  if (!formula || !ctx || !conditionNode || !thenNode || !elseNode || !GetDataSource(ctx, formula))
    return SetResult(result, kNoValue);
  // Each argument is calculated once: on one bar directly, else in a
  // sub-context of its own.
  if (SingleBar(ctx)) {
    double c = formula->Calc(conditionNode, ctx);
    double a = formula->Calc(thenNode, ctx);
    double b = formula->Calc(elseNode, ctx);
    return SetResult(result, IsTrueCell(c) ? a : b);
  }
  Argument condition, chosen, other;
  condition.Evaluate(formula, conditionNode, ctx);
  chosen.Evaluate(formula, thenNode, ctx);
  other.Evaluate(formula, elseNode, ctx);
  if (!condition.IsSeries() && !chosen.IsSeries() && !other.IsSeries())
    return SetResult(result, IsTrueCell(condition.value) ? chosen.value : other.value);
  int length = std::max({condition.Length(), chosen.Length(), other.Length()});
  DoubleValue* out = StartResultSeries(ctx, length);
  if (!out) return SetResult(result, kNoValue);
  // A condition that is itself the series marker leaves every bar empty.
  if (!condition.IsSeries() && condition.value == kSeriesMarker) return SetResult(result, kSeriesMarker);
  for (int i = 0; i < length; i++) {
    // A scalar condition holds when it is not 0 (the no-value marker included).
    bool holds = condition.IsSeries() ? IsTrueCell(condition.At(i)) : condition.value != 0;
    out[i].m_dValue = holds ? ValueAt(chosen, i) : ValueAt(other, i);
  }
  return SetResult(result, kSeriesMarker);
}

namespace {

enum class Candle { Up, Down, Equal };

DoubleValue* CandleTest(DoubleValue* result, CExpression* formula, CalcContext* ctx, Candle kind) {
  CQVDataSource* source = SourceWithBars(formula, ctx);
  const DoubleValue* open = source ? source->GetSeries(SERIES_OPEN) : nullptr;
  const DoubleValue* close = source ? source->GetSeries(SERIES_CLOSE) : nullptr;
  if (!ctx || !open || !close) return SetResult(result, kNoValue);
  const int count = source->GetBarCount();
  auto test = [&](int i) {
    double o = open[i].m_dValue, c = close[i].m_dValue;
    if (!HasValue(o) || !HasValue(c)) return kNoValue;
    bool holds = kind == Candle::Up ? c > o : kind == Candle::Down ? c < o : c == o;
    return holds ? 1.0 : 0.0;
  };
  if (SingleBar(ctx)) return SetResult(result, ctx->index >= 0 && ctx->index < count ? test(ctx->index) : kNoValue);
  DoubleValue* out = StartResultSeries(ctx, count);
  if (!out) return SetResult(result, kNoValue);
  for (int i = 0; i < count; i++) out[i].m_dValue = test(i);
  return SetResult(result, kSeriesMarker);
}

}  // namespace

FORMULA_HANDLER(IsUpFunction) { return CandleTest(result, formula, ctx, Candle::Up); }
FORMULA_HANDLER(IsDownFunction) { return CandleTest(result, formula, ctx, Candle::Down); }
FORMULA_HANDLER(IsEqualFunction) { return CandleTest(result, formula, ctx, Candle::Equal); }

FORMULA_HANDLER(AbsFunction) {
  if (IsEmptyCall(args)) return FailCall(result, status);
  nodElement* node = args->Item(0);
  if (!formula || !ctx || !node || !GetDataSource(ctx, formula)) return SetResult(result, kNoValue);
  if (SingleBar(ctx)) {
    double x = formula->Calc(node, ctx);
    return SetResult(result, HasValue(x) ? fabs(x) : kNoValue);
  }
  Argument x;
  x.Evaluate(formula, node, ctx);
  // A number gives its absolute value in either mode.
  if (!x.IsSeries()) return SetResult(result, HasValue(x.value) && x.value != kSeriesMarker ? fabs(x.value) : kNoValue);
  DoubleValue* out = StartResultSeries(ctx, x.Length());
  if (!out) return SetResult(result, kNoValue);
  for (int i = 0; i < x.Length(); i++)
    if (HasValue(x.At(i))) out[i].m_dValue = fabs(x.At(i));
  return SetResult(result, kSeriesMarker);
}

namespace {

// MAX gives a when b < a, MIN when b > a; otherwise b (so b on a tie).
double Choose(double a, double b, bool larger) { return (larger ? b < a : b > a) ? a : b; }

DoubleValue* Bound(DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx, int* status,
                   bool larger) {
  auto pick = [larger](double x, double y) { return HasValue(x) && HasValue(y) ? Choose(x, y, larger) : kNoValue; };
  // On one bar both arguments are calculated there, once each.
  if (!IsEmptyCall(args) && formula && ctx && SingleBar(ctx) && args->Item(0) && args->Item(1) &&
      GetDataSource(ctx, formula))
    return SetResult(result, pick(formula->Calc(args->Item(0), ctx), formula->Calc(args->Item(1), ctx)));
  Argument a, b;
  if (!EvaluatePair(a, b, result, formula, args, ctx, status, false)) return result;
  if (!a.IsSeries() && !b.IsSeries()) return SetResult(result, pick(a.value, b.value));
  DoubleValue* out = StartResultSeries(ctx, std::max(a.Length(), b.Length()));
  if (!out) return SetResult(result, kNoValue);
  if (a.IsSeries() && b.IsSeries()) {
    int common = std::min(a.Length(), b.Length());
    for (int i = 0; i < common; i++) out[i].m_dValue = pick(a.At(i), b.At(i));
    return SetResult(result, kSeriesMarker);
  }
  double scalar = a.IsSeries() ? b.value : a.value;
  if (scalar == kSeriesMarker) return SetResult(result, kSeriesMarker);
  const Argument& series = a.IsSeries() ? a : b;
  for (int i = 0; i < series.Length(); i++) {
    double x = series.At(i);
    if (!HasValue(x)) continue;
    // The scalar keeps its own argument position.
    out[i].m_dValue = a.IsSeries() ? pick(x, scalar) : pick(scalar, x);
  }
  return SetResult(result, kSeriesMarker);
}

}  // namespace

FORMULA_HANDLER(MaxFunction) { return Bound(result, formula, args, ctx, status, true); }
FORMULA_HANDLER(MinFunction) { return Bound(result, formula, args, ctx, status, false); }

FORMULA_HANDLER(CrossFunction) {
  Argument a, b;
  if (!EvaluatePair(a, b, result, formula, args, ctx, status, true)) return result;
  if (!a.IsSeries() && !b.IsSeries()) return SetResult(result, kNoValue);
  const int length = std::max(a.Length(), b.Length());
  DoubleValue* out = StartResultSeries(ctx, length);
  if (!out) return SetResult(result, kNoValue);
  if (a.IsSeries() && b.IsSeries()) {
    int from = std::max(FirstValidIndex(a.Cells(), a.Length()), FirstValidIndex(b.Cells(), b.Length()));
    for (int i = from + 1; i < length; i++) {
      double a0 = a.At(i - 1), b0 = b.At(i - 1), a1 = a.At(i), b1 = b.At(i);
      if (HasValue(a0) && HasValue(b0) && HasValue(a1) && HasValue(b1)) out[i].m_dValue = a0 < b0 && a1 > b1;
    }
    return SetResult(result, kSeriesMarker);
  }
  // Only one series: it crosses above the number (A the series) or below it
  // (B the series).
  const Argument& series = a.IsSeries() ? a : b;
  double level = a.IsSeries() ? b.value : a.value;
  if (!a.IsSeries() && level == kSeriesMarker) return SetResult(result, kSeriesMarker);
  for (int i = FirstValidIndex(series.Cells(), series.Length()) + 1; i < series.Length(); i++) {
    double before = series.At(i - 1), now = series.At(i);
    if (!HasValue(before) || !HasValue(now)) continue;
    out[i].m_dValue = a.IsSeries() ? (before < level && now > level) : (before > level && now < level);
  }
  return SetResult(result, kSeriesMarker);
}

namespace {

// The remainder of the integer parts, with the sign of the dividend.
double Remainder(double a, double b) {
  if (!HasValue(a) || !HasValue(b)) return kNoValue;
  double divisor = trunc(b);
  if (divisor == 0) return kNoValue;
  return fmod(trunc(a), divisor);
}

}  // namespace

FORMULA_HANDLER(ModFunction) {
  Argument a, b;
  if (!EvaluatePair(a, b, result, formula, args, ctx, status, false)) return result;
  if (SingleBar(ctx))
    return SetResult(result, Remainder(formula->Calc(args->Item(0), ctx), formula->Calc(args->Item(1), ctx)));
  if (!a.IsSeries() && !b.IsSeries()) return SetResult(result, Remainder(a.value, b.value));
  const int length = std::max(a.Length(), b.Length());
  DoubleValue* out = StartResultSeries(ctx, length);
  if (!out) return SetResult(result, kNoValue);
  for (int i = 0; i < length; i++) out[i].m_dValue = Remainder(ValueAt(a, i), ValueAt(b, i));
  return SetResult(result, kSeriesMarker);
}

namespace {

// A series argument mapped cell by cell (cells the rule gives no value stay
// empty); a number argument through `scalar`.
template <class Rule>
DoubleValue* MapCells(DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx, int* status,
                      Rule rule, bool numbersToo) {
  if (IsEmptyCall(args)) return FailCall(result, status);
  nodElement* node = args->Item(0);
  if (!formula || !ctx || !node || !SourceWithBars(formula, ctx)) return SetResult(result, kNoValue);
  Argument x;
  x.Evaluate(formula, node, ctx);
  if (!x.IsSeries()) return SetResult(result, numbersToo && HasValue(x.value) ? rule(x.value) : kNoValue);
  DoubleValue* out = StartResultSeries(ctx, x.Length());
  if (!out) return SetResult(result, kNoValue);
  for (int i = 0; i < x.Length(); i++)
    if (HasValue(x.At(i))) out[i].m_dValue = rule(x.At(i));
  return SetResult(result, kSeriesMarker);
}

double NaturalLog(double x) { return x > 0 ? log(x) : kNoValue; }
// log 10 as the stored divisor has it: rounded to single precision.
double CommonLog(double x) { return x > 0 ? log(x) / (double)(float)log(10.0) : kNoValue; }

}  // namespace

FORMULA_HANDLER(NotFunction) {
  return MapCells(
      result, formula, args, ctx, status, [](double x) { return x == 0 ? 1.0 : 0.0; }, false);
}
FORMULA_HANDLER(ReverseFunction) {
  return MapCells(
      result, formula, args, ctx, status, [](double x) { return 0 - x; }, false);
}
FORMULA_HANDLER(SgnFunction) {
  return MapCells(
      result, formula, args, ctx, status, [](double x) { return x > 0   ? 1.0
                                                                : x < 0 ? -1.0
                                                                        : 0.0; }, false);
}
FORMULA_HANDLER(LnFunction) { return MapCells(result, formula, args, ctx, status, NaturalLog, true); }
FORMULA_HANDLER(LogFunction) { return MapCells(result, formula, args, ctx, status, CommonLog, true); }

FORMULA_HANDLER(PowFunction) {
  if (IsEmptyCall(args)) return FailCall(result, status);
  nodElement* baseNode = args->Item(0);
  nodElement* powerNode = args->Item(1);
  if (!formula || !ctx || !baseNode || !powerNode || !SourceWithBars(formula, ctx)) return SetResult(result, kNoValue);
  // The power is evaluated in the caller's own context, before the base.
  const int n = TruncToInt(formula->Calc(powerNode, ctx));
  Argument x;
  x.Evaluate(formula, baseNode, ctx);
  if (!x.IsSeries()) return SetResult(result, HasValue(x.value) ? pow(x.value, n) : kNoValue);
  DoubleValue* out = StartResultSeries(ctx, x.Length());
  if (!out) return SetResult(result, kNoValue);
  for (int i = 0; i < x.Length(); i++)
    if (HasValue(x.At(i))) out[i].m_dValue = pow(x.At(i), n);
  return SetResult(result, kSeriesMarker);
}

FORMULA_HANDLER(ZeroFunction) {
  *status = -1;
  return SetResult(result, 0.0);
}
FORMULA_HANDLER(NoValueFunction) { return SetResult(result, kNoValue); }
FORMULA_HANDLER(SeriesMarkerFunction) { return SetResult(result, kSeriesMarker); }
