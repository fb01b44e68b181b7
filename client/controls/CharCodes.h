#pragma once
// The characters the edits and the soft keyboards treat apart in WM_CHAR:
// backspace and the clipboard's control characters.
#include <windows.h>

constexpr UINT kBackspace = 8;
constexpr UINT kCtrlC = 3;
constexpr UINT kCtrlV = 22;
constexpr UINT kCtrlX = 24;
