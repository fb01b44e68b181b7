#pragma once
// What the client's skinned controls share: the messages and notification
// groups through which the colour and font schemes reach them, and short
// ways to read the scheme and to join or leave those groups.
#include <string>

#include <windows.h>
#include "platform/winuser.h"

class CCustomBorder;

// Sent (both parameters 0) to group 58 when the colour scheme changes.
constexpr UINT kMsgColorSchemeChanged = 3146;
// Sent to group 59 when the fonts change.
constexpr UINT kMsgFontsChanged = 3148;
// Re-applies colours and fonts of a dialog at once.
constexpr UINT kMsgReskin = 3144;
// Asks the main window to close a dialog it hosts (wParam the dialog);
// non-zero when the main window has done so.
constexpr UINT kMsgCloseHostedDialog = 3044;

constexpr int kGroupColorScheme = 58;
constexpr int kGroupFonts = 59;

// The colour of the key in the current scheme (black for an unknown key).
COLORREF SchemeColor(const char* key);
// The handle of the font of the key in the current font scheme, or null.
HFONT SchemeFont(const char* key);
// The text height of that font on the window's device; 0 when the scheme
// has no such font.
int SchemeFontHeight(HWND hwnd, const char* key);
void JoinGroup(int group, HWND hwnd);
void LeaveGroup(int group, HWND hwnd);

// The frame colours of the skinned edits, combos, date-time pickers and rich
// edits: outer "clrbk", frame "clrEditBorder", focus "clrEditHigh",
// disabled "clrEditDisable", set in that order; the window is invalidated
// without erasing.
void LoadEditBorderColors(CCustomBorder& border);
// The window's text (GBK).
std::string GetWindowString(HWND hwnd);
// Registers the window class of a custom control that dialog templates
// place (double clicks, the default procedure, the arrow cursor, the window
// colour), unless the module has it already; false when that fails.
BOOL RegisterControlClass(const char* className);
// The text on the clipboard (empty when there is none).
std::string ClipboardText(HWND owner);
