#include "platform/base/tests/x_server_end.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace suitepaths {

namespace {

// True when a server accepts connections on the socket.
bool Answers(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;  // cannot tell: leave the socket be
  int r;
  do {
    r = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (r != 0 && errno == EINTR);
  const bool answers = r == 0 || (errno != ECONNREFUSED && errno != ENOENT);
  close(fd);
  return answers;
}

// Waits up to `ms` for the child to end, on its process descriptor `ending`
// where the system gave one (else looking every 50 ms), and reaps it; true
// once it has ended.
bool Reaped(pid_t pid, int ending, int ms) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + milliseconds(ms);
  for (;;) {
    const pid_t r = waitpid(pid, nullptr, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0) return false;
    if (ending >= 0) {
      pollfd p{ending, POLLIN, 0};
      poll(&p, 1, static_cast<int>(left));
    } else {
      std::this_thread::sleep_for(milliseconds(left < 50 ? left : 50));
    }
  }
}

}  // namespace

void EndXServer(pid_t pid, const std::string& display) {
  if (pid <= 0) return;
  const int ending = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  bool ended = false;
  for (int asked = 0; asked < 20 && !ended; ++asked) {
    kill(pid, SIGTERM);
    ended = Reaped(pid, ending, 500);
  }
  if (ending >= 0) close(ending);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  // a server that ended by itself took its socket with it
  if (display.size() < 2 || display[0] != ':') return;
  const std::string socketPath = "/tmp/.X11-unix/X" + display.substr(1);
  if (!Answers(socketPath)) unlink(socketPath.c_str());
}

}  // namespace suitepaths
