#pragma once
// Names registered for the whole process: registered window messages and
// clipboard formats. The program and every shared library carry their own
// copy of the layer, and all copies share one table, so a name registered by
// any module has one number in the process, as on Windows.
#include "platform/wintypes.h"

namespace platform {
// 0xC000 plus the name's place in the table (names compare without regard
// to case); the first registration enters the name. 0 for a null or empty
// name or a full table.
UINT RegisterSharedName(const char* name);
}  // namespace platform
