/*
 * Prints printf-style reports on standard error as tagged lines, but only when the environment
 * asks for it.
 */
#include "tradeapi/Diag.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tradeapi_diag {
bool Enabled() {
  // Read once, at the first call; later changes go unseen.
  static const bool enabled = [] {
    const char* v = getenv("TRADEAPI_DIAG");
    return v && strcmp(v, "1") == 0;
  }();
  return enabled;
}

void Report(int level, const char* format, ...) {
  if (!Enabled()) return;
  va_list args;
  va_start(args, format);
  fprintf(stderr, "[tradeapi %d] ", level);
  vfprintf(stderr, format, args);
  fputc('\n', stderr);
  va_end(args);
}
}  // namespace tradeapi_diag
