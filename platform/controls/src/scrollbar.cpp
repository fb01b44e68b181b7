// "ScrollBar": horizontal and vertical scroll bar controls.
#include "common.h"
#include "platform/user_tracking.h"

namespace ctl {
namespace {
struct Sb {
  // A new bar runs from 0 to 100 at position 0, with page 0.
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 0, 0, 0};
  UINT arrows = ESB_ENABLE_BOTH;
  bool focus = false;
};

bool vert(HWND h) { return (style(h) & SBS_VERT) != 0; }

// The position travels in the high word of wParam, so just its low 16 bits arrive. A parent with a
// larger range can read nTrackPos through SBM_GETSCROLLINFO while the thumb is tracked. Without a
// parent nothing is sent.
void send(HWND h, UINT code, int pos = 0) {
  HWND p = GetParent(h);
  if (p) SendMessage(p, vert(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), (LPARAM)h);
}

// The range includes both ends, and the last position leaves a full page in view: 0 to 100 with
// page 10 stops at 91, and page 0 counts like page 1 and stops at 100. The lower bound is applied
// last, so an inverted range ends at nMin.
void clampSi(SCROLLINFO& s) {
  int range = s.nMax - s.nMin + 1;
  if ((int)s.nPage > range) s.nPage = range > 0 ? range : 0;
  int maxPos = s.nMax - std::max<int>((int)s.nPage - 1, 0);
  if (s.nPos > maxPos) s.nPos = maxPos;
  if (s.nPos < s.nMin) s.nPos = s.nMin;
}

LRESULT onPaint(HWND h, Sb* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (dc) {
    RECT r;
    GetClientRect(h, &r);
    ctlColor(h, dc, WM_CTLCOLORSCROLLBAR);
    // The bar is drawn as disabled when the window is disabled or both arrows are switched off.
    platform::ui::DrawScrollBar(dc, r, vert(h), s->si, IsWindowEnabled(h) && s->arrows != ESB_DISABLE_BOTH);
  }
  EndPaint(h, &ps);
  return 0;
}

// Drags the thumb in a loop of its own while the button is down.
void dragThumb(HWND h, Sb* s, const RECT& r, POINT p) {
  // Where the thumb was gripped; passing it to each position calculation keeps the thumb from
  // jumping to the pointer.
  int grab = platform::ui::ScrollBarThumbOffset(r, vert(h), s->si, p);
  SetCapture(h);
  MSG msg;
  int last = s->si.nPos;
  for (;;) {
    if (GetCapture() != h) break;  // another window took the mouse
    if (platform::ui::ReleasePast(MK_LBUTTON)) {
      // the release went to someone else: the thumb stays where it was dragged
      send(h, SB_THUMBPOSITION, last);
      break;
    }
    // This inner loop has taken WM_QUIT off the queue, so it is posted again for the outer message
    // loop to end on.
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage((int)msg.wParam);
      break;
    }
    if (CallMsgFilter(&msg, MSGF_SCROLLBAR)) continue;
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
      // msg.pt is in screen coordinates and needs converting before it is compared with the client
      // rectangle.
      POINT q = msg.pt;
      ScreenToClient(h, &q);
      int pos = platform::ui::ScrollBarPosFromPoint(r, vert(h), s->si, q, grab);
      if (msg.message == WM_LBUTTONUP) {
        send(h, SB_THUMBPOSITION, pos);
        break;
      }
      // Moves that leave the position unchanged send nothing. nTrackPos is set before the message
      // so that the parent can query it in its handler, while nPos stays put until the parent sets
      // it.
      if (pos != last) {
        last = pos;
        s->si.nTrackPos = pos;
        send(h, SB_THUMBTRACK, pos);
      }
      continue;
    }
    if (GetCapture() != h) break;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // Capture is released just when this window still holds it. SB_ENDSCROLL follows on every way
  // out of the loop.
  if (GetCapture() == h) ReleaseCapture();
  send(h, SB_ENDSCROLL);
}

LRESULT onLButtonDown(HWND h, Sb* s, LPARAM lp) {
  if (style(h) & WS_TABSTOP) SetFocus(h);
  RECT r;
  GetClientRect(h, &r);
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  // The hit test yields the scroll code itself, which is why `part` can be sent on directly; a
  // negative value means that nothing was hit.
  int part = platform::ui::ScrollBarHit(r, vert(h), s->si, p);
  if (part < 0) return 0;
  if (part == SB_THUMBTRACK) {
    dragThumb(h, s, r, p);
    return 0;
  }
  send(h, part);
  send(h, SB_ENDSCROLL);
  return 0;
}

// Up and left share a code, as do down and right, because the SB_ values are the same for both
// directions. The position is not moved here; the parent answers the code.
LRESULT onKeyDown(HWND h, WPARAM wp) {
  UINT code;
  switch (wp) {
    case VK_UP:
    case VK_LEFT:
      code = SB_LINEUP;
      break;
    case VK_DOWN:
    case VK_RIGHT:
      code = SB_LINEDOWN;
      break;
    case VK_PRIOR:
      code = SB_PAGEUP;
      break;
    case VK_NEXT:
      code = SB_PAGEDOWN;
      break;
    case VK_HOME:
      code = SB_TOP;
      break;
    case VK_END:
      code = SB_BOTTOM;
      break;
    default:
      return 0;
  }
  send(h, code);
  send(h, SB_ENDSCROLL);
  return 0;
}

// Returns the position before the change, and clamps the new one to the range and page in force.
LRESULT onSetPos(HWND h, Sb* s, WPARAM wp, LPARAM lp) {
  int old = s->si.nPos;
  s->si.nPos = (int)wp;
  clampSi(s->si);
  if (lp) InvalidateRect(h, nullptr, TRUE);
  return old;
}

// The page is kept, so a smaller range may shrink it and move the position too.
LRESULT onSetRange(HWND h, Sb* s, WPARAM wp, LPARAM lp, bool redraw) {
  int old = s->si.nPos;
  s->si.nMin = (int)wp;
  s->si.nMax = (int)lp;
  clampSi(s->si);
  if (redraw) InvalidateRect(h, nullptr, TRUE);
  return old;
}

LRESULT onGetRange(Sb* s, WPARAM wp, LPARAM lp) {
  if (wp) *(LPINT)wp = s->si.nMin;
  if (lp) *(LPINT)lp = s->si.nMax;
  return 0;
}

LRESULT onEnableArrows(HWND h, Sb* s, WPARAM wp) {
  s->arrows = (UINT)wp;
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

// Fields not named in fMask keep their values. Clamping waits until all of them are in, so a new
// range and position sent together are judged against each other. The result is the position after
// clamping.
LRESULT onSetScrollInfo(HWND h, Sb* s, WPARAM wp, LPCSCROLLINFO in) {
  if (!in) return s->si.nPos;
  if (in->fMask & SIF_RANGE) s->si.nMin = in->nMin, s->si.nMax = in->nMax;
  if (in->fMask & SIF_PAGE) s->si.nPage = in->nPage;
  if (in->fMask & SIF_POS) s->si.nPos = in->nPos;
  clampSi(s->si);
  if (wp) InvalidateRect(h, nullptr, TRUE);
  return s->si.nPos;
}

// The caller chooses the fields through fMask; the others in its structure are left as they were.
LRESULT onGetScrollInfo(Sb* s, LPSCROLLINFO out) {
  if (!out) return FALSE;
  if (out->fMask & SIF_RANGE) out->nMin = s->si.nMin, out->nMax = s->si.nMax;
  if (out->fMask & SIF_PAGE) out->nPage = s->si.nPage;
  if (out->fMask & SIF_POS) out->nPos = s->si.nPos;
  if (out->fMask & SIF_TRACKPOS) out->nTrackPos = s->si.nTrackPos;
  return TRUE;
}

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (ownState<Sb>(h, m)) return DefWindowProc(h, m, wp, lp);
  Sb* s = state<Sb>(h);
  if (!s) return DefWindowProc(h, m, wp, lp);
  switch (m) {
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrow keys to move between controls.
      return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
      // Claims the background as erased, so it is not cleared before WM_PAINT draws the bar.
      return 1;
    case WM_PAINT:
      return onPaint(h, s);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return onLButtonDown(h, s, lp);
    case WM_KEYDOWN:
      return onKeyDown(h, wp);
    case WM_ENABLE:
      return onEnable(h);
    case SBM_SETPOS:
      return onSetPos(h, s, wp, lp);
    case SBM_GETPOS:
      return s->si.nPos;
    case SBM_SETRANGE:
      return onSetRange(h, s, wp, lp, false);
    case SBM_SETRANGEREDRAW:
      return onSetRange(h, s, wp, lp, true);
    case SBM_GETRANGE:
      return onGetRange(s, wp, lp);
    case SBM_ENABLE_ARROWS:
      return onEnableArrows(h, s, wp);
    case SBM_SETSCROLLINFO:
      return onSetScrollInfo(h, s, wp, (LPCSCROLLINFO)lp);
    case SBM_GETSCROLLINFO:
      return onGetScrollInfo(s, (LPSCROLLINFO)lp);
  }
  return DefWindowProc(h, m, wp, lp);
}
}  // namespace

// The redraw styles repaint the whole bar on a resize, since the thumb and arrows depend on its
// full size.
void registerScrollBar() { registerControlClass(WC_SCROLLBAR, proc, CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW); }
}  // namespace ctl
