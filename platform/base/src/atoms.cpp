// The process-wide table of registered names.
#include "platform/atoms.h"

#include <strings.h>

#include "shared.h"

namespace platform {

namespace {
// Names that differ only in ASCII case share one number, handed out in order under a lock: the
// first gets 0xC000, the second 0xC001, a full table ends at 0xFFFE, and 0 means failure.
constexpr UINT FirstNameNumber = 0xC000;
constexpr size_t NameTableSize = 0x3FFF;
}  // namespace

UINT RegisterSharedName(const char* name) {
  if (!name || !*name) return 0;
  SharedState& state = Shared();
  std::lock_guard<std::mutex> guard(state.atomLock);
  for (size_t i = 0; i < state.atoms.size(); ++i)
    if (strcasecmp(state.atoms[i].c_str(), name) == 0) return (UINT)(FirstNameNumber + i);
  if (state.atoms.size() >= NameTableSize) return 0;
  state.atoms.push_back(name);
  return (UINT)(FirstNameNumber + state.atoms.size() - 1);
}

}  // namespace platform
