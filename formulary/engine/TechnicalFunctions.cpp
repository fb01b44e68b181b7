// Technical functions over the bars of the instrument: the signal filter
// FILTER, the forward reference REFX, the parabolic stop-and-reverse SAR and
// SARTURN, the bars since a turning point PEAKBARS and the profit ratio of
// the cost distribution WINNER.
#include <algorithm>
#include <cmath>
#include <vector>

#include "formulary/engine/BuiltinSupport.h"

FORMULA_HANDLER(FilterFunction) {
  Argument first, second;
  if (!EvaluatePair(first, second, result, formula, args, ctx, status, true)) return result;
  if (!first.IsSeries() && !second.IsSeries()) return SetResult(result, kNoValue);
  const int length = std::max(first.Length(), second.Length());
  DoubleValue* out = StartResultSeries(ctx, length);
  if (!out) return SetResult(result, kNoValue);
  if (first.IsSeries() && second.IsSeries()) {
    // N per bar: a signal forces the next N - 1 bars to 0.
    for (int i = FirstValidIndex(second.Cells(), second.Length()); i < length; i++) {
      double n = second.At(i);
      int whole = HasValue(n) ? TruncToInt(n) : 1;
      int m = (whole >= 2 ? whole : 1) - 1;
      double x = first.At(i);
      if (m == 0) {
        out[i].m_dValue = x;
        continue;
      }
      if (!IsTrueCell(x)) {
        out[i].m_dValue = 0;
        continue;
      }
      out[i].m_dValue = 1;
      int last = (int)std::min<long long>((long long)i + m, length - 1);
      for (int k = i + 1; k <= last; k++) out[k].m_dValue = 0;
      i = last;
    }
    return SetResult(result, kSeriesMarker);
  }
  // One series is the signal, the other argument's number the window: a
  // signal forces the next N bars (a fractional N: the next whole number) to 0.
  const Argument& signal = first.IsSeries() ? first : second;
  double n = first.IsSeries() ? second.value : first.value;
  const double m = std::max(n, 1.0) - 1;
  for (int i = 0; i < length; i++) {
    double x = signal.At(i);
    if (m == 0) {
      if (HasValue(x)) out[i].m_dValue = x;
      continue;
    }
    if (!IsTrueCell(x)) {
      out[i].m_dValue = 0;
      continue;
    }
    out[i].m_dValue = 1;
    int k = 0;
    while (k < m + 1 && i + 1 < length) {
      out[++i].m_dValue = 0;
      k++;
    }
  }
  return SetResult(result, kSeriesMarker);
}

FORMULA_HANDLER(RefxFunction) {
  Argument data, offset;
  if (!EvaluatePair(data, offset, result, formula, args, ctx, status, true)) return result;
  if (!data.IsSeries()) return SetResult(result, kNoValue);
  const int length = std::max(data.Length(), offset.Length());
  DoubleValue* out = StartResultSeries(ctx, length);
  if (!out) return SetResult(result, kNoValue);
  for (int i = 0; i < length; i++) {
    double n = offset.IsSeries() ? offset.At(i) : offset.value;
    if (!HasValue(n)) continue;
    double target = trunc(i + n);
    if (target >= 0 && target < data.Length()) out[i].m_dValue = data.At((int)target);
  }
  return SetResult(result, kSeriesMarker);
}

namespace {

// The lowest and highest valid cells of values[from, to).
void WindowRange(const DoubleValue* values, int from, int to, double* lowest, double* highest) {
  *lowest = 2147483647.0;
  *highest = -2147483648.0;
  for (int j = std::max(from, 0); j < to; j++) {
    double x = values[j].m_dValue;
    if (!HasValue(x)) continue;
    *lowest = std::min(*lowest, x);
    *highest = std::max(*highest, x);
  }
}

constexpr double kTechnicalPercent = 100.0;

// One pass of the stop-and-reverse over the bars; writes the stop values
// into stops and, when given, the trend starts (1 rising, 0 falling) into turns.
void StopAndReverse(CQVDataSource* source, int n, double step, double limit, DoubleValue* stops, DoubleValue* turns) {
  const DoubleValue* high = source->GetSeries(SERIES_HIGH);
  const DoubleValue* low = source->GetSeries(SERIES_LOW);
  const DoubleValue* close = source->GetSeries(SERIES_CLOSE);
  const int count = source->GetBarCount();
  if (!high || !low || !close) return;
  bool rising = false, running = false, first = true;
  double factor = step, extreme = 0;
  // The stop of the last bar that had one: a bar without close keeps no
  // value and the next bar goes on from the stop before it.
  double previous = kNoValue;
  for (int i = n; i < count; i++) {
    // A bar without its close, high or low has no stop and leaves the
    // state as it is; so does one whose window holds no high or low.
    const double h = high[i].m_dValue, l = low[i].m_dValue;
    if (!HasValue(close[i].m_dValue) || !HasValue(h) || !HasValue(l)) continue;
    double ignored, priorHigh, priorLow;
    WindowRange(high, i - n, i, &ignored, &priorHigh);
    WindowRange(low, i - n, i, &priorLow, &ignored);
    if (priorHigh < priorLow) continue;
    if (first) {
      rising = h > priorHigh;
      first = false;
    }
    double stop;
    if (running) {
      factor = std::min(factor, limit);
      stop = previous + factor * (extreme - previous);
      if (rising) {
        if (stop > l) {
          rising = false;
          running = false;
        } else {
          if (h > priorHigh) factor += step;
          WindowRange(high, i - n + 1, i + 1, &ignored, &extreme);
        }
      } else {
        if (stop < h) {
          rising = true;
          running = false;
        } else {
          if (l < priorLow) factor += step;
          WindowRange(low, i - n + 1, i + 1, &extreme, &ignored);
        }
      }
    } else {
      if (turns) turns[i].m_dValue = rising ? 1 : 0;
      if (rising) {
        stop = priorLow;
        if (stop > l) {
          rising = false;
        } else {
          WindowRange(high, i - n + 1, i + 1, &ignored, &extreme);
          factor = step;
          running = true;
        }
      } else {
        stop = priorHigh;
        if (stop < h) {
          rising = true;
        } else {
          WindowRange(low, i - n + 1, i + 1, &extreme, &ignored);
          factor = step;
          running = true;
        }
      }
    }
    stops[i].m_dValue = stop;
    previous = stop;
  }
}

// SAR(N, STEP, MAX) and SARTURN: STEP and MAX in percent (2 and 20 are
// 0.02 and 0.2).
DoubleValue* SarSeries(DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx, int* status,
                       bool turnsOnly) {
  constexpr int kArguments = 3;
  if (!args || args->Count() < kArguments) {
    *status = 0;
    return SetResult(result, 0.0);
  }
  nodElement* windowNode = args->Item(0);
  nodElement* stepNode = args->Item(1);
  nodElement* limitNode = args->Item(2);
  if (!formula || !ctx || !windowNode || !stepNode || !limitNode) return SetResult(result, kNoValue);
  Argument window, step, limit;
  window.Evaluate(formula, windowNode, ctx);
  step.Evaluate(formula, stepNode, ctx);
  limit.Evaluate(formula, limitNode, ctx);
  const int n = TruncToInt(window.value);
  CQVDataSource* source = SourceWithBars(formula, ctx);
  // A step that does not advance, or a limit below the step, gives no value.
  if (!source || n < 1 || !HasValue(step.value) || !HasValue(limit.value) || !(step.value > 0) ||
      !(limit.value >= step.value))
    return SetResult(result, kNoValue);
  const int count = source->GetBarCount();
  DoubleValue* out = StartResultSeries(ctx, count);
  if (!out) return SetResult(result, kNoValue);
  if (n < count) {
    if (turnsOnly) {
      std::vector<DoubleValue> stops((size_t)count, DoubleValue{kNoValue, nullptr});
      StopAndReverse(source, n, step.value / kTechnicalPercent, limit.value / kTechnicalPercent, stops.data(), out);
    } else {
      StopAndReverse(source, n, step.value / kTechnicalPercent, limit.value / kTechnicalPercent, out, nullptr);
    }
  }
  return SetResult(result, kSeriesMarker);
}

}  // namespace

FORMULA_HANDLER(SarFunction) { return SarSeries(result, formula, args, ctx, status, false); }
FORMULA_HANDLER(SarTurnFunction) { return SarSeries(result, formula, args, ctx, status, true); }

namespace {

// A turning point: its bar and the series' value there.
struct ValueFoot {
  int index;
  float price;
};

// The turning points of x with a threshold of percent: the first bar, the
// alternating highs and lows the threshold separates, and the last bar.
std::vector<ValueFoot> FindTurningPoints(const DoubleValue* x, int count, double percent) {
  std::vector<ValueFoot> points;
  if (count <= 0) return points;
  const float first = (float)x[0].m_dValue;
  points.push_back({0, first});
  enum { kNone, kRising, kFalling } state = kNone;
  const double a = percent / kTechnicalPercent;
  float hi = first, lo = first;
  int hiIndex = 0, loIndex = 0;
  if (first != 0) {
    for (int i = 1; i < count; i++) {
      const float value = (float)x[i].m_dValue;
      if ((hi - value) / value > a && hi > value) {
        if (state != kFalling) points.push_back({hiIndex, hi});
        hi = lo = value;
        hiIndex = loIndex = i;
        state = kFalling;
      }
      if ((value - lo) / value > a && lo < value) {
        if (state != kRising) points.push_back({loIndex, lo});
        hi = lo = value;
        hiIndex = loIndex = i;
        state = kRising;
      }
      if (value > hi) {
        hi = value;
        hiIndex = i;
      }
      if (value < lo) {
        lo = value;
        loIndex = i;
      }
    }
  }
  if (points.back().index < count - 1) points.push_back({count - 1, (float)x[count - 1].m_dValue});
  return points;
}

// The first cell of a series argument, or the number.
double FirstNumber(const Argument& argument) { return argument.IsSeries() ? argument.At(0) : argument.value; }

}  // namespace

FORMULA_HANDLER(PeakBarsFunction) {
  constexpr int kArguments = 3;
  if (!args || args->Count() < kArguments) {
    *status = 0;
    return SetResult(result, 0.0);
  }
  nodElement* kindNode = args->Item(0);
  nodElement* thresholdNode = args->Item(1);
  nodElement* backNode = args->Item(2);
  if (!formula || !ctx || !kindNode || !thresholdNode || !backNode) return SetResult(result, 0.0);
  CQVDataSource* source = GetDataSource(ctx, formula);
  if (!source) return SetResult(result, kNoValue);
  Argument kind, threshold, back;
  kind.Evaluate(formula, kindNode, ctx);
  threshold.Evaluate(formula, thresholdNode, ctx);
  back.Evaluate(formula, backNode, ctx);
  constexpr WORD kSeriesOfKind[] = {SERIES_OPEN, SERIES_HIGH, SERIES_LOW, SERIES_CLOSE};
  const double k = FirstNumber(kind);
  if (!(k >= 0 && k < 4)) return SetResult(result, kNoValue);
  const DoubleValue* x = source->GetSeries(kSeriesOfKind[(int)k]);
  const int count = source->GetBarCount();
  const double m = FirstNumber(back);
  if (!x || count <= 0 || !(m >= 1)) return SetResult(result, kNoValue);
  std::vector<ValueFoot> points = FindTurningPoints(x, count, FirstNumber(threshold));
  // The points lower than the point after them, then the last point.
  std::vector<int> taken;
  for (size_t j = 1; j < points.size(); j++)
    if (points[j - 1].price < points[j].price) taken.push_back(points[j - 1].index);
  if (taken.empty() || points.back().index > taken.back()) taken.push_back(points.back().index);
  if (m > (double)taken.size()) return SetResult(result, kNoValue);
  DoubleValue* out = StartResultSeries(ctx, count);
  if (!out) return SetResult(result, kNoValue);
  const size_t back1 = (size_t)m - 1;
  for (size_t t = back1; t + 1 < taken.size(); t++)
    for (int b = taken[t] + 1; b <= taken[t + 1] && b < count; b++) out[b].m_dValue = b - taken[t - back1];
  return SetResult(result, kSeriesMarker);
}

namespace {

// The bins per price unit for a price range of width w.
float BinsPerUnit(float w) {
  constexpr struct {
    float below;
    float bins;
  } kResolution[] = {{10, 100}, {20, 50}, {40, 20}, {100, 10}, {1000, 1}};
  for (const auto& row : kResolution)
    if (w < row.below) return row.bins;
  return 0.01f;
}

}  // namespace

FORMULA_HANDLER(WinnerFunction) {
  if (IsEmptyCall(args)) {
    *status = 0;
    return SetResult(result, 0.0);
  }
  nodElement* priceNode = args->Item(0);
  CQVDataSource* source = GetDataSource(ctx, formula);
  if (!source || !formula || !ctx || !priceNode) return SetResult(result, kNoValue);
  Argument price;
  price.Evaluate(formula, priceNode, ctx);
  const int count = source->GetBarCount();
  const DoubleValue* high = source->GetSeries(SERIES_HIGH);
  const DoubleValue* low = source->GetSeries(SERIES_LOW);
  const DoubleValue* volume = source->GetSeries(SERIES_VOLUME);
  if (count <= 0 || !high || !low || !volume) return SetResult(result, kNoValue);
  DoubleValue capitalValue;
  source->GetTradableCapital(&capitalValue);
  const float capital = (float)capitalValue.m_dValue;

  // The price range of all bars, held inside the caps.
  constexpr float kHighestPrice = 200000, kLowestPrice = 0.001f, kLowStart = 90000000;
  float pmax = 0, pmin = kLowStart;
  for (int i = 0; i < count; i++) {
    pmax = std::max(pmax, (float)high[i].m_dValue);
    pmin = std::min(pmin, (float)low[i].m_dValue);
  }
  pmax = std::min(pmax, kHighestPrice);
  pmin = std::max(pmin, kLowestPrice);
  const float res = BinsPerUnit(pmax - pmin);
  constexpr float kSpareBins = 10;
  const int binCount = TruncToInt((pmax - pmin) * res + kSpareBins);
  if (binCount < 1 || !(capital > 0)) return SetResult(result, kNoValue);
  DoubleValue* out = StartResultSeries(ctx, count);
  if (!out) return SetResult(result, kNoValue);
  const long long base = TruncToInt(pmin * res);
  std::vector<float> bins((size_t)binCount, 0.0f);

  for (int i = 0; i < count; i++) {
    const float v = (float)volume[i].m_dValue, h = (float)high[i].m_dValue, l = (float)low[i].m_dValue;
    if (v > 0 && !(pmax < h)) {
      const int n = TruncToInt(res * (h - l) + 0.5f);
      float decay = 1 - v / capital;
      if (decay < 0) decay = 0;
      if (n > 0 && decay < 1) {
        const long long t = std::max((long long)TruncToInt(res * l + 0.5f), base) - base;
        const float amount = i == 0 ? capital / n : v / n;
        for (float& bin : bins) bin *= decay;
        for (long long k = t; k < t + n; k++)
          if (k >= 0 && k < binCount) bins[(size_t)k] += amount;
        float total = 0;
        for (float bin : bins) total += bin;
        if (total > 0)
          for (float& bin : bins) bin *= capital / total;
      }
    }
    const float p = (float)(price.IsSeries() ? price.At(i) : price.value);
    if (p > pmax) {
      out[i].m_dValue = 1;
    } else if (p < pmin) {
      out[i].m_dValue = 0;
    } else {
      const long long k = std::min(TruncToInt(p * res) - base, (long long)binCount - 1);
      float held = 0;
      for (long long j = 0; j <= k; j++) held += bins[(size_t)j];
      out[i].m_dValue = std::min(held / capital, 1.0f);
    }
  }
  return SetResult(result, kSeriesMarker);
}
