/*
 * Three outputs for log lines share the CLogDevice base: one prints to stdout, one passes lines to
 * registered subscribers, and one appends to files in a folder per day. Each Log checks the level
 * first and does its output under the device lock. The file device needs Initial first, since that
 * builds the records its levels point to. Open then fixes the current day, and Log changes folder
 * when the day changes and file when the size limit is passed.
 */
#include "utility/LogDevices.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "ConsoleText.h"
#include "utility/strutils.h"

using utility_console::Say;

namespace {

const size_t kLineBuffer = 15360;

std::string CurrentFolderPath() {
  char buf[4096];
  if (getcwd(buf, sizeof buf) == nullptr) return ".";
  return buf;
}

// The system writes folders with "\"; on this platform they are "/".
std::string ToLocalSeparators(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace

// ---------------------------------------------------------------- console

CConsoleLogDev::CConsoleLogDev(CLogger* owner) : CLogDevice(owner) {}
CConsoleLogDev::~CConsoleLogDev() {}
int CConsoleLogDev::Open() { return 0; }
void CConsoleLogDev::Close() {}
void CConsoleLogDev::Finish() {}

void CConsoleLogDev::Log(const char* source, long line, VELTRA_LOG_LEVEL level, const char* text) {
  if (!IsLevelOn(level)) return;
  std::string now = CurrentTime();
  std::string name = LevelString(level);
  const std::string out = now + " " + name + " " + (text != nullptr ? text : "");
  DevLock();
  utility_console::WriteLine(stdout, out);
  DevUnlock();
}

// ---------------------------------------------------------------- network

CNetLogDev::CNetLogDev(CLogger* owner) : CLogDevice(owner) {}
CNetLogDev::~CNetLogDev() {}
int CNetLogDev::Open() { return 0; }
void CNetLogDev::Close() {}
void CNetLogDev::Finish() {}

// Subscribers run on the logging thread with the device lock held, so a slow OnLog delays other
// lines and registrations.
void CNetLogDev::Log(const char* source, long line, VELTRA_LOG_LEVEL level, const char* text) {
  if (!IsLevelOn(level)) return;
  std::string out = CurrentTime() + " " + LevelString(level) + ":" + (text != nullptr ? text : "");
  DevLock();
  for (CSubscriber* s : m_subscribers) s->OnLog(out);
  DevUnlock();
}

// Keeps one entry per subscriber, so registering twice does not deliver a line twice. The pointer
// is borrowed: unregister before destroying the object.
void CNetLogDev::Register(CSubscriber* subscriber) {
  if (subscriber == nullptr) return;
  DevLock();
  bool known = false;
  for (CSubscriber* s : m_subscribers) known = known || s == subscriber;
  if (!known) m_subscribers.push_back(subscriber);
  DevUnlock();
}

void CNetLogDev::UnRegister(CSubscriber* subscriber) {
  DevLock();
  for (auto it = m_subscribers.begin(); it != m_subscribers.end(); ++it) {
    if (*it == subscriber) {
      m_subscribers.erase(it);
      break;
    }
  }
  DevUnlock();
}

// ---------------------------------------------------------------- file

CFileLogDev::CFileLogDev(CLogger* owner)
    : CLogDevice(owner), m_postfix(".log"), m_root(CurrentFolderPath() + "/log/"), m_maxSize(8388608) {
  m_current = m_root + m_dayName;
  for (auto& p : m_byLevel) p = nullptr;
}

CFileLogDev::~CFileLogDev() {
  Close();
  Finish();
}

int CFileLogDev::Initial(CConfig* config) {
  // The base step also refuses a null config, so the pointer is used unchecked below.
  if (CLogDevice::Initial(config) != 0) return -1;
  m_root = CurrentFolderPath() + "/log/";
  m_current = m_root + m_dayName;

  std::string text;
  long kb = 0;
  if (config->GetProperty("maxsize", text) == 0) kb = strtol(strutils::trim(text).c_str(), nullptr, 10);
  // Text that is not a number gives 0 and so the default. A setting of 2048 becomes 2097152 bytes;
  // 102401 is out of range.
  if (kb >= 1 && kb <= 102400) {
    Say("日志文件最大尺寸设置为" + std::to_string(kb) + "KB");
    m_maxSize = static_cast<long long>(kb) * 1024;
  } else {
    Say("日志文件最大尺寸未配置，采用默认值" + std::to_string(8192) + "KB");
    m_maxSize = 8388608;
  }

  if (config->GetProperty("path", text) == 0) {
    std::string path = ToLocalSeparators(strutils::trim(text));
    while (!path.empty() && path.back() == '/') path.pop_back();
    // An empty path, or one of separators only, keeps the default root.
    if (!path.empty()) m_root = path + "/";
    m_current = m_root + m_dayName;
  }

  // Prefix srv, file err and postfix txt give srv_err.txt. A postfix that is present but empty
  // removes the extension; a missing one changes nothing.
  if (config->GetProperty("prefix", text) == 0) {
    m_prefix = strutils::trim(text);
    if (!m_prefix.empty()) m_prefix += "_";
  }
  if (config->GetProperty("postfix", text) == 0) {
    std::string p = strutils::trim(text);
    m_postfix = p.empty() ? std::string() : "." + p;
  }

  long num = 0;
  if (config->GetProperty("num", text) == 0) num = strtol(strutils::trim(text).c_str(), nullptr, 10);
  // There cannot be more level/file pairs than keys.
  long keys = static_cast<long>(config->GetKeys().size());
  if (num < 0) num = 0;
  if (num > keys) num = keys;

  // Releases the records of an earlier Initial and nulls the level table, so the last loop can
  // spot unassigned levels.
  Finish();
  // Levels that name the same file share one record, and so one handle and one size count. m_files
  // owns the records; m_byLevel just points at them.
  auto record = [this](const std::string& name) {
    std::string key = m_prefix + name + m_postfix;
    auto it = m_files.find(key);
    if (it != m_files.end()) return it->second;
    tagLogFile* f = new tagLogFile;
    f->name = name;
    m_files[key] = f;
    return f;
  };
  tagLogFile* def = record("LogDef");
  for (long i = 1; i <= num; ++i) {
    std::string levelName;
    if (config->GetProperty("level" + std::to_string(i), levelName) != 0) continue;
    int lv = LevelValue(strutils::trim(levelName));
    // LevelValue answers 9 for an unknown name, so E_STATICS must stay below 9 for such an entry
    // to be skipped.
    if (lv < 0 || lv > E_STATICS) continue;
    std::string fileName;
    config->GetProperty("file" + std::to_string(i), fileName);
    fileName = strutils::trim(fileName);
    if (fileName.empty()) continue;
    m_byLevel[lv] = record(fileName);
  }
  for (auto& p : m_byLevel)
    if (p == nullptr) p = def;
  return 0;
}

std::string CFileLogDev::PathFor(const tagLogFile* file) const { return m_current + m_prefix + file->name + m_postfix; }

std::string CFileLogDev::PathOf(int level) const {
  if (level < 0 || level > E_STATICS || m_byLevel[level] == nullptr) return std::string();
  return PathFor(m_byLevel[level]);
}

// Append mode continues a file left by an earlier run, and its size on disk is taken over so the
// limit counts old content. Callers close any previous handle first, because this overwrites it; a
// failed open leaves it null.
void CFileLogDev::OpenRecord(tagLogFile* file, const char* failText) {
  std::string path = PathFor(file);
  file->file = fopen(path.c_str(), "a");
  if (file->file == nullptr) {
    Say(std::string(failText) + path + " 打开失败, ERRNO:" + std::to_string(errno));
    return;
  }
  struct stat st;
  if (fstat(fileno(file->file), &st) != 0) {
    Say("日志文件" + path + "获取尺寸失败");
    return;
  }
  file->size = static_cast<long long>(st.st_size);
}

int CFileLogDev::Open() {
  DevLock();
  time_t t = Now();
  struct tm tmv;
  localtime_r(&t, &tmv);
  m_date.Set(tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday);
  m_dayName = m_date.ToString("-") + "/";
  m_current = m_root + m_dayName;
  // The result is ignored because the folder may exist from an earlier run that day; other trouble
  // shows when files are opened.
  mkdir(m_current.c_str(), 0755);
  for (auto& kv : m_files) {
    if (kv.second->file != nullptr) {
      fclose(kv.second->file);
      kv.second->file = nullptr;
    }
    OpenRecord(kv.second, "日志文件:");
  }
  DevUnlock();
  return 0;
}

// Log calls this with the device lock already held, so that lock must be recursive. It opens one
// record in the current folder and leaves the date alone.
int CFileLogDev::Open(int level) {
  DevLock();
  int r = -1;
  tagLogFile* f = (level >= 0 && level <= E_STATICS) ? m_byLevel[level] : nullptr;
  if (f != nullptr) {
    if (f->file == nullptr) OpenRecord(f, "日志文件:");
    r = f->file != nullptr ? 0 : -1;
  }
  DevUnlock();
  return r;
}

void CFileLogDev::Close() {
  DevLock();
  for (auto& kv : m_files) {
    if (kv.second->file != nullptr) {
      fclose(kv.second->file);
      kv.second->file = nullptr;
    }
  }
  DevUnlock();
}

void CFileLogDev::Finish() {
  DevLock();
  for (auto& kv : m_files) {
    // A record still open is closed here rather than leaked.
    if (kv.second->file != nullptr) fclose(kv.second->file);
    delete kv.second;
  }
  m_files.clear();
  // These pointers would dangle after the deletes; null makes Log drop lines and PathOf return an
  // empty path.
  for (auto& p : m_byLevel) p = nullptr;
  DevUnlock();
}

// The caller holds the lock and has already put the new day in m_date. All records move, so no
// handle stays in the old folder.
int CFileLogDev::SwitchDate() {
  m_dayName = m_date.ToString("-") + "/";
  m_current = m_root + m_dayName;
  if (mkdir(m_current.c_str(), 0755) != 0) Say("目录已存在!" + m_current);
  for (auto& kv : m_files) {
    if (kv.second->file != nullptr) {
      fclose(kv.second->file);
      kv.second->file = nullptr;
    }
    kv.second->size = 0;
    OpenRecord(kv.second, "SwitchDate日志文件:");
  }
  return 0;
}

// Renames the full file to a name carrying the current time, then starts again under the plain
// name.
int CFileLogDev::SwitchSize(tagLogFile* file) {
  if (file == nullptr) return -1;
  std::string oldPath = PathFor(file);
  std::string newPath = m_current + m_prefix + file->name + "_" + CVeltraTime::ToString(Now(), "") + m_postfix;
  if (file->file != nullptr) {
    fclose(file->file);
    file->file = nullptr;
    // An earlier rotation of the same second keeps its file: never
    // rename over it.
    struct stat st;
    // If the target exists or the rename fails, the old file is reopened and keeps growing; its
    // size is still over the limit, so the next line tries again.
    if (stat(newPath.c_str(), &st) != 0 && rename(oldPath.c_str(), newPath.c_str()) == 0) file->size = 0;
  }
  file->file = fopen(oldPath.c_str(), "a");
  if (file->file == nullptr) {
    Say("SwitchSize日志文件:" + oldPath + " 打开失败, ERRNO:" + std::to_string(errno));
    return -1;
  }
  struct stat st;
  if (fstat(fileno(file->file), &st) == 0) file->size = static_cast<long long>(st.st_size);
  return 0;
}

void CFileLogDev::Log(const char* source, long line, VELTRA_LOG_LEVEL level, const char* text) {
  if (level < 0 || level > E_STATICS || !IsLevelOn(level)) return;
  if (text == nullptr) text = "";
  // Leaves 100 bytes for stamp, level, source and line number: text of 15259 bytes passes, 15260
  // is dropped whole.
  if (strlen(text) + 100 > kLineBuffer - 1) return;
  // One clock reading gives both the line's stamp and the day it is
  // written into.
  time_t t = Now();
  struct tm tmv;
  localtime_r(&t, &tmv);
  char stamp[64];
  snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday,
           tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
  char buf[kLineBuffer];
  int n = snprintf(buf, sizeof buf, "%s %s %s:%ld %s\n", stamp, LevelString(level).c_str(),
                   source != nullptr ? source : "", line, text);
  if (n < 0) return;
  // snprintf returns the length it wanted, which a long source can push past the buffer, so the
  // count is cut to fit.
  size_t len = static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1;

  DevLock();
  tagLogFile* rec = m_byLevel[level];
  // A null record means Initial has not succeeded or Finish has run; a null handle gets another
  // try here.
  if (rec == nullptr || (rec->file == nullptr && Open(level) != 0)) {
    DevUnlock();
    return;
  }
  CVeltraDate today;
  today.Set(tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday);
  if (m_date == today) {
    fwrite(buf, 1, len, rec->file);
    fflush(rec->file);
    rec->size += static_cast<long long>(len);
    // The check follows the write, so a file can pass the limit by its last line.
    if (rec->size > m_maxSize) SwitchSize(rec);
  } else {
    // m_date goes first because SwitchDate builds the folder name from it. A clock set back a day
    // also comes here.
    m_date = today;
    SwitchDate();
    if (rec->file != nullptr) {
      fwrite(buf, 1, len, rec->file);
      fflush(rec->file);
      rec->size += static_cast<long long>(len);
    }
  }
  DevUnlock();
}
