// The functions that look back over the bars of a series: REF, SUM, COUNT,
// HHV, LLV, HHVBARS, LLVBARS, SUMBARS, BARSCOUNT, BARSLAST, BARSSINCE and
// BACKSET. A window whose period is one number moves by running updates
// (HHV, LLV, HHVBARS, LLVBARS keep the candidates for the extreme in a
// queue, SUM and COUNT a running total). With a period read per bar the
// extremes keep their queue while the windows' starts do not go back, COUNT
// and a SUM of whole numbers take differences of exact running totals, and
// any other SUM rescans.
//
// A two-argument call takes one of three shapes: both series (the period is
// read per bar from the second), one series (that series is the data and the
// other argument's value the period, in either order: SUM(5, C) is SUM(C, 5)),
// or no series (no value).
#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "formulary/engine/BuiltinSupport.h"

namespace {

constexpr double kLowestStart = -2147483648.0;
constexpr double kHighestStart = 2147483647.0;

// The evaluated arguments of a two-argument window call and their shape.
struct WindowCall {
  Argument first, second;
  bool both = false;
  // One-series shape: the data and the scalar period.
  const Argument* data = nullptr;
  double period = kNoValue;
  int length = 0;
  DoubleValue* out = nullptr;
};

// Evaluates both arguments and starts the result; false with result set when
// the call gives a plain value.
bool StartWindowCall(WindowCall& call, DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx,
                     int* status) {
  if (!EvaluatePair(call.first, call.second, result, formula, args, ctx, status, true)) return false;
  if (!call.first.IsSeries() && !call.second.IsSeries()) {
    SetResult(result, kNoValue);
    return false;
  }
  call.both = call.first.IsSeries() && call.second.IsSeries();
  if (!call.both) {
    call.data = call.first.IsSeries() ? &call.first : &call.second;
    call.period = call.first.IsSeries() ? call.second.value : call.first.value;
  }
  call.length = std::max(call.first.Length(), call.second.Length());
  call.out = StartResultSeries(ctx, call.length);
  SetResult(result, call.out ? kSeriesMarker : kNoValue);
  // A scalar that is itself the series marker leaves every bar empty.
  return call.out && (call.both || call.period != kSeriesMarker);
}

// The sum (count of true cells) of data[j..i]; false when none counted.
bool SumWindow(const Argument& data, long long j, int i, bool count, double* value) {
  double sum = 0;
  bool any = false;
  for (long long k = j; k <= i; k++) {
    double x = data.At((int)k);
    if (!HasValue(x)) continue;
    if (count) {
      if (x != 0) {
        sum += 1;
        any = true;
      }
    } else {
      sum += x;
      any = true;
    }
  }
  *value = sum;
  return any;
}

// Running totals of the first `length` cells of data for SumWindow's sums
// (counts of true cells when count): totals[k] and cells[k] are the total
// and the number of cells counted before bar k. False, with nothing kept,
// when a sum may round: the data holds a cell that is not a whole number,
// or the magnitudes add up to 2^53 or more; then every partial sum of every
// window is exact, in any order.
bool ExactRunningTotals(const Argument& data, int length, bool count, std::vector<double>* totals,
                        std::vector<long long>* cells) {
  constexpr double kExactLimit = 9007199254740992.0;  // 2^53
  double magnitude = 0;
  for (int k = 0; !count && k < length; k++) {
    double x = data.At(k);
    if (!HasValue(x)) continue;
    magnitude += fabs(x);
    if (x != std::trunc(x) || !(magnitude < kExactLimit)) return false;
  }
  totals->assign((size_t)length + 1, 0.0);
  cells->assign((size_t)length + 1, 0);
  for (int k = 0; k < length; k++) {
    double x = data.At(k);
    bool counted = HasValue(x) && (!count || x != 0);
    (*totals)[(size_t)k + 1] = (*totals)[(size_t)k] + (counted ? (count ? 1.0 : x) : 0.0);
    (*cells)[(size_t)k + 1] = (*cells)[(size_t)k] + (counted ? 1 : 0);
  }
  return true;
}

// The sum of the cells with a value (or the count of true cells) of a
// moving window.
struct RunningTotal {
  double sum = 0, error = 0;
  long long counted = 0;

  void Add(double x, bool count, int sign) {
    if (!HasValue(x) || (count && x == 0)) return;
    counted += sign;
    if (counted == 0) {
      sum = error = 0;
      return;
    }
    if (count) return;
    double y = sign * x;
    double t = sum + y;
    error += fabs(sum) >= fabs(y) ? (sum - t) + y : (y - t) + sum;
    sum = t;
  }
  double Value() const { return sum + error; }
};

DoubleValue* SumOrCount(DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx, int* status,
                        bool count) {
  WindowCall call;
  if (!StartWindowCall(call, result, formula, args, ctx, status)) return result;
  double value = 0;
  if (call.both) {
    const Argument& x = call.first;
    const Argument& n = call.second;
    // Where every partial sum is exact (a count, or whole numbers far from
    // the double's precision) the sum of a window is the difference of two
    // running totals, the same number its rescan gives.
    std::vector<double> totals;
    std::vector<long long> cells;
    if (ExactRunningTotals(x, call.length, count, &totals, &cells)) {
      for (int i = FirstValidIndex(n.Cells(), n.Length()); i < call.length; i++) {
        int whole = HasValue(n.At(i)) ? TruncToInt(n.At(i)) : 0;
        long long j = whole > 0 ? (long long)i - whole + 1 : 0;
        if (j < 0 || cells[(size_t)i + 1] == cells[(size_t)j]) continue;
        call.out[i].m_dValue = totals[(size_t)i + 1] - totals[(size_t)j];
      }
      VouchForCells(ctx);
      return result;
    }
    for (int i = FirstValidIndex(n.Cells(), n.Length()); i < call.length; i++) {
      int whole = HasValue(n.At(i)) ? TruncToInt(n.At(i)) : 0;
      // The same N bars as with a number: the bar itself and N - 1 before it.
      long long j = whole > 0 ? (long long)i - whole + 1 : 0;
      if (j < 0) continue;
      if (SumWindow(x, j, i, count, &value)) call.out[i].m_dValue = NumberOrNone(value);
    }
    VouchForCells(ctx);
    return result;
  }
  const double w = std::max(call.period, 1.0) - 1;
  const int s = FirstValidIndex(call.data->Cells(), call.data->Length());
  if (!(w < call.length)) return result;
  // The window [j, i] moves forward: cells entering are added, cells
  // leaving taken off. The total is kept with its rounding error beside it
  // (Neumaier's summation), so a million moves do not drift from a fresh
  // sum, and starts again from 0 whenever the window holds nothing.
  RunningTotal total;
  long long added = 0, removed = 0;
  for (long long i = (long long)(s + w); i < call.length; i++) {
    long long j = w > 0 ? (long long)(i - w) : 0;
    if (j < 0) continue;
    if (added <= j) added = removed = j;
    for (; added <= i; added++) total.Add(call.data->At((int)added), count, 1);
    for (; removed < j; removed++) total.Add(call.data->At((int)removed), count, -1);
    if (total.counted > 0) call.out[i].m_dValue = count ? (double)total.counted : NumberOrNone(total.Value());
  }
  VouchForCells(ctx);
  return result;
}

// The window start of HHV and LLV (clipped to bar 0) or of HHVBARS and
// LLVBARS (negative when the window does not fit).
long long ExtremeStart(double p, int i, bool clip) {
  if (p <= 0) return 0;
  if (clip && p > i) return 0;
  double start = i - p + 1;
  // The integer part toward zero: a start in (-1, 0) is bar 0.
  return start > -1 ? (long long)start : -1;
}

// The extreme of data[j..i] and the bars since it (the earliest on ties).
bool ScanExtreme(const Argument& data, long long j, int i, bool highest, double* extreme, int* since) {
  double best = highest ? kLowestStart : kHighestStart;
  int counter = 0;
  bool found = false;
  for (long long k = j; k <= i; k++) {
    double x = data.At((int)k);
    if (HasValue(x) && (highest ? x > best : x < best)) {
      best = x;
      counter = 0;
      found = true;
    } else if (found) {
      counter++;
    }
  }
  *extreme = best;
  *since = counter;
  return found;
}

// The same windows as ScanExtreme's, moved bar by bar: the queue holds the
// bars that may still become the extreme, their values falling (rising for
// the lowest) from the front, so the front is the window's extreme and, of
// equal values, the earliest. startOf(i, &j) gives bar i's window start
// (false for a bar without window); a start before an earlier one (a
// period read per bar that grew by more than a bar) is scanned instead.
template <class StartOf>
void RunningExtreme(const Argument& data, int start, int length, StartOf startOf, bool highest, bool bars,
                    DoubleValue* out) {
  std::vector<int> queue;
  queue.reserve(64);
  size_t front = 0;
  // The queue holds every candidate from this bar on.
  long long held = 0;
  // A value is a candidate only where the scan would take it: above the
  // scan's starting value (below it for the lowest).
  auto candidate = [highest](double x) { return HasValue(x) && (highest ? x > kLowestStart : x < kHighestStart); };
  auto beats = [highest](double a, double b) { return highest ? a > b : a < b; };
  const DoubleValue* cells = data.Cells();
  const int cellCount = data.Length();
  for (int i = start; i < length; i++) {
    double x = i < cellCount ? cells[i].m_dValue : kNoValue;
    if (candidate(x)) {
      while (queue.size() > front && beats(x, cells[queue.back()].m_dValue)) queue.pop_back();
      if (queue.size() == front) {
        // Empty: start the storage again so it does not grow with the series.
        queue.clear();
        front = 0;
      }
      queue.push_back(i);
    }
    long long j = 0;
    if (!startOf(i, &j) || j < 0) continue;
    if (j < held) {
      double extreme = 0;
      int since = 0;
      if (ScanExtreme(data, j, i, highest, &extreme, &since)) out[i].m_dValue = bars ? since : extreme;
      continue;
    }
    held = j;
    while (front < queue.size() && queue[front] < j) front++;
    if (front == queue.size()) continue;
    int best = queue[front];
    out[i].m_dValue = bars ? (double)(i - best) : cells[best].m_dValue;
    // Keep the consumed front from piling up.
    if (front > 4096 && front * 2 > queue.size()) {
      queue.erase(queue.begin(), queue.begin() + (long)front);
      front = 0;
    }
  }
}

DoubleValue* Extreme(DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx, int* status,
                     bool highest, bool bars) {
  WindowCall call;
  if (!StartWindowCall(call, result, formula, args, ctx, status)) return result;
  const Argument& data = call.both ? call.first : *call.data;
  if (call.both) {
    const Argument& periods = call.second;
    auto startOf = [&periods, bars](int i, long long* j) {
      double p = periods.At(i);
      if (!HasValue(p)) return false;
      *j = ExtremeStart(p, i, !bars);
      return true;
    };
    RunningExtreme(data, 0, call.length, startOf, highest, bars, call.out);
  } else {
    const double p = call.period;
    auto startOf = [p, bars](int i, long long* j) {
      *j = ExtremeStart(p, i, !bars);
      return true;
    };
    RunningExtreme(data, FirstValidIndex(data.Cells(), data.Length()), call.length, startOf, highest, bars, call.out);
  }
  // The cells are the data's own or counts of bars.
  VouchForCells(ctx);
  return result;
}

}  // namespace

FORMULA_HANDLER(SumFunction) { return SumOrCount(result, formula, args, ctx, status, false); }
FORMULA_HANDLER(CountFunction) { return SumOrCount(result, formula, args, ctx, status, true); }
FORMULA_HANDLER(HhvFunction) { return Extreme(result, formula, args, ctx, status, true, false); }
FORMULA_HANDLER(LlvFunction) { return Extreme(result, formula, args, ctx, status, false, false); }
FORMULA_HANDLER(HhvBarsFunction) { return Extreme(result, formula, args, ctx, status, true, true); }
FORMULA_HANDLER(LlvBarsFunction) { return Extreme(result, formula, args, ctx, status, false, true); }

FORMULA_HANDLER(RefFunction) {
  WindowCall call;
  if (!StartWindowCall(call, result, formula, args, ctx, status)) return result;
  const Argument& data = call.both ? call.first : *call.data;
  for (int i = 0; i < call.length; i++) {
    double offset = call.period;
    if (call.both) {
      offset = call.second.At(i);
      if (!HasValue(offset)) continue;
    }
    long long j = (long long)i - TruncToInt(offset);
    if (j >= 0 && j < data.Length()) call.out[i].m_dValue = data.At((int)j);
  }
  return result;
}

FORMULA_HANDLER(SumBarsFunction) {
  WindowCall call;
  if (!StartWindowCall(call, result, formula, args, ctx, status)) return result;
  const Argument& data = call.both ? call.first : *call.data;
  int start = call.both ? 0 : FirstValidIndex(data.Cells(), data.Length());
  for (int i = start; i < call.length; i++) {
    double threshold = call.period;
    if (call.both) {
      threshold = call.second.At(i);
      if (!HasValue(threshold)) continue;
    }
    if (threshold <= 0) {
      call.out[i].m_dValue = 0;
      continue;
    }
    double sum = 0;
    int added = 0;
    for (int k = i; k >= 0; k--) {
      double x = data.At(k);
      if (HasValue(x)) {
        sum += x;
        added++;
      }
      if (sum >= threshold) {
        call.out[i].m_dValue = added;
        break;
      }
    }
  }
  return result;
}

namespace {

enum class Counter { Count, Last, Since };

DoubleValue* CountBars(DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx, int* status,
                       Counter kind) {
  if (IsEmptyCall(args)) return FailCall(result, status);
  nodElement* node = args->Item(0);
  if (!formula || !ctx || !node || !SourceWithBars(formula, ctx)) return SetResult(result, kNoValue);
  Argument x;
  x.Evaluate(formula, node, ctx);
  if (x.value == kNoValue || !x.IsSeries()) return SetResult(result, kNoValue);
  DoubleValue* out = StartResultSeries(ctx, x.Length());
  if (!out) return SetResult(result, kNoValue);
  double counter = 0;
  bool seen = false;
  for (int i = 0; i < x.Length(); i++) {
    double value = x.At(i);
    if (!HasValue(value)) continue;
    switch (kind) {
      case Counter::Count:
        out[i].m_dValue = ++counter;
        break;
      case Counter::Last:
        if (value != 0) counter = 1;
        else if (seen) counter++;
        seen = seen || value != 0;
        out[i].m_dValue = counter;
        break;
      case Counter::Since:
        if (!seen && value == 0) break;
        counter = seen ? counter + 1 : 0;
        seen = true;
        out[i].m_dValue = counter;
        break;
    }
  }
  return SetResult(result, kSeriesMarker);
}

}  // namespace

FORMULA_HANDLER(BarsCountFunction) { return CountBars(result, formula, args, ctx, status, Counter::Count); }
FORMULA_HANDLER(BarsLastFunction) { return CountBars(result, formula, args, ctx, status, Counter::Last); }
FORMULA_HANDLER(BarsSinceFunction) { return CountBars(result, formula, args, ctx, status, Counter::Since); }

FORMULA_HANDLER(BacksetFunction) {
  WindowCall call;
  if (!StartWindowCall(call, result, formula, args, ctx, status)) return result;
  const Argument& x = call.both ? call.first : *call.data;
  for (int i = 0; i < call.length; i++) {
    double signal = x.At(i);
    double period = call.period;
    if (call.both) period = call.second.At(i);
    if (!HasValue(signal) || !HasValue(period)) continue;
    if (signal == 0) {
      call.out[i].m_dValue = 0;
      continue;
    }
    long long j = (long long)i - TruncToInt(period) + 1;
    if (j < 0) continue;
    for (long long k = j; k <= i; k++)
      if (HasValue(x.At((int)k))) call.out[k].m_dValue = 1;
  }
  return result;
}
