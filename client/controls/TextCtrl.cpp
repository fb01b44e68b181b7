/*
 * Labels and the progress bar compose their picture in a memory bitmap and copy it to the window
 * in one go, while the picture control paints directly. A label joins the colour scheme group when
 * its window is attached, loads its colours at that moment and again on each scheme message.
 * Derived labels override LoadColors and DrawContent and finish in the base version, which
 * supplies the common colours, the text and the repaint. Window timers end the price highlight and
 * move the clock.
 */
#include "client/controls/TextCtrl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "client/controls/DrawHelpers.h"
#include "client/controls/SchemeLink.h"

namespace {
// DT_VCENTER takes effect only together with DT_SINGLELINE, so the three flags belong together.
constexpr UINT kCentredLine = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
constexpr int kCaptionMargin = 2;

}  // namespace

BEGIN_MESSAGE_MAP(CTextCtrl, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
ON_MESSAGE(kMsgColorSchemeChanged, OnColorSchemeChanged)
END_MESSAGE_MAP()

void CTextCtrl::PreSubclassWindow() {
  CStatic::PreSubclassWindow();
  // Joining needs the window handle, so it happens here and not in a constructor. The object is
  // fully built by now, so the virtual LoadColors below reaches the derived version.
  JoinGroup(kGroupColorScheme, m_hWnd);
  LoadColors();
}

void CTextCtrl::OnDestroy() {
  CStatic::OnDestroy();
  // The handle is still valid while WM_DESTROY is handled, so the group can be left with the same
  // handle that joined it.
  LeaveGroup(kGroupColorScheme, m_hWnd);
}

LRESULT CTextCtrl::OnColorSchemeChanged(WPARAM, LPARAM) {
  LoadColors();
  return 1;
}

void CTextCtrl::LoadColors() {
  // A colour set through SetTextColor survives a scheme change; the background and the disabled
  // colour follow the scheme regardless.
  if (!m_textColorFixed) m_textColor = SchemeColor("clrText");
  m_backColor = SchemeColor("clrbk");
  m_disabledTextColor = SchemeColor("clrEditDisable");
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CTextCtrl::SetText(const char* text, BOOL invalidate) {
  SetWindowText(text);
  if (invalidate) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Does not repaint by itself; ShowPaletteColor, for example, invalidates the window after calling
// it.
void CTextCtrl::SetTextColor(COLORREF color) {
  m_textColor = color;
  m_textColorFixed = TRUE;
}

void CTextCtrl::OnPaint() {
  PAINTSTRUCT ps;
  HDC paint = ::BeginPaint(m_hWnd, &ps);
  CMDC memory(m_hWnd, 0, 0);
  HDC dc = memory.GetSafeHdc();
  const int saved = ::SaveDC(dc);
  memory.FillSolid(m_backColor);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // The wrapper only lends the memory DC to DrawContent. Without the Detach below, its destructor
  // would delete a DC that belongs to the CMDC object.
  CDC wrapper;
  wrapper.Attach(dc);
  DrawContent(&wrapper, &client);
  wrapper.Detach();
  memory.BitBltTo(paint, client);
  ::RestoreDC(dc, saved);
  ::EndPaint(m_hWnd, &ps);
}

void CTextCtrl::DrawContent(CDC* dc, const RECT* client) {
  // The style is read at the first draw and the result stored, so a later style change has no
  // effect until SetTextFormat(kFormatFromStyle) is called again.
  if (m_textFormat == kFormatFromStyle) {
    const DWORD style = GetStyle();
    m_textFormat = (style & SS_RIGHT) ? DT_RIGHT : (style & SS_CENTER) ? DT_CENTER : DT_LEFT;
  }
  HDC hdc = dc->GetSafeHdc();
  const int saved = ::SaveDC(hdc);
  HFONT font = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
  if (font) ::SelectObject(hdc, font);
  ::SetBkMode(hdc, TRANSPARENT);
  ::SetTextColor(hdc, IsWindowEnabled() ? m_textColor : m_disabledTextColor);
  RECT rect = *client;
  const std::string text = GetWindowString(m_hWnd);
  ::DrawText(hdc, text.c_str(), -1, &rect, UINT(m_textFormat));
  ::RestoreDC(hdc, saved);
}

// With the format set here, the alignment bits of the window style are not consulted.
CRoundText::CRoundText() { m_textFormat = kCentredLine; }

CRoundText::~CRoundText() {
  if (m_brush) ::DeleteObject(m_brush);
}

void CRoundText::DrawContent(CDC* dc, const RECT* client) {
  HDC hdc = dc->GetSafeHdc();
  // Before the first LoadColors there is no brush, and the ellipse is filled with whatever brush
  // the DC holds. The text comes last, on a transparent background, so that it lies on top of the
  // ellipse.
  HGDIOBJ old = m_brush ? ::SelectObject(hdc, m_brush) : nullptr;
  ::Ellipse(hdc, client->left, client->top, client->right, client->bottom);
  if (old) ::SelectObject(hdc, old);
  CTextCtrl::DrawContent(dc, client);
}

void CRoundText::LoadColors() {
  // The old brush can be deleted because DrawContent takes it out of the DC again after drawing.
  if (m_brush) ::DeleteObject(m_brush);
  m_brush = ::CreateSolidBrush(SchemeColor("PFRound"));
  CTextCtrl::LoadColors();
}

BEGIN_MESSAGE_MAP(CQuotaText, CTextCtrl)
ON_WM_TIMER()
END_MESSAGE_MAP()

void CQuotaText::LoadColors() {
  m_palette[kNormal] = SchemeColor("clrPriceText");
  m_palette[kBull] = SchemeColor("clrPriceBull");
  m_palette[kBear] = SchemeColor("clrPriceBearish");
  CTextCtrl::LoadColors();
}

void CQuotaText::ShowPaletteColor(int index) {
  // An index outside 0 to 2 leaves the current colour as it is.
  if (index < 0 || index >= kPaletteSize) return;
  SetTextColor(m_palette[index]);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CQuotaText::SetHighlightText(const char* text, int index) {
  SetText(text, TRUE);
  // The timer starts afresh for each value: one that arrives 600 ms after another still keeps its
  // colour for a full 1000 ms.
  KillTimer(kHighlightTimer);
  ShowPaletteColor(index);
  SetTimer(kHighlightTimer, kHighlightMilliseconds);
}

void CQuotaText::OnTimer(UINT_PTR id) {
  if (id == kHighlightTimer) {
    // Window timers repeat, so the highlight timer is stopped at its first tick.
    KillTimer(kHighlightTimer);
    ShowPaletteColor(kNormal);
  }
  Default();
}

BEGIN_MESSAGE_MAP(CImageStatic, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CImageStatic::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  FillRectColor(dc, client, m_backColor);
  // m_image points to the caller's variable, which must outlive the control. A handle replaced
  // there shows at the next paint, and a null one leaves the bare background.
  if (m_image && *m_image) DrawBitmapAlpha(dc, 0, 0, -1, -1, m_image, 0, 0, -1, -1, 255);
  ::EndPaint(m_hWnd, &ps);
}

BEGIN_MESSAGE_MAP(CAutoTimeText, CTextCtrl)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CAutoTimeText::ShowTime() {
  const SYSTEMTIME t = m_time.GetSystemTime();
  // Sized for the widest WORD in each field, so the text cannot be cut off.
  char text[sizeof "65535:65535:65535"];
  std::snprintf(text, sizeof text, "%2d:%2d:%2d", t.wHour, t.wMinute, t.wSecond);
  // The format pads with blanks, which become zeros here: " 9: 3: 7" turns into "09:03:07".
  for (char* p = text; *p; ++p)
    if (*p == ' ') *p = '0';
  SetText(text, TRUE);
}

void CAutoTimeText::OnTimer(UINT_PTR id) {
  if (id == kTickTimer) {
    m_time.AddSeconds(m_countUp ? 1 : -1);
    ShowTime();
  }
  Default();
}

void CAutoTimeText::OnDestroy() {
  CTextCtrl::OnDestroy();
  KillTimer(kTickTimer);
}

int ProgressFilledWidth(int lower, int upper, int position, int clientWidth) {
  // The bar shows the part of the range below the position; an empty range
  // shows nothing filled.
  if (upper <= lower) return 0;
  // The division is done in double to keep the fraction: range 0 to 200, position 50 and width 300
  // give 0.25 and so 75 pixels. The position is not clamped here; OnPaint turns away positions
  // outside the range first.
  const double part = double(position - lower) / double(upper - lower);
  return int(part * clientWidth);
}

int ProgressPercent(int lower, int upper, int position) {
  if (upper <= lower) return 0;
  // Truncated, not rounded: position 2 in the range 0 to 3 gives 66.
  return int(double(position - lower) * 100.0 / double(upper - lower));
}

BEGIN_MESSAGE_MAP(CGradientProgressCtrl, CProgressCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CGradientProgressCtrl::SetRange(int lower, int upper) {
  m_lower = lower;
  m_upper = upper;
  // A new range starts empty, with the position at its lower end.
  m_position = lower;
  SetRange32(lower, upper);
}

void CGradientProgressCtrl::SetPos(int position) {
  // OnPaint draws from this copy; the base call keeps the native control at the same position.
  m_position = position;
  CProgressCtrl::SetPos(position);
}

void CGradientProgressCtrl::ShowCaption(BOOL show, const char* caption) {
  m_showCaption = show;
  m_caption = caption ? caption : "";
}

void CGradientProgressCtrl::OnPaint() {
  PAINTSTRUCT ps;
  HDC paint = ::BeginPaint(m_hWnd, &ps);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const int width = client.right, height = client.bottom;
  // A position outside the range shows the plain background, without bar, percentage or caption.
  if (m_position < m_lower || m_position > m_upper) {
    FillRectColor(paint, client, m_backColor);
    ::EndPaint(m_hWnd, &ps);
    return;
  }
  CMDC memory(m_hWnd, width, height);
  HDC dc = memory.GetSafeHdc();
  const int filled = ProgressFilledWidth(m_lower, m_upper, m_position, width);
  const int dr = GetRValue(m_endColor) - GetRValue(m_startColor);
  const int dg = GetGValue(m_endColor) - GetGValue(m_startColor);
  const int db = GetBValue(m_endColor) - GetBValue(m_startColor);
  // One step per unit of the channel that changes most: the default blue to red gives 255 steps.
  // The minimum of 1 avoids a division by zero when both colours are equal.
  const int steps = std::max({std::abs(dr), std::abs(dg), std::abs(db), 1});
  // The bands span the whole client width, not just the filled part, so a half-full bar shows the
  // first half of the gradient. At 510 pixels and 255 steps a band is 2 pixels wide.
  const float band = float(width) / float(steps);
  const float ir = float(dr) / float(steps), ig = float(dg) / float(steps), ib = float(db) / float(steps);
  int lastRight = 0;
  for (int i = 0; i < steps; ++i) {
    RECT r{int(float(i) * band), 0, int(float(i + 1) * band), height + 1};
    if (r.left >= filled) break;
    // The last visible band is cut at the filled width.
    r.right = std::min<int>(r.right, filled);
    if (r.right <= r.left) continue;  // more steps than pixels: this band has no width
    const COLORREF color = RGB(BYTE(int(float(GetRValue(m_startColor)) + float(i) * ir)),
                               BYTE(int(float(GetGValue(m_startColor)) + float(i) * ig)),
                               BYTE(int(float(GetBValue(m_startColor)) + float(i) * ib)));
    FillRectColor(dc, r, color);
    lastRight = r.right;
  }
  // Background starts where the last drawn band ended; with nothing filled that is 0, so it covers
  // the whole bar.
  FillRectColor(dc, RECT{lastRight, 0, width, height}, m_backColor);
  HGDIOBJ oldFont = m_font.GetSafeHandle() ? ::SelectObject(dc, m_font.GetSafeHandle()) : nullptr;
  ::SetTextColor(dc, m_textColor);
  ::SetBkMode(dc, TRANSPARENT);
  if (m_showPercent) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", ProgressPercent(m_lower, m_upper, m_position));
    RECT r = client;
    ::DrawText(dc, text, -1, &r, kCentredLine);
  }
  if (m_showCaption) {
    SIZE extent{0, 0};
    ::GetTextExtentPoint32(dc, m_caption.GetString(), m_caption.GetLength(), &extent);
    // The caption sits at the right edge: for a client width of 300 and a text 40 wide the box
    // runs from 258 to 300, and centring leaves 1 pixel on either side.
    RECT r{client.right - extent.cx - kCaptionMargin, 0, client.right, client.bottom};
    ::DrawText(dc, m_caption.GetString(), -1, &r, kCentredLine);
  }
  if (oldFont) ::SelectObject(dc, oldFont);
  memory.BitBltTo(paint, client);
  ::EndPaint(m_hWnd, &ps);
}
