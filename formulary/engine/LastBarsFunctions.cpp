// Statistics over the last N bars of the formula's own instrument: open,
// close, high, low, volume, amount and dates of the period, its change,
// amplitude and turnover in percent, a price strength index and the mean
// volume ratio. Each result is one number. N is the number written in the
// formula as the first argument (not evaluated); a missing first argument,
// or one that is not a number constant, takes the function's default.
#include <algorithm>
#include <cmath>

#include "formulary/engine/BuiltinSupport.h"

namespace {

constexpr double kLastBarsSmallest = 0.0001;
constexpr double kLastBarsPercent = 100.0;
constexpr int kDateStatus = -30000;
// The default N of most functions: every bar.
constexpr int kAllBars = INT_MIN;

// The formula's own data source and its bar count.
struct LastBars {
  CQVDataSource* source = nullptr;
  int bars = 0;
  int n = 0;
  double At(WORD id, int i) const {
    const DoubleValue* values = source->GetSeries(id);
    return values && i >= 0 && i < bars ? values[i].m_dValue : kNoValue;
  }
};

// False when the formula has no data source of its own.
bool StartLastBars(LastBars& call, CExpression* formula, FunctionArgs* args, int defaultN) {
  call.source = GetFormulaDataSource(formula);
  if (!call.source) return false;
  call.bars = call.source->GetBarCount();
  nodElement* first = args ? args->Item(0) : nullptr;
  call.n = first && first->code == NODE_CONSTANT && !(first->flags & NODE_OWNS_TEXT) ? TruncToInt(first->m_dValue)
                                                                                     : defaultN;
  if (call.n == kAllBars) call.n = call.bars;
  return true;
}

double OpenOf(const LastBars& call) {
  return call.n >= 1 && call.n <= call.bars ? call.At(SERIES_OPEN, call.bars - call.n) : kNoValue;
}
double CloseOf(const LastBars& call) { return call.bars > 0 ? call.At(SERIES_CLOSE, call.bars - 1) : kNoValue; }

double ExtremeOf(const LastBars& call, WORD id, bool highest) {
  double best = kNoValue;
  const long long from = (long long)call.bars - std::min(call.n, call.bars);
  for (int i = (int)std::max(from, 0LL); i < call.bars; i++) {
    double x = call.At(id, i);
    if (!HasValue(x)) continue;
    if (best == kNoValue || (highest ? x > best : x < best)) best = x;
  }
  return best;
}

double SumOf(const LastBars& call, WORD id) {
  double sum = 0;
  for (long long i = std::max((long long)call.bars - call.n, 0LL); i < call.bars; i++) {
    double x = call.At(id, (int)i);
    if (HasValue(x)) sum += x;
  }
  return sum;
}

double CapitalOf(const LastBars& call) {
  DoubleValue capital;
  call.source->GetTradableCapital(&capital);
  return capital.m_dValue;
}

// The volume of bar x over the mean volume of the five bars before it; 0
// when that mean is not usable.
double VolumeRatio(const LastBars& call, int x) {
  constexpr int kDays = 5;
  double mean = 0;
  if (call.bars <= kDays || x - 1 >= call.bars) {
    mean = kNoValue;
  } else if (x - 1 > kDays - 1) {
    double sum = 0;
    for (int k = 1; k <= kDays; k++) sum += call.At(SERIES_VOLUME, x - k);
    mean = sum / kDays;
  }
  if (!HasValue(mean) || mean <= 0 || fabs(mean) <= kLastBarsSmallest) return 0;
  return call.At(SERIES_VOLUME, x) / mean;
}

}  // namespace

#define LAST_BARS(defaultN) \
  LastBars call;            \
  if (!StartLastBars(call, formula, args, defaultN)) return SetResult(result, kNoValue)

FORMULA_HANDLER(BetweenOpenFunction) {
  LAST_BARS(kAllBars);
  return SetResult(result, OpenOf(call));
}

FORMULA_HANDLER(BetweenCloseFunction) {
  LAST_BARS(0);
  return SetResult(result, CloseOf(call));
}

FORMULA_HANDLER(BetweenHighFunction) {
  LAST_BARS(kAllBars);
  return SetResult(result, ExtremeOf(call, SERIES_HIGH, true));
}

FORMULA_HANDLER(BetweenLowFunction) {
  LAST_BARS(kAllBars);
  return SetResult(result, ExtremeOf(call, SERIES_LOW, false));
}

FORMULA_HANDLER(BetweenVolumeFunction) {
  LAST_BARS(kAllBars);
  return SetResult(result, SumOf(call, SERIES_VOLUME));
}

FORMULA_HANDLER(BetweenAmountFunction) {
  LAST_BARS(kAllBars);
  return SetResult(result, SumOf(call, SERIES_AMOUNT));
}

FORMULA_HANDLER(BetweenBeginDateFunction) {
  LAST_BARS(kAllBars);
  *status = kDateStatus;
  long long bar = std::max((long long)call.bars - call.n, 0LL);
  return SetResult(result, bar < call.bars ? call.At(SERIES_DATE, (int)bar) : kNoValue);
}

FORMULA_HANDLER(BetweenEndDateFunction) {
  LAST_BARS(0);
  *status = kDateStatus;
  return SetResult(result, call.bars > 0 ? call.At(SERIES_DATE, call.bars - 1) : kNoValue);
}

FORMULA_HANDLER(ChangePercentFunction) {
  LAST_BARS(kAllBars);
  double open = OpenOf(call), close = CloseOf(call);
  if (!HasValue(open) || !HasValue(close) || fabs(open) <= kLastBarsSmallest) return SetResult(result, kNoValue);
  return SetResult(result, (close - open) * kLastBarsPercent / open);
}

FORMULA_HANDLER(AmplitudePercentFunction) {
  LAST_BARS(kAllBars);
  double high = ExtremeOf(call, SERIES_HIGH, true), low = ExtremeOf(call, SERIES_LOW, false);
  if (!HasValue(high) || !HasValue(low) || fabs(low) <= kLastBarsSmallest) return SetResult(result, kNoValue);
  return SetResult(result, (high - low) / low * kLastBarsPercent);
}

FORMULA_HANDLER(TurnoverPercentFunction) {
  LAST_BARS(kAllBars);
  double capital = CapitalOf(call);
  if (capital == kNotAvailable || fabs(capital) <= kLastBarsSmallest) return SetResult(result, kNoValue);
  return SetResult(result, SumOf(call, SERIES_VOLUME) * kLastBarsPercent / capital);
}

FORMULA_HANDLER(MarketShareFunction) {
  LAST_BARS(kAllBars);
  double capital = CapitalOf(call), volume = SumOf(call, SERIES_VOLUME);
  if (capital == kNotAvailable || !HasValue(capital) || !HasValue(volume) || fabs(capital) <= kLastBarsSmallest)
    return SetResult(result, kNoValue);
  return SetResult(result, volume * kLastBarsPercent / capital);
}

FORMULA_HANDLER(StrengthFunction) {
  constexpr int kDefaultCloses = 5;
  LAST_BARS(kDefaultCloses);
  double up = 0, down = 0, previous = -1;
  for (long long i = std::max((long long)call.bars - call.n, 0LL); i < call.bars; i++) {
    double x = call.At(SERIES_CLOSE, (int)i);
    if (!HasValue(x)) continue;
    if (previous != -1) {
      double d = x - previous;
      if (d > 0) up += d;
      else down += d;
    }
    previous = x;
  }
  if (fabs(up - down) < kLastBarsSmallest) return SetResult(result, kNoValue);
  return SetResult(result, (up + down) / (up - down) * kLastBarsPercent);
}

FORMULA_HANDLER(VolumeRatioFunction) {
  LAST_BARS(kAllBars);
  const int n = std::min(call.n, call.bars);
  if (n <= 0) return SetResult(result, kNoValue);
  double sum = 0;
  int counted = 0;
  for (int x = call.bars - 1; x >= call.bars - n; x--) {
    double ratio = VolumeRatio(call, x);
    if (ratio == 0) continue;
    sum += ratio;
    counted++;
  }
  return SetResult(result, counted ? sum / counted : kNoValue);
}

#undef LAST_BARS
