/*
 * Follows the mouse entering and leaving windows, and runs a lock button drawn from a four-frame
 * bitmap. CHoverTrack is driven by its user, who passes on moves and leaves and gets 1 when the
 * hover state changes. CLockBtn handles its own messages: a press flips the state, redraws, tells
 * the parent and then saves to the profile.
 */
#include "quotation/controls/bars/HoverTrack.h"

IMPLEMENT_DYNAMIC(CLockBtn, CWnd)

namespace {
const char* const LockSection = "工具条";
const char* const LockKey = "主工具条锁定";

BOOL TrackLeave(HWND window, DWORD flags) {
  TRACKMOUSEEVENT tme{};
  tme.cbSize = sizeof tme;
  tme.dwFlags = flags;
  tme.hwndTrack = window;
  tme.dwHoverTime = 1;
  return ::TrackMouseEvent(&tme);
}
}  // namespace

// ---- CHoverTrack -------------------------------------------------------------
void CHoverTrack::ApplyFlags() {
  if (!m_hWnd) return;
  if (m_nFlags & RepaintOwner) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOERASE);
  if (m_nFlags & RecalcFrame)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

int CHoverTrack::NoteMouseMove(HWND window) {
  if (!window) window = m_hWnd;
  if (!m_bHover) {
    // The flag is set before ApplyFlags because RDW_UPDATENOW paints at once, and that paint has
    // to see the new state.
    m_bHover = 1;
    ApplyFlags();
    TrackLeave(window, TME_LEAVE);
    m_hTracked = window;
    return 1;
  }
  // Moving on to another window keeps the hover, so the result is 0 and just the tracked window
  // changes. NoteMouseLeave then ignores a late leave from the earlier window.
  if (window == m_hTracked) return 0;
  TrackLeave(m_hTracked, TME_CANCEL);
  TrackLeave(window, TME_LEAVE);
  m_hTracked = window;
  return 0;
}

int CHoverTrack::NoteMouseLeave(HWND window) {
  if (!window) window = m_hWnd;
  if (window != m_hTracked) return 0;
  m_bHover = 0;
  ApplyFlags();
  return 1;
}

// ---- CLockBtn ----------------------------------------------------------------
void CLockBtn::LoadState() { m_bLocked = AfxGetApp()->GetProfileInt(LockSection, LockKey, 0); }

void CLockBtn::SaveState() const { AfxGetApp()->WriteProfileInt(LockSection, LockKey, m_bLocked ? 1 : 0); }

BOOL CLockBtn::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) {
    static LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
    cs.lpszClass = cls;
  }
  return CWnd::PreCreateWindow(cs);
}

void CLockBtn::Draw(CDC* dc, int frame) {
  CBitmap bitmap;
  if (!bitmap.LoadBitmap(LockButtonBitmapId)) return;
  BITMAP bm{};
  bitmap.GetBitmap(&bm);
  // A 64 by 16 bitmap has frames 16 wide. In a client of 100 by 30 the picture lands at 84, 7 to
  // 100, 23, and frame 2 is read from x = 32.
  int frameWidth = bm.bmWidth / 4;
  CRect client;
  GetClientRect(&client);
  int top = client.Height() / 2 - bm.bmHeight / 2;
  m_rcImage.SetRect(client.right - frameWidth, top, client.right, top + bm.bmHeight);
  CClientDC own(this);
  // Without a device context from the caller, the frame goes straight to the window, so hover and
  // press show without waiting for WM_PAINT.
  CDC* target = dc ? dc : &own;
  CDC memory;
  memory.CreateCompatibleDC(target);
  CBitmap* old = memory.SelectObject(&bitmap);
  target->BitBlt(m_rcImage.left, m_rcImage.top, frameWidth, bm.bmHeight, &memory, frame * frameWidth, 0, SRCCOPY);
  memory.SelectObject(old);
}

LRESULT CLockBtn::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      CPaintDC dc(this);
      Draw(&dc, m_bLocked ? 3 : 1);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (!m_bTracking) {
        m_bTracking = TrackLeave(m_hWnd, TME_LEAVE);
        Draw(nullptr, m_bLocked ? 2 : 0);
      }
      break;
    case WM_MOUSELEAVE: {
      m_bTracking = FALSE;
      LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      Draw(nullptr, m_bLocked ? 3 : 1);
      return result;
    }
    case WM_LBUTTONDOWN: {
      m_bLocked = !m_bLocked;
      Draw(nullptr, m_bLocked ? 2 : 0);
      // SendMessage returns after the parent has handled the change, so SaveState runs after that.
      if (CWnd* parent = GetParent()) parent->SendMessage(WM_LOCKBTN_SETLOCKED, m_bLocked);
      SaveState();
      break;
    }
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
