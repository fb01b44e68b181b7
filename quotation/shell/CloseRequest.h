#pragma once
// Requests to close the program that come from outside it (another copy of
// the program, the session's end: SIGTERM). The signal only wakes a watcher
// thread, which posts CloseRequestMessage to the main frame; the frame then
// closes in order on its own thread, without the exit question. The
// watcher is stopped and joined by StopCloseRequests (and at exit).
#include <afxwin.h>

namespace qshell {

// Posted to the main frame when a close was requested from outside.
constexpr UINT CloseRequestMessage = WM_APP + 0x2A1;

// Starts watching for SIGTERM on behalf of `frame`; false when the watcher
// cannot be started (the signal then keeps its default action). Starting
// again only changes the window.
bool WatchCloseRequests(HWND frame);
// Stops and joins the watcher; the signal gets its default action back.
void StopCloseRequests();

// Ends the other running processes of `programPath` (this user's only, see
// FindProgramProcesses) once the user agreed to `question`: each is asked
// to close (a close request, never a kill). The number of processes asked;
// 0 when none runs or the user said no. One run-log line per process
// found.
int AskProgramProcessesToClose(const CString& programPath, const char* question, HWND owner, const CString& logFile);

}  // namespace qshell
