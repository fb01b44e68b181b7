// The X presenter: every shown surface is also an X window that shows its
// image. Input arrives as X events, turned into neutral records for the
// window layer. Every Xlib call is made here, under the presenter's lock.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <X11/extensions/shape.h>

#include "platform/winstr.h"
#include "surface.h"

struct PresentX {
  Window win = 0;
  XIC ic = nullptr;
  bool shown = false;   // asked to be shown
  bool mapped = false;  // the server says it is mapped
  bool popup = false;
  bool wantFocus = false;
  bool focused = false;  // X gave the window the keyboard
  int x = 0, y = 0;      // where the window layer has it (screen)
  // the geometry X has (as far as we know), and the request serial of our
  // last move or resize: configure events older than it are stale
  int kx = 0, ky = 0, kw = 0, kh = 0;
  unsigned long configSerial = 0;
  RECT dirty{0, 0, 0, 0};
  struct OpenDC {
    HDC dc;
    RECT part;
  };
  std::vector<OpenDC> dcs;  // DCs made on the surface that may still paint
  // the image's change count when it was last put, and whether what the
  // DCs paint is put once more after a change (see putLocked)
  DWORD changesPut = 0;
  bool onceMore = false;
  std::string title;  // UTF-8
  Window owner = 0;
  bool shaped = false;      // a shape of the colour key is set
  bool shapeStale = false;  // the picture or the key changed since
  // windows of other programs put inside this one, where they are and
  // whether they are mapped (as last asked of the server)
  struct Foreign {
    Window win;
    int x, y, cx, cy;
    bool shown;
  };
  std::vector<Foreign> foreign;
};

namespace {

using present::lock;
using present::surfaces;

struct XConn {
  Display* dpy = nullptr;
  int screen = 0;
  Window root = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  XIM im = nullptr;
  bool fastPixels = false;  // the visual takes our 0x00RRGGBB words as they are
  Atom wmProtocols = 0, wmDelete = 0, netWmName = 0, utf8 = 0, netWmPid = 0, wmType = 0, typeNormal = 0, typeDialog = 0,
       typePopup = 0, netWmOpacity = 0;
  bool shapes = false;  // the server has the SHAPE extension
  unsigned long lastFlush = 0, lastRead = 0;
  // the request number of our latest focus change: a FocusIn the server
  // made before it answers an older change and is not reported
  unsigned long focusSerial = 0;
  bool grabbed = false;  // the pointer, for a popup that has the capture
  // the CLIPBOARD selection: a window of our own owns it with the text the
  // layer's clipboard last closed with (UTF-8)
  Window clipWin = 0;
  Atom clipboard = 0, targets = 0, text = 0, clipProperty = 0;
  bool clipOwned = false;
  std::string clipText;
  // What a waiting thread watches: readable while the connection has
  // something to read or events wait in Xlib's queue already (read there by
  // a call that waited for a reply), which `queued` tells.
  int watch = -1, queued = -1;
};
XConn g;
std::atomic<int> g_mode{-1};   // -1 not decided yet, 0 headless, 1 X
std::atomic<int> g_watch{-1};  // g.watch, read without the lock by waiting threads

unsigned long nowMs() {
  using namespace std::chrono;
  return (unsigned long)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }  // windows going away while events fly

// The display is gone (its server ended, the session closed): the program
// ends at once, with a word on its error output. Xlib's own handler calls
// exit(), whose handlers destroy windows through this layer while the
// thread that met the loss may hold the layer's lock: the program would
// hang instead of ending.
int displayLost(Display*) {
  static const char text[] = "the X display was lost; the program ends\n";
  ssize_t written = write(2, text, sizeof text - 1);
  (void)written;
  _exit(1);
}

bool rectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

void addDirty(PresentX* x, const RECT& r) {
  if (rectEmpty(r)) return;
  if (rectEmpty(x->dirty)) x->dirty = r;
  else UnionRect(&x->dirty, &x->dirty, &r);
}

PresentSurface* byXWindow(Window w) {
  for (auto* s : surfaces())
    if (s->x && s->x->win == w) return s;
  return nullptr;
}

PresentX* xOf(PresentSurface* s) {
  if (!s->x) s->x = new PresentX();
  return s->x;
}

// Gives a window of another program back to the root window, where it is
// on the screen. Caller holds the lock.
void releaseForeignLocked(PresentX* x, size_t i) {
  const PresentX::Foreign f = x->foreign[i];
  x->foreign.erase(x->foreign.begin() + (long)i);
  int rx = 0, ry = 0;
  Window child;
  if (x->win) XTranslateCoordinates(g.dpy, x->win, g.root, f.x, f.y, &rx, &ry, &child);
  XSelectInput(g.dpy, f.win, NoEventMask);
  XReparentWindow(g.dpy, f.win, g.root, rx, ry);
  XRemoveFromSaveSet(g.dpy, f.win);
}

void releaseAllForeignLocked(PresentX* x) {
  while (!x->foreign.empty()) releaseForeignLocked(x, x->foreign.size() - 1);
}

// What happens to a window of another program inside ours: its program
// showing it while we keep it hidden (its parent is) is undone, and a
// window that is gone is forgotten. True when the event was about one.
bool foreignEventLocked(const XEvent& ev) {
  if (ev.type != MapNotify && ev.type != DestroyNotify) return false;
  const Window w = ev.type == MapNotify ? ev.xmap.window : ev.xdestroywindow.window;
  for (auto* s : surfaces()) {
    if (!s->x) continue;
    auto& list = s->x->foreign;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].win != w) continue;
      if (ev.type == DestroyNotify) list.erase(list.begin() + (long)i);
      else if (!list[i].shown) XUnmapWindow(g.dpy, w);
      return true;
    }
  }
  return false;
}

// Tells the waiting threads of events that wait in Xlib's queue, which no
// read of the connection shows them. Caller holds the lock.
void noteQueuedLocked() {
  if (!g.dpy || g.queued < 0 || XQLength(g.dpy) == 0) return;
  const uint64_t one = 1;
  ssize_t written = write(g.queued, &one, sizeof one);
  (void)written;  // a full counter tells them as well
}

// The presenter's lock, held by its entry points: events that their calls
// put into Xlib's queue are told as the lock is left.
struct XLock {
  std::lock_guard<std::mutex> held{lock()};
  ~XLock() { noteQueuedLocked(); }
};

void closeWatchLocked() {
  g_watch.store(-1);
  if (g.watch >= 0) close(g.watch);
  if (g.queued >= 0) close(g.queued);
  g.watch = g.queued = -1;
}

// Caller holds the lock.
void closeLocked() {
  if (!g.dpy) return;
  for (auto* s : surfaces()) {
    if (!s->x) continue;
    releaseAllForeignLocked(s->x);
    if (s->x->ic) XDestroyIC(s->x->ic);
    if (s->x->win) XDestroyWindow(g.dpy, s->x->win);
    delete s->x;
    s->x = nullptr;
  }
  if (g.im) XCloseIM(g.im);
  if (g.gc) XFreeGC(g.dpy, g.gc);
  XCloseDisplay(g.dpy);
  closeWatchLocked();
  g = XConn();
}

bool openLocked(const char* name) {
  closeLocked();
  static bool threads = (XInitThreads(), true);
  (void)threads;
  Display* d = XOpenDisplay(name);
  if (!d) return false;
  XSetErrorHandler(ignoreErrors);
  XSetIOErrorHandler(displayLost);
  // A write to a display that went away meets the handler above instead of
  // ending the program by the pipe signal (the sockets layer ignores it too).
  struct sigaction pipe {};
  if (sigaction(SIGPIPE, nullptr, &pipe) == 0 && pipe.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
  g.dpy = d;
  g.screen = DefaultScreen(d);
  g.root = RootWindow(d, g.screen);
  g.visual = DefaultVisual(d, g.screen);
  g.depth = DefaultDepth(d, g.screen);
  g.gc = XCreateGC(d, g.root, 0, nullptr);
  g.fastPixels = g.visual->c_class == TrueColor && (g.depth == 24 || g.depth == 32) && g.visual->red_mask == 0xFF0000 &&
                 g.visual->green_mask == 0xFF00 && g.visual->blue_mask == 0xFF;
  auto atom = [&](const char* n) { return XInternAtom(d, n, False); };
  g.wmProtocols = atom("WM_PROTOCOLS");
  g.wmDelete = atom("WM_DELETE_WINDOW");
  g.netWmName = atom("_NET_WM_NAME");
  g.utf8 = atom("UTF8_STRING");
  g.netWmPid = atom("_NET_WM_PID");
  g.wmType = atom("_NET_WM_WINDOW_TYPE");
  g.typeNormal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
  g.typeDialog = atom("_NET_WM_WINDOW_TYPE_DIALOG");
  g.typePopup = atom("_NET_WM_WINDOW_TYPE_POPUP_MENU");
  g.netWmOpacity = atom("_NET_WM_WINDOW_OPACITY");
  int shapeEvent = 0, shapeError = 0;
  g.shapes = XShapeQueryExtension(d, &shapeEvent, &shapeError) != False;
  g.clipboard = atom("CLIPBOARD");
  g.targets = atom("TARGETS");
  g.text = atom("TEXT");
  g.clipProperty = atom("PLATFORM_CLIPBOARD");
  // held keys repeat as presses only, as Windows repeats WM_KEYDOWN
  Bool supported = False;
  XkbSetDetectableAutoRepeat(d, True, &supported);
  // an input method (the built-in one composes; a server one from
  // XMODIFIERS types Chinese) for text in UTF-8
  XSetLocaleModifiers("");
  g.im = XOpenIM(d, nullptr, nullptr, nullptr);
  PlatformSetScreenSize(DisplayWidth(d, g.screen), DisplayHeight(d, g.screen));
  g.watch = epoll_create1(EPOLL_CLOEXEC);
  g.queued = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  epoll_event conn{}, queued{};
  conn.events = queued.events = EPOLLIN;
  conn.data.fd = ConnectionNumber(d);
  queued.data.fd = g.queued;
  if (g.watch < 0 || g.queued < 0 || epoll_ctl(g.watch, EPOLL_CTL_ADD, conn.data.fd, &conn) != 0 ||
      epoll_ctl(g.watch, EPOLL_CTL_ADD, g.queued, &queued) != 0)
    closeWatchLocked();  // (waits then see no descriptor: the display is not heard while they sleep)
  g_watch.store(g.watch);
  return true;
}

void decide() {
  if (g_mode.load() >= 0) return;
  std::lock_guard<std::mutex> l(lock());
  if (g_mode.load() >= 0) return;
  const char* h = std::getenv("PLATFORM_HEADLESS");
  const char* d = std::getenv("DISPLAY");
  bool x = !(h && std::strcmp(h, "1") == 0) && d && *d && openLocked(d);
  if (!x && d && *d && !(h && std::strcmp(h, "1") == 0))
    std::fprintf(stderr, "cannot open display %s; windows are not shown\n", d);
  g_mode.store(x ? 1 : 0);
}

bool xMode() {
  decide();
  return g_mode.load() == 1 && g.dpy;
}

void setTitleLocked(PresentX* x) {
  if (!x->win) return;
  const std::string& t = x->title;
  XChangeProperty(g.dpy, x->win, g.netWmName, g.utf8, 8, PropModeReplace, (const unsigned char*)t.data(),
                  (int)t.size());
  // WM_NAME for window managers that read only that; UTF-8 as most accept
  XChangeProperty(g.dpy, x->win, XA_WM_NAME, g.utf8, 8, PropModeReplace, (const unsigned char*)t.data(), (int)t.size());
}

long eventMask() {
  return ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
         StructureNotifyMask | FocusChangeMask;
}

void layeredLocked(PresentSurface* s);

void createWindowLocked(PresentSurface* s) {
  PresentX* x = s->x;
  XSetWindowAttributes a{};
  a.background_pixmap = None;  // the image covers everything: no clearing, no flicker
  a.bit_gravity = NorthWestGravity;
  a.override_redirect = x->popup ? True : False;
  a.event_mask = eventMask();
  x->win = XCreateWindow(g.dpy, g.root, x->x, x->y, (unsigned)s->cx, (unsigned)s->cy, 0, CopyFromParent, InputOutput,
                         CopyFromParent, CWBackPixmap | CWBitGravity | CWOverrideRedirect | CWEventMask, &a);
  x->kx = x->x, x->ky = x->y, x->kw = s->cx, x->kh = s->cy;
  x->configSerial = 0;
  XSetWMProtocols(g.dpy, x->win, &g.wmDelete, 1);
  XSizeHints* sh = XAllocSizeHints();
  sh->flags = USPosition | USSize | PPosition | PSize;
  sh->x = x->x, sh->y = x->y, sh->width = s->cx, sh->height = s->cy;
  XSetWMNormalHints(g.dpy, x->win, sh);
  XFree(sh);
  XWMHints* wh = XAllocWMHints();
  wh->flags = InputHint | StateHint;
  wh->input = True;
  wh->initial_state = NormalState;
  XSetWMHints(g.dpy, x->win, wh);
  XFree(wh);
  char name[64] = "program";
  if (FILE* f = std::fopen("/proc/self/comm", "r")) {
    if (std::fgets(name, sizeof name, f)) name[strcspn(name, "\n")] = 0;
    std::fclose(f);
  }
  XClassHint ch{name, name};
  XSetClassHint(g.dpy, x->win, &ch);
  long pid = (long)getpid();
  XChangeProperty(g.dpy, x->win, g.netWmPid, XA_CARDINAL, 32, PropModeReplace, (unsigned char*)&pid, 1);
  setTitleLocked(x);
  if (s->layeredFlags) x->shapeStale = true, layeredLocked(s);
  if (g.im) {
    x->ic = XCreateIC(g.im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, x->win, XNFocusWindow,
                      x->win, nullptr);
    if (x->ic) {
      long extra = 0;
      XGetICValues(x->ic, XNFilterEvents, &extra, nullptr);
      XSelectInput(g.dpy, x->win, eventMask() | extra);
    }
  }
}

// The layered attributes on the X window: the key colour's pixels cut out
// of its shape (drawn and pointer input alike), the opacity as the window
// manager's property. Caller holds the lock.
void layeredLocked(PresentSurface* s) {
  PresentX* x = s->x;
  if (!x || !x->win) return;
  if (s->layeredFlags & PRESENT_LAYERED_ALPHA) {
    unsigned long opacity = (unsigned long)s->layeredAlpha * 0x01010101UL;
    XChangeProperty(g.dpy, x->win, g.netWmOpacity, XA_CARDINAL, 32, PropModeReplace, (unsigned char*)&opacity, 1);
  } else {
    XDeleteProperty(g.dpy, x->win, g.netWmOpacity);
  }
  if (!g.shapes) return;
  if (!(s->layeredFlags & PRESENT_LAYERED_COLORKEY)) {
    if (x->shaped) {
      XShapeCombineMask(g.dpy, x->win, ShapeBounding, 0, 0, None, ShapeSet);
      XShapeCombineMask(g.dpy, x->win, ShapeInput, 0, 0, None, ShapeSet);
      x->shaped = false;
    }
    x->shapeStale = false;
    return;
  }
  if (!s->bits || s->cx < 1 || s->cy < 1) return;
  // a 1-bit mask: set where the pixel is not the key
  const int stride = (s->cx + 7) / 8;
  std::vector<char> mask(size_t(stride) * size_t(s->cy), 0);
  const COLORREF key = s->layeredKey;
  const uint32_t keyWord = ((uint32_t)GetRValue(key) << 16) | ((uint32_t)GetGValue(key) << 8) | GetBValue(key);
  const uint32_t* src = (const uint32_t*)s->bits;
  for (int yy = 0; yy < s->cy; yy++)
    for (int xx = 0; xx < s->cx; xx++)
      if ((src[size_t(yy) * size_t(s->cx) + size_t(xx)] & 0x00FFFFFF) != keyWord)
        mask[size_t(yy) * size_t(stride) + size_t(xx / 8)] |= char(1 << (xx % 8));
  Pixmap bits = XCreateBitmapFromData(g.dpy, x->win, mask.data(), (unsigned)s->cx, (unsigned)s->cy);
  XShapeCombineMask(g.dpy, x->win, ShapeBounding, 0, 0, bits, ShapeSet);
  XShapeCombineMask(g.dpy, x->win, ShapeInput, 0, 0, bits, ShapeSet);
  XFreePixmap(g.dpy, bits);
  x->shaped = true;
  x->shapeStale = false;
}

// Puts the dirty part of a surface to its window. Caller holds the lock.
void putLocked(PresentSurface* s) {
  PresentX* x = s->x;
  // What DCs painted (those still open, and those closed since the last
  // put) is put when the image changed since it was put, and once more at
  // the put after: a call of another thread that was drawing as the pixels
  // were read may have moved the count before it changed them.
  RECT painted{0, 0, 0, 0};
  auto& v = x->dcs;
  for (size_t i = 0; i < v.size();) {
    if (rectEmpty(painted)) painted = v[i].part;
    else UnionRect(&painted, &painted, &v[i].part);
    if (GetObjectType(v[i].dc) == OBJ_DC) ++i;
    else v.erase(v.begin() + long(i));
  }
  const DWORD changes = PlatformBitmapChangeCount(s->bitmap);
  const bool changed = changes != x->changesPut;
  if (changed || x->onceMore) addDirty(x, painted);
  x->onceMore = changed;
  x->changesPut = changes;
  RECT r = x->dirty;
  RECT all{0, 0, s->cx, s->cy};
  IntersectRect(&r, &r, &all);
  x->dirty = RECT{0, 0, 0, 0};
  // the shape follows the picture: it is cut again from what was painted
  if (x->win && (s->layeredFlags & PRESENT_LAYERED_COLORKEY) && (x->shapeStale || !rectEmpty(r))) layeredLocked(s);
  if (rectEmpty(r) || !x->win || !x->mapped || !s->bits) return;
  int w = r.right - r.left, h = r.bottom - r.top;
  if (g.fastPixels) {
    XImage* img = XCreateImage(g.dpy, g.visual, (unsigned)g.depth, ZPixmap, 0, (char*)s->bits, (unsigned)s->cx,
                               (unsigned)s->cy, 32, s->cx * 4);
    if (!img) return;
    img->byte_order = LSBFirst;  // the words are in the host's (little-endian) order
    XPutImage(g.dpy, x->win, g.gc, img, r.left, r.top, r.left, r.top, (unsigned)w, (unsigned)h);
    img->data = nullptr;
    XDestroyImage(img);
    return;
  }
  // another visual: convert pixel by pixel
  XImage* img = XCreateImage(g.dpy, g.visual, (unsigned)g.depth, ZPixmap, 0, nullptr, (unsigned)w, (unsigned)h, 32, 0);
  if (!img) return;
  img->data = (char*)std::malloc(size_t(img->bytes_per_line) * size_t(h));
  auto scale = [](unsigned v, unsigned long mask) -> unsigned long {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) shift++;
    unsigned long max = mask >> shift;
    return ((unsigned long)v * max / 255) << shift;
  };
  const uint32_t* src = (const uint32_t*)s->bits;
  for (int yy = 0; yy < h; yy++)
    for (int xx = 0; xx < w; xx++) {
      uint32_t p = src[size_t(r.top + yy) * size_t(s->cx) + size_t(r.left + xx)];
      unsigned long px = scale((p >> 16) & 0xFF, g.visual->red_mask) | scale((p >> 8) & 0xFF, g.visual->green_mask) |
                         scale(p & 0xFF, g.visual->blue_mask);
      XPutPixel(img, xx, yy, px);
    }
  XPutImage(g.dpy, x->win, g.gc, img, 0, 0, r.left, r.top, (unsigned)w, (unsigned)h);
  XDestroyImage(img);
}

void flushLocked() {
  for (auto* s : surfaces())
    if (s->x && s->x->win && (!rectEmpty(s->x->dirty) || !s->x->dcs.empty())) putLocked(s);
  XFlush(g.dpy);
  g.lastFlush = nowMs();
}

void focusLocked(PresentX* x) {
  if (!x->win) return;
  if (!x->mapped) {
    x->wantFocus = true;
    // the focus is this window's from now on, although the server gets
    // the change once the window is mapped: the answers to the changes
    // before (a window shown just before that the server focuses late)
    // are overtaken and must not activate their window again, which would
    // take the keyboard from this one before it has even shown
    g.focusSerial = NextRequest(g.dpy);
    return;
  }
  x->wantFocus = false;
  XRaiseWindow(g.dpy, x->win);
  // the windows it owns stay above it, in the order they are stacked in
  // (the window layer restacks them in its own order when it can)
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (XQueryTree(g.dpy, g.root, &root, &parent, &kids, &n)) {
    for (unsigned i = 0; i < n; ++i)
      for (auto* o : surfaces())
        if (o->x && o->x->win == kids[i] && o->x->shown && o->x->owner == x->win) XRaiseWindow(g.dpy, o->x->win);
    if (kids) XFree(kids);
  }
  g.focusSerial = NextRequest(g.dpy);
  XSetInputFocus(g.dpy, x->win, RevertToParent, CurrentTime);
}

// What a key types, in GBK: what the input method says, or the character of
// the keysym. Control combinations of printable characters type nothing (as
// on Windows), Delete neither.
std::string keyText(PresentSurface* s, XKeyEvent* ev, KeySym* effective) {
  PresentX* x = s->x;
  char buf[64];
  int n = 0;
  KeySym ks = NoSymbol;
  std::string utf8;
  if (x->ic && s->inputMethod) {
    Status st = 0;
    n = Xutf8LookupString(x->ic, ev, buf, sizeof buf - 1, &ks, &st);
    if (st == XBufferOverflow) n = 0;
    if (st == XLookupChars || st == XLookupBoth) utf8.assign(buf, size_t(std::max(0, n)));
  } else {
    n = XLookupString(ev, buf, sizeof buf - 1, &ks, nullptr);
    // Latin-1 bytes
    for (int i = 0; i < n; i++) {
      unsigned char c = (unsigned char)buf[i];
      if (c < 0x80) utf8 += char(c);
      else utf8 += char(0xC0 | (c >> 6)), utf8 += char(0x80 | (c & 0x3F));
    }
    if (utf8.empty() && (ks & 0xFF000000) == 0x01000000) {
      unsigned u = unsigned(ks & 0xFFFFFF);
      if (u < 0x800) utf8 += char(0xC0 | (u >> 6)), utf8 += char(0x80 | (u & 0x3F));
      else if (u < 0x10000)
        utf8 += char(0xE0 | (u >> 12)), utf8 += char(0x80 | ((u >> 6) & 0x3F)), utf8 += char(0x80 | (u & 0x3F));
    }
  }
  *effective = ks;
  if (utf8.empty() || utf8 == "\x7f") return std::string();
  bool ctrl = (ev->state & ControlMask) != 0, alt = (ev->state & Mod1Mask) != 0;
  if (ctrl && !alt && utf8.size() == 1 && (unsigned char)utf8[0] >= 0x20) return std::string();
  bool ok = false;
  std::string gbk = platform::Utf8ToGbk(utf8, &ok);
  return ok ? gbk : std::string();
}

void fill(PresentEvent& e, int type, PresentSurface* s) {
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.window = s->window;
}

void setText(PresentEvent& e, const std::string& t) {
  size_t n = std::min(t.size(), sizeof e.text - 1);
  // never split a double-byte character
  if (n < t.size() && n > 0) {
    size_t i = 0;
    while (i < n) i += platform::GbkCharLen(t.c_str() + i);
    if (i > n) n -= 1;
  }
  std::memcpy(e.text, t.data(), n);
  e.text[n] = 0;
}

// Turns one X event into records; returns how many it wrote (at most `room`).
bool imOff(Window w) {
  PresentSurface* s = byXWindow(w);
  return s && !s->inputMethod;
}

Window clipWindowLocked() {
  if (!g.clipWin) g.clipWin = XCreateSimpleWindow(g.dpy, g.root, -10, -10, 1, 1, 0, 0, 0);
  return g.clipWin;
}

// Another client asks for the text of the selection we own.
void answerSelectionLocked(const XSelectionRequestEvent& request) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = g.dpy;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  reply.property = None;
  const Atom property = request.property == None ? request.target : request.property;
  if (request.selection == g.clipboard && g.clipOwned) {
    if (request.target == g.targets) {
      Atom offered[] = {g.targets, g.utf8, XA_STRING, g.text};
      XChangeProperty(g.dpy, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(offered), 4);
      reply.property = property;
    } else if (request.target == g.utf8 || request.target == XA_STRING || request.target == g.text) {
      XChangeProperty(g.dpy, request.requestor, property, request.target == XA_STRING ? XA_STRING : g.utf8, 8,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(g.clipText.data()),
                      static_cast<int>(g.clipText.size()));
      reply.property = property;
    }
  }
  XSendEvent(g.dpy, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
  XFlush(g.dpy);
}

int translate(XEvent& ev, PresentEvent* out, int room) {
  if (room <= 0) return 0;
  PresentSurface* s = byXWindow(ev.xany.window);
  if (!s) return 0;
  PresentX* x = s->x;
  switch (ev.type) {
    case Expose: {
      RECT r{ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width, ev.xexpose.y + ev.xexpose.height};
      addDirty(x, r);
      return 0;
    }
    case MapNotify:
      x->mapped = true;
      addDirty(x, RECT{0, 0, s->cx, s->cy});
      if (x->wantFocus) focusLocked(x);
      return 0;
    case UnmapNotify:
      x->mapped = false;
      return 0;
    case ConfigureNotify: {
      if (ev.xconfigure.serial < x->configSerial) return 0;  // our own later request is on its way
      int rx = ev.xconfigure.x, ry = ev.xconfigure.y;
      if (!ev.xconfigure.send_event) {
        // real events are relative to the parent, which a window manager
        // may have put around the window
        Window child;
        XTranslateCoordinates(g.dpy, x->win, g.root, 0, 0, &rx, &ry, &child);
      }
      int w = ev.xconfigure.width, h = ev.xconfigure.height;
      x->kx = rx, x->ky = ry, x->kw = w, x->kh = h;
      if (rx == x->x && ry == x->y && w == s->cx && h == s->cy) return 0;
      if (!x->shown) return 0;
      fill(out[0], PRESENT_CONFIGURE, s);
      out[0].x = rx, out[0].y = ry, out[0].cx = w, out[0].cy = h;
      return 1;
    }
    case ClientMessage:
      if (ev.xclient.message_type == g.wmProtocols && (Atom)ev.xclient.data.l[0] == g.wmDelete) {
        fill(out[0], PRESENT_CLOSE, s);
        return 1;
      }
      return 0;
    case FocusIn:
      x->focused = true;
      if (x->ic && s->inputMethod) XSetICFocus(x->ic);
      if (ev.xfocus.mode == NotifyGrab || ev.xfocus.mode == NotifyUngrab || ev.xfocus.detail == NotifyPointer) return 0;
      // The focus we gave an earlier window: reporting it would activate
      // that window again, which sets the focus again, and two windows
      // would keep taking it from each other.
      if (ev.xfocus.serial < g.focusSerial) return 0;
      fill(out[0], PRESENT_FOCUS, s);
      return 1;
    case FocusOut:
      x->focused = false;
      if (x->ic) XUnsetICFocus(x->ic);
      return 0;
    case MotionNotify: {
      // only the latest of a run of moves matters
      while (XEventsQueued(g.dpy, QueuedAlready)) {
        XEvent next;
        XPeekEvent(g.dpy, &next);
        if (next.type != MotionNotify || next.xmotion.window != ev.xmotion.window) break;
        XNextEvent(g.dpy, &ev);
      }
      fill(out[0], PRESENT_MOUSEMOVE, s);
      out[0].x = ev.xmotion.x_root, out[0].y = ev.xmotion.y_root;
      return 1;
    }
    case ButtonPress:
    case ButtonRelease: {
      unsigned b = ev.xbutton.button;
      bool down = ev.type == ButtonPress;
      if (b == Button4 || b == Button5) {
        if (!down) return 0;
        fill(out[0], PRESENT_MOUSEWHEEL, s);
        out[0].delta = b == Button4 ? 120 : -120;
      } else if (b >= Button1 && b <= Button3) {
        fill(out[0], down ? PRESENT_MOUSEDOWN : PRESENT_MOUSEUP, s);
        out[0].button = b == Button1 ? 0 : b == Button3 ? 1 : 2;
      } else {
        return 0;
      }
      out[0].x = ev.xbutton.x_root, out[0].y = ev.xbutton.y_root;
      return 1;
    }
    case KeyPress:
    case KeyRelease: {
      KeySym eff = NoSymbol;
      std::string text;
      if (ev.type == KeyPress) text = keyText(s, &ev.xkey, &eff);
      else eff = XLookupKeysym(&ev.xkey, (ev.xkey.state & ShiftMask) ? 1 : 0);
      KeySym base = XLookupKeysym(&ev.xkey, 0);
      UINT vk = 0;
      if (eff >= XK_KP_Space && eff <= XK_KP_9) vk = PresentKeysymToVK(eff);  // the keypad as NumLock has it
      if (!vk) vk = PresentKeysymToVK(base);
      if (!vk) vk = PresentKeysymToVK(eff);
      if (!vk) {
        if (ev.type == KeyRelease || text.empty()) return 0;
        fill(out[0], PRESENT_TEXT, s);
        setText(out[0], text);
        return 1;
      }
      fill(out[0], ev.type == KeyPress ? PRESENT_KEYDOWN : PRESENT_KEYUP, s);
      out[0].vk = vk;
      setText(out[0], text);
      return 1;
    }
  }
  return 0;
}

}  // namespace

// ------------------------------------------------------------------ the presenter's side

namespace present {

void xResized(PresentSurface* s) {
  if (!s->x || !g.dpy) return;
  PresentX* x = s->x;
  addDirty(x, RECT{0, 0, s->cx, s->cy});
  if (x->win && (x->kw != s->cx || x->kh != s->cy)) {
    x->configSerial = NextRequest(g.dpy);
    XResizeWindow(g.dpy, x->win, (unsigned)s->cx, (unsigned)s->cy);
    x->kw = s->cx, x->kh = s->cy;
    XFlush(g.dpy);
    noteQueuedLocked();
  }
}

void xLayeredChanged(PresentSurface* s) {
  if (!s->x || !g.dpy) return;
  s->x->shapeStale = true;
  layeredLocked(s);
  XFlush(g.dpy);
  noteQueuedLocked();
}

void xInputMethodChanged(PresentSurface* s) {
  if (!s->x || !s->x->ic || !g.dpy || !s->x->focused) return;
  if (s->inputMethod) XSetICFocus(s->x->ic);
  else XUnsetICFocus(s->x->ic);
}

void xDestroyed(PresentSurface* s) {
  if (!s->x) return;
  if (g.dpy) {
    releaseAllForeignLocked(s->x);
    if (s->x->ic) XDestroyIC(s->x->ic);
    if (s->x->win) XDestroyWindow(g.dpy, s->x->win);
    XFlush(g.dpy);
    noteQueuedLocked();
  }
  delete s->x;
  s->x = nullptr;
}

void xPainting(PresentSurface* s, HDC dc, const RECT& part) {
  if (g_mode.load() != 1 || !g.dpy || rectEmpty(part)) return;
  PresentX* x = xOf(s);
  addDirty(x, part);
  if (x->dcs.size() < 64) x->dcs.push_back(PresentX::OpenDC{dc, part});
}

void xPlaced(PresentSurface* s, HDC dc, const RECT& part) {
  if (g_mode.load() != 1 || !g.dpy) return;
  // what it painted before is put once more, where it was
  for (auto* other : surfaces()) {
    if (!other->x) continue;
    auto& v = other->x->dcs;
    for (size_t i = 0; i < v.size();) {
      if (v[i].dc != dc) {
        ++i;
        continue;
      }
      addDirty(other->x, v[i].part);
      v.erase(v.begin() + long(i));
    }
  }
  xPainting(s, dc, part);
}

}  // namespace present

// ------------------------------------------------------------------ entry points

BOOL PresentIsHeadless() {
  decide();
  return g_mode.load() == 1 ? FALSE : TRUE;
}

int PresentEventDescriptor() {
  if (!xMode()) return -1;
  return g_watch.load();
}

BOOL PresentUseDisplay(LPCSTR name) {
  decide();
  XLock l;
  if (!name) {
    closeLocked();
    g_mode.store(0);
    PlatformSetScreenSize(1280, 1024);
    return TRUE;
  }
  bool ok = openLocked(name);
  g_mode.store(ok ? 1 : 0);
  if (!ok) PlatformSetScreenSize(1280, 1024);
  return ok ? TRUE : FALSE;
}

void PresentMoveSurface(PresentSurface* s, int x, int y) {
  if (!xMode()) return;
  XLock l;
  if (!present::live(s) || !g.dpy) return;
  PresentX* px = xOf(s);
  px->x = x, px->y = y;
  if (px->win && (px->kx != x || px->ky != y)) {
    px->configSerial = NextRequest(g.dpy);
    XMoveWindow(g.dpy, px->win, x, y);
    px->kx = x, px->ky = y;
    XFlush(g.dpy);
  }
}

void PresentShowSurface(PresentSurface* s, BOOL show, UINT flags, PresentSurface* owner) {
  if (!xMode()) return;
  XLock l;
  if (!present::live(s) || !g.dpy) return;
  PresentX* x = xOf(s);
  bool popup = (flags & PRESENT_POPUP) != 0;
  if (show) {
    if (!x->win) {
      x->popup = popup;
      createWindowLocked(s);
    } else if (!x->shown && x->popup != popup) {
      XSetWindowAttributes a{};
      a.override_redirect = popup ? True : False;
      XChangeWindowAttributes(g.dpy, x->win, CWOverrideRedirect, &a);
      x->popup = popup;
    }
    Window ow = owner && present::live(owner) && owner->x ? owner->x->win : 0;
    if (!popup && ow != x->owner) {
      if (ow) XSetTransientForHint(g.dpy, x->win, ow);
      else XDeleteProperty(g.dpy, x->win, XA_WM_TRANSIENT_FOR);
      Atom type = ow ? g.typeDialog : g.typeNormal;
      XChangeProperty(g.dpy, x->win, g.wmType, XA_ATOM, 32, PropModeReplace, (unsigned char*)&type, 1);
    } else if (popup) {
      XChangeProperty(g.dpy, x->win, g.wmType, XA_ATOM, 32, PropModeReplace, (unsigned char*)&g.typePopup, 1);
    }
    x->owner = ow;
    if (!x->shown) {
      // the position may have changed while it was hidden
      if (x->kx != x->x || x->ky != x->y || x->kw != s->cx || x->kh != s->cy) {
        x->configSerial = NextRequest(g.dpy);
        XMoveResizeWindow(g.dpy, x->win, x->x, x->y, (unsigned)s->cx, (unsigned)s->cy);
        x->kx = x->x, x->ky = x->y, x->kw = s->cx, x->kh = s->cy;
      }
      XMapRaised(g.dpy, x->win);
    }
    x->shown = true;
    addDirty(x, RECT{0, 0, s->cx, s->cy});
  } else if (x->win && x->shown) {
    x->shown = false;
    x->wantFocus = false;
    if (x->popup) XUnmapWindow(g.dpy, x->win);
    else XWithdrawWindow(g.dpy, x->win, g.screen);
  }
  XFlush(g.dpy);
}

void PresentSetSurfaceTitle(PresentSurface* s, LPCSTR gbk) {
  if (!xMode()) return;
  XLock l;
  if (!present::live(s) || !g.dpy) return;
  PresentX* x = xOf(s);
  std::string t = platform::GbkToUtf8(gbk ? gbk : "");
  if (t == x->title) return;
  x->title = t;
  setTitleLocked(x);
  if (x->win) XFlush(g.dpy);
}

void PresentActivateSurface(PresentSurface* s) {
  if (!xMode()) return;
  XLock l;
  if (!present::live(s) || !g.dpy || !s->x || !s->x->shown) return;
  focusLocked(s->x);
  XFlush(g.dpy);
}

void PresentRaiseSurfaces(PresentSurface* const* bottomFirst, int n) {
  if (!xMode()) return;
  XLock l;
  if (!g.dpy) return;
  for (int i = 0; i < n; ++i) {
    PresentSurface* s = bottomFirst[i];
    if (present::live(s) && s->x && s->x->win && s->x->shown) XRaiseWindow(g.dpy, s->x->win);
  }
  XFlush(g.dpy);
}

BOOL PresentSurfaceShown(PresentSurface* s) {
  if (!xMode()) return FALSE;
  XLock l;
  return present::live(s) && s->x && s->x->shown;
}

void PresentCaptureSurface(PresentSurface* s) {
  if (!xMode()) return;
  XLock l;
  if (!g.dpy) return;
  bool grab = present::live(s) && s->x && s->x->win && s->x->shown && s->x->popup;
  if (grab) {
    XGrabPointer(g.dpy, s->x->win, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
    g.grabbed = true;
  } else if (g.grabbed) {
    XUngrabPointer(g.dpy, CurrentTime);
    g.grabbed = false;
  }
  XFlush(g.dpy);
}

namespace {
// Whether the window manager lists the atom among what it supports.
bool wmSupportsLocked(Atom wanted) {
  Atom supported = XInternAtom(g.dpy, "_NET_SUPPORTED", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(g.dpy, g.root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after, &data) !=
          Success ||
      !data)
    return false;
  bool found = false;
  if (format == 32)
    for (unsigned long i = 0; i < count && !found; i++) found = ((Atom*)data)[i] == wanted;
  XFree(data);
  return found;
}
}  // namespace

BOOL PresentBeginMoveSurface(PresentSurface* s, int screenX, int screenY) {
  if (!xMode()) return FALSE;
  XLock l;
  if (!present::live(s) || !s->x || !s->x->win || !s->x->shown || s->x->popup) return FALSE;
  Atom moveResize = XInternAtom(g.dpy, "_NET_WM_MOVERESIZE", False);
  if (!wmSupportsLocked(moveResize)) return FALSE;
  // The window manager grabs the pointer itself: ours must go first.
  XUngrabPointer(g.dpy, CurrentTime);
  g.grabbed = false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = s->x->win;
  e.xclient.message_type = moveResize;
  e.xclient.format = 32;
  e.xclient.data.l[0] = screenX;
  e.xclient.data.l[1] = screenY;
  e.xclient.data.l[2] = 8;  // _NET_WM_MOVERESIZE_MOVE
  e.xclient.data.l[3] = Button1;
  e.xclient.data.l[4] = 1;  // a normal application
  XSendEvent(g.dpy, g.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(g.dpy);
  return TRUE;
}

unsigned long PresentSurfaceXWindow(PresentSurface* s) {
  if (!xMode()) return 0;
  XLock l;
  if (!present::live(s) || !s->x) return 0;
  return s->x->win;
}

BOOL PresentEmbedForeignWindow(PresentSurface* s, unsigned long foreign, int x, int y, int cx, int cy, BOOL shown) {
  if (!xMode() || !foreign) return FALSE;
  XLock l;
  if (!present::live(s) || !g.dpy || !s->x || !s->x->win) return FALSE;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(g.dpy, (Window)foreign, &attributes)) return FALSE;  // gone
  if (cx < 1) cx = 1;
  if (cy < 1) cy = 1;
  // a window is inside one surface at a time
  for (auto* other : surfaces())
    if (other != s && other->x)
      for (size_t i = 0; i < other->x->foreign.size(); ++i)
        if (other->x->foreign[i].win == foreign) releaseForeignLocked(other->x, i);
  PresentX* px = s->x;
  PresentX::Foreign* f = nullptr;
  for (auto& entry : px->foreign)
    if (entry.win == foreign) f = &entry;
  if (!f) {
    // back to the root when our connection ends before we give it back
    XAddToSaveSet(g.dpy, (Window)foreign);
    XSelectInput(g.dpy, (Window)foreign, StructureNotifyMask);
    XReparentWindow(g.dpy, (Window)foreign, px->win, x, y);
    XResizeWindow(g.dpy, (Window)foreign, (unsigned)cx, (unsigned)cy);
    if (shown) XMapRaised(g.dpy, (Window)foreign);
    else XUnmapWindow(g.dpy, (Window)foreign);
    px->foreign.push_back(PresentX::Foreign{(Window)foreign, x, y, cx, cy, shown != FALSE});
  } else {
    if (f->x != x || f->y != y || f->cx != cx || f->cy != cy)
      XMoveResizeWindow(g.dpy, f->win, x, y, (unsigned)cx, (unsigned)cy);
    if (f->shown != (shown != FALSE)) {
      if (shown) XMapRaised(g.dpy, f->win);
      else XUnmapWindow(g.dpy, f->win);
    }
    *f = PresentX::Foreign{(Window)foreign, x, y, cx, cy, shown != FALSE};
  }
  XFlush(g.dpy);
  return TRUE;
}

void PresentReleaseForeignWindow(unsigned long foreign) {
  if (!xMode() || !foreign) return;
  XLock l;
  if (!g.dpy) return;
  for (auto* s : surfaces())
    if (s->x)
      for (size_t i = 0; i < s->x->foreign.size(); ++i)
        if (s->x->foreign[i].win == foreign) {
          releaseForeignLocked(s->x, i);
          XFlush(g.dpy);
          return;
        }
}

int PresentPollEvents(PresentEvent* out, int max, BOOL idle) {
  if (!xMode()) return 0;
  XLock l;
  if (!g.dpy) return 0;
  int n = 0;
  unsigned long t = nowMs();
  if (idle || t - g.lastRead >= 2) {
    g.lastRead = t;
    while (n < max && XPending(g.dpy)) {
      XEvent ev;
      XNextEvent(g.dpy, &ev);
      // Keys of a surface without its input method are not offered to it.
      const bool plainKey = (ev.type == KeyPress || ev.type == KeyRelease) && imOff(ev.xany.window);
      if (!plainKey && XFilterEvent(&ev, None)) continue;
      if (ev.type == SelectionRequest) {
        answerSelectionLocked(ev.xselectionrequest);
        continue;
      }
      if (ev.type == SelectionClear && ev.xselectionclear.window == g.clipWin) {
        g.clipOwned = false;
        continue;
      }
      if (foreignEventLocked(ev)) continue;
      n += translate(ev, out + n, max - n);
    }
    // what is left in Xlib's queue (more than `max`) is told again as the
    // lock is left
    uint64_t count;
    if (g.queued >= 0)
      while (read(g.queued, &count, sizeof count) > 0) {
      }
  }
  if (idle || t - g.lastFlush >= 50) flushLocked();
  return n;
}

UINT PresentKeysymToVK(unsigned long ks) {
  if (ks >= XK_a && ks <= XK_z) return UINT('A' + (ks - XK_a));
  if (ks >= XK_A && ks <= XK_Z) return UINT(ks);
  if (ks >= XK_0 && ks <= XK_9) return UINT(ks);
  if (ks >= XK_F1 && ks <= XK_F24) return UINT(0x70 + (ks - XK_F1));
  if (ks >= XK_KP_0 && ks <= XK_KP_9) return UINT(0x60 + (ks - XK_KP_0));
  switch (ks) {
    case XK_space:
      return 0x20;
    case XK_Return:
    case XK_KP_Enter:
      return 0x0D;
    case XK_Escape:
      return 0x1B;
    case XK_Tab:
    case XK_ISO_Left_Tab:
      return 0x09;
    case XK_BackSpace:
      return 0x08;
    case XK_Left:
    case XK_KP_Left:
      return 0x25;
    case XK_Up:
    case XK_KP_Up:
      return 0x26;
    case XK_Right:
    case XK_KP_Right:
      return 0x27;
    case XK_Down:
    case XK_KP_Down:
      return 0x28;
    case XK_Home:
    case XK_KP_Home:
      return 0x24;
    case XK_End:
    case XK_KP_End:
      return 0x23;
    case XK_Prior:
    case XK_KP_Prior:
      return 0x21;
    case XK_Next:
    case XK_KP_Next:
      return 0x22;
    case XK_Insert:
    case XK_KP_Insert:
      return 0x2D;
    case XK_Delete:
    case XK_KP_Delete:
      return 0x2E;
    case XK_KP_Begin:
      return 0x0C;  // VK_CLEAR
    case XK_Shift_L:
    case XK_Shift_R:
      return 0x10;
    case XK_Control_L:
    case XK_Control_R:
      return 0x11;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
      return 0x12;
    case XK_Pause:
      return 0x13;
    case XK_Caps_Lock:
      return 0x14;
    case XK_Print:
      return 0x2C;
    case XK_Super_L:
      return 0x5B;
    case XK_Super_R:
      return 0x5C;
    case XK_Menu:
      return 0x5D;
    case XK_KP_Multiply:
      return 0x6A;
    case XK_KP_Add:
      return 0x6B;
    case XK_KP_Separator:
      return 0x6C;
    case XK_KP_Subtract:
      return 0x6D;
    case XK_KP_Decimal:
      return 0x6E;
    case XK_KP_Divide:
      return 0x6F;
    case XK_Num_Lock:
      return 0x90;
    case XK_Scroll_Lock:
      return 0x91;
    case XK_semicolon:
    case XK_colon:
      return 0xBA;
    case XK_equal:
    case XK_plus:
      return 0xBB;
    case XK_comma:
    case XK_less:
      return 0xBC;
    case XK_minus:
    case XK_underscore:
      return 0xBD;
    case XK_period:
    case XK_greater:
      return 0xBE;
    case XK_slash:
    case XK_question:
      return 0xBF;
    case XK_grave:
    case XK_asciitilde:
      return 0xC0;
    case XK_bracketleft:
    case XK_braceleft:
      return 0xDB;
    case XK_backslash:
    case XK_bar:
      return 0xDC;
    case XK_bracketright:
    case XK_braceright:
      return 0xDD;
    case XK_apostrophe:
    case XK_quotedbl:
      return 0xDE;
  }
  return 0;
}

// ------------------------------------------------------------------ clipboard

BOOL PresentSetClipboardText(LPCSTR gbk) {
  if (!xMode()) return FALSE;
  XLock l;
  if (!g.dpy) return FALSE;
  if (!gbk) {
    if (g.clipOwned && XGetSelectionOwner(g.dpy, g.clipboard) == g.clipWin)
      XSetSelectionOwner(g.dpy, g.clipboard, None, CurrentTime);
    g.clipOwned = false;
    g.clipText.clear();
    XFlush(g.dpy);
    return TRUE;
  }
  g.clipText = platform::GbkToUtf8(gbk);
  XSetSelectionOwner(g.dpy, g.clipboard, clipWindowLocked(), CurrentTime);
  g.clipOwned = XGetSelectionOwner(g.dpy, g.clipboard) == g.clipWin;
  XFlush(g.dpy);
  return g.clipOwned ? TRUE : FALSE;
}

int PresentReadClipboardText(char* out, int size) {
  if (!xMode()) return -1;
  XLock l;
  if (!g.dpy) return -1;
  const Window owner = XGetSelectionOwner(g.dpy, g.clipboard);
  if (owner == None || (g.clipWin && owner == g.clipWin)) return -1;
  const Window window = clipWindowLocked();
  XDeleteProperty(g.dpy, window, g.clipProperty);
  XConvertSelection(g.dpy, g.clipboard, g.utf8, g.clipProperty, window, CurrentTime);
  XFlush(g.dpy);
  // The owner answers within a second or not at all. Each look reads what
  // the connection has (other events stay queued for the message loops, who
  // hear of them as the lock is left); between looks the connection is
  // waited on.
  XEvent ev;
  bool answered = false;
  const unsigned long until = nowMs() + 1000;
  for (;;) {
    if (XCheckTypedWindowEvent(g.dpy, window, SelectionNotify, &ev)) {
      answered = true;
      break;
    }
    const unsigned long t = nowMs();
    if (t >= until) break;
    pollfd pf{ConnectionNumber(g.dpy), POLLIN, 0};
    if (poll(&pf, 1, int(until - t)) < 0 && errno != EINTR) break;
  }
  if (!answered || ev.xselection.property == None) return -1;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, rest = 0;
  unsigned char* data = nullptr;
  constexpr long kMostWords = 4L << 20;  // 16 MiB of text
  if (XGetWindowProperty(g.dpy, window, g.clipProperty, 0, kMostWords, True, AnyPropertyType, &type, &format, &items,
                         &rest, &data) != Success)
    return -1;
  std::string text;
  if (data && format == 8) text.assign(reinterpret_cast<const char*>(data), items);
  if (data) XFree(data);
  const std::string gbk = type == g.utf8 ? platform::Utf8ToGbk(text) : text;
  if (out && size > 0) {
    const size_t copied = std::min(gbk.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, gbk.data(), copied);
    out[copied] = 0;
  }
  return static_cast<int>(gbk.size());
}
