#pragma once
// Where windows appear.
//
// Headless (the default with no X display, or with PLATFORM_HEADLESS=1):
// every top-level window owns a surface, an image of its whole window
// rectangle (non-client area included) kept as a 32-bit top-down bitmap.
// Nothing is shown; tests read pixels and save PNGs of windows.
//
// X11 (DISPLAY set and PLATFORM_HEADLESS not 1): the surfaces are the same
// and painted the same way; each shown surface also has an X window of its
// own that shows the image. A DC made on a surface marks the part it may
// paint as dirty; PresentPollEvents puts dirty parts to the X windows and
// turns X events into the neutral records below, which the window layer
// feeds into its input road. Xlib is called only by this module, under its
// lock.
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
// PLATFORM_HEADLESS=1 in the environment, or the display cannot be opened).
// Decided at the first call; PresentUseDisplay changes it.
BOOL PresentIsHeadless();

// Switches to the X presenter on display `name` (e.g. ":5"), or back to
// headless with NULL, whatever the environment says. Surfaces that are
// shown get their X windows at the next PresentShowSurface. Returns FALSE
// when the display cannot be opened (the presenter stays headless then).
// Meant for tests and for programs that choose their display themselves.
BOOL PresentUseDisplay(LPCSTR name);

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
// Gives a DC made by PresentCreateDC (on this surface or another) a new
// place on surface `s`, arguments as there: the window layer's placer calls
// it for a DC whose window moved, was sized or changed its visible region.
BOOL PresentPlaceDC(PresentSurface* s, HDC dc, int originX, int originY, HRGN visible);

// Reading the picture back.
COLORREF PresentGetPixel(PresentSurface* s, int x, int y);  // CLR_INVALID outside
BOOL PresentSavePNG(PresentSurface* s, const RECT* part, LPCSTR path);
// Every live surface, in creation order; returns how many there are and
// fills up to `max` entries.
int PresentEnumSurfaces(PresentSurface** out, int max);

// ---- placing surfaces on the screen (no-ops when headless) ----
// The window layer reports where a top-level window is (screen coordinates
// of its window rectangle; the size is the surface's), whether it is shown,
// and its caption (GBK). PRESENT_POPUP: a window without a caption (menus,
// drop-downs, tooltips) that bypasses the window manager; otherwise an
// ordinary top-level X window, kept above `owner` when that is given.
#define PRESENT_POPUP 0x0001
void PresentMoveSurface(PresentSurface* s, int x, int y);
void PresentShowSurface(PresentSurface* s, BOOL show, UINT flags, PresentSurface* owner);
void PresentSetSurfaceTitle(PresentSurface* s, LPCSTR gbk);
// The window became the active one: raise it and give it the keyboard.
void PresentActivateSurface(PresentSurface* s);
// Raises the shown surfaces one after another, so that they end on top in
// the given order, the last topmost (an owner's windows above it, in the
// window layer's order).
void PresentRaiseSurfaces(PresentSurface* const* bottomFirst, int n);
// Whether the surface's window is shown on the display (FALSE headless).
BOOL PresentSurfaceShown(PresentSurface* s);
// The mouse is captured by a window of this surface (NULL: released). For a
// popup the pointer is grabbed, so that a click anywhere on the screen
// reaches it (a menu closes when the user clicks elsewhere).
void PresentCaptureSurface(PresentSurface* s);
// Hands a move of the window with the mouse (left button held since the
// screen point) to the window manager, when there is one that offers it
// (_NET_WM_MOVERESIZE); FALSE otherwise (headless, no window manager), and
// the window layer moves the window itself.
BOOL PresentBeginMoveSurface(PresentSurface* s, int screenX, int screenY);
// Whether keys typed into the surface go through the X input method (the
// default) or are read as plain keys, as for a password edit that has its
// input context detached (ImmAssociateContext with none); the window layer
// sets it as the focus moves.
void PresentSetSurfaceInputMethod(PresentSurface* s, BOOL on);
BOOL PresentSurfaceInputMethod(PresentSurface* s);
// A layered window (WS_EX_LAYERED, SetLayeredWindowAttributes): with
// PRESENT_LAYERED_COLORKEY its pixels of the key colour are not shown (what
// lies below shows through, and the pointer goes through to it); with
// PRESENT_LAYERED_ALPHA the window is shown with the opacity (0 clear, 255
// opaque). Flags 0: an ordinary window again. X: the key colour becomes the
// window's shape (bounding and input), the opacity its
// _NET_WM_WINDOW_OPACITY, which a compositing manager applies.
#define PRESENT_LAYERED_COLORKEY 0x0001
#define PRESENT_LAYERED_ALPHA 0x0002
void PresentSetSurfaceLayered(PresentSurface* s, COLORREF key, BYTE alpha, DWORD flags);
BOOL PresentGetSurfaceLayered(PresentSurface* s, COLORREF* key, BYTE* alpha, DWORD* flags);
// The X window of a shown surface (an X Window id), 0 when headless.
unsigned long PresentSurfaceXWindow(PresentSurface* s);

// ---- a window of another program inside one of ours (X only) ----
// Puts the X window `foreign` of another client (a top-level window of
// another program of the suite) into the surface's X window, its top-left
// at (x, y) of the surface's image, cx x cy, mapped when `shown`; later
// calls move, size, show or hide it. It goes back to the root window when
// released, when the surface goes, and (the X save set) when this
// program's connection ends. FALSE when headless, when the surface has no
// X window yet (it was never shown) or when `foreign` does not exist.
BOOL PresentEmbedForeignWindow(PresentSurface* s, unsigned long foreign, int x, int y, int cx, int cy, BOOL shown);
// Gives the window back to the root window, where it is on the screen.
void PresentReleaseForeignWindow(unsigned long foreign);

// ---- the clipboard (X: the CLIPBOARD selection; headless: nothing) ----
// Takes the selection with the text (GBK), answering other clients as UTF-8;
// NULL gives it up. FALSE when headless or the server refused.
BOOL PresentSetClipboardText(LPCSTR gbk);
// The text (GBK) another client holds in the selection: its length, with
// up to size - 1 bytes and a NUL copied to `out`; -1 when no other client
// owns it (headless, none, or this program) or it gave no text in time.
int PresentReadClipboardText(char* out, int size);

// ---- input ----
enum PresentEventType {
  PRESENT_MOUSEMOVE = 1,
  PRESENT_MOUSEDOWN,
  PRESENT_MOUSEUP,
  PRESENT_MOUSEWHEEL,
  PRESENT_KEYDOWN,  // vk, and in text what the key types (may be empty)
  PRESENT_KEYUP,
  PRESENT_TEXT,       // text typed without a key of its own (an input method)
  PRESENT_CLOSE,      // the user asked the window manager to close the window
  PRESENT_CONFIGURE,  // the window manager moved or sized the window
  PRESENT_FOCUS,      // the window manager gave the window the keyboard
};
struct PresentEvent {
  int type;
  void* window;   // the window of the surface the event came to
  int x, y;       // mouse: screen point; configure: window position
  int cx, cy;     // configure: window size
  int button;     // mouse down/up: 0 left, 1 right, 2 middle
  int delta;      // wheel: multiples of 120, positive away from the user
  UINT vk;        // key events: Windows virtual-key code
  char text[16];  // GBK, NUL-terminated
};
// Puts dirty surface parts to their X windows (at most every 50 ms, or at
// once when `idle`: the caller's queue is empty), handles exposures and
// returns up to `max` pending input events in order. Headless: returns 0.
int PresentPollEvents(PresentEvent* out, int max, BOOL idle);
// A descriptor that can be read while the display has something for
// PresentPollEvents (on its connection, or read already from it by another
// call): a thread that waits for messages polls it too, instead of looking
// at the display now and then. Only polled, never read or closed by the
// caller; -1 when headless.
int PresentEventDescriptor();
// The Windows virtual-key code of an X keysym (0 when there is none).
UINT PresentKeysymToVK(unsigned long keysym);

// Size of the virtual screen windows are placed on (default 1280 x 1024;
// the X screen's size with a display); GetSystemMetrics(SM_CXSCREEN/
// SM_CYSCREEN) answer it.
void PresentSetScreenSize(int cx, int cy);
