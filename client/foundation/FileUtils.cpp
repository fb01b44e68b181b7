/*
 * Wraps the file calls in plain success codes, walks folder trees and drives the daily removal of
 * old log files. ClearLogs reads the rules from the ini file, checks each configured folder and
 * sets up one CFolderCleaner per accepted rule. Run then hands WalkFolder a callback that leads
 * back to OnEntry, which deletes expired files, removes emptied subfolders and records the
 * outcome. SetFolder and AddSuffix must come before Run, which otherwise has nothing to do. Paths
 * are built with backslashes, and ToPosix converts them for lstat and realpath, which resolve or
 * detect links.
 */
#include "client/foundation/FileUtils.h"

#include <io.h>
#include <limits.h>
#include <mbstring.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "client/foundation/ConfigMgr.h"
#include "tradeapi/NestedMsg.h"

namespace {

std::string ToPosix(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// An empty path stays empty: adding a separator would turn "no folder" into the root.
std::string WithTrailingSeparator(const std::string& path) {
  if (path.empty() || IsSeparator(path.back())) return path;
  return path + "\\";
}

// True when the path itself is a symbolic link (it is never followed).
bool IsLink(const std::string& path) {
  // Trailing slashes are dropped first, because lstat on "dir/" would resolve the link and report
  // its target instead.
  std::string p = ToPosix(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  struct stat st;
  return lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Absolute path with links and ".." resolved. realpath fails on a path that does not exist, and
// the result is then empty, which IsInside takes as "not inside".
std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  if (realpath(ToPosix(path).c_str(), buf) == nullptr) return std::string();
  return buf;
}

// A folder name of the clean-up rules that stays inside the program folder:
// relative, without ".." components.
bool IsSafeRelativeFolder(const std::string& name) {
  if (!name.empty() && IsSeparator(name[0])) return false;
  // A colon could introduce a drive such as "D:", so the name would no longer be relative.
  if (name.find(':') != std::string::npos) return false;
  std::string part;
  // Runs one step past the last character so that the final component is checked too: in "logs\.."
  // the ".." is only complete when i reaches name.size(). Only a whole component counts, so "a..b"
  // passes.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || IsSeparator(name[i])) {
      if (part == "..") return false;
      part.clear();
    } else {
      part += name[i];
    }
  }
  return true;
}

// Compares resolved paths, so a link that leads out of the root does not count as inside. The
// character after the common prefix must be a slash: with root "/app", "/app/log" is inside but
// "/app2" is not. The root itself counts as inside.
bool IsInside(const std::string& folder, const std::string& root) {
  const std::string f = RealPath(folder);
  const std::string r = RealPath(root);
  if (f.empty() || r.empty()) return false;
  return f == r || (f.size() > r.size() && f.compare(0, r.size(), r) == 0 && (r.back() == '/' || f[r.size()] == '/'));
}

bool IsFolderEmpty(const std::string& folder) {
  WIN32_FIND_DATAA fd;
  const std::string pattern = WithTrailingSeparator(folder) + "*";
  HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
  // A folder that cannot be listed is reported as not empty, so OnEntry leaves it alone.
  if (h == INVALID_HANDLE_VALUE) return false;
  bool empty = true;
  do {
    if (strcmp(fd.cFileName, ".") != 0 && strcmp(fd.cFileName, "..") != 0) {
      empty = false;
      break;
    }
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return empty;
}

// Adapts the plain function pointer of WalkFolder to the cleaner passed as user. Without a cleaner
// it returns 1, which ends the walk.
int CleanerCallback(const char* folder, const char* name, void* user, WIN32_FIND_DATAA* data, int flag) {
  CFolderCleaner* cleaner = static_cast<CFolderCleaner*>(user);
  if (cleaner == nullptr) return 1;
  return cleaner->OnEntry(folder, name, data);
}

// Keeps empty pieces between separators but adds none after a trailing one: "a;;b;" gives "a", "",
// "b". The separator must not be empty, since start would then never advance.
std::vector<std::string> SplitKeepEmpty(const std::string& text, const std::string& sep) {
  std::vector<std::string> pieces;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type pos = text.find(sep, start);
    if (pos == std::string::npos) break;
    pieces.push_back(text.substr(start, pos - start));
    start = pos + sep.size();
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

}  // namespace

int TryDeleteFile(const std::string& path, int* error) {
  if (DeleteFileA(path.c_str())) return 1;
  // The error is read straight after the failed call, before another call can replace it. On
  // success *error keeps its old value.
  if (error != nullptr) *error = static_cast<int>(GetLastError());
  return 0;
}

int TryRemoveFolder(const std::string& path, int* error) {
  if (RemoveDirectoryA(path.c_str())) return 1;
  if (error != nullptr) *error = static_cast<int>(GetLastError());
  return 0;
}

int TryCreateFolder(const std::string& path, int* error) {
  if (CreateDirectoryA(path.c_str(), nullptr)) return 1;
  const DWORD err = GetLastError();
  // An existing folder counts as success, so CreateFolderPath can be repeated without harm.
  if (err == ERROR_ALREADY_EXISTS) return 1;
  if (error != nullptr) *error = static_cast<int>(err);
  return 0;
}

// Creates the parents by recursion before the folder itself. For "C:\a\b" it first calls itself
// with "C:\a", where the search stops at the drive colon. Paths of up to three characters, such as
// "C:\", are taken as roots and end the recursion. Errors are not reported, so a caller that needs
// the folder has to check for it.
void CreateFolderPath(const char* path) {
  if (path == nullptr || strlen(path) <= 3 || FileExists(path)) return;
  const std::string p(path);
  // Starts at the second-last character, so a trailing separator is not mistaken for the one that
  // ends the parent.
  for (size_t i = p.size() - 1; i-- > 0;) {
    if (!IsSeparator(p[i])) continue;
    if (i == 0) break;
    const std::string parent = p.substr(0, i);
    const char before = p[i - 1];
    if (before == ':') break;
    // Within a run of separators the search moves on to the first of them, so that the parent does
    // not end in a separator.
    if (!IsSeparator(before)) {
      CreateFolderPath(parent.c_str());
      break;
    }
  }
  TryCreateFolder(p, nullptr);
}

std::string GetFileExtension(const std::string& name) {
  const std::string::size_type dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

void ListFilesRecursive(std::vector<std::string>& out, const std::string& folder) {
  WIN32_FIND_DATAA fd;
  const std::string base = WithTrailingSeparator(folder);
  HANDLE h = FindFirstFileA((base + "*.*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (strcmp(fd.cFileName, ".") == 0 || strcmp(fd.cFileName, "..") == 0) continue;
    const std::string full = base + fd.cFileName;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A linked folder is not entered, which also keeps a link to a parent folder from causing
      // endless recursion.
      if (!IsLink(full)) ListFilesRecursive(out, full + "\\");
    } else {
      out.push_back(full);
    }
  } while (FindNextFileA(h, &fd));
  FindClose(h);
}

// The stop flag is shared by all levels of the recursion: once a callback returns non-zero, the
// calling levels see 1 and leave their loops too. A flag that is already 1 on entry prevents the
// walk. The path may end in a separator, in "*" or in neither.
void WalkFolder(const char* path, WalkFolderCallback callback, void* user, int* stop, bool recursive) {
  int localStop = 0;
  if (stop == nullptr) stop = &localStop;
  if (*stop == 1 || path == nullptr || path[0] == '\0' || callback == nullptr) return;
  std::string p(path);
  std::string pattern;
  std::string folder;
  if (IsSeparator(p.back())) {
    pattern = p + "*";
    folder = p;
  } else if (p.back() == '*') {
    pattern = p;
    folder = WithTrailingSeparator(p.substr(0, p.size() - 1));
  } else {
    pattern = p + "\\*";
    folder = p + "\\";
  }
  // Patterns of MAX_PATH characters or more are skipped without a callback, and so is the subtree
  // below them.
  if (pattern.size() >= MAX_PATH) return;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    const char* name = fd.cFileName;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
    if (fd.dwFileAttributes == FILE_ATTRIBUTE_DIRECTORY && recursive) {
      const std::string sub = folder + name + "\\";
      if (sub.size() < MAX_PATH && !IsLink(sub)) WalkFolder(sub.c_str(), callback, user, stop, recursive);
    } else {
      if (*stop == 1) break;
      if (callback(folder.c_str(), name, user, &fd, 1) != 0) {
        *stop = 1;
        break;
      }
    }
    if (*stop == 1) break;
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  // The closing call for the folder comes after FindClose, so the callback can remove the folder
  // without an open search on it.
  if (*stop != 1 && callback(path, nullptr, user, nullptr, 1) != 0) *stop = 1;
}

// A missing folder clears m_folder, and Run then returns 0.
void CFolderCleaner::SetFolder(const std::string& folder) { m_folder = FileExists(folder) ? folder : std::string(); }

void CFolderCleaner::SetMaxDays(int days) { m_maxDays = days > 0 ? days : 1; }

void CFolderCleaner::AddSuffix(const std::string& suffix) {
  // An empty ending would match every file.
  if (!suffix.empty()) m_suffixes.push_back(suffix);
}

int CFolderCleaner::Run() {
  if (m_folder.empty() || !FileExists(m_folder) || m_suffixes.empty()) return 0;
  int stop = 0;
  WalkFolder(m_folder.c_str(), CleanerCallback, this, &stop, true);
  return 1;
}

// Handles one file; the closing call per folder, which has no name, is ignored. It returns 0 even
// when a deletion fails, so one locked file does not end the walk but is listed in m_failed.
int CFolderCleaner::OnEntry(const char* folder, const char* name, WIN32_FIND_DATAA* data) {
  if (name == nullptr || data == nullptr) return 0;
  const std::string dir = folder ? folder : "";
  if (IsExpired(*data)) {
    const std::string full = dir + name;
    if (!IsLink(full)) {
      int err = 0;
      if (TryDeleteFile(full, &err)) ++m_deleted;
      else m_failed.push_back(full);
    }
  }
  // The configured folder itself is kept even when empty; only subfolders are removed. Both paths
  // are brought to the same slashes and ending before the comparison, which ignores case.
  if (!dir.empty() &&
      strcasecmp(ToPosix(WithTrailingSeparator(dir)).c_str(), ToPosix(WithTrailingSeparator(m_folder)).c_str()) != 0 &&
      !IsLink(dir) && IsFolderEmpty(dir)) {
    TryRemoveFolder(dir, nullptr);
  }
  return 0;
}

bool CFolderCleaner::IsExpired(const WIN32_FIND_DATAA& data) const {
  const uint64_t ft =
      (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  // FILETIME counts 100-nanosecond steps from 1601; the subtraction moves the start to 1970 and
  // the division gives seconds, comparable with time().
  const int64_t written = (static_cast<int64_t>(ft) - 116444736000000000LL) / 10000000LL;
  // Whole days, rounded down: a file written 47 hours ago has age 1, so it is expired with
  // m_maxDays 1 but not with 2. A write time in the future is never old enough.
  const int64_t age = (static_cast<int64_t>(time(nullptr)) - written) / 86400;
  if (age < m_maxDays || m_suffixes.empty()) return false;
  const size_t nameLen = strlen(data.cFileName);
  for (const std::string& s : m_suffixes) {
    // The name must be longer than the ending, so a file called just ".log" is not matched by
    // ".log". Case is ignored.
    if (nameLen > s.size() && _mbsnbicmp(reinterpret_cast<const unsigned char*>(data.cFileName + nameLen - s.size()),
                                         reinterpret_cast<const unsigned char*>(s.c_str()), s.size()) == 0)
      return true;
  }
  return false;
}

LogClearResult ClearLogs(const std::string& exchDate) {
  LogClearResult result;
  CConfigMgr& cfg = CConfigMgr::Instance();
  const std::string ini = cfg.GetConfigIniPath();
  if (cfg.ReadIniString("LogClear", "mode", ini, "0") != "1") return result;
  const std::string last = cfg.ReadIniString("LogClear", "last_date", ini, "");
  // An equality test, not an ordering: any date other than the stored one starts a run.
  if (!last.empty() && last == exchDate) return result;
  HashtableMsg table;
  table.Parse(cfg.ReadIniString("LogClear", "info", ini, ""));
  if (table.size() == 0) return result;

  const std::string root = cfg.GetInstallDir();
  for (unsigned int row = 0; row < table.size(); ++row) {
    const std::string name = table.GetString(row, "folder_name");
    const std::string folder = root + name;
    CFolderCleaner cleaner;
    // The name is checked as text first, then the existing folder by its resolved path, because a
    // link in the middle of the path shows only there. A refused rule is reported and the
    // remaining rules still run.
    if (!IsSafeRelativeFolder(name) || (FileExists(folder) && !IsInside(folder, root)) || IsLink(folder)) {
      result.refusedFolders.push_back(name);
      continue;
    }
    cleaner.SetFolder(folder);
    // Text that is not a number gives 0, which SetMaxDays raises to 1.
    cleaner.SetMaxDays(atoi(table.GetString(row, "max_days").c_str()));
    for (const std::string& suffix : SplitKeepEmpty(table.GetString(row, "type_name"), ";")) cleaner.AddSuffix(suffix);
    cleaner.Run();
    result.deleted += cleaner.DeletedCount();
    result.failed.insert(result.failed.end(), cleaner.FailedDeletions().begin(), cleaner.FailedDeletions().end());
  }
  // Stored after all rules, even when deletions failed or folders were refused, so those are not
  // tried again for the same date. The early returns above leave the date unchanged.
  cfg.WriteIniString("LogClear", "last_date", ini, exchDate);
  result.ran = true;
  return result;
}
