#pragma once
// The per-user secret store: what Windows kept in its protected store
// (passwords a program must remember) lives here in files that only the
// user can read, one per name, below the user's configuration folder, and
// never in the program's own settings files.
#include <string>

namespace platform {
// Keeps `value` under `name` (any text), replacing what was there. False
// with the last error set when it could not be written.
bool StoreSecret(const std::string& name, const std::string& value);
// The value kept under `name`; false when there is none.
bool LoadSecret(const std::string& name, std::string* value);
// Forgets the value under `name`; true also when there was none.
bool RemoveSecret(const std::string& name);
}  // namespace platform
