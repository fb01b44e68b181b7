// A host that loads libDuplexa.so by name, as the market program does, and
// has the library's settings first asked for on a worker thread (QelCommInit
// there) while its main thread keeps reading the local time, from just after
// the load to just after the worker's end. Prints the zone the environment
// names after the load and each offset from UTC (seconds) that the main
// thread read, in the order first seen:
//   TZ=<value, or (none)> offsets=<offset>[,<offset>...]
// Exits 0 once it has printed that line, 1 when the library cannot be used.
// usage: quotecomm_zone_host <profile file>
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using CommInitFunction = int (*)(const char*, int);

// By name, as the platform's LoadLibrary looks: the program folder first.
void* LoadLibrary() {
  void* library = dlopen("libDuplexa.so", RTLD_NOW);
  if (library) return library;
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 32);
  if (n <= 0) return nullptr;
  path[n] = 0;
  if (char* slash = strrchr(path, '/')) strcpy(slash + 1, "libDuplexa.so");
  return dlopen(path, RTLD_NOW);
}

long LocalOffset() {
  const time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  return local.tm_gmtoff;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    printf("usage: quotecomm_zone_host <profile>\n");
    return 1;
  }
  void* library = LoadLibrary();
  if (!library) {
    printf("dlopen: %s\n", dlerror());
    return 1;
  }
  auto commInit = reinterpret_cast<CommInitFunction>(dlsym(library, "QelCommInit"));
  if (!commInit) {
    printf("export QelCommInit missing\n");
    return 1;
  }
  const char* zone = getenv("TZ");
  const std::string named = zone ? zone : "(none)";

  std::vector<long> offsets;
  auto note = [&offsets](long offset) {
    for (long seen : offsets)
      if (seen == offset) return;
    offsets.push_back(offset);
  };
  note(LocalOffset());
  std::atomic<bool> done{false};
  std::atomic<int> initialised{0};
  std::thread worker([&] {
    initialised = commInit(argv[1], 0);
    done = true;
  });
  while (!done) note(LocalOffset());
  worker.join();
  note(LocalOffset());
  if (initialised != 1) {
    printf("QelCommInit\n");
    return 1;
  }
  std::string list;
  for (long offset : offsets) list += (list.empty() ? "" : ",") + std::to_string(offset);
  printf("TZ=%s offsets=%s\n", named.c_str(), list.c_str());
  return 0;
}
