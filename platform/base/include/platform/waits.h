#pragma once
// A wait on kernel objects that one more object also ends, whatever
// `waitAll` asks of the others: what a thread waiting on its handles and
// on its message queue at once needs.
#include "platform/wintypes.h"

namespace platform {
// Waits as WaitForMultipleObjects does on the `count` handles (none is
// allowed), and also until `wake` is signalled: WAIT_OBJECT_0 + count then,
// its signal taken as a wait takes it. The handles are looked at before
// `wake`. WAIT_FAILED with ERROR_INVALID_HANDLE for a bad handle among them
// or a bad `wake`.
DWORD WaitForObjectsOrWake(DWORD count, const HANDLE* handles, BOOL waitAll, HANDLE wake, DWORD milliseconds);
}  // namespace platform
