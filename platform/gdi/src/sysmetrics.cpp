// System colours and metrics of the classic desktop look.
#include <atomic>
#include <mutex>

#include "gdi_internal.h"

using namespace gdi;

namespace {
// Both sizes start at 1280 by 1024 and are read by GetSystemMetrics. Each is atomic by itself, so
// a size can be set on one thread while another asks for metrics.
std::atomic<int> screenW{1280}, screenH{1024};

// Guards both tables below. The mutex is created on first use and never deleted, so it stays
// usable while static objects are being destroyed at exit.
std::mutex& colorMutex() {
  static auto* m = new std::mutex();
  return *m;
}

// The position in this table is the COLOR_ index, so the order must not change. Valid indexes are
// 0 to 30, which the range checks below repeat as plain numbers. SetSysColors overwrites entries
// at run time.
COLORREF colors[31] = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(181, 181, 181),  // 25
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(49, 106, 197),   // COLOR_MENUHILIGHT
    RGB(212, 208, 200),  // COLOR_MENUBAR
};

// Filled on demand by sysBrush; null means nobody has asked for that colour's brush yet. An entry
// is never freed or replaced, so a handle given out once stays the handle for that index.
Brush* brushes[31] = {};
}  // namespace

namespace gdi {
// An index out of range gives 0, which is also the value of black, so callers cannot tell the two
// apart.
DWORD sysColor(int i) {
  if (i < 0 || i > 30) return 0;
  std::lock_guard<std::mutex> g(colorMutex());
  return colors[i];
}

Brush* sysBrush(int i) {
  if (i < 0 || i > 30) return nullptr;
  // The lock is held through creation, so two threads asking for the same index cannot make two
  // brushes.
  std::lock_guard<std::mutex> g(colorMutex());
  if (!brushes[i]) {
    auto* b = new Brush();
    b->type = OBJ_BRUSH;
    b->style = BS_SOLID;
    b->color = colors[i];
    b->stock = true;
    registerObject(b);
    brushes[i] = b;
  }
  return brushes[i];
}

Brush* brushArg(HBRUSH h) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  // Handles 1 to 31 are a colour index plus one, the usual way to pass a system colour as a brush.
  // COLOR_WINDOW + 1 arrives as 6 and gives sysBrush(5), white. Other values are looked up as real
  // brush handles.
  if (v > 0 && v <= 31) return sysBrush(int(v) - 1);
  return as<Brush>(h, OBJ_BRUSH);
}
}  // namespace gdi

DWORD GetSysColor(int index) { return sysColor(index); }

HBRUSH GetSysColorBrush(int index) { return reinterpret_cast<HBRUSH>(sysBrush(index)); }

// The window layer, when linked, tells the windows of the change.
extern "C" void platform_user_syscolors_changed() __attribute__((weak));

BOOL SetSysColors(int c, const INT* elements, const COLORREF* values) {
  if (c < 0 || (c > 0 && (!elements || !values))) return FALSE;
  {
    std::lock_guard<std::mutex> g(colorMutex());
    for (int i = 0; i < c; i++) {
      int e = elements[i];
      // A bad index is skipped; the remaining entries are still applied and the call still returns
      // TRUE.
      if (e < 0 || e > 30) continue;
      // Keeps the three colour bytes and drops the top byte of the COLORREF.
      colors[e] = values[i] & 0xFFFFFF;
      // Recolours the existing brush in place, so handles handed out earlier paint with the new
      // colour.
      if (brushes[e]) brushes[e]->color = colors[e];
    }
  }
  // The weak symbol is null when nothing defines it, hence the test. The call comes after the
  // lock's scope has ended, because colorMutex is not recursive and a handler that asks for a
  // system colour would otherwise deadlock.
  if (platform_user_syscolors_changed) platform_user_syscolors_changed();
  return TRUE;
}

void PlatformSetScreenSize(int cx, int cy) {
  // Zero or negative leaves that side unchanged, so one side can be set alone.
  if (cx > 0) screenW = cx;
  if (cy > 0) screenH = cy;
}

int GetSystemMetrics(int index) {
  int sw = screenW, sh = screenH;
  switch (index) {
    case SM_CXSCREEN:
      return sw;
    case SM_CYSCREEN:
      return sh;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return 16;
    case SM_CYCAPTION:
      return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CYMENU:
      return 19;
    case SM_CXFULLSCREEN:
      return sw;
    case SM_CYFULLSCREEN:
      // With the default height this is 1024 - 19 - 30 = 975. The 19 matches SM_CYCAPTION, and the
      // same 30 is taken off in SM_CYMAXIMIZED, so keep them in step.
      return sh - 19 - 30;
    case SM_CYKANJIWINDOW:
      return 0;
    case SM_MOUSEPRESENT:
      return 1;
    case SM_DEBUG:
    case SM_SWAPBUTTON:
      return 0;
    case SM_CXMIN:
    case SM_CXMINTRACK:
      return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
      return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
      return 18;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
      return 75;
    case SM_MENUDROPALIGNMENT:
      return 0;
    case SM_DBCSENABLED:
      return 1;
    case SM_CMOUSEBUTTONS:
      return 3;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CYSMCAPTION:
      return 15;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE:
      return 15;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
      return 18;
    case SM_CXMINIMIZED:
      return 160;
    case SM_CYMINIMIZED:
      return 24;
    case SM_CXMAXTRACK:
      return sw + 12;
    case SM_CYMAXTRACK:
      return sh + 12;
    case SM_CXMAXIMIZED:
      return sw + 8;
    case SM_CYMAXIMIZED:
      return sh - 30 + 8;
    case SM_NETWORK:
      return 1;
    case SM_CLEANBOOT:
      return 0;
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
      return 13;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
      return 0;
    case SM_CXVIRTUALSCREEN:
      return sw;
    case SM_CYVIRTUALSCREEN:
      return sh;
    case SM_CMONITORS:
      return 1;
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER:
      return 1;
    case SM_REMOTESESSION:
      return 0;
    // An unknown index gives 0, the same as metrics whose real answer is 0.
    default:
      return 0;
  }
}
