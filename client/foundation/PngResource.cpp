/*
 * Turns encoded pictures from module resources or files into bitmaps with premultiplied alpha.
 * Both loaders gather the raw bytes and pass them to one shared decoding step, which also does the
 * multiplication. Every failure on the way comes back as a null bitmap.
 */
#include "client/foundation/PngResource.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/paths.h"
#include "platform/winuser.h"

namespace {
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Bytes that GetDIBits leaves unwritten keep this value.
constexpr unsigned char kUnreadFill = 0xCC;
constexpr int kBytesPerPixel = 4;

HBITMAP DecodePremultiplied(const void* data, size_t size) {
  HBITMAP bitmap = PlatformDecodeImage(data, size, FALSE);
  // Multiplying is not repeatable: a second pass over the same bitmap would darken translucent
  // pixels again.
  if (bitmap) PremultiplyAlpha(bitmap);
  return bitmap;
}
}  // namespace

void PremultiplyAlpha(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !::GetObject(bitmap, sizeof info, &info) || info.bmBitsPixel != 32) return;
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  header.bmiHeader.biWidth = info.bmWidth;
  header.bmiHeader.biHeight = info.bmHeight;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  // Rows of 32-bit pixels are already multiples of four bytes, so the stride needs no padding.
  const size_t stride = size_t(info.bmWidth) * kBytesPerPixel;
  std::vector<unsigned char> pixels(stride * size_t(info.bmHeight), kUnreadFill);
  HDC screen = ::GetDC(nullptr);
  // Reading and writing back use the same header, so the row order cancels out and the loop need
  // not care about it.
  if (::GetDIBits(screen, bitmap, 0, UINT(info.bmHeight), pixels.data(), &header, DIB_RGB_COLORS)) {
    for (size_t i = 0; i + 3 < pixels.size(); i += kBytesPerPixel) {
      const float factor = float(pixels[i + 3]) / 255.0f;
      // The cast cuts off the fraction: colour 200 at alpha 128 gives 100.39, stored as 100. Alpha
      // itself stays unchanged.
      for (size_t c = 0; c < 3; ++c) pixels[i + c] = static_cast<unsigned char>(float(pixels[i + c]) * factor);
    }
    ::SetDIBits(screen, bitmap, 0, UINT(info.bmHeight), pixels.data(), &header, DIB_RGB_COLORS);
  }
  ::ReleaseDC(nullptr, screen);
}

HBITMAP LoadPngResource(UINT id, HINSTANCE module) {
  HRSRC res = FindResource(module, MAKEINTRESOURCE(id), "PNG");
  if (!res) return nullptr;
  HGLOBAL mem = LoadResource(module, res);
  const void* data = mem ? LockResource(mem) : nullptr;
  const DWORD size = SizeofResource(module, res);
  // Only PNG pictures: the decoder would also take a BMP.
  if (!data || size < sizeof kPngSignature || std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0)
    return nullptr;
  return DecodePremultiplied(data, size);
}

HBITMAP LoadImageFileBitmap(const char* path) {
  if (!path) return nullptr;
  std::ifstream in(platform::NativePath(path), std::ios::binary);
  if (!in) return nullptr;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return nullptr;
  // There is no signature test on this path, so a file may have any format the decoder accepts.
  return DecodePremultiplied(bytes.data(), bytes.size());
}
