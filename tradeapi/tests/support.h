#pragma once
// Helpers for tests that talk to real peers on loopback: temporary folders,
// free ports, child processes, and small in-test servers.
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/tests/temp_folder.h"

namespace testsupport {

// The step of the waits for a peer program (its port, its port file, its
// end), in microseconds: short, since a server starts and stops in a few
// milliseconds and a test suite starts hundreds of them.
constexpr unsigned kPollStepUs = 2000;

// A fresh folder below the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  const std::string& Path() const { return m_path; }  // ends in "/"
  std::string File(const std::string& name) const { return m_path + name; }

 private:
  suitepaths::TempFolder m_folder;
  std::string m_path;
};

// A TCP port on 127.0.0.1 that nothing listens on at the moment of asking.
int FreePort();
// A TCP port on 127.0.0.1 that refuses every connection for the object's
// life: bound but not listening, so no other program (a test server of a
// parallel run) can take it meanwhile, as it can a port FreePort named.
// One kept for a server (`forServer`) lets a server that binds with
// SO_REUSEADDR (the sims) listen there beside it: the port is the server's
// while it runs and refuses again, still held, when it ends, so that the
// server can start there again.
class RefusingPort {
 public:
  explicit RefusingPort(bool forServer = false);
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int Port() const { return m_port; }
  operator int() const { return m_port; }
  // From now on the port accepts connections into its queue (none are
  // served): a server appears on the port that refused until then.
  bool Listen();

 private:
  int m_socket = -1;
  int m_port = 0;
};
// The port a server wrote to its port file (written whole, once it listens:
// the sims' --port-file); 0 when none came within the time.
int PortOfPortFile(const std::string& path, int timeoutMs);
// The command line of python's HTTP server over `folder` on a loopback port
// it picks itself; it names the port in its output (unbuffered), where
// HttpServerPort reads it.
std::vector<std::string> HttpServerCommand(const std::string& python, const std::string& folder);
int HttpServerPort(const std::string& outputPath, int timeoutMs);
// Waits until something accepts connections on 127.0.0.1:port.
bool WaitForPort(int port, int timeoutMs);
bool WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);
// Finds a program in the usual folders; empty when missing.
std::string FindProgram(const std::string& name);

// A child process, ended (SIGTERM, then SIGKILL) and awaited with the object.
class Child {
 public:
  Child() {}
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // Starts argv[0] with the arguments; output goes to `logPath` when given.
  bool Start(const std::vector<std::string>& argv, const std::string& logPath = "");
  void Stop();
  bool Running();
  pid_t Pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
};

// A listening socket on 127.0.0.1 with a thread that runs `serve` for each
// accepted connection, one at a time.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::function<void(int fd)> serve);
  ~LoopbackServer();
  int Port() const { return m_port; }
  int Accepted() const { return m_accepted.load(); }

 private:
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_accepted{0};
  std::thread m_thread;
  std::function<void(int)> m_serve;
};

bool SendAllFd(int fd, const std::string& bytes);
// A connected TCP socket to 127.0.0.1:port, or -1.
int ConnectLoopback(int port);
// Reads exactly n bytes (or fewer when the peer closes); waits at most timeoutMs.
std::string RecvFd(int fd, size_t n, int timeoutMs);

// A trade packet: eight length digits, the 64-character header (the
// transaction code at offset 17 of the packet, the user at 26), then the
// pairs.
std::string TradeRequest(const std::string& code, const std::string& pairs);

}  // namespace testsupport
