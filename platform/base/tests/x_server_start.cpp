#include "platform/base/tests/x_server_start.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "platform/base/tests/x_server_end.h"

namespace suitepaths {

namespace {

// How long a starting server may take to name its display; a loaded
// machine running tests side by side takes seconds.
constexpr int kDisplayWaitMs = 20000;

// The program `name` in a folder of PATH; empty when none holds it.
std::string OnPath(const char* name) {
  const char* path = std::getenv("PATH");
  const std::string folders = path && *path ? path : "/usr/bin:/bin";
  for (std::string::size_type start = 0; start <= folders.size();) {
    std::string::size_type end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string file = folders.substr(start, end - start) + "/" + name;
    if (access(file.c_str(), X_OK) == 0) return file;
    start = end + 1;
  }
  return "";
}

int OpenOutput(const std::string& out) {
  if (out.empty()) return open("/dev/null", O_WRONLY | O_CLOEXEC);
  return open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

}  // namespace

std::string ReadLine(int fd, int ms) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + milliseconds(ms);
  std::string line;
  for (;;) {
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0) return "";
    pollfd ready{fd, POLLIN, 0};
    const int r = poll(&ready, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return "";
    char c;
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1) return "";  // the server ended without a word
    if (c == '\n') return line;
    line += c;
  }
}

pid_t StartXServer(const std::string& out, std::string* display, std::string* why,
                   const std::vector<std::string>& more) {
  if (syscall(SYS_gettid) != getpid()) {
    *why = "an X server is started by the program's main thread, with which it ends";
    return -1;
  }
  const std::string program = OnPath("Xvfb");
  if (program.empty()) {
    *why = "Xvfb is not installed (Debian package xvfb)";
    return -1;
  }
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    *why = "no pipe for the display number";
    return -1;
  }
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int output = OpenOutput(out);
  // everything the child needs is made before it exists: between fork and
  // exec a program with threads may only make calls that take no lock
  std::vector<std::string> args = {program,     "-displayfd", std::to_string(report[1]), "-screen", "0", "1280x1024x24",
                                   "-nolisten", "tcp"};
  args.insert(args.end(), more.begin(), more.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = input >= 0 && output >= 0 ? fork() : -1;
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // a program that ended before the line above sends no signal
    if (getppid() != parent) _exit(127);
    dup2(input, 0);
    dup2(output, 1);
    dup2(output, 2);
    fcntl(report[1], F_SETFD, 0);  // open in the server, for its display number
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (input >= 0) close(input);
  if (output >= 0) close(output);
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    *why = input < 0 || output < 0 ? "cannot open the output of Xvfb (" + out + ")" : "cannot start Xvfb";
    return -1;
  }
  const std::string number = ReadLine(report[0], kDisplayWaitMs);  // its display number
  close(report[0]);
  if (number.empty()) {
    EndXServer(pid, "");
    *why = "Xvfb did not report a display";
    return -1;
  }
  *display = ":" + number;
  return pid;
}

}  // namespace suitepaths
