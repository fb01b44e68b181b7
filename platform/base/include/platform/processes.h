#pragma once
// Process services beyond the Windows calls: starting a program with an
// argument vector that no command-line parsing can change, and asking
// another process to end the way a session manager does before it is
// ended by force.
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace platform {
// Starts `program` (a path written the Windows way; "X.exe" may be "X")
// with exactly `arguments` after its name, in the program's own folder
// unless `folder` is given. Returns the process handle (close it with
// CloseHandle) and its id, or NULL with the last error set.
HANDLE StartProgram(const std::string& program, const std::vector<std::string>& arguments, DWORD* processId,
                    const std::string& folder = "");
// Asks the process to end (SIGTERM): a program ends cleanly on it. False
// when the process does not exist or may not be signalled.
bool AskProcessToEnd(DWORD processId);
}  // namespace platform
