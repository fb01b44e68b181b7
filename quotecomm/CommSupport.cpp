/*
 * Finds the settings folder and keeps a size-limited run log in it, turns local time into plain
 * numbers, and stores binary values in ini files as letters. WriteModuleLog formats a line and
 * hands it to WriteRunLog, which asks SettingsFolder for the path on each call. The shared state
 * is the clock pointer behind CommNow; the date numbers and log stamps read the system time
 * directly and do not follow a replaced clock.
 */
#include "quotecomm/CommSupport.h"

#include <windows.h>

#include <cstdio>
#include <ctime>

#include "platform/paths.h"
#include "quotation/datalink/SiteConfig.h"

namespace quotecomm {

namespace {
int64_t SystemClock() { return static_cast<int64_t>(time(nullptr)); }
int64_t (*g_clock)() = SystemClock;
constexpr long RunLogLimit = 0xA00000;
constexpr const char* ModuleTag = "Duplexa";
constexpr int MaximumIniValue = 8192;
}  // namespace

std::string SettingsFolder() {
  std::string folder = platform::ProgramFolder() + "Setting\\";
  CreateDirectory(folder.c_str(), nullptr);
  return folder;
}

void WriteRunLog(const std::string& text) {
  std::string path = platform::NativePath((SettingsFolder() + "runlog.dat").c_str());
  FILE* probe = fopen(path.c_str(), "rb");
  if (probe) {
    fseek(probe, 0, SEEK_END);
    long size = ftell(probe);
    fclose(probe);
    // The size is tested before the append, so the file is emptied once it has passed 10485760
    // bytes and can exceed that by one record.
    if (size > RunLogLimit) {
      FILE* empty = fopen(path.c_str(), "wb");
      if (empty) fclose(empty);
    }
  }
  FILE* f = fopen(path.c_str(), "ab");
  if (!f) return;
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  fprintf(f, "%04d-%02d-%02d %02d:%02d:%02d\t%s\r\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
          t.tm_sec, text.c_str());
  fclose(f);
}

void WriteModuleLog(const char* source, int line, const std::string& description) {
  char text[1024];
  snprintf(text, sizeof text, "模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", ModuleTag, source, line,
           description.c_str());
  WriteRunLog(text);
}

int GetTodayNumber() {
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}

// 09:05:07 gives 9 * 10000 + 5 * 100 + 7 = 90507, so times before ten o'clock have fewer than six
// digits.
int GetTimeNumber() {
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  return t.tm_hour * 10000 + t.tm_min * 100 + t.tm_sec;
}

int ReadIniBinary(const char* section, const char* key, void* buffer, int length, const char* file) {
  if (!buffer || length <= 0) return 0;
  memset(buffer, 0, static_cast<size_t>(length));
  std::vector<char> text(MaximumIniValue);
  DWORD n = GetPrivateProfileString(section, key, "", text.data(), static_cast<DWORD>(text.size()), file);
  if (n == 0) return 0;
  // the market program writes the signed letter form, older files the
  // unsigned one: both are read back as they were written
  return siteconfig::DecodeLetters(text.data(), buffer, length);
}

bool WriteIniBinary(const char* section, const char* key, const void* buffer, int length, const char* file) {
  std::string text;
  const uint8_t* in = static_cast<const uint8_t*>(buffer);
  // Low half first: 0x3C becomes 'M' (65 + 12) and then 'D' (65 + 3), two letters for a byte.
  for (int i = 0; i < length; ++i) {
    text += static_cast<char>('A' + (in[i] & 0x0F));
    text += static_cast<char>('A' + (in[i] >> 4));
  }
  return WritePrivateProfileString(section, key, text.c_str(), file) != FALSE;
}

int64_t CommNow() { return g_clock(); }
void SetCommClock(int64_t (*clock)()) { g_clock = clock ? clock : SystemClock; }

}  // namespace quotecomm
