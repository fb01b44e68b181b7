#pragma once
// A memory DC on a 32-bit bitmap, cleared to white, with pixel helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "platform/wingdi.h"

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* os) {
  *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

// The colours the tests paint and read back.
const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255),
               kGreen = RGB(0, 255, 0);

class MemDC {
 public:
  MemDC(int w, int h, COLORREF fill = RGB(255, 255, 255)) : w_(w), h_(h) {
    dc = CreateCompatibleDC(nullptr);
    bmp = PlatformCreateBitmap32(w, h, reinterpret_cast<void**>(&bits));
    old = SelectObject(dc, bmp);
    Clear(fill);
  }
  ~MemDC() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  void Clear(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, w_, h_};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  // Reads the bitmap itself, whatever the DC's clip.
  COLORREF At(int x, int y) const {
    GdiFlush();
    uint32_t p = bits[size_t(y) * w_ + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  int Count(COLORREF c, RECT r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; y++)
      for (int x = r.left; x < r.right; x++)
        if (At(x, y) == c) n++;
    return n;
  }
  int Count(COLORREF c) const { return Count(c, RECT{0, 0, w_, h_}); }
  // Bounding box of pixels differing from `bg`; empty rect if none.
  RECT Ink(COLORREF bg = RGB(255, 255, 255)) const {
    RECT r{w_, h_, 0, 0};
    for (int y = 0; y < h_; y++)
      for (int x = 0; x < w_; x++)
        if (At(x, y) != bg) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    if (r.right == 0) return RECT{0, 0, 0, 0};
    return r;
  }
  std::vector<COLORREF> Snapshot() const {
    std::vector<COLORREF> v;
    for (int y = 0; y < h_; y++)
      for (int x = 0; x < w_; x++) v.push_back(At(x, y));
    return v;
  }
  // A busy picture: stripes of several colours, so that XOR mistakes show.
  void Paint() {
    for (int y = 0; y < h_; y++)
      for (int x = 0; x < w_; x++) SetPixelV(dc, x, y, RGB((x * 37) & 0xFF, (y * 53) & 0xFF, ((x + y) * 11) & 0xFF));
  }
  int w() const { return w_; }
  int h() const { return h_; }

  HDC dc;
  HBITMAP bmp;
  uint32_t* bits = nullptr;

 private:
  HGDIOBJ old;
  int w_, h_;
};

// Selects an object for the scope and deletes it afterwards.
class Sel {
 public:
  Sel(HDC dc, HGDIOBJ o) : dc_(dc), o_(o) { old_ = SelectObject(dc, o); }
  ~Sel() {
    SelectObject(dc_, old_);
    DeleteObject(o_);
  }

 private:
  HDC dc_;
  HGDIOBJ o_, old_;
};

inline std::string TempPath(const std::string& name) {
  const char* t = std::getenv("TMPDIR");
  std::string dir = t ? t : "/tmp";
  return dir + "/gdi_" + std::to_string(::getpid()) + "_" + name;
}
