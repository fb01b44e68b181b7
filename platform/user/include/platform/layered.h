#pragma once
// Layered windows: a top-level window with WS_EX_LAYERED is shown without
// the pixels of its key colour (LWA_COLORKEY: the windows below show
// through and take the pointer there) and with an opacity for the rest
// (LWA_ALPHA, 0 clear to 255 opaque). Programs also find the function as
// "SetLayeredWindowAttributes" of "User32.DLL" (GetProcAddress).
#include "platform/winuser.h"

#define LWA_COLORKEY 0x00000001
#define LWA_ALPHA 0x00000002

// FALSE (ERROR_INVALID_PARAMETER) for a child window or one without
// WS_EX_LAYERED.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
// What was set last; FALSE when the window is not layered or nothing was set.
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);

namespace platform {
namespace test {
// The colour of the screen point as the shown top-level windows make it up,
// topmost first: a layered window's key-coloured pixels show what lies
// below, its opacity blends with it; COLOR_DESKTOP where no window is.
COLORREF ScreenPixel(int x, int y);
}  // namespace test
}  // namespace platform
