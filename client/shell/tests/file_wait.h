#pragma once
// The client's tests wait for the files other programs write with the
// suite's one file wait.
#include "platform/base/tests/file_wait.h"

namespace shelltest {
using suitepaths::AwaitFile;
using suitepaths::AwaitFileHolding;
}  // namespace shelltest
