#pragma once
// What the headless and the X parts of the presenter share: the surfaces
// and the one lock that guards them and every Xlib call.
#include <mutex>
#include <vector>

#include "platform/present.h"

struct PresentX;  // the X side of a surface (x11.cpp)

struct PresentSurface {
  void* window = nullptr;
  HBITMAP bitmap = nullptr;
  void* bits = nullptr;  // the bitmap's pixels, top-down, stride cx * 4
  int cx = 0, cy = 0;
  PresentX* x = nullptr;
  bool inputMethod = true;  // keys go through the X input method
  // layered: PRESENT_LAYERED_* flags, the key colour and the opacity
  DWORD layeredFlags = 0;
  COLORREF layeredKey = 0;
  BYTE layeredAlpha = 255;
};

namespace present {
std::mutex& lock();
std::vector<PresentSurface*>& surfaces();
bool live(PresentSurface* s);

// X side, called with the lock held; they do nothing when headless.
void xResized(PresentSurface* s);
void xDestroyed(PresentSurface* s);
void xPainting(PresentSurface* s, HDC dc, const RECT& part);  // a DC on `part` (surface coordinates)
void xPlaced(PresentSurface* s, HDC dc, const RECT& part);    // an open DC now paints `part` of `s`
void xInputMethodChanged(PresentSurface* s);
void xLayeredChanged(PresentSurface* s);
}  // namespace present
