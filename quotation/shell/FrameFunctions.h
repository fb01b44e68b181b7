#pragma once
// Program-wide operations of the main frame that other windows call: the
// window mode, closing the other frames, and showing a window only when its
// visibility changes. Main thread only.
#include <afxwin.h>

#include <functional>
#include <stdint.h>

namespace qshell {

// Window mode bits of the main frame: 2 the normal framed mode (set at
// creation), 8 the alternative mode.
constexpr uint16_t FramedWindowMode = 2;
constexpr uint16_t AlternativeWindowMode = 8;
// Stores the main frame's window mode and makes its window-tab manager
// again (WindowTabs.h); nothing without a main frame.
void SetWindowMode(uint16_t flags);
// The main frame's window mode AND `bits`; 0 without a main frame.
uint16_t TestWindowMode(uint16_t bits);

// Sends WM_CLOSE to every frame window of the program (the top-level
// frames and the main frame's page frames) but the main window and `keep`;
// `IsClosingFrames` is true meanwhile. Returns 1.
int CloseOtherFrames(CFrameWnd* keep);
bool IsClosingFrames();

// The main window in the program's current-user registry key
// (MainWindowKey): "Handle" its 32-bit id (the id table's), "Name" the
// module name and "Title" "<module> - [<title>]". False when the key cannot
// be written.
extern const char* const MainWindowKey;
bool RecordMainWindowInRegistry(const CString& title);
// Where the program publishes its main window for other programs as well
// (the tool dialogs install it); called with the same title.
void SetWindowRegistryWriter(std::function<int(const CString& title)> writer);

// Shows or hides the window only when its visibility changes; the show
// command when nothing was done, else what ShowWindow answered.
int ShowWindowIfChanged(CWnd* window, int show);

// The folder picker owned by the main window, with a title and the
// picker's flags: the chosen folder ending in a backslash, or an empty text when
// the user cancels.
CString BrowseForFolder(const char* title, UINT flags);

}  // namespace qshell
