// A whole customer session of the real Corvane program under a private X
// server, against tradesrv as an exchange: a login refused for a wrong
// password (the verification picture renewed), the login, an order at the
// ask that matches, an order below the market cancelled, another modified,
// and the end with Yes. The client drives itself by synthesised input (its
// demonstration driver); the test reads what the server holds afterwards.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "peers.h"
#include "support.h"

extern char** environ;

using namespace testsupport;

namespace {

const std::string kDemo = std::string(SUITE_SOURCE_DIR) + "/client/shell/demo/";

// A started program whose end and exit status are awaited.
class Process {
 public:
  ~Process() { Kill(); }
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out,
             int displayFd = -1) {
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> all = env;
    for (char** e = environ; *e; ++e) all.emplace_back(*e);  // earlier entries win
    for (const std::string& e : all) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (displayFd >= 0) posix_spawn_file_actions_adddup2(&actions, displayFd, 3);
    const int r = posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) m_pid = -1;
    return r == 0;
  }
  // The exit status, or -1 when the program did not end in time (it is
  // then killed).
  int Wait(int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (m_pid > 0) {
      int status = 0;
      const pid_t r = waitpid(m_pid, &status, WNOHANG);
      if (r == m_pid) {
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Kill();
    return -1;
  }
  void Kill() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
};

// Xvfb on a display it picks; Display() is ":N".
class XServer {
 public:
  bool Start(const std::string& out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const bool started = m_process.Start(
        {"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, out, fds[1]);
    close(fds[1]);
    std::string digits;
    pollfd p{fds[0], POLLIN, 0};
    while (started && poll(&p, 1, 20000) > 0) {
      char ch;
      if (read(fds[0], &ch, 1) != 1 || ch == '\n') break;
      digits += ch;
    }
    close(fds[0]);
    m_display = digits.empty() ? "" : ":" + digits;
    return !m_display.empty();
  }
  const std::string& Display() const { return m_display; }

 private:
  Process m_process;
  std::string m_display;
};

// One command on tradesrv's control port and its answer line.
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

std::string Field(const std::string& state, const std::string& key) {
  const std::size_t at = state.find(" " + key + "=");
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() + 2;
  return state.substr(from, state.find(' ', from) - from);
}

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The values of a pair in the logged requests of a code.
std::vector<std::string> PairsOf(const std::string& log, const std::string& code, const std::string& key) {
  std::vector<std::string> values;
  std::size_t at = 0;
  while ((at = log.find(" REQ ", at)) != std::string::npos) {
    const std::size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end - at);
    at = end;
    if (line.find(code) == std::string::npos) continue;
    const std::size_t pair = line.find("#" + key + "=");
    if (pair == std::string::npos) continue;
    const std::size_t from = pair + key.size() + 2;
    values.push_back(line.substr(from, line.find('#', from) - from));
  }
  return values;
}

bool Copy(const std::string& from, const std::string& to) {
  const std::string bytes = ReadFile(from);
  if (bytes.empty() || !WriteFile(to, bytes)) return false;
  return chmod(to.c_str(), 0755) == 0;
}

TEST(CustomerSession, RefusedLoginTradeCancelModifyAndExitAgainstTheExchange) {
  if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  TempDir dir;
  // The program folder: the client, its libraries, settings and certificates.
  const std::string bin = dir.File("bin/");
  mkdir(bin.c_str(), 0755);
  mkdir((bin + "Setting").c_str(), 0755);
  mkdir((bin + "cert").c_str(), 0755);
  for (const char* program :
       {"Corvane", "Vantor2", "libUtility.so", "libVeltraApi.so", "libcomctl32.so", "libriched20.so"})
    ASSERT_TRUE(Copy(ProgramFolder() + program, bin + program)) << program;
  for (const char* file : {"Setting/Menu.xml", "Setting/LoginType.ini", "Setting/Layout.ini", "Setting/Color.ini",
                           "Setting/SGEOptional.ini", "config.ini"})
    ASSERT_TRUE(WriteFile(bin + file, ReadFile(kDemo + file))) << file;
  // The certificates the server below is started with.
  const std::string certs = CertFolder();
  ASSERT_FALSE(certs.empty());
  for (const char* file : {"client.pfx", "server.crt"})
    ASSERT_TRUE(WriteFile(bin + "cert/" + file, ReadFile(certs + file)));

  // The exchange with the demonstration's answers, open all day, and its
  // control port.
  const std::string data = dir.File("data/");
  mkdir(data.c_str(), 0755);
  DIR* demo = opendir(kDemo.c_str());
  ASSERT_NE(demo, nullptr);
  while (dirent* e = readdir(demo)) {
    const std::string name = e->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
      WriteFile(data + name, ReadFile(kDemo + name));
  }
  closedir(demo);
  TradeServer server;
  ASSERT_TRUE(server.Start({"--exchange", "--sections", "0000-2400", "--tick-rate", "4", "--control-port", "0",
                            "--control-port-file", dir.File("control")},
                           data));
  int control = 0;
  for (int i = 0; i < 250 && !control; ++i, usleep(20000)) {
    const std::string text = ReadFile(dir.File("control"));
    if (!text.empty() && text.back() == '\n') control = std::atoi(text.c_str());
  }
  ASSERT_GT(control, 0);
  const std::string before = Control(control, "state demo01");
  EXPECT_EQ(Field(before, "posi"), "Au(T+D):2/0") << before;

  Process list;
  ASSERT_TRUE(list.Start(
      {ProgramFolder() + "corvane-serverlist", bin + "config.ini", "127.0.0.1:" + std::to_string(server.Port())}, {},
      dir.File("serverlist.out")));
  ASSERT_EQ(list.Wait(30), 0) << ReadFile(dir.File("serverlist.out"));

  XServer x;
  ASSERT_TRUE(x.Start(dir.File("xvfb.out"))) << ReadFile(dir.File("xvfb.out"));
  Process client;
  ASSERT_TRUE(client.Start({bin + "Corvane"},
                           {"DISPLAY=" + x.Display(), "PLATFORM_HEADLESS=0",
                            "CORVANE_DEMO_SCREENSHOT=" + dir.File("main.png"), "CORVANE_DEMO_USER=demo01",
                            "CORVANE_DEMO_PASSWORD=demo1234", "CORVANE_DEMO_CODE=8341", "CORVANE_DEMO_SESSION=1"},
                           dir.File("corvane.out")));
  const int status = client.Wait(240);
  const std::string out = ReadFile(dir.File("corvane.out"));
  const std::string log = server.Log();
  ASSERT_EQ(status, 0) << out;

  // The refused login: its password digest was not demo01's, the next one
  // was, and the verification picture was fetched again in between.
  const std::vector<std::string> digests = PairsOf(log, "code=8006 ", "user_pwd");
  const std::vector<std::string> logins = PairsOf(log, "code=8001 ", "user_pwd");
  ASSERT_EQ(digests.size(), 2u) << log;
  ASSERT_EQ(logins.size(), 1u) << log;
  EXPECT_NE(digests[0], logins[0]);
  EXPECT_EQ(digests[1], logins[0]);
  EXPECT_GE(PairsOf(log, "code=K010 ", "oper_flag").size(), 2u) << "the picture is renewed after the refusal";
  EXPECT_NE(out.find("with a wrong password"), std::string::npos) << out;

  // What the exchange holds: the matched lot in the position, its fee paid,
  // one order cancelled, one modified (cancelled and placed anew, still
  // working and holding its margin), and the logout.
  const std::string after = Control(control, "state demo01");
  EXPECT_EQ(Field(after, "posi"), "Au(T+D):3/0") << after;
  EXPECT_EQ(Field(after, "orders"), "4") << after;
  EXPECT_EQ(Field(after, "matches"), "1") << after;
  EXPECT_EQ(Field(after, "cancelled"), "2") << after;
  EXPECT_EQ(Field(after, "working"), "1") << after;
  EXPECT_EQ(Field(after, "logouts"), "1") << after;
  EXPECT_GT(std::atof(Field(after, "fee").c_str()), 0) << after;
  EXPECT_GT(std::atof(Field(after, "froz").c_str()), 0) << after;
  EXPECT_LT(std::atof(Field(after, "can_use").c_str()), std::atof(Field(before, "can_use").c_str())) << after;
  EXPECT_EQ(CountOf(log, "code=4061 "), 4) << "two cancellations, their replies\n" << log;
  EXPECT_NE(log.find("price=542.00#amount=1#remainAmount=1"), std::string::npos) << "the modified order's new price";
  EXPECT_NE(out.find("replaced by order"), std::string::npos) << out;
  // demo02 saw nothing of it.
  EXPECT_EQ(Field(Control(control, "state demo02"), "orders"), "0");
}

}  // namespace
