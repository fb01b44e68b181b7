#pragma once
// Memory for the large arrays that long passes walk from end to end (a
// chart's series of a million bars). A block of several megabytes starts on
// a 2 MB boundary and asks the system for huge pages, where it gives them:
// a pass then looks its addresses up in the page tables once every 2 MB
// instead of every 4 KB. A block is freed with free().
#include <cstddef>

namespace platform {

// `bytes` bytes, not set; null when there is no memory.
void* AllocateLargeBlock(size_t bytes);

}  // namespace platform
