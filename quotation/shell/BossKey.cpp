/*
 * Turns a stored number into a system-wide hot key and toggles the frame's visibility when it is
 * pressed. The registering call reads the setting anew, so a changed key takes effect only after
 * another call. The same key hides and restores, the frame's current visibility deciding which.
 */
#include "quotation/shell/BossKey.h"

#include <stdlib.h>

#include "quotation/controls/dialogs/MessageBoxes.h"
#include "quotation/shell/MainFrame.h"

namespace qshell {

namespace {
constexpr UINT HotShift = 1, HotControl = 2, HotAlt = 4;
constexpr UINT F11 = 0x7A;
constexpr UINT NoticeMs = 5000;
}  // namespace

HotKey BossKeyOf(const CString* setting) {
  const uint32_t value =
      setting ? static_cast<uint32_t>(strtoul(static_cast<const char*>(*setting), nullptr, 10)) : DefaultBossKey;
  // The text "131194" is 0x2007A: the key is 0x7A and the flags are 2, giving Ctrl+F11.
  const UINT flags = (value >> 16) & 7;
  HotKey hot;
  hot.key = value & 0xFFFF;
  if (flags & HotShift) hot.modifiers |= MOD_SHIFT;
  if (flags & HotControl) hot.modifiers |= MOD_CONTROL;
  if (flags & HotAlt) hot.modifiers |= MOD_ALT;
  // Compares the whole value, so only plain "122" gains Ctrl; other keys without modifiers stay
  // bare.
  if (hot.modifiers == 0 && value == F11) hot.modifiers = MOD_CONTROL;
  return hot;
}

bool RegisterBossKey(HWND frame) {
  ::UnregisterHotKey(frame, BossKeyId);
  CString value;
  const HotKey hot = BossKeyOf(LookupSetting(BossKeySetting, &value) ? &value : nullptr);
  return ::RegisterHotKey(frame, BossKeyId, hot.modifiers, hot.key) != 0;
}

void UnregisterBossKey(HWND frame) { ::UnregisterHotKey(frame, BossKeyId); }

void OnBossKey(CWnd* frame) {
  if (!frame || !frame->GetSafeHwnd()) return;
  if (frame->IsWindowVisible()) {
    CString notice;
    if (LookupSetting(HideNoticeSetting, &notice) && atoi(notice) == 1)
      CountdownMessageBox(MB_ICONQUESTION, "系统快速隐藏，您可以按下相同的快捷键还原窗口", "等待", NoticeMs, IDYES,
                          "\n等待时间: %i 秒", frame->GetSafeHwnd(), nullptr);
    // Reached whatever the notice returned, so its answer cannot cancel the hiding.
    frame->ShowWindow(SW_HIDE);
    return;
  }
  // in front of the other programs
  const HWND window = frame->GetSafeHwnd();
  ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::ShowWindow(window, SW_SHOW);
  ::SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace qshell
