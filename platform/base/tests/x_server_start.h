// Starting a private X server for a test: Xvfb on a display number it
// picks itself, which ends with the test program however that ends.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace suitepaths {

// Starts Xvfb, found on PATH, with one screen of 1280x1024x24, no TCP
// port and the options `more`, its output appended to `out` (to /dev/null
// when empty), and waits up to twenty seconds for it to name its display.
// Returns its process id, a child of this process to end with EndXServer,
// and sets *display to ":N". Returns -1 and sets *why when Xvfb is not
// installed, cannot be started or names no display in time (it is then
// ended), or when called from any thread but the program's main one.
//
// The server is asked to end (SIGTERM, so that it takes its socket with
// it) when the program ends without ending it: killed by a time limit,
// crashed or just gone. The system sends that signal when the thread that
// started the server ends, hence only the main thread, which ends with
// the program, starts one.
pid_t StartXServer(const std::string& out, std::string* display, std::string* why,
                   const std::vector<std::string>& more = {});

// One line from `fd`, without its end, waiting up to `ms` in all; empty
// when no whole line comes in that time or the writer ends first.
std::string ReadLine(int fd, int ms);

}  // namespace suitepaths
