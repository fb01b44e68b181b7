#pragma once
// The input method manager, as far as the programs use it: every window has
// an input context of its own, which a window detaches (ImmAssociateContext
// with none) when typed keys must reach it as plain keys, never through an
// input method's composition (password edits). While such a window has the
// focus, the presenter reads the keys of its top-level window without the
// input method.
#include <windows.h>

typedef void* HIMC;

// The window's context: its own, or null while it is detached.
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC himc);
// Gives the window `himc` (null detaches its context) and returns the one it
// had; null also for a window that does not exist.
HIMC ImmAssociateContext(HWND hwnd, HIMC himc);
