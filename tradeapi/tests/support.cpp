/*
 * Runs the peers that network tests talk to: listeners inside the test process and child programs,
 * with the waits and socket calls around them. Local ports come from binding to port 0 and reading
 * the kernel's choice back. For a child program, a test starts it and then polls its port file,
 * its output or the port itself until a deadline. LoopbackServer accepts and serves on one thread
 * that its destructor joins, so a serve function has to return by itself.
 */
#include "support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace testsupport {

TempDir::TempDir() : m_folder("tradeapi") {
  // Without a folder the path stays empty; adding the slash anyway would make it the root
  // directory.
  if (!m_folder.path().empty()) m_path = m_folder.path() + "/";
}

int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa;
  memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = 0;
  bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  socklen_t len = sizeof sa;
  getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
  close(s);
  return ntohs(sa.sin_port);
}

// SOCK_CLOEXEC keeps child programs from inheriting the socket, which would hold the port beyond
// this object's life.
RefusingPort::RefusingPort(bool forServer) : m_socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  int one = 1;
  // Has to be set before bind. Linux lets two sockets share the port when both carry this option
  // and neither is listening at the time of the bind.
  if (forServer) setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa;
  memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = 0;
  socklen_t len = sizeof sa;
  // If any of the steps fails, m_port keeps its 0.
  if (m_socket >= 0 && bind(m_socket, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
      getsockname(m_socket, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
    m_port = ntohs(sa.sin_port);
}

bool RefusingPort::Listen() { return m_socket >= 0 && listen(m_socket, 16) == 0; }

RefusingPort::~RefusingPort() {
  if (m_socket >= 0) close(m_socket);
}

int PortOfPortFile(const std::string& path, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  do {
    const std::string text = ReadFile(path);
    // The closing newline shows that the number is complete; without this test "9100" could be
    // read as "91" while it is being written.
    if (!text.empty() && text.back() == '\n') return atoi(text.c_str());
    usleep(kPollStepUs);
  } while (std::chrono::steady_clock::now() < end);
  return 0;
}

std::vector<std::string> HttpServerCommand(const std::string& python, const std::string& folder) {
  return {python, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder};
}

int HttpServerPort(const std::string& outputPath, int timeoutMs) {
  // "Serving HTTP on 127.0.0.1 port N (http://127.0.0.1:N/) ..."
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  do {
    const std::string text = ReadFile(outputPath);
    const size_t at = text.find(" port ");
    // The closing parenthesis comes after the port, so its presence shows that the number was
    // printed whole. The 6 skips " port ".
    if (at != std::string::npos && text.find(')', at) != std::string::npos) return atoi(text.c_str() + at + 6);
    usleep(kPollStepUs);
  } while (std::chrono::steady_clock::now() < end);
  return 0;
}

bool WaitForPort(int port, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    // Each try needs a new socket, since one whose connect failed cannot be relied on for another.
    // The successful probe is a real connection that the peer sees open and close.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa;
    memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(static_cast<uint16_t>(port));
    int rc = connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    close(s);
    if (rc == 0) return true;
    usleep(kPollStepUs);
  }
  return false;
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
  return static_cast<bool>(f);
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  // A file that cannot be opened gives an empty string, which the polling functions treat as not
  // written yet.
  ss << f.rdbuf();
  return ss.str();
}

std::string FindProgram(const std::string& name) {
  const char* dirs[] = {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/", "/usr/local/bin/", "/usr/local/sbin/"};
  for (const char* d : dirs) {
    std::string p = std::string(d) + name;
    if (access(p.c_str(), X_OK) == 0) return p;
  }
  return std::string();
}

bool Child::Start(const std::vector<std::string>& argv, const std::string& logPath) {
  if (argv.empty()) return false;
  // Built before the fork: other threads may hold the allocator's lock at that moment, so the
  // child should not allocate. The pointers refer to the strings in argv.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // A group of its own lets Stop reach the processes that the child starts in turn.
    setpgid(0, 0);
    int out = open(logPath.empty() ? "/dev/null" : logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
      close(out);
    }
    int in = open("/dev/null", O_RDONLY);
    if (in >= 0) {
      dup2(in, 0);
      close(in);
    }
    execv(args[0], args.data());
    // _exit skips the exit handlers and buffered output copied from the test process. Start has
    // already returned true in the parent, so a program that cannot be run shows up as a child
    // that ended.
    _exit(127);
  }
  m_pid = pid;
  return true;
}

bool Child::Running() {
  if (m_pid <= 0) return false;
  int status;
  // With WNOHANG the answer is 0 just while the child has not ended.
  return waitpid(m_pid, &status, WNOHANG) == 0;
}

void Child::Stop() {
  // m_pid is -1 after a stop, so the destructor may follow an explicit Stop.
  if (m_pid <= 0) return;
  kill(-m_pid, SIGTERM);  // the child leads its own process group
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < end) {
    int status;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      return;
    }
    usleep(kPollStepUs);
  }
  kill(-m_pid, SIGKILL);
  int status;
  // This wait may block, since SIGKILL cannot be caught or ignored.
  waitpid(m_pid, &status, 0);
  m_pid = -1;
}

LoopbackServer::LoopbackServer(std::function<void(int)> serve) : m_serve(std::move(serve)) {
  m_listen = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa;
  memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  socklen_t len = sizeof sa;
  getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
  m_port = ntohs(sa.sin_port);
  listen(m_listen, 16);
  // Started last, when the socket listens and m_serve is set, so clients can connect as soon as
  // the constructor returns.
  m_thread = std::thread([this] {
    while (!m_stop) {
      pollfd p{m_listen, POLLIN, 0};
      // The 50 ms limit is how long an idle thread may take to notice m_stop.
      if (poll(&p, 1, 50) <= 0) continue;
      int fd = accept(m_listen, nullptr, nullptr);
      if (fd < 0) continue;
      // Counted before serving, so Accepted() already includes a connection still in progress.
      ++m_accepted;
      m_serve(fd);
      // The descriptor belongs to this loop; a serve function must not close it.
      close(fd);
    }
  });
}

LoopbackServer::~LoopbackServer() {
  m_stop = true;
  // Waits for a serve call in progress, and the listener is closed after the thread has finished
  // with it.
  if (m_thread.joinable()) m_thread.join();
  close(m_listen);
}

bool SendAllFd(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error result; otherwise SIGPIPE would
    // end the test process. A partial send is continued from done.
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int ConnectLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string RecvFd(int fd, size_t n, int timeoutMs) {
  std::string out;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (out.size() < n) {
    // Recomputed in each round, so the timeout bounds the whole read and not each piece.
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) break;
    char buf[4096];
    // Takes no more than is still wanted; later bytes stay in the socket for the next call, as the
    // steps of a scripted peer need.
    ssize_t got = recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
    if (got <= 0) break;
    out.append(buf, static_cast<size_t>(got));
  }
  return out;
}

std::string TradeRequest(const std::string& code, const std::string& pairs) {
  std::string header(64, ' ');
  header.replace(0, 8, "00000001");
  // Header offset 9 is packet offset 17, because the eight length digits come first. Replacing as
  // many characters as are inserted keeps the header at 64.
  header.replace(9, code.size(), code);
  header.replace(18, 6, "U00001");
  const std::string rest = header + pairs;
  char digits[16];
  // The length leaves out its own eight digits: 10 characters of pairs give 64 + 10, written
  // "00000074".
  snprintf(digits, sizeof digits, "%08u", static_cast<unsigned>(rest.size()));
  return digits + rest;
}

}  // namespace testsupport
