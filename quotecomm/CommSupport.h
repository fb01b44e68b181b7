#pragma once
// What the quote library needs of the market program's foundation: the
// settings folder, the run log, local dates and times, the letter-pair
// values of the ini files, and the library's clock (which tests may replace).
#include <cstdint>
#include <string>
#include <vector>

namespace quotecomm {

// The settings folder ("Setting\" below the program folder) with a trailing
// backslash, created when missing.
std::string SettingsFolder();
// Appends "date time<TAB>text" to runlog.dat in the settings folder.
void WriteRunLog(const std::string& text);
// A run-log line in the library's module format.
void WriteModuleLog(const char* source, int line, const std::string& description);
// The local date as YYYYMMDD and the time of day as HHMMSS.
int GetTodayNumber();
int GetTimeNumber();
// Reads a value written as letter pairs into at most `length` bytes
// (cleared first); the count read, 0 when the key is missing.
int ReadIniBinary(const char* section, const char* key, void* buffer, int length, const char* file);
bool WriteIniBinary(const char* section, const char* key, const void* buffer, int length, const char* file);

// Seconds of the library's clock (time(nullptr) unless a test replaced it).
int64_t CommNow();
void SetCommClock(int64_t (*clock)());

}  // namespace quotecomm
