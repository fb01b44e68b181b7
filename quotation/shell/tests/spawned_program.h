#pragma once
// The market program started by the program tests: its folder of its own,
// a process with an environment of its own, killed with the object when it
// still runs, and how much longer it takes under the sanitizers.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/base/tests/child_environment.h"

namespace spawnedprogram {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSlower = 3;
#else
constexpr int kSlower = 1;
#endif

class Program {
 public:
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    suitepaths::ChildEnvironment environment(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int failed = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environment.Get());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) pid_ = -1;
    return !failed;
  }
  void Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
  }
  // The exit status once the program has ended; -1 (and the program
  // killed) when it outlives `seconds`.
  int Wait(int seconds) {
    const int ends = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (ends >= 0) {
      pollfd ended{ends, POLLIN, 0};
      poll(&ended, 1, seconds * 1000);
      close(ends);
    }
    int status = 0;
    if (waitpid(pid_, &status, ends >= 0 ? WNOHANG : 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
};

// The program folder of a test of its own: `bin` with its Setting folder,
// the program and the libraries it loads copied from `from`; what failed,
// empty when all went.
inline std::string MakeProgramFolder(const std::string& from, const std::string& bin) {
  std::error_code failed;
  std::filesystem::create_directories(bin + "Setting", failed);
  if (failed) return bin + "Setting: " + failed.message();
  for (const char* file : {"Quotation", "libDuplexa.so", "libcomctl32.so", "libriched20.so", "libFormulary.so"})
    if (std::filesystem::exists(from + file)) {
      std::filesystem::copy_file(from + file, bin + file, failed);
      if (failed) return std::string(file) + ": " + failed.message();
    }
  return std::string();
}

// The environment of a test's run of the market program on `display`: its
// registry in `folder`, traced, its demonstration bounded (longer under the
// sanitizers) and ending with the screenshot `shot`; then `more`.
inline std::vector<std::string> RunEnvironment(const std::string& display, const std::string& folder,
                                               const std::string& shot, const std::vector<std::string>& more) {
  std::vector<std::string> env = {"DISPLAY=" + display,
                                  "PLATFORM_HEADLESS=0",
                                  "PLATFORM_REGISTRY_DIR=" + folder,
                                  "QUOTATION_TRACE=1",
                                  "QUOTATION_WAIT_SECONDS=" + std::to_string(20 * kSlower),
                                  "QUOTATION_SCREENSHOT=" + shot};
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

// Runs the program of `bin` against the quote server on `port` to its end
// (killed when it outlives a minute, longer under the sanitizers), its
// output into `out`; its exit status (-1 when started late or killed) and
// its output.
inline std::string RunToEnd(const std::string& bin, int port, const std::vector<std::string>& env,
                            const std::string& out, int* status) {
  Program program;
  *status = program.Start({bin + "Quotation", "--server", "127.0.0.1:" + std::to_string(port)}, env, out)
                ? program.Wait(60 * kSlower)
                : -1;
  std::ifstream file(out, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace spawnedprogram
