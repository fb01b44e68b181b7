/*
 * Makes a dialog scroll content larger than its client area. SetContentSize stores the size, and
 * RecalcBars decides which bars are needed, reserves their strips through the non-client area and
 * sets their ranges. Scroll messages and the mouse wheel end in OnScroll, which turns bar
 * positions into the pixel offset m_offset and moves the window's contents by the difference.
 * Positions count steps and offsets count pixels: position 3 with a step of 20 is an offset of
 * -60. The file also measures single-line text and paints the label used for it.
 */
#include "client/services/ScrollDlgEx.h"

#include <algorithm>

#include "client/controls/SchemeLink.h"

// DT_CALCRECT computes the rectangle without drawing. A null font measures with whatever font the
// DC already holds. The screen DC is released only if it was obtained here, and a caller's DC gets
// its former font back.
SIZE MeasureTextSize(const char* text, HFONT font, HDC dc) {
  HDC use = dc ? dc : ::GetDC(nullptr);
  HGDIOBJ old = font ? ::SelectObject(use, font) : nullptr;
  RECT rect = {0, 0, 0, 0};
  ::DrawText(use, text, -1, &rect, DT_CALCRECT | DT_SINGLELINE);
  if (old) ::SelectObject(use, old);
  if (!dc) ::ReleaseDC(nullptr, use);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

BEGIN_MESSAGE_MAP(CScrollDlgEx1, CBaseDialog)
ON_WM_NCCALCSIZE()
ON_WM_SIZE()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CScrollDlgEx1::CScrollDlgEx1(UINT templateId, CWnd* parent, bool hosted) : CBaseDialog(templateId, parent, hosted) {}

BOOL CScrollDlgEx1::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  const COLORREF back = SchemeColor("ScrollBarBk");
  m_hBar.SetThirdBrushColor(back);
  m_vBar.SetThirdBrushColor(back);
  m_hBar.SetBarType(SB_HORZ);
  m_vBar.SetBarType(SB_VERT);
  m_hBar.AttachWindow(m_hWnd, m_hWnd);
  m_vBar.AttachWindow(m_hWnd, m_hWnd);
  // Gives the bars their first rectangles. Until then OnSize sees both right edges at zero and
  // leaves early.
  PlaceBars();
  return TRUE;
}

// After the base call the first rectangle is the client area, and each visible bar takes its strip
// from it: a width of 300 becomes 283 with the vertical bar shown.
void CScrollDlgEx1::OnNcCalcSize(BOOL calcValid, NCCALCSIZE_PARAMS* params) {
  CBaseDialog::OnNcCalcSize(calcValid, params);
  if (!params) return;
  if (m_shown.vertical) params->rgrc[0].right -= kScrollBarThickness;
  if (m_shown.horizontal) params->rgrc[0].bottom -= kScrollBarThickness;
}

void CScrollDlgEx1::PlaceBars() {
  if (!GetSafeHwnd()) return;
  // The client rectangle in window coordinates.
  RECT client, window;
  GetClientRect(&client);
  ClientToScreen(&client);
  GetWindowRect(&window);
  ::OffsetRect(&client, -window.left, -window.top);
  // The bars lie just outside the client area, on the strips that OnNcCalcSize cut off, so the
  // rectangles are in window coordinates.
  const RECT v = {client.right, client.top, client.right + kScrollBarThickness, client.bottom};
  const RECT h = {client.left, client.bottom, client.right, client.bottom + kScrollBarThickness};
  m_vBar.SetBarRect(&v);
  m_hBar.SetBarRect(&h);
}

// The flag must change first: SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE, and OnNcCalcSize
// reads the flag. PlaceBars comes last because it needs the resulting client area.
void CScrollDlgEx1::ShowBar(int bar, bool shown) {
  (bar == SB_VERT ? m_shown.vertical : m_shown.horizontal) = shown;
  (bar == SB_VERT ? m_vBar : m_hBar).SetShown(shown ? TRUE : FALSE);
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  PlaceBars();
}

void CScrollDlgEx1::SetBarRange(int bar, int client, int content, int position, int step) {
  BarRange& range = bar == SB_VERT ? m_vRange : m_hRange;
  const BarRange made = MakeBarRange(client, content, position, step);
  // With content larger than the client area, a negative position means "keep the current one":
  // only the page and limits are replaced.
  if (client < content && position < 0) {
    range.page = made.page;
    range.min = made.min;
    range.max = made.max;
  } else {
    range = made;
  }
  SCROLLINFO info = {sizeof info, SIF_ALL, range.min, range.max, static_cast<UINT>(range.page), range.pos, range.pos};
  (bar == SB_VERT ? m_vBar : m_hBar).SetScrollInfo(&info);
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CScrollDlgEx1::SetContentSize(SIZE size, bool recalc) {
  m_content = size;
  if (recalc) RecalcBars();
}

void CScrollDlgEx1::RecalcBars() {
  if (!GetSafeHwnd()) return;
  RECT client;
  GetClientRect(&client);
  const int width = client.right - client.left, height = client.bottom - client.top;
  // The measured client area already lacks the strips of the bars now shown, so the current state
  // is passed along with it.
  const BarsShown need = NeededBars(width, height, m_content.cx, m_content.cy, m_shown);
  if (need.horizontal != m_shown.horizontal) ShowBar(SB_HORZ, need.horizontal);
  if (need.vertical != m_shown.vertical) ShowBar(SB_VERT, need.vertical);
  // Measured again, since showing or hiding a bar has just changed the client area.
  GetClientRect(&client);
  const int w = client.right - client.left, h = client.bottom - client.top;
  // The extent reaches at least to the visible edge at the current offset: with content 320, width
  // 300 and offset -50 it is 350, not 320. The range therefore still covers the current position.
  const int hExtent = std::max<int>(m_content.cx, w - m_offset.x);
  const int vExtent = std::max<int>(m_content.cy, h - m_offset.y);
  SetBarRange(SB_HORZ, w, hExtent, -m_offset.x, m_hStep);
  SetBarRange(SB_VERT, h, vExtent, -m_offset.y, m_vStep);
}

void CScrollDlgEx1::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  if (!m_hBar.GetBarRect().right && !m_vBar.GetBarRect().right) return;  // before initialisation
  RECT client;
  GetClientRect(&client);
  const int w = client.right - client.left, h = client.bottom - client.top;
  // Works out the offset for the new size. If it differs, the contents move by the difference and
  // m_offset is updated before RecalcBars derives the bar positions from it.
  const int x = GrownOffset(m_offset.x, w, m_content.cx, m_hStep);
  const int y = GrownOffset(m_offset.y, h, m_content.cy, m_vStep);
  if (x != m_offset.x || y != m_offset.y) {
    ScrollWindow(x - m_offset.x, y - m_offset.y);
    m_offset = {x, y};
  }
  PlaceBars();
  RecalcBars();
}

// Serves both directions, as the horizontal codes have the same values as the vertical ones. Codes
// not listed, such as SB_ENDSCROLL, change nothing.
void CScrollDlgEx1::OnScroll(int bar, UINT code, int track) {
  BarRange& range = bar == SB_VERT ? m_vRange : m_hRange;
  int pos = range.pos;
  switch (code) {
    case SB_LINEUP:
      pos -= 1;
      break;
    case SB_LINEDOWN:
      pos += 1;
      break;
    case SB_PAGEUP:
      pos -= range.page;
      break;
    case SB_PAGEDOWN:
      pos += range.page;
      break;
    case SB_THUMBTRACK:
      pos = track;
      break;
    case SB_TOP:
      pos = range.min;
      break;
    case SB_BOTTOM:
      pos = range.max;
      break;
    default:
      return;
  }
  // Line, page and thumb moves may overshoot the range, so the position is clamped first; if
  // nothing changes, no scrolling or repainting follows.
  pos = ClampPosition(pos, range);
  if (pos == range.pos) return;
  range.pos = pos;
  SCROLLINFO info = {sizeof info, SIF_ALL, range.min, range.max, static_cast<UINT>(range.page), range.pos, range.pos};
  (bar == SB_VERT ? m_vBar : m_hBar).SetScrollInfo(&info);
  // Both axes are recomputed, though only one has moved. Going from position 2 to 3 with a step of
  // 20 changes the offset from -40 to -60, so the contents move by -20.
  const POINT next = {-(m_hRange.pos * m_hStep), -(m_vRange.pos * m_vStep)};
  ScrollWindow(next.x - m_offset.x, next.y - m_offset.y);
  m_offset = next;
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CScrollDlgEx1::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  CBaseDialog::OnVScroll(code, pos, bar);
  OnScroll(SB_VERT, code, static_cast<int>(pos));
}

void CScrollDlgEx1::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  CBaseDialog::OnHScroll(code, pos, bar);
  OnScroll(SB_HORZ, code, static_cast<int>(pos));
}

// Sends the wheel through WM_VSCROLL as a thumb position, so OnScroll remains the one place that
// moves the contents. At the end of the range nothing is sent, but the message still counts as
// handled.
BOOL CScrollDlgEx1::OnMouseWheel(UINT, short delta, CPoint) {
  if (!m_shown.vertical) return FALSE;
  const int pos = WheelPosition(m_vRange, delta > 0);
  if (pos != m_vRange.pos) SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, pos), 0);
  return TRUE;
}

BOOL CBaseDialogEx::OnInitDialog() {
  CScrollDlgEx1::OnInitDialog();
  ApplyFonts();
  return TRUE;
}

// Does nothing before the window exists. It reaches the direct children present at the time, so
// controls created later need another call or a font of their own.
void CBaseDialogEx::ApplyFonts() {
  if (!GetSafeHwnd()) return;
  HFONT font = SchemeFont("System");
  if (!font) return;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    ::SendMessage(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

BEGIN_MESSAGE_MAP(CGuiLabelMul, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CGuiLabelMul::CreateLabel(const char* text, const RECT& rect, CWnd* parent) {
  return Create(text, WS_CHILD | WS_VISIBLE, rect, parent, 0xFFFF);
}

// Paints the text itself to apply m_textColor. The font comes from WM_GETFONT, so one set through
// WM_SETFONT takes effect; without one the DC's default is used. The previous font is selected
// back before the paint DC closes.
void CGuiLabelMul::OnPaint() {
  CPaintDC dc(this);
  RECT rect;
  GetClientRect(&rect);
  HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? ::SelectObject(dc.m_hDC, font) : nullptr;
  ::SetBkMode(dc.m_hDC, TRANSPARENT);
  ::SetTextColor(dc.m_hDC, m_textColor);
  CString text;
  GetWindowText(text);
  ::DrawText(dc.m_hDC, text.GetString(), -1, &rect, DT_SINGLELINE | DT_VCENTER);
  if (old) ::SelectObject(dc.m_hDC, old);
}
