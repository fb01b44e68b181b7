/*
 * Converts numbers to text and back through string streams that live for one call, so no
 * formatting state carries over. The writers prepare the stream before inserting the value; the
 * integer readers choose the base and then extract once.
 */
#include "client/foundation/NumText.h"

#include <sstream>

namespace {

void PrepareStream(std::stringstream& ss, uint16_t precision, uint16_t width, char fill, char align) {
  ss.setf(std::ios::fixed, std::ios::floatfield);
  ss.precision(precision);
  if (align == 'L' || align == 'l') ss.setf(std::ios::left, std::ios::adjustfield);
  else if (align == 'R' || align == 'r') ss.setf(std::ios::right, std::ios::adjustfield);
  if (width != 0xFFFF) {
    // The width lasts for one insertion only, so the value must be the next thing written. 42 with
    // width 5, fill '0' and align 'R' gives 00042.
    ss.fill(fill);
    ss.width(width);
  }
}

void SetBase(std::istringstream& ss, int base) {
  if (base == 16) ss >> std::hex;
  else if (base == 8) ss >> std::oct;
  else ss >> std::dec;
}

template <typename T>
T ReadNumber(const std::string& text, int base) {
  std::istringstream ss(text);
  SetBase(ss, base);
  T value = 0;
  ss >> value;
  // Out-of-range input also sets the fail bit, so 99999999999 read as int32_t gives 0 and not the
  // clamped limit.
  if (ss.fail()) return 0;
  return value;
}

}  // namespace

std::string IntToStr(int32_t value, uint16_t precision, uint16_t width, char fill, char align) {
  std::stringstream ss;
  PrepareStream(ss, precision, width, fill, align);
  ss << value;
  return ss.str();
}

std::string DoubleToStr(double value, uint16_t precision, uint16_t width, char fill, char align) {
  std::stringstream ss;
  PrepareStream(ss, precision, width, fill, align);
  ss << value;
  return ss.str();
}

int32_t StrToInt(std::string text, int base) { return ReadNumber<int32_t>(text, base); }

uint32_t StrToUInt(std::string text, int base) { return ReadNumber<uint32_t>(text, base); }

double StrToDouble(std::string text, int base) {
  // Floating-point input is always decimal; the base only matters for the
  // integer forms.
  std::istringstream ss(text);
  double value = 0;
  ss >> value;
  if (ss.fail()) return 0;
  return value;
}
