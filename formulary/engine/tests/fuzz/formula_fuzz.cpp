// Fuzz target: the formula lexer, parser and compiler on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formulary/engine/tests/support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4000) return 0;
  static EngineSetup engine;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CExpression formula;
  formula.SetText(text.c_str());
  formula.SetText(text.c_str());  // a second parse frees the first
  return 0;
}
