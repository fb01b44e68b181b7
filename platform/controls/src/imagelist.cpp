// Image lists. Each image is kept as premultiplied 32-bit pixels (alpha in
// the top byte, blue in the lowest), so that a mask, a colour key and the
// alpha channel of a 32-bit image all end up as one alpha per pixel. Drawing
// composes the image (background, blend, overlay) into a small bitmap and
// blends that onto the target.
#include "platform/commctrl/imagelist.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/winuser.h"

// Keeps lists of equally sized pictures as pixel arrays and implements the ImageList_* calls on
// them. A handle is looked up through valid at each call, and the list behind it is owned by the
// map in live(). Bitmaps and icons come in through cut and fromIcon, which settle transparency
// once, so drawing needs nothing but the stored alpha. Code that edits the images calls changed,
// so that the shared bitmaps of buildInfo are rebuilt on next use. Dragging works on a single
// g_drag with its own one-image list and the saved pixels under it: hide before changing position,
// window or image, and show afterwards.
struct _IMAGELIST {
  int cx = 0, cy = 0;
  UINT flags = 0;
  int grow = 4;
  COLORREF bk = CLR_NONE;
  std::vector<std::vector<uint32_t>> images;
  int overlay[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  HBITMAP infoImage = nullptr, infoMask = nullptr;
  bool infoDirty = true;
  ~_IMAGELIST() {
    if (infoImage) DeleteObject(infoImage);
    if (infoMask) DeleteObject(infoMask);
  }
};

namespace {
// Handles are numbers handed out once, never addresses: a handle kept after
// its list was destroyed (an owner destroying a list its control already
// destroyed) finds nothing rather than a newer list at the same address.
std::mutex g_mutex;
// The map is built at the first call, so it exists for callers that run during the start of other
// static objects. Access it with g_mutex held.
std::unordered_map<HIMAGELIST, std::unique_ptr<_IMAGELIST>>& live() {
  static std::unordered_map<HIMAGELIST, std::unique_ptr<_IMAGELIST>> m;
  return m;
}
// Rises by 16 for each list, 0x1000, 0x1010 and so on. It starts above zero, as NULL stands for no
// list.
uintptr_t g_nextHandle = 0x1000;
// The list of a handle, or NULL for destroyed and foreign handles.
_IMAGELIST* valid(HIMAGELIST h) {
  if (!h) return nullptr;
  std::lock_guard<std::mutex> g(g_mutex);
  auto it = live().find(h);
  return it == live().end() ? nullptr : it->second.get();
}
// Adds an empty list to the map and gives its new handle. cx and cy must be above zero, because
// cut divides by cx; ImageList_Create checks that.
HIMAGELIST make(int cx, int cy, UINT flags, int grow) {
  auto l = std::make_unique<_IMAGELIST>();
  l->cx = cx;
  l->cy = cy;
  l->flags = flags;
  l->grow = std::max(1, grow);
  std::lock_guard<std::mutex> g(g_mutex);
  HIMAGELIST h = reinterpret_cast<HIMAGELIST>(g_nextHandle);
  g_nextHandle += 16;
  live()[h] = std::move(l);
  return h;
}

inline uint32_t fromColorref(COLORREF c) {
  // A COLORREF has red in the lowest byte, the stored pixels have blue there, so the two swap
  // places: RGB(255, 128, 0) becomes 0xFFFF8000.
  return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
inline uint32_t premul(uint32_t rgb, unsigned a) {
  if (a == 255) return rgb | 0xFF000000u;
  // Scales the channels by alpha and rounds down: a channel of 200 at alpha 128 becomes 100.
  unsigned r = ((rgb >> 16) & 0xFF) * a / 255, g = ((rgb >> 8) & 0xFF) * a / 255, b = (rgb & 0xFF) * a / 255;
  return (uint32_t(a) << 24) | (r << 16) | (g << 8) | b;
}
// src over dst, both premultiplied.
inline uint32_t over(uint32_t s, uint32_t d) {
  unsigned sa = s >> 24;
  if (sa == 255) return s;
  if (sa == 0) return d;
  unsigned k = 255 - sa;
  // The lower pixel contributes what the upper one leaves free. Half-transparent red 0x80400000
  // over opaque white has k = 127, so red is 64 + 127 = 191 and the result is 0xFFBF7F7F. The
  // limit of 255 keeps an overflow from spilling into the next channel.
  auto ch = [&](int sh) { return std::min(255u, ((s >> sh) & 0xFF) + ((d >> sh) & 0xFF) * k / 255) << sh; };
  return ch(24) | ch(16) | ch(8) | ch(0);
}
// Mixes the colour of a premultiplied pixel with `fg` by `part`/255, alpha kept.
inline uint32_t mix(uint32_t p, uint32_t fg, unsigned part) {
  unsigned a = p >> 24;
  if (!a) return p;
  // The colour is first brought to the pixel's own alpha, so the mixture stays a valid
  // premultiplied pixel. For an opaque pixel, channel 100 mixed with 200 at part 128 gives 150.
  uint32_t f = premul(fg & 0xFFFFFF, a);
  auto ch = [&](int sh) { return ((((p >> sh) & 0xFF) * (255 - part) + ((f >> sh) & 0xFF) * part) / 255) << sh; };
  return (uint32_t(a) << 24) | ch(16) | ch(8) | ch(0);
}

// The pixels of a bitmap as 32-bit top-down rows.
// The header of a top-down 32-bit DIB of w by h, the layout pixels are read
// and written in.
BITMAPINFO topDown32(int w, int h) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  // A negative height means top-down rows, so that index y * w + x counts from the top left.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

// Copies a bitmap of whatever depth into 32-bit pixels and gives its size. A monochrome mask
// arrives as black and white, which is why callers test the low 24 bits. On success there is at
// least one pixel.
bool readBitmap(HBITMAP bmp, std::vector<uint32_t>& px, int& w, int& h) {
  BITMAP bm;
  if (!bmp || GetObject(bmp, sizeof(bm), &bm) != sizeof(bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
  w = bm.bmWidth;
  h = bm.bmHeight;
  px.assign(size_t(w) * h, 0);
  BITMAPINFO bi = topDown32(w, h);
  return GetDIBits(nullptr, bmp, 0, h, px.data(), &bi, DIB_RGB_COLORS) > 0;
}

// Whether 32-bit pixels carry a real alpha channel: some pixels partly or
// fully transparent, and every pixel a valid premultiplied one (no colour
// above its alpha). Bitmaps drawn by GDI calls leave meaningless bytes there.
bool hasAlpha(const std::vector<uint32_t>& px) {
  bool partial = false;
  for (uint32_t p : px) {
    unsigned a = p >> 24;
    // One pixel with a colour above its alpha shows that the top byte is not alpha, so the whole
    // bitmap is then taken as opaque.
    if (((p >> 16) & 0xFF) > a || ((p >> 8) & 0xFF) > a || (p & 0xFF) > a) return false;
    partial |= a != 255;
  }
  return partial;
}

// Cuts a strip into images: transparency from the mask bitmap (white is
// transparent), from a colour key, or from the alpha channel of a 32-bit list.
std::vector<std::vector<uint32_t>> cut(_IMAGELIST* l, HBITMAP image, HBITMAP mask, COLORREF key, bool useKey) {
  std::vector<std::vector<uint32_t>> out;
  std::vector<uint32_t> px, mk;
  int w, h, mw = 0, mh = 0;
  if (!readBitmap(image, px, w, h)) return out;
  bool hasMask = (l->flags & ILC_MASK) && mask && readBitmap(mask, mk, mw, mh);
  // The mask 0xFE keeps the colour depth bits and drops ILC_MASK. A colour key switches the alpha
  // channel off.
  bool alpha = (l->flags & 0xFE) == ILC_COLOR32 && !useKey && hasAlpha(px);
  uint32_t keyRgb = fromColorref(key) & 0xFFFFFF;
  // Columns left over at the right are dropped: a strip 50 wide gives three images of 16. A strip
  // narrower than one image gives none, which callers treat as failure.
  int n = w / l->cx;
  for (int k = 0; k < n; ++k) {
    // Starts fully transparent, so rows below the end of a strip that is too low stay that way.
    std::vector<uint32_t> img(size_t(l->cx) * l->cy, 0);
    for (int y = 0; y < l->cy && y < h; ++y)
      for (int x = 0; x < l->cx; ++x) {
        int sx = k * l->cx + x;
        uint32_t p = px[size_t(y) * w + sx];
        uint32_t v;
        if (alpha) {
          v = p;  // already premultiplied, as the drawing layer keeps 32-bit images
        } else {
          v = p | 0xFF000000u;
          if (useKey && (l->flags & ILC_MASK) && (p & 0xFFFFFF) == keyRgb) v = 0;
          // Pixels outside a mask smaller than the image count as covered.
          if (hasMask && sx < mw && y < mh && (mk[size_t(y) * mw + sx] & 0xFFFFFF)) v = 0;
        }
        img[size_t(y) * l->cx + x] = v;
      }
    out.push_back(std::move(img));
  }
  return out;
}

// Turns an icon into one image of the list's size. ok becomes true when at least one of its two
// bitmaps could be read.
std::vector<uint32_t> fromIcon(_IMAGELIST* l, HICON icon, bool& ok) {
  std::vector<uint32_t> img(size_t(l->cx) * l->cy, 0);
  ok = false;
  ICONINFO ii;
  if (!icon || !GetIconInfo(icon, &ii)) return img;
  std::vector<uint32_t> px, mk;
  int w = 0, h = 0, mw = 0, mh = 0;
  bool hasColor = ii.hbmColor && readBitmap(ii.hbmColor, px, w, h);
  bool hasMask = readBitmap(ii.hbmMask, mk, mw, mh);
  bool alpha = hasColor && hasAlpha(px);
  // A monochrome icon has one bitmap of double height, the AND mask in the upper half and the XOR
  // mask in the lower, so the picture is half as high as the bitmap.
  if (!hasColor && hasMask) h = mh / 2, w = mw;  // a monochrome icon: AND mask over XOR mask
  // icons of another size are scaled to the list's size (nearest pixel)
  for (int y = 0; y < l->cy && w > 0 && h > 0; ++y)
    for (int x = 0; x < l->cx; ++x) {
      // Maps a target pixel back to its source: from 32 to 16 pixels, x = 5 reads column 10.
      int sx = x * w / l->cx, sy = y * h / l->cy;
      bool transparent = hasMask && (mk[size_t(sy) * mw + sx] & 0xFFFFFF);
      uint32_t v;
      if (hasColor) {
        uint32_t p = px[size_t(sy) * w + sx];
        v = alpha ? p : (transparent ? 0 : (p | 0xFF000000u));
      } else {
        uint32_t x2 = mk[size_t(sy + h) * mw + sx] & 0xFFFFFF;
        // Where the AND mask is white the pixel becomes transparent, even if the XOR mask would
        // invert the screen there, as stored pixels cannot express inversion.
        v = transparent ? 0 : (x2 | 0xFF000000u);
      }
      img[size_t(y) * l->cx + x] = v;
    }
  // GetIconInfo creates both bitmaps for its caller, who has to delete them.
  DeleteObject(ii.hbmMask);
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  ok = hasColor || hasMask;
  return img;
}

// Call after a change to images or their size. GetImageInfo would otherwise go on handing out
// bitmaps with the old content.
void changed(_IMAGELIST* l) { l->infoDirty = true; }

// A 32-bit bitmap holding premultiplied pixels, with a memory DC.
struct Scratch {
  HBITMAP bmp = nullptr;
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  Scratch(int w, int h) {
    void* b = nullptr;
    bmp = PlatformCreateBitmap32(w, h, &b);
    bits = (uint32_t*)b;
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bmp);
  }
  ~Scratch() {
    // The bitmap must be out of the DC before either of them is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
};

// Does the work of the drawing calls: copies the wanted part of the image, applies overlay, blend
// and background in that order, and puts the result on the target. A destroyed list or an index
// out of range gives FALSE.
BOOL drawImage(IMAGELISTDRAWPARAMS* p) {
  _IMAGELIST* l = valid(p->himl);
  if (!l || !p->hdcDst || p->i < 0 || p->i >= (int)l->images.size()) return FALSE;
  // A width of zero or less means the rest of the image, and a larger one is cut to it: with
  // images 16 wide and xBitmap 4, both 0 and 20 give 12.
  int cx = p->cx > 0 ? std::min(p->cx, l->cx - p->xBitmap) : l->cx - p->xBitmap;
  int cy = p->cy > 0 ? std::min(p->cy, l->cy - p->yBitmap) : l->cy - p->yBitmap;
  // A negative offset would make the size above larger than the image, so it is refused before
  // pixels are read.
  if (cx <= 0 || cy <= 0 || p->xBitmap < 0 || p->yBitmap < 0) return FALSE;
  const auto& img = l->images[p->i];
  std::vector<uint32_t> buf(size_t(cx) * cy);
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x) buf[size_t(y) * cx + x] = img[size_t(y + p->yBitmap) * l->cx + x + p->xBitmap];
  UINT st = p->fStyle;
  if (st & ILD_MASK) {
    // the mask: black where the image covers, white where it is transparent
    for (auto& v : buf) v = (v >> 24) >= 128 ? 0xFF000000u : 0xFFFFFFFFu;
  } else {
    // The style holds the overlay slot in bits 8 to 11, so 0x200 means slot 2, and slot 0 means no
    // overlay. The stored index is checked against the current count because images may have been
    // removed since it was set.
    int ov = (st & ILD_OVERLAYMASK) >> 8;
    if (ov > 0 && ov < 16 && l->overlay[ov] >= 0 && l->overlay[ov] < (int)l->images.size()) {
      const auto& o = l->images[l->overlay[ov]];
      for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
          buf[size_t(y) * cx + x] = over(o[size_t(y + p->yBitmap) * l->cx + x + p->xBitmap], buf[size_t(y) * cx + x]);
    }
    if (st & (ILD_BLEND25 | ILD_BLEND50)) {
      // The share of the colour in 255ths, about a half or a quarter. If both flags are set, the
      // half wins.
      unsigned part = (st & ILD_BLEND50) ? 128 : 64;
      COLORREF fg = p->rgbFg;
      if (fg == CLR_NONE) {
        // no colour: the image itself becomes translucent
        for (auto& v : buf) {
          unsigned a = v >> 24;
          unsigned keep = 255 - part;
          // Scaling the colour channels together with alpha keeps the pixel premultiplied. With
          // part 128, 127/255 of it remains.
          auto ch = [&](int sh) { return (((v >> sh) & 0xFF) * keep / 255) << sh; };
          v = ((a * keep / 255) << 24) | ch(16) | ch(8) | ch(0);
        }
      } else {
        if (fg == CLR_DEFAULT) fg = GetSysColor(COLOR_HIGHLIGHT);
        uint32_t f = fromColorref(fg);
        for (auto& v : buf) v = mix(v, f, part);
      }
    }
    // The background is laid under the blended image and so is not tinted by the blend itself.
    COLORREF bk = p->rgbBk == CLR_DEFAULT ? l->bk : p->rgbBk;
    if (!(st & ILD_TRANSPARENT) && bk != CLR_NONE) {
      uint32_t b = fromColorref(bk);
      for (auto& v : buf) v = over(v, b);
    }
  }
  Scratch s(cx, cy);
  if (!s.bits) return FALSE;
  std::memcpy(s.bits, buf.data(), buf.size() * 4);
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // A picture without transparency can be copied plainly; the others go through AlphaBlend, which
  // expects premultiplied pixels when AC_SRC_ALPHA is set.
  bool opaque = std::all_of(buf.begin(), buf.end(), [](uint32_t v) { return (v >> 24) == 255; });
  if (opaque) return BitBlt(p->hdcDst, p->x, p->y, cx, cy, s.dc, 0, 0, SRCCOPY);
  return AlphaBlend(p->hdcDst, p->x, p->y, cx, cy, s.dc, 0, 0, cx, cy, bf);
}

// The shared bitmaps GetImageInfo hands out: four images per row.
void buildInfo(_IMAGELIST* l) {
  if (!l->infoDirty && l->infoImage) return;
  if (l->infoImage) DeleteObject(l->infoImage);
  if (l->infoMask) DeleteObject(l->infoMask);
  // An empty list still gets room for one image, as a bitmap needs a size. Six images give 4
  // columns and 2 rows.
  int n = std::max<int>(1, (int)l->images.size());
  int cols = std::min(4, n), rows = (n + 3) / 4;
  int w = cols * l->cx, h = rows * l->cy;
  void* b = nullptr;
  l->infoImage = PlatformCreateBitmap32(w, h, &b);
  uint32_t* px = (uint32_t*)b;
  // Rows of a 1-bit bitmap are padded to 16 bits: a width of 50 needs 4 words, 8 bytes.
  int stride = ((w + 15) / 16) * 2;
  std::vector<BYTE> mono(size_t(stride) * h, 0);
  for (int i = 0; i < (int)l->images.size(); ++i) {
    int ox = (i % 4) * l->cx, oy = (i / 4) * l->cy;
    for (int y = 0; y < l->cy; ++y)
      for (int x = 0; x < l->cx; ++x) {
        uint32_t v = l->images[i][size_t(y) * l->cx + x];
        px[size_t(oy + y) * w + ox + x] = v & 0xFFFFFF;
        // The leftmost pixel is the highest bit of its byte, so pixel 10 is bit 0x20 of byte 1.
        // Set bits mark pixels less than half covered.
        if ((v >> 24) < 128) mono[size_t(oy + y) * stride + (ox + x) / 8] |= BYTE(0x80 >> ((ox + x) % 8));
      }
  }
  l->infoMask = CreateBitmap(w, h, 1, 1, mono.data());
  l->infoDirty = false;
}

// ---- drag image ----
struct Drag {
  HIMAGELIST image = nullptr;  // our own copy of the dragged image (index 0)
  POINT hot{0, 0};             // hotspot inside it
  HWND lock = nullptr;
  POINT pos{0, 0};  // hotspot position in window coordinates of `lock`
  bool entered = false, shown = false;
  HBITMAP under = nullptr;  // pixels below the drawn image
  RECT underRect{0, 0, 0, 0};
};
Drag g_drag;

// Puts the saved pixels back on the window. If the window is gone there is nothing to restore, yet
// shown is cleared all the same.
void dragHide() {
  if (!g_drag.shown) return;
  g_drag.shown = false;
  if (!g_drag.under || !IsWindow(g_drag.lock)) return;
  // DCX_WINDOW measures from the window's corner, frame included, to match pos.
  // DCX_LOCKWINDOWUPDATE allows drawing while the window is locked against updates.
  HDC dc = GetDCEx(g_drag.lock, nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  HDC mdc = CreateCompatibleDC(dc);
  HGDIOBJ o = SelectObject(mdc, g_drag.under);
  const RECT& r = g_drag.underRect;
  BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mdc, 0, 0, SRCCOPY);
  SelectObject(mdc, o);
  DeleteDC(mdc);
  ReleaseDC(g_drag.lock, dc);
}

void dragShow() {
  _IMAGELIST* l = valid(g_drag.image);
  if (g_drag.shown || !l || !IsWindow(g_drag.lock)) return;
  // The hotspot lies on pos, so the image starts that much earlier: pos 100,50 with hotspot 8,8
  // draws at 92,42.
  RECT r{g_drag.pos.x - g_drag.hot.x, g_drag.pos.y - g_drag.hot.y, 0, 0};
  r.right = r.left + l->cx;
  r.bottom = r.top + l->cy;
  HDC dc = GetDCEx(g_drag.lock, nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  // Created at the first show and reused for later ones, with the size of the drag image. Whoever
  // replaces the image has to drop this bitmap.
  if (!g_drag.under) g_drag.under = CreateCompatibleBitmap(dc, l->cx, l->cy);
  HDC mdc = CreateCompatibleDC(dc);
  HGDIOBJ o = SelectObject(mdc, g_drag.under);
  // The pixels must be saved before the image is drawn, or dragHide would restore the image
  // itself.
  BitBlt(mdc, 0, 0, l->cx, l->cy, dc, r.left, r.top, SRCCOPY);
  SelectObject(mdc, o);
  DeleteDC(mdc);
  g_drag.underRect = r;
  ImageList_Draw(g_drag.image, 0, dc, r.left, r.top, ILD_TRANSPARENT);
  ReleaseDC(g_drag.lock, dc);
  g_drag.shown = true;
}

void dragReset() {
  // Comes first because hiding still needs the saved pixels and the window.
  dragHide();
  if (g_drag.image) ImageList_Destroy(g_drag.image);
  if (g_drag.under) DeleteObject(g_drag.under);
  g_drag = Drag{};
}
}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow) {
  if (cx <= 0 || cy <= 0) return nullptr;
  HIMAGELIST h = make(cx, cy, flags, cGrow);
  if (cInitial > 0) valid(h)->images.reserve(cInitial);
  return h;
}

BOOL ImageList_Destroy(HIMAGELIST himl) {
  if (!himl) return FALSE;
  std::unique_ptr<_IMAGELIST> gone;
  {
    std::lock_guard<std::mutex> g(g_mutex);
    auto it = live().find(himl);
    if (it == live().end()) return FALSE;
    // Moved out of the map so that the list, with its bitmaps, is freed after the lock is
    // released. Destroying a handle a second time finds nothing and returns FALSE.
    gone = std::move(it->second);
    live().erase(it);
  }
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl) {
  _IMAGELIST* l = valid(himl);
  return l ? (int)l->images.size() : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT n) {
  _IMAGELIST* l = valid(himl);
  if (!l) return FALSE;
  // New images start transparent; a smaller count drops images from the end.
  l->images.resize(n, std::vector<uint32_t>(size_t(l->cx) * l->cy, 0));
  changed(l);
  return TRUE;
}

// Cuts the bitmap into as many images as fit and returns the index of the first. The pixels are
// copied, so the bitmaps stay with the caller.
int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
  _IMAGELIST* l = valid(himl);
  if (!l) return -1;
  auto imgs = cut(l, hbmImage, hbmMask, 0, false);
  if (imgs.empty()) return -1;
  int first = (int)l->images.size();
  for (auto& i : imgs) l->images.push_back(std::move(i));
  changed(l);
  return first;
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
  _IMAGELIST* l = valid(himl);
  if (!l) return -1;
  if (crMask == CLR_DEFAULT) {
    std::vector<uint32_t> px;
    int w, h;
    if (!readBitmap(hbmImage, px, w, h)) return -1;
    // CLR_DEFAULT takes the top left pixel as the key. readBitmap has made sure that there is one.
    uint32_t p = px[0];
    crMask = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  auto imgs = cut(l, hbmImage, nullptr, crMask, crMask != CLR_NONE);
  if (imgs.empty()) return -1;
  int first = (int)l->images.size();
  for (auto& i : imgs) l->images.push_back(std::move(i));
  changed(l);
  // Done after cutting, which needs the key colour still in place. The bitmap is written back just
  // when a pixel has changed, and the top byte of the pixels is kept.
  if ((l->flags & ILC_MASK) && crMask != CLR_NONE) {
    // as documented, the key colour of the caller's bitmap turns black
    std::vector<uint32_t> px;
    int w, h;
    if (readBitmap(hbmImage, px, w, h)) {
      uint32_t key = fromColorref(crMask) & 0xFFFFFF;
      bool any = false;
      for (auto& p : px)
        if ((p & 0xFFFFFF) == key) p &= 0xFF000000u, any = true;
      if (any) {
        BITMAPINFO bi = topDown32(w, h);
        SetDIBits(nullptr, hbmImage, 0, h, px.data(), &bi, DIB_RGB_COLORS);
      }
    }
  }
  return first;
}

// An index of -1 appends, any other valid one replaces. The icon is scaled to the list's size and
// stays with the caller.
int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) {
  _IMAGELIST* l = valid(himl);
  if (!l || i < -1 || i >= (int)l->images.size()) return -1;
  bool ok;
  auto img = fromIcon(l, hicon, ok);
  if (!ok) return -1;
  if (i == -1) {
    l->images.push_back(std::move(img));
    i = (int)l->images.size() - 1;
  } else {
    l->images[i] = std::move(img);
  }
  changed(l);
  return i;
}

BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask) {
  _IMAGELIST* l = valid(himl);
  if (!l || i < 0 || i >= (int)l->images.size()) return FALSE;
  auto imgs = cut(l, hbmImage, hbmMask, 0, false);
  if (imgs.empty()) return FALSE;
  // Just the first image cut from the bitmap is used, however wide it is.
  l->images[i] = std::move(imgs[0]);
  changed(l);
  return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST himl, int i) {
  _IMAGELIST* l = valid(himl);
  if (!l) return FALSE;
  if (i == -1) {
    l->images.clear();
  } else {
    if (i < 0 || i >= (int)l->images.size()) return FALSE;
    // Images after i move down by one, so indices a caller holds for them change.
    l->images.erase(l->images.begin() + i);
  }
  changed(l);
  return TRUE;
}

BOOL ImageList_Copy(HIMAGELIST himlDst, int iDst, HIMAGELIST himlSrc, int iSrc, UINT uFlags) {
  _IMAGELIST* d = valid(himlDst);
  _IMAGELIST* s = valid(himlSrc);
  // both indices name images of the same list, as on Windows
  if (!d || d != s || iDst < 0 || iSrc < 0 || iDst >= (int)d->images.size() || iSrc >= (int)d->images.size())
    return FALSE;
  if (uFlags & ILCF_SWAP) std::swap(d->images[iDst], d->images[iSrc]);
  else d->images[iDst] = d->images[iSrc];
  changed(d);
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) {
  _IMAGELIST* l = valid(himl);
  if (!l) return CLR_NONE;
  COLORREF old = l->bk;
  // No call to changed is needed, as the shared bitmaps do not contain the background colour.
  l->bk = clrBk;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST himl) {
  _IMAGELIST* l = valid(himl);
  return l ? l->bk : CLR_NONE;
}

BOOL ImageList_SetOverlayImage(HIMAGELIST himl, int iImage, int iOverlay) {
  _IMAGELIST* l = valid(himl);
  // Slot 0 cannot be set, since 0 in the drawing style means no overlay.
  if (!l || iOverlay < 1 || iOverlay > 15 || iImage < 0 || iImage >= (int)l->images.size()) return FALSE;
  l->overlay[iOverlay] = iImage;
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
  // Zero sizes draw the whole image. The default colours stand for the list's own background and,
  // when blending, the system highlight colour.
  return ImageList_DrawEx(himl, i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle);
}

BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk, COLORREF rgbFg,
                      UINT fStyle) {
  IMAGELISTDRAWPARAMS p{};
  p.cbSize = sizeof(p);
  p.himl = himl;
  p.i = i;
  p.hdcDst = hdcDst;
  p.x = x;
  p.y = y;
  p.cx = dx;
  p.cy = dy;
  p.rgbBk = rgbBk;
  p.rgbFg = rgbFg;
  p.fStyle = fStyle;
  p.dwRop = SRCCOPY;
  return drawImage(&p);
}

BOOL ImageList_DrawIndirect(IMAGELISTDRAWPARAMS* p) {
  // Fourteen DWORDs, 56 bytes, are enough, so a caller with a shorter structure than the current
  // one can still draw. drawImage does not read fState, Frame or crEffect.
  if (!p || p->cbSize < sizeof(DWORD) * 14) return FALSE;
  return drawImage(p);
}

HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags) {
  _IMAGELIST* l = valid(himl);
  if (!l || i < 0 || i >= (int)l->images.size()) return nullptr;
  const auto& img = l->images[i];
  // Alpha goes into the icon just when some pixel is partly transparent. With nothing but full and
  // empty pixels, the mask says it all and the top byte stays 0.
  bool alpha = std::any_of(img.begin(), img.end(), [](uint32_t v) {
    unsigned a = v >> 24;
    return a != 0 && a != 255;
  });
  void* b = nullptr;
  HBITMAP color = PlatformCreateBitmap32(l->cx, l->cy, &b);
  uint32_t* px = (uint32_t*)b;
  int stride = ((l->cx + 15) / 16) * 2;
  std::vector<BYTE> mono(size_t(stride) * l->cy, 0);
  bool maskOnly = flags & ILD_MASK;
  for (int y = 0; y < l->cy; ++y)
    for (int x = 0; x < l->cx; ++x) {
      uint32_t v = img[size_t(y) * l->cx + x];
      bool transparent = (v >> 24) < 128;
      px[size_t(y) * l->cx + x] = maskOnly ? 0 : alpha ? v : (transparent ? 0 : (v & 0xFFFFFF));
      if (transparent) mono[size_t(y) * stride + x / 8] |= BYTE(0x80 >> (x % 8));
    }
  HBITMAP mask = CreateBitmap(l->cx, l->cy, 1, 1, mono.data());
  ICONINFO ii{TRUE, 0, 0, mask, color};
  HICON ic = CreateIconIndirect(&ii);
  // CreateIconIndirect makes its own copies, so both bitmaps are deleted here. The caller has to
  // destroy the icon.
  DeleteObject(mask);
  DeleteObject(color);
  return ic;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
  _IMAGELIST* l = valid(himl);
  if (!l || !cx || !cy) return FALSE;
  *cx = l->cx;
  *cy = l->cy;
  return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy) {
  _IMAGELIST* l = valid(himl);
  if (!l || cx <= 0 || cy <= 0) return FALSE;
  // a new size empties the list
  l->cx = cx;
  l->cy = cy;
  // The pixel arrays were made for the old size while the drawing loops index with the new one, so
  // keeping them would read past their ends.
  l->images.clear();
  changed(l);
  return TRUE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* info) {
  _IMAGELIST* l = valid(himl);
  if (!l || !info || i < 0 || i >= (int)l->images.size()) return FALSE;
  buildInfo(l);
  // The bitmaps remain the list's property, and the caller must not delete them. They are replaced
  // when this is called again after a change.
  info->hbmImage = l->infoImage;
  info->hbmMask = (l->flags & ILC_MASK) ? l->infoMask : nullptr;
  info->Unused1 = info->Unused2 = 0;
  int ox = (i % 4) * l->cx, oy = (i / 4) * l->cy;
  info->rcImage = RECT{ox, oy, ox + l->cx, oy + l->cy};
  return TRUE;
}

HIMAGELIST ImageList_LoadImageA(HINSTANCE hi, LPCSTR lpbmp, int cx, int cGrow, COLORREF crMask, UINT uType,
                                UINT uFlags) {
  if (uType != IMAGE_BITMAP) {
    // icons: one image per icon, of the icon's own size
    HICON ic = (HICON)LoadImage(hi, lpbmp, uType, cx, cx, uFlags);
    if (!ic) return nullptr;
    ICONINFO ii;
    HIMAGELIST l = nullptr;
    if (GetIconInfo(ic, &ii)) {
      BITMAP bm{};
      GetObject(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof(bm), &bm);
      // Without a wanted width the icon's own size is used. A monochrome icon holds two masks one
      // above the other, hence half the bitmap height.
      int w = cx > 0 ? cx : bm.bmWidth, h = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
      l = ImageList_Create(w, cx > 0 ? cx : h, ILC_MASK | ILC_COLOR32, 1, cGrow);
      if (l) ImageList_ReplaceIcon(l, -1, ic);
      DeleteObject(ii.hbmMask);
      if (ii.hbmColor) DeleteObject(ii.hbmColor);
    }
    DestroyIcon(ic);
    return l;
  }
  HBITMAP bmp = (HBITMAP)LoadImage(hi, lpbmp, IMAGE_BITMAP, 0, 0, uFlags);
  if (!bmp) return nullptr;
  BITMAP bm{};
  GetObject(bmp, sizeof(bm), &bm);
  // Without a width the strip is cut into squares of its height, so 128 by 16 gives eight images.
  if (cx <= 0) cx = bm.bmHeight;
  HIMAGELIST l = nullptr;
  if (cx > 0 && bm.bmHeight > 0) {
    UINT depth = bm.bmBitsPixel >= 32 ? ILC_COLOR32 : bm.bmBitsPixel >= 24 ? ILC_COLOR24 : ILC_COLOR8;
    l = ImageList_Create(cx, bm.bmHeight, (crMask != CLR_NONE ? ILC_MASK : 0) | depth, bm.bmWidth / cx, cGrow);
    if (l && ImageList_AddMasked(l, bmp, crMask) < 0 && crMask == CLR_NONE) ImageList_Add(l, bmp, nullptr);
  }
  DeleteObject(bmp);
  return l;
}

// Makes a one-image list of both pictures, the second on top and moved by dx, dy. The source lists
// stay as they are.
HIMAGELIST ImageList_Merge(HIMAGELIST himl1, int i1, HIMAGELIST himl2, int i2, int dx, int dy) {
  _IMAGELIST* a = valid(himl1);
  _IMAGELIST* b = valid(himl2);
  if (!a || !b || i1 < 0 || i2 < 0 || i1 >= (int)a->images.size() || i2 >= (int)b->images.size()) return nullptr;
  // The result covers both pictures. For two of 16 by 16 with dx -4 and dy 8 it is 20 by 24, with
  // the first at 4,0 and the second at 0,8.
  int l = std::min(0, dx), t = std::min(0, dy);
  int r = std::max(a->cx, dx + b->cx), btm = std::max(a->cy, dy + b->cy);
  int w = r - l, h = btm - t;
  HIMAGELIST mh = ImageList_Create(w, h, ILC_MASK | (a->flags & 0xFE), 1, 1);
  _IMAGELIST* m = valid(mh);
  std::vector<uint32_t> img(size_t(w) * h, 0);
  auto put = [&](_IMAGELIST* s, int idx, int ox, int oy) {
    for (int y = 0; y < s->cy; ++y)
      for (int x = 0; x < s->cx; ++x) {
        uint32_t& d = img[size_t(oy + y) * w + ox + x];
        d = over(s->images[idx][size_t(y) * s->cx + x], d);
      }
  };
  put(a, i1, -l, -t);
  put(b, i2, dx - l, dy - t);
  m->images.push_back(std::move(img));
  return mh;
}

HIMAGELIST ImageList_Duplicate(HIMAGELIST himl) {
  _IMAGELIST* l = valid(himl);
  if (!l) return nullptr;
  // Adding to the map does not move existing lists, as it holds pointers to them, so l stays good.
  // The copy builds its own shared bitmaps when asked.
  HIMAGELIST dh = make(l->cx, l->cy, l->flags, l->grow);
  _IMAGELIST* d = valid(dh);
  d->bk = l->bk;
  d->images = l->images;
  std::copy(std::begin(l->overlay), std::end(l->overlay), std::begin(d->overlay));
  return dh;
}

BOOL ImageList_BeginDrag(HIMAGELIST himlTrack, int iTrack, int dxHotspot, int dyHotspot) {
  _IMAGELIST* l = valid(himlTrack);
  if (!l || iTrack < 0 || iTrack >= (int)l->images.size()) return FALSE;
  // Ends an earlier drag and restores the screen. The new image appears with DragEnter.
  dragReset();
  g_drag.image = make(l->cx, l->cy, l->flags | ILC_MASK, 1);
  // The pixels are copied, so the caller may destroy the source list during the drag.
  valid(g_drag.image)->images.push_back(l->images[iTrack]);
  g_drag.hot = POINT{dxHotspot, dyHotspot};
  return TRUE;
}

void ImageList_EndDrag() { dragReset(); }

BOOL ImageList_DragEnter(HWND hwndLock, int x, int y) {
  if (!g_drag.image) return FALSE;
  // Must run before lock changes, because the saved pixels belong to the previous window.
  dragHide();
  g_drag.lock = hwndLock ? hwndLock : GetDesktopWindow();
  g_drag.pos = POINT{x, y};
  g_drag.entered = true;
  dragShow();
  return TRUE;
}

BOOL ImageList_DragLeave(HWND hwndLock) {
  (void)hwndLock;
  if (!g_drag.image) return FALSE;
  dragHide();
  g_drag.entered = false;
  return TRUE;
}

// The new position is kept even while the image is hidden, so that it appears in the right place
// on the next show.
BOOL ImageList_DragMove(int x, int y) {
  if (!g_drag.image) return FALSE;
  bool wasShown = g_drag.shown;
  dragHide();
  g_drag.pos = POINT{x, y};
  if (wasShown) dragShow();
  return TRUE;
}

// Lets a caller take the image off while it repaints the window. Showing again saves the fresh
// pixels; otherwise the next move would bring back old ones.
BOOL ImageList_DragShowNolock(BOOL fShow) {
  if (!g_drag.image || !g_drag.entered) return FALSE;
  if (fShow) dragShow();
  else dragHide();
  return TRUE;
}

BOOL ImageList_SetDragCursorImage(HIMAGELIST himlDrag, int iDrag, int dxHotspot, int dyHotspot) {
  _IMAGELIST* c = valid(himlDrag);
  if (!g_drag.image || !c || iDrag < 0 || iDrag >= (int)c->images.size()) return FALSE;
  // the cursor image goes where its hotspot meets the dragged image's hotspot
  int dx = g_drag.hot.x - dxHotspot, dy = g_drag.hot.y - dyHotspot;
  HIMAGELIST merged = ImageList_Merge(g_drag.image, 0, himlDrag, iDrag, dx, dy);
  if (!merged) return FALSE;
  bool wasShown = g_drag.shown;
  // Hide while the old saved bitmap still exists. It is then dropped, because the merged image may
  // be larger and needs a new one.
  dragHide();
  if (g_drag.under) DeleteObject(g_drag.under);
  g_drag.under = nullptr;
  ImageList_Destroy(g_drag.image);
  g_drag.image = merged;
  // A cursor image reaching out to the left or top widens the merged picture there, so the hotspot
  // moves along: with dx -2 a hotspot at 10 becomes 12.
  g_drag.hot.x -= std::min(0, dx);
  g_drag.hot.y -= std::min(0, dy);
  if (wasShown) dragShow();
  return TRUE;
}

HIMAGELIST ImageList_GetDragImage(POINT* ppt, POINT* pptHotspot) {
  if (!g_drag.image) return nullptr;
  if (ppt) *ppt = g_drag.pos;
  if (pptHotspot) *pptHotspot = g_drag.hot;
  // This is the list in use by the drag, not a copy; the drag destroys it at its end, so the
  // caller must not.
  return g_drag.image;
}
