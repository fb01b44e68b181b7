// The updaters' helper library: folders, log, processes and text helpers.
#include "UpdateHelpers.h"

#include <mbstring.h>
#include <string.h>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "HttpDownload.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/winuser.h"

// Holds the updaters' shared state (folders, log, proxy settings, crash report data) and the file,
// process and text helpers around it. InitHelperLibrary installs the crash handlers and empties
// that state, so it has to run before InitUpdatePaths, which derives the folders, opens the log,
// prepares the crash report, reads the proxy and starts Winsock. ShutdownHelperLibrary takes this
// down again. Paths stay in Windows form until a C library or POSIX call needs them, and then go
// through platform::NativePath.
char ProgramFolder[MAX_PATH + 1];
char TempUpdateFolder[MAX_PATH + 1];
char DownloadFolder[MAX_PATH + 1];
CLogs UpdateLog;
ProxySettings* g_proxySettings = nullptr;

namespace {
constexpr size_t kMaxPath = MAX_PATH;
constexpr DWORD kErrorAlreadyExists = 183;

// The destination must hold MAX_PATH + 1 bytes. strncpy writes no terminator when the text fills
// the limit, so the last byte is set by hand; a longer path is cut.
void CopyPath(char* destination, const std::string& text) {
  strncpy(destination, text.c_str(), kMaxPath);
  destination[kMaxPath] = 0;
}

std::string WithBackslash(const char* folder) {
  std::string s = folder ? folder : "";
  // An empty folder stays empty; adding a backslash would turn it into the root.
  if (!s.empty() && s.back() != '\\' && s.back() != '/') s += '\\';
  return s;
}

std::string WithoutBackslash(const char* folder) {
  std::string s = folder ? folder : "";
  while (s.size() > 1 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
  return s;
}

HANDLE g_instanceMutex = nullptr;

// ---- the crash report
// Everything the signal handler writes is prepared beforehand: it only
// opens, writes and closes (calls that are safe in a handler).
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// An empty path means that no report is written. The path and the version are filled by
// InitUpdatePaths, because a signal handler must not allocate memory or read settings.
char g_crashReportPath[PATH_MAX + 1];
char g_crashVersion[64];
struct sigaction g_previousActions[sizeof kCrashSignals / sizeof kCrashSignals[0]];
bool g_crashHandlersInstalled = false;

void WriteText(int fd, const char* text) {
  size_t n = strlen(text);
  // write may take only part of the text, so the rest is offered again until it is all out or a
  // call fails.
  while (n > 0) {
    ssize_t w = write(fd, text, n);
    if (w <= 0) return;
    text += w;
    n -= (size_t)w;
  }
}

// Builds the digits from the end of the buffer, without printf, which is not safe in a signal
// handler. For 42, the terminator is at index 23, "2" at 22 and "4" at 21, and the text starts at
// 21.
void WriteNumber(int fd, long value) {
  char digits[24];
  int i = (int)sizeof digits - 1;
  digits[i] = 0;
  bool negative = value < 0;
  unsigned long v = negative ? (unsigned long)-value : (unsigned long)value;
  // The body runs at least once, so that 0 is written as "0".
  do {
    digits[--i] = (char)('0' + v % 10);
    v /= 10;
  } while (v && i > 1);
  if (negative) digits[--i] = '-';
  WriteText(fd, digits + i);
}

// The report: the signal, the program's version and the stack.
void WriteCrashReport(int signal) {
  if (!g_crashReportPath[0]) return;
  // O_TRUNC leaves only the latest report in the file, and mode 0600 lets only its owner read a
  // newly created one.
  int fd = open(g_crashReportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  WriteText(fd, "signal ");
  WriteNumber(fd, signal);
  // Signal 0 comes from WriteCrashDump and has no name to print.
  if (signal > 0) {
    WriteText(fd, " (");
    WriteText(fd, sigabbrev_np(signal) ? sigabbrev_np(signal) : "?");
    WriteText(fd, ")");
  }
  WriteText(fd, "\nprocess ");
  WriteNumber(fd, (long)getpid());
  WriteText(fd, "\nversion ");
  WriteText(fd, g_crashVersion);
  WriteText(fd, "\nstack:\n");
  void* frames[64];
  int depth = backtrace(frames, 64);
  // Writes the symbols straight to the descriptor; backtrace_symbols would allocate memory, which
  // can hang or fail after a crash.
  backtrace_symbols_fd(frames, depth, fd);
  close(fd);
}

void OnCrashSignal(int signal) {
  WriteCrashReport(signal);
  // The handler was installed to run once: the signal, raised again, ends
  // the process as it would have without the report.
  raise(signal);
}

void InstallCrashHandlers() {
  // A second installation would save OnCrashSignal itself as the previous action, and the real
  // previous handlers would be lost.
  if (g_crashHandlersInstalled) return;
  void* warm[1];
  backtrace(warm, 1);  // loads the unwinder now rather than in the handler
  struct sigaction action = {};
  action.sa_handler = OnCrashSignal;
  // SA_RESETHAND puts the default action back on entry, so neither the raise in OnCrashSignal nor
  // the same fault during the report enters the handler again. SA_NODEFER leaves the signal
  // unblocked, so that the raise takes effect at once.
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; ++i)
    sigaction(kCrashSignals[i], &action, &g_previousActions[i]);
  g_crashHandlersInstalled = true;
}

void RestoreCrashHandlers() {
  // Both WriteCrashDump and ShutdownHelperLibrary may call this; the flag turns the second call
  // into a no-op.
  if (!g_crashHandlersInstalled) return;
  for (size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; ++i)
    sigaction(kCrashSignals[i], &g_previousActions[i], nullptr);
  g_crashHandlersInstalled = false;
}
}  // namespace

// ---------------------------------------------------------------- log

CLogs::CLogs() { InitializeCriticalSection(&m_lock); }

CLogs::~CLogs() {
  Close();
  DeleteCriticalSection(&m_lock);
}

// Fails while a log is open and leaves that log in use; Close has to come first.
bool CLogs::Open(const char* path) {
  if (m_file || !path || !*path) return false;
  m_file = fopen(platform::NativePath(path).c_str(), "a+");
  if (!m_file) return false;
  // When WriteV fails to start the log afresh, the file is gone but the old path is still held, so
  // it is freed here.
  free(m_path);
  m_path = DuplicateText(0, path);
  // Opening resets the cap, so a SetCap of another value has to follow Open.
  m_cap = kDefaultCap;
  return true;
}

void CLogs::Close() {
  EnterCriticalSection(&m_lock);
  if (m_file) fclose(m_file);
  m_file = nullptr;
  free(m_path);
  m_path = nullptr;
  LeaveCriticalSection(&m_lock);
}

bool CLogs::Write(const char* tag, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  bool ok = WriteV(tag, format, arguments);
  va_end(arguments);
  return ok;
}

// The message is formatted before the lock is taken and cut at 4095 bytes. The result is true only
// when the whole line was written.
bool CLogs::WriteV(const char* tag, const char* format, va_list arguments) {
  char message[4096];
  vsnprintf(message, sizeof message, format, arguments);
  EnterCriticalSection(&m_lock);
  bool ok = false;
  if (m_file) {
    fseek(m_file, 0, SEEK_END);
    long size = ftell(m_file);
    bool ready = true;
    // The size is checked before writing, so the last line may pass the cap: at 5242879 bytes a
    // line is still appended, at 5242880 the file is removed first.
    if (size >= m_cap) {
      // The log is started afresh; the line is lost when that fails.
      fclose(m_file);
      std::string native = platform::NativePath(m_path);
      m_file = nullptr;
      if (remove(native.c_str()) == 0) m_file = fopen(native.c_str(), "a+");
      // After a failed restart the file stays null, and later writes return false until Open is
      // called again.
      ready = m_file != nullptr;
    }
    if (ready) {
      SYSTEMTIME now;
      GetLocalTime(&now);
      std::string line = FormatLogTime(now) + " " + (tag ? tag : "") + " " + message + "\r\n";
      ok = fwrite(line.data(), 1, line.size(), m_file) == line.size();
      // Flushed after each line, so that the line is not lost in the buffer if the program crashes
      // next.
      fflush(m_file);
    }
  }
  LeaveCriticalSection(&m_lock);
  return ok;
}

// Writes the text as it is, with no time, tag or line end, and without checking the cap.
bool CLogs::Append(const char* text) {
  EnterCriticalSection(&m_lock);
  bool ok = false;
  if (m_file && text) {
    size_t n = strlen(text);
    ok = fwrite(text, 1, n, m_file) == n;
    fflush(m_file);
  }
  LeaveCriticalSection(&m_lock);
  return ok;
}

std::string FormatLogTime(const SYSTEMTIME& time) {
  char date[32], clock[32];
  snprintf(date, sizeof date, "[%4d-%2d-%2d", time.wYear, time.wMonth, time.wDay);
  snprintf(clock, sizeof clock, "%2d:%2d:%2d]", time.wHour, time.wMinute, time.wSecond);
  // The fields are padded with spaces and the spaces then become zeros: "[2014- 5- 3" turns into
  // "[2014-05-03". The blank between date and clock is added afterwards and so survives.
  for (char* p = date; *p; ++p)
    if (*p == ' ') *p = '0';
  for (char* p = clock; *p; ++p)
    if (*p == ' ') *p = '0';
  return std::string(date) + " " + clock;
}

// ---------------------------------------------------------------- start and end

void InitHelperLibrary() {
  InstallCrashHandlers();
  // With the path cleared, a crash before InitUpdatePaths leaves no report but still ends the
  // process.
  g_crashReportPath[0] = g_crashVersion[0] = 0;
  UpdateLog.Close();
  UpdateLog.SetCap(CLogs::kDefaultCap);
  ProgramFolder[0] = TempUpdateFolder[0] = DownloadFolder[0] = 0;
  FreeProxySettings();
}

void ShutdownHelperLibrary() {
  RestoreCrashHandlers();
  // Balances the WSAStartup of InitUpdatePaths.
  WSACleanup();
  FreeProxySettings();
  UpdateLog.Close();
}

// The result tells only whether Winsock started; a log that could not be opened is not reported
// here. For "C:\App" the folders become "C:\App\", "C:\App\TempUpdate\" and
// "C:\App\TempUpdate\Download\".
bool InitUpdatePaths(const char* programFolder) {
  std::string folder;
  if (programFolder && *programFolder) {
    folder = WithBackslash(programFolder);
  } else {
    std::string name;
    SplitModulePath(&folder, &name);
  }
  CopyPath(ProgramFolder, folder);
  CopyPath(TempUpdateFolder, folder + "TempUpdate\\");
  CopyPath(DownloadFolder, std::string(TempUpdateFolder) + "Download\\");
  UpdateLog.Open((folder + "Update.log").c_str());
  // A crash is reported beside the log, with the installed version.
  std::string report = platform::NativePath((folder + kCrashReportName).c_str());
  // A path too long for the buffer switches the report off, since a cut path would name some other
  // file.
  strncpy(g_crashReportPath, report.size() < sizeof g_crashReportPath ? report.c_str() : "",
          sizeof g_crashReportPath - 1);
  char version[sizeof g_crashVersion] = "";
  GetPrivateProfileStringA("Update", "VERSION", "", version, sizeof version, (folder + "update.ini").c_str());
  memcpy(g_crashVersion, version, sizeof version);
  ReadProxyIni();
  WSADATA data;
  return WSAStartup(MAKEWORD(1, 1), &data) == 0;
}

// Cuts after the last backslash, which stays with the folder: "C:\App\Up.exe" gives "C:\App\" and
// "Up.exe". Either output may be null.
void SplitModulePath(std::string* folder, std::string* fileName) {
  char path[MAX_PATH + 1] = "";
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string full = path;
  size_t slash = full.rfind('\\');
  if (folder) *folder = slash == std::string::npos ? "" : full.substr(0, slash + 1);
  if (fileName) *fileName = slash == std::string::npos ? full : full.substr(slash + 1);
}

// ---------------------------------------------------------------- folders

bool PathExists(const char* path) { return path && *path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool FolderExists(const char* path) {
  DWORD a = path && *path ? GetFileAttributesA(WithoutBackslash(path).c_str()) : INVALID_FILE_ATTRIBUTES;
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates missing parents first by calling itself: "C:\a\b" creates "C:\a", then "b" in it, and
// the recursion stops at "C:". Failures are not reported, so a caller that depends on the folder
// has to test for it.
void CreatePath(const char* path) {
  std::string p = WithoutBackslash(path);
  if (p.size() < 4 || PathExists(p.c_str())) return;
  size_t slash = p.rfind('\\', p.size() - 2);
  if (slash != std::string::npos && slash > 0) {
    std::string parent = p.substr(0, slash);
    if (parent.back() != ':') CreatePath(parent.c_str());
  }
  CreateDirectoryA(p.c_str(), nullptr);
}

// Visits the contents before the folder itself, so that a callback can remove emptied folders. All
// levels share *stop; with a null stop, a non-zero result ends only the level it occurred in.
void WalkDirectory(const char* folder, WalkCallback callback, void* context, bool* stop, bool recursive) {
  if ((stop && *stop) || !folder || !*folder || strlen(folder) > kMaxPath) return;
  std::string base = WithBackslash(folder);
  std::string pattern = base + "*";
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  bool stopped = false;
  do {
    if (strcmp(data.cFileName, ".") == 0 || strcmp(data.cFileName, "..") == 0) continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (recursive) {
        std::string sub = base + data.cFileName + "\\";
        WalkDirectory(sub.c_str(), callback, context, stop, recursive);
        if (stop && *stop) stopped = true;
      }
    } else if (callback(base.c_str(), data.cFileName, context, &data) != 0) {
      if (stop) *stop = true;
      stopped = true;
    }
  } while (!stopped && FindNextFileA(find, &data));
  // The search is closed before the folder's own callback, because Windows does not remove a
  // directory while a search handle on it is open.
  FindClose(find);
  if (!stopped && callback(base.c_str(), nullptr, context, nullptr) != 0 && stop) *stop = true;
}

namespace {
struct DeleteContext {
  std::string root;
  int mode;
  bool result;
};

// Callback of DeleteTree: returning 1 stops the walk, and each such return first clears the
// result.
int DeleteOne(const char* folder, const char* fileName, void* context, const WIN32_FIND_DATAA*) {
  auto* c = static_cast<DeleteContext*>(context);
  if (fileName) {
    std::string file = std::string(folder) + fileName;
    // A read-only file stops the deletion, as it would on Windows.
    DWORD attributes = GetFileAttributesA(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
      c->result = false;
      return 1;
    }
    if (!DeleteFileA(file.c_str())) {
      DWORD e = GetLastError();
      if (e == ERROR_FILE_NOT_FOUND || e == ERROR_ACCESS_DENIED) {
        c->result = false;
        return 1;
      }
    }
    return 0;
  }
  // The walk passes folders with a trailing backslash while the root is stored without one, so it
  // is stripped before comparing. In this mode the root itself is kept.
  if (c->mode == kDeleteContents && _stricmp(WithoutBackslash(folder).c_str(), c->root.c_str()) == 0) return 0;
  if (!RemoveDirectoryA(WithoutBackslash(folder).c_str())) {
    c->result = false;
    return 1;
  }
  return 0;
}
}  // namespace

bool DeleteTree(const char* folder, int mode) {
  // A folder that does not exist counts as deleted.
  if (!folder || !*folder || !FolderExists(folder)) return true;
  DeleteContext c{WithoutBackslash(folder), mode, true};
  bool stop = false;
  WalkDirectory(folder, DeleteOne, &c, &stop, true);
  return c.result;
}

// ---------------------------------------------------------------- processes

LONG FindProcessByPath(const char* path) {
  if (!path || !*path) return -1;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  LONG found = -1;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more && found < 0; more = Process32Next(snapshot, &entry)) {
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, entry.th32ProcessID);
    // Processes that may not be opened are skipped, so they are never found.
    if (!process) continue;
    char module[MAX_PATH + 1] = "";
    // Compares whole multibyte characters: the second byte of a GBK character can have the value
    // of a letter and must not be case-folded.
    if (GetModuleFileNameExA(process, nullptr, module, MAX_PATH) > 0 &&
        _mbsicmp((const unsigned char*)module, (const unsigned char*)path) == 0)
      found = (LONG)entry.th32ProcessID;
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return found;
}

LONG LaunchProgram(const char* path, const std::vector<std::string>& arguments, DWORD* error) {
  DWORD id = 0;
  HANDLE process = platform::StartProgram(path ? path : "", arguments, &id);
  if (!process) {
    if (error) *error = GetLastError();
    return -1;
  }
  // Closing the handle does not end the program; the caller keeps only its id.
  CloseHandle(process);
  return (LONG)id;
}

DWORD EndProcess(DWORD processId, DWORD askWaitMs, DWORD forceWaitMs) {
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId);
  if (!process) return WAIT_OBJECT_0;  // already gone
  // If the process cannot be asked, this value stays and force follows at once, without using
  // askWaitMs.
  DWORD wait = WAIT_TIMEOUT;
  if (platform::AskProcessToEnd(processId)) wait = WaitForSingleObject(process, askWaitMs);
  if (wait != WAIT_OBJECT_0) {
    TerminateProcess(process, 0);
    // TerminateProcess returns before the process is gone, so its end is awaited here too.
    wait = WaitForSingleObject(process, forceWaitMs);
  }
  CloseHandle(process);
  return wait;
}

namespace {
struct WindowSearch {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindMainWindow(HWND window, LPARAM context) {
  auto* s = reinterpret_cast<WindowSearch*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // Takes the first visible window of the process that has no parent or owner, which passes over
  // owned dialogs; returning FALSE ends the enumeration.
  if (owner == s->processId && IsWindowVisible(window) && !GetParent(window)) {
    s->found = window;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

void SwitchToWindow(HWND window) {
  typedef void(WINAPI * SwitchFunction)(HWND, BOOL);
  SwitchFunction switchTo = nullptr;
  if (HMODULE user = GetModuleHandleA("user32"))
    switchTo = reinterpret_cast<SwitchFunction>(GetProcAddress(user, "SwitchToThisWindow"));
  if (switchTo) switchTo(window, TRUE);
  else SetForegroundWindow(window);
}

void ActivateProcessWindow(DWORD processId) {
  // Opened only to test that the process still exists.
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId);
  if (!process) return;
  CloseHandle(process);
  WindowSearch search{processId, nullptr};
  EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
  if (search.found) SwitchToWindow(search.found);
}

// The mutex is named after the executable's path, so copies in different folders do not exclude
// each other. Call it once per process: a second call finds the process's own mutex and returns
// true.
bool IsAlreadyRunning() {
  char path[MAX_PATH + 1] = "";
  GetModuleFileNameA(nullptr, path, sizeof path);
  // A backslash in a mutex name is reserved for namespace prefixes, so "C:\App\Up.exe" becomes
  // "C:.App.Up.exe".
  for (char* p = path; *p; ++p)
    if (*p == '\\') *p = '.';
  HANDLE mutex = CreateMutexA(nullptr, TRUE, path);
  // CreateMutexA also returns a handle when the mutex already exists; only the error code, read
  // before any other call, tells the cases apart.
  if (mutex && GetLastError() == kErrorAlreadyExists) {
    CloseHandle(mutex);
    return true;
  }
  if (!g_instanceMutex) g_instanceMutex = mutex;  // held until the process ends
  return false;
}

DWORD GetPackedOsVersion() {
  OSVERSIONINFOA info = {};
  info.dwOSVersionInfoSize = sizeof info;
  GetVersionExA(&info);
  // The minor version goes in the high word and the major in the low: 6.1 gives 0x00010006.
  return (info.dwMinorVersion << 16) | (info.dwMajorVersion & 0xFFFF);
}

// ---------------------------------------------------------------- texts

void GetLastCommandWord(const char* commandLine, char word[100]) {
  word[0] = 0;
  if (!commandLine) return;
  // A command line that ends in a space gives an empty word; one without spaces is taken whole, up
  // to 99 bytes.
  const char* space = strrchr(commandLine, ' ');
  const char* start = space ? space + 1 : commandLine;
  strncpy(word, start, 99);
  word[99] = 0;
}

// Length 0 means the whole text, and an empty text then gives null. Otherwise length + 1 zeroed
// bytes are allocated and at most length copied: 10 and "abc" give 3 letters and 8 zeros.
char* DuplicateText(size_t length, const char* text) {
  if (length == 0) {
    if (!text || !*text) return nullptr;
    length = strlen(text);
  }
  char* copy = static_cast<char*>(calloc(length + 1, 1));
  if (copy && text) memcpy(copy, text, strnlen(text, length));
  return copy;
}

// The first conversion call measures, the second fills. The count includes the terminator, so "ab"
// returns 3; 0 means failure, with *out null.
int AnsiToWide(const char* text, WCHAR** out) {
  *out = nullptr;
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return 0;
  auto* buffer = static_cast<WCHAR*>(calloc((size_t)n, sizeof(WCHAR)));
  if (!buffer || MultiByteToWideChar(CP_ACP, 0, text, -1, buffer, n) != n) {
    free(buffer);
    return 0;
  }
  *out = buffer;
  return n;
}

// Measures and fills as AnsiToWide does; running one after the other turns text of the system code
// page into UTF-8.
int WideToUtf8(const WCHAR* text, char** out) {
  *out = nullptr;
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return 0;
  auto* buffer = static_cast<char*>(calloc((size_t)n, 1));
  if (!buffer || WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, n, nullptr, nullptr) != n) {
    free(buffer);
    return 0;
  }
  *out = buffer;
  return n;
}

const char kCrashReportName[] = "dumpfile.dmp";

LONG WINAPI WriteCrashDump(void*) {
  WriteCrashReport(0);
  // With the handlers gone, a later crash signal does not overwrite the report just written.
  RestoreCrashHandlers();
  return 1;
}

bool IsConfinedRelativePath(const std::string& relative) {
  if (relative.empty() || relative[0] == '\\' || relative[0] == '/') return false;
  if (relative.find(':') != std::string::npos) return false;
  size_t start = 0;
  // The start may equal the size, which gives a harmless empty part after a trailing separator.
  // Only a whole part ".." is refused: "a\..\b" fails, "a..b" passes.
  while (start <= relative.size()) {
    size_t end = relative.find_first_of("\\/", start);
    if (end == std::string::npos) end = relative.size();
    std::string part = relative.substr(start, end - start);
    if (part == "..") return false;
    start = end + 1;
  }
  return true;
}

void MarkProgramFile(const char* path) {
  size_t n = path ? strlen(path) : 0;
  if (n < 4 || _stricmp(path + n - 4, ".exe") != 0) return;
  std::string native = platform::NativePath(path);
  struct stat st;
  if (stat(native.c_str(), &st) == 0) chmod(native.c_str(), st.st_mode | S_IXUSR | S_IXGRP | S_IXOTH);
}

// Call this while the replaced file still exists, since its mode is read from it. Without one, the
// replaced name decides whether it is a program, as the replacement may still have a temporary
// name.
void KeepFileMode(const char* replaced, const char* replacement) {
  struct stat st;
  if (stat(platform::NativePath(replaced).c_str(), &st) == 0)
    chmod(platform::NativePath(replacement).c_str(), st.st_mode & 07777);
  else if (strlen(replaced) >= 4 && _stricmp(replaced + strlen(replaced) - 4, ".exe") == 0 &&
           stat(platform::NativePath(replacement).c_str(), &st) == 0)
    chmod(platform::NativePath(replacement).c_str(), st.st_mode | S_IXUSR | S_IXGRP | S_IXOTH);
}
