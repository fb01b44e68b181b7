#pragma once
// One date on which a selection condition held for an instrument: the bar's
// date (yyyymmdd) and its index among the bars the condition saw. A
// condition on a data field holds on every date: its success is the
// wildcard (-1, -1).
#include <stdint.h>

namespace indicators {

struct SuccResult {
  int32_t date = 0;
  int32_t index = 0;
  bool IsWildcard() const { return date == -1 && index == -1; }
  bool operator==(const SuccResult& other) const { return date == other.date && index == other.index; }
};

constexpr SuccResult WildcardSuccess{-1, -1};

}  // namespace indicators
