#pragma once
// What the program's shared formula data source holds, for the tests.
#include <stdint.h>

#include <string>
#include <vector>

struct SharedSourceState {
  int16_t codeType = 0;
  std::string code;
  int barCount = 0;
  std::vector<double> closes, volumes, dates;
};
SharedSourceState ReadSharedSource();
