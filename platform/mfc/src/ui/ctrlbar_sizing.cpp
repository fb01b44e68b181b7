/*
 * Keeps one size each for horizontal docking, vertical docking and floating, and answers layout
 * queries from whichever fits the mode. Where the bar is docked is read from the id of its parent
 * window, not from a stored side. The style bits in m_dwSCBStyle choose which sides carry a sizing
 * edge. The client area, the hit test and the painting of the frame depend on one another: a
 * change to the border or edge widths has to hold for all three. WindowProc ties them together and
 * has the frame computed again when the parent dock bar changes.
 */
#include "mfc/ui/sizecbar.h"

#include "afxres.h"
#include "mfc/ui/frame.h"

IMPLEMENT_DYNAMIC(CSizingControlBar, CControlBar)

CSizingControlBar::CSizingControlBar() { m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0; }

// The window goes while the object is still a CSizingControlBar, so messages sent during
// destruction reach this WindowProc. In a base destructor they would not.
CSizingControlBar::~CSizingControlBar() {
  if (m_hWnd) DestroyWindow();
}

// All three sizes start as defaultSize. The window itself is created empty and gets its extent
// from a later layout.
BOOL CSizingControlBar::Create(LPCSTR title, CWnd* parent, CSize defaultSize, BOOL hasGripper, UINT id, DWORD style) {
  if (!parent || m_hWnd) return FALSE;
  m_dwStyle = style & CBRS_ALL;
  m_szHorz = m_szVert = m_szFloat = defaultSize;
  m_bHasGripper = hasGripper;
  const CString cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), HBRUSH(COLOR_BTNFACE + 1));
  const DWORD windowStyle = (style & 0xFFFF0000u) | WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  return CWnd::Create(cls, title, windowStyle, CRect(0, 0, 0, 0), parent, id);
}

// Gives 0 without a window or when the parent's id is outside the dock bar range, and then neither
// IsHorzDocked nor IsVertDocked holds.
UINT CSizingControlBar::DockBarId() const {
  if (!m_hWnd) return 0;
  HWND parent = ::GetParent(m_hWnd);
  const UINT id = parent ? UINT(::GetDlgCtrlID(parent)) : 0;
  return id >= AFX_IDW_DOCKBAR_TOP && id <= AFX_IDW_DOCKBAR_FLOAT ? id : 0;
}

BOOL CSizingControlBar::Floats() const { return IsFloating() || DockBarId() == AFX_IDW_DOCKBAR_FLOAT; }

BOOL CSizingControlBar::IsHorzDocked() const {
  const UINT id = DockBarId();
  return id == AFX_IDW_DOCKBAR_TOP || id == AFX_IDW_DOCKBAR_BOTTOM;
}

BOOL CSizingControlBar::IsVertDocked() const {
  const UINT id = DockBarId();
  return id == AFX_IDW_DOCKBAR_LEFT || id == AFX_IDW_DOCKBAR_RIGHT;
}

// Stretching replaces only the length along the dock side: a stored 200 by 100 becomes 32767 by
// 100 on a horizontal side.
CSize CSizingControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  if (bHorz) return CSize(bStretch ? 32767 : m_szHorz.cx, m_szHorz.cy);
  return CSize(m_szVert.cx, bStretch ? 32767 : m_szVert.cy);
}

// Only the two docking modes use the docked sizes; LM_HORZ alone still yields the floating size.
CSize CSizingControlBar::CalcDynamicLayout(int, DWORD nMode) {
  if (nMode & (LM_HORZDOCK | LM_VERTDOCK))
    return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_HORZDOCK) != 0);
  return m_szFloat;
}

void CSizingControlBar::NcCalcClient(LPRECT rc, UINT) {
  ::InflateRect(rc, -BorderWidth, -BorderWidth);
  if (Floats()) return;
  if (m_dwSCBStyle & SCBS_EDGELEFT) rc->left += EdgeWidth;
  if (m_dwSCBStyle & SCBS_EDGERIGHT) rc->right -= EdgeWidth;
  if (m_dwSCBStyle & SCBS_EDGETOP) rc->top += EdgeWidth;
  if (m_dwSCBStyle & SCBS_EDGEBOTTOM) rc->bottom -= EdgeWidth;
  // A bar narrower than its borders and edges gets an empty client area, not an inverted one.
  if (rc->right < rc->left) rc->right = rc->left;
  if (rc->bottom < rc->top) rc->bottom = rc->top;
}

// Takes a point relative to the window's corner, not the client's. If border and edge add up to 6
// and the bar is 200 wide, x from 0 to 5 is the left edge and 194 to 199 the right. Left and right
// are tested first, so they win in the corners.
LRESULT CSizingControlBar::HitEdge(CPoint at) const {
  if (Floats()) return HTCLIENT;
  CRect window;
  GetWindowRect(&window);
  const int cx = window.Width(), cy = window.Height();
  if ((m_dwSCBStyle & SCBS_EDGELEFT) && at.x < BorderWidth + EdgeWidth) return HTLEFT;
  if ((m_dwSCBStyle & SCBS_EDGERIGHT) && at.x >= cx - BorderWidth - EdgeWidth) return HTRIGHT;
  if ((m_dwSCBStyle & SCBS_EDGETOP) && at.y < BorderWidth + EdgeWidth) return HTTOP;
  if ((m_dwSCBStyle & SCBS_EDGEBOTTOM) && at.y >= cy - BorderWidth - EdgeWidth) return HTBOTTOM;
  return HTCLIENT;
}

void CSizingControlBar::PaintNonClient() {
  CWindowDC dc(this);
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  ClientToScreen(&client);
  // A window DC has its origin at the window's corner, so the client rectangle goes through screen
  // coordinates to get there.
  client.OffsetRect(-window.left, -window.top);
  const CRect whole(0, 0, window.Width(), window.Height());
  // everything but the client area in the face colour
  CBrush face(::GetSysColor(COLOR_BTNFACE));
  const CRect bands[] = {CRect(whole.left, whole.top, whole.right, client.top),
                         CRect(whole.left, client.bottom, whole.right, whole.bottom),
                         CRect(whole.left, client.top, client.left, client.bottom),
                         CRect(client.right, client.top, whole.right, client.bottom)};
  for (const CRect& band : bands)
    if (!band.IsRectEmpty()) dc.FillRect(&band, &face);
  // The gripper comes after the fill, which would otherwise cover it.
  if (m_bHasGripper && HasGripper()) NcPaintGripper(&dc, client);
}

LRESULT CSizingControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCALCSIZE: {
      auto* rc = reinterpret_cast<RECT*>(lParam);  // rgrc[0] comes first either way
      NcCalcClient(rc, DockBarId());
      return 0;
    }
    case WM_NCPAINT:
      PaintNonClient();
      return 0;
    case WM_NCHITTEST: {
      CRect window;
      GetWindowRect(&window);
      // The signed macros matter: screen coordinates are negative on a monitor left of or above
      // the primary one.
      return HitEdge(CPoint(GET_X_LPARAM(lParam) - window.left, GET_Y_LPARAM(lParam) - window.top));
    }
    case WM_SIZE:
      if (m_dwSCBStyle & SCBS_SIZECHILD)
        if (HWND child = ::GetWindow(m_hWnd, GW_CHILD)) ::MoveWindow(child, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      break;
    case WM_SETTEXT: {
      const LRESULT r = CControlBar::WindowProc(message, wParam, lParam);
      // a floating bar's title is its floating frame's caption
      if (IsFloating() && m_pDockBar)
        if (CWnd* frame = m_pDockBar->GetParent()) frame->SetWindowText(reinterpret_cast<LPCSTR>(lParam));
      return r;
    }
    case WM_WINDOWPOSCHANGED: {
      // moved into another dock bar: the non-client area is the new side's
      const LRESULT r = CControlBar::WindowProc(message, wParam, lParam);
      const UINT dock = DockBarId();
      if (dock != m_nDockBarID) {
        // Stored before SetWindowPos, which can send this message again: the nested call then
        // finds the ids equal and the recursion ends.
        m_nDockBarID = dock;
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      }
      return r;
    }
    default:
      break;
  }
  return CControlBar::WindowProc(message, wParam, lParam);
}
