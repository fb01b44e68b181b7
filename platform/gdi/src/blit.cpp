// Block transfers, blending, gradients, DIBs and icons.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi_internal.h"

namespace gdi {

// Rows are padded to a multiple of 4 bytes by rounding the bit count up to whole 32-bit words: 3
// pixels at 24 bpp are 72 bits, (72 + 31) / 32 = 3 words, so 12 bytes.
int dibStrideFor(int w, int bpp) { return ((w * bpp + 31) / 32) * 4; }

// Gatekeeper for readInfo and GetDIBits. The row converters treat any depth they don't list as 32
// bpp, so an unsupported depth has to be turned away here.
bool dibFormatOk(int bpp, DWORD compression) {
  if (compression == BI_RGB) return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
  if (compression == BI_BITFIELDS) return bpp == 16 || bpp == 32;
  return false;
}

namespace {
// Counts the zero bits below the mask's lowest set bit: 0x07E0 gives 5. A zero mask returns early
// because the loop would never meet a set bit.
int maskShift(DWORD m) {
  int s = 0;
  if (!m) return 0;
  while (!(m & 1)) {
    m >>= 1;
    s++;
  }
  return s;
}
// Number of set bits in the mask, which is the channel's width when the bits are contiguous:
// 0x07E0 gives 6.
int maskBits(DWORD m) {
  int n = 0;
  while (m) {
    n += m & 1;
    m >>= 1;
  }
  return n;
}
// Scales one masked channel to 0..255. Narrow channels are scaled with rounding rather than
// shifted, so a full channel becomes exactly 255: in 5 bits, 31 gives 255 and 16 gives (16 * 255 +
// 15) / 31 = 132. Channels of 8 bits or more keep their top 8 bits, and a zero mask gives 0. The
// mask's bits must be contiguous.
BYTE expand(DWORD v, DWORD m) {
  if (!m) return 0;
  int bits = maskBits(m);
  DWORD x = (v & m) >> maskShift(m);
  if (bits >= 8) return BYTE(x >> (bits - 8));
  return BYTE((x * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
}
// Linear search by squared RGB distance. The strict comparison makes the lowest index win among
// equal entries, and an empty palette yields 0.
int nearestIndex(const RGBQUAD* pal, int n, uint32_t p) {
  int best = 0, bestD = INT32_MAX;
  int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  for (int i = 0; i < n; i++) {
    int d = (pal[i].rgbRed - r) * (pal[i].rgbRed - r) + (pal[i].rgbGreen - g) * (pal[i].rgbGreen - g) +
            (pal[i].rgbBlue - b) * (pal[i].rgbBlue - b);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}
}  // namespace

// Unpacks one DIB row into 0x00RRGGBB pixels, the layout the bitmaps here hold in `data`. `row`
// must hold w pixels at the given depth and `out` must have room for w entries.
void dibRowToPix(const BYTE* row, int w, int bpp, const RGBQUAD* pal, int palN, const DWORD* masks, uint32_t* out) {
  auto palPix = [&](int i) -> uint32_t {
    // An index beyond the palette never reads past the table: index 0 becomes black and any other
    // white.
    if (i >= palN || !pal) return i ? 0xFFFFFF : 0;
    return (uint32_t(pal[i].rgbRed) << 16) | (uint32_t(pal[i].rgbGreen) << 8) | pal[i].rgbBlue;
  };
  // All-zero masks mean "none given", as DibInfo leaves them for BI_RGB; 16 bpp then falls back to
  // 5-5-5 and 32 bpp is taken as it stands.
  bool fields = masks && (masks[0] | masks[1] | masks[2]);
  for (int x = 0; x < w; x++) {
    switch (bpp) {
      case 1:
        // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by 5.
        out[x] = palPix((row[x / 8] >> (7 - x % 8)) & 1);
        break;
      case 4:
        // The even pixel of each pair is in the high four bits, the odd one in the low four.
        out[x] = palPix((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
        break;
      case 8:
        out[x] = palPix(row[x]);
        break;
      case 16: {
        // The 16-bit value is put together from its low byte first, so neither alignment nor host
        // byte order matters.
        DWORD v = DWORD(row[x * 2]) | (DWORD(row[x * 2 + 1]) << 8);
        DWORD mr = fields ? masks[0] : 0x7C00, mg = fields ? masks[1] : 0x03E0, mb = fields ? masks[2] : 0x001F;
        out[x] = (uint32_t(expand(v, mr)) << 16) | (uint32_t(expand(v, mg)) << 8) | expand(v, mb);
        break;
      }
      case 24:
        // The bytes are stored blue, green, red.
        out[x] = (uint32_t(row[x * 3 + 2]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3];
        break;
      default: {
        DWORD v;
        std::memcpy(&v, row + x * 4, 4);
        // With masks only the three colour channels survive and the top byte becomes 0; without
        // them the whole value is passed on.
        if (fields)
          out[x] = (uint32_t(expand(v, masks[0])) << 16) | (uint32_t(expand(v, masks[1])) << 8) | expand(v, masks[2]);
        else out[x] = v;  // alpha byte kept for AlphaBlend
        break;
      }
    }
  }
}

// The reverse of dibRowToPix. Palette depths pick the nearest table entry, and masked depths cut
// each channel down to the mask's width.
void pixRowToDib(const uint32_t* in, int w, int bpp, const RGBQUAD* pal, int palN, const DWORD* masks, BYTE* row) {
  bool fields = masks && (masks[0] | masks[1] | masks[2]);
  // The 1 and 4 bpp cases OR their bits into the row, so old contents must be cleared first. The
  // whole stride is cleared, padding included, so `row` must be that long.
  if (bpp <= 8) std::memset(row, 0, size_t(dibStrideFor(w, bpp)));
  for (int x = 0; x < w; x++) {
    uint32_t p = in[x];
    switch (bpp) {
      case 1: {
        // With fewer than two palette entries there is nothing to match against, so any colour
        // other than black sets the bit.
        int i = palN >= 2 ? nearestIndex(pal, palN, p) : ((p & 0xFFFFFF) ? 1 : 0);
        if (i) row[x / 8] |= BYTE(0x80 >> (x % 8));
        break;
      }
      case 4:
        row[x / 2] |= BYTE(nearestIndex(pal, palN, p) << (x % 2 ? 0 : 4));
        break;
      case 8:
        row[x] = BYTE(nearestIndex(pal, palN, p));
        break;
      case 16: {
        DWORD mr = fields ? masks[0] : 0x7C00, mg = fields ? masks[1] : 0x03E0, mb = fields ? masks[2] : 0x001F;
        // Keeps the channel's top bits and moves them under the mask: 0xFF into 0x07E0 is 0xFF >>
        // 2 = 0x3F, shifted left by 5 to 0x07E0. A zero mask shifts all 8 bits out and adds
        // nothing.
        auto put = [&](DWORD m, DWORD c8) {
          int bits = maskBits(m);
          return ((c8 >> (8 - std::min(bits, 8))) << maskShift(m)) & m;
        };
        DWORD v = put(mr, (p >> 16) & 0xFF) | put(mg, (p >> 8) & 0xFF) | put(mb, p & 0xFF);
        row[x * 2] = BYTE(v);
        row[x * 2 + 1] = BYTE(v >> 8);
        break;
      }
      case 24:
        row[x * 3] = BYTE(p);
        row[x * 3 + 1] = BYTE(p >> 8);
        row[x * 3 + 2] = BYTE(p >> 16);
        break;
      default: {
        DWORD v = p;
        // Without masks the pixel is stored whole, so its top byte reaches the DIB too.
        if (fields) {
          auto put = [&](DWORD m, DWORD c8) {
            int bits = maskBits(m);
            return ((c8 >> (8 - std::min(bits, 8))) << maskShift(m)) & m;
          };
          v = put(masks[0], (p >> 16) & 0xFF) | put(masks[1], (p >> 8) & 0xFF) | put(masks[2], p & 0xFF);
        }
        std::memcpy(row + x * 4, &v, 4);
      }
    }
  }
}

}  // namespace gdi

using namespace gdi;

namespace {
// A rop3 byte is a truth table indexed by pattern, source and destination bits, with pattern as
// the highest. The pattern matters when the upper half differs from the lower: 0xF0 (PATCOPY)
// does, 0xCC (SRCCOPY) doesn't.
bool usesPattern(uint8_t r) { return ((r >> 4) & 0x0F) != (r & 0x0F); }
// Compares the table entries with the source bit set (2, 3, 6, 7) to those with it clear (0, 1, 4,
// 5). For 0xCC that is 0x33 against 0, so the source is used; for 0xF0 it is 0x30 against 0x30, so
// it isn't.
bool usesSource(uint8_t r) { return ((r >> 2) & 0x33) != (r & 0x33); }

// The reading side of transfer: hands out one source pixel at a time, hiding whether it comes from
// the bitmap or a snapshot and converting between monochrome and colour.
struct Source {
  DC* dc = nullptr;
  Bitmap* b = nullptr;
  std::vector<uint32_t> copy;        // when source and destination share a bitmap
  int x0 = 0, y0 = 0, w = 0, h = 0;  // area of `copy` in bitmap coordinates
  // At most one of the two is set; when both bitmaps are monochrome, or neither is, pixels pass
  // through unconverted.
  bool toMono = false, fromMono = false;
  // srcBk comes from the source DC, while dstText and dstBk come from the destination DC.
  uint32_t srcBk = 0, dstText = 0, dstBk = 0xFFFFFF;
  // Takes bitmap coordinates, after mapping. False means there is no source pixel at that place,
  // and transfer then leaves the destination pixel alone.
  bool fetch(int x, int y, uint32_t* out) const {
    if (x < 0 || y < 0 || x >= b->w || y >= b->h) return false;
    uint32_t p;
    if (!copy.empty()) {
      // The snapshot covers just the part of the source area inside the bitmap, so its own bounds
      // have to be checked as well.
      if (x < x0 || y < y0 || x >= x0 + w || y >= y0 + h) return false;
      p = copy[size_t(y - y0) * w + (x - x0)];
    } else {
      p = b->data[size_t(y) * b->w + x];
    }
    p &= 0xFFFFFF;
    // From monochrome, 0 takes the destination's text colour and anything else its background. To
    // monochrome, a pixel equal to the source's background colour turns white and all others
    // black. The top byte is cleared beforehand so that it can't upset the comparison.
    if (fromMono) p = p ? dstBk : dstText;
    else if (toMono) p = p == srcBk ? 0xFFFFFF : 0;
    *out = p;
    return true;
  }
};

// Generic (stretching) transfer from src logical rect to dst logical rect.
BOOL transfer(DC* dst, int xd, int yd, int wd, int hd, DC* src, int xs, int ys, int ws, int hs, DWORD rop) {
  // The operation sits in bits 16 to 23 of the rop code: SRCCOPY, 0x00CC0020, gives 0xCC.
  uint8_t r3 = uint8_t((rop >> 16) & 0xFF);
  Bitmap* db = dst->bmp();
  if (!db) return FALSE;
  bool needS = usesSource(r3);
  Source S;
  if (needS) {
    // A missing source is an error only if the operation reads one; PatBlt relies on this when it
    // passes null.
    if (!src || !src->bmp()) return FALSE;
    S.dc = src;
    S.b = src->bmp();
    S.b->pull();
    // The pixels are read directly from memory, so cairo has to finish its pending drawing first.
    if (S.b->surf) cairo_surface_flush(S.b->surf);
    bool dstMono = db->bpp == 1, srcMono = S.b->bpp == 1;
    S.fromMono = srcMono && !dstMono;
    S.toMono = dstMono && !srcMono;
    S.srcBk = toPix(src->s.bk);
    S.dstText = toPix(dst->s.text);
    S.dstBk = toPix(dst->s.bk);
  }
  db->pull();
  if (db->surf) cairo_surface_flush(db->surf);
  // destination in bitmap coordinates, normalised, with mirroring flags
  // A negative extent runs left (up) from the start pixel, which it includes.
  int X0 = devX(dst, wd < 0 ? xd + wd + 1 : xd), Y0 = devY(dst, hd < 0 ? yd + hd + 1 : yd);
  // With xd = 10 and wd = -3, X0 is 8 and W is 3, so pixels 8, 9 and 10 are covered.
  int W = std::abs(wd), H = std::abs(hd);
  if (scaledMapping(dst)) {
    // extents in logical units: map both corners
    int xa = devX(dst, xd), xb = devX(dst, xd + wd), ya = devY(dst, yd), yb = devY(dst, yd + hd);
    X0 = std::min(xa, xb);
    Y0 = std::min(ya, yb);
    W = std::abs(xb - xa);
    H = std::abs(yb - ya);
    // The mapping may itself reverse an axis. From here on just the sign of wd and hd matters, so
    // it is made to tell the direction in device space for the mirror test below.
    if ((xb < xa) != (wd < 0)) wd = -wd;
    if ((yb < ya) != (hd < 0)) hd = -hd;
  }
  // These defaults match the destination size, so an operation without a source never counts as
  // stretching.
  int SX0 = 0, SY0 = 0, SW = W, SH = H;
  bool mirX = false, mirY = false;
  if (needS) {
    SX0 = devX(src, ws < 0 ? xs + ws + 1 : xs);
    SY0 = devY(src, hs < 0 ? ys + hs + 1 : ys);
    SW = std::abs(ws);
    SH = std::abs(hs);
    // Two negative extents cancel out; the image is mirrored when exactly one of the two runs
    // backwards.
    mirX = (wd < 0) != (ws < 0);
    mirY = (hd < 0) != (hs < 0);
    if (SW == 0 || SH == 0) return FALSE;
    // Within one bitmap an overlapping move would read pixels it has already written, so the
    // source area is copied first, cut to the bitmap's edges.
    if (S.b == db) {
      S.x0 = std::max(0, SX0);
      S.y0 = std::max(0, SY0);
      S.w = std::max(0, std::min(db->w, SX0 + SW) - S.x0);
      S.h = std::max(0, std::min(db->h, SY0 + SH) - S.y0);
      S.copy.resize(size_t(S.w) * S.h);
      for (int y = 0; y < S.h; y++)
        std::memcpy(&S.copy[size_t(y) * S.w], db->data + size_t(S.y0 + y) * db->w + S.x0, size_t(S.w) * 4);
    }
  }
  // An empty destination is a success with nothing to draw, and returning here also keeps the
  // divisions by W and H below from meeting zero. An empty source has already failed above.
  if (W == 0 || H == 0) return TRUE;
  bool stretch = needS && (SW != W || SH != H || mirX || mirY);
  Paint pat = brushPaint(dst, dst->s.brush);
  bool needP = usesPattern(r3);
  if (needP && pat.kind == Paint::None) pat = solidPaint(0);  // hollow brush acts as black
  // The clip is a list of rectangles in destination bitmap coordinates; each is intersected with
  // the target area and drawn on its own.
  const auto& eff = effectiveClip(dst);
  for (const RECT& c : eff) {
    int l = std::max<int>(c.left, X0), t = std::max<int>(c.top, Y0);
    int rr = std::min<int>(c.right, X0 + W), bb = std::min<int>(c.bottom, Y0 + H);
    for (int y = t; y < bb; y++) {
      uint32_t* row = db->data + size_t(y) * db->w;
      int sy = SY0 + (y - Y0);
      if (stretch) {
        // Samples at pixel centres. Stretching 2 rows to 4 gives (1, 3, 5, 7) * 2 / 8 = 0, 0, 1,
        // 1. As 2k + 1 stays below 2H, the result stays below SH; 64 bits keep the product from
        // overflowing.
        int iy = int((int64_t(y - Y0) * 2 + 1) * SH / (2 * int64_t(H)));
        if (mirY) iy = SH - 1 - iy;
        sy = SY0 + iy;
      }
      // Fast path for a plain copy at equal size between two different bitmaps. An empty snapshot
      // is what shows that the bitmaps differ, which memcpy needs because its ranges must not
      // overlap. Whole pixels are copied, top byte included.
      if (r3 == 0xCC && !stretch && !S.fromMono && !S.toMono && S.copy.empty()) {
        int sx = SX0 + (l - X0);
        int a = l, e = rr;
        // Where the source starts left of its bitmap, the start moves right on both sides: sx = -3
        // skips three destination pixels, which keep their contents.
        if (sx < 0) {
          a -= sx;
          sx = 0;
        }
        if (sy < 0 || sy >= S.b->h) continue;
        // The run also ends where the source row runs out.
        e = std::min(e, a + (S.b->w - sx));
        if (a < e) std::memcpy(row + a, S.b->data + size_t(sy) * S.b->w + sx, size_t(e - a) * 4);
        continue;
      }
      for (int x = l; x < rr; x++) {
        uint32_t s = 0, p = 0;
        if (needS) {
          int sx = SX0 + (x - X0);
          if (stretch) {
            int ix = int((int64_t(x - X0) * 2 + 1) * SW / (2 * int64_t(W)));
            if (mirX) ix = SW - 1 - ix;
            sx = SX0 + ix;
          }
          // Outside the source bitmap the destination pixel is kept, as on the fast path.
          if (!S.fetch(sx, sy, &s)) continue;
        }
        // Where the brush supplies no pixel the destination shows through unchanged.
        if (needP && !brushPixelAt(dst, pat, x, y, &p)) continue;
        row[x] = r3 == 0xCC ? s : rop3Apply(r3, p, s, row[x] & 0xFFFFFF);
      }
    }
  }
  // The pixels were changed behind cairo's back, so it must be told to drop anything it has cached
  // for the surface.
  if (db->surf) cairo_surface_mark_dirty(db->surf);
  db->push();
  monoFix(db);
  return TRUE;
}

// The source pixels of a copy onto `dest`: the source's own, or a snapshot in
// `snapshot` when both are one bitmap, so that what is written is never read.
const uint32_t* sourcePixels(Bitmap* source, Bitmap* dest, std::vector<uint32_t>* snapshot) {
  if (source != dest) return source->data;
  // The whole bitmap is copied, so the caller's offsets hold for either pointer. The result is
  // valid only while `snapshot` lives and stays unmodified.
  snapshot->assign(source->data, source->data + size_t(source->w) * source->h);
  return snapshot->data();
}
}  // namespace

// Fills through transfer with no source DC, combining the selected brush with what is already
// there.
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  GDI_RECORD(hdc, "PatBlt", x, y, w, h, int(rop));
  DC* dc = toDC(hdc);
  if (!dc) return FALSE;
  uint8_t r3 = uint8_t((rop >> 16) & 0xFF);
  // Operations that need a source are refused: PATCOPY passes, SRCCOPY returns FALSE.
  if (usesSource(r3)) return FALSE;
  return transfer(dc, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
}

// Passes the same extents for both sides, so transfer stretches only if the destination's mapping
// scales them. A null hsrc is accepted for operations that read no source, but a non-null handle
// that isn't a DC fails.
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hsrc, int x1, int y1, DWORD rop) {
  GDI_RECORD(hdc, "BitBlt", x, y, cx, cy, x1, y1, int(rop));
  DC* dc = toDC(hdc);
  if (!dc) return FALSE;
  DC* src = hsrc ? toDC(hsrc) : nullptr;
  if (hsrc && !src) return FALSE;
  return transfer(dc, x, y, cx, cy, src, x1, y1, cx, cy, rop);
}

// Opposite signs in the two widths or heights mirror the image: wd = -10 with ws = 10 flips it
// left to right.
BOOL StretchBlt(HDC hdc, int xd, int yd, int wd, int hd, HDC hsrc, int xs, int ys, int ws, int hs, DWORD rop) {
  GDI_RECORD(hdc, "StretchBlt", xd, yd, wd, hd, xs, ys, ws, hs, int(rop));
  DC* dc = toDC(hdc);
  if (!dc) return FALSE;
  DC* src = hsrc ? toDC(hsrc) : nullptr;
  if (hsrc && !src) return FALSE;
  return transfer(dc, xd, yd, wd, hd, src, xs, ys, ws, hs, rop);
}

// Sends each pixel through transfer as a 1 by 1 block, so clipping, mapping and monochrome
// conversion work as in BitBlt, at the price of a full transfer per pixel. The mask must be a 1
// bpp bitmap.
BOOL MaskBlt(HDC hdc, int x, int y, int cx, int cy, HDC hsrc, int x1, int y1, HBITMAP mask, int xm, int ym, DWORD rop) {
  GDI_RECORD(hdc, "MaskBlt", x, y, cx, cy, x1, y1, xm, ym, int(rop));
  if (!mask) return BitBlt(hdc, x, y, cx, cy, hsrc, x1, y1, rop & 0x00FFFFFF);
  DC* dc = toDC(hdc);
  DC* src = hsrc ? toDC(hsrc) : nullptr;
  Bitmap* m = as<Bitmap>(mask, OBJ_BITMAP);
  if (!dc || !m || m->bpp != 1) return FALSE;
  // Foreground rop where the mask is 1, background rop where it is 0.
  DWORD fore = rop & 0x00FFFFFF;
  DWORD back = ((rop >> 8) & 0x00FF0000) | 0xAA0029;
  for (int j = 0; j < cy; j++)
    for (int i = 0; i < cx; i++) {
      int mx = xm + i, my = ym + j;
      // Positions outside the mask bitmap count as 0.
      bool bit = mx >= 0 && my >= 0 && mx < m->w && my < m->h && (m->data[size_t(my) * m->w + mx] & 0xFFFFFF);
      transfer(dc, x + i, y + j, 1, 1, src, x1 + i, y1 + j, 1, 1, bit ? fore : back);
    }
  return TRUE;
}

// Blends at the destination size, sampling the source at pixel centres as transfer does. Negative
// extents are rejected, so there is no mirroring here.
BOOL AlphaBlend(HDC hdc, int xd, int yd, int wd, int hd, HDC hsrc, int xs, int ys, int ws, int hs, BLENDFUNCTION fn) {
  GDI_RECORD(hdc, "AlphaBlend", xd, yd, wd, hd, xs, ys, ws, hs, fn.SourceConstantAlpha, fn.AlphaFormat);
  DC* dc = toDC(hdc);
  DC* src = toDC(hsrc);
  if (!dc || !src || !dc->bmp() || !src->bmp()) return FALSE;
  if (wd < 0 || hd < 0 || ws < 0 || hs < 0 || fn.BlendOp != AC_SRC_OVER) return FALSE;
  Bitmap* sb = src->bmp();
  Bitmap* db = dc->bmp();
  int SX0 = devX(src, xs), SY0 = devY(src, ys);
  // The source area must lie wholly inside its bitmap. The inner loop depends on this, since it
  // indexes sdata without a bounds check.
  if (SX0 < 0 || SY0 < 0 || SX0 + ws > sb->w || SY0 + hs > sb->h) return FALSE;
  if (wd == 0 || hd == 0 || ws == 0 || hs == 0) return TRUE;
  sb->pull();
  db->pull();
  if (sb->surf) cairo_surface_flush(sb->surf);
  if (db->surf) cairo_surface_flush(db->surf);
  std::vector<uint32_t> copy;
  const uint32_t* sdata = sourcePixels(sb, db, &copy);
  int X0 = devX(dc, xd), Y0 = devY(dc, yd);
  // An extent that scales down to 0 leaves the loops below empty, so the divisions by wd and hd
  // aren't reached.
  if (scaledMapping(dc)) {
    wd = std::abs(devX(dc, xd + wd) - X0);
    hd = std::abs(devY(dc, yd + hd) - Y0);
  }
  unsigned sca = fn.SourceConstantAlpha;
  bool perPixel = fn.AlphaFormat & AC_SRC_ALPHA;
  for (const RECT& c : effectiveClip(dc)) {
    int l = std::max<int>(c.left, X0), t = std::max<int>(c.top, Y0);
    int rr = std::min<int>(c.right, X0 + wd), bb = std::min<int>(c.bottom, Y0 + hd);
    for (int y = t; y < bb; y++) {
      int sy = SY0 + int((int64_t(y - Y0) * 2 + 1) * hs / (2 * int64_t(hd)));
      uint32_t* row = db->data + size_t(y) * db->w;
      for (int x = l; x < rr; x++) {
        int sx = SX0 + int((int64_t(x - X0) * 2 + 1) * ws / (2 * int64_t(wd)));
        uint32_t s = sdata[size_t(sy) * sb->w + sx], d = row[x];
        unsigned sa = perPixel ? ((s >> 24) & 0xFF) : 255;
        // For sa = 128 and sca = 255 the product is 128, which leaves 127 of 255 for the
        // destination.
        unsigned keep = 255 - (sa * sca + 127) / 255;  // share of the destination
        uint32_t out = 0;
        for (int sh = 0; sh < 24; sh += 8) {
          unsigned sc = (s >> sh) & 0xFF, dcv = (d >> sh) & 0xFF;
          // In per-pixel mode the source colour isn't multiplied by its own alpha, so it must come
          // premultiplied: sc = 100, alpha 128 over 200 gives 100 + 100 = 200. With constant alpha
          // alone, 200 over 100 at 128 gives (25600 + 12700 + 127) / 255 = 150.
          unsigned v =
              perPixel ? (sc * sca + 127) / 255 + (dcv * keep + 127) / 255 : (sc * sca + dcv * (255 - sca) + 127) / 255;
          // A source channel larger than its alpha could push the sum past 255 and spill into the
          // next channel, hence the cap.
          out |= std::min(255u, v) << sh;
        }
        // `out` holds three channels, so the destination's top byte becomes 0.
        row[x] = out;
      }
    }
  }
  if (db->surf) cairo_surface_mark_dirty(db->surf);
  db->push();
  monoFix(db);
  return TRUE;
}

// Copies the pixels that differ from one key colour, scaling with the same centre sampling as
// AlphaBlend. Unlike there, zero extents fail, and source positions outside the bitmap are skipped
// rather than refused.
BOOL TransparentBlt(HDC hdc, int xd, int yd, int wd, int hd, HDC hsrc, int xs, int ys, int ws, int hs,
                    UINT crTransparent) {
  GDI_RECORD(hdc, "TransparentBlt", xd, yd, wd, hd, xs, ys, ws, hs);
  GDI_RECORD_DO(color(crTransparent));
  DC* dc = toDC(hdc);
  DC* src = toDC(hsrc);
  if (!dc || !src || !dc->bmp() || !src->bmp()) return FALSE;
  if (wd <= 0 || hd <= 0 || ws <= 0 || hs <= 0) return FALSE;
  Bitmap* sb = src->bmp();
  Bitmap* db = dc->bmp();
  sb->pull();
  db->pull();
  if (sb->surf) cairo_surface_flush(sb->surf);
  if (db->surf) cairo_surface_flush(db->surf);
  // The key is brought into pixel form once, so that the loop can compare plain integers.
  uint32_t key = toPix(resolveColor(crTransparent));
  int SX0 = devX(src, xs), SY0 = devY(src, ys), X0 = devX(dc, xd), Y0 = devY(dc, yd);
  if (scaledMapping(dc)) {
    wd = std::abs(devX(dc, xd + wd) - X0);
    hd = std::abs(devY(dc, yd + hd) - Y0);
    // Extents that were positive in logical units can still map to no pixels; that is a success.
    if (wd == 0 || hd == 0) return TRUE;
  }
  std::vector<uint32_t> copy;
  const uint32_t* sdata = sourcePixels(sb, db, &copy);
  for (const RECT& c : effectiveClip(dc)) {
    int l = std::max<int>(c.left, X0), t = std::max<int>(c.top, Y0);
    int rr = std::min<int>(c.right, X0 + wd), bb = std::min<int>(c.bottom, Y0 + hd);
    for (int y = t; y < bb; y++) {
      int sy = SY0 + int((int64_t(y - Y0) * 2 + 1) * hs / (2 * int64_t(hd)));
      if (sy < 0 || sy >= sb->h) continue;
      uint32_t* row = db->data + size_t(y) * db->w;
      for (int x = l; x < rr; x++) {
        int sx = SX0 + int((int64_t(x - X0) * 2 + 1) * ws / (2 * int64_t(wd)));
        if (sx < 0 || sx >= sb->w) continue;
        uint32_t s = sdata[size_t(sy) * sb->w + sx] & 0xFFFFFF;
        // A monochrome source is coloured before the key test, so the key is compared with the
        // destination's text and background colours, not with black and white.
        if (sb->bpp == 1 && db->bpp != 1) s = s ? toPix(dc->s.bk) : toPix(dc->s.text);
        if (s != key) row[x] = s;
      }
    }
  }
  if (db->surf) cairo_surface_mark_dirty(db->surf);
  db->push();
  monoFix(db);
  return TRUE;
}

// Interpolates vertex colours over rectangles or triangles. Both modes share `put` for clipping
// and `col` for reading a channel; the mesh type follows from `mode`.
BOOL GradientFill(HDC hdc, PTRIVERTEX v, ULONG nv, PVOID mesh, ULONG nm, ULONG mode) {
  GDI_RECORD(hdc, "GradientFill", int(mode));
  // The loop condition starts with on(), so nothing is walked unless the call is being recorded.
  for (ULONG i = 0; gdiRec_.on() && v && i < nv; i++) gdiRec_.args({int(v[i].x), int(v[i].y)});
  DC* dc = toDC(hdc);
  if (!dc || !v || !mesh || !dc->bmp()) return FALSE;
  Bitmap* b = dc->bmp();
  b->pull();
  if (b->surf) cairo_surface_flush(b->surf);
  const auto& eff = effectiveClip(dc);
  // Writes one pixel if a clip rectangle contains it, clamping each channel before rounding so
  // that it can't overflow into its neighbour.
  auto put = [&](int x, int y, double r, double g, double bl) {
    for (const RECT& c : eff)
      if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) {
        uint32_t p = (uint32_t(std::lround(std::min(255.0, std::max(0.0, r)))) << 16) |
                     (uint32_t(std::lround(std::min(255.0, std::max(0.0, g)))) << 8) |
                     uint32_t(std::lround(std::min(255.0, std::max(0.0, bl))));
        b->data[size_t(y) * b->w + x] = p;
        return;
      }
  };
  // Vertex channels are 16 bits wide with the colour in the upper byte: 0x8000 becomes 128.0 and
  // 0xFF00 becomes 255.0.
  auto col = [](const TRIVERTEX& t, int i) { return (i == 0 ? t.Red : i == 1 ? t.Green : t.Blue) / 256.0; };
  if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
    auto* rects = static_cast<GRADIENT_RECT*>(mesh);
    for (ULONG k = 0; k < nm; k++) {
      // Mesh entries are indices supplied by the caller, so they are checked before the vertex
      // array is read.
      if (rects[k].UpperLeft >= nv || rects[k].LowerRight >= nv) return FALSE;
      TRIVERTEX a = v[rects[k].UpperLeft], z = v[rects[k].LowerRight];
      int x0 = devX(dc, a.x), y0 = devY(dc, a.y), x1 = devX(dc, z.x), y1 = devY(dc, z.y);
      if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(a, z);
      }
      if (y0 > y1) std::swap(y0, y1);
      bool horiz = mode == GRADIENT_FILL_RECT_H;
      int span = horiz ? x1 - x0 : y1 - y0;
      // An empty span has nothing to draw and would divide by zero below.
      if (span <= 0) continue;
      // effBox just narrows the loops; `put` still tests the individual clip rectangles.
      int l = std::max<int>(x0, dc->effBox.left), r = std::min<int>(x1, dc->effBox.right);
      int t = std::max<int>(y0, dc->effBox.top), bt = std::min<int>(y1, dc->effBox.bottom);
      for (int y = t; y < bt; y++)
        for (int x = l; x < r; x++) {
          // The fraction starts at 0 and stays short of 1, as the far edge is excluded: 25 pixels
          // into a span of 100 gives 0.25.
          double f = double(horiz ? x - x0 : y - y0) / span;
          put(x, y, col(a, 0) + (col(z, 0) - col(a, 0)) * f, col(a, 1) + (col(z, 1) - col(a, 1)) * f,
              col(a, 2) + (col(z, 2) - col(a, 2)) * f);
        }
    }
  } else if (mode == GRADIENT_FILL_TRIANGLE) {
    auto* tris = static_cast<GRADIENT_TRIANGLE*>(mesh);
    for (ULONG k = 0; k < nm; k++) {
      ULONG ids[3] = {tris[k].Vertex1, tris[k].Vertex2, tris[k].Vertex3};
      if (ids[0] >= nv || ids[1] >= nv || ids[2] >= nv) return FALSE;
      double X[3], Y[3];
      for (int i = 0; i < 3; i++) {
        X[i] = devX(dc, v[ids[i]].x);
        Y[i] = devY(dc, v[ids[i]].y);
      }
      // Twice the signed area of the triangle. It is zero when the corners lie on one line, and
      // such a triangle is skipped because the weights divide by it.
      double den = (Y[1] - Y[2]) * (X[0] - X[2]) + (X[2] - X[1]) * (Y[0] - Y[2]);
      if (den == 0) continue;
      // The bounding box is rounded outwards so that partly covered pixels get tested too.
      int l = int(std::floor(std::min({X[0], X[1], X[2]}))), r = int(std::ceil(std::max({X[0], X[1], X[2]})));
      int t = int(std::floor(std::min({Y[0], Y[1], Y[2]}))), bt = int(std::ceil(std::max({Y[0], Y[1], Y[2]})));
      l = std::max<int>(l, dc->effBox.left);
      r = std::min<int>(r, dc->effBox.right);
      t = std::max<int>(t, dc->effBox.top);
      bt = std::min<int>(bt, dc->effBox.bottom);
      for (int y = t; y < bt; y++)
        for (int x = l; x < r; x++) {
          double px = x + 0.5, py = y + 0.5;
          // w0, w1 and w2 say how near the pixel centre is to each corner and add up to 1. For
          // corners (0,0), (4,0), (0,4), den is 16 and pixel (0,0) gets 0.75, 0.125 and 0.125.
          // Dividing by the signed den makes either winding order work.
          double w0 = ((Y[1] - Y[2]) * (px - X[2]) + (X[2] - X[1]) * (py - Y[2])) / den;
          double w1 = ((Y[2] - Y[0]) * (px - X[2]) + (X[0] - X[2]) * (py - Y[2])) / den;
          double w2 = 1 - w0 - w1;
          // A negative weight means the centre is outside. Zero is accepted, so a centre exactly
          // on an edge shared by two triangles is drawn by both and keeps the later colour.
          if (w0 < 0 || w1 < 0 || w2 < 0) continue;
          double c[3];
          for (int i = 0; i < 3; i++) c[i] = w0 * col(v[ids[0]], i) + w1 * col(v[ids[1]], i) + w2 * col(v[ids[2]], i);
          put(x, y, c[0], c[1], c[2]);
        }
    }
  } else {
    return FALSE;
  }
  if (b->surf) cairo_surface_mark_dirty(b->surf);
  b->push();
  monoFix(b);
  return TRUE;
}

// ---- DIBs -------------------------------------------------------------------------
namespace {
// A BITMAPINFO taken apart by readInfo, in the form the row converters take. `h` is positive here;
// the direction is kept in `bottomUp`.
struct DibInfo {
  int w = 0, h = 0, bpp = 0;
  bool bottomUp = true;
  // Stays zero for BI_RGB, which the converters read as "use the default layout".
  DWORD masks[3] = {0, 0, 0};
  // Empty above 8 bpp.
  std::vector<RGBQUAD> pal;
  int stride = 0;
};

// Checks the header before writing anything, so `d` is untouched when the result is false.
bool readInfo(const BITMAPINFO* bmi, UINT usage, DibInfo& d) {
  if (!bmi) return false;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) && h.biSize != 12) return false;
  // The limits keep the stride arithmetic within int: 32768 pixels at 32 bpp are 2^20 bits.
  if (h.biWidth <= 0 || h.biWidth > 32768 || h.biHeight == 0 || h.biHeight > 32768 || h.biHeight < -32768) return false;
  if (!dibFormatOk(h.biBitCount, h.biCompression)) return false;
  d.w = h.biWidth;
  d.h = std::abs(h.biHeight);
  d.bpp = h.biBitCount;
  d.bottomUp = h.biHeight > 0;
  d.stride = dibStrideFor(d.w, d.bpp);
  const BYTE* after = reinterpret_cast<const BYTE*>(bmi) + h.biSize;
  if (h.biCompression == BI_BITFIELDS) {
    // The three masks lie between the header and whatever follows it, so `after` has to move past
    // them.
    std::memcpy(d.masks, after, sizeof d.masks);
    after += sizeof d.masks;
  }
  if (d.bpp <= 8) {
    // A biClrUsed of 0 stands for a full table, 256 entries at 8 bpp; larger counts are cut to
    // what the depth can index.
    int n = h.biClrUsed ? int(std::min<DWORD>(h.biClrUsed, 1u << d.bpp)) : (1 << d.bpp);
    d.pal.resize(size_t(n));
    if (usage == DIB_PAL_COLORS) {
      // indices into the default palette: black and white only
      const WORD* idx = reinterpret_cast<const WORD*>(after);
      for (int i = 0; i < n; i++) {
        BYTE v = idx[i] ? 255 : 0;
        d.pal[size_t(i)] = RGBQUAD{v, v, v, 0};
      }
    } else {
      std::memcpy(d.pal.data(), after, size_t(n) * sizeof(RGBQUAD));
    }
  }
  return true;
}
}  // namespace

// The bitmap works in 32 bpp whatever the DIB's depth; the caller's format is kept beside it in
// the dib fields. Section handles aren't supported and yield null. The pointer returned in `bits`
// is memory the bitmap owns, so the caller must not free it.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section, DWORD offset) {
  if (bits) *bits = nullptr;
  DibInfo d;
  if (!readInfo(bmi, usage, d) || section) return nullptr;
  Bitmap* b = newBitmap(d.w, d.h, 32);
  b->dib = true;
  b->bottomUp = d.bottomUp;
  b->dibBpp = d.bpp;
  b->dibStride = d.stride;
  b->pal = d.pal;
  std::memcpy(b->masks, d.masks, sizeof d.masks);
  bool plain32 = d.bpp == 32 && !(d.masks[0] | d.masks[1] | d.masks[2]);
  // A top-down 32 bpp DIB without masks has the same layout as `data`, so the caller can be given
  // those pixels directly. Any other format needs a second buffer in the DIB's own layout.
  b->shared = plain32 && !d.bottomUp;
  if (b->shared) {
    if (bits) *bits = b->data;
  } else {
    b->userOwn.assign(size_t(d.stride) * d.h, 0);
    // Points into userOwn, which therefore must not be resized while the caller may hold this
    // address.
    b->userBits = b->userOwn.data();
    b->pull();
    if (bits) *bits = b->userBits;
  }
  (void)offset;
  return reinterpret_cast<HBITMAP>(b);
}

// Converts the given scans into the bitmap and returns how many were stored. Scans that fall
// outside the bitmap are skipped and not counted.
int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage) {
  Bitmap* b = as<Bitmap>(hbm, OBJ_BITMAP);
  DibInfo d;
  if (!b || !bits || !readInfo(bmi, usage, d)) return 0;
  b->pull();
  if (b->surf) cairo_surface_flush(b->surf);
  std::vector<uint32_t> row(static_cast<size_t>(d.w));
  int copied = 0;
  for (UINT i = 0; i < lines; i++) {
    int scan = int(start + i);  // counted from the bottom for bottom-up DIBs
    if (scan >= d.h) break;
    // In a bottom-up DIB of height 10, scan 0 is row 9.
    int y = d.bottomUp ? d.h - 1 - scan : scan;
    if (y < 0 || y >= b->h) continue;
    // `bits` begins at scan `start`, not at scan 0, so the offset is counted by i.
    const BYTE* src = static_cast<const BYTE*>(bits) + size_t(i) * d.stride;
    dibRowToPix(src, d.w, d.bpp, d.pal.data(), int(d.pal.size()), d.masks, row.data());
    // There is no scaling: a wider DIB is cut off, and a narrower one leaves the rest of the row
    // as it was.
    int n = std::min(d.w, b->w);
    for (int x = 0; x < n; x++) b->data[size_t(y) * b->w + x] = row[size_t(x)];
    copied++;
  }
  if (b->surf) cairo_surface_mark_dirty(b->surf);
  monoFix(b);
  b->push();
  return copied;
}

// Works in three ways: null bits with a zero bit count describes the bitmap, null bits with a
// format completes the header and tables for it, and otherwise the scans are converted into
// `bits`. The first two return 1, the last the number of scans.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO bmi, UINT usage) {
  Bitmap* b = as<Bitmap>(hbm, OBJ_BITMAP);
  if (!b || !bmi) return 0;
  BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  b->pull();
  if (b->surf) cairo_surface_flush(b->surf);
  if (!bits && h.biBitCount == 0) {
    h.biWidth = b->w;
    h.biHeight = b->h;
    h.biPlanes = 1;
    h.biBitCount = WORD(b->bpp == 1 ? 1 : 32);
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(dibStrideFor(b->w, h.biBitCount)) * DWORD(b->h);
    h.biClrUsed = 0;
    return 1;
  }
  int bpp = h.biBitCount;
  if (!dibFormatOk(bpp, h.biCompression) && !(bpp == 32 && h.biCompression == BI_BITFIELDS)) return 0;
  if (h.biWidth <= 0 || h.biHeight == 0) return 0;
  // colour table for palette formats: black/white for 1 bpp, a grey ramp otherwise
  if (bpp <= 8) {
    int n = 1 << bpp;
    for (int i = 0; i < n; i++) {
      // Spreads the entries evenly from 0 to 255: at 4 bpp the step is 17, at 1 bpp just black and
      // white. The caller's structure must have room for all 1 << bpp entries.
      BYTE v = BYTE(i * 255 / (n - 1));
      bmi->bmiColors[i] = RGBQUAD{v, v, v, 0};
    }
  }
  DWORD masks[3] = {0, 0, 0};
  if (h.biCompression == BI_BITFIELDS) {
    if (bpp == 16) {
      // The bitfield layouts are fixed here and written back to the caller: 5-6-5 for 16 bpp and
      // one byte per channel for 32 bpp.
      masks[0] = 0xF800;
      masks[1] = 0x07E0;
      masks[2] = 0x001F;
    } else {
      masks[0] = 0xFF0000;
      masks[1] = 0x00FF00;
      masks[2] = 0x0000FF;
    }
    std::memcpy(reinterpret_cast<BYTE*>(bmi) + h.biSize, masks, sizeof masks);
  }
  int w = h.biWidth, hh = std::abs(h.biHeight);
  bool bottomUp = h.biHeight > 0;
  int stride = dibStrideFor(w, bpp);
  h.biSizeImage = DWORD(stride) * DWORD(hh);
  if (!bits) return 1;
  std::vector<uint32_t> row(static_cast<size_t>(w));
  int copied = 0;
  for (UINT i = 0; i < lines; i++) {
    int scan = int(start + i);
    if (scan >= hh) break;
    int y = bottomUp ? hh - 1 - scan : scan;
    // The requested size may exceed the bitmap; pixels beyond it read as 0.
    for (int x = 0; x < w; x++) row[size_t(x)] = (y < b->h && x < b->w) ? b->data[size_t(y) * b->w + x] : 0;
    pixRowToDib(row.data(), w, bpp, bmi->bmiColors, bpp <= 8 ? (1 << bpp) : 0, masks,
                static_cast<BYTE*>(bits) + size_t(i) * stride);
    copied++;
  }
  return copied;
}

// The size comes from bmih while the pixels are read by way of bmi, and only when CBM_INIT is set.
// The result has the format of a bitmap compatible with hdc, not that of the DIB.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* bmih, DWORD init, const void* bits, const BITMAPINFO* bmi,
                       UINT usage) {
  if (!bmih || bmih->biWidth <= 0 || bmih->biHeight == 0) return nullptr;
  HBITMAP b = CreateCompatibleBitmap(hdc, bmih->biWidth, std::abs(bmih->biHeight));
  if (b && (init & CBM_INIT) && bits && bmi) SetDIBits(hdc, b, 0, UINT(std::abs(bmih->biHeight)), bits, bmi, usage);
  return b;
}

// Unpacks the whole DIB into a temporary 32 bpp bitmap and lets StretchBlt do the scaling,
// clipping and rop. Returns the number of source scans, not the height drawn.
int StretchDIBits(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  GDI_RECORD(hdc, "StretchDIBits", xd, yd, wd, hd, xs, ys, ws, hs);
  DibInfo d;
  if (!toDC(hdc) || !bits || !readInfo(bmi, usage, d)) return 0;
  HBITMAP tmp = PlatformCreateBitmap32(d.w, d.h, nullptr);
  SetDIBits(hdc, tmp, 0, UINT(d.h), bits, bmi, usage);
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, tmp);
  // source y counts from the bottom of a bottom-up DIB
  int sy = d.bottomUp ? d.h - ys - hs : ys;
  // With d.h = 10, ys = 2 and hs = 3, sy is 5, so rows 5 to 7 are read, which hold scans 4 down to
  // 2.
  BOOL ok = StretchBlt(hdc, xd, yd, wd, hd, mem, xs, sy, ws, hs, rop);
  // The temporary bitmap has to be deselected before it can be deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(tmp);
  return ok ? std::abs(hs) : 0;
}

int SetDIBitsToDevice(HDC hdc, int xd, int yd, DWORD w, DWORD h, int xs, int ys, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* bmi, UINT usage) {
  GDI_RECORD(hdc, "SetDIBitsToDevice", xd, yd, int(w), int(h), xs, ys);
  DibInfo d;
  // Refusing a startScan at or past the height also keeps the unsigned subtraction below from
  // wrapping round.
  if (!toDC(hdc) || !bits || !readInfo(bmi, usage, d) || startScan >= UINT(d.h)) return 0;
  // `bits` holds the scans startScan .. startScan+lines-1 (counted from the
  // bottom for a bottom-up DIB); place them in a full-height image.
  lines = std::min<UINT>(lines, UINT(d.h) - startScan);
  HBITMAP tmp = PlatformCreateBitmap32(d.w, d.h, nullptr);
  Bitmap* t = as<Bitmap>(tmp, OBJ_BITMAP);
  std::vector<uint32_t> row(static_cast<size_t>(d.w));
  for (UINT i = 0; i < lines; i++) {
    int scan = int(startScan + i);
    int y = d.bottomUp ? d.h - 1 - scan : scan;
    dibRowToPix(static_cast<const BYTE*>(bits) + size_t(i) * d.stride, d.w, d.bpp, d.pal.data(), int(d.pal.size()),
                d.masks, row.data());
    // The temporary bitmap is exactly d.w wide, so a converted row fits as a whole.
    std::memcpy(t->data + size_t(y) * t->w, row.data(), size_t(d.w) * 4);
  }
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, tmp);
  int sy = d.bottomUp ? d.h - ys - int(h) : ys;
  BOOL ok = BitBlt(hdc, xd, yd, int(w), int(h), mem, xs, sy, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(tmp);
  return ok ? int(lines) : 0;
}

// ---- icons -------------------------------------------------------------------------
namespace {
// A full copy, top bytes included, owned by the caller. Null gives null, so an icon without a
// colour image needs no special case.
Bitmap* cloneBitmap(Bitmap* s) {
  if (!s) return nullptr;
  s->pull();
  if (s->surf) cairo_surface_flush(s->surf);
  Bitmap* b = newBitmap(s->w, s->h, s->bpp);
  std::memcpy(b->data, s->data, size_t(s->w) * s->h * 4);
  return b;
}
}  // namespace

// The icon gets its own copies of both bitmaps, so the caller keeps and must still delete those it
// passed in. The mask is required; the colour image is optional, but a non-null handle that isn't
// a bitmap fails.
HICON CreateIconIndirect(PICONINFO info) {
  if (!info || !info->hbmMask) return nullptr;
  Bitmap* mask = as<Bitmap>(info->hbmMask, OBJ_BITMAP);
  Bitmap* color = info->hbmColor ? as<Bitmap>(info->hbmColor, OBJ_BITMAP) : nullptr;
  if (!mask || (info->hbmColor && !color)) return nullptr;
  auto* ic = new Icon();
  ic->type = OBJ_ICON_INTERNAL;
  ic->fIcon = info->fIcon;
  ic->hotX = info->xHotspot;
  ic->hotY = info->yHotspot;
  ic->mask = cloneBitmap(mask);
  ic->color = cloneBitmap(color);
  if (ic->color) {
    // A colour image with any non-zero alpha is drawn by its alpha channel.
    size_t n = size_t(ic->color->w) * ic->color->h;
    for (size_t i = 0; i < n; i++)
      if (ic->color->data[i] & 0xFF000000u) {
        ic->alpha = true;
        break;
      }
  }
  // Registered last, once every field is filled in.
  registerObject(ic);
  return reinterpret_cast<HICON>(ic);
}

BOOL DestroyIcon(HICON h) {
  Icon* ic = as<Icon>(h, OBJ_ICON_INTERNAL);
  // A stock icon is left alive and still reports success; a handle that isn't an icon reports
  // FALSE.
  if (!ic || ic->stock) return ic != nullptr;
  destroyObject(ic);
  return TRUE;
}

// Hands out fresh copies that the caller must delete. hbmColor is null for an icon without a
// colour image.
BOOL GetIconInfo(HICON h, PICONINFO info) {
  Icon* ic = as<Icon>(h, OBJ_ICON_INTERNAL);
  if (!ic || !info) return FALSE;
  info->fIcon = ic->fIcon;
  info->xHotspot = ic->hotX;
  info->yHotspot = ic->hotY;
  info->hbmMask = reinterpret_cast<HBITMAP>(cloneBitmap(ic->mask));
  info->hbmColor = reinterpret_cast<HBITMAP>(cloneBitmap(ic->color));
  return TRUE;
}

HICON CopyIcon(HICON h) {
  ICONINFO ii;
  if (!GetIconInfo(h, &ii)) return nullptr;
  HICON c = CreateIconIndirect(&ii);
  // CreateIconIndirect has made copies of its own, so the pair from GetIconInfo must be released
  // here, whether or not it succeeded.
  DeleteObject(ii.hbmMask);
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  return c;
}

// Draws either by alpha or by the classic pair of steps, AND with the mask and then XOR with the
// image. A valid flicker brush sends both through an off-screen buffer.
BOOL DrawIconEx(HDC hdc, int x, int y, HICON h, int cx, int cy, UINT step, HBRUSH flicker, UINT flags) {
  GDI_RECORD(hdc, "DrawIconEx", x, y, cx, cy, int(flags));
  DC* dc = toDC(hdc);
  Icon* ic = as<Icon>(h, OBJ_ICON_INTERNAL);
  if (!dc || !ic) return FALSE;
  int iw = ic->color ? ic->color->w : ic->mask->w;
  // Without a colour image the mask is twice the icon's height, with the AND half above the XOR
  // half: a 32 by 64 mask is a 32 by 32 icon.
  int ih = ic->color ? ic->color->h : ic->mask->h / 2;
  if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : iw;
  if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : ih;
  // With neither the mask nor the image bit given, both are drawn.
  if (!(flags & DI_NORMAL)) flags |= DI_NORMAL;
  HDC target = hdc;
  HDC buf = nullptr;
  HBITMAP bufBmp = nullptr;
  HGDIOBJ bufOld = nullptr;
  Brush* fl = as<Brush>(flicker, OBJ_BRUSH);
  if (fl) {
    // draw into an off-screen image filled with the brush, then copy it
    buf = CreateCompatibleDC(hdc);
    bufBmp = CreateCompatibleBitmap(hdc, cx, cy);
    bufOld = SelectObject(buf, bufBmp);
    RECT r{0, 0, cx, cy};
    FillRect(buf, &r, flicker);
    target = buf;
  }
  // The buffer holds just the icon, so drawing starts at its corner; x and y come into play in the
  // final copy.
  int tx = fl ? 0 : x, ty = fl ? 0 : y;
  HDC mem = CreateCompatibleDC(target);
  // The alpha channel already says what is transparent, so the mask isn't used on this path.
  if (ic->color && ic->alpha && (flags & DI_IMAGE) && !((flags & DI_NORMAL) == DI_MASK)) {
    HGDIOBJ old = SelectObject(mem, reinterpret_cast<HBITMAP>(ic->color));
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(target, tx, ty, cx, cy, mem, 0, 0, iw, ih, bf);
    SelectObject(mem, old);
  } else {
    HGDIOBJ old = SelectObject(mem, reinterpret_cast<HBITMAP>(ic->mask));
    // A monochrome source is drawn in the target's text and background colours. The mask needs 0
    // as black and 1 as white for the AND to clear the icon's shape and keep what surrounds it.
    COLORREF ot = SetTextColor(target, RGB(0, 0, 0)), ob = SetBkColor(target, RGB(255, 255, 255));
    if (flags & DI_MASK) StretchBlt(target, tx, ty, cx, cy, mem, 0, 0, iw, ih, (flags & DI_IMAGE) ? SRCAND : SRCCOPY);
    if (flags & DI_IMAGE) {
      if (ic->color) {
        SelectObject(mem, reinterpret_cast<HBITMAP>(ic->color));
        // XOR onto the blackened shape gives the image's own colours; black image pixels outside
        // the shape leave the background as it is.
        StretchBlt(target, tx, ty, cx, cy, mem, 0, 0, iw, ih, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
      } else {
        // Starts at row ih, the lower half of the double-height mask.
        StretchBlt(target, tx, ty, cx, cy, mem, 0, ih, iw, ih, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
      }
    }
    // The caller's colours are put back, since the target may be the caller's own DC.
    SetTextColor(target, ot);
    SetBkColor(target, ob);
    SelectObject(mem, old);
  }
  DeleteDC(mem);
  if (fl) {
    // The finished image reaches the screen in a single copy, so the background fill is never
    // visible by itself.
    BitBlt(hdc, x, y, cx, cy, buf, 0, 0, SRCCOPY);
    SelectObject(buf, bufOld);
    DeleteObject(bufBmp);
    DeleteDC(buf);
  }
  return TRUE;
}

// Zero extents together with DI_DEFAULTSIZE make DrawIconEx use the system icon size rather than
// the icon's own.
BOOL DrawIcon(HDC hdc, int x, int y, HICON h) {
  GDI_RECORD(hdc, "DrawIcon", x, y);
  return DrawIconEx(hdc, x, y, h, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}
