// The client's splitter for nested values: a separator counts only where a
// character begins, so it never matches inside a double-byte GBK character or
// across two of them.
#include <string>
#include <vector>

#include "tradeapi/NestedMsg.h"

namespace nested_split {

std::vector<std::string> Split(const std::string& separator, const std::string& text) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) {
    pieces.push_back(text);
    return pieces;
  }
  std::string::size_type start = 0;
  std::string::size_type i = 0;
  const std::string::size_type n = text.size();
  while (i < n) {
    if (text.compare(i, separator.size(), separator) == 0) {
      pieces.push_back(text.substr(start, i - start));
      i += separator.size();
      start = i;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(text[i]);
    i += (c >= 0x81 && c <= 0xFE && i + 1 < n) ? 2 : 1;
  }
  if (start < n) pieces.push_back(text.substr(start));
  return pieces;
}

}  // namespace nested_split
