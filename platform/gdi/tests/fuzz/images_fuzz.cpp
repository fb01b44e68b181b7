// Fuzz target: the image loaders (BMP, PNG, ICO, GIF) on arbitrary bytes.
#include "platform/gif.h"
#include "platform/wingdi.h"

#include <cstddef>
#include <cstdint>

// Runs one input buffer through the bitmap and icon loaders, the general decoder and the GIF
// decoder in turn, deleting each handle that comes back so that repeated runs do not pile up
// objects.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2000000) return 0;
  if (HANDLE bitmap = PlatformLoadImageMemory(data, size, IMAGE_BITMAP, 0, 0, 0))
    DeleteObject(static_cast<HGDIOBJ>(bitmap));
  if (HANDLE icon = PlatformLoadImageMemory(data, size, IMAGE_ICON, 16, 16, 0)) DestroyIcon(static_cast<HICON>(icon));
  if (HBITMAP decoded = PlatformDecodeImage(data, size, TRUE)) DeleteObject(decoded);
  platform::GifImage gif;
  platform::DecodeGif(data, size, gif);
  return 0;
}
