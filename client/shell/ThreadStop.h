#pragma once
// The end of the client's threads: every thread the trade handling and the
// offline simulation started is told to stop and then joined, waiting at
// most the given time in all, so that none outlives the main window and the
// end of the program never hangs on one.
#include <functional>

// True when every thread had ended within the time.
bool StopClientThreads(unsigned waitMs);
// Runs `stop` and waits for it at most waitMs: true when it ended in time;
// otherwise it goes on by itself and the answer is false.
bool StopWithin(std::function<void()> stop, unsigned waitMs);
