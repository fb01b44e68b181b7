// Ending a private X server a test started.
#pragma once

#include <sys/types.h>

#include <string>

namespace suitepaths {

// Ends the X server `pid`, a child of this process not yet waited for, on
// `display` (":N", empty when it never said): asks it to end, again every
// half second as it may miss a request that lands as it goes to sleep,
// kills it after ten seconds, and waits for it. A server that ends as asked
// removes its socket in /tmp/.X11-unix; the socket one leaves when killed
// or crashed is removed here, unless a server answers on it again.
void EndXServer(pid_t pid, const std::string& display);

}  // namespace suitepaths
