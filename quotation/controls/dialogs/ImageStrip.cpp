/*
 * Draws single images out of a bitmap strip whose images lie side by side at equal width,
 * optionally stretched or with one colour left transparent. A drawing pass is PrepareDraw, then
 * DrawImage for each image, then EndDraw. The strip stays selected in a memory DC shared by all
 * strips during the pass, so passes of two strips must not overlap. DrawGlyph runs such a pass on
 * one strip that is loaded on first use. The rebar class here is independent of this and merely
 * suppresses its own painting.
 */
#include "quotation/controls/dialogs/ImageStrip.h"

#include <memory>

#include "quotation/foundation/helpers/DrawingResources.h"

namespace {
// Two memory DCs shared by every strip: one holds the strip, one the
// monochrome work bitmap.
HDC SharedImageDC() {
  // Creation is tried once; if it fails, the handle stays null and later calls throw again.
  static HDC dc = ::CreateCompatibleDC(nullptr);
  if (!dc) AfxThrowResourceException();
  return dc;
}
HDC SharedMaskDC() {
  static HDC dc = ::CreateCompatibleDC(nullptr);
  if (!dc) AfxThrowResourceException();
  return dc;
}

COLORREF ButtonFace() { return ::GetSysColor(COLOR_BTNFACE); }
}  // namespace

LRESULT CQelReBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      // nothing is drawn; the paint also settles the frame's own painting
      PAINTSTRUCT ps;
      ::BeginPaint(m_hWnd, &ps);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 0;
    // These go past CReBar::WindowProc, so its message map handlers do not see them.
    case WM_KEYDOWN:
    case WM_SIZE:
      return DefWindowProc(message, wParam, lParam);
    default:
      return CReBar::WindowProc(message, wParam, lParam);
  }
}

CQelToolBarImages::CQelToolBarImages() {
  // Creating both DCs here makes a failure surface at construction rather than in the middle of a
  // drawing pass.
  SharedImageDC();
  SharedMaskDC();
}

CQelToolBarImages::~CQelToolBarImages() {
  if (m_hbmImages) ::DeleteObject(m_hbmImages);
}

// Must run whenever the bitmap changes, since DrawImage checks its index against this count. A
// partial image at the right end is not counted: 100 pixels at width 9 give 11. Without a bitmap
// or a positive width the count stays 0 and nothing can be drawn.
void CQelToolBarImages::Recount() {
  m_count = 0;
  BITMAP bm{};
  if (m_hbmImages && ::GetObject(m_hbmImages, sizeof bm, &bm) && m_sizeImage.cx > 0)
    m_count = bm.bmWidth / m_sizeImage.cx;
}

BOOL CQelToolBarImages::LoadStrip(UINT resourceId, HINSTANCE module) {
  // The old strip goes first, so a failed load leaves the object with no strip and a count of 0.
  if (m_hbmImages) ::DeleteObject(m_hbmImages);
  m_hbmImages = nullptr;
  m_hinstImages = module ? module : AfxGetResourceHandle();
  m_hbmImages = (HBITMAP)::LoadImage(m_hinstImages, MAKEINTRESOURCE(resourceId), IMAGE_BITMAP, 0, 0,
                                     LR_CREATEDIBSECTION | LR_LOADMAP3DCOLORS);
  Recount();
  return m_hbmImages != nullptr;
}

// Takes ownership of the bitmap: it is deleted on replacement or in the destructor. Passing the
// current handle again keeps it alive.
void CQelToolBarImages::SetStrip(HBITMAP bitmap) {
  if (m_hbmImages && m_hbmImages != bitmap) ::DeleteObject(m_hbmImages);
  m_hbmImages = bitmap;
  Recount();
}

// Returns 1 when the colours were replaced, 0 without a strip and -1 when the copy could not be
// made, in which case the old strip stays in use.
int CQelToolBarImages::MapToSystemColors() {
  if (!m_hbmImages) return 0;
  BITMAP bm{};
  ::GetObject(m_hbmImages, sizeof bm, &bm);
  HDC screen = ::GetDC(nullptr);
  // The copy is made compatible with the screen, because a fresh memory DC holds a monochrome
  // bitmap and would yield a monochrome copy.
  HBITMAP copy = ::CreateCompatibleBitmap(screen, bm.bmWidth, bm.bmHeight);
  ::ReleaseDC(nullptr, screen);
  if (!copy) return -1;
  HDC src = ::CreateCompatibleDC(nullptr);
  HDC dst = ::CreateCompatibleDC(nullptr);
  HGDIOBJ oldSrc = ::SelectObject(src, m_hbmImages);
  HGDIOBJ oldDst = ::SelectObject(dst, copy);
  ::BitBlt(dst, 0, 0, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
  static const struct {
    COLORREF grey;
    int index;
  } map[] = {{RGB(0, 0, 0), COLOR_BTNTEXT},
             {RGB(128, 128, 128), COLOR_BTNSHADOW},
             {RGB(192, 192, 192), COLOR_BTNFACE},
             {RGB(255, 255, 255), COLOR_BTNHIGHLIGHT}};
  for (int y = 0; y < bm.bmHeight; y++)
    for (int x = 0; x < bm.bmWidth; x++) {
      // The colour is read once per pixel and the search stops at the first match, so a replaced
      // colour is not mapped a second time. Colours outside the table stay as they are.
      COLORREF c = ::GetPixel(dst, x, y);
      for (const auto& m : map)
        if (c == m.grey) {
          ::SetPixel(dst, x, y, ::GetSysColor(m.index));
          break;
        }
    }
  ::SelectObject(src, oldSrc);
  ::SelectObject(dst, oldDst);
  ::DeleteDC(src);
  ::DeleteDC(dst);
  ::DeleteObject(m_hbmImages);
  // The copy has the same dimensions, so the image count remains valid.
  m_hbmImages = copy;
  return 1;
}

// On FALSE nothing stays selected and EndDraw need not be called; on TRUE the caller must call it.
// A destination size below 1 in either direction means the strip's own image size.
BOOL CQelToolBarImages::PrepareDraw(DrawState& state, int destCx, int destCy) {
  if (!m_hbmImages) return FALSE;
  state.oldImage = ::SelectObject(SharedImageDC(), m_hbmImages);
  state.mono = ::CreateBitmap(m_sizeImage.cx + 2, m_sizeImage.cy + 2, 1, 1, nullptr);
  if (state.mono) state.oldMask = ::SelectObject(SharedMaskDC(), state.mono);
  if (!state.oldImage || !state.mono || !state.oldMask) {
    EndDraw(state);
    return FALSE;
  }
  m_sizeDest = destCx >= 1 && destCy >= 1 ? CSize(destCx, destCy) : m_sizeImage;
  m_stretch = m_sizeDest != m_sizeImage;
  // Stretching and transparency both need the image alone in an off-screen bitmap first; a plain
  // copy goes straight to the target.
  if (m_stretch || m_clrTransparent != COLORREF(-1)) {
    HDC screen = ::GetDC(nullptr);
    m_dcMem.Attach(::CreateCompatibleDC(screen));
    m_bmpMem.Attach(::CreateCompatibleBitmap(screen, m_sizeImage.cx + 2, m_sizeImage.cy + 2));
    ::ReleaseDC(nullptr, screen);
    m_oldMem = ::SelectObject(m_dcMem.m_hDC, m_bmpMem.m_hObject);
  }
  return TRUE;
}

// Image i starts at i times the image width, so image 3 of a 9-pixel strip starts at x = 27. The
// presence of the off-screen DC, decided in PrepareDraw, selects the path.
BOOL CQelToolBarImages::DrawImage(CDC* dc, int x, int y, int index) {
  if (!dc || index < 0 || index >= m_count) return FALSE;
  const bool offscreen = m_dcMem.m_hDC != nullptr;
  HDC target = offscreen ? m_dcMem.m_hDC : dc->m_hDC;
  int tx = offscreen ? 0 : x, ty = offscreen ? 0 : y;
  if (offscreen) {
    HBRUSH face = ::CreateSolidBrush(ButtonFace());
    RECT r{0, 0, m_sizeImage.cx, m_sizeImage.cy};
    ::FillRect(target, &r, face);
    ::DeleteObject(face);
  }
  ::BitBlt(target, tx, ty, m_sizeImage.cx, m_sizeImage.cy, SharedImageDC(), index * m_sizeImage.cx, 0, SRCCOPY);
  if (m_clrTransparent != COLORREF(-1)) {
    TransparentCopy(dc, x, y, m_sizeImage.cx, m_sizeImage.cy, &m_dcMem, 0, 0, m_clrTransparent,
                    m_stretch ? m_sizeDest.cx : -1, m_stretch ? m_sizeDest.cy : -1);
  } else if (m_stretch) {
    ::StretchBlt(dc->m_hDC, x, y, m_sizeDest.cx, m_sizeDest.cy, m_dcMem.m_hDC, 0, 0, m_sizeImage.cx, m_sizeImage.cy,
                 SRCCOPY);
  }
  return TRUE;
}

// Also cleans up after a partly failed PrepareDraw, hence the test of each handle. The bitmaps
// must leave their DCs before they can be deleted.
void CQelToolBarImages::EndDraw(DrawState& state) {
  if (state.oldImage) ::SelectObject(SharedImageDC(), state.oldImage);
  if (state.oldMask) ::SelectObject(SharedMaskDC(), state.oldMask);
  if (state.mono) ::DeleteObject(state.mono);
  state = DrawState{};
  m_sizeDest = CSize(0, 0);
  if (m_dcMem.m_hDC) {
    ::SelectObject(m_dcMem.m_hDC, m_oldMem);
    m_bmpMem.DeleteObject();
    m_dcMem.DeleteDC();
    m_oldMem = nullptr;
  }
}

void CQelToolBarImages::TransparentCopy(CDC* dest, int x, int y, int width, int height, CDC* src, int xSrc, int ySrc,
                                        COLORREF transparent, int destWidth, int destHeight) {
  const int w = destWidth == -1 ? width : destWidth;
  const int h = destHeight == -1 ? height : destHeight;
  HDC colorDC = ::CreateCompatibleDC(dest->m_hDC);
  HBITMAP color = ::CreateCompatibleBitmap(dest->m_hDC, w, h);
  HGDIOBJ oldColor = ::SelectObject(colorDC, color);
  ::StretchBlt(colorDC, 0, 0, w, h, src->m_hDC, xSrc, ySrc, width, height, SRCCOPY);
  HDC maskDC = ::CreateCompatibleDC(dest->m_hDC);
  // Copying colour to one bit per pixel turns pixels equal to the source's background colour white
  // and the others black, which builds the mask.
  HBITMAP mask = ::CreateBitmap(w, h, 1, 1, nullptr);
  HGDIOBJ oldMask = ::SelectObject(maskDC, mask);
  // Transparent pixels become white in the mask.
  COLORREF oldBk = ::SetBkColor(colorDC, transparent);
  ::BitBlt(maskDC, 0, 0, w, h, colorDC, 0, 0, SRCCOPY);
  ::SetBkColor(colorDC, oldBk);
  // Black them out in the colour copy.
  ::SetBkColor(colorDC, RGB(0, 0, 0));
  ::SetTextColor(colorDC, RGB(255, 255, 255));
  ::BitBlt(colorDC, 0, 0, w, h, maskDC, 0, 0, SRCAND);
  // Keep the destination under them, then put the colours in.
  COLORREF destBk = ::SetBkColor(dest->m_hDC, RGB(255, 255, 255));
  // With white background and black text, a transparent pixel gives dest AND white, then OR black,
  // so the destination stays. An opaque pixel gives dest AND black, then OR its colour, so the
  // colour replaces it.
  COLORREF destText = ::SetTextColor(dest->m_hDC, RGB(0, 0, 0));
  ::BitBlt(dest->m_hDC, x, y, w, h, maskDC, 0, 0, SRCAND);
  ::BitBlt(dest->m_hDC, x, y, w, h, colorDC, 0, 0, SRCPAINT);
  ::SetBkColor(dest->m_hDC, destBk);
  ::SetTextColor(dest->m_hDC, destText);
  ::SelectObject(maskDC, oldMask);
  ::SelectObject(colorDC, oldColor);
  ::DeleteObject(mask);
  ::DeleteObject(color);
  ::DeleteDC(maskDC);
  ::DeleteDC(colorDC);
}

namespace {
CQelToolBarImages& GlyphStrip() {
  static CQelToolBarImages strip;
  return strip;
}
}  // namespace

BOOL EnsureGlyphs() {
  CQelToolBarImages& strip = GlyphStrip();
  if (strip.GetStrip()) return TRUE;
  // The size has to be set before loading, because LoadStrip divides the bitmap width by it.
  strip.SetImageSize(CSize(9, 9));
  if (!strip.LoadStrip(GlyphStripBitmap, nullptr)) return FALSE;
  // Magenta is not in the table of MapToSystemColors, so the transparent pixels survive the
  // mapping.
  strip.SetTransparentColor(RGB(255, 0, 255));
  strip.MapToSystemColors();
  return TRUE;
}

void DrawGlyph(CDC* dc, int index, const POINT* pt) {
  if (!dc || !pt || !EnsureGlyphs()) return;
  CQelToolBarImages::DrawState state;
  if (!GlyphStrip().PrepareDraw(state, 0, 0)) return;
  // An index out of range draws nothing, and EndDraw still releases the shared DCs.
  GlyphStrip().DrawImage(dc, pt->x, pt->y, index);
  GlyphStrip().EndDraw(state);
}
