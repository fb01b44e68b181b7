#pragma once
// Reading a picture (a program's screenshot) back in the tests of the
// running market program.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace picturepixels {

// The pixels of a picture, 0xRRGGBB, row by row; none when it cannot be
// read.
inline std::vector<uint32_t> PixelsOf(HBITMAP picture, int* width, int* height) {
  BITMAP info{};
  if (!::GetObject(picture, sizeof info, &info)) return {};
  BITMAPINFO format{};
  format.bmiHeader = {sizeof(BITMAPINFOHEADER), info.bmWidth, -info.bmHeight, 1, 32, BI_RGB};
  std::vector<uint32_t> bits(size_t(info.bmWidth) * info.bmHeight);
  HDC screen = ::GetDC(nullptr);
  const int rows = ::GetDIBits(screen, picture, 0, info.bmHeight, bits.data(), &format, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  if (rows != info.bmHeight) return {};
  for (uint32_t& bit : bits) bit &= 0xFFFFFF;
  *width = info.bmWidth;
  *height = info.bmHeight;
  return bits;
}

// How many of the sampled cells (every fourth pixel) of an area of a
// picture have the colour; -1 when the picture cannot be read.
inline int CellsOf(HBITMAP picture, const RECT& area, COLORREF colour) {
  int width = 0, height = 0;
  const std::vector<uint32_t> bits = PixelsOf(picture, &width, &height);
  if (bits.empty()) return -1;
  const uint32_t wanted = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  int count = 0;
  for (int y = std::max<int>(0, area.top); y < std::min<int>(area.bottom, height); y += 4)
    for (int x = std::max<int>(0, area.left); x < std::min<int>(area.right, width); x += 4)
      count += bits[size_t(y) * width + x] == wanted;
  return count;
}

}  // namespace picturepixels
