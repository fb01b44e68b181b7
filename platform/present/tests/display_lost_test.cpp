// A program whose X display goes away (the server ends, the session is
// closed) ends at once, with status 1 and a word on its error output, also
// when the loss meets it inside the presenter and its exit handlers would
// call the presenter again, or its write to the display meets the pipe
// signal first.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/tests/child_environment.h"
#include "platform/base/tests/x_server_start.h"
#include "platform/present.h"
#include "xserver.h"

namespace {

// Set, to the display to use, in the environment of this program started
// again as the helper.
constexpr char kHelperVariable[] = "PRESENT_TEST_LOST_DISPLAY";
constexpr int kReportFd = 3;  // the helper's "ready"

int frameWindow;  // a stand-in for a window handle
PresentSurface* surface;

// As a program's static windows are destroyed when it exits.
void DestroyTheSurface() {
  if (surface) PresentDestroySurface(surface);
}

// As the helper, before any test: shows a window on the display, reports
// that it is ready and then activates its window and reads the display, as
// a UI thread does, until the program ends.
struct LostDisplayHelper : ::testing::Environment {
  void SetUp() override {
    const char* display = getenv(kHelperVariable);
    if (!display) return;
    if (!PresentUseDisplay(display)) _exit(3);
    // the pipe signal a write to the display meets once its server is gone
    // (before Xlib reads the loss) must not end the program by itself
    raise(SIGPIPE);
    surface = PresentCreateSurface(&frameWindow, 200, 100);
    PresentShowSurface(surface, TRUE, 0, nullptr);
    atexit(DestroyTheSurface);
    if (write(kReportFd, "ready\n", 6) != 6) _exit(2);
    for (;;) {
      PresentActivateSurface(surface);
      PresentEvent events[16];
      PresentPollEvents(events, 16, TRUE);
      usleep(1000);
    }
  }
};
::testing::Environment* const g_helper = ::testing::AddGlobalTestEnvironment(new LostDisplayHelper);

// Everything readable from fd until its writer is gone, within `ms`.
std::string ReadAll(int fd, int ms) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return text;
    pollfd in{fd, POLLIN, 0};
    const int r = poll(&in, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return text;
    char buf[512];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return text;
    text.append(buf, static_cast<size_t>(n));
  }
}

TEST(PresentDisplayLost, TheProgramEndsAtOnceWithStatusOne) {
  xtest::Server x;
  if (!x.Start()) GTEST_SKIP() << x.Why();
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  self[length] = '\0';
  int report[2], errors[2];
  ASSERT_EQ(0, pipe2(report, O_CLOEXEC));
  ASSERT_EQ(0, pipe2(errors, O_CLOEXEC));
  suitepaths::ChildEnvironment envp({std::string(kHelperVariable) + "=" + x.Name()});
  char* argv[] = {self, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, report[1], kReportFd);
  posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
  pid_t helper = -1;
  const int spawned = posix_spawn(&helper, self, &actions, nullptr, argv, envp.Get());
  posix_spawn_file_actions_destroy(&actions);
  close(report[1]);
  close(errors[1]);
  ASSERT_EQ(0, spawned);
  EXPECT_EQ("ready\n", suitepaths::ReadLine(report[0], 30000) + "\n");
  x.Stop();
  // The helper ends (its error output closes) well within the time.
  const std::string said = ReadAll(errors[0], 20000);
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 100 && ended == 0; ++i) {
    ended = waitpid(helper, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended == 0) {
    kill(helper, SIGKILL);
    waitpid(helper, nullptr, 0);
  }
  close(report[0]);
  close(errors[0]);
  ASSERT_EQ(helper, ended) << "the program hangs once its display is gone\n" << said;
  ASSERT_TRUE(WIFEXITED(status)) << said;
  EXPECT_EQ(1, WEXITSTATUS(status)) << said;
  EXPECT_NE(std::string::npos, said.find("the X display was lost")) << said;
}

}  // namespace
