// A test program started without a runtime folder (by hand, not through
// CTest or the scripts, which give their whole run one) makes a private one
// for its life: the lock files of the profiles, the registry and the named
// mutexes it uses, and the sockets of its windows, land there and go with
// it instead of staying in /tmp. Processes it starts inherit the folder.
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/base/tests/temp_folder.h"

namespace {

char g_folder[PATH_MAX];
pid_t g_owner = 0;

__attribute__((constructor(101))) void MakeRuntimeFolder() {
  const char* given = getenv("XDG_RUNTIME_DIR");
  if (given && *given) return;
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base == '/' ? base : "/tmp") + "/suite-runtime-XXXXXX";
  if (pattern.size() >= sizeof g_folder) return;
  memcpy(g_folder, pattern.c_str(), pattern.size() + 1);
  if (!mkdtemp(g_folder)) {
    g_folder[0] = '\0';
    return;
  }
  setenv("XDG_RUNTIME_DIR", g_folder, 1);
  g_owner = getpid();
}

// After every other static object has ended; a forked child that exits
// leaves the folder to its parent.
__attribute__((destructor(101))) void RemoveRuntimeFolder() {
  if (g_owner != 0 && g_owner == getpid()) suitepaths::RemoveTree(g_folder);
}

}  // namespace
