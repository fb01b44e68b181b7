#pragma once
// The demonstration of the menus' keys in the real program
// (QUOTATION_KEYS=Ctrl+P,Shift+F1,...): each key is pressed in turn on the
// page in front through the layer's keyboard input, as the user presses it.
// Once the message loop has seen the key's release, one trace line tells
// the commands the key gave the main window (by its accelerator table) with
// the state of their menu items then, whether the line-study bar shows,
// whether the context-help mode is on and what the page in front displays.
// Main thread only; it runs on a thread timer and gives up after a bounded
// number of steps.
#include <afxwin.h>

#include <functional>
#include <vector>

namespace qshell {

// Reads a key's name ("Ctrl+Alt+Shift+F11", "Shift+F1", "Alt+1", "F5",
// "Enter", a letter or digit) into its modifiers (held in that order) and
// its virtual key; false for a name it does not know.
bool ParseKeyName(const CString& name, std::vector<BYTE>* modifiers, BYTE* key);

// Starts pressing the comma-separated keys on the page in front of `main`;
// `done` runs once the last was told, or once a key was not seen in time.
void StartKeyPresses(CMDIFrameWnd* main, const CString& keys, std::function<void()> done);

// The message loop tells each message before it translates it (the
// presses wait for their key's release).
void NoteLoopMessage(const MSG* msg);

}  // namespace qshell
