/*
 * Turns amounts, percentages and whole numbers into display texts and back, and compares and
 * rounds doubles. The amount and percentage functions bring their input to plain decimal text and
 * pass it to FormatNumberText, which works on the characters: it rounds, groups, cuts and pads
 * there. Printf supplies the numeric texts, six decimals by default, so digits beyond the sixth
 * are already rounded away when a double comes in. The functions share no state and can be called
 * in any order.
 */
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "client/foundation/AmountText.h"
#include "client/foundation/Formatting.h"

namespace {

// Formats in two passes: the first only measures, the second writes into a string of that size.
// Empty output and a formatting error both give an empty string.
std::string Printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list copy;
  // The measuring pass uses up its argument list, so it gets a copy and `ap` stays fresh for the
  // second pass.
  va_copy(copy, ap);
  const int n = vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    // One byte more for the terminating null that vsnprintf writes; the resize after it drops that
    // byte again.
    out.resize(static_cast<size_t>(n) + 1);
    vsnprintf(&out[0], out.size(), fmt, ap);
    out.resize(static_cast<size_t>(n));
  }
  va_end(ap);
  return out;
}

std::string GroupThousands(const std::string& digits) {
  if (digits.size() <= 3) return digits;
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A comma goes in wherever the number of digits left is a multiple of three: "1234567" gets
    // one with 6 and one with 3 left, giving "1,234,567". The test on i keeps "123456" from
    // starting with a comma.
    if (i != 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

// The sign is split off first, so that grouping counts digits only and rounding works on the
// magnitude. The value parsed by atof matters only when a digit rounds up; otherwise the result is
// cut from the input's own characters.
std::string FormatNumberText(const std::string& input, bool group, int minDecimals, int maxDecimals) {
  std::string text = input;
  std::string sign;
  size_t digitStart = 0;
  if (!text.empty() && text[0] == '-') {
    sign = "-";
    digitStart = 1;
  }
  double value = atof(text.c_str() + digitStart);
  const float step = maxDecimals != 0 ? std::pow(10.0f, static_cast<float>(-maxDecimals)) : 0.0f;

  std::string intPart;
  std::string decPart;
  std::string::size_type point = text.find('.');
  if (point == std::string::npos) {
    intPart = text.substr(digitStart);
  } else {
    if (maxDecimals >= 0) {
      const size_t next = point + static_cast<size_t>(maxDecimals) + 1;
      if (next < text.size() && text[next] >= '5') {
        // Adds one whole unit of the last kept decimal and leaves the cutting to the code below.
        // "2.346" with two decimals becomes 2.356, is printed as "2.356000" and is cut to "2.35".
        value += step;
        // The value carries no sign, so "-" is printed again to keep digitStart valid for the new
        // text. The point is searched again because a carry can lengthen the integer part, as from
        // 9.99 to 10.
        text = Printf(sign == "-" ? "-%f" : "%f", value);
        point = text.find('.');
      }
    }
    if (point == digitStart) intPart = "0";
    else intPart = text.substr(digitStart, point - digitStart);
    decPart = text.substr(point + 1);
  }

  if (group) intPart = GroupThousands(intPart);

  const int s = SignificantLength(decPart);
  // Three cases: too many significant decimals are cut at maxDecimals, too few are padded with
  // zeros ("5" with a minimum of 2 becomes "50"), and anything between loses only its trailing
  // zeros.
  if (maxDecimals > 0) {
    if (maxDecimals < s) decPart = decPart.substr(0, static_cast<size_t>(maxDecimals));
    else if (s < minDecimals)
      decPart = decPart.substr(0, static_cast<size_t>(s)) + std::string(static_cast<size_t>(minDecimals - s), '0');
    else decPart = decPart.substr(0, static_cast<size_t>(s));
  } else if (maxDecimals == 0 && minDecimals == 0) {
    decPart = decPart.substr(0, static_cast<size_t>(s));
  }

  std::string result = sign + intPart;
  if (!decPart.empty()) result += "." + decPart;
  return result;
}

std::string FormatAmount(double value, int decimals) {
  return FormatNumberText(Printf("%f", value), false, decimals, decimals);
}

std::string FormatAmountText(const std::string& text, int decimals) {
  if (text.empty()) return FormatNumberText("0.0", true, decimals, decimals);
  double v = 0;
  if (text.find('E') != std::string::npos && ParseScientific(text, v)) return FormatAmount(v, 2);
  return FormatNumberText(text, true, decimals, decimals);
}

// FormatDecimals has already rounded to the wanted decimals, so FormatNumberText finds no further
// digit to round and only groups and pads.
std::string FormatRoundedAmount(double value, int decimals) {
  return FormatAmountText(FormatDecimals(value, static_cast<uint16_t>(decimals)), decimals);
}

std::string FormatDecimals(double value, uint16_t decimals) {
  if (decimals < 1) return Printf("%.f", value);
  if (std::fabs(value) < 0.000001) value = 0;  // never a negative zero
  char format[16];
  // Builds the format at run time: "%c" puts in the percent sign, so 2 decimals give "%.2f".
  snprintf(format, sizeof(format), "%c.%df", '%', static_cast<int>(decimals));
  return Printf(format, value);
}

std::string FormatPercentText(const std::string& text, int decimals) {
  double v = 0;
  if (!ParseScientific(text, v)) v = atof(text.c_str());
  return FormatAmount(v * 100, decimals) + "%";
}

std::string FormatPercent(const std::string& text, int decimals) {
  return FormatAmount(atof(text.c_str()) * 100, decimals) + "%";
}

std::string FormatDouble3(double value) { return Printf("%.3f", value); }

std::string Int64ToText(int64_t value) { return Printf("%lld", static_cast<long long>(value)); }

int64_t TextToInt64(const std::string& text) { return static_cast<int64_t>(atoll(text.c_str())); }

std::string RemoveChar(const std::string& text, char ch) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ch) out += c;
  return out;
}

// Needed before a grouped text is parsed: atoll and atof stop at the first comma, so "1,234" would
// read as 1.
std::string RemoveCommas(const std::string& text) { return RemoveChar(text, ','); }

// Length without trailing zeros: "250" gives 2, "000" gives 0. Pass decimals only, since the zeros
// of a whole number would be dropped as well.
int SignificantLength(const std::string& text) {
  std::string::size_type n = text.size();
  while (n > 0 && text[n - 1] == '0') --n;
  return static_cast<int>(n);
}

uint16_t GetDecimalCount(double value) {
  const std::string text = Printf("%f", value);
  // Truncates the printed text, not the value, so that 2.9999999, printed as "3.000000", counts as
  // the whole number 3 and has no decimals.
  const double whole = std::trunc(strtod(text.c_str(), nullptr));
  if (CompareDouble(whole, value, 0.000001) == 0) return 0;
  const std::string::size_type point = text.find('.');
  if (point == std::string::npos) return 0;
  return static_cast<uint16_t>(SignificantLength(text.substr(point + 1)));
}

void RoundToDecimals(double& value, int decimals) {
  if (decimals < 0 || decimals > 15) return;
  // Scales to one digit more than is kept, and that digit decides. 1.25 at one decimal gives 125,
  // so d is 5, k is 12 and the result is 1.2; 1.28125 gives 128, d is 8 and the result is 1.3.
  // With at most 15 decimals the factor reaches 10^16, which fits 64 bits.
  int64_t big = 1;
  for (int i = 0; i < decimals + 1; ++i) big *= 10;
  const double scaled = value * static_cast<double>(big);
  // Beyond this the product no longer fits the 64-bit computation.
  if (!(std::fabs(scaled) < 9.0e18)) return;
  const int64_t n = static_cast<int64_t>(scaled);
  const int64_t d = n % 10;
  const int64_t k = n / 10;
  if (d <= 5) value = static_cast<double>(k * 10) / static_cast<double>(big) + 0.000000001;
  else value = static_cast<double>((k + 1) * 10) / static_cast<double>(big) + 0.000000001;
}

int TruncateWithEpsilon(double value, double epsilon) { return static_cast<int>(value + epsilon); }

bool IsZeroValue(double value) { return value >= -0.000001 && value <= 0.000001; }

int CompareDouble(double a, double b, double epsilon) {
  if (std::fabs(a - b) <= epsilon) return 0;
  if (a - b > epsilon) return 1;
  return -1;
}

std::string MoneyToChineseUpper(double value) {
  if (value < 0) return std::string();
  std::string digits = Printf("%18.0f", value * 100);
  const std::string::size_type first = digits.find_first_not_of(' ');
  digits = first == std::string::npos ? std::string() : digits.substr(first);
  // Fifteen digits is the highest position kUnits covers. The minus test catches a negative zero,
  // which passes the check for values below zero.
  if (digits.empty() || digits.size() > 15 || digits[0] == '-') return std::string();

  static const char* const kUnits[16] = {"",   "分", "角", "元", "拾", "佰", "仟", "万",
                                         "拾", "佰", "仟", "亿", "拾", "佰", "仟", "万"};
  static const char* const kNumerals[10] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
  std::string out;
  int zeros = 0;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // Position counted from the right, 1 being fen, and the index into kUnits.
    const int pos = static_cast<int>(n - i);
    const int d = digits[i] - '0';
    // Also stops the texts printed for infinity and NaN.
    if (d < 0 || d > 9) return std::string();
    if (d != 0) {
      if (zeros > 0) out += kNumerals[0];
      out += kNumerals[d];
      out += kUnits[pos];
      zeros = 0;
    } else {
      ++zeros;
      // A zero still writes the unit that closes its group, but 万 is left out when all four digits
      // of the group are zero: 100000 gives 壹拾万元整, 100000000 gives 壹亿元整.
      if (pos == 3 || pos == 11 || ((pos == 7 || pos == 15) && zeros < 4)) out += kUnits[pos];
    }
  }
  if (n >= 2 && digits.compare(n - 2, 2, "00") == 0) out += "整";
  return out;
}
