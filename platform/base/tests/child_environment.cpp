/*
 * Joins given and inherited entries, then builds the null-ended pointer array over the strings it
 * owns.
 */
#include "platform/base/tests/child_environment.h"

#include <unistd.h>

extern char** environ;

namespace suitepaths {

ChildEnvironment::ChildEnvironment(std::vector<std::string> first,
                                   const std::function<bool(const std::string& entry)>& inherit)
    : entries_(std::move(first)) {
  for (char** e = environ; *e; ++e)
    if (!inherit || inherit(*e)) entries_.emplace_back(*e);
  // Taken after the last insertion, since growth moves the strings.
  for (std::string& entry : entries_) pointers_.push_back(&entry[0]);
  pointers_.push_back(nullptr);
}

}  // namespace suitepaths
