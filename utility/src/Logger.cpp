/*
 * Builds the log devices named in the configuration and sends each line to all of them; the device
 * base supplies the level names, level mask, lock and clock. The working order is Initial, Start,
 * Log, then Stop or Finish, and lines are dropped while m_bStopped is true, as it is at
 * construction. m_devices owns the devices, while m_pNetDev is a second pointer to one of them,
 * used for subscribers.
 */
#include "utility/Logger.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "ConsoleText.h"

#ifndef UTILITY_NO_LOG_DEVICES
#include "utility/LogDevices.h"
#endif

// Explicit instantiation, so the code of the singleton's members is generated in this source file.
template class CSingleton<CLogger>;

using utility_console::Say;

// ---------------------------------------------------------------- device base

const CLogDevice::tagLevelValue CLogDevice::m_LevelValues[9] = {
    {"E_CRITICAL", E_CRITICAL}, {"E_ERROR", E_ERROR},     {"E_WARNING", E_WARNING},
    {"E_NOTICE", E_NOTICE},     {"E_SYSINFO", E_SYSINFO}, {"E_PROINFO", E_PROINFO},
    {"E_APPINFO", E_APPINFO},   {"E_DEBUG", E_DEBUG},     {"E_STATICS", E_STATICS},
};

CLogDevice::CLogDevice(CLogger* owner) : m_mask(0), m_pLogger(owner), m_timeSource(nullptr) {}

CLogDevice::~CLogDevice() {}

void CLogDevice::SetTimeSource(time_t (*source)()) { m_timeSource = source; }

// Turns the level names into a bit mask: a level of value 3 sets bit 3, adding 8. Unknown names
// are skipped, so a list with no valid name still returns 0 with an empty mask.
int CLogDevice::Initial(CConfig* config) {
  std::vector<std::string> levels;
  if (config != nullptr) config->GetProperty("level", levels);
  if (levels.empty()) {
    Say("日志级别配置错误");
    return -1;
  }
  m_mask = 0;
  for (const std::string& name : levels) {
    int v = LevelValue(name);
    if (v >= 0 && v <= E_STATICS) m_mask |= 1u << v;
  }
  return 0;
}

void CLogDevice::Finish() {}

std::string CLogDevice::LevelString(int level) {
  for (const auto& row : m_LevelValues)
    if (row.value == level) return row.name;
  return "E_UNKNOWN";
}

int CLogDevice::LevelValue(const std::string& name) {
  for (const auto& row : m_LevelValues)
    if (name == row.name) return row.value;
  return 9;
}

void CLogDevice::DevLock() { m_devMutex.Lock(); }
void CLogDevice::DevUnlock() { m_devMutex.Unlock(); }

// Stamps, day folders and rotation names all take their time from here, so a custom source shifts
// them together.
time_t CLogDevice::Now() const { return m_timeSource != nullptr ? m_timeSource() : time(nullptr); }

std::string CLogDevice::CurrentTime() const {
  time_t t = Now();
  struct tm tmv;
  localtime_r(&t, &tmv);
  char buf[64];
  snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday,
           tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
  return buf;
}

// ---------------------------------------------------------------- logger

CLogger::CLogger() : m_pNetDev(nullptr), m_bStopped(true) {}

CLogger::~CLogger() { Finish(); }

int CLogger::Initial(CConfig* config) {
  std::vector<std::string> names;
  if (config != nullptr) config->GetProperty("type", names);
  if (names.empty()) {
    Say("日志配置项错误");
    return -1;
  }
  Say(std::to_string(names.size()) + "个日志设备");
  for (const std::string& name : names) {
    Say("日志设备" + name);
    CConfig* child = config->GetProperties(name);
    if (child == nullptr || child->IsEmpty()) {
      Say("日志设备" + name + "缺少配置");
      continue;
    }
    std::string kind;
    child->GetProperty("device", kind);
    CLogDevice* dev = nullptr;
#ifndef UTILITY_NO_LOG_DEVICES
    if (kind == "console") {
      dev = new CConsoleLogDev(this);
    } else if (kind == "file") {
      dev = new CFileLogDev(this);
    } else if (kind == "netlog") {
      CNetLogDev* net = new CNetLogDev(this);
      m_pNetDev = net;
      dev = net;
    }
#endif
    if (dev == nullptr) {
      Say("目前不支持类型为" + kind + "的日志设备");
      continue;
    }
    // Added before Initial runs, so a device that fails it stays in the list and is still deleted
    // by Finish.
    m_devices.push_back(dev);
    if (dev->Initial(child) != 0) Say("日志设备" + name + "初始化失败");
  }
  return 0;
}

// Opens the devices and drops those that fail; m_pNetDev is cleared before its device is deleted.
// erase already returns the next element, so the iterator advances only on success.
int CLogger::Start() {
  if (!m_bStopped.load()) return 0;
  Say("启动日志");
  for (auto it = m_devices.begin(); it != m_devices.end();) {
    CLogDevice* dev = *it;
    if (dev->Open() != 0) {
      dev->Finish();
#ifndef UTILITY_NO_LOG_DEVICES
      if (static_cast<CLogDevice*>(m_pNetDev) == dev) m_pNetDev = nullptr;
#endif
      delete dev;
      it = m_devices.erase(it);
    } else {
      ++it;
    }
  }
  // Set last, so Log does not walk the list while devices are being removed from it.
  m_bStopped.store(false);
  return 0;
}

void CLogger::Stop() { m_bStopped.store(true); }

// Stop does not wait for a Log call in progress, so other threads must have finished logging
// before the devices are deleted. A second call finds an empty list.
void CLogger::Finish() {
  Stop();
  for (CLogDevice* dev : m_devices) {
    dev->Finish();
    delete dev;
  }
  m_devices.clear();
  m_pNetDev = nullptr;
}

void CLogger::Log(const char* source, long line, VELTRA_LOG_LEVEL level, const char* text) {
  if (m_bStopped.load()) return;
  for (CLogDevice* dev : m_devices) dev->Log(source != nullptr ? source : "", line, level, text != nullptr ? text : "");
}

// Hands back result unchanged on each path, so a caller can log and return a code in one
// statement.
int CLogger::Log(const char* source, long line, VELTRA_LOG_LEVEL level, int result, const char* format, ...) {
  if (m_bStopped.load() || format == nullptr) return result;
  char buf[15360];
  va_list ap;
  va_start(ap, format);
  // Longer text is cut at 15359 characters. The file device then drops what exceeds its own limit
  // of 15259.
  vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  Log(source, line, level, buf);
  return result;
}

bool CLogger::RegisterNetLog(CSubscriber* subscriber) {
#ifndef UTILITY_NO_LOG_DEVICES
  if (m_pNetDev == nullptr) return false;
  m_pNetDev->Register(subscriber);
  return true;
#else
  return false;
#endif
}

void CLogger::UnRegisterNetLog(CSubscriber* subscriber) {
#ifndef UTILITY_NO_LOG_DEVICES
  if (m_pNetDev != nullptr) m_pNetDev->UnRegister(subscriber);
#endif
}
