#pragma once
// The library's process-wide logger: formats a message once and hands it to
// every configured log device; each device filters by its own set of levels.
// Messages logged while the logger is stopped (from construction until Start)
// are dropped.
#include <time.h>

#include <atomic>
#include <string>
#include <vector>

#include "utility/Config.h"
#include "utility/Singleton.h"
#include "utility/UtilityExport.h"
#include "utility/VeltraMutex.h"

enum VELTRA_LOG_LEVEL {
  E_CRITICAL = 0,
  E_ERROR = 1,
  E_WARNING = 2,
  E_NOTICE = 3,
  E_SYSINFO = 4,
  E_PROINFO = 5,
  E_APPINFO = 6,
  E_DEBUG = 7,
  E_STATICS = 8,
};

class CLogger;

// Receives the lines of the network log device.
class UTILITY_API CSubscriber {
 public:
  virtual void OnLog(const std::string& line) = 0;

 protected:
  ~CSubscriber() {}
};

class UTILITY_API CPublisher {
 public:
  virtual void Register(CSubscriber* subscriber) = 0;
  virtual void UnRegister(CSubscriber* subscriber) = 0;

 protected:
  ~CPublisher() {}
};

class UTILITY_API CLogDevice {
 public:
  struct tagLevelValue {
    const char* name;
    int value;
  };
  // The level names E_CRITICAL (0) to E_STATICS (8).
  static const tagLevelValue m_LevelValues[9];

  explicit CLogDevice(CLogger* owner = nullptr);
  CLogDevice(const CLogDevice&) = delete;
  CLogDevice& operator=(const CLogDevice&) = delete;

  // Reads "level" (a list of level names); -1 when it is empty.
  virtual int Initial(CConfig* config);
  virtual int Open() = 0;
  virtual void Close() = 0;
  virtual void Finish();
  virtual void Log(const char* source, long line, VELTRA_LOG_LEVEL level, const char* text) = 0;
  virtual ~CLogDevice();

  bool IsLevelOn(int level) const { return level >= 0 && level < 32 && (m_mask >> level) & 1u; }

  // Source of the current calendar time (null: the system clock). Tests
  // install their own to move a device through days.
  void SetTimeSource(time_t (*source)());

 protected:
  static std::string LevelString(int level);       // "E_UNKNOWN" for unknown values
  static int LevelValue(const std::string& name);  // 9 for unknown names
  void DevLock();
  void DevUnlock();
  time_t Now() const;
  // 'YYYY-MM-DD hh:mm:ss' in local time.
  std::string CurrentTime() const;

  unsigned int m_mask;
  CLogger* m_pLogger;
  CVeltraMutex m_devMutex;
  time_t (*m_timeSource)();
};

class CNetLogDev;

class UTILITY_API CLogger : public CSingleton<CLogger> {
  friend class CSingleton<CLogger>;

 public:
  virtual ~CLogger();
  CLogger(const CLogger&) = delete;
  CLogger& operator=(const CLogger&) = delete;

  // Makes and configures the devices named by "type". -1 when "type" is
  // missing or empty.
  int Initial(CConfig* config);
  int Start();
  void Stop();
  void Finish();
  void Log(const char* source, long line, VELTRA_LOG_LEVEL level, const char* text);
  // Formats (at most 15 359 characters) and logs; returns result unchanged.
  int Log(const char* source, long line, VELTRA_LOG_LEVEL level, int result, const char* format, ...)
      __attribute__((format(printf, 6, 7)));
  bool RegisterNetLog(CSubscriber* subscriber);
  void UnRegisterNetLog(CSubscriber* subscriber);

  bool IsStopped() const { return m_bStopped.load(); }
  size_t DeviceCount() const { return m_devices.size(); }

 protected:
  CLogger();

 private:
  std::vector<CLogDevice*> m_devices;
  CNetLogDev* m_pNetDev;
  std::atomic<bool> m_bStopped;
};

extern template class CSingleton<CLogger>;
