/*
 * Implements two ways of scrolling a dialog. The first lets Windows own the bars: scroll codes and
 * the wheel move the bar and the window and set a pending flag, which a timer turns into a full
 * repaint; new ranges are worked out in the paint after a size change. The second draws its own
 * bars in strips taken from the non-client area. There the pixel offset is the master for layout,
 * UpdateScrollBars converts it to bar steps, and WindowProc converts bar steps back to the offset
 * when the user scrolls.
 */
#include "client/controls/ScrollDlg.h"

#include <algorithm>
#include <cmath>

#include "client/controls/DrawHelpers.h"
#include "client/controls/SchemeLink.h"

namespace {
int CeilDivide(int value, int step) { return int(std::ceil(double(value) / step)); }
}  // namespace

// ---- CScrollDlg ----

BEGIN_MESSAGE_MAP(CScrollDlg, CBaseDialog)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_PAINT()
ON_WM_MOUSEWHEEL()
ON_WM_LBUTTONDOWN()
ON_WM_TIMER()
END_MESSAGE_MAP()

CScrollDlg::CScrollDlg(UINT templateId, CWnd* parent, bool hosted) : CBaseDialog(templateId, parent, hosted) {}

// Turns content coordinates into client ones: with the vertical position at 40, a top edge of 100
// is painted at 60.
RECT CScrollDlg::OffsetByScroll(RECT content) const {
  ::OffsetRect(&content, -m_horizontalPosition, -m_verticalPosition);
  return content;
}

// Only records the size; the timer then invalidates the dialog, and the paint that follows
// recalculates the ranges.
void CScrollDlg::SetContentSize(int width, int height) {
  m_contentWidth = width;
  m_contentHeight = height;
  m_rangesOutdated = true;
  m_repaintPending = 1;
}

BOOL CScrollDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetTimer(kRepaintTimer, kRepaintPeriodMs, nullptr);
  return TRUE;
}

void CScrollDlg::OnDestroy() {
  CBaseDialog::OnDestroy();
  KillTimer(kRepaintTimer);
}

void CScrollDlg::OnPaint() {
  CRect client;
  GetClientRect(&client);
  CPaintDC dc(this);
  if (client.IsRectEmpty()) return;
  DrawContent(&dc, client);
  // The ranges are reset after drawing, which also moves both positions to the start, so another
  // repaint is requested to show the content there.
  if (m_rangesOutdated) {
    RecalcRanges();
    m_rangesOutdated = false;
    m_repaintPending = 1;
  }
}

void CScrollDlg::RecalcRanges() {
  CRect client;
  GetClientRect(&client);
  OnVScroll(SB_TOP, 0, nullptr);
  SCROLLINFO info = {sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE};
  // Content smaller than the client gets the range 0..0, which hides the bar. Otherwise, 500
  // pixels of content in a client of 300 give nMax 500 and page 300, so the last reachable
  // position is 500 - 300 + 1 = 201.
  info.nMax = m_contentHeight < client.Height() ? 0 : m_contentHeight;
  info.nPage = UINT(client.Height());
  ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
  OnHScroll(SB_LEFT, 0, nullptr);
  info.nMax = m_contentWidth < client.Width() ? 0 : m_contentWidth;
  info.nPage = UINT(client.Width());
  ::SetScrollInfo(m_hWnd, SB_HORZ, &info, TRUE);
}

void CScrollDlg::OnTimer(UINT_PTR id) {
  // Several scrolls within one period collapse into a single repaint, because they all set the
  // same flag.
  if (id == kRepaintTimer && m_repaintPending) {
    Invalidate(TRUE);
    m_repaintPending = 0;
  }
  CBaseDialog::OnTimer(id);
}

void CScrollDlg::OnVScroll(UINT code, UINT position, CScrollBar* bar) {
  m_verticalPosition = ScrollByCode(SB_VERT, code, position);
  Default();
}

void CScrollDlg::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  // The horizontal bar follows the vertical one for the thumb release and
  // the right end as well (the codes of both bars share their numbers).
  m_horizontalPosition = ScrollByCode(SB_HORZ, code, position);
  Default();
}

int CScrollDlg::ScrollByCode(int bar, UINT code, UINT position) {
  SCROLLINFO info = {sizeof(SCROLLINFO), SIF_ALL};
  ::GetScrollInfo(m_hWnd, bar, &info);
  const int before = info.nPos;
  const int page = int(info.nPage);
  int next = before;
  switch (code) {
    case SB_LINEUP:
      next = std::max(before - page, 0);
      break;  // a line scroll moves a whole page
    case SB_LINEDOWN:
      next = std::min(before + page, info.nMax);
      break;
    case SB_PAGEUP:
      next = std::max(before - page, info.nMin);
      break;
    case SB_PAGEDOWN:
      next = std::min(before + page, info.nMax);
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      next = int(position);
      break;
    case SB_TOP:
      next = info.nMin;
      break;
    case SB_BOTTOM:
      next = info.nMax;
      break;
    default:
      break;
  }
  ::SetScrollPos(m_hWnd, bar, next, TRUE);
  // The position is read back because the bar may limit the one requested, and the window must
  // move by the distance the bar really went. Going from 0 to 120 scrolls by -120, which moves the
  // content up.
  const int after = ::GetScrollPos(m_hWnd, bar);
  if (bar == SB_VERT) ::ScrollWindow(m_hWnd, 0, before - after, nullptr, nullptr);
  else ::ScrollWindow(m_hWnd, before - after, 0, nullptr, nullptr);
  m_repaintPending = 1;
  return after;
}

BOOL CScrollDlg::OnMouseWheel(UINT flags, short delta, CPoint point) {
  SCROLLINFO info = {sizeof(SCROLLINFO), SIF_ALL};
  ::GetScrollInfo(m_hWnd, SB_VERT, &info);
  if (info.nMin == 0 && info.nMax == 0) return FALSE;
  const int last = info.nMax - info.nMin - int(info.nPage) + 1;
  const int before = info.nPos;
  int next = before;
  // Only the sign of delta counts, not its size. Near an end the move is shortened: with last at
  // 201, a notch down from 195 stops at 201, and a notch up from 15 stops at nMin.
  if (delta < 0) {
    if (before + kWheelDown <= last) next = before + kWheelDown;
    else if (before < last) next = last;
  } else if (before - kWheelUp >= info.nMin) {
    next = before - kWheelUp;
  } else {
    next = info.nMin;
  }
  ::SetScrollPos(m_hWnd, SB_VERT, next, TRUE);
  ::ScrollWindow(m_hWnd, 0, before - next, nullptr, nullptr);
  m_verticalPosition = next;
  m_repaintPending = 1;
  return TRUE;
}

void CScrollDlg::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  // The bars keep their own positions until the next paint, where RecalcRanges sends them to the
  // start as well.
  m_horizontalPosition = 0;
  m_verticalPosition = 0;
  m_rangesOutdated = true;
  m_repaintPending = 1;
}

void CScrollDlg::OnLButtonDown(UINT flags, CPoint point) {
  // Takes the focus because wheel messages go to the focused window.
  SetFocus();
  Default();
}

// ---- CScrollDlgEx ----

BEGIN_MESSAGE_MAP(CScrollDlgEx, CBaseDialog)
ON_WM_SIZE()
ON_WM_NCCALCSIZE()
END_MESSAGE_MAP()

CScrollDlgEx::CScrollDlgEx(UINT templateId, CWnd* parent, bool hosted) : CBaseDialog(templateId, parent, hosted) {}

BOOL CScrollDlgEx::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  InitScrollBars();
  return TRUE;
}

void CScrollDlgEx::ApplySkin() {
  CBaseDialog::ApplySkin();
  ApplyBarColors();
}

void CScrollDlgEx::InitScrollBars() {
  m_horizontalBar.SetBarType(SB_HORZ);
  m_verticalBar.SetBarType(SB_VERT);
  m_horizontalBar.SetDrawFlags(CDrawScrollBar::kDrawWindow);
  m_verticalBar.SetDrawFlags(CDrawScrollBar::kDrawWindow);
  m_horizontalBar.AttachWindow(m_hWnd, m_hWnd);
  m_verticalBar.AttachWindow(m_hWnd, m_hWnd);
  ApplyBarColors();
}

void CScrollDlgEx::ApplyBarColors() {
  for (CColorScrollBar* bar : {&m_horizontalBar, &m_verticalBar}) {
    bar->SetThirdBrushColor(SchemeColor("ScrollBarBk"));
    bar->SetFirstBrushColor(kBarFrameColor);
    bar->SetSecondBrushColor(SchemeColor("ScrollBarSpin"));
  }
  // The skin can be applied before the window exists; then only the bar colours are set.
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CScrollDlgEx::GetClientArea(CRect& area) { GetClientRect(&area); }

void CScrollDlgEx::GetContentSize(SIZE& size) { size = m_contentSize; }

void CScrollDlgEx::ShowBar(int bar, bool show) {
  CColorScrollBar& target = GetBar(bar);
  if (bool(target.IsShown()) != show) target.SetShown(show ? TRUE : FALSE);
  // SWP_FRAMECHANGED forces a WM_NCCALCSIZE, in which OnNcCalcSize reserves or gives back the
  // strip for the bar. The changed client size then arrives in OnSize.
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CScrollDlgEx::ScrollBy(int dx, int dy) { ::ScrollWindow(m_hWnd, dx, dy, nullptr, nullptr); }

void CScrollDlgEx::GetBarsShown(bool& horizontal, bool& vertical) {
  horizontal = m_horizontalBar.IsShown() != FALSE;
  vertical = m_verticalBar.IsShown() != FALSE;
}

void CScrollDlgEx::GetBarThickness(int& width, int& height) { width = height = m_barThickness; }

// With update false the bars keep their old ranges until UpdateScrollBars is called.
void CScrollDlgEx::SetContentSize(SIZE size, bool update) {
  m_contentSize = size;
  if (update) UpdateScrollBars();
}

void CScrollDlgEx::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
  // The rectangle is reduced before Default, which works on the same structure and takes the
  // ordinary borders off what remains. When calcValidRects is FALSE the message carries a single
  // RECT, which lies at the address of rgrc[0], so both forms are served.
  RECT& proposed = params->rgrc[0];
  if (m_verticalBar.IsShown()) proposed.right -= m_barThickness;
  if (m_horizontalBar.IsShown()) proposed.bottom -= m_barThickness;
  Default();
}

void CScrollDlgEx::OnSize(UINT type, int cx, int cy) {
  CBaseDialog::OnSize(type, cx, cy);
  if (!::IsWindow(m_hWnd)) return;
  PlaceBars();
  // Showing a bar resizes the client and comes back here: the update under
  // way finishes the job, with the bars shown as it decided.
  if (m_updatingBars) return;
  // The offset is corrected first, since the ranges are computed from it.
  ClampScroll();
  UpdateScrollBars();
}

CRect CScrollDlgEx::ClientAreaInWindow() {
  CRect client;
  GetClientArea(client);
  POINT origin = {0, 0};
  ::ClientToScreen(m_hWnd, &origin);
  RECT window;
  ::GetWindowRect(m_hWnd, &window);
  // Drawing in a window DC starts at the window's corner, not the client's: a window at (100, 100)
  // with its client at (108, 130) shifts the area by (8, 30).
  client.OffsetRect(origin.x - window.left, origin.y - window.top);
  return client;
}

void CScrollDlgEx::PlaceBars() {
  const CRect client = ClientAreaInWindow();
  if (m_verticalBar.IsShown()) {
    const RECT rect = {client.right, client.top, client.right + m_barThickness, client.bottom};
    m_verticalBar.SetBarRect(&rect);
  }
  if (m_horizontalBar.IsShown()) {
    const RECT rect = {client.left, client.bottom, client.right, client.bottom + m_barThickness};
    m_horizontalBar.SetBarRect(&rect);
  }
}

void CScrollDlgEx::ClampScroll() {
  CRect client;
  GetClientArea(client);
  SIZE content;
  GetContentSize(content);
  if (client.IsRectEmpty() || content.cx < 1 || content.cy < 1) return;
  // Closes the gap that appears when a scrolled view grows past the end of the content. With
  // content 1000, offset -600 and a client now 500 wide, dx is 500 - 400 = 100 and the offset
  // becomes -500. The limit of -m_offset.x keeps the offset from turning positive, and a gap
  // smaller than one step is left alone.
  if (m_offset.x < 0 && client.Width() - m_offset.x >= content.cx + m_horizontalStep) {
    int dx = client.Width() - (m_offset.x + content.cx);
    dx = std::min(dx, -m_offset.x);
    m_offset.x += dx;
    ScrollBy(dx, 0);
  }
  if (m_offset.y < 0 && client.Height() - m_offset.y >= content.cy + m_verticalStep) {
    int dy = client.Height() - (m_offset.y + content.cy);
    dy = std::min(dy, -m_offset.y);
    m_offset.y += dy;
    ScrollBy(0, dy);
  }
}

void CScrollDlgEx::UpdateScrollBars() {
  if (!::IsWindow(m_hWnd) || m_updatingBars) return;
  // ShowBar re-enters OnSize through the frame change; the flag stops that call from starting a
  // second update.
  m_updatingBars = true;
  CRect client;
  GetClientArea(client);
  SIZE content;
  GetContentSize(content);
  bool shownH = false, shownV = false;
  GetBarsShown(shownH, shownV);
  int thickness = 0, unused = 0;
  GetBarThickness(thickness, unused);
  bool needH = client.Width() < content.cx;
  bool needV = client.Height() < content.cy;
  // One bar's strip can decide whether the other is needed. For a client of 400 x 300, content of
  // 500 x 290 and no bars yet, the horizontal bar leaves 283 pixels of height, less than 290, so
  // the vertical one is needed too. Removing a bar is checked the same way with its thickness
  // added back.
  if (needH != shownH) {
    if (needH && client.Height() - thickness < content.cy) needV = true;
    if (!needH && client.Height() + thickness >= content.cy) needV = false;
  } else if (needV != shownV) {
    if (needV && client.Width() - thickness < content.cx) needH = true;
    if (!needV && client.Width() + thickness >= content.cx) needH = false;
  }
  if (needH != shownH) ShowBar(kHorizontalBar, needH);
  if (needV != shownV) ShowBar(kVerticalBar, needV);
  if (needH != shownH || needV != shownV) PlaceBars();
  // The extent reaches at least to the end of the current view, so the present offset stays inside
  // the range.
  const int extentX = std::max<int>(content.cx, client.Width() - m_offset.x);
  const int extentY = std::max<int>(content.cy, client.Height() - m_offset.y);
  // Read again because showing or hiding a bar has changed the client area.
  GetClientArea(client);
  GetBarsShown(shownH, shownV);
  SetBarRange(kHorizontalBar, client.Width(), extentX, -m_offset.x, m_horizontalStep, shownH);
  SetBarRange(kVerticalBar, client.Height(), extentY, -m_offset.y, m_verticalStep, shownV);
  m_updatingBars = false;
}

void CScrollDlgEx::SetBarRange(int bar, int page, int total, int position, int step, bool barsShown) {
  if (!::IsWindow(m_hWnd) || step < 1) return;
  CColorScrollBar& target = GetBar(bar);
  SCROLLINFO info;
  if (!target.GetScrollInfo(&info)) return;
  info.fMask = SIF_ALL;
  if (page < total) {
    info.nMin = 0;
    // The bar counts steps, not pixels. For a total of 1000, a page of 300 and a step of 20, the
    // page is 15 and nMax is 35 - 1 + 15 = 49, so the last position is 49 - 15 + 1 = 35, or 700
    // pixels. Rounding up keeps a last partial step reachable.
    info.nPage = UINT(page / step);
    info.nMax = CeilDivide(total - page, step) - 1 + page / step;
  } else {
    info.nMin = info.nMax = 0;
    info.nPage = 0;
    info.nPos = info.nTrackPos = 0;
  }
  // A negative position leaves the bar where it was.
  if (position >= 0) info.nPos = CeilDivide(position, step);
  target.SetScrollInfo(&info);
  if (target.IsShown()) target.Draw(nullptr, target.ThumbOffsetFromPos(info.nPos));
}

void CScrollDlgEx::GetBarOffset(int bar, int step, int& offset) {
  SCROLLINFO info;
  offset = GetBar(bar).GetScrollInfo(&info) ? info.nPos * step : 0;
}

void CScrollDlgEx::DrawSizeCorner() {
  if (!m_horizontalBar.IsShown() || !m_verticalBar.IsShown()) return;
  const CRect client = ClientAreaInWindow();
  const RECT corner = {client.right, client.bottom, client.right + m_barThickness, client.bottom + m_barThickness};
  HDC dc = ::GetWindowDC(m_hWnd);
  FillRectColor(dc, corner, SchemeColor("ScrollBarBk"));
  ::ReleaseDC(m_hWnd, dc);
}

bool CScrollDlgEx::ApplyScrollCode(UINT message, WPARAM wParam) {
  CColorScrollBar& bar = GetBar(message == WM_VSCROLL ? kVerticalBar : kHorizontalBar);
  SCROLLINFO info;
  if (!bar.GetScrollInfo(&info)) return false;
  const int position = ScrollCodePosition(info, LOWORD(wParam), short(HIWORD(wParam)));
  // An unchanged position returns false, which spares WindowProc the scroll.
  if (position == info.nPos) return false;
  info.nPos = position;
  bar.SetScrollInfo(&info);
  if (bar.IsShown()) bar.Draw(nullptr, bar.ThumbOffsetFromPos(position));
  return true;
}

void CScrollDlgEx::WheelScroll(short delta) {
  SCROLLINFO info;
  if (!m_verticalBar.IsShown() || !m_verticalBar.GetScrollInfo(&info)) return;
  const int last = std::max(info.nMin, info.nMax - int(info.nPage) + 1);
  if ((delta > 0 && info.nPos <= info.nMin) || (delta < 0 && info.nPos >= last)) return;
  const int position = std::clamp(info.nPos + (delta < 0 ? kWheelUnits : -kWheelUnits), info.nMin, last);
  // Sent as a thumb move so that the wheel takes the same route through WindowProc as the bars;
  // the zero lParam marks it as the dialog's own message.
  SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, position), 0);
}

LRESULT CScrollDlgEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The drawn bars report with themselves as lParam, which is no window
  // the framework could reflect the message to.
  const bool fromOwnBar = (message == WM_HSCROLL || message == WM_VSCROLL) &&
                          (lParam == reinterpret_cast<LPARAM>(&m_horizontalBar) ||
                           lParam == reinterpret_cast<LPARAM>(&m_verticalBar) || lParam == 0);
  const LRESULT result = fromOwnBar ? 0 : CBaseDialog::WindowProc(message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
    case WM_NCPAINT:
      DrawSizeCorner();
      break;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are used internally by Windows and must be masked
      // off before comparing.
      if ((wParam & 0xFFF0) == SC_RESTORE) ::InvalidateRect(m_hWnd, nullptr, FALSE);
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (ApplyScrollCode(message, wParam)) {
        int ox = 0, oy = 0;
        GetBarOffset(kHorizontalBar, m_horizontalStep, ox);
        GetBarOffset(kVerticalBar, m_verticalStep, oy);
        // Scrolls by the difference between the new and old offsets: from -40 to -60 is -20, so
        // the content moves up. An override of ScrollBy still sees the old offset here, whereas
        // ClampScroll updates it before the call.
        ScrollBy(-ox - m_offset.x, -oy - m_offset.y);
        m_offset = POINT{-ox, -oy};
      }
      break;
    case WM_MOUSEWHEEL:
      WheelScroll(short(HIWORD(wParam)));
      break;
    default:
      break;
  }
  return result;
}
