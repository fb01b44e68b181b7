#pragma once
// The message with which any window asks the main window for a page of the
// options dialog: the list pages and query lists for their column page, the
// order and quotation panels for the page of the own instruments.
#include <windows.h>

// Asks the main window to show the options dialog at the page whose id is in
// wParam (a list page's id is the list id; see OptionPageTable.h).
constexpr UINT kMsgShowOptionPage = 1054;
