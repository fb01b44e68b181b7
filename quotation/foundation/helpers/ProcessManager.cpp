/*
 * Lists this user's processes from a folder laid out like /proc, finds them by program file or
 * name, and ends them. InitPSAPI must succeed before anything is listed; the finders work on a
 * Snapshot, which calls EnumProcessList once for the count and once for the records, and so find
 * nothing before that. Ending a process does not depend on this state: Refuse checks the id first,
 * then the process is terminated or asked to end.
 */
#include "quotation/foundation/helpers/ProcessManager.h"

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/processes.h"
#include "platform/winbase.h"

namespace process_manager_local {

// IsOwnProcess looks here even when a manager lists another folder, so ids from that folder must
// also exist here to be listed.
constexpr const char* ProcessTable = "/proc";

// `text` without a closing ".exe" (the way the layer names programs).
std::string WithoutExe(const std::string& text) {
  // The name must be longer than the ending, so a bare ".exe" is not cut down to an empty text.
  if (text.size() > 4 && strcasecmp(text.c_str() + text.size() - 4, ".exe") == 0)
    return text.substr(0, text.size() - 4);
  return text;
}

// This user's process ids in the table's order; false when the table
// cannot be read.
bool OwnProcessIds(const std::string& folder, std::vector<DWORD>& ids) {
  DIR* table = opendir(folder.c_str());
  if (!table) return false;
  while (dirent* entry = readdir(table)) {
    char* end = nullptr;
    const long pid = strtol(entry->d_name, &end, 10);
    // The whole name must be a positive number, which passes over entries such as "self" or "12a".
    if (end == entry->d_name || *end || pid <= 0) continue;
    if (ProcessManager::IsOwnProcess(static_cast<DWORD>(pid))) ids.push_back(static_cast<DWORD>(pid));
  }
  closedir(table);
  return true;
}

// The id is set first and the texts stay empty on each early return, so a process that cannot be
// opened still has its record.
void FillEntry(DWORD pid, ProcessEntry& entry) {
  entry = ProcessEntry();
  entry.processId = pid;
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
  if (!process) return;
  char module[MAX_PATH] = {0};
  const DWORD length = GetModuleFileNameExA(process, nullptr, module, sizeof module);
  CloseHandle(process);
  // a path cut at the buffer is no path
  if (length == 0 || length >= sizeof entry.path) return;
  // The length is below the size of path and the entry starts zeroed, so the text keeps its
  // closing zero.
  memcpy(entry.path, module, length);
  const char* file = strrchr(module, '\\');
  file = file ? file + 1 : module;
  const size_t name = std::min(strlen(file), sizeof entry.name - 1);
  memcpy(entry.name, file, name);
}

// Sets the last error itself, because a refused id never reaches a system call that would set it.
bool Refuse(DWORD processId) {
  if (processId == 0 || processId == static_cast<DWORD>(getpid()) || !ProcessManager::IsOwnProcess(processId)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return true;
  }
  return false;
}

std::vector<ProcessEntry> Snapshot(const ProcessManager& manager) {
  std::vector<ProcessEntry> list;
  int count = 0;
  if (!manager.EnumProcessList(nullptr, 0, &count) || count <= 0) return list;
  // processes may start between the two calls: room for a few more
  list.resize(static_cast<size_t>(count) + 16);
  // The count now says how many records were really filled, and the spare ones are cut off below.
  if (!manager.EnumProcessList(list.data(), static_cast<int>(list.size()), &count)) count = 0;
  list.resize(static_cast<size_t>(std::max(count, 0)));
  return list;
}

}  // namespace process_manager_local

using namespace process_manager_local;

bool ProcessManager::IsOwnProcess(DWORD processId) {
  if (processId == 0) return false;
  struct stat st {};
  const std::string path = std::string(ProcessTable) + "/" + std::to_string(processId);
  // The owner of the process's folder is the user it runs as; once the process is gone, stat fails
  // and the answer is false.
  return stat(path.c_str(), &st) == 0 && st.st_uid == geteuid();
}

bool ProcessManager::InitPSAPI() {
  if (DIR* table = opendir(table_.c_str())) {
    closedir(table);
    ready_ = true;
  } else {
    ready_ = false;
  }
  return ready_;
}

void ProcessManager::FreePSAPI() { ready_ = false; }

bool ProcessManager::EnumProcessList(ProcessEntry* list, int capacity, int* count) const {
  // Cleared before the checks, so a caller that gets false still reads 0.
  if (count) *count = 0;
  if (!ready_ || !count || capacity < 0 || (!list && capacity != 0)) return false;
  std::vector<DWORD> ids;
  if (!OwnProcessIds(table_, ids)) return false;
  if (!list) {
    *count = static_cast<int>(ids.size());
    return true;
  }
  const int taken = std::min(capacity, static_cast<int>(ids.size()));
  for (int i = 0; i < taken; ++i) FillEntry(ids[static_cast<size_t>(i)], list[i]);
  *count = taken;
  return true;
}

std::vector<DWORD> ProcessManager::FindProcessesByPath(const char* path) const {
  std::vector<DWORD> found;
  if (!path || !*path) return found;
  const std::string wanted = WithoutExe(path);
  const DWORD self = static_cast<DWORD>(getpid());
  // Both paths lose a closing ".exe" before they are compared, so "C:\App\Quote.exe" finds
  // "c:\app\quote". Records with an empty path are passed over.
  for (const ProcessEntry& entry : Snapshot(*this))
    if (entry.processId != self && entry.path[0] && strcasecmp(WithoutExe(entry.path).c_str(), wanted.c_str()) == 0)
      found.push_back(entry.processId);
  return found;
}

DWORD ProcessManager::FindProcessByPath(const char* path) const {
  const std::vector<DWORD> found = FindProcessesByPath(path);
  return found.empty() ? 0 : found.front();
}

DWORD ProcessManager::FindProcessByName(const char* name) const {
  if (!name || !*name) return 0;
  const std::string wanted = WithoutExe(name);
  for (const ProcessEntry& entry : Snapshot(*this))
    if (entry.name[0] && strcasecmp(WithoutExe(entry.name).c_str(), wanted.c_str()) == 0) return entry.processId;
  return 0;
}

bool ProcessManager::ForceExit(DWORD processId) const {
  // Tested before the process is opened, so a refused id is never touched.
  if (Refuse(processId)) return false;
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
  if (!process) return false;
  const BOOL ended = TerminateProcess(process, 0);
  CloseHandle(process);
  return ended != FALSE;
}

bool ProcessManager::AskToEnd(DWORD processId) const {
  if (Refuse(processId)) return false;
  return platform::AskProcessToEnd(processId);
}
