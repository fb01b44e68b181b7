// Top-level windows and the presenter: the window layer tells it where
// each top-level window is, whether it is shown, its caption and which one
// is active; what arrives from the display (mouse, keys, typed text, close
// requests, moves by the window manager) enters the same input road as the
// test interface's synthesised input. Headless, all of this does nothing.
#include "internal.h"
#include "platform/present.h"
#include "platform/user_test.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace user {

void wakeQueue(const std::shared_ptr<Queue>& q);  // message.cpp
void postInput(HWND target, const InputMsg& im);  // message.cpp

namespace {
std::mutex g_pendingMutex;
std::deque<PresentEvent> g_pending;  // events for windows of threads that have not taken them yet

bool shown(HWND h) { return PresentIsHeadless() == FALSE && h; }

// The window's surface, when it is a top-level window with one.
PresentSurface* surfaceOf(HWND h) {
  auto w = get(h);
  if (!w || w->parent != desktop() || w->messageOnly) return nullptr;
  return PresentFindSurface(h);
}

void act(const PresentEvent& e) {
  HWND h = (HWND)e.window;
  if (!get(h)) return;
  switch (e.type) {
    case PRESENT_MOUSEMOVE:
    case PRESENT_MOUSEDOWN:
    case PRESENT_MOUSEUP:
    case PRESENT_MOUSEWHEEL: {
      g_pointerTop = h;
      if (e.type == PRESENT_MOUSEMOVE) platform::test::MouseMove(e.x, e.y);
      else if (e.type == PRESENT_MOUSEDOWN) platform::test::MouseDown(e.x, e.y, e.button);
      else if (e.type == PRESENT_MOUSEUP) platform::test::MouseUp(e.x, e.y, e.button);
      else platform::test::MouseWheel(e.x, e.y, e.delta);
      g_pointerTop = nullptr;
      break;
    }
    case PRESENT_KEYDOWN: {
      std::string text = e.text;
      keyInput(e.vk, true, &text);
      break;
    }
    case PRESENT_KEYUP:
      keyInput(e.vk, false, nullptr);
      break;
    case PRESENT_TEXT: {
      // typed without a key of its own (an input method): the characters
      // come as WM_CHAR bytes, lead byte first, in turn with the keys
      HWND f = GetFocus();
      if (!f) break;
      for (const char* p = e.text; *p; ++p) {
        InputMsg im{};
        im.msg = MSG{f, WM_CHAR, (WPARAM)(unsigned char)*p, 1, GetTickCount(), {e.x, e.y}};
        GetCursorPos(&im.msg.pt);
        postInput(f, im);
      }
      break;
    }
    case PRESENT_CLOSE:
      // as the close box would: nothing while a modal window disables it
      if (IsWindowEnabled(h)) PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
      else presentActivate(GetLastActivePopup(h));
      break;
    case PRESENT_CONFIGURE:
      // the window manager has already put it there; the layer follows
      SetWindowPos(h, nullptr, e.x, e.y, e.cx, e.cy, SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    case PRESENT_FOCUS: {
      if (GetActiveWindow() == h) break;
      HWND t = IsWindowEnabled(h) ? h : GetLastActivePopup(h);
      auto w = get(t);
      if (!w || !(w->style & WS_VISIBLE) || (w->exstyle & WS_EX_NOACTIVATE)) break;
      if (GetActiveWindow() == t) presentActivate(t);  // the owner was clicked: the dialog keeps the keyboard
      else activate(t, WA_ACTIVE);
      break;
    }
  }
}
}  // namespace

void presentPlace(HWND h, bool show, bool hide) {
  if (!shown(h)) return;
  PresentSurface* s = surfaceOf(h);
  if (!s) return;
  RECT r;
  DWORD style;
  HWND owner;
  std::string text;
  {
    Lock l(lock());
    auto w = get(h);
    if (!w) return;
    r = w->rcWindow;
    style = w->style;
    owner = w->owner;
    text = w->text;
  }
  PresentMoveSurface(s, r.left, r.top);
  // A window of no size has nothing to show (an X window has at least a
  // pixel): it goes to the display once it has a size, and leaves it when
  // it has none again.
  const bool empty = r.right <= r.left || r.bottom <= r.top;
  if (empty) {
    if (show) show = false;
    if (!hide && PresentSurfaceShown(s)) hide = true;
  } else if (!show && !hide && (style & WS_VISIBLE) && !PresentSurfaceShown(s)) {
    show = true;
  }
  if (show) {
    PresentSetSurfaceTitle(s, text.c_str());
    bool popup = (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION;
    PresentShowSurface(s, TRUE, popup ? PRESENT_POPUP : 0, owner ? surfaceOf(owner) : nullptr);
  }
  if (hide) PresentShowSurface(s, FALSE, 0, nullptr);
}

void presentTitle(HWND h) {
  if (!shown(h)) return;
  PresentSurface* s = surfaceOf(h);
  if (!s) return;
  std::string text;
  {
    Lock l(lock());
    auto w = get(h);
    if (!w) return;
    text = w->text;
  }
  PresentSetSurfaceTitle(s, text.c_str());
}

namespace {
// The surfaces of the shown top-level windows `h` owns (and those they
// own), bottom first as the layer stacks them.
std::vector<PresentSurface*> ownedSurfaces(HWND h) {
  std::vector<HWND> tops = childrenOf(desktop());  // topmost first
  std::vector<HWND> owners{h};
  {
    Lock l(lock());
    for (size_t k = 0; k < owners.size(); ++k)
      for (HWND c : tops) {
        auto o = get(c);
        if (o && o->owner == owners[k] && (o->style & WS_VISIBLE) &&
            std::find(owners.begin(), owners.end(), c) == owners.end())
          owners.push_back(c);
      }
  }
  std::vector<PresentSurface*> out;
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    if (*it == h || std::find(owners.begin(), owners.end(), *it) == owners.end()) continue;
    if (PresentSurface* s = surfaceOf(*it)) out.push_back(s);
  }
  return out;
}
}  // namespace

void presentActivate(HWND h) {
  if (!shown(h)) return;
  PresentSurface* s = surfaceOf(h);
  if (!s) return;
  PresentActivateSurface(s);
  // the windows it owns stay above it, in their order
  std::vector<PresentSurface*> owned = ownedSurfaces(h);
  if (!owned.empty()) PresentRaiseSurfaces(owned.data(), (int)owned.size());
}

void presentRaise(HWND h) {
  if (!shown(h)) return;
  PresentSurface* s = surfaceOf(h);
  if (!s) return;
  // the window at the bottom of its group, the windows it owns above it
  std::vector<PresentSurface*> group{s};
  const std::vector<PresentSurface*> owned = ownedSurfaces(h);
  group.insert(group.end(), owned.begin(), owned.end());
  PresentRaiseSurfaces(group.data(), (int)group.size());
}

void presentCapture(HWND h) {
  if (PresentIsHeadless()) return;
  PresentCaptureSurface(h ? surfaceOf(topLevel(h)) : nullptr);
}

bool presentBeginMove(HWND h, POINT screen) {
  if (!shown(h)) return false;
  PresentSurface* s = surfaceOf(h);
  return s && PresentBeginMoveSurface(s, screen.x, screen.y) != FALSE;
}

bool presentPoll(bool idle) {
  if (PresentIsHeadless()) return false;
  syncForeignWindows();
  PresentEvent buf[64];
  int n = PresentPollEvents(buf, 64, idle ? TRUE : FALSE);
  DWORD me = curTid();
  std::vector<PresentEvent> mine;
  std::vector<std::shared_ptr<Queue>> others;
  {
    std::lock_guard<std::mutex> g(g_pendingMutex);
    if (n == 0 && g_pending.empty()) return false;
    for (int i = 0; i < n; i++) g_pending.push_back(buf[i]);
    for (auto it = g_pending.begin(); it != g_pending.end();) {
      auto w = get((HWND)it->window);
      if (!w) {
        it = g_pending.erase(it);
      } else if (w->tid == me) {
        mine.push_back(*it);
        it = g_pending.erase(it);
      } else {
        others.push_back(w->q);
        ++it;
      }
    }
  }
  for (auto& q : others) wakeQueue(q);
  for (auto& e : mine) act(e);
  return !mine.empty();
}

}  // namespace user
