// Block transfers, stretching, raster operations, blending and DIBs.
#include <cstring>

#include "gdi_fixture.h"

// Runs GDI transfer calls between small in-memory bitmaps and compares single pixels, or whole
// pictures, with values worked out by hand. Most tests draw a known source, transfer it to a
// second bitmap and read the result back through the device context. The DIB tests also look at
// the raw pixel memory, where row order, padding and byte order matter. Several tests end with a
// call that must be refused.
TEST(Blit, CopiesAndScrollsWithinOneBitmap) {
  MemDC a(20, 20), b(20, 20);
  a.Paint();
  BitBlt(b.dc, 2, 3, 10, 10, a.dc, 5, 5, SRCCOPY);
  EXPECT_EQ(b.At(2, 3), a.At(5, 5));
  EXPECT_EQ(b.At(11, 12), a.At(14, 14));
  EXPECT_EQ(b.At(12, 12), kWhite);
  // scrolling: source and destination overlap in the same bitmap
  MemDC s(20, 20);
  s.Paint();
  auto before = s.Snapshot();
  // Row y receives row y + 5 of the same bitmap, so rows must be moved from the top down or
  // through a copy, or later source rows would be overwritten before they are read.
  BitBlt(s.dc, 0, 0, 20, 15, s.dc, 0, 5, SRCCOPY);
  for (int y = 0; y < 15; y++)
    for (int x = 0; x < 20; x++) ASSERT_EQ(s.At(x, y), before[size_t(y + 5) * 20 + x]);
  // The overlap now runs the other way: row 14, which holds the original row 19, must reach row 19
  // before row 9 replaces it.
  BitBlt(s.dc, 0, 5, 20, 15, s.dc, 0, 0, SRCCOPY);  // and back down
  for (int x = 0; x < 20; x++) EXPECT_EQ(s.At(x, 19), before[size_t(19) * 20 + x]);
}

TEST(Blit, TernaryRasterOperations) {
  // source 0x00FF00F0-ish colour S, destination D, brush P
  COLORREF S = RGB(0xF0, 0x0F, 0xCC), D = RGB(0x3C, 0xAA, 0x55), P = RGB(0x11, 0x22, 0x44);
  // The mask clears the top byte that ~ sets, because a COLORREF read from a pixel has zero there.
  auto inv = [](COLORREF c) { return ~c & 0xFFFFFF; };
  struct Case {
    const char* name;
    DWORD rop;
    COLORREF want;
  } cases[] = {
      {"SRCCOPY", SRCCOPY, S},
      {"SRCPAINT", SRCPAINT, S | D},
      {"SRCAND", SRCAND, S & D},
      {"SRCINVERT", SRCINVERT, S ^ D},
      {"SRCERASE", SRCERASE, S & inv(D)},
      {"NOTSRCCOPY", NOTSRCCOPY, inv(S)},
      {"NOTSRCERASE", NOTSRCERASE, inv(S | D)},
      {"MERGECOPY", MERGECOPY, S & P},
      {"MERGEPAINT", MERGEPAINT, inv(S) | D},
      {"PATCOPY", PATCOPY, P},
      {"PATPAINT", PATPAINT, P | inv(S) | D},
      {"PATINVERT", PATINVERT, P ^ D},
      {"DSTINVERT", DSTINVERT, inv(D)},
      {"BLACKNESS", BLACKNESS, 0},
      {"WHITENESS", WHITENESS, 0xFFFFFF},
  };
  // Each operation gets fresh bitmaps, since the previous one changed its destination. For
  // SRCERASE the inverse of D is (C3, 55, AA), and ANDed with S (F0, 0F, CC) it gives (C0, 05,
  // 88).
  for (const Case& c : cases) {
    MemDC src(4, 4, S), dst(4, 4, D);
    Sel br(dst.dc, CreateSolidBrush(P));
    EXPECT_TRUE(BitBlt(dst.dc, 1, 1, 2, 2, src.dc, 0, 0, c.rop)) << c.name;
    EXPECT_EQ(dst.At(1, 1), c.want) << c.name;
    // The transfer covers only (1,1) to (2,2), so the corner must keep D.
    EXPECT_EQ(dst.At(0, 0), D) << c.name;
  }
  // PatBlt refuses operations that need a source
  MemDC d(4, 4);
  EXPECT_FALSE(PatBlt(d.dc, 0, 0, 4, 4, SRCCOPY));
  EXPECT_TRUE(PatBlt(d.dc, 0, 0, 4, 4, DSTINVERT));
  EXPECT_EQ(d.At(3, 3), kBlack);
}

TEST(Blit, StretchEnlargesShrinksAndMirrors) {
  MemDC src(2, 2);
  SetPixelV(src.dc, 0, 0, kRed);
  SetPixelV(src.dc, 1, 1, kBlue);
  MemDC big(8, 8);
  StretchBlt(big.dc, 0, 0, 8, 8, src.dc, 0, 0, 2, 2, SRCCOPY);
  // The scale is 4, so one source pixel fills a 4 x 4 block of 16 pixels.
  EXPECT_EQ(big.Count(kRed, RECT{0, 0, 4, 4}), 16);
  EXPECT_EQ(big.Count(kBlue, RECT{4, 4, 8, 8}), 16);
  MemDC mir(8, 8);
  // A width of -8 from x = 7 covers columns 7 down to 0, so source column 0 lands on 7 to 4 and
  // column 1 on 3 to 0.
  StretchBlt(mir.dc, 7, 0, -8, 8, src.dc, 0, 0, 2, 2, SRCCOPY);  // mirrored horizontally
  EXPECT_EQ(mir.At(7, 0), kRed);
  EXPECT_EQ(mir.At(0, 7), kBlue);
  MemDC small(1, 1);
  EXPECT_TRUE(StretchBlt(small.dc, 0, 0, 1, 1, big.dc, 0, 0, 8, 8, SRCCOPY));
  EXPECT_FALSE(StretchBlt(small.dc, 0, 0, 1, 1, big.dc, 0, 0, 0, 8, SRCCOPY));
}

TEST(Blit, MonochromeBitmapsMapThroughTextAndBackgroundColours) {
  // colour -> mono: the source's background colour becomes white
  MemDC col(4, 1, kRed);
  SetPixelV(col.dc, 3, 0, kBlue);
  HDC mono = CreateCompatibleDC(nullptr);
  HBITMAP mb = CreateBitmap(4, 1, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mono, mb);
  // The background colour is read from the source DC here, so it must be set there before the
  // transfer.
  SetBkColor(col.dc, kRed);
  BitBlt(mono, 0, 0, 4, 1, col.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mono, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(mono, 3, 0), kBlack);
  BITMAP bm;
  GetObject(mb, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // mono -> colour: 0 takes the text colour, 1 the background colour
  MemDC out(4, 1);
  SetTextColor(out.dc, kBlue);
  SetBkColor(out.dc, kRed);
  // Pixel 0 is a 1 and takes red, pixel 3 is a 0 and takes blue, which brings back the colours of
  // the first picture.
  BitBlt(out.dc, 0, 0, 4, 1, mono, 0, 0, SRCCOPY);
  EXPECT_EQ(out.At(0, 0), kRed);
  EXPECT_EQ(out.At(3, 0), kBlue);
  SelectObject(mono, old);
  DeleteObject(mb);
  DeleteDC(mono);
}

TEST(Blit, AlphaBlendConstantAndPerPixel) {
  MemDC src(2, 1, kWhite), dst(2, 1, kBlack);
  // With no per-pixel alpha, the constant 128 alone weighs the source: 255 * 128 / 255 = 128 for
  // white over black.
  BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
  EXPECT_TRUE(AlphaBlend(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, half));
  EXPECT_EQ(GetRValue(dst.At(0, 0)), 128);
  // per-pixel alpha of a premultiplied 32-bit DIB
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 2;
  bi.bmiHeader.biHeight = -1;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  uint32_t* px = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&px), nullptr, 0);
  ASSERT_NE(dib, nullptr);
  // DIB pixels hold blue in the low byte, while a COLORREF holds red there.
  px[0] = 0xFF0000FF;  // opaque blue
  px[1] = 0x40000040;  // quarter-transparent blue, premultiplied
  HDC s = CreateCompatibleDC(nullptr);
  HGDIOBJ o = SelectObject(s, dib);
  MemDC d(2, 1, kRed);
  BLENDFUNCTION pp{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  EXPECT_TRUE(AlphaBlend(d.dc, 0, 0, 2, 1, s, 0, 0, 2, 1, pp));
  EXPECT_EQ(d.At(0, 0), kBlue);
  COLORREF mix = d.At(1, 0);
  // Alpha 0x40 is 64, so the red below keeps 255 * (255 - 64) / 255 = 191. The source blue is
  // already multiplied by its alpha and is added as it stands, giving 64.
  EXPECT_NEAR(GetRValue(mix), 191, 2);
  EXPECT_NEAR(GetBValue(mix), 64, 2);
  // a source rectangle outside the bitmap is refused
  EXPECT_FALSE(AlphaBlend(d.dc, 0, 0, 2, 1, s, 1, 0, 2, 1, pp));
  SelectObject(s, o);
  DeleteDC(s);
  DeleteObject(dib);
}

TEST(Blit, TransparentBltSkipsTheKeyColour) {
  MemDC src(3, 1, RGB(255, 0, 255));
  SetPixelV(src.dc, 1, 0, kBlue);
  MemDC dst(3, 1, kRed);
  EXPECT_TRUE(TransparentBlt(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, 3, 1, RGB(255, 0, 255)));
  EXPECT_EQ(dst.At(0, 0), kRed);
  EXPECT_EQ(dst.At(1, 0), kBlue);
  EXPECT_EQ(dst.At(2, 0), kRed);
}

TEST(Blit, GradientFillRunsFromEdgeToEdge) {
  MemDC m(256, 4);
  // Vertex colours have 16 bits per channel, so 0xFF00 means 255. The right edge 256 is exclusive,
  // so the last column, 255, reaches only about 255 * 255 / 256 = 254.
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {256, 4, 0xFF00, 0xFF00, 0xFF00, 0}};
  GRADIENT_RECT g{0, 1};
  EXPECT_TRUE(GradientFill(m.dc, v, 2, &g, 1, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(m.At(0, 0), kBlack);
  EXPECT_NEAR(GetRValue(m.At(255, 3)), 254, 1);
  EXPECT_NEAR(GetGValue(m.At(128, 2)), 128, 1);
  // Index 5 points past the two vertices, so the call must fail.
  GRADIENT_RECT bad{0, 5};
  EXPECT_FALSE(GradientFill(m.dc, v, 2, &bad, 1, GRADIENT_FILL_RECT_V));
}

TEST(Dibs, SectionsShareOrSyncTheirBits) {
  // A negative height stores the top row first, a positive one the bottom row first.
  for (int height : {-3, 3}) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 4;
    bi.bmiHeader.biHeight = height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    uint32_t* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    ASSERT_NE(bits, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ o = SelectObject(dc, dib);
    SetPixelV(dc, 0, 0, kRed);  // top-left
    // Drawing may be batched, so it has to be finished before the memory is read directly.
    GdiFlush();
    // With three bottom-up rows the top one is memory row 2, which starts at index 8.
    int topRow = height < 0 ? 0 : 2;
    EXPECT_EQ(bits[topRow * 4] & 0xFFFFFF, 0xFF0000u) << height;
    bits[topRow * 4 + 3] = 0x000000FF;  // the caller writes blue at top-right
    EXPECT_EQ(GetPixel(dc, 3, 0), kBlue) << height;
    DIBSECTION ds;
    EXPECT_EQ(GetObject(dib, sizeof ds, &ds), int(sizeof ds));
    EXPECT_EQ(ds.dsBmih.biHeight, height);
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    SelectObject(dc, o);
    DeleteDC(dc);
    DeleteObject(dib);
  }
}

TEST(Dibs, GetAndSetBitsRoundTripInSeveralFormats) {
  MemDC m(5, 3);
  m.Paint();
  for (int bpp : {24, 32}) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 5;
    bi.bmiHeader.biHeight = 3;  // bottom-up
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = WORD(bpp);
    std::vector<BYTE> buf(64 * 3);
    EXPECT_EQ(GetDIBits(m.dc, m.bmp, 0, 3, buf.data(), &bi, DIB_RGB_COLORS), 3);
    // Rows are padded to four bytes: 5 pixels take 15 bytes at 24 bits, rounded up to 16, and 20
    // at 32 bits.
    int stride = ((5 * bpp + 31) / 32) * 4;
    EXPECT_EQ(bi.bmiHeader.biSizeImage, DWORD(stride * 3));
    // the first row in memory is the bottom row of the picture
    COLORREF bl = m.At(0, 2);
    EXPECT_EQ(buf[2], GetRValue(bl));
    EXPECT_EQ(buf[0], GetBValue(bl));
    MemDC back(5, 3);
    EXPECT_EQ(SetDIBits(back.dc, back.bmp, 0, 3, buf.data(), &bi, DIB_RGB_COLORS), 3);
    EXPECT_EQ(back.Snapshot(), m.Snapshot()) << bpp;
  }
  // an 8-bit palette image
  struct {
    // The palette must follow the header directly, because the struct is passed as a BITMAPINFO,
    // which declares just one palette entry.
    BITMAPINFOHEADER h;
    RGBQUAD pal[2];
  } bi8{};
  bi8.h.biSize = sizeof(BITMAPINFOHEADER);
  bi8.h.biWidth = 2;
  bi8.h.biHeight = -1;
  bi8.h.biPlanes = 1;
  bi8.h.biBitCount = 8;
  // Without this count, zero would mean a full palette of 256 entries, more than the struct holds.
  bi8.h.biClrUsed = 2;
  // RGBQUAD lists blue, green, red, so the third value makes entry 1 red; entry 0 stays black.
  bi8.pal[1] = RGBQUAD{0, 0, 255, 0};
  BYTE row[4] = {1, 0, 0, 0};
  MemDC p(2, 1);
  EXPECT_EQ(SetDIBits(p.dc, p.bmp, 0, 1, row, reinterpret_cast<BITMAPINFO*>(&bi8), DIB_RGB_COLORS), 1);
  EXPECT_EQ(p.At(0, 0), kRed);
  EXPECT_EQ(p.At(1, 0), kBlack);
  // malformed headers are refused
  BITMAPINFO bad{};
  bad.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bad.bmiHeader.biWidth = -4;
  bad.bmiHeader.biHeight = 4;
  bad.bmiHeader.biBitCount = 32;
  EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
  bad.bmiHeader.biWidth = 4;
  bad.bmiHeader.biBitCount = 7;
  EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}
