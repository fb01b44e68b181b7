// Layered windows: the attributes are kept with the window and handed to
// its surface, which shows them (the presenter) and which the screen's
// pixels are read through (the test interface).
#include "internal.h"
#include "platform/layered.h"
#include "platform/present.h"
#include "platform/sysmodule.h"
#include "platform/user_test.h"

using namespace user;

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  flags &= LWA_COLORKEY | LWA_ALPHA;
  {
    Lock l(lock());
    auto w = get(hwnd);
    if (!w) {
      setError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // Top-level windows only, and only once they are layered.
    if (!(w->exstyle & WS_EX_LAYERED) || w->parent != desktop()) {
      setError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    w->layeredSet = true;
    w->layeredKey = key & 0x00FFFFFF;
    w->layeredAlpha = alpha;
    w->layeredFlags = flags;
  }
  if (PresentSurface* s = PresentFindSurface(hwnd)) PresentSetSurfaceLayered(s, key, alpha, flags);
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
  Lock l(lock());
  auto w = get(hwnd);
  if (!w || !(w->exstyle & WS_EX_LAYERED) || !w->layeredSet) {
    setError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (key) *key = w->layeredKey;
  if (alpha) *alpha = w->layeredAlpha;
  if (flags) *flags = w->layeredFlags;
  return TRUE;
}

namespace user {
// Called from the window layer's start, so that this unit is linked and
// its exports are registered wherever windows are.
bool registerLayeredExports() {
  platform::RegisterSystemProc("user32", "SetLayeredWindowAttributes",
                               reinterpret_cast<void*>(&SetLayeredWindowAttributes));
  platform::RegisterSystemProc("user32", "GetLayeredWindowAttributes",
                               reinterpret_cast<void*>(&GetLayeredWindowAttributes));
  return true;
}
}  // namespace user

namespace platform {
namespace test {

void PaintPending();  // paint.cpp

namespace {
// The pixel at the screen point as the windows from `from` on in `tops`
// (top-level windows, topmost first) show it.
COLORREF screenFrom(const std::vector<HWND>& tops, size_t from, int x, int y) {
  for (size_t i = from; i < tops.size(); ++i) {
    HWND h = tops[i];
    if (!IsWindowVisible(h)) continue;
    const RECT r = windowRectScreen(h);
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
    PresentSurface* s = PresentFindSurface(h);
    if (!s) continue;
    const COLORREF c = PresentGetPixel(s, x - r.left, y - r.top);
    if (c == CLR_INVALID) continue;
    COLORREF key = 0;
    BYTE alpha = 255;
    DWORD flags = 0;
    PresentGetSurfaceLayered(s, &key, &alpha, &flags);
    if ((flags & PRESENT_LAYERED_COLORKEY) && c == key) continue;
    if (!(flags & PRESENT_LAYERED_ALPHA) || alpha == 255) return c;
    if (alpha == 0) continue;
    const COLORREF b = screenFrom(tops, i + 1, x, y);
    auto mix = [&](int top, int below) { return (top * alpha + below * (255 - alpha) + 127) / 255; };
    return RGB(mix(GetRValue(c), GetRValue(b)), mix(GetGValue(c), GetGValue(b)), mix(GetBValue(c), GetBValue(b)));
  }
  return GetSysColor(COLOR_DESKTOP);
}
}  // namespace

COLORREF ScreenPixel(int x, int y) {
  PaintPending();
  return screenFrom(childrenOf(desktop()), 0, x, y);
}

}  // namespace test
}  // namespace platform
