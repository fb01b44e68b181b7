#pragma once
// A wait for what comes to the calling thread's queue next, for a loop that
// takes only some of its messages (a blocking socket call takes its own
// socket's notices) while others wait in it: WaitMessage would end at once
// on those that wait.
#include "platform/winuser.h"

namespace platform {
namespace ui {
// A mark of what has come to the calling thread's queue so far: taken
// before the loop looks at its queue.
int QueueMark();
// Waits until something has come to the calling thread's queue since `mark`
// (a message sent, posted or of input, a paint or a timer asked for, a timer
// come due, or something from the display); what waited in it already does
// not end the wait. What other threads send is left for the loop to answer.
void WaitForQueueChange(int mark);
}  // namespace ui
}  // namespace platform
