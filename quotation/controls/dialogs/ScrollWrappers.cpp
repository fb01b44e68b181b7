/*
 * Wraps two kinds of scroll bar and a progress bar. For both scroll bars the parent's scroll
 * notification comes back to the control through MFC's OnChildNotify, which passes it to the
 * window set with SetNotifyWindow and reports it handled. The bitmap bar's values live in
 * CScrollBarEx, so its position, range and info calls go through the SBM messages that class
 * answers. The progress bar stores a fraction and paints itself as a colour gradient.
 */
#include "quotation/controls/dialogs/ScrollWrappers.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CQelScrollBar, CScrollBar)
IMPLEMENT_DYNAMIC(CQelSkinScrollBarEx, CScrollBarEx)
IMPLEMENT_DYNAMIC(CQelProgressCtrl, CProgressCtrl)

namespace {
bool IsScroll(UINT message) { return message == WM_HSCROLL || message == WM_VSCROLL; }
}  // namespace

// ---- the standard wrapper ------------------------------------------------------------
BOOL CQelScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask) {
  if (!info) return FALSE;
  info->cbSize = sizeof *info;
  info->fMask = mask;
  return ::GetScrollInfo(m_hWnd, SB_CTL, info);
}

// Returning TRUE ends MFC's handling, so the parent's own scroll handler does not run. The
// receiver gets this object's pointer in lParam, not the window handle a system scroll message
// carries.
BOOL CQelScrollBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (!IsScroll(message)) return CScrollBar::OnChildNotify(message, wParam, lParam, result);
  // Without a notify window the notification goes nowhere.
  if (m_notify && ::IsWindow(m_notify)) ::SendMessage(m_notify, message, wParam, reinterpret_cast<LPARAM>(this));
  if (result) *result = 0;
  return TRUE;
}

LRESULT CQelScrollBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return CScrollBar::WindowProc(message, wParam, lParam) == -1 ? -1 : 0;
  if (message == WM_LBUTTONDOWN) {
    // The system scroll bar tracks the mouse inside this call until the button is released, so
    // OnButtonDown runs after the scrolling, with the coordinates of the press.
    LRESULT r = CScrollBar::WindowProc(message, wParam, lParam);
    OnButtonDown(UINT(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    return r;
  }
  return CScrollBar::WindowProc(message, wParam, lParam);
}

// ---- the bitmap wrapper ------------------------------------------------------------------
int CQelSkinScrollBarEx::SetScrollPos(int pos, BOOL redraw) {
  // Read before the message overwrites it; the previous position is returned, as the system
  // function does.
  const int old = Info().nPos;
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
  SendMessage(SBM_SETSCROLLINFO, redraw, LPARAM(&si));
  return old;
}

void CQelSkinScrollBarEx::SetScrollRange(int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SendMessage(SBM_SETSCROLLINFO, redraw, LPARAM(&si));
}

BOOL CQelSkinScrollBarEx::GetScrollInfo(LPSCROLLINFO info, UINT mask) {
  if (!info) return FALSE;
  info->cbSize = sizeof *info;
  info->fMask = mask;
  return BOOL(SendMessage(SBM_GETSCROLLINFO, 0, LPARAM(info)));
}

BOOL CQelSkinScrollBarEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (!IsScroll(message)) return CScrollBarEx::OnChildNotify(message, wParam, lParam, result);
  if (m_notifyWnd && m_notifyWnd->m_hWnd && ::IsWindow(m_notifyWnd->m_hWnd))
    m_notifyWnd->SendMessage(message, wParam, reinterpret_cast<LPARAM>(this));
  if (result) *result = 0;
  return TRUE;
}

// ---- the progress bar -------------------------------------------------------------------
void CQelProgressCtrl::SetPos(float fraction) {
  m_fPos = fraction;
  if (!m_hWnd) return;
  Invalidate(TRUE);
  SendMessage(PBM_SETPOS, WPARAM(int(fraction)));
}

CString CQelProgressCtrl::PercentText() const {
  CString text;
  // Cut, not rounded: 0.456 gives 45%.
  text.Format("%d%%", int(m_fPos * 100));
  return text;
}

void CQelProgressCtrl::PaintBar(HDC dc, const CRect& client) {
  if (m_fPos <= 0) {
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  const int done = int(client.Width() * m_fPos);
  const int r0 = GetRValue(m_crStart), g0 = GetGValue(m_crStart), b0 = GetBValue(m_crStart);
  const int dr = GetRValue(m_crEnd) - r0, dg = GetGValue(m_crEnd) - g0, db = GetBValue(m_crEnd) - b0;
  // One band per step of the colour component that changes most, so neighbouring bands differ by
  // about one at most in each component. Red to blue gives 255 bands.
  const int bands = std::max({std::abs(dr), std::abs(dg), std::abs(db)});
  if (bands > 0) {
    const double width = double(client.Width()) / bands;
    const double sr = double(dr) / bands, sg = double(dg) / bands, sb = double(db) / bands;
    for (int i = 0; i < bands; i++) {
      CRect band(int(width * i), 0, int(width * (i + 1)), client.bottom + 1);
      HBRUSH brush = ::CreateSolidBrush(RGB(int(r0 + i * sr), int(g0 + i * sg), int(b0 + i * sb)));
      ::FillRect(dc, &band, brush);
      ::DeleteObject(brush);
      // The first band to pass done ends the gradient. At width 510 and fraction 0.5, done is 255
      // and bands are 2 wide, so band 127 ends at 256 and the rest gets m_crBk.
      if (band.right > done) {
        CRect rest(band.right, 0, client.right, client.bottom);
        HBRUSH bk = ::CreateSolidBrush(m_crBk);
        ::FillRect(dc, &rest, bk);
        ::DeleteObject(bk);
        break;
      }
    }
  }
  if (m_bShowText) {
    ::SetTextColor(dc, m_crText);
    ::SetBkMode(dc, TRANSPARENT);
    CString text = PercentText();
    RECT r = client;
    ::DrawText(dc, text, text.GetLength(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

LRESULT CQelProgressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Claiming the erase avoids a flash of background before WM_PAINT.
  if (message == WM_ERASEBKGND) return TRUE;
  if (message == WM_PAINT) {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    PaintBar(dc.m_hDC, client);
    return 0;
  }
  return CProgressCtrl::WindowProc(message, wParam, lParam);
}
