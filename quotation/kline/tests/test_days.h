#pragma once
// Day bars for the figures' tests: bar i dated `firstDay` + i in months of
// 28 days, closing at 5000 + 10 i plus `wave`(i), opening 5 below the close,
// 20 above the close and below the open, with 100 + i lots and an amount of
// 1000 + i.
#include <cstdint>
#include <vector>

#include "quotation/kline/KLineData.h"

namespace klinetest {
inline std::vector<KLineBar> Days(int n, uint32_t firstDay, int (*wave)(int) = nullptr) {
  std::vector<KLineBar> bars(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    KLineBar& bar = bars[static_cast<size_t>(i)];
    bar = KLineBar{};
    bar.date = static_cast<uint32_t>(firstDay + (i / 28) * 100 + i % 28);
    bar.close = 5000 + 10 * i + (wave ? wave(i) : 0);
    bar.open = bar.close - 5;
    bar.high = bar.close + 20;
    bar.low = bar.open - 20;
    bar.volume = static_cast<uint32_t>(100 + i);
    bar.amount = 1000 + i;
  }
  return bars;
}
}  // namespace klinetest
