// The framework's settings of the process (see process_settings.h).
#include "process_settings.h"

#include <afxole.h>

extern "C" {

AfxDragSettings* platform_mfc_drag_settings() {
  // never freed: libraries that use it may still be unloading when the
  // program's statics go
  static AfxDragSettings* settings = new AfxDragSettings{DD_DEFDRAGMINDIST, DD_DEFDRAGDELAY, DD_DEFSCROLLINSET,
                                                         DD_DEFSCROLLDELAY, DD_DEFSCROLLINTERVAL};
  return settings;
}

COLORREF* platform_mfc_custom_colors() {
  static COLORREF* colours = [] {
    auto* c = new COLORREF[16];
    for (int i = 0; i < 16; i++) c[i] = RGB(255, 255, 255);
    return c;
  }();
  return colours;
}

}  // extern "C"
