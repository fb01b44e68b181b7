#pragma once
// MemBlock, the small owning byte buffer of request and answer data, files
// read into memory and packed data; its memory comes from the program-wide
// allocator hooks when they are installed (the main frame installs them),
// else from the heap. Also the initialisation of a quote request head with
// its first payload unit. A block belongs to one thread at a time; the
// hooks are installed once on the main thread before the first block is
// allocated.
#include <stdint.h>

namespace qshell {

// allocate(size, kind) returns memory or null; release(address, kind).
// MemBlock always passes kind 0.
using BlockAllocate = void* (*)(int32_t size, int kind);
using BlockRelease = void (*)(void* address, int kind);
void SetBlockAllocator(BlockAllocate allocate, BlockRelease release);

class MemBlock {
 public:
  MemBlock() = default;
  ~MemBlock() { Free(); }
  MemBlock(const MemBlock&) = delete;
  MemBlock& operator=(const MemBlock&) = delete;

  // Releases the data (through the release hook when installed, which is
  // called even for an empty block) and empties the block.
  void Free();
  // Makes the block `size` bytes long, cleared to zero; the same size keeps
  // the memory. A size of 0 or less frees. A failed allocation leaves the
  // block empty; callers test Data().
  void Alloc(int32_t size);
  // Appends bytes; nothing for a null source or a length of 0 or less. A
  // failed allocation leaves the block empty.
  void Append(const void* data, int32_t length);

  uint8_t* Data() const { return data_; }
  int32_t Size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  int32_t size_ = 0;
};

#pragma pack(push, 1)
// The 20-byte head of a quote request and its first 8-byte payload unit.
// The constructor clears everything but the byte at 2.
struct RequestHead {
  RequestHead();
  uint16_t type;
  uint8_t index;  // left as it was
  uint8_t routing;
  uint32_t key;
  uint8_t code[8];
  int16_t count;
  int16_t option;
  uint8_t payload[8];
};
#pragma pack(pop)
static_assert(sizeof(RequestHead) == 28, "a request head and its payload unit are 28 bytes");

}  // namespace qshell
