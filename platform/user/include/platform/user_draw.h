#pragma once
// Drawing and geometry helpers the window layer shares with the controls.
#include "platform/winuser.h"

namespace platform {
namespace ui {
// Paints a scroll bar (arrows, track, thumb) into `r`.
void DrawScrollBar(HDC dc, const RECT& r, bool vertical, const SCROLLINFO& si, bool enabled);
// The part a point hits: SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN,
// SB_THUMBTRACK (the thumb) or -1.
int ScrollBarHit(const RECT& r, bool vertical, const SCROLLINFO& si, POINT pt);
// The position for the thumb dragged to `pt`, grabbed `grab` pixels from its start.
int ScrollBarPosFromPoint(const RECT& r, bool vertical, const SCROLLINFO& si, POINT pt, int grab);
int ScrollBarThumbOffset(const RECT& r, bool vertical, const SCROLLINFO& si, POINT pt);
// The default GUI font of controls without WM_SETFONT.
HFONT DefaultFont();
}  // namespace ui
}  // namespace platform
