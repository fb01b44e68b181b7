// The moving averages MA, EMA, SMA and DMA. Every one computes the whole
// series; EMA, SMA and DMA leave their last running value in the context's
// scratch value.
#include <algorithm>

#include "formulary/engine/BuiltinSupport.h"

namespace {

DoubleValue* Result(DoubleValue* result, double value) { return SetResult(result, value); }

bool HasBars(CExpression* formula, CalcContext* ctx) { return SourceWithBars(formula, ctx) != nullptr; }

// The mean of the valid cells of values[first..last] over divisor; no value
// when none is valid or the sum overflows.
inline double WindowMean(const DoubleValue* values, int first, int last, double divisor) {
  double sum = 0;
  bool any = false;
  for (int j = first; j <= last; j++) {
    if (values[j].m_dValue == kNoValue) continue;
    sum += values[j].m_dValue;
    any = true;
  }
  return any ? NumberOrNone(sum / divisor) : kNoValue;
}

// WindowMean of the four windows of `cells` cells that start at bars first
// to first + 3, into out[0..3]. The four sums run side by side, each adding
// its cells in bar order as WindowMean does; a missing cell adds 0, which
// leaves a sum exactly as it was (a sum that starts at +0 is never -0).
inline void FourWindowMeans(const DoubleValue* values, int first, int cells, double divisor, DoubleValue* out) {
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  bool a0 = false, a1 = false, a2 = false, a3 = false;
  auto add = [](double& sum, bool& any, double x) {
    bool valid = x != kNoValue;
    sum += valid ? x : 0.0;
    any = any || valid;
  };
  for (const DoubleValue *at = values + first, *end = at + cells; at < end; at++) {
    add(s0, a0, at[0].m_dValue);
    add(s1, a1, at[1].m_dValue);
    add(s2, a2, at[2].m_dValue);
    add(s3, a3, at[3].m_dValue);
  }
  out[0].m_dValue = a0 ? NumberOrNone(s0 / divisor) : kNoValue;
  out[1].m_dValue = a1 ? NumberOrNone(s1 / divisor) : kNoValue;
  out[2].m_dValue = a2 ? NumberOrNone(s2 / divisor) : kNoValue;
  out[3].m_dValue = a3 ? NumberOrNone(s3 / divisor) : kNoValue;
}

}  // namespace

FORMULA_HANDLER(MaFunction) {
  if (!args || args->Count() == 0) {
    *status = 0;
    return Result(result, kNoValue);
  }
  nodElement* dataNode = args->Item(0);
  nodElement* periodNode = args->Item(1);
  if (!formula || !ctx || !dataNode || !periodNode || !HasBars(formula, ctx)) return Result(result, kNoValue);
  CalcContext dataCtx, periodCtx;
  dataCtx.InitFrom(ctx);
  periodCtx.InitFrom(ctx);
  double dataValue = formula->Calc(dataNode, &dataCtx);
  double periodValue = formula->Calc(periodNode, &periodCtx);
  bool dataSeries = dataCtx.HasSeries(), periodSeries = periodCtx.HasSeries();
  if (!dataSeries && !periodSeries) return Result(result, kNoValue);
  int length = std::max(dataSeries ? dataCtx.length : 0, periodSeries ? periodCtx.length : 0);
  ctx->SetResultSeries(length, DoubleValue{kNoValue, nullptr});
  DoubleValue* out = ctx->series;
  if (!out) return Result(result, kNoValue);
  if (dataSeries && periodSeries) {
    const DoubleValue* x = dataCtx.series;
    const DoubleValue* n = periodCtx.series;
    int common = std::min(dataCtx.length, periodCtx.length);
    for (int i = FirstValidIndex(n, common); i < common; i++) {
      int period = n[i].m_dValue != kNoValue ? (int)n[i].m_dValue : 1;
      if (period <= 1) {
        out[i].m_dValue = x[i].m_dValue;
        continue;
      }
      int first = i - (period - 1);
      if (first >= 0) out[i].m_dValue = WindowMean(x, first, i, period);
    }
    VouchForCells(ctx);
    return Result(result, kSeriesMarker);
  }
  // One series is the data, the other argument's value the period, in either order.
  const CalcContext& series = dataSeries ? dataCtx : periodCtx;
  double period = dataSeries ? periodValue : dataValue;
  if (period == kSeriesMarker || period == kNoValue) return Result(result, kSeriesMarker);
  double width = std::max(period, 1.0) - 1;
  if (!(width < series.length)) return Result(result, kSeriesMarker);
  const DoubleValue* values = series.series;
  int start = FirstValidIndex(values, series.length);
  for (int i = (int)(start + width); i < series.length; i++) {
    if (width == 0) {
      if (values[i].m_dValue != kNoValue) out[i].m_dValue = values[i].m_dValue;
      continue;
    }
    int first = (int)(i - width);
    if (first < 0) continue;
    // Four bars at a time while their windows are as long.
    if (i + 3 < series.length && (int)(i + 3 - width) == first + 3) {
      FourWindowMeans(values, first, i - first + 1, width + 1, out + i);
      i += 3;
      continue;
    }
    out[i].m_dValue = WindowMean(values, first, i, width + 1);
  }
  VouchForCells(ctx);
  return Result(result, kSeriesMarker);
}

FORMULA_HANDLER(EmaFunction) {
  if (!args || args->Count() == 0) {
    *status = 0;
    return Result(result, kNoValue);
  }
  nodElement* dataNode = args->Item(0);
  nodElement* periodNode = args->Item(1);
  if (!formula || !ctx || !dataNode || !periodNode) return Result(result, kNoValue);
  CalcContext periodCtx;
  periodCtx.InitFrom(ctx);
  int period = TruncToInt(formula->Calc(periodNode, &periodCtx));
  if (!HasBars(formula, ctx) || period <= 0) return Result(result, kNoValue);
  CalcContext dataCtx;
  dataCtx.InitFrom(ctx);
  double dataValue = formula->Calc(dataNode, &dataCtx);
  if (dataValue == kNoValue || !dataCtx.HasSeries()) return Result(result, kNoValue);
  ctx->SetResultSeries(dataCtx.length, DoubleValue{kNoValue, nullptr});
  DoubleValue* out = ctx->series;
  if (!out) return Result(result, kNoValue);
  const DoubleValue* x = dataCtx.series;
  bool started = false;
  double running = 0;
  for (int i = 0; i < dataCtx.length; i++) {
    if (x[i].m_dValue == kNoValue) continue;
    if (!started) {
      running = x[i].m_dValue;
      started = true;
      continue;
    }
    running = (running * ((double)period - 1) + 2 * x[i].m_dValue) / ((double)period + 1);
    out[i].m_dValue = NumberOrNone(running);
  }
  VouchForCells(ctx);
  ctx->scratch.m_dValue = running;
  return Result(result, kSeriesMarker);
}

FORMULA_HANDLER(SmaFunction) {
  if (IsEmptyCall(args)) return FailCall(result, status);
  nodElement* dataNode = args->Item(0);
  nodElement* periodNode = args->Item(1);
  nodElement* weightNode = args->Item(2);
  if (!formula || !ctx || !dataNode || !periodNode || !weightNode) return Result(result, kNoValue);
  Argument period, weight;
  period.Evaluate(formula, periodNode, ctx);
  weight.Evaluate(formula, weightNode, ctx);
  int n = TruncToInt(period.value), m = TruncToInt(weight.value);
  if (!HasBars(formula, ctx) || n <= 0 || m <= 0 || m > n) return Result(result, kNoValue);
  Argument data;
  data.Evaluate(formula, dataNode, ctx);
  if (data.value == kNoValue || !data.IsSeries()) return Result(result, kNoValue);
  DoubleValue* out = StartResultSeries(ctx, data.Length());
  if (!out) return Result(result, kNoValue);
  const DoubleValue* x = data.Cells();
  bool started = false;
  double running = 0;
  for (int i = 0; i < data.Length(); i++) {
    if (!HasValue(x[i].m_dValue)) continue;
    if (!started) {
      running = x[i].m_dValue;
      started = true;
      continue;
    }
    running = (running * (n - m) + x[i].m_dValue * m) / n;
    out[i].m_dValue = NumberOrNone(running);
  }
  VouchForCells(ctx);
  ctx->scratch.m_dValue = running;
  return Result(result, kSeriesMarker);
}

FORMULA_HANDLER(DmaFunction) {
  Argument data, weight;
  if (!EvaluatePair(data, weight, result, formula, args, ctx, status, true)) return result;
  if (!data.IsSeries() && !weight.IsSeries()) return Result(result, kNoValue);
  DoubleValue* out = StartResultSeries(ctx, std::max(data.Length(), weight.Length()));
  if (!out) return Result(result, kNoValue);
  bool first = true;
  double running = 0;
  auto step = [&](int i, double x, double a) {
    if (first) {
      running = x;
      first = false;
    }
    running = running * (1 - a) + x * a;
    out[i].m_dValue = running;
  };
  if (data.IsSeries() && weight.IsSeries()) {
    int common = std::min(data.Length(), weight.Length());
    for (int i = 0; i < common; i++) {
      double x = data.At(i), a = weight.At(i);
      if (HasValue(x) && HasValue(a)) step(i, x, a);
    }
  } else {
    // The series argument is the data, the other one's value the weight.
    const Argument& series = data.IsSeries() ? data : weight;
    double a = data.IsSeries() ? weight.value : data.value;
    if (a != kSeriesMarker)
      for (int i = 0; i < series.Length(); i++)
        if (HasValue(series.At(i))) step(i, series.At(i), a);
  }
  ctx->scratch.m_dValue = running;
  return Result(result, kSeriesMarker);
}
