/*
 * Wraps the GDI calls that the controls paint with. An off-screen surface is set up, drawn into
 * and copied to the target, and its destructor undoes the handles in a fixed order. The drawing
 * functions take a device context, create the GDI objects they need and delete them again before
 * they return. Text measuring goes through one small scoped class that borrows the screen DC when
 * the caller has none, and line wrapping is built on the same class.
 */
#include "client/controls/DrawHelpers.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kWeightThin = 100;
constexpr BYTE kGbCharset = GB2312_CHARSET;

int OddSize(int n) { return (n % 2 == 0) ? n + 1 : n; }

void FillTriangle(HDC dc, HBRUSH brush, const POINT (&points)[3]) {
  // Filling a region needs no pen or brush selected into the DC, so there is no selection to undo
  // afterwards.
  HRGN region = ::CreatePolygonRgn(points, 3, WINDING);
  if (!region) return;
  ::FillRgn(dc, region, brush);
  ::DeleteObject(region);
}

// The screen DC when none is given, with the font selected; restores both.
class MeasureDc {
 public:
  MeasureDc(HDC dc, HFONT font) : m_own(dc == nullptr), m_dc(dc ? dc : ::GetDC(nullptr)) {
    // With a null font nothing is selected, and the text is measured in whatever font the DC
    // already holds.
    m_old = font ? ::SelectObject(m_dc, font) : nullptr;
  }
  ~MeasureDc() {
    if (m_old) ::SelectObject(m_dc, m_old);
    if (m_own) ::ReleaseDC(nullptr, m_dc);
  }
  HDC Get() const { return m_dc; }

 private:
  bool m_own;
  HDC m_dc;
  HGDIOBJ m_old;
};
}  // namespace

CMDC::CMDC(HWND window, int width, int height) {
  m_screenDc = ::GetDC(nullptr);
  if (!m_screenDc) return;
  m_memoryDc = ::CreateCompatibleDC(m_screenDc);
  // Either side below 1 replaces both: 300 by 0 takes the whole client size, not a width of 300.
  if (width < 1 || height < 1) {
    RECT client{0, 0, 0, 0};
    ::GetClientRect(window, &client);
    width = client.right - client.left;
    height = client.bottom - client.top;
  }
  m_bitmap = ::CreateCompatibleBitmap(m_screenDc, width, height);
  if (m_memoryDc && m_bitmap) m_oldBitmap = ::SelectObject(m_memoryDc, m_bitmap);
}

CMDC::~CMDC() {
  // GDI does not delete a bitmap that is selected into a DC, so the original one has to go back
  // first.
  if (m_oldBitmap) ::SelectObject(m_memoryDc, m_oldBitmap);
  if (m_bitmap) ::DeleteObject(m_bitmap);
  if (m_memoryDc) ::DeleteDC(m_memoryDc);
  if (m_screenDc) ::ReleaseDC(nullptr, m_screenDc);
}

// The size is read from the clip box of the memory DC, so a clip region set while painting makes
// it smaller. Without a memory DC the size is left untouched.
bool CMDC::GetSize(SIZE& size) const {
  if (!m_memoryDc) return false;
  RECT box;
  ::GetClipBox(m_memoryDc, &box);
  size.cx = box.right - box.left;
  size.cy = box.bottom - box.top;
  return true;
}

// Opaque text output of zero characters paints just the background rectangle, which fills the clip
// box without a brush.
bool CMDC::FillSolid(COLORREF color) {
  if (!m_memoryDc) return false;
  RECT box;
  ::GetClipBox(m_memoryDc, &box);
  ::SetBkColor(m_memoryDc, color);
  ::ExtTextOut(m_memoryDc, 0, 0, ETO_OPAQUE, &box, "", 0, nullptr);
  return true;
}

// Copies only the overlap, unscaled and from the surface's top left corner: a surface of 100 by 50
// into a rectangle of 80 by 60 copies 80 by 50.
void CMDC::BitBltTo(HDC target, RECT rect) const {
  SIZE size{0, 0};
  if (!GetSize(size)) return;
  const int width = std::min<int>(size.cx, rect.right - rect.left);
  const int height = std::min<int>(size.cy, rect.bottom - rect.top);
  ::BitBlt(target, rect.left, rect.top, width, height, m_memoryDc, 0, 0, SRCCOPY);
}

void CMDC::PaintTo(HDC target, HWND window) const {
  if (!target) return;
  RECT client;
  ::GetClientRect(window, &client);
  BitBltTo(target, client);
}

void SetHalftoneMode(HDC dc) { ::SetStretchBltMode(dc, HALFTONE); }

bool GetBitmapSize(HBITMAP bitmap, SIZE& size) {
  BITMAP info{};
  if (!bitmap || !::GetObject(bitmap, sizeof info, &info)) return false;
  size.cx = info.bmWidth;
  size.cy = info.bmHeight;
  return true;
}

void DrawBitmapAlpha(HDC dc, int x, int y, int width, int height, HBITMAP* bitmap, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight, BYTE constantAlpha) {
  if (!bitmap || !*bitmap) return;
  BITMAP info{};
  if (!::GetObject(*bitmap, sizeof info, &info)) return;
  // Only the width is tested for -1; the height passed with it is then ignored.
  if (width == -1) {
    width = info.bmWidth;
    height = info.bmHeight;
  }
  if (sourceWidth == -1) {
    sourceWidth = info.bmWidth;
    sourceHeight = info.bmHeight;
  }
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(memory, *bitmap);
  // AC_SRC_ALPHA expects colours already multiplied by their alpha. At other depths the constant
  // alpha has no effect.
  if (info.bmBitsPixel == 32) {
    BLENDFUNCTION blend{AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
    ::AlphaBlend(dc, x, y, width, height, memory, sourceX, sourceY, sourceWidth, sourceHeight, blend);
  } else {
    ::StretchBlt(dc, x, y, width, height, memory, sourceX, sourceY, sourceWidth, sourceHeight, SRCCOPY);
  }
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
}

HFONT CreateGbFont(int height, const char* face) {
  return ::CreateFont(height, 0, 0, 0, kWeightThin, FALSE, FALSE, FALSE, kGbCharset, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, face);
}

void DrawTextCentered(HDC dc, const char* text, RECT rect, COLORREF color, HFONT font) {
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  const COLORREF oldColor = ::SetTextColor(dc, color);
  ::SetBkMode(dc, TRANSPARENT);
  ::DrawText(dc, text, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SetTextColor(dc, oldColor);
  ::SelectObject(dc, oldFont);
}

void FillRectColor(HDC dc, RECT rect, COLORREF color) {
  HBRUSH brush = ::CreateSolidBrush(color);
  ::FillRect(dc, &rect, brush);
  ::DeleteObject(brush);
}

void FrameRectColor(HDC dc, RECT rect, COLORREF color) {
  HBRUSH brush = ::CreateSolidBrush(color);
  ::FrameRect(dc, &rect, brush);
  ::DeleteObject(brush);
}

HCURSOR SetWindowCursor(HWND window, const char* cursorName, HINSTANCE module) {
  HCURSOR cursor = ::LoadCursor(module, cursorName);
  // Nothing is changed unless the cursor has loaded. Clearing the class cursor then affects every
  // window of that class, not just this one.
  if (!cursor) return nullptr;
  ::SetClassLongPtr(window, GCL_HCURSOR, 0);
  return ::SetCursor(cursor);
}

bool GetTextSize(const char* text, HFONT font, HDC dc, SIZE& size) {
  size.cx = size.cy = 0;
  if (!text) return true;
  MeasureDc measure(dc, font);
  RECT rect{0, 0, 0, 0};
  ::DrawText(measure.Get(), text, -1, &rect, DT_CALCRECT);
  size.cx = rect.right - rect.left;
  size.cy = rect.bottom - rect.top;
  return true;
}

bool GetTextExtentSize(const char* text, HFONT font, HDC dc, SIZE& size) {
  size.cx = size.cy = 0;
  if (!text) return true;
  MeasureDc measure(dc, font);
  ::GetTextExtentPoint32(measure.Get(), text, int(std::strlen(text)), &size);
  return true;
}

// Lines are appended to the list without clearing it, and the result counts only those added here.
// A line's width is the sum of its characters measured one at a time, and a break can fall inside
// a word.
int WrapTextLines(const char* text, int maxWidth, HFONT font, std::list<std::string>& lines) {
  if (!text) return 0;
  MeasureDc measure(nullptr, font);
  int count = 0;
  std::string line;
  int lineWidth = 0;
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < length;) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      lines.push_back(line);
      ++count;
      line.clear();
      lineWidth = 0;
      ++i;
      continue;
    }
    if (c == '\r') {
      ++i;
      continue;
    }
    const bool doubleByte = (c & 0x80) && i + 1 < length && (static_cast<unsigned char>(text[i + 1]) & 0x80);
    const size_t charLength = doubleByte ? 2 : 1;
    SIZE extent{0, 0};
    ::GetTextExtentPoint32(measure.Get(), text + i, int(charLength), &extent);
    // With a width of 20 and characters of 8, two fit (16) and the third would make 24, so it
    // opens the next line.
    if (lineWidth + extent.cx > maxWidth) {
      lines.push_back(line);
      ++count;
      line.assign(text + i, charLength);
      lineWidth = extent.cx;
    } else {
      line.append(text + i, charLength);
      lineWidth += extent.cx;
    }
    i += charLength;
  }
  // Text that ends in a line feed gets no extra empty line, while an empty line between two line
  // feeds is kept.
  if (!line.empty()) {
    lines.push_back(line);
    ++count;
  }
  return count;
}

// For a rectangle of 20 by 20 at the origin, scale 0.4 and offset 0, the width 8 becomes 9 and the
// height is 5: the base runs from (5, 7) to (14, 7) and the tip is at (9, 12).
void DrawTriangleDown(HDC dc, HBRUSH brush, RECT rect, float scale, int offset) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  const int n = OddSize(int(float(w) * scale)), m = (n + 1) / 2;
  const int x0 = rect.left + (w - n) / 2 + offset, y0 = rect.top + (h - m) / 2 + offset;
  FillTriangle(dc, brush, {{x0, y0}, {x0 + n, y0}, {x0 + n / 2, y0 + m}});
}

// Measured from the bottom edge: the same 20 by 20 gives a base from (4, 13) to (15, 13) and a tip
// at (9, 7), so the base reaches one pixel further on each side than in the downward arrow.
void DrawTriangleUp(HDC dc, HBRUSH brush, RECT rect, float scale, int offset) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  const int n = OddSize(int(float(w) * scale)), m = (n + 1) / 2;
  const int x0 = rect.left + (w - n) / 2 - 1 + offset, y0 = rect.bottom - (h - m) / 2 + offset;
  FillTriangle(dc, brush, {{x0, y0}, {x0 + n + 2, y0}, {x0 + 1 + n / 2, y0 - m - 1}});
}

void DrawTriangleRight(HDC dc, HBRUSH brush, RECT rect, float scale, int offset) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  const int n = OddSize(int(float(h) * scale)), m = (n + 1) / 2;
  const int x0 = rect.left + (w - m) / 2 + offset, y0 = rect.top + (h - n) / 2 - 1 + offset;
  FillTriangle(dc, brush, {{x0, y0}, {x0, y0 + 1 + n}, {x0 + m, y0 + 1 + n / 2}});
}

// Mirrors the right arrow by measuring from the right edge: 20 by 20 gives a base from (13, 4) to
// (13, 14) and a tip at (8, 9).
void DrawTriangleLeft(HDC dc, HBRUSH brush, RECT rect, float scale, int offset) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  const int n = OddSize(int(float(h) * scale)), m = (n + 1) / 2;
  const int x0 = rect.right - (w - m) / 2 + offset, y0 = rect.top + (h - n) / 2 - 1 + offset;
  FillTriangle(dc, brush, {{x0, y0}, {x0, y0 + 1 + n}, {x0 - m, y0 + 1 + n / 2}});
}

// 0 is also black, so the result alone does not tell a black brush from a null or unreadable one.
COLORREF GetBrushColor(HBRUSH brush) {
  LOGBRUSH info{};
  if (!brush || !::GetObject(brush, sizeof info, &info)) return 0;
  return info.lbColor;
}
