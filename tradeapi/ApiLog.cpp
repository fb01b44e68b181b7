/*
 * Puts plain logging functions in front of one process-wide CLogBase. Setup builds the base path
 * below the program's folder, configures the writer, makes the folders and opens it, while
 * LogFormat formats into a fixed buffer and passes the text through LogText to the writer's queue.
 */
#include "tradeapi/ApiLog.h"

#include <cstdarg>
#include <cstdio>
#include <sys/stat.h>

#include "tradeapi/LogBase.h"

namespace apilog {
namespace {
const size_t kMessageBuffer = 9999;
const size_t kPathBuffer = 261;

CLogBase& Global() {
  // Constructed on first use, so a message logged during another file's static initialisation
  // already finds it made.
  static CLogBase log;
  return log;
}

std::string g_baseName;

bool IsDir(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Drops trailing separators ("\\" or "/") so that a path names its folder.
std::string FolderOf(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  // "dir/APILog//" becomes "dir/APILog", while a lone "/" is kept.
  return path;
}
}  // namespace

CLogBase& Writer() { return Global(); }

bool FormatPath(char* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vsnprintf(out, kPathBuffer, format, args);
  va_end(args);
  // vsnprintf returns the length the whole text needs, so 261 or more means it was cut; 260
  // characters still fit with the terminator.
  if (n < 0 || static_cast<size_t>(n) >= kPathBuffer) {
    out[0] = '\0';
    return false;
  }
  return true;
}

void MakeLogFolder() {
  std::string folder = FolderOf(g_baseName);
  // Nothing is made until Setup has stored a base name.
  if (folder.empty()) return;
  size_t cut = folder.find_last_of("/\\");
  if (cut != std::string::npos && cut > 0) {
    std::string parent = folder.substr(0, cut);
    if (!IsDir(parent)) mkdir(parent.c_str(), 0755);  // one level; result ignored
  }
  if (!IsDir(folder)) mkdir(folder.c_str(), 0755);
}

bool Setup(const std::string& isLog, const std::string& programFolder) {
  if (isLog == "0") return false;
  CLogBase& log = Global();
  if (log.IsOpen()) return true;
  char base[kPathBuffer];
  if (!FormatPath(base, "%sAPILog//", programFolder.c_str())) return false;
  if (!log.SetBaseName(base)) return false;
  g_baseName = base;
  log.SetNameMode(1);
  log.SetStartHookFlag(30);
  // Must come after g_baseName is set, which names the folder, and before Open, so that the day's
  // file has a folder to go in.
  MakeLogFolder();
  return log.Open();
}

void LogText(const std::string& text) { Global().Enqueue(text); }

int LogFormat(const char* format, ...) {
  char buffer[kMessageBuffer];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  LogText(buffer);
  return 1;
}

}  // namespace apilog
