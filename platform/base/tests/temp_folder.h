// A private folder for a test's files, removed with all it holds when the
// object ends.
#pragma once

#include <string>

namespace suitepaths {

class TempFolder {
 public:
  // Made under $TMPDIR (or /tmp) as "<prefix>-XXXXXX"; path() is empty
  // when it could not be made.
  explicit TempFolder(const std::string& prefix = "suite-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder, without a trailing slash.
  const std::string& path() const { return path_; }
  // A name inside the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Removes a file or a folder with everything below it (symbolic links are
// removed, never followed).
void RemoveTree(const std::string& path);

// Sets an environment variable while the object lives and gives it back
// its value (or its absence) when it ends, e.g. a test's own configuration
// folder in place of the run's private one.
class ScopedVariable {
 public:
  ScopedVariable(const std::string& name, const std::string& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_, previous_;
  bool had_;
};

}  // namespace suitepaths
