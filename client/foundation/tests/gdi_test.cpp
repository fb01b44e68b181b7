/*
 * Draws on and loads real bitmaps and reads their pixels back, to check the gradient fill, the PNG
 * resources and the fonts, icons and images that CGDIMgr shares. Surface offers a pre-coloured
 * memory bitmap on which unpainted pixels can be recognised; Pixels reads the raw bytes of a
 * loaded bitmap, including the alpha that GetPixel does not give. The manager tests call Init with
 * a folder that has or lacks an icon file and only then use the getters. Some call Init again to
 * check that the handles stay the same. Each of them builds its own manager, so none depends on
 * another.
 */
#include <gtest/gtest.h>

#include <afxwin.h>

#include <vector>

#include "../GDIMgr.h"
#include "support.h"
#include "wnd_fixture.h"

namespace {
// A memory surface of 8 x 8 pixels, filled with one marker colour.
class Surface {
 public:
  // No gradient case expects this colour, so a pixel that still has it was not painted.
  static constexpr COLORREF kMarker = RGB(1, 2, 3);
  // A new memory device context holds only a 1 x 1 monochrome bitmap, so the real one must be
  // selected before anything is drawn.
  Surface() {
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateBitmap(8, 8, 1, 32, nullptr);
    old = SelectObject(dc, bmp);
    RECT all = {0, 0, 8, 8};
    HBRUSH br = CreateSolidBrush(kMarker);
    FillRect(dc, &all, br);
    DeleteObject(br);
  }
  // The old bitmap goes back first, because a bitmap cannot be deleted while it is selected into a
  // device context.
  ~Surface() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
};
}  // namespace

TEST(Gradient, RowsStepFromTopTowardsBottomColour) {
  struct Case {
    const char* what;
    COLORREF top, bottom;
    RECT rc;
    std::vector<COLORREF> rows;  // colour of each row of the rectangle
  };
  // Row i has top + (bottom - top) * i / rows, per component. Over three rows from 0 to 255 that
  // is 0, 85 and 170, so the bottom colour itself is never reached. In the last case red falls and
  // green rises to 127.5 in row 1, and both give 128.
  const Case cases[] = {
      {"black to white over 3 rows",
       RGB(0, 0, 0),
       RGB(255, 255, 255),
       {1, 2, 5, 5},
       {RGB(0, 0, 0), RGB(85, 85, 85), RGB(170, 170, 170)}},
      {"one row is the top colour only", RGB(10, 20, 30), RGB(200, 100, 0), {0, 0, 4, 1}, {RGB(10, 20, 30)}},
      {"downwards per component",
       RGB(255, 0, 100),
       RGB(0, 255, 100),
       {0, 0, 2, 2},
       {RGB(255, 0, 100), RGB(128, 128, 100)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Surface s;
    FillVerticalGradient(s.dc, c.top, c.bottom, c.rc);
    for (size_t i = 0; i < c.rows.size(); ++i)
      for (int x = c.rc.left; x < c.rc.right; ++x)
        EXPECT_EQ(s.At(x, c.rc.top + static_cast<int>(i)), c.rows[i]) << "row " << i << " x " << x;
    // Nothing outside the rectangle changes.
    if (c.rc.left > 0) {
      EXPECT_EQ(s.At(c.rc.left - 1, c.rc.top), Surface::kMarker);
    }
    // Right and bottom are exclusive, so these pixels are the first ones outside the rectangle.
    EXPECT_EQ(s.At(c.rc.left, c.rc.bottom), Surface::kMarker);
    EXPECT_EQ(s.At(c.rc.right, c.rc.top), Surface::kMarker);
  }
}

TEST(Gradient, EmptyRectanglesPaintNothing) {
  // Zero width, a right edge left of the left edge, and zero height.
  const RECT rects[] = {{2, 2, 2, 6}, {2, 2, 1, 6}, {2, 2, 6, 2}};
  for (const RECT& rc : rects) {
    Surface s;
    FillVerticalGradient(s.dc, RGB(9, 9, 9), RGB(9, 9, 9), rc);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(s.At(x, y), Surface::kMarker) << rc.left << "," << rc.right;
  }
  FillVerticalGradient(static_cast<CDC*>(nullptr), 0, 0, RECT{0, 0, 4, 4});  // no device: no crash
}

TEST(SharedGdi, FontsAndIconFallBackToTheBuiltInIcon) {
  TempDir dir;
  CGDIMgr mgr;
  mgr.Init(dir.Path());  // no main_frame.ico there
  ASSERT_NE(mgr.GetListFont()->GetSafeHandle(), nullptr);
  ASSERT_NE(mgr.GetCodeFont()->GetSafeHandle(), nullptr);
  LOGFONT lf = {};
  ASSERT_TRUE(GetObject(mgr.GetListFont()->GetSafeHandle(), sizeof lf, &lf));
  // A positive height is the height of the character cell; a negative one would mean the
  // characters alone.
  EXPECT_EQ(lf.lfHeight, 18);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_STREQ(lf.lfFaceName, "微软雅黑");
  ASSERT_TRUE(GetObject(mgr.GetCodeFont()->GetSafeHandle(), sizeof lf, &lf));
  EXPECT_EQ(lf.lfHeight, 19);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_FALSE(mgr.IsMainIconFromFile());
  EXPECT_NE(mgr.GetMainIcon(), nullptr) << "no built-in icon";
  // A second Init keeps the same objects.
  HGDIOBJ font = mgr.GetListFont()->GetSafeHandle();
  // Windows keep only the handle of a font they were given, so a font made anew here would leave
  // them with the old one.
  mgr.Init(dir.Path());
  EXPECT_EQ(mgr.GetListFont()->GetSafeHandle(), font);
}

TEST(SharedGdi, CentreImageStyleOnlyForAnExistingItem) {
  RecordingWindows wnds;
  HWND dlg = wnds.Create();
  HWND item = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, dlg,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(1201)), nullptr, nullptr);
  ASSERT_NE(item, nullptr);
  const LONG before = GetWindowLong(item, GWL_STYLE);
  SetItemCenterImage(dlg, 1202);  // no such item
  // An unknown number must not touch another item of the same dialog.
  EXPECT_EQ(GetWindowLong(item, GWL_STYLE), before);
  SetItemCenterImage(dlg, 1201);
  // The style bit is added to the existing style, so the child and visible bits remain.
  EXPECT_EQ(GetWindowLong(item, GWL_STYLE), before | SS_CENTERIMAGE);
  SetItemCenterImage(static_cast<HWND>(nullptr), 1201);
  // Destroying the dialog destroys its child item as well.
  DestroyWindow(dlg);
}

TEST(SharedGdi, MainIconComesFromTheIconFile) {
  TempDir dir;
  // A 64 x 64 picture saved as PNG and wrapped as the one entry of an icon
  // file.
  HBITMAP bmp = CreateBitmap(64, 64, 1, 32, nullptr);
  RECT all = {0, 0, 64, 64};
  ASSERT_TRUE(PlatformSaveBitmapPNG(bmp, &all, (dir / "p.png").c_str()));
  DeleteObject(bmp);
  const std::string png = ReadFileBytes(dir / "p.png");
  // The length is given because the text contains zero bytes. The three 16-bit values are reserved
  // 0, type 1 for an icon, and one entry.
  std::string ico("\0\0\1\0\1\0", 6);
  // The picture follows the 6-byte header and the one 16-byte entry, hence offset 22.
  const unsigned size = static_cast<unsigned>(png.size()), offset = 22;
  // Width, height, colour count and a reserved byte, then planes 1 and 32 bits, then size and
  // offset. Numbers are stored low byte first: a size of 300 would be 44, 1, 0, 0.
  const unsigned char entry[16] = {64,
                                   64,
                                   0,
                                   0,
                                   1,
                                   0,
                                   32,
                                   0,
                                   static_cast<unsigned char>(size),
                                   static_cast<unsigned char>(size >> 8),
                                   static_cast<unsigned char>(size >> 16),
                                   static_cast<unsigned char>(size >> 24),
                                   offset,
                                   0,
                                   0,
                                   0};
  ico.append(reinterpret_cast<const char*>(entry), 16);
  ico += png;
  WriteFileBytes(dir / "Res/main_frame.ico", ico);
  CGDIMgr mgr;
  // The folder is passed with its closing slash; the manager itself supplies the file name
  // main_frame.ico.
  mgr.Init(dir / "Res/");
  EXPECT_TRUE(mgr.IsMainIconFromFile());
  EXPECT_NE(mgr.GetMainIcon(), nullptr);
}

#include "client/foundation/PngResource.h"

namespace {
// A view of a bitmap's memory that owns nothing: data is valid only until the bitmap is deleted.
struct Pixels {
  int width = 0, height = 0, bits = 0;
  const unsigned char* data = nullptr;
  // Bytes per row, which can exceed width times pixel size because rows are padded to multiples of
  // four.
  int stride = 0;
  explicit Pixels(HBITMAP bmp) {
    DIBSECTION ds;
    // GetObject fills the whole structure only for a DIB section. For any other handle, null
    // included, the fields stay zero and data stays null.
    if (GetObject(bmp, sizeof ds, &ds) != sizeof ds) return;
    width = ds.dsBm.bmWidth;
    height = ds.dsBm.bmHeight;
    bits = ds.dsBm.bmBitsPixel;
    stride = ds.dsBm.bmWidthBytes;
    data = static_cast<const unsigned char*>(ds.dsBm.bmBits);
  }
  // Blue, green, red, alpha of a top-down 32-bit picture.
  const unsigned char* At(int x, int y) const { return data + y * stride + x * 4; }
};
}  // namespace

TEST(PngResources, TransparentPicturesArePremultipliedOpaqueOnesStay24Bit) {
  HINSTANCE module = AfxGetInstanceHandle();
  HBITMAP online = LoadPngResource(2001, module);
  ASSERT_NE(online, nullptr);
  Pixels p(online);
  // At steps four bytes per pixel, so the reads below are valid only at 32 bits.
  ASSERT_EQ(p.bits, 32);
  EXPECT_EQ(p.width, 16);
  EXPECT_EQ(p.height, 16);
  const unsigned char* centre = p.At(8, 8);
  EXPECT_EQ(centre[3], 255);
  EXPECT_GT(centre[1], centre[2]);  // green
  const unsigned char* corner = p.At(0, 0);
  // With alpha 0 the premultiplied colour is 0 as well, so all four bytes must be clear.
  EXPECT_EQ(corner[0] | corner[1] | corner[2] | corner[3], 0);
  // The ring is 60 grey at alpha 160: stored multiplied, 60 * 160 / 255.
  const unsigned char* ring = p.At(14, 8);
  ASSERT_EQ(ring[3], 160);
  EXPECT_NEAR(ring[2], 38, 1);
  // The caller owns a loaded picture and has to delete it.
  DeleteObject(online);

  HBITMAP bar = LoadPngResource(230, module);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Pixels(bar).bits, 24);
  DeleteObject(bar);

  EXPECT_EQ(LoadPngResource(2998, module), nullptr);  // not a picture
  EXPECT_EQ(LoadPngResource(4242, module), nullptr);  // no such resource
}

// The tick states of the image-column lists tell themselves apart: no box
// (a grey tick alone), an empty box, the same box ticked.
TEST(SharedGdi, TheTickImagesShowNoBoxABoxAndATickedBox) {
  CGDIMgr mgr;
  mgr.Init("/nonexistent/");
  Pixels none(mgr.GetBitmap(0)), off(mgr.GetBitmap(1)), on(mgr.GetBitmap(2));
  // The lambdas below read through these pointers without a check of their own.
  ASSERT_TRUE(none.data && off.data && on.data);
  // An opaque picture is kept in 24 bits, a transparent one in 32.
  const auto pixel = [](const Pixels& p, int x, int y) { return p.data + y * p.stride + x * (p.bits / 8); };
  // A 24-bit picture stores no alpha, so its pixels count as fully opaque.
  const auto alpha = [&](const Pixels& p, int x, int y) { return p.bits == 32 ? pixel(p, x, y)[3] : 255; };
  // Green alone stands for the brightness, which is enough for these greyish pictures.
  const auto dark = [&](const Pixels& p, int x, int y) { return alpha(p, x, y) == 255 && pixel(p, x, y)[1] < 0x80; };
  // A box's frame: its corner and the middle of each side.
  for (const Pixels* p : {&off, &on}) {
    // The pictures are 12 x 12, so 11 is the last column or row and 6 lies in the middle.
    EXPECT_EQ(alpha(*p, 0, 0), 255);
    EXPECT_EQ(alpha(*p, 11, 6), 255);
    EXPECT_EQ(alpha(*p, 6, 11), 255);
  }
  EXPECT_EQ(alpha(none, 0, 0), 0) << "no box";
  // The loops cover the 10 x 10 pixels inside the frame, so the box's own border is not taken for
  // a tick.
  int offDark = 0, onDark = 0, noneShown = 0;
  for (int y = 1; y < 11; ++y)
    for (int x = 1; x < 11; ++x) {
      offDark += dark(off, x, y);
      onDark += dark(on, x, y);
      // Counts pixels that are visible but not dark, which is how the tick without a box differs
      // from the real one.
      noneShown += alpha(none, x, y) != 0 && !dark(none, x, y);
    }
  EXPECT_EQ(offDark, 0) << "an empty box";
  EXPECT_GT(onDark, 8) << "a tick in the box";
  EXPECT_GT(noneShown, 8) << "a light tick without a box";
}

TEST(SharedGdi, StatusImagesAndBitmapsByNumberAndIndex) {
  CGDIMgr mgr;
  mgr.Init("/nonexistent/");
  for (int id : {2001, 2002, 2003, 2004, 2005}) EXPECT_NE(mgr.GetStatusImage(id), nullptr) << id;
  // The numbers just outside 2001 to 2005 give null.
  EXPECT_EQ(mgr.GetStatusImage(2000), nullptr);
  EXPECT_EQ(mgr.GetStatusImage(2006), nullptr);
  const int sizes[4][2] = {{12, 12}, {12, 12}, {12, 12}, {24, 8}};  // 218, 219, 217, 230
  for (int i = 0; i < 4; ++i) {
    // The manager hands out this same handle again on later calls, so the test must not delete it.
    HBITMAP b = mgr.GetBitmap(i);
    ASSERT_NE(b, nullptr) << i;
    Pixels p(b);
    EXPECT_EQ(p.width, sizes[i][0]) << i;
    EXPECT_EQ(p.height, sizes[i][1]) << i;
  }
  // Valid indexes run from 0 to 3; both neighbours give null.
  EXPECT_EQ(mgr.GetBitmap(-1), nullptr);
  EXPECT_EQ(mgr.GetBitmap(4), nullptr);
  // A second start keeps the loaded images.
  HBITMAP first = mgr.GetStatusImage(2003), bmp = mgr.GetBitmap(3);
  mgr.Init("/nonexistent/");
  EXPECT_EQ(mgr.GetStatusImage(2003), first);
  EXPECT_EQ(mgr.GetBitmap(3), bmp);
}
