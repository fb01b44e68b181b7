// A test program started without a runtime folder (by hand, not through
// CTest or the scripts, which give their whole run one) makes a private one
// for its life: the lock files of the profiles, the registry and the named
// mutexes it uses, and the sockets of its windows, land there and go with
// it instead of staying in /tmp. Processes it starts inherit the folder.
//
// The user's configuration folder (the registry, the secret store) of a
// test program lies inside its runtime folder too, so that no test reads or
// writes the user's own: one given inside it (CTest's and the scripts' runs
// share theirs, a program started by a test inherits its parent's) is kept,
// any other is replaced by a private one inside the runtime folder, removed
// at the program's end.
//
// The registry's machine part would otherwise lie beside the program, in
// the build's bin/ folder that every test program shares: unless a test
// names a registry folder (PLATFORM_REGISTRY_DIR), both parts lie in the
// configuration folder's BullionSuite folder, where the user part is kept
// anyway.
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/base/tests/temp_folder.h"

namespace {

char g_folder[PATH_MAX];
char g_config[PATH_MAX];
pid_t g_owner = 0;

bool MakeFolder(const std::string& pattern, char (&folder)[PATH_MAX]) {
  if (pattern.size() >= sizeof folder) return false;
  memcpy(folder, pattern.c_str(), pattern.size() + 1);
  if (mkdtemp(folder)) return true;
  folder[0] = '\0';
  return false;
}

bool Inside(const char* path, const std::string& folder) {
  return path && folder.size() > 1 && strncmp(path, (folder + "/").c_str(), folder.size() + 1) == 0;
}

bool Given(const char* name) {
  const char* value = getenv(name);
  return value && *value;
}

// Makes the folder and those above it that are missing.
void MakeFolders(const std::string& path) {
  for (std::string::size_type slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0700);
  mkdir(path.c_str(), 0700);
}

void ChooseConfigFolder(const std::string& runtime) {
  if (Inside(getenv("XDG_CONFIG_HOME"), runtime)) return;
  if (g_owner != 0) {
    setenv("XDG_CONFIG_HOME", (runtime + "/config").c_str(), 1);  // goes with the runtime folder
  } else if (MakeFolder(runtime + "/suite-config-XXXXXX", g_config)) {
    setenv("XDG_CONFIG_HOME", g_config, 1);
    g_owner = getpid();
  } else {
    // no folder of its own: one that cannot be made rather than the user's
    setenv("XDG_CONFIG_HOME", (runtime + "/suite-config-unavailable").c_str(), 1);
  }
}

// The registry keeps no folder of its own up: the configuration folder's
// is made here, as the user part alone would make it on its first use.
void ChooseRegistryFolder(const std::string& runtime) {
  if (!Given("PLATFORM_REGISTRY_DIR"))
    setenv("PLATFORM_REGISTRY_DIR", (std::string(getenv("XDG_CONFIG_HOME")) + "/BullionSuite").c_str(), 1);
  const char* folder = getenv("PLATFORM_REGISTRY_DIR");
  if (Inside(folder, runtime)) MakeFolders(folder);
}

__attribute__((constructor(101))) void MakeRuntimeFolder() {
  if (!Given("XDG_RUNTIME_DIR")) {
    const char* base = getenv("TMPDIR");
    if (!MakeFolder(std::string(base && *base == '/' ? base : "/tmp") + "/suite-runtime-XXXXXX", g_folder)) return;
    setenv("XDG_RUNTIME_DIR", g_folder, 1);
    g_owner = getpid();
  }
  const std::string runtime = getenv("XDG_RUNTIME_DIR");
  ChooseConfigFolder(runtime);
  ChooseRegistryFolder(runtime);
}

// After every other static object has ended; a forked child that exits
// leaves the folders to its parent.
__attribute__((destructor(101))) void RemoveRuntimeFolder() {
  if (g_owner == 0 || g_owner != getpid()) return;
  if (g_folder[0]) suitepaths::RemoveTree(g_folder);
  if (g_config[0]) suitepaths::RemoveTree(g_config);
}

}  // namespace
