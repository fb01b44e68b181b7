/*
 * Turns the raw fields of a margin query into display texts, with the column key choosing the
 * format and rows converted position by position.
 */
#include "client/panels/MarginText.h"

#include <algorithm>

#include "client/foundation/AmountText.h"
#include "client/foundation/Formatting.h"

namespace {

bool OneOf(const std::string& key, std::initializer_list<const char*> keys) {
  // Since key is a std::string, == compares characters, not pointers, and case matters.
  return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; });
}

}  // namespace

std::string MarginDisplayText(const std::string& key, const std::string& value) {
  // A side code other than 0 or 1 is shown as received.
  if (OneOf(key, {"blargeside", "bsmallside", "mlargeside", "msmallside"}))
    return value == "0" ? "空仓" : value == "1" ? "多仓" : value;
  if (OneOf(key, {"blargeholdmargin", "blargeentrmargin", "bsmallholdmargin", "bsmallentrmargin", "mlargeholdmargin",
                  "mlargeentrmargin", "msmallholdmargin", "msmallentrmargin"}))
    return FormatMoneyText(value);
  if (key == "effectdate") return FormatDateText(value);
  return value;
}

std::vector<std::string> MarginDisplayRow(const std::vector<std::string>& row, const std::vector<std::string>& keys) {
  std::vector<std::string> texts;
  // With five values and three keys the result has three texts; the surplus is dropped.
  const size_t count = std::min(row.size(), keys.size());
  for (size_t i = 0; i < count; ++i) texts.push_back(MarginDisplayText(keys[i], row[i]));
  return texts;
}
