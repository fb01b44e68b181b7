#pragma once
// Advanced framework helpers: CSharedFile, a memory file whose contents can
// be handed over as one global memory block (for the clipboard and drags).
#include <afx.h>

#include <cstring>

class CSharedFile : public CMemFile {
 public:
  explicit CSharedFile(UINT nAllocFlags = GMEM_MOVEABLE, UINT nGrowBytes = 4096)
      : CMemFile(nGrowBytes), m_nAllocFlags(nAllocFlags) {}
  // Hands the contents over as a new global memory block of the file's
  // length (the caller owns it) and empties the file.
  HGLOBAL Detach() {
    SIZE_T n = (SIZE_T)GetLength();
    HGLOBAL h = GlobalAlloc(m_nAllocFlags, n ? n : 1);
    if (h) {
      void* p = GlobalLock(h);
      if (n) memcpy(p, m_lpBuffer, n);
      GlobalUnlock(h);
    }
    SetLength(0);
    m_nPosition = 0;
    return h;
  }
  // Starts the file with a copy of the block's contents.
  void SetHandle(HGLOBAL hGlobalMemory, BOOL bAllowGrow = TRUE) {
    (void)bAllowGrow;
    SetLength(0);
    m_nPosition = 0;
    SIZE_T n = hGlobalMemory ? GlobalSize(hGlobalMemory) : 0;
    if (n) {
      const void* p = GlobalLock(hGlobalMemory);
      Write(p, (UINT)n);
      GlobalUnlock(hGlobalMemory);
      m_nPosition = 0;
    }
  }

 private:
  UINT m_nAllocFlags;
};
