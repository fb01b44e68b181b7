#pragma once
// Levelled diagnostic reports of the library. The library's logger is made
// stopped and without devices, so these reports are formatted nowhere in a
// normal run; setting the environment variable TRADEAPI_DIAG=1 prints them
// on standard error for debugging.
namespace tradeapi_diag {
enum Level { E_CRITICAL = 0, E_ERROR = 1, E_WARNING = 2, E_SYSINFO = 4, E_PROINFO = 5, E_DEBUG = 7 };
void Report(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Whether reports are printed: a report whose arguments cost work to build
// is built only then.
bool Enabled();
}  // namespace tradeapi_diag
