// The moving cost distribution: bands by age, the triangle spread, the
// summary and the legend texts.
#include <gtest/gtest.h>

#include <vector>

#include "quotation/chart/CostDistribution.h"

namespace {

StockDayRecord Day(int date, int high, int low, int close, uint32_t volume) {
  StockDayRecord day{};
  day.date = date;
  day.high = high;
  day.low = low;
  day.close = close;
  day.open = close;
  day.volume = volume;
  return day;
}

TEST(CostDistribution, DefaultAgeBandsByDaysBeforeTheShownDay) {
  MoveCostSettings settings;
  const int a = 200, f = 0;
  // A day on the edge of two bands belongs to the younger one.
  struct Case {
    int daysBefore, band;
  } cases[] = {{0, 0}, {5, 0}, {9, 0}, {10, 1}, {15, 1}, {20, 1}, {21, 2}, {25, 2}, {100, 9}, {101, 10}, {150, 10}};
  for (const Case& c : cases)
    EXPECT_EQ(CostDistribution::BandOfDay(settings.ages, settings.ageCount, a, f, a - c.daysBefore), c.band)
        << c.daysBefore;
  EXPECT_EQ(CostDistribution::BandOfDay(settings.ages, 0, a, f, a), -1);
}

TEST(CostDistribution, TrianglesSpreadVolumeAndAFlatDayAddsNothing) {
  MoveCostSettings settings;
  CostDistribution cost(100, 100, 0);
  // Day 0 has its high and low on one row; day 1 spans rows 20 to 60 with
  // a volume whose weights pass 32 bits.
  std::vector<StockDayRecord> days{Day(20240101, 50, 50, 50, 1000), Day(20240102, 80, 40, 55, 3000000000u)};
  CostResult result;
  ASSERT_EQ(cost.Calc(days.data(), 2, 1, 1e12, CostView::ByAge, settings, result), 1);
  EXPECT_TRUE(result.done);
  double total = 0;
  for (int r = 0; r < 100; ++r) total += cost.At(0, r);
  EXPECT_GT(cost.At(0, 40), 0.0);
  EXPECT_EQ(cost.At(0, 60), 0.0);  // the bottom row gets nothing
  // The triangle holds (nearly) the whole volume: no 32-bit wrap.
  EXPECT_NEAR(total, 3000000000.0, 3000000000.0 * 0.05);
  EXPECT_EQ(cost.Summary().date, 20240102);

  std::vector<StockDayRecord> flat{Day(20240101, 50, 50, 50, 1000)};
  ASSERT_EQ(cost.Calc(flat.data(), 1, 0, 1e12, CostView::ByAge, settings, result), 1);
  for (int r = 0; r < 100; ++r) ASSERT_EQ(cost.At(0, r), 0.0) << r;

  CostResult noCapital;  // no capital and no day count: nothing
  EXPECT_EQ(cost.Calc(days.data(), 2, 1, -1, CostView::ByAge, settings, noCapital), 0);
}

TEST(CostDistribution, LegendTexts) {
  EXPECT_EQ(ProfitText(0.25f), "获利盘：25.00%");
  EXPECT_EQ(LossText(0.25f), "套牢盘：75.00%");
  EXPECT_EQ(CapitalText(50000), "流通盘：0.05亿");
  EXPECT_EQ(CapitalText(5000), "流通盘：50.00万");
  EXPECT_EQ(CapitalText(-1), "流通盘：-");
}

}  // namespace
