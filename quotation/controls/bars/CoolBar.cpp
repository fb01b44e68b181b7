/*
 * Lays out and paints the non-client part of a docked bar and turns its small close button into a
 * command that hides the bar. The layout step reserves the gripper strip and stores the button's
 * corner relative to the window; painting and hit testing both read that corner, so layout has to
 * run before them. Idle updates compare the mouse and focus with the stored state and repaint on a
 * change. A floating bar has no gripper, and the code then falls back to the base class.
 */
#include "quotation/controls/bars/CoolBar.h"

#include <strings.h>

#include "afxres.h"

const char* const CoolBarTitle = "Trade Form Bar";

IMPLEMENT_DYNAMIC(CCoolBar, CSizingControlBar)

CCoolBar::CCoolBar() {
  m_dwSCBStyle &= ~DWORD(SCBS_EDGELEFT | SCBS_EDGERIGHT | SCBS_EDGETOP | SCBS_EDGEBOTTOM);
  m_dwSCBStyle |= SCBS_SIZECHILD;
}

void CCoolBar::NcCalcClient(LPRECT rc, UINT nDockBarID) {
  // The base call shrinks rc, so the original rectangle is kept: the button's position is stored
  // relative to the window's corner, not to the client area.
  const CRect given(rc);
  CSizingControlBar::NcCalcClient(rc, nDockBarID);
  if (!HasGripper()) return;
  const bool horizontal = nDockBarID == AFX_IDW_DOCKBAR_TOP || nDockBarID == AFX_IDW_DOCKBAR_BOTTOM;
  CPoint button;
  // Example with the window's corner at (0, 0) and the base leaving a client area from (5, 5) to
  // (200, 300): docked at the top, left becomes 17 and the button starts at (3, 5); docked at a
  // side, top becomes 17 and it starts at (188, 3).
  if (horizontal) {
    rc->left += m_cyGripper;
    button = CPoint(rc->left - 14, rc->top);
  } else {
    rc->top += m_cyGripper;
    button = CPoint(rc->right - 12, rc->top - 14);
  }
  m_ptClose = button - given.TopLeft();
}

void CCoolBar::NcPaintGripper(CDC* pDC, CRect rcClient) {
  if (!HasGripper()) return;
  const CRect button = CloseRect();
  CRect grip = rcClient;
  // rcClient already excludes the gripper strip, so the lines are placed by stepping back over it.
  // With a client left of 17 the first line spans 6 to 9 and the second 9 to 12.
  grip.DeflateRect(1, 1);
  const bool horizontal = IsHorzDocked() != FALSE;
  if (horizontal) {
    grip.left -= m_cyGripper;
    grip.right = grip.left + 3;
    grip.top = button.bottom + 3;
  } else {
    grip.top -= m_cyGripper;
    grip.bottom = grip.top + 3;
    grip.right = button.left - 3;
  }
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), dark = ::GetSysColor(COLOR_BTNSHADOW);
  pDC->Draw3dRect(&grip, light, dark);
  grip.OffsetRect(horizontal ? 3 : 0, horizontal ? 0 : 3);
  pDC->Draw3dRect(&grip, light, dark);
  PaintCloseButton(pDC);
}

void CCoolBar::PaintCloseButton(CDC* pDC) {
  const CRect button = CloseRect();
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), dark = ::GetSysColor(COLOR_BTNSHADOW);
  // Swapping the light and dark edges makes the button look sunken. When neither flag is set it
  // has no border at all.
  if (m_bPushed) pDC->Draw3dRect(&button, dark, light);
  else if (m_bRaised) pDC->Draw3dRect(&button, light, dark);
  if (!HasGlyphFont()) {
    // without the symbol font its letter would show: the cross is drawn
    // instead, two pixels thick over the glyph's 8-pixel square
    CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNTEXT));
    CPen* oldPen = pDC->SelectObject(&pen);
    // LineTo leaves out its end point, so a stroke of size 7 covers seven pixels; the second pass,
    // one pixel to the right, gives the eighth column.
    const int x = button.left + 3, y = button.top + 3, size = 7;
    for (int dx = 0; dx < 2; ++dx) {
      pDC->MoveTo(x + dx, y);
      pDC->LineTo(x + dx + size, y + size);
      pDC->MoveTo(x + dx + size - 1, y);
      pDC->LineTo(x + dx - 1, y + size);
    }
    pDC->SelectObject(oldPen);
    return;
  }
  CFont font;
  // The point size falls as the resolution rises, which keeps the glyph at 8 pixels: 6 points at
  // 96 dots per inch, 3 points at 192.
  font.CreatePointFont(GlyphPointTenths(pDC->GetDeviceCaps(LOGPIXELSY)), "Marlett", pDC);
  CFont* old = pDC->SelectObject(&font);
  const int mode = pDC->SetBkMode(TRANSPARENT);
  const COLORREF colour = pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
  pDC->TextOut(button.left + 3, button.top + 3, "r");
  pDC->SetTextColor(colour);
  pDC->SetBkMode(mode);
  // The old font goes back before the local one is destroyed, since a selected font must not be
  // deleted.
  pDC->SelectObject(old);
}

bool CCoolBar::HasGlyphFont() {
  // Looked up once per process. The resolver's answer has to name the font itself, so a substitute
  // family counts as not installed.
  static const bool installed = [] {
    char family[LF_FACESIZE * 4] = {};
    return PlatformResolveFace("Marlett", family, sizeof family) && strcasecmp(family, "Marlett") == 0;
  }();
  return installed;
}

void CCoolBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {
  if (!HasGripper()) return;
  CPoint at;
  ::GetCursorPos(&at);
  // The bar asks itself through the hit test, so hover and click agree on where the button is.
  const bool over = SendMessage(WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)) == HTCLOSE;
  const bool down = ::GetKeyState(VK_LBUTTON) < 0;
  const BOOL pushed = over && down, raised = over && !down;
  HWND focus = ::GetFocus();
  const BOOL active = focus && ::IsChild(m_hWnd, focus);
  // Idle updates come often; without this exit the border would be repainted at each of them.
  if (pushed == m_bPushed && raised == m_bRaised && active == m_bActive) return;
  m_bPushed = pushed;
  m_bRaised = raised;
  m_bActive = active;
  SendMessage(WM_NCPAINT);
}

BOOL CCoolBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // what the hosted window tells goes up to the frame
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_NOTIFY, wParam, lParam);
  // The notification is reported as handled with result 0, whatever the parent answered.
  if (result) *result = 0;
  return TRUE;
}

LRESULT CCoolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST: {
      const LRESULT hit = CSizingControlBar::WindowProc(message, wParam, lParam);
      if (hit != HTCLIENT || !HasGripper()) return hit;
      CRect window;
      GetWindowRect(&window);
      CRect button = CloseRect();
      // A hit test carries screen coordinates, the stored button is relative to the window: a
      // window at (100, 200) with its button at (188, 3) is tested at (288, 203).
      button.OffsetRect(window.TopLeft());
      return button.PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) ? HTCLOSE : hit;
    }
    case WM_NCLBUTTONDOWN:
      if (wParam == HTCLOSE) return 0;  // the release decides; a press is no window close
      break;
    case WM_NCLBUTTONUP:
      if (wParam == HTCLOSE)
        if (CFrameWnd* frame = GetDockingFrame()) frame->ShowControlBar(this, FALSE, FALSE);
      break;
    case WM_SETTEXT: {
      const LRESULT r = CSizingControlBar::WindowProc(message, wParam, lParam);
      SendMessage(WM_NCPAINT);
      return r;
    }
    default:
      break;
  }
  return CSizingControlBar::WindowProc(message, wParam, lParam);
}
