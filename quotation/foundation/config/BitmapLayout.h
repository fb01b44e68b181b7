#pragma once
// The layout of a Windows bitmap file, checked against the file's length
// before anything is drawn from it. Plain C++ without the window layer, so
// the fuzzing target can build it alone.
#include <stddef.h>
#include <stdint.h>

constexpr size_t BitmapFileHeaderSize = 14;
constexpr size_t BitmapInfoHeaderSize = 40;

struct BitmapLayout {
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t colorCount = 0;      // colours used, or 2 to the power of the bit count
  size_t colorTableOffset = 0;  // from the start of the information header
  size_t bitsOffset = 0;        // from the start of the information header
  int32_t width = 0, height = 0;
};

// True when `file` (all of it, `size` bytes) is a bitmap whose headers, colour
// table and pixel rows lie within the file; fills the layout.
bool ParseBitmapLayout(const unsigned char* file, size_t size, BitmapLayout& layout);
