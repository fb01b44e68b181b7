/*
 * Converts colours to a packed hue, lightness and saturation and back, so that ShadeColor can move
 * the last two, and supplies an off-screen DC and scoped GDI selections. The scoped classes
 * remember what the DC held when they were built and put it back in their destructors, so nested
 * ones must end in reverse order and before their DC does. An object they create is deleted only
 * after another has taken its place in the DC.
 */
#include "quotation/controls/menus/DrawUtils.h"

#include <algorithm>

// ---- colours ---------------------------------------------------------------
DWORD ColorToHLS(COLORREF color) {
  double r = GetRValue(color) / 255.0, g = GetGValue(color) / 255.0, b = GetBValue(color) / 255.0;
  double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double l = (mx + mn) / 2, h = 0, s = 0;
  // A grey has equal channels: hue and saturation stay 0, and the divisions by d are skipped.
  if (mx != mn) {
    double d = mx - mn;
    s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    double rc = (mx - r) / d, gc = (mx - g) / d, bc = (mx - b) / d;
    // The 6 keeps the red sector positive. Pure red has gc and bc both 1, which gives 360 and is
    // wrapped to 0 below.
    if (r == mx) h = (6 + bc - gc) * 60;
    if (g == mx) h = (2 + rc - bc) * 60;
    if (b == mx) h = (4 + gc - rc) * 60;
    if (h >= 360) h -= 360;
  }
  // The fractions are cut off, so a round trip can lose a little: green's 120 degrees become 85,
  // and a lightness of one half becomes 127.
  DWORD hb = DWORD(h * 255 / 360), lb = DWORD(l * 255), sb = DWORD(s * 255);
  return (hb & 0xFF) | ((lb & 0xFF) << 8) | ((sb & 0xFF) << 16);
}

namespace {
// Gives one channel from its angle: a rise from m1 to m2 over 60 degrees, level to 180, a fall to
// 240, then m1. Callers pass -120 to 480, so one wrap either way is enough.
double Channel(double m1, double m2, double x) {
  if (x > 360) x -= 360;
  if (x < 0) x += 360;
  if (x < 60) return m1 + (m2 - m1) * x / 60;
  if (x < 180) return m2;
  if (x < 240) return m1 + (m2 - m1) * (240 - x) / 60;
  return m1;
}
BYTE Byte(double v) { return BYTE(std::clamp(v * 255, 0.0, 255.0)); }
}  // namespace

COLORREF HLSToColor(DWORD hls) {
  int hb = hls & 0xFF, lb = (hls >> 8) & 0xFF, sb = (hls >> 16) & 0xFF;
  if (sb == 0) return RGB(lb, lb, lb);
  double l = lb / 255.0, s = sb / 255.0;
  // m2 is the strongest channel and m1 the weakest. Packed red (hue 0, lightness 127, saturation
  // 255) gives m1 0 and m2 about 0.996, so it comes back as about 254, 0, 0.
  double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  double m1 = 2 * l - m2;
  double h = hb * 360.0 / 255;
  return RGB(Byte(Channel(m1, m2, h + 120)), Byte(Channel(m1, m2, h)), Byte(Channel(m1, m2, h - 120)));
}

namespace {
int Shift(int v, int percent) {
  // The percentage applies to the distance left, so 0 to 255 is never exceeded: 127 by 50 gives
  // 191, 255 by -50 gives 127.
  if (percent > 0) return v + (255 - v) * percent / 100;
  if (percent < 0) return v * (percent + 100) / 100;
  return v;
}
}  // namespace

COLORREF ShadeColor(COLORREF color, int lightnessPercent, int saturationPercent) {
  DWORD hls = ColorToHLS(color);
  int l = Shift((hls >> 8) & 0xFF, lightnessPercent);
  // A grey has no hue to saturate: it stays grey.
  int s = (hls >> 16) & 0xFF;
  if (s != 0) s = Shift(s, saturationPercent);
  return HLSToColor((hls & 0xFF) | (DWORD(l & 0xFF) << 8) | (DWORD(s & 0xFF) << 16));
}

// ---- CBufferDC -------------------------------------------------------------
CBufferDC::CBufferDC(HDC target, const CRect& rect) : m_hTarget(target), m_rect(rect) {
  if (m_rect.IsRectEmpty()) ::GetClipBox(target, &m_rect);
  Attach(::CreateCompatibleDC(target));
  // The bitmap reaches from the origin to the right and bottom edges, so drawing uses the target's
  // own coordinates unshifted. A rectangle from (100,50) to (160,74) takes 160 by 74 pixels.
  m_hBitmap = ::CreateCompatibleBitmap(target, std::max<int>(m_rect.right, 1), std::max<int>(m_rect.bottom, 1));
  m_hOldBitmap = ::SelectObject(m_hDC, m_hBitmap);
  // The strips above and to the left lie outside the rectangle and are never copied back, so
  // drawing there is clipped away.
  if (m_rect.top > 0) ::ExcludeClipRect(m_hDC, 0, 0, m_rect.right, m_rect.top);
  if (m_rect.left > 0) ::ExcludeClipRect(m_hDC, 0, m_rect.top, m_rect.left, m_rect.bottom);
}

CBufferDC::~CBufferDC() {
  ::BitBlt(m_hTarget, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_hDC, m_rect.left, m_rect.top,
           SRCCOPY);
  ::SelectObject(m_hDC, m_hOldBitmap);
  ::DeleteObject(m_hBitmap);
  // Detached first, because the CDC destructor would otherwise delete the same handle again.
  HDC dc = Detach();
  ::DeleteDC(dc);
}

// ---- scoped selections -----------------------------------------------------
CSelectPen::CSelectPen(HDC dc, COLORREF color) : m_hDC(dc), m_hPen(::CreatePen(PS_SOLID, 1, color)) {
  m_hOld = ::SelectObject(dc, m_hPen);
}
CSelectPen::~CSelectPen() {
  ::SelectObject(m_hDC, m_hOld);
  ::DeleteObject(m_hPen);
}
void CSelectPen::SetColor(COLORREF color) {
  // The new pen goes in before the old one is deleted. m_hOld is left alone, so the destructor
  // still restores the pen from before this object.
  HPEN pen = ::CreatePen(PS_SOLID, 1, color);
  ::SelectObject(m_hDC, pen);
  ::DeleteObject(m_hPen);
  m_hPen = pen;
}
// Reads the pen now in the DC, which is another one if something was selected over this object's
// pen.
COLORREF CSelectPen::GetColor() const {
  LOGPEN lp{};
  ::GetObject(::GetCurrentObject(m_hDC, OBJ_PEN), sizeof lp, &lp);
  return lp.lopnColor;
}

// Null stands for the hollow brush, a stock object that is selected in its place and never
// deleted.
HBRUSH CSelectBrush::Make(COLORREF color) { return color == COLORREF(-1) ? nullptr : ::CreateSolidBrush(color); }
CSelectBrush::CSelectBrush(HDC dc, COLORREF color) : m_hDC(dc), m_hBrush(Make(color)) {
  m_hOld = ::SelectObject(dc, m_hBrush ? HGDIOBJ(m_hBrush) : ::GetStockObject(HOLLOW_BRUSH));
}
CSelectBrush::~CSelectBrush() {
  ::SelectObject(m_hDC, m_hOld);
  if (m_hBrush) ::DeleteObject(m_hBrush);
}
void CSelectBrush::SetColor(COLORREF color) {
  HBRUSH brush = Make(color);
  ::SelectObject(m_hDC, brush ? HGDIOBJ(brush) : ::GetStockObject(HOLLOW_BRUSH));
  if (m_hBrush) ::DeleteObject(m_hBrush);
  m_hBrush = brush;
}

CSelectStockObject::CSelectStockObject(HDC dc, int stockObject, COLORREF textColor) : m_hDC(dc) {
  m_hOld = ::SelectObject(dc, ::GetStockObject(stockObject));
  if (textColor != 0xFF000000) ChangeTextColor(textColor);
}
CSelectStockObject::~CSelectStockObject() {
  ::SelectObject(m_hDC, m_hOld);
  if (m_savedText != CLR_INVALID) ::SetTextColor(m_hDC, m_savedText);
}
void CSelectStockObject::Select(int stockObject) { ::SelectObject(m_hDC, ::GetStockObject(stockObject)); }
void CSelectStockObject::ChangeTextColor(COLORREF color) {
  COLORREF old = ::SetTextColor(m_hDC, color);
  // Only the first change saves the colour: after black, red, blue the destructor goes back to
  // black.
  if (m_savedText == CLR_INVALID) m_savedText = old;
}

CSelectBoldFont::CSelectBoldFont(HDC dc, bool bold) : m_hDC(dc) {
  LOGFONT lf{};
  ::GetObject(::GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf);
  LONG weight = bold ? FW_BOLD : FW_NORMAL;
  // The weights must match exactly to skip the work; a weight of 600 is remade as 700 for bold.
  // When skipped, m_hFont stays null and the destructor has nothing to undo.
  if (lf.lfWeight == weight) return;
  lf.lfWeight = weight;
  m_hFont = ::CreateFontIndirect(&lf);
  m_hOld = ::SelectObject(dc, m_hFont);
}
CSelectBoldFont::~CSelectBoldFont() {
  if (!m_hFont) return;
  ::SelectObject(m_hDC, m_hOld);
  ::DeleteObject(m_hFont);
}
