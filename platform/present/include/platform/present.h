#pragma once
// Where windows appear.
//
// Headless (the default with no X display, or with PLATFORM_HEADLESS=1):
// every top-level window owns a surface, an image of its whole window
// rectangle (non-client area included) kept as a 32-bit top-down bitmap.
// Nothing is shown; tests read pixels and save PNGs of windows.
//
// How the window layer uses it:
//   * When a top-level window is created (or a child becomes top-level through
//     SetParent), call PresentCreateSurface(hwnd, width, height) with the
//     window rectangle's size. On a size change call PresentResizeSurface
//     (the old picture is kept at the top-left, new parts are filled with
//     the COLOR_WINDOW colour until the next paint). DCs still open on the
//     old image keep drawing into it harmlessly; it is freed with the last
//     of them. On destruction (or when it becomes a child) call
//     PresentDestroySurface.
//   * GetDC/GetWindowDC/BeginPaint of any window, child or top-level: find its
//     top-level window's surface with PresentFindSurface(topLevelHwnd) and
//     call PresentCreateDC(surface, originX, originY, visibleRgn), where
//     (originX, originY) is the position of the DC's (0,0) inside the
//     top-level window's image (client origin for GetDC/BeginPaint, window
//     origin for GetWindowDC) and visibleRgn is the region the DC may paint,
//     in the DC's own coordinates (relative to that origin): the window's
//     client or window rectangle minus clipped children/siblings, intersected
//     with the update region for BeginPaint. The region is copied; pass NULL
//     for "everything from the origin on". ReleaseDC/EndPaint call DeleteDC.
//     Everything drawn through such a DC lands in the surface at once.
//   * PresentSavePNG(surface, rectOrNull, path) writes the image (or a part
//     of it, in surface coordinates, e.g. one control's window rectangle) as
//     a PNG; PresentGetPixel reads one pixel as a COLORREF.
//
// The window handle is passed as void* so that this header needs nothing of
// the window layer; the presenter never calls back into it.
//
// All functions are thread-safe; a surface must not be destroyed while one
// of its DCs is in use.
#include "platform/wingdi.h"

struct PresentSurface;

// TRUE when windows paint into images only (no X display, or
// PLATFORM_HEADLESS=1 in the environment). Headless is the only presenter
// built so far, so this answers TRUE with a display as well.
BOOL PresentIsHeadless();

// Creates the surface of a top-level window (cx, cy >= 1 are enforced).
// A second call for the same window resizes and returns the existing one.
PresentSurface* PresentCreateSurface(void* window, int cx, int cy);
BOOL PresentResizeSurface(PresentSurface* s, int cx, int cy);
void PresentDestroySurface(PresentSurface* s);
PresentSurface* PresentFindSurface(void* window);
void* PresentSurfaceWindow(PresentSurface* s);
SIZE PresentSurfaceSize(PresentSurface* s);
// The surface's bitmap (owned by the surface; don't delete or select it).
HBITMAP PresentSurfaceBitmap(PresentSurface* s);

// A DC drawing into the surface (see above). Free with DeleteDC.
HDC PresentCreateDC(PresentSurface* s, int originX, int originY, HRGN visible);

// Reading the picture back.
COLORREF PresentGetPixel(PresentSurface* s, int x, int y);  // CLR_INVALID outside
BOOL PresentSavePNG(PresentSurface* s, const RECT* part, LPCSTR path);
// Every live surface, in creation order; returns how many there are and
// fills up to `max` entries.
int PresentEnumSurfaces(PresentSurface** out, int max);

// Size of the virtual screen windows are placed on (default 1280 x 1024);
// GetSystemMetrics(SM_CXSCREEN/SM_CYSCREEN) answer it.
void PresentSetScreenSize(int cx, int cy);
