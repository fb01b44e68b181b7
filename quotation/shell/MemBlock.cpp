/*
 * Keeps a byte buffer, zeroed on allocation, whose memory comes from a replaceable allocator pair
 * or from new[]. Append grows it through Alloc, which releases through Free.
 */
#include "quotation/shell/MemBlock.h"

#include <string.h>

#include <new>
#include <vector>

namespace qshell {

namespace {
BlockAllocate g_allocate = nullptr;
BlockRelease g_release = nullptr;
}  // namespace

// Free uses the release set at that moment, so install the pair before a block holds memory.
void SetBlockAllocator(BlockAllocate allocate, BlockRelease release) {
  g_allocate = allocate;
  g_release = release;
}

void MemBlock::Free() {
  if (g_release) {
    g_release(data_, 0);
  } else if (data_) {
    delete[] data_;
  }
  data_ = nullptr;
  size_ = 0;
}

void MemBlock::Alloc(int32_t size) {
  if (size <= 0) {
    Free();
    return;
  }
  // An equal size keeps the memory and only clears it, so the address stays the same.
  if (size == size_ && data_) {
    memset(data_, 0, static_cast<size_t>(size));
    return;
  }
  Free();
  uint8_t* memory =
      g_allocate ? static_cast<uint8_t*>(g_allocate(size, 0)) : new (std::nothrow) uint8_t[static_cast<size_t>(size)];
  if (!memory) return;
  memset(memory, 0, static_cast<size_t>(size));
  data_ = memory;
  size_ = size;
}

void MemBlock::Append(const void* data, int32_t length) {
  if (!data || length <= 0) return;
  if (data_ && size_ > 0) {
    const int64_t total = int64_t(size_) + length;
    if (total > INT32_MAX) return;  // the size would not fit its 32 bits
    // Alloc frees the old bytes, so they are copied out first: 4 bytes plus 3 give 7, the new ones
    // starting at offset 4.
    std::vector<uint8_t> old(data_, data_ + size_);
    Alloc(static_cast<int32_t>(total));
    if (!data_) return;
    memcpy(data_, old.data(), old.size());
    memcpy(data_ + old.size(), data, static_cast<size_t>(length));
    return;
  }
  Alloc(length);
  if (data_) memcpy(data_, data, static_cast<size_t>(length));
}

RequestHead::RequestHead() {
  type = 0;
  routing = 0;
  key = 0;
  memset(code, 0, sizeof code);
  count = 0;
  option = 0;
  memset(payload, 0, sizeof payload);
}

}  // namespace qshell
