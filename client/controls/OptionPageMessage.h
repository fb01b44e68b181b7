#pragma once
// The message a list page and a query list both send the main window.
#include <windows.h>

// Asks the main window to open the column settings of the list id in wParam.
constexpr UINT kMsgOpenColumnSettings = 1054;
