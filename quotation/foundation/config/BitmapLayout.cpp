// Checking a bitmap file's headers against its length.
#include "quotation/foundation/config/BitmapLayout.h"

#include <string.h>

namespace {

constexpr uint16_t FileMagic = 0x4D42;  // "BM"
constexpr uint32_t PlainRgb = 0, BitFields = 3;
constexpr size_t BitFieldMasksSize = 12;
// Bounds the size arithmetic: at 32 bits a row takes at most 131072 bytes, and 32768 such rows
// make 2^32, which needs the 64-bit sums below.
constexpr int32_t LargestSide = 32768;

template <class T>
T ReadAt(const unsigned char* data, size_t offset) {
  T value;
  // Copied bytewise because the information header starts 14 bytes into the file and its fields
  // may be unaligned.
  memcpy(&value, data + offset, sizeof value);
  return value;
}

bool IsKnownFormat(uint16_t bitCount, uint32_t compression) {
  switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
      return compression == PlainRgb;
    case 16:
    case 32:
      return compression == PlainRgb || compression == BitFields;
    default:
      return false;
  }
}

}  // namespace

// Fields are filled as the checks proceed, so the layout is meaningful only after true.
bool ParseBitmapLayout(const unsigned char* file, size_t size, BitmapLayout& layout) {
  if (!file || size < BitmapFileHeaderSize + BitmapInfoHeaderSize) return false;
  if (ReadAt<uint16_t>(file, 0) != FileMagic) return false;
  const unsigned char* info = file + BitmapFileHeaderSize;
  const size_t infoSize = size - BitmapFileHeaderSize;
  if (ReadAt<uint32_t>(info, 0) < BitmapInfoHeaderSize) return false;
  layout.width = ReadAt<int32_t>(info, 4);
  layout.height = ReadAt<int32_t>(info, 8);
  layout.bitCount = ReadAt<uint16_t>(info, 14);
  layout.compression = ReadAt<uint32_t>(info, 16);
  const uint32_t colorsUsed = ReadAt<uint32_t>(info, 32);
  if (!IsKnownFormat(layout.bitCount, layout.compression)) return false;
  if (layout.width <= 0 || layout.width > LargestSide || layout.height == 0 || layout.height < -LargestSide ||
      layout.height > LargestSide)
    return false;
  const bool indexed = layout.bitCount <= 8;
  const uint64_t tableLimit = indexed ? (1u << layout.bitCount) : 256;
  if (colorsUsed > tableLimit) return false;
  // Zero colours used means the full number for the depth, 256 at 8 bits. Depths of 16 and more
  // then give counts far above any palette, which LoadBitmapFile takes as having none.
  layout.colorCount = colorsUsed
                          ? colorsUsed
                          : (indexed ? (uint32_t)tableLimit : (1u << (layout.bitCount > 24 ? 24 : layout.bitCount)));
  layout.colorTableOffset = BitmapInfoHeaderSize + (layout.compression == BitFields ? BitFieldMasksSize : 0);
  uint64_t bitsOffset = BitmapInfoHeaderSize + 4ull * (indexed ? layout.colorCount : colorsUsed);
  if (layout.compression == BitFields) bitsOffset += BitFieldMasksSize;
  // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, giving 32 bytes.
  const uint64_t stride = ((uint64_t)layout.width * layout.bitCount + 31) / 32 * 4;
  // A negative height marks rows stored from the top down; only their number matters here.
  const uint64_t rows = layout.height < 0 ? (uint64_t)(-(int64_t)layout.height) : (uint64_t)layout.height;
  if (bitsOffset + stride * rows > infoSize) return false;
  layout.bitsOffset = (size_t)bitsOffset;
  return true;
}
