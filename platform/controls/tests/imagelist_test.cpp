// Image lists: adding strips with masks and colour keys, drawing in every
// style (read back from pixels), icons in and out, merging, and the drag
// image over a window.
#include <gtest/gtest.h>

#include <commctrl.h>

#include "platform/user_test.h"
#include "platform/winuser.h"

using namespace platform::test;

namespace {

const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kKey = RGB(255, 0, 255),
               kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// A bitmap of `n` images of 8x8: image k is filled with colours[k] except its
// centre 4x4 square, which is `centre`.
HBITMAP strip(std::initializer_list<COLORREF> colours, COLORREF centre) {
  int n = (int)colours.size();
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP b = CreateCompatibleBitmap(nullptr, 8 * n, 8);
  HGDIOBJ o = SelectObject(dc, b);
  int k = 0;
  for (COLORREF c : colours) {
    RECT r{k * 8, 0, k * 8 + 8, 8};
    HBRUSH br = CreateSolidBrush(c);
    FillRect(dc, &r, br);
    DeleteObject(br);
    RECT in{k * 8 + 2, 2, k * 8 + 6, 6};
    br = CreateSolidBrush(centre);
    FillRect(dc, &in, br);
    DeleteObject(br);
    ++k;
  }
  SelectObject(dc, o);
  DeleteDC(dc);
  return b;
}

// A monochrome mask for one 8x8 image: white (transparent) outside the
// centre square.
HBITMAP ringMask(int images) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP m = CreateBitmap(8 * images, 8, 1, 1, nullptr);
  HGDIOBJ o = SelectObject(dc, m);
  RECT all{0, 0, 8 * images, 8};
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  for (int k = 0; k < images; ++k) {
    RECT in{k * 8 + 2, 2, k * 8 + 6, 6};
    FillRect(dc, &in, (HBRUSH)GetStockObject(BLACK_BRUSH));
  }
  SelectObject(dc, o);
  DeleteDC(dc);
  return m;
}

// A 32x32 canvas filled with `bg` to draw on and read back.
struct Canvas {
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
  explicit Canvas(COLORREF bg = kBlue) {
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateCompatibleBitmap(nullptr, 32, 32);
    old = SelectObject(dc, bmp);
    RECT r{0, 0, 32, 32};
    HBRUSH br = CreateSolidBrush(bg);
    FillRect(dc, &r, br);
    DeleteObject(br);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  COLORREF at(int x, int y) { return GetPixel(dc, x, y); }
};

TEST(ImageList, CreateAddCountAndRemove) {
  EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR24, 1, 1), nullptr);
  HIMAGELIST il = ImageList_Create(8, 8, ILC_COLOR24 | ILC_MASK, 2, 2);
  ASSERT_NE(il, nullptr);
  int cx = 0, cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(il, &cx, &cy));
  EXPECT_EQ(cx, 8);
  EXPECT_EQ(cy, 8);
  HBITMAP s = strip({kRed, kGreen, kBlue}, kWhite);
  EXPECT_EQ(ImageList_Add(il, s, nullptr), 0);  // a strip of three
  EXPECT_EQ(ImageList_Add(il, s, nullptr), 3);  // the next ones follow
  EXPECT_EQ(ImageList_GetImageCount(il), 6);
  EXPECT_TRUE(ImageList_Remove(il, 1));
  EXPECT_EQ(ImageList_GetImageCount(il), 5);
  EXPECT_FALSE(ImageList_Remove(il, 5));
  {
    Canvas c;  // image 1 is now the former image 2 (blue edge)
    ImageList_Draw(il, 1, c.dc, 0, 0, ILD_NORMAL);
    EXPECT_EQ(c.at(0, 0), kBlue);
    ImageList_Draw(il, 0, c.dc, 0, 0, ILD_NORMAL);
    EXPECT_EQ(c.at(0, 0), kRed);
  }
  EXPECT_TRUE(ImageList_SetImageCount(il, 2));
  EXPECT_EQ(ImageList_GetImageCount(il), 2);
  EXPECT_TRUE(ImageList_RemoveAll(il));
  EXPECT_EQ(ImageList_GetImageCount(il), 0);
  EXPECT_EQ(ImageList_Add(il, nullptr, nullptr), -1);
  ImageList_Add(il, s, nullptr);
  EXPECT_TRUE(ImageList_SetIconSize(il, 4, 4));  // a new size empties the list
  EXPECT_EQ(ImageList_GetImageCount(il), 0);
  EXPECT_TRUE(ImageList_Destroy(il));
  // a destroyed list is no list any more
  EXPECT_FALSE(ImageList_Destroy(il));
  EXPECT_EQ(ImageList_GetImageCount(il), 0);
  EXPECT_EQ(ImageList_Add(il, s, nullptr), -1);
  // nor does a later list answer to its handle
  HIMAGELIST next = ImageList_Create(8, 8, ILC_COLOR24, 1, 1);
  ImageList_Add(next, s, nullptr);
  EXPECT_NE(next, il);
  EXPECT_EQ(ImageList_GetImageCount(il), 0);
  EXPECT_FALSE(ImageList_Destroy(il));
  EXPECT_EQ(ImageList_GetImageCount(next), 3);
  ImageList_Destroy(next);
  DeleteObject(s);
}

TEST(ImageList, DrawStylesReadBackFromPixels) {
  HIMAGELIST il = ImageList_Create(8, 8, ILC_COLOR24 | ILC_MASK, 1, 1);
  HBITMAP s = strip({kRed}, kGreen);
  HBITMAP m = ringMask(1);
  ASSERT_EQ(ImageList_Add(il, s, m), 0);  // green centre opaque, red ring transparent
  struct Case {
    const char* name;
    UINT style;
    COLORREF listBk, bk, fg;
    COLORREF edge, centre;  // expected at (0,0) and (4,4); canvas is blue
  } cases[] = {
      {"transparent", ILD_TRANSPARENT, CLR_NONE, CLR_DEFAULT, CLR_DEFAULT, kBlue, kGreen},
      {"normal without background", ILD_NORMAL, CLR_NONE, CLR_DEFAULT, CLR_DEFAULT, kBlue, kGreen},
      {"normal on the list's background", ILD_NORMAL, kWhite, CLR_DEFAULT, CLR_DEFAULT, kWhite, kGreen},
      {"background given to the call", ILD_NORMAL, kWhite, kBlack, CLR_DEFAULT, kBlack, kGreen},
      {"transparent ignores the background", ILD_TRANSPARENT, kWhite, CLR_DEFAULT, CLR_DEFAULT, kBlue, kGreen},
      {"mask", ILD_MASK, CLR_NONE, CLR_DEFAULT, CLR_DEFAULT, kWhite, kBlack},
      {"blend 50 with red", ILD_TRANSPARENT | ILD_BLEND50, CLR_NONE, CLR_DEFAULT, kRed, kBlue, RGB(128, 127, 0)},
      {"blend 25 with red", ILD_TRANSPARENT | ILD_BLEND25, CLR_NONE, CLR_DEFAULT, kRed, kBlue, RGB(64, 191, 0)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImageList_SetBkColor(il, c.listBk);
    Canvas cv;
    EXPECT_TRUE(ImageList_DrawEx(il, 0, cv.dc, 4, 4, 0, 0, c.bk, c.fg, c.style));
    EXPECT_EQ(cv.at(4, 4), c.edge);
    EXPECT_EQ(cv.at(8, 8), c.centre);
    EXPECT_EQ(cv.at(12, 12), kBlue);  // nothing drawn outside the image
    EXPECT_EQ(cv.at(3, 3), kBlue);
  }
  EXPECT_EQ(ImageList_GetBkColor(il), CLR_NONE);
  // a part of the image only
  {
    Canvas cv;
    EXPECT_TRUE(ImageList_DrawEx(il, 0, cv.dc, 0, 0, 4, 4, kWhite, CLR_DEFAULT, ILD_NORMAL));
    EXPECT_EQ(cv.at(3, 3), kGreen);
    EXPECT_EQ(cv.at(4, 4), kBlue);
  }
  Canvas cv;
  EXPECT_FALSE(ImageList_Draw(il, 1, cv.dc, 0, 0, ILD_NORMAL));
  EXPECT_FALSE(ImageList_Draw(il, -1, cv.dc, 0, 0, ILD_NORMAL));
  // without ILC_MASK the mask is ignored and images are opaque
  HIMAGELIST opaque = ImageList_Create(8, 8, ILC_COLOR24, 1, 1);
  ImageList_Add(opaque, s, m);
  ImageList_Draw(opaque, 0, cv.dc, 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(cv.at(0, 0), kRed);
  ImageList_Destroy(opaque);
  ImageList_Destroy(il);
  DeleteObject(s);
  DeleteObject(m);
}

TEST(ImageList, ColourKeyOverlayAndReplace) {
  HIMAGELIST il = ImageList_Create(8, 8, ILC_COLOR24 | ILC_MASK, 1, 1);
  HBITMAP keyed = strip({kKey, kKey}, kGreen);
  EXPECT_EQ(ImageList_AddMasked(il, keyed, kKey), 0);
  HBITMAP red = strip({kRed}, kRed);
  // CLR_DEFAULT takes the top-left pixel as the key: all transparent
  EXPECT_EQ(ImageList_AddMasked(il, red, CLR_DEFAULT), 2);
  Canvas cv;
  ImageList_Draw(il, 1, cv.dc, 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(cv.at(0, 0), kBlue);
  EXPECT_EQ(cv.at(3, 3), kGreen);
  ImageList_Draw(il, 2, cv.dc, 8, 0, ILD_TRANSPARENT);
  EXPECT_EQ(cv.at(12, 3), kBlue);
  {
    // the key colour of the caller's bitmap turned black; the rest stays
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ o = SelectObject(dc, keyed);
    EXPECT_EQ(GetPixel(dc, 0, 0), kBlack);
    EXPECT_EQ(GetPixel(dc, 3, 3), kGreen);
    SelectObject(dc, o);
    DeleteDC(dc);
  }
  // an overlay drawn over image 2: image 1's green centre on image 2
  EXPECT_TRUE(ImageList_SetOverlayImage(il, 1, 1));
  EXPECT_FALSE(ImageList_SetOverlayImage(il, 1, 16));
  ImageList_Draw(il, 2, cv.dc, 16, 0, ILD_TRANSPARENT | INDEXTOOVERLAYMASK(1));
  EXPECT_EQ(cv.at(19, 3), kGreen);
  EXPECT_EQ(cv.at(16, 0), kBlue);
  // replacing keeps the count (with a fresh bitmap: the first turned black)
  DeleteObject(red);
  red = strip({kRed}, kRed);
  EXPECT_TRUE(ImageList_Replace(il, 0, red, nullptr));
  EXPECT_FALSE(ImageList_Replace(il, 3, red, nullptr));
  EXPECT_EQ(ImageList_GetImageCount(il), 3);
  ImageList_Draw(il, 0, cv.dc, 24, 0, ILD_TRANSPARENT);
  EXPECT_EQ(cv.at(24, 0), kRed);
  // copy and swap within the list
  EXPECT_TRUE(ImageList_Copy(il, 1, il, 0, ILCF_SWAP));
  ImageList_Draw(il, 1, cv.dc, 0, 16, ILD_TRANSPARENT);
  EXPECT_EQ(cv.at(0, 16), kRed);
  ImageList_Destroy(il);
  DeleteObject(keyed);
  DeleteObject(red);
}

TEST(ImageList, IconsInAndOutMergeDuplicateAndInfo) {
  HIMAGELIST il = ImageList_Create(8, 8, ILC_COLOR24 | ILC_MASK, 1, 1);
  HBITMAP s = strip({kRed, kGreen}, kWhite);
  HBITMAP m = ringMask(2);
  ImageList_Add(il, s, m);
  HICON ic = ImageList_GetIcon(il, 0, ILD_NORMAL);
  ASSERT_NE(ic, nullptr);
  EXPECT_EQ(ImageList_GetIcon(il, 2, ILD_NORMAL), nullptr);
  {
    Canvas cv;
    DrawIconEx(cv.dc, 0, 0, ic, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(cv.at(0, 0), kBlue);  // the mask came along
    EXPECT_EQ(cv.at(3, 3), kWhite);
  }
  // an icon goes back in, at the end or in place of an image
  EXPECT_EQ(ImageList_AddIcon(il, ic), 2);
  EXPECT_EQ(ImageList_ReplaceIcon(il, 1, ic), 1);
  EXPECT_EQ(ImageList_ReplaceIcon(il, 5, ic), -1);
  EXPECT_EQ(ImageList_ReplaceIcon(il, -1, nullptr), -1);
  {
    Canvas cv;
    ImageList_Draw(il, 2, cv.dc, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(cv.at(0, 0), kBlue);
    EXPECT_EQ(cv.at(3, 3), kWhite);
  }
  DestroyIcon(ic);

  // merge: image 0 with image 0 moved by (4, 2): 12 x 10
  HIMAGELIST mg = ImageList_Merge(il, 0, il, 0, 4, 2);
  ASSERT_NE(mg, nullptr);
  int cx, cy;
  ImageList_GetIconSize(mg, &cx, &cy);
  EXPECT_EQ(cx, 12);
  EXPECT_EQ(cy, 10);
  EXPECT_EQ(ImageList_GetImageCount(mg), 1);
  {
    Canvas cv;
    ImageList_Draw(mg, 0, cv.dc, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(cv.at(2, 2), kWhite);  // first copy's centre
    EXPECT_EQ(cv.at(9, 7), kWhite);  // second copy's centre
    EXPECT_EQ(cv.at(11, 0), kBlue);
  }
  ImageList_Destroy(mg);

  // a duplicate is independent
  HIMAGELIST dup = ImageList_Duplicate(il);
  ImageList_RemoveAll(il);
  EXPECT_EQ(ImageList_GetImageCount(dup), 3);

  IMAGEINFO info;
  EXPECT_FALSE(ImageList_GetImageInfo(il, 0, &info));
  ASSERT_TRUE(ImageList_GetImageInfo(dup, 1, &info));
  ASSERT_NE(info.hbmImage, nullptr);
  ASSERT_NE(info.hbmMask, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ o = SelectObject(dc, info.hbmMask);
  EXPECT_EQ(GetPixel(dc, info.rcImage.left, info.rcImage.top), kWhite);
  EXPECT_EQ(GetPixel(dc, info.rcImage.left + 3, info.rcImage.top + 3), kBlack);
  SelectObject(dc, info.hbmImage);
  EXPECT_EQ(GetPixel(dc, info.rcImage.left + 3, info.rcImage.top + 3), kWhite);
  SelectObject(dc, o);
  DeleteDC(dc);
  EXPECT_EQ(info.rcImage.right - info.rcImage.left, 8);
  ImageList_Destroy(dup);
  ImageList_Destroy(il);
  DeleteObject(s);
  DeleteObject(m);
}

TEST(ImageList, ThirtyTwoBitImagesKeepTheirAlpha) {
  HIMAGELIST il = ImageList_Create(2, 1, ILC_COLOR32, 1, 1);
  void* bits = nullptr;
  HBITMAP b = PlatformCreateBitmap32(2, 1, &bits);
  auto* px = (uint32_t*)bits;
  px[0] = 0xFFFF0000;  // opaque red
  px[1] = 0x80800000;  // half-transparent red, premultiplied
  ASSERT_EQ(ImageList_Add(il, b, nullptr), 0);
  Canvas cv(kBlack);
  ImageList_Draw(il, 0, cv.dc, 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(cv.at(0, 0), kRed);
  COLORREF half = cv.at(1, 0);
  EXPECT_NEAR(GetRValue(half), 128, 2);
  EXPECT_EQ(GetBValue(half), 0);
  ImageList_Destroy(il);
  DeleteObject(b);
  // a bitmap drawn by GDI calls has no alpha to go by: it is opaque
  HIMAGELIST il32 = ImageList_Create(8, 8, ILC_COLOR32, 1, 1);
  HBITMAP s = strip({kRed}, kGreen);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ o = SelectObject(dc, s);
  RECT r{0, 0, 8, 8};
  SetBkMode(dc, TRANSPARENT);
  DrawText(dc, "Ab", 2, &r, DT_NOCLIP);
  SelectObject(dc, o);
  DeleteDC(dc);
  ImageList_Add(il32, s, nullptr);
  Canvas c2(kBlue);
  ImageList_Draw(il32, 0, c2.dc, 0, 0, ILD_TRANSPARENT);
  int showsThrough = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) showsThrough += c2.at(x, y) == kBlue;
  EXPECT_EQ(showsThrough, 0);
  ImageList_Destroy(il32);
  DeleteObject(s);
}

LRESULT CALLBACK plainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(h, &r);
    FillRect((HDC)w, &r, GetSysColorBrush(COLOR_WINDOW));
    return 1;
  }
  return DefWindowProc(h, m, w, l);
}

TEST(ImageList, DragImageFollowsAndRestoresWhatWasUnder) {
  WNDCLASSEXA wc{sizeof(wc)};
  wc.lpfnWndProc = plainProc;
  wc.lpszClassName = "IlDragTarget";
  RegisterClassEx(&wc);
  HWND w =
      CreateWindowEx(0, "IlDragTarget", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
  Pump();
  COLORREF bg = WindowPixel(w, 20, 20);
  HIMAGELIST il = ImageList_Create(8, 8, ILC_COLOR24 | ILC_MASK, 1, 1);
  HBITMAP s = strip({kRed}, kGreen);
  HBITMAP m = ringMask(1);
  ImageList_Add(il, s, m);

  EXPECT_FALSE(ImageList_DragEnter(w, 20, 20));   // no drag begun
  ASSERT_TRUE(ImageList_BeginDrag(il, 0, 4, 4));  // hotspot at the centre
  ASSERT_TRUE(ImageList_DragEnter(w, 20, 20));
  EXPECT_EQ(WindowPixel(w, 20, 20), kGreen);
  EXPECT_EQ(WindowPixel(w, 16, 16), bg);  // the transparent ring
  POINT pt, hot;
  EXPECT_NE(ImageList_GetDragImage(&pt, &hot), nullptr);
  EXPECT_EQ(pt.x, 20);
  EXPECT_EQ(hot.x, 4);
  ASSERT_TRUE(ImageList_DragMove(50, 40));
  EXPECT_EQ(WindowPixel(w, 20, 20), bg);  // restored
  EXPECT_EQ(WindowPixel(w, 50, 40), kGreen);
  ImageList_DragShowNolock(FALSE);
  EXPECT_EQ(WindowPixel(w, 50, 40), bg);
  ImageList_DragShowNolock(TRUE);
  EXPECT_EQ(WindowPixel(w, 50, 40), kGreen);
  // a cursor image joins the drag image at the hotspot
  HIMAGELIST cur = ImageList_Create(8, 8, ILC_COLOR24 | ILC_MASK, 1, 1);
  HBITMAP bs = strip({kBlue}, kBlue);
  ImageList_Add(cur, bs, nullptr);
  ASSERT_TRUE(ImageList_SetDragCursorImage(cur, 0, 0, 0));
  EXPECT_EQ(WindowPixel(w, 50, 40), kBlue);  // cursor image starts at the hotspot
  EXPECT_EQ(WindowPixel(w, 57, 47), kBlue);
  EXPECT_EQ(WindowPixel(w, 48, 38), kGreen);  // the dragged image still shows
  ASSERT_TRUE(ImageList_DragLeave(w));
  EXPECT_EQ(WindowPixel(w, 50, 40), bg);
  EXPECT_EQ(WindowPixel(w, 57, 47), bg);
  ImageList_EndDrag();
  EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
  EXPECT_FALSE(ImageList_DragMove(1, 1));
  ImageList_Destroy(cur);
  ImageList_Destroy(il);
  DeleteObject(s);
  DeleteObject(m);
  DeleteObject(bs);
  DestroyWindow(w);
  Pump();
}

}  // namespace
