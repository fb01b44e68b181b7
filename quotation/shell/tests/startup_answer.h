#pragma once
// Start-up answers applied as a connect's answer is, for the tests of what
// survives a rebuild of the market lists.
#include <stdint.h>

#include <string>

#include "quotation/shell/InitialData.h"

// The answer's status once applied (qshell::InitStatusDone when whole).
inline int32_t ApplyStartupAnswer(const std::string& answer) {
  int32_t status = 1;
  qshell::ApplyInitData(reinterpret_cast<const uint8_t*>(answer.data()), int32_t(answer.size()), 1, 0, &status,
                        nullptr);
  return status;
}
