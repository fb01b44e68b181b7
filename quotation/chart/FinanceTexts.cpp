/*
 * Turns finance figures into display text. ChooseFinanceUnit derives one divisor and unit from the
 * smallest non-zero magnitude of a set, the kind of divisor FormatFinanceValue then applies to a
 * single value; FinanceDateText works alone.
 */
#include "quotation/chart/FinanceTexts.h"

#include <math.h>

CString FormatFinanceValue(double value, int decimals, int divisor, bool percent) {
  if (value == 0) return "__";
  if (divisor < 1) divisor = 1;
  double magnitude = fabs(value);
  CString text;
  if (decimals != 0) {
    double scaled = magnitude / divisor;
    text.Format(scaled < 1 ? "%.5f" : "%4.2f", scaled);
  } else {
    text.Format("%d", static_cast<int>(static_cast<long long>(magnitude) / divisor));
  }
  (void)percent;
  return value < 0 ? "-" + text : text;
}

void ChooseFinanceUnit(const std::vector<double>& values, int factor, CString& unit, int& divisor) {
  if (values.empty()) return;
  double smallest = 0;
  for (double value : values) {
    double magnitude = fabs(value);
    // Zeros are skipped because they stand for missing values; smallest stays 0 only while no
    // non-zero value has been met.
    if (magnitude != 0 && (smallest == 0 || magnitude < smallest)) smallest = magnitude;
  }
  if (unit.CompareNoCase("%") == 0) {
    divisor = factor;
  } else if (factor == 1000) {
    if (smallest > 100000) {
      divisor = 100000;
      unit = "亿元";
    } else {
      divisor = 1000;
      if (smallest > 1000) unit = "百万元";
    }
  } else if (factor == 10000) {
    if (smallest > 10000) {
      divisor = 10000;
      unit = "亿股";
    } else if (smallest > 100) {
      divisor = 100;
      unit = "百万股";
    }
  }
  if (divisor < 1) divisor = 1;
}

// 20230930 leaves 930, above 700, and gives "2023"; 20230630 leaves 630 and stays whole.
CString FinanceDateText(int date) {
  CString text;
  text.Format("%d", date % 10000 > 700 ? date / 10000 : date);
  return text;
}
