#pragma once
// The hot-key control "msctls_hotkey32": an edit-like field that takes a key
// with its modifiers and shows it as "Ctrl + F11".
#include "platform/commctrl/common.h"

#define HOTKEY_CLASSA "msctls_hotkey32"
#define HOTKEY_CLASS HOTKEY_CLASSA

// HKM_SETHOTKEY: wParam's low byte the virtual key, its high byte the
// modifier flags. HKM_GETHOTKEY answers the same word.
#define HKM_SETHOTKEY (WM_USER + 1)
#define HKM_GETHOTKEY (WM_USER + 2)
#define HKM_SETRULES (WM_USER + 3)

#define HOTKEYF_SHIFT 0x01
#define HOTKEYF_CONTROL 0x02
#define HOTKEYF_ALT 0x04
#define HOTKEYF_EXT 0x08
