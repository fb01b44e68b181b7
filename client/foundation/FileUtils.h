#pragma once
// File and folder helpers with one error convention (an optional int pointer
// receives GetLastError on failure), a folder walker, and the daily clean-up
// of old log files in the folders that config.ini names.
#include <string>
#include <vector>

#include <windows.h>

#include <afx.h>

bool FileExists(const std::string& path);
// 1 when deleted; 0 on any failure, with the error stored.
int TryDeleteFile(const std::string& path, int* error);
// Non-zero when removed; 0 with the error stored otherwise.
int TryRemoveFolder(const std::string& path, int* error);
// Non-zero when created, 1 when the folder already exists, 0 with the error
// stored otherwise.
int TryCreateFolder(const std::string& path, int* error);
// Creates a folder and its missing parents.
void CreateFolderPath(const char* path);
std::string GetFileExtension(const std::string& name);
inline std::string GetFileExtension(const char* name) { return GetFileExtension(std::string(name ? name : "")); }
// Appends the full path of every file below the folder.
void ListFilesRecursive(std::vector<std::string>& out, const std::string& folder);
CString GetFileExtension(const CString& name);
void ListFilesRecursive(std::vector<CString>& out, const CString& folder);

// Called for each file of a folder tree with (folder with a trailing
// backslash, bare file name, user pointer, the file's find data, 1), and once
// per folder after its entries with (the folder as passed, null, user, null,
// 1). A non-zero result stops the walk.
typedef int (*WalkFolderCallback)(const char* folder, const char* name, void* user, WIN32_FIND_DATAA* data, int flag);
void WalkFolder(const char* path, WalkFolderCallback callback, void* user, int* stop, bool recursive);

// One configured folder of the log clean-up.
class CFolderCleaner {
 public:
  // Takes the folder only when it exists.
  void SetFolder(const std::string& folder);
  void SetMaxDays(int days);  // at least 1
  void AddSuffix(const std::string& suffix);
  // 0 when there is nothing to do, 1 after the walk.
  int Run();
  int OnEntry(const char* folder, const char* name, WIN32_FIND_DATAA* data);
  bool IsExpired(const WIN32_FIND_DATAA& data) const;

  const std::string& GetFolder() const { return m_folder; }
  int GetMaxDays() const { return m_maxDays; }
  int DeletedCount() const { return m_deleted; }
  const std::vector<std::string>& FailedDeletions() const { return m_failed; }

 private:
  std::string m_folder;
  int m_maxDays = 1;
  std::vector<std::string> m_suffixes;
  int m_deleted = 0;
  std::vector<std::string> m_failed;
};

struct LogClearResult {
  bool ran = false;                         // the rules were applied this time
  int deleted = 0;                          // files deleted
  std::vector<std::string> failed;          // files whose deletion failed
  std::vector<std::string> refusedFolders;  // configured folders outside the program folder
};

// The clean-up run for today's exchange date: does the work at most once per
// exchange date, when section "LogClear" of config.ini switches it on. Only
// folders inside the program folder are cleaned, links are never followed,
// and deletions that failed are listed in the result.
LogClearResult ClearLogs(const std::string& exchDate);
