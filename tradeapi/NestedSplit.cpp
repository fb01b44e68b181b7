// This library's splitter for nested values: plain byte search.
#include "tradeapi/NestedMsg.h"
#include "tradeapi/strutils.h"

namespace nested_split {
std::vector<std::string> Split(const std::string& separator, const std::string& text) {
  return strutils::explode(separator, text);
}
}  // namespace nested_split
