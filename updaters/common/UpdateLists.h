#pragma once
// The two files that describe an update: "update.ini" (versions, server,
// program names, whether the update is mandatory) and "UpdateFiles.xml"
// (the program files with their folder and modification stamp), the
// run's UpdateSettings, the file lists and the first downloads of Vantor1.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Base URL used when "update.ini" names no server.
extern const char kDefaultServerUrl[];

// Version values compare as decimal numbers times 1000; empty or
// non-numeric text counts as 0. True when `server` is strictly newer.
bool IsNewerVersion(const std::string& local, const std::string& server);
// [section] key of an ini file (room for 1023 characters).
std::string ReadIniValue(const std::string& file, const char* section, const char* key);

struct UpdateEntry {
  std::string name;
  std::string catalog;  // folder below the program folder, ending with "\", or empty
  std::string updatedate;
  long long size = -1;  // "size" attribute when present
  std::string md5;      // "md5" attribute when present, lower-case
  std::string Key() const { return catalog + name; }
};

struct UpdateFileList {
  std::vector<std::unique_ptr<UpdateEntry>> newEntries;
  std::map<std::string, std::unique_ptr<UpdateEntry>> oldEntries;
};

enum ListKind { kNewList = 1, kOldList = 2 };
// Parses one "UpdateFiles.xml". Entries whose folder or name would leave
// the program folder ("..", absolute paths, drives) are refused and fail
// the whole list.
bool LoadUpdateFileList(UpdateFileList* list, int kind, const char* path);
// The new entry at the index and the old entry with its key, or none.
const UpdateEntry* FindOldEntry(const UpdateFileList& list, size_t index, const UpdateEntry** newEntry);
// A new entry is downloaded when no old entry has its key or its stamp is
// greater as text.
bool NeedsDownload(const UpdateEntry& newEntry, const UpdateEntry* oldEntry);
// Server URL + catalog + name with every backslash turned into "/".
std::string EntryUrl(const std::string& serverUrl, const UpdateEntry& entry);

enum UpdateResult { kResultNotFinished = -1, kResultNotUpdated = 0, kResultUpdated = 1, kResultCancelled = -2 };

class UpdateSettings {
 public:
  const std::string& ServerUrl() const { return m_serverUrl; }
  const std::string& CurrentVersion() const { return m_currentVersion; }
  const std::string& NewVersion() const { return m_newVersion; }
  const std::string& HistoryLogFile() const { return m_historyLogFile; }
  const char* HistoryText() const { return m_historyLoaded ? m_historyText.c_str() : nullptr; }
  bool Constraint() const { return m_constraint; }
  // The client program: the local [Update] "AppName", so that the program
  // ended and restarted is always the installed one.
  const std::string& ClientProgram() const { return m_clientProgram; }
  LONG Result() const { return m_result; }
  void SetResult(LONG result) { m_result = result; }

  bool Read();
  bool FetchFiles();
  bool ReadHistoryText();
  void Reset();

 private:
  std::string m_serverUrl, m_currentVersion, m_newVersion, m_historyLogFile, m_historyText, m_clientProgram;
  bool m_historyLoaded = false;
  bool m_constraint = false;
  volatile LONG m_result = kResultNotFinished;
};

UpdateSettings& TheUpdateSettings();
inline bool ReadUpdateSettings() { return TheUpdateSettings().Read(); }
inline bool FetchUpdateFiles() { return TheUpdateSettings().FetchFiles(); }
inline bool ReadHistoryText() { return TheUpdateSettings().ReadHistoryText(); }
