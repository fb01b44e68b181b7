#pragma once
// Small globals the page frames offer to the whole program: the control
// colours handed to the formula library, the error prompt routed to the
// active page frame and the binding of the outside information library.
// Main thread only.
#include <afxwin.h>

class COutDataDll;

namespace qshell {

// One entry per control kind: dialog static text, edit box, list box,
// scroll bar, button, list tree, list control, tab menu.
struct ControlColorEntry {
  COLORREF background = 0;
  COLORREF foreground = 0;
  HBRUSH brush = nullptr;
};
struct ControlColorTable {
  ControlColorEntry entries[8];
};
ControlColorTable& GetControlColorTable();
// Fills the table from the colour settings 59 to 74 (background and
// foreground in turn) and hands it to the formula library when bound.
void ApplyControlColors(int mode);

// Without an active page frame a plain message box (0); else the text,
// after "错误提示...\r\n\r\n", goes to the frame's start-up prompt (1).
int ShowErrorPrompt(const CString& text);

// The outside information library of the program folder, bound once.
constexpr const char* InfoLibraryName = "InfoData.dll";
COutDataDll* GetInfoDllApi();

// At exit: the brushes and the information library.
void ReleaseShellGlobals();

}  // namespace qshell
