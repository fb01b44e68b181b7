#pragma once
// What the tests of the real program share: its folder, a run of it under
// more environment with its output in a file, the simulated quote server on
// a port of its own, a program folder of the test's own, and the fixture
// that sets them up for a test.
#include <sys/types.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xserver.h"
#include "quotation/shell/tests/spawned_program.h"
#include "../../../tradeapi/tests/support.h"

namespace programtest {

// The folder of the test program, where the programs it starts are built.
std::string ProgramFolder();

// The program, started with more environment and its output in a file; a
// program still running at the end is killed. Its waits are woken by its
// end (and its output's writes), never by a timer.
using Program = spawnedprogram::Program;

// Starts the program as a user who has switched the tip of the day off,
// unless the program's profile says otherwise.
bool StartProgram(Program& program, const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& out);
// Waits (60 s at most) for the program's end; its status, or -1.
int WaitForEnd(Program& program);
// Runs a program to its end (60 s at most); its exit status, -1 when it did
// not start or had to be killed.
int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out);
// Waits (60 s at most) for the program's output to hold `text`.
bool WaitForOutput(Program& program, const std::string& out, const std::string& text);
// The text after `head` up to the end of its line; empty when missing.
std::string LineAfter(const std::string& text, const std::string& head);
// A program folder of its own ("Setting" and "SelfDir" in it): the program
// and the libraries it loads.
bool MakeProgramFolder(const std::string& bin);

// The simulated quote server on loopback.
class QuoteServer {
 public:
  QuoteServer();
  ~QuoteServer();
  bool Start(const std::string& log);
  int Port() const { return port_; }

 private:
  struct Process;
  Process* process_;
  int port_ = 0;
};

// The set-up of a test of the real program: a private X server (the test
// is skipped without one), a folder of the test's own, the simulated quote
// server on loopback and the program's folder "bin/" in the test's folder.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // The program's command line against the quote server, then `more`.
  std::vector<std::string> Command(const std::vector<std::string>& more = {}) const;
  // The environment of a run on the test's display: the registry in the
  // test's folder, traced, the main window's screenshot at the end ("main.png"
  // in the test's folder); then `more`.
  std::vector<std::string> Environment(const std::vector<std::string>& more = {}, bool screenshot = true) const;
  // Starts the program with the environment and `more`, its output into
  // the file `out`; without `demonstration` it takes no screenshot and so
  // runs as the user runs it, until it is ended.
  bool Start(Program& program, const std::string& out, const std::vector<std::string>& more,
             const std::vector<std::string>& args = {}, bool demonstration = true);
  // Runs the program to its end; its output, its exit status in `status`.
  std::string Run(const std::string& out, const std::vector<std::string>& more, int* status,
                  const std::vector<std::string>& args = {});
  // A page of the user's (its name GBK) with its file "SelfDir/NAME.qte"
  // written by the caller: its record (abbreviation `key`) is written, and
  // the program opens it without charts and gives it the commands (the
  // list of QUOTATION_PAGE_COMMANDS), with `more` environment; its output,
  // its status in `status`.
  std::string RunUsersPage(const std::string& name, const std::string& key, const std::string& commands,
                           const std::string& out, int* status, const std::vector<std::string>& more = {});
  // The head of the line the program writes when it saves that page's
  // file (40504), its layout following (UTF-8).
  static std::string PageSavedHead(const std::string& name);
  std::string File(const std::string& name) const { return dir_.File(name); }
  // The program's profile.
  std::string Profile() const { return bin_ + "Setting/Orionel.ini"; }

  xtest::Server x_;
  testsupport::TempDir dir_;
  QuoteServer server_;
  std::string bin_;
};

}  // namespace programtest
