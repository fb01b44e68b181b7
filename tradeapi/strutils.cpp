// The trading API library's string functions: `explode` and `replace` match
// at any byte, and `LeftSubRight` is this library's own.
#include "tradeapi/strutils.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "utility/strutils_matching.h"

namespace strutils {
inline namespace api {

constexpr StringMatching kMatching = StringMatching::Bytes;
#include "utility/strutils_functions.inc"

std::string LeftSubRight(const std::string& text, const std::string& separator, unsigned int count) {
  if (count == 0) return text;
  std::vector<size_t> found = FindFromRight(text, separator, count);
  if (found.empty()) return text;
  size_t q = found.back();
  if (found.size() == count) return text.substr(0, q);
  return text.substr(0, q >= 1 ? q - 1 : 0);
}

std::string LeftSubRight(const std::string& text, char separator, unsigned int count) {
  return LeftSubRight(text, std::string(1, separator), count);
}

}  // namespace api
}  // namespace strutils
