// The environment of a program a test starts: the test's own entries first,
// then this program's, as an execve or posix_spawn takes them. getenv finds
// the first entry of a name, so the test's entries win over inherited ones.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace suitepaths {

class ChildEnvironment {
 public:
  // `first`, then this program's entries for which `inherit` holds (all
  // without it).
  explicit ChildEnvironment(std::vector<std::string> first,
                            const std::function<bool(const std::string& entry)>& inherit = nullptr);
  ChildEnvironment(const ChildEnvironment&) = delete;
  ChildEnvironment& operator=(const ChildEnvironment&) = delete;
  // The entries, ended by a null pointer; valid while this object lives.
  char** Get() { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

}  // namespace suitepaths
