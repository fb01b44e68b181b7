// The scrolling view: sizes in logical units of a mapping mode, kept in
// device units for the scroll bars; OnPrepareDC shifts the viewport origin
// by the scroll position.
#include "mfc/ui/doctempl.h"

#include <climits>

// Scrolls a view whose position is stored nowhere but in the window's own scroll bars. Setting the
// sizes or resizing the window leads to UpdateBars, which works out the bars needed, corrects the
// position and sets the ranges. Scroll bar and wheel messages become a step in device units that
// OnScrollBy limits and carries out, and the next paint reads the position back from the bars.
// Scale-to-fit mode goes round all this and stretches the contents over the client area.
#define MM_SCALETOFIT (-1)

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

CScrollView::CScrollView() = default;

namespace {
// Logical to device units of a mapping mode on the screen, as sizes
// (always positive).
CSize toDevice(int mapMode, SIZE s) {
  HDC dc = ::GetDC(nullptr);
  ::SetMapMode(dc, mapMode);
  POINT p{s.cx, s.cy};
  ::LPtoDP(dc, &p, 1);
  ::ReleaseDC(nullptr, dc);
  // Mapping modes whose y axis points up give a negative height: one that converts to -96 is
  // returned as 96.
  return CSize(p.x < 0 ? -p.x : p.x, p.y < 0 ? -p.y : p.y);
}
}  // namespace

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine) {
  int oldMode = m_nMapMode;
  m_nMapMode = nMapMode;
  m_totalLog = sizeTotal;
  m_totalDev = toDevice(nMapMode, sizeTotal);
  m_pageDev = toDevice(nMapMode, sizePage);
  m_lineDev = toDevice(nMapMode, sizeLine);
  // a page defaults to a tenth of the whole, a line to a tenth of a page
  if (m_pageDev.cx == 0) m_pageDev.cx = m_totalDev.cx / 10;
  if (m_pageDev.cy == 0) m_pageDev.cy = m_totalDev.cy / 10;
  // Has to follow the page defaults, as it divides them: a total of 1000 gives a page of 100 and a
  // line of 10.
  if (m_lineDev.cx == 0) m_lineDev.cx = m_pageDev.cx / 10;
  if (m_lineDev.cy == 0) m_lineDev.cy = m_pageDev.cy / 10;
  // Sizes may be set before the window exists; OnSize then brings the bars up to date later.
  if (m_hWnd) {
    UpdateBars();
    if (oldMode != m_nMapMode) Invalidate(TRUE);
  }
}

void CScrollView::SetScaleToFitSize(SIZE sizeTotal) {
  m_nMapMode = MM_SCALETOFIT;
  m_totalLog = sizeTotal;
  if (m_hWnd) {
    // the whole shows at once: no scroll bars
    if (GetStyle() & (WS_HSCROLL | WS_VSCROLL)) {
      // OnPrepareDC reads the bar positions in this mode too, so an old position would shift the
      // scaled picture.
      SetScrollPos(SB_HORZ, 0);
      SetScrollPos(SB_VERT, 0);
      ::ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
    }
    // Read after the bars are hidden, because hiding them enlarges the client area.
    CRect rc;
    GetClientRect(&rc);
    m_totalDev = rc.Size();
    Invalidate(TRUE);
  }
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  // Contents 200 units wide in a client area of 400 pixels put logical x 50 at pixel 100. Mode 0
  // matches neither branch and leaves the mapping mode of the device context as it is.
  if (m_nMapMode == MM_SCALETOFIT) {
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowExt(m_totalLog.cx, m_totalLog.cy);
    pDC->SetViewportExt(m_totalDev.cx, m_totalDev.cy);
  } else if (m_nMapMode) {
    pDC->SetMapMode(m_nMapMode);
  }
  CPoint org(0, 0);
  if (!pInfo) {  // printing starts at the top-left of the page
    CPoint pos = GetDeviceScrollPosition();
    // Scrolled down by 120, the origin is -120, so the content row at 120 lands on the top edge.
    org = CPoint(-pos.x, -pos.y);
    if (m_bCenter) {
      CRect rc;
      GetClientRect(&rc);
      // Replaces the scroll offset only in a direction where the contents are smaller: 300 pixels
      // in a client width of 500 start at 100.
      if (m_totalDev.cx < rc.Width()) org.x = (rc.Width() - m_totalDev.cx) / 2;
      if (m_totalDev.cy < rc.Height()) org.y = (rc.Height() - m_totalDev.cy) / 2;
    }
  }
  pDC->SetViewportOrg(org);
  CView::OnPrepareDC(pDC, pInfo);
}

CPoint CScrollView::GetDeviceScrollPosition() const {
  return CPoint(::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT));
}

// Returns logical units, so in a mode with y pointing up a view that is scrolled down reports a
// negative y.
CPoint CScrollView::GetScrollPosition() const {
  if (m_nMapMode == MM_SCALETOFIT) return CPoint(0, 0);
  CPoint pt = GetDeviceScrollPosition();
  if (m_nMapMode != MM_TEXT && m_nMapMode != 0) {
    HDC dc = ::GetDC(nullptr);
    ::SetMapMode(dc, m_nMapMode);
    ::DPtoLP(dc, &pt, 1);
    ::ReleaseDC(nullptr, dc);
  }
  return pt;
}

// Takes the same logical units that GetScrollPosition returns. In a mode with y pointing up, a
// positive y converts to a negative device position and is limited to 0.
void CScrollView::ScrollToPosition(POINT pt) {
  if (m_nMapMode != MM_TEXT && m_nMapMode != 0 && m_nMapMode != MM_SCALETOFIT) {
    HDC dc = ::GetDC(nullptr);
    ::SetMapMode(dc, m_nMapMode);
    ::LPtoDP(dc, &pt, 1);
    ::ReleaseDC(nullptr, dc);
  }
  int xMax = GetScrollLimit(SB_HORZ), yMax = GetScrollLimit(SB_VERT);
  if (pt.x < 0) pt.x = 0;
  else if (pt.x > xMax) pt.x = xMax;
  if (pt.y < 0) pt.y = 0;
  else if (pt.y > yMax) pt.y = yMax;
  ScrollToDevicePosition(pt);
}

void CScrollView::ScrollToDevicePosition(POINT ptDev) {
  int xOrig = GetScrollPos(SB_HORZ);
  SetScrollPos(SB_HORZ, ptDev.x);
  int yOrig = GetScrollPos(SB_VERT);
  SetScrollPos(SB_VERT, ptDev.y);
  // the bars may have clamped the position
  int dx = xOrig - GetScrollPos(SB_HORZ), dy = yOrig - GetScrollPos(SB_VERT);
  // The contents move against the position: going from 40 to 100 shifts the pixels by -60.
  if (dx || dy) ScrollWindow(dx, dy);
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const {
  nMapMode = m_nMapMode;
  sizeTotal = m_totalDev;
  sizePage = m_pageDev;
  sizeLine = m_lineDev;
}

void CScrollView::GetScrollBarSizes(CSize& sizeSb) {
  sizeSb.cx = ::GetSystemMetrics(SM_CXVSCROLL);
  sizeSb.cy = ::GetSystemMetrics(SM_CYHSCROLL);
}

// Gives the client size as if no bar were shown, so that UpdateBars decides from the same figures
// whatever is visible now. Returns FALSE when the window is not larger than the bars themselves.
BOOL CScrollView::GetTrueClientSize(CSize& size, CSize& sizeSb) {
  CRect rc;
  GetClientRect(&rc);
  size = CSize(rc.right, rc.bottom);
  DWORD style = GetStyle();
  GetScrollBarSizes(sizeSb);
  // the size without the bars that are shown now
  if (style & WS_VSCROLL) size.cx += sizeSb.cx;
  if (style & WS_HSCROLL) size.cy += sizeSb.cy;
  return size.cx > sizeSb.cx && size.cy > sizeSb.cy;
}

void CScrollView::GetScrollBarState(CSize sizeClient, CSize& needSb, CSize& sizeRange, CPoint& ptMove,
                                    BOOL bInsideClient) {
  CSize sizeSb;
  GetScrollBarSizes(sizeSb);
  sizeRange = CSize(m_totalDev.cx - sizeClient.cx, m_totalDev.cy - sizeClient.cy);
  ptMove = GetDeviceScrollPosition();
  BOOL needH = sizeRange.cx > 0;
  if (!needH) ptMove.x = 0;
  else if (bInsideClient) sizeRange.cy += sizeSb.cy;  // the bar takes room
  BOOL needV = sizeRange.cy > 0;
  if (!needV) ptMove.y = 0;
  else if (bInsideClient) sizeRange.cx += sizeSb.cx;
  // Take a client area of 400 by 300, contents of 390 by 500 and bars of 17. The ranges start as
  // -10 and 200, so only a vertical bar is needed. Its width raises the x range to 7, which calls
  // for the horizontal bar and makes the y range 217.
  if (needV && !needH && sizeRange.cx > 0) {
    // the vertical bar leaves too little width: a horizontal one after all
    needH = TRUE;
    sizeRange.cy += sizeSb.cy;
  }
  if (sizeRange.cx > 0 && ptMove.x >= sizeRange.cx) ptMove.x = sizeRange.cx;
  if (sizeRange.cy > 0 && ptMove.y >= sizeRange.cy) ptMove.y = sizeRange.cy;
  needSb = CSize(needH, needV);
}

void CScrollView::CheckScrollBars(BOOL& bHasHorzBar, BOOL& bHasVertBar) const {
  DWORD style = GetStyle();
  bHasVertBar = (style & WS_VSCROLL) != 0;
  bHasHorzBar = (style & WS_HSCROLL) != 0;
}

void CScrollView::UpdateBars() {
  // ShowScrollBar can send WM_SIZE, and OnSize calls this method again; the flag stops that
  // recursion. Each way out below has to clear it.
  if (m_bInsideUpdate || m_nMapMode == MM_SCALETOFIT) return;
  m_bInsideUpdate = TRUE;
  CSize sizeClient, sizeSb;
  if (!GetTrueClientSize(sizeClient, sizeSb)) {
    // no room for bars at all
    CRect rc;
    GetClientRect(&rc);
    if (rc.right > 0 && rc.bottom > 0) ::ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
    m_bInsideUpdate = FALSE;
    return;
  }
  CSize needSb, sizeRange;
  CPoint ptMove;
  GetScrollBarState(sizeClient, needSb, sizeRange, ptMove, TRUE);
  if (needSb.cx) sizeClient.cy -= sizeSb.cy;
  if (needSb.cy) sizeClient.cx -= sizeSb.cx;

  // Comes before the new ranges are set: a shrinking range could pull the position back without
  // moving the pixels along with it.
  ScrollToDevicePosition(ptMove);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_PAGE | SIF_RANGE;
  si.nMin = 0;
  ::ShowScrollBar(m_hWnd, SB_HORZ, needSb.cx != 0);
  if (needSb.cx) {
    si.nPage = (UINT)sizeClient.cx;
    si.nMax = m_totalDev.cx - 1;
    ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
  }
  ::ShowScrollBar(m_hWnd, SB_VERT, needSb.cy != 0);
  if (needSb.cy) {
    si.nPage = (UINT)sizeClient.cy;
    // With the page set to the visible size, the last position is total minus page: 500 rows with
    // 283 visible give 217, the same limit GetScrollBarState finds.
    si.nMax = m_totalDev.cy - 1;
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
  }
  m_bInsideUpdate = FALSE;
}

void CScrollView::OnSize(UINT, int, int) {
  Default();
  if (m_nMapMode == MM_SCALETOFIT) SetScaleToFitSize(m_totalLog);
  else UpdateBars();
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (pScrollBar && pScrollBar->SendChildNotifyLastMsg()) return;
  if (pScrollBar) return;  // a scroll bar control of the view is not the view's own
  // 0xFF matches no scroll code in OnScroll, so the other axis stays where it is.
  OnScroll(MAKEWORD(nSBCode, 0xFF), nPos);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (pScrollBar && pScrollBar->SendChildNotifyLastMsg()) return;
  if (pScrollBar) return;
  OnScroll(MAKEWORD(0xFF, nSBCode), nPos);
}

// Turns a scroll code for each axis into a wanted position and hands the difference to OnScrollBy.
// The message carries only 16 bits of position, so nPos is ignored and the tracking position is
// read from the bar. With bDoScroll FALSE the result only tells whether the view would move.
BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll) {
  (void)nPos;
  auto track = [this](int bar) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_TRACKPOS;
    ::GetScrollInfo(m_hWnd, bar, &si);
    return si.nTrackPos;  // the full 32-bit position
  };
  int x = GetScrollPos(SB_HORZ), xOrig = x;
  switch (LOBYTE(nScrollCode)) {
    case SB_TOP:
      x = 0;
      break;
    case SB_BOTTOM:
      // Stands for the far end; OnScrollBy cuts it down to the real limit.
      x = INT_MAX;
      break;
    case SB_LINEUP:
      x -= m_lineDev.cx;
      break;
    case SB_LINEDOWN:
      x += m_lineDev.cx;
      break;
    case SB_PAGEUP:
      x -= m_pageDev.cx;
      break;
    case SB_PAGEDOWN:
      x += m_pageDev.cx;
      break;
    case SB_THUMBTRACK:
      x = track(SB_HORZ);
      break;
  }
  int y = GetScrollPos(SB_VERT), yOrig = y;
  switch (HIBYTE(nScrollCode)) {
    case SB_TOP:
      y = 0;
      break;
    case SB_BOTTOM:
      y = INT_MAX;
      break;
    case SB_LINEUP:
      y -= m_lineDev.cy;
      break;
    case SB_LINEDOWN:
      y += m_lineDev.cy;
      break;
    case SB_PAGEUP:
      y -= m_pageDev.cy;
      break;
    case SB_PAGEDOWN:
      y += m_pageDev.cy;
      break;
    case SB_THUMBTRACK:
      y = track(SB_VERT);
      break;
  }
  // Computed in 64 bits, since INT_MAX minus a negative position would overflow an int.
  long long dx = (long long)x - xOrig, dy = (long long)y - yOrig;
  if (dx > INT_MAX) dx = INT_MAX;
  if (dy > INT_MAX) dy = INT_MAX;
  BOOL r = OnScrollBy(CSize((int)dx, (int)dy), bDoScroll);
  if (r && bDoScroll) UpdateWindow();
  return r;
}

BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
  DWORD style = GetStyle();
  // no bar, no scrolling in its direction
  if (!(style & WS_VSCROLL)) sizeScroll.cy = 0;
  if (!(style & WS_HSCROLL)) sizeScroll.cx = 0;
  auto clamp = [](long long v, int mx) { return (int)(v < 0 ? 0 : v > mx ? mx : v); };
  int xOrig = GetScrollPos(SB_HORZ), yOrig = GetScrollPos(SB_VERT);
  // At position 200 with a limit of 217, a step of 50 ends at 217 and the pixels move by 17 only.
  // A view already at its end returns FALSE and nothing is redrawn.
  int x = clamp((long long)xOrig + sizeScroll.cx, GetScrollLimit(SB_HORZ));
  int y = clamp((long long)yOrig + sizeScroll.cy, GetScrollLimit(SB_VERT));
  if (x == xOrig && y == yOrig) return FALSE;
  if (bDoScroll) {
    ScrollWindow(-(x - xOrig), -(y - yOrig));
    if (x != xOrig) SetScrollPos(SB_HORZ, x);
    if (y != yOrig) SetScrollPos(SB_VERT, y);
  }
  return TRUE;
}

BOOL CScrollView::OnMouseWheel(UINT, short zDelta, CPoint) {
  DWORD style = GetStyle();
  bool hasV = (style & WS_VSCROLL) != 0, hasH = (style & WS_HSCROLL) != 0;
  // the wheel turns the vertical bar, or the horizontal one when it is alone
  if (!hasV && !hasH) return FALSE;
  UINT lines = 3;
  ::SystemParametersInfo(0x0068 /*SPI_GETWHEELSCROLLLINES*/, 0, &lines, 0);
  // One notch towards the user (-120) at 3 lines gives 3 lines down. The division drops fractions,
  // so a delta of 30 at 3 lines gives 0.
  int toScroll = (int)((long long)-zDelta * (int)lines / WHEEL_DELTA);
  BOOL r;
  if (hasV) {
    // A line count with all bits set is the system's setting for scrolling one page at a time.
    int d = lines == (UINT)-1 ? (zDelta > 0 ? -m_pageDev.cy : m_pageDev.cy) : toScroll * m_lineDev.cy;
    if (d > m_pageDev.cy) d = m_pageDev.cy;
    r = OnScrollBy(CSize(0, d), TRUE);
  } else {
    int d = lines == (UINT)-1 ? (zDelta > 0 ? -m_pageDev.cx : m_pageDev.cx) : toScroll * m_lineDev.cx;
    if (d > m_pageDev.cx) d = m_pageDev.cx;
    r = OnScrollBy(CSize(d, 0), TRUE);
  }
  if (r) UpdateWindow();
  return r;
}

void CScrollView::FillOutsideRect(CDC* pDC, CBrush* pBrush) {
  // device units: the strip right of the contents and the one below it
  CRect rc;
  GetClientRect(&rc);
  CRect r = rc;
  r.left = m_totalDev.cx;
  if (!r.IsRectEmpty()) pDC->FillRect(&r, pBrush);
  r = rc;
  // The lower strip ends at the contents' width, because the right strip already covers the
  // corner.
  r.right = m_totalDev.cx;
  r.top = m_totalDev.cy;
  if (!r.IsRectEmpty()) pDC->FillRect(&r, pBrush);
}

void CScrollView::ResizeParentToFit(BOOL bShrinkOnly) {
  CFrameWnd* frame = GetParentFrame();
  if (!frame) return;
  CRect win, client;
  GetWindowRect(&win);
  GetClientRect(&client);
  CSize sizeSb;
  GetScrollBarSizes(sizeSb);
  // the view's window size that shows the whole contents without bars
  int ncx = win.Width() - client.Width() - ((GetStyle() & WS_VSCROLL) ? sizeSb.cx : 0);
  int ncy = win.Height() - client.Height() - ((GetStyle() & WS_HSCROLL) ? sizeSb.cy : 0);
  // A window 421 wide with a client width of 400 and a bar of 17 has 4 pixels of border. Contents
  // 300 wide then give 300 + 4 - 421 = -117, and the frame shrinks by the same amount.
  int dx = m_totalDev.cx + ncx - win.Width(), dy = m_totalDev.cy + ncy - win.Height();
  if (bShrinkOnly) {
    if (dx > 0) dx = 0;
    if (dy > 0) dy = 0;
  }
  CRect fr;
  frame->GetWindowRect(&fr);
  frame->SetWindowPos(nullptr, 0, 0, fr.Width() + dx, fr.Height() + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
