/*
 * Models a calendar date, a time of day and the two combined, with arithmetic, comparison and
 * formatting in local time. Date arithmetic goes through a day number counted from 1970-01-01, and
 * time arithmetic through seconds that FromSeconds wraps into one day. The combined type splits a
 * sum into whole days for the date and a remainder for the time. The weekday is stored, so code
 * that changes date fields directly has to refresh it, as the step methods do.
 */
#include "utility/VeltraDate.h"

#include <stdio.h>

#include "utility/strutils.h"

// Row 1 is for leap years. Column 0 is a filler so that months 1 to 12 index directly.
const int CVeltraDate::m_nDayTab[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

namespace {

// Set does not check its input, so a month outside the table gets 31 instead of an out-of-bounds
// read.
int DaysIn(int year, int month) {
  if (month < 1 || month > 12) return 31;
  return CVeltraDate::m_nDayTab[CVeltraDate::IsLeap(year) ? 1 : 0][month];
}

bool ValidDate(int year, int month, int day) {
  return year >= 1900 && month >= 1 && month <= 12 && day >= 1 && day <= DaysIn(year, month);
}

struct tm LocalTm(time_t t) {
  struct tm tmv;
  localtime_r(&t, &tmv);
  return tmv;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, long long m, long long d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  // The fraction gives the days before a month counted from March: May is month 2, and (153 * 2 +
  // 2) / 5 = 61, the 31 of March plus the 30 of April.
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years, and 719468 moves day 0 from 1 March of year 0 to
  // 1970-01-01.
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil, working on the same March-based years.
void CivilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  // Division truncates toward zero, so negative values are shifted first to round down.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = yoe + era * 400;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Day 61 gives (305 + 2) / 153 = 2, which is May, and the next line makes it the 1st; day 60
  // gives 1, April.
  const long long mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

std::string FormatDate(int y, int m, int d, const std::string& separator) {
  std::string sep = strutils::trim(separator);
  char buf[64];
  snprintf(buf, sizeof buf, "%04d%s%02d%s%02d", y, sep.c_str(), m, sep.c_str(), d);
  return buf;
}

std::string FormatTime(int h, int m, int s, const std::string& separator) {
  std::string sep = strutils::trim(separator);
  char buf[64];
  snprintf(buf, sizeof buf, "%02d%s%02d%s%02d", h, sep.c_str(), m, sep.c_str(), s);
  return buf;
}

// True for an empty string, so the caller tests the length as well.
bool AllDigits(const std::string& s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- date

CVeltraDate::CVeltraDate() { FromTime(time(nullptr)); }

// An impossible date, such as 29 February 2023, silently becomes today.
CVeltraDate::CVeltraDate(int year, int month, int day) {
  if (ValidDate(year, month, day)) Set(year, month, day);
  else FromTime(time(nullptr));
}

// Accepts eight digits as year, month and day; other text, such as a date with dashes, becomes
// today. The digit test comes first so that stoi cannot throw.
CVeltraDate::CVeltraDate(const std::string& text) {
  std::string t = strutils::trim(text);
  if (t.size() == 8 && AllDigits(t)) {
    int y = std::stoi(t.substr(0, 4));
    int m = std::stoi(t.substr(4, 2));
    int d = std::stoi(t.substr(6, 2));
    if (ValidDate(y, m, d)) {
      Set(y, m, d);
      return;
    }
  }
  FromTime(time(nullptr));
}

void CVeltraDate::FromTime(time_t t) {
  struct tm tmv = LocalTm(t);
  Set(tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday);
}

// Stores the values unchecked; the constructors validate before calling it.
void CVeltraDate::Set(int year, int month, int day) {
  m_nYear = year;
  m_nMonth = month;
  m_nDay = day;
  UpdateWeekDay();
}

void CVeltraDate::UpdateWeekDay() {
  long long n = DayNumber();  // 1970-01-01 was a Thursday
  // Sunday is 0, and the added 4 is Thursday. The added 7 handles days before 1970: n = -1 gives
  // (-1 + 7 + 4) % 7 = 3, Wednesday.
  long long w = (n % 7 + 7 + 4) % 7;
  m_nWeekDay = static_cast<int>(w);
}

long long CVeltraDate::DayNumber() const { return DaysFromCivil(m_nYear, m_nMonth, m_nDay); }

void CVeltraDate::FromDayNumber(long long n) {
  int y, m, d;
  CivilFromDays(n, y, m, d);
  Set(y, m, d);
}

bool CVeltraDate::IsToday() const {
  CVeltraDate today;
  return Compare(today) == 0;
}

void CVeltraDate::Day2Today() { FromTime(time(nullptr)); }

// Just the sign is meaningful: 1 March against 31 January of the same year gives 2, the difference
// in months, not days.
int CVeltraDate::Compare(const CVeltraDate& o) const {
  if (m_nYear != o.m_nYear) return m_nYear - o.m_nYear;
  if (m_nMonth != o.m_nMonth) return m_nMonth - o.m_nMonth;
  return m_nDay - o.m_nDay;
}

void CVeltraDate::StepForward() {
  if (++m_nDay > DaysIn(m_nYear, m_nMonth)) {
    m_nDay = 1;
    if (++m_nMonth > 12) {
      m_nMonth = 1;
      ++m_nYear;
    }
  }
  UpdateWeekDay();
}

// The month moves back before DaysIn is asked, so 1 March 2024 becomes 29 February.
void CVeltraDate::StepBack() {
  if (--m_nDay < 1) {
    if (--m_nMonth < 1) {
      m_nMonth = 12;
      --m_nYear;
    }
    m_nDay = DaysIn(m_nYear, m_nMonth);
  }
  UpdateWeekDay();
}

// Despite the postfix form this returns the object after the step, not its old value. operator--
// below works the same way.
CVeltraDate& CVeltraDate::operator++(int) {
  StepForward();
  return *this;
}

CVeltraDate& CVeltraDate::operator--(int) {
  StepBack();
  return *this;
}

CVeltraDate CVeltraDate::operator+(int days) const {
  CVeltraDate r(*this);
  r.FromDayNumber(DayNumber() + days);
  return r;
}

// The day number is long long, so even the lowest int can be subtracted without negating it.
CVeltraDate CVeltraDate::operator-(int days) const {
  CVeltraDate r(*this);
  r.FromDayNumber(DayNumber() - days);
  return r;
}

int CVeltraDate::operator-(const CVeltraDate& other) const { return static_cast<int>(DayNumber() - other.DayNumber()); }

int CVeltraDate::IntervalToToday() const {
  CVeltraDate today;
  return today - *this;
}

// Changes the object itself and leaves the weekday as it was. The result is not a calendar date; a
// second call restores the fields.
CVeltraDate& CVeltraDate::operator-() {
  m_nMonth = -m_nMonth;
  m_nDay = -m_nDay;
  m_nYear = -m_nYear;
  return *this;
}

bool CVeltraDate::IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::string CVeltraDate::ToString(const std::string& separator) const {
  return FormatDate(m_nYear, m_nMonth, m_nDay, separator);
}

std::string CVeltraDate::ToString(time_t t, const std::string& separator) {
  struct tm tmv = LocalTm(t);
  return FormatDate(tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday, separator);
}

std::string CVeltraDate::NowToString(const std::string& separator) { return ToString(time(nullptr), separator); }

// ---------------------------------------------------------------- time

CVeltraTime::CVeltraTime() { FromTime(time(nullptr)); }

// 24:00:00 is accepted as the end of a day, but 24:00:01 is not and gives the current time.
CVeltraTime::CVeltraTime(int hour, int minute, int second) {
  bool valid = (hour == 24 && minute == 0 && second == 0) ||
               (hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59);
  if (valid) {
    m_nHour = hour;
    m_nMinute = minute;
    m_nSecond = second;
  } else {
    FromTime(time(nullptr));
  }
}

void CVeltraTime::FromTime(time_t t) {
  struct tm tmv = LocalTm(t);
  m_nHour = tmv.tm_hour;
  m_nMinute = tmv.tm_min;
  // A leap second is reported as 60, outside the 0 to 59 this class works with.
  m_nSecond = tmv.tm_sec > 59 ? 59 : tmv.tm_sec;
}

// The remainder keeps the sign of s, so -1 becomes 86399, which is 23:59:59.
void CVeltraTime::FromSeconds(long long s) {
  s %= 86400;
  if (s < 0) s += 86400;
  m_nHour = static_cast<int>(s / 3600);
  m_nMinute = static_cast<int>(s / 60 % 60);
  m_nSecond = static_cast<int>(s % 60);
}

void CVeltraTime::ToNow() { FromTime(time(nullptr)); }

int CVeltraTime::Compare(const CVeltraTime& o) const {
  if (m_nHour != o.m_nHour) return m_nHour - o.m_nHour;
  if (m_nMinute != o.m_nMinute) return m_nMinute - o.m_nMinute;
  return m_nSecond - o.m_nSecond;
}

// Wraps at midnight with no day carried; CVeltraDateTime is the type that carries it.
CVeltraTime& CVeltraTime::operator++(int) {
  FromSeconds(static_cast<long long>(Seconds()) + 1);
  return *this;
}

CVeltraTime& CVeltraTime::operator--(int) {
  FromSeconds(static_cast<long long>(Seconds()) - 1);
  return *this;
}

CVeltraTime CVeltraTime::operator+(int seconds) const {
  CVeltraTime r(*this);
  r.FromSeconds(static_cast<long long>(Seconds()) + seconds);
  return r;
}

CVeltraTime CVeltraTime::operator-(int seconds) const {
  CVeltraTime r(*this);
  r.FromSeconds(static_cast<long long>(Seconds()) - seconds);
  return r;
}

int CVeltraTime::operator-(const CVeltraTime& other) const { return Seconds() - other.Seconds(); }

// Treats the stored time as within the last 24 hours: 23:50 seen at 00:10 gives -85200, corrected
// to 1200 seconds.
int CVeltraTime::IntervalToNow() const {
  CVeltraTime now;
  int d = now - *this;
  if (d < 0) d += 86400;
  return d;
}

CVeltraTime& CVeltraTime::operator-() {
  m_nSecond = -m_nSecond;
  m_nMinute = -m_nMinute;
  m_nHour = -m_nHour;
  return *this;
}

std::string CVeltraTime::ToString(const std::string& separator) const {
  return FormatTime(m_nHour, m_nMinute, m_nSecond, separator);
}

std::string CVeltraTime::ToString(time_t t, const std::string& separator) {
  struct tm tmv = LocalTm(t);
  return FormatTime(tmv.tm_hour, tmv.tm_min, tmv.tm_sec, separator);
}

std::string CVeltraTime::NowToString(const std::string& separator) { return ToString(time(nullptr), separator); }

// ---------------------------------------------------------------- date and time

CVeltraDateTime::CVeltraDateTime() { ToNow(); }

// Date and time are validated separately, so a bad date becomes today while a good time is kept.
CVeltraDateTime::CVeltraDateTime(int year, int month, int day, int hour, int minute, int second)
    : m_date(year, month, day), m_time(hour, minute, second) {}

CVeltraDateTime::CVeltraDateTime(const CVeltraDate& date, const CVeltraTime& time) : m_date(date), m_time(time) {}

// One clock reading serves both parts, so midnight cannot fall between them.
void CVeltraDateTime::ToNow() {
  time_t t = time(nullptr);
  m_date.FromTime(t);
  m_time.FromTime(t);
}

int CVeltraDateTime::Compare(const CVeltraDateTime& o) const {
  int c = m_date.Compare(o.m_date);
  return c != 0 ? c : m_time.Compare(o.m_time);
}

CVeltraDateTime CVeltraDateTime::operator+(int seconds) const {
  long long total = static_cast<long long>(m_time.Seconds()) + seconds;
  // Rounds days down so the remainder is never negative: a total of -1 gives -1 day and 86399
  // seconds, while -86400 gives -1 day and 0.
  long long days = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
  CVeltraDateTime r(*this);
  r.m_time.FromSeconds(total - days * 86400);
  r.m_date.FromDayNumber(m_date.DayNumber() + days);
  return r;
}

// The lowest int has no positive counterpart, so it is replaced by 2147483647 to keep the negation
// from overflowing.
CVeltraDateTime CVeltraDateTime::operator-(int seconds) const {
  return *this + (seconds == (-2147483647 - 1) ? 2147483647 : -seconds);
}

// Each calendar day counts as 86400 seconds, whatever daylight saving does. The int result covers
// about 68 years either way.
int CVeltraDateTime::operator-(const CVeltraDateTime& other) const {
  long long d = (m_date.DayNumber() - other.m_date.DayNumber()) * 86400 + (m_time.Seconds() - other.m_time.Seconds());
  return static_cast<int>(d);
}

int CVeltraDateTime::IntervalToNow() const {
  CVeltraDateTime now;
  return now - *this;
}

int CVeltraDateTime::IntervalToToday() const { return m_date.IntervalToToday(); }

// The two statements have an effect because unary minus on each part changes it in place.
CVeltraDateTime& CVeltraDateTime::operator-() {
  -m_date;
  -m_time;
  return *this;
}

std::string CVeltraDateTime::ToString(const std::string& dateSep, const std::string& timeSep,
                                      const std::string& between) const {
  return m_date.ToString(dateSep) + between + m_time.ToString(timeSep);
}

std::string CVeltraDateTime::ToString(time_t t, const std::string& dateSep, const std::string& timeSep,
                                      const std::string& between) {
  return CVeltraDate::ToString(t, dateSep) + between + CVeltraTime::ToString(t, timeSep);
}

std::string CVeltraDateTime::NowToString(const std::string& dateSep, const std::string& timeSep,
                                         const std::string& between) {
  return ToString(time(nullptr), dateSep, timeSep, between);
}
