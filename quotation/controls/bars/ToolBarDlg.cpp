/*
 * Floats a host dialog over the owner frame's client area and shows or hides it in step with a
 * rebar band. Create builds rebar, toolbar and dialog, then hooks the owner so that its moves and
 * size changes place the host again. While auto-hide is on, a timer of the dialog tests the
 * pointer and calls ShowBar; while locked, the timer is off and the band keeps its height in the
 * frame's layout. The dialog passes commands and notifications on to the owner.
 */
#include "quotation/controls/bars/ToolBarDlg.h"

#include "quotation/controls/menus/MenuToolBar.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/Drawing.h"

IMPLEMENT_DYNAMIC(CToolBarDlg, CQelBaseDialog)

namespace {
HWND MenuBarWindow() { return g_pMenuToolBar && ::IsWindow(g_pMenuToolBar->m_hWnd) ? g_pMenuToolBar->m_hWnd : nullptr; }
}  // namespace

// ---- host dialog --------------------------------------------------------------------------
int CToolBarDlg::SetOwner(HWND owner, HWND toolbar) {
  if (!HookWindow(toolbar, 0) || !HookWindow(owner, 1)) return 0;
  m_hOwner = owner;
  return 1;
}

LRESULT CToolBarDlg::OnHookMessage(int tag, HWND, UINT message, WPARAM wParam, LPARAM) {
  // Tag 1 is the owner and tag 0 the toolbar, whose messages need no answer here.
  if (!m_hWnd || tag != 1) return 0;
  // Windows uses the low four bits of a system command itself, so they are masked off: 0xF032
  // becomes 0xF030, which is SC_MAXIMIZE.
  const bool follows =
      message == WM_MOVE || message == WM_SIZE || (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MAXIMIZE);
  // A hidden host stays hidden; moving the owner must not bring back a bar that auto-hide has put
  // away.
  if (follows && IsWindowVisible()) ShowHost(TRUE);
  return 0;
}

void CToolBarDlg::ShowHost(BOOL show) {
  if (!m_hWnd) return;
  if (!show) {
    ShowWindow(SW_HIDE);
    return;
  }
  if (!::IsWindow(m_hOwner)) return;
  RECT client;
  ::GetClientRect(m_hOwner, &client);
  ::MapWindowPoints(m_hOwner, nullptr, reinterpret_cast<POINT*>(&client), 2);
  int y = client.top;
  // A top of 0 or more is a fixed offset and wins over the menu bar's height. With the client area
  // starting at y = 100 and an offset of 30 the host goes to 130, and a bar height of 40 makes it
  // 44 high.
  if (m_nTop >= 0) {
    y += m_nTop;
  } else if (HWND menu = MenuBarWindow()) {
    RECT r;
    ::GetWindowRect(menu, &r);
    y += r.bottom - r.top;
  }
  const int height = (m_pToolBar ? m_pToolBar->Height() : 0) + 4;
  SetWindowPos(nullptr, client.left, y, client.right - client.left, height,
               SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

void CToolBarDlg::PlaceLockButton() {
  if (!m_hWnd || !m_lockBtn.m_hWnd) return;
  CRect client, now;
  GetClientRect(&client);
  m_lockBtn.GetWindowRect(&now);
  ScreenToClient(&now);
  // In a client area 800 wide this is x from 775 to 793 and y from 7 to 24, which matches the 18
  // by 17 size set below.
  const CRect place(client.right - 25, 7, client.right - 7, 24);
  // painting places the button too: only a real move repaints
  if (now == place && ::GetWindow(m_hWnd, GW_CHILD) == m_lockBtn.m_hWnd) return;
  ::SetWindowPos(m_lockBtn.m_hWnd, HWND_TOP, place.left, place.top, 18, 17, SWP_NOACTIVATE);
}

void CToolBarDlg::SetLocked(BOOL locked) {
  if (m_pToolBar) m_pToolBar->SetAutoHide(!locked);
}

BOOL CToolBarDlg::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_lockBtn.Create(nullptr, "Lockbtn", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, LockButtonId);
  m_lockBtn.LoadState();
  SetTimer(GoldQuotesTimer, 500, nullptr);
  return TRUE;
}

bool CToolBarDlg::PointerWantsBar(POINT cursor) const {
  // The pointer calls the bar from the strip between the owner's top edge and the place where the
  // toolbar begins.
  RECT hot{};
  ::GetWindowRect(m_hOwner, &hot);
  if (m_nTop >= 0) {
    POINT top{0, m_nTop};
    ::ClientToScreen(m_hOwner, &top);
    hot.bottom = top.y;
  } else if (HWND menu = MenuBarWindow()) {
    RECT r;
    ::GetWindowRect(menu, &r);
    hot.bottom = r.bottom;
  }
  RECT host{};
  if (m_hWnd && IsWindowVisible()) {
    GetWindowRect(&host);
    // A visible host reaches 20 pixels further down, so the bar does not vanish as soon as the
    // pointer slips off its edge. A hidden host leaves an empty rectangle, which contains no
    // point.
    host.bottom += 20;
  }
  return ::PtInRect(&hot, cursor) || ::PtInRect(&host, cursor);
}

LRESULT CToolBarDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
      if (::IsWindow(m_hOwner)) return ::SendMessage(m_hOwner, message, wParam, lParam);
      return 0;
    case WM_LOCKBTN_SETLOCKED:
      SetLocked(BOOL(wParam));
      return 0;
    case WM_TIMER:
      if (wParam == GoldQuotesTimer) {
        // The timer is stopped before the command is sent, so it fires once even if the command
        // takes long.
        KillTimer(GoldQuotesTimer);
        if (::IsWindow(m_hOwner)) ::SendMessage(m_hOwner, WM_COMMAND, GoldQuotesCommand, 0);
        return 0;
      }
      if (!::IsWindow(m_hOwner)) {
        KillTimer(wParam);
      } else if (m_pToolBar) {
        POINT cursor;
        ::GetCursorPos(&cursor);
        // not over a modal window of the owner (the owner is disabled then)
        m_pToolBar->ShowBar(::IsWindowEnabled(m_hOwner) && PointerWantsBar(cursor));
      }
      break;
    case WM_PAINT: {
      CPaintDC dc(this);
      FillClientArea(dc, *this, m_crBack);
      PlaceLockButton();
      return 0;
    }
    case WM_SIZE: {
      LRESULT r = CQelBaseDialog::WindowProc(message, wParam, lParam);
      PlaceLockButton();
      return r;
    }
    case WM_MOUSEACTIVATE: {
      CWnd* main = AfxGetMainWnd();
      if (!main || !main->m_hWnd) return 0;
      // With the main window already active, a click on the host works without taking the
      // activation away from it.
      if (::GetActiveWindow() == main->m_hWnd) return MA_NOACTIVATE;
      break;
    }
    default:
      break;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

// ---- the auto-scaling bar -----------------------------------------------------------------
CAutoScalingToolBar::~CAutoScalingToolBar() {
  if (m_dlg.m_hWnd) m_dlg.DestroyWindow();
  m_dlg.UnhookAll();
}

BOOL CAutoScalingToolBar::Create(CWnd* parent, int height, UINT dialogTemplate, int) {
  auto* frame = dynamic_cast<CFrameWnd*>(parent);
  if (!frame || !frame->m_hWnd) return FALSE;
  m_pFrame = frame;
  if (!m_rebar.Create(frame, RBS_BANDBORDERS,
                      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP | CBRS_BORDER_BOTTOM,
                      AFX_IDW_REBAR))
    return FALSE;
  if (!m_toolbar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_BORDER_BOTTOM, AFX_IDW_TOOLBAR)) return FALSE;
  if (!m_dlg.Create(dialogTemplate, frame)) return FALSE;
  m_toolbar.SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  m_rebar.AddBar(&m_toolbar, nullptr, nullptr, 0x2A0);
  m_nHeight = height;
  SetBandHeight(height);
  m_dlg.SetOwner(frame->m_hWnd, m_rebar.m_hWnd);
  m_dlg.m_pToolBar = this;
  CRect client;
  frame->GetClientRect(&client);
  frame->ClientToScreen(&client);
  m_dlg.SetWindowPos(nullptr, client.left, client.top, client.Width(), height,
                     SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
  return TRUE;
}

BOOL CAutoScalingToolBar::SetBandHeight(int height) {
  REBARBANDINFO info{};
  info.cbSize = sizeof info;
  info.fMask = RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_IDEALSIZE;
  info.cxMinChild = UINT(height);
  info.cyMinChild = UINT(height);
  info.cx = UINT(height);
  info.cxIdeal = UINT(height);
  if (!m_rebar.m_hWnd || !m_rebar.GetReBarCtrl().SetBandInfo(0, &info)) return FALSE;
  m_nBandHeight = height;
  // The new layout gives the band's space to the frame's content, or takes it back when the height
  // is 0 or restored.
  if (m_pFrame && m_pFrame->m_hWnd) m_pFrame->RecalcLayout();
  return TRUE;
}

void CAutoScalingToolBar::SetAutoHide(BOOL on) {
  // Both sides are negated because any nonzero BOOL means true, so 1 and 2 count as the same
  // state.
  if (!on == !m_bAutoHide) return;
  m_bAutoHide = on;
  if (on) {
    if (m_dlg.m_hWnd) m_dlg.SetTimer(PointerPollTimer, 500, nullptr);
  } else {
    if (m_dlg.m_hWnd) m_dlg.KillTimer(PointerPollTimer);
    // No timer will show the bar from now on, so it is shown here at once.
    ShowBar(TRUE);
  }
}

LRESULT CAutoScalingToolBar::ShowBar(BOOL show) {
  if (!show) {
    // The poll calls this about twice a second; the test spares the frame a new layout on each
    // tick.
    if (m_nBandHeight != 0) SetBandHeight(0);
    m_dlg.ShowHost(FALSE);
  } else if (m_bAutoHide) {
    // With auto-hide the host floats over the content and the band is not enlarged. A host already
    // visible is left in place.
    if (m_dlg.m_hWnd && !m_dlg.IsWindowVisible()) m_dlg.ShowHost(TRUE);
  } else {
    // A locked bar gets its band back, so the content starts below it and is not covered.
    SetBandHeight(m_nHeight);
    m_dlg.ShowHost(TRUE);
  }
  if (!m_pFrame || !m_pFrame->m_hWnd) return 0;
  return m_pFrame->SendMessage(RegisteredMessage(MessageId::ShowToolBar), WPARAM(show), LPARAM(m_bAutoHide));
}
