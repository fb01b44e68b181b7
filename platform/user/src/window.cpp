// Window classes, windows, the window tree, positions and window longs.
#include "internal.h"
#include "platform/idtable.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace user {

namespace {
struct State {
  std::recursive_mutex mtx;
  std::unordered_map<HWND, std::shared_ptr<Wnd>> wnds;
  std::vector<std::shared_ptr<WndClass>> classes;
  std::unordered_map<DWORD, std::shared_ptr<Queue>> queues;
  uintptr_t nextHandle = 0x10010;
  ATOM nextAtom = 0xC000;
  HWND desktop = nullptr;
  HWND msgRoot = nullptr;
};
State& S() {
  static State* s = new State;  // lives for the whole process
  return *s;
}

bool ieq(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

void freeThreadWindows(const std::shared_ptr<Queue>& q);

// Set once the thread's queue has ended: what the thread does after that
// (the destructors of its other objects) meets its late queue (below).
thread_local bool t_queueEnded = false;

struct ThreadExit {
  std::shared_ptr<Queue> q;
  ~ThreadExit() {
    t_queueEnded = true;
    if (!q) return;
    std::vector<std::shared_ptr<SentMsg>> pending;
    {
      std::lock_guard<std::mutex> g(q->m);
      q->dead = true;
      pending.assign(q->sent.begin(), q->sent.end());
      q->sent.clear();
      // what the thread was handling as it ended (ExitThread in a handler)
      // gets no answer of its own
      pending.insert(pending.end(), q->inSend.begin(), q->inSend.end());
      q->inSend.clear();
    }
    // the windows go first: a sender answered finds them gone
    freeThreadWindows(q);
    // what was sent and not handled is answered 0; a sender's callback
    // still comes, in the sender's thread
    for (auto& s : pending) {
      if (s->sender) {
        std::lock_guard<std::mutex> g(s->sender->m);
        if (!s->done && !s->abandoned) {
          answerLocked(*s, 0);
          if (s->cb) s->sender->replies.push_back(s);
        }
      }
    }
    removeThreadHooks(q->tid);
    Lock l(lock());
    S().queues.erase(q->tid);
  }
};
thread_local ThreadExit t_exit;

// What the thread does after its queue has ended meets a queue of its own
// that takes nothing from other threads: the windows it makes then are the
// thread's, and they leave with the thread's very end (after the destructors
// of all its objects), as those of its queue left with the queue. Kept
// without a destructor of its own, so it is there for every late object.
thread_local std::shared_ptr<Queue>* t_lateQueue = nullptr;

void endLateQueue(void* held) {
  std::unique_ptr<std::shared_ptr<Queue>> late(static_cast<std::shared_ptr<Queue>*>(held));
  t_lateQueue = nullptr;  // what comes later still gets one, and goes the same way
  freeThreadWindows(*late);
  removeThreadHooks((*late)->tid);
}

std::shared_ptr<Queue> lateQueue() {
  if (t_lateQueue) return *t_lateQueue;
  static const pthread_key_t atThreadEnd = [] {
    pthread_key_t key;
    pthread_key_create(&key, endLateQueue);
    return key;
  }();
  auto q = std::make_shared<Queue>();
  q->tid = curTid();
  q->dead = true;
  q->late = true;
  t_lateQueue = new std::shared_ptr<Queue>(q);
  pthread_setspecific(atThreadEnd, t_lateQueue);
  return q;
}

// Window handles carry the process id in their upper half, so a handle is
// meaningful to every process of the suite (WM_COPYDATA, FindWindow).
HWND newHandle() {
  S().nextHandle += 2;
  return reinterpret_cast<HWND>(((uintptr_t)(uint32_t)getpid() << 32) | (S().nextHandle & 0xFFFFFFFFu));
}
}  // namespace

std::recursive_mutex& lock() { return S().mtx; }

DWORD curTid() {
  static thread_local DWORD tid = GetCurrentThreadId();
  return tid;
}

std::shared_ptr<Queue> myQueue() {
  if (t_queueEnded) return lateQueue();
  if (t_exit.q) return t_exit.q;
  auto q = std::make_shared<Queue>();
  q->tid = curTid();
  {
    Lock l(lock());
    S().queues[q->tid] = q;
  }
  t_exit.q = q;
  return q;
}

std::shared_ptr<Queue> queueOf(DWORD tid) {
  Lock l(lock());
  auto it = S().queues.find(tid);
  return it == S().queues.end() ? nullptr : it->second;
}

namespace {
// Handles are never used twice, so a handle found in the table names the
// same window until it leaves the table. Each thread keeps the windows it
// looked up last, valid while no window has left the table since: a
// message's chain of procedures asks for the same few windows (the window,
// its parent, its header) again and again.
std::atomic<uint64_t> g_removals{0};
// Set once the thread's cache is gone: at a thread's (or the program's) end
// other objects may still look windows up after it, without the cache.
thread_local bool t_lookupGone = false;
struct LookupCache {
  static constexpr int kEntries = 4;
  HWND h[kEntries] = {};
  std::shared_ptr<Wnd> w[kEntries];
  uint64_t removals = 0;
  int next = 0;
  ~LookupCache() { t_lookupGone = true; }
};
thread_local LookupCache t_lookup;

std::shared_ptr<Wnd> findWindow(HWND h) {
  Lock l(lock());
  auto it = S().wnds.find(h);
  return it == S().wnds.end() ? nullptr : it->second;
}

void eraseWindow(HWND h) {
  // (under the lock, where a send that waits on the window makes the event)
  auto it = S().wnds.find(h);
  if (it != S().wnds.end() && it->second->goneEvent) SetEvent(it->second->goneEvent);
  S().wnds.erase(h);
  // a 32-bit id the window was given resolves to nothing from now on
  platform::ReleaseId(h);
  g_removals.fetch_add(1, std::memory_order_acq_rel);
}
}  // namespace

Wnd* peekAny(HWND h) {
  if (!h) return nullptr;
  // The table keeps the window while it is in it.
  if (t_lookupGone) return findWindow(h).get();
  LookupCache& cache = t_lookup;
  if (cache.removals == g_removals.load(std::memory_order_acquire)) {
    for (int i = 0; i < LookupCache::kEntries; ++i)
      if (cache.h[i] == h) return cache.w[i].get();
  }
  // The cache now holds the window, if there is one.
  return getAny(h).get();
}

Wnd* peek(HWND h) {
  Wnd* w = peekAny(h);
  return w && !w->destroyed ? w : nullptr;
}

std::shared_ptr<Wnd> getAny(HWND h) {
  if (!h) return nullptr;
  if (t_lookupGone) return findWindow(h);
  LookupCache& cache = t_lookup;
  if (cache.removals == g_removals.load(std::memory_order_acquire)) {
    for (int i = 0; i < LookupCache::kEntries; ++i)
      if (cache.h[i] == h) return cache.w[i];
  }
  Lock l(lock());
  auto it = S().wnds.find(h);
  if (it == S().wnds.end()) return nullptr;
  // Under the lock no window leaves the table: the count read now holds
  // for what the cache keeps.
  const uint64_t now = g_removals.load(std::memory_order_acquire);
  if (cache.removals != now) {
    for (int i = 0; i < LookupCache::kEntries; ++i) {
      cache.h[i] = nullptr;
      cache.w[i].reset();
    }
    cache.removals = now;
    cache.next = 0;
  }
  cache.h[cache.next] = h;
  cache.w[cache.next] = it->second;
  cache.next = (cache.next + 1) % LookupCache::kEntries;
  return it->second;
}

HANDLE goneEventOf(Wnd& w) {
  Lock l(lock());
  if (!w.goneEvent) w.goneEvent = CreateEvent(nullptr, TRUE, w.destroyed ? TRUE : FALSE, nullptr);
  return w.goneEvent;
}

std::shared_ptr<Wnd> get(HWND h) {
  auto w = getAny(h);
  if (!w || w->destroyed) return nullptr;
  return w;
}

std::vector<HWND> childrenOf(HWND h) {
  Lock l(lock());
  auto w = get(h);
  return w ? w->children : std::vector<HWND>();
}

std::vector<HWND> allWindows() {
  Lock l(lock());
  std::vector<HWND> v;
  for (auto& kv : S().wnds)
    if (!kv.second->destroyed) v.push_back(kv.first);
  return v;
}

void setError(DWORD e) { SetLastError(e); }

HWND desktop() {
  Lock l(lock());
  if (!S().desktop) {
    auto d = std::make_shared<Wnd>();
    d->h = newHandle();
    d->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    d->rcWindow = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    d->rcClient = d->rcWindow;
    d->created = true;
    d->proc = DefWindowProc;
    S().wnds[d->h] = d;
    S().desktop = d->h;
    auto m = std::make_shared<Wnd>();
    m->h = newHandle();
    m->created = true;
    m->proc = DefWindowProc;
    S().wnds[m->h] = m;
    S().msgRoot = m->h;
  }
  return S().desktop;
}

static HWND messageRoot() {
  desktop();
  return S().msgRoot;
}

POINT clientOrigin(HWND h) {
  Lock l(lock());
  POINT p{0, 0};
  auto w = getAny(h);
  while (w && w->h != S().desktop && w->h != S().msgRoot) {
    p.x += w->rcClient.left;
    p.y += w->rcClient.top;
    w = getAny(w->parent);
  }
  return p;
}

RECT windowRectScreen(HWND h) {
  Lock l(lock());
  auto w = getAny(h);
  if (!w) return RECT{};
  RECT r = w->rcWindow;
  if (w->parent) {
    POINT o = clientOrigin(w->parent);
    OffsetRect(&r, o.x, o.y);
  }
  return r;
}

HWND topLevel(HWND h) {
  Lock l(lock());
  auto w = getAny(h);
  HWND d = desktop();
  while (w && w->parent && w->parent != d && w->parent != S().msgRoot) w = getAny(w->parent);
  return w ? w->h : nullptr;
}

bool isDescendant(HWND parent, HWND h) {
  Lock l(lock());
  auto w = getAny(h);
  while (w && w->parent) {
    if (w->parent == parent) return true;
    w = getAny(w->parent);
  }
  return false;
}

LRESULT callProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  WNDPROC p;
  {
    Wnd* w = peekAny(h);
    if (!w || !w->proc) return 0;
    if (w->destroyed && msg != WM_NCDESTROY) return 0;
    p = w->proc;
  }
  if (hooksInstalled(WH_CALLWNDPROC)) {
    CWPSTRUCT cwp{lp, wp, msg, h};
    callHooks(WH_CALLWNDPROC, HC_ACTION, 1, (LPARAM)&cwp);
  }
  return p(h, msg, wp, lp);
}

// ------------------------------------------------------------------ classes

static std::shared_ptr<WndClass> findClass(LPCSTR name) {
  Lock l(lock());
  for (auto& c : S().classes) {
    if (IS_INTRESOURCE(name)) {
      if (c->atom == (ATOM)(ULONG_PTR)name) return c;
    } else if (ieq(c->name, name)) {
      return c;
    }
  }
  return nullptr;
}

}  // namespace user

using namespace user;

ATOM RegisterClassEx(const WNDCLASSEXA* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) {
    setError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Lock l(lock());
  if (findClass(wc->lpszClassName)) {
    setError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<WndClass>();
  c->wc = *wc;
  c->wc.cbSize = sizeof(WNDCLASSEXA);
  c->name = IS_INTRESOURCE(wc->lpszClassName) ? std::string("#") + std::to_string((ULONG_PTR)wc->lpszClassName)
                                              : std::string(wc->lpszClassName);
  c->wc.lpszClassName = nullptr;
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) {
    c->menuName = wc->lpszMenuName;
    c->wc.lpszMenuName = nullptr;
  }
  c->extra.assign(std::max(0, wc->cbClsExtra), 0);
  c->atom = S().nextAtom++;
  S().classes.push_back(c);
  return c->atom;
}

ATOM RegisterClass(const WNDCLASSA* wc) {
  if (!wc) {
    setError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXA x{sizeof(x), wc->style,   wc->lpfnWndProc,   wc->cbClsExtra,   wc->cbWndExtra,    wc->hInstance,
                wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassEx(&x);
}

BOOL UnregisterClass(LPCSTR name, HINSTANCE) {
  Lock l(lock());
  auto c = findClass(name);
  if (!c) {
    setError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (c->windows > 0) {
    setError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  auto& v = S().classes;
  v.erase(std::remove(v.begin(), v.end(), c), v.end());
  return TRUE;
}

BOOL GetClassInfoEx(HINSTANCE, LPCSTR name, LPWNDCLASSEXA out) {
  auto c = findClass(name);
  if (!c) {
    setError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (out) {
    *out = c->wc;
    out->lpszClassName = name;
    out->lpszMenuName = c->menuName.empty() ? c->wc.lpszMenuName : c->menuName.c_str();
  }
  return c->atom;
}

BOOL GetClassInfo(HINSTANCE inst, LPCSTR name, LPWNDCLASSA out) {
  WNDCLASSEXA x;
  if (!GetClassInfoEx(inst, name, &x)) return FALSE;
  if (out)
    *out = WNDCLASSA{x.style, x.lpfnWndProc, x.cbClsExtra,    x.cbWndExtra,   x.hInstance,
                     x.hIcon, x.hCursor,     x.hbrBackground, x.lpszMenuName, x.lpszClassName};
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buf, int cch) {
  auto w = get(hwnd);
  if (!w || !w->cls) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!buf || cch <= 0) return 0;
  int n = std::min<int>((int)w->cls->name.size(), cch - 1);
  memcpy(buf, w->cls->name.data(), n);
  buf[n] = 0;
  return n;
}

ULONG_PTR GetClassLongPtr(HWND hwnd, int index) {
  auto w = get(hwnd);
  if (!w || !w->cls) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  Lock l(lock());
  auto& c = *w->cls;
  switch (index) {
    case GCL_HBRBACKGROUND:
      return (ULONG_PTR)c.wc.hbrBackground;
    case GCL_HCURSOR:
      return (ULONG_PTR)c.wc.hCursor;
    case GCL_HICON:
      return (ULONG_PTR)c.wc.hIcon;
    case GCL_HICONSM:
      return (ULONG_PTR)c.wc.hIconSm;
    case GCL_HMODULE:
      return (ULONG_PTR)c.wc.hInstance;
    case GCL_CBWNDEXTRA:
      return c.wc.cbWndExtra;
    case GCL_CBCLSEXTRA:
      return c.wc.cbClsExtra;
    case GCL_WNDPROC:
      return (ULONG_PTR)c.wc.lpfnWndProc;
    case GCL_STYLE:
      return c.wc.style;
    case GCW_ATOM:
      return c.atom;
    case GCL_MENUNAME:
      return (ULONG_PTR)(c.menuName.empty() ? c.wc.lpszMenuName : c.menuName.c_str());
  }
  if (index >= 0 && index + (int)sizeof(LONG_PTR) <= (int)c.extra.size()) {
    LONG_PTR v;
    memcpy(&v, &c.extra[index], sizeof v);
    return v;
  }
  setError(ERROR_INVALID_INDEX);
  return 0;
}

ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  auto w = get(hwnd);
  if (!w || !w->cls) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  ULONG_PTR old = GetClassLongPtr(hwnd, index);
  Lock l(lock());
  auto& c = *w->cls;
  switch (index) {
    case GCL_HBRBACKGROUND:
      c.wc.hbrBackground = (HBRUSH)value;
      return old;
    case GCL_HCURSOR:
      c.wc.hCursor = (HCURSOR)value;
      return old;
    case GCL_HICON:
      c.wc.hIcon = (HICON)value;
      return old;
    case GCL_HICONSM:
      c.wc.hIconSm = (HICON)value;
      return old;
    case GCL_WNDPROC:
      c.wc.lpfnWndProc = (WNDPROC)value;
      return old;
    case GCL_STYLE:
      c.wc.style = (UINT)value;
      return old;
  }
  if (index >= 0 && index + (int)sizeof(LONG_PTR) <= (int)c.extra.size()) {
    memcpy(&c.extra[index], &value, sizeof value);
    return old;
  }
  setError(ERROR_INVALID_INDEX);
  return 0;
}
DWORD GetClassLong(HWND hwnd, int index) { return (DWORD)GetClassLongPtr(hwnd, index); }
DWORD SetClassLong(HWND hwnd, int index, LONG value) { return (DWORD)SetClassLongPtr(hwnd, index, value); }

// ------------------------------------------------------------------ helpers

namespace user {

static void frameSizes(DWORD style, DWORD ex, bool menu, RECT& border) {
  int bx = 0, by = 0;
  if (style & WS_THICKFRAME) {
    bx = GetSystemMetrics(SM_CXFRAME);
    by = GetSystemMetrics(SM_CYFRAME);
  } else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
    bx = GetSystemMetrics(SM_CXDLGFRAME);
    by = GetSystemMetrics(SM_CYDLGFRAME);
  } else if (style & WS_BORDER) {
    bx = GetSystemMetrics(SM_CXBORDER);
    by = GetSystemMetrics(SM_CYBORDER);
  }
  if (ex & WS_EX_CLIENTEDGE) {
    bx += GetSystemMetrics(SM_CXEDGE);
    by += GetSystemMetrics(SM_CYEDGE);
  }
  if (ex & WS_EX_STATICEDGE) {
    bx += GetSystemMetrics(SM_CXBORDER);
    by += GetSystemMetrics(SM_CYBORDER);
  }
  border = {bx, by, bx, by};
  if ((style & WS_CAPTION) == WS_CAPTION)
    border.top += (ex & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
  if (menu) border.top += GetSystemMetrics(SM_CYMENU);
}

static void sendParentNotify(HWND h, UINT event) {
  auto w = get(h);
  while (w && (w->style & WS_CHILD) && !(w->exstyle & WS_EX_NOPARENTNOTIFY)) {
    HWND p = w->parent;
    if (p == S().desktop || p == S().msgRoot) break;  // the roots hear of nothing
    sendLocal(p, WM_PARENTNOTIFY, MAKEWPARAM(event, (WORD)w->id), (LPARAM)h);
    w = get(p);
  }
}

static void getMinMax(HWND h, int& cx, int& cy) {
  MINMAXINFO mm{};
  int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
  mm.ptMaxSize = {sx, sy};
  mm.ptMaxPosition = {0, 0};
  mm.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mm.ptMaxTrackSize = {sx + 8, sy + 8};
  sendLocal(h, WM_GETMINMAXINFO, 0, (LPARAM)&mm);
  cx = std::max<int>(std::min<int>(cx, mm.ptMaxTrackSize.x), mm.ptMinTrackSize.x);
  cy = std::max<int>(std::min<int>(cy, mm.ptMaxTrackSize.y), mm.ptMinTrackSize.y);
}

static bool wantsMinMax(DWORD style) { return (style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD)); }

// The z-order lists change here, so window DCs are placed again; so they
// are wherever a window's rectangles, style or parent change.
static void unlinkFromParent(Wnd& w) {
  PlatformWindowsMoved();
  auto p = getAny(w.parent);
  if (!p) return;
  auto& v = p->children;
  v.erase(std::remove(v.begin(), v.end(), w.h), v.end());
}

static void linkToParent(Wnd& w, HWND after);

namespace {
// A thread that ends takes the windows it made with it, as on Windows: they
// leave the table with their images, timers and menus, without messages
// (their procedures may belong to objects of the thread already gone). The
// program's first thread leaves them to the program's end. Their children
// of other threads go too, destroyed by their own threads with the usual
// messages; until then they wait, hidden, under the message-only root
// instead of a parent that is gone. Windows of other threads they owned
// are owned by none.
// Its thread destroys it when it next looks at its queue, unless it did so
// itself meanwhile.
void destroyOnOwnThread(const std::shared_ptr<Wnd>& o) {
  const HWND h = o->h;
  queueTask(o->q, h, [h] {
    if (IsWindow(h)) DestroyWindow(h);
  });
}

void freeThreadWindows(const std::shared_ptr<Queue>& q) {
  if (syscall(SYS_gettid) == getpid()) return;
  {
    std::lock_guard<std::mutex> g(q->m);
    q->timers.clear();
    q->posted.clear();
    q->input.clear();
  }
  std::vector<HMENU> menus;
  std::vector<std::shared_ptr<Wnd>> orphans;
  {
    Lock l(lock());
    std::vector<std::shared_ptr<Wnd>> mine;
    for (auto& kv : S().wnds)
      if (kv.second->q == q && !kv.second->destroyed) mine.push_back(kv.second);
    auto isMine = [&](HWND h) {
      return h && std::any_of(mine.begin(), mine.end(), [h](const std::shared_ptr<Wnd>& w) { return w->h == h; });
    };
    for (auto& kv : S().wnds) {
      Wnd& o = *kv.second;
      if (o.q == q || o.destroyed) continue;
      if (isMine(o.owner)) o.owner = nullptr;
      if (isMine(o.parent)) orphans.push_back(kv.second);
    }
    const HWND root = messageRoot();
    for (auto& o : orphans) {
      unlinkFromParent(*o);
      o->parent = root;
      linkToParent(*o, HWND_TOP);
      releaseImage(*o);
    }
    for (auto& w : mine) {
      w->destroying = true;
      w->destroyed = true;
      unlinkFromParent(*w);
      if (w->cls) w->cls->windows--;
      releaseImage(*w);
      if (!(w->style & WS_CHILD) && w->menu) menus.push_back(w->menu);
      eraseWindow(w->h);
    }
  }
  for (HMENU m : menus)
    if (IsMenu(m)) DestroyMenu(m);
  // (a thread that is ending too takes its own)
  for (auto& o : orphans) destroyOnOwnThread(o);
}
}  // namespace

// The windows `h` owns (and those they own), moved just above it in `v`
// (a z-order list, topmost first), in their order: an owner brought to the
// top brings its owned windows with it, as a dialog stays above its frame.
void liftOwnedWindows(std::vector<HWND>& v, HWND h) {
  std::vector<HWND> owned;
  std::vector<HWND> owners{h};
  for (size_t k = 0; k < owners.size(); ++k)
    for (HWND c : v) {
      auto o = getAny(c);
      // (topmost ones are above it already)
      if (o && o->owner == owners[k] && !(o->exstyle & WS_EX_TOPMOST) &&
          std::find(owned.begin(), owned.end(), c) == owned.end()) {
        owned.push_back(c);
        owners.push_back(c);
      }
    }
  if (owned.empty()) return;
  auto isOwned = [&](HWND c) { return std::find(owned.begin(), owned.end(), c) != owned.end(); };
  std::vector<HWND> keep;
  for (HWND c : v)
    if (isOwned(c)) keep.push_back(c);
  v.erase(std::remove_if(v.begin(), v.end(), isOwned), v.end());
  v.insert(std::find(v.begin(), v.end(), h), keep.begin(), keep.end());
}

static void linkToParent(Wnd& w, HWND after) {
  PlatformWindowsMoved();
  auto p = getAny(w.parent);
  if (!p) return;
  auto& v = p->children;
  v.erase(std::remove(v.begin(), v.end(), w.h), v.end());
  if (after == HWND_BOTTOM) {
    v.push_back(w.h);
  } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    size_t i = 0;
    if (!(w.exstyle & WS_EX_TOPMOST))
      while (i < v.size()) {
        auto s = getAny(v[i]);
        if (!s || !(s->exstyle & WS_EX_TOPMOST)) break;
        ++i;
      }
    v.insert(v.begin() + i, w.h);
    if (!p->parent || w.parent == desktop()) liftOwnedWindows(v, w.h);
  } else {
    auto it = std::find(v.begin(), v.end(), after);
    if (it == v.end()) v.insert(v.begin(), w.h);
    else v.insert(it + 1, w.h);
  }
}

}  // namespace user

// ------------------------------------------------------------------ creation

namespace user {
bool registerLayeredExports();  // layered.cpp
}
// "SetLayeredWindowAttributes" of "User32.DLL" for GetProcAddress.
[[maybe_unused]] static const bool g_layeredExports = user::registerLayeredExports();

// The controls library registers its classes through this when it is linked.
extern "C" void platform_controls_register() __attribute__((weak));

// Whether the end of h, or of a window h is in, is under way; under the lock.
static bool endUnderWay(HWND h) {
  for (Wnd* w = peekAny(h); w && w->h != desktop() && w->h != messageRoot(); w = peekAny(w->parent))
    if (w->destroying || w->destroyed) return true;
  return false;
}

HWND CreateWindowEx(DWORD ex, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
                    HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  static std::once_flag controlsOnce;
  std::call_once(controlsOnce, [] {
    if (platform_controls_register) platform_controls_register();
    registerMdiClientClass();
  });
  auto cls = findClass(className ? className : "");
  if (!cls) {
    setError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  bool msgOnly = parent == HWND_MESSAGE;
  if (msgOnly) parent = nullptr;
  // A pop-up child is a pop-up: an owned top-level window in screen
  // coordinates, not clipped to the window it was given.
  // Made visible, it is shown as a child would be: without taking the
  // activation.
  const bool popupChild = (style & WS_CHILD) && (style & WS_POPUP);
  if (popupChild) style &= ~WS_CHILD;
  if ((style & WS_CHILD) && !parent && !msgOnly) {
    setError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  if (parent && !get(parent)) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  myQueue();
  auto w = std::make_shared<Wnd>();
  HWND owner = nullptr;
  if (!(style & WS_CHILD)) {
    owner = parent ? topLevel(parent) : nullptr;
    parent = msgOnly ? messageRoot() : desktop();
  }
  if (!(style & (WS_CHILD | WS_POPUP))) {
    style |= WS_CAPTION | WS_CLIPSIBLINGS;
    ex |= WS_EX_WINDOWEDGE;
  }
  if ((ex & WS_EX_DLGMODALFRAME) || (style & WS_THICKFRAME)) ex |= WS_EX_WINDOWEDGE;
  // default positions
  int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
  if (!(style & (WS_CHILD | WS_POPUP))) {
    if (x == CW_USEDEFAULT) {
      x = 26;
      y = 26;
    }
    if (cx == CW_USEDEFAULT) {
      cx = sx * 3 / 4;
      cy = sy * 3 / 4;
    }
  } else {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (cx == CW_USEDEFAULT) cx = cy = 0;
  }
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;
  {
    Lock l(lock());
    w->h = newHandle();
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    w->style = style & ~WS_VISIBLE;
    w->exstyle = ex;
    w->parent = parent;
    w->owner = owner;
    w->inst = inst;
    w->tid = curTid();
    w->q = myQueue();
    w->messageOnly = msgOnly;
    if (style & WS_CHILD) w->id = (LONG_PTR)menu;
    else w->menu = menu;
    w->extra.assign(std::max(0, cls->wc.cbWndExtra), 0);
    w->rcWindow = {x, y, x + cx, y + cy};
    w->rcClient = w->rcWindow;
    w->normalRect = w->rcWindow;
    // The parent's thread may have ended it since it was looked up; and a
    // window whose end is under way (it or a window it is in) takes no new
    // child: its end has read the children it destroys, and one linked now
    // would stay, orphaned, until its thread ended.
    // So for an owner: its end has read the windows it owns, and one owned
    // now would stay, owned by a window that has gone.
    if ((parent && (!get(parent) || endUnderWay(parent))) || (owner && (!get(owner) || endUnderWay(owner)))) {
      setError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    cls->windows++;
    S().wnds[w->h] = w;
    if (!(style & WS_CHILD) && !msgOnly) startCopyDataListener();
    linkToParent(*w, (style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);
  }
  HWND h = w->h;
  CREATESTRUCTA cs{param,      inst,      menu, (style & WS_CHILD) ? parent : owner, cy, cx, y, x, (LONG)style,
                   windowName, className, ex};
  auto fail = [&](bool sendDestroy) -> HWND {
    if (sendDestroy) DestroyWindow(h);
    else {
      Lock l(lock());
      w->destroyed = true;
      unlinkFromParent(*w);
      cls->windows--;
      eraseWindow(h);
    }
    return nullptr;
  };
  if (hooksInstalled(WH_CBT)) {
    CBT_CREATEWNDA cbt{&cs, HWND_TOP};
    if (callHooks(WH_CBT, HCBT_CREATEWND, (WPARAM)h, (LPARAM)&cbt)) return fail(false);
  }
  if (!get(h)) return nullptr;
  if (wantsMinMax(style)) {
    int ncx = cx, ncy = cy;
    getMinMax(h, ncx, ncy);
    if (ncx < cx || ncy < cy) {  // only the maximum applies at creation
      Lock l(lock());
      w->rcWindow.right = w->rcWindow.left + std::min(cx, ncx);
      w->rcWindow.bottom = w->rcWindow.top + std::min(cy, ncy);
      PlatformWindowsMoved();
      cs.cx = std::min(cx, ncx);
      cs.cy = std::min(cy, ncy);
    }
  }
  if (!callProc(h, WM_NCCREATE, 0, (LPARAM)&cs)) {
    sendLocal(h, WM_NCDESTROY, 0, 0);
    return fail(false);
  }
  {
    RECT rc = w->rcWindow;
    sendLocal(h, WM_NCCALCSIZE, FALSE, (LPARAM)&rc);
    Lock l(lock());
    w->rcClient = rc;
    PlatformWindowsMoved();
  }
  if (callProc(h, WM_CREATE, 0, (LPARAM)&cs) == -1) return fail(true);
  if (!get(h)) return nullptr;
  w->created = true;
  {
    RECT c = w->rcClient;
    DWORD kind = (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : (style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
    sendLocal(h, WM_SIZE, kind, MAKELPARAM(c.right - c.left, c.bottom - c.top));
    sendLocal(h, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
  }
  sendParentNotify(h, WM_CREATE);
  if (!get(h)) return nullptr;
  if (style & WS_VISIBLE) {
    if (style & WS_MAXIMIZE) ShowWindow(h, SW_SHOWMAXIMIZED);
    else if (style & WS_MINIMIZE) ShowWindow(h, SW_SHOWMINIMIZED);
    else ShowWindow(h, popupChild ? SW_SHOWNA : SW_SHOW);
  }
  return get(h) ? h : nullptr;
}

// ------------------------------------------------------------------ destruction

static void collectTree(HWND h, std::vector<HWND>& pre) {
  pre.push_back(h);
  std::vector<HWND> kids;
  {
    // threads of its children link and unlink theirs meanwhile
    Lock l(lock());
    auto w = getAny(h);
    if (!w) return;
    kids = w->children;
  }
  for (HWND c : kids) collectTree(c, pre);
}

// The window leaves the tables after its WM_NCDESTROY, with its timers,
// image and menu.
static void finishWindow(const std::shared_ptr<Wnd>& c) {
  const HWND h = c->h;
  if (auto q = c->q) {
    // a queue lock is never taken while the global lock is held
    std::lock_guard<std::mutex> g(q->m);
    auto& t = q->timers;
    t.erase(std::remove_if(t.begin(), t.end(), [h](const Timer& x) { return x.hwnd == h; }), t.end());
  }
  HMENU menu = nullptr;
  {
    Lock l(lock());
    if (c->destroyed) return;  // its thread ended meanwhile and took it
    c->destroyed = true;
    c->endLeft = false;
    unlinkFromParent(*c);
    c->cls->windows--;
    releaseImage(*c);
    // A window's menu goes with it, as on Windows (a child's "menu" is its id).
    if (!(c->style & WS_CHILD)) menu = c->menu;
    eraseWindow(h);
  }
  if (menu && IsMenu(menu)) DestroyMenu(menu);
}

// A window whose end its thread was left to finish: WM_NCDESTROY on its
// own thread, then it leaves.
static void finishLeftEnd(HWND h) {
  auto c = getAny(h);
  if (!c) return;
  {
    // taken under the lock, as the parent's end leaves it under it: the
    // thread's own DestroyWindow and the task the end queued finish it once
    Lock l(lock());
    if (c->destroyed || !c->endLeft) return;
    c->endLeft = false;
  }
  callProc(h, WM_NCDESTROY, 0, 0);
  finishWindow(c);
}

// The window's end is this one's, unless another end has it already (its
// own thread destroying it, or the end of a tree it is in): taken under the
// lock, so that two threads never both end it.
static bool claimEnd(Wnd& c) {
  Lock l(lock());
  if (c.destroying) return false;
  c.destroying = true;
  return true;
}

// A window of a thread that does not answer, or one whose end another end
// has under way, is taken out of a tree that goes: it waits, hidden, under
// the message-only root for its thread.
static void detachForOwnThread(Wnd& c) {
  Lock l(lock());
  if (c.destroyed) return;
  unlinkFromParent(c);
  c.parent = messageRoot();
  linkToParent(c, HWND_TOP);
  releaseImage(c);
}

BOOL DestroyWindow(HWND hwnd) {
  auto w = get(hwnd);
  if (!w || w->h == desktop()) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->tid != curTid()) {
    setError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The parent's end on another thread leaves the rest of a window's end to
  // it and claims ends under the lock: both read under it.
  bool left, destroying;
  {
    Lock l(lock());
    left = w->endLeft;
    destroying = w->destroying;
  }
  if (left) {  // it heard WM_DESTROY already: the rest of its end, now
    finishLeftEnd(hwnd);
    return TRUE;
  }
  if (destroying) return TRUE;
  if (hooksInstalled(WH_CBT) && callHooks(WH_CBT, HCBT_DESTROYWND, (WPARAM)hwnd, 0)) return FALSE;
  if (!get(hwnd)) return TRUE;
  // (the end of a tree it is in, on another thread, may have taken it meanwhile)
  if (!claimEnd(*w)) return TRUE;
  if (w->style & WS_CHILD) sendParentNotify(hwnd, WM_DESTROY);
  // owned windows go first
  for (HWND o : allWindows()) {
    auto ow = get(o);
    if (!ow) continue;
    bool owned;
    {
      Lock l(lock());
      owned = ow->owner == hwnd && !ow->destroying;
      if (owned && ow->tid != curTid()) {
        ow->owner = nullptr;
        owned = false;
      }
    }
    if (owned) DestroyWindow(o);
  }
  if (w->style & WS_VISIBLE)
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  std::vector<HWND> tree;
  collectTree(hwnd, tree);
  onWindowDestroyed(hwnd);
  // Each window hears of its end on its own thread: a child of another
  // thread is sent the messages, this thread waiting (and answering what is
  // sent to it meanwhile, so a child's thread that waits on this one answers
  // too) as a send to another thread does, while that thread looks at its
  // queue. A thread that does not (hung, or waiting on something else) is
  // not waited on: a child of its that has heard nothing yet is taken out
  // of the tree with its own children and destroyed by that thread when it
  // next looks at its queue; one that heard WM_DESTROY is left to hear
  // WM_NCDESTROY there. A thread's end takes what is left to it. A child of
  // a thread past its queue's end, which takes nothing any more, hears its
  // end on this thread.
  std::vector<DWORD> notLooking;
  auto isNotLooking = [&](DWORD tid) {
    return std::find(notLooking.begin(), notLooking.end(), tid) != notLooking.end();
  };
  std::vector<HWND> detached;  // taken out of the tree, with their descendants
  auto isDetached = [&](HWND h) { return std::find(detached.begin(), detached.end(), h) != detached.end(); };
  auto deliver = [&](const std::shared_ptr<Wnd>& c, UINT msg, std::function<void()> task) {
    if (isNotLooking(c->tid)) return EndSend::Hung;
    EndSend r = sendForEnd(c->h, msg, task);
    if (r == EndSend::NoQueue) {
      if (task) task();
      else callProc(c->h, msg, 0, 0);
      r = EndSend::Done;
    }
    if (r == EndSend::Hung) notLooking.push_back(c->tid);
    return r;
  };
  for (HWND h : tree) {
    if (isDetached(h)) continue;
    auto c = getAny(h);
    if (!c) continue;
    // a window whose own thread is destroying it (its end under way, that
    // thread perhaps waiting on this one) is left to that end with its
    // children: it heard WM_DESTROY there and hears WM_NCDESTROY there
    const bool theirs = h != hwnd && !claimEnd(*c);
    if (!theirs && deliver(c, WM_DESTROY, nullptr) != EndSend::Hung) continue;
    std::vector<HWND> sub;
    collectTree(h, sub);
    detached.insert(detached.end(), sub.begin(), sub.end());
    detachForOwnThread(*c);
    if (theirs) continue;
    {
      Lock l(lock());
      c->destroying = false;
    }
    destroyOnOwnThread(c);
  }
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    HWND h = *it;
    if (isDetached(h)) continue;
    auto c = getAny(h);
    if (!c || c->destroyed) continue;
    if (c->tid == curTid()) {
      callProc(h, WM_NCDESTROY, 0, 0);
      finishWindow(c);
      continue;
    }
    // on its own thread, the window leaving the tables there
    {
      Lock l(lock());
      c->endLeft = true;
    }
    if (deliver(c, WM_NCDESTROY, [h] { finishLeftEnd(h); }) != EndSend::Hung) continue;
    detachForOwnThread(*c);
    queueTask(c->q, h, [h] { finishLeftEnd(h); });
  }
  return TRUE;
}

// ------------------------------------------------------------------ queries

BOOL IsWindow(HWND hwnd) { return get(hwnd) != nullptr; }

BOOL IsWindowVisible(HWND hwnd) {
  Lock l(lock());
  auto w = get(hwnd);
  if (!w) return FALSE;
  while (w && w->h != desktop()) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (w->messageOnly) return FALSE;
    w = get(w->parent);
  }
  return w != nullptr;
}

BOOL IsWindowEnabled(HWND hwnd) {
  auto w = get(hwnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto w = get(hwnd);
  if (!w) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable && wasDisabled) {
    {
      Lock l(lock());
      w->style &= ~WS_DISABLED;
    }
    SendMessage(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    SendMessage(hwnd, WM_CANCELMODE, 0, 0);
    {
      Lock l(lock());
      w->style |= WS_DISABLED;
    }
    HWND f = GetFocus();
    if (f == hwnd || IsChild(hwnd, f)) SetFocus(nullptr);
    if (GetCapture() == hwnd) ReleaseCapture();
    SendMessage(hwnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  if (!parent || !hwnd) return FALSE;
  Lock l(lock());
  auto w = get(hwnd);
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == parent) return TRUE;
    w = get(w->parent);
  }
  return FALSE;
}

BOOL IsIconic(HWND hwnd) {
  auto w = get(hwnd);
  return w && (w->style & WS_MINIMIZE);
}
BOOL IsZoomed(HWND hwnd) {
  auto w = get(hwnd);
  return w && (w->style & WS_MAXIMIZE);
}

HWND GetParent(HWND hwnd) {
  auto w = get(hwnd);
  if (!w) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (w->style & WS_CHILD) return w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return w->owner;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  auto w = get(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return w->parent;
    case GA_ROOT:
      return topLevel(hwnd);
    case GA_ROOTOWNER: {
      HWND t = topLevel(hwnd);
      for (;;) {
        auto tw = get(t);
        if (!tw || !tw->owner) return t;
        t = tw->owner;
      }
    }
  }
  return nullptr;
}

HWND SetParent(HWND child, HWND newParent) {
  auto w = get(child);
  if (!w && isRemote(child)) return embedForeign(child, newParent);
  if (!w) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (!newParent) newParent = desktop();
  if (newParent == HWND_MESSAGE) newParent = messageRoot();
  if (!get(newParent) || newParent == child || isDescendant(child, newParent)) {
    setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HWND old = w->parent;
  bool vis = (w->style & WS_VISIBLE) != 0;
  if (vis) ShowWindow(child, SW_HIDE);
  {
    Lock l(lock());
    // keep the screen position while changing the coordinate system
    RECT scr = windowRectScreen(child);
    unlinkFromParent(*w);
    w->parent = newParent;
    POINT o = clientOrigin(newParent);
    if (newParent == desktop()) o = {0, 0};
    int dx = scr.left - o.x - w->rcWindow.left, dy = scr.top - o.y - w->rcWindow.top;
    OffsetRect(&w->rcWindow, dx, dy);
    OffsetRect(&w->rcClient, dx, dy);
    PlatformWindowsMoved();
    linkToParent(*w, HWND_TOP);
    releaseImage(*w);
  }
  if (vis) ShowWindow(child, SW_SHOWNA);
  return old == desktop() ? desktop() : old;
}

HWND GetDesktopWindow() { return desktop(); }

HWND GetWindow(HWND hwnd, UINT cmd) {
  Lock l(lock());
  auto w = get(hwnd);
  if (!w) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (cmd == GW_OWNER) return w->owner;
  if (cmd == GW_ENABLEDPOPUP) {
    for (HWND h : allWindows()) {
      auto o = get(h);
      if (o && o->owner == hwnd && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) return h;
    }
    return nullptr;
  }
  auto p = get(w->parent);
  if (!p) return nullptr;
  auto& v = p->children;
  auto it = std::find(v.begin(), v.end(), hwnd);
  if (it == v.end()) return nullptr;
  switch (cmd) {
    case GW_HWNDFIRST:
      return v.front();
    case GW_HWNDLAST:
      return v.back();
    case GW_HWNDNEXT:
      return (it + 1 == v.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return it == v.begin() ? nullptr : *(it - 1);
  }
  return nullptr;
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : desktop(), GW_CHILD); }
HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

HWND GetLastActivePopup(HWND hwnd) {
  HWND a = GetActiveWindow();
  auto w = get(a);
  if (w && w->owner == hwnd) return a;
  return hwnd;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lp) {
  for (HWND h : childrenOf(desktop()))
    if (IsWindow(h) && !proc(h, lp)) return FALSE;
  return TRUE;
}

static bool enumChildren(HWND p, WNDENUMPROC proc, LPARAM lp) {
  for (HWND h : childrenOf(p)) {
    if (!IsWindow(h)) continue;
    if (!proc(h, lp)) return false;
    if (!enumChildren(h, proc, lp)) return false;
  }
  return true;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lp) {
  return enumChildren(parent ? parent : desktop(), proc, lp);
}

BOOL EnumThreadWindows(DWORD tid, WNDENUMPROC proc, LPARAM lp) {
  for (HWND h : childrenOf(desktop())) {
    auto w = get(h);
    if (w && w->tid == tid && !proc(h, lp)) return FALSE;
  }
  return TRUE;
}

HWND FindWindowEx(HWND parent, HWND after, LPCSTR cls, LPCSTR name) {
  if (parent == HWND_MESSAGE) parent = messageRoot();
  std::vector<HWND> v = childrenOf(parent ? parent : desktop());
  size_t i = 0;
  if (after) {
    auto it = std::find(v.begin(), v.end(), after);
    i = it == v.end() ? v.size() : (it - v.begin()) + 1;
  }
  for (; i < v.size(); ++i) {
    auto w = get(v[i]);
    if (!w) continue;
    if (cls) {
      if (IS_INTRESOURCE(cls) ? w->cls->atom != (ATOM)(ULONG_PTR)cls : !ieq(w->cls->name, cls)) continue;
    }
    if (name && w->text != name) continue;
    return v[i];
  }
  return nullptr;
}

HWND FindWindow(LPCSTR cls, LPCSTR name) {
  HWND h = FindWindowEx(nullptr, nullptr, cls, name);
  return h ? h : remoteFindWindow(cls, name);  // windows of the suite's other processes
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD pid) {
  auto w = get(hwnd);
  if (!w) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (pid) *pid = (DWORD)getpid();
  return w->tid;
}

// ------------------------------------------------------------------ longs

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  // The user data needs no lock: the value is atomic, and this thread's
  // lookups keep the window alive while it is read.
  if (index == GWL_USERDATA && !t_lookupGone) {
    if (Wnd* w = peek(hwnd)) return w->userdata.load(std::memory_order_acquire);
  }
  Lock l(lock());
  Wnd* w = peek(hwnd);
  if (!w) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_WNDPROC:
      return (LONG_PTR)w->proc;
    case GWL_HINSTANCE:
      return (LONG_PTR)w->inst;
    case GWL_HWNDPARENT:
      return (LONG_PTR)((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWL_STYLE:
      return (LONG)w->style;
    case GWL_EXSTYLE:
      return (LONG)w->exstyle;
    case GWL_USERDATA:
      return w->userdata.load(std::memory_order_acquire);
    case GWL_ID:
      return w->id;
  }
  if (index >= 0 && index + (int)sizeof(LONG_PTR) <= (int)w->extra.size()) {
    LONG_PTR v;
    memcpy(&v, &w->extra[index], sizeof v);
    return v;
  }
  if (index >= 0 && index + 4 <= (int)w->extra.size()) {
    LONG v;
    memcpy(&v, &w->extra[index], 4);
    return v;
  }
  setError(ERROR_INVALID_INDEX);
  return 0;
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  auto w = get(hwnd);
  if (!w) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      STYLESTRUCT ss{(DWORD)old, (DWORD)value};
      sendLocal(hwnd, WM_STYLECHANGING, index, (LPARAM)&ss);
      {
        Lock l(lock());
        if (index == GWL_STYLE) {
          // WS_VISIBLE changes through here take effect without messages
          w->style = ss.styleNew;
        } else {
          w->exstyle = ss.styleNew;
        }
        PlatformWindowsMoved();
      }
      sendLocal(hwnd, WM_STYLECHANGED, index, (LPARAM)&ss);
      return old;
    }
  }
  Lock l(lock());
  switch (index) {
    case GWL_WNDPROC:
      w->proc = (WNDPROC)value;
      return old;
    case GWL_HINSTANCE:
      w->inst = (HINSTANCE)value;
      return old;
    case GWL_HWNDPARENT:
      if (w->style & WS_CHILD) return old;
      w->owner = (HWND)value;
      return old;
    case GWL_USERDATA:
      w->userdata.store(value, std::memory_order_release);
      return old;
    case GWL_ID:
      w->id = value;
      return old;
  }
  if (index >= 0 && index + (int)sizeof(LONG_PTR) <= (int)w->extra.size()) {
    memcpy(&w->extra[index], &value, sizeof value);
    return old;
  }
  if (index >= 0 && index + 4 <= (int)w->extra.size()) {
    LONG v = (LONG)value;
    memcpy(&w->extra[index], &v, 4);
    return old;
  }
  setError(ERROR_INVALID_INDEX);
  return 0;
}

LONG GetWindowLong(HWND hwnd, int index) { return (LONG)GetWindowLongPtr(hwnd, index); }
LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  if (index == GWL_WNDPROC || index == GWL_USERDATA || index == GWL_HWNDPARENT || index == GWL_HINSTANCE)
    return (LONG)SetWindowLongPtr(hwnd, index, value);  // pointer-sized values need the Ptr form
  return (LONG)SetWindowLongPtr(hwnd, index, value);
}
WORD GetWindowWord(HWND hwnd, int index) {
  auto w = get(hwnd);
  if (!w || index < 0 || index + 2 > (int)w->extra.size()) return 0;
  WORD v;
  memcpy(&v, &w->extra[index], 2);
  return v;
}
WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  auto w = get(hwnd);
  if (!w || index < 0 || index + 2 > (int)w->extra.size()) return 0;
  WORD old;
  memcpy(&old, &w->extra[index], 2);
  memcpy(&w->extra[index], &value, 2);
  return old;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (!proc) return 0;
  return proc(hwnd, msg, wp, lp);
}

int GetDlgCtrlID(HWND hwnd) {
  auto w = get(hwnd);
  if (!w || !(w->style & WS_CHILD)) return 0;
  return (int)w->id;
}
int SetDlgCtrlID(HWND hwnd, int id) { return (int)SetWindowLongPtr(hwnd, GWL_ID, id); }

// ------------------------------------------------------------------ properties

static std::string propKey(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string((ULONG_PTR)name);
  std::string s(name);
  for (auto& c : s) c = (char)tolower((unsigned char)c);
  return s;
}

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  auto w = get(hwnd);
  if (!w || !name) {
    setError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Lock l(lock());
  std::string k = propKey(name);
  for (auto& p : w->props)
    if (p.first == k) {
      p.second = data;
      return TRUE;
    }
  w->props.emplace_back(k, data);
  return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
  auto w = get(hwnd);
  if (!w || !name) return nullptr;
  Lock l(lock());
  std::string k = propKey(name);
  for (auto& p : w->props)
    if (p.first == k) return p.second;
  return nullptr;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
  auto w = get(hwnd);
  if (!w || !name) return nullptr;
  Lock l(lock());
  std::string k = propKey(name);
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (it->first == k) {
      HANDLE h = it->second;
      w->props.erase(it);
      return h;
    }
  return nullptr;
}

int EnumProps(HWND hwnd, PROPENUMPROC proc) {
  auto w = get(hwnd);
  if (!w) return -1;
  std::vector<std::pair<std::string, HANDLE>> v;
  {
    Lock l(lock());
    v = w->props;
  }
  int r = -1;
  for (auto& p : v) {
    r = proc(hwnd, p.first.c_str(), p.second);
    if (!r) break;
  }
  return r;
}

// ------------------------------------------------------------------ text

int GetWindowTextLength(HWND hwnd) {
  if (!get(hwnd)) return 0;
  return (int)SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
}

int GetWindowText(HWND hwnd, LPSTR buf, int cch) {
  if (!buf || cch <= 0) return 0;
  buf[0] = 0;
  if (!get(hwnd)) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return (int)SendMessage(hwnd, WM_GETTEXT, cch, (LPARAM)buf);
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!get(hwnd)) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return (BOOL)SendMessage(hwnd, WM_SETTEXT, 0, (LPARAM)(text ? text : ""));
}

int InternalGetWindowText(HWND hwnd, LPWSTR buf, int cch) {
  auto w = get(hwnd);
  if (!w || !buf || cch <= 0) return 0;
  std::u16string u = platform::GbkToUtf16(w->text);
  int n = std::min<int>((int)u.size(), cch - 1);
  for (int i = 0; i < n; ++i) buf[i] = u[i];
  buf[n] = 0;
  return n;
}

// ------------------------------------------------------------------ geometry

BOOL GetWindowRect(HWND hwnd, LPRECT rc) {
  if (!get(hwnd) || !rc) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rc = windowRectScreen(hwnd);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rc) {
  auto w = get(hwnd);
  if (!w || !rc) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Lock l(lock());
  *rc = {0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
  if (!get(hwnd) || !pt) return FALSE;
  POINT o = clientOrigin(hwnd);
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
  if (!get(hwnd) || !pt) return FALSE;
  POINT o = clientOrigin(hwnd);
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT n) {
  POINT a = from ? clientOrigin(from) : POINT{0, 0};
  POINT b = to ? clientOrigin(to) : POINT{0, 0};
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; i < n; ++i) {
    pts[i].x += dx;
    pts[i].y += dy;
  }
  return MAKELONG((WORD)(short)dx, (WORD)(short)dy);
}

BOOL AdjustWindowRectEx(LPRECT rc, DWORD style, BOOL menu, DWORD ex) {
  if (!rc) return FALSE;
  RECT b;
  frameSizes(style, ex, menu != FALSE, b);
  rc->left -= b.left;
  rc->top -= b.top;
  rc->right += b.right;
  rc->bottom += b.bottom;
  return TRUE;
}
BOOL AdjustWindowRect(LPRECT rc, DWORD style, BOOL menu) { return AdjustWindowRectEx(rc, style, menu, 0); }

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  auto w = get(hwnd);
  if (!w || hwnd == desktop()) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  RECT oldW, oldC;
  {
    Lock l(lock());
    oldW = w->rcWindow;
    oldC = w->rcClient;
  }
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  if (flags & SWP_NOMOVE) {
    x = oldW.left;
    y = oldW.top;
  }
  if (flags & SWP_NOSIZE) {
    cx = oldW.right - oldW.left;
    cy = oldW.bottom - oldW.top;
  }
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;
  if (wasVisible && (flags & SWP_SHOWWINDOW)) flags &= ~SWP_SHOWWINDOW;
  if (!wasVisible && (flags & SWP_HIDEWINDOW)) flags &= ~SWP_HIDEWINDOW;
  if (!(flags & SWP_NOSIZE) && cx == oldW.right - oldW.left && cy == oldW.bottom - oldW.top) flags |= SWP_NOSIZE;
  if (!(flags & SWP_NOMOVE) && x == oldW.left && y == oldW.top) flags |= SWP_NOMOVE;
  if (!(flags & SWP_NOZORDER)) {
    if (after == hwnd) flags |= SWP_NOZORDER;
  }
  WINDOWPOS wp{hwnd, after, x, y, cx, cy, flags};
  if (!(flags & SWP_NOSENDCHANGING)) {
    sendLocal(hwnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
    if (!get(hwnd)) return FALSE;
    flags = wp.flags;
    if (!(flags & SWP_NOMOVE)) {
      x = wp.x;
      y = wp.y;
    }
    if (!(flags & SWP_NOSIZE)) {
      cx = std::max(0, wp.cx);
      cy = std::max(0, wp.cy);
    }
    after = wp.hwndInsertAfter;
  }
  RECT newW = {x, y, x + cx, y + cy};
  RECT newC;
  bool sized = !EqualRect(&newW, &oldW) && ((newW.right - newW.left) != (oldW.right - oldW.left) ||
                                            (newW.bottom - newW.top) != (oldW.bottom - oldW.top));
  if (sized || (flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = newW;
    p.rgrc[1] = oldW;
    p.rgrc[2] = oldC;
    WINDOWPOS wp2 = wp;
    wp2.x = x, wp2.y = y, wp2.cx = cx, wp2.cy = cy;
    p.lppos = &wp2;
    sendLocal(hwnd, WM_NCCALCSIZE, TRUE, (LPARAM)&p);
    newC = p.rgrc[0];
  } else {
    newC = oldC;
    OffsetRect(&newC, newW.left - oldW.left, newW.top - oldW.top);
  }
  if (!get(hwnd)) return FALSE;
  bool show = (flags & SWP_SHOWWINDOW) != 0, hide = (flags & SWP_HIDEWINDOW) != 0;
  HWND parent;
  {
    Lock l(lock());
    w->rcWindow = newW;
    w->rcClient = newC;
    if (!(flags & SWP_NOZORDER)) {
      if (after == HWND_TOPMOST) w->exstyle |= WS_EX_TOPMOST;
      else if (after == HWND_NOTOPMOST) w->exstyle &= ~WS_EX_TOPMOST;
      linkToParent(*w, after);
    }
    if (show) w->style |= WS_VISIBLE;
    if (hide) w->style &= ~WS_VISIBLE;
    parent = w->parent;
    PlatformWindowsMoved();
  }
  if (newC.right - newC.left == oldC.right - oldC.left && newC.bottom - newC.top == oldC.bottom - oldC.top)
    flags |= SWP_NOCLIENTSIZE;
  if (newC.left == oldC.left && newC.top == oldC.top) flags |= SWP_NOCLIENTMOVE;
  bool top = parent == desktop();
  if (top && (sized || show)) ensureImage(hwnd);
  if (top) presentPlace(hwnd, show, hide);
  // what has to be painted again
  if (!(flags & SWP_NOREDRAW)) {
    if (show || ((sized || (flags & SWP_FRAMECHANGED)) && wasVisible)) invalidate(hwnd, nullptr, true, true, true);
    else if (!(flags & SWP_NOMOVE) && !top && wasVisible) invalidate(hwnd, nullptr, true, true, true);
    if ((hide || (!(flags & (SWP_NOMOVE)) || sized)) && !top && wasVisible) {
      RECT r = oldW;
      invalidate(parent, &r, true, true, false);
    }
  }
  // A window made active while it was hidden (as a dialog that brings
  // itself to the front as it starts) takes the keyboard once it shows.
  if (show && top && GetActiveWindow() == hwnd) presentActivate(hwnd);
  else if (show && top && !(flags & SWP_NOACTIVATE) && !(w->exstyle & WS_EX_NOACTIVATE)) activate(hwnd, WA_ACTIVE);
  else if (top && !(flags & SWP_NOZORDER) && (after == HWND_TOP || after == HWND_TOPMOST)) presentRaise(hwnd);
  if (show && top && get(hwnd)) {
    // a newly shown top-level window paints its frame and background at once
    Lock l(lock());
    w->ncpaint = true;
  }
  if (show && top) paintNow(hwnd);  // frame and background at once, as a shown window does
  if (!get(hwnd)) return FALSE;
  wp.x = x, wp.y = y, wp.cx = cx, wp.cy = cy, wp.flags = flags, wp.hwndInsertAfter = after;
  sendLocal(hwnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
  // a hidden window gives up the focus and the activation afterwards
  if (hide) {
    HWND f = GetFocus();
    if (f == hwnd || isDescendant(hwnd, f)) {
      if (!top) SetFocus(parent);
    }
    if (top && GetActiveWindow() == hwnd) {
      // hand the activation to the owner or another visible window
      HWND next = w->owner && IsWindowVisible(w->owner) && IsWindowEnabled(w->owner) ? w->owner : nullptr;
      if (!next)
        for (HWND h : childrenOf(desktop())) {
          auto o = get(h);
          if (h != hwnd && o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED) && o->tid == curTid()) {
            next = h;
            break;
          }
        }
      activate(next, WA_ACTIVE);
    }
  }
  return TRUE;
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  auto w = get(hwnd);
  if (!w) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool was = (w->style & WS_VISIBLE) != 0;
  bool child = (w->style & WS_CHILD) != 0;
  UINT swp = SWP_NOMOVE | SWP_NOSIZE;
  if (child) swp |= SWP_NOZORDER | SWP_NOACTIVATE;
  switch (cmd) {
    case SW_HIDE:
      if (!was) return FALSE;
      sendLocal(hwnd, WM_SHOWWINDOW, FALSE, 0);
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | swp | SWP_NOZORDER | SWP_NOACTIVATE);
      return TRUE;
    case SW_SHOWMAXIMIZED: {
      if (!(w->style & WS_MAXIMIZE)) {
        if (hooksInstalled(WH_CBT) && callHooks(WH_CBT, HCBT_MINMAX, (WPARAM)hwnd, cmd)) return was;
        RECT r;
        if (child) GetClientRect(w->parent, &r);
        else r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        RECT b;
        frameSizes(w->style, w->exstyle, false, b);
        r.left -= b.left, r.right += b.right, r.bottom += b.left;
        r.top -= b.left;
        {
          Lock l(lock());
          if (!(w->style & WS_MINIMIZE)) w->normalRect = w->rcWindow;
          w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
        }
        if (!was) sendLocal(hwnd, WM_SHOWWINDOW, TRUE, 0);
        SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED | SWP_SHOWWINDOW | (child ? SWP_NOACTIVATE : 0));
        return was;
      }
      break;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: {
      if (!(w->style & WS_MINIMIZE)) {
        if (hooksInstalled(WH_CBT) && callHooks(WH_CBT, HCBT_MINMAX, (WPARAM)hwnd, cmd)) return was;
        {
          Lock l(lock());
          if (!(w->style & WS_MAXIMIZE)) w->normalRect = w->rcWindow;
          w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
        }
        if (!was) sendLocal(hwnd, WM_SHOWWINDOW, TRUE, 0);
        int mx = GetSystemMetrics(SM_CXMINIMIZED), my = GetSystemMetrics(SM_CYMINIMIZED);
        SetWindowPos(hwnd, nullptr, -32000, -32000, mx, my,
                     SWP_FRAMECHANGED | SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
        if (GetActiveWindow() == hwnd) activate(nullptr, WA_INACTIVE);
        return was;
      }
      break;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
      if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        RECT r;
        {
          Lock l(lock());
          r = w->normalRect;
          w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        }
        if (!was) sendLocal(hwnd, WM_SHOWWINDOW, TRUE, 0);
        SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED | SWP_SHOWWINDOW | (child ? SWP_NOACTIVATE | SWP_NOZORDER : 0));
        return was;
      }
      break;
  }
  // plain show
  bool noAct = cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE || cmd == SW_SHOWMINNOACTIVE;
  if (!was) {
    sendLocal(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if (!get(hwnd)) return FALSE;
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | swp | (noAct ? SWP_NOACTIVATE | SWP_NOZORDER : 0));
  } else if (!child && !noAct && GetActiveWindow() != hwnd) {
    activate(hwnd, WA_ACTIVE);
  }
  return was;
}

BOOL ShowWindowAsync(HWND hwnd, int cmd) {
  auto w = get(hwnd);
  if (!w) return FALSE;
  return ShowWindow(hwnd, cmd);
}

BOOL ShowOwnedPopups(HWND hwnd, BOOL show) {
  for (HWND h : childrenOf(desktop())) {
    auto o = get(h);
    if (o && o->owner == hwnd) ShowWindow(h, show ? SW_SHOWNA : SW_HIDE);
  }
  return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }
BOOL CloseWindow(HWND hwnd) { return ShowWindow(hwnd, SW_MINIMIZE), TRUE; }
BOOL OpenIcon(HWND hwnd) { return ShowWindow(hwnd, SW_RESTORE), TRUE; }

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
  auto w = get(hwnd);
  if (!w || !wp) return FALSE;
  Lock l(lock());
  wp->length = sizeof(*wp);
  wp->flags = 0;
  wp->showCmd = (w->style & WS_MAXIMIZE)   ? SW_SHOWMAXIMIZED
                : (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                : (w->style & WS_VISIBLE)  ? SW_SHOWNORMAL
                                           : SW_HIDE;
  wp->ptMinPosition = {-1, -1};
  wp->ptMaxPosition = {-1, -1};
  wp->rcNormalPosition = (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? w->normalRect : w->rcWindow;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
  auto w = get(hwnd);
  if (!w || !wp) return FALSE;
  const RECT& r = wp->rcNormalPosition;
  if (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) {
    Lock l(lock());
    w->normalRect = r;
  } else {
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(hwnd, wp->showCmd);
  return TRUE;
}

struct HDWP__ {
  std::vector<WINDOWPOS> v;
};
HDWP BeginDeferWindowPos(int) { return new HDWP__; }
HDWP DeferWindowPos(HDWP h, HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  if (!h) return nullptr;
  h->v.push_back(WINDOWPOS{hwnd, after, x, y, cx, cy, flags});
  return h;
}
BOOL EndDeferWindowPos(HDWP h) {
  if (!h) return FALSE;
  for (auto& p : h->v) SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags);
  delete h;
  return TRUE;
}

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
  if (rgn) DeleteObject(rgn);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return get(hwnd) ? 1 : 0;
}
int GetWindowRgn(HWND, HRGN) { return 0; /* ERROR: no region */ }

// ------------------------------------------------------------------ hit testing

static HWND childFromPoint(HWND parent, POINT screen, UINT flags, bool deep) {
  for (HWND h : childrenOf(parent)) {
    auto w = get(h);
    if (!w || w->messageOnly) continue;
    if ((flags & CWP_SKIPINVISIBLE) && !(w->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (w->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (w->exstyle & WS_EX_TRANSPARENT)) continue;
    RECT r = windowRectScreen(h);
    if (!PtInRect(&r, screen)) continue;
    if (!deep) return h;
    return h;
  }
  return nullptr;
}

HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
  if (!get(parent)) return nullptr;
  POINT s = pt;
  ClientToScreen(parent, &s);
  RECT c;
  GetClientRect(parent, &c);
  if (!PtInRect(&c, pt)) return nullptr;
  HWND h = childFromPoint(parent, s, flags, false);
  return h ? h : parent;
}
HWND ChildWindowFromPoint(HWND parent, POINT pt) { return ChildWindowFromPointEx(parent, pt, CWP_ALL); }
HWND RealChildWindowFromPoint(HWND parent, POINT pt) {
  return ChildWindowFromPointEx(parent, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
}

// Deepest visible window under a screen point, asking WM_NCHITTEST so that
// HTTRANSPARENT windows let the point through to what lies beneath.
namespace user {
thread_local HWND g_pointerTop = nullptr;

// From `parent` down: the deepest window under the point, or null.
static HWND hitTestFrom(HWND parent, POINT screen, UINT* code) {
  HWND found = nullptr;
  UINT ht = HTNOWHERE;
  for (;;) {
    HWND hit = nullptr;
    bool done = false;
    std::vector<HWND> order = childrenOf(parent);
    if (parent == desktop() && g_pointerTop) {
      // the window the display has the pointer in comes first
      auto it = std::find(order.begin(), order.end(), g_pointerTop);
      if (it != order.end()) std::rotate(order.begin(), it, it + 1);
    }
    for (HWND h : order) {
      auto w = get(h);
      if (!w || !(w->style & WS_VISIBLE)) continue;
      RECT r = windowRectScreen(h);
      if (!PtInRect(&r, screen)) continue;
      if (w->style & WS_DISABLED) {
        // a disabled window takes the point but not as a target of input
        hit = h;
        ht = HTERROR;
        break;
      }
      LRESULT c = SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
      if (c == HTTRANSPARENT) {
        // the window lets the point through, its children keep their own hits
        RECT client;
        GetClientRect(h, &client);
        MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&client), 2);
        UINT inner = HTNOWHERE;
        HWND child = PtInRect(&client, screen) ? hitTestFrom(h, screen, &inner) : nullptr;
        if (!child) continue;
        hit = child;
        ht = inner;
        done = true;
        break;
      }
      hit = h;
      ht = (UINT)c;
      break;
    }
    if (!hit) break;
    found = hit;
    if (done || ht != HTCLIENT) break;
    parent = hit;
  }
  if (code) *code = ht;
  return found;
}

HWND hitTest(POINT screen, UINT* code) { return hitTestFrom(desktop(), screen, code); }
}  // namespace user

HWND WindowFromPoint(POINT pt) { return hitTest(pt, nullptr); }

// The combo box answers CB_GETCOMBOBOXINFO itself.
BOOL GetComboBoxInfo(HWND hwndCombo, PCOMBOBOXINFO info) {
  if (!info || info->cbSize != sizeof(COMBOBOXINFO) || !IsWindow(hwndCombo)) return FALSE;
  return SendMessage(hwndCombo, CB_GETCOMBOBOXINFO, 0, (LPARAM)info) != 0;
}

#if defined(__SANITIZE_ADDRESS__)
// The copies of the window layer inside loaded libraries define the same
// globals as the program's and bind to the program's. The address checker's
// check of same-named globals would take every second definition for a
// clash of two objects, and it reads the descriptions of the globals of
// every library ever loaded, also of one unloaded since: a library loaded
// after another has gone would fail in it. So it is off, and libraries can
// be loaded and unloaded under the checker as in the plain build. Weak, so
// a program's own wins.
extern "C" __attribute__((weak, visibility("default"))) const char* __asan_default_options() {
  return "detect_odr_violation=0";
}
#endif
