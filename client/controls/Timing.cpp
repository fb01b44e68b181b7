/*
 * Keeps a moment or a span as whole seconds plus milliseconds and converts it through the C
 * library's local time functions. Reading goes through LocalTm and writing through mktime, while
 * the sums work on the two numbers directly. GetSecondsOfDay combines both: it builds the day's
 * midnight and subtracts it.
 */
#include "client/controls/Timing.h"

#include <cstdio>
#include <ctime>

namespace {
constexpr int32_t kMillisecondsPerSecond = 1000;

void ZeroBlanks(char* text) {
  for (; *text; ++text)
    if (*text == ' ') *text = '0';
}

// The local broken-down time of the seconds; zeros when it cannot be had.
std::tm LocalTm(int64_t seconds) {
  // A failed conversion gives zeros, which GetSystemTime reports as year 1900, month 1, day 0.
  std::tm parts{};
  const std::time_t t = static_cast<std::time_t>(seconds);
  if (!localtime_r(&t, &parts)) parts = std::tm{};
  return parts;
}
}  // namespace

CTiming::CTiming() : m_value(new Value) {}

CTiming::CTiming(int32_t secondsLow, int32_t secondsHigh, int32_t milliseconds) : m_value(new Value) {
  // The casts to unsigned stop sign extension: a low part of -1 with a high part of 0 gives
  // 4294967295, not -1.
  m_value->seconds = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(secondsHigh)) << 32) |
                                          static_cast<uint32_t>(secondsLow));
  m_value->milliseconds = milliseconds;
}

CTiming::CTiming(const SYSTEMTIME& localTime) : m_value(new Value) { SetSystemTime(localTime); }

// Copies get a Value of their own, so changing one object leaves the other alone.
CTiming::CTiming(const CTiming& other) : m_value(new Value(*other.m_value)) {}

CTiming::~CTiming() = default;

CTiming& CTiming::operator=(const CTiming& other) {
  *m_value = *other.m_value;
  return *this;
}

CTiming& CTiming::operator=(const SYSTEMTIME& localTime) {
  SetSystemTime(localTime);
  return *this;
}

void CTiming::SetFromDouble(double seconds) {
  // 12.75 becomes 12 and 750; -1.5 becomes -1 and -500, so the milliseconds can be negative here.
  m_value->seconds = static_cast<int64_t>(seconds);
  m_value->milliseconds =
      static_cast<int32_t>((seconds - static_cast<double>(m_value->seconds)) * kMillisecondsPerSecond);
}

int64_t CTiming::GetTotalSeconds() const {
  // Milliseconds stored unnormalised count as well: 5 seconds and 2500 milliseconds give 7.
  return static_cast<int64_t>(static_cast<double>(m_value->seconds) +
                              m_value->milliseconds / static_cast<double>(kMillisecondsPerSecond));
}

void CTiming::GetSystemTime(SYSTEMTIME& localTime) const {
  const std::tm parts = LocalTm(m_value->seconds);
  localTime.wYear = WORD(parts.tm_year + 1900);
  localTime.wMonth = WORD(parts.tm_mon + 1);
  localTime.wDayOfWeek = WORD(parts.tm_wday);
  localTime.wDay = WORD(parts.tm_mday);
  localTime.wHour = WORD(parts.tm_hour);
  localTime.wMinute = WORD(parts.tm_min);
  localTime.wSecond = WORD(parts.tm_sec);
  localTime.wMilliseconds = WORD(m_value->milliseconds);
}

SYSTEMTIME CTiming::GetSystemTime() const {
  SYSTEMTIME localTime{};
  GetSystemTime(localTime);
  return localTime;
}

int32_t CTiming::GetSecondsOfDay() const {
  SYSTEMTIME midnight = GetSystemTime();
  midnight.wHour = midnight.wMinute = midnight.wSecond = midnight.wMilliseconds = 0;
  // For 09:03:07 the result is 32587. These are elapsed seconds, so after a daylight saving change
  // on that day they differ from the clock reading.
  const CTiming elapsed = *this - CTiming(midnight);
  return static_cast<int32_t>(elapsed.GetTime());
}

void CTiming::SetNow() {
  m_value->seconds = static_cast<int64_t>(std::time(nullptr));
  m_value->milliseconds = 0;
}

void CTiming::SetSystemTime(const SYSTEMTIME& localTime) {
  std::tm parts{};
  parts.tm_sec = localTime.wSecond;
  parts.tm_min = localTime.wMinute;
  parts.tm_hour = localTime.wHour;
  parts.tm_mday = localTime.wDay;
  // struct tm counts months from 0 and years from 1900.
  parts.tm_mon = localTime.wMonth - 1;
  parts.tm_year = localTime.wYear - 1900;
  parts.tm_wday = localTime.wDayOfWeek;
  // mktime ignores the weekday and the day of the year passed in and works from the date.
  parts.tm_yday = 0;
  // The library decides whether daylight saving time is in force at that
  // local time, so summer times convert to the instant they name.
  parts.tm_isdst = -1;
  m_value->seconds = static_cast<int64_t>(std::mktime(&parts));
  m_value->milliseconds = localTime.wMilliseconds;
}

void CTiming::AddMilliseconds(int32_t milliseconds) {
  int32_t& ms = m_value->milliseconds;
  ms += milliseconds;
  if (ms >= kMillisecondsPerSecond) {
    m_value->seconds += ms / kMillisecondsPerSecond;
    ms %= kMillisecondsPerSecond;
  } else if (ms < 0) {
    // Rounds up to the whole seconds needed: 100 ms minus 250 gives -150, so one second is
    // borrowed and 850 remain; -2000 borrows exactly two and leaves 0.
    const int32_t borrow = (-ms + kMillisecondsPerSecond - 1) / kMillisecondsPerSecond;
    m_value->seconds -= borrow;
    ms += borrow * kMillisecondsPerSecond;
  }
}

CTiming CTiming::operator+(const CTiming& span) const {
  CTiming result(*this);
  result.AddSeconds(span.m_value->seconds);
  result.AddMilliseconds(span.m_value->milliseconds);
  return result;
}

CTiming CTiming::operator-(const CTiming& span) const {
  CTiming result(*this);
  result.AddSeconds(-span.m_value->seconds);
  // The seconds go first, and the milliseconds then borrow if needed: 5 s 100 ms minus 2 s 300 ms
  // passes through 3 s and -200 ms to 2 s 800 ms.
  result.AddMilliseconds(-span.m_value->milliseconds);
  return result;
}

bool CTiming::operator==(const CTiming& other) const {
  // Compares the stored parts, so 1 s with 1000 ms does not equal 2 s with 0 ms.
  return m_value->seconds == other.m_value->seconds && m_value->milliseconds == other.m_value->milliseconds;
}

void CTiming::Format(char* buffer) const {
  const std::tm parts = LocalTm(m_value->seconds);
  std::strftime(buffer, kTextBufferSize, "%Y-%m-%d %H:%M:%S", &parts);
}

void CTiming::FormatFull(char* buffer) const {
  const SYSTEMTIME t = GetSystemTime();
  // room for the widest value of each field: a year past 9999 is written
  // whole, as Format() writes it
  char date[sizeof "65535-65535-65535"];
  char time[sizeof "65535:65535:65535:65535"];
  std::snprintf(date, sizeof date, "%4d-%2d-%2d", t.wYear, t.wMonth, t.wDay);
  ZeroBlanks(date);
  std::snprintf(time, sizeof time, "%2d:%2d:%2d:%3d", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  ZeroBlanks(time);
  // Even the widest fields take 42 bytes with the blank and the terminator, well within the 100
  // the caller must provide.
  std::snprintf(buffer, kTextBufferSize, "%s %s", date, time);
}
