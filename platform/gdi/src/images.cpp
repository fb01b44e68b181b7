// Image files: BMP, PNG and ICO loading, PNG saving.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <png.h>

#include "gdi_internal.h"

using namespace gdi;

namespace {
// Copies a T out of the bytes with memcpy, so off need not be aligned. The bounds test subtracts
// instead of adding and so cannot wrap; on failure *out is untouched.
template <class T>
bool readAt(const BYTE* d, size_t size, size_t off, T* out) {
  if (off > size || size - off < sizeof(T)) return false;
  std::memcpy(out, d + off, sizeof(T));
  return true;
}

// A DIB (header + optional colour table + bits) into 32-bit top-down pixels.
bool decodeDib(const BYTE* d, size_t size, size_t bitsOff, bool iconHalf, std::vector<uint32_t>& px, int& w, int& h,
               std::vector<uint32_t>* andMask, bool* hasAlpha) {
  // The input starts at the DIB header, not at a BMP file header, and bitsOff is counted from
  // there; 0 means the bits follow the header, masks and colour table directly. Sizes and offsets
  // are checked before the pixels are allocated.
  BITMAPINFOHEADER bh;
  DWORD hsize;
  if (!readAt(d, size, 0, &hsize)) return false;
  int bpp;
  DWORD comp = BI_RGB, clrUsed = 0;
  LONG W, H;
  if (hsize == 12) {  // core header
    WORD cw, ch, planes, bc;
    if (!readAt(d, size, 4, &cw) || !readAt(d, size, 6, &ch) || !readAt(d, size, 8, &planes) ||
        !readAt(d, size, 10, &bc))
      return false;
    W = cw;
    H = ch;
    bpp = bc;
  } else {
    if (hsize < sizeof(BITMAPINFOHEADER) || !readAt(d, size, 0, &bh)) return false;
    W = bh.biWidth;
    H = bh.biHeight;
    bpp = bh.biBitCount;
    comp = bh.biCompression;
    clrUsed = bh.biClrUsed;
  }
  if (W <= 0 || W > 16384 || H == 0 || H > 32768 || H < -16384) return false;
  if (!dibFormatOk(bpp, comp)) return false;
  bool bottomUp = H > 0;
  int fullH = std::abs(H);
  // An icon's stored height covers the colour rows and the mask together: a 32 by 32 icon says 64.
  int imgH = iconHalf ? fullH / 2 : fullH;
  if (imgH <= 0) return false;
  size_t at = hsize;
  DWORD masks[3] = {0, 0, 0};
  if (comp == BI_BITFIELDS) {
    // A 40-byte header has its three channel masks after it, ahead of the bits; longer headers
    // hold them inside at offset 40, so `at` must not move for those.
    if (hsize == sizeof(BITMAPINFOHEADER)) {
      for (int k = 0; k < 3; k++)
        if (!readAt(d, size, at + size_t(k) * 4, &masks[k])) return false;
      at += 12;
    } else {
      for (int k = 0; k < 3; k++)
        if (!readAt(d, size, 40 + size_t(k) * 4, &masks[k])) return false;
    }
  }
  std::vector<RGBQUAD> pal;
  if (bpp <= 8) {
    // A count of 0 means a full table, 256 entries at 8 bits, and a larger count is cut to that
    // size. Core headers use three bytes per entry instead of four.
    size_t n = clrUsed ? std::min<size_t>(clrUsed, size_t(1) << bpp) : (size_t(1) << bpp);
    size_t entry = hsize == 12 ? 3 : 4;
    if (at + n * entry > size) return false;
    for (size_t i = 0; i < n; i++) {
      RGBQUAD q{d[at + i * entry], d[at + i * entry + 1], d[at + i * entry + 2], 0};
      pal.push_back(q);
    }
    at += n * entry;
  }
  if (bitsOff == 0) bitsOff = at;
  int stride = dibStrideFor(W, bpp);
  if (bitsOff > size || size_t(stride) * size_t(imgH) > size - bitsOff) return false;
  w = W;
  h = imgH;
  px.assign(size_t(w) * h, 0);
  for (int y = 0; y < h; y++) {
    // Rows come out top first: in a bottom-up image of 10 rows, output row 0 is read from stored
    // row 9.
    const BYTE* row = d + bitsOff + size_t(bottomUp ? h - 1 - y : y) * stride;
    dibRowToPix(row, w, bpp, pal.data(), int(pal.size()), masks, &px[size_t(y) * w]);
  }
  // The top byte of a 32-bit pixel counts as alpha only if at least one pixel sets it; if all are
  // zero the image is taken as opaque, not as invisible.
  bool alpha = false;
  if (bpp == 32 && comp == BI_RGB)
    for (auto p : px)
      if (p & 0xFF000000u) alpha = true;
  if (!alpha)
    for (auto& p : px) p &= 0xFFFFFF;
  if (hasAlpha) *hasAlpha = alpha;
  if (andMask) {
    andMask->assign(size_t(w) * h, 0);
    int ms = dibStrideFor(W, 1);
    size_t mOff = bitsOff + size_t(stride) * imgH;
    // A mask that does not fit is no error: andMask stays all zero, which iconOf treats as nowhere
    // transparent.
    if (iconHalf && mOff + size_t(ms) * imgH <= size) {
      for (int y = 0; y < h; y++) {
        const BYTE* row = d + mOff + size_t(bottomUp ? h - 1 - y : y) * ms;
        // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
        for (int x = 0; x < w; x++) (*andMask)[size_t(y) * w + x] = ((row[x / 8] >> (7 - x % 8)) & 1) ? 0xFFFFFF : 0;
      }
    }
  }
  return true;
}

// PNG through libpng: BGRA rows with straight alpha; *hasAlphaChannel tells
// whether the file carries alpha at all (grey/RGB files have none).
bool decodePngStraight(const BYTE* d, size_t size, std::vector<uint32_t>& px, int& w, int& h, bool* hasAlphaChannel) {
  if (size < 8 || std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) != 0) return false;
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, d, size)) return false;
  if (img.width == 0 || img.height == 0 || img.width > 16384 || img.height > 16384) {
    png_image_free(&img);
    return false;
  }
  // Taken before format is overwritten below with the layout wanted. Palette files count as
  // possibly having alpha until the pixels are examined.
  bool alpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0 || (img.format & PNG_FORMAT_FLAG_COLORMAP);
  img.format = PNG_FORMAT_BGRA;
  w = int(img.width);
  h = int(img.height);
  px.assign(size_t(w) * h, 0);
  if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) {
    png_image_free(&img);
    return false;
  }
  // A file with an alpha channel whose pixels are all 255 is reported as opaque.
  if (alpha) {
    alpha = false;
    for (auto p : px)
      if ((p >> 24) != 0xFF) {
        alpha = true;
        break;
      }
  }
  if (hasAlphaChannel) *hasAlphaChannel = alpha;
  return true;
}

// Scales each colour by its alpha, rounding down: alpha 128 turns 200 into 200 * 128 / 255 = 100.
// Run it only once per image, as a second pass would darken translucent pixels again.
void premultiply(std::vector<uint32_t>& px) {
  for (auto& p : px) {
    uint32_t a = p >> 24;
    uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
    p = (a << 24) | (r << 16) | (g << 8) | b;
  }
}

// Premultiplied result (for AlphaBlend); alpha cleared when the image is opaque.
bool decodePng(const BYTE* d, size_t size, std::vector<uint32_t>& px, int& w, int& h, bool* alpha) {
  bool a = false;
  if (!decodePngStraight(d, size, px, w, h, &a)) return false;
  if (a) premultiply(px);
  else
    for (auto& p : px) p &= 0xFFFFFF;
  if (alpha) *alpha = a;
  return true;
}

// px must hold exactly w * h pixels, since the copy length comes from px and the target's size
// from w and h. The caller owns the returned bitmap.
Bitmap* bitmapOf(const std::vector<uint32_t>& px, int w, int h) {
  Bitmap* b = newBitmap(w, h, 32);
  std::memcpy(b->data, px.data(), px.size() * 4);
  return b;
}

// Builds colour and mask bitmaps and passes them to CreateIconIndirect. In the mask 0xFFFFFF is
// transparent and 0 opaque. A non-empty andMask wins; otherwise alpha decides, and only pixels
// with alpha 0 are masked out; with neither, the icon is fully opaque.
HICON iconOf(const std::vector<uint32_t>& px, const std::vector<uint32_t>* andMask, int w, int h, bool alpha,
             bool fIcon, DWORD hx, DWORD hy) {
  std::vector<uint32_t> mask(size_t(w) * h, 0);
  if (andMask && !andMask->empty()) mask = *andMask;
  else if (alpha)
    for (size_t i = 0; i < px.size(); i++) mask[i] = (px[i] >> 24) ? 0 : 0xFFFFFF;
  std::vector<uint32_t> color = px;
  if (!alpha && andMask)  // transparent pixels must be black in the XOR image
    for (size_t i = 0; i < color.size(); i++)
      if (mask[i]) color[i] = 0;
  Bitmap* cb = bitmapOf(color, w, h);
  Bitmap* mb = newBitmap(w, h, 1);
  // Even a 1 bpp Bitmap stores 32 bits per pixel in data, so the mask copies over directly.
  std::memcpy(mb->data, mask.data(), mask.size() * 4);
  ICONINFO ii{fIcon, hx, hy, reinterpret_cast<HBITMAP>(mb), reinterpret_cast<HBITMAP>(cb)};
  HICON ic = CreateIconIndirect(&ii);
  destroyObject(cb);
  destroyObject(mb);
  return ic;
}

HANDLE loadIco(const BYTE* d, size_t size, UINT type, int cx, int cy) {
  WORD reserved, kind, count;
  if (!readAt(d, size, 0, &reserved) || !readAt(d, size, 2, &kind) || !readAt(d, size, 4, &count)) return nullptr;
  if (reserved != 0 || (kind != 1 && kind != 2) || count == 0 || size_t(count) * 16 + 6 > size) return nullptr;
  // pick the entry closest to the wanted size (or the largest)
  int best = -1;
  long bestScore = -1;
  for (int i = 0; i < count; i++) {
    const BYTE* e = d + 6 + size_t(i) * 16;
    // Sides are stored in one byte each, so 0 stands for 256.
    int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    long score;
    if (cx > 0 || cy > 0) score = 100000 - (std::abs(w - (cx ? cx : w)) + std::abs(h - (cy ? cy : h))) * 10;
    else score = w * h;
    WORD bits;
    std::memcpy(&bits, e + 6, 2);
    score = score * 64 + bits;
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  }
  const BYTE* e = d + 6 + size_t(best) * 16;
  DWORD bytes, off;
  WORD hx, hy;
  // In a cursor these two fields are the hotspot; they are passed on only when kind is 2.
  std::memcpy(&hx, e + 4, 2);
  std::memcpy(&hy, e + 6, 2);
  std::memcpy(&bytes, e + 8, 4);
  std::memcpy(&off, e + 12, 4);
  if (off > size || bytes > size - off) return nullptr;
  const BYTE* img = d + off;
  std::vector<uint32_t> px, andMask;
  int w = 0, h = 0;
  bool alpha = false;
  if (bytes >= 8 && std::memcmp(img, "\x89PNG", 4) == 0) {
    if (!decodePng(img, bytes, px, w, h, &alpha)) return nullptr;
    // An opaque PNG gets an all-zero mask. With alpha the mask is left empty, which makes iconOf
    // derive it from the pixels.
    if (!alpha) andMask.assign(px.size(), 0);
  } else if (!decodeDib(img, bytes, 0, true, px, w, h, &andMask, &alpha)) {
    return nullptr;
  }
  // straight alpha in icon DIBs: premultiply for blending (PNGs already are)
  if (alpha && !(bytes >= 8 && std::memcmp(img, "\x89PNG", 4) == 0)) premultiply(px);
  if (type == IMAGE_BITMAP) return bitmapOf(px, w, h);
  bool fIcon = type != IMAGE_CURSOR && kind == 1;
  return iconOf(px, &andMask, w, h, alpha, fIcon, kind == 2 ? hx : 0, kind == 2 ? hy : 0);
}
}  // namespace

// Picks the decoder from the leading bytes, not from a file name or from type. Icon and cursor
// data goes to loadIco whole. BMP and PNG pixels become either a bitmap, scaled if another size is
// asked for, or an icon of their own size. Failures return null.
HANDLE PlatformLoadImageMemory(const void* data, size_t size, UINT type, int cx, int cy, UINT flags) {
  const BYTE* d = static_cast<const BYTE*>(data);
  if (!d || size < 8 || type > IMAGE_CURSOR) return nullptr;
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  bool alpha = false;
  if (d[0] == 'B' && d[1] == 'M') {
    BITMAPFILEHEADER fh;
    if (!readAt(d, size, 0, &fh) || fh.bfOffBits < sizeof fh || fh.bfOffBits > size) return nullptr;
    // decodeDib counts from the DIB header, so the file header is taken off both the data and the
    // pixel offset.
    if (!decodeDib(d + sizeof fh, size - sizeof fh, fh.bfOffBits - sizeof fh, false, px, w, h, nullptr, &alpha))
      return nullptr;
  } else if (std::memcmp(d, "\x89PNG", 4) == 0) {
    if (!decodePng(d, size, px, w, h, &alpha)) return nullptr;
  } else if (d[0] == 0 && d[1] == 0 && (d[2] == 1 || d[2] == 2) && d[3] == 0) {
    return loadIco(d, size, type, cx, cy);
  } else {
    return nullptr;
  }
  if (type == IMAGE_BITMAP) {
    if ((flags & LR_LOADTRANSPARENT) && !px.empty()) {
      // the colour of the first pixel becomes the window colour
      uint32_t key = px[0] & 0xFFFFFF, win = toPix(GetSysColor(COLOR_WINDOW));
      for (auto& p : px)
        if ((p & 0xFFFFFF) == key) p = win;
    }
    HBITMAP b = reinterpret_cast<HBITMAP>(bitmapOf(px, w, h));
    // A size of 0 keeps that side as decoded: 0 by 20 on a 64 by 64 image gives 64 by 20.
    if ((cx > 0 && cx != w) || (cy > 0 && cy != h)) {
      int nw = cx > 0 ? cx : w, nh = cy > 0 ? cy : h;
      HBITMAP s = PlatformCreateBitmap32(nw, nh, nullptr);
      HDC a = CreateCompatibleDC(nullptr), z = CreateCompatibleDC(nullptr);
      HGDIOBJ oa = SelectObject(a, b), oz = SelectObject(z, s);
      StretchBlt(z, 0, 0, nw, nh, a, 0, 0, w, h, SRCCOPY);
      // Both bitmaps must leave their DCs first; while b is still selected, DeleteObject would
      // only mark it for later.
      SelectObject(a, oa);
      SelectObject(z, oz);
      DeleteDC(a);
      DeleteDC(z);
      DeleteObject(b);
      b = s;
    }
    return b;
  }
  return iconOf(px, nullptr, w, h, alpha, type == IMAGE_ICON, 0, 0);
}

HANDLE PlatformLoadImageFile(LPCSTR path, UINT type, int cx, int cy, UINT flags) {
  if (!path) return nullptr;
  std::string p = gbkToUtf8(path, std::strlen(path));
  // Slashes are changed after the conversion because the second byte of a GBK character can itself
  // be 0x5C.
  for (auto& c : p)
    if (c == '\\') c = '/';
  std::ifstream in(p, std::ios::binary);
  if (!in) return nullptr;
  std::vector<BYTE> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() > (64u << 20)) return nullptr;
  return PlatformLoadImageMemory(data.data(), data.size(), type, cx, cy, flags);
}

BOOL PlatformSaveBitmapPNG(HBITMAP hbm, const RECT* rc, LPCSTR path) {
  Bitmap* b = as<Bitmap>(hbm, OBJ_BITMAP);
  if (!b || !path) return FALSE;
  RECT r{0, 0, b->w, b->h};
  if (rc) {
    RECT full = r;
    if (!IntersectRect(&r, rc, &full)) return FALSE;
  }
  // Fetches what the program wrote into DIB memory, then finishes pending cairo drawing, so that
  // data is current before it is read.
  b->pull();
  if (b->surf) cairo_surface_flush(b->surf);
  int w = r.right - r.left, h = r.bottom - r.top;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_surface_flush(s);
  unsigned char* d = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; y++) {
    auto* row = reinterpret_cast<uint32_t*>(d + size_t(y) * stride);
    for (int x = 0; x < w; x++) row[x] = b->data[size_t(r.top + y) * b->w + r.left + x] | 0xFF000000u;
  }
  cairo_surface_mark_dirty(s);
  std::string p = gbkToUtf8(path, std::strlen(path));
  for (auto& c : p)
    if (c == '\\') c = '/';
  // Written beside the target and renamed at the end, so a failed write leaves an existing file as
  // it was.
  std::string tmp = p + ".part";
  cairo_status_t st = cairo_surface_write_to_png(s, tmp.c_str());
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) {
    std::remove(tmp.c_str());
    return FALSE;
  }
  return std::rename(tmp.c_str(), p.c_str()) == 0;
}

// Unlike the loaders above, this returns a DIB section: 32-bit top-down when the image has alpha,
// 24-bit bottom-up when it has none. Alpha stays straight unless premultiplied is set.
HBITMAP PlatformDecodeImage(const void* data, size_t size, BOOL premultiplied) {
  const BYTE* d = static_cast<const BYTE*>(data);
  if (!d || size < 8) return nullptr;
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  bool alpha = false;
  if (std::memcmp(d, "\x89PNG", 4) == 0) {
    if (!decodePngStraight(d, size, px, w, h, &alpha)) return nullptr;
  } else if (d[0] == 'B' && d[1] == 'M') {
    BITMAPFILEHEADER fh;
    if (!readAt(d, size, 0, &fh) || fh.bfOffBits < sizeof fh || fh.bfOffBits > size) return nullptr;
    if (!decodeDib(d + sizeof fh, size - sizeof fh, fh.bfOffBits - sizeof fh, false, px, w, h, nullptr, &alpha))
      return nullptr;
  } else {
    return nullptr;
  }
  if (alpha && premultiplied) premultiply(px);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = alpha ? -h : h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = WORD(alpha ? 32 : 24);
  HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
  Bitmap* bm = as<Bitmap>(b, OBJ_BITMAP);
  if (!bm) return nullptr;
  // data is filled top-down in either case; push() then converts the rows into the section's own
  // layout where it keeps separate bits.
  for (size_t i = 0; i < px.size(); i++) bm->data[i] = alpha ? px[i] : (px[i] & 0xFFFFFF);
  if (bm->surf) cairo_surface_mark_dirty(bm->surf);
  bm->push();
  return b;
}
