// "msctls_hotkey32": the key the user presses with its modifiers, shown as
// "Ctrl + Alt + F11" in a sunken field; a change tells the parent with
// EN_CHANGE. Backspace, Delete and Space alone clear it.
#include "notify.h"

namespace ctl {
namespace hotkeyctl {

// Records one key combination typed by the user and shows it as text. Key messages reach proc,
// which joins the virtual key with the modifiers held into one word and stores it through setKey.
// That function repaints and, for input from the user, tells the parent. The HotKey state is
// created in WM_NCCREATE and released in WM_NCDESTROY; messages without it go to DefWindowProc.
struct HotKey {
  WORD key = 0;  // low byte the virtual key, high byte HOTKEYF_* flags
  HFONT font = nullptr;
  bool focused = false;
};

// Digits and capital letters have virtual key codes equal to their characters. The function keys
// are counted from VK_F1, so VK_F1 + 10 gives F11. A key without a name here is shown by its
// number, such as #186.
std::string keyName(BYTE vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::string(1, (char)vk);
  if (vk >= VK_F1 && vk <= VK_F1 + 23) return "F" + std::to_string(vk - VK_F1 + 1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return "Num " + std::to_string(vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE:
      return "Space";
    case VK_PRIOR:
      return "Page Up";
    case VK_NEXT:
      return "Page Down";
    case VK_END:
      return "End";
    case VK_HOME:
      return "Home";
    case VK_LEFT:
      return "Left";
    case VK_UP:
      return "Up";
    case VK_RIGHT:
      return "Right";
    case VK_DOWN:
      return "Down";
    case VK_INSERT:
      return "Insert";
    case VK_DELETE:
      return "Delete";
    case VK_TAB:
      return "Tab";
    case VK_RETURN:
      return "Enter";
    case VK_ESCAPE:
      return "Esc";
    case VK_BACK:
      return "Backspace";
    case VK_PAUSE:
      return "Pause";
  }
  char code[8];
  snprintf(code, sizeof code, "#%u", vk);
  return code;
}

// Builds the shown text from a stored word. 0x067A has flags 6, Control and Alt, and key 0x7A, so
// it reads "Ctrl + Alt + F11". HOTKEYF_EXT adds nothing to the text.
std::string text(WORD key) {
  const BYTE vk = LOBYTE(key), flags = HIBYTE(key);
  std::string out;
  if (flags & HOTKEYF_CONTROL) out += "Ctrl + ";
  if (flags & HOTKEYF_SHIFT) out += "Shift + ";
  if (flags & HOTKEYF_ALT) out += "Alt + ";
  if (vk) out += keyName(vk);
  else if (out.empty()) out = "无";
  else out.resize(out.size() - 3);  // the modifiers held so far
  return out;
}

void paint(HWND h, HDC dc) {
  HotKey* k = state<HotKey>(h);
  RECT rc;
  GetClientRect(h, &rc);
  const bool enabled = IsWindowEnabled(h) != FALSE;
  FillRect(dc, &rc, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  HGDIOBJ old = k->font ? SelectObject(dc, k->font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  RECT in = rc;
  in.left += 2;
  const std::string shown = text(k->key);
  DrawText(dc, shown.c_str(), (int)shown.size(), &in, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (old) SelectObject(dc, old);
}

BYTE heldModifiers() {
  // A negative GetKeyState result means the key is down, as of the input message being handled.
  BYTE flags = 0;
  if (GetKeyState(VK_CONTROL) < 0) flags |= HOTKEYF_CONTROL;
  if (GetKeyState(VK_SHIFT) < 0) flags |= HOTKEYF_SHIFT;
  if (GetKeyState(VK_MENU) < 0) flags |= HOTKEYF_ALT;
  return flags;
}

void setKey(HWND h, HotKey* k, WORD key, bool tell) {
  // Setting the same combination again neither repaints nor tells the parent, so auto-repeat of a
  // held key gives one EN_CHANGE.
  if (k->key == key) return;
  k->key = key;
  InvalidateRect(h, nullptr, TRUE);
  if (tell) SendMessage(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), EN_CHANGE), (LPARAM)h);
}

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  HotKey* k = state<HotKey>(h);
  switch (m) {
    case WM_NCCREATE:
      setState(h, new HotKey);
      // The sunken edge is added while the window is being created, before its client area is
      // computed.
      SetWindowLong(h, GWL_EXSTYLE, GetWindowLong(h, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
      return DefWindowProc(h, m, wp, lp);
    case WM_NCDESTROY:
      return releaseState(h, k, m, wp, lp);
  }
  if (!k) return DefWindowProc(h, m, wp, lp);
  switch (m) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paintMessage(h, m, wp, paint);
    case WM_GETDLGCODE:
      // Makes a dialog pass arrows, Enter, Escape and the like to this field instead of acting on
      // them.
      return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    case WM_SETFONT:
      k->font = (HFONT)wp;
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return (LRESULT)k->font;
    case WM_LBUTTONDOWN:
      SetFocus(h);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      k->focused = m == WM_SETFOCUS;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_KEYDOWN:
    // Combinations with Alt, and F10, arrive as WM_SYSKEYDOWN. Returning 0 also keeps
    // DefWindowProc from acting on them, so Alt+F4 is recorded and does not close the window.
    case WM_SYSKEYDOWN: {
      const BYTE vk = (BYTE)wp;
      // Bit 24 of lp marks an extended key, such as the arrows apart from the number pad.
      const BYTE flags = heldModifiers() | ((lp & 0x1000000) ? HOTKEYF_EXT : 0);
      if (vk == VK_CONTROL || vk == VK_SHIFT || vk == VK_MENU) return 0;  // a modifier alone takes nothing yet
      // The extended flag is ignored here, since the separate Delete key carries it. With Ctrl,
      // Shift or Alt held these keys are recorded like others.
      if ((vk == VK_BACK || vk == VK_DELETE || vk == VK_SPACE) && !(flags & ~HOTKEYF_EXT)) {
        setKey(h, k, 0, true);
        return 0;
      }
      if (vk == VK_TAB && !(flags & ~HOTKEYF_EXT)) return DefWindowProc(h, m, wp, lp);
      setKey(h, k, MAKEWORD(vk, flags), true);
      return 0;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
      // The key was handled on its way down. Passing the character on would let DefWindowProc look
      // for a menu letter and beep.
      return 0;
    case HKM_SETHOTKEY:
      // A value set by the program is not reported with EN_CHANGE; just user input is.
      setKey(h, k, (WORD)wp, false);
      return 0;
    case HKM_GETHOTKEY:
      return k->key;
    case HKM_SETRULES:
      return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

}  // namespace hotkeyctl

// The text is centred vertically, so a change of size has to repaint the whole field.
void registerHotKey() { registerControlClass(HOTKEY_CLASS, hotkeyctl::proc, CS_HREDRAW | CS_VREDRAW, IDC_IBEAM); }
}  // namespace ctl
