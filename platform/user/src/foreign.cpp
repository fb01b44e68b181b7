// Windows of other processes of the suite made children of ours: the
// market program takes the trading client's main window into its trading
// area so. With X, the other program's top-level X window is put into the X
// window of our top-level window, over the new parent's client area, and
// follows that area and its visibility from the message loop; the other
// program goes on painting it and taking its input itself. Headless there
// is nothing to show it in, and SetParent fails as before.
#include "internal.h"
#include "platform/present.h"

#include <mutex>
#include <vector>

namespace user {
namespace {

struct Embedded {
  HWND foreign;
  unsigned long xwin;
  HWND parent;
  // what was last asked of the presenter
  HWND top = nullptr;
  RECT place{0, 0, 0, 0};
  bool shown = false;
  bool placed = false;
};

std::mutex g_mutex;
std::vector<Embedded> g_embedded;

// Places one window; false when its parent has gone.
bool place(Embedded& e) {
  if (!get(e.parent)) return false;
  HWND top = topLevel(e.parent);
  PresentSurface* surface = top ? PresentFindSurface(top) : nullptr;
  if (!surface) return true;  // not shown yet
  RECT client{0, 0, 0, 0};
  GetClientRect(e.parent, &client);
  const POINT origin = clientOrigin(e.parent);
  const RECT frame = windowRectScreen(top);
  const RECT area{origin.x - frame.left, origin.y - frame.top, origin.x - frame.left + client.right,
                  origin.y - frame.top + client.bottom};
  const bool shown = IsWindowVisible(e.parent) && client.right > 0 && client.bottom > 0;
  if (e.placed && e.top == top && EqualRect(&e.place, &area) && e.shown == shown) return true;
  if (PresentEmbedForeignWindow(surface, e.xwin, area.left, area.top, area.right - area.left, area.bottom - area.top,
                                shown ? TRUE : FALSE)) {
    e.placed = true;
    e.top = top;
    e.place = area;
    e.shown = shown;
  }
  return true;
}
}  // namespace

unsigned long topLevelXWindow(HWND h) {
  auto w = get(h);
  if (!w || w->parent != desktop() || w->messageOnly) return 0;
  PresentSurface* surface = PresentFindSurface(h);
  return surface ? PresentSurfaceXWindow(surface) : 0;
}

HWND embedForeign(HWND foreign, HWND parent) {
  std::lock_guard<std::mutex> l(g_mutex);
  for (size_t i = 0; i < g_embedded.size(); ++i)
    if (g_embedded[i].foreign == foreign) {
      if (!parent || parent == desktop()) {
        // back to the screen
        PresentReleaseForeignWindow(g_embedded[i].xwin);
        g_embedded.erase(g_embedded.begin() + (long)i);
        return parent ? parent : desktop();
      }
      if (!get(parent)) break;
      const HWND old = g_embedded[i].parent;
      g_embedded[i].parent = parent;
      g_embedded[i].placed = false;
      place(g_embedded[i]);
      return old;
    }
  int64_t xwin = 0;
  if (!parent || parent == desktop() || !get(parent) || !remoteQuery(foreign, QueryXWindow, &xwin) || !xwin) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  g_embedded.push_back(Embedded{foreign, (unsigned long)xwin, parent});
  place(g_embedded.back());
  return desktop();
}

void syncForeignWindows() {
  std::lock_guard<std::mutex> l(g_mutex);
  for (size_t i = 0; i < g_embedded.size();) {
    if (place(g_embedded[i])) {
      ++i;
      continue;
    }
    // the parent has gone: the window goes back to the screen
    PresentReleaseForeignWindow(g_embedded[i].xwin);
    g_embedded.erase(g_embedded.begin() + (long)i);
  }
}

}  // namespace user
