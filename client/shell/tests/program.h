#pragma once
// The real client as a program of its own for the tests and benchmarks of
// whole sessions: a program folder with the client, its libraries, the
// demonstration's settings and certificates; tradesrv as an exchange with
// the demonstration's answers; a private Xvfb; started programs whose exit
// status is awaited.
#include <string>
#include <vector>

#include "peers.h"

namespace shelltest {

// A started program whose end and exit status are awaited.
class Process {
 public:
  ~Process() { Kill(); }
  // Output goes to `out`; `env` entries come before the inherited ones.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out);
  // The exit status, or -1 when the program did not end in time (it is
  // then killed).
  int Wait(int seconds);
  void Kill();

 private:
  int m_pid = -1;
};

// Xvfb on a display it picks; Display() is ":N". Ended as asked, so that it
// takes its socket with it, also when the test program is killed
// (platform/base/tests/x_server_start.h); started by the main thread.
class XServer {
 public:
  ~XServer();
  // `more`: further options of Xvfb ("-screen", "0", "800x600x24" for a
  // smaller screen).
  bool Start(const std::string& out, const std::vector<std::string>& more = {});
  const std::string& Display() const { return m_display; }

 private:
  int m_pid = -1;
  std::string m_display;
};

// One command on tradesrv's control port and its answer line.
std::string Control(int port, const std::string& command);

// The client's program folder `bin` (ends in "/"): Corvane and its
// libraries, the demonstration's settings, the client's certificates of
// `certs`.
bool MakeProgramFolder(const std::string& bin, const std::string& certs);
// tradesrv as an exchange open all day with the demonstration's answers
// (copied into dir/data) and its control port (*control).
bool StartExchange(testsupport::TradeServer& server, const testsupport::TempDir& dir,
                   const std::vector<std::string>& extra, int* control);
// Writes the server list of the folder's config.ini: 127.0.0.1:port.
bool PointAt(const std::string& bin, int port, const std::string& out);

// A value of tradesrv's state line of a customer ("OK user=demo01
// bal=... posi=...").
std::string StateField(const std::string& state, const std::string& key);
// A one-minute trading section half a day from now: the market is closed.
std::string ClosedSections();
// The line the client printed for a step of its walk ("walk N: ...").
std::string WalkOutcome(const std::string& out, int step);

// The environment of the demonstration's login as `user` (its password
// `password`) on `display`, its screenshot into `shot`; then `more`.
std::vector<std::string> DemoLogin(const std::string& display, const std::string& shot, const std::string& user,
                                   const std::string& password, const std::vector<std::string>& more = {});
// Runs the client of `bin` with `env` to its end (three minutes at most),
// its output into `out`: its exit status, -2 when it did not start.
int RunClient(const std::string& bin, const std::vector<std::string>& env, const std::string& out);

}  // namespace shelltest
