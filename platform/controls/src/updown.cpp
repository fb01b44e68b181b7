// "msctls_updown32": a pair of arrow buttons that step a position, shown in
// a buddy window as a number when asked, with auto-repeat and acceleration.
#include "notify.h"

namespace ctl {
namespace {

// Holds the window procedure and per-window state of the control, and hooks itself into its
// buddy's window procedure. Mouse presses, timer ticks and arrow keys, including keys typed in the
// buddy, all lead to step, which reads the buddy, asks the parent through UDN_DELTAPOS, stores the
// new position, writes it back and sends a scroll message. The Spin state is shared by the
// control's own procedure and by buddyProc, which finds it through a window property. That link
// has to be undone before either window is gone.
const UINT_PTR kRepeatTimer = 1;
const UINT kFirstDelay = 400, kRepeatDelay = 100;
const char* const kBuddyProp = "UpDownOfBuddy";
const char* const kBuddyProcProp = "UpDownBuddyProc";

struct Spin {
  // lower may be greater than upper; the up button then decreases the number. Code that needs
  // ordered bounds goes through lo and hi.
  int lower = 100, upper = 0, pos = 0;  // the documented default range: 100 to 0
  HWND buddy = nullptr;
  int base = 10;
  // Pairs of seconds held and step size: 1 at first, 5 from two seconds on, 20 from five.
  std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
  int pressed = 0;  // +1 the up (right) button, -1 the down (left) button
  // Whether the cursor is still on the pressed button; repeats pause and the button is drawn
  // raised while it is not.
  bool over = false;
  // Tick count at the start of the current mouse press or held key; accelInc measures from it.
  DWORD pressTime = 0;
  bool keyDown = false;
};

Spin* sp(HWND h) { return state<Spin>(h); }
bool horz(HWND h) { return (style(h) & UDS_HORZ) != 0; }
int lo(Spin* s) { return std::min(s->lower, s->upper); }
int hi(Spin* s) { return std::max(s->lower, s->upper); }
int clampPos(Spin* s, int p) { return std::max(lo(s), std::min(hi(s), p)); }

// Decimal digits are grouped from the right: in "1234567" six digits remain at index 1 and three
// at index 4, giving "1,234,567". The sign is added last so that it never counts as a digit. Base
// 16 prints the unsigned bit pattern without separators.
std::string formatPos(HWND h, Spin* s, int v) {
  char buf[32];
  if (s->base == 16) {
    snprintf(buf, sizeof buf, "0x%04X", (unsigned)v);
    return buf;
  }
  snprintf(buf, sizeof buf, "%d", v < 0 ? -v : v);
  std::string digits = buf, out;
  bool sep = !(style(h) & UDS_NOTHOUSANDS);
  for (size_t i = 0; i < digits.size(); ++i) {
    if (sep && i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return v < 0 ? "-" + out : out;
}

// Undoes formatPos: commas and spaces are dropped, so "1,234" reads as 1234, and the 0x prefix is
// optional in base 16. On failure *out is left untouched.
bool parsePos(Spin* s, const std::string& text, int* out) {
  std::string t;
  for (char c : text)
    if (c != ',' && c != ' ') t += c;
  if (t.empty()) return false;
  char* end = nullptr;
  long v;
  if (s->base == 16) {
    const char* p = t.c_str();
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) p += 2;
    v = strtol(p, &end, 16);
  } else {
    v = strtol(t.c_str(), &end, 10);
  }
  // Any leftover character rejects the whole text, so "12a" is not taken as 12.
  if (!end || *end) return false;
  *out = (int)v;
  return true;
}

bool isEditOrListBox(HWND b) {
  char cls[32] = {0};
  GetClassName(b, cls, sizeof cls);
  return strcasecmp(cls, WC_EDIT) == 0 || strcasecmp(cls, WC_LISTBOX) == 0;
}

// A list box shows the position as its selected index; any other buddy gets it as window text.
void showPos(HWND h, Spin* s) {
  if (!s->buddy || !(style(h) & UDS_SETBUDDYINT) || !IsWindow(s->buddy)) return;
  char cls[32] = {0};
  GetClassName(s->buddy, cls, sizeof cls);
  if (strcasecmp(cls, WC_LISTBOX) == 0) {
    SendMessage(s->buddy, LB_SETCURSEL, s->pos, 0);
    return;
  }
  SetWindowText(s->buddy, formatPos(h, s, s->pos).c_str());
}

// Reads the buddy's number; false when it holds none.
bool readBuddy(HWND h, Spin* s) {
  // With no buddy to read, the stored position is the answer, so this counts as success.
  if (!s->buddy || !(style(h) & UDS_SETBUDDYINT) || !IsWindow(s->buddy)) return true;
  char cls[32] = {0};
  GetClassName(s->buddy, cls, sizeof cls);
  if (strcasecmp(cls, WC_LISTBOX) == 0) {
    int v = (int)SendMessage(s->buddy, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL gives a negative value when nothing is selected.
    if (v < 0) return false;
    s->pos = v;
    return true;
  }
  int len = GetWindowTextLength(s->buddy);
  // One extra character leaves room for the terminator; the resize then cuts the string to what
  // was really copied.
  std::string t(len + 1, '\0');
  t.resize(GetWindowText(s->buddy, &t[0], len + 1));
  int v;
  if (!parsePos(s, t, &v)) return false;
  // Typed numbers are held to the range: 150 in a 0 to 100 range is stored as 100, while the
  // buddy's text stays as typed.
  s->pos = clampPos(s, v);
  return true;
}

// Only the low 16 bits of the position fit in the message; a parent using a wider range has to ask
// with UDM_GETPOS32.
void sendScroll(HWND h, Spin* s, UINT code) {
  HWND p = GetParent(h);
  if (p) SendMessage(p, horz(h) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, (WORD)s->pos), (LPARAM)h);
}

// One step of `dir` (+1 toward the upper end) by `inc`.
void step(HWND h, Spin* s, int dir, int inc) {
  // Starts from what the user may have typed. If the text is no number, the last stored position
  // is used.
  readBuddy(h, s);
  // With the default range of 100 to 0 the sign is -1, so the up button takes 50 to 49, toward
  // upper.
  int sign = s->upper >= s->lower ? 1 : -1;
  NMUPDOWN nm{};
  nm.iPos = s->pos;
  nm.iDelta = dir * inc * sign;
  // A nonzero reply vetoes the step. The handler may also destroy the control, so the window and
  // its state are checked again before s is used.
  if (!sendNotify(h, UDN_DELTAPOS, &nm.hdr) && IsWindow(h) && sp(h)) {
    // the parent may move the position it was shown (re-centring) as well as the step
    int target = nm.iPos + nm.iDelta;
    if (target > hi(s) || target < lo(s)) {
      // Wrapping lands on the opposite bound and drops the excess: in 0 to 100, 98 plus 5 gives 0,
      // not 2.
      if (style(h) & UDS_WRAP) target = target > hi(s) ? lo(s) : hi(s);
      else target = clampPos(s, target);
    }
    // An unchanged position leaves the buddy's text alone.
    if (target != s->pos) {
      s->pos = target;
      showPos(h, s);
    }
  }
  // Sent even when the step was vetoed or changed nothing, as long as the control still exists.
  if (IsWindow(h) && sp(h)) sendScroll(h, s, SB_THUMBPOSITION);
}

// The last entry whose time has been reached wins, so the table must be in ascending order of
// seconds. With the default table, three seconds held gives 5.
int accelInc(Spin* s) {
  // Unsigned subtraction stays right when the tick count wraps past zero.
  DWORD secs = (GetTickCount() - s->pressTime) / 1000;
  int inc = s->accel.empty() ? 1 : (int)s->accel[0].nInc;
  for (auto& a : s->accel)
    if (secs >= a.nSec) inc = (int)a.nInc;
  // A step of zero in the table is raised to 1, so a press can always move.
  return std::max(inc, 1);
}

// Returns 1 for the up or right half, -1 for the down or left half and 0 outside, matching
// Spin::pressed. The split must stay the same as in paint, or clicks would hit the wrong arrow.
int partAt(HWND h, POINT p) {
  RECT rc;
  GetClientRect(h, &rc);
  if (!PtInRect(&rc, p)) return 0;
  if (horz(h)) return p.x >= rc.right / 2 ? 1 : -1;
  return p.y < rc.bottom / 2 ? 1 : -1;
}

void paint(HWND h, HDC dc) {
  Spin* s = sp(h);
  RECT rc;
  GetClientRect(h, &rc);
  RECT a = rc, b = rc;
  bool hz = horz(h);
  if (hz) {
    a.left = b.right = rc.right / 2;  // a: right (up), b: left (down)
  } else {
    a.bottom = b.top = rc.bottom / 2;  // a: top (up), b: bottom (down)
  }
  UINT dis = IsWindowEnabled(h) ? 0 : DFCS_INACTIVE;
  DrawFrameControl(dc, &a, DFC_SCROLL,
                   (hz ? DFCS_SCROLLRIGHT : DFCS_SCROLLUP) | dis | (s->pressed == 1 && s->over ? DFCS_PUSHED : 0));
  DrawFrameControl(dc, &b, DFC_SCROLL,
                   (hz ? DFCS_SCROLLLEFT : DFCS_SCROLLDOWN) | dis | (s->pressed == -1 && s->over ? DFCS_PUSHED : 0));
}

void endPress(HWND h, Spin* s) {
  if (!s->pressed) return;
  // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED at once
  // and that handler calls back here. The early return then keeps SB_ENDSCROLL from being sent
  // twice.
  s->pressed = 0;
  KillTimer(h, kRepeatTimer);
  if (GetCapture() == h) ReleaseCapture();
  InvalidateRect(h, nullptr, FALSE);
  sendScroll(h, s, SB_ENDSCROLL);
}

// An arrow key along the control's direction steps the position, faster the
// longer it is held; the buddy's arrow keys come here too. False for other keys.
bool arrowKeyDown(HWND h, Spin* s, WPARAM vk) {
  UINT up = horz(h) ? VK_RIGHT : VK_UP, down = horz(h) ? VK_LEFT : VK_DOWN;
  if (vk != up && vk != down) return false;
  // Auto-repeated key-downs keep the first time stamp, which is what lets the step grow while the
  // key is held.
  if (!s->keyDown) s->pressTime = GetTickCount();
  s->keyDown = true;
  step(h, s, vk == up ? 1 : -1, accelInc(s));
  return true;
}

// The end of a held arrow key: false when none was held.
bool arrowKeyUp(HWND h, Spin* s) {
  if (!s->keyDown) return false;
  s->keyDown = false;
  sendScroll(h, s, SB_ENDSCROLL);
  return true;
}

// Runs in place of the buddy's own procedure, which is kept in a window property. Arrow keys are
// diverted to the control and everything else is passed on.
LRESULT CALLBACK buddyProc(HWND b, UINT m, WPARAM wp, LPARAM lp) {
  HWND ud = (HWND)GetProp(b, kBuddyProp);
  WNDPROC orig = (WNDPROC)GetProp(b, kBuddyProcProp);
  if (!orig) return DefWindowProc(b, m, wp, lp);
  // The state is used only while the control exists and still names this window as its buddy.
  Spin* s = ud && IsWindow(ud) ? sp(ud) : nullptr;
  if (s && s->buddy == b && (style(ud) & UDS_ARROWKEYS)) {
    UINT up = horz(ud) ? VK_RIGHT : VK_UP, down = horz(ud) ? VK_LEFT : VK_DOWN;
    if (m == WM_KEYDOWN && arrowKeyDown(ud, s, wp)) return 0;
    if (m == WM_KEYUP && (wp == up || wp == down) && arrowKeyUp(ud, s)) return 0;
    // Keeps a dialog from using the arrow keys to move the focus before the buddy sees them.
    if (m == WM_GETDLGCODE) return CallWindowProc(orig, b, m, wp, lp) | DLGC_WANTARROWS;
  }
  // The buddy is going away: its properties are removed, its procedure is restored and the control
  // forgets the handle. The saved procedure still receives this last message below.
  if (m == WM_NCDESTROY) {
    RemoveProp(b, kBuddyProp);
    RemoveProp(b, kBuddyProcProp);
    SetWindowLongPtr(b, GWLP_WNDPROC, (LONG_PTR)orig);
    if (s && s->buddy == b) s->buddy = nullptr;
  }
  return CallWindowProc(orig, b, m, wp, lp);
}

void unhookBuddy(HWND b) {
  if (!b || !IsWindow(b)) return;
  WNDPROC orig = (WNDPROC)GetProp(b, kBuddyProcProp);
  // Restores the procedure only while buddyProc is the current one, so a later subclass is not
  // overwritten.
  if (orig && (WNDPROC)GetWindowLongPtr(b, GWLP_WNDPROC) == buddyProc)
    SetWindowLongPtr(b, GWLP_WNDPROC, (LONG_PTR)orig);
  RemoveProp(b, kBuddyProp);
  RemoveProp(b, kBuddyProcProp);
}

// The control takes its width out of the buddy, so together they fill the buddy's old rectangle.
// With a buddy 100 wide at 10 and a control 17 wide, right alignment leaves the buddy at 10 with
// width 83 and puts the control at 93.
void align(HWND h) {
  Spin* s = sp(h);
  LONG st = style(h);
  if (!s->buddy || !(st & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT))) return;
  HWND parent = GetParent(h);
  RECT br;
  GetWindowRect(s->buddy, &br);
  // SetWindowPos places child windows in parent coordinates, while GetWindowRect reports screen
  // ones.
  MapWindowPoints(nullptr, parent, (POINT*)&br, 2);
  RECT mine;
  GetWindowRect(h, &mine);
  int w = mine.right - mine.left;
  if (w <= 0) w = GetSystemMetrics(SM_CXVSCROLL);
  int bh = br.bottom - br.top, bw = br.right - br.left - w;
  if (st & UDS_ALIGNRIGHT) {
    SetWindowPos(s->buddy, nullptr, br.left, br.top, bw, bh, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(h, nullptr, br.left + bw, br.top, w, bh, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(s->buddy, nullptr, br.left + w, br.top, bw, bh, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(h, nullptr, br.left, br.top, w, bh, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

HWND setBuddy(HWND h, Spin* s, HWND b) {
  HWND old = s->buddy;
  // Another control may have claimed the old buddy since; its hook is then left in place.
  if (old && GetProp(old, kBuddyProp) == (HANDLE)h) unhookBuddy(old);
  s->buddy = (b && IsWindow(b)) ? b : nullptr;
  if (s->buddy) {
    // Hooking twice would save buddyProc as the original procedure and make it call itself without
    // end.
    if (!GetProp(s->buddy, kBuddyProcProp)) {
      SetProp(s->buddy, kBuddyProcProp, (HANDLE)GetWindowLongPtr(s->buddy, GWLP_WNDPROC));
      SetWindowLongPtr(s->buddy, GWLP_WNDPROC, (LONG_PTR)buddyProc);
    }
    SetProp(s->buddy, kBuddyProp, (HANDLE)h);
    align(h);
    showPos(h, s);
  }
  return old;
}

LRESULT onNcCreate(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  setState(h, new Spin);
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onNcDestroy(HWND h, Spin* s, UINT m, WPARAM wp, LPARAM lp) {
  // Must come before the state is released, since buddyProc reaches that state through the
  // property.
  if (s && s->buddy && GetProp(s->buddy, kBuddyProp) == (HANDLE)h) unhookBuddy(s->buddy);
  return releaseState(h, s, m, wp, lp);
}

LRESULT onCreate(HWND h, Spin* s) {
  // Takes the window just above this one in the Z order.
  if (style(h) & UDS_AUTOBUDDY) setBuddy(h, s, GetWindow(h, GW_HWNDPREV));
  return 0;
}

LRESULT onLButtonDown(HWND h, Spin* s, LPARAM lp) {
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  int part = partAt(h, p);
  if (!part) return 0;
  if (s->buddy && isEditOrListBox(s->buddy) && GetFocus() != s->buddy) SetFocus(s->buddy);
  SetCapture(h);
  s->pressed = part;
  s->over = true;
  s->pressTime = GetTickCount();
  InvalidateRect(h, nullptr, FALSE);
  step(h, s, part, accelInc(s));
  // The parent's handlers run inside step and may destroy the control or end the press, so the
  // repeat timer starts only if both survived.
  if (IsWindow(h) && s->pressed) SetTimer(h, kRepeatTimer, kFirstDelay, nullptr);
  return 0;
}

LRESULT onMouseMove(HWND h, Spin* s, LPARAM lp) {
  if (!s->pressed) return 0;
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  bool over = partAt(h, p) == s->pressed;
  if (over != s->over) {
    s->over = over;
    InvalidateRect(h, nullptr, FALSE);
  }
  return 0;
}

LRESULT onTimer(HWND h, Spin* s, WPARAM wp) {
  if (wp == kRepeatTimer && s->pressed) {
    // Setting the same timer again replaces the long first delay with the short repeat one.
    SetTimer(h, kRepeatTimer, kRepeatDelay, nullptr);
    if (s->over) step(h, s, s->pressed, accelInc(s));
  }
  return 0;
}

LRESULT onLButtonUp(HWND h, Spin* s) {
  endPress(h, s);
  return 0;
}

LRESULT onCaptureChanged(HWND h, Spin* s, LPARAM lp) {
  // Once another window has the capture the button-up may never arrive here, so the press ends
  // now.
  if (s->pressed && (HWND)lp != h) endPress(h, s);
  return 0;
}

LRESULT onKeyDown(HWND h, Spin* s, WPARAM wp) {
  if (style(h) & UDS_ARROWKEYS) arrowKeyDown(h, s, wp);
  return 0;
}

LRESULT onKeyUp(HWND h, Spin* s) {
  arrowKeyUp(h, s);
  return 0;
}

LRESULT onSetRange(Spin* s, LPARAM lp) {
  // The low word is upper and the high word is lower, both signed 16-bit values.
  s->upper = (short)LOWORD(lp);
  s->lower = (short)HIWORD(lp);
  s->pos = clampPos(s, s->pos);
  return 0;
}

LRESULT onSetRange32(Spin* s, WPARAM wp, LPARAM lp) {
  s->lower = (int)wp;
  s->upper = (int)lp;
  s->pos = clampPos(s, s->pos);
  return 0;
}

LRESULT onGetRange32(Spin* s, WPARAM wp, LPARAM lp) {
  if (wp) *(int*)wp = s->lower;
  if (lp) *(int*)lp = s->upper;
  return 0;
}

LRESULT onSetPos(HWND h, Spin* s, int v) {
  int old = s->pos;
  s->pos = clampPos(s, v);
  showPos(h, s);
  return old;
}

// The high word is 1 when the buddy holds no number; the low word is then the last stored
// position.
LRESULT onGetPos(HWND h, Spin* s) {
  bool ok = readBuddy(h, s);
  return MAKELONG((WORD)s->pos, ok ? 0 : 1);
}

LRESULT onGetPos32(HWND h, Spin* s, LPARAM lp) {
  bool ok = readBuddy(h, s);
  if (lp) *(BOOL*)lp = !ok;
  return s->pos;
}

LRESULT onSetAccel(Spin* s, WPARAM wp, LPARAM lp) {
  // An empty table is refused and the current one stays.
  if (!lp || !wp) return FALSE;
  auto* a = (const UDACCEL*)lp;
  s->accel.assign(a, a + wp);
  return TRUE;
}

// Copies no more than the caller has room for but returns the full count, so a null buffer can be
// used to ask for the size.
LRESULT onGetAccel(Spin* s, WPARAM wp, LPARAM lp) {
  size_t n = std::min<size_t>(wp, s->accel.size());
  if (lp)
    for (size_t i = 0; i < n; ++i) ((UDACCEL*)lp)[i] = s->accel[i];
  return (LRESULT)s->accel.size();
}

// Returns the previous base, or 0 when the new one is not accepted. The buddy is rewritten in the
// new base at once.
LRESULT onSetBase(HWND h, Spin* s, WPARAM wp) {
  if (wp != 10 && wp != 16) return 0;
  int old = s->base;
  s->base = (int)wp;
  showPos(h, s);
  return old;
}

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Spin* s = sp(h);
  switch (m) {
    case WM_NCCREATE:
      return onNcCreate(h, m, wp, lp);
    case WM_NCDESTROY:
      return onNcDestroy(h, s, m, wp, lp);
  }
  // Messages can arrive before WM_NCCREATE has attached the state; they get default handling.
  if (!s) return DefWindowProc(h, m, wp, lp);
  switch (m) {
    case WM_CREATE:
      return onCreate(h, s);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
      // The two buttons cover the whole client area, so erasing first would only cause flicker.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paintMessage(h, m, wp, paint);
    case WM_ENABLE:
      return onEnableRepaint(h);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return onLButtonDown(h, s, lp);
    case WM_MOUSEMOVE:
      return onMouseMove(h, s, lp);
    case WM_TIMER:
      return onTimer(h, s, wp);
    case WM_LBUTTONUP:
      return onLButtonUp(h, s);
    case WM_CAPTURECHANGED:
      return onCaptureChanged(h, s, lp);
    case WM_KEYDOWN:
      return onKeyDown(h, s, wp);
    case WM_KEYUP:
      return onKeyUp(h, s);
    case UDM_SETRANGE:
      return onSetRange(s, lp);
    case UDM_GETRANGE:
      return MAKELONG((WORD)s->upper, (WORD)s->lower);
    case UDM_SETRANGE32:
      return onSetRange32(s, wp, lp);
    case UDM_GETRANGE32:
      return onGetRange32(s, wp, lp);
    case UDM_SETPOS:
      // The cast keeps the sign: a low word of 0xFFFF means -1.
      return onSetPos(h, s, (short)LOWORD(lp));
    case UDM_SETPOS32:
      return onSetPos(h, s, (int)lp);
    case UDM_GETPOS:
      return onGetPos(h, s);
    case UDM_GETPOS32:
      return onGetPos32(h, s, lp);
    case UDM_SETBUDDY:
      return (LRESULT)setBuddy(h, s, (HWND)wp);
    case UDM_GETBUDDY:
      return (LRESULT)s->buddy;
    case UDM_SETACCEL:
      return onSetAccel(s, wp, lp);
    case UDM_GETACCEL:
      return onGetAccel(s, wp, lp);
    case UDM_SETBASE:
      return onSetBase(h, s, wp);
    case UDM_GETBASE:
      return s->base;
  }
  return DefWindowProc(h, m, wp, lp);
}
}  // namespace

void registerUpDown() { registerControlClass(UPDOWN_CLASS, proc, CS_HREDRAW | CS_VREDRAW, IDC_ARROW); }
}  // namespace ctl

HWND CreateUpDownControl(DWORD dwStyle, int x, int y, int cx, int cy, HWND hParent, int nID, HINSTANCE hInst,
                         HWND hBuddy, int nUpper, int nLower, int nPos) {
  HWND h =
      CreateWindowEx(0, UPDOWN_CLASS, nullptr, dwStyle, x, y, cx, cy, hParent, (HMENU)(INT_PTR)nID, hInst, nullptr);
  if (!h) return nullptr;
  // The range goes first, or the position would be clamped to the default 0 to 100. The buddy
  // comes before the position so that it shows the final value.
  SendMessage(h, UDM_SETRANGE, 0, MAKELONG((short)nUpper, (short)nLower));
  if (hBuddy) SendMessage(h, UDM_SETBUDDY, (WPARAM)hBuddy, 0);
  SendMessage(h, UDM_SETPOS, 0, MAKELONG((short)nPos, 0));
  return h;
}
