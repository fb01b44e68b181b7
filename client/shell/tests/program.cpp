/*
 * Sets up and runs whole client sessions as separate processes and reads what they leave in files.
 * MakeProgramFolder lays out the client's folder, StartExchange brings up the server, and PointAt
 * then writes that server's port into the folder's config.ini, so it needs both done first.
 * RunClient starts the client with an environment such as DemoLogin builds, and WalkOutcome picks
 * a step's result out of the text it printed. Failures come back as return values, leaving the
 * caller to assert on them. A pid of -1 in Process means there is no child to wait for or kill.
 */
#include "platform/base/tests/child_environment.h"
#include "program.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <thread>
#include <utility>

#include "file_wait.h"
#include "platform/base/tests/suite_paths.h"
#include "platform/base/tests/x_server_end.h"
#include "platform/base/tests/x_server_start.h"

using namespace testsupport;

namespace shelltest {

namespace {
const std::string kDemo = suitepaths::SourceDir() + "/client/shell/demo/";

// An empty source counts as a failure, so a program that was not built stops the setup here. The
// mode is set afterwards because the copy has to be executable.
bool Copy(const std::string& from, const std::string& to) {
  const std::string bytes = ReadFile(from);
  if (bytes.empty() || !WriteFile(to, bytes)) return false;
  return chmod(to.c_str(), 0755) == 0;
}
}  // namespace

// The first entry of argv is used as the path itself; posix_spawn does not search PATH.
bool Process::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  suitepaths::ChildEnvironment envp(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Appending without truncation means a second run into the same file adds to the first one's
  // text. Stderr is then duplicated from this descriptor, so both streams share one file in the
  // order written.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int r = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.Get());
  posix_spawn_file_actions_destroy(&actions);
  m_pid = r == 0 ? pid : -1;
  return r == 0;
}

// Polls every 5 ms. An exit code of 3 returns 3; an end by signal 11 returns 128 + 11 = 139, so a
// crash never reads as success.
int Process::Wait(int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (m_pid > 0) {
    int status = 0;
    const pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
      // The child is reaped and its pid may be reused, so it is forgotten before the destructor's
      // Kill could signal a stranger.
      m_pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Checked after waitpid, so a child that has already ended is still noticed when the time is
    // up.
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Kill();
  return -1;
}

void Process::Kill() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGKILL);
  // Blocks until the killed child is reaped, so no zombie stays behind.
  waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

XServer::~XServer() { suitepaths::EndXServer(m_pid, m_display); }

bool XServer::Start(const std::string& out, const std::vector<std::string>& more) {
  std::string why;
  m_pid = suitepaths::StartXServer(out, &m_display, &why, more);
  return m_pid > 0;
}

// Returns the answer without its newline, or an empty string when connecting or sending fails. The
// 5 seconds apply to each byte, so a stalled answer comes back cut short.
std::string Control(int port, const std::string& command) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string line;
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    const std::string text = command + "\n";
    if (write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) {
      char ch;
      pollfd p{fd, POLLIN, 0};
      while (poll(&p, 1, 5000) > 0 && read(fd, &ch, 1) == 1 && ch != '\n') line += ch;
    }
  }
  close(fd);
  return line;
}

bool MakeProgramFolder(const std::string& bin, const std::string& certs) {
  if (certs.empty()) return false;
  mkdir(bin.c_str(), 0755);
  mkdir((bin + "Setting").c_str(), 0755);
  mkdir((bin + "cert").c_str(), 0755);
  mkdir((bin + "Chinese").c_str(), 0755);
  mkdir((bin + "List").c_str(), 0755);
  for (const char* program :
       {"Corvane", "Vantor2", "libUtility.so", "libVeltraApi.so", "libcomctl32.so", "libriched20.so"})
    if (!Copy(ProgramFolder() + program, bin + program)) return false;
  // Unlike the programs above, a settings file that reads as empty is accepted.
  for (const char* file : {"Setting/Menu.xml", "Setting/LoginType.ini", "Setting/Layout.ini", "Setting/Color.ini",
                           "Setting/SGEOptional.ini", "Chinese/Common.ini", "config.ini"})
    if (!WriteFile(bin + file, ReadFile(kDemo + file))) return false;
  // The column files of the query lists, and the account opening's
  // questionnaires, agreements and certificate types, as run.sh lays them.
  const std::string services = suitepaths::SourceDir() + "/client/services/Setting/";
  // The services' files go in after the demonstration's settings, so one of the same name in
  // Setting/ replaces the earlier one. A source folder that cannot be opened is skipped.
  for (const auto& [from, to] :
       {std::make_pair(kDemo + "List/", bin + "List/"), std::make_pair(services, bin + "Setting/")})
    if (DIR* files = opendir(from.c_str())) {
      while (dirent* e = readdir(files)) {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ini") == 0)
          WriteFile(to + name, ReadFile(from + name));
      }
      closedir(files);
    }
  for (const char* file : {"client.pfx", "server.crt"})
    if (!WriteFile(bin + "cert/" + file, ReadFile(certs + file))) return false;
  return true;
}

bool StartExchange(TradeServer& server, const TempDir& dir, const std::vector<std::string>& extra, int* control) {
  const std::string data = dir.File("data/");
  mkdir(data.c_str(), 0755);
  DIR* demo = opendir(kDemo.c_str());
  if (!demo) return false;
  while (dirent* e = readdir(demo)) {
    const std::string name = e->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
      WriteFile(data + name, ReadFile(kDemo + name));
  }
  closedir(demo);
  // The control port is given as 0 and the real one read back from the file; extra options follow
  // these.
  std::vector<std::string> args = {"--exchange", "--sections",          "0000-2400",        "--control-port",
                                   "0",          "--control-port-file", dir.File("control")};
  args.insert(args.end(), extra.begin(), extra.end());
  if (!server.Start(args, data)) return false;
  std::string text;
  *control = 0;
  // Waits for the closing newline so that a half-written port number is not taken for the whole.
  if (AwaitFile(
          dir.File("control"), [](const std::string& t) { return !t.empty() && t.back() == '\n'; }, 5000, &text))
    *control = std::atoi(text.c_str());
  return *control > 0;
}

bool PointAt(const std::string& bin, int port, const std::string& out) {
  Process list;
  return list.Start({ProgramFolder() + "corvane-serverlist", bin + "config.ini", "127.0.0.1:" + std::to_string(port)},
                    {}, out) &&
         list.Wait(30) == 0;
}

// The leading space keeps a key from matching the tail of a longer one. In "OK user=demo01 bal=5",
// "user" is found at 2, its value starts at 2 + 4 + 2 = 8 and ends before the next space:
// "demo01".
std::string StateField(const std::string& state, const std::string& key) {
  const std::size_t at = state.find(" " + key + "=");
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() + 2;
  return state.substr(from, state.find_first_of(" \n", from) - from);
}

std::string ClosedSections() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // Twelve hours ahead in minutes, wrapped at midnight: 14:30 gives 870 + 720 = 1590, less 1440 is
  // 150, so "0230-0231". At 11:59 the end wraps too: "2359-0000".
  const int from = (tm.tm_hour * 60 + tm.tm_min + 720) % 1440, to = (from + 1) % 1440;
  char closed[16];
  std::snprintf(closed, sizeof closed, "%02d%02d-%02d%02d", from / 60, from % 60, to / 60, to % 60);
  return closed;
}

std::string WalkOutcome(const std::string& out, int step) {
  // The colon after the number keeps step 1 from matching step 12.
  const std::string mark = "Corvane: walk " + std::to_string(step) + ": ";
  const std::size_t at = out.find(mark);
  if (at == std::string::npos) return "";
  const std::size_t from = at + mark.size();
  return out.substr(from, out.find('\n', from) - from);
}

std::vector<std::string> DemoLogin(const std::string& display, const std::string& shot, const std::string& user,
                                   const std::string& password, const std::vector<std::string>& more) {
  std::vector<std::string> env = {"DISPLAY=" + display,
                                  "PLATFORM_HEADLESS=0",
                                  "CORVANE_DEMO_SCREENSHOT=" + shot,
                                  "CORVANE_DEMO_USER=" + user,
                                  "CORVANE_DEMO_PASSWORD=" + password,
                                  "CORVANE_DEMO_CODE=8341"};
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

int RunClient(const std::string& bin, const std::vector<std::string>& env, const std::string& out) {
  Process client;
  if (!client.Start({bin + "Corvane"}, env, out)) return -2;
  // A client still running after 180 seconds is killed and gives -1, distinct from the -2 above.
  return client.Wait(180);
}

}  // namespace shelltest
