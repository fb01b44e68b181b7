#pragma once
// Block files: one small binary file per block (a sector, or a list of
// instruments the user or the server put together) in the Block folder,
// named after the block with the extension ".blk". The current layout is
// the magic 888 (32-bit) followed by 8-byte CodeInfo records; an older
// layout (16-bit 165, then 12-byte records holding only the code) is
// converted on disk when its instruments are read, through a temporary
// file, so a failed conversion leaves the old file whole.
#include <afx.h>

#include <vector>

#include "platform/winbase.h"

class StockUserInfo;

// One movable, zero-filled global memory block handed on by handle.
class GlobalMemBuffer {
 public:
  GlobalMemBuffer() = default;
  ~GlobalMemBuffer() { Free(); }
  GlobalMemBuffer(const GlobalMemBuffer&) = delete;
  GlobalMemBuffer& operator=(const GlobalMemBuffer&) = delete;

  // Frees the current block; for a size of at least 1 allocates, locks and
  // returns a new one, else null.
  void* Alloc(int size);
  void Free();
  HGLOBAL GetHandle() const { return handle; }

 private:
  HGLOBAL handle = nullptr;
};

constexpr int BlockFileMagic = 888;
constexpr short OldBlockFileMagic = 165;

// The path of a block's file (the name trimmed), or empty for a blank name.
CString GetBlockFilePath(const char* name);
// The raw 8-byte records of a block file of the current layout, into
// `buffer`; their number, 0 on any failure.
int ReadBlockCodes(GlobalMemBuffer& buffer, const char* name);
// The instrument record of every record of the block (an unknown code
// gives the default instrument), appended to `stocks` when given; the
// number of records. Converts a file of the older layout first.
int ReadBlockStocks(std::vector<StockUserInfo*>* stocks, const char* name);
// The helper library's trace hook for failures; it records nothing.
void TraceFailure(const char* text, const char* sourceFile, int line);
