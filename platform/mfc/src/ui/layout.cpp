// The layout protocol of control bars: each bar takes its strip of the
// parent's client rectangle in answer to WM_SIZEPARENT; the rest goes to one
// chosen child (the view or the MDI client).
#include "mfc/ui/priv.h"

void AFXAPI AfxRepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect) {
  if (!hWnd || !lpRect) return;
  if (lpLayout && !lpLayout->hDWP) return;  // only measuring
  HWND parent = ::GetParent(hWnd);
  RECT old;
  ::GetWindowRect(hWnd, &old);
  if (parent) {
    ::ScreenToClient(parent, (LPPOINT)&old.left);
    ::ScreenToClient(parent, (LPPOINT)&old.right);
  }
  if (::EqualRect(&old, lpRect)) return;
  int cx = lpRect->right - lpRect->left, cy = lpRect->bottom - lpRect->top;
  const UINT flags = SWP_NOACTIVATE | SWP_NOZORDER;
  if (lpLayout)
    lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, hWnd, nullptr, lpRect->left, lpRect->top, cx, cy, flags);
  else ::SetWindowPos(hWnd, nullptr, lpRect->left, lpRect->top, cx, cy, flags);
}

void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch) {
  AFX_SIZEPARENTPARAMS layout{};
  layout.bStretch = bStretch;
  if (lpRectClient) layout.rect = *lpRectClient;
  else ::GetClientRect(m_hWnd, &layout.rect);
  const UINT mode = nFlag & ~reposNoPosLeftOver;
  layout.hDWP = mode == reposQuery ? nullptr : ::BeginDeferWindowPos(8);

  HWND leftOver = nullptr;
  for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetNextWindow(child, GW_HWNDNEXT)) {
    UINT id = (UINT)::GetDlgCtrlID(child);
    if (id == nIDLeftOver) leftOver = child;
    else if (id >= nIDFirst && id <= nIDLast) ::SendMessage(child, WM_SIZEPARENT, 0, (LPARAM)&layout);
  }

  if (mode == reposQuery) {
    if (lpRectParam) {
      if (bStretch) *lpRectParam = layout.rect;
      else ::SetRect(lpRectParam, 0, 0, layout.sizeTotal.cx, layout.sizeTotal.cy);
    }
    return;
  }
  if (mode == reposExtra && lpRectParam) {
    layout.rect.left += lpRectParam->left;
    layout.rect.top += lpRectParam->top;
    layout.rect.right -= lpRectParam->right;
    layout.rect.bottom -= lpRectParam->bottom;
  }
  if (leftOver && !(nFlag & reposNoPosLeftOver)) AfxRepositionWindow(&layout, leftOver, &layout.rect);
  if (layout.hDWP) ::EndDeferWindowPos(layout.hDWP);
}
