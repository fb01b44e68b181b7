/*
 * Takes the space of a visible window out of its frame's layout and paints that window with its
 * client size as text. The frame's WM_SIZEPARENT carries the remaining rectangle, which CutLayout
 * shrinks in place on the side given by m_nSide.
 */
#include "quotation/controls/bars/FrameCut.h"

#include "mfc/ui/priv.h"
#include "quotation/foundation/helpers/Drawing.h"

IMPLEMENT_DYNAMIC(CFrameCutWnd, CWnd)

void CFrameCutWnd::CutLayout(RECT& layout) const {
  // IsWindowVisible is also false while a parent is hidden, so nothing is cut then.
  if (!m_hWnd || !IsWindowVisible()) return;
  CRect r;
  GetWindowRect(&r);
  if (HWND parent = ::GetParent(m_hWnd)) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  r.left -= m_rcMargins.left;
  r.top -= m_rcMargins.top;
  r.right += m_rcMargins.right;
  r.bottom += m_rcMargins.bottom;
  switch (m_nSide) {
    case Left:
      // An edge may move inward but not back out. With a right edge of 80 and a margin of 4,
      // layout.left goes from 0 to 84, but stays at 90 if another bar already took that much.
      if (r.right > layout.left) layout.left = r.right;
      break;
    case Top:
      if (r.bottom > layout.top) layout.top = r.bottom;
      break;
    case Right:
      if (r.left < layout.right) layout.right = r.left;
      break;
    case Bottom:
      if (r.top < layout.bottom) layout.bottom = r.top;
      break;
    default:
      break;
  }
}

LRESULT CFrameCutWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZEPARENT:
      if (auto* params = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam)) CutLayout(params->rect);
      return 0;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_PAINT: {
      CPaintDC dc(this);
      const CRect client = FillClientArea(dc, *this, m_crBack);
      CString size;
      size.Format("(%d,%d)", client.Width(), client.Height());
      CRect strip(client.left, 25, client.right, 50);
      dc.SetBkMode(TRANSPARENT);
      dc.DrawText(size, &strip, DT_RIGHT | DT_SINGLELINE);
      return 0;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
