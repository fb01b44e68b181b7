/*
 * Works out the build folder and the source folder, taking each from the environment if it is set
 * there and searching the disk otherwise. The search for the source folder starts from the build
 * folder, so SourceDir may call BinaryDir. Each answer is computed on the first call and kept, so
 * later changes to the environment have no effect. A search that finds nothing aborts the program.
 */
#include "platform/base/tests/suite_paths.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace suitepaths {
namespace {

bool IsFile(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// "/a/b" gives "/a", and "/a" gives "/", which is where the climb in BuildFolderOfProgram stops.
std::string Parent(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "suite paths: %s\n", what);
  std::abort();
}

// An unset variable and an empty one both come back as an empty string.
std::string FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : std::string();
}

// The nearest folder above the running program that holds CMakeCache.txt.
std::string BuildFolderOfProgram() {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) Fail("cannot read /proc/self/exe");
  exe[n] = '\0';
  // For /w/build/bin/t this tries /w/build/bin, then /w/build; the root itself is not tried.
  for (std::string dir = Parent(exe); dir != "/"; dir = Parent(dir)) {
    if (IsFile(dir + "/CMakeCache.txt")) return dir;
  }
  Fail("no CMakeCache.txt above the program; set SUITE_BINARY_DIR and SUITE_SOURCE_DIR");
}

std::string SourceOfBuildFolder(const std::string& build) {
  std::ifstream cache(build + "/CMakeCache.txt");
  const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
  for (std::string line; std::getline(cache, line);) {
    if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
  }
  Fail("the build folder's CMakeCache.txt names no source folder; set SUITE_SOURCE_DIR");
}

}  // namespace

const std::string& BinaryDir() {
  static const std::string dir = [] {
    std::string fromCTest = FromEnvironment("SUITE_BINARY_DIR");
    return fromCTest.empty() ? BuildFolderOfProgram() : fromCTest;
  }();
  return dir;
}

const std::string& SourceDir() {
  static const std::string dir = [] {
    std::string fromCTest = FromEnvironment("SUITE_SOURCE_DIR");
    return fromCTest.empty() ? SourceOfBuildFolder(BinaryDir()) : fromCTest;
  }();
  return dir;
}

}  // namespace suitepaths
