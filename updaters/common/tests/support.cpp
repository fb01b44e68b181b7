// Helpers of the updaters' tests.
#include "support.h"

#include <openssl/evp.h>

#include <chrono>
#include <thread>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "tradeapi/tests/peers.h"

namespace updtest {

// Sets up the servers, processes and files that the updaters' tests work with. Nginx writes a
// configuration into its own temporary folder, starts the program and waits for its port, while
// TlsPeer forks openssl s_server and learns the port from what it prints. The openssl command
// helpers leave their keys and certificates in a folder the caller names, and SignFile needs the
// key.pem that MakeSigningKey put there. ClientNotes hands the path of a named pipe to child
// processes through the environment, so it has to exist before those programs start.
bool Nginx::Start(const std::string& root, const std::string& tlsCertificate, const std::string& tlsKey) {
  std::string bin = testsupport::FindProgram("nginx");
  if (bin.empty()) return false;
  m_port = m_hold.Port();
  const std::string& d = m_dir.Path();
  // With the daemon and master process off, the child that m_child starts is the server itself.
  // Everything nginx writes is directed into d, because its built-in paths may not be writable.
  // File names are appended straight to d, so that path has to end in a slash.
  std::string conf = "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + d +
                     "nginx.pid;\n"
                     "error_log " +
                     d +
                     "error.log;\nevents { worker_connections 64; }\n"
                     "http {\n"
                     "  access_log " +
                     d +
                     "access.log;\n"
                     "  client_body_temp_path " +
                     d + "body;\n  proxy_temp_path " + d +
                     "proxy;\n"
                     "  fastcgi_temp_path " +
                     d + "fastcgi;\n  uwsgi_temp_path " + d + "uwsgi;\n  scgi_temp_path " + d +
                     "scgi;\n"
                     "  types { text/plain txt ini xml; application/octet-stream exe; }\n"
                     "  default_type application/octet-stream;\n"
                     "  server {\n    listen 127.0.0.1:" +
                     std::to_string(m_port) + (tlsCertificate.empty() ? "" : " ssl") + ";\n    root " + root + ";\n" +
                     (tlsCertificate.empty()
                          ? std::string()
                          : "    ssl_certificate " + tlsCertificate + ";\n    ssl_certificate_key " + tlsKey + ";\n") +
                     "    location /gz/ { gzip on; gzip_min_length 1; gzip_types *; }\n  }\n}\n";
  testsupport::WriteFile(d + "nginx.conf", conf);
  m_tls = !tlsCertificate.empty();
  // -e names the error log on the command line because nginx opens one before it has read the
  // configuration.
  if (!m_child.Start({bin, "-p", d, "-e", d + "error.log", "-c", d + "nginx.conf"}, d + "out.log")) return false;
  // A started process need not be listening yet; the wait lets a test connect as soon as Start has
  // returned true.
  return testsupport::WaitForPort(m_port, 10000);
}

std::string Nginx::Url(const std::string& path) const {
  return (m_tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_port) + path;
}

namespace {
// True only for exit status 0, so a chain joined by && fails as soon as one of its steps does.
bool Shell(const std::string& command) { return system((command + " >/dev/null 2>&1").c_str()) == 0; }
}  // namespace

bool MakeTlsFiles(const std::string& folder, const std::string& name) {
  const std::string d = folder.back() == '/' ? folder : folder + "/";
  return Shell("cd '" + d +
               "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
               "-subj /CN=TestCA -keyout ca.key -out ca.pem"
               " && openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 "
               "-keyout server.key -out server.csr"
               " && printf 'subjectAltName=IP:127.0.0.1" +
               (name.empty() ? "" : ",DNS:" + name) +
               "\\n' > san.ext"
               " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
               "-extfile san.ext -out server.pem");
}

bool MakeSigningKey(const std::string& folder) {
  const std::string d = folder.back() == '/' ? folder : folder + "/";
  return Shell("cd '" + d +
               "' && openssl genpkey -algorithm ed25519 -out key.pem && openssl pkey -in key.pem -pubout -out key.pub");
}

std::string SignFile(const std::string& folder, const std::string& file) {
  const std::string d = folder.back() == '/' ? folder : folder + "/";
  // -rawin is needed because Ed25519 signs the message itself, not a digest made beforehand. There
  // is no cd here, so a relative `file` counts from the current folder of the test. Each call
  // overwrites sig.bin.
  if (!Shell("openssl pkeyutl -sign -rawin -inkey '" + d + "key.pem' -in '" + file + "' -out '" + d + "sig.bin'"))
    return "";
  return testsupport::ReadFile(d + "sig.bin");
}

std::string Nginx::AccessLog() const { return testsupport::ReadFile(m_dir.File("access.log")); }

std::string Nginx::AccessLogWith(const std::string& line, int timeoutMs) const {
  // The steady clock keeps the limit right when the system time is changed. The log is read once
  // before the loop, so a line already there is returned without sleeping, even with a timeout of
  // 0.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string log = AccessLog();
  while (log.find(line) == std::string::npos && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    log = AccessLog();
  }
  return log;
}

bool TlsPeer::Start(const std::string& certificate, const std::string& key) {
  std::string bin = testsupport::FindProgram("openssl");
  if (bin.empty() || m_pid > 0) return false;
  // Its input is a socket, so that writing to a server that has gone fails
  // instead of raising SIGPIPE.
  int input[2], output[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) return false;
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    return false;
  }
  // on a port it picks itself and names as it listens
  std::vector<std::string> argv = {bin,         "s_server", "-accept", "127.0.0.1:0", "-cert",
                                   certificate, "-key",     key,       "-naccept",    "1"};
  // The pointers lead into the strings of argv, which must stay unchanged until execv. The list is
  // built before the fork, so the child has only system calls to make.
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(&a[0]);
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // A process group of its own lets the destructor end the server together with anything it
    // started.
    setpgid(0, 0);
    // dup2 clears close-on-exec on the copies, so openssl keeps just 0, 1 and 2 of these
    // descriptors.
    dup2(input[1], 0);
    dup2(output[1], 1);
    dup2(output[1], 2);
    execv(args[0], args.data());
    _exit(127);
  }
  // The parent must drop the child's ends: with its own copy of output[1] open, read would never
  // report the end of file when the server dies.
  close(input[1]);
  close(output[1]);
  // Stored before the remaining checks, so that the destructor closes them whichever way Start
  // fails from here on.
  m_input = input[0];
  m_output = output[0];
  if (pid < 0) return false;
  m_pid = pid;
  // It says "ACCEPT 127.0.0.1:port" once it listens.
  const std::string accept = "ACCEPT 127.0.0.1:";
  std::string said;
  size_t at;
  while ((at = said.find(accept)) == std::string::npos || said.find('\n', at) == std::string::npos) {
    pollfd p = {m_output, POLLIN, 0};
    // The ten seconds apply to each wait for output, not to the whole start.
    if (poll(&p, 1, 10000) <= 0) return false;
    char buffer[256];
    ssize_t n = read(m_output, buffer, sizeof buffer);
    if (n <= 0) return false;
    said.append(buffer, (size_t)n);
  }
  m_port = atoi(said.c_str() + at + accept.size());
  return m_port > 0;
}

bool TlsPeer::Send(const std::string& bytes) {
  // MSG_NOSIGNAL turns a write to a closed peer into an error return. A partly sent text counts as
  // failure too.
  return m_input >= 0 && send(m_input, bytes.data(), bytes.size(), MSG_NOSIGNAL) == (ssize_t)bytes.size();
}

TlsPeer::~TlsPeer() {
  if (m_pid > 0) {
    // The negative number addresses the whole process group; waitpid then reaps the server so that
    // no zombie stays behind.
    kill(-m_pid, SIGKILL);
    int status;
    waitpid(m_pid, &status, 0);
  }
  if (m_input >= 0) close(m_input);
  if (m_output >= 0) close(m_output);
}

std::string Win(const std::string& native) {
  std::string s = native;
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

bool MakeFolders(const std::string& native) {
  // Makes each prefix in turn: "/tmp/a/b" gives "/tmp", "/tmp/a" and "/tmp/a/b". Starting at 1
  // skips the empty prefix before the first slash. Errors of mkdir are passed over because a
  // folder may exist already; the stat below decides.
  for (size_t i = 1; i <= native.size(); ++i)
    if (i == native.size() || native[i] == '/') mkdir(native.substr(0, i).c_str(), 0755);
  struct stat st;
  return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Bytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  unsigned x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    // Unsigned overflow wraps by definition, so a seed gives the same bytes in each run. The byte
    // is taken from bit 16 upwards because the low bits of such a generator repeat after short
    // periods.
    x = x * 1103515245u + 12345u;
    s[i] = (char)(x >> 16);
  }
  return s;
}

std::string Md5(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < length; ++i) {
    // The high half comes first, so the byte 0x3f becomes "3f"; 16 digest bytes give 32
    // characters.
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

std::string BuiltProgram(const std::string& name) { return testsupport::ProgramFolder() + name; }

bool CopyProgram(const std::string& from, const std::string& to) {
  std::string bytes = testsupport::ReadFile(from);
  // An empty source is refused like one that cannot be read.
  if (bytes.empty() || !testsupport::WriteFile(to, bytes)) return false;
  return chmod(to.c_str(), 0755) == 0;
}

ClientNotes::ClientNotes() {
  std::string pipe = m_dir.File("notes");
  mkfifo(pipe.c_str(), 0600);
  // The reading end has to be opened first: a non-blocking open for writing fails on a pipe that
  // has no reader.
  m_read = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  m_keepOpen = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);  // no end of file between writers
  setenv("FAKE_CLIENT_NOTIFY", pipe.c_str(), 1);
}

ClientNotes::~ClientNotes() {
  unsetenv("FAKE_CLIENT_NOTIFY");
  close(m_read);
  close(m_keepOpen);
}

std::string ClientNotes::Next(int timeoutMs) {
  for (;;) {
    size_t end = m_pending.find('\n');
    if (end != std::string::npos) {
      std::string line = m_pending.substr(0, end);
      // One read can bring several lines; those after the first stay in m_pending for later calls.
      // An incomplete line stays there too, and the timeout starts afresh after each read.
      m_pending.erase(0, end + 1);
      return line;
    }
    pollfd p = {m_read, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return "";
    char buffer[512];
    ssize_t n = read(m_read, buffer, sizeof buffer);
    if (n > 0) m_pending.append(buffer, (size_t)n);
  }
}

int RunProgram(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<char*> argv = {const_cast<char*>(path.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  // The status byte is read as signed, so that negative exit codes survive: 254 comes back as -2.
  // An exit code of 255 gives -1, the same as an abnormal end.
  return WIFEXITED(status) ? (int)(signed char)WEXITSTATUS(status) : -1;
}

void EndProgramsIn(const std::string& folder) {
  DIR* proc = opendir("/proc");
  if (!proc) return;
  while (dirent* e = readdir(proc)) {
    int pid = atoi(e->d_name);
    // Entries of /proc that are not processes have names atoi turns into 0. The test program
    // itself is spared even when it lies in the folder.
    if (pid <= 0 || pid == getpid()) continue;
    char exe[4096];
    // readlink adds no terminating zero, hence the length n below. It fails for kernel threads and
    // for processes this user may not inspect, which are skipped.
    ssize_t n = readlink(("/proc/" + std::string(e->d_name) + "/exe").c_str(), exe, sizeof exe - 1);
    if (n <= 0) continue;
    // A plain prefix comparison: pass the folder with its final slash, or "/tmp/a" would also
    // match "/tmp/ab/program".
    if (std::string(exe, (size_t)n).compare(0, folder.size(), folder) == 0) kill(pid, SIGKILL);
  }
  closedir(proc);
}

std::vector<std::string> Lines(const std::string& path) {
  // A file that cannot be opened gives an empty list, the same as an empty file.
  std::ifstream in(path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace updtest
