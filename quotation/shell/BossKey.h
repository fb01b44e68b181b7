#pragma once
// The boss key: a hot key of the whole program (id 99998, setting 26228:
// a decimal number whose low 16 bits are the key and whose bits 16 to 18
// are the modifiers 1 Shift, 2 Ctrl, 4 Alt; Ctrl+F11 without the setting,
// and F11 alone becomes Ctrl+F11) that hides the main frame and shows it
// again in front of the other programs. With setting 26213 "1" the hiding
// waits for a five-second notice first. Main thread only.
#include <afxwin.h>
#include <stdint.h>

namespace qshell {

constexpr int BossKeyId = 99998;
constexpr uint32_t BossKeySetting = 26228;
constexpr uint32_t HideNoticeSetting = 26213;
constexpr uint32_t DefaultBossKey = 0x2007A;  // Ctrl+F11

struct HotKey {
  UINT modifiers = 0;  // MOD_SHIFT, MOD_CONTROL, MOD_ALT
  UINT key = 0;
};
// The hot key of a setting's text; null: the default.
HotKey BossKeyOf(const CString* setting);
// Registers the boss key of the frame's settings again; false when the
// registration failed (it is then left out).
bool RegisterBossKey(HWND frame);
void UnregisterBossKey(HWND frame);
// WM_HOTKEY of the boss key: hides a visible frame (after the notice when
// it is asked for), shows a hidden one in front.
void OnBossKey(CWnd* frame);

}  // namespace qshell
