// CDockContext: dragging a bar by its gripper (or its floating frame's
// caption) to another edge of the frame or off it. The drag runs on the
// bar's mouse capture: the bar hands it the moves, the release and Esc.
#include <algorithm>

#include "ctrlbar_impl.h"

namespace {

// Tracks one bar while it is dragged and settles where it lands. StartDrag works out an outline
// for each way the bar could end up, Move shifts them together and lets CanDock choose between an
// edge and floating, and EndDrag passes the result to AfxDockControlBar or AfxFloatControlBar. The
// outline is drawn by inverting pixels, so it must be inverted once more before it changes.
// Release undoes capture, hook and outline for a drop, a cancel and the destructor alike.
// t_dragging leads the static KeyHook to the drag of its thread.
thread_local CDockContext* t_dragging = nullptr;

const struct {
  // Searched in this order, so an outline that touches both the top and the left dock bar in a
  // corner docks at the top.
  UINT id;
  DWORD align;
} kDocks[4] = {{AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP},
               {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM},
               {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT},
               {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT}};

// Moves r so that pt lies inside it, keeping as much of the old offset as
// the new size allows.
void keepPointInside(CRect& r, CPoint pt) {
  // PtInRect excludes the right and bottom edges, hence the extra 1. A rectangle from 0 to 100
  // with the point at 150 moves by 50 + 1 + 4 to 55 to 155, leaving the point just inside.
  if (r.PtInRect(pt)) return;
  if (pt.x >= r.right) r.OffsetRect(pt.x - r.right + 1 + std::min(4, (int)r.Width() / 2), 0);
  if (pt.x < r.left) r.OffsetRect(pt.x - r.left, 0);
  if (pt.y >= r.bottom) r.OffsetRect(0, pt.y - r.bottom + 1 + std::min(4, (int)r.Height() / 2));
  if (pt.y < r.top) r.OffsetRect(0, pt.y - r.top);
}

// Inverts a frame of width `size` around r (screen) on the top-level window
// of `site`.
void invertFrame(CWnd* site, const CRect& r, int size) {
  if (!site || !site->m_hWnd || r.IsRectEmpty()) return;
  HWND top = site->m_hWnd;
  while (::GetWindowLong(top, GWL_STYLE) & WS_CHILD) top = ::GetParent(top);
  CRect win;
  ::GetWindowRect(top, &win);
  // The window DC covers caption and borders too and has its origin at the window's corner, so the
  // screen rectangle is shifted by that corner. The side strips leave out the corners, since
  // inverting those twice would erase them.
  HDC dc = ::GetWindowDC(top);
  if (!dc) return;
  CRect x = r;
  x.OffsetRect(-win.left, -win.top);
  ::PatBlt(dc, x.left, x.top, x.Width(), size, DSTINVERT);
  ::PatBlt(dc, x.left, x.bottom - size, x.Width(), size, DSTINVERT);
  ::PatBlt(dc, x.left, x.top + size, size, x.Height() - 2 * size, DSTINVERT);
  ::PatBlt(dc, x.right - size, x.top + size, size, x.Height() - 2 * size, DSTINVERT);
  ::ReleaseDC(top, dc);
}

}  // namespace

CDockContext::CDockContext(CControlBar* pBar) : m_pBar(pBar) {}

// The hook finds this object through t_dragging, so a running drag must be ended before the memory
// goes.
CDockContext::~CDockContext() {
  if (m_bDragging) Release();
}

LRESULT CALLBACK CDockContext::KeyHook(int code, WPARAM wParam, LPARAM lParam) {
  CDockContext* ctx = t_dragging;
  if (code == HC_ACTION && ctx && ctx->m_bDragging) {
    // Bit 31 of lParam is clear while a key goes down and set when it is released.
    const bool down = (lParam & 0x80000000) == 0;
    if (wParam == VK_ESCAPE) {
      if (down) ctx->CancelDrag();
      // A nonzero result keeps Esc from reaching the window that has the focus.
      return 1;
    }
    if (wParam == VK_CONTROL) {
      // Ctrl keeps the bar from docking while it is held
      if (ctx->m_bForceFrame != (BOOL)down) {
        ctx->m_bForceFrame = down;
        // The same point gives an offset of zero, so just the docking decision and the outline are
        // worked out again.
        ctx->Move(ctx->m_ptLast);
      }
      return 0;
    }
  }
  return ::CallNextHookEx(ctx ? ctx->m_hKeyHook : nullptr, code, wParam, lParam);
}

// pt is in screen coordinates. Without a dock site there is nowhere to dock or float to, so no
// drag starts.
void CDockContext::StartDrag(CPoint pt) {
  if (m_bDragging || !m_pBar || !m_pBar->m_hWnd) return;
  m_pDockSite = m_pBar->m_pDockSite;
  if (!m_pDockSite) return;
  m_dwDockStyle = m_pBar->m_dwDockStyle;
  m_dwStyle = m_pBar->m_dwStyle & CBRS_ALIGN_ANY;
  m_bCanceled = FALSE;
  m_bForceFrame = ::GetKeyState(VK_CONTROL) < 0;
  m_ptLast = pt;

  // the outlines the bar would have docked along each kind of edge, and
  // floating; all start where the bar is, with the point inside
  CRect rect;
  m_pBar->GetWindowRect(&rect);
  if (m_pBar->IsFloating()) {
    if (CWnd* frame = m_pBar->m_pDockBar->GetParent()) frame->GetWindowRect(&rect);
  }
  CSize horz = m_pBar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
  CSize vert = m_pBar->CalcDynamicLayout(-1, LM_VERTDOCK);
  CSize floating = (m_pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) ? m_pBar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH)
                                                           : m_pBar->CalcFixedLayout(FALSE, TRUE);
  // 32767 means that the bar fills its edge, which is no use as an outline, so the present width
  // or height is taken instead.
  if (horz.cx >= 32767) horz.cx = rect.Width();
  if (vert.cy >= 32767) vert.cy = rect.Height();
  m_rectDragHorz = CRect(rect.TopLeft(), horz);
  m_rectDragVert = CRect(rect.TopLeft(), vert);
  keepPointInside(m_rectDragHorz, pt);
  keepPointInside(m_rectDragVert, pt);
  // The styles match those of CMiniDockFrameWnd, so the outline has the size of the frame the bar
  // would get.
  CRect f(0, 0, floating.cx, floating.cy);
  ::AdjustWindowRectEx(&f, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_TOOLWINDOW);
  m_rectFrameDragHorz = CRect(rect.TopLeft(), f.Size());
  keepPointInside(m_rectFrameDragHorz, pt);
  m_rectFrameDragVert = m_rectFrameDragHorz;

  // Must be set before the call of Move below, which does nothing without a drag.
  m_bDragging = TRUE;
  t_dragging = this;
  m_hWndFocus = ::GetFocus();
  m_pBar->SetCapture();
  // Keys go to the focus window and not to the one with the capture, so Esc and Ctrl are picked up
  // by a hook on this thread.
  m_hKeyHook = ::SetWindowsHookEx(WH_KEYBOARD, KeyHook, nullptr, ::GetCurrentThreadId());
  m_bShown = FALSE;
  Move(pt);
}

CDockBar* CDockContext::GetDockBar(DWORD dwOverDockStyle) {
  CWnd* site = m_pDockSite;
  if (!site || !site->m_hWnd) return nullptr;
  for (const auto& d : kDocks) {
    if (!(d.align & dwOverDockStyle)) continue;
    CWnd* w = CWnd::FromHandlePermanent(::GetDlgItem(site->m_hWnd, d.id));
    if (auto* dock = dynamic_cast<CDockBar*>(w)) return dock;
  }
  return nullptr;
}

// Returns the alignment flag of the first edge touched, or 0 to float. Hidden dock bars are no
// target.
DWORD CDockContext::CanDock() {
  if (m_bForceFrame) return 0;  // Ctrl: float wherever it is
  CWnd* site = m_pDockSite;
  if (!site || !site->m_hWnd) return 0;
  for (const auto& d : kDocks) {
    if (!(m_dwDockStyle & d.align)) continue;
    CWnd* w = CWnd::FromHandlePermanent(::GetDlgItem(site->m_hWnd, d.id));
    if (!dynamic_cast<CDockBar*>(w) || !(w->GetStyle() & WS_VISIBLE)) continue;
    CRect r;
    w->GetWindowRect(&r);
    // an empty dock bar is still a line along the edge
    if (r.Width() == 0) r.right++;
    // IntersectRect never reports a hit on an empty rectangle; a dock bar of height 0 at y = 100
    // is therefore tested as 100 to 101.
    if (r.Height() == 0) r.bottom++;
    // The outline tested has the shape the bar would take at that edge, so a long flat bar is
    // tried upright against the left and right.
    const CRect& drag = (d.align & CBRS_ORIENT_HORZ) ? m_rectDragHorz : m_rectDragVert;
    CRect hit;
    if (hit.IntersectRect(&r, &drag)) return d.align;
  }
  return 0;
}

void CDockContext::Move(CPoint pt) {
  if (!m_bDragging) return;
  // The outlines move by the same step, which keeps the pointer at the same spot in each when the
  // drag switches between them.
  CPoint d = pt - m_ptLast;
  m_ptLast = pt;
  m_rectDragHorz.OffsetRect(d);
  m_rectDragVert.OffsetRect(d);
  m_rectFrameDragHorz.OffsetRect(d);
  m_rectFrameDragVert.OffsetRect(d);
  m_dwOverDockStyle = CanDock();
  DrawFocusRect();
}

void CDockContext::DrawFocusRect(BOOL bRemoveRect) {
  CWnd* site = m_pDockSite;
  if (bRemoveRect) {
    if (m_bShown) invertFrame(site, m_rectLast, m_sizeLast.cx);
    m_bShown = FALSE;
    return;
  }
  // thin while it would dock, thick while it would float
  CRect r = !m_dwOverDockStyle ? m_rectFrameDragHorz
                               : ((m_dwOverDockStyle & CBRS_ORIENT_HORZ) ? m_rectDragHorz : m_rectDragVert);
  int size = m_dwOverDockStyle ? 1 : 3;
  // An unchanged outline is left alone; inverting it off and on again would flicker.
  if (m_bShown && r == m_rectLast && size == m_sizeLast.cx) return;
  if (m_bShown) invertFrame(site, m_rectLast, m_sizeLast.cx);
  invertFrame(site, r, size);
  // Kept exactly as drawn, because only the same strips inverted again restore the screen.
  m_rectLast = r;
  m_sizeLast = CSize(size, size);
  m_bShown = TRUE;
}

void CDockContext::Release() {
  DrawFocusRect(TRUE);
  // Cleared before ReleaseCapture, which notifies the bar's window at once; an EndDrag or
  // CancelDrag called from there then returns without effect.
  m_bDragging = FALSE;
  if (t_dragging == this) t_dragging = nullptr;
  if (m_hKeyHook) ::UnhookWindowsHookEx(m_hKeyHook);
  m_hKeyHook = nullptr;
  if (m_pBar && m_pBar->m_hWnd && ::GetCapture() == m_pBar->m_hWnd) ::ReleaseCapture();
  // The window that had the focus may have been destroyed during the drag, so it is checked first.
  if (m_hWndFocus && ::IsWindow(m_hWndFocus)) ::SetFocus(m_hWndFocus);
  m_hWndFocus = nullptr;
}

void CDockContext::EndDrag() {
  if (!m_bDragging) return;
  // The outline has to go before windows move beneath it. m_dwOverDockStyle and the rectangles
  // survive Release and still hold the last decision.
  Release();
  CWnd* site = m_pDockSite;
  if (m_dwOverDockStyle) {
    CDockBar* dock = GetDockBar(m_dwOverDockStyle);
    CRect r = (m_dwOverDockStyle & CBRS_ORIENT_HORZ) ? m_rectDragHorz : m_rectDragVert;
    if (dock) {
      // Remembered so that ToggleDocking can bring the bar back to this edge and place.
      m_uMRUDockID = ::GetDlgCtrlID(dock->m_hWnd);
      m_rectMRUDockPos = r;
      AfxDockControlBar(site, m_pBar, dock, &r);
    }
  } else {
    m_dwMRUFloatStyle = CBRS_ALIGN_TOP;
    AfxFloatControlBar(site, m_pBar, m_rectFrameDragHorz.TopLeft(), CBRS_ALIGN_TOP);
  }
}

void CDockContext::CancelDrag() {
  if (!m_bDragging) return;
  Release();
  m_bCanceled = TRUE;
}

// There is no modal loop here: the drag advances by the messages the bar passes on, and this only
// tells whether it is still running.
BOOL CDockContext::Track() { return m_bDragging; }

void CDockContext::UpdateState(BOOL* pFlag, BOOL bNewValue) {
  if (*pFlag != bNewValue) {
    *pFlag = bNewValue;
    m_bFlip = TRUE;
  }
}

void CDockContext::ToggleDocking() {
  if (!m_pBar || !m_pBar->m_hWnd) return;
  CWnd* site = m_pBar->m_pDockSite;
  if (!site) return;
  if (m_pBar->IsFloating()) {
    // back to the edge it came from, or the first it may dock at
    if (m_uMRUDockID)
      AfxDockControlBar(site, m_pBar, m_uMRUDockID, m_rectMRUDockPos.IsRectEmpty() ? nullptr : &m_rectMRUDockPos);
    else AfxDockControlBar(site, m_pBar, 0u, nullptr);
    return;
  }
  CRect r;
  m_pBar->GetWindowRect(&r);
  if (m_pBar->m_pDockBar) {
    // Recorded before floating, which replaces m_pDockBar.
    m_uMRUDockID = ::GetDlgCtrlID(m_pBar->m_pDockBar->m_hWnd);
    m_rectMRUDockPos = r;
  }
  // A negative x counts as no remembered floating position, and the bar then floats where it is
  // now.
  CPoint pos = m_ptMRUFloatPos.x >= 0 ? m_ptMRUFloatPos : r.TopLeft();
  AfxFloatControlBar(site, m_pBar, pos, m_dwMRUFloatStyle ? m_dwMRUFloatStyle : CBRS_ALIGN_TOP);
}
