// What follows a change of the system colours: every top-level window hears
// WM_SYSCOLORCHANGE and is repainted. The drawing layer calls this after
// SetSysColors has stored the new colours.
#include "platform/winuser.h"

namespace {
BOOL CALLBACK tellOne(HWND h, LPARAM) {
  // windows of other threads are not waited for
  SendNotifyMessage(h, WM_SYSCOLORCHANGE, 0, 0);
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  return TRUE;
}
}  // namespace

extern "C" void platform_user_syscolors_changed() { EnumWindows(tellOne, 0); }
