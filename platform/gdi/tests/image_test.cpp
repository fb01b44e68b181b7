// Image files: PNG saving and loading, BMP and ICO decoding, icons.
#include <cstdio>
#include <cstring>

#include <png.h>

#include "gdi_fixture.h"

namespace {
// Appends the bytes of x as they lie in memory, so a header struct must have exactly the layout of
// the file format, without padding. MakeBmp depends on this: its pixel offset of 54 is a 14-byte
// file header plus a 40-byte info header.
template <class T>
void Put(std::vector<BYTE>& v, T x) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&x);
  v.insert(v.end(), p, p + sizeof(T));
}

// A 3x2 24-bit bottom-up BMP: top row red, green, blue; bottom row white.
std::vector<BYTE> MakeBmp() {
  std::vector<BYTE> v;
  // Rows are padded to a multiple of four bytes: 3 pixels of 3 bytes make 9, rounded up to 12.
  int stride = 12;
  // 0x4D42 is stored low byte first and reads "BM" in the file. The size comes to 14 + 40 + 24 =
  // 78 bytes.
  BITMAPFILEHEADER fh{0x4D42, DWORD(14 + 40 + stride * 2), 0, 0, 54};
  BITMAPINFOHEADER ih{40, 3, 2, 1, 24, BI_RGB, DWORD(stride * 2), 0, 0, 0, 0};
  Put(v, fh);
  Put(v, ih);
  // A positive height means the bottom row is stored first. Pixels are in blue, green, red order,
  // and the last three bytes of each row are padding.
  BYTE bottom[12] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0};
  BYTE top[12] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};
  v.insert(v.end(), bottom, bottom + 12);
  v.insert(v.end(), top, top + 12);
  return v;
}

// A 2x2 24-bit icon whose right column is transparent by its AND mask.
std::vector<BYTE> MakeIco() {
  std::vector<BYTE> img;
  // The height is 4 for a 2x2 icon because it counts the colour rows and the mask rows together.
  BITMAPINFOHEADER ih{40, 2, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  Put(img, ih);
  BYTE xorRow[8] = {255, 0, 0, 0, 0, 0, 0, 0};  // blue, black (padding to 8)
  img.insert(img.end(), xorRow, xorRow + 8);
  img.insert(img.end(), xorRow, xorRow + 8);
  // Mask bits run from the high bit down, so 0x40 (binary 01000000) leaves the first pixel opaque
  // and marks the second. Mask rows are padded to four bytes as well.
  BYTE andRow[4] = {0x40, 0, 0, 0};  // second pixel transparent
  img.insert(img.end(), andRow, andRow + 4);
  img.insert(img.end(), andRow, andRow + 4);
  std::vector<BYTE> v;
  // The directory header is three words: reserved, type 1 for an icon, and the number of entries.
  Put(v, WORD(0));
  Put(v, WORD(1));
  Put(v, WORD(1));
  BYTE entry[8] = {2, 2, 0, 0, 1, 0, 24, 0};
  v.insert(v.end(), entry, entry + 8);
  Put(v, DWORD(img.size()));
  // The image starts right after the 6-byte header and the one 16-byte entry, hence 22.
  Put(v, DWORD(22));
  v.insert(v.end(), img.begin(), img.end());
  return v;
}
}  // namespace

// The loaded bitmap is copied into a second MemDC so that both pictures are read back by the same
// Snapshot code and compared pixel by pixel.
TEST(Images, PngRoundTripAndPartSaving) {
  MemDC m(17, 9);
  m.Paint();
  std::string p = TempPath("round.png");
  ASSERT_TRUE(PlatformSaveBitmapPNG(m.bmp, nullptr, p.c_str()));
  HBITMAP back = static_cast<HBITMAP>(PlatformLoadImageFile(p.c_str(), IMAGE_BITMAP, 0, 0, 0));
  ASSERT_NE(back, nullptr);
  MemDC b(17, 9);
  HDC src = CreateCompatibleDC(nullptr);
  // The previous object is kept because a bitmap has to be selected out of the DC before it is
  // deleted.
  HGDIOBJ o = SelectObject(src, back);
  BitBlt(b.dc, 0, 0, 17, 9, src, 0, 0, SRCCOPY);
  EXPECT_EQ(b.Snapshot(), m.Snapshot());
  SelectObject(src, o);
  DeleteObject(back);
  // Right and bottom are exclusive, so the saved part is 7 - 2 = 5 wide and 5 - 3 = 2 high, and
  // its pixel (0, 0) is the source's (2, 3). The file from the first half is overwritten.
  RECT part{2, 3, 7, 5};
  ASSERT_TRUE(PlatformSaveBitmapPNG(m.bmp, &part, p.c_str()));
  HBITMAP pb = static_cast<HBITMAP>(PlatformLoadImageFile(p.c_str(), IMAGE_BITMAP, 0, 0, 0));
  BITMAP bm;
  GetObject(pb, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 5);
  EXPECT_EQ(bm.bmHeight, 2);
  SelectObject(src, pb);
  EXPECT_EQ(GetPixel(src, 0, 0), m.At(2, 3));
  SelectObject(src, o);
  DeleteObject(pb);
  DeleteDC(src);
  std::remove(p.c_str());
  // a part outside the picture or a folder that does not exist fails cleanly
  RECT outside{40, 40, 50, 50};
  EXPECT_FALSE(PlatformSaveBitmapPNG(m.bmp, &outside, p.c_str()));
  EXPECT_FALSE(PlatformSaveBitmapPNG(m.bmp, nullptr, "/nonexistent-dir/x.png"));
}

TEST(Images, BmpAndIconDecoding) {
  auto bmp = MakeBmp();
  HBITMAP b = static_cast<HBITMAP>(PlatformLoadImageMemory(bmp.data(), bmp.size(), IMAGE_BITMAP, 0, 0, 0));
  ASSERT_NE(b, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ o = SelectObject(dc, b);
  EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
  EXPECT_EQ(GetPixel(dc, 1, 0), kGreen);
  EXPECT_EQ(GetPixel(dc, 2, 0), kBlue);
  // White in the second row shows that the bottom-up rows were turned over, since that row comes
  // first in the data.
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 255, 255));
  SelectObject(dc, o);
  DeleteObject(b);
  DeleteDC(dc);

  auto ico = MakeIco();
  HICON icon = static_cast<HICON>(PlatformLoadImageMemory(ico.data(), ico.size(), IMAGE_ICON, 0, 0, 0));
  ASSERT_NE(icon, nullptr);
  // The red ground differs from both icon colours, so a pixel left alone by the mask can be told
  // from one painted blue or black.
  MemDC m(4, 4, kRed);
  // Zero width and height without DI_DEFAULTSIZE draw the icon at its own 2x2 size, covering (1,
  // 1) to (2, 2).
  EXPECT_TRUE(DrawIconEx(m.dc, 1, 1, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(m.At(1, 1), kBlue);
  EXPECT_EQ(m.At(2, 1), kRed);  // transparent by the mask
  EXPECT_EQ(m.At(0, 0), kRed);
  ICONINFO ii;
  ASSERT_TRUE(GetIconInfo(icon, &ii));
  EXPECT_TRUE(ii.fIcon);
  // GetIconInfo hands out bitmaps of its own, which the caller must delete apart from the icon.
  DeleteObject(ii.hbmMask);
  DeleteObject(ii.hbmColor);
  EXPECT_TRUE(DestroyIcon(icon));
  // The handle is dead after the first call, so a second destroy has to report failure.
  EXPECT_FALSE(DestroyIcon(icon));
}

// Each case must give a null handle. The truncated BMP keeps its 54 header bytes but just 6 of its
// 24 pixel bytes.
TEST(Images, MalformedDataIsRefused) {
  auto bmp = MakeBmp();
  auto ico = MakeIco();
  struct Case {
    const char* name;
    std::vector<BYTE> data;
    UINT type;
  } cases[] = {
      {"truncated bmp", std::vector<BYTE>(bmp.begin(), bmp.begin() + 60), IMAGE_BITMAP},
      {"bmp offset past end", bmp, IMAGE_BITMAP},
      {"ico entry past end", ico, IMAGE_ICON},
      {"ico without entries", std::vector<BYTE>{0, 0, 1, 0, 0, 0, 0, 0}, IMAGE_ICON},
      {"random bytes", std::vector<BYTE>(64, 0x5A), IMAGE_BITMAP},
      {"png header only", std::vector<BYTE>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}, IMAGE_BITMAP},
      {"huge bmp dimensions", bmp, IMAGE_BITMAP},
  };
  // damage the copies that need it
  DWORD far = 0x7FFFFFF0;
  // These patches address the cases by index, so adding or moving a case means adjusting them.
  // Byte 10 of the file header holds the pixel offset, which now points far beyond the 78 bytes.
  std::memcpy(cases[1].data.data() + 10, &far, 4);
  // The image offset is the last field of a directory entry, 12 bytes in, after the 6-byte
  // directory header.
  std::memcpy(cases[2].data.data() + 6 + 12, &far, 4);
  LONG huge = 0x7FFFFFFF;
  // The width sits 4 bytes into the info header, which follows the 14-byte file header. A huge
  // width also puts row size arithmetic at risk of overflow.
  std::memcpy(cases[6].data.data() + 14 + 4, &huge, 4);
  for (const Case& c : cases)
    EXPECT_EQ(PlatformLoadImageMemory(c.data.data(), c.data.size(), c.type, 0, 0, 0), nullptr) << c.name;
  EXPECT_EQ(PlatformLoadImageFile("/nonexistent/file.bmp", IMAGE_BITMAP, 0, 0, 0), nullptr);
}

// The test asserts that the finished picture can be saved; how the primitives look is left to the
// eye. Each pen, brush and font is selected out again before it is deleted.
TEST(Images, GalleryOfPrimitivesSavesAsPng) {
  // Every kind of primitive in one picture; GDI_KEEP_PNG=1 keeps the file
  // for a look.
  MemDC m(360, 220, GetSysColor(COLOR_3DFACE));
  HDC dc = m.dc;
  int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
  for (int i = 0; i < 5; i++) {
    HPEN p = CreatePen(styles[i], 1, RGB(0, 0, 128));
    HGDIOBJ o = SelectObject(dc, p);
    // With a transparent background the gaps of the dashed pens show the surface instead of the
    // background colour.
    SetBkMode(dc, TRANSPARENT);
    MoveToEx(dc, 10, 10 + i * 6, nullptr);
    LineTo(dc, 110, 10 + i * 6);
    SelectObject(dc, o);
    DeleteObject(p);
  }
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(200, 0, 0));
  HGDIOBJ ob = SelectObject(dc, hatch);
  // Opaque mode fills the spaces between the hatch lines with the white background colour.
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(255, 255, 255));
  Rectangle(dc, 120, 8, 170, 40);
  RoundRect(dc, 180, 8, 240, 40, 12, 12);
  SelectObject(dc, ob);
  DeleteObject(hatch);
  HBRUSH fill = CreateSolidBrush(RGB(0, 160, 0));
  ob = SelectObject(dc, fill);
  Ellipse(dc, 250, 8, 300, 40);
  // Arcs run counterclockwise by default, from the first radial point to the second. Around the
  // centre (330, 25) this goes from east to north, giving the upper right quarter; the chord and
  // the arc below go from east to west over the top.
  Pie(dc, 305, 5, 355, 45, 355, 25, 330, 5);
  Chord(dc, 10, 50, 60, 90, 60, 70, 10, 70);
  POINT tri[] = {{70, 90}, {95, 50}, {120, 90}};
  Polygon(dc, tri, 3);
  SelectObject(dc, ob);
  DeleteObject(fill);
  HPEN wide = CreatePen(PS_SOLID, 4, RGB(255, 128, 0));
  HGDIOBJ op = SelectObject(dc, wide);
  MoveToEx(dc, 130, 55, nullptr);
  LineTo(dc, 200, 90);
  Arc(dc, 200, 50, 250, 95, 250, 72, 200, 72);
  SelectObject(dc, op);
  DeleteObject(wide);
  RECT e1{260, 50, 300, 90}, e2{305, 50, 350, 90};
  DrawEdge(dc, &e1, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  DrawEdge(dc, &e2, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
  RECT c1{10, 100, 23, 113}, c2{30, 100, 43, 113}, c3{50, 98, 110, 118}, c4{120, 100, 136, 116};
  DrawFrameControl(dc, &c1, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  DrawFrameControl(dc, &c2, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
  DrawFrameControl(dc, &c3, DFC_BUTTON, DFCS_BUTTONPUSH);
  DrawFrameControl(dc, &c4, DFC_SCROLL, DFCS_SCROLLDOWN);
  // The focus rectangle lies two pixels inside the push button drawn from c3.
  RECT focus{52, 100, 108, 116};
  DrawFocusRect(dc, &focus);
  // Vertex colours have 16 bits per channel with the usual 8-bit value in the high byte, so the
  // blend runs from RGB(0, 36, 106) to RGB(166, 202, 240).
  TRIVERTEX v[2] = {{150, 100, 0x0000, 0x2400, 0x6A00, 0}, {350, 118, 0xA600, 0xCA00, 0xF000, 0}};
  GRADIENT_RECT g{0, 1};
  GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_H);
  LOGFONT lf{};
  // A negative height asks for the character height, without the internal leading that a positive
  // cell height includes.
  lf.lfHeight = -12;
  std::strcpy(lf.lfFaceName, "宋体");
  HFONT f = CreateFontIndirect(&lf);
  HGDIOBJ of = SelectObject(dc, f);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  TextOut(dc, 156, 103, "渐变 Gradient", 13);
  SetTextColor(dc, RGB(0, 0, 0));
  RECT tr{10, 125, 300, 215};
  DrawText(dc,
           "DrawText: 黄金 白银 铂金 钯金 Au(T+D) Ag(T+D) mAu(T+D) 延期交收 现货 "
           "单行、居中、换行、省略号",
           -1, &tr, DT_WORDBREAK);
  // Fifteen characters of about 12 pixels need some 180, more than the 140 available, so the
  // ellipsis comes into play.
  RECT el{10, 195, 150, 215};
  DrawText(dc, "上海黄金交易所延期交收合约行情", -1, &el, DT_SINGLELINE | DT_END_ELLIPSIS);
  SelectObject(dc, of);
  DeleteObject(f);
  // Escapement is in tenths of a degree: 900 turns the baseline by 90 degrees, so the text runs
  // upwards from its start point.
  lf.lfEscapement = 900;
  HFONT vf = CreateFontIndirect(&lf);
  of = SelectObject(dc, vf);
  TextOut(dc, 320, 210, "竖排文字", 8);
  SelectObject(dc, of);
  DeleteObject(vf);
  std::string p = TempPath("gallery.png");
  ASSERT_TRUE(PlatformSaveBitmapPNG(m.bmp, nullptr, p.c_str()));
  // Whether the variable is set is what counts, not its value: GDI_KEEP_PNG=0 keeps the file too.
  if (!std::getenv("GDI_KEEP_PNG")) std::remove(p.c_str());
}

TEST(Images, CodecKeepsStraightAlphaOrPremultipliesOnRequest) {
  // a 2x1 RGBA picture: opaque red, then half-transparent (200, 100, 50)
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = 2;
  img.height = 1;
  img.format = PNG_FORMAT_RGBA;
  BYTE rgba[8] = {255, 0, 0, 255, 200, 100, 50, 128};
  png_alloc_size_t len = 0;
  // With a null buffer libpng just reports the size needed in len; the second call then writes
  // into a vector of that size.
  ASSERT_TRUE(png_image_write_to_memory(&img, nullptr, &len, 0, rgba, 0, nullptr));
  std::vector<BYTE> png(len);
  ASSERT_TRUE(png_image_write_to_memory(&img, png.data(), &len, 0, rgba, 0, nullptr));
  for (BOOL pre : {FALSE, TRUE}) {
    HBITMAP b = PlatformDecodeImage(png.data(), png.size(), pre);
    ASSERT_NE(b, nullptr);
    DIBSECTION ds;
    // A return of the full DIBSECTION size shows that the bitmap is a DIB section, so its bits can
    // be read directly below.
    ASSERT_EQ(GetObject(b, sizeof ds, &ds), int(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    const BYTE* px = static_cast<const BYTE*>(ds.dsBm.bmBits);
    EXPECT_EQ(px[2], 255);  // red, opaque
    EXPECT_EQ(px[3], 255);
    EXPECT_EQ(px[7], 128);
    // Bytes are in blue, green, red, alpha order, so the second pixel's red is at 4 + 2.
    // Premultiplied it is 200 * 128 / 255, about 100; straight it stays 200.
    EXPECT_EQ(px[6], pre ? 100 : 200) << pre;  // red channel of the second pixel
    DeleteObject(b);
  }
  // without transparency the result is a 24-bit picture, unchanged
  img.format = PNG_FORMAT_RGB;
  BYTE rgb[6] = {255, 0, 0, 10, 20, 30};
  len = 0;
  ASSERT_TRUE(png_image_write_to_memory(&img, nullptr, &len, 0, rgb, 0, nullptr));
  std::vector<BYTE> png24(len);
  ASSERT_TRUE(png_image_write_to_memory(&img, png24.data(), &len, 0, rgb, 0, nullptr));
  HBITMAP b = PlatformDecodeImage(png24.data(), png24.size(), TRUE);
  ASSERT_NE(b, nullptr);
  BITMAP bm;
  GetObject(b, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 24);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ o = SelectObject(dc, b);
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(10, 20, 30));
  SelectObject(dc, o);
  DeleteDC(dc);
  DeleteObject(b);
  // Twenty bytes hold the 8-byte signature and the header chunk's length, type and width, so the
  // data ends inside the first chunk.
  EXPECT_EQ(PlatformDecodeImage(png24.data(), 20, FALSE), nullptr);
}

// Palettes keep their entries; selecting one answers the previous one (the
// system palette at first) and realising maps nothing on true-colour surfaces.
TEST(Images, PalettesAreKeptSelectedAndRealized) {
  // LOGPALETTE ends in an array of one entry. The two entries placed right behind it extend that
  // array to the three announced in palNumEntries, so more[1] is entry 2.
  struct {
    LOGPALETTE head;
    PALETTEENTRY more[2];
  } logical{};
  logical.head.palVersion = 0x300;
  logical.head.palNumEntries = 3;
  logical.head.palPalEntry[0] = {10, 20, 30, 0};
  logical.more[1] = {1, 2, 3, 0};
  HPALETTE palette = CreatePalette(&logical.head);
  ASSERT_NE(nullptr, palette);
  EXPECT_EQ((DWORD)OBJ_PAL, GetObjectType(palette));
  // A null buffer asks for the number of entries.
  EXPECT_EQ(3u, GetPaletteEntries(palette, 0, 0, nullptr));
  PALETTEENTRY entries[4] = {};
  // Four entries are requested from index 1 but two remain, so the count is cut to 2 and
  // entries[1] receives palette entry 2.
  EXPECT_EQ(2u, GetPaletteEntries(palette, 1, 4, entries));
  EXPECT_EQ(1, entries[1].peRed);
  EXPECT_EQ(0u, GetPaletteEntries(palette, 3, 1, entries));

  HDC dc = CreateCompatibleDC(nullptr);
  HPALETTE system = (HPALETTE)GetStockObject(DEFAULT_PALETTE);
  EXPECT_EQ(20u, GetPaletteEntries(system, 0, 0, nullptr));
  EXPECT_EQ(system, SelectPalette(dc, palette, FALSE));
  EXPECT_EQ(0u, RealizePalette(dc));
  // Putting the system palette back also frees ours from the DC before it is deleted.
  EXPECT_EQ(palette, SelectPalette(dc, system, FALSE));
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(palette));

  // The version must be 0x300; the entries are unchanged, so the refusal comes from the version
  // alone.
  logical.head.palVersion = 0x200;
  EXPECT_EQ(nullptr, CreatePalette(&logical.head));
  EXPECT_EQ(nullptr, CreatePalette(nullptr));
}

// ---- GIF

#include "gif_writer.h"
#include "platform/gif.h"

namespace {

// A 10x10 picture of four colours as a common encoder writes it (codes of
// the growing table, a code size that rises to four bits).
const unsigned char kSampleGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x0A, 0x00, 0x0A, 0x00, 0x91, 0x00, 0x00, 0xFF,
                                    0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04,
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x0A, 0x00,
                                    0x00, 0x02, 0x16, 0x8C, 0x2D, 0x99, 0x87, 0x2A, 0x1C, 0xDC, 0x33, 0xA0, 0x02, 0x75,
                                    0xEC, 0x95, 0xFA, 0xA8, 0xDE, 0x60, 0x8C, 0x04, 0x91, 0x4C, 0x01, 0x00, 0x3B};

TEST(Images, GifFramesAreComposedWithTheirDelaysTransparencyAndDisposal) {
  platform::GifImage image;
  ASSERT_TRUE(platform::DecodeGif(kSampleGif, sizeof kSampleGif, image));
  ASSERT_EQ(1u, image.frames.size());
  ASSERT_EQ(10, image.width);
  const char* rows[] = {"1111122222", "1111122222", "1111122222", "1110000222", "1110000222",
                        "2220000111", "2220000111", "2222211111", "2222211111", "2222211111"};
  // Pixels are 0xAARRGGBB, and these are the sample's table colours in index order: white, red,
  // blue and black.
  const uint32_t colours[] = {0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF, 0xFF000000};
  std::string seen, wanted;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      wanted += rows[y][x];
      const uint32_t p = image.frames[0].pixels[size_t(y * 10 + x)];
      // A colour other than the first three becomes 9, a digit that the expected rows do not
      // contain, so it shows up as a mismatch.
      seen += char('0' + (p == colours[0] ? 0 : p == colours[1] ? 1 : p == colours[2] ? 2 : 9));
    }
  EXPECT_EQ(wanted, seen);

  // two frames: the second keeps the first where its index is transparent,
  // then goes back to the background; the third sees that
  const uint32_t rgb[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  // After its pixels a frame lists delay, transparent index and disposal. So b lasts 20 hundredths
  // of a second, treats index 0 as transparent and has disposal 2, which clears its area
  // afterwards.
  giftest::Frame a{{1, 1, 1, 1}, 5}, b{{3, 0, 0, 3}, 20, 0, 2}, c{{0, 2, 0, 0}, 0, 0};
  const std::string file = giftest::Write(2, 2, rgb, {a, b, c});
  ASSERT_TRUE(platform::DecodeGif(file.data(), file.size(), image));
  ASSERT_EQ(3u, image.frames.size());
  EXPECT_EQ(50u, image.frames[0].delayMs);
  EXPECT_EQ(200u, image.frames[1].delayMs);
  // Index 3 paints blue in two corners, while the transparent zeros let the red of the first frame
  // through.
  EXPECT_EQ((std::vector<uint32_t>{0xFF0000FF, 0xFFFF0000, 0xFFFF0000, 0xFF0000FF}), image.frames[1].pixels);
  // Disposal of the second frame cleared the canvas to zero, so neither its blue nor the earlier
  // red remains around the one green pixel.
  EXPECT_EQ((std::vector<uint32_t>{0, 0xFF00FF00, 0, 0}), image.frames[2].pixels);

  // cut anywhere, the data is read within its bounds: the frames before the
  // cut, or nothing (only the trailer lost: all three)
  for (size_t n = 0; n < file.size(); ++n) {
    platform::GifImage part;
    if (platform::DecodeGif(file.data(), n, part)) {
      // For n = size - 1 just the trailer byte is gone and three frames are allowed; any shorter
      // cut may give two at most.
      EXPECT_LT(part.frames.size(), n + 1 < file.size() ? 3u : 4u) << n;
      for (const platform::GifFrame& frame : part.frames) EXPECT_EQ(4u, frame.pixels.size());
    }
  }
  EXPECT_FALSE(platform::DecodeGif("GIF89a", 6, image));
  // a screen past 4096 pixels is refused before anything is made for it
  std::string huge = file;
  // The screen width follows the 6-byte signature, low byte first: 5000 is 0x1388, stored as 0x88,
  // 0x13.
  huge[6] = char(5000 & 0xFF);
  huge[7] = char(5000 >> 8);
  EXPECT_FALSE(platform::DecodeGif(huge.data(), huge.size(), image));
  EXPECT_FALSE(platform::DecodeGif("\x89PNG\r\n\x1a\n....", 12, image));
}

}  // namespace
