// Focus, activation, capture, keyboard state, hooks, mouse tracking, caret
// and cursors, and the synthesised input of the test interface.
#include "internal.h"
#include "imm.h"
#include "platform/present.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace user {

HWND hitTest(POINT screen, UINT* code);
void postInput(HWND target, const InputMsg& im);

namespace {
// One instance serves the whole process, whichever thread calls, so focus, activation and capture
// are shared by its threads. A stored handle can outlast its window: GetFocus, GetActiveWindow and
// GetCapture pass it through get() and answer NULL for one that has gone.
struct InputState {
  HWND focus = nullptr, active = nullptr, capture = nullptr;
  // Bit 0x80 means down and bit 1 is the toggle. updateKeyState writes it message by message, and
  // SetKeyboardState may replace it whole.
  BYTE keys[256] = {};   // as of the messages retrieved
  // Only bit 0x80 is kept here. setAsync changes it when an event is generated, so it runs ahead
  // of `keys` while messages wait in the queue.
  BYTE async[256] = {};  // as of the input generated
  POINT cursor{0, 0};
  // ClipCursor: the rectangle the cursor stays in (right and bottom outside)
  bool clipped = false;
  RECT clip{};
  // double clicks
  UINT lastDownMsg = 0;
  HWND lastDownWnd = nullptr;
  POINT lastDownPt{};
  ULONGLONG lastDownTime = 0;
  // TrackMouseEvent
  HWND track = nullptr;
  DWORD trackFlags = 0;
  DWORD hoverTime = 400;
  // Start of the hover wait: the time of the tracking request, or of the last move that went more
  // than 2 pixels from hoverPt.
  ULONGLONG lastMove = 0;
  POINT hoverPt{};
  // Target of the last mouse event, which is the capture window while there is one.
  // TrackMouseEvent compares against it to tell whether the mouse is over a window.
  HWND mouseOver = nullptr;
  // caret
  HWND caretWnd = nullptr;
  POINT caretPos{};
  int caretW = 0, caretH = 0;
  // A count, not a flag: a new caret starts hidden at 1, each HideCaret adds one and each
  // ShowCaret takes one off, down to 0. Two hides therefore need two shows.
  int caretHide = 1;
  HCURSOR cursorHandle = nullptr;
  int cursorCount = 0;
  UINT dblTime = 500;
  // Alt or F10 pressed alone: the key while it is down, the result at its release
  UINT tapKey = 0, tapped = 0;
  bool tapArmed = false;      // the window's default handling saw the press
  unsigned long presses = 0;  // mouse buttons pressed so far (as generated)
};
// The state is allocated once and never deleted, so that code still running while statics are
// destroyed at exit can use it.
InputState& I() {
  static InputState* s = new InputState;
  return *s;
}

// Held by shared pointer: chain() hands out copies of the list, and a hook that is removed
// meanwhile must stay valid for whoever is walking such a copy.
struct Hook {
  HHOOK h;
  int type;
  HOOKPROC proc;
  // Thread the hook belongs to; 0 makes it apply to every thread of the process.
  DWORD tid;
  bool removed = false;
};
std::vector<std::shared_ptr<Hook>>& hooks() {
  static auto* v = new std::vector<std::shared_ptr<Hook>>;
  return *v;
}
// Hooks in place, by type (WH_MSGFILTER, -1, is slot 0): a message is not
// held up by hooks of other types, such as the framework's creation hook.
std::atomic<int> g_hookCount[WH_MOUSE_LL - WH_MSGFILTER + 1] = {};
// The type must lie between WH_MSGFILTER and WH_MOUSE_LL, as it is not checked here;
// hooksInstalled and SetWindowsHookEx check it before they come here.
std::atomic<int>& hookCount(int type) { return g_hookCount[type - WH_MSGFILTER]; }
// Raised by 2 under the lock before each use, so the first handle is 0x20002.
uintptr_t g_nextHook = 0x20000;

// Takes a snapshot of the hooks of one type that apply to the calling thread, newest first because
// the list is walked backwards. The procedures are called from the snapshot after the lock is
// released, so they can install or remove hooks without upsetting the walk.
std::vector<std::shared_ptr<Hook>> chain(int type) {
  Lock l(lock());
  std::vector<std::shared_ptr<Hook>> v;
  DWORD me = curTid();
  for (auto it = hooks().rbegin(); it != hooks().rend(); ++it)
    if ((*it)->type == type && !(*it)->removed && ((*it)->tid == 0 || (*it)->tid == me)) v.push_back(*it);
  return v;
}
}  // namespace

// Tells without the lock whether building hook data is worth while. The count covers the hooks of
// all threads, so true may still mean that none applies to the caller; callHooks then finds an
// empty chain and returns 0.
bool hooksInstalled(int type) {
  if (type < WH_MSGFILTER || type > WH_MOUSE_LL) return false;
  return hookCount(type).load(std::memory_order_acquire) > 0;
}

// Runs only the newest hook; an older one gets its turn when that one calls CallNextHookEx. With
// no hook the result is 0, which callers take as leave to go on.
LRESULT callHooks(int type, int code, WPARAM wp, LPARAM lp) {
  auto c = chain(type);
  if (c.empty()) return 0;
  return c.front()->proc(code, wp, lp);
}

// Takes a window that is going away out of the input state. It needs the window's record and its
// parent links still in place, since it asks which of the focus and capture windows lie inside it.
void onWindowDestroyed(HWND h) {
  auto& s = I();
  HWND f = GetFocus();
  bool focusInside = f && (f == h || isDescendant(h, f));
  if (GetCapture() && (GetCapture() == h || isDescendant(h, GetCapture()))) ReleaseCapture();
  auto w = get(h);
  bool top = w && w->parent == desktop();
  if (focusInside) {
    // the parent's end may be another thread's: its state is read under the lock
    HWND stays = nullptr;
    // Only a child window hands the focus on, and only to a parent that is not being destroyed
    // too. SetFocus sends messages, so it is called after the lock is released.
    if (!top && w) {
      Lock l(lock());
      auto p = get(w->parent);
      if (p && !p->destroying) stays = p->h;
    }
    if (stays) SetFocus(stays);
    else {
      Lock l(lock());
      s.focus = nullptr;
    }
  }
  // Done after the focus has been dealt with: activate would otherwise find the focus inside the
  // dying window, remember it in lastFocus and send messages about it.
  if (top && GetActiveWindow() == h) activate(nullptr, WA_INACTIVE);
  Lock l(lock());
  if (s.track == h) s.track = nullptr;
  if (s.mouseOver == h) s.mouseOver = nullptr;
  if (s.caretWnd == h) s.caretWnd = nullptr;
  if (s.lastDownWnd == h) s.lastDownWnd = nullptr;
}

// Activation of a top-level window (NULL: none), with Windows' messages.
void activate(HWND h, int how) {
  // The order matters: the hook may refuse, the old window hears that it loses activation, then
  // the state and the z-order change, and last the new window is told. The messages are sent
  // without the lock, as their handlers may call back into these functions.
  auto& s = I();
  if (h) h = topLevel(h);
  HWND old;
  {
    Lock l(lock());
    old = s.active;
    if (old == h) return;
  }
  // A nonzero answer refuses the activation before anything has changed or been sent. Nothing is
  // returned to say so; SetFocus finds out by asking GetActiveWindow afterwards.
  if (hooksInstalled(WH_CBT) && h) {
    CBTACTIVATESTRUCT cas{how == WA_CLICKACTIVE, old};
    if (callHooks(WH_CBT, HCBT_ACTIVATE, (WPARAM)h, (LPARAM)&cas)) return;
  }
  auto ow = get(old), nw = get(h);
  if (ow) {
    // remember where the focus was, so that coming back restores it
    HWND f = GetFocus();
    if (f && (f == old || isDescendant(old, f))) {
      Lock l(lock());
      ow->lastFocus = f;
    }
    SendMessage(old, WM_NCACTIVATE, FALSE, (LPARAM)h);
    SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), (LPARAM)h);
    // WM_ACTIVATEAPP goes out only when the activation passes to a window of another thread or to
    // none, not between two windows of one thread.
    if (!nw || nw->tid != ow->tid) SendMessage(old, WM_ACTIVATEAPP, FALSE, nw ? nw->tid : 0);
  }
  {
    Lock l(lock());
    // Set before the new window's messages, so that their handlers already see it as the active
    // one.
    s.active = nw ? h : nullptr;
    if (nw) {
      auto p = get(nw->parent);
      if (p) {
        auto& v = p->children;
        // Raises the window among its siblings, whose list runs from top to bottom. A topmost
        // window goes to index 0, any other behind the topmost ones at the front: with two of
        // those it is inserted at index 2.
        v.erase(std::remove(v.begin(), v.end(), h), v.end());
        size_t i = 0;
        if (!(nw->exstyle & WS_EX_TOPMOST))
          while (i < v.size() && get(v[i]) && (get(v[i])->exstyle & WS_EX_TOPMOST)) ++i;
        v.insert(v.begin() + i, h);
        if (p->h == desktop()) liftOwnedWindows(v, h);
      }
    }
  }
  // With nothing to activate, a focus still inside the old window is taken away, and there is no
  // window to send the remaining messages to.
  if (!nw) {
    HWND f = GetFocus();
    if (f && ow && (f == old || isDescendant(old, f))) SetFocus(nullptr);
    return;
  }
  presentActivate(h);
  if (!ow || nw->tid != ow->tid) SendMessage(h, WM_ACTIVATEAPP, TRUE, ow ? ow->tid : 0);
  SendMessage(h, WM_NCACTIVATE, TRUE, (LPARAM)old);
  SendMessage(h, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(h)), (LPARAM)old);
}

// Brings the key state up to a message as it is retrieved, so that GetKeyState answers as of that
// message and not as of the newest input. It also follows whether Alt or F10 is pressed and
// released alone.
void updateKeyState(const MSG& m) {
  auto& s = I();
  Lock l(lock());
  auto setKey = [&](UINT vk, bool down) {
    if (down) {
      // A repeat finds 0x80 set and leaves the toggle as it is. Press, repeat, release and press
      // again take a key from 0 through 0x81, 0x81 and 0x01 to 0x80.
      if (!(s.keys[vk] & 0x80)) s.keys[vk] ^= 1;  // toggle on each press
      s.keys[vk] |= 0x80;
    } else {
      s.keys[vk] &= ~0x80;
    }
  };
  UINT vk = (UINT)m.wParam & 0xFF;
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (vk == VK_MENU || vk == VK_F10) {
        if (!(s.keys[vk] & 0x80)) {  // a repeat keeps what the first press began
          s.tapKey = vk;
          s.tapArmed = false;
        }
      } else {
        // Another key going down while Alt or F10 is held means that it was not pressed alone.
        s.tapKey = 0;
      }
      setKey((UINT)m.wParam & 0xFF, true);
      // A general Shift, Ctrl or Alt is recorded under its left-hand code as well, so a query for
      // either code finds it down. The release below clears both in the same way.
      if (m.wParam == VK_SHIFT || m.wParam == VK_CONTROL || m.wParam == VK_MENU) {
        UINT l2 = m.wParam == VK_SHIFT ? VK_LSHIFT : m.wParam == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
        setKey(l2, true);
      }
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // Worked out before tapKey is cleared on the next line. Every key release sets it anew, so a
      // tap can be asked for only until the next release.
      s.tapped = s.tapKey == vk && s.tapArmed ? vk : 0;
      if (s.tapKey == vk) s.tapKey = 0;
      setKey((UINT)m.wParam & 0xFF, false);
      if (m.wParam == VK_SHIFT || m.wParam == VK_CONTROL || m.wParam == VK_MENU) {
        UINT l2 = m.wParam == VK_SHIFT ? VK_LSHIFT : m.wParam == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
        setKey(l2, false);
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      // A click while Alt or F10 is held ends the tap, so that the later release counts for
      // nothing.
      s.tapKey = 0;
      setKey(VK_LBUTTON, true);
      break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
      setKey(VK_LBUTTON, false);
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
      s.tapKey = 0;
      setKey(VK_RBUTTON, true);
      break;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
      setKey(VK_RBUTTON, false);
      break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      setKey(VK_MBUTTON, true);
      break;
    case WM_MBUTTONUP:
      setKey(VK_MBUTTON, false);
      break;
  }
}

// Tells whether the last key release ended a lone press of this key that had been armed. A key of
// 0 is refused because 0 stands for no tap.
bool keyTapped(UINT vk) {
  Lock l(lock());
  return vk && I().tapped == vk;
}

// To be called between the press and the release; without it the release does not count as a tap.
// It does nothing if another key or a click has ended the tap already.
void armKeyTap(UINT vk) {
  Lock l(lock());
  if (vk && I().tapKey == vk) I().tapArmed = true;
}

// Drops the press under way as well as the last result, so a release still to come gives no tap
// either.
void forgetKeyTap() {
  Lock l(lock());
  I().tapKey = 0;
  I().tapped = 0;
}

// Mouse activation and the cursor message, before a mouse message is
// returned to the loop. Returns false when the click is eaten.
bool prepareMouse(MSG& m, UINT ht) {
  HWND h = m.hwnd;
  if (!get(h)) return false;
  bool down = m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_MBUTTONDOWN ||
              m.message == WM_NCLBUTTONDOWN || m.message == WM_NCRBUTTONDOWN || m.message == WM_LBUTTONDBLCLK ||
              m.message == WM_NCLBUTTONDBLCLK;
  UINT base = m.message;
  // The messages below name the client counterpart of a non-client message: WM_NCLBUTTONDOWN,
  // 0xA1, becomes WM_LBUTTONDOWN, 0x201.
  if (base >= WM_NCMOUSEMOVE && base <= WM_NCMBUTTONDBLCLK) base = base - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
  // A window that holds the capture is sent no WM_SETCURSOR, except for HTERROR: then the message
  // is sent in any case and the mouse event is dropped, a move as well as a click.
  if (GetCapture() != h && ht != (UINT)HTERROR) {
    SendMessage(h, WM_SETCURSOR, (WPARAM)h, MAKELPARAM(ht, base));
  } else if (ht == (UINT)HTERROR) {
    SendMessage(h, WM_SETCURSOR, (WPARAM)h, MAKELPARAM(HTERROR, base));
    return false;
  }
  if (down && GetCapture() != h) {
    HWND top = topLevel(h);
    // a child window hears of every click, so that frames can activate the
    // pane (or MDI child) that was clicked; a top-level one only when it
    // is not active yet
    if (top && (top != GetActiveWindow() || h != top)) {
      LRESULT r = SendMessage(h, WM_MOUSEACTIVATE, (WPARAM)top, MAKELPARAM(ht, base));
      // An answer of 0 counts as MA_ACTIVATE, so a window procedure that returns 0 for messages it
      // does not know is activated all the same. WS_EX_NOACTIVATE on the top-level window prevents
      // it.
      if (top != GetActiveWindow() && (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT || r == 0)) {
        auto t = get(top);
        if (t && !(t->exstyle & WS_EX_NOACTIVATE)) activate(top, WA_CLICKACTIVE);
      }
      if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT) return false;
    }
  }
  // The messages sent above may have destroyed the window; its mouse message is dropped then.
  return get(h) != nullptr;
}

// Gives the tick count at which a hover falls due for a window of this queue's thread, or ~0 when
// none is awaited. With the last move at 1000 and the default time of 400 that is 1400.
ULONGLONG hoverDue(Queue& q) {
  auto& s = I();
  Lock l(lock());
  if (!s.track || !(s.trackFlags & TME_HOVER)) return ~0ULL;
  Wnd* w = peek(s.track);
  if (!w || w->tid != q.tid) return ~0ULL;
  return s.lastMove + s.hoverTime;
}

void checkHover(Queue& q) {
  auto& s = I();
  HWND target = nullptr;
  POINT pt{};
  {
    Lock l(lock());
    if (!s.track || !(s.trackFlags & TME_HOVER)) return;
    auto w = get(s.track);
    if (!w || w->tid != q.tid) return;
    if (GetTickCount64() - s.lastMove < s.hoverTime) return;
    target = s.track;
    pt = s.cursor;
    // Each request gives one hover: the window has to call TrackMouseEvent again for another. A
    // request for the leave message stays in force.
    s.trackFlags &= ~TME_HOVER;
  }
  POINT c = pt;
  ScreenToClient(target, &c);
  PostMessage(target, WM_MOUSEHOVER, 0, MAKELPARAM(c.x, c.y));
}

}  // namespace user

using namespace user;

// ------------------------------------------------------------------ input contexts

namespace {
// Windows whose input context is detached (handles are never reused).
std::set<HWND>& detachedContexts() {
  static std::set<HWND> windows;
  return windows;
}

// The presenter reads the keys of the focus window's top-level window with
// or without the input method, as the focus window's context says.
void followFocusContext(HWND focus) {
  // Without a focus window the presenter keeps its last setting.
  if (!focus) return;
  bool detached;
  {
    Lock l(lock());
    detached = detachedContexts().count(focus) != 0;
  }
  if (PresentSurface* surface = PresentFindSurface(topLevel(focus)))
    PresentSetSurfaceInputMethod(surface, detached ? FALSE : TRUE);
}
}  // namespace

// The context is the window handle itself under another type. No object stands behind it, which is
// why ImmReleaseContext has nothing to do.
HIMC ImmGetContext(HWND hwnd) {
  Lock l(lock());
  if (!get(hwnd) || detachedContexts().count(hwnd)) return nullptr;
  return reinterpret_cast<HIMC>(hwnd);
}

BOOL ImmReleaseContext(HWND, HIMC) { return TRUE; }

// NULL detaches the window's context and any other value attaches it again, whatever that value
// is. The result is what ImmGetContext would have given before, so handing it back restores the
// earlier state.
HIMC ImmAssociateContext(HWND hwnd, HIMC himc) {
  HIMC before;
  {
    Lock l(lock());
    if (!get(hwnd)) return nullptr;
    const bool wasDetached = detachedContexts().count(hwnd) != 0;
    before = wasDetached ? nullptr : reinterpret_cast<HIMC>(hwnd);
    if (himc) detachedContexts().erase(hwnd);
    else detachedContexts().insert(hwnd);
  }
  // Only the focus window matters to the presenter now; for other windows SetFocus passes the
  // setting on when they get the focus.
  if (GetFocus() == hwnd) followFocusContext(hwnd);
  return before;
}

// ------------------------------------------------------------------ focus

HWND GetFocus() {
  Lock l(lock());
  return get(I().focus) ? I().focus : nullptr;
}

// Moves the focus, or takes it away when given NULL. The checks, the hook and the activation of
// the top-level window come first, and each of them can end the call with NULL before s.focus is
// set.
HWND SetFocus(HWND hwnd) {
  auto& s = I();
  HWND old = GetFocus();
  if (hwnd) {
    auto w = get(hwnd);
    if (!w) {
      setError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    if (hwnd == old) return old;
    // a window inside a minimised or disabled parent cannot take the focus
    for (auto p = w; p && p->h != desktop(); p = get(p->parent)) {
      if (p->style & (WS_MINIMIZE | WS_DISABLED)) return nullptr;
      // The climb ends at the first window without WS_CHILD, so the state of anything above a
      // popup does not count.
      if (!(p->style & WS_CHILD)) break;
    }
    if (hooksInstalled(WH_CBT) && callHooks(WH_CBT, HCBT_SETFOCUS, (WPARAM)hwnd, (LPARAM)old)) return nullptr;
    HWND top = topLevel(hwnd);
    if (top != GetActiveWindow()) {
      activate(top, WA_ACTIVE);
      // A hook may have refused the activation, or a handler may have activated another window;
      // the focus must not go into a window that is not active.
      if (GetActiveWindow() != top) return nullptr;
      // Handlers of the activation may have moved the focus themselves, so the old one is read
      // again. Otherwise WM_KILLFOCUS could go to a window that has lost the focus already.
      old = GetFocus();
      if (old == hwnd) return old;
    }
  } else if (!old) {
    return nullptr;
  } else if (hooksInstalled(WH_CBT) && callHooks(WH_CBT, HCBT_SETFOCUS, 0, (LPARAM)old)) {
    return nullptr;
  }
  {
    Lock l(lock());
    s.focus = hwnd;
  }
  followFocusContext(hwnd);
  if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, (WPARAM)hwnd, 0);
  // A handler of WM_KILLFOCUS may have moved the focus on. The window is then not told of a focus
  // it no longer has.
  if (hwnd && GetFocus() == hwnd) SendMessage(hwnd, WM_SETFOCUS, (WPARAM)old, 0);
  return old;
}

HWND GetActiveWindow() {
  Lock l(lock());
  return get(I().active) ? I().active : nullptr;
}

// NULL leaves no window active. The former window is returned even when a hook refused the change,
// so the outcome has to be read from GetActiveWindow.
HWND SetActiveWindow(HWND hwnd) {
  HWND old = GetActiveWindow();
  if (hwnd && !get(hwnd)) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  activate(hwnd, WA_ACTIVE);
  return old;
}

// The foreground window is taken to be this process's active one, so it is NULL while none of its
// windows is active.
HWND GetForegroundWindow() { return GetActiveWindow(); }
BOOL SetForegroundWindow(HWND hwnd) {
  if (!get(hwnd)) return FALSE;
  activate(hwnd, WA_ACTIVE);
  return TRUE;
}

// ------------------------------------------------------------------ capture

HWND GetCapture() {
  Lock l(lock());
  return get(I().capture) ? I().capture : nullptr;
}

// The new capture is stored before WM_CAPTURECHANGED goes to the window that loses it, so its
// handler already sees the new one. Setting the same window again sends no message.
HWND SetCapture(HWND hwnd) {
  HWND old = GetCapture();
  if (hwnd && !get(hwnd)) return nullptr;
  {
    Lock l(lock());
    I().capture = hwnd;
  }
  presentCapture(hwnd);
  if (old && old != hwnd) SendMessage(old, WM_CAPTURECHANGED, 0, (LPARAM)hwnd);
  return old;
}

// Succeeds without a capture too; then it only ends the cursor clip and sends nothing.
BOOL ReleaseCapture() {
  HWND old = GetCapture();
  {
    Lock l(lock());
    I().capture = nullptr;
    I().clipped = false;  // the clip of a drag ends with its capture
  }
  if (old) presentCapture(nullptr);
  if (old) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

// ------------------------------------------------------------------ keyboard

SHORT GetKeyState(int vk) {
  Lock l(lock());
  BYTE b = I().keys[vk & 0xFF];
  // 0x81 becomes 0x8001: negative while the key is down, with the toggle in the lowest bit.
  return (SHORT)(((b & 0x80) ? 0x8000 : 0) | (b & 1));
}

// Answers from the input as generated, ahead of messages still queued. The low bit, which on
// Windows hints at a press since the last call, is not reported.
SHORT GetAsyncKeyState(int vk) {
  Lock l(lock());
  return (I().async[vk & 0xFF] & 0x80) ? (SHORT)0x8000 : 0;
}

BOOL GetKeyboardState(PBYTE st) {
  if (!st) return FALSE;
  Lock l(lock());
  memcpy(st, I().keys, 256);
  return TRUE;
}

BOOL SetKeyboardState(PBYTE st) {
  if (!st) return FALSE;
  Lock l(lock());
  memcpy(I().keys, st, 256);
  return TRUE;
}

// Only letters and digits have a character here. For every other type the code maps to itself,
// which fits keyEvent, where the scan code is the virtual key.
UINT MapVirtualKey(UINT code, UINT type) {
  if (type == 2) {  // MAPVK_VK_TO_CHAR
    if (code >= 'A' && code <= 'Z') return code;
    if (code >= '0' && code <= '9') return code;
    return 0;
  }
  return code & 0xFF;
}

// The low byte is the key and 0x100 asks for Shift: 'a' gives 0x41 and 'A' gives 0x141. Characters
// other than letters, digits and the space give -1.
SHORT VkKeyScan(CHAR ch) {
  unsigned char c = (unsigned char)ch;
  if (c >= 'a' && c <= 'z') return (SHORT)(c - 32);
  if (c >= 'A' && c <= 'Z') return (SHORT)(0x100 | c);
  if (c >= '0' && c <= '9') return c;
  if (c == ' ') return VK_SPACE;
  return -1;
}

HKL GetKeyboardLayout(DWORD) { return (HKL)(uintptr_t)0x08040804; }
// ------------------------------------------------------------------ hot keys
// The process's hot keys: a key with its modifiers (MOD_ALT, MOD_CONTROL,
// MOD_SHIFT, MOD_WIN) going down anywhere in the process becomes WM_HOTKEY
// (id, MAKELPARAM(modifiers, key)) posted to the registering window instead
// of a key message.
namespace {
struct HotKey {
  HWND window;
  int id;
  UINT modifiers, key;
};
std::vector<HotKey>& hotKeys() {
  static auto* v = new std::vector<HotKey>;
  return *v;
}
constexpr UINT kModifierMask = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;
}  // namespace

// Refuses a combination that is already taken, even by another window, and also a second key under
// the same window and id. Modifier bits outside the mask are dropped first and play no part in the
// comparison.
BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT key) {
  modifiers &= kModifierMask;
  Lock l(lock());
  for (const HotKey& k : hotKeys())
    if ((k.modifiers == modifiers && k.key == key) || (k.window == window && k.id == id)) {
      setError(ERROR_HOTKEY_ALREADY_REGISTERED);
      return FALSE;
    }
  hotKeys().push_back({window, id, modifiers, key});
  return TRUE;
}

BOOL UnregisterHotKey(HWND window, int id) {
  Lock l(lock());
  auto& v = hotKeys();
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->window == window && it->id == id) {
      v.erase(it);
      return TRUE;
    }
  setError(ERROR_HOTKEY_NOT_REGISTERED);
  return FALSE;
}

// True means the key press was turned into WM_HOTKEY and must not go on as a key message. The
// modifiers have to match exactly: with Ctrl and Shift held, a key registered with Ctrl alone does
// not fire.
bool user::takeHotKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  HWND target = nullptr;
  int id = 0;
  UINT modifiers = 0;
  {
    Lock l(lock());
    if (hotKeys().empty()) return false;
    const BYTE* async = I().async;
    if (async[VK_MENU] & 0x80) modifiers |= MOD_ALT;
    if (async[VK_CONTROL] & 0x80) modifiers |= MOD_CONTROL;
    if (async[VK_SHIFT] & 0x80) modifiers |= MOD_SHIFT;
    if ((async[VK_LWIN] | async[VK_RWIN]) & 0x80) modifiers |= MOD_WIN;
    for (const HotKey& k : hotKeys())
      if (k.modifiers == modifiers && k.key == (UINT)(msg.wParam & 0xFF)) {
        target = k.window;
        id = k.id;
        break;
      }
  }
  if (!target) return false;
  PostMessage(target, WM_HOTKEY, (WPARAM)id, MAKELPARAM(modifiers, msg.wParam & 0xFF));
  return true;
}

// ------------------------------------------------------------------ hooks

HHOOK SetWindowsHookEx(int type, HOOKPROC proc, HINSTANCE, DWORD tid) {
  if (!proc || type < WH_MSGFILTER || type > WH_MOUSE_LL) {
    setError(proc ? ERROR_INVALID_HOOK_FILTER : ERROR_INVALID_FILTER_PROC);
    return nullptr;
  }
  // A hook for another thread needs that thread to have a message queue; 0 asks for all threads.
  if (tid && tid != curTid() && !queueOf(tid)) {
    setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Lock l(lock());
  auto h = std::make_shared<Hook>();
  g_nextHook += 2;
  h->h = (HHOOK)g_nextHook;
  h->type = type;
  h->proc = proc;
  h->tid = tid;
  hooks().push_back(h);
  // The count changes under the same lock as the list. Whoever adds or removes a hook must keep
  // the two in step, or hooksInstalled would hide hooks that exist or report ones that have gone.
  ++hookCount(type);
  return h->h;
}

// Takes the hook out of the list at once. A call that took its chain() snapshot earlier holds its
// own reference and may still run the procedure.
BOOL UnhookWindowsHookEx(HHOOK hook) {
  Lock l(lock());
  auto& v = hooks();
  for (auto it = v.begin(); it != v.end(); ++it)
    if ((*it)->h == hook) {
      (*it)->removed = true;
      --hookCount((*it)->type);
      v.erase(it);
      return TRUE;
    }
  setError(ERROR_INVALID_HOOK_HANDLE);
  return FALSE;
}

// Removes the hooks set for one thread. Those for all threads carry 0 and stay, whichever thread
// installed them.
void user::removeThreadHooks(DWORD tid) {
  Lock l(lock());
  auto& v = hooks();
  for (auto it = v.begin(); it != v.end();) {
    if ((*it)->tid != tid) {
      ++it;
      continue;
    }
    (*it)->removed = true;
    --hookCount((*it)->type);
    it = v.erase(it);
  }
}

// Looks up the hook's type by its handle and then calls the next older hook in a fresh chain. The
// result is 0 for the oldest hook, and also for one that has been removed meanwhile, so a hook
// that unhooks itself before passing the call on ends the chain.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp) {
  // Marks a handle that is not found; -1 would not do, since it is WH_MSGFILTER.
  int type = -100;
  {
    Lock l(lock());
    for (auto& h : hooks())
      if (h->h == hook) type = h->type;
  }
  if (type == -100) return 0;
  auto c = chain(type);
  for (size_t i = 0; i < c.size(); ++i)
    if (c[i]->h == hook) return i + 1 < c.size() ? c[i + 1]->proc(code, wp, lp) : 0;
  return 0;
}

// The system filter is asked first; a nonzero answer from either hook means that the message has
// been taken.
BOOL CallMsgFilter(LPMSG msg, int code) {
  if (!msg) return FALSE;
  if (callHooks(WH_SYSMSGFILTER, code, 0, (LPARAM)msg)) return TRUE;
  return callHooks(WH_MSGFILTER, code, 0, (LPARAM)msg) != 0;
}

// ------------------------------------------------------------------ mouse

BOOL GetCursorPos(LPPOINT pt) {
  if (!pt) return FALSE;
  Lock l(lock());
  *pt = I().cursor;
  return TRUE;
}

// Goes the way of a mouse movement, so the new position is clipped, routed to a window and posted
// as WM_MOUSEMOVE.
BOOL SetCursorPos(int x, int y) {
  platform::test::MouseMove(x, y);
  return TRUE;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT t) {
  if (!t || t->cbSize != sizeof(TRACKMOUSEEVENT)) {
    setError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& s = I();
  if (t->dwFlags & TME_QUERY) {
    Lock l(lock());
    t->hwndTrack = s.track;
    t->dwFlags = s.track ? s.trackFlags : 0;
    t->dwHoverTime = s.hoverTime;
    return TRUE;
  }
  if (!get(t->hwndTrack)) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (t->dwFlags & TME_CANCEL) {
    Lock l(lock());
    if (s.track == t->hwndTrack) {
      s.trackFlags &= ~(t->dwFlags & (TME_HOVER | TME_LEAVE));
      // Once neither hover nor leave is wanted, the window is no longer tracked.
      if (!(s.trackFlags & (TME_HOVER | TME_LEAVE))) s.track = nullptr;
    }
    return TRUE;
  }
  bool over;
  {
    Lock l(lock());
    over = s.mouseOver == t->hwndTrack;
  }
  if (!over) {
    // the mouse is not over the window: the leave comes at once
    if (t->dwFlags & TME_LEAVE)
      PostMessage(t->hwndTrack, (t->dwFlags & TME_NONCLIENT) ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  Lock l(lock());
  // Another window starts without flags, while the same one adds to those it has: asking for hover
  // after leave keeps both.
  if (s.track != t->hwndTrack) s.trackFlags = 0;
  s.track = t->hwndTrack;
  s.trackFlags |= t->dwFlags & (TME_HOVER | TME_LEAVE | TME_NONCLIENT);
  s.hoverTime = t->dwHoverTime == HOVER_DEFAULT || t->dwHoverTime == 0 ? 400 : t->dwHoverTime;
  // The hover time runs from the request, even if the mouse has been still for longer.
  s.lastMove = GetTickCount64();
  return TRUE;
}
BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT t) { return TrackMouseEvent(t); }

UINT GetDoubleClickTime() { return I().dblTime; }
BOOL SetDoubleClickTime(UINT ms) {
  I().dblTime = ms ? ms : 500;
  return TRUE;
}
// The mouse stays inside the rectangle (NULL: the whole screen) while a
// window has it captured: every mouse event of the layer is moved to the
// rectangle's nearest point. Releasing the capture releases the clip too.
BOOL ClipCursor(const RECT* rc) {
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT area{};
  // A rectangle that does not meet the screen shrinks to the one pixel at its top left corner, so
  // that mouseEvent always has a point to move the cursor to.
  if (rc && !IntersectRect(&area, rc, &screen)) area = RECT{rc->left, rc->top, rc->left + 1, rc->top + 1};
  Lock l(lock());
  I().clipped = rc != nullptr;
  I().clip = area;
  return TRUE;
}
BOOL GetClipCursor(LPRECT rc) {
  if (!rc) return FALSE;
  Lock l(lock());
  *rc = I().clipped ? I().clip : RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return TRUE;
}
BOOL SwapMouseButton(BOOL) { return FALSE; }

unsigned long user::buttonPresses() {
  Lock l(lock());
  return I().presses;
}

// Take buttonPresses() beforehand and pass it here: true means that a button was pressed since,
// that none is held now and that no mouse input is waiting, so the whole click has gone by.
bool user::clickPast(unsigned long pressesBefore) {
  return buttonPresses() != pressesBefore && platform::ui::ReleasePast(MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
}

// Reads the buttons as generated, since the state by messages would lag behind a release still in
// the queue. Mouse input reported as waiting makes the answer false, because the release may be
// part of it.
bool platform::ui::ReleasePast(UINT mk) {
  if (GetQueueStatus(QS_MOUSEMOVE | QS_MOUSEBUTTON) & 0xFFFF) return false;
  if ((mk & MK_LBUTTON) && GetAsyncKeyState(VK_LBUTTON) < 0) return false;
  if ((mk & MK_RBUTTON) && GetAsyncKeyState(VK_RBUTTON) < 0) return false;
  if ((mk & MK_MBUTTON) && GetAsyncKeyState(VK_MBUTTON) < 0) return false;
  return true;
}

BOOL DragDetect(HWND hwnd, POINT pt) {
  // waits for the mouse to leave the drag rectangle (TRUE) or the button to
  // come up (FALSE), as a drag start does; a click whose release has gone
  // by already (taken by a handler of the press) is no drag, and neither
  // is a capture another window took
  const auto releasePast = [] { return platform::ui::ReleasePast(MK_LBUTTON | MK_RBUTTON); };
  // Asked before the capture is taken, so a click that is already over causes no
  // WM_CAPTURECHANGED.
  if (releasePast()) return FALSE;
  int cx = GetSystemMetrics(SM_CXDRAG), cy = GetSystemMetrics(SM_CYDRAG);
  POINT s = pt;
  ClientToScreen(hwnd, &s);
  // PtInRect leaves the right and bottom edges out, hence the + 1. With a drag width of 4 and a
  // press at 100 the rectangle covers 96 to 104, so moving by 4 is no drag yet and by 5 it is.
  RECT r{s.x - cx, s.y - cy, s.x + cx + 1, s.y + cy + 1};
  SetCapture(hwnd);
  MSG m;
  BOOL result = FALSE;
  for (;;) {
    // Checked on every turn, since a message dispatched below or another part of the program may
    // have taken the capture or the release.
    if (GetCapture() != hwnd || releasePast()) break;
    if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      modalIdle(hwnd);
      waitInOwnLoop();
      continue;
    }
    if (m.message == WM_MOUSEMOVE) {
      POINT p = m.pt;
      if (!PtInRect(&r, p)) {
        result = TRUE;
        break;
      }
    } else if (m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP || m.message == WM_KEYDOWN) {
      // The release or key that ends the wait has been removed from the queue and is not
      // dispatched, so the window does not see it.
      break;
    } else if (m.message == WM_QUIT) {
      // The quit message was removed from the queue, so it is posted again for the caller's own
      // loop to end on.
      PostQuitMessage((int)m.wParam);
      break;
    } else {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  return result;
}

void keybd_event(BYTE vk, BYTE, DWORD flags, ULONG_PTR) {
  if (flags & KEYEVENTF_KEYUP) platform::test::KeyUp(vk);
  else platform::test::KeyDown(vk);
}

void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR) {
  POINT p;
  GetCursorPos(&p);
  // The move comes first, so that buttons and wheel in the same call act at the new point.
  // Relative steps arrive unsigned and are cast back to int, which lets negative ones through.
  if (flags & MOUSEEVENTF_MOVE) {
    // Absolute coordinates run over 65536 steps per screen side: 32768 on a screen 1920 wide is
    // 960.
    if (flags & MOUSEEVENTF_ABSOLUTE)
      p = {(LONG)(dx * GetSystemMetrics(SM_CXSCREEN) / 65536), (LONG)(dy * GetSystemMetrics(SM_CYSCREEN) / 65536)};
    else p = {p.x + (LONG)(int)dx, p.y + (LONG)(int)dy};
    platform::test::MouseMove(p.x, p.y);
  }
  // Each press is tested before its release, so both flags in one call make a click.
  if (flags & MOUSEEVENTF_LEFTDOWN) platform::test::MouseDown(p.x, p.y, 0);
  if (flags & MOUSEEVENTF_LEFTUP) platform::test::MouseUp(p.x, p.y, 0);
  if (flags & MOUSEEVENTF_RIGHTDOWN) platform::test::MouseDown(p.x, p.y, 1);
  if (flags & MOUSEEVENTF_RIGHTUP) platform::test::MouseUp(p.x, p.y, 1);
  if (flags & MOUSEEVENTF_MIDDLEDOWN) platform::test::MouseDown(p.x, p.y, 2);
  if (flags & MOUSEEVENTF_MIDDLEUP) platform::test::MouseUp(p.x, p.y, 2);
  if (flags & MOUSEEVENTF_WHEEL) platform::test::MouseWheel(p.x, p.y, (int)data);
}

// ------------------------------------------------------------------ caret

BOOL CreateCaret(HWND hwnd, HBITMAP, int w, int h) {
  if (!get(hwnd)) return FALSE;
  Lock l(lock());
  auto& s = I();
  // The process has a single caret; creating one replaces the last, whichever window had it.
  s.caretWnd = hwnd;
  // A width or height of 0 asks for the thickness of a window border.
  s.caretW = w ? w : GetSystemMetrics(SM_CXBORDER);
  s.caretH = h ? h : GetSystemMetrics(SM_CYBORDER);
  s.caretHide = 1;
  s.caretPos = {0, 0};
  return TRUE;
}
BOOL DestroyCaret() {
  Lock l(lock());
  I().caretWnd = nullptr;
  return TRUE;
}
// NULL means whichever window has the caret; naming any other window fails and leaves the count
// alone.
BOOL ShowCaret(HWND hwnd) {
  Lock l(lock());
  auto& s = I();
  if (!s.caretWnd || (hwnd && hwnd != s.caretWnd)) return FALSE;
  if (s.caretHide > 0) --s.caretHide;
  return TRUE;
}
BOOL HideCaret(HWND hwnd) {
  Lock l(lock());
  auto& s = I();
  if (!s.caretWnd || (hwnd && hwnd != s.caretWnd)) return FALSE;
  ++s.caretHide;
  return TRUE;
}
BOOL SetCaretPos(int x, int y) {
  Lock l(lock());
  if (!I().caretWnd) return FALSE;
  I().caretPos = {x, y};
  return TRUE;
}
BOOL GetCaretPos(LPPOINT pt) {
  if (!pt) return FALSE;
  Lock l(lock());
  *pt = I().caretPos;
  return TRUE;
}
// The blink time is fixed: SetCaretBlinkTime reports success and changes nothing.
UINT GetCaretBlinkTime() { return 530; }
BOOL SetCaretBlinkTime(UINT) { return TRUE; }

// ------------------------------------------------------------------ cursors

namespace {
struct SysCursor {
  int id;
  HCURSOR h;
};
HICON makeStockIcon(int id, bool cursor) {
  // small images of our own: an arrow for cursors; for icons a coloured
  // disc (or a triangle for warnings) with a light mark in the middle, and
  // for the application a plain window with a blue title bar
  void* bits = nullptr;
  int sz = cursor ? 32 : GetSystemMetrics(SM_CXICON);
  if (sz <= 0) sz = 32;
  // The pixels are written straight into the bitmap's own memory as alpha, red, green and blue, 0
  // being transparent. `bits` is valid only as long as the bitmap.
  HBITMAP color = PlatformCreateBitmap32(sz, sz, &bits);
  if (!color) return nullptr;
  DWORD* p = (DWORD*)bits;
  DWORD fill = 0xFF3060C0;             // information and question: blue
  if (id == 32513) fill = 0xFFD02020;  // error: red
  if (id == 32515) fill = 0xFFE8C000;  // warning: yellow
  for (int y = 0; y < sz; ++y)
    for (int x = 0; x < sz; ++x) {
      DWORD c = 0;
      if (cursor) {
        // The arrow is a triangle with its tip at 0, 0 that gains a pixel every second row. At
        // size 32 it fills rows 0 to 20, black along its edges and its last row and white inside.
        // The id plays no part, so all stock cursors look alike.
        if (x <= y / 2 && y < sz * 2 / 3) c = (x == 0 || x == y / 2 || y == sz * 2 / 3 - 1) ? 0xFF000000 : 0xFFFFFFFF;
      } else if (id == 32512 || id == 32517) {
        // the application: a framed window, its title bar on top
        const int left = sz / 8, right = sz - sz / 8, top = sz / 6, bottom = sz - sz / 6;
        const int line = std::max(1, sz / 32), title = top + sz / 6;
        if (x >= left && x < right && y >= top && y < bottom) {
          const bool frame = x < left + line || x >= right - line || y < top + line || y >= bottom - line;
          c = frame ? 0xFF404040 : y < title ? 0xFF3060C0 : 0xFFFFFFFF;
        }
      } else {
        int cx = x - sz / 2, cy = y - sz / 2;
        // The triangle starts at row 2 and widens by a pixel on each side every two rows. The disc
        // has a radius of half the size less 2, which is 14 at size 32.
        bool in = id == 32515 ? (y >= 2 && y < sz - 2 && std::abs(cx) * 2 <= (y - 2))
                              : (cx * cx + cy * cy <= (sz / 2 - 2) * (sz / 2 - 2));
        if (in) c = fill;
        // The usual mark is an exclamation mark, a bar over a dot: at size 32 rows 8 to 19 and 22
        // to 25, up to 2 pixels either side of the middle. The ids below replace it with their
        // own.
        bool mark =
            std::abs(cx) <= sz / 16 && ((y >= sz / 4 && y < sz * 5 / 8) || (y >= sz * 11 / 16 && y < sz * 13 / 16));
        if (id == 32513) {
          // a cross of two bars along the diagonals
          const int reach = sz * 7 / 32, half = std::max(1, sz / 16);
          mark =
              std::max(std::abs(cx), std::abs(cy)) <= reach && (std::abs(cx - cy) <= half || std::abs(cx + cy) <= half);
        }
        if (id == 32514 || id == 32516) {
          // a question mark or a small letter i of 5 x 8 cells over the middle
          static const char* const question[8] = {".###.", "#...#", "....#", "...#.",
                                                  "..#..", "..#..", ".....", "..#.."};
          static const char* const letterI[8] = {"..#..", ".....", ".##..", "..#..",
                                                 "..#..", "..#..", "..#..", ".###."};
          const char* const* glyph = id == 32514 ? question : letterI;
          // At size 32 a cell is 2 pixels, so the glyph is 10 by 16 and starts at column 11 and
          // row 8. gx and gy are the pixel's place within it and may be negative outside.
          const int cell = std::max(1, sz / 16), gx = x - (sz - 5 * cell) / 2, gy = y - sz / 4;
          mark = gx >= 0 && gx < 5 * cell && gy >= 0 && gy < 8 * cell && glyph[gy / cell][gx / cell] == '#';
        }
        if (in && mark) c = id == 32515 ? 0xFF000000 : 0xFFFFFFFF;
      }
      p[y * sz + x] = c;
    }
  HBITMAP mask = CreateBitmap(sz, sz, 1, 1, nullptr);
  // The hot spot 0, 0 is the tip of the arrow drawn above; it has no meaning for an icon.
  ICONINFO ii{!cursor, 0, 0, mask, color};
  HICON h = CreateIconIndirect(&ii);
  // Both bitmaps remain ours after the call and are deleted whether or not the icon was made.
  DeleteObject(color);
  DeleteObject(mask);
  return h;
}
}  // namespace

// A stock cursor, asked for with no instance and a number for a name, is drawn on first use and
// kept for the life of the process. Later calls return the same handle, so callers must not
// destroy it.
HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name) {
  if (!inst && IS_INTRESOURCE(name)) {
    static std::mutex m;
    static std::map<int, HCURSOR> cache;
    std::lock_guard<std::mutex> g(m);
    int id = (int)(ULONG_PTR)name;
    auto it = cache.find(id);
    if (it != cache.end()) return it->second;
    if (id < 32512 || id > 32651) {
      setError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    HCURSOR h = makeStockIcon(id, true);
    cache[id] = h;
    return h;
  }
  return (HCURSOR)LoadImage(inst, name, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
}

// Works as LoadCursor does but with a cache of its own, because the same number can name a cursor
// and an icon: 32512 is an arrow there and the application window here.
HICON LoadIcon(HINSTANCE inst, LPCSTR name) {
  if (!inst && IS_INTRESOURCE(name)) {
    static std::mutex m;
    static std::map<int, HICON> cache;
    std::lock_guard<std::mutex> g(m);
    int id = (int)(ULONG_PTR)name;
    auto it = cache.find(id);
    if (it != cache.end()) return it->second;
    if (id < 32512 || id > 32518) {
      setError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    HICON h = makeStockIcon(id, false);
    cache[id] = h;
    return h;
  }
  return (HICON)LoadImage(inst, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
}

HCURSOR SetCursor(HCURSOR c) {
  Lock l(lock());
  HCURSOR old = I().cursorHandle;
  I().cursorHandle = c;
  return old;
}
HCURSOR GetCursor() {
  Lock l(lock());
  return I().cursorHandle;
}
int ShowCursor(BOOL show) {
  Lock l(lock());
  return show ? ++I().cursorCount : --I().cursorCount;
}
BOOL DestroyCursor(HCURSOR c) { return DestroyIcon(c); }

// ------------------------------------------------------------------ synthesised input

namespace platform {
namespace test {

static DWORD msgTime() { return (DWORD)GetTickCount(); }

// Builds the key flags from the state as generated. MouseDown and MouseUp change that state first,
// so a press carries its own button's flag and a release does not.
static WPARAM mouseKeys() {
  auto& s = I();
  WPARAM k = 0;
  if (s.async[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
  if (s.async[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
  if (s.async[VK_MBUTTON] & 0x80) k |= MK_MBUTTON;
  if (s.async[VK_SHIFT] & 0x80) k |= MK_SHIFT;
  if (s.async[VK_CONTROL] & 0x80) k |= MK_CONTROL;
  return k;
}

// Routes one mouse event: to the capture window, or to the window under the
// point (asking WM_NCHITTEST), as client or non-client message.
static void mouseEvent(int x, int y, UINT clientMsg, WPARAM extra) {
  // First the position and the tracking are brought up to date, then a press is checked for a
  // double click, and at the end the message is built and posted. With a capture no hit test is
  // made and the code stays HTCLIENT.
  auto& s = I();
  POINT pt{x, y};
  HWND target;
  UINT ht = HTCLIENT;
  HWND cap = GetCapture();
  {
    Lock l(lock());
    if (s.clipped && cap) {
      // Right and bottom lie outside the clip, hence the - 1: with a clip from 100 to 200 a mouse
      // at 250 is put at 199.
      pt.x = std::max(s.clip.left, std::min(pt.x, s.clip.right - 1));
      pt.y = std::max(s.clip.top, std::min(pt.y, s.clip.bottom - 1));
    }
    s.cursor = pt;
  }
  if (cap) {
    target = cap;
  } else {
    target = hitTest(pt, &ht);
  }
  // leaving a tracked window
  HWND leave = nullptr;
  DWORD leaveFlags = 0;
  {
    Lock l(lock());
    HWND overNow = target;
    // A leave is reported once and ends the tracking, a pending hover included. Moving off all
    // windows counts too, as the target is NULL then.
    if (s.track && s.track != overNow && (s.trackFlags & TME_LEAVE)) {
      leave = s.track;
      leaveFlags = s.trackFlags;
      s.track = nullptr;
      s.trackFlags = 0;
    }
    if (clientMsg == WM_MOUSEMOVE && s.track == overNow) {
      int hx = 2, hy = 2;
      // Small tremors do not restart the hover wait. The distance is taken from the point of the
      // last restart, so a slow drift adds up and restarts it in the end.
      if (std::abs(pt.x - s.hoverPt.x) > hx || std::abs(pt.y - s.hoverPt.y) > hy) {
        s.lastMove = GetTickCount64();
        s.hoverPt = pt;
      }
    }
    s.mouseOver = overNow;
  }
  if (leave) PostMessage(leave, (leaveFlags & TME_NONCLIENT) ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
  if (!target) return;
  UINT msg = clientMsg;
  // double clicks
  bool isDown = clientMsg == WM_LBUTTONDOWN || clientMsg == WM_RBUTTONDOWN || clientMsg == WM_MBUTTONDOWN;
  if (isDown) {
    Lock l(lock());
    ULONGLONG t = GetTickCount64();
    int dx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, dy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // The second press must be of the same button, on the same window, in time and near the first
    // in both directions.
    bool dbl = s.lastDownMsg == clientMsg && s.lastDownWnd == target && t - s.lastDownTime <= s.dblTime &&
               std::abs(pt.x - s.lastDownPt.x) <= dx && std::abs(pt.y - s.lastDownPt.y) <= dy;
    auto w = get(target);
    bool clsDbl = w && w->cls && (w->cls->wc.style & CS_DBLCLKS);
    // In the client area only a class with CS_DBLCLKS gets double clicks; outside it every window
    // does.
    if (dbl && (clsDbl || ht != HTCLIENT)) {
      // Each double click message is two above its press: WM_LBUTTONDOWN, 0x201, becomes
      // WM_LBUTTONDBLCLK, 0x203. Forgetting the press makes a third quick click a plain one again.
      msg = clientMsg + 2;
      s.lastDownMsg = 0;
    } else {
      s.lastDownMsg = clientMsg;
      s.lastDownWnd = target;
      s.lastDownTime = t;
      s.lastDownPt = pt;
    }
  }
  InputMsg im{};
  im.mouse = true;
  im.hittest = ht;
  im.msg.hwnd = target;
  im.msg.time = msgTime();
  im.msg.pt = pt;
  if (ht == HTCLIENT || cap) {
    POINT c = pt;
    ScreenToClient(target, &c);
    im.msg.message = msg;
    im.msg.wParam = mouseKeys() | extra;
    im.msg.lParam = MAKELPARAM(c.x, c.y);
    if (clientMsg == WM_MOUSEWHEEL) {
      // the wheel goes to the focus window, with screen coordinates
      HWND f = GetFocus();
      if (f) im.msg.hwnd = f;
      im.msg.lParam = MAKELPARAM(pt.x, pt.y);
    }
  } else {
    if (clientMsg == WM_MOUSEWHEEL) return;
    // The non-client messages lie in the same order as the client ones, so an offset converts
    // them: 0x201 becomes 0xA1, WM_NCLBUTTONDOWN. They carry the hit code and screen coordinates.
    im.msg.message = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    im.msg.wParam = (WPARAM)(LONG_PTR)(int)ht;
    im.msg.lParam = MAKELPARAM(pt.x, pt.y);
  }
  postInput(im.msg.hwnd, im);
}

static void setAsync(UINT vk, bool down) {
  Lock l(lock());
  auto& s = I();
  if (down) s.async[vk] |= 0x80;
  else s.async[vk] &= ~0x80;
}

void MouseMove(int x, int y) { mouseEvent(x, y, WM_MOUSEMOVE, 0); }
void MouseDown(int x, int y, int button) {
  static const UINT m[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static const UINT vk[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
  POINT cur;
  GetCursorPos(&cur);
  // A press away from the cursor is preceded by a move, as from a real mouse, so windows see the
  // mouse arrive first.
  if (cur.x != x || cur.y != y) MouseMove(x, y);
  {
    Lock l(lock());
    ++I().presses;
  }
  // Must come before mouseEvent, which reads this state for the message's key flags.
  setAsync(vk[button % 3], true);
  mouseEvent(x, y, m[button % 3], 0);
}
void MouseUp(int x, int y, int button) {
  static const UINT m[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  static const UINT vk[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
  POINT cur;
  GetCursorPos(&cur);
  if (cur.x != x || cur.y != y) MouseMove(x, y);
  setAsync(vk[button % 3], false);
  mouseEvent(x, y, m[button % 3], 0);
}
// The distance goes into the high word as 16 bits: -120 becomes 0xFF880000.
void MouseWheel(int x, int y, int delta) { mouseEvent(x, y, WM_MOUSEWHEEL, (WPARAM)((DWORD)(WORD)(short)delta << 16)); }

// Turns a client point into a screen point; a negative coordinate stands for the middle of the
// client area in that direction.
static POINT clientPoint(HWND h, int cx, int cy) {
  RECT r;
  GetClientRect(h, &r);
  if (cx < 0) cx = r.right / 2;
  if (cy < 0) cy = r.bottom / 2;
  POINT p{cx, cy};
  ClientToScreen(h, &p);
  return p;
}

// The press and the release are both queued before either is handled, as
// a user's quick click comes: a handler of the press that looks at the
// button (a drag detection) sees it released already.
void Click(HWND h, int cx, int cy, int button) {
  // Handling what is queued may move the window, so this comes before the point is worked out.
  Pump();
  POINT p = clientPoint(h, cx, cy);
  MouseDown(p.x, p.y, button);
  MouseUp(p.x, p.y, button);
  Pump();
}

// The second press turns into a double click in mouseEvent if it comes in time and the window's
// class allows it. The point is worked out again, since the first click may have moved the window.
void DoubleClick(HWND h, int cx, int cy) {
  Click(h, cx, cy, 0);
  POINT p = clientPoint(h, cx, cy);
  MouseDown(p.x, p.y, 0);
  Pump();
  MouseUp(p.x, p.y, 0);
  Pump();
}

// `display`: a key from the display, which may be queued behind a click
// that moves the focus; it goes to the focus as it is when it is taken.
static void keyEvent(UINT vk, bool down, const std::string* text = nullptr, bool display = false) {
  bool wasDown;
  {
    Lock l(lock());
    // Read before setAsync changes it, as it tells a repeat from a first press.
    wasDown = (I().async[vk & 0xFF] & 0x80) != 0;
  }
  setAsync(vk, down);
  bool alt;
  {
    Lock l(lock());
    alt = (I().async[VK_MENU] & 0x80) != 0;
  }
  bool ctrl = (I().async[VK_CONTROL] & 0x80) != 0;
  HWND target = GetFocus();
  // Alt without Ctrl makes a system key, while Ctrl and Alt together give an ordinary one. Alt is
  // named by itself as well, because at its own release the state above already shows it up.
  bool sys = (alt && !ctrl) || vk == VK_F10 || (vk == VK_MENU);
  const bool toFocus = display && target != nullptr;
  if (!target) {
    // Without a focus the active window gets the key, as a system key.
    target = GetActiveWindow();
    sys = true;
  }
  if (!target) {
    // nobody takes the key, but it is up or down all the same: a release
    // lost here would leave the key held for the next window
    MSG m{};
    m.message = down ? WM_KEYDOWN : WM_KEYUP;
    m.wParam = vk;
    updateKeyState(m);
    return;
  }
  InputMsg im{};
  im.keyboard = true;
  im.toFocus = toFocus;
  im.msg.hwnd = target;
  im.msg.message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  im.msg.wParam = vk;
  UINT scan = vk & 0xFF;
  // Repeat count 1 in the low word, then the scan code, bit 29 for Alt, bit 30 for a key that was
  // down before and bit 31 for a release. Letting go of A, 0x41, gives 0xC0410001.
  DWORD lp = 1 | (scan << 16);
  if (alt) lp |= 1u << 29;
  if (!down) lp |= (1u << 30) | (1u << 31);
  else if (wasDown) lp |= 1u << 30;  // a repeat: the key was down already
  im.msg.lParam = (LPARAM)lp;
  im.msg.time = msgTime();
  GetCursorPos(&im.msg.pt);
  if (text) {
    // Kept apart from the text itself, so that an empty text given differs from none given.
    im.hasText = true;
    im.text = *text;
  }
  postInput(target, im);
}

void KeyDown(UINT vk) { keyEvent(vk, true); }
void KeyUp(UINT vk) { keyEvent(vk, false); }

// Each step is handled before the next is generated, so the key is processed with its modifiers
// down. They are released in reverse order.
void Key(UINT vk, std::initializer_list<UINT> mods) {
  for (UINT m : mods) {
    KeyDown(m);
    Pump();
  }
  KeyDown(vk);
  Pump();
  KeyUp(vk);
  Pump();
  for (auto it = std::rbegin(mods); it != std::rend(mods); ++it) {
    KeyUp(*it);
    Pump();
  }
}

// Posts the bytes as WM_CHAR without any key messages; a character of two bytes arrives as two
// messages. The focus is asked for each byte, as handling one may move it, and typing stops when
// there is none.
void Type(LPCSTR gbk) {
  for (const unsigned char* p = (const unsigned char*)gbk; p && *p; ++p) {
    HWND target = GetFocus();
    if (!target) return;
    PostMessage(target, WM_CHAR, *p, 1);
    Pump();
  }
}

void Pump() {
  MSG m;
  // The limit ends the call even if handlers keep posting new messages for ever.
  for (int guard = 0; guard < 100000; ++guard) {
    if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) return;
    if (m.message == WM_QUIT) {
      // Posted again so that the loop the quit is meant for still receives it.
      PostQuitMessage((int)m.wParam);
      return;
    }
    // inside a modal dialog, input goes through the dialog manager as the
    // dialog's own loop would pass it
    if (menuKey(&m)) continue;
    // Asked afresh for each message, since handling the last one may have opened or closed a
    // dialog.
    HWND dlg = currentModalDialog();
    if (dlg && (CallMsgFilter(&m, MSGF_DIALOGBOX) || IsDialogMessage(dlg, &m))) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

void PumpFor(unsigned ms) {
  ULONGLONG end = GetTickCount64() + ms;
  while (GetTickCount64() < end) {
    Pump();
    Sleep(2);
  }
  // Takes what arrived during the last sleep, and pumps at least once when ms is 0.
  Pump();
}

}  // namespace test
}  // namespace platform

// The last argument marks the key as coming from the display. The keys of KeyDown and KeyUp leave
// it false.
void user::keyInput(UINT vk, bool down, const std::string* text) { platform::test::keyEvent(vk, down, text, true); }
