// The dark toolbars: the disabled look, masks from the top-left pixel,
// cutting picture strips, the picture buttons' states and their fixed size.
#include <gtest/gtest.h>

#include <vector>

#include "quotation/controls/bars/PicToolBar.h"
#include "support.h"

namespace {
// Tests the picture handling of the dark toolbars from the bottom up. First comes the colour
// arithmetic of the disabled look, then the normal and disabled image lists that CNewToolBar
// builds from a resource or from a caller's strip. CPngImageList follows, which cuts a strip into
// images by width, and last CPicToolBar, which picks one of three such strips for a button's
// state. Drawing goes into small Picture bitmaps with a known background, so a transparent pixel
// shows as that background.
TEST(DarkToolBar, TheDisabledLookMixesGreyWithTheButtonFace) {
  const COLORREF face = RGB(212, 208, 200);
  struct Case {
    // Magenta averages to (255 + 0 + 255) / 3 = 170, so its look lies between those of black and
    // white: in the red channel 120, 193 and 229.
    COLORREF pixel, look;
  } cases[] = {{RGB(255, 255, 255), RGB(229, 227, 222)},
               {RGB(0, 0, 0), RGB(120, 117, 113)},
               {RGB(255, 0, 255), RGB(193, 190, 186)}};  // grey 170
  for (const Case& c : cases) EXPECT_EQ(DisabledLook(c.pixel, face), c.look) << std::hex << c.pixel;
}

TEST(DarkToolBar, TheTopLeftPixelMasksBothLooks) {
  CNewToolBar bar;
  // The failed load comes first on the same bar, so it must not spoil the good one that follows.
  EXPECT_FALSE(bar.LoadToolbarBitmap(4711, MaskFromTopLeft)) << "no such bitmap";
  ASSERT_TRUE(bar.LoadToolbarBitmap(10162, MaskFromTopLeft));
  ASSERT_EQ(bar.imageList.GetImageCount(), 2);
  ASSERT_EQ(bar.disabledImageList.GetImageCount(), 2);
  // The disabled look depends on the system's button face, so the expected colours are computed
  // from it and not written down as numbers.
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  struct Case {
    CImageList* list;
    COLORREF white, black;
  } cases[] = {{&bar.imageList, RGB(255, 255, 255), RGB(0, 0, 0)},
               {&bar.disabledImageList, DisabledLook(RGB(255, 255, 255), face), DisabledLook(0, face)}};
  for (const Case& c : cases) {
    // The background is a colour expected nowhere else in the test, so finding it at (0, 0) proves
    // that nothing was drawn there.
    Picture pic(16, 16, RGB(10, 20, 30));
    ImageList_Draw(c.list->m_hImageList, 0, pic.dc(), 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(pic.At(0, 0), RGB(10, 20, 30)) << "the magenta is transparent";
    EXPECT_EQ(pic.At(5, 5), c.white);
    EXPECT_EQ(pic.At(6, 5), c.black);
  }
}

// A strip the program paints itself: its mask colour is transparent in the
// normal and in the disabled look (where it has turned grey), its black
// stays visible, and the strip stays the caller's.
TEST(DarkToolBar, AStripOfTheCallersMasksItsColourInBothLooks) {
  const COLORREF mask = RGB(255, 0, 255);
  void* bits = nullptr;
  // The strip is 32 by 15 and gives two images of 16 by 15, as the counts below confirm.
  HBITMAP strip = PlatformCreateBitmap32(32, 15, &bits);
  ASSERT_NE(nullptr, strip);
  {
    HDC dc = ::CreateCompatibleDC(nullptr);
    // A bitmap can be selected into only one device context at a time. The old object is therefore
    // put back before the toolbar gets the strip.
    HGDIOBJ old = ::SelectObject(dc, strip);
    HBRUSH fill = ::CreateSolidBrush(mask);
    const RECT all{0, 0, 32, 15};
    ::FillRect(dc, &all, fill);
    ::DeleteObject(fill);
    ::SetPixel(dc, 5, 5, RGB(255, 255, 255));
    ::SetPixel(dc, 6, 5, RGB(0, 0, 0));
    ::SetPixel(dc, 16 + 3, 3, RGB(255, 255, 255));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
  }
  CNewToolBar bar;
  EXPECT_FALSE(bar.SetToolbarBitmap(nullptr, mask));
  ASSERT_TRUE(bar.SetToolbarBitmap(strip, mask));
  ASSERT_EQ(bar.imageList.GetImageCount(), 2);
  ASSERT_EQ(bar.disabledImageList.GetImageCount(), 2);
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  struct Case {
    CImageList* list;
    // The position is relative to the image. The white pixel painted at 16 + 3 in the strip is
    // thus x = 3 of image 1, which shows that the cut falls at 16.
    int image, x, y;
    COLORREF shown;
  } cases[] = {{&bar.imageList, 0, 5, 5, RGB(255, 255, 255)},
               {&bar.imageList, 0, 6, 5, RGB(0, 0, 0)},
               {&bar.imageList, 1, 3, 3, RGB(255, 255, 255)},
               {&bar.disabledImageList, 0, 5, 5, DisabledLook(RGB(255, 255, 255), face)},
               {&bar.disabledImageList, 0, 6, 5, DisabledLook(0, face)},
               {&bar.disabledImageList, 1, 3, 3, DisabledLook(RGB(255, 255, 255), face)}};
  for (const Case& c : cases) {
    Picture pic(16, 15, RGB(10, 20, 30));
    ImageList_Draw(c.list->m_hImageList, c.image, pic.dc(), 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(pic.At(0, 0), RGB(10, 20, 30)) << "the mask colour is transparent, image " << c.image;
    EXPECT_EQ(pic.At(c.x, c.y), c.shown) << c.image << " at " << c.x << "," << c.y;
  }
  // the caller's strip is untouched
  HDC dc = ::CreateCompatibleDC(nullptr);
  // The mask colour and the black pixel are read back from the strip itself. Greying it in place
  // for the disabled list would change them, and the handle must still be valid because the test
  // deletes it.
  HGDIOBJ old = ::SelectObject(dc, strip);
  EXPECT_EQ(::GetPixel(dc, 0, 0), mask);
  EXPECT_EQ(::GetPixel(dc, 6, 5), RGB(0, 0, 0));
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::DeleteObject(strip);
}

// An opaque strip of one colour.
HBITMAP Strip(int cx, int cy, COLORREF colour) {
  void* bits = nullptr;
  HBITMAP bmp = PlatformCreateBitmap32(cx, cy, &bits);
  auto* p = static_cast<DWORD*>(bits);
  // A COLORREF keeps red in its lowest byte, but the bitmap's pixels keep blue there, so the
  // channels are swapped. RGB(1, 2, 3) becomes 0xFF010203, with the top byte making it opaque.
  const DWORD pixel = 0xFF000000u | DWORD(GetRValue(colour)) << 16 | DWORD(GetGValue(colour)) << 8 | GetBValue(colour);
  for (int i = 0; i < cx * cy; i++) p[i] = pixel;
  return bmp;
}

TEST(PngImageList, CutsWholeImagesOnly) {
  HBITMAP wide = Strip(130, 20, RGB(1, 2, 3)), narrow = Strip(30, 20, RGB(1, 2, 3));
  CPngImageList list;
  // 130 / 40 gives 3 whole images, and the 10 pixels left over are dropped.
  EXPECT_EQ(list.Create(CSize(40, 20), wide), 3);
  CRect r;
  HBITMAP b = nullptr;
  ASSERT_TRUE(list.GetImage(2, r, b));
  EXPECT_EQ(r, CRect(80, 0, 120, 20));
  // The list hands back the caller's own bitmap with a rectangle into it, not a copy. The strip
  // must therefore live as long as the list is used.
  EXPECT_EQ(b, wide);
  EXPECT_FALSE(list.GetImage(-1, r, b));
  EXPECT_FALSE(list.GetImage(3, r, b));
  // A strip narrower than one image gives none. It also replaces the earlier content, so the three
  // images from before are gone.
  EXPECT_EQ(list.Create(CSize(40, 20), narrow), 0);
  EXPECT_EQ(list.GetImageCount(), 0);
  EXPECT_EQ(list.Create(CSize(0, 20), wide), 0);
  EXPECT_EQ(list.Create(CSize(40, 20), nullptr), 0);
  ::DeleteObject(wide);
  ::DeleteObject(narrow);
}

TEST(PicToolBar, ShowsTheStateStripsKeepsItsSizeAndItsSeparators) {
  // A CFrameWnd deletes itself when its window is destroyed, so it is made with new and never
  // deleted here.
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "行情", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 200)));
  CPicToolBar bar;
  ASSERT_TRUE(bar.Create(frame));
  // The separator takes index 1 among the buttons but needs no picture: the strips below hold 120
  // / 40 = 3 images for the three commands.
  const UINT ids[] = {32101, ID_SEPARATOR, 32102, 32103};
  bar.SetButtons(ids, 4);
  const COLORREF normal = RGB(200, 0, 0), pressed = RGB(0, 160, 0), hot = RGB(0, 0, 200);
  HBITMAP strips[] = {Strip(120, 20, normal), Strip(120, 20, pressed), Strip(120, 20, hot)};
  // One missing strip is enough to have the set refused.
  EXPECT_FALSE(bar.SetPngImages(strips[0], nullptr, strips[2], CSize(40, 20)));
  ASSERT_TRUE(bar.SetPngImages(strips[0], strips[1], strips[2], CSize(40, 20)));
  struct Case {
    BOOL disabled, isHot, isPressed;
    COLORREF shown;
  } cases[] = {{FALSE, FALSE, FALSE, normal},
               {TRUE, FALSE, FALSE, normal},  // disabled looks normal
               {FALSE, TRUE, FALSE, hot},
               {FALSE, TRUE, TRUE, pressed}};
  for (const Case& c : cases) {
    Picture pic(40, 20, RGB(255, 255, 255));
    CDC* dc = CDC::FromHandle(pic.dc());
    bar.DrawButton(dc, CRect(0, 0, 40, 20), 0, c.disabled, c.isHot, c.isPressed);
    EXPECT_EQ(pic.At(20, 10), c.shown);
  }

  bar.SetButtonSize(CSize(45, 24));
  // The message asks for 10 by 10, but the size fixed by SetButtonSize stays. TB_GETBUTTONSIZE
  // returns the width in the low word and the height in the high word.
  bar.SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(10, 10));
  DWORD size = DWORD(bar.SendMessage(TB_GETBUTTONSIZE));
  EXPECT_EQ(LOWORD(size), 45);
  EXPECT_EQ(HIWORD(size), 24);

  // Index 1 is the separator, so the deletion is refused and the count stays 4. Index 3 is a
  // command and goes.
  EXPECT_EQ(bar.DeleteButtonAt(1), 0);
  EXPECT_EQ(bar.SendMessage(TB_BUTTONCOUNT), 4);
  EXPECT_NE(bar.DeleteButtonAt(3), 0);
  EXPECT_EQ(bar.SendMessage(TB_BUTTONCOUNT), 3);
  frame->DestroyWindow();
  // The strips belong to the test and are deleted once the window that draws from them is gone.
  for (HBITMAP s : strips) ::DeleteObject(s);
}
}  // namespace
