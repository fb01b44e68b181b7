#pragma once
// The modal windows a handler of the program waits in, ended for a close of
// the main frame that cannot wait for the user (a close asked from outside,
// the end of a run): the modal dialogs and message boxes the frame's
// windows own. The frame closes only once the handler that opened them has
// returned (CMainFrame::OnClose), so that no window or document it still
// uses is destroyed under it. Main thread only.
#include <afxwin.h>

#include <string>

namespace qshell {

// The window class of the layer's dialogs and message boxes.
constexpr const char* DialogClass = "#32770";
// A window's class name.
std::string ClassOf(HWND window);

// Ends each modal dialog of this thread that `owner` owns, directly or
// through another dialog, with IDCANCEL, as if it was cancelled, also a box
// that shows no Cancel button: the program's dialogs with their own loop
// (CQelBaseDialog) end that loop, the others end as EndDialog ends them. A
// modal dialog is one whose owner is disabled: the program's own while its
// loop runs (shown or not yet), any other dialog while it is shown. A null
// owner: every modal dialog of this thread, whoever owns it (the formula
// library's windows own theirs). The number ended.
int EndOwnedModalDialogs(HWND owner);

}  // namespace qshell
