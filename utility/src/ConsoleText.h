#pragma once
// Diagnostics and console log lines are GBK text. Where they reach a
// terminal they are shown as UTF-8; written to a file or a pipe they stay
// GBK bytes. Internal to the library.
#include <stdio.h>

#include <string>

namespace utility_console {

// Writes text followed by a line end to stream and flushes it.
void WriteLine(FILE* stream, const std::string& text);

// A diagnostic line on standard output.
void Say(const std::string& text);

}  // namespace utility_console
