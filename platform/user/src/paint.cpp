// Update regions, WM_PAINT, device contexts of windows over the presenter's
// per-window images.
#include "internal.h"
#include "platform/present.h"

#include <algorithm>
#include <functional>

namespace user {

namespace {
// What a DC handed out for a window stands for: the window, its client area
// or the whole window, and (for a paint or erase DC) the client rectangle
// it is limited to. The DC is placed again from this when windows move.
struct WindowDC {
  // Null marks a display DC, which GetDC records for a null window; placeDC leaves such a DC where
  // it is.
  HWND h = nullptr;
  bool window = false;
  // Kept apart from the rectangle because an empty limit is a real one: BeginPaint on a window
  // with no update region passes 0,0,0,0, and that DC may paint nothing.
  bool limited = false;
  RECT limit{0, 0, 0, 0};
};
// Guards g_dcs only. placeDC copies its entry out and lets go of this mutex before it works out
// the place, which takes the window table's lock and calls the presenter.
std::mutex g_dcMutex;
std::unordered_map<HDC, WindowDC> g_dcs;

bool rectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

void ensureImage(HWND top) {
  RECT r = windowRectScreen(top);
  // An image is at least one pixel each way, so a window of no size still gets one: a window from
  // (100,50) to (100,80) gets an image of 1 by 30.
  int cx = std::max<int>(1, r.right - r.left), cy = std::max<int>(1, r.bottom - r.top);
  PresentSurface* s = PresentFindSurface(top);
  if (!s) {
    s = PresentCreateSurface(top, cx, cy);
    // A layered window's attributes may have been set before it had one.
    bool layered = false;
    COLORREF key = 0;
    BYTE alpha = 255;
    DWORD flags = 0;
    {
      // The lock covers just the copying of the attributes; the presenter is called after it is
      // released.
      Lock l(lock());
      if (auto w = get(top)) {
        layered = w->layeredSet && (w->exstyle & WS_EX_LAYERED);
        key = w->layeredKey, alpha = w->layeredAlpha, flags = w->layeredFlags;
      }
    }
    if (s && layered) PresentSetSurfaceLayered(s, key, alpha, flags);
    PlatformWindowsMoved();
  } else {
    SIZE sz = PresentSurfaceSize(s);
    if (sz.cx != cx || sz.cy != cy) {
      PresentResizeSurface(s, cx, cy);
      PlatformWindowsMoved();  // DCs on the old image move to the new one
    }
  }
}

void releaseImage(Wnd& w) {
  PresentSurface* s = PresentFindSurface(w.h);
  if (s) PresentDestroySurface(s);
  PlatformWindowsMoved();
}

// Region a DC of `h` may paint, in the coordinates of the top-level image.
static HRGN visibleRegion(HWND h, bool window, bool clipChildren) {
  // Window rectangles come in screen coordinates and are shifted by the top-level window's corner.
  // With that corner at (100,50), a child at (130,90) lies at (30,40) in the image. The caller
  // owns the region returned and must delete it.
  HWND top = topLevel(h);
  RECT topR = windowRectScreen(top);
  auto toTop = [&](RECT r) {
    OffsetRect(&r, -topR.left, -topR.top);
    return r;
  };
  // A hidden window gets an empty region, not null, so callers can combine, move and delete the
  // result as usual.
  if (!IsWindowVisible(h)) return CreateRectRgn(0, 0, 0, 0);
  RECT base;
  if (window) {
    base = toTop(windowRectScreen(h));
  } else {
    RECT c;
    GetClientRect(h, &c);
    POINT o = clientOrigin(h);
    OffsetRect(&c, o.x, o.y);
    base = toTop(c);
  }
  HRGN rgn = CreateRectRgnIndirect(&base);
  // ancestors clip to their client areas; clip-siblings windows exclude the
  // siblings above them
  HWND cur = h;
  // Climbs from the window to its top-level window. Each level first takes away the siblings
  // above, then cuts to the parent's client area, so something that hides an ancestor also hides
  // this window. Other top-level windows are not subtracted, since each has an image of its own.
  for (;;) {
    auto w = get(cur);
    if (!w) break;
    HWND p = w->parent;
    if (!p || p == desktop() || cur == top) break;
    if (w->style & WS_CLIPSIBLINGS) {
      for (HWND s : childrenOf(p)) {
        // Children are listed topmost first, so stopping here leaves the siblings underneath out
        // of the subtraction.
        if (s == cur) break;
        auto sw = get(s);
        if (!sw || !(sw->style & WS_VISIBLE)) continue;
        RECT sr = toTop(windowRectScreen(s));
        HRGN t = CreateRectRgnIndirect(&sr);
        CombineRgn(rgn, rgn, t, RGN_DIFF);
        DeleteObject(t);
      }
    }
    RECT pc;
    GetClientRect(p, &pc);
    POINT po = clientOrigin(p);
    OffsetRect(&pc, po.x, po.y);
    pc = toTop(pc);
    HRGN t = CreateRectRgnIndirect(&pc);
    CombineRgn(rgn, rgn, t, RGN_AND);
    DeleteObject(t);
    cur = p;
  }
  if (clipChildren) {
    for (HWND c : childrenOf(h)) {
      auto cw = get(c);
      if (!cw || !(cw->style & WS_VISIBLE)) continue;
      // The child's whole window rectangle is taken out, frame included, because the child paints
      // its own frame.
      RECT cr = toTop(windowRectScreen(c));
      HRGN t = CreateRectRgnIndirect(&cr);
      CombineRgn(rgn, rgn, t, RGN_DIFF);
      DeleteObject(t);
    }
  }
  return rgn;
}

// Where a DC of `h` draws now: its top-level window's image, the DC's origin
// in it and the region it may paint there (relative to the origin). False
// when the window or its image is gone.
static bool placeOf(const WindowDC& d, PresentSurface** surface, POINT* origin, HRGN* visible) {
  // On success the caller owns the region in `visible`; on failure none of the three outputs is
  // written.
  auto w = get(d.h);  // first: a window on its way out gets no new image
  HWND top = w ? topLevel(d.h) : nullptr;
  if (!top) return false;
  ensureImage(top);
  PresentSurface* s = PresentFindSurface(top);
  if (!s) return false;
  RECT topR = windowRectScreen(top);
  POINT o;
  if (d.window) {
    RECT r = windowRectScreen(d.h);
    o = {r.left - topR.left, r.top - topR.top};
  } else {
    POINT c = clientOrigin(d.h);
    o = {c.x - topR.left, c.y - topR.top};
  }
  HRGN vis = visibleRegion(d.h, d.window, (w->style & WS_CLIPCHILDREN) != 0);
  if (d.limited) {
    // The limit is in client coordinates even when the origin is the window's corner. With the
    // client area at (20,30) in the image, a limit of (5,5,50,40) becomes (25,35,70,70) there.
    POINT c = clientOrigin(d.h);
    RECT l = d.limit;
    OffsetRect(&l, c.x - topR.left, c.y - topR.top);
    HRGN t = CreateRectRgnIndirect(&l);
    CombineRgn(vis, vis, t, RGN_AND);
    DeleteObject(t);
  }
  // This has to come last: the steps above all combine regions in image coordinates, and only the
  // finished region is made relative to the DC's origin.
  OffsetRgn(vis, -o.x, -o.y);
  *surface = s;
  *origin = o;
  *visible = vis;
  return true;
}

// The placer of window DCs: a DC whose window moved, was sized, scrolled,
// shown, hidden or covered since it was last placed takes the window's place
// now. A DC of a window that is gone paints nothing.
static void placeDC(HDC dc) {
  WindowDC d;
  {
    std::lock_guard<std::mutex> g(g_dcMutex);
    auto it = g_dcs.find(dc);
    // Display DCs and DCs that were not handed out here keep the place they have.
    if (it == g_dcs.end() || !it->second.h) return;
    d = it->second;
  }
  PresentSurface* s = nullptr;
  POINT o{0, 0};
  HRGN vis = nullptr;
  if (placeOf(d, &s, &o, &vis)) {
    PresentPlaceDC(s, dc, o.x, o.y, vis);
  } else {
    vis = CreateRectRgn(0, 0, 0, 0);
    PlatformSetDCVisibleRgn(dc, 0, 0, vis);
  }
  // Both branches leave the region with this function, so it is deleted once for either.
  DeleteObject(vis);
}

static HDC makeDC(HWND h, bool window, const RECT* limitClient) {
  // The static's initialiser runs once, at the first call, so the placer is in place before the
  // first window DC exists. The comma expression only supplies a value to store.
  static const bool placerSet = (PlatformSetDCPlacer(placeDC), true);
  (void)placerSet;
  // The limit is copied, since the DC is placed again long after the caller's rectangle may be
  // gone.
  WindowDC d{h, window, limitClient != nullptr, limitClient ? *limitClient : RECT{0, 0, 0, 0}};
  // read first: a window that moves while the place is worked out places
  // the DC again at its first drawing
  const ULONGLONG placedAt = PlatformWindowsMovedCount();
  PresentSurface* s = nullptr;
  POINT o{0, 0};
  HRGN vis = nullptr;
  if (!placeOf(d, &s, &o, &vis)) return nullptr;
  HDC dc = PresentCreateDC(s, o.x, o.y, vis);
  DeleteObject(vis);
  if (dc) {
    PlatformFollowDC(dc, placedAt);
    std::lock_guard<std::mutex> g(g_dcMutex);
    g_dcs[dc] = d;
  }
  return dc;
}

// Takes a rectangle in client coordinates, or null for the whole client area, and cuts it to the
// client area. A hidden window collects nothing, and neither do its children, as the function
// returns before reaching them.
void invalidate(HWND h, const RECT* rc, bool erase, bool children, bool frame) {
  auto w = get(h);
  if (!w || h == desktop()) return;
  if (!IsWindowVisible(h)) return;
  RECT c;
  GetClientRect(h, &c);
  RECT r = rc ? *rc : c;
  IntersectRect(&r, &r, &c);
  {
    Lock l(lock());
    // Set even when the rectangle turns out empty: the frame lies outside the client area and may
    // need painting on its own.
    if (frame) w->ncpaint = true;
    if (!rectEmpty(r)) {
      // The update region is kept as one bounding rectangle. Adding (50,50,60,60) to (0,0,10,10)
      // gives (0,0,60,60), including the area between them.
      if (w->hasUpdate) UnionRect(&w->update, &w->update, &r);
      else w->update = r;
      w->hasUpdate = true;
      // A request to erase sticks: a later call without it does not take it back.
      if (erase) w->erase = true;
    }
  }
  if (w->q) {
    std::lock_guard<std::mutex> g(w->q->m);
    w->q->wake();
  }
  // A parent without WS_CLIPCHILDREN draws over its children, so they have to paint again even if
  // the caller did not ask for it.
  if (children || !(w->style & WS_CLIPCHILDREN)) {
    for (HWND k : childrenOf(h)) {
      auto kw = get(k);
      if (!kw || !(kw->style & WS_VISIBLE)) continue;
      RECT kr;
      {
        Lock l(lock());
        kr = kw->rcWindow;
      }
      RECT inter;
      // The child's rectangles are in this window's client coordinates, like `r`. For a child at
      // (10,10,60,60) with its client area at (12,12,58,58), an `r` of (0,0,30,30) gives
      // (10,10,30,30), then (-2,-2,18,18) for the child, which the recursive call cuts to
      // (0,0,18,18).
      if (!IntersectRect(&inter, &kr, &r)) continue;
      // to the child's client coordinates
      RECT kc;
      {
        Lock l(lock());
        kc = kw->rcClient;
      }
      OffsetRect(&inter, -kc.left, -kc.top);
      // A child whose window and client rectangles differ has a frame, and that is marked for
      // painting too.
      bool kframe = frame || !EqualRect(&kr, &kc);
      invalidate(k, &inter, erase, children, kframe);
    }
  }
}

// Null clears everything but the pending frame. A rectangle works only if it covers the whole
// update rectangle: with (10,10,50,50) pending, (0,0,60,60) removes it, while (10,10,50,40)
// changes nothing.
static void validate(HWND h, const RECT* rc) {
  auto w = get(h);
  if (!w) return;
  Lock l(lock());
  if (!rc) {
    w->hasUpdate = false;
    w->erase = false;
    w->internalPaint = false;
    return;
  }
  RECT r = *rc;
  // a rectangle that covers the update region removes it
  if (w->hasUpdate && r.left <= w->update.left && r.top <= w->update.top && r.right >= w->update.right &&
      r.bottom >= w->update.bottom) {
    w->hasUpdate = false;
    w->erase = false;
  }
}

// The first window of the thread's queue, in z-order from the desktop down,
// with something to paint. The walk holds the table's lock once and reads
// each window's children in place: a test that keeps a few hundred windows
// open asks this at every message it fetches.
static bool findPaint(const Queue& q, HWND top, HWND filter, HWND h, HWND* out) {
  auto w = get(h);
  if (!w) return false;
  // An invisible window ends the search of its whole branch, so a visible child of a hidden parent
  // is never reported.
  if (h != top && !(w->style & WS_VISIBLE)) return false;
  // Windows of other threads are not reported, but their children are still searched, as those may
  // belong to this thread. A pending frame counts only once the window is marked created.
  if (h != top && w->tid == q.tid && (w->hasUpdate || w->internalPaint || (w->ncpaint && w->created))) {
    if (!filter || filter == h || IsChild(filter, h)) {
      *out = h;
      return true;
    }
  }
  for (HWND k : w->children)
    if (findPaint(q, top, filter, k, out)) return true;
  return false;
}

bool anyPaint(Queue& q, HWND filter, HWND* out) {
  const HWND top = desktop();
  Lock l(lock());
  return findPaint(q, top, filter, top, out);
}

static void sendNcPaint(HWND h) {
  auto w = get(h);
  if (!w) return;
  bool nc;
  {
    Lock l(lock());
    nc = w->ncpaint;
    // Cleared before the message is sent, so a frame invalidated while the handler runs stays
    // pending. The lock is released first as well, because the window procedure may call back into
    // functions that take it.
    w->ncpaint = false;
  }
  if (nc) SendMessage(h, WM_NCPAINT, 1, 0);
}

void paintNow(HWND h) {
  // frame and background at once (the contents follow as WM_PAINT)
  auto w = get(h);
  if (!w) return;
  sendNcPaint(h);
  bool erase;
  {
    Lock l(lock());
    erase = w->erase && w->hasUpdate;
  }
  if (erase) {
    RECT u;
    {
      Lock l(lock());
      u = w->update;
    }
    HDC dc = makeDC(h, false, &u);
    if (dc) {
      // A zero answer leaves the erase flag set, so BeginPaint asks again. The update rectangle
      // stays either way, which is what keeps WM_PAINT coming.
      if (SendMessage(h, WM_ERASEBKGND, (WPARAM)dc, 0)) {
        Lock l(lock());
        w->erase = false;
      }
      ReleaseDC(h, dc);
    }
  }
}

}  // namespace user

using namespace user;

HDC GetDC(HWND hwnd) {
  if (!hwnd) {
    HDC dc = PlatformCreateDisplayDC();
    std::lock_guard<std::mutex> g(g_dcMutex);
    // Recorded without a window so that ReleaseDC, which refuses DCs it cannot find here, accepts
    // it.
    g_dcs[dc] = WindowDC{};
    return dc;
  }
  if (!get(hwnd)) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return makeDC(hwnd, false, nullptr);
}

HDC GetWindowDC(HWND hwnd) {
  if (!hwnd) return GetDC(nullptr);
  if (!get(hwnd)) return nullptr;
  return makeDC(hwnd, true, nullptr);
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
  HDC dc = (flags & DCX_WINDOW) ? GetWindowDC(hwnd) : GetDC(hwnd);
  if (dc && clip && (flags & DCX_INTERSECTRGN)) ExtSelectClipRgn(dc, clip, RGN_AND);
  if (dc && clip && (flags & DCX_EXCLUDERGN)) ExtSelectClipRgn(dc, clip, RGN_DIFF);
  return dc;
}

// The DC is found by its handle alone; the window argument is ignored. A second release of the
// same DC finds no entry and returns 0 without deleting anything.
int ReleaseDC(HWND, HDC hdc) {
  if (!hdc) return 0;
  {
    std::lock_guard<std::mutex> g(g_dcMutex);
    auto it = g_dcs.find(hdc);
    if (it == g_dcs.end()) return 0;
    g_dcs.erase(it);
  }
  DeleteDC(hdc);
  return 1;
}

HWND WindowFromDC(HDC hdc) {
  std::lock_guard<std::mutex> g(g_dcMutex);
  auto it = g_dcs.find(hdc);
  return it == g_dcs.end() ? nullptr : it->second.h;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  auto w = get(hwnd);
  if (!w || !ps) return nullptr;
  HideCaret(hwnd);
  sendNcPaint(hwnd);
  RECT u;
  bool erase;
  {
    Lock l(lock());
    // The pending state is taken and cleared before WM_ERASEBKGND goes out and before the caller
    // draws, so whatever is invalidated meanwhile belongs to the next WM_PAINT.
    u = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
    erase = w->erase;
    w->hasUpdate = false;
    w->erase = false;
    w->internalPaint = false;
  }
  *ps = PAINTSTRUCT{};
  ps->rcPaint = u;
  HDC dc = makeDC(hwnd, false, &u);
  ps->hdc = dc;
  ps->fErase = FALSE;
  // fErase becomes TRUE when the handler returns zero, which tells the caller to draw the
  // background itself.
  if (erase && dc) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, (WPARAM)dc, 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
  // Pairs with the HideCaret in BeginPaint.
  ShowCaret(hwnd);
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase) {
  if (!hwnd) {
    for (HWND h : allWindows()) {
      auto w = get(h);
      // With no window given, each child of the desktop is invalidated whole, with its frame and
      // children.
      if (w && w->parent == desktop()) invalidate(h, nullptr, erase, true, true);
    }
    return TRUE;
  }
  if (!get(hwnd)) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  invalidate(hwnd, rc, erase != FALSE, false, false);
  return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  if (!rgn) return InvalidateRect(hwnd, nullptr, erase);
  RECT r;
  // Only the region's bounding box is used, so an L-shaped region invalidates the full rectangle
  // around it.
  GetRgnBox(rgn, &r);
  return InvalidateRect(hwnd, &r, erase);
}

BOOL ValidateRect(HWND hwnd, const RECT* rc) {
  if (!get(hwnd)) return FALSE;
  validate(hwnd, rc);
  return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
  if (!rgn) return ValidateRect(hwnd, nullptr);
  RECT r;
  GetRgnBox(rgn, &r);
  return ValidateRect(hwnd, &r);
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rc, BOOL erase) {
  auto w = get(hwnd);
  if (!w) return FALSE;
  bool has;
  RECT u;
  {
    Lock l(lock());
    has = w->hasUpdate;
    u = w->update;
  }
  // Stored before paintNow runs, so the caller gets the rectangle as it was before the erase
  // handler could change it.
  if (rc) *rc = has ? u : RECT{0, 0, 0, 0};
  if (has && erase) paintNow(hwnd);
  return has;
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  RECT r;
  BOOL has = GetUpdateRect(hwnd, &r, erase);
  if (rgn) SetRectRgn(rgn, r.left, r.top, r.right, r.bottom);
  return has ? 2 /* SIMPLEREGION */ : NULLREGION;
}

// Sends WM_PAINT straight to the window procedure instead of waiting for the queue to run empty.
// Children are visited even when this window had nothing pending.
BOOL UpdateWindow(HWND hwnd) {
  auto w = get(hwnd);
  if (!w) return FALSE;
  bool need;
  {
    Lock l(lock());
    need = w->hasUpdate || w->internalPaint || w->ncpaint;
  }
  if (need && (w->style & WS_VISIBLE)) {
    SendMessage(hwnd, WM_PAINT, 0, 0);
    Lock l(lock());
    // The handler may have destroyed the window, hence the new lookup. A frame flag still set
    // after the handler is dropped here.
    if (get(hwnd)) w->ncpaint = false;
  }
  // child windows with pending paint follow, as RDW_UPDATENOW|RDW_ALLCHILDREN
  for (HWND k : childrenOf(hwnd)) UpdateWindow(k);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN rgn, UINT flags) {
  if (!hwnd) hwnd = nullptr;
  RECT r;
  const RECT* pr = rc;
  if (!pr && rgn) {
    GetRgnBox(rgn, &r);
    pr = &r;
  }
  // The order matters: invalidation comes before the two "now" steps, so RDW_INVALIDATE with
  // RDW_UPDATENOW paints what was just added. With no window given, the same rectangle is applied
  // in each top-level window's own client coordinates.
  auto apply = [&](HWND h) {
    if (flags & RDW_INVALIDATE)
      invalidate(h, pr, (flags & RDW_ERASE) != 0, (flags & RDW_ALLCHILDREN) != 0, (flags & RDW_FRAME) != 0);
    if (flags & RDW_INTERNALPAINT) {
      auto w = get(h);
      if (w) {
        {
          Lock l(lock());
          w->internalPaint = true;
        }
        if (w->q) {  // a thread waiting for messages takes it now
          std::lock_guard<std::mutex> g(w->q->m);
          w->q->wake();
        }
      }
    }
    if (flags & RDW_VALIDATE) validate(h, pr);
    if (flags & RDW_ERASENOW) paintNow(h);
    if (flags & RDW_UPDATENOW) UpdateWindow(h);
  };
  if (!hwnd) {
    for (HWND h : allWindows()) {
      auto w = get(h);
      if (w && w->parent == desktop()) apply(h);
    }
    return TRUE;
  }
  if (!get(hwnd)) return FALSE;
  apply(hwnd);
  return TRUE;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* rc, const RECT* clip, HRGN update, LPRECT rcUpdate,
                   UINT flags) {
  auto w = get(hwnd);
  if (!w) return 0;
  RECT c;
  GetClientRect(hwnd, &c);
  RECT area = rc ? *rc : c;
  if (clip) IntersectRect(&area, &area, clip);
  HDC dc = GetDC(hwnd);
  if (dc) {
    RECT src = area;
    // The area serves as both source and clip, so pixels pushed past its edge are dropped.
    ScrollDC(dc, dx, dy, &src, &area, nullptr, nullptr);
    ReleaseDC(hwnd, dc);
  }
  if (flags & SW_SCROLLCHILDREN || !rc) {
    for (HWND k : childrenOf(hwnd)) {
      auto kw = get(k);
      if (!kw) continue;
      RECT kr;
      {
        Lock l(lock());
        kr = kw->rcWindow;
      }
      // No redraw is asked for, because the children's pixels were already moved by the copy
      // above.
      SetWindowPos(k, nullptr, kr.left + dx, kr.top + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
  }
  // what scrolled into view
  RECT u = area;
  // For an area of (0,0,100,80), dx = 10 uncovers (0,0,10,80) and dx = -10 uncovers (90,0,100,80).
  // The min and max keep the strip inside the area when the scroll is longer than the area itself.
  if (dx > 0) u.right = std::min<LONG>(area.right, area.left + dx);
  else if (dx < 0) u.left = std::max<LONG>(area.left, area.right + dx);
  if (dy > 0) u.bottom = std::min<LONG>(area.bottom, area.top + dy);
  else if (dy < 0) u.top = std::max<LONG>(area.top, area.bottom + dy);
  // A diagonal scroll uncovers two strips in an L shape, which one rectangle cannot describe, so
  // the whole area is taken.
  if (dx && dy) u = area;
  if (rcUpdate) *rcUpdate = u;
  if (update) SetRectRgn(update, u.left, u.top, u.right, u.bottom);
  if (flags & SW_INVALIDATE) invalidate(hwnd, &u, (flags & SW_ERASE) != 0, false, false);
  return 2;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rc, const RECT* clip) {
  return ScrollWindowEx(hwnd, dx, dy, rc, clip, nullptr, nullptr,
                        SW_INVALIDATE | SW_ERASE | (rc ? 0 : SW_SCROLLCHILDREN)) != 0;
}

BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT* rc, const RECT* clip, HRGN update, LPRECT rcUpdate) {
  RECT src = rc ? *rc : RECT{0, 0, 0, 0};
  if (!rc) GetClipBox(hdc, &src);
  int w = src.right - src.left, h = src.bottom - src.top;
  if (w > 0 && h > 0) {
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP bmp = CreateCompatibleBitmap(hdc, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    // The source is copied out in full before anything is written back, so overlapping source and
    // target do no harm. The clip is set only afterwards and limits just the target; RestoreDC
    // then takes it off again.
    BitBlt(mem, 0, 0, w, h, hdc, src.left, src.top, SRCCOPY);
    int save = SaveDC(hdc);
    if (clip) IntersectClipRect(hdc, clip->left, clip->top, clip->right, clip->bottom);
    BitBlt(hdc, src.left + dx, src.top + dy, w, h, mem, 0, 0, SRCCOPY);
    RestoreDC(hdc, save);
    // The bitmap has to be selected out of the memory DC before it can be deleted.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
  }
  if (rcUpdate) *rcUpdate = src;
  if (update) SetRectRgn(update, src.left, src.top, src.right, src.bottom);
  return TRUE;
}

BOOL PrintWindow(HWND hwnd, HDC hdc, UINT) {
  if (!get(hwnd)) return FALSE;
  SendMessage(hwnd, WM_PRINT, (WPARAM)hdc, 0x1E);
  return TRUE;
}

BOOL FlashWindow(HWND, BOOL) { return FALSE; }
BOOL MessageBeep(UINT) { return TRUE; }

namespace platform {
namespace test {

static void paintAll() {
  // The limit of eight rounds ends the loop for a window that invalidates itself each time it
  // paints. Only the calling thread's queue is checked.
  for (int i = 0; i < 8; ++i) {
    Pump();
    HWND p;
    if (!anyPaint(*myQueue(), nullptr, &p)) break;
  }
}

void PaintPending() { paintAll(); }

bool SaveWindowPNG(HWND hwnd, LPCSTR path) {
  if (!get(hwnd)) return false;
  paintAll();
  HWND top = topLevel(hwnd);
  PresentSurface* s = PresentFindSurface(top);
  if (!s) return false;
  RECT topR = windowRectScreen(top);
  RECT r = windowRectScreen(hwnd);
  OffsetRect(&r, -topR.left, -topR.top);
  // A top-level window is saved as its whole image; for a child, the rectangle picks out its part
  // of that image.
  return PresentSavePNG(s, hwnd == top ? nullptr : &r, path) != FALSE;
}

COLORREF WindowPixel(HWND hwnd, int x, int y) {
  if (!get(hwnd)) return CLR_INVALID;
  paintAll();
  HWND top = topLevel(hwnd);
  PresentSurface* s = PresentFindSurface(top);
  if (!s) return CLR_INVALID;
  RECT topR = windowRectScreen(top);
  RECT r = windowRectScreen(hwnd);
  // The point counts from the window's corner, frame included, not from its client area. For a
  // child at (130,90) in a top-level window at (100,50), the point (5,5) reads image pixel
  // (35,45).
  return PresentGetPixel(s, r.left - topR.left + x, r.top - topR.top + y);
}

}  // namespace test
}  // namespace platform
