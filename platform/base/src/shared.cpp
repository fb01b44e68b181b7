#include "shared.h"
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

const char kSharedStateVariable[] = "PLATFORM_BASE_STATE";

SharedState::SharedState() {
  pthread_key_create(&lastErrorKey, nullptr);
  pthread_key_create(&threadIdKey, nullptr);
  pthread_key_create(&wsaErrorKey, nullptr);
}

namespace {
// The state's address is published as "<pid>:<address>:<size>" so that a
// copy loaded later in the same process finds it; a started program sees
// another pid (and the variable is not passed on anyway).
SharedState* FindOrCreate() {
  static std::mutex lock;  // one per copy
  std::lock_guard<std::mutex> g(lock);
  if (const char* v = getenv(kSharedStateVariable)) {
    long pid = 0;
    unsigned long long addr = 0;
    unsigned long size = 0;
    if (sscanf(v, "%ld:%llx:%lu", &pid, &addr, &size) == 3 && pid == (long)getpid() && size == sizeof(SharedState) &&
        addr)
      return reinterpret_cast<SharedState*>((uintptr_t)addr);
  }
  auto* s = new SharedState;  // lives as long as the process
  char text[80];
  snprintf(text, sizeof text, "%ld:%llx:%lu", (long)getpid(), (unsigned long long)(uintptr_t)s,
           (unsigned long)sizeof(SharedState));
  setenv(kSharedStateVariable, text, 1);
  return s;
}
}  // namespace

SharedState& Shared() {
  static SharedState* s = FindOrCreate();
  return *s;
}

}  // namespace platform
