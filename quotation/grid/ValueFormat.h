#pragma once
// The number-to-text functions of the quote tables. The text starts with a
// sign character that cell painting turns into a colour: "+" above the
// reference (a blank with flag 1), "-" below (a blank with flag 2), a blank
// when equal; then |value| / divisor with the decimals (negative decimals: a
// zero-padded integer of that many digits). Flag 4 appends "%". A zero
// value, a divisor below 1 (0 counts as 1) or, with 0 decimals, a quotient
// whose integer part is 0, gives the empty-value text " －" instead (a single
// blank with flag 8; in the last case flag 4 still appends "%"). Texts are
// written with their size, never past `size` bytes.
#include <afxwin.h>

namespace ValueFlag {
constexpr int NoPlus = 1;
constexpr int NoMinus = 2;
constexpr int Percent = 4;
constexpr int BlankForEmpty = 8;
}  // namespace ValueFlag

constexpr int kValueTextSize = 64;

const char* FormatLongValue(long value, long reference, long divisor, int decimals, char* text, int flags,
                            size_t size = kValueTextSize);
const char* FormatDoubleValue(double value, double reference, double divisor, int decimals, char* text, int flags,
                              size_t size = kValueTextSize);

const char* FormatSignedValue(long value, long reference, long divisor, int decimals, char* text, int flags);
const char* FormatValue(double value, double reference, double divisor, int decimals, char* text, int flags);
const char* FormatUnsignedValue(unsigned long value, unsigned long reference, long divisor, int decimals, char* text,
                                int flags);
