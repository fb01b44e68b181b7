#pragma once
// The one wait of the tests for a file another program writes (a peer's
// port file, a started program's output or record): woken by the file
// system's events on the file's folder, never by a timer.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace suitepaths {

// The whole text of a file; empty when there is none.
inline std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits until the text of the file at `path` satisfies `done` (a missing
// file reads as empty), for `timeoutMs` at most; the text last read goes to
// `text` when given. `alive`, when given, is asked at every wake-up: false
// (the writer has gone) ends the wait at once. `wakes`, when given, is a
// descriptor whose readiness wakes the wait too (a child's pidfd, which
// turns readable at its end).
inline bool AwaitFile(const std::string& path, const std::function<bool(const std::string&)>& done, int timeoutMs,
                      std::string* text = nullptr, const std::function<bool()>& alive = {}, int wakes = -1) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  // Watched before the first reading, so that no write falls between them.
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  const bool watching =
      watch >= 0 &&
      inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB) >= 0;
  bool reached = false;
  for (;;) {
    const std::string now = FileText(path);
    if (text) *text = now;
    if ((reached = done(now)) || !watching || (alive && !alive())) break;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p[2] = {{watch, POLLIN, 0}, {wakes, POLLIN, 0}};
    if (poll(p, wakes >= 0 ? 2 : 1, static_cast<int>(left.count()) + 1) < 0 && errno != EINTR) break;
    // The events are only a wake-up: all that queued is read at once and
    // the file read again whole.
    alignas(inotify_event) char events[4096];
    while (read(watch, events, sizeof events) > 0) {
    }
  }
  if (watch >= 0) close(watch);
  return reached;
}

// Waits until the file's text holds `part`.
inline bool AwaitFileHolding(const std::string& path, const std::string& part, int timeoutMs,
                             std::string* text = nullptr) {
  return AwaitFile(
      path, [&](const std::string& t) { return t.find(part) != std::string::npos; }, timeoutMs, text);
}

}  // namespace suitepaths
