#include "platform/base/tests/child_environment.h"
#include "program_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/winbase.h"
#include "../../../tradeapi/tests/support.h"

using namespace testsupport;

namespace programtest {

std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  const std::string self(path, static_cast<size_t>(n));
  return self.substr(0, self.rfind('/') + 1);
}

Program::~Program() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool Program::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out) {
  const std::string profile = argv[0].substr(0, argv[0].rfind('/') + 1) + "Setting/Orionel.ini";
  if (GetPrivateProfileIntA("Tip", "StartUp", -1, profile.c_str()) == static_cast<UINT>(-1) &&
      !WritePrivateProfileStringA("Tip", "StartUp", "1", profile.c_str()))
    return false;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  suitepaths::ChildEnvironment envp(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int started = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.Get());
  posix_spawn_file_actions_destroy(&actions);
  return started == 0;
}

bool Program::Ended(int* status) {
  if (exited_) {
    *status = status_;
    return true;
  }
  int raw = 0;
  if (pid_ <= 0 || waitpid(pid_, &raw, WNOHANG) != pid_) return false;
  exited_ = true;
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  *status = status_;
  return true;
}

int WaitForEnd(Program& program) {
  int status = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!program.Ended(&status) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return status;
}

int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out) {
  Program program;
  if (!program.Start(argv, env, out)) return -1;
  int status = WaitForEnd(program);
  return program.Ended(&status) ? status : -1;
}

bool WaitForOutput(Program& program, const std::string& out, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ReadFile(out).find(text) != std::string::npos) return true;
    if (program.Ended(&status)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string LineAfter(const std::string& text, const std::string& head) {
  const size_t at = text.find(head);
  if (at == std::string::npos) return "";
  const size_t from = at + head.size();
  return text.substr(from, text.find('\n', from) - from);
}

bool MakeProgramFolder(const std::string& bin) {
  mkdir(bin.c_str(), 0755);
  mkdir((bin + "Setting").c_str(), 0755);
  mkdir((bin + "SelfDir").c_str(), 0755);
  for (const char* file : {"Quotation", "libDuplexa.so", "libcomctl32.so", "libriched20.so", "libFormulary.so"})
    if (access((ProgramFolder() + file).c_str(), F_OK) == 0) {
      if (!WriteFile(bin + file, ReadFile(ProgramFolder() + file))) return false;
      chmod((bin + file).c_str(), 0755);
    }
  return true;
}

struct QuoteServer::Process {
  Child child;
};

QuoteServer::QuoteServer() : process_(new Process) {}

QuoteServer::~QuoteServer() {
  process_->child.Stop();
  delete process_;
}

bool QuoteServer::Start(const std::string& log) {
  // on a port the server picks itself and names in its port file
  const std::string portFile = log + ".port";
  std::remove(portFile.c_str());  // a port file of an earlier start names its port
  if (!process_->child.Start({ProgramFolder() + "quotesrv", "--port", "0", "--port-file", portFile, "--log", log}))
    return false;
  port_ = PortOfPortFile(portFile, 10000);
  return port_ > 0;
}

void ProgramTest::SetUp() {
  if (!x_.Start()) GTEST_SKIP() << x_.Why();
  ASSERT_TRUE(server_.Start(dir_.File("quotesrv.log")));
  bin_ = dir_.File("bin/");
  ASSERT_TRUE(MakeProgramFolder(bin_));
}

std::vector<std::string> ProgramTest::Command(const std::vector<std::string>& more) const {
  std::vector<std::string> argv = {bin_ + "Quotation", "--server", "127.0.0.1:" + std::to_string(server_.Port())};
  argv.insert(argv.end(), more.begin(), more.end());
  return argv;
}

std::vector<std::string> ProgramTest::Environment(const std::vector<std::string>& more, bool screenshot) const {
  std::vector<std::string> env = {"DISPLAY=" + x_.Name(), "PLATFORM_HEADLESS=0", "PLATFORM_REGISTRY_DIR=" + dir_.Path(),
                                  "QUOTATION_TRACE=1"};
  if (screenshot) env.push_back("QUOTATION_SCREENSHOT=" + dir_.File("main.png"));
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

bool ProgramTest::Start(Program& program, const std::string& out, const std::vector<std::string>& more,
                        const std::vector<std::string>& args, bool demonstration) {
  return program.Start(Command(args), Environment(more, demonstration), out);
}

std::string ProgramTest::Run(const std::string& out, const std::vector<std::string>& more, int* status,
                             const std::vector<std::string>& args) {
  *status = RunProgram(Command(args), Environment(more), dir_.File(out));
  return ReadFile(dir_.File(out));
}

}  // namespace programtest
