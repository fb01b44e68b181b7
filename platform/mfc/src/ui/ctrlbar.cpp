// CControlBar: the strip protocol (WM_SIZEPARENT), delayed show and hide,
// borders and gripper, command state at idle time, the start of a drag; and
// CDialogBar, a control bar made from a dialog template.
#include <algorithm>

#include "ctrlbar_impl.h"

// Implements bars that take strips off the edges of a window. WM_SIZEPARENT brings a bar the
// rectangle still free; a visible, aligned bar takes its share and leaves the rest for the next
// one. Showing and hiding can be put off with two pending flags, which the next real layout or
// idle update carries out, so IsVisible and the window style may differ for a while. Messages from
// a bar's children go to its own handlers first and then to its owner. The dialog bar adds a size
// and controls taken from a dialog template.
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdate)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_CTLCOLOR()
ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

namespace afxbar {

std::vector<CControlBar*>& liveBars() {
  static std::vector<CControlBar*> bars;
  return bars;
}

LPCSTR barClass() {
  static LPCSTR cls =
      AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE));
  return cls;
}

void recalcSite(CWnd* site, bool bDelay) {
  if (!site || !site->m_hWnd) return;
  if (auto* frame = dynamic_cast<CFrameWnd*>(site)) {
    if (bDelay) frame->DelayRecalcLayout();
    else frame->RecalcLayout();
    return;
  }
  site->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
}

}  // namespace afxbar

using namespace afxbar;

CControlBar::CControlBar() {
  m_cxLeftBorder = m_cxRightBorder = 6;
  m_cyTopBorder = m_cyBottomBorder = 1;
  m_cxDefaultGap = 2;
  m_nMRUWidth = 32767;
}

CControlBar::~CControlBar() {
  auto& bars = liveBars();
  bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
  if (m_pDockContext && m_pDockContext->m_bDragging) m_pDockContext->CancelDrag();
  delete m_pDockContext;
  // The pointer must be null before DestroyWindow, because that runs OnDestroy, which looks at the
  // drag context again.
  m_pDockContext = nullptr;
  if (m_hWnd) DestroyWindow();
}

void CControlBar::PostNcDestroy() {
  if (m_bAutoDelete) delete this;
}

void CControlBar::SetBarStyle(DWORD dwStyle) {
  if (m_dwStyle == dwStyle) return;
  DWORD old = m_dwStyle;
  m_dwStyle = dwStyle;
  OnBarStyleChange(old, dwStyle);
}

void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom) {
  m_cxLeftBorder = cxLeft;
  m_cyTopBorder = cyTop;
  m_cxRightBorder = cxRight;
  m_cyBottomBorder = cyBottom;
}

CFrameWnd* CControlBar::GetDockingFrame() const {
  // the floating frame's owner is the frame the bar belongs to
  // a bar docked on a window that is no frame (a dialog, say) has none
  if (m_pDockSite) return dynamic_cast<CFrameWnd*>(m_pDockSite);
  return dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
}

void CControlBar::OnUpdateCmdUITarget(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(pTarget)) OnUpdateCmdUI(frame, bDisableIfNoHndler);
}

BOOL CControlBar::IsFloating() const {
  if (IsDockBar()) return static_cast<const CDockBar*>(this)->m_bFloating;
  return m_pDockBar && m_pDockBar->m_bFloating;
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize size;
  // 32767 stands for as long as there is room; OnSizeParent cuts it down to the space available,
  // for instance 800. The base bar has no thickness of its own, so the other side is 0 and a
  // derived class supplies it, as CDialogBar does.
  size.cx = bStretch && bHorz ? 32767 : 0;
  size.cy = bStretch && !bHorz ? 32767 : 0;
  return size;
}

CSize CControlBar::CalcDynamicLayout(int nLength, DWORD dwMode) {
  // a docked query without a length is the fixed layout along the dock
  if (nLength == -1 && !(dwMode & (LM_MRUWIDTH | LM_COMMIT)) && (dwMode & (LM_HORZDOCK | LM_VERTDOCK)))
    return CalcFixedLayout(dwMode & LM_STRETCH, dwMode & LM_HORZDOCK);
  return CalcFixedLayout(dwMode & LM_STRETCH, dwMode & LM_HORZ);
}

void CControlBar::CalcInsideRect(CRect& rect, BOOL bHorz) const {
  // These border widths must match what DrawBorders takes off, or contents and lines overlap. With
  // SM_CXBORDER at 1 and the constructor's margins, a horizontal bar with a left border starts its
  // contents at 2 + 6 = 8, plus kGripperSpace if it shows a gripper.
  const int cx = 2 * ::GetSystemMetrics(SM_CXBORDER), cy = 2 * ::GetSystemMetrics(SM_CYBORDER);
  if (m_dwStyle & CBRS_BORDER_LEFT) rect.left += cx;
  if (m_dwStyle & CBRS_BORDER_TOP) rect.top += cy;
  if (m_dwStyle & CBRS_BORDER_RIGHT) rect.right -= cx;
  if (m_dwStyle & CBRS_BORDER_BOTTOM) rect.bottom -= cy;
  const bool gripper = (m_dwStyle & (CBRS_GRIPPER | CBRS_FLOATING)) == CBRS_GRIPPER;
  if (bHorz) {
    rect.left += m_cxLeftBorder;
    rect.top += m_cyTopBorder;
    rect.right -= m_cxRightBorder;
    rect.bottom -= m_cyBottomBorder;
    if (gripper) rect.left += kGripperSpace;
  } else {
    // a vertical bar turns its margins with it
    rect.left += m_cyTopBorder;
    rect.top += m_cxLeftBorder;
    rect.right -= m_cyBottomBorder;
    rect.bottom -= m_cxRightBorder;
    if (gripper) rect.top += kGripperSpace;
  }
}

void CControlBar::DelayShow(BOOL bShow) {
  // Both flags go first, because IsVisible takes them into account. After DelayShow(FALSE) on a
  // visible bar, DelayShow(TRUE) drops the pending hide, finds the window still visible and needs
  // no new flag.
  m_nStateFlags &= ~(delayHide | delayShow);
  if (bShow && !IsVisible()) m_nStateFlags |= delayShow;
  else if (!bShow && IsVisible()) m_nStateFlags |= delayHide;
}

BOOL CControlBar::IsVisible() const {
  if (m_nStateFlags & delayHide) return FALSE;
  return (m_nStateFlags & delayShow) || (GetStyle() & WS_VISIBLE);
}

DWORD CControlBar::RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout) {
  DWORD style = (m_dwStyle & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY)) | (GetStyle() & WS_VISIBLE);
  if (!(m_nStateFlags & (delayHide | delayShow))) return style;
  UINT swp = 0;
  if ((m_nStateFlags & delayHide) && (style & WS_VISIBLE)) swp = SWP_HIDEWINDOW;
  else if ((m_nStateFlags & delayShow) && !(style & WS_VISIBLE)) swp = SWP_SHOWWINDOW;
  // The window is already in the state asked for, so the request is dropped.
  if (!swp) {
    m_nStateFlags &= ~(delayHide | delayShow);
    return style;
  }
  // the layout sees the bar as it will be; a real layout makes it so
  style ^= WS_VISIBLE;
  // Without an hDWP the caller is just measuring, so the flags stay for the layout that moves
  // windows. DeferWindowPos may return a different handle, which has to replace the old one.
  if (lpLayout && lpLayout->hDWP) {
    m_nStateFlags &= ~(delayHide | delayShow);
    lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, m_hWnd, nullptr, 0, 0, 0, 0,
                                      swp | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return style;
}

// Takes the bar's strip off layout->rect and adds it to sizeTotal. With 800 by 600 free, a top bar
// 26 high gets 0 to 26 and leaves the top at 26; a bottom bar gets 574 to 600 and leaves the
// bottom at 574. A hidden or unaligned bar returns early and takes no room. Without an hDWP the
// sums are still done but the window stays put.
LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam) {
  auto* layout = (AFX_SIZEPARENTPARAMS*)lParam;
  DWORD style = RecalcDelayShow(layout);
  if (!(style & WS_VISIBLE) || !(style & CBRS_ALIGN_ANY)) return 0;
  CRect rect = layout->rect;
  CSize avail = rect.Size();
  DWORD mode = layout->bStretch ? LM_STRETCH : 0;
  if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && (m_dwStyle & CBRS_FLOATING)) mode |= LM_HORZ | LM_MRUWIDTH;
  else if (style & CBRS_ORIENT_HORZ) mode |= LM_HORZ | LM_HORZDOCK;
  else mode |= LM_VERTDOCK;
  CSize size = CalcDynamicLayout(-1, mode);
  size.cx = std::min(size.cx, avail.cx);
  size.cy = std::min(size.cy, avail.cy);
  if (style & CBRS_ORIENT_HORZ) {
    layout->sizeTotal.cy += size.cy;
    layout->sizeTotal.cx = std::max(layout->sizeTotal.cx, size.cx);
    if (style & CBRS_ALIGN_TOP) {
      layout->rect.top += size.cy;
    } else if (style & CBRS_ALIGN_BOTTOM) {
      rect.top = rect.bottom - size.cy;
      layout->rect.bottom -= size.cy;
    }
  } else if (style & CBRS_ORIENT_VERT) {
    layout->sizeTotal.cx += size.cx;
    layout->sizeTotal.cy = std::max(layout->sizeTotal.cy, size.cy);
    if (style & CBRS_ALIGN_LEFT) {
      layout->rect.left += size.cx;
    } else if (style & CBRS_ALIGN_RIGHT) {
      rect.left = rect.right - size.cx;
      layout->rect.right -= size.cx;
    }
  }
  rect.right = rect.left + size.cx;
  rect.bottom = rect.top + size.cy;
  if (layout->hDWP) AfxRepositionWindow(layout, m_hWnd, &rect);
  return 0;
}

CWnd* CControlBar::UpdateTarget() const {
  // the owner, normally the frame; for a floating bar the frame it came from
  if (m_hWndOwner) return CWnd::FromHandle(m_hWndOwner);
  if (m_pDockSite) return m_pDockSite;
  return CWnd::FromHandle(::GetParent(m_hWnd));
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  // delayed show and hide happen at idle time too
  BOOL visible = (GetStyle() & WS_VISIBLE) != 0;
  UINT swp = 0;
  if ((m_nStateFlags & delayHide) && visible) swp = SWP_HIDEWINDOW;
  else if ((m_nStateFlags & delayShow) && !visible) swp = SWP_SHOWWINDOW;
  m_nStateFlags &= ~(delayShow | delayHide);
  if (swp) SetWindowPos(nullptr, 0, 0, 0, 0, swp | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The style is read again because SetWindowPos may just have changed it. Command states are not
  // updated for a bar that is out of sight, be it hidden itself or sitting in a hidden dock bar.
  if ((GetStyle() & WS_VISIBLE) && (!m_pDockBar || (m_pDockBar->GetStyle() & WS_VISIBLE))) {
    if (CWnd* target = UpdateTarget()) OnUpdateCmdUITarget(target, (BOOL)wParam);
  }
  return 0;
}

LRESULT CControlBar::OnInitialUpdate(WPARAM, LPARAM) {
  // the states are right before the bar is first seen
  OnIdleUpdateCmdUI(TRUE, 0);
  return 0;
}

int CControlBar::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  liveBars().push_back(this);
  // the parent is the dock site unless the bar lives in a dock bar
  if (!m_pDockSite) {
    HWND parent = ::GetParent(m_hWnd);
    CWnd* p = CWnd::FromHandlePermanent(parent);
    // A parent that is itself a control bar, or that has no permanent object, leaves m_pDockSite
    // null; UpdateTarget then relies on the owner or the parent window.
    if (p && !p->IsKindOf(RUNTIME_CLASS(CControlBar))) m_pDockSite = p;
  }
  return 0;
}

// The drag is cancelled while the window still exists, and the dock bar lets go of the bar before
// m_pDockBar is cleared. A bar that is itself a dock bar skips that removal. CWnd::OnDestroy runs
// last.
void CControlBar::OnDestroy() {
  if (m_pDockContext && m_pDockContext->m_bDragging) m_pDockContext->CancelDrag();
  if (m_pDockBar && !IsDockBar()) m_pDockBar->RemoveControlBar(this);
  m_pDockBar = nullptr;
  auto& bars = liveBars();
  bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
  CWnd::OnDestroy();
}

void CControlBar::EnableDocking(DWORD dwDockStyle) {
  // A non-zero style creates the drag context and zero removes it. Its presence is what makes a
  // mouse press start a drag and a double click toggle docking.
  m_dwDockStyle = dwDockStyle;
  if (!dwDockStyle) {
    delete m_pDockContext;
    m_pDockContext = nullptr;
    return;
  }
  if (!m_pDockContext) m_pDockContext = new CDockContext(this);
  // The owner is recorded once and an existing one is kept. UpdateTarget asks it first, so
  // commands keep going to that window even if the bar gets another parent.
  if (!m_hWndOwner) m_hWndOwner = ::GetParent(m_hWnd);
}

// rect is changed as well as read: it comes back without the borders, so DrawGripper, called next
// with the same rectangle, draws inside them.
void CControlBar::DrawBorders(CDC* pDC, CRect& rect) {
  const DWORD s = m_dwStyle;
  if (!(s & CBRS_BORDER_ANY)) return;
  const COLORREF dark = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  const bool d3 = (s & CBRS_BORDER_3D) != 0;
  const int w = rect.Width(), h = rect.Height();
  const int x0 = rect.left, y0 = rect.top;
  // a dark outer line on each bordered edge; with the 3D style a light
  // line inside it (top and left) or outside it (right and bottom)
  if (s & CBRS_BORDER_LEFT) {
    pDC->FillSolidRect(x0, y0, 1, h, dark);
    if (d3) pDC->FillSolidRect(x0 + 1, y0, 1, h, light);
  }
  if (s & CBRS_BORDER_TOP) {
    pDC->FillSolidRect(x0, y0, w, 1, dark);
    if (d3) pDC->FillSolidRect(x0, y0 + 1, w, 1, light);
  }
  if (s & CBRS_BORDER_RIGHT) {
    // For a bar from 0 to 100, the 3D style puts the dark line at 98 and the light one at 99;
    // without it the dark line is at 99.
    pDC->FillSolidRect(rect.right - (d3 ? 2 : 1), y0, 1, h, dark);
    if (d3) pDC->FillSolidRect(rect.right - 1, y0, 1, h, light);
  }
  if (s & CBRS_BORDER_BOTTOM) {
    pDC->FillSolidRect(x0, rect.bottom - (d3 ? 2 : 1), w, 1, dark);
    if (d3) pDC->FillSolidRect(x0, rect.bottom - 1, w, 1, light);
  }
  const int cx = 2 * ::GetSystemMetrics(SM_CXBORDER), cy = 2 * ::GetSystemMetrics(SM_CYBORDER);
  if (s & CBRS_BORDER_LEFT) rect.left += cx;
  if (s & CBRS_BORDER_TOP) rect.top += cy;
  if (s & CBRS_BORDER_RIGHT) rect.right -= cx;
  if (s & CBRS_BORDER_BOTTOM) rect.bottom -= cy;
}

void CControlBar::DrawGripper(CDC* pDC, const CRect& rect) {
  if ((m_dwStyle & (CBRS_GRIPPER | CBRS_FLOATING)) != CBRS_GRIPPER) return;
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), dark = ::GetSysColor(COLOR_BTNSHADOW);
  // a raised 3-pixel ridge along the leading edge
  if (m_dwStyle & CBRS_ORIENT_HORZ)
    pDC->Draw3dRect(rect.left + 2, rect.top + m_cyTopBorder, 3, rect.Height() - m_cyTopBorder - m_cyBottomBorder, light,
                    dark);
  else
    pDC->Draw3dRect(rect.left + m_cyTopBorder, rect.top + 2, rect.Width() - m_cyTopBorder - m_cyBottomBorder, 3, light,
                    dark);
}

void CControlBar::DoPaint(CDC* pDC) {
  CRect rect;
  GetClientRect(&rect);
  DrawBorders(pDC, rect);
  DrawGripper(pDC, rect);
}

void CControlBar::EraseNonClient() {
  CWindowDC dc(this);
  CRect client, window;
  GetClientRect(&client);
  ClientToScreen(&client);
  GetWindowRect(&window);
  // A window DC has its origin at the window's top left, so the client area is moved from screen
  // coordinates to that origin: a window at 100,50 with its client area at 103,53 gives 3,3. This
  // must come before window itself is shifted, since its screen position is lost then.
  client.OffsetRect(-window.left, -window.top);
  dc.ExcludeClipRect(&client);
  window.OffsetRect(-window.left, -window.top);
  dc.FillSolidRect(&window, ::GetSysColor(COLOR_BTNFACE));
  DrawBorders(&dc, window);
  DrawGripper(&dc, window);
}

void CControlBar::OnPaint() {
  // The paint DC is made even for a hidden bar, because BeginPaint validates the area; without it
  // WM_PAINT would keep coming.
  CPaintDC dc(this);
  if (IsVisible()) DoPaint(&dc);
}

void CControlBar::OnLButtonDown(UINT nFlags, CPoint pt) {
  if (m_pDockContext && !m_pDockContext->m_bDragging) {
    ClientToScreen(&pt);
    m_pDockContext->StartDrag(pt);
    return;
  }
  CWnd::OnLButtonDown(nFlags, pt);
}

void CControlBar::OnLButtonDblClk(UINT nFlags, CPoint pt) {
  if (m_pDockContext) {
    m_pDockContext->ToggleDocking();
    return;
  }
  CWnd::OnLButtonDblClk(nFlags, pt);
}

HBRUSH CControlBar::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) { return CWnd::OnCtlColor(pDC, pWnd, nCtlColor); }

void CControlBar::OnWindowPosChanging(WINDOWPOS* lpWndPos) { CWnd::OnWindowPosChanging(lpWndPos); }

BOOL CControlBar::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  // fly-by help: the owner shows the prompt of the command under the mouse
  if ((m_dwStyle & CBRS_FLYBY) && pMsg->message == WM_MOUSEMOVE && pMsg->hwnd == m_hWnd) {
    CPoint pt(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
    CRect client;
    GetClientRect(&client);
    INT_PTR hit = client.PtInRect(pt) ? OnToolHitTest(pt) : -1;
    // The owner hears about a change of command, not about repeated moves over the same one. A hit
    // of -1, for no tool or a point outside, brings back the idle message. The move itself still
    // goes to the bar, since the function returns FALSE.
    if (hit != m_nFlyBy) {
      CWnd* owner = UpdateTarget();
      if (owner && owner->m_hWnd)
        owner->SendMessage(WM_SETMESSAGESTRING, hit >= 0 ? (WPARAM)hit : (WPARAM)AFX_IDS_IDLEMESSAGE);
      m_nFlyBy = hit;
    }
  }
  return FALSE;
}

LRESULT CControlBar::WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) {
  // a drag in progress takes the mouse and Esc
  if (m_pDockContext && m_pDockContext->m_bDragging) {
    switch (nMsg) {
      case WM_MOUSEMOVE: {
        CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        ClientToScreen(&pt);
        m_pDockContext->Move(pt);
        return 0;
      }
      case WM_LBUTTONUP:
        m_pDockContext->EndDrag();
        return 0;
      case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) m_pDockContext->CancelDrag();
        return 0;
      case WM_CANCELMODE:
      case WM_RBUTTONDOWN:
        m_pDockContext->CancelDrag();
        return 0;
      case WM_CAPTURECHANGED:
        // lParam is the window that gains the capture. If that is the bar itself nothing is lost;
        // otherwise the drag ends.
        if ((HWND)lParam != m_hWnd) m_pDockContext->CancelDrag();
        return 0;
      default:
        break;
    }
  }
  // what the bar's children tell it goes on to the owner when the bar does
  // not handle it
  switch (nMsg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: {
      LRESULT r = 0;
      if (OnWndMsg(nMsg, wParam, lParam, &r)) return r;
      CWnd* owner = UpdateTarget();
      auto* nm = nMsg == WM_NOTIFY ? (NMHDR*)lParam : nullptr;
      if (nm && nm->code == TTN_NEEDTEXTA) {
        // the tip of a button: the owner's answer, else the second line of
        // the command's string, else the control's own
        auto* di = (NMTTDISPINFOA*)lParam;
        // Sending to an owner that is this same window would come straight back here, hence the
        // handle check.
        if (owner && owner->m_hWnd && owner->m_hWnd != m_hWnd) r = owner->SendMessage(nMsg, wParam, lParam);
        CString full, tip;
        // TTF_IDISHWND means idFrom is a window handle and not a command ID, so no string is
        // looked up. For "Open a file\nOpen" the line break is at index 11 and the tip is "Open".
        if ((!di->lpszText || !*di->lpszText) && !(di->uFlags & TTF_IDISHWND) && full.LoadString((UINT)nm->idFrom)) {
          int nl = full.Find('\n');
          tip = nl >= 0 ? full.Mid(nl + 1) : CString();
          if (!tip.IsEmpty()) {
            lstrcpyn(di->szText, tip, (int)sizeof(di->szText));
            di->lpszText = di->szText;
          }
        }
        if (!di->lpszText || !*di->lpszText) r = DefWindowProc(nMsg, wParam, lParam);
        return r;
      }
      if (owner && owner->m_hWnd && owner->m_hWnd != m_hWnd) return owner->SendMessage(nMsg, wParam, lParam);
      return DefWindowProc(nMsg, wParam, lParam);
    }
    default:
      return CWnd::WindowProc(nMsg, wParam, lParam);
  }
}

// ---- dialog bars ----

CDialogBar::CDialogBar() { m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0; }
CDialogBar::~CDialogBar() {
  if (m_hWnd) DestroyWindow();
}

BOOL CDialogBar::Create(CWnd* pParentWnd, LPCSTR lpszTemplateName, UINT nStyle, UINT nID) {
  if (!pParentWnd || !lpszTemplateName || m_hWnd) return FALSE;
  HINSTANCE inst = AfxGetResourceHandle();
  HRSRC res = ::FindResource(inst, lpszTemplateName, RT_DIALOG);
  if (!res) return FALSE;
  auto tmpl = (LPCDLGTEMPLATE)::LockResource(::LoadResource(inst, res));
  if (!tmpl) return FALSE;
  m_dwStyle = nStyle & CBRS_ALL;
  // The hook ties the new window to this object while it is being created, so that early messages
  // already reach the bar. It is removed straight after, before another window can be caught by
  // it.
  AfxHookWindowCreate(this);
  HWND h = ::CreateDialogIndirectParam(inst, tmpl, pParentWnd->m_hWnd, AfxDlgProc, (LPARAM)this);
  AfxUnhookWindowCreate();
  if (!h) {
    if (m_hWnd) Detach();
    return FALSE;
  }
  CRect rect;
  // The template's size has to be read before the SetWindowPos below shrinks the window to
  // nothing. CalcFixedLayout answers with it from then on.
  GetWindowRect(&rect);
  m_sizeDefault = rect.Size();
  SetDlgCtrlID(nID);
  ModifyStyle(0, WS_CLIPSIBLINGS);
  UpdateData(FALSE);
  // shown, but with no room until the frame lays it out
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  // A 300 by 40 template stretched horizontally asks for 32767 by 40.
  if (bStretch) return bHorz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
  return m_sizeDefault;
}

void CDialogBar::OnUpdateCmdUITarget(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  AfxUpdateDialogControls(this, pTarget, bDisableIfNoHndler);
}

BOOL CDialogBar::PreTranslateMessage(MSG* pMsg) {
  if (CControlBar::PreTranslateMessage(pMsg)) return TRUE;
  // Tab and the mnemonics move among the bar's controls, as in a dialog
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST &&
      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
    return ::IsDialogMessage(m_hWnd, pMsg);
  return FALSE;
}

void AFXAPI AfxUpdateDialogControls(CWnd* pDialog, CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  if (!pDialog || !pDialog->m_hWnd || !pTarget) return;
  CCmdUI state;
  CWnd temp;
  for (HWND child = ::GetTopWindow(pDialog->m_hWnd); child; child = ::GetNextWindow(child, GW_HWNDNEXT)) {
    temp.m_hWnd = child;
    // The cast to WORD turns an ID of -1, common for labels, into 0xFFFF, which the test below
    // skips along with 0.
    state.m_nID = (UINT)(WORD)::GetDlgCtrlID(child);
    state.m_pOther = &temp;
    if (state.m_nID == 0 || state.m_nID == 0xFFFF) continue;
    // the dialog's own handlers come first
    if (pDialog->CWnd::OnCmdMsg(state.m_nID, (int)CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
    // only push buttons and the like go grey for want of a handler
    BOOL disable = bDisableIfNoHndler;
    if (disable) {
      // A child that does not report DLGC_BUTTON, such as an edit field, is not disabled for want
      // of a handler.
      if (!(::SendMessage(child, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)) {
        disable = FALSE;
      } else {
        // The low four bits of the style hold the button type. Automatic check boxes and radio
        // buttons work without a command handler, so they stay enabled.
        UINT bs = (UINT)(::GetWindowLong(child, GWL_STYLE) & 0x0F);
        if (bs == BS_AUTOCHECKBOX || bs == BS_AUTO3STATE || bs == BS_GROUPBOX || bs == BS_AUTORADIOBUTTON)
          disable = FALSE;
      }
    }
    state.DoUpdate(pTarget, disable);
  }
  // temp merely borrowed the handle. Left set, it would make the CWnd destructor treat the last
  // child as its own window to destroy.
  temp.m_hWnd = nullptr;
}
