// Global and local memory. A fixed block's handle is its address; a
// moveable block has a separate handle, and GlobalLock gives its address.
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include "platform/largeblocks.h"
#include "platform/winbase.h"
#include "shared.h"

namespace platform {

// Hands out C heap memory in two families, Global/Local blocks and Heap blocks, each with a small
// header in front of the caller's data whose magic number marks a live block. Global data comes
// from AllocateLargeBlock, which aligns requests of 4 MB and more to 2 MB; either way the result
// goes back through free(). A moveable block adds a Block record listed in a shared map: handles
// are looked up there first, under a lock, and one not found is taken for a fixed block's address.
// The Local calls forward to the Global ones.
void* AllocateLargeBlock(size_t bytes) {
  constexpr size_t kHugePage = 2 << 20;
  // Smaller blocks would gain a page or two, and waste up to 2 MB each.
  if (bytes < 2 * kHugePage) return malloc(bytes);
  void* block = nullptr;
  // The advice below covers whole huge pages only: of a 5 MB block, the first 4 MB.
  if (posix_memalign(&block, kHugePage, bytes) != 0) return nullptr;
#if defined(MADV_HUGEPAGE)
  // Only advice: without huge pages the block is as good as malloc's.
  madvise(block, bytes & ~(kHugePage - 1), MADV_HUGEPAGE);
#endif
  return block;
}

}  // namespace platform

namespace {
// The handle of a moveable block is this record's address, so it survives GlobalReAlloc, which
// replaces only data and size.
struct Block {
  void* data;
  SIZE_T size;
  UINT flags;
  UINT locks;
};
struct Header {  // in front of every block's data
  SIZE_T size;
  UINT flags;
  UINT magic;
};
const UINT kMagic = 0x474D454D;  // "GMEM"

#define g_lock (platform::Shared().memLock)
std::unordered_map<void*, void*>& Moveables() { return platform::Shared().moveables; }

// Sets no last error; callers do. A request for 0 bytes still gets a header, and so a non-null
// address that can be freed.
void* AllocData(SIZE_T n, UINT flags) {
  auto* h = (Header*)platform::AllocateLargeBlock(sizeof(Header) + n);
  if (!h) return nullptr;
  if (flags & GMEM_ZEROINIT) memset(h + 1, 0, n);
  h->size = n;
  h->flags = flags;
  h->magic = kMagic;
  return h + 1;
}
Header* HeaderOf(void* p) {
  if (!p) return nullptr;
  Header* h = (Header*)p - 1;
  return h->magic == kMagic ? h : nullptr;
}
void FreeData(void* p) {
  if (Header* h = HeaderOf(p)) {
    h->magic = 0;
    free(h);
  }
}
}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  void* data = AllocData(dwBytes, uFlags);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (!(uFlags & GMEM_MOVEABLE)) return data;
  auto* b = new Block{data, dwBytes, uFlags, 0};
  std::lock_guard<std::mutex> g(g_lock);
  Moveables()[b] = b;
  return b;
}

namespace {
// Call with g_lock held. It compares addresses and never reads through h, so any value may be
// asked about.
Block* FindMoveable(HGLOBAL h) {
  auto it = Moveables().find(h);
  return it == Moveables().end() ? nullptr : (Block*)it->second;
}
}  // namespace

LPVOID GlobalLock(HGLOBAL hMem) {
  if (!hMem) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::lock_guard<std::mutex> g(g_lock);
  if (Block* b = FindMoveable(hMem)) {
    ++b->locks;
    return b->data;
  }
  return hMem;
}

// FALSE is not failure by itself. After two locks, the first unlock gives TRUE with one left, the
// second FALSE with ERROR_SUCCESS, a third FALSE with ERROR_NOT_LOCKED. A fixed block has no count
// and gives the second answer each time.
BOOL GlobalUnlock(HGLOBAL hMem) {
  std::lock_guard<std::mutex> g(g_lock);
  if (Block* b = FindMoveable(hMem)) {
    if (b->locks == 0) {
      SetLastError(ERROR_NOT_LOCKED);
      return FALSE;
    }
    if (--b->locks > 0) return TRUE;
  }
  SetLastError(ERROR_SUCCESS);
  return FALSE;  // no longer locked
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
  if (!hMem) return nullptr;
  Block* b;
  {
    std::lock_guard<std::mutex> g(g_lock);
    b = FindMoveable(hMem);
    // Taken off the list under the lock, so of two threads freeing the same handle only one gets
    // the record; the memory itself is freed outside the lock.
    if (b) Moveables().erase(hMem);
  }
  if (b) {
    FreeData(b->data);
    delete b;
    return nullptr;
  }
  if (!HeaderOf(hMem)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return hMem;
  }
  FreeData(hMem);
  return nullptr;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
  std::lock_guard<std::mutex> g(g_lock);
  if (Block* b = FindMoveable(hMem)) return b->size;
  Header* h = HeaderOf(hMem);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return h->size;
}

UINT GlobalFlags(HGLOBAL hMem) {
  std::lock_guard<std::mutex> g(g_lock);
  // Only the low byte of the lock count is reported, so 300 locks read as 44.
  if (Block* b = FindMoveable(hMem)) return b->locks & 0xFF;
  return HeaderOf(hMem) ? 0 : GMEM_INVALID_HANDLE;
}

HGLOBAL GlobalHandle(LPCVOID pMem) {
  std::lock_guard<std::mutex> g(g_lock);
  // The map goes first: a moveable block's data has a valid header too, and the check below would
  // return its address instead of its handle.
  for (auto& kv : Moveables())
    if (((Block*)kv.second)->data == pMem) return kv.first;
  return HeaderOf(const_cast<void*>(pMem)) ? const_cast<void*>(pMem) : nullptr;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
  if (uFlags & GMEM_MODIFY) return hMem;
  std::lock_guard<std::mutex> g(g_lock);
  Block* b = FindMoveable(hMem);
  void* old = b ? b->data : hMem;
  Header* h = HeaderOf(old);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!b && !(uFlags & GMEM_MOVEABLE) && dwBytes > h->size) {
    // A fixed block may not move unless the caller allows it.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* data = AllocData(dwBytes, h->flags | (uFlags & GMEM_ZEROINIT));
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  memcpy(data, old, h->size < dwBytes ? h->size : dwBytes);
  if ((uFlags & GMEM_ZEROINIT) && dwBytes > h->size) memset((char*)data + h->size, 0, dwBytes - h->size);
  // h lies inside the old block, so its size must not be read after this.
  FreeData(old);
  if (b) {
    b->data = data;
    b->size = dwBytes;
    return b;
  }
  return data;
}

HLOCAL LocalAlloc(UINT f, SIZE_T n) { return GlobalAlloc(f, n); }
HLOCAL LocalReAlloc(HLOCAL h, SIZE_T n, UINT f) { return GlobalReAlloc(h, n, f); }
LPVOID LocalLock(HLOCAL h) { return GlobalLock(h); }
BOOL LocalUnlock(HLOCAL h) { return GlobalUnlock(h); }
HLOCAL LocalFree(HLOCAL h) { return GlobalFree(h); }
SIZE_T LocalSize(HLOCAL h) { return GlobalSize(h); }

// ---------------------------------------------------------------- heaps

namespace {
int g_processHeap;
const UINT kHeapMagic = 0x48454150;  // "HEAP"
struct HeapHeader {
  SIZE_T size;
  UINT magic;
  UINT pad;
};
HeapHeader* HeapHeaderOf(LPCVOID p) {
  if (!p) return nullptr;
  auto* h = (HeapHeader*)p - 1;
  return h->magic == kHeapMagic ? h : nullptr;
}
}  // namespace

HANDLE GetProcessHeap() { return &g_processHeap; }
// The int only gives the handle an address of its own; blocks come from the C heap whatever handle
// is passed.
HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T) { return new int(0); }
BOOL HeapDestroy(HANDLE h) {
  if (!h || h == &g_processHeap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete (int*)h;
  return TRUE;
}

LPVOID HeapAlloc(HANDLE, DWORD dwFlags, SIZE_T dwBytes) {
  auto* h = (HeapHeader*)((dwFlags & HEAP_ZERO_MEMORY) ? calloc(1, sizeof(HeapHeader) + dwBytes)
                                                       : malloc(sizeof(HeapHeader) + dwBytes));
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  h->size = dwBytes;
  h->magic = kHeapMagic;
  return h + 1;
}

LPVOID HeapReAlloc(HANDLE heap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
  HeapHeader* old = HeapHeaderOf(lpMem);
  if (!old) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (dwFlags & HEAP_REALLOC_IN_PLACE_ONLY) {
    if (dwBytes > old->size) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    // Only the recorded size shrinks. After going from 100 bytes to 40 in place, a later in-place
    // request for 80 is refused, as 40 is now the limit.
    old->size = dwBytes;
    return lpMem;
  }
  LPVOID p = HeapAlloc(heap, dwFlags, dwBytes);
  if (!p) return nullptr;
  memcpy(p, lpMem, old->size < dwBytes ? old->size : dwBytes);
  old->magic = 0;
  free(old);
  return p;
}

BOOL HeapFree(HANDLE, DWORD, LPVOID lpMem) {
  if (!lpMem) return TRUE;
  HeapHeader* h = HeapHeaderOf(lpMem);
  if (!h) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  h->magic = 0;
  free(h);
  return TRUE;
}

SIZE_T HeapSize(HANDLE, DWORD, LPCVOID lpMem) {
  HeapHeader* h = HeapHeaderOf(lpMem);
  if (!h) {
    SetLastError(ERROR_INVALID_PARAMETER);
    // Not 0, which is a valid size.
    return (SIZE_T)-1;
  }
  return h->size;
}

#undef g_lock
