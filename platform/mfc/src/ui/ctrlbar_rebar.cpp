// CReBar: a control bar over the rebar control; each band holds a bar (or
// any child window) with its text, colours and background bitmap.
#include <algorithm>
#include <cstring>

#include "ctrlbar_impl.h"

IMPLEMENT_DYNAMIC(CReBar, CControlBar)

BEGIN_MESSAGE_MAP(CReBar, CControlBar)
ON_WM_NCCALCSIZE()
ON_WM_NCPAINT()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CReBar::CReBar() { m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0; }

BOOL CReBar::Create(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID) {
  if (!pParentWnd || m_hWnd) return FALSE;
  m_dwStyle = dwStyle & CBRS_ALL;
  DWORD ws = (dwStyle & ~CBRS_ALL) | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE | dwCtrlStyle;
  if (!CWnd::Create("ReBarWindow32", nullptr, ws | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID)) return FALSE;
  // bars in the bands tell the owner, not the rebar
  SetOwner(pParentWnd);
  return TRUE;
}

BOOL CReBar::_AddBar(CWnd* pBar, void* info) {
  auto* rbbi = (REBARBANDINFO*)info;
  if (!m_hWnd || !pBar || !pBar->m_hWnd) return FALSE;
  if (::GetParent(pBar->m_hWnd) != m_hWnd) pBar->SetParent(this);
  CSize size;
  if (auto* bar = dynamic_cast<CControlBar*>(pBar)) {
    // a bar in a band is laid out by the band: no own alignment, no borders
    bar->SetBarStyle(bar->GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_GRIPPER));
    bar->SetOwner(GetOwner());
    size = bar->CalcFixedLayout(FALSE, (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || !(m_dwStyle & CBRS_ORIENT_VERT));
  } else {
    CRect r;
    pBar->GetWindowRect(&r);
    size = r.Size();
  }
  rbbi->fMask |= RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_ID | RBBIM_SIZE | RBBIM_IDEALSIZE;
  rbbi->hwndChild = pBar->m_hWnd;
  rbbi->cxMinChild = (UINT)size.cx;
  rbbi->cyMinChild = (UINT)size.cy;
  rbbi->cx = rbbi->cxIdeal = (UINT)size.cx;
  rbbi->wID = (UINT)pBar->GetDlgCtrlID();
  return SendMessage(RB_INSERTBAND, (WPARAM)-1, (LPARAM)rbbi) != 0;
}

BOOL CReBar::AddBar(CWnd* pBar, LPCSTR pszText, CBitmap* pbmp, DWORD dwStyle) {
  REBARBANDINFO rbbi;
  std::memset(&rbbi, 0, sizeof(rbbi));
  rbbi.cbSize = sizeof(rbbi);
  rbbi.fMask = RBBIM_STYLE;
  rbbi.fStyle = dwStyle;
  if (pszText) {
    rbbi.fMask |= RBBIM_TEXT;
    rbbi.lpText = const_cast<LPSTR>(pszText);
  }
  if (pbmp) {
    rbbi.fMask |= RBBIM_BACKGROUND;
    rbbi.hbmBack = (HBITMAP)pbmp->GetSafeHandle();
  }
  return _AddBar(pBar, &rbbi);
}

BOOL CReBar::AddBar(CWnd* pBar, COLORREF clrFore, COLORREF clrBack, LPCSTR pszText, DWORD dwStyle) {
  REBARBANDINFO rbbi;
  std::memset(&rbbi, 0, sizeof(rbbi));
  rbbi.cbSize = sizeof(rbbi);
  rbbi.fMask = RBBIM_STYLE | RBBIM_COLORS;
  rbbi.fStyle = dwStyle;
  rbbi.clrFore = clrFore;
  rbbi.clrBack = clrBack;
  if (pszText) {
    rbbi.fMask |= RBBIM_TEXT;
    rbbi.lpText = const_cast<LPSTR>(pszText);
  }
  return _AddBar(pBar, &rbbi);
}

CSize CReBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  // as high (or wide) as the bands need; along the edge as far as allowed
  int extent = m_hWnd ? (int)SendMessage(RB_GETBARHEIGHT) : 0;
  CRect inside(0, 0, 0, 0);
  CalcInsideRect(inside, bHorz);
  CSize size;
  if (bHorz) {
    size.cx = bStretch ? 32767 : 0;
    size.cy = extent - inside.Height();
    if (!bStretch) {
      const int n = (int)SendMessage(RB_GETBANDCOUNT);
      for (int i = 0; i < n; ++i) {
        CRect r;
        SendMessage(RB_GETRECT, (WPARAM)i, (LPARAM)&r);
        size.cx = std::max(size.cx, r.right);
      }
      size.cx -= inside.Width();
    }
  } else {
    size.cx = extent - inside.Width();
    size.cy = bStretch ? 32767 : 0;
  }
  return size;
}

CSize CReBar::CalcDynamicLayout(int, DWORD dwMode) {
  return CalcFixedLayout(dwMode & LM_STRETCH, dwMode & (LM_HORZ | LM_HORZDOCK));
}

void CReBar::OnUpdateCmdUITarget(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  // the bars in the bands update themselves; other children are dialog-like
  AfxUpdateDialogControls(this, pTarget, bDisableIfNoHndler);
}

void CReBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp) {
  CRect inside(0, 0, 0, 0);
  CalcInsideRect(inside, (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || !(m_dwStyle & CBRS_ORIENT_VERT));
  lpncsp->rgrc[0].left += inside.left;
  lpncsp->rgrc[0].top += inside.top;
  lpncsp->rgrc[0].right = std::max(lpncsp->rgrc[0].left, lpncsp->rgrc[0].right + inside.right);
  lpncsp->rgrc[0].bottom = std::max(lpncsp->rgrc[0].top, lpncsp->rgrc[0].bottom + inside.bottom);
}

void CReBar::OnNcPaint() { EraseNonClient(); }

LRESULT CReBar::OnNotifyHeight(WPARAM, LPARAM) { return 0; }

BOOL CReBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // the bands changed height: the frame lays its bars out again
  auto* nm = (NMHDR*)lParam;
  if (nm && nm->hwndFrom == m_hWnd && nm->code == RBN_HEIGHTCHANGE) {
    afxbar::recalcSite(CWnd::FromHandle(::GetParent(m_hWnd)));
    *pResult = 0;
    return TRUE;
  }
  return CControlBar::OnNotify(wParam, lParam, pResult);
}
