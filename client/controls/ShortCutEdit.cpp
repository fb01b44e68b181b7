/*
 * Filters keys before the edit sees them: a function key is turned into its name, unwanted keys
 * are swallowed, and what remains becomes characters that OnChar checks once more.
 */
#include "client/controls/ShortCutEdit.h"

#include <string>

#include "client/controls/CharCodes.h"
#include "client/foundation/HotKeyMgr.h"

namespace {
constexpr WPARAM kFirstLetterCode = 65;
constexpr WPARAM kLastLetterCode = 122;

bool IsFunctionKey(WPARAM key) { return key >= VK_F1 && key <= VK_F12; }
bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}
bool IsLetterCode(WPARAM key) { return key >= kFirstLetterCode && key <= kLastLetterCode; }
bool PassesWithoutShift(WPARAM key) {
  return key == VK_BACK || key == VK_RETURN || key == VK_ESCAPE || (key >= '0' && key <= '9') || IsLetterCode(key) ||
         (key >= VK_NUMPAD0 && key <= VK_NUMPAD9);
}
}  // namespace

BEGIN_MESSAGE_MAP(CShortCutEdit, CBaseEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

BOOL CShortCutEdit::PreTranslateMessage(MSG* msg) {
  // The system key messages matter because Windows reports F10 that way. Releases are consumed
  // too, but only a press writes the name.
  if (IsKeyMessage(msg->message) && IsFunctionKey(msg->wParam)) {
    if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
      const std::string name = CHotKeyMgr::KeyName(int(msg->wParam));
      SetWindowText(name.c_str());
      SendMessage(EM_SETSEL, name.size(), LPARAM(name.size()));
      SendMessage(EM_SCROLLCARET);
    }
    return TRUE;
  }
  if (msg->message == WM_KEYDOWN) {
    // A negative state means Shift is down; Backspace and Enter are then swallowed as well.
    if (::GetKeyState(VK_SHIFT) < 0) return IsLetterCode(msg->wParam) ? CWnd::PreTranslateMessage(msg) : TRUE;
    if (!PassesWithoutShift(msg->wParam)) return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

// The control combinations are stopped here because their letter keys pass the filter above and
// only then arrive as control characters.
void CShortCutEdit::OnChar(UINT ch, UINT, UINT) {
  if (ch == kCtrlC || ch == kCtrlV || ch == kCtrlX) return;
  Default();
  Invalidate();
}
