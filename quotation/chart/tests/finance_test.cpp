// The finance figure's value, unit and date texts.
#include <gtest/gtest.h>

#include "quotation/chart/FinanceTexts.h"

namespace {

TEST(FinanceTexts, ValuesUnitsAndDates) {
  struct Value {
    double value;
    int decimals, divisor;
    const char* text;
  } values[] = {{0, 1, 1, "__"},        {250000, 1, 100000, "2.50"}, {-250000, 1, 100000, "-2.50"},
                {5, 1, 100, "0.05000"}, {12345, 0, 100, "123"},      {-7, 0, 0, "-7"}};
  for (const Value& v : values) EXPECT_EQ(FormatFinanceValue(v.value, v.decimals, v.divisor, true), v.text) << v.value;

  struct Unit {
    std::vector<double> values;
    int factor;
    const char* unitIn;
    const char* unit;
    int divisor;
  } units[] = {
      {{250000, 0, 900000}, 1000, "千元", "亿元", 100000},
      {{5000}, 1000, "千元", "百万元", 1000},
      {{500}, 1000, "千元", "千元", 1000},
      {{20000}, 10000, "万股", "亿股", 10000},
      {{200}, 10000, "万股", "百万股", 100},
      {{3}, 100, "%", "%", 100},
  };
  for (const Unit& u : units) {
    CString unit = u.unitIn;
    int divisor = 1;
    ChooseFinanceUnit(u.values, u.factor, unit, divisor);
    EXPECT_EQ(unit, u.unit) << u.values[0];
    EXPECT_EQ(divisor, u.divisor) << u.values[0];
  }

  EXPECT_EQ(FinanceDateText(20231231), "2023");
  EXPECT_EQ(FinanceDateText(20230930), "2023");
  EXPECT_EQ(FinanceDateText(20230630), "20230630");
}

}  // namespace
