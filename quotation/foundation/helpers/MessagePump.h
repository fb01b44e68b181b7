#pragma once
// The thread's queue run by a loop inside the program's own (a modal loop,
// a drag, a wait, a pump asked for by the communication library).
//
// Such a loop never keeps the program's end for itself: a WM_QUIT it takes
// is posted again, with its exit code, for the loop that ends the program,
// and the inner loop stops, as the system's own modal loops do.
#include "platform/winuser.h"

namespace messagepump {

// Waits for the thread's next message; false when it is the quit (posted
// again) or the queue failed, so the caller's loop ends.
bool NextMessage(MSG& msg);

// Takes a waiting message of the window and range (PeekMessage's filter);
// false when none waits or the quit came, which every filter takes and
// which is posted again.
bool TakeMessage(MSG& msg, HWND window, UINT first, UINT last);

// What RunOneWaiting found in the queue.
enum class Taken { Nothing, Message, Quit };

// Takes one waiting message, if any, and dispatches it; the quit is posted
// again and not dispatched.
Taken RunOneWaiting();

// Dispatches every waiting message; false when the quit came among them
// (posted again; the messages behind it stay queued).
bool RunWaiting();

}  // namespace messagepump
