// The amount texts of the list formats.
#include "client/foundation/AmountText.h"

#include <cmath>
#include <cstdlib>

#include "client/foundation/Formatting.h"

// Splits at the first capital E, so 1.5E3 gives mantissa 1.5 and exponent 3, hence 1500. When it
// returns false, value is left as it was.
bool ParseScientific(const std::string& text, double& value) {
  const std::string::size_type e = text.find('E');
  if (e == std::string::npos) return false;
  const std::string::size_type dot = text.find('.');
  // A dot behind the E would fall in the exponent, so such text is refused.
  if (dot != std::string::npos && dot > e) return false;
  const std::string before = text.substr(0, e);
  const int exponent = atoi(text.c_str() + e + 1);
  const double mantissa = dot == std::string::npos ? static_cast<double>(atoi(before.c_str())) : atof(before.c_str());
  value = mantissa * std::pow(10.0, exponent);
  return true;
}

void NormalizeNumberText(std::string& text) {
  double v = 0;
  if (text.find('E') != std::string::npos) {
    // Text that has an E but fails to parse stays unchanged.
    if (ParseScientific(text, v)) text = FormatAmount(v, 2);
    return;
  }
  // Supplies the missing leading zero: .5 becomes 0.5 and -.5 becomes -0.5.
  if (!text.empty() && text[0] == '.') text = "0" + text;
  else if (text.size() > 1 && text.compare(0, 2, "-.") == 0) text = "-0." + text.substr(2);
}

std::string FormatMoneyText(const std::string& text) {
  // Empty text comes back empty without reaching the formatter.
  if (text.empty()) return text;
  std::string t = text;
  NormalizeNumberText(t);
  return FormatNumberText(t, true, 2, 2);
}

void FormatAmountTwoDecimals(std::string& text) {
  double v = 0;
  if (ParseScientific(text, v)) text = FormatAmount(v, 2);
  else text = FormatNumberText(text, true, 2, 2);
}

void NormalizeAmountText(std::string& text) {
  double v = 0;
  if (ParseScientific(text, v)) text = FormatRoundedAmount(v, 2);
  else text = FormatAmountText(text, 2);
}
