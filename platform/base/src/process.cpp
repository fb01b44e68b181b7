// Processes: starting programs (never through a shell), waiting for them,
// the command line, the environment, a process list, the shell's open and
// a few facts about the system.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>
#include "kobject.h"
#include "names.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "shared.h"
#include "platform/shellapi.h"
#include "platform/winstr.h"

extern char** environ;

using namespace platform;

namespace {

// What a process handle points to. A child is reaped by its own thread, which calls Finish; a
// process opened by id has no such thread, so its end is noticed only when Signaled looks.
// WaitLock guards done, exitCode and the terminate fields once the object is shared.
struct ProcessObject : KObject {
  ProcessObject() : KObject(KType::Process) {}
  pid_t pid = 0;
  bool done = false;
  DWORD exitCode = STILL_ACTIVE;
  // Set by TerminateProcess, so that Finish reports the code asked for instead of the one derived
  // from SIGKILL.
  bool terminated = false;
  DWORD terminateCode = 0;
  bool child = true;  // started by us; else opened by id and looked at
  bool Waitable() const override { return true; }
  bool Polled() const override { return !child; }
  // Not just a query: for a process opened by id it records the end the first time it is seen, so
  // WaitLock must be held, as GetExitCodeProcess does.
  bool Signaled(DWORD, Waiter*) override {
    if (!done && !child && !Alive(pid)) {
      done = true;
      exitCode = 0;  // another parent's child: its code is not ours to read
    }
    return done;
  }
  // Signal 0 only tests for the process, and just ESRCH means it is gone; a refusal for lack of
  // rights proves it exists. A zombie, state Z, has ended and counts as not alive.
  static bool Alive(pid_t pid) {
    if (kill(pid, 0) != 0 && errno == ESRCH) return false;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The name in parentheses may itself hold a ')', so the last one is searched. In "42 (a) b) Z
    // 1" it is at index 8 and the state at 10. If the line cannot be read, the process counts as
    // alive.
    size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
  }
};

// Code, flag and notification happen under one lock, so a waiter that checks under WaitLock cannot
// miss the change between its check and its sleep.
void Finish(ProcessObject* p, DWORD code) {
  std::lock_guard<std::mutex> g(WaitLock());
  p->exitCode = p->terminated ? p->terminateCode : code;
  p->done = true;
  NotifyWaiters(p);
}

// Reaps a child and marks its object signalled.
void WatchChild(ProcessObject* p) {
  // This reference belongs to the thread, so the object outlives the closing of its handles while
  // the child still runs.
  p->refs.fetch_add(1);
  std::thread([p] {
    int status = 0;
    pid_t r;
    do {
      // Besides giving the status, waitpid removes the ended child; without it the child would
      // stay in the process table as a zombie.
      r = waitpid(p->pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    DWORD code = 0;
    // Only the low eight bits of an exit code arrive, so a child's exit(259) reads as 3. Death by
    // a signal is mapped to a high value, for SIGSEGV (11) 0xC000000B, which no normal exit can
    // produce.
    if (r > 0 && WIFEXITED(status)) code = (DWORD)WEXITSTATUS(status);
    else if (r > 0 && WIFSIGNALED(status)) code = 0xC0000000u | (DWORD)WTERMSIG(status);
    Finish(p, code);
    Unref(p);
  }).detach();
}

// The regular-file test is needed because folders usually carry the execute bit too. Links are
// followed.
bool IsExecutableFile(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
}

// The file of a program named the Windows way ("X.exe" may be "X").
std::string ResolveProgram(const std::string& name, const std::string& cwdNative) {
  // The name as given is tried in all folders before the form without ".exe", so "Tool.exe" in the
  // last PATH folder wins over "Tool" in the program folder.
  std::vector<std::string> forms = {name};
  if (EndsWithNoCase(name, ".exe")) forms.push_back(name.substr(0, name.size() - 4));
  // A name with a folder or a drive is looked up in that one place, with no search.
  bool hasFolder = name.find_first_of("\\/") != std::string::npos || (name.size() > 1 && name[1] == ':');
  for (const auto& f : forms) {
    if (hasFolder) {
      // name comes in GBK and cwdNative in UTF-8, so the folder is turned back to the Windows form
      // before joining; NativePath then recodes the whole path from one encoding and matches its
      // case.
      std::string p = (f[0] == '\\' || f[0] == '/' || (f.size() > 1 && f[1] == ':') || cwdNative.empty())
                          ? NativePath(f.c_str())
                          : NativePath((WindowsPath(cwdNative) + "\\" + f).c_str());
      if (IsExecutableFile(p)) return p;
      continue;
    }
    // Program folder, the current folder, then PATH, as Windows searches.
    std::vector<std::string> dirs = {NativePath(ProgramFolder().c_str())};
    if (!cwdNative.empty()) dirs.push_back(cwdNative);
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) dirs.push_back(cwd);
    if (const char* path = getenv("PATH")) {
      std::stringstream ss(path);
      std::string d;
      while (std::getline(ss, d, ':'))
        if (!d.empty()) dirs.push_back(d);
    }
    for (const auto& d : dirs) {
      std::string p = NativePath((WindowsPath(d) + "\\" + f).c_str());
      if (IsExecutableFile(p)) return p;
    }
  }
  return "";
}

// Starts file with argv, in folder cwd (may be empty), optionally with
// standard handles; returns the process object or nullptr (last error set).
ProcessObject* Spawn(const std::string& file, const std::vector<std::string>& args, const std::string& cwd, char** envp,
                     const int* stdFds) {
  // These pointers lead into args, which must stay unchanged until posix_spawn returns.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  // A negative entry leaves the child with this process's own stream. The copies made by dup2 lack
  // the close-on-exec flag, so they survive the start of the program.
  if (stdFds)
    for (int i = 0; i < 3; ++i)
      if (stdFds[i] >= 0 && stdFds[i] != i) posix_spawn_file_actions_adddup2(&fa, stdFds[i], i);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t def;
  sigemptyset(&def);
  // An ignored signal stays ignored across exec, so SIGPIPE is reset; otherwise a child could
  // inherit that setting and not end on a broken pipe.
  sigaddset(&def, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &def);
  // SETSID puts the child in its own session, so Ctrl+C at this program's terminal does not reach
  // it.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  // The layer's own variable stays in this process.
  std::vector<char*> env;
  // The '=' after the name is tested too, so a variable whose longer name merely starts the same
  // way is still passed on.
  size_t skip = strlen(kSharedStateVariable);
  for (char** e = envp ? envp : environ; e && *e; ++e)
    if (!(strncmp(*e, kSharedStateVariable, skip) == 0 && (*e)[skip] == '=')) env.push_back(*e);
  env.push_back(nullptr);
  pid_t pid;
  // posix_spawn returns the error number itself instead of setting errno, and it does not search
  // PATH, so file must already be resolved.
  int rc = posix_spawn(&pid, file.c_str(), &fa, &attr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    SetLastError(rc == ENOENT    ? ERROR_FILE_NOT_FOUND
                 : rc == ENOEXEC ? ERROR_BAD_EXE_FORMAT
                 : rc == EACCES  ? ERROR_ACCESS_DENIED
                                 : ErrnoToWinError(rc));
    return nullptr;
  }
  auto* p = new ProcessObject;
  p->pid = pid;
  AddObject(p);
  // WatchChild takes its own reference. The one returned here is the caller's, to hand out as a
  // handle or to drop with Unref.
  WatchChild(p);
  return p;
}

#define g_envLock (Shared().envLock)

}  // namespace

// ---------------------------------------------------------------- command lines

int SplitCommandLine(const char* cmdline, char*** argvOut) {
  // Returns the argument count and gives the caller an array to release with FreeCommandLine. The
  // first word follows simpler rules than the rest: its backslashes are plain characters, and a
  // closing quote ends it even when text follows directly, so "a"b gives a and b.
  std::vector<std::string> args;
  const char* p = cmdline ? cmdline : "";
  while (*p == ' ' || *p == '\t') ++p;
  // The program name: up to the closing quote or the first blank, no escapes.
  if (*p) {
    std::string a;
    if (*p == '"') {
      ++p;
      while (*p && *p != '"') a += *p++;
      if (*p == '"') ++p;
    } else {
      while (*p && *p != ' ' && *p != '\t') a += *p++;
    }
    args.push_back(a);
  }
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    std::string a;
    bool quoted = false;
    while (*p) {
      if (!quoted && (*p == ' ' || *p == '\t')) break;
      if (*p == '\\') {
        // Backslashes are special only before a quote. There each pair yields one, and an odd one
        // left over makes the quote literal: a\\\"b has three, giving a\"b. After an even number
        // the quote is left for the next round, which opens or closes quoting. In C:\dir they stay
        // as they are.
        size_t n = 0;
        while (*p == '\\') {
          ++n;
          ++p;
        }
        if (*p == '"') {
          a.append(n / 2, '\\');
          if (n % 2) {
            a += '"';
            ++p;
          }
        } else {
          a.append(n, '\\');
        }
        continue;
      }
      if (*p == '"') {
        // So "a""b" gives the single argument a"b. Outside quotes, "" opens and closes at once and
        // adds nothing.
        if (quoted && p[1] == '"') {  // "" inside quotes is one quote
          a += '"';
          p += 2;
          continue;
        }
        quoted = !quoted;
        ++p;
        continue;
      }
      a += *p++;
    }
    // Reached for an empty "" as well, which is kept as an empty argument. An unclosed quote runs
    // to the end of the line.
    args.push_back(a);
  }
  // The extra zeroed slot is the null that FreeCommandLine stops at.
  char** argv = (char**)calloc(args.size() + 1, sizeof(char*));
  for (size_t i = 0; i < args.size(); ++i) argv[i] = strdup(args[i].c_str());
  if (argvOut) *argvOut = argv;
  else FreeCommandLine(argv);
  return (int)args.size();
}

void FreeCommandLine(char** argv) {
  if (!argv) return;
  for (char** a = argv; *a; ++a) free(*a);
  free(argv);
}

namespace {
std::vector<std::string> Split(const char* cmdline) {
  char** argv = nullptr;
  int n = SplitCommandLine(cmdline, &argv);
  std::vector<std::string> out(argv, argv + n);
  FreeCommandLine(argv);
  return out;
}

// Escapes an argument by the rules SplitCommandLine uses for the words after the program name.
// Without blanks or quotes the text is returned unchanged, backslashes included; an empty argument
// becomes "" so that it is not lost.
std::string Quote(const std::string& a) {
  if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) return a;
  std::string r = "\"";
  size_t bs = 0;
  for (char c : a) {
    if (c == '\\') {
      ++bs;
      continue;
    }
    if (c == '"') {
      // The pending backslashes are doubled and one more escapes the quote: \" becomes \\\", which
      // splits back into one backslash and a literal quote.
      r.append(bs * 2 + 1, '\\');
    } else {
      r.append(bs, '\\');
    }
    bs = 0;
    r += c;
  }
  r.append(bs * 2, '\\');
  return r + "\"";
}
}  // namespace

LPSTR GetCommandLineA() {
  // Built once and kept, so every call returns the same writable buffer and a caller's change to
  // it stays visible to later callers.
  static std::string line = [] {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string raw = ss.str(), out;
    size_t pos = 0;
    bool first = true;
    while (pos < raw.size()) {
      // A zero ends each argument in this file, so two zeros in a row mean an empty argument,
      // which Quote writes as "".
      size_t end = raw.find('\0', pos);
      if (end == std::string::npos) end = raw.size();
      if (!first) out += ' ';
      out += Quote(raw.substr(pos, end - pos));
      first = false;
      pos = end + 1;
    }
    return out;
  }();
  return &line[0];
}

// ---------------------------------------------------------------- processes

BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation) {
  std::vector<std::string> args = Split(lpCommandLine ? lpCommandLine : "");
  // The application name decides which file runs, while the command line, when present, still
  // supplies argv[0].
  std::string program = lpApplicationName ? lpApplicationName : (args.empty() ? "" : args[0]);
  if (program.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (args.empty()) args.push_back(program);
  std::string cwd;
  if (lpCurrentDirectory && *lpCurrentDirectory) {
    cwd = NativePath(lpCurrentDirectory);
    struct stat st;
    // Checked here because a failed change of folder inside posix_spawn would look like a missing
    // program file.
    if (stat(cwd.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      SetLastError(ERROR_DIRECTORY);
      return FALSE;
    }
  }
  std::string file = ResolveProgram(program, cwd);
  if (file.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::vector<std::string> envStore;
  std::vector<char*> envp;
  if (lpEnvironment) {
    // The block is a row of zero-terminated strings closed by an empty one, such as
    // "A=1\0B=2\0\0".
    for (const char* e = (const char*)lpEnvironment; *e; e += strlen(e) + 1) envStore.push_back(e);
    // The pointers are taken only after envStore has stopped growing, because growth moves its
    // strings.
    for (auto& e : envStore) envp.push_back(&e[0]);
    envp.push_back(nullptr);
  }
  int fds[3] = {-1, -1, -1};
  bool useStd = lpStartupInfo && (lpStartupInfo->dwFlags & STARTF_USESTDHANDLES);
  if (useStd) {
    fds[0] = FileDescriptor(lpStartupInfo->hStdInput);
    fds[1] = FileDescriptor(lpStartupInfo->hStdOutput);
    fds[2] = FileDescriptor(lpStartupInfo->hStdError);
  }
  ProcessObject* p;
  {
    // Without an own block, Spawn collects pointers straight from environ. The lock keeps
    // SetEnvironmentVariableA from changing those strings before the child has been started.
    std::lock_guard<std::mutex> g(g_envLock);
    p = Spawn(file, args, cwd, lpEnvironment ? envp.data() : nullptr, useStd ? fds : nullptr);
  }
  if (!p) return FALSE;
  if (lpProcessInformation) {
    lpProcessInformation->hProcess = (HANDLE)p;
    p->refs.fetch_add(1);  // the thread handle refers to the same object
    lpProcessInformation->hThread = (HANDLE)p;
    lpProcessInformation->dwProcessId = (DWORD)p->pid;
    lpProcessInformation->dwThreadId = (DWORD)p->pid;
  } else {
    // With no one to take the handle, the caller's reference is dropped; the watching thread still
    // holds its own until the child is reaped.
    Unref(p);
  }
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE h, LPDWORD code) {
  // The current-process handle is a fixed value with no object behind it, so it must be tested
  // before RefAs.
  if (h == GetCurrentProcess()) {
    if (code) *code = STILL_ACTIVE;
    return TRUE;
  }
  auto* p = RefAs<ProcessObject>(h, KType::Process);
  if (!p) return FALSE;
  {
    std::lock_guard<std::mutex> g(WaitLock());
    // For a process opened by id this call does the actual check and may store the result, hence
    // the lock around it.
    bool done = p->Signaled(0, nullptr);
    if (code) *code = done ? p->exitCode : STILL_ACTIVE;
  }
  Unref(p);
  return TRUE;
}

BOOL TerminateProcess(HANDLE h, UINT uExitCode) {
  if (h == GetCurrentProcess()) ExitProcess(uExitCode);
  auto* p = RefAs<ProcessObject>(h, KType::Process);
  if (!p) return FALSE;
  BOOL ok = TRUE;
  {
    std::lock_guard<std::mutex> g(WaitLock());
    if (p->done) {
      ok = FALSE;
      SetLastError(ERROR_ACCESS_DENIED);
    } else {
      // Finish needs the same lock, so it cannot run between setting these fields and the kill.
      // Otherwise the process could be reported with 0xC0000009, the value for SIGKILL, instead of
      // uExitCode.
      p->terminated = true;
      p->terminateCode = uExitCode;
      if (kill(p->pid, SIGKILL) != 0) {
        // The kill failed, so the request is taken back and a later normal end reports its own
        // code.
        p->terminated = false;
        ok = FALSE;
        SetLastError(ERROR_ACCESS_DENIED);
      }
    }
  }
  Unref(p);
  return ok;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD dwProcessId) {
  // Only ESRCH counts as missing, so a process that may not be signalled can still be opened. Id 0
  // is refused first because kill would take it as this process's own group.
  if (dwProcessId == 0 || (kill((pid_t)dwProcessId, 0) != 0 && errno == ESRCH)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* p = new ProcessObject;
  p->pid = (pid_t)dwProcessId;
  // waitpid works only for the caller's own children, so this object gets no watching thread and
  // is polled.
  p->child = false;
  return AddObject(p);
}

DWORD GetModuleFileNameExA(HANDLE hProcess, HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  // Only the main program can be asked for, which is what a null module means.
  if (hModule || !lpFilename || nSize == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD pid = GetProcessId(hProcess);
  if (pid == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  char exe[4096];
  ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
  if (n <= 0) {
    SetLastError(errno == ENOENT ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
    return 0;
  }
  exe[n] = 0;
  std::string path = exe;
  // A program replaced on disk while it runs still names its old file.
  if (path.size() > 10 && path.compare(path.size() - 10, 10, " (deleted)") == 0) path.resize(path.size() - 10);
  path = WindowsPath(path);
  // Unlike CopyOut, this cuts the path to fit: nSize 5 and a path of 9 characters give 4
  // characters and a zero, a result of 5 and ERROR_INSUFFICIENT_BUFFER.
  DWORD copy = (DWORD)std::min<size_t>(path.size(), nSize - 1);
  memcpy(lpFilename, path.data(), copy);
  lpFilename[copy] = 0;
  if (copy < path.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  return copy;
}

namespace platform {

// Passes the arguments on one by one, so they need no quoting. The returned handle is the caller's
// to close.
HANDLE StartProgram(const std::string& program, const std::vector<std::string>& arguments, DWORD* processId,
                    const std::string& folder) {
  std::string cwd = folder.empty() ? "" : NativePath(folder.c_str());
  std::string file = ResolveProgram(program, cwd);
  if (file.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // Without a folder the child runs in the one holding its program: "/opt/a/tool" gives "/opt/a/".
  // If file has no slash, rfind gives npos, adding 1 wraps to 0, and cwd stays empty, which Spawn
  // reads as no change.
  if (cwd.empty()) cwd = file.substr(0, file.rfind('/') + 1);
  std::vector<std::string> args = {program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  ProcessObject* p;
  {
    std::lock_guard<std::mutex> g(g_envLock);
    p = Spawn(file, args, cwd, nullptr, nullptr);
  }
  if (!p) return nullptr;
  if (processId) *processId = (DWORD)p->pid;
  return (HANDLE)p;
}

bool AskProcessToEnd(DWORD processId) {
  // Id 0 would send the signal to this process's whole group.
  if (processId == 0 || (pid_t)processId == getpid()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // SIGTERM is a request that a program can handle or ignore, so true means only that it was sent,
  // not that the process has ended.
  if (kill((pid_t)processId, SIGTERM) != 0) {
    SetLastError(errno == ESRCH ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

}  // namespace platform

// A fixed marker, not a counted object; the functions here that accept it compare against it
// before looking up an object.
HANDLE GetCurrentProcess() { return (HANDLE)(LONG_PTR)-1; }
DWORD GetCurrentProcessId() { return (DWORD)getpid(); }
DWORD GetProcessId(HANDLE h) {
  if (h == GetCurrentProcess()) return GetCurrentProcessId();
  auto* p = RefAs<ProcessObject>(h, KType::Process);
  if (!p) return 0;
  DWORD id = (DWORD)p->pid;
  Unref(p);
  return id;
}
// exit runs the atexit handlers and the destructors of static objects first, also when
// TerminateProcess is called on the current process.
void ExitProcess(UINT uExitCode) { exit((int)uExitCode); }

// ---------------------------------------------------------------- environment

DWORD GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) {
  if (!lpName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string value;
  bool found = false;
  {
    std::lock_guard<std::mutex> g(g_envLock);
    // The exact spelling is tried first, because here PATH and Path can exist side by side. The
    // value is copied while the lock is held, since a later change could free the string getenv
    // points to.
    if (const char* v = getenv(lpName)) {
      value = v;
      found = true;
    } else {
      // Names compare without regard to case, as on Windows.
      size_t n = strlen(lpName);
      // The '=' at position n makes sure the whole name matched, so "TEM" does not find
      // "TEMP=...".
      for (char** e = environ; e && *e; ++e)
        if (strncasecmp(*e, lpName, n) == 0 && (*e)[n] == '=') {
          value = *e + n + 1;
          found = true;
          break;
        }
    }
  }
  if (!found) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  // For the value "abc", size 3 returns 4 and writes nothing, and size 4 returns 3. A variable
  // that is set but empty also returns 0 on success, without setting an error.
  if (!lpBuffer || nSize < value.size() + 1) return (DWORD)value.size() + 1;
  memcpy(lpBuffer, value.c_str(), value.size() + 1);
  return (DWORD)value.size();
}

BOOL SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue) {
  if (!lpName || !*lpName || strchr(lpName, '=')) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(g_envLock);
  // A null value removes the variable, while an empty string keeps it with an empty value.
  int r = lpValue ? setenv(lpName, lpValue, 1) : unsetenv(lpName);
  if (r != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

DWORD ExpandEnvironmentStringsA(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize) {
  if (!lpSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string out;
  const char* p = lpSrc;
  while (*p) {
    if (*p == '%') {
      const char* end = strchr(p + 1, '%');
      // A '%' that starts no known name is copied alone and scanning goes on behind it, so a
      // closing '%' can open the next name: with NOPE unset, "%NOPE%TEMP%" becomes "%NOPE"
      // followed by the value of TEMP.
      if (end && end > p + 1) {
        std::string name(p + 1, end);
        char buf[32768];
        DWORD n = GetEnvironmentVariableA(name.c_str(), buf, sizeof buf);
        // 0 means unset or empty, and a result of the buffer size or more means the value did not
        // fit; in those cases the text stays as written.
        if (n > 0 && n < sizeof buf) {
          out += buf;
          p = end + 1;
          continue;
        }
      }
    }
    out += *p++;
  }
  // The needed size with the zero is returned in both cases, so a result above nSize tells the
  // caller that nothing was written.
  DWORD need = (DWORD)out.size() + 1;
  if (lpDst && nSize >= need) memcpy(lpDst, out.c_str(), need);
  return need;
}

// ---------------------------------------------------------------- process list

namespace {
struct SnapshotObject : KObject {
  SnapshotObject() : KObject(KType::Snapshot) {}
  std::vector<PROCESSENTRY32> entries;
  // The position belongs to the object, so two loops over the same handle move each other on.
  size_t next = 0;
};

// Reads to the end instead of asking for the size, because files under /proc report a size of 0. A
// file that cannot be opened gives an empty string.
std::string ReadSmall(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD) {
  if (!(dwFlags & TH32CS_SNAPPROCESS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto* s = new SnapshotObject;
  // If /proc cannot be opened the snapshot is still made, but empty, and Process32First then
  // reports ERROR_NO_MORE_FILES.
  if (DIR* d = opendir("/proc")) {
    while (dirent* e = readdir(d)) {
      char* end;
      long pid = strtol(e->d_name, &end, 10);
      // Only the folders named by a number are processes; this skips entries such as "self" and
      // "meminfo".
      if (*end || pid <= 0) continue;
      std::string base = "/proc/" + std::string(e->d_name);
      std::string stat = ReadSmall(base + "/stat");
      size_t close = stat.rfind(')');
      // A process can end between readdir and the read; it is then left out.
      if (stat.empty() || close == std::string::npos) continue;
      PROCESSENTRY32 pe = {};
      pe.dwSize = sizeof pe;
      pe.th32ProcessID = (DWORD)pid;
      // Fields after the name: state, ppid, ...
      std::stringstream rest(stat.substr(close + 2));
      std::string state;
      long ppid = 0;
      rest >> state >> ppid;
      pe.th32ParentProcessID = (DWORD)ppid;
      pe.pcPriClassBase = 8;
      std::string status = ReadSmall(base + "/status");
      size_t t = status.find("Threads:");
      pe.cntThreads = t == std::string::npos ? 1 : (DWORD)strtoul(status.c_str() + t + 8, nullptr, 10);
      std::string name;
      char exe[4096];
      // The link gives the full file name, while the name in stat is cut to 15 characters. The
      // link is not readable for kernel threads and for many processes of other users, so stat
      // remains the fallback.
      ssize_t n = readlink((base + "/exe").c_str(), exe, sizeof exe - 1);
      if (n > 0) {
        exe[n] = 0;
        name = exe;
        if (name.size() > 10 && name.compare(name.size() - 10, 10, " (deleted)") == 0) name.resize(name.size() - 10);
        name = name.substr(name.rfind('/') + 1);
      } else {
        size_t open = stat.find('(');
        name = stat.substr(open + 1, close - open - 1);
      }
      // A name with no dot gets the Windows ending, so "tool" is listed as "tool.exe"; a name that
      // has a dot stays as it is.
      if (name.find('.') == std::string::npos) name += ".exe";
      name = WindowsPath(name);
      // pe was zeroed, so leaving the last byte alone keeps the name terminated even when it is
      // cut.
      strncpy(pe.szExeFile, name.c_str(), MAX_PATH - 1);
      s->entries.push_back(pe);
    }
    closedir(d);
  }
  return AddObject(s);
}

namespace {
BOOL NextProcess(HANDLE h, LPPROCESSENTRY32 lppe, bool first) {
  auto* s = RefAs<SnapshotObject>(h, KType::Snapshot);
  if (!s) return FALSE;
  BOOL ok = FALSE;
  // The caller must set dwSize before the first call. The stored entries carry the same size, so
  // copying one over leaves the structure valid for the next call.
  if (!lppe || lppe->dwSize < sizeof(PROCESSENTRY32)) {
    SetLastError(ERROR_BAD_LENGTH);
  } else {
    if (first) s->next = 0;
    if (s->next < s->entries.size()) {
      *lppe = s->entries[s->next++];
      ok = TRUE;
    } else {
      SetLastError(ERROR_NO_MORE_FILES);
    }
  }
  Unref(s);
  return ok;
}
}  // namespace

BOOL Process32First(HANDLE h, LPPROCESSENTRY32 lppe) { return NextProcess(h, lppe, true); }
BOOL Process32Next(HANDLE h, LPPROCESSENTRY32 lppe) { return NextProcess(h, lppe, false); }

// ---------------------------------------------------------------- the shell

namespace {

bool IsWebUrl(const std::string& s) {
  if (strncasecmp(s.c_str(), "http://", 7) != 0 && strncasecmp(s.c_str(), "https://", 8) != 0) return false;
  size_t hostStart = s.find("//") + 2;
  if (hostStart >= s.size() || s[hostStart] == '/') return false;
  for (unsigned char c : s)
    if (c < 0x21 || c == 0x7F) return false;  // no blanks or control characters
  return true;
}

// Runs the desktop opener on one target, as one argument.
ProcessObject* RunOpener(const std::string& target) {
  const char* opener = getenv("PLATFORM_OPENER");
  std::string prog = opener && *opener ? opener : "xdg-open";
  // An opener with a slash is used as a path; a bare name is searched in PATH below.
  std::string file = prog.find('/') != std::string::npos ? prog : "";
  if (file.empty()) {
    if (const char* path = getenv("PATH")) {
      std::stringstream ss(path);
      std::string d;
      while (std::getline(ss, d, ':'))
        if (!d.empty() && IsExecutableFile(d + "/" + prog)) {
          file = d + "/" + prog;
          break;
        }
    }
  }
  if (file.empty() || !IsExecutableFile(file)) {
    SetLastError(ERROR_NO_ASSOCIATION);
    return nullptr;
  }
  return Spawn(file, {prog, target}, "", nullptr, nullptr);
}

// The shared work of ShellExecute and ShellExecuteEx: the SE_ERR_ code (or
// 42 on success) and the started process (a reference) when asked.
int Execute(LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR dir, ProcessObject** started) {
  if (started) *started = nullptr;
  if (verb && *verb && strcasecmp(verb, "open") != 0 && strcasecmp(verb, "explore") != 0) {
    SetLastError(ERROR_NO_ASSOCIATION);
    return SE_ERR_NOASSOC;
  }
  if (!file || !*file) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return SE_ERR_FNF;
  }
  std::string target = file;
  ProcessObject* p = nullptr;
  // Web addresses must be tested first, since the next branch turns away whatever contains "://".
  // That branch lets a colon in second place through, because it belongs to a drive, as in
  // "C:\a.txt".
  if (IsWebUrl(target)) {
    p = RunOpener(target);
  } else if (target.find("://") != std::string::npos ||
             (target.find(':') != std::string::npos && !(target.size() > 1 && target[1] == ':'))) {
    // Other schemes (file:, mailto:, javascript:, ...) are not opened.
    SetLastError(ERROR_NO_ASSOCIATION);
    return SE_ERR_NOASSOC;
  } else {
    std::string cwd = dir && *dir ? NativePath(dir) : "";
    bool absolute = target[0] == '\\' || target[0] == '/' || (target.size() > 1 && target[1] == ':');
    std::string path =
        absolute || cwd.empty() ? NativePath(target.c_str()) : NativePath((WindowsPath(cwd) + "\\" + target).c_str());
    struct stat st;
    bool exists = stat(path.c_str(), &st) == 0;
    std::string program;
    // Only ".exe" names and names without an extension are tried as programs, so "notes.txt" goes
    // to the opener even if it is marked executable. The dot is searched after the last separator,
    // so the folder in "v1.2\run" does not count.
    if (EndsWithNoCase(target, ".exe") || target.find('.', target.find_last_of("\\/") + 1) == std::string::npos)
      program = ResolveProgram(target, cwd);
    if (!program.empty()) {
      // A program: started directly, its parameters split by the Windows
      // rules; no shell sees them.
      std::vector<std::string> args = {program};
      // Split treats the first word by the program-name rules, so a dummy "x" takes that place and
      // is dropped below; the real parameters then all follow the ordinary rules.
      std::vector<std::string> more = Split((std::string("x ") + (params ? params : "")).c_str());
      args.insert(args.end(), more.begin() + 1, more.end());
      p = Spawn(program, args, cwd, nullptr, nullptr);
    } else if (exists) {
      char real[4096];
      // The resolved path is absolute, so the opener cannot mistake a name that begins with '-'
      // for an option.
      p = RunOpener(realpath(path.c_str(), real) ? real : path);
    } else {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return SE_ERR_FNF;
    }
  }
  if (!p) {
    // Spawn and RunOpener leave their reason in the last error, which is translated here into the
    // codes that ShellExecute returns.
    DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND ? SE_ERR_FNF : e == ERROR_ACCESS_DENIED ? SE_ERR_ACCESSDENIED : SE_ERR_NOASSOC;
  }
  if (started) *started = p;
  else Unref(p);
  return 42;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory, INT) {
  return (HINSTANCE)(INT_PTR)Execute(lpOperation, lpFile, lpParameters, lpDirectory, nullptr);
}

BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info) {
  if (!info || info->cbSize < sizeof(SHELLEXECUTEINFOA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ProcessObject* p = nullptr;
  int r = Execute(info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory, &p);
  info->hInstApp = (HINSTANCE)(INT_PTR)r;
  info->hProcess = nullptr;
  // Values up to 32 are failures. Execute has then left p null, so there is no reference to drop.
  if (r <= 32) return FALSE;
  // With this flag the caller receives the reference and must close the handle.
  if (info->fMask & SEE_MASK_NOCLOSEPROCESS) info->hProcess = (HANDLE)p;
  else Unref(p);
  return TRUE;
}

// ---------------------------------------------------------------- system facts

BOOL GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) {
  if (!pcbBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string name;
  struct passwd pw, *res = nullptr;
  char buf[4096];
  // The fields of pw point into buf, so the name is copied. USER is consulted only when the user
  // database has no entry.
  if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &res) == 0 && res) name = res->pw_name;
  else if (const char* u = getenv("USER")) name = u;
  if (!lpBuffer || *pcbBuffer < name.size() + 1) {
    *pcbBuffer = (DWORD)name.size() + 1;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  memcpy(lpBuffer, name.c_str(), name.size() + 1);
  *pcbBuffer = (DWORD)name.size() + 1;
  return TRUE;
}

BOOL GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) {
  if (!nSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  std::string name = host;
  // Only the part before the first dot is kept, then cut and raised to capitals: "node7.lan"
  // becomes "NODE7". Without a dot, find gives npos and the whole name stays.
  name = name.substr(0, name.find('.'));
  if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = (char)(c - 32);
  // The size asked for includes the closing zero, but the size returned on success does not:
  // "NODE7" needs 6 and reports 5. GetUserNameA counts the zero in both cases.
  if (!lpBuffer || *nSize < name.size() + 1) {
    *nSize = (DWORD)name.size() + 1;
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  memcpy(lpBuffer, name.c_str(), name.size() + 1);
  *nSize = (DWORD)name.size();
  return TRUE;
}

BOOL GetVersionExA(LPOSVERSIONINFOA v) {
  // The caller's size tells which of the two structures it passed; another size is refused before
  // a field is written.
  if (!v || (v->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) && v->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  v->dwMajorVersion = 6;
  v->dwMinorVersion = 1;
  v->dwBuildNumber = 7601;
  v->dwPlatformId = VER_PLATFORM_WIN32_NT;
  strcpy(v->szCSDVersion, "Service Pack 1");
  // The extra fields exist only in the larger structure; writing them into the smaller one would
  // run past its end.
  if (v->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA)) {
    auto* x = (OSVERSIONINFOEXA*)v;
    x->wServicePackMajor = 1;
    x->wServicePackMinor = 0;
    x->wSuiteMask = 0x0100;  // single user
    x->wProductType = 1;     // workstation
  }
  return TRUE;
}

// Packs the numbers GetVersionExA reports, and the two must agree: major in the low byte, minor in
// the next, build in the high word, together 0x1DB10106.
DWORD GetVersion() { return (7601u << 16) | (1u << 8) | 6u; }

void GetSystemInfo(LPSYSTEM_INFO si) {
  memset(si, 0, sizeof *si);
  si->wProcessorArchitecture = 9;  // x64
  si->dwPageSize = (DWORD)sysconf(_SC_PAGESIZE);
  si->lpMinimumApplicationAddress = (LPVOID)0x10000;
  si->lpMaximumApplicationAddress = (LPVOID)0x7FFFFFFEFFFFULL;
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  si->dwNumberOfProcessors = n > 0 ? (DWORD)n : 1;
  // One bit for each processor, so 4 give 0xF. Shifting a 64-bit value by 64 is undefined, hence
  // the separate case.
  si->dwActiveProcessorMask =
      si->dwNumberOfProcessors >= 64 ? ~(DWORD_PTR)0 : (((DWORD_PTR)1 << si->dwNumberOfProcessors) - 1);
  si->dwProcessorType = 8664;
  si->dwAllocationGranularity = 65536;
  si->wProcessorLevel = 6;
}

void GlobalMemoryStatus(LPMEMORYSTATUS m) {
  struct sysinfo s;
  memset(m, 0, sizeof *m);
  m->dwLength = sizeof *m;
  // On failure the caller gets zeros, apart from the length.
  if (sysinfo(&s) != 0) return;
  // sysinfo counts in units of mem_unit bytes, so each figure is multiplied to get bytes.
  m->dwTotalPhys = (SIZE_T)s.totalram * s.mem_unit;
  m->dwAvailPhys = (SIZE_T)(s.freeram + s.bufferram) * s.mem_unit;
  m->dwTotalPageFile = (SIZE_T)(s.totalram + s.totalswap) * s.mem_unit;
  m->dwAvailPageFile = (SIZE_T)(s.freeram + s.freeswap) * s.mem_unit;
  m->dwTotalVirtual = (SIZE_T)0x7FFE0000;
  m->dwAvailVirtual = (SIZE_T)0x7FFE0000;
  // With 8000 bytes in total and 2000 available this gives 100 - 25 = 75. The test avoids a
  // division by zero.
  m->dwMemoryLoad = s.totalram ? (DWORD)(100 - (m->dwAvailPhys * 100 / m->dwTotalPhys)) : 0;
}

void OutputDebugStringA(LPCSTR s) {
  // Silent unless the variable is set, even to an empty value; the text is recoded only when it
  // will be printed.
  if (!s || !getenv("PLATFORM_DEBUG_OUTPUT")) return;
  std::string u = GbkToUtf8(s);
  fputs(u.c_str(), stderr);
}
