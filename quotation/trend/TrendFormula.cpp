/*
 * Holds the one process-wide maker that turns a dropped formula into an indicator, and measures
 * the value range of an indicator's lines.
 */
#include "quotation/trend/TrendFormula.h"

#include <math.h>

#include <algorithm>
#include <utility>

namespace {
TrendIndicatorMaker& Maker() {
  static TrendIndicatorMaker maker;
  return maker;
}
}  // namespace

void SetTrendIndicatorMaker(TrendIndicatorMaker maker) { Maker() = std::move(maker); }

std::unique_ptr<TrendIndicator> MakeTrendIndicator(const CExpression* formula) {
  if (!formula || !Maker()) return nullptr;
  return Maker()(formula);
}

bool TrendIndicator::Range(int first, int end, double& hi, double& lo) const {
  bool any = false;
  for (const Line& line : lines)
    for (int i = std::max(first, 0); i < end && i < static_cast<int>(line.values.size()); ++i) {
      const double v = line.values[static_cast<size_t>(i)];
      if (!std::isfinite(v)) continue;
      // The first finite value replaces whatever hi and lo held on entry; when there is none, both
      // stay untouched.
      hi = any ? std::max(hi, v) : v;
      lo = any ? std::min(lo, v) : v;
      any = true;
    }
  return any;
}
