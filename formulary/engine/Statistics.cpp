// The spread of a series over the last N bars (AVEDEV, DEVSQ, VAR, VARP,
// STD, STDP) and the least-squares line through them (FORCAST, SLOPE).
//
// Only the cells of a window that have a value take part: the mean, the
// divisors and the fitted line are those of the valid cells, and a window
// with fewer than two of them gives no value. The variances are computed
// from the deviations from the mean, without the cancellation of
// n*Sx2 - Sx^2. Except for the mean deviation, a window moves by running
// sums about a centre near its mean (see RunningSpread).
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

// A sum kept with its rounding error beside it (Neumaier's summation).
struct CompensatedSum {
  double sum = 0, error = 0;
  void Add(double y) {
    double t = sum + y;
    error += fabs(sum) >= fabs(y) ? (sum - t) + y : (y - t) + sum;
    sum = t;
  }
  double Value() const { return sum + error; }
};

// The squared deviations of a moving window from running sums of the
// valid cells and their squares, both taken about a centre near the
// window's mean. Where those sums cancel too far to keep the result's
// digits (a spread small beside the distance to the centre), the centre
// moves to the window's mean and the sums are taken afresh; a window that
// still cancels (no spread at all) is computed from its deviations.
void RunningSpread(const DoubleValue* x, int length, int n, long long first, Spread kind, DoubleValue* out) {
  if (first >= length) return;
  double centre = 0;
  CompensatedSum s1, s2;
  long long valid = 0;
  auto add = [&](double value, int sign) {
    if (!HasValue(value)) return;
    valid += sign;
    double d = value - centre;
    s1.Add(sign * d);
    s2.Add(sign * d * d);
  };
  auto restart = [&](int from, int to, double newCentre) {
    centre = newCentre;
    s1 = CompensatedSum();
    s2 = CompensatedSum();
    valid = 0;
    for (int j = from; j <= to; j++) add(x[j].m_dValue, 1);
  };
  const int start = (int)(first - n + 1);
  for (int j = start; j <= (int)first; j++)
    if (HasValue(x[j].m_dValue)) {
      centre = x[j].m_dValue;
      break;
    }
  restart(start, (int)first, centre);
  for (long long i = first; i < length; i++) {
    const int from = (int)(i - n + 1);
    if (i > first) {
      add(x[i].m_dValue, 1);
      add(x[from - 1].m_dValue, -1);
    }
    if (valid < 2) {
      if (valid == 0) {
        s1 = CompensatedSum();
        s2 = CompensatedSum();
      }
      continue;
    }
    double squares = s2.Value();
    double squared = squares - s1.Value() * s1.Value() / (double)valid;
    if (!(squared > 1e-4 * squares)) {
      restart(from, (int)i, centre + s1.Value() / (double)valid);
      squares = s2.Value();
      squared = squares - s1.Value() * s1.Value() / (double)valid;
      if (!(squared > 1e-4 * squares)) {
        out[i].m_dValue = WindowSpread(x, from, (int)i, kind);
        continue;
      }
    }
    switch (kind) {
      case Spread::SquaredDeviations:
        out[i].m_dValue = squared;
        break;
      case Spread::Sample:
        out[i].m_dValue = squared / (double)(valid - 1);
        break;
      case Spread::SampleRoot:
        out[i].m_dValue = sqrt(squared / (double)(valid - 1));
        break;
      case Spread::Population:
        out[i].m_dValue = squared / (double)valid;
        break;
      case Spread::PopulationRoot:
        out[i].m_dValue = sqrt(squared / (double)valid);
        break;
      case Spread::MeanDeviation:
        out[i].m_dValue = WindowSpread(x, from, (int)i, kind);
        break;
    }
  }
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
  if (kind != Spread::MeanDeviation) {
    RunningSpread(x, length, n, first, kind, out);
    return SetResult(result, kSeriesMarker);
  }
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
