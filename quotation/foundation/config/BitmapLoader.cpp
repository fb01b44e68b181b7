// The bitmap file loader.
#include "quotation/foundation/config/BitmapLoader.h"

#include <afxwin.h>

#include <cstring>
#include <vector>

#include "quotation/foundation/config/BitmapLayout.h"

namespace {

constexpr WORD PaletteVersion = 0x300;
constexpr uint32_t LargestPalette = 256;

bool ReadFile(const char* path, std::vector<unsigned char>& bytes) {
  CFile file;
  if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return false;
  ULONGLONG length = file.GetLength();
  // The upper bound lets the length pass through the 32-bit read; a short read counts as failure.
  if (length < BitmapFileHeaderSize || length > 0x7FFFFFFF) return false;
  bytes.resize((size_t)length);
  return file.Read(bytes.data(), (UINT)length) == (UINT)length;
}

void MakePalette(CPalette& palette, const unsigned char* table, uint32_t count) {
  // LOGPALETTE already contains one entry, so this leaves one to spare.
  std::vector<unsigned char> storage(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * count);
  LOGPALETTE* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
  logical->palVersion = PaletteVersion;
  logical->palNumEntries = (WORD)count;
  for (uint32_t i = 0; i < count; ++i) {
    // The file stores blue, green, red; the palette wants red first.
    const unsigned char* quad = table + 4 * i;
    logical->palPalEntry[i] = PALETTEENTRY{quad[2], quad[1], quad[0], 0};
  }
  palette.CreatePalette(logical);
}

}  // namespace

// Returns 0 with the old bitmap untouched on failure, though the palette may already have been
// replaced.
int LoadBitmapFile(CBitmap& bitmap, const char* path, CPalette* palette) {
  std::vector<unsigned char> file;
  BitmapLayout layout;
  if (!ReadFile(path, file) || !ParseBitmapLayout(file.data(), file.size(), layout)) return 0;
  const unsigned char* info = file.data() + BitmapFileHeaderSize;
  // The layout check has placed the colour table of such a picture within
  // the file.
  if (palette && layout.colorCount <= LargestPalette) {
    // CreatePalette needs an object with no handle attached.
    palette->DeleteObject();
    MakePalette(*palette, info + layout.colorTableOffset, layout.colorCount);
  }
  HDC screen = GetDC(nullptr);
  HPALETTE previous = nullptr;
  if (palette && palette->GetSafeHandle()) {
    // A palette the caller brought is used too when the picture supplies none of its own.
    previous = SelectPalette(screen, (HPALETTE)palette->GetSafeHandle(), FALSE);
    RealizePalette(screen);
  }
  // The header and colour table sit 14 bytes into the file: they are read
  // from an aligned copy.
  std::vector<DWORD> aligned((layout.bitsOffset + sizeof(DWORD) - 1) / sizeof(DWORD) + 1);
  // Everything before the pixels is copied: header, masks and colour table. The pixels are passed
  // straight from the file buffer.
  memcpy(aligned.data(), info, layout.bitsOffset);
  const BITMAPINFO* header = reinterpret_cast<const BITMAPINFO*>(aligned.data());
  HBITMAP made = CreateDIBitmap(screen, &header->bmiHeader, CBM_INIT, info + layout.bitsOffset, header, DIB_RGB_COLORS);
  // The palette must leave the screen's context before that is released, or the caller could not
  // delete it later.
  if (previous) SelectPalette(screen, previous, FALSE);
  ReleaseDC(nullptr, screen);
  if (!made) return 0;
  // The old bitmap goes only once the new one exists; from Attach on, the CBitmap owns the handle.
  bitmap.DeleteObject();
  bitmap.Attach(made);
  return 1;
}
