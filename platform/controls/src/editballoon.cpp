// Balloon tips of edit controls: one tracking balloon tooltip per edit, kept
// as a window property of the edit, placed below the edit's caret line.
#include "common.h"
#include "commctrl.h"
#include "edit_shared.h"

#include <string>

namespace ctl {
namespace {
// Shows, updates and hides an edit's balloon through one tooltip window that is created on first
// use and then reused. editBalloon finds it by the window property, fills it through toolOf and
// must get WM_NCDESTROY to remove both.
const char kBalloonProperty[] = "EditBalloonTip";
// With the edit's handle this identifies the tool, so toolOf puts the same pair into each message.
constexpr UINT_PTR kToolId = 1;

std::string ToGbk(LPCWSTR text) {
  if (!text) return std::string();
  // The length includes the terminating zero, so "ab" gives 3 and is cut to 2 below; 0 is a
  // failure and 1 an empty text.
  int n = WideCharToMultiByte(936, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string s(size_t(n), '\0');
  WideCharToMultiByte(936, 0, text, -1, &s[0], n, nullptr, nullptr);
  s.resize(size_t(n - 1));
  return s;
}

HWND balloonOf(HWND edit) { return (HWND)GetProp(edit, kBalloonProperty); }

TOOLINFOA toolOf(HWND edit, const std::string* text) {
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  ti.hwnd = edit;
  ti.uId = kToolId;
  // Only borrowed: the string must outlive the message that carries the structure.
  ti.lpszText = text ? (LPSTR)text->c_str() : nullptr;
  return ti;
}
}  // namespace

LRESULT editBalloon(HWND edit, UINT msg, const EDITBALLOONTIP* tip) {
  HWND balloon = balloonOf(edit);
  if (msg == WM_NCDESTROY) {
    if (balloon) DestroyWindow(balloon);
    RemoveProp(edit, kBalloonProperty);
    return 0;
  }
  if (msg == EM_HIDEBALLOONTIP) {
    if (!balloon) return FALSE;
    TOOLINFOA ti = toolOf(edit, nullptr);
    // Hiding keeps the window and its tool for the next show.
    SendMessage(balloon, TTM_TRACKACTIVATE, FALSE, (LPARAM)&ti);
    return TRUE;
  }
  if (!tip || tip->cbStruct != sizeof(EDITBALLOONTIP)) return FALSE;
  const std::string title = ToGbk(tip->pszTitle), text = ToGbk(tip->pszText);
  if (!balloon) {
    balloon = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASSA, "", WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP,
                             0, 0, 0, 0, edit, nullptr, nullptr, nullptr);
    if (!balloon) return FALSE;
    SetProp(edit, kBalloonProperty, (HANDLE)balloon);
    TOOLINFOA ti = toolOf(edit, &text);
    SendMessage(balloon, TTM_ADDTOOLA, 0, (LPARAM)&ti);
  } else {
    TOOLINFOA ti = toolOf(edit, &text);
    SendMessage(balloon, TTM_UPDATETIPTEXTA, 0, (LPARAM)&ti);
  }
  SendMessage(balloon, TTM_SETTITLEA, (WPARAM)tip->ttiIcon, (LPARAM)title.c_str());
  RECT r;
  GetWindowRect(edit, &r);
  // Positioned before activation, in screen coordinates: an edit with left 100 and bottom 60 gives
  // (110, 60).
  SendMessage(balloon, TTM_TRACKPOSITION, 0, MAKELPARAM(r.left + 10, r.bottom));
  TOOLINFOA ti = toolOf(edit, nullptr);
  SendMessage(balloon, TTM_TRACKACTIVATE, TRUE, (LPARAM)&ti);
  return TRUE;
}

}  // namespace ctl
