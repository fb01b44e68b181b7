/*
 * Turns a number into the text of a quote-table cell. The public functions convert their arguments
 * to double where needed and pass them on, so the whole rule sits in Format. It settles the
 * empty-value cases first, then picks the sign and prints the magnitude into the caller's buffer,
 * which it also returns. Nothing is kept between calls; the empty text is asked from the current
 * grid look each time.
 */
#include "quotation/grid/ValueFormat.h"

#include <cmath>
#include <cstdio>

#include "quotation/grid/GridLook.h"

namespace {
// Compares with the reference, not with zero: 10.5 against 11 gives '-', and -3 against -5 gives
// '+', since Format drops the value's own sign.
char SignOf(double value, double reference, int flags) {
  if (value > reference) return (flags & ValueFlag::NoPlus) ? ' ' : '+';
  if (value < reference) return (flags & ValueFlag::NoMinus) ? ' ' : '-';
  return ' ';
}

const char* WriteEmpty(char* text, size_t size, int flags, bool percent) {
  const CString empty = (flags & ValueFlag::BlankForEmpty) ? CString(" ") : GetGridLook().GetEmptyValueText();
  std::snprintf(text, size, "%s%s", (LPCSTR)empty, percent ? "%" : "");
  return text;
}

const char* Format(double value, double reference, double divisor, int decimals, char* text, int flags, size_t size) {
  if (!text || size == 0) return text;
  if (divisor == 0) divisor = 1;
  if (value == 0 || divisor < 1) return WriteEmpty(text, size, flags, false);
  const double quotient = std::fabs(value) / divisor;
  // 50 / 100 = 0.5 ends here with 0 decimals, but prints as 0.50 with 2.
  if (decimals == 0 && std::floor(quotient) == 0)
    return WriteEmpty(text, size, flags, (flags & ValueFlag::Percent) != 0);
  const char sign = SignOf(value, reference, flags);
  const char* percent = (flags & ValueFlag::Percent) ? "%" : "";
  // 12345 / 100 with decimals -5 gives 00123: floor cuts the fraction, where the other branch
  // rounds.
  if (decimals < 0) std::snprintf(text, size, "%c%0*.0f%s", sign, -decimals, std::floor(quotient), percent);
  else std::snprintf(text, size, "%c%.*f%s", sign, decimals, quotient, percent);
  return text;
}
}  // namespace

const char* FormatLongValue(long value, long reference, long divisor, int decimals, char* text, int flags,
                            size_t size) {
  return Format(static_cast<double>(value), static_cast<double>(reference), static_cast<double>(divisor), decimals,
                text, flags, size);
}

const char* FormatDoubleValue(double value, double reference, double divisor, int decimals, char* text, int flags,
                              size_t size) {
  return Format(value, reference, divisor, decimals, text, flags, size);
}

// Takes no size, so text must have room for kValueTextSize bytes.
const char* FormatSignedValue(long value, long reference, long divisor, int decimals, char* text, int flags) {
  return FormatLongValue(value, reference, divisor, decimals, text, flags);
}

const char* FormatValue(double value, double reference, double divisor, int decimals, char* text, int flags) {
  return FormatDoubleValue(value, reference, divisor, decimals, text, flags);
}

// Goes through double, not long, so that 3000000000 stays positive where long has 32 bits.
const char* FormatUnsignedValue(unsigned long value, unsigned long reference, long divisor, int decimals, char* text,
                                int flags) {
  return FormatDoubleValue(static_cast<double>(value), static_cast<double>(reference), static_cast<double>(divisor),
                           decimals, text, flags);
}
