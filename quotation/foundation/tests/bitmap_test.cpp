// The bitmap file loader on 8-, 16- (bit fields) and 24-bit files, and the
// files it refuses.
#include <afxwin.h>
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "quotation/foundation/config/BitmapLayout.h"
#include "quotation/foundation/config/BitmapLoader.h"
#include "quotation/foundation/tests/support.h"

namespace {

// Builds small bitmap files in memory, writes them to a temporary program folder, loads them and
// checks what comes back. MakeBitmap assembles a file from parts laid down by Put, and PixelOf
// reads a loaded picture back through a memory device context. The first test takes well-formed
// files through LoadBitmapFile, with and without a palette. The second damages one good file in a
// single place per case and expects both output objects to stay empty.
template <class T>
void Put(std::string& out, T value) {
  out.append((const char*)&value, sizeof value);
}

// A 2 x 2 bitmap: bottom row blue, white; top row red, green.
std::string MakeBitmap(uint16_t bitCount, uint32_t compression, uint32_t colorsUsed, uint32_t tableEntries) {
  // Colours are 0xRRGGBB, so on a little-endian machine Put writes a table entry as blue, green,
  // red, zero, the order a bitmap colour table uses.
  const uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;
  const uint32_t pixels[2][2] = {{blue, white}, {red, green}};  // bottom-up
  std::string table, bits;
  // Compression 3 means bit fields: three channel masks follow the header, here 5 bits red, 6
  // green and 5 blue.
  if (compression == 3) {
    Put<uint32_t>(table, 0xF800), Put<uint32_t>(table, 0x07E0), Put<uint32_t>(table, 0x001F);
  }
  for (uint32_t i = 0; i < tableEntries; ++i) {
    // The first four entries must match the indexes the 8-bit rows use; the rest are greys, e.g.
    // entry 4 is 0x040404.
    uint32_t colour = i == 0 ? red : i == 1 ? green : i == 2 ? blue : i == 3 ? white : i * 0x010101;
    Put<uint32_t>(table, colour);
  }
  for (const auto& row : pixels) {
    std::string line;
    for (int x = 0; x < 2; ++x) {
      uint32_t c = row[x];
      if (bitCount == 8) {
        line += (char)(c == red ? 0 : c == green ? 1 : c == blue ? 2 : 3);
      } else if (bitCount == 16) {
        // Drops each channel's low bits before packing: red 0xFF becomes 31, shifted to 0xF800,
        // and white becomes 0xFFFF.
        uint16_t packed =
            (uint16_t)((((c >> 16) & 0xFF) >> 3) << 11 | (((c >> 8) & 0xFF) >> 2) << 5 | ((c & 0xFF) >> 3));
        Put(line, packed);
      } else {
        line += (char)(c & 0xFF), line += (char)((c >> 8) & 0xFF), line += (char)(c >> 16);
      }
    }
    while (line.size() % 4) line += '\0';
    // By now the row is padded to a multiple of four bytes, as the format demands: 2 become 4 at 8
    // bits, 6 become 8 at 24 bits, and 16-bit rows already have 4.
    bits += line;
  }
  std::string info;
  // A positive height marks the rows as stored bottom-up.
  Put<uint32_t>(info, 40), Put<int32_t>(info, 2), Put<int32_t>(info, 2), Put<uint16_t>(info, 1);
  Put<uint16_t>(info, bitCount), Put<uint32_t>(info, compression), Put<uint32_t>(info, (uint32_t)bits.size());
  Put<int32_t>(info, 2835), Put<int32_t>(info, 2835), Put<uint32_t>(info, colorsUsed), Put<uint32_t>(info, 0);
  std::string file = "BM";
  Put<uint32_t>(file, (uint32_t)(14 + info.size() + table.size() + bits.size()));
  // The pixel offset counts from the start of the file: 14 + 40 + 1024 = 1078 with a full colour
  // table, 14 + 40 + 12 = 66 with masks.
  Put<uint32_t>(file, 0), Put<uint32_t>(file, (uint32_t)(14 + info.size() + table.size()));
  return file + info + table + bits;
}

COLORREF PixelOf(CBitmap& bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap.GetSafeHandle());
  COLORREF colour = GetPixel(dc, x, y);
  // The bitmap has to leave the context before the context is deleted, since GDI lets a bitmap be
  // selected into only one context at a time.
  SelectObject(dc, old);
  DeleteDC(dc);
  return colour;
}

}  // namespace

TEST(Bitmaps, EightSixteenAndTwentyFourBitFilesLoad) {
  TempProgramFolder program;
  struct Case {
    const char* what;
    std::string file;
    int paletteEntries;
  } cases[] = {{"8-bit", MakeBitmap(8, 0, 0, 256), 256},
               {"8-bit, four colours used", MakeBitmap(8, 0, 4, 4), 4},
               {"16-bit bit fields", MakeBitmap(16, 3, 0, 0), 0},
               {"24-bit", MakeBitmap(24, 0, 0, 0), 0}};
  for (const Case& c : cases) {
    WriteFileBytes(program.Native("picture.bmp"), c.file);
    CBitmap bitmap;
    CPalette palette;
    ASSERT_EQ(LoadBitmapFile(bitmap, program.Windows("picture.bmp"), &palette), 1) << c.what;
    BITMAP info;
    ASSERT_TRUE(bitmap.GetBitmap(&info)) << c.what;
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(info.bmHeight, 2);
    // The top left pixel comes from the second stored row, so a loader that ignored the bottom-up
    // order would give blue here.
    EXPECT_EQ(PixelOf(bitmap, 0, 0), RGB(255, 0, 0)) << c.what;
    EXPECT_EQ(PixelOf(bitmap, 1, 0), RGB(0, 255, 0)) << c.what;
    EXPECT_EQ(PixelOf(bitmap, 0, 1), RGB(0, 0, 255)) << c.what;
    if (c.paletteEntries) {
      ASSERT_NE(palette.GetSafeHandle(), nullptr) << c.what;
      EXPECT_EQ(palette.GetEntryCount(), c.paletteEntries) << c.what;
      PALETTEENTRY first;
      palette.GetPaletteEntries(0, 1, &first);
      // Red is the first table entry; checking blue as well catches swapped channels.
      EXPECT_EQ(first.peRed, 255);
      EXPECT_EQ(first.peBlue, 0);
    } else {
      EXPECT_EQ(palette.GetSafeHandle(), nullptr) << c.what;
    }
    CBitmap plain;
    EXPECT_EQ(LoadBitmapFile(plain, program.Windows("picture.bmp"), nullptr), 1);
  }

  BitmapLayout layout;
  std::string sixteen = MakeBitmap(16, 3, 0, 0);
  ASSERT_TRUE(ParseBitmapLayout((const unsigned char*)sixteen.data(), sixteen.size(), layout));
  // Counted from the end of the 14-byte file header: 40 bytes of header plus 12 of masks.
  EXPECT_EQ(layout.bitsOffset, 52u);
}

TEST(Bitmaps, HeadersThatDisagreeWithTheFileAreRefused) {
  TempProgramFolder program;
  std::string good = MakeBitmap(8, 0, 0, 256);
  // Overwrites four bytes of a copy; offsets are written as 14 plus the field's place in the
  // information header. A width of 100 needs 2 x 100 pixel bytes and a height of 3 needs 12, but
  // the file holds 8.
  auto patched = [&](size_t offset, uint32_t value) {
    std::string file = good;
    memcpy(&file[offset], &value, 4);
    return file;
  };
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {{"not BM", "XY" + good.substr(2)},
               {"pixel rows cut", good.substr(0, good.size() - 1)},
               {"headers only", good.substr(0, 30)},
               {"more colours than the bit count allows", patched(14 + 32, 257)},
               {"wider than its rows", patched(14 + 4, 100)},
               {"taller than its rows", patched(14 + 8, 3)},
               {"no width", patched(14 + 4, 0)},
               {"short information header", patched(14, 12)},
               {"unknown compression", patched(14 + 16, 1)},
               {"empty", ""}};
  for (const Case& c : cases) {
    WriteFileBytes(program.Native("bad.bmp"), c.file);
    CBitmap bitmap;
    CPalette palette;
    EXPECT_EQ(LoadBitmapFile(bitmap, program.Windows("bad.bmp"), &palette), 0) << c.what;
    EXPECT_EQ(bitmap.GetSafeHandle(), nullptr) << c.what;
    EXPECT_EQ(palette.GetSafeHandle(), nullptr) << c.what;
  }
  CBitmap bitmap;
  EXPECT_EQ(LoadBitmapFile(bitmap, program.Windows("missing.bmp"), nullptr), 0);
}
