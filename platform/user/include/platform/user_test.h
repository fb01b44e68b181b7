#pragma once
// The test interface of the window layer. Tests (and the headless presenter)
// use it to find windows and controls, synthesise input that travels the
// same road as real input (hooks, capture, focus, activation), read texts and
// states and save the image of a window as PNG.
#include <functional>
#include <string>
#include <vector>

#include "platform/winuser.h"

namespace platform {
namespace test {

// ---- finding ----
// First visible top-level window whose caption (GBK) equals `caption`
// (NULL: any), of class `cls` (NULL: any).
HWND FindTopLevel(LPCSTR caption, LPCSTR cls = nullptr);
// Descendant of `root` with control id `id` (depth first), or NULL.
HWND FindControl(HWND root, int id);
// Descendant of `root` whose text equals `text`, or NULL.
HWND FindControlByText(HWND root, LPCSTR text, LPCSTR cls = nullptr);
std::vector<HWND> TopLevelWindows();

// ---- reading ----
std::string Text(HWND hwnd);  // GBK, through WM_GETTEXT
std::string ClassName(HWND hwnd);
RECT ScreenRect(HWND hwnd);

// ---- input ----
// Mouse input at screen or client coordinates. `keys` are MK_* modifiers
// held during the event.
void MouseMove(int screenX, int screenY);
void MouseDown(int screenX, int screenY, int button = 0);  // 0 left, 1 right, 2 middle
void MouseUp(int screenX, int screenY, int button = 0);
void MouseWheel(int screenX, int screenY, int delta);
void Click(HWND hwnd, int clientX = -1, int clientY = -1, int button = 0);  // -1: centre
void DoubleClick(HWND hwnd, int clientX = -1, int clientY = -1);
void KeyDown(UINT vk);
void KeyUp(UINT vk);
// Down and up of one key; with the held modifiers (VK_SHIFT, VK_CONTROL,
// VK_MENU) pressed around it.
void Key(UINT vk, std::initializer_list<UINT> modifiers = {});
// Types GBK text: each character arrives as WM_CHAR (a double-byte character
// as two WM_CHARs with lead byte first, as an input method delivers it).
void Type(LPCSTR gbk);
// Handles every message that is pending for the calling thread (sent,
// posted, input, paint; due timers too), returning when the queue is idle.
void Pump();
// Pumps for `ms` milliseconds, so that timers fire.
void PumpFor(unsigned ms);

// ---- modal loops ----
// Called once each time a modal loop of the calling thread (a dialog box, a
// message box, a menu or drag loop) becomes idle, with the modal window.
// A loop of the program's own that waits inside a message's handler (a
// dialog's own loop, also one a page of a modal dialog opens) calls it too,
// with the window in front (the capture, else the active window).
// Returning without action is fine: it is called again at the next idle.
// Pass an empty function to remove it.
void SetModalHandler(std::function<void(HWND modal)> handler);
// Answers message boxes without showing them: receives text, caption and
// type, returns the button id. Without a handler a message box runs as a
// real modal dialog (a modal handler can click its buttons); without either,
// headless message boxes answer their default button at once.
void SetMessageBoxHandler(std::function<int(const std::string& text, const std::string& caption, UINT type)> handler);
struct MessageBoxRecord {
  std::string text, caption;
  UINT type;
  int answer;
};
const std::vector<MessageBoxRecord>& MessageBoxes();
void ClearMessageBoxes();

// ---- images ----
// Paints what is pending and writes the window's image (a top-level window
// with its frame, or the part of its top-level image a child covers) as PNG.
bool SaveWindowPNG(HWND hwnd, LPCSTR path);
// The colour of one pixel of the window image at window coordinates
// (0x00BBGGRR as COLORREF), or CLR_INVALID.
COLORREF WindowPixel(HWND hwnd, int x, int y);

}  // namespace test
}  // namespace platform
