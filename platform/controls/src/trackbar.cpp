// "msctls_trackbar32": a thumb moved along a channel by mouse and keys; the
// parent hears every move as WM_HSCROLL or WM_VSCROLL with a TB_* code.
#include "notify.h"

namespace ctl {
namespace {

// onLButtonDown, onTimer and endMouse share this id. SetTimer with an id already running on the
// window replaces that timer, which is how the first wait gives way to a shorter one.
const UINT_PTR kPageTimer = 1;
// The odd width puts the thumb evenly around its pixel, 5 on each side. The margin is larger than
// that 5, so the thumb does not stick out past the client area at either end.
const int kThumbWidth = 11, kMargin = 8;

// State of one trackbar window. pos stays within min..max: setPos, onSetPos and onSetRange each
// clamp it, and any new code that writes pos or the range must do the same.
struct Track {
  int min = 0, max = 100, pos = 0;
  int line = 1, page = 20;
  // Set by TBM_SETPAGESIZE and not cleared again; from then on onSetRange leaves page alone.
  bool pageSet = false;
  int freq = 1;
  // Only the ticks added with TBM_SETTIC, sorted. TBM_GETPTICS hands out a pointer into this
  // storage, so the pointer holds only until the next tick is added or the list is cleared.
  std::vector<int> tics;
  int selStart = 0, selEnd = 0;
  int thumbLength = 20;
  HWND buddyLeft = nullptr, buddyRight = nullptr, tips = nullptr;
  bool focus = false, dragging = false, paging = false;
  int grab = 0;     // where the thumb was taken, from its centre
  int pageDir = 0;  // -1 toward the minimum, +1 toward the maximum
  POINT pagePoint{};
  // Set by a key that keyStep knows, so that its release can send TB_ENDTRACK.
  bool keyDown = false;
};

Track* tk(HWND h) { return state<Track>(h); }
bool vert(HWND h) { return (style(h) & TBS_VERT) != 0; }

// Length of the thumb across the channel. Without TBS_FIXEDLENGTH it is cut to leave 8 pixels, but
// not below 8: with thumbLength 20, a control 24 high gives 16 and one 10 high gives 8.
int thumbLen(HWND h, Track* t) {
  RECT rc;
  GetClientRect(h, &rc);
  int across = vert(h) ? rc.right : rc.bottom;
  if (style(h) & TBS_FIXEDLENGTH) return t->thumbLength;
  return std::max(8, std::min(t->thumbLength, across - 8));
}

// Across the channel: where the thumb starts.
int thumbStart(HWND h, Track* t) {
  RECT rc;
  GetClientRect(h, &rc);
  int across = vert(h) ? rc.right : rc.bottom;
  int tl = thumbLen(h, t);
  LONG st = style(h);
  // TBS_BOTH is tested first, so it wins when TBS_TOP is set too. For a control 40 across and a
  // thumb of 20, the start is 10 with both, 16 with top and 4 by default.
  if (st & TBS_BOTH) return (across - tl) / 2;
  if (st & TBS_TOP) return std::max(2, across - tl - 4);
  return std::min(4, std::max(0, across - tl));
}

// Built as if horizontal, then x and y are swapped for a vertical bar. A client length of 200
// gives 8..192; a tiny one still gives a length of 1, so usable() stays positive.
RECT channel(HWND h, Track* t) {
  RECT rc;
  GetClientRect(h, &rc);
  int along = vert(h) ? rc.bottom : rc.right;
  int mid = thumbStart(h, t) + thumbLen(h, t) / 2;
  RECT c{kMargin, mid - 2, std::max(kMargin + 1, along - kMargin), mid + 2};
  if (vert(h)) c = RECT{c.top, c.left, c.bottom, c.right};
  return c;
}

int usable(HWND h, Track* t) {
  RECT c = channel(h, t);
  return vert(h) ? c.bottom - c.top : c.right - c.left;
}

// Scales a position onto the channel. With range 0..100 and channel 8..192, position 25 gives 8 +
// 25 * 184 / 100 = 54. The product is taken in 64 bits because a wide range times the length can
// exceed an int.
int posToPixel(HWND h, Track* t, int p) {
  RECT c = channel(h, t);
  int start = vert(h) ? c.top : c.left;
  int range = t->max - t->min;
  // An empty range would divide by zero below.
  if (range <= 0) return start;
  return start + (int)((long long)(p - t->min) * usable(h, t) / range);
}

int pixelToPos(HWND h, Track* t, int px) {
  RECT c = channel(h, t);
  int start = vert(h) ? c.top : c.left;
  int u = usable(h, t);
  if (u <= 0) return t->min;
  int range = t->max - t->min;
  long long v = (long long)(px - start) * range;
  // Rounds to the nearest position. Division truncates toward zero, so half the length is added or
  // subtracted by sign. With range 0..100 and channel 8..192, pixel 101 gives (9300 + 92) / 184 =
  // 51.
  int p = t->min + (int)((v + (v >= 0 ? u / 2 : -u / 2)) / u);
  // A pointer dragged past the end of the channel lands on the end of the range.
  return std::max(t->min, std::min(t->max, p));
}

RECT thumbRect(HWND h, Track* t) {
  int px = posToPixel(h, t, t->pos);
  int a = thumbStart(h, t), tl = thumbLen(h, t);
  RECT r{px - kThumbWidth / 2, a, px - kThumbWidth / 2 + kThumbWidth, a + tl};
  if (vert(h)) r = RECT{r.top, r.left, r.bottom, r.right};
  return r;
}

// SendMessage returns after the parent has handled the message, and the parent may ask for
// TBM_GETPOS meanwhile, so pos must be updated before this call.
void notifyParent(HWND h, Track* t, UINT code) {
  HWND p = GetParent(h);
  // Only the two thumb codes carry a position, and only its low 16 bits. For the other codes, or a
  // wider range, the parent reads TBM_GETPOS.
  WORD hi = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? (WORD)t->pos : 0;
  if (p) SendMessage(p, vert(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, hi), (LPARAM)h);
}

// Returns true only when the clamped position differs from the old one. Callers notify the parent
// on true, so pushing against an end of the range sends no move.
bool setPos(HWND h, Track* t, int p) {
  p = std::max(t->min, std::min(t->max, p));
  if (p == t->pos) return false;
  t->pos = p;
  InvalidateRect(h, nullptr, FALSE);
  return true;
}

// The ticks to draw, which TBM_GETNUMTICS also counts: both ends, the automatic ones and those in
// t->tics that still lie inside the range. Range 0..10 with freq 4 and a set tick at 5 gives 0, 4,
// 5, 8, 10.
std::vector<int> ticPositions(HWND h, Track* t) {
  std::vector<int> v;
  LONG st = style(h);
  if (st & TBS_NOTICKS) return v;
  v.push_back(t->min);
  // A freq of zero or less would keep the loop from reaching max.
  if ((st & TBS_AUTOTICKS) && t->freq > 0)
    for (int p = t->min + t->freq; p < t->max; p += t->freq) v.push_back(p);
  for (int p : t->tics)
    if (p > t->min && p < t->max) v.push_back(p);
  v.push_back(t->max);
  // unique removes only neighbouring duplicates, so the sort has to come first. A range with min
  // equal to max ends up with one tick.
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

void paint(HWND h, HDC dc) {
  Track* t = tk(h);
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH br = ctlColor(h, dc, WM_CTLCOLORSTATIC);
  // WM_ERASEBKGND leaves the background to this fill, so it must cover the whole client area
  // before anything else is drawn.
  FillRect(dc, &rc, br ? br : GetSysColorBrush(COLOR_BTNFACE));
  LONG st = style(h);
  bool v = vert(h);
  RECT c = channel(h, t);
  DrawEdge(dc, &c, EDGE_SUNKEN, BF_RECT);
  if ((st & TBS_ENABLESELRANGE) && t->selEnd > t->selStart) {
    RECT s = c;
    InflateRect(&s, -2, -1);
    if (v) s.top = posToPixel(h, t, t->selStart), s.bottom = posToPixel(h, t, t->selEnd);
    else s.left = posToPixel(h, t, t->selStart), s.right = posToPixel(h, t, t->selEnd);
    FillRect(dc, &s, GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  // ticks beside the thumb: below/right by default, above/left, or both
  int a = thumbStart(h, t), tl = thumbLen(h, t);
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ op = SelectObject(dc, pen);
  auto tick = [&](int at, int from, int to) {
    if (v) {
      MoveToEx(dc, from, at, nullptr);
      LineTo(dc, to, at);
    } else {
      MoveToEx(dc, at, from, nullptr);
      LineTo(dc, at, to);
    }
  };
  auto ticks = ticPositions(h, t);
  for (size_t i = 0; i < ticks.size(); ++i) {
    int px = posToPixel(h, t, ticks[i]);
    // The first and last ticks are one pixel longer. LineTo leaves out its end point, so len is
    // the exact number of pixels drawn.
    int len = (i == 0 || i + 1 == ticks.size()) ? 4 : 3;
    if (!(st & TBS_TOP) || (st & TBS_BOTH)) tick(px, a + tl + 1, a + tl + 1 + len);
    if ((st & TBS_TOP) || (st & TBS_BOTH)) tick(px, a - 1 - len, a - 1);
  }
  // A pen must be out of the device context before it is deleted.
  SelectObject(dc, op);
  DeleteObject(pen);
  if (!(st & TBS_NOTHUMB)) {
    RECT th = thumbRect(h, t);
    FillRect(dc, &th, GetSysColorBrush(t->dragging ? COLOR_3DLIGHT : COLOR_BTNFACE));
    DrawEdge(dc, &th, EDGE_RAISED, BF_RECT | BF_SOFT);
  }
  if (t->focus) {
    RECT f = rc;
    // DrawFocusRect works by XOR, so a second call on the same pixels would erase it; the fill at
    // the start of each paint gives it a fresh ground.
    DrawFocusRect(dc, &f);
  }
}

void placeBuddies(HWND h, Track* t) {
  HWND p = GetParent(h);
  RECT me;
  GetWindowRect(h, &me);
  // SetWindowPos places a child in its parent's client coordinates, while GetWindowRect gives
  // screen ones. The two points are the corners of the rectangle.
  MapWindowPoints(nullptr, p, (POINT*)&me, 2);
  for (int side = 0; side < 2; ++side) {
    HWND b = side ? t->buddyRight : t->buddyLeft;
    // A buddy may have been destroyed since it was set.
    if (!b || !IsWindow(b)) continue;
    RECT br;
    GetWindowRect(b, &br);
    int w = br.right - br.left, hh = br.bottom - br.top;
    int x, y;
    if (vert(h)) {
      x = (me.left + me.right - w) / 2;
      y = side ? me.bottom : me.top - hh;
    } else {
      // The buddies touch the ends of the bar: for one spanning x 100..300, a left buddy 40 wide
      // goes to 60 and a right one to 300.
      x = side ? me.right : me.left - w;
      y = (me.top + me.bottom - hh) / 2;
    }
    SetWindowPos(b, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void pageStep(HWND h, Track* t) {
  // stops once the thumb reaches the point that was pressed
  RECT th = thumbRect(h, t);
  int at = vert(h) ? t->pagePoint.y : t->pagePoint.x;
  int lo = vert(h) ? th.top : th.left, hi = vert(h) ? th.bottom : th.right;
  // The direction stays as it was at the press, so the thumb does not swing back after passing the
  // point. With range 0..100, page 20, channel 8..192 and a press at x 100, it goes from 0 to 20,
  // 40 and 60, where its far edge at 124 is beyond the point.
  if ((t->pageDir < 0 && at >= lo) || (t->pageDir > 0 && at < hi)) return;
  if (setPos(h, t, t->pos + t->pageDir * t->page)) notifyParent(h, t, t->pageDir < 0 ? TB_PAGEUP : TB_PAGEDOWN);
}

// Ends a drag or paging, whether by button release or by loss of capture. After a drag the parent
// hears TB_THUMBPOSITION, then TB_ENDTRACK, then NM_RELEASEDCAPTURE; after paging, the last two.
void endMouse(HWND h, Track* t) {
  bool was = t->dragging || t->paging;
  if (t->dragging) notifyParent(h, t, TB_THUMBPOSITION);
  // Must come before ReleaseCapture, which sends WM_CAPTURECHANGED at once: onCaptureChanged would
  // find the flags still set and end the same action twice.
  t->dragging = t->paging = false;
  KillTimer(h, kPageTimer);
  if (GetCapture() == h) ReleaseCapture();
  if (was) {
    notifyParent(h, t, TB_ENDTRACK);
    sendPlainNotify(h, NM_RELEASEDCAPTURE);
  }
  InvalidateRect(h, nullptr, FALSE);
}

// What the parent is told and where the thumb goes for a key; false for a
// key that does not move it.
bool keyStep(Track* t, WPARAM vk, UINT* code, int* to) {
  // The target is not clamped here; setPos does that. From 95 with page 20, VK_NEXT gives 115,
  // which becomes 100. The outputs are written only when the result is true.
  int p = t->pos;
  switch (vk) {
    case VK_LEFT:
    case VK_UP:
      *code = TB_LINEUP;
      p -= t->line;
      break;
    case VK_RIGHT:
    case VK_DOWN:
      *code = TB_LINEDOWN;
      p += t->line;
      break;
    case VK_PRIOR:
      *code = TB_PAGEUP;
      p -= t->page;
      break;
    case VK_NEXT:
      *code = TB_PAGEDOWN;
      p += t->page;
      break;
    case VK_HOME:
      *code = TB_TOP;
      p = t->min;
      break;
    case VK_END:
      *code = TB_BOTTOM;
      p = t->max;
      break;
    default:
      return false;
  }
  *to = p;
  return true;
}

LRESULT onSetFocus(HWND h, Track* t, bool focus) {
  t->focus = focus;
  InvalidateRect(h, nullptr, FALSE);
  return 0;
}

// A press on the thumb drags it; elsewhere on the channel it pages towards
// the point, repeating while the button is held.
LRESULT onLButtonDown(HWND h, Track* t, LPARAM lp) {
  SetFocus(h);
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  RECT th = thumbRect(h, t);
  // Capture keeps the moves and the release coming when the pointer leaves the window.
  SetCapture(h);
  int centre = vert(h) ? (th.top + th.bottom) / 2 : (th.left + th.right) / 2;
  if (PtInRect(&th, p) && !(style(h) & TBS_NOTHUMB)) {
    t->dragging = true;
    // Keeps the thumb from jumping to the pointer: taken at 103 with its centre at 100, grab is 3,
    // and a move to 110 puts the centre near 107.
    t->grab = (vert(h) ? p.y : p.x) - centre;
    InvalidateRect(h, nullptr, FALSE);
    return 0;
  }
  int at = vert(h) ? p.y : p.x;
  t->paging = true;
  t->pageDir = at < centre ? -1 : 1;
  t->pagePoint = p;
  pageStep(h, t);
  // The first step was taken above; the repeat starts after 300 ms, and onTimer then shortens the
  // interval to 100.
  SetTimer(h, kPageTimer, 300, nullptr);
  return 0;
}

LRESULT onMouseMove(HWND h, Track* t, LPARAM lp) {
  if (t->dragging) {
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    int px = (vert(h) ? p.y : p.x) - t->grab;
    if (setPos(h, t, pixelToPos(h, t, px))) notifyParent(h, t, TB_THUMBTRACK);
  } else if (t->paging) {
    // The next timer step aims at the new point, so moving the held pointer further on lets paging
    // continue.
    t->pagePoint = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  }
  return 0;
}

LRESULT onTimer(HWND h, Track* t, WPARAM wp) {
  // A WM_TIMER already queued can still arrive after KillTimer, so the paging flag is checked as
  // well.
  if (wp == kPageTimer && t->paging) {
    SetTimer(h, kPageTimer, 100, nullptr);
    pageStep(h, t);
  }
  return 0;
}

LRESULT onLButtonUp(HWND h, Track* t) {
  endMouse(h, t);
  return 0;
}

LRESULT onCaptureChanged(HWND h, Track* t, LPARAM lp) {
  // lp is the window gaining the capture. When another window takes it, the action ends here as if
  // the button had been released.
  if ((t->dragging || t->paging) && (HWND)lp != h) endMouse(h, t);
  return 0;
}

LRESULT onKeyDown(HWND h, Track* t, WPARAM wp) {
  UINT code;
  int to;
  if (!keyStep(t, wp, &code, &to)) return 0;
  // Set even when the position cannot change, so a key pressed at the end of the range still gives
  // TB_ENDTRACK on release. Auto-repeat sends many key-downs but leads to one end message.
  t->keyDown = true;
  if (setPos(h, t, to)) notifyParent(h, t, code);
  return 0;
}

LRESULT onKeyUp(HWND h, Track* t, WPARAM wp) {
  UINT code;
  int to;
  // keyStep serves only to recognise the key here; its code and target are not used.
  if (t->keyDown && keyStep(t, wp, &code, &to)) {
    t->keyDown = false;
    notifyParent(h, t, TB_ENDTRACK);
  }
  return 0;
}

// Repaints after a change of the settings when `redraw` asks for it.
LRESULT changed(HWND h, bool redraw) {
  if (redraw) InvalidateRect(h, nullptr, FALSE);
  return 0;
}

LRESULT onSetPos(HWND h, Track* t, bool redraw, LPARAM lp) {
  // Unlike setPos, this sends nothing to the parent and repaints only on request; the position is
  // stored either way.
  t->pos = std::max(t->min, std::min(t->max, (int)lp));
  return changed(h, redraw);
}

// The range keeps its order, and the page (unless set) is a fifth of it.
LRESULT onSetRange(HWND h, Track* t, bool redraw, int min, int max) {
  t->min = min;
  // A maximum below the minimum is raised to it: 50 and 20 give the empty range 50..50.
  t->max = std::max(min, max);
  // At least 1, so that paging still moves in a small range: 0..100 gives 20, while 0..3 would
  // give 0.
  if (!t->pageSet) t->page = std::max(1, (t->max - t->min) / 5);
  // Clamped last, against the new limits.
  t->pos = std::max(t->min, std::min(t->max, t->pos));
  return changed(h, redraw);
}

LRESULT onSetTicFreq(HWND h, Track* t, WPARAM wp) {
  t->freq = (int)wp;
  return changed(h, true);
}

LRESULT onSetTic(HWND h, Track* t, LPARAM lp) {
  if ((int)lp < t->min || (int)lp > t->max) return FALSE;
  t->tics.push_back((int)lp);
  // Keeps the indexes of TBM_GETTIC and TBM_GETTICPOS in order of position.
  std::sort(t->tics.begin(), t->tics.end());
  InvalidateRect(h, nullptr, FALSE);
  return TRUE;
}

LRESULT onClearTics(HWND h, Track* t, bool redraw) {
  t->tics.clear();
  return changed(h, redraw);
}

LRESULT onSetSel(HWND h, Track* t, bool redraw, int start, int end) {
  // Stored as given; paint shows a selection only when the end is greater than the start.
  t->selStart = start;
  t->selEnd = end;
  return changed(h, redraw);
}

LRESULT onSetPageSize(Track* t, LPARAM lp) {
  int old = t->page;
  t->page = (int)lp;
  t->pageSet = true;
  return old;
}

LRESULT onSetLineSize(Track* t, LPARAM lp) {
  int old = t->line;
  t->line = (int)lp;
  return old;
}

LRESULT onGetRect(RECT r, LPARAM lp) {
  if (lp) *(RECT*)lp = r;
  return 0;
}

LRESULT onSetThumbLength(HWND h, Track* t, WPARAM wp) {
  // The stored length may differ from what TBM_GETTHUMBLENGTH returns, since thumbLen fits it to
  // the window unless TBS_FIXEDLENGTH is set.
  t->thumbLength = std::max(4, (int)wp);
  return changed(h, true);
}

LRESULT onSetToolTips(Track* t, WPARAM wp) {
  t->tips = (HWND)wp;
  return 0;
}

LRESULT onSetBuddy(HWND h, Track* t, WPARAM wp, LPARAM lp) {
  // A nonzero wp picks the left or top buddy. A null lp empties the slot, and the previous window
  // is returned without being moved.
  HWND& slot = wp ? t->buddyLeft : t->buddyRight;
  HWND old = slot;
  slot = (HWND)lp;
  placeBuddies(h, t);
  return (LRESULT)old;
}

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (ownState<Track>(h, m)) return DefWindowProc(h, m, wp, lp);
  Track* t = tk(h);
  if (!t) return DefWindowProc(h, m, wp, lp);
  // Has this meaning only for messages whose wParam is a redraw flag; others read wp as a key,
  // index or size.
  bool redraw = wp != 0;
  switch (m) {
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrow keys to move the focus.
      return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paintMessage(h, m, wp, paint);
    case WM_SIZE:
    case WM_STYLECHANGED:
    case WM_ENABLE:
      return changed(h, true);
    case WM_SETFOCUS:
      return onSetFocus(h, t, true);
    case WM_KILLFOCUS:
      return onSetFocus(h, t, false);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return onLButtonDown(h, t, lp);
    case WM_MOUSEMOVE:
      return onMouseMove(h, t, lp);
    case WM_TIMER:
      return onTimer(h, t, wp);
    case WM_LBUTTONUP:
      return onLButtonUp(h, t);
    case WM_CAPTURECHANGED:
      return onCaptureChanged(h, t, lp);
    case WM_KEYDOWN:
      return onKeyDown(h, t, wp);
    case WM_KEYUP:
      return onKeyUp(h, t, wp);
    case TBM_GETPOS:
      return t->pos;
    case TBM_SETPOS:
      return onSetPos(h, t, redraw, lp);
    case TBM_GETRANGEMIN:
      return t->min;
    case TBM_GETRANGEMAX:
      return t->max;
    case TBM_SETRANGE:
      // The casts to short keep negative limits: a low word of 0xFFF6 becomes -10. Limits beyond
      // 16 bits need TBM_SETRANGEMIN and TBM_SETRANGEMAX.
      return onSetRange(h, t, redraw, (short)LOWORD(lp), (short)HIWORD(lp));
    case TBM_SETRANGEMIN:
      return onSetRange(h, t, redraw, (int)lp, t->max);
    case TBM_SETRANGEMAX:
      return onSetRange(h, t, redraw, t->min, (int)lp);
    case TBM_SETTICFREQ:
      return onSetTicFreq(h, t, wp);
    case TBM_SETTIC:
      return onSetTic(h, t, lp);
    // The index runs over the ticks set by the program, without the ends and automatic ticks that
    // TBM_GETNUMTICS counts.
    case TBM_GETTIC:
      return (int)wp >= 0 && (size_t)wp < t->tics.size() ? t->tics[wp] : -1;
    case TBM_GETPTICS:
      return t->tics.empty() ? 0 : (LRESULT)t->tics.data();
    case TBM_GETTICPOS:
      return (int)wp >= 0 && (size_t)wp < t->tics.size() ? posToPixel(h, t, t->tics[wp]) : -1;
    case TBM_GETNUMTICS:
      return (LRESULT)ticPositions(h, t).size();
    case TBM_CLEARTICS:
      return onClearTics(h, t, redraw);
    case TBM_SETSEL:
      return onSetSel(h, t, redraw, (short)LOWORD(lp), (short)HIWORD(lp));
    case TBM_SETSELSTART:
      return onSetSel(h, t, redraw, (int)lp, t->selEnd);
    case TBM_SETSELEND:
      return onSetSel(h, t, redraw, t->selStart, (int)lp);
    case TBM_GETSELSTART:
      return t->selStart;
    case TBM_GETSELEND:
      return t->selEnd;
    case TBM_CLEARSEL:
      return onSetSel(h, t, redraw, 0, 0);
    case TBM_SETPAGESIZE:
      return onSetPageSize(t, lp);
    case TBM_GETPAGESIZE:
      return t->page;
    case TBM_SETLINESIZE:
      return onSetLineSize(t, lp);
    case TBM_GETLINESIZE:
      return t->line;
    case TBM_GETTHUMBRECT:
      return onGetRect(thumbRect(h, t), lp);
    case TBM_GETCHANNELRECT:
      return onGetRect(channel(h, t), lp);
    case TBM_SETTHUMBLENGTH:
      return onSetThumbLength(h, t, wp);
    case TBM_GETTHUMBLENGTH:
      return thumbLen(h, t);
    case TBM_SETTOOLTIPS:
      return onSetToolTips(t, wp);
    case TBM_GETTOOLTIPS:
      return (LRESULT)t->tips;
    case TBM_SETTIPSIDE:
      return 0;
    case TBM_SETBUDDY:
      return onSetBuddy(h, t, wp, lp);
    case TBM_GETBUDDY:
      return (LRESULT)(wp ? t->buddyLeft : t->buddyRight);
  }
  return DefWindowProc(h, m, wp, lp);
}
}  // namespace

// Must run before a window of this class is created. The two redraw styles repaint the whole
// control on a resize, as its geometry is worked out from the client size.
void registerTrackbar() { registerControlClass(TRACKBAR_CLASS, proc, CS_HREDRAW | CS_VREDRAW, IDC_ARROW); }
}  // namespace ctl
