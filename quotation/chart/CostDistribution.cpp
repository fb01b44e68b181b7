#include "quotation/chart/CostDistribution.h"

#include <algorithm>

namespace {

int Trunc(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int>(value);
}

}  // namespace

int CostDistribution::BandOfDay(const int32_t* thresholds, int n, int a, int f, int i) {
  if (n <= 0) return -1;
  for (int j = 0; j < n; ++j) {
    if (j < n - 1 && a - thresholds[j + 1] <= i && i <= a - thresholds[j]) return j + 1;
    if (a - thresholds[0] < i && i <= a) return 0;
    if (f <= i && i < a - thresholds[n - 1]) return n;
  }
  return -1;
}

int CostDistribution::Calc(const StockDayRecord* days, int count, int a, double capital, uint32_t view,
                           const MoveCostSettings& settings, CostResult& result) {
  result.done = false;
  if (!days || count < 1 || a < 0 || a >= count) return 0;
  const int height = std::min(std::max(height_, 0), CostRows);
  int f = 0;
  if (capital < 0) {
    if (result.dayCount < 1) return 0;
    f = a - result.dayCount;
  } else {
    double sum = 0;
    f = -1;
    for (int i = a; i >= 0; --i) {
      sum += days[i].volume;
      if (sum >= capital) {
        f = i;
        break;
      }
    }
    if (f < 0) f = 0;
  }
  const int span = a - f;
  result.largest = 1.0;
  for (auto& band : table_) std::fill(band.begin(), band.end(), 0.0);
  if (f < 0) f = 0;
  if ((view & CostView::ByAge) && settings.ageCount <= 0) return 0;
  if ((view & CostView::ByRecency) && settings.recentCount <= 0) return 0;
  const double range = max_ - min_ > 1 ? max_ - min_ : 1.0;
  int band = -1;
  for (int i = a, k = 0; i >= f; --i, ++k) {
    const StockDayRecord& day = days[i];
    int t = Trunc(height * (max_ - day.high) / range), b = Trunc(height * (max_ - day.low) / range);
    if (view & CostView::ByAge) {
      int found = BandOfDay(settings.ages, settings.ageCount, a, f, i);
      if (found >= 0) band = found;
    }
    if (view & CostView::FiveShades) band = 4 - k / (span / 5 + 1);
    if (view & CostView::ByRecency) {
      int found = BandOfDay(settings.recent, settings.recentCount, a, f, i);
      if (found >= 0) band = found;
    }
    if (band < 0 || band > 10) break;
    if (t > height || b < 0) continue;
    t = std::max(t, 0);
    b = std::min(b, height);
    const int64_t v = settings.mode == 2 ? day.volume / static_cast<uint32_t>(std::max(b - t + 1, 1)) : day.volume;
    std::vector<double>& rows = table_[band];
    if (settings.mode == 2) {
      for (int r = t; r < b; ++r) rows[r] += static_cast<double>(v);
    } else if (b > t) {
      const int64_t d = b - t;
      const int m = (t + b) / 2;
      for (int r = t; r < m; ++r) rows[r] += static_cast<double>((4 * v * (r - t)) / d / d);
      for (int r = m; r < b; ++r) rows[r] += static_cast<double>((4 * v * (b - r)) / d / d);
    }
  }
  // Cumulation: the total ends in band 0 (by age, five shades) or in the
  // last band in use (by recency).
  const int n = settings.ageCount, u = settings.recentCount;
  int totalBand = 0;
  for (int r = 0; r < height; ++r) {
    if (view & CostView::ByAge) {
      for (int j = n - 1; j >= 0; --j) table_[j][r] += table_[j + 1][r];
    } else if (view & CostView::FiveShades) {
      for (int j = 3; j >= 0; --j) table_[j][r] += table_[j + 1][r];
    } else if (view & CostView::ByRecency) {
      for (int j = 1; j <= u; ++j) table_[j][r] += table_[j - 1][r];
      totalBand = u;
    }
    result.largest = std::max(result.largest, table_[totalBand][r]);
  }
  summary_ = CostSummary();
  summary_.date = days[a].date;
  int c = std::max(Trunc(height * (max_ - days[a].close) / range), 0);
  summary_.closeRow = static_cast<float>(c);
  if (view & (CostView::ByAge | CostView::ByRecency)) {
    float upper = 0, lower = 0;
    for (int r = 0; r < height; ++r) (r < c ? upper : lower) += static_cast<float>(table_[totalBand][r]);
    summary_.profitShare = lower + upper != 0 ? lower / (lower + upper) : 0;
    auto sum = [&](int j) {
      float total = 0;
      for (int r = 0; r < height; ++r) total += static_cast<float>(table_[j][r]);
      return total;
    };
    if (view & CostView::ByAge) {
      float o = sum(0);
      for (int j = 1; j <= n && o != 0; ++j) {
        float s = sum(j);
        if (s == 0) break;
        summary_.agePercent[j] = s / o * 100;
      }
    } else {
      float o = sum(u);
      for (int j = 0; j < u && o != 0; ++j) {
        float s = sum(j);
        summary_.recentPercent[j] = s / o * 100;
        if (s == o) break;
      }
    }
  }
  result.done = true;
  return 1;
}

CString ProfitText(float share) {
  CString text;
  text.Format("获利盘：%.2f%%", share * 100);
  return text;
}

CString LossText(float share) {
  CString text;
  text.Format("套牢盘：%.2f%%", (1 - share) * 100);
  return text;
}

CString CapitalText(double capital) {
  CString text;
  if (capital < 0) text = "流通盘：-";
  else if (capital > 10000) text.Format("流通盘：%.2f亿", capital / 1000000);
  else text.Format("流通盘：%.2f万", capital / 100);
  return text;
}
