#pragma once
// What the layer's parts share about Windows file names: they match without
// regard to case.
#include <strings.h>

#include <cstring>
#include <string>

namespace platform {

// Whether `s` ends with `suffix` (".exe", ".dll"), ignoring case.
inline bool EndsWithNoCase(const std::string& s, const char* suffix) {
  size_t n = strlen(suffix);
  return s.size() >= n && strncasecmp(s.c_str() + s.size() - n, suffix, n) == 0;
}

}  // namespace platform
