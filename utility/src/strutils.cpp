// The utility library's string functions: `explode` and `replace` match only
// where a GBK character begins.
#include "utility/strutils.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "utility/strutils_matching.h"

namespace strutils {

constexpr StringMatching kMatching = StringMatching::CharacterStarts;
#include "utility/strutils_functions.inc"

}  // namespace strutils
