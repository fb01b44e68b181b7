// The spread of a series over the last N bars (AVEDEV, DEVSQ, VAR, VARP,
// STD, STDP) and the least-squares line through them (FORCAST, SLOPE).
//
// A window of n bars counts n in every divisor, also when some of its cells
// have no value: the missing cells are left out of the sums. The variances
// are computed from the deviations from the window's mean, which gives the
// same value as n*Sx2 - Sx^2 without its cancellation: a missing cell then
// weighs as a cell of 0, the value the sum formula gives it. A window gives
// no value only when none of its cells has one.
#include <algorithm>
#include <cmath>

#include "formulary/engine/BuiltinSupport.h"

namespace {

enum class Spread { MeanDeviation, SquaredDeviations, Sample, Population, SampleRoot, PopulationRoot };

// The spread of x[first..last] (n = last - first + 1); kNoValue when the
// window has no value or the divisor is 0.
double WindowSpread(const DoubleValue* x, int first, int last, Spread kind) {
  const int n = last - first + 1;
  double sum = 0;
  int valid = 0;
  for (int j = first; j <= last; j++) {
    if (!HasValue(x[j].m_dValue)) continue;
    sum += x[j].m_dValue;
    valid++;
  }
  if (valid == 0) return kNoValue;
  const double mean = sum / n;
  double absolute = 0, squared = 0;
  for (int j = first; j <= last; j++) {
    if (!HasValue(x[j].m_dValue)) continue;
    double deviation = x[j].m_dValue - mean;
    absolute += fabs(deviation);
    squared += deviation * deviation;
  }
  // The missing cells as cells of 0, for the variances.
  const double filled = squared + (n - valid) * mean * mean;
  switch (kind) {
    case Spread::MeanDeviation:
      return absolute / n;
    case Spread::SquaredDeviations:
      return squared;
    case Spread::Sample:
      return n > 1 ? filled / (n - 1) : kNoValue;
    case Spread::SampleRoot:
      return n > 1 ? sqrt(filled / (n - 1)) : kNoValue;
    case Spread::Population:
      return filled / n;
    case Spread::PopulationRoot:
      return sqrt(filled / n);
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

// The fitted line of the valid cells of x[first..last] with n counted as the
// window length: its slope, or its value at bar `at`. The x coordinate of a
// cell is its bar index; the sums are taken relative to bar `at` and turned
// back into the sums over bar indices algebraically, so a full window adds
// no cancellation of large indices.
double FittedLine(const DoubleValue* x, int first, int last, double n, int at, LineValue which, bool* any) {
  double sy = 0, sx = 0, sxy = 0, sxx = 0, k = 0;
  *any = false;
  for (int j = first; j <= last; j++) {
    double y = x[j].m_dValue;
    if (!HasValue(y)) continue;
    double offset = (double)j - at;
    sy += y;
    sx += offset;
    sxy += offset * y;
    sxx += offset * offset;
    k += 1;
    *any = true;
  }
  // With c = at and k valid cells: n*Sxy - Sx*Sy and n*Sxx - Sx^2 over bar
  // indices, from the sums over offsets.
  const double c = at, missing = n - k;
  double numerator = n * sxy - sx * sy + c * missing * sy;
  double denominator = n * sxx - sx * sx + 2 * c * missing * sx + c * c * k * missing;
  double slope = numerator / denominator;
  if (which == LineValue::Slope) return slope;
  // a + b * at with a = Sy / n - b * Sx / n over bar indices.
  return sy / n + slope * (c * missing - sx) / n;
}

DoubleValue* LineSeries(DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx, int* status,
                        LineValue which) {
  Argument data, period;
  if (!EvaluatePair(data, period, result, formula, args, ctx, status, true)) return result;
  if (!data.IsSeries() && !period.IsSeries()) return SetResult(result, kNoValue);
  DoubleValue* out = StartResultSeries(ctx, std::max(data.Length(), period.Length()));
  if (!out) return SetResult(result, kNoValue);
  bool any = false;
  if (data.IsSeries() && period.IsSeries()) {
    const int length = std::min(data.Length(), period.Length());
    for (int i = FirstValidIndex(period.Cells(), length); i < length; i++) {
      double p = period.At(i);
      int whole = HasValue(p) ? TruncToInt(p) : 1;
      int m = (whole >= 2 ? whole : 1) - 1;
      if (m == 0 || i - m < 0) continue;
      double value = FittedLine(data.Cells(), i - m, i, m + 1, i, which, &any);
      if (any) out[i].m_dValue = value;
    }
    return SetResult(result, kSeriesMarker);
  }
  // One series is the data, the other argument's number the window.
  const Argument& series = data.IsSeries() ? data : period;
  double window = data.IsSeries() ? period.value : data.value;
  if (!HasValue(window) || window == kSeriesMarker) return SetResult(result, kSeriesMarker);
  const double m = std::max(window, 1.0) - 1;
  const int length = series.Length();
  if (!(m < length)) return SetResult(result, kSeriesMarker);
  for (long long i = (long long)(FirstValidIndex(series.Cells(), length) + m); i < length; i++) {
    int first = m == 0 ? 0 : (int)(i - m);
    double value = FittedLine(series.Cells(), first, (int)i, m + 1, (int)i, which, &any);
    if (any) out[i].m_dValue = value;
  }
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
