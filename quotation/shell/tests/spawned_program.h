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

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/base/tests/child_environment.h"
#include "platform/base/tests/file_wait.h"

namespace spawnedprogram {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSlower = 3;
#else
constexpr int kSlower = 1;
#endif

class Program {
 public:
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() { Kill(); }
  // Starts argv[0] with exactly `env`, its output into `out` (after what the
  // file holds with `append`, else instead of it). A program this object
  // started before is killed first.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out,
             bool append = false) {
    Kill();
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    suitepaths::ChildEnvironment environment(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC),
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int failed = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environment.Get());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
      pid_ = -1;
      return false;
    }
    // opened before the child is collected, so it names this child even
    // once it has ended
    ends_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    ended_ = false;
    return true;
  }
  void Signal(int signal) {
    if (pid_ > 0 && !ended_) kill(pid_, signal);
  }
  // Whether the program has ended, its exit status then in `status`
  // (128 + the signal that ended it); never waits.
  bool Ended(int* status = nullptr) {
    if (!ended_ && pid_ > 0) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        ended_ = true;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      }
    }
    if (ended_ && status) *status = status_;
    return ended_;
  }
  // The exit status once the program has ended, woken by its end; -1 when
  // it outlives `seconds` (it is killed with the object).
  int Wait(int seconds) {
    if (pid_ <= 0) return -1;
    if (ends_ >= 0) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
      for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ended{ends_, POLLIN, 0};
        if (poll(&ended, 1, static_cast<int>(std::max<long long>(0, left.count()))) >= 0 || errno != EINTR) break;
      }
    } else if (!ended_) {
      // without pidfds the wait blocks until the end
      int raw = 0;
      if (waitpid(pid_, &raw, 0) == pid_) {
        ended_ = true;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      }
    }
    int status = -1;
    return Ended(&status) ? status : -1;
  }
  // Waits until the program's output file `out` satisfies `done`, woken by
  // its writes and by the program's end; false when the program ended or
  // `seconds` passed first. The text last read goes to `text` when given.
  bool AwaitOutput(const std::string& out, const std::function<bool(const std::string&)>& done, int seconds,
                   std::string* text = nullptr) {
    return suitepaths::AwaitFile(
        out, done, seconds * 1000, text, [this] { return !Ended(); }, ends_);
  }
  // Waits until `out` holds `part` (see AwaitOutput).
  bool AwaitOutputHolding(const std::string& out, const std::string& part, int seconds, std::string* text = nullptr) {
    return AwaitOutput(
        out, [&](const std::string& now) { return now.find(part) != std::string::npos; }, seconds, text);
  }
  // Ends a program still running at once (SIGKILL) and collects it.
  void Kill() {
    if (pid_ > 0 && !Ended()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (ends_ >= 0) close(ends_);
    ends_ = -1;
    pid_ = -1;
    ended_ = false;
  }

 private:
  pid_t pid_ = -1;
  int ends_ = -1;  // the pidfd, readable once the program has ended
  bool ended_ = false;
  int status_ = 0;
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
// sanitizers, unless `more` gives its own bound) and ending with the
// screenshot `shot`; then `more`.
inline std::vector<std::string> RunEnvironment(const std::string& display, const std::string& folder,
                                               const std::string& shot, const std::vector<std::string>& more) {
  std::vector<std::string> env = {"DISPLAY=" + display, "PLATFORM_HEADLESS=0", "PLATFORM_REGISTRY_DIR=" + folder,
                                  "QUOTATION_TRACE=1", "QUOTATION_SCREENSHOT=" + shot};
  // the program reads the first entry of a name: the test's bound wins
  if (std::none_of(more.begin(), more.end(),
                   [](const std::string& entry) { return entry.rfind("QUOTATION_WAIT_SECONDS=", 0) == 0; }))
    env.push_back("QUOTATION_WAIT_SECONDS=" + std::to_string(20 * kSlower));
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

// How long a run with the environment `env` may take before it is killed:
// a minute (longer under the sanitizers), and 40 s more than the
// demonstration's own bound.
inline int RunBound(const std::vector<std::string>& env) {
  const std::string key = "QUOTATION_WAIT_SECONDS=";
  for (const std::string& entry : env)
    if (entry.rfind(key, 0) == 0) return std::max(60 * kSlower, atoi(entry.c_str() + key.size()) + 40 * kSlower);
  return 60 * kSlower;
}

// Runs the program of `bin` against the quote server on `port` to its end
// (killed when it outlives RunBound), its output into `out` (after what
// `out` holds with `append`); its exit status (-1 when started late or
// killed) and what `out` then holds.
inline std::string RunToEnd(const std::string& bin, int port, const std::vector<std::string>& env,
                            const std::string& out, int* status, bool append = false) {
  Program program;
  *status = program.Start({bin + "Quotation", "--server", "127.0.0.1:" + std::to_string(port)}, env, out, append)
                ? program.Wait(RunBound(env))
                : -1;
  std::ifstream file(out, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace spawnedprogram
