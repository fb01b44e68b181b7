/*
 * Starts real server programs as child processes on loopback and prepares the certificates they
 * work with. TradeServer::Start lets the server pick its port and polls a file for it. The proxies
 * instead hand a launch function to StartOnOwnPort, which names a port and uses /proc to check
 * that the child's own process group listens there. CertFolder makes the certificates once, and
 * ProgramCertFolder copies that set beside the test program. RunInOwnProcess runs the test binary
 * again with one more environment variable.
 */
#include "peers.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/base/tests/suite_paths.h"

extern char** environ;

namespace testsupport {

std::string ProgramFolder() {
  char path[4096];
  // readlink writes no terminating zero, so the string below is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  std::string p(path, static_cast<size_t>(n));
  return p.substr(0, p.rfind('/') + 1);
}

const std::string& CertFolder() {
  static TempDir dir;  // kept for the life of the program
  // The lambda runs on the first call alone, so a failure is remembered too: later calls get the
  // same empty string without running the script again.
  static std::string folder = [] {
    std::string script = suitepaths::SourceDir() + "/sim/tradesrv/make-certs.sh";
    std::string target = dir.Path() + "cert/";
    std::string cmd = "sh '" + script + "' '" + target + "' >/dev/null 2>&1";
    if (system(cmd.c_str()) != 0) return std::string();
    if (access((target + "client.pfx").c_str(), R_OK) != 0) return std::string();
    return target;
  }();
  return folder;
}

std::string TradeServer::Binary() {
  std::string p = ProgramFolder() + "tradesrv";
  return access(p.c_str(), X_OK) == 0 ? p : std::string();
}

bool TradeServer::Start(const std::vector<std::string>& extra, const std::string& dataDir) {
  std::string bin = Binary();
  if (bin.empty() || CertFolder().empty()) return false;
  std::string portFile = m_dir.File("port");
  // Port 0 leaves the choice to the server, which reports the chosen number through the port file.
  std::vector<std::string> argv = {bin,          "--port",     "0",     "--port-file",        portFile,
                                   "--cert-dir", CertFolder(), "--log", m_dir.File("srv.log")};
  if (!dataDir.empty()) {
    argv.push_back("--data");
    argv.push_back(dataDir);
  }
  argv.insert(argv.end(), extra.begin(), extra.end());
  if (!m_child.Start(argv, m_dir.File("out.log"))) return false;
  // Up to 15 s: a sanitizer build on a loaded machine starts slowly.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < end) {
    std::string text = ReadFile(portFile);
    // The closing newline shows that the number is complete; without this check a half-written
    // "7001" could be read as port 70.
    if (!text.empty() && text.back() == '\n') {
      m_port = atoi(text.c_str());
      return m_port > 0 && WaitForPort(m_port, 5000);
    }
    // A server that has already exited will not write its port, so the wait ends early.
    if (!m_child.Running()) return false;
    usleep(kPollStepUs);
  }
  return false;
}

std::string TradeServer::Log() const { return ReadFile(m_dir.File("srv.log")); }

namespace {
// The inode of the socket that listens on 127.0.0.1:port, or 0.
unsigned long ListenerInode(int port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the column names
  char local[16];
  std::snprintf(local, sizeof local, "0100007F:%04X", port);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, address, remote, state, queues, timer, retransmits, uid, timeout;
    unsigned long inode = 0;
    // The two queue sizes, and likewise the timer and its expiry, are joined by a colon, so each
    // pair is read as one field.
    fields >> slot >> address >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    // 0A is the listening state; accepted connections share the same local address and must not
    // match.
    if (address == local && state == "0A") return inode;
  }
  return 0;
}

// Whether a process of the group (a program that forks workers) holds the
// socket of that inode.
bool GroupHoldsSocket(pid_t group, unsigned long inode) {
  const std::string wanted = "socket:[" + std::to_string(inode) + "]";
  DIR* processes = opendir("/proc");
  if (!processes) return false;
  bool held = false;
  while (dirent* p = readdir(processes)) {
    // Only numeric names are processes. Once the socket is found, the remaining entries are
    // skipped.
    if (held || p->d_name[0] < '0' || p->d_name[0] > '9') continue;
    const std::string folder = std::string("/proc/") + p->d_name;
    const std::string stat = ReadFile(folder + "/stat");
    // The program name stands in parentheses and may itself hold spaces or ")", so parsing starts
    // after the last one: "12 (a b) S 1 12" skips S and 1 and yields group 12.
    const size_t afterName = stat.rfind(')');
    int pgrp = 0;
    if (afterName == std::string::npos || std::sscanf(stat.c_str() + afterName + 1, " %*c %*d %d", &pgrp) != 1 ||
        pgrp != group)
      continue;
    // Folders that cannot be opened, such as those of another user's processes, are passed over.
    if (DIR* fds = opendir((folder + "/fd").c_str())) {
      while (dirent* fd = readdir(fds)) {
        char target[64];
        const ssize_t n = readlink((folder + "/fd/" + fd->d_name).c_str(), target, sizeof target - 1);
        if (n > 0 && wanted.compare(0, std::string::npos, target, static_cast<size_t>(n)) == 0) held = true;
      }
      closedir(fds);
    }
  }
  closedir(processes);
  return held;
}

// Starts a program that takes its port from its command line or its
// configuration (`launch` starts it on the port given), on a port free at
// the moment, until the program itself listens there. Another program on the
// machine may take a port named so before the peer binds it; the peer then
// fails to listen, and a connect to the port would reach the other program:
// such a start is ended and made again on another port.
bool StartOnOwnPort(Child& child, int& port, const std::function<bool(int port)>& launch) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    port = FreePort();
    // A launch that fails outright is not retried, since another port would not cure it.
    if (!launch(port)) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool foreign = false;
    while (!foreign && child.Running()) {
      if (const unsigned long inode = ListenerInode(port)) {
        // The child's pid is passed as a group id, so this holds only while the child leads its
        // own process group.
        if (GroupHoldsSocket(child.Pid(), inode)) return true;
        foreign = true;  // one port has one listener: the peer cannot get it now
      } else if (std::chrono::steady_clock::now() >= end) {
        break;  // a peer that never listens: no other port helps
      } else {
        usleep(kPollStepUs);
      }
    }
    // Decided before Stop, after which any child would look exited. An early exit counts as a
    // possible lost race for the port; a child still running at the deadline does not.
    const bool again = foreign || !child.Running();
    child.Stop();
    if (!again) break;
  }
  port = 0;
  return false;
}
}  // namespace

bool HttpProxy::Start(const std::string& user, const std::string& password) {
  std::string bin = FindProgram("tinyproxy");
  if (bin.empty()) return false;
  // Runs once per attempt, so the configuration is rewritten with each new port.
  return StartOnOwnPort(m_child, m_port, [&](int port) {
    std::string conf = "Port " + std::to_string(port) +
                       "\nListen 127.0.0.1\nTimeout 30\nAllow 127.0.0.1\nMaxClients 50\n"
                       "LogLevel Warning\nLogFile \"" +
                       m_dir.File("tinyproxy.log") + "\"\n";
    if (!user.empty()) conf += "BasicAuth " + user + " " + password + "\n";
    WriteFile(m_dir.File("tinyproxy.conf"), conf);
    // -d keeps tinyproxy in the foreground, so m_child remains the process that listens.
    return m_child.Start({bin, "-d", "-c", m_dir.File("tinyproxy.conf")}, m_dir.File("out.log"));
  });
}

bool Socks5Proxy::Start(const std::string& user, const std::string& password) {
  std::string bin = FindProgram("microsocks");
  if (bin.empty()) return false;
  return StartOnOwnPort(m_child, m_port, [&](int port) {
    std::vector<std::string> argv = {bin, "-i", "127.0.0.1", "-p", std::to_string(port)};
    if (!user.empty()) {
      argv.insert(argv.end(), {"-u", user, "-P", password});
    }
    return m_child.Start(argv, m_dir.File("out.log"));
  });
}

bool Socks4Proxy::Start(int blockedPort) { return Run("none", blockedPort); }

bool Socks4Proxy::StartWithUser(const std::string& user, const std::string& password) {
  if (geteuid() != 0) {
    m_why = "dante checks user names against the system's accounts: only root can make one";
    return false;
  }
  // The process id keeps test programs running side by side from sharing an account: "joe" in
  // process 412 becomes "joe412".
  std::string name = user + std::to_string(getpid());
  std::string add = "useradd -M -N -s /usr/sbin/nologin " + name + " >/dev/null 2>&1 && echo '" + name + ":" +
                    password + "' | chpasswd >/dev/null 2>&1";
  if (system(add.c_str()) != 0) {
    m_why = "useradd or chpasswd failed";
    // useradd may have succeeded before chpasswd failed, so the account is removed here; m_user is
    // still empty and the destructor would leave it.
    int ignored = system(("userdel " + name + " >/dev/null 2>&1").c_str());
    (void)ignored;
    return false;
  }
  // Set before Run, so the destructor removes the account even when the proxy fails to start.
  m_user = name;
  return Run("username", 0);
}

Socks4Proxy::~Socks4Proxy() {
  // The proxy ends first, so it does not outlive the account it checks against.
  m_child.Stop();
  if (!m_user.empty()) {
    int ignored = system(("userdel " + m_user + " >/dev/null 2>&1").c_str());
    (void)ignored;
  }
}

bool Socks4Proxy::Run(const std::string& method, int blockedPort) {
  std::string bin = FindProgram("danted");
  // The same server is installed as danted or sockd, depending on the system.
  if (bin.empty()) bin = FindProgram("sockd");
  if (bin.empty()) {
    m_why = "danted is not installed";
    return false;
  }
  return StartOnOwnPort(m_child, m_port, [&](int port) {
    std::string conf = "logoutput: " + m_dir.File("dante.log") +
                       "\n"
                       "internal: 127.0.0.1 port = " +
                       std::to_string(port) +
                       "\n"
                       "external: 127.0.0.1\n"
                       "clientmethod: none\n"
                       "socksmethod: " +
                       method +
                       "\n"
                       "user.privileged: root\n"
                       "user.unprivileged: root\n"
                       "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n";
    // dante applies the first rule that matches, so the block must precede the general pass rule.
    if (blockedPort > 0)
      conf += "socks block {\n  from: 0.0.0.0/0 to: 127.0.0.1/32 port = " + std::to_string(blockedPort) + "\n}\n";
    conf += "socks pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n  command: connect\n  protocol: tcp\n}\n";
    WriteFile(m_dir.File("danted.conf"), conf);
    return m_child.Start({bin, "-f", m_dir.File("danted.conf"), "-p", m_dir.File("danted.pid"), "-N", "1"},
                         m_dir.File("out.log"));
  });
}

namespace {
constexpr const char* kCertFiles[] = {"server.key", "server.crt", "client.crt", "client.pfx"};

bool HasCerts(const std::string& folder) {
  for (const char* file : kCertFiles)
    if (access((folder + file).c_str(), R_OK) != 0) return false;
  return true;
}
}  // namespace

std::string ProgramCertFolder() {
  const std::string target = ProgramFolder() + "cert/";
  // A complete set already in place is kept, and CertFolder is called only when one is missing.
  if (HasCerts(target) || CertFolder().empty()) return HasCerts(target) ? target : std::string();
  // The temporary folder is a sibling of the target, so the rename stays on one file system and
  // shows the set all at once.
  std::string pattern = ProgramFolder() + "cert.new-XXXXXX";
  if (!mkdtemp(&pattern[0])) return HasCerts(target) ? target : std::string();
  for (const char* file : kCertFiles) WriteFile(pattern + "/" + file, ReadFile(CertFolder() + file));
  // Renaming onto a non-empty folder fails, as when another test program got there first; this
  // copy is then deleted and the check below accepts the other's set.
  if (rename(pattern.c_str(), target.substr(0, target.size() - 1).c_str()) != 0)
    if (std::system(("rm -rf '" + pattern + "'").c_str()) != 0) {
    }
  return HasCerts(target) ? target : std::string();
}

bool RunInOwnProcess(const std::string& filter, const std::string& marker, const std::string& value) {
  const std::string filterArgument = "--gtest_filter=" + filter;
  const std::string setting = marker + "=" + value;
  std::vector<char*> environment;
  for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
  // The vector holds bare pointers, so `setting` must live until posix_spawn returns.
  environment.push_back(const_cast<char*>(setting.c_str()));
  environment.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char* arguments[] = {self, const_cast<char*>(filterArgument.c_str()), nullptr};
  pid_t child;
  if (posix_spawn(&child, self, nullptr, nullptr, arguments, environment.data()) != 0) return false;
  int status = 0;
  // A signal may interrupt the wait before the child ends; only that error is retried.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal counts as failed, just like a nonzero exit code.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testsupport
