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

}  // namespace suitepaths
