/*
 * Decides from the command line whether the client starts alone, starts linked to a market program
 * or launches the updater. CheckUpdateArgs goes by the last piece: the after-update word ends the
 * check, a handle that passes IsAcceptedPeerWindow makes the link, and anything else leads to the
 * updater. The window check goes from the handle to a process id to a program path, and a failure
 * at any step refuses the window.
 */
#include "client/shell/Startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "client/foundation/AppContext.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/PeerMessages.h"
#include "client/foundation/StringUtils.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/paths.h"

namespace {
constexpr char kAfterUpdateArgument[] = "UUPDATE";
constexpr char kUpdaterProgram[] = "vantor2.exe";
constexpr char kUpdaterArgument[] = "UPDATE";
constexpr char kDefaultPeerProgram[] = "Quotation";
// A handle from another process carries that process's id in its upper 32 bits: 0x000004D200000010
// gives 0x4D2, process 1234.
constexpr int kProcessIdShift = 32;

// The real path of a program file, with or without its ".exe".
std::string ResolveProgram(const std::string& path) {
  std::string native = platform::NativePath(path.c_str());
  char resolved[PATH_MAX];
  if (realpath(native.c_str(), resolved)) return resolved;
  if (native.size() > 4 && strcasecmp(native.c_str() + native.size() - 4, ".exe") == 0) {
    native.resize(native.size() - 4);
    if (realpath(native.c_str(), resolved)) return resolved;
  }
  return std::string();
}

// The whole piece as a decimal number; false for anything else.
bool ParseHandle(const std::string& piece, long long& value) {
  if (piece.empty()) return false;
  // strtoll reports overflow only through errno, so it is cleared first. "12x" stops before its
  // end and is refused, and so is 0, the null handle.
  errno = 0;
  char* end = nullptr;
  value = strtoll(piece.c_str(), &end, 10);
  return errno == 0 && end && *end == '\0' && value != 0;
}

bool IsLiveWindow(HWND window) {
  if (IsWindow(window)) return true;
  // A window of another process answers through the layer's copy-data
  // link; a handle that names no window there fails as a local one does.
  SetLastError(0);
  ::SendMessage(window, WM_NULL, 0, 0);
  return GetLastError() != ERROR_INVALID_WINDOW_HANDLE;
}
}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) { return SplitByString(" ", commandLine); }

std::string ExpectedPeerProgram(const std::string& programFolder, const std::string& configuredPath) {
  return configuredPath.empty() ? programFolder + kDefaultPeerProgram : configuredPath;
}

bool IsAcceptedPeerWindow(HWND window, const std::string& peerProgram) {
  if (window == nullptr || !IsLiveWindow(window)) return false;
  const uintptr_t value = reinterpret_cast<uintptr_t>(window);
  pid_t pid = static_cast<pid_t>(static_cast<uint64_t>(value) >> kProcessIdShift);
  // A window of this process is checked against the own process id, whatever its handle carries.
  if (pid <= 0 || IsWindow(window)) pid = getpid();
  const std::string proc = "/proc/" + std::to_string(pid);
  struct stat st {};
  if (stat(proc.c_str(), &st) != 0 || st.st_uid != geteuid()) return false;
  char exe[PATH_MAX];
  // readlink writes no terminating zero; the byte held back leaves room for it.
  const ssize_t n = readlink((proc + "/exe").c_str(), exe, sizeof exe - 1);
  if (n <= 0) return false;
  exe[n] = '\0';
  const std::string expected = ResolveProgram(peerProgram);
  return !expected.empty() && expected == exe;
}

int CheckUpdateArgs(const std::string& commandLine, const std::string& programFolder, const std::string& peerProgram) {
  const std::vector<std::string> pieces = SplitCommandLine(commandLine);
  // The test for no pieces must come first, since back() on an empty vector is undefined.
  if (pieces.empty() || strcasecmp(pieces.back().c_str(), kAfterUpdateArgument) == 0) return kStartNormal;
  long long handle = 0;
  if (pieces.size() >= 2 && ParseHandle(pieces.back(), handle)) {
    HWND window = reinterpret_cast<HWND>(static_cast<intptr_t>(handle));
    if (IsAcceptedPeerWindow(window, peerProgram)) {
      CCopyDataSender::Instance().SetTargetWnd(static_cast<intptr_t>(handle));
      CAppContext::Instance().SetStartMode(kLinkStartMode);
      return kStartLinked;
    }
  }
  int error = 0;
  if (StartProgram(programFolder + kUpdaterProgram, kUpdaterArgument, false, &error) >= 0) return kStartNormal;
  char text[128];
  std::snprintf(text, sizeof text, "客户端更新程序丢失， 请重新安装客户端程序！[%ld]", static_cast<long>(error));
  ShellMessageBox(nullptr, text, "错误", MB_OK | MB_ICONERROR);
  return kStartUpdaterMissing;
}
