/*
 * Makes and removes a test's private folder, and replaces an environment variable for the length
 * of a scope. Each constructor records what its destructor needs to undo it: the folder's path, or
 * the variable's earlier value and whether it had one.
 */
#include "platform/base/tests/temp_folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

namespace suitepaths {

TempFolder::TempFolder(const std::string& prefix) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base == '/' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  // mkdtemp writes the name it chose over the six X's, so it needs a writable buffer with its own
  // terminator.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data())) path_ = name.data();
}

TempFolder::~TempFolder() { RemoveTree(path_); }

void RemoveTree(const std::string& path) {
  // A TempFolder that could not be made has an empty path and removes nothing.
  if (path.empty()) return;
  namespace fs = std::filesystem;
  std::error_code ec;
  // Folders a test made read-only are opened again first, each before the
  // walk enters it, so that what they hold can go.
  if (fs::is_directory(fs::symlink_status(path, ec))) chmod(path.c_str(), 0700);
  for (auto it = fs::recursive_directory_iterator(path, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // chmod follows links, so a link is skipped to leave its target's mode alone.
    if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0700);
  }
  fs::remove_all(path, ec);
}

ScopedVariable::ScopedVariable(const std::string& name, const std::string& value) : name_(name) {
  const char* previous = getenv(name.c_str());
  had_ = previous != nullptr;
  // Copied at once, as the setenv below may invalidate the pointer getenv gave.
  if (had_) previous_ = previous;
  setenv(name.c_str(), value.c_str(), 1);
}

ScopedVariable::~ScopedVariable() {
  if (had_) setenv(name_.c_str(), previous_.c_str(), 1);
  else unsetenv(name_.c_str());
}

}  // namespace suitepaths
