// Painting helpers: the memory DC, arrow triangles, premultiplied pictures
// drawn with their alpha, and wrapping of GBK text to a width.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "platform/base/tests/suite_paths.h"
#include "client/controls/DrawHelpers.h"
#include "support.h"

namespace {
// The bounding box of the pixels of the colour in a memory DC of the size.
RECT PaintedBox(HDC dc, int width, int height, COLORREF color) {
  RECT box{width, height, -1, -1};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (::GetPixel(dc, x, y) == color) {
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
  return box;
}

const unsigned char* PixelOf(HBITMAP bitmap, int x, int y) {
  DIBSECTION ds{};
  ::GetObject(bitmap, sizeof ds, &ds);
  const int row = ds.dsBmih.biHeight > 0 ? ds.dsBm.bmHeight - 1 - y : y;
  return static_cast<const unsigned char*>(ds.dsBm.bmBits) + row * ds.dsBm.bmWidthBytes + x * 4;
}

std::string Picture(const char* name) { return suitepaths::SourceDir() + "/client/foundation/res/" + name; }
}  // namespace

TEST(MemoryDc, TakesTheClientSizeAndCopiesItsPicture) {
  ParentWindow parent;
  CMDC whole(parent.m_hWnd, 0, 50);
  SIZE size{0, 0};
  ASSERT_TRUE(whole.GetSize(size));
  EXPECT_EQ(size.cx, 400);
  EXPECT_EQ(size.cy, 300);
  CMDC small(parent.m_hWnd, 30, 20);
  ASSERT_TRUE(small.FillSolid(RGB(1, 2, 3)));
  HDC dc = ::GetDC(parent.m_hWnd);
  small.BitBltTo(dc, RECT{5, 5, 200, 15});  // only 10 rows fit the rectangle
  ::ReleaseDC(parent.m_hWnd, dc);
  EXPECT_EQ(platform::test::WindowPixel(parent.m_hWnd, 34, 14), RGB(1, 2, 3));
  EXPECT_NE(platform::test::WindowPixel(parent.m_hWnd, 35, 14), RGB(1, 2, 3));
  EXPECT_NE(platform::test::WindowPixel(parent.m_hWnd, 10, 15), RGB(1, 2, 3));
}

TEST(Triangles, OddSizesCentredInTheRectangle) {
  ParentWindow parent;
  struct Case {
    void (*draw)(HDC, HBRUSH, RECT, float, int);
    RECT rect;
    float scale;
    int offset;
    RECT expected;  // the painted pixels
  } cases[] = {
      // n = 5, m = 3: corners (12, 13), (17, 13), (14, 16)
      {&DrawTriangleDown, {10, 10, 20, 20}, 0.5f, 0, {12, 13, 17, 16}},
      {&DrawTriangleDown, {10, 10, 20, 20}, 0.5f, 1, {13, 14, 18, 17}},
      // 10 x 0.4 = 4 made odd: 5
      {&DrawTriangleDown, {0, 0, 10, 10}, 0.4f, 0, {2, 3, 7, 6}},
  };
  for (const Case& c : cases) {
    CMDC memory(parent.m_hWnd, 40, 40);
    memory.FillSolid(RGB(255, 255, 255));
    HBRUSH brush = ::CreateSolidBrush(RGB(0, 0, 0));
    c.draw(memory.GetSafeHdc(), brush, c.rect, c.scale, c.offset);
    ::DeleteObject(brush);
    const RECT box = PaintedBox(memory.GetSafeHdc(), 40, 40, RGB(0, 0, 0));
    // The first corner is exact; the region leaves out its far edges.
    EXPECT_EQ(box.left, c.expected.left);
    EXPECT_EQ(box.top, c.expected.top);
    EXPECT_GE(box.right, c.expected.right - 1);
    EXPECT_LE(box.right, c.expected.right);
    EXPECT_GE(box.bottom, c.expected.bottom - 1);
    EXPECT_LE(box.bottom, c.expected.bottom);
  }
  // Every direction paints inside its rectangle.
  for (auto draw : {&DrawTriangleUp, &DrawTriangleLeft, &DrawTriangleRight}) {
    CMDC memory(parent.m_hWnd, 40, 40);
    memory.FillSolid(RGB(255, 255, 255));
    HBRUSH brush = ::CreateSolidBrush(RGB(0, 0, 0));
    draw(memory.GetSafeHdc(), brush, RECT{10, 10, 30, 30}, 0.4f, 0);
    ::DeleteObject(brush);
    const RECT box = PaintedBox(memory.GetSafeHdc(), 40, 40, RGB(0, 0, 0));
    EXPECT_GE(box.left, 8);
    EXPECT_LE(box.right, 32);
    EXPECT_LT(box.left, box.right);
  }
}

TEST(Pictures, TransparentPicturePremultipliedAndBlended) {
  HBITMAP online = LoadImageFileBitmap(Picture("status_online.png").c_str());
  ASSERT_NE(online, nullptr);
  BITMAP info{};
  ::GetObject(online, sizeof info, &info);
  ASSERT_EQ(info.bmBitsPixel, 32);
  // Alpha 0 becomes black; the ring (grey 60 at alpha 160) is 60 x 160/255
  // truncated; an opaque pixel is unchanged.
  const unsigned char* corner = PixelOf(online, 0, 0);
  EXPECT_EQ(corner[0] | corner[1] | corner[2] | corner[3], 0);
  const unsigned char* ring = PixelOf(online, 14, 8);
  ASSERT_EQ(ring[3], 160);
  EXPECT_EQ(ring[2], 37);
  EXPECT_EQ(PixelOf(online, 8, 8)[3], 255);

  // Drawn with its alpha over white: the transparent corner stays white.
  ParentWindow parent;
  CMDC memory(parent.m_hWnd, 16, 16);
  memory.FillSolid(RGB(255, 255, 255));
  DrawBitmapAlpha(memory.GetSafeHdc(), 0, 0, -1, -1, &online, 0, 0, -1, -1, 255);
  EXPECT_EQ(::GetPixel(memory.GetSafeHdc(), 0, 0), RGB(255, 255, 255));
  const unsigned char* centre = PixelOf(online, 8, 8);
  EXPECT_EQ(::GetPixel(memory.GetSafeHdc(), 8, 8), RGB(centre[2], centre[1], centre[0]));
  ::DeleteObject(online);

  HBITMAP bar = LoadImageFileBitmap(Picture("block_bar.png").c_str());
  ASSERT_NE(bar, nullptr);
  ::GetObject(bar, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 24);
  ::DeleteObject(bar);
  EXPECT_EQ(LoadImageFileBitmap("/nonexistent/picture.png"), nullptr);
}

TEST(WrapText, LinesBreakAtTheWidthAndKeepGbkCharactersWhole) {
  HFONT font = CreateGbFont(16, "宋体");
  SIZE one{0, 0};
  GetTextExtentSize("黄", font, nullptr, one);
  ASSERT_GT(one.cx, 0);
  struct Case {
    const char* text;
    int width;
    std::list<std::string> expected;
  } cases[] = {
      {"ab\r\ncd", 1000, {"ab", "cd"}},
      {"\n", 1000, {""}},
      {"", 1000, {}},
      // Two and a half characters wide: two characters to a line.
      {"黄金白银铂", int(one.cx * 2.5), {"黄金", "白银", "铂"}},
      // One character wider than the width starts with an empty line.
      {"黄", one.cx - 1, {"", "黄"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::list<std::string> lines;
    EXPECT_EQ(WrapTextLines(c.text, c.width, font, lines), int(c.expected.size()));
    EXPECT_EQ(lines, c.expected);
  }
  SIZE size{5, 5};
  EXPECT_TRUE(GetTextSize(nullptr, font, nullptr, size));
  EXPECT_EQ(size.cx, 0);
  EXPECT_TRUE(GetTextSize("黄金\r\n白银", font, nullptr, size));
  EXPECT_GT(size.cy, one.cy);  // two lines
  ::DeleteObject(font);
}

TEST(DrawHelpers, BrushColourAndBitmapSize) {
  HBRUSH brush = ::CreateSolidBrush(RGB(9, 8, 7));
  EXPECT_EQ(GetBrushColor(brush), RGB(9, 8, 7));
  ::DeleteObject(brush);
  SIZE size{0, 0};
  EXPECT_FALSE(GetBitmapSize(nullptr, size));
  HBITMAP bitmap = PlatformCreateBitmap32(96, 24, nullptr);
  EXPECT_TRUE(GetBitmapSize(bitmap, size));
  EXPECT_EQ(size.cx, 96);
  EXPECT_EQ(size.cy, 24);
  ::DeleteObject(bitmap);
}
