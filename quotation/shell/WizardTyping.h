#pragma once
// The demonstration of the keyboard wizard in the real program: an
// instrument code is typed on the page in front, key by key through the
// layer's keyboard input, as the user types it; the page opens the formula
// library's wizard with the first key and the wizard follows the typing.
// Each key is pressed once the wizard's edit shows the keys before it. Once
// the wizard's list shows the instrument in its first row, Enter picks it,
// and once the wizard has hidden the page is asked which instrument it
// shows (one trace line).
// Main thread only; it runs on a thread timer and gives up after a bounded
// number of steps.
#include <afxwin.h>

#include <functional>

namespace qshell {

// Where the keys are typed: on the page in front (it is given the focus
// first); on the page's quote table once it lists rows and has the focus,
// as after a click on it; or on whatever has the focus once the page's
// quote table lists rows, the page having taken the focus earlier
// (FocusPageInFront).
enum class TypingOn { Page, Table, FocusedPage };

// The page view in front of `main` takes the focus, as the page in front of
// a program just started has it; the typing's trace line tells whether its
// quote table listed rows then.
void FocusPageInFront(CMDIFrameWnd* main);

// Starts typing `code` on the page in front of `main` ("HJ99>AU9999": the
// keys before the '>' typed, Enter once the first row shows the code after
// it); `done` runs once the page was asked, or once the wizard did not
// answer in time. The trace line names the window the first key went to.
// `typed`, when given, runs once the wizard's edit shows every key and its
// list shows rows, with the list's first row then (before the pick waits
// for the row of the code: the program may hand the wizard more markets
// then).
void StartWizardTyping(CMDIFrameWnd* main, const CString& code, std::function<void()> done,
                       TypingOn on = TypingOn::Page, std::function<void(const CString& firstRow)> typed = nullptr);

}  // namespace qshell
