// A private X server ends with the test program that started it, also one
// that is killed (by a time limit, SIGKILL) or ends without ending it; only
// the main thread, which lives as long as the program, starts one.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/tests/child_environment.h"
#include "platform/base/tests/x_server_start.h"

namespace {

// Set in the environment of this program started again as the helper.
constexpr char kHelperVariable[] = "SUITE_X_SERVER_HELPER";
// What the helper is told to do to end without ending its server.
constexpr char kExitWord[] = "exit\n";
// The helper's descriptor for its report (its output carries the test
// framework's).
constexpr int kReportFd = 3;

// As the helper, before any test: starts an X server as the tests do,
// reports "<pid> <display>" (or "none <why>") on its report descriptor and
// waits for a word on its input; then it ends at once, the server left
// running.
struct XServerHelper : ::testing::Environment {
  void SetUp() override {
    if (!getenv(kHelperVariable)) return;
    std::string display, why;
    const pid_t pid = suitepaths::StartXServer("", &display, &why);
    const std::string report = pid > 0 ? std::to_string(pid) + " " + display + "\n" : "none " + why + "\n";
    if (write(kReportFd, report.data(), report.size()) != static_cast<ssize_t>(report.size())) _exit(2);
    char word[sizeof kExitWord];
    while (read(0, word, sizeof word) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
};
::testing::Environment* const g_helper = ::testing::AddGlobalTestEnvironment(new XServerHelper);

int ProcessDescriptor(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// True once the process of the descriptor has ended, within `ms`.
bool Ended(int process, int ms) {
  pollfd ended{process, POLLIN, 0};
  int r;
  do {
    r = poll(&ended, 1, ms);
  } while (r < 0 && errno == EINTR);
  return r > 0;
}

// This test program started again as the helper, its input and its report
// on pipes of the test.
struct Helper {
  pid_t pid = -1;
  int input = -1, output = -1;

  bool Start() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return false;
    self[n] = '\0';
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return false;
    }
    suitepaths::ChildEnvironment envp({std::string(kHelperVariable) + "=1"});
    char* argv[] = {self, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], kReportFd);
    const bool started = posix_spawn(&pid, self, &actions, nullptr, argv, envp.Get()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    input = in[1];
    output = out[0];
    if (!started) pid = -1;
    return started;
  }
  void End() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }
  ~Helper() {
    End();
    if (input >= 0) close(input);
    if (output >= 0) close(output);
  }
};

TEST(XServer, EndsWithTheProgramThatStartedIt) {
  struct Case {
    const char* name;
    bool killed;  // SIGKILL; else the program ends by itself
  } cases[] = {{"killed", true}, {"ended without ending it", false}};
  for (const Case& c : cases) {
    Helper helper;
    ASSERT_TRUE(helper.Start()) << c.name;
    std::istringstream report(suitepaths::ReadLine(helper.output, 30000));
    std::string first, display;
    report >> first;
    if (first == "none") {
      std::string why;
      std::getline(report, why);
      GTEST_SKIP() << why;
    }
    report >> display;
    const pid_t server = static_cast<pid_t>(std::atol(first.c_str()));
    ASSERT_GT(server, 0) << c.name << ": the helper reported no server";
    ASSERT_EQ(':', display.empty() ? 0 : display[0]) << c.name;
    const int process = ProcessDescriptor(server);
    ASSERT_GE(process, 0) << c.name;
    EXPECT_FALSE(Ended(process, 0)) << c.name << ": the server runs while its program does";

    if (c.killed) {
      helper.End();
    } else {
      ASSERT_EQ(write(helper.input, kExitWord, sizeof kExitWord - 1), static_cast<ssize_t>(sizeof kExitWord - 1));
      int status = -1;
      ASSERT_EQ(helper.pid, waitpid(helper.pid, &status, 0)) << c.name;
      helper.pid = -1;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
    }

    // (its socket is no sign: another test's server may take the display
    // number at once)
    const bool ended = Ended(process, 10000);
    EXPECT_TRUE(ended) << c.name << ": the server of " << display << " outlived its program";
    if (!ended) {
      // asked to end, it takes its socket and lock file with it
      syscall(SYS_pidfd_send_signal, process, SIGTERM, nullptr, 0);
      if (!Ended(process, 10000)) syscall(SYS_pidfd_send_signal, process, SIGKILL, nullptr, 0);
    }
    close(process);
  }
}

TEST(XServer, OnlyTheMainThreadStartsOne) {
  pid_t pid = 0;
  std::string display, why;
  std::thread other([&] { pid = suitepaths::StartXServer("", &display, &why); });
  other.join();
  EXPECT_EQ(-1, pid);
  EXPECT_TRUE(display.empty());
  EXPECT_NE(std::string::npos, why.find("main thread")) << why;
}

}  // namespace
