// The spread of a series over the last N bars (AVEDEV, DEVSQ, VAR, VARP,
// STD, STDP) and the least-squares line through them (FORCAST, SLOPE).
//
// Only the cells of a window that have a value take part: the mean, the
// divisors and the fitted line are those of the valid cells, and a window
// with fewer than two of them gives no value. The variances are computed
// from the deviations from the mean, without the cancellation of
// n*Sx2 - Sx^2.
#include <algorithm>
#include <cmath>

#include "formulary/engine/BuiltinSupport.h"

namespace {

enum class Spread { MeanDeviation, SquaredDeviations, Sample, Population, SampleRoot, PopulationRoot };

// The spread of the valid cells of x[first..last]; kNoValue when fewer
// than two cells have a value.
double WindowSpread(const DoubleValue* x, int first, int last, Spread kind) {
  double sum = 0;
  int valid = 0;
  for (int j = first; j <= last; j++) {
    if (!HasValue(x[j].m_dValue)) continue;
    sum += x[j].m_dValue;
    valid++;
  }
  if (valid < 2) return kNoValue;
  const double mean = sum / valid;
  double absolute = 0, squared = 0;
  for (int j = first; j <= last; j++) {
    if (!HasValue(x[j].m_dValue)) continue;
    double deviation = x[j].m_dValue - mean;
    absolute += fabs(deviation);
    squared += deviation * deviation;
  }
  switch (kind) {
    case Spread::MeanDeviation:
      return absolute / valid;
    case Spread::SquaredDeviations:
      return squared;
    case Spread::Sample:
      return squared / (valid - 1);
    case Spread::SampleRoot:
      return sqrt(squared / (valid - 1));
    case Spread::Population:
      return squared / valid;
    case Spread::PopulationRoot:
      return sqrt(squared / valid);
  }
  return kNoValue;
}

DoubleValue* SpreadSeries(DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx, int* status,
                          Spread kind) {
  if (IsEmptyCall(args)) return FailCall(result, status);
  nodElement* dataNode = args->Item(0);
  nodElement* periodNode = args->Item(1);
  if (!formula || !ctx || !dataNode || !periodNode) return SetResult(result, kNoValue);
  Argument period;
  period.Evaluate(formula, periodNode, ctx);
  int n = TruncToInt(period.value);
  if (!SourceWithBars(formula, ctx) || n <= 0) return SetResult(result, kNoValue);
  Argument data;
  data.Evaluate(formula, dataNode, ctx);
  if (data.value == kNoValue || !data.IsSeries()) return SetResult(result, kNoValue);
  const int length = data.Length();
  DoubleValue* out = StartResultSeries(ctx, length);
  if (!out) return SetResult(result, kNoValue);
  const DoubleValue* x = data.Cells();
  // STD starts n - 1 bars after the first cell with a value, the others at bar n - 1.
  long long first = (long long)n - 1;
  if (kind == Spread::SampleRoot) first += FirstValidIndex(x, length);
  for (long long i = first; i < length; i++) {
    // The mean deviation of a bar that has no value of its own stays empty.
    if (kind == Spread::MeanDeviation && !HasValue(x[i].m_dValue)) continue;
    out[i].m_dValue = WindowSpread(x, (int)(i - n + 1), (int)i, kind);
  }
  return SetResult(result, kSeriesMarker);
}

enum class LineValue { Forecast, Slope };

// The least-squares line through the valid cells of x[first..last], with
// each cell at its bar index: its slope, or its value at bar `at`. The sums
// are taken relative to bar `at`, so large indices add no cancellation.
// kNoValue with fewer than two valid cells.
double FittedLine(const DoubleValue* x, int first, int last, int at, LineValue which) {
  double sy = 0, sx = 0, sxy = 0, sxx = 0, k = 0;
  for (int j = first; j <= last; j++) {
    double y = x[j].m_dValue;
    if (!HasValue(y)) continue;
    double offset = (double)j - at;
    sy += y;
    sx += offset;
    sxy += offset * y;
    sxx += offset * offset;
    k += 1;
  }
  if (k < 2) return kNoValue;
  const double denominator = k * sxx - sx * sx;
  if (denominator == 0) return kNoValue;
  const double slope = (k * sxy - sx * sy) / denominator;
  if (which == LineValue::Slope) return slope;
  // The line's value at offset 0: (Sy - b * Sx) / k.
  return (sy - slope * sx) / k;
}

DoubleValue* LineSeries(DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx, int* status,
                        LineValue which) {
  Argument data, period;
  if (!EvaluatePair(data, period, result, formula, args, ctx, status, true)) return result;
  if (!data.IsSeries() && !period.IsSeries()) return SetResult(result, kNoValue);
  DoubleValue* out = StartResultSeries(ctx, std::max(data.Length(), period.Length()));
  if (!out) return SetResult(result, kNoValue);
  if (data.IsSeries() && period.IsSeries()) {
    const int length = std::min(data.Length(), period.Length());
    for (int i = FirstValidIndex(period.Cells(), length); i < length; i++) {
      double p = period.At(i);
      int whole = HasValue(p) ? TruncToInt(p) : 1;
      int m = (whole >= 2 ? whole : 1) - 1;
      if (m == 0 || i - m < 0) continue;
      out[i].m_dValue = FittedLine(data.Cells(), i - m, i, i, which);
    }
    return SetResult(result, kSeriesMarker);
  }
  // One series is the data, the other argument's number the window.
  const Argument& series = data.IsSeries() ? data : period;
  double window = data.IsSeries() ? period.value : data.value;
  if (!HasValue(window) || window == kSeriesMarker) return SetResult(result, kSeriesMarker);
  // A line through one bar has no slope: N of 1 or less gives no value.
  if (!(window >= 2)) return SetResult(result, kSeriesMarker);
  const double m = window - 1;
  const int length = series.Length();
  if (!(m < length)) return SetResult(result, kSeriesMarker);
  for (long long i = (long long)(FirstValidIndex(series.Cells(), length) + m); i < length; i++)
    out[i].m_dValue = FittedLine(series.Cells(), (int)(i - (long long)m), (int)i, (int)i, which);
  return SetResult(result, kSeriesMarker);
}

}  // namespace

FORMULA_HANDLER(AvedevFunction) { return SpreadSeries(result, formula, args, ctx, status, Spread::MeanDeviation); }
FORMULA_HANDLER(DevsqFunction) { return SpreadSeries(result, formula, args, ctx, status, Spread::SquaredDeviations); }
FORMULA_HANDLER(VarFunction) { return SpreadSeries(result, formula, args, ctx, status, Spread::Sample); }
FORMULA_HANDLER(VarpFunction) { return SpreadSeries(result, formula, args, ctx, status, Spread::Population); }
FORMULA_HANDLER(StdFunction) { return SpreadSeries(result, formula, args, ctx, status, Spread::SampleRoot); }
FORMULA_HANDLER(StdpFunction) { return SpreadSeries(result, formula, args, ctx, status, Spread::PopulationRoot); }
FORMULA_HANDLER(ForcastFunction) { return LineSeries(result, formula, args, ctx, status, LineValue::Forecast); }
FORMULA_HANDLER(SlopeFunction) { return LineSeries(result, formula, args, ctx, status, LineValue::Slope); }
