// Fonts, premultiplied PNG pictures, drawing with alpha, packed bitmaps and
// BMP files, and the environment tests.
#include <gtest/gtest.h>
#include <string.h>
#include <zlib.h>

#include <vector>

#include "platform/user_resources.h"
#include "quotation/foundation/helpers/Drawing.h"
#include "quotation/foundation/helpers/DrawingResources.h"
#include "quotation/foundation/tests/support.h"

namespace {

// The pixel is written as 0xAARRGGBB. Rows of 32-bit pixels need no padding, so one flat index
// reaches the whole picture. The caller owns the bitmap and must release it with DeleteObject.
HBITMAP Picture32(int width, int height, uint32_t pixel) {
  void* bits = nullptr;
  HBITMAP bitmap = PlatformCreateBitmap32(width, height, &bits);
  for (int i = 0; i < width * height; ++i) static_cast<uint32_t*>(bits)[i] = pixel;
  return bitmap;
}

}  // namespace

TEST(Drawing, FontsOfBothFlagSets) {
  // An empty face name drops the rest of the request too: height 30 and the bold flag give way to
  // a normal 宋体 font of height -16.
  CFont* fallback = CreateFontObject("", 30, FontObjectFlag::Bold);
  ASSERT_NE(fallback, nullptr);
  LOGFONT font{};
  fallback->GetLogFont(&font);
  EXPECT_STREQ(font.lfFaceName, "宋体");
  EXPECT_EQ(font.lfHeight, -16);
  EXPECT_EQ(font.lfWeight, FW_NORMAL);
  delete fallback;
  // With a face name given, the bold flag takes effect as weight 700 and leaves underlining off.
  CFont* bold = CreateFontObject("Arial", 12, FontObjectFlag::Bold);
  bold->GetLogFont(&font);
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_EQ(font.lfUnderline, 0);
  delete bold;

  // This function returns a bare HFONT, released with DeleteObject, where CreateFontObject returns
  // a CFont to be deleted. Without a bold flag the weight is 100, and the height stays positive.
  HFONT underlined = CreateFontHandle(14, "Arial", FontHandleFlag::Underline);
  ASSERT_NE(underlined, nullptr);
  GetObject(underlined, sizeof font, &font);
  EXPECT_EQ(font.lfUnderline, 1);
  EXPECT_EQ(font.lfWeight, 100);
  EXPECT_EQ(font.lfHeight, 14);
  DeleteObject(underlined);
}

namespace {

// PNG stores its integers with the highest byte first, whatever the machine's own order: 3 goes
// out as 00 00 00 03.
void PutBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += (char)(value >> shift);
}

// The length counts the data alone, but the checksum covers the type and the data, which is why
// the two are joined in body before crc32 runs.
void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBigEndian(out, (uint32_t)data.size());
  std::string body = std::string(type, 4) + data;
  out += body;
  PutBigEndian(out, (uint32_t)crc32(0, (const Bytef*)body.data(), (uInt)body.size()));
}

// A one-row PNG of RGBA (colour type 6) or RGB (colour type 2) pixels.
std::string Png(const std::vector<std::vector<unsigned char>>& pixels, bool alpha) {
  std::string header;
  PutBigEndian(header, (uint32_t)pixels.size());
  PutBigEndian(header, 1);
  // Bit depth 8 and the colour type are followed by three zero bytes for compression, filter and
  // interlace method, which completes the 13 bytes of the header chunk.
  header += (char)8, header += (char)(alpha ? 6 : 2), header += std::string(3, '\0');
  // A PNG row starts with its filter type; 0 means the pixel bytes follow unfiltered.
  std::string row(1, '\0');
  // Copies 4 or 3 bytes by the alpha flag and not by the size of the pixel, so a caller passing
  // alpha = true must supply four values per pixel.
  for (const auto& pixel : pixels) row.append((const char*)pixel.data(), alpha ? 4 : 3);
  // compressBound gives the room needed in the worst case; compress then overwrites packedSize
  // with the length really used, and the string is cut to it.
  uLongf packedSize = compressBound((uLong)row.size());
  std::string packed(packedSize, '\0');
  compress((Bytef*)&packed[0], &packedSize, (const Bytef*)row.data(), (uLong)row.size());
  packed.resize(packedSize);
  std::string file = "\x89PNG\r\n\x1a\n";
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", packed);
  PutChunk(file, "IEND", "");
  return file;
}

// Reads straight from the memory of the DIB section, so the bitmap must be one. Only the first row
// in memory is reached, which is enough for one-row pictures; x is not checked against the width.
uint32_t PixelAt(HBITMAP bitmap, int x) {
  DIBSECTION section{};
  GetObject(bitmap, sizeof section, &section);
  uint32_t pixel = 0;
  memcpy(&pixel, static_cast<unsigned char*>(section.dsBm.bmBits) + 4 * x, 4);
  return pixel;
}

}  // namespace

TEST(Drawing, PngPicturesArePremultiplied) {
  TempProgramFolder program;
  // Red 50, green 100, blue 200 at alpha 128, 255 and 0.
  WriteFileBytes(program.Native("alpha.png"), Png({{50, 100, 200, 128}, {50, 100, 200, 255}, {50, 100, 200, 0}}, true));
  HBITMAP loaded = LoadPngFile(program.Windows("alpha.png"));
  ASSERT_NE(loaded, nullptr);
  int width = 0, height = 0;
  ASSERT_TRUE(GetBitmapExtent(loaded, width, height));
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 1);
  // Each colour is scaled by alpha / 255: 50 * 128 / 255 is 25 (0x19), 100 becomes 50 (0x32) and
  // 200 becomes 100 (0x64). Alpha 255 leaves the colours as they were, and alpha 0 clears them.
  EXPECT_EQ(PixelAt(loaded, 0), 0x80193264u);  // red 25, green 50, blue 100
  EXPECT_EQ(PixelAt(loaded, 1), 0xFF3264C8u);
  EXPECT_EQ(PixelAt(loaded, 2), 0x00000000u);
  DeleteObject(loaded);
  EXPECT_FALSE(GetBitmapExtent(nullptr, width, height));
  EXPECT_EQ(LoadPngFile(program.Windows("missing.png")), nullptr);

  // A picture without alpha is drawn opaque whatever the constant alpha.
  WriteFileBytes(program.Native("plain.png"), Png({{255, 0, 0}, {255, 0, 0}}, false));
  HBITMAP plain = LoadPngFile(program.Windows("plain.png"));
  ASSERT_NE(plain, nullptr);
  HDC target = CreateCompatibleDC(nullptr);
  HBITMAP canvas = Picture32(4, 4, 0xFFFFFFFFu);
  HGDIOBJ old = SelectObject(target, canvas);
  // Stretches the 2 x 1 picture over the white 4 x 4 canvas with constant alpha 10. Had that alpha
  // been applied, green and blue would stay near 245; pure red shows that it was not.
  DrawBitmapAlpha(target, 0, 0, 4, 4, plain, 0, 0, 2, 1, 10);
  EXPECT_EQ(GetPixel(target, 1, 1), RGB(255, 0, 0));
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back in before the cleanup.
  SelectObject(target, old);
  DeleteDC(target);
  DeleteObject(canvas);
  DeleteObject(plain);
}

TEST(Drawing, PngResourcesArePremultiplied) {
  // Static because the resource entry below holds a bare pointer to this string's bytes, which
  // must outlive the test body once registered.
  static const std::string picture = Png({{50, 100, 200, 128}}, true);
  static const platform::ResourceEntry entries[] = {
      {0, "PNG", 4711, nullptr, (const unsigned char*)picture.data(), picture.size()}};
  platform::RegisterResources(entries, 1, &entries);
  HBITMAP loaded = LoadPngResource(nullptr, 4711);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(PixelAt(loaded, 0), 0x80193264u);
  DeleteObject(loaded);
  EXPECT_EQ(LoadPngResource(nullptr, 4712), nullptr);
}

TEST(Drawing, WindowPicturesAreSavedAsBmpFiles) {
  TempProgramFolder program;
  HWND window =
      CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  RECT client{};
  GetClientRect(window, &client);
  // A popup window without a border has a client area as large as the window, so the 10 x 10 asked
  // for is also the size of the saved picture.
  EXPECT_EQ(client.right, 10);
  EXPECT_EQ(client.bottom, 10);
  ASSERT_EQ(SaveWindowBitmap(program.Windows("window.bmp"), window), 1);
  std::string file = ReadFileBytes(program.Native("window.bmp"));
  uint32_t offset = 0;
  ASSERT_GE(file.size(), 58u);
  // Bytes 10 to 13 of a BMP file hold the offset of its pixels. The size check above must come
  // first, or this could read past the end of a short file.
  memcpy(&offset, &file[10], 4);
  EXPECT_EQ(offset, 58u);
  // Four bytes per pixel after the 58 bytes in front: 58 + 4 * 10 * 10 = 458.
  EXPECT_EQ(file.size(), 58u + 4u * client.right * client.bottom);
  EXPECT_EQ(SaveWindowBitmap(program.Windows("none.bmp"), nullptr), 0);
  DestroyWindow(window);
}

TEST(Drawing, PackedBitmapsAndBmpFiles) {
  TempProgramFolder program;
  HBITMAP picture = Picture32(10, 10, 0xFF102030u);
  // A second argument of 3 is refused with null, while 0 yields a packed bitmap.
  EXPECT_EQ(BitmapToDib(picture, 3, nullptr), nullptr);
  HGLOBAL dib = BitmapToDib(picture, 0, nullptr);
  ASSERT_NE(dib, nullptr);
  ASSERT_EQ(WriteDibFile(program.Windows("saved.bmp"), dib), 1);
  std::string file = ReadFileBytes(program.Native("saved.bmp"));
  ASSERT_EQ(file.size(), 58u + 400u);
  uint32_t offset = 0, size = 0;
  memcpy(&offset, &file[10], 4);
  // Bytes 2 to 5 hold the size of the whole file, so it must match what was really written.
  memcpy(&size, &file[2], 4);
  EXPECT_EQ(offset, 58u);
  EXPECT_EQ(size, file.size());
  EXPECT_EQ(file.substr(0, 2), "BM");
  // The lowest byte of 0xFF102030 comes first in the file, which is blue, 0x30.
  EXPECT_EQ((unsigned char)file[58], 0x30);
  EXPECT_EQ(WriteDibFile(program.Windows("none.bmp"), nullptr), 0);
  // Writing the file does not take over the memory block; it is still freed here.
  GlobalFree(dib);
  DeleteObject(picture);
}

TEST(Drawing, EnvironmentTests) {
  // The limit is inclusive: a width of 800 still counts as small, 801 does not.
  PlatformSetScreenSize(800, 600);
  EXPECT_TRUE(IsSmallScreen());
  PlatformSetScreenSize(801, 600);
  EXPECT_FALSE(IsSmallScreen());
  PlatformSetScreenSize(1280, 1024);
  // The sum of the three answers is 1 only if exactly one family matches.
  EXPECT_EQ(IsOsFamily(0) + IsOsFamily(1) + IsOsFamily(2), 1);
}

namespace {

COLORREF BrushColor(HGDIOBJ brush) {
  LOGBRUSH info{};
  GetObject(brush, sizeof info, &info);
  return info.lbColor;
}

}  // namespace

TEST(Drawing, SharedResourcesFollowTheSystemColours) {
  DrawingResources resources;
  EXPECT_EQ(resources.btnFace, GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(resources.colorSlots[0].back, GetSysColor(COLOR_BTNFACE));
  for (int i = 1; i < ColorSlotCount; ++i) EXPECT_EQ(resources.colorSlots[i].back, 0xFFFFFFu);
  EXPECT_EQ(resources.colorSlots[7].text, GetSysColor(COLOR_BTNTEXT));
  EXPECT_GT(resources.bitsPerPixel, 8);
  EXPECT_EQ(BrushColor(resources.ditherBrush.GetSafeHandle()), HalfWayColor(resources.btnFace, resources.btnHighlight));
  // Channel by channel: (10 + 21) / 2 = 15.5 becomes 15, (200 + 100) / 2 = 150, and (0 + 255) / 2
  // = 127.5 becomes 127.
  EXPECT_EQ(HalfWayColor(RGB(10, 200, 0), RGB(21, 100, 255)), RGB(15, 150, 127));  // truncated toward zero
  EXPECT_EQ(BrushColor(resources.shadowBrush), resources.btnShadow);

  LOGFONT font{};
  resources.boldFont.GetLogFont(&font);
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_STREQ(font.lfFaceName, "宋体");  // the menu font is of a national character set
  resources.underlineFont.GetLogFont(&font);
  EXPECT_EQ(font.lfUnderline, 1);
  resources.verticalFont.GetLogFont(&font);
  // Escapement is counted in tenths of a degree: 2700 turns the text by 270 degrees, and 900 below
  // by 90.
  EXPECT_EQ(font.lfEscapement, 2700);
  EXPECT_STREQ(font.lfFaceName, "Arial");
  resources.verticalCaptionFont.GetLogFont(&font);
  EXPECT_EQ(font.lfEscapement, 900);
  EXPECT_GT(resources.textHeight, 2);
  EXPECT_GT(resources.verticalTextHeight, 2);

  // Slot 3 gets a colour of its own here so that UpdateSysColors, called further down, has
  // something to undo: its background must be white again afterwards.
  resources.colorSlots[3].back = RGB(1, 2, 3);
  DrawingResources::RecreateBrush(&resources.colorSlots[3].brush, RGB(1, 2, 3));
  EXPECT_EQ(BrushColor(resources.colorSlots[3].brush.GetSafeHandle()), RGB(1, 2, 3));
  // A null brush pointer must be accepted without a crash.
  DrawingResources::RecreateBrush(nullptr, 0);
  resources.UpdateSysColors();
  EXPECT_EQ(resources.colorSlots[3].back, 0xFFFFFFu);
}
