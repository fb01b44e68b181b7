#pragma once
// What the mouse-tracking loops share: those of the window layer (moving,
// scrolling, the caption's buttons, DragDetect), of the controls and of the
// framework's drag and drop. Such a loop holds the capture while a button
// is down and ends on the button's release, which it may never see itself.
#include "platform/winuser.h"

namespace platform {
namespace ui {
// Whether the release of the buttons `mk` (MK_LBUTTON, MK_RBUTTON,
// MK_MBUTTON) came and went before the calling thread's loop could see it
// (a handler of the press, or a loop it ran, took it): nothing of the mouse
// waits in the thread's queue and those buttons are up.
bool ReleasePast(UINT mk);
}  // namespace ui
}  // namespace platform
