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
// The same, also ended when the descriptor `fd` can be read (or has met its
// end or an error): WAIT_OBJECT_0 + count + 1 then, after the handles and
// `wake` were looked at; what waits on it is the caller's to read. With
// `fd` < 0 it is the wait above.
DWORD WaitForObjectsOrWake(DWORD count, const HANDLE* handles, BOOL waitAll, HANDLE wake, int fd, DWORD milliseconds);
}  // namespace platform
