#pragma once
// The log devices of the utility library: console, per-level files in dated
// folders with daily and size rotation, and a publisher of lines to
// registered subscribers.
#include <stdio.h>

#include <map>
#include <string>
#include <vector>

#include "utility/Logger.h"
#include "utility/UtilityExport.h"
#include "utility/VeltraDate.h"

class UTILITY_API CConsoleLogDev : public CLogDevice {
 public:
  explicit CConsoleLogDev(CLogger* owner = nullptr);
  ~CConsoleLogDev() override;
  int Open() override;
  void Close() override;
  void Finish() override;
  void Log(const char* source, long line, VELTRA_LOG_LEVEL level, const char* text) override;
};

struct tagLogFile {
  std::string name;      // configured name, without prefix and postfix
  FILE* file = nullptr;  // open file, or null
  long long size = 0;    // size in bytes as last known
};

class UTILITY_API CFileLogDev : public CLogDevice {
 public:
  explicit CFileLogDev(CLogger* owner = nullptr);
  ~CFileLogDev() override;
  int Initial(CConfig* config) override;
  int Open() override;
  void Close() override;
  void Finish() override;
  void Log(const char* source, long line, VELTRA_LOG_LEVEL level, const char* text) override;

  const std::string& RootFolder() const { return m_root; }
  const std::string& CurrentFolder() const { return m_current; }
  long long MaxSize() const { return m_maxSize; }
  // Path of the file that a level writes to (empty when none).
  std::string PathOf(int level) const;

 private:
  int Open(int level);
  int SwitchDate();
  int SwitchSize(tagLogFile* file);
  std::string PathFor(const tagLogFile* file) const;
  void OpenRecord(tagLogFile* file, const char* failText);

  std::string m_postfix;
  std::string m_prefix;
  std::string m_root;     // ends in "/"
  std::string m_dayName;  // YYYY-MM-DD + "/"
  std::string m_current;  // root + day folder
  long long m_maxSize;
  tagLogFile* m_byLevel[9];
  std::map<std::string, tagLogFile*> m_files;
  CVeltraDate m_date;
};

class UTILITY_API CNetLogDev : public CLogDevice, public CPublisher {
 public:
  explicit CNetLogDev(CLogger* owner = nullptr);
  ~CNetLogDev() override;
  int Open() override;
  void Close() override;
  void Finish() override;
  void Log(const char* source, long line, VELTRA_LOG_LEVEL level, const char* text) override;
  void Register(CSubscriber* subscriber) override;
  void UnRegister(CSubscriber* subscriber) override;

 private:
  std::vector<CSubscriber*> m_subscribers;
};
